// The time service and network applications against the device-program stand-in: documents
// parsed back namespace-aware from the parameter records laid out at their offsets, the PUTs
// judged by the records and the network-server messages the device received, and the time PUT
// over HTTP with and without the administrator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/records.hpp"
#include "davu_host_fixture.hpp"
#include "davuparser.h"
#include "io_test_support.hpp"
#include "namespace_hosts.h"
#include "network_applications.h"
#include "platform/kvcc/kvcc.h"
#include "product_fixture.hpp"
#include "time_service.h"
#include "xpath.hpp"

namespace {

using namespace kez::test;

// The pieces are joined as adjacent string literals, so path must itself be a literal and start
// with a slash. For instance "/dictionaries/2009/04/06" lands directly behind
// "/schemas/imaging/con".
#define KEZ_TS_NS(path) "http://" KEZ_NS_HOST "/schemas/imaging/con" path
const char kNsTs[] = KEZ_TS_NS("/davu/timeservice/2014/08/18");
const char kNsDd3[] = KEZ_TS_NS("/dictionaries/2009/04/06");
const char kNsNadyn[] = KEZ_TS_NS("/davu/netappdyn/2009/06/24");
const char kNsNasdyn[] = KEZ_TS_NS("/davu/netappsecdyn/2012/11/15");

// Wraps the members in a root element that declares five prefixes, so a test can use ts, dd, dd3,
// nadyn and nasdyn freely. root is the prefixed name, such as "ts:RTCSetting", and closes the
// element too. The members go in unescaped: a literal ampersand must already be written as &amp;
// by the caller.
std::string body(const char *root, const std::string &members)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + root + " xmlns:ts=\"" + kNsTs +
           "\" xmlns:dd=\"" + kNsDd + "\" xmlns:dd3=\"" + kNsDd3 + "\" xmlns:nadyn=\"" + kNsNadyn +
           "\" xmlns:nasdyn=\"" + kNsNasdyn + "\">" + members + "</" + root + ">";
}

// A record of a parameter kind as the device keeps it.
struct Record {
    // A private copy: changing it does nothing on the device until store() writes it back, and a
    // PUT made later does not show in it.
    std::vector<uint8_t> bytes;
    // Reads four bytes, low byte first. The offset is not checked here, so at + 4 must stay within
    // the record.
    int number(size_t at) const { return (int)kez::le32(bytes.data() + at); }
    // Unlike the other accessors this one is range checked, since at() throws on an offset past
    // the end.
    int byte(size_t at) const { return bytes.at(at); }
    // Copies up to the first zero byte, so the field needs a terminator inside the record. An
    // empty field gives an empty string.
    std::string text(size_t at) const { return std::string((const char *)bytes.data() + at); }
    void set(size_t at, int value) { kez::put_le32(bytes.data() + at, (uint32_t)value); }
};

// The stand-in with the static documents installed, and the library talking to it.
class TimeNetApps : public ProductSim {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp leaves only that function, so the failure flag has
        // to be looked at here before fd is handed to the library.
        ProductSim::SetUp();
        if (!HasFatalFailure())
            DAVU_Init(fd);
    }
    // Reads a whole record afresh. The size has to belong to the kind, which the two helpers below
    // take care of. A failed read is reported but does not stop the test, which then goes on with
    // the buffer that began as zeros.
    Record record(int kind, int size)
    {
        Record r{std::vector<uint8_t>((size_t)size, 0)};
        EXPECT_EQ(kvcc_read_h1_parameter(fd, r.bytes.data(), size, kind), 0);
        return r;
    }
    Record time_record() { return record(KVCC_PARAM_TIME, KVCC_PARAM_TIME_SIZE); }
    Record network_record() { return record(KVCC_PARAM_NETWORK, KVCC_PARAM_NETWORK_SIZE); }
    // Replaces the complete record, so tests read one first, change a few fields and store it back
    // to keep the rest. The assertion ends only this function: a caller carries on after a failed
    // store.
    void store(int kind, const Record &r)
    {
        ASSERT_EQ(kvcc_write_h1_parameter(fd, r.bytes.data(), (int)r.bytes.size(), kind), 0);
    }

};

// ---- the time service ----------------------------------------------------------------------------

TEST(TimeZoneSuffix, SignHoursAndMinutes)
{
    // Zero takes the minus sign, so plus is for offsets above zero. Hours and minutes both come
    // from the magnitude: -330 is 5 times 60 plus 30 and must give "-05:30", with no second sign
    // in the minutes. 1 checks the zero padding, and 840 gives 14 hours.
    const struct {
        int minutes;
        const char *text;
    } rows[] = {{-300, "-05:00"}, {330, "+05:30"}, {0, "-00:00"}, {-330, "-05:30"}, {1, "+00:01"}, {840, "+14:00"}};
    for (const auto &r : rows) {
        char buf[16];
        FormratTZStr(buf, r.minutes);
        EXPECT_STREQ(buf, r.text) << r.minutes;
    }
}

