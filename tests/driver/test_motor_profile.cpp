// Motor parameters, ramp tables and the motion profile: command 7's defaults, the ramp-memory
// load, the conversions, the job start (kez_motorjob_MotorGo, which the scan start calls), the
// tuning commands 24 and 144 to 150, the micro-step lines, the motor current and the intake's
// refusal of motor jobs it has no speed for.
#include "driver_fixture.hpp"

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using kez_test::Driver;
using kez_test::default_scan;

// Or-ed into dwPipelineTestBits by the speed and tail cases. At 300 dpi the expectations with it
// are 100 lines higher: the leave distances grow by the feed steps of 100 lines, and the tail base
// grows by 100.
constexpr u32 kBit26 = 0x4000000u;

// The factory ramp table, written out independently of the driver's initialiser.
u32 default_speed(u32 i) {
    // The first 45 speeds follow no formula, so they are listed. From entry 45 the table climbs by
    // 62 pps per entry.
    static const u32 start[45] = {75,   163,  200,  264,  341,  405,  461,  510,  555,  596,
                                  634,  670,  704,  736,  767,  796,  824,  851,  877,  902,
                                  927,  950,  973,  995,  1016, 1037, 1058, 1078, 1097, 1116,
                                  1135, 1153, 1171, 1188, 1205, 1222, 1238, 1268, 1340, 1408,
                                  1472, 1534, 1592, 1648, 1702};
    // The listed part ends at 1702, and the formula takes over at entry 45 with 62 * 45 - 1026 =
    // 1764.
    if (i < 45) return start[i];
    // One step of 62 is skipped after entry 115: it holds 6104 and entry 116 holds 6228. The last
    // entry, 499, is 62 * 499 - 964 = 29974, the top speed the search test expects.
    return i <= 115 ? 62 * i - 1026 : 62 * i - 964;
}

// SetUp writes the factory speeds into these eight arrays, and the refusal test walks them to show
// that none was changed. A table missing here would carry one test's speeds into the next.
u32* const kArrays[] = {MotorTable_FEED_ACC_300C, MotorTable_FEED_DCC_300C,
                        MotorTable_PICK_ACC_300C, MotorTable_PICK_DCC_300C,
                        MotorTable_FEED_ACC_600C, MotorTable_FEED_DCC_600C,
                        MotorTable_PICK_ACC_600C, MotorTable_PICK_DCC_600C};

// Commands 144 and 150 take these records from the caller.
struct TableWrite {
    // Four 16-bit values in the order resolution, speed-type code, table number, entry count. The
    // code is one less than the speed type, so code 2 names speed type 3.
    kez_motor_table_head head;
    // The speeds must follow the 8-byte head directly, because command 150 takes head and speeds
    // as one block from the caller.
    u32 speeds[KEZ_RAMP_ENTRIES];
};

// Every test starts from the state SetUp builds. The usual order inside a test is adjust or a
// tuning command, then feeder_job, then changes to single globals, then motor_go, and last the
// checks on pScanGoPara and the emulated registers.
class MotorProfile : public Driver {
protected:
    void SetUp() override {
        // The base fixture goes first, since the commands issued below need the driver it
        // prepares.
        Driver::SetUp();
        // The driver stays loaded across the tests of this binary: begin from the factory
        // tables and no speed correction, as the device program finds them after a load.
        for (u32* a : kArrays)
            for (u32 i = 0; i < KEZ_RAMP_ENTRIES; i++) a[i] = default_speed(i);
        // Cleared before command 7 so that entries a previous test added, such as one for speed
        // type 1, do not survive. Command 7 leaves some entries empty, and the refusal tests
        // depend on that.
        std::memset(Mt_Para, 0, sizeof(Mt_Para));
        ASSERT_EQ(cmd(7), 1);
        cmd(1);  // 120 MHz engine clock
        cmd(32, 0ul);  // a USB client
        kernel_ddr_size = 256u << 20;
        iImgBk4BankIndexNum = 10;  // the buffer plan that would set it is not built yet
        kez_motor_adjust none{};
        // A zeroed record sets the correction to 0. Without it a correction from an earlier test
        // would still scale the speeds.
        ASSERT_EQ(cmd(24, &none), 1);
        // The run-in flag would keep the job start from setting the motor current, and the
        // ultrasonic flag would leave a sensor interrupt enabled after a motor reset.
        DiagnosticADFRunInTestFlag = 0;
        gUntraSonicEnable = 0;
        // The tail position base depends on this value: the plain case expects 350 with 16 and 450
        // with 2.
        iHW_CHECK = 16;
        iTop_YOffset = iBtm_YOffset = iTop_TailOffset = iBtm_TailOffset = 0;
        kemu_ms_line_set(1, 0);
        kemu_ms_line_set(2, 0);
        // Last, so that the accesses and prints of the set-up itself are not counted by a test.
        clear();
    }
    // Empties the register log, the kernel print log and the trace together, so that later checks
    // see just what follows. Register contents are not part of the logs and stay.
    void clear() {
        kemu_log_clear();
        kemu_printk_clear();
        kez_trace_reset();
    }
    // Command 33 with a feeder record (simplex bottom head, colour) at the given resolution.
    void feeder_job(u16 dpi, u16 xdpi = 0) {
        ScanParam p = default_scan();
        p.dwADF = 6;
        p.wYresolution = dpi;
        // An xdpi of 0 means the same resolution both ways. The tail test passes 600 here with a
        // dpi of 300 to vary one axis alone.
        p.wXresolution = xdpi ? xdpi : dpi;
        ASSERT_EQ(cmd(33, &p), 1);
        // Command 33 answers 1 even when it refuses the record, so the refusal code must be
        // checked separately. Otherwise a refused job would go on with stale globals.
        ASSERT_EQ(uScanParamRefusal, 0u) << dpi << " dpi";
    }
    // Sends the same kind of record as command 24's callers, with the four numbered corrections
    // left at 0. The mean of f and b counts, in units of 1/100000 of the speed: 5000 for both
    // raises 4887 pps by 5 percent to 5131. The conversions use it from the next job start on.
    void adjust(s32 f, s32 b) {
        kez_motor_adjust a{};
        a.YDrivungAccCorrectF = f;
        a.YDrivungAccCorrectB = b;
        ASSERT_EQ(cmd(24, &a), 1);
    }
    // The job start as the scan start makes it, for the intake's resolution and type.
    void motor_go() {
        // The log must start empty here, because port_words and the head and tail checks expect
        // the accesses of this one job start.
        clear();
        // Both arguments are globals that command 33 sets, so feeder_job has to run before this.
        ASSERT_EQ(kez_motorjob_MotorGo(ScanYResolution, ScanType), 0);
    }
    // Collects, in order, the values written to the ramp-memory port at offset 0. The port takes
    // one word after another at the same address, so the position in this list is the position in
    // ramp memory.
    std::vector<u32> port_words() {
        std::vector<u32> w;
        for (size_t i = 0; i < kemu_log_count(); i++) {
            const kemu_access* a = kemu_log_at(i);
            if (a->write && a->phys == sf(0x000)) w.push_back(a->value);
        }
        return w;
    }
    // Reads one entry in two steps: command 144 stores the resolution, code and motor to look up,
    // and command 145 returns the entry they name. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    kez_motor_tuning tuning_read(u16 dpi, u16 code, u16 motor) {
        kez_motor_tuning head{};
        head.wResolution = dpi;
        head.wSpeedTypeCode = code;
        head.wMotor = motor;
        EXPECT_EQ(cmd(144, &head), 1);
        kez_motor_tuning out;
        // Filled with a pattern so that a field the driver fails to write shows up as 0xEEEE and
        // not as a plausible 0.
        std::memset(&out, 0xEE, sizeof(out));
        EXPECT_EQ(cmd(145, &out), 1);
        return out;
    }
    // Names the table that the following 148 or 149 works on. The count is 0 because those
    // commands need just the three selectors.
    void table_head(u16 dpi, u16 code, u16 table) {
        kez_motor_table_head h{dpi, code, table, 0};
        ASSERT_EQ(cmd(147, &h), 1);
    }
    // Needs table_head or another command 147 first. The count comes back in the first half of two
    // 16-bit words, and the second must be overwritten with 0, which the 0xEEEE start value makes
    // visible.
    u32 table_count() {
        u16 out[2] = {0xEEEE, 0xEEEE};
        EXPECT_EQ(cmd(148, out), 1);
        EXPECT_EQ(out[1], 0u);
        return out[0];
    }
};

