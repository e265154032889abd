// Command service of the device program: reads each ActionCommand (or block acknowledgement)
// from a connection and answers it through the command table.
#include "platform/vantor/command_server.hpp"

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "common/records.hpp"
#include "platform/kvcc/kvcc_io.hpp"
#include "platform/vantor/vantor_state.hpp"

namespace vantor {
namespace {

// Largest payload a command may announce; a longer one means the stream is out of step.
constexpr uint32_t kMaxPayload = 16u << 20;

// State of one connection. It lives on the stack of server_connection and is passed by reference
// to the handlers.
struct Conn {
    int fd = -1;
    // Copied from the scenario before each command or acknowledgement; zero or less sends answers
    // whole.
    int trickle = 0;                // piece size of answers, from the scenario
    // Oldest first: cmd_block_status appends, on_ack takes from the front, and what is left when
    // the connection ends goes to scan_connection_lost.
    std::deque<Delivered> unacked;  // records delivered here and not yet acknowledged
};

// Sends an answer whole, or in pieces with short pauses when the scenario asks for it.
bool send_bytes(Conn& c, const void* data, size_t n) {
    if (c.trickle <= 0) return kvcc::write_full(c.fd, data, n) == 0;
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        // With a trickle of 7, an answer of 16 bytes leaves as pieces of 7, 7 and 2.
        const size_t k = std::min<size_t>(n, size_t(c.trickle));
        if (kvcc::write_full(c.fd, p, k) != 0) return false;
        p += k;
        n -= k;
        // The pause separates pieces, so none follows the last one.
        if (n > 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

// Sends the status in its wire form rather than as the struct in memory, through send_bytes so
// that the scenario's piece size applies to it too.
bool send_status(Conn& c, const ScannerStatus& st) {
    const kez::ScannerStatusWire w = kez::wire(st);
    return send_bytes(c, w.data(), w.size());
}

// Same path as send_status, for the records that describe image blocks.
bool send_record(Conn& c, const BlockImageStatus& r) {
    const kez::BlockImageStatusWire w = kez::wire(r);
    return send_bytes(c, w.data(), w.size());
}

// The current status with the given code.
ScannerStatus status_with(uint32_t code) {
    // Takes the device lock itself. std::mutex is not recursive, so a handler already holding
    // g_dev.mu must call device_status_locked directly instead.
    std::lock_guard<std::mutex> g(g_dev.mu);
    return device_status_locked(code);
}

// Sizes the buffer from the announced length, which server_connection has already limited for
// write commands. A length of zero succeeds without reading.
bool read_payload(Conn& c, const ActionCommand& cmd, std::vector<uint8_t>* out) {
    out->resize(cmd.dwLength);
    return cmd.dwLength == 0 || kvcc::read_full(c.fd, out->data(), out->size()) == 0;
}

// Answer and payload of a read command: the payload always has the announced length (zeros
// past what the device has), so that the stream stays in step even when it refuses.
bool answer_read(Conn& c, const ActionCommand& cmd, uint32_t code, const void* data, size_t n) {
    // A request for 8 bytes answered with a 4-byte count carries the count and then 4 zeros; data
    // longer than the request is cut to the announced length.
    std::vector<uint8_t> payload(cmd.dwLength, 0);
    if (code == KVCE_OK && data != nullptr) std::memcpy(payload.data(), data, std::min<size_t>(n, payload.size()));
    // The status goes first, then the payload. status_with locks g_dev.mu, so callers must have
    // released it before they come here.
    return send_status(c, status_with(code)) && send_bytes(c, payload.data(), payload.size());
}

// First half of a write command: the acceptance answer, then the payload.
bool take_write(Conn& c, const ActionCommand& cmd, std::vector<uint8_t>* payload) {
    // Must run before the handler locks g_dev.mu, since status_with takes that lock and waiting
    // for the payload could block other connections. This KVCE_OK accepts the transfer, not the
    // contents; handlers that judge the contents send a second status afterwards.
    return send_status(c, status_with(KVCE_OK)) && read_payload(c, cmd, payload);
}

// ------------------------------------------------------------------------------------------
// Command handlers. Each does the whole exchange; false ends the connection.
// ------------------------------------------------------------------------------------------
bool cmd_inquiry(Conn& c, const ActionCommand&) {
    // One lock covers both calls, so the fault and the rest of the status describe the same
    // moment.
    std::lock_guard<std::mutex> g(g_dev.mu);
    return send_status(c, device_status_locked(device_feeder_fault_locked()));
}

bool cmd_read_gammastr(Conn& c, const ActionCommand& cmd) {
    kez::GammaStrWire w;
    {
        // The wire copy is made under the lock and sent after its release, so a slow client does
        // not hold up users of g_dev. The other read handlers follow the same pattern.
        std::lock_guard<std::mutex> g(g_dev.mu);
        w = kez::wire(g_dev.gamma);
    }
    return answer_read(c, cmd, KVCE_OK, w.data(), w.size());
}

bool cmd_write_gammastr(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    // The payload has been consumed by now, so a wrong size can be ignored and the connection
    // kept. This command has no second status, so the mismatch shows in the log alone.
    if (p.size() != KEZ_GAMMASTR_SIZE) {
        vlog("GammaStr of %zu bytes ignored", p.size());
        return true;
    }
    std::lock_guard<std::mutex> g(g_dev.mu);
    kez::from_wire(p.data(), g_dev.gamma);
    return true;
}

// Fixed-size blocks kept as they come: the option block and the colour matrix.
template <size_t N>
bool keep_block(Conn& c, const ActionCommand& cmd, uint8_t (&dst)[N], const char* what) {
    // N is deduced from the destination array, which ties the size check and the memcpy length to
    // the real size of the block.
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    if (p.size() != N) {
        vlog("%s of %zu bytes ignored", what, p.size());
        return true;
    }
    std::lock_guard<std::mutex> g(g_dev.mu);
    std::memcpy(dst, p.data(), N);
    return true;
}

bool cmd_write_option(Conn& c, const ActionCommand& cmd) {
    // The array is passed by reference before any lock is held; keep_block touches its contents
    // later, under the lock.
    return keep_block(c, cmd, g_dev.option_block, "option block");
}

bool cmd_write_colour_matrix(Conn& c, const ActionCommand& cmd) {
    return keep_block(c, cmd, g_dev.colour_matrix, "colour matrix");
}

bool cmd_write_gamma_table(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    // wDTQ selects the colour table. Values from KEZ_GAMMA_RED to KEZ_GAMMA_MONO inclusive pass,
    // so subtracting KEZ_GAMMA_RED below cannot give a negative index.
    if (p.size() != KEZ_GAMMA_TABLE_BYTES || cmd.wDTQ < KEZ_GAMMA_RED || cmd.wDTQ > KEZ_GAMMA_MONO) {
        vlog("gamma table %u of %zu bytes ignored", unsigned(cmd.wDTQ), p.size());
        return true;
    }
    std::lock_guard<std::mutex> g(g_dev.mu);
    // Entries are 16-bit little-endian: entry k sits at bytes 2k and 2k + 1, and the bytes 34 12
    // (hexadecimal) give 0x1234.
    for (int k = 0; k < KEZ_GAMMA_ENTRIES; ++k)
        g_dev.gamma_tables[cmd.wDTQ - KEZ_GAMMA_RED][k] = kez::le16(p.data() + 2 * k);
    return true;
}

bool cmd_write_scan_param(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    // Starting from the error code means a payload of the wrong size is refused without a branch
    // of its own.
    uint32_t code = KVCE_PARAM_ERR;
    if (p.size() == KEZ_SCANPARAM_SIZE) {
        // Decoded into a local first, so a refused set leaves the previous parameters and
        // param_set as they were.
        ScanParam sp{};
        kez::from_wire(p.data(), sp);
        code = scan_check_param(sp, g_dev.scenario);
        if (code == KVCE_OK) {
            g_dev.param = sp;
            g_dev.param_set = true;
        }
    }
    if (code != KVCE_OK) vlog("scan parameters refused: 0x%X", unsigned(code));
    // Second status of the exchange: the first accepted the transfer, this one carries the verdict
    // on the values.
    return send_status(c, device_status_locked(code));
}

bool cmd_read_scan_param(Conn& c, const ActionCommand& cmd) {
    kez::ScanParamWire w;
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        w = kez::wire(g_dev.param);
    }
    return answer_read(c, cmd, KVCE_OK, w.data(), w.size());
}

bool cmd_pick(Conn& c, const ActionCommand&) {
    std::lock_guard<std::mutex> g(g_dev.mu);
    const uint32_t fault = device_feeder_fault_locked();
    ScannerStatus st = device_status_locked(fault);
    // On a feeder fault the answer must not claim that paper is present. The bit is cleared in the
    // local copy, so the device state is untouched. The cast narrows the complement back from int.
    if (fault != 0) st.wSensorStatus &= uint16_t(~KEZ_SENSOR_PAPER_PRESENT);
    return send_status(c, st);
}

bool cmd_start(Conn& c, const ActionCommand& cmd) {
    std::lock_guard<std::mutex> g(g_dev.mu);
    // wDTQ is handed on as the argument of the start, and the code that comes back becomes the
    // status, so a refused start is reported and the connection stays open.
    const uint32_t code = scan_start_locked(cmd.wDTQ);
    return send_status(c, device_status_locked(code));
}

// Shared by commands that need an acknowledgement and have no other effect here.
bool cmd_plain_ok(Conn& c, const ActionCommand&) { return send_status(c, status_with(KVCE_OK)); }

bool cmd_stop(Conn& c, const ActionCommand&) {
    std::lock_guard<std::mutex> g(g_dev.mu);
    // Stopping comes before building the status, so the answer is made from the state after the
    // stop.
    scan_stop_locked("stop command");
    return send_status(c, device_status_locked(KVCE_OK));
}

bool cmd_block_status(Conn& c, const ActionCommand&) {
    // A client acknowledges a record before it asks for the next one, so records still
    // unacknowledged here that hold no ring file (error records, records of an older scan)
    // never will be: drop them, so that the next acknowledgement pairs with the right record.
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        const uint64_t gen = g_dev.scan.generation;
        // Removal keeps the order of the records that stay, which on_ack relies on when it pairs
        // each acknowledgement with the front of the queue.
        c.unacked.erase(std::remove_if(c.unacked.begin(), c.unacked.end(),
                                       [gen](const Delivered& d) {
                                           return !d.counts || d.generation != gen;
                                       }),
                        c.unacked.end());
    }
    Delivered d;
    // Called with g_dev.mu released, unlike the functions whose names end in _locked.
    const BlockImageStatus r = scan_take_record(&d);
    // Queued before it is sent: if the send fails, the record is still in unacked and reaches
    // scan_connection_lost when the connection closes.
    c.unacked.push_back(d);
    return send_record(c, r);
}

// Answers with a block record built here instead of one taken from the scan, so nothing is queued
// for acknowledgement.
bool cmd_cancel(Conn& c, const ActionCommand&) {
    BlockImageStatus r{};
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        // The stop and the ring figures below share one lock, so the record describes the scan as
        // this cancel left it.
        scan_stop_locked("cancel command");
        r.dwLastErr = KVCE_JOB_CANCELLED;
        r.byRecordKind = 2;
        r.byValid = 1;
        r.dwRingBlocks = uint32_t(g_dev.scan.ring);
        r.dwBankBytes = g_dev.scan.bank;
    }
    // Deliveries made before the cancel are forgotten. A late acknowledgement for one then finds
    // the queue empty and is ignored by on_ack.
    c.unacked.clear();
    return send_record(c, r);
}

// wDTQ is the byte offset into the image. The space left is found by subtraction, because offset
// plus a length near the 32-bit limit could wrap and pass. At offset KVCC_NVRAM_SIZE - 4, lengths
// 1 to 4 pass and 5 fails; a zero length is refused.
bool nvram_range(const ActionCommand& cmd) {
    return cmd.dwLength > 0 && cmd.wDTQ < KVCC_NVRAM_SIZE &&
           cmd.dwLength <= uint32_t(KVCC_NVRAM_SIZE - cmd.wDTQ);
}

bool cmd_read_nvram(Conn& c, const ActionCommand& cmd) {
    uint8_t img[KVCC_NVRAM_SIZE];
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        // Runs before the image is copied, as it does before the change in cmd_write_nvram, so
        // both handlers work on a freshly reloaded image.
        nvram_reload_locked();
        std::memcpy(img, g_dev.nvram, sizeof(img));
    }
    // A refused range still sends dwLength zeros after the status, through answer_read.
    if (!nvram_range(cmd)) return answer_read(c, cmd, KVCE_PARAM_ERR, nullptr, 0);
    return answer_read(c, cmd, KVCE_OK, img + cmd.wDTQ, cmd.dwLength);
}

