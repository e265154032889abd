// The front end of the pipeline (scan order, AFE, CIS sorter, channel drop-out, fetch line,
// chip-gap filter), the soft reset, the JPEG control step and the re-initialisation before a
// scan launch.
#include "pipeline_fixture.hpp"

#include <string>
#include <vector>

#include "jpeg_lib.h"
#include "kemu/kemu_jpeg.h"
#include "kemu/kemu_selfclear.h"

namespace {

using kez_test::default_scan;

// Added to a top-side register offset, this gives the bottom side's copy: 0x134 becomes 0x334, the
// offset the launch test expects for the bottom taps.
constexpr unsigned kBottom = 0x200;
// These three bits go into the third argument of scan(). The kTest constants below go into its
// fourth, so the two groups must not be mixed.
constexpr u32 kFilter = 1u << 3, kCM = 1u << 1, kCR = 1u << 6;
constexpr u32 kTestDualBottomFirst = 1u << 5, kTestPixelLump = 1u << 12,
              kTestPixelSkip = 1u << 13;

// The search resumes one character after the previous hit, so overlapping matches count too. The
// log strings searched for here do not overlap themselves, so each logged message counts once.
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

class FrontEnd : public kez_test::PipelineStages {
protected:
    // Counts over the whole emulated kernel log, so a test that expects an exact number clears
    // that log first with kemu_printk_clear().
    static size_t count_in_log(const char* what) { return occurrences(kemu_printk_text(), what); }
};

// The order field is the expected value of both the global ImagePipeline_SCAN_ORDER and bit 14 of
// register 0x400.
struct OrderCase {
    u32 mode, test_bits;
    u8 order;
};

// Modes 4 and 7 appear with and without kTestDualBottomFirst, and the flag turns their order from
// 0 to 1. Mode 5 carries the flag too and must stay at 0.
TEST_F(FrontEnd, ScanOrderAndTheSideBeforeTheFirst) {
    const std::vector<OrderCase> cases = {
        {8, 0, 0}, {5, 0, 0}, {13, 0, 0},
        {6, 0, 1}, {14, 0, 1}, {9, 0, 1}, {0, 0, 1},
        {4, 0, 0}, {4, kTestDualBottomFirst, 1}, {12, kTestDualBottomFirst, 1},
        {7, 0, 0}, {7, kTestDualBottomFirst, 1},
        {5, kTestDualBottomFirst, 0},  // the flag is a duplex one
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " test bits " +
                     std::to_string(c.test_bits));
        // Seven is neither 0 nor 1, so a side variable that program() fails to set cannot pass by
        // accident, nor can a value left over from the previous case.
        lastSide = PAlastSide = OCRlastSide = DRlastSide = 7;
        iBlockCaseIndex = 7;
        program(scan(c.mode, 11, 0, c.test_bits));
        EXPECT_EQ(ImagePipeline_SCAN_ORDER, c.order);
        EXPECT_EQ(bit(0x400, 14), c.order);
        // The "last side" variables must name the side opposite to the one scanned first, as if
        // that side had just finished: order 0 expects 1, order 1 expects 0. iBlockCaseIndex
        // instead equals the order itself.
        const u8 before = c.order ? 0 : 1;
        EXPECT_EQ(lastSide, before);
        EXPECT_EQ(PAlastSide, before);
        EXPECT_EQ(OCRlastSide, before);
        EXPECT_EQ(DRlastSide, before);
        EXPECT_EQ(iBlockCaseIndex, c.order);
        EXPECT_TRUE(writes(kBottom + 0x400).empty()) << "one order bit for both sides";
    }
}

