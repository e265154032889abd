// The product usage document (pudyn:ProductUsageDyn): lifetime counters by subunit. It is only
// ever written; the scanner fills the version and the scanner engine, the other subunits are
// written whenever a caller supplies them.

//gsoap pudyn schema namespace: urn:kez:pudyn

// ---- enumerations (code tables in davu/product_codes.cpp) ------------------------------------------
extern typedef int pudyn__SetupByAppOptions;
extern typedef int pudyn__WirelessConfigUserSelectedOptions;
extern typedef int pudyn__DriverType;

// ---- texts ----------------------------------------------------------------------------------------
typedef char *pudyn__DocumentType;
typedef char *pudyn__RemoteDeviceType;

// ---- counters: a value with an optional PEID attribute ------------------------------------------------

struct dd__FloatCounter
{
    dd__Float __item;
    @char *PEID 0;
};
typedef struct dd__FloatCounter dd__AverageLifetimeFivePercentCoverageImpressions;

struct dd2__CumulativeConsumableCount
{
    dd__Int __item;
    @char *PEID 0;
};
typedef struct dd2__CumulativeConsumableCount dd__GreaterThanZeroToTwoPercentSaturatedImpressions;
typedef struct dd2__CumulativeConsumableCount dd__GreaterThanTwoToFourPercentSaturatedImpressions;
typedef struct dd2__CumulativeConsumableCount dd__GreaterThanFourToEightPercentSaturatedImpressions;
typedef struct dd2__CumulativeConsumableCount dd__GreaterThanEightToTwelvePercentSaturatedImpressions;
typedef struct dd2__CumulativeConsumableCount dd__GreaterThanTwelveToOneHundredPercentSaturatedImpressions;
typedef struct dd2__CumulativeConsumableCount dd__FormatterColorPageCount;

struct pudyn__WirelessConfigUserSelectedOption
{
    pudyn__WirelessConfigUserSelectedOptions __item;
    @char *PEID 0;
};

struct pudyn__SetupByApp
{
    pudyn__SetupByAppOptions __item;
    @char *PEID 0;
};

struct pudyn__SetupByOS
{
    dd__OperatingSystems __item;
    @char *PEID 0;
};

struct pudyn__CalibrationStatus
{
    dd__CalibrationStatus __item;
    @char *PEID 0;
};

struct pudyn__UsedSupplyFullAtInstall
{
    xsd__boolean __item;
    @char *PEID 0;
};

// An amount with its unit and an optional PEID attribute.
struct dd__ValueWithUnitCounter
{
    dd__ValueFloat dd__ValueFloat_ 1;
    dd__Unit dd__Unit_ 1;
    @char *PEID 0;
};
typedef struct dd__ValueWithUnitCounter dd2__CumulativeMarkingAgentUsed;
typedef struct dd__ValueWithUnitCounter dd2__CumulativeZQMarkingAgentUsed;

// ---- A4-equivalent usage --------------------------------------------------------------------------

struct dd__UsageByColorCategoryAndPrintQuality
{
    struct dd__FloatCounter *dd__TotalImpressions_ 1;
    dd__ColorCategory dd__ColorCategory_ 1;
    dd__PrintQuality dd__PrintQuality_ 1;
};

struct dd__UsageByCoverageCategoryAndMarkerColor
{
    struct dd__FloatCounter *dd__TotalImpressions_ 1;
    dd__CoverageCategory dd__CoverageCategory_ 1;
    dd__MarkerColor dd__MarkerColor_ 1;
};

struct dd__UsageByCoverageCategoryAndMarkerColorByTimePeriod
{
    int __sizeUsageByCoverageCategoryAndMarkerColor 0;
    struct dd__UsageByCoverageCategoryAndMarkerColor *dd__UsageByCoverageCategoryAndMarkerColor_;
    xsd__integer dd__TimePeriod 1;
};

