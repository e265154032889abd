// The crop, OCR and line-number hand-off (commands 80 to 93, the crop-done queues) and the
// deskew window, through the command entry and the register log of the emulated engine.
#include "pipeline_fixture.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The bottom side's registers repeat the top's this far up, so a top offset plus kBottom addresses
// the bottom: 0x81C becomes 0xA1C and the line number at 0x1D8 becomes 0x3D8. Register 0x594 is an
// exception, see OcrRecordAndResult.
constexpr unsigned kBottom = 0x200;
using Bytes = std::vector<u8>;

unsigned long ipa(unsigned off) { return IMAGE_PIPELINE_PHYS + off; }

// Stores the low `size` bytes of v with the lowest byte first, so put(e, 277, 2, 0xBEEF) leaves EF
// at 277 and BE at 278. Higher bytes of v are dropped, and the caller must keep at + size within
// the record.
void put(Bytes& r, size_t at, size_t size, u32 v) {
    for (size_t i = 0; i < size; i++) r[at + i] = static_cast<u8>(v >> (8 * i));
}

// The inverse of put: it starts at the highest byte and shifts it up as the lower ones follow.
// With more than 4 bytes the first ones would be shifted out of the u32.
u32 get(const Bytes& r, size_t at, size_t size) {
    u32 v = 0;
    for (size_t i = size; i-- > 0;) v = (v << 8) | r[at + i];
    return v;
}

// The search resumes one character after each hit, so overlapping matches count as well.
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Counts over the whole kernel log text gathered so far. A test that looks at one step alone has
// to call kemu_printk_clear before it.
size_t logged(const std::string& what) { return occurrences(kemu_printk_text(), what); }

// The named fields of the deskew window and the strobe bits of +0x400.
struct WindowField {
    unsigned off;
    // Selects one field of a register that may hold two, such as 408L and 408H. Its lowest set bit
    // also gives the shift that brings the value down to bit 0.
    u32 mask;
    const char* name;
};
// When one register write changes both halves, window_writes lists them in the order of this
// table, which is why the expected strings have 414L before 414H.
const WindowField kWindow[] = {
    {0x408, 0xFFFF, "408L"},   {0x408, 0xFFFF0000, "408H"}, {0x410, 0xFFFF, "410L"},
    {0x410, 0xFFFF0000, "410H"}, {0x414, 0xFFFF, "414L"},  {0x414, 0xFFFF0000, "414H"},
    {0x418, 0xFFFF, "418L"},   {0x418, 0xFFFF0000, "418H"}, {0x420, 0x1FFFF, "420"},
    {0x424, 0x1FFFF, "424"},   {0x430, 0x1FFFF, "430"},     {0x434, 0x1FFFF, "434"},
    {0x438, 0x1FFFF, "438"},   {0x43C, 0x1FFFF, "43C"},     {0x504, 0xFFFF, "504"},
    {0x508, 0x3FFFF, "508"},   {0x534, 0x3FFFF, "534"},
};

using Seq = std::vector<std::string>;

// Most tests here follow one pattern: set driver globals and registers, call watch_window, run a
// command or driver function, then compare window_writes with a string. The string fixes the
// values and the order of the register writes at once.
class DeskewCrop : public kez_test::PipelineStages {
protected:
    void SetUp() override {
        PipelineStages::SetUp();
        // Some tests read a slot that was never filled and expect zeros from it, so records queued
        // by an earlier test must not remain here.
        std::memset(iTopCropInfo_queue, 0, sizeof iTopCropInfo_queue);
        std::memset(iBtmCropInfo_queue, 0, sizeof iBtmCropInfo_queue);
        saved_ = {iRefMarkPosX, iTop_XOffset, iBtm_XOffset, m_ScaleInfo->byDoubleWidth};
    }
    // The command 5, 6 and 34 values survive an intake: the next suite gets them back as they
    // were.
    void TearDown() override {
        iRefMarkPosX = saved_.mark;
        iTop_XOffset = saved_.top_x;
        iBtm_XOffset = saved_.btm_x;
        m_ScaleInfo->byDoubleWidth = saved_.double_width;
        PipelineStages::TearDown();
    }

    Bytes crop_read(u8 side) {
        // The 0xEE filler makes a byte that the driver leaves unwritten differ from the zero
        // expected in the unused parts of a record.
        Bytes r(KEZ_CROP_RECORD_SIZE, 0xEE);
        EXPECT_EQ(cmd(80 + side, r.data()), 1);
        return r;
    }
    void crop_write(u8 side, const Bytes& r) { EXPECT_EQ(cmd(82 + side, r.data()), 1); }

    // The window's registers all ones and the strobes clear, so that every field the driver
    // writes shows up as a change, then a fresh log.
    static void watch_window() {
        // Since all ones is the starting value, a field written as all ones would not be reported.
        // A new expectation should therefore avoid the value 65535 in a 16-bit field or 131071 in
        // a 17-bit one.
        for (const WindowField& f : kWindow) kemu_reg_set(ip(f.off), 0xFFFFFFFF);
        kemu_reg_set(ip(0x400), 0);
        kemu_log_clear();
    }
    // Every field change of the window since watch_window, in order: "420=40", and "S17" for
    // a strobe bit set.
    static Seq window_writes() {
        // Holds the last known value of each watched register and must start with the same values
        // that watch_window sets. If one of the two changes, the other has to follow, or the first
        // write is compared with the wrong value.
        std::map<unsigned long, u32> last;
        for (const WindowField& f : kWindow) last[ip(f.off)] = 0xFFFFFFFF;
        last[ip(0x400)] = 0;
        Seq out;
        for (size_t i = 0; i < kemu_log_count(); i++) {
            const kemu_access* a = kemu_log_at(i);
            auto it = last.find(a->phys);
            // Reads are skipped, and so are writes to registers outside the window; their order
            // relative to the window does not show in the result.
            if (!a->write || it == last.end()) continue;
            const u32 changed = it->second ^ a->value;
            if (a->phys == ip(0x400)) {
                // Bits that change in one write come out in ascending order. An expected "S18 S16"
                // therefore also demands two separate writes, with bit 18 raised first.
                for (int b = 15; b <= 18; b++)
                    if ((changed >> b) & 1) out.push_back("S" + std::to_string(b));
            }
            // A write that changes only one half of a register reports that half alone, because
            // the other half compares equal. For 418H the mask 0xFFFF0000 has 16 trailing zero
            // bits, so 0x0DB5FFFF is reported as "418H=3509".
            for (const WindowField& f : kWindow)
                if (ip(f.off) == a->phys && (changed & f.mask))
                    out.push_back(std::string(f.name) + "=" +
                                  std::to_string((a->value & f.mask) >> __builtin_ctz(f.mask)));
            // Later writes are compared with this one, so writing the same value twice is listed
            // once.
            it->second = a->value;
        }
        return out;
    }
    struct Saved {
        u16 mark, top_x, btm_x;
        u8 double_width;
    } saved_{};

    static std::string join(const Seq& s) {
        std::string t;
        for (const std::string& e : s) t += (t.empty() ? "" : " ") + e;
        return t;
    }
};