// ---- the profile of the defaults --------------------------------------------------------

TEST_F(MotorProfile, DefaultsAt300DpiGiveTheirProfile) {
    feeder_job(300);
    // Set before the job start, which turns these lines into uPaperJamStep: 1000 lines at 300 dpi
    // are 1412 steps.
    iMotorJamLineVal = 1000;
    motor_go();
    const ScanGoPara& g = *pScanGoPara;
    // The values are copied as this array is built, so it must stand after motor_go. Periods are
    // 1000000000 / speed: 1000000000 / 4887 = 204624. Ramp positions are the table's start plus
    // the first entry at or above the speed: entry 95 is 4864 and entry 96 is 4926, so the feed
    // ramp ends at 1000 + 96. The deceleration table starts at 1500 and is given from 1596 back to
    // 1500.
    const struct {
        const char* field;
        u32 value, expected;
    } fields[] = {
        {"dwFeedPeriod", g.dwFeedPeriod, 204624},
        {"dwEjectPeriod", g.dwEjectPeriod, 104668},
        {"dwGoBackPeriod", g.dwGoBackPeriod, 252397},
        {"dwFeedRampBegin", g.dwFeedRampBegin, 1000},
        {"dwFeedRampEnd", g.dwFeedRampEnd, 1096},
        {"dwFeedDccRampBegin", g.dwFeedDccRampBegin, 1596},
        {"dwFeedDccRampEnd", g.dwFeedDccRampEnd, 1500},
        {"dwEjectRampBegin", g.dwEjectRampBegin, 1096},
        {"dwEjectRampEnd", g.dwEjectRampEnd, 1170},
        {"dwEjectStepsWithPaper", g.dwEjectStepsWithPaper, 125},
        {"dwEjectStepsNoPaper", g.dwEjectStepsNoPaper, 271},
        {"dwGoBackRampBegin", g.dwGoBackRampBegin, 1000},
        {"dwGoBackRampEnd", g.dwGoBackRampEnd, 1081},
        {"dwGoBackReverseSteps", g.dwGoBackReverseSteps, 1236},
        {"dwGoBackForwardSteps", g.dwGoBackForwardSteps, 1836},
        {"dwFirstPickSteps", g.dwFirstPickSteps, 12676},
        {"dwNextPickSteps", g.dwNextPickSteps, 8676},
        {"dwLeaveToPauseSteps", g.dwLeaveToPauseSteps, 630},
        {"dwLeaveToStopSteps300", g.dwLeaveToStopSteps300, 886},
        {"dwLeaveToStopSteps600", g.dwLeaveToStopSteps600, 740},
        {"byMicroStep", g.byMicroStep, 1},
        {"byScanJob", g.byScanJob, 1},
        {"uSection5ScalingRatio", uSection5ScalingRatio, 100},
        {"uPaperJamStep", uPaperJamStep, 1412},  // 1000 lines
        {"iFeedStateMachine", iFeedStateMachine, KEZ_FEED_READY_TO_START},
    };
    for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.field;

    // The first pick runs along the feed acceleration to the feed speed.
    EXPECT_EQ(kemu_reg(sf(0x8C)) & 0xFFF, 1000u);
    // The upper half holds the ramp end, the same 1096 as dwFeedRampEnd.
    EXPECT_EQ((kemu_reg(sf(0x8C)) >> 16) & 0xFFF, 1096u);
    EXPECT_EQ(kemu_reg(sf(0x64)) & 0xF, 1u);
    EXPECT_EQ(kemu_reg(sf(0x50)) & 0x300, 0x100u);  // half steps
    EXPECT_EQ(kemu_reg(sf(0x50)) & 0x10, 0u);       // motor 1 enable field cleared
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_ENB)) & 0xA, 0xAu);
    EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_ENB)) & 0x1080, 0x1080u);
    EXPECT_EQ(kemu_ms_line(1), 1);
    EXPECT_EQ(kemu_ms_line(2), 0);
    // Current level 2.
    EXPECT_EQ(kemu_reg(scu(0x328)) & 0x200, 0x200u);
    EXPECT_EQ(kemu_reg(scu(0x320)) & 0x20000000, 0u);
}

// The feed record is filled with non-zero values first, so that the comparison with a zeroed
// MotorDDInfo proves that the job start cleared it. Job mode 255 is the feed-only one and must
// give byScanJob 0, where the default job gives 1.
TEST_F(MotorProfile, JobStartClearsTheFeedRecordAndMarksFeedOnlyJobs) {
    feeder_job(300);
    pMotorDDInfo->wSheetsOut = 7;
    pMotorDDInfo->byNoPickCount = 2;
    pMotorDDInfo->byFirstPickDone = 1;
    pMotorDDInfo->byMultiFeedCount = 3;
    std::memset(pMotorDDInfo->byMultiFeedList, 9, sizeof(pMotorDDInfo->byMultiFeedList));
    bSection5SpeedChanged = bPICK_GoBackFlag = 1;
    // Written straight to the global after the intake, so the rest of the job stays that of
    // feeder_job.
    ScannerProcessImage = 255;
    motor_go();
    MotorDDInfo zero{};
    EXPECT_EQ(std::memcmp(pMotorDDInfo, &zero, sizeof(zero)), 0);
    EXPECT_EQ(pScanGoPara->byScanJob, 0);
    EXPECT_EQ(bSection5SpeedChanged, 0);
    EXPECT_EQ(bPICK_GoBackFlag, 0);
}

