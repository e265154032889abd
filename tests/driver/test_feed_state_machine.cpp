// The feed and pick state machine, the service moves and the buffer-room tests, against the
// emulation's steppers and paper path: a job started by kez_motorjob_MotorGo (as the scan start
// does), the engine run on the simulated clock, the states the feed went through read from every
// register access it made.
#include "driver_fixture.hpp"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kemu/kemu_motion.h"

namespace {

using kez_test::default_scan;
using kez_test::Driver;

constexpr u32 kSheet = 5000;  // sheet length in steps, under the jam distance
constexpr u32 kGap = 2000;    // between sheets, under the next-pick distance
constexpr unsigned long kBoundTicks = 20000;

// States of iFeedStateMachine seen at the register accesses of the feed.
std::vector<int> g_states;
// Runs at each register access, and only a change is stored. A state entered without a later
// access is missed, which is why tests call it once by hand before they compare the list. Neither
// argument is used, so null will do.
void record_state(const kemu_access*, void*) {
    if (g_states.empty() || g_states.back() != iFeedStateMachine)
        g_states.push_back(iFeedStateMachine);
}

// The defaults give a scanning job in mode 6 without a page limit. The tests fill it by position:
// {6, 255, 0} is a feed-only job, {6, 0, 1} stops after one sheet.
struct JobSpec {
    u32 mode = 6;
    u16 job = 0;          // wImageOutputMode: 255 is a feed-only job
    u32 page_limit = 0;
};

class FeedStateMachine : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        feeder_ready();
        iImgBk4BankIndexNum = 10;  // the buffer plan that would set it is not built yet
        // The timer matters to the tests as well as to the driver: in a feed-only job it is what
        // makes the next attempt after a failed pick.
        cmd(9);  // interrupts on, the 50 ms timer running
        kemu_motion_enable();
        g_states.clear();
    }
    void TearDown() override {
        EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
        // The hook goes before the base class tears down, so register accesses made during the
        // teardown no longer reach g_states.
        kemu_hook_any(nullptr, nullptr);
        Driver::TearDown();
    }
    // Command 33 for the job, then the job start; the jam distance that the buffer plan would
    // give is set here.
    void start(const JobSpec& j) {
        ScanParam p = default_scan();
        p.dwADF = j.mode;
        p.wImageOutputMode = j.job;
        p.dwPageLimit = j.page_limit;
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u);
        // Has to come after command 33 and before the motor starts, since the feed measures a
        // sheet that does not leave against it.
        iMotorJamLineVal = 5000;
        kemu_printk_clear();
        kemu_log_clear();
        ASSERT_EQ(kez_motorjob_MotorGo(ScanYResolution, ScanType), 0);
        // The list begins with the state the job start left behind, and the hook is installed only
        // afterwards. The accesses made by the start itself are not recorded, so every expected
        // list opens with that state.
        g_states.assign(1, iFeedStateMachine);
        kemu_hook_any(record_state, nullptr);
    }
    // Both ends of the ramp belong to it, hence the + 1: entries 10 to 19 would be 10 steps. Call
    // it after start(), which provides the parameters for the job's speed.
    u32 ramp_len() const { return pScanGoPara->dwFeedRampEnd - pScanGoPara->dwFeedRampBegin + 1; }
    // Runs the engine tick by tick until cond holds; false when the bound ran out.
    static bool run_until(const std::function<bool()>& cond, unsigned long ticks = kBoundTicks) {
        // The condition is tested before each tick and once more for the result. One that also
        // records things, as in the failed-pick test, must therefore stand being called again
        // after it has come true.
        for (unsigned long i = 0; i < ticks && !cond(); i++) kemu_tick(1);
        return cond();
    }
    static bool finished() { return iFeedStateMachine == FEED_FINISHED; }
    static bool text(const char* t) { return kemu_printk_contains(t); }
    // Step marks armed on the feed motor, in order (a write that sets the mark's steps while an
    // earlier mark is armed, followed by the write that clears the flag, disarms).
    static std::vector<u32> marks() {
        // Bit 0x40000 arms a mark and the low 18 bits are its steps. A write counts only if the
        // next one keeps the bit set or there is no next one. Writes 0x43184, 0x421E4, 0x021E4
        // give just 12676: the second mark is disarmed by the third write. Equal neighbours are
        // listed once.
        std::vector<u32> w = writes_of(sf(0x78)), m;
        for (size_t i = 0; i < w.size(); i++) {
            bool armed = (w[i] & 0x40000) && (i + 1 == w.size() || (w[i + 1] & 0x40000));
            if (armed && (m.empty() || m.back() != (w[i] & 0x3FFFF))) m.push_back(w[i] & 0x3FFFF);
        }
        return m;
    }
    // A service command run with the engine polled in 50 us steps.
    long service(unsigned int c, const void* p) {
        // A service command waits inside the driver, where the test cannot tick the clock. The
        // callback moves the engine during that wait, and is taken away afterwards so that it does
        // not act on later waits.
        kemu_set_block_callback(kemu_motion_block_step, nullptr);
        long r = cmd(c, p);
        kemu_set_block_callback(nullptr, nullptr);
        return r;
    }
};

