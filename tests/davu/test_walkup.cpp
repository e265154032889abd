// Walk-up scan to a computer and the event table: the test process is the device program (its
// own copy of the handler library, its own USB routine) against the device-program stand-in,
// and over HTTP the web host serves the computers' side of the same files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "davu/davuparser.h"
#include "davu_host_fixture.hpp"
#include "files.hpp"
#include "namespace_hosts.h"
#include "platform/kvcc/kvcc.h"
#include "platform/vantor/sim_process.hpp"
#include "xpath.hpp"

// Exercises the walk-up scan destinations and the event table through the exported DAVU calls,
// then checks the XML files, the panel's computer list and the captured USB packets that result.
// The Walkup fixture starts a simulated device with its own file root, connects the handler
// library to it and offers helpers that turn raw library output into strings and lists. The tests
// must see a destination agree in two places, the list document and the panel's records. Event
// stamps have the form cycle-number, the first half coming from g_PowerCycle. The last test
// replaces direct registration with HTTP requests, while the test process still makes the panel's
// selection.
extern "C" std::atomic<int> g_PowerCycle;
extern "C" std::atomic<int> g_EventCount;

namespace {

using namespace kez::test;

// Joins adjacent string literals at compile time, so the argument has to be a literal too; a
// variable or a std::string does not compile here.
#define WALKUP_NS(path) "http://" KEZ_NS_HOST "/schemas/imaging/con" path
const char *const kNsWus = WALKUP_NS("/davu/walkupscan/2010/09/28");
const char *const kNsDd = WALKUP_NS("/dictionaries/1.0/");
const char *const kNsDd3 = WALKUP_NS("/dictionaries/2009/04/06");
const char *const kNsEv = WALKUP_NS("/davu/events/2007/09/16");
const std::string kPrefix = "/WalkupScanToComp/WalkupScanToCompDestinations/";

// Builds a registration body. An empty host, name, PIN or shortcut list leaves its element out
// altogether, which is how a body without a host is made. Texts go in unescaped, so callers must
// pass strings that are already valid XML content.
std::string destination(const std::string &host, const std::string &name, const std::string &link,
                        const std::vector<std::string> &shortcuts = {}, const std::string &pin = "")
{
    std::string b = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wus:WalkupScanToCompDestination xmlns:wus=\"") + kNsWus +
                    "\" xmlns:dd=\"" + kNsDd + "\" xmlns:dd3=\"" + kNsDd3 + "\">";
    if (!name.empty())
        b += "<dd:Name>" + name + "</dd:Name>";
    if (!host.empty())
        b += "<dd3:Hostname>" + host + "</dd3:Hostname>";
    b += "<wus:LinkType>" + link + "</wus:LinkType>";
    if (!shortcuts.empty()) {
        b += "<wus:CustomShortcuts>";
        for (const auto &s : shortcuts)
            b += "<wus:CustomShortcut>" + s + "</wus:CustomShortcut>";
        b += "</wus:CustomShortcuts>";
    }
    if (!pin.empty())
        b += "<wus:PIN>" + pin + "</wus:PIN>";
    return b + "</wus:WalkupScanToCompDestination>";
}

// Takes ownership of a buffer returned by the library. It is released whatever rc says, and free
// accepts null, so a failed call needs no separate path. The copy uses the reported length instead
// of looking for a terminator; failure gives an empty string.
std::string take(int rc, char *out, int length)
{
    std::string s = rc == 0 && out ? std::string(out, (size_t)length) : std::string();
    std::free(out);
    return s;
}

// USB packets the host's routine received, in order.
std::mutex usb_lock;
// Guarded by usb_lock. A test that clears it and then calls the library must let go of the lock in
// between, because capture_usb takes the same non-recursive mutex; that is why the clearing stands
// in blocks of its own.
std::vector<std::string> usb_packets;
int capture_usb(unsigned char *packet, int count, int)
{
    std::lock_guard<std::mutex> g(usb_lock);
    // The count is in units of 8 bytes, so count 1 stores 8 bytes. The explicit length matters: a
    // packet of zeros would otherwise become an empty string.
    usb_packets.emplace_back((const char *)packet, 8 * (size_t)count);
    return 0;
}

