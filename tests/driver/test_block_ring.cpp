// Scan start and stop (commands 48 and 49), the block-status ring with its hand-offs and the
// buffer water marks. The engine's page ends are written by kemu's page-info writer; what the
// scan check does on each tick (counting pages, then the records and the buffer checks) is done
// here step by step, as its routines would be called from the timer.
#include "driver_fixture.hpp"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kemu/kemu_pageinfo.h"
#include "kemu/kemu_selfclear.h"

namespace {

using kez_test::default_scan;
using kez_test::Driver;

// Bits of the record's dwImageProcess and dwPipelineTestBits (kezbsp.h takes the names).
constexpr u32 kSubLineTable = 1u << 7;
constexpr u32 kAutoColour = 1u << 18;
constexpr u32 kAutoCrop = 1u << 19;
constexpr u32 kAutoOrientation = 1u << 24;
// The test bits go into their own field of the record: intake() ORs the process bits onto what the
// default record already has, but assigns the test bits outright, so a Job without them clears
// that field.
constexpr u32 kTestLineMode = 1u << 0;
constexpr u32 kTestRemoveDummy = 1u << 3;
constexpr u32 kTestOverlay = 1u << 16;

// The tests fill this by position, as in {6, 0, 0, 0, 600} for a 600 dpi job in mode 6, so the
// order of the members must not change. Members left out take the defaults below.
struct Job {
    u32 mode = 6;
    u16 job = 0;             // 0: the record's own colour job
    u32 process = 0;         // OR'd into the record's dwImageProcess
    u32 test_bits = 0;
    u16 xres = 300;
};

// The test's stand-in for what runs while command 48 sleeps.
std::function<void()> g_on_block;
// Called by the emulated kernel at each blocking step. The hook runs before the tick, so a wake or
// a page end it raises is already there when time moves on. Without a hook the tick is still
// given, and the tests of bounded waits depend on that to reach their limits.
void on_block(void*) {
    if (g_on_block) g_on_block();
    kemu_tick(1);
}

// The tests drive the real commands through cmd() and set the driver's global variables between
// them, so nearly every test is an intake, some globals set by hand, a start, stop or scan-check
// step, and then a look at the ring, the registers and the kernel log. Globals set before intake()
// may be overwritten by it, which is why the tests set theirs afterwards.
class BlockRing : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        kemu_set_block_callback(on_block, nullptr);
    }
    void TearDown() override {
        // The hook goes first because the lambdas in several tests capture locals of the test body
        // by reference. That body has returned by now, and a blocking step in the base class's
        // teardown would call into dead variables.
        g_on_block = nullptr;
        // A kernel misuse that the emulation counted fails the test even when every check in its
        // body passed.
        EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
        Driver::TearDown();
    }
    // Sends the record with command 33 and leaves an accepted job behind. The ASSERTs in here
    // return from this helper only, so after a refusal the calling test still runs on with its
    // failure recorded.
    void intake(const Job& j) {
        ScanParam p = default_scan();
        p.dwADF = j.mode;
        if (j.job) p.wImageOutputMode = j.job;
        // The colour job takes the dummy-image removal only with auto colour detection.
        if (!j.job && (j.test_bits & kTestRemoveDummy)) p.wImageOutputMode = 71;
        p.dwImageProcess |= j.process;
        p.dwPipelineTestBits = j.test_bits;
        p.wXresolution = j.xres;
        // Two checks are needed: command 33 also returns 1 for a record it refuses, and the
        // refusal shows only in uScanParamRefusal.
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u) << kemu_printk_text();
        // Both logs are emptied last, so that text(), writes_of() and kemu_log_find_write() in a
        // test see only what happened after the intake.
        kemu_printk_clear();
        kemu_log_clear();
    }
    // A live view of the driver's own memory, not a copy: a reference taken before a later driver
    // call shows what that call wrote. The index is not checked against the ring size, which lets
    // a test look just past the ring's end.
    static BlockImageStatus& ring(u32 i) {
        return *reinterpret_cast<BlockImageStatus*>(image_buf + KEZ_BANKINFO_AREA +
                                                     KEZ_BLOCKIMAGESTATUS_SIZE * i);
    }
    static u8* ring_bytes(u32 i) { return reinterpret_cast<u8*>(&ring(i)); }
    // The same offset as in ring(), but as a file position for the character device. The two must
    // stay equal, or read_record() and ring() would look at different records.
    static unsigned long ring_pos(u32 i) {
        return KEZ_BANKINFO_AREA + KEZ_BLOCKIMAGESTATUS_SIZE * i;
    }
    // A record as the device program reads it, through the character device.
    BlockImageStatus read_record(u32 i) {
        BlockImageStatus r;
        // The filler makes bytes that the read did not deliver show up as 0xCC instead of passing
        // for zero fields.
        std::memset(&r, 0xCC, sizeof r);
        EXPECT_EQ(kemu_pread(file, &r, sizeof r, ring_pos(i)), (ssize_t)sizeof r);
        return r;
    }
    // The device program has taken record i: it clears the record's byte +15.
    void take_record(u32 i) {
        u32 word = 0;
        // The driver is given whole words, so the word at +12 is read first and written back with
        // its other three bytes unchanged. In little-endian order byte +15 is the top one:
        // 0x01020304 becomes 0x00020304.
        ASSERT_EQ(kemu_pread(file, &word, 4, ring_pos(i) + 12), 4);
        word &= 0x00FFFFFFu;
        ASSERT_EQ(kemu_pwrite(file, &word, 4, ring_pos(i) + 12), 4);
    }
    static bool text(const std::string& t) { return kemu_printk_contains(t.c_str()); }
    // What the engine leaves at a page end, and what the scan check counts from it.
    static void page_done(u32 banks, u32 last_bytes, u32 lines = 100, u32 pixels = 2550,
                          u32 type = 4, u32 line_pixels = 2560) {
        // Value initialisation sets the members not named below to zero, so no test depends on
        // stack contents.
        kemu_page_info info{};
        info.line_pixels = line_pixels;
        info.colour_type = type;
        info.real_pixels = pixels;
        info.lines = lines;
        info.banks = banks;
        info.last_bytes = last_bytes;
        info.dummy_layout = ImagePipelineTest_REMOVE_DUMMY_IMG_EN;
        // The entry must be written at the current page number before the counter moves on,
        // because the record writer looks the page up by that number.
        kemu_page_info_complete(iPageIndexNumberOne, &info, 0);
        // The bank numbers run on over the whole job. Three one-bank pages leave 1, 2 and 3 here,
        // and with the total set to the same value no bank counts as being in progress after a
        // page end.
        iImgBk4PageOfLastBankIndexNumOne += banks;
        iImgBk4TotalBankIndexNumOne = iImgBk4PageOfLastBankIndexNumOne;
        iPageIndexNumberOne++;
    }
    // Moves the total n banks past the last page end without ending a page, so the record writer
    // finds n full banks of an unfinished page. A following page_done() must count these banks
    // again in its own number.
    static void banks_in_progress(u32 n) {
        iImgBk4TotalBankIndexNumOne = iImgBk4PageOfLastBankIndexNumOne + n;
    }
    // Command 48's result word.
    u32 scan_start() {
        // The preset value tells a command that never stored a result from one that returned 0.
        u32 result = 0xDEADBEEF;
        EXPECT_EQ(cmd(48, &result), 1);
        return result;
    }
    // Ends command 48's wait from the next blocking step on, as the scan check would.
    static void wake_at_first_block() {
        // The hook stays installed after the start returns, so it also runs at blocking steps of a
        // following stop, until a test replaces it or TearDown() drops it.
        g_on_block = [] { kez_scanflow_wake_scan(); };
    }
    static u32 last_write(unsigned long phys) {
        std::vector<u32> v = writes_of(phys);
        // An empty log gives a marker value instead of undefined behaviour from back(), so the
        // calling check fails with a readable number.
        return v.empty() ? 0xDEADBEEF : v.back();
    }
};

// ============================================================================================
// Stop
// ============================================================================================

TEST_F(BlockRing, NormalFeederStopWritesTheEndOfInputRecordAtTheWriteIndex) {
    intake({6});
    // With both the input status and the motion status at 0x63 the stop takes the job as normally
    // ended and writes 0x1006, not an error code.
    iScanInputDataStatus = 0x63;
    iScanMTMoveStatus = 0x63;
    iBankWriteIndexOne = 3;
    m_KVCBlockImageStatusTop->dwLinePitch = 1234;  // kept from the last block record
    ASSERT_EQ(cmd(49), 1);
    const BlockImageStatus r = read_record(3);
    EXPECT_EQ(r.dwLastErr, 0x1006u);
    EXPECT_EQ(r.byValid, 1);
    EXPECT_EQ(r.bySide, 1);
    // These two are compared with the globals as they stand after the stop, so the layout of the
    // ring must outlive the reset of the per-scan variables.
    EXPECT_EQ(r.dwRingBlocks, iImgBk4BankIndexNum);
    EXPECT_EQ(r.dwBankBytes, iImgBk4OneBankByteNum);
    EXPECT_EQ(r.dwLinePitch, 1234u);
    EXPECT_TRUE(text("f:finish-SCAN JOB FINISH\n"));
    EXPECT_FALSE(text("dwLastErr ="));
    // Every per-scan variable is back at idle.
    EXPECT_EQ(iBankWriteIndexOne, 0u);
    EXPECT_EQ(iScanMTMoveStatus, 0);
    EXPECT_EQ(ScannerProcessImage, 0);
    EXPECT_EQ(First_page, 1);
    EXPECT_EQ(gFBCropState, 0xFF);
    EXPECT_EQ(ScanTimerCheck, 0);
}