struct dd__A4EquivalentImpressions
{
    struct dd__FloatCounter *dd__TotalImpressions_ 0;
    struct dd__FloatCounter *dd__MonochromeImpressions_ 0;
    struct dd__FloatCounter *dd__ColorImpressions_ 0;
    int __sizeUsageByColorCategoryAndPrintQuality 0;
    struct dd__UsageByColorCategoryAndPrintQuality *dd__UsageByColorCategoryAndPrintQuality_;
    int __sizeUsageByCoverageCategoryAndMarkerColor 0;
    struct dd__UsageByCoverageCategoryAndMarkerColor *dd__UsageByCoverageCategoryAndMarkerColor_;
    int __sizeUsageByCoverageCategoryAndMarkerColorByTimePeriod 0;
    struct dd__UsageByCoverageCategoryAndMarkerColorByTimePeriod *dd__UsageByCoverageCategoryAndMarkerColorByTimePeriod_;
};

// ---- usage by media, tray, image type, coverage ------------------------------------------------------

struct pudyn__UsageByMedia
{
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
    dd__SimplexSheets *dd__SimplexSheets_ 0;
    dd__DuplexSheets *dd__DuplexSheets_ 0;
    int __sizeUsageByColorCategoryAndPrintQuality 0;
    struct dd__UsageByColorCategoryAndPrintQuality *pudyn__UsageByColorCategoryAndPrintQuality;
    dd__ZQMediaSizes dd__MediaSizeName 1;
};

struct pudyn__UsageByMediaType
{
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    int __sizeUsageByJobSize 0;
    struct dd__UsageByJobSize *dd__UsageByJobSize_;
    struct dd__UsageByQuality *dd__UsageByQuality_ 0;
    dd__ZQMediaTypes dd__MediaType 1;
};

struct pudyn__UsageByCoverage
{
    struct dd__IntegerCounter *dd__IHM_USCOREPlainNormalBest 0;
    struct dd__IntegerCounter *dd__IHM_USCORE1to9PagesPerJob_USCOREBrochure 0;
    struct dd__IntegerCounter *dd__IHM_USCORE10to49PagesPerJob_USCOREBrochure 0;
    struct dd__IntegerCounter *dd__IHM_USCOREGT49PagesPerJob_USCOREBrochure 0;
    dd__CoverageType dd__CoverageType_ 1;
};

struct pudyn__UIButtonPressCounters
{
    struct dd__IntegerCounter *dd__ButtonPressCount 1;
    dd__ButtonPressOptions dd__ButtonPressOptions_ 1;
};

struct pudyn__UsageByTrayAndMedia
{
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    dd__ZQMediaSizes dd__MediaSizeName 0;
    dd__ZQMediaTypes dd__MediaType 0;
    dd__InputBin *dd__InputBin_ 0;
    dd__OutputBin dd__OutputBin_ 0;
    int __sizeTotalAmount 0;
    struct dd__ValueWithUnit *pudyn__TotalAmount;
};

struct pudyn__UsageByImageType
{
    struct dd__ValueWithUnit *pudyn__TotalImpressions 1;
    dd__ImageType dd__ImageType_ 1;
};

struct pudyn__UsageByMediaSourceTypeAndPrintQuality
{
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    dd__InputBin dd__InputBin_ 1;
    dd__ZQMediaTypes dd__MediaType 1;
    dd__PrintQuality dd__PrintQuality_ 1;
};

struct pudyn__QuietModeImpressions
{
    struct dd__IntegerCounter *pudyn__TotalImpressions 0;
    struct dd__IntegerCounter *pudyn__MonochromeImpressions 0;
    struct dd__IntegerCounter *pudyn__ColorImpressions 0;
};

struct pudyn__UsageByConsumableSubscription
{
    struct dd__IntegerCounter *pudyn__TrialEnrolledImpressions 0;
    struct dd__IntegerCounter *pudyn__TrialUnenrolledImpressions 0;
};

struct pudyn__ImpressionsByDataPathID
{
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    dd__DataPathID pudyn__DataPathID 1;
};

