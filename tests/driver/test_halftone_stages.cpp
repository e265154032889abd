// The later pipeline stages of command 38: the 7 x 7 filter and its kernel load, CR, the output
// window with its fill colours and rotation, and the halftone stage (error diffusion, dither,
// fixed threshold).
#include "pipeline_fixture.hpp"

#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Runs the later pipeline stages through program() and checks what they leave in the emulated
// registers. A test builds a parameter block with scan(), changes a few fields, programs it, then
// reads whole registers with reg(), shifted-down fields with field(), single bits with bit() and
// the words written to one address with writes(). Registers are often preset to the opposite of
// the expected value, so that a pass proves a write and not a leftover. Kernel checks need a
// program() call first, because the kernel load works on the mode that call left behind.
constexpr unsigned kBottom = 0x200;
// Process flags, given to scan() as its third argument.
constexpr u32 kFilter = 1u << 3, kCR = 1u << 6, kLongPage = 1u << 8, kAutoCrop = 1u << 19;
// Test bits, given to scan() as its fourth argument or stored in dwPipelineTestBits before
// program().
constexpr u32 kTestDualBottomFirst = 1u << 5, kTestKeepFill = 1u << 20,
              kTestBlackIsZero = 1u << 25;
// A colour job that the intake leaves every filter mode to.
constexpr u32 kColourJob = 21;

using Kernel = std::array<int, 49>;

// The kernels by mode, row-major.
// clang-format off
const Kernel kKernels[5] = {
    {0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 1, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0},
    { 0, -1, -2, -2, -2, -1,  0,
     -1, -3, -5, -5, -5, -3, -1,
     -2, -5,  5, 29,  5, -5, -2,
     -2, -5, 29, 96, 29, -5, -2,
     -2, -5,  5, 29,  5, -5, -2,
     -1, -3, -5, -5, -5, -3, -1,
      0, -1, -2, -2, -2, -1,  0},
    { 0,  -2,  -3,  -4,  -3,  -2,  0,
     -2,  -6, -12, -15, -12,  -6, -2,
     -3, -12, -26, -33, -26, -12, -3,
     -4, -15, -33, 472, -33, -15, -4,
     -3, -12, -26, -33, -26, -12, -3,
     -2,  -6, -12, -15, -12,  -6, -2,
      0,  -2,  -3,  -4,  -3,  -2,  0},
    {-1, -1, -1, -1, -1, -1, -1,
     -1, -1, -1, -1, -1, -1, -1,
     -1, -1, -1, -1, -1, -1, -1,
     -1, -1, -1, 48, -1, -1, -1,
     -1, -1, -1, -1, -1, -1, -1,
     -1, -1, -1, -1, -1, -1, -1,
     -1, -1, -1, -1, -1, -1, -1},
    {0,  0,   0,    0,   0,  0, 0,
     0, 24,  47,   51,  47, 24, 0,
     0, 47,   6,  -94,   6, 47, 0,
     0, 51, -94, -324, -94, 51, 0,
     0, 47,   6,  -94,   6, 47, 0,
     0, 24,  47,   51,  47, 24, 0,
     0,  0,   0,    0,   0,  0, 0},
};
// clang-format on

int sign10(u32 v) { return (v & 0x200) ? static_cast<int>(v) - 0x400 : static_cast<int>(v); }

