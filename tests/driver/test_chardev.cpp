// The character device through its file operations: registration, the command table, the
// value commands, pread/pwrite of the image buffer, mmap of the windows, poll and /proc.
#include "driver_fixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using kez_test::Driver;
using kez_test::uaddr;

TEST_F(Driver, DeviceIsMajor83WithoutSeek) {
    const char* name = nullptr;
    ASSERT_NE(kemu_chrdev(KEZ_SCAN_ENGINE_MAJOR, &name), nullptr);
    EXPECT_STREQ(name, "kez_scan_engine");
    // Any number of opens share the one state.
    struct file* second = kemu_open(KEZ_SCAN_ENGINE_MAJOR, 255);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(kemu_close(second), 0);
    EXPECT_EQ(kemu_lseek(file, 16, 0), -ESPIPE);
}

TEST_F(Driver, CommandTableHasItsHundredSlotsAndNothingElse) {
    int filled = 0;
    for (int i = 0; i < KEZ_CMD_SLOTS; i++) filled += pCmdFunc[i] != nullptr;
    EXPECT_EQ(filled, KEZ_CMD_COUNT);
    EXPECT_EQ(pCmdFunc[0], nullptr);
    EXPECT_EQ(pCmdFunc[2], nullptr);
}

TEST_F(Driver, NumbersOutsideTheTableOrEmptySlotsDoNothingAndReturnOne) {
    u32 buf[64];
    std::memset(buf, 0x5A, sizeof(buf));
    for (unsigned int c : {0u, 2u, 27u, 255u, 256u, 300u, 0x80000021u}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(cmd(c, buf), 1);
    }
    for (u32 w : buf) EXPECT_EQ(w, 0x5A5A5A5Au);
    EXPECT_EQ(kemu_log_count(), 0u);
    EXPECT_EQ(trace(), "");
    // A filled slot gets (arg, number, arg): command 192 writes its argument's value.
    kemu_reg_set(sf(0x0C), 0);
    EXPECT_EQ(cmd(192, 0x123ul), 1);
    EXPECT_EQ(kemu_reg(sf(0x0C)), 0x123u);
}

TEST_F(Driver, HardwareVersionMapsToTheCheckCode) {
    const struct { u32 hwver, check; } cases[] = {
        {0, 1}, {1, 2}, {2, 16}, {3, 16}, {4, 16}, {5, 32},
        {6, 48}, {7, 128}, {8, 192}, {9, 192}, {10, 16}, {0xFFFFFFFF, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hwver);
        g_cur_hwver = c.hwver;
        EXPECT_EQ(out32(4), c.check);
        EXPECT_EQ(iHW_CHECK, c.check);
        EXPECT_EQ(iHW_SHADING_SRAM_SIZE, 0x5800u);
    }
}

TEST_F(Driver, ValueCommands) {
    kernel_ddr_size = 512u << 20;
    EXPECT_EQ(out32(3), 512u << 20);
    EXPECT_EQ(out32(52), 0x800000u);  // set by the base initialisation
    PPSenPWMValue = 77;
    EXPECT_EQ(out32(211), 77u);
    shading_table_size = 0x5800;
    EXPECT_EQ(out32(241), 0x5800u);
    kemu_reg_set(sf(0xFF0), 0x4B455A21);
    kemu_reg_set(sf(0xFF4), 0x0E030B01);
    EXPECT_EQ(out32(242), 0x4B455A21u);
    EXPECT_EQ(out32(243), 0x0E030B01u);

    EXPECT_EQ(cmd(6, (300ul << 16) | 600), 1);
    EXPECT_EQ(iRefMarkPosX, 300);

    iScanMTMoveStatus = 0;
    EXPECT_EQ(out32(54), 0u);
    EXPECT_EQ(iScanMTMoveStatus, 0);
    aGGR_Check_Btm = 4;
    EXPECT_EQ(out32(54), 4u);
    EXPECT_EQ(iScanMTMoveStatus, 0x55);

    EXPECT_EQ(cmd(56), 1);  // does nothing
}