// Checks what the correction reaches and what it does not. The period follows the corrected speed,
// while the leave distances change just when bit 26 adds lines: 100 lines are 141 steps, so 630
// becomes 771, and at +5000 they are 148 steps, giving 778.
TEST_F(MotorProfile, SpeedCorrectionAndTestBit26ChangeTheProfile) {
    struct Case {
        const char* what;
        u16 dpi;
        s32 f, b;
        u32 test_bits;
        u32 period, pause, stop300, stop600;
    };
    // The mean of 1 and -2 must truncate towards zero, as a mean of -1 would give 4886 pps and
    // 204666. At -99999 the product falls below 1 pps and the expected period is that of 1 pps. At
    // INT_MAX the sum of both corrections passes 32 bits; the speed is about 104952412 pps, hence
    // a period of 9. At 600 dpi, step type 3 has four times the steps of type 1: 630 * 4 = 2520.
    const Case cases[] = {
        {"300 dpi, +5000", 300, 5000, 5000, 0, 194893, 630, 886, 740},
        {"300 dpi, mean -0.5 truncates to 0", 300, 1, -2, 0, 204624, 630, 886, 740},
        {"300 dpi, bit 26 adds 100 lines", 300, 0, 0, kBit26, 204624, 771, 1027, 881},
        {"300 dpi, bit 26 at +5000", 300, 5000, 5000, kBit26, 194893, 778, 1034, 888},
        {"600 dpi defaults, eighth steps", 600, 0, 0, 0, 204666, 2520, 3544, 2160},
        {"the slowest speed command 24 takes", 300, -99999, -99999, 0, 1000000000, 630, 886,
         740},
        {"the largest correction does not overflow", 300, INT_MAX, INT_MAX, 0, 9, 630, 886,
         740},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        adjust(c.f, c.b);
        feeder_job(c.dpi);
        // Assigned, not or-ed, so a case without the bit does not inherit it from the case before.
        m_ScanInfo->dwPipelineTestBits = c.test_bits;
        motor_go();
        EXPECT_EQ(pScanGoPara->dwFeedPeriod, c.period);
        EXPECT_EQ(pScanGoPara->dwLeaveToPauseSteps, c.pause);
        EXPECT_EQ(pScanGoPara->dwLeaveToStopSteps300, c.stop300);
        EXPECT_EQ(pScanGoPara->dwLeaveToStopSteps600, c.stop600);
    }
}

// Two conversions with truncating arithmetic. Lines become feed steps at about 1.41234 steps per
// line at 300 dpi and half of that at 600 dpi, and 400 dpi counts like 300. With a correction of
// 5000, 100 lines give 148 steps.
TEST_F(MotorProfile, LinesAndStepTypesConvert) {
    const struct {
        u32 lines, dpi;
        s32 adj;
        u32 steps;
    } lines[] = {
        {100, 300, 0, 141}, {100, 600, 0, 70}, {100, 400, 0, 141}, {100, 300, 5000, 148},
        // The products pass 32 bits: 4,000,000 lines at 300 dpi.
        {4000000, 300, 0, 5649360}, {4000000, 300, 5000, 5931828},
    };
    for (const auto& c : lines) {
        adjust(c.adj, c.adj);
        feeder_job(300);
        motor_go();  // the correction applies from the job start on
        EXPECT_EQ(YscalingAdj, c.adj);
        EXPECT_EQ(kez_motorjob_Lines2FeedSteps(c.lines, c.dpi), c.steps)
            << c.lines << " lines at " << c.dpi << " dpi, correction " << c.adj;
    }
    // Each step type doubles the steps of the one below: 630 of type 1 are 315 of type 0 and 2520
    // of type 3. Type 4 on either side gives 0. The last case doubles 0x80000001, and the result
    // keeps its low 32 bits, which is 2.
    const struct {
        u32 value, unit, job, out;
    } convert[] = {
        {630, 1, 3, 2520}, {630, 1, 0, 315}, {630, 1, 1, 630}, {5, 4, 1, 0},
        {5, 1, 4, 0},      {6338, 0, 1, 12676}, {0x80000001u, 0, 1, 2},
    };
    for (const auto& c : convert)
        EXPECT_EQ(kez_motorjob_ConvertSteps(c.value, c.unit, c.job), c.out)
            << c.value << " from step type " << c.unit << " to " << c.job;
}

// ---- ramp memory ------------------------------------------------------------------------

TEST_F(MotorProfile, RampMemoryHoldsTheFourTablesAsEngineTicks) {
    // Any accepted 300 dpi job would do, since the job start loads the four tables of its
    // resolution.
    feeder_job(300);
    motor_go();
    const std::vector<u32> words = port_words();
    ASSERT_EQ(words.size(), 2000u);
    EXPECT_EQ(words[0], 0x80186A00u);  // start mark, 75 pps
    // Starts at 1 because word 0 carries the start mark in bit 31 besides its ticks. A word is the
    // engine clock divided by the speed, here 120000000 / pps, and k % 500 works because the four
    // tables hold the same speeds.
    for (u32 k = 1; k < words.size(); k++)
        ASSERT_EQ(words[k], 1000000u * 120 / default_speed(k % 500)) << "word " << k;
    // The four tables lie back to back at 0, 500, 1000 and 1500. The ramp positions in pScanGoPara
    // are indexes into this whole range, not into one table.
    for (u32 t = 0; t < KEZ_RAMP_TABLES; t++) {
        EXPECT_EQ(mt_tb_info[t].dwCount, 500u);
        EXPECT_EQ(mt_tb_info[t].dwBegin, 500u * t);
    }

    // A speed above the tables' last gives the last index and says so.
    EXPECT_EQ(kez_motortable_find_pps_index(&mt_tb_info[2], 2, 30000), 1499u);
    EXPECT_EQ(kemu_printk_level("f:error-Can't find input target_pps(30000) value in "
                                "mt_tb_num(2)\n"),
              '6');
    EXPECT_EQ(kemu_printk_level("f:error-Only return max pps(29974) value in mt_tb_num(2)\n"),
              '6');
    // The top speed itself is found at its own entry, the same index that a speed above it falls
    // back to.
    EXPECT_EQ(kez_motortable_find_pps_index(&mt_tb_info[2], 2, 29974), 1499u);
    // The search gives the first entry at or above the speed, so 0 pps ends at entry 0.
    EXPECT_EQ(kez_motortable_find_pps_index(&mt_tb_info[0], 0, 0), 0u);

    // 400 dpi has no tables: nothing is written, the directory is empty and a search in it
    // answers the table's first index without reading outside it.
    clear();
    // Called directly, because neither the intake nor the job start lets a 400 dpi feeder job get
    // this far. The second argument is the engine clock in MHz.
    kez_motortable_load_ramp_memory(400, 120);
    EXPECT_TRUE(port_words().empty());
    for (u32 t = 0; t < KEZ_RAMP_TABLES; t++) EXPECT_EQ(mt_tb_info[t].dwCount, 0u);
    EXPECT_EQ(kez_motortable_find_pps_index(&mt_tb_info[2], 2, 4887), mt_tb_info[2].dwBegin);
    EXPECT_TRUE(kemu_printk_contains("f:error-Can't find input target_pps(4887)"));
}