// Builds the two kinds of job used here and replays the kernel load. The helpers are static and
// keep nothing themselves; state between calls lives in the driver and the emulated registers.
class HalftoneStages : public kez_test::PipelineStages {
protected:
    // The defaults give a job whose three planes are all filtered. CB modes 0 and 4 are the
    // exception for mode 1, where only plane 1 is smoothed.
    static ScanParam filter_scan(u8 mode, u8 cb_mode = 1, u16 dpi = 300, u32 job = kColourJob) {
        ScanParam p = scan(5, job, kFilter);
        p.bySharpSmooth = mode;
        p.byCBYUVMode = cb_mode;
        p.wXresolution = dpi;
        return p;
    }
    // The kernel words of the current mode.
    static std::vector<u32> kernel_load() {
        // Dropping the logs here means the returned words, and any message found afterwards, come
        // from this load alone and not from the program() call before it.
        kemu_log_clear();
        kemu_printk_clear();
        kez_imagepipe_filter_SetPara();
        return writes(0x454);
    }
    // The CB mode 0x70 selects one-bit output, without which the halftone stage writes none of its
    // registers. The process flags are 0, so the filter stays off.
    static ScanParam halftone_scan(u32 job) {
        ScanParam p = scan(5, job, 0);
        p.byCBYUVMode = 0x70;
        return p;
    }
};

// ---- filter

TEST_F(HalftoneStages, FilterModesAndShifts) {
    // The mode field is not the mode number: modes 0 and 1 share code 0, and modes 2, 3 and 4 give
    // 1, 2 and 4. Mode 1 shifts by 7 because its kernel sums to 128, and 128 / 2^7 = 1 keeps flat
    // areas at their level. In CB modes 0 and 4 planes 2 and 3 get shift 0, matching the centre
    // weight of 1 they then receive.
    struct Case {
        u8 mode, cb_mode;
        u32 mode_bits, shift1, shift23;
    } cases[] = {
        {0, 1, 0, 0, 0}, {1, 1, 0, 7, 7}, {1, 0, 0, 7, 0}, {1, 4, 0, 7, 0}, {2, 1, 1, 9, 9},
        {2, 4, 1, 9, 9}, {3, 1, 2, 0, 0}, {4, 1, 4, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " CB " + std::to_string(c.cb_mode));
        // Presets all three mode bits, so that the code 0 of modes 0 and 1 has to be written.
        kemu_reg_set(ip(0x458), 0x7);
        program(filter_scan(c.mode, c.cb_mode));
        EXPECT_EQ(bit(0x450, 0), 1u);
        EXPECT_EQ(field(0x458, 0x7), c.mode_bits);
        EXPECT_EQ(field(0x450, 0xF00), c.shift1);
        EXPECT_EQ(field(0x450, 0xF000), c.shift23);
        EXPECT_EQ(field(0x450, 0xF0000), c.shift23);
    }
    program(filter_scan(3));
    // The mask starts at bit 3, so a field value of 196 stands in the register as 196 << 3 =
    // 0x620.
    EXPECT_EQ(field(0x458, 0xFFF8), 196u);
    program(filter_scan(4));
    EXPECT_EQ(field(0x464, 0xFFFFFF), 0x040404u);
    EXPECT_EQ(field(0x468, 0xFFFFFF), 0xFCFCFCu);
}

// Strength and step are each repeated in three fields across 0x458 and 0x45C. Going from 300 to
// 600 dpi doubles the step, but the strength goes from 6 to 13, so neither can be computed from
// the other.
TEST_F(HalftoneStages, SharpeningStrengthAndStepByResolution) {
    struct Case {
        u16 dpi;
        u32 strength, step;
    } cases[] = {{300, 6, 1}, {600, 13, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        program(filter_scan(2, 1, c.dpi));
        EXPECT_EQ(field(0x458, 0xFF0000), c.strength);
        EXPECT_EQ(field(0x45C, 0xFF), c.strength);
        EXPECT_EQ(field(0x45C, 0xFF0000), c.strength);
        EXPECT_EQ(field(0x458, 0xF000000), c.step);
        EXPECT_EQ(field(0x45C, 0xF00), c.step);
        EXPECT_EQ(field(0x45C, 0xF000000), c.step);
    }
}

TEST_F(HalftoneStages, FilterOffOrTestJobLoadsNothing) {
    struct Case {
        const char* what;
        ScanParam p;
    } cases[] = {
        {"filter off", scan(5, kColourJob, 0)},
        {"test job", filter_scan(2, 1, 300, 240)},
    };
    // The loop variable is not const because both cases are given sharpening mode 2 below. That
    // mode has a kernel of its own, so an empty load can only come from the missing filter flag or
    // from job 240, which turns the filter off although the flag is set.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.p.bySharpSmooth = 2;
        // Bit 0 of both registers starts at 1, so reading 0 shows that program() cleared it.
        kemu_reg_set(ip(0x450), 1);
        kemu_reg_set(ip(0x458), 1);
        program(c.p);
        EXPECT_EQ(bit(0x450, 0), 0u);
        EXPECT_EQ(bit(0x458, 0), 0u);
        // The load is called directly here, so it has to find out by itself that the filter is
        // off.
        EXPECT_TRUE(kernel_load().empty());
    }
}

