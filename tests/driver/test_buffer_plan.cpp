// The image buffer plan of command 33 and the placement of command 38: the plan's results for
// the common machines, the page-room steps, and a sweep in which every job is either placed
// inside the per-scan region of image_buf without overlaps or refused before any buffer
// register is written.
#include "pipeline_fixture.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kez_test {
namespace {

constexpr u32 kAutoCrop = 1u << 19;
constexpr u32 kAutoOrientation = 1u << 24;
constexpr u32 kAutoColour = 1u << 18;  // asks for the whole page in buffer 4
constexpr u32 kLongPage = 1u << 8;
constexpr u32 kDummyImage = 1u << 3;  // test bit: remove the dummy image

class BufferPlan : public PipelineStages {
protected:
    void SetUp() override {
        PipelineStages::SetUp();
        cmd(32, 0ul);  // USB client
    }
    static ScanParam feeder(u32 adf, u16 dpi, u32 page_lines) {
        ScanParam p = default_scan();
        p.dwADF = adf;
        p.wXresolution = p.wYresolution = dpi;
        p.dwRealLineNum = page_lines;
        return p;
    }
    // Command 33 then 38; true when the job was taken and placed. A scale in percent sends the
    // scale record of command 34 between them, its target that share of the line pixels.
    bool place(ScanParam p, u16 scale_percent = 0) {
        kemu_log_clear();
        if (scale_percent) p.wXScaleRatio = scale_percent;
        if (cmd(33, &p) != 1 || uScanParamRefusal) return false;
        if (scale_percent) {
            kez_scale_info s{};
            s.dwTargetLinePixel = u32(ScanImagePipeLinePixel) * scale_percent / 100;
            if (cmd(34, &s) != 1) return false;
        }
        kemu_log_clear();
        cmd(38);
        return uScanParamRefusal == 0;
    }
    // A placed job: every buffer inside [0x800000, image_buf_size MiB); at 300 and 600 dpi the
    // output buffers, buffers 1, buffers 2, 3, 4 and 6 follow each other in this order without
    // overlaps, and the buffer-2 marks lie within its units.
    void check_layout(u32 mib, u16 dpi) {
        struct Span {
            u32 base, size;
        };
        const bool shared1 = iBuf1BaseAddrBottom == iBuf1BaseAddr;
        const bool shared2 = iBuf2BaseAddrBottom == iBuf2BaseAddr;
        const std::vector<std::vector<Span>> groups = {
            {{iBuf7BaseAddr, HostUseBuffer7 ? iBuf7Size : 0}, {iBuf5BaseAddr, iBuf5Size}},
            {{iBuf1BaseAddr, iBuf1Size}, {iBuf1BaseAddrBottom, shared1 ? 0 : iBuf1SizeBottom}},
            {{iBuf2BaseAddr, iBuf2Size}, {iBuf2BaseAddrBottom, shared2 ? 0 : iBuf2SizeBottom}},
            {{iBuf3BaseAddr, iBuf3Size}},
            {{iBuf4BaseAddr, iBuf4Size}},
            {{iBuf6BaseAddr, iBuf6Size}},
        };
        std::vector<std::pair<u64, u64>> spans;
        u64 group_end = 0;
        for (const auto& group : groups) {
            u64 low = ~0ull, high = 0;
            for (const Span& b : group) {
                if (!b.size) continue;
                EXPECT_GE(b.base, 0x800000u);
                EXPECT_LE(u64(b.base) + b.size, u64(mib) << 20);
                spans.emplace_back(b.base, u64(b.base) + b.size);
                low = std::min(low, u64(b.base));
                high = std::max(high, u64(b.base) + b.size);
            }
            if (!high) continue;
            // 1200 dpi has the placement's own order, with buffer 2 inside buffer 4.
            if (dpi != 1200) {
                EXPECT_GE(low, group_end);
            }
            group_end = high;
        }
        if (dpi != 1200) {
            std::sort(spans.begin(), spans.end());
            for (size_t i = 1; i < spans.size(); i++)
                EXPECT_GE(spans[i].first, spans[i - 1].second);
        }
        if (bEnBuf2FullCtl && dpi != 1200) {
            EXPECT_LT(iBuf2LowWaterVal, iBuf2HighWaterVal);
            EXPECT_LE(iBuf2HighWaterVal, field(0x1F4, 0xFFFFF));
        }
        if (iBuf5HighWaterVal) {
            EXPECT_LT(iBuf5LowWaterVal, iBuf5HighWaterVal);
        }
    }
    static bool buffer_register_written() {
        for (unsigned off : {0x540u, 0x544u, 0x548u, 0x5B0u, 0x5B4u, 0x04Cu, 0x24Cu, 0x1F0u,
                             0x3F0u, 0x440u, 0x51Cu, 0x550u})
            if (!writes(off).empty()) return true;
        return false;
    }
};

TEST_F(BufferPlan, MinMultiple) {
    EXPECT_EQ(kezbsp_min_multiple_value(4200, 64), 4224u);
    EXPECT_EQ(kezbsp_min_multiple_value(128, 64), 128u);
}

TEST_F(BufferPlan, DuplexLetterPageOn256MB) {
    kernel_ddr_size = 256u << 20;
    ScanParam p = feeder(4, 600, 11 * 600);
    ASSERT_EQ(cmd(33, &p), 1);
    ASSERT_EQ(uScanParamRefusal, 0u);
    EXPECT_EQ(iImgBuffer1LineNumber, 120u);
    EXPECT_EQ(iBuf2FirstPageLineNum, 9600u);
    EXPECT_EQ(iBuf2LastPageLineNum, 600u);
    EXPECT_EQ(dwUSBBankScaleNum, 1u);
    EXPECT_EQ(iImgBk4BankIndexNum, 15u);
    EXPECT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 1);
    EXPECT_EQ(ImagePipeline_AUTO_CROPPING, 1);
    EXPECT_EQ(ImagePipeline_AUTO_DESKEW, 1);
    EXPECT_EQ(bEnScanPageByPageMode, 1);
    EXPECT_EQ(iMotorJamLineVal, 9000u);
    for (int b : {19, 23, 8}) EXPECT_EQ((p.dwImageProcess >> b) & 1, 1u) << b;
    for (int b : {18, 20, 22, 24}) EXPECT_EQ((p.dwImageProcess >> b) & 1, 0u) << b;
    for (int b : {2, 16}) EXPECT_EQ((p.dwPipelineTestBits >> b) & 1, 1u) << b;
    for (int b : {6, 7, 8}) EXPECT_EQ((p.dwPipelineTestBits >> b) & 1, 0u) << b;
}

