// NVRAM image layout, the service identifier, and the image, power and firmware files under a
// temporary root: whole records, short and missing files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/paths.hpp"
#include "davu/nvram/nvram_image.hpp"
#include "files.hpp"
#include "temp_root.hpp"

namespace {

// ============================================================================================
// Fixture: a private root with /datafs and /tmp
// ============================================================================================

class NvramFiles : public ::testing::Test {
protected:
    // The old value is copied into a string before setenv, because setenv may invalidate the
    // pointer that getenv returned. had_root_ keeps an unset variable apart from one that was set
    // to an empty text, so that TearDown can restore either state.
    void SetUp() override {
        const char* old = std::getenv("KEZ_ROOT");
        had_root_ = old != nullptr;
        if (had_root_) old_root_ = old;
        setenv("KEZ_ROOT", root_.path().c_str(), 1);
    }
    void TearDown() override {
        if (had_root_)
            setenv("KEZ_ROOT", old_root_.c_str(), 1);
        else
            unsetenv("KEZ_ROOT");
    }

    // A failed ASSERT in this helper leaves only the helper. The calling test goes on and will
    // then usually fail at its next read.
    static void put(const char* fixed, const std::string& bytes) {
        ASSERT_TRUE(kez::test::write_file(kez::path(fixed), bytes)) << fixed;
    }
    static std::string get(const char* fixed) { return kez::test::read_file(kez::path(fixed)); }

    // As a member, the temporary root exists before SetUp reads its path and is destroyed after
    // TearDown has restored the environment. GoogleTest builds a new fixture object for each test,
    // so no file carries over from one test to the next.
    kez::test::TempRoot root_ = kez::test::TempRoot({"/datafs", "/tmp"}, "kez_nvram");
    std::string old_root_;
    bool had_root_ = false;
};

// An image whose byte i is (i * 7 + 3) mod 256, so that every field has its own bytes.
std::string pattern(std::size_t n) {
    // Because 7 is odd, 256 neighbouring bytes all differ; after that the pattern repeats. Byte 0
    // is 3, byte 1 is 10, and byte 76 is 535 mod 256 = 23. A read at a shifted offset therefore
    // gives another value.
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 7 + 3) & 0xFF);
    return s;
}

// Independent little-endian reader to check the library against. In the pattern, offset 0 with
// width 2 gives 3 + 10 * 256 = 2563. The width may be at most 4, since a shift by 32 bits or more
// is undefined for uint32_t.
uint32_t le_at(const std::string& b, std::size_t off, std::size_t width) {
    uint32_t v = 0;
    // The cast to uint8_t comes first because char may be signed: a byte such as 0xD0 would
    // otherwise widen to 0xFFFFFFD0 and set the higher bytes of the result.
    for (std::size_t i = 0; i < width; ++i) v |= uint32_t(uint8_t(b[off + i])) << (8 * i);
    return v;
}

// Needs at least kNvramSize bytes, as the copy does not look at the length of the text; further
// bytes are ignored.
kez::nvramtable image_of(const std::string& bytes) {
    kez::nvramtable img{};
    std::copy(bytes.begin(), bytes.begin() + kez::kNvramSize, img.begin());
    return img;
}

// ============================================================================================
// Layout
// ============================================================================================

struct FieldCase {
    // A reference to the library's own descriptor. The offset and width next to it are written out
    // by hand, so that an edited descriptor shows up as a difference.
    const kez::NvramField& field;
    std::size_t offset;
    std::size_t width;
};

// The rows stand in ascending offset order and in the order of nvram_fields, and the layout test
// relies on both. Gaps are allowed: bytes 4 to 7 belong to no row. A new field needs its row at
// the matching position. The last row ends at 241 + 36 = 277, inside the 288 bytes of the image.
const FieldCase kLayout[] = {
    {kez::nvram::SC, 0, 4},
    {kez::nvram::FlatbedCount, 8, 4},
    {kez::nvram::MTDM, 12, 1},
    {kez::nvram::MTDD, 13, 1},
    {kez::nvram::MTDY, 14, 1},
    {kez::nvram::SerialNumber, 25, 10},
    {kez::nvram::MultipickCount, 54, 2},
    {kez::nvram::MispickCount, 56, 2},
    {kez::nvram::SlowPickCount, 58, 2},
    {kez::nvram::RRV, 60, 4},
    {kez::nvram::CAC, 64, 4},
    {kez::nvram::CAR, 68, 4},
    {kez::nvram::LCDLang, 76, 4},
    {kez::nvram::JamCount, 80, 2},
    {kez::nvram::RollerReplaceCount, 84, 2},
    {kez::nvram::ME, 86, 1},
    {kez::nvram::MaintCleanVal, 162, 2},
    {kez::nvram::RollerCleanCount, 166, 2},
    {kez::nvram::AssetNumber, 176, 64},
    {kez::nvram::Uuid, 241, 36},
};