// The simulator is a member built by the constructor, so a scenario has to be handed over there;
// by SetUp it has already been started with it. Each test gets a new fixture and with it a new
// simulator.
class Walkup : public ::testing::Test {
protected:
    explicit Walkup(const std::string &scenario = "") : sim(scenario) {}
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok()) << sim.log();
        ASSERT_TRUE(install_davu_templates(sim.root()));
        // The library is given this descriptor but the fixture keeps it and closes it. If an
        // earlier assertion ends SetUp, fd is still -1, and TearDown, which googletest runs even
        // then, skips the close.
        fd = kvcc_connect(KVCC_CMD_SOCKET);
        ASSERT_GE(fd, 0);
        DAVU_Init(fd);
        DAVU_SetUSBIntrCB(capture_usb);
        std::lock_guard<std::mutex> g(usb_lock);
        usb_packets.clear();
        // Fixes the first half of the stamps, so the tests can compare whole strings such as 16-1.
        g_PowerCycle = 16;
    }
    void TearDown() override
    {
        // Detaches the library before the descriptor is closed, so it is not left with a number
        // that the system may hand out again for another file.
        DAVU_Init(-1);
        if (fd >= 0)
            kvcc_close(fd);
    }

    // Registers a body and returns the library's code: 0, 409 when a limit or the panel list
    // refuses it, -1 when the body or the stored list is unusable. The flag turns on the limit
    // check. The id buffer starts zeroed, so uuid becomes an empty string if the library writes
    // nothing.
    int create(const std::string &body, std::string *uuid = nullptr, int flag = 1)
    {
        char id[64] = {};
        const int rc = DAVU_CreateWalkupScanDestination(body.c_str(), id, flag);
        if (uuid)
            *uuid = id;
        return rc;
    }
    // The panel's computer list, record by record (subcodes 4 and 5).
    std::vector<std::string> pc_list()
    {
        unsigned char n[4] = {};
        // A failed read returns one marker record instead of an empty list. Otherwise the tests
        // that expect an empty list would pass when the list could not be read at all.
        if (kvcc_read_H1_PCList(fd, n, 4, KVCC_PC_SEL_COUNT) != 0)
            return {"<unreadable>"};
        // Four bytes, lowest first. The top byte is widened to uint32_t before the shift because
        // shifting an int by 24 could reach its sign bit.
        const uint32_t count = n[0] | n[1] << 8 | n[2] << 16 | (uint32_t)n[3] << 24;
        std::vector<std::string> records;
        if (count == 0)
            return records;
        std::string all(count * KVCC_PC_RECORD_SIZE, '\0');
        if (kvcc_read_H1_PCList(fd, &all[0], (int)all.size(), KVCC_PC_SEL_RECORDS) != 0)
            return {"<unreadable>"};
        for (uint32_t k = 0; k < count; ++k)
            records.push_back(all.substr(k * KVCC_PC_RECORD_SIZE, KVCC_PC_RECORD_SIZE));
        return records;
    }
    // Reads up to the first NUL, so it suits text fields only. The offset must lie within the
    // record; a text without a terminator would run on into the next field.
    static std::string field(const std::string &record, size_t off) { return std::string(record.c_str() + off); }
    static uint32_t word(const std::string &record, size_t off)
    {
        // The unsigned view keeps bytes of 0x80 and above from turning negative and spoiling the
        // combined value.
        const auto *p = (const unsigned char *)record.data() + off;
        return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
    }
    // A null URI asks for the whole list document, while one() passes the URI of a single
    // destination. Both give an empty string when the library fails, so a test that needs the code
    // itself calls the library directly.
    std::string list_document()
    {
        char *out = nullptr;
        int length = 0;
        const int rc = DAVU_GetWalkupScanDestination(nullptr, &out, &length);
        return take(rc, out, length);
    }
    std::string one(const std::string &uri)
    {
        char *out = nullptr;
        int length = 0;
        const int rc = DAVU_GetWalkupScanDestination(uri.c_str(), &out, &length);
        return take(rc, out, length);
    }
    // Returns the host names in document order, which lets tests check that a replaced destination
    // keeps its place.
    std::vector<std::string> list_hosts()
    {
        XmlDoc x(list_document(), {{"wus", kNsWus}, {"dd3", kNsDd3}});
        return x.texts("/wus:WalkupScanToCompDestinations/wus:WalkupScanToCompDestination/dd3:Hostname");
    }
    std::string file(const std::string &name) const { return read_file(sim.path("/tmp/xml_tickets/WalkupScanToComp/" + name)); }
    // Fetches the event table, unfiltered for a null filter. The stamp is handed back even when
    // the table comes out empty, which the filter test depends on.
    std::string table(const DavuEventFilter *filter, std::string *stamp = nullptr)
    {
        char *out = nullptr;
        int length = 0;
        char s[32] = {};
        const int rc = DAVU_GetEventTable(filter, &out, &length, s);
        if (stamp)
            *stamp = s;
        return take(rc, out, length);
    }
    // Stamps in table order. When the filter leaves nothing, the text is empty and the result is
    // an empty list.
    std::vector<std::string> stamps(const DavuEventFilter *filter = nullptr)
    {
        XmlDoc x(table(filter), {{"ev", kNsEv}, {"dd", kNsDd}});
        return x.texts("/ev:EventTable/ev:Event/dd:AgingStamp");
    }
    std::vector<std::string> categories(const DavuEventFilter *filter = nullptr)
    {
        XmlDoc x(table(filter), {{"ev", kNsEv}, {"dd", kNsDd}});
        return x.texts("/ev:EventTable/ev:Event/dd:UnqualifiedEventCategory");
    }

    vantor::SimProcess sim;
    int fd = -1;
};

// Has the simulator fail the panel's list, to show what a create does when the second of the two
// stores cannot be used.
class WalkupFailingList : public Walkup {
protected:
    WalkupFailingList() : Walkup("fail_pclist=1\n") {}
};

// Pins the record layout: host at 0, UUID at 256, link type at 384, number of custom shortcuts at
// 388, then shortcut slots of 196 bytes from 392. Custom shortcuts begin after seven slots, at 392
// + 7 * 196 = 1764, so the second one is at 1960.
TEST_F(Walkup, RecordBytesAtTheirOffsets)
{
    std::string uuid;
    ASSERT_EQ(create(destination("Über-PC", "Desk", "Network", {"Receipts", "Letters"}), &uuid), 0);
    ASSERT_EQ(uuid.size(), 36u);
    const auto records = pc_list();
    ASSERT_EQ(records.size(), 1u);
    const std::string &r = records[0];
    EXPECT_EQ(field(r, 0), "Über-PC");
    EXPECT_EQ(field(r, 256), uuid);
    // 1 is a Network destination, 0 a USB one.
    EXPECT_EQ(word(r, 384), 1u);
    EXPECT_EQ(word(r, 388), 2u);
    EXPECT_EQ(field(r, 1764), "Receipts");
    EXPECT_EQ(field(r, 1764 + 196), "Letters");
    // The seven slots ahead of the custom ones must be zero, so no leftover bytes reach the panel.
    EXPECT_EQ(r.substr(392, 7 * 196), std::string(7 * 196, '\0'));
    XmlDoc x(one(kPrefix + uuid), {{"wus", kNsWus}, {"dd", kNsDd}});
    EXPECT_EQ(x.text("/wus:WalkupScanToCompDestination/dd:ResourceURI"), kPrefix + uuid);
}