// The same two status values as for the feeder, but in mode 0 a normal end leaves the ring alone.
// Only the abort flag brings a record, with code 0x4002.
TEST_F(BlockRing, FlatbedStopWritesOnlyAnAbortRecord) {
    struct Case {
        u8 abort;
        bool written;
        u32 code;
    } cases[] = {{0, false, 0}, {1, true, 0x4002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abort);
        intake({0});
        iScanInputDataStatus = 0x63;
        iScanMTMoveStatus = 0x63;
        iUsbAbortScanFlag = c.abort;
        iBankWriteIndexOne = 2;
        // The slot is filled with 0xEE first, so that "no record written" can be told from a
        // record written with zeros. The untouched code then reads 0xEEEEEEEE.
        std::memset(ring_bytes(2), 0xEE, KEZ_BLOCKIMAGESTATUS_SIZE);
        ASSERT_EQ(cmd(49), 1);
        if (c.written) {
            EXPECT_EQ(ring(2).dwLastErr, c.code);
            EXPECT_EQ(ring(2).bySide, 0);
            EXPECT_TRUE(text("f:finish-iUsbAbortScanFlag = 1\n"));
        } else {
            EXPECT_EQ(ring(2).dwLastErr, 0xEEEEEEEEu);
        }
    }
}

// The motion result of a scan job without error abort and the stop code it becomes.
TEST_F(BlockRing, MotionResultsBecomeStopCodes) {
    struct Case {
        u8 status;
        u8 abort;
        u32 code;
        // Searched for as an exact substring, odd spelling and spacing included. The status is
        // printed in decimal, so 0x62 appears as 98.
        const char* finish;
    } cases[] = {
        {0x62, 0, 0x3000, "f:error-No date in or out image buffer 4 Error (usb buffer). "
                          "iScanMTMoveStatus = 98\n"},
        {0x61, 0, 0x3001, "f:error-Watch Dog Error (no high water intr). iScanMTMoveStatus = 97\n"},
        {0x5F, 0, 0x3002,
         "f:error-Page info effective byte number error. iScanMTMoveStatus = 95\n"},
        {0x5A, 0, 0x3003, "f:error-AFE Modular Overflow Error. iScanMTMoveStatus = 90\n"},
        {0x59, 0, 0x3004, "f:error-OVER SCAN Error. iScanM    TMoveStatus = 89\n"},
        {0x60, 0, 0x2009, "f:error-Door open Error. iScanMTMoveStatus = 96\n"},
        {0x55, 0, 0x2009, "f:error-Pre scan check aGGR fail. iScanMTMoveStatus = 85\n"},
        {0x4D, 0, 0x4004, "f:error-Usb Disconnect Error. iScanMTMoveStatus = 77\n"},
        {0x4E, 0, 0x4004, "f:error-Usb No DMA Intr Error. iScanMTMoveStatus = 78\n"},
        {0x4E, 1, 0x4002, "f:finish-iUsbAbortScanFlag = 1\n"},
        {0x4C, 0, 0x4004, "f:error-Usb Unknow Error Error. iScanMTMoveStatus = 76\n"},
        {0x5D, 1, 0x4002, "f:finish-iUsbAbortScanFlag = 1\n"},
        {0x5D, 0, 0x2001, "f:error-Motor Jam Error. iScanMTMoveStatus = 93\n"},
        {0x56, 0, 0x2004, "f:error-MultiPick Error. iScanMTMoveStatus = 86\n"},
        {0x57, 0, 0x2008, "f:error-PaperTooShort Error. iScanMTMoveStatus = 87\n"},
        {0x5C, 0, 0x2002, "f:error-Motor Jam Error. iScanMTMoveStatus = 92\n"},
        {0x41, 0, 0x3141, "f:error-Motor Jam Error. iScanMTMoveStatus = 65\n"},
        {0x5E, 0, 0x315E, "f:error-Motor Jam Error. iScanMTMoveStatus = 94\n"},
        {0x70, 0, 0x3170, "f:error-Unknow Error. iScanMTMoveStatus = 112\n"},
    };
    // Statuses without a code of their own keep their number in the result: 0x41 gives 0x3141,
    // 0x5E gives 0x315E and 0x70 gives 0x3170. Where the abort flag is set it decides over the
    // motion result, so 0x5D becomes 0x4002 instead of 0x2001.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.status) << " abort " << int(c.abort));
        intake({6});
        kemu_printk_clear();
        iScanInputDataStatus = 0x63;
        iScanMTMoveStatus = c.status;
        iUsbAbortScanFlag = c.abort;
        iBankWriteIndexOne = 1;
        ASSERT_EQ(cmd(49), 1);
        EXPECT_EQ(ring(1).dwLastErr, c.code);
        char line[96];
        // The code is printed with eight digits, so 0x3000 is expected as 0x00003000. The index in
        // the line is the one before the stop resets it.
        std::snprintf(line, sizeof line, "f:error-TOP dwLastErr = 0x%08X, iBankWriteIndexOne = 1\n",
                      c.code);
        EXPECT_TRUE(text(line)) << kemu_printk_text();
        EXPECT_TRUE(text(c.finish)) << kemu_printk_text();
    }
}