bool cmd_write_nvram(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    uint32_t code = KVCE_PARAM_ERR;
    if (nvram_range(cmd)) {
        // Reload, change, save, all under one lock: the bytes outside the range come from the
        // reloaded image, and no other holder of the lock can slip in between.
        nvram_reload_locked();
        // p.size() equals cmd.dwLength, so the range check on the command also bounds this copy.
        std::memcpy(g_dev.nvram + cmd.wDTQ, p.data(), p.size());
        code = nvram_save_locked() ? KVCE_OK : KVCE_PARAM_ERR;
        if (code != KVCE_OK) vlog("cannot write the NVRAM file");
    }
    return send_status(c, device_status_locked(code));
}

bool cmd_read_rjlist(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> data;
    uint32_t code = KVCE_OK;
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        // wDTQ selects what is read: the count, the entries or the current job. With a count of 3,
        // the entries need a dwLength of 3 * KVCC_RJ_ENTRY_SIZE; a smaller request gets the start
        // of the list.
        if (cmd.wDTQ == KVCC_RJ_SEL_COUNT) {
            data.resize(4);
            kez::put_le32(data.data(), uint32_t(g_dev.rj_list.size()));
        } else if (cmd.wDTQ == KVCC_RJ_SEL_ENTRIES) {
            for (const auto& e : g_dev.rj_list) data.insert(data.end(), e.begin(), e.end());
        } else if (cmd.wDTQ == KVCC_RJ_SEL_CURRENT) {
            // Two 32-bit little-endian values, the flag at byte 0 and the id at byte 4.
            data.resize(8);
            kez::put_le32(data.data(), g_dev.rj_current_flag);
            kez::put_le32(data.data() + 4, g_dev.rj_current_id);
        } else {
            code = KVCE_PARAM_ERR;
        }
    }
    return answer_read(c, cmd, code, data.data(), data.size());
}