using States = std::vector<int>;

// ---- sheets through the feed ----
// The re-pick after a failed pick is the timer's in a feed-only job (255); in a scanning job the
// scan supervisor makes it. The no-pick cases therefore feed only.

TEST_F(FeedStateMachine, OneSheetOfTwoWithAPageLimitOfOne) {
    // The sheet lies 3000 steps beyond the pick ramp, well inside the first-pick distance. The
    // limit of one page ends the job after it, with the second sheet still in the tray.
    start({6, 0, 1});
    kemu_tray_load(2, ramp_len() + 3000, kSheet, kGap);
    ASSERT_TRUE(run_until(finished)) << "state " << int(iFeedStateMachine);
    record_state(nullptr, nullptr);
    EXPECT_EQ(g_states, (States{60, 61, 63, 66, 67, 75, 70}));
    EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
    EXPECT_EQ(iErrorAbortScanFlag, 0);
    EXPECT_EQ(iPageIndexNumberInMotorCount, 1u);
    EXPECT_EQ(kemu_tray_sheets_left(), 1u);
    EXPECT_EQ(kemu_stepper_command(1), 0u) << "the feed motor still runs";
}

TEST_F(FeedStateMachine, TheFirstPickIsMeasuredAgainstTheFirstPickDistance) {
    start({6, 0, 1});
    EXPECT_EQ(pScanGoPara->dwFirstPickSteps, 12676u);
    EXPECT_EQ(pScanGoPara->dwNextPickSteps, 8676u);
    // 10,000 steps past the pick acceleration: within the first distance, beyond the next.
    kemu_tray_load(2, ramp_len() + 10000, kSheet, kGap);
    // 10,000 lies between 8676 and 12,676, so the sheet is accepted only if the longer first-pick
    // distance is in use. With the shorter one the job would log a failed pick.
    ASSERT_TRUE(run_until(finished));
    EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
    EXPECT_FALSE(text("No Pick"));
    ASSERT_FALSE(marks().empty());
    EXPECT_EQ(marks()[0], 12676u);
}

// The slip uses up the first attempt at 12,676 steps. The second is given only 8676, and the sheet
// at 10,000 is out of its reach, so the count goes to 2 although the tray no longer slips.
TEST_F(FeedStateMachine, ARePickOfTheFirstSheetIsMeasuredAgainstTheNextPickDistance) {
    kemu_tray_slips(1);  // the first pick's ramp starts with the job
    start({6, 255, 0});
    kemu_tray_load(2, ramp_len() + 10000, kSheet, kGap);
    ASSERT_TRUE(run_until([] { return text("No Pick Count = 2"); }));
    EXPECT_EQ(marks(), (std::vector<u32>{12676, 8676}));
    EXPECT_EQ(kemu_tray_sheets_out(), 0u);
}

