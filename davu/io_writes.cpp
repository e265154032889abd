// The I/O writes: hostname (IoConfig PUT), adapter power (adapter PUT) and adapter profiles
// (profile PUT), turned into network-server writes.
//
// A request is first turned into its whole list of writes, every value checked on the way, and
// only then sent: a refused value (400) or a missing device setting (500) sends nothing. The
// first write the network server fails ends the request with 500; the writes after it are not
// sent. Pass phrases and keys are never traced; every buffer that held one is wiped.
#include <arpa/inet.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/crypto.h>

#include "common/paths.hpp"
#include "davuH.h"
#include "document_file.hpp"
#include "hostname_rule.hpp"
#include "io_management.h"
#include "library_state.hpp"
#include "network_messages.hpp"
#include "platform/kvcc/kvcc.h"

namespace {

using namespace kez::davu;

constexpr int kHttpBadRequest = 400;
constexpr int kHttpNotFound = 404;
constexpr int kHttpFailed = 500;

// Bytes wiped before they are released.
struct Secret {
    std::vector<char> bytes;
    Secret() = default;
    Secret(Secret &&) = default;
    Secret &operator=(Secret &&) = default;
    ~Secret()
    {
        if (!bytes.empty())
            OPENSSL_cleanse(bytes.data(), bytes.size());
    }
    const char *c_str() const { return bytes.empty() ? "" : bytes.data(); }
    size_t size() const { return bytes.empty() ? 0 : bytes.size() - 1; }
};

// The escaped copy of a text for a message.
struct Escaped {
    char text[2048];
    explicit Escaped(const char *source) { StrToStrXml(text, source); }
    ~Escaped() { OPENSSL_cleanse(text, sizeof text); }
    const char *c_str() const { return text; }
};

// ---- value checks --------------------------------------------------------------------------------

bool ipv4_ok(const char *s)
{
    struct in_addr a;
    return s && inet_pton(AF_INET, s, &a) == 1;
}

bool ipv6_ok(const char *s)
{
    struct in6_addr a;
    return s && inet_pton(AF_INET6, s, &a) == 1;
}

bool all_of(const char *s, size_t n, int (*test)(int))
{
    for (size_t k = 0; k < n; ++k)
        if (!test((unsigned char)s[k]))
            return false;
    return true;
}

int printable(int c)
{
    return c >= 0x20 && c <= 0x7e;
}

}  // namespace

bool kez::davu::hostname_ok(const char *s)
{
    const size_t n = std::strlen(s);
    if (n < 1 || n > 63)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (!std::isalnum((unsigned char)s[k]) && s[k] != '-' && s[k] != '.')
            return false;
    return true;
}

namespace {

bool pass_phrase_ok(const Secret &p)
{
    const size_t n = p.size();
    return (n >= 8 && n <= 63 && all_of(p.c_str(), n, printable)) || (n == 64 && all_of(p.c_str(), n, isxdigit));
}

bool wep_key_ok(const Secret &k)
{
    const size_t n = k.size();
    return ((n == 5 || n == 13) && all_of(k.c_str(), n, printable)) ||
           ((n == 10 || n == 26) && all_of(k.c_str(), n, isxdigit));
}

// The octets of a hexBinary as text; false when they hold a NUL, which no message can carry.
bool octets_text(const xsd__hexBinary &h, Secret *out)
{
    const size_t n = h.__ptr && h.__size > 0 ? (size_t)h.__size : 0;
    out->bytes.assign(n + 1, '\0');
    if (n)
        std::memcpy(out->bytes.data(), h.__ptr, n);
    return std::memchr(out->bytes.data(), '\0', n) == nullptr;
}

void wipe(xsd__hexBinary *h)
{
    if (h && h->__ptr && h->__size > 0)
        OPENSSL_cleanse(h->__ptr, (size_t)h->__size);
}

// ---- the writes of one request ---------------------------------------------------------------------

class Plan {
public:
    // A write of its own kind.
    void write(int kind, const void *data, size_t length)
    {
        Write w;
        w.kind = kind;
        w.data.bytes.assign((const char *)data, (const char *)data + length);
        w.data.bytes.push_back('\0');
        writes_.push_back(std::move(w));
    }

