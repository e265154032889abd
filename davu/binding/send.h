// The send-service documents: SharePoint (spts, folder) and send-to-USB (susb) settings with
// their default jobs, the predefined-job lists and jobs, the result of a destination test, and
// the digital-sending settings (dsd), destinations and credentials (folder, security) the jobs
// share. GETs are written strictly in UTF-8; bodies are read strictly with one byte per character.
//
// Passwords and PINs are held and written as given; the GET handlers leave them out.

//gsoap spts schema namespace: urn:kez:spts
//gsoap folder schema namespace: urn:kez:folder
//gsoap susb schema namespace: urn:kez:susb
//gsoap dsd schema namespace: urn:kez:dsd
//gsoap dsdyn schema namespace: urn:kez:dsdyn
//gsoap pwg2 schema namespace: urn:kez:pwg2

// ---- enumerations (code tables in davu/service_codes.cpp) ---------------------------------------
extern typedef int dsd__AttachmentSetFormat;
extern typedef int dsd__CaptureMode;
extern typedef int dsd__ImagePreviewSetup;
extern typedef int dsd__ScannerDropoutColor;
extern typedef int pwg2__OrientationRequestedWKV;
extern typedef int dsdyn__DigitalSendStatusCodes;

// ---- texts --------------------------------------------------------------------------------------
typedef char *security__CredentialType;

// ---- credentials --------------------------------------------------------------------------------

struct security__SimpleAuthenticationSettings
{
    dd__UserName dd__UserName_ 0;
    dd__Password dd__Password_ 0;
};

struct security__WindowsAuthenticationSettings
{
    dd__UserName dd__UserName_ 0;
    dd__Password dd__Password_ 0;
    dd3__DomainName dd3__DomainName_ 0;
};

struct security__NovellNDSAuthenticationSettings
{
    dd__UserName dd__UserName_ 0;
    dd__Password dd__Password_ 0;
    dd2__NDSTreeName dd2__NDSTreeName_ 0;
    dd__NDSContext dd__NDSContext_ 0;
};

// Selector 1 simple, 2 Windows, 3 Novell NDS, anything else none.
union _security__union_AuthenticationSettings
{
    struct security__SimpleAuthenticationSettings *security__SimpleAuthenticationSettings_;
    struct security__WindowsAuthenticationSettings *security__WindowsAuthenticationSettings_;
    struct security__NovellNDSAuthenticationSettings *security__NovellNDSAuthenticationSettings_;
};

// The record the generator serializes; security__AuthenticationSettings (below) reads through
// it and then demands the choice, which the generated reader does not check.
struct security__AuthenticationSettings_
{
    security__CredentialType security__CredentialType_ 1;
    int __union_AuthenticationSettings 1;
    union _security__union_AuthenticationSettings union_AuthenticationSettings;
};
extern typedef struct security__AuthenticationSettings_ security__AuthenticationSettings;

// ---- destinations -------------------------------------------------------------------------------

struct folder__SendFolderDestination
{
    dd__UNCPath dd__UNCPath_ 0;
    security__AuthenticationSettings *security__AuthenticationSettings_ 0;
};

struct folder__SendFTPDestination
{
    dd3__NetworkID dd3__NetworkID_ 1;
    dd__Port *dd__Port_ 0;
    dd__DirectoryPath dd__DirectoryPath_ 0;
    struct security__SimpleAuthenticationSettings *security__SimpleAuthenticationSettings_ 0;
    dd__FTPPathSuffix dd__FTPPathSuffix_ 1;
    dd__FTPTransferMode *dd__FTPTransferMode_ 0;
    dd__LDAPNameAttribute folder__CustomSubfolderLDAPAttribute 0;
};

struct folder__SendSharePointDestination
{
    dd__String folder__SharePointPath 0;
    security__AuthenticationSettings *security__AuthenticationSettings_ 0;
    dd__String folder__SharePointPathSuffix 0;
    dd__Boolean *folder__AllowOverwriteFiles 0;
};

// Selector 1 a network folder, 2 FTP, 3 SharePoint, anything else none.
union _folder__union_SendFolderDestinations
{
    struct folder__SendFolderDestination *folder__SendFolderDestination_;
    struct folder__SendFTPDestination *folder__SendFTPDestination_;
    struct folder__SendSharePointDestination *folder__SendSharePointDestination_;
};

// As the credentials: folder__SendFolderDestinations reads through this record and then demands
// the choice.
struct folder__SendFolderDestinations_
{
    // Attributes are kept as given. The member also gives the element a child loop of its own:
    // an empty element reads as selector 0, and a second alternative meets the strict refusal.
    @_XML __anyAttribute;
    int __union_SendFolderDestinations 1;
    union _folder__union_SendFolderDestinations union_SendFolderDestinations;
};
extern typedef struct folder__SendFolderDestinations_ folder__SendFolderDestinations;

struct susb__Destination
{
    dd__Path susb__Path 0;
};