// A speed of 0 has no tick count, as 120000000 / 0 cannot be computed. The word becomes 0 and
// keeps the start mark in the first place, and the next entry, 163 pps, loads as usual. The pick
// acceleration table is the first of the four, so its entry 0 is word 0.
TEST_F(MotorProfile, AZeroSpeedInATableLoadsAsZero) {
    MotorTable_PICK_ACC_300C[0] = 0;
    feeder_job(300);
    motor_go();
    const std::vector<u32> words = port_words();
    ASSERT_EQ(words.size(), 2000u);
    EXPECT_EQ(words[0], 0x80000000u);
    EXPECT_EQ(words[1], 1000000u * 120 / 163);
}

// ---- head and tail positions --------------------------------------------------------------

TEST_F(MotorProfile, HeadOffsetsFollowTheYOffsetsWhatTheEngineSkipsAndTheOverscan) {
    // The two halves of register 0x908 add up to the lines the engine skips, here 20 + 30 = 50.
    // The top head gets the steps of 200 - 50 = 150 lines, 211, and the bottom head those of 150 -
    // 50 = 100 lines, 141. The third value is the distance between the heads without sign: 50
    // lines, 70 steps.
    struct Case {
        const char* what;
        u16 dpi, top, bottom;
        u32 reg908;
        u8 overscan;  // 0: option off
        u32 c8, cc, d0;
    };
    // Ten overscan lines shorten both head offsets but not their distance. At 600 dpi the lines
    // are truncated to type 1 steps before the change to eighth steps: 150 lines give 105, then
    // 420. In the last case 0xFFFF + 1 wraps to 0 in 16 bits, so nothing is subtracted.
    const Case cases[] = {
        {"300 dpi", 300, 200, 150, 20 | (30u << 16), 0, 211, 141, 70},
        {"300 dpi, 10 overscan lines", 300, 200, 150, 20 | (30u << 16), 10, 197, 127, 70},
        {"top at what the engine skips", 300, 50, 150, 20 | (30u << 16), 0, 0, 141, 141},
        {"600 dpi, eighth steps", 600, 200, 150, 20 | (30u << 16), 0, 420, 280, 140},
        {"the skipped sum kept to 16 bits", 300, 200, 150, 0xFFFF | (1u << 16), 0, 282, 211,
         70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        feeder_job(c.dpi);
        iTop_YOffset = c.top;
        iBtm_YOffset = c.bottom;
        if (c.overscan) {
            // Placed after feeder_job, so that the option belongs to this case's job. Both the
            // option bit and the line count are needed for the head offsets to move.
            m_ScanInfo->byMiscOptions |= 0x8;
            m_ScanInfo->byOverScanLines = c.overscan;
        }
        kemu_reg_set(sf(0x908), c.reg908);
        // The upper half is preset so that a write of the whole register, in place of just its
        // lower 16 bits, would be noticed.
        kemu_reg_set(sf(0x0C8), 0xABCD0000u);
        motor_go();
        EXPECT_EQ(kemu_reg(sf(0x0C8)), 0xABCD0000u | c.c8);  // upper half kept
        EXPECT_EQ(kemu_reg(sf(0x0CC)) & 0xFFFF, c.cc);
        EXPECT_EQ(kemu_reg(sf(0x0D0)) & 0xFFFF, c.d0);
    }
}

TEST_F(MotorProfile, TailOffsetsTakeTheirBaseFromTheJobAndTheEngine) {
    // The flags form a ranking: image mode wins over overscan, overscan over cropping, and
    // cropping over the plain case. Within a rank, the generation and bit 26 choose the base. Test
    // bit 2 makes auto crop give way when long page or edge erase is on.
    struct Case {
        const char* what;
        bool image_mode, overscan, bit26;
        u32 generation;
        bool auto_crop, test_bit2, long_page, edge_erase;
        u32 k300;
        bool plus_overscan;
    };
    const Case cases[] = {
        {"image mode", true, true, true, 2, true, false, false, false, 350, false},
        {"overscan, bit 26, generation 1", false, true, true, 1, false, false, false, false, 450,
         true},
        {"overscan, bit 26, other generation", false, true, true, 2, false, false, false, false,
         550, true},
        {"overscan, generation 16", false, true, false, 16, false, false, false, false, 350,
         true},
        {"overscan, other generation", false, true, false, 2, false, false, false, false, 450,
         true},
        {"overscan beats auto crop", false, true, false, 16, true, false, false, false, 350,
         true},
        {"crop, generation 16", false, false, false, 16, true, false, false, false, 450, false},
        {"crop, generation 16, bit 26", false, false, true, 16, true, false, false, false, 550,
         false},
        {"crop, other generation", false, false, false, 2, true, false, false, false, 550, false},
        {"crop, other generation, bit 26", false, false, true, 2, true, false, false, false, 650,
         false},
        {"crop with test bit 2, no long page or edge erase", false, false, false, 16, true, true,
         false, false, 450, false},
        {"auto crop with test bit 2 and long page is no crop case", false, false, false, 16,
         true, true, true, false, 350, false},
        {"auto crop with test bit 2 and edge erase is no crop case", false, false, false, 2,
         true, true, false, true, 450, false},
        {"bit 26, generation 1", false, false, true, 1, false, false, false, false, 450, false},
        {"bit 26, other generation", false, false, true, 2, false, false, false, false, 550,
         false},
        {"plain, generation 16", false, false, false, 16, false, false, false, false, 350,
         false},
        {"plain, other generation", false, false, false, 2, false, false, false, false, 450,
         false},
    };
    // The base doubles with the horizontal resolution, while the vertical one stays at 300 dpi.
    for (u16 xdpi : {300, 600}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (xdpi == 600 ? " at 600 dpi" : " at 300 dpi"));
            feeder_job(300, xdpi);
            iTop_YOffset = 200;
            iBtm_YOffset = 150;
            iTop_TailOffset = 30;
            iBtm_TailOffset = 20;
            // Set for each case, because generation 16, generation 1 and the others have different
            // bases. Bit 26 raises the base by 100.
            iHW_CHECK = c.generation;
            ImagePipeline_IMAGEMODE_EN = c.image_mode;
            ImagePipeline_AUTO_CROPPING = c.auto_crop;
            ImagePipeline_LONG_PAGE_MODE_EN = c.long_page;
            ImagePipeline_AUTO_EDGE_ERASE = c.edge_erase;
            m_ScanInfo->dwPipelineTestBits = (c.bit26 ? kBit26 : 0) | (c.test_bit2 ? 0x4 : 0);
            // The line count is the same in each case, so the option bit alone decides whether
            // overscan counts.
            m_ScanInfo->byOverScanLines = 10;
            m_ScanInfo->byMiscOptions = c.overscan ? 0x8 : 0;
            motor_go();
            // The offsets are subtracted unscaled at both resolutions. In image mode at 300 dpi
            // the top field is 350 - 30 - 200 = 120 and the bottom field 350 - 20 - 150 = 180; at
            // 600 dpi the top field is 700 - 230 = 470.
            const u32 k = xdpi == 600 ? 2 * c.k300 : c.k300;
            // The 10 overscan lines count twice, 20 in all, and this does not double at 600 dpi.
            const u32 plus = c.plus_overscan ? 20 : 0;
            EXPECT_EQ(kemu_reg(sf(0x918)) & 0xFFFF, k - 30 - 200 + plus);
            EXPECT_EQ(kemu_reg(sf(0x918)) >> 16, k - 20 - 150 + plus);
        }
    }
}

