// The scan-engine driver as a user program drives it: loaded once on the emulated kernel (a
// module's state lives as long as the system; reloading it would keep its static records), the
// device open, and each input a list of operations, each
// [op][number][length: 2 bytes, little-endian, at most 1023][that many bytes]:
//   op 0  ioctl(number, pointer to the bytes)
//   op 1  ioctl(number, the first bytes as a value below 65536, an address no program maps)
//   op 2  pread(length) at position number*4096+bytes   op 3  pwrite(the bytes) at number*4096
//   op 4  read of /proc entry number
// The user memory past the bytes given is unmapped, as it is for a short buffer of a real
// process, so a command that copies more than it was given gets the kernel's fault answer. A
// driver that blocks for too long gets a signal, as a killed program would send it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.hpp"
#include "kemu/kemu.h"
#include "kezbsp.h"

extern "C" int init_module(void);

namespace {

constexpr size_t kUserArea = 1 << 16;
constexpr unsigned long kBlocksBeforeSignal = 2000;

alignas(4096) unsigned char g_user[kUserArea];
struct file *g_file = nullptr;

// Time passes while the driver blocks or busy-waits, as on the device (a bounded wait ends by
// its deadline); a caller blocked for long gets the signal.
void on_block(void *)
{
    kemu_tick(1);
    if (kemu_block_count() % kBlocksBeforeSignal == 0)
        kemu_raise_signal();
}

// Gives the driver exactly len bytes of readable and writable user memory.
unsigned char *user_buffer(const uint8_t *bytes, size_t len)
{
    kemu_user_clear_bad();
    memset(g_user, 0, sizeof g_user);
    memcpy(g_user, bytes, len);
    kemu_user_mark_bad(g_user + len, kUserArea - len);
    return g_user;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kez::fuzz::init_process();
    kemu_reset();
    if (init_module() != 0 || kemu_platform_probe_result() != 0)
        abort();
    kemu_set_block_callback(on_block, nullptr);
    g_file = kemu_open(KEZ_SCAN_ENGINE_MAJOR, 0);
    if (!g_file)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    struct file *file = g_file;
    // The emulation's logs would grow with every input.
    kemu_printk_clear();
    kemu_log_clear();
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t op = data[at] % 5;
        const uint8_t number = data[at + 1];
        size_t len = (data[at + 2] | (size_t)data[at + 3] << 8) & 0x3FF;
        at += 4;
        if (len > size - at)
            len = size - at;
        const uint8_t *bytes = data + at;
        at += len;
        unsigned long value = 0;
        memcpy(&value, bytes, len < sizeof value ? len : sizeof value);
        kemu_clear_signal();
        switch (op) {
        case 0:
            kemu_ioctl(file, number, (unsigned long)user_buffer(bytes, len));
            break;
        case 1:
            // Low addresses are never mapped: a command that takes the value for a pointer gets
            // the kernel's fault answer.
            kemu_user_clear_bad();
            kemu_user_mark_bad(reinterpret_cast<const void *>(1), 0xFFFF);
            kemu_ioctl(file, number, value & 0xFFFF);
            break;
        case 2:
            kemu_pread(file, user_buffer(bytes, len), len, ((loff_t)number << 12) + (loff_t)(value & 0xFFF));
            break;
        case 3:
            kemu_pwrite(file, user_buffer(bytes, len), len, (loff_t)number << 12);
            break;
        case 4:
            if (kemu_proc_count() > 0)
                free(kemu_proc_read(kemu_proc_name(number % kemu_proc_count())));
            break;
        }
    }
    kemu_user_clear_bad();
    return 0;
}
