// The network server behind the device program: one record per read kind, the settings that the
// writes change in the configuration snapshot, and a log of every write for tests. Only the kind
// and length of a write are logged: its data may hold a pass phrase.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/records.hpp"
#include "platform/vantor/vantor_state.hpp"

namespace vantor {
namespace {

// Where this network server keeps what the snapshot (read kind 0) reports.
namespace at {
constexpr size_t kDefaultHostname = 396;
constexpr size_t kEthIPv4Enabled = 940;
constexpr size_t kEthDhcpOn = 952;
constexpr size_t kEthAutoIPOn = 956;
constexpr size_t kEthIPv6Enabled = 4732;
constexpr size_t kWifi0Ssid = 144828;
constexpr size_t kWifi0Security = 144964;
constexpr size_t kWifi1IPv4Enabled = 137696 * 2 + 940;
constexpr size_t kWifi1Ssid = 409884;
constexpr size_t kHostname = 1337948;
constexpr size_t kDefaultCountsAs = 1338028;
constexpr size_t kEthInterface = 1338404;
constexpr size_t kEthAddress = 1338860;
constexpr size_t kEthMask = 1338900;
constexpr size_t kEthGateway = 1338940;
constexpr size_t kEthMac = 1338604;
constexpr size_t kEthSpeed = 1343520;
constexpr size_t kEthFullDuplex = 1343524;
constexpr size_t kEthEnabled = 1352972;
constexpr size_t kEthConnected = 1352976;
constexpr size_t kWifi0Mac = 1353468;
constexpr size_t kWifi0Enabled = 1367836;
constexpr size_t kWifi1Mac = 1368332;
constexpr size_t kWifi1Enabled = 1382700;
constexpr size_t kHostnameField = 64;  // the hostname fields hold fewer than 64 characters
constexpr size_t kWpsPin = 1306624;
constexpr size_t kWpsRunning = 1367892;
constexpr size_t kWpsFailure = 1367896;  // the first of the three failure indications
constexpr size_t kWpsSuccess = 1367908;
// The Wi-Fi scan list (read kind 4).
constexpr size_t kScanCount = 1276288;
constexpr size_t kScanEntries = 1276292;
constexpr size_t kScanEntry = 756;
}  // namespace at

void put_text(std::vector<uint8_t>& r, size_t off, const std::string& text, size_t field = 40) {
    std::memset(r.data() + off, 0, field);
    std::memcpy(r.data() + off, text.data(), std::min(text.size(), field - 1));
}

void put_int(std::vector<uint8_t>& r, size_t off, uint32_t v) { kez::put_le32(r.data() + off, v); }

// A wired scanner on a DHCP network, both Wi-Fi adapters off.
void default_snapshot(std::vector<uint8_t>& r) {
    put_text(r, at::kDefaultHostname, "KEZSCAN", at::kHostnameField);
    put_text(r, at::kHostname, "KEZSCAN", at::kHostnameField);
    put_text(r, at::kDefaultCountsAs, "KEZSCAN", at::kHostnameField);
    put_int(r, at::kEthIPv4Enabled, 1);
    put_int(r, at::kEthDhcpOn, 1);
    put_int(r, at::kEthAutoIPOn, 1);
    put_int(r, at::kEthIPv6Enabled, 1);
    put_int(r, at::kWifi1IPv4Enabled, 1);
    put_text(r, at::kWifi0Ssid, "");
    put_text(r, at::kWifi0Security, "NONE");
    put_text(r, at::kWifi1Ssid, "DIRECT-KEZSCAN");
    put_text(r, at::kEthInterface, "eth0");
    put_text(r, at::kEthAddress, "192.168.1.20");
    put_text(r, at::kEthMask, "255.255.255.0");
    put_text(r, at::kEthGateway, "192.168.1.1");
    put_text(r, at::kEthMac, "02:00:5e:10:00:01");
    put_int(r, at::kEthSpeed, 1000);
    put_int(r, at::kEthFullDuplex, 1);
    put_int(r, at::kEthEnabled, 1);
    put_int(r, at::kEthConnected, 1);
    put_text(r, at::kWifi0Mac, "02:00:5e:10:00:02");
    put_text(r, at::kWifi1Mac, "02:00:5e:10:00:03");
}

// One network in reach of the station, WPA2 with WPS.
void default_scan_list(std::vector<uint8_t>& r) {
    const size_t e = at::kScanEntries;
    put_int(r, at::kScanCount, 1);
    put_text(r, e, "KEZLAB", 256);
    put_text(r, e + 256, "02:00:5e:20:00:01");
    put_int(r, e + 340, 4);
    put_int(r, e + 344, 6);
    put_int(r, e + 348, uint32_t(-48));
    put_text(r, e + 392, "WPA2-PSK");
    put_text(r, e + 432, "AES");
    r[e + 556] = 1;
}

// The record of a read kind, made on first use and again when the scenario names another file.
std::vector<uint8_t>& record_locked(int kind) {
    std::vector<uint8_t>& r = g_dev.netserver_records[kind];
    const std::string& file = g_dev.scenario.netserver_kind[kind];
    if (!r.empty() && file == g_dev.netserver_loaded[kind]) return r;
    r.assign(KVCC_NS_RECORD_SIZE, 0);
    g_dev.netserver_loaded[kind] = file;
    if (file.empty()) {
        if (kind == KVCC_NS_READ_CONFIG) default_snapshot(r);
        if (kind == KVCC_NS_READ_SCAN_LIST) default_scan_list(r);
        return r;
    }
    FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        vlog("network-server record %d: cannot open %s, zeros served", kind, file.c_str());
        return r;
    }
    const size_t n = std::fread(r.data(), 1, r.size(), f);
    std::fclose(f);
    vlog("network-server record %d: %zu bytes from %s", kind, n, file.c_str());
    return r;
}

// The hostname of a "<SYSTEM><Hostname>...</Hostname></SYSTEM>" message, or false.
bool hostname_message(const std::vector<uint8_t>& data, std::string* name) {
    static const std::string head = "<SYSTEM><Hostname>", tail = "</Hostname></SYSTEM>";
    const std::string text(data.begin(), data.end());
    if (text.size() < head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    *name = text.substr(head.size(), text.size() - head.size() - tail.size());
    return true;
}

// The WPS messages: a PIN or push-button session starts (and runs for wps_ms), Cancel ends it,
// GetPinCode puts the device's PIN in the snapshot.
bool wps_message(const std::string& text, std::vector<uint8_t>& snap) {
    static const std::string head = "<SETVALUE><wlan0><Wireless><WPS>",
                             tail = "</WPS></Wireless></wlan0></SETVALUE>";
    if (text.size() < head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string body = text.substr(head.size(), text.size() - head.size() - tail.size());
    const bool pin = body.compare(0, 12, "<RunPinCode>") == 0;
    if (pin || body == "<PushButton>1</PushButton>") {
        g_dev.wps_running = true;
        g_dev.wps_ends =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(g_dev.scenario.wps_ms);
        for (size_t f = at::kWpsRunning; f <= at::kWpsSuccess; f += 4) put_int(snap, f, 0);
        put_int(snap, at::kWpsRunning, 1);
    } else if (body == "<Cancel>1</Cancel>") {
        g_dev.wps_running = false;
        put_int(snap, at::kWpsRunning, 0);
    } else if (body == "<GetPinCode>1</GetPinCode>") {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08ld", g_dev.scenario.wps_pin);
        put_text(snap, at::kWpsPin, digits, 16);
    } else {
        return false;
    }
    return true;
}

// A running session that has had its time ends as the scenario says.
void settle_wps_locked(std::vector<uint8_t>& snap) {
    if (!g_dev.wps_running || std::chrono::steady_clock::now() < g_dev.wps_ends) return;
    g_dev.wps_running = false;
    put_int(snap, at::kWpsRunning, 0);
    put_int(snap, g_dev.scenario.wps_result == 0 ? at::kWpsSuccess : at::kWpsFailure, 1);
    vlog("WPS session ended, %s", g_dev.scenario.wps_result == 0 ? "success" : "failure");
}

// What a write changes in the snapshot.
void apply_locked(uint16_t kind, const std::vector<uint8_t>& data) {
    std::vector<uint8_t>& snap = record_locked(KVCC_NS_READ_CONFIG);
    std::string name;
    switch (kind) {
    case KVCC_NS_WRITE_HOSTNAME:
        put_text(snap, at::kHostname, std::string(data.begin(), data.end()), at::kHostnameField);
        break;
    case KVCC_NS_WRITE_ETH_POWER:
    case KVCC_NS_WRITE_WIFI0_POWER:
    case KVCC_NS_WRITE_WIFI1_POWER:
        if (data.size() == 4) {
            const size_t field[] = {at::kEthEnabled, at::kWifi0Enabled, at::kWifi1Enabled};
            put_int(snap, field[kind - KVCC_NS_WRITE_ETH_POWER], kez::le32(data.data()) != 0);
        }
        break;
    case KVCC_NS_WRITE_MESSAGE:
        if (hostname_message(data, &name))
            put_text(snap, at::kHostname, name, at::kHostnameField);
        else
            wps_message(std::string(data.begin(), data.end()), snap);
        break;
    default:
        break;
    }
}

}  // namespace

uint32_t netserver_read_locked(uint16_t kind, std::vector<uint8_t>* out) {
    if (kind == KVCC_NS_READ_SIM_WRITES) {
        out->resize(4);
        kez::put_le32(out->data(), g_dev.netserver_write_count);
        out->insert(out->end(), g_dev.netserver_writes.begin(), g_dev.netserver_writes.end());
        return KVCE_OK;
    }
    if (g_dev.scenario.refuse_netserver != KVCE_OK) return g_dev.scenario.refuse_netserver;
    if (kind >= kNetServerReadKinds) return KVCE_PARAM_ERR;
    if (kind == KVCC_NS_READ_WPS_CANCEL) {
        // Ends a running push-button session; what the record holds is not looked at.
        g_dev.wps_running = false;
        put_int(record_locked(KVCC_NS_READ_CONFIG), at::kWpsRunning, 0);
    }
    if (kind == KVCC_NS_READ_CONFIG) settle_wps_locked(record_locked(kind));
    *out = record_locked(kind);
    return KVCE_OK;
}

uint32_t netserver_write_locked(uint16_t kind, const std::vector<uint8_t>& data) {
    uint32_t code = g_dev.scenario.refuse_netserver;
    if (code == KVCE_OK && (kind < KVCC_NS_WRITE_HOSTNAME || kind > KVCC_NS_WRITE_MESSAGE))
        code = KVCE_PARAM_ERR;
    uint8_t head[12];
    kez::put_le32(head, kind);
    kez::put_le32(head + 4, uint32_t(data.size()));
    kez::put_le32(head + 8, code);
    g_dev.netserver_writes.insert(g_dev.netserver_writes.end(), head, head + sizeof head);
    g_dev.netserver_writes.insert(g_dev.netserver_writes.end(), data.begin(), data.end());
    ++g_dev.netserver_write_count;
    vlog("network-server write kind %u, %zu bytes, %s", unsigned(kind), data.size(),
         code == KVCE_OK ? "applied" : "refused");
    if (code == KVCE_OK) apply_locked(kind, data);
    return code;
}

}  // namespace vantor
