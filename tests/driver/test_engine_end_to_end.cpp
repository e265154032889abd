// The scan supervisor, first tick by tick on page-info entries the test writes (ScanSupervisor),
// then whole scans through the character device against kemu's scenario engine on the paper
// path (EngineEndToEnd): command 33, 38, 48 (blocked while the engine runs and a consumer plays
// the device program) and 49.
#include "engine_fixture.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "kemu/kemu_pageinfo.h"
#include "kemu/kemu_shading.h"

namespace {

using kez_test::default_scan;
using kez_test::Driver;

// With no values given this is a 300 dpi job in mode 6 over USB. The tests fill it by position, so
// {6, 300, 0, 0, kTestLineMode} reaches test_bits only because source and process are both spelled
// out; a new field belongs at the end.
struct Job {
    u32 mode = 6;
    u16 yres = 300;
    u8 source = 0;       // CommandSource: 0 USB, 1 network
    u32 process = 0;     // OR'd into dwImageProcess
    u32 test_bits = 0;
};

// Goes into dwImageProcess through Job::process. It turns the 200 dpi job, which has no time-out,
// into one that ends after 6000 ticks.
constexpr u32 kAutoOrientation = 1u << 24;
// Goes into dwPipelineTestBits through Job::test_bits, a different word from the one
// kAutoOrientation is set in.
constexpr u32 kTestLineMode = 1u << 0;

// ============================================================================================
// The supervisor, one call per tick
// ============================================================================================

class ScanSupervisor : public Driver {
protected:
    // The bug count is read before the base class tears down, so a kernel bug recorded by the test
    // body is reported against that test with its text.
    void TearDown() override {
        EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
        Driver::TearDown();
    }
    // Command 33 for the job; the scan start's part of the state (the supervisor runs and
    // counts its time-out) is set here.
    void intake(const Job& j) {
        // The parameters start from the default scan and only the job's differences are laid over
        // it. The function returns void because the ASSERT macros need that; a failed one leaves
        // this function, not the calling test.
        ScanParam p = default_scan();
        p.dwADF = j.mode;
        // A feeder job at 200 dpi has no feed speed and is refused at intake; the supervisor
        // of one is seen with the 300 dpi job's state at 200 dpi.
        const u16 res = j.yres == 200 ? 300 : j.yres;
        p.wXresolution = res;
        p.wYresolution = res;
        p.dwImageProcess |= j.process;
        p.dwPipelineTestBits = j.test_bits;
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u) << kemu_printk_text();
        // Must follow command 33, which was given 300 dpi in place of 200. Only this assignment
        // makes the supervisor see the resolution the case asked for.
        ScanYResolution = j.yres;
        CommandSource = j.source;
        // Non-zero means the supervisor is running. ticks_to_end watches for it to become 0, so
        // without this line it would report an end on the first tick.
        ScanTimerCheck = 1;
        iCheckTimeOutFlag = 1;
        SCAN_queue_wakeup_flag = 0;
        gUSBD_CONTROL_PIPE_COMMAND = 0;
        // Emptied last, so that what the tests later find in the kernel log was printed by the
        // ticks and not by the intake.
        kemu_printk_clear();
        kemu_log_clear();
    }
    // Calls the check directly. The numbers in the supervisor tests are therefore calls, not
    // elapsed time.
    static void tick() { kez_scanflow_scan_check(); }
    // Ticks until the supervisor stops itself; the ticks taken, or bound + 1.
    static unsigned long ticks_to_end(unsigned long bound) {
        // Counting starts at 1, so the result is the number of the tick in which the supervisor
        // stopped: a limit of 600 returns 600, not 599. The caller must pick a bound above the
        // limit it expects, or a late stop looks like none.
        for (unsigned long i = 1; i <= bound; i++) {
            tick();
            if (!ScanTimerCheck) return i;
        }
        return bound + 1;
    }
    // The engine completes page n: its entry, then the page index.
    static void page_done(u32 n, u32 banks = 1, u32 last_bytes = 1000) {
        kemu_page_info info{};
        // Some of these figures are expected again elsewhere: the "no banks" case looks for 2550
        // pixels, 100 lines and 1000 bytes in its log line, so they cannot be changed here alone.
        info.line_pixels = 2560;
        info.real_pixels = 2550;
        info.colour_type = 4;
        info.lines = 100;
        info.banks = banks;
        info.last_bytes = last_bytes;
        // The entry's layout follows the driver's own switch, so that writer and reader agree on
        // where the words lie.
        info.dummy_layout = ImagePipelineTest_REMOVE_DUMMY_IMG_EN;
        kemu_page_info_complete(n, &info, 0);
    }
    // Every record written so far taken by the consumer.
    static void consume_all() {
        // Bit 0 of a record's byte 15 marks it as written and not yet taken; clearing it is the
        // consumer's whole answer. The loop covers every slot of the ring, whether or not a record
        // was written there.
        for (u32 i = 0; i < iImgBk4BankIndexNum; i++)
            image_buf[KEZ_BANKINFO_AREA + KEZ_BLOCKIMAGESTATUS_SIZE * i + 15] &= ~1u;
    }
    static bool text(const std::string& t) { return kemu_printk_contains(t.c_str()); }
};

