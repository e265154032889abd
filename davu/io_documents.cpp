// The I/O management GET documents: the I/O configuration (hostname and domain names), the
// adapter list and an adapter's profile, all from the network server's configuration snapshot,
// and the static manifest. A snapshot that cannot be read gives -1: a document of zeros would
// report every adapter off and every address empty.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "common/paths.hpp"
#include "davuH.h"
#include "document_file.hpp"
#include "io_arena.hpp"
#include "io_management.h"
#include "netserver_record.hpp"
#include "platform/kvcc/kvcc.h"

namespace {

using namespace kez::davu;

constexpr int kHttpNotFound = 404;

// Codes of the dictionary tables.
enum : int {
    ON = 0, OFF = 1,                       // dd:OnOff
    NO = 0, YES = 1,                       // xsd boolean
    ENABLED = 0, DISABLED = 1,             // dd:EnableDisable
    CM_DEFAULT = 1, CM_DHCPV4 = 3, CM_MANUAL = 5, CM_AUTO = 6, CM_AUTOIP = 7,  // dd:ConfigMethod
};

// Whether the DHCP server named the hostname: a lease file line "option host-name" whose text
// from column 20 is the hostname and a closing quote.
bool lease_names_hostname(const std::string &iface, const std::string &hostname)
{
    char path[256];
    std::snprintf(path, sizeof path, "/var/db/dhclient_v4%s.leases", iface.c_str());
    std::ifstream in(kez::path(path));
    std::string line;
    const std::string expected = hostname + "\"";
    bool named = false;
    while (std::getline(in, line))
        if (line.find("option host-name") != std::string::npos && line.size() >= 19 &&
            line.compare(19, expected.size(), expected) == 0)
            named = true;
    return named;
}

// ---- adapters ---------------------------------------------------------------------------------------

struct AdapterRow {
    const char *uri;
    const char *type;
    const char *name;
    const char *port;
};

const AdapterRow adapter_rows[4] = {
    {"/IoMgmt/Adapters/usb", "<io:IoMgmtResourceType>USBAdapter</io:IoMgmtResourceType>", "usb0", "usb"},
    {"/IoMgmt/Adapters/eth0", "<io:IoMgmtResourceType>EthernetAdapter</io:IoMgmtResourceType>", "eth0", "ethernet"},
    {"/IoMgmt/Adapters/wifi0", "<io:IoMgmtResourceType>WifiAdapter</io:IoMgmtResourceType>", "wifi0", "wifiEmbedded"},
    {"/IoMgmt/Adapters/wifi1", "<io:IoMgmtResourceType>AccessPointAdapter</io:IoMgmtResourceType>", "wifi1",
     "wifiEmbedded"},
};

map__ResourceNode *resource_node(Arena &a, const AdapterRow &row)
{
    auto *node = a.make<map__ResourceNode>();
    auto *link = a.make<map__ResourceLink>();
    auto *type = a.make<_map__ResourceType>();
    char **any = (char **)soap_malloc(a.soap, sizeof(char *));
    if (!node || !link || !type || !any)
        return node;
    link->dd__ResourceURI = (char *)row.uri;
    link->map__Base_ = a.number(0);  // Root
    *any = (char *)row.type;
    type->__size = 1;
    type->__any = any;
    node->map__ResourceLink_ = link;
    node->map__ResourceType = type;
    return node;
}

// The station's encryption and authentication codes from its security text (last match wins).
void station_security(const std::string &security, int *encryption, int *authentication)
{
    static const struct {
        const char *text;
        int encryption, authentication;
    } rows[] = {{"NONE", 0, 0}, {"WEP", 1, 1}, {"WPA-PSK", 5, 4}, {"WPA2-PSK", 2, 5}, {"WPA-PSK+WPA2-PSK", 5, 4},
                {"EAP", 4, 3}};
    *encryption = *authentication = -1;
    for (const auto &r : rows)
        if (security.find(r.text) != std::string::npos)
            *encryption = r.encryption, *authentication = r.authentication;
}

io__WifiNetwork *wifi0_network(Arena &a, const NetServerRecord &rec)
{
    auto *n = a.make<io__WifiNetwork>();
    if (!n || !rec.wifi0_connected())
        return n;
    n->wifi__SSID = a.octets(rec.wifi0_associated_ssid());
    n->wifi__BSSID = a.text(rec.wifi0_associated_bssid());
    n->wifi__CommunicationMode_ = a.number(1);
    n->wifi__Channel = a.text(std::to_string(rec.wifi0_channel()));
    if ((n->io__SignalInfo_ = a.make<io__SignalInfo>()))
        n->io__SignalInfo_->wifi__SignalStrength = a.text(std::to_string(rec.wifi0_signal()));
    int encryption, authentication;
    station_security(rec.wifi0_security(), &encryption, &authentication);
    if (encryption >= 0) {
        n->__sizeEncryptionType = 1;
        n->wifi__EncryptionType_ = a.number(encryption);
        n->wifi__AuthenticationMode_ = a.number(authentication);
    }
    n->wifi__WpsSupport = a.number(ENABLED);
    return n;
}

io__HardwareConfig *hardware(Arena &a, int k, const NetServerRecord &rec)
{
    auto *h = a.make<io__HardwareConfig>();
    if (!h)
        return h;
    h->dd__Name = (char *)adapter_rows[k].name;
    h->dd__DeviceConnectivityPortType = (char *)adapter_rows[k].port;
    switch (k) {
    case 0:
        h->dd__IsConnected = a.number(YES);
        break;
    case 1:
        h->dd__Power = a.number(rec.eth0_enabled() ? ON : OFF);
        h->dd__MacAddress = a.text(rec.eth0_mac());
        h->dd__IsConnected = a.number(rec.eth0_connected() ? YES : NO);
        break;
    case 2:
        h->dd__Power = a.number(rec.wifi0_enabled() ? ON : OFF);
        h->dd__AdminDisabled = a.number(YES);
        h->dd__MacAddress = a.text(rec.wifi0_mac());
        h->io__WifiNetwork_ = wifi0_network(a, rec);
        h->dd__IsConnected = a.number(rec.wifi0_connected() ? YES : NO);
        h->io__IsCurrentRequestInterface = a.number(rec.wifi0_current_request() ? YES : NO);
        break;
    default:
        h->dd__Power = a.number(rec.wifi1_enabled() ? ON : OFF);
        h->dd__AdminDisabled = a.number(YES);
        h->dd__MacAddress = a.text(rec.wifi1_mac());
        h->io__WifiNetwork_ = a.make<io__WifiNetwork>();
        h->dd__IsConnected = a.number(rec.wifi1_connected() ? YES : NO);
        h->io__IsCurrentRequestInterface = a.number(NO);
        break;
    }
    return h;
}

// ---- profiles ---------------------------------------------------------------------------------------

int speed_duplex_mode(int speed, bool full)
{
    switch (speed) {
    case 1000: return full ? 6 : 5;
    case 100: return full ? 4 : 3;
    case 10: return full ? 2 : 1;
    default: return -1;
    }
}

dd__IPv4AutoAssignmentPriority *one_method(Arena &a, int method)
{
    auto *p = a.make<dd__IPv4AutoAssignmentPriority>();
    if (p) {
        p->__sizeConfigMethod = 1;
        p->dd__ConfigMethod_ = a.number(method);
    }
    return p;
}

// The IPv6 part shared by both profile forms; dns_always: the Wi-Fi form reports the servers
// when either the static address or the hand-set servers are there, and without a length test.
io__IPv6Network *ipv6_network(Arena &a, const NetServerRecord &rec, int i, bool wifi)
{
    auto *n = a.make<io__IPv6Network>();
    const size_t v = NetServerRecord::profile_ipv6_base(i);
    if (!n || !rec.ipv6_enabled(v))
        return n;
    n->dd__IPv6 = a.number(ENABLED);
    if (rec.static_ipv6_set(v)) {
        n->dd__PreferredIPAddress = a.text(rec.static_ipv6_address(v));
        n->dd__IPAddress_ = a.text(rec.static_ipv6_address(v));
        n->dd__IPAddressPrefixLength = a.number(rec.static_ipv6_prefix(v));
    }
    if (wifi) {
        if (rec.static_ipv6_set(v) || rec.ipv6_dns_by_hand(v)) {
            n->dd__DNSServerIPAddress = a.text(rec.ipv6_dns1(v));
            n->dd__SecondaryDNSServerIPAddress = a.text(rec.ipv6_dns2(v));
        }
    } else if (rec.ipv6_dns_by_hand(v)) {
        if (rec.ipv6_dns1(v).size() > 2)
            n->dd__DNSServerIPAddress = a.text(rec.ipv6_dns1(v));
        if (rec.ipv6_dns2(v).size() > 2)
            n->dd__SecondaryDNSServerIPAddress = a.text(rec.ipv6_dns2(v));
    }
    return n;
}

io__IPv4Network *eth_ipv4(Arena &a, const NetServerRecord &rec)
{
    auto *n = a.make<io__IPv4Network>();
    if (!n)
        return n;
    const int i = NET_ETH0;
    n->dd__IPv4 = a.number(rec.ipv4_enabled(i) ? ENABLED : DISABLED);
    if (rec.static_ipv4(i)) {
        n->dd__IPv4 = a.number(ENABLED);
        n->dd__IPAddress_ = a.text(rec.eth0_static_address());
        n->dd__SubnetMask = a.text(rec.eth0_static_mask());
        n->dd__DefaultGateway = a.text(rec.eth0_static_gateway());
        n->dd__DNSServerIPAddress = a.text(rec.dns1_by_hand(i));
        n->dd__SecondaryDNSServerIPAddress = a.text(rec.dns2_by_hand(i));
    }
    int method = -1;
    if (rec.autoip_on(i))
        method = CM_AUTOIP;
    else if (rec.dhcp_on(i))
        method = CM_DHCPV4;
    if (method >= 0) {
        n->dd__IPv4AutoAssignmentPriority_ = one_method(a, method);
        n->io__DNSConfigMethod = a.number(rec.dns_by_hand(i) ? CM_MANUAL : CM_AUTO);
    }
    return n;
}

io__IPv4Network *wifi_ipv4(Arena &a, const NetServerRecord &rec, int i)
{
    auto *n = a.make<io__IPv4Network>();
    if (!n)
        return n;
    n->dd__IPv4 = a.number(rec.ipv4_enabled(i) ? ENABLED : DISABLED);
    const bool direct = i == NET_WIFI1;
    if (rec.static_ipv4(i)) {
        n->dd__IPAddress_ = a.text(rec.current_address(i));
        n->dd__SubnetMask = a.text(rec.current_mask(i));
        const std::string gw = rec.current_gateway(i);
        n->dd__DefaultGateway = a.text(gw.size() < 6 ? "0.0.0.0" : gw);
        n->io__DNSConfigMethod = a.number(CM_MANUAL);
        n->dd__DNSServerIPAddress = a.text(direct ? "0.0.0.0" : rec.current_dns1(i));
        n->dd__SecondaryDNSServerIPAddress = a.text(direct ? "0.0.0.0" : rec.current_dns2(i));
        n->dd__IPv4AutoAssignmentPriority_ = one_method(a, CM_MANUAL);
    } else if (rec.dhcp_on(i) && rec.autoip_on(i)) {
        n->dd__IPv4AutoAssignmentPriority_ = one_method(a, CM_AUTO);
        n->io__DNSConfigMethod = a.number(CM_AUTO);
    } else if (rec.dhcp_on(i) || rec.autoip_on(i)) {
        const bool dhcp = rec.dhcp_on(i);
        n->dd__IPv4AutoAssignmentPriority_ = one_method(a, dhcp ? CM_DHCPV4 : CM_AUTOIP);
        const bool by_hand = !dhcp || rec.dns_by_hand(i);
        n->io__DNSConfigMethod = a.number(by_hand ? CM_MANUAL : CM_DHCPV4);
        if (by_hand) {
            n->dd__DNSServerIPAddress = a.text(rec.dns1_by_hand(i));
            n->dd__SecondaryDNSServerIPAddress = a.text(rec.dns2_by_hand(i));
        }
    }
    return n;
}

wifi__Supported802_x002e11Variants *variants(Arena &a, std::initializer_list<int> codes)
{
    auto *v = a.make<wifi__Supported802_x002e11Variants>();
    int *items = (int *)soap_malloc(a.soap, sizeof(int) * codes.size());
    if (!v || !items)
        return v;
    int k = 0;
    for (int c : codes)
        items[k++] = c;
    v->__sizeIEEE802_x002e11Variant = k;
    v->wifi__IEEE802_x002e11Variant = items;
    return v;
}

// A pass-phrase entry whose phrase is always empty: stored pass phrases are never returned.
io__KeyInfo *empty_pass_phrase(Arena &a, int authorization, bool with_authorization)
{
    auto *k = a.make<io__KeyInfo>();
    auto *p = a.make<io__WpaPassPhraseInfo>();
    if (!k || !p)
        return k;
    if (with_authorization)
        p->wifi__RsnAuthorization_ = a.number(authorization);
    k->__union_KeyInfo = SOAP_UNION__io__union_KeyInfo_io__WpaPassPhraseInfo_;
    k->union_KeyInfo.io__WpaPassPhraseInfo_ = p;
    return k;
}

io__WifiProfile *wifi_link(Arena &a, const NetServerRecord &rec, int i)
{
    auto *w = a.make<io__WifiProfile>();
    if (!w)
        return w;
    if (i == NET_WIFI0) {
        auto *ssid = a.make<xsd__hexBinary>();
        if (ssid)
            *ssid = a.octets(rec.wifi0_ssid());
        w->wifi__SSID = ssid;
        w->wifi__BSSID = a.text(rec.wifi0_associated_bssid());
        w->wifi__CommunicationMode_ = a.number(1);
        struct Row {
            const char *text;
            int encryption, authentication, authorization;
        };
        static const Row rows[] = {{"NONE", 0, 0, -1},     {"WEP", 1, 1, -1}, {"WPA-PSK", 5, 4, 1},     {"WPA2-PSK", 2, 5, 2},
                    {"WPA-PSK+WPA2-PSK", 5, 4, 0}, {"EAP", 4, 6, -1}, {"WPA-EAP", 3, 3, -1}};
        const std::string security = rec.wifi0_security();
        const Row *match = nullptr;
        for (const auto &r : rows)
            if (security.find(r.text) != std::string::npos)
                match = &r;
        if (match) {
            w->wifi__EncryptionType_ = a.number(match->encryption);
            w->wifi__AuthenticationMode_ = a.number(match->authentication);
            if (match->authorization >= 0)
                w->io__KeyInfo_ = empty_pass_phrase(a, match->authorization, true);
        }
    } else {
        auto *ssid = a.make<xsd__hexBinary>();
        if (ssid)
            *ssid = a.octets(rec.wifi1_ssid());
        w->wifi__SSID = ssid;
        w->wifi__BSSID = a.text(rec.wifi1_bssid());
        w->io__KeyInfo_ = empty_pass_phrase(a, 0, false);
        w->wifi__EncryptionType_ = a.number(5);
        w->io__CurrentEncryption = a.number(1);
        w->io__WPATypePreference = a.number(2);
        w->wifi__AuthenticationMode_ = a.number(4);
        w->wifi__Locale_ = a.number(3);
        w->wifi__IbssChannel_ = (char *)"6";
        w->wifi__FragmentationThreshold = (char *)"2346";
        w->wifi__RTSThreshold = (char *)"2347";
    }
    if ((w->io__RadioEnabledFeatures_ = a.make<io__RadioEnabledFeatures>())) {
        w->io__RadioEnabledFeatures_->wifi__IbssProtocol = variants(a, {1, 2});
        w->io__RadioEnabledFeatures_->wifi__EssProtocol = variants(a, {1, 2, 3});
    }
    return w;
}

}  // namespace

