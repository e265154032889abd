// The I/O management documents: every root read in its word from a document that sets its
// members and written back to the same tree; what strict reading refuses and what it lets pass
// (the adapter readers take every child); what the writers put where; the nesting bound; a
// writer whose output fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binding_fixture.hpp"
#include "xpath.hpp"

namespace {

using kez::test::Binding;
using kez::test::ns1;
using kez::test::Reader;
using kez::test::Trip;
using namespace kez::davu;

// These names are used twice: doc() declares them in the documents that are read, and parsed()
// binds them for the XPath checks on what was written. A name that differed between the two would
// make the checks select nothing.
const std::string dd_ns = kez::test::dd_ns();
const std::string dd3_ns = ns1("/schemas/imaging/con/dictionaries/2009/04/06");
const std::string io_ns = ns1("/schemas/imaging/con/davu/iomgmt/2008/11/30");
const std::string wifi_ns = ns1("/schemas/imaging/con/wifi/2009/06/26");
const std::string map_ns = ns1("/schemas/imaging/con/davu/resourcemap/2009/01/27");
const std::string davu_ns = ns1("/schemas/imaging/con/davu/2007/09/21");

// A document of one root element whose body uses the prefixes of the I/O documents.
std::string doc(const std::string &root, const std::string &body)
{
    // All six prefixes are declared on the root whether the body uses them or not, so that
    // fragments can be combined freely without declarations of their own. The body is inserted
    // unescaped and has to be well-formed markup.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + " xmlns:dd=\"" + dd_ns + "\" xmlns:dd3=\"" + dd3_ns +
           "\" xmlns:io=\"" + io_ns + "\" xmlns:wifi=\"" + wifi_ns + "\" xmlns:map=\"" + map_ns + "\" xmlns:davu=\"" +
           davu_ns + "\">" + body + "</" + root + ">";
}

// XPath compares namespace names and not prefixes, so the expressions below can use these six
// prefixes whatever the writer chose for its output.
kez::test::XmlDoc parsed(const std::string &xml)
{
    return kez::test::XmlDoc(xml, {{"dd", dd_ns.c_str()},
                                   {"dd3", dd3_ns.c_str()},
                                   {"io", io_ns.c_str()},
                                   {"wifi", wifi_ns.c_str()},
                                   {"map", map_ns.c_str()},
                                   {"davu", davu_ns.c_str()}});
}

// Content is not escaped, which lets calls be nested around other fragments.
std::string element(const std::string &name, const std::string &content)
{
    return "<" + name + ">" + content + "</" + name + ">";
}

// ---- document pieces ----------------------------------------------------------------------------------

const std::string enterprise =
    "<dd:Protocols802.1x><dd:LEAP>enabled</dd:LEAP><dd:PEAP>disabled</dd:PEAP><dd:EAP_TLS>enabled</dd:EAP_TLS>"
    "</dd:Protocols802.1x><dd:UserName>u</dd:UserName><dd:Password>secret</dd:Password><dd:ServerID>s</dd:ServerID>"
    "<dd:EncryptionStrength>low</dd:EncryptionStrength><dd:RequireExactServerMatch>true</dd:RequireExactServerMatch>"
    "<dd:Reauthenticate>false</dd:Reauthenticate>";

// One alternative of the key choice; pass_phrase below is the other, and a document may hold just
// one of them. Ten hexadecimal digits are 5 bytes or 40 bits, which agrees with WEP40. The second
// key has an array index that is present but empty, and the round trip has to keep that element.
const std::string wep_keys =
    "<io:KeyInfo><io:WepKeys>"
    "<io:WepKey><wifi:WepKey>0102030405</wifi:WepKey><wifi:WepArrayIndex>0</wifi:WepArrayIndex></io:WepKey>"
    "<io:WepKey><wifi:WepKey>A1B2C3D4E5</wifi:WepKey><wifi:WepArrayIndex></wifi:WepArrayIndex></io:WepKey>"
    "<wifi:WEPBitDepth>WEP40</wifi:WEPBitDepth><wifi:WEPKeyIndex>index2</wifi:WEPKeyIndex>"
    "</io:WepKeys></io:KeyInfo>";

// All three members of the record are set here. The pass phrase itself is the required one: the
// strict cases below refuse a record that has the encryption alone.
const std::string pass_phrase =
    "<io:KeyInfo><io:WpaPassPhraseInfo><wifi:RsnEncryption>AESOrTKIP</wifi:RsnEncryption>"
    "<wifi:RsnAuthorization>WPA2</wifi:RsnAuthorization><wifi:PassPhrase>70617373</wifi:PassPhrase>"
    "</io:WpaPassPhraseInfo></io:KeyInfo>";

// A repeated element, whose order has to survive the round trip. At least one variant is required
// wherever the list element appears.
const std::string variants = "<wifi:IEEE802.11Variant>802.11B</wifi:IEEE802.11Variant>"
                             "<wifi:IEEE802.11Variant>802.11G</wifi:IEEE802.11Variant>"
                             "<wifi:IEEE802.11Variant>802.11N</wifi:IEEE802.11Variant>";

// Every one of the 28 members of a Wi-Fi client profile.
const std::string wifi_profile =
    "<io:WifiProfile><wifi:SSID>00FF41</wifi:SSID><wifi:BSSID>00:11:22:33:44:55</wifi:BSSID>"
    "<wifi:CommunicationMode>adHoc</wifi:CommunicationMode><wifi:Channel>6</wifi:Channel>"
    "<wifi:EncryptionType>WPA_PSK</wifi:EncryptionType><io:CurrentEncryption>TKIP</io:CurrentEncryption>"
    "<io:WPATypePreference>autoWPA</io:WPATypePreference><wifi:AuthenticationMode>WPA2</wifi:AuthenticationMode>" +
    pass_phrase +
    "<wifi:Locale>localeWorldWideNo80211N</wifi:Locale><wifi:IbssChannel>11</wifi:IbssChannel>"
    "<wifi:FragmentationThreshold>2346</wifi:FragmentationThreshold><wifi:RTSThreshold>2347</wifi:RTSThreshold>"
    "<wifi:MaxTransmitRate>54</wifi:MaxTransmitRate><wifi:IbssBeaconPeriod>100</wifi:IbssBeaconPeriod>"
    "<wifi:IbssAtimWindow>0</wifi:IbssAtimWindow>"
    "<io:RadioEnabledFeatures><wifi:IbssAlwaysUp>disabled</wifi:IbssAlwaysUp><wifi:IbssProtocol>" + variants +
    "</wifi:IbssProtocol><wifi:EssProtocol><wifi:IEEE802.11Variant>802.11A</wifi:IEEE802.11Variant>"
    "</wifi:EssProtocol></io:RadioEnabledFeatures>"
    "<wifi:TxBufferSize>8K</wifi:TxBufferSize><wifi:ChannelWidth>20MHz</wifi:ChannelWidth>"
    "<wifi:AmpduAggregation>true</wifi:AmpduAggregation><wifi:AmsduAggregation>false</wifi:AmsduAggregation>"
    "<wifi:Greenfield>true</wifi:Greenfield><wifi:WMM>ACVO</wifi:WMM><wifi:GuardInterval>long</wifi:GuardInterval>"
    "<dd:PowerSave>off</dd:PowerSave><io:WPA2Enterprise>" + enterprise + "</io:WPA2Enterprise>"
    "<io:FrequencyBand>5GHz</io:FrequencyBand><io:DFSChannelState>false</io:DFSChannelState></io:WifiProfile>";

// Shared by the access point and the base station, which adds its PPPOE record behind these
// members. It carries the WEP keys, so that both key alternatives are covered together with the
// Wi-Fi client profile, and a negative security key to show that the sign is kept. Strings of one
// file are initialised from top to bottom, so it must stay below wep_keys.
const std::string access_point_members =
    "<wifi:SSID>41</wifi:SSID><wifi:Channel>1</wifi:Channel><wifi:EncryptionType>WEP</wifi:EncryptionType>" + wep_keys +
    "<wifi:Locale>localeJapan</wifi:Locale><wifi:FragmentationThreshold>1</wifi:FragmentationThreshold>"
    "<wifi:RTSThreshold>2</wifi:RTSThreshold><wifi:MaxTransmitRate>3</wifi:MaxTransmitRate>"
    "<wifi:TxBufferSize>2K</wifi:TxBufferSize><wifi:ChannelWidth>auto</wifi:ChannelWidth>"
    "<wifi:Greenfield>false</wifi:Greenfield><io:SecurityKey>-7</io:SecurityKey>";

// Both IP versions with their DNS settings. The addresses are dd: elements while the DNS and WINS
// methods are io:, and the two ConfigMethod entries form a list in which the order expresses the
// priority.
const std::string network_profile =
    "<io:NetworkProfile><io:IPv4Network><dd:IPv4>enabled</dd:IPv4><dd:IPAddress>192.0.2.5</dd:IPAddress>"
    "<dd:SubnetMask>255.255.255.0</dd:SubnetMask><dd:DefaultGateway>192.0.2.1</dd:DefaultGateway>"
    "<io:DNSConfigMethod>manual</io:DNSConfigMethod><dd:DNSServerIPAddress>192.0.2.2</dd:DNSServerIPAddress>"
    "<dd:SecondaryDNSServerIPAddress>192.0.2.3</dd:SecondaryDNSServerIPAddress>"
    "<io:WINSConfigMethod>DHCPv4</io:WINSConfigMethod><dd:WINSServerName>w1</dd:WINSServerName>"
    "<dd:SecondaryWINSServerName>w2</dd:SecondaryWINSServerName><dd:IPv4AutoAssignmentPriority>"
    "<dd:ConfigMethod>DHCPv4</dd:ConfigMethod><dd:ConfigMethod>autoIP</dd:ConfigMethod>"
    "</dd:IPv4AutoAssignmentPriority></io:IPv4Network>"
    "<io:IPv6Network><dd:IPv6>enabled</dd:IPv6><dd:PreferredIPAddress>2001:db8::5</dd:PreferredIPAddress>"
    "<dd:IPAddress>2001:db8::5</dd:IPAddress><dd:IPAddressPrefixLength>64</dd:IPAddressPrefixLength>"
    "<dd:DNSServerIPAddress>2001:db8::2</dd:DNSServerIPAddress>"
    "<dd:SecondaryDNSServerIPAddress>2001:db8::3</dd:SecondaryDNSServerIPAddress></io:IPv6Network>"
    "</io:NetworkProfile>";

// Puts the selection and the network part in front of the adapter part. The argument should be a
// single kind of adapter profile, as a second one is refused in strict reading.
std::string profile(const std::string &adapter_profile)
{
    return "<dd:IsSelected>true</dd:IsSelected>" + network_profile + element("io:AdapterProfile", adapter_profile);
}

// The inner element belongs to another namespace than the map. The records keep the content of a
// resource type as literal XML text, as the writer test for the adapter list shows, so this text
// must pass through unchanged.
const std::string resource_type = "<map:ResourceType><io:IoMgmtResourceType>WifiAdapter</io:IoMgmtResourceType>"
                                  "</map:ResourceType>";

// A resource node with every member, holding the given resource map.
std::string node(const std::string &uri, const std::string &inner_map)
{
    // Of the two methods one has a security record and one has none, so both forms are read and
    // written. The inner map comes last and may be empty, which makes the node a leaf.
    return "<map:ResourceNode><map:ResourceLink><dd:ResourceURI>" + uri +
           "</dd:ResourceURI><map:Base>Child</map:Base></map:ResourceLink>" + resource_type +
           "<map:Methods><map:Method><map:Verb>Get</map:Verb></map:Method><map:Method><map:Verb>Put</map:Verb>"
           "<map:Security><map:SecureAccess>true</map:SecureAccess><map:Roles><map:Role>admin</map:Role>"
           "<map:Role>superAdmin</map:Role></map:Roles></map:Security></map:Method></map:Methods>"
           "<map:IanaTypes><map:IanaType>text/xml</map:IanaType></map:IanaTypes>"
           "<map:XmlElement><map:ElementName>io:Adapter</map:ElementName></map:XmlElement>"
           "<map:PrivacySupported><davu:Privacy>anonymous</davu:Privacy><davu:Privacy>default</davu:Privacy>"
           "</map:PrivacySupported>" +
           inner_map + "</map:ResourceNode>";
}

// The link of the map has no map:Base, unlike that of a node, so the element is shown to be
// optional. Together with node() this nests to any depth: node("/a", resource_map(node("/a/b",
// ""))) is two levels.
std::string resource_map(const std::string &nodes)
{
    return "<map:ResourceMap><map:ResourceLink><dd:ResourceURI>/m</dd:ResourceURI></map:ResourceLink>" + nodes +
           "</map:ResourceMap>";
}

// Sets one boolean to false besides the true ones, so that a reader which turned mere presence
// into true would be noticed. The SSID is wrapped in a network record of its own, the same element
// that the list of visible networks uses.
const std::string hardware =
    "<io:HardwareConfig><dd:Power>off</dd:Power><dd:AdminDisabled>true</dd:AdminDisabled><dd:Name>wifi0</dd:Name>"
    "<dd:DeviceConnectivityPortType>wireless</dd:DeviceConnectivityPortType><dd:MacAddress>00:11:22:33:44:55"
    "</dd:MacAddress><io:WifiNetwork><wifi:SSID>4B455A</wifi:SSID></io:WifiNetwork>"
    "<dd:NetworkStatus>ready</dd:NetworkStatus><dd:SpeedDuplexNegotiationMode>100TX_FULL"
    "</dd:SpeedDuplexNegotiationMode><dd:IsConnected>true</dd:IsConnected>"
    "<io:IsCurrentRequestInterface>false</io:IsCurrentRequestInterface></io:HardwareConfig>";

// The encryption type appears twice because it is a list here, while the current encryption is a
// single value. The dBm value is negative and has to keep its sign.
const std::string wifi_network =
    "<io:WifiNetwork><wifi:SSID>00FF41</wifi:SSID><wifi:BSSID>b</wifi:BSSID>"
    "<wifi:CommunicationMode>infrastructure</wifi:CommunicationMode><wifi:Channel>11</wifi:Channel>"
    "<io:SignalInfo><wifi:MinSignalStrength>1</wifi:MinSignalStrength><wifi:SignalStrength>3</wifi:SignalStrength>"
    "<wifi:MaxSignalStrength>5</wifi:MaxSignalStrength><wifi:dBm>-60</wifi:dBm><dd:Rank>2</dd:Rank></io:SignalInfo>"
    "<wifi:EncryptionType>none</wifi:EncryptionType><wifi:EncryptionType>WPA2</wifi:EncryptionType>"
    "<io:CurrentEncryption>AES</io:CurrentEncryption><wifi:Compatibility>unsupported</wifi:Compatibility>"
    "<wifi:WpsSupport>enabled</wifi:WpsSupport><wifi:AuthenticationMode>shared</wifi:AuthenticationMode>"
    "</io:WifiNetwork>";

// ---- round trips ------------------------------------------------------------------------------------

TEST(DavuIo, EveryRootReadsAndWritesBackTheSameTree)
{
    // Given to the IPv4 domain name and not to the IPv6 one, so that the record is covered both
    // present and absent.
    const std::string domain = "<dd:DomainNameConfig><dd:ConfigMethod>DHCPv6</dd:ConfigMethod>"
                               "<dd:ConfigurationServer>c</dd:ConfigurationServer></dd:DomainNameConfig>";
    // Each case names the binding of its record type, the reading mode, the root and a body. The
    // body sets as much as possible, since a member that the reader or the writer loses shows up
    // as a missing element. The statistics count from 1 to 12 so that two exchanged counters are
    // noticed as well. Several lists end with an empty entry, which must come back as an entry and
    // not vanish. The last case shows that foreign elements after the known members of a link are
    // kept with their namespaces and attributes.
    struct {
        const char *name;
        Binding binding;
        // The identity document is read in a mode of its own; all other cases use the general
        // strict one.
        int mode;
        std::string root, body;
    } cases[] = {
        {"identity", BINDING(io__IoConfig), MODE_IOCONFIG_STRICT, "io:IoConfig",
         "<io:IoDeviceConfig><dd3:Hostname>scan1</dd3:Hostname><dd3:DefaultHostname>KEZ0001</dd3:DefaultHostname>"
         "<dd:CurrentHostnameConfigByMethod>DHCPv4</dd:CurrentHostnameConfigByMethod></io:IoDeviceConfig>"
         "<io:IoDeviceProtocolConfig><dd3:DomainName>example.org</dd3:DomainName><io:IPv4DomainName>"
         "<dd3:DomainName>v4.example.org</dd3:DomainName>" + domain + "</io:IPv4DomainName><io:IPv6DomainName>"
         "<dd3:DomainName>v6.example.org</dd3:DomainName></io:IPv6DomainName>"
         "<dd:CurrentDomainNameConfigByMethod>manual</dd:CurrentDomainNameConfigByMethod></io:IoDeviceProtocolConfig>"},
        {"Wi-Fi profile, its 28 members, a pass phrase", BINDING(io__Profile), MODE_IO_STRICT, "io:Profile",
         profile(wifi_profile)},
        {"wired profile", BINDING(io__Profile), MODE_IO_STRICT, "io:Profile",
         profile("<io:EthProfile><dd:SpeedDuplexNegotiationMode>1000TX_FULL</dd:SpeedDuplexNegotiationMode>"
                 "<dd:AutomaticCrossOverMode>enabled</dd:AutomaticCrossOverMode><dd:LinkNegotiation>manual"
                 "</dd:LinkNegotiation><io:WiredEnterprise>" + enterprise +
                 "<dd:AuthFailureAction>ipsec_required</dd:AuthFailureAction></io:WiredEnterprise>"
                 "<io:EnergyEfficientEthernet>removed</io:EnergyEfficientEthernet></io:EthProfile>")},
        {"access point, WEP keys", BINDING(io__Profile), MODE_IO_STRICT, "io:Profile",
         profile(element("io:AccessPointProfile", access_point_members))},
        {"base station", BINDING(io__Profile), MODE_IO_STRICT, "io:Profile",
         profile(element("io:WifiBaseStation", access_point_members +
                                                   "<io:PPPOE><dd:UserName>u</dd:UserName><dd:Password>p</dd:Password>"
                                                   "</io:PPPOE>"))},
        {"protocols", BINDING(io__Protocols), MODE_IO_STRICT, "io:Protocols",
         "<io:Protocol><dd:IPVersionSupport>ipv4</dd:IPVersionSupport><dd:IPv4>enabled</dd:IPv4>"
         "<io:DNSConfigMethod>auto</io:DNSConfigMethod><dd:DNSServerIPAddress>192.0.2.2</dd:DNSServerIPAddress>"
         "<dd:SecondaryDNSServerIPAddress>192.0.2.3</dd:SecondaryDNSServerIPAddress><dd:DHCPServerIPAddress>"
         "192.0.2.9</dd:DHCPServerIPAddress><io:WINSConfigMethod>bootP</io:WINSConfigMethod><dd:WINSServerName>w"
         "</dd:WINSServerName><dd:SecondaryWINSServerName>x</dd:SecondaryWINSServerName><dd:DHCPT1>1800</dd:DHCPT1>"
         "<dd:DHCPT2>3150</dd:DHCPT2><io:Addresses><io:IPv4Addresses><io:IPv4Address><dd:IPv4Address>192.0.2.5"
         "</dd:IPv4Address><dd:SubnetMask>255.255.255.0</dd:SubnetMask><dd:DefaultGateway>192.0.2.1"
         "</dd:DefaultGateway><dd:ConfigMethod>DHCPv4</dd:ConfigMethod></io:IPv4Address></io:IPv4Addresses>"
         "</io:Addresses></io:Protocol>"
         "<io:Protocol><dd:IPVersionSupport>ipv6</dd:IPVersionSupport><dd:IPv6>disabled</dd:IPv6><io:Addresses>"
         "<io:IPv6Addresses><io:IPv6Address><dd:IPv6Address>fe80::1</dd:IPv6Address><dd:IPAddressPrefixLength>64"
         "</dd:IPAddressPrefixLength><dd:IPConfigMethod>LINK_LOCAL</dd:IPConfigMethod>"
         "<dd:IPAddressPreferredLifetime><dd:LeaseTime>3600</dd:LeaseTime><dd:TimeUnits>seconds</dd:TimeUnits>"
         "</dd:IPAddressPreferredLifetime><dd:IPAddressValidLifetime><dd:LeaseTime>7200</dd:LeaseTime>"
         "<dd:TimeUnits>seconds</dd:TimeUnits></dd:IPAddressValidLifetime></io:IPv6Address><io:IPv6Address>"
         "<dd:IPv6Address>2001:db8::5</dd:IPv6Address><dd:IPAddressPrefixLength>64</dd:IPAddressPrefixLength>"
         "<dd:IPConfigMethod>STATELESS</dd:IPConfigMethod></io:IPv6Address></io:IPv6Addresses></io:Addresses>"
         "</io:Protocol>"},
        {"WPS session", BINDING(io__WpsSession), MODE_IO_STRICT, "io:WpsSession",
         "<wifi:WpsPin>12345670</wifi:WpsPin><wifi:WpsStatus>failure</wifi:WpsStatus>"
         "<wifi:WpsReason>pushButtonSessionOverlap</wifi:WpsReason>"},
        {"statistics", BINDING(io__NetworkStats), MODE_IO_STRICT, "io:NetworkStats",
         "<dd:NetworkStatistics><dd:BadPacketsReceived>1</dd:BadPacketsReceived><dd:FramingErrorsReceived>2"
         "</dd:FramingErrorsReceived><dd:TotalPacketsReceived>3</dd:TotalPacketsReceived><dd:TotalPacketsTransmitted>4"
         "</dd:TotalPacketsTransmitted><dd:TransmitCollisions>5</dd:TransmitCollisions><dd:TransmitLateCollisions>6"
         "</dd:TransmitLateCollisions><dd:TotalUnicastPacketsReceived>7</dd:TotalUnicastPacketsReceived>"
         "<dd:UnsendablePackets>8</dd:UnsendablePackets></dd:NetworkStatistics><dd:NetworkStatistics2>"
         "<dd:TotalBroadcastPacketsTransmitted>9</dd:TotalBroadcastPacketsTransmitted>"
         "<dd:TotalBroadcastPacketsReceived>10</dd:TotalBroadcastPacketsReceived><dd:TotalUnicastPacketsTransmitted>"
         "11</dd:TotalUnicastPacketsTransmitted></dd:NetworkStatistics2><wifi:WirelessStatistics>"
         "<wifi:DownlinkCount>12</wifi:DownlinkCount></wifi:WirelessStatistics>"},
        {"adapter: node and every hardware member", BINDING(io__Adapter), MODE_IO_STRICT, "io:Adapter",
         node("/IoMgmt/Adapters/wifi0", "") + hardware},
        {"adapter list, a three-level resource map", BINDING(io__Adapters), MODE_IO_STRICT, "io:Adapters",
         "<dd:Version><dd:Revision>SVN.2930</dd:Revision></dd:Version>" +
             node("/IoMgmt/Adapters", resource_map(node("/a", resource_map(node("/a/b", ""))))) + "<io:Adapter>" +
             node("/IoMgmt/Adapters/eth0", "") + hardware + "</io:Adapter><io:Adapter><io:HardwareConfig/></io:Adapter>"},
        {"visible networks", BINDING(io__WifiNetworks), MODE_IO_STRICT, "io:WifiNetworks",
         wifi_network + "<io:WifiNetwork><wifi:SSID></wifi:SSID></io:WifiNetwork>"},
        {"clients", BINDING(io__ClientList), MODE_IO_STRICT, "io:ClientList",
         "<io:Client><dd:Name>n</dd:Name><dd:IPv4Address>192.0.2.77</dd:IPv4Address><dd:MacAddress>m</dd:MacAddress>"
         "</io:Client><io:Client/>"},
        {"vendor codes", BINDING(io__VsaCodes), MODE_IO_STRICT, "io:VsaCodes",
         "<wifi:VsaVersion>1.0</wifi:VsaVersion><wifi:VsaCode><dd:Severity>Debug</dd:Severity><wifi:RuleNumber>4"
         "</wifi:RuleNumber><wifi:VsaParam><dd:Key>k</dd:Key><dd:ValueString>v</dd:ValueString></wifi:VsaParam>"
         "<wifi:VsaParam><dd:Key>k2</dd:Key><dd:ValueString/></wifi:VsaParam></wifi:VsaCode>"},
        {"a link with two foreign elements after its members", BINDING(io__Adapter), MODE_IO_STRICT, "io:Adapter",
         "<map:ResourceNode><map:ResourceLink><dd:ResourceURI>/x</dd:ResourceURI><map:Base>Root</map:Base>"
         "<f:Extra xmlns:f=\"urn:foreign\" f:a=\"1\"><f:Inner>t</f:Inner></f:Extra><g:More xmlns:g=\"urn:g\">2</g:More>"
         "</map:ResourceLink><map:ResourceType><io:IoMgmtResourceType>EthernetAdapter</io:IoMgmtResourceType>"
         "<io:Second/></map:ResourceType></map:ResourceNode><io:HardwareConfig/>"},
    };
    for (const auto &c : cases) {
        std::string text = doc(c.root, c.body);
        Trip trip = c.binding.trip(c.mode, c.root, text);
        // Stops at the first document that cannot be read, because the written text would then say
        // nothing about the writer.
        ASSERT_EQ(trip.error, 0) << c.name << "\n" << text;
        // An empty difference means equal. Trees are compared instead of texts, so the writer has
        // to keep names, values and order but not the exact spelling of the markup.
        EXPECT_EQ(kez::test::tree_difference(text, trip.written), "") << c.name << "\n" << trip.written;
    }
}

// ---- strict reading -----------------------------------------------------------------------------------

std::string keys(int n, const std::string &index = "<wifi:WEPKeyIndex>auto</wifi:WEPKeyIndex>")
{
    // Builds a profile with n keys numbered 0 to n - 1, followed by the index element unless an
    // empty string replaces it. The cases below use it on both sides of the bounds: 0 and 5 keys
    // are refused, 4 are taken, and two keys without an index are refused.
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "<io:WepKey><wifi:WepKey>0A0B0C0D0E</wifi:WepKey><wifi:WepArrayIndex>" + std::to_string(i) +
                "</wifi:WepArrayIndex></io:WepKey>";
    return "<io:AdapterProfile><io:WifiProfile><io:KeyInfo><io:WepKeys>" + body + index +
           "</io:WepKeys></io:KeyInfo></io:WifiProfile></io:AdapterProfile>";
}

// The smallest surrounding for Wi-Fi members: neither the selection nor the network part is there.
// Both are optional, so an error in a case built with this comes from the members passed in.
std::string wifi(const std::string &members)
{
    return "<io:AdapterProfile><io:WifiProfile>" + members + "</io:WifiProfile></io:AdapterProfile>";
}

// Two kinds of refusal are kept apart. SOAP_OCCURS means that a required element is missing or a
// list has too few or too many entries; SOAP_TAG_MISMATCH means that an element came which no
// member could take. The second alternative of a choice falls into the latter kind, because the
// first has already filled the choice.
TEST(DavuIo, StrictReadingRefusesWhatIsMissingOrForeign)
{
    // The least that a resource node needs, so that cases about other members do not fail for want
    // of a link.
    const std::string link = "<map:ResourceLink><dd:ResourceURI>/r</dd:ResourceURI></map:ResourceLink>";
    // A case must have one reason to fail. The adapter cases therefore end with an empty
    // io:HardwareConfig: it is required, as the last case shows, and leaving it out would give
    // SOAP_OCCURS whatever the rest of the body does. Cases with error 0 mark what strict reading
    // lets pass, among them choices with no alternative chosen, written both as an empty element
    // and with an end tag.
    struct {
        const char *name;
        Binding binding;
        std::string root, body;
        int error;
    } cases[] = {
        {"no WEP key", BINDING(io__Profile), "io:Profile", keys(0), SOAP_OCCURS},
        {"five WEP keys", BINDING(io__Profile), "io:Profile", keys(5), SOAP_OCCURS},
        {"no WEP key index", BINDING(io__Profile), "io:Profile", keys(2, ""), SOAP_OCCURS},
        {"a WEP key without its key", BINDING(io__Profile), "io:Profile",
         wifi("<io:KeyInfo><io:WepKeys><io:WepKey><wifi:WepArrayIndex>1</wifi:WepArrayIndex></io:WepKey>"
              "<wifi:WEPKeyIndex>auto</wifi:WEPKeyIndex></io:WepKeys></io:KeyInfo>"),
         SOAP_OCCURS},
        {"a pass phrase record without its pass phrase", BINDING(io__Profile), "io:Profile",
         wifi("<io:KeyInfo><io:WpaPassPhraseInfo><wifi:RsnEncryption>AES</wifi:RsnEncryption></io:WpaPassPhraseInfo>"
              "</io:KeyInfo>"),
         SOAP_OCCURS},
        {"no radio variant", BINDING(io__Profile), "io:Profile",
         wifi("<io:RadioEnabledFeatures><wifi:EssProtocol></wifi:EssProtocol></io:RadioEnabledFeatures>"), SOAP_OCCURS},
        {"a node without link", BINDING(io__Adapter), "io:Adapter",
         "<map:ResourceNode><map:IanaTypes><map:IanaType>t</map:IanaType></map:IanaTypes></map:ResourceNode>"
         "<io:HardwareConfig/>",
         SOAP_OCCURS},
        {"methods without a method", BINDING(io__Adapter), "io:Adapter",
         "<map:ResourceNode>" + link + "<map:Methods></map:Methods></map:ResourceNode><io:HardwareConfig/>",
         SOAP_OCCURS},
        {"a discovery tree without its version", BINDING(davu__DiscoveryTree), "davu:DiscoveryTree",
         "<davu:SupportedTree><dd:ResourceURI>/a</dd:ResourceURI><dd:ResourceType>t</dd:ResourceType>"
         "<dd:Revision>1</dd:Revision></davu:SupportedTree>",
         SOAP_OCCURS},
        {"both key alternatives", BINDING(io__Profile), "io:Profile",
         wifi("<io:KeyInfo><io:WpaPassPhraseInfo><wifi:PassPhrase>41</wifi:PassPhrase></io:WpaPassPhraseInfo>"
              "<io:WepKeys><io:WepKey><wifi:WepKey>0A</wifi:WepKey><wifi:WepArrayIndex/></io:WepKey>"
              "<wifi:WEPKeyIndex>auto</wifi:WEPKeyIndex></io:WepKeys></io:KeyInfo>"),
         SOAP_TAG_MISMATCH},
        {"two adapter profiles", BINDING(io__Profile), "io:Profile",
         "<io:AdapterProfile><io:EthProfile/><io:WifiProfile/></io:AdapterProfile>", SOAP_TAG_MISMATCH},
        {"an unknown element in the identity", BINDING(io__IoConfig), "io:IoConfig",
         "<io:IoDeviceConfig/><io:Unknown/>", SOAP_TAG_MISMATCH},
        {"four WEP keys", BINDING(io__Profile), "io:Profile", keys(4), 0},
        {"a profile of only its selection", BINDING(io__Profile), "io:Profile", "<dd:IsSelected>false</dd:IsSelected>",
         0},
        {"an empty key choice", BINDING(io__Profile), "io:Profile", wifi("<io:KeyInfo/>"), 0},
        {"an empty XML element choice", BINDING(io__Adapter), "io:Adapter",
         "<map:ResourceNode>" + link + "<map:XmlElement/></map:ResourceNode><io:HardwareConfig/>", 0},
        {"an empty XML element choice with its end tag", BINDING(io__Adapter), "io:Adapter",
         "<map:ResourceNode>" + link + "<map:XmlElement></map:XmlElement></map:ResourceNode><io:HardwareConfig/>", 0},
        {"an empty key choice with its end tag", BINDING(io__Profile), "io:Profile", wifi("<io:KeyInfo> </io:KeyInfo>"),
         0},
        {"an adapter without its hardware", BINDING(io__Adapter), "io:Adapter", "<map:ResourceNode>" + link +
                                                                                  "</map:ResourceNode>",
         SOAP_OCCURS},
    };
    for (const auto &c : cases) {
        std::string text = doc(c.root, c.body);
        // The mode follows from the root, matching the round trips above. A mismatch is reported
        // with EXPECT, so the remaining cases still run.
        EXPECT_EQ(c.binding.trip(c.root == "io:IoConfig" ? MODE_IOCONFIG_STRICT : MODE_IO_STRICT, c.root, text).error,
                  c.error)
            << c.name << "\n" << text;
    }
}

// The adapter readers take every child in any order and skip what they do not know, in strict
// reading too; dd:Power is kept from its last element.
TEST(DavuIo, AdapterReadersTakeEveryChild)
{
    // For dd:Power "on" is read as 0 and "off" as 1. In the second case off is followed by on, so
    // 0 remains; the unknown element between them is skipped together with its child. In the third
    // the last hardware element decides: on, then off, gives 1 and the name wifi1.
    struct {
        const char *name;
        std::string body;
        int power;            // -1: none
        const char *name_read;  // nullptr: none
    } cases[] = {
        {"power, then a name", "<io:HardwareConfig><dd:Power>off</dd:Power><dd:Name>eth0</dd:Name></io:HardwareConfig>",
         1, "eth0"},
        {"an unknown child and two powers",
         "<io:HardwareConfig><dd:Power>off</dd:Power><io:Unknown><x>1</x></io:Unknown><dd:Power>on</dd:Power>"
         "</io:HardwareConfig>",
         0, nullptr},
        {"unknown children around the adapter's members",
         "<io:Other/><io:HardwareConfig><dd:Power>on</dd:Power></io:HardwareConfig><io:Tail>t</io:Tail>"
         "<io:HardwareConfig><dd:Name>wifi1</dd:Name><dd:Power>off</dd:Power></io:HardwareConfig>",
         1, "wifi1"},
        {"no power", "<io:HardwareConfig><dd:Name>usb</dd:Name></io:HardwareConfig>", -1, "usb"},
    };
    // The same results are required in two strict modes and the lenient one, which shows that the
    // tolerance lies in the adapter readers and does not depend on the mode.
    for (int mode : {MODE_IO_STRICT, MODE_BODY_STRICT, MODE_DAVU_LENIENT}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            // The reader has to outlive the checks: what the adapter's pointers lead to was
            // allocated in its soap context.
            Reader r(mode, doc("io:Adapter", c.body));
            io__Adapter adapter;
            // With a null tag name gSOAP takes the root element without comparing its name. The
            // adapter needs no initialisation before, as reading sets its defaults first.
            ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_io__Adapter(s, &adapter, nullptr, nullptr); }), 0);
            ASSERT_NE(adapter.io__HardwareConfig_, nullptr);
            const io__HardwareConfig &hw = *adapter.io__HardwareConfig_;
            // A missing power is a null pointer, whereas "on" is a pointer to 0. The pointer is
            // therefore tested before the value, and a bare comparison with 0 could not tell the
            // two apart.
            if (c.power < 0)
                EXPECT_EQ(hw.dd__Power, nullptr);
            else
                EXPECT_TRUE(hw.dd__Power && *hw.dd__Power == c.power);
            // Null becomes an empty text on both sides, because a std::string must not be
            // constructed from a null pointer.
            EXPECT_EQ(hw.dd__Name ? std::string(hw.dd__Name) : "", c.name_read ? c.name_read : "");
        }
    }
}

