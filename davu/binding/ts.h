// The time service documents (SNTP synchronisation, the real-time clock with its time zone and
// daylight-saving rule, the supported time zones) and the two event documents (the event table,
// the supported event categories).
//
// The time service GETs and PUT bodies are strict; the event documents are read leniently.

//gsoap ts schema namespace: urn:kez:ts
//gsoap tscap schema namespace: urn:kez:tscap
//gsoap ev schema namespace: urn:kez:ev

// ---- enumerations (code tables in davu/service_codes.cpp) ---------------------------------------
extern typedef int ts__SyncState;
extern typedef int ts__ActionType;

// ---- numbers: decimal, 0 to 65535 (no narrower range for the hour) ------------------------------
extern typedef unsigned short dd__UnsignedShort;
extern typedef unsigned short dd__Hour;

// ---- SNTP synchronisation -----------------------------------------------------------------------

struct ts__SyncStatus
{
    ts__SyncState *ts__SyncState_ 0;
    dd__TimeStamp ts__LastSyncTime 0;
    dd3__NetworkID ts__LastSyncServerAddress 0;
};

struct ts__SyncInterval
{
    dd__Int *ts__LeaseTime 0;
    dd__TimeUnits *ts__TimeUnits 0;
};

struct ts__SyncSetting
{
    ts__ActionType *ts__ActionType_ 0;
    dd3__NetworkID ts__ServerAddress 0;
    dd__Port *ts__ServerPort 0;
    struct ts__SyncInterval *ts__SyncInterval_ 0;
};

struct ts__SNTPSync
{
    dd__EnableDisableRemove *ts__State 0;
    struct ts__SyncStatus *ts__SyncStatus_ 0;
    struct ts__SyncSetting *ts__SyncSetting_ 0;
    ts__SyncState *ts__DiscoveryStatus 0;
};

// ---- the real-time clock and time zones ---------------------------------------------------------

struct ts__DstBoundary
{
    dd__UnsignedShort dd__DayCount 1;
    dd__DaysOfWeek ts__Day 1;
    dd__MonthOfYear ts__Month 1;
    dd__Hour ts__Hours 1;
};

struct ts__DstSettings
{
    dd__EnableDisableRemove *ts__State 0;
    struct ts__DstBoundary *ts__DstStart 0;
    struct ts__DstBoundary *ts__DstEnd 0;
    dd__Int *dd__DstOffsetMinutes 0;
};

struct ts__TimeZoneInformation
{
    dd__TimeZoneName *ts__TimeZoneName 0;
    dd__Name ts__Name 0;
    dd__Int *dd__OffsetMinutes 0;
    struct ts__DstSettings *ts__DstSettings_ 0;
};

struct ts__RTCSetting
{
    dd__TimeStamp ts__TimeStamp 0;
    struct ts__TimeZoneInformation *ts__CurrentTimeZone 0;
};

// Only written. The count comes first: the handler zeroes it before it fills the list.
struct ts__SupportedTimeZones
{
    int __sizeTimeZoneInformation 0;
    struct ts__TimeZoneInformation *ts__TimeZoneInformation_;
};

// ---- events ---------------------------------------------------------------------------------------

struct ev__Payload
{
    dd__URI dd__ResourceURI 1;
    dd__ResourceType dd__ResourceType_ 1;
    char *ev__ElementXPath 0;
};

struct ev__Event
{
    dd__UnqualifiedCategory *dd__UnqualifiedEventCategory 0;
    dd__Category *dd__EventCategory 0;
    char *dd__AgingStamp 1;
    int __sizePayload 0;
    struct ev__Payload *ev__Payload_;
};

struct ev__EventTable
{
    struct dd__Version *dd__Version_ 1;
    int __sizeEvent 0;
    struct ev__Event *ev__Event_;
};

// Only read; the two kinds of category may be interleaved, each goes to its own list.
struct ev__SupportedEventList
{
    int __sizeUnqualifiedEventCategory 0;
    dd__UnqualifiedCategory *dd__UnqualifiedEventCategory;
    int __sizeEventCategory 0;
    dd__Category *dd__EventCategory;
};