TEST_F(BufferPlan, BankRingFirstThenSorterBuffer) {
    ASSERT_TRUE(place(feeder(6, 300, 11 * 300)));
    EXPECT_EQ(iBuf5BaseAddr, 0x800000u);
    EXPECT_EQ(IMAGE_USB_BUFFER_STARTADDR, 0x800000u);
    EXPECT_EQ(reg(0x540) & 0x3FFFFFFF, KEZ_DRAM_WORD(0x800000u) & 0x3FFFFFFF);
    EXPECT_EQ(reg(0x544), reg(0x548));
    EXPECT_EQ(reg(0x544) & 0x3FFFFFFF, KEZ_DRAM_WORD(iBuf5EndAddr) & 0x3FFFFFFF);
    EXPECT_EQ(iBuf1BaseAddr, iBuf5EndAddr);
    // Mode 6 scans with the bottom head only: its sorter addresses, none of the top side's.
    EXPECT_TRUE(writes(0x04C).empty());
    EXPECT_FALSE(writes(0x24C).empty());
    EXPECT_EQ(field(0x040, 0xFF000000), iSOOffsetAll);
}

TEST_F(BufferPlan, SorterPlanesPerSide) {
    ScanParam grey = feeder(4, 300, 11 * 300);
    grey.byInDataType = 2;
    ASSERT_TRUE(place(grey));
    EXPECT_EQ(field(0x040, 0x30), 3u);
    EXPECT_EQ(field(0x240, 0x30), 3u);
    EXPECT_EQ(reg(0x050), 0u);
    EXPECT_EQ(reg(0x24C) & 0x3FFFFFFF, KEZ_DRAM_WORD(iBuf1BaseAddrBottom) & 0x3FFFFFFF);
    ASSERT_TRUE(place(feeder(4, 300, 11 * 300)));
    EXPECT_EQ(field(0x040, 0x30), 0u);
    for (u32 i = 0; i < 3; i++)
        EXPECT_EQ(reg(0x04C + 4 * i) & 0x3FFFFFFF,
                  KEZ_DRAM_WORD(iBuf1BaseAddr + 4 * i * iSOChannelSize) & 0x3FFFFFFF);
    EXPECT_EQ(reg(0x058), 0u);
}