    // A text message; wait: the network server needs time to associate after it.
    template <class... A>
    void message(bool wait, const char *format, A... args)
    {
        char text[4096];
        const int n = std::snprintf(text, sizeof text, format, args...);
        if (n < 0 || (size_t)n >= sizeof text) {
            refuse(kHttpFailed);
        } else {
            write(KVCC_NS_WRITE_MESSAGE, text, (size_t)n);
            writes_.back().wait = wait;
        }
        OPENSSL_cleanse(text, sizeof text);
    }

    void refuse(int status)
    {
        if (!status_)
            status_ = status;
    }
    int status() const { return status_; }

    // Sends every write in order: 0, 500 at the first failed one, or the refusal.
    int send() const
    {
        if (status_)
            return status_;
        for (const Write &w : writes_) {
            if (kvcc_write2_NetworkServer(davu_kvc_fd.load(), w.kind, w.data.c_str(), (int)w.data.size()) != 0) {
                std::printf("network server refused a write of kind %d\n", w.kind);
                return kHttpFailed;
            }
            if (w.wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(kez::setting("KEZ_WIFI_JOIN_WAIT_MS", 8000)));
        }
        return 0;
    }

private:
    struct Write {
        int kind = 0;
        Secret data;
        bool wait = false;
    };
    std::vector<Write> writes_;
    int status_ = 0;
};

// ---- adapters --------------------------------------------------------------------------------------

struct Interface {
    const char *group;
    const char *name;
};

// The network server's names of a served adapter, or null.
const Interface *interface_of(const char *adapter)
{
    static const Interface eth0{"ETHERNET", "eth0"}, wlan0{"WIRELESS", "wlan0"}, wlan1{"WIRELESS", "wlan1"};
    if (!adapter)
        return nullptr;
    if (!std::strcmp(adapter, "eth0"))
        return &eth0;
    if (!std::strcmp(adapter, "wifi0"))
        return &wlan0;
    if (!std::strcmp(adapter, "wifi1"))
        return &wlan1;
    return nullptr;
}

// The auto-IP value of a DHCP message: the status file's last line holding '0' or '1' ('0'
// first), "1" without one. One file serves every adapter.
const char *auto_ip_value()
{
    const char *value = "1";
    FILE *f = std::fopen(kez::path("/tmp/eth0_Ipv4DhcpAutoStatus").c_str(), "r");
    if (!f)
        return value;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strchr(line, '0'))
            value = "0";
        else if (std::strchr(line, '1'))
            value = "1";
    }
    std::fclose(f);
    return value;
}

// The default Wi-Fi Direct pass phrase: the device file's 8 printable characters (a line end
// after them is allowed); false when it is missing or malformed.
bool direct_pass_phrase(Secret *out)
{
    FILE *f = std::fopen(kez::path("/datafs/wfd_passphrase").c_str(), "rb");
    if (!f)
        return false;
    char buf[16] = {};
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    size_t len = n;
    if (len == 9 && buf[8] == '\n')
        len = 8;
    const bool ok = len == 8 && all_of(buf, 8, printable);
    if (ok)
        out->bytes.assign(buf, buf + 8), out->bytes.push_back('\0');
    OPENSSL_cleanse(buf, sizeof buf);
    return ok;
}

// The security text of a station's encryption code.
const char *security_text(int code)
{
    switch (code) {
    case 0: return "NONE";
    case 1: return "WEP";
    case 2: return "EPT_WPA2_PSK";
    case 5: return "EPT_WPA_PSK";
    case 4: return "EPT_WPA_WPA2_PSK";
    default: return "";
    }
}

// ---- profile parts ----------------------------------------------------------------------------------