// ============================================================================================
// Crop records
// ============================================================================================

// The register fixture of one side's crop measurement and the record it must give.
void crop_fixture(unsigned side_reg) {
    // The record must hold each of these less 2, not below zero, cut to 16 bits: 1 gives 0,
    // 0x10003 gives 0x0001, and 0x3FFFFF gives 0xFFFD. The values sit on both sides of the clamp
    // and of the 16-bit cut.
    const u32 y_fields[8] = {1, 0x10003, 2, 3, 0x3FFFFF, 0x102, 0x103, 0x104};
    for (unsigned i = 0; i < 8; i++) {
        kemu_reg_set(ipa(side_reg + 0x824 + 8 * i), 0xABC00000 | (0x1000 + i));
        // The ten upper bits are set as noise. A driver that took more than the low 22 bits would
        // subtract from a different number and miss the clamp for the value 1.
        kemu_reg_set(ipa(side_reg + 0x828 + 8 * i), 0xFFC00000 | y_fields[i]);
    }
    kemu_reg_set(ipa(side_reg + 0x1D0), 0xFFFF0064);  // field 100
    kemu_reg_set(ipa(side_reg + 0x810), 0xBEEF1234);
    // The low half is the first point and the high half the second, each less 2 in the result: 1
    // and 12 become -1 and 10, and 302 and 502 in the next register become 300 and 500.
    kemu_reg_set(ipa(side_reg + 0x81C), (12u << 16) | 1);
    kemu_reg_set(ipa(side_reg + 0x820), (502u << 16) | 302);
    // Four 7-bit values at bits 23, 16, 7 and 0, expected as the separate bytes 319 to 322 of the
    // record.
    kemu_reg_set(ipa(side_reg + 0x88C),
                 (0x55u << 23) | (0x2Au << 16) | (0x7Fu << 7) | 0x01 | 0x80000000);
    // This register and the next have no side offset: both sides report the same two values. The
    // set upper bits must be masked away, leaving 0x12345 and 0x1234.
    kemu_reg_set(ipa(0x1F4), 0xFFF12345);
    kemu_reg_set(ipa(0x0C8), 0xFFFE1234);
    kemu_reg_set(ipa(0x000), 1u << 8);  // image mode bit of the top side only
}

Bytes expected_crop(bool bottom, u32 buf2, bool fake) {
    Bytes e(KEZ_CROP_RECORD_SIZE, 0);
    // The y fields of crop_fixture after the subtraction of 2, the clamp at zero and the cut to 16
    // bits. The two arrays have to be changed together.
    const u16 y[8] = {0, 1, 0, 1, 0xFFFD, 0x100, 0x101, 0x102};
    for (unsigned i = 0; i < 8; i++) {
        put(e, 4 * i, 2, 0x1000 + i);
        put(e, 4 * i + 2, 2, y[i]);
    }
    // The line count 100 from register 0x1D0 less 4. CropQueueOverflowAndUnderflow relies on the
    // same subtraction to number its records.
    put(e, 100, 4, 96);
    put(e, 192, 4, buf2);
    put(e, 196, 4, 0x12345);
    put(e, 200, 4, 0x01234);
    // The high nibble is the one-channel flag and the low nibble the number of RGB planes.
    // CropRecordLayoutByte covers the other combinations.
    e[204] = 0x13;  // one channel, RGB planes 3
    e[206] = 2;
    e[207] = 1;
    e[208] = bottom ? 0 : 1;
    // The two halves of register 0x810, low half first. From offset 275 on, the fields are not
    // aligned, which is why the record is built byte by byte and not through a struct.
    put(e, 275, 2, 0x1234);
    put(e, 277, 2, 0xBEEF);
    for (unsigned i = 0; i < 12; i++) put(e, 279 + 2 * i, 2, 0x100 * i + 7);
    // The block from 303 to 323 is filled only with the new fake edge enabled. Otherwise it must
    // read as zeros, not as the 0xEE filler of crop_read.
    if (fake) {
        put(e, 303, 4, static_cast<u32>(-1));
        put(e, 307, 4, 10);
        put(e, 311, 4, 300);
        put(e, 315, 4, 500);
        e[319] = 0x55;
        e[320] = 0x2A;
        e[321] = 0x7F;
        e[322] = 0x01;
        e[323] = 1;
    }
    return e;
}

TEST_F(DeskewCrop, CropRecordByteExactFromTheRegisters) {
    struct Case {
        u8 side;
        u8 mode;
        bool fake;
        // The buffer address expected at offset 192. The bottom gets its own base in modes 4, 7
        // and 12, but the shared one in modes 6 and 9; the top gets the shared one in modes 4 and
        // 12.
        u32 buf2;
    } cases[] = {
        {0, 4, true, 0x900000},  {0, 4, false, 0x900000}, {1, 4, true, 0xA00000},
        {1, 7, false, 0xA00000}, {1, 12, true, 0xA00000}, {1, 6, true, 0x900000},
        {1, 9, false, 0x900000}, {0, 12, true, 0x900000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " mode " + std::to_string(c.mode) +
                     (c.fake ? " fake edge" : ""));
        const unsigned side_reg = c.side ? kBottom : 0;
        ScanMode = c.mode;
        // The two bases differ so that the record shows which of them the driver picked for the
        // side and mode.
        iBuf2BaseAddr = 0x900000;
        iBuf2BaseAddrBottom = 0xA00000;
        ImagePipeline_BUF2_ONE_CH = 1;
        ImagePipeline_BUF2_RGB_CH = 3;
        ImagePipeline_CHANNEL_DROP_OUT_MODE = 0;
        ImagePipeline_BUFFER4_WHOLE_PAGE = 1;
        ImagePipeline_IMAGEMODE_EN = 1;
        ImagePipelineTest_NEW_FAKE_EDGE_EN = c.fake;
        // Twelve boundaries land at offsets 279 to 302, two bytes each. A different value in each
        // slot exposes a shifted or swapped entry.
        for (unsigned i = 0; i < KEZ_BG_BOUNDARIES; i++) uBGSectRange[i] = 0x100 * i + 7;
        (c.side ? iCheckCropPageDone_btm : iCheckCropPageDone_top) = 1;
        crop_fixture(side_reg);
        kezbsp_showCropDebugMsg(c.side);  // the crop-done interrupt's start points
        // Each pass queues one record and reads one back, so the queue is level again before the
        // next case and neither an overflow nor an underflow may be logged.
        add_CropInfo_queue(c.side);
        EXPECT_EQ(crop_read(c.side), expected_crop(c.side, c.buf2, c.fake));
    }
    EXPECT_EQ(logged("f:error-"), 0u);
}

