// eSCL scanner capabilities, as the settings parsers read the capabilities file back.

extern typedef int scan__StateType;
extern typedef int scan__OverscanSupportType;

typedef char *scan__PageEdgeType;
typedef char *scan__AdfOptionType;

struct scan__RangeAndStepOfIntType
{
    int scan__Min 1;
    int scan__Max 1;
    int *scan__Normal 0;
    int *scan__Step 0;
};

struct scan__RangeAndStepOfFloatType
{
    float scan__Min 1;
    float scan__Max 1;
    float *scan__Normal 0;
    float *scan__Step 0;
};

struct scan__BackgroundLabColorType
{
    struct scan__RangeAndStepOfFloatType *scan__L 1;
    struct scan__RangeAndStepOfFloatType *scan__a 1;
    struct scan__RangeAndStepOfFloatType *scan__b 1;
};

struct scan__ColorModesType
{
    int __sizeColorMode 1;
    pwg__ColorEntryType *scan__ColorMode;
};

struct scan__ContentTypesType
{
    int __sizeContentType 1;
    struct _pwg__ContentType *pwg__ContentType;
};

// The two lists are collected side by side, each in document order.
struct scan__FormatsType
{
    int __sizeDocumentFormat 1;
    pwg__DocumentFormatType *pwg__DocumentFormat;
    int __sizeDocumentFormatExt 0;
    scan__DocumentFormatExtType *scan__DocumentFormatExt;
};

struct _scan__ResolutionRange
{
    struct scan__RangeAndStepOfIntType *scan__XResolutionRange 1;
    struct scan__RangeAndStepOfIntType *scan__YResolutionRange 1;
};

struct _scan__DiscreteResolution
{
    xsd__nonNegativeInteger scan__XResolution 1;
    xsd__nonNegativeInteger scan__YResolution 1;
};

struct _scan__DiscreteResolutions
{
    int __sizeDiscreteResolution 1;
    struct _scan__DiscreteResolution *scan__DiscreteResolution;
};

// A choice: selector 1 ResolutionRange, 2 DiscreteResolutions.
struct scan__SupportedResolutionsType
{
    $int __union_SupportedResolutionsType;
    union _scan__union_SupportedResolutionsType
    {
        struct _scan__ResolutionRange *scan__ResolutionRange;
        struct _scan__DiscreteResolutions *scan__DiscreteResolutions;
    } union_SupportedResolutionsType;
};

struct _scan__ColorSpaces
{
    int __sizeColorSpace 1;
    struct scan__ColorSpaceDefaultType *scan__ColorSpace;
};

struct _scan__CcdChannels
{
    int __sizeCcdChannel 1;
    struct scan__CcdChannelDefaultType *scan__CcdChannel;
};

struct _scan__BinaryRenderings
{
    int __sizeBinaryRendering 1;
    struct scan__BinaryRenderingDefaultType *scan__BinaryRendering;
};

// One group of a setting profile; a profile holds the groups in document order.
struct __scan__SettingProfileType_sequence
{
    struct scan__ColorModesType *scan__ColorModes 1;
    struct scan__ContentTypesType *scan__ContentTypes 0;
    struct scan__FormatsType *scan__DocumentFormats 1;
    struct scan__SupportedResolutionsType *scan__SupportedResolutions 1;
    struct _scan__ColorSpaces *scan__ColorSpaces 0;
    struct _scan__CcdChannels *scan__CcdChannels 0;
    struct _scan__BinaryRenderings *scan__BinaryRenderings 0;
};

struct scan__SettingProfileType
{
    @char *name 0;
    @char *ref 0;
    int __size_SettingProfileType_sequence 0;
    struct __scan__SettingProfileType_sequence *__SettingProfileType_sequence;
};

struct scan__SettingProfilesType
{
    int __sizeSettingProfile 1;
    struct scan__SettingProfileType *scan__SettingProfile;
};

struct scan__SupportedIntentsType
{
    int __sizeIntent 1;
    scan__IntentType *scan__Intent;
};

struct _scan__EdgeAutoDetection
{
    int __sizeSupportedEdge 1;
    scan__PageEdgeType *scan__SupportedEdge;
};

struct _scan__FeedDirections
{
    int __sizeFeedDirection 1;
    scan__FeedDirectionsType *scan__FeedDirection;
};

struct _scan__SupportedMediaTypes
{
    int __sizeMediaType 1;
    scan__MediaTypeType *scan__MediaType;
};

struct scan__InputSourceCapsType
{
    xsd__nonNegativeInteger scan__MinWidth 1;
    xsd__nonNegativeInteger scan__MaxWidth 1;
    xsd__nonNegativeInteger scan__MinHeight 1;
    xsd__nonNegativeInteger scan__MaxHeight 1;
    xsd__nonNegativeInteger scan__MinPageWidth 0;
    xsd__nonNegativeInteger scan__MinPageHeight 0;
    xsd__positiveInteger scan__MaxScanRegions 0;
    struct scan__SettingProfilesType *scan__SettingProfiles 0;
    struct scan__SupportedIntentsType *scan__SupportedIntents 0;
    xsd__boolean *scan__BlackBackgroundSelectable 0;
    struct scan__BackgroundLabColorType *scan__SupportedBackgroundLabColor 0;
    struct _scan__EdgeAutoDetection *scan__EdgeAutoDetection 0;
    struct _scan__FeedDirections *scan__FeedDirections 0;
    xsd__nonNegativeInteger scan__MaxOpticalXResolution 0;
    xsd__nonNegativeInteger scan__MaxOpticalYResolution 0;
    xsd__nonNegativeInteger scan__RiskyLeftMargin 0;
    xsd__nonNegativeInteger scan__RiskyRightMargin 0;
    xsd__nonNegativeInteger scan__RiskyTopMargin 0;
    xsd__nonNegativeInteger scan__RiskyBottomMargin 0;
    xsd__nonNegativeInteger scan__MaxPhysicalWidth 0;
    xsd__nonNegativeInteger scan__MaxPhysicalHeight 0;
    struct _scan__SupportedMediaTypes *scan__SupportedMediaTypes 0;
};