struct pudyn__UsageByDataPath
{
    int __sizeImpressionsByDataPathID 0;
    struct pudyn__ImpressionsByDataPathID *pudyn__ImpressionsByDataPathID_;
};

struct pudyn__UsageByMarkingAgent
{
    dd2__CumulativeMarkingAgentUsed *dd2__CumulativeMarkingAgentUsed_ 0;
    dd2__CumulativeZQMarkingAgentUsed *dd2__CumulativeZQMarkingAgentUsed_ 0;
    struct dd__ValueWithUnitCounter *dd__CumulativeZQMarkingAgentInserted 0;
};

struct pudyn__PowerUsage
{
    struct dd__ValueWithUnit *pudyn__CumulativePowerOnTime 0;
    struct dd__ValueWithUnit *pudyn__CumulativePowerOffTime 0;
    struct dd__ValueWithUnit *pudyn__CumulativePowerSaveTime 0;
};

struct pudyn__CalibrationUsage
{
    struct dd__IntegerCounter *pudyn__SuccessCount 0;
    struct dd__IntegerCounter *pudyn__FailureCount 0;
    struct dd__IntegerCounter *pudyn__CancelledCount 0;
    struct dd__IntegerCounter *pudyn__SkippedCount 0;
    struct pudyn__CalibrationStatus *pudyn__Status 0;
};

struct pudyn__OOBESetupBy
{
    struct pudyn__SetupByOS *pudyn__SetupByOS_ 0;
    struct pudyn__SetupByApp *pudyn__SetupByApp_ 0;
};

// ---- consumables --------------------------------------------------------------------------------------

struct pudyn__ConsumableATCounter
{
    struct dd__IntegerCounter *pudyn__ConsumableATFailureCount 1;
    dd__String pudyn__ConsumableATName 1;
};

struct pudyn__ConsumableATCounters
{
    int __sizeConsumableATCounter 0;
    struct pudyn__ConsumableATCounter *pudyn__ConsumableATCounter_;
};

// The installation date alone: the record's open content (bytes written as bare decimals with
// nothing between them) could not be read back unambiguously, and the scanner never fills it.
struct dd__Installation
{
    dd__Date dd__Date_ 1;
};

struct pudyn__UsageByProductNumber
{
    dd__ProductNumber dd__ProductNumber_ 1;
    struct dd2__CumulativeConsumableCount *dd2__CumulativeConsumableCount_ 0;
    dd2__CumulativeMarkingAgentUsed *dd2__CumulativeMarkingAgentUsed_ 0;
    dd2__CumulativeZQMarkingAgentUsed *dd2__CumulativeZQMarkingAgentUsed_ 0;
    struct dd__IntegerCounter *pudyn__NumberOfInsertions 0;
};

// Written by the same writer at the top level and inside a previous cartridge's data.
struct pudyn__CopyApplicationSubunit
{
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    dd__AdfImages *dd__AdfImages_ 0;
    dd__FlatbedImages *dd__FlatbedImages_ 0;
    int __sizeUsageByMedia 0;
    struct pudyn__UsageByMedia *pudyn__UsageByMedia_;
    // Spelled with two lower-case l where a capital I would be expected, as clients know it.
    struct dd__IntegerCounter *pudyn__TotalAdfLegallmages 0;
    struct dd__A4EquivalentImpressions *pudyn__A4EquivalentImpressions 0;
    struct dd__ValueWithUnit *pudyn__TotalAreaScanned 0;
};

struct pudyn__PreviousCartridgeData
{
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
    struct dd__A4EquivalentImpressions *dd__A4EquivalentImpressions_ 0;
    int __sizeUsageByMedia 0;
    struct pudyn__UsageByMedia *pudyn__UsageByMedia_;
    struct dd__IntegerCounter *dd__FormatterImpressionsAtOut 0;
    dd__Percent dd__ConsumablePercentageLevelRemaining 0;
    dd__Int *dd__ConsumableRawPercentageLevelRemaining 0;
    struct dd__Installation *dd__Installation_ 0;
    dd__Date dd__ConsumableLastUsedDate 0;
    struct dd__Capacity *dd__Capacity_ 0;
    struct pudyn__CopyApplicationSubunit *pudyn__CopyApplicationSubunit_ 0;
    dd__FormatterColorPageCount *dd__FormatterColorImpressionCount 0;
    int __sizeUsageByProductNumber 0;
    struct pudyn__UsageByProductNumber *pudyn__UsageByProductNumber_;
};