// In modes 7, 8 and 9 the input status is looked at first: 0x63 ends the job normally, or as an
// abort with the flag set, although the motion status is 0. With input 0 the motion status picks
// the code by the same table as for the feeder, and only then is the error line printed.
TEST_F(BlockRing, FixedHeadModesStopByTheInputStatus) {
    struct Case {
        u32 mode;
        u8 input;
        u8 abort;
        u8 status;
        u32 code;
        bool printed;
    } cases[] = {
        {8, 0x63, 0, 0, 0x1006, false}, {9, 0x63, 1, 0, 0x4002, false},
        {7, 0, 0, 0x62, 0x3000, true},  {8, 0, 0, 0x5C, 0x2002, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        intake({c.mode});
        iScanInputDataStatus = c.input;
        iUsbAbortScanFlag = c.abort;
        iScanMTMoveStatus = c.status;
        ASSERT_EQ(cmd(49), 1);
        EXPECT_EQ(ring(0).dwLastErr, c.code);
        EXPECT_EQ(text("f:error-TOP dwLastErr"), c.printed);
        // Of these modes only 9 marks its record as side 1; mode 7, which uses both sides, writes
        // 0 here.
        EXPECT_EQ(ring(0).bySide, c.mode == 9 ? 1 : 0);
    }
}

// After a jam in mode 5 the stop waits, round by round on the timer, until the scan check has
// seen the remaining blocks read.
TEST_F(BlockRing, ErrorAbortStopWaitsForTheRemainingData) {
    intake({5});
    ScanTimerCheck = 0;
    // The timer has to run in this test: the stop sleeps on TIMEOUT_queue between its looks at the
    // finish flag. Command 8 at the end stops it again for the tests that follow.
    cmd(9);
    iErrorAbortScanFlag = 1;
    iScanMTMoveStatus = 0x5C;
    iBankWriteIndexOne = 4;
    // The counter is cumulative, so the value before the stop is kept for comparison.
    const unsigned long sleeps = TIMEOUT_queue.kemu_sleeps;
    int blocks = 0;
    g_on_block = [&] {
        // The data counts as read only at the 30th blocking step. A stop that did not wait would
        // finish with fewer steps, and one that ignored the flag would run into its time limit and
        // print the line checked for below.
        if (++blocks == 30) iErrorAbortScanDataReadFinishFlag = 1;
    };
    ASSERT_EQ(cmd(49), 1);
    EXPECT_GE(blocks, 30);
    EXPECT_GT(TIMEOUT_queue.kemu_sleeps, sleeps);
    EXPECT_EQ(ring(4).dwLastErr, 0x2002u);
    EXPECT_TRUE(text("f:error-TOP dwLastErr = 0x00002002, iBankWriteIndexOne = 4\n"));
    EXPECT_FALSE(text("f:error-Other TimeoutQueneCount"));
    cmd(8);
}

// With the timer stopped nothing wakes the data wait: every round ends by its own bound, and
// after 15 counted seconds (20 at 600 dpi) the stop goes on.
TEST_F(BlockRing, ErrorAbortDataWaitEndsWithoutTheTimer) {
    struct Case {
        u16 xres;
        const char* line;
    } cases[] = {{300, "f:error-Other TimeoutQueneCount = 15\n"},
                 {600, "f:error-Other TimeoutQueneCount = 20\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xres);
        // The fifth member is the resolution; everything else stays at its default, so the two
        // passes differ only in the bound they must reach.
        intake({6, 0, 0, 0, c.xres});
        iErrorAbortScanFlag = 1;
        iScanMTMoveStatus = 0x5D;
        ASSERT_EQ(cmd(49), 1);
        EXPECT_TRUE(text(c.line)) << kemu_printk_text();
        EXPECT_TRUE(text("f:error-iErrorAbortScanDataReadFinishFlag time = 1 sec, i = 6 \n"));
        EXPECT_EQ(ring(0).dwLastErr, 0x2001u);
    }
}

// Without the error abort, status 0x41 becomes 0x3141. With it the status itself is replaced: the
// message shows 96, which is 0x60, and the code is the door-open one.
TEST_F(BlockRing, ErrorAbortWithoutAKnownCauseIsADoorOpen) {
    intake({14});
    iErrorAbortScanFlag = 1;
    iScanMTMoveStatus = 0x41;
    ASSERT_EQ(cmd(49), 1);
    EXPECT_EQ(ring(0).dwLastErr, 0x2009u);
    EXPECT_TRUE(text("f:error-Door open Error. iScanMTMoveStatus = 96\n"));
}

// A delayed record sits one slot before the write index, and the stop overwrites that slot instead
// of adding a new one. Index 3 gives slot 2; index 0 wraps to the last slot, n - 1. Without the
// wrap the slot number would underflow.
TEST_F(BlockRing, OverlayDelayedRecordIsReplacedByTheStopRecord) {
    struct Case {
        u32 write_index;
        u32 entry;
    } cases[] = {{0, 0xFFFF}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write_index);
        intake({6});
        const u32 n = iImgBk4BankIndexNum;
        // 0xFFFF in the table marks the last slot, since the ring size is known only after the
        // intake.
        const u32 entry = c.entry == 0xFFFF ? n - 1 : c.entry;
        iScanInputDataStatus = 0x63;
        iScanMTMoveStatus = 0x63;
        iBankWriteIndexOne = c.write_index;
        bOverlayDDRDelayOneBank = 1;
        ASSERT_EQ(cmd(49), 1);
        EXPECT_EQ(ring(entry).dwLastErr, 0x1006u);
        EXPECT_EQ(bOverlayDDRDelayOneBank, 0);
    }
}

// A scan's stop flushes the caches for the image reader; the alternating modes count sides.
TEST_F(BlockRing, StopFlushesAndCountsSides) {
    struct Case {
        u32 mode;
        u16 job;
        unsigned long flushes;
        u32 count;
    } cases[] = {{6, 0, 1, 3}, {4, 0, 1, 6}, {12, 0, 1, 6}, {8, 210, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        intake({c.mode, c.job});
        // A start value of 3 shows the doubling in modes 4 and 12, where two sides are counted for
        // each sheet: 3 becomes 6. The other modes keep 3.
        iPageIndexNumberInMotorCount = 3;
        // Reports the shading pass as done beforehand. Job 210 would otherwise hold the stop until
        // its 10 second limit.
        iCheckHWSSpaJobDoneFlag = 1;
        // Only the stop's own flushes are counted, because the counter also holds earlier ones.
        const unsigned long before = kemu_cache_flushes();
        ASSERT_EQ(cmd(49), 1);
        EXPECT_EQ(kemu_cache_flushes() - before, c.flushes);
        EXPECT_EQ(iPageIndexNumberInMotorCount, c.count);
    }
}

// A calibration job ends with code 0 and byValid 0, unlike a scan's end record, but still carries
// the ring size and bank size.
TEST_F(BlockRing, CalibrationStopWritesTheCalibrationRecord) {
    intake({8, 240});
    iBankWriteIndexOne = 1;
    // Set to a value other than zero so that the reset by the stop can be seen.
    iTopCropInfo_queue_write_ptr = 5;
    ASSERT_EQ(cmd(49), 1);
    EXPECT_EQ(ring(1).dwLastErr, 0u);
    EXPECT_EQ(ring(1).byValid, 0);
    EXPECT_EQ(ring(1).dwRingBlocks, iImgBk4BankIndexNum);
    EXPECT_NE(ring(1).dwBankBytes, 0u);
    EXPECT_EQ(iTopCropInfo_queue_write_ptr, 0);
    EXPECT_TRUE(text("f:finish-MODE_LINE_GAIN_OFFSET_TOP FINISH\n"));
}

// A shading job whose pass never reports done: the stop gives up after 10 s and still writes
// the calibration record.
TEST_F(BlockRing, ShadingPassWaitIsBounded) {
    intake({8, 210});
    // Time moves only with the ticks given at blocking steps, so the difference measures the
    // stop's wait. The unsigned subtraction also holds when jiffies wraps.
    const unsigned long start = jiffies;
    ASSERT_EQ(cmd(49), 1);
    EXPECT_GE(jiffies - start, 10ul * HZ);
    EXPECT_TRUE(text("f:error-shading pass not finished after 10 sec"));
    EXPECT_TRUE(text("f:warning-TOP wait spa time = 51 msec \n"));
    EXPECT_EQ(ring(0).dwLastErr, 0u);
    EXPECT_TRUE(text("f:finish-MODE_HW_DARK FINISH\n"));
}

// This record is built by hand because Job has no member for byMiscOptions. Mode 6 takes the
// result from the slot the bottom counter points at, so the value 3 placed in slot 7 must appear
// in the record.
TEST_F(BlockRing, StopRecordCarriesTheMultiFeedResultWhenReported) {
    ScanParam p = default_scan();
    p.dwADF = 6;
    p.byMiscOptions = 0x04;
    ASSERT_EQ(cmd(33, &p), 1);
    iBtmAutoModeReadCount = 7;
    iMFDCheckResultInfo[7] = 3;
    iScanInputDataStatus = 0x63;
    iScanMTMoveStatus = 0x63;
    ASSERT_EQ(cmd(49), 1);
    EXPECT_EQ(ring(0).byDataCheck, 3);
}

TEST_F(BlockRing, StopEndsTheBackgroundDetectionOutputWithAutoCropping) {
    // The pass without auto cropping must leave both registers alone. The pass with it must write
    // each one twice, bit 0 first set and then cleared, the top side before the bottom side.
    for (u32 process : {0u, kAutoCrop}) {
        intake({6, 0, process});
        iScanInputDataStatus = 0x63;
        iScanMTMoveStatus = 0x63;
        ASSERT_EQ(cmd(49), 1);
        const std::vector<u32> top = writes_of(ip(0x7F8)), bottom = writes_of(ip(0x9F8));
        if (!process) {
            EXPECT_TRUE(top.empty());
            EXPECT_TRUE(bottom.empty());
            continue;
        }
        ASSERT_EQ(top.size(), 2u);
        ASSERT_EQ(bottom.size(), 2u);
        EXPECT_EQ(top[0] & 1, 1u);
        EXPECT_EQ(top[1] & 1, 0u);
        EXPECT_EQ(bottom[0] & 1, 1u);
        EXPECT_EQ(bottom[1] & 1, 0u);
        // Log positions are compared, since the order between two registers can't be seen from
        // their separate write lists.
        EXPECT_LT(kemu_log_find_write(0, ip(0x7F8)), kemu_log_find_write(0, ip(0x9F8)));
    }
}

// ============================================================================================
// Start
// ============================================================================================

// Image-interrupt enables that command 48 leaves for a job.
TEST_F(BlockRing, StartProgramsSourcesAndWaterMarksByJobAndMode) {
    struct Case {
        Job job;
        // The values add up by side: mode 4 expects 0x0600F0, which is mode 5's 0x020030 together
        // with mode 6's 0x0400C0. Auto colour adds 0x080000, auto orientation 0x010000 and the
        // dummy-image removal 0x004000 to mode 6's set.
        u32 enabled;   // of the bits below
        u32 sensor;    // sensor enable bit 0
    } cases[] = {
        {{0}, 0x040000, 1},
        {{4}, 0x0600F0, 1},
        {{5}, 0x020030, 1},
        {{6}, 0x0400C0, 1},
        {{12}, 0x0600F0, 1},
        {{13}, 0x020030, 1},
        {{14}, 0x0400C0, 1},
        {{7}, 0x0600F0, 1},
        {{8}, 0x020030, 1},
        {{9}, 0x0400C0, 1},
        {{6, 0, kAutoColour}, 0x0C00C0, 1},
        {{6, 0, kAutoOrientation}, 0x0500C0, 1},
        {{6, 0, 0, kTestRemoveDummy}, 0x0440C0, 1},
        {{8, 240}, 0x004000, 0},
        {{8, 210}, 0x000000, 1},
        {{8, 80}, 0x00000F, 1},
    };
    // Bits outside this mask are not compared, so a change to another enable bit passes unnoticed
    // here.
    const u32 mask = 0x0F40FF;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.job.mode << " job " << c.job.job);
        intake(c.job);
        if (c.job.job == 0) {
            bEnBuf2FullCtl = 1;  // the buffer plan's marks, whatever it chose
            iBuf2HighWaterVal = 0x1234;
            iBuf2LowWaterVal = 0x123;
        }
        // Cleared so that every bit found afterwards was set by the start itself.
        kemu_reg_set(sf(SF_IMAGE_INTR_ENB), 0);
        kemu_reg_set(sf(SF_SENSOR_INTR_ENB), 0);
        wake_at_first_block();
        scan_start();
        EXPECT_EQ(kemu_reg(sf(SF_IMAGE_INTR_ENB)) & mask, c.enabled);
        EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_ENB)) & 1, c.sensor);
        // Needed for job 210 in the table, whose stop would otherwise wait for its shading pass.
        iCheckHWSSpaJobDoneFlag = 1;
        cmd(49);
    }
}