// PC1 is a prefix of PC10, so comparing only the beginning of a name would merge two computers.
TEST_F(Walkup, HostNamesMatchWholeIgnoringCase)
{
    std::string pc1, pc10, again;
    ASSERT_EQ(create(destination("PC1", "One", "Network"), &pc1), 0);
    ASSERT_EQ(create(destination("PC10", "Ten", "Network"), &pc10), 0);
    EXPECT_NE(pc1, pc10);
    // The same host again (other case, other name): its UUID, its record and list entry replaced.
    ASSERT_EQ(create(destination("pc1", "One again", "Network"), &again), 0);
    EXPECT_EQ(again, pc1);
    EXPECT_EQ(pc_list().size(), 2u);
    // The entry keeps its first place but takes the new spelling, pc1.
    EXPECT_EQ(list_hosts(), (std::vector<std::string>{"pc1", "PC10"}));
}

// A refusal has to come before either store is touched, so after each 409 both the panel's records
// and the list document are checked. Otherwise the two could disagree about which computers exist.
TEST_F(Walkup, LimitsRefuseBeforeThePanelListChanges)
{
    // Five custom shortcuts of the four allowed.
    EXPECT_EQ(create(destination("A", "A", "Network", {"1", "2", "3", "4", "5"})), 409);
    EXPECT_TRUE(pc_list().empty());
    EXPECT_TRUE(list_hosts().empty());
    // Ten computers fill the panel's list: the eleventh is refused and nothing changes.
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ(create(destination("host" + std::to_string(k), "n" + std::to_string(k), "Network")), 0) << k;
    EXPECT_EQ(create(destination("host10", "n10", "Network")), 409);
    EXPECT_EQ(pc_list().size(), 10u);
    EXPECT_EQ(list_hosts().size(), 10u);
    // With the limit flag, ten Network destinations refuse a new USB one; without it, it is taken.
    EXPECT_EQ(create(destination("usb-a", "Cable", "USB")), 409);
    EXPECT_EQ(pc_list().size(), 10u);
    ASSERT_EQ(create(destination("usb-a", "Cable", "USB"), nullptr, 0), 0);
    // A USB destination replaces the one before (the list does not grow, so the flag allows it).
    ASSERT_EQ(create(destination("usb-b", "Cable 2", "USB")), 0);
    const auto hosts = list_hosts();
    // Ten Network hosts plus one USB host: usb-b has taken the place of usb-a, not been added to
    // it.
    ASSERT_EQ(hosts.size(), 11u);
    EXPECT_EQ(hosts.back(), "usb-b");
    const auto records = pc_list();
    ASSERT_EQ(records.size(), 11u);
    EXPECT_EQ(field(records.back(), 0), "usb-b");
    EXPECT_EQ(word(records.back(), 384), 0u);
}

// An unusable body gives -1, unlike the 409 of a reached limit. The second body is cut off inside
// its start tag, so it is not well-formed XML.
TEST_F(Walkup, BodiesWithoutHostOrUnreadableAreRefused)
{
    EXPECT_EQ(create(destination("", "Nameless", "Network")), -1);
    EXPECT_EQ(create("<wus:WalkupScanToCompDestination"), -1);
    EXPECT_TRUE(pc_list().empty());
}

// Writing a new list over one that cannot be parsed would lose whatever it held, so the create
// must fail and leave the bytes and the panel's list as they were.
TEST_F(Walkup, AnUnparsableListFailsTheCreateAndStays)
{
    const std::string broken = "<wus:WalkupScanToCompDestinations><oops";
    ASSERT_TRUE(write_file(sim.path("/tmp/xml_tickets/WalkupScanToComp/WalkupScanToCompDestinations.xml"), broken));
    EXPECT_EQ(create(destination("PC", "PC", "Network")), -1);
    EXPECT_EQ(file("WalkupScanToCompDestinations.xml"), broken);
    EXPECT_TRUE(pc_list().empty());
    char *out = nullptr;
    int length = 0;
    EXPECT_EQ(DAVU_GetWalkupScanDestination(nullptr, &out, &length), -1);
    std::free(out);
    // An unreadable list gives -1 and not 404, since 404 would claim that the destination is known
    // to be absent.
    EXPECT_EQ(DAVU_DeleteWalkupScanDestination((kPrefix + "x").c_str()), -1);
}

// Deleting one entry rewrites the list and must carry the others over unchanged, including their
// multi-byte characters.
TEST_F(Walkup, DeleteKeepsOtherNamesByteExact)
{
    std::string uber, other, omega;
    ASSERT_EQ(create(destination("Über-PC", "Büro", "Network"), &uber), 0);
    ASSERT_EQ(create(destination("Other", "Other", "Network"), &other), 0);
    ASSERT_EQ(create(destination("Ωmega", "Ωmega", "Network"), &omega), 0);
    ASSERT_EQ(DAVU_DeleteWalkupScanDestination((kPrefix + other).c_str()), 0);
    // The raw file is searched, not the parsed document: a parser would decode character
    // references and so hide that the bytes had changed.
    const std::string list = file("WalkupScanToCompDestinations.xml");
    EXPECT_NE(list.find("<dd3:Hostname>Über-PC</dd3:Hostname>"), std::string::npos) << list;
    EXPECT_NE(list.find("Ωmega"), std::string::npos) << list;
    EXPECT_EQ(list.find("Other"), std::string::npos) << list;
    EXPECT_EQ(list_hosts(), (std::vector<std::string>{"Über-PC", "Ωmega"}));
    const auto records = pc_list();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(field(records[0], 0), "Über-PC");
    EXPECT_EQ(field(records[1], 0), "Ωmega");
    // Unknown now: 404, and its GET gives nothing.
    EXPECT_EQ(DAVU_DeleteWalkupScanDestination((kPrefix + other).c_str()), 404);
    EXPECT_EQ(one(kPrefix + other), "");
    // The only destinations gone: a list document with none.
    ASSERT_EQ(DAVU_DeleteWalkupScanDestination((kPrefix + uber).c_str()), 0);
    ASSERT_EQ(DAVU_DeleteWalkupScanDestination((kPrefix + omega).c_str()), 0);
    XmlDoc x(list_document(), {{"wus", kNsWus}});
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.count("/wus:WalkupScanToCompDestinations/*"), 0);
    EXPECT_TRUE(pc_list().empty());
}

