// The scan profiles of the send services as the device program stores them (5,980 bytes each,
// numbers little-endian, texts NUL-terminated in fixed fields), the stores that hold them, and the
// code tables between the documents' members and the profile bytes that both services share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "davuH.h"
#include "io_arena.hpp"

namespace kez::davu {

namespace profile {
// Field offsets, and text field sizes with the terminator: a text field ends where the next used
// field begins.
constexpr size_t kType = 4;
constexpr size_t kName = 8, kNameField = 168;
constexpr size_t kPrefix = 176, kPrefixField = 780;
constexpr size_t kColour = 956, kFileType = 957, kFileSize = 958, kResolution = 960, kDocumentSize = 962;
constexpr size_t kStraighten = 976, kDuplex = 978, kMultiPage = 981, kPdfA = 982, kMonoTiff = 983;
constexpr size_t kExposure = 986, kContrast = 988, kUsbMark = 991;
constexpr size_t kPassword = 3088, kPasswordField = 512;
constexpr size_t kPath = 3600, kPathField = 512;
constexpr size_t kUser = 4112, kUserField = 128;
constexpr size_t kDomain = 4240, kDomainField = 128;
constexpr size_t kUri = 4368, kUriField = 256;
constexpr size_t kCredential = 4624;
constexpr size_t kUsbPath = 4664, kUsbPathField = 260;

constexpr int kFree = 0, kSharePointJob = 7;
constexpr int kFileJpeg = 0, kFilePdf = 1, kFileTiff = 2;
}  // namespace profile

// One profile inside a store's bytes.
class Profile {
public:
    explicit Profile(uint8_t *bytes) : p_(bytes) {}
    int byte(size_t offset) const { return p_[offset]; }
    void set_byte(size_t offset, int value) { p_[offset] = (uint8_t)value; }
    int number(size_t offset) const;
    void set_number(size_t offset, int value);
    int signed16(size_t offset) const;
    int unsigned16(size_t offset) const;
    void set16(size_t offset, int value);
    // A text field: up to its first NUL, never past the field.
    std::string text(size_t offset, size_t field) const;
    // Stores a text with its NUL (the rest of the field cleared): false, nothing stored, when it
    // does not fit.
    bool set_text(size_t offset, size_t field, const char *text);
    void clear();
    void copy_from(const Profile &other);
    const uint8_t *bytes() const { return p_; }

private:
    uint8_t *p_;
};

// A profile store of a kind, read and written whole through davu_kvc_fd. Profiles hold the
// SharePoint password: the bytes are wiped when the store goes.
class ProfileStore {
public:
    ProfileStore(int kind, int profiles);
    ~ProfileStore();
    ProfileStore(const ProfileStore &) = delete;
    ProfileStore &operator=(const ProfileStore &) = delete;
    bool read();
    bool write() const;
    int size() const { return profiles_; }
    Profile at(int slot) { return Profile(bytes_.data() + size_t(slot) * kProfileSize); }

    static constexpr size_t kProfileSize = 5980;

private:
    int kind_;
    int profiles_;
    std::vector<uint8_t> bytes_;
};

// The texts of the profiles are what the bodies gave, one byte per character: a document, which is
// UTF-8, gets each byte as its character.
std::string latin1_to_utf8(const std::string &text);

// The attachment members both services write alike, allocated in the arena: the file name
// prefix, colour, file type, resolution (left out, traced, for a value with no code) and
// monochrome TIFF compression (G3, traced, for a value with no code).
dsd__AttachmentSettings *attachment_of(Arena &a, const Profile &p);
// The media size member of a profile's document size ("a4", traced, for a size with no name).
char *media_size_text(Arena &a, const Profile &p, bool any_allowed);

// ---- code tables ---------------------------------------------------------------------------------
// Each "of" function gives the document's code for a profile value, or -1 when the value has none;
// each "store" function the profile value of a document code, or -1 when the code has none.

// dd:DSColorPreference autoDetect 0, color 1, grayscale 2, monochrome 3 <-> colour 3, 2, 1, 0.
int colour_of(int colour);
int colour_store(int code);
// dd:DSFileType of a profile's file type, PDF/A and multi-page bytes; null when none.
const char *file_type_of(const Profile &p);
// Sets the file type bytes of a dd:DSFileType text; false (nothing changed) for another text.
// The send-to-USB job also sets the multi-page byte for "jpeg" (0) and the PDF types (1).
bool file_type_store(Profile &p, const char *text, bool usb);
// dd:DSImageResolution 150dpi 1, 200dpi 2, 300dpi 3, 600dpi 5 <-> 150, 200, 300, 600 dpi.
int resolution_of(int dpi);
int resolution_store(int code);
// dd:DSAttachmentSize small 0, standard 1, large 2 -> size class 8, 6, 3.
int attachment_store(int code);
// dd:MonochromeTiffCompression G3 1, G4 2 <-> 0, 1.
int mono_tiff_of(int value);
int mono_tiff_store(int code);
// dd:ScanMediaSize "a4", "letter", "legal" (and "any" where any is allowed) <-> 0, 1, 2 (25).
const char *media_size_of(int size, bool any_allowed);
int media_size_store(const char *text, bool any_allowed);
// security:CredentialType: credential type 0 and 1 -> "zq_windowsNegotiated_v1", 3 ->
// "zq_simple_v1"; back to 1 and 3.
const char *credential_of(int type);
int credential_store(const char *text);
// dsdyn:TestStatusCode of a destination test's result code; *known false for an unlisted code
// (reported as a test in progress).
int test_status_of(int result, bool *known);
// The send-to-USB exposure scale: level 1..9 <-> 2000, 1750, ... 250, 0; *known false for a level
// outside 1..9 (stored as 996) or a stored value not on the scale (reported as level 5).
int exposure_store(int level, bool *known);
int exposure_of(int stored, bool *known);

// Codes of the documents' enumerations.
enum : int {
    kEnabled = 0, kDisabled = 1,
    kOn = 0, kOff = 1,
    kSimplex = 0, kDuplex = 1,
    kPortrait = 1,
    kG3 = 1, kG4 = 2, kTiffPost6 = 5,
    kSmall = 0, kStandard = 1, kLarge = 2,
    kAutoDetect = 0, kColor = 1, kGrayscale = 2, kMonochrome = 3,
};

}  // namespace kez::davu
