// gSOAP interface header of the WS-Scan service: the WS-Scan (2006/08), WS-Eventing (2004/08),
// WS-Addressing (2004/08) and XOP elements the service reads and writes. soapcpp2 turns it into
// the data binding at build time; the service's own request loop (dispatch.cpp) replaces the
// generated one. Element names and their order follow the WS-Scan schema.
//
// Conventions: pointers are optional elements, (__sizeX, X) pairs are repeated elements, members
// starting with @ are attributes. Unknown elements of a request are skipped, so a client may
// send more than is declared here.

#import "xop.h"

//gsoap wscn schema namespace: http://schemas.microsoft.com/windows/2006/08/wdp/scan
//gsoap wscn schema elementForm: qualified
//gsoap wscn schema attributeForm: unqualified
//gsoap wscn service name: wsdscan
//gsoap wscn service style: document
//gsoap wscn service encoding: literal

//gsoap wse schema namespace: http://schemas.xmlsoap.org/ws/2004/08/eventing
//gsoap wse schema elementForm: qualified
//gsoap wse schema attributeForm: unqualified

//gsoap wsa schema namespace: http://schemas.xmlsoap.org/ws/2004/08/addressing
//gsoap wsa schema elementForm: qualified
//gsoap wsa schema attributeForm: unqualified

typedef char* xsd__string;
typedef char* xsd__anyURI;
typedef char* xsd__QName;
typedef int xsd__int;
typedef bool xsd__boolean;

/* ------------------------------------------------------------------------------------------
 * WS-Addressing
 * ------------------------------------------------------------------------------------------ */

struct wsa__EndpointReferenceType {
    xsd__anyURI Address;
    _XML __any;  // reference properties and parameters, kept as written
};

struct wsa__Relationship {
    xsd__anyURI __item;
    @xsd__QName RelationshipType;
};

// The header of requests and replies, in the order the replies write it.
struct SOAP_ENV__Header {
    xsd__anyURI wsa__MessageID;
    struct wsa__Relationship* wsa__RelatesTo;
    xsd__anyURI wsa__To;
    xsd__anyURI wsa__Action;
    xsd__anyURI wse__Identifier;  // the subscription an Unsubscribe names; never in replies
};

/* ------------------------------------------------------------------------------------------
 * WS-Scan: ticket parts
 * ------------------------------------------------------------------------------------------ */

struct wscn__JobDescriptionType {
    xsd__string* JobName;
    xsd__string* JobOriginatingUserName;
    xsd__string* JobInformation;
};

struct wscn__DimensionType {  // thousandths of an inch
    int Width;
    int Height;
};

struct wscn__InputSizeType {
    xsd__boolean* DocumentSizeAutoDetect;
    struct wscn__DimensionType* InputMediaSize;
};

struct wscn__ExposureSettingsType {
    int* Contrast;
    int* Brightness;
    int* Sharpness;
};

struct wscn__ExposureType {
    xsd__boolean* AutoExposure;
    struct wscn__ExposureSettingsType* ExposureSettings;
};

struct wscn__ScalingType {
    int ScalingWidth;
    int ScalingHeight;
};

struct wscn__ScanRegionType {
    int* ScanRegionXOffset;
    int* ScanRegionYOffset;
    int ScanRegionWidth;
    int ScanRegionHeight;
};

struct wscn__ResolutionType {
    int Width;
    int Height;
};

struct wscn__MediaSideType {
    struct wscn__ScanRegionType* ScanRegion;
    xsd__string* ColorProcessing;
    struct wscn__ResolutionType* Resolution;
};

struct wscn__MediaSidesType {
    struct wscn__MediaSideType* MediaFront;
    struct wscn__MediaSideType* MediaBack;
};

struct wscn__DocumentParametersType {
    xsd__string* Format;
    int* CompressionQualityFactor;
    int* ImagesToTransfer;
    xsd__string* InputSource;
    xsd__string* FilmScanMode;
    xsd__string* ContentType;
    struct wscn__InputSizeType* InputSize;
    struct wscn__ExposureType* Exposure;
    struct wscn__ScalingType* Scaling;
    xsd__string* Rotation;
    struct wscn__MediaSidesType* MediaSides;
};

struct wscn__ScanTicketType {
    struct wscn__JobDescriptionType* JobDescription;
    struct wscn__DocumentParametersType* DocumentParameters;
    _XML __any;  // extension content, carried over
};

struct wscn__MediaSideImageInfoType {
    int PixelsPerLine;
    int NumberOfLines;
    int BytesPerLine;
};

struct wscn__ImageInformationType {
    struct wscn__MediaSideImageInfoType* MediaFrontImageInfo;
    struct wscn__MediaSideImageInfoType* MediaBackImageInfo;
};

struct wscn__DocumentDescriptionType {
    xsd__string DocumentName;
};

