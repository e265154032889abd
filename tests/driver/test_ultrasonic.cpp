// Ultrasonic multi-feed sensing and the paper sensors: samples delivered as the engine does
// (the sample word at scan-flow +0x864, then sensor bit 21 on the sensor line, only while the
// driver has that source enabled), the commands through the character device.
#include "driver_fixture.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

using kez_test::Driver;

constexpr u32 kAdcReady = 0x200000;

class Ultrasonic : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        cmd(9);  // lines unmasked, the 50 ms timer running
        // The driver stays loaded between tests; the sensing state is not reset by probe.
        uUntraSonicDetectMode = 0;
        gUntraSonicEnable = 0;
        UltraIntrReEN = 0;
        iMFDCheckResultWtCount = 0;
        std::memset(iMFDCheckResultInfo, 0, sizeof(iMFDCheckResultInfo));
        for (kez_adc_curve* c : {&uADCArrayMP, &uADCArrayPG, &uADCArrayUP, &uADCArrayPP})
            c->present = 0;
        SCAN_queue_wakeup_flag = 0;
        ScanTimerCheck = 0;
        uADCDelay = 0;
        pScanGoPara->byScanJob = 1;
        iErrorAbortScanFlag = 0;
        iScanMTMoveStatus = 0;
        kemu_printk_clear();
        kemu_log_clear();
    }
    void TearDown() override {
        EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
        kemu_hook_read(sf(0x864), nullptr, nullptr);
        kemu_hook_read(sf(0x018), nullptr, nullptr);
        Driver::TearDown();
    }
    static bool sampling() { return (kemu_reg(sf(SF_SENSOR_INTR_ENB)) & kAdcReady) != 0; }
    // One sample as the engine gives it; false (nothing raised) while sampling is off.
    static bool sample(u32 ad1, u32 pp = 0, u32 ad2 = 0) {
        if (!sampling()) return false;
        kemu_reg_set(sf(0x864), (ad1 & 0x3FF) | (pp & 0x3FF) << 10 | (ad2 & 0x3FF) << 20);
        kemu_raise_sensor(kAdcReady);
        return true;
    }
    // Command 15 with its 5-byte record.
    void enable(u8 mode, u16 dpick_th, u16 paper_th) {
        u8 rec[5] = {mode, u8(dpick_th), u8(dpick_th >> 8), u8(paper_th), u8(paper_th >> 8)};
        ASSERT_EQ(cmd(15, rec), 1);
    }
    // Mode 1 or 2 after command 15: the scan flow enables the sample source.
    void scan_mode(u8 mode, u16 dpick_th = 400, u16 paper_th = 300) {
        enable(mode, dpick_th, paper_th);
        asic_reg_SENSOR_INTR_ENB(kAdcReady, 1);
    }
    std::vector<u16> curve(unsigned int c) {
        std::vector<u16> v(ADCARRAYSIZE, 0xBEEF);
        EXPECT_EQ(cmd(c, v.data()), 1);
        return v;
    }
    static bool text(const char* t) { return kemu_printk_contains(t); }
    // Ticks the clock until cond holds, at most bound ticks.
    template <class F>
    static bool tick_until(F cond, unsigned long bound = 100) {
        for (unsigned long i = 0; i < bound && !cond(); i++) kemu_tick(1);
        return cond();
    }
};

// ---- the filter rings ----

TEST_F(Ultrasonic, TheFirstFiveSamplesAreEmptyTheSixthIsTheTrimmedMean) {
    enable(6, 400, 300);
    const u32 ad1[] = {100, 900, 300, 200, 500, 400, 700};
    for (int i = 0; i < 5; i++) {
        uADCValue = ad1[i];
        EXPECT_EQ(kezbsp_read_ultrasonic_ad1_value(), u32(ADC_INVALID)) << i;
    }
    uADCValue = ad1[5];
    EXPECT_EQ(kezbsp_read_ultrasonic_ad1_value(), (300u + 200 + 500 + 400) / 4);
    uADCValue = ad1[6];  // the oldest (100) is gone
    EXPECT_EQ(kezbsp_read_ultrasonic_ad1_value(), (300u + 500 + 400 + 700) / 4);
}

