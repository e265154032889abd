// The auto-mode and page-analysis hand-offs of the supervisor's tick (DoCheckAutoMode,
// DoCheckPageAnalysis, the first-page release): the engine's page-analysis registers and
// histogram port, the words the data-rearrange engine takes at +0x58C, the requests to the
// user-space image program and the commands it answers with; at the end whole scans on the
// scenario engine, which raises each page's events (AutoModeHandoffEndToEnd).
#include "engine_fixture.hpp"
#include "pipeline_fixture.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "kemu/kemu_pageinfo.h"
#include "kemu/kemu_pagean.h"

namespace {

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

size_t logged(const std::string& what) { return occurrences(kemu_printk_text(), what); }

u16 le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

// The features of a case by name (command 33 derives them from the record; the cases set
// them): "threshold blank colour orientation crop deskew flow dummy long".
struct Features {
    std::string names;
    bool has(const char* name) const {
        const std::string padded = " " + names + " ";
        return padded.find(" " + std::string(name) + " ") != std::string::npos;
    }
};

// The engine's page-analysis counts of one page.
struct PaCounts {
    u32 hit_r = 0, hit_g = 0, hit_b = 0, std_chk = 0, pattern = 0, patch = 0;
};

class AutoModeHandoff : public kez_test::PipelineStages {
protected:
    void SetUp() override {
        PipelineStages::SetUp();
        fresh();
    }

    // A new scan of the given mode: per-scan state of command 33, the queues and result slots
    // emptied, every feature off, every stream on the top side, the rearrange input free.
    void fresh(u8 mode = 4) {
        ScanParam p = kez_test::default_scan();
        ASSERT_EQ(cmd(33, &p), 1);
        // a collection an earlier test left open points into a heap kemu_reset has freed
        m_ACD_BP_DATA_Ptr = nullptr;
        m_ACD_BP_Page_Num = 0;
        m_ACD_BP_write_idx = 0;
        std::memset(iTopCropInfo_queue, 0, sizeof iTopCropInfo_queue);
        std::memset(iBtmCropInfo_queue, 0, sizeof iBtmCropInfo_queue);
        std::memset(iTopAutoOrientationQueue, 0, sizeof iTopAutoOrientationQueue);
        std::memset(iBtmAutoOrientationQueue, 0, sizeof iBtmAutoOrientationQueue);
        std::memset(iTopPAInfo_queue, 0, sizeof iTopPAInfo_queue);
        std::memset(iBtmPAInfo_queue, 0, sizeof iBtmPAInfo_queue);
        std::memset(iTopAutoXResultInfo, 0, sizeof iTopAutoXResultInfo);
        std::memset(iBtmAutoXResultInfo, 0, sizeof iBtmAutoXResultInfo);
        std::memset(iTopDetectColorMode, 1, sizeof iTopDetectColorMode);
        std::memset(iBtmDetectColorMode, 1, sizeof iBtmDetectColorMode);
        ScanMode = mode;
        ScanXResolution = 300;
        ScannerProcessImage = 0;
        set(Features{""});
        lastSide = PAlastSide = OCRlastSide = DRlastSide = 1;
        ImagePipeline_SCAN_ORDER = 0;
        ImagePipeline_YS_ROTATEMODE = 0;
        ImagePipeline_YS_ROTATEMODE_B = 0;
        ImagePipeline_BUF2_ONE_CH = 0;
        ImagePipelineTest_OVERLAY_DRAM_MANUALCROP = 0;
        byBlankPageSensitivity = 0;
        byColorDetectSensitivity = 0;
        byAutoColorDetectionMode = 0;
        uDRFirstPageFlag = 0;
        gPageIndexUpdateFlag = 0;
        bIsPAWrapperInitDone = 0;
        Dx_queue_wakeup_flag = 0;
        kemu_pagean_rearrange_full(0);
        words_before = kemu_pagean_words();
        reads_before = kemu_pagean_histogram_reads();
        kemu_printk_clear();
        kemu_log_clear();
    }
    static void set(const Features& f) {
        ImagePipeline_AUTO_THRESHOLD = f.has("threshold");
        ImagePipeline_AUTO_BLANK_PAGE = f.has("blank");
        ImagePipeline_AUTO_COLOR_DETECTION = f.has("colour");
        ImagePipeline_AUTO_ORIENTATION = f.has("orientation");
        ImagePipeline_AUTO_CROPPING = f.has("crop");
        ImagePipeline_AUTO_DESKEW = f.has("deskew");
        isRunAOFlow = f.has("flow");
        ImagePipelineTest_REMOVE_DUMMY_IMG_EN = f.has("dummy");
        ImagePipeline_LONG_PAGE_MODE_EN = f.has("long");
    }
    static void counts(const PaCounts& c) {
        kemu_reg_set(ip(0x4A4), c.hit_r);
        kemu_reg_set(ip(0x4A8), c.hit_g);
        kemu_reg_set(ip(0x4AC), c.hit_b);
        kemu_reg_set(ip(0x4B8), c.std_chk << 16);
        kemu_reg_set(ip(0x4C4), c.pattern);
        kemu_reg_set(ip(0x4C8), c.patch);
    }
    // One page-analysis event of the side the stream names, and one tick of the routine.
    static void page_analysed() {
        iCheckPageAnalyzeDoneFlag++;
        DoCheckPageAnalysis();
    }
    // Words the rearrange engine took since the case began.
    std::vector<u32> words() const {
        std::vector<u32> w;
        for (size_t i = words_before; i < kemu_pagean_words(); i++)
            w.push_back(kemu_pagean_word_at(i));
        return w;
    }
    unsigned long bins_read() const { return kemu_pagean_histogram_reads() - reads_before; }
    // The OCR result of a side as the user-space program gives it (commands 88, 89).
    void ocr_answer(u8 side, u8 result) {
        u8 rec[KEZ_OCR_RECORD_SIZE] = {};
        rec[KEZ_OCR_ORIENTATION] = result;
        ASSERT_EQ(cmd(88 + side, rec), 1);
    }

