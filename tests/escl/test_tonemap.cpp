// Tone map: level points of the scanner's default settings, the shape of the curve per setting,
// channel tables derived from curves, size checks and the built-in tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/records.hpp"
#include "escl/tonemap/tonemap.hpp"

namespace {

using Curve = std::vector<uint16_t>;
using Table = std::vector<uint16_t>;

struct Tone {
    const char* what;
    long gamma, brightness, contrast, highlight, shadow;
};

// Brightness and contrast 1004 are the neutral settings (b = c = 0).
constexpr long kNeutral = 1004;

// The five settings reach c_GetContoneTonemap through state kept by the library, not through
// arguments, so each curve test sets all five and inherits none from an earlier test. A failed
// ASSERT here leaves only this helper; the calling test goes on.
void set_tone(const Tone& t) {
    ASSERT_EQ(kez::c_SetPropLong(kez::TM_GAMMA, t.gamma), 0);
    ASSERT_EQ(kez::c_SetPropLong(kez::TM_BRIGHTNESS, t.brightness), 0);
    ASSERT_EQ(kez::c_SetPropLong(kez::TM_CONTRAST, t.contrast), 0);
    ASSERT_EQ(kez::c_SetPropLong(kez::TM_HIGHLIGHT, t.highlight), 0);
    ASSERT_EQ(kez::c_SetPropLong(kez::TM_SHADOW, t.shadow), 0);
}

// Each channel is written to its own buffer and must match the others, so returning the red one
// stands for all three. The sizes 65536 entries, 2 bytes and maximum 65535 give one 16-bit output
// per possible 16-bit input.
Curve build_curve(const Tone& t) {
    set_tone(t);
    Curve r(KEZ_TONE_CURVE_ENTRIES), g(KEZ_TONE_CURVE_ENTRIES), b(KEZ_TONE_CURVE_ENTRIES);
    EXPECT_EQ(kez::c_GetContoneTonemap(r.data(), g.data(), b.data(), 65536, 2, 65535), 0);
    EXPECT_EQ(r, g);
    EXPECT_EQ(r, b);
    return r;
}

// The range is half open: all_in(c, 0, 3085, v) checks indices 0 to 3084, which includes the low
// level point itself.
bool all_in(const Curve& c, size_t from, size_t to, uint16_t v) {
    return std::all_of(c.begin() + from, c.begin() + to, [v](uint16_t x) { return x == v; });
}

// The table by its definition: entry k is the first curve index whose level exceeds k; past
// the highest level reached, the last found entry repeats.
Table reference_table(const Curve& c) {
    Table t(KEZ_GAMMA_ENTRIES, 0);
    // Stays -1 until a level is found, so a curve that never leaves level 0 would give 65535 in
    // every entry.
    int last = -1;
    for (int k = 0; k < KEZ_GAMMA_ENTRIES; ++k) {
        // The level is the high byte and the comparison is strict, so entry 0 needs a value of at
        // least 256 and entry 254 needs at least 65280. Searching from the start for every k is
        // slow, but it shares no logic with the single walk it is compared with.
        auto it = std::find_if(c.begin(), c.end(), [k](uint16_t v) { return (v >> 8) > k; });
        if (it != c.end()) last = int(it - c.begin());
        t[k] = uint16_t(last);
    }
    return t;
}

GammaStr defaults() { return kez::escl_initial_gammastr(); }

Tone default_tone() {
    const GammaStr g = defaults();
    return {"defaults", g.wGamma, g.byBrightness, g.byContrast, g.wHighlight, g.wShadow};
}

// ============================================================================================
// Properties
// ============================================================================================

TEST(ToneProps, DefaultSettingsConvertAndReadBack) {
    // The level points worked out by hand in the curve tests rest on these defaults, so a changed
    // record fails here first.
    const GammaStr g = defaults();
    ASSERT_EQ(g.wGamma, 180);
    ASSERT_EQ(g.wHighlight, 1482);
    set_tone(default_tone());
    const struct {
        int id;
        int expect;
    } cases[] = {
        {kez::TM_HIGHLIGHT, 1482}, {kez::TM_SHADOW, 101}, {kez::TM_GAMMA, 180},
        // 996 and 989 both give -0.015625; the smallest such setting is read back.
        {kez::TM_BRIGHTNESS, 989}, {kez::TM_CONTRAST, 989},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a getter that reports success without writing is
        // noticed.
        int v = -1;
        EXPECT_EQ(kez::c_GetPropLong(c.id, &v), 0) << c.id;
        EXPECT_EQ(v, c.expect) << c.id;
    }
}

// Values beyond a range are accepted with result 0 and pulled to its nearest end: gamma 900
// becomes 400 and gamma 10 becomes 100. The cases for 0 and 2000 on shadow, brightness and
// contrast check that the ends themselves pass unchanged.
TEST(ToneProps, ClampsAndRefusesUnknownIds) {
    const struct {
        int id;
        long set;
        int expect;
    } cases[] = {
        {kez::TM_GAMMA, 900, 400},     {kez::TM_GAMMA, 10, 100},      {kez::TM_HIGHLIGHT, 5000, 2000},
        {kez::TM_SHADOW, 0, 0},         {kez::TM_BRIGHTNESS, 2000, 2000}, {kez::TM_CONTRAST, 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(kez::c_SetPropLong(c.id, c.set), 0);
        int v = -1;
        ASSERT_EQ(kez::c_GetPropLong(c.id, &v), 0);
        EXPECT_EQ(v, c.expect) << c.id << " " << c.set;
    }
    // Here 1 means refused. The threshold is reachable through the double setter only; the long
    // setter and getter both turn it down.
    EXPECT_EQ(kez::SetPropDouble(99, 0.5), 1);
    EXPECT_EQ(kez::SetPropDouble(kez::TM_THRESHOLD, 0.25), 0);
    EXPECT_EQ(kez::c_SetPropLong(kez::TM_THRESHOLD, 100), 1);
    // The 7 is a marker: a refused read must leave the caller's variable as it was.
    int v = 7;
    EXPECT_EQ(kez::c_GetPropLong(kez::TM_THRESHOLD, &v), 1);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(kez::c_GetPropLong(kez::TM_GAMMA, nullptr), 1);
}

// ============================================================================================
// Tone curve
// ============================================================================================

// Defaults: h = 188, s = 12, b = -2, c = -2 give loX = 3084 and hiX = 49672; the negative
// contrast lifts the floor to 341.
TEST(ToneCurve, DefaultSettingsGiveTheLevelPoints) {
    const Curve c = build_curve(default_tone());
    // Shadow 12 lies at 12 x 257 = 3084, since 65535 / 255 = 257. That index still belongs to the
    // floor, and the ramp starts at 3085.
    EXPECT_TRUE(all_in(c, 0, 3085, 341));
    EXPECT_GT(c[3085], 341);
    // From hiX on the curve holds its top, within the top level (the gamma map's last line
    // ends one short of 65535).
    EXPECT_LT(c[49671], c[49672]);
    EXPECT_TRUE(all_in(c, 49672, c.size(), c[49672]));
    EXPECT_GE(c[49672], 65534);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
    // Gamma 1.8 lifts the middle well above the straight ramp between the level points.
    const size_t mid = (3084 + 49672) / 2;
    // Index 26378 would hold 341 + 32597 = 32938 on a straight ramp, so the curve has to exceed
    // 40938 there.
    EXPECT_GT(c[mid], 341 + (65535 - 341) / 2 + 8000);

    Table t(KEZ_GAMMA_ENTRIES);
    ASSERT_EQ(kez::TransferGamma2Pellam(c.data(), t.data(), 65536), 0);
    EXPECT_EQ(t, reference_table(c));
    EXPECT_EQ(t[0], 0);  // the floor already is level 1
    // Entry 254 is the first index at level 255. It must lie on the ramp, because the floor is at
    // level 1 and the curve is flat from 49672 on.
    EXPECT_GT(t[254], 3084);
    EXPECT_LE(t[254], 49672);
}

TEST(ToneCurve, GammaOneIsTheLevelsMapAlone) {
    // b = c = 0: hiX = hi x M = 48316 exactly, loX = 3084.
    const Curve c = build_curve({"gamma 1", 100, kNeutral, kNeutral, 1482, 101});
    EXPECT_TRUE(all_in(c, 0, 3085, 0));
    EXPECT_TRUE(all_in(c, 48316, c.size(), 65535));
    // Takes 46 samples along the ramp. The step of 997 is prime, so they do not keep falling on
    // the same place within a level of 256 values.
    for (int i = 3084; i < 48316; i += 997) {
        const double line = double(i - 3084) * 65535.0 / (48316 - 3084);
        EXPECT_NEAR(c[i], line, 2.0) << i;
    }
}

TEST(ToneCurve, ShadowAtHighlightMovesOneStepBelow) {
    // s = h = 188 becomes s = 187: loX = 187 x 257 = 48059, hiX = 48316.
    const Curve c = build_curve({"shadow at highlight", 100, kNeutral, kNeutral, 1482, 1482});
    EXPECT_TRUE(all_in(c, 0, 48060, 0));
    EXPECT_GT(c[48060], 0);
    EXPECT_LT(c[48315], 65535);
    EXPECT_EQ(c[48316], 65535);
}

TEST(ToneCurve, PositiveContrastSqueezesTheRamp) {
    // c = 127: d = (45232 x 127) / 384 = 14959, so the ramp runs from 18043 to 33357.
    const Curve c = build_curve({"contrast", 100, kNeutral, 2000, 1482, 101});
    EXPECT_TRUE(all_in(c, 0, 18044, 0));
    EXPECT_GT(c[18050], 0);
    EXPECT_LT(c[33356], 65535);
    EXPECT_TRUE(all_in(c, 33357, c.size(), 65535));
    EXPECT_NEAR(c[(18043 + 33357) / 2], 32767, 700);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
}

TEST(ToneCurve, StrongDarkeningRepeatsTheTopEntry) {
    // Brightness 0 (b = -127) caps the output at 0.75 x M = 49151, level 191.
    const Curve c = build_curve({"dark", 100, 0, kNeutral, 1482, 101});
    EXPECT_EQ(*std::max_element(c.begin(), c.end()), 49151);
    // The filler shows up in the comparison if an entry past the top level is left unwritten.
    Table t(KEZ_GAMMA_ENTRIES, 0xBEEF);
    ASSERT_EQ(kez::TransferGamma2Pellam(c.data(), t.data(), 65536), 0);
    EXPECT_EQ(t, reference_table(c));
    // Entry 190 is the last with a crossing of its own, as it needs level 191. Entry 191 would
    // need level 192, which starts at 49152, one above the cap.
    EXPECT_LT(t[189], t[190]);
    for (int k = 191; k < KEZ_GAMMA_ENTRIES; ++k) EXPECT_EQ(t[k], t[190]) << k;
}

TEST(ToneCurve, TablesAreNonDecreasingForEverySetting) {
    const Tone cases[] = {
        default_tone(),
        {"zq", 158, 1003, 1003, 1764, 39},
        {"gamma 4", 400, kNeutral, kNeutral, 1482, 101},
        {"gamma 1.01", 101, kNeutral, kNeutral, 1482, 101},
        {"full contrast", 180, kNeutral, 2000, 1482, 101},
        {"slight contrast", 250, kNeutral, 1012, 1900, 300},
        {"low contrast", 180, kNeutral, 0, 1482, 101},
        {"bright", 180, 2000, kNeutral, 1482, 101},
        {"bright and contrast", 220, 1500, 1700, 1200, 800},
        {"dark", 180, 0, kNeutral, 1482, 101},
        {"dark edge", 180, 950, 996, 1482, 101},
        {"shadow above highlight", 180, 996, 996, 1000, 1800},
        {"highlight zero", 180, 996, 996, 0, 0},
        {"full range", 100, kNeutral, kNeutral, 2000, 0},
    };
    // Sorted order alone would also accept a constant table, so each result is compared with the
    // definition too. The list includes shadow above highlight and both points at 0, where the
    // ramp has no natural width.
    for (const Tone& tc : cases) {
        SCOPED_TRACE(tc.what);
        const Curve c = build_curve(tc);
        Table t(KEZ_GAMMA_ENTRIES, 0);
        ASSERT_EQ(kez::TransferGamma2Pellam(c.data(), t.data(), 65536), 0);
        EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
        EXPECT_EQ(t, reference_table(c));
    }
}

TEST(ToneCurve, RejectedSizeLeavesOutputsUntouched) {
    set_tone(default_tone());
    const struct {
        int entries, bytes;
    } cases[] = {{100, 2}, {256, 2}, {1024, 0}, {4096, 2}, {0, 1}, {65535, 2}, {131072, 2}};
    // The entry count and the byte width are judged together: 256 and 4096 entries are refused
    // with 2 bytes here but accepted with 1 byte in the next test.
    for (const auto& c : cases) {
        std::vector<uint8_t> r(2 * 65536, 0xA5), g(r), b(r);
        EXPECT_EQ(kez::c_GetContoneTonemap(r.data(), g.data(), b.data(), c.entries, c.bytes, 65535), 1)
            << c.entries << "/" << c.bytes;
        for (const auto* v : {&r, &g, &b})
            EXPECT_TRUE(std::all_of(v->begin(), v->end(), [](uint8_t x) { return x == 0xA5; }));
    }
    // One missing channel refuses the whole call, and the other two must not have been written by
    // then. The pointers therefore have to be checked before the first output.
    std::vector<uint16_t> r(65536, 0xA5A5), g(r);
    EXPECT_EQ(kez::c_GetContoneTonemap(r.data(), g.data(), nullptr, 65536, 2, 65535), 1);
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](uint16_t x) { return x == 0xA5A5; }));
}