TEST_F(Ultrasonic, ModeSixShowsTheLevelsOnceTheRingsAreFull) {
    enable(6, 400, 300);
    ASSERT_TRUE(sampling()) << "mode 6 samples by itself";
    sonicCurrentValue = 0;
    for (int i = 0; i < 5; i++) ASSERT_TRUE(sample(200, 0x155, 600));
    EXPECT_EQ(out32(22), 0u) << "five samples do not fill the rings";
    ASSERT_TRUE(sample(200, 0x155, 600));
    EXPECT_EQ(out32(22), 200u | 0x155u << 10 | 600u << 20);
    EXPECT_EQ(out32(21), out32(22));
    // The channel selection alternates sample by sample.
    u32 before = kemu_reg(sf(0x830)) & 0x6;
    ASSERT_TRUE(sample(200, 0, 600));
    EXPECT_NE(kemu_reg(sf(0x830)) & 0x6, before);
    EXPECT_TRUE((kemu_reg(sf(0x830)) & 0x6) == 0x2 || (kemu_reg(sf(0x830)) & 0x6) == 0x4);
}

// ---- multi-feed detection and the trailing edge (modes 1 and 2) ----

// The filtered level with a ring already low: each sample is one step of the detection.
class Detection : public Ultrasonic {
protected:
    // Mode 1 with rings filled at level v, then the detection counters as a fresh command 15
    // leaves them.
    void start(u32 v) {
        scan_mode(1);
        for (int i = 0; i < 5; i++) ASSERT_TRUE(sample(v, 0, 100));
        dpickCount = 0;
        noPaperCount = 0;
        iMULTIFEEDFLAG = 1;
    }
    static int jams() {
        std::string t = kemu_printk_text();
        int n = 0;
        for (size_t at = t.find("f:error-Multi Pick Jam"); at != std::string::npos;
             at = t.find("f:error-Multi Pick Jam", at + 1))
            n++;
        return n;
    }
};

TEST_F(Detection, SixLowLevelsAreOneMultiFeedFiveAreNone) {
    start(100);
    for (int i = 0; i < 5; i++) ASSERT_TRUE(sample(100, 0, 100)) << i;
    EXPECT_EQ(jams(), 0);
    EXPECT_EQ(dpickCount, 5);
    ASSERT_TRUE(sample(100, 0, 100));
    EXPECT_EQ(jams(), 1);
    EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_MULTI_FEED);
    EXPECT_EQ(iMFDCheckResultInfo[0], 1);
    EXPECT_EQ(iMULTIFEEDFLAG, 0);
    EXPECT_EQ(dpickCount, 0);
    // Sampling pauses until the next timer tick turns it on again.
    EXPECT_FALSE(sampling());
    EXPECT_EQ(UltraIntrReEN, 1);
    ASSERT_TRUE(tick_until(sampling)) << "the timer turns sampling on again";
    EXPECT_EQ(UltraIntrReEN, 0);
    // Disarmed: more low levels declare nothing.
    for (int i = 0; i < 8; i++) ASSERT_TRUE(sample(100, 0, 100));
    EXPECT_EQ(jams(), 1);
}

TEST_F(Detection, SixHighLevelsReArmTheDetection) {
    start(100);
    for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(100, 0, 100));
    ASSERT_EQ(jams(), 1);
    ASSERT_TRUE(tick_until(sampling));
    // Refill high, then count the high levels the detection sees.
    for (int i = 0; i < 5; i++) ASSERT_TRUE(sample(900, 0, 100));
    noPaperCount = 0;
    for (int i = 0; i < 5; i++) ASSERT_TRUE(sample(900, 0, 100));
    EXPECT_EQ(iMULTIFEEDFLAG, 0) << "five high levels do not re-arm";
    ASSERT_TRUE(sample(900, 0, 100));
    EXPECT_EQ(iMULTIFEEDFLAG, 1);
    EXPECT_EQ(noPaperCount, 0);
    // Armed again: the next six low levels are the second multi-feed.
    for (int i = 0; i < 5; i++) ASSERT_TRUE(sample(100, 0, 100));
    dpickCount = 0;
    iErrorAbortScanFlag = 0;
    for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(100, 0, 100));
    EXPECT_EQ(jams(), 2);
}