// The result 350 - 400 = -50 is stored as 0xFFCE in the lower half. The upper half must still read
// 350: a borrow out of the top head's field would make it 349.
TEST_F(MotorProfile, TailOffsetsAreKeptTo16Bits) {
    feeder_job(300);
    iTop_YOffset = 400;  // past the base: the field wraps as the engine takes it
    iTop_TailOffset = 0;
    iBtm_YOffset = 0;
    iBtm_TailOffset = 0;
    motor_go();
    EXPECT_EQ(kemu_reg(sf(0x918)) & 0xFFFF, 0x10000u + 350 - 400);
    EXPECT_EQ(kemu_reg(sf(0x918)) >> 16, 350u);
}

// ---- tuning commands 144 to 146 -----------------------------------------------------------

TEST_F(MotorProfile, TuningRecordChangesTheEntryItNamesAndTheNextJob) {
    // The fields are resolution, speed-type code, speed, step type, current, gap ratio, leave
    // distance, motor and the extra word.
    kez_motor_tuning rec{600, 2, 5000, 2, 3, 90, 600, 1, 0x1234};
    ASSERT_EQ(cmd(146, &rec), 1);
    const kez_motor_tuning back = tuning_read(600, 2, 1);
    EXPECT_EQ(back.wResolution, 600);
    EXPECT_EQ(back.wSpeedTypeCode, 2);
    EXPECT_EQ(back.wSpeed, 5000);
    EXPECT_EQ(back.wStepType, 2);
    EXPECT_EQ(back.wCurrent, 3);
    EXPECT_EQ(back.wGapRatio, 90);
    EXPECT_EQ(back.wLeaveDistance, 600);
    EXPECT_EQ(back.wMotor, 1);
    // The extra word is not kept in the entry the record names, so reading that entry back gives
    // 0.
    EXPECT_EQ(back.dwExtra, 0u);
    // The extra word lands in the motor's 300 dpi entry of the third speed-type slot.
    EXPECT_EQ(tuning_read(300, 0, 1).dwExtra, 0x1234u);
    // Motor 2 and speed type 2 keep their defaults.
    EXPECT_EQ(tuning_read(600, 2, 2).wSpeed, 4886);
    // Code 1 is speed type 2, a neighbour of the changed entry that a wrong index would hit.
    EXPECT_EQ(tuning_read(600, 1, 1).wSpeed, 4886);
    EXPECT_EQ(tuning_read(300, 2, 1).wSpeed, 4887);

    // The next job at 600 dpi runs at the new speed, in quarter steps, at current level 3.
    feeder_job(600);
    motor_go();
    // 1000000000 / 5000 pps.
    EXPECT_EQ(pScanGoPara->dwFeedPeriod, 200000u);
    EXPECT_EQ(pScanGoPara->byMicroStep, 2);
    EXPECT_EQ(uSection5ScalingRatio, 90u);
    // The leave distance of 600 is in half steps, and quarter steps double it.
    EXPECT_EQ(pScanGoPara->dwLeaveToStopSteps600, 1200u);
    // Level 3 clears both current bits, where the default level 2 leaves the first one set.
    EXPECT_EQ(kemu_reg(scu(0x328)) & 0x200, 0u);
    EXPECT_EQ(kemu_reg(scu(0x320)) & 0x20000000, 0u);

    // Command 7 brings the defaults back.
    ASSERT_EQ(cmd(7), 1);
    EXPECT_EQ(tuning_read(600, 2, 1).wSpeed, 4886);
}

// Each refused record must leave the whole of Mt_Para as it was, so the complete array is compared
// and not just the entry a wrong index would be expected to hit. The command still answers 1; the
// refusal shows in the print.
TEST_F(MotorProfile, TuningRecordsOutsideTheTableChangeNothing) {
    const kez_motor_tuning refused[] = {
        {600, 2, 5000, 2, 3, 90, 600, 3, 0},   // motor 3
        {600, 2, 5000, 2, 3, 90, 600, 0, 0},   // motor 0
        {500, 2, 5000, 2, 3, 90, 600, 1, 0},   // 500 dpi
        {0, 2, 5000, 2, 3, 90, 600, 1, 0},     // 0 dpi
        {2400, 2, 5000, 2, 3, 90, 600, 1, 0},  // 2400 dpi
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::to_string(r.wResolution) + " dpi, motor " + std::to_string(r.wMotor));
        decltype(Mt_Para) before;
        std::memcpy(before, Mt_Para, sizeof(before));
        ASSERT_EQ(cmd(146, &r), 1);
        EXPECT_EQ(std::memcmp(before, Mt_Para, sizeof(before)), 0);
        EXPECT_TRUE(kemu_printk_contains("f:error-motor setting refused"));
        // Cleared for each record, as otherwise the message of an earlier refusal would satisfy
        // the next check.
        kemu_printk_clear();
        // A read of such a resolution finds an empty entry.
        const kez_motor_tuning back = tuning_read(r.wResolution, 2, 1);
        // The two 600 dpi records are refused for their motor alone. The read asks for motor 1,
        // whose 600 dpi entry exists, so just the other resolutions come back empty.
        if (r.wResolution != 600) {
            EXPECT_EQ(back.wSpeed, 0);
            EXPECT_EQ(back.wMotor, 0);
        }
    }
    // A current level above 3 is stored as 0; a speed-type code above 2 reads speed type 3.
    kez_motor_tuning loud{300, 2, 4000, 1, 7, 100, 740, 2, 0};
    // Accepted in spite of level 7: an out-of-range current is stored as 0, and the rest of the
    // record is applied.
    ASSERT_EQ(cmd(146, &loud), 1);
    EXPECT_EQ(tuning_read(300, 9, 2).wSpeed, 4000);
    EXPECT_EQ(tuning_read(300, 2, 2).wCurrent, 0);
}