// The host field is 256 bytes long with its terminator, leaving 255 for text. Each é takes two
// bytes, so a cut at 255 would split one; the cut falls at 254, after 127 whole characters.
TEST_F(Walkup, LongTextsAreCutOnCharacterBoundaries)
{
    std::string host;
    for (int k = 0; k < 150; ++k)
        host += "é";  // 300 bytes
    std::string uuid;
    ASSERT_EQ(create(destination(host, "Long", "Network"), &uuid), 0);
    const auto records = pc_list();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(field(records[0], 0), host.substr(0, 254));
    XmlDoc x(one(kPrefix + uuid), {{"wus", kNsWus}, {"dd3", kNsDd3}});
    // The list document holds the same shortened name as the panel's record, so the two still
    // match.
    EXPECT_EQ(x.text("//dd3:Hostname"), host.substr(0, 254));
}

// Looks for the PIN in the places it might appear: the list, the single document, standard output
// and the files under the simulator's /tmp.
TEST_F(Walkup, ThePinIsKeptOnlyAsASaltedDigest)
{
    testing::internal::CaptureStdout();
    std::string uuid;
    // The code is kept and asserted only after the capture has ended. An ASSERT at this point
    // would leave the test with standard output still captured.
    const int rc = create(destination("Safe", "Safe", "Network", {"Receipts"}, "4711"), &uuid);
    const std::string listed = list_document();
    const std::string single = one(kPrefix + uuid);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(listed.find("4711"), std::string::npos);
    EXPECT_EQ(listed.find("PIN"), std::string::npos);
    EXPECT_EQ(single.find("PIN"), std::string::npos);
    EXPECT_EQ(printed.find("4711"), std::string::npos);
    EXPECT_TRUE(files_holding(sim.root() + "/tmp", "4711").empty());
    // The destination's own file, named after its UUID, holds the digest next to the custom
    // shortcuts; the documents returned to computers do not mention a PIN.
    const std::string own = file("CustomShortcuts.xml." + uuid);
    EXPECT_NE(own.find("sha256$"), std::string::npos) << own;
    EXPECT_NE(own.find("Receipts"), std::string::npos) << own;
}

// When the panel's list fails, the destination must not stay in the list document either, or
// computers would see an entry that the panel cannot show.
TEST_F(WalkupFailingList, AFailingPanelListRefusesTheCreate)
{
    EXPECT_EQ(create(destination("PC", "PC", "Network")), 409);
    EXPECT_TRUE(list_hosts().empty());
}

// ---- the event table ---------------------------------------------------------------------------

TEST_F(Walkup, EventsAreAddedRefreshedAndMoved)
{
    // The table keeps one event for a category. Adding the category again gives it a new number
    // and moves it to the end, so stamps rise from top to bottom: scan 1, scan 2, power-up 3, scan
    // 4 leaves power-up 16-3 followed by scan 16-4.
    ASSERT_EQ(DAVU_SetEventTable(DAVU_EVENT_SCAN, "/a"), 0);
    {
        XmlDoc x(table(nullptr), {{"ev", kNsEv}, {"dd", kNsDd}});
        EXPECT_EQ(x.text("/ev:EventTable/dd:Version/dd:Revision"), "2.5");
        EXPECT_EQ(x.text("/ev:EventTable/dd:Version/dd:Date"), "2014-07-29");
        EXPECT_EQ(x.text("//ev:Event/dd:AgingStamp"), "16-1");
    }
    ASSERT_EQ(DAVU_SetEventTable(DAVU_EVENT_SCAN, "/b"), 0);
    EXPECT_EQ(stamps(), (std::vector<std::string>{"16-2"}));
    XmlDoc x(table(nullptr), {{"ev", kNsEv}, {"dd", kNsDd}});
    // The first payload is the URI given to the call; for a scan event the second points to the
    // walk-up event document.
    EXPECT_EQ(x.text("//ev:Event/ev:Payload[1]/dd:ResourceURI"), "/b");
    EXPECT_EQ(x.text("//ev:Event/ev:Payload[2]/dd:ResourceURI"), "/WalkupScanToComp/WalkupScanToCompEvent");
    ASSERT_EQ(DAVU_SetEventTable(DAVU_EVENT_POWER_UP, nullptr), 0);
    ASSERT_EQ(DAVU_SetEventTable(DAVU_EVENT_SCAN, "/c"), 0);
    EXPECT_EQ(categories(), (std::vector<std::string>{"PowerUpEvent", "ScanEvent"}));
    // Bit 4 is no event: nothing changes.
    const std::string before = read_file(sim.path("/tmp/xml_tickets/EventMgmt/EventTable.xml"));
    // The call still reports success, so the unchanged file and the unchanged number are what show
    // that nothing was added.
    EXPECT_EQ(DAVU_SetEventTable(4, "/d"), 0);
    EXPECT_EQ(read_file(sim.path("/tmp/xml_tickets/EventMgmt/EventTable.xml")), before);
    std::string stamp;
    table(nullptr, &stamp);
    EXPECT_EQ(stamp, "16-4");
    EXPECT_EQ(g_EventCount.load(), 4);
}