// ---- writers ------------------------------------------------------------------------------------------

template <class T>
std::string written(const char *root, int (*put)(struct soap *, const T *, const char *, const char *),
                    void (*reset)(struct soap *, T *), const std::function<void(struct soap *, T &)> &fill)
{
    // The order is fixed: reset gives the raw record its defaults, fill then changes just what a
    // case is about, and put writes it. Without the reset the members that a case does not mention
    // would be indeterminate. The record lives on the stack until put has returned, and what fill
    // allocates from s is still there while it is written.
    return kez::test::write(MODE_IO_STRICT, [&](struct soap *s) {
        T record;
        reset(s, &record);
        fill(s, record);
        return put(s, &record, root, "");
    });
}

// Pastes the type name into the names of the generated put and default functions, so T has to be
// spelled exactly as in them. The preprocessor splits arguments at commas that stand outside
// parentheses, and braces or square brackets do not protect them: a lambda passed here may not
// contain a declaration like int a, b; or a capture list of two names.
#define WRITTEN(T, root, fill) written<T>(root, soap_put_##T, soap_default_##T, fill)

// Copies a value into memory of the soap context, which the records need because optional members
// are pointers. The context releases it, so callers must not free it. No constructor runs on that
// memory before the assignment, so it suits numbers and plain records.
template <class T>
T *arena(struct soap *s, T value)
{
    T *p = (T *)soap_malloc(s, sizeof(T));
    *p = value;
    return p;
}