struct pudyn__Consumable
{
    dd__ConsumableStation dd__ConsumableStation_ 0;
    dd__MarkerColor dd__MarkerColor_ 0;
    dd__ConsumableTypeEnum *dd__ConsumableTypeEnum_ 0;
    struct dd2__CumulativeConsumableCount *dd2__CumulativeConsumableCount_ 0;
    dd2__CumulativeMarkingAgentUsed *dd2__CumulativeMarkingAgentUsed_ 0;
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
    struct dd__A4EquivalentImpressions *dd__A4EquivalentImpressions_ 0;
    int __sizeUsageByMedia 0;
    struct pudyn__UsageByMedia *pudyn__UsageByMedia_;
    dd__Int *dd__EstimatedPagesRemaining 0;
    dd__ApproximatePagesRemainingSymbol *pudyn__ApproximatePagesRemainingSymbol 0;
    dd__ConsumableState *dd__ConsumableState_ 0;
    dd__AverageLifetimeFivePercentCoverageImpressions *dd__AverageLifetimeFivePercentCoverageImpressions_ 0;
    dd__GreaterThanZeroToTwoPercentSaturatedImpressions *dd__GreaterThanZeroToTwoPercentSaturatedImpressions_ 0;
    dd__GreaterThanTwoToFourPercentSaturatedImpressions *dd__GreaterThanTwoToFourPercentSaturatedImpressions_ 0;
    dd__GreaterThanFourToEightPercentSaturatedImpressions *dd__GreaterThanFourToEightPercentSaturatedImpressions_ 0;
    dd__GreaterThanEightToTwelvePercentSaturatedImpressions *dd__GreaterThanEightToTwelvePercentSaturatedImpressions_ 0;
    dd__GreaterThanTwelveToOneHundredPercentSaturatedImpressions
        *dd__GreaterThanTwelveToOneHundredPercentSaturatedImpressions_ 0;
    dd__FormatterColorPageCount *dd__FormatterColorImpressionCount 0;
    dd__Int *dd__ConsumableRawPercentageLevelRemaining 0;
    struct dd__IntegerCounter *dd__SupplyRegion 0;
    struct dd__IntegerCounter *dd__SupplyFillLevel 0;
    struct dd__IntegerCounter *dd__SupplyFamilyNumber 0;
    struct dd__IntegerCounter *dd__SupplyModelNumber 0;
    struct dd__IntegerCounter *dd__SupplySerialNumber 0;
    struct dd__IntegerCounter *dd__SupplyStatusBits 0;
    struct dd__IntegerCounter *dd__SupplyRefilledStateCounter 0;
    int __sizePVPCartridgeCounter 0;
    struct dd__IntegerCounter *dd__PVPCartridgeCounter;
    struct dd__IntegerCounter *dd__PostInkAlertCounter 0;
    struct dd__IntegerCounter *dd__PrimeEventCounter 0;
    struct dd__IntegerCounter *dd__PrimeEventLevel0Counter 0;
    struct dd__IntegerCounter *dd__PrimeEventLevel1Counter 0;
    struct dd__IntegerCounter *dd__PrimeEventLevel2Counter 0;
    struct pudyn__PreviousCartridgeData *pudyn__PreviousCartridgeData_ 0;
    int __sizeUsageByMarkingAgentCount 0;
    struct dd__UsageByMarkingAgentCount *dd__UsageByMarkingAgentCount_;
    int __sizeUsageByPenStall 0;
    struct dd__UsageByPenStall *dd__UsageByPenStall_;
    struct dd__RefilledCount *dd__RefilledCount_ 0;
    struct dd__IntegerCounter *dd__PenInsertionTriggerSnapshotCounter 0;
    dd2__CumulativeZQMarkingAgentUsed *dd2__CumulativeZQMarkingAgentUsed_ 0;
    struct dd__ValueWithUnit *pudyn__UsageTime 0;
    struct pudyn__ConsumableATCounters *pudyn__ConsumableATCounters_ 0;
    struct pudyn__UsedSupplyFullAtInstall *pudyn__UsedSupplyFullAtInstall_ 0;
    struct dd__ValueWithUnit *pudyn__CumulativeZQAlteredMarkingAgentUsed 0;
    struct dd__ValueWithUnit *pudyn__CumulativeNonZQCompatibleMarkingAgentUsed 0;
    struct dd__IntegerCounter *pudyn__TotalSafeStopModeCounter 0;
    struct dd__IntegerCounter *pudyn__TotalDotCount 0;
};