// Bit 1 of the flags selects by sequence, bit 2 by category. A sequence keeps the events after it.
// A category keeps everything from its first event on, later events of other categories included.
// With both, an event must pass both tests: from PowerUpEvent on gives 16-2 and 16-3, and after
// 16-2 leaves 16-3. Flags with neither bit set, yet not zero, select nothing.
TEST_F(Walkup, TheFilterSelectsFromTheFirstMatchOn)
{
    // ScanEvent 16-1, PowerUpEvent 16-2, AlertTableChanged 16-3.
    ASSERT_EQ(DAVU_SetEventTable(DAVU_EVENT_SCAN, "/x"), 0);
    ASSERT_EQ(DAVU_SetEventTable(DAVU_EVENT_POWER_UP, nullptr), 0);
    ASSERT_EQ(DAVU_SetEventTable(DAVU_EVENT_ALERT_TABLE, nullptr), 0);
    auto filter = [](uint32_t flags, const char *sequence, const char *category) {
        DavuEventFilter f{};
        f.flags = flags;
        std::snprintf(f.sequence, sizeof f.sequence, "%s", sequence);
        std::snprintf(f.category, sizeof f.category, "%s", category);
        return f;
    };
    // In the last row the sequence belongs to power cycle 15, so its number is not compared: 57 is
    // above every number here, yet the whole table is returned.
    const struct {
        const char *what;
        DavuEventFilter f;
        std::vector<std::string> want;
    } rows[] = {
        {"none", filter(0, "", ""), {"16-1", "16-2", "16-3"}},
        {"sequence", filter(1, "16-1", ""), {"16-2", "16-3"}},
        {"sequence at the last event", filter(1, "16-3", ""), {}},
        {"category first in the table", filter(2, "", "ScanEvent"), {"16-1", "16-2", "16-3"}},
        {"category", filter(2, "", "PowerUpEvent"), {"16-2", "16-3"}},
        {"both", filter(3, "16-2", "PowerUpEvent"), {"16-3"}},
        {"both, category later", filter(3, "16-0", "AlertTableChanged"), {"16-3"}},
        {"unknown category", filter(2, "", "JobEvent"), {}},
        {"flags 4", filter(4, "16-0", "ScanEvent"), {}},
        {"another power cycle", filter(1, "15-57", ""), {"16-1", "16-2", "16-3"}},
    };
    for (const auto &r : rows)
        EXPECT_EQ(stamps(&r.f), r.want) << r.what;
    std::string stamp;
    // A reader who is up to date gets no table but still learns the newest stamp, which it can use
    // in its next request.
    DavuEventFilter last = filter(1, "16-3", "");
    EXPECT_EQ(table(&last, &stamp), "");
    EXPECT_EQ(stamp, "16-3");
}

// Both processes read, change and write the same table file. An update lost between them would
// leave a final number below 100, and a counter private to each process would too.
TEST_F(Walkup, TwoProcessesAddingAtOnceNumberEveryEvent)
{
    const int bits[] = {DAVU_EVENT_SCAN, DAVU_EVENT_POWER_UP, DAVU_EVENT_STATUS};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        for (int k = 0; k < 50; ++k)
            failures += DAVU_SetEventTable(bits[k % 3], "/child") != 0;
        // Leaves without running exit handlers or destructors, so the child does not tear down the
        // fixture and simulator it inherited. The failure count, 50 at most, fits into the 8 bits
        // of an exit status.
        _exit(failures);
    }
    int failures = 0;
    // Starts one category ahead of the child, so the two processes work through the categories in
    // different phases.
    for (int k = 0; k < 50; ++k)
        failures += DAVU_SetEventTable(bits[(k + 1) % 3], "/parent") != 0;
    int status = 0;
    // The child has to be finished before the table is read; until then the last stamp could still
    // change.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failures, 0);
    std::string stamp;
    EXPECT_EQ(categories().size(), 3u);
    table(nullptr, &stamp);
    // 50 adds from each process make 100, though only three events remain because adds of a known
    // category refresh it.
    EXPECT_EQ(stamp, "16-100");
}

// As with the destination list, a table that cannot be parsed is kept as it is and the add reports
// -1.
TEST_F(Walkup, AnUnreadableTableFailsTheAddAndStays)
{
    const std::string broken = "<ev:EventTable><";
    const std::string path = sim.path("/tmp/xml_tickets/EventMgmt/EventTable.xml");
    ASSERT_TRUE(write_file(path, broken));
    EXPECT_EQ(DAVU_SetEventTable(DAVU_EVENT_SCAN, "/x"), -1);
    EXPECT_EQ(read_file(path), broken);
}

// ---- the panel ---------------------------------------------------------------------------------