TEST_F(DeskewCrop, CropRecordLayoutByte) {
    struct Case {
        // Drop-out mode 1 forces the low nibble to 1 whatever the number of planes, so 3 planes
        // give 0x01. Mode 2 leaves the 3 as it is, and the one-channel flag in the high nibble is
        // kept in mode 1.
        u8 one_ch, rgb, drop, expect;
    } cases[] = {{0, 3, 0, 0x03}, {1, 1, 0, 0x11}, {0, 3, 1, 0x01}, {1, 3, 1, 0x11}, {0, 3, 2, 0x03}};
    for (const Case& c : cases) {
        ImagePipeline_BUF2_ONE_CH = c.one_ch;
        ImagePipeline_BUF2_RGB_CH = c.rgb;
        ImagePipeline_CHANNEL_DROP_OUT_MODE = c.drop;
        add_CropInfo_queue(0);
        EXPECT_EQ(crop_read(0)[204], c.expect) << int(c.one_ch) << int(c.rgb) << int(c.drop);
    }
}

TEST_F(DeskewCrop, StartPointsOfTheCropDoneInterruptBySide) {
    // The low half 0 must give -2: unlike the y fields of the crop record, start points are signed
    // and not clamped. The high half 0xFFFF further down must give 0xFFFD, so the halves are not
    // sign-extended before the subtraction.
    kemu_reg_set(ip(0x81C), (3u << 16) | 0);
    kemu_reg_set(ip(0x820), (0xFFFFu << 16) | 2);
    kemu_reg_set(ip(kBottom + 0x81C), (40u << 16) | 30);
    kemu_reg_set(ip(kBottom + 0x820), (60u << 16) | 50);
    // A marker that the top call must not touch; the top's points are checked again after the
    // bottom call for the same reason.
    SP_BTM_L_Y1 = 12345;
    kezbsp_showCropDebugMsg(0);
    EXPECT_EQ(SP_TOP_L_Y1, -2);
    EXPECT_EQ(SP_TOP_L_Y2, 1);
    EXPECT_EQ(SP_TOP_R_Y1, 0);
    EXPECT_EQ(SP_TOP_R_Y2, 0xFFFD);
    EXPECT_EQ(SP_BTM_L_Y1, 12345) << "the top interrupt leaves the bottom's points";
    kezbsp_showCropDebugMsg(1);
    EXPECT_EQ(SP_BTM_L_Y1, 28);
    EXPECT_EQ(SP_BTM_L_Y2, 38);
    EXPECT_EQ(SP_BTM_R_Y1, 48);
    EXPECT_EQ(SP_BTM_R_Y2, 58);
    EXPECT_EQ(SP_TOP_L_Y1, -2);
    EXPECT_EQ(kemu_printk_text(), std::string());
}

// ============================================================================================
// Queues
// ============================================================================================

TEST_F(DeskewCrop, CropQueueOverflowAndUnderflow) {
    // Record k carries k + 4 in the line-count field, so offset 100 reads k.
    struct Case {
        const char* what;
        // The queue has 40 slots and tells full from empty only by its two indices. The 40th
        // unread record makes them equal, which is logged as an overflow, and the next read then
        // takes the queue for empty, logs an underflow and still returns record 1.
        unsigned queued, reads;
        size_t overflows, underflows;
        u32 last_read;  // offset 100 of the last read
    } cases[] = {
        {"empty read: the slot at the read index", 0, 1, 0, 1, 0},
        {"one record", 1, 1, 0, 0, 1},
        {"read past the end", 1, 2, 0, 1, 0},
        {"39 unread", 39, 1, 0, 0, 1},
        {"the 40th: overflow, then underflow and the oldest", 40, 1, 1, 1, 1},
        {"the 40th, second read", 40, 2, 1, 1, 2},
        {"40 read back, one more: the record queued 40 before", 40, 41, 1, 2, 1},
        {"the 41st overwrites the oldest", 41, 1, 1, 0, 41},
    };
    for (u8 side : {0, 1}) {
        const std::string q = side ? "iBtmCropInfo_queue" : "iTopCropInfo_queue";
        for (const auto& c : cases) {
            SCOPED_TRACE(q + ": " + c.what);
            ScanParam p = kez_test::default_scan();
            // The intake brings the indices back to the start. Without it the cases would affect
            // each other, since some leave unread records and an empty read moves the read index
            // on.
            ASSERT_EQ(cmd(33, &p), 1);
            // Two of the cases read a slot that was not filled in that case and expect 0, so
            // records of the case before must be gone.
            std::memset(side ? iBtmCropInfo_queue : iTopCropInfo_queue, 0,
                        sizeof iTopCropInfo_queue);
            kemu_printk_clear();
            for (unsigned k = 1; k <= c.queued; k++) {
                kemu_reg_set(ip((side ? kBottom : 0) + 0x1D0), k + 4);
                add_CropInfo_queue(side);
            }
            Bytes r;
            for (unsigned i = 0; i < c.reads; i++) r = crop_read(side);
            EXPECT_EQ(logged("f:error-" + q + " overflow\n"), c.overflows);
            EXPECT_EQ(logged("f:error-" + q + " underflow\n"), c.underflows);
            // Both messages are expected at level 6, KERN_INFO; a null character stands for no
            // such message in the log.
            EXPECT_EQ(kemu_printk_level(("f:error-" + q).c_str()),
                      c.overflows + c.underflows ? '6' : '\0');
            // Only the last read is compared. For 40 records and 41 reads that is slot 0 again,
            // where record 1 still lies, because reading does not clear a slot.
            EXPECT_EQ(get(r, 100, 4), c.last_read);
        }
    }
}

TEST_F(DeskewCrop, LineNumberQueues) {
    for (u8 side : {0, 1}) {
        SCOPED_TRACE(side ? "bottom" : "top");
        const std::string q = side ? "iBtmLineNo_queue" : "iTopLineNo_queue";
        for (unsigned k = 1; k <= 40; k++) {
            // The line number is the low half of the register; the set high half must not reach
            // the queue.
            kemu_reg_set(ip((side ? 0x3D8 : 0x1D8)), 0xFFFF0000 | (1000 + k));
            kezbsp_add_LineNo_queue(side);
        }
        // Only the top queue reports its overflow.
        EXPECT_EQ(logged("f:error-kezbsp_add_LineNo_queue : " + q + " overflow\n"),
                  side ? 0u : 1u);
        // The second count catches an overflow message worded differently or naming the other
        // queue. The bottom wraps in the same way but stays silent.
        EXPECT_EQ(logged("overflow"), side ? 0u : 1u);
        kemu_printk_clear();
        // After 40 entries the write index is back at 0, equal to the read index. The read reports
        // an underflow but still returns the oldest entry and moves on, so the next one finds
        // different indices and returns 1002 without a message.
        EXPECT_EQ(get_LineNo_queue(side), 1001);  // equal indices: reported, read on
        EXPECT_EQ(logged("f:error-get_LineNo_queue : " + q + " underflow\n"), 1u);
        EXPECT_EQ(get_LineNo_queue(side), 1002);
        EXPECT_EQ(logged("underflow"), 1u);
        EXPECT_EQ(side ? iBtmLineNo_queue_read_ptr : iTopLineNo_queue_read_ptr, 2);
        // The log is shared by both sides; without this the bottom's counts would include the
        // top's messages.
        kemu_printk_clear();
    }
}

