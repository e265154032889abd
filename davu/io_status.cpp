// The I/O status GET documents: an adapter's statistics, protocols, visible Wi-Fi networks and
// Wi-Fi Direct clients, the vendor codes, and the I/O capabilities with the USB device's
// information merged in. A record that cannot be read gives -1, as for the other I/O documents.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "common/paths.hpp"
#include "davuH.h"
#include "document_file.hpp"
#include "io_arena.hpp"
#include "io_management.h"
#include "library_state.hpp"
#include "netserver_record.hpp"
#include "platform/kvcc/kvcc.h"

extern "C" int common_find_and_update_xmlfile(const char *text, const char *root, const char *path);
extern "C" int common_read_file_data(const char *path, char **out, int *length);

namespace {

using namespace kez::davu;

constexpr int kHttpNotFound = 404;

enum : int {
    ENABLED = 0, DISABLED = 1,                  // dd:EnableDisable
    CM_DHCPV4 = 3, CM_MANUAL = 5, CM_AUTO = 6, CM_AUTOIP = 7,  // dd:ConfigMethod
    IP_V4 = 0, IP_V6 = 1,                       // dd:IPVersionSupport
    SECONDS = 2,                                // dd:TimeUnits
};

// The interface index of a network adapter name, or -1 (usb and unknown names).
int network_adapter(const char *adapter)
{
    if (is_valid_adapter_name(adapter) != 0) {
        std::printf("Can't find valie name: %s\n", adapter ? adapter : "(null)");
        return -1;
    }
    if (!std::strcmp(adapter, "eth0"))
        return NET_ETH0;
    if (!std::strcmp(adapter, "wifi0"))
        return NET_WIFI0;
    if (!std::strcmp(adapter, "wifi1"))
        return NET_WIFI1;
    return -1;
}

// A per-adapter document: its file, or 404 when it cannot be read back.
int adapter_document(const char *name, int mode, const std::function<void(struct soap *)> &write, char **out,
                     int *length)
{
    const int rc = write_document(ticket_path("IoMgmt", name), mode, 0666, write, out, length);
    return rc == 0 ? 0 : kHttpNotFound;
}

template <class T, class Put>
void put_root(struct soap *soap, T *record, const char *tag, Put put)
{
    if (soap_begin_send(soap) == SOAP_OK && put(soap, record, tag, "") == SOAP_OK)
        soap_end_send(soap);
}

std::string decimal(int v)
{
    return std::to_string(v);
}

// ---- Protocols ----------------------------------------------------------------------------------------

const char *ipv6_method(const std::string &scope)
{
    if (scope.find("link") != std::string::npos)
        return "LINK_LOCAL";
    if (scope.find("global") != std::string::npos)
        return "STATELESS";
    if (scope.find("dhcpv6") != std::string::npos)
        return "DHCPv6";
    return nullptr;
}

void ipv4_protocol(Arena &a, const NetServerRecord &rec, int i, io__Protocol *p)
{
    p->dd__IPVersionSupport_ = IP_V4;
    p->__union_Protocol = 1;
    p->union_Protocol.dd__IPv4 = a.number(ENABLED);
    p->io__DNSConfigMethod = a.number(rec.dns_by_hand(i) ? CM_MANUAL : CM_AUTO);
    p->dd__DNSServerIPAddress = a.text(rec.current_dns1(i));
    p->dd__SecondaryDNSServerIPAddress = a.text(rec.current_dns2(i));
    auto *address = a.make<io__IPv4Address>();
    auto *one = a.make<io__IPv4Addresses>();
    auto *all = a.make<io__Addresses>();
    if (!address || !one || !all)
        return;
    const std::string ip = rec.current_address(i), mask = rec.current_mask(i);
    address->dd__IPv4Address_ = a.text(ip);
    address->dd__SubnetMask = a.text(mask);
    address->dd__DefaultGateway = a.text(rec.current_gateway(i));
    int method;
    if (rec.static_ipv4(i)) {
        method = CM_MANUAL;
    } else if (rec.autoip_on(i) && ip.compare(0, 7, "169.254") == 0 && mask == "255.255.0.0") {
        method = CM_AUTOIP;
    } else {
        method = CM_DHCPV4;
        p->dd__DHCPT1 = a.text(decimal(rec.dhcp_t1(i)));
        p->dd__DHCPT2 = a.text(decimal(rec.dhcp_t2(i)));
        p->dd__DHCPServerIPAddress = a.text(rec.dhcp_server(i));
    }
    address->dd__ConfigMethod_ = a.number(method);
    one->io__IPv4Address_ = address;
    all->io__IPv4Addresses_ = one;
    p->io__Addresses_ = all;
}

dd__IPAddressPreferredLifeTime *preferred(Arena &a, int seconds)
{
    auto *t = a.make<dd__IPAddressPreferredLifeTime>();
    if (t)
        t->dd__LeaseTime = seconds, t->dd__TimeUnits_ = SECONDS;
    return t;
}

dd__IPAddressValidLifeTime *valid(Arena &a, int seconds)
{
    auto *t = a.make<dd__IPAddressValidLifeTime>();
    if (t)
        t->dd__LeaseTime = seconds, t->dd__TimeUnits_ = SECONDS;
    return t;
}

void ipv6_protocol(Arena &a, const NetServerRecord &rec, int i, io__Protocol *p)
{
    const size_t v = NetServerRecord::protocols_ipv6_base(i);
    p->dd__IPVersionSupport_ = IP_V6;
    p->__union_Protocol = 2;
    p->union_Protocol.dd__IPv6 = a.number(rec.ipv6_enabled(v) ? ENABLED : DISABLED);
    p->io__DNSConfigMethod = a.number(rec.ipv6_dns_by_hand(v) ? CM_MANUAL : CM_AUTO);
    p->dd__DNSServerIPAddress = a.text(rec.current_ipv6_dns1(i));
    p->dd__SecondaryDNSServerIPAddress = a.text(rec.current_ipv6_dns2(i));
    const int n = rec.ipv6_count(i);
    auto *list = a.make<io__IPv6Addresses>();
    auto *all = a.make<io__Addresses>();
    auto *entries = n > 0 ? a.make<io__IPv6Address>(n) : nullptr;
    if (!list || !all || (n > 0 && !entries))
        return;
    for (int k = 0; k < n; ++k) {
        io__IPv6Address &e = entries[k];
        e.dd__IPv6Address_ = a.text(rec.ipv6_address(i, k));
        e.dd__IPAddressPrefixLength = rec.ipv6_prefix(i, k);
        const std::string scope = rec.ipv6_scope(i, k);
        const char *method = ipv6_method(scope);
        e.dd__IPConfigMethod_ = a.text(method ? method : scope);
        e.dd__IPAddressPreferredLifetime = preferred(a, rec.ipv6_preferred_lifetime(i, k));
        e.dd__IPAddressValidLifetime = valid(a, rec.ipv6_valid_lifetime(i, k));
    }
    list->__sizeIPv6Address = n;
    list->io__IPv6Address_ = entries;
    all->io__IPv6Addresses_ = list;
    p->io__Addresses_ = all;
}

// ---- Wi-Fi networks -------------------------------------------------------------------------------------

// The scan list's codes for a security text (last match wins): not the current connection's table.
void scan_security(const std::string &security, int *encryption, int *authentication)
{
    static const struct {
        const char *text;
        int encryption, authentication;
    } rows[] = {{"NONE", 0, 0},          {"WEP", 1, 1}, {"WPA-PSK", 5, 4},  {"WPA2-PSK", 2, 5}, {"WPA-PSK+WPA2-PSK", 2, 5},
                {"EAP", 3, 6},           {"WPA-EAP", 4, 3}, {"WPA2-EAP", 4, 3}};
    *encryption = *authentication = -1;
    for (const auto &r : rows)
        if (security.find(r.text) != std::string::npos)
            *encryption = r.encryption, *authentication = r.authentication;
}

int cipher_code(const std::string &cipher)
{
    static const struct {
        const char *text;
        int code;
    } rows[] = {{"NONE", 2}, {"WEP", 4}, {"AES", 0}, {"TKIP", 3}, {"AES+TKIP", 1}};
    int code = -1;
    for (const auto &r : rows)
        if (cipher.find(r.text) != std::string::npos)
            code = r.code;
    return code;
}

void scan_network(Arena &a, const NetServerRecord &rec, int k, io__WifiNetwork *n)
{
    n->wifi__SSID = a.octets(rec.scan_ssid(k));
    n->wifi__BSSID = a.text(rec.scan_bssid(k));
    n->wifi__CommunicationMode_ = a.number(1);
    n->wifi__Channel = a.text(decimal(rec.scan_channel(k)));
    if ((n->io__SignalInfo_ = a.make<io__SignalInfo>())) {
        n->io__SignalInfo_->wifi__SignalStrength = a.text(decimal(rec.scan_signal(k)));
        n->io__SignalInfo_->wifi__MaxSignalStrength = (char *)"5";
        n->io__SignalInfo_->wifi__dBm = a.number(rec.scan_dbm(k));
    }
    int encryption, authentication;
    scan_security(rec.scan_security(k), &encryption, &authentication);
    if (encryption >= 0) {
        n->__sizeEncryptionType = 1;
        n->wifi__EncryptionType_ = a.number(encryption);
        n->wifi__AuthenticationMode_ = a.number(authentication);
    }
    const int cipher = cipher_code(rec.scan_cipher(k));
    if (cipher >= 0)
        n->io__CurrentEncryption = a.number(cipher);
    n->wifi__Compatibility_ = a.number(0);
    n->wifi__WpsSupport = a.number(rec.scan_wps(k) ? ENABLED : DISABLED);
}

// ---- capabilities -------------------------------------------------------------------------------------

const char *usb_version(unsigned speed)
{
    switch (speed) {
    case 5: return "USB3.0-SuperSpeed";
    case 3: return "USB2.0-HighSpeed";
    case 2: return "USB2.0-FullSpeed";
    case 1: return "USB1.1-FullSpeed";
    default: return "Unknown Speed";
    }
}

// Concurrent GETs would otherwise copy a file another one is rewriting.
std::mutex capability_lock;

}  // namespace

