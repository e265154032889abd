// I/O configuration: the message builders and the escaping, and over HTTP the writes that the
// device program's network server received (its write log), the refusals that send nothing and
// the documents read from the snapshot.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "davu_host_fixture.hpp"
#include "io_test_support.hpp"
#include "davuparser.h"
#include "namespace_hosts.h"
#include "platform/kvcc/kvcc.h"

namespace {

using kez::test::DavuHost;

using Write = kez::test::NetServerWrite;
using kez::test::hex;
using kez::test::element_text;
using kez::test::writes_received;


// The I/O bodies are read with namespaces ignored, IoConfig with them matched: the device's names.
#define KEZ_IO_NS(path) "http://" KEZ_NS_HOST path
// The four prefix bindings that the bodies below splice into their root element. The inner
// elements are written with dd:, dd3:, io: and wifi: and declare nothing themselves, so a body
// without this text would have unbound prefixes.
const std::string ns = "xmlns:dd=\"" KEZ_IO_NS("/schemas/imaging/con/dictionaries/1.0/") "\" xmlns:dd3=\"" KEZ_IO_NS(
    "/schemas/imaging/con/dictionaries/2009/04/06") "\" xmlns:io=\"" KEZ_IO_NS("/schemas/imaging/con/davu/iomgmt/2008/11/30") "\" "
                       "xmlns:wifi=\"" KEZ_IO_NS("/schemas/imaging/con/wifi/2009/06/26") "\"";

// The SSID travels as hexadecimal digits, so bytes such as & or UTF-8 sequences need no XML
// escaping here. An empty encryption leaves the element out instead of writing it empty, and
// key_info is inserted as it stands, so it has to be finished markup or nothing.
std::string wifi_profile(const std::string &ssid, const std::string &encryption, const std::string &key_info)
{
    return "<io:Profile " + ns + "><io:AdapterProfile><io:WifiProfile><wifi:SSID>" + hex(ssid) +
           "</wifi:SSID>" + (encryption.empty() ? "" : "<wifi:EncryptionType>" + encryption + "</wifi:EncryptionType>") +
           key_info + "</io:WifiProfile></io:AdapterProfile></io:Profile>";
}

// The pass phrase is hexadecimal too: eight characters become sixteen digits, and quotes or angle
// brackets reach the device program without touching the markup.
std::string pass_phrase(const std::string &p)
{
    return "<io:KeyInfo><io:WpaPassPhraseInfo><wifi:PassPhrase>" + hex(p) +
           "</wifi:PassPhrase></io:WpaPassPhraseInfo></io:KeyInfo>";
}

// The array index of the single key is fixed at 0 and index goes into WEPKeyIndex. The slot
// expected in the device's message follows the latter: "index3" gives tx_keyidx 2 and the element
// key2, although the array index says 0.
std::string wep_key(const std::string &key, const std::string &index)
{
    return "<io:KeyInfo><io:WepKeys><io:WepKey><wifi:WepKey>" + hex(key) +
           "</wifi:WepKey><wifi:WepArrayIndex>0</wifi:WepArrayIndex></io:WepKey><wifi:WEPKeyIndex>" + index +
           "</wifi:WEPKeyIndex></io:WepKeys></io:KeyInfo>";
}

// Both arguments are markup for the inside of their network element. An empty one drops that
// element altogether, so a test can address one IP version and show that the other causes no
// message.
std::string network(const std::string &v4, const std::string &v6)
{
    return "<io:Profile " + ns + "><io:NetworkProfile>" + (v4.empty() ? "" : "<io:IPv4Network>" + v4 + "</io:IPv4Network>") +
           (v6.empty() ? "" : "<io:IPv6Network>" + v6 + "</io:IPv6Network>") + "</io:NetworkProfile></io:Profile>";
}

// A host whose device has a Wi-Fi Direct pass phrase; the station wait is shortened unless the
// device's own is asked for.
struct IoHost {
    // Both setenv and unsetenv return 0 on success, which wait_set records for ready() to check.
    // The unset branch matters because the variable belongs to the whole test process and may
    // still hold the "1" of an earlier IoHost.
    explicit IoHost(const std::string &scenario = "", bool device_wait = false)
        : wait_set((device_wait ? unsetenv("KEZ_WIFI_JOIN_WAIT_MS") : setenv("KEZ_WIFI_JOIN_WAIT_MS", "1", 1)) == 0),
          host(scenario)
    {
    }
    // To be asserted before the first request. The chain stops at the first step that fails, and
    // the text written to the file is the one that the Wi-Fi Direct case expects in its second
    // message, so the two have to change together.
    bool ready()
    {
        return wait_set && host.ok() && host.set_password("") &&
               kez::test::write_file(host.root() + "/datafs/wfd_passphrase", "Zq7k2Lp9");
    }
    // Has to stay declared above host. Members are initialised in declaration order, and the
    // environment must be changed before the DavuHost is constructed.
    bool wait_set;
    DavuHost host;
};

// One buffer serves every builder call, so each result is asserted positive first; otherwise a
// failed call could leave the text of the previous one to be compared.
TEST(IoMessages, BuildersAndEscaping)
{
    char b[2048];
    ASSERT_GT(nmsg_gateway(b, sizeof b, "WIRELESS", "wlan0", "10.0.0.1"), 0);
    EXPECT_STREQ(b, "<WIRELESS><wlan0><IPv4><Gateway>10.0.0.1</Gateway></IPv4></wlan0></WIRELESS>");
    // The message sets the static address and the DHCP client to 1 together, and the blanks
    // between its elements are part of the expected text.
    ASSERT_GT(nmsg_dhcpmanual(b, sizeof b, "ETHERNET", "eth0"), 0);
    EXPECT_STREQ(b, "<ETHERNET><eth0><IPv4>  <EnableStaticIP>1</EnableStaticIP>  <EnableDhcpClient>1</EnableDhcpClient>"
                    "</IPv4></eth0></ETHERNET>");
    ASSERT_GT(nmsg_ipv6enable(b, sizeof b, "WIRELESS", "wlan1", "1"), 0);
    EXPECT_STREQ(b, "<WIRELESS><wlan1><IPv6><Enable_>1</Enable_></IPv6></wlan1></WIRELESS>");
    // An empty SSID still produces its element. The Wi-Fi Direct builder takes no interface name
    // and writes Wlan1 with a capital letter, unlike the wlan1 that is passed to the general
    // builders.
    ASSERT_GT(nmsg_wlan1_ssid_password(b, sizeof b, "", "pw"), 0);
    EXPECT_STREQ(b, "<WIRELESS><Wlan1><WirelessMode>DIRECT-GO</WirelessMode><Wireless>  <Direct>    "
                    "<EnableGroupOwner>1</EnableGroupOwner>    <EnableAutoBushButton>1</EnableAutoBushButton>    "
                    "<EnablePersistent>0</EnablePersistent>    <SSID></SSID>    <Password>pw</Password>    "
                    "<Channel>6</Channel>  </Direct></Wireless></Wlan1></WIRELESS>");
    // Ten bytes cannot hold the message, and the builder reports this with -1 rather than with a
    // shortened text.
    EXPECT_EQ(nmsg_gateway(b, 10, "WIRELESS", "wlan0", "10.0.0.1"), -1);

    char e[2048];
    // Quotation mark, ampersand and angle brackets are replaced while the apostrophe stays as it
    // is.
    EXPECT_STREQ(StrToStrXml(e, "a\"b&c<d>e'f"), "a&quot;b&amp;c&lt;d&gt;e'f");
    // The function is given no destination size. Each & grows to five characters, so 3000 would
    // need 15000; the result stops at 409 * 5 = 2045, because a 410th entity would end at 2050,
    // beyond the 2048 bytes of e. No entity is cut in half.
    const std::string many(3000, '&');
    EXPECT_EQ(std::strlen(StrToStrXml(e, many.c_str())), 2045u);  // 409 whole entities
    // The negative answer is -1, not 0, so the result must be compared with 1 and not used as a
    // truth value.
    EXPECT_EQ(isVaildIPv6("fe80::1"), 1);
    EXPECT_EQ(isVaildIPv6("10.0.0.1"), -1);
}

// One accepted PUT and what must follow from it. The adapter name becomes part of the request
// path, and an empty message list means that the request succeeds without anything being sent.
struct ProfileCase {
    const char *what;
    const char *adapter;
    std::string body;
    std::vector<std::string> messages;  // kind-14 texts, in order
};

TEST(IoProfilePut, MessagesTheNetworkServerReceived)
{
    // The start shared by both Wi-Fi Direct messages, up to and including the opening SSID tag; a
    // case appends the SSID, or nothing, and the rest.
    const std::string direct =
        "<WIRELESS><Wlan1><WirelessMode>DIRECT-GO</WirelessMode><Wireless>  <Direct>    "
        "<EnableGroupOwner>1</EnableGroupOwner>    <EnableAutoBushButton>1</EnableAutoBushButton>    "
        "<EnablePersistent>0</EnablePersistent>    <SSID>";
    // Adapter names map to interfaces in the messages: wifi0 to wlan0, wifi1 to Wlan1, eth0 to
    // ETHERNET with eth0. One PUT may give several messages whose order counts: the manual IPv4
    // case expects the method, then address and mask in one message, then the gateway. WEP "auto"
    // selects key 0. In the IPv6 case the one-character second DNS server ends up as an empty
    // DnsIP2, and the missing prefix length becomes 64.
    const std::vector<ProfileCase> cases = {
        {"open network, raw SSID escaped", "wifi0", wifi_profile("caf\xc3\xa9 & <bar>", "none", ""),
         {"<WIRELESS><wlan0><EnableInterface>1</EnableInterface><WirelessMode>STATION</WirelessMode><Wireless>  "
          "<Station>    <SSID>caf\xc3\xa9 &amp; &lt;bar&gt;</SSID>    <Security>NONE</Security>    <Channel>0</Channel>  "
          "</Station></Wireless></wlan0></WIRELESS>"}},
        {"WEP index3", "wifi0", wifi_profile("net", "WEP", wep_key("abcde", "index3")),
         {"<WIRELESS><wlan0><EnableInterface>1</EnableInterface><WirelessMode>STATION</WirelessMode><Wireless> "
          "<Station> <SSID>net</SSID> <Security>WEP64+WEP128</Security> <Channel>0</Channel> <Wep> "
          "<Encryption>WEP</Encryption> <tx_keyidx>2</tx_keyidx> <key2>abcde</key2> </Wep> </Station></Wireless>"
          "</wlan0></WIRELESS>"}},
        {"WEP auto", "wifi0", wifi_profile("net", "WEP", wep_key("0123456789", "auto")),
         {"<WIRELESS><wlan0><EnableInterface>1</EnableInterface><WirelessMode>STATION</WirelessMode><Wireless> "
          "<Station> <SSID>net</SSID> <Security>WEP64+WEP128</Security> <Channel>0</Channel> <Wep> "
          "<Encryption>WEP</Encryption> <tx_keyidx>0</tx_keyidx> <key0>0123456789</key0> </Wep> </Station></Wireless>"
          "</wlan0></WIRELESS>"}},
        {"WPA", "wifi0", wifi_profile("a&b\"c", "WPA_PSK", pass_phrase("p<ss&wo'rd\"")),
         {"<WIRELESS><wlan0><EnableInterface>1</EnableInterface><WirelessMode>STATION</WirelessMode><Wireless>  "
          "<Station>    <SSID>a&amp;b&quot;c</SSID>    <Security>WPA-PSK+WPA2-PSK</Security>    <Wpa>      "
          "<Encryption>AES+TKIP</Encryption>      <Password>p&lt;ss&amp;wo'rd&quot;</Password>    </Wpa>  "
          "</Station></Wireless></wlan0></WIRELESS>"}},
        {"SSID without encryption type sends nothing", "wifi0", wifi_profile("net", "", ""), {}},
        {"Wi-Fi Direct: pass phrase first, then the SSID with the device's pass phrase", "wifi1",
         wifi_profile("dir&ect", "", pass_phrase("secret12")),
         {direct + "</SSID>    <Password>secret12</Password>    <Channel>6</Channel>  </Direct></Wireless></Wlan1></WIRELESS>",
          direct + "dir&amp;ect</SSID>    <Encryption>WPA_WPA2_PSK</Encryption>    <Password>Zq7k2Lp9</Password>    "
                   "<Channel>6</Channel>  </Direct></Wireless></Wlan1></WIRELESS>"}},
        {"IPv4 manual with address, mask, gateway", "eth0",
         network("<dd:IPAddress>10.1.2.3</dd:IPAddress><dd:SubnetMask>255.0.0.0</dd:SubnetMask>"
                 "<dd:DefaultGateway>10.0.0.1</dd:DefaultGateway><dd:IPv4AutoAssignmentPriority><dd:ConfigMethod>manual"
                 "</dd:ConfigMethod></dd:IPv4AutoAssignmentPriority>",
                 ""),
         {"<ETHERNET><eth0><IPv4>  <EnableStaticIP>1</EnableStaticIP>  <EnableDhcpClient>1</EnableDhcpClient></IPv4>"
          "</eth0></ETHERNET>",
          "<ETHERNET><eth0><IPv4>  <EnableStaticIP>1</EnableStaticIP>  <Address>10.1.2.3</Address>  "
          "<Submask>255.0.0.0</Submask></IPv4></eth0></ETHERNET>",
          "<ETHERNET><eth0><IPv4><Gateway>10.0.0.1</Gateway></IPv4></eth0></ETHERNET>"}},
        {"IPv4 DNS both cleared: the fixed wlan0 message, also for eth0, then the DNS method", "eth0",
         network("<dd:DNSServerIPAddress></dd:DNSServerIPAddress><io:DNSConfigMethod>manual</io:DNSConfigMethod>", ""),
         {"<WIRELESS><wlan0><IPv4><EnableStaticIP>0</EnableStaticIP><EnableDhcpClient>1</EnableDhcpClient></IPv4>"
          "</wlan0></WIRELESS>",
          "<ETHERNET><eth0><IPv4><EnableStaticIP>1</EnableStaticIP><EnableDhcpClient>0</EnableDhcpClient></IPv4>"
          "</eth0></ETHERNET>"}},
        {"IPv4 DNS second only", "wifi0", network("<dd:SecondaryDNSServerIPAddress>8.8.4.4</dd:SecondaryDNSServerIPAddress>", ""),
         {"<WIRELESS><wlan0><IPv4>  <EnableDomainNameStatic>1</EnableDomainNameStatic>  <EnableDnsIPStatic>1"
          "</EnableDnsIPStatic>  <DnsIP2>8.8.4.4</DnsIP2></IPv4></wlan0></WIRELESS>"}},
        {"IPv6 address without prefix: 64; link-local first DNS and a one-character second", "eth0",
         network("", "<dd:IPv6>enabled</dd:IPv6><dd:IPAddress>2001:db8::5</dd:IPAddress>"
                     "<dd:DNSServerIPAddress>fe80::1</dd:DNSServerIPAddress>"
                     "<dd:SecondaryDNSServerIPAddress>x</dd:SecondaryDNSServerIPAddress>"),
         {"<ETHERNET><eth0><IPv6><EnableAUTOCONF>0</EnableAUTOCONF><EnableStaticIP>1</EnableStaticIP></IPv6></eth0>"
          "</ETHERNET>",
          "<ETHERNET><eth0><IPv6>  <Address>2001:db8::5</Address>  <PrefixLength>64</PrefixLength></IPv6></eth0>"
          "</ETHERNET>",
          "<ETHERNET><eth0><IPv6><Enable_>1</Enable_></IPv6></eth0></ETHERNET>",
          "<ETHERNET><eth0><IPv6>  <EnableDnsIPStatic>1</EnableDnsIPStatic>  <DnsIP1>fe80::1</DnsIP1>  <DnsIP2></DnsIP2>"
          "</IPv6></eth0></ETHERNET>"}},
    };
    // Each case has a host of its own, since the exact count below holds only if the log contains
    // nothing from an earlier case.
    for (const ProfileCase &c : cases) {
        SCOPED_TRACE(c.what);
        IoHost io;
        ASSERT_TRUE(io.ready()) << io.host.log();
        const auto r = io.host.http("PUT", std::string("/IoMgmt/Adapters/") + c.adapter + "/Profiles/Active", c.body);
        EXPECT_EQ(r.status, 200) << r.body;
        const std::vector<Write> got = writes_received();
        // Asserted rather than expected, because the loop indexes c.messages with positions of
        // got.
        ASSERT_EQ(got.size(), c.messages.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].kind, KVCC_NS_WRITE_MESSAGE);
            EXPECT_EQ(got[k].data, c.messages[k]);
            // No message has an element m. The lookup is made for its other answer, the marker for
            // text that does not parse, so this checks that every message is well-formed.
            EXPECT_NE(element_text(got[k].data, "m"), "<unparsable>");
        }
        // Parsing the message gives back the characters as the client sent them, which shows that
        // escaping happened exactly once. The check hangs on the case's name, so renaming the
        // "WPA" case would switch it off.
        if (!got.empty() && std::string(c.what) == "WPA") {
            EXPECT_EQ(element_text(got[0].data, "SSID"), "a&b\"c");
            EXPECT_EQ(element_text(got[0].data, "Password"), "p<ss&wo'rd\"");
        }
        // The pass phrase of the WPA case must not be found in the host's files after the request.
        EXPECT_TRUE(io.host.files_holding("p<ss&wo'rd").empty());
    }
}