TEST_F(MotorProfile, UnreadableTuningRecordClearsTheStoredOne) {
    kez_motor_tuning head{300, 2, 0, 0, 0, 0, 0, 1, 0};
    // Stores a valid head first, so that there is something for the failed copy to clear.
    ASSERT_EQ(cmd(144, &head), 1);
    EXPECT_EQ(Motor_Tuning_Param.wResolution, 300);
    kez_motor_tuning bad{600, 2, 5000, 2, 3, 90, 600, 1, 0};
    kemu_user_mark_bad(&bad, sizeof(bad));
    // The command answers 1 although the copy failed, and the sign of the failure is the zeroed
    // Motor_Tuning_Param.
    ASSERT_EQ(cmd(144, &bad), 1);
    kez_motor_tuning zero{};
    EXPECT_EQ(std::memcmp(&Motor_Tuning_Param, &zero, sizeof(zero)), 0);
    decltype(Mt_Para) before;
    std::memcpy(before, Mt_Para, sizeof(before));
    ASSERT_EQ(cmd(146, &bad), 1);  // nothing applied either
    EXPECT_EQ(std::memcmp(before, Mt_Para, sizeof(before)), 0);
    // Lifts the mark while bad still exists, so that its stack memory is readable again for later
    // code.
    kemu_user_clear_bad();
}

// ---- ramp-table commands 147 to 150 -------------------------------------------------------

TEST_F(MotorProfile, RampTableCommandsReadAndReplaceRegisteredTables) {
    // The head is 8 bytes: a caller whose buffer ends there is served.
    struct {
        // The word behind the head is made unreadable. A driver that copied more than the 8 bytes
        // would fail the copy and then report no table.
        kez_motor_table_head head;
        u32 after;
    } edge{{300, 2, KEZ_TB_FEED_ACC, 0}, 0};
    kemu_user_mark_bad(&edge.after, sizeof(edge.after));
    ASSERT_EQ(cmd(147, &edge), 1);
    kemu_user_clear_bad();
    EXPECT_EQ(table_count(), 500u);
    // One entry more than a table has, as a guard that shows a write past the end.
    std::vector<u32> speeds(KEZ_RAMP_ENTRIES + 1, 0xEEEEEEEEu);
    ASSERT_EQ(cmd(149, speeds.data()), 1);
    for (u32 i = 0; i < KEZ_RAMP_ENTRIES; i++) ASSERT_EQ(speeds[i], default_speed(i)) << i;
    EXPECT_EQ(speeds[KEZ_RAMP_ENTRIES], 0xEEEEEEEEu);  // no more than 500

    // Command 150 replaces it; both speed types of 300 dpi share it; the next job loads it.
    TableWrite w{{300, 2, KEZ_TB_FEED_ACC, 500}, {}};
    // Speeds rise from 1000 to 10980, so entries differ and stay in ascending order, which a
    // search for the first speed at or above a target needs.
    for (u32 i = 0; i < KEZ_RAMP_ENTRIES; i++) w.speeds[i] = 1000 + 20 * i;
    ASSERT_EQ(cmd(150, &w), 1);
    // Code 1 is speed type 2, though the write went through code 2. Reading the new speeds here
    // shows that both use one array.
    table_head(300, 1, KEZ_TB_FEED_ACC);
    ASSERT_EQ(cmd(149, speeds.data()), 1);
    EXPECT_EQ(speeds[0], 1000u);
    EXPECT_EQ(speeds[499], 1000u + 20 * 499);
    feeder_job(300);
    motor_go();
    const std::vector<u32> words = port_words();
    ASSERT_EQ(words.size(), 2000u);
    // The feed acceleration table begins at word 1000: 120000000 / 1000 = 120000 ticks for its
    // first entry.
    EXPECT_EQ(words[1000], 1000000u * 120 / 1000);
    EXPECT_EQ(words[1499], 1000000u * 120 / (1000 + 20 * 499));
    // Entry 194 is 4880 pps, still below 4887, and entry 195 is 4900.
    EXPECT_EQ(pScanGoPara->dwFeedRampEnd, 1000u + 195);  // first speed at or above 4887
}