extern "C" void update_usbd_information(const unsigned char record[16])
{
    const unsigned vendor = record[0] | record[1] << 8, product = record[2] | record[3] << 8;
    const unsigned speed = record[4] | record[5] << 8;
    char vid[8], pid[8], interface[16], fragment[768];
    std::snprintf(vid, sizeof vid, "%04x", vendor);
    std::snprintf(pid, sizeof pid, "%04x", product);
    std::snprintf(interface, sizeof interface, "%x#%x#%x", record[9], record[10], record[11]);
    std::snprintf(fragment, sizeof fragment,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<iocap:IoCapabilities>\r\n<iocap:UsbConfigs>\r\n"
                  "<io:UsbConfig>\r\n<dd:DirectConnectPortType>usb</dd:DirectConnectPortType>\r\n"
                  "<dd:USBVersion>%s</dd:USBVersion>\r\n<dd:USBVid>%s</dd:USBVid>\r\n<dd:USBPid>%s</dd:USBPid>\r\n"
                  "<dd:USBInterface>%s</dd:USBInterface>\r\n</io:UsbConfig>\r\n</iocap:UsbConfigs>\r\n"
                  "</iocap:IoCapabilities>\r\n\r\n",
                  usb_version(speed), vid, pid, interface);
    common_find_and_update_xmlfile(fragment, "iocap:IoCapabilities", ticket_path("IoMgmt", "IoMgmtCap.xml").c_str());
}

