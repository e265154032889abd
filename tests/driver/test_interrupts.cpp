// Interrupt top halves, the scan tasklet's vector decoding, the 50 ms timer and the wait queues.
#include "driver_fixture.hpp"

#include <functional>
#include <vector>

namespace {

using kez_test::Driver;

// Raises motor, sensor and image interrupts on the emulated controller and checks the driver state
// they lead to. A top half masks its line, counts the interrupt in its class's INTR_FLAG and
// schedules the scan tasklet, which decodes the vector, sets event flags or wakes a queue. What
// one run cannot settle is marked in iRedoScanTaskletFlag and left for a later run, which the
// timer can start. Nearly all of this state is global in the driver, so the fixture and several
// tests reset it by hand before they rely on it.
class Interrupts : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        cmd(9);  // lines unmasked, timer running
        // Cleared after the enable command, so the logs start with what the test itself does.
        kemu_log_clear();
        kemu_printk_clear();
        kez_trace_reset();
        // Job 11 in mode 0 is the baseline; tests that need another path overwrite both.
        ScannerProcessImage = 11;
        ScanMode = 0;
        // State the intake does not reset (a test binary run whole keeps the driver loaded).
        ScanTimerCheck = 0;
        iMotorIntrFlag = 0;
        iFunMotorIntr = 0;
        iFunSensorIntr = 0;
        Paper_In = Paper_Out = 0;
        SLEEP_FLAG = 0;
    }
    void TearDown() override {
        // Every test of this fixture thus also checks that the emulated kernel recorded no bug on
        // the way.
        EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
        Driver::TearDown();
    }
};

TEST_F(Interrupts, EnableUnmasksSilencesSourcesAndStartsTheTimer) {
    // Replaces the fixture's session with a fresh driver load, so the enable command is seen from
    // a state no earlier command has touched. Clearing the pointer keeps the closed handle from
    // being used again.
    kemu_close(file);
    file = nullptr;
    kemu_reset();
    ASSERT_EQ(init_module(), 0);
    struct file* f = kemu_open(83, 0);
    kemu_log_clear();
    // Preset so that the 0 read below shows the enable command silencing the motor sources.
    kemu_reg_set(sf(SF_MOTOR_INTR_ENB), 0xFF);
    unsigned long start = jiffies;
    kemu_ioctl(f, 9, 0);
    for (unsigned long off : {0x0Cul, 0x10ul, 0x04ul, 0x08ul})
        EXPECT_EQ(kemu_reg(intc(off)) & KEZ_IRQ_BITS_ALL, KEZ_IRQ_BITS_ALL) << off;
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_ENB)), 0u);
    // This is looked up in the access log because the point is the value written, all ones, and
    // not what the register holds later.
    long w = kemu_log_find_write(0, sf(SF_IMAGE_INTR_CLR));
    ASSERT_GE(w, 0);
    EXPECT_EQ(kemu_log_at(w)->value, 0xFFFFFFFFu);
    EXPECT_EQ(imagepipeline_do_timer_en, 1);
    ASSERT_EQ(kemu_timers_pending(), 1);
    // The first run comes 15 ticks after the command, later ones 5 ticks apart.
    EXPECT_EQ(imagepipeline_timer.expires, start + 15);
    // Two in a row re-arm the one timer.
    kemu_ioctl(f, 9, 0);
    EXPECT_EQ(kemu_timers_pending(), 1);
    EXPECT_EQ(kemu_bug_count(), 0u);
    // Disable masks the lines and leaves no timer armed, also after further ticks.
    kemu_ioctl(f, 8, 0);
    EXPECT_EQ(kemu_reg(intc(0x04)) & KEZ_IRQ_BITS_ALL, 0u);
    EXPECT_EQ(imagepipeline_do_timer_en, 0);
    EXPECT_EQ(kemu_timers_pending(), 0);
    // 50 ticks are far more than the 15 of a first run, so a timer that armed itself again would
    // show up.
    kemu_tick(50);
    EXPECT_EQ(kemu_timers_pending(), 0);
    EXPECT_EQ(kemu_irq(30), 0);  // masked line is not delivered
    kemu_close(f);
}

