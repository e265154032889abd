// Shading tables and the shading engine's start-up: the reciprocal table, the descriptor list
// and its exported lookup, the reference areas kept off 4-MiB boundaries of physical memory,
// the copy of the engine's table SRAM and commands 23, 25, 69, 70 and 241.
#include "driver_fixture.hpp"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kez_test::Driver;

// Six areas of 64 KiB lie back to back from 0x1F6000 and end at 0x256000. The whole span is far
// shorter than 4 MiB, so at most one boundary can fall inside it.
constexpr u32 kAreas = 6;
constexpr u32 kAreaSize = 0x10000;
constexpr u32 kFirstArea = 0x1F6000;
constexpr u32 kFourMiB = 0x400000;

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

class ShadingTables : public Driver {
protected:
    // Offset 0x656000 of the image buffer must match the address expected in register 0x20, or the
    // tests would read a different table from the one given to the engine.
    static const u16* inv() { return reinterpret_cast<const u16*>(image_buf + 0x656000); }
    // The engine's start-up again, as command 251 runs it before a wake-up.
    void reinit(u32 phys) {
        // Changing iPhysAddr changes the base for the address arithmetic while image_buf stays
        // where it is, so any physical address can be tried. Both logs are cleared first, so that
        // later message counts cover this run alone.
        iPhysAddr = phys;
        kemu_printk_clear();
        kemu_log_clear();
        ASSERT_EQ(cmd(251), 1);
    }
    // Takes a snapshot of the area table. The entries are offsets from iPhysAddr, not physical
    // addresses.
    static std::array<u32, kAreas> areas() {
        std::array<u32, kAreas> a{};
        for (u32 k = 0; k < kAreas; k++) a[k] = m_Shading_addr[k];
        return a;
    }
};

TEST_F(ShadingTables, ReciprocalTableByItsDefinition) {
    // With every bit set beforehand, the check at the end can show which bits the start-up clears.
    kemu_reg_set(sh(0x18), 0xFFFFFFFF);
    reinit(iPhysAddr);
    EXPECT_EQ(inv()[0], 0xFFFF);
    EXPECT_EQ(inv()[1], 0xFFFE);
    EXPECT_EQ(inv()[32767], 0x8000);
    // Entry i is 2^31 / (0x8000 + i) rounded down, and the two assertions bracket it from both
    // sides. For i = 1 the divisor is 32769 and the entry 65534, as 65534 * 32769 = 2^31 - 2.
    // Entry 0 would be 0x10000, which does not fit 16 bits, so it is held at 0xFFFF and left out
    // of the loop.
    for (u32 i = 1; i < 32768; i++) {
        const uint64_t d = 0x8000u + i, v = inv()[i];
        ASSERT_LE(v * d, 1ull << 31) << i;
        ASSERT_GT((v + 1) * d, 1ull << 31) << i;
    }
    // The engine takes the address in 32-bit words, hence the shift by two.
    EXPECT_EQ(kemu_reg(sh(0x20)), (iPhysAddr + 0x656000) >> 2);
    EXPECT_EQ(kemu_reg(sh(0x18)), 0xFFFFFBFFu) << "only bit 10 is cleared";
}