TEST_F(HalftoneStages, EveryKernelLoadsItsCoefficientsIntoAllThreePlanes) {
    // Checks the table above before it is used as a reference: a mistyped coefficient would change
    // the sum. Only mode 0 (1) and mode 1 (128) keep a flat area; the other three sum to 0 and
    // answer to differences only.
    const int sums[5] = {1, 128, 0, 0, 0};
    for (u8 mode = 0; mode < 5; mode++) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(std::accumulate(kKernels[mode].begin(), kKernels[mode].end(), 0), sums[mode]);
        program(filter_scan(mode));
        const std::vector<u32> words = kernel_load();
        ASSERT_EQ(words.size(), 49u);
        for (size_t i = 0; i < 49; i++) {
            // A word packs three ten-bit two's complement values, plane 1 in bits 29 to 20, the
            // others in bits 19 to 10 and 9 to 0. For -33 each field is 0x400 - 33 = 0x3DF, giving
            // 0x3DFF7FDF. The range is -512 to 511, so the largest coefficient, 472, still fits.
            const u32 w = words[i];
            // Fails if a negative coefficient is packed without being cut to ten bits, since its
            // sign bits would reach bits 30 and 31.
            EXPECT_EQ(w >> 30, 0u) << i;
            EXPECT_EQ((w >> 20) & 0x3FF, (w >> 10) & 0x3FF) << i;
            EXPECT_EQ((w >> 10) & 0x3FF, w & 0x3FF) << i;
            EXPECT_EQ(sign10(w & 0x3FF), kKernels[mode][i]) << i;
        }
    }
    program(filter_scan(3));
    EXPECT_EQ(kernel_load()[0], 0x3FFFFFFFu) << "-1 in each plane, none spilling into the next";
}

TEST_F(HalftoneStages, SmoothingInCbModes0And4LoadsPlane1Only) {
    for (u8 cb : {0, 4}) {
        SCOPED_TRACE(cb);
        program(filter_scan(1, cb));
        const std::vector<u32> words = kernel_load();
        ASSERT_EQ(words.size(), 49u);
        for (size_t i = 0; i < 49; i++) {
            // Index 24 is the centre, 3 * 7 + 3. 0x401 is a 1 in each of the two lower fields, and
            // with shift 0 that hands the pixel on unchanged.
            if (i == 24) {
                EXPECT_EQ(words[i], (96u << 20) | 0x401) << "planes 2 and 3 pass through";
            } else {
                EXPECT_EQ(words[i] & 0xFFFFF, 0u) << i;
                // The shift is not followed by a mask, so a stray bit 30 or 31 makes this
                // comparison fail too.
                EXPECT_EQ(sign10(words[i] >> 20), kKernels[1][i]) << i;
            }
        }
    }
}