// Motor vector bit -> event flag, step-number motor (0 for none).
struct MotorBit {
    // Bit number, not mask; the tests shift 1 by it.
    u32 bit;
    u8 event;
    // Counted from 1, so motor m has its step register at 0x78 + 4 * (m - 1), which is 0x84 for
    // motor 4.
    u32 step_motor;
};

TEST_F(Interrupts, EachMotorBitReachesItsFlag) {
    // The groups are not quite regular: bit 14 steps motor 3 but reports in flag 0x01, while bits
    // 11 and 13 report in 0x04. Bit 27 shares flag 0x20 with bit 25.
    const MotorBit bits[] = {
        {1, 0x01, 0}, {3, 0x01, 0}, {4, 0x01, 1}, {6, 0x02, 0}, {8, 0x02, 0}, {9, 0x02, 2},
        {11, 0x04, 0}, {13, 0x04, 0}, {14, 0x01, 3}, {16, 0x08, 0}, {18, 0x08, 0},
        {19, 0x08, 4}, {21, 0x10, 0}, {23, 0x10, 0}, {25, 0x20, 0}, {26, 0x40, 0},
        {27, 0x20, 0},
    };
    for (const auto& b : bits) {
        SCOPED_TRACE(b.bit);
        // The flags collect bits, so without a reset the exact comparisons below would also see
        // the previous row.
        iMotorIntrFlag = 0;
        iFunMotorIntr = 0;
        for (u32 m = 1; m <= 5; m++) kemu_reg_set(sf(0x78 + 4 * (m - 1)), 0);
        unsigned long runs = kemu_tasklet_runs();
        EXPECT_EQ(kemu_raise_motor(1u << b.bit), 1);
        // One interrupt gives one tasklet run, which takes the vector bit and brings the pending
        // count back to 0.
        EXPECT_EQ(kemu_tasklet_runs(), runs + 1);
        EXPECT_EQ(iMotorIntrFlag, b.event);
        EXPECT_EQ(iFunMotorIntr, 1u << b.bit);
        EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_VEC)), 0u);
        EXPECT_EQ(MOTOR_INTR_FLAG, 0);
        if (b.step_motor) {
            EXPECT_EQ(kemu_reg(sf(0x78 + 4 * (b.step_motor - 1))) & 0x3FFFF, 10u);
        }
    }
    EXPECT_EQ(iRedoScanTaskletFlag, 0);
}

// The same bit 27 that reports event 0x20 in the table above is handled differently when its
// channel shows an error: no event is set and nothing is recorded, but bit 27 is removed from the
// enable register (0x08000000 is 1 << 27).
TEST_F(Interrupts, DcMotorErrorDisablesItsSourceInstead) {
    kemu_reg_set(sf(SF_MOTOR_INTR_ENB), 0x08000000);
    kemu_reg_set(sf(0x6A0), 0x80);  // channel 3 error
    iMotorIntrFlag = 0;
    kemu_raise_motor(1u << 27);
    EXPECT_EQ(iMotorIntrFlag, 0);
    EXPECT_EQ(iFunMotorIntr, 0u);
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_ENB)), 0u);
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_VEC)), 0u);
}

// Bit 1 is handled as usual and bit 24 has no action. The message prints only what is left, 1 <<
// 24 = 0x01000000, and the pending count stays at 1 so that a later run looks again.
TEST_F(Interrupts, UnhandledMotorBitsAreOwedARedo) {
    kemu_raise_motor((1u << 24) | (1u << 1));
    EXPECT_EQ(iMotorIntrFlag, 0x01);
    EXPECT_EQ(MOTOR_INTR_FLAG, 1);
    EXPECT_EQ(iRedoScanTaskletFlag, 1);
    EXPECT_TRUE(kemu_printk_contains(
        "f:warning-Miss Motor Intr. Redo scantasklet. MT_INTR_VEC = 0x01000000 \n"));
}

