// Register field access, the motor and DC-motor field routines, the interrupt register pairs
// and the platform exports, on the emulated ASIC.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kemu/kemu.h"
#include "asic_reg_ctrl.h"
#include <linux/io.h>
#include <mach/kez_platform.h>

namespace {

// These tests check the register helpers from two sides: the code under test goes through mapped
// pointers, while the emulator sets, reads and logs the same cells by physical address. The
// AsicReg fixture resets the emulator and then points the two window bases at fresh mappings,
// which has to happen before a motor routine is called, since those routines take a motor number
// and no address. Table tests seed or reset a register, make one call and compare the whole
// register, so a stray bit fails as well as a wrong field. Where the order or number of accesses
// matters, the access log is cleared first and then inspected. The PlatformExports tests use no
// fixture and reset the emulator themselves.
void* map_window(unsigned long phys, unsigned long size) { return ioremap(phys, size); }

// A register of the scan-flow window at off (C++ has no arithmetic on void pointers).
void* sf_reg(unsigned long off) { return static_cast<char*>(SCAN_FLOW_CONTROL_BASE) + off; }

class AsicReg : public ::testing::Test {
protected:
    void SetUp() override {
        kemu_reset();
        SCAN_FLOW_CONTROL_BASE = map_window(SCAN_FLOW_CONTROL_PHYS, SCAN_FLOW_CONTROL_SIZE);
        IMAGE_PIPELINE_BASE = map_window(IMAGE_PIPELINE_PHYS, IMAGE_PIPELINE_SIZE);
    }
    // Gives the physical address for the emulator's calls; sf_reg gives the mapped pointer to the
    // same register for the driver's calls.
    static unsigned long sf(unsigned long off) { return SCAN_FLOW_CONTROL_PHYS + off; }
};

// The mapping must equal the emulator's own host address for that physical place and fit in 32
// bits, so that a u32 can hold it without loss.
TEST_F(AsicReg, WindowsMapBelowFourGigabytesAtTheirPhysicalPlace) {
    EXPECT_EQ(reinterpret_cast<unsigned long>(SCAN_FLOW_CONTROL_BASE),
              kemu_host_addr(SCAN_FLOW_CONTROL_PHYS));
    EXPECT_LT(reinterpret_cast<unsigned long>(SCAN_FLOW_CONTROL_BASE), 1UL << 32);
    // Two mappings of one physical register reach the same cell.
    void* again = map_window(SCAN_FLOW_CONTROL_PHYS + 0x800, 4);
    asic_reg_write32(sf_reg(0x800), 0x1234);
    EXPECT_EQ(asic_reg_read32(again), 0x1234u);
}

// Field primitives: (initial register, mask, value written or field expected, result).
struct FieldCase {
    const char* what;
    u32 initial;
    u32 mask;
    u32 value;  // value written (write cases) or the field read (read cases)
    u32 expect; // register after the write, or the field read
    // Picks the branch in the loop: true compares the register after the write, false compares the
    // returned field and checks that reading left the register as it was.
    bool write;
};

TEST_F(AsicReg, FieldAccessTable) {
    // A value is shifted left by the position of the mask's lowest set bit, then cut by the mask.
    // Writing 5 under 0x3C gives 0x14, which joins the kept bits 0xFFFFFFC3 to make 0xFFFFFFD7.
    // With the gapped mask 0xF0F0, 0x1FF becomes 0x1FF0 and the cut leaves 0x10F0: bits that fall
    // in the gap are lost, not moved past it.
    const FieldCase cases[] = {
        {"write 5 under 0x3C into all ones", 0xFFFFFFFF, 0x3C, 5, 0xFFFFFFD7, true},
        {"read 0xFFF0000 of 0x12345678", 0x12345678, 0x0FFF0000, 0, 0x234, false},
        {"read with mask 0 gives 0", 0xFFFFFFFF, 0, 0, 0, false},
        {"write with mask 0 keeps the value", 0xCAFEF00D, 0, 0xFFFF, 0xCAFEF00D, true},
        {"a value wider than the field is cut", 0, 0x0F0, 0x1FF, 0x0F0, true},
        {"mask with gaps: value moved as a block", 0, 0xF0F0, 0x1FF, 0x10F0, true},
        {"top bit field", 0, 0x80000000, 1, 0x80000000, true},
        {"read the top bit", 0x80000000, 0x80000000, 0, 1, false},
        {"full mask write", 0x11111111, 0xFFFFFFFF, 0xA5A5A5A5, 0xA5A5A5A5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kemu_reg_set(sf(0x100), c.initial);
        if (c.write) {
            asic_reg_w(sf_reg(0x100), c.mask, c.value);
            EXPECT_EQ(kemu_reg(sf(0x100)), c.expect);
        } else {
            EXPECT_EQ(asic_reg_r(sf_reg(0x100), c.mask), c.expect);
            EXPECT_EQ(kemu_reg(sf(0x100)), c.initial);
        }
    }
    // The shift is the index of the lowest set bit; an empty mask has none and yields 32, the
    // width of the register.
    EXPECT_EQ(asic_reg_shift(0x300), 8u);
    EXPECT_EQ(asic_reg_shift(0), 32u);
}

TEST_F(AsicReg, ReadModifyWriteIsOneReadThenOneWriteOfTheRegister) {
    kemu_reg_set(sf(0x104), 0xF0);
    // Clearing the log after the seed leaves just the accesses of the call below to be counted.
    kemu_log_clear();
    asic_reg_w(sf_reg(0x104), 0x0F, 3);
    ASSERT_EQ(kemu_log_count(), 2u);
    EXPECT_EQ(kemu_log_at(0)->write, 0);
    EXPECT_EQ(kemu_log_at(0)->phys, sf(0x104));
    EXPECT_EQ(kemu_log_at(1)->write, 1);
    EXPECT_EQ(kemu_log_at(1)->value, 0xF3u);
    // Mask 0 still rewrites the register.
    kemu_log_clear();
    asic_reg_w(sf_reg(0x104), 0, 7);
    ASSERT_EQ(kemu_log_count(), 2u);
    EXPECT_EQ(kemu_log_at(1)->write, 1);
    EXPECT_EQ(kemu_log_at(1)->value, 0xF3u);
}

// Returns 0x10 on the first read and 0x20 on later ones, counting through ctx, so the caller's
// result tells which read it kept.
u32 counting_reader(unsigned long, u32, void* ctx) {
    return ++*static_cast<u32*>(ctx) == 1 ? 0x10 : 0x20;
}

TEST_F(AsicReg, LockedReadReadsTwiceWithInterruptsOffAndKeepsTheSecond) {
    u32 reads = 0;
    kemu_hook_read(sf(0x108), counting_reader, &reads);
    unsigned long irq_before = kemu_irq_disabled_count();
    unsigned long preempt_before = kemu_preempt_disabled_count();
    // Under mask 0xF0 the first read would give 1 and the second gives 2. Both counters may rise
    // by one only, so the two reads share a single locked section.
    EXPECT_EQ(asic_spinLock_r(sf_reg(0x108), 0xF0), 2u);
    EXPECT_EQ(reads, 2u);
    EXPECT_EQ(kemu_irq_disabled_count(), irq_before + 1);
    EXPECT_EQ(kemu_preempt_disabled_count(), preempt_before + 1);
}

// Motor and DC-motor field routines: (call, register offset in the scan-flow window, value).
struct MotorCase {
    const char* what;
    // Some calls also check their return value inside the lambda, so one row can cover both the
    // result and the register.
    std::function<void()> call;
    unsigned long off;
    u32 expect;
};

TEST_F(AsicReg, MotorFieldRoutinesTable) {
    // Worked rows: 100 steps with the flag is 0x64 plus bit 18, hence 0x40064; 0x7FFFF without the
    // flag must lose bit 18, or it would set that flag. The constant speed is the product divided
    // by 1000 and truncated, so 1999 x 1 gives 1.
    const std::vector<MotorCase> cases = {
        {"MT_ENABLE motor 2", [] { MT_ENABLE(1, 2); }, 0x54, 0x10},
        {"MT_SLEEP motor 3", [] { MT_SLEEP(1, 3); }, 0x58, 0x20},
        {"MT_MS 4 is written as 3", [] { EXPECT_EQ(MT_MS(4, 2, 1), 3u); }, 0x54, 0x300},
        {"MT_MS 2 motor 1", [] { MT_MS(2, 1, 1); }, 0x50, 0x200},
        {"MT_NEXT_STATE motor 4", [] { MT_NEXT_STATE(5, 4); }, 0x70, 0x5},
        {"MT_NEXT_FORCE_STATE motor 5", [] { MT_NEXT_FORCE_STATE(3, 5); }, 0x74, 0x300},
        {"MT_STEP_NUMBER with flag", [] { MT_STEP_NUMBER(100, 1, 1); }, 0x78, 0x40064},
        {"MT_STEP_NUMBER cut to 18 bits", [] { MT_STEP_NUMBER(0x7FFFF, 2, 0); }, 0x7C, 0x3FFFF},
        {"MT_RAMP_BEGIN_END motor 3", [] { MT_RAMP_BEGIN_END(0x123, 0x456, 3); }, 0x94,
         0x04560123},
        {"MT_CONSTANT_SPEED 1200 x 120 / 1000",
         [] { EXPECT_EQ(MT_CONSTANT_SPEED(1200, 120, 1), 144u); }, 0xA0, 144},
        {"MT_CONSTANT_SPEED truncates", [] { MT_CONSTANT_SPEED(1999, 1, 2); }, 0xA4, 1},
        {"MT_SCAN_SPEED writes value - 1", [] { MT_SCAN_SPEED(1000, 5); }, 0xB0, 999},
        {"MT_CONSTANT_STEP motor 5", [] { MT_CONSTANT_STEP(57600, 5); }, 0xC4, 57600},
        {"MT_LINE_SYNC_SEL motor 3", [] { MT_LINE_SYNC_SEL(1, 3); }, 0x800, 0x8},
        {"MT_LINE_STEP_SYNC_EN motor 5", [] { MT_LINE_STEP_SYNC_EN(1, 5); }, 0x800, 0x400},
        {"DCM_GEN_LE channel 2", [] { DCM_GEN_LE(1, 2); }, 0x650, 0x100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting for each row keeps bits of an earlier row out of the comparison, as several
        // rows share a register.
        kemu_reset();
        SCAN_FLOW_CONTROL_BASE = map_window(SCAN_FLOW_CONTROL_PHYS, SCAN_FLOW_CONTROL_SIZE);
        c.call();
        EXPECT_EQ(kemu_reg(sf(c.off)), c.expect);
    }
}

TEST_F(AsicReg, MotorFieldReads) {
    kemu_reg_set(sf(0x68), 0xA5);
    EXPECT_EQ(MT_CURRENT_STATE(2), 0xAu);
    kemu_reg_set(sf(0x58), 0x200);
    // With a last argument of 0, MT_MS reads the field instead of writing it: 0x200 gives 2 and
    // the register stays unchanged.
    EXPECT_EQ(MT_MS(0, 3, 0), 2u);
    EXPECT_EQ(kemu_reg(sf(0x58)), 0x200u);
    kemu_reg_set(sf(0x6A0), 0x80);
    EXPECT_EQ(GET_DCM_ERROR(3), 1u);
    // 0x17F sets bits 0 to 8 except bit 7, proving that channel 3 looks at bit 7 alone.
    kemu_reg_set(sf(0x6A0), 0x17F);
    EXPECT_EQ(GET_DCM_ERROR(3), 0u);
}

// Enabling ORs bits into what is already set, and clearing removes just the named ones: 0x208 and
// 0x001 make 0x209, and dropping 0x200 leaves 0x009.
TEST_F(AsicReg, InterruptEnableSetsOrClearsBits) {
    asic_reg_SENSOR_INTR_ENB(0x208, 1);
    asic_reg_SENSOR_INTR_ENB(0x001, 1);
    EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_ENB)), 0x209u);
    asic_reg_SENSOR_INTR_ENB(0x200, 2);  // anything but 1 clears
    EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_ENB)), 0x009u);
    asic_reg_MOTOR_INTR_ENB(0xFF, 1);
    asic_reg_MOTOR_INTR_ENB(0x0F, 0);
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_ENB)), 0xF0u);
    asic_reg_IMAGE_INTR_ENB(0x100000, 1);
    EXPECT_EQ(kemu_reg(sf(SF_IMAGE_INTR_ENB)), 0x100000u);
}

