// Interrupts that arrive while the processor masks them, and a sweep that raises one at every
// register access of a command: what the driver promises must hold wherever it lands.
#include "driver_fixture.hpp"

#include <linux/irqflags.h>
#include <linux/spinlock.h>

#include <functional>
#include <set>
#include <vector>

namespace {

using kez_test::default_scan;
using kez_test::Driver;
using kez_test::uaddr;

constexpr u32 kMotor1Bit = 1u << 1;  // motor 1 event: iMotorIntrFlag 0x01

class MaskedInterrupts : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        cmd(9);
        iMotorIntrFlag = 0;
    }
    void TearDown() override {
        EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
        Driver::TearDown();
    }
};

// How the mask is taken and given back, as the driver's code would.
struct MaskCase {
    const char* what;
    std::function<void(const std::function<void()>& inside)> masked;
};

TEST_F(MaskedInterrupts, AnInterruptUnderTheMaskRunsWhenTheMaskIsLifted) {
    const std::vector<MaskCase> cases = {
        {"local_irq_save", [](const std::function<void()>& inside) {
             unsigned long flags;
             local_irq_save(flags);
             inside();
             local_irq_restore(flags);
         }},
        {"nested local_irq_save: only the outer restore unmasks",
         [](const std::function<void()>& inside) {
             unsigned long outer, inner;
             local_irq_save(outer);
             local_irq_save(inner);
             inside();
             local_irq_restore(inner);
             EXPECT_EQ(iMotorIntrFlag, 0) << "ran at the inner restore";
             local_irq_restore(outer);
         }},
        {"spin_lock_irqsave", [](const std::function<void()>& inside) {
             DEFINE_SPINLOCK(lock);
             unsigned long flags;
             spin_lock_irqsave(&lock, flags);
             inside();
             spin_unlock_irqrestore(&lock, flags);
         }},
        {"local_irq_disable", [](const std::function<void()>& inside) {
             local_irq_disable();
             inside();
             local_irq_enable();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        iMotorIntrFlag = 0;
        unsigned long handlers = kemu_handler_runs();
        unsigned long tasklets = kemu_tasklet_runs();
        c.masked([&] {
            EXPECT_EQ(kemu_raise_motor(kMotor1Bit), 0);
            EXPECT_EQ(kemu_handler_runs(), handlers);
            EXPECT_EQ(MOTOR_INTR_FLAG, 0);
            EXPECT_EQ(kemu_irqs_held(), 1ul << KEZ_IRQ_MOTOR);
        });
        EXPECT_EQ(kemu_handler_runs(), handlers + 1);
        EXPECT_EQ(kemu_tasklet_runs(), tasklets + 1);
        EXPECT_EQ(iMotorIntrFlag, 0x01);
        EXPECT_EQ(kemu_irqs_held(), 0ul);
        EXPECT_FALSE(kemu_irqs_disabled());
    }
}

// At the first of the locked read's two reads an interrupt arrives: its handler may touch the
// registers only after the second read.
struct LockedRead {
    int reads = 0;
    unsigned long handlers_at_second = ~0ul;
};

u32 raise_at_first_read(unsigned long, u32 stored, void* ctx) {
    auto* r = static_cast<LockedRead*>(ctx);
    if (++r->reads == 1) {
        EXPECT_EQ(kemu_raise_motor(kMotor1Bit), 0);
    } else if (r->reads == 2) {
        r->handlers_at_second = kemu_handler_runs();
    }
    return stored;
}

TEST_F(MaskedInterrupts, TheLockedReadIsNotSplitByAnInterrupt) {
    LockedRead r;
    kemu_reg_set(sf(0x108), 0x20);
    kemu_hook_read(sf(0x108), raise_at_first_read, &r);
    unsigned long handlers = kemu_handler_runs();
    EXPECT_EQ(asic_spinLock_r(static_cast<char*>(SCAN_FLOW_CONTROL_BASE) + 0x108, 0xF0), 2u);
    EXPECT_EQ(r.reads, 2);
    EXPECT_EQ(r.handlers_at_second, handlers);
    EXPECT_EQ(kemu_handler_runs(), handlers + 1);
    EXPECT_EQ(iMotorIntrFlag, 0x01);
}

// ---- the sweep ----

// Raises the interrupt at access number `at` of the code under test (accesses of interrupt
// handlers and of what they schedule are not counted).
struct Sweep {
    long at = -1;
    long seen = 0;
    bool raising = false;
    std::function<void()> raise;
};

void sweep_hook(const kemu_access* a, void* ctx) {
    auto* s = static_cast<Sweep*>(ctx);
    if (s->raising || a->hardirq) return;
    if (s->seen++ == s->at) {
        s->raising = true;
        s->raise();
        s->raising = false;
    }
}

// Every stretch with interrupts masked that the code under test opened holds no access of an
// interrupt handler: the locked reads stay whole wherever the interrupt arrived.
void expect_masked_stretches_whole() {
    std::set<unsigned long> spans;
    for (size_t i = 0; i < kemu_log_count(); i++)
        if (kemu_log_at(i)->irqoff_span) spans.insert(kemu_log_at(i)->irqoff_span);
    for (unsigned long span : spans) {
        size_t first = kemu_log_count(), last = 0;
        for (size_t i = 0; i < kemu_log_count(); i++)
            if (kemu_log_at(i)->irqoff_span == span) {
                first = std::min(first, i);
                last = i;
            }
        for (size_t i = first; i <= last; i++)
            EXPECT_FALSE(kemu_log_at(i)->hardirq)
                << "handler access " << i << " inside masked stretch " << span;
    }
}

// A driver loaded afresh, with the flatbed record taken and interrupts on.
struct Loaded {
    struct file* f = nullptr;
    Loaded() {
        kemu_reset();
        kez_trace_reset();
        EXPECT_EQ(init_module(), 0);
        f = kemu_open(KEZ_SCAN_ENGINE_MAJOR, 0);
        kemu_ioctl(f, 7, 0);  // motor speeds and ramp tables, as the device program starts
        ScanParam p = default_scan();
        kemu_ioctl(f, 33, uaddr(&p));
        kemu_ioctl(f, 9, 0);
        iMotorIntrFlag = 0;
        iFunMotorIntr = 0;
        iFeedStateMachine = 0;  // the driver stays loaded: no feed job of an earlier test runs
        kemu_log_clear();
    }
    ~Loaded() { kemu_close(f); }
};

// What the interrupt-free run of a command leaves, to compare each swept run with.
struct Outcome {
    std::vector<u8> rings;
    u32 shading_100 = 0;
    u32 refusal = 0;
    u32 banks = 0;
    bool operator==(const Outcome& o) const {
        return rings == o.rings && shading_100 == o.shading_100 && refusal == o.refusal &&
               banks == o.banks;
    }
};

Outcome outcome() {
    Outcome o;
    const u8* ring = image_buf + KEZ_BANKINFO_AREA;
    o.rings.assign(ring, ring + (KEZ_PAGEINFO_AREA + 0x1000 - KEZ_BANKINFO_AREA));
    o.shading_100 = kemu_reg(SHADING_ENGINE_REGISTER_PHYS + 0x100);
    o.refusal = uScanParamRefusal;
    o.banks = iImgBk4BankIndexNum;
    return o;
}

// A command swept: how it runs, and what must hold after each run.
struct SweptCommand {
    const char* what;
    bool touches_registers;  // command 38 does once its stages are filled in
    std::function<void(Loaded&)> before;
    std::function<void(Loaded&)> run;
    std::function<void(unsigned long handlers)> check;
};

ScanParam g_feeder_scan;

const std::vector<SweptCommand>& swept_commands() {
    static const std::vector<SweptCommand> commands = {
        {"command 33, a duplex feeder record", true,
         [](Loaded&) {
             g_feeder_scan = default_scan();
             g_feeder_scan.dwADF = 4;
         },
         [](Loaded& l) { kemu_ioctl(l.f, 33, uaddr(&g_feeder_scan)); },
         [](unsigned long handlers) {
             EXPECT_EQ(handlers, 1u);
             // In a feeder mode the feed dispatcher takes the flag; with no job running it
             // leaves the event itself for the state that waits on it.
             EXPECT_EQ(iFunMotorIntr & kMotor1Bit, kMotor1Bit) << "the motor event was lost";
         }},
        {"command 38, the pipeline", false, [](Loaded&) {},
         [](Loaded& l) { kemu_ioctl(l.f, 38, 0); },
         [](unsigned long handlers) {
             EXPECT_EQ(handlers, 1u);
             EXPECT_EQ(iMotorIntrFlag & 0x01, 0x01) << "the motor event was lost";
         }},
        {"command 8, the timer's stop, with the timer due meanwhile", true,
         [](Loaded&) { kemu_tick(imagepipeline_timer.expires - jiffies - 1); },
         [](Loaded& l) { kemu_ioctl(l.f, 8, 0); },
         [](unsigned long handlers) {
             EXPECT_LE(handlers, 1u);  // once the lines are masked nothing is delivered
             EXPECT_EQ(imagepipeline_do_timer_en, 0);
             EXPECT_EQ(kemu_timers_pending(), 0) << "the timer was armed again";
             u32 ticks = TimerCounterIncreaseXms;
             kemu_tick(50);
             EXPECT_EQ(kemu_timers_pending(), 0);
             EXPECT_EQ(TimerCounterIncreaseXms, ticks);
         }},
    };
    return commands;
}

TEST(InterruptSweep, AnInterruptAtEveryRegisterAccessOfACommand) {
    for (const auto& c : swept_commands()) {
        SCOPED_TRACE(c.what);
        // The run without an interrupt: how many accesses there are, and what it leaves.
        Sweep count;
        Outcome reference;
        {
            Loaded l;
            c.before(l);
            kemu_hook_any(sweep_hook, &count);
            c.run(l);
            kemu_hook_any(nullptr, nullptr);
            reference = outcome();
        }
        if (c.touches_registers) {
            EXPECT_GT(count.seen, 0);
        }
        for (long at = 0; at < count.seen; at++) {
            SCOPED_TRACE("interrupt at access " + std::to_string(at) + " of " +
                         std::to_string(count.seen));
            Loaded l;
            c.before(l);
            Sweep s;
            s.at = at;
            // The timer's softirq runs on the way out of the interrupt when it is due.
            s.raise = [] {
                kemu_raise_motor(kMotor1Bit);
                if (kemu_timers_pending() && !time_before(jiffies + 1, imagepipeline_timer.expires))
                    kemu_tick(1);
            };
            unsigned long handlers = kemu_handler_runs();
            kemu_hook_any(sweep_hook, &s);
            c.run(l);
            kemu_hook_any(nullptr, nullptr);
            EXPECT_EQ(kemu_irqs_held(), 0ul);
            EXPECT_FALSE(kemu_irqs_disabled());
            EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
            expect_masked_stretches_whole();
            c.check(kemu_handler_runs() - handlers);
            EXPECT_TRUE(outcome() == reference) << "the command's result changed";
        }
    }
}

}  // namespace