void plan_wireless(const Interface &at, io__WifiProfile *p, Plan *plan)
{
    const bool wlan0 = !std::strcmp(at.name, "wlan0"), wlan1 = !std::strcmp(at.name, "wlan1");
    Secret key;
    bool key_has_data = false;
    int wep_index = 0;
    if (io__KeyInfo *k = p->io__KeyInfo_) {
        if (k->__union_KeyInfo == SOAP_UNION__io__union_KeyInfo_io__WepKeys_ && k->union_KeyInfo.io__WepKeys_) {
            io__WepKeys *w = k->union_KeyInfo.io__WepKeys_;
            if (w->__sizeWepKey > 0 && w->io__WepKey_) {
                if (!octets_text(w->io__WepKey_[0].wifi__WepKey, &key))
                    return plan->refuse(kHttpBadRequest);
                key_has_data = key.size() > 0;
            }
            if (key_has_data && w->wifi__WEPKeyIndex_ >= 1)
                wep_index = w->wifi__WEPKeyIndex_ - 1;
        } else if (k->__union_KeyInfo == SOAP_UNION__io__union_KeyInfo_io__WpaPassPhraseInfo_ &&
                   k->union_KeyInfo.io__WpaPassPhraseInfo_ &&
                   k->union_KeyInfo.io__WpaPassPhraseInfo_->wifi__PassPhrase.__size > 0) {
            if (!octets_text(k->union_KeyInfo.io__WpaPassPhraseInfo_->wifi__PassPhrase, &key) || !pass_phrase_ok(key))
                return plan->refuse(kHttpBadRequest);
            // The network server takes the Direct pass phrase before the SSID is known.
            if (wlan1)
                plan->message(false, KEZ_NMSG_WLAN1_PASSWORD, Escaped("").c_str(), Escaped(key.c_str()).c_str());
        }
    }
    if (!p->wifi__SSID || p->wifi__SSID->__size <= 0)
        return;
    Secret ssid;
    if (!octets_text(*p->wifi__SSID, &ssid) || ssid.size() > 32)
        return plan->refuse(kHttpBadRequest);
    const Escaped esc_ssid(ssid.c_str());
    if (wlan0 && p->wifi__EncryptionType_) {
        const char *security = security_text(*p->wifi__EncryptionType_);
        if (std::strstr(security, "NONE")) {
            plan->message(true, KEZ_NMSG_WLAN0_OPEN, esc_ssid.c_str());
        } else if (std::strstr(security, "WEP")) {
            if (key_has_data && !wep_key_ok(key))
                return plan->refuse(kHttpBadRequest);
            plan->message(true, KEZ_NMSG_WLAN0_WEP, esc_ssid.c_str(), security, wep_index, wep_index,
                          Escaped(key.c_str()).c_str(), wep_index);
        } else {
            if (!pass_phrase_ok(key))
                return plan->refuse(kHttpBadRequest);
            plan->message(true, KEZ_NMSG_WLAN0_WPA, esc_ssid.c_str(), Escaped(key.c_str()).c_str());
        }
    } else if (wlan1) {
        Secret fixed;
        if (!direct_pass_phrase(&fixed)) {
            std::printf("the Wi-Fi Direct pass phrase file is missing or malformed\n");
            return plan->refuse(kHttpFailed);
        }
        plan->message(false, KEZ_NMSG_WLAN1_FULL, esc_ssid.c_str(), "WPA_WPA2_PSK", Escaped(fixed.c_str()).c_str(),
                      "6");
    }
}

// A DNS server text that names a server (shorter ones clear it).
bool names_server(const char *s, size_t shortest)
{
    return s && std::strlen(s) >= shortest;
}

void plan_ipv4(const Interface &at, const io__IPv4Network *n, Plan *plan)
{
    const char *g = at.group, *i = at.name;
    for (const char *a : {n->dd__IPAddress_, n->dd__SubnetMask, n->dd__DefaultGateway})
        if (a && !ipv4_ok(a))
            return plan->refuse(kHttpBadRequest);
    for (const char *a : {n->dd__DNSServerIPAddress, n->dd__SecondaryDNSServerIPAddress})
        if (names_server(a, 2) && !ipv4_ok(a))
            return plan->refuse(kHttpBadRequest);

    const dd__IPv4AutoAssignmentPriority *pri = n->dd__IPv4AutoAssignmentPriority_;
    if (pri && pri->__sizeConfigMethod >= 1 && pri->dd__ConfigMethod_) {
        const int method = pri->dd__ConfigMethod_[0];
        if (method == 5)
            plan->message(false, KEZ_NMSG_DHCP_MANUAL, g, i, i, g);
        else if (method == 3 || method == 6)
            plan->message(false, KEZ_NMSG_DHCP_AUTOIP, g, i, auto_ip_value(), i, g);
        else if (method == 7)
            plan->message(false, KEZ_NMSG_AUTOIP, g, i, i, g);
    }
    if (n->dd__SubnetMask)
        plan->message(false, KEZ_NMSG_IP_SUBMASK, g, i, Escaped(n->dd__IPAddress_ ? n->dd__IPAddress_ : "").c_str(),
                      Escaped(n->dd__SubnetMask).c_str(), i, g);
    if (n->dd__DefaultGateway)
        plan->message(false, KEZ_NMSG_GATEWAY, g, i, Escaped(n->dd__DefaultGateway).c_str(), i, g);
    if (n->dd__DNSServerIPAddress || n->dd__SecondaryDNSServerIPAddress) {
        const bool first = names_server(n->dd__DNSServerIPAddress, 2);
        const bool second = names_server(n->dd__SecondaryDNSServerIPAddress, 2);
        // Both cleared: back to DHCP (the network server's fixed message, for every adapter).
        if (!first && !second)
            plan->message(false, KEZ_NMSG_WLAN0_IPV4_DHCP);
        else if (first)
            plan->message(false, KEZ_NMSG_IPV4_DNS_IP1, g, i, Escaped(n->dd__DNSServerIPAddress).c_str(), i, g);
        if (second)
            plan->message(false, KEZ_NMSG_IPV4_DNS_IP2, g, i, Escaped(n->dd__SecondaryDNSServerIPAddress).c_str(), i, g);
    }
    if (n->io__DNSConfigMethod) {
        if (*n->io__DNSConfigMethod == 5)
            plan->message(false, KEZ_NMSG_IPV4_STATIC, g, i, i, g);
        else
            plan->message(false, KEZ_NMSG_IPV4_DHCP, g, i, i, g);
    }
}