TEST_F(AsicReg, ClearRegistersClearTheirVectorBits) {
    kemu_reg_set(sf(SF_SENSOR_INTR_VEC), 0x200208);
    kemu_log_clear();
    asic_reg_SENSOR_INTR_CLR(0x200);
    ASSERT_EQ(kemu_log_count(), 1u);  // a plain write, no read first
    EXPECT_EQ(kemu_log_at(0)->value, 0x200u);
    EXPECT_EQ(kemu_reg(sf(SF_SENSOR_INTR_VEC)), 0x200008u);

    kemu_reg_set(sf(SF_IMAGE_INTR_VEC), 0x3);
    asic_reg_IMAGE_INTR_CLR(0x1);
    EXPECT_EQ(kemu_reg(sf(SF_IMAGE_INTR_VEC)), 0x2u);

    // The motor clear keeps the register's two top bits whatever is asked.
    kemu_reg_set(sf(SF_MOTOR_INTR_CLR), 0x80000000);
    kemu_reg_set(sf(SF_MOTOR_INTR_VEC), 0x12);
    // Bits 31 and 30 come from the register and the rest from the argument: 0x80000000 joined with
    // 0x3FFFFFFF is 0xBFFFFFFF.
    asic_reg_MOTOR_INTR_CLR(0xFFFFFFFF);
    long w = kemu_log_find_write(0, sf(SF_MOTOR_INTR_CLR));
    ASSERT_GE(w, 0);
    EXPECT_EQ(kemu_log_at(w)->value, 0xBFFFFFFFu);
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_CLR)), 0x80000000u);
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_VEC)), 0u);
    kemu_reg_set(sf(SF_MOTOR_INTR_CLR), 0x40000000);
    kemu_reg_set(sf(SF_MOTOR_INTR_VEC), 0x2);
    // The search below starts at entry 0, so without this clear it would find the write of the
    // previous call.
    kemu_log_clear();
    // The reverse case: bit 31 is asked for but not set in the register, so it is dropped, while
    // the register's bit 30 is carried along.
    asic_reg_MOTOR_INTR_CLR(0x80000002);
    w = kemu_log_find_write(0, sf(SF_MOTOR_INTR_CLR));
    ASSERT_GE(w, 0);
    EXPECT_EQ(kemu_log_at(w)->value, 0x40000002u);
    EXPECT_EQ(kemu_reg(sf(SF_MOTOR_INTR_VEC)), 0u);
}

