// Scans through libkvcc against the running device stand-in, in the WS-Scan call order.
#include <gtest/gtest.h>

#include "tests/platform/kvcc_fixture.hpp"

using namespace kvcc_test;

namespace {

struct ScanCase {
    const char* name;
    uint32_t adf;
    bool bottom_first;
    bool colour;
    int sheets;
    uint32_t page_limit;
    std::size_t pages;
    std::vector<int> sides;  // side byte of each delivered side, in order
};

// clang-format off
const ScanCase kScanCases[] = {
    {"duplex_colour_two_sheets",  KEZ_ADF_DUPLEX,      false, true,  2, 0, 2, {0, 1, 0, 1}},
    {"duplex_grey_bottom_first",  KEZ_ADF_DUPLEX_LONG, true,  false, 2, 0, 2, {1, 0, 1, 0}},
    {"escl_duplex",               KEZ_ADF_DUPLEX_ESCL, false, true,  1, 0, 1, {0, 1}},
    {"simplex_two_sheets",        KEZ_ADF_SIMPLEX,     false, true,  2, 0, 2, {1, 1}},
    {"top_only",                  KEZ_ADF_TOP_ONLY,    false, false, 1, 0, 1, {0}},
    {"flatbed_one_page",          KEZ_ADF_FLATBED,     false, true,  3, 0, 1, {1}},
    {"page_limit_stops_feeder",   KEZ_ADF_DUPLEX,      false, false, 3, 1, 1, {0, 1}},
};
// clang-format on

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class SimScanModes : public SimTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(SimScanModes, DeliversEverySideAsBlocksOfACompleteJpeg) {
    const ScanCase& c = GetParam();
    const uint32_t bank = 8192;
    const int ring = 3;
    start("bank=8192\nring=3\nsheets=" + std::to_string(c.sheets) + "\n");
    ScanParam p = make_param(c.adf, 640, 880, c.colour);
    if (c.bottom_first) p.dwPipelineTestBits |= ImagePipelineTest_DUAL_BOTTOM_FIRST_EN;
    p.dwPageLimit = c.page_limit;

    const ScanResult r = run_scan(cmd, img, p);
    ASSERT_EQ(r.failure, "") << sim->log();
    ASSERT_EQ(r.write_param_rc, 0);
    ASSERT_EQ(r.start.dwLastErr, 0u);
    EXPECT_EQ(r.error, 0u);
    EXPECT_FALSE(r.missing_file);
    ASSERT_EQ(r.sides.size(), c.sides.size());

    int seq = 0;
    for (const Side& s : r.sides) EXPECT_GT(s.blocks.size(), 1u) << "a side fits one bank";
    for (std::size_t i = 0; i < r.sides.size(); ++i) {
        const Side& s = r.sides[i];
        ASSERT_FALSE(s.blocks.empty());
        for (std::size_t k = 0; k < s.blocks.size(); ++k) {
            const BlockImageStatus& b = s.blocks[k];
            const bool last = k + 1 == s.blocks.size();
            EXPECT_EQ(b.dwLastErr, last ? KVCE_END_OF_SIDE : KVCE_OK);
            EXPECT_EQ(b.bySide, c.sides[i]);
            EXPECT_EQ(b.dwBankBytes, bank);
            EXPECT_EQ(b.dwRingBlocks, uint32_t(ring));
            if (last) {
                EXPECT_LE(b.dwLastBlockEffBytes, bank);
                EXPECT_EQ(b.dwPageLines, 880u);
            } else {
                EXPECT_EQ(b.dwLastBlockEffBytes, bank);
            }
            EXPECT_EQ(s.block_numbers[k], seq++ % ring);
        }
    }
    expect_sides_decode(r, p);
    // Every page shows its own sheet and side: no two sides look alike.
    for (std::size_t i = 0; i < r.sides.size(); ++i)
        for (std::size_t j = i + 1; j < r.sides.size(); ++j)
            EXPECT_NE(decode_jpeg(r.sides[i].data).pixels, decode_jpeg(r.sides[j].data).pixels);

    // One page-end record per page: next page, then no more paper.
    ASSERT_EQ(r.dummies.size(), c.pages);
    for (std::size_t i = 0; i < r.dummies.size(); ++i)
        EXPECT_EQ(r.dummies[i].byFlowStatus,
                  i + 1 == c.pages ? KEZ_FLOW_NO_PAPER : KEZ_FLOW_NEXT_PAGE);

    ScannerStatus st{};
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
    EXPECT_EQ(st.wFWInfo, KEZ_FW_IDLE);
}

INSTANTIATE_TEST_SUITE_P(Modes, SimScanModes, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return i.param.name; });

}  // namespace
