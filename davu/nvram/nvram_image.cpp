// NVRAM image fields, the power file and the firmware information files.
#include "davu/nvram/nvram_image.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/paths.hpp"
#include "common/records.hpp"

namespace kez {

namespace {

constexpr const char* kNvramPath = "/datafs/nvram.bin";
constexpr const char* kPowerinfoPath = "/datafs/keznvram.bin";
constexpr const char* kFwVersionPath = "/tmp/fw_ver.txt";
constexpr const char* kFwDatePath = "/tmp/fw_verdate.txt";
constexpr const char* kFwDramPath = "/tmp/ftdram.txt";

constexpr NvramField kFields[] = {
    nvram::SC,          nvram::FlatbedCount,       nvram::MTDM,          nvram::MTDD,
    nvram::MTDY,        nvram::SerialNumber,       nvram::MultipickCount, nvram::MispickCount,
    nvram::SlowPickCount, nvram::RRV,              nvram::CAC,           nvram::CAR,
    nvram::LCDLang,     nvram::JamCount,           nvram::RollerReplaceCount, nvram::ME,
    nvram::MaintCleanVal, nvram::RollerCleanCount, nvram::AssetNumber,   nvram::Uuid,
};

// ============================================================================================
// File helpers
// ============================================================================================

// Reads up to size bytes from the start of fd; the count read, or -1 on a read error.
ssize_t read_fd(int fd, uint8_t* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, out + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

// Writes size bytes at offset 0 of fd; 0, or -1 on an error.
int write_fd(int fd, const uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += std::size_t(n);
    }
    return 0;
}

// Reads the first size bytes of an open file into out: 0, or -1 (traced) when the file holds
// fewer; out may be partly written on -1, so callers read into a scratch buffer.
int read_record_fd(const char* who, const std::string& p, int fd, uint8_t* out, std::size_t size) {
    const ssize_t got = read_fd(fd, out, size);
    if (got < 0) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", who, p.c_str(), std::strerror(errno));
        return -1;
    }
    if (std::size_t(got) < size) {
        std::fprintf(stderr, "%s: %s is short: %zd of %zu bytes\n", who, p.c_str(), got, size);
        return -1;
    }
    return 0;
}

int open_traced(const char* who, const std::string& p, int flags, mode_t mode = 0) {
    const int fd = open(p.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) std::fprintf(stderr, "%s: cannot open %s: %s\n", who, p.c_str(), std::strerror(errno));
    return fd;
}

// The whole fixed-size record at the start of a file.
int read_record(const char* who, const char* fixed, uint8_t* out, std::size_t size) {
    const std::string p = path(fixed);
    const int fd = open_traced(who, p, O_RDONLY);
    if (fd < 0) return -1;
    const int rc = read_record_fd(who, p, fd, out, size);
    close(fd);
    return rc;
}

// The first line of a text file, at most max characters, without its line end.
int read_first_line(const char* who, const char* fixed, std::size_t max, std::string& out) {
    const std::string p = path(fixed);
    const int fd = open_traced(who, p, O_RDONLY);
    if (fd < 0) return -1;
    std::string buf(max, '\0');
    const ssize_t got = read_fd(fd, reinterpret_cast<uint8_t*>(&buf[0]), max);
    close(fd);
    if (got < 0) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", who, p.c_str(), std::strerror(errno));
        return -1;
    }
    buf.resize(std::size_t(got));
    buf.resize(std::min(buf.size(), buf.find_first_of(std::string("\r\n\0", 3))));
    out = buf;
    return 0;
}

// A text field up to its first NUL, at most max characters.
std::string text_field(const nvramtable& image, const NvramField& f, std::size_t max) {
    const char* p = reinterpret_cast<const char*>(image.data() + f.offset);
    const std::size_t n = std::min(max, f.width);
    return std::string(p, std::find(p, p + n, '\0'));
}

}  // namespace

// ============================================================================================
// NVRAM image
// ============================================================================================

const NvramField* nvram_fields(std::size_t* n) {
    if (n != nullptr) *n = sizeof kFields / sizeof kFields[0];
    return kFields;
}

uint32_t nvram_get(const nvramtable& image, const NvramField& field) {
    const uint8_t* p = image.data() + field.offset;
    switch (field.width) {
    case 1:
        return p[0];
    case 2:
        return le16(p);
    case 4:
        return le32(p);
    default:
        return 0;
    }
}

