// I/O status over HTTP: documents built from network-server records that the tests lay out at the
// record's own byte offsets (never through the library's accessor) and hand to the device
// program; WPS sessions against the device program's WPS answers; the capabilities with the USB
// device's record; and the secret scan after writes and reads that carry secrets.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "davu_host_fixture.hpp"
#include "io_test_support.hpp"
#include "namespace_hosts.h"
#include "platform/kvcc/kvcc.h"
#include "xpath.hpp"

namespace {

using kez::test::DavuHost;

// The path must be a string literal, as must the host macro: the compiler joins the adjacent
// literals into one constant.
#define KEZ_IO_NS(path) "http://" KEZ_NS_HOST path
// Namespace names are compared as exact strings, so the slash that ends this one is part of the
// name, while the others end without one.
const char *const dd_ns = KEZ_IO_NS("/schemas/imaging/con/dictionaries/1.0/");
const char *const dd3_ns = KEZ_IO_NS("/schemas/imaging/con/dictionaries/2009/04/06");
const char *const io_ns = KEZ_IO_NS("/schemas/imaging/con/davu/iomgmt/2008/11/30");
const char *const wifi_ns = KEZ_IO_NS("/schemas/imaging/con/wifi/2009/06/26");
const char *const iocap_ns = KEZ_IO_NS("/schemas/imaging/con/davu/iomgmtcap/2009/07/21");

// Binds the prefixes that the XPath expressions of these tests use. They are matched through the
// namespace names, so a document may declare other prefixes for the same names.
std::unique_ptr<kez::test::XmlDoc> parsed(const std::string &xml)
{
    return std::make_unique<kez::test::XmlDoc>(
        xml, std::initializer_list<std::pair<const char *, const char *>>{
                 {"dd", dd_ns}, {"dd3", dd3_ns}, {"io", io_ns}, {"wifi", wifi_ns}, {"iocap", iocap_ns}});
}


// Writes a file of the root, its directories made first.
bool put_file(const std::string &path, const std::string &bytes)
{
    std::error_code ec;
    // The error code keeps create_directories() from throwing. It isn't looked at, so the result
    // returned below speaks for the write alone.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return kez::test::write_file(path, bytes);
}

// A network-server record laid out by hand at the record's offsets.
struct Record {
    // Starts as all zeros, so a field a test doesn't set reads as the number 0 or as an empty
    // text.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(KVCC_NS_RECORD_SIZE, 0);
    // Returns the record itself, so that calls can be chained. The calls run from left to right,
    // and where two of them cover the same bytes the later one wins.
    Record &text(size_t at, const std::string &s)
    {
        // Copies the closing NUL as well, hence size() + 1. The caller must choose an offset that
        // leaves room for both before KVCC_NS_RECORD_SIZE, since no bound is checked here.
        std::memcpy(&bytes[at], s.c_str(), s.size() + 1);
        return *this;
    }
    Record &number(size_t at, int v)
    {
        // The shifts below work on an unsigned value, so a negative number comes out in two's
        // complement: -61 becomes 0xffffffc3.
        const unsigned u = (unsigned)v;
        // Lowest byte first, whatever the byte order of the machine that runs the test: 7200 is
        // 0x1c20 and is laid out as 20 1c 00 00.
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = (unsigned char)(u >> (8 * k));
        return *this;
    }
};

using Write = kez::test::NetServerWrite;
using kez::test::element_text;
using kez::test::hex;
using kez::test::writes_received;

// The device program with its records of the given kinds; no administrator password set.
class StatusHost {
public:
    // The text given here goes to the host alone. scenario_ starts out empty and gathers just what
    // serve() and set_scenario() add later.
    explicit StatusHost(const std::string &scenario = "") : host(scenario) {}
    bool ready() { return host.ok() && host.set_password(""); }
    // Hands the record of a read kind to the device program (a new file each time).
    bool serve(int kind, const Record &r)
    {
        // The counter keeps the names apart, so a second record of the same kind gets its own file
        // and the file an earlier scenario line names is not rewritten.
        const std::string file = host.root() + "/record" + std::to_string(kind) + "_" + std::to_string(++files_) + ".bin";
        if (!kez::test::write_file(file, std::string(r.bytes.begin(), r.bytes.end())))
            return false;
        // Lines are added and not replaced. After a second serve() of one kind the scenario names
        // two files under the same key, and the tests that do this expect the answer from the
        // later one.
        scenario_ += "netserver_kind" + std::to_string(kind) + "=" + file + "\n";
        host.sim().set_scenario(scenario_);
        return true;
    }
    void set_scenario(const std::string &more)
    {
        // The text must end with a newline, or the next line added would run on from it.
        scenario_ += more;
        host.sim().set_scenario(scenario_);
    }
    kez::test::HttpResponse get(const std::string &path) const { return host.http("GET", path); }
    DavuHost host;

private:
    std::string scenario_;
    int files_ = 0;
};

// Offsets in the tests are given for eth0's block, and these are added to reach the same field of
// the other adapters. The name at 1338404 is thus at 1338404 + 14864 = 1353268 for wifi0.
constexpr size_t R1 = 14864, R2 = 2 * 14864;  // state blocks of wifi0 and wifi1

TEST(IoConfigGet, HostnameMethodAndDomainsFromTheInterfaceWithCarrier)
{
    // The lease line and the carrier are the inputs of a case. The method and the domain together
    // show which adapter's block was used and whether the lease was taken as the source of the
    // hostname.
    struct Case {
        const char *what;
        bool eth0_carrier;
        std::string lease_line;
        const char *method, *domain;
    };
    // Counted from 1, the tab, "option host-name " and the quote fill columns 1 to 19, so the name
    // starts at 20. The second space of the next case moves it to 21. In the third case
    // "lab-scan2" begins with the right name, so a comparison of the beginning alone would wrongly
    // give DHCPv4.
    const std::vector<Case> cases = {
        {"no eth0 carrier: wifi0's block, its lease names the hostname at column 20", false,
         "\toption host-name \"lab-scan\";", "DHCPv4", "wifi.example"},
        {"the hostname one column later is not the lease's", false, "\toption host-name  \"lab-scan\";", "manual",
         "wifi.example"},
        {"a lease naming another host", false, "\toption host-name \"lab-scan2\";", "manual", "wifi.example"},
        {"eth0 carrier: eth0's block, which holds no lease", true, "\toption host-name \"lab-scan\";", "manual",
         "eth.example"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new host for each case, so that a carrier or lease file of one case can't decide the
        // next.
        StatusHost s;
        ASSERT_TRUE(s.ready()) << s.host.log();
        Record r;
        // Three fields hold a name, and just the one at 1337948 has the text expected as the
        // hostname. The differing text in the other two makes a read of the wrong field show up.
        r.text(396, "KEZSCAN").text(1337948, "lab-scan").text(1338028, "KEZSCAN");
        r.text(1338404, "eth0").text(1338980, "eth.example");
        // The name stored here, wlan0, is also the one in the lease file's name below. The adapter
        // is called wifi0 in the URLs.
        r.text(R1 + 1338404, "wlan0").number(R1 + 1338728, 1).text(R1 + 1338980, "wifi.example");
        ASSERT_TRUE(s.serve(KVCC_NS_READ_CONFIG, r));
        // Written in every case, the eth0 one included. There the lease has the right hostname but
        // belongs to wlan0, so it must not make eth0's method DHCPv4.
        ASSERT_TRUE(put_file(s.host.root() + "/var/db/dhclient_v4wlan0.leases",
                                          "lease {\n" + c.lease_line + "\n}\n"));
        if (c.eth0_carrier) {
            ASSERT_TRUE(put_file(s.host.root() + "/sys/class/net/eth0/carrier", "1\n"));
        }
        const auto got = s.get("/IoMgmt/IoConfig.xml");
        ASSERT_EQ(got.status, 200) << got.body;
        auto doc = parsed(got.body);
        EXPECT_EQ(doc->text("//io:IoDeviceConfig/dd3:Hostname"), "lab-scan");
        EXPECT_EQ(doc->text("//io:IoDeviceConfig/dd:CurrentHostnameConfigByMethod"), c.method) << got.body;
        EXPECT_EQ(doc->text("//io:IPv4DomainName/dd3:DomainName"), c.domain);
    }
}

// The files of the root that hold a secret, but for the two that hold it by design: the device's
// store of the Wi-Fi Direct pass phrase and the device program's scenario (the test's input).
std::vector<std::string> leaks(const StatusHost &s, const std::string &secret)
{
    // Collects the paths and not just a yes or no, so that a failed comparison with an empty list
    // prints where the secret was found.
    std::vector<std::string> found;
    for (const std::string &f : s.host.files_holding(secret))
        if (f != s.host.root() + "/datafs/wfd_passphrase" && f != s.host.root() + "/vantor_scenario.txt")
            found.push_back(f);
    return found;
}

TEST(IoSecrets, NoPassPhraseKeyOrPinLeftAnywhere)
{
    // The web host takes the shortened station wait when it starts.
    ASSERT_EQ(setenv("KEZ_WIFI_JOIN_WAIT_MS", "1", 1), 0);
    StatusHost s;
    ASSERT_TRUE(s.ready()) << s.host.log();
    // Stands for a pass phrase the device already holds. The scan at the end looks for it too, so
    // a copy made in any other file of the root is found.
    ASSERT_TRUE(put_file(s.host.root() + "/datafs/wfd_passphrase", "Zq7k2Lp9"));
    const std::string ns = std::string("xmlns:dd=\"") + dd_ns + "\" xmlns:io=\"" + io_ns + "\" xmlns:wifi=\"" + wifi_ns +
                           "\"";
    const std::string pass = "Pq9-secret-phrase", wep = "K3yQz", direct = "dIrEcTpass77";
    // An empty encryption type leaves the element out altogether, which is how the wifi1 profile
    // below is sent. The SSID travels in hex, as the keys do.
    auto profile = [&](const std::string &enc, const std::string &key_info) {
        return "<io:Profile " + ns + "><io:AdapterProfile><io:WifiProfile><wifi:SSID>" + hex("net") + "</wifi:SSID>" +
               (enc.empty() ? "" : "<wifi:EncryptionType>" + enc + "</wifi:EncryptionType>") + key_info +
               "</io:WifiProfile></io:AdapterProfile></io:Profile>";
    };
    auto phrase = [&](const std::string &p) {
        return "<io:KeyInfo><io:WpaPassPhraseInfo><wifi:PassPhrase>" + hex(p) +
               "</wifi:PassPhrase></io:WpaPassPhraseInfo></io:KeyInfo>";
    };
    // The key's array index 0 goes with the name index1 in the element that selects the key, so
    // the two count from different starts.
    const std::string wep_info = "<io:KeyInfo><io:WepKeys><io:WepKey><wifi:WepKey>" + hex(wep) +
                                 "</wifi:WepKey><wifi:WepArrayIndex>0</wifi:WepArrayIndex></io:WepKey>"
                                 "<wifi:WEPKeyIndex>index1</wifi:WEPKeyIndex></io:WepKeys></io:KeyInfo>";
    EXPECT_EQ(s.host.http("PUT", "/IoMgmt/Adapters/wifi0/Profiles", profile("WPA_PSK", phrase(pass))).status, 200);
    EXPECT_EQ(s.host.http("PUT", "/IoMgmt/Adapters/wifi0/Profiles", profile("WEP", wep_info)).status, 200);
    EXPECT_EQ(s.host.http("PUT", "/IoMgmt/Adapters/wifi1/Profiles", profile("", phrase(direct))).status, 200);
    // Three PUTs make four writes, so at least one of them writes more than once. The count also
    // gives the scan below its meaning: if the secrets had not been passed on, finding none in the
    // files would prove little.
    EXPECT_EQ(writes_received().size(), 4u);
    // The PIN the device shows, and one typed in for a session.
    s.set_scenario("wps_pin=48151623\n");
    EXPECT_EQ(s.get("/IoMgmt/Adapters/wifi0/WPS/Pin").status, 200);
    // The typed PIN differs from the shown one, so that a leak can be traced to the session or to
    // the read of the device's PIN.
    const std::string session = std::string("<io:WpsSession ") + ns + "><wifi:WpsPin>90817263</wifi:WpsPin></io:WpsSession>";
    EXPECT_EQ(s.host.http("POST", "/IoMgmt/Adapters/wifi0/WPS/PinSessions", session).status, 201);
    // Each secret is looked for as plain text and in hex, because the profiles carry the keys in
    // hex and a saved request would not contain the plain form.
    for (const std::string &secret : {pass, wep, direct, std::string("Zq7k2Lp9"), std::string("48151623"),
                                      std::string("90817263")}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(leaks(s, secret), std::vector<std::string>{});
        EXPECT_EQ(leaks(s, hex(secret)), std::vector<std::string>{});
    }
}

TEST(IoStatusGet, NetworkStatistics)
{
    StatusHost s;
    ASSERT_TRUE(s.ready()) << s.host.log();
    // Gives every field its own value, seed + k, so that two swapped fields can't pass. With seed
    // 100 the field at offset 28 is k = 6 and holds 106. The offsets 16 and 32 are left out and
    // stay 0.
    auto stats = [](size_t base, int seed) {
        Record r;
        const size_t at[] = {0, 4, 8, 12, 20, 24, 28, 36, 40};
        for (size_t k = 0; k < 9; ++k)
            r.number(base + at[k], seed + (int)k);
        return r;
    };
    ASSERT_TRUE(s.serve(KVCC_NS_READ_ETH_STATS, stats(1275944, 100)));
    // The wifi0 counters lie in another part of the record and use another seed, so an answer
    // built from the wrong adapter's counters shows. The value at 1359012 is the downlink count.
    ASSERT_TRUE(s.serve(KVCC_NS_READ_WIFI0_STATS, stats(1306532, 200).number(1359012, 777)));
    struct Case {
        const char *adapter;
        int seed;
        const char *downlink;
    };
    // An empty downlink stands for an adapter whose answer must have no wireless part at all.
    for (const Case &c : {Case{"eth0", 100, ""}, Case{"wifi0", 200, "777"}}) {
        SCOPED_TRACE(c.adapter);
        const auto got = s.get(std::string("/IoMgmt/Adapters/") + c.adapter + "/NetworkStats");
        ASSERT_EQ(got.status, 200) << got.body;
        auto doc = parsed(got.body);
        auto v = [&](int k) { return std::to_string(c.seed + k); };
        EXPECT_EQ(doc->text("/io:NetworkStats/dd:NetworkStatistics/dd:TransmitCollisions"), v(0));
        // Both collision elements come from the one field k = 0. In the same way both unicast
        // totals below come from k = 6, while the two broadcast totals have fields of their own.
        EXPECT_EQ(doc->text("//dd:TransmitLateCollisions"), v(0));
        EXPECT_EQ(doc->text("//dd:BadPacketsReceived"), v(1));
        EXPECT_EQ(doc->text("//dd:TotalPacketsReceived"), v(2));
        EXPECT_EQ(doc->text("//dd:FramingErrorsReceived"), v(3));
        EXPECT_EQ(doc->text("//dd:TotalPacketsTransmitted"), v(4));
        EXPECT_EQ(doc->text("//dd:UnsendablePackets"), v(5));
        EXPECT_EQ(doc->text("//dd:TotalUnicastPacketsReceived"), v(6));
        EXPECT_EQ(doc->text("//dd:NetworkStatistics2/dd:TotalUnicastPacketsTransmitted"), v(6));
        EXPECT_EQ(doc->text("//dd:TotalBroadcastPacketsReceived"), v(7));
        EXPECT_EQ(doc->text("//dd:TotalBroadcastPacketsTransmitted"), v(8));
        // Tests the first character: for "" that is the closing NUL, so no element is expected,
        // and for "777" one is.
        EXPECT_EQ(doc->count("//wifi:WirelessStatistics"), *c.downlink ? 1 : 0);
        EXPECT_EQ(doc->text("//wifi:WirelessStatistics/wifi:DownlinkCount"), c.downlink);
    }
    EXPECT_EQ(s.get("/IoMgmt/Adapters/usb/NetworkStats").status, 404);
    EXPECT_EQ(s.get("/IoMgmt/Adapters/eth7/NetworkStats").status, 404);
}

TEST(IoStatusGet, ProtocolsOfEachAdapter)
{
    StatusHost s;
    ASSERT_TRUE(s.ready()) << s.host.log();
    Record r;
    // eth0: static addressing, hand-set DNS, 25 IPv6 addresses claimed.
    r.number(944, 1).number(1248, 1).text(1338860, "10.1.2.3").text(1338900, "255.0.0.0").text(1339240, "10.0.0.53");
    r.number(4732, 1).number(1340752, 25);
    // The expected texts differ from these: link becomes LINK_LOCAL, global STATELESS and dhcpv6
    // DHCPv6, while other stays as it is.
    const char *scopes[] = {"link", "global", "dhcpv6", "other"};
    // Twenty places of 40 bytes fill 1341556 to 1342356. The five further addresses therefore run
    // on into the numbers behind them, the first of them at 1342356 itself.
    for (int k = 0; k < 25; ++k) {
        r.text(1341556 + 40 * k, "2001:db8::" + std::to_string(k + 1)).number(1342356 + 4 * k, 64);
        if (k < 4)
            r.text(1340756 + 40 * k, scopes[k]);
    }
    // Must come after the loop. The 23rd address is written at 1341556 + 40 * 22 = 1342436 and the
    // 25th at 1342516, so lifetimes set earlier would be overwritten by their text.
    r.number(1342436, 7200).number(1342516, 3600);
    // wifi0: DHCP with its lease times and server.
    r.number(137696 + 952, 1).text(R1 + 1338860, "192.168.5.7").text(R1 + 1338900, "255.255.255.0");
    r.number(R1 + 1340576, 1800).number(R1 + 1340580, 3150).text(R1 + 1340448, "192.168.5.1");
    // wifi1: AutoIP's link-local address (its settings sit 1,264 bytes further on).
    r.number(2 * 137696 + 1264 + 956, 1).text(R2 + 1338860, "169.254.10.20").text(R2 + 1338900, "255.255.0.0");
    ASSERT_TRUE(s.serve(KVCC_NS_READ_CONFIG, r));

    struct Case {
        const char *adapter, *method, *t1, *server;
    };
    // The empty texts are a check too: an adapter without DHCP must show no lease time and no
    // server.
    for (const Case &c : {Case{"eth0", "manual", "", ""}, Case{"wifi0", "DHCPv4", "1800", "192.168.5.1"},
                          Case{"wifi1", "autoIP", "", ""}}) {
        SCOPED_TRACE(c.adapter);
        const auto got = s.get(std::string("/IoMgmt/Adapters/") + c.adapter + "/Protocols");
        ASSERT_EQ(got.status, 200) << got.body;
        auto doc = parsed(got.body);
        // Each adapter has two protocols in a fixed order, IPv4 first and IPv6 second. The
        // expressions below rely on these positions.
        ASSERT_EQ(doc->count("/io:Protocols/io:Protocol"), 2);
        EXPECT_EQ(doc->text("/io:Protocols/io:Protocol[1]//io:IPv4Address/dd:ConfigMethod"), c.method);
        EXPECT_EQ(doc->text("/io:Protocols/io:Protocol[1]/dd:DHCPT1"), c.t1);
        EXPECT_EQ(doc->text("/io:Protocols/io:Protocol[1]/dd:DHCPServerIPAddress"), c.server);
        if (std::string(c.adapter) == "wifi0") {
            EXPECT_EQ(doc->text("/io:Protocols/io:Protocol[1]/dd:DHCPT2"), "3150");
        }
        // The DNS and IPv6 fields are filled in for eth0 alone, so the remaining checks apply to
        // it.
        if (std::string(c.adapter) != "eth0")
            continue;
        EXPECT_EQ(doc->text("/io:Protocols/io:Protocol[1]/io:DNSConfigMethod"), "manual");
        EXPECT_EQ(doc->text("/io:Protocols/io:Protocol[1]/dd:DNSServerIPAddress"), "10.0.0.53");
        EXPECT_EQ(doc->text("/io:Protocols/io:Protocol[2]/dd:IPv6"), "enabled");
        EXPECT_EQ(doc->count("//io:IPv6Address"), 20) << "the record's 25 clamped to its 20 places";
        // Four texts and sixteen empty ones: the element is written for an address without a scope
        // as well, which keeps the list as long as the addresses.
        EXPECT_EQ(doc->texts("//io:IPv6Address/dd:IPConfigMethod"),
                  (std::vector<std::string>{"LINK_LOCAL", "STATELESS", "DHCPv6", "other", "", "", "", "", "", "", "",
                                            "", "", "", "", "", "", "", "", ""}));
        EXPECT_EQ(doc->text("//io:IPv6Address[1]/dd:IPv6Address"), "2001:db8::1");
        // XPath counts from 1 and the loop from 0, so the last place is k = 19, whose address was
        // written as k + 1 = 20.
        EXPECT_EQ(doc->text("//io:IPv6Address[20]/dd:IPv6Address"), "2001:db8::20");
        EXPECT_EQ(doc->text("//io:IPv6Address[1]/dd:IPAddressValidLifetime/dd:LeaseTime"), "7200");
        EXPECT_EQ(doc->text("//io:IPv6Address[1]/dd:IPAddressPreferredLifetime/dd:LeaseTime"), "3600");
    }
}

// Each entry is its SSID, its security text, its cipher text and "wps" or an empty text. All four
// must be given, since they are read by index without a check.
Record scan_list(const std::vector<std::vector<std::string>> &entries)
{
    Record r;
    r.number(1276288, (int)entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        // Entries are 756 bytes apart and follow the 4-byte count directly, so the second one
        // starts at 1277048.
        const size_t e = 1276292 + 756 * k;
        // The index is added as the last digit of the address, so the address keeps its usual form
        // for up to ten entries.
        r.text(e, entries[k][0]).text(e + 256, "02:00:5e:00:00:0" + std::to_string(k));
        // Three different numbers, the same for each entry, so the checks can tell them apart: 3
        // comes back as the signal strength, 11 as the channel and -61 as the dBm value.
        r.number(e + 340, 3).number(e + 344, 11).number(e + 348, -61);
        r.text(e + 392, entries[k][1]).text(e + 432, entries[k][2]);
        // This field is a single byte, 1 or 0, and so isn't set through number().
        r.bytes[e + 556] = entries[k][3] == "wps";
    }
    return r;
}

TEST(IoStatusGet, WifiNetworksInListOrderAndTheExactSsidForm)
{
    StatusHost s;
    ASSERT_TRUE(s.ready()) << s.host.log();
    // Home2 stands before Home on purpose: a lookup that compared just the beginning of the SSID
    // would answer a request for Home with Home2.
    ASSERT_TRUE(s.serve(KVCC_NS_READ_SCAN_LIST, scan_list({{"Home2", "WPA-PSK+WPA2-PSK", "AES+TKIP", "wps"},
                                                           {"Home", "WEP", "WEP", ""},
                                                           {"Open net", "NONE", "NONE", ""},
                                                           {"Corp", "WPA2-EAP", "AES", ""},
                                                           {"Old", "WPA-PSK", "TKIP", ""}})));
    const auto all = s.get("/IoMgmt/Adapters/wifi0/WifiNetworks");
    ASSERT_EQ(all.status, 200) << all.body;
    auto doc = parsed(all.body);
    EXPECT_EQ(doc->texts("//io:WifiNetwork/wifi:SSID"),
              (std::vector<std::string>{hex("Home2"), hex("Home"), hex("Open net"), hex("Corp"), hex("Old")}));
    EXPECT_EQ(doc->texts("//io:WifiNetwork/wifi:EncryptionType"),
              (std::vector<std::string>{"WPA2", "WEP", "none", "WPA2_Enterprise", "WPA_PSK"}));
    // The two lists name the security differently: WPA2-EAP is WPA2_Enterprise as the encryption
    // type but WPA_Enterprise as the authentication mode, and WEP becomes openThenShared.
    EXPECT_EQ(doc->texts("//io:WifiNetwork/wifi:AuthenticationMode"),
              (std::vector<std::string>{"WPA2", "openThenShared", "open", "WPA_Enterprise", "WPA_PSK"}));
    EXPECT_EQ(doc->texts("//io:WifiNetwork/io:CurrentEncryption"),
              (std::vector<std::string>{"AESOrTKIP", "WEP", "none", "AES", "TKIP"}));
    EXPECT_EQ(doc->texts("//io:WifiNetwork/wifi:WpsSupport"),
              (std::vector<std::string>{"enabled", "disabled", "disabled", "disabled", "disabled"}));
    EXPECT_EQ(doc->text("//io:WifiNetwork[1]/wifi:Channel"), "11");
    EXPECT_EQ(doc->text("//io:WifiNetwork[1]/io:SignalInfo/wifi:SignalStrength"), "3");
    // scan_list() doesn't set this number, so it is not one of the entry's fields filled in above.
    EXPECT_EQ(doc->text("//io:WifiNetwork[1]/io:SignalInfo/wifi:MaxSignalStrength"), "5");
    EXPECT_EQ(doc->text("//io:WifiNetwork[1]/io:SignalInfo/wifi:dBm"), "-61");

    const auto home = s.get("/IoMgmt/Adapters/wifi0/WifiNetworks/SSID=Home");
    ASSERT_EQ(home.status, 200) << home.body;
    EXPECT_EQ(parsed(home.body)->texts("//wifi:SSID"), std::vector<std::string>{hex("Home")});
    // The %20 must be decoded before the comparison with the stored SSID. The request goes to
    // wifi1, which answers from the same scan list.
    const auto spaced = s.get("/IoMgmt/Adapters/wifi1/WifiNetworks/SSID=Open%20net");
    ASSERT_EQ(spaced.status, 200) << spaced.body;
    EXPECT_EQ(parsed(spaced.body)->texts("//wifi:SSID"), std::vector<std::string>{hex("Open net")});
    // One character too few and one too many around Home and Home2: neither may match.
    EXPECT_EQ(s.get("/IoMgmt/Adapters/wifi0/WifiNetworks/SSID=Hom").status, 404);
    EXPECT_EQ(s.get("/IoMgmt/Adapters/wifi0/WifiNetworks/SSID=Home22").status, 404);
    EXPECT_EQ(s.get("/IoMgmt/Adapters/eth0/WifiNetworks").status, 404);

    // The same security text is the current connection's WPA_PSK in the adapter list.
    Record snap;
    // The connection is described by the configuration record and not by the scan list, so it is
    // served as the other read kind.
    snap.number(1367840, 1).text(144964, "WPA-PSK+WPA2-PSK").text(1358436, "Home2");
    ASSERT_TRUE(s.serve(KVCC_NS_READ_CONFIG, snap));
    const auto adapters = s.get("/IoMgmt/Adapters");
    ASSERT_EQ(adapters.status, 200);
    auto a = parsed(adapters.body);
    // The mixed text gives WPA2 in the scan list above but WPA_PSK here. The two mappings differ,
    // and using one for both would break one of these tests.
    EXPECT_EQ(a->text("//io:Adapter[3]//io:WifiNetwork/wifi:EncryptionType"), "WPA_PSK") << adapters.body;
    EXPECT_EQ(a->text("//io:Adapter[3]//io:WifiNetwork/wifi:AuthenticationMode"), "WPA_PSK");
}

TEST(IoStatusGet, ListCountsAreClampedToTheRecord)
{
    StatusHost s;
    ASSERT_TRUE(s.ready()) << s.host.log();
    Record huge_scan;
    // With 756 bytes an entry, this count times the entry size is far beyond 32 bits, so the limit
    // can't rest on a 32-bit product.
    huge_scan.number(1276288, 1 << 30);
    ASSERT_TRUE(s.serve(KVCC_NS_READ_SCAN_LIST, huge_scan));
    const auto networks = s.get("/IoMgmt/Adapters/wifi0/WifiNetworks");
    ASSERT_EQ(networks.status, 200);
    // Counts the whole entries that fit between the first one and the end of the record; the
    // division drops a partial one. The entries are all zero and are listed nevertheless.
    EXPECT_EQ(parsed(networks.body)->count("//io:WifiNetwork"), (KVCC_NS_RECORD_SIZE - 1276292) / 756);

    struct Case {
        int count;
        int entries;
    };
    // Zero and a negative count give no clients. With 2 the second entry is blank but still
    // counts, and the huge count is cut to the 216-byte entries that fit.
    for (const Case &c : {Case{0, 0}, Case{-5, 0}, Case{2, 2}, Case{1 << 30, (KVCC_NS_RECORD_SIZE - 1378376) / 216}}) {
        SCOPED_TRACE(c.count);
        Record r;
        // A client's name is at the start of its entry, its IPv4 address at 136 and its MAC
        // address at 176.
        r.number(1378372, c.count).text(1378376, "phone").text(1378376 + 136, "192.168.223.10");
        r.text(1378376 + 176, "02:00:5e:30:00:01");
        ASSERT_TRUE(s.serve(KVCC_NS_READ_CLIENTS, r));
        const auto got = s.get("/IoMgmt/Adapters/wifi1/ClientList");
        ASSERT_EQ(got.status, 200) << got.body;
        auto doc = parsed(got.body);
        // Without clients the answer is still 200 with the root element, not a 404.
        EXPECT_EQ(doc->count("/io:ClientList"), 1);
        EXPECT_EQ(doc->count("//io:Client"), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(doc->text("//io:Client[1]/dd:Name"), "phone");
            EXPECT_EQ(doc->text("//io:Client[1]/dd:IPv4Address"), "192.168.223.10");
            EXPECT_EQ(doc->text("//io:Client[1]/dd:MacAddress"), "02:00:5e:30:00:01");
        }
    }
    // None of the records served above contain these texts, so the answer doesn't depend on them.
    const auto vsa = s.get("/IoMgmt/Adapters/eth0/VsaCodes.xml");
    ASSERT_EQ(vsa.status, 200);
    auto v = parsed(vsa.body);
    EXPECT_EQ(v->text("/io:VsaCodes/wifi:VsaVersion"), "1.0");
    EXPECT_EQ(v->texts("//wifi:VsaParam/dd:Key"), (std::vector<std::string>{"SSID", "BSSID"}));
    EXPECT_EQ(v->text("//wifi:VsaParam[2]/dd:ValueString"), "02bad198de1234a");
    EXPECT_EQ(s.get("/IoMgmt/Adapters/usb/VsaCodes.xml").status, 404);
}

const std::string pin_session(const std::string &pin)
{
    // The PIN is put in as it is, without escaping, so a test may pass no character that has a
    // meaning in XML.
    return std::string("<io:WpsSession xmlns:io=\"") + io_ns + "\" xmlns:wifi=\"" + wifi_ns + "\"><wifi:WpsPin>" + pin +
           "</wifi:WpsPin></io:WpsSession>";
}

// Compared as a whole with the data of a write, so every tag and its order count. The PIN in it is
// the one the tests post, and the two must be changed together.
const std::string kRunPin = "<SETVALUE><wlan0><Wireless><WPS><RunPinCode>12345670</RunPinCode></WPS></Wireless></wlan0>"
                            "</SETVALUE>";
const std::string kCancel = "<SETVALUE><wlan0><Wireless><WPS><Cancel>1</Cancel></WPS></Wireless></wlan0></SETVALUE>";
const std::string kPush = "<SETVALUE><wlan0><Wireless><WPS><PushButton>1</PushButton></WPS></Wireless></wlan0></SETVALUE>";
// Reading the device's PIN needs this write first, so a GET of the PIN shows up among the writes
// received.
const std::string kGetPin = "<SETVALUE><wlan0><Wireless><WPS><GetPinCode>1</GetPinCode></WPS></Wireless></wlan0></SETVALUE>";

// A failed request gives a text such as "HTTP 404" instead of a status, so a comparison fails with
// the reason in its message.
std::string session_status(const StatusHost &s, const std::string &location)
{
    const auto got = s.get(location);
    return got.status == 200 ? parsed(got.body)->text("/io:WpsSession/wifi:WpsStatus") : "HTTP " + std::to_string(got.status);
}

TEST(IoWps, SessionsAgainstTheDevicesAnswers)
{
    // A session that runs long enough to be seen running.
    StatusHost s("wps_ms=600000\n");
    ASSERT_TRUE(s.ready()) << s.host.log();
    // WPS is offered for wifi0 alone. The PIN sent here is a valid one, so that the 404 can only
    // come from the adapter.
    for (const char *adapter : {"wifi1", "eth0", "usb"}) {
        SCOPED_TRACE(adapter);
        const std::string base = std::string("/IoMgmt/Adapters/") + adapter + "/WPS/";
        EXPECT_EQ(s.host.http("POST", base + "PinSessions", pin_session("12345670")).status, 404);
        EXPECT_EQ(s.host.http("POST", base + "PushButtonSessions", "").status, 404);
        EXPECT_EQ(s.get(base + "Pin").status, 404);
    }
    // Letters in a text of four characters, then lengths of 3, 9 and 7: each must be refused.
    for (const char *pin : {"12ab", "123", "123456789", "1234567"}) {
        SCOPED_TRACE(pin);
        EXPECT_EQ(s.host.http("POST", "/IoMgmt/Adapters/wifi0/WPS/PinSessions", pin_session(pin)).status, 400);
    }
    EXPECT_EQ(s.host.http("POST", "/IoMgmt/Adapters/wifi0/WPS/PinSessions", pin_session(std::string(300, '1'))).status,
              400);
    // Neither the wrong adapters nor the bad PINs may have reached the device: they are refused
    // before anything is written.
    EXPECT_TRUE(writes_received().empty());

    const auto posted = s.host.http("POST", "/IoMgmt/Adapters/wifi0/WPS/PinSessions", pin_session("12345670"));
    ASSERT_EQ(posted.status, 201);
    const std::string location = posted.header("location");
    // The header may hold a scheme and a host in front of the path. Only the part from the path on
    // is kept, because the requests below take a path.
    const size_t at = location.find("/IoMgmt/Adapters/wifi0/WPS/PinSessions/");
    ASSERT_NE(at, std::string::npos) << location;
    const std::string pin_place = location.substr(at);
    EXPECT_EQ(session_status(s, pin_place), "processing");
    // Deleting stops the session but doesn't remove its address: the status below is still read
    // with 200.
    EXPECT_EQ(s.host.http("DELETE", pin_place).status, 200);
    EXPECT_EQ(session_status(s, pin_place), "success") << "ended with no failure indication";

    const auto pushed = s.host.http("POST", "/IoMgmt/Adapters/wifi0/WPS/PushButtonSessions", "");
    ASSERT_EQ(pushed.status, 201);
    const std::string push_place = pushed.header("location").substr(pushed.header("location").find("/IoMgmt/"));
    EXPECT_NE(push_place, pin_place);
    EXPECT_EQ(session_status(s, push_place), "processing");
    EXPECT_EQ(s.host.http("DELETE", push_place).status, 200);
    EXPECT_EQ(session_status(s, push_place), "success");
    // Four requests but three writes: the PIN session gives one for its start and one for its
    // DELETE, while the push-button session gives one for its start and none for its DELETE.
    const std::vector<Write> w = writes_received();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].data, kRunPin);
    EXPECT_EQ(element_text(w[0].data, "RunPinCode"), "12345670");
    EXPECT_EQ(w[1].data, kCancel);
    EXPECT_EQ(w[2].data, kPush);