TEST_F(ShadingTables, BuiltInDescriptorsAfterEveryInitialisation) {
    struct Row {
        u8 side;
        u16 dpi;
        u8 color;
        u32 size, addr;
    };
    // Each address is the previous one plus the previous size: 0x46000 + 31104 = 0x4D980. Changing
    // one size therefore moves every later row. The eight sizes add up to the 248832 bytes
    // expected from command 241.
    const Row rows[] = {{0, 300, 3, 31104, 0x46000}, {1, 300, 3, 31104, 0x4D980},
                        {0, 600, 3, 62208, 0x55300}, {1, 600, 3, 62208, 0x64600},
                        {0, 300, 2, 10368, 0x73900}, {1, 300, 2, 10368, 0x76180},
                        {0, 600, 2, 20736, 0x78A00}, {1, 600, 2, 20736, 0x7DB00}};
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (u32 i = 0; i < 8; i++) {
            const kez_shading_info& e = m_ShadingInfo[i];
            EXPECT_EQ(e.side, rows[i].side) << i;
            EXPECT_EQ(e.resolution, rows[i].dpi) << i;
            EXPECT_EQ(e.color, rows[i].color) << i;
            EXPECT_EQ(e.freq, 0) << i;
            EXPECT_EQ(e.size, rows[i].size) << i;
            EXPECT_EQ(e.addr, rows[i].addr) << i;
        }
        // The unused entries are compared as raw bytes, so padding has to be zero as well.
        const kez_shading_info zero{};
        for (u32 i = 8; i < SHADING_INFO_NUM; i++)
            EXPECT_EQ(std::memcmp(&m_ShadingInfo[i], &zero, sizeof zero), 0) << i;
        // A start-up that added to the old total instead of restarting it would give 497664 on the
        // second run.
        EXPECT_EQ(out32(241), 248832u);
    };
    check("probe");
    reinit(iPhysAddr);
    check("command 251");
    reinit(iPhysAddr);
    check("command 251 again");
    ASSERT_EQ(kemu_platform_suspend("kezbsp_device"), 0);
    ASSERT_EQ(kemu_platform_resume("kezbsp_device"), 0);
    check("resume");
}

TEST_F(ShadingTables, LookupByItsArguments) {
    const std::string second =
        "f:error-Can't find different Freq table, Please add shading table for above setting\n";
    struct Case {
        u8 side;
        u16 dpi;
        u8 color, freq;
        bool first_message, second_message;
        u32 addr, size;
    };
    // A marker that is neither a table address nor a size, so a failed lookup can be seen to leave
    // both outputs alone.
    const u32 kUntouched = 0xA5A5A5A5;
    // Frequency 5 has no table, so the second row falls back to the entry with the same side,
    // resolution and colour, with the first message alone. An unknown resolution or side fails
    // that fallback too and gives both messages. The fourth row shows that a lookup still works
    // after a failed one.
    const Case cases[] = {
        {0, 600, 3, 0, false, false, 0x55300, 62208},
        {1, 300, 2, 5, true, false, 0x76180, 10368},
        {0, 1200, 3, 0, true, true, kUntouched, kUntouched},
        {1, 600, 3, 0, false, false, 0x64600, 62208},
        {2, 300, 3, 0, true, true, kUntouched, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.side) << " " << c.dpi << " " << int(c.color)
                                        << " " << int(c.freq));
        kemu_printk_clear();
        u32 addr = kUntouched, size = kUntouched;
        kezbsp_get_sh_tbl(c.side, c.dpi, c.color, c.freq, &addr, &size);
        EXPECT_EQ(addr, c.addr);
        EXPECT_EQ(size, c.size);
        char expect_first[200];
        std::snprintf(expect_first, sizeof expect_first,
                      "f:error-kezbsp_get_sh_tbl(side=%d,resolution=%d,color=%d,freq=%d) fail, try "
                      "to get different Freq table\n",
                      c.side, c.dpi, c.color, c.freq);
        EXPECT_EQ(kemu_printk_contains(expect_first) != 0, c.first_message);
        EXPECT_EQ(kemu_printk_contains(second.c_str()) != 0, c.second_message);
        if (c.first_message) {
            EXPECT_EQ(kemu_printk_level(expect_first), '6');
        }
    }
}