TEST_F(Interrupts, TwoInterruptsBeforeTheTaskletLeaveOneOwed) {
    // The top half runs twice before the tasklet gets to run.
    kemu_reg_set(sf(SF_MOTOR_INTR_VEC), 1u << 6);
    kezbsp_MOTOR_Intr_handler(30, nullptr);
    kezbsp_MOTOR_Intr_handler(30, nullptr);
    EXPECT_EQ(MOTOR_INTR_FLAG, 2);
    // Scheduling a tasklet that is already waiting has no further effect, so two interrupts get
    // one run.
    EXPECT_EQ(kemu_tasklet_scheduled(), 1);
    unsigned long runs = kemu_tasklet_runs();
    kemu_run_softirqs();
    EXPECT_EQ(kemu_tasklet_runs(), runs + 1);
    // A run takes off one count, however many interrupts came before it: 2 becomes 1.
    EXPECT_EQ(MOTOR_INTR_FLAG, 1);
    EXPECT_EQ(iMotorIntrFlag & 0x02, 0x02);
    // The owed run reads the vector again and finds nothing.
    kemu_raise_motor(0);
    EXPECT_EQ(MOTOR_INTR_FLAG, 1);
    kezbsp_schedule_scan_tasklet();
    kemu_run_softirqs();
    EXPECT_EQ(MOTOR_INTR_FLAG, 0);
    EXPECT_EQ(iRedoScanTaskletFlag, 0);
}

TEST_F(Interrupts, TopHalfMasksItsLineAndClearsItAtTheController) {
    kemu_log_clear();
    // An empty vector leaves the tasklet nothing to decode, so the log shows mainly how the line
    // is handled.
    kemu_raise_image(0);
    long mask = -1;
    for (size_t i = 0; i < kemu_log_count(); i++) {
        const kemu_access* a = kemu_log_at(i);
        // Looks for the first write to the enable register with the image bit missing; that write
        // is the mask.
        if (a->write && a->phys == intc(0x04) && !(a->value & KEZ_IRQ_BIT_IMAGE)) {
            mask = static_cast<long>(i);
            break;
        }
    }
    ASSERT_GE(mask, 0);
    // The search starts at the mask, so a clear found here comes after it.
    long clear = kemu_log_find_write(mask, intc(0x08));
    ASSERT_GT(clear, mask);
    EXPECT_TRUE(kemu_log_at(clear)->value & KEZ_IRQ_BIT_IMAGE);
    // By the end every line is enabled again, including the one the top half masked.
    EXPECT_EQ(kemu_reg(intc(0x04)) & KEZ_IRQ_BITS_ALL, KEZ_IRQ_BITS_ALL);
}

// Sensor vector bit, the state it sets up, and what it must show.
struct SensorCase {
    const char* what;
    u32 bit;
    // Runs after the common reset, so it may override the job and mode of the baseline.
    std::function<void()> setup;
    std::function<void()> check;
};