// The single-side 300 dpi letter page at 2624 pixels, three channels, job 11: beside the other
// buffers and the 10 MiB ring, buffer 2 gets (image_buf_size - 8) MiB - 19,637,248 bytes, 7872
// bytes a line; r is that room in tenths of Lmin (4200 lines). Rows at the steps of r.
TEST_F(BufferPlan, WholePageRoomByTenths) {
    struct Row {
        u32 mib, r;  // r 0: fewer lines than Lmin
        u32 first, high, low;  // first 0: no whole-page room
    };
    const Row rows[] = {
        {58, 0, 0, 0, 0},                 // 4165 lines
        {59, 10, 0, 0, 0},                // 4298 lines: one page is no room
        {61, 10, 0, 0, 0},                // 4565 lines
        {62, 11, 4620, 733, 700},         // x 100/105 and 100/110
        {64, 11, 4620, 733, 700},
        {65, 12, 5040, 770, 700},         // x 11/12 and 10/12
        {90, 20, 8400, 1330, 700},        // x 19/20 and 10/20
        {119, 29, 12180, 1960, 700},
        {122, 30, 12600, 1400, 700},      // x 20/30 and 10/30
        {152, 39, 12600, 1400, 700},      // cut down to 30
        {153, 40, 16800, 2100, 700},
        {531, 159, 63000, 9800, 700},     // cut down to 150
        {532, 160, 67200, 10500, 700},
        {2048, 399, 67200, 10500, 700},   // held at 160
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.mib << " MiB, r " << row.r);
        image_buf_size = row.mib;
        ScanParam p = feeder(6, 300, 11 * 300);
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u);
        if (!row.first) {
            EXPECT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 1);
            EXPECT_EQ(iBuf2FirstPageLineNum, 900u);
            EXPECT_EQ(bEnBuf2FullCtl, 0);
            continue;
        }
        EXPECT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 0);
        EXPECT_EQ(bEnBuf2FullCtl, 1);
        EXPECT_EQ(iBuf2FirstPageLineNum, row.first);
        EXPECT_EQ(iBuf2LastPageLineNum, 0u);  // single side
        EXPECT_EQ(iBuf2HighWaterVal, row.high);
        EXPECT_EQ(iBuf2LowWaterVal, row.low);
        EXPECT_EQ(iImgBk4BankIndexNum, 4u * 5);  // R >> 21 banks of the bank scale
        EXPECT_EQ(bEnBuf5FullCtl, 0);
        EXPECT_EQ(bEnBuf5FullCtl_Jam, 0);
        EXPECT_EQ(bEnScanPageByPageMode, 0);
        EXPECT_EQ(iBuf3LineNum, 160u);
        EXPECT_EQ(iBuf4LineNum, 768u);
        EXPECT_EQ(iMotorJamLineVal, 4500u);
        EXPECT_EQ(ScanLineNumber, 4200u);
    }
    // Between the rows: every size with room keeps the marks in order within the page.
    for (u32 mib = 40; mib <= 1024; mib++) {
        image_buf_size = mib;
        ScanParam p = feeder(6, 300, 11 * 300);
        ASSERT_EQ(cmd(33, &p), 1);
        if (!bEnBuf2FullCtl || ImagePipeline_LONG_PAGE_MODE_EN) continue;
        SCOPED_TRACE(mib);
        EXPECT_EQ(iBuf2FirstPageLineNum % 420, 0u);
        EXPECT_GT(iBuf2FirstPageLineNum, 4200u);
        EXPECT_LE(iBuf2FirstPageLineNum, 67200u);
        EXPECT_LT(iBuf2LowWaterVal, iBuf2HighWaterVal);
        EXPECT_LT(iBuf2HighWaterVal, iBuf2FirstPageLineNum / 6);
    }
}

