// Wi-Fi dictionary types shared with other documents.

//gsoap wifi schema namespace: urn:kez:wifi

extern typedef int wifi__RsnEncryption;