struct pudyn__UsageByConsumable
{
    int __sizeConsumable 0;
    struct pudyn__Consumable *pudyn__Consumable_;
};

struct pudyn__UsageByMediaKey
{
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    struct pudyn__UsageByConsumable *pudyn__UsageByConsumable_ 0;
    struct dd__ValueWithUnit *pudyn__TotalAreaUsed 0;
    dd__MediaKey dd__MediaKey_ 1;
};

// The consumable subunit has the same one member.
typedef struct pudyn__UsageByConsumable pudyn__ConsumableSubunit;

// ---- printer ------------------------------------------------------------------------------------------

struct pudyn__PrinterSubunit
{
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
    struct dd__A4EquivalentImpressions *dd__A4EquivalentImpressions_ 0;
    dd__SimplexSheets *dd__SimplexSheets_ 0;
    dd__DuplexSheets *dd__DuplexSheets_ 0;
    dd__JamEvents *dd__JamEvents_ 0;
    dd__MispickEvents *dd__MispickEvents_ 0;
    dd__PCL6Impressions *dd__PCL6Impressions_ 0;
    struct dd__PCL5Impressions *dd__PCL5Impressions_ 0;
    dd__PostScriptImpressions *dd__PostScriptImpressions_ 0;
    dd__DraftImpressions *dd__DraftImpressions_ 0;
    dd__TotalFrontPanelCancelPresses *dd__TotalFrontPanelCancelPresses_ 0;
    dd__TotalQuickFormsButtonPresses *dd__TotalQuickFormsButtonPresses_ 0;
    struct pudyn__UsageByMarkingAgent *pudyn__UsageByMarkingAgent_ 0;
    int __sizeUsageByMedia 0;
    struct pudyn__UsageByMedia *pudyn__UsageByMedia_;
    int __sizeUsageByMediaType 0;
    struct pudyn__UsageByMediaType *pudyn__UsageByMediaType_;
    int __sizeUsageByTimeInterval 0;
    struct dd__UsageByTimeInterval *dd__UsageByTimeInterval_;
    int __sizeUsageByCoverage 0;
    struct pudyn__UsageByCoverage *pudyn__UsageByCoverage_;
    struct dd__IntegerCounter *dd__IHM_USCOREBrochureDuplexed 0;
    struct dd__IntegerCounter *dd__IHM_USCOREPlainDuplexed 0;
    int __sizeUIButtonPressCounters 0;
    struct pudyn__UIButtonPressCounters *pudyn__UIButtonPressCounters_;
    int __sizeUsageByTrayType 0;
    struct dd__UsageByTrayType *dd__UsageByTrayType_;
    int __sizeUsageByTrayAndMedia 0;
    struct pudyn__UsageByTrayAndMedia *pudyn__UsageByTrayAndMedia_;
    int __sizeUsageByImageType 0;
    struct pudyn__UsageByImageType *pudyn__UsageByImageType_;
    struct dd__IntegerCounter *dd__DetachableUIAppsLaunchCount 0;
    struct dd__IntegerCounter *dd__DetachableUIAppsImpressions 0;
    struct dd__IntegerCounter *dd__BluetoothImpressions 0;
    struct dd__IntegerCounter *dd__QVKAccessCount 0;
    struct dd__IntegerCounter *dd__NetworkImpressions 0;
    struct dd__IntegerCounter *dd__WirelessNetworkImpressions 0;
    struct dd__IntegerCounter *dd__VideoClipImpressions 0;
    struct dd__IntegerCounter *pudyn__UserRequestedPrime 0;
    int __sizeUsageByMediaSourceTypeAndPrintQuality 0;
    struct pudyn__UsageByMediaSourceTypeAndPrintQuality *pudyn__UsageByMediaSourceTypeAndPrintQuality_;
    struct dd__IntegerCounter *pudyn__SubscriptionImpressions 0;
    struct dd__IntegerCounter *pudyn__TotalEnginePageCount 0;
    struct pudyn__WirelessConfigUserSelectedOption *pudyn__WirelessConfigUserSelectedOption_ 0;
    struct dd__IntegerCounter *pudyn__OriginalZQColorAgentCount 0;
    struct dd__IntegerCounter *pudyn__OriginalZQMonochromeAgentCount 0;
    struct dd__IntegerCounter *pudyn__OriginalZQColorImpressions 0;
    struct dd__IntegerCounter *pudyn__OriginalZQMonochromeImpressions 0;
    struct pudyn__QuietModeImpressions *pudyn__QuietModeImpressions_ 0;
    struct pudyn__UsageByConsumableSubscription *pudyn__UsageByConsumableSubscription_ 0;
    struct pudyn__UsageByDataPath *pudyn__UsageByDataPath_ 0;
    int __sizeUsageByMediaKey 0;
    struct pudyn__UsageByMediaKey *pudyn__UsageByMediaKey_;
    struct pudyn__PowerUsage *pudyn__PowerUsage_ 0;
    struct dd__ValueWithUnit *pudyn__CumulativeIdleTime 0;
    struct dd__ValueWithUnit *pudyn__CumulativeStartupTime 0;
    struct dd__ValueWithUnit *pudyn__CumulativePrintingTime 0;
    struct pudyn__CalibrationUsage *pudyn__CalibrationUsage_ 0;
    struct pudyn__OOBESetupBy *pudyn__OOBESetupBy_ 0;
    struct dd__IntegerCounter *pudyn__RechargeCartridgesSuccessfullyDocked 0;
    struct dd__IntegerCounter *pudyn__RechargeCartridgesEjectedEarly 0;
    struct dd__IntegerCounter *pudyn__RechargeCartridgesFailedToDockTonerFull 0;
    struct dd__IntegerCounter *pudyn__RechargeCartridgesFailedToDockDrumTooLow 0;
};