    // Sessions that end by themselves, as the device says.
    for (const char *result : {"0", "1"}) {
        // Each pass adds its lines after the earlier ones, so the run time of 0 and the latest
        // result must win over what came before.
        SCOPED_TRACE(result);
        s.set_scenario(std::string("wps_ms=0\nwps_result=") + result + "\n");
        ASSERT_EQ(s.host.http("POST", "/IoMgmt/Adapters/wifi0/WPS/PushButtonSessions", "").status, 201);
        // Reads the address of the first push-button session again, so the test needs later
        // sessions of this kind on wifi0 to keep that address.
        EXPECT_EQ(session_status(s, push_place), *result == '0' ? "success" : "failure");
    }
}

TEST(IoWps, TheDevicesPinForTheAdministratorOnly)
{
    StatusHost s("wps_pin=31415926\n");
    ASSERT_TRUE(s.ready()) << s.host.log();
    ASSERT_TRUE(s.host.set_password("Adm1n-pw"));
    EXPECT_EQ(s.get("/IoMgmt/Adapters/wifi0/WPS/Pin").status, 401);
    // The refusal must come before the device is asked, or a caller without the password could
    // still make it run the PIN command.
    EXPECT_TRUE(writes_received().empty());
    // With the password cleared again the same request is let through, which shows that the 401
    // came from the password and not from the path.
    s.host.set_password("");
    const auto got = s.get("/IoMgmt/Adapters/wifi0/WPS/Pin");
    ASSERT_EQ(got.status, 200) << got.body;
    EXPECT_EQ(parsed(got.body)->text("/io:WpsSession/wifi:WpsPin"), "31415926");
    // The answer carries a secret, so it must tell caches to keep no copy.
    EXPECT_EQ(got.header("cache-control"), "no-store");
    const std::vector<Write> w = writes_received();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].data, kGetPin);
    EXPECT_EQ(leaks(s, "31415926"), std::vector<std::string>{});
    ASSERT_TRUE(s.host.set_password("Adm1n-pw"));
    // With a password set, the right user and password must open the PIN again.
    EXPECT_EQ(kez::test::curl_status(s.host, "GET", "/IoMgmt/Adapters/wifi0/WPS/Pin", "admin:Adm1n-pw"), 200);
}

