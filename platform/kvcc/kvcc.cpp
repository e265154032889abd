// libkvcc: each call is one whole command exchange under the lock of its descriptor.
#include "platform/kvcc/kvcc.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "platform/kvcc/kvcc_io.hpp"

namespace {

// ------------------------------------------------------------------------------------------
// Per-descriptor locks: one mutex per descriptor number, created on first use and kept (a
// reused descriptor number simply reuses its mutex).
// ------------------------------------------------------------------------------------------
std::mutex& fd_lock(int fd) {
    static std::mutex table_lock;
    static std::unordered_map<int, std::unique_ptr<std::mutex>> table;
    std::lock_guard<std::mutex> g(table_lock);
    auto& m = table[fd];
    if (!m) m.reset(new std::mutex);
    return *m;
}

// ------------------------------------------------------------------------------------------
// Re-opening: the socket path of every descriptor kvcc_connect made. When the device program
// goes away (it restarts), the descriptor is connected again under the same number (dup2), so
// the handle a caller holds, or gave a library, stays valid and never names another file.
// ------------------------------------------------------------------------------------------
std::mutex g_paths_lock;
std::unordered_map<int, std::string>& connected_paths() {
    static std::unordered_map<int, std::string> paths;
    return paths;
}

std::string path_of(int fd) {
    std::lock_guard<std::mutex> g(g_paths_lock);
    auto it = connected_paths().find(fd);
    return it == connected_paths().end() ? std::string() : it->second;
}

// True when the device program has closed its end (nothing or an error left to read).
bool peer_gone(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLERR | POLLNVAL)) return true;
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Connects the descriptor's socket path again under the same number; caller holds its lock.
int reconnect_locked(int fd) {
    const std::string path = path_of(fd);
    if (path.empty()) return -1;
    const int fresh = kvcc::connect_unix(path.c_str());
    if (fresh < 0) return -1;
    const int rc = ::dup3(fresh, fd, O_CLOEXEC);
    ::close(fresh);
    return rc == fd ? 0 : -1;
}

// Before an exchange: a descriptor whose device program went away is connected again.
void revive_locked(int fd) {
    if (peer_gone(fd)) reconnect_locked(fd);
}

// dwADF of the scan parameters last written or read, for the page-end countdown.
std::atomic<uint32_t> g_last_adf{KEZ_ADF_SIMPLEX};

bool is_duplex(uint32_t adf) {
    const uint32_t mode = adf & 0xFFu;
    return mode == KEZ_ADF_DUPLEX || mode == KEZ_ADF_DUPLEX_ESCL || mode == KEZ_ADF_DUPLEX_LONG;
}

// One exchange: the command, the status answer, the payload in or out, and for the writes
// with a verdict the second status. Returns -1 on a transfer failure, else 0 with the answer
// (the verdict where there is one) in *answer. Caller holds the descriptor's lock.
struct Command {
    uint8_t op;
    uint8_t sub;
    uint16_t dtq;
    uint32_t length;
    const void* out;  // payload written (op 0x2A)
    void* in;         // payload read (op 0x28), filled only when the answer is 0
    bool verdict;
};

int exchange_locked(int fd, const Command& c, ScannerStatus* answer) {
    const kez::ActionCommandWire cmd = kez::wire(kez::make_action_command(c.op, c.sub, c.dtq, c.length));
    if (kvcc::write_full(fd, cmd.data(), cmd.size()) != 0) return -1;
    kez::ScannerStatusWire st{};
    if (kvcc::read_full(fd, st.data(), st.size()) != 0) return -1;
    ScannerStatus s{};
    kez::from_wire(st.data(), s);
    if (c.op == KEZ_OP_READ && c.length > 0) {
        // The device sends the whole length even when it refuses; only good data is kept.
        // Records may hold secrets (the network server's pass phrases): the copy is wiped.
        std::vector<uint8_t> buf(c.length);
        const int rc = kvcc::read_full(fd, buf.data(), buf.size());
        if (rc == 0 && s.dwLastErr == KVCE_OK && c.in != nullptr)
            std::memcpy(c.in, buf.data(), buf.size());
        explicit_bzero(buf.data(), buf.size());
        if (rc != 0) return -1;
    } else if (c.op == KEZ_OP_WRITE && c.length > 0) {
        if (kvcc::write_full(fd, c.out, c.length) != 0) return -1;
        if (c.verdict) {
            if (kvcc::read_full(fd, st.data(), st.size()) != 0) return -1;
            kez::from_wire(st.data(), s);
        }
    }
    *answer = s;
    return 0;
}

