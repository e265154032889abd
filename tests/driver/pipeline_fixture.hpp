// The pipeline stages of command 38 on a fresh register log: a scan record by the values the
// stage tests vary, and what the image-pipeline registers hold or were sent.
#pragma once

#include "driver_fixture.hpp"

#include <vector>

namespace kez_test {

class PipelineStages : public Driver {
protected:
    // Command 33 with the record, then command 38 with a fresh register log and kernel log.
    void program(ScanParam p) {
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u);
        kemu_log_clear();
        kemu_printk_clear();
        ASSERT_EQ(cmd(38), 1);
    }
    static ScanParam scan(u32 mode, u32 job, u32 process, u32 test_bits = 0, u8 type = 3) {
        ScanParam p = default_scan();
        p.dwADF = mode;
        p.wImageOutputMode = static_cast<u16>(job);
        p.dwImageProcess = process;
        p.dwPipelineTestBits = test_bits;
        p.byInDataType = type;
        return p;
    }
    // Values written to the image-pipeline register at off, in order.
    static std::vector<u32> writes(unsigned off) {
        std::vector<u32> v;
        for (size_t i = 0; i < kemu_log_count(); i++) {
            const kemu_access* a = kemu_log_at(i);
            if (a->write && a->phys == ip(off)) v.push_back(a->value);
        }
        return v;
    }
    static u32 reg(unsigned off) { return kemu_reg(ip(off)); }
    static u32 bit(unsigned off, int b) { return (reg(off) >> b) & 1; }
    // The field under mask, shifted down.
    static u32 field(unsigned off, u32 mask) { return (reg(off) & mask) >> __builtin_ctz(mask); }
};

}  // namespace kez_test