TEST_F(HalftoneStages, UnknownFilterModeIsReportedAndLoadsZeros) {
    // 5 is the first value past the last known mode, and 255 is the largest the byte can hold.
    for (u8 mode : {5, 9, 255}) {
        SCOPED_TRACE(mode);
        // All three shift fields start at 0xF, so the zero checked below must have been written.
        kemu_reg_set(ip(0x450), 0xFFF00);
        program(filter_scan(mode));
        const std::string message =
            "f:error-Unknown ImagePipeline_FILTER_SHARP_SMOOTH=" + std::to_string(mode) + "\n";
        EXPECT_EQ(kemu_printk_level(message.c_str()), '6');
        EXPECT_EQ(field(0x450, 0xFFF00), 0u) << "shift 0";
        const std::vector<u32> words = kernel_load();
        // An unknown mode still writes all 49 words, so no coefficient of an earlier kernel
        // survives in the hardware.
        EXPECT_EQ(words, std::vector<u32>(49, 0));
        // kernel_load() cleared the messages, so this is a second report, made by the load itself;
        // the first came from program().
        EXPECT_TRUE(kemu_printk_contains(message.c_str()));
    }
}

// ---- CR

TEST_F(HalftoneStages, CrOnBothSidesWhenOn) {
    struct Case {
        const char* what;
        u32 process;
        u8 type;
        bool on;
    } cases[] = {{"on", kCR, 3, true}, {"off", 0, 3, false}, {"grey has no CR", kCR, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bit 0 is set on both sides beforehand, so the off cases prove a clear on the top and on
        // the bottom block.
        kemu_reg_set(ip(0x0F0), 1);
        kemu_reg_set(ip(kBottom + 0x0F0), 1);
        program(scan(5, kColourJob, c.process, 0, c.type));
        for (unsigned side : {0u, kBottom}) {
            EXPECT_EQ(bit(side + 0x0F0, 0), c.on ? 1u : 0u);
            if (c.on) {
                EXPECT_EQ(reg(side + 0x0F0), 1u | (120u << 8) | (30u << 16));
                EXPECT_EQ(reg(side + 0x0F4), 35u | (10u << 8));
            } else {
                // The on case runs first and does write this register, so the check relies on
                // writes() covering the latest program() call only.
                EXPECT_TRUE(writes(side + 0x0F4).empty());
            }
        }
    }
}

// ---- window, fill, rotation

TEST_F(HalftoneStages, WindowAtOneToOne) {
    // These registers must all end at 0 for a window without offset or scaling, so their low 17
    // bits are filled first.
    for (unsigned off : {0x420u, 0x424u, 0x430u, 0x438u, 0x414u}) kemu_reg_set(ip(off), 0x1FFFF);
    program(scan(0, kColourJob, 0));  // flatbed 300 dpi: 2624 pixels, 3510 lines
    // Both halves hold the last index and not the size: 2624 - 1 = 2623 pixels and 3510 - 1 = 3509
    // lines.
    EXPECT_EQ(reg(0x410), 2623u | (3509u << 16));
    EXPECT_EQ(reg(0x418), 2623u | (3509u << 16));
    EXPECT_EQ(field(0x434, 0x1FFFF), 2623u);
    EXPECT_EQ(field(0x43C, 0x1FFFF), 3509u);
    for (unsigned off : {0x420u, 0x424u, 0x430u, 0x438u, 0x414u})
        EXPECT_EQ(reg(off), 0u) << std::hex << off;
    EXPECT_EQ(reg(0x408), 0x7FFFu);
    EXPECT_EQ(reg(0x41C), 0x40004000u);
    EXPECT_EQ(field(0x40C, 0x3C), 10u);
    EXPECT_EQ(field(0x400, 0xF0), 0xFu);
    EXPECT_EQ(field(0x428, 0xFF0000), 100u);

    // The long-page flag matters only together with auto crop: alone it leaves the margin at 32,
    // with auto crop it raises it from 0 to 600.
    struct Margin {
        u32 process, margin;
    } margins[] = {{0, 32}, {kAutoCrop, 0}, {kAutoCrop | kLongPage, 600}, {kLongPage, 32}};
    for (const Margin& m : margins) {
        program(scan(0, kColourJob, m.process));
        EXPECT_EQ(field(0x428, 0xFFF), m.margin) << m.process;
    }
}

// Colour a comes from the parameters: a grey job puts byFillGray in the low byte under 0x8080, and
// a colour job packs its three bytes lowest first, so 1, 2, 3 become 0x030201. Colour b ignores
// them and is 0x8080FF, or 0xFFFFFF for CB modes 14 and 15, unless the keep bit makes it a copy of
// a.
TEST_F(HalftoneStages, FillColours) {
    struct Case {
        const char* what;
        u32 job, test_bits;
        u8 cb_mode;
        u32 a, b;
    } cases[] = {
        {"grey job", 101, 0, 0, 0x808028, 0x8080FF},
        {"grey job, fill kept", 101, kTestKeepFill, 0, 0x808028, 0x808028},
        {"grey job, RGB buffer 2", 101, 0, 14, 0x808028, 0xFFFFFF},
        {"threshold job", 166, 0, 0, 0x808028, 0x8080FF},
        {"colour job", kColourJob, 0, 0, 0x030201, 0x8080FF},
        {"colour job, fill kept", kColourJob, kTestKeepFill, 0, 0x030201, 0x030201},
        {"colour job, RGB buffer 2", kColourJob, 0, 15, 0x030201, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanParam p = scan(5, c.job, 0, c.test_bits);
        p.byFillGray = 0x28;
        p.byFillColor[0] = 1;
        p.byFillColor[1] = 2;
        p.byFillColor[2] = 3;
        p.byCBYUVMode = c.cb_mode;
        program(p);
        EXPECT_EQ(field(0x404, 0xFFFFFF), c.a);
        EXPECT_EQ(field(0x40C, 0xFFFFFF00), c.b);
    }
}

TEST_F(HalftoneStages, RotationCodesByModeOrderAndJob) {
    constexpr u32 T = 2, B = 3, N = 4;  // top's code, bottom's code, no rotation
    // In modes 4, 7 and 12 one field gets the top's code and the other none; the order bit, tried
    // for 4 and 12, swaps them. Job 240 in mode 4 uses both codes instead. Modes 5, 8 and 13 put
    // the top's code in both fields, and 6, 9 and 14 turn rotation off although a bottom code is
    // given. Mode 0 uses the bottom's code twice, and there a code of 0 becomes N, except for jobs
    // 240 and 252, which keep the 0.
    struct Case {
        u32 mode, job, test_bits;
        u8 bottom;
        u32 first, second;
    } cases[] = {
        {4, kColourJob, 0, B, T, N},
        {4, kColourJob, kTestDualBottomFirst, B, N, T},
        {12, kColourJob, kTestDualBottomFirst, B, N, T},
        {7, kColourJob, 0, B, T, N},
        {4, 240, 0, B, T, B},
        {4, 240, kTestDualBottomFirst, B, B, T},
        {5, kColourJob, 0, B, T, T},
        {13, kColourJob, 0, B, T, T},
        {8, kColourJob, 0, B, T, T},
        {6, kColourJob, 0, B, N, N},
        {14, kColourJob, 0, B, N, N},
        {9, kColourJob, 0, B, N, N},
        {0, kColourJob, 0, B, B, B},
        {0, kColourJob, 0, 0, N, N},
        {0, 240, 0, 0, 0, 0},
        {0, 252, 0, 0, 0, 0},
        {0, 251, 0, 0, N, N},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " job " + std::to_string(c.job) +
                     " order bit " + std::to_string(c.test_bits != 0) + " bottom " +
                     std::to_string(c.bottom));
        ScanParam p = scan(c.mode, c.job, 0, c.test_bits);
        p.byRotateMode_Top = T;
        p.byRotateMode_Bottom = c.bottom;
        p.byCBYUVMode = 0x20;
        program(p);
        EXPECT_EQ(field(0x530, 0x700), c.first);
        EXPECT_EQ(field(0x530, 0x7000), c.second);
        // The low three bits share the register with both codes and must stay 2 whatever those
        // become.
        EXPECT_EQ(field(0x530, 0x7), 2u);
    }
}

TEST_F(HalftoneStages, CalibrationJobsAndLowBitOutput) {
    struct Case {
        u32 job;
        u32 calibration, three_channels;
    } cases[] = {{80, 1, 1}, {170, 1, 0}, {kColourJob, 0, 1}, {161, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // Starts bit 0 at the opposite of the expected value, so each case needs a real write.
        kemu_reg_set(ip(0x554), c.three_channels ? 0 : 1);
        program(scan(0, c.job, 0));
        // A calibration job is flagged in two registers, which have to agree.
        EXPECT_EQ(bit(0x000, 10), c.calibration);
        EXPECT_EQ(bit(0x554, 4), c.calibration);
        EXPECT_EQ(bit(0x554, 0), c.three_channels);
    }
}

// ---- halftone

TEST_F(HalftoneStages, ErrorDiffusionWeightsAndNormalisation) {
    ScanParam p = halftone_scan(141);
    p.byThresholdRandomRange = 5;
    p.byHalftoneThreshold = 170;
    program(p);
    EXPECT_EQ(field(0x558, 0x3), 2u);
    // The register takes the buffer's physical address in units of 2^18 bytes, cut to 14 bits; the
    // lower 18 address bits are dropped.
    EXPECT_EQ(field(0x558, 0x3FFF0000), ((iPhysAddr + 0x6B6000u) >> 18) & 0x3FFF);
    // The twelve weights add up to 64, and 64 * 512 = 32768 = 2^15, so multiplying by 512 and
    // shifting by 15 spreads the whole error, no more and no less. New weights need a new pair.
    EXPECT_EQ(ED_Multiple, 512u);
    EXPECT_EQ(ED_ShiftBit, 15u);
    EXPECT_EQ(reg(0x584), 512u | (15u << 10) | (5u << 16) | (170u << 24));
    // w0 to w11 = 9, 7, 4, 7, 9, 7, 4, 1, 4, 7, 4, 1
    EXPECT_EQ(reg(0x564), (9u << 20) | (7u << 25) | 7u | (9u << 5) | (7u << 10) | (4u << 15));
    EXPECT_EQ(reg(0x568), (4u << 25) | 1u | (4u << 5) | (7u << 10) | (4u << 15) | (1u << 20));
    EXPECT_EQ(bit(0x558, 5), 1u);
    p.dwPipelineTestBits = kTestBlackIsZero;
    program(p);
    EXPECT_EQ(bit(0x558, 5), 0u);
}

TEST_F(HalftoneStages, FixedThreshold) {
    ScanParam p = halftone_scan(166);
    p.byHalftoneThreshold = 99;
    // The fixed threshold is method code 0, next to 1 for dither and 2 for error diffusion, so the
    // field is preset to 3 to make the 0 visible.
    kemu_reg_set(ip(0x558), 0x3);
    program(p);
    EXPECT_EQ(field(0x558, 0x3), 0u);
    EXPECT_EQ(field(0x560, 0xFF), 99u);
    EXPECT_EQ(bit(0x558, 5), 1u);
}

TEST_F(HalftoneStages, HalftoneOnlyForOneBitOutput) {
    ScanParam p = halftone_scan(141);
    p.byCBYUVMode = 0x00;
    program(p);
    // The registers must not be written at all, which is stricter than ending with the right
    // value.
    for (unsigned off : {0x558u, 0x55Cu, 0x560u, 0x564u, 0x568u, 0x584u})
        EXPECT_TRUE(writes(off).empty()) << std::hex << off;
    // another job with one-bit output gets the last step only
    program(halftone_scan(kColourJob));
    EXPECT_EQ(writes(0x558).size(), 1u);
    EXPECT_EQ(bit(0x558, 5), 1u);
}

// Offsets into pTable of the five matrices, with the end of the last as sixth entry. Mode m has a
// side of 8 << (m - 1), and each area starts where the one before ends: 0x1FC3 + 8 * 8 = 0x2003,
// 0x2003 + 16 * 16 = 0x2103.
constexpr unsigned kDitherAreas[6] = {0x1FC3, 0x2003, 0x2103, 0x2503, 0x3503, 0x7503};
constexpr u8 kCanary = 0xA5;

// Reads byte by byte because the areas start at odd offsets. The cast keeps a top byte of 0x80 or
// more from being shifted into the sign bit of an int.
u32 le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

TEST_F(HalftoneStages, DitherMatricesFromTheThresholdMatrix) {
    const u8 first_row[16] = {143, 238, 155, 81, 49, 229, 92, 206,
                              136, 101, 47, 178, 142, 60, 190, 207};
    std::vector<u8> bn;  // the 16 x 16 matrix, as mode 2 loads it
    // Mode 2 has to come first: it fills bn, from which the expected values of all the other modes
    // are taken.
    for (u8 mode : {2, 1, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        const unsigned n = 8u << (mode - 1), at = kDitherAreas[mode - 1];
        // Refills all five areas for every mode, so bytes left by the previous one cannot hide a
        // write outside the current area.
        memset(pTable + kDitherAreas[0], kCanary, kDitherAreas[5] - kDitherAreas[0]);
        ScanParam p = halftone_scan(161);
        p.byHalftoneDitherPattern = mode;
        program(p);
        EXPECT_EQ(field(0x558, 0x3), 1u);
        EXPECT_EQ(field(0x558, 0x1F00), 1u << (mode - 1));
        const std::vector<u32> words = writes(0x55C);
        // Four threshold bytes travel in one word: 16 words for the 8 x 8 matrix, 4096 for the 128
        // x 128 one.
        ASSERT_EQ(words.size(), n * n / 4);
        for (unsigned k = 0; k < words.size(); k++)
            ASSERT_EQ(words[k], le32(pTable + at + 4 * k)) << k;
        for (unsigned i = kDitherAreas[0]; i < kDitherAreas[5]; i++)
            if (i < at || i >= at + n * n) {
                ASSERT_EQ(pTable[i], kCanary) << std::hex << i;
            }
        const u8* m = pTable + at;
        if (mode == 2) {
            bn.assign(m, m + 256);
            EXPECT_EQ(0, memcmp(m, first_row, 16));
            for (u8 v : bn) {
                EXPECT_GE(v, 46);
                EXPECT_LE(v, 240);
            }
            continue;
        }
        for (unsigned i = 0; i < n; i++)
            for (unsigned j = 0; j < n; j++) {
                // The 8 x 8 matrix is the middle of the 16 x 16 one, rows and columns 4 to 11, so
                // its first byte is bn[68]. The larger ones repeat it as tiles: in mode 3, row 17,
                // column 3 is bn[16 * 1 + 3] = bn[19].
                const u8 want = mode == 1 ? bn[16 * (i + 4) + j + 4] : bn[16 * (i % 16) + j % 16];
                ASSERT_EQ(m[n * i + j], want) << i << "," << j;
            }
    }
}

TEST_F(HalftoneStages, UnknownDitherModeLoadsNothing) {
    // 0 and 6 lie just outside the valid modes 1 to 5.
    for (u8 mode : {0, 6, 255}) {
        SCOPED_TRACE(mode);
        memset(pTable + kDitherAreas[0], kCanary, kDitherAreas[5] - kDitherAreas[0]);
        ScanParam p = halftone_scan(161);
        p.byHalftoneDitherPattern = mode;
        program(p);
        const std::string message =
            "f:error-Unknown ImagePipeline_HALFTONE_DITHER_MODE=" + std::to_string(mode) + "\n";
        EXPECT_EQ(kemu_printk_level(message.c_str()), '6');
        EXPECT_TRUE(writes(0x55C).empty());
        // The table must stay untouched as well: an unknown mode has no area of its own to build
        // in.
        for (unsigned i = kDitherAreas[0]; i < kDitherAreas[5]; i++)
            ASSERT_EQ(pTable[i], kCanary) << std::hex << i;
        EXPECT_EQ(bit(0x558, 5), 1u) << "the last step still runs";
    }
}

}  // namespace