bool cmd_write_rjlist(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    uint32_t code = KVCE_PARAM_ERR;
    auto& list = g_dev.rj_list;
    // Both operations need a payload of exactly one entry, even a removal, which uses just its id.
    if (p.size() == KVCC_RJ_ENTRY_SIZE) {
        std::array<uint8_t, KVCC_RJ_ENTRY_SIZE> e;
        std::memcpy(e.data(), p.data(), e.size());
        e[KVCC_RJ_PIN_OFF - 1] = 0;  // the name and PIN fields stay terminated
        e[KVCC_RJ_ID_OFF - 1] = 0;
        const uint32_t id = kez::le32(e.data() + KVCC_RJ_ID_OFF);
        // A full list fails this test and the next one, which leaves the error code in place.
        if (cmd.wDTQ == KVCC_RJ_OP_ADD && list.size() < KVCC_RJ_MAX) {
            list.push_back(e);
            code = KVCE_OK;
        } else if (cmd.wDTQ == KVCC_RJ_OP_REMOVE) {
            // Removes the first entry with the id. The loop must end after the erase, because that
            // invalidates the iterator.
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (kez::le32(it->data() + KVCC_RJ_ID_OFF) == id) {
                    list.erase(it);
                    break;
                }
            }
            // Removing an id that is not listed also succeeds, so a repeated removal does no harm.
            code = KVCE_OK;
        }
    }
    return send_status(c, device_status_locked(code));
}

