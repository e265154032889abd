// The whole-scan fixture: commands 33, 38, 48 (blocked while kemu's scenario engine runs on
// the paper path and a consumer plays the device program) and 49, the consumer reading the
// block-status ring and each bank through the device and releasing each record.
#pragma once

#include "driver_fixture.hpp"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kemu/kemu_engine.h"
#include "kemu/kemu_motion.h"

namespace kez_test {

// What the device program saw of one block record.
struct Seen {
    BlockImageStatus rec;
    kemu_bank_id id;
    bool bank_ok;
};

struct Consumer {
    u32 next = 0;            // ring entry of the next record
    u32 every_ticks = 0;     // 0: takes each record at once; n: one record every n ticks
    unsigned long last = 0;  // jiffies of the last record taken
    std::vector<Seen> seen;
};

class EngineEndToEnd : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        feeder_ready();
        uUntraSonicDetectMode = 0;  // command 33 leaves it (the driver stays loaded)
        cmd(32, 0ul);  // a USB computer's job
        cmd(9);        // interrupts on, the 50 ms timer running
        kemu_motion_enable();
        g_self = this;
    }
    void TearDown() override {
        kemu_set_block_callback(nullptr, nullptr);
        g_self = nullptr;
        EXPECT_EQ(kemu_bug_count(), 0u) << kemu_last_bug();
        Driver::TearDown();
    }
    // Commands 33 and 38 for a feeder job; the multi-feed detection (command 15, mode 1) when
    // asked for.
    void program(u32 mode, bool ultrasonic = false) {
        ScanParam p = default_scan();
        p.dwADF = mode;
        program(p, ultrasonic);
    }
    void program(ScanParam p, bool ultrasonic = false) {
        if (ultrasonic) p.byMiscOptions |= 0x4;
        ASSERT_EQ(cmd(33, &p), 1);
        ASSERT_EQ(uScanParamRefusal, 0u) << kemu_printk_text();
        after_intake();
        if (ultrasonic) {
            u8 rec[5] = {1, 200, 0, 0x2C, 0x01};  // mode 1, DOUBLEPICK_TH 200, PAPERDETECT_TH 300
            ASSERT_EQ(cmd(15, rec), 1);
        }
        ASSERT_EQ(cmd(38), 1);
        ASSERT_GT(iImgBk4BankIndexNum, 0u);
    }
    // A scenario of n equal sheets in the job's ring.
    static kemu_engine_scenario sheets(u32 n, u32 sides, u32 banks, u32 last_bytes) {
        kemu_engine_scenario s{};
        s.sheet_count = n;
        for (u32 k = 0; k < n; k++) s.sheet[k] = {kSheetSteps, sides, banks, last_bytes};
        s.distance = kDistance;
        s.gap = kGap;
        s.ring_banks = iImgBk4BankIndexNum;
        s.bank_bytes = iImgBk4OneBankByteNum;
        s.line_pixels = 2560;
        s.colour_type = 4;
        return s;
    }
    // Command 48 with the engine and the consumer running while it blocks, then command 49 and
    // the records that are left; command 48's result.
    u32 run(const kemu_engine_scenario& s) {
        kemu_engine_start(&s);
        kemu_printk_clear();
        kemu_clear_signal();
        deadline = jiffies + kBoundJiffies;
        kemu_set_block_callback(on_block, nullptr);
        u32 result = 0xDEADBEEF;
        EXPECT_EQ(cmd(48, &result), 1);
        ended_at = jiffies;
        EXPECT_LT(ended_at, deadline) << "command 48 was never woken: " << kemu_printk_text();
        kemu_clear_signal();
        consume(true);
        deadline = jiffies + kBoundJiffies;
        EXPECT_EQ(cmd(49), 1);
        EXPECT_LT(jiffies, deadline) << "command 49 did not end";
        kemu_set_block_callback(nullptr, nullptr);
        kemu_clear_signal();
        consume(true);
        return result;
    }
    // While a command blocks: 1 ms of the engine, then the consumer; past the bound a signal
    // ends the wait (and the test fails).
    static void on_block(void*) {
        kemu_motion_run(1000000);
        if (!g_self) return;
        g_self->consume(false);
        g_self->on_step();
        if (iFeedStateMachine == FEED_PAUSED) g_self->paused = true;
        else if (g_self->paused) g_self->resumed = true;
        if (jiffies >= g_self->deadline) kemu_raise_signal();
    }
    // What a suite's device program sets between commands 33 and 38.
    virtual void after_intake() {}
    // What a suite's device program does beside the consumer on every step of the engine.
    virtual void on_step() {}
    BlockImageStatus ring(u32 i) {
        BlockImageStatus r;
        const loff_t at = KEZ_BANKINFO_AREA + KEZ_BLOCKIMAGESTATUS_SIZE * i;
        EXPECT_EQ(kemu_pread(file, &r, sizeof(r), at), (ssize_t)sizeof(r));
        return r;
    }
    // Takes the new records in ring order: reads the record and its bank's pattern, then clears
    // the hold bit of its byte +15 for the hand-off.
    void consume(bool all) {
        while (true) {
            if (!all && c.every_ticks && jiffies - c.last < c.every_ticks) return;
            u32 at = KEZ_BANKINFO_AREA + KEZ_BLOCKIMAGESTATUS_SIZE * c.next;
            Seen s{};
            s.rec = ring(c.next);
            if (!(s.rec.byValid & 1)) return;
            const bool data = s.rec.dwLastErr == 0xFFFF || s.rec.dwLastErr == 0x1005;
            s.bank_ok = data ? read_bank(s) : true;
            c.seen.push_back(s);
            u32 w;
            ASSERT_EQ(kemu_pread(file, &w, 4, at + 12), 4);
            w &= ~(1u << 24);
            ASSERT_EQ(kemu_pwrite(file, &w, 4, at + 12), 4);
            c.last = jiffies;
            if (s.rec.dwLastErr != 0xFFFF && s.rec.dwLastErr != 0x1005) return;  // the end
            c.next = (c.next + 1) % iImgBk4BankIndexNum;
        }
    }
    // The bank's head and tail as its record's valid bytes place them.
    bool read_bank(Seen& s) {
        u32 valid = s.rec.dwLastBlockEffBytes;
        if (valid < 32 || valid > iImgBk4OneBankByteNum) return false;
        u32 base = IMAGE_USB_BUFFER_STARTADDR + c.next * iImgBk4OneBankByteNum;
        unsigned char b[32];
        if (kemu_pread(file, b, 24, base) != 24) return false;
        if (kemu_pread(file, b + 24, 8, base + valid - 8) != 8) return false;
        return kemu_engine_bank_check(b, 32, &s.id) != 0;
    }
    // The data records (banks) seen, without the stop record.
    std::vector<Seen> banks() const {
        std::vector<Seen> v;
        for (const Seen& s : c.seen)
            if (s.rec.dwLastErr == 0xFFFF || s.rec.dwLastErr == 0x1005) v.push_back(s);
        return v;
    }
    u32 stop_code() const { return c.seen.empty() ? 0 : c.seen.back().rec.dwLastErr; }
    // Every bank of pages first..last-1 in order, each page's banks 0xFFFF ... 0x1005 with its
    // valid bytes; side is the record's +11 of the page (by its number).
    void expect_pages(const kemu_engine_scenario& s, u32 pages,
                      const std::function<u8(u32)>& side) {
        std::vector<Seen> v = banks();
        u32 i = 0, serial = 0;
        for (u32 p = 0; p < pages; p++) {
            u32 sheet = 0, first = 0;
            while (first + s.sheet[sheet].sides <= p) first += s.sheet[sheet++].sides;
            const kemu_engine_sheet& sh = s.sheet[sheet];
            for (u32 b = 0; b < sh.banks; b++, i++, serial++) {
                SCOPED_TRACE(testing::Message() << "page " << p << " bank " << b);
                ASSERT_LT(i, v.size()) << "records missing";
                const Seen& r = v[i];
                bool last = b + 1 == sh.banks;
                EXPECT_EQ(r.rec.dwLastErr, last ? 0x1005u : 0xFFFFu);
                EXPECT_EQ(r.rec.dwLastBlockEffBytes, last ? sh.last_bytes : iImgBk4OneBankByteNum);
                EXPECT_EQ(r.rec.bySide, side(p));
                ASSERT_TRUE(r.bank_ok) << "the bank's pattern";
                EXPECT_EQ(r.id.sheet, sheet);
                EXPECT_EQ(r.id.side, p - first);
                EXPECT_EQ(r.id.bank, b);
                EXPECT_EQ(r.id.page, p);
                EXPECT_EQ(r.id.serial, serial);
            }
        }
        EXPECT_EQ(v.size(), i) << "no record beyond the pages";
    }
    static bool text(const std::string& t) { return kemu_printk_contains(t.c_str()); }

    static constexpr u32 kSheetSteps = 5000;
    static constexpr u32 kDistance = 3000;
    static constexpr u32 kGap = 2000;
    static constexpr unsigned long kBoundJiffies = 100000;  // 1000 s of the clock
    inline static EngineEndToEnd* g_self = nullptr;
    Consumer c;
    unsigned long ended_at = 0;
    unsigned long deadline = 0;
    bool paused = false, resumed = false;  // the feed held a sheet back / went on after it
};

}  // namespace kez_test