TEST(ToneCurve, EightBitSizesWriteOnlyTheirEntries) {
    // Highlight 2000 and shadow 0 put the level points at the two ends of the input range, so
    // nothing is clipped.
    set_tone({"gamma 1", 100, kNeutral, kNeutral, 2000, 0});  // the identity curve
    for (int entries : {256, 1024, 4096, 65536}) {
        // The 64 extra bytes catch an overrun at the largest size; at smaller sizes everything
        // behind the last entry serves as the guard.
        std::vector<uint8_t> r(65536 + 64, 0xA5), g(r), b(r);
        ASSERT_EQ(kez::c_GetContoneTonemap(r.data(), g.data(), b.data(), entries, 1, 255), 0);
        for (const auto* v : {&r, &g, &b}) {
            EXPECT_TRUE(std::all_of(v->begin() + entries, v->end(), [](uint8_t x) { return x == 0xA5; }))
                << entries;
            EXPECT_TRUE(std::is_sorted(v->begin(), v->begin() + entries)) << entries;
            EXPECT_EQ((*v)[0], 0);
            EXPECT_GE((*v)[entries - 1], 254) << entries;
        }
    }
}

// ============================================================================================
// Curve to channel table
// ============================================================================================

TEST(TransferGamma2Pellam, FollowsTheCurveAndRefusesAFall) {
    Curve ramp(65536);
    for (int i = 0; i < 65536; ++i) ramp[i] = uint16_t(i);
    Table t(KEZ_GAMMA_ENTRIES, 0);
    ASSERT_EQ(kez::TransferGamma2Pellam(ramp.data(), t.data(), 65536), 0);
    // On the ramp, level k + 1 begins at index (k + 1) x 256, so entry 0 is 256 and entry 254 is
    // 65280.
    for (int k = 0; k < KEZ_GAMMA_ENTRIES; ++k) EXPECT_EQ(t[k], (k + 1) * 256) << k;

    // A jump fills every level it skips with the same index.
    Curve step(65536, 0);
    // The curve goes from level 0 to level 255 at index 1000, so that single step has to fill the
    // whole table.
    std::fill(step.begin() + 1000, step.end(), 0xFFFF);
    ASSERT_EQ(kez::TransferGamma2Pellam(step.data(), t.data(), 65536), 0);
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](uint16_t v) { return v == 1000; }));

    // Falling back one level is tolerated, two levels is not.
    Curve dip = ramp;
    // Index 20000 drops from level 78 to 77 (19744 / 256). Entry 77 was already found at 19968,
    // and climbing back must not overwrite it, so the table equals that of the plain ramp.
    dip[20000] = uint16_t(dip[20000] - 256);
    EXPECT_EQ(kez::TransferGamma2Pellam(dip.data(), t.data(), 65536), 0);
    EXPECT_EQ(t, reference_table(ramp));
    // Now 19488 is level 76, two below the level reached before.
    dip[20000] = uint16_t(ramp[20000] - 512);
    EXPECT_EQ(kez::TransferGamma2Pellam(dip.data(), t.data(), 65536), -1);

    // Only `count` entries are walked; the rest of the table repeats the last one found.
    Table part(KEZ_GAMMA_ENTRIES, 0);
    // The first 1024 entries reach level 3, whose first index is 768. That fills entry 2, and no
    // later entry has a crossing of its own.
    ASSERT_EQ(kez::TransferGamma2Pellam(ramp.data(), part.data(), 1024), 0);
    EXPECT_EQ(part[2], 768);
    for (int k = 3; k < KEZ_GAMMA_ENTRIES; ++k) EXPECT_EQ(part[k], 768) << k;

    // The output table is optional, the curve is not: without a table the call still succeeds on a
    // rising curve.
    EXPECT_EQ(kez::TransferGamma2Pellam(ramp.data(), nullptr, 65536), 0);
    EXPECT_EQ(kez::TransferGamma2Pellam(nullptr, t.data(), 65536), -1);
}