// A whole-page job (auto colour, blank page, threshold, orientation) on the page above: where
// buffer 4 cannot hold the page too, the retry without it keeps the whole page in buffer 2 and
// drops the four page features and the whole-page flag, also in the record handed back.
TEST_F(BufferPlan, WholePageRetryDropsThePageFeatures) {
    constexpr u32 kPageFeatures = (1u << 18) | (1u << 20) | (1u << 22) | (1u << 24);
    struct Row {
        u32 mib;
        bool kept;
        u32 first, buf4_lines;
    };
    const Row rows[] = {
        {62, false, 4620, 768},   // 2108 lines beside the whole-page buffer 4
        {100, true, 7140, 4560},  // Lp + 60 lines of buffer 4
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mib);
        image_buf_size = row.mib;
        ScanParam p = feeder(6, 300, 11 * 300);
        p.dwImageProcess |= kPageFeatures;
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u);
        EXPECT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 0);
        EXPECT_EQ(bEnBuf2FullCtl, 1);
        EXPECT_EQ(iBuf2FirstPageLineNum, row.first);
        EXPECT_EQ(iBuf4LineNum, row.buf4_lines);
        EXPECT_EQ(iBuf3LineNum, 160u);
        EXPECT_EQ(bEnScanPageByPageMode, 0);
        EXPECT_EQ(ImagePipeline_AUTO_COLOR_DETECTION, row.kept);
        EXPECT_EQ(ImagePipeline_AUTO_BLANK_PAGE, row.kept);
        EXPECT_EQ(ImagePipeline_AUTO_THRESHOLD, row.kept);
        EXPECT_EQ(ImagePipeline_AUTO_ORIENTATION, row.kept);
        EXPECT_EQ(ImagePipeline_BUFFER4_WHOLE_PAGE, row.kept);
        EXPECT_EQ(iIsWithPAProcess, row.kept);
        EXPECT_EQ(ImagePipeline_YS_ROTATEMODE, 0);
        EXPECT_EQ(ImagePipeline_YS_ROTATEMODE_B, row.kept ? 0 : 4);
        EXPECT_EQ(p.dwImageProcess & kPageFeatures, row.kept ? kPageFeatures : 0u);
    }
}

// Single-side jobs too long for a whole page: the long-page budget b against the output reserve
// D (18 MiB for class 1 at 300 dpi, 506 MiB for class 3 at 600 dpi) and 10 MiB. Class 1 at 300
// dpi has b = (image_buf_size - 8) MiB - 15,863,040 bytes; class 3 at 600 dpi 45,261,312 less.
TEST_F(BufferPlan, LongPageReserveAndFallback) {
    enum Outcome { kFallback, kJam, kReserve, kTooManyBanks };
    struct Row {
        u16 dpi;
        u32 inches, mib;
        Outcome outcome;
        u32 banks, high, low, jam_lines;
    };
    const Row rows[] = {
        {600, 40, 20, kFallback, 20, 0, 0, 600},         // b below 0
        {600, 40, 61, kFallback, 20, 0, 0, 600},         // b 10,313,216
        {600, 40, 62, kJam, 20, 72, 16 / 4, 76200},      // b 11,361,792
        {600, 40, 557, kJam, 20, 72, 16 / 4, 76200},
        {600, 40, 558, kTooManyBanks, 4 * 253, 0, 0, 0},  // b above D: 1012 banks
        {300, 11, 33, kFallback, 20, 0, 0, 300},         // b 10,351,360
        {300, 11, 34, kJam, 20, 72, 16 / 4, 4500},
        {300, 11, 41, kJam, 20, 72, 16 / 4, 4500},       // b 18,739,968
        {300, 11, 42, kReserve, 4 * 9, 17 * 8, 16 * 8, 4500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.dpi << " dpi, " << row.mib << " MiB");
        image_buf_size = row.mib;
        ScanParam p = feeder(6, row.dpi, row.inches * row.dpi);
        ASSERT_EQ(cmd(33, &p), 1);
        if (row.outcome == kTooManyBanks) {
            EXPECT_EQ(iImgBk4BankIndexNum, row.banks);
            EXPECT_EQ(uScanParamRefusal, KVCE_PARAM_ERR);
            continue;
        }
        ASSERT_EQ(uScanParamRefusal, 0u);
        EXPECT_EQ(iImgBk4BankIndexNum, row.banks);
        EXPECT_EQ(iBuf5HighWaterVal, row.high);
        EXPECT_EQ(iBuf5LowWaterVal, row.low);
        EXPECT_EQ(iMotorJamLineVal, row.jam_lines);
        EXPECT_EQ(bEnScanPageByPageMode, 0);
        EXPECT_EQ(iBuf2FirstPageLineNum, 3u * row.dpi);
        if (row.outcome == kFallback) {
            EXPECT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 0);
            EXPECT_EQ(iBuf2LastPageLineNum, 3u * row.dpi);
            EXPECT_EQ(bEnBuf2FullCtl, 1);
            EXPECT_EQ(iBuf2HighWaterVal, row.dpi / 2 * 2 / 3);
            EXPECT_EQ(iBuf2LowWaterVal, row.dpi / 6);
            EXPECT_EQ(bEnBuf5FullCtl, 0);
            EXPECT_EQ(bEnBuf5FullCtl_Jam, 0);
            EXPECT_EQ(iBuf3LineNum, 160u);
            continue;
        }
        EXPECT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 1);
        EXPECT_EQ(iFirstCropINTRTriggerPos, 120u);
        EXPECT_EQ(bEnBuf2FullCtl, 0);
        EXPECT_EQ(iBuf2HighWaterVal, 0u);
        EXPECT_EQ(iBuf2LowWaterVal, 0u);
        EXPECT_EQ(bEnBuf5FullCtl, row.outcome == kReserve);
        EXPECT_EQ(bEnBuf5FullCtl_Jam, row.outcome == kJam);
        EXPECT_EQ(iBuf3LineNum, 112u);
    }
}

