// Dictionary types shared by the documents (prefixes dd, dd2, dd3).

//gsoap dd schema namespace: urn:kez:dd
//gsoap dd2 schema namespace: urn:kez:dd2
//gsoap dd3 schema namespace: urn:kez:dd3

// ---- numbers ------------------------------------------------------------------------------------
// Our own converters (davu/binding_codes.cpp): the runtime refuses an empty element of a number
// type, our documents read it as 0.
extern typedef int dd__Int;
// An unsigned short covers 0 to 65535, exactly the range of a TCP or UDP port.
extern typedef unsigned short dd__Port;
extern typedef float dd__Float;
// A type apart from dd__Float although both hold a float: an extern typedef has converters under
// its own name.
extern typedef float dd__ValueFloat;

// ---- texts --------------------------------------------------------------------------------------
// Kept as the characters read or to be written, no lexical test. The few with a length bound
// refuse a text outside it with SOAP_LENGTH in every mode.

// Identity of the product.
typedef char *dd__Name;
typedef char *dd__Description;
// The pair after the name is the least and greatest length: 0:127 takes an empty text and one of
// 127 characters, and refuses 128.
typedef char *dd__FriendlyName 0:127;
typedef char *dd__MakeAndModel 0:127;
typedef char *dd__ModelNumber;
typedef char *dd__ProductNumber 0:63;
typedef char *dd__SerialNumber 0:32;
typedef char *dd__ServiceID;
typedef char *dd__UUID;
typedef char *dd__DeviceHardwareSignature;
typedef char *dd__Memory;
typedef char *dd__PowerSaveTimeout;
typedef char *dd__SimpleCountryAndRegionName;
typedef char *dd__TraySelectionOption;
typedef char *dd__Sides;
typedef char *dd__Language;

// Documents and resources.
typedef char *dd__URI;
typedef char *dd__ResourceType;
typedef char *dd__Revision 0:127;
typedef char *dd__String;
typedef char *dd__ValueString;
typedef char *dd__Unit;
typedef char *dd__MaxCapacity;

// Numbers held as text.
typedef char *dd__NonNegativeInteger;
// Text keeps leading zeros and values beyond an int, but "abc" or "-5" also passes here. Code that
// needs the number has to parse it and check its range.
typedef char *dd__PositiveInteger;
typedef char *dd__Percent;
typedef char *dd__SequenceNumber;

// Date and time.
typedef char *dd__Date;
typedef char *dd__Time;
typedef char *dd__TimeStamp;

// Network.
typedef char *dd__IPAddress;
typedef char *dd__IPv4Address 7:15;
// "::" has 2 characters. The longest form, six groups of four digits with their colons (30) and a
// dotted IPv4 address (15), has 45.
typedef char *dd__IPv6Address 2:45;
typedef char *dd__MacAddress;
typedef char *dd__IPConfigMethod;
typedef char *dd__ServerName;
typedef char *dd__DeviceConnectivityPortType;
// The part before the double underscore selects the namespace, so renaming this to dd__ would
// change the name in the documents, not just in the code.
typedef char *dd3__DomainName;
typedef char *dd3__Hostname;
typedef char *dd3__NetworkID;

// Accounts and destinations.
typedef char *dd__UserName;
typedef char *dd__Password;
typedef char *dd__PIN;
typedef char *dd__EmailAddress;
typedef char *dd__Path;
typedef char *dd__UNCPath;
typedef char *dd__DirectoryPath;
typedef char *dd__FileName 0:255;
typedef char *dd__FTPPathSuffix;
typedef char *dd__NDSContext 0:256;
typedef char *dd2__NDSTreeName;
typedef char *dd__LDAPNameAttribute;

// Media and supplies: open texts, no table restricts them.
typedef char *dd__ZQMediaSizes;
typedef char *dd__ZQMediaTypes;
typedef char *dd__MediaKey;
typedef char *dd__MarkerColor;
typedef char *dd__ConsumableStation;
typedef char *dd__OutputBin;
typedef char *dd__PrintQuality;
typedef char *dd__DocumentEncoding;
typedef char *dd__DSFileType;

// The boolean of the dictionary: the same value space and converters as xsd:boolean.
extern typedef int dd__Boolean;

