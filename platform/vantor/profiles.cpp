// The device program's scan-profile stores: the send-to-USB default job (kind 1), the SharePoint
// default job (kind 4) and the 20 predefined SharePoint jobs (kind 25), empty (zeros) unless the
// scenario loads a file, and the code of the last destination test (kind 5566, read only). A
// write replaces a store whole. Profiles hold passwords: no byte of a store is ever logged.
#include <cstdio>
#include <vector>

#include "common/records.hpp"
#include "platform/vantor/vantor_state.hpp"

namespace vantor {
namespace {

const int kKinds[kProfileStores] = {KVCC_PROFILE_USB_DEFAULT, KVCC_PROFILE_SP_DEFAULT, KVCC_PROFILE_SP_JOBS};

size_t store_size(int index) {
    return kKinds[index] == KVCC_PROFILE_SP_JOBS ? size_t(KVCC_PROFILE_SP_JOBS_SIZE) : size_t(KVCC_PROFILE_SIZE);
}

// The store of a kind, made on first use and again when the scenario names another file; null
// for a kind the device does not keep.
std::vector<uint8_t>* store_locked(uint16_t kind) {
    const int index = profile_store_index(kind);
    if (index < 0) return nullptr;
    std::vector<uint8_t>& r = g_dev.profile_stores[index];
    const std::string& file = g_dev.scenario.profile_kind[index];
    if (!r.empty() && file == g_dev.profile_loaded[index]) return &r;
    r.assign(store_size(index), 0);
    g_dev.profile_loaded[index] = file;
    if (file.empty()) return &r;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        vlog("scan-profile store %u: cannot open %s, zeros kept", unsigned(kind), file.c_str());
        return &r;
    }
    const size_t n = std::fread(r.data(), 1, r.size(), f);
    std::fclose(f);
    vlog("scan-profile store %u: %zu bytes from %s", unsigned(kind), n, file.c_str());
    return &r;
}

}  // namespace

uint32_t profile_read_locked(uint16_t kind, size_t length, std::vector<uint8_t>* out) {
    const uint32_t refusal = g_dev.scenario.refuse_profile;
    if (refusal == KVCE_OK && kind == KVCC_PROFILE_TEST_RESULT) {
        if (length > 4) return KVCE_PARAM_ERR;
        out->resize(4);
        kez::put_le32(out->data(), uint32_t(g_dev.profile_test_result));
        return KVCE_OK;
    }
    return whole_record_read_locked("scan-profile store", refusal, store_locked, kind, length, out);
}

uint32_t profile_write_locked(uint16_t kind, const std::vector<uint8_t>& data) {
    std::vector<uint8_t>* r = nullptr;
    const uint32_t code = whole_record_write_verdict_locked("scan-profile store", g_dev.scenario.refuse_profile,
                                                            store_locked, kind, data, &r);
    if (code == KVCE_OK) *r = data;
    return code;
}

uint32_t profile_command_locked(uint16_t command, const std::vector<uint8_t>& data) {
    uint32_t code = g_dev.scenario.refuse_profile;
    const uint32_t index = data.size() == 4 ? kez::le32(data.data()) : uint32_t(KVCC_PROFILE_SLOTS);
    if (code == KVCE_OK && (command != KVCC_PROFILE_CMD_TEST || index >= uint32_t(KVCC_PROFILE_SLOTS)))
        code = KVCE_PARAM_ERR;
    vlog("scan-profile command %u on profile %u, %s", unsigned(command), unsigned(index),
         code == KVCE_OK ? "done" : "refused");
    // The stand-in's destination test ends at once with the scenario's code.
    if (code == KVCE_OK) g_dev.profile_test_result = int32_t(g_dev.scenario.sp_test_result);
    return code;
}

}  // namespace vantor