// Walk-up computer list: a Network record of a host already listed over the network, or any USB
// record while one is listed, replaces that record; otherwise a Network record is refused once
// KVCC_PC_MAX_NETWORK are listed.
bool cmd_read_pclist(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> data;
    uint32_t code = KVCE_OK;
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        const auto& list = g_dev.pc_list;
        // The scenario can make this list fail whatever is selected; the write handler tests the
        // same flag.
        if (g_dev.scenario.fail_pclist) {
            code = KVCE_PARAM_ERR;
        } else if (cmd.wDTQ == KVCC_PC_SEL_COUNT || cmd.wDTQ == KVCC_PC_SEL_NETWORK) {
            uint32_t n = 0;
            // The total counts each record, the network selector just those whose link field is 1.
            // Two records with link 1 and one with another link give 3 and 2.
            for (const auto& r : list)
                if (cmd.wDTQ == KVCC_PC_SEL_COUNT || kez::le32(r.data() + KVCC_PC_LINK_OFF) == 1) ++n;
            data.resize(4);
            kez::put_le32(data.data(), n);
        } else if (cmd.wDTQ == KVCC_PC_SEL_RECORDS) {
            // Records are joined without separators, so record i starts at i *
            // KVCC_PC_RECORD_SIZE.
            for (const auto& r : list) data.insert(data.end(), r.begin(), r.end());
        } else {
            code = KVCE_PARAM_ERR;
        }
    }
    vlog("walk-up computer list read %u: %s", unsigned(cmd.wDTQ), code == KVCE_OK ? "done" : "refused");
    return answer_read(c, cmd, code, data.data(), data.size());
}