// Checking comes before sending: the first case pairs a bad address with a good mask, and the good
// part must not be sent either.
TEST(IoProfilePut, RefusedValuesSendNothing)
{
    // Each value lies just outside what is accepted: 300 is over the 255 of an IPv4 part, 129 over
    // the 128 bits of an IPv6 address, 33 bytes over a 32-byte SSID, and 7 characters under the 8
    // of a pass phrase. WEP keys of 5 and 10 characters pass in the test above, 6 does not. The
    // last body leaves its two elements open.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"bad IPv4 address", network("<dd:IPAddress>10.1.2.300</dd:IPAddress><dd:SubnetMask>255.0.0.0</dd:SubnetMask>", "")},
        {"bad gateway", network("<dd:DefaultGateway>gw;reboot</dd:DefaultGateway>", "")},
        {"IPv6 prefix 129", network("", "<dd:IPAddress>2001:db8::5</dd:IPAddress><dd:IPAddressPrefixLength>129"
                                        "</dd:IPAddressPrefixLength>")},
        {"33-byte SSID", wifi_profile(std::string(33, 's'), "none", "")},
        {"7-character pass phrase", wifi_profile("net", "WPA_PSK", pass_phrase("short77"))},
        {"WEP key of 6", wifi_profile("net", "WEP", wep_key("abcdef", "index1"))},
        {"an unparsable body", "<io:Profile " + ns + "><io:NetworkProfile>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        IoHost io;
        ASSERT_TRUE(io.ready()) << io.host.log();
        EXPECT_EQ(io.host.http("PUT", "/IoMgmt/Adapters/wifi0/Profiles", c.second).status, 400);
        EXPECT_TRUE(writes_received().empty());
    }
}