TEST_F(FrontEnd, TopOnlyModesProgramOnlyTheTopAfeAndFetch) {
    // Registers in this list are written for the bottom only when the mode scans it. Those in
    // both_sides are written for both sides even in the top-only modes 5, 8 and 13.
    const unsigned per_side[] = {0x010, 0x014, 0x03C, 0x0C0, 0x0C4, 0x0C8, 0x138};
    const unsigned both_sides[] = {0x040, 0x09C, 0x00C, 0x13C, 0x130};
    for (u32 mode : {5u, 8u, 13u, 0u, 4u, 6u, 7u, 9u, 12u, 14u}) {
        SCOPED_TRACE(mode);
        const bool bottom = mode != 5 && mode != 8 && mode != 13;
        program(scan(mode, 11, 0));
        for (unsigned off : per_side) {
            EXPECT_FALSE(writes(off).empty()) << std::hex << off;
            // Comparing the two truth values checks both directions: a missing bottom write fails
            // in a two-sided mode, and a stray one fails in a top-only mode.
            EXPECT_EQ(!writes(kBottom + off).empty(), bottom) << std::hex << off;
        }
        for (unsigned off : both_sides) {
            EXPECT_FALSE(writes(off).empty()) << std::hex << off;
            EXPECT_FALSE(writes(kBottom + off).empty()) << std::hex << off;
        }
    }
}

// Fields expected to be zero are first filled with ones, so a pass shows that programming cleared
// them and not merely that they started out empty.
TEST_F(FrontEnd, AfeFieldsBySide) {
    for (u8 type : {3, 2}) {
        SCOPED_TRACE(type == 3 ? "colour" : "grey");
        for (unsigned side : {0u, kBottom}) {
            kemu_reg_set(ip(side + 0x010), 0x81C);  // bits 2-4 and 11 set before
            kemu_reg_set(ip(side + 0x014), 0xFFFF);
        }
        program(scan(4, 11, 0, 0, type));
        for (unsigned side : {0u, kBottom}) {
            EXPECT_EQ(bit(side + 0x010, 1), 1u);
            EXPECT_EQ(bit(side + 0x010, 12), 1u);
            EXPECT_EQ(field(side + 0x010, 0x81C), 0u);
            EXPECT_EQ(bit(side + 0x010, 13), type == 3 ? 0u : 1u);
            EXPECT_EQ(field(side + 0x014, 0xFFFF), 0u);
            EXPECT_EQ(field(side + 0x0C8, 0x1FFFF), 2624u);  // the line, a multiple of 64
            // field() returns the masked bits shifted down to bit 0, so this 1 means 0x0001 in the
            // upper half of the register, not 0x00010000.
            EXPECT_EQ(field(side + 0x03C, 0xFFFF0000), 1u);
            EXPECT_EQ(field(side + 0x03C, 0xF000), 0u);
        }
    }
    // The pixel-skip test bit changes two fields of 0x03C: the upper half goes from 1 to 7 and
    // bits 12-15 go from 0 to 5.
    program(scan(4, 11, 0, kTestPixelSkip));
    for (unsigned side : {0u, kBottom}) {
        EXPECT_EQ(field(side + 0x03C, 0xFFFF0000), 7u);
        EXPECT_EQ(field(side + 0x03C, 0xF000), 5u);
    }
}

// The four cases make the start bit of 0x010 stick on neither side, one side or both. The sides
// must be judged independently, so a stuck top must not hold back the bottom's write to 0x01C.
TEST_F(FrontEnd, AfeDummyPixelsOnlyOnceTheStartBitReadsBackClear) {
    struct Case {
        unsigned long top_delay, bottom_delay;
        bool top_written, bottom_written;
    } cases[] = {
        {0, 0, true, true},
        {KEMU_SELFCLEAR_STUCK, 0, false, true},
        {0, KEMU_SELFCLEAR_STUCK, true, false},
        {KEMU_SELFCLEAR_STUCK, KEMU_SELFCLEAR_STUCK, false, false},
    };
    program(scan(4, 11, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top_written) + std::to_string(c.bottom_written));
        kemu_selfclear_delay(ip(0x010), c.top_delay);
        kemu_selfclear_delay(ip(kBottom + 0x010), c.bottom_delay);
        // Set after program() and just before the direct call to kez_imagepipe_set_afe(), so
        // nothing in the full programming can replace it. The value 77 is then expected on both
        // sides, as there is no separate bottom value here.
        iAfeDummyPixelTop = 77;
        kemu_log_clear();
        kez_imagepipe_set_afe();
        EXPECT_EQ(writes(0x01C).size(), c.top_written ? 1u : 0u);
        EXPECT_EQ(writes(kBottom + 0x01C).size(), c.bottom_written ? 1u : 0u);
        if (c.top_written) {
            EXPECT_EQ(field(0x01C, 0x1FFFF), 77u);
        }
        if (c.bottom_written) {
            EXPECT_EQ(field(kBottom + 0x01C, 0x1FFFF), 77u) << "the top side's value";
        }
        // a stuck start bit stops nothing else of the side
        EXPECT_EQ(writes(0x03C).size(), 2u);
        EXPECT_EQ(writes(kBottom + 0x03C).size(), 2u);
    }
}