TEST_F(ShadingTables, AddedDescriptorFollowsItsPredecessorAndTheLastMatchWins) {
    // Index 8 directly follows the built-in entries, so its address is 0x7DB00 + 0x5100 = 0x82C00.
    kezbsp_add_sh_tbl(8, 0, 600, 3, 4000);
    EXPECT_EQ(m_ShadingInfo[8].addr, 0x7DB00u + 20736u);
    EXPECT_EQ(shading_table_size, 248832u + 4000u);
    u32 addr = 0, size = 0;
    // Entry 2 has the same side, resolution, colour and frequency. Getting 4000 bytes back shows
    // that the search does not stop at the first match.
    kezbsp_get_sh_tbl(0, 600, 3, 0, &addr, &size);
    EXPECT_EQ(addr, 0x7DB00u + 20736u);
    EXPECT_EQ(size, 4000u);
    // Index 0 restarts the list and its size count.
    kezbsp_add_sh_tbl(0, 1, 150, 3, 96);
    // Entry 0 has no predecessor and takes the fixed base 0x46000.
    EXPECT_EQ(m_ShadingInfo[0].addr, 0x46000u);
    EXPECT_EQ(shading_table_size, 96u);
}

TEST_F(ShadingTables, IndexSixteenAndAboveAreRefused) {
    // Index 15 is the last valid one and must still be accepted. The snapshot is taken after this
    // call, so it includes the new entry.
    kezbsp_add_sh_tbl(15, 1, 1200, 3, 512);
    EXPECT_EQ(m_ShadingInfo[15].resolution, 1200);
    std::vector<kez_shading_info> before(m_ShadingInfo, m_ShadingInfo + SHADING_INFO_NUM);
    const u32 size_before = shading_table_size;
    // 16 is the first index past the end. 0x10000 would turn into 0 if cut to 16 bits, and index 0
    // restarts the list.
    for (u32 index : {16u, 17u, 255u, 0x10000u}) {
        kemu_printk_clear();
        kezbsp_add_sh_tbl(index, 0, 300, 3, 1000);
        char text[120];
        std::snprintf(text, sizeof text,
                      "f:error-kezbsp_add_sh_tbl : index(%d)>SHADING_INFO_NUM(16)\n", int(index));
        EXPECT_TRUE(kemu_printk_contains(text)) << index;
        EXPECT_EQ(shading_table_size, size_before) << index;
        EXPECT_EQ(std::memcmp(before.data(), m_ShadingInfo, sizeof m_ShadingInfo), 0) << index;
    }
}

// Over physical addresses in 64-KiB steps and odd ones: no reference area reaches over a 4-MiB
// boundary, the areas stay disjoint and in order inside their span, the engine gets them, and
// the messages come only when an area moved.
TEST_F(ShadingTables, ReferenceAreasStayOffFourMiBBoundaries) {
    std::vector<u32> physes;
    // These 128 addresses go through the 64 possible 64-KiB offsets within 4 MiB twice. Six of the
    // 64 put a default area across a boundary; at offset 0x200000, for instance, area 0 would
    // start at 0x3F6000.
    for (u32 p = 0x80000000; p < 0x80000000 + 2 * kFourMiB; p += 0x10000) physes.push_back(p);
    // The values around 0x1FA000 miss alignment by one byte: one below, area 1 would start on the
    // last byte before the boundary; one above, area 0 would reach one byte past it. The values
    // near 0xFFFFFFFF make the 32-bit sums wrap.
    for (u32 p : {0x40000000u, 0x81001234u, 0xC11E2003u, 0xFFFF0001u, 0x3F8001u, 0x1FA000u - 1,
                  0x1FA000u + 1, 0xFFFFFFFCu})
        physes.push_back(p);
    for (u32 phys : physes) {
        SCOPED_TRACE(testing::Message() << std::hex << phys);
        reinit(phys);
        const auto a = areas();
        bool moved = false;
        for (u32 k = 0; k < kAreas; k++) {
            const u32 start = phys + a[k];
            // Compares the blocks of the first and last byte. Without the -1, an area ending
            // exactly on a boundary would count as crossing it.
            EXPECT_EQ(start / kFourMiB, (start + kAreaSize - 1) / kFourMiB) << "area " << k;
            EXPECT_GE(a[k], kFirstArea + k * kAreaSize) << "area " << k;
            if (k > 0) {
                EXPECT_GE(a[k], a[k - 1] + kAreaSize) << "area " << k;
            }
            // The default end 0x256000 plus one spare slot of 64 KiB. A second shift would run
            // past this limit.
            EXPECT_LE(a[k] + kAreaSize, 0x266000u) << "area " << k;
            moved = moved || a[k] != kFirstArea + k * kAreaSize;
        }
        const std::string log = kemu_printk_text();
        // One shift carries the later areas along, so a single report is expected however many
        // areas moved.
        EXPECT_EQ(occurrences(log, "data will across the boundary!!!"), moved ? 1u : 0u);
        EXPECT_EQ(occurrences(log, "Temp32_0 = :"), moved ? 1u : 0u);
        EXPECT_TRUE(kemu_printk_contains("\x1b[32mSPA addr check pass!!!\x1b[0m\n"));
        EXPECT_EQ(kemu_reg(sh(0x0C)), (phys + a[0]) >> 2);
        EXPECT_EQ(kemu_reg(sh(0x04)), (phys + a[1]) >> 2);
        EXPECT_EQ(kemu_reg(sh(0x08)), (phys + a[2]) >> 2);
        EXPECT_EQ(kemu_reg(sh(0x130)), (phys + a[3]) >> 2);
        // The buffers at 0x286000 and 0x276000 lie above the span of the areas, so their offsets
        // stay fixed even when areas move.
        EXPECT_EQ(kemu_reg(sh(0x34)), (phys + 0x286000) >> 2);
        EXPECT_EQ(kemu_reg(sh(0x38)), (phys + 0x276000) >> 2);
        EXPECT_EQ(kemu_reg(sh(0x20)), (phys + 0x656000) >> 2);
    }
}

