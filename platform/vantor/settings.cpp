// The panel settings the handler library writes: the power-save and auto-off times into the power
// file /datafs/keznvram.bin, and the panel language into the NVRAM image.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "platform/vantor/vantor_state.hpp"

namespace vantor {
namespace {

const char kPowerPath[] = "/datafs/keznvram.bin";
constexpr size_t kPowerSize = 16;
constexpr size_t kLcdLangOffset = 76;

// Stores a 32-bit value at off of the power file. A missing file is made as 16 zero bytes; a
// longer one keeps its other bytes. Written beside the file and renamed over it, so that a reader
// never sees half a file.
bool power_file_put(size_t off, uint32_t value) {
    const std::string p = kez::path(kPowerPath);
    std::vector<uint8_t> data;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
        std::fclose(f);
    }
    if (data.size() < kPowerSize) data.resize(kPowerSize, 0);
    kez::put_le32(data.data() + off, value);
    const std::string tmp = p + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), p.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool lcd_language_put(uint32_t code) {
    nvram_reload_locked();
    kez::put_le32(g_dev.nvram + kLcdLangOffset, code);
    return nvram_save_locked();
}

}  // namespace

uint32_t settings_write_locked(uint8_t sub, const std::vector<uint8_t>& data) {
    const char* what = sub == KVCC_SUB_SLEEPTIME     ? "sleep time"
                       : sub == KVCC_SUB_AUTOOFFTIME ? "auto-off time"
                                                     : "panel language";
    if (data.size() != 4) {
        vlog("%s of %zu bytes refused", what, data.size());
        return KVCE_PARAM_ERR;
    }
    const uint32_t value = kez::le32(data.data());
    const uint32_t refusal = g_dev.scenario.refuse_settings;
    if (refusal != KVCE_OK) {
        vlog("%s %u refused: 0x%X", what, unsigned(value), unsigned(refusal));
        return refusal;
    }
    bool ok;
    if (sub == KVCC_SUB_SLEEPTIME)
        ok = power_file_put(8, value);
    else if (sub == KVCC_SUB_AUTOOFFTIME)
        ok = power_file_put(12, value);
    else
        ok = lcd_language_put(value);
    vlog("%s %u %s", what, unsigned(value), ok ? "written" : "not written: file error");
    return ok ? KVCE_OK : KVCE_PARAM_ERR;
}

}  // namespace vantor