// ---- scanner engine and mass storage --------------------------------------------------------------

struct pudyn__UsageByScanMediaSize
{
    struct dd__IntegerCounter *dd__ScanImages 0;
    dd__ZQMediaSizes dd__ScanMediaSize 0;
};

struct pudyn__UsageByJobSizeAndMedia
{
    struct dd__UsageByJobSize *pudyn__UsageByJobSize 1;
    dd__ZQMediaSizes pudyn__MediaSizeName 1;
};

struct pudyn__UsageByADF
{
    int __sizeUsageByJobSize 0;
    struct dd__UsageByJobSize *dd__UsageByJobSize_;
    // Spelled with a lower-case l where a capital I would be expected, as clients know it.
    struct dd__IntegerCounter *pudyn__TotalLegalScanlmages 0;
    int __sizeUsageByJobSizeAndMedia 0;
    struct pudyn__UsageByJobSizeAndMedia *pudyn__UsageByJobSizeAndMedia_;
};

struct pudyn__ScannerEngineSubunit
{
    struct dd__IntegerCounter *dd__ScanImages 0;
    int __sizeUsageByScanMediaSize 0;
    struct pudyn__UsageByScanMediaSize *pudyn__UsageByScanMediaSize_;
    dd__TMAScanToHostImages *dd__TMAScanToHostImages_ 0;
    dd__AdfImages *dd__AdfImages_ 0;
    dd__DuplexSheets *dd__DuplexSheets_ 0;
    dd__FlatbedImages *dd__FlatbedImages_ 0;
    dd__JamEvents *dd__JamEvents_ 0;
    dd__MispickEvents *dd__MispickEvents_ 0;
    struct dd__IntegerCounter *pudyn__MultipickEvents 0;
    struct dd__IntegerCounter *pudyn__SlowPickEvents 0;
    struct dd__IntegerCounter *dd__ScanToCardCount 0;
    struct pudyn__UsageByADF *pudyn__UsageByADF_ 0;
};