// ============================================================================================
// Built-in tables
// ============================================================================================

TEST(GammaTables, FixedPointsAndOrder) {
    const struct {
        const char* name;
        const uint16_t* t;
        std::vector<std::pair<int, uint16_t>> points;
        int top;  // first entry holding the last value
    } cases[] = {
        {"ZQ", kez::GammaTableData_ZQ_Scan_Tone,
         {{0, 1048}, {1, 1103}, {2, 1159}, {3, 1214}, {4, 1271}, {5, 1326}, {120, 18349}, {127, 19968},
          {254, 57533}},
         254},
        {"5", kez::GammaTableData_Level_5_Tone,
         {{0, 3357}, {1, 3402}, {2, 3447}, {3, 3491}, {4, 3537}, {5, 3582}, {120, 15192}, {127, 16462},
          {254, 48920}},
         254},
        {"1", kez::GammaTableData_Level_1_Tone, {{0, 3346}, {254, 16542}}, 254},
        {"2", kez::GammaTableData_Level_2_Tone, {{0, 3349}, {254, 24534}}, 254},
        {"3", kez::GammaTableData_Level_3_Tone, {{0, 3351}, {254, 32525}}, 254},
        {"4", kez::GammaTableData_Level_4_Tone, {{0, 3354}, {254, 40515}}, 254},
        {"6", kez::GammaTableData_Level_6_Tone, {{0, 3362}, {254, 65390}}, 252},
        {"7", kez::GammaTableData_Level_7_Tone, {{0, 3364}, {254, 65138}}, 240},
        {"8", kez::GammaTableData_Level_8_Tone, {{0, 3367}, {254, 65082}}, 228},
        {"9", kez::GammaTableData_Level_9_Tone, {{0, 3369}, {254, 65392}}, 217},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : c.points) EXPECT_EQ(c.t[p.first], p.second) << p.first;
        EXPECT_TRUE(std::is_sorted(c.t, c.t + KEZ_GAMMA_ENTRIES));
        // Together with the sorted order, these two checks prove that the table rises into entry
        // top and is flat from there to 254. For "9" entries 217 to 254 all hold 65392; a top of
        // 254 means no flat end at all.
        EXPECT_LT(c.t[c.top - 1], c.t[c.top]);
        EXPECT_EQ(c.t[c.top], c.t[254]);
    }
}

}  // namespace
