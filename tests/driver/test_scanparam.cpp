// Scan parameter intake (command 33), the pipeline programming order (command 38), the small
// records of commands 34, 5 and 17, and the auto-colour / bypass collection (247, 248).
#include "driver_fixture.hpp"

#include <functional>
#include <vector>

namespace {

using kez_test::Driver;
using kez_test::default_scan;

// Bits of dwImageProcess and dwPipelineTestBits by number (their names are the driver's flags).
constexpr u32 kAutoColor = 1u << 18, kAutoCrop = 1u << 19, kImageMode = 1u << 17,
              kAutoOrientation = 1u << 24, kCR = 1u << 6;
constexpr u32 kTestDummyImage = 1u << 3, kTestPixelSkip = 1u << 13;

// Brings the driver to a known start for a test: a USB client, 256 MB of memory and a ring of 10
// banks, which the buffer plan of command 33 depends on. The printk text and the trace are cleared
// last, so that what a test finds there comes from its own commands.
class Intake : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        cmd(32, 0ul);  // USB client
        kernel_ddr_size = 256u << 20;
        // The ring length goes into the intake as well as coming out of it. Job 80 leaves these 10
        // banks as they are, other records turn them into 20 or 280, and a start value of 0 is
        // refused. A test that takes several records has to put the value back before the next
        // plan it checks.
        iImgBk4BankIndexNum = 10;
        kemu_printk_clear();
        kez_trace_reset();
    }
    // Command 33 with the record; returns the record as the caller then holds it.
    ScanParam intake(ScanParam p) {
        // Command 33 answers 1 for a refused record too, so this shows only that the command was
        // handled. Whether the record was taken stands in uScanParamRefusal, which is 0 for a good
        // one.
        EXPECT_EQ(cmd(33, &p), 1);
        return p;
    }
    // Writes to the image-pipeline window since the log was cleared.
    static size_t pipeline_writes() {
        size_t n = 0;
        for (size_t i = 0; i < kemu_log_count(); i++) {
            const kemu_access* a = kemu_log_at(i);
            // Reads are left out, and the window is half open: an access at IMAGE_PIPELINE_PHYS +
            // IMAGE_PIPELINE_SIZE already lies outside it.
            if (a->write && a->phys >= IMAGE_PIPELINE_PHYS &&
                a->phys < IMAGE_PIPELINE_PHYS + IMAGE_PIPELINE_SIZE)
                n++;
        }
        return n;
    }
};

// A record and the derived values it must give.
struct IntakeCase {
    const char* what;
    // The edit works on a fresh default record, while before sets driver globals that the record
    // does not carry, such as the memory size. The check takes no argument because it reads the
    // results from the driver's globals.
    std::function<void(ScanParam&)> edit;
    std::function<void()> before;
    std::function<void()> check;
    u32 refusal = 0;  // the intake's verdict; the derived values are checked either way
};