bool cmd_write_pclist(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    uint32_t code = KVCE_PARAM_ERR;
    auto& list = g_dev.pc_list;
    // The payload has already been read, so a failure set by the scenario or a wrong size leads to
    // a refusal and not to a stream out of step.
    if (p.size() == KVCC_PC_RECORD_SIZE && !g_dev.scenario.fail_pclist) {
        std::array<uint8_t, KVCC_PC_RECORD_SIZE> r;
        std::memcpy(r.data(), p.data(), r.size());
        // The strcmp calls below depend on these zeros, and so do later comparisons with the
        // record once it is stored.
        r[KVCC_PC_HOST_OFF + KVCC_PC_HOST_LEN - 1] = 0;  // the texts stay terminated
        r[KVCC_PC_UUID_OFF + KVCC_PC_UUID_LEN - 1] = 0;
        const uint32_t link = kez::le32(r.data() + KVCC_PC_LINK_OFF);
        // host and uuid point into r, so they are valid just as long as this local record.
        const char* host = reinterpret_cast<const char*>(r.data() + KVCC_PC_HOST_OFF);
        const char* uuid = reinterpret_cast<const char*>(r.data() + KVCC_PC_UUID_OFF);
        if (cmd.wDTQ == KVCC_PC_OP_ADD) {
            auto same = std::find_if(list.begin(), list.end(), [&](const auto& o) {
                const uint32_t l = kez::le32(o.data() + KVCC_PC_LINK_OFF);
                // For a link other than 1 the link value alone decides, so the list holds at most
                // one record for each such value.
                return l == link &&
                       (link != 1 || std::strcmp(reinterpret_cast<const char*>(o.data()), host) == 0);
            });
            const size_t network = size_t(std::count_if(list.begin(), list.end(), [](const auto& o) {
                return kez::le32(o.data() + KVCC_PC_LINK_OFF) == 1;
            }));
            // Replacement is tried before the limit is checked, so a host already listed can renew
            // its record even when the network records are at their maximum.
            if (same != list.end()) {
                *same = r;
                code = KVCE_OK;
            } else if (link != 1 || network < KVCC_PC_MAX_NETWORK) {
                list.push_back(r);
                code = KVCE_OK;
            }
        } else if (cmd.wDTQ == KVCC_PC_OP_REMOVE) {
            // Removal goes by the UUID text alone; link and host play no part. As with the job
            // list, an unknown one still gives KVCE_OK.
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (std::strcmp(reinterpret_cast<const char*>(it->data() + KVCC_PC_UUID_OFF), uuid) == 0) {
                    list.erase(it);
                    break;
                }
            }
            code = KVCE_OK;
        }
    }
    vlog("walk-up computer list write %u: %s", unsigned(cmd.wDTQ), code == KVCE_OK ? "done" : "refused");
    return send_status(c, device_status_locked(code));
}

// A firmware package is only logged (size and byte sum, so a test can tell it arrived whole):
// the stand-in has no flash to burn.
bool cmd_write_fwpackage(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    // The scenario supplies the status code itself, so a test chooses which refusal the client
    // sees.
    const uint32_t code = g_dev.scenario.refuse_fwpackage;
    uint32_t sum = 0;
    // The sum cannot wrap: the largest payload is 16777216 bytes, and 255 times that is
    // 4278190080, below 2^32.
    for (uint8_t b : p) sum += b;
    vlog("firmware package for image 0x%04X: %zu bytes, sum 0x%08X, %s", unsigned(cmd.wDTQ),
         p.size(), unsigned(sum), code == KVCE_OK ? "accepted" : "refused");
    return send_status(c, device_status_locked(code));
}