TEST_F(DeskewCrop, LineNumberCountsABuffer2PageOnlyWithoutCropOrWholePage) {
    struct Case {
        u8 crop, whole;
        // With auto crop on, the page is counted by the crop write instead:
        // CalDeskewAngleFromACropRecord expects one count there when no page analysis runs.
        u32 added;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        ImagePipeline_AUTO_CROPPING = c.crop;
        ImagePipeline_BUFFER4_WHOLE_PAGE = c.whole;
        const u32 before = iBuf2WriteDoneNumber;
        kezbsp_add_LineNo_queue(0);
        EXPECT_EQ(iBuf2WriteDoneNumber - before, c.added) << int(c.crop) << int(c.whole);
    }
}

TEST_F(DeskewCrop, CropDoneInterruptsQueueLineNumbersAndTakeStartPoints) {
    ASSERT_EQ(cmd(9), 1);  // lines unmasked
    struct Case {
        const char* what;
        // Bit 17 is the top's crop-done interrupt and bit 18 the bottom's.
        u32 bit;
        u8 mode, auto_crop, image_mode;
        // The two effects have separate conditions: a line number is queued unless image mode is
        // on, and start points are taken only with auto crop. In mode 0 the bottom interrupt does
        // neither.
        int line_side;   // the side whose line-number queue gets an entry, -1 none
        int point_side;  // the side whose start points are taken, -1 none
    } cases[] = {
        {"top", 17, 4, 0, 0, 0, -1},
        {"top with auto crop", 17, 4, 1, 0, 0, 0},
        {"top in image mode with auto crop", 17, 4, 1, 1, -1, 0},
        {"bottom", 18, 4, 1, 0, 1, 1},
        {"bottom in image mode", 18, 4, 0, 1, -1, -1},
        {"bottom on the flatbed", 18, 0, 1, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the next entry into slot 0, so that the index and the slot can be checked directly
        // for each case.
        iTopLineNo_queue_write_ptr = iBtmLineNo_queue_write_ptr = 0;
        SP_TOP_L_Y1 = SP_BTM_L_Y1 = 12345;
        for (unsigned side : {0u, kBottom}) {
            // The sides get different numbers, 3600 and 4112, so an entry taken from the wrong
            // side's register is noticed.
            kemu_reg_set(ip(side + 0x1D8), 3600 + side);
            kemu_reg_set(ip(side + 0x81C), 100 + side);
        }
        ScanMode = c.mode;
        ImagePipeline_AUTO_CROPPING = c.auto_crop;
        ImagePipeline_IMAGEMODE_EN = c.image_mode;
        kemu_raise_image(1u << c.bit);
        EXPECT_EQ(iTopLineNo_queue_write_ptr, c.line_side == 0 ? 1 : 0);
        EXPECT_EQ(iBtmLineNo_queue_write_ptr, c.line_side == 1 ? 1 : 0);
        if (c.line_side >= 0) {
            EXPECT_EQ((c.line_side ? iBtmLineNo_queue : iTopLineNo_queue)[0],
                      3600 + (c.line_side ? kBottom : 0));
        }
        // The register holds 100 for the top and 612 for the bottom, and the start point is 2
        // less: 98 or 610. The marker 12345 means that the point was not taken.
        EXPECT_EQ(SP_TOP_L_Y1, c.point_side == 0 ? 98 : 12345);
        EXPECT_EQ(SP_BTM_L_Y1, c.point_side == 1 ? 98 + static_cast<s32>(kBottom) : 12345);
    }
}

// ============================================================================================
// Crop write and the per-page results
// ============================================================================================

TEST_F(DeskewCrop, CropWriteClosingAPageMovesTheResultSlotAndPageCounter) {
    struct Case {
        const char* what;
        // Only the value 1 in the page-done byte closes a page; 2 is treated like 0.
        u8 page_done, result;
        // The stored result is cleared only when the closing record also reports a failed crop,
        // while slot and page counter move on for any closing record.
        bool cleared, moved;
    } cases[] = {
        {"closing, failed crop", 1, 5, true, true},
        {"closing, crop ok", 1, 0, false, true},
        {"part of a long page", 0, 5, false, false},
        {"page-done byte 2", 2, 5, false, false},
    };
    for (u8 side : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(side ? "bottom: " : "top: ") + c.what);
            u8* results = side ? iBtmAutoXResultInfo : iTopAutoXResultInfo;
            u8& slot = side ? iBtmAutoXResultAutoCropWtCount : iTopAutoXResultAutoCropWtCount;
            u32& page = side ? PageIndexBOTTOM : PageIndexTOP;
            u8& finish = side ? iCropCalFinish_BOTTOM : iCropCalFinish_TOP;
            // The last slot: a closing record must bring the index back to 0, not to 100, which
            // would point past the results.
            slot = 99;
            page = 7;
            results[99] = 0x13;
            finish = 0;
            ImagePipeline_AUTO_CROPPING = 1;
            ImagePipeline_LONG_PAGE_MODE_EN = 0;
            iIsWithPAProcess = 0;
            Bytes r(KEZ_CROP_RECORD_SIZE, 0);
            r[207] = c.page_done;
            r[179] = c.result;
            // Offset 120 is the value for window field 420, so "420=77" in the log proves that
            // this record was programmed.
            put(r, 120, 4, 77);
            watch_window();
            crop_write(side, r);
            EXPECT_EQ(results[99], c.cleared ? 0 : 0x13);
            EXPECT_EQ(slot, c.moved ? 0 : 99);
            EXPECT_EQ(page, c.moved ? 8u : 7u);
            // The deskew programming follows in every case.
            EXPECT_EQ(finish, 1);
            const Seq w = window_writes();
            EXPECT_NE(std::find(w.begin(), w.end(), "420=77"), w.end()) << join(w);
        }
    }
}

TEST_F(DeskewCrop, CropWriteWithoutAutoCropProgramsFromTheLineNumber) {
    ImagePipeline_AUTO_CROPPING = 0;
    m_ScanInfo->byMiscOptions = 0;
    ScanLineNumber_Target = 3510;
    ScanYOffsetLineNumber = 50;
    // The write takes its line number from the queue, so one has to be queued first, as the
    // crop-done interrupt does.
    kemu_reg_set(ip(0x1D8), 3600);
    kezbsp_add_LineNo_queue(0);
    Bytes r(KEZ_CROP_RECORD_SIZE, 0);
    r[207] = 1;
    watch_window();
    crop_write(0, r);
    // With auto crop off, the zero window words of the record are ignored. The target gives 3510 -
    // 1 = 3509 and the queued line number gives 3600 - 50 - 1 = 3549.
    EXPECT_EQ(join(window_writes()), "418H=3509 410H=3509 43C=3549 S18 S16");
    // This path raises no finish flag and queues no crop result, yet the closing record still
    // moves the page counter.
    EXPECT_EQ(iCropCalFinish_TOP, 0);
    EXPECT_EQ(iTopCropResult_queue_wr_ptr, 0);
    EXPECT_EQ(PageIndexTOP, 1u);
}