// In line mode the marks come from the driver's own calculation and the plan's 777 and 77 are
// ignored; in both rows the low mark is an eighth of the high one, rounded down, as 1090 / 8 =
// 136. Without line mode the plan's marks are used if bEnBuf2FullCtl is set, and otherwise neither
// the marks nor their interrupt sources are programmed.
TEST_F(BlockRing, StartSetsTheBufferWaterMarks) {
    struct Case {
        u32 test_bits;
        u32 whole_page;
        u8 full_ctl;
        u32 high, low;
        bool sources;
    } cases[] = {
        {kTestLineMode, 0, 0, 1000, 125, true},
        {kTestLineMode, 1, 0, 1090, 136, true},
        {0, 0, 1, 777, 77, true},
        {0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.test_bits << c.whole_page << int(c.full_ctl));
        intake({6, 0, 0, c.test_bits});
        ImagePipeline_BUFFER4_WHOLE_PAGE = (u8)c.whole_page;
        bEnBuf2FullCtl = c.full_ctl;
        iBuf2HighWaterVal = 777;
        iBuf2LowWaterVal = 77;
        kemu_reg_set(ip(0x1F4), 6000);
        // Zeroed so that the last row can show that nothing was written.
        for (unsigned long r : {0x1F8ul, 0x3F8ul, 0x1FCul, 0x3FCul}) kemu_reg_set(ip(r), 0);
        wake_at_first_block();
        scan_start();
        EXPECT_EQ(kemu_reg(ip(0x1F8)), c.high);
        EXPECT_EQ(kemu_reg(ip(0x3F8)), c.high);
        EXPECT_EQ(kemu_reg(ip(0x1FC)), c.low);
        EXPECT_EQ(kemu_reg(ip(0x3FC)), c.low);
        EXPECT_EQ((kemu_reg(sf(SF_IMAGE_INTR_ENB)) & 0xC0) != 0, c.sources);
        cmd(49);
    }
}

TEST_F(BlockRing, LineCountJobsSetBuffer1Lines) {
    struct Case {
        u32 test_bits;
        u32 start, stop;
    } cases[] = {{0, 4900, 5688}, {kTestLineMode, 0, 0}};
    for (const Case& c : cases) {
        intake({6, 80, 0, c.test_bits});
        // In line mode the expected values depend on the buffer's line count, which the intake has
        // just set, and the zeros in the table are not used.
        const u32 start = c.test_bits ? iImgBuffer1LineNumber / 10 : c.start;
        // The product comes before the division, which matters for rounding: 1005 lines give 4020
        // / 10 = 402, whereas 4 * (1005 / 10) would give 400.
        const u32 stop = c.test_bits ? 4 * iImgBuffer1LineNumber / 10 : c.stop;
        wake_at_first_block();
        scan_start();
        EXPECT_EQ(kemu_reg(ip(0xD4)) & 0x1FFFF, start);
        EXPECT_EQ(kemu_reg(ip(0x2D4)) & 0x1FFFF, start);
        EXPECT_EQ(kemu_reg(ip(0xD8)) & 0x1FFFF, stop);
        EXPECT_EQ(kemu_reg(ip(0x2D8)) & 0x1FFFF, stop);
        cmd(49);
    }
}

TEST_F(BlockRing, SubLineTimingTableHasFourteenWords) {
    intake({6, 0, kSubLineTable});
    // Both halves hold the time less one: 1000 in the upper half is a line time of 1001, and 99 in
    // the lower half a base time of 100.
    kemu_reg_set(sf(0x100), (1000u << 16) | 99);  // line time 1001, base time 100
    wake_at_first_block();
    scan_start();
    EXPECT_EQ(ScanLineTime, 1001);
    EXPECT_EQ(ScanBaseTime, 100);
    // With these numbers t is 1882 and s is 0x19075A. The table is built from the register's 1000,
    // not from the line time of 1001.
    const u32 l = 1000, t = 1000 * 1882 / 1000, s = t | 0x190000;
    const std::vector<u32> expected = {l | 0x80000000u, s, s, s, s, s, s, t, s, s, s, s, l, l};
    // All fourteen words go to one register, so their order is part of the result: the first has
    // bit 31 set, the eighth is t without the extra bits, and the last two are plain l.
    EXPECT_EQ(writes_of(sf(0x900)), expected);
    EXPECT_EQ(kemu_reg(sf(0x904)) & 1, 1u);
    cmd(49);

    // The same start without the option must send no words and leave bit 0 of +0x904 clear,
    // although the first job had it set.
    intake({6});
    wake_at_first_block();
    scan_start();
    EXPECT_TRUE(writes_of(sf(0x900)).empty());
    EXPECT_EQ(kemu_reg(sf(0x904)) & 1, 0u);
    cmd(49);
}

// Each mode's head and path selection: the bits of scan-flow +0x08 (16 to 29) and +0x04 (3 to 5)
// that the launch sets and clears, seen from registers that read all zeros and all ones before.
constexpr u32 B(int b) { return 1u << b; }
TEST_F(BlockRing, LaunchSelectsHeadsAndPathByMode) {
    const char* top = "f:error-PAGE AND INDEX NUMBER TOP = 0x00000007\n";
    const char* plain = "f:error-PAGE AND INDEX NUMBER = 0x00000007\n";
    struct Case {
        Job job;
        // Bits named in neither the set nor the clear mask are left unchecked for that mode. Mode
        // 7, for example, says nothing about bit 3 of +0x04.
        u32 set08, clr08, set04, clr04;
        u32 ip400;
        const char* message;
    } cases[] = {
        {{0}, B(19), B(16) | B(17) | B(18) | B(20) | B(21) | B(22) | B(23) | B(28), 0,
         B(3) | B(4) | B(5), 0, top},
        {{4}, B(24) | B(25), B(16) | B(17) | B(28), B(4), B(3) | B(5), 1, top},
        {{5}, B(24), B(16) | B(17) | B(25) | B(28), B(4), B(3) | B(5), 0, plain},
        {{6}, B(25), B(16) | B(17) | B(24) | B(28), B(4), B(3) | B(5), 0, plain},
        {{6, 0, 0, 1u << 21}, B(25), B(16) | B(17) | B(24) | B(28), 0, B(3) | B(4) | B(5), 0,
         plain},  // carrier sheet
        {{7}, B(18) | B(19), B(22) | B(23) | B(28), B(5), B(4), 1, top},
        {{8}, B(18), B(19) | B(22) | B(23) | B(28), B(5), B(4), 0, plain},
        {{9}, B(19), B(18) | B(22) | B(23) | B(28), B(5), B(4), 0, plain},
        {{12}, B(24) | B(25) | B(28), B(16) | B(17) | B(29), B(4), B(3) | B(5), 1,
         "f:error-PAGE AND INDEX NUMBER  = 0x00000007\n"},
        {{13}, B(24) | B(28), B(16) | B(17) | B(25) | B(29), B(4), B(3) | B(5), 0, plain},
        {{14}, B(25) | B(28), B(16) | B(17) | B(24) | B(29), B(4), B(3) | B(5), 0, plain},
    };
    for (const Case& c : cases) {
        // Starting from all zeros shows that the launch sets its bits, and starting from all ones
        // that it clears the others. With only one of them a missing write could pass.
        for (u32 before : {0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.job.mode << " bits " << c.job.test_bits
                                            << " before " << std::hex << before);
            intake(c.job);
            kemu_reg_set(sf(0x08), before);
            // Bit 0 is kept at 0 in both patterns, since it is the start bit and must be seen to
            // come from the launch. The same holds for bit 0 of +0x400 below.
            kemu_reg_set(sf(0x04), before & ~1u);
            kemu_reg_set(ip(0x400), before & ~1u);
            // This value is what the launch prints as the page and index number, 0x00000007 in
            // each expected message.
            kemu_reg_set(ip(0x574), 7);
            wake_at_first_block();
            scan_start();
            // One comparison covers both masks: the masked value equals set08 only if every set
            // bit is 1 and every clear bit is 0.
            EXPECT_EQ(kemu_reg(sf(0x08)) & (c.set08 | c.clr08), c.set08);
            EXPECT_EQ(kemu_reg(sf(0x04)) & (c.set04 | c.clr04), c.set04);
            EXPECT_EQ(kemu_reg(sf(0x04)) & 1, 1u) << "the engine is started";
            EXPECT_EQ(kemu_reg(ip(0x400)) & 1, c.ip400);
            EXPECT_TRUE(text(c.message)) << kemu_printk_text();
            cmd(49);
        }
    }
}

// The pipeline is reset before the launch unless a shading-engine job still runs.
TEST_F(BlockRing, LaunchResetsThePipelineOnlyWhenTheShadingEngineIsIdle) {
    // Two reset starts are expected when idle. Bits 0, 2 and 3 of +0x18 and bits 0, 7 and 16 of
    // +0x100 each hold the reset back, but bit 1 of +0x18 does not count as running.
    struct Case {
        unsigned long reg;
        u32 bits;
        unsigned long resets;
    } cases[] = {
        {0x100, 0, 2},      {0x100, 0x1, 0},  {0x18, 0x8, 0},   {0x18, 0x4, 0},
        {0x18, 0x1, 0},     {0x100, 0x10000, 0}, {0x100, 0x80, 0}, {0x18, 0x2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.reg << " " << c.bits);
        intake({6});
        // Both registers are cleared before one bit is set, so that each row tests its bit alone.
        kemu_reg_set(sh(0x100), 0);
        kemu_reg_set(sh(0x18), 0);
        kemu_reg_set(sh(c.reg), c.bits);
        // Taken after the intake, because the count is cumulative and only the launch's resets are
        // of interest.
        const unsigned long before = kemu_selfclear_starts(ip(0x000));
        wake_at_first_block();
        scan_start();
        EXPECT_EQ(kemu_selfclear_starts(ip(0x000)) - before, c.resets);
        cmd(49);
    }
}