void plan_ipv6(const Interface &at, const io__IPv6Network *n, Plan *plan)
{
    const char *g = at.group, *i = at.name;
    const char *p = n->dd__DNSServerIPAddress, *s = n->dd__SecondaryDNSServerIPAddress;
    if ((n->dd__IPAddress_ && !ipv6_ok(n->dd__IPAddress_)) ||
        (n->dd__IPAddressPrefixLength && (*n->dd__IPAddressPrefixLength < 0 || *n->dd__IPAddressPrefixLength > 128)) ||
        (names_server(p, 2) && !ipv6_ok(p)) || (names_server(s, 2) && !ipv6_ok(s)))
        return plan->refuse(kHttpBadRequest);

    if (n->dd__IPAddress_) {
        plan->message(false, KEZ_NMSG_IPV6_STATIC, g, i, i, g);
        plan->message(false, KEZ_NMSG_IPV6_PREFIXLENGTH, g, i, Escaped(n->dd__IPAddress_).c_str(),
                      n->dd__IPAddressPrefixLength ? *n->dd__IPAddressPrefixLength : 64, i, g);
    } else {
        plan->message(false, KEZ_NMSG_IPV6_AUTOCONF, g, i, i, g);
    }
    if (n->dd__IPv6)
        plan->message(false, KEZ_NMSG_IPV6_ENABLE, g, i, *n->dd__IPv6 == 0 ? "1" : "0", i, g);

    const bool p_usable = names_server(p, 2), s_usable = names_server(s, 2);
    if (!p && !s) {
        plan->message(false, KEZ_NMSG_WLAN0_IPV6_DNS_OFF);
    } else if (p_usable || s_usable) {
        plan->message(false, KEZ_NMSG_IPV6_DNS, g, i, Escaped(p_usable ? p : "").c_str(),
                      Escaped(s_usable ? s : "").c_str(), i, g);
    } else if (p && s) {
        plan->message(false, KEZ_NMSG_IPV6_DNS_OFF, g, i, i, g);
    }
}

// The writes of a profile, in the order the network server applies them.
void plan_profile(const Interface &at, io__Profile *profile, Plan *plan)
{
    io__AdapterProfile *ap = profile->io__AdapterProfile_;
    if (ap && ap->__union_AdapterProfile == SOAP_UNION__io__union_AdapterProfile_io__WifiProfile_ &&
        ap->union_AdapterProfile.io__WifiProfile_)
        plan_wireless(at, ap->union_AdapterProfile.io__WifiProfile_, plan);
    if (io__NetworkProfile *np = profile->io__NetworkProfile_) {
        if (np->io__IPv4Network_ && !plan->status())
            plan_ipv4(at, np->io__IPv4Network_, plan);
        if (np->io__IPv6Network_ && !plan->status())
            plan_ipv6(at, np->io__IPv6Network_, plan);
    }
}

