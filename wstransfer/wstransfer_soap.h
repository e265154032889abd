// soapcpp2 interface of kez_wstransfer: the WS-Addressing header that requests are read into and
// replies written from, and the WS-MetadataExchange body of the WS-Transfer GetResponse. The
// service dispatch is our own (routing by wsa:Action), so no operation is declared here; the
// namespace table is ours too (namespaces.cpp), with the prefixes used below.

#import "wsa.h"

//gsoap mex schema namespace: http://schemas.xmlsoap.org/ws/2004/09/mex
//gsoap mex schema elementForm: qualified
//gsoap mex schema attributeForm: unqualified

// One metadata section; its content is the device metadata text, written literally.
struct mex__MetadataSection {
    @char* Dialect 1;
    _XML __any;
};

// The GetResponse body.
struct mex__Metadata {
    struct mex__MetadataSection MetadataSection 1;
};
