// The discovery tree: the entry document of the device-management protocol.

//gsoap davu schema namespace: urn:kez:davu

extern typedef int davu__access;

// __sizePrivacy counts the codes in the array behind the next member; at least one is required.
struct davu__PrivacySupported
{
    int __sizePrivacy 1;
    dd__Privacy *davu__Privacy;
};

struct davu__SupportedTree
{
    dd__URI dd__ResourceURI 1;
    dd__ResourceType dd__ResourceType_ 1;
    dd__Revision dd__Revision_ 1;
    dd__Revision davu__MinorRevision 0;
    // Null leaves the element out.
    struct davu__PrivacySupported *davu__PrivacySupported_ 0;
};

struct davu__SupportedIfc
{
    dd__URI davu__ManifestURI 1;
    dd__ResourceType dd__ResourceType_ 1;
    dd__Revision dd__Revision_ 1;
    dd__Revision davu__MinorRevision 0;
};

struct davu__SupportedFeature
{
    // Optional here, whereas a supported tree must carry its URI.
    dd__URI dd__ResourceURI 0;
    dd__ResourceType dd__ResourceType_ 1;
    dd__Revision dd__Revision_ 1;
    dd__Revision davu__MinorRevision 0;
};

// Each size and the pointer after it form one repeated element. One tree is the minimum;
// interfaces and features may be absent, with size 0.
struct davu__DiscoveryTree
{
    struct dd__Version *dd__Version_ 1;
    int __sizeSupportedTree 1;
    struct davu__SupportedTree *davu__SupportedTree_;
    int __sizeSupportedIfc 0;
    struct davu__SupportedIfc *davu__SupportedIfc_;
    int __sizeSupportedFeature 0;
    struct davu__SupportedFeature *davu__SupportedFeature_;
};