extern "C" int DAVU_GetIoMgmtCap(char **out, int *length)
{
    unsigned char record[16] = {};
    const std::string file = kez::path("/tmp/usbdinfo.dat");
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // A short file leaves the rest 0, as a missing one does.
        if (::read(fd, record, sizeof record) < 0)
            std::memset(record, 0, sizeof record);
        close(fd);
    }
    std::lock_guard<std::mutex> hold(capability_lock);
    update_usbd_information(record);
    return common_read_file_data(ticket_path("IoMgmt", "IoMgmtCap.xml").c_str(), out, length);
}

extern "C" int DAVU_GetIoMgmtAdaptersNetworkStats(const char *adapter, char **out, int *length)
{
    const int i = network_adapter(adapter);
    if (i < 0)
        return kHttpNotFound;
    static const int kinds[] = {KVCC_NS_READ_ETH_STATS, KVCC_NS_READ_WIFI0_STATS, KVCC_NS_READ_WIFI1_STATS};
    NetServerRecord rec;
    if (!rec.read(kinds[i]))
        return -1;
    const bool wifi = i != NET_ETH0;
    const NetServerRecord::Stats s = rec.stats(wifi);
    const int downlink = rec.downlink_count();
    return adapter_document("NetStat.xml", MODE_IO_STRICT, [&](struct soap *soap) {
        Arena a{soap};
        dd__NetworkStatistics one{};
        one.dd__BadPacketsReceived = a.number(s.bad);
        one.dd__FramingErrorsReceived = a.number(s.framing);
        one.dd__TotalPacketsReceived = s.received;
        one.dd__TotalPacketsTransmitted = s.transmitted;
        one.dd__TransmitCollisions = s.collisions;
        one.dd__TransmitLateCollisions = s.collisions;
        one.dd__TotalUnicastPacketsReceived = s.unicast;
        one.dd__UnsendablePackets = s.unsendable;
        dd__NetworkStatistics2 two{};
        two.dd__TotalBroadcastPacketsTransmitted = a.number(s.broadcast_out);
        two.dd__TotalBroadcastPacketsReceived = a.number(s.broadcast_in);
        two.dd__TotalUnicastPacketsTransmitted = a.number(s.unicast);
        wifi__WirelessStatistics radio{};
        radio.wifi__DownlinkCount = downlink;
        io__NetworkStats stats{};
        stats.dd__NetworkStatistics_ = &one;
        stats.dd__NetworkStatistics2_ = &two;
        if (wifi)
            stats.wifi__WirelessStatistics_ = &radio;
        soap_serialize_io__NetworkStats(soap, &stats);
        put_root(soap, &stats, "io:NetworkStats", soap_put_io__NetworkStats);
    }, out, length);
}

