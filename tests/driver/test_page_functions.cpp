// The automatic page functions of command 38: page control (the page-info ring and the page
// length), auto crop per side, background detection with its section boundaries, and page
// analysis with the one-bit method of colour-detected pages.
#include "pipeline_fixture.hpp"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Distance from a top-side register block to its bottom-side twin: the crop block at 0x800 pairs
// with 0xA00 and the background block at 0x700 with 0x900. The loops over {0u, kBottom} rely on
// both sides sharing one layout.
constexpr unsigned kBottom = 0x200;
constexpr u32 kAutoColour = 1u << 18, kAutoCrop = 1u << 19;

// Most tests here write the driver's globals directly, call one kez_imagepipe_ function and read
// the result back from the emulated registers; a few go through cmd() and program() to cover the
// path from the command to the same registers. The globals and registers outlive a loop iteration,
// so a case must set or seed whatever it depends on.
class PageFunctions : public kez_test::PipelineStages {
protected:
    // The log is cleared after the base set-up, so writes_in() does not count the register writes
    // made while the fixture was being built.
    void SetUp() override {
        PipelineStages::SetUp();
        kemu_log_clear();
    }
    // The four values lie in the order top left, top right, bottom left, bottom right, which is
    // also the order command 53 delivers them in RecordsThroughTheCommandsReachTheBlocks.
    static void set_edges(s16 top_left, s16 top_right, s16 btm_left, s16 btm_right) {
        const s16 e[4] = {top_left, top_right, btm_left, btm_right};
        std::memcpy(m_SHEdgeInfo, e, sizeof e);
    }
    static u32 sf_reg(unsigned off) { return kemu_reg(sf(off)); }
    // Returns the masked field shifted down to bit 0, so 0x3FF0000 gives bits 16 to 25 as a plain
    // number. The mask must not be zero, because __builtin_ctz(0) is undefined.
    static u32 sf_field(unsigned off, u32 mask) {
        return (sf_reg(off) & mask) >> __builtin_ctz(mask);
    }
    // Writes logged to image-pipeline registers in [from, to).
    static size_t writes_in(unsigned from, unsigned to) {
        // Counts log entries rather than distinct registers, so two writes to one register count
        // twice. Reads are skipped, and the count runs from the last kemu_log_clear().
        size_t n = 0;
        for (size_t i = 0; i < kemu_log_count(); i++) {
            const kemu_access* a = kemu_log_at(i);
            if (a->write && a->phys >= ip(from) && a->phys < ip(to)) n++;
        }
        return n;
    }
    // A feeder job with the automatic page functions off, every flag as the intake left it.
    void clear_features() {
        // Called at the start of a case so that flags from the case before do not leak in. It
        // leaves ScanMode, the resolution, the line counts, the Y offsets and the edge record
        // alone; a test that depends on those has to set them itself.
        ImagePipeline_AUTO_CROPPING = ImagePipeline_AUTO_DESKEW = 0;
        ImagePipeline_AUTO_EDGE_ERASE = ImagePipeline_AUTO_BYPASS_SEPARATE_POINT = 0;
        ImagePipeline_IMAGEMODE_EN = ImagePipeline_LONG_PAGE_MODE_EN = ImagePipeline_CR_EN = 0;
        ImagePipeline_AUTO_COLOR_DETECTION = ImagePipeline_AUTO_BLANK_PAGE = 0;
        ImagePipeline_AUTO_THRESHOLD = ImagePipeline_AUTO_ORIENTATION = isRunAOFlow = 0;
        ImagePipelineTest_PIXEL_LUMP_EN = ImagePipelineTest_NEW_FAKE_EDGE_EN = 0;
        ImagePipelineTest_NEW_FIX_STREAKLINE_EN = ImagePipelineTest_DETECT_STREAKLINE_EP_EN = 0;
        ImagePipeline_BUF2_ONE_CH = ImagePipeline_BUF2_RGB_CH = 0;
        // The tests use 3 for the ordinary job and 2 for a one-plane job, which selects other
        // detection levels and other background record entries.
        ScanType = 3;
        dataTypefromBuf1 = 3;
        m_ScanInfo->dwPipelineTestBits = 0;
    }
};

// ---- page control ------------------------------------------------------------------------

TEST_F(PageFunctions, PageControlLengthAndRing) {
    struct Case {
        u32 lines;
        u8 crop, cr;
        u32 length;
    };
    // The length is the line count rounded up to a multiple of 6, plus 4 when auto crop or CR is
    // on. 4201 becomes 4206, then 4210 with either flag. The last case, 1 line with both flags,
    // gives 6 + 4 = 10, so the 4 is added once, not per flag.
    const Case cases[] = {{4200, 0, 0, 4200}, {4200, 1, 0, 4204}, {4201, 0, 0, 4206},
                          {4201, 1, 0, 4210}, {4201, 0, 1, 4210}, {6, 0, 0, 6},
                          {1, 1, 1, 10}};
    // The list is built before the loop body first assigns iPhysAddr, so the first pass uses the
    // fixture's own address. The second address has bit 31 set, to show that the address
    // arithmetic also holds in the upper half of the 32-bit range.
    for (u32 phys : {iPhysAddr, 0x80001234u}) {
        iPhysAddr = phys;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.lines << " crop " << int(c.crop) << " cr "
                                            << int(c.cr));
            ScanLineNumber = c.lines;
            ImagePipeline_AUTO_CROPPING = c.crop;
            ImagePipeline_CR_EN = c.cr;
            kez_imagepipe_PageControl();
            EXPECT_EQ(sf_field(0x2D8, 0xFFFF0000), c.length);
            // Registers 0x114 and 0x2F4 take the raw line count; the rounding and the extra 4 go
            // into 0x2D8 alone.
            EXPECT_EQ(sf_field(0x114, 0xFFFF), c.lines);
            EXPECT_EQ(sf_field(0x2F4, 0xFFFF), c.lines);
            // The ring base is stored as a word address, hence the shift by 2. For 0x80001234 the
            // sum is 0x80026E34 and the field holds 0x20009B8D.
            EXPECT_EQ(field(0x54C, 0x3FFFFFFF), ((phys + 0x25C00) >> 2) & 0x3FFFFFFF);
        }
    }
}