/* ------------------------------------------------------------------------------------------
 * WS-Scan: scanner elements
 * ------------------------------------------------------------------------------------------ */

struct wscn__ScannerDescriptionType {
    int __sizeScannerName;
    xsd__string* ScannerName;
    int __sizeScannerInfo;
    xsd__string* ScannerInfo;
    int __sizeScannerLocation;
    xsd__string* ScannerLocation;
};

struct wscn__RangeType {
    int MinValue;
    int MaxValue;
};

struct wscn__FormatsSupportedType {
    int __sizeFormatValue;
    xsd__string* FormatValue;
};

struct wscn__ContentTypesSupportedType {
    int __sizeContentTypeValue;
    xsd__string* ContentTypeValue;
};

struct wscn__ScalingRangeSupportedType {
    struct wscn__RangeType ScalingWidth;
    struct wscn__RangeType ScalingHeight;
};

struct wscn__RotationsSupportedType {
    int __sizeRotationValue;
    xsd__string* RotationValue;
};

struct wscn__DeviceSettingsType {
    struct wscn__FormatsSupportedType FormatsSupported;
    struct wscn__RangeType CompressionQualityFactorSupported;
    struct wscn__ContentTypesSupportedType ContentTypesSupported;
    xsd__boolean DocumentSizeAutoDetectSupported;
    xsd__boolean AutoExposureSupported;
    xsd__boolean BrightnessSupported;
    xsd__boolean ContrastSupported;
    struct wscn__ScalingRangeSupportedType ScalingRangeSupported;
    struct wscn__RotationsSupportedType RotationsSupported;
};

struct wscn__WidthsType {
    int __sizeWidth;
    int* Width;
};

struct wscn__HeightsType {
    int __sizeHeight;
    int* Height;
};

struct wscn__ResolutionsType {
    struct wscn__WidthsType Widths;
    struct wscn__HeightsType Heights;
};

struct wscn__ColorType {
    int __sizeColorEntry;
    xsd__string* ColorEntry;
};

struct wscn__ADFSideType {
    struct wscn__ResolutionType ADFOpticalResolution;
    struct wscn__ResolutionsType ADFResolutions;
    struct wscn__ColorType ADFColor;
    struct wscn__DimensionType ADFMinimumSize;
    struct wscn__DimensionType ADFMaximumSize;
};

struct wscn__PlatenType {
    struct wscn__ResolutionType PlatenOpticalResolution;
    struct wscn__ResolutionsType PlatenResolutions;
    struct wscn__ColorType PlatenColor;
    struct wscn__DimensionType PlatenMinimumSize;
    struct wscn__DimensionType PlatenMaximumSize;
};

struct wscn__ADFType {
    xsd__boolean ADFSupportsDuplex;
    struct wscn__ADFSideType* ADFFront;
    struct wscn__ADFSideType* ADFBack;
};

struct wscn__ScannerConfigurationType {
    struct wscn__DeviceSettingsType DeviceSettings;
    struct wscn__PlatenType* Platen;
    struct wscn__ADFType* ADF;
};

struct wscn__DeviceConditionType {
    int Id;
    xsd__string Time;
    xsd__string Name;
    xsd__string Component;
    xsd__string Severity;
};

struct wscn__ActiveConditionsType {
    int __sizeDeviceCondition;
    struct wscn__DeviceConditionType* DeviceCondition;
};

struct wscn__ScannerStateReasonsType {
    int __sizeScannerStateReason;
    xsd__string* ScannerStateReason;
};

struct wscn__ConditionHistoryEntryType {
    int Id;
    xsd__string Time;
    xsd__string Name;
    xsd__string Component;
    xsd__string Severity;
    xsd__string ClearTime;
};

struct wscn__ConditionHistoryType {
    int __sizeConditionHistoryEntry;
    struct wscn__ConditionHistoryEntryType* ConditionHistoryEntry;
};

struct wscn__ScannerStatusType {
    xsd__string ScannerCurrentTime;
    xsd__string* ScannerState;
    struct wscn__ActiveConditionsType* ActiveConditions;
    struct wscn__ScannerStateReasonsType* ScannerStateReasons;
    struct wscn__ConditionHistoryType* ConditionHistory;
};

// One requested element: Name and Valid, and at most one of the contents.
struct wscn__ScannerElementDataType {
    @xsd__QName Name;
    @xsd__boolean Valid;
    struct wscn__ScannerDescriptionType* ScannerDescription;
    struct wscn__ScannerConfigurationType* ScannerConfiguration;
    struct wscn__ScannerStatusType* ScannerStatus;
    struct wscn__ScanTicketType* DefaultScanTicket;
};

struct wscn__RequestedElementsType {
    int __sizeName;
    xsd__QName* Name;
};