TEST_F(FeedStateMachine, ThreeFailedPicksEndTheJobAsNoPick) {
    kemu_tray_slips(3);  // the first pick's ramp starts with the job
    start({6, 255, 0});
    kemu_tray_load(2, ramp_len() + 3000, kSheet, kGap);
    SCAN_queue_wakeup_flag = 0;
    std::vector<unsigned long> failed, repicked;
    // Starts as true because the job begins in the pick state; the first pick must not be taken
    // for a re-pick.
    bool was_picking = true;
    ASSERT_TRUE(run_until([&] {
        bool picking = iFeedStateMachine == KEZ_FEED_READY_TO_START;
        if (picking && !was_picking) repicked.push_back(static_cast<unsigned long>(jiffies));
        // The flag stays up over many ticks. Comparing the sizes lets one failure be noted only
        // when every earlier one has had its re-pick.
        if (bMotorjobRePickStart && (failed.size() == repicked.size())) failed.push_back(static_cast<unsigned long>(jiffies));
        was_picking = picking;
        return iScanMTMoveStatus == KEZ_MOVE_NO_PICK;
    }));
    EXPECT_TRUE(text("f:error-No Pick Count = 1\n"));
    EXPECT_TRUE(text("f:error-No Pick Count = 2\n"));
    // The third failure is reported as the jam and not as a count.
    EXPECT_FALSE(text("No Pick Count = 3"));
    EXPECT_TRUE(text("f:error-No Pick Jam\n"));
    EXPECT_EQ(iErrorAbortScanFlag, 1);
    EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
    EXPECT_EQ(pMotorDDInfo->byNoPickCount, 0);
    EXPECT_EQ(pMotorDDInfo->byFirstPickDone, 0);
    // Two re-picks, each 20 timer ticks (1 s, 100 jiffies) after its failure.
    ASSERT_EQ(repicked.size(), 2u);
    ASSERT_EQ(failed.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        // Twenty timer ticks of 5 jiffies make 100. The margin covers a failure that falls between
        // two timer ticks.
        EXPECT_GE(repicked[i] - failed[i], 95u) << i;
        EXPECT_LE(repicked[i] - failed[i], 106u) << i;
    }
}

// One slip, then a sheet that arrives: the job ends as done and the failure count is back at 0, so
// failures add up to a no-pick only when they follow one another.
TEST_F(FeedStateMachine, OneFailedPickThenASuccessResetsTheCount) {
    kemu_tray_slips(1);  // the first pick's ramp starts with the job
    start({6, 255, 0});
    kemu_tray_load(1, ramp_len() + 3000, kSheet, kGap);
    ASSERT_TRUE(run_until(finished));
    EXPECT_TRUE(text("No Pick Count = 1"));
    EXPECT_EQ(pMotorDDInfo->byNoPickCount, 0);
    EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
}

TEST_F(FeedStateMachine, APageLimitOfThreeStopsAfterTheThirdSheetWithPaperLeft) {
    start({6, 0, 3});
    kemu_tray_load(5, ramp_len() + 3000, kSheet, kGap);
    ASSERT_TRUE(run_until(finished));
    EXPECT_EQ(iPageIndexNumberInMotorCount, 3u);
    EXPECT_EQ(gbReachScanNumberOfPage, 1);
    EXPECT_EQ(kemu_tray_sheets_out(), 3u);
    // Only a lower limit is asked of the tray, while the sheets out and the driver's own page
    // count must be exactly three.
    EXPECT_GE(kemu_tray_sheets_left(), 1u);
    EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
}

// These modes end after one sheet with no page limit set and paper left. The states are the same
// as for a page limit of one.
TEST_F(FeedStateMachine, ModesTwelveToFourteenStopAfterEachSheet) {
    for (u32 mode : {12u, 13u, 14u}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        g_states.clear();
        start({mode, 0, 0});
        kemu_tray_load(3, ramp_len() + 3000, kSheet, kGap);
        ASSERT_TRUE(run_until(finished));
        EXPECT_EQ(iPageIndexNumberInMotorCount, 1u);
        EXPECT_EQ(kemu_tray_sheets_left(), 2u);
        EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
        record_state(nullptr, nullptr);
        EXPECT_EQ(g_states, (States{60, 61, 63, 66, 67, 75, 70}));
    }
}