int exchange(int fd, const Command& c, ScannerStatus* answer) {
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> g(fd_lock(fd));
    revive_locked(fd);
    const int rc = exchange_locked(fd, c, answer);
    // A failed exchange leaves the stream out of step: start the next one on a new connection.
    if (rc != 0) reconnect_locked(fd);
    return rc;
}

// The result rule of calls without a status record: -1 or the answer's code.
int exchange_code(int fd, const Command& c) {
    ScannerStatus s{};
    if (exchange(fd, c, &s) != 0) return -1;
    return int(s.dwLastErr);
}

// The result rule of calls with a status record: 0 and the record, or -1.
int exchange_status(int fd, const Command& c, ScannerStatus* status) {
    if (status == nullptr) return -1;
    ScannerStatus s{};
    if (exchange(fd, c, &s) != 0) return -1;
    *status = s;
    return 0;
}

int write_gamma_channel(int fd, uint16_t dtq, const uint16_t* table, int len) {
    if (table == nullptr || len != KEZ_GAMMA_TABLE_BYTES) return -1;
    uint8_t wire[KEZ_GAMMA_TABLE_BYTES];
    for (int k = 0; k < KEZ_GAMMA_ENTRIES; ++k) kez::put_le16(wire + 2 * k, table[k]);
    return exchange_code(fd, {KEZ_OP_WRITE, KEZ_SUB_GAMMATABLE, dtq, KEZ_GAMMA_TABLE_BYTES, wire,
                              nullptr, false});
}

// Reads one 64-byte record, with or without a request before it.
int block_record(int fd, bool request, BlockImageStatus* blk) {
    if (fd < 0 || blk == nullptr) return -1;
    std::lock_guard<std::mutex> g(fd_lock(fd));
    if (request) revive_locked(fd);
    if (request) {
        const kez::ActionCommandWire cmd =
            kez::wire(kez::make_action_command(KEZ_OP_IMAGE, KEZ_SUB_BLOCKSTATUS, 0, 0));
        if (kvcc::write_full(fd, cmd.data(), cmd.size()) != 0) return -1;
    }
    kez::BlockImageStatusWire w{};
    if (kvcc::read_full(fd, w.data(), w.size()) != 0) return -1;
    kez::from_wire(w.data(), *blk);
    return 0;
}

// A 4-byte setting (little-endian) with a verdict: 0, or -1 when it fails or is refused.
int write_setting(int fd, uint8_t sub, uint32_t value) {
    uint8_t wire[4];
    kez::put_le32(wire, value);
    const int rc = exchange_code(fd, {KEZ_OP_WRITE, sub, 0, sizeof wire, wire, nullptr, true});
    return rc == 0 ? 0 : -1;
}

bool nvram_range_ok(const void* image, int offset, int len) {
    return image != nullptr && offset >= 0 && len > 0 && offset <= KVCC_NVRAM_SIZE &&
           len <= KVCC_NVRAM_SIZE - offset;
}

}  // namespace