TEST_F(DeskewCrop, CommandsThatCannotReadOrAllocateTheirRecordDoNothing) {
    const long live = kemu_kmalloc_live();
    ImagePipeline_AUTO_CROPPING = 1;
    // A slot other than 0 and a closing record with a failed result: had the command gone on, the
    // slot, page counter, finish flag and window would all have changed.
    iTopAutoXResultAutoCropWtCount = 4;
    Bytes r(KEZ_CROP_RECORD_SIZE, 0);
    r[207] = 1;
    r[179] = 5;
    Bytes ocr(KEZ_OCR_RECORD_SIZE, 0);
    ocr[18] = 3;
    struct Case {
        const char* what;
        bool bad_copy;
    } cases[] = {{"user copy fails", true}, {"no memory", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kemu_printk_clear();
        watch_window();
        // The failing allocation is armed again before each command, since each is expected to
        // fail at its own first allocation. The mark on user memory stays until
        // kemu_user_clear_bad.
        if (c.bad_copy) kemu_user_mark_bad(r.data(), r.size()); else kemu_kmalloc_fail_at(1);
        crop_write(0, r);
        if (c.bad_copy) kemu_user_mark_bad(ocr.data(), ocr.size()); else kemu_kmalloc_fail_at(1);
        EXPECT_EQ(cmd(88, ocr.data()), 1);
        kemu_user_clear_bad();
        // One error for the crop write and one for the OCR result. Both commands still return 1,
        // so the caller learns of the failure only from the log.
        EXPECT_EQ(logged("f:error-"), 2u);
        EXPECT_TRUE(window_writes().empty());
        EXPECT_EQ(iTopAutoXResultAutoCropWtCount, 4);
        EXPECT_EQ(PageIndexTOP, 0u);
        EXPECT_EQ(iCropCalFinish_TOP, 0);
        EXPECT_EQ(iTopCropResult_queue_wr_ptr, 0);
        EXPECT_EQ(iOCRCalFinish_TOP, 0);
        EXPECT_EQ(iOCR_RESULT_TOP, 0);
    }
    // Reads without memory give nothing and move no queue.
    add_CropInfo_queue(0);
    for (unsigned c : {80u, 86u, 92u}) {
        SCOPED_TRACE(c);
        Bytes out(KEZ_CROP_RECORD_SIZE, 0xEE);
        kemu_printk_clear();
        kemu_kmalloc_fail_at(1);
        EXPECT_EQ(cmd(c, out.data()), 1);
        EXPECT_EQ(out, Bytes(KEZ_CROP_RECORD_SIZE, 0xEE));
        EXPECT_EQ(logged("f:error-"), 1u);
    }
    EXPECT_EQ(iTopCropInfo_queue_read_ptr, 0);
    EXPECT_EQ(iTopPAInfo_queue_read_ptr, 0);
    // The baseline was taken before the first command, so this covers the paths where the
    // allocation succeeded and the copy from user memory failed.
    EXPECT_EQ(kemu_kmalloc_live(), live) << "every record freed";
}

// ============================================================================================
// Request flags, OCR and flatbed records
// ============================================================================================

TEST_F(DeskewCrop, ReadyCommandsReportTheRequestFlagOfTheirSide) {
    struct Case {
        unsigned cmd;
        u8* flag;
    } cases[] = {{84, &iCropCalStart_TOP}, {85, &iCropCalStart_BOTTOM},
                 {90, &iOCRCalStart_TOP}, {91, &iOCRCalStart_BOTTOM}};
    for (const Case& c : cases) {
        // Only the value 1 counts as a request; 2 must be reported as 0, not as true.
        for (u8 v : {0, 1, 2}) {
            // The other three flags are cleared so that a command looking at the wrong side or
            // stage would report 0 where 1 is expected.
            iCropCalStart_TOP = iCropCalStart_BOTTOM = iOCRCalStart_TOP = iOCRCalStart_BOTTOM = 0;
            *c.flag = v;
            EXPECT_EQ(out32(c.cmd), v == 1 ? 1u : 0u) << c.cmd << " flag " << int(v);
        }
    }
}

TEST_F(DeskewCrop, OcrRecordAndResult) {
    for (u8 side : {0, 1}) {
        SCOPED_TRACE(side ? "bottom" : "top");
        auto& pa = side ? iBtmPAInfo_queue : iTopPAInfo_queue;
        u8& rd = side ? iBtmPAInfo_queue_read_ptr : iTopPAInfo_queue_read_ptr;
        // Starts at the last slot of the queue, so one read checks both the entry and the wrap of
        // the index.
        rd = 39;
        const u8 entry[9] = {0x10, 0x01, 0x20, 0x02, 0x30, 0x03, 0x40, 0x04, 0x03};
        std::memcpy(pa[39], entry, 9);
        kemu_reg_set(ip(0x594), 0xBEEF1234);
        kemu_reg_set(ip(kBottom + 0x594), 0x11112222);  // the bottom reads the same register
        iBuf6BaseAddr = 0x01234568;
        Bytes r(KEZ_OCR_RECORD_SIZE, 0xEE);
        EXPECT_EQ(cmd(86 + side, r.data()), 1);
        // The first eight bytes of the entry come first, then register 0x594 and the buffer
        // address with the lowest byte first. The ninth byte of the entry goes to offset 19.
        const Bytes expect = {0x10, 0x01, 0x20, 0x02, 0x30, 0x03, 0x40, 0x04, 0x34, 0x12,
                              0xEF, 0xBE, 0x68, 0x45, 0x23, 0x01, 0,    0,    0,    0x03};
        EXPECT_EQ(r, expect);
        EXPECT_EQ(rd, 0) << "39 wraps to 0";

        Bytes in(KEZ_OCR_RECORD_SIZE, 0);
        // Offset 18, zero when the record is read, carries the result when it is written back.
        in[18] = 2;
        EXPECT_EQ(cmd(88 + side, in.data()), 1);
        EXPECT_EQ(side ? iOCR_RESULT_BOTTOM : iOCR_RESULT_TOP, 2);
        EXPECT_EQ(side ? iOCRCalFinish_BOTTOM : iOCRCalFinish_TOP, 1);
        // The top runs first and its result 2 is still there when the bottom is checked. In the
        // first pass the bottom's result must still be 0.
        EXPECT_EQ(side ? iOCR_RESULT_TOP : iOCR_RESULT_BOTTOM, side ? 2 : 0);
    }
}

TEST_F(DeskewCrop, OcrReadBeforeItsEntryLeavesTheNextPagePaired) {
    auto box = [](u8 page) {
        Bytes e(9, 0);
        e[0] = page;
        // The ninth byte, returned at offset 19 of the OCR record, is 1 for odd pages and 0 for
        // even ones.
        e[8] = page & 1;
        return e;
    };
    // The writer of the page-analysis entries, one per page.
    auto analyse = [&](u8 page) {
        // The temporary vector lives until the end of this statement, long enough for memcpy to
        // read from it.
        std::memcpy(iTopPAInfo_queue[iTopPAInfo_queue_write_ptr], box(page).data(), 9);
        iTopPAInfo_queue_write_ptr = (iTopPAInfo_queue_write_ptr + 1) % KEZ_SIDE_QUEUE_LEN;
    };
    auto ocr = [&] {
        Bytes r(KEZ_OCR_RECORD_SIZE, 0);
        EXPECT_EQ(cmd(86, r.data()), 1);
        return r;
    };
    std::memset(iTopPAInfo_queue, 0, sizeof iTopPAInfo_queue);
    // The read finds slot 0 empty but moves the index to 1 all the same. Page 1's entry then goes
    // unread into slot 0, and page 2 is read from slot 1, its own. If an empty read left the index
    // alone, each later page would get the entry of the page before.
    EXPECT_EQ(ocr()[0], 0) << "page 1 read before its entry";
    analyse(1);
    analyse(2);
    EXPECT_EQ(ocr()[0], 2) << "page 2 gets its own entry";
    EXPECT_EQ(ocr()[0], 0) << "and page 3 is again read before its entry";
    analyse(3);
    analyse(4);
    // The index now stands at 3, past the slot that page 3 was written to afterwards, so this read
    // returns page 4.
    const Bytes r = ocr();
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(r[19], 0);
    EXPECT_EQ(kemu_printk_text(), std::string()) << "the OCR read reports nothing";
}

TEST_F(DeskewCrop, FlatbedCropRecordAndFinish) {
    struct Case {
        // The line count is 3510 at 300 dpi and grows with the resolution, to 7020 at 600 and
        // 14040 at 1200. The other two resolutions get the 300 dpi value and not one scaled down.
        u16 dpi, lines;
    } cases[] = {{300, 3510}, {600, 7020}, {1200, 14040}, {150, 3510}, {200, 3510}};
    // The mark is in the high half of the argument; 0x7777 in the low half must not show up in the
    // record.
    ASSERT_EQ(cmd(6, (20ul << 16) | 0x7777), 1);  // the reference mark at X 20
    // Only the low 17 bits belong to the value, and 0x1ABCD uses the highest of them, so a 16-bit
    // mask would be noticed. The next register keeps its low 30 bits.
    kemu_reg_set(ip(0x2C8), 0xFFFE0000 | 0x1ABCD);
    kemu_reg_set(ip(0x248), 0xC0000000 | 0x12345678);
    iBuf1BaseAddrBottom = 0x00C01234;
    for (const Case& c : cases) {
        ScanXResolution = c.dpi;
        Bytes r(KEZ_FBCROP_RECORD_SIZE, 0xEE);
        EXPECT_EQ(cmd(92, r.data()), 1);
        // Bytes 4 and 5 are not set below and must come back as zero, not as the filler.
        Bytes expect(KEZ_FBCROP_RECORD_SIZE, 0);
        put(expect, 0, 2, 20);
        put(expect, 2, 2, c.lines);
        put(expect, 6, 4, 0x1ABCD);
        put(expect, 10, 4, 0x00C01234);
        put(expect, 14, 4, 0x12345678);
        EXPECT_EQ(r, expect) << c.dpi << " dpi";
    }
    iCropCalFinish_TOP = iCropCalFinish_BOTTOM = 0;
    EXPECT_EQ(cmd(93), 1);
    // The flatbed page counts as a bottom page: command 93 takes no side and raises only the
    // bottom's flag.
    EXPECT_EQ(iCropCalFinish_BOTTOM, 1);
    EXPECT_EQ(iCropCalFinish_TOP, 0);
}

// ============================================================================================
// The window from the scan window
// ============================================================================================

struct DskCase {
    const char* what;
    u8 side;
    u8 mode;
    u16 dpi;
    u32 x, w;
    u16 top_x, btm_x, mark;
    // F is the expected start pixel for field 420, and E the expected end for 418L and 410L.
    u32 F, E;
};

TEST_F(DeskewCrop, SetDskstrbWithoutAutoDeskew) {
    // The line width W is 2592 pixels at 300 dpi, 5184 at 600 and 10368 at 1200. The bottom starts
    // at W - (x + w) less its offset, not below 0: 2592 - 2550 - 30 = 12. On the flatbed the mark
    // replaces the offset, scaled from 300 dpi: 5184 - 5100 - 20 * 2 = 44, and 10368 - 10100 - 20
    // * 4 = 188.
    const DskCase cases[] = {
        {"300 dpi feeder top", 0, 4, 300, 0, 2550, 40, 30, 0, 40, 2549},
        {"300 dpi feeder bottom", 1, 4, 300, 0, 2550, 40, 30, 0, 12, 2549},
        {"600 dpi flatbed bottom", 1, 0, 600, 100, 5000, 0, 999, 20, 44, 4999},
        {"1200 dpi flatbed bottom", 1, 0, 1200, 100, 10000, 0, 999, 20, 188, 9999},
        {"300 dpi flatbed bottom", 1, 0, 300, 0, 2550, 0, 999, 20, 22, 2549},
        {"x + w = W", 0, 4, 300, 42, 2550, 40, 30, 0, 0, 2592},
        {"x + w above W", 1, 4, 600, 200, 5000, 40, 30, 0, 0, 5184},
        {"bottom below pixel 0", 1, 4, 300, 0, 2550, 0, 100, 0, 0, 2549},
        {"another resolution", 0, 4, 200, 10, 1000, 40, 30, 0, 0, 0},
        {"any side but 0 is the bottom", 5, 6, 300, 0, 2550, 40, 30, 0, 12, 2549},
    };
    for (const DskCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScanMode = c.mode;
        ScanXResolution = c.dpi;
        ScanXOffsetPixelNumber = c.x;
        m_ScanInfo->ScanWindow.xExtent = c.w;
        iTop_XOffset = c.top_x;
        // The flatbed cases set this to 999, a value that would push the start down to 0 if the
        // driver used it there.
        iBtm_XOffset = c.btm_x;
        iRefMarkPosX = c.mark;
        ScanYOffsetLineNumber = 50;
        ScanLineNumber_Target = 3510;
        ScanImagePipeLinePixel_Target = 2480;
        ImagePipeline_AUTO_DESKEW = 0;
        watch_window();
        kez_scanflow_set_dskstrb(c.side);
        // Field 434 is w - 1 in each case, even where the end in 418L is set to W instead.
        const std::string F = std::to_string(c.F), E = std::to_string(c.E),
                          w1 = std::to_string(c.w - 1);
        EXPECT_EQ(join(window_writes()),
                  "420=" + F + " 424=" + (c.mode ? "50" : "0") + " 414L=0 414H=0 418L=" + E +
                      " 410L=" + E + " 418H=3509 410H=3509 430=0 438=0 434=" + w1 +
                      " 43C=3509 504=2480 S18 S16 S17 S15");
    }
}

TEST_F(DeskewCrop, SetDskstrbWithAutoDeskewLoadsOnlyTheStart) {
    struct Case {
        const char* what;
        u8 crop, overlay, carrier, overscan;
        const char* expect;
    } cases[] = {
        {"deskew only", 0, 0, 0, 0,
         "420=40 424=50 414L=0 414H=0 418L=2549 410L=2549 430=0 438=131022 434=2549 504=2480 "
         "S17 S15"},
        {"with auto crop", 1, 0, 0, 0,
         "420=40 424=50 414L=0 414H=0 418L=2549 410L=2549 430=0 438=131022 434=2549 S17 S15"},
        {"carrier sheet", 1, 0, 1, 0,
         "420=40 424=77 414L=0 414H=0 418L=2549 410L=2549 430=0 438=131022 434=2549 S17 S15"},
        {"over-DRAM manual crop", 1, 1, 0, 0,
         "420=40 424=50 414L=0 414H=0 418L=2549 410L=2549 430=0 438=131022 434=2549 504=2480 "
         "418H=3299 410H=3299 43C=3299 S17 S15"},
        {"over-DRAM manual crop with overscan", 1, 1, 0, 1,
         "420=40 424=50 414L=0 414H=0 418L=2549 410L=2549 430=0 438=131022 434=2549 504=2480 "
         "418H=3319 410H=3319 43C=3319 S17 S15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanMode = 4;
        ScanXResolution = 300;
        ScanXOffsetPixelNumber = 0;
        m_ScanInfo->ScanWindow.xExtent = 2550;
        m_ScanInfo->ScanWindow.yExtent = 3300;
        m_ScanInfo->byMiscOptions = c.overscan ? KEZ_MISC_OVERSCAN : 0;
        m_ScanInfo->byOverScanLines = 10;
        iTop_XOffset = 40;
        ScanYOffsetLineNumber = 50;  // -50 in 17 bits is 131022
        iCarrierSheet_YOffset = 77;
        ScanLineNumber_Target = 3510;
        ScanImagePipeLinePixel_Target = 2480;
        ImagePipeline_AUTO_DESKEW = 1;
        ImagePipeline_AUTO_CROPPING = c.crop;
        ImagePipelineTest_OVERLAY_DRAM_MANUALCROP = c.overlay;
        ImagePipelineTest_CARRIER_SHEET_SCAN = c.carrier;
        watch_window();
        kez_scanflow_set_dskstrb(0);
        EXPECT_EQ(join(window_writes()), c.expect);
    }
}

// ============================================================================================
// The window from a crop record
// ============================================================================================

// A crop record whose window words are all different from each other.
Bytes deskew_record(u8 page_done, u8 result) {
    Bytes r(KEZ_CROP_RECORD_SIZE, 0);
    // Since no two words are equal, a value in the wrong register can be traced to its record
    // offset: 121 stands at offset 120 and 3157 at 156.
    put(r, 96, 2, 11);
    put(r, 98, 2, 12);
    put(r, 112, 4, 2001);
    put(r, 116, 4, 3001);
    put(r, 120, 4, 121);
    put(r, 124, 4, 125);
    put(r, 128, 4, 129);
    put(r, 132, 4, 133);
    put(r, 136, 4, 2137);
    put(r, 140, 4, 3141);
    put(r, 144, 4, 145);
    put(r, 148, 4, 149);
    put(r, 152, 4, 153);
    put(r, 156, 4, 3157);
    put(r, 160, 4, 161);  // not used by the driver
    put(r, 164, 4, 2480);
    put(r, 168, 4, 169);
    put(r, 172, 4, 173);
    r[179] = result;
    r[207] = page_done;
    return r;
}

// The fields that are strobed by S17 and S15. They are kept apart from kEnd because the driver may
// load the two groups from different records or at different times.
const std::string kStart =
    "408L=11 408H=12 420=121 424=125 414L=129 414H=133 418L=2137 410L=2001 430=145 438=149 "
    "434=153 504=2480 508=169 534=173";
// The last lines of the page, strobed by S18 and S16. This is the group that is put off while page
// analysis is busy.
const std::string kEnd = "418H=3141 410H=3001 43C=3157";

TEST_F(DeskewCrop, CalDeskewAngleFromTheLineNumber) {
    struct Case {
        const char* what;
        u16 line;
        u8 overscan;
        const char* expect;
    } cases[] = {
        {"line 3600, y offset 50", 3600, 0, "418H=3509 410H=3509 43C=3549 S18 S16"},
        {"with overscan", 3600, 1, "418H=3529 410H=3529 43C=3549 S18 S16"},
        {"a line before the y offset", 20, 0, "418H=3509 410H=3509 43C=0 S18 S16"},
    };
    for (u8 side : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(side ? "bottom: " : "top: ") + c.what);
            ScanLineNumber_Target = 3510;
            ScanYOffsetLineNumber = 50;
            m_ScanInfo->byMiscOptions = c.overscan ? KEZ_MISC_OVERSCAN : 0;
            m_ScanInfo->byOverScanLines = 10;
            kemu_reg_set(ip(side ? 0x3D8 : 0x1D8), c.line);
            // Each call of cal_DeskewAngle takes one line number from the queue, so each case
            // supplies exactly one.
            kezbsp_add_LineNo_queue(side);
            watch_window();
            cal_DeskewAngle(side, 0);
            EXPECT_EQ(join(window_writes()), c.expect);
            EXPECT_EQ(iCropCalFinish_TOP + iCropCalFinish_BOTTOM, 0);
            EXPECT_EQ(iTopCropResult_queue_wr_ptr + iBtmCropResult_queue_wr_ptr, 0);
        }
    }
}