bool cmd_factorydefault(Conn& c, const ActionCommand&) {
    std::lock_guard<std::mutex> g(g_dev.mu);
    // The handler resets nothing itself; it logs and returns the code set in the scenario.
    const uint32_t code = g_dev.scenario.refuse_factorydefault;
    vlog("factory default %s", code == KVCE_OK ? "done" : "refused");
    return send_status(c, device_status_locked(code));
}

bool cmd_read_netserver(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> record;
    uint32_t code;
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        // The record is filled under the lock and sent after it. On a refusal answer_read ignores
        // its contents and sends zeros.
        code = netserver_read_locked(cmd.wDTQ, &record);
    }
    return answer_read(c, cmd, code, record.data(), record.size());
}

bool cmd_write_netserver(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    // The write is an argument of the status call, so it has finished before the status is built.
    return send_status(c, device_status_locked(netserver_write_locked(cmd.wDTQ, p)));
}

bool cmd_write_setting(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    // Three table rows share this handler, and the sub-code tells the settings apart.
    return send_status(c, device_status_locked(settings_write_locked(cmd.bySubCode, p)));
}

bool cmd_read_parameter(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> record;
    uint32_t code;
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        // The requested length is passed along as well, so it can take part in the decision and
        // not just in the padding done by answer_read.
        code = parameter_read_locked(cmd.wDTQ, cmd.dwLength, &record);
    }
    return answer_read(c, cmd, code, record.data(), record.size());
}

bool cmd_write_parameter(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    // The payload goes on with its real size, and the code returned becomes the second status.
    return send_status(c, device_status_locked(parameter_write_locked(cmd.wDTQ, p)));
}

bool cmd_read_profile(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> store;
    uint32_t code;
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        code = profile_read_locked(cmd.wDTQ, cmd.dwLength, &store);
    }
    // The result is kept so that the buffer is wiped whether or not the send succeeded.
    const bool ok = answer_read(c, cmd, code, store.data(), store.size());
    // explicit_bzero is not optimised away as a memset before destruction could be. The test
    // avoids passing the pointer of an empty vector.
    if (!store.empty()) explicit_bzero(store.data(), store.size());
    return ok;
}

bool cmd_write_profile(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    const uint32_t code = profile_write_locked(cmd.wDTQ, p);
    // Wiped once the write has used it and before the status goes out, so a failed send cannot
    // skip this step.
    if (!p.empty()) explicit_bzero(p.data(), p.size());
    return send_status(c, device_status_locked(code));
}

bool cmd_profile_command(Conn& c, const ActionCommand& cmd) {
    std::vector<uint8_t> p;
    if (!take_write(c, cmd, &p)) return false;
    std::lock_guard<std::mutex> g(g_dev.mu);
    // wDTQ and the payload are passed on together; the code that comes back is the second status.
    return send_status(c, device_status_locked(profile_command_locked(cmd.wDTQ, p)));
}

// Commands not in the table: refused, with the payload still passed so the stream stays in step.
bool cmd_unknown(Conn& c, const ActionCommand& cmd) {
    vlog("unknown command 0x%02X/%u refused", unsigned(cmd.byOPCode), unsigned(cmd.bySubCode));
    // The refusal is followed by dwLength zeros, as for a known read command.
    if (cmd.byOPCode == KEZ_OP_READ) return answer_read(c, cmd, KVCE_PARAM_ERR, nullptr, 0);
    if (cmd.byOPCode == KEZ_OP_WRITE) {
        std::vector<uint8_t> p;
        // The refusal takes the place of the acceptance status, and the payload is then read and
        // dropped.
        return send_status(c, status_with(KVCE_PARAM_ERR)) && read_payload(c, cmd, &p);
    }
    // Other opcodes carry no payload, so the status is the whole answer.
    return send_status(c, status_with(KVCE_PARAM_ERR));
}

// One row of the command table. op and sub form the key together: the same sub-code can stand
// under read and write with different handlers. The name is for the log.
struct Entry {
    uint8_t op;
    uint8_t sub;
    bool (*handler)(Conn&, const ActionCommand&);
    const char* name;
};