void nvram_set(nvramtable& image, const NvramField& field, uint32_t value) {
    uint8_t* p = image.data() + field.offset;
    switch (field.width) {
    case 1:
        p[0] = uint8_t(value);
        break;
    case 2:
        put_le16(p, uint16_t(value));
        break;
    case 4:
        put_le32(p, value);
        break;
    default:
        break;
    }
}

std::string nvram_serial_number(const nvramtable& image) {
    return text_field(image, nvram::SerialNumber, nvram::SerialNumber.width);
}

std::string nvram_asset_number(const nvramtable& image) {
    return text_field(image, nvram::AssetNumber, nvram::AssetNumber.width - 1);
}

int nvram_set_asset_number(nvramtable& image, const std::string& text) {
    const std::size_t n = std::min(text.size(), text.find('\0'));
    if (n > nvram::AssetNumber.width - 1) return -1;
    uint8_t* p = image.data() + nvram::AssetNumber.offset;
    std::memset(p, 0, nvram::AssetNumber.width);
    std::memcpy(p, text.data(), n);
    return 0;
}

std::string nvram_uuid(const nvramtable& image) {
    return text_field(image, nvram::Uuid, nvram::Uuid.width);
}

int read_nvram(nvramtable& image) {
    nvramtable scratch;
    if (read_record(__func__, kNvramPath, scratch.data(), scratch.size()) != 0) return -1;
    image = scratch;
    return 0;
}

int write_nvram(const nvramtable& image) {
    // Rewritten in place at its full size: readers that take no lock never see it shortened.
    const std::string p = path(kNvramPath);
    const int fd = open_traced(__func__, p, O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return -1;
    int rc = write_fd(fd, image.data(), image.size());
    if (rc != 0) std::fprintf(stderr, "%s: cannot write %s: %s\n", __func__, p.c_str(), std::strerror(errno));
    if (close(fd) != 0 && rc == 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", __func__, p.c_str(), std::strerror(errno));
        rc = -1;
    }
    return rc;
}

std::string read_service_id(const nvramtable& image) {
    const unsigned year = nvram_get(image, nvram::MTDY);
    const unsigned month = nvram_get(image, nvram::MTDM);
    const unsigned day = nvram_get(image, nvram::MTDD);
    const unsigned yy = year == 0 ? 0 : year + 10;
    const unsigned ddd = (month == 0 ? 0 : (month - 1) * 30) + std::min(day, 30u);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u%03u", yy, ddd);
    return buf;
}

// ============================================================================================
// Power file
// ============================================================================================

int read_powerinfo(powerinfo& info) {
    uint8_t raw[kPowerinfoSize];
    if (read_record(__func__, kPowerinfoPath, raw, sizeof raw) != 0) return -1;
    info.autoOffInfo = le32(raw);
    info.reserved4 = le32(raw + 4);
    info.timeToSleep_mins = le32(raw + 8);
    info.autoOffSetting_mins = le32(raw + 12);
    return 0;
}

int read_AutoOffInfo(uint32_t& word) {
    uint8_t raw[kPowerinfoSize];
    if (read_record(__func__, kPowerinfoPath, raw, sizeof raw) != 0) return -1;
    word = le32(raw);
    return 0;
}

int write_AutoOffInfo(uint32_t word) {
    const std::string p = path(kPowerinfoPath);
    const int fd = open_traced(__func__, p, O_RDWR);
    if (fd < 0) return -1;
    uint8_t raw[kPowerinfoSize];
    int rc = read_record_fd(__func__, p, fd, raw, sizeof raw);
    if (rc == 0) {
        put_le32(raw, word);
        rc = write_fd(fd, raw, 4);
        if (rc != 0) std::fprintf(stderr, "%s: cannot write %s: %s\n", __func__, p.c_str(), std::strerror(errno));
    }
    if (close(fd) != 0 && rc == 0) rc = -1;
    return rc;
}

// ============================================================================================
// Firmware information files
// ============================================================================================

int read_FW_version(std::string& out) { return read_first_line(__func__, kFwVersionPath, 127, out); }

int read_FW_date(std::string& out) { return read_first_line(__func__, kFwDatePath, 127, out); }

int read_FW_dram_size(std::string& out) { return read_first_line(__func__, kFwDramPath, 15, out); }

}  // namespace kez
