// Raw ActionCommand exchanges on the action-server socket, the scanner-state inquiry and the
// socket connection helper.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/records.hpp"
#include "escl/engine/engine_state.hpp"
#include "escl/escl_documents.hpp"

namespace kez::escl {

// Carries scanner commands over the action-server socket and turns the status replies into return
// codes and documents. The parameter, table, stop and inquiry calls build an ActionCommand and
// pass it to escl_send_action_cmd, which holds action_mutex for the whole exchange so that bytes
// of two commands cannot interleave. Records go over the wire in whole pieces through the two
// full-transfer loops, where an early end counts as failure. Status document requests first pass
// through StatusInquiry, which merges simultaneous polls, and take scan_job_mutex once the reply
// is in.
int sock_read_full(int fd, void *buf, size_t n)
{
    auto *p = static_cast<uint8_t *>(buf);
    while (n > 0) {
        ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return -1;
        p += r;
        n -= size_t(r);
    }
    return 0;
}

int sock_write_full(int fd, const void *buf, size_t n)
{
    const auto *p = static_cast<const uint8_t *>(buf);
    while (n > 0) {
        // MSG_NOSIGNAL turns a peer that has gone away into an EPIPE error, and so into -1;
        // without it the process would get SIGPIPE.
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return -1;
        p += w;
        n -= size_t(w);
    }
    return 0;
}

// Runs command, reply and payload in that fixed order under one lock. The reply is read before the
// payload in both directions, so a caller that passes no reply must know that none is sent, or the
// unread bytes would be taken for the next answer.
int escl_send_action_cmd(int fd, const ActionCommand &cmd, ScannerStatus *reply, void *payload, uint32_t size)
{
    if (fd == 0) {
        std::printf("#Error: Failed connecting to action server socket.\n");
        return -1;
    }
    // One exchange at a time: the request threads share this socket.
    std::lock_guard<std::mutex> g(action_mutex);
    const ActionCommandWire w = kez::wire(cmd);
    if (sock_write_full(fd, w.data(), w.size()) != 0) {
        std::printf("#Error: write  unix socket error len=%d\n", int(w.size()));
        // The descriptor is the host's: closing it here let the next client socket take its
        // number and receive scanner commands. The host opens the connection again.
        return -2;
    }
    if (reply) {
        // Decoding from a local buffer leaves *reply untouched when the read comes up short, so
        // callers that zeroed their status still hold zeros after -3.
        ScannerStatusWire r{};
        if (sock_read_full(fd, r.data(), r.size()) != 0)
            return -3;
        kez::from_wire(r.data(), *reply);
    }
    // Inquiry and stop end with the status reply, whatever size and payload the caller passed.
    if (cmd.byOPCode == KEZ_OP_INQUIRY || cmd.byOPCode == KEZ_OP_STOP)
        return 0;
    if (size == 0 || !payload)
        return 0;
    if (cmd.byOPCode == KEZ_OP_READ) {
        std::printf("cmd->byOPCode = %d \n", cmd.byOPCode);
        return sock_read_full(fd, payload, size) == 0 ? 0 : -3;
    }
    return sock_write_full(fd, payload, size) == 0 ? 0 : -2;
}

int escl_read_ext_param(int fd, GammaStr *gamma)
{
    GammaStrWire w{};
    ScannerStatus st{};
    int rc = escl_send_action_cmd(fd, kez::make_action_command(KEZ_OP_READ, KEZ_SUB_GAMMASTR, 0, KEZ_GAMMASTR_SIZE),
                                  &st, w.data(), KEZ_GAMMASTR_SIZE);
    // The caller's tone settings change only after a complete read; on failure they keep their
    // earlier values.
    if (rc == 0)
        kez::from_wire(w.data(), *gamma);
    return rc;
}

int escl_write_ext_param(int fd, const GammaStr &gamma)
{
    GammaStrWire w = kez::wire(gamma);
    ScannerStatus st{};
    return escl_send_action_cmd(fd, kez::make_action_command(KEZ_OP_WRITE, KEZ_SUB_GAMMASTR, 0, KEZ_GAMMASTR_SIZE),
                                &st, w.data(), KEZ_GAMMASTR_SIZE);
}

int escl_write_ext_param80(int fd, const MultipickExclusionBlock &block)
{
    // The block is laid out by hand as four little-endian 32-bit words, 16 bytes in all,
    // independent of host byte order and struct padding.
    uint8_t w[16];
    kez::put_le32(w, block.dwMode);
    kez::put_le32(w + 4, block.dwReserved1);
    kez::put_le32(w + 8, block.dwIgnoreAreaExtent);
    kez::put_le32(w + 12, block.dwReserved3);
    ScannerStatus st{};
    return escl_send_action_cmd(fd, kez::make_action_command(KEZ_OP_WRITE, KEZ_SUB_OPTIONBLOCK, 1, sizeof w), &st, w,
                                sizeof w);
}

// Little-endian 16-bit words of a table.
static int write_words(int fd, uint8_t sub, uint16_t dtq, const uint16_t *words, size_t count)
{
    // The length announced in the command must equal the bytes that follow, so both come from this
    // buffer: 9 words give 18 bytes.
    std::vector<uint8_t> w(count * 2);
    for (size_t k = 0; k < count; ++k)
        kez::put_le16(w.data() + 2 * k, words[k]);
    ScannerStatus st{};
    return escl_send_action_cmd(fd, kez::make_action_command(KEZ_OP_WRITE, sub, dtq, uint32_t(w.size())), &st,
                                w.data(), uint32_t(w.size()));
}

int escl_write_gamma_table(int fd, uint16_t dtq, const uint16_t *table)
{
    return write_words(fd, KEZ_SUB_GAMMATABLE, dtq, table, KEZ_GAMMA_ENTRIES);
}

int escl_write_colour_matrix(int fd, const int16_t *matrix)
{
    uint16_t words[9];
    // The cast keeps the two's-complement bits, so -2 travels as 0xFFFE, low byte first.
    for (int k = 0; k < 9; ++k)
        words[k] = uint16_t(matrix[k]);
    return write_words(fd, KEZ_SUB_COLORMATRIX, 1, words, 9);
}

// Status polls that arrive while a status inquiry is on the wire share the next one: every poll
// still gets a reply that was asked for after it arrived, but many clients polling at once cost
// one exchange on the command socket per round instead of one each.
class StatusInquiry {
public:
    int inquire(int fd, ScannerStatus *reply)
    {
        std::unique_lock<std::mutex> lk(mutex_);
        // With round 5 on the wire started_ is 5, so a poll arriving now wants round 6: round 5
        // may have sampled the scanner before the poll came. When 5 ends, one waiter starts 6 and
        // the others share its answer.
        const uint64_t wanted = started_ + 1;  // the first round that begins after this call
        while (finished_ < wanted) {
            if (running_) {
                done_.wait(lk);
                continue;
            }
            running_ = true;
            const uint64_t round = ++started_;
            // The exchange runs unlocked so that further polls can queue up meanwhile; running_
            // keeps a second round from starting.
            lk.unlock();
            ScannerStatus st{};
            // Type 2 asks with wDTQ 1 yet returns the raw exchange result, not the 201 or 503 that
            // type 1 gives.
            const int rc = kez_inquire_scanner_status(fd, 2, &st);
            lk.lock();
            reply_ = st;
            rc_ = rc;
            finished_ = round;
            running_ = false;
            // All waiters must wake: those whose round has ended leave, and one of the rest has to
            // begin the next.
            done_.notify_all();
        }
        *reply = reply_;
        return rc_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool running_ = false;
    uint64_t started_ = 0;   // rounds begun
    uint64_t finished_ = 0;  // the newest round ended; reply_ and rc_ are its answer
    ScannerStatus reply_{};
    int rc_ = 0;
};

// Never destroyed: a request thread may still wait in it while the host exits.
StatusInquiry &status_inquiry()
{
    static StatusInquiry &inquiry = *new StatusInquiry;
    return inquiry;
}

}  // namespace kez::escl

using namespace kez::escl;

extern "C" {

// The type selects both question and answer: 0 sends wDTQ 0, other values send 1, and only type 1
// translates the firmware state into 201 for idle, 503 for busy or a failed exchange, and 0 for
// other states. The remaining types return the exchange code.
int kez_inquire_scanner_status(int fd, int type, ScannerStatus *reply)
{
    ScannerStatus local{};
    ScannerStatus *st = reply ? reply : &local;
    const uint16_t dtq = type == 0 ? 0 : 1;
    int nret = escl_send_action_cmd(fd, kez::make_action_command(KEZ_OP_INQUIRY, KEZ_SUB_STATUS, dtq, 0), st,
                                    nullptr, 0);
    std::printf("ScannerStatus.dwLastErr=0x%x nret=%d wDTQ=%d\n", unsigned(st->dwLastErr), nret, dtq);
    if (type != 1)
        return nret;
    if (nret != 0) {
        std::printf("%s: Retrun 503 since get status fail!\n", __func__);
        return 503;
    }
    if (st->wFWInfo == KEZ_FW_IDLE)
        return 201;
    if (st->wFWInfo == KEZ_FW_BUSY) {
        std::printf("%s: Retrun 503 since scanner is busy\n", __func__);
        return 503;
    }
    return 0;
}

int eSCL_GetScannerStatus(int fd)
{
    ScannerStatus st{};
    if (kez_inquire_scanner_status(fd, 0, &st) != 0)
        return -1;
    // Busy, other states and a failed inquiry all give -1, so 0 means a confirmed idle scanner.
    return st.wFWInfo == KEZ_FW_IDLE ? 0 : -1;
}

int eSCL_GetScannerLastError(int fd)
{
    ScannerStatus st{};
    kez_inquire_scanner_status(fd, 0, &st);
    return int(st.dwLastErr);
}

int escl_get_scanner_status(int fd, char **out, int *length)
{
    ScannerStatus st{};
    const bool answered = status_inquiry().inquire(fd, &st) == 0;
    if (!answered)
        std::printf("kez_inquire_scanner_status fail...cmdsockfd=%d, the scanner is Stopped\n", fd);
    // Taken after the inquiry, so a slow scanner does not block users of the job list while the
    // reply is pending. Both document writers run under it.
    std::lock_guard<std::mutex> g(scan_job_mutex);
    return answered ? eSCL_GetScanStatus(&st, out, length, FBorADF.load()) : kez::escl::stopped_status_document(out, length);
}

int escl_stop_scan(int fd)
{
    ScannerStatus st{};
    escl_send_action_cmd(fd, kez::make_action_command(KEZ_OP_STOP, KEZ_SUB_STOPSCAN, 0, 32), &st, nullptr, 0);
    return 0;
}

int unix_socket_connect(const char *path)
{
    sockaddr_un addr{};
    // A path as long as sun_path is refused too, because the terminating NUL needs the last byte.
    if (!path || std::strlen(path) >= sizeof(addr.sun_path))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval tv{2, 0};
    int sndbuf = 65535;
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    // The send timeout is set before connect because on Linux it also bounds a connect that waits
    // on a full backlog. Later sends that stall for 2 seconds fail, and sock_write_full reports
    // -1.
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor from here; on the failure paths it has already been closed.
    return fd;
}

}  // extern "C"