// With no limit and no more paper the feed does not stop at once. It goes through 105 to 107,
// reverses through 101, 102 and 104, and only then joins the usual end, 75 and 70. The last
// constant move of the feed motor must be the go-back distance.
TEST_F(FeedStateMachine, AnEmptiedTrayRunsTheGoBackToTheStop) {
    start({6, 0, 0});
    kemu_tray_load(1, ramp_len() + 3000, kSheet, kGap);
    ASSERT_TRUE(run_until(finished));
    record_state(nullptr, nullptr);
    EXPECT_EQ(g_states, (States{60, 61, 63, 66, 67, 105, 106, 107, 101, 102, 104, 75, 70}));
    EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
    EXPECT_EQ(gPLLeaveFlag, 1);
    EXPECT_EQ(kemu_stepper_last_constant_steps(1), pScanGoPara->dwGoBackReverseSteps);
    EXPECT_EQ(kemu_stepper_command(1), 0u);
}

TEST_F(FeedStateMachine, JamExits) {
    struct Case {
        const char* what;
        // A function rather than numbers, because the ramp length is known only after start() has
        // set the job up.
        std::function<void(u32 ramp)> tray;
        const char* message;
    } cases[] = {
        {"a sheet already at the sensor while the pick accelerates",
         [](u32) { kemu_tray_load(1, 0, kSheet, kGap); }, "f:error-Scan Jam 000\n"},
        {"a sheet that never leaves the sensor",
         [](u32 ramp) {
             kemu_tray_load(1, ramp + 3000, kSheet, kGap);
             kemu_tray_sheet_stuck(0);
         },
         "f:error-Scan Jam\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({6, 0, 0});
        c.tray(ramp_len());
        SCAN_queue_wakeup_flag = 0;
        ASSERT_TRUE(run_until([] { return iScanMTMoveStatus == KEZ_MOVE_JAM; }));
        EXPECT_TRUE(text(c.message));
        EXPECT_EQ(iErrorAbortScanFlag, 1);
        EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
        kez_motorjob_motor_init();  // what the woken scan stop does
        iErrorAbortScanFlag = 0;
        // The loop waits for the jam status, so the one left by this case is removed before the
        // next case begins.
        iScanMTMoveStatus = 0;
    }
}

// While the go-back reverses, a cancel request is left without effect: the state stays, nobody is
// woken, and the job ends as done. The range in the condition catches the reverse at whichever of
// its states is seen first.
TEST_F(FeedStateMachine, ACancelWhileTheGoBackReversesChangesNothing) {
    start({6, 0, 0});
    kemu_tray_load(1, ramp_len() + 3000, kSheet, kGap);
    ASSERT_TRUE(run_until([] {
        return iFeedStateMachine >= FEED_REVERSE_START && iFeedStateMachine <= FEED_REVERSE_IDLE;
    }));
    u8 reversing = iFeedStateMachine;
    iUsbAbortScanFlagTemp = 1;
    SCAN_queue_wakeup_flag = 0;
    kez_motorjob_check_scancancel();
    EXPECT_EQ(iFeedStateMachine, reversing);
    EXPECT_EQ(SCAN_queue_wakeup_flag, 0);
    ASSERT_TRUE(run_until(finished));
    EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
}

// Here the cancel does act. The request flag is used up, the waiter is woken, the state becomes
// stopped, and within five ticks the feed motor has no command left.
TEST_F(FeedStateMachine, ACancelWhileASheetIsPickedStopsTheFeed) {
    start({6, 0, 0});
    kemu_tray_load(2, ramp_len() + 3000, kSheet, kGap);
    ASSERT_TRUE(run_until([] { return iFeedStateMachine == FEED_WAIT_SCAN_REACH; }));
    SCAN_queue_wakeup_flag = 0;
    kez_motorjob_DiagFeedingCancel(0, 175, 0);
    EXPECT_EQ(gMotor_Feeding_Cancel_Flag, 0);
    EXPECT_EQ(SCAN_queue_wakeup_flag, 1);  // the woken scan stop ends the job
    EXPECT_EQ(iFeedStateMachine, FEED_STOPPED);
    kemu_tick(5);
    EXPECT_EQ(kemu_stepper_command(1), 0u);
}

// ---- feed-only jobs, multi-feed, gap sensor ----

TEST_F(FeedStateMachine, AFeedOnlyJobListsItsMultiFeedsAndFeedsOn) {
    // The first byte of the list is the number of multi-feeds, the sheet numbers follow. Sheets 2
    // and 5 give {2, 2, 5}; a single one on sheet 2 gives {1, 2}. Command 184 returns the latest
    // sheet number alone.
    struct Case {
        std::vector<u32> on_sheets;
        std::vector<u8> list;
        u32 last;
    } cases[] = {
        {{2}, {1, 2}, 2},
        {{2, 5}, {2, 2, 5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on_sheets.size());
        start({6, 255, 0});
        kemu_tray_load(6, ramp_len() + 3000, kSheet, kGap);
        for (u32 sheet : c.on_sheets) {
            // Sheet k lies under the sensor once k - 1 sheets have left it.
            ASSERT_TRUE(run_until([&] {
                return iFeedStateMachine == FEED_WAIT_SCAN_LEAVE &&
                       pMotorDDInfo->wSheetsOut == sheet - 1;
            }));
            // Called by hand in place of the sensor's report, while the chosen sheet is still
            // under the scan sensor. All six sheets must come out all the same.
            kez_motorjob_Check_MultiPick();
        }
        ASSERT_TRUE(run_until(finished));
        EXPECT_EQ(pMotorDDInfo->wSheetsOut, 6u) << "the feed went on";
        EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
        std::vector<u8> list(pMotorDDInfo->byMultiFeedList,
                             pMotorDDInfo->byMultiFeedList + c.list.size());
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(out32(184), c.last);
    }
}

// A sheet leaving the gap sensor changes the feed period by the ratio, and the next sheet's
// arrival restores it. The flag is set even at a ratio of 100, where the register keeps its value.
TEST_F(FeedStateMachine, GapSensorSpeedChangeHoldsUntilTheNextArrival) {
    struct Case {
        u32 ratio;
    } cases[] = {{100}, {150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        start({6, 0, 2});
        kemu_tray_load(3, ramp_len() + 3000, kSheet, kGap);
        ASSERT_TRUE(run_until([] { return iFeedStateMachine == FEED_WAIT_SCAN_LEAVE; }));
        u32 feed = kemu_reg(sf(0xA0));
        uSection5ScalingRatio = c.ratio;
        kez_motorjob_SF_Paper_Leave_Gap_Sensor();
        EXPECT_EQ(bSection5SpeedChanged, 1);
        // Integer arithmetic from left to right, so the order decides the rounding. A period of
        // 1,000,000 would give 120,000 at ratio 100 and 180,000 at 150.
        EXPECT_EQ(kemu_reg(sf(0xA0)), pScanGoPara->dwFeedPeriod * c.ratio / 100 * 120 / 1000);
        if (c.ratio == 100) {
            EXPECT_EQ(kemu_reg(sf(0xA0)), feed);
        }
        ASSERT_TRUE(run_until([] { return pMotorDDInfo->wSheetsOut == 1 &&
                                          iFeedStateMachine == FEED_WAIT_SCAN_LEAVE; }));
        EXPECT_EQ(bSection5SpeedChanged, 0);
        EXPECT_EQ(kemu_reg(sf(0xA0)), feed) << "the next arrival restores the feed period";
        ASSERT_TRUE(run_until(finished));
    }
}

TEST_F(FeedStateMachine, MovingShadingMovesAtOneMillisecondAStep) {
    // There is no start() in this test, so the status is cleared and the hook installed by hand.
    // The state list is empty from SetUp, and the first entry is the move's own first state.
    iScanMTMoveStatus = 0;
    kemu_hook_any(record_state, nullptr);
    kez_motorjob_SF_Shading_Scan_Start();
    ASSERT_TRUE(run_until([] { return iFeedStateMachine == 99; }));
    record_state(nullptr, nullptr);
    EXPECT_EQ(g_states, (States{61, 62, 68, 99}));
    EXPECT_EQ(iScanMTMoveStatus, KEZ_MOVE_DONE);
    EXPECT_EQ(kemu_stepper_last_period(1), 1000000ul);
    EXPECT_EQ(kemu_stepper_steps(1), 300ul);
    // The scan motor runs its 200 steps beside the feed motor, then stops.
    ASSERT_TRUE(run_until([] { return kemu_stepper_command(5) == 0; }));
    EXPECT_EQ(kemu_stepper_steps(5), 200ul);
    kez_motorjob_SF_Shading_Scan_Finish();
    EXPECT_EQ(gbMovingFactoryShading, 0);
}

// ---- service moves ----

TEST_F(FeedStateMachine, PickUpMovesRampThenRunTheirConstantSteps) {
    // Command 112 parks; command 10 with an empty tray lowers and then parks.
    u32 r = 0;
    ASSERT_EQ(service(112, &r), 1);
    EXPECT_EQ(r, KEZ_MOVE_DONE);
    EXPECT_EQ(kemu_stepper_last_ramp_steps(1), 82ul);
    EXPECT_EQ(kemu_stepper_last_constant_steps(1), 1318ul);
    EXPECT_EQ(kemu_stepper_forward_steps(1), 0ul);
    EXPECT_EQ(kemu_stepper_steps(1), 1400ul);
    EXPECT_EQ(ScanMode, 100);

    struct Case {
        const char* what;
        bool paper;
        unsigned long forward, all;
    } cases[] = {
        {"paper in the tray: lowered only", true, 2000, 2000},
        {"an empty tray: lowered and parked", false, 2000, 3400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet lies 100,000 steps away, far more than the move makes, so it counts as paper
        // in the tray without reaching the scan sensor.
        kemu_tray_load(c.paper ? 1 : 0, 100000, kSheet, kGap);
        // The stepper counts run on through the test, so each case is measured as a difference.
        unsigned long fw = kemu_stepper_forward_steps(1), all = kemu_stepper_steps(1);
        kemu_log_clear();
        r = 0;
        ASSERT_EQ(service(10, &r), 1);
        EXPECT_EQ(r, KEZ_MOVE_DONE);
        EXPECT_EQ(kemu_stepper_forward_steps(1) - fw, c.forward);
        EXPECT_EQ(kemu_stepper_steps(1) - all, c.all);
        std::vector<u32> consts = writes_of(sf(0xB4));
        ASSERT_FALSE(consts.empty());
        EXPECT_EQ(consts.front() & 0x3FFFF, 1918u);
        if (!c.paper) {
            EXPECT_EQ(consts.back() & 0x3FFFF, 1318u);
        }
    }
}

// 0x01 starts the feed motor and lets it run, 0x00 stops it and turns the motor interrupts off,
// 0x81 energises it without moving. Only the running motor has bit 0 of Motor_Test_Flag set.
TEST_F(FeedStateMachine, FreeRunCommands) {
    u8 c = 0x01;
    ASSERT_EQ(service(117, &c), 1);
    EXPECT_EQ(kemu_reg(sf(0x8C)), 1000u | 1096u << 16);
    EXPECT_EQ(kemu_reg(sf(0xB4)) & 0x3FFFF, 57406u);
    EXPECT_EQ(Motor_Test_Flag & 0x01, 0x01);
    kemu_tick(10);
    EXPECT_EQ(kemu_stepper_command(1), 2u) << "runs on at 4887 pps";
    // The period passes through the timer's units and is cut off twice: 1,000,000,000 / 4887 is
    // 204,624, which becomes 24,554 units and reads back as 204,616. The plain quotient would not
    // match.
    EXPECT_EQ(kemu_stepper_last_period(1), 1000000000ul / 4887 * 120 / 1000 * 1000 / 120);

    kemu_log_clear();
    ASSERT_EQ(service(117, &c), 1);
    EXPECT_EQ(kemu_log_count(), 0u) << "a second 0x01 changes nothing";

    c = 0x00;
    ASSERT_EQ(service(117, &c), 1);
    EXPECT_EQ(Motor_Test_Flag, 0);
    kemu_tick(1);
    EXPECT_EQ(kemu_stepper_command(1), 0u);
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_ENB)), 0u);

    c = 0x81;
    unsigned long steps = kemu_stepper_steps(1);
    ASSERT_EQ(service(117, &c), 1);
    EXPECT_EQ(kemu_reg(scu(0x328)) & 0x200, 0x200u);       // current level 0
    EXPECT_EQ(kemu_reg(scu(0x320)) & 0x20000000, 0x20000000u);
    EXPECT_EQ(kemu_reg(sf(0x50)) & 0x10, 0u);               // energised
    kemu_tick(10);
    EXPECT_EQ(kemu_stepper_steps(1), steps) << "held, not moved";
    EXPECT_EQ(Motor_Test_Flag & 0x01, 0);
}

// The command itself returns 1 with or without a sheet; only the value written to r tells the two
// apart. The motors are reset in either case.
TEST_F(FeedStateMachine, CalibrationSheetIn) {
    struct Case {
        const char* what;
        u32 sheets;
        u32 result;
    } cases[] = {{"a sheet", 1, KEZ_MOVE_DONE}, {"no sheet", 0, KEZ_MOVE_NO_PICK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kemu_tray_load(c.sheets, 3000, kSheet, kGap);
        u32 r = 0;
        ASSERT_EQ(service(128, &r), 1);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(ScanMode, 7);
        EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_ENB)), 0u) << "the motors are reset";
    }
}

