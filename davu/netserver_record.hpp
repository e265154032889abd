// The network server's record as the scanner-control library delivers it (KVCC_NS_RECORD_SIZE
// bytes per read kind), read through named fields only. The network server lays the record out;
// the positions below are the ones this library relies on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kez::davu {

// Interface index: 0 eth0, 1 wifi0, 2 wifi1.
enum NetInterface : int { NET_ETH0 = 0, NET_WIFI0 = 1, NET_WIFI1 = 2 };

// One record read into a zeroed heap buffer of its own, wiped and freed with the object (the
// snapshot holds the stored pass phrases).
class NetServerRecord {
public:
    NetServerRecord();
    ~NetServerRecord();
    NetServerRecord(const NetServerRecord &) = delete;
    NetServerRecord &operator=(const NetServerRecord &) = delete;

    // Reads the record of a read kind: false when the buffer could not be had or the read
    // failed (the record then reads as nothing and must not be used).
    bool read(int kind);

    // ---- settings of an interface (configuration snapshot) --------------------------------
    bool ipv4_enabled(int i) const { return flag(settings(i) + 940); }
    bool static_ipv4(int i) const { return flag(settings2(i) + 944); }
    bool dhcp_on(int i) const { return flag(settings2(i) + 952); }
    bool autoip_on(int i) const { return flag(settings2(i) + 956); }
    bool dns_by_hand(int i) const { return flag(settings2(i) + 1248); }
    std::string dns1_by_hand(int i) const { return text(settings2(i) + 1252, 40); }
    std::string dns2_by_hand(int i) const { return text(settings2(i) + 1292, 40); }
    // The static IPv4 settings, kept for eth0 only.
    std::string eth0_static_address() const { return text(1424, 40); }
    std::string eth0_static_mask() const { return text(1464, 40); }
    std::string eth0_static_gateway() const { return text(1504, 40); }

    // IPv6 settings at a base (profile_ipv6_base or protocols_ipv6_base).
    bool ipv6_enabled(size_t v) const { return flag(v + 4732); }
    bool static_ipv6_set(size_t v) const { return flag(v + 4740); }
    std::string static_ipv6_address(size_t v) const { return text(v + 4768, 40); }
    int static_ipv6_prefix(size_t v) const { return number(v + 4808); }
    bool ipv6_dns_by_hand(size_t v) const { return flag(v + 5080); }
    std::string ipv6_dns1(size_t v) const { return text(v + 5084, 40); }
    std::string ipv6_dns2(size_t v) const { return text(v + 5124, 40); }
    static size_t profile_ipv6_base(int i) { return settings(i) + (i == NET_WIFI1 ? 432 : 0); }

    // ---- current state of an interface ---------------------------------------------------------
    std::string interface_name(int i) const { return text(state(i) + 1338404, 40); }
    bool lease_in_use(int i) const { return flag(state(i) + 1338728); }
    std::string current_address(int i) const { return text(state(i) + 1338860, 40); }
    std::string current_mask(int i) const { return text(state(i) + 1338900, 40); }
    std::string current_gateway(int i) const { return text(state(i) + 1338940, 40); }
    std::string ipv4_domain(int i) const { return text(state(i) + 1338980, 256); }
    std::string current_dns1(int i) const { return text(state(i) + 1339240, 40); }
    std::string current_dns2(int i) const { return text(state(i) + 1339280, 40); }
    std::string ipv6_domain(int i) const { return text(state(i) + 1342596, 256); }
    std::string dhcp_server(int i) const { return text(state(i) + 1340448, 40); }
    int dhcp_t1(int i) const { return number(state(i) + 1340576); }
    int dhcp_t2(int i) const { return number(state(i) + 1340580); }
    // The IPv6 addresses: the count is the network server's, clamped to the 20 places it has.
    int ipv6_count(int i) const { return std::max(0, std::min(20, number(state(i) + 1340752))); }
    std::string ipv6_scope(int i, int k) const { return text(state(i) + 1340756 + 40 * size_t(k), 40); }
    std::string ipv6_address(int i, int k) const { return text(state(i) + 1341556 + 40 * size_t(k), 40); }
    int ipv6_prefix(int i, int k) const { return number(state(i) + 1342356 + 4 * size_t(k)); }
    int ipv6_valid_lifetime(int i, int k) const { return number(state(i) + 1342436 + 4 * size_t(k)); }
    int ipv6_preferred_lifetime(int i, int k) const { return number(state(i) + 1342516 + 4 * size_t(k)); }
    std::string current_ipv6_dns1(int i) const { return text(state(i) + 1342856, 40); }
    std::string current_ipv6_dns2(int i) const { return text(state(i) + 1342896, 40); }
    static size_t protocols_ipv6_base(int i) { return size_t(i) * 138128; }

