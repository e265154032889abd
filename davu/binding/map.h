// The resource map: a tree of device resources attached to adapters and adapter lists.

//gsoap map schema namespace: urn:kez:map

extern typedef int map__Base;
extern typedef int map__Verb;
extern typedef int map__Role;

struct map__ResourceLink
{
    dd__URI dd__ResourceURI 1;
    map__Base *map__Base_ 0;
    _XML __any 0;
};

struct _map__ResourceType
{
    _XML __any 0;
};

struct map__Roles
{
    int __sizeRole 1;
    map__Role *map__Role_;
};

struct map__Security
{
    xsd__boolean *map__SecureAccess 0;
    struct map__Roles *map__Roles_ 0;
};

struct map__Method
{
    map__Verb map__Verb_ 1;
    struct map__Security *map__Security_ 0;
};

struct map__Methods
{
    int __sizeMethod 1;
    struct map__Method *map__Method_;
};

struct map__IanaTypes
{
    int __sizeIanaType 1;
    xsd__token *map__IanaType;
};

union _map__union_XmlElement
{
    xsd__token map__ElementName;
    _XML __any;
};

struct map__XmlElement
{
    int __union_XmlElement;
    union _map__union_XmlElement union_XmlElement;
};

struct map__ResourceMap;

struct map__ResourceNode
{
    struct map__ResourceLink *map__ResourceLink_ 1;
    struct _map__ResourceType *map__ResourceType 0;
    struct map__Methods *map__Methods_ 0;
    struct map__IanaTypes *map__IanaTypes_ 0;
    struct map__XmlElement *map__XmlElement_ 0;
    struct davu__PrivacySupported *map__PrivacySupported 0;
    struct map__ResourceMap *map__ResourceMap_ 0;
};

struct map__ResourceMap
{
    struct map__ResourceLink *map__ResourceLink_ 0;
    int __sizeResourceNode 1;
    struct map__ResourceNode *map__ResourceNode_;
};
