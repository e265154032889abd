// The NVRAM image /datafs/nvram.bin, owned by the device program.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include "common/paths.hpp"
#include "platform/vantor/vantor_state.hpp"

namespace vantor {
namespace {

const char kNvramPath[] = "/datafs/nvram.bin";

bool read_image(uint8_t* out) {
    const std::string p = kez::path(kNvramPath);
    FILE* f = std::fopen(p.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t buf[KVCC_NVRAM_SIZE + 1];
    const size_t n = std::fread(buf, 1, sizeof(buf), f);
    std::fclose(f);
    if (n != KVCC_NVRAM_SIZE) return false;
    std::memcpy(out, buf, KVCC_NVRAM_SIZE);
    return true;
}

// A fresh image: a new UUID in upper case (as the device stores it) and a serial number.
void make_image(uint8_t* img) {
    std::memset(img, 0, KVCC_NVRAM_SIZE);
    uuid_t u;
    uuid_generate(u);
    char text[37];
    uuid_unparse_upper(u, text);
    std::memcpy(img + KVCC_NVRAM_UUID_OFF, text, KVCC_NVRAM_UUID_LEN);
    std::memcpy(img + KVCC_NVRAM_SERIAL_OFF, "SIM0000001", KVCC_NVRAM_SERIAL_LEN);
}

}  // namespace

bool nvram_save_locked() {
    // Written beside the file and renamed over it, so that readers never see half an image.
    const std::string p = kez::path(kNvramPath);
    const std::string tmp = p + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, g_dev.nvram, KVCC_NVRAM_SIZE) == KVCC_NVRAM_SIZE;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), p.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool nvram_init() {
    std::lock_guard<std::mutex> g(g_dev.mu);
    if (read_image(g_dev.nvram)) return true;
    make_image(g_dev.nvram);
    vlog("creating %s", kNvramPath);
    return nvram_save_locked();
}

void nvram_reload_locked() { read_image(g_dev.nvram); }

}  // namespace vantor