    // ---- statistics (read kinds 1 to 3) ------------------------------------------------------
    struct Stats {
        int collisions, bad, received, framing, transmitted, unsendable, unicast, broadcast_in, broadcast_out;
    };
    Stats stats(bool wifi) const
    {
        const size_t b = wifi ? 1306532 : 1275944;
        return {number(b), number(b + 4), number(b + 8), number(b + 12), number(b + 20),
                number(b + 24), number(b + 28), number(b + 36), number(b + 40)};
    }
    int downlink_count() const { return number(1359012); }

    // ---- Wi-Fi scan list (read kind 4); the count clamped to the entries the record holds ------
    int scan_count() const { return clamp_count(number(1276288), 1276292, 756); }
    std::string scan_ssid(int k) const { return text(scan(k), 256); }
    std::string scan_bssid(int k) const { return text(scan(k) + 256, 40); }
    int scan_signal(int k) const { return number(scan(k) + 340); }
    int scan_channel(int k) const { return number(scan(k) + 344); }
    int scan_dbm(int k) const { return number(scan(k) + 348); }
    std::string scan_security(int k) const { return text(scan(k) + 392, 40); }
    std::string scan_cipher(int k) const { return text(scan(k) + 432, 40); }
    bool scan_wps(int k) const { return byte(scan(k) + 556) != 0; }

    // ---- Wi-Fi Direct clients (read kind 5) -----------------------------------------------------
    int client_count() const { return clamp_count(number(1378372), 1378376, 216); }
    std::string client_name(int k) const { return text(client(k), 136); }
    std::string client_address(int k) const { return text(client(k) + 136, 40); }
    std::string client_mac(int k) const { return text(client(k) + 176, 40); }

    // ---- WPS (configuration snapshot) ------------------------------------------------------------
    std::string wps_pin() const { return text(1306624, 64); }
    bool wps_running() const { return flag(1367892); }
    bool wps_failed() const { return flag(1367896) || flag(1367900) || flag(1367904); }
    bool wps_succeeded() const { return flag(1367908); }

    // ---- the rest of the snapshot ------------------------------------------------------------
    std::string default_hostname() const { return text(396, 256); }
    std::string hostname() const { return text(1337948, 80); }
    std::string hostname_counting_as_default() const { return text(1338028, 256); }
    std::string wifi0_ssid() const { return text(144828, 136); }
    std::string wifi0_security() const { return text(144964, 40); }
    std::string wifi1_ssid() const { return text(409884, 136); }
    std::string eth0_mac() const { return text(1338604, 40); }
    int eth0_speed() const { return number(1343520); }
    bool eth0_full_duplex() const { return flag(1343524); }
    bool eth0_enabled() const { return flag(1352972); }
    bool eth0_connected() const { return flag(1352976); }
    std::string wifi0_mac() const { return text(1353468, 40); }
    bool wifi0_current_request() const { return flag(1355432); }
    std::string wifi0_associated_ssid() const { return text(1358436, 136); }
    std::string wifi0_associated_bssid() const { return text(1358572, 40); }
    int wifi0_channel() const { return number(1358612); }
    int wifi0_signal() const { return number(1358624); }
    bool wifi0_enabled() const { return flag(1367836); }
    bool wifi0_connected() const { return flag(1367840); }
    std::string wifi1_mac() const { return text(1368332, 40); }
    std::string wifi1_bssid() const { return text(1373436, 40); }
    bool wifi1_enabled() const { return flag(1382700); }
    bool wifi1_connected() const { return flag(1382704); }

private:
    static size_t settings(int i) { return size_t(i) * 137696; }
    static size_t settings2(int i) { return settings(i) + (i == NET_WIFI1 ? 1264 : 0); }
    static size_t state(int i) { return size_t(i) * 14864; }
    static size_t scan(int k) { return 1276292 + 756 * size_t(k); }
    static size_t client(int k) { return 1378376 + 216 * size_t(k); }
    // A list's count from the record, at most the entries that fit between first and the end.
    static int clamp_count(int n, size_t first, size_t entry);
    int byte(size_t offset) const;

    // A text of at most field bytes (shorter when it ends before), never past the record.
    std::string text(size_t offset, size_t field) const;
    int number(size_t offset) const;
    bool flag(size_t offset) const { return number(offset) != 0; }

    std::uint8_t *data_ = nullptr;
    bool valid_ = false;
};

}  // namespace kez::davu