// clang-format off
const Entry kCommands[] = {
    {KEZ_OP_IMAGE,   KEZ_SUB_BLOCKSTATUS,     cmd_block_status,        "block status"},
    {KEZ_OP_IMAGE,   KEZ_SUB_CANCEL,          cmd_cancel,              "cancel"},
    {KEZ_OP_INQUIRY, KEZ_SUB_STATUS,          cmd_inquiry,             "status inquiry"},
    {KEZ_OP_STOP,    KEZ_SUB_STOPSCAN,        cmd_stop,                "stop scan"},
    {KEZ_OP_STOP,    KVCC_SUB_PICKMEDIA,      cmd_pick,                "pick media"},
    {KEZ_OP_STOP,    KVCC_SUB_STARTSCAN,      cmd_start,               "start scan"},
    {KEZ_OP_STOP,    KVCC_SUB_BLOCKMODE,      cmd_plain_ok,            "block mode"},
    {KEZ_OP_STOP,    KVCC_SUB_OUTPROCESS_END, cmd_plain_ok,            "output end"},
    {KEZ_OP_STOP,    KVCC_SUB_FACTORYDEFAULT, cmd_factorydefault,      "factory default"},
    {KEZ_OP_READ,    KEZ_SUB_GAMMASTR,        cmd_read_gammastr,       "read GammaStr"},
    {KEZ_OP_WRITE,   KEZ_SUB_GAMMASTR,        cmd_write_gammastr,      "write GammaStr"},
    {KEZ_OP_WRITE,   KEZ_SUB_OPTIONBLOCK,     cmd_write_option,        "write option block"},
    {KEZ_OP_WRITE,   KEZ_SUB_COLORMATRIX,     cmd_write_colour_matrix, "write colour matrix"},
    {KEZ_OP_WRITE,   KEZ_SUB_GAMMATABLE,      cmd_write_gamma_table,   "write gamma table"},
    {KEZ_OP_WRITE,   KVCC_SUB_SCANPARAM,      cmd_write_scan_param,    "write ScanParam"},
    {KEZ_OP_READ,    KVCC_SUB_SCANPARAM,      cmd_read_scan_param,     "read ScanParam"},
    {KEZ_OP_READ,    KVCC_SUB_NVRAM,          cmd_read_nvram,          "read NVRAM"},
    {KEZ_OP_WRITE,   KVCC_SUB_NVRAM,          cmd_write_nvram,         "write NVRAM"},
    {KEZ_OP_READ,    KVCC_SUB_RJLIST,         cmd_read_rjlist,         "read reserve-job list"},
    {KEZ_OP_WRITE,   KVCC_SUB_RJLIST,         cmd_write_rjlist,        "write reserve-job list"},
    {KEZ_OP_READ,    KVCC_SUB_PCLIST,         cmd_read_pclist,         "read walk-up computer list"},
    {KEZ_OP_WRITE,   KVCC_SUB_PCLIST,         cmd_write_pclist,        "write walk-up computer list"},
    {KEZ_OP_WRITE,   KVCC_SUB_FWPACKAGE,      cmd_write_fwpackage,     "write firmware package"},
    {KEZ_OP_READ,    KVCC_SUB_NETSERVER,      cmd_read_netserver,      "read network server"},
    {KEZ_OP_WRITE,   KVCC_SUB_NETSERVER,      cmd_write_netserver,     "write network server"},
    {KEZ_OP_WRITE,   KVCC_SUB_SLEEPTIME,      cmd_write_setting,       "write sleep time"},
    {KEZ_OP_WRITE,   KVCC_SUB_AUTOOFFTIME,    cmd_write_setting,       "write auto-off time"},
    {KEZ_OP_WRITE,   KVCC_SUB_LCDC,           cmd_write_setting,       "write panel language"},
    {KEZ_OP_READ,    KVCC_SUB_PARAMETER,      cmd_read_parameter,      "read parameter record"},
    {KEZ_OP_WRITE,   KVCC_SUB_PARAMETER,      cmd_write_parameter,     "write parameter record"},
    {KEZ_OP_READ,    KVCC_SUB_PROFILE,        cmd_read_profile,        "read scan-profile store"},
    {KEZ_OP_WRITE,   KVCC_SUB_PROFILE,        cmd_write_profile,       "write scan-profile store"},
    {KEZ_OP_WRITE,   KVCC_SUB_PROFILE_CMD,    cmd_profile_command,     "scan-profile command"},
};
// clang-format on