/* ------------------------------------------------------------------------------------------
 * WS-Scan: jobs
 * ------------------------------------------------------------------------------------------ */

struct wscn__JobStateReasonsType {
    int __sizeJobStateReason;
    xsd__string* JobStateReason;
};

struct wscn__JobStatusType {
    int JobId;
    xsd__string JobState;
    struct wscn__JobStateReasonsType* JobStateReasons;
    int ScansCompleted;
    xsd__string* JobCreatedTime;
    xsd__string* JobCompletedTime;
};

struct wscn__DocumentType {
    struct wscn__DocumentDescriptionType DocumentDescription;
};

struct wscn__DocumentsType {
    struct wscn__DocumentParametersType DocumentFinalParameters;
    int __sizeDocument;
    struct wscn__DocumentType* Document;
};

struct wscn__JobElementDataType {
    @xsd__QName Name;
    @xsd__boolean Valid;
    struct wscn__JobStatusType* JobStatus;
    struct wscn__ScanTicketType* ScanTicket;
    struct wscn__DocumentsType* Documents;
};

struct wscn__JobSummaryType {
    int JobId;
    xsd__string JobName;
    xsd__string JobOriginatingUserName;
    xsd__string* JobState;
    struct wscn__JobStateReasonsType* JobStateReasons;
    int* ScansCompleted;
};

struct wscn__JobEndStateType {
    int JobId;
    xsd__string JobCompletedState;
    struct wscn__JobStateReasonsType* JobCompletedStateReasons;
    xsd__string JobName;
    xsd__string JobOriginatingUserName;
    int ScansCompleted;
};

struct wscn__StatusSummaryType {
    xsd__string ScannerState;
    struct wscn__ScannerStateReasonsType* ScannerStateReasons;
};

struct wscn__ValidationInfoType {
    xsd__boolean ValidTicket;
    struct wscn__ImageInformationType* ImageInformation;
    struct wscn__ScanTicketType* ValidScanTicket;
};

struct wscn__ScanDataType {
    _xop__Include xop__Include;
};

struct wscn__ScanDestinationType {
    xsd__string ClientDisplayName;
    xsd__string ClientContext;
};

struct wscn__ScanDestinationsType {
    int __sizeScanDestination;
    struct wscn__ScanDestinationType* ScanDestination;
};

/* ------------------------------------------------------------------------------------------
 * WS-Scan: request and reply elements
 * ------------------------------------------------------------------------------------------ */

struct _wscn__CreateScanJobRequest {
    xsd__string* ScanIdentifier;
    xsd__string* DestinationToken;
    struct wscn__ScanTicketType* ScanTicket;
};

struct _wscn__CreateScanJobResponse {
    int JobId;
    xsd__string JobToken;
    struct wscn__ImageInformationType* ImageInformation;
    struct wscn__DocumentParametersType* DocumentFinalParameters;
};

struct _wscn__RetrieveImageRequest {
    int* JobId;
    xsd__string* JobToken;
    struct wscn__DocumentDescriptionType* DocumentDescription;
};

struct _wscn__RetrieveImageResponse {
    struct wscn__ScanDataType* ScanData;
};

struct _wscn__CancelJobRequest {
    int* JobId;
};

struct _wscn__CancelJobResponse {
    void* __dummy;  // empty element
};

struct _wscn__ValidateScanTicketRequest {
    struct wscn__ScanTicketType* ScanTicket;
};

struct _wscn__ValidateScanTicketResponse {
    struct wscn__ValidationInfoType* ValidationInfo;
};

struct _wscn__GetScannerElementsRequest {
    struct wscn__RequestedElementsType* RequestedElements;
};

struct wscn__ScannerElementsType {
    int __sizeElementData;
    struct wscn__ScannerElementDataType* ElementData;
};

struct _wscn__GetScannerElementsResponse {
    struct wscn__ScannerElementsType* ScannerElements;
};

struct _wscn__GetJobElementsRequest {
    int* JobId;
    struct wscn__RequestedElementsType* RequestedElements;
};

struct wscn__JobElementsType {
    int __sizeElementData;
    struct wscn__JobElementDataType* ElementData;
};

struct _wscn__GetJobElementsResponse {
    struct wscn__JobElementsType* JobElements;
};

struct _wscn__GetActiveJobsRequest {
    void* __dummy;
};

struct wscn__JobSummariesType {
    int __sizeJobSummary;
    struct wscn__JobSummaryType* JobSummary;
};

struct _wscn__GetActiveJobsResponse {
    struct wscn__JobSummariesType* ActiveJobs;
};

struct _wscn__GetJobHistoryRequest {
    void* __dummy;
};

struct _wscn__GetJobHistoryResponse {
    struct wscn__JobSummariesType* JobHistory;
};