TEST(IoStatusGet, ANetworkServerThatFailsGives500)
{
    StatusHost s("refuse_netserver=0x7001\n");
    ASSERT_TRUE(s.ready()) << s.host.log();
    // Each path is well formed and names an adapter that has the resource, so a 404 can't stand in
    // for the failure. Session 1 was never started here, yet its status is a 500 too: the device
    // has to be asked first.
    for (const char *path : {"/IoMgmt/Adapters/eth0/NetworkStats", "/IoMgmt/Adapters/wifi0/Protocols",
                             "/IoMgmt/Adapters/wifi0/WifiNetworks", "/IoMgmt/Adapters/wifi1/ClientList",
                             "/IoMgmt/Adapters/wifi0/WPS/PinSessions/1", "/IoMgmt/Adapters/wifi0/WPS/Pin"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(s.get(path).status, 500);
    }
    // The PIN is valid, so a 400 can't hide the failure.
    EXPECT_EQ(s.host.http("POST", "/IoMgmt/Adapters/wifi0/WPS/PinSessions", pin_session("12345670")).status, 500);
    EXPECT_EQ(s.host.http("POST", "/IoMgmt/Adapters/wifi0/WPS/PushButtonSessions", "").status, 500);
    EXPECT_EQ(s.host.http("DELETE", "/IoMgmt/Adapters/wifi0/WPS/PinSessions/1").status, 500);
    EXPECT_EQ(s.host.http("DELETE", "/IoMgmt/Adapters/wifi0/WPS/PushButtonSessions/1").status, 500);
}

TEST(IoMgmtCap, UsbDeviceRecordMergedAndWholeUnderConcurrentGets)
{
    StatusHost s;
    ASSERT_TRUE(s.ready()) << s.host.log();
    // The ASSERT in here leaves just this lambda when it fails; the test itself goes on with the
    // next step.
    auto usb = [&](const char *what, const char *version, const char *vid, const char *pid, const char *iface) {
        SCOPED_TRACE(what);
        const auto got = s.get("/IoMgmt/IoMgmtCap.xml");
        ASSERT_EQ(got.status, 200);
        auto doc = parsed(got.body);
        EXPECT_EQ(doc->text("/iocap:IoCapabilities/iocap:UsbConfigs/io:UsbConfig/dd:USBVersion"), version) << got.body;
        EXPECT_EQ(doc->text("//io:UsbConfig/dd:USBVid"), vid);
        EXPECT_EQ(doc->text("//io:UsbConfig/dd:USBPid"), pid);
        EXPECT_EQ(doc->text("//io:UsbConfig/dd:USBInterface"), iface);
    };
    // Without the file the request still succeeds and gives fixed texts for all four values.
    usb("no file", "Unknown Speed", "0000", "0000", "0#0#0");
    const unsigned char record[16] = {0xf0, 0x03, 0x17, 0x2a, 3, 0, 3, 0, 1, 255, 1, 1, 8, 6, 80, 0};
    // The length is passed because the record has zero bytes in it: without it the string would
    // end at the first of them.
    ASSERT_TRUE(put_file(s.host.root() + "/tmp/usbdinfo.dat", std::string((const char *)record, 16)));
    usb("high speed", "USB2.0-HighSpeed", "03f0", "2a17", "ff#1#1");

    // The reference is read after the record was put in place and before the threads start, and
    // the file isn't touched again, so all bodies must equal it.
    const std::string first = s.get("/IoMgmt/IoMgmtCap.xml").body;
    // Sized before the threads start, because each of them keeps a reference to its element.
    // Growing the vector later would leave those references dangling. Each thread writes its own
    // element, so no lock is needed.
    std::vector<std::string> bodies(8);
    std::vector<std::thread> readers;
    for (auto &b : bodies)
        readers.emplace_back([&b, &s] { b = s.get("/IoMgmt/IoMgmtCap.xml").body; });
    // The bodies may be read only after every thread has been joined.
    for (auto &t : readers)
        t.join();
    // Compares whole bodies, so a cut or mixed answer fails even if it is still valid XML.
    for (const auto &b : bodies)
        EXPECT_EQ(b, first);
}

}  // namespace