// A table that is not registered counts 0 entries, command 149 leaves the caller's buffer alone,
// and command 150 prints a refusal. The table number is 16 bits, so 65535 checks the far end of
// its range.
TEST_F(MotorProfile, RampTableCommandsOutsideTheRegistryGiveNothing) {
    struct Case {
        const char* what;
        u16 dpi, code, table;
    };
    const Case cases[] = {
        {"400 dpi", 400, 2, 2},         {"1200 dpi", 1200, 2, 0}, {"500 dpi", 500, 2, 2},
        {"0 dpi", 0, 2, 2},             {"table 4", 300, 2, 4},   {"table 65535", 600, 1, 65535},
        {"speed type 1", 300, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table_head(c.dpi, c.code, c.table);
        EXPECT_EQ(table_count(), 0u);
        std::vector<u32> out(KEZ_RAMP_ENTRIES, 0xEEEEEEEEu);
        ASSERT_EQ(cmd(149, out.data()), 1);
        EXPECT_EQ(out[0], 0xEEEEEEEEu);
        TableWrite w{{c.dpi, c.code, c.table, 500}, {}};
        // Every speed is 1, so that entry 1 of a wrongly written array would read 1 instead of
        // 163.
        for (u32 i = 0; i < KEZ_RAMP_ENTRIES; i++) w.speeds[i] = 1;
        kemu_printk_clear();
        ASSERT_EQ(cmd(150, &w), 1);
        EXPECT_TRUE(kemu_printk_contains("f:error-ramp table refused"));
        for (u32* a : kArrays) EXPECT_EQ(a[1], 163u);
    }
    // Speeds that cannot be read change nothing.
    TableWrite w{{300, 2, KEZ_TB_PICK_ACC, 500}, {}};
    // Just one word in the middle is unreadable. The speeds before it are zeros, so a copy made
    // straight into the table would have put 0 into entry 0 before failing.
    kemu_user_mark_bad(&w.speeds[250], 4);
    ASSERT_EQ(cmd(150, &w), 1);
    kemu_user_clear_bad();
    EXPECT_EQ(MotorTable_PICK_ACC_300C[0], 75u);
}

// ---- command 24 -------------------------------------------------------------------------

TEST_F(MotorProfile, SpeedCorrectionRecordIsPrintedOrRefused) {
    // The initialiser starts with F and B, followed by corrections 1 to 4, while the print lists 1
    // to 4 first.
    kez_motor_adjust a{5000, 5000, 1, -2, 3, -4};
    ASSERT_EQ(cmd(24, &a), 1);
    const std::string log = kemu_printk_text();
    const char* lines[] = {"== mMotorAdjstInfo.YDrivungAccCorrect1[1] ==\n",
                           "== mMotorAdjstInfo.YDrivungAccCorrect2[-2] ==\n",
                           "== mMotorAdjstInfo.YDrivungAccCorrect3[3] ==\n",
                           "== mMotorAdjstInfo.YDrivungAccCorrect4[-4] ==\n",
                           "== mMotorAdjstInfo.YDrivungAccCorrectF[5000] ==\n",
                           "== mMotorAdjstInfo.YDrivungAccCorrectB[5000] ==\n"};
    size_t at = 0;
    // Each search begins behind the last match, so the lines must appear in this order and not
    // just somewhere in the log.
    for (const char* l : lines) {
        const size_t found = log.find(l, at);
        ASSERT_NE(found, std::string::npos) << l;
        at = found + 1;
    }

    // A mean of -100000 or less would stop the feed: refused, the last record stays.
    const struct {
        // The limit applies to the mean: -150000 and -50000 average to -100000, which would scale
        // the speed to 0. Two INT_MIN values add up to a sum that does not fit 32 bits.
        s32 f, b;
    } refused[] = {{-150000, -50000}, {-100000, -100000}, {INT_MIN, INT_MIN}};
    for (const auto& r : refused) {
        kez_motor_adjust bad{r.f, r.b, 0, 0, 0, 0};
        kemu_printk_clear();
        ASSERT_EQ(cmd(24, &bad), 1);
        EXPECT_TRUE(kemu_printk_contains("f:error-motor adjustment refused")) << r.f << r.b;
        EXPECT_FALSE(kemu_printk_contains("== mMotorAdjstInfo"));
    }
    feeder_job(300);
    motor_go();
    // Still the period of the +5000 record accepted at the start, so the refused ones left it in
    // force.
    EXPECT_EQ(pScanGoPara->dwFeedPeriod, 194893u);

    // An unreadable record clears the stored one.
    kez_motor_adjust unread{9000, 9000, 0, 0, 0, 0};
    kemu_user_mark_bad(&unread, sizeof(unread));
    ASSERT_EQ(cmd(24, &unread), 1);
    kemu_user_clear_bad();
    EXPECT_TRUE(kemu_printk_contains("== mMotorAdjstInfo.YDrivungAccCorrectF[0] ==\n"));
    // No new feeder_job is needed, because the job start itself picks up the current correction.
    motor_go();
    EXPECT_EQ(pScanGoPara->dwFeedPeriod, 204624u);
}

// ---- current, micro-step lines, motor reset -------------------------------------------------

TEST_F(MotorProfile, CurrentLevelsSelectTwoSystemControlBits) {
    // The level is spread over two registers with inverted sense: bit 9 is set for even levels,
    // and bit 29 is set for levels below 2.
    const struct {
        u32 level;
        bool bit9, bit29;
    } levels[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, false, false}};
    for (const auto& l : levels) {
        // Both bits start opposite to the expected value, so each level has to change them and a
        // call that did nothing would fail.
        kemu_reg_set(scu(0x328), l.bit9 ? 0 : 0x200);
        kemu_reg_set(scu(0x320), l.bit29 ? 0 : 0x20000000);
        kez_motorjob_motor_current_gpio(l.level, 1);
        EXPECT_EQ((kemu_reg(scu(0x328)) & 0x200) != 0, l.bit9) << l.level;
        EXPECT_EQ((kemu_reg(scu(0x320)) & 0x20000000) != 0, l.bit29) << l.level;
    }
    clear();
    // Level 4 is out of range and must not touch a register, not even to read one.
    kez_motorjob_motor_current_gpio(4, 1);
    EXPECT_EQ(kemu_log_count(), 0u);

    // The feeder run-in test keeps the current it set.
    DiagnosticADFRunInTestFlag = 2;
    // Both registers are zeroed after the flag is set, and the check below looks for writes to
    // them, with -1 meaning that none was logged.
    kemu_reg_set(scu(0x328), 0);
    kemu_reg_set(scu(0x320), 0);
    feeder_job(300);
    motor_go();
    EXPECT_EQ(kemu_log_find_write(0, scu(0x328)), -1);
    EXPECT_EQ(kemu_log_find_write(0, scu(0x320)), -1);
}

TEST_F(MotorProfile, MicroStepLinesAreDrivenAndReadBack) {
    const struct {
        u32 step_type;
        int ms1, ms2;
        const char* print;
    } types[] = {{0, 0, 0, "00"}, {1, 1, 0, "01"}, {2, 0, 1, "10"}, {3, 1, 1, "11"},
                 {4, 0, 0, "00"}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.step_type);
        // The lines start inverted, so that each call has to drive both.
        kemu_ms_line_set(1, 1 - t.ms1);
        kemu_ms_line_set(2, 1 - t.ms2);
        kemu_printk_clear();
        EXPECT_EQ(kez_motorjob_motor_step_type_2bit(t.step_type, 1), 0u);
        EXPECT_EQ(kemu_ms_line(1), t.ms1);
        EXPECT_EQ(kemu_ms_line(2), t.ms2);
        const std::string line =
            std::string("  In motor tunning,MS_write bit2 bit1 = ") + t.print + "  \n";
        EXPECT_EQ(kemu_printk_level(line.c_str()), '6');
        EXPECT_EQ(kez_motorjob_motor_step_type_2bit(t.step_type, 0),
                  u32(2 * t.ms2 + t.ms1));
    }
}