TEST_F(BlockRing, ModesWithoutALaunchRoutineReturnAtOnce) {
    for (u8 mode : {1, 2, 3, 10, 11, 15}) {
        SCOPED_TRACE(int(mode));
        intake({6});
        ScanMode = mode;  // the intake refuses these modes; the launch must not wait for them
        const unsigned long sleeps = SCAN_queue.kemu_sleeps;
        // The hook reports the unwanted sleep and also wakes the command, so a failure ends the
        // test instead of hanging it.
        g_on_block = [] { ADD_FAILURE() << "command 48 slept"; kez_scanflow_wake_scan(); };
        EXPECT_EQ(scan_start(), 0u);
        EXPECT_EQ(SCAN_queue.kemu_sleeps, sleeps);
        // Removed before the stop, whose own blocking steps are allowed and must not be reported
        // as a sleep of command 48.
        g_on_block = nullptr;
        cmd(49);
    }
}

// The line tests in the fixed-head modes are ended by the timer after 100 ticks of 50 ms,
// also when the last job left a wake behind.
TEST_F(BlockRing, LineTestJobsEndAfterOneHundredTicks) {
    // The timer must run here, because no hook is installed and only its tick count can end these
    // jobs.
    cmd(9);
    struct Case {
        u32 mode;
        u16 job;
        u8 stale_wake;
    } cases[] = {{8, 240, 0}, {9, 241, 0}, {7, 250, 0}, {8, 251, 0}, {9, 252, 0}, {8, 240, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.job << " stale " << int(c.stale_wake));
        intake({c.mode, c.job});
        // In the last row a wake is already pending. A start that did not discard it would return
        // at once and miss the lower time bound.
        SCAN_queue_wakeup_flag = c.stale_wake;
        const unsigned long start = jiffies;
        scan_start();
        // 100 ticks of 5 jiffies, and the set-up's own settling waits before them.
        EXPECT_GE(jiffies - start, 99ul * 5);
        EXPECT_LE(jiffies - start, 104ul * 5);
        EXPECT_EQ(iScanMTMoveStatus, 0x62);
        EXPECT_TRUE(text("f:error-Timer out 5 sec\n"));
        // The wake must be used up by the wait, or the next job would begin with a stale one.
        EXPECT_EQ(SCAN_queue_wakeup_flag, 0);
        cmd(49);
    }
    cmd(8);
}

TEST_F(BlockRing, ASignalEndsTheWaitWithTheCurrentResult) {
    intake({6});
    // An interrupted wait returns whatever the motion status holds at that moment, here 0x5D,
    // without changing it to an error of its own.
    iScanMTMoveStatus = 0x5D;
    g_on_block = [] { kemu_raise_signal(); };
    EXPECT_EQ(scan_start(), 0x5Du);
    // A signal left pending would also end the waits of the stop and of the second job.
    kemu_clear_signal();
    g_on_block = nullptr;
    // Nobody is waiting any more, so this wake stays behind as a leftover for the second job to
    // meet.
    kez_scanflow_wake_scan();  // the job's end, after its caller had gone
    cmd(49);
    // The next job is not ended by anything the first one left.
    intake({6});
    int blocks = 0;
    g_on_block = [&] {
        if (++blocks == 5) kez_scanflow_wake_scan();
    };
    scan_start();
    // Exactly five steps: fewer would mean that the leftover wake or signal ended the wait, more
    // that the real wake was missed.
    EXPECT_EQ(blocks, 5);
    cmd(49);
}

// Resolution 0 is refused at the intake with 0x8007, yet command 33 itself succeeds. The code then
// has to come back from the start and again in the stop's record, so that the device program
// learns of it on either path.
TEST_F(BlockRing, RefusedRecordLaunchesNothingAndStopsWithItsCode) {
    ScanParam p = default_scan();
    p.dwADF = 6;
    p.wXresolution = 0;
    ASSERT_EQ(cmd(33, &p), 1);
    ASSERT_EQ(uScanParamRefusal, 0x8007u);
    // Emptied so that the check on +0x04 sees only writes made by the start.
    kemu_log_clear();
    g_on_block = [] { ADD_FAILURE() << "command 48 slept"; kez_scanflow_wake_scan(); };
    EXPECT_EQ(scan_start(), 0x8007u);
    EXPECT_TRUE(writes_of(sf(0x04)).empty());
    iBankWriteIndexOne = 0;
    ASSERT_EQ(cmd(49), 1);
    EXPECT_EQ(ring(0).dwLastErr, 0x8007u);
    EXPECT_TRUE(text("f:error-TOP dwLastErr = 0x00008007"));
}

// A feed that cannot start (no feed profile for the resolution) is not waited for.
TEST_F(BlockRing, LaunchWithoutAFeedProfileReturnsTheRefusal) {
    intake({6});
    // Changed behind the intake's back to reach the launch's own check for a feed profile.
    ScanYResolution = 150;  // the intake's check passed for another resolution
    g_on_block = [] { ADD_FAILURE() << "command 48 slept"; kez_scanflow_wake_scan(); };
    EXPECT_EQ(scan_start(), 0x8007u);
    // The timer check must be off after the failed launch, as there is no running job for it to
    // watch.
    EXPECT_EQ(ScanTimerCheck, 0);
    EXPECT_TRUE(text("f:error-scan start: no feed profile for 150 dpi"));
    g_on_block = nullptr;
    ASSERT_EQ(cmd(49), 1);
    EXPECT_EQ(ring(0).dwLastErr, 0x8007u);
}

// Each register holds two fields, one per half, and a command must change only its own. The rows
// build on each other: 192 leaves 0xABC in the lower half, and 193 adds 0x123 above it. Bits
// beyond the field are cut off, as 0x1FF becomes 0x7F.
TEST_F(BlockRing, LampCommandsWriteTheirFields) {
    struct Case {
        unsigned int c;
        unsigned long value;
        unsigned long reg;
        u32 expected;
    } cases[] = {
        {192, 0x1ABC, 0x0C, 0x00000ABC}, {193, 0x10123, 0x0C, 0x01230ABC},
        {194, 0x0FFF, 0x10, 0x00000FFF}, {195, 0x0800, 0x10, 0x08000FFF},
        {196, 0x1FF, 0x14, 0x0000007F}, {197, 0x05, 0x14, 0x0005007F},
    };
    // Cleared once before the loop and not between rows, since the second command of each pair
    // must keep the first one's half.
    for (unsigned long r : {0x0Cul, 0x10ul, 0x14ul}) kemu_reg_set(sf(r), 0);
    for (const Case& c : cases) {
        ASSERT_EQ(cmd(c.c, c.value), 1);
        EXPECT_EQ(kemu_reg(sf(c.reg)), c.expected) << c.c;
    }
}

// ============================================================================================
// Records
// ============================================================================================

TEST_F(BlockRing, OneBankPageGivesOneEndOfSideRecord) {
    intake({6});
    // The only bank of a page is also its last one, so no 0xFFFF record comes before the end
    // record, and the 5000 bytes and 321 lines go straight into it.
    page_done(1, 5000, 321);
    kez_scanflow_block_records();
    EXPECT_EQ(ring(0).dwLastErr, 0x1005u);
    EXPECT_EQ(ring(0).dwPageLines, 321u);
    EXPECT_EQ(ring(0).dwLastBlockEffBytes, 5000u);
    EXPECT_EQ(ring(0).byRecordKind, 2);
    EXPECT_EQ(ring(0).bySide, 1);
    EXPECT_EQ(iWriteBankInfoCountOne, 1u);
    EXPECT_EQ(iBankWriteIndexOne, 1u);
    EXPECT_EQ(iBtmAutoModeReadCount, 1);
}

// Two banks are reported while the page is still running and give two 0xFFFF records with full
// bank sizes. The page end then names three banks in all, so only the third is new, and it alone
// carries the line count and the 777 bytes.
TEST_F(BlockRing, ThreeBankPageGivesTwoMiddleRecordsAndTheEnd) {
    intake({5});
    const u32 bank = iImgBk4OneBankByteNum;
    banks_in_progress(2);
    kez_scanflow_write_bank_records();
    page_done(3, 777);
    kez_scanflow_write_bank_records();
    const u32 codes[] = {0xFFFF, 0xFFFF, 0x1005};
    const u32 bytes[] = {bank, bank, 777};
    for (u32 i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ring(i).dwLastErr, codes[i]);
        EXPECT_EQ(ring(i).dwLastBlockEffBytes, bytes[i]);
        EXPECT_EQ(ring(i).bySide, 0);
        EXPECT_EQ(ring(i).dwPageLines, i == 2 ? 100u : 0u);
    }
    EXPECT_EQ(iWriteBankInfoCountOne, 3u);
}

// Ten one-bank pages go through a ring of four: the total count keeps running to 10 while the
// index ends at 10 % 4 = 2. Slots 0 and 1 hold pages 8 and 9, and slots 2 and 3 still hold pages 6
// and 7.
TEST_F(BlockRing, RingIndexWrapsAtTheRingSize) {
    intake({6});
    // Made small after the intake, which sets the real size, so that the wrap comes after a few
    // pages.
    iImgBk4BankIndexNum = 4;
    for (u32 p = 0; p < 10; p++) {
        page_done(1, 100 + p);
        kez_scanflow_write_bank_records();
    }
    EXPECT_EQ(iWriteBankInfoCountOne, 10u);
    EXPECT_EQ(iBankWriteIndexOne, 2u);
    const u32 last_page[] = {8, 9, 6, 7};
    for (u32 i = 0; i < 4; i++) {
        EXPECT_EQ(ring(i).wPageIndex, last_page[i]) << i;
        EXPECT_EQ(ring(i).dwLastBlockEffBytes, 100 + last_page[i]) << i;
    }
    // Slot 4 lies just past the shortened ring and must remain as it was.
    EXPECT_EQ(ring(4).dwLastErr, 0u) << "nothing past the ring";
}