struct TestBitCase {
    const char* name;
    u32 bits;
    u8 stop_at_next_page;
};

TEST_F(Detection, TestBitsRecordTheMultiFeedAndSamplingGoesOn) {
    const TestBitCase cases[] = {
        {"bit 22: record only", 1u << 22, 0},
        {"bit 23: stop at the next page", 1u << 23, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ScanInfo->dwPipelineTestBits = c.bits;
        gbMFDStopAtNextPage = 0;
        iMFDCheckResultWtCount = 7;
        iMFDCheckResultInfo[7] = 0;
        kemu_printk_clear();
        start(100);
        for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(100, 0, 100));
        EXPECT_EQ(iMFDCheckResultInfo[7], 1);
        EXPECT_EQ(iMULTIFEEDFLAG, 0);
        EXPECT_EQ(gbMFDStopAtNextPage, c.stop_at_next_page);
        EXPECT_EQ(jams(), 0);
        EXPECT_TRUE(sampling());
        EXPECT_EQ(UltraIntrReEN, 0);
        ASSERT_EQ(cmd(16), 1);
    }
    m_ScanInfo->dwPipelineTestBits = 0;
}

TEST_F(Detection, TheFirstDetectionInAnIgnoreAreaStartsTheIgnoreLength) {
    pMultiPickDetectInfo[0] = 2;  // nMultiPickDetectAreaMode
    std::memset(pMultiPickDetectInfo + 1, 0, 8);
    pMultiPickDetectInfo[5] = 100;  // nIgnoreAreaExtent, lines
    start(100);
    for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(100, 0, 100));
    EXPECT_EQ(jams(), 0);
    EXPECT_EQ(iMPDA_Finish, 1);
    EXPECT_EQ(kemu_reg(sf(0x78 + 12)) & 0x40000, 0x40000u) << "stepper 4's step mark armed";
    EXPECT_EQ(iMFDCheckResultInfo[0], 0);
    pMultiPickDetectInfo[0] = 0;
}

TEST_F(Detection, AMultiFeedAfterAnErrorAbortIsNotReportedAgain) {
    iErrorAbortScanFlag = 1;
    start(100);
    for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(100, 0, 100));
    EXPECT_EQ(jams(), 0);
    EXPECT_EQ(iMFDCheckResultInfo[0], 0);
    EXPECT_FALSE(sampling()) << "the pause is taken all the same";
}

TEST_F(Detection, TheResultSlotsWrapAtOneHundredPages) {
    m_ScanInfo->byMiscOptions |= 0x4;
    iMFDCheckResultWtCount = KEZ_PAGE_SLOTS - 1;
    kemu_raise_sensor(0x400);  // the sheet's trailing edge: the next page's slot
    EXPECT_EQ(iMFDCheckResultWtCount, 0);
    m_ScanInfo->dwPipelineTestBits = 1u << 22;
    start(100);
    for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(100, 0, 100));
    EXPECT_EQ(iMFDCheckResultInfo[0], 1);
    // A count left beyond the slots (the byte is the driver's) still lands in a slot.
    iMFDCheckResultWtCount = 205;
    iMULTIFEEDFLAG = 1;
    dpickCount = 0;
    for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(100, 0, 100));
    EXPECT_EQ(iMFDCheckResultInfo[5], 1);
    m_ScanInfo->dwPipelineTestBits = 0;
    m_ScanInfo->byMiscOptions &= ~0x4;
}