TEST_F(DeskewCrop, CalDeskewAngleFromACropRecord) {
    struct Case {
        const char* what;
        u8 pa, pa_ready, double_width;
        std::string expect;
        // Page counts of the start and the end strobes, kept only with page analysis. They differ
        // by one while an end is deferred.
        u16 ac, bd;
        u8 deferred;
        u32 buf2;
    } cases[] = {
        {"no page analysis", 0, 0, 0, kStart + " " + kEnd + " S18 S16 S17 S15", 0, 0, 0, 1},
        {"double width", 0, 0, 1,
         "408L=11 408H=12 420=121 424=125 414L=129 414H=133 418L=2137 410L=2001 430=145 "
         "438=149 434=153 504=4960 508=169 534=173 " + kEnd + " S18 S16 S17 S15",
         0, 0, 0, 1},
        {"page analysis ready", 1, 1, 0, kStart + " " + kEnd + " S18 S16 S17 S15", 1, 1, 0, 0},
        {"page analysis busy: the end deferred", 1, 0, 0, kStart + " S17 S15", 1, 0, 1, 0},
    };
    for (u8 side : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(side ? "bottom: " : "top: ") + c.what);
            ScanParam p = kez_test::default_scan();
            // A fresh intake for each case, because the counters, result index and deferred sets
            // below are compared with absolute values.
            ASSERT_EQ(cmd(33, &p), 1);
            ImagePipeline_AUTO_CROPPING = 1;
            ImagePipeline_LONG_PAGE_MODE_EN = 0;
            iIsWithPAProcess = c.pa;
            bIsPAWrapperInitDone = c.pa_ready;
            m_ScaleInfo->byDoubleWidth = c.double_width;
            // A value unlike the record's shows that the crop write stores the 2480 from offset
            // 164. Double width doubles only what goes into field 504, 2 * 2480 = 4960.
            ScanImagePipeLinePixel_Target = 1;
            watch_window();
            crop_write(side, deskew_record(1, 9));
            EXPECT_EQ(join(window_writes()), c.expect);
            EXPECT_EQ(ScanImagePipeLinePixel_Target, 2480u) << "never doubled";
            EXPECT_EQ(uSetStrbACPageNum, c.ac);
            EXPECT_EQ(uSetStrbBDPageNum, c.bd);
            // With page analysis the ready flag is used up by the page; a later page finds it busy
            // until it is raised again.
            EXPECT_EQ(bIsPAWrapperInitDone, c.pa ? 0 : c.pa_ready);
            EXPECT_EQ(iStrbBDInfo_queue_wr_ptr, c.deferred);
            if (c.deferred) {
                // A deferred set holds the values for 410H, 418H and 43C, in this order.
                EXPECT_EQ(mStrbBDInfo[0][0], 3001u);
                EXPECT_EQ(mStrbBDInfo[0][1], 3141u);
                EXPECT_EQ(mStrbBDInfo[0][2], 3157u);
            }
            // Without page analysis the crop write counts the buffer 2 page itself; with it the
            // count stays unchanged here.
            EXPECT_EQ(iBuf2WriteDoneNumber, c.buf2);
            EXPECT_EQ(side ? iBtmCropResult_queue_wr_ptr : iTopCropResult_queue_wr_ptr, 1);
            EXPECT_EQ((side ? iBtmCropResult_queue : iTopCropResult_queue)[0], 9);
            EXPECT_EQ(side ? iCropCalFinish_BOTTOM : iCropCalFinish_TOP, 1);
            EXPECT_EQ(side ? iCropCalFinish_TOP : iCropCalFinish_BOTTOM, 0);
        }
    }
}