TEST_F(PageFunctions, CommandThirtyEightProgramsThePageLength) {
    ScanParam p = scan(6, 21, kAutoCrop);
    program(p);
    // Read after program(), because the command works out the line count; the expected length is
    // then derived from it with the same rounding as above, plus 4 for auto crop.
    const u32 lines = ScanLineNumber;
    EXPECT_EQ(sf_field(0x2D8, 0xFFFF0000), (lines + 5) / 6 * 6 + 4);
    EXPECT_EQ(sf_field(0x114, 0xFFFF), lines & 0xFFFF);
}

// ---- auto crop ---------------------------------------------------------------------------

TEST_F(PageFunctions, AutoCropSectionsFromTheEdges) {
    struct Case {
        const char* what;
        s16 left, right;
        u8 lump;
        u32 edges;  // +0x810
        u32 n, half_r;
    };
    // The edges move inwards by 3, and the inclusive span is cut into sections of 63: 103 to 2397
    // is 2295 pixels, or 36 x 63 + 27, giving 36 and 27 / 2 = 13. With pixel lump the right edge
    // is halved before the 3 comes off, the left stays 103, and the span is halved: 2295 / 2 =
    // 1147 = 18 x 63 + 13. The last two cases sit on either side of 126 = 2 x 63.
    const Case cases[] = {
        {"100 to 2400", 100, 2400, 0, (2397u << 16) | 103, 36, 13},
        {"100 to 2400 lumped", 100, 2400, 1, (1197u << 16) | 103, 18, 6},
        {"whole sections", 0, 131, 0, (128u << 16) | 3, 2, 0},
        {"one short", 0, 130, 0, (127u << 16) | 3, 1, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_features();
        ScanMode = 4;
        ScanXResolution = 300;
        ImagePipeline_AUTO_CROPPING = 1;
        ImagePipelineTest_PIXEL_LUMP_EN = c.lump;
        set_edges(c.left, c.right, c.left, c.right);
        kez_imagepipe_AutoCrop();
        for (unsigned b : {0u, kBottom}) {
            EXPECT_EQ(reg(0x810 + b), c.edges) << b;
            EXPECT_EQ(field(0x800 + b, 0xFF0000), c.n) << b;
            EXPECT_EQ(field(0x800 + b, 0xFF00), c.half_r) << b;
            EXPECT_EQ(field(0x800 + b, 0xFF000000), 10u) << b;
        }
    }
}

TEST_F(PageFunctions, AutoCropDetectionLevelsByMode) {
    // The three ways a side's detection can be set up. The mode picks one for each side
    // separately, so modes 8 and 9 mix Fixed and Levels, and mode 0 pairs Levels on top with
    // Flatbed below.
    enum Kind { Levels, Fixed, Flatbed };
    struct Case {
        u8 mode;
        Kind top, bottom;
    };
    const Case cases[] = {{4, Levels, Levels}, {7, Fixed, Fixed}, {8, Fixed, Levels},
                          {9, Levels, Fixed},  {0, Levels, Flatbed}, {14, Levels, Levels}};
    for (u8 one_plane : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " one plane "
                                            << int(one_plane));
            clear_features();
            // Clears the top and bottom crop blocks, so that a bit or value set by the previous
            // mode cannot satisfy this one.
            for (unsigned off = 0x800; off < 0xB00; off += 4) kemu_reg_set(ip(off), 0);
            // Different low bytes are planted in the two 0x8D4 registers to show which set-up
            // keeps them: Fixed replaces the upper three bytes and leaves this one, while Flatbed
            // overwrites all four with 0xAF.
            kemu_reg_set(ip(0x8D4), 0x11);
            kemu_reg_set(ip(0xAD4), 0x22);
            ScanMode = c.mode;
            ScanType = one_plane ? 2 : 3;
            ScanLineNumber = 5000;
            // With the reserved word at 0 the detection value falls back to 16 x 15 x 15 = 3600,
            // which is what both Fixed and Flatbed expect below.
            idwReserved0 = 0;
            ImagePipeline_AUTO_CROPPING = 1;
            set_edges(100, 2400, 110, 2390);
            kez_imagepipe_AutoCrop();
            for (unsigned b : {0u, kBottom}) {
                const Kind k = b ? c.bottom : c.top;
                SCOPED_TRACE(b ? "bottom" : "top");
                EXPECT_EQ(bit(0x800 + b, 2), 1u);
                EXPECT_EQ(bit(0x800 + b, 5), k == Flatbed ? 0u : 1u);
                EXPECT_EQ(bit(0x800 + b, 1), k == Levels ? 1u : 0u);
                EXPECT_EQ(bit(0x800 + b, 4), k == Fixed ? 1u : 0u);
                EXPECT_EQ(bit(0x800 + b, 7), k == Fixed ? 1u : 0u);
                if (k == Fixed) {
                    for (unsigned off : {0x804u, 0x808u, 0x80Cu})
                        EXPECT_EQ(reg(off + b), 3600u) << std::hex << off;
                    EXPECT_EQ(reg(0x8D4 + b), 0xF0F0F000u | (b ? 0x22u : 0x11u));
                    // The high half is the line count less 20, so 5000 lines give 4980.
                    EXPECT_EQ(reg(0x8D8 + b), (4980u << 16) | 5);
                } else if (k == Flatbed) {
                    for (unsigned off : {0x804u, 0x808u, 0x80Cu})
                        EXPECT_EQ(reg(off + b), 16u * 15 * 15) << std::hex << off;
                    EXPECT_EQ(field(0x8D0 + b, 0xFFFF0000), 175u);
                    EXPECT_EQ(reg(0x8D4 + b), 0xAFAFAFAFu);
                    EXPECT_EQ(reg(0x8D8 + b), (4980u << 16) | 5);
                } else {
                    // (bits 16-23, bits 24-31, the four bytes of +0x8D4)
                    const u32 top[2][6] = {{71, 76, 76, 63, 67, 67}, {71, 71, 71, 63, 63, 63}};
                    // The row is picked by one_plane and the table by side. For the top at
                    // ScanType 3 the 0x8D4 bytes are 76, 63, 67 and 67 from the lowest up, or
                    // 0x43433F4C. In a one-plane job the levels collapse to two numbers per side,
                    // 71 and 63 on top, 68 and 64 below.
                    const u32 btm[2][6] = {{68, 76, 74, 64, 69, 69}, {68, 68, 68, 64, 64, 64}};
                    const u32* l = (b ? btm : top)[one_plane];
                    EXPECT_EQ(field(0x8D0 + b, 0xFF0000), l[0]);
                    EXPECT_EQ(field(0x8D0 + b, 0xFF000000), l[1]);
                    EXPECT_EQ(reg(0x8D4 + b), l[2] | l[3] << 8 | l[4] << 16 | l[5] << 24);
                    EXPECT_EQ(reg(0x8D8 + b), 0xFFFF0000u);
                }
            }
        }
    }
}