TEST_F(ShadingTables, BoundaryRows) {
    // The order must follow the indices of m_Shading_addr, since first_moved picks the name
    // expected in the messages.
    const char* names[kAreas] = {"BK TOP", "GY TOP", "WH TOP", "BK BTM", "GY BTM", "WH BTM"};
    struct Row {
        const char* what;
        u32 phys;
        int first_moved;  // -1: none
    };
    // Each address is built backwards from the boundary: the wanted position minus the area's
    // default offset, plus whole 4-MiB blocks. An area that ends exactly on the boundary is moved
    // too, although its last byte is still below it. In the two odd rows the area named by
    // first_moved would start at 0x3FFFFF within its block.
    const Row rows[] = {
        {"0x40000000", 0x40000000, -1},
        {"TOP wh at 0x3F8000", 0x3F8000 - 0x216000 + 7 * kFourMiB, 2},
        {"TOP bk ending on the boundary", 0x3F0000 - 0x1F6000, 0},
        {"BTN wh ending on the boundary", 0x3F0000 - 0x246000 + kFourMiB, 5},
        {"odd address: BTN gy one byte in", 0x3F0000 - 0x226000 - 1, 4},
        {"odd address: TOP gy one byte short", 0x3F0000 - 0x206000 - 1 + 3 * kFourMiB, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reinit(r.phys);
        const auto a = areas();
        for (int k = 0; k < int(kAreas); k++) {
            const u32 d = kFirstArea + k * kAreaSize;
            // The first affected area and those after it move up by 64 KiB, and earlier ones stay.
            // With first_moved = 2 the offsets are 0x1F6000, 0x206000, 0x226000, 0x236000,
            // 0x246000 and 0x256000.
            EXPECT_EQ(a[k], r.first_moved >= 0 && k >= r.first_moved ? d + kAreaSize : d) << k;
        }
        if (r.first_moved < 0) {
            EXPECT_FALSE(kemu_printk_contains("across the boundary"));
            continue;
        }
        const u32 d = kFirstArea + r.first_moved * kAreaSize;
        char temp[80], across[100], plus[100];
        std::snprintf(temp, sizeof temp, "f:error-\x1b[31mTemp32_0 = :%x!!!\x1b[0m\n", r.phys);
        std::snprintf(across, sizeof across,
                      "f:error-\x1b[31mSPA %s data will across the boundary!!!\x1b[0m\n",
                      names[r.first_moved]);
        std::snprintf(plus, sizeof plus, "f:error-\x1b[31mSPA %s data + 64k = :%x!!!\x1b[0m\n",
                      names[r.first_moved], r.phys + d + kAreaSize);
        const std::string log = kemu_printk_text();
        // Adding 8 skips the "f:error-" prefix, so the positions compared are those of the message
        // bodies.
        const size_t t = log.find(temp + 8), c = log.find(across + 8), p = log.find(plus + 8);
        ASSERT_NE(t, std::string::npos) << temp;
        ASSERT_NE(c, std::string::npos) << across;
        ASSERT_NE(p, std::string::npos) << plus;
        EXPECT_LT(t, c);
        EXPECT_LT(c, p);
        EXPECT_LT(p, log.find("SPA addr check pass!!!"));
        // '6' is the kernel's info level, used here despite the error prefix; 'd' is its default
        // level.
        EXPECT_EQ(kemu_printk_level(across), '6');
        EXPECT_EQ(kemu_printk_level("\x1b[32mSPA addr check pass!!!"), 'd');
    }
}

TEST_F(ShadingTables, CommandsHandOutAndTakeInValues) {
    // This base puts area 2 at 0x3F8000, so the table handed out holds shifted entries and differs
    // from the defaults.
    reinit(0x3F8000 - 0x216000);
    // Command 25: the area table as moved, words in table order.
    std::array<u32, kAreas> got{};
    ASSERT_EQ(cmd(25, got.data()), 1);
    EXPECT_EQ(got, areas());
    EXPECT_EQ(got[2], 0x226000u);
    // Commands 70 and 69: the grey-reference results of each side.
    const u32 top[3] = {0x1111, 0x2222, 0x3333}, btm[3] = {0x4444, 0x5555, 0x6666};
    std::memcpy(p_aGGR_TOP, top, sizeof top);
    std::memcpy(p_aGGR_BOTTOM, btm, sizeof btm);
    // The fourth word is a guard behind the 12-byte record.
    u32 out[4] = {0, 0, 0, 0xFEEDFACE};
    ASSERT_EQ(cmd(70, out), 1);
    EXPECT_EQ(std::memcmp(out, top, sizeof top), 0);
    EXPECT_EQ(out[3], 0xFEEDFACEu) << "12 bytes only";
    // The buffer still holds the top side's values. The bottom values differ in every word, so a
    // command that copied nothing would be noticed.
    ASSERT_EQ(cmd(69, out), 1);
    EXPECT_EQ(std::memcmp(out, btm, sizeof btm), 0);
    // Command 23 stores the value and reports it four times.
    kemu_printk_clear();
    const u16 v = 0x1234;
    ASSERT_EQ(cmd(23, &v), 1);
    EXPECT_EQ(ShadingTableCheckERROR, 0x1234);
    EXPECT_EQ(occurrences(kemu_printk_text(), "f:error-ShadingTableCheckERROR = 4660\n"), 4u);
}

TEST_F(ShadingTables, CommandsWithABadUserRangeCopyNothing) {
    for (unsigned c : {25u, 69u, 70u}) {
        SCOPED_TRACE(c);
        u32 buf[6];
        std::memset(buf, 0x5A, sizeof buf);
        // A value unlike the 0x5A fill, so that even a partial copy would show in the buffer.
        p_aGGR_TOP[0] = p_aGGR_BOTTOM[0] = 7;
        // Only the last word of the range is bad: the check covers the whole record.
        kemu_user_mark_bad(reinterpret_cast<u8*>(buf) + (c == 25 ? 20 : 8), 4);
        // The command returns 1 although nothing is copied, so the result does not reveal the
        // failure and the buffer has to be checked.
        ASSERT_EQ(cmd(c, buf), 1);
        kemu_user_clear_bad();
        for (u32 w : buf) EXPECT_EQ(w, 0x5A5A5A5Au);
    }
    // The stored 9 differs from the offered 3, which shows that a failed read leaves the old value
    // in place.
    ShadingTableCheckERROR = 9;
    kemu_printk_clear();
    const u16 v = 3;
    kemu_user_mark_bad(&v, sizeof v);
    ASSERT_EQ(cmd(23, &v), 1);
    kemu_user_clear_bad();
    EXPECT_EQ(ShadingTableCheckERROR, 9);
    EXPECT_FALSE(kemu_printk_contains("ShadingTableCheckERROR"));
}

// The SRAM copy: refused above the SRAM size the driver counts (0 until command 4), else one
// word per table word from the side's window.
TEST_F(ShadingTables, SramCopyOnlyWithinTheSramSize) {
    u32* top = reinterpret_cast<u32*>(image_buf + 0x196000);
    u32* btm = reinterpret_cast<u32*>(image_buf + 0x1C6000);
    shading_addr = image_buf + 0x196000;
    shading_addr_bottom = image_buf + 0x1C6000;
    // 0x5800 words are 0x16000 bytes, so the top table ends at 0x1AC000, well before the bottom
    // one at 0x1C6000.
    const u32 words = 0x5800;
    // Fills one word more than the SRAM holds, so a copy that ran too far would put a non-zero
    // value into the cleared guard word. The high digit tells the sides apart and the low bits
    // give the word index.
    for (u32 i = 0; i <= words; i++) {
        kemu_reg_set(TOP_SHADING_TABLE_PHYS + 4 * i, 0x10000000u + i);
        kemu_reg_set(BOTTOM_SHADING_TABLE_PHYS + 4 * i, 0x20000000u + i);
    }
    std::memset(top, 0, 4 * (words + 1));
    std::memset(btm, 0, 4 * (words + 1));
    kemu_reg_set(sh(0x18), 0xFFFF);

    // Before command 4 nothing fits (the size is 0 from the module's load until then).
    iHW_SHADING_SRAM_SIZE = 0;
    // With a size of 0 even a single word is too much. The empty access log then shows that the
    // refusal comes before any register is touched.
    shading_dw_len = shading_dw_len_bottom = 1;
    kemu_log_clear();
    kez_imagepipe_copy_shading_table(0);
    kez_imagepipe_copy_shading_table(1);
    EXPECT_EQ(kemu_log_count(), 0u);
    EXPECT_EQ(top[0], 0u);
    EXPECT_EQ(btm[0], 0u);

    (void)out32(4);
    ASSERT_EQ(iHW_SHADING_SRAM_SIZE, words);
    struct Case {
        u8 side;
        u32 len;
        bool copied;
    };
    // The refused lengths must come first: they expect a destination that is still zero, which the
    // accepted copies overwrite.
    for (const Case& c : {Case{0, words + 1, false}, Case{1, words + 1, false},
                          Case{0, words, true}, Case{1, words, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.side) << " " << c.len);
        (c.side == 0 ? shading_dw_len : shading_dw_len_bottom) = c.len;
        u32* dest = c.side == 0 ? top : btm;
        const u32 tag = c.side == 0 ? 0x10000000u : 0x20000000u;
        // Cleared for each case, so that the bits checked below come from this copy and not from
        // the previous side's.
        kemu_reg_set(ip(0x000), 0);
        kez_imagepipe_copy_shading_table(c.side);
        if (!c.copied) {
            EXPECT_EQ(dest[0], 0u);
            continue;
        }
        // The register was preset to 0xFFFF, so this also shows that the other bits are cleared: 0
        // is left for the top side and 0x1000 for the bottom.
        EXPECT_EQ(kemu_reg(sh(0x18)), u32(c.side) << 12);
        EXPECT_EQ(kemu_reg(ip(0x000)) & 0x30, 0x10u);
        // The comparison is gathered into one flag, so a wrong copy gives one failure instead of
        // up to 22528.
        bool all = true;
        for (u32 i = 0; i < c.len; i++) all = all && dest[i] == tag + i;
        EXPECT_TRUE(all);
        EXPECT_EQ(dest[c.len], 0u) << "one word past the table stays";
    }
}

}  // namespace
