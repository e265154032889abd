// The shading step of command 38 (calibration jobs on the emulated shading engine, the CPU table
// arithmetic, the ordinary scan's table and correction set-up) and the auto page calibration.
#include "pipeline_fixture.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kemu/kemu_shading.h"

namespace kez_test {
namespace {

constexpr u32 kOneChannel = 2;
constexpr u32 kColour = 3;
// Feature bits of the record (dwImageProcess) and its test bits (dwPipelineTestBits).
constexpr u32 kShCorrect = 1u << 0;
constexpr u32 kCrEn = 1u << 6;
constexpr u32 kMultiPage = 1u << 16;
constexpr u32 kDramMode = 1u << 9;

const char* const kNoWgr = "f:error-Vantor does not support WGR mode!!";

// Runs the shading step through commands 33 and 38 and looks at three records of it: the register
// log, the list of jobs the emulated engine was started with, and the printk text. Since the
// driver stays loaded between tests, SetUp and TearDown put back the globals that would carry
// over.
class ShadingJobs : public PipelineStages {
protected:
    void SetUp() override {
        PipelineStages::SetUp();
        cmd(9);  // lines unmasked, so that a job's end reaches the scan tasklet
        u32 check = 0;
        ASSERT_EQ(cmd(4, &check), 1);  // the table SRAM's size
        // 0x5800 is 22528, counted like shading_dw_len in words. The 15552 words of a 600 dpi
        // colour table fit and the 31104 of 1200 dpi do not, which is what
        // CorrectionSetUpInSramOrDram builds on.
        ASSERT_EQ(iHW_SHADING_SRAM_SIZE, 0x5800u);
        // room for the image buffers of a duplex scan at 600 and 1200 dpi
        kernel_ddr_size = 256u << 20;
        image_buf_size = 256;
        cmd(32, 0ul);  // a USB client
        // The driver stays loaded: an earlier test's targets and check flags give way.
        targets(228, 228);
        aGGR_Check_Top = aGGR_Check_Btm = 0;
        kemu_log_clear();
        kemu_printk_clear();
    }
    // What the driver keeps across tests goes back to its load-time values for the tests after
    // these: the check flags command 54 reports, the pixel targets and the gains they gave.
    void TearDown() override {
        aGGR_Check_Top = aGGR_Check_Btm = 0;
        iTop_RPixelTarget = iTop_GPixelTarget = iBtm_RPixelTarget = iBtm_GPixelTarget = 228;
        iTop_BPixelTarget = iBtm_BPixelTarget = 227;
        for (u32* g : {&iTop_RPixelLineGain, &iTop_GPixelLineGain, &iTop_BPixelLineGain,
                       &iBtm_RPixelLineGain, &iBtm_GPixelLineGain, &iBtm_BPixelLineGain})
            *g = 0x8000;
        gFBMotorFeedingSpeedMode = 0;
        // The base class comes last, after the driver's own values are back.
        PipelineStages::TearDown();
    }
    static ScanParam job(u32 mode, u32 job, u32 res = 300, u8 type = kColour, u32 process = 0,
                         u32 test_bits = 0) {
        ScanParam p = scan(mode, job, process, test_bits, type);
        // Only the horizontal resolution changes, and the vertical one stays as the base record
        // has it.
        p.wXresolution = static_cast<u16>(res);  // the shading step's resolution
        return p;
    }
    // Command 33 and 38; the set-up must have been taken. The image buffers of a 1200 dpi scan
    // do not fit the emulated image buffer: for it the shading step runs alone after a 300 dpi
    // set-up.
    void run(ScanParam p) {
        const bool at_1200 = p.wXresolution == 1200;
        if (at_1200) p.wXresolution = 300;
        program(p);
        // A failed ASSERT leaves this helper, not the test that called it; the test goes on with
        // its own checks. The printk text is attached because it names the reason for a refusal.
        ASSERT_EQ(uScanParamRefusal, 0u) << kemu_printk_text();
        if (at_1200) {
            // The driver's global is overwritten after the 300 dpi set-up, and the step is then
            // called directly. The log is cleared in between, so the checks see the 1200 dpi
            // writes and not those of the first pass.
            ScanXResolution = 1200;
            kemu_log_clear();
            kez_imagepipe_hw_shading();
        }
    }
    // The writes to the shading-engine window among log entries [from, until), as (offset,
    // value).
    static std::vector<std::pair<u32, u32>> se_all_writes(size_t from = 0,
                                                          size_t until = ~size_t{0}) {
        std::vector<std::pair<u32, u32>> v;
        // The default end is the largest size_t, which the second condition cuts to the length of
        // the log. Offsets are relative to the start of the shading window, so tests can compare
        // them with literal register numbers.
        for (size_t i = from; i < until && i < kemu_log_count(); i++) {
            const kemu_access* a = kemu_log_at(i);
            if (a->write && a->phys >= sh(0) && a->phys < sh(SHADING_ENGINE_REGISTER_SIZE))
                v.emplace_back(a->phys - sh(0), a->value);
        }
        return v;
    }
    // Values written to shading-engine register off, in order.
    static std::vector<u32> se_writes(unsigned off) {
        std::vector<u32> v;
        for (const auto& [reg, value] : se_all_writes())
            if (reg == off) v.push_back(value);
        return v;
    }
    static u32 se(unsigned off) { return kemu_reg(sh(off)); }
    // Turns a byte offset in the image buffer into the address form that the engine's registers
    // hold. The reference areas go through the m_Shading_addr table instead and are named by their
    // index in it, so the two kinds of constant must not be mixed.
    static u32 word(u32 off) { return KEZ_DRAM_WORD(off); }
    static u32 ref_word(int k) { return KEZ_DRAM_WORD(m_Shading_addr[k]); }
    static u32* words(u32 off) { return reinterpret_cast<u32*>(image_buf + off); }
    static u32* ref_area(int k) { return words(m_Shading_addr[k]); }
    // Pixel targets through command 17 (bottom R, G, B at +88, top at +96).
    void targets(u16 top, u16 bottom) {
        // Each target is stored low byte first: 300, which is 0x012C, becomes 0x2C followed by
        // 0x01. One value is used for the three colours of a head.
        u8 rec[148] = {};
        for (int c = 0; c < 3; c++) {
            rec[88 + 2 * c] = static_cast<u8>(bottom);
            rec[89 + 2 * c] = static_cast<u8>(bottom >> 8);
            rec[96 + 2 * c] = static_cast<u8>(top);
            rec[97 + 2 * c] = static_cast<u8>(top >> 8);
        }
        ASSERT_EQ(cmd(17, rec), 1);
    }
    // The jobs started since start number from, as kind and head (0 top, 1 bottom).
    static std::vector<std::pair<kemu_shading_kind, int>> jobs(size_t from = 0) {
        std::vector<std::pair<kemu_shading_kind, int>> v;
        for (size_t i = from; i < kemu_shading_start_count(); i++) {
            // The head is not recorded as such. Two kinds of job carry it in bit 12 of SE+0x18;
            // for the others it follows from the area the job was started with, by comparison with
            // the bottom head's address.
            const kemu_shading_start* s = kemu_shading_start_at(i);
            int head;
            switch (s->kind) {
            case KEMU_SHADING_GNX:
            case KEMU_SHADING_APC: head = (s->se18 >> 12) & 1; break;
            case KEMU_SHADING_SAMPLE: head = s->spa == word(KEZ_SH_BTN_SPA); break;
            case KEMU_SHADING_FLAT: head = s->flat == word(KEZ_SH_BTN_FLAT); break;
            default: head = s->ggr == word(KEZ_SH_BTN_GGR); break;
            }
            v.emplace_back(s->kind, head);
        }
        return v;
    }
    // Whether the shading-engine writes of log entries [from, until) hold an engine reset.
    static bool engine_reset_in(size_t from, size_t until) {
        // A reset is four writes in this order with no other shading-engine write between them.
        // Writes to other windows may lie in between, since se_all_writes has dropped them.
        const std::vector<std::pair<u32, u32>> reset = {
            {0x18, 0x40}, {0x100, 4}, {0x18, 0}, {0x100, 0}};
        const std::vector<std::pair<u32, u32>> w = se_all_writes(from, until);
        return std::search(w.begin(), w.end(), reset.begin(), reset.end()) != w.end();
    }
    // An ordinary multi-page scan with shading correction, its calibration about to start.
    void scan_for_calibration(u32 mode, u32 res = 300, u8 type = kColour, u8 mps = 0,
                              u32 test_bits = 0) {
        // Multi-page mode and shading correction are both asked for, and the MPS mode is left to
        // the caller because it selects between working out gains and writing a new table.
        ScanParam p = job(mode, 0, res, type, kShCorrect | kMultiPage, test_bits);
        p.byMPSMode = mps;
        run(p);
        APC_RUNNING = 1;  // as the feed state machine sets it
        kemu_log_clear();
    }
    // The areas the calibration of a side (0 top, 1 bottom) programs; one flat area for both.
    static void expect_calibration_areas(int side) {
        EXPECT_EQ(se(0x110), word(side ? KEZ_SH_BTN_SPA : KEZ_SH_TOP_SPA));
        EXPECT_EQ(se(0x004), ref_word(side ? KEZ_SHA_BTN_GY : KEZ_SHA_TOP_GY));
        EXPECT_EQ(se(0x000), word(side ? KEZ_SH_BTN_GGR : KEZ_SH_TOP_GGR));
        EXPECT_EQ(se(0x00C), ref_word(side ? KEZ_SHA_BTN_BK : KEZ_SHA_TOP_BK));
        EXPECT_EQ(se(0x038), word(side ? KEZ_SH_BTN_WHBK : KEZ_SH_TOP_WHBK));
        EXPECT_EQ(se(0x034), word(side ? KEZ_SH_BTN_GYBK : KEZ_SH_TOP_GYBK));
        EXPECT_EQ(se(0x024), word(KEZ_SH_TOP_FLAT));
    }
    // The calibration job's end, as the scan supervisor takes it.
    void end_and_check() {
        // One tick delivers the due end of the job to the tasklet, which raises APC_Done_Flag. The
        // helper then plays the supervisor: it lowers the flag before the check, because in a
        // duplex scan the check starts the other side, whose end raises it again.
        kemu_tick(1);
        ASSERT_EQ(APC_Done_Flag, 1) << "the job's end reached the tasklet";
        APC_Done_Flag = 0;
        kez_imagepipe_AutoPageCalibrationCheck(APC_SIDE);
    }
    static int occurrences(const std::string& text) {
        std::string all = kemu_printk_text();
        int n = 0;
        // Restarts one character after the last hit, so that repeated messages are counted one by
        // one.
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) n++;
        return n;
    }
};

// ==========================================================================================
// Reference jobs and the automatic grey reference: sampling parameters and areas
// ==========================================================================================

TEST_F(ShadingJobs, ReferenceJobsProgramTheirSamplingAndAreas) {
    struct Row {
        const char* what;
        u32 job, mode;
        u8 type;
        std::vector<std::pair<u32, u32>> regs;  // register, value after command 38
    };
    // The high half of SE+0x104 is a count less one. Black in colour: 7776 / 48 - 1 = 161, or
    // 0xA1. Black in one channel: 2592 / 48 - 1 = 53. Grey in colour: 7776 / 4 - 1 = 1943, or
    // 0x797. With both heads together, the bottom areas go to SE+0x12C and 0x130.
    const std::vector<Row> rows = {
        {"black, both heads one after the other", 210, 4, kColour,
         {{0x124, 0x300000}, {0x104, 0x00A12F00}, {0x108, 0x0F}, {0x10C, 0x182000},
          {0x110, word(KEZ_SH_TOP_SPA)}, {0x0C, ref_word(KEZ_SHA_TOP_BK)}, {0x18, 0},
          {0x100, 0xC0000003}}},
        {"black, one channel", 210, 5, kOneChannel,
         {{0x104, (2592 / 48 - 1) << 16 | 0x2F00}, {0x100, 0xC0008003}}},
        {"grey, row 5 over P", 212, 4, kColour,
         {{0x124, 0x323000}, {0x104, 0x07970300}, {0x108, 15}, {0x10C, 0x22000},
          {0x04, ref_word(KEZ_SHA_TOP_GY)}, {0x100, 0xA0000001}}},
        {"grey, both heads together", 212, 7, kColour,
         {{0x110, word(KEZ_SH_TOP_SPA)}, {0x04, ref_word(KEZ_SHA_TOP_GY)},
          {0x12C, word(KEZ_SH_BTN_SPA)}, {0x130, ref_word(KEZ_SHA_BTN_GY)},
          {0x100, 0xA0010001}}},
        {"grey, bottom head alone", 212, 6, kColour,
         {{0x110, word(KEZ_SH_BTN_SPA)}, {0x04, ref_word(KEZ_SHA_BTN_GY)}, {0x18, 0x1000}}},
        {"white into the wh areas, row 13", 211, 4, kColour,
         {{0x124, 0x367}, {0x118, (7776 / 2 - 1) << 16 | 0x100}, {0x11C, 15},
          {0x120, 0x12000}, {0x08, ref_word(KEZ_SHA_TOP_WH)}, {0x100, 0x90000001}}},
        {"white into TOP wh_fb", 223, 4, kColour, {{0x08, word(KEZ_SH_TOP_WH_FB)}}},
        {"white, both heads: the bottom area whatever the flag", 223, 12, kColour,
         {{0x08, word(KEZ_SH_TOP_WH_FB)}, {0x130, ref_word(KEZ_SHA_BTN_WH)},
          {0x100, 0x90010001}}},
        {"white on the flatbed: the bottom head", 223, 0, kColour,
         {{0x110, word(KEZ_SH_BTN_SPA)}, {0x08, word(KEZ_SH_TOP_WH_FB)}, {0x18, 0x1000}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The sampling job's end is held back for good. Had command 38 waited for it, it would
        // have run into the time limit; it must return with the job started and its interrupt
        // still enabled.
        kemu_shading_delay(KEMU_SHADING_SAMPLE, KEMU_SHADING_NEVER);
        size_t before = kemu_shading_start_count();
        run(job(r.mode, r.job, 300, r.type));
        for (const auto& [reg, value] : r.regs)
            EXPECT_EQ(se(reg), value) << std::hex << "SE+0x" << reg;
        // Started and left to the scan: command 38 does not wait for it.
        ASSERT_EQ(kemu_shading_start_count(), before + 1);
        EXPECT_EQ(kemu_shading_start_at(before)->kind, KEMU_SHADING_SAMPLE);
        EXPECT_EQ(kemu_reg(sf(SF_IMAGE_INTR_ENB)) & 0x100000, 0x100000u);
        // The value is 1 for a calibration job. The ordinary scan further down has 2 in the same
        // field.
        EXPECT_EQ(field(0x00, 0x30), 1u);
    }
}

TEST_F(ShadingJobs, AutomaticGreyReferenceAt300DpiColour) {
    run(job(6, 220));
    EXPECT_EQ(se(0x124), 0x367u);
    // Block count and its reciprocal in 1/65536, rounded: (28 / 2 + 65536) / 28 = 2341.
    EXPECT_EQ(se(0x138), 28u << 16 | 2341);
    EXPECT_EQ(se(0x030), 7776u);
    EXPECT_EQ(se(0x118), 0x10100u);
    EXPECT_EQ(se(0x11C), 15u);
    EXPECT_EQ(se(0x120), 0x12000u);
    EXPECT_EQ(se(0x110), word(KEZ_SH_BTN_SPA));
    EXPECT_EQ(se(0x000), word(KEZ_SH_BTN_GGR));
    // control word, then the start
    const std::vector<u32> w = se_writes(0x100);
    // The control word is first written with the start bit clear and then again with bit 0 set.
    // The search wants the two writes next to each other, so nothing else may reach this register
    // in between.
    const std::vector<u32> start = {0x90000040, 0x90000041};
    EXPECT_NE(std::search(w.begin(), w.end(), start.begin(), start.end()), w.end());
    ASSERT_EQ(jobs().size(), 1u);
    // Unlike the reference jobs above, this one is waited for: its end has come before command 38
    // returns, because the result is checked there.
    EXPECT_EQ(kemu_shading_ends(), 1u);
}

TEST_F(ShadingJobs, AutomaticGreyReferenceCheck) {
    struct Row {
        u8 type;
        u16 r, g, b;
        u32 fails;
    };
    // A reading passes from 0x6000 to 0xA000, both included. With one channel only R is judged, so
    // 0xA000 passes even with G at 0xFFFF and B at 0. In colour, a single value outside the range
    // fails the check.
    const Row rows[] = {
        {kOneChannel, 0x5FFF, 0, 0, 1},      {kOneChannel, 0x6000, 0, 0, 0},
        {kOneChannel, 0xA000, 0xFFFF, 0, 0}, {kOneChannel, 0xA001, 0x8000, 0x8000, 1},
        {kColour, 0x8000, 0x8000, 0x8000, 0}, {kColour, 0x6000, 0xA000, 0x6000, 0},
        {kColour, 0x5FFF, 0x8000, 0x8000, 1}, {kColour, 0x8000, 0x5FFF, 0x8000, 1},
        {kColour, 0x8000, 0x8000, 0xA001, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << int(r.type) << std::hex << " R " << r.r
                                          << " G " << r.g << " B " << r.b);
        // The results are given to the emulated engine before the run, since the job starts and
        // ends inside command 38.
        kemu_shading_results(r.r, r.g, r.b);
        run(job(6, 220, 300, r.type));
        EXPECT_EQ(aGGR_Check_Btm, r.fails);
        EXPECT_EQ(out32(54), r.fails);
        // The readings are stored whether or not they pass, and a channel that was not judged is
        // stored with them.
        EXPECT_EQ(p_aGGR_BOTTOM[0], r.r);
        EXPECT_EQ(p_aGGR_BOTTOM[1], r.g);
        EXPECT_EQ(p_aGGR_BOTTOM[2], r.b);
        char line[64];
        snprintf(line, sizeof line, "BTM AGGR: %x, %x, %x\n", r.r, r.g, r.b);
        EXPECT_TRUE(kemu_printk_contains(line)) << kemu_printk_text();
    }
    // The top head's result is its own.
    kemu_shading_results(0x7000, 0x7100, 0x7200);
    run(job(5, 218));
    EXPECT_EQ(p_aGGR_TOP[0], 0x7000u);
    EXPECT_EQ(p_aGGR_TOP[2], 0x7200u);
    EXPECT_EQ(aGGR_Check_Top, 0u);
    EXPECT_TRUE(kemu_printk_contains("TOP AGGR: 7000, 7100, 7200\n"));
}

// ==========================================================================================
// The modes' job sequences
// ==========================================================================================

TEST_F(ShadingJobs, EachModeRunsItsJobsHeadByHead) {
    using K = kemu_shading_kind;
    const K ggr = KEMU_SHADING_GGR, agr = KEMU_SHADING_SAMPLE, poll = KEMU_SHADING_POLL,
            gnx = KEMU_SHADING_GNX, flat = KEMU_SHADING_FLAT;
    struct Row {
        u32 job, mode;
        std::vector<std::pair<K, int>> expect;
        int wgr_messages;
    };
    // In a duplex scan the kinds follow each other and each kind takes the top head first, except
    // in 221, where the poll of a head comes directly after its sample. Mode 5 has the top jobs
    // alone; mode 6 and the flatbed, mode 0, the bottom ones. 220 belongs to the bottom head and
    // leaves the top out even in duplex.
    const std::vector<Row> rows = {
        {221, 4,
         {{ggr, 0}, {ggr, 1}, {agr, 0}, {poll, 0}, {agr, 1}, {poll, 1}, {gnx, 0}, {gnx, 1}},
         0},
        {218, 4, {{ggr, 0}, {ggr, 1}, {agr, 0}, {agr, 1}, {gnx, 0}, {gnx, 1}}, 0},
        {218, 5, {{ggr, 0}, {agr, 0}, {gnx, 0}}, 0},
        {221, 6, {{ggr, 1}, {agr, 1}, {poll, 1}, {gnx, 1}}, 0},
        {220, 4, {{agr, 1}}, 0},
        {213, 4, {{ggr, 0}, {ggr, 1}, {flat, 0}, {flat, 1}, {gnx, 0}, {gnx, 1}}, 0},
        {216, 0, {{gnx, 1}}, 0},
        {217, 6, {{gnx, 1}}, 0},
        {216, 4, {{gnx, 0}, {gnx, 1}}, 0},
        {215, 4, {}, 0},
        {222, 4, {{gnx, 0}, {gnx, 1}}, 2},
        {226, 5, {{gnx, 0}}, 1},
        {226, 4, {{gnx, 0}, {gnx, 1}}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << r.job << " in scan mode " << r.mode);
        // Starts and ends are counted on from here, so jobs of earlier rows do not enter the
        // comparison.
        size_t from = kemu_shading_start_count();
        unsigned long ends = kemu_shading_ends();
        run(job(r.mode, r.job));
        EXPECT_EQ(jobs(from), r.expect);
        // every job was waited for up to its end, none given up
        EXPECT_EQ(kemu_shading_ends() - ends, r.expect.size());
        EXPECT_FALSE(kemu_printk_contains("did not end"));
        EXPECT_EQ(occurrences(kNoWgr), r.wgr_messages);
    }
}

TEST_F(ShadingJobs, Mode215WritesOnlyTheCommonPart) {
    run(job(4, 215));
    // Compared as the complete list, order and repeats included, so one more write to the engine
    // would fail the test. No job is started for this mode.
    const std::vector<std::pair<u32, u32>> common = {
        {0x18, 0}, {0x14C, 0}, {0x14C, 0}, {0x100, 0}, {0x150, 0}, {0x18, 0}};
    EXPECT_EQ(se_all_writes(), common);
    EXPECT_EQ(kemu_shading_start_count(), 0u);
}

TEST_F(ShadingJobs, GnxInputByMode) {
    struct Row {
        u32 job, mode;
        std::vector<u32> se08, se38, se00;  // writes of the references, wh-bk and ggr/flat areas
        u32 in_bits;                        // SE+0x18 bits 11, 5 and 4 at each start
    };
    const std::vector<Row> rows = {
        {216, 4, {ref_word(KEZ_SHA_TOP_WH), ref_word(KEZ_SHA_BTN_WH)}, {}, {}, 0x020},
        {226, 6, {word(KEZ_SH_TOP_WH_FB)}, {}, {}, 0x020},
        {217, 4, {}, {word(KEZ_SH_TOP_WHBK), word(KEZ_SH_BTN_WHBK)},
         {word(KEZ_SH_TOP_GGR), word(KEZ_SH_BTN_GGR)}, 0x810},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.job);
        size_t from = kemu_shading_start_count();
        // The white-reference modes point SE+0x08 at their input, once for each head in use. 217
        // takes the wh-bk tables through SE+0x38 and the ggr areas through SE+0x00 instead, and
        // the input bits change from 0x020 to 0x810.
        run(job(r.mode, r.job));
        EXPECT_EQ(se_writes(0x08), r.se08);
        EXPECT_EQ(se_writes(0x38), r.se38);
        std::vector<u32> se00 = se_writes(0x00);
        EXPECT_EQ(se00, r.se00);
        for (size_t i = from; i < kemu_shading_start_count(); i++)
            EXPECT_EQ(kemu_shading_start_at(i)->se18 & 0x830, r.in_bits);
    }
    // 213 takes the flat output as its input.
    size_t from = kemu_shading_start_count();
    run(job(5, 213));
    // The last job of 213 is the one that turns the flat result into a table, so its input address
    // must be the flat area and not the ggr area that 217 uses.
    ASSERT_EQ(jobs(from).back().first, KEMU_SHADING_GNX);
    EXPECT_EQ(kemu_shading_start_at(kemu_shading_start_count() - 1)->ggr, word(KEZ_SH_TOP_FLAT));
}

TEST_F(ShadingJobs, PixelTargetsGiveGainsAndTargetFields) {
    struct Row {
        u16 target;
        u32 gain, field;
    };
    // Up to 255 the target goes into its 8-bit field as it is, with a gain of 0x8000. Above that
    // the field stays at 255 and the gain takes over the rest: 300 * 32768 / 255 = 38550. At 510
    // the quotient would be 65536, one more than 16 bits hold, so it is capped at 0xFFFF.
    const Row rows[] = {
        {300, 38550, 255}, {228, 0x8000, 228}, {255, 0x8000, 255}, {256, 32896, 255},
        {509, 65407, 255}, {510, 0xFFFF, 255}, {600, 0xFFFF, 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.target);
        targets(r.target, r.target);
        run(job(4, 216));
        for (u32 g : {iTop_RPixelLineGain, iTop_GPixelLineGain, iTop_BPixelLineGain,
                      iBtm_RPixelLineGain, iBtm_GPixelLineGain, iBtm_BPixelLineGain})
            EXPECT_EQ(g, r.gain);
        // One value in three bytes, bits 8 to 31; the lowest byte stays 0.
        EXPECT_EQ(se(0x3C), r.field << 8 | r.field << 16 | r.field << 24);
        // The ordinary scan after it corrects with those gains.
        run(job(4, 0, 300, kColour, kShCorrect));
        // R lies in the high half of 0xFC and G in the low half of 0xF8. The bottom head has the
        // same registers 0x200 further on.
        EXPECT_EQ(field(0xFC, 0xFFFF0000), r.gain);
        EXPECT_EQ(field(0xF8, 0xFFFF), r.gain);
        EXPECT_EQ(field(0x2F8, 0xFFFF0000), r.gain);
    }
}

// ==========================================================================================
// Waits: the bound, signals
// ==========================================================================================

TEST_F(ShadingJobs, AJobWhoseEndNeverComesEndsAtTheBound) {
    struct Row {
        kemu_shading_kind kind;
        u32 job, mode;
        const char* message;
        u32 int_bit;
    };
    const Row rows[] = {
        {KEMU_SHADING_GNX, 216, 5, "f:error-gnx: the shading job did not end in 10 s", 0x800000},
        {KEMU_SHADING_GGR, 218, 5, "f:error-ggr: the shading job did not end in 10 s", 0x400000},
        {KEMU_SHADING_FLAT, 213, 5, "f:error-flat: the shading job did not end in 10 s", 0x200000},
        {KEMU_SHADING_SAMPLE, 220, 6, "f:error-BTM AGGR: the shading job did not end in 10 s",
         0x100000},
        {KEMU_SHADING_POLL, 221, 5, "f:error-ggr poll: the pass did not end in 10 s", 0x1000000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        // Delays stay set from row to row, so all the kinds get a short one before the row's own
        // kind is held back. Without this, the kind of the previous row would still never end.
        kemu_shading_delay(KEMU_SHADING_SAMPLE, 1);
        kemu_shading_delay(KEMU_SHADING_GNX, 1);
        kemu_shading_delay(KEMU_SHADING_GGR, 1);
        kemu_shading_delay(KEMU_SHADING_FLAT, 1);
        kemu_shading_delay(KEMU_SHADING_POLL, 1);
        kemu_shading_delay(r.kind, KEMU_SHADING_NEVER);
        unsigned long start = jiffies;
        unsigned long ends = kemu_shading_ends();
        size_t from = kemu_shading_start_count();
        run(job(r.mode, r.job));
        // The bound is measured in jiffies of the emulated clock: ten seconds at HZ ticks a
        // second.
        EXPECT_GE(jiffies - start, 10ul * HZ);
        EXPECT_TRUE(kemu_printk_contains(r.message)) << kemu_printk_text();
        EXPECT_EQ(kemu_printk_level(r.message), '6');
        EXPECT_EQ(kemu_reg(sf(SF_IMAGE_INTR_ENB)) & r.int_bit, 0u);
        // the one job without an end, given up with an engine reset before the next job
        size_t given_up = from;
        // Finds the first job of the row that has no end. The jobs before it are passed over
        // because they ended normally.
        while (given_up < kemu_shading_start_count() && kemu_shading_start_at(given_up)->ended)
            given_up++;
        ASSERT_LT(given_up, kemu_shading_start_count());
        EXPECT_EQ(kemu_shading_start_at(given_up)->kind, r.kind);
        // The reset has to come before the next job is started, so the search stops at that job's
        // position in the log. If the given-up job was the last one, the search runs to the end of
        // the log.
        size_t next = given_up + 1 < kemu_shading_start_count()
                          ? kemu_shading_start_at(given_up + 1)->log_at
                          : kemu_log_count();
        EXPECT_TRUE(engine_reset_in(kemu_shading_start_at(given_up)->log_at + 1, next));
        // the jobs after it still ran to their ends
        EXPECT_EQ(kemu_shading_ends() - ends, kemu_shading_start_count() - from - 1);
    }
}

TEST_F(ShadingJobs, AGreyReferenceWithoutItsEndIsAFailedCheck) {
    // Registers that would pass, never written by the engine this time.
    kemu_reg_set(sh(0x134), 0x8000);
    kemu_reg_set(sh(0x148), 0x80000000);
    kemu_reg_set(sh(0x14C), 0x80000000);
    // A mark for the last good result. The engine registers hold passing values too, so a driver
    // that read them in spite of the missing end would replace the mark and report success.
    p_aGGR_BOTTOM[0] = 0x7777;
    kemu_shading_delay(KEMU_SHADING_SAMPLE, KEMU_SHADING_NEVER);
    run(job(6, 220));
    EXPECT_EQ(aGGR_Check_Btm, 1u);
    EXPECT_EQ(out32(54), 1u);
    EXPECT_EQ(p_aGGR_BOTTOM[0], 0x7777u);  // the last good result stays

    // A signal that comes while the jobs run ends each wait at once, with the same verdict;
    // the jobs' late ends pass for no later job's.
    kemu_shading_delay(KEMU_SHADING_SAMPLE, 5);
    kemu_shading_delay(KEMU_SHADING_GGR, 3);
    kemu_set_block_callback(
        [](void*) {
            // Runs each time the driver blocks. The signal breaks off the wait, and the tick keeps
            // the clock going, so the ends of abandoned jobs still arrive, late and while other
            // jobs may be running.
            if (kemu_shading_start_count() > 0) kemu_raise_signal();
            kemu_tick(1);
        },
        nullptr);
    unsigned long start = jiffies;
    run(job(5, 218));
    kemu_set_block_callback(nullptr, nullptr);
    // Shorter than the bound, and with no message about a job that did not end: a signal is a
    // different way out from the time limit. The check counts as failed all the same, because no
    // result was read.
    EXPECT_LT(jiffies - start, 10ul * HZ);
    EXPECT_EQ(aGGR_Check_Top, 1u);
    EXPECT_FALSE(kemu_printk_contains("TOP AGGR:"));
    EXPECT_FALSE(kemu_printk_contains("did not end"));
    // The next calibration waits for its own jobs again.
    kemu_shading_results(0x8000, 0x8000, 0x8000);
    // Run with the callback removed and passing results. An end left over from the interrupted
    // jobs must not satisfy this wait early.
    run(job(5, 218));
    EXPECT_EQ(aGGR_Check_Top, 0u);
    EXPECT_TRUE(kemu_printk_contains("TOP AGGR: 8000, 8000, 8000"));
}

// ==========================================================================================
// CPU table arithmetic
// ==========================================================================================

constexpr u32 kSentinel = 0xA5A5A5A5;
// A table word holds two 16-bit values, so 300 dpi takes 7776 / 2 = 3888 words in colour and 2592
// / 2 = 1296 in one channel.
constexpr u32 kColourWords = 3888, kGreyWords = 1296;

void fill(u32* p, u32 n, u32 v) {
    for (u32 i = 0; i < n; i++) p[i] = v;
}

TEST_F(ShadingJobs, SubtractionBorrowsAcrossTheHalvesAndSavesAtItsOffsets) {
    struct Row {
        u8 type;
        u32 n, other_n;  // words of the table and of the other layout's
        u32 top_save, bottom_save, top_other, bottom_other;  // byte offsets in the save areas
    };
    // A save area holds both layouts of both heads without overlap. In bytes: colour top at 0,
    // one-channel top at 3888 * 4 = 15552, colour bottom at 15552 + 1296 * 4 = 20736, one-channel
    // bottom at 20736 + 15552 = 36288.
    const Row rows[] = {
        {kColour, kColourWords, kGreyWords, 0, 20736, 15552, 36288},
        {kOneChannel, kGreyWords, kColourWords, 15552, 36288, 0, 20736},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        for (u32 save : {KEZ_SH_WHBK_TBL_AREA, KEZ_SH_GYBK_TBL_AREA})
            fill(words(save), 0x30000 / 4, kSentinel);
        // One word more than the larger table, so the word just past the end can be checked in
        // either layout.
        fill(words(KEZ_SH_TOP_WHBK), kColourWords + 1, kSentinel);
        for (int k = 0; k < KEZ_SHA_AREAS; k++)
            for (u32 i = 0; i < kColourWords + 1; i++) ref_area(k)[i] = 0x10000u * (k + 1) + i;
        // The four words below replace the regular pattern at index 0, where the subtraction has
        // to borrow or wrap. The rest of the pattern gives each area its own high half, so a
        // mix-up of two areas changes the difference.
        ref_area(KEZ_SHA_TOP_BK)[0] = 0x00000001;
        ref_area(KEZ_SHA_TOP_WH)[0] = 0x00010000;  // the borrow crosses into the high half
        ref_area(KEZ_SHA_BTN_BK)[0] = 0x0000FFFF;
        ref_area(KEZ_SHA_BTN_GY)[0] = 0x00000000;  // wraps
        run(job(4, 219, 300, r.type));
        // The subtraction is done on whole 32-bit words: 0x00010000 - 1 gives 0x0000FFFF. Two
        // separate halves would have given 0x0001FFFF.
        EXPECT_EQ(words(KEZ_SH_TOP_WHBK)[0], 0x0000FFFFu);
        EXPECT_EQ(words(KEZ_SH_TOP_GYBK)[0], 0x00020000u - 1);
        // 0 - 0x0000FFFF wraps round modulo 2^32 to 0xFFFF0001.
        EXPECT_EQ(words(KEZ_SH_BTN_GYBK)[0], 0xFFFF0001u);
        EXPECT_EQ(words(KEZ_SH_TOP_WHBK)[r.n - 1], 0x20000u);
        EXPECT_EQ(words(KEZ_SH_BTN_WHBK)[r.n - 1], 0x20000u);
        EXPECT_EQ(words(KEZ_SH_TOP_WHBK)[r.n], kSentinel) << "n words only";
        for (const auto& [save, table] :
             {std::pair<u32, u32>{KEZ_SH_WHBK_TBL_AREA + r.top_save, KEZ_SH_TOP_WHBK},
              {KEZ_SH_GYBK_TBL_AREA + r.top_save, KEZ_SH_TOP_GYBK},
              {KEZ_SH_WHBK_TBL_AREA + r.bottom_save, KEZ_SH_BTN_WHBK},
              {KEZ_SH_GYBK_TBL_AREA + r.bottom_save, KEZ_SH_BTN_GYBK}}) {
            // The saved copy must equal the working table, and the word after it must still hold
            // the fill, since the next layout begins there.
            EXPECT_EQ(memcmp(image_buf + save, image_buf + table, 4 * r.n), 0) << std::hex << save;
            EXPECT_EQ(words(save)[r.n], kSentinel) << std::hex << save;
        }
        for (u32 other : {r.top_other, r.bottom_other})
            for (u32 save : {KEZ_SH_WHBK_TBL_AREA, KEZ_SH_GYBK_TBL_AREA}) {
                // First and last word of the other layout's place: saving a colour table must
                // leave the one-channel table alone, and the other way round.
                EXPECT_EQ(words(save + other)[0], kSentinel) << std::hex << save + other;
                EXPECT_EQ(words(save + other)[r.other_n - 1], kSentinel)
                    << std::hex << save + other;
            }
    }
    // Only the heads the mode uses.
    fill(words(KEZ_SH_BTN_WHBK), 4, kSentinel);
    // Mode 5 has no bottom head, so the bottom table keeps its fill.
    run(job(5, 219));
    EXPECT_EQ(words(KEZ_SH_BTN_WHBK)[0], kSentinel);
}

TEST_F(ShadingJobs, BottomTablesFromTheFlatbedWhite) {
    for (u32 i = 0; i < kColourWords + 1; i++) {
        // The top head's flatbed white is the input for the bottom tables. The values are chosen
        // so that the borrow shows in both results: 0x50000 - 1 = 0x4FFFF and 0x30000 - 1 =
        // 0x2FFFF.
        words(KEZ_SH_TOP_WH_FB)[i] = 0x00050000;
        ref_area(KEZ_SHA_BTN_BK)[i] = 0x00000001;
        ref_area(KEZ_SHA_BTN_GY)[i] = 0x00030000;
    }
    fill(words(KEZ_SH_BTN_WHBK), kColourWords + 1, kSentinel);
    fill(words(KEZ_SH_WHBK_TBL_AREA), 0x30000 / 4, kSentinel);
    run(job(5, 227));  // no bottom head: nothing
    EXPECT_EQ(words(KEZ_SH_BTN_WHBK)[0], kSentinel);
    run(job(6, 227));
    EXPECT_EQ(words(KEZ_SH_BTN_WHBK)[0], 0x0004FFFFu);
    EXPECT_EQ(words(KEZ_SH_BTN_WHBK)[kColourWords - 1], 0x0004FFFFu);
    EXPECT_EQ(words(KEZ_SH_BTN_WHBK)[kColourWords], kSentinel);
    EXPECT_EQ(words(KEZ_SH_BTN_GYBK)[0], 0x0002FFFFu);
    // 20736 is where job 219 saves the bottom colour table. Job 227 fills the working table and
    // leaves this place alone.
    EXPECT_EQ(words(KEZ_SH_WHBK_TBL_AREA + 20736)[0], kSentinel) << "no saved copy";
}

TEST_F(ShadingJobs, WhiteToWhiteRatioPerHalfWithZeroDivisors) {
    struct Row {
        u32 wh, bk, fb;  // area 5, area 3, TOP wh_fb
        u32 wwr;
    };
    // Each half is worked out alone, as (wh - bk) * 0x2000 / (fb - bk), so 0x2000 stands for 1.0.
    // The fourth row gives (3 - 1) / (5 - 1) = 0.5, or 0x1000. A divisor of 0 gives 0. In the
    // third row 0xFFFF * 0x2000 is 0x1FFFE000, of which the low 16 bits, 0xE000, remain.
    const Row rows[] = {
        {0x40002000, 0, 0x80000000, 0x10000000},    // low divisor 0: 0
        {0x00010001, 0, 0x00010002, 0x20001000},    // 1.0 and 0.5
        {0x0000FFFF, 0, 0x00000001, 0x0000E000},    // high divisor 0; quotient cut to 16 bits
        {0x00030003, 0x00010001, 0x00050005, 0x10001000},  // references minus black first
        {0, 0, 0, 0},
    };
    const u32 n = sizeof rows / sizeof rows[0];
    for (u32 i = 0; i < kColourWords; i++) {
        // The five rows repeat over the whole table, so the special cases turn up at both odd and
        // even positions and near the end.
        const Row& r = rows[i % n];
        ref_area(KEZ_SHA_BTN_WH)[i] = r.wh;
        ref_area(KEZ_SHA_BTN_BK)[i] = r.bk;
        words(KEZ_SH_TOP_WH_FB)[i] = r.fb;
    }
    words(KEZ_SH_TOP_WWR)[kColourWords] = kSentinel;
    run(job(4, 224));
    for (u32 i = 0; i < kColourWords; i++)
        ASSERT_EQ(words(KEZ_SH_TOP_WWR)[i], rows[i % n].wwr) << i;
    EXPECT_EQ(words(KEZ_SH_TOP_WWR)[kColourWords], kSentinel);
}

TEST_F(ShadingJobs, ScaleByTheRatioPerHalf) {
    struct Row {
        u32 wwr, v, out;
    };
    // Each half is multiplied by its ratio and shifted right by 13, the inverse of the 0x2000
    // scale: 0x8000 * 0x1000 >> 13 = 0x4000. In the second row the product shifted is 0x7FFF0, cut
    // to 0xFFF0 and not held at the maximum.
    const Row rows[] = {
        {0x20001000, 0x12348000, 0x12344000},  // x1.0 and x0.5
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFF0FFF0},  // (0xFFFF x 0xFFFF) >> 13 cut to 16 bits
        {0x40000000, 0x00010001, 0x00020000},
    };
    for (u32 i = 0; i < kColourWords; i++) {
        // The table is scaled in place, so the input is gone after the run; the expected values
        // come from the rows and not from a second read of it.
        words(KEZ_SH_TOP_WWR)[i] = rows[i % 3].wwr;
        words(KEZ_SH_BTN_WHBK)[i] = rows[i % 3].v;
    }
    words(KEZ_SH_BTN_WHBK)[kColourWords] = kSentinel;
    run(job(4, 225));
    for (u32 i = 0; i < kColourWords; i++)
        ASSERT_EQ(words(KEZ_SH_BTN_WHBK)[i], rows[i % 3].out) << i;
    EXPECT_EQ(words(KEZ_SH_BTN_WHBK)[kColourWords], kSentinel);
}

// ==========================================================================================
// The ordinary scan: table choice and shading correction
// ==========================================================================================

TEST_F(ShadingJobs, TableChoiceByResolutionSourceAndDataType) {
    struct Row {
        u32 mode, res;
        u8 type;
        u32 top, bottom, words;
    };
    // The flatbed and 1200 dpi use the calibrated GNX2 areas, with three words a pixel even for
    // one channel. The feeder's 300 and 600 dpi tables sit at fixed offsets, the bottom one
    // directly behind the top: 0x46000 + 31104 = 0x4D980. There the one-channel table has one word
    // a pixel, 10368 / 4 = 2592.
    const Row rows[] = {
        {6, 1200, kColour, KEZ_SH_TOP_GNX2, KEZ_SH_BTN_GNX2, 3 * 10368},
        {0, 300, kColour, KEZ_SH_TOP_GNX2, KEZ_SH_BTN_GNX2, 3 * 2592},
        {0, 600, kOneChannel, KEZ_SH_TOP_GNX2, KEZ_SH_BTN_GNX2, 3 * 5184},
        {4, 300, kColour, 0x46000, 0x4D980, 31104 / 4},
        {4, 600, kColour, 0x55300, 0x64600, 62208 / 4},
        {5, 300, kOneChannel, 0x73900, 0x76180, 10368 / 4},
        {6, 600, kOneChannel, 0x78A00, 0x7DB00, 20736 / 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.mode << " " << r.res << " " << int(r.type));
        run(job(r.mode, 0, r.res, r.type, kShCorrect));
        EXPECT_EQ(shading_addr - image_buf, static_cast<long>(r.top));
        EXPECT_EQ(shading_addr_bottom - image_buf, static_cast<long>(r.bottom));
        EXPECT_EQ(shading_dw_len, r.words);
        EXPECT_EQ(shading_dw_len_bottom, r.words);
        EXPECT_EQ(SEPixelNumber, r.res == 1200 ? 10368u : r.res == 600 ? 5184u : 2592u);
        EXPECT_FALSE(kemu_printk_contains("get_sh_tbl"));
    }
}

TEST_F(ShadingJobs, AMissingDescriptorLeavesOffsetAndLengthZero) {
    // A good table first, so that the zeros checked below are known to be written by the second
    // run and not left from the start.
    run(job(4, 0, 300, kColour, kShCorrect));
    ASSERT_NE(shading_dw_len, 0u);
    run(job(4, 0, 200, kColour, kShCorrect));  // a resolution without a table
    // Offset 0 means that the pointer equals the start of the image buffer; it is not null.
    EXPECT_EQ(shading_addr, image_buf);
    EXPECT_EQ(shading_addr_bottom, image_buf);
    EXPECT_EQ(shading_dw_len, 0u);
    EXPECT_EQ(shading_dw_len_bottom, 0u);
    EXPECT_TRUE(kemu_printk_contains("f:error-kezbsp_get_sh_tbl(side=0,resolution=200,color=3,"
                                     "freq=0) fail, try to get different Freq table\n"));
    EXPECT_TRUE(kemu_printk_contains("f:error-kezbsp_get_sh_tbl(side=1,resolution=200,color=3,"
                                     "freq=0) fail"));
    // Once for each side, as each looks for its own table.
    EXPECT_EQ(occurrences("f:error-Can't find different Freq table, Please add shading table "
                          "for above setting\n"), 2);
    // The scan still runs, with shading correction set up on that table.
    EXPECT_EQ(bit(0x100, 1), 1u);
}

TEST_F(ShadingJobs, CorrectionSetUpInSramOrDram) {
    struct Row {
        const char* what;
        u32 mode, res, test_bits, process;
        int dram;
        u32 window;  // IP+0x100 bits 24-27
    };
    // The SRAM is used when the table fits its 22528 words and the test flag does not ask for
    // DRAM. 600 dpi, with 15552 words, is the largest that fits here. The window value is 6, or 10
    // when auto crop or CR is on.
    const Row rows[] = {
        {"300 dpi table in the SRAM", 4, 300, 0, 0, 0, 6},
        {"DRAM by the test flag", 4, 300, kDramMode, 0, 1, 6},
        {"1200 dpi: longer than the SRAM", 6, 1200, 0, 0, 1, 6},
        {"600 dpi fits (the long-page plan turns auto crop on)", 4, 600, 0, 0, 0, 10},
        {"flatbed", 0, 300, 0, 0, 0, 6},
        {"with CR", 4, 300, 0, kCrEn, 0, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        run(job(r.mode, 0, r.res, kColour, kShCorrect | r.process, r.test_bits));
        for (u32 side : {0u, 0x200u}) {
            // the heads of the mode; the flatbed corrects the bottom head
            const bool used = side ? r.mode != 5 : r.mode != 0 && r.mode != 6;
            if (!used) continue;
            // The bit means SRAM, so it is the inverse of the row's dram value. A table address is
            // checked only for DRAM.
            EXPECT_EQ(bit(0x100 + side, 4), r.dram ? 0u : 1u) << side;
            EXPECT_EQ(bit(0x100 + side, 1), 1u);
            EXPECT_EQ(bit(0x100 + side, 2), 1u);
            EXPECT_EQ(field(0x100 + side, 0xFF00), 0x20u);
            EXPECT_EQ(field(0x100 + side, 0xFF0000), 0x1Fu);
            EXPECT_EQ(field(0x100 + side, 0xF000000), r.window);
            if (r.dram) {
                EXPECT_EQ(field(0x104 + side, 0x3FFFFFFF),
                          word(side ? KEZ_SH_BTN_GNX2 : KEZ_SH_TOP_GNX2));
            }
        }
        EXPECT_EQ(field(0x00, 0x30), 2u);
        // An ordinary scan uses a table that is already there and starts no shading job.
        EXPECT_EQ(kemu_shading_start_count(), 0u);
    }
    // Without shading correction: the correction is switched off on the used heads.
    run(job(5, 0, 300, kColour, 0));
    EXPECT_EQ(field(0x00, 0x30), 2u);
    EXPECT_EQ(bit(0x100, 1), 0u);
    EXPECT_EQ(bit(0x100, 2), 0u);
}

TEST_F(ShadingJobs, MultiPageShadingOfADuplexScan) {
    run(job(4, 0, 300, kColour, kShCorrect | kMultiPage, kDramMode));
    EXPECT_EQ(se(0x100) & 0x80000, 0x80000u);
    EXPECT_EQ(se(0x150) & 0x1FFFF, 600u);
    // The scan begins with the GNX2 table in use and GNX as the next one. The page calibration
    // writes into the next table and then exchanges the two, so the pair must not start out equal.
    EXPECT_EQ(this_TBL_ADD_TOP - image_buf, static_cast<long>(KEZ_SH_TOP_GNX2));
    EXPECT_EQ(next_TBL_ADD_TOP - image_buf, static_cast<long>(KEZ_SH_TOP_GNX));
    EXPECT_EQ(this_TBL_ADD_BOTTOM - image_buf, static_cast<long>(KEZ_SH_BTN_GNX2));
    EXPECT_EQ(next_TBL_ADD_BOTTOM - image_buf, static_cast<long>(KEZ_SH_BTN_GNX));
    // A simplex scan has no multi-page line.
    run(job(5, 0, 300, kColour, kShCorrect | kMultiPage, kDramMode));
    EXPECT_EQ(se(0x100) & 0x80000, 0u);
    EXPECT_EQ(se(0x150) & 0x1FFFF, 0u);
}

TEST_F(ShadingJobs, FlatbedTableCalibrationSetsTheFeedingSpeedMode) {
    for (u32 res : {300u, 600u, 1200u}) {
        // Cleared before each run. The 300 dpi pass expects 0, which would prove nothing with a
        // value left from another run.
        gFBMotorFeedingSpeedMode = 0;
        run(job(0, 216, res));
        EXPECT_EQ(gFBMotorFeedingSpeedMode, res == 300 ? 0u : 1u) << res;
    }
    gFBMotorFeedingSpeedMode = 0;
    // The same job and a resolution that sets the mode on the flatbed, but on the feeder, where it
    // must stay 0.
    run(job(4, 216, 600));
    EXPECT_EQ(gFBMotorFeedingSpeedMode, 0u);
}

// ==========================================================================================
// Auto page calibration
// ==========================================================================================

TEST_F(ShadingJobs, PageCalibrationSettingsByResolutionAndDataType) {
    struct Row {
        u32 res;
        u8 type, mps;
        u32 k, p, n, cw, flags;  // block count, SE+0x30, words sampled, control word, SE+0x18
    };
    const Row rows[] = {
        {300, kColour, 0, 28, 7776, 12 * 2592, 0x80000000, 0x2080},
        {600, kColour, 0, 56, 15552, 12 * 5184, 0x80000000, 0x2080},
        {1200, kColour, 0, 111, 31104, 12 * 10368, 0x80000000, 0x2080},
        {300, kOneChannel, 0, 28, 2592, 4 * 2592, 0x80008000, 0x2000},
        {300, kColour, 2, 28, 3 * 2592, 12 * 2592, 0x80000000, 0x2080 | 2 << 14},
        {300, kOneChannel, 2, 28, 2592, 4 * 2592, 0x80008000, 0x2000 | 2 << 14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.res << " dpi, type " << int(r.type) << ", MPS "
                                          << int(r.mps));
        scan_for_calibration(5, r.res, r.type, r.mps);
        size_t from = kemu_shading_start_count();
        kez_imagepipe_AutoPageCalibrationSettings(0);
        EXPECT_EQ(APC_SIDE, 0);
        // The reciprocal is rounded as in the grey reference: for 56 blocks (28 + 65536) / 56 =
        // 1170, for 111 blocks (55 + 65536) / 111 = 590.
        EXPECT_EQ(se(0x138), r.k << 16 | (r.k / 2 + 0x10000) / r.k);
        EXPECT_EQ(se(0x124), 0x11367u);
        EXPECT_EQ(se(0x108) & 0xFF, 9u);
        // The count of samples in groups of four, less one: 12 * 2592 = 31104 words give 7775 in
        // the high half.
        EXPECT_EQ(se(0x104), (r.n / 4 - 1) << 16 | 3 << 8);
        EXPECT_EQ(se(0x10C), 0x21400u);
        EXPECT_EQ(se(0x030), r.p);
        EXPECT_EQ(se(0x118), r.type == kOneChannel ? 0x100u : 0x10100u);
        EXPECT_EQ(se(0x11C) & 0xFF, 15u);
        EXPECT_EQ(se(0x120), 0x12000u);
        expect_calibration_areas(0);
        EXPECT_EQ(se(0x100), r.cw);
        // Bit 7 is set for colour, and the MPS mode goes into bits 14 and 15, so mode 2 adds
        // 0x8000.
        EXPECT_EQ(se(0x018), r.flags);
        EXPECT_EQ(kemu_reg(sf(SF_IMAGE_INTR_ENB)) & 0x2000000, 0x2000000u);
        ASSERT_EQ(jobs(from), (std::vector<std::pair<kemu_shading_kind, int>>{
                                  {KEMU_SHADING_APC, 0}}));
        end_and_check();
        // Mode 5 has one side, so the check of side 0 already ends the calibration.
        EXPECT_EQ(APC_RUNNING, 0);
    }
}

TEST_F(ShadingJobs, PageCalibrationPageEdge) {
    struct Row {
        const char* what;
        u32 res;
        u8 image_mode, auto_crop, long_page, edge_erase;
        u32 test_bits;
        u32 edge, margin;  // SE+0x14C, IP+0x08 bits 0-15
    };
    // Image mode needs no edge. With auto crop it is 1024 unless test bit 2 comes together with a
    // long page or edge erase; the bit alone changes nothing. In those cases, and without auto
    // crop, the edge depends on the resolution: 271 at 300 dpi and 286 at 600. The margin of 100
    // belongs to the rows without auto crop.
    const Row rows[] = {
        {"image mode", 300, 1, 1, 0, 0, 0, 0, 0},
        {"auto crop", 300, 0, 1, 0, 0, 0, 1024, 0},
        {"auto crop, test bit 2 alone", 300, 0, 1, 0, 0, 1u << 2, 1024, 0},
        {"auto crop, long page, test bit 2", 300, 0, 1, 1, 0, 1u << 2, 271, 0},
        {"auto crop, edge erase, test bit 2, 600 dpi", 600, 0, 1, 0, 1, 1u << 2, 286, 0},
        {"neither", 300, 0, 0, 0, 0, 0, 271, 100},
        {"neither, 600 dpi", 600, 0, 0, 0, 0, 0, 286, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        scan_for_calibration(5, r.res);
        // Set after the scan's set-up, which would overwrite them, and before the settings call,
        // which reads them.
        ImagePipeline_IMAGEMODE_EN = r.image_mode;
        ImagePipeline_AUTO_CROPPING = r.auto_crop;
        ImagePipeline_LONG_PAGE_MODE_EN = r.long_page;
        ImagePipeline_AUTO_EDGE_ERASE = r.edge_erase;
        m_ScanInfo->dwPipelineTestBits = r.test_bits;
        // The high half is a mark: the settings may change the low 16 bits alone.
        kemu_reg_set(ip(0x08), 0xABCD0000);
        kez_imagepipe_AutoPageCalibrationSettings(0);
        EXPECT_EQ(se(0x14C), r.edge);
        EXPECT_EQ(reg(0x08), 0xABCD0000 | r.margin);
    }
}

TEST_F(ShadingJobs, PageCalibrationOfADuplexScanTakesBothSidesBeforeItEnds) {
    scan_for_calibration(4);
    size_t from = kemu_shading_start_count();
    kez_imagepipe_AutoPageCalibrationSettings(0);
    // The simplex value 0x2080 with bit 16 added, the mark of a duplex scan's first side. The
    // second side has bit 17 instead, together with bit 12 for the bottom head, which gives
    // 0x23080.
    EXPECT_EQ(se(0x018), 0x12080u);
    EXPECT_EQ(se(0x12C), word(KEZ_SH_BTN_SPA));
    EXPECT_EQ(se(0x130), ref_word(KEZ_SHA_BTN_GY));
    end_and_check();
    // the check of side 0 started side 1 at once; the calibration still runs
    EXPECT_EQ(APC_RUNNING, 1);
    EXPECT_EQ(APC_SIDE, 1);
    EXPECT_EQ(se(0x018), 0x23080u);
    expect_calibration_areas(1);
    // The helper passes APC_SIDE, which the first check has moved to 1, so the same call now
    // finishes the bottom side.
    end_and_check();
    EXPECT_EQ(APC_RUNNING, 0);
    EXPECT_EQ(jobs(from), (std::vector<std::pair<kemu_shading_kind, int>>{
                              {KEMU_SHADING_APC, 0}, {KEMU_SHADING_APC, 1}}));
    // Both side marks are gone when the calibration is over, so a later job does not start with
    // them.
    EXPECT_EQ(se(0x018) & 0x30000, 0u);

    // A simplex scan ends with its one side.
    scan_for_calibration(6);
    from = kemu_shading_start_count();
    kez_imagepipe_AutoPageCalibrationSettings(1);
    EXPECT_EQ(se(0x018), 0x3080u);
    end_and_check();
    EXPECT_EQ(APC_RUNNING, 0);
    EXPECT_EQ(kemu_shading_start_count(), from + 1);
}

TEST_F(ShadingJobs, PageCalibrationGainsFromTheReadingsAgainstTheStoredReference) {
    struct Row {
        const char* what;
        u32 mode;
        u8 side, type;
        u32 ref[3];
        u16 reading[3];
        u32 gain[3];
    };
    // The gain is reference * 0x8000 / reading, so equal values give the neutral 0x8000. An
    // example from the bottom head: 0x8000 * 0x8000 / 0x9000 = 0x71C7. A quotient above 16 bits is
    // held at 0xFFFF, and a reading of 0 gives a gain of 0. With one channel G and B stay at
    // 0x8000, whatever was read.
    const Row rows[] = {
        {"colour, top", 5, 0, kColour, {0x7000, 0x8000, 0x9000}, {0x8000, 0x8000, 0x4000},
         {0x7000, 0x8000, 0xFFFF}},  // 0x9000 / 0x4000 would wrap the 16-bit field
        {"colour, bottom", 6, 1, kColour, {0x8000, 0x8000, 0x8000}, {0x8000, 0x9000, 0x7000},
         {0x8000, 0x71C7, 0x9249}},
        {"a zero reading", 5, 0, kColour, {0x8000, 0x8000, 0x8000}, {0, 0x8000, 0x8000},
         {0, 0x8000, 0x8000}},
        {"one channel", 5, 0, kOneChannel, {0x6000, 0x1000, 0x1000}, {0x8000, 1, 0},
         {0x6000, 0x8000, 0x8000}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        scan_for_calibration(r.mode, 300, r.type);
        u32* ref = r.side ? p_aGGR_BOTTOM : p_aGGR_TOP;
        // Written after the set-up and in the place of an earlier grey-reference job, whose stored
        // readings the check divides by.
        for (int c = 0; c < 3; c++) ref[c] = r.ref[c];
        kemu_shading_results(r.reading[0], r.reading[1], r.reading[2]);
        kez_imagepipe_AutoPageCalibrationSettings(r.side);
        end_and_check();
        const u32 at = r.side ? 0x200 : 0;
        EXPECT_EQ(field(at + 0xFC, 0xFFFF0000), r.gain[0]);
        EXPECT_EQ(field(at + 0xF8, 0xFFFF), r.gain[1]);
        EXPECT_EQ(field(at + 0xF8, 0xFFFF0000), r.gain[2]);
        EXPECT_EQ(APC_RUNNING, 0);
    }
}

TEST_F(ShadingJobs, PageCalibrationWithMultiPageShadingSwapsTheTablesInDramMode) {
    scan_for_calibration(4, 300, kColour, 1, kDramMode);
    const u32 gains = reg(0xFC);
    // the job writes the next table; the check swaps to it
    const std::pair<u32, u32> rounds[][2] = {
        {{KEZ_SH_TOP_GNX, KEZ_SH_TOP_GNX2}, {KEZ_SH_BTN_GNX, KEZ_SH_BTN_GNX2}},
        {{KEZ_SH_TOP_GNX2, KEZ_SH_TOP_GNX}, {KEZ_SH_BTN_GNX2, KEZ_SH_BTN_GNX}},
    };
    for (const auto& round : rounds) {
        // The end of the previous round cleared this, and a calibration is expected to start with
        // it set.
        APC_RUNNING = 1;
        kez_imagepipe_AutoPageCalibrationSettings(0);
        EXPECT_EQ(se(0x010), word(round[0].first));
        EXPECT_EQ(se(0x018) & 0xC000, 1u << 14);
        end_and_check();
        EXPECT_EQ(this_TBL_ADD_TOP - image_buf, static_cast<long>(round[0].first));
        EXPECT_EQ(next_TBL_ADD_TOP - image_buf, static_cast<long>(round[0].second));
        // The pipeline is pointed at the table just written, and only after the job's end; during
        // the job it keeps reading the other one.
        EXPECT_EQ(field(0x104, 0x3FFFFFFF), word(round[0].first));
        EXPECT_EQ(se(0x010), word(round[1].first)) << "side 1 started at once";
        end_and_check();
        EXPECT_EQ(this_TBL_ADD_BOTTOM - image_buf, static_cast<long>(round[1].first));
        EXPECT_EQ(next_TBL_ADD_BOTTOM - image_buf, static_cast<long>(round[1].second));
        EXPECT_EQ(field(0x304, 0x3FFFFFFF), word(round[1].first));
        EXPECT_EQ(APC_RUNNING, 0);
    }
    EXPECT_EQ(reg(0xFC), gains) << "the gains stay";

    // Tables in the SRAM: the job writes the second table area; the pipeline is left alone.
    scan_for_calibration(5, 300, kColour, 1);
    // A mark in the pipeline's table address. With the table in the SRAM there is nothing to swap:
    // both passes write GNX and leave this register as it is.
    kemu_reg_set(ip(0x104), 0x1234);
    for (int i = 0; i < 2; i++) {
        APC_RUNNING = 1;
        kez_imagepipe_AutoPageCalibrationSettings(0);
        EXPECT_EQ(se(0x010), word(KEZ_SH_TOP_GNX));
        end_and_check();
        EXPECT_EQ(reg(0x104), 0x1234u);
    }
}

}  // namespace
}  // namespace kez_test