TEST_F(Driver, ResultToABadAddressIsNotWritten) {
    u32 v = 0x12345678;
    kemu_user_mark_bad(&v, sizeof(v));
    EXPECT_EQ(cmd(3, &v), 1);
    EXPECT_EQ(v, 0x12345678u);
}

TEST_F(Driver, FailedCopyInLeavesTheCommandUndone) {
    u32 rec[4] = {1, 2, 3, 4};
    kemu_reg_set(sf(0x600), 0x100);
    kemu_user_mark_bad(rec, sizeof(rec));
    EXPECT_EQ(cmd(13, rec), 1);
    EXPECT_EQ(kemu_reg(sf(0x600)), 0x100u);
    kemu_user_clear_bad();
    EXPECT_EQ(cmd(13, rec), 1);
    EXPECT_EQ(kemu_reg(sf(0x600)), 0u);
}

// ---- read and write of the image buffer ----

u32* buf_word(size_t off) { return reinterpret_cast<u32*>(image_buf + off); }

TEST_F(Driver, PreadTakesWholeWordsFromTheAlignedPosition) {
    *buf_word(0x10000) = 0x11111111;
    *buf_word(0x10004) = 0x22222222;
    u32 out[2] = {};
    EXPECT_EQ(kemu_pread(file, out, 8, 0x10003), 8);
    EXPECT_EQ(out[0], 0x11111111u);
    EXPECT_EQ(out[1], 0x22222222u);

    *buf_word(0) = 0xA1;
    *buf_word(4) = 0xB2;
    u32 a[2] = {}, b[2] = {};
    EXPECT_EQ(kemu_read(file, a, 8), 8);
    EXPECT_EQ(kemu_read(file, b, 8), 8);  // the position never moves
    EXPECT_EQ(a[0], 0xA1u);
    EXPECT_EQ(b[0], 0xA1u);
    EXPECT_EQ(b[1], 0xB2u);
}

TEST_F(Driver, ReadAndWriteStopAtTheBufferEnd) {
    const loff_t size = static_cast<loff_t>(image_buf_size) << 20;
    *buf_word(size - 4) = 0xE0E0E0E0;
    u32 out[2] = {0, 0x77777777};
    EXPECT_EQ(kemu_pread(file, out, 8, size - 4), 4);
    EXPECT_EQ(out[0], 0xE0E0E0E0u);
    EXPECT_EQ(out[1], 0x77777777u);
    EXPECT_EQ(kemu_pread(file, out, 8, size), 0);
    EXPECT_EQ(kemu_pread(file, out, 8, size + 0x100000), 0);

    const u32 in[2] = {0xCAFE0001, 0xCAFE0002};
    EXPECT_EQ(kemu_pwrite(file, in, 8, size - 4), 4);
    EXPECT_EQ(*buf_word(size - 4), 0xCAFE0001u);
    EXPECT_EQ(kemu_pwrite(file, in, 8, size), -ENOSPC);
    EXPECT_EQ(kemu_pwrite(file, in, 8, -8), -ENOSPC);
    // Only whole words move.
    EXPECT_EQ(kemu_pwrite(file, in, 6, 0x200), 4);
    EXPECT_EQ(*buf_word(0x204), 0u);
}

TEST_F(Driver, WordsAtBadUserAddressesAreSkippedOrStoredAsZero) {
    *buf_word(0x300) = 1;
    *buf_word(0x304) = 2;
    u32 out[2] = {0, 0x99};
    kemu_user_mark_bad(&out[1], 4);
    EXPECT_EQ(kemu_pread(file, out, 8, 0x300), 8);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 0x99u);

    const u32 in[2] = {5, 6};
    kemu_user_mark_bad(&in[0], 4);
    EXPECT_EQ(kemu_pwrite(file, in, 8, 0x400), 8);
    EXPECT_EQ(*buf_word(0x400), 0u);
    EXPECT_EQ(*buf_word(0x404), 6u);
}

// ---- mmap ----