extern "C" {

int kvcc_connect(const char* socket_path) {
    if (socket_path == nullptr) return -1;
    const std::string p = kez::path(socket_path);
    const int fd = kvcc::connect_unix(p.c_str());
    if (fd >= 0) {
        std::lock_guard<std::mutex> g(g_paths_lock);
        connected_paths()[fd] = p;
    }
    return fd;
}

int kvcc_reconnect(int fd) {
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> g(fd_lock(fd));
    return reconnect_locked(fd);
}

int kvcc_revive(int fd) {
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> g(fd_lock(fd));
    if (!peer_gone(fd)) return 0;
    return reconnect_locked(fd);
}

int kvcc_close(int fd) {
    if (fd < 0) return -1;
    {
        std::lock_guard<std::mutex> g(g_paths_lock);
        connected_paths().erase(fd);
    }
    return ::close(fd);
}

int kvcc_inqury_status(int fd, ScannerStatus* status) {
    return exchange_status(fd, {KEZ_OP_INQUIRY, KEZ_SUB_STATUS, 0, 0, nullptr, nullptr, false},
                           status);
}

int kvcc_write_gamma_r(int fd, const uint16_t* table, int len) {
    return write_gamma_channel(fd, KEZ_GAMMA_RED, table, len);
}

int kvcc_write_gamma_g(int fd, const uint16_t* table, int len) {
    return write_gamma_channel(fd, KEZ_GAMMA_GREEN, table, len);
}

int kvcc_write_gamma_b(int fd, const uint16_t* table, int len) {
    return write_gamma_channel(fd, KEZ_GAMMA_BLUE, table, len);
}

int kvcc_write_gamma(int fd, const GammaStr* gamma, int len) {
    if (gamma == nullptr || len != KEZ_GAMMASTR_SIZE) return -1;
    const kez::GammaStrWire w = kez::wire(*gamma);
    return exchange_code(fd, {KEZ_OP_WRITE, KEZ_SUB_GAMMASTR, 0, KEZ_GAMMASTR_SIZE, w.data(),
                              nullptr, false});
}

int kvcc_write_scan_param(int fd, const ScanParam* param) {
    if (param == nullptr) return -1;
    const kez::ScanParamWire w = kez::wire(*param);
    const int rc = exchange_code(fd, {KEZ_OP_WRITE, KVCC_SUB_SCANPARAM, 0, KEZ_SCANPARAM_SIZE,
                                      w.data(), nullptr, true});
    if (rc == 0) g_last_adf = param->dwADF;
    return rc;
}

int kvcc_read_scan_param(int fd, ScanParam* param) {
    if (param == nullptr) return -1;
    kez::ScanParamWire w{};
    const int rc = exchange_code(fd, {KEZ_OP_READ, KVCC_SUB_SCANPARAM, 0, KEZ_SCANPARAM_SIZE,
                                      nullptr, w.data(), false});
    if (rc == 0) {
        kez::from_wire(w.data(), *param);
        g_last_adf = param->dwADF;
    }
    return rc;
}

int kvcc_cmd_pick_media(int fd, ScannerStatus* status) {
    return exchange_status(fd, {KEZ_OP_STOP, KVCC_SUB_PICKMEDIA, 0, 0, nullptr, nullptr, false},
                           status);
}

int kvcc_cmd_startscan(int fd, ScannerStatus* status, int mode) {
    if (mode < 0 || mode > 0xFFFF) return -1;
    return exchange_status(
        fd, {KEZ_OP_STOP, KVCC_SUB_STARTSCAN, uint16_t(mode), 0, nullptr, nullptr, false}, status);
}

int kvcc_read_blockimage(int fd) {
    return exchange_code(fd, {KEZ_OP_STOP, KVCC_SUB_BLOCKMODE, 0, 0, nullptr, nullptr, false});
}

int kvcc_scan_sync_cmd(int fd) {
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) return -1;
    return 0;
}

int kvcc_scan_get_blkinfo(int fd, BlockImageStatus* blk) { return block_record(fd, true, blk); }