struct EdgeCase {
    const char* name;
    u8 mode;
    u32 ad2;
    u8 paper_in, section_off;
    bool leaves, speed_change;
};

TEST_F(Ultrasonic, TheGapSensorSeesTheTrailingEdge) {
    const EdgeCase cases[] = {
        {"mode 2, at threshold + 10", 2, 310, 1, 0, true, true},
        {"mode 2, just under", 2, 309, 1, 0, false, false},
        {"mode 1, above", 1, 500, 1, 0, true, true},
        {"no sheet in", 2, 500, 0, 0, false, false},
        {"section scaling off", 2, 500, 1, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scan_mode(c.mode, 50, 300);
        for (int i = 0; i < 5; i++) ASSERT_TRUE(sample(900, 0, c.ad2));
        Paper_In = c.paper_in;
        Paper_Out = 0;
        bSection5SpeedChanged = 0;
        findEdgeModeDisableSectionScaling = c.section_off;
        ASSERT_TRUE(sample(900, 0, c.ad2));
        EXPECT_EQ(Paper_Out, c.leaves ? 1 : 0);
        EXPECT_EQ(sampling(), !c.leaves);
        EXPECT_EQ(bSection5SpeedChanged, c.speed_change ? 1 : 0);
        findEdgeModeDisableSectionScaling = 0;
        ASSERT_EQ(cmd(16), 1);
    }
}

// ---- calibration modes ----

TEST_F(Ultrasonic, ModeFiveTakesTwentySamplesAndSwitchesSamplingOff) {
    ASSERT_EQ(cmd(20), 1);
    EXPECT_EQ(uUntraSonicDetectMode, 5);
    EXPECT_EQ(kemu_reg(sf(0x838)) & 0xFFFF, 0u);
    int n = 0;
    while (sample(100 + n, 0, 200 + n) && n < 100) n++;
    EXPECT_EQ(n, 20);
    EXPECT_EQ(out32(21), (100u + 19) | (200u + 19) << 16);
    EXPECT_EQ(gUntraSonicEnable, 0);
    EXPECT_TRUE(text("kezbsp_DisableUltrasonic done\n"));
    EXPECT_EQ(kemu_reg(scu(0x368)) & 0x8000000, 0u);
}

TEST_F(Ultrasonic, TheAdcSetUpOfCommandsFifteenTwentyAndFiftySeven) {
    enable(1, 400, 300);
    EXPECT_EQ(kemu_reg(scu(0x368)) & 0x8000000, 0x8000000u);
    u32 r830 = kemu_reg(sf(0x830));
    EXPECT_EQ(r830 & 0x1, 1u);
    EXPECT_EQ(r830 & 0x180, 0u);
    EXPECT_EQ((r830 & 0x78) >> 3, 11u);
    EXPECT_EQ(r830 & 0x4, 0x4u);
    EXPECT_EQ(r830 & 0x2000, 0u);
    EXPECT_EQ(r830 & 0x200, 0x200u);
    EXPECT_EQ(r830 & 0x2, 0u);
    EXPECT_EQ(r830 & 0x1000, 0u);
    EXPECT_EQ(kemu_reg(sf(0x834)), 17u << 16 | 17u);
    EXPECT_EQ(kemu_reg(sf(0x838)), 1200u << 16 | 10u);
    EXPECT_EQ(kemu_reg(sf(0x83C)), 1u << 16 | 46u);
    EXPECT_EQ(kemu_reg(sf(0x840)), 300u << 16 | 900u);
    EXPECT_EQ(DOUBLEPICK_TH, 400);
    EXPECT_EQ(PAPERDETECT_TH, 300);
    EXPECT_TRUE(text("uUntraSonicDetectMode = 1\nDOUBLEPICK_TH         = 400\n"
                     "PAPERDETECT_TH        = 300\n"));
    EXPECT_TRUE(text("kezbsp_EnableUltrasonic done\n"));
    EXPECT_FALSE(sampling()) << "mode 1 waits for the scan flow";
    ASSERT_EQ(cmd(16), 1);
    EXPECT_EQ(kemu_reg(sf(0x830)) & 0x7, 0u);
    EXPECT_EQ(kemu_reg(scu(0x368)) & 0x8000000, 0u);
    EXPECT_EQ(gUntraSonicEnable, 0);
}

TEST_F(Ultrasonic, ModeThreeKeepsEverySecondSampleOfBothChannels) {
    enable(3, 400, 300);
    asic_reg_SENSOR_INTR_ENB(kAdcReady, 1);
    kemu_reg_set(sf(0x018), 0x400);  // paper present
    for (u32 i = 0; i < 5; i++) ASSERT_TRUE(sample(500, 0, 600));
    for (u32 i = 0; i < 8; i++) ASSERT_TRUE(sample(500, 0, 600));
    // Eight valid samples: the filtered values of the second, fourth ... go to MP and PG.
    EXPECT_EQ(uADCIndex, 4);
    EXPECT_EQ(uADCUPIndex, 8) << "every valid sample with paper goes to UP";
    ASSERT_EQ(cmd(16), 1);
    // 18 drops the other two when sampling is off: read them first.
    std::vector<u16> pg = curve(19), up = curve(26), mp = curve(18);
    using Curve = std::vector<u16>;
    EXPECT_EQ(Curve(mp.begin(), mp.begin() + 5), (Curve{500, 500, 500, 500, 1024}));
    EXPECT_EQ(Curve(pg.begin(), pg.begin() + 5), (Curve{600, 600, 600, 600, 1024}));
    EXPECT_EQ(up[7], 500);
    EXPECT_EQ(up[8], 1024);
    kemu_reg_set(sf(0x018), 0);
}

TEST_F(Ultrasonic, ModeFourTracksASheetOnTheGapSensor) {
    enable(4, 400, 300);
    asic_reg_SENSOR_INTR_ENB(kAdcReady, 1);
    EXPECT_EQ(uADCIndex, 4);
    EXPECT_EQ(uADCArrayPG.entry[2], 0x55AA);
    uADCArrayPG.entry[2] = 0;
    for (int i = 0; i < 5; i++) ASSERT_TRUE(sample(0, 0, 800));  // no sheet: AD2 high
    ASSERT_TRUE(sample(0, 0, 800));
    EXPECT_EQ(Paper_In, 0);
    for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(0, 0, 100));  // the sheet comes in
    EXPECT_EQ(Paper_In, 1);
    for (int i = 0; i < 240; i++) ASSERT_TRUE(sample(0, 0, 100));
    for (int i = 0; i < 6; i++) ASSERT_TRUE(sample(0, 0, 800));  // and leaves
    EXPECT_EQ(Paper_Out, 1);
    ASSERT_EQ(cmd(16), 1);
    std::vector<u16> pg = curve(19);
    EXPECT_EQ(pg[2], 0x55AA) << "a sheet longer than 225 samples";
    EXPECT_GT(pg[3], 225);
    EXPECT_EQ(pg[4], 800) << "the second valid sample, from entry 4 on";
    EXPECT_EQ(pg[239], 1024);
}

