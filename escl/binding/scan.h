// eSCL scan settings: the document a client posts to /eSCL/ScanJobs, its stored-job form, and the
// buffer-information document.

//gsoap scan schema namespace: urn:kez:scan

extern typedef int scan__IntentType;
extern typedef int scan__FeedDirectionsType;
extern typedef int scan__AutoColorDetectionMode;
extern typedef int scan__MediaTypeType;
extern typedef int scan__MultipickDetectionActionType;

typedef char *scan__DocumentFormatExtType;
typedef char *scan__ColorSpaceType;
typedef char *scan__CcdChannelType;
typedef char *scan__BinaryRenderingType;
typedef char *scan__LimitedAttributeString 1:512;

// Texts with the optional unqualified boolean attribute "default".
struct scan__ColorSpaceDefaultType
{
    scan__ColorSpaceType __item;
    @xsd__boolean *default_ 0;
};

struct scan__CcdChannelDefaultType
{
    scan__CcdChannelType __item;
    @xsd__boolean *default_ 0;
};

struct scan__BinaryRenderingDefaultType
{
    scan__BinaryRenderingType __item;
    @xsd__boolean *default_ 0;
};

struct scan__StoredJobRequestType
{
    char *scan__JobName 0;
    char *scan__PIN 0;
};

struct scan__KeyValuePair
{
    scan__LimitedAttributeString scan__Key 1;
    scan__LimitedAttributeString scan__Value 1;
};

struct scan__KeyValuePairs
{
    int __sizeKeyValuePair 1:16;
    struct scan__KeyValuePair *scan__KeyValuePair_;
};

struct scan__JobSourceInfo
{
    struct _pwg__JobUuid *pwg__JobUuid 0;
    char *scan__UserName 0;
    char *scan__UserDomain 0;
    char *scan__AuthenticationToken 0;
    char *scan__MachineName 0;
    char *scan__Application 0;
    char *scan__AppFileName 0;
    struct scan__KeyValuePairs *scan__KeyValuePairs_ 0;
};

// One entry of the destination list: selector 1 HttpDestination, 2 DestinationRef, 3 Destination.
struct __scan__union_ScanDestinationsType
{
    $int __union_ScanDestinationsType;
    union _scan__union_ScanDestinationsType
    {
        struct httpdest__HttpDestinationType *httpdest__HttpDestination;
        struct dest__DestinationRef *dest__DestinationRef_;
        struct dest__Destination *dest__Destination_;
    } union_ScanDestinationsType;
};

struct scan__ScanDestinationsType
{
    int __size_ScanDestinationsType 0;
    struct __scan__union_ScanDestinationsType *__union_ScanDestinationsType;
};

struct scan__ScanSettingsType
{
    char *pwg__Version 1;
    scan__IntentType *scan__Intent 0;
    struct _pwg__ScanRegions *pwg__ScanRegions 0;
    pwg__DocumentFormatType pwg__DocumentFormat 0;
    scan__DocumentFormatExtType scan__DocumentFormatExt 0;
    struct _pwg__ContentType *pwg__ContentType 0;
    struct _pwg__InputSource *pwg__InputSource 0;
    scan__FeedDirectionsType *scan__FeedDirection 0;
    xsd__nonNegativeInteger scan__XResolution 0;
    xsd__nonNegativeInteger scan__YResolution 0;
    pwg__ColorEntryType scan__ColorMode 0;
    scan__AutoColorDetectionMode *scan__AutoColorDetectionMode_ 0;
    struct scan__ColorSpaceDefaultType *scan__ColorSpace 0;
    xsd__boolean *scan__BlackBackground 0;
    scan__MediaTypeType *scan__MediaType 0;
    struct scan__CcdChannelDefaultType *scan__CcdChannel 0;
    struct scan__BinaryRenderingDefaultType *scan__BinaryRendering 0;
    xsd__boolean *scan__Duplex 0;
    xsd__boolean *scan__MultipickDetection 0;
    xsd__boolean *scan__MultipickDetectionIgnoreFirstPage 0;
    xsd__boolean *scan__ShowMultipickResolveDialog 0;
    xsd__positiveInteger scan__MultipickExclusionLength 0;
    scan__MultipickDetectionActionType *scan__MultipickDetectionAction 0;
    xsd__positiveInteger scan__NumberOfPages 0;
    xsd__boolean *scan__AutoCrop 0;
    xsd__boolean *scan__AutoExposure 0;
    xsd__boolean *scan__DeScreen 0;
    struct scan__StoredJobRequestType *scan__StoredJobRequest 0;
    xsd__boolean *scan__BlankPageDetection 0;
    xsd__boolean *scan__BlankPageDetectionAndRemoval 0;
    int *scan__Brightness 0;
    int *scan__CompressionFactor 0;
    int *scan__Contrast 0;
    int *scan__Gamma 0;
    int *scan__Highlight 0;
    int *scan__NoiseRemoval 0;
    int *scan__Shadow 0;
    int *scan__Sharpen 0;
    int *scan__Threshold 0;
    int *scan__BlankPageSensitivity 0;
    int *scan__ColorSensitivity 0;
    int *scan__ColorRange 0;
    int *scan__BackgroundCleanup 0;
    pwg__OrientationRequestedWKV *scan__ContentOrientation 0;
    pwg__OrientationRequestedWKV *scan__BackSideContentOrientation 0;
    xsd__boolean *scan__Overscan 0;
    xsd__boolean *scan__FeederPickStop 0;
    xsd__token scan__ContextID 0;
    struct scan__JobSourceInfo *scan__JobSourceInfo_ 0;
    struct scan__ScanDestinationsType *scan__ScanDestinations 0;
    xsd__boolean *scan__CarrierSheet 0;
};

struct scan__ScanBufferInfo
{
    struct scan__ScanSettingsType *scan__ScanSettings 1;
    xsd__nonNegativeInteger scan__ImageWidth 1;
    xsd__nonNegativeInteger scan__ImageHeight 1;
    xsd__nonNegativeInteger scan__BytesPerLine 1;
};