// The command still returns 1 when its move never ends, and r then holds the state it was stuck
// in, 101, instead of a move result. Callers have to look at r.
TEST_F(FeedStateMachine, AMoveThatNeverEndsStopsAtTheBound) {
    // A ramp of zero periods: the motor never makes its steps.
    std::memset(MotorTable_FEED_ACC_300C, 0, KEZ_RAMP_TABLE_BYTES);
    u32 r = 0;
    unsigned long begin = jiffies;
    ASSERT_EQ(service(112, &r), 1);
    EXPECT_EQ(r, u32(FEED_REVERSE_START));
    EXPECT_NE(r, KEZ_MOVE_DONE);
    EXPECT_TRUE(text("f:error-pick-up park timed out in state 101\n"));
    EXPECT_GE(jiffies - begin, static_cast<unsigned long>(KEZ_MOVE_BOUND_SECONDS * HZ));
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_ENB)), 0u) << "the motors are reset";
}

TEST_F(FeedStateMachine, CountersAndTestFlags) {
    iPageIndexNumberInMotorCount = 7;
    EXPECT_EQ(out32(50), 7u);
    cmd(164, 0x1202ul);
    EXPECT_EQ(DiagnosticADFRunInTestFlag, 2);
    cmd(165);
    EXPECT_EQ(DiagnosticADFRunInTestFlag, 0);
    cmd(167);
    EXPECT_EQ(DiagnosticTQSLTestFlag, 1);
    cmd(168);
    EXPECT_EQ(DiagnosticTQSLTestFlag, 0);
    cmd(39);
    EXPECT_TRUE(text("f:error-In Kestrin, No pick up down function\n"));
}