// Raises one sensor bit per case and checks its action, then checks for all of them that the bit
// is recorded in iFunSensorIntr, the vector is cleared and nothing is left pending.
TEST_F(Interrupts, EachSensorBitReachesItsAction) {
    const std::vector<SensorCase> cases = {
        {"3: motor move ends", 3, [] { kemu_reg_set(sf(SF_SENSOR_INTR_ENB), 0x8); },
         [] {
             EXPECT_EQ(iScanMTMoveStatus, 'a');
             EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
             // The source turns itself off once the move has ended; image bit 0 switches it on
             // again.
             EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_ENB)) & 0x8, 0u);
         }},
        {"7: error abort", 7, [] {},
         [] {
             EXPECT_EQ(iScanMTMoveStatus, 0x60);
             EXPECT_EQ(iErrorAbortScanFlag, 1);
             EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
         }},
        {"9: paper in", 9, [] {},
         [] {
             EXPECT_EQ(Paper_In, 1);
             EXPECT_EQ(Paper_Out, 0);
             EXPECT_EQ(iMotorIntrFlag, 0x01);
         }},
        {"11: motor 3 event", 11, [] {}, [] { EXPECT_EQ(iMotorIntrFlag, 0x04); }},
        {"12: PL leave", 12, [] {}, [] { EXPECT_EQ(gPLLeaveFlag, 1); }},
        {"24: line counter off", 24, [] { kemu_reg_set(sf(0x910), 0x3); },
         [] {
             EXPECT_EQ(iMotorIntrFlag, 0x20);
             EXPECT_EQ(kemu_reg(sf(0x910)), 0x2u);
         }},
        {"0: data input ends for job 210 in mode 7", 0,
         [] {
             ScannerProcessImage = 210;
             ScanMode = 7;
         },
         [] {
             // Vector bit 0 means different things by job and mode: job 210 in mode 7 ends the
             // data input and wakes the scan, while the baseline of the next case finishes a
             // flatbed acquisition and counts a page.
             EXPECT_EQ(iScanInputDataStatus, 'c');
             EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
         }},
        {"0: flatbed acquisition finished", 0, [] {},
         [] {
             EXPECT_EQ(iDataACQFinish, 1);
             EXPECT_EQ(iPageIndexNumberInMotorCount, 1u);
         }},
        {"10: multi-feed check", 10,
         [] {
             m_ScanInfo->byMiscOptions = 0x4;
             m_ScanInfo->dwPipelineTestBits = 1u << 22;
         },
         [] {
             EXPECT_EQ(iMULTIFEEDFLAG, 1);
             EXPECT_EQ(iMFDCheckResultWtCount, 1);
             EXPECT_EQ(iMotorIntrFlag, 0x01);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case left, including its job and mode. The changes to
        // m_ScanInfo are not undone here, which is harmless only as long as the multi-feed case
        // stays last.
        iMotorIntrFlag = 0;
        iFunSensorIntr = 0;
        SCAN_queue_wakeup_flag = 0;
        ScannerProcessImage = 11;
        ScanMode = 0;
        c.setup();
        EXPECT_EQ(kemu_raise_sensor(1u << c.bit), 1);
        c.check();
        EXPECT_EQ(iFunSensorIntr & (1u << c.bit), 1u << c.bit);
        EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_VEC)), 0u);
        EXPECT_EQ(SENSOR_INTR_FLAG, 0);
    }
}

// Replaces reads of the vector register with a constant, so clearing it has no effect, and counts
// the reads through ctx, which must point to an int.
u32 stuck_invalid_bits(unsigned long, u32, void* ctx) {
    ++*static_cast<int*>(ctx);
    return 0x16;
}

TEST_F(Interrupts, VectorRereadIsBoundedAndReported) {
    int reads = 0;
    kemu_hook_read(sf(SF_SENSOR_INTR_VEC), stuck_invalid_bits, &reads);
    kemu_raise_sensor(0);
    // The allowance of 10 covers reads outside the reread loop. Without a limit in the driver this
    // test would never return.
    EXPECT_LT(reads, KEZ_VEC_REREAD_LIMIT + 10);
    EXPECT_EQ(kemu_printk_level("f:error-SENSOR_INTR_VEC invalid-read bits did not clear, "
                                "vector 0x00000016\n"), '6');
    EXPECT_EQ(iRedoScanTaskletFlag, 1);  // still pending: owed a later run
}

TEST_F(Interrupts, AdcSampleIsTakenInTheTopHalf) {
    uUntraSonicDetectMode = 5;  // base value: the raw sample is kept
    gUntraSonicEnable = 1;
    kemu_reg_set(sf(0x864), 0x321);
    unsigned long runs = kemu_tasklet_runs();
    // 0x200000 is bit 21, the sample-ready bit. The top half takes the sample and clears the bit,
    // so the tasklet is not needed.
    kemu_raise_sensor(0x200000);
    EXPECT_EQ(uADCValue, 0x321u);
    EXPECT_EQ(sonicBaseValue, 0x321u);
    // Put back by hand, because SetUp of this fixture does not reset these two.
    uUntraSonicDetectMode = 0;
    gUntraSonicEnable = 0;
    EXPECT_EQ(kemu_tasklet_runs(), runs);  // nothing left for the tasklet
    EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_VEC)), 0u);
}