    size_t words_before = 0;
    unsigned long reads_before = 0;
};

using Words = std::vector<u32>;

// ============================================================================================
// Page analysis
// ============================================================================================

TEST_F(AutoModeHandoff, ThresholdHistogramGivesTheDarkMajorityFlag) {
    struct Case {
        u32 t;
        u32 dark_bin, light_bin;  // every bin below t, every bin from t on
        unsigned long reads;
        u8 flag;
    } cases[] = {
        {0, 9, 1, 0, 0},        // no bin read at all
        {128, 3, 1, 256, 1},    {128, 1, 1, 256, 0},  // equal sums are not a majority
        {1, 1000, 3, 256, 1},   {255, 1, 300, 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("T " + std::to_string(c.t));
        fresh();
        set(Features{"threshold orientation"});
        u32 bins[KEMU_HISTOGRAM_BINS];
        for (u32 i = 0; i < KEMU_HISTOGRAM_BINS; i++) bins[i] = i < c.t ? c.dark_bin : c.light_bin;
        kemu_pagean_histogram(bins);
        kemu_reg_set(ip(0x47C), 0x0F000001 | (c.t << 16));
        iTopPAInfo_queue[0][8] = 0xEE;
        page_analysed();
        EXPECT_EQ(bins_read(), c.reads);
        EXPECT_EQ(iTopPAInfo_queue[0][8], c.flag);
        EXPECT_EQ(reg(0x560), c.t);  // the threshold written back
        EXPECT_EQ(bit(0x47C, 28), 1u) << "the results are marked taken";
        EXPECT_EQ(logged("ATH: mATHValue   = " + std::to_string(c.t) + "\n"), 1u);
    }
    EXPECT_EQ(kemu_pagean_histogram_underruns(), 0u);
}

TEST_F(AutoModeHandoff, BlankPageLimitsByResolutionAndSensitivity) {
    struct Case {
        u16 dpi;
        u8 sensitivity;
        u32 h, s;
    } cases[] = {
        {600, 1, 10, 20},  {600, 2, 300, 20}, {600, 3, 800, 20}, {600, 0, 50, 20},
        {600, 4, 50, 20},  {300, 1, 5, 10},   {300, 2, 100, 10}, {300, 3, 300, 10},
        {300, 9, 50, 10},  {200, 1, 50, 0},   {1200, 3, 50, 0},
    };
    for (const Case& c : cases) {
        struct Probe {
            PaCounts n;
            int blank;
        } probes[] = {
            {{c.h, c.h, c.h, c.s}, 1},     {{c.h + 1, 0, 0, 0}, 0}, {{0, c.h + 1, 0, 0}, 0},
            {{0, 0, c.h + 1, 0}, 0},       {{0, 0, 0, c.s + 1}, 0},
        };
        for (const Probe& p : probes) {
            SCOPED_TRACE(std::to_string(c.dpi) + " dpi, sensitivity " +
                         std::to_string(c.sensitivity) + ", R " + std::to_string(p.n.hit_r) +
                         " G " + std::to_string(p.n.hit_g) + " B " + std::to_string(p.n.hit_b) +
                         " STD " + std::to_string(p.n.std_chk));
            fresh();
            set(Features{"blank"});
            ScanXResolution = c.dpi;
            byBlankPageSensitivity = c.sensitivity;
            iTopAutoXResultInfo[0] = 0x03;  // the crop hand-off's low half stays
            counts(p.n);
            page_analysed();
            EXPECT_EQ(iTopAutoXResultInfo[0], 0x03 | (p.blank << 4));
            EXPECT_EQ(iTopAutoXResultPageAnaWtCount, 1u);
            EXPECT_EQ(iTopCropResult_queue_rd_ptr, 1u);
            EXPECT_EQ(logged("BPD: STD_CHK_CNT    = " + std::to_string(p.n.std_chk) + "\n"), 1u);
        }
    }
}

TEST_F(AutoModeHandoff, ColourLimitsBySensitivityAndResolution) {
    struct Case {
        u16 dpi;
        u8 sensitivity;
        u32 p, q;  // 0: every page counts as colour
    } cases[] = {
        {300, 2, 22199, 1144},        {300, 3, 40000, 2627},
        {300, 4, 200169, 7189},       {300, 5, 362623, 12122},
        {600, 2, 81634, 3699},        {600, 3, 175000, 9485},
        {600, 4, 796599, 27470},      {600, 5, 1471525, 48299},
        {1200, 2, 81634 * 4, 3699 * 4}, {1200, 5, 1471525 * 4, 48299 * 4},
        {200, 4, 796599, 27470},      {300, 1, 0, 0},
        {600, 0, 0, 0},               {1200, 6, 0, 0},
    };
    for (const Case& c : cases) {
        struct Probe {
            u32 pattern, patch;
            int colour;
        } probes[] = {
            {c.p ? c.p - 1 : 0, c.q ? c.q - 1 : 0, c.p == 0},
            {c.p, 0, 1},
            {0, c.q, 1},
        };
        for (const Probe& pr : probes) {
            SCOPED_TRACE(std::to_string(c.dpi) + " dpi, sensitivity " +
                         std::to_string(c.sensitivity) + ", pattern " +
                         std::to_string(pr.pattern) + " patch " + std::to_string(pr.patch));
            fresh();
            set(Features{"colour"});
            ScanXResolution = c.dpi;
            byColorDetectSensitivity = c.sensitivity;
            byAutoColorDetectionMode = 1;
            PaCounts n;
            n.pattern = pr.pattern;
            n.patch = pr.patch;
            counts(n);
            page_analysed();
            EXPECT_EQ(iTopDetectColorMode[0], pr.colour);
            EXPECT_EQ(words(), Words{pr.colour ? 0x100u : 0x2100u});
            EXPECT_EQ(logged("ADC: PATTERN_NUM = " + std::to_string(pr.pattern) + "\n"), 1u);
        }
    }
}

TEST_F(AutoModeHandoff, CommandWordByFeatures) {
    struct Case {
        const char* what;
        Features f;
        u8 mode;        // byAutoColorDetectionMode
        u8 one_ch;      // ImagePipeline_BUF2_ONE_CH
        u16 job;
        PaCounts n;     // 300 dpi, sensitivities 2: H 100 and S 10, P 22199 and Q 1144
        u8 rot;
        u32 word;
    } cases[] = {
        {"no colour, mode 0", {"colour"}, 0, 0, 0, {}, 3, 0x30100},
        {"no colour, mode 1", {"colour"}, 1, 0, 0, {}, 3, 0x32100},
        {"no colour, mode 0x10", {"colour"}, 0x10, 0, 0, {}, 3, 0x31100},
        {"no colour, mode 4", {"colour"}, 4, 0, 0, {}, 5, 0x50000},
        {"no colour, mode 1, one channel", {"colour"}, 1, 1, 0, {}, 0, 0x100},
        {"colour, mode 1", {"colour"}, 1, 0, 0, {0, 0, 0, 0, 22199, 0}, 2, 0x20100},
        {"threshold, job 166", {"threshold"}, 0, 0, 166, {}, 1, 0x12100},
        {"threshold, job 21", {"threshold"}, 1, 0, 21, {}, 1, 0x10100},
        {"threshold and blank page, not blank, job 166", {"threshold blank"}, 0, 0,
         166, {500, 0, 0, 0, 0, 0}, 0, 0x2100},
        {"threshold and blank page, blank, job 166", {"threshold blank"}, 0, 0, 166,
         {}, 6, 0x60100},
        {"blank page only, blank", {"blank"}, 1, 0, 166, {}, 7, 0x70100},
        {"blank page and colour, blank without colour, mode 1", {"blank colour"}, 1, 0,
         0, {}, 0, 0x2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        set(c.f);
        byBlankPageSensitivity = 2;
        byColorDetectSensitivity = 2;
        byAutoColorDetectionMode = c.mode;
        ImagePipeline_BUF2_ONE_CH = c.one_ch;
        ScannerProcessImage = c.job;
        ImagePipeline_YS_ROTATEMODE = c.rot;
        counts(c.n);
        page_analysed();
        EXPECT_EQ(words(), Words{c.word});
        EXPECT_EQ(iTopAutoOrientationQueue[0], c.word);
        EXPECT_EQ(mPganTopNum, 1u);
        EXPECT_EQ(iTopOrientation_queue_write_ptr, 1u);
        EXPECT_EQ(iCheckPageAnalyzeDoneFlag, 0u);
    }
}

TEST_F(AutoModeHandoff, BottomPageUsesTheBottomQueuesAndRotation) {
    fresh(4);
    set(Features{"blank"});
    PAlastSide = 0;
    ImagePipeline_YS_ROTATEMODE = 1;
    ImagePipeline_YS_ROTATEMODE_B = 6;
    page_analysed();
    EXPECT_EQ(words(), Words{0x60100u});
    EXPECT_EQ(mPganBtmNum, 1u);
    EXPECT_EQ(mPganTopNum, 0u);
    EXPECT_EQ(iBtmAutoXResultInfo[0], 0x10);
    EXPECT_EQ(iBtmCropResult_queue_rd_ptr, 1u);
    EXPECT_EQ(iBtmPAInfo_queue_write_ptr, 1u);
    EXPECT_EQ(PAlastSide, 1u) << "mode 4 alternates the heads";
    EXPECT_EQ(logged("****BTM: Page = 0 Info: ****\n"), 1u);
}

TEST_F(AutoModeHandoff, InfoEntriesCarryTheContentBoxOrTheBlankMarks) {
    struct Case {
        const char* what;
        Features f;
        PaCounts n;
        u32 t;  // threshold; a histogram with every bin dark gives flag 1
        u8 bytes[KEZ_PAINFO_ENTRY_SIZE];
    } cases[] = {
        // X0 10, X1 200, Y0 20, Y1 300, A 3
        {"page, threshold", {"threshold blank orientation"}, {999, 0, 0, 0, 0, 0}, 200,
         {0xF0, 0x00, 0x30, 0x01, 0xE0, 0x0C, 0xC0, 0x12, 1}},
        {"page, no threshold", {"blank orientation"}, {0, 999, 0, 0, 0, 0}, 0,
         {0xF0, 0x00, 0x30, 0x01, 0xE0, 0x0C, 0xC0, 0x12, 0}},
        {"blank, threshold", {"threshold blank orientation"}, {}, 200,
         {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 3}},
        {"blank, no threshold", {"blank orientation"}, {}, 0,
         {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        set(c.f);
        u32 bins[KEMU_HISTOGRAM_BINS];
        for (u32 i = 0; i < KEMU_HISTOGRAM_BINS; i++) bins[i] = i < c.t ? 10 : 0;
        kemu_pagean_histogram(bins);
        kemu_reg_set(ip(0x47C), c.t << 16);
        kemu_reg_set(ip(0x470), 0xA0300000);  // A 3 in bits 20-23, bits 28-31 unused
        kemu_reg_set(ip(0x4B0), (200u << 16) | 10);
        kemu_reg_set(ip(0x4B4), (300u << 16) | 20);
        std::memset(iTopPAInfo_queue[0], 0xEE, KEZ_PAINFO_ENTRY_SIZE);
        counts(c.n);
        page_analysed();
        EXPECT_EQ(std::vector<u8>(iTopPAInfo_queue[0], iTopPAInfo_queue[0] + 9),
                  std::vector<u8>(c.bytes, c.bytes + 9));
        EXPECT_EQ(iTopPAInfo_queue_write_ptr, 1u);
        EXPECT_EQ(words(), Words{}) << "with auto orientation the word waits for the OCR step";
        EXPECT_EQ(mPganTopNum, 1u);
    }
    // the entry reaches user space through the OCR read of the page (command 86)
    u8 rec[KEZ_OCR_RECORD_SIZE] = {};
    ASSERT_EQ(cmd(86, rec), 1);
    EXPECT_EQ(le16(rec + 0), 0xFFFF);
    EXPECT_EQ(le16(rec + 4), 0);
    EXPECT_EQ(rec[KEZ_OCR_PA_FLAGS], 2);
}

TEST_F(AutoModeHandoff, InfoWritePointerWrapsAtForty) {
    fresh(5);
    set(Features{"threshold"});
    for (int page = 0; page < 41; page++) page_analysed();
    EXPECT_EQ(iTopPAInfo_queue_write_ptr, 1u);
    EXPECT_EQ(iTopOrientation_queue_write_ptr, 1u);
    EXPECT_EQ(iTopAutoXResultPageAnaWtCount, 41u);
    EXPECT_EQ(iBuf2WriteDoneNumber, 41u);
}

TEST_F(AutoModeHandoff, CollectionRecordHoldsTheTenCounts) {
    set(Features{"colour"});
    const u8 pages = 2;
    ASSERT_EQ(cmd(247, &pages), 1);
    // every count with bits above its field set, which the record must not carry; a second
    // page with other values
    const struct {
        unsigned off;
        u32 raw[2], field[2];
    } regs[] = {
        {0x4CC, {0xC0000001, 0x11}, {1, 0x11}},        {0x4D0, {0xC0000002, 0x12}, {2, 0x12}},
        {0x4D4, {0xC0000003, 0x13}, {3, 0x13}},        {0x4D8, {0xFFFFFFFF, 0x14}, {0x3FFFFFFF, 0x14}},
        {0x4C4, {0xC0000005, 0x15}, {5, 0x15}},        {0x4C8, {0xFE000006, 0x1FFFFFF}, {6, 0x1FFFFFF}},
        {0x4A4, {0xFC000007, 0x17}, {7, 0x17}},        {0x4A8, {0xFC000008, 0x18}, {8, 0x18}},
        {0x4AC, {0xFC000009, 0x19}, {9, 0x19}},        {0x4B8, {0x000A1234, 0xFFFF0000}, {10, 0xFFFF}},
    };
    for (int page = 0; page < 2; page++) {
        for (const auto& r : regs) kemu_reg_set(ip(r.off), r.raw[page]);
        page_analysed();  // mode 4: the second page is the bottom's; either side is collected
    }
    page_analysed();  // the collection is full: not written
    EXPECT_EQ(m_ACD_BP_write_idx, 2u);
    u8 out[2 * KEZ_ACD_BP_RECORD_SIZE + 4];
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(cmd(248, out), 1);
    for (int page = 0; page < 2; page++)
        for (size_t i = 0; i < 10; i++) {
            SCOPED_TRACE("page " + std::to_string(page) + " word " + std::to_string(i));
            EXPECT_EQ(le32(out + KEZ_ACD_BP_RECORD_SIZE * page + 4 * i), regs[i].field[page]);
        }
    EXPECT_EQ(out[2 * KEZ_ACD_BP_RECORD_SIZE], 0xEE) << "nothing beyond the two records";
}

TEST_F(AutoModeHandoff, FullInputAtPageAnalysisRetriesOnlyTheSend) {
    fresh(5);  // one head: the next page is the same side's
    set(Features{"blank colour"});
    byColorDetectSensitivity = 2;
    byAutoColorDetectionMode = 1;
    const u8 pages = 4;
    ASSERT_EQ(cmd(247, &pages), 1);
    uSetStrbACPageNum = 2;  // two deskew end sets queued
    mStrbBDInfo[0][0] = 11;
    mStrbBDInfo[1][0] = 22;
    kemu_pagean_rearrange_full(1);
    PaCounts blank_page;  // 300 dpi, sensitivity 0: H 50, S 10
    counts(blank_page);
    page_analysed();
    EXPECT_EQ(logged("f:warning-TOP: YS_AMFULL @ PA\n"), 1u);
    EXPECT_EQ(kemu_printk_level("YS_AMFULL @ PA"), '6');
    DoCheckPageAnalysis();  // still full
    EXPECT_EQ(logged("f:warning-TOP: YS_AMFULL @ PA\n"), 2u);
    EXPECT_EQ(words(), Words{});
    EXPECT_EQ(mPganTopNum, 0u);
    EXPECT_EQ(iTopOrientation_queue_write_ptr, 0u);
    EXPECT_EQ(iCheckPageAnalyzeDoneFlag, 1u);
    // the page was analysed and counted once
    EXPECT_EQ(m_ACD_BP_write_idx, 1u);
    EXPECT_EQ(iTopPAInfo_queue_write_ptr, 1u);
    EXPECT_EQ(iTopAutoXResultPageAnaWtCount, 1u);
    EXPECT_EQ(iTopCropResult_queue_rd_ptr, 1u);
    EXPECT_EQ(uSetStrbBDPageNum, 1u);
    EXPECT_EQ(iBuf2WriteDoneNumber, 1u);
    EXPECT_EQ(logged("****TOP: Page = 0 Info: ****\n"), 1u);

    kemu_pagean_rearrange_full(0);
    DoCheckPageAnalysis();
    EXPECT_EQ(words(), Words{0x2100u});
    EXPECT_EQ(mPganTopNum, 1u);
    EXPECT_EQ(iTopOrientation_queue_write_ptr, 1u);
    EXPECT_EQ(iCheckPageAnalyzeDoneFlag, 0u);
    EXPECT_EQ(m_ACD_BP_write_idx, 1u);
    EXPECT_EQ(iBuf2WriteDoneNumber, 1u);
    EXPECT_EQ(iTopAutoXResultPageAnaWtCount, 1u);
    EXPECT_EQ(uSetStrbBDPageNum, 1u);
    EXPECT_EQ(kemu_pagean_words_while_full(), 0u);

    // the next page, a colour page, gets its own results in the next slot
    PaCounts colour_page;
    colour_page.hit_r = 1000;
    colour_page.pattern = 30000;
    counts(colour_page);
    page_analysed();
    EXPECT_EQ(words(), (Words{0x2100u, 0x100u}));
    EXPECT_EQ(iTopAutoXResultInfo[0], 0x10);
    EXPECT_EQ(iTopAutoXResultInfo[1], 0x00);
    EXPECT_EQ(iTopDetectColorMode[0], 0);
    EXPECT_EQ(iTopDetectColorMode[1], 1);
    EXPECT_EQ(m_ACD_BP_write_idx, 2u);
    EXPECT_EQ(uSetStrbBDPageNum, 2u);
    EXPECT_EQ(reg(0x410) >> 16, 22u);
    u8 out[4 * KEZ_ACD_BP_RECORD_SIZE];
    ASSERT_EQ(cmd(248, out), 1);
}

TEST_F(AutoModeHandoff, DeskewStrobeLoadsOneQueuedEndSetPerPage) {
    set(Features{"threshold"});
    struct Case {
        u16 ac, bd;
        const char* expect;  // "load", "done" or "error"
    } cases[] = {{3, 1, "load"}, {2, 2, "done"}, {1, 2, "error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("AC ") + std::to_string(c.ac) + " BD " + std::to_string(c.bd));
        fresh();
        set(Features{"threshold"});
        uSetStrbACPageNum = c.ac;
        uSetStrbBDPageNum = c.bd;
        iStrbBDInfo_queue_rd_ptr = 39;
        mStrbBDInfo[39][0] = 0x1234;
        mStrbBDInfo[39][1] = 0x5678;
        mStrbBDInfo[39][2] = 0x1ABCD;
        kemu_reg_set(ip(0x400), 0);
        page_analysed();
        const std::string load = c.expect;
        const bool loaded = load == "load";
        EXPECT_EQ(uSetStrbBDPageNum, loaded ? c.bd + 1 : c.bd);
        EXPECT_EQ(iStrbBDInfo_queue_rd_ptr, loaded ? 0u : 39u);
        EXPECT_EQ(bIsPAWrapperInitDone, load == "done" ? 1u : 0u);
        EXPECT_EQ(logged("f:error-FATAL ERROR: Set Strb AC (" + std::to_string(c.ac) +
                         ") and BD (" + std::to_string(c.bd) + ") Error @ PA flow\n"),
                  load == "error" ? 1u : 0u);
        if (!loaded) {
            EXPECT_EQ(writes(0x418), Words{});
            continue;
        }
        // the end set in the window's order, then strobe BD: bit 18, then bit 16
        const long w418 = kemu_log_find_write(0, ip(0x418));
        const long w410 = kemu_log_find_write(0, ip(0x410));
        const long w43c = kemu_log_find_write(0, ip(0x43C));
        const long w400 = kemu_log_find_write(0, ip(0x400));
        ASSERT_GE(w418, 0);
        EXPECT_LT(w418, w410);
        EXPECT_LT(w410, w43c);
        EXPECT_LT(w43c, w400);
        EXPECT_EQ(field(0x418, 0xFFFF0000), 0x5678u);
        EXPECT_EQ(field(0x410, 0xFFFF0000), 0x1234u);
        EXPECT_EQ(field(0x43C, 0x1FFFF), 0x1ABCDu);
        EXPECT_EQ(writes(0x400), (Words{1u << 18, (1u << 18) | (1u << 16)}));
    }
}

// ============================================================================================
// Auto mode
// ============================================================================================

// Auto crop and orientation with the OCR flow, duplex mode 4.
const Features kFlow{"crop deskew orientation flow"};

TEST_F(AutoModeHandoff, OneRequestAtATime) {
    set(Features{"crop deskew"});
    iCheckTopAutoModePageEnableFlag = 1;
    iCheckBotAutoModePageEnableFlag = 1;
    iTopCropInfo_queue[0][KEZ_CROP_PAGE_DONE] = 1;
    iCheckThFinishFlag = 0;  // the user-space program is busy
    DoCheckAutoMode();
    EXPECT_EQ(iCropCalStart_TOP, 0u);
    EXPECT_EQ(Dx_queue_wakeup_flag, 0u);
    iCheckThFinishFlag = 1;  // it waits in poll
    DoCheckAutoMode();
    EXPECT_EQ(iCropCalStart_TOP, 1u);
    EXPECT_EQ(iCheckThFinishFlag, 0u);
    EXPECT_EQ(Dx_queue_wakeup_flag, 1u);
    EXPECT_EQ(lastSide, 0u) << "the record closes a page: the bottom's is next";
    EXPECT_EQ(out32(84), 1u);
    EXPECT_EQ(out32(85), 0u);
    // the bottom page is next, but the top crop is outstanding
    iCheckThFinishFlag = 1;
    DoCheckAutoMode();
    EXPECT_EQ(iCropCalStart_BOTTOM, 0u);
    EXPECT_EQ(iCheckThFinishFlag, 1u);
}

TEST_F(AutoModeHandoff, OrientationFlowBlockingFlags) {
    struct Case {
        u8 side;            // 0 top, 1 bottom: whose crop is asked
        u8* blocker;
        const char* name;
    } cases[] = {
        {0, &iCropCalStart_BOTTOM, "top, bottom crop"}, {0, &iOCRCalStart_BOTTOM, "top, bottom OCR"},
        {0, &iOCRCalStart_TOP, "top, top OCR"},         {0, nullptr, "top, none"},
        {1, &iCropCalStart_TOP, "bottom, top crop"},    {1, &iOCRCalStart_TOP, "bottom, top OCR"},
        {1, &iOCRCalStart_BOTTOM, "bottom, bottom OCR"}, {1, nullptr, "bottom, none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        set(kFlow);
        lastSide = c.side ? 0 : 1;
        (c.side ? iCheckBotAutoModePageEnableFlag : iCheckTopAutoModePageEnableFlag) = 1;
        (c.side ? iBtmCropInfo_queue : iTopCropInfo_queue)[0][KEZ_CROP_PAGE_DONE] = 1;
        iCheckThFinishFlag = 1;
        if (c.blocker) *c.blocker = 1;
        DoCheckAutoMode();
        const u8 asked = c.side ? iCropCalStart_BOTTOM : iCropCalStart_TOP;
        EXPECT_EQ(asked, c.blocker ? 0u : 1u);
        EXPECT_EQ(iCheckThFinishFlag, c.blocker ? 1u : 0u);
        EXPECT_EQ(lastSide, c.blocker ? (c.side ? 0u : 1u) : (c.side ? 1u : 0u));
    }
    // the OCR request waits while either crop is outstanding
    for (u8* crop : {&iCropCalStart_TOP, &iCropCalStart_BOTTOM}) {
        fresh();
        set(kFlow);
        iCheckAutoOrientationPageDoneFlag = 1;
        iCheckThFinishFlag = 1;
        *crop = 1;
        DoCheckAutoMode();
        EXPECT_EQ(iOCRCalStart_TOP, 0u);
        EXPECT_EQ(iCheckThFinishFlag, 1u);
    }
}

TEST_F(AutoModeHandoff, OcrResultsGiveTheRotationCodes) {
    struct Case {
        u8 side, result;
        u32 rot;
    } cases[] = {
        {0, 0, 0}, {0, 1, 2}, {0, 2, 1}, {0, 3, 3}, {0, 7, 0},
        {1, 0, 4}, {1, 1, 5}, {1, 2, 6}, {1, 3, 7}, {1, 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " result " + std::to_string(c.result));
        fresh();
        set(kFlow);
        OCRlastSide = c.side ? 0 : 1;
        iCheckAutoOrientationPageDoneFlag = 1;
        iCheckThFinishFlag = 1;
        DoCheckAutoMode();  // the OCR request
        EXPECT_EQ(out32(90 + c.side), 1u);
        EXPECT_EQ(Dx_queue_wakeup_flag, 1u);
        (c.side ? iCropCalFinish_BOTTOM : iCropCalFinish_TOP) = 1;
        ocr_answer(c.side, c.result);
        DoCheckAutoMode();
        EXPECT_EQ(words(), Words{0x100u | (c.rot << 16)});
        EXPECT_EQ(reg(0x58C), 0x100u | (c.rot << 16));
        EXPECT_EQ(c.side ? iBtmPAFixPatternWtCount : iTopPAFixPatternWtCount, 1u);
        EXPECT_EQ(c.side ? iBtmOrientation_queue_read_ptr : iTopOrientation_queue_read_ptr, 1u);
        EXPECT_EQ(iCheckAutoOrientationPageDoneFlag, 0u);
        EXPECT_EQ(OCRlastSide, c.side ? 1u : 0u);
        EXPECT_EQ(c.side ? iOCRCalStart_BOTTOM : iOCRCalStart_TOP, 0u);
        EXPECT_EQ(c.side ? iCropCalFinish_BOTTOM : iCropCalFinish_TOP, 0u);
        EXPECT_EQ(c.side ? iOCRCalFinish_BOTTOM : iOCRCalFinish_TOP, 0u);
    }
}

TEST_F(AutoModeHandoff, WithoutTheFlowRotationFollowsThePageCounter) {
    fresh(5);  // top head only: the side stays
    set(Features{"orientation"});
    iCheckAutoOrientationPageDoneFlag = 10;
    for (int tick = 0; tick < 10; tick++) DoCheckAutoMode();
    Words expect;
    for (u32 page = 0; page < 10; page++) expect.push_back(0x100u | ((page & 7) << 16));
    EXPECT_EQ(words(), expect);
    EXPECT_EQ(iTopPAFixPatternWtCount, 10u);
    EXPECT_EQ(iCheckAutoOrientationPageDoneFlag, 0u);
    EXPECT_EQ(Dx_queue_wakeup_flag, 0u) << "no OCR without the flow";
}

TEST_F(AutoModeHandoff, OrientationWithDetectionWaitsForThePageAnalysis) {
    fresh(5);
    set(Features{"blank orientation"});
    iTopAutoOrientationQueue[0] = 0x2100;
    iCheckAutoOrientationPageDoneFlag = 1;
    DoCheckAutoMode();
    EXPECT_EQ(words(), Words{}) << "the page analysis is not handed off yet";
    mPganTopNum = 1;
    DoCheckAutoMode();
    EXPECT_EQ(words(), Words{0x2100u});
}

TEST_F(AutoModeHandoff, OcrIsAskedAgainWhenItsWordCannotGo) {
    struct Case {
        const char* what;
        bool analysed;  // the page analysis is handed off
        bool full;      // the rearrange input is full
    } cases[] = {{"answer before the page analysis", false, false},
                 {"full input", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        set(Features{kFlow.names + " blank"});
        iCheckAutoOrientationPageDoneFlag = 1;
        mPganTopNum = c.analysed ? 1 : 0;
        kemu_pagean_rearrange_full(c.full);
        iCheckThFinishFlag = 1;
        DoCheckAutoMode();
        ASSERT_EQ(iOCRCalStart_TOP, 1u);
        iCropCalFinish_TOP = 1;
        ocr_answer(0, 1);
        DoCheckAutoMode();
        EXPECT_EQ(words(), Words{});
        EXPECT_EQ(iOCRCalStart_TOP, 0u);
        EXPECT_EQ(iOCRCalFinish_TOP, 0u);
        EXPECT_EQ(iCropCalFinish_TOP, 0u);
        EXPECT_EQ(iCheckAutoOrientationPageDoneFlag, 1u);
        EXPECT_EQ(logged("f:warning-TOP: YS_AMFULL @ OCR\n"), c.full ? 1u : 0u);
        iCheckThFinishFlag = 1;
        DoCheckAutoMode();
        EXPECT_EQ(iOCRCalStart_TOP, 1u) << "the OCR of the page is asked again";
    }
}

TEST_F(AutoModeHandoff, LongPagePartQueuesPageDoneZeroAndKeepsTheSide) {
    struct Case {
        u32 continues;  // +0x800 bit 6
        u8 page_done;
        u8 events_left;
        u8 side_after;
    } cases[] = {{1, 0, 1, 1}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.continues ? "page continues" : "page closes");
        fresh();
        set(Features{"crop deskew long"});
        kemu_reg_set(ip(0x800), c.continues << 6);
        iCheckTopAutoModeCropDoneFlag = 2;
        iCheckThFinishFlag = 1;
        DoCheckAutoMode();
        EXPECT_EQ(iTopCropInfo_queue_write_ptr, 1u);
        EXPECT_EQ(iTopCropInfo_queue[0][KEZ_CROP_PAGE_DONE], c.page_done);
        EXPECT_EQ(iCheckTopAutoModeCropDoneFlag, c.events_left);
        EXPECT_EQ(iCropCalStart_TOP, 1u);
        EXPECT_EQ(lastSide, c.side_after);
    }
}

TEST_F(AutoModeHandoff, FlatbedBottomCropQueuesNothing) {
    fresh(0);
    set(Features{"crop deskew"});
    iCheckCropPageDone_btm = 7;  // the image interrupt's byte stays
    iCheckBotAutoModeCropDoneFlag = 1;
    iCheckTopAutoModeCropDoneFlag = 1;
    lastSide = 1;
    iCheckThFinishFlag = 0;
    DoCheckAutoMode();
    EXPECT_EQ(iBtmCropInfo_queue_write_ptr, 0u);
    EXPECT_EQ(iCheckCropPageDone_btm, 7u);
    EXPECT_EQ(iCheckBotAutoModePageEnableFlag, 1u);
    EXPECT_EQ(iTopCropInfo_queue_write_ptr, 1u);
    EXPECT_EQ(iCheckCropPageDone_top, 1u);
}

TEST_F(AutoModeHandoff, TopDeskewOnlyPageDelaysTheBottomATick) {
    set(Features{"threshold deskew"});
    iCheckTopAutoModePageEnableFlag = 1;
    iCheckBotAutoModePageEnableFlag = 1;
    iTopLineNo_queue_write_ptr = 1;
    iBtmLineNo_queue_write_ptr = 1;
    XSProgress_top_cnt = 5;
    DoCheckAutoMode();
    EXPECT_EQ(iCheckTopAutoModePageEnableFlag, 0u);
    EXPECT_EQ(iTopLineNo_queue_read_ptr, 1u) << "the top window from its crop line";
    EXPECT_EQ(XSProgress_top_cnt, 0);
    EXPECT_EQ(lastSide, 0u);
    EXPECT_EQ(iCheckBotAutoModePageEnableFlag, 1u) << "the bottom waits for the next tick";
    EXPECT_EQ(iBtmLineNo_queue_read_ptr, 0u);
    DoCheckAutoMode();
    EXPECT_EQ(iCheckBotAutoModePageEnableFlag, 0u);
    EXPECT_EQ(iBtmLineNo_queue_read_ptr, 1u);
    EXPECT_EQ(lastSide, 1u);
    EXPECT_EQ(logged("f:error-"), 0u);
}

TEST_F(AutoModeHandoff, PageWaitingForItsCropReportsEveryTwentiethTick) {
    set(Features{"crop deskew"});
    iCheckTopAutoModePageEnableFlag = 1;
    iCheckThFinishFlag = 0;
    kemu_reg_set(ip(0x400), 1u << 12);
    for (int tick = 0; tick < 41; tick++) DoCheckAutoMode();
    EXPECT_EQ(logged("f:warning-TOP:FULL_2B = 1, busy over 3 sec\n"), 2u);
    EXPECT_EQ(XSProgress_top_cnt, 41);
    lastSide = 0;
    iCheckBotAutoModePageEnableFlag = 1;
    for (int tick = 0; tick < 20; tick++) DoCheckAutoMode();
    EXPECT_EQ(logged("f:warning-BTM:FULL_2B=1, busy over 3 sec\n"), 1u);
}

TEST_F(AutoModeHandoff, FirstPageReleaseByFeatures) {
    struct Case {
        const char* what;
        Features f;
        u32 releasing;  // the events that release; every other one leaves the flags
    } cases[] = {
        {"orientation", {"threshold orientation"}, 0x10000},
        {"page analysis", {"colour"}, 0x80000},
        {"blank page", {"blank"}, 0x80000},
        {"threshold", {"threshold"}, 0x80000},
        {"crop only", {"crop"}, 0x60000},
    };
    for (const Case& c : cases) {
        for (u32 event : {0x10000u, 0x20000u, 0x40000u, 0x80000u}) {
            SCOPED_TRACE(std::string(c.what) + ", event " + std::to_string(event));
            set(c.f);
            uDRFirstPageFlag = 1;
            gPageIndexUpdateFlag = 0;
            EXPECT_EQ(kezbsp_DRSetFirstPageFlag(event), event);
            const bool released = (event & c.releasing) != 0;
            EXPECT_EQ(uDRFirstPageFlag, released ? 0u : 1u);
            EXPECT_EQ(gPageIndexUpdateFlag, released ? 1u : 0u);
        }
    }
    // through the hand-offs of a remove-dummy-image job
    fresh(5);
    set(Features{"crop deskew dummy"});
    uDRFirstPageFlag = 1;
    iCheckTopAutoModeCropDoneFlag = 1;
    DoCheckAutoMode();
    EXPECT_EQ(gPageIndexUpdateFlag, 1u);
    fresh(5);
    set(Features{"threshold dummy"});
    uDRFirstPageFlag = 1;
    page_analysed();
    EXPECT_EQ(gPageIndexUpdateFlag, 1u);
    EXPECT_EQ(words(), Words{}) << "the rearrange hand-off sends the pages";
}

}  // namespace

// ============================================================================================
// End to end: mode 4 with auto crop and orientation, the device program on the other side
// ============================================================================================

namespace {

// While the device program blocks in poll, time passes one 10 ms tick per step; a request that
// has not come after this many steps ends the wait with a signal, and the case fails.
constexpr unsigned kPollSteps = 200;

struct PollClock {
    unsigned steps = 0;
};

void poll_step(void* ctx) {
    auto* c = static_cast<PollClock*>(ctx);
    if (++c->steps > kPollSteps) {
        kemu_raise_signal();
        return;
    }
    kemu_tick(1);
}

u32 rec32(const u8* r, size_t at) { return le32(r + at); }
void put32(u8* r, size_t at, u32 v) {
    for (int i = 0; i < 4; i++) r[at + i] = static_cast<u8>(v >> (8 * i));
}

// The job of both end-to-end cases: duplex mode 4 with auto crop and auto orientation.
ScanParam duplex_crop_and_orientation() {
    ScanParam p = kez_test::default_scan();
    p.dwADF = 4;
    p.dwImageProcess |= (1u << 19) | (1u << 24);
    return p;
}

}  // namespace

TEST_F(AutoModeHandoff, EndToEndAutoCropAndOrientationInDuplexMode) {
    program(duplex_crop_and_orientation());
    ASSERT_EQ(ImagePipeline_AUTO_DESKEW, 1) << "auto orientation brings deskew";
    ASSERT_EQ(lastSide, 1);
    ASSERT_EQ(OCRlastSide, 1);
    isRunAOFlow = 1;  // the orientation flow with OCR runs in this job
    ASSERT_EQ(cmd(9), 1);  // lines unmasked, the 50 ms timer running
    ScanTimerCheck = 1;    // as the scan start leaves it while the job runs
    PollClock clock;
    kemu_set_block_callback(poll_step, &clock);
    // The crop engine's measurement of either side: the first edge point 100, 200 (+2 lines).
    for (unsigned side_reg : {0u, 0x200u}) {
        kemu_reg_set(ip(side_reg + 0x824), 100);
        kemu_reg_set(ip(side_reg + 0x828), 202);
        kemu_reg_set(ip(side_reg + 0x1D0), 3504);
    }
    const u8 ocr_results[4] = {1, 0, 3, 2};
    const u32 rotations[4] = {2, 4, 3, 6};  // top 1 -> 2, bottom 0 -> 4, top 3 -> 3, bottom 2 -> 6
    const u32 words_at_start = static_cast<u32>(kemu_pagean_words());
    for (u32 page = 0; page < 4; page++) {
        const u8 side = page % 2;  // top, bottom, top, bottom
        SCOPED_TRACE("page " + std::to_string(page) + (side ? " (bottom)" : " (top)"));
        kemu_log_clear();

        // The crop engine is done with the side's page: poll returns with the crop request.
        ASSERT_EQ(kemu_raise_image(1u << (17 + side)), 1);
        clock.steps = 0;
        EXPECT_EQ(kemu_poll(file, nullptr), 0xFFFFFFFFu);
        ASSERT_LE(clock.steps, kPollSteps) << "no crop request";
        EXPECT_EQ(out32(84 + side), 1u);
        EXPECT_EQ(out32(85 - side), 0u);
        u8 rec[KEZ_CROP_RECORD_SIZE];
        std::memset(rec, 0xEE, sizeof rec);
        ASSERT_EQ(cmd(80 + side, rec), 1);
        EXPECT_EQ(le16(rec + 0), 100);
        EXPECT_EQ(le16(rec + 2), 200);
        EXPECT_EQ(rec32(rec, KEZ_CROP_LINE_COUNT), 3500u);
        EXPECT_EQ(rec[KEZ_CROP_PAGE_DONE], 1);
        // The program's crop: its deskew window goes to the engine.
        rec[KEZ_CROP_RESULT] = 0;
        put32(rec, 120, 40 + page);     // first pixel
        put32(rec, 156, 3000 + page);   // last output line
        ASSERT_EQ(cmd(82 + side, rec), 1);
        EXPECT_EQ(field(0x420, 0x1FFFF), 40 + page);
        EXPECT_EQ(field(0x43C, 0x1FFFF), 3000 + page);
        EXPECT_EQ(bit(0x400, 15) & bit(0x400, 17), 1u) << "strobe AC";
        EXPECT_EQ(bit(0x400, 16) & bit(0x400, 18), 1u) << "strobe BD";
        EXPECT_EQ(side ? iCropCalFinish_BOTTOM : iCropCalFinish_TOP, 1u);

        // The page's orientation data are ready: poll returns with the OCR request.
        ASSERT_EQ(kemu_raise_image(1u << 16), 1);
        clock.steps = 0;
        EXPECT_EQ(kemu_poll(file, nullptr), 0xFFFFFFFFu);
        ASSERT_LE(clock.steps, kPollSteps) << "no OCR request";
        EXPECT_EQ(side ? iCropCalStart_BOTTOM : iCropCalStart_TOP, 0u) << "the crop is done";
        EXPECT_EQ(out32(90 + side), 1u);
        u8 ocr[KEZ_OCR_RECORD_SIZE] = {};
        ASSERT_EQ(cmd(86 + side, ocr), 1);
        ocr[KEZ_OCR_ORIENTATION] = ocr_results[page];
        ASSERT_EQ(cmd(88 + side, ocr), 1);

        // The engine completes the page; the word with its rotation code goes to +0x58C.
        kemu_page_info info{};
        info.line_pixels = 2560;
        info.real_pixels = 2550;
        info.colour_type = 4;
        info.lines = 3000;
        info.banks = 1;
        info.last_bytes = 1000;
        kemu_page_info_complete(page, &info, 0);
        for (unsigned t = 0; t < 20 && kemu_pagean_words() == words_at_start + page; t++)
            kemu_tick(1);
        ASSERT_EQ(kemu_pagean_words(), words_at_start + page + 1u) << "no word sent";
        EXPECT_EQ(kemu_pagean_word_at(words_at_start + page), 0x100u | (rotations[page] << 16));
        EXPECT_EQ(side ? iBtmPAFixPatternWtCount : iTopPAFixPatternWtCount, page / 2 + 1u);
    }
    // Every page's record reaches the block-status ring.
    for (unsigned t = 0; t < 20 && iWriteBankInfoCountOne < 4; t++) kemu_tick(1);
    ASSERT_EQ(iWriteBankInfoCountOne, 4u);
    for (u32 i = 0; i < 4; i++) {
        const u8* r = image_buf + KEZ_BANKINFO_AREA + KEZ_BLOCKIMAGESTATUS_SIZE * i;
        EXPECT_EQ(rec32(r, 0), 0x1005u) << "record " << i;
        EXPECT_EQ(r[11], i % 2) << "record " << i << ": its side";
    }
    EXPECT_EQ(iCheckAutoOrientationPageDoneFlag, 0u);
    EXPECT_EQ(iCheckTopAutoModePageEnableFlag, 0u);
    EXPECT_EQ(iCheckBotAutoModePageEnableFlag, 0u);
    EXPECT_EQ(logged("f:error-"), 0u) << kemu_printk_text();
    EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
    ScanTimerCheck = 0;
    kemu_set_block_callback(nullptr, nullptr);
    ASSERT_EQ(cmd(8), 1);
}

// ============================================================================================
// End to end on the scenario engine: the engine raises each page's events, the device
// program's image thread answers the requests
// ============================================================================================

namespace {

// What the image program did for one request.
struct Answer {
    char kind = 0;      // 'c' crop, 'o' OCR
    u8 side = 0;        // 0 top, 1 bottom
    u32 poll_mask = 0;  // what poll gave when the request woke it
    u32 other = 0;      // command 85/84 (crop) or 91/90 (OCR): the other side's request
    size_t words = 0;   // command words the rearrange engine had taken before the answer
    u8 rec[KEZ_CROP_RECORD_SIZE] = {};  // the record given out (commands 80/81, 86/87)
    // after the answer (commands 82/83 for a crop)
    u32 first_pixel = 0, last_out = 0, last_a = 0, last_b = 0, out_pixels = 0;
    u32 starts = 0, ends = 0;  // the window strobes the engine took
    u8 finish = 0;             // the side's crop finish flag
};

class AutoModeHandoffEndToEnd : public kez_test::EngineEndToEnd {
protected:
    // Whether the orientation flow with OCR runs in the job (command 33 clears the setting).
    void after_intake() override { isRunAOFlow = flow; }
    // The image program waits in poll for the whole job. A blocking poll cannot run beside the
    // blocked command 48 here, so the program acts on the engine's steps: once a wake-up is
    // pending, poll returns at once, and the program answers each request that commands 84,
    // 85, 90 and 91 report and it has not answered yet.
    void on_step() override {
        // An answered request reads as asked until the driver's next tick takes the answer.
        for (u8 side : {0, 1}) {
            if (!out32(84 + side)) crop_answered[side] = false;
            if (!out32(90 + side)) ocr_answered[side] = false;
        }
        if (!Dx_queue_wakeup_flag) return;
        const u32 mask = kemu_poll(file, nullptr);
        for (u8 side : {0, 1}) {
            answer(kCrop, side, crop_answered, &crops, mask);
            answer(kOcr, side, ocr_answered, &ocrs, mask);
        }
    }
    // A kind of request: its ready, read and write commands of the top side, its record.
    struct Kind {
        char name;
        unsigned ready, read, write;
        size_t size;
    };
    static constexpr Kind kCrop{'c', 84, 80, 82, KEZ_CROP_RECORD_SIZE};
    static constexpr Kind kOcr{'o', 90, 86, 88, KEZ_OCR_RECORD_SIZE};
    // The request of the kind that the side's ready command reports and the program has not
    // answered yet: its record read, computed and written back.
    void answer(const Kind& k, u8 side, bool* answered, u32* count, u32 mask) {
        if (answered[side] || !out32(k.ready + side)) return;
        answered[side] = true;
        const u32 n = (*count)++;
        const u32 page = k.name == 'c' ? n / crop_parts : n;
        Answer a;
        a.kind = k.name;
        a.side = side;
        a.poll_mask = mask;
        a.other = out32(k.ready + 1 - side);
        a.words = kemu_pagean_words();
        ASSERT_EQ(cmd(k.read + side, a.rec), 1);
        u8 rec[KEZ_CROP_RECORD_SIZE];
        std::memcpy(rec, a.rec, k.size);
        if (k.name == 'c')
            computed_crop(rec, page);
        else
            rec[KEZ_OCR_ORIENTATION] = page < 4 ? kOcrResults[page] : 0;
        const u32 starts = kemu_engine_deskew_starts(), ends = kemu_engine_deskew_ends();
        ASSERT_EQ(cmd(k.write + side, rec), 1);
        a.first_pixel = kemu_reg(ip(0x420)) & 0x1FFFF;
        a.last_out = kemu_reg(ip(0x43C)) & 0x1FFFF;
        a.last_a = kemu_reg(ip(0x410)) >> 16;
        a.last_b = kemu_reg(ip(0x418)) >> 16;
        a.out_pixels = kemu_reg(ip(0x504)) & 0xFFFF;
        a.starts = kemu_engine_deskew_starts() - starts;
        a.ends = kemu_engine_deskew_ends() - ends;
        a.finish = side ? iCropCalFinish_BOTTOM : iCropCalFinish_TOP;
        answers.push_back(a);
    }
    // The program's crop: the window of the page, which names its page.
    static void computed_crop(u8* rec, u32 page) {
        rec[KEZ_CROP_RESULT] = 0;
        put32(rec, 112, kPixels - 1);
        put32(rec, 136, kPixels - 1);
        put32(rec, 116, last_line(page));
        put32(rec, 140, last_line(page));
        put32(rec, 156, last_line(page));
        put32(rec, 120, first_pixel(page));
        put32(rec, 164, kPixels);
    }
    // The crop engine's measurement of page p: every value names the page.
    static kemu_engine_crop measured(u32 p) {
        kemu_engine_crop c{};
        for (u32 i = 0; i < KEMU_CROP_POINTS; i++) {
            c.x[i] = 100 + 10 * i + p;
            c.y[i] = 202 + 10 * i + p;
        }
        c.lines = 3504 + p;
        c.crop_line = 3504 + p;
        return c;
    }
    static u32 first_pixel(u32 page) { return 40 + page; }
    static u32 last_line(u32 page) { return 3000 + page; }

    static constexpr u32 kPixels = 2550;
    // The OCR results of the pages (top, bottom, top, bottom) and their rotation codes:
    // top 1 -> 2, bottom 0 -> 4, top 3 -> 3, bottom 2 -> 6.
    static constexpr u8 kOcrResults[4] = {1, 0, 3, 2};
    static constexpr u32 kRotations[4] = {2, 4, 3, 6};
    u8 flow = 1;
    u32 crop_parts = 1;  // crop requests of each page
    bool crop_answered[2] = {}, ocr_answered[2] = {};
    u32 crops = 0, ocrs = 0;
    std::vector<Answer> answers;
};

TEST_F(AutoModeHandoffEndToEnd, AutoCropAndOrientationOfEveryPageInDuplexMode) {
    program(duplex_crop_and_orientation());
    ASSERT_EQ(ImagePipeline_AUTO_DESKEW, 1) << "auto orientation brings deskew";
    kemu_engine_scenario s = sheets(2, 2, 2, 7000);
    s.page_events = KEMU_PAGE_CROP | KEMU_PAGE_ORIENTATION;
    for (u32 page = 0; page < 4; page++) s.crop[page] = measured(page);
    const size_t words = kemu_pagean_words();
    iCheckThFinishFlag = 1;  // the image program waits in poll: the store its poll makes first
    EXPECT_EQ(run(s), 0x63u) << kemu_printk_text();

    EXPECT_EQ(kemu_engine_crop_events(), 4u);
    EXPECT_EQ(kemu_engine_orientation_events(), 4u);
    ASSERT_EQ(answers.size(), 8u) << "a crop and an OCR request for every page";
    for (u32 page = 0; page < 4; page++) {
        const u8 side = page % 2;  // top, bottom, top, bottom
        SCOPED_TRACE("page " + std::to_string(page) + (side ? " (bottom)" : " (top)"));
        // The crop event: poll returns, 84 (85) gives 1, 80 (81) the queued record.
        const Answer& c = answers[2 * page];
        EXPECT_EQ(c.kind, 'c');
        EXPECT_EQ(c.side, side);
        EXPECT_EQ(c.poll_mask, 0xFFFFFFFFu);
        EXPECT_EQ(c.other, 0u) << "one request at a time";
        EXPECT_EQ(c.words, page) << "every earlier page's word went out before this crop";
        for (u32 i = 0; i < KEMU_CROP_POINTS; i++) {
            EXPECT_EQ(le16(c.rec + 4 * i), 100 + 10 * i + page) << "edge point " << i;
            EXPECT_EQ(le16(c.rec + 4 * i + 2), 200 + 10 * i + page) << "edge point " << i;
        }
        EXPECT_EQ(le32(c.rec + KEZ_CROP_LINE_COUNT), 3500 + page);
        EXPECT_EQ(c.rec[KEZ_CROP_PAGE_DONE], 1);
        // 82 (83) with the computed crop: the deskew window, its strobes, the finish flag.
        EXPECT_EQ(c.first_pixel, first_pixel(page));
        EXPECT_EQ(c.last_out, last_line(page));
        EXPECT_EQ(c.last_a, last_line(page));
        EXPECT_EQ(c.last_b, last_line(page));
        EXPECT_EQ(c.out_pixels, kPixels);
        EXPECT_EQ(c.ends, 1u) << "strobe BD";
        EXPECT_EQ(c.starts, 1u) << "strobe AC";
        EXPECT_EQ(c.finish, 1);
        // The orientation event once the window closed: the OCR request, 86 (87), 88 (89).
        const Answer& o = answers[2 * page + 1];
        EXPECT_EQ(o.kind, 'o');
        EXPECT_EQ(o.side, side);
        EXPECT_EQ(o.poll_mask, 0xFFFFFFFFu);
        EXPECT_EQ(o.other, 0u);
        EXPECT_EQ(o.words, page) << "the page's word waits for its OCR result";
        EXPECT_EQ(le32(o.rec + 12), iBuf6BaseAddr);
        // Then the word with the page's rotation code.
        ASSERT_GT(kemu_pagean_words(), words + page) << "no word for the page";
        EXPECT_EQ(kemu_pagean_word_at(words + page), 0x100u | (kRotations[page] << 16));
    }
    EXPECT_EQ(kemu_pagean_words(), words + 4u) << "one word per page";
    EXPECT_EQ(kemu_pagean_words_while_full(), 0u);
    // Every page's records reached the ring, each bank with its page's pattern.
    expect_pages(s, 4, [](u32 page) { return u8(page % 2); });
    EXPECT_EQ(stop_code(), 0x1006u);
    EXPECT_FALSE(text("overflow")) << kemu_printk_text();
    EXPECT_FALSE(text("underflow")) << kemu_printk_text();
}

TEST_F(AutoModeHandoffEndToEnd, ColourDetectionAndDeskewOfEveryPageWithoutTheImageProgram) {
    flow = 0;
    ScanParam p = kez_test::default_scan();
    p.dwADF = 4;
    p.dwImageProcess |= 1u << 18;    // auto colour detection: page analysis and deskew
    p.byColorDetectSensitivity = 2;  // at 300 dpi: PATTERN_NUM 22199, PATCH_NUM 1144
    p.byAutoColorDetectionMode = 1;  // a page without colour goes out as 0x2100
    program(p);
    ASSERT_EQ(ImagePipeline_AUTO_DESKEW, 1);
    ASSERT_EQ(ImagePipeline_AUTO_CROPPING, 0) << "the window closes at the crop lines";
    const u32 y_offset = ScanYOffsetLineNumber;
    struct Page {
        u32 pattern, patch;
        u32 word;
    } pages[4] = {
        {30000, 0, 0x100}, {100, 10, 0x2100}, {22198, 1143, 0x2100}, {0, 1144, 0x100},
    };
    kemu_engine_scenario s = sheets(2, 2, 2, 7000);
    s.page_events = KEMU_PAGE_CROP | KEMU_PAGE_ANALYSIS;
    for (u32 page = 0; page < 4; page++) {
        s.crop[page] = measured(page);
        s.analysis[page].pattern = pages[page].pattern;
        s.analysis[page].patch = pages[page].patch;
    }
    const size_t words = kemu_pagean_words();
    EXPECT_EQ(run(s), 0x63u) << kemu_printk_text();

    EXPECT_EQ(kemu_engine_crop_events(), 4u);
    EXPECT_EQ(kemu_engine_analysis_events(), 4u);
    EXPECT_TRUE(answers.empty()) << "nothing is asked of the image program";
    ASSERT_EQ(kemu_pagean_words(), words + 4u) << "one word per page, at its analysis";
    ASSERT_EQ(kemu_engine_deskew_ends(), 4u) << "one end of the window per page";
    for (u32 page = 0; page < 4; page++) {
        SCOPED_TRACE("page " + std::to_string(page));
        EXPECT_EQ(kemu_pagean_word_at(words + page), pages[page].word);
        EXPECT_EQ(kemu_engine_deskew_end_line(page), 3504 + page - y_offset - 1)
            << "the page's own crop line";
    }
    expect_pages(s, 4, [](u32 page) { return u8(page % 2); });
    EXPECT_EQ(stop_code(), 0x1006u);
    EXPECT_FALSE(text("f:error-")) << kemu_printk_text();
}

TEST_F(AutoModeHandoffEndToEnd, LongPagesOfTwoPartsCropTheirStartThenTheirEnd) {
    flow = 0;
    ScanParam p = kez_test::default_scan();
    p.dwADF = 4;
    p.dwImageProcess |= (1u << 8) | (1u << 19) | (1u << 23);  // long pages, auto crop, deskew
    program(p);
    ASSERT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 1);
    kemu_engine_scenario s = sheets(2, 2, 2, 7000);
    s.page_events = KEMU_PAGE_CROP;
    crop_parts = 2;
    for (u32 page = 0; page < 4; page++) {
        s.crop[page] = measured(page);
        s.crop[page].parts = 2;
    }
    iCheckThFinishFlag = 1;  // the image program waits in poll: the store its poll makes first
    EXPECT_EQ(run(s), 0x63u) << kemu_printk_text();

    EXPECT_EQ(kemu_engine_crop_events(), 8u);
    ASSERT_EQ(answers.size(), 8u) << "a crop request for each part of every page";
    for (u32 i = 0; i < 8; i++) {
        const u32 page = i / 2;
        const bool closes = i % 2 == 1;
        SCOPED_TRACE("page " + std::to_string(page) + (closes ? ", closing part" : ", first part"));
        const Answer& a = answers[i];
        EXPECT_EQ(a.kind, 'c');
        EXPECT_EQ(a.side, page % 2) << "the side switches only after a closing part";
        EXPECT_EQ(a.other, 0u);
        EXPECT_EQ(a.rec[KEZ_CROP_PAGE_DONE], closes ? 1 : 0);
        EXPECT_EQ(le16(a.rec + 0), 100 + page);
        // The first part loads the window's start, the closing one its end.
        EXPECT_EQ(a.starts, closes ? 0u : 1u);
        EXPECT_EQ(a.ends, closes ? 1u : 0u);
        EXPECT_EQ(a.finish, 1);
    }
    ASSERT_EQ(kemu_engine_deskew_ends(), 4u);
    for (u32 page = 0; page < 4; page++)
        EXPECT_EQ(kemu_engine_deskew_end_line(page), last_line(page)) << "page " << page;
    expect_pages(s, 4, [](u32 page) { return u8(page % 2); });
    EXPECT_EQ(stop_code(), 0x1006u);
    EXPECT_FALSE(text("f:error-")) << kemu_printk_text();
}

}  // namespace