TEST_F(DeskewCrop, DeferredEndSetsAndResultsWrapWithoutOverflowCheck) {
    ImagePipeline_AUTO_CROPPING = 1;
    iIsWithPAProcess = 1;
    bIsPAWrapperInitDone = 0;
    // One record more than the 40 slots. With page analysis busy, each of them defers its end and
    // queues a result, so both queues wrap once.
    for (unsigned k = 0; k < 41; k++) {
        Bytes r = deskew_record(1, static_cast<u8>(k));
        put(r, 116, 4, 5000 + k);
        crop_write(0, r);
    }
    // 41 entries leave the index at 1. The page count below does not wrap with the queues and
    // reaches 41.
    EXPECT_EQ(iStrbBDInfo_queue_wr_ptr, 1);
    EXPECT_EQ(mStrbBDInfo[0][0], 5040u) << "the 41st overwrote the oldest";
    EXPECT_EQ(mStrbBDInfo[1][0], 5001u);
    EXPECT_EQ(iTopCropResult_queue_wr_ptr, 1);
    EXPECT_EQ(iTopCropResult_queue[0], 40);
    EXPECT_EQ(uSetStrbACPageNum, 41);
    EXPECT_EQ(logged("f:error-"), 0u);
}

TEST_F(DeskewCrop, LongPageStartAndEndFromSeparateRecords) {
    struct Case {
        const char* what;
        u8 pa, overlay, skip;
        std::string first, closing;
        u32 buf2;
        u8 skip_after;
    } cases[] = {
        {"plain", 0, 0, 0, kStart + " S17 S15", kEnd + " S18 S16", 1, 0},
        {"page analysis", 1, 0, 0, kStart + " S17 S15", kEnd + " S18 S16", 0, 0},
        {"over-DRAM manual crop", 0, 1, 0, "", kEnd + " S18 S16", 1, 0},
        {"over-DRAM manual crop, end skipped", 0, 1, 1, "", "", 0, 0},
    };
    for (u8 side : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(side ? "bottom: " : "top: ") + c.what);
            ScanParam p = kez_test::default_scan();
            ASSERT_EQ(cmd(33, &p), 1);
            u8& finish = side ? iCropCalFinish_BOTTOM : iCropCalFinish_TOP;
            u8& results = side ? iBtmCropResult_queue_wr_ptr : iTopCropResult_queue_wr_ptr;
            u8& skip = side ? bOverDRAMBtmSkipStrbBD : bOverDRAMTopSkipStrbBD;
            ImagePipeline_AUTO_CROPPING = 1;
            ImagePipeline_LONG_PAGE_MODE_EN = 1;
            ImagePipelineTest_OVERLAY_DRAM_MANUALCROP = c.overlay;
            iIsWithPAProcess = c.pa;
            // With page analysis ready, the end is programmed at once and not deferred.
            bIsPAWrapperInitDone = 1;
            skip = c.skip;

            watch_window();
            crop_write(side, deskew_record(0, 7));
            EXPECT_EQ(join(window_writes()), c.first);
            // The flag remembers that the start has been loaded, so the closing record must not
            // load it again. It is cleared there for the next page.
            EXPECT_EQ(first_crop_intr_flag[side], 1);
            EXPECT_EQ(finish, 1);
            EXPECT_EQ(results, 0) << "no result for a part of a page";

            // Lowered by hand so that the closing record can be seen to raise it again; each
            // record is answered, not just each page.
            finish = 0;
            watch_window();
            crop_write(side, deskew_record(1, 8));
            EXPECT_EQ(join(window_writes()), c.closing);
            EXPECT_EQ(first_crop_intr_flag[side], 0);
            EXPECT_EQ(finish, 1);
            EXPECT_EQ(results, 1);
            EXPECT_EQ((side ? iBtmCropResult_queue : iTopCropResult_queue)[0], 8);
            EXPECT_EQ(iBuf2WriteDoneNumber, c.buf2);
            EXPECT_EQ(skip, c.skip_after);
            EXPECT_EQ(uSetStrbACPageNum, c.pa ? 1 : 0);
        }
    }
}

