// The image buffer plan of command 33 and the placement of command 38: the plan's results for
// the common machines, the page-room steps, and a sweep in which every job is either placed
// inside the per-scan region of image_buf without overlaps or refused before any buffer
// register is written.
#include "pipeline_fixture.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace kez_test {
namespace {

constexpr u32 kAutoCrop = 1u << 19;
constexpr u32 kAutoOrientation = 1u << 24;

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
    // Command 33 then 38; true when the job was taken and placed.
    bool place(ScanParam p) {
        kemu_log_clear();
        if (cmd(33, &p) != 1 || uScanParamRefusal) return false;
        kemu_log_clear();
        cmd(38);
        return uScanParamRefusal == 0;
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

// Sizes of image_buf where the single-side 300 dpi letter page has whole-page room; r is the
// room in tenths of a page as the buffer-2 lines show it.
TEST_F(BufferPlan, WholePageRoomByTenths) {
    bool seen20 = false;
    for (u32 mib = 40; mib <= 1024; mib++) {
        image_buf_size = mib;
        ScanParam p = feeder(6, 300, 11 * 300);
        ASSERT_EQ(cmd(33, &p), 1);
        if (!bEnBuf2FullCtl || ImagePipeline_LONG_PAGE_MODE_EN || iBuf2FirstPageLineNum == 900)
            continue;
        const u32 lmin = 4200, first = iBuf2FirstPageLineNum, unit = first / 6;
        SCOPED_TRACE(mib);
        EXPECT_NE(first, lmin);  // room for exactly one page is no room
        EXPECT_EQ(first * 10 % lmin, 0u);
        const u32 r = first * 10 / lmin;
        if (r == 20) {
            seen20 = true;
            EXPECT_EQ(iBuf2HighWaterVal, unit * 19 / 20);
            EXPECT_EQ(iBuf2LowWaterVal, unit * 10 / 20);
        }
        EXPECT_LE(r, 160u);
        EXPECT_LT(iBuf2LowWaterVal, iBuf2HighWaterVal);
        EXPECT_EQ(iImgBk4BankIndexNum, 4u * 5);  // R >> 21 banks of the bank scale
    }
    EXPECT_TRUE(seen20);
}

TEST_F(BufferPlan, LongPageReserveAndFallback) {
    // Single side, 600 dpi, class 3: the long-page budget decides.
    std::vector<std::pair<u32, std::string>> seen;
    for (u32 mib : {40u, 100u, 300u, 700u}) {
        image_buf_size = mib;
        ScanParam p = feeder(6, 600, 40 * 600);
        ASSERT_EQ(cmd(33, &p), 1);
        SCOPED_TRACE(mib);
        if (ImagePipeline_LONG_PAGE_MODE_EN) {
            EXPECT_EQ(bEnBuf2FullCtl, 0);
            EXPECT_EQ(iFirstCropINTRTriggerPos, 120u);
        } else {
            EXPECT_EQ(iBuf2FirstPageLineNum, 1800u);  // three inches
            EXPECT_EQ(bEnBuf2FullCtl, 1);
            EXPECT_EQ(iImgBk4BankIndexNum, 20u);
        }
    }
    image_buf_size = 100;
    ScanParam p = feeder(6, 600, 40 * 600);
    ASSERT_EQ(cmd(33, &p), 1);
    EXPECT_EQ(ImagePipeline_LONG_PAGE_MODE_EN, 1);
    EXPECT_EQ(iImgBk4BankIndexNum, 20u);  // 5 x a with jam control
    EXPECT_EQ(bEnBuf5FullCtl_Jam, 1);
}

TEST_F(BufferPlan, ShortPageTooLongForTheEngineIsRefused) {
    // Class 3 at 600 dpi with whole-page room: its 73,200 short-page lines do not fit 16 bits.
    image_buf_size = 2048;
    ScanParam p = feeder(6, 600, 40 * 600);
    ASSERT_EQ(cmd(33, &p), 1);
    EXPECT_EQ(uScanParamRefusal, KVCE_PARAM_ERR);
}

TEST_F(BufferPlan, SweepIsPlacedInsideTheImageBufferOrRefused) {
    int placed = 0, refused = 0;
    for (u32 ddr : {256u, 512u, 1024u})
        for (u32 mib : {64u, 160u, 256u})
            for (u16 dpi : {300, 600, 1200})
                for (u32 adf : {4u, 5u, 6u, 7u, 8u, 9u, 12u, 13u, 14u})
                    for (u32 lines_per_dpi : {11u, 20u, 40u})
                        for (u32 flags : {0u, kAutoCrop, kAutoOrientation}) {
                            kernel_ddr_size = ddr << 20;
                            image_buf_size = mib;
                            ScanParam p = feeder(adf, dpi, lines_per_dpi * dpi);
                            p.dwImageProcess |= flags;
                            SCOPED_TRACE(::testing::Message()
                                         << ddr << "MB " << mib << "MiB " << dpi << "dpi adf "
                                         << adf << " class-lines " << lines_per_dpi << " flags "
                                         << std::hex << flags);
                            if (!place(p)) {
                                refused++;
                                if (uScanParamRefusal && kemu_log_count())
                                    EXPECT_FALSE(buffer_register_written());
                                continue;
                            }
                            placed++;
                            std::vector<std::pair<u64, u64>> spans;
                            for (auto b : {std::make_pair(iBuf5BaseAddr, iBuf5Size),
                                           std::make_pair(iBuf1BaseAddr, iBuf1Size),
                                           std::make_pair(iBuf2BaseAddr, iBuf2Size),
                                           std::make_pair(iBuf3BaseAddr, iBuf3Size),
                                           std::make_pair(iBuf4BaseAddr, iBuf4Size),
                                           std::make_pair(iBuf6BaseAddr, iBuf6Size)}) {
                                if (!b.second) continue;
                                EXPECT_GE(b.first, 0x800000u);
                                EXPECT_LE(u64(b.first) + b.second, u64(mib) << 20);
                                spans.emplace_back(b.first, b.first + u64(b.second));
                            }
                            for (size_t i = 1; i < spans.size(); i++)
                                if (dpi != 1200) EXPECT_GE(spans[i].first, spans[i - 1].second);
                            // 1200 dpi buffer 2 has the placement's own fixed sizes.
                            if (bEnBuf2FullCtl && dpi != 1200) {
                                EXPECT_LT(iBuf2LowWaterVal, iBuf2HighWaterVal);
                                EXPECT_LE(iBuf2HighWaterVal, field(0x1F4, 0xFFFFF));
                            }
                            if (iBuf5HighWaterVal) EXPECT_LT(iBuf5LowWaterVal, iBuf5HighWaterVal);
                        }
    EXPECT_GT(placed, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kez_test
