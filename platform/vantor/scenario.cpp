// Scenario settings of the simulated scanner.
#include "platform/vantor/scenario.hpp"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace vantor {
namespace {

bool parse_number(const std::string& v, long lo, long hi, long* out) {
    // strtol would turn an empty string into 0 without an error, so it is refused first. After the
    // call, errno catches overflow and the end pointer catches trailing text such as "10ms". *out
    // is written on success alone.
    if (v.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || n < lo || n > hi) return false;
    *out = n;
    return true;
}

std::string trim(const std::string& s) {
    // The carriage return is in the set so that lines ending in CR LF parse like plain ones.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// One numeric setting: lo and hi are both allowed values, and they are checked before apply runs,
// so the narrowing casts in the table see numbers already in range.
struct Key {
    const char* name;
    long lo;
    long hi;
    void (*apply)(Scenario&, long);
};

// clang-format off
const Key kKeys[] = {
    {"busy_ms", 0, 600000, [](Scenario& s, long v) { s.busy_ms = int(v); }},
    {"sheets", 0, 100000, [](Scenario& s, long v) { s.sheets = int(v); }},
    {"feeder_error", 0, 0xFFFF, [](Scenario& s, long v) { s.feeder_error = uint32_t(v); }},
    {"autostart", 0, 1, [](Scenario& s, long v) { s.autostart = v != 0; }},
    {"refuse_param", 0, 0xFFFF, [](Scenario& s, long v) { s.refuse_param = uint32_t(v); }},
    {"reject_start", 0, 1, [](Scenario& s, long v) { s.reject_start = v != 0; }},
    {"fail_block", -1, 1L << 30, [](Scenario& s, long v) { s.fail_block = v; }},
    {"fail_code", 0, 0xFFFF, [](Scenario& s, long v) { s.fail_code = uint32_t(v); }},
    {"block_delay_ms", 0, 600000, [](Scenario& s, long v) { s.block_delay_ms = int(v); }},
    {"missing_block", -1, 1L << 30, [](Scenario& s, long v) { s.missing_block = v; }},
    {"bank", 4096, 64L << 20, [](Scenario& s, long v) { s.bank = uint32_t(v); }},
    {"ring", 1, kMaxRing, [](Scenario& s, long v) { s.ring = int(v); }},
    {"trickle", 0, 1 << 20, [](Scenario& s, long v) { s.trickle = int(v); }},
    {"quality", 1, 100, [](Scenario& s, long v) { s.quality = int(v); }},
    {"refuse_fwpackage", 0, 0xFFFF, [](Scenario& s, long v) { s.refuse_fwpackage = uint32_t(v); }},
    {"refuse_factorydefault", 0, 0xFFFF,
     [](Scenario& s, long v) { s.refuse_factorydefault = uint32_t(v); }},
    {"refuse_netserver", 0, 0xFFFF, [](Scenario& s, long v) { s.refuse_netserver = uint32_t(v); }},
    {"refuse_settings", 0, 0xFFFF, [](Scenario& s, long v) { s.refuse_settings = uint32_t(v); }},
    {"refuse_parameter", 0, 0xFFFF, [](Scenario& s, long v) { s.refuse_parameter = uint32_t(v); }},
    {"wps_pin", 0, 99999999, [](Scenario& s, long v) { s.wps_pin = v; }},
    {"wps_ms", 0, 600000, [](Scenario& s, long v) { s.wps_ms = int(v); }},
    {"wps_result", 0, 1, [](Scenario& s, long v) { s.wps_result = int(v); }},
    {"fail_pclist", 0, 1, [](Scenario& s, long v) { s.fail_pclist = v != 0; }},
    {"refuse_profile", 0, 0xFFFF, [](Scenario& s, long v) { s.refuse_profile = uint32_t(v); }},
    {"sp_test_result", -0x7FFFFFFFL - 1, 0x7FFFFFFFL, [](Scenario& s, long v) { s.sp_test_result = v; }},
};
// clang-format on

}  // namespace

// The result indexes Scenario::profile_kind as well as the store arrays in profiles.cpp, so this
// order has to match kKinds there, and kProfileStores has to grow with it.
int profile_store_index(long kind) {
    switch (kind) {
    case 1: return 0;
    case 4: return 1;
    case 25: return 2;
    default: return -1;
    }
}

bool scenario_set(Scenario& s, const std::string& key, const std::string& value,
                  std::string* error) {
    // netserver_kind<N>=FILE: a file name, not a number.
    static const std::string kRecordKey = "netserver_kind";
    // The two file settings are matched by prefix before the table, since the rest of the key is
    // the kind: "netserver_kind3" leaves "3". A bare prefix leaves an empty string, which
    // parse_number refuses.
    if (key.compare(0, kRecordKey.size(), kRecordKey) == 0) {
        long kind = 0;
        if (!parse_number(key.substr(kRecordKey.size()), 0, kNetServerReadKinds - 1, &kind) ||
            value.empty()) {
            if (error) *error = "bad network-server record setting " + key + "='" + value + "'";
            return false;
        }
        s.netserver_kind[kind] = value;
        return true;
    }
    // profile_kind<N>=FILE: also a file name.
    static const std::string kProfileKey = "profile_kind";
    if (key.compare(0, kProfileKey.size(), kProfileKey) == 0) {
        long kind = 0;
        // The order matters: kind is set only if the number parses, and the index test keeps -1
        // from being used as a subscript below. Kind 25 passes and lands in entry 2, while kind 2
        // is refused.
        const bool known = parse_number(key.substr(kProfileKey.size()), 0, 0xFFFF, &kind) &&
                           profile_store_index(kind) >= 0;
        if (!known || value.empty()) {
            if (error) *error = "bad scan-profile store setting " + key + "='" + value + "'";
            return false;
        }
        s.profile_kind[profile_store_index(kind)] = value;
        return true;
    }
    for (const Key& k : kKeys) {
        if (key != k.name) continue;
        long n = 0;
        // The bank has a second condition besides its range: 8192 passes, but 5000 is refused
        // because it leaves a remainder of 904.
        if (!parse_number(value, k.lo, k.hi, &n) || (key == "bank" && n % 4096 != 0)) {
            if (error) *error = "bad value for " + key + ": '" + value + "'";
            return false;
        }
        k.apply(s, n);
        return true;
    }
    if (error) *error = "unknown scenario key '" + key + "'";
    return false;
}

bool scenario_parse(Scenario& s, const std::string& text, std::string* error) {
    Scenario next = s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto hash = line.find('#');
        // The comment is cut before the line is split, so a file name given as a value cannot
        // contain '#'.
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        // Splits at the first '=', so a value may hold more of them: "profile_kind4=a=b" names the
        // file "a=b".
        const auto eq = line.find('=');
        std::string why;
        if (eq == std::string::npos) {
            why = "expected key=value";
        } else if (scenario_set(next, trim(line.substr(0, eq)), trim(line.substr(eq + 1)), &why)) {
            continue;
        }
        // The number counts blank and comment lines too, so it matches what an editor shows.
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    }
    s = next;
    return true;
}

}  // namespace vantor