TEST_F(Ultrasonic, CommandFiftySevenReturnsOnceModeSevenHasItsCurve) {
    int delivered = 0;
    struct Ctx {
        int* n;
    } ctx{&delivered};
    kemu_set_block_callback(
        [](void* p) {
            auto* c = static_cast<Ctx*>(p);
            if (sample(300 + (*c->n % 7))) (*c->n)++;
            else kemu_tick(1);
        },
        &ctx);
    SCAN_queue_wakeup_flag = 1;  // left by an earlier sleeper's waker: not this curve's end
    ASSERT_EQ(cmd(57), 1);
    kemu_set_block_callback(nullptr, nullptr);
    // Nine samples before the curve starts (the first five fill the ring), then entries 2 to
    // 239 (238 samples): the 247th sample ends the mode.
    EXPECT_EQ(delivered, 247);
    EXPECT_EQ(gUntraSonicEnable, 0);
    EXPECT_FALSE(sampling());
    EXPECT_EQ(SCAN_queue_wakeup_flag, 0) << "the sleeper clears its flag";
    std::vector<u16> mp = curve(18);
    EXPECT_EQ(mp[0], 1024);
    EXPECT_EQ(mp[1], 1024);
    for (int i = 2; i < ADCARRAYSIZE; i++) {
        EXPECT_GE(mp[i], 300) << i;
        EXPECT_LE(mp[i], 306) << i;
    }
    EXPECT_FALSE(text("f:error-"));
}