TEST_F(Walkup, PanelSelectionRecordsTheEventAndTheScanEvent)
{
    // A selection writes three things: the selected destination, the walk-up event and a ScanEvent
    // in the table. The page code decides the event type, and every call overwrites the files, so
    // the checks after the loop see the last selection.
    std::string uuid;
    ASSERT_EQ(create(destination("Desk", "Desk", "Network", {"Receipts", "Letters"}), &uuid), 0);
    const struct {
        int page_code;
        const char *event;
    } rows[] = {{32767, "ScanPagesComplete"}, {0, "ScanRequested"}, {5, "ScanNewPageRequested"}};
    for (const auto &r : rows) {
        ASSERT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, 2, 1, uuid.c_str(), r.page_code), 0) << r.page_code;
        XmlDoc e(file("WalkupScanToCompEvent.xml"), {{"wus", kNsWus}});
        EXPECT_EQ(e.text("/wus:WalkupScanToCompEvent/wus:WalkupScanToCompEventType"), r.event) << r.page_code;
    }
    XmlDoc sel(file("WalkupSelectDestination.xml"), {{"wus", kNsWus}, {"dd", kNsDd}, {"scantype", WALKUP_NS("/davu/scantype/2008/03/17")}});
    EXPECT_EQ(sel.text("//dd:ResourceURI"), kPrefix + uuid);
    EXPECT_EQ(sel.text("//wus:Shortcut"), "SaveJPEG");
    EXPECT_EQ(sel.text("//dd:ScanPlexMode"), "Duplex");
    XmlDoc t(table(nullptr), {{"ev", kNsEv}, {"dd", kNsDd}});
    EXPECT_EQ(t.text("//ev:Event[dd:UnqualifiedEventCategory='ScanEvent']/ev:Payload[1]/dd:ResourceURI"), kPrefix + uuid);
    // The selected destination answers a GET by its URI.
    EXPECT_NE(one(kPrefix + uuid).find("SaveJPEG"), std::string::npos);
    // Shortcut index 8 and 9: the destination's custom shortcuts, by id with or without prefix.
    ASSERT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, 9, 0, (kPrefix + uuid).c_str(), 0), 0);
    XmlDoc sel2(file("WalkupSelectDestination.xml"), {{"wus", kNsWus}});
    EXPECT_EQ(sel2.text("//wus:Shortcut"), "Letters");
    char name[64] = {};
    EXPECT_EQ(DAVU_GetCustomerShortcutName(8, name, uuid.c_str()), 0);
    EXPECT_STREQ(name, "Receipts");
    // Out of range: select index, custom shortcut index, unknown or non-UUID ids.
    EXPECT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 1, 2, 0, uuid.c_str(), 0), -1);
    EXPECT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, 10, 0, uuid.c_str(), 0), -1);
    // A well-formed id that was never registered is refused like one that is not a UUID. Ids also
    // end file names, as in CustomShortcuts.xml followed by the UUID, so their form matters.
    EXPECT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, 2, 0, "00000000-0000-0000-0000-000000000000", 0), -1);
    EXPECT_EQ(DAVU_GetCustomerShortcutName(8, name, "../../etc/passwd"), -1);
    EXPECT_EQ(DAVU_SetWalkupScanEvent(4), -1);
    std::lock_guard<std::mutex> g(usb_lock);
    EXPECT_TRUE(usb_packets.empty());  // a Network destination is not kicked
}

// The two selection calls map the same index to different names for 0 and 1: SavePDF for the
// network call, GeneralScan for the panel call. From 2 to 8 they agree, 8 being the destination's
// first custom shortcut.
TEST_F(Walkup, BothShortcutColumnsAndTheSelectionsEvents)
{
    std::string uuid;
    ASSERT_EQ(create(destination("Desk", "Desk", "Network", {"Receipts"}), &uuid), 0);
    const struct {
        int index;
        const char *network;
        const char *panel;
    } rows[] = {{0, "SavePDF", "GeneralScan"}, {1, "SavePDF", "GeneralScan"}, {2, "SaveJPEG", "SaveJPEG"},
                {3, "EmailPDF", "EmailPDF"},   {4, "EmailJPEG", "EmailJPEG"}, {5, "SaveEditableText", "SaveEditableText"},
                {6, "SendToCloud", "SendToCloud"}, {7, "GeneralScan", "GeneralScan"}, {8, "Receipts", "Receipts"}};
    for (const auto &r : rows) {
        ASSERT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, r.index, 0, uuid.c_str(), 0), 0) << r.index;
        EXPECT_EQ(XmlDoc(file("WalkupSelectDestination.xml"), {{"wus", kNsWus}}).text("//wus:Shortcut"), r.network);
        ASSERT_EQ(DAVU_SetWalkupScanDest(0, 0, r.index, 1, uuid.c_str()), 0) << r.index;
        EXPECT_EQ(XmlDoc(file("WalkupSelectDestination.xml"), {{"wus", kNsWus}}).text("//wus:Shortcut"), r.panel);
    }
    // The select index has one valid value here, 0; the values on both sides of it are refused.
    EXPECT_EQ(DAVU_SetWalkupScanDest(0, 1, 0, 0, uuid.c_str()), -1);
    EXPECT_EQ(DAVU_SetWalkupScanDest(0, -1, 0, 0, uuid.c_str()), -1);
    // Lambdas without captures convert to plain function pointers, so the calls can stand in a
    // table next to the event each must leave in the event file.
    const struct {
        int (*call)();
        const char *event;
    } steps[] = {{[] { return DAVU_ResumeWalkupScan(); }, "ScanNewPageRequested"},
                 {[] { return DAVU_StopResumeWalkupScan(); }, "ScanPagesComplete"}};
    for (const auto &st : steps) {
        ASSERT_EQ(st.call(), 0) << st.event;
        EXPECT_EQ(XmlDoc(file("WalkupScanToCompEvent.xml"), {{"wus", kNsWus}}).text("//wus:WalkupScanToCompEventType"),
                  st.event);
    }
    EXPECT_EQ(DAVU_SetWalkupScanDest_Net(1), 0);
    EXPECT_EQ(DAVU_SetWalkupScanDest_Net(0), -1);
}