TEST(NvramLayout, EveryFieldAtItsOffset) {
    std::size_t n = 0;
    const kez::NvramField* all = kez::nvram_fields(&n);
    // Fatal on purpose: the loop below indexes kLayout up to n, so a longer library list would
    // read past the table.
    ASSERT_EQ(n, std::size(kLayout));
    for (std::size_t i = 0; i < n; ++i) {
        const FieldCase& c = kLayout[i];
        SCOPED_TRACE(c.field.name);
        EXPECT_EQ(c.field.offset, c.offset);
        EXPECT_EQ(c.field.width, c.width);
        EXPECT_EQ(all[i].offset, c.offset);
        EXPECT_LE(c.offset + c.width, kez::kNvramSize);
        if (i > 0) {
            // Comparing with the row before is enough because the rows are sorted. MispickCount at
            // 56, for instance, begins exactly where MultipickCount ends, at 54 + 2.
            EXPECT_GE(c.offset, kLayout[i - 1].offset + kLayout[i - 1].width);  // no overlap
        }
    }
}

TEST(NvramLayout, FieldsReadLittleEndianAndWriteOnlyTheirBytes) {
    const std::string bytes = pattern(kez::kNvramSize);
    const kez::nvramtable img = image_of(bytes);
    for (const FieldCase& c : kLayout) {
        // The numeric accessors work on 32-bit values, so the three text fields, 10, 64 and 36
        // bytes wide, are left to the text test.
        if (c.width > 4) continue;
        SCOPED_TRACE(c.field.name);
        EXPECT_EQ(kez::nvram_get(img, c.field), le_at(bytes, c.offset, c.width));

        kez::nvramtable changed = img;
        // The four bytes of this value all differ, so that a swapped byte order or a wrong width
        // becomes visible.
        kez::nvram_set(changed, c.field, 0xA1B2C3D4u);
        // The part of the value that fits the field: width 1 keeps 0xD4, width 2 keeps 0xC3D4.
        // Width 4 has its own branch because shifting a 32-bit 1 by 32 is undefined.
        const uint32_t mask = c.width == 4 ? 0xFFFFFFFFu : (1u << (8 * c.width)) - 1;
        EXPECT_EQ(kez::nvram_get(changed, c.field), 0xA1B2C3D4u & mask);
        EXPECT_EQ(changed[c.offset], 0xD4);
        for (std::size_t i = 0; i < kez::kNvramSize; ++i) {
            if (i < c.offset || i >= c.offset + c.width) {
                ASSERT_EQ(changed[i], img[i]) << i;
            }
        }
    }
}

TEST(NvramLayout, TextFields) {
    kez::nvramtable img{};
    const std::string serial = "KQ12345678";
    const std::string uuid = "1A2B3C4D-0000-1111-2222-AABBCCDDEEFF";
    std::copy(serial.begin(), serial.end(), img.begin() + 25);
    std::copy(uuid.begin(), uuid.end(), img.begin() + 241);
    // 35 is 25 + 10 and 277 is 241 + 36, the first byte after each text. A reader that looked for
    // a NUL instead of stopping at the field's width would return these letters too.
    img[35] = 'X';  // the byte after the serial belongs to no text
    img[277] = 'Y';
    EXPECT_EQ(kez::nvram_serial_number(img), serial);
    EXPECT_EQ(kez::nvram_uuid(img), uuid);  // as stored, not lower-cased

    EXPECT_EQ(kez::nvram_set_asset_number(img, "ASSET-7"), 0);
    EXPECT_EQ(kez::nvram_asset_number(img), "ASSET-7");
    // The length 8 is given explicitly so that the terminating NUL after the seven characters is
    // compared as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&img[176]), 8), std::string("ASSET-7\0", 8));

    // The field has 64 bytes and the last one is kept for the NUL, so 63 characters is the longest
    // text taken. Its terminator lands at 176 + 63 = 239.
    const std::string a63(63, 'a');
    EXPECT_EQ(kez::nvram_set_asset_number(img, a63), 0);
    EXPECT_EQ(kez::nvram_asset_number(img), a63);
    EXPECT_EQ(img[239], 0);
    EXPECT_EQ(kez::nvram_set_asset_number(img, "short"), 0);  // the old tail is cleared
    // "short" fills bytes 176 to 180, so everything from 181 to the end of the field at 239 has to
    // be zero, with none of the 63 letters left.
    EXPECT_TRUE(std::all_of(img.begin() + 181, img.begin() + 240, [](uint8_t b) { return b == 0; }));

    const kez::nvramtable before = img;
    // One character too many is refused as a whole: no cut text is stored, and the image stays
    // byte for byte the same.
    EXPECT_EQ(kez::nvram_set_asset_number(img, std::string(64, 'b')), -1);
    EXPECT_EQ(img, before);

    // A full 64-byte asset field without a NUL still reads as at most 63 characters.
    std::fill(img.begin() + 176, img.begin() + 240, 'z');
    EXPECT_EQ(kez::nvram_asset_number(img), std::string(63, 'z'));
}