// ---- buffer-room tests ----

TEST_F(FeedStateMachine, BufferFourPagesAgainstTheSheetsFed) {
    // The rule is sheets fed, doubled in mode 4, less the engine's counter, compared with 4. In
    // mode 5, 10 - 5 = 5 is more and 10 - 6 = 4 is not; in mode 4, 20 - 15 and 20 - 16 fall the
    // same way.
    struct Case {
        u8 mode;
        u32 sheets, counter;
        u8 more_than_4;
    } cases[] = {{5, 10, 5, 1}, {5, 10, 6, 0}, {4, 10, 15, 1}, {4, 10, 16, 0}, {5, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " / " + std::to_string(c.counter));
        ScanMode = c.mode;
        iPageIndexNumberInMotorCount = c.sheets;
        // The page counter sits at bit 20 of this register.
        kemu_reg_set(ip(0x574), c.counter << 20);
        EXPECT_EQ(kezbsp_checkBuf4FIFOSize(4), c.more_than_4);
        EXPECT_EQ(kezbsp_checkBuf4FIFOStatus(4), c.more_than_4);
    }
}

// The hardware pointer wraps at 64. At 62, with 70 sheets fed, 8 are in use. A later reading of 1
// is lower than the one before, so a lap is added: 64 + 1 = 65, which leaves 70 - 65 = 5.
TEST_F(FeedStateMachine, BufferThreePointerCountsItsWrapArounds) {
    ScanMode = 5;
    iPageIndexNumberInMotorCount = 70;
    // The pointer is followed from call to call in these variables, so all four start at zero; a
    // stale previous reading could pass for a wrap.
    PreCurp = RegCurP = RingValueForCurP = RealCurP = 0;
    kemu_reg_set(ip(0x518), 62u << 24);
    EXPECT_EQ(kezbsp_getBuf3UsedFIFOSize(), 8);
    kemu_reg_set(ip(0x518), 1u << 24);
    EXPECT_EQ(kezbsp_getBuf3UsedFIFOSize(), 5);
    EXPECT_EQ(RealCurP, 65u);
    EXPECT_EQ(RingValueForCurP, 1u);
}