TEST_F(DeskewCrop, LongPageModeWithAWholePageInOneRecord) {
    struct Case {
        u8 pa;
        std::string expect;
        u32 buf2;
    } cases[] = {
        {0, kStart + " " + kEnd + " S18 S16 S17 S15", 1},
        {1, kEnd + " S18 S16 " + kStart + " S17 S15", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pa ? "page analysis" : "plain");
        ScanParam p = kez_test::default_scan();
        ASSERT_EQ(cmd(33, &p), 1);
        ImagePipeline_AUTO_CROPPING = 1;
        ImagePipeline_LONG_PAGE_MODE_EN = 1;
        iIsWithPAProcess = c.pa;
        bIsPAWrapperInitDone = 1;
        watch_window();
        crop_write(1, deskew_record(1, 0));
        EXPECT_EQ(join(window_writes()), c.expect);
        EXPECT_EQ(iBuf2WriteDoneNumber, c.buf2);
        EXPECT_EQ(iBtmCropResult_queue_wr_ptr, 1);
        EXPECT_EQ(iCropCalFinish_BOTTOM, 1);
        // The flag must not stay set, or the first record of the next page would be taken for a
        // continuation and its start left out.
        EXPECT_EQ(first_crop_intr_flag[1], 0);
    }
}

}  // namespace