// Event bodies (the service writes the event messages as text; these give their shape).
struct _wscn__JobStatusEvent {
    struct wscn__JobStatusType JobStatus;
};

struct _wscn__JobEndStateEvent {
    struct wscn__JobEndStateType JobEndState;
};

struct _wscn__ScannerStatusSummaryEvent {
    struct wscn__StatusSummaryType StatusSummary;
};

/* ------------------------------------------------------------------------------------------
 * WS-Eventing
 * ------------------------------------------------------------------------------------------ */

struct wse__DeliveryType {
    @xsd__anyURI Mode;
    struct wsa__EndpointReferenceType* NotifyTo;
};

struct wse__FilterType {
    @xsd__anyURI Dialect;
    _XML __mixed;  // the filter text
};

struct _wse__Subscribe {
    struct wsa__EndpointReferenceType* EndTo;
    struct wse__DeliveryType* Delivery;
    xsd__string* Expires;
    struct wse__FilterType* Filter;
    struct wscn__ScanDestinationsType* wscn__ScanDestinations;
};

struct _wse__SubscribeResponse {
    _XML SubscriptionManager;  // literal endpoint reference
    xsd__string* Expires;
    _XML __any;                // literal DestinationResponses
};

struct _wse__Unsubscribe {
    void* __dummy;
};

/* ------------------------------------------------------------------------------------------
 * Operations, in the order the request loop compares the body element
 * ------------------------------------------------------------------------------------------ */

//gsoap wscn service method-action: CreateScanJob http://schemas.microsoft.com/windows/2006/08/wdp/scan/CreateScanJob
int __wscn__CreateScanJob(struct _wscn__CreateScanJobRequest* wscn__CreateScanJobRequest,
                          struct _wscn__CreateScanJobResponse* wscn__CreateScanJobResponse);

//gsoap wscn service method-action: RetrieveImage http://schemas.microsoft.com/windows/2006/08/wdp/scan/RetrieveImage
int __wscn__RetrieveImage(struct _wscn__RetrieveImageRequest* wscn__RetrieveImageRequest,
                          struct _wscn__RetrieveImageResponse* wscn__RetrieveImageResponse);

//gsoap wscn service method-action: CancelJob http://schemas.microsoft.com/windows/2006/08/wdp/scan/CancelJob
int __wscn__CancelJob(struct _wscn__CancelJobRequest* wscn__CancelJobRequest,
                      struct _wscn__CancelJobResponse* wscn__CancelJobResponse);

//gsoap wscn service method-action: ValidateScanTicket http://schemas.microsoft.com/windows/2006/08/wdp/scan/ValidateScanTicket
int __wscn__ValidateScanTicket(
    struct _wscn__ValidateScanTicketRequest* wscn__ValidateScanTicketRequest,
    struct _wscn__ValidateScanTicketResponse* wscn__ValidateScanTicketResponse);

//gsoap wscn service method-action: GetScannerElements http://schemas.microsoft.com/windows/2006/08/wdp/scan/GetScannerElements
int __wscn__GetScannerElements(
    struct _wscn__GetScannerElementsRequest* wscn__GetScannerElementsRequest,
    struct _wscn__GetScannerElementsResponse* wscn__GetScannerElementsResponse);

//gsoap wscn service method-action: GetJobElements http://schemas.microsoft.com/windows/2006/08/wdp/scan/GetJobElements
int __wscn__GetJobElements(struct _wscn__GetJobElementsRequest* wscn__GetJobElementsRequest,
                           struct _wscn__GetJobElementsResponse* wscn__GetJobElementsResponse);

//gsoap wscn service method-action: GetActiveJobs http://schemas.microsoft.com/windows/2006/08/wdp/scan/GetActiveJobs
int __wscn__GetActiveJobs(struct _wscn__GetActiveJobsRequest* wscn__GetActiveJobsRequest,
                          struct _wscn__GetActiveJobsResponse* wscn__GetActiveJobsResponse);

//gsoap wscn service method-action: GetJobHistory http://schemas.microsoft.com/windows/2006/08/wdp/scan/GetJobHistory
int __wscn__GetJobHistory(struct _wscn__GetJobHistoryRequest* wscn__GetJobHistoryRequest,
                          struct _wscn__GetJobHistoryResponse* wscn__GetJobHistoryResponse);

//gsoap wse service method-action: Subscribe http://schemas.xmlsoap.org/ws/2004/08/eventing/Subscribe
int __wse__Subscribe(struct _wse__Subscribe* wse__Subscribe,
                     struct _wse__SubscribeResponse* wse__SubscribeResponse);

//gsoap wse service method-action: Unsubscribe http://schemas.xmlsoap.org/ws/2004/08/eventing/Unsubscribe
int __wse__UnSubscribe(struct _wse__Unsubscribe* wse__Unsubscribe, void _);
