// The product configuration document (prdcfgdyn2:ProductConfigDyn) and the product service
// document (prdservicedyn:ProductServiceDyn), with the dictionary records only they use.
// A configuration PUT is read leniently, a service PUT strictly; every record is complete, since a
// body may carry any member and the reader builds it.

//gsoap prdcfgdyn2 schema namespace: urn:kez:prdcfgdyn2
//gsoap prdcfgdyn schema namespace: urn:kez:prdcfgdyn
//gsoap prdservicedyn schema namespace: urn:kez:prdservicedyn

// ---- enumerations (code tables in davu/product_codes.cpp) ------------------------------------------
extern typedef int prdcfgdyn__AlertCategory;

// ---- texts ----------------------------------------------------------------------------------------
typedef char *prdcfgdyn__WOOBESeriesID;

// ---- dictionary records of the configuration document -------------------------------------------

struct dd__RegionInformation
{
    dd__Int *dd__RegionIdentifier 0;
    dd__NonNegativeInteger dd__SuccessfulAttemptsRemaining 0;
    dd__NonNegativeInteger dd__FailedAttemptsRemaining 0;
    dd__Int *dd__RegionSetupCode 0;
};

struct dd__ControlPanel
{
    dd__DisplayType *dd__Display 0;
    dd__Boolean *dd__Detachable 0;
    dd__Int *dd__Contrast 0;
};

struct dd__AutoOffTimeDetails
{
    dd__ValueFloat dd__ValueFloat_ 1;
    dd__TimeUnits dd__TimeUnits_ 1;
};

struct dd__GeoCoordinates
{
    xsd__double dd__Latitude 1;
    xsd__double dd__Longitude 1;
    xsd__double *dd__Altitude 0;
    xsd__double dd__Accuracy 1;
    xsd__double *dd__AltitudeAccuracy 0;
    xsd__double *dd__Heading 0;
    xsd__double *dd__Speed 0;
};

struct dd__GeoLocation
{
    struct dd__GeoCoordinates *dd__GeoCoordinates_ 1;
    xsd__long *dd__TimeStamp_ 0;
};

// ---- product information --------------------------------------------------------------------------

struct prdcfgdyn__ProductInformation
{
    int __sizeBoardInfo 0;
    struct dd__BoardInfo *dd__BoardInfo_;
    struct dd__Version *dd__Version_ 0;
    dd__MakeAndModel dd__MakeAndModel_ 0;
    dd__MakeAndModel dd__MakeAndModelBase 0;
    dd__MakeAndModel dd__MakeAndModelFamily 0;
    dd__MakeAndModel dd__MakeAndModelFirmwareDownload 0;
    dd__ModelNumber prdcfgdyn__SKUIdentifier 0;
    dd__UUID dd__UUID_ 0;
    dd__SerialNumber dd__SerialNumber_ 0;
    dd__ProductNumber dd__ProductNumber_ 0;
    dd__ServiceID dd__ServiceID_ 0;
    struct dd__AvailableLanguages *dd__AvailableLanguages_ 0;
    struct dd__Version *dd__LanguagePackVersion 0;
    dd__DeviceHardwareSignature dd__DeviceHardwareSignature_ 0;
    dd__PasswordStatus *dd__PasswordStatus_ 0;
    dd__OnOff *dd__PowerSave 0;
    struct dd__RegionInformation *dd__RegionInformation_ 0;
    struct xsd__hexBinary *dd__FirmwareDownloadID 0;
    dd__Int *dd__ProductDerivativeNumber 0;
    dd__ProductDerivativeFlavorStatus *dd__ProductDerivativeFlavorStatus_ 0;
    dd__String dd__MakeAndModelAppend 0;
    dd__Int *dd__ProductNumberAppend 0;
    dd__DuplexUnit *dd__DuplexUnit_ 0;
    struct dd__ControlPanel *dd__ControlPanel_ 0;
    char *dd__ProductNumberAppendString 0;
    prdcfgdyn__WOOBESeriesID prdcfgdyn__WOOBESeriesID_ 0;
    struct dd__Manufacturer *prdcfgdyn__Manufacturer 0;
};

// ---- product settings -----------------------------------------------------------------------------

struct prdcfgdyn__ProductLanguage
{
    dd__Language dd__DeviceLanguage 0;
    dd__Language dd__PreferredLanguage 0;
    dd__Language dd__ColdResetLanguage 0;
    dd__Language dd__ColdResetLanguageNoReboot 0;
    dd__Language dd__ColdResetLanguageReboot 0;
};