int kvcc_scan_get_dummyblkinfo(int fd, BlockImageStatus* blk) {
    return block_record(fd, false, blk);
}

int kvcc_reset_dummy_condition(void) { return is_duplex(g_last_adf.load()) ? 2 : 1; }

int kvcc_cmd_stopscan(int fd, ScannerStatus* status) {
    // The length field of the stop command carries the size of the status answer.
    return exchange_status(fd, {KEZ_OP_STOP, KEZ_SUB_STOPSCAN, 0, KEZ_SCANNERSTATUS_SIZE, nullptr,
                                nullptr, false},
                           status);
}

int kvcc_cmd_outprocess_scan_end(int fd, ScannerStatus* status) {
    return exchange_status(
        fd, {KEZ_OP_STOP, KVCC_SUB_OUTPROCESS_END, 0, 0, nullptr, nullptr, false}, status);
}

int kvcc_read_nvram(int fd, void* image, int offset, int len) {
    if (!nvram_range_ok(image, offset, len)) return -1;
    const int rc = exchange_code(
        fd, {KEZ_OP_READ, KVCC_SUB_NVRAM, uint16_t(offset), uint32_t(len), nullptr, image, false});
    return rc == 0 ? 0 : -1;
}

int kvcc_write_nvram(int fd, int offset, const void* image, int len) {
    if (!nvram_range_ok(image, offset, len)) return -1;
    const int rc = exchange_code(
        fd, {KEZ_OP_WRITE, KVCC_SUB_NVRAM, uint16_t(offset), uint32_t(len), image, nullptr, true});
    return rc == 0 ? 0 : -1;
}

int kvcc_read_H1_RJList(int fd, void* buf, int size, int selector) {
    if (buf == nullptr || size <= 0 || selector < 0 || selector > 0xFFFF) return -1;
    return exchange_code(fd, {KEZ_OP_READ, KVCC_SUB_RJLIST, uint16_t(selector), uint32_t(size),
                              nullptr, buf, false});
}

int kvcc_write_H1_RJList(int fd, const void* entry, int operation) {
    if (entry == nullptr || operation < 0 || operation > 0xFFFF) return -1;
    return exchange_code(fd, {KEZ_OP_WRITE, KVCC_SUB_RJLIST, uint16_t(operation),
                              KVCC_RJ_ENTRY_SIZE, entry, nullptr, true});
}

int kvcc_read_H1_PCList(int fd, void* buf, int length, int subcode) {
    if (buf == nullptr || length <= 0 || subcode < 0 || subcode > 0xFFFF) return -1;
    const int rc = exchange_code(fd, {KEZ_OP_READ, KVCC_SUB_PCLIST, uint16_t(subcode),
                                      uint32_t(length), nullptr, buf, false});
    return rc == 0 ? 0 : -1;
}

int kvcc_write_H1_PCList(int fd, const void* record, int operation) {
    if (record == nullptr || operation < 0 || operation > 0xFFFF) return -1;
    const int rc = exchange_code(fd, {KEZ_OP_WRITE, KVCC_SUB_PCLIST, uint16_t(operation),
                                      KVCC_PC_RECORD_SIZE, record, nullptr, true});
    return rc == 0 ? 0 : -1;
}

int kvcc_write_fwpackage(int fd, const void* package, int length, int image_code) {
    if (package == nullptr || length <= 0 || image_code < 0 || image_code > 0xFFFF) return -1;
    const int rc = exchange_code(fd, {KEZ_OP_WRITE, KVCC_SUB_FWPACKAGE, uint16_t(image_code),
                                      uint32_t(length), package, nullptr, true});
    return rc == 0 ? 0 : -1;
}

int kvcc_cmd_factorydefault(int fd) {
    const int rc =
        exchange_code(fd, {KEZ_OP_STOP, KVCC_SUB_FACTORYDEFAULT, 0, 0, nullptr, nullptr, false});
    return rc == 0 ? 0 : -1;
}