// The flatbed's bottom edges come from the reference mark, and its detection value is 16 v^2.
TEST_F(PageFunctions, AutoCropFlatbedBottom) {
    struct Case {
        u16 dpi;
        u32 right;  // +0xA10 bits 16-31
        u32 n, half_r;
    };
    // P = 2560, X = 100
    const Case cases[] = {{300, 2423, 38, 15}, {600, 2351, 37, 10}, {1200, 2143, 34, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        clear_features();
        ScanMode = 0;
        ScanXResolution = c.dpi;
        ScanImagePipeLinePixel = 2560;
        iRefMarkPosX = 100;
        ImagePipeline_AUTO_CROPPING = 1;
        // The bottom edges 7 and 9 are far from the expected results, so a bottom block that
        // wrongly took them from the record would fail at once.
        set_edges(100, 2400, 7, 9);
        kez_imagepipe_AutoCrop();
        EXPECT_EQ(reg(0xA10), (c.right << 16) | 1);
        EXPECT_EQ(field(0xA00, 0xFF0000), c.n);
        EXPECT_EQ(field(0xA00, 0xFF00), c.half_r);
        EXPECT_EQ(field(0xA00, 0xFF000000), c.dpi * 10u / 300);
        EXPECT_EQ(reg(0x810), (2397u << 16) | 103) << "the top keeps its edges";
    }
    // With pixel lump the bottom edges are the record's.
    ImagePipelineTest_PIXEL_LUMP_EN = 1;
    kez_imagepipe_AutoCrop();
    // The right edge is 9 / 2 - 3 = 1 and the left is 7 + 3 = 10, the same lump rule as on the top
    // side: the right edge is halved, the left is not.
    EXPECT_EQ(reg(0xA10), ((9u / 2 - 3) << 16) | 10);

    // Zero stands for the default 15; other words are squared and multiplied by 16 in 32 bits.
    // 0x10000 therefore wraps to 0, and 0x4001 gives 0x100080010, of which the low 32 bits,
    // 0x00080010, remain.
    const struct {
        u32 reserved, v;
    } values[] = {{0, 3600}, {1, 16}, {2, 64}, {1000, 16000000}, {0x10000, 0}, {0x4001, 0x00080010}};
    ImagePipelineTest_PIXEL_LUMP_EN = 0;
    for (const auto& v : values) {
        idwReserved0 = v.reserved;
        kez_imagepipe_AutoCrop();
        EXPECT_EQ(reg(0xA04), v.v) << v.reserved;
        EXPECT_EQ(reg(0xA08), v.v) << v.reserved;
        EXPECT_EQ(reg(0xA0C), v.v) << v.reserved;
    }
}

TEST_F(PageFunctions, AutoCropOffAndTheRecordStartBit) {
    struct Case {
        const char* what;
        u8 crop, deskew;
        u16 yoffset;
        u32 target;
        u32 bit2;
    };
    // Bit 2 of 0x400 stays clear in the first case alone, where the target is 4200, the Y offset
    // is 0 and both crop and deskew are off. Each later case changes one of those conditions and
    // expects the bit set.
    const Case cases[] = {
        {"4200 straight", 0, 0, 0, 4200, 0}, {"other target", 0, 0, 0, 4201, 1},
        {"Y offset", 0, 0, 1, 4200, 1},      {"deskew", 0, 1, 0, 4200, 1},
        {"auto crop", 1, 0, 0, 4200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_features();
        ScanMode = 4;
        ImagePipeline_AUTO_CROPPING = c.crop;
        ImagePipeline_AUTO_DESKEW = c.deskew;
        ScanYOffsetLineNumber = c.yoffset;
        ScanLineNumber_Target = c.target;
        // The registers are seeded with the opposite of what is expected: the edge-erase field and
        // bits 2 and 3 are set so that their clearing shows, and bit 7 of the 0x004 register is
        // planted as the inverse of its final value.
        kemu_reg_set(ip(0x400), 0x600000);
        kemu_reg_set(ip(0x800), 0xC);
        kemu_reg_set(ip(0xA00), 0xC);
        kemu_reg_set(sf(0x004), c.crop ? 0x80 : 0);
        kemu_log_clear();
        kez_imagepipe_AutoCrop();
        EXPECT_EQ(bit(0x400, 2), c.bit2);
        EXPECT_EQ(bit(0x800, 3), 0u);
        EXPECT_EQ(bit(0xA00, 3), 0u);
        EXPECT_EQ((sf_reg(0x004) >> 7) & 1, c.crop ? 0u : 1u);
        EXPECT_EQ(bit(0x400, 19), c.crop ? 0u : 1u);
        EXPECT_EQ(field(0x400, 0x600000), 0u);
        // With auto crop off, the function clears bit 2 in both control registers and leaves the
        // rest of the top block unwritten.
        if (!c.crop) {
            EXPECT_EQ(bit(0x800, 2), 0u);
            EXPECT_EQ(bit(0xA00, 2), 0u);
            EXPECT_EQ(writes_in(0x804, 0x900), 0u) << "nothing more of the top block";
        }
    }
    // Edge erase only with a reserved word.
    for (u32 reserved : {0u, 3u}) {
        clear_features();
        ImagePipeline_AUTO_CROPPING = ImagePipeline_AUTO_EDGE_ERASE = 1;
        idwReserved0 = reserved;
        kez_imagepipe_AutoCrop();
        EXPECT_EQ(field(0x400, 0x600000), reserved ? 1u : 0u) << reserved;
    }
}

TEST_F(PageFunctions, AutoCropSeparatePointMarginsAndLongPage) {
    struct Case {
        const char* what;
        u16 dpi;
        u8 bypass, fake, longpage;
    };
    // Bypass is combined with the fake-edge flag to show that bypass wins: the top nibble of 0x884
    // ends at 0, not at the 0xF that the fake edge gives at 600 dpi.
    const Case cases[] = {{"300", 300, 0, 0, 0},
                          {"600 fake edge", 600, 0, 1, 0},
                          {"bypass", 300, 1, 1, 0},
                          {"long page", 200, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_features();
        ScanMode = 4;
        ScanXResolution = c.dpi;
        ImagePipeline_AUTO_CROPPING = 1;
        ImagePipeline_AUTO_BYPASS_SEPARATE_POINT = c.bypass;
        ImagePipelineTest_NEW_FAKE_EDGE_EN = c.fake;
        ImagePipeline_LONG_PAGE_MODE_EN = c.longpage;
        iFirstCropINTRTriggerPos = 120;
        for (unsigned b : {0u, kBottom}) {
            // All ones make cleared bits visible and let the bypass case prove that the remaining
            // bits of 0x880 are untouched. 0x8D0 starts at zero, so the trigger position can
            // appear there just from the long-page case.
            kemu_reg_set(ip(0x880 + b), 0xFFFFFFFF);
            kemu_reg_set(ip(0x884 + b), 0xFFFFFFFF);
            kemu_reg_set(ip(0x8D0 + b), 0);
        }
        kez_imagepipe_AutoCrop();
        // Both margins scale with the resolution and truncate: 10 and 3 at 300 dpi, 20 and 6 at
        // 600, and 6 and 2 at 200.
        const u32 a = c.dpi * 10u / 300, s = c.dpi * 3u / 300;
        for (unsigned b : {0u, kBottom}) {
            SCOPED_TRACE(b ? "bottom" : "top");
            EXPECT_EQ(bit(0x800 + b, 0), c.longpage);
            EXPECT_EQ(reg(0x814 + b) & 0xFFFFFFF, (100u << 16) | (c.dpi == 600 ? 40 : 20));
            EXPECT_EQ(reg(0x818 + b) & 0xFFF0FFF, (100u << 16) | 100);
            EXPECT_EQ(field(0x8D0 + b, 0xFFFF), c.longpage ? 120u : 0u);
            if (c.bypass) {
                EXPECT_EQ(bit(0x880 + b, 31), 0u);
                EXPECT_EQ(reg(0x884 + b) >> 28, 0u);
                EXPECT_EQ(reg(0x880 + b) & 0x7FFFFFFF, 0x7FFFFFFFu) << "the rest is left";
            } else {
                // Bit 7 of each byte is forced on both sides of the comparison, so just the low
                // seven bits of each margin are checked. At 300 dpi both sides come to 0x83838A8A.
                EXPECT_EQ(reg(0x880 + b) | 0x80808080,
                          0x80808080u | s << 24 | s << 16 | a << 8 | a);
                EXPECT_EQ(reg(0x884 + b) & 0xFFFF, 0xFFFFu & (0x5500u | 0xC0 | 6));
                // The upper two bits are set whenever the separate point is in use, and the fake
                // edge adds the lower two, so the nibble is 0xC or 0xF.
                EXPECT_EQ(reg(0x884 + b) >> 28, 0xCu | (c.fake ? 3u : 0u));
            }
        }
    }
}

// The edge and background records as the device program sends them (commands 53, 14, 5 and
// 6), then a feeder and a flatbed job through commands 33 and 38.
TEST_F(PageFunctions, RecordsThroughTheCommandsReachTheBlocks) {
    const s16 edges[4] = {100, 2400, 110, 2390};
    ASSERT_EQ(cmd(53, edges), 1);
    // The record holds twelve entries of 108 bytes, each ten 16-bit widths followed by 22 32-bit
    // words. Within a side the ScanType 3 entries come first and the one-plane entries 324 bytes
    // later; the bottom side starts at 648.
    std::vector<u8> bg(KEZ_BGSEGMENT_SIZE, 0);
    const u32 top_300 = 108;  // top side, colour, 300 dpi
    for (int w = 0; w < 10; w++) bg[top_300 + 2 * w] = static_cast<u8>(10 + w);
    for (u32 w = 0; w < 22; w++) {
        // The 0xCD byte has to vanish on the way to the registers, which are expected to hold just
        // the low 24 bits, such as 0x10A in 0x720.
        const u32 v = 0xCD000000u | (0x100 + w);
        std::memcpy(&bg[top_300 + 20 + 4 * w], &v, 4);
    }
    ASSERT_EQ(cmd(14, bg.data()), 1);
    const u16 offsets[6] = {30, 0, 20, 0, 0, 0};
    ASSERT_EQ(cmd(5, offsets), 1);

    program(scan(4, 21, kAutoCrop, 1u << 7));
    ASSERT_EQ(ScanXResolution, 300);
    EXPECT_EQ(reg(0x810), (2397u << 16) | 103);
    EXPECT_EQ(field(0x800, 0xFF0000), 36u);
    EXPECT_EQ(field(0x800, 0xFF00), 13u);
    EXPECT_EQ(reg(0xA10), (2387u << 16) | 113);
    EXPECT_EQ(field(0xA00, 0xFF0000), 36u);  // 2275 = 36 x 63 + 7
    EXPECT_EQ(field(0xA00, 0xFF00), 3u);
    // The top block's sections from the record: L0..L4 = 10..14, R4..R0 = 15..19.
    EXPECT_EQ(reg(0x704), (102u + 10) << 16 | 102);
    EXPECT_EQ(reg(0x718), 2398u << 16 | (2398 - 19));
    // Words 10 onwards go to 0x720 and words 0 onwards to 0x7A8, so the first register of the
    // lower block shows word 10.
    EXPECT_EQ(reg(0x720), 0x100u + 10);
    EXPECT_EQ(reg(0x7A8), 0x100u);
    EXPECT_EQ(bit(0x700, 7), 1u);
    EXPECT_EQ(sf_field(0x908, 0xFFFF), 100u);
    EXPECT_EQ(sf_field(0x908, 0x3FF0000), 1u) << "the smaller offset, 20, is within k";

    ASSERT_EQ(cmd(6, 0x00640000ul), 1);  // reference mark X = 100
    program(scan(0, 21, kAutoCrop));
    // At 300 dpi the flatbed bottom spans the pixel count less the reference mark and a further
    // 36. This is the same sum that gives 2424 from 2560 and 100 in AutoCropFlatbedBottom.
    const u32 p = ScanImagePipeLinePixel, s = p - 100 - 36;
    EXPECT_EQ(reg(0xA10), (s - 1) << 16 | 1);
    EXPECT_EQ(field(0xA00, 0xFF0000), s / 63);
    EXPECT_EQ(field(0xA00, 0xFF00), (s % 63) >> 1);
    EXPECT_EQ(writes_in(0x700, 0x800) + writes_in(0x900, 0xA00), 0u) << "no background blocks";
}

// ---- background detection ---------------------------------------------------------------

TEST_F(PageFunctions, SectionBoundariesByTheirWidths) {
    clear_features();
    kez_imagepipe_calBGSectionRange(100, 2600, 0);
    // Fixed widths of 5, 25 and 70 run in from the left and 6, 24 and 70 from the right. What lies
    // between, 200 to 2500, is split into five equal parts of 460.
    const std::array<u16, 12> fixed = {100,  105,  130,  200,  660,  1120,
                                       1580, 2040, 2500, 2570, 2594, 2600};
    EXPECT_EQ(std::vector<u16>(uBGSectRange, uBGSectRange + 12),
              std::vector<u16>(fixed.begin(), fixed.end()));

    // With the streak flag all ten widths come from the record: the bottom side's one-plane
    // entry for 300 dpi.
    ImagePipelineTest_NEW_FIX_STREAKLINE_EN = 1;
    ScanType = 2;
    ScanXResolution = 300;
    // Filling the record with 0xEE means that a width read from any other entry would be 0xEEEE
    // and throw the boundaries far out.
    std::memset(m_BGSegmentInfo, 0xEE, KEZ_BGSEGMENT_SIZE);
    const u16 widths[10] = {10, 20, 30, 40, 50, 15, 25, 35, 45, 55};  // L0..L4, R4..R0
    std::memcpy(m_BGSegmentInfo + 648 + 324 + 108, widths, sizeof widths);
    kez_imagepipe_calBGSectionRange(1000, 3000, 1);
    // Five widths are added from the left edge and five are taken off from the right, where R0 is
    // outermost: 3000 - 55 = 2945, then 2900, 2865, 2840 and 2825. The stretch from 1150 to 2825
    // belongs to none of the ten widths.
    const std::array<u16, 12> streak = {1000, 1010, 1030, 1060, 1100, 1150,
                                        2825, 2840, 2865, 2900, 2945, 3000};
    EXPECT_EQ(std::vector<u16>(uBGSectRange, uBGSectRange + 12),
              std::vector<u16>(streak.begin(), streak.end()));
}

TEST_F(PageFunctions, BackgroundBlocksByMode) {
    struct Case {
        u8 mode;
        u8 crop;
        bool top, bottom;
    };
    // Modes 4 and 12 use both sides, 5 and 13 the top, 6 and 14 the bottom. Modes 0, 7, 8 and 9
    // program neither block even with auto crop on, and the last case shows that mode 4 needs auto
    // crop.
    const Case cases[] = {{4, 1, true, true},    {12, 1, true, true},  {5, 1, true, false},
                          {13, 1, true, false},  {6, 1, false, true},  {14, 1, false, true},
                          {0, 1, false, false},  {7, 1, false, false}, {8, 1, false, false},
                          {9, 1, false, false},  {4, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " crop " << int(c.crop));
        clear_features();
        ScanMode = c.mode;
        ImagePipeline_AUTO_CROPPING = c.crop;
        set_edges(100, 2400, 200, 2300);
        kemu_reg_set(sf(0x908), 0xFFFFFFFF);
        kemu_reg_set(ip(0x004), 0xFFFFFFFF);
        // Without this, the blocks written in earlier cases would still be counted, and a
        // one-sided mode following mode 4 would seem to write both sides.
        kemu_log_clear();
        kez_imagepipe_BGDetection();
        EXPECT_EQ(writes_in(0x700, 0x800) != 0, c.top);
        EXPECT_EQ(writes_in(0x900, 0xA00) != 0, c.bottom);
        if (!c.top && !c.bottom) {
            // Even when no block is programmed, the start and skip fields are cleared, so nothing
            // from an earlier job stays in force.
            EXPECT_EQ(sf_reg(0x908) & 0x3FFFFFF, 0u);
            EXPECT_EQ(reg(0x004) & 0xFFFF, 0u);
            EXPECT_EQ(reg(0x004) >> 16, 0xFFFFu) << "only the start offset";
            continue;
        }
        EXPECT_EQ(field(0x004, 0xFFF0000), 24u);
        for (unsigned b : {0u, kBottom}) {
            if (!(b ? c.bottom : c.top)) continue;
            SCOPED_TRACE(b ? "bottom" : "top");
            const u32 left = b ? 202 : 102, right = b ? 2298 : 2398;
            // The function fills the shared uBGSectRange, so it must run again for each side just
            // before the comparison; after BGDetection() the array cannot hold both sides'
            // boundaries.
            kez_imagepipe_calBGSectionRange(left, right, b ? 1 : 0);
            // Twelve boundaries form six start and end pairs, and stepping i by 2 moves the
            // register by 4, from 0x704 to 0x718.
            for (u32 i = 0; i < 12; i += 2)
                EXPECT_EQ(reg(0x704 + b + 2 * i), u32(uBGSectRange[i + 1]) << 16 | uBGSectRange[i])
                    << i;
            // This register covers the gap between the left five sections and the right five, with
            // its lower boundary in the high half, the reverse of the section registers.
            EXPECT_EQ(reg(0x7D0 + b), u32(uBGSectRange[5]) << 16 | uBGSectRange[6]);
            EXPECT_EQ(reg(0x700 + b) & 0xFFFFFFFF, 0x08080C00u | 0x4 | 0x1);
            EXPECT_EQ(reg(0x788 + b), (18u << 16) | (10u << 8) | 0xC | 0x1);
            // The high byte scales with the resolution: 300 x 88 / 1200 = 22.
            EXPECT_EQ(reg(0x750 + b), (300u * 88 / 1200) << 24 | 1);
        }
    }
}

TEST_F(PageFunctions, OnePlaneJobInModeFiveProgramsOnlyTheTopBlock) {
    ScanParam p = scan(5, 101, kAutoCrop, 0, 2);
    program(p);
    EXPECT_EQ(ScanMode, 5);
    EXPECT_GT(writes_in(0x700, 0x800), 0u);
    EXPECT_EQ(writes_in(0x900, 0xA00), 0u);
    // Both fields are 3 here, where the ScanType 3 cases in BackgroundBlocksByMode expect 10 and
    // 18.
    EXPECT_EQ(field(0x788, 0xFF00), 3u);
    EXPECT_EQ(field(0x788, 0xFF0000), 3u);
    EXPECT_EQ(bit(0x700, 6), 1u);
}

TEST_F(PageFunctions, BackgroundStartOffset) {
    struct Case {
        const char* what;
        u8 mode;
        u16 dpi;
        u16 top_y, btm_y;
        u8 image_mode, long_page, test_bit2;
        u32 start, skip, ip_start;
    };
    // The offset is the smaller of the two in mode 4, otherwise that of the scanned side, and k is
    // a third of the resolution. The start is k, and the skip is offset - k - 1 above k, else 1:
    // 500 at 300 dpi skips 399, 201 at 600 dpi skips 0 and 200 skips 1. Image mode starts at the
    // offset itself with no skip. Test bit 2 needs long page mode to zero everything.
    const Case cases[] = {
        {"image mode: the smaller offset", 4, 300, 30, 20, 1, 0, 0, 20, 0, 200},
        {"image mode, top only", 5, 300, 30, 20, 1, 0, 0, 30, 0, 200},
        {"image mode, bottom only", 14, 300, 30, 20, 1, 0, 0, 20, 0, 200},
        {"600 dpi below k", 4, 600, 150, 300, 0, 0, 0, 200, 1, 0},
        {"600 dpi at k", 5, 600, 200, 0, 0, 0, 0, 200, 1, 0},
        {"600 dpi one above k", 5, 600, 201, 0, 0, 0, 0, 200, 0, 0},
        {"300 dpi far above k", 6, 300, 0, 500, 0, 0, 0, 100, 399, 0},
        {"test bit 2 with long page", 4, 300, 500, 500, 0, 1, 1, 0, 0, 0},
        {"test bit 2 alone", 4, 300, 500, 500, 0, 0, 1, 100, 399, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_features();
        ScanMode = c.mode;
        ScanXResolution = c.dpi;
        iTop_YOffset = c.top_y;
        iBtm_YOffset = c.btm_y;
        ImagePipeline_AUTO_CROPPING = 1;
        ImagePipeline_IMAGEMODE_EN = c.image_mode;
        ImagePipeline_LONG_PAGE_MODE_EN = c.long_page;
        m_ScanInfo->dwPipelineTestBits = c.test_bit2 ? 4u : 0u;
        kemu_reg_set(sf(0x908), 0xFFFFFFFF);
        kemu_reg_set(ip(0x004), 0xFFFFFFFF);
        kez_imagepipe_BGDetection();
        EXPECT_EQ(sf_field(0x908, 0xFFFF), c.start);
        EXPECT_EQ(sf_field(0x908, 0x3FF0000), c.skip);
        // The top six bits lie outside the start and skip fields and must survive the update.
        EXPECT_EQ(sf_reg(0x908) >> 26, 0x3Fu);
        EXPECT_EQ(field(0x004, 0xFFFF), c.ip_start);
    }
}

TEST_F(PageFunctions, StreakWordsFromTheRightEntry) {
    struct Case {
        u8 mode;
        u8 type;
        u16 dpi;
        u32 entry;  // offset of the entry in the record
    };
    // An entry's offset is 648 for the bottom side, plus 324 for a one-plane job, plus 0, 108 or
    // 216 for 600, 300 or 200 dpi.
    const Case cases[] = {{5, 3, 600, 0},         {5, 2, 300, 324 + 108},
                          {6, 3, 200, 648 + 216}, {6, 2, 600, 972}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " type " << int(c.type)
                                        << " dpi " << c.dpi);
        clear_features();
        ScanMode = c.mode;
        ScanType = c.type;
        ScanXResolution = c.dpi;
        ImagePipeline_AUTO_CROPPING = 1;
        ImagePipelineTest_NEW_FIX_STREAKLINE_EN = 1;
        ImagePipelineTest_DETECT_STREAKLINE_EP_EN = 1;
        set_edges(100, 2400, 100, 2400);
        // Every entry: widths 10 each, words tagged by entry and index with a high byte.
        for (u32 e = 0; e < 12; e++) {
            u8* entry = m_BGSegmentInfo + 108 * e;
            for (int w = 0; w < 10; w++) entry[2 * w] = 10, entry[2 * w + 1] = 0;
            for (u32 w = 0; w < 22; w++) {
                // Each word carries its own entry offset and index, so a register shows exactly
                // where it was loaded from. The largest offset, 1188, still fits below the 0xAB
                // byte, which the registers must drop.
                const u32 v = 0xAB000000u | (108 * e) << 8 | w;
                std::memcpy(entry + 20 + 4 * w, &v, 4);
            }
        }
        kez_imagepipe_BGDetection();
        const unsigned b = c.mode == 6 ? kBottom : 0;
        // The two loops together account for all 22 words: 12 from index 10 at 0x720 and 10 from
        // index 0 at 0x7A8.
        for (u32 i = 0; i < 12; i++)
            EXPECT_EQ(reg(0x720 + b + 4 * i), (c.entry << 8 | (10 + i)) & 0xFFFFFF) << i;
        for (u32 i = 0; i < 10; i++)
            EXPECT_EQ(reg(0x7A8 + b + 4 * i), (c.entry << 8 | i) & 0xFFFFFF) << i;
        EXPECT_EQ(bit(0x700 + b, 7), 1u);
        EXPECT_EQ(bit(0x700 + b, 2), 0u);
        EXPECT_EQ(field(0x700 + b, 0x18), 1u);
        // 102 + 10 proves that the first width came from the record; the fixed width of 5 would
        // have given 107.
        EXPECT_EQ(uBGSectRange[1], 112u);
    }
}

// ---- page analysis -----------------------------------------------------------------------

TEST_F(PageFunctions, PageAnalysisFieldsByFeatures) {
    struct Case {
        const char* what;
        u8 threshold, blank, colour, one_ch, rgb;
        u16 dpi;
        u32 r470, r47c, r42c, r4a0, r4bc, r588, r558;
    };
    // +0x558 starts at 0x40 (bit 6), +0x4BC at 0x6 (bits 1-2), the others at 0.
    const Case cases[] = {
        {"none", 0, 0, 0, 0, 0, 300, 0, 0, 0x1, 0, 0x6, 0, 0x40},
        {"threshold", 1, 0, 0, 0, 0, 300, 0x44220000, 0x16, 0x1, 0, 0x6, 0x1, 0},
        {"blank page", 0, 1, 0, 0, 0, 300, 0x44220000, 0x10, 0xF3, 40000u << 12 | 0x21,
         70u << 24 | 160u << 16 | 0x30 | 0x3, 0x1, 0x20},
        {"colour one plane", 0, 0, 1, 1, 0, 600, 0x44220000, 0x1, 0x1, 0,
         70u << 24 | 160u << 16 | 0x30 | 0x5, 0x1, 0x20},
        {"colour RGB at 150", 0, 0, 1, 0, 1, 150, 0x44220000, 0x18, 0x1, 0,
         70u << 24 | 160u << 16 | 0x30 | 0x1, 0x1, 0x20},
        {"colour at 200 keeps the rate", 0, 0, 1, 0, 0, 200, 0x44220000, 0x10, 0x1, 0,
         70u << 24 | 160u << 16 | 0x30 | 0x7, 0x1, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_features();
        ScannerProcessImage = 21;
        byAutoColorDetectionMode = 0;
        ImagePipeline_AUTO_THRESHOLD = c.threshold;
        ImagePipeline_AUTO_BLANK_PAGE = c.blank;
        ImagePipeline_AUTO_COLOR_DETECTION = c.colour;
        ImagePipeline_BUF2_ONE_CH = c.one_ch;
        ImagePipeline_BUF2_RGB_CH = c.rgb;
        ScanXResolution = c.dpi;
        for (unsigned off : {0x470u, 0x47Cu, 0x42Cu, 0x4A0u, 0x4B8u, 0x4C0u, 0x588u})
            kemu_reg_set(ip(off), 0);
        kemu_reg_set(ip(0x4BC), 0x6);
        kemu_reg_set(ip(0x558), 0x40);
        kez_imagepipe_PageAnalysis();
        EXPECT_EQ(reg(0x470), c.r470);
        EXPECT_EQ(reg(0x47C), c.r47c);
        EXPECT_EQ(reg(0x42C), c.r42c);
        EXPECT_EQ(reg(0x4A0), c.r4a0);
        EXPECT_EQ(reg(0x4BC), c.r4bc);
        EXPECT_EQ(reg(0x588), c.r588);
        EXPECT_EQ(reg(0x558), c.r558);
        EXPECT_EQ(reg(0x4B8), c.blank ? 534u : 0u);
        EXPECT_EQ(reg(0x4C0), c.colour || c.blank ? (8u << 15 | 17) : 0u);
    }
    // Bit 25 of the test bits keeps +0x558 bit 5 clear.
    clear_features();
    m_ScanInfo->dwPipelineTestBits = 1u << 25;
    ImagePipeline_AUTO_COLOR_DETECTION = 1;
    // Bit 5 is planted as set, so the check shows that the function clears it and does not merely
    // refrain from setting it.
    kemu_reg_set(ip(0x558), 0x20);
    kez_imagepipe_PageAnalysis();
    EXPECT_EQ(bit(0x558, 5), 0u);
}

// The one-bit method of colour-detected pages (and of the orientation flow).
TEST_F(PageFunctions, PageAnalysisOneBitMethod) {
    struct Case {
        const char* what;
        u8 colour, threshold, mode, ao;
        u16 job;
        u32 method;  // +0x558 bits 0-1 (3: left as it was)
        u32 thr;     // +0x560 bits 0-7 (0x55: left)
        u32 auto_thr;
    };
    // With colour detection on, auto threshold overrides the colour mode: mode 8 then ends as
    // method 0 with bit 1 of 0x588 set. Jobs 141 and 161 are exempt and change neither the method
    // nor that bit. The orientation flow falls back to a fixed threshold of 128 unless auto
    // threshold is on, in which case the method is left alone.
    const Case cases[] = {
        {"mode 1: threshold", 1, 0, 1, 0, 21, 0, 77, 0},
        {"mode 8: error diffusion", 1, 0, 8, 0, 21, 2, 0x55, 0},
        {"mode 4: dither", 1, 0, 4, 0, 21, 1, 0x55, 0},
        {"other mode", 1, 0, 2, 0, 21, 3, 0x55, 0},
        {"auto threshold", 1, 1, 8, 0, 21, 0, 0x55, 1},
        {"auto threshold, job 141", 1, 1, 8, 0, 141, 3, 0x55, 0},
        {"auto threshold, job 161", 1, 1, 8, 0, 161, 3, 0x55, 0},
        {"no colour, job 166 threshold", 0, 1, 0, 0, 166, 3, 0x55, 1},
        {"orientation flow", 0, 0, 0, 1, 21, 0, 128, 0},
        {"orientation flow, threshold", 0, 1, 0, 1, 21, 3, 0x55, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_features();
        ImagePipeline_AUTO_COLOR_DETECTION = c.colour;
        ImagePipeline_AUTO_THRESHOLD = c.threshold;
        byAutoColorDetectionMode = c.mode;
        isRunAOFlow = ImagePipeline_AUTO_ORIENTATION = c.ao;
        ScannerProcessImage = c.job;
        ImagePipeline_HALFTONE_THRESHOLD = 77;
        ImagePipeline_HALFTONE_DITHER_MODE = 2;
        // The seeds 3 and 0x55 are outside the values the function is expected to write here, so
        // finding them afterwards means the field was left alone.
        kemu_reg_set(ip(0x558), 0x3);
        kemu_reg_set(ip(0x560), 0x55);
        kemu_log_clear();
        kez_imagepipe_PageAnalysis();
        EXPECT_EQ(field(0x558, 0x3), c.method);
        EXPECT_EQ(field(0x560, 0xFF), c.thr);
        EXPECT_EQ(bit(0x588, 1), c.auto_thr);
        EXPECT_EQ(writes(0x55C).size(), c.method == 1 && c.colour ? 64u : 0u);
    }
}

// Colour detection in mode 8 programs the halftone stage's weights and normalisation; mode 4
// builds the halftone stage's matrix in a work matrix of its own.
TEST_F(PageFunctions, PageAnalysisUsesTheHalftoneSetUps) {
    const unsigned regs[] = {0x558, 0x564, 0x568, 0x584};
    clear_features();
    ImagePipeline_YS_YUVMODE = 7;
    ImagePipeline_RANDOM_GEN_NUMBER = 9;
    ImagePipeline_HALFTONE_THRESHOLD = 120;
    // Job 141 makes the halftone stage set up error diffusion, giving the reference that colour
    // detection in mode 8 must reproduce while the job itself is 21.
    ScannerProcessImage = 141;
    for (unsigned r : regs) kemu_reg_set(ip(r), 0);
    kez_imagepipe_halftone();
    std::vector<u32> halftone;
    // 0x558 is masked because page analysis also sets its own bit 5 there, which is no part of the
    // halftone set-up being compared.
    for (unsigned r : regs) halftone.push_back(reg(r) & (r == 0x558 ? 0x3FFF0003u : ~0u));

    for (unsigned r : regs) kemu_reg_set(ip(r), 0);
    ScannerProcessImage = 21;
    ImagePipeline_AUTO_COLOR_DETECTION = 1;
    byAutoColorDetectionMode = 8;
    kez_imagepipe_PageAnalysis();
    std::vector<u32> analysis;
    for (unsigned r : regs) analysis.push_back(reg(r) & (r == 0x558 ? 0x3FFF0003u : ~0u));
    EXPECT_EQ(analysis, halftone);
    // Fixed values are checked as well, since two set-ups that both wrote nothing would also
    // compare equal.
    EXPECT_EQ(field(0x558, 0x3), 2u);
    EXPECT_EQ(field(0x584, 0x3FF), 512u);
    EXPECT_EQ(field(0x584, 0x7C00), 15u);

    // Dither: the same matrix in the table memory and through the port as the halftone
    // stage's, for dither mode 3 (32 x 32).
    ImagePipeline_HALFTONE_DITHER_MODE = 3;
    ScannerProcessImage = 161;
    kemu_log_clear();
    kez_imagepipe_halftone();
    // The port writes must be saved before the log is cleared for the second run. Mode 3's 1024
    // matrix bytes take 256 writes, four bytes to a write.
    const std::vector<u32> port = writes(0x55C);
    std::vector<u8> table(pTable + 0x2103, pTable + 0x2103 + 1024);
    // The table is wiped so that page analysis has to rebuild the matrix; leftovers from the
    // halftone run would otherwise make the comparison pass.
    std::memset(pTable + 0x2103, 0, 1024);
    ScannerProcessImage = 21;
    byAutoColorDetectionMode = 4;
    kemu_log_clear();
    kez_imagepipe_PageAnalysis();
    EXPECT_EQ(writes(0x55C), port);
    EXPECT_EQ(port.size(), 256u);
    EXPECT_EQ(std::vector<u8>(pTable + 0x2103, pTable + 0x2103 + 1024), table);
    EXPECT_EQ(field(0x558, 0x1F00), 4u);

    // An unknown dither mode is reported.
    ImagePipeline_HALFTONE_DITHER_MODE = 9;
    // Clearing the messages first ties the error text to this call.
    kemu_printk_clear();
    kez_imagepipe_PageAnalysis();
    EXPECT_TRUE(kemu_printk_contains("f:error-Unknown ImagePipeline_HALFTONE_DITHER_MODE=9\n"));
}

TEST_F(PageFunctions, CommandThirtyEightRunsPageAnalysisForAutoColour) {
    // The same values as in the direct page analysis cases must arrive through the command, which
    // shows that the auto-colour flag reaches the analysis step.
    ScanParam p = scan(6, 21, kAutoColour | kAutoCrop);
    program(p);
    EXPECT_EQ(bit(0x588, 0), 1u);
    EXPECT_EQ(bit(0x4BC, 0), 1u);
    EXPECT_EQ(field(0x470, 0xFFFF0000), 0x4422u);
    EXPECT_EQ(field(0x4BC, 0xFF0000), 160u);
}

}  // namespace
