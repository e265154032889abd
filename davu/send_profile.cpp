#include "send_profile.hpp"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

#include "common/records.hpp"
#include "library_state.hpp"
#include "platform/kvcc/kvcc.h"

namespace kez::davu {

int Profile::number(size_t offset) const
{
    return (int)kez::le32(p_ + offset);
}

void Profile::set_number(size_t offset, int value)
{
    kez::put_le32(p_ + offset, (uint32_t)value);
}

int Profile::signed16(size_t offset) const
{
    return (int16_t)(uint16_t)(p_[offset] | p_[offset + 1] << 8);
}

int Profile::unsigned16(size_t offset) const
{
    return p_[offset] | p_[offset + 1] << 8;
}

void Profile::set16(size_t offset, int value)
{
    p_[offset] = (uint8_t)(value & 0xFF);
    p_[offset + 1] = (uint8_t)((value >> 8) & 0xFF);
}

std::string Profile::text(size_t offset, size_t field) const
{
    const char *s = reinterpret_cast<const char *>(p_ + offset);
    return std::string(s, strnlen(s, field));
}

bool Profile::set_text(size_t offset, size_t field, const char *text)
{
    const size_t n = text ? std::strlen(text) : 0;
    if (n + 1 > field)
        return false;
    std::memset(p_ + offset, 0, field);
    std::memcpy(p_ + offset, text, n);
    return true;
}

void Profile::clear()
{
    OPENSSL_cleanse(p_, ProfileStore::kProfileSize);
}

void Profile::copy_from(const Profile &other)
{
    std::memcpy(p_, other.p_, ProfileStore::kProfileSize);
}

ProfileStore::ProfileStore(int kind, int profiles)
    : kind_(kind), profiles_(profiles), bytes_(kProfileSize * size_t(profiles), 0)
{
}

ProfileStore::~ProfileStore()
{
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

bool ProfileStore::read()
{
    return kvcc_read_H1_profile(davu_kvc_fd.load(), bytes_.data(), (int)bytes_.size(), kind_) == 0;
}

bool ProfileStore::write() const
{
    return kvcc_write_H1_profile(davu_kvc_fd.load(), bytes_.data(), (int)bytes_.size(), kind_) == 0;
}

std::string latin1_to_utf8(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += (char)c;
        } else {
            out += (char)(0xC0 | c >> 6);
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

struct Pair {
    int code;
    int value;
};

int value_of(const Pair *rows, size_t n, int code)
{
    for (size_t i = 0; i < n; ++i)
        if (rows[i].code == code)
            return rows[i].value;
    return -1;
}

int code_of(const Pair *rows, size_t n, int value)
{
    for (size_t i = 0; i < n; ++i)
        if (rows[i].value == value)
            return rows[i].code;
    return -1;
}

const Pair kColours[] = {{kAutoDetect, 3}, {kColor, 2}, {kGrayscale, 1}, {kMonochrome, 0}};
const Pair kResolutions[] = {{1, 150}, {2, 200}, {3, 300}, {5, 600}};
const Pair kAttachments[] = {{kSmall, 8}, {kStandard, 6}, {kLarge, 3}};
const Pair kMonoTiff[] = {{kG3, 0}, {kG4, 1}};
const Pair kTestStatus[] = {{0, 0}, {10, 304}, {14, 305}, {11, 306}, {4, -1}};
constexpr int kTestInProgress = 2;
const int kExposureScale[9] = {2000, 1750, 1500, 1250, 996, 750, 500, 250, 0};
constexpr int kExposureDefault = 996, kExposureLevelDefault = 5;

struct FileType {
    const char *text;
    int type;
    int pdfa;       // -1: not set
    int multipage;  // -1: not set
    int usb_multipage;
};
const FileType kFileTypes[] = {
    {"jpeg", profile::kFileJpeg, -1, -1, 0},
    {"pdf", profile::kFilePdf, 0, -1, 1},
    {"pdfa", profile::kFilePdf, 1, -1, 1},
    {"tiff", profile::kFileTiff, -1, 0, 0},
    {"mtiff", profile::kFileTiff, -1, 1, 1},
};

const char *const kMediaSizes[] = {"a4", "letter", "legal"};
constexpr int kMediaAny = 25;

}  // namespace

#define KEZ_ROWS(t) t, sizeof t / sizeof t[0]

int colour_of(int colour)
{
    return code_of(KEZ_ROWS(kColours), colour);
}

int colour_store(int code)
{
    return value_of(KEZ_ROWS(kColours), code);
}

const char *file_type_of(const Profile &p)
{
    switch (p.byte(profile::kFileType)) {
    case profile::kFileJpeg:
        return "jpeg";
    case profile::kFilePdf:
        return p.byte(profile::kPdfA) == 1 ? "pdfa" : "pdf";
    case profile::kFileTiff:
        return p.byte(profile::kMultiPage) == 1 ? "mtiff" : "tiff";
    default:
        return nullptr;
    }
}

bool file_type_store(Profile &p, const char *text, bool usb)
{
    for (const FileType &f : kFileTypes) {
        if (!text || std::strcmp(text, f.text) != 0)
            continue;
        p.set_byte(profile::kFileType, f.type);
        if (f.pdfa >= 0)
            p.set_byte(profile::kPdfA, f.pdfa);
        if (usb)
            p.set_byte(profile::kMultiPage, f.usb_multipage);
        else if (f.multipage >= 0)
            p.set_byte(profile::kMultiPage, f.multipage);
        return true;
    }
    return false;
}

int resolution_of(int dpi)
{
    return code_of(KEZ_ROWS(kResolutions), dpi);
}

int resolution_store(int code)
{
    return value_of(KEZ_ROWS(kResolutions), code);
}

int attachment_store(int code)
{
    return value_of(KEZ_ROWS(kAttachments), code);
}

int mono_tiff_of(int value)
{
    return code_of(KEZ_ROWS(kMonoTiff), value);
}

int mono_tiff_store(int code)
{
    return value_of(KEZ_ROWS(kMonoTiff), code);
}

const char *media_size_of(int size, bool any_allowed)
{
    if (size >= 0 && size < 3)
        return kMediaSizes[size];
    if (any_allowed && size == kMediaAny)
        return "any";
    return nullptr;
}

int media_size_store(const char *text, bool any_allowed)
{
    for (int k = 0; text && k < 3; ++k)
        if (std::strcmp(text, kMediaSizes[k]) == 0)
            return k;
    if (any_allowed && text && std::strcmp(text, "any") == 0)
        return kMediaAny;
    return -1;
}

const char *credential_of(int type)
{
    if (type == 0 || type == 1)
        return "zq_windowsNegotiated_v1";
    if (type == 3)
        return "zq_simple_v1";
    return nullptr;
}

int credential_store(const char *text)
{
    if (text && std::strcmp(text, "zq_windowsNegotiated_v1") == 0)
        return 1;
    if (text && std::strcmp(text, "zq_simple_v1") == 0)
        return 3;
    return -1;
}

int test_status_of(int result, bool *known)
{
    const int code = code_of(KEZ_ROWS(kTestStatus), result);
    *known = code >= 0;
    return code >= 0 ? code : kTestInProgress;
}

int exposure_store(int level, bool *known)
{
    *known = level >= 1 && level <= 9;
    return *known ? kExposureScale[level - 1] : kExposureDefault;
}

int exposure_of(int stored, bool *known)
{
    for (int k = 0; k < 9; ++k) {
        if (kExposureScale[k] == stored) {
            *known = true;
            return k + 1;
        }
    }
    *known = false;
    return kExposureLevelDefault;
}

dsd__AttachmentSettings *attachment_of(Arena &a, const Profile &p)
{
    auto *s = a.make<dsd__AttachmentSettings>();
    s->dd__FileNamePrefix = a.text(latin1_to_utf8(p.text(profile::kPrefix, profile::kPrefixField)));
    const int colour = colour_of(p.byte(profile::kColour));
    if (colour >= 0)
        s->dd__DSColorPreference_ = a.number(colour);
    if (const char *type = file_type_of(p))
        s->dd__DSFileType_ = a.text(type);
    const int resolution = resolution_of(p.unsigned16(profile::kResolution));
    if (resolution >= 0)
        s->dd__DSImageResolution_ = a.number(resolution);
    else
        std::printf("%s detect unknown resoultion %d!! Use 300 as default\n", __func__, p.unsigned16(profile::kResolution));
    int tiff = mono_tiff_of(p.byte(profile::kMonoTiff));
    if (tiff < 0) {
        std::printf("%s detect unknown tiff option %d!! Use G3 as default\n", __func__, p.byte(profile::kMonoTiff));
        tiff = kG3;
    }
    s->dd__MonochromeTiffCompression = a.number(tiff);
    return s;
}

char *media_size_text(Arena &a, const Profile &p, bool any_allowed)
{
    const char *size = media_size_of(p.byte(profile::kDocumentSize), any_allowed);
    if (!size) {
        std::printf("%s TBD here for byDocumentSize %d!! Use a4 as default\n", __func__, p.byte(profile::kDocumentSize));
        size = "a4";
    }
    return a.text(size);
}

}  // namespace kez::davu