TEST(IoProfilePut, DirectWithoutThePassPhraseFileAndFailedWrites)
{
    {
        IoHost io;
        ASSERT_TRUE(io.ready()) << io.host.log();
        // Removed after ready(), which has just written it. The request brings a pass phrase of
        // its own, yet the SSID message needs the device's, so the answer is 500 and not even the
        // first message may go out.
        std::remove((io.host.root() + "/datafs/wfd_passphrase").c_str());
        EXPECT_EQ(io.host.http("PUT", "/IoMgmt/Adapters/wifi1/Profiles", wifi_profile("d", "", pass_phrase("secret12")))
                      .status,
                  500);
        EXPECT_TRUE(writes_received().empty());
    }
    {
        IoHost io("refuse_netserver=0x7001\n");
        ASSERT_TRUE(io.ready()) << io.host.log();
        // Mask and gateway belong to separate messages. The first is refused, and since the log
        // also holds the refused write, the count is 1 and not 0.
        const auto r = io.host.http("PUT", "/IoMgmt/Adapters/eth0/Profiles",
                                    network("<dd:SubnetMask>255.0.0.0</dd:SubnetMask><dd:DefaultGateway>10.0.0.1"
                                            "</dd:DefaultGateway>",
                                            ""));
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(writes_received().size(), 1u) << "the writes after the failed one are not sent";
        // In the same scenario reading the configuration fails as well, and the failure is
        // reported instead of an incomplete document.
        EXPECT_EQ(io.host.http("GET", "/IoMgmt/IoConfig.xml").status, 500);
    }
}

