// The dictionary's records: every usage, power-schedule, product and network record read in its
// word from a document that sets every member and written back to the same tree; the default
// record of every root written and read back; the occurrence rules of the strict reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binding_fixture.hpp"
#include "xpath.hpp"

namespace {

using kez::test::Reader;
using kez::test::ns1;
using namespace kez::davu;

using kez::test::dd_document;
// The prefix dd is bound to this URI in the XPath queries below and in a hand-written document of
// the comparison test. It stays a named string because the queries pass dd_ns.c_str(), a pointer
// that must stay valid while the parsed document uses it.
const std::string dd_ns = kez::test::dd_ns();
// Needed only by the sweep, which binds davu next to dd before it queries the written documents.
const std::string davu_ns = ns1("/schemas/imaging/con/davu/2007/09/21");

// Wraps the XML fragment body in a document whose root element is root. The attribute strings
// passed here begin with a blank, as in " PEID=\"x\"", and a new row should do the same. The
// default of no attributes serves the tests that vary only the content.
std::string doc(const std::string &root, const std::string &body, const std::string &attributes = "")
{
    return dd_document(root, body, attributes);
}

using kez::test::Binding;
using kez::test::Get;
using kez::test::Put;
using kez::test::Trip;

// ---- round trips ------------------------------------------------------------------------------------

struct RoundTrip {
    // Printed when a row fails and used for nothing else, so it may be reworded freely but should
    // stay distinct.
    const char *name;
    // Carries the typed reader and writer behind one untyped interface, which lets a single loop
    // handle records of unrelated types. BINDING is given the C identifier of the record, and that
    // must belong to the element named in root.
    Binding binding;
    // The gSOAP mode flags handed to trip; this is what the comments here call the word. A strict
    // mode makes the reader refuse missing or surplus elements, so a row in a strict mode also
    // shows that its body obeys the occurrence rules.
    int mode;
    // The qualified element name. It is used twice, to build the document and to tell trip which
    // element to handle, so both uses agree by construction.
    std::string root;
    // The children must stand in the order in which the writer emits them. The tree comparison
    // treats swapped siblings as a difference, so a body in another order fails even if the reader
    // accepts it.
    std::string body;
    // The initializer lets a row stop after its body. Such a row also checks that an attribute
    // missing from the input does not turn up in the output.
    std::string attributes{};
};

// A counter nested in other records. Its PEID makes those rows check that attributes survive below
// the root as well as on it.
const std::string counter = "<dd:TotalImpressions PEID=\"p1\">12</dd:TotalImpressions>";
// A repeated element with two values, deliberately not in calendar order: a list that was sorted
// or cut to one entry would come back as a different tree.
const std::string time_and_days =
    "<dd:DaysOfWeek>sunday</dd:DaysOfWeek><dd:DaysOfWeek>saturday</dd:DaysOfWeek>";
// This has to be defined above storage, whose initializer concatenates it. Strings at namespace
// scope in one source file are constructed in order of definition, so moving it below would have
// storage read an object that does not exist yet.
const std::string capacity = "<dd:Capacity measurementSource=\"quillet\" id=\"c1\"><dd:MaxCapacity>512</dd:MaxCapacity>"
                             "<dd:Unit>MB</dd:Unit></dd:Capacity>";
// Two sides are the largest number shown to pass the strict reader: the occurrence test below
// expects SOAP_OCCURS for three and also for none. The memory slot row repeats this whole fragment
// twice to exercise a list of nested records.
const std::string storage = "<dd:DigitalStorageConfig>" + capacity +
                            "<dd:DigitalStorageTypeEnum>flash</dd:DigitalStorageTypeEnum><dd:Sides>front</dd:Sides>"
                            "<dd:Sides>back</dd:Sides></dd:DigitalStorageConfig>";
// XML allows the dot in this element name but a C identifier does not, so gSOAP spells it _x002e,
// giving dd__Protocols802_x002e1x. An underscore that belongs to the XML name is spelled _USCORE,
// as in the 4x6in media size counter.
const std::string protocols = "<dd:Protocols802.1x><dd:LEAP>enabled</dd:LEAP><dd:PEAP>disabled</dd:PEAP>"
                              "<dd:EAP_TLS>enabled</dd:EAP_TLS></dd:Protocols802.1x>";
// The whole content of the WPA2 record and the leading part of the wired one, which adds
// AuthFailureAction at the end. It must come after protocols for the same reason of construction
// order.
const std::string enterprise = protocols +
                               "<dd:UserName>u</dd:UserName><dd:Password>p</dd:Password><dd:ServerID>s</dd:ServerID>"
                               "<dd:EncryptionStrength>medium</dd:EncryptionStrength>"
                               "<dd:RequireExactServerMatch>true</dd:RequireExactServerMatch>"
                               "<dd:Reauthenticate>false</dd:Reauthenticate>";

// Values are written as the writer prints them, since the text has to match. For example, 0.1 in
// single precision is 0.100000001 at nine significant digits, so that spelling is used for
// ValueFloat. Other rows probe edges: -9223372036854775808 is the lowest signed 64-bit number, INF
// is the XML Schema spelling of infinity, and the escaped ampersand and less-than sign must be
// decoded on reading and escaped again on writing.
std::vector<RoundTrip> round_trips()
{
    // Usage and product rows share one mode; the two names only tell the groups apart, so a group
    // can be moved to another mode in one place. The media size and edge erase rows name
    // MODE_BODY_STRICT directly.
    const int usage = MODE_DAVU_STRICT, product = MODE_DAVU_STRICT, network = MODE_IO_STRICT;
    return {
        // Usage counters and records.
        {"counter with PEID", BINDING(dd__IntegerCounter), usage, "dd:IntegerCounter", "7", " PEID=\"pe-1\""},
        {"counter without PEID", BINDING(dd__IntegerCounter), usage, "dd:IntegerCounter", "7"},
        {"named counter", BINDING(dd__TotalImpressions), usage, "dd:TotalImpressions", "-3", " PEID=\"\""},
        {"special counter name", BINDING(dd__MediaSize_USCORE4x6in_USCORE10x15cm_USCOREImpressions), usage,
         "dd:MediaSize_4x6in_10x15cm_Impressions", "4"},
        {"country with PEID", BINDING(dd__CountryAndRegionName), usage, "dd:CountryAndRegionName", "de", " PEID=\"x\""},
        {"country without PEID", BINDING(dd__CountryAndRegionName), usage, "dd:CountryAndRegionName", "de"},
        {"PCL 5", BINDING(dd__PCL5Impressions), usage, "dd:PCL5Impressions",
         counter + "<dd:MonochromeImpressions>1</dd:MonochromeImpressions><dd:ColorImpressions>2</dd:ColorImpressions>"},
        {"PCL 6", BINDING(dd__PCL6Impressions), usage, "dd:PCL6Impressions", counter},
        {"PostScript", BINDING(dd__PostScriptImpressions), usage, "dd:PostScriptImpressions",
         "<dd:ColorImpressions PEID=\"c\">2</dd:ColorImpressions>"},
        {"by quality", BINDING(dd__UsageByQuality), usage, "dd:UsageByQuality",
         "<dd:NormalImpressions>1</dd:NormalImpressions><dd:DraftImpressions>2</dd:DraftImpressions>"
         "<dd:BetterImpressions>3</dd:BetterImpressions><dd:BestImpressions PEID=\"b\">4</dd:BestImpressions>"},
        {"by job size", BINDING(dd__UsageByJobSize), usage, "dd:UsageByJobSize",
         counter + "<dd:PagesPerJob>twentyOneToThirtyFive</dd:PagesPerJob>"},
        {"by time interval", BINDING(dd__UsageByTimeInterval), usage, "dd:UsageByTimeInterval",
         "<dd:JobCount>5</dd:JobCount><dd:JobDuration>lessthanTwoMinutes</dd:JobDuration>"},
        {"by tray type", BINDING(dd__UsageByTrayType), usage, "dd:UsageByTrayType",
         counter + "<dd:TrayType>hagaki</dd:TrayType>"},
        {"by marking agent count", BINDING(dd__UsageByMarkingAgentCount), usage, "dd:UsageByMarkingAgentCount",
         "<dd:MarkingAgentCount>9</dd:MarkingAgentCount><dd:MarkingAgentCountType>nonZQDropsCount</dd:MarkingAgentCountType>"},
        {"pen stall", BINDING(dd__PenStall), usage, "dd:PenStall",
         "<dd:PenStallValue>1</dd:PenStallValue><dd:PenStallValueLocation>three</dd:PenStallValueLocation>"},
        {"by pen stall", BINDING(dd__UsageByPenStall), usage, "dd:UsageByPenStall",
         "<dd:PenStall><dd:PenStallValue>1</dd:PenStallValue></dd:PenStall>"
         "<dd:PenStall><dd:PenStallValue PEID=\"q\">2</dd:PenStallValue>"
         "<dd:PenStallValueLocation>zero</dd:PenStallValueLocation></dd:PenStall>"
         "<dd:TijGenAndVersion>3</dd:TijGenAndVersion><dd:NonZQFlagCounter>0</dd:NonZQFlagCounter>"
         "<dd:PenStallNumber>2</dd:PenStallNumber>"},
        {"refilled count", BINDING(dd__RefilledCount), usage, "dd:RefilledCount",
         "<dd:CounterfeitRefilledCount>1</dd:CounterfeitRefilledCount>"
         "<dd:GenuineRefilledCount PEID=\"g\">2</dd:GenuineRefilledCount>"},

        // Power schedule and product make-up.
        {"auto off, auto on", BINDING(dd__AutoOffAutoOn), product, "dd:AutoOffAutoOn",
         "<dd:AutoOffDelay><dd:AutoOffDelaySetting>enabled</dd:AutoOffDelaySetting>"
         "<dd:AutoOffDelayTime>1_minute</dd:AutoOffDelayTime><dd:AutoOnEvents><dd:AutoOnEvent>usbJob</dd:AutoOnEvent>"
         "<dd:AutoOnEvent>paperInADF</dd:AutoOnEvent></dd:AutoOnEvents></dd:AutoOffDelay>"
         "<dd:AutoOffAutoOnTime><dd:AutoOffTimeSetting>disabled</dd:AutoOffTimeSetting>"
         "<dd:AutoOffTimeValue>22:00</dd:AutoOffTimeValue><dd:AutoOnTimeSetting>enabled</dd:AutoOnTimeSetting>"
         "<dd:AutoOnTimeValue>07:00</dd:AutoOnTimeValue><dd:AutoOffAutoOnDaysOfWeek>" +
             time_and_days +
             "</dd:AutoOffAutoOnDaysOfWeek></dd:AutoOffAutoOnTime>"
             "<dd:AutoOffAutoOnPowerMeter>3</dd:AutoOffAutoOnPowerMeter>"},
        {"auto off delay", BINDING(dd__AutoOffDelay), product, "dd:AutoOffDelay",
         "<dd:AutoOffDelayTime>24hours</dd:AutoOffDelayTime>"},
        {"auto on events", BINDING(dd__AutoOnEvents), product, "dd:AutoOnEvents",
         "<dd:AutoOnEvent>controlPanelTouch</dd:AutoOnEvent>"},
        {"days of week", BINDING(dd__AutoOffAutoOnDaysOfWeek), product, "dd:AutoOffAutoOnDaysOfWeek", time_and_days},
        {"scheduled off and on", BINDING(dd__ScheduledOffScheduledOnTime), product, "dd:ScheduledOffScheduledOnTime",
         "<dd:ScheduledOff><dd:AutoOffTimeSetting>enabled</dd:AutoOffTimeSetting>"
         "<dd:AutoOffTimeAndDaySetting><dd:AutoOffTimeValue>23:00</dd:AutoOffTimeValue>" +
             time_and_days +
             "</dd:AutoOffTimeAndDaySetting><dd:AutoOffTimeAndDaySetting><dd:AutoOffTimeValue>20:00</dd:AutoOffTimeValue>"
             "</dd:AutoOffTimeAndDaySetting><dd:Deferred>true</dd:Deferred></dd:ScheduledOff>"
             "<dd:ScheduledOn><dd:AutoOnTimeSetting>disabled</dd:AutoOnTimeSetting><dd:AutoOnTimeAndDaySetting>"
             "<dd:AutoOnTimeValue>06:00</dd:AutoOnTimeValue><dd:DaysOfWeek>monday</dd:DaysOfWeek>"
             "</dd:AutoOnTimeAndDaySetting></dd:ScheduledOn>"},
        {"board", BINDING(dd__BoardInfo), product, "dd:BoardInfo",
         "<dd:BoardTypeEnum>scanControl</dd:BoardTypeEnum><dd:ModelNumber>M-1</dd:ModelNumber>"},
        {"capacity with attributes", BINDING(dd__Capacity), product, "dd:Capacity",
         "<dd:MaxCapacity>1</dd:MaxCapacity><dd:Unit>GB</dd:Unit>", " measurementSource=\"other-chip\" id=\"x\""},
        {"capacity without attributes", BINDING(dd__Capacity), product, "dd:Capacity",
         "<dd:MaxCapacity>1</dd:MaxCapacity><dd:Unit>GB</dd:Unit>"},
        {"storage", BINDING(dd__DigitalStorageConfig), product, "dd:DigitalStorageConfig",
         capacity + "<dd:DigitalStorageTypeEnum>ram</dd:DigitalStorageTypeEnum><dd:Sides>one</dd:Sides>"},
        {"memory slot", BINDING(dd__MemorySlot), product, "dd:MemorySlot",
         "<dd:DigitalStorageTypeEnum>DIMM</dd:DigitalStorageTypeEnum>" + storage + storage},
        {"languages", BINDING(dd__AvailableLanguages), product, "dd:AvailableLanguages",
         "<dd:Language>en</dd:Language><dd:Language>ja</dd:Language>"},
        {"manufacturer", BINDING(dd__Manufacturer), product, "dd:Manufacturer",
         "<dd:Name>Maker &amp; Co</dd:Name><dd:Date>2014-01-29</dd:Date>"},
        {"version", BINDING(dd__Version), product, "dd:Version",
         "<dd:Revision>r.1</dd:Revision><dd:Date>2014-01-29</dd:Date>"},

        // Records of the product documents.
        {"region information", BINDING(dd__RegionInformation), product, "dd:RegionInformation",
         "<dd:RegionIdentifier>3</dd:RegionIdentifier><dd:SuccessfulAttemptsRemaining>2</dd:SuccessfulAttemptsRemaining>"
         "<dd:FailedAttemptsRemaining>5</dd:FailedAttemptsRemaining><dd:RegionSetupCode>-1</dd:RegionSetupCode>"},
        {"control panel", BINDING(dd__ControlPanel), product, "dd:ControlPanel",
         "<dd:Display>LEDIcon</dd:Display><dd:Detachable>true</dd:Detachable><dd:Contrast>0</dd:Contrast>"},
        {"auto-off time details", BINDING(dd__AutoOffTimeDetails), product, "dd:AutoOffTimeDetails",
         "<dd:ValueFloat>0.100000001</dd:ValueFloat><dd:TimeUnits>minutes</dd:TimeUnits>"},
        {"geo location", BINDING(dd__GeoLocation), product, "dd:GeoLocation",
         "<dd:GeoCoordinates><dd:Latitude>-33.5</dd:Latitude><dd:Longitude>151.25</dd:Longitude>"
         "<dd:Accuracy>INF</dd:Accuracy><dd:Speed>1.5</dd:Speed></dd:GeoCoordinates>"
         "<dd:TimeStamp>-9223372036854775808</dd:TimeStamp>"},
        {"colour", BINDING(dd__RGBColor), product, "dd:RGBColor",
         "<dd:Red>255</dd:Red><dd:Green>0</dd:Green><dd:Blue>-1</dd:Blue>"},
        {"float counter", BINDING(dd__FloatCounter), usage, "dd:FloatCounter", "2.5", " PEID=\"f\""},
        {"integer content counter", BINDING(dd2__CumulativeConsumableCount), usage, "dd2:CumulativeConsumableCount",
         "-7", " PEID=\"n\""},
        {"amount counter", BINDING(dd__ValueWithUnitCounter), usage, "dd:ValueWithUnitCounter",
         "<dd:ValueFloat>3</dd:ValueFloat><dd:Unit>ml</dd:Unit>", " PEID=\"v\""},
        {"A4 equivalent", BINDING(dd__A4EquivalentImpressions), usage, "dd:A4EquivalentImpressions",
         "<dd:TotalImpressions>1.5</dd:TotalImpressions><dd:ColorImpressions PEID=\"c\">1</dd:ColorImpressions>"
         "<dd:UsageByCoverageCategoryAndMarkerColorByTimePeriod><dd:TimePeriod>7</dd:TimePeriod>"
         "</dd:UsageByCoverageCategoryAndMarkerColorByTimePeriod>"},
        {"installation", BINDING(dd__Installation), usage, "dd:Installation", "<dd:Date>2025-06-01</dd:Date>"},

        // Network security and destinations.
        {"domain name config", BINDING(dd__DomainNameConfig), network, "dd:DomainNameConfig",
         "<dd:ConfigMethod>DHCPv6</dd:ConfigMethod><dd:ConfigMethod>manual</dd:ConfigMethod>"
         "<dd:ConfigurationServer>ns1</dd:ConfigurationServer>"},
        {"address priority", BINDING(dd__IPv4AutoAssignmentPriority), network, "dd:IPv4AutoAssignmentPriority",
         "<dd:ConfigMethod>autoIP</dd:ConfigMethod><dd:ConfigMethod>bootP</dd:ConfigMethod>"},
        {"802.1x protocols", BINDING(dd__Protocols802_x002e1x), network, "dd:Protocols802.1x",
         "<dd:LEAP>disabled</dd:LEAP><dd:EAP_TLS>enabled</dd:EAP_TLS>"},
        {"WPA2 enterprise", BINDING(dd__WPA2Enterprise), network, "dd:WPA2Enterprise", enterprise},
        {"wired enterprise", BINDING(dd__WiredEnterprise), network, "dd:WiredEnterprise",
         enterprise + "<dd:AuthFailureAction>ipsec_required</dd:AuthFailureAction>"},
        {"SNMP with version", BINDING(dd__SNMPConfigWithVersion), network, "dd:SNMPConfigWithVersion",
         "<dd:AccessOption>readOnly</dd:AccessOption><dd:GetCommunityNameConfig>publicAllowed</dd:GetCommunityNameConfig>"
         "<dd:SetCommunityNameConfig>publicNotAllowed</dd:SetCommunityNameConfig>"
         "<dd:GetCommunityName>public</dd:GetCommunityName><dd:SetCommunityName>private</dd:SetCommunityName>"
         "<dd:SNMP>enabled</dd:SNMP><dd:Version><dd:Revision>v1</dd:Revision></dd:Version>"},
        {"SNMPv3", BINDING(dd__SNMPv3), network, "dd:SNMPv3",
         "<dd:SNMP>disabled</dd:SNMP><dd:UserName>u</dd:UserName><dd:AuthenticationKey>a</dd:AuthenticationKey>"
         "<dd:PrivacyKey>p</dd:PrivacyKey><dd:ContextName>c</dd:ContextName>"},
        {"key and value", BINDING(dd__KeyValuePair), network, "dd:KeyValuePair",
         "<dd:Key>k</dd:Key><dd:ValueString>v &lt; w</dd:ValueString>"},
        {"recipient", BINDING(dd__EmailAddressDisplay), network, "dd:EmailAddressDisplay",
         "<dd:EmailAddress>a@b.example</dd:EmailAddress><dd:DisplayName>A</dd:DisplayName>"},
        {"recipients", BINDING(dd__ToAddresses), network, "dd:ToAddresses",
         "<dd:ToAddress><dd:EmailAddress>a@b.example</dd:EmailAddress></dd:ToAddress>"
         "<dd:ToAddress><dd:EmailAddress>c@d.example</dd:EmailAddress><dd:DisplayName>C</dd:DisplayName></dd:ToAddress>"},
        {"file name macros", BINDING(dd__FileNameSupportedMacros), network, "dd:FileNameSupportedMacros",
         "<dd:FileNameSupportedMacro>%DATE%</dd:FileNameSupportedMacro>"
         "<dd:FileNameSupportedMacro>%TIME%</dd:FileNameSupportedMacro>"},
        {"custom media size", BINDING(dd__MediaSizeDimensions), MODE_BODY_STRICT, "dd:MediaSizeDimensions",
         "<dd:Length>297</dd:Length><dd:Width>210</dd:Width><dd:Unit>mm</dd:Unit>"},
        {"custom media size without length", BINDING(dd__MediaSizeDimensions), MODE_BODY_STRICT,
         "dd:MediaSizeDimensions", "<dd:Width>8.5</dd:Width><dd:Unit>inch</dd:Unit>"},
        {"edge erase", BINDING(dd__EdgeErase), MODE_BODY_STRICT, "dd:EdgeErase",
         "<dd:Unit>mm</dd:Unit><dd:FrontLeft>0.5</dd:FrontLeft><dd:FrontTop>1</dd:FrontTop>"
         "<dd:FrontRight>2</dd:FrontRight><dd:FrontBottom>3</dd:FrontBottom><dd:BackLeft>4</dd:BackLeft>"
         "<dd:BackTop>5</dd:BackTop><dd:BackRight>6</dd:BackRight><dd:BackBottom>7</dd:BackBottom>"},
    };
}

// A member that the reader drops, or that the writer omits or puts in the wrong place, shows up as
// a difference between the input and the output tree. The test can therefore cover many record
// types without looking at a single field.
TEST(DavuDictionary, EveryRecordReadsAndWritesBackTheSameTree)
{
    // The table is a temporary, but a range-based for keeps it alive for the whole loop, so the
    // reference c stays valid.
    for (const RoundTrip &c : round_trips()) {
        std::string text = doc(c.root, c.body, c.attributes);
        // One call reads the text into a fresh record and writes that record out again. The result
        // holds the error code and the written document.
        Trip trip = c.binding.trip(c.mode, c.root, text);
        // After a failed read there is nothing useful to compare, so this is an assertion. It
        // leaves the test at the first such row, and the rows after it are not run; fix that row
        // before trusting the rest of the output.
        ASSERT_EQ(trip.error, 0) << c.name << "\n" << text;
        // An empty string means the trees are equal; otherwise the text describes the difference.
        // Trees are compared rather than bytes, so the writer is free to choose its own prefixes
        // and white space.
        EXPECT_EQ(kez::test::tree_difference(text, trip.written), "") << c.name << "\n" << trip.written;
    }
}

// Checks the checker. A comparison that always returned an empty string would let every round trip
// pass, so its ability to see differences needs a test of its own.
TEST(DavuDictionary, TreeComparisonSeesEveryKindOfDifference)
{
    // The smallest tree that offers something to change in each respect: an attribute, a text, two
    // siblings with an order, and a namespace.
    const std::string a = doc("dd:R", "<dd:A x=\"1\">t</dd:A><dd:B/>");
    // Another prefix for the same namespace URI, and line breaks with tabs between the elements,
    // must count as equal. Names are thus compared by URI, and layout between elements is ignored.
    EXPECT_EQ(kez::test::tree_difference(a, "<r:R xmlns:r=\"" + dd_ns + "\">\n\t<r:A x=\"1\">t</r:A>\n\t<r:B/>\n</r:R>"), "");
    // Each variant changes one aspect of the tree: the attribute value, the text, the order of the
    // children, the number of children, and the namespace URI behind an unchanged prefix. The last
    // is the counterpart of the equal case above, where the prefix changes and the URI stays.
    for (const std::string &other : {doc("dd:R", "<dd:A x=\"2\">t</dd:A><dd:B/>"), doc("dd:R", "<dd:A x=\"1\">u</dd:A><dd:B/>"),
                                     doc("dd:R", "<dd:B/><dd:A x=\"1\">t</dd:A>"), doc("dd:R", "<dd:A x=\"1\">t</dd:A>"),
                                     std::string("<dd:R xmlns:dd=\"urn:other\"><dd:A x=\"1\">t</dd:A><dd:B/></dd:R>")})
        EXPECT_NE(kez::test::tree_difference(a, other), "") << other;
}

// ---- what the writers and the strict reader make of missing members -----------------------------------

// Writes a record of type T reset to its defaults and then changed by fill.
template <class T>
std::function<std::string()> filled(int mode, const char *root, Put<T> put, void (*reset)(struct soap *, T *),
                                    std::function<void(T &)> fill)
{
    // The closure is stored in a table and called after filled has returned, so it must copy the
    // parameters. For root only the pointer is copied, which is why callers pass string literals.
    return [=] {
        return kez::test::write(mode, [&](struct soap *s) {
            T record;
            // The reset comes before fill. It puts the members into their default state, so that
            // fill names only what a case is about; run afterwards, it would wipe out what fill
            // had set.
            reset(s, &record);
            fill(record);
            // The status of put is passed on as the result of the callback, so that write learns
            // of a serialization error.
            return put(s, &record, root, "");
        });
    };
}

// Pastes the type name onto the names of the generated functions, so T has to be the exact record
// identifier, not an alias. Naming T explicitly also lets a lambda convert to std::function, which
// deduction would not allow. The preprocessor splits arguments at commas that only braces enclose,
// so a fill body must not contain one outside parentheses.
#define FILLED(mode, T, root, fill) filled<T>(mode, root, soap_put_##T, soap_default_##T, fill)

// Pins down how the writer treats null pointers: a required member becomes an empty element, an
// optional one is left out, and neither is marked with a nil attribute. The documents produced
// this way need not satisfy the strict reader.
TEST(DavuDictionary, NullRequiredMembersAreWrittenEmptyWithoutNil)
{
    // Static, so that the lambdas below can name it without a capture and so that the pointer
    // stored in the record is still good when the record is written. The expected XPath shows the
    // mapping: 3 is written as DHCPv4 and 7 as autoIP.
    static int codes[] = {3, 7};
    // An optional enumeration is held by pointer, with null meaning absent, so the value needs a
    // variable to point at. Code 1 is written as drop.
    static int drop = 1;
    // Built once by a lambda called on the spot, because the record must outlive the fill function
    // that stores its address.
    static dd__ScheduledOff off = [] {
        dd__ScheduledOff o;
        // Code 1 comes out as the text disabled, which the XPath of the scheduled case looks for.
        o.dd__AutoOffTimeSetting = 1;
        return o;
    }();
    // In the XPath expressions, not(node()) asks for an element with neither text nor children,
    // and count(*)=1 rules out siblings, which proves that the null optional members were omitted.
    // In the job size case both rules meet: the null counter is written empty, while the code 3
    // beside it is written as one.
    struct {
        const char *name;
        // Deferred writing: the table only stores the recipe, and the record is created and
        // serialized when the loop calls it.
        std::function<std::string()> write;
        const char *xpath;  // over the written document, selects one node
    } cases[] = {
        {"pen stalls: only an empty stall number",
         FILLED(MODE_DAVU_STRICT, dd__UsageByPenStall, "dd:UsageByPenStall", [](dd__UsageByPenStall &) {}),
         "/*[count(*)=1]/dd:PenStallNumber[not(node())]"},
        {"scheduled on empty after the whole scheduled off",
         FILLED(MODE_DAVU_STRICT, dd__ScheduledOffScheduledOnTime, "dd:ScheduledOffScheduledOnTime",
                [](dd__ScheduledOffScheduledOnTime &r) { r.dd__ScheduledOff_ = &off; }),
         "/*/dd:ScheduledOff[dd:AutoOffTimeSetting='disabled']/following-sibling::dd:ScheduledOn[not(node())]"},
        {"job size still writes its code",
         FILLED(MODE_DAVU_STRICT, dd__UsageByJobSize, "dd:UsageByJobSize",
                [](dd__UsageByJobSize &r) { r.dd__PagesPerJob_ = 3; }),
         "/*[dd:TotalImpressions[not(node())]][dd:PagesPerJob='one']"},
        {"address priority 3, 7",
         FILLED(MODE_IO_STRICT, dd__IPv4AutoAssignmentPriority, "dd:IPv4AutoAssignmentPriority",
                [](dd__IPv4AutoAssignmentPriority &r) {
                    // The length and the array pointer belong together. The writer relies on this
                    // count, so it must not exceed the number of elements in codes, which is two.
                    r.__sizeConfigMethod = 2;
                    // The array is borrowed, not copied here. The positions [1] and [2] in the
                    // expected XPath check that its order is kept.
                    r.dd__ConfigMethod_ = codes;
                }),
         "/*[dd:ConfigMethod[1]='DHCPv4'][dd:ConfigMethod[2]='autoIP'][count(*)=2]"},
        {"wired enterprise with only its failure action",
         FILLED(MODE_IO_STRICT, dd__WiredEnterprise, "dd:WiredEnterprise",
                [](dd__WiredEnterprise &r) { r.dd__AuthFailureAction = &drop; }),
         "/*[count(*)=1][dd:AuthFailureAction='drop']"},
        {"a counter without a value keeps its PEID",
         FILLED(MODE_DAVU_STRICT, dd__IntegerCounter, "dd:IntegerCounter",
                [](dd__IntegerCounter &r) { r.PEID = (char *)"pe"; }),
         "/*[@PEID='pe'][not(node())]"},
        {"a recipient without address",
         FILLED(MODE_IO_STRICT, dd__EmailAddressDisplay, "dd:EmailAddressDisplay", [](dd__EmailAddressDisplay &) {}),
         "/*[count(*)=1]/dd:EmailAddress[not(node())]"},
        {"a pair without value",
         FILLED(MODE_IO_STRICT, dd__KeyValuePair, "dd:KeyValuePair", [](dd__KeyValuePair &r) { r.dd__Key = (char *)"k"; }),
         "/*[dd:Key='k']/dd:ValueString[not(node())]"},
    };
    for (const auto &c : cases) {
        std::string out = c.write();
        // XPath does not take over the prefixes of the document, so dd has to be bound again for
        // the queries.
        kez::test::XmlDoc d(out, {{"dd", dd_ns.c_str()}});
        // Queries on a document that does not parse would say nothing, hence an assertion with the
        // parser's message.
        ASSERT_TRUE(d.ok()) << c.name << ": " << d.error();
        // The XPath carries all the conditions as predicates, so one match means that they all
        // hold, and zero that at least one failed.
        EXPECT_EQ(d.count(c.xpath), 1) << c.name << "\n" << out;
        // A plain text search, which finds the attribute under whatever prefix. It also means that
        // no name or value used in the cases may contain these three letters.
        EXPECT_EQ(out.find("nil"), std::string::npos) << c.name;
    }
}

// Reads the same document in two strict modes and a lenient one. The rows that expect 0 everywhere
// matter as much as the failing ones: an empty version and a wired enterprise with only its
// failure action show that the strict reader does not demand optional members.
TEST(DavuDictionary, StrictReadingDemandsTheOccurrences)
{
    struct {
        const char *name;
        Binding binding;
        std::string root, body;
        // The expected gSOAP error codes, 0 for success. Too few or too many entries of a counted
        // element give SOAP_OCCURS. A second copy of a single-valued element gives
        // SOAP_TAG_MISMATCH instead: the first date has filled the member, so the second matches
        // nothing that is still open.
        int strict, lenient;
    } cases[] = {
        {"three sides", BINDING(dd__DigitalStorageConfig), "dd:DigitalStorageConfig",
         capacity + "<dd:DigitalStorageTypeEnum>ram</dd:DigitalStorageTypeEnum>"
                    "<dd:Sides>a</dd:Sides><dd:Sides>b</dd:Sides><dd:Sides>c</dd:Sides>",
         SOAP_OCCURS, 0},
        {"no side", BINDING(dd__DigitalStorageConfig), "dd:DigitalStorageConfig",
         capacity + "<dd:DigitalStorageTypeEnum>ram</dd:DigitalStorageTypeEnum>", SOAP_OCCURS, 0},
        {"no language", BINDING(dd__AvailableLanguages), "dd:AvailableLanguages", "", SOAP_OCCURS, 0},
        {"recipient without address", BINDING(dd__ToAddresses), "dd:ToAddresses",
         "<dd:ToAddress><dd:DisplayName>A</dd:DisplayName></dd:ToAddress>", SOAP_OCCURS, 0},
        {"empty address priority", BINDING(dd__IPv4AutoAssignmentPriority), "dd:IPv4AutoAssignmentPriority", "",
         SOAP_OCCURS, 0},
        {"wired enterprise with only its failure action", BINDING(dd__WiredEnterprise), "dd:WiredEnterprise",
         "<dd:AuthFailureAction>allow</dd:AuthFailureAction>", 0, 0},
        {"job size without its code", BINDING(dd__UsageByJobSize), "dd:UsageByJobSize", counter, SOAP_OCCURS, 0},
        {"scheduled on missing", BINDING(dd__ScheduledOffScheduledOnTime), "dd:ScheduledOffScheduledOnTime",
         "<dd:ScheduledOff><dd:AutoOffTimeSetting>enabled</dd:AutoOffTimeSetting></dd:ScheduledOff>", SOAP_OCCURS, 0},
        {"an empty version", BINDING(dd__Version), "dd:Version", "", 0, 0},
        {"a second version date", BINDING(dd__Version), "dd:Version", "<dd:Date>a</dd:Date><dd:Date>b</dd:Date>",
         SOAP_TAG_MISMATCH, 0},
    };
    for (const auto &c : cases) {
        std::string text = doc(c.root, c.body);
        // Both strict modes must give the same answer, since the occurrence rules hang on
        // strictness and not on what else distinguishes the two modes. These are expectations, so
        // one run reports all deviating rows.
        EXPECT_EQ(c.binding.trip(MODE_IO_STRICT, c.root, text).error, c.strict) << c.name;
        EXPECT_EQ(c.binding.trip(MODE_DAVU_STRICT, c.root, text).error, c.strict) << c.name;
        // Leniently the same faults are tolerated: missing members stay at their defaults, and an
        // element that nothing can take is skipped.
        Trip lenient = c.binding.trip(MODE_DAVU_LENIENT, c.root, text);
        EXPECT_EQ(lenient.error, c.lenient) << c.name;
    }
    // Leniently the three sides are all kept.
    std::string three = doc("dd:DigitalStorageConfig", capacity + "<dd:DigitalStorageTypeEnum>ram</dd:DigitalStorageTypeEnum>"
                                                                  "<dd:Sides>a</dd:Sides><dd:Sides>b</dd:Sides><dd:Sides>c</dd:Sides>");
    Trip lenient = BINDING(dd__DigitalStorageConfig).trip(MODE_DAVU_LENIENT, "dd:DigitalStorageConfig", three);
    // The error code 0 in the table would not reveal a reader that silently drops the third side.
    // Comparing the trees does.
    EXPECT_EQ(kez::test::tree_difference(three, lenient.written), "");
}

// ---- the default record of every root --------------------------------------------------------------------

struct SweepRow {
    // The qualified name of the root element. The part after the colon is what the test expects as
    // the local name in the output.
    const char *root;
    Binding binding;
    // Compared as prefixed names, so the prefix must be the one the writer uses. An empty list
    // means that the root has no child elements at all.
    std::vector<std::string> required;  // the children of the default record, in order
    int read_mode;                      // the word the record is read in; 0 when only written
    // Not 0 where a default record breaks the strict rules. The default IPv4AutoAssignmentPriority
    // has no method, is written as an empty element, and is then refused in its strict mode with
    // SOAP_OCCURS.
    int read_error;                     // of reading the default record back
};

// Together with each root this lists what its default record cannot leave out. Making a member
// required or optional changes the list here. The modes matter too: an empty AvailableLanguages is
// read back without error only because its row is lenient, as the strict reader wants at least one
// language.
std::vector<SweepRow> sweep_rows()
{
    // Here usage is 0, which marks a row as written only, whereas the constant of the same name in
    // round_trips is a strict mode. The product rows are read leniently and most network rows
    // strictly.
    const int product_body = MODE_DAVU_LENIENT, network_body = MODE_IO_STRICT, usage = 0;
    return {
        {"davu:DiscoveryTree", BINDING(davu__DiscoveryTree), {"dd:Version"}, 0, 0},
        {"dd:Version", BINDING(dd__Version), {}, MODE_DAVU_STRICT, 0},
        {"dd:ValueWithUnit", BINDING(dd__ValueWithUnit), {"dd:ValueFloat", "dd:Unit"}, MODE_DAVU_STRICT, 0},
        {"dd:IntegerCounter", BINDING(dd__IntegerCounter), {}, product_body, 0},
        {"dd:CountryAndRegionName", BINDING(dd__CountryAndRegionName), {}, product_body, 0},
        {"dd:PCL5Impressions", BINDING(dd__PCL5Impressions), {}, usage, 0},
        {"dd:UsageByQuality", BINDING(dd__UsageByQuality), {}, usage, 0},
        {"dd:UsageByJobSize", BINDING(dd__UsageByJobSize), {"dd:TotalImpressions", "dd:PagesPerJob"}, usage, 0},
        {"dd:UsageByTimeInterval", BINDING(dd__UsageByTimeInterval), {"dd:JobCount", "dd:JobDuration"}, usage, 0},
        {"dd:UsageByTrayType", BINDING(dd__UsageByTrayType), {}, usage, 0},
        {"dd:UsageByMarkingAgentCount", BINDING(dd__UsageByMarkingAgentCount),
         {"dd:MarkingAgentCount", "dd:MarkingAgentCountType"}, usage, 0},
        {"dd:PenStall", BINDING(dd__PenStall), {"dd:PenStallValue"}, usage, 0},
        {"dd:UsageByPenStall", BINDING(dd__UsageByPenStall), {"dd:PenStallNumber"}, usage, 0},
        {"dd:RefilledCount", BINDING(dd__RefilledCount), {"dd:CounterfeitRefilledCount", "dd:GenuineRefilledCount"},
         usage, 0},
        {"dd:AutoOffAutoOn", BINDING(dd__AutoOffAutoOn), {}, product_body, 0},
        {"dd:AutoOffDelay", BINDING(dd__AutoOffDelay), {}, product_body, 0},
        {"dd:AutoOnEvents", BINDING(dd__AutoOnEvents), {}, product_body, 0},
        {"dd:AutoOffAutoOnTime", BINDING(dd__AutoOffAutoOnTime), {}, product_body, 0},
        {"dd:AutoOffAutoOnDaysOfWeek", BINDING(dd__AutoOffAutoOnDaysOfWeek), {}, product_body, 0},
        {"dd:ScheduledOffScheduledOnTime", BINDING(dd__ScheduledOffScheduledOnTime),
         {"dd:ScheduledOff", "dd:ScheduledOn"}, product_body, 0},
        {"dd:ScheduledOff", BINDING(dd__ScheduledOff), {"dd:AutoOffTimeSetting"}, product_body, 0},
        {"dd:ScheduledOn", BINDING(dd__ScheduledOn), {"dd:AutoOnTimeSetting"}, product_body, 0},
        {"dd:AutoOffTimeAndDaySetting", BINDING(dd__AutoOffTimeAndDaySetting), {"dd:AutoOffTimeValue"}, product_body, 0},
        {"dd:AutoOnTimeAndDaySetting", BINDING(dd__AutoOnTimeAndDaySetting), {"dd:AutoOnTimeValue"}, product_body, 0},
        {"dd:BoardInfo", BINDING(dd__BoardInfo), {"dd:BoardTypeEnum", "dd:ModelNumber"}, product_body, 0},
        {"dd:Capacity", BINDING(dd__Capacity), {"dd:MaxCapacity", "dd:Unit"}, product_body, 0},
        {"dd:DigitalStorageConfig", BINDING(dd__DigitalStorageConfig), {"dd:Capacity", "dd:DigitalStorageTypeEnum"},
         product_body, 0},
        {"dd:MemorySlot", BINDING(dd__MemorySlot), {"dd:DigitalStorageTypeEnum"}, product_body, 0},
        {"dd:AvailableLanguages", BINDING(dd__AvailableLanguages), {}, product_body, 0},
        {"dd:Manufacturer", BINDING(dd__Manufacturer), {"dd:Name"}, product_body, 0},
        {"dd:DomainNameConfig", BINDING(dd__DomainNameConfig), {}, network_body, 0},
        {"dd:IPv4AutoAssignmentPriority", BINDING(dd__IPv4AutoAssignmentPriority), {}, network_body, SOAP_OCCURS},
        {"dd:Protocols802.1x", BINDING(dd__Protocols802_x002e1x), {}, network_body, 0},
        {"dd:WPA2Enterprise", BINDING(dd__WPA2Enterprise), {}, network_body, 0},
        {"dd:WiredEnterprise", BINDING(dd__WiredEnterprise), {}, network_body, 0},
        {"dd:SNMPConfigWithVersion", BINDING(dd__SNMPConfigWithVersion), {}, network_body, 0},
        {"dd:SNMPv3", BINDING(dd__SNMPv3), {}, network_body, 0},
        {"dd:KeyValuePair", BINDING(dd__KeyValuePair), {"dd:Key", "dd:ValueString"}, 0, 0},
        {"dd:EmailAddressDisplay", BINDING(dd__EmailAddressDisplay), {"dd:EmailAddress"}, network_body, 0},
        {"dd:ToAddresses", BINDING(dd__ToAddresses), {}, network_body, 0},
        {"dd:FileNameSupportedMacros", BINDING(dd__FileNameSupportedMacros), {}, network_body, 0},
        {"io:IoConfig", BINDING(io__IoConfig), {}, MODE_IOCONFIG_STRICT, 0},
        {"io:Profile", BINDING(io__Profile), {}, network_body, 0},
        {"io:Protocols", BINDING(io__Protocols), {}, 0, 0},
        {"io:WpsSession", BINDING(io__WpsSession), {}, network_body, 0},
        {"io:NetworkStats", BINDING(io__NetworkStats), {}, 0, 0},
        {"io:Adapter", BINDING(io__Adapter), {"io:HardwareConfig"}, network_body, 0},
        {"io:Adapters", BINDING(io__Adapters), {}, 0, 0},
        {"io:WifiNetworks", BINDING(io__WifiNetworks), {}, 0, 0},
        {"io:ClientList", BINDING(io__ClientList), {}, 0, 0},
        {"io:VsaCodes", BINDING(io__VsaCodes), {"wifi:VsaVersion"}, 0, 0},
        {"prdcfgdyn2:ProductConfigDyn", BINDING(prdcfgdyn2__ProductConfigDyn), {}, product_body, 0},
        {"prdservicedyn:ProductServiceDyn", BINDING(prdservicedyn__ProductServiceDyn), {}, MODE_DAVU_STRICT, 0},
        {"psdyn:ProductStatusDyn", BINDING(psdyn__ProductStatusDyn), {"psdyn:AlertTable"}, product_body, 0},
        {"pudyn:ProductUsageDyn", BINDING(pudyn__ProductUsageDyn), {"dd:Version"}, usage, 0},
        {"nadyn:NetAppsDyn", BINDING(nadyn__NetAppsDyn), {}, network_body, 0},
        {"nasdyn:NetAppsSecureDyn", BINDING(nasdyn__NetAppsSecureDyn), {}, network_body, 0},
        {"ts:SNTPSync", BINDING(ts__SNTPSync), {}, network_body, 0},
        {"ts:SyncSetting", BINDING(ts__SyncSetting), {}, 0, 0},
        {"ts:RTCSetting", BINDING(ts__RTCSetting), {}, network_body, 0},
        {"ts:SupportedTimeZones", BINDING(ts__SupportedTimeZones), {}, 0, 0},
        {"ev:EventTable", BINDING(ev__EventTable), {"dd:Version"}, MODE_DAVU_LENIENT, 0},
        {"ev:SupportedEventList", BINDING(ev__SupportedEventList), {}, MODE_DAVU_LENIENT, 0},
        {"wus:WalkupScanToCompDestinations", BINDING(wus__WalkupScanToCompDestinations), {}, MODE_UTF8_LENIENT, 0},
        {"wus:WalkupScanToCompDestination", BINDING(wus__WalkupScanToCompDestination),
         {"dd3:Hostname", "wus:LinkType"}, MODE_UTF8_LENIENT, 0},
        {"wus:WalkupScanToCompCaps", BINDING(wus__WalkupScanToCompCaps), {}, MODE_DAVU_LENIENT, 0},
        {"wus:WalkupScanToCompEvent", BINDING(wus__WalkupScanToCompEvent), {"wus:WalkupScanToCompEventType"}, 0, 0},
        {"spts:SharePointService", BINDING(spts__SharePointService), {}, MODE_BODY_STRICT, 0},
        {"spts:TestResult", BINDING(spts__TestResult), {}, 0, 0},
        {"folder:PredefinedJobs", BINDING(folder__PredefinedJobs), {}, 0, 0},
        {"folder:PredefinedJob", BINDING(folder__PredefinedJob), {}, MODE_BODY_STRICT, 0},
        {"susb:SendUSBServiceDyn", BINDING(susb__SendUSBServiceDyn), {}, MODE_BODY_STRICT, 0},
        {"susb:PredefinedJobs", BINDING(susb__PredefinedJobs), {}, 0, 0},
        {"susb:PredefinedJob", BINDING(susb__PredefinedJob), {}, MODE_BODY_STRICT, 0},
    };
}

// Guards the frame that the documents share: the XML declaration, the namespace declarations on
// the root, the root name, the required children, and the absence of gSOAP's own attributes. Where
// a row names a read mode, the output is also fed back to the reader.
TEST(DavuSweep, EveryRootWritesItsDefaultRecord)
{
    for (const SweepRow &row : sweep_rows()) {
        // Adds the root to the failure messages inside the loop, since several checks below print
        // only the document or nothing.
        SCOPED_TRACE(row.root);
        // The expectations do not depend on the mode, so the default record must come out with the
        // same structure in both.
        for (int mode : {MODE_DAVU_STRICT, MODE_IO_STRICT}) {
            std::string out = row.binding.write_default(mode, row.root);
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix. The line break after the declaration is part of what is required.
            ASSERT_EQ(out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << out;
            kez::test::XmlDoc d(out, {{"dd", dd_ns.c_str()}, {"davu", davu_ns.c_str()}});
            ASSERT_TRUE(d.ok()) << d.error() << "\n" << out;
            // Counts the namespaces in scope on the root. The prefix xml is left out because XPath
            // supplies it for any element without a declaration. The number is the same for all
            // roots, so adding a namespace to the writer's table means changing it here.
            EXPECT_EQ(d.count("/*/namespace::*[name()!='xml']"), 43);
            // For dd:Version the colon is at index 2, so the text from index 3 on, Version,
            // remains. A name without a colon would be kept whole, as npos + 1 wraps around to 0.
            std::string local = std::string(row.root).substr(std::string(row.root).find(':') + 1);
            EXPECT_EQ(d.text("local-name(/*)"), local);
            std::vector<std::string> children;
            int n = d.count("/*/*");
            // XPath positions start at 1, so the loop runs from 1 up to and including n.
            for (int i = 1; i <= n; ++i)
                children.push_back(d.text("name(/*/*[" + std::to_string(i) + "])"));
            // Comparing whole vectors checks the number, the names and the order of the children
            // in one step.
            EXPECT_EQ(children, row.required) << out;
            // Looks through the whole document, ignoring prefixes, for the nil, type and id
            // attributes that gSOAP can add. A plain id counts as well, so the default Capacity
            // must leave its own id attribute out.
            EXPECT_EQ(d.count("//@*[local-name()='nil' or local-name()='type' or local-name()='id']"), 0) << out;
            // Without a read mode the row ends here; 0 is a marker and is never passed to the
            // reader.
            if (row.read_mode) {
                // The mode of reading is fixed by the row and may differ from the one just used
                // for writing, so output from both writing modes must be readable in it. Only the
                // error code is checked; the round trip tests compare the content.
                EXPECT_EQ(row.binding.trip(row.read_mode, row.root, out).error, row.read_error) << out;
            }
        }
    }
}

}  // namespace