// Room equal to the request is enough; one more is refused. The two fields start at bits 15 and 16
// of the same register and overlap, so each is set and tested by itself.
TEST_F(FeedStateMachine, FreeSpaceOfTheOutputs) {
    kemu_reg_set(ip(0x578), (20u << 15));
    EXPECT_EQ(kezbsp_checkUSBBufferFreeSpace(20), 1);
    EXPECT_EQ(kezbsp_checkUSBBufferFreeSpace(21), 0);
    kemu_reg_set(ip(0x578), (9u << 16));
    EXPECT_EQ(kezbsp_checkDRBufferFreeSpace(9), 1);
    EXPECT_EQ(kezbsp_checkDRBufferFreeSpace(10), 0);
}

// A counter that reads its value once every `period` reads and 0 otherwise, so that no two
// successive results agree.
struct Unsettled {
    u32 reads = 0;
    u32 period = 2;
};
u32 unsettled(unsigned long, u32 stored, void* ctx) {
    // With period 2 the reads 1, 3 and 5 give the value; with period 3 it is 1, 4 and 7. Taking 1
    // % period on the right keeps a period of 1 working, where every read returns the value.
    auto* u = static_cast<Unsettled*>(ctx);
    return ++u->reads % u->period == 1 % u->period ? stored : 0;
}

