// libkvcc against a device program that answers anything: the first four input bytes choose
// the calls a client makes, one after another on one connection; the rest is what the device
// sends on it (whole stream, then the device closes). Each call must end in its result code with
// its output records either filled or unchanged, never reading past what it asked for.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "fuzz_support.hpp"
#include "platform/kvcc/kvcc.h"

namespace {

constexpr size_t kCalls = 4;
constexpr int kChoices = 21;

// The profile stores a client reads and writes, with their sizes.
struct ProfileKind {
    int kind;
    int size;
};
constexpr ProfileKind kProfileKinds[] = {
    {KVCC_PROFILE_USB_DEFAULT, KVCC_PROFILE_SIZE},
    {KVCC_PROFILE_SP_DEFAULT, KVCC_PROFILE_SIZE},
    {KVCC_PROFILE_SP_JOBS, KVCC_PROFILE_SP_JOBS_SIZE},
    {KVCC_PROFILE_TEST_RESULT, 4},
};

// A profile read: the whole store, or its first four bytes. A read that fails must leave the
// caller's buffer as it was (the stores hold the SharePoint password and the jobs' settings).
void read_profile(int fd, int arg)
{
    const ProfileKind &k = kProfileKinds[arg & 3];
    const int length = (arg & 4) ? 4 : k.size;
    std::vector<uint8_t> buf((size_t)length, 0xA5);
    if (kvcc_read_H1_profile(fd, buf.data(), length, k.kind) != 0) {
        for (uint8_t b : buf)
            if (b != 0xA5)
                __builtin_trap();
    }
}

void call(int fd, uint8_t which)
{
    ScannerStatus status;
    BlockImageStatus block;
    ScanParam param;
    GammaStr gamma;
    uint16_t table[KEZ_GAMMA_TABLE_BYTES / 2];
    uint8_t nvram[KVCC_NVRAM_SIZE];
    uint8_t list[KVCC_RJ_MAX * KVCC_RJ_ENTRY_SIZE];
    memset(&param, 0, sizeof param);
    memset(&gamma, 0, sizeof gamma);
    memset(table, 0, sizeof table);
    memset(nvram, 0, sizeof nvram);
    memset(list, 0, sizeof list);
    const int arg = which >> 5;  // selects offsets and selectors
    switch (which % kChoices) {
    case 0: kvcc_inqury_status(fd, &status); break;
    case 1: kvcc_write_scan_param(fd, &param); break;
    case 2: kvcc_read_scan_param(fd, &param); break;
    case 3: kvcc_cmd_pick_media(fd, &status); break;
    case 4: kvcc_cmd_startscan(fd, &status, arg & 3); break;
    case 5: kvcc_read_blockimage(fd); break;
    case 6: kvcc_scan_sync_cmd(fd); break;
    case 7: kvcc_scan_get_blkinfo(fd, &block); break;
    case 8: kvcc_scan_get_dummyblkinfo(fd, &block); break;
    case 9: kvcc_cmd_stopscan(fd, &status); break;
    case 10: kvcc_cmd_outprocess_scan_end(fd, &status); break;
    case 11: kvcc_read_nvram(fd, nvram, arg * 36, KVCC_NVRAM_SIZE - arg * 36); break;
    case 12: kvcc_write_nvram(fd, arg * 36, nvram, KVCC_NVRAM_SIZE - arg * 36); break;
    case 13: kvcc_read_H1_RJList(fd, list, arg == 0 ? 4 : arg == 1 ? 8 : (int)sizeof list, 4 + arg % 3); break;
    case 14: kvcc_write_H1_RJList(fd, list, 1 + arg % 2); break;
    case 15: kvcc_write_gamma_r(fd, table, sizeof table); break;
    case 16: kvcc_write_gamma(fd, &gamma, KEZ_GAMMASTR_SIZE); break;
    case 17: kvcc_reset_dummy_condition(); break;
    case 18: read_profile(fd, arg); break;
    case 19: {
        // The job store is written one profile long: four whole ones (119,600 bytes each) would
        // outgrow what the unread device end can hold, and the client writes any length alike.
        const ProfileKind &k = kProfileKinds[arg & 3];
        const int length = k.size < KVCC_PROFILE_SIZE ? k.size : KVCC_PROFILE_SIZE;
        std::vector<uint8_t> store((size_t)length, 0);
        kvcc_write_H1_profile(fd, store.data(), length, k.kind);
        break;
    }
    case 20: {
        int result = -2;
        kvcc_cmd_H1_profile(fd, (arg & 1) ? arg : KVCC_PROFILE_CMD_TEST, arg * 3, (arg & 2) ? &result : nullptr);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kez::fuzz::init_process();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kCalls || size > 65536)
        return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    // The client's own commands go to the device end, which nobody reads: room for them all.
    int room = 1 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    const uint8_t *reply = data + kCalls;
    size_t left = size - kCalls;
    while (left > 0) {
        const ssize_t n = write(pair[1], reply, left);
        if (n <= 0)
            break;
        reply += n;
        left -= (size_t)n;
    }
    shutdown(pair[1], SHUT_WR);
    for (size_t i = 0; i < kCalls; ++i)
        call(pair[0], data[i]);
    close(pair[0]);
    close(pair[1]);
    return 0;
}
