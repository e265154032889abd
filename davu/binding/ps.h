// The product status document (psdyn:ProductStatusDyn): the scanner's status categories and its
// table of open alerts. A PUT of the same document acknowledges an alert.

//gsoap psdyn schema namespace: urn:kez:psdyn
//gsoap pscat schema namespace: urn:kez:pscat
//gsoap ad schema namespace: urn:kez:ad
//gsoap locid schema namespace: urn:kez:locid

// ---- enumerations (code tables in davu/product_codes.cpp) ------------------------------------------
// The status categories and the alert IDs share most names but are separate lists with their own
// codes ("scannerError" is category 178 and alert 160).
extern typedef int pscat__StatusCategory;
extern typedef int ad__ProductStatusAlertID;
extern typedef int ad__Severity;
extern typedef int ad__AlertDetailsOutputBin;
extern typedef int ad__AlertDetailsInputBin;
extern typedef int ad__AlertDetailsMediaType;
extern typedef int ad__AlertDetailsMediaSize;
extern typedef int ad__AlertDetailsDoorCoverLocation;
extern typedef int ad__AlertDetailsJamLocation;
extern typedef int ad__AlertDetailsJamClearAccessLocation;
extern typedef int ad__AlertDetailsUserAction;
extern typedef int ad__AlertDetailsCopyJobError;
extern typedef int ad__AlertDetailsSubscriptionError;
extern typedef int ad__AlertDetailsFirmwareUpdateType;
extern typedef int ad__AlertDetailsTemperature;

// ---- texts ----------------------------------------------------------------------------------------
typedef char *psdyn__EnglishString 0:256;

// A localised text with its language.
struct psdyn__LocString
{
    char *__item;
    @char *lang 0;
};

// ---- status ---------------------------------------------------------------------------------------

struct psdyn__Status
{
    pscat__StatusCategory pscat__StatusCategory_ 1;
    int __sizeLocString 0;
    struct psdyn__LocString *psdyn__LocString_;
    psdyn__EnglishString psdyn__EnglishString_ 0;
    xsd__positiveInteger locid__StringId 0;
};

// ---- alerts ---------------------------------------------------------------------------------------

struct ad__AlertDetails
{
    int __sizeAlertDetailsMarkerColor 0;
    dd__MarkerColor *ad__AlertDetailsMarkerColor;
    int __sizeAlertDetailsConsumableTypeEnum 0;
    dd__ConsumableTypeEnum *ad__AlertDetailsConsumableTypeEnum;
    int __sizeAlertDetailsMarkerLocation 0;
    dd__ConsumableStation *ad__AlertDetailsMarkerLocation;
    ad__AlertDetailsOutputBin *ad__AlertDetailsOutputBin_ 0;
    ad__AlertDetailsInputBin *ad__AlertDetailsInputBin_ 0;
    ad__AlertDetailsMediaType *ad__AlertDetailsMediaType_ 0;
    ad__AlertDetailsMediaSize *ad__AlertDetailsMediaSize_ 0;
    dd__String ad__AlertDetailsErrorCode 0;
    ad__AlertDetailsDoorCoverLocation *ad__AlertDetailsDoorCoverLocation_ 0;
    ad__AlertDetailsJamLocation *ad__AlertDetailsJamLocation_ 0;
    ad__AlertDetailsJamClearAccessLocation *ad__AlertDetailsJamClearAccessLocation_ 0;
    int __sizeAlertDetailsUserAction 0;
    ad__AlertDetailsUserAction *ad__AlertDetailsUserAction_;
    ad__AlertDetailsCopyJobError *ad__AlertDetailsCopyJobError_ 0;
    struct dd__ValueWithUnit *ad__AlertDetailsEstimatedTimeToCompletion 0;
    ad__AlertDetailsSubscriptionError *ad__AlertDetailsSubscriptionError_ 0;
    dd__URI ad__AlertDetailsLocation 0;
    ad__AlertDetailsFirmwareUpdateType *ad__AlertDetailsFirmwareUpdateType_ 0;
    ad__AlertDetailsTemperature *ad__AlertDetailsTemperature_ 0;
};

struct psdyn__Alert
{
    ad__ProductStatusAlertID ad__ProductStatusAlertID_ 1;
    xsd__positiveInteger locid__StringId 0;
    dd__SequenceNumber dd__SequenceNumber_ 1;
    ad__Severity ad__Severity_ 1;
    dd__PositiveInteger ad__AlertPriority 0;
    struct ad__AlertDetails *ad__AlertDetails_ 0;
    dd__URI dd__ResourceURI 0;
    dd__ResourceType dd__ResourceType_ 0;
};

struct psdyn__AlertTable
{
    dd__NonNegativeInteger dd__ModificationNumber 1;
    int __sizeAlert 0;
    struct psdyn__Alert *psdyn__Alert_;
};

// ---- the document ---------------------------------------------------------------------------------

// Without a table the document still carries an empty psdyn:AlertTable.
struct psdyn__ProductStatusDyn
{
    struct dd__Version *dd__Version_ 0;
    int __sizeStatus 0;
    struct psdyn__Status *psdyn__Status_;
    struct psdyn__AlertTable *psdyn__AlertTable_ 1;
};