// When the readings never agree, each test gives up after a bounded number of reads, logs a
// warning and takes the cautious answer: no room, or busy. The stored 30 would satisfy the request
// for 20, so a 0 there comes from the bound and not from the value.
TEST_F(FeedStateMachine, CountersThatNeverSettleHitTheBound) {
    struct Case {
        const char* what;
        unsigned long reg;
        u32 value;
        u32 period;  // a read of the value, then reads of 0: results that never agree
        std::function<u8()> test;
        u8 answer;
    } cases[] = {
        {"USB free space: no room", ip(0x578), 30u << 15, 2,
         [] { return kezbsp_checkUSBBufferFreeSpace(20); }, 0},
        {"data-rearrange free space: no room", ip(0x578), 30u << 16, 2,
         [] { return kezbsp_checkDRBufferFreeSpace(20); }, 0},
        {"buffer 4: busy", ip(0x574), 1u << 20, 3,
         [] { return kezbsp_checkBuf4FIFOStatus(0); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanMode = 5;
        iPageIndexNumberInMotorCount = 1;
        kemu_printk_clear();
        Unsettled u;
        u.period = c.period;
        kemu_reg_set(c.reg, c.value);
        kemu_hook_read(c.reg, unsettled, &u);
        EXPECT_EQ(c.test(), c.answer);
        // At most 96 reads in all, so the loop cannot spin on a counter that keeps changing.
        EXPECT_LE(u.reads, 16u * 2 * 3);
        EXPECT_TRUE(text("f:warning-"));
        // The hook holds a pointer to u, which ends with this pass of the loop, so it must be
        // removed here.
        kemu_hook_read(c.reg, nullptr, nullptr);
    }
}

}  // namespace