struct pudyn__UsageByPhotocard
{
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    dd__PhotoCardType dd__PhotoCardType_ 1;
};

struct pudyn__UsageByDocumentType
{
    dd__TotalImpressions *pudyn__TotalImpressions 1;
    pudyn__DocumentType pudyn__DocumentType_ 1;
};

struct pudyn__MassStorageSubunit
{
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    dd__MemoryDevicesInserted *dd__MemoryDevicesInserted_ 0;
    struct dd__IntegerCounter *dd__PhotoCardInserts 0;
    dd__PictbridgeImpressions *dd__PictbridgeImpressions_ 0;
    dd__PictbridgeConnections *dd__PictbridgeConnections_ 0;
    int __sizeUsageByPhotocard 0;
    struct pudyn__UsageByPhotocard *pudyn__UsageByPhotocard_;
    int __sizeUsageByDocumentType 0;
    struct pudyn__UsageByDocumentType *pudyn__UsageByDocumentType_;
};

// ---- applications -------------------------------------------------------------------------------------

struct pudyn__UsageByScansAndArea
{
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    struct dd__ValueWithUnit *pudyn__TotalAreaScanned 0;
};

struct pudyn__ScanByFileType
{
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    dd__ImageFileEnums *dd__ImageFileEnums_ 0;
};

struct pudyn__ScanApplicationSubunit
{
    dd__AdfImages *dd__AdfImages_ 0;
    dd__FlatbedImages *dd__FlatbedImages_ 0;
    dd__ImagesSentToEmail *dd__ImagesSentToEmail_ 0;
    dd__ImagesSentToFolder *dd__ImagesSentToFolder_ 0;
    struct dd__IntegerCounter *dd__ScanToHostImages 0;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    int __sizeScanByFileType 0;
    struct pudyn__ScanByFileType *pudyn__ScanByFileType_;
    struct pudyn__UsageByScansAndArea *pudyn__ScanToUSB 0;
    struct pudyn__UsageByScansAndArea *pudyn__ScanToNetwork 0;
    struct pudyn__UsageByScansAndArea *pudyn__ScanToRepro 0;
    struct pudyn__UsageByScansAndArea *pudyn__ScanToEmail 0;
    struct pudyn__UsageByScansAndArea *pudyn__ScanToOvreldandShare 0;
    struct pudyn__UsageByScansAndArea *pudyn__UsageByScan 0;
};

struct pudyn__FaxApplicationSubunit
{
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    dd__AdfImages *dd__AdfImages_ 0;
    dd__FlatbedImages *dd__FlatbedImages_ 0;
    dd__ImagesSentToPC *dd__ImagesSentToPC_ 0;
    dd__ImagesReceivedFromPC *dd__ImagesReceivedFromPC_ 0;
    struct dd__IntegerCounter *dd__TotalReceivedImages 0;
    dd__ImagesSentToEmail *dd__ImagesSentToEmail_ 0;
    dd__ImagesSentToFolder *dd__ImagesSentToFolder_ 0;
    struct dd__IntegerCounter *dd__TotalImagesSent 0;
    int __sizeUsageByMedia 0;
    struct pudyn__UsageByMedia *pudyn__UsageByMedia_;
    struct dd__IntegerCounter *pudyn__ImagesSentOverIPP 0;
    struct dd__IntegerCounter *pudyn__TotalAdfLegallmages 0;
    struct dd__A4EquivalentImpressions *pudyn__A4EquivalentImpressions 0;
};

