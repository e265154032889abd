// PWG Semantic Model types that the eSCL documents use.

//gsoap pwg schema namespace: http://www.pwg.org/schemas/2010/12/sm

// Texts: restrictions of text in the schema, kept as plain text.
typedef char *pwg__DocumentFormatType;
typedef char *pwg__ContentTypeType;
typedef char *pwg__InputSourceType;
typedef char *pwg__ColorEntryType;
typedef char *pwg__ContentRegionUnitsType;

// Enumerations (codes over the tables of escl/binding_codes.cpp).
extern typedef int pwg__OrientationRequestedWKV;
extern typedef int pwg__ObjectStateWKV;
extern typedef int pwg__JobStateWKV;

// One scan region, in the units that pwg:ContentRegionUnits names. Extension content of the
// region is not read (it is skipped like any unknown element).
struct pwg__ContentRegionType
{
    int pwg__Height 1;
    pwg__ContentRegionUnitsType pwg__ContentRegionUnits 1;
    int pwg__Width 1;
    int *pwg__XOffset 0;
    int *pwg__YOffset 0;
};

struct _pwg__ScanRegions
{
    @xsd__boolean *pwg__MustHonor 0;
    int __sizeScanRegion 1;
    struct pwg__ContentRegionType *pwg__ScanRegion;
};

// Texts with an optional boolean attribute.
struct _pwg__ContentType
{
    pwg__ContentTypeType __item;
    @xsd__boolean *pwg__MustHonor 0;
};

struct _pwg__InputSource
{
    pwg__InputSourceType __item;
    @xsd__boolean *pwg__MustHonor 0;
};

struct _pwg__JobUuid
{
    xsd__anyURI __item;
    @xsd__boolean *pwg__Key 0;
};

struct pwg__UuidType
{
    xsd__anyURI __item;
    @xsd__boolean *pwg__Key 0;
};

struct _pwg__RetryInfo
{
    int *pwg__NumberOfRetries 0;
    int *pwg__RetryInterval 0;
    int *pwg__RetryTimeOut 0;
};

struct _pwg__ImagesToTransfer
{
    int __item;
    @xsd__boolean *pwg__MustHonor 0;
};

struct _pwg__StateReasons
{
    int __sizeStateReason 0;
    char **pwg__StateReason;
};

struct _pwg__JobStateReasons
{
    int __sizeJobStateReason 0;
    char **pwg__JobStateReason;
};