// ---- digital-sending settings -------------------------------------------------------------------

struct dsd__NotificationSettings
{
    struct dd__ToAddresses *dd__ToAddresses_ 0;
    dd__NotificationConditions *dd__NotificationConditions_ 0;
    dd__NotificationMode *dd__NotificationMode_ 0;
};

struct dd__MediaSizeDimensions
{
    dd__Float *dd__Length 0;
    dd__Float dd__Width 1;
    dd__Unit dd__Unit_ 1;
};

struct dd__EdgeErase
{
    dd__Unit dd__Unit_ 0;
    xsd__double *dd__FrontLeft 0;
    xsd__double *dd__FrontTop 0;
    xsd__double *dd__FrontRight 0;
    xsd__double *dd__FrontBottom 0;
    xsd__double *dd__BackLeft 0;
    xsd__double *dd__BackTop 0;
    xsd__double *dd__BackRight 0;
    xsd__double *dd__BackBottom 0;
};

// Selector 1 a media size name, 2 a custom size; no read fails for its absence.
union _dsd__union_ScanMediaSize
{
    dd__ZQMediaSizes dd__ScanMediaSize;
    struct dd__MediaSizeDimensions *dsd__CustomScanMediaSize;
};

struct dsd__ScanSettings
{
    dd__Int *dd__BackgroundRemoval 0;
    dd__Int *dd__Contrast 0;
    dd__Int *dd__Exposure 0;
    pwg2__OrientationRequestedWKV *dd__OriginalContentOrientation 0;
    dd__ImageEdgeBinding *dd__OriginalPageBinding 0;
    dd__ScanMode *dd__ScanMode_ 0;
    int __union_ScanMediaSize 0;
    union _dsd__union_ScanMediaSize union_ScanMediaSize;
    dd__Plex *dd__ScanPlexMode 0;
    dd__Int *dd__Sharpness 0;
    dd__Int *dd__TextGraphicsPriority 0;
    dd__EnableDisable *dd__MisfeedDetection 0;
    dsd__ScannerDropoutColor *dsd__ScannerDropoutColor_ 0;
    dd__OnOff *dsd__AutoStraighten 0;
    struct dd__EdgeErase *dsd__EdgeErase 0;
};

struct dsd__AttachmentSettings
{
    dd__DSAttachmentSize *dd__DSAttachmentSize_ 0;
    dd__DSColorPreference *dd__DSColorPreference_ 0;
    dd__DSFileType dd__DSFileType_ 0;
    dd__DSImageResolution *dd__DSImageResolution_ 0;
    dd__FileName dd__FileName_ 0;
    dd__Language dd__FileTextLanguage 0;
    dd__EnableDisable *dd__EncryptAttachment 0;
    dd__EnableDisable *dd__CompressAttachment 0;
    dd__EnableDisable *dsd__BlankPageSuppression 0;
    dd__EnableDisable *dsd__SeparateOnBlankPage 0;
    dd__String dsd__FileNameFormatSpecifier 0;
    dd__String dsd__FileNameCollisionFormatSpecifier 0;
    dd__TiffCompression *dd__ColorGrayscaleTiffCompression 0;
    dd__TiffCompression *dd__MonochromeTiffCompression 0;
    dd__Boolean *dd__FileNameIsEditable 0;
    dd__String dd__FileNamePrefix 0;
    dd__String dd__FileNameSuffix 0;
    struct dd__FileNameSupportedMacros *dd__FileNameSupportedMacros_ 0;
    dd__Boolean *dsd__DSFileTypeIsEditable 0;
    dsd__AttachmentSetFormat *dsd__AttachmentFileNameFormat 0;
};

struct dsd__MetadataSettings
{
    dd__MetadataFormatType *dd__MetadataFormatType_ 0;
    dd__Boolean *dd__GenerateMetadata 0;
};

struct dsd__DisplaySettings
{
    dd__Name dd__Name_ 1;
    dd__Description dd__Description_ 0;
    dd__Boolean *dsd__AvailableOnHomeScreen 0;
    dd__Boolean *dsd__OneTouchStart 0;
    dd__Boolean *dsd__OneTouchSidesPrompt 0;
    dd__Boolean *dsd__OneTouchLoadDocumentOptionPrompt 0;
    int *dsd__Priority 0;
};

// ---- SharePoint jobs ----------------------------------------------------------------------------