// Bytes are rounded up to whole bytes and the pitch up to a multiple of 128: 2481 one-bit pixels
// need 311 bytes and a pitch of 384, and 2550 colour pixels need 7650 bytes and a pitch of 7680.
// With the dummy-image removal the pitch is not rounded, and the width comes from the line pixels,
// as the real pixel count is 0 there.
TEST_F(BlockRing, LineBytesAndPitch) {
    struct Case {
        u16 job;
        u32 process, test_bits;
        u32 type, line_pixels, pixels;
        u32 bytes, pitch;
    } cases[] = {
        {131, 0, 0, 7, 2481, 2481, 311, 384},         // one bit per pixel
        {0, kAutoColour, 0, 7, 2481, 2481, 311, 384},  // detected black and white
        {0, 0, 0, 4, 2560, 2550, 7650, 7680},         // pitch already a multiple of 128
        {0, 0, 0, 4, 2550, 2550, 7650, 7680},
        {0, kAutoColour, 0, 6, 2550, 2500, 2500, 2560},  // detected grey: one channel
        {0, 0, kTestRemoveDummy, 4, 2550, 0, 7650, 7650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.job << " type " << c.type << " W " << c.line_pixels);
        intake({6, c.job, c.process, c.test_bits});
        page_done(1, 100, 50, c.pixels, c.type, c.line_pixels);
        kez_scanflow_block_records();
        EXPECT_EQ(ring(0).dwBytesPerLine, c.bytes);
        EXPECT_EQ(ring(0).dwLinePitch, c.pitch);
        EXPECT_EQ(ring(0).byColorType, c.type);
        cmd(49);
    }
}

TEST_F(BlockRing, PageInfoEntryIsThePageNumberModulo1024) {
    intake({6});
    // The job is at its 1024th page: 1023 one-bank pages have been handed on.
    iPageIndexNumberOne = 1023;
    // The page, bank and record counters have to agree, otherwise the writer would see a backlog
    // and write more than the one record that each page_done() adds.
    iImgBk4PageOfLastBankIndexNumOne = 1023;
    iWriteBankInfoCountOne = 1023;
    iBankWriteIndexOne = 1023 % iImgBk4BankIndexNum;
    m_KVCBlockImageStatusTop->wPageIndex = 1023;
    page_done(1, 100, 1023);  // page 1023: entry 1023
    // Each page's line count equals its number, so the record shows which page-info entry was
    // read: 1023 from entry 1023, and 1024 from entry 0, since 1024 modulo 1024 is 0.
    kez_scanflow_write_bank_records();
    EXPECT_EQ(m_KVCBlockImageStatusTop->dwPageLines, 1023u);
    InTimerPage1024IndexUseOne = 1;
    page_done(1, 100, 1024);  // page 1024: entry 0
    kez_scanflow_write_bank_records();
    EXPECT_EQ(m_KVCBlockImageStatusTop->dwPageLines, 1024u);
    EXPECT_EQ(kemu_page_info_entry(1024), kemu_page_info_entry(0));
}

// Mode 12 starts with side 0 and changes at every page end, so slots 0 to 3 get sides 0, 1, 0, 1
// and the result counter of each side moves on twice.
TEST_F(BlockRing, AlternatingModesSwitchTheSidePageByPage) {
    intake({12});
    for (int p = 0; p < 4; p++) {
        page_done(1, 100);
        kez_scanflow_write_bank_records();
    }
    for (u32 i = 0; i < 4; i++) EXPECT_EQ(ring(i).bySide, i % 2) << i;
    EXPECT_EQ(iTopAutoModeReadCount, 2);
    EXPECT_EQ(iBtmAutoModeReadCount, 2);
}

// In page-by-page mode a page end lets the buffer pause go: every page in the one-side modes,
// every second page in the alternating ones (with the jam control, only once the transfer is
// done).
TEST_F(BlockRing, PageByPageModeReleasesThePauseAtPageEnds) {
    struct Case {
        u32 mode;
        u8 jam;
        int pages;
        u8 top, bottom, trans_done;
        const char* line;
    } cases[] = {
        {6, 0, 1, 1, 0, 0, " Wr bank test 11 \n"},
        {5, 0, 1, 0, 1, 0, " Wr bank test 11 \n"},
        {12, 0, 1, 1, 1, 0, nullptr},
        {12, 0, 2, 0, 0, 0, " Wr bank test 22 \n"},
        {12, 1, 2, 1, 1, 1, " Wr bank test 22 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " jam " << int(c.jam) << " pages " << c.pages);
        intake({c.mode});
        bEnScanPageByPageMode = 1;
        bEnBuf5FullCtl_Jam = c.jam;
        for (int p = 0; p < c.pages; p++) {
            // Both flags are raised again before every page, so what is left at the end shows what
            // the last page end did. In one-side modes only the flag of the scanned side is
            // dropped.
            iTopWaterFlag = iBottomWaterFlag = 1;
            page_done(1, 100);
            kez_scanflow_write_bank_records();
        }
        EXPECT_EQ(iTopWaterFlag, c.top);
        EXPECT_EQ(iBottomWaterFlag, c.bottom);
        // With the jam control the second page end only notes the finished transfer here, and both
        // flags stay up until DoCheckFIFOandBufferFreeSpace() drops them.
        EXPECT_EQ(bImageTransDone, c.trans_done);
        if (c.line) {
            EXPECT_TRUE(text(c.line));
            EXPECT_EQ(kemu_printk_level(c.line), 'd');
        } else {
            EXPECT_FALSE(text("Wr bank test"));
        }
        // The counter returns to 0 when the release is due and stays at 1 while a first side waits
        // for its second.
        EXPECT_EQ(gu8PageEndConunt, c.line ? 0 : 1);
        cmd(49);
    }
}

TEST_F(BlockRing, RecordCarriesThePageResultsOfItsSlot) {
    intake({6, 0, kAutoOrientation});
    // Slot 99 is the last one, so the same page also shows the counter going back to 0. Mode 6
    // reads the bottom side's arrays.
    iBtmAutoModeReadCount = 99;
    iBtmDetectColorMode[99] = 2;
    iBtmOriRoataionMode[99] = 3;
    // The two halves of this byte are spread over two bytes in the record: 0x21 becomes 0x201.
    iBtmAutoXResultInfo[99] = 0x21;
    iMFDCheckResultInfo[99] = 1;
    u8* entry = image_buf + KEZ_BANKAUTO_AREA_BOTTOM + 16 * 99;
    // Byte 2 is copied by itself, and bytes 4 to 7 are read as one little-endian word. With bytes
    // 5 and 6 at zero, 0x11 and 0x22 give 0x22000011.
    entry[2] = 0x44;
    entry[4] = 0x11;
    entry[7] = 0x22;
    page_done(1, 100);
    kez_scanflow_write_bank_records();
    const BlockImageStatus& r = ring(0);
    EXPECT_EQ(r.byDetectedColor, 2);
    EXPECT_EQ(r.byRotation, 3);
    EXPECT_EQ(r.wAutoFlags, 0x201);
    EXPECT_EQ(r.byDataCheck, 1);
    EXPECT_EQ(r.byAutoModeByte2, 0x44);
    EXPECT_EQ(r.dwAutoModeWord, 0x22000011u);
    EXPECT_EQ(iBtmAutoModeReadCount, 0) << "the slot wraps at 100";
}

// A page whose last bank claims more than a bank ends the job while command 48 sleeps.
TEST_F(BlockRing, ByteCountErrorEndsTheJob) {
    intake({6});
    // One byte more than a bank can hold is the smallest count that must be refused.
    const u32 too_many = iImgBk4OneBankByteNum + 1;
    int blocks = 0;
    g_on_block = [&] {
        // The bad page arrives at the third step only, so the command is surely asleep by then.
        // Its first bank is an ordinary 0xFFFF record, the second gets 0x200D, and the job ends
        // with status 0x5F.
        if (++blocks != 3) return;
        page_done(2, too_many);
        kez_scanflow_block_records();
    };
    EXPECT_EQ(scan_start(), 0x5Fu);
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(ring(1).dwLastErr, 0x200Du);
    EXPECT_EQ(ring(0).dwLastErr, 0xFFFFu);
    EXPECT_EQ(ScanTimerCheck, 0);
    EXPECT_TRUE(text("f:error-page info effective byte number error\n"));
    g_on_block = nullptr;
    ASSERT_EQ(cmd(49), 1);
    // The stop adds its own record behind the faulty one, and 0x5F turns into 0x3002 as in the
    // table of motion results.
    EXPECT_EQ(ring(2).dwLastErr, 0x3002u);
}

// Records pass to the USB output in ring order until one whose byte +15 holds it.
TEST_F(BlockRing, DirectHandOffStopsAtAHeldRecord) {
    intake({6});
    IMAGE_USB_BUFFER_STARTADDR = 0x800000;
    for (int p = 0; p < 3; p++) page_done(1, 100);
    kez_scanflow_write_bank_records();
    ASSERT_EQ(iWriteBankInfoCountOne, 3u);
    // The first call must pass nothing on, because fresh records still hold. It shows that the
    // later movement comes from take_record() and not from the writer.
    kez_scanflow_usb_handoff();
    EXPECT_EQ(iReadBankInfoCountOne, 0u) << "every record the driver writes holds";
    take_record(0);
    take_record(1);
    iTimer2Flag = 0;
    kemu_log_clear();
    kez_scanflow_usb_handoff();
    // Records 0 and 1 were taken and record 2 still holds, so the read side stops after two.
    EXPECT_EQ(iReadBankInfoCountOne, 2u);
    EXPECT_EQ(iBankReadIndexOne, 2u);
    EXPECT_EQ(iTimer2Flag, 1);
    // The output pointer is written once per record and names the end of the block handed over, in
    // units of four bytes. That is why i runs from 1: the pointer for record 0 lies one bank past
    // the buffer start.
    const std::vector<u32> pointers = writes_of(ip(0x548));
    ASSERT_EQ(pointers.size(), 2u);
    for (u32 i = 1; i <= 2; i++)
        EXPECT_EQ(pointers[i - 1] & 0x3FFFFFFF,
                  (iPhysAddr + 0x800000 + i * iImgBk4OneBankByteNum) / 4);
}

// A first-side record is written but kept back with byValid 0, and its index is remembered. The
// second side's page end makes both valid at once, so the reader can't get the first side early.
TEST_F(BlockRing, OverlayDelayHoldsTheFirstSideRecord) {
    intake({12, 0, 0, kTestOverlay, 600});
    ImagePipeline_SCAN_ORDER = 0;
    page_done(1, 100);  // first side: delayed
    kez_scanflow_write_bank_records();
    EXPECT_EQ(bOverlayDDRDelayOneBank, 1);
    EXPECT_EQ(uOverlayDDRDelayOneIdx, 0u);
    EXPECT_EQ(ring(0).byValid, 0);
    page_done(1, 100);  // second side: releases it
    kez_scanflow_write_bank_records();
    EXPECT_EQ(bOverlayDDRDelayOneBank, 0);
    EXPECT_EQ(ring(0).byValid, 1);
    EXPECT_EQ(ring(1).byValid, 1);
}

// The remove-dummy-image mode hands a page to the data-rearrange engine with its command word
// once its results are known.
TEST_F(BlockRing, RearrangeHandOffSendsTheCommandWordOfThePage) {
    struct Case {
        u32 process;
        u8 flow;
        u8 side;  // OCRlastSide / DRlastSide
        u8 ocr;
        u32 word;
        // The number is the stream as switchDeskewSide() counts it, 2 for OCRlastSide and 3 for
        // DRlastSide; 0xFF marks a row in which nothing is switched.
        u8 switched;  // stream switched in mode 4
    } cases[] = {
        {0, 0, 1, 0, 0x100, 0xFF},
        {kAutoOrientation, 1, 1, 1, 0x20100, 2},
        {kAutoOrientation, 1, 1, 2, 0x10100, 2},
        {kAutoOrientation, 1, 0, 1, 0x50100, 2},
        {kAutoOrientation, 1, 0, 9, 0x40100, 2},
        {kAutoOrientation, 0, 1, 0, 0x30100, 2},  // page counter 3: rotation 3
        {kAutoColour, 0, 1, 0, 0xABC, 3},        // the queue's word
    };
    // In the rows with bit 8 set the rotation is added at bit 16, and side 0 also sets bit 18.
    // Result 1 on side 0 therefore expects 0x50100, while the same result on side 1 expects
    // 0x20100. Result 9 adds no rotation and leaves 0x40100.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        intake({4, 0, c.process, kTestRemoveDummy});
        isRunAOFlow = c.flow;
        OCRlastSide = c.side;
        DRlastSide = c.side;
        iTopPAFixPatternWtCount = iBtmPAFixPatternWtCount = 3;
        mPganTopNum = mPganBtmNum = 4;
        iTopAutoOrientationQueue[0] = iBtmAutoOrientationQueue[0] = 0xABC;
        // Only the side under test has its results marked ready and the other is left unready, so
        // a hand-off that looked at the wrong side would send nothing.
        iOCRCalStart_TOP = iCropCalFinish_TOP = iOCRCalFinish_TOP = c.side;
        iOCRCalStart_BOTTOM = iCropCalFinish_BOTTOM = iOCRCalFinish_BOTTOM = !c.side;
        iOCR_RESULT_TOP = iOCR_RESULT_BOTTOM = c.ocr;
        gPageIndexUpdateFlag = 1;
        kez_scanflow_block_records();
        EXPECT_EQ(last_write(ip(0x58C)), c.word);
        EXPECT_EQ(gPageIndexUpdateFlag, 0);
        EXPECT_EQ(iTimer2Flag, 1);
        if (c.switched == 0xFF) {
            EXPECT_EQ(iTopPAFixPatternWtCount, 3);
        } else {
            EXPECT_EQ(c.side ? iTopPAFixPatternWtCount : iBtmPAFixPatternWtCount, 4);
            EXPECT_EQ(c.side ? iTopOrientation_queue_read_ptr : iBtmOrientation_queue_read_ptr, 1);
            u8 toggled = c.switched == 2 ? OCRlastSide : DRlastSide;
            // The switch flips the side after the word is sent, so the next page is taken from the
            // other side.
            EXPECT_EQ(toggled, c.side ? 0 : 1);
        }
        if (c.flow) {
            // The request flag must be dropped again, or the next page of this side would seem to
            // have been requested already.
            EXPECT_EQ(c.side ? iOCRCalStart_TOP : iOCRCalStart_BOTTOM, 0);
        }
        cmd(49);
    }
}