// One control code and the state expected after a single tick. A null line means that no KEZ_VC_
// message may appear at all.
struct UsbCase {
    u8 code;
    u8 source;
    u8 status;        // iScanMTMoveStatus after the tick
    u8 still_running; // ScanTimerCheck
    u8 code_after;
    u8 woken;         // the scan start: the end, or the feed's cancel (abort, unplug)
    const char* line;
};

// The codes differ in how far they go. 0xFE and 0x22 set a status and stop the supervisor in the
// same tick; 0xFD sets a status and wakes the waiter but leaves it running; 7 wakes without a
// status. The second 0xFD row comes from a network job: the code is cleared and nothing else
// happens. Code 6 is the one left in place.
TEST_F(ScanSupervisor, UsbControlCodes) {
    const UsbCase cases[] = {
        {0xFD, 0, 0x4D, 1, 0, 1, "f:error-KEZ_VC_USB_UNPLUG = 253\n"},
        {0xFD, 1, 0, 1, 0, 0, nullptr},
        {0xFE, 0, 0x4E, 0, 0, 1, "f:error-KEZ_VC_USB_DMAERR = 254\n"},
        {6, 0, 0, 1, 6, 0, nullptr},
        {0x39, 0, 0, 1, 0, 0, "f:error-KEZ_VC_PAUSE_SCAN = 57\n"},
        {7, 0, 0, 1, 0, 1, "f:error-KEZ_VC_ABORT_SCAN = 7\n"},
        {0x22, 0, 0x4C, 0, 0, 1, "f:error-KEZ_VC_USB_ERROR = 34\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        intake({6, 300, c.source});
        gUSBD_CONTROL_PIPE_COMMAND = c.code;
        tick();
        EXPECT_EQ(iScanMTMoveStatus, c.status);
        EXPECT_EQ(ScanTimerCheck, c.still_running);
        EXPECT_EQ(gUSBD_CONTROL_PIPE_COMMAND, c.code_after);
        EXPECT_EQ(SCAN_queue_wakeup_flag, c.woken);
        if (c.line) {
            // Comparing the level proves two things at once: the line was printed, and at kernel
            // level 6 (info), although its text says error.
            EXPECT_EQ(kemu_printk_level(c.line), '6');
        } else {
            EXPECT_FALSE(text("KEZ_VC_"));
        }
        if (c.code == 6) {
            tick();
            EXPECT_EQ(gUSBD_CONTROL_PIPE_COMMAND, 6) << "6 is seen again on every tick";
        }
        if (c.code == 0x39) {
            EXPECT_EQ(iUsbPauseScanFlag, 1);
        }
        // An abort also sets the input status to 0x63, the same value the supervisor gives when a
        // job's input has ended normally.
        if (c.code == 7) {
            EXPECT_EQ(iUsbAbortScanFlag, 1);
            EXPECT_EQ(iUsbAbortScanFlagTemp, 1);
            EXPECT_EQ(iScanInputDataStatus, 0x63);
        }
        // Command 49 closes the job so that the next case's command 33 starts from an ended one.
        ASSERT_EQ(cmd(49), 1);
    }
}

struct TimeoutCase {
    const char* name;
    Job job;
    unsigned long ticks;  // 0: none
    const char* line;
};

// The limit depends on source, resolution and processing. At 50 ms a tick, 600 ticks are 30 s,
// 1200 are 60 s and 6000 are 300 s, which is what the log lines say. A plain USB job at 200 dpi
// has no limit.
TEST_F(ScanSupervisor, NoProgressTimeOutsByJob) {
    const TimeoutCase cases[] = {
        {"network 300 dpi", {6, 300, 1}, 6000, "f:error-Timer out 300 sec, jiffies = "},
        {"USB 300 dpi", {6, 300, 0}, 600, "f:error-Timer out 30 sec, jiffies = "},
        {"USB 600 dpi", {6, 600, 0}, 1200, "f:error-Timer out 60 sec, jiffies = "},
        {"USB 200 dpi", {6, 200, 0}, 0, nullptr},
        {"auto orientation at 200 dpi", {6, 200, 0, kAutoOrientation}, 6000,
         "f:error-Timer out 300 sec, jiffies = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        intake(c.job);
        // The limits in the table are those of paper height class 1, so the class is checked
        // before any tick is counted.
        ASSERT_EQ(paperHeightType, 1);
        // Lies above the longest limit, 6000, so that a result of 7001 can only mean that the
        // supervisor never stopped.
        const unsigned long bound = 7000;
        unsigned long n = ticks_to_end(bound);
        if (c.ticks) {
            EXPECT_EQ(n, c.ticks);
            EXPECT_EQ(iScanMTMoveStatus, 0x62);
            EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
            EXPECT_EQ(kemu_printk_level(c.line), '6');
        } else {
            EXPECT_EQ(n, bound + 1) << "no limit";
            EXPECT_EQ(iScanMTMoveStatus, 0);
        }
        ASSERT_EQ(cmd(49), 1);
    }
}

TEST_F(ScanSupervisor, ProgressRestartsTheTimeOut) {
    intake({6, 300, 0});
    // One tick short of the 600-tick limit of this job. The next tick would end it if the progress
    // flag were not seen first.
    for (int i = 0; i < 599; i++) tick();
    iTimer2Flag = 1;  // a block went out
    tick();
    EXPECT_EQ(iTimer2Count, 0u);
    // A full 600 ticks are needed again, which shows that the count restarted from 0 and did not
    // merely skip a tick.
    EXPECT_EQ(ticks_to_end(1000), 600u);
}

// The supervisor accounts for one page per tick, however far the engine is ahead. The banks add up
// as 2 after page 0 and 2 + 3 = 5 after page 1, and the third tick finds nothing left.
TEST_F(ScanSupervisor, AJumpOfTwoPagesTakesTwoTicks) {
    intake({6});
    page_done(0, 2, 500);
    page_done(1, 3, 700);  // +0x574 now reads 2 pages
    tick();
    EXPECT_EQ(iPageIndexNumberOne, 1u);
    EXPECT_EQ(iImgBk4PageOfLastBankIndexNumOne, 2u);
    EXPECT_EQ(std::memcmp(m_PageInfoTop_V2, kemu_page_info_entry(0), KEZ_PAGEINFO_COPY_SIZE), 0)
        << "page 0's entry is read into the record";
    tick();
    EXPECT_EQ(iPageIndexNumberOne, 2u);
    EXPECT_EQ(iImgBk4PageOfLastBankIndexNumOne, 5u);
    EXPECT_EQ(iImgBk4TotalBankIndexNumOne, 5u);
    EXPECT_EQ(iWriteBankInfoCountOne, 5u) << "a record for every bank";
    tick();
    EXPECT_EQ(iPageIndexNumberOne, 2u);
}

// Records do not wait for the page to end. Two banks of page 0 give two records, its completion
// with three banks adds only the missing one, and the first bank of page 1 is counted a tick
// later, as 3 + 1 = 4.
TEST_F(ScanSupervisor, BanksOfThePageInProgressGetRecords) {
    intake({6});
    kemu_page_index_set(0, 2);
    tick();
    EXPECT_EQ(iImgBk4TotalBankIndexNumOne, 2u);
    EXPECT_EQ(iWriteBankInfoCountOne, 2u);
    page_done(0, 3, 100);
    kemu_page_index_set(1, 1);  // and the next page has begun
    tick();
    EXPECT_EQ(iPageIndexNumberOne, 1u);
    EXPECT_EQ(iWriteBankInfoCountOne, 3u);
    tick();
    EXPECT_EQ(iImgBk4TotalBankIndexNumOne, 4u);
}

// One word of a finished entry to spoil: its byte offset, the wrong value, the line the supervisor
// prints, and whether the fault counts as a mark error. Wrong marks count, wrong bank or byte
// counts do not.
struct EntryFault {
    const char* name;
    u32 off;     // normal layout
    u32 value;
    const char* line;
    u32 errors;  // iTimerErrorCount
};

TEST_F(ScanSupervisor, AnIncompleteEntryIsRetriedOnTheNextTick) {
    const EntryFault cases[] = {
        {"mark copy differs", 0x50, 0x12345678,
         "f:error-Miss (1) MARK ERROR, iTimerErrorCount = 1\n", 1},
        {"mark missing", 0x2C, 0, "f:error-dwPageInfoMark = 0x00000000\n", 1},
        {"no banks", 0x20, 0,
         "f:error-Miss (1) dwBankCount = 0,dwLastBlockEffBytes = 1000,dwRealPixelCnt = 2550,"
         "dwRealLineNum = 100\n", 0},
        {"byte count copy differs", 0x44, 999,
         "f:error-Miss (1) dwBankCountTest0 = 0,dwLastBlockEffTest0 = 0,"
         "dwLastBlockEffTest1 = 999\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        intake({6});
        // Zeroed for each case, because the expected count, and the number printed in the first
        // case's line, must come from this entry alone.
        iTimerErrorCount = 0;
        page_done(0);
        u8* e = kemu_page_info_entry(0);
        u32 good;
        // The good word is kept and put back later, which plays the engine finishing its entry
        // late. The page index already announces the page, so the supervisor has a reason to read
        // the spoiled entry.
        std::memcpy(&good, e + c.off, 4);
        std::memcpy(e + c.off, &c.value, 4);
        unsigned long flushes = kemu_cache_flushes();
        tick();
        EXPECT_EQ(iPageIndexNumberOne, 0u);
        EXPECT_EQ(iTimerErrorCount, c.errors);
        EXPECT_EQ(kemu_printk_level(c.line), '6') << kemu_printk_text();
        // A refused entry costs one cache flush within the same tick.
        EXPECT_EQ(kemu_cache_flushes(), flushes + 1);
        tick();
        EXPECT_EQ(iPageIndexNumberOne, 0u) << "the same entry again";
        std::memcpy(e + c.off, &good, 4);
        tick();
        EXPECT_EQ(iPageIndexNumberOne, 1u);
        ASSERT_EQ(cmd(49), 1);
    }
}

// The engine's index runs from 0 to 1023 while the driver's count goes on. With 1022 pages
// accounted, an index of 0 stands for 1024, so two pages are due and are taken on two ticks: 1023,
// then 1024. The third tick must not take the unchanged index for another lap.
TEST_F(ScanSupervisor, TwoPagesAcrossTheWrapAreCountedModulo1024) {
    struct Case {
        const char* name;
        u32 before;       // pages accounted
        std::vector<u32> engine;  // the engine's page index on the ticks
        std::vector<u32> counted;
    } cases[] = {
        {"1022 -> 0 in one tick", 1022, {0, 0, 0}, {1023, 1024, 1024}},
        {"1023 -> 1 over 0", 1023, {1, 1}, {1024, 1025}},
        {"1023 -> 0 -> 1", 1023, {0, 1}, {1024, 1025}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        intake({6});
        // A job over a thousand pages deep is made by setting its counters. The lap number has to
        // agree with the page count: 1022 / 1024 and 1023 / 1024 are both 0, and after the wrap it
        // must be 1.
        iPageIndexNumberOne = c.before;
        iPageIndexNumberInMotorCount = c.before + 2;
        InTimerPage1024IndexUseOne = c.before / 1024;
        InTimerPage1024FlagOne = 1;
        for (u32 n = c.before; n < c.before + 2; n++) page_done(n);
        for (size_t i = 0; i < c.engine.size(); i++) {
            // Replaces the index left by page_done with the wrapped value of this tick.
            kemu_page_index_set(c.engine[i], 0);
            tick();
            EXPECT_EQ(iPageIndexNumberOne, c.counted[i]) << "tick " << i;
        }
        // Two pages of one bank each. The bank total was not preset, so it holds just these two
        // whatever the page count began at.
        EXPECT_EQ(iImgBk4PageOfLastBankIndexNumOne, 2u);
        EXPECT_EQ(InTimerPage1024IndexUseOne, iPageIndexNumberOne / 1024);
        EXPECT_FALSE(text("MARK ERROR"));
        ASSERT_EQ(cmd(49), 1);
    }
}

struct EndCase {
    const char* name;
    Job job;
    u32 sides;        // pages accounted (P)
    u32 sheets;       // M
    u32 engine_pages; // the engine's page index a
    u8 acq_finish;
    u8 input_done;
};

// Modes 12 and 4 need two sides for every sheet, so 3 sheets end at 6 sides and not at 5; modes 14
// and 6 need one. In all four the end of data must have been signalled too. Modes 7 and 8 look
// only at the engine's page index, ending at 2 and 1, with no sheets counted and no end of data.
TEST_F(ScanSupervisor, EndOfInputByScanMode) {
    const EndCase cases[] = {
        {"mode 12, 3 sheets, 6 sides", {12}, 6, 3, 6, 1, 1},
        {"mode 12, 3 sheets, 5 sides", {12}, 5, 3, 5, 1, 0},
        {"mode 12 without the end of data", {12}, 6, 3, 6, 0, 0},
        {"mode 4, 2 sheets, 4 sides", {4}, 4, 2, 4, 1, 1},
        {"mode 14, 3 sheets", {14}, 3, 3, 3, 1, 1},
        {"mode 6, 3 sheets", {6}, 3, 3, 3, 1, 1},
        {"mode 6, a sheet still out", {6}, 2, 3, 2, 1, 0},
        {"mode 7 at engine page 2", {7}, 0, 0, 2, 0, 1},
        {"mode 7 at engine page 1", {7}, 0, 0, 1, 0, 0},
        {"mode 8 at engine page 1", {8}, 0, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        intake(c.job);
        iPageIndexNumberOne = c.sides;
        iPageIndexNumberInMotorCount = c.sheets;
        iDataACQFinish = c.acq_finish;
        kemu_page_index_set(c.engine_pages, 0);
        tick();
        // Holds for the mode 7 and 8 rows as well, where the engine's index is ahead of the zero
        // pages accounted.
        EXPECT_EQ(iPageIndexNumberOne, c.sides) << "nothing new to count";
        EXPECT_EQ(iScanInputDataStatus, c.input_done ? 0x63 : 0);
        ASSERT_EQ(cmd(49), 1);
    }
}

// Two conditions end a job: the input status and the motion status must both be 0x63. The first
// tick finds only the input done and wakes nobody; the second sees the motion done, stops the
// supervisor and wakes the waiter.
TEST_F(ScanSupervisor, TheJobEndsWhenInputAndMotionAreDone) {
    intake({6});
    iPageIndexNumberOne = iPageIndexNumberInMotorCount = 1;
    iDataACQFinish = 1;
    kemu_page_index_set(1, 0);
    tick();
    EXPECT_EQ(iScanInputDataStatus, 0x63);
    EXPECT_EQ(ScanTimerCheck, 1) << "the feed has not finished";
    EXPECT_EQ(SCAN_queue_wakeup_flag, 0);
    iScanMTMoveStatus = 0x63;
    tick();
    EXPECT_EQ(ScanTimerCheck, 0);
    EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
}

// After a feed error the pages already scanned are still delivered, so the abort is complete only
// when the read count has caught up with the written records. Only then is the final status
// settled: 0x5D stays for the 3000-line sheet and becomes 0x5C for the 6000-line one.
TEST_F(ScanSupervisor, AnErrorAbortWaitsForTheBlocksThenAppliesTheJamRule) {
    struct Case {
        u32 lines;   // dwRealLineNum: the paper height class
        u8 height;
        u8 status;   // a no-pick stays one in class 1, becomes a jam in class 2
    } cases[] = {{3000, 1, 0x5D}, {6000, 2, 0x5C}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.height));
        ScanParam p = default_scan();
        p.dwADF = 6;
        p.dwRealLineNum = c.lines;
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(paperHeightType, c.height);
        // Set by hand because intake() has no way to pass a line count and is not used here.
        ScanTimerCheck = 1;
        iErrorAbortScanFlag = 1;
        iScanMTMoveStatus = 0x5D;
        iPageIndexNumberInMotorCount = 1;
        page_done(0);
        tick();  // the page's record is written and waits for the consumer
        EXPECT_EQ(iPageIndexNumberOne, 1u);
        EXPECT_EQ(iErrorAbortScanDataReadFinishFlag, 0);
        consume_all();
        tick();
        EXPECT_EQ(iReadBankInfoCountOne, 1u);
        EXPECT_EQ(iErrorAbortScanDataReadFinishFlag, 1);
        EXPECT_EQ(iScanMTMoveStatus, c.status);
        ASSERT_EQ(cmd(49), 1);
    }
}

// The feed was stopped for a pause, but the next sheet has already reached the pre-scan sensor.
// The job ends with status 0x59, yet the restart work is still carried out: hold released, flags
// cleared, pick state set.
TEST_F(ScanSupervisor, ARestartWithTheNextSheetAtTheScanLineEndsTheJob) {
    intake({6});
    iRestartMoveflag = 1;
    iMotorStopflag = 1;
    iJobPauseFlag = 1;
    kemu_reg_set(sf(0x018), 0x400);  // the pre-scan sensor sees paper
    // The hold bit is set beforehand so that its release can be observed.
    kemu_reg_set(sf(0x004), 0x4);
    tick();
    EXPECT_EQ(iScanMTMoveStatus, 0x59);
    EXPECT_EQ(ScanTimerCheck, 0);
    EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
    EXPECT_EQ(kemu_printk_level("f:error-Set pause and Next page reach Scan Line Sensor\n"), '6');
    EXPECT_EQ(kemu_reg(sf(0x004)) & 0x4, 0u) << "the hold is released all the same";
    EXPECT_EQ(iRestartMoveflag, 0);
    EXPECT_EQ(iMotorStopflag, 0);
    EXPECT_EQ(iJobPauseFlag, 0);
    EXPECT_EQ(iFeedStateMachine, KEZ_FEED_READY_TO_START) << "the pick starts again";
    ASSERT_EQ(cmd(49), 1);
}

TEST_F(ScanSupervisor, ARestartWithoutPaperAtTheScanLinePicksTheNextSheet) {
    intake({6});
    iRestartMoveflag = 1;
    iMotorStopflag = 1;
    kemu_reg_set(sf(0x018), 0x800);  // paper in the tray only
    tick();
    EXPECT_EQ(iScanMTMoveStatus, 0);
    EXPECT_EQ(ScanTimerCheck, 1);
    EXPECT_EQ(First_page, 1);
    EXPECT_EQ(iFeedStateMachine, KEZ_FEED_READY_TO_START);
    // Nothing to restart: a second tick leaves the feed alone.
    iFeedStateMachine = FEED_WAIT_SCAN_REACH;
    tick();
    EXPECT_EQ(iFeedStateMachine, FEED_WAIT_SCAN_REACH);
}

// In line mode a restart continues from where the paper is: at the pre-scan sensor it waits for
// the sheet to leave, with paper only in the tray it waits for one to arrive, with neither it
// ejects. Only the eject arms a step mark, bit 0x40000 of register 0x78.
TEST_F(ScanSupervisor, TheLineModeRestartFollowsTheSensors) {
    struct Case {
        u32 sensors;
        u8 state;
        u8 marked;
    } cases[] = {{0x400, FEED_WAIT_SCAN_LEAVE, 0}, {0x800, FEED_WAIT_SCAN_REACH, 0},
                 {0, FEED_PAPER_EJECTING, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        intake({6, 300, 0, 0, kTestLineMode});
        iRestartMoveflag = 1;
        iMotorStopflag = 1;
        kemu_reg_set(sf(0x018), c.sensors);
        tick();
        EXPECT_EQ(iFeedStateMachine, c.state);
        EXPECT_EQ(iScanMTMoveStatus, 0) << "no over-scan end in this mode";
        EXPECT_EQ(First_page, 0);
        EXPECT_EQ((kemu_reg(sf(0x78)) & 0x40000) != 0, c.marked != 0);
        EXPECT_EQ(kemu_reg(sf(0xB4)), 57600u);
        ASSERT_EQ(cmd(49), 1);
    }
}

TEST_F(ScanSupervisor, AnOwedTaskletRunsFromTheCheck) {
    intake({6});
    iRedoScanTaskletFlag = 2;
    unsigned long runs = kemu_tasklet_runs();
    tick();
    // The tick only schedules the tasklet. It runs when the softirqs are run, so the run count
    // would not have moved without this call.
    kemu_run_softirqs();
    EXPECT_EQ(iRedoScanTaskletFlag, 1);
    EXPECT_EQ(kemu_tasklet_runs(), runs + 1);
    EXPECT_TRUE(text("f:warning-Miss Intr in ScanFlow. Redo scantasklet.\n"));
}

// ============================================================================================
// Whole scans: the device program's commands, the engine's scenario, a consumer of the ring
// ============================================================================================

using kez_test::Consumer;
using kez_test::EngineEndToEnd;
using kez_test::Seen;

// A clean one-sided job: three sheets of three banks, each page reported as side 1. Command 48
// returns 0x63 and the stop record carries 0x1006, the pair the other undisturbed jobs end with.
TEST_F(EngineEndToEnd, ThreeSheetsOfTheBottomHead) {
    program(6);
    kemu_engine_scenario s = sheets(3, 1, 3, 5000);
    EXPECT_EQ(run(s), 0x63u);
    EXPECT_EQ(kemu_engine_pages_done(), 3u);
    expect_pages(s, 3, [](u32) { return u8(1); });
    EXPECT_EQ(stop_code(), 0x1006u);
    EXPECT_EQ(c.seen.back().rec.bySide, 1);
    EXPECT_EQ(kemu_tray_sheets_out(), 3u);
    EXPECT_TRUE(text("f:finish-SCAN JOB FINISH\n"));
    // The engine's page-info entries are only read: each still holds its own page.
    for (u32 p = 0; p < 3; p++) {
        u32 banks, mark;
        std::memcpy(&banks, kemu_page_info_entry(p) + 0x20, 4);
        std::memcpy(&mark, kemu_page_info_entry(p) + 0x2C, 4);
        EXPECT_EQ(banks, 3u) << p;
        EXPECT_EQ(mark, 0xFFFFFFFFu) << p;
    }
}

// Two sheets with two sides make four pages. Page p has side p % 2, so the order is 0, 1, 0, 1.
TEST_F(EngineEndToEnd, TwoSheetsOfBothHeadsAlternateTheSides) {
    program(4);
    kemu_engine_scenario s = sheets(2, 2, 2, 7000);
    EXPECT_EQ(run(s), 0x63u);
    expect_pages(s, 4, [](u32 p) { return u8(p % 2); });
    EXPECT_EQ(stop_code(), 0x1006u);
}

struct FaultCase {
    const char* name;
    u32 mode;
    bool ultrasonic;
    kemu_engine_fault fault;
    u32 pages_intact;  // pages whose every bank reached the consumer
    u32 result;        // command 48
    u32 stop;          // the stop record's code
};

// Each fault must show up twice, as the result of command 48 and as the code in the stop record.
// Sheets are numbered from 0 in the fault, so the double feed given as 1 strikes the second sheet
// and leaves one page intact.
TEST_F(EngineEndToEnd, FaultsEndTheJobWithTheirStopCode) {
    const FaultCase cases[] = {
        {"no pick three times", 6, false, {KEMU_FAULT_NO_PICK, 0, 3, 0}, 0, 0x5D, 0x2001},
        {"the first sheet never leaves", 6, false, {KEMU_FAULT_NO_LEAVE, 0, 0, 0}, 0, 0x5C, 0x2002},
        {"a double feed on sheet 2", 6, true, {KEMU_FAULT_DOUBLE_FEED, 1, 0, 0}, 1, 0x56, 0x2004},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        program(f.mode, f.ultrasonic);
        kemu_engine_scenario s = sheets(3, 1, 2, 6000);
        s.fault[s.fault_count++] = f.fault;
        // The fixture's consumer outlives a case, so it is replaced; otherwise banks() would still
        // list those of the previous job.
        c = Consumer{};
        EXPECT_EQ(run(s), f.result);
        EXPECT_EQ(stop_code(), f.stop) << kemu_printk_text();
        std::vector<Seen> v = banks();
        // At least, not exactly: the sheet that failed may have delivered some banks too. With two
        // banks a page, banks 0 and 1 belong to sheet 0, hence i / 2 below.
        ASSERT_GE(v.size(), 2 * f.pages_intact);
        for (u32 i = 0; i < 2 * f.pages_intact; i++) {
            EXPECT_TRUE(v[i].bank_ok) << i;
            EXPECT_EQ(v[i].id.sheet, i / 2) << i;
        }
        kemu_motion_enable();
    }
}

// The control code 7 arrives in the middle of a running job. The end is judged by the stop record,
// and by fewer than three sheets having left the tray.
TEST_F(EngineEndToEnd, AUsbAbortEndsTheJobAsAborted) {
    program(6);
    kemu_engine_scenario s = sheets(3, 1, 2, 6000);
    s.usb[s.usb_count++] = {20, 7};
    run(s);
    EXPECT_EQ(stop_code(), 0x4002u);
    EXPECT_TRUE(text("f:error-KEZ_VC_ABORT_SCAN = 7\n"));
    EXPECT_LT(kemu_tray_sheets_out(), 3u) << "the feed stopped";
}

TEST_F(EngineEndToEnd, AStalledEngineTimesOutAfterSixHundredTicks) {
    program(6);
    kemu_engine_scenario s = sheets(2, 1, 2, 6000);
    s.fault[s.fault_count++] = {KEMU_FAULT_STALL, 0, 0, 1};
    unsigned long start = jiffies;
    EXPECT_EQ(run(s), 0x62u);
    EXPECT_EQ(stop_code(), 0x3000u);
    EXPECT_TRUE(banks().empty());
    // 600 ticks of 50 ms after the last progress: about 30 s of the clock.
    EXPECT_GE(ended_at - start, 600ul * 5);
    // 600 ticks of 5 jiffies are 3000 jiffies. The 200 allowed on top leave 2 s for the job to
    // start and to end.
    EXPECT_LE(ended_at - start, 600ul * 5 + 200);
    EXPECT_TRUE(text("f:error-Timer out 30 sec, jiffies = "));
}

// One sheet's mark comes late and the other's copy is wrong for a while. Both are cured by the
// retry on later ticks, so the log shows the errors but the pages arrive whole and the job ends
// normally.
TEST_F(EngineEndToEnd, ALateMarkIsTakenOnceItIsWritten) {
    program(6);
    kemu_engine_scenario s = sheets(2, 1, 2, 6000);
    s.fault[s.fault_count++] = {KEMU_FAULT_LATE_MARK, 0, 10, 0};
    s.fault[s.fault_count++] = {KEMU_FAULT_BAD_MARK, 1, 10, 0};
    EXPECT_EQ(run(s), 0x63u);
    expect_pages(s, 2, [](u32) { return u8(1); });
    EXPECT_TRUE(text("f:error-Miss (1) MARK ERROR"));
    EXPECT_TRUE(text("f:error-dwPageInfoMarkTest0 = 0x12345678\n"));
    EXPECT_EQ(stop_code(), 0x1006u);
}

TEST_F(EngineEndToEnd, ASlowConsumerPausesTheFeedAndNothingIsLost) {
    program(6);
    kemu_engine_scenario s = sheets(8, 1, 4, 5000);
    // Eight sheets of four banks make 32 records. A ring with room for all of them would never
    // fill, and the pause under test would not happen.
    ASSERT_LT(iImgBk4BankIndexNum, 32u) << "the ring must fill";
    c.every_ticks = 200;  // one record every 2 s of the clock: the ring of 20 fills
    EXPECT_EQ(run(s), 0x63u);
    expect_pages(s, 8, [](u32) { return u8(1); });
    EXPECT_EQ(stop_code(), 0x1006u);
    EXPECT_GT(kemu_engine_high_water_raised(), 0u) << "the ring filled";
    EXPECT_GT(kemu_engine_low_water_raised(), 0u);
    EXPECT_TRUE(paused) << "the feed held the next sheet";
    EXPECT_TRUE(resumed);
    EXPECT_EQ(kemu_tray_sheets_out(), 8u);
}

// ============================================================================================
// The auto page calibration of a whole scan: the shading jobs' suite on this file's fixture
// ============================================================================================

using ShadingJobsEndToEnd = EngineEndToEnd;

// Three sheets with two sides each ask for six calibrations. Without multi-page shading their
// results leave gains and table addresses alone; with it both heads end on the measured gain
// 0x8000 and on tables in DRAM.
TEST_F(ShadingJobsEndToEnd, MultiPageShadingCalibratesBetweenSheetsAndEveryRecordComesOut) {
    struct Row {
        const char* what;
        u8 mps;
        u32 test_bits;
        u32 top_gain, bottom_gain;    // IP+0xFC and +0x2FC bits 16-31 at the end
        u32 top_table, bottom_table;  // IP+0x104 and +0x304 bits 0-29 at the end
    };
    const Row rows[] = {
        // the strip reads 0x8000 against the stored 0x7000 (top) and 0x9000 (bottom)
        {"gains only, tables in the SRAM", 0, 0, 0x7000, 0x9000, 0, 0},
        // three calibrations: the pipeline ends on the second tables
        {"multi-page shading, tables in DRAM", 1, 1u << 9, 0x8000, 0x8000,
         KEZ_DRAM_WORD(KEZ_SH_TOP_GNX), KEZ_DRAM_WORD(KEZ_SH_BTN_GNX)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c = Consumer{};
        u8 cal[148] = {};  // the default pixel targets 228, 228, 227 of both heads: gains 1.0
        // The two heads' targets start at bytes 88 and 96, three values each, two bytes apart.
        for (int at : {88, 96}) {
            cal[at] = cal[at + 2] = 228;
            cal[at + 4] = 227;
        }
        ASSERT_EQ(cmd(17, cal), 1);
        ScanParam p = default_scan();
        p.dwADF = 4;
        p.dwImageProcess |= 1u << 0 | 1u << 16;  // shading correction, multi-page shading
        p.byMPSMode = r.mps;
        p.dwPipelineTestBits |= r.test_bits;
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u) << kemu_printk_text();
        ASSERT_EQ(cmd(38), 1);
        // Cleared so that a 0 at the end of the first row proves that no table address was written
        // during the job.
        kemu_reg_set(ip(0x104), 0);
        kemu_reg_set(ip(0x304), 0);
        for (int ch = 0; ch < 3; ch++) {
            // The stored gains lie on either side of the 0x8000 the strip will read, so an update
            // moves the top gain up and the bottom gain down and neither can pass unnoticed.
            p_aGGR_TOP[ch] = 0x7000;
            p_aGGR_BOTTOM[ch] = 0x9000;
        }
        kemu_shading_results(0x8000, 0x8000, 0x8000);
        // The start and end counters run on from row to row, so each row compares against its own
        // starting point.
        const size_t from = kemu_shading_start_count();
        const unsigned long ends = kemu_shading_ends();
        kemu_engine_scenario s = sheets(3, 2, 2, 7000);
        EXPECT_EQ(run(s), 0x63u);
        expect_pages(s, 6, [](u32 page) { return u8(page % 2); });
        EXPECT_EQ(stop_code(), 0x1006u);
        // one calibration per sheet, the top side and then the bottom side, each to its end
        ASSERT_EQ(kemu_shading_start_count() - from, 6u);
        for (size_t i = from; i < kemu_shading_start_count(); i++) {
            const kemu_shading_start* j = kemu_shading_start_at(i);
            EXPECT_EQ(j->kind, KEMU_SHADING_APC);
            // Bit 12 of the start word tells the heads apart: 0 for the top side, 1 for the
            // bottom. Even starts are therefore top, odd ones bottom.
            EXPECT_EQ((j->se18 >> 12) & 1, (i - from) % 2) << i;
        }
        EXPECT_EQ(kemu_shading_ends() - ends, 6u);
        EXPECT_EQ(APC_RUNNING, 0);
        EXPECT_EQ(kemu_reg(ip(0xFC)) >> 16, r.top_gain);
        EXPECT_EQ(kemu_reg(ip(0x2FC)) >> 16, r.bottom_gain);
        EXPECT_EQ(kemu_reg(ip(0x104)) & 0x3FFFFFFF, r.top_table);
        EXPECT_EQ(kemu_reg(ip(0x304)) & 0x3FFFFFFF, r.bottom_table);
    }
}

}  // namespace
