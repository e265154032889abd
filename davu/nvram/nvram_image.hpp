// The scanner's NVRAM image, its power file and the firmware information files.
//
// The main device program owns the 288-byte NVRAM image /datafs/nvram.bin (it is also read and
// written whole through the scanner-control library); readers here take single fields out of a
// whole image and leave every other byte as read. The power timings live in the 16-byte file
// /datafs/keznvram.bin; the firmware version, date and DRAM size are small text files under /tmp.
//
// Routines that touch a file return 0, or -1 (with a trace on stderr) when the file cannot be
// opened or does not hold the whole record; on -1 the output is left unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/identity.hpp"

namespace kez {

// ============================================================================================
// NVRAM image
// ============================================================================================

constexpr std::size_t kNvramSize = KEZ_NVRAM_SIZE;  // 288
using nvramtable = std::array<uint8_t, kNvramSize>;

// One field of the image: its byte offset and width (1, 2 or 4 for little-endian unsigned
// numbers, the byte count for texts).
struct NvramField {
    const char* name;
    std::size_t offset;
    std::size_t width;
};

namespace nvram {
constexpr NvramField SC{"ADF image count", 0, 4};  // the roller rules' SC
constexpr NvramField FlatbedCount{"flatbed image count", 8, 4};
constexpr NvramField MTDM{"MTDM", 12, 1};  // manufacture month
constexpr NvramField MTDD{"MTDD", 13, 1};  // manufacture day
constexpr NvramField MTDY{"MTDY", 14, 1};  // manufacture year, 0 = not set
constexpr NvramField SerialNumber{"serial number", 25, 10};  // not terminated
constexpr NvramField MultipickCount{"multipick events", 54, 2};
constexpr NvramField MispickCount{"mispick events", 56, 2};
constexpr NvramField SlowPickCount{"slow-pick events", 58, 2};
constexpr NvramField RRV{"RRV", 60, 4};  // images between roller replacements
constexpr NvramField CAC{"CAC", 64, 4};  // ADF image count at the last roller cleaning
constexpr NvramField CAR{"CAR", 68, 4};  // ADF image count at the last roller replacement
constexpr NvramField LCDLang{"LCDLang", 76, 4};  // panel language code
constexpr NvramField JamCount{"jam events", 80, 2};
constexpr NvramField RollerReplaceCount{"roller replace count", 84, 2};
constexpr NvramField ME{"ME", 86, 1};
constexpr NvramField MaintCleanVal{"MaintCleanVal", 162, 2};  // images between roller cleanings
constexpr NvramField RollerCleanCount{"roller clean count", 166, 2};
constexpr NvramField AssetNumber{"asset number", 176, 64};  // NUL-terminated, at most 63 chars
constexpr NvramField Uuid{"UUID", KEZ_NVRAM_UUID_OFFSET, KEZ_NVRAM_UUID_LEN};  // 241, 36 characters
}  // namespace nvram

// Every field above, in offset order.
const NvramField* nvram_fields(std::size_t* n);

// A numeric field (width 1, 2 or 4); 0 for a text field.
uint32_t nvram_get(const nvramtable& image, const NvramField& field);
// Stores a numeric field, cut to its width; a text field is left alone.
void nvram_set(nvramtable& image, const NvramField& field, uint32_t value);

// The ten serial-number characters (up to the first NUL, if any).
std::string nvram_serial_number(const nvramtable& image);
// The asset number (up to its NUL, at most 63 characters).
std::string nvram_asset_number(const nvramtable& image);
// Stores an asset number NUL-filled over its 64 bytes; -1 (image unchanged) when it is longer
// than 63 characters.
int nvram_set_asset_number(nvramtable& image, const std::string& text);
// The 36 UUID characters as stored (up to the first NUL, if any).
std::string nvram_uuid(const nvramtable& image);

// The whole image of /datafs/nvram.bin.
int read_nvram(nvramtable& image);
// Writes the whole image to /datafs/nvram.bin in place (created when missing).
int write_nvram(const nvramtable& image);

// The service identifier: "%02d" of MTDY + 10 (0 when MTDY is 0), then "%03d" of
// (MTDM - 1) x 30 (0 when MTDM is 0) + min(MTDD, 30). Year 14, month 3, day 15 give "24075".
// Bytes outside real dates give more digits (up to seven in all); they are kept as they are.
std::string read_service_id(const nvramtable& image);

// ============================================================================================
// Power file
// ============================================================================================

constexpr std::size_t kPowerinfoSize = 16;

// /datafs/keznvram.bin, little-endian.
struct powerinfo {
    uint32_t autoOffInfo;          // 0: auto-off information word
    uint32_t reserved4;            // 4: not used here
    uint32_t timeToSleep_mins;     // 8: power-save time in minutes
    uint32_t autoOffSetting_mins;  // 12: auto-off time in minutes
};

// The whole power file.
int read_powerinfo(powerinfo& info);
// The auto-off information word at offset 0.
int read_AutoOffInfo(uint32_t& word);
// Rewrites the word at offset 0 of an existing, whole power file; the other bytes stay.
int write_AutoOffInfo(uint32_t word);

// ============================================================================================
// Firmware information files
// ============================================================================================

// The first line of /tmp/fw_ver.txt (at most 127 characters, line end dropped).
int read_FW_version(std::string& out);
// The first line of /tmp/fw_verdate.txt (at most 127 characters).
int read_FW_date(std::string& out);
// The first line of /tmp/ftdram.txt (at most 15 characters).
int read_FW_dram_size(std::string& out);

}  // namespace kez
