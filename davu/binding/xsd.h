// XML Schema built-in types as the documents use them.

//gsoap xsd schema namespace: http://www.w3.org/2001/XMLSchema

// Texts that keep their characters as read: no lexical test is made.
typedef char *xsd__token;
typedef char *xsd__integer;
typedef char *xsd__nonNegativeInteger;
typedef char *xsd__positiveInteger;
typedef char *xsd__duration;
typedef char *xsd__anyURI;

// Numbers of the documents' members (int, LONG64, double): our own converters
// (davu/binding_codes.cpp), since the runtime refuses an empty element of a number type and our
// documents read it as 0.
extern typedef int xsd__int;
extern typedef LONG64 xsd__long;
extern typedef double xsd__double;

// Booleans are held as a 32-bit code (0 false, anything else true when written); their
// converters are our own (davu/binding_codes.cpp) so that a non-zero code writes "true".
extern typedef int xsd__boolean;

struct xsd__hexBinary { unsigned char *__ptr; int __size; };
struct xsd__base64Binary { unsigned char *__ptr; int __size; char *id; char *type; char *options; };

// Literal XML held as text (resource types, open content) is the runtime's built-in _XML.
