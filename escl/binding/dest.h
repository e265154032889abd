// Destination types of the scan-destination list.

//gsoap dest schema namespace: urn:kez:dest

struct dest__DestinationRef
{
    @char *href 0;
    char *dest__DisplayName 1;
    char *dest__Description 1;
};

// Open content, held as literal XML.
struct dest__Context
{
    _XML __any 0;
};

struct dest__Destination
{
    char *dest__DisplayName 1;
    char *dest__Description 0;
    xsd__anyURI dest__Application 1;
    struct dest__Context *dest__Context_ 1;
    xsd__boolean *dest__EveryoneCanSee 0;
};