struct prdcfgdyn__TimeSetting
{
    dd__Time prdcfgdyn__StartTime 1;
    dd__Time prdcfgdyn__StopTime 1;
    dd__DaysOfWeek *prdcfgdyn__DayOfWeek 0;
};

struct prdcfgdyn__TimeSettings
{
    int __sizeTimeSetting 1;
    struct prdcfgdyn__TimeSetting *prdcfgdyn__TimeSetting_;
};

struct prdcfgdyn__QuietPrintModeSchedule
{
    dd__EnableDisableRemove prdcfgdyn__State 1;
    struct prdcfgdyn__TimeSettings *prdcfgdyn__TimeSettings_ 0;
    xsd__boolean *prdcfgdyn__IsActive 0;
};

struct prdcfgdyn__LanguageConfiguration
{
    dd__LanguageSource prdcfgdyn__LanguageSource 1;
    dd__Language prdcfgdyn__Language 0;
};

// The embedded web server's settings.
struct prdcfgdyn__QVK
{
    dd__EnableDisable dd__EnableDisable_ 1;
    int __sizeResourceURI 0;
    dd__URI *dd__ResourceURI;
    struct prdcfgdyn__LanguageConfiguration *prdcfgdyn__LanguageConfiguration_ 0;
};

struct prdcfgdyn__DeviceInformation
{
    dd__Description dd__Description_ 0;
    dd__URI dd__ResourceURI 0;
    dd__String dd__DeviceLocation 0;
    struct dd__GeoLocation *prdcfgdyn__GeoLocation 0;
};

// The power schedule: selector 1 the delay form, 2 the weekly schedule; any other selector
// (0 or -1 after a read that found neither) writes neither.
union _prdcfgdyn2__union_ProductSettings
{
    struct dd__AutoOffAutoOn *dd__AutoOffAutoOn_;
    struct dd__ScheduledOffScheduledOnTime *dd__ScheduledOffScheduledOnTime_;
};

struct prdcfgdyn2__ProductSettings
{
    char *dd__AssetNumber 0;
    dd__Name dd__CompanyName 0;
    char *dd__CompanyContact 0;
    dd__FriendlyName dd__FriendlyName_ 0;
    dd__PowerOnCalibration *dd__PowerOnCalibration_ 0;
    dd__EngineCalibrationTimer *dd__EngineCalibrationTimer_ 0;
    dd__PowerSaveTimeout dd__PowerSaveTimeout_ 0;
    dd__AutoOffTime *dd__AutoOffTime_ 0;
    struct dd__AutoOffTimeDetails *dd__AutoOffTimeDetails_ 0;
    int __union_ProductSettings 1;
    union _prdcfgdyn2__union_ProductSettings union_ProductSettings;
    xsd__duration dd__DeepSleepTimeout 0;
    dd__EnergyUsageMode *prdcfgdyn2__DeepSleepEnergyUsageMode 0;
    dd__AutoOffTime *prdcfgdyn2__ShutDownDelay 0;
    dd__Boolean *prdcfgdyn2__ShutDownDelayApply 0;
    dd__EnableDisableRemove *prdcfgdyn2__AutoOffActiveConnectionOverride 0;
    dd__ImageEdgeBinding *dd__DuplexBindingOption 0;
    struct prdcfgdyn__ProductLanguage *prdcfgdyn__ProductLanguage_ 0;
    struct dd__CountryAndRegionName *prdcfgdyn__CountryAndRegionName 0;
    struct dd__CountryAndRegionName *prdcfgdyn__CountryAndRegionNameNoReboot 0;
    struct dd__CountryAndRegionName *prdcfgdyn__CountryAndRegionNameReboot 0;
    dd__AudioVolume *dd__KeyPressVolume 0;
    dd__AudioVolume *dd__AlarmVolume 0;
    dd__TimeStamp dd__TimeStamp_ 0;
    dd__TimeFormat *dd__TimeFormat_ 0;
    dd__DateFormat *dd__DateFormat_ 0;
    dd__EnableDisable *dd__RestrictColor 0;
    dd__EnableDisable *dd__ManualFeed 0;
    dd__Fax *dd__Fax_ 0;
    dd__EnableDisable *dd__QuietPrintMode 0;
    struct prdcfgdyn__QuietPrintModeSchedule *prdcfgdyn2__QuietPrintModeSchedule 0;
    dd__EnableDisable *dd__Duplex 0;
    dd__EnableDisable *dd__GenericCountryPrompt 0;
    dd__EnableDisable *dd__GenericLanguagePrompt 0;
    dd__ShowIPAddress *dd__ShowIPAddress_ 0;
    struct prdcfgdyn__QVK *prdcfgdyn__QVK_ 0;
    dd__TraySelectionOption dd__TraySelectionOption_ 0;
    dd__OnOff *dd__PowerSave 0;
    dd__OobePhase *dd__OobePhase_ 0;
    dd__OperationStatus *prdcfgdyn2__WOOBEState 0;
    struct prdcfgdyn__DeviceInformation *prdcfgdyn__DeviceInformation_ 0;
    dd__OnOff *dd__Power 0;
    dd__FactoryDefaultToReset *dd__FactoryDefaultToReset_ 0;
    dd__EnableDisable *dd__Tallowin 0;
    struct dd__Version *dd__TallowinSoftwareVersion 0;
    char *dd__RegionSetup 0;
    dd__ControlPanelAccess *dd__ControlPanelAccess_ 0;
    struct dd__ControlPanel *dd__ControlPanel_ 0;
    xsd__int *prdcfgdyn2__UIInactivityTimeoutInSeconds 0;
    dd__EnableDisableRemove *prdcfgdyn2__WOOBEConfig 0;
    dd__DisplayUnit *prdcfgdyn2__DisplayUnit 0;
    dd__Boolean *prdcfgdyn2__StartEngineEarlyWarmUp 0;
};