TEST(NvramLayout, ServiceIdentifier) {
    // The text is the year part followed by a day count of at least three digits. Year 14 gives
    // 24, while year 0 gives 00 rather than 10. Months count 30 days: month 3, day 15 is 2 * 30 +
    // 15 = 075, and month 0 adds nothing, like month 1. For 255, 255, 255 the parts are 265 and
    // 254 * 30 + 30 = 7650.
    const struct {
        uint8_t year, month, day;
        const char* expect;
    } cases[] = {
        {14, 3, 15, "24075"}, {0, 3, 15, "00075"}, {14, 0, 15, "24015"}, {14, 1, 0, "24000"},
        {14, 12, 31, "24360"},  // days above 30 count as 30
        {99, 13, 40, "109390"},  // bytes outside real dates keep their digits
        {255, 255, 255, "2657650"},
    };
    for (const auto& c : cases) {
        kez::nvramtable img{};
        // The date is stored as month, day, year from byte 12 on, the places of MTDM, MTDD and
        // MTDY in kLayout.
        img[14] = c.year;
        img[12] = c.month;
        img[13] = c.day;
        EXPECT_EQ(kez::read_service_id(img), c.expect) << int(c.year) << "/" << int(c.month) << "/" << int(c.day);
    }
}

// ============================================================================================
// Image file
// ============================================================================================

TEST_F(NvramFiles, ReadsAndWritesTheWholeImage) {
    const std::string bytes = pattern(kez::kNvramSize);
    put("/datafs/nvram.bin", bytes);
    kez::nvramtable img{};
    ASSERT_EQ(kez::read_nvram(img), 0);
    EXPECT_EQ(img, image_of(bytes));
    EXPECT_EQ(kez::nvram_get(img, kez::nvram::LCDLang), le_at(bytes, 76, 4));

    // Extra bytes after the image are not part of it.
    put("/datafs/nvram.bin", bytes + "tail");
    kez::nvramtable again{};
    ASSERT_EQ(kez::read_nvram(again), 0);
    EXPECT_EQ(again, img);

    // Writing replaces the image at full size, also over a file that was not there.
    unlink(kez::path("/datafs/nvram.bin").c_str());
    // The image is changed before it is written, so the check below proves that the file holds the
    // new contents and not those of an earlier step.
    kez::nvram_set(img, kez::nvram::CAC, 123456);
    ASSERT_EQ(kez::write_nvram(img), 0);
    const std::string written = get("/datafs/nvram.bin");
    ASSERT_EQ(written.size(), kez::kNvramSize);
    EXPECT_EQ(le_at(written, 64, 4), 123456u);
    kez::nvramtable back{};
    ASSERT_EQ(kez::read_nvram(back), 0);
    EXPECT_EQ(back, img);
}

