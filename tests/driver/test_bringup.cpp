// Module load and probe (register order, unwinding), clocks, sleep, standby and wake-up.
#include "driver_fixture.hpp"
#include "kemu/kemu_selfclear.h"

#include <vector>

namespace {

using kez_test::Driver;
using kez_test::trace;

// The emulator's register store and access log are keyed by physical address, so these four
// helpers add a block's base to the offset. The same offset can exist in two blocks: 0x310 or
// 0x000 names a different register under each base.
unsigned long sfp(unsigned long off) { return SCAN_FLOW_CONTROL_PHYS + off; }
unsigned long ipp(unsigned long off) { return IMAGE_PIPELINE_PHYS + off; }
unsigned long scup(unsigned long off) { return SCU_REG_PHYS + off; }
unsigned long shp(unsigned long off) { return SHADING_ENGINE_REGISTER_PHYS + off; }

// The registers the engine initialisation writes, in order.
std::vector<unsigned long> engine_init_writes() {
    // A register that is written twice must be listed twice, because the list is compared entry by
    // entry with the log. So 0x360 stands here twice and 0x300 three times.
    std::vector<unsigned long> w = {
        scup(0x360), scup(0x360),                                    // JPEG reset
        scup(0x310), scup(0x36C), scup(0x304), scup(0x308), scup(0x30C),
        scup(0x300), scup(0x300), scup(0x300),                       // PLLs
    };
    return w;
}

std::vector<unsigned long> base_init_writes() {
    std::vector<unsigned long> w = {ipp(0x54C), ipp(0x558), ipp(0x540), ipp(0x544), ipp(0x548)};
    // The bounds are inclusive: 0x04C to 0x078 in steps of 4 gives 12 registers, and the next loop
    // gives the same 12 at offsets 0x200 higher. With the 5 before and the 11 and 5 after them,
    // the list has 45 entries.
    for (unsigned off = 0x04C; off <= 0x078; off += 4) w.push_back(ipp(off));
    for (unsigned off = 0x24C; off <= 0x278; off += 4) w.push_back(ipp(off));
    for (unsigned off : {0x5B0u, 0x5B4u, 0x1F0u, 0x1F4u, 0x3F0u, 0x440u, 0x444u, 0x448u, 0x51Cu,
                         0x520u, 0x550u})
        w.push_back(ipp(off));
    // This order is not ascending and must stay as it is, since the probe test compares the
    // sequence and not just the set of registers.
    for (unsigned off : {0x110u, 0x12Cu, 0x000u, 0x024u, 0x010u}) w.push_back(shp(off));
    return w;
}

// Writes to the given registers, in log order, from entry from on.
std::vector<unsigned long> writes_among(const std::vector<unsigned long>& regs, size_t from = 0) {
    std::vector<unsigned long> out;
    for (size_t i = from; i < kemu_log_count(); i++) {
        const kemu_access* a = kemu_log_at(i);
        if (!a->write) continue;
        for (unsigned long r : regs)
            if (a->phys == r) {
                out.push_back(r);
                // One access must give one entry even if regs names the register several times.
                // Without the break, a single write to 0x300 would be counted three times when the
                // engine list is the filter.
                break;
            }
    }
    return out;
}

TEST(Probe, ProgramsTheEngineInOrder) {
    kemu_reset();
    kez_trace_reset();
    // Both values must be in place after kemu_reset and before init_module, because probe reads
    // them while it runs. The next test leaves the second one out and gets the "NOT READY" line
    // instead.
    kemu_reg_set(sfp(SF_KEZ_VERSION), KEZ_EXPECTED_VERSION);
    kemu_reg_set(ipp(0x2CC), 0x400000);
    ASSERT_EQ(init_module(), 0);
    ASSERT_EQ(kemu_platform_probe_result(), 0);

    // The interrupt controller comes first, leaving the three lines masked.
    std::vector<unsigned long> intc = {KEMU_INTC_PHYS + 0x0C, KEMU_INTC_PHYS + 0x10,
                                       KEMU_INTC_PHYS + 0x08, KEMU_INTC_PHYS + 0x04};
    // Using the expected list as its own filter shows that these four registers are written
    // exactly once and in this order. Writes to other registers in between do not disturb the
    // result.
    EXPECT_EQ(writes_among(intc), intc);
    EXPECT_EQ(kemu_reg(KEMU_INTC_PHYS + 0x04) & KEZ_IRQ_BITS_ALL, 0u);
    EXPECT_EQ(kemu_reg(KEMU_INTC_PHYS + 0x0C) & KEZ_IRQ_BITS_ALL, KEZ_IRQ_BITS_ALL);

    std::vector<unsigned long> all = engine_init_writes();
    std::vector<unsigned long> base = base_init_writes();
    // The two lists are joined before the comparison so that the order between them is checked
    // too: a pipeline write ahead of the last PLL write would fail.
    all.insert(all.end(), base.begin(), base.end());
    EXPECT_EQ(writes_among(all), all);

    // Values: the physical address wraps, DMA registers hold word addresses.
    const u32 phys = static_cast<u32>(reinterpret_cast<uintptr_t>(image_buf)) + 0x81000000u;
    // The sum is taken in 32 bits and may overflow: a buffer whose address ends in 0xC1000000
    // gives 0x42000000.
    EXPECT_EQ(iPhysAddr, phys);
    EXPECT_EQ(kemu_reg(ipp(0x54C)), ((phys + 0x25C00) >> 2) & 0x3FFFFFFF);
    EXPECT_EQ(iPageInfoWordAddr, (phys + 0x25C00) >> 2);
    // This register takes the address in steps of 256 KiB, placed in bits 16 to 29. With phys
    // 0x42000000 the sum is 0x426B6000, shifted right by 18 it is 0x109A, and the register holds
    // 0x109A0000.
    EXPECT_EQ(kemu_reg(ipp(0x558)), (((phys + 0x6B6000) >> 18) << 16) & 0x3FFF0000);
    EXPECT_EQ(kemu_reg(ipp(0x060)), ((phys + 0x800000) >> 2) & 0x3FFFFFFF);
    EXPECT_EQ(kemu_reg(ipp(0x544)), ((phys + 0xD00000) >> 2) & 0x3FFFFFFF);
    EXPECT_EQ(kemu_reg(ipp(0x448)), 0x80u);
    EXPECT_EQ(kemu_reg(shp(0x024)), (phys + 0x5F6000) >> 2);
    EXPECT_EQ(kemu_reg(scup(0x300)), 0x64000021u);
    EXPECT_EQ(kemu_reg(scup(0x360)) & 0x400, 0x400u);
    EXPECT_EQ(IMAGE_USB_BUFFER_STARTADDR, 0x800000u);
    EXPECT_EQ(iImgBk4OneBankByteNum, 0x80000u);
    // The span from 0x800000 to this end is 0x500000 bytes, which is ten times the 0x80000 checked
    // on the line above. Register 0x544 holds the same end as a word address.
    EXPECT_EQ(iBuf5EndAddr, 0xD00000u);

    EXPECT_STREQ(kemu_irq_name(13), "SENSOR");
    EXPECT_STREQ(kemu_irq_name(30), "MOTOR");
    EXPECT_STREQ(kemu_irq_name(31), "IMAGE");
    EXPECT_EQ(gIORegCnt, 5);
    EXPECT_EQ(kemu_proc_count(), 20);
    EXPECT_TRUE(kemu_printk_contains("Get KEZ Version Correct\n"));
    EXPECT_TRUE(kemu_printk_contains("PLL3 READY\n"));
    EXPECT_TRUE(kemu_printk_contains("H_SYS_CLK = 120\n"));
    EXPECT_TRUE(kemu_printk_contains("SCU 0x36C: 1\n"));
    EXPECT_EQ(kemu_timers_pending(), 0);  // no timer until command 9
    EXPECT_EQ(shading_table_size, 248832u) << "the shading engine's start-up ran";
    // The built-in tone curve is in the table memory: entry 0 of the copy the gamma stage reads.
    EXPECT_EQ(pTable[0x7503] | (pTable[0x7504] << 8), 3357);
}

TEST(Probe, VersionAndPllChecksOnlyPrint) {
    kemu_reset();
    kemu_reg_set(sfp(SF_KEZ_VERSION), 0x0E030B02);
    ASSERT_EQ(init_module(), 0);
    EXPECT_EQ(kemu_platform_probe_result(), 0);
    // Level '6' is KERN_INFO in Linux. The text says error, but probe still returns 0, so neither
    // check stops the load.
    EXPECT_EQ(kemu_printk_level("f:error-Get KEZ Version Fail\n"), '6');
    EXPECT_EQ(kemu_printk_level("f:error-PLL3 NOT READY\n"), '6');
    EXPECT_FALSE(kemu_printk_contains("Get KEZ Version Correct"));
}

TEST(Probe, ThreeResourcesGiveThreeMappableWindows) {
    kemu_reset();
    const u32 saved = kezbsp_device.num_resources;
    kezbsp_device.num_resources = 3;
    ASSERT_EQ(init_module(), 0);
    // The platform device is a global that later tests load again, so its resource count is put
    // back once probe has used it.
    kezbsp_device.num_resources = saved;
    EXPECT_EQ(gIORegCnt, 3);
    struct file* f = kemu_open(83, 0);
    ASSERT_NE(f, nullptr);
    kemu_remap r;
    // The offset is passed as a page frame number, so 0x99460000 becomes 0x99460. The other two
    // addresses are outside the three windows registered here and are refused.
    EXPECT_EQ(kemu_mmap(f, 0x1000, 0x99460000 >> 12, 0, &r), 0);
    EXPECT_EQ(kemu_mmap(f, 0x1000, 0x98200000 >> 12, 0, &r), -ENOMEM);
    EXPECT_EQ(kemu_mmap(f, 0x1000, 0x90600000 >> 12, 0, &r), -ENOMEM);
    kemu_close(f);
}

// A failure at each step of probe: its result, and nothing of what came before it is left.
struct ProbeFailure {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*inject)();
    int result;
};