TEST_F(Driver, MmapOfEachWindowIsUncached) {
    const struct { unsigned long phys, len; } windows[] = {
        {0x99402000, 0x1000}, {0x99403000, 0x1000}, {0x99460000, 0x10000},
        {0x98200000, 0x1000}, {0x90600000, 0x1000},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.phys);
        kemu_remap r;
        EXPECT_EQ(kemu_mmap(file, w.len, w.phys >> 12, 0x3C | 0x203, &r), 0);
        EXPECT_EQ(r.called, 1);
        EXPECT_EQ(r.pfn, w.phys >> 12);
        EXPECT_EQ(r.size, w.len);
        EXPECT_EQ(r.prot, 0x203ul);
    }
}

TEST_F(Driver, MmapRefusesUnknownOffsetsAndOverlongLengths) {
    kemu_remap r;
    EXPECT_EQ(kemu_mmap(file, 0x1000, 0x99400000 >> 12, 0, &r), -ENOMEM);  // not a device window
    EXPECT_EQ(kemu_mmap(file, 0x1000, (0x99403000 >> 12) + 1, 0, &r), -ENOMEM);
    EXPECT_EQ(r.called, 0);
    EXPECT_EQ(kemu_mmap(file, 0x2000, 0x99402000 >> 12, 0, &r), -EINVAL);
    EXPECT_EQ(kemu_mmap(file, 0x11000, 0x99460000 >> 12, 0, &r), -EINVAL);
    EXPECT_EQ(r.called, 0);
}

// ---- poll ----

struct WakeAfter {
    int ticks_left;
};

void wake_dx_after(void* ctx) {
    auto* w = static_cast<WakeAfter*>(ctx);
    kemu_tick(1);
    if (--w->ticks_left == 0) kezbsp_wake(&Dx_queue, &Dx_queue_wakeup_flag);
}

void raise_signal(void*) { kemu_raise_signal(); }

TEST_F(Driver, PollReturnsAtOnceWhenTheEventIsAlreadyThere) {
    Dx_queue_wakeup_flag = 1;
    int registered = 0;
    unsigned long blocks = kemu_block_count();
    EXPECT_EQ(kemu_poll(file, &registered), 0xFFFFFFFFu);
    EXPECT_EQ(kemu_block_count(), blocks);
    EXPECT_EQ(Dx_queue_wakeup_flag, 0);
    EXPECT_EQ(iCheckThFinishFlag, 1);
    EXPECT_EQ(registered, 1);
}