// The fine tuning after the third fixed plan (512 MB, 600 dpi duplex letter page, no auto crop:
// 31a banks, high water 488): free is (image_buf_size - 10) MiB less 360,349,184 bytes.
TEST_F(BufferPlan, FineTuningSpendsWhatIsLeft) {
    struct Row {
        u32 mib;
        u32 banks, high;
        const char* printed;  // nullptr: nothing printed
    };
    const Row rows[] = {
        {354, 124, 488, nullptr},                 // 0.35 MiB free
        {355, 124, 488, "( 0 )"},                 // one whole MiB: half of it rounds to 0
        {360, 124 + 4 * 3, 488 + 16 * 3, "( 6 )"},
        {453, 124 + 4 * 49, 488 + 16 * 49, "( 98 )"},
        {454, 124 + 4 * 50, 488 + 800, "( 100 )"},  // 100 MiB free
        {604, 124 + 4 * 50, 488 + 800, "( 100 )"},  // 250 MiB free
    };
    kernel_ddr_size = 512u << 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mib);
        image_buf_size = row.mib;
        ScanParam p = feeder(4, 600, 11 * 600);
        p.dwImageProcess &= ~kAutoCrop;
        kemu_printk_clear();
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u);
        EXPECT_EQ(dwUSBBankScaleNum, 4u);
        EXPECT_EQ(iBuf2FirstPageLineNum, 13200u);
        EXPECT_EQ(iBuf2LastPageLineNum, 4200u);
        EXPECT_EQ(bEnBuf5FullCtl, 1);
        EXPECT_EQ(iImgBk4BankIndexNum, row.banks);
        EXPECT_EQ(iBuf5HighWaterVal, row.high);
        EXPECT_EQ(iBuf5LowWaterVal, 480u);
        if (row.printed)
            EXPECT_TRUE(kemu_printk_contains(
                (std::string("\n\n kez_imagepipe_buffer_create_fine_tune_method") + row.printed +
                 " \n\n")
                    .c_str()));
        else
            EXPECT_FALSE(kemu_printk_contains("kez_imagepipe_buffer_create_fine_tune_method"));
    }
}

TEST_F(BufferPlan, ShortPageTooLongForTheEngineIsRefused) {
    // Class 3 at 600 dpi with whole-page room: its 73,200 short-page lines do not fit 16 bits.
    image_buf_size = 2048;
    ScanParam p = feeder(6, 600, 40 * 600);
    ASSERT_EQ(cmd(33, &p), 1);
    EXPECT_EQ(uScanParamRefusal, KVCE_PARAM_ERR);
}