// ---- enumerations -------------------------------------------------------------------------------
// 32-bit codes over a code table (davu/dictionary_codes.cpp); a code outside its table is written
// as a decimal number and, in a lenient context, read back from one.

// General and network.
extern typedef int dd__EnableDisable;
// To the compiler these enumerations are all plain int, so it accepts a code of one type in a
// member of another. The member's type decides which converter writes it.
extern typedef int dd__EnableDisableRemove;
extern typedef int dd__OnOff;
extern typedef int dd__AccessOption;
extern typedef int dd__ActionType;
extern typedef int dd__CommunityNameConfig;
extern typedef int dd__ConfigMethod;
extern typedef int dd__DNSSDPrintService;
extern typedef int dd__EncryptionMethods;
extern typedef int dd__EncryptionStrength;
extern typedef int dd__IPVersionSupport;
extern typedef int dd__LinkNegotiation;
extern typedef int dd__NetworkStatus;
extern typedef int dd__PasswordEncoding;
extern typedef int dd__PortConfiguration;
extern typedef int dd__Privacy;
extern typedef int dd__Severity;

// Product configuration and power.
extern typedef int dd__AudioVolume;
// A bare int has no state for "absent", so records hold an optional code through a pointer, where
// null means that the element was not given.
extern typedef int dd__AutoOffTime;
extern typedef int dd__AutoOnEvent;
extern typedef int dd__BoardTypeEnums;
extern typedef int dd__ControlPanelAccess;
extern typedef int dd__DateFormat;
extern typedef int dd__DaysOfWeek;
extern typedef int dd__DigitalStorageTypeEnum;
extern typedef int dd__DisplayType;
extern typedef int dd__DisplayUnit;
extern typedef int dd__DuplexUnit;
extern typedef int dd__EnergyUsageMode;
extern typedef int dd__EngineCalibrationTimer;
extern typedef int dd__FactoryDefaultToReset;
extern typedef int dd__Fax;
extern typedef int dd__LanguageSource;
extern typedef int dd__MeasurementSource;
extern typedef int dd__OobePhase;
extern typedef int dd__OperationStatus;
extern typedef int dd__PasswordStatus;
extern typedef int dd__PowerOnCalibration;
extern typedef int dd__ProductDerivativeFlavorStatus;
extern typedef int dd__ShowIPAddress;
extern typedef int dd__TimeFormat;

// Time and events.
extern typedef int dd__TimeUnits;
extern typedef int dd__MonthOfYear;
extern typedef int dd__UnqualifiedCategory;
extern typedef int dd__Category;
extern typedef int dd__TimeZoneName;

// Status and usage.
extern typedef int dd__ApproximatePagesRemainingSymbol;
extern typedef int dd__ButtonPressOptions;
extern typedef int dd__CalibrationStatus;
extern typedef int dd__ColorCategory;
extern typedef int dd__ConsumableTypeEnum;
extern typedef int dd__CoverageCategory;
extern typedef int dd__CoverageType;
extern typedef int dd__DataPathID;
extern typedef int dd__ImageType;
extern typedef int dd__InputBin;
extern typedef int dd__JobDuration;
extern typedef int dd__MarkingAgentCountType;
extern typedef int dd__OperatingSystems;
extern typedef int dd__PagesPerJob;
extern typedef int dd__PenStallValueLocation;
extern typedef int dd__PhotoCardType;
extern typedef int dd__TrayType;
extern typedef int dd__ConsumableState;

// Scan and send.
extern typedef int dd__DSAttachmentSize;
extern typedef int dd__DSColorPreference;
extern typedef int dd__DSImageResolution;
extern typedef int dd__FTPTransferMode;
extern typedef int dd__ImageEdgeBinding;
extern typedef int dd__ImageFileEnums;
extern typedef int dd__MetadataFormatType;
extern typedef int dd__NotificationConditions;
extern typedef int dd__NotificationMode;
extern typedef int dd__Plex;
extern typedef int dd__ScanMode;
extern typedef int dd__TiffCompression;

// ---- shared records -------------------------------------------------------------------------------

