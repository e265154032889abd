// Dictionary types shared by the documents (prefixes dd, dd2, dd3).

//gsoap dd schema namespace: urn:kez:dd
//gsoap dd2 schema namespace: urn:kez:dd2
//gsoap dd3 schema namespace: urn:kez:dd3

typedef int dd__Int;
typedef unsigned short dd__Port;
typedef float dd__Float;
typedef float dd__ValueFloat;

// Texts; the few with a length bound refuse a longer text with SOAP_LENGTH in every mode.
typedef char *dd__Revision 0:127;
typedef char *dd__Date;
typedef char *dd__Unit;
typedef char *dd__URI;
typedef char *dd__ResourceType;
typedef char *dd__Name;
typedef char *dd__String;
typedef char *dd__Description;
typedef char *dd__FriendlyName 0:127;
typedef char *dd__MakeAndModel 0:127;
typedef char *dd__ModelNumber;
typedef char *dd__ProductNumber 0:63;
typedef char *dd__SerialNumber 0:32;
typedef char *dd__ServiceID;
typedef char *dd__UUID;
typedef char *dd__Language;
typedef char *dd__DeviceHardwareSignature;
typedef char *dd__NonNegativeInteger;
typedef char *dd__PositiveInteger;
typedef char *dd__Time;
typedef char *dd__TimeStamp;
typedef char *dd__FileName 0:255;
typedef char *dd__NDSContext 0:256;
typedef char *dd__IPv4Address 7:15;
typedef char *dd__IPv6Address 2:45;

// The boolean of the dictionary: the same value space and converters as xsd:boolean.
extern typedef int dd__Boolean;

// Enumerations are 32-bit codes over a code table (davu/binding_codes.cpp); a code outside its
// table is written as a decimal number and, in a lenient context, read back from one.
extern typedef int dd__OnOff;
extern typedef int dd__Privacy;

struct dd__Version
{
    dd__Revision dd__Revision_ 0;
    dd__Date dd__Date_ 0;
};

struct dd__ValueWithUnit
{
    dd__ValueFloat dd__ValueFloat_ 1;
    dd__Unit dd__Unit_ 1;
};