TEST_F(Intake, RecordsGiveTheirDerivedValues) {
    const std::vector<IntakeCase> cases = {
        {"flatbed 300 dpi colour", [](ScanParam&) {}, [] {},
         [] {
             EXPECT_EQ(ScanMode, 0);
             EXPECT_EQ(ScanImagePipeLinePixel, 2624u);  // 2592 raised to a multiple of 64
             // One burst for 64 pixels: 2624 / 64 = 41, which divides evenly because the width was
             // raised to a multiple of 64 first.
             EXPECT_EQ(iFPBurstPerLine, 41u);
             EXPECT_EQ(ScanLineNumber, 3510u);
             EXPECT_EQ(iImgBuffer1LineNumber, 300u);
             // The shift binds last: 2624 * 3 / 3 is 2624, half of that is 1312, and 300 buffered
             // lines make 393600.
             EXPECT_EQ(iSOChannelSize, 300u * (2624u * 3 / 3 >> 1));
             EXPECT_EQ(JPEG_QTABLE_VALUE, 5);
             EXPECT_EQ(ScanOutChannelNum, 3);
             EXPECT_EQ(iFetchLineNum, 6);
             EXPECT_EQ(ImagePipeline_SH_CORRECT_EN, 1);
             EXPECT_EQ(ImagePipeline_GAMMA_EN, 1);
             EXPECT_EQ(dataTypefromBuf1, 3);
             EXPECT_EQ(kez_test::trace(), "");  // no buffer plan on the flatbed
         }},
        {"flatbed 1200 dpi auto crop",
         [](ScanParam& p) {
             p.wXresolution = p.wYresolution = 1200;
             p.dwImageProcess |= kAutoCrop;
         },
         [] {},
         [] {
             // Four times the 2592 pixels of 300 dpi. 10368 is 162 * 64 already, so nothing is
             // added here, unlike at 300 dpi. The line count grows by the same factor, from 3510
             // to 14040.
             EXPECT_EQ(ScanImagePipeLinePixel, 10368u);
             EXPECT_EQ(ScanLineNumber, 14040u);
             EXPECT_EQ(iImgBuffer1LineNumber, 360u);
             EXPECT_EQ(iFetchLineNum, 10);
         },
         KVCE_PARAM_ERR},  // the launch starts the motor, which has no 1200 dpi ramp tables
        {"flatbed 600 dpi auto crop",
         [](ScanParam& p) {
             p.wXresolution = p.wYresolution = 600;
             p.dwImageProcess |= kAutoCrop;
         },
         [] {},
         [] {
             EXPECT_EQ(ScanImagePipeLinePixel, 5184u);
             EXPECT_EQ(ScanLineNumber, 7020u);
             EXPECT_EQ(iImgBuffer1LineNumber, 2400u);
         }},
        {"feeder duplex from the network",
         [](ScanParam& p) {
             p.dwADF = 4;
             p.wXresolution = p.wYresolution = 600;
         },
         [] { CommandSource = 1; },
         [] {
             EXPECT_EQ(ScanImagePipeLinePixel, 5184u);
             // The 256 MB plan of a 600 dpi duplex page keeps 120 lines in buffer 1.
             EXPECT_EQ(iImgBuffer1LineNumber, 120u);
             EXPECT_EQ(dwUSBBankScaleNum, 4u);
             // Four blocks of 0x20000 bytes make the bank of 0x80000 bytes checked next. The
             // short-page USB case further down has 16 blocks and so 0x200000.
             EXPECT_EQ(iImgBk4n128kByteInBank, 4);
             EXPECT_EQ(iImgBk4OneBankByteNum, 0x80000u);
         }},
        {"feeder with the dummy-image flag",
         [](ScanParam& p) {
             p.dwADF = 6;
             p.dwPipelineTestBits = kTestDummyImage;
             p.wImageOutputMode = 101;
         },
         [] { CommandSource = 1; },
         [] {
             EXPECT_EQ(ImagePipelineTest_REMOVE_DUMMY_IMG_EN, 1);
             EXPECT_EQ(dwUSBBankScaleNum, 2u);
             EXPECT_EQ(iImgBk4n128kByteInBank, 4);
             // The ring starts this case at 10 banks and must come out at 20;
             // SharedBufferAreasAreLaidOut relies on the same plan when it walks the ring's
             // entries.
             EXPECT_EQ(iImgBk4BankIndexNum, 20u);
             EXPECT_EQ(uDRFirstPageFlag, 1);
             EXPECT_EQ(ScanImagePipeLinePixel, 2624u);
         }},
        {"dummy flag with a scale ratio above 100",
         [](ScanParam& p) {
             p.dwADF = 6;
             p.dwPipelineTestBits = kTestDummyImage;
             p.wXScaleRatio = 150;
         },
         [] {},
         [] {
             // Job 11 takes the flag from auto colour detection, which is off.
             EXPECT_EQ(ImagePipelineTest_REMOVE_DUMMY_IMG_EN, 0);
         }},
        {"dummy flag, colour job with auto colour, ratio 150",
         [](ScanParam& p) {
             p.dwADF = 6;
             p.dwPipelineTestBits = kTestDummyImage;
             p.dwImageProcess |= kAutoColor;
             p.wXScaleRatio = 150;
         },
         [] {},
         [] {
             // With the same ratio of 150 the flag was switched off in the case before; auto
             // colour detection is what keeps it on here. The plan also changes, to a ring of 280
             // banks with buffer 4 holding a whole page.
             EXPECT_EQ(ImagePipelineTest_REMOVE_DUMMY_IMG_EN, 1);
             EXPECT_EQ(iImgBk4BankIndexNum, 280u);
             EXPECT_EQ(ImagePipeline_BUFFER4_WHOLE_PAGE, 1);
             EXPECT_EQ(ImagePipeline_AUTO_DESKEW, 1);
             EXPECT_EQ(iIsWithPAProcess, 1);
         }},
        {"256 MB, 600 dpi duplex over USB, short page: 2 MiB banks",
         [](ScanParam& p) {
             p.dwADF = 4;
             p.wXresolution = p.wYresolution = 600;
             // Fifteen inches at 600 dpi, 9000 lines, is the last height that counts as type 1.
             // The next case adds a single line, becomes type 2 and falls from 16 blocks a bank to
             // 4, so the two cases hold the limit from both sides.
             p.dwRealLineNum = 15 * 600;
         },
         [] {},
         [] {
             EXPECT_EQ(paperHeightType, 1);
             EXPECT_EQ(dwUSBBankScaleNum, 1u);
             EXPECT_EQ(iImgBk4n128kByteInBank, 16);
             EXPECT_EQ(iImgBk4OneBankByteNum, 0x200000u);
         }},
        {"256 MB, 600 dpi duplex over USB, longer page",
         [](ScanParam& p) {
             p.dwADF = 4;
             p.wXresolution = p.wYresolution = 600;
             p.dwRealLineNum = 15 * 600 + 1;
         },
         [] {},
         [] {
             EXPECT_EQ(paperHeightType, 2);
             EXPECT_EQ(dwUSBBankScaleNum, 4u);
             EXPECT_EQ(iImgBk4n128kByteInBank, 4);
         }},
        {"512 MB, 600 dpi duplex over USB, short page",
         [](ScanParam& p) {
             p.dwADF = 4;
             p.wXresolution = p.wYresolution = 600;
         },
         [] { kernel_ddr_size = 512u << 20; },
         [] { EXPECT_EQ(dwUSBBankScaleNum, 4u); }},
        {"calibration job 80 in duplex",
         [](ScanParam& p) {
             p.dwADF = 4;
             p.wImageOutputMode = 80;
         },
         [] {},
         [] {
             EXPECT_EQ(ScanOutDataBitsNum, 2);
             EXPECT_EQ(iImgBuffer1LineNumber, 5700u);
             EXPECT_EQ(iImgBk4n128kByteInBank, 16);
             EXPECT_EQ(iImgBk4BankIndexNum, 10u);
         }},
        {"job 210 in mode 7 keeps the window's width",
         [](ScanParam& p) {
             p.dwADF = 7;
             p.wImageOutputMode = 210;
             p.ScanWindow.xExtent = 0x10000 | 1000;  // only the low 16 bits count
         },
         [] {},
         [] {
             // The low half, 1000, is raised to 16 * 64 = 1024. Had the high half counted, the
             // width would have been 66536, beyond the 20000 that is refused as too long a line
             // further down.
             EXPECT_EQ(ScanImagePipeLinePixel, 1024u);
             EXPECT_EQ(iFetchLineNum, 1);
             // Buffer 1 takes the page's 3510 lines in this job and not the 300 of an ordinary
             // flatbed scan; each line gives 1024 / 2 = 512.
             EXPECT_EQ(iSOChannelSize, 3510u * (1024u * 3 / 3 >> 1));
         }},
        {"pixel skip keeps the feeder window",
         [](ScanParam& p) {
             p.dwADF = 6;
             p.dwPipelineTestBits = kTestPixelSkip;
             p.ScanWindow.xExtent = 2000;
         },
         [] {},
         [] { EXPECT_EQ(ScanImagePipeLinePixel, 2048u); }},
        {"drop-out job with mode 4 moves it aside",
         [](ScanParam& p) {
             p.wImageOutputMode = 101;
             p.byChannelDropOut = 4;
         },
         [] {},
         [] {
             // The requested mode 4 must not reach the live setting. It is kept in the TEMP
             // variable, and buffer 2 is set to one channel. Colour detection is off for both
             // sides, sampled at entry 0 of the top array and entry 99 of the bottom one.
             EXPECT_EQ(ImagePipeline_CHANNEL_DROP_OUT_MODE, 0);
             EXPECT_EQ(ImagePipeline_CHANNEL_DROP_OUT_MODE_TEMP, 4);
             EXPECT_EQ(ImagePipeline_BUF2_ONE_CH, 1);
             EXPECT_EQ(iTopDetectColorMode[0], 0);
             EXPECT_EQ(iBtmDetectColorMode[99], 0);
         }},
        {"drop-out mode outside the drop-out jobs",
         [](ScanParam& p) { p.byChannelDropOut = 2; }, [] {},
         [] {
             // The job decides whether a drop-out mode counts: the requested 2 is dropped, and
             // colour detection keeps the value 1 that the drop-out job above turned into 0.
             EXPECT_EQ(ImagePipeline_CHANNEL_DROP_OUT_MODE, 0);
             EXPECT_EQ(iTopDetectColorMode[0], 1);
         }},
        {"mono job 166",
         [](ScanParam& p) {
             p.wImageOutputMode = 166;
             p.byInDataType = 2;
             p.dwImageProcess |= kCR;
         },
         [] {},
         [] {
             EXPECT_EQ(ScanOutChannelNum, 1);
             EXPECT_EQ(ScanInChannelNum, 1);
             EXPECT_EQ(ScanImageSorterChannelNum, 1);
             EXPECT_EQ(ImagePipeline_CR_EN, 0);  // never for grey input
         }},
        {"auto orientation clears the rotation",
         [](ScanParam& p) {
             p.byRotateMode_Top = 3;
             p.byRotateMode_Bottom = 1;
             p.dwImageProcess |= kAutoOrientation;
         },
         [] {},
         [] {
             // Both requested rotations, 3 on top and 1 on the bottom, are overwritten with 0. The
             // page is still buffered whole, as it is for a rotated page in the next case.
             EXPECT_EQ(ImagePipeline_YS_ROTATEMODE, 0);
             EXPECT_EQ(ImagePipeline_YS_ROTATEMODE_B, 0);
             EXPECT_EQ(ImagePipeline_BUFFER4_WHOLE_PAGE, 1);
         }},
        {"a rotated page is buffered whole",
         [](ScanParam& p) { p.byRotateMode_Bottom = 1; }, [] {},
         [] {
             EXPECT_EQ(ImagePipeline_YS_ROTATEMODE_B, 1);
             EXPECT_EQ(ImagePipeline_BUFFER4_WHOLE_PAGE, 1);
         }},
        {"image mode on the feeder at 300 dpi",
         [](ScanParam& p) {
             p.dwADF = 4;
             p.dwImageProcess |= kImageMode;
         },
         [] {},
         [] {
             // The edit asks for image mode alone. Cropping and deskew are switched on by the
             // intake as a consequence, and the flatbed case below shows that the same record
             // without the feeder leaves cropping off.
             EXPECT_EQ(ImagePipeline_IMAGEMODE_EN, 1);
             EXPECT_EQ(ImagePipeline_AUTO_CROPPING, 1);
             EXPECT_EQ(ImagePipeline_AUTO_DESKEW, 1);
         }},
        {"image mode on the feeder at 600 dpi",
         [](ScanParam& p) {
             p.dwADF = 4;
             // Raising the horizontal resolution alone is enough to lose image mode. Auto crop,
             // which came with the request, stays on.
             p.wXresolution = 600;
             p.dwImageProcess |= kImageMode;
         },
         [] {},
         [] {
             EXPECT_EQ(ImagePipeline_IMAGEMODE_EN, 0);
             EXPECT_EQ(ImagePipeline_AUTO_CROPPING, 1);
         }},
        {"image mode is off on the flatbed",
         [](ScanParam& p) { p.dwImageProcess |= kImageMode; }, [] {},
         [] {
             EXPECT_EQ(ImagePipeline_IMAGEMODE_EN, 0);
             EXPECT_EQ(ImagePipeline_AUTO_CROPPING, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The driver keeps its globals from one case to the next, so the inputs of the plan are
        // put back first. The case's own before must come after that, because it overrides some of
        // them: the 512 MB case would otherwise be planned with 256 MB.
        CommandSource = 0;
        kernel_ddr_size = 256u << 20;
        iImgBk4BankIndexNum = 10;
        kez_trace_reset();
        c.before();
        ScanParam p = default_scan();
        c.edit(p);
        intake(p);
        EXPECT_EQ(uScanParamRefusal, c.refusal);
        c.check();
    }
}

TEST_F(Intake, QualityAndPageHeightEdges) {
    // The table value follows the compression byte but is held between 1 and 12: 0 is lifted to 1,
    // 7 passes through, and 200 is cut to 12.
    const struct { u8 compression, q; } qs[] = {{0, 1}, {1, 1}, {7, 7}, {11, 11}, {12, 12},
                                                {200, 12}};
    for (const auto& c : qs) {
        ScanParam p = default_scan();
        p.byCompression = c.compression;
        intake(p);
        EXPECT_EQ(JPEG_QTABLE_VALUE, c.q) << int(c.compression);
    }
    // At 300 dpi the limits are 15 * 300 = 4500 and 36 * 300 = 10800 lines, and both belong to the
    // lower type: 4500 gives type 1, 4501 type 2, 10801 type 3. A height of 0 counts as type 1.
    const struct { u32 lines; u8 type; } hs[] = {
        {0, 1}, {15 * 300, 1}, {15 * 300 + 1, 2}, {36 * 300, 2}, {36 * 300 + 1, 3}};
    for (const auto& c : hs) {
        ScanParam p = default_scan();
        p.dwRealLineNum = c.lines;
        intake(p);
        EXPECT_EQ(paperHeightType, c.type) << c.lines;
    }
}

TEST_F(Intake, CopyBackOnlyBelowJob170) {
    ScanParam p = default_scan();
    p.wImageOutputMode = 80;
    p.dwReserved[5] = 0;
    ScanParam back = p;
    std::memset(&back.dwReserved, 0x77, sizeof(back.dwReserved));
    // Job 80 gets the driver's copy of the record back.
    ASSERT_EQ(cmd(33, &p), 1);
    ScanParam mine = p;
    // A byte comparison against the driver's own record shows that the caller received that copy
    // whole, not just single fields of it.
    std::memcpy(&mine, m_ScanInfo, sizeof(mine));
    EXPECT_EQ(std::memcmp(&p, &mine, sizeof(p)), 0);
    // Job 210 does not: the caller's buffer stays as it was.
    ScanParam q = default_scan();
    q.dwADF = 7;
    q.wImageOutputMode = 210;
    m_ScanInfo->dwReserved[5] = 0;
    ScanParam before = q;
    ASSERT_EQ(cmd(33, &q), 1);
    // The record is compared with a copy taken before the command, so a write back of even one
    // changed byte would show.
    EXPECT_EQ(std::memcmp(&q, &before, sizeof(q)), 0);
    (void)back;
}

TEST_F(Intake, TheNextIntakeResetsADirtyPerScanState) {
// KEZ_PER_SCAN_STATE applies the macro it is given to each variable of its list. 0x5A is non-zero
// and fits a single byte, so the cast leaves a visible value in narrow variables as well. A
// variable added to the list is dirtied and checked without a change to this test.
#define KEZ_DIRTY(type, name) name = static_cast<type>(0x5A);
    KEZ_PER_SCAN_STATE(KEZ_DIRTY)
#undef KEZ_DIRTY
    first_crop_intr_flag[0] = first_crop_intr_flag[1] = 7;
    iBuf7BaseAddr = 0x1234;
    APC_counter = 9;
    gPageIndexUpdateFlag = 4;
    intake(default_scan());
    int dirty = 0;
// First_page is excluded because its reset value is 1. The comparison goes through const void*
// since the listed variables have different types. ADD_FAILURE does not stop the test, so one run
// names all the variables that kept a value.
#define KEZ_CHECK(type, name) \
    if (static_cast<const void*>(&name) != &First_page && name != 0) { \
        ADD_FAILURE() << #name " = " << static_cast<unsigned long>(name); \
        dirty++; \
    }
    KEZ_PER_SCAN_STATE(KEZ_CHECK)
#undef KEZ_CHECK
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(First_page, 1);
    EXPECT_EQ(first_crop_intr_flag[0] | first_crop_intr_flag[1], 0);
    EXPECT_EQ(iBuf7BaseAddr, 0x1234u);  // buffer 7 survives
    // Restarts at 1, not at 0, and for that reason is checked by hand.
    EXPECT_EQ(APC_counter, 1);
    EXPECT_EQ(gPageIndexUpdateFlag, 0);
    EXPECT_EQ(bIsPAWrapperInitDone, 1);
}

TEST_F(Intake, SharedBufferAreasAreLaidOut) {
    // Dirty areas before the intake.
    std::memset(image_buf + KEZ_BANKINFO_AREA, 0xEE, 64 * 40);
    // 1024 page records of 128 bytes. The fill of 0xEE makes it possible to tell a byte the intake
    // cleared from one it left alone.
    std::memset(image_buf + KEZ_PAGEINFO_AREA, 0xEE, 128 * 1024);
    std::memset(image_buf + KEZ_BANKAUTO_AREA_TOP, 0xEE, 16 * 100);
    ScanParam p = default_scan();
    p.dwADF = 6;
    p.dwPipelineTestBits = kTestDummyImage;
    p.wImageOutputMode = 101;
    intake(p);
    // Stops the test on a wrong length, because the loop below and the check of entry 20 use it as
    // the end of the ring.
    ASSERT_EQ(iImgBk4BankIndexNum, 20u);
    for (u32 i = 0; i < iImgBk4BankIndexNum; i++) {
        SCOPED_TRACE(i);
        // Entries lie 64 bytes apart whatever the size of BlockImageStatus. The status is copied
        // out with memcpy, as the area is plain bytes.
        const u8* e = image_buf + KEZ_BANKINFO_AREA + 64 * i;
        BlockImageStatus s;
        std::memcpy(&s, e, sizeof(s));
        EXPECT_EQ(s.dwBankBytes, 4u * 0x20000);
        EXPECT_EQ(s.dwRingBlocks, 20u);
        EXPECT_EQ(s.bySide, 1);  // mode 6
        EXPECT_EQ(s.dwLastErr, 0u);
        EXPECT_EQ(s.dwLastBlockEffBytes, 0u);
        EXPECT_EQ(s.byDataCheck, 0);
    }
    // The entry after the ring is not touched.
    EXPECT_EQ(image_buf[KEZ_BANKINFO_AREA + 64 * 20], 0xEE);
    for (int i = 0; i < 1024; i++) {
        const u8* e = image_buf + KEZ_PAGEINFO_AREA + 128 * i;
        // The first 84 bytes of a 128-byte record are cleared and the rest is left: bytes 0 and 83
        // are the two ends of the cleared part, and byte 84 must still hold the fill.
        ASSERT_EQ(e[0], 0) << i;
        ASSERT_EQ(e[83], 0) << i;
        ASSERT_EQ(e[84], 0xEE) << i;
    }
    for (int w = 0; w < 100; w++) ASSERT_EQ(image_buf[KEZ_BANKAUTO_AREA_TOP + 16 * w + 11], 0);
    EXPECT_EQ(iTopPAInfo_queue[39][3], 0xFF);
    EXPECT_EQ(iTopPAInfo_queue[39][4], 0);
    EXPECT_EQ(iBtmPAInfo_queue[0][0], 0xFF);
    // An accepted record clears bit 0x20 of this shading register. The refusal test sets the bit
    // beforehand and uses it as the sign that the engine was not touched.
    EXPECT_EQ(kemu_reg(sh(0x100)) & 0x20, 0u);
}

TEST_F(Intake, PipelineStagesRunInTheirOrder) {
    // A threshold job, so that the halftone stage writes too.
    ScanParam p = default_scan();
    p.wImageOutputMode = 166;
    // The upper half of the byte becomes 7 and the lower half keeps the default's setting, so that
    // only one of the two fields packed here changes.
    p.byCBYUVMode = static_cast<u8>(0x70 | (p.byCBYUVMode & 0x0F));
    intake(p);
    kez_trace_reset();
    // The intake has logged accesses of its own. Without this clear, a register written there
    // would be found before the stage that is meant.
    kemu_log_clear();
    EXPECT_EQ(cmd(38), 1);
    // The stages that program registers, by the first write of each: scan order, AFE, CIS
    // sorter, channel drop-out, fetch line, colour matrix, gamma, colour drop-out, RGB to
    // YCbCr (CB mode), CB table, filter, CR, window, halftone, page analysis, page control,
    // background detection, auto crop, chip-gap filter.
    long last = -1;
    for (unsigned long reg : {0x400ul, 0x010ul, 0x040ul, 0x13Cul, 0x0C0ul, 0x110ul, 0x150ul,
                              0x140ul, 0x148ul, 0x14Cul, 0x450ul, 0x0F0ul, 0x408ul, 0x558ul,
                              0x47Cul, 0x54Cul, 0x004ul, 0x800ul, 0x130ul}) {
        // The search starts at entry 0 for each register and gives its first write; later writes
        // by other stages do not matter. Since last begins at -1, a first write at entry 0 passes
        // as well.
        long at = kemu_log_find_write(0, ip(reg));
        EXPECT_GT(at, last) << std::hex << reg;
        last = at;
    }
}

// Records the driver cannot honour are refused and nothing is programmed.
struct RefusalCase {
    const char* what;
    std::function<void(ScanParam&)> edit;
    std::function<void()> before;
};

TEST_F(Intake, RecordsThatCannotBeHonouredAreRefused) {
    const std::vector<RefusalCase> cases = {
        {"mode without a launch routine", [](ScanParam& p) { p.dwADF = 2; }, [] {}},
        {"mode 11", [](ScanParam& p) { p.dwADF = 0x10B; }, [] {}},
        {"resolution 0", [](ScanParam& p) { p.wXresolution = 0; }, [] {}},
        {"vertical resolution 0", [](ScanParam& p) { p.wYresolution = 0; }, [] {}},
        {"empty line",
         [](ScanParam& p) {
             // Job 210 in mode 7 takes its width from the record's window, as the derived-values
             // test shows, which makes it the way to hand the driver a line of length 0, or of
             // 20000 in the next case.
             p.dwADF = 7;
             p.wImageOutputMode = 210;
             p.ScanWindow.xExtent = 0;
         },
         [] {}},
        {"line longer than the engine's",
         [](ScanParam& p) {
             p.dwADF = 7;
             p.wImageOutputMode = 210;
             p.ScanWindow.xExtent = 20000;
         },
         [] {}},
        // A 600 dpi long page with a huge image buffer plans 4 x 253 banks.
        {"ring longer than its area",
         [](ScanParam& p) {
             p.dwADF = 6;
             p.wXresolution = p.wYresolution = 600;
             // Forty inches at 600 dpi, 24000 lines, is above the 36 inches where the third height
             // type begins.
             p.dwRealLineNum = 40 * 600;
         },
         [] { image_buf_size = 1024; }},
        {"empty ring", [](ScanParam&) {}, [] { iImgBk4BankIndexNum = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The ring goes back to 10 before each case, or the refusal could come from the ring a
        // previous plan left. The image buffer's size is not put back here: the last case runs
        // with the 1024 of the one before it, and the end of the test returns it to 160.
        iImgBk4BankIndexNum = 10;
        c.before();
        std::memset(image_buf + KEZ_BANKINFO_AREA, 0xEE, 64);
        // Both marks are set up to be destroyed by an accepted record: the intake would overwrite
        // the first ring entry and clear this bit. That they survive shows the refusal came before
        // the first of these steps.
        kemu_reg_set(sh(0x100), 0x20);
        kemu_printk_clear();
        ScanParam p = default_scan();
        c.edit(p);
        ScanParam sent = p;
        EXPECT_EQ(cmd(33, &p), 1);
        EXPECT_EQ(uScanParamRefusal, KVCE_PARAM_ERR);
        EXPECT_TRUE(kemu_printk_contains("f:error-ParameterSetting refused (0x8007)"));
        EXPECT_EQ(std::memcmp(&p, &sent, sizeof(p)), 0);  // no copy back
        EXPECT_EQ(image_buf[KEZ_BANKINFO_AREA], 0xEE);    // ring not written
        EXPECT_EQ(kemu_reg(sh(0x100)) & 0x20, 0x20u);     // engine not touched
        // The log now covers command 38 alone. A refused set-up must hold until then: the pipeline
        // step reports an error and writes no register of its window.
        kemu_log_clear();
        cmd(38);
        EXPECT_EQ(pipeline_writes(), 0u);
        EXPECT_TRUE(kemu_printk_contains("f:error-ImagePipeSetting"));
    }
    // The next good record is taken again.
    iImgBk4BankIndexNum = 10;
    // Undoes the 1024 of the long-ring case. Together with the ring of 10 this gives the default
    // record a plan that fits, and shows that a refusal does not outlast the next good record.
    image_buf_size = 160;
    intake(default_scan());
    EXPECT_EQ(uScanParamRefusal, 0u);
    kemu_log_clear();
    cmd(38);
    EXPECT_GT(pipeline_writes(), 0u);
}

TEST_F(Intake, UnreadableRecordLeavesTheStateAlone) {
    ScanParam first = default_scan();
    first.wImageOutputMode = 101;
    intake(first);
    ScanParam bad = default_scan();
    bad.wImageOutputMode = 166;
    kemu_user_mark_bad(&bad, sizeof(bad));
    // The value 3 stands for a scan in progress. A record that cannot be read must be dropped
    // before the per-scan state is reset, so this, the job number and the stored record all keep
    // what the first intake left.
    iPageIndexNumberOne = 3;
    EXPECT_EQ(cmd(33, &bad), 1);
    EXPECT_EQ(ScannerProcessImage, 101);
    EXPECT_EQ(m_ScanInfo->wImageOutputMode, 101);
    EXPECT_EQ(iPageIndexNumberOne, 3u);
    EXPECT_TRUE(kemu_printk_contains("f:error-ParameterSetting: the record could not be read"));
}

// ---- command 34, 5, 17, 14, 53, 55 ----

struct ScaleRec {
    // The layout is fixed by the command: three words, 12 bytes passed over, then two single
    // bytes. The packed attribute keeps the compiler from padding the 26 bytes to 28, and the
    // assertion below holds that size.
    u32 target, xscale, yscale;
    u8 unused[12];
    u8 double_width, option;
} __attribute__((packed));
static_assert(sizeof(ScaleRec) == 26, "scale record");

TEST_F(Intake, ScaleRecordProgramsTheScaleRegisters) {
    ScanParam p = default_scan();
    p.byScaleRatio = 0x31;  // X ratio 1, Y ratio 3
    p.byRotateMode_Top = 1;
    intake(p);
    ScaleRec s = {2000, 0x12345, 0x23456, {}, 0, 1};
    cmd(34, &s);
    EXPECT_EQ(ScanImagePipeLinePixel_Target, 2000u);
    // The target length sits in bits 8 to 23 of the register, and bits 0 and 1 are the
    // double-width switches, which are 0 here and 3 in the second half of the test.
    EXPECT_EQ((kemu_reg(ip(0x500)) >> 8) & 0xFFFF, 2000u);
    EXPECT_EQ(kemu_reg(ip(0x500)) & 3, 0u);
    // Rotation mode 1 swaps the two lengths.
    EXPECT_EQ(XscaleB_LinePixel, ScanLineNumber);
    EXPECT_EQ(YscaleB_Line, 2000u);
    EXPECT_EQ(kemu_reg(ip(0x530)) & 0xC0, 0xC0u);
    EXPECT_EQ(kemu_reg(ip(0x470)) & 0x33, 0x21u);
    // The scale factors are 18 bits wide; 0x12345 and 0x23456 both fit, so they must appear
    // unchanged.
    EXPECT_EQ(kemu_reg(ip(0x508)) & 0x3FFFF, 0x12345u);
    EXPECT_EQ(kemu_reg(ip(0x534)) & 0x3FFFF, 0x23456u);

    // Double width takes the paper width from the scan record.
    p = default_scan();
    // The paper width travels with command 33, so a new intake has to come before the scale
    // record. The record's own target of 1000 is then replaced by 2550, and the line count is
    // doubled.
    p.dwPaperWidth = 2550;
    intake(p);
    ScaleRec d = {1000, 1, 1, {}, 1, 0};
    cmd(34, &d);
    EXPECT_EQ(m_ScaleInfo->dwTargetLinePixel, 2550u);
    EXPECT_EQ(XscaleB_LinePixel, 2550u);
    EXPECT_EQ(YscaleB_Line, ScanLineNumber * 2);
    EXPECT_EQ(kemu_reg(ip(0x500)) & 3, 3u);
    EXPECT_EQ(kemu_reg(ip(0x530)) & 0xC0, 0u);
}

TEST_F(Intake, EdgeOffsetsAndCalibrationTargets) {
    // The third value, 0xFFFF, marks an edge that was not found. Its offset becomes 0, and section
    // scaling is switched off for the whole record, while the other offsets are taken as they
    // come.
    const u16 edges[6] = {10, 20, 0xFFFF, 40, 50, 60};
    cmd(5, edges);
    EXPECT_EQ(iTop_YOffset, 10);
    EXPECT_EQ(iBtm_YOffset, 0);
    EXPECT_EQ(iBtm_TailOffset, 60);
    EXPECT_EQ(findEdgeModeDisableSectionScaling, 1);
    // The switch is worked out anew for each record: six valid edges turn section scaling on
    // again.
    const u16 clean[6] = {1, 2, 3, 4, 5, 6};
    cmd(5, clean);
    EXPECT_EQ(iBtm_YOffset, 3);
    EXPECT_EQ(findEdgeModeDisableSectionScaling, 0);

    u8 cal[148] = {};
    const u16 targets[] = {201, 202, 203, 0, 211, 212, 213};
    // Seven 16-bit values from byte 88: bottom R, G and B, an unused one at byte 94, then top R, G
    // and B from byte 96.
    std::memcpy(cal + 88, targets, sizeof(targets));
    cmd(17, cal);
    EXPECT_EQ(iBtm_RPixelTarget, 201);
    EXPECT_EQ(iBtm_BPixelTarget, 203);
    EXPECT_EQ(iTop_RPixelTarget, 211);
    EXPECT_EQ(iTop_BPixelTarget, 213);

    u8 bg[1296];
    for (size_t i = 0; i < sizeof(bg); i++) bg[i] = static_cast<u8>(i);
    cmd(14, bg);
    EXPECT_EQ(std::memcmp(m_BGSegmentInfo, bg, sizeof(bg)), 0);
    const u8 mp[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    cmd(55, mp);
    EXPECT_EQ(std::memcmp(pMultiPickDetectInfo, mp, 9), 0);
    // A record that cannot be read changes nothing.
    u8 other[9] = {};
    kemu_user_mark_bad(other, sizeof(other));
    cmd(55, other);
    EXPECT_EQ(std::memcmp(pMultiPickDetectInfo, mp, 9), 0);
}

// ---- commands 247 and 248 ----

TEST_F(Intake, AutoColourCollectionIsHandedOutOnceAndClosed) {
    // Allocations are compared with this starting count, so memory that other code holds does not
    // disturb the checks.
    long live = kemu_kmalloc_live();
    const u8 pages = 2;
    cmd(247, &pages);
    ASSERT_NE(m_ACD_BP_DATA_Ptr, nullptr);
    EXPECT_EQ(m_ACD_BP_Page_Num, 2);
    EXPECT_EQ(m_ACD_BP_write_idx, 0);
    EXPECT_EQ(kemu_kmalloc_live(), live + 1);
    // The page-analysis hand-off writes one record a page and moves on.
    for (int page = 0; page < 2; page++) {
        std::memset(m_ACD_BP_DATA_Ptr, 0x10 + page, KEZ_ACD_BP_RECORD_SIZE);
        // The pointer moves with each record, so it no longer points at the start of the
        // allocation when command 248 runs. Pointer and write index have to advance together, or
        // the start could not be worked out from them.
        m_ACD_BP_DATA_Ptr += KEZ_ACD_BP_RECORD_SIZE;
        m_ACD_BP_write_idx++;
    }
    // Two records of 40 bytes. The checks at 39 and 40 lie on either side of the border and show
    // that the pages come out in order with no gap.
    u8 out[80] = {};
    cmd(248, out);
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[39], 0x10);
    EXPECT_EQ(out[40], 0x11);
    EXPECT_EQ(out[79], 0x11);
    EXPECT_EQ(m_ACD_BP_DATA_Ptr, nullptr);
    EXPECT_EQ(kemu_kmalloc_live(), live);

    // Without an open collection nothing is given out.
    u8 untouched[40];
    std::memset(untouched, 0x33, sizeof(untouched));
    cmd(248, untouched);
    EXPECT_EQ(untouched[0], 0x33);
    EXPECT_TRUE(kemu_printk_contains("f:error-ACDBPGetCollectData: no collection is open"));

    // A new collection frees the old one; a page count of 0 opens none.
    cmd(247, &pages);
    // Imitates one finished page, so that the next command 247 has to free a collection whose
    // pointer has already moved. The live count then shows one allocation, the new one, and not
    // two.
    m_ACD_BP_DATA_Ptr += KEZ_ACD_BP_RECORD_SIZE;
    m_ACD_BP_write_idx = 1;
    cmd(247, &pages);
    EXPECT_EQ(kemu_kmalloc_live(), live + 1);
    const u8 none = 0;
    cmd(247, &none);
    EXPECT_EQ(m_ACD_BP_DATA_Ptr, nullptr);
    EXPECT_EQ(kemu_kmalloc_live(), live);
}

}  // namespace
