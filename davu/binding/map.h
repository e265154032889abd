// The resource map: a tree of device resources attached to adapters and adapter lists.

//gsoap map schema namespace: urn:kez:map

extern typedef int map__Base;
extern typedef int map__Verb;
extern typedef int map__Role;

// Elements after the named members are kept as literal XML, each one whole and in document
// order, in strict reading too, and written back unchanged. A captured element keeps only the
// namespace declarations it carries itself.
struct map__ResourceLink
{
    dd__URI dd__ResourceURI 1;
    map__Base *map__Base_ 0;
    int __size 0;
    _XML *__any;
};

// The resource type has no named member: its whole content is literal XML.
struct _map__ResourceType
{
    int __size 0;
    _XML *__any;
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

// Selector 1 the element name, 2 the element itself as literal XML, anything else none.
struct map__XmlElement
{
    // Attributes of the choice element are kept as given. The member also gives the element a
    // child loop of its own: an empty element, with or without its end tag, reads as selector 0,
    // and a second alternative meets the strict refusal instead of being skipped unseen.
    @_XML __anyAttribute;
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