TEST_F(MotorProfile, MotorResetStopsEveryMotorAndSilencesTheEvents) {
    // Both settings and both job modes are crossed, as each spares one interrupt group: ultrasonic
    // keeps sensor bit 21, and job 211 keeps the image interrupts.
    for (bool ultrasonic : {false, true}) {
        for (u16 job : {11, 211}) {
            SCOPED_TRACE(std::to_string(job) + (ultrasonic ? " with ultrasonic" : ""));
            for (u32 m = 1; m <= 5; m++) {
                // Registers start in the opposite state: the control bits of each stepper are set
                // and the enable fields of each motor are 0, so the reset has to change them.
                kemu_reg_set(sf(0x64 + 4 * (m - 1)), 0xFFFu);
                kemu_reg_set(sf(0x50 + 4 * (m - 1)), 0);
            }
            for (u32 enb : {SF_SENSOR_INTR_ENB, SF_MOTOR_INTR_ENB, SF_IMAGE_INTR_ENB})
                kemu_reg_set(sf(enb), 0xFFFFFFFFu);
            // The two upper bits of the motor clear register are settings. The reset must carry
            // them along while it clears the events, so the expected write is 0xFFFFFFFF.
            kemu_reg_set(sf(SF_MOTOR_INTR_CLR), 0xC0000000u);
            iMotorIntrFlag = 3;
            iFunSensorIntr = iFunMotorIntr = iFunImageIntr = 0x10;
            iMotor1StateMechine = iMotor2StateMechine = iMotor3StateMechine = 5;
            gUntraSonicEnable = ultrasonic;
            ScannerProcessImage = job;
            clear();
            kez_motorjob_motor_init();
            // Looks at the low nibble and bits 8 to 11 alone, since the reset need not clear the
            // bits between them.
            for (u32 m = 1; m <= 5; m++)
                EXPECT_EQ(kemu_reg(sf(0x64 + 4 * (m - 1))) & 0xF0F, 0u) << "stepper " << m;
            for (u32 m = 1; m <= 3; m++)
                EXPECT_EQ(kemu_reg(sf(0x50 + 4 * (m - 1))) & 0x30, 0x30u) << "motor " << m;
            // Steppers 1 to 5 stopped, then forced to stop; motors 1 to 3 put to sleep, then
            // enabled.
            std::vector<unsigned long> order;
            // Takes just the writes to the motor registers from 0x50 to 0x74 and turns them into
            // offsets. The order matters: all steppers are stopped before a motor's enable field
            // is touched.
            for (size_t i = 0; i < kemu_log_count(); i++) {
                const kemu_access* a = kemu_log_at(i);
                if (a->write && a->phys >= sf(0x50) && a->phys <= sf(0x74))
                    order.push_back(a->phys - sf(0));
            }
            const std::vector<unsigned long> expected = {0x64, 0x68, 0x6C, 0x70, 0x74, 0x64,
                                                         0x68, 0x6C, 0x70, 0x74, 0x50, 0x54,
                                                         0x58, 0x50, 0x54, 0x58};
            EXPECT_EQ(order, expected);
            // Bit 21 stays enabled for the ultrasonic sensor, and the other sensor interrupts go
            // off.
            EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_ENB)), ultrasonic ? 0x200000u : 0u);
            EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_ENB)), 0u);
            EXPECT_EQ(kemu_reg(sf(SF_IMAGE_INTR_ENB)), job == 211 ? 0xFFFFFFFFu : 0u);
            // Every pending event cleared (the motor clear keeps its two setting bits).
            for (u32 clr : {SF_SENSOR_INTR_CLR, SF_MOTOR_INTR_CLR, SF_IMAGE_INTR_CLR}) {
                // Finds the first write to the register. The written value is checked in the log
                // and not in the register.
                const long at = kemu_log_find_write(0, sf(clr));
                ASSERT_GE(at, 0) << std::hex << clr;
                EXPECT_EQ(kemu_log_at(at)->value, 0xFFFFFFFFu) << std::hex << clr;
            }
            EXPECT_EQ(iMotorIntrFlag, 0);
            EXPECT_EQ(iFunSensorIntr | iFunMotorIntr | iFunImageIntr, 0u);
            EXPECT_EQ(iMotor1StateMechine | iMotor2StateMechine | iMotor3StateMechine, 0);
        }
    }
}

// ---- the intake and the profile refuse jobs without a speed -------------------------------

TEST_F(MotorProfile, MotorJobsWithoutASpeedAreRefusedAtIntake) {
    struct Case {
        const char* what;
        u32 adf;
        u16 dpi;
        u8 type;
        u16 job;
        u32 refusal;
    };
    // A job is refused when it moves the motor and its resolution and speed type have no speed. A
    // fixed head with job mode 11 leaves the motor still, so 400 dpi passes, while the feed-only
    // mode 255 moves it and is refused.
    const Case cases[] = {
        {"feeder 400 dpi", 6, 400, 3, 11, KVCE_PARAM_ERR},
        {"feeder 1200 dpi", 4, 1200, 3, 11, KVCE_PARAM_ERR},
        {"flatbed 400 dpi", 0, 400, 3, 11, KVCE_PARAM_ERR},
        {"feed-only job at 400 dpi on a fixed head", 8, 400, 3, 255, KVCE_PARAM_ERR},
        {"speed type 1 has no default entry", 6, 300, 1, 11, KVCE_PARAM_ERR},
        {"fixed head 400 dpi does not move the motor", 8, 400, 3, 11, 0},
        {"feeder 600 dpi grey", 5, 600, 2, 11, 0},
        {"feeder 300 dpi colour", 13, 300, 3, 11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanParam p = default_scan();
        p.dwADF = c.adf;
        p.wXresolution = p.wYresolution = c.dpi;
        p.byInDataType = c.type;
        p.wImageOutputMode = c.job;
        kemu_printk_clear();
        ASSERT_EQ(cmd(33, &p), 1);
        EXPECT_EQ(uScanParamRefusal, c.refusal);
    }
    // A motor-1 entry for speed type 1 at 300 dpi makes that job acceptable.
    kez_motor_tuning rec{300, 0, 4887, 1, 2, 100, 740, 1, 0};
    ASSERT_EQ(cmd(146, &rec), 1);
    ScanParam p = default_scan();
    p.dwADF = 6;
    p.byInDataType = 1;
    // The same record was refused in the case list above, so the tuning entry alone makes the
    // difference: the intake looks at the live table, not at a fixed list.
    ASSERT_EQ(cmd(33, &p), 1);
    EXPECT_EQ(uScanParamRefusal, 0u);
}

TEST_F(MotorProfile, AJobStartWithoutASpeedStartsNothing) {
    // A valid job comes first, so the refusals below come from the arguments of
    // kez_motorjob_MotorGo and not from missing scan state.
    feeder_job(300);
    const struct {
        u16 dpi;
        u8 type;
    } empty[] = {{400, 3}, {1200, 3}, {300, 1}, {0, 3}, {500, 2}};
    for (const auto& e : empty) {
        SCOPED_TRACE(e.dpi);
        iFeedStateMachine = 0;
        clear();
        // The intake is bypassed here, so this shows the job start checks for a speed on its own.
        // It must do so before its first register access and before it moves the feed state on, or
        // a refused job would leave the engine half set up.
        EXPECT_EQ(kez_motorjob_MotorGo(e.dpi, e.type), -EINVAL);
        EXPECT_TRUE(kemu_printk_contains("f:error-no feed speed"));
        EXPECT_EQ(kemu_log_count(), 0u);  // no register touched
        EXPECT_EQ(iFeedStateMachine, 0);
    }
}

}  // namespace