TEST_F(Ultrasonic, CommandFiftySevenGivesUpAfterTenSecondsWithoutSamples) {
    unsigned long start = jiffies;
    ASSERT_EQ(cmd(57), 1);  // no engine: nothing is ever sampled
    EXPECT_GE(jiffies - start, 10ul * HZ);
    EXPECT_LE(jiffies - start, 10ul * HZ + 10);
    EXPECT_EQ(kemu_printk_level(
                  "f:error-Ultrasonic PWM tuning: no curve in 10 sec, mode 7 ended\n"),
              '6');
    EXPECT_EQ(gUntraSonicEnable, 0);
    EXPECT_FALSE(sampling());
}

TEST_F(Ultrasonic, ModeTenFillsThePaperPresentCurveOnceItsCountPassesTen) {
    enable(10, 400, 300);
    EXPECT_TRUE(sampling());
    EXPECT_EQ(kemu_reg(sf(0x830)) & 0x6, 0x2u);
    int n = 0;
    while (sample(0, 100 + n % 50, 0) && n < 1000) n++;
    EXPECT_EQ(n, 9 + ADCARRAYSIZE) << "nine samples, then the curve";
    EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
    std::vector<u16> pp = curve(213);
    for (int i = 0; i < ADCARRAYSIZE; i++) ASSERT_EQ(pp[i], 100 + (9 + i) % 50) << i;
    EXPECT_EQ(curve(213), std::vector<u16>(ADCARRAYSIZE, 1024)) << "213 always frees";
}

TEST_F(Ultrasonic, ModeNineKeepsEveryThirdPaperPresentSample) {
    enable(9, 400, 300);
    EXPECT_FALSE(sampling());
    EXPECT_EQ(kemu_reg(sf(0x830)) & 0x6, 0x2u);
    asic_reg_SENSOR_INTR_ENB(kAdcReady, 1);
    uADCDelay = 0;
    for (u32 i = 0; i < 9; i++) ASSERT_TRUE(sample(0, i + 1, 0));
    // Kept: the third sample (index 0 -> 1, restart at 0), the sixth (1 -> 2, restart at 1),
    // the eighth (2 -> 3, restart at 0).
    EXPECT_EQ(uADCIndex, 3);
    ASSERT_EQ(cmd(16), 1);
    std::vector<u16> pp = curve(213);
    EXPECT_EQ(std::vector<u16>(pp.begin(), pp.begin() + 4), (std::vector<u16>{3, 6, 8, 1024}));
}

// ---- curve hand-out ----

TEST_F(Ultrasonic, ACurveNoModeSetUpReadsEmpty) {
    const std::vector<u16> empty(ADCARRAYSIZE, 1024);
    for (unsigned int c : {18u, 19u, 26u, 213u}) EXPECT_EQ(curve(c), empty) << c;
}