struct dd__Version
{
    // The final 0 makes the member optional, and a null text is left out. The trailing underscore
    // only keeps the member's name apart from its type's; the element is dd:Revision.
    dd__Revision dd__Revision_ 0;
    dd__Date dd__Date_ 0;
};

struct dd__ValueWithUnit
{
    // A float keeps about seven significant digits: 16777217 reads as 16777216. Exact counts
    // belong in the text types.
    dd__ValueFloat dd__ValueFloat_ 1;
    dd__Unit dd__Unit_ 1;
};

// ---- usage counters -----------------------------------------------------------------------------
// A count held as text with an optional PEID attribute; every counter type has this one shape.
// The value is text without a lexical test, as xsd:integer; its writer (davu/binding_codes.cpp)
// writes a counter without a value as an empty element, which keeps its PEID.
extern typedef char *dd__CounterValue;

// __item is the element's own text and the @ member an attribute of its start tag. A count of 12
// with PEID 7 is one element with the text 12 and PEID="7", without child elements.
struct dd__IntegerCounter
{
    // The text has to be converted before any arithmetic; it can be null, empty or longer than an
    // integer type can hold.
    dd__CounterValue __item;
    @char *PEID 0;
};

// These names are aliases of one struct, so the compiler does not notice a counter assigned to the
// wrong member. The element's name comes from the member that holds it.
typedef struct dd__IntegerCounter dd__TotalImpressions;
typedef struct dd__IntegerCounter dd__MonochromeImpressions;
typedef struct dd__IntegerCounter dd__ColorImpressions;
typedef struct dd__IntegerCounter dd__NormalImpressions;
typedef struct dd__IntegerCounter dd__DraftImpressions;
typedef struct dd__IntegerCounter dd__BetterImpressions;
typedef struct dd__IntegerCounter dd__AdfImages;
typedef struct dd__IntegerCounter dd__FlatbedImages;
typedef struct dd__IntegerCounter dd__SimplexSheets;
typedef struct dd__IntegerCounter dd__DuplexSheets;
typedef struct dd__IntegerCounter dd__JamEvents;
typedef struct dd__IntegerCounter dd__MispickEvents;
typedef struct dd__IntegerCounter dd__JobCount;
typedef struct dd__IntegerCounter dd__MarkingAgentCount;
typedef struct dd__IntegerCounter dd__PenStallValue;
typedef struct dd__IntegerCounter dd__TijGenAndVersion;
typedef struct dd__IntegerCounter dd__PhotoImpressions;
// _USCORE stands for a real underscore in the XML name, since gSOAP reads a plain one in its own
// way. The element is dd:MediaSize_4x6in_10x15cm_Impressions.
typedef struct dd__IntegerCounter dd__MediaSize_USCORE4x6in_USCORE10x15cm_USCOREImpressions;
typedef struct dd__IntegerCounter dd__MemoryDevicesInserted;
typedef struct dd__IntegerCounter dd__PictbridgeConnections;
typedef struct dd__IntegerCounter dd__PictbridgeImpressions;
typedef struct dd__IntegerCounter dd__TMAScanToHostImages;
typedef struct dd__IntegerCounter dd__ImagesSentToEmail;
typedef struct dd__IntegerCounter dd__ImagesSentToFolder;
typedef struct dd__IntegerCounter dd__ImagesSentToPC;
typedef struct dd__IntegerCounter dd__ImagesReceivedFromPC;
typedef struct dd__IntegerCounter dd__TotalFrontPanelCancelPresses;
typedef struct dd__IntegerCounter dd__TotalQuickFormsButtonPresses;

// The counter's shape with a country or region name for its value.
struct dd__CountryAndRegionName
{
    // Shares the counter's text type, so a missing name is also written as an empty element that
    // keeps its PEID.
    dd__CounterValue __item;
    @char *PEID 0;
};

// ---- usage records ------------------------------------------------------------------------------

// Impressions of one page-description language (PCL 5, PCL 6, PostScript share the shape).
struct dd__PCL5Impressions
{
    // Null means that no such count is given, which differs from a count whose text is "0".
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    dd__MonochromeImpressions *dd__MonochromeImpressions_ 0;
    dd__ColorImpressions *dd__ColorImpressions_ 0;
};
typedef struct dd__PCL5Impressions dd__PCL6Impressions;
typedef struct dd__PCL5Impressions dd__PostScriptImpressions;