// For segment i, last is the upper half of 0x07C + 8i, taken the lower half of 0x080 + 8i, and
// skipped the upper half of that same register. sorted_line is read from 0x09C and sorter_line
// from 0x00C.
struct SorterCase {
    const char* what;
    u16 x_resolution;
    u32 mode, test_bits;
    u32 last, taken[3], skipped[3], sorted_line, sorter_line;
};

TEST_F(FrontEnd, CisSorterSegmentsByResolutionOnBothSides) {
    // The last index is a third of the sorter line minus one: 10368 / 3 = 3456 gives 3455. At 300
    // dpi the taken counts are uneven but still add up, 896 + 832 + 864 = 2592, and in segment 1
    // the 32 skipped plus 832 taken make 864. Pixel skip halves sorted_line to 1296 at 300 dpi
    // only; at 600 dpi it stays 5184.
    const std::vector<SorterCase> cases = {
        {"1200 dpi", 1200, 0, 0, 3455, {3456, 3456, 3456}, {0, 0, 0}, 10368, 10368},
        {"600 dpi", 600, 0, 0, 1727, {1728, 1728, 1728}, {0, 0, 0}, 5184, 5184},
        {"300 dpi", 300, 0, 0, 863, {896, 832, 864}, {0, 32, 0}, 2592, 2592},
        {"300 dpi, top-only mode", 300, 5, 0, 863, {896, 832, 864}, {0, 32, 0}, 2592, 2592},
        {"300 dpi, pixel skip", 300, 4, kTestPixelSkip, 863, {896, 832, 864}, {0, 32, 0}, 1296,
         2592},
        {"600 dpi, pixel skip", 600, 4, kTestPixelSkip, 1727, {1728, 1728, 1728}, {0, 0, 0}, 5184,
         5184},
    };
    for (const SorterCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScanParam p = scan(c.mode, 11, 0, c.test_bits);
        p.wXresolution = c.x_resolution;
        for (unsigned side : {0u, kBottom}) {
            kemu_reg_set(ip(side + 0x080), 0xABCD0000);  // segment 0's skip field stays
            kemu_reg_set(ip(side + 0x040), 0x80000);
            // All ones beforehand, so the zeros expected after programming must have been written.
            for (unsigned off : {0x094u, 0x098u, 0x0B0u, 0x0B4u, 0x0B8u, 0x0BCu})
                kemu_reg_set(ip(side + off), 0xFFFFFFFF);
        }
        program(p);
        for (unsigned side : {0u, kBottom}) {
            SCOPED_TRACE(side ? "bottom" : "top");
            EXPECT_EQ(field(side + 0x040, 0xF), 2u);
            EXPECT_EQ(bit(side + 0x040, 19), 0u);
            for (unsigned i = 0; i < 3; i++) {
                // The whole register is compared, so the lower half must be zero as well. The
                // three segments use 0x07C, 0x084 and 0x08C here, and 0x080, 0x088 and 0x090 for
                // the counts.
                EXPECT_EQ(reg(side + 0x07C + 8 * i), c.last << 16) << i;
                EXPECT_EQ(field(side + 0x080 + 8 * i, 0xFFFF), c.taken[i]) << i;
                EXPECT_EQ(field(side + 0x080 + 8 * i, 0xFFFF0000), i ? c.skipped[i] : 0xABCDu)
                    << i;
            }
            for (unsigned off : {0x094u, 0x098u, 0x0B0u, 0x0B4u, 0x0B8u, 0x0BCu})
                EXPECT_EQ(reg(side + off), 0u) << std::hex << off;
            EXPECT_EQ(field(side + 0x09C, 0x1FFFF), c.sorted_line);
            EXPECT_EQ(field(side + 0x00C, 0x1FFFF), c.sorter_line);
        }
    }
}