extern "C" int DAVU_GetIoMgmtAdaptersProtocols(const char *adapter, char **out, int *length)
{
    const int i = network_adapter(adapter);
    if (i < 0)
        return kHttpNotFound;
    NetServerRecord rec;
    if (!rec.read(KVCC_NS_READ_CONFIG))
        return -1;
    return adapter_document("Protocols.xml", MODE_IO_STRICT, [&](struct soap *soap) {
        Arena a{soap};
        io__Protocol entries[2] = {};
        ipv4_protocol(a, rec, i, &entries[0]);
        ipv6_protocol(a, rec, i, &entries[1]);
        io__Protocols list{};
        list.__sizeProtocol = 2;
        list.io__Protocol_ = entries;
        soap_serialize_io__Protocols(soap, &list);
        put_root(soap, &list, "io:Protocols", soap_put_io__Protocols);
    }, out, length);
}

extern "C" int DAVU_GetIoMgmtAdaptersWifiNetworks(const char *adapter, const char *ssid, char **out, int *length)
{
    const int i = network_adapter(adapter);
    if (i != NET_WIFI0 && i != NET_WIFI1)
        return kHttpNotFound;
    NetServerRecord rec;
    if (!rec.read(KVCC_NS_READ_SCAN_LIST))
        return -1;
    const bool one = ssid && *ssid;
    int first = 0, count = rec.scan_count();
    if (one) {
        int k = 0;
        while (k < count && rec.scan_ssid(k) != ssid)
            ++k;
        if (k == count)
            return kHttpNotFound;
        first = k, count = 1;
    }
    return adapter_document("WifiNetworks.xml", MODE_IO_STRICT, [&](struct soap *soap) {
        Arena a{soap};
        io__WifiNetworks list{};
        list.io__WifiNetwork_ = count > 0 ? a.make<io__WifiNetwork>(count) : nullptr;
        if (list.io__WifiNetwork_)
            for (int k = 0; k < count; ++k)
                scan_network(a, rec, first + k, &list.io__WifiNetwork_[k]);
        list.__sizeWifiNetwork = list.io__WifiNetwork_ ? count : 0;
        soap_serialize_io__WifiNetworks(soap, &list);
        put_root(soap, &list, "io:WifiNetworks", soap_put_io__WifiNetworks);
    }, out, length);
}

extern "C" int DAVU_GetIoMgmtClientList(const char *adapter, char **out, int *length)
{
    if (network_adapter(adapter) < 0)
        return kHttpNotFound;
    NetServerRecord rec;
    if (!rec.read(KVCC_NS_READ_CLIENTS))
        return -1;
    const int count = rec.client_count();
    return adapter_document("ClientList.xml", MODE_IO_STRICT, [&](struct soap *soap) {
        Arena a{soap};
        io__ClientList list{};
        list.io__Client_ = count > 0 ? a.make<io__Client>(count) : nullptr;
        if (list.io__Client_)
            for (int k = 0; k < count; ++k) {
                list.io__Client_[k].dd__Name_ = a.text(rec.client_name(k));
                list.io__Client_[k].dd__IPv4Address_ = a.text(rec.client_address(k));
                list.io__Client_[k].dd__MacAddress_ = a.text(rec.client_mac(k));
            }
        list.__sizeClient = list.io__Client_ ? count : 0;
        soap_serialize_io__ClientList(soap, &list);
        put_root(soap, &list, "io:ClientList", soap_put_io__ClientList);
    }, out, length);
}

extern "C" int DAVU_GetIoMgmtVsaCodes(const char *adapter, char **out, int *length)
{
    if (network_adapter(adapter) < 0)
        return kHttpNotFound;
    return adapter_document("VsaCodes.xml", MODE_IO_STRICT, [&](struct soap *soap) {
        dd__KeyValuePair params[2];
        params[0].dd__Key = (char *)"SSID";
        params[0].dd__ValueString_ = (char *)"KEZSCAN-SAMPLE";
        params[1].dd__Key = (char *)"BSSID";
        params[1].dd__ValueString_ = (char *)"02bad198de1234a";
        wifi__VsaCode code{};
        code.dd__Severity_ = 1;  // Error
        code.wifi__RuleNumber = (char *)"100";
        code.__sizeVsaParam = 2;
        code.wifi__VsaParam = params;
        io__VsaCodes codes{};
        codes.wifi__VsaVersion = (char *)"1.0";
        codes.__sizeVsaCode = 1;
        codes.wifi__VsaCode_ = &code;
        soap_serialize_io__VsaCodes(soap, &codes);
        put_root(soap, &codes, "io:VsaCodes", soap_put_io__VsaCodes);
    }, out, length);
}