struct scan__PlatenType
{
    struct scan__InputSourceCapsType *scan__PlatenInputCaps 1;
};

struct scan__CameraType
{
    struct scan__InputSourceCapsType *scan__CameraInputCaps 1;
};

struct scan__JustificationType
{
    char *pwg__XImagePosition 1;
    char *pwg__YImagePosition 1;
};

struct scan__AdfOptionsType
{
    int __sizeAdfOption 1;
    scan__AdfOptionType *scan__AdfOption;
};

struct scan__AdfType
{
    struct scan__InputSourceCapsType *scan__AdfSimplexInputCaps 0;
    struct scan__InputSourceCapsType *scan__AdfDuplexInputCaps 0;
    xsd__positiveInteger scan__FeederCapacity 0;
    struct scan__JustificationType *scan__Justification 0;
    struct scan__AdfOptionsType *scan__AdfOptions 0;
};

struct scan__StoredJobRequestSupportType
{
    int *scan__MaxStoredJobRequests 0;
    int *scan__TimeoutInSeconds 0;
    int *scan__PINLength 0;
    int *scan__MaxJobNameLength 0;
};

struct scan__MultipickDetectionActionSupportType
{
    int __sizeMultipickDetectionAction 1;
    scan__MultipickDetectionActionType *scan__MultipickDetectionAction;
};

struct scan__StateSupportType
{
    int __sizeState 1;
    scan__StateType *scan__State;
};

struct scan__eSCLConfigCap
{
    struct scan__StateSupportType *scan__StateSupport 0;
    struct scan__StateSupportType *scan__NonNetworkStoredJobRequestSupport 0;
    xsd__boolean *scan__ScannerAdminCredentialsSupport 0;
};

struct scan__Certification
{
    char *scan__Name 1;
    char *scan__Version 0;
};

struct scan__Certifications
{
    int __sizeCertification 1;
    struct scan__Certification *scan__Certification_;
};

struct scan__ScannerCapabilitiesType
{
    char *pwg__Version 1;
    char *pwg__MakeAndModel 1;
    char *pwg__SerialNumber 1;
    char *scan__Manufacturer 0;
    struct scan__Certifications *scan__Certifications_ 0;
    struct pwg__UuidType *scan__UUID 0;
    xsd__anyURI scan__AdminURI 0;
    xsd__anyURI scan__IconURI 0;
    struct scan__SettingProfilesType *scan__SettingProfiles 0;
    struct scan__PlatenType *scan__Platen 0;
    struct scan__AdfType *scan__Adf 0;
    struct scan__CameraType *scan__Camera 0;
    xsd__boolean *scan__AutoCrop 0;
    xsd__boolean *scan__AutoExposure 0;
    xsd__boolean *scan__DeScreenSupport 0;
    struct scan__StoredJobRequestSupportType *scan__StoredJobRequestSupport 0;
    struct scan__MultipickDetectionActionSupportType *scan__MultipickDetectionActionSupport 0;
    xsd__boolean *scan__BlankPageDetection 0;
    xsd__boolean *scan__BlankPageDetectionAndRemoval 0;
    struct scan__RangeAndStepOfIntType *scan__BrightnessSupport 0;
    struct scan__RangeAndStepOfIntType *scan__CompressionFactorSupport 0;
    struct scan__RangeAndStepOfIntType *scan__ContrastSupport 0;
    struct scan__RangeAndStepOfIntType *scan__GammaSupport 0;
    struct scan__RangeAndStepOfIntType *scan__HighlightSupport 0;
    struct scan__RangeAndStepOfIntType *scan__NoiseRemovalSupport 0;
    struct scan__RangeAndStepOfIntType *scan__ShadowSupport 0;
    struct scan__RangeAndStepOfIntType *scan__SharpenSupport 0;
    struct scan__RangeAndStepOfIntType *scan__ThresholdSupport 0;
    struct scan__RangeAndStepOfIntType *scan__BlankPageSensitivitySupport 0;
    struct scan__RangeAndStepOfIntType *scan__ColorSensitivitySupport 0;
    struct scan__RangeAndStepOfIntType *scan__ColorRangeSupport 0;
    scan__OverscanSupportType *scan__OverscanSupport 0;
    struct scan__RangeAndStepOfIntType *scan__OverscanLengthSupport 0;
    struct scan__RangeAndStepOfIntType *scan__BackgroundCleanupSupport 0;
    xsd__boolean *scan__ContentOrientationSupport 0;
    xsd__boolean *scan__BackSideContentOrientationSupport 0;
    struct scan__eSCLConfigCap *scan__eSCLConfigCap_ 0;
    xsd__boolean *scan__JobSourceInfoSupport 0;
    xsd__boolean *scan__CarrierSheetSupport 0;
};