// One-plane output comes either from the grey type 2 or from byGrayFromBuf1 with the colour type
// 3. In both cases the requested drop-out value 2 must not reach the register, while the colour
// job does pass it on.
TEST_F(FrontEnd, ChannelDropOutAndOnePlaneFetch) {
    struct Case {
        const char* what;
        u32 job;
        u8 type, gray_from_buf1, drop_out;
        u32 field, bit0, one_plane;
    } cases[] = {
        {"colour", 11, 3, 0, 0, 0, 0, 0},
        {"colour, drop-out job", 101, 3, 0, 2, 2, 0, 0},
        {"grey", 101, 2, 0, 2, 0, 1, 1},
        {"grey from buffer 1", 101, 3, 1, 2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanParam p = scan(5, c.job, 0, 0, c.type);
        p.byGrayFromBuf1 = c.gray_from_buf1;
        p.byChannelDropOut = c.drop_out;
        // With bits 0-2 all set, the field must be actively rewritten to reach 0 or 2, and bit 0
        // tells the paths apart: colour clears it, one plane leaves it at 1.
        for (unsigned side : {0u, kBottom}) kemu_reg_set(ip(side + 0x13C), 0x7);
        program(p);
        for (unsigned side : {0u, kBottom}) {
            EXPECT_EQ(field(side + 0x13C, 0x6), c.field);
            EXPECT_EQ(bit(side + 0x13C, 0), c.bit0) << "left as it was for one plane";
        }
        // Only the top is read because mode 5 is top-only and leaves the bottom copy of 0x0C0
        // unwritten, whereas 0x13C is programmed for both sides.
        EXPECT_EQ(bit(0x0C0, 3), c.one_plane);
        EXPECT_EQ(field(0x0C0, 0x30), c.one_plane ? 3u : 0u);
    }
}

TEST_F(FrontEnd, FetchLineBurstsAndLump) {
    // 300 dpi flatbed: a 2624-pixel line is 41 bursts of 64, and buffer 1 holds 300 lines.
    program(scan(0, 11, 0));
    for (unsigned side : {0u, kBottom}) {
        EXPECT_EQ(field(side + 0x0C0, 0x7), 6u);
        EXPECT_EQ(field(side + 0x0C0, 0x1FFF0000), 41u);
        EXPECT_EQ(field(side + 0x0C0, 0xF00), 6u);
        EXPECT_EQ(field(side + 0x0C4, 0x1FFFF), 300u);
        EXPECT_EQ(field(side + 0x0C4, 0x3F000000), 32u);
    }
    // The global must agree with the line count just read from 0x0C4.
    EXPECT_EQ(iFPLinePerChannel, 300u);
    program(scan(0, 11, kCR));
    EXPECT_EQ(field(0x0C0, 0xF00), 10u) << "CR fetches 10 lines";
    ScanParam drop = scan(0, 210, 0);
    program(drop);
    // Job 210 brings the low field down to 1 from the 6 seen with job 11.
    EXPECT_EQ(field(0x0C0, 0x7), 1u);

    // Without the lump test bit the result is 0 even though select is 1. With it, select 1 gives 1
    // and select 0 gives 2. The register is preset to 3, which matches no case, so an untouched
    // register fails.
    struct Lump {
        u32 test_bits;
        u8 select;
        u32 bits;
    } lumps[] = {{0, 1, 0}, {kTestPixelLump, 1, 1}, {kTestPixelLump, 0, 2}};
    for (const Lump& l : lumps) {
        ScanParam p = scan(4, 11, 0, l.test_bits);
        p.bySpecialMode = l.select;
        kemu_reg_set(ip(0x138), 3);
        kemu_reg_set(ip(kBottom + 0x138), 3);
        program(p);
        EXPECT_EQ(field(0x138, 0x3), l.bits);
        EXPECT_EQ(field(kBottom + 0x138, 0x3), l.bits);
    }
}

TEST_F(FrontEnd, FetchLineBeforeAnyLineGeometryDividesByNothing) {
    // Calls the fetch step directly with no bursts per line. The expected outcome is a line count
    // of zero in both the global and the register.
    iFPBurstPerLine = 0;
    kez_imagepipe_Fetch_Line();
    EXPECT_EQ(iFPLinePerChannel, 0u);
    EXPECT_EQ(field(0x0C4, 0x1FFFF), 0u);
}

TEST_F(FrontEnd, ChipGapFilterAndItsTaps) {
    for (unsigned side : {0u, kBottom}) kemu_reg_set(ip(side + 0x130), 0xFFFFFFFF);
    program(scan(5, 11, 0));
    for (unsigned side : {0u, kBottom}) {
        // Starting from all ones, the expected low half 0xE shows that bit 0 and bits 4-15 are
        // cleared while 216 replaces the upper half.
        EXPECT_EQ(reg(side + 0x130), (216u << 16) | 0xE) << "bits 1-3 kept";
        EXPECT_TRUE(writes(side + 0x134).empty()) << "taps are loaded at launch";
    }
    kemu_log_clear();
    kez_imagepipe_CIS_ChipGapFilter_SetPara();
    // The five taps go one after another into the same register, so the write log is compared, not
    // the final value. Reading the register back would show only the last tap, 0, and miss the
    // middle one.
    const std::vector<u32> taps = {0, 0, 0x010101, 0, 0};
    EXPECT_EQ(writes(0x134), taps);
    EXPECT_EQ(writes(kBottom + 0x134), taps);
}

// Each poll that finds the bit busy logs one warning. With 99 busy reads the next poll succeeds,
// giving 99 warnings and no error; with 100 the limit is reached and one error follows. A bit that
// never clears must end the same way, not hang.
TEST_F(FrontEnd, SoftResetWaitsForTheBusyBitAndGivesUpAfter100Polls) {
    struct Case {
        unsigned long busy_reads;
        size_t warnings;
        bool error;
    } cases[] = {{0, 0, false}, {1, 1, false}, {3, 3, false}, {99, 99, false},
                 {100, 100, true}, {KEMU_SELFCLEAR_STUCK, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busy_reads);
        kemu_selfclear_delay(ip(0x000), c.busy_reads);
        kemu_printk_clear();
        // The start counter runs on across the cases, so only its increase by one is checked.
        const unsigned long starts = kemu_selfclear_starts(ip(0x000));
        kez_imagepipe_FwSoftReset();
        EXPECT_EQ(kemu_selfclear_starts(ip(0x000)), starts + 1);
        EXPECT_EQ(count_in_log("f:warning-==SOFT_NRST_BUSY==\n"), c.warnings);
        EXPECT_EQ(kemu_printk_level("f:warning-==SOFT_NRST_BUSY=="), c.warnings ? '6' : 0);
        EXPECT_EQ(count_in_log("f:error-"), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(kemu_printk_level("f:error-"), '6');
        }
    }
}

TEST_F(FrontEnd, JpegControlForTheJpegModesOnly) {
    for (u8 yuv : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(yuv);
        ScanParam p = scan(5, 11, 0);
        // The YUV mode sits in the upper four bits of the byte: mode 7 becomes 0x70.
        p.byCBYUVMode = static_cast<u8>(yuv << 4);
        program(p);
        kemu_log_clear();
        kemu_jpeg_clear();
        kemu_printk_clear();
        // A marker value that shows whether the counter was restarted. The JPEG modes must end at
        // exactly 329, not 12345 + 329 = 12674, and mode 7 must leave the marker alone.
        write_jpeg_reg_cnt = 12345;
        kez_imagepipe_Jpeg_Control();
        // Collects bit 10 of each write to 0x360 in order, because the test needs the sequence 0
        // then 1 and the final value alone would not show the 0.
        std::vector<u32> scu_bit10;
        for (size_t i = 0; i < kemu_log_count(); i++) {
            const kemu_access* a = kemu_log_at(i);
            if (a->write && a->phys == scu(0x360)) scu_bit10.push_back((a->value >> 10) & 1);
        }
        if (yuv == 7) {
            // The log holds reads as well as writes, so even a single register read in this mode
            // would fail.
            EXPECT_EQ(kemu_log_count(), 0u) << "halftone output has no JPEG path";
            EXPECT_EQ(write_jpeg_reg_cnt, 12345u);
            continue;
        }
        EXPECT_EQ(scu_bit10, (std::vector<u32>{0, 1}));
        EXPECT_EQ(field(0x604, 0x3F), 49u);
        EXPECT_EQ(field(0x604, 0x3FF0000), 629u);
        EXPECT_EQ(field(0x608, 0x3F), 38u);
        EXPECT_EQ(field(0x608, 0x3FF0000), 334u);
        EXPECT_EQ(write_jpeg_reg_cnt, 329u) << "both programs and both headers";
        EXPECT_EQ(field(0x600, 0x3FF0000), 329u) << "the codec counted the same entries";
        EXPECT_GT(kemu_jpeg_direct_writes(), 0u) << "tables loaded";
        EXPECT_GT(kemu_jpeg_prog_count(), 0u) << "programs stored";
        size_t resets = 0;
        for (u32 v : writes(0x600)) resets += (v >> 8) & 1;
        EXPECT_EQ(resets, 50u) << "50 passes of the reset";
        EXPECT_FALSE(kemu_printk_contains("f:error-"));
        EXPECT_FALSE(kemu_printk_contains("f:warning-"));
    }
}

// With the reset bit stuck, each of the 50 passes logs one warning and the loading still has to
// finish with the full 329 entries.
TEST_F(FrontEnd, JpegResetBitThatStaysSetIsOnlyReported) {
    ScanParam p = scan(5, 11, 0);
    program(p);
    kemu_jpeg_set_regmax(329);
    kemu_selfclear_delay(ip(0x600), KEMU_SELFCLEAR_STUCK);
    kemu_printk_clear();
    kez_imagepipe_Jpeg_Control();
    EXPECT_EQ(count_in_log("f:warning-bret after JPEG_RESETSTART=1 \n"), 50u);
    EXPECT_EQ(kemu_printk_level("f:warning-bret after JPEG_RESETSTART="), '6');
    EXPECT_EQ(write_jpeg_reg_cnt, 329u) << "the programs are loaded all the same";
}

// Reduces the register log to a list of named events and compares it whole, so a missing, extra or
// reordered step fails. Writes to registers not named here are ignored.
TEST_F(FrontEnd, LaunchReinitialisationInItsOrder) {
    // Colour with the matrix and the filter on, so that both coefficient loads write.
    program(scan(4, 11, kCM | kFilter));
    kemu_log_clear();
    kez_imagepipe_set_softreset_before_scan_launch();
    std::vector<std::string> seen;
    size_t matrix = 0, kernel = 0;
    for (size_t i = 0; i < kemu_log_count(); i++) {
        const kemu_access* a = kemu_log_at(i);
        if (!a->write) continue;
        std::string what;
        // Only a write with bit 1 set counts as a soft reset; other writes to this register are
        // passed over.
        if (a->phys == ip(0x000) && (a->value & 2)) {
            what = "soft reset";
        } else if (a->phys == scu(0x360)) {
            what = "JPEG control";
        } else if (a->phys == ip(0x134) || a->phys == ip(kBottom + 0x134)) {
            char s[40];
            snprintf(s, sizeof s, "+0x%x %x", a->phys - IMAGE_PIPELINE_PHYS, a->value);
            // Taps are added directly, skipping the merging of repeats below. Otherwise the two
            // leading zeros would collapse into one entry and a lost tap could go unseen.
            seen.push_back(s);
            continue;
        } else if (a->phys == ip(0x114) || a->phys == ip(kBottom + 0x114)) {
            what = "matrix";
            matrix++;
        } else if (a->phys == ip(0x454)) {
            what = "filter";
            kernel++;
        } else {
            continue;
        }
        // Runs of the same event become one entry, so the 0 and 1 written to 0x360 make a single
        // "JPEG control". That hides how many writes there were, which is why matrix and kernel
        // are counted separately.
        if (seen.empty() || seen.back() != what) seen.push_back(what);
    }
    const std::vector<std::string> expected = {
        "soft reset", "JPEG control", "soft reset",
        "+0x134 0", "+0x134 0", "+0x134 10101", "+0x134 0", "+0x134 0",
        "+0x334 0", "+0x334 0", "+0x334 10101", "+0x334 0", "+0x334 0",
        "matrix", "filter", "JPEG control"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(matrix, 18u) << "both sides";
    EXPECT_EQ(kernel, 49u);
    // Confirms the two resets by the emulator's own counter, since two adjacent resets would have
    // merged in the list.
    EXPECT_EQ(kemu_selfclear_starts(ip(0x000)), 2u);
}

}  // namespace