// The default job is the predefined job's first seventeen members.
struct folder__DefaultJob
{
    dd__Name dd__DeviceJobName 0;
    struct dsd__NotificationSettings *dsd__NotificationSettings_ 0;
    struct dsd__ScanSettings *dsd__ScanSettings_ 0;
    dsd__ImagePreviewSetup *dsd__ImagePreview 0;
    struct dsd__AttachmentSettings *dsd__AttachmentSettings_ 0;
    dd__Int *dd__MaxRetryAttempts 0;
    xsd__integer dd__RetryInterval 0;
    dd__EnableDisable *dd__MultiScan 0;
    dd__Boolean *dsd__OneTouchSidesPrompt 0;
    dd__Boolean *dsd__OneTouchLoadDocumentOptionPrompt 0;
    struct dsd__MetadataSettings *dsd__MetadataSettings_ 0;
    dd__Boolean *dd__FolderVerification 0;
    dd__Boolean *dd__SendToFolderWithoutReadAccess 0;
    dd__Boolean *folder__OverwriteFile 0;
    xsd__boolean *folder__IgnoreServerCertificates 0;
    dsd__CaptureMode *folder__CaptureMode 0;
    dd__Boolean *folder__PromptNotificationSettingsPriorToJobStart 0;
};

struct folder__PredefinedJob
{
    dd__Name dd__DeviceJobName 0;
    struct dsd__NotificationSettings *dsd__NotificationSettings_ 0;
    struct dsd__ScanSettings *dsd__ScanSettings_ 0;
    dsd__ImagePreviewSetup *dsd__ImagePreview 0;
    struct dsd__AttachmentSettings *dsd__AttachmentSettings_ 0;
    dd__Int *dd__MaxRetryAttempts 0;
    xsd__integer dd__RetryInterval 0;
    dd__EnableDisable *dd__MultiScan 0;
    dd__Boolean *dsd__OneTouchSidesPrompt 0;
    dd__Boolean *dsd__OneTouchLoadDocumentOptionPrompt 0;
    struct dsd__MetadataSettings *dsd__MetadataSettings_ 0;
    dd__Boolean *dd__FolderVerification 0;
    dd__Boolean *dd__SendToFolderWithoutReadAccess 0;
    dd__Boolean *folder__OverwriteFile 0;
    xsd__boolean *folder__IgnoreServerCertificates 0;
    dsd__CaptureMode *folder__CaptureMode 0;
    dd__Boolean *folder__PromptNotificationSettingsPriorToJobStart 0;
    folder__SendFolderDestinations *folder__SendFolderDestinations_ 0;
    struct dsd__DisplaySettings *dsd__DisplaySettings_ 0;
    dd__EnableDisable *folder__AddUsersHomeFolderToDestinationList 0;
    dd__LDAPNameAttribute dsd__HomeFolderAttributeId 0;
    dd__EnableDisable *folder__CreateFolderFromUserName 0;
    dd__Boolean *folder__RestrictUserNameFolderToUser 0;
    dd__URI dd__ResourceURI 0;
    dd__PIN dd__PIN_ 0;
};

struct folder__PredefinedJobs
{
    int __sizePredefinedJob 0;
    struct folder__PredefinedJob *folder__PredefinedJob_;
};

struct spts__SharePointService
{
    struct dd__Version *dd__Version_ 0;
    dd__EnableDisable *spts__SharePointServiceEnabled 0;
    struct folder__DefaultJob *spts__DefaultJob 0;
};

struct spts__TestResult
{
    dsdyn__DigitalSendStatusCodes *dsdyn__TestStatusCode 0;
};

// ---- send-to-USB jobs ---------------------------------------------------------------------------

// The default job is the predefined job's first eight members.
struct susb__DefaultJob
{
    struct dsd__NotificationSettings *dsd__NotificationSettings_ 0;
    struct dsd__ScanSettings *dsd__ScanSettings_ 0;
    dsd__ImagePreviewSetup *dsd__ImagePreview 0;
    struct dsd__AttachmentSettings *dsd__AttachmentSettings_ 0;
    dd__Boolean *susb__OneTouchSidesPrompt 0;
    dd__Boolean *susb__OneTouchLoadDocumentOptionPrompt 0;
    dsd__CaptureMode *susb__CaptureMode 0;
    struct susb__Destination *susb__Destination_ 0;
};

struct susb__PredefinedJob
{
    struct dsd__NotificationSettings *dsd__NotificationSettings_ 0;
    struct dsd__ScanSettings *dsd__ScanSettings_ 0;
    dsd__ImagePreviewSetup *dsd__ImagePreview 0;
    struct dsd__AttachmentSettings *dsd__AttachmentSettings_ 0;
    dd__Boolean *susb__OneTouchSidesPrompt 0;
    dd__Boolean *susb__OneTouchLoadDocumentOptionPrompt 0;
    dsd__CaptureMode *susb__CaptureMode 0;
    struct susb__Destination *susb__Destination_ 0;
    struct dsd__DisplaySettings *dsd__DisplaySettings_ 0;
    dd__URI dd__ResourceURI 0;
};

struct susb__PredefinedJobs
{
    int __sizePredefinedJob 0;
    struct susb__PredefinedJob *susb__PredefinedJob_;
};

struct susb__SendUSBServiceDyn
{
    struct dd__Version *dd__Version_ 0;
    dd__EnableDisable *susb__SendUSBServiceEnabled 0;
    struct susb__DefaultJob *susb__DefaultJob_ 0;
};