TEST(DavuIo, WritersPutEachMemberInItsPlace)
{
    // The first byte is zero on purpose: the length must come from __size, since a writer that
    // treated the data as a C string would write nothing. These arrays are static so that lambdas
    // without captures can use them and the pointers stay valid.
    static unsigned char ssid[] = {0x00, 0xFF, 0x41};
    // In the table of encryption types these are none, WPA_PSK and WPA2. They are not in ascending
    // order, so a writer that sorted them would fail.
    static int three_types[] = {0, 5, 2};
    // Each expression fixes the result from several sides: *[n][self::x] demands an element at its
    // place, count(*) rules out further ones, and not(node()) asks for an element that is present
    // but empty.
    struct {
        const char *name;
        std::string out;
        const char *xpath;  // selects one node of the written document
    } cases[] = {
        {"selector 2 puts dd:IPv6 after the version",
         WRITTEN(io__Protocols, "io:Protocols",
                 [](struct soap *s, io__Protocols &r) {
                     // A list is a count and a pointer, and the two have to be set together: with
                     // the default count the writer would not reach the entry.
                     r.__sizeProtocol = 1;
                     r.io__Protocol_ = soap_new_io__Protocol(s);
                     r.io__Protocol_->dd__IPVersionSupport_ = 1;
                     // The selector decides which member of the union is written, here 2 for
                     // dd__IPv6. It has to match the pointer set in the next line, as the writer
                     // cannot tell from the union itself which member is valid.
                     r.io__Protocol_->__union_Protocol = 2;
                     r.io__Protocol_->union_Protocol.dd__IPv6 = arena(s, 1);
                     // The code 6 is written as "auto". No address list is set, yet an empty
                     // io:Addresses is expected as fourth and last child, because the writer does
                     // not leave that element out.
                     r.io__Protocol_->io__DNSConfigMethod = arena(s, 6);
                 }),
         "/*/io:Protocol[*[1][self::dd:IPVersionSupport='ipv6']][*[2][self::dd:IPv6='disabled']]"
         "[*[3][self::io:DNSConfigMethod='auto']][*[4][self::io:Addresses[not(node())]]][count(*)=4]"},
        {"selector 0 writes neither IP version, a null address list is empty",
         WRITTEN(io__Protocols, "io:Protocols",
                 [](struct soap *s, io__Protocols &r) {
                     r.__sizeProtocol = 1;
                     r.io__Protocol_ = soap_new_io__Protocol(s);
                     // The pointer is set but the selector keeps its default of 0, so the value
                     // must not appear. The version is written all the same, its default 0 being
                     // ipv4; with the empty address list that makes two children.
                     r.io__Protocol_->union_Protocol.dd__IPv4 = arena(s, 0);
                 }),
         "/*/io:Protocol[dd:IPVersionSupport='ipv4'][io:Addresses[not(node())]][count(*)=2]"},
        {"statistics: six counters, a downlink count of 0",
         WRITTEN(io__NetworkStats, "io:NetworkStats",
                 [](struct soap *s, io__NetworkStats &r) {
                     // The round trip document has eight counters in this record. The first two,
                     // bad packets and framing errors, are left out when unset, and the other six
                     // are written even at 0: TotalPacketsReceived is first with 0 and
                     // UnsendablePackets sixth with 4.
                     r.dd__NetworkStatistics_ = soap_new_dd__NetworkStatistics(s);
                     r.dd__NetworkStatistics_->dd__UnsendablePackets = 4;
                     // Nothing is filled in, and still the downlink count is written with its
                     // default of 0.
                     r.wifi__WirelessStatistics_ = soap_new_wifi__WirelessStatistics(s);
                 }),
         "/*[count(*)=2][dd:NetworkStatistics[count(*)=6][*[1][self::dd:TotalPacketsReceived='0']]"
         "[*[6][self::dd:UnsendablePackets='4']]][wifi:WirelessStatistics[wifi:DownlinkCount='0']]"},
        {"three encryption types before the current one, the SSID in hexadecimal",
         WRITTEN(io__WifiNetworks, "io:WifiNetworks",
                 [](struct soap *s, io__WifiNetworks &r) {
                     r.__sizeWifiNetwork = 1;
                     r.io__WifiNetwork_ = soap_new_io__WifiNetwork(s);
                     io__WifiNetwork &n = *r.io__WifiNetwork_;
                     // Pointer and size describe the raw bytes, and the writer turns the three of
                     // them into the six digits 00FF41.
                     n.wifi__SSID.__ptr = ssid;
                     n.wifi__SSID.__size = 3;
                     // A signal record without values still writes its SignalStrength, as an empty
                     // element, and none of its other members.
                     n.io__SignalInfo_ = soap_new_io__SignalInfo(s);
                     n.__sizeEncryptionType = 3;
                     n.wifi__EncryptionType_ = three_types;
                     // The same code means different things in the two tables: 2 is "none" for the
                     // current encryption but WPA2 in the list of supported types above. With the
                     // SSID, the signal, three types, this element and the authentication mode the
                     // network has seven children.
                     n.io__CurrentEncryption = arena(s, 2);
                     n.wifi__AuthenticationMode_ = arena(s, 5);
                 }),
         "/*/io:WifiNetwork[*[1][self::wifi:SSID='00FF41']][*[2][self::io:SignalInfo[count(*)=1]"
         "/wifi:SignalStrength[not(node())]]][*[3][self::wifi:EncryptionType='none']][*[4][self::wifi:EncryptionType="
         "'WPA_PSK']][*[5][self::wifi:EncryptionType='WPA2']][*[6][self::io:CurrentEncryption='none']]"
         "[*[7][self::wifi:AuthenticationMode='WPA2']][count(*)=7]"},
        {"no networks, no clients: empty lists",
         WRITTEN(io__ClientList, "io:ClientList", [](struct soap *, io__ClientList &) {}), "/*[not(node())]"},
        {"an adapter list keeps the literal resource type and its order",
         WRITTEN(io__Adapters, "io:Adapters",
                 [](struct soap *s, io__Adapters &r) {
                     // The text is written into the document as it stands and not escaped, so it
                     // has to be well-formed and use a prefix that the output declares. The
                     // variable is static because __any receives its address, which is still read
                     // after the lambda has returned.
                     static char *type = (char *)"<io:IoMgmtResourceType>USBAdapter</io:IoMgmtResourceType>";
                     r.__sizeAdapter = 1;
                     // The braces make every pointer null, so the adapter starts with neither node
                     // nor hardware record.
                     r.io__Adapter_ = arena(s, io__Adapter{});
                     // The node gets no link, and the expected document has an empty one as first
                     // child: the writer puts a required element even when it has nothing to put
                     // in it.
                     r.io__Adapter_->map__ResourceNode_ = soap_new_map__ResourceNode(s);
                     r.io__Adapter_->map__ResourceNode_->map__ResourceType = soap_new__map__ResourceType(s);
                     r.io__Adapter_->map__ResourceNode_->map__ResourceType->__size = 1;
                     r.io__Adapter_->map__ResourceNode_->map__ResourceType->__any = &type;
                     r.io__Adapter_->io__HardwareConfig_ = arena(s, io__HardwareConfig{});
                     // Code 1 is "off" for the power, while for the connection it is "true".
                     r.io__Adapter_->io__HardwareConfig_->dd__Power = arena(s, 1);
                     r.io__Adapter_->io__HardwareConfig_->dd__IsConnected = arena(s, 1);
                 }),
         "/*/io:Adapter[*[1][self::map:ResourceNode[*[1][self::map:ResourceLink[not(node())]]]"
         "[*[2][self::map:ResourceType/io:IoMgmtResourceType='USBAdapter']]]]"
         "[*[2][self::io:HardwareConfig[*[1][self::dd:Power='off']][*[2][self::dd:IsConnected='true']]]]"},
        {"a WPS session without reason, an unknown state as its number",
         WRITTEN(io__WpsSession, "io:WpsSession",
                 [](struct soap *s, io__WpsSession &r) {
                     r.wifi__WpsPin_ = (char *)"1234";
                     // The code 3 has no name in the table of states, so the writer falls back to
                     // the number. The reason stays null and is left out, which leaves two
                     // children.
                     r.wifi__WpsStatus_ = arena(s, 3);
                 }),
         "/*[count(*)=2][wifi:WpsPin='1234'][wifi:WpsStatus='3']"},
        {"a vendor code list without version writes it empty",
         WRITTEN(io__VsaCodes, "io:VsaCodes", [](struct soap *, io__VsaCodes &) {}),
         "/*[count(*)=1]/wifi:VsaVersion[not(node())]"},
    };
    for (const auto &c : cases) {
        kez::test::XmlDoc d = parsed(c.out);
        // Has to hold before the count, because an XPath result on text that did not parse would
        // mean nothing.
        ASSERT_TRUE(d.ok()) << c.name << ": " << d.error() << "\n" << c.out;
        EXPECT_EQ(d.count(c.xpath), 1) << c.name << "\n" << c.out;
        // An absent value is expressed by a missing or an empty element, not by a nil attribute.
        // The search covers the whole text, so the values used in the cases must not contain these
        // three letters.
        EXPECT_EQ(c.out.find("nil"), std::string::npos) << c.name;
    }
}