TEST_F(TimeNetApps, SupportedTimeZonesListsAll108WhateverTheCount)
{
    // One count lies below 108 and one above, so a builder that used the stored count would list
    // too few zones or run past the table, and fail either way.
    for (int count : {5, 200}) {
        Record r = time_record();
        r.set(0, count);
        store(KVCC_PARAM_TIME, r);
        // The prefixes are bound here by namespace address, so the paths match whatever prefixes
        // the document itself uses.
        XmlDoc x(document(DAVU_GetTimeServiceSupportedTimeZones), {{"ts", kNsTs}, {"dd", kNsDd}});
        ASSERT_TRUE(x.ok()) << x.error();
        const std::string zone = "/ts:SupportedTimeZones/ts:TimeZoneInformation";
        EXPECT_EQ(x.count(zone), 108) << count;
        // entry is an XPath position, which counts from 1: the first, the sixteenth and the last
        // zone. The offsets are the names' hours in minutes, such as -5 times 60 for -300. The
        // name with an ampersand also shows that the builder escapes it, as the document would not
        // parse otherwise.
        const struct {
            int entry;
            const char *name;
            const char *offset;
            const char *dst;
        } rows[] = {{1, "(GMT-12:00) International Date Line West", "-720", "disabled"},
                    {16, "(GMT-05:00) Eastern Time (US & Canada)", "-300", "enabled"},
                    {108, "(GMT+14:00) Kiritimati Island", "840", "disabled"}};
        for (const auto &row : rows) {
            const std::string e = zone + "[" + std::to_string(row.entry) + "]/";
            EXPECT_EQ(x.text(e + "ts:TimeZoneName"), row.name) << row.entry;
            EXPECT_EQ(x.text(e + "ts:Name"), row.name) << row.entry;
            EXPECT_EQ(x.text(e + "dd:OffsetMinutes"), row.offset) << row.entry;
            EXPECT_EQ(x.text(e + "ts:DstSettings/ts:State"), row.dst) << row.entry;
        }
        // Eastern Time's rule from its entry's bytes: second Sunday of March to first of November.
        const std::string start = zone + "[16]/ts:DstSettings/ts:DstStart/";
        // DayCount holds which Sunday of the month is meant, not a date: 2 for the second one in
        // March, and 1 below for the first in November.
        EXPECT_EQ(x.text(start + "dd:DayCount"), "2");
        EXPECT_EQ(x.text(start + "ts:Hours"), "2");
        EXPECT_EQ(x.text(zone + "[16]/ts:DstSettings/ts:DstEnd/dd:DayCount"), "1");
    }
}