// Long-page placement of the 256 MB duplex letter page (buffer 2 of 9600 and 600 lines, 5184
// pixels): the side scanned first follows the other, whose buffer holds the last-page lines.
TEST_F(BufferPlan, LongPagePlacementFollowsTheScanOrder) {
    constexpr u32 kUnitBytes = 3 * 5184 * 6 * 1600, kLastBytes = 3 * 5184 * 600;
    struct Row {
        u32 adf, test_bits;
        u8 order;  // 0: the bottom buffer first
    };
    const Row rows[] = {
        {4, 0, 0}, {4, 1u << 5, 1}, {12, 0, 0}, {12, 1u << 5, 1},
    };
    kernel_ddr_size = 256u << 20;
    image_buf_size = 256;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << row.adf << " order " << int(row.order));
        ScanParam p = feeder(row.adf, 600, 11 * 600);
        p.dwPipelineTestBits |= row.test_bits;
        ASSERT_TRUE(place(p));
        ASSERT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 1);
        EXPECT_EQ(ImagePipeline_SCAN_ORDER, row.order);
        const u32 first_base = row.order ? iBuf2BaseAddr : iBuf2BaseAddrBottom;
        const u32 first_size = row.order ? iBuf2Size : iBuf2SizeBottom;
        const u32 then_base = row.order ? iBuf2BaseAddrBottom : iBuf2BaseAddr;
        const u32 then_size = row.order ? iBuf2SizeBottom : iBuf2Size;
        EXPECT_EQ(first_base, iBuf1EndAddrBottom);
        EXPECT_EQ(first_size, kLastBytes);
        EXPECT_EQ(then_base, first_base + kLastBytes);
        EXPECT_EQ(then_size, kUnitBytes);
        EXPECT_EQ(iBuf3BaseAddr, then_base + kUnitBytes);
        EXPECT_EQ(reg(0x1F0) & 0x3FFFFFFF, KEZ_DRAM_WORD(iBuf2BaseAddr) & 0x3FFFFFFF);
        EXPECT_EQ(reg(0x3F0) & 0x3FFFFFFF, KEZ_DRAM_WORD(iBuf2BaseAddrBottom) & 0x3FFFFFFF);
        EXPECT_EQ(field(0x1F4, 0xFFFFF), 1600u);
        EXPECT_EQ(field(0x1EC, 0xFFFF), 5184u);
        EXPECT_EQ(field(0x444, 0x7FFFF), 112u / 16);
        EXPECT_EQ(field(0x448, 0xFFFF), 5184u);
        EXPECT_EQ(field(0x520, 0xFFFFF), 768u / 6);
        EXPECT_EQ(iBuf6Size, 0u);
        EXPECT_EQ(reg(0x550), 0u);
    }
}

// Normal placement: the unit minimums of buffers 2 and 4, the fixed 40 units of jobs 240 and 250
// in the dual-head modes, and no buffer lines at all for the calibration jobs 80 and 170.
TEST_F(BufferPlan, NormalPlacementUnits) {
    struct Row {
        u32 adf, job;
        u16 dpi;
        u32 buf2, buf3, buf4;  // units
    };
    const Row rows[] = {
        {6, 210, 300, 32, 0, 16},     // no plan: 0 lines raised to the minimums
        {4, 210, 600, 32, 0, 16},
        {4, 240, 300, 40, 10, 96},    // 3840 lines would be 640 units
        {12, 240, 600, 40, 10, 96},
        {7, 250, 300, 40, 10, 96},
        {6, 240, 300, 640, 10, 96},   // single head: the units of its lines
        {6, 250, 600, 640, 10, 96},
        {4, 80, 300, 0, 0, 0},
        {6, 80, 600, 0, 0, 0},
        {12, 170, 300, 0, 0, 0},
        {6, 170, 600, 0, 0, 0},
    };
    image_buf_size = 256;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << row.adf << " job " << row.job << " "
                                          << row.dpi << " dpi");
        ScanParam p = scan(row.adf, row.job, 0);
        p.wXresolution = p.wYresolution = row.dpi;
        p.dwRealLineNum = 11u * row.dpi;
        ASSERT_TRUE(place(p));
        EXPECT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 0);
        EXPECT_EQ(field(0x1F4, 0xFFFFF), row.buf2);
        EXPECT_EQ(iBuf2TotalUnitNum, row.buf2);
        EXPECT_EQ(field(0x444, 0x7FFFF), row.buf3);
        EXPECT_EQ(field(0x520, 0xFFFFF), row.buf4);
        EXPECT_EQ(iBuf3Size, row.buf3 * 16 * 3 * field(0x448, 0xFFFF));
    }
}

