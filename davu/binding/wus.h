// The walk-up scan-to-computer documents: the destination list, one destination with its scan
// settings and shortcuts, the service capabilities and the walk-up event. Every context that
// reads them is lenient, so no member is required by the reader itself; the handlers check
// what they need after reading.
//
// The destination PIN is held and written as given.

//gsoap wus schema namespace: urn:kez:wus
//gsoap scantype schema namespace: urn:kez:scantype

// ---- enumerations (code tables in davu/service_codes.cpp) ---------------------------------------
extern typedef int wus__LinkType;
extern typedef int wus__WalkupScanToCompEventType;

// ---- texts --------------------------------------------------------------------------------------
typedef char *wus__Shortcut;
typedef char *wus__CustomShortcut;

// ---- a destination ------------------------------------------------------------------------------

struct scantype__ScanSettings
{
    dd__DSImageResolution *dd__DSImageResolution_ 0;
    dd__ImageFileEnums *dd__ImageFileEnums_ 0;
    dd__DSColorPreference *dd__DSColorPreference_ 0;
    dd__ZQMediaSizes dd__ScanMediaSize 0;
    dd__Plex *dd__ScanPlexMode 0;
    dd__ScanMode *dd__ScanMode_ 0;
    dd__Int *dd__Contrast 0;
    dd__Int *scantype__Brightness 0;
    dd__Int *dd__Scaling 0;
    dd__EnableDisable *dd__CompressAttachment 0;
};

struct wus__WalkupScanToCompSettings
{
    struct scantype__ScanSettings *scantype__ScanSettings_ 0;
    wus__Shortcut wus__Shortcut_ 0;
};

struct wus__CustomShortcuts
{
    int __sizeCustomShortcut 1;
    wus__CustomShortcut *wus__CustomShortcut_;
};

struct wus__WalkupScanToCompDestination
{
    dd__URI dd__ResourceURI 0;
    dd__Name dd__Name_ 0;
    dd3__Hostname dd3__Hostname_ 1;
    wus__LinkType wus__LinkType_ 1;
    struct wus__CustomShortcuts *wus__CustomShortcuts_ 0;
    struct wus__WalkupScanToCompSettings *wus__WalkupScanToCompSettings_ 0;
    char *wus__PIN 0;
};

struct wus__WalkupScanToCompDestinations
{
    int __sizeWalkupScanToCompDestination 0;
    struct wus__WalkupScanToCompDestination *wus__WalkupScanToCompDestination_;
};

// ---- the capabilities (only read) ---------------------------------------------------------------

// One text field of the panel: attributes only; a child is skipped.
struct davu__UIAttributeString
{
    @char *typeof_ 1;  // typeof is a keyword of GNU C++
    @int *minLength 0;
    @int length 1;
    @char *elementXPath 1;
    @davu__access *access 0;
};

struct wus__ShortcutSupportType
{
    @davu__access *access 0;
    int __sizeShortcut 1;
    wus__Shortcut *wus__Shortcut_;
};

struct wus__CustomShortcutsSupport
{
    struct davu__UIAttributeString *wus__CustomShortcut_ 1;
};

struct wus__WalkupScanToCompCaps
{
    struct dd__Version *dd__Version_ 0;
    xsd__nonNegativeInteger wus__MaxNetworkDestinations 0;
    dd__Boolean *wus__SupportsMultiItemScanFromPlaten 0;
    struct dd__ValueWithUnit *wus__UserActionTimeout 0;
    struct wus__ShortcutSupportType *wus__ShortcutSupport 0;
    xsd__nonNegativeInteger wus__MaxCustomShortcuts 0;
    struct wus__CustomShortcutsSupport *wus__CustomShortcuts_ 0;
    struct davu__UIAttributeString *wus__PIN 0;
};

// ---- the walk-up event (only written) -----------------------------------------------------------

struct wus__WalkupScanToCompEvent
{
    wus__WalkupScanToCompEventType wus__WalkupScanToCompEventType_ 1;
};