int kvcc_read_NetworkServer(int fd, int kind, void* buf, int length) {
    if (buf == nullptr || kind < 0 || kind > 0xFFFF || length <= 0 || length > KVCC_NS_RECORD_SIZE)
        return -1;
    const int rc = exchange_code(fd, {KEZ_OP_READ, KVCC_SUB_NETSERVER, uint16_t(kind),
                                      uint32_t(length), nullptr, buf, false});
    return rc == 0 ? 0 : -1;
}

int kvcc_write2_NetworkServer(int fd, int kind, const void* data, int length) {
    if (data == nullptr || kind < 0 || kind > 0xFFFF || length <= 0) return -1;
    const int rc = exchange_code(fd, {KEZ_OP_WRITE, KVCC_SUB_NETSERVER, uint16_t(kind),
                                      uint32_t(length), data, nullptr, true});
    return rc == 0 ? 0 : -1;
}

int kvcc_write_sleeptime(int fd, int minutes) {
    if (minutes < 0) return -1;
    return write_setting(fd, KVCC_SUB_SLEEPTIME, uint32_t(minutes));
}

int kvcc_write_autoofftime(int fd, int minutes) {
    if (minutes < 0) return -1;
    return write_setting(fd, KVCC_SUB_AUTOOFFTIME, uint32_t(minutes));
}

int kvcc_write_lcdc(int fd, const void* code, int len) {
    if (code == nullptr || len != 4) return -1;
    uint32_t value;
    std::memcpy(&value, code, sizeof value);
    return write_setting(fd, KVCC_SUB_LCDC, value);
}

int kvcc_read_h1_parameter(int fd, void* buf, int length, int kind) {
    if (buf == nullptr || length <= 0 || kind < 0 || kind > 0xFFFF) return -1;
    const int rc = exchange_code(fd, {KEZ_OP_READ, KVCC_SUB_PARAMETER, uint16_t(kind),
                                      uint32_t(length), nullptr, buf, false});
    return rc == 0 ? 0 : -1;
}

int kvcc_write_h1_parameter(int fd, const void* buf, int length, int kind) {
    if (buf == nullptr || length <= 0 || kind < 0 || kind > 0xFFFF) return -1;
    const int rc = exchange_code(fd, {KEZ_OP_WRITE, KVCC_SUB_PARAMETER, uint16_t(kind),
                                      uint32_t(length), buf, nullptr, true});
    return rc == 0 ? 0 : -1;
}

int kvcc_read_H1_profile(int fd, void* buf, int length, int kind) {
    if (buf == nullptr || length <= 0 || kind < 0 || kind > 0xFFFF) return -1;
    const int rc = exchange_code(fd, {KEZ_OP_READ, KVCC_SUB_PROFILE, uint16_t(kind), uint32_t(length),
                                      nullptr, buf, false});
    return rc == 0 ? 0 : -1;
}

int kvcc_write_H1_profile(int fd, const void* buf, int length, int kind) {
    if (buf == nullptr || length <= 0 || kind < 0 || kind > 0xFFFF) return -1;
    const int rc = exchange_code(fd, {KEZ_OP_WRITE, KVCC_SUB_PROFILE, uint16_t(kind), uint32_t(length),
                                      buf, nullptr, true});
    return rc == 0 ? 0 : -1;
}

int kvcc_cmd_H1_profile(int fd, int command, int index, int* result) {
    if (command < 0 || command > 0xFFFF || index < 0) return -1;
    uint8_t wire[4];
    kez::put_le32(wire, uint32_t(index));
    const int rc = exchange_code(fd, {KEZ_OP_WRITE, KVCC_SUB_PROFILE_CMD, uint16_t(command), sizeof wire,
                                      wire, nullptr, true});
    if (result != nullptr && rc >= 0) *result = rc;
    return rc == 0 ? 0 : -1;
}

}  // extern "C"
