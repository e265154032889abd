// A freshly loaded driver on a fresh emulated kernel, with the device open.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/records.hpp"
#include "kemu/kemu.h"
#include "kezbsp.h"
#include <mach/kez_platform.h>

extern "C" int init_module(void);

namespace kez_test {

inline unsigned long uaddr(const void* p) { return reinterpret_cast<unsigned long>(p); }

// The recorded calls, in order, joined by spaces.
inline std::string trace() {
    std::string s;
    for (u32 i = 0; i < kez_call_trace_count && i < KEZ_CALL_TRACE_LEN; i++) {
        if (!s.empty()) s += ' ';
        s += kez_call_trace[i];
    }
    return s;
}

// The factory ramp tables as the driver's initialisers leave them, taken before any test runs
// (suites that replace tables leave them so; the driver stays loaded between tests).
inline u32* const kRampTables[] = {MotorTable_FEED_ACC_300C, MotorTable_FEED_DCC_300C,
                                   MotorTable_PICK_ACC_300C, MotorTable_PICK_DCC_300C,
                                   MotorTable_FEED_ACC_600C, MotorTable_FEED_DCC_600C,
                                   MotorTable_PICK_ACC_600C, MotorTable_PICK_DCC_600C};
inline const std::vector<std::vector<u32>> kFactoryRampTables = [] {
    std::vector<std::vector<u32>> t;
    for (u32* a : kRampTables) t.emplace_back(a, a + KEZ_RAMP_ENTRIES);
    return t;
}();
inline void restore_factory_ramp_tables() {
    for (size_t i = 0; i < kFactoryRampTables.size(); i++)
        std::memcpy(kRampTables[i], kFactoryRampTables[i].data(), KEZ_RAMP_TABLE_BYTES);
}

// The record the WS-Scan service starts from: flatbed, 300 dpi, 24-bit colour, 2550 x 3510.
inline ScanParam default_scan() { return kez::wsscan_initial_scanparam(); }

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        kemu_reset();
        kez_trace_reset();
        // A module load starts from zeroed data; the tests share one loaded copy, so the
        // shading descriptors other tests added and wakes nobody took go first.
        memset(m_ShadingInfo, 0, sizeof m_ShadingInfo);
        SCAN_queue_wakeup_flag = Dx_queue_wakeup_flag = 0;
        TIMEOUT_queue_wakeup_flag = SHADING_queue_wakeup_flag = 0;
        iFeedStateMachine = 0;  // command 33 leaves the feed state as it was
        bPICK_GoBackFlag = 0;
        ASSERT_EQ(init_module(), 0);
        ASSERT_EQ(kemu_platform_probe_result(), 0);
        file = kemu_open(KEZ_SCAN_ENGINE_MAJOR, 0);
        ASSERT_NE(file, nullptr);
        // The device program registers the motor speeds and ramp tables first thing.
        ASSERT_EQ(cmd(7), 1);
        // A flatbed colour scan at 300 dpi: its intake resets the per-scan state of every part.
        ScanParam p = default_scan();
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u);
        kemu_printk_clear();
        kemu_log_clear();
        kez_trace_reset();
    }
    void TearDown() override {
        if (file) kemu_close(file);
        kemu_set_block_callback(nullptr, nullptr);
    }
    // The motor set-up a feed needs (factory ramp tables and speeds, the 120 MHz engine clock,
    // no speed correction) and the feed state that command 33 leaves as it was.
    void feeder_ready() {
        restore_factory_ramp_tables();
        ASSERT_EQ(cmd(7), 1);
        cmd(1);
        kez_motor_adjust none{};
        ASSERT_EQ(cmd(24, &none), 1);
        DiagnosticADFRunInTestFlag = 0;
        gUntraSonicEnable = 0;
        Motor_Test_Flag = 0;
        iFeedStateMachine = 0;
    }
    long cmd(unsigned int c, unsigned long arg = 0) { return kemu_ioctl(file, c, arg); }
    long cmd(unsigned int c, const void* p) { return kemu_ioctl(file, c, uaddr(p)); }
    // A 32-bit result of a command.
    u32 out32(unsigned int c) {
        u32 v = 0xDEADBEEF;
        EXPECT_EQ(cmd(c, &v), 1);
        return v;
    }
    static unsigned long sf(unsigned long off) { return SCAN_FLOW_CONTROL_PHYS + off; }
    static unsigned long ip(unsigned long off) { return IMAGE_PIPELINE_PHYS + off; }
    static unsigned long scu(unsigned long off) { return SCU_REG_PHYS + off; }
    static unsigned long sh(unsigned long off) { return SHADING_ENGINE_REGISTER_PHYS + off; }
    static unsigned long intc(unsigned long off) { return KEMU_INTC_PHYS + off; }
    static std::string trace() { return kez_test::trace(); }
    // The values written to a register, in order, since the access log was last cleared.
    static std::vector<u32> writes_of(unsigned long phys) {
        std::vector<u32> v;
        for (size_t i = 0; i < kemu_log_count(); i++)
            if (kemu_log_at(i)->write && kemu_log_at(i)->phys == phys)
                v.push_back(kemu_log_at(i)->value);
        return v;
    }
    struct file* file = nullptr;
};

}  // namespace kez_test