TEST(PlatformExports, ImageBufferAndTablesSitBelowFourGigabytes) {
    kemu_reset();
    ASSERT_NE(image_buf, nullptr);
    uintptr_t base = reinterpret_cast<uintptr_t>(image_buf);
    EXPECT_EQ(static_cast<uintptr_t>(static_cast<u32>(base)), base);
    // This size is in MiB, hence the shifts by 20 below, while kernel_ddr_size is in bytes.
    EXPECT_EQ(image_buf_size, 160u);
    EXPECT_EQ(kernel_ddr_size, 256u << 20);
    // The whole buffer is there to be written, up to its last byte.
    image_buf[(static_cast<size_t>(image_buf_size) << 20) - 1] = 0x5A;
    EXPECT_EQ(image_buf[(static_cast<size_t>(image_buf_size) << 20) - 1], 0x5A);
    ASSERT_NE(pTable, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(pTable), 1ULL << 32);
    // The physical address the engine sees wraps in 32 bits.
    EXPECT_EQ(static_cast<u32>(base) + 0x81000000u, static_cast<u32>(base + 0x81000000u));
    // A reset gives the buffer back zeroed.
    kemu_reset();
    EXPECT_EQ(image_buf[(static_cast<size_t>(image_buf_size) << 20) - 1], 0);
}

TEST(PlatformExports, MicroStepLinesAndPinmuxSpy) {
    kemu_reset();
    vantor_pull_mt_ms1(1);
    vantor_pull_mt_ms2(0);
    EXPECT_EQ(vantor_get_mt_ms1(0), 1);
    EXPECT_EQ(vantor_get_mt_ms2(0), 0);
    kemu_ms_line_set(2, 1);
    EXPECT_EQ(vantor_get_mt_ms2(0) * 2 + vantor_get_mt_ms1(0), 3);
    EXPECT_EQ(kemu_pinmux_calls(), 0u);
    init_gpio_pinmux();
    EXPECT_EQ(kemu_pinmux_calls(), 1u);
}

}  // namespace
