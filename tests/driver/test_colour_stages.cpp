// The colour and tone stages of command 38 (colour matrix, gamma, colour drop-out, RGB to YCbCr,
// CB table), the colour-matrix coefficient load and the built-in tone curve in the table memory.
#include "pipeline_fixture.hpp"

#include <functional>
#include <string>
#include <vector>

namespace {

using kez_test::Driver;
using kez_test::default_scan;

// Bits of dwImageProcess and dwPipelineTestBits by number (their names are the driver's flags).
constexpr u32 kCM = 1u << 1, kCDL = 1u << 2, kWave = 1u << 4, kCMBeforeGamma = 1u << 5,
              kGamma = 1u << 15;
constexpr u32 kTestReverseToneCurve = 1u << 17;
constexpr unsigned kBottom = 0x200;

// Tone-curve copies in the table memory; the gamma stage reads those from 0x7503 on.
constexpr unsigned kToneCopies[] = {0, 510, 1020, 1530, 0x7503, 0x7701, 0x78FF, 0x7AFD};

unsigned le16(const u8* p) { return p[0] | (p[1] << 8); }

std::vector<u32> linear_ramp() {
    std::vector<u32> v;
    for (u32 k = 0; k < 255; k++) v.push_back(256 * (k + 1));
    return v;
}

// The copy at off in the table memory, entry 0 first (or entry 254 first).
std::vector<u32> tone_copy(unsigned off, bool reverse = false) {
    std::vector<u32> v;
    for (int k = 0; k < 255; k++) v.push_back(le16(pTable + off + 2 * (reverse ? 254 - k : k)));
    return v;
}

std::vector<u32> wave_ramp() {
    std::vector<u32> v;
    for (u32 i = 0; i < 256; i++)
        for (int r = 0; r < 4; r++) v.push_back(i);
    return v;
}

class ColourStages : public kez_test::PipelineStages {};

TEST_F(ColourStages, ToneCurveLiesInTheTableMemoryAtItsOddOffsets) {
    // Probe laid the curve: every copy the same, rising strictly through the given entries.
    const std::vector<u32> curve = tone_copy(0x7503);
    EXPECT_EQ(curve[0], 3357u);
    EXPECT_EQ(curve[63], 7075u);
    EXPECT_EQ(curve[127], 16462u);
    EXPECT_EQ(curve[191], 30648u);
    EXPECT_EQ(curve[254], 48920u);
    for (size_t k = 1; k < curve.size(); k++) EXPECT_LT(curve[k - 1], curve[k]) << k;
    for (unsigned off : kToneCopies) EXPECT_EQ(tone_copy(off), curve) << off;

    // Laid again over canaries: entry 0 of the 0x7503 copy in bytes 0x7503 and 0x7504, and no
    // byte outside the eight copies changes.
    memset(pTable, 0xA5, 0x8000);
    kez_imagepipe_write_gamma_table();
    EXPECT_EQ(pTable[0x7503], 3357 & 0xFF);
    EXPECT_EQ(pTable[0x7504], 3357 >> 8);
    for (unsigned i = 0; i < 0x8000; i++) {
        const bool in_copy = i < 2040 || (i >= 0x7503 && i < 0x7503 + 2040);
        if (!in_copy) {
            ASSERT_EQ(pTable[i], 0xA5) << std::hex << i;
        }
    }
    EXPECT_EQ(tone_copy(0x7AFD), curve);
}

// What a side's gamma ports receive.
enum class Table { Ramp, Curve, ReversedCurve, Wave, None };

struct GammaCase {
    const char* what;
    ScanParam scan;
    Table top, bottom;  // bottom: the twin ports, None in the top-only modes
};

TEST_F(ColourStages, GammaTablesFollowTheFirstRuleThatApplies) {
    auto s = [](u32 mode, u32 job, u32 process, u32 test_bits = 0) {
        return ColourStages::scan(mode, job, process, test_bits);
    };
    const std::vector<GammaCase> cases = {
        {"top test job 240", s(4, 240, kGamma), Table::Ramp, Table::Ramp},
        {"top test job 241", s(4, 241, kGamma), Table::Ramp, Table::Ramp},
        {"top test job 250", s(4, 250, kGamma), Table::Ramp, Table::Ramp},
        {"251 is a test job of the top side only", s(4, 251, kGamma), Table::Ramp, Table::Curve},
        {"252 is a test job of the bottom side only", s(4, 252, kGamma), Table::Curve,
         Table::Ramp},
        {"test job before wave gamma", s(4, 240, kWave | kGamma), Table::Ramp, Table::Ramp},
        {"wave gamma", s(4, 11, kWave | kGamma), Table::Wave, Table::Wave},
        {"tone curve", s(4, 11, kGamma), Table::Curve, Table::Curve},
        {"tone curve reversed", s(4, 11, kGamma, kTestReverseToneCurve), Table::ReversedCurve,
         Table::ReversedCurve},
        {"neither", s(4, 11, 0), Table::Ramp, Table::Ramp},
        {"top-only mode", s(5, 11, kGamma), Table::Curve, Table::None},
        {"bottom-only mode", s(6, 11, kGamma), Table::Curve, Table::Curve},
        {"flatbed", s(0, 11, 0), Table::Ramp, Table::Ramp},
        {"calibration job 80", s(4, 80, kGamma), Table::None, Table::None},
        {"calibration job 170", s(4, 170, kWave), Table::None, Table::None},
    };
    for (const GammaCase& c : cases) {
        SCOPED_TRACE(c.what);
        program(c.scan);
        for (unsigned side : {0u, kBottom}) {
            const Table t = side ? c.bottom : c.top;
            SCOPED_TRACE(side ? "bottom" : "top");
            std::vector<u32> ports[4], wave[3];
            for (int p = 0; p < 4; p++) ports[p] = writes(side + 0x154 + 4 * p);
            for (int p = 0; p < 3; p++) wave[p] = writes(side + 0x164 + 4 * p);
            const bool gamma_stage_ran = !writes(side + 0x150).empty();
            switch (t) {
            case Table::Ramp:
                for (auto& v : ports) EXPECT_EQ(v, linear_ramp());
                EXPECT_EQ(bit(side + 0x150, 4), 0u);
                EXPECT_EQ(bit(side + 0x150, 3), 0u);
                break;
            case Table::Curve:
            case Table::ReversedCurve:
                for (int p = 0; p < 4; p++)
                    EXPECT_EQ(ports[p], tone_copy(0x7503 + 510 * p, t == Table::ReversedCurve));
                EXPECT_EQ(bit(side + 0x150, 3), t == Table::ReversedCurve ? 1u : 0u);
                EXPECT_EQ(bit(side + 0x150, 4), 0u);
                break;
            case Table::Wave:
                for (auto& v : wave) EXPECT_EQ(v, wave_ramp());
                EXPECT_EQ(reg(side + 0x150) & 0xFFFFFF10u, 0xFFFFFF10u);
                break;
            case Table::None:
                for (auto& v : ports) EXPECT_TRUE(v.empty());
                break;
            }
            if (t != Table::Wave) {
                for (auto& v : wave) EXPECT_TRUE(v.empty());
            }
            if (t == Table::None && gamma_stage_ran) {
                EXPECT_EQ(bit(side + 0x150, 0), 0u);
            }
            if (t != Table::None) {
                EXPECT_EQ(bit(side + 0x150, 0), 1u);
            }
        }
        if (c.bottom == Table::None && c.top != Table::None) {
            EXPECT_TRUE(writes(kBottom + 0x150).empty()) << "top-only mode";
        }
    }
}

TEST_F(ColourStages, ReversedToneCurveStartsWithItsLastEntry) {
    program(scan(5, 11, kGamma, kTestReverseToneCurve));
    const std::vector<u32> first = writes(0x154);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], 48920u);
    EXPECT_EQ(bit(0x150, 3), 1u);
}