// The hand-off takes three rounds here. The first asks for the OCR result and wakes the poll, the
// second finds nothing new, and the third, with both finish flags set, sends the command word.
// Until then the page stays pending.
TEST_F(BlockRing, RearrangePageWaitsForItsResults) {
    intake({6, 0, kAutoOrientation, kTestRemoveDummy});
    isRunAOFlow = 1;
    OCRlastSide = 1;
    gPageIndexUpdateFlag = 1;
    iCheckThFinishFlag = 1;  // user space waits in poll: the OCR of the top page is requested
    const unsigned long wakeups = Dx_queue.kemu_wakeups;
    kez_scanflow_block_records();
    EXPECT_EQ(iOCRCalStart_TOP, 1);
    EXPECT_EQ(iCheckThFinishFlag, 0);
    EXPECT_EQ(Dx_queue_wakeup_flag, 1);
    EXPECT_EQ(Dx_queue.kemu_wakeups, wakeups + 1);
    EXPECT_TRUE(writes_of(ip(0x58C)).empty());
    kez_scanflow_block_records();  // the result is not in yet
    EXPECT_TRUE(writes_of(ip(0x58C)).empty());
    iCropCalFinish_TOP = iOCRCalFinish_TOP = 1;
    kez_scanflow_block_records();
    EXPECT_EQ(last_write(ip(0x58C)), 0x100u);
    // Records not yet passed on go first, without a page.
    kemu_log_clear();
    // Now both a page and an unread record are waiting. One call passes the record on and sends no
    // command word, and it writes no output pointer either, unlike the direct hand-off.
    gPageIndexUpdateFlag = 1;
    page_done(1, 100);
    ImagePipeline_AUTO_ORIENTATION = 0;
    DoWrBankInfoInDDRRearrange();
    ring(0).byValid = 0;
    DoCheckUsbStsAndSetImgBlockRearrange();
    EXPECT_EQ(iReadBankInfoCountOne, 1u);
    EXPECT_TRUE(writes_of(ip(0x58C)).empty());
    EXPECT_TRUE(writes_of(ip(0x548)).empty());
}

// The streams number the four sides in the order of this array, and stream 4 matches none of them,
// so it must change nothing. In modes 6 and 14 no stream changes anything.
TEST_F(BlockRing, SwitchDeskewSideOnlyInAlternatingModes) {
    u8* const sides[] = {&lastSide, &PAlastSide, &OCRlastSide, &DRlastSide};
    for (u8 mode : {4, 6, 7, 12, 14}) {
        ScanMode = mode;
        bool alternating = mode == 4 || mode == 7 || mode == 12;
        for (u8 stream = 0; stream < 5; stream++) {
            for (u8 before : {0, 1, 2}) {
                // All four are reset before each call, so a switch that touched a second side
                // would be caught.
                for (u8* s : sides) *s = before;
                switchDeskewSide(stream);
                for (u8 i = 0; i < 4; i++) {
                    // The flip treats every value other than 0 as set: 0 becomes 1, while 1 and 2
                    // both become 0.
                    u8 expected = (alternating && i == stream) ? (before == 0 ? 1 : 0) : before;
                    EXPECT_EQ(*sides[i], expected)
                        << "mode " << int(mode) << " stream " << int(stream) << " side " << int(i);
                }
            }
        }
    }
}

// ============================================================================================
// Water marks and free space
// ============================================================================================

TEST_F(BlockRing, HighWaterPausesAndTheDrainAllowsTheRestart) {
    intake({5});
    iCheckTimeOutFlag = 1;
    // Given values other than zero so that the pause can be seen to stop the timeout and restart
    // its count.
    iTimer2Count = 33;
    iTopWaterFlag = 1;
    DoHiLoWaterCheck();
    EXPECT_EQ(iJobPauseFlag, 1);
    EXPECT_EQ(iLowWaterFlag, 1);
    EXPECT_EQ(iCheckTimeOutFlag, 0);
    EXPECT_EQ(iTimer2Count, 0u);
    EXPECT_EQ(iRestartMoveflag, 0);
    // A second look with the buffer still full must not allow the restart; only the dropped flag
    // does.
    DoHiLoWaterCheck();
    EXPECT_EQ(iRestartMoveflag, 0);
    iTopWaterFlag = 0;
    DoHiLoWaterCheck();
    EXPECT_EQ(iRestartMoveflag, 1);
    EXPECT_EQ(iLowWaterFlag, 0);
    EXPECT_EQ(iCheckTimeOutFlag, 1);
    EXPECT_TRUE(text("========Motor Restart================================\n"));
    EXPECT_EQ(kemu_printk_level("========Motor Restart"), 'd');
}