struct dd__UsageByQuality
{
    dd__NormalImpressions *dd__NormalImpressions_ 0;
    dd__DraftImpressions *dd__DraftImpressions_ 0;
    dd__BetterImpressions *dd__BetterImpressions_ 0;
    // Names the struct directly because there is no alias for this counter. Without a type of the
    // same name the member needs no trailing underscore.
    struct dd__IntegerCounter *dd__BestImpressions 0;
};

struct dd__UsageByJobSize
{
    // Required, yet held by pointer: set it before writing, and test it before use, as the type
    // itself allows null.
    dd__TotalImpressions *dd__TotalImpressions_ 1;
    // Required and held by value, so there is no "not set" state: a zeroed record carries code 0.
    dd__PagesPerJob dd__PagesPerJob_ 1;
};

struct dd__UsageByTimeInterval
{
    dd__JobCount *dd__JobCount_ 1;
    dd__JobDuration dd__JobDuration_ 1;
};

struct dd__UsageByTrayType
{
    dd__TotalImpressions *dd__TotalImpressions_ 0;
    // Optional, so impressions can be given without a tray type; the job size and time interval
    // records require theirs.
    dd__TrayType *dd__TrayType_ 0;
};

struct dd__UsageByMarkingAgentCount
{
    dd__MarkingAgentCount *dd__MarkingAgentCount_ 1;
    dd__MarkingAgentCountType dd__MarkingAgentCountType_ 1;
};

struct dd__PenStall
{
    dd__PenStallValue *dd__PenStallValue_ 1;
    dd__PenStallValueLocation *dd__PenStallValueLocation_ 0;
};

struct dd__UsageByPenStall
{
    // The size must stand directly before its pointer, as gSOAP takes the two as one repeated
    // element. Size 3 writes three dd:PenStall elements from consecutive structs; size 0 writes
    // none.
    int __sizePenStall 0;
    struct dd__PenStall *dd__PenStall_;
    dd__TijGenAndVersion *dd__TijGenAndVersion_ 0;
    struct dd__IntegerCounter *dd__NonZQFlagCounter 0;
    // Members are written in the order declared, so this number follows the stalls and both
    // counters. Reordering the struct changes the document.
    xsd__integer dd__PenStallNumber 1;
};

// Both counts are required, so a record with only one known count still needs a counter for the
// other.
struct dd__RefilledCount
{
    struct dd__IntegerCounter *dd__CounterfeitRefilledCount 1;
    struct dd__IntegerCounter *dd__GenuineRefilledCount 1;
};

// ---- power schedule -------------------------------------------------------------------------------

struct dd__AutoOnEvents
{
    int __sizeAutoOnEvent 0;
    // One block of consecutive codes, not an array of pointers: with size 2 the valid entries are
    // [0] and [1].
    dd__AutoOnEvent *dd__AutoOnEvent_;
};

// Each part can be missing on its own: a document that gives only the time leaves the setting and
// the events null.
struct dd__AutoOffDelay
{
    dd__EnableDisable *dd__AutoOffDelaySetting 0;
    dd__AutoOffTime *dd__AutoOffDelayTime 0;
    struct dd__AutoOnEvents *dd__AutoOnEvents_ 0;
};

// A wrapper element around the days. A null pointer to this record means no wrapper at all; a
// record with size 0 means an empty one.
struct dd__AutoOffAutoOnDaysOfWeek
{
    int __sizeDaysOfWeek 0;
    dd__DaysOfWeek *dd__DaysOfWeek_;
};

// One off time and one on time share a single list of days. Different days for each need the
// scheduled records further down.
struct dd__AutoOffAutoOnTime
{
    dd__EnableDisable *dd__AutoOffTimeSetting 0;
    dd__Time dd__AutoOffTimeValue 0;
    dd__EnableDisable *dd__AutoOnTimeSetting 0;
    dd__Time dd__AutoOnTimeValue 0;
    struct dd__AutoOffAutoOnDaysOfWeek *dd__AutoOffAutoOnDaysOfWeek_ 0;
};