extern "C" int is_valid_adapter_name(const char *name)
{
    for (const char *n : {"wifi0", "wifi1", "eth0", "usb"})
        if (name && !std::strcmp(name, n))
            return 0;
    return -1;
}

extern "C" int DAVU_GetIoMgmtManifest(char **out, int *length)
{
    return copy_static_document("IoMgmt", "IoMgmtManifest.xml", out, length);
}

extern "C" int DAVU_GetIoConfig(char **out, int *length)
{
    const int i = get_plugstat(1) == 0 ? NET_ETH0 : NET_WIFI0;
    NetServerRecord rec;
    if (!rec.read(KVCC_NS_READ_CONFIG))
        return -1;
    const std::string hostname = rec.hostname(), default_hostname = rec.default_hostname();
    int method = hostname == rec.hostname_counting_as_default() ? CM_DEFAULT : CM_MANUAL;
    if (rec.lease_in_use(i) && lease_names_hostname(rec.interface_name(i), hostname))
        method = CM_DHCPV4;
    const std::string v4domain = rec.ipv4_domain(i), v6domain = rec.ipv6_domain(i);
    auto write = [&](struct soap *soap) {
        Arena a{soap};
        io__IoDeviceConfig device{};
        device.dd3__Hostname_ = a.text(hostname);
        device.dd3__DefaultHostname = a.text(default_hostname);
        device.dd__CurrentHostnameConfigByMethod = a.number(method);
        dd__DomainNameConfig c4{}, c6{};
        io__IPv4DomainName d4{};
        d4.dd3__DomainName_ = a.text(v4domain);
        d4.dd__DomainNameConfig_ = &c4;
        io__IPv6DomainName d6{};
        d6.dd3__DomainName_ = a.text(v6domain);
        d6.dd__DomainNameConfig_ = &c6;
        io__IoDeviceProtocolConfig protocol{};
        protocol.io__IPv4DomainName_ = &d4;
        protocol.io__IPv6DomainName_ = &d6;
        io__IoConfig config{};
        config.io__IoDeviceConfig_ = &device;
        config.io__IoDeviceProtocolConfig_ = &protocol;
        if (soap_begin_send(soap) == SOAP_OK) {
            soap_serialize_io__IoConfig(soap, &config);
            if (soap_put_io__IoConfig(soap, &config, "io:IoConfig", "") == SOAP_OK)
                soap_end_send(soap);
        }
    };
    return write_document(ticket_path("IoMgmt", "IoConfig.xml"), MODE_IOCONFIG_STRICT, 0666, write, out, length);
}