// The fixed windows against the resource tree, in which the module's own platform device
// files its resources first: each window is claimed, save the system control unit's, which
// is larger than the device's resource at its start, as on the device's kernel.
TEST(Probe, WindowsAreClaimedWhereTheResourceTreeAllowsIt) {
    struct Window {
        unsigned long phys, size;
        bool claimed;
    };
    const Window windows[] = {
        {IMAGE_PIPELINE_PHYS, IMAGE_PIPELINE_SIZE, true},
        {SCAN_FLOW_CONTROL_PHYS, SCAN_FLOW_CONTROL_SIZE, true},
        {DELAY_CHAIN_PHYS, DELAY_CHAIN_SIZE, true},
        {SHADING_ENGINE_REGISTER_PHYS, SHADING_ENGINE_REGISTER_SIZE, true},
        {TOP_SHADING_TABLE_PHYS, TOP_SHADING_TABLE_SIZE, true},
        {BOTTOM_SHADING_TABLE_PHYS, BOTTOM_SHADING_TABLE_SIZE, true},
        {SCU_REG_PHYS, SCU_REG_SIZE, false},
        {OTG210_REG_PHYS, OTG210_REG_SIZE, true},
    };
    kemu_reset();
    ASSERT_EQ(init_module(), 0);
    ASSERT_EQ(kemu_platform_probe_result(), 0);
    for (const auto& w : windows)
        EXPECT_EQ(kemu_mem_region_claimed(w.phys, w.size), w.claimed) << std::hex << w.phys;
    // Seven of the eight rows are marked as claimed, so this count also shows that no region
    // beyond the table is held.
    EXPECT_EQ(kemu_mem_regions_live(), 7);
    EXPECT_EQ(kemu_printk_level("f:warning-KEZ_SCU_BASE 0x98200000 is in use, mapped without a "
                                "claim\n"), '6');
    EXPECT_NE(SCU_REG_BASE, nullptr);  // mapped all the same
    EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
}