TEST_F(NvramFiles, ShortOrMissingImageIsAnErrorAndLeavesTheImage) {
    kez::nvramtable img;
    // A non-zero filler, so that a failing read which cleared the image or copied the bytes it did
    // get would be noticed.
    img.fill(0x5A);
    const kez::nvramtable before = img;
    // A missing file and an empty one are different errors: the empty file opens and is then
    // reported with the 0 bytes it gave. One byte less than the full record is refused like an
    // empty file.
    const struct {
        const char* what;
        bool present;
        std::size_t size;
        const char* message;
    } cases[] = {
        {"missing", false, 0, "cannot open"},
        {"empty", true, 0, "is short: 0 of 288 bytes"},
        {"one byte short", true, kez::kNvramSize - 1, "is short: 287 of 288 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is ignored because the file does not exist in the first round.
        unlink(kez::path("/datafs/nvram.bin").c_str());
        if (c.present) put("/datafs/nvram.bin", pattern(c.size));
        testing::internal::CaptureStderr();
        EXPECT_EQ(kez::read_nvram(img), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("nvram.bin"), std::string::npos) << err;
        EXPECT_EQ(img, before);
    }
    // No /datafs at all: the write fails instead of creating anything elsewhere.
    unlink(kez::path("/datafs/nvram.bin").c_str());
    // rmdir removes only an empty directory, so the image file has to be deleted first.
    ASSERT_EQ(rmdir(root_.at("/datafs").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kez::write_nvram(img), -1);
    // The text is dropped, but the call is needed to end the capture started above.
    testing::internal::GetCapturedStderr();
    root_.mkdir("/datafs");
}

// ============================================================================================
// Power file
// ============================================================================================

TEST_F(NvramFiles, PowerFileFieldsAndAutoOffWord) {
    std::string raw(16, '\0');
    // The words are laid down lowest byte first. The second one is not checked by name; it serves
    // to show that rewriting the first word leaves its neighbours alone.
    const uint32_t words[4] = {0x01020304u, 0xDEADBEEFu, 15, 240};
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i) raw[w * 4 + i] = char((words[w] >> (8 * i)) & 0xFF);
    put("/datafs/keznvram.bin", raw);

    kez::powerinfo info{};
    ASSERT_EQ(kez::read_powerinfo(info), 0);
    EXPECT_EQ(info.autoOffInfo, 0x01020304u);
    EXPECT_EQ(info.timeToSleep_mins, 15u);
    EXPECT_EQ(info.autoOffSetting_mins, 240u);
    uint32_t word = 0;
    ASSERT_EQ(kez::read_AutoOffInfo(word), 0);
    EXPECT_EQ(word, 0x01020304u);

    ASSERT_EQ(kez::write_AutoOffInfo(0xCAFE0001u), 0);
    const std::string after = get("/datafs/keznvram.bin");
    ASSERT_EQ(after.size(), 16u);
    EXPECT_EQ(le_at(after, 0, 4), 0xCAFE0001u);
    // Bytes 4 to 15 are compared as a block with the original: replacing the first word must not
    // disturb the other three.
    EXPECT_EQ(after.substr(4), raw.substr(4));
}

TEST_F(NvramFiles, ShortOrMissingPowerFileIsAnError) {
    testing::internal::CaptureStderr();
    // 77 and the numbers 1 to 4 are markers. After all the failing calls they must still be there,
    // which shows that an error writes nothing into the caller's variables.
    uint32_t word = 77;
    kez::powerinfo info{1, 2, 3, 4};
    EXPECT_EQ(kez::read_AutoOffInfo(word), -1);
    EXPECT_EQ(kez::read_powerinfo(info), -1);
    EXPECT_EQ(kez::write_AutoOffInfo(5), -1);
    EXPECT_EQ(access(kez::path("/datafs/keznvram.bin").c_str(), F_OK), -1);  // not created

    // One byte less than the four words need. The write is refused too, although its own word
    // would fit, and it must not pad or cut the file.
    const std::string short_file(15, '\x11');
    put("/datafs/keznvram.bin", short_file);
    EXPECT_EQ(kez::read_AutoOffInfo(word), -1);
    EXPECT_EQ(kez::read_powerinfo(info), -1);
    EXPECT_EQ(kez::write_AutoOffInfo(5), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("keznvram.bin is short: 15 of 16 bytes"), std::string::npos) << err;
    EXPECT_EQ(get("/datafs/keznvram.bin"), short_file);
    EXPECT_EQ(word, 77u);
    EXPECT_EQ(info.timeToSleep_mins, 3u);
}

// ============================================================================================
// Firmware information files
// ============================================================================================

TEST_F(NvramFiles, FirmwareTexts) {
    // The text ends at the first carriage return or line feed, or at the limit of its reader: 200
    // letters come back as 127 for the version, and 20 digits as 15 for the memory size. An empty
    // file counts as success with an empty text.
    const struct {
        const char* fixed;
        int (*read)(std::string&);
        std::string content;
        std::string expect;
    } cases[] = {
        {"/tmp/fw_ver.txt", kez::read_FW_version, "1.02.0034\n", "1.02.0034"},
        {"/tmp/fw_ver.txt", kez::read_FW_version, "no line end", "no line end"},
        {"/tmp/fw_ver.txt", kez::read_FW_version, std::string(200, 'v'), std::string(127, 'v')},
        {"/tmp/fw_verdate.txt", kez::read_FW_date, "2014-05-30\r\nsecond\n", "2014-05-30"},
        {"/tmp/fw_verdate.txt", kez::read_FW_date, "", ""},
        {"/tmp/ftdram.txt", kez::read_FW_dram_size, "512\n", "512"},
        {"/tmp/ftdram.txt", kez::read_FW_dram_size, "12345678901234567890", "123456789012345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        put(c.fixed, c.content);
        // Starts with other text so that the empty date file has to clear it, not merely leave it
        // alone.
        std::string out = "old";
        ASSERT_EQ(c.read(out), 0);
        EXPECT_EQ(out, c.expect);
    }
}

TEST_F(NvramFiles, MissingFirmwareFileLeavesTheText) {
    testing::internal::CaptureStderr();
    // The fixture's root is new and this test puts no file in it, so all three readers meet a
    // missing file.
    for (auto read : {kez::read_FW_version, kez::read_FW_date, kez::read_FW_dram_size}) {
        std::string out = "kept";
        EXPECT_EQ(read(out), -1);
        EXPECT_EQ(out, "kept");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ftdram.txt"), std::string::npos) << err;
}

}  // namespace