// Unlike the copy and fax subunits, the total here is optional.
struct pudyn__PrintApplicationSubunit
{
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    dd__PhotoImpressions *dd__PhotoImpressions_ 0;
    dd__MediaSize_USCORE4x6in_USCORE10x15cm_USCOREImpressions
        *dd__MediaSize_USCORE4x6in_USCORE10x15cm_USCOREImpressions_ 0;
    struct dd__IntegerCounter *dd__IHMPrintViewImpressions 0;
    struct dd__IntegerCounter *dd__CloudPrintImpressions 0;
    struct dd__IntegerCounter *dd__SIPSAliveImpressions 0;
    int __sizeUsageByMedia 0;
    struct pudyn__UsageByMedia *pudyn__UsageByMedia_;
    struct dd__A4EquivalentImpressions *pudyn__A4EquivalentImpressions 0;
};

struct pudyn__TotalInkUsed
{
    dd2__CumulativeMarkingAgentUsed *dd2__CumulativeMarkingAgentUsed_ 0;
    dd__MarkerColor dd__MarkerColor_ 0;
};

struct pudyn__Counter
{
    struct dd__IntegerCounter *pudyn__TotalImpressions 0;
    struct dd__IntegerCounter *pudyn__ScanImages 0;
    int __sizeTotalInkUsed 0;
    struct pudyn__TotalInkUsed *pudyn__TotalInkUsed_;
    struct dd__ValueWithUnit *pudyn__TotalAreaUsed 0;
};

struct pudyn__UsageByDeviceType
{
    struct pudyn__Counter *pudyn__Counter_ 1;
    pudyn__RemoteDeviceType pudyn__RemoteDeviceType_ 1;
    dd__DocumentEncoding pudyn__DocumentFormat 0;
    pudyn__DriverType *pudyn__DriverType_ 0;
};

struct pudyn__MobileApplicationSubunit
{
    int __sizeTotalUsage 0;
    struct pudyn__UsageByDeviceType *pudyn__TotalUsage;
    int __sizeDocumentUsage 0;
    struct pudyn__UsageByDeviceType *pudyn__DocumentUsage;
    int __sizePhotoUsage 0;
    struct pudyn__UsageByDeviceType *pudyn__PhotoUsage;
};

struct pudyn__HarlowMereSubunit
{
    int __sizePECounter 0;
    struct dd__IntegerCounter *pudyn__PECounter;
};

// ---- the document ---------------------------------------------------------------------------------

// The version is required here (unlike the status document): a null one is written empty.
struct pudyn__ProductUsageDyn
{
    struct dd__Version *dd__Version_ 1;
    struct pudyn__PrinterSubunit *pudyn__PrinterSubunit_ 0;
    pudyn__ConsumableSubunit *pudyn__ConsumableSubunit_ 0;
    struct pudyn__ScannerEngineSubunit *pudyn__ScannerEngineSubunit_ 0;
    struct pudyn__MassStorageSubunit *pudyn__MassStorageSubunit_ 0;
    struct pudyn__CopyApplicationSubunit *pudyn__CopyApplicationSubunit_ 0;
    struct pudyn__ScanApplicationSubunit *pudyn__ScanApplicationSubunit_ 0;
    struct pudyn__FaxApplicationSubunit *pudyn__FaxApplicationSubunit_ 0;
    struct pudyn__PrintApplicationSubunit *pudyn__PrintApplicationSubunit_ 0;
    struct pudyn__HarlowMereSubunit *pudyn__HarlowMereSubunit_ 0;
    struct pudyn__MobileApplicationSubunit *pudyn__MobileApplicationSubunit_ 0;
};