// Setting the parameter changes the plex mode and shortcut of an existing selection but keeps its
// URI and host. It also writes ScanRequested, refreshes the ScanEvent and kicks a USB destination.
TEST_F(Walkup, TheScanParameterRewritesTheSelection)
{
    const DavuWalkupParameter duplex{1, "Receipts"};
    // No selection yet: refused, nothing written.
    EXPECT_EQ(DAVU_SetWalkupScanParameter(0, 0, &duplex), -1);
    EXPECT_FALSE(file_exists(sim.path("/tmp/xml_tickets/WalkupScanToComp/WalkupSelectDestination.xml")));
    EXPECT_EQ(DAVU_SetWalkupScanParameter(0, 0, nullptr), -1);

    std::string uuid;
    ASSERT_EQ(create(destination("usb", "Cable", "USB"), &uuid), 0);
    // Page code 32767 leaves ScanPagesComplete in the event file. That differs from the
    // ScanRequested of an accepted parameter, so a refused call that still wrote the event would
    // show.
    ASSERT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, 0, 0, uuid.c_str(), 32767), 0);
    // Plex runs from 0 to 2; these are the values just outside. A refusal must leave the
    // selection, the event and the USB side untouched.
    const DavuWalkupParameter bad[] = {{3, "Receipts"}, {-1, "Receipts"}};
    for (const auto &p : bad) {
        const std::string before = file("WalkupSelectDestination.xml");
        {
            std::lock_guard<std::mutex> g(usb_lock);
            usb_packets.clear();
        }
        EXPECT_EQ(DAVU_SetWalkupScanParameter(0, 0, &p), -1) << p.plex;
        EXPECT_EQ(file("WalkupSelectDestination.xml"), before) << p.plex;
        EXPECT_EQ(XmlDoc(file("WalkupScanToCompEvent.xml"), {{"wus", kNsWus}}).text("//wus:WalkupScanToCompEventType"),
                  "ScanPagesComplete");
        std::lock_guard<std::mutex> g(usb_lock);
        EXPECT_TRUE(usb_packets.empty()) << p.plex;
    }
    // The literal for Ü is split before "ber" because b and e are hexadecimal digits and would
    // otherwise be read as part of the \x9c escape.
    const struct {
        DavuWalkupParameter parameter;
        const char *plex;
    } rows[] = {{{1, "Receipts"}, "Duplex"}, {{0, "Letters"}, "Simplex"}, {{2, "\xc3\x9c" "ber"}, "manualDuplex"}};
    for (const auto &r : rows) {
        ASSERT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, 0, 0, uuid.c_str(), 32767), 0) << r.plex;
        std::string stamp_before;
        table(nullptr, &stamp_before);
        {
            std::lock_guard<std::mutex> g(usb_lock);
            // The selection made just above sends a kick of its own. Clearing here means the
            // single packet expected below comes from the parameter call.
            usb_packets.clear();
        }
        ASSERT_EQ(DAVU_SetWalkupScanParameter(0, 0, &r.parameter), 0) << r.plex;
        XmlDoc sel(file("WalkupSelectDestination.xml"), {{"wus", kNsWus}, {"dd", kNsDd}, {"dd3", kNsDd3}});
        ASSERT_TRUE(sel.ok()) << r.plex;
        EXPECT_EQ(sel.text("//dd:ResourceURI"), kPrefix + uuid) << r.plex;
        EXPECT_EQ(sel.text("//dd3:Hostname"), "usb") << r.plex;
        EXPECT_EQ(sel.text("//dd:ScanPlexMode"), r.plex);
        EXPECT_EQ(sel.text("//wus:Shortcut"), r.parameter.shortcut) << r.plex;
        EXPECT_EQ(XmlDoc(file("WalkupScanToCompEvent.xml"), {{"wus", kNsWus}}).text("//wus:WalkupScanToCompEventType"),
                  "ScanRequested") << r.plex;
        std::string stamp_after;
        XmlDoc t(table(nullptr, &stamp_after), {{"ev", kNsEv}, {"dd", kNsDd}});
        EXPECT_NE(stamp_after, stamp_before) << r.plex;  // the ScanEvent was refreshed
        EXPECT_EQ(t.text("//ev:Event[dd:UnqualifiedEventCategory='ScanEvent']/ev:Payload[1]/dd:ResourceURI"),
                  kPrefix + uuid) << r.plex;
        std::lock_guard<std::mutex> g(usb_lock);
        EXPECT_EQ(usb_packets, (std::vector<std::string>{std::string(8, '\0')})) << r.plex;
    }
}

// The panel's view lists six standard shortcuts, from SavePDF to SendToCloud, beside the
// registered destinations, whose custom shortcuts are held per entry. Link is coded as in the
// panel's records, 1 for Network and 0 for USB.
TEST_F(Walkup, ThePanelsViewOfTheDestinations)
{
    ASSERT_EQ(create(destination("Über-PC", "Büro", "Network", {"One", "Two", "Three", "Four"})), 0);
    ASSERT_EQ(create(destination("usb", "Cable", "USB")), 0);
    DavuWalkupDests *r = nullptr;
    ASSERT_EQ(DAVU_GetWalkupScanDests(&r), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->user_action_timeout, 30);
    EXPECT_EQ(r->shortcut_count, 6);
    EXPECT_STREQ(r->shortcuts[0], "SavePDF");
    EXPECT_STREQ(r->shortcuts[5], "SendToCloud");
    ASSERT_EQ(r->count, 2);
    EXPECT_STREQ(r->entries[0].host, "Über-PC");
    EXPECT_EQ(r->entries[0].link, 1);
    EXPECT_EQ(r->entries[0].custom_count, 4);
    EXPECT_STREQ(r->entries[0].custom[3], "Four");
    EXPECT_EQ(r->entries[1].index, 1);
    EXPECT_EQ(r->entries[1].link, 0);
    // A second call replaces the first record; a record it did not return is left alone.
    ASSERT_EQ(DAVU_GetWalkupScanDests(&r), 0);
    // This record lives on the stack, so handing it to free would be undefined behaviour. The call
    // must recognise that it is not the library's own and still return 0.
    DavuWalkupDests own{};
    DavuWalkupDests *foreign = &own;
    EXPECT_EQ(DAVU_FreeWalkupScanDests(&foreign), 0);
    EXPECT_EQ(DAVU_FreeWalkupScanDests(&r), 0);
    // Freeing also clears the caller's pointer, so it cannot be used again by mistake.
    EXPECT_EQ(r, nullptr);
}