TEST_F(BufferPlan, SweepIsPlacedInsideTheImageBufferOrRefused) {
    // The job's features besides mode, resolution and page class; the bank scale is 1 (256 MB
    // duplex letter page), 2 (dummy image) or 4 (the others, and every job of the network source).
    struct Variant {
        const char* name;
        u32 process, test_bits;
        u16 job;
        u8 data_type, source;
        u16 scale;  // percent of the line pixels as the scale target; 0: no scale record
    };
    const Variant variants[] = {
        {"plain", 0, 0, 11, 3, 0, 0},
        {"auto crop", kAutoCrop, 0, 11, 3, 0, 0},
        {"auto orientation", kAutoOrientation, 0, 11, 3, 0, 0},
        {"whole page", kAutoColour, 0, 11, 3, 0, 0},
        {"long page", kLongPage, 0, 11, 3, 0, 0},
        {"dummy image", 0, kDummyImage, 161, 3, 0, 0},
        {"one plane", 0, 0, 11, 2, 0, 0},
        {"network source", 0, 0, 11, 3, 1, 0},
        {"scale target below the line", 0, 0, 11, 3, 0, 50},
        {"scale target above the line", kAutoOrientation, 0, 11, 3, 0, 200},
        {"dummy image scaled up", 0, kDummyImage, 161, 3, 0, 200},
    };
    int refused = 0;
    std::vector<int> placed(std::size(variants));
    std::set<u32> scales;
    for (u32 ddr : {256u, 512u, 1024u})
        for (u32 mib : {64u, 160u, 256u})
            for (u16 dpi : {300, 600, 1200})
                for (u32 adf : {4u, 5u, 6u, 7u, 8u, 9u, 12u, 13u, 14u})
                    for (u32 lines_per_dpi : {11u, 20u, 40u})
                        for (size_t v = 0; v < std::size(variants); v++) {
                            const Variant& var = variants[v];
                            kernel_ddr_size = ddr << 20;
                            image_buf_size = mib;
                            cmd(32, static_cast<unsigned long>(var.source));
                            ScanParam p = feeder(adf, dpi, lines_per_dpi * dpi);
                            p.wImageOutputMode = var.job;
                            p.dwImageProcess |= var.process;
                            p.dwPipelineTestBits |= var.test_bits;
                            p.byInDataType = var.data_type;
                            SCOPED_TRACE(::testing::Message()
                                         << ddr << "MB " << mib << "MiB " << dpi << "dpi adf "
                                         << adf << " class-lines " << lines_per_dpi << " "
                                         << var.name);
                            if (!place(p, var.scale)) {
                                refused++;
                                if (uScanParamRefusal && kemu_log_count()) {
                                    EXPECT_FALSE(buffer_register_written());
                                }
                                continue;
                            }
                            placed[v]++;
                            scales.insert(dwUSBBankScaleNum);
                            if (var.scale && !ImagePipeline_AUTO_CROPPING) {
                                // Buffers 4 and 6 were sized by the scaled line.
                                EXPECT_EQ(field(0x500, 0xFFFF00),
                                          u32(ScanImagePipeLinePixel) * var.scale / 100);
                            }
                            if (var.test_bits & kDummyImage) {
                                EXPECT_EQ(dwUSBBankScaleNum, 2u);
                                EXPECT_EQ(HostUseBuffer7, 1);
                            }
                            if (var.source) {
                                EXPECT_EQ(dwUSBBankScaleNum, 4u);
                            }
                            if (var.data_type == 2) {
                                EXPECT_EQ(ScanType, 2);
                            }
                            check_layout(mib, dpi);
                        }
    for (size_t v = 0; v < std::size(variants); v++)
        EXPECT_GT(placed[v], 0) << variants[v].name;
    EXPECT_EQ(scales, (std::set<u32>{1, 2, 4}));
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kez_test