TEST_F(Interrupts, PaperArrivalSpeedsTheMotorsToTheFeedPeriod) {
    pScanGoPara->byScanJob = 1;
    pScanGoPara->dwFeedPeriod = 25000;
    // 0x200 is bit 9, paper in.
    kemu_raise_sensor(0x200);
    EXPECT_EQ(kemu_reg(sf(0x78)) & 0x3FFFF, 100u);
    EXPECT_EQ(kemu_reg(sf(0xA0)), 3000u);
    // Registers of one kind lie 4 bytes apart per motor, so 0xB0 is 0xA0 + 4 * 4: motor 5 next to
    // motor 1. The pairs 0xB4 and 0xC4, and 0x64 and 0x74, follow the same rule.
    EXPECT_EQ(kemu_reg(sf(0xB0)), 3000u);
    EXPECT_EQ(kemu_reg(sf(0xB4)), 57600u);
    EXPECT_EQ(kemu_reg(sf(0xC4)), 57600u);
    EXPECT_EQ(kemu_reg(sf(0x64)) & 0xF00, 0x200u);
    EXPECT_EQ(kemu_reg(sf(0x74)) & 0xF00, 0x300u);
    // Motor 5 already in state 3: no speed change.
    kemu_reg_set(sf(0xA0), 0);
    kemu_reg_set(sf(0x74), 0x30);
    kemu_raise_sensor(0x200);
    EXPECT_EQ(kemu_reg(sf(0xA0)), 0u);
}

TEST_F(Interrupts, ImageBitsSetWaterMarksCountsAndShadingWakeups) {
    // Bit 0x200 of register 0x004 is shared by both sides. Image bit 0 sets it for the top and bit
    // 6 marks the bottom high as well; bit 1 then lowers the top only, and the shared bit goes
    // away with bit 7, when neither side is high.
    kemu_raise_image(1u << 0);
    EXPECT_EQ(iTopWaterFlag1, 1);
    EXPECT_EQ(iTopWaterFlag, 1);
    EXPECT_EQ(kemu_reg(sf(0x004)) & 0x200, 0x200u);
    EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_ENB)) & 0x8, 0x8u);
    kemu_raise_image(1u << 6);
    EXPECT_EQ(iBottomWaterFlag2, 1);
    kemu_raise_image(1u << 1);
    EXPECT_EQ(iTopWaterFlag, 0);
    EXPECT_EQ(kemu_reg(sf(0x004)) & 0x200, 0x200u);  // the bottom buffer is still high
    kemu_raise_image(1u << 7);
    EXPECT_EQ(iBottomWaterFlag, 0);
    EXPECT_EQ(kemu_reg(sf(0x004)) & 0x200, 0u);

    kemu_reg_set(ip(0x1D8), 0xABCD1234);
    // Five bits arrive in one vector, and a single run has to serve them all.
    kemu_raise_image((1u << 14) | (1u << 16) | (1u << 17) | (1u << 19) | (1u << 25));
    EXPECT_EQ(gPageIndexUpdateFlag, 1);
    EXPECT_EQ(iCheckAutoOrientationPageDoneFlag, 1);
    EXPECT_EQ(iCheckTopAutoModeCropDoneFlag, 1);
    EXPECT_EQ(iCheckPageAnalyzeDoneFlag, 1);
    EXPECT_EQ(APC_Done_Flag, 1);
    // bit 17 without image mode: the crop line number is queued
    EXPECT_EQ(iTopLineNo_queue_write_ptr, 1);
    // Only the low 16 bits of 0xABCD1234 are queued as the line number.
    EXPECT_EQ(iTopLineNo_queue[0], 0x1234);

    SHADING_queue_wakeup_flag = 0;
    kemu_log_clear();
    kemu_raise_image(1u << 21);
    EXPECT_EQ(SHADING_queue_wakeup_flag, 1);
    std::vector<std::pair<unsigned long, u32>> writes;
    for (size_t i = 0; i < kemu_log_count(); i++) {
        const kemu_access* a = kemu_log_at(i);
        // Keeps only these two registers but in the order of the writes, since the sequence
        // between them is what is checked; other accesses in between are allowed.
        if (a->write && (a->phys == sh(0x018) || a->phys == sh(0x100)))
            writes.emplace_back(a->phys, a->value);
    }
    const std::vector<std::pair<unsigned long, u32>> expect = {
        {sh(0x018), 0}, {sh(0x018), 0x40}, {sh(0x100), 4}, {sh(0x018), 0}, {sh(0x100), 0}};
    EXPECT_EQ(writes, expect);
    EXPECT_EQ(kemu_reg(sf(SF_IMAGE_INTR_VEC)), 0u);
    EXPECT_EQ(iRedoScanTaskletFlag, 0);
}