TEST(Probe, AFailingStepUnwindsEverythingBeforeIt) {
    // The ioremap counts run through the whole of probe: the five resource windows come first,
    // then the fixed windows in the order of the table in the test above. So 5 + 3 fails the delay
    // chain and 5 + 8 the OTG window, where unwinding has to pass over the control unit's
    // unclaimed region.
    const ProbeFailure cases[] = {
        {"character device", [] { kemu_register_chrdev_fail(-EBUSY); }, -EBUSY},
        {"second resource window", [] { kemu_ioremap_fail_at(2); }, -ENOMEM},
        {"fifth /proc file", [] { kemu_proc_fail_at(5); }, -ENOMEM},
        {"delay-chain window", [] { kemu_ioremap_fail_at(5 + 3); }, -ENOMEM},
        {"USB OTG window, after the unclaimed one", [] { kemu_ioremap_fail_at(5 + 8); }, -ENOMEM},
        {"motor interrupt line", [] { kemu_request_irq_fail_at(2); }, -EBUSY},
        {"third record", [] { kemu_kmalloc_fail_at(3); }, -ENOMEM},
        {"command table", [] { kemu_kmalloc_fail_at(14); }, -ENOMEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset has to come before the injection, so that each case starts without the
        // previous case's failure and leftovers.
        kemu_reset();
        c.inject();
        EXPECT_EQ(init_module(), 0);  // module init returns 0 whatever probe does
        EXPECT_EQ(kemu_platform_probe_result(), c.result);
        EXPECT_EQ(kemu_chrdev(83, nullptr), nullptr);
        EXPECT_EQ(kemu_proc_count(), 0);
        EXPECT_EQ(kemu_ioremap_live(), 0);
        EXPECT_EQ(kemu_mem_regions_live(), 0);
        EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();  // nothing released unclaimed
        EXPECT_EQ(kemu_kmalloc_live(), 0);
        EXPECT_EQ(kemu_irq_name(13), nullptr);
        EXPECT_EQ(kemu_irq_name(30), nullptr);
        EXPECT_EQ(gIORegCnt, 0);
    }
}

TEST_F(Driver, RemoveOnlyPrints) {
    EXPECT_EQ(kemu_platform_remove("kezbsp_device"), 0);
    EXPECT_EQ(kemu_printk_level("f:error-Un-handled kezbsp_device_remove was called\n"), '6');
    EXPECT_NE(kemu_chrdev(83, nullptr), nullptr);
}

// Snapshot of the registers that the engine initialisation sets.
std::vector<u32> pipeline_state() {
    // The snapshot follows the list of base_init_writes, so two snapshots line up entry by entry
    // and a register added to that list is covered here as well.
    std::vector<u32> v;
    for (unsigned long r : base_init_writes()) v.push_back(kemu_reg(r));
    return v;
}

TEST_F(Driver, StandbyThenWakeUpRestoresThePipeline) {
    const std::vector<u32> after_probe = pipeline_state();
    // The gate bits are set by hand first, otherwise finding them clear after command 246 would
    // prove nothing.
    kemu_reg_set(scup(0x050), 0x10);
    kemu_reg_set(scup(0x080), 0x30000);
    cmd(246);
    EXPECT_EQ(kemu_reg(scup(0x050)) & 0x10, 0u);
    EXPECT_EQ(kemu_reg(scup(0x080)) & 0x30000, 0u);
    // Bit 25 is clear in the running value 0x64000021, so standby changes this register and the
    // wake-up check below has something to restore.
    EXPECT_EQ(kemu_reg(scup(0x300)) & 0x2000000, 0x2000000u);
    EXPECT_EQ(kemu_reg(scup(0x310)) & 1, 0u);
    EXPECT_EQ(kemu_selfclear_starts(ipp(0x000)), 1u) << "one soft reset";
    // Standby lost the pipeline's programming.
    for (unsigned long r : base_init_writes()) kemu_reg_set(r, 0);
    kez_trace_reset();
    // Probe and standby write some of the same registers, so the log is emptied to leave just the
    // writes of command 251 for the order check.
    kemu_log_clear();
    cmd(251);
    EXPECT_TRUE(kemu_printk_contains("kezbsp_SetBeforeWakeup was called\n"));
    EXPECT_EQ(pipeline_state(), after_probe);
    EXPECT_EQ(kemu_reg(scup(0x050)) & 0x10, 0x10u);
    EXPECT_EQ(kemu_reg(scup(0x080)) & 0x30000, 0x30000u);
    EXPECT_EQ(kemu_reg(scup(0x300)), 0x64000021u);
    EXPECT_EQ(kemu_reg(KEMU_INTC_PHYS + 0x04) & KEZ_IRQ_BITS_ALL, 0u);  // lines stay masked
    // Gates, controller, JPEG, PLLs, soft reset, base initialisation, shading, in that order.
    std::vector<unsigned long> order = {scup(0x050), scup(0x080), KEMU_INTC_PHYS + 0x0C,
                                        scup(0x360), scup(0x310), ipp(0x000), ipp(0x54C),
                                        shp(0x010), shp(0x020)};
    // Consecutive writes to one register are folded into one entry, so the double write to 0x360
    // counts once. A register written again after another one would appear a second time and fail
    // the comparison.
    std::vector<unsigned long> seen;
    for (unsigned long r : writes_among(order))
        if (seen.empty() || seen.back() != r) seen.push_back(r);
    EXPECT_EQ(seen, order);
    // The count of soft resets is cumulative and survives the log clearing above, hence 2 and not
    // 1.
    EXPECT_EQ(kemu_selfclear_starts(ipp(0x000)), 2u) << "one more soft reset";
}

TEST_F(Driver, ResumeRestoresPinmuxFirstThenUngates) {
    kemu_log_clear();
    EXPECT_EQ(kemu_platform_suspend("kezbsp_device"), 0);
    EXPECT_EQ(kemu_reg(scup(0x050)) & 0x10, 0u);
    EXPECT_EQ(kemu_pinmux_calls(), 0u);
    // Suspend has already written the gate register 0x050, so the searches start from this
    // position to find resume's own writes.
    size_t from = kemu_log_count();
    EXPECT_EQ(kemu_platform_resume("kezbsp_device"), 0);
    EXPECT_EQ(kemu_pinmux_calls(), 1u);
    EXPECT_EQ(kemu_reg(scup(0x324)) & 0x800000, 0x800000u);
    long bit23 = kemu_log_find_write(from, scup(0x324));
    long gate = kemu_log_find_write(from, scup(0x050));
    // A write that was not found would give a negative index and pass the next comparison
    // unnoticed. The gate needs no such check, since exceeding a non-negative index proves it was
    // found.
    ASSERT_GE(bit23, 0);
    EXPECT_LT(bit23, gate);
    EXPECT_EQ(kemu_reg(scup(0x050)) & 0x10, 0x10u);
}

TEST_F(Driver, ClockSleepAndSettingCommands) {
    // Probe has already set up a 120 clock, so the variable is zeroed to show that command 1 sets
    // it.
    HSysclk = 0;
    cmd(1);
    EXPECT_EQ(HSysclk, 120);
    EXPECT_EQ(kemu_reg(ipp(0x010)) & 2, 2u);
    EXPECT_EQ(kemu_reg(ipp(0x210)) & 2, 2u);

    // The stored source is one byte: 0x100 gives 0 and 0x101 gives 1, while 2 and 7 are kept as
    // they are.
    const struct { unsigned long arg; u8 source; const char* line; } sources[] = {
        {0x100, 0, "--USB_COMMAND USB_COMMAND USB_COMMAND--"},
        {0x101, 1, "--NETWORK_COMMAND NETWORK_COMMAND NETWORK_COMMAND--"},
        {2, 2, "--OP_COMMAND OP_COMMAND OP_COMMAND--"},
        {7, 7, "--SPECIAL_COMMAND SPECIAL_COMMAND SPECIAL_COMMAND--"},
    };
    for (const auto& s : sources) {
        // The whole log text is compared below, so the line of the previous source must be gone.
        kemu_printk_clear();
        cmd(32, s.arg);
        EXPECT_EQ(CommandSource, s.source);
        EXPECT_STREQ(kemu_printk_text(), s.line);
    }

    SCAN_queue_wakeup_flag = Dx_queue_wakeup_flag = TIMEOUT_queue_wakeup_flag =
        SHADING_queue_wakeup_flag = 1;
    cmd(51);
    // The OR is 0 only if all four flags were cleared, and each was set to 1 beforehand.
    EXPECT_EQ(SCAN_queue_wakeup_flag | Dx_queue_wakeup_flag | TIMEOUT_queue_wakeup_flag |
                  SHADING_queue_wakeup_flag, 0);
    EXPECT_EQ(kemu_selfclear_starts(ipp(0x000)), 1u) << "one soft reset";

    cmd(240);
    EXPECT_EQ(init_done, 1);
    EXPECT_EQ(kemu_printk_level("f:finish-userspace_init_done=1\n"), '6');

    cmd(244);
    EXPECT_EQ(SLEEP_FLAG, 1);
    EXPECT_TRUE(kemu_printk_contains("kezbsp_SetBeforeSleep was called\n"));
    cmd(245);
    EXPECT_EQ(SLEEP_FLAG, 0);
    EXPECT_TRUE(kemu_printk_contains("kezbsp_SetAfterWakeup was called\n"));
}

}  // namespace