// Each enumeration has its own conversion, and equal numbers give different names: 5 is WPA_PSK as
// encryption type and WPA2 as authentication mode. A call to the wrong function would compile
// without complaint, since all of them take plain numbers.
TEST(DavuIo, EnumerationsConvertWithTheirOwnTables)
{
    struct soap *s = soap_new();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(soap_wifi__EncryptionType2s(s, 5), "WPA_PSK");
    EXPECT_STREQ(soap_wifi__AuthenticationMode2s(s, 5), "WPA2");
    EXPECT_STREQ(soap_wifi__WEPKeyIndex2s(s, 0), "auto");
    // Codes beyond the table come back as decimal digits. gSOAP formats such a number in a buffer
    // of the context, so the text should be used before the next conversion and before the context
    // is freed.
    EXPECT_STREQ(soap_wifi__TxBufferSize2s(s, 3), "3");
    EXPECT_STREQ(soap_wifi__WMM2s(s, 9), "9");
    EXPECT_STREQ(soap_io__FrequencyBand2s(s, 0), "2.4GHz");
    // Starts at a value that is no valid code, so the 3 below must come from the conversion. In
    // the function name _x002e stands for the dot of "802.11", the way gSOAP spells characters
    // that an identifier cannot have.
    int code = -1;
    EXPECT_EQ(soap_s2wifi__IEEE802_x002e11Variants(s, "802.11N", &code), SOAP_OK);
    EXPECT_EQ(code, 3);
    soap_free(s);
}