TEST_F(Interrupts, TaskletRunsTheFeedStateMachineInFeederModes) {
    // A job waiting for its pick ramp takes the segment-done event in the feeder modes only.
    ScanMode = 6;
    iFeedStateMachine = KEZ_FEED_READY_TO_START;
    kemu_raise_motor(1u << 1);
    EXPECT_EQ(iFeedStateMachine, FEED_FW_ACC_TO_CONSTANT);
    EXPECT_EQ(pScanGoPara->byScanJob, 1);
    // Job 255 in mode 7 gets the same motor event but must leave the state machine alone. The
    // state is set again because the first half moved it on.
    ScanMode = 7;
    ScannerProcessImage = 255;
    iFeedStateMachine = KEZ_FEED_READY_TO_START;
    kemu_raise_motor(1u << 1);
    EXPECT_EQ(iFeedStateMachine, KEZ_FEED_READY_TO_START);
    // The 1 left by the first half is gone, so byScanJob is brought up to date in this run too.
    EXPECT_EQ(pScanGoPara->byScanJob, 0);
}

// ---- timer ----

TEST_F(Interrupts, TimerTicksEveryFiftyMillisecondsAfterTheFirst150) {
    // Disabling and enabling again restarts the first delay at a known tick.
    cmd(8);
    unsigned long start = jiffies;
    cmd(9);
    TimerCounterIncreaseXms = 0;
    // Steps to one tick before the expected run and then onto it, which pins the delay to exactly
    // 15 ticks; the pair of 4 and 1 below does the same for the period of 5.
    kemu_tick(14);
    EXPECT_EQ(TimerCounterIncreaseXms, 0u);
    kemu_tick(1);
    EXPECT_EQ(TimerCounterIncreaseXms, 1u);
    EXPECT_EQ(TimerCheckTemp, start + 15);
    kemu_tick(4);
    EXPECT_EQ(TimerCounterIncreaseXms, 1u);
    kemu_tick(1);
    EXPECT_EQ(TimerCounterIncreaseXms, 2u);
    // The pick go-back check runs every tick: a go-back due at the next tick starts there.
    kezbsp_WaitTimeRoutineForPick(1);
    bPICK_GoBackFlag = 1;
    kemu_tick(5);
    EXPECT_EQ(bPICK_GoBackFlag, 0);
    EXPECT_EQ(iFeedStateMachine, FEED_EJECT_BEFORE_REVERSE_ACC);
}

// Ticks until the next timer run.
void next_timer_tick() {
    // Needs an armed timer whose expiry is still ahead: the subtraction is unsigned and would wrap
    // to a huge count otherwise.
    unsigned long n = imagepipeline_timer.expires - jiffies;
    kemu_tick(n);
}

TEST_F(Interrupts, FiveSecondTimeOutFiresOnTheHundredthTick) {
    ScannerProcessImage = 240;
    // Lets the long first delay pass, so that the count starts on a regular tick.
    next_timer_tick();
    // The count is in timer runs: 100 * 50 ms = 5 s.
    kezbsp_WaitTimeRoutine(100);
    for (int i = 0; i < 99; i++) next_timer_tick();
    EXPECT_FALSE(kemu_printk_contains("f:error-Timer out 5 sec"));
    EXPECT_EQ(SCAN_queue_wakeup_flag, 0);
    next_timer_tick();
    EXPECT_EQ(kemu_printk_level("f:error-Timer out 5 sec\n"), '6');
    // A timed-out wait is told apart from a finished motor move, which stores 'a' in the same
    // variable.
    EXPECT_EQ(iScanMTMoveStatus, 'b');
    EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
}