TEST(IoProfilePut, StationWaitIsTheDevicesByDefault)
{
    // The second argument removes the shortened wait, so this test really takes the device's time.
    IoHost io("", true);
    ASSERT_TRUE(io.ready()) << io.host.log();
    const auto start = std::chrono::steady_clock::now();
    // Called directly to pass a timeout of 120000, well above the wait. The reply comes after the
    // wait, so the elapsed time measures it; only a lower bound is checked, which a slow machine
    // cannot break.
    const auto r = kez::test::http_request(io.host.port(), "PUT", "/IoMgmt/Adapters/wifi0/Profiles",
                                           wifi_profile("net", "WPA_PSK", pass_phrase("goodpass")), "", AF_INET, 120000);
    EXPECT_EQ(r.status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

TEST(IoConfigHttp, HostnameAdaptersAndProfiles)
{
    IoHost io;
    ASSERT_TRUE(io.ready()) << io.host.log();
    const std::string body = "<io:IoConfig " + ns + "><io:IoDeviceConfig><dd3:Hostname>scanner-2.lab</dd3:Hostname>"
                             "</io:IoDeviceConfig></io:IoConfig>";
    EXPECT_EQ(io.host.http("PUT", "/IoMgmt/IoConfig.xml", body).status, 200);
    const auto got = io.host.http("GET", "/IoMgmt/IoConfig.xml");
    EXPECT_EQ(got.status, 200);
    // The prefix is part of the searched text, so the answer has to use dd3 and not just the right
    // namespace.
    EXPECT_NE(got.body.find("<dd3:Hostname>scanner-2.lab</dd3:Hostname>"), std::string::npos) << got.body;
    // One character more than the 63 that a DNS label may have.
    const std::string long_name = "<io:IoConfig " + ns + "><io:IoDeviceConfig><dd3:Hostname>" + std::string(64, 'h') +
                                  "</dd3:Hostname></io:IoDeviceConfig></io:IoConfig>";
    EXPECT_EQ(io.host.http("PUT", "/IoMgmt/IoConfig.xml", long_name).status, 400);

    EXPECT_EQ(io.host.http("PUT", "/IoMgmt/Adapters/usb", "<io:Adapter/>").status, 404);
    const std::string off = "<io:Adapter " + ns + "><io:HardwareConfig><dd:Power>off</dd:Power></io:HardwareConfig>"
                            "</io:Adapter>";
    EXPECT_EQ(io.host.http("PUT", "/IoMgmt/Adapters/wifi1", off).status, 200);
    // The log covers all requests so far. Four PUTs were made and two writes are expected, so the
    // refused name and the refused usb adapter sent nothing.
    const std::vector<Write> w = writes_received();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].kind, KVCC_NS_WRITE_HOSTNAME);
    EXPECT_EQ(w[0].data, "scanner-2.lab");
    EXPECT_EQ(w[1].kind, KVCC_NS_WRITE_WIFI1_POWER);
    // The length is given explicitly because the text consists of zero bytes; without it the
    // string would end at the first one and be empty.
    EXPECT_EQ(w[1].data, std::string("\0\0\0\0", 4));

    // The adapters must be listed in the fixed order usb, eth0, wifi0, wifi1.
    const auto adapters = io.host.http("GET", "/IoMgmt/Adapters");
    ASSERT_EQ(adapters.status, 200);
    const size_t usb = adapters.body.find("/IoMgmt/Adapters/usb"), eth = adapters.body.find("/IoMgmt/Adapters/eth0"),
                 w0 = adapters.body.find("/IoMgmt/Adapters/wifi0"), w1 = adapters.body.find("/IoMgmt/Adapters/wifi1");
    EXPECT_TRUE(usb < eth && eth < w0 && w0 < w1) << adapters.body;
    // The usb adapter is in the list but has no profiles, so this path is not found while that of
    // eth0 is.
    EXPECT_EQ(io.host.http("GET", "/IoMgmt/Adapters/usb/Profiles").status, 404);
    const auto eth0 = io.host.http("GET", "/IoMgmt/Adapters/eth0/Profiles");
    EXPECT_EQ(eth0.status, 200);
    EXPECT_NE(eth0.body.find("1000TX_FULL"), std::string::npos) << eth0.body;
    EXPECT_EQ(io.host.http("GET", "/IoMgmt/IoMgmtManifest.xml").status, 200);
}

}  // namespace