// Hexadecimal text is read in either case and written in upper case.
TEST(DavuIo, SsidReadsInEitherCase)
{
    // Lower case goes in and the value passes through the record as bytes, so the writer alone
    // determines the case that comes out.
    Trip trip = BINDING(io__Profile).trip(MODE_IO_STRICT, "io:Profile",
                                           doc("io:Profile", wifi("<wifi:SSID>00ff41</wifi:SSID>")));
    ASSERT_EQ(trip.error, 0);
    EXPECT_EQ(parsed(trip.written).text("//wifi:SSID"), "00FF41") << trip.written;
}

// ---- nesting bound ----------------------------------------------------------------------------------

std::string nested_map(int depth)
{
    // Each level adds two elements, a node and its map, and the leaf ends in node, link and URI.
    // Counting the root, depth 20 makes elements 1 + 40 + 3 = 44 deep, and depth 40 makes them 84
    // deep.
    std::string body;
    for (int i = 0; i < depth; ++i)
        body += "<map:ResourceNode><map:ResourceLink><dd:ResourceURI>/n</dd:ResourceURI></map:ResourceLink>"
                "<map:ResourceMap>";
    body += "<map:ResourceNode><map:ResourceLink><dd:ResourceURI>/leaf</dd:ResourceURI></map:ResourceLink>"
            "</map:ResourceNode>";
    // Closes as many levels as the first loop opened, innermost first, so the document is
    // well-formed at every depth.
    for (int i = 0; i < depth; ++i)
        body += "</map:ResourceMap></map:ResourceNode>";
    // The hardware element is required in strict reading; without it the depth that should pass
    // would fail with another error.
    return doc("io:Adapter", body + "<io:HardwareConfig/>");
}