const Entry* find_command(uint8_t op, uint8_t sub) {
    // Linear search, first match wins, so a pair must not be listed twice. nullptr makes
    // server_connection fall back to cmd_unknown.
    for (const Entry& e : kCommands)
        if (e.op == op && e.sub == sub) return &e;
    return nullptr;
}

// One block acknowledgement; the page-end record follows it after a page's last side.
bool on_ack(Conn& c) {
    // An acknowledgement carries no record number, so it is matched by order alone. One with
    // nothing outstanding, for instance after a cancel, is dropped and the connection goes on.
    if (c.unacked.empty()) {
        vlog("acknowledgement without a delivered record ignored");
        return true;
    }
    // Taken off the queue before the scan is told, so the same record cannot also be passed to
    // scan_connection_lost later.
    const Delivered d = c.unacked.front();
    c.unacked.pop_front();
    BlockImageStatus dummy{};
    // false means there is nothing more to send. Otherwise dummy has been filled in and is sent
    // without being queued, so no acknowledgement is expected for it.
    if (!scan_acknowledge(d, &dummy)) return true;
    return send_record(c, dummy);
}

}  // namespace

// Returns the listening descriptor, which the caller then owns, or -1.
int server_listen(const std::string& path) {
    sockaddr_un addr{};
    // Leaves room for the terminating zero, which the memcpy below takes along through size() + 1.
    if (path.size() >= sizeof(addr.sun_path)) return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // bind() fails with EADDRINUSE while the path exists, which is why a socket file left over
    // from before is unlinked above.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Owns fd and closes it on return. Each turn of the loop handles one acknowledgement or one
// complete command, so the stream stands at a message boundary whenever the loop comes round.
void server_connection(int fd) {
    Conn c;
    c.fd = fd;
    for (;;) {
        uint8_t head[KEZ_ACTIONCOMMAND_SIZE];
        // Just 4 bytes at first, because an acknowledgement is no longer than that: waiting for a
        // whole command here would block until the client sent more.
        if (kvcc::read_full(fd, head, 4) != 0) break;
        {
            // The refresh comes before each message, so a changed scenario takes effect from the
            // next one. The lock ends with this scope because the handlers take it themselves.
            std::lock_guard<std::mutex> g(g_dev.mu);
            device_refresh_locked();
            c.trickle = g_dev.scenario.trickle;
        }
        const uint32_t word = kez::le32(head);
        if (word == KEZ_BLOCK_ACK) {
            if (!on_ack(c)) break;
            continue;
        }
        // With neither known word at the boundary there is no way to find the next message, so the
        // connection is given up.
        if (word != KEZ_ACTION_SIGNATURE) {
            vlog("connection %d out of step (0x%08X), closing", fd, unsigned(word));
            break;
        }
        // The rest is read in behind the first word, so from_wire sees the command as one block,
        // signature included.
        if (kvcc::read_full(fd, head + 4, KEZ_ACTIONCOMMAND_SIZE - 4) != 0) break;
        ActionCommand cmd{};
        kez::from_wire(head, cmd);
        // Checked before a handler allocates dwLength bytes. Exactly 16777216 is still accepted.
        // Other opcodes have no payload, so their length is not tested.
        if (cmd.dwLength > kMaxPayload && (cmd.byOPCode == KEZ_OP_READ || cmd.byOPCode == KEZ_OP_WRITE)) {
            vlog("connection %d: payload of %u bytes refused, closing", fd, unsigned(cmd.dwLength));
            break;
        }
        const Entry* e = find_command(cmd.byOPCode, cmd.bySubCode);
        vlog("fd %d: 0x%02X/%u dtq %u len %u (%s)", fd, unsigned(cmd.byOPCode),
             unsigned(cmd.bySubCode), unsigned(cmd.wDTQ), unsigned(cmd.dwLength),
             e ? e->name : "unknown");
        // A refusal is an answer and returns true; false means that a send or read failed.
        if (!(e ? e->handler : cmd_unknown)(c, cmd)) break;
    }
    // Records sent but never acknowledged are handed back to the scan before the descriptor is
    // closed.
    if (!c.unacked.empty()) scan_connection_lost(c.unacked);
    ::close(fd);
}

}  // namespace vantor
