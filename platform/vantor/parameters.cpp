// The device program's parameter records: kind 2 (the supported time zones, the clock's time
// zone and the SNTP settings), kind 3 and kind 4 (network settings), made with defaults on first
// use. A write replaces a record whole, but the time record keeps the stand-in's zone table: the
// device program owns that list, the clients only pick from it.
#include <cstring>
#include <vector>

#include "common/records.hpp"
#include "platform/vantor/vantor_state.hpp"

namespace vantor {
namespace {

// UTC offsets in minutes of the 108 supported zones, in the order the handler library lists
// their codes (from -12:00 to +14:00), as the zones' names give them.
const int kZoneOffsets[108] = {
    -720, -660, -600, -540, -480, -480, -420, -420, -420, -360, -360, -360, -360, -300, -300, -300,
    -300, -240, -240, -240, -240, -240, -240, -240, -210, -180, -180, -180, -180, -180, -180, -120,
    -60,  -60,  0,    0,    0,    0,    60,   60,   60,   60,   60,   120,  120,  120,  120,  120,
    120,  120,  120,  120,  120,  120,  120,  120,  180,  180,  180,  180,  180,  180,  210,  240,
    240,  240,  240,  240,  240,  270,  300,  300,  300,  330,  330,  345,  360,  360,  360,  390,
    420,  420,  420,  480,  480,  480,  480,  480,  480,  540,  540,  540,  570,  570,  600,  600,
    600,  600,  600,  660,  660,  660,  720,  720,  720,  780,  780,  840};

// Daylight-saving rules of a few zones: {entry, start (day count, weekday, month, hour), end}.
struct DstRule {
    int entry;
    uint8_t start[4], end[4];
};
const DstRule kDstRules[] = {
    {15, {2, 0, 2, 2}, {1, 0, 10, 2}},  // Eastern Time (US & Canada)
    {36, {5, 0, 2, 1}, {5, 0, 9, 2}},   // Dublin, Edinburgh, Lisbon, London
    {38, {5, 0, 2, 2}, {5, 0, 9, 3}},   // Amsterdam, Berlin, ...
    {97, {1, 0, 9, 2}, {1, 0, 3, 3}},   // Hobart
};

// The zone entries, kept whatever a write carries (the count before them is stored as written).
constexpr size_t kZoneTableBegin = 4, kZoneTableEnd = 3028;
constexpr uint32_t kEasternCode = 116;

void put_text(std::vector<uint8_t>& r, size_t off, const char* text) {
    std::memcpy(r.data() + off, text, std::strlen(text));
}

std::vector<uint8_t> default_time_record() {
    std::vector<uint8_t> r(KVCC_PARAM_TIME_SIZE, 0);
    uint8_t* p = r.data();
    kez::put_le32(p, 108);
    for (int k = 0; k < 108; ++k) kez::put_le32(p + 4 + 28 * k + 8, uint32_t(kZoneOffsets[k]));
    for (const DstRule& d : kDstRules) {
        uint8_t* e = p + 4 + 28 * d.entry;
        kez::put_le32(e + 12, 1);
        std::memcpy(e + 20, d.start, 4);
        std::memcpy(e + 24, d.end, 4);
    }
    // SNTP: enabled, last synchronisation idle, hourly against the default server.
    kez::put_le32(p + 3028, 1);
    put_text(r, 3036, "pool.ntp.org");
    kez::put_le32(p + 3212, 0);
    kez::put_le32(p + 3216, 123);
    kez::put_le32(p + 3220, 1);
    kez::put_le32(p + 3224, 2);
    put_text(r, 3228, "pool.ntp.org");
    kez::put_le32(p + 3364, 123);
    kez::put_le32(p + 3368, 24);
    kez::put_le32(p + 3372, 2);
    put_text(r, 3376, "pool.ntp.org");
    // The clock keeps Eastern Time with its daylight saving.
    kez::put_le32(p + 3556, kEasternCode);
    kez::put_le32(p + 3560, uint32_t(-300));
    kez::put_le32(p + 3564, 1);
    kez::put_le32(p + 3568, 60);
    std::memcpy(p + 3572, kDstRules[0].start, 4);
    std::memcpy(p + 3576, kDstRules[0].end, 4);
    return r;
}

std::vector<uint8_t> default_network_record() {
    std::vector<uint8_t> r(KVCC_PARAM_NETWORK_SIZE, 0);
    put_text(r, 104, "KEZSCAN");
    return r;
}

// The record of a kind, or null for a kind the device does not keep.
std::vector<uint8_t>* record_locked(uint16_t kind) {
    std::vector<uint8_t>* r;
    switch (kind) {
    case KVCC_PARAM_TIME: r = &g_dev.parameter_time; break;
    case KVCC_PARAM_KIND3: r = &g_dev.parameter_kind3; break;
    case KVCC_PARAM_NETWORK: r = &g_dev.parameter_network; break;
    default: return nullptr;
    }
    if (r->empty()) {
        if (kind == KVCC_PARAM_TIME)
            *r = default_time_record();
        else if (kind == KVCC_PARAM_NETWORK)
            *r = default_network_record();
        else
            r->assign(KVCC_PARAM_KIND3_SIZE, 0);
    }
    return r;
}

}  // namespace

uint32_t whole_record_read_locked(const char* what, uint32_t refusal, RecordLookup lookup, uint16_t kind,
                                  size_t length, std::vector<uint8_t>* out) {
    if (refusal != KVCE_OK) {
        vlog("%s %u read refused: 0x%X", what, unsigned(kind), unsigned(refusal));
        return refusal;
    }
    std::vector<uint8_t>* r = lookup(kind);
    if (r == nullptr || length > r->size()) {
        vlog("%s %u read of %zu bytes refused", what, unsigned(kind), length);
        return KVCE_PARAM_ERR;
    }
    *out = *r;
    return KVCE_OK;
}

uint32_t whole_record_write_verdict_locked(const char* what, uint32_t refusal, RecordLookup lookup,
                                           uint16_t kind, const std::vector<uint8_t>& data,
                                           std::vector<uint8_t>** record) {
    uint32_t code = refusal;
    std::vector<uint8_t>* r = code == KVCE_OK ? lookup(kind) : nullptr;
    if (code == KVCE_OK && (r == nullptr || data.size() != r->size())) code = KVCE_PARAM_ERR;
    vlog("%s write kind %u, %zu bytes, %s", what, unsigned(kind), data.size(),
         code == KVCE_OK ? "stored" : "refused");
    *record = r;
    return code;
}

uint32_t parameter_read_locked(uint16_t kind, size_t length, std::vector<uint8_t>* out) {
    return whole_record_read_locked("parameter record", g_dev.scenario.refuse_parameter, record_locked, kind,
                                    length, out);
}

uint32_t parameter_write_locked(uint16_t kind, const std::vector<uint8_t>& data) {
    std::vector<uint8_t>* r = nullptr;
    const uint32_t code = whole_record_write_verdict_locked("parameter record", g_dev.scenario.refuse_parameter,
                                                            record_locked, kind, data, &r);
    if (code != KVCE_OK) return code;
    std::vector<uint8_t> zones;
    if (kind == KVCC_PARAM_TIME) zones.assign(r->begin() + kZoneTableBegin, r->begin() + kZoneTableEnd);
    *r = data;
    std::copy(zones.begin(), zones.end(), r->begin() + kZoneTableBegin);
    return KVCE_OK;
}

}  // namespace vantor