struct dd__AutoOffAutoOn
{
    struct dd__AutoOffDelay *dd__AutoOffDelay_ 0;
    struct dd__AutoOffAutoOnTime *dd__AutoOffAutoOnTime_ 0;
    dd__NonNegativeInteger dd__AutoOffAutoOnPowerMeter 0;
};

// One switch-off time with the days it applies to. The days repeat directly inside this element,
// without the wrapper used above: 22:00 on five days is one time followed by five dd:DaysOfWeek.
struct dd__AutoOffTimeAndDaySetting
{
    dd__Time dd__AutoOffTimeValue 1;
    int __sizeDaysOfWeek 0;
    dd__DaysOfWeek *dd__DaysOfWeek_;
};

// Mirrors the switch-off entry, but the time has another element name, so the two structs are not
// interchangeable.
struct dd__AutoOnTimeAndDaySetting
{
    dd__Time dd__AutoOnTimeValue 1;
    int __sizeDaysOfWeek 0;
    dd__DaysOfWeek *dd__DaysOfWeek_;
};

// One setting covers the whole list of times. It is required even with size 0, so a schedule can
// be stated without any entry.
struct dd__ScheduledOff
{
    dd__EnableDisable dd__AutoOffTimeSetting 1;
    int __sizeAutoOffTimeAndDaySetting 0;
    struct dd__AutoOffTimeAndDaySetting *dd__AutoOffTimeAndDaySetting_;
    // The pointer gives three states: null for not stated, otherwise true or false. Test for null
    // before reading it.
    xsd__boolean *dd__Deferred 0;
};

struct dd__ScheduledOn
{
    dd__EnableDisable dd__AutoOnTimeSetting 1;
    int __sizeAutoOnTimeAndDaySetting 0;
    struct dd__AutoOnTimeAndDaySetting *dd__AutoOnTimeAndDaySetting_;
};

// Both halves are required. To schedule only switching off, the other half still has to be
// present, with its setting and size 0.
struct dd__ScheduledOffScheduledOnTime
{
    struct dd__ScheduledOff *dd__ScheduledOff_ 1;
    struct dd__ScheduledOn *dd__ScheduledOn_ 1;
};

// ---- product make-up ------------------------------------------------------------------------------

struct dd__BoardInfo
{
    // The type's name ends in "Enums" and the element's does not, so the member needs no trailing
    // underscore.
    dd__BoardTypeEnums dd__BoardTypeEnum 1;
    dd__ModelNumber dd__ModelNumber_ 1;
};

struct dd__Capacity
{
    // The two @ members are attributes of dd:Capacity and carry no prefix; the amount and its unit
    // are child elements.
    @dd__MeasurementSource *measurementSource 0;
    @char *id 0;
    // The amount is text and has a meaning only together with the unit below. Two capacities can
    // be compared only after both are parsed and brought to the same unit.
    dd__MaxCapacity dd__MaxCapacity_ 1;
    dd__Unit dd__Unit_ 1;
};

struct dd__DigitalStorageConfig
{
    struct dd__Capacity *dd__Capacity_ 1;
    dd__DigitalStorageTypeEnum dd__DigitalStorageTypeEnum_ 1;
    // One or two entries: sizes 0 and 3 are outside the bounds. Each entry is itself a text, so
    // dd__Sides_ is an array of char pointers.
    int __sizeSides 1:2;
    dd__Sides *dd__Sides_;
};

// The slot states its own storage type and each configuration inside states one again. Nothing in
// the record ties them together, so code that fills it has to keep them consistent.
struct dd__MemorySlot
{
    dd__DigitalStorageTypeEnum dd__DigitalStorageTypeEnum_ 1;
    int __sizeDigitalStorageConfig 0;
    struct dd__DigitalStorageConfig *dd__DigitalStorageConfig_;
};

// At least one language is required, so a writer with an empty list should leave out the whole
// record rather than set size 0.
struct dd__AvailableLanguages
{
    int __sizeLanguage 1;
    dd__Language *dd__Language_;
};

struct dd__Manufacturer
{
    dd__Name dd__Name_ 1;
    dd__Date dd__Date_ 0;
};

// ---- address configuration ------------------------------------------------------------------------