TEST_F(Ultrasonic, CurvesStayWhileSamplingRunsAndGoOnceItIsOff) {
    enable(3, 400, 300);
    uADCArrayMP.entry[0] = 11;
    uADCArrayPG.entry[0] = 22;
    uADCArrayUP.entry[0] = 33;
    EXPECT_EQ(curve(18)[0], 11);  // sampling on: nothing freed
    EXPECT_EQ(curve(19)[0], 22);
    EXPECT_EQ(curve(26)[0], 33);
    ASSERT_EQ(cmd(16), 1);
    EXPECT_EQ(curve(18)[0], 11);  // the last read of MP, which also drops PG and UP
    for (unsigned int c : {18u, 19u, 26u}) EXPECT_EQ(curve(c)[0], 1024) << c;
}

TEST_F(Ultrasonic, ARestartOfTheModeWhileSamplingKeepsTheCurveMemory) {
    enable(3, 400, 300);
    asic_reg_SENSOR_INTR_ENB(kAdcReady, 1);
    for (int i = 0; i < 10; i++) ASSERT_TRUE(sample(500, 0, 600));
    // A second command 15 while samples keep coming: the top half only ever writes the fixed
    // curves.
    for (int r = 0; r < 3; r++) {
        enable(r % 2 ? 1 : 3, 400, 300);
        asic_reg_SENSOR_INTR_ENB(kAdcReady, 1);
        for (int i = 0; i < 10; i++) ASSERT_TRUE(sample(500, 0, 600));
    }
    ASSERT_EQ(cmd(16), 1);
    EXPECT_EQ(curve(18)[0], 500);
}

// ---- the sample bit is cleared alone ----

static u32 other_sources_pending(unsigned long, u32, void*) { return 0x200; }

TEST_F(Ultrasonic, TheSampleBitIsClearedWithoutTouchingOtherSources) {
    // A clear register that reads back pending sources: OR-ing into it would clear them.
    kemu_hook_read(sf(SF_SENSOR_INTR_CLR), other_sources_pending, nullptr);
    enable(6, 400, 300);
    kemu_log_clear();
    ASSERT_TRUE(sample(100));
    int clears = 0;
    for (size_t i = 0; i < kemu_log_count(); i++) {
        const kemu_access* a = kemu_log_at(i);
        if (a->write && a->phys == sf(SF_SENSOR_INTR_CLR)) {
            EXPECT_EQ(a->value, kAdcReady);
            clears++;
        }
    }
    EXPECT_GE(clears, 1);
    // The timer's missed-interrupt check clears a lone sample bit the same way.
    ScanTimerCheck = 0;
    ScannerProcessImage = 255;
    kemu_reg_set(sf(SF_SENSOR_INTR_VEC), kAdcReady);
    kemu_log_clear();
    ASSERT_TRUE(tick_until([] { return kemu_log_find_write(0, sf(SF_SENSOR_INTR_CLR)) >= 0; }));
    long w = kemu_log_find_write(0, sf(SF_SENSOR_INTR_CLR));
    EXPECT_EQ(kemu_log_at(w)->value, kAdcReady);
    kemu_hook_read(sf(SF_SENSOR_INTR_CLR), nullptr, nullptr);
    ScannerProcessImage = 11;
}

// ---- paper-present sensor: reading, emitter calibration and self-test ----

// The sensor's reading falls as the emitter threshold (+0x010 bits 16-27) rises.
static u32 pp_reading(unsigned long, u32, void*) {
    u32 thr = (kemu_reg(SCAN_FLOW_CONTROL_PHYS + 0x010) >> 16) & 0xFFF;
    return (thr < 300 ? 300 - thr : 0) << 10;
}
// A working sensor sees "paper" only at a very low threshold.
static u32 pp_working(unsigned long, u32 stored, void*) {
    u32 thr = (kemu_reg(SCAN_FLOW_CONTROL_PHYS + 0x010) >> 16) & 0xFFF;
    return (stored & ~0x400u) | (thr < 50 ? 0x400u : 0);
}
static u32 pp_dead(unsigned long, u32 stored, void*) { return stored & ~0x400u; }
static u32 pp_stuck(unsigned long, u32 stored, void*) { return stored | 0x400u; }