// The alternating mode 12 waits until both flags have dropped. Mode 5 looks at the top flag alone
// and mode 6 at the bottom one, so the other side may still be high. Only the mode 5 row prints
// the restart line.
TEST_F(BlockRing, ResumeWaitsForTheModesSides) {
    struct Case {
        u32 mode;
        u8 top, bottom;
        bool resumes;
        bool line;
    } cases[] = {
        {12, 0, 1, false, false}, {12, 1, 0, false, false}, {12, 0, 0, true, false},
        {5, 0, 1, true, true},    {6, 1, 0, true, false},   {6, 0, 1, false, false},
        {7, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << int(c.top) << int(c.bottom));
        intake({c.mode});
        // Both flags are raised so that the pause begins in each of the modes; the row's own
        // values then decide whether it ends.
        iTopWaterFlag = 1;
        iBottomWaterFlag = 1;
        DoHiLoWaterCheck();
        ASSERT_EQ(iLowWaterFlag, 1);
        iTopWaterFlag = c.top;
        iBottomWaterFlag = c.bottom;
        DoHiLoWaterCheck();
        EXPECT_EQ(iRestartMoveflag, c.resumes);
        EXPECT_EQ(text("Motor Restart"), c.line);
        cmd(49);
        kemu_printk_clear();
    }
}

TEST_F(BlockRing, SecondHighWaterInAPauseIsIgnoredAndAbortsPreventAPause) {
    intake({6});
    iBottomWaterFlag = 1;
    DoHiLoWaterCheck();
    // Both values are set again by hand after the first pause. If the second high water were
    // handled as a new pause, they would go back to 0.
    iCheckTimeOutFlag = 1;
    iTimer2Count = 9;
    iTopWaterFlag = 1;  // another buffer fills during the pause
    DoHiLoWaterCheck();
    EXPECT_EQ(iCheckTimeOutFlag, 1);
    EXPECT_EQ(iTimer2Count, 9u);
    cmd(49);

    // Each of these flags means the job is already ending, so a full buffer must start neither the
    // pause nor the wait for low water.
    for (u8* flag : {&gPLLeaveFlag, &iUsbAbortScanFlagTemp, &iUsbUnPlugScanFlag}) {
        intake({6});
        *flag = 1;
        iBottomWaterFlag = 1;
        DoHiLoWaterCheck();
        EXPECT_EQ(iJobPauseFlag, 0);
        EXPECT_EQ(iLowWaterFlag, 0);
        cmd(49);
    }
}

// The start/stop-with-line test stops the motors once the sheet has been at the scan line on
// two ticks.
TEST_F(BlockRing, LineModePauseStopsTheMotorsAtTheScanLine) {
    intake({6, 0, 0, kTestLineMode});
    iBottomWaterFlag = 1;
    kemu_reg_set(sf(0x18), 0x400);  // at the scan line, the tray empty
    DoHiLoWaterCheck();
    EXPECT_EQ(iJobPauseFlag, 0) << "one tick at the scan line";
    DoHiLoWaterCheck();
    EXPECT_EQ(iJobPauseFlag, 1);
    EXPECT_EQ(iMotorStopflag, 1);
    // Bits 28 and 29 here and bit 2 of +0x04 are checked on the second tick, together with the
    // motor stop flag.
    EXPECT_EQ(kemu_reg(sf(0x08)) & 0x30000000, 0x30000000u);
    EXPECT_EQ(kemu_reg(sf(0x04)) & 0x4, 0x4u);
}

// A write pointer that moved forward adds the plain difference, 100 - 20 = 80. One that wrapped
// adds the way to the last unit and the new position, (255 - 100) + 20 = 175. Reaching the target
// returns 1 and sets the sum back to 0, and the new pointer is kept in every case.
TEST_F(BlockRing, OverDramAccumulatorAddsTheWrappedDistance) {
    struct Case {
        u32 p, w, units, target;
        u32 added;
        u8 reached;
    } cases[] = {
        {100, 20, 256, 1000, 175, 0},
        {20, 100, 256, 1000, 80, 0},
        {20, 20, 256, 1000, 0, 0},
        {0, 500, 256, 500, 0, 1},  // reached: the count starts again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " -> " << c.w);
        for (u8 side : {0, 1}) {
            uOverDRAMBuffer2Uint = c.units;
            uOverDRAMTargetUnit = c.target;
            u32& p = side ? uOverDRAMBtmBuffer2WP : uOverDRAMTopBuffer2WP;
            u32& cur = side ? uOverDRAMBtmCurUnit : uOverDRAMTopCurUnit;
            p = c.p;
            cur = 0;
            // The upper twelve bits are filled with ones to show that only the lower twenty count
            // as the pointer.
            kemu_reg_set(ip(side ? 0x994 : 0x794), 0xFFF00000u | c.w);
            EXPECT_EQ(kez_scanflow_check_buf2_total_lines_for_overdram_scan(side), c.reached);
            EXPECT_EQ(cur, c.added);
            EXPECT_EQ(p, c.w);
        }
    }
}

TEST_F(BlockRing, OverDramSideReachingItsTargetLatchesTheEnd) {
    intake({4});
    ImagePipeline_LONG_PAGE_MODE_EN = 1;
    ImagePipelineTest_OVERLAY_DRAM_MANUALCROP = 1;
    ImagePipeline_SCAN_ORDER = 0;
    lastSide = 1;
    uOverDRAMTargetUnit = 10;
    uOverDRAMBuffer2Uint = 256;
    kemu_reg_set(ip(0x794), 50);
    kemu_reg_set(ip(0x400), 0);
    DoCheckFIFOandBufferFreeSpace();
    EXPECT_EQ(bOverDRAMTopSkipStrbBD, 1);
    EXPECT_EQ(iBuf2WriteDoneNumber, 1u);
    EXPECT_EQ(kemu_reg(ip(0x400)) & 0x50000, 0x50000u);
    EXPECT_EQ(lastSide, 0) << "the side scanned first switches the deskew side";
    // The second call must not count the top side again: it has latched its end, so the number of
    // finished sides stays at 1.
    DoCheckFIFOandBufferFreeSpace();  // the bottom side has not reached its target
    EXPECT_EQ(bOverDRAMBtmSkipStrbBD, 0);
    EXPECT_EQ(iBuf2WriteDoneNumber, 1u);
}

// With the buffer 5 control the free space decides both ways: 50 units are above the mark of 20
// and allow the restart, while 10 units take back one already allowed. Without it the restart is
// allowed unless a finished transfer is still noted, in which case the flag keeps its value.
TEST_F(BlockRing, RestartNeedsRoomDownstream) {
    struct Case {
        u8 buf5;
        u32 free_units;
        u8 trans_done;
        u8 before;
        u8 after;
    } cases[] = {
        {1, 50, 0, 0, 1}, {1, 10, 0, 1, 0}, {0, 0, 0, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.buf5) << " free " << c.free_units);
        intake({6});
        bEnBuf5FullCtl = c.buf5;
        iBuf5HighWaterVal = 20;
        bImageTransDone = c.trans_done;
        iJobPauseFlag = 1;
        iRestartMoveflag = c.before;
        // The free units sit from bit 15 upwards in this register.
        kemu_reg_set(ip(0x578), c.free_units << 15);
        DoCheckFIFOandBufferFreeSpace();
        EXPECT_EQ(iRestartMoveflag, c.after);
        cmd(49);
    }
}

TEST_F(BlockRing, LongPageJamIsRaisedOnce) {
    intake({6});
    bEnBuf5FullCtl_Jam = 1;
    iBuf5LowWaterVal = 8;
    // Three free units are below the low mark of 8, which raises the jam, the error abort and the
    // wake of command 48 together.
    kemu_reg_set(ip(0x578), 3u << 15);
    DoCheckFIFOandBufferFreeSpace();
    EXPECT_EQ(iScanMTMoveStatus, 0x5C);
    EXPECT_EQ(iErrorAbortScanFlag, 1);
    EXPECT_EQ(SCAN_queue_wakeup_flag, 1);
    const std::string line =
        "========= USB Buffer Not enough @ Long Page Scan Job ============= 3!!!!\n";
    EXPECT_TRUE(text(line));
    // Emptied so that the second call can show that the jam is not reported again, although the
    // space is still short.
    kemu_printk_clear();
    DoCheckFIFOandBufferFreeSpace();
    EXPECT_FALSE(text("USB Buffer Not enough"));
    // Once every record has gone, a finished transfer lets the buffer pause go.
    bImageTransDone = 1;
    iTopWaterFlag = iBottomWaterFlag = 1;
    DoCheckFIFOandBufferFreeSpace();
    EXPECT_EQ(bImageTransDone, 0);
    EXPECT_EQ(iTopWaterFlag, 0);
    EXPECT_EQ(iBottomWaterFlag, 0);
    // No start was waiting for this wake, so it is taken back here instead of being left pending.
    SCAN_queue_wakeup_flag = 0;
}

}  // namespace
