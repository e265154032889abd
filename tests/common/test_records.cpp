// Layout and wire encoding of the scanner-control records.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/records.hpp"

namespace {

// One row of the expected layout: count elements of width bytes each, starting at offset.
// ScanWindow, 4 elements of 4 bytes at 20, ends at 36, where dwPaperWidth begins.
struct Expect {
    const char* record;
    const char* field;
    std::size_t offset;
    std::size_t width;
    std::size_t count;
};

// The layout tables of the records, written out independently of the code's own tables.
const Expect kLayout[] = {
    {"ScanParam", "dwADF", 0, 4, 1}, {"ScanParam", "byInDataType", 4, 1, 1},
    {"ScanParam", "byOutDataType", 5, 1, 1}, {"ScanParam", "byInPixelBits", 6, 1, 1},
    {"ScanParam", "byOutPixelBits", 7, 1, 1}, {"ScanParam", "dwWidthPixels", 8, 4, 1},
    {"ScanParam", "dwWidthBytes", 12, 4, 1}, {"ScanParam", "wXresolution", 16, 2, 1},
    {"ScanParam", "wYresolution", 18, 2, 1}, {"ScanParam", "ScanWindow", 20, 4, 4},
    {"ScanParam", "dwPaperWidth", 36, 4, 1}, {"ScanParam", "dwPaperHeight", 40, 4, 1},
    {"ScanParam", "wXScaleRatio", 44, 2, 1}, {"ScanParam", "wYScaleRatio", 46, 2, 1},
    {"ScanParam", "byScaleRatio", 48, 1, 1}, {"ScanParam", "byRotateMode_Bottom", 49, 1, 1},
    {"ScanParam", "byRotateMode_Top", 50, 1, 1}, {"ScanParam", "byChannelDropOut", 51, 1, 1},
    {"ScanParam", "byCompression", 52, 1, 1}, {"ScanParam", "byMPSMode", 53, 1, 1},
    {"ScanParam", "wImageOutputMode", 54, 2, 1}, {"ScanParam", "dwImageProcess", 56, 4, 1},
    {"ScanParam", "byOverScanLines", 60, 1, 1}, {"ScanParam", "byGrayFromBuf1", 61, 1, 1},
    {"ScanParam", "byContrastBrightness", 62, 1, 1},
    {"ScanParam", "byHalftoneThreshold", 63, 1, 1},
    {"ScanParam", "byThresholdRandomRange", 64, 1, 1},
    {"ScanParam", "byHalftoneDitherPattern", 65, 1, 1}, {"ScanParam", "bySpecialMode", 66, 1, 1},
    {"ScanParam", "byMiscOptions", 67, 1, 1}, {"ScanParam", "byPDFType", 68, 1, 1},
    {"ScanParam", "bySharpSmooth", 69, 1, 1}, {"ScanParam", "byCTMode", 70, 1, 1},
    {"ScanParam", "byCBYUVMode", 71, 1, 1}, {"ScanParam", "dwRealLineNum", 72, 4, 1},
    {"ScanParam", "dwPipelineTestBits", 76, 4, 1}, {"ScanParam", "byFillColor", 80, 1, 3},
    {"ScanParam", "byFillGray", 83, 1, 1}, {"ScanParam", "byAutoCropSensitivity", 92, 1, 1},
    {"ScanParam", "byBlankPageSensitivity", 93, 1, 1},
    {"ScanParam", "byColorDetectSensitivity", 94, 1, 1},
    {"ScanParam", "byAutoColorDetectionMode", 95, 1, 1}, {"ScanParam", "byReserved96", 96, 1, 1},
    {"ScanParam", "byTIFType", 97, 1, 1}, {"ScanParam", "dwPageLimit", 100, 4, 1},
    {"ScanParam", "dwReserved", 108, 4, 6},
    {"BlockImageStatus", "dwLastErr", 0, 4, 1}, {"BlockImageStatus", "byFlowStatus", 6, 1, 1},
    {"BlockImageStatus", "bySide", 11, 1, 1}, {"BlockImageStatus", "wPageIndex", 12, 2, 1},
    {"BlockImageStatus", "byRecordKind", 14, 1, 1}, {"BlockImageStatus", "byValid", 15, 1, 1},
    {"BlockImageStatus", "dwPageLines", 16, 4, 1},
    {"BlockImageStatus", "dwPixelsPerLine", 20, 4, 1},
    {"BlockImageStatus", "dwLinePitch", 24, 4, 1}, {"BlockImageStatus", "dwBytesPerLine", 28, 4, 1},
    {"BlockImageStatus", "dwBankBytes", 32, 4, 1},
    {"BlockImageStatus", "dwLastBlockEffBytes", 36, 4, 1},
    {"BlockImageStatus", "dwRingBlocks", 40, 4, 1}, {"BlockImageStatus", "byColorType", 48, 1, 1},
    {"BlockImageStatus", "byDetectedColor", 49, 1, 1},
    {"BlockImageStatus", "byAutoModeByte2", 50, 1, 1}, {"BlockImageStatus", "byRotation", 51, 1, 1},
    {"BlockImageStatus", "dwAutoModeWord", 52, 4, 1}, {"BlockImageStatus", "wAutoFlags", 56, 2, 1},
    {"BlockImageStatus", "byDataCheck", 58, 1, 1},
    {"ScannerStatus", "dwLastErr", 0, 4, 1}, {"ScannerStatus", "wFWInfo", 4, 2, 1},
    {"ScannerStatus", "byFlowStatus", 6, 1, 1}, {"ScannerStatus", "byID", 7, 1, 1},
    {"ScannerStatus", "wSensorStatus", 8, 2, 1}, {"ScannerStatus", "byBurnPercent", 10, 1, 1},
    {"ScannerStatus", "byImageVariant", 14, 1, 1}, {"ScannerStatus", "byFeederFlag", 22, 1, 1},
    {"ScannerStatus", "byPowerDown", 30, 1, 1},
    {"ActionCommand", "dwSignature", 0, 4, 1}, {"ActionCommand", "byOPCode", 4, 1, 1},
    {"ActionCommand", "bySubCode", 6, 1, 1}, {"ActionCommand", "wDTQ", 8, 2, 1},
    {"ActionCommand", "dwLength", 12, 4, 1},
    {"GammaStr", "wGamma", 0, 2, 1}, {"GammaStr", "byBrightness", 2, 2, 1},
    {"GammaStr", "byContrast", 4, 2, 1}, {"GammaStr", "wHighlight", 6, 2, 1},
    {"GammaStr", "wShadow", 8, 2, 1},
};

// Picks the code's table for a record name and stores its number of entries through n. A name not
// compared here ends at the GammaStr table, so a new record needs its own line first, or its rows
// are looked up among the wrong fields.
const kez::FieldDesc* table_of(const std::string& record, std::size_t* n) {
    if (record == "ScanParam") return kez::scanparam_fields(n);
    if (record == "BlockImageStatus") return kez::blockimagestatus_fields(n);
    if (record == "ScannerStatus") return kez::scannerstatus_fields(n);
    if (record == "ActionCommand") return kez::actioncommand_fields(n);
    return kez::gammastr_fields(n);
}

// The same sizes stand again in TablesDoNotOverlap and in the template arguments of
// RoundTripIsLittleEndian; a record that changes size has to be changed in all three.
TEST(Records, SizesArePinned) {
    EXPECT_EQ(sizeof(ScanParam), 132u);
    EXPECT_EQ(sizeof(BlockImageStatus), 64u);
    EXPECT_EQ(sizeof(ScannerStatus), 32u);
    EXPECT_EQ(sizeof(ActionCommand), 16u);
    EXPECT_EQ(sizeof(GammaStr), 10u);
}

TEST(Records, EveryFieldAtItsOffset) {
    // The search runs from kLayout to the code's tables. A table entry without a row here gets no
    // comparison of its offset in this test, only the bounds, alignment and overlap checks of the
    // next one.
    for (const Expect& e : kLayout) {
        std::size_t n = 0;
        const kez::FieldDesc* t = table_of(e.record, &n);
        const kez::FieldDesc* found = nullptr;
        // The names are compared as strings because == on two char pointers would compare
        // addresses. The loop does not stop at a match, so the last entry of a repeated name would
        // be the one checked.
        for (std::size_t i = 0; i < n; ++i)
            if (std::string(t[i].name) == e.field) found = &t[i];
        // Has to be an ASSERT: the next lines dereference found.
        ASSERT_NE(found, nullptr) << e.record << "." << e.field;
        EXPECT_EQ(found->offset, e.offset) << e.record << "." << e.field;
        EXPECT_EQ(found->width, e.width) << e.record << "." << e.field;
        EXPECT_EQ(found->count, e.count) << e.record << "." << e.field;
    }
}

// The code's tables cover each record without overlap and stay inside it.
TEST(Records, TablesDoNotOverlap) {
    const char* records[] = {"ScanParam", "BlockImageStatus", "ScannerStatus", "ActionCommand",
                             "GammaStr"};
    // Same order as records above; the two arrays are read with one index.
    const std::size_t sizes[] = {132, 64, 32, 16, 10};
    for (int r = 0; r < 5; ++r) {
        std::size_t n = 0;
        const kez::FieldDesc* t = table_of(records[r], &n);
        std::vector<int> used(sizes[r], 0);
        for (std::size_t i = 0; i < n; ++i) {
            // One past the field's last byte: byFillColor at 80 with 3 elements of 1 byte gives
            // 83, the offset of byFillGray.
            const std::size_t end = t[i].offset + t[i].width * t[i].count;
            // Stops the test before the loop below could index used past its end.
            ASSERT_LE(end, sizes[r]) << records[r] << "." << t[i].name;
            // An offset must be a multiple of the element width. In ScanParam byTIFType ends at
            // 98, yet the 4-byte dwPageLimit starts at 100, which leaves two bytes that belong to
            // no field.
            EXPECT_EQ(t[i].offset % t[i].width, 0u) << "natural alignment " << t[i].name;
            // The count is compared before it goes up, so the first field to claim a byte sees 0
            // and a second one sees 1 and fails under its own name. Bytes left at 0 are gaps and
            // are accepted.
            for (std::size_t b = t[i].offset; b < end; ++b) EXPECT_EQ(used[b]++, 0) << t[i].name;
        }
    }
}

// Fill every byte of a wire image with a distinct value, decode, encode: the bytes come back,
// and each multi-byte field reads as little-endian, not as the byte-swapped value.
template <class R, std::size_t N>
void check_round_trip(const char* record) {
    uint8_t in[N];
    // Steps of 7 modulo 256 repeat only after 256 bytes, so the values stay distinct in the
    // largest record, 132 bytes. The first zero would come at index 217, so a covered byte that
    // gets lost and written as zero cannot pass as the original.
    for (std::size_t i = 0; i < N; ++i) in[i] = uint8_t(0x11 + i * 7);
    std::size_t n = 0;
    const kez::FieldDesc* t = table_of(record, &n);
    // Bytes no field covers are written as zero.
    std::vector<int> covered(N, 0);
    // Marks the bytes of every element of every field; the comparison after encoding expects the
    // input byte where the mark is 1 and zero elsewhere.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t b = t[i].offset; b < t[i].offset + t[i].width * t[i].count; ++b)
            covered[b] = 1;
    R rec;
    kez::from_wire(in, rec);
    uint8_t out[N];
    kez::to_wire(rec, out);
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_EQ(out[i], covered[i] ? in[i] : 0) << record << " byte " << i;

    for (std::size_t i = 0; i < n; ++i) {
        // A single byte has no order: le and be would be equal and the EXPECT_NE below would fail.
        if (t[i].width == 1) continue;
        // Reads the decoded struct's own memory at the table's offset, so the table must also
        // agree with where the compiler put the field. For an array only the first element is read
        // here; the others are covered by the byte comparison above.
        const uint8_t* host = reinterpret_cast<const uint8_t*>(&rec) + t[i].offset;
        uint32_t le = 0, be = 0, got = 0;
        // Builds both readings of the same bytes. A 4-byte field at offset 0 holds 0x11, 0x18,
        // 0x1F, 0x26, which gives le 0x261F1811 and be 0x11181F26.
        for (std::size_t b = 0; b < t[i].width; ++b) {
            le |= uint32_t(in[t[i].offset + b]) << (8 * b);
            be = (be << 8) | in[t[i].offset + b];
        }
        // Two-byte fields go through a uint16_t so that the value widens correctly; any other
        // width is read as four bytes. memcpy avoids reading the struct through a pointer of
        // another type.
        if (t[i].width == 2) {
            uint16_t v;
            std::memcpy(&v, host, 2);
            got = v;
        } else {
            std::memcpy(&got, host, 4);
        }
        EXPECT_EQ(got, le) << record << "." << t[i].name;
        // Can hold for every field because the input bytes are distinct, so no field reads the
        // same in both directions.
        EXPECT_NE(got, be) << record << "." << t[i].name;
    }
}

TEST(Records, RoundTripIsLittleEndian) {
    // The second argument sizes the wire buffers and the coverage map, so it has to match the
    // record's size and not just the table's last field.
    check_round_trip<ScanParam, 132>("ScanParam");
    check_round_trip<BlockImageStatus, 64>("BlockImageStatus");
    check_round_trip<ScannerStatus, 32>("ScannerStatus");
    check_round_trip<ActionCommand, 16>("ActionCommand");
    check_round_trip<GammaStr, 10>("GammaStr");
}

TEST(Records, WsScanStartValues) {
    const auto w = kez::wire(kez::wsscan_initial_scanparam());
    ASSERT_EQ(w.size(), 132u);
    // Bytes 56 to 59 are dwImageProcess, low byte first: 0x01, 0x80, 0, 0 is 0x00008001.
    EXPECT_EQ(w[56], 0x01);
    EXPECT_EQ(w[57], 0x80);
    EXPECT_EQ(w[58], 0x00);
    EXPECT_EQ(w[59], 0x00);
    EXPECT_EQ(w[96], 1);
    EXPECT_EQ(w[52], 5);    // compression
    EXPECT_EQ(w[63], 170);  // halftone threshold
    // Offset 32 is the fourth element of ScanWindow, 20 + 3 * 4.
    EXPECT_EQ(kez::le32(&w[32]), 3510u);
    EXPECT_EQ(kez::le32(&w[112]), 79u);  // dwReserved[1]
    EXPECT_EQ(kez::le16(&w[54]), 11u);
}

TEST(Records, EsclStartValues) {
    // These start values differ from the WS-Scan ones in several fields: compression 0 against 5,
    // halftone threshold 128 against 170, byReserved96 0 against 1. The shared value is
    // dwReserved[1], 79 in both.
    const ScanParam p = kez::escl_initial_scanparam();
    EXPECT_EQ(p.dwADF, 6u);
    EXPECT_EQ(p.dwImageProcess, 1u);
    EXPECT_EQ(p.byCompression, 0);
    EXPECT_EQ(p.byHalftoneThreshold, 128);
    EXPECT_EQ(p.byBlankPageSensitivity, 2);
    EXPECT_EQ(p.byColorDetectSensitivity, 2);
    EXPECT_EQ(p.byReserved96, 0);
    EXPECT_EQ(p.dwReserved[1], 79u);
    const GammaStr g = kez::escl_initial_gammastr();
    // The gamma record is checked in its encoded form, at the five 2-byte offsets that kLayout
    // gives it.
    const auto gw = kez::wire(g);
    EXPECT_EQ(kez::le16(&gw[0]), 180);
    EXPECT_EQ(kez::le16(&gw[2]), 996);
    EXPECT_EQ(kez::le16(&gw[4]), 996);
    EXPECT_EQ(kez::le16(&gw[6]), 1482);
    EXPECT_EQ(kez::le16(&gw[8]), 101);
}

TEST(Records, ActionCommandFraming) {
    const auto w = kez::wire(kez::make_action_command(KEZ_OP_WRITE, KEZ_SUB_GAMMATABLE,
                                                      KEZ_GAMMA_BLUE, KEZ_GAMMA_TABLE_BYTES));
    // Read with kLayout: signature 0x220 at 0, operation code 0x2A at 4, sub code 12 at 6, wDTQ 4
    // at 8 and length 0x1FE, 510 bytes, at 12. Bytes 5, 7, 10 and 11 belong to no field and must
    // be zero.
    const uint8_t expect[16] = {0x20, 0x02, 0, 0, 0x2A, 0, 12, 0, 4, 0, 0, 0, 0xFE, 0x01, 0, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(w[i], expect[i]) << "byte " << i;
}

TEST(Records, BlockStatusKinds) {
    BlockImageStatus b;
    std::memset(&b, 0, sizeof b);
    // The byte counts only describe a full block and then a partly filled last one; kvce_is_error
    // is given the code alone, so they do not affect the result.
    b.dwBankBytes = 4 * 131072;
    b.dwLastErr = KVCE_BLOCK_MORE;
    b.dwLastBlockEffBytes = b.dwBankBytes;
    EXPECT_FALSE(kez::kvce_is_error(b.dwLastErr));  // middle block
    b.dwLastErr = KVCE_END_OF_SIDE;
    b.dwLastBlockEffBytes = 1000;
    EXPECT_FALSE(kez::kvce_is_error(b.dwLastErr));
    const uint32_t errors[] = {0x2001, 0x2002, 0x200D, 0x200E, 0x3004, 0x4002, 0x7006, 0x800C};
    for (uint32_t e : errors) EXPECT_TRUE(kez::kvce_is_error(e)) << std::hex << e;
    // Nonzero does not mean error: 0x2000 is none while its neighbour 0x2001 is, and the highest
    // value, 0xFFFF, is none either.
    const uint32_t not_errors[] = {0x0, 0x1005, 0x1006, 0x2000, 0xFFFF};
    for (uint32_t e : not_errors) EXPECT_FALSE(kez::kvce_is_error(e)) << std::hex << e;
}

}  // namespace