TEST_F(Driver, PollBlocksUntilTheNextEventOrASignal) {
    WakeAfter w{3};
    kemu_set_block_callback(wake_dx_after, &w);
    unsigned long start = jiffies;
    EXPECT_EQ(kemu_poll(file, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(jiffies - start, 3u);
    EXPECT_EQ(Dx_queue_wakeup_flag, 0);

    kemu_set_block_callback(raise_signal, nullptr);
    EXPECT_EQ(kemu_poll(file, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(Dx_queue_wakeup_flag, 0);
}

// ---- /proc ----

std::string proc(const char* name) {
    char* text = kemu_proc_read(name);
    EXPECT_NE(text, nullptr) << name;
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

std::string line(const char* fmt, unsigned a, unsigned b) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), fmt, a, b);
    return buf;
}

TEST_F(Driver, TwentyReadOnlyProcFilesInTableOrder) {
    const char* names[] = {
        "kez_motor1_addr", "kez_motor2_addr", "kez_scan_addr1", "kez_scan_addr2",
        "kez_scan_addr3", "kez_scan_addr4", "kez_scan_addr5", "kez_top1_image_addr",
        "kez_top2_image_addr", "kez_top3_image_addr", "kez_top4_image_addr",
        "kez_top5_image_addr", "kez_top6_image_addr", "kez_top7_image_addr",
        "kez_bottom1_image_addr", "kez_bottom2_image_addr", "kez_bottom3_image_addr",
        "kez_bottom4_image_addr", "kez_top_shading_addr", "kez_img_info",
    };
    ASSERT_EQ(kemu_proc_count(), 20);
    for (int i = 0; i < 20; i++) {
        EXPECT_STREQ(kemu_proc_name(i), names[i]);
        EXPECT_EQ(kemu_proc_mode(i), 0444);
    }
}

// (file, window, ranges, line format)
struct DumpCase {
    const char* file;
    unsigned long phys;
    std::vector<std::pair<unsigned, unsigned>> ranges;
    const char* fmt;
};

TEST_F(Driver, RegisterDumpsListEveryRegisterOfTheirRanges) {
    const char* sfmt = "KEZ_ADDR(0x%08x) = 0x%08x\n";
    const char* tfmt = "KEZ_TOP_IMAGE_ADDR(0x%03x) = 0x%08x\n";
    const char* bfmt = "KEZ_BOTTOM_IMAGE_ADDR(0x%03x) = 0x%08x\n";
    const std::vector<DumpCase> cases = {
        {"kez_motor1_addr", SCAN_FLOW_CONTROL_PHYS, {{0x004, 0x0D4}}, sfmt},
        {"kez_motor2_addr", SCAN_FLOW_CONTROL_PHYS, {{0x600, 0x730}}, sfmt},
        {"kez_scan_addr1", SCAN_FLOW_CONTROL_PHYS, {{0x100, 0x1F4}}, sfmt},
        {"kez_scan_addr2", SCAN_FLOW_CONTROL_PHYS, {{0x1F8, 0x2FC}}, sfmt},
        {"kez_scan_addr3", SCAN_FLOW_CONTROL_PHYS, {{0x300, 0x384}}, sfmt},
        {"kez_scan_addr4", SCAN_FLOW_CONTROL_PHYS, {{0x400, 0x548}}, sfmt},
        {"kez_scan_addr5", SCAN_FLOW_CONTROL_PHYS, {{0x800, 0x918}, {0xFF0, 0xFF4}}, sfmt},
        {"kez_top1_image_addr", IMAGE_PIPELINE_PHYS, {{0x000, 0x0F8}}, tfmt},
        {"kez_top2_image_addr", IMAGE_PIPELINE_PHYS, {{0x0FC, 0x1FC}}, tfmt},
        {"kez_top3_image_addr", IMAGE_PIPELINE_PHYS, {{0x400, 0x4FC}}, tfmt},
        {"kez_top4_image_addr", IMAGE_PIPELINE_PHYS, {{0x500, 0x5FC}}, tfmt},
        {"kez_top5_image_addr", IMAGE_PIPELINE_PHYS, {{0x600, 0x6FC}}, tfmt},
        {"kez_top6_image_addr", IMAGE_PIPELINE_PHYS, {{0x700, 0x7FC}}, tfmt},
        {"kez_top7_image_addr", IMAGE_PIPELINE_PHYS, {{0x800, 0x8FC}}, tfmt},
        {"kez_bottom1_image_addr", IMAGE_PIPELINE_PHYS, {{0x200, 0x2F8}}, bfmt},
        {"kez_bottom2_image_addr", IMAGE_PIPELINE_PHYS, {{0x2FC, 0x3FC}}, bfmt},
        {"kez_bottom3_image_addr", IMAGE_PIPELINE_PHYS, {{0x900, 0x9FC}}, bfmt},
        {"kez_bottom4_image_addr", IMAGE_PIPELINE_PHYS, {{0xA00, 0xAFC}}, bfmt},
        {"kez_top_shading_addr", SHADING_ENGINE_REGISTER_PHYS, {{0x000, 0x04C}, {0x100, 0x14C}},
         sfmt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string expect;
        for (const auto& r : c.ranges)
            for (unsigned off = r.first; off <= r.second; off += 4) {
                kemu_reg_set(c.phys + off, 0xA0000000u | off);
                expect += line(c.fmt, static_cast<unsigned>(kemu_host_addr(c.phys + off)),
                               0xA0000000u | off);
            }
        expect += "\n";
        EXPECT_EQ(proc(c.file), expect);
    }
}

TEST_F(Driver, ImageInfoShowsThePlanTheShadingAreasAndThePageCount) {
    // only the two buffers set below are in the plan, whatever an earlier test planned
    for (u32* v : {&iBuf2BaseAddr, &iBuf2EndAddr, &iBuf2Size, &iBuf3BaseAddr, &iBuf3EndAddr,
                   &iBuf3Size, &iBuf4BaseAddr, &iBuf4EndAddr, &iBuf4Size, &iBuf5BaseAddr,
                   &iBuf5EndAddr, &iBuf5Size, &iBuf6BaseAddr, &iBuf6EndAddr, &iBuf6Size,
                   &iBuf7BaseAddr, &iBuf7EndAddr, &iBuf7Size, &iBuf1BaseAddrBottom,
                   &iBuf1EndAddrBottom, &iBuf1SizeBottom})
        *v = 0;
    iBuf1BaseAddr = 0x00D00000;
    iBuf1EndAddr = 0x01300000;
    iBuf1Size = 0x00600000;
    iBuf2BaseAddrBottom = 0x02000000;
    iBuf2EndAddrBottom = 0x02480000;
    iBuf2SizeBottom = 0x00480000;
    for (int i = 0; i < 6; i++) m_Shading_addr[i] = 0x100 * (i + 1);
    shading_addr = image_buf + 0x46000;
    iPageIndexNumberInMotorCount = 3;
    const unsigned sh = static_cast<unsigned>(reinterpret_cast<uintptr_t>(shading_addr));
    char shline[96];
    std::snprintf(shline, sizeof(shline), "TOP shading_addr = 0x%8.8x, offset=0x00046000\n", sh);
    const std::string expect = std::string() +
        "T1BaseAddr=0x00d00000(13), T1EndAddr=0x01300000(19), T1Size=0x00600000(6)\n"
        "T2BaseAddr=0x00000000(0), T2EndAddr=0x00000000(0), T2Size=0x00000000(0)\n"
        "T3BaseAddr=0x00000000(0), T3EndAddr=0x00000000(0), T3Size=0x00000000(0)\n"
        "T4BaseAddr=0x00000000(0), T4EndAddr=0x00000000(0), T4Size=0x00000000(0)\n"
        "T5BaseAddr=0x00000000(0), T5EndAddr=0x00000000(0), T5Size=0x00000000(0)\n"
        "T6BaseAddr=0x00000000(0), T6EndAddr=0x00000000(0), T6Size=0x00000000(0)\n"
        "T7BaseAddr=0x00000000(0), T7EndAddr=0x00000000(0), T7Size=0x00000000(0)\n"
        "B1BaseAddr=0x00000000(0), B1EndAddr=0x00000000(0), B1Size=0x00000000(0)\n"
        "B2BaseAddr=0x02000000(32), B2EndAddr=0x02480000(36), B2Size=0x00480000(4)\n"
        "TOP spa   = 0x002d6000\n"
        "TOP bk    = 0x00000100\n"
        "TOP wh    = 0x00000300\n"
        "TOP wh_fb = 0x00266000\n"
        "TOP wh-bk = 0x00276000\n"
        "TOP gy-bk = 0x00286000\n"
        "TOP wwr   = 0x002b6000\n"
        "TOP ggr   = 0x005d6000\n"
        "TOP gy    = 0x00000200\n"
        "TOP gnx   = 0x00616000\n"
        "TOP gnx2  = 0x00196000\n" +
        shline +
        "BTN spa   = 0x00456000\n"
        "BTN bk    = 0x00000400\n"
        "BTN wh    = 0x00000600\n"
        "BTN wh-bk = 0x00296000\n"
        "BTN gy-bk = 0x002a6000\n"
        "BTN ggr   = 0x005e6000\n"
        "BTN gy    = 0x00000500\n"
        "BTN gnx   = 0x00636000\n"
        "BTN gnx2  = 0x001c6000\n"
        "sh_tbl       = 0x00046000\n"
        "wh-bk sh_tbl = 0x00136000\n"
        "gy-bk sh_tbl = 0x00166000\n"
        "inv       = 0x00656000\n"
        "TotalPage = 3\n"
        "\n";
    EXPECT_EQ(proc("kez_img_info"), expect);
}

}  // namespace