TEST_F(Ultrasonic, OneReadingIsTheTrimmedMeanOfSixSamples) {
    static const u32 raw[] = {40, 90, 10, 50, 60, 70};
    static int n;
    n = 0;
    kemu_hook_read(sf(0x864), [](unsigned long, u32, void*) -> u32 { return raw[n++ % 6] << 10; },
                   nullptr);
    unsigned long start = jiffies;
    EXPECT_EQ(out32(216), (40u + 50 + 60 + 70) / 4);
    EXPECT_EQ(n, 6);
    EXPECT_GE(jiffies - start, 5ul) << "30 ms and five 5 ms gaps at 100 Hz";
    EXPECT_EQ(kemu_reg(sf(0x830)) & 0x2, 0u) << "the ADC is off again";
}

TEST_F(Ultrasonic, TheEmitterSearchStopsOnAnExactMatch) {
    kemu_hook_read(sf(0x864), pp_reading, nullptr);
    ASSERT_EQ(cmd(209, 124ul), 1);
    EXPECT_TRUE(text("PP sensor ADC target = 124 \nPP sensor calibrating...\n"));
    EXPECT_TRUE(text(" Just Match!!\n"));
    EXPECT_EQ(PPSenPWMValue, 176u);
    EXPECT_TRUE(text("PP sensor calibration End... PWM value = 176\n"
                     "PP sensor calibration End... AD value  = 124\n"));
    EXPECT_EQ((kemu_reg(sf(0x004)) >> 11) & 1, 1u);
    EXPECT_EQ(kemu_reg(sf(0x010)) & 0xFFF, 300u);
    // The search's steps as (pwm, reading) pairs from entry 2, then the final pair.
    std::vector<u16> pp = curve(213);
    EXPECT_EQ(pp[1], 124);
    const u16 steps[] = {150, 223, 186, 168, 177, 172, 174, 175, 176};
    for (size_t i = 0; i < 9; i++) {
        EXPECT_EQ(pp[2 + 2 * i], steps[i]) << i;
        EXPECT_EQ(pp[3 + 2 * i], 300 - steps[i]) << i;
    }
    EXPECT_EQ(pp[20], 176);
    EXPECT_EQ(pp[21], 124);
    EXPECT_TRUE(text("uADCArrayPP_PWM[21] = 124 \n"));
    EXPECT_FALSE(text("uADCArrayPP_PWM[22]"));
}

TEST_F(Ultrasonic, TheEmitterSearchWithoutAMatchEndsWithTheLastReading) {
    // Readings only in steps of 8: 124 is never read.
    kemu_hook_read(sf(0x864),
                   [](unsigned long a, u32 s, void* c) -> u32 {
                       return (pp_reading(a, s, c) >> 13) << 13;
                   },
                   nullptr);
    ASSERT_EQ(cmd(209, 124ul), 1);
    EXPECT_FALSE(text("Just Match"));
    EXPECT_TRUE(text("PP sensor calibration End... PWM value = "));
    EXPECT_FALSE(text("AD value  = 124\n"));
}

struct BistCase {
    const char* name;
    kemu_read_hook sensor;
    u32 result;
};

TEST_F(Ultrasonic, TheSensorSelfTest) {
    const BistCase cases[] = {
        {"working", pp_working, 0},
        {"never sees paper", pp_dead, 2},
        {"always sees paper", pp_stuck, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kemu_printk_clear();
        kemu_hook_read(sf(0x864), pp_reading, nullptr);
        kemu_hook_read(sf(0x018), c.sensor, nullptr);
        kemu_reg_set(sf(0x010), 0x4560123);
        EXPECT_EQ(out32(214), c.result);
        EXPECT_EQ(PPSenPWMValue, 176u);
        EXPECT_EQ(kemu_reg(sf(0x010)) & 0xFFF0FFF, 0x4560123u) << "the emitter is restored";
        EXPECT_TRUE(text((" Sensor PWM BIST result = " + std::to_string(c.result) + "\n").c_str()));
    }
}

}  // namespace