// The secrets a profile body carried, wiped in the record and in the runtime's receive buffer.
void wipe_profile(struct soap *soap, io__Profile *profile)
{
    io__AdapterProfile *ap = profile ? profile->io__AdapterProfile_ : nullptr;
    if (ap && ap->__union_AdapterProfile == SOAP_UNION__io__union_AdapterProfile_io__WifiProfile_ &&
        ap->union_AdapterProfile.io__WifiProfile_) {
        if (io__KeyInfo *k = ap->union_AdapterProfile.io__WifiProfile_->io__KeyInfo_) {
            if (k->__union_KeyInfo == SOAP_UNION__io__union_KeyInfo_io__WepKeys_ && k->union_KeyInfo.io__WepKeys_) {
                io__WepKeys *w = k->union_KeyInfo.io__WepKeys_;
                for (int n = 0; w->io__WepKey_ && n < w->__sizeWepKey; ++n)
                    wipe(&w->io__WepKey_[n].wifi__WepKey);
            } else if (k->__union_KeyInfo == SOAP_UNION__io__union_KeyInfo_io__WpaPassPhraseInfo_ &&
                       k->union_KeyInfo.io__WpaPassPhraseInfo_) {
                wipe(&k->union_KeyInfo.io__WpaPassPhraseInfo_->wifi__PassPhrase);
            }
        }
    }
    if (soap)
        OPENSSL_cleanse(soap->buf, sizeof soap->buf);
}

}  // namespace

extern "C" int DAVU_PutIoConfig(int, const char *body)
{
    if (!body)
        return -1;
    auto doc = read_document(MODE_IOCONFIG_STRICT, body, std::strlen(body),
                             [](struct soap *soap) { return soap_get_io__IoConfig(soap, nullptr, nullptr, nullptr); });
    if (!doc.ok())
        return kHttpBadRequest;
    const io__IoDeviceConfig *device = doc.record->io__IoDeviceConfig_;
    if (!device || !device->dd3__Hostname_)
        return 0;
    const char *name = device->dd3__Hostname_;
    if (!hostname_ok(name)) {
        std::printf("Hostname refused, skip set\n");
        return kHttpBadRequest;
    }
    Plan plan;
    plan.write(KVCC_NS_WRITE_HOSTNAME, name, std::strlen(name));
    return plan.send();
}

extern "C" int DAVU_PutIoMgmtAdaptersItem(const char *adapter, const char *body)
{
    if (!interface_of(adapter)) {
        std::printf("Can't find valie name: %s\n", adapter ? adapter : "(null)");
        return kHttpNotFound;
    }
    if (!body)
        return -1;
    auto doc = read_document(MODE_IO_STRICT, body, std::strlen(body),
                             [](struct soap *soap) { return soap_get_io__Adapter(soap, nullptr, nullptr, nullptr); });
    if (!doc.ok())
        return kHttpBadRequest;
    const io__HardwareConfig *hw = doc.record->io__HardwareConfig_;
    if (!hw) {
        std::printf("Error:Invaild HardwareConfig, Skip!\n");
        return 0;
    }
    if (!hw->dd__Power) {
        std::printf("Error:Invaild dd_Power, Skip!\n");
        return 0;
    }
    const int32_t on = *hw->dd__Power == 0 ? 1 : 0;
    const uint8_t value[4] = {uint8_t(on), 0, 0, 0};
    const int kind = std::strstr(adapter, "wifi1")   ? KVCC_NS_WRITE_WIFI1_POWER
                     : std::strstr(adapter, "wifi0") ? KVCC_NS_WRITE_WIFI0_POWER
                                                     : KVCC_NS_WRITE_ETH_POWER;
    Plan plan;
    plan.write(kind, value, sizeof value);
    return plan.send();
}

extern "C" int DAVU_PutIoMgmtAdaptersProfiles(const char *adapter, const char *profile, const char *body)
{
    const Interface *at = interface_of(adapter);
    if (!at) {
        std::printf("Can't find valie name: %s\n", adapter ? adapter : "(null)");
        return kHttpNotFound;
    }
    std::printf("profile PUT of %s, profile %s\n", adapter, profile ? profile : "");
    if (!body)
        return -1;
    auto doc = read_document(MODE_IO_STRICT, body, std::strlen(body),
                             [](struct soap *soap) { return soap_get_io__Profile(soap, nullptr, nullptr, nullptr); });
    Plan plan;
    if (doc.ok())
        plan_profile(*at, doc.record, &plan);
    else
        plan.refuse(kHttpBadRequest);
    wipe_profile(doc.context ? doc.context->get() : nullptr, doc.record);
    return plan.send();
}
