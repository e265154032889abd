// The send services' handlers against a device program that keeps their stores in memory: the
// first byte picks a handler and the job id it names, the second how many predefined jobs the
// store holds and where; the rest is the body. Every document the services serve is then made
// from what the handler left. A handler that answers anything but 0 must have written nothing.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/kez_records.h"
#include "common/records.hpp"
#include "davuparser.h"
#include "fuzz_support.hpp"
#include "platform/kvcc/kvcc.h"
#include "platform/kvcc/kvcc_io.hpp"
#include "send_profile.hpp"
#include "send_services.h"

namespace {

namespace at = kez::davu::profile;

const char kJobPrefix[] = "/DevMgmt/SharePoint/PredefinedJobs/";

// ---- the device program -------------------------------------------------------------------------

// The parameter records and profile stores the send services use, by subcode and kind.
struct Stores {
    std::mutex lock;
    std::map<std::pair<int, int>, std::vector<uint8_t>> records;
    int writes = 0;
};
Stores &g_stores = *new Stores;

bool answer(int fd, uint32_t code)
{
    uint8_t status[KEZ_SCANNERSTATUS_SIZE] = {};
    kez::put_le32(status, code);
    return kvcc::write_full(fd, status, sizeof status) == 0;
}

// Reads whole records and stores of the kinds it keeps (a profile read may take the first bytes
// of one) and takes whole writes of them with a verdict; refuses anything else, keeping the
// stream in step.
void serve(int fd)
{
    for (;;) {
        uint8_t wire[KEZ_ACTIONCOMMAND_SIZE];
        if (kvcc::read_full(fd, wire, sizeof wire) != 0)
            return;
        const int op = wire[4], sub = wire[6];
        const int dtq = wire[8] | wire[9] << 8;
        const uint32_t length = kez::le32(wire + 12);
        std::vector<uint8_t> payload(length, 0);
        std::lock_guard<std::mutex> g(g_stores.lock);
        auto it = g_stores.records.find({sub == KVCC_SUB_PROFILE_CMD ? KVCC_SUB_PROFILE : sub, dtq});
        std::vector<uint8_t> *store = it == g_stores.records.end() ? nullptr : &it->second;
        if (op == KEZ_OP_READ) {
            const bool ok = store && sub != KVCC_SUB_PROFILE_CMD &&
                            (length == store->size() || (sub == KVCC_SUB_PROFILE && length < store->size()));
            if (ok)
                memcpy(payload.data(), store->data(), length);
            if (!answer(fd, ok ? KVCE_OK : KVCE_PARAM_ERR) || kvcc::write_full(fd, payload.data(), length) != 0)
                return;
        } else if (op == KEZ_OP_WRITE) {
            if (!answer(fd, KVCE_OK) || kvcc::read_full(fd, payload.data(), length) != 0)
                return;
            bool ok = false;
            if (sub == KVCC_SUB_PROFILE_CMD) {
                ok = dtq == KVCC_PROFILE_CMD_TEST && length == 4 && kez::le32(payload.data()) < KVCC_PROFILE_SLOTS;
            } else if (store && (sub == KVCC_SUB_PARAMETER || sub == KVCC_SUB_PROFILE) && length == store->size()) {
                *store = payload;
                ++g_stores.writes;
                ok = true;
            }
            if (!answer(fd, ok ? KVCE_OK : KVCE_PARAM_ERR))
                return;
        } else if (!answer(fd, KVCE_PARAM_ERR)) {
            return;
        }
    }
}

void put_text(std::vector<uint8_t> &store, size_t at, const std::string &text)
{
    memcpy(store.data() + at, text.c_str(), text.size() + 1);
}

// The stores as the input's layout byte has them: up to 20 jobs "uuid-<slot>", packed from slot 0
// or spread over the slots.
void reset_stores(uint8_t layout)
{
    std::lock_guard<std::mutex> g(g_stores.lock);
    auto &r = g_stores.records;
    r.clear();
    g_stores.writes = 0;
    r[{KVCC_SUB_PARAMETER, KVCC_PARAM_NETWORK}].assign(KVCC_PARAM_NETWORK_SIZE, 0);
    r[{KVCC_SUB_PARAMETER, KVCC_PARAM_KIND3}].assign(KVCC_PARAM_KIND3_SIZE, 0);
    r[{KVCC_SUB_PROFILE, KVCC_PROFILE_USB_DEFAULT}].assign(KVCC_PROFILE_SIZE, 0);
    r[{KVCC_SUB_PROFILE, KVCC_PROFILE_SP_DEFAULT}].assign(KVCC_PROFILE_SIZE, 0);
    std::vector<uint8_t> &jobs = r[{KVCC_SUB_PROFILE, KVCC_PROFILE_SP_JOBS}];
    jobs.assign(KVCC_PROFILE_SP_JOBS_SIZE, 0);
    std::vector<uint8_t> &result = r[{KVCC_SUB_PROFILE, KVCC_PROFILE_TEST_RESULT}];
    result.assign(4, 0);
    kez::put_le32(result.data(), (uint32_t)(layout % 7 == 0 ? -1 : 304 + layout % 3));
    const int count = layout & 0x1F;
    const int stride = (layout & 0x20) ? 3 : 1;  // 3 and 20 are coprime: distinct slots
    for (int k = 0; k < count && k < KVCC_PROFILE_SLOTS; ++k) {
        const int slot = (k * stride) % KVCC_PROFILE_SLOTS;
        std::vector<uint8_t> p(KVCC_PROFILE_SIZE, 0);
        kez::put_le32(p.data() + at::kType, at::kSharePointJob);
        put_text(p, at::kName, "job " + std::to_string(slot));
        put_text(p, at::kPassword, "pw-" + std::to_string(slot));
        put_text(p, at::kUri, kJobPrefix + std::string("uuid-") + std::to_string(slot));
        memcpy(jobs.data() + (size_t)slot * KVCC_PROFILE_SIZE, p.data(), p.size());
    }
}

int writes()
{
    std::lock_guard<std::mutex> g(g_stores.lock);
    return g_stores.writes;
}

// ---- the handlers -------------------------------------------------------------------------------

template <class Get>
void serve_document(Get get)
{
    char *out = nullptr;
    int length = 0;
    get(&out, &length);
    free(out);
}

int call(int which, const std::string &id, const char *body)
{
    char new_id[64] = "";
    switch (which) {
    case 0: return DAVU_PutSharePointDyn(body);
    case 1: return DAVU_PostSharePointDynPredefinedjobs(body);
    case 2: return DAVU_PutSharePointPredefinedJobs_id(id.c_str(), body);
    case 3: return DAVU_CloneSharePointPredefinedJobs_id(body, id.c_str(), new_id);
    case 4: return DAVU_DeleteSharePointPredefinedJobs_id(id.c_str());
    case 5: return DAVU_PostTestSharePointPredefinedJobs_id(id.c_str());
    case 6: {
        const DavuBodyReference reference{body};
        return DAVU_PutSendUSBServiceDyn(&reference);
    }
    default: return DAVU_PostSendUSBServicePredefinedJobs(body, new_id);
    }
}
constexpr int kHandlers = 8;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const std::string &root = kez::fuzz::init_process();
    for (const char *dir : {"/tmp/xml_tickets", "/tmp/xml_tickets/DevMgmt", "/tmp/xml_tickets/DevMgmt/SharePoint",
                            "/tmp/xml_tickets/DevMgmt/SendUSB"})
        mkdir((root + dir).c_str(), 0755);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        abort();
    std::thread(serve, pair[1]).detach();
    DAVU_Init(pair[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int which = data[0] % kHandlers;
    // Ids of slots 0..19 (stored or not), a prefix of one, and the empty id.
    const int pick = (data[0] / kHandlers) % 22;
    const std::string id = pick < 20 ? "uuid-" + std::to_string(pick) : pick == 20 ? "uuid-" : "";
    reset_stores(data[1]);
    const std::string body(reinterpret_cast<const char *>(data) + 2, size - 2);
    const int rc = call(which, id, body.c_str());
    if (rc != 0 && writes() != 0)
        __builtin_trap();
    serve_document(DAVU_GetSharePointDyn);
    serve_document(DAVU_GetSharePointPredefinedjobs);
    serve_document([&](char **out, int *length) { return DAVU_GetSharePointPredefinedJobs_id(id.c_str(), out, length); });
    serve_document([](char **out, int *length) { return DAVU_GetTestResultSharePointPredefinedJobs_id("", "", out, length); });
    serve_document(DAVU_GetSendUSBServiceDyn);
    return 0;
}