extern "C" int DAVU_GetIoMgmtAdapters(char **out, int *length)
{
    NetServerRecord rec;
    if (!rec.read(KVCC_NS_READ_CONFIG))
        return -1;
    auto write = [&](struct soap *soap) {
        Arena a{soap};
        dd__Version version{};
        version.dd__Revision_ = (char *)"SVN.2930";
        io__Adapter adapters[4];
        for (int k = 0; k < 4; ++k) {
            adapters[k] = io__Adapter{};
            adapters[k].map__ResourceNode_ = resource_node(a, adapter_rows[k]);
            adapters[k].io__HardwareConfig_ = hardware(a, k, rec);
        }
        io__Adapters list{};
        list.dd__Version_ = &version;
        list.__sizeAdapter = 4;
        list.io__Adapter_ = adapters;
        if (soap_begin_send(soap) == SOAP_OK) {
            soap_serialize_io__Adapters(soap, &list);
            if (soap_put_io__Adapters(soap, &list, "io:Adapters", "") == SOAP_OK)
                soap_end_send(soap);
        }
    };
    return write_document(ticket_path("IoMgmt", "Adapters.xml"), MODE_IO_STRICT, 0666, write, out, length);
}

extern "C" int DAVU_GetIoMgmtAdaptersProfiles(const char *adapter, const char *profile, char **out, int *length)
{
    if (is_valid_adapter_name(adapter) != 0 || !std::strcmp(adapter, "usb")) {
        std::printf("Can't find valie name: %s\n", adapter ? adapter : "(null)");
        return kHttpNotFound;
    }
    std::printf("profile GET of %s, profile %s\n", adapter, profile ? profile : "");
    const int i = !std::strcmp(adapter, "eth0") ? NET_ETH0 : !std::strcmp(adapter, "wifi0") ? NET_WIFI0 : NET_WIFI1;
    NetServerRecord rec;
    if (!rec.read(KVCC_NS_READ_CONFIG))
        return -1;
    auto write = [&](struct soap *soap) {
        Arena a{soap};
        io__NetworkProfile net{};
        io__AdapterProfile link{};
        if (i == NET_ETH0) {
            net.io__IPv4Network_ = eth_ipv4(a, rec);
            net.io__IPv6Network_ = ipv6_network(a, rec, i, false);
            auto *eth = a.make<io__EthProfile>();
            if (eth) {
                const int mode = speed_duplex_mode(rec.eth0_speed(), rec.eth0_full_duplex());
                if (mode >= 0)
                    eth->dd__SpeedDuplexNegotiationMode = a.number(mode);
                eth->dd__LinkNegotiation_ = a.number(0);
            }
            link.__union_AdapterProfile = SOAP_UNION__io__union_AdapterProfile_io__EthProfile_;
            link.union_AdapterProfile.io__EthProfile_ = eth;
        } else {
            net.io__IPv4Network_ = wifi_ipv4(a, rec, i);
            net.io__IPv6Network_ = ipv6_network(a, rec, i, true);
            link.__union_AdapterProfile = SOAP_UNION__io__union_AdapterProfile_io__WifiProfile_;
            link.union_AdapterProfile.io__WifiProfile_ = wifi_link(a, rec, i);
        }
        io__Profile p{};
        p.dd__IsSelected = a.number(YES);
        p.io__NetworkProfile_ = &net;
        p.io__AdapterProfile_ = &link;
        if (soap_begin_send(soap) == SOAP_OK) {
            soap_serialize_io__Profile(soap, &p);
            if (soap_put_io__Profile(soap, &p, "io:Profile", "") == SOAP_OK)
                soap_end_send(soap);
        }
    };
    const int rc = write_document(ticket_path("IoMgmt", "Profiles.xml"), MODE_IO_STRICT, 0666, write, out, length);
    return rc == 0 ? 0 : kHttpNotFound;
}