struct dd__DomainNameConfig
{
    // Size 0 is allowed here, while the priority list that follows needs at least one method.
    int __sizeConfigMethod 0;
    dd__ConfigMethod *dd__ConfigMethod_;
    dd__String dd__ConfigurationServer 0;
};

// The items' order is the order of priority.
struct dd__IPv4AutoAssignmentPriority
{
    int __sizeConfigMethod 1;
    dd__ConfigMethod *dd__ConfigMethod_;
};

// ---- port-based authentication --------------------------------------------------------------------

struct dd__Protocols802_x002e1x
{
    // In the names of this record _x002e stands for a dot and _USCORE for an underscore, neither
    // of which can be written plainly: the elements are dd:Protocols802.1x and dd:EAP_TLS.
    dd__EnableDisable *dd__LEAP 0;
    dd__EnableDisable *dd__PEAP 0;
    dd__EnableDisable *dd__EAP_USCORETLS 0;
};

struct dd__WPA2Enterprise
{
    struct dd__Protocols802_x002e1x *dd__Protocols802_x002e1x_ 0;
    dd__UserName dd__UserName_ 0;
    // Plain text that is written like any other member when set; null leaves it out.
    dd__Password dd__Password_ 0;
    dd__String dd__ServerID 0;
    dd__EncryptionStrength *dd__EncryptionStrength_ 0;
    dd__Boolean *dd__RequireExactServerMatch 0;
    dd__Boolean *dd__Reauthenticate 0;
};

// The first seven members repeat dd__WPA2Enterprise in the same order, but the structs are
// unrelated to the compiler. A member added to one has to be added to the other by hand if both
// need it.
struct dd__WiredEnterprise
{
    struct dd__Protocols802_x002e1x *dd__Protocols802_x002e1x_ 0;
    dd__UserName dd__UserName_ 0;
    dd__Password dd__Password_ 0;
    dd__String dd__ServerID 0;
    dd__EncryptionStrength *dd__EncryptionStrength_ 0;
    dd__Boolean *dd__RequireExactServerMatch 0;
    dd__Boolean *dd__Reauthenticate 0;
    dd__ActionType *dd__AuthFailureAction 0;
};

// ---- SNMP -----------------------------------------------------------------------------------------

struct dd__SNMPConfigWithVersion
{
    // The settings are codes behind pointers and the community names are plain texts; in both,
    // null means that the element is absent.
    dd__AccessOption *dd__AccessOption_ 0;
    dd__CommunityNameConfig *dd__GetCommunityNameConfig 0;
    dd__CommunityNameConfig *dd__SetCommunityNameConfig 0;
    dd__String dd__GetCommunityName 0;
    dd__String dd__SetCommunityName 0;
    dd__EnableDisable *dd__SNMP 0;
    struct dd__Version *dd__Version_ 0;
};

struct dd__SNMPv3
{
    dd__EnableDisable *dd__SNMP 0;
    dd__UserName dd__UserName_ 0;
    // The keys and the context name are bare char pointers, so no length bound applies to them
    // here.
    char *dd__AuthenticationKey 0;
    char *dd__PrivacyKey 0;
    char *dd__ContextName 0;
};

// ---- pairs, recipients and macros -----------------------------------------------------------------

struct dd__KeyValuePair
{
    // Key and value are both required. The record does not check that a key occurs once in a list;
    // that is left to the code using it.
    dd__String dd__Key 1;
    dd__ValueString dd__ValueString_ 1;
};

struct dd__EmailAddressDisplay
{
    dd__EmailAddress dd__EmailAddress_ 1;
    dd__Name dd__DisplayName 0;
};

struct dd__ToAddresses
{
    // The repeated element takes its name from the pointer member, not from the struct: size 2
    // writes two dd:ToAddress elements, each with an address and perhaps a display name.
    int __sizeToAddress 0;
    struct dd__EmailAddressDisplay *dd__ToAddress;
};

struct dd__FileNameSupportedMacros
{
    // Size 0 inside a record that is present writes an empty list element; a null pointer to the
    // record leaves the list out altogether.
    int __sizeFileNameSupportedMacro 0;
    dd__String *dd__FileNameSupportedMacro;
};