// Each export must send exactly one packet of 8 bytes. The argument 7 of the entry kick does not
// show in its packet, while the content kick puts 1 in the first byte for 5 and 0 for 0.
TEST_F(Walkup, UsbPacketsOfEachExport)
{
    const struct {
        const char *what;
        int (*send)();
        std::string packet;
    } rows[] = {
        {"kick", [] { return send_usb_kick(); }, std::string(8, '\0')},
        {"kick entry", [] { return send_usb_kick_entry(7); }, std::string(8, '\0')},
        {"duplex", [] { return send_usb_kick_with_WJAContent(5); }, std::string("\x01") + std::string(7, '\0')},
        {"simplex", [] { return send_usb_kick_with_WJAContent(0); }, std::string(8, '\0')},
        {"delete notify", [] { return send_usb_delete_notify(); }, std::string(8, '\x01')},
    };
    for (const auto &r : rows) {
        {
            std::lock_guard<std::mutex> g(usb_lock);
            usb_packets.clear();
        }
        EXPECT_EQ(r.send(), 0) << r.what;
        std::lock_guard<std::mutex> g(usb_lock);
        ASSERT_EQ(usb_packets.size(), 1u) << r.what;
        EXPECT_EQ(usb_packets[0], r.packet) << r.what;
    }
    // A USB destination selected at the panel is kicked with the entry packet.
    std::string uuid;
    ASSERT_EQ(create(destination("usb", "Cable", "USB"), &uuid), 0);
    {
        std::lock_guard<std::mutex> g(usb_lock);
        usb_packets.clear();
    }
    ASSERT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, 0, 0, uuid.c_str(), 0), 0);
    std::lock_guard<std::mutex> g(usb_lock);
    // Index 0 and page code 0 on a USB destination: one packet of zeros, where the Network
    // destination of the panel test sent none.
    EXPECT_EQ(usb_packets, (std::vector<std::string>{std::string(8, '\0')}));
}

// ---- over HTTP ---------------------------------------------------------------------------------

TEST(WalkupHttp, ComputersRegisterAndSeeThePanelsSelection)
{
    // Follows one destination from registration to deletion. The web host and this process share
    // the simulated device's files, so a selection made here by a library call must appear in the
    // host's HTTP answers.
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    const HttpResponse created =
        host.http("POST", "/WalkupScanToComp/WalkupScanToCompDestinations", destination("Lab", "Lab", "Network"));
    ASSERT_EQ(created.status, 201) << host.log();
    const std::string location = created.header("location");
    // The header may carry scheme and host before the path, so the prefix is searched for; what
    // follows it is the UUID.
    const size_t at = location.find(kPrefix);
    ASSERT_NE(at, std::string::npos) << location;
    const std::string path = location.substr(at);
    const std::string uuid = path.substr(kPrefix.size());
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_EQ(host.http("GET", path).status, 200);
    XmlDoc list(host.http("GET", "/WalkupScanToComp/WalkupScanToCompDestinations").body, {{"wus", kNsWus}, {"dd3", kNsDd3}});
    EXPECT_EQ(list.text("//dd3:Hostname"), "Lab");
    for (const char *doc : {"/WalkupScanToComp/WalkupScanToCompManifest.xml", "/WalkupScanToComp/WalkupScanToCompCaps",
                            "/EventMgmt/EventMgmtManifest.xml", "/EventMgmt/EventCapabilities", "/EventMgmt/SubscriptionList"}) {
        const HttpResponse r = host.http("GET", doc);
        EXPECT_EQ(r.status, 200) << doc;
        EXPECT_TRUE(XmlDoc(r.body).ok()) << doc;
    }
    XmlDoc caps(host.http("GET", "/WalkupScanToComp/WalkupScanToCompCaps").body, {{"wus", kNsWus}});
    // The advertised limits must equal the ones enforced on create: ten Network destinations and
    // four custom shortcuts.
    EXPECT_EQ(caps.text("//wus:MaxNetworkDestinations"), "10");
    EXPECT_EQ(caps.text("//wus:MaxCustomShortcuts"), "4");

    // Nothing happened yet: 204.
    EXPECT_EQ(host.http("GET", "/EventMgmt/EventTable").status, 204);
    // The test process is the device program: its selection shows in the host's table.
    const int fd = kvcc_connect(KVCC_CMD_SOCKET);
    ASSERT_GE(fd, 0);
    // No Walkup fixture is at work in this test, so the library is attached, given its power cycle
    // and detached again by hand, in the same order.
    DAVU_Init(fd);
    g_PowerCycle = 16;
    EXPECT_EQ(DAVU_SetWalkupScanDest_NetworkScan(0, 0, 1, 0, uuid.c_str(), 0), 0);
    DAVU_Init(-1);
    kvcc_close(fd);
    const HttpResponse events = host.http("GET", "/EventMgmt/EventTable");
    ASSERT_EQ(events.status, 200) << host.log();
    // The entity tag is the newest stamp in quotes, here the first event of cycle 16.
    EXPECT_EQ(events.header("etag"), "\"16-1\"");
    XmlDoc t(events.body, {{"ev", kNsEv}, {"dd", kNsDd}});
    EXPECT_EQ(t.text("//ev:Event[dd:UnqualifiedEventCategory='ScanEvent']/ev:Payload[1]/dd:ResourceURI"), path);
    // Nothing is newer than 16-1, so the filtered table is empty and the host answers 204, as it
    // did before the first event.
    EXPECT_EQ(host.http("GET", "/EventMgmt/EventTable?sequenceNumber=16-1").status, 204);
    EXPECT_EQ(host.http("GET", "/EventMgmt/EventTable?category=ScanEvent").status, 200);
    EXPECT_EQ(host.http("GET", "/WalkupScanToComp/WalkupScanToCompEvent").status, 200);

    EXPECT_EQ(host.http("DELETE", path).status, 200);
    // Once deleted, the URI is unknown to GET and to a second DELETE alike.
    EXPECT_EQ(host.http("GET", path).status, 404);
    EXPECT_EQ(host.http("DELETE", path).status, 404);
}

}  // namespace