TEST_F(Interrupts, SleepingTimerOnlyRearms) {
    SLEEP_FLAG = 1;
    u32 before = TimerCounterIncreaseXms;
    u32 pick = TimerCounterIncreaseXmsForPick;
    // 100 ticks cover many timer periods, yet neither counter moves and one timer is still armed,
    // so the handler keeps running without doing its work.
    kemu_tick(100);
    EXPECT_EQ(TimerCounterIncreaseXms, before);
    EXPECT_EQ(TimerCounterIncreaseXmsForPick, pick);
    EXPECT_EQ(kemu_timers_pending(), 1);
    SLEEP_FLAG = 0;
    // With the sleep flag gone, 5 ticks are one period and add exactly one.
    kemu_tick(5);
    EXPECT_EQ(TimerCounterIncreaseXms, before + 1);
}

TEST_F(Interrupts, MissedInterruptCheckDuringAScan) {
    cmd(8);  // lines masked: sources pile up unseen
    cmd(9);
    // The enable command has unmasked the lines again; writing 0 to the enable register masks them
    // while the timer goes on.
    for (unsigned long off : {0x04ul}) kemu_reg_set(intc(off), 0);
    ScanTimerCheck = 1;
    gUSBD_CONTROL_PIPE_COMMAND = 0x39;  // a pause code, which the scan check takes
    kemu_reg_set(sf(SF_SENSOR_INTR_VEC), 0x200000);
    next_timer_tick();
    EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_VEC)), 0u);  // a lone sample bit is only cleared
    EXPECT_EQ(SENSOR_INTR_FLAG, 0);
    EXPECT_EQ(iRedoScanTaskletFlag, 0);
    EXPECT_EQ(iUsbPauseScanFlag, 1) << "the scan check ran";
    EXPECT_EQ(gUSBD_CONTROL_PIPE_COMMAND, 0);

    // Bit 21 now comes with bit 3, so the vector counts as a missed interrupt, and the message
    // prints it whole, sample bit included.
    kemu_reg_set(sf(SF_SENSOR_INTR_VEC), 0x200008);
    kemu_reg_set(sf(SF_IMAGE_INTR_VEC), 0x40);
    unsigned long runs = kemu_tasklet_runs();
    next_timer_tick();
    // The scan check that follows runs the owed tasklet, which takes both classes.
    EXPECT_TRUE(kemu_printk_contains("f:warning-Miss Intr in ScanFlow. Redo scantasklet.\n"));
    // One run settles both classes that the timer found pending.
    EXPECT_EQ(kemu_tasklet_runs(), runs + 1);
    EXPECT_EQ(SENSOR_INTR_FLAG, 0);
    EXPECT_EQ(IMAGE_INTR_FLAG, 0);
    EXPECT_EQ(iRedoScanTaskletFlag, 0);
    EXPECT_EQ(iBottomWaterFlag2, 1) << "image bit 6 was taken";
    EXPECT_TRUE(kemu_printk_contains("f:warning-In timer Miss Sensor Intr. Redo scantasklet. "
                                     "SENSOR_INTR_VEC = 0x00200008 \n"));
    EXPECT_TRUE(kemu_printk_contains("f:warning-In timer Miss Image Intr. Redo scantasklet. "
                                     "IMAGE_INTR_VEC = 0x00000040 \n"));
}

