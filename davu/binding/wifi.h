// Wi-Fi dictionary types: radio and security settings, WPS and the vendor code rules.

//gsoap wifi schema namespace: urn:kez:wifi

// ---- enumerations (code tables in davu/io_binding.cpp, wifi__RsnEncryption's in binding_codes.cpp)
// One code means different things in different tables (4 is "WPA2_Enterprise" as an encryption
// type, "WPA_PSK" as an authentication mode): each member converts with its own type's table.
extern typedef int wifi__RsnEncryption;
extern typedef int wifi__RsnAuthorization;
extern typedef int wifi__AuthenticationMode;
extern typedef int wifi__EncryptionType;
extern typedef int wifi__CommunicationMode;
extern typedef int wifi__Compatibility;
extern typedef int wifi__IEEE802_x002e11Variants;
extern typedef int wifi__Locale;
extern typedef int wifi__TxBufferSize;
extern typedef int wifi__WEPBitDepth;
extern typedef int wifi__WEPKeyIndex;
extern typedef int wifi__WMM;
extern typedef int wifi__ChannelWidth;
extern typedef int wifi__GuardInterval;
extern typedef int wifi__WpsStatus;
extern typedef int wifi__WpsReason;

// ---- texts: kept as read, no length or character test -------------------------------------------
typedef char *wifi__IbssChannel;
// The PIN is a secret: written as held, never traced; GETs leave it out.
typedef char *wifi__WpsPin;

// ---- records ----------------------------------------------------------------------------------------

// A set of radio variants; the item element is singular, its type the plural enumeration.
struct wifi__Supported802_x002e11Variants
{
    int __sizeIEEE802_x002e11Variant 1;
    wifi__IEEE802_x002e11Variants *wifi__IEEE802_x002e11Variant;
};

// One vendor-specific code rule.
struct wifi__VsaCode
{
    dd__Severity dd__Severity_ 1;
    dd__NonNegativeInteger wifi__RuleNumber 1;
    int __sizeVsaParam 0;
    struct dd__KeyValuePair *wifi__VsaParam;
};

struct wifi__WirelessStatistics
{
    dd__Int wifi__DownlinkCount 1;
};