TEST_F(TimeNetApps, ClockDocumentFromTheRecord)
{
    Record r = time_record();
    // 3556 holds the zone's code and 3560 its offset in minutes. The document takes the zone's
    // name from the code but the offset from its own field, which is why 330 is expected beside
    // the Eastern Time name in the second round.
    r.set(3556, 116);
    r.set(3552, 0x12345678);  // another process's pointer: never followed
    for (int offset : {-300, 330}) {
        r.set(3560, offset);
        store(KVCC_PARAM_TIME, r);
        char day_before[16], day_after[16];
        // The clock is read on both sides of the call, so a run that crosses midnight may match
        // either day.
        const time_t before = std::time(nullptr);
        const std::string text = document(DAVU_GetTimeServiceRTCSetting);
        const time_t after = std::time(nullptr);
        struct tm t{};
        // The date is compared in the local time of the test process for both offsets, so the
        // stored offset is expected to set the suffix without moving the clock reading.
        std::strftime(day_before, sizeof day_before, "%Y-%m-%d", localtime_r(&before, &t));
        std::strftime(day_after, sizeof day_after, "%Y-%m-%d", localtime_r(&after, &t));
        XmlDoc x(text, {{"ts", kNsTs}, {"dd", kNsDd}});
        ASSERT_TRUE(x.ok()) << x.error();
        const std::string stamp = x.text("/ts:RTCSetting/ts:TimeStamp");
        char suffix[16];
        FormratTZStr(suffix, offset);
        EXPECT_TRUE(std::regex_match(stamp, std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d")))
            << stamp;
        // Date, T and time take 10 + 1 + 8 = 19 characters, so the suffix starts at index 19.
        EXPECT_EQ(stamp.substr(19), suffix);
        EXPECT_TRUE(stamp.compare(0, 10, day_before) == 0 || stamp.compare(0, 10, day_after) == 0) << stamp;
        const std::string zone = "/ts:RTCSetting/ts:CurrentTimeZone/";
        EXPECT_EQ(x.text(zone + "ts:Name"), "(GMT-05:00) Eastern Time (US & Canada)");
        EXPECT_EQ(x.text(zone + "dd:OffsetMinutes"), std::to_string(offset));
        EXPECT_EQ(x.text(zone + "ts:DstSettings/ts:State"), "enabled");
        EXPECT_EQ(x.text(zone + "ts:DstSettings/dd:DstOffsetMinutes"), "60");
    }
}

// The numbers are picked to show where each lands. DayCount 261 is 256 + 5 and does not fit the
// one byte it is stored in, and the two boundaries differ in all four members, so swapping them
// would be noticed.
const char kClockWithDst[] =
    "<ts:TimeStamp>2020-01-01T00:00:00+01:00</ts:TimeStamp><ts:CurrentTimeZone>"
    "<ts:TimeZoneName>(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna</ts:TimeZoneName>"
    "<ts:Name>not kept</ts:Name><dd:OffsetMinutes>60</dd:OffsetMinutes><ts:DstSettings><ts:State>enabled</ts:State>"
    "<ts:DstStart><dd:DayCount>261</dd:DayCount><ts:Day>0</ts:Day><ts:Month>2</ts:Month><ts:Hours>2</ts:Hours></ts:DstStart>"
    "<ts:DstEnd><dd:DayCount>5</dd:DayCount><ts:Day>6</ts:Day><ts:Month>9</ts:Month><ts:Hours>3</ts:Hours></ts:DstEnd>"
    "</ts:DstSettings></ts:CurrentTimeZone>";

TEST_F(TimeNetApps, ClockPutSendsARecordOfItsMembersOnly)
{
    ASSERT_EQ(DAVU_PutTimeServiceRTCSetting(body("ts:RTCSetting", kClockWithDst).c_str()), 0) << sim.log();
    Record r = time_record();
    // The zone's name was looked up and became its code. Codes are not positions in the list:
    // Eastern Time is the sixteenth entry but has code 116.
    EXPECT_EQ(r.number(3556), 4);
    EXPECT_EQ(r.number(3560), 60);
    EXPECT_EQ(r.number(3564), 1);
    // Each boundary takes four bytes in the order day count, day, month, hours, with the start at
    // 3572 and the end at 3576. 261 is 0x105, of which the byte 5 remains.
    const std::vector<int> bounds = {r.byte(3572), r.byte(3573), r.byte(3574), r.byte(3575),
                                     r.byte(3576), r.byte(3577), r.byte(3578), r.byte(3579)};
    EXPECT_EQ(bounds, (std::vector<int>{5, 0, 2, 2, 5, 6, 9, 3}));  // the day count's low byte
    EXPECT_EQ(r.number(3552), 0) << "the name is not stored";
    // The record carries nothing else: the SNTP settings went with it; the zone table stays.
    EXPECT_EQ(r.number(3028), 0);
    // The server address is empty because this PUT sends a record built from its own members
    // instead of changing the stored one.
    EXPECT_EQ(r.text(3228), "");
    // The table starts after a four-byte count and has 28 bytes per zone, so 4 + 28 * 15 + 8 = 432
    // is the offset field of the sixteenth zone, Eastern Time. Its -300 shows the table outlived
    // the write.
    EXPECT_EQ(r.number(4 + 28 * 15 + 8), -300);

    // Daylight saving disabled without boundaries stores zeros there.
    ASSERT_EQ(DAVU_PutTimeServiceRTCSetting(
                  body("ts:RTCSetting", "<ts:CurrentTimeZone><ts:TimeZoneName>116</ts:TimeZoneName>"
                                        "<ts:DstSettings><ts:State>disabled</ts:State></ts:DstSettings>"
                                        "</ts:CurrentTimeZone>")
                      .c_str()),
              0);
    r = time_record();
    // A TimeZoneName made of digits is taken as the code itself.
    EXPECT_EQ(r.number(3556), 116);
    EXPECT_EQ(r.number(3564), 0);
    // Read as one number, the four boundary bytes must all be zero. The PUT before left 5, 0, 2, 2
    // here, so leftovers would show.
    EXPECT_EQ(r.number(3572), 0);
    EXPECT_EQ(r.number(3576), 0);
}

// LastSyncTime is left out on purpose of the round trip: the test below puts that time straight
// into the record to check how it is written out.
const char kSntp[] =
    "<ts:State>enabled</ts:State><ts:SyncStatus><ts:SyncState>2</ts:SyncState>"
    "<ts:LastSyncServerAddress>10.0.0.5</ts:LastSyncServerAddress></ts:SyncStatus>"
    "<ts:SyncSetting><ts:ActionType>2</ts:ActionType><ts:ServerAddress>time.example.net</ts:ServerAddress>"
    "<ts:ServerPort>1123</ts:ServerPort><ts:SyncInterval><ts:LeaseTime>12</ts:LeaseTime>"
    "<ts:TimeUnits>1</ts:TimeUnits></ts:SyncInterval></ts:SyncSetting>";

TEST_F(TimeNetApps, SntpPutAndGetRoundTrip)
{
    ASSERT_EQ(DAVU_PutTimeServiceSNTPSync(body("ts:SNTPSync", kSntp).c_str()), 0) << sim.log();
    Record r = time_record();
    EXPECT_EQ(r.number(3028), 1);
    EXPECT_EQ(r.number(3032), 2);
    EXPECT_EQ(r.text(3036), "10.0.0.5");
    // The four numbers of the setting lie together from 3212 to 3224 with the address behind them
    // at 3228. In the XML the address comes second, so the record's order is not the document's.
    EXPECT_EQ(r.number(3212), 2);
    EXPECT_EQ(r.text(3228), "time.example.net");
    EXPECT_EQ(r.number(3216), 1123);
    EXPECT_EQ(r.number(3220), 12);
    EXPECT_EQ(r.number(3224), 1);

    // The last synchronisation at 3,168 with the offset's suffix.
    const int last[] = {36, 45, 12, 18, 7, 114, 1, 229, 0};
    // Nine four-byte numbers in the order of struct tm, from seconds to the daylight flag. Month 7
    // counts from 0 and is August, and year 114 counts from 1900 and is 2014.
    for (int k = 0; k < 9; ++k)
        r.set(3168 + 4 * k, last[k]);
    // The offset only adds "+05:30" to the text. The hour stays 12 as stored and is not shifted by
    // it.
    r.set(3560, 330);
    store(KVCC_PARAM_TIME, r);
    XmlDoc x(document(DAVU_GetTimeServiceSNTPSync), {{"ts", kNsTs}});
    ASSERT_TRUE(x.ok()) << x.error();
    EXPECT_EQ(x.text("/ts:SNTPSync/ts:State"), "enabled");
    EXPECT_EQ(x.text("/ts:SNTPSync/ts:SyncStatus/ts:LastSyncTime"), "2014-08-18T12:45:36+05:30");
    EXPECT_EQ(x.text("/ts:SNTPSync/ts:SyncStatus/ts:LastSyncServerAddress"), "10.0.0.5");
    const std::string s = "/ts:SNTPSync/ts:SyncSetting/";
    EXPECT_EQ(x.text(s + "ts:ServerAddress"), "time.example.net");
    EXPECT_EQ(x.text(s + "ts:ServerPort"), "1123");
    EXPECT_EQ(x.text(s + "ts:SyncInterval/ts:LeaseTime"), "12");
    // Read back as it was sent: the PUT takes its own document.
    char *out = nullptr;
    int length = 0;
    // Called directly, not through document(), because the next PUT needs the returned buffer. The
    // caller owns that buffer and frees it once the PUT has read it.
    ASSERT_EQ(DAVU_GetTimeServiceSNTPSync(&out, &length), 0);
    EXPECT_EQ(DAVU_PutTimeServiceSNTPSync(out), 0);
    std::free(out);
    EXPECT_EQ(time_record().text(3228), "time.example.net");

    // State removed stores 0, read back as disabled.
    ASSERT_EQ(DAVU_PutTimeServiceSNTPSync(body("ts:SNTPSync", "<ts:State>removed</ts:State>").c_str()), 0);
    EXPECT_EQ(time_record().number(3028), 0);
    XmlDoc y(document(DAVU_GetTimeServiceSNTPSync), {{"ts", kNsTs}});
    // Three words go in but the record keeps one number, so "removed" cannot be told from
    // "disabled" when read back.
    EXPECT_EQ(y.text("/ts:SNTPSync/ts:State"), "disabled");
}

TEST_F(TimeNetApps, SntpDefaultsFromTheirOwnFields)
{
    Record r = time_record();
    // The defaults have their own port, lease time, units and address from 3364 on, apart from the
    // active settings that start at 3212. Using values unlike those in use shows which set the
    // document was built from.
    r.set(3364, 4123);
    r.set(3368, 6);
    r.set(3372, 1);
    // 17 characters and the terminator make 18 bytes. Copying the terminator too cuts off any
    // longer name that was stored here.
    std::memcpy(r.bytes.data() + 3376, "ntp.defaults.test", 18);
    store(KVCC_PARAM_TIME, r);
    XmlDoc x(document(DAVU_GetTimeServiceSNTPDefaults), {{"ts", kNsTs}});
    ASSERT_TRUE(x.ok()) << x.error();
    EXPECT_EQ(x.text("/ts:SyncSetting/ts:ServerAddress"), "ntp.defaults.test");
    EXPECT_EQ(x.text("/ts:SyncSetting/ts:ServerPort"), "4123");
    EXPECT_EQ(x.text("/ts:SyncSetting/ts:SyncInterval/ts:LeaseTime"), "6");
    EXPECT_EQ(x.count("/ts:SyncSetting/ts:ActionType"), 0);
}

TEST_F(TimeNetApps, UncalledBuildersWriteTheirDocuments)
{
    Record r = time_record();
    // With 0 stored the discovery document says "disabled", while the syncNow document below still
    // says "enabled", so that builder does not take its state from this field. Nor is its port the
    // 4123 stored as the default.
    r.set(3028, 0);
    r.set(3364, 4123);
    store(KVCC_PARAM_TIME, r);
    XmlDoc now(document(TimeService_SNTPSync_syncNow_get), {{"ts", kNsTs}});
    ASSERT_TRUE(now.ok()) << now.error();
    EXPECT_EQ(now.text("/ts:SNTPSync/ts:State"), "enabled");
    EXPECT_EQ(now.text("/ts:SNTPSync/ts:SyncStatus/ts:LastSyncTime"), "2014-08-18T12:45:36-00:00");
    EXPECT_EQ(now.text("/ts:SNTPSync/ts:SyncSetting/ts:ServerPort"), "9002");
    EXPECT_NE(now.text("/ts:SNTPSync/ts:SyncSetting/ts:ServerAddress"), "");
    XmlDoc discovery(document(TimeService_SNTPSync_DiscoveryStatus_get), {{"ts", kNsTs}});
    ASSERT_TRUE(discovery.ok()) << discovery.error();
    EXPECT_EQ(discovery.text("/ts:SNTPSync/ts:State"), "disabled");
    EXPECT_EQ(discovery.count("/ts:SNTPSync/ts:DiscoveryStatus"), 1);
    XmlDoc defaults(document(TimeService_SNTPSync_useDefaults_get), {{"ts", kNsTs}});
    EXPECT_EQ(defaults.text("/ts:SyncSetting/ts:ServerPort"), "4123");
    EXPECT_TRUE(file_exists(sim.path("/tmp/xml_tickets/timeservice/tsConfig.xml")));
}

// Breaks a document off inside its closing tags. For the clock body the last three tags take 17 +
// 21 + 16 = 54 characters, so 60 also removes half of the DstEnd tag. The text must have at least
// 60 characters: with fewer the unsigned subtraction wraps and nothing is cut.
std::string cut(const std::string &text)
{
    return text.substr(0, text.size() - 60);
}

TEST_F(TimeNetApps, TimePutsRefuseWhatTheyCannotStoreAndReportFailedWrites)
{
    // Stores real settings first, so that "unchanged" is checked against a filled record and a
    // refused PUT that cleared it would be caught.
    ASSERT_EQ(DAVU_PutTimeServiceSNTPSync(body("ts:SNTPSync", kSntp).c_str()), 0);
    const std::vector<uint8_t> before = time_record().bytes;
    // The terminator would make this 137 bytes. The address field runs from 3228 to 3364, where
    // the default port begins, so one byte too many would damage that port. The last server's 132
    // bytes from 3036 likewise end at 3168, where the synchronisation time starts.
    const std::string long_server = std::string(136, 'a');
    const struct {
        const char *what;
        int (*put)(const char *);
        std::string body;
        int status;
    } rows[] = {
        {"server address of 136", DAVU_PutTimeServiceSNTPSync,
         body("ts:SNTPSync", "<ts:SyncSetting><ts:ServerAddress>" + long_server + "</ts:ServerAddress></ts:SyncSetting>"),
         400},
        {"last server of 132", DAVU_PutTimeServiceSNTPSync,
         body("ts:SNTPSync", "<ts:SyncStatus><ts:LastSyncServerAddress>" + std::string(132, 'b') +
                                 "</ts:LastSyncServerAddress></ts:SyncStatus>"),
         400},
        {"unknown member", DAVU_PutTimeServiceSNTPSync, body("ts:SNTPSync", "<ts:Bogus>1</ts:Bogus>"), 400},
        {"cut body", DAVU_PutTimeServiceRTCSetting, cut(body("ts:RTCSetting", kClockWithDst)), 400},
        {"zone code past the table", DAVU_PutTimeServiceRTCSetting,
         body("ts:RTCSetting", "<ts:CurrentTimeZone><ts:TimeZoneName>500</ts:TimeZoneName></ts:CurrentTimeZone>"), 400},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.put(r.body.c_str()), r.status) << r.what;
        // Compares the whole record, not just the field in question, to catch a member stored
        // before the refusal or a write into a neighbouring field.
        EXPECT_EQ(time_record().bytes, before) << r.what;
    }
    // 135 characters fit their 136-byte field.
    EXPECT_EQ(DAVU_PutTimeServiceSNTPSync(
                  body("ts:SNTPSync", "<ts:SyncSetting><ts:ServerAddress>" + std::string(135, 'c') +
                                          "</ts:ServerAddress></ts:SyncSetting>")
                      .c_str()),
              0);
    EXPECT_EQ(time_record().text(3228), std::string(135, 'c'));
    // A null body gives -1, which is not an HTTP status, unlike the 400 for a body that was read
    // and refused.
    EXPECT_EQ(DAVU_PutTimeServiceSNTPSync(nullptr), -1);

    // From here on access to the records fails. The bodies are the ones accepted earlier, so 500
    // stands for the device's failure and not for the content. This stays at the end because a
    // check that reads a record would fail too.
    sim.set_scenario("refuse_parameter=0x8003\n");
    EXPECT_EQ(DAVU_PutTimeServiceRTCSetting(body("ts:RTCSetting", kClockWithDst).c_str()), 500);
    EXPECT_EQ(DAVU_PutTimeServiceSNTPSync(body("ts:SNTPSync", kSntp).c_str()), 500);
    EXPECT_EQ(document(DAVU_GetTimeServiceRTCSetting), "");
    EXPECT_EQ(document(DAVU_GetNetAppsSecureDyn), "");
}

// ---- network applications ----------------------------------------------------------------------

TEST_F(TimeNetApps, NetAppsDocumentFromTheRecordAndTheSnapshot)
{
    Record r = network_record();
    // 18 characters plus the terminator. Offset 104 is the service name.
    std::memcpy(r.bytes.data() + 104, "Front desk scanner", 19);
    store(KVCC_PARAM_NETWORK, r);
    XmlDoc x(document(DAVU_GetNetAppsDyn), {{"nadyn", kNsNadyn}, {"dd", kNsDd}, {"dd3", kNsDd3}});
    ASSERT_TRUE(x.ok()) << x.error();
    EXPECT_EQ(x.text("/nadyn:NetAppsDyn/dd:Version/dd:Revision"), "SVN-KOR-DAVU.223");
    EXPECT_EQ(x.text("/nadyn:NetAppsDyn/nadyn:DNSSDConfig/dd:ApplicationServiceName"), "Front desk scanner");
    // The service name was changed above and this one was not, so the two must come from different
    // places although both are KEZSCAN at first.
    EXPECT_EQ(x.text("/nadyn:NetAppsDyn/nadyn:DNSSDConfig/dd3:DomainName"), "KEZSCAN");
    EXPECT_EQ(x.count("/nadyn:NetAppsDyn/nadyn:DirectPrint"), 1);
}

TEST_F(TimeNetApps, NetAppsPutWritesTheNameThenSendsTheMessages)
{
    const size_t sent_before = writes_received().size();
    ASSERT_EQ(DAVU_PutNetAppsDyn(body("nadyn:NetAppsDyn",
                                      "<nadyn:DNSSDConfig><dd:ApplicationServiceName>Lab &amp; office</dd:ApplicationServiceName>"
                                      "<dd3:DomainName>scan-2.lab</dd3:DomainName></nadyn:DNSSDConfig>"
                                      "<nadyn:DirectPrint>disabled</nadyn:DirectPrint>")
                                     .c_str()),
              0)
        << sim.log();
    // The entity is decoded before storing: the record holds a plain ampersand.
    EXPECT_EQ(network_record().text(104), "Lab & office");
    const std::vector<NetServerWrite> sent = writes_received();
    // Exactly two messages, the hostname first and the wireless interface second. The service name
    // adds none, as it goes into the record.
    ASSERT_EQ(sent.size(), sent_before + 2);
    EXPECT_EQ(sent[sent_before].kind, KVCC_NS_WRITE_MESSAGE);
    EXPECT_EQ(sent[sent_before].data, "<SYSTEM><Hostname>scan-2.lab</Hostname></SYSTEM>");
    EXPECT_EQ(sent[sent_before + 1].data, "<WIRELESS><wlan1><EnableInterface>0</EnableInterface></wlan1></WIRELESS>");
    XmlDoc x(document(DAVU_GetNetAppsDyn), {{"nadyn", kNsNadyn}, {"dd3", kNsDd3}});
    EXPECT_EQ(x.text("/nadyn:NetAppsDyn/nadyn:DNSSDConfig/dd3:DomainName"), "scan-2.lab");

    // Only DirectPrint enabled: exactly one message, nothing written.
    const std::vector<uint8_t> record_before = network_record().bytes;
    ASSERT_EQ(DAVU_PutNetAppsDyn(body("nadyn:NetAppsDyn", "<nadyn:DirectPrint>enabled</nadyn:DirectPrint>").c_str()), 0);
    const std::vector<NetServerWrite> after = writes_received();
    ASSERT_EQ(after.size(), sent.size() + 1);
    EXPECT_EQ(after.back().data, "<WIRELESS><wlan1><EnableInterface>1</EnableInterface></wlan1></WIRELESS>");
    // A PUT without a service name must leave the record alone, down to the last byte.
    EXPECT_EQ(network_record().bytes, record_before);
}

TEST_F(TimeNetApps, NetAppsPutRefusalsChangeNothing)
{
    const std::vector<uint8_t> before = network_record().bytes;
    const size_t sent_before = writes_received().size();
    // Several rows join a bad member to a good one, such as service name "x" beside a refused
    // hostname. They pass only if the whole body is checked before the first write or message. The
    // hostname a&lt;b decodes to a<b, which would break the markup of the message it is placed in.
    const struct {
        const char *what;
        std::string members;
    } rows[] = {
        {"hostname with <", "<nadyn:DNSSDConfig><dd:ApplicationServiceName>x</dd:ApplicationServiceName>"
                            "<dd3:DomainName>a&lt;b</dd3:DomainName></nadyn:DNSSDConfig>"},
        {"hostname of 64", "<nadyn:DNSSDConfig><dd3:DomainName>" + std::string(64, 'h') + "</dd3:DomainName></nadyn:DNSSDConfig>"},
        {"service name of 108", "<nadyn:DNSSDConfig><dd:ApplicationServiceName>" + std::string(108, 'n') +
                                    "</dd:ApplicationServiceName></nadyn:DNSSDConfig><nadyn:DirectPrint>enabled</nadyn:DirectPrint>"},
        {"unknown member", "<nadyn:DirectPrint>enabled</nadyn:DirectPrint><nadyn:Bogus/>"},
        {"direct print out of its table", "<nadyn:DirectPrint>sometimes</nadyn:DirectPrint>"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(DAVU_PutNetAppsDyn(body("nadyn:NetAppsDyn", r.members).c_str()), 400) << r.what;
        EXPECT_EQ(network_record().bytes, before) << r.what;
        EXPECT_EQ(writes_received().size(), sent_before) << r.what;
    }
    // 107 characters fit.
    ASSERT_EQ(DAVU_PutNetAppsDyn(body("nadyn:NetAppsDyn", "<nadyn:DNSSDConfig><dd:ApplicationServiceName>" +
                                                              std::string(107, 'n') +
                                                              "</dd:ApplicationServiceName></nadyn:DNSSDConfig>")
                                     .c_str()),
              0);
    // 107 characters and the terminator fill 108 bytes, which is why 108 characters were refused
    // above.
    EXPECT_EQ(network_record().text(104), std::string(107, 'n'));

    sim.set_scenario("refuse_parameter=0x8003\n");
    EXPECT_EQ(DAVU_PutNetAppsDyn(body("nadyn:NetAppsDyn", "<nadyn:DNSSDConfig><dd:ApplicationServiceName>y"
                                                          "</dd:ApplicationServiceName><dd3:DomainName>h</dd3:DomainName>"
                                                          "</nadyn:DNSSDConfig>")
                                     .c_str()),
              500);
    // The record is written before the hostname is sent, so its failure ends the PUT early. The
    // count still equals the one taken at the start, so the 107-character name sent no message
    // either.
    EXPECT_EQ(writes_received().size(), sent_before) << "no message after a failed record write";
}

TEST_F(TimeNetApps, AutomaticWirelessSwitchAtByte25)
{
    // The states alternate, so each row has to change the byte the row before left, and a PUT that
    // did nothing would fail. "removed" is stored as 0, the same as "disabled".
    const struct {
        const char *members;
        int stored;
        const char *shown;
    } rows[] = {
        {"<nasdyn:AutoWirelessConfig><nasdyn:State>enabled</nasdyn:State><nasdyn:Status>0</nasdyn:Status>"
         "</nasdyn:AutoWirelessConfig>", 1, "enabled"},
        {"<nasdyn:AutoWirelessConfig><nasdyn:State>removed</nasdyn:State><nasdyn:Status>0</nasdyn:Status>"
         "</nasdyn:AutoWirelessConfig>", 0, "disabled"},
        {"<nasdyn:AutoWirelessConfig><nasdyn:State>enabled</nasdyn:State><nasdyn:Status>0</nasdyn:Status>"
         "</nasdyn:AutoWirelessConfig>", 1, "enabled"},
        {"<nasdyn:AutoWirelessConfig><nasdyn:State>disabled</nasdyn:State><nasdyn:Status>0</nasdyn:Status>"
         "</nasdyn:AutoWirelessConfig>", 0, "disabled"},
    };
    for (const auto &r : rows) {
        ASSERT_EQ(DAVU_PutNetAppsSecureDyn(body("nasdyn:NetAppsSecureDyn", r.members).c_str()), 0) << r.members;
        const Record rec = network_record();
        EXPECT_EQ(rec.byte(25), r.stored) << r.members;
        // This PUT changes one byte of a shared record, so it must start from the stored copy. A
        // record built from zeros would lose the name.
        EXPECT_EQ(rec.text(104), "KEZSCAN") << "the rest of the record is kept";
        XmlDoc x(document(DAVU_GetNetAppsSecureDyn), {{"nasdyn", kNsNasdyn}, {"dd", kNsDd}});
        ASSERT_TRUE(x.ok()) << x.error();
        EXPECT_EQ(x.text("/nasdyn:NetAppsSecureDyn/nasdyn:AutoWirelessConfig/nasdyn:State"), r.shown);
        EXPECT_EQ(x.text("/nasdyn:NetAppsSecureDyn/nasdyn:Version/dd:Revision"), "SVN-KOR-DAVU.749");
    }
    // A body the reader refuses changes nothing.
    EXPECT_EQ(DAVU_PutNetAppsSecureDyn(body("nasdyn:NetAppsSecureDyn", "<nasdyn:AutoWirelessConfig>"
                                                                        "<nasdyn:State>enabled</nasdyn:State>"
                                                                        "</nasdyn:AutoWirelessConfig>")
                                           .c_str()),
              400);
    // The refused body asks for "enabled" but lacks Status. The last row left 0 here, so a 1 would
    // mean the state was stored before the body was found incomplete.
    EXPECT_EQ(network_record().byte(25), 0);
}

TEST_F(TimeNetApps, ConcurrentPutsOfOneRecordKeepEachOthersChanges)
{
    // The service name and the automatic wireless switch share the network-settings record: each
    // PUT is a read-modify-write, and neither may write back a copy the other changed meanwhile.
    // Only one side changes each field, so once a PUT has answered, its value must be there.
    constexpr int rounds = 60;
    // Losses are counted in the loops and judged after the join. Each counter is raised by one
    // thread only.
    std::atomic<int> lost_names{0}, lost_switches{0};
    std::thread names([&] {
        for (int k = 0; k < rounds; ++k) {
            const std::string name = "name-" + std::to_string(k);
            const std::string b = body("nadyn:NetAppsDyn", "<nadyn:DNSSDConfig><dd:ApplicationServiceName>" + name +
                                                               "</dd:ApplicationServiceName></nadyn:DNSSDConfig>");
            EXPECT_EQ(DAVU_PutNetAppsDyn(b.c_str()), 0);
            // A mismatch means the switch PUT wrote back an old copy: it reads the record with
            // name-4, name-5 is stored and answered, then name-4 returns with the new switch.
            if (network_record().text(104) != name)
                ++lost_names;
        }
    });
    for (int k = 0; k < rounds; ++k) {
        // The value flips each round, so an old copy written back by the other thread shows as the
        // wrong value rather than matching by chance.
        const bool on = k % 2 == 0;
        const std::string b = body("nasdyn:NetAppsSecureDyn", std::string("<nasdyn:AutoWirelessConfig><nasdyn:State>") +
                                                                  (on ? "enabled" : "disabled") +
                                                                  "</nasdyn:State><nasdyn:Status>0</nasdyn:Status>"
                                                                  "</nasdyn:AutoWirelessConfig>");
        EXPECT_EQ(DAVU_PutNetAppsSecureDyn(b.c_str()), 0);
        if (network_record().byte(25) != (on ? 1 : 0))
            ++lost_switches;
    }
    // The thread uses this function's variables by reference, so it must end before they do, and
    // before its counter is read.
    names.join();
    EXPECT_EQ(lost_names.load(), 0);
    EXPECT_EQ(lost_switches.load(), 0);
}

// ---- over HTTP -------------------------------------------------------------------------------------

TEST(TimeNetAppsHttp, DocumentsParseAndTheClockPutNeedsTheAdministrator)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    // local is the expected name of the root element, which need not resemble the path: the
    // defaults are served as SyncSetting.
    const struct {
        const char *path;
        const char *local;
    } rows[] = {
        {"/TimeService/TimeServiceManifest.xml", "Manifest"}, {"/TimeService/TimeServiceCap.xml", "TimeServiceCap"},
        {"/TimeService/SupportedTimeZones", "SupportedTimeZones"}, {"/TimeService/RTCSetting", "RTCSetting"},
        {"/TimeService/SNTPSync", "SNTPSync"},                 {"/TimeService/SNTPSync/Defaults", "SyncSetting"},
        {"/DevMgmt/NetAppsDyn.xml", "NetAppsDyn"},             {"/DevMgmt/NetAppsSecureDyn.xml", "NetAppsSecureDyn"},
        {"/DevMgmt/NetAppsCap.xml", "NetAppsCap"},             {"/DevMgmt/NetAppsSecureCap.xml", "NetAppsSecureCap"},
        {"/DevMgmt/NetAppsSecureManifest.xml", "Manifest"},
    };
    for (const auto &r : rows) {
        const HttpResponse resp = host.http("GET", r.path);
        ASSERT_EQ(resp.status, 200) << r.path << "\n" << host.log();
        XmlDoc x(resp.body);
        ASSERT_TRUE(x.ok()) << r.path << ": " << x.error();
        // local-name() ignores the namespace, so documents from different schemas can be checked
        // without binding a prefix.
        EXPECT_EQ(x.text("local-name(/*)"), r.local) << r.path;
    }
    // Set after the reads above, which thus run before there is a password. The two PUTs that
    // follow send the same body, so the credentials alone decide between 401 and 200.
    ASSERT_TRUE(host.set_password("s3cret"));
    const std::string clock = body("ts:RTCSetting", kClockWithDst);
    EXPECT_EQ(curl_status(host, "PUT", "/TimeService/RTCSetting", "", clock), 401);
    EXPECT_EQ(curl_status(host, "PUT", "/TimeService/RTCSetting", "admin:s3cret", clock), 200) << host.log();
    // This test has no fixture connection, so it opens its own to see what the PUT stored instead
    // of trusting the 200 alone.
    const int fd = kvcc_connect(KVCC_CMD_SOCKET);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> r(KVCC_PARAM_TIME_SIZE);
    ASSERT_EQ(kvcc_read_h1_parameter(fd, r.data(), (int)r.size(), KVCC_PARAM_TIME), 0);
    kvcc_close(fd);
    EXPECT_EQ(kez::le32(r.data() + 3556), 4u);
    // The daylight saving flag is a four-byte number with its low byte first, so 1 shows in the
    // first byte.
    EXPECT_EQ(r[3564], 1);
}

}  // namespace