// The bound lies between the two depths and holds in the strict and in the lenient mode alike. The
// deeper document is valid apart from its depth, so SOAP_LEVEL can only come from the bound, which
// ends the recursion of maps within nodes.
TEST(DavuIo, NestingIsBoundedPerContext)
{
    for (int mode : {MODE_IO_STRICT, MODE_DAVU_LENIENT}) {
        EXPECT_EQ(BINDING(io__Adapter).trip(mode, "io:Adapter", nested_map(20)).error, 0) << mode;
        EXPECT_EQ(BINDING(io__Adapter).trip(mode, "io:Adapter", nested_map(40)).error, SOAP_LEVEL) << mode;
    }
}

// ---- a writer whose output fails --------------------------------------------------------------------

TEST(DavuIo, AdapterListFailsWhenItsOutputFails)
{
    // The context owns everything allocated below, the adapter array and the hardware records
    // included, so the test frees nothing itself.
    BindingContext ctx(MODE_IO_STRICT);
    struct soap *s = ctx.get();
    ASSERT_NE(s, nullptr);
    // The first block goes out, every later one fails: the document fails midway.
    static int sends;
    // The counter is static because a lambda with a capture could not be converted to the function
    // pointer fsend. It therefore keeps its value when the test is repeated in one process and has
    // to be set back.
    sends = 0;
    // The hook stores the error in the context as well as returning it, so that code which looks
    // at soap->error sees the failure too.
    s->fsend = [](struct soap *soap, const char *, size_t) { return ++sends > 1 ? (soap->error = SOAP_EOF) : SOAP_OK; };
    io__Adapters list;
    soap_default_io__Adapters(s, &list);
    // gSOAP collects output and sends it in blocks, so a short list would fit into the first one
    // and succeed. The names alone are 4000 * 25 = 100000 bytes, before any markup.
    const int n = 4000;
    list.__sizeAdapter = n;
    list.io__Adapter_ = (io__Adapter *)soap_malloc(s, n * sizeof(io__Adapter));
    for (int i = 0; i < n; ++i) {
        // soap_malloc does not clear its memory, so every entry has to be emptied before use;
        // otherwise the writer would follow indeterminate pointers.
        list.io__Adapter_[i] = io__Adapter{};
        list.io__Adapter_[i].io__HardwareConfig_ = arena(s, io__HardwareConfig{});
        list.io__Adapter_[i].io__HardwareConfig_->dd__Name = (char *)"an adapter of a long list";
    }
    ASSERT_EQ(soap_begin_send(s), SOAP_OK);
    // The failure must come back as the result of the put call itself, through the list writer and
    // the adapter writers below it.
    EXPECT_NE(soap_put_io__Adapters(s, &list, "io:Adapters", ""), SOAP_OK);
    // Guards the test itself: if the list ever fitted into a single block, no send would have
    // failed, and the check above would have been about something else.
    EXPECT_GT(sends, 1) << "the output never failed";
}

}  // namespace