TEST_F(Interrupts, EngineTestModeRunsTheOwedTasklet) {
    ScannerProcessImage = 255;
    // Sets the debt by hand, with motor bit 1 waiting in the vector. Job 255 takes the engine-test
    // path of the timer, which pays it with a message of its own.
    iRedoScanTaskletFlag = 1;
    kemu_reg_set(sf(SF_MOTOR_INTR_VEC), 1u << 1);
    unsigned long runs = kemu_tasklet_runs();
    next_timer_tick();
    EXPECT_TRUE(kemu_printk_contains("f:warning-Miss Intr in DoModeTest. Redo scantasklet.\n"));
    EXPECT_EQ(kemu_tasklet_runs(), runs + 1);
    EXPECT_EQ(iMotorIntrFlag & 0x01, 0x01);
    EXPECT_EQ(MOTOR_INTR_FLAG, 0);
}

TEST_F(Interrupts, PowerButtonAbortWakesTheScan) {
    iPWRBTNAbortScanFlagTemp = 1;
    next_timer_tick();
    // The request is taken once: the timer clears it in the same run that wakes the scan.
    EXPECT_EQ(iPWRBTNAbortScanFlagTemp, 0);
    EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
}

// ---- wait queues ----

// A sleeper on one queue: wakes on its event, played by the blocking callback, or on a signal.
struct Sleeper {
    const char* what;
    // Queue and flag belong together: the waker sets the flag and wakes the queue, and the sleeper
    // tests the flag.
    wait_queue_head_t* queue;
    u8* flag;
    std::function<void()> event;
};

struct Play {
    int calls = 0;
    std::function<void()> event;
};

// Called whenever the sleeper blocks. Each call moves time on by one tick, and the third plays the
// event, so the sleeper is seen to keep waiting twice before it wakes.
void play_event(void* ctx) {
    auto* p = static_cast<Play*>(ctx);
    kemu_tick(1);
    if (++p->calls == 3 && p->event) p->event();
}

int sleep_on(wait_queue_head_t* q, u8* flag) {
    int r = wait_event_interruptible(*q, READ_ONCE(*flag));
    // The flag is cleared after either outcome; left set, it would let the next wait return at
    // once.
    WRITE_ONCE(*flag, 0);
    return r;
}

TEST_F(Interrupts, SleepersWakeOnTheirEventOrASignal) {
    const std::vector<Sleeper> sleepers = {
        {"scan queue, sensor bit 3", &SCAN_queue, &SCAN_queue_wakeup_flag,
         [] { kemu_raise_sensor(0x8); }},
        {"shading queue, image bit 22", &SHADING_queue, &SHADING_queue_wakeup_flag,
         [] { kemu_raise_image(1u << 22); }},
        {"time-out queue, timer count", &TIMEOUT_queue, &TIMEOUT_queue_wakeup_flag,
         [] {
             // This queue is woken by the timer and not by an interrupt: a count of 1 runs out at
             // the next timer run.
             TimeoutQueneEnable = 1;
             kezbsp_WaitTimeRoutine(1);
             next_timer_tick();
         }},
        {"data queue, hand-off", &Dx_queue, &Dx_queue_wakeup_flag,
         [] { kezbsp_wake(&Dx_queue, &Dx_queue_wakeup_flag); }},
    };
    for (const auto& s : sleepers) {
        SCOPED_TRACE(s.what);
        *s.flag = 0;
        Play p;
        p.event = s.event;
        kemu_set_block_callback(play_event, &p);
        unsigned long wakeups = s.queue->kemu_wakeups;
        EXPECT_EQ(sleep_on(s.queue, s.flag), 0);
        EXPECT_GE(p.calls, 3);
        // Exactly one wakeup: two blocks without an event must not have woken the queue.
        EXPECT_EQ(s.queue->kemu_wakeups, wakeups + 1);
        EXPECT_EQ(*s.flag, 0);

        Play none;
        none.event = [] { kemu_raise_signal(); };
        kemu_set_block_callback(play_event, &none);
        // The flag stays 0 in this half, so only the signal can end the wait, and
        // wait_event_interruptible() reports that as -ERESTARTSYS.
        EXPECT_EQ(sleep_on(s.queue, s.flag), -ERESTARTSYS);
        // A signal left pending would interrupt the next sleeper before its event is played.
        kemu_clear_signal();
    }
}

}  // namespace