// ---- memory and e-mail alerts ---------------------------------------------------------------------

struct prdcfgdyn__Memory
{
    dd__Memory dd__AvailableMemory 0;
    dd__Memory dd__TotalMemory 0;
    int __sizeMemorySlot 0;
    struct dd__MemorySlot *dd__MemorySlot_;
};

struct prdcfgdyn__EmailAlertCategories
{
    int __sizeAlertCategory 1;
    prdcfgdyn__AlertCategory *prdcfgdyn__AlertCategory_;
};

struct prdcfgdyn__Address
{
    dd__EmailAddress dd__EmailAddress_ 1;
    struct prdcfgdyn__EmailAlertCategories *prdcfgdyn__EmailAlertCategories_ 0;
};

struct prdcfgdyn__EmailAlerts
{
    int __sizeAddress 1;
    struct prdcfgdyn__Address *prdcfgdyn__Address_;
};

// ---- the configuration document -------------------------------------------------------------------

struct prdcfgdyn2__ProductConfigDyn
{
    struct dd__Version *dd__Version_ 0;
    struct prdcfgdyn__ProductInformation *prdcfgdyn__ProductInformation_ 0;
    struct prdcfgdyn2__ProductSettings *prdcfgdyn2__ProductSettings_ 0;
    struct prdcfgdyn__Memory *prdcfgdyn__Memory_ 0;
    struct prdcfgdyn__EmailAlerts *prdcfgdyn__EmailAlerts_ 0;
};

// ---- the service document -------------------------------------------------------------------------

struct dd__RGBColor
{
    dd__Int dd__Red 1;
    dd__Int dd__Green 1;
    dd__Int dd__Blue 1;
};

struct prdservicedyn__ScannerMaintenance
{
    struct dd__IntegerCounter *prdservicedyn__ScanCountAtRollerClean 0;
    struct dd__IntegerCounter *prdservicedyn__ScanCountAtRollerReplace 0;
    struct dd__IntegerCounter *prdservicedyn__RollerCleanCount 0;
    struct dd__IntegerCounter *prdservicedyn__RollerReplaceCount 0;
};

// TelnetDebug belongs to the vocabulary; whether a PUT may set it is the handler's decision.
struct prdservicedyn__ProductServiceDyn
{
    struct dd__Version *dd__Version_ 0;
    dd__EnableDisable *prdservicedyn__TelnetDebug 0;
    dd__String prdservicedyn__FWVersion 0;
    dd__Plex *dd__Plex_ 0;
    dd__EnableDisableRemove *prdservicedyn__ZqTcpTest 0;
    struct dd__RGBColor *prdservicedyn__PDLCRCData 0;
    struct prdservicedyn__ScannerMaintenance *prdservicedyn__ScannerMaintenance_ 0;
    struct dd__Version *prdservicedyn__EngineFWVersion 0;
    struct dd__Version *prdservicedyn__ControlPanelFWVersion 0;
};