TEST_F(ColourStages, DropOutJobsLeaveGammaOffAndWriteNoTable) {
    // Jobs 210, 211, 212 and 223 with a channel drop-out mode (which the intake leaves to the
    // drop-out jobs, so it is set here).
    for (u16 job : {210, 211, 212, 223}) {
        SCOPED_TRACE(job);
        ScanParam p = scan(4, job, kGamma);
        ASSERT_EQ(cmd(33, &p), 1);
        ImagePipeline_CHANNEL_DROP_OUT_MODE = 1;
        kemu_reg_set(ip(0x150), 1);
        kemu_reg_set(ip(0x350), 1);
        kemu_log_clear();
        kez_imagepipe_gamma();
        EXPECT_EQ(bit(0x150, 0), 0u);
        EXPECT_EQ(bit(0x350, 0), 0u);
        EXPECT_EQ(writes(0x150).size(), 1u);
        EXPECT_EQ(writes(0x350).size(), 1u);
        for (unsigned off : {0x154u, 0x164u, 0x354u, 0x364u}) EXPECT_TRUE(writes(off).empty());
    }
}

TEST_F(ColourStages, OnePlaneScansTurnTheMatrixOffOnBothSides) {
    struct Case {
        const char* what;
        ScanParam scan;
        u32 top_on, bottom_on, cb_mode;
    };
    ScanParam grey_from_buf1 = scan(4, 11, kCM);
    grey_from_buf1.byGrayFromBuf1 = 1;
    grey_from_buf1.wImageOutputMode = 101;
    ScanParam cb = scan(4, 11, kCM);
    cb.byCBYUVMode = 0x25;
    const std::vector<Case> cases = {
        {"colour", scan(4, 11, kCM), 1, 1, 0},
        {"colour, CB mode 5", cb, 1, 1, 5},
        {"grey", scan(4, 11, kCM, 0, 2), 0, 0, 8},
        {"grey, top-only mode", scan(5, 11, kCM, 0, 2), 0, 0, 8},
        {"grey from buffer 1", grey_from_buf1, 0, 0, 8},
        {"test job", scan(4, 240, kCM), 0, 0, 0},
        {"matrix off", scan(4, 11, 0), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kemu_reg_set(ip(0x110), 1);
        kemu_reg_set(ip(0x310), 1);
        program(c.scan);
        EXPECT_EQ(bit(0x110, 0), c.top_on);
        EXPECT_EQ(bit(0x310, 0), c.bottom_on);
        EXPECT_EQ(reg(0x148) & 0xF, c.cb_mode);
        EXPECT_EQ(reg(0x348) & 0xF, c.cb_mode);
    }
}

TEST_F(ColourStages, MatrixOrderBitOnBothSidesInEveryMode) {
    for (u32 mode : {0u, 5u, 8u}) {
        SCOPED_TRACE(mode);
        program(scan(mode, 11, kCM));
        EXPECT_EQ(bit(0x110, 3), 1u);
        EXPECT_EQ(bit(0x310, 3), 1u);
        program(scan(mode, 11, kCM | kCMBeforeGamma));
        EXPECT_EQ(bit(0x110, 3), 0u);
        EXPECT_EQ(bit(0x310, 3), 0u);
    }
}

// In the top-only modes a bottom twin is written only by the stages that program both sides:
// the matrix order bit (and its on bit for one-plane scans), the CB mode and the buffer-2
// layout bit.
TEST_F(ColourStages, BottomTwinsOutsideTheBottomModesOnlyWhereBothSidesAreProgrammed) {
    std::vector<unsigned> twins = {0x310, 0x314, 0x340, 0x344, 0x348, 0x34C, 0x350,
                                   0x354, 0x358, 0x35C, 0x360, 0x364, 0x368, 0x36C, 0x3F4};
    auto written = [&] {
        std::vector<unsigned> out;
        for (unsigned off : twins)
            if (!writes(off).empty()) out.push_back(off);
        return out;
    };
    const u32 all = kCM | kCDL | kGamma;
    for (u32 mode : {5u, 8u, 13u}) {
        SCOPED_TRACE(mode);
        program(scan(mode, 11, all));
        EXPECT_EQ(written(), (std::vector<unsigned>{0x310, 0x348, 0x3F4}));
        EXPECT_EQ(writes(0x310).size(), 1u);  // the order bit only
        program(scan(mode, 11, all, 0, 2));
        EXPECT_EQ(written(), (std::vector<unsigned>{0x310, 0x348, 0x3F4}));
        EXPECT_EQ(writes(0x310).size(), 2u);  // and the matrix off
    }
    for (u32 mode : {0u, 4u, 6u, 7u, 9u, 12u, 14u}) {
        SCOPED_TRACE(mode);
        program(scan(mode, 11, all));
        for (unsigned off : {0x310u, 0x340u, 0x344u, 0x348u, 0x34Cu, 0x350u, 0x354u, 0x3F4u})
            EXPECT_FALSE(writes(off).empty()) << std::hex << off;
    }
}

TEST_F(ColourStages, CoefficientLoadTakesTheTableMemoryValues) {
    const u16 coeffs[9] = {4096, 0xFF00, 17, 3, 0, 4095, 1, 2, 0x8001};
    for (int i = 0; i < 9; i++) {
        pTable[2040 + 2 * i] = coeffs[i] & 0xFF;
        pTable[2041 + 2 * i] = coeffs[i] >> 8;
    }
    const std::vector<u32> expected(coeffs, coeffs + 9);
    struct Case {
        const char* what;
        ScanParam scan;
        bool top, bottom;
    };
    const std::vector<Case> cases = {
        {"colour, duplex", scan(4, 11, kCM), true, true},
        {"colour, top only", scan(5, 11, kCM), true, false},
        {"grey", scan(4, 11, kCM, 0, 2), false, false},
        {"test job", scan(4, 250, kCM), false, false},
        {"matrix off", scan(4, 11, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program(c.scan);
        kemu_log_clear();
        kez_imagepipe_Color_Matrix_SetPara();
        EXPECT_EQ(writes(0x114), c.top ? expected : std::vector<u32>{});
        EXPECT_EQ(writes(0x314), c.bottom ? expected : std::vector<u32>{});
    }
}

TEST_F(ColourStages, DropOutLoadsItsTableWithTheFixedParameters) {
    std::vector<u32> table;
    for (u32 i = 0; i < 1024; i++) {
        const u32 w = 0x01000000u * (i & 0xFF) + 0x10203u * i;
        for (int b = 0; b < 4; b++) pTable[2064 + 4 * i + b] = static_cast<u8>(w >> (8 * b));
        table.push_back(w);
    }
    program(scan(4, 11, kCDL));
    EXPECT_EQ(writes(0x144), table);
    EXPECT_EQ(writes(0x344), table);
    EXPECT_EQ(reg(0x140), (60u << 24) | (120u << 16) | (180u << 8) | 1u);
    EXPECT_EQ(reg(0x340), (60u << 24) | (120u << 16) | (180u << 8) | 1u);

    for (ScanParam p : {scan(4, 241, kCDL), scan(4, 11, 0)}) {
        program(p);
        EXPECT_EQ(bit(0x140, 0), 0u);
        EXPECT_EQ(bit(0x340, 0), 0u);
        EXPECT_TRUE(writes(0x144).empty());
    }
}

TEST_F(ColourStages, YuvSelectorAndBufferTwoLayoutByJob) {
    struct Case {
        const char* what;
        ScanParam scan;
        u32 selector, one_plane;
    };
    auto with_ct = [](ScanParam p, u8 ct) {
        p.byCTMode = ct;
        return p;
    };
    const std::vector<Case> cases = {
        {"job 11, CT mode 0", scan(4, 11, 0), 15, 0},
        {"job 31, CT mode 1", with_ct(scan(4, 31, 0), 1), 0, 0},
        {"job 71, CT mode 1", with_ct(scan(4, 71, 0), 1), 12, 0},
        {"job 170, CT mode 1", with_ct(scan(4, 170, 0), 1), 12, 0},
        {"grey job 101", scan(4, 101, 0, 0, 2), 8, 1},
        {"colour drop-out job 101, CT mode 1", with_ct(scan(4, 101, 0), 1), 3, 0},
        {"test job, colour", scan(4, 240, 0), 15, 0},
        {"test job, grey", scan(4, 252, 0, 0, 2), 8, 1},
        {"job 255, colour", scan(4, 255, 0), 15, 0},
        {"job 210, grey", scan(4, 210, 0, 0, 2), 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program(c.scan);
        EXPECT_EQ(reg(0x640) & 0xF, c.selector);
        EXPECT_EQ(bit(0x1F4, 31), c.one_plane);
        EXPECT_EQ(bit(0x3F4, 31), c.one_plane);
    }
}

TEST_F(ColourStages, ConversionCoefficientsAreFifteenBitTwosComplement) {
    auto fields = [] {
        std::vector<int> v;
        for (unsigned r = 0; r < 9; r++) {
            const u32 w = kemu_reg(ip(0x650 + 4 * r));
            for (u32 f : {w & 0x7FFF, (w >> 16) & 0x7FFF}) v.push_back(f & 0x4000 ? int(f) - 0x8000 : int(f));
            EXPECT_EQ(w & 0x80008000u, 0u) << r;
        }
        return v;
    };
    program(scan(4, 11, 0));
    EXPECT_EQ(fields(), (std::vector<int>{1225, 2404, 467, -691, -1356, 2048, 2048, -1715, -333,
                                          4096, 0, 5743, 4096, -1410, -2925, 4094, 7259, 1}));
    EXPECT_EQ(kemu_reg(ip(0x654)) >> 16, 0x7D4Du);  // -691

    ScanParam mean = scan(4, 101, 0);
    mean.byChannelDropOut = 6;
    program(mean);
    EXPECT_EQ(fields(), (std::vector<int>{1224, 2404, 466, 1224, 2404, 466, 1224, 2404, 466,
                                          1365, 1366, 1365, 1365, 1366, 1365, 1365, 1366, 1365}));
}

TEST_F(ColourStages, CbTableIsTheIdentityOnEachProgrammedSide) {
    std::vector<u32> identity;
    for (u32 i = 0; i < 256; i++) identity.push_back(i * 0x01010101u);
    program(scan(4, 11, 0));
    EXPECT_EQ(writes(0x14C), identity);
    EXPECT_EQ(writes(0x34C), identity);
    program(scan(5, 11, 0));
    EXPECT_EQ(writes(0x14C), identity);
    EXPECT_TRUE(writes(0x34C).empty());
}

}  // namespace
