// Refusals, feeder faults, scan errors, cancel and stop of the device stand-in, seen through
// libkvcc in the WS-Scan call order.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "tests/platform/kvcc_fixture.hpp"
#include "wait.hpp"

using namespace kvcc_test;
using kez::test::wait_until;

namespace {

const char kSmall[] = "bank=8192\nring=3\n";

ScanParam small_duplex() { return make_param(KEZ_ADF_DUPLEX, 400, 560, true); }

// A full, clean duplex scan of the given sheets on these connections.
void expect_clean_scan(int cmd, int img, std::size_t sides, const vantor::SimProcess& sim) {
    const ScanResult r = run_scan(cmd, img, small_duplex());
    ASSERT_EQ(r.failure, "") << sim.log();
    EXPECT_EQ(r.error, 0u);
    EXPECT_FALSE(r.missing_file);
    ASSERT_EQ(r.sides.size(), sides) << sim.log();
    for (const Side& s : r.sides) {
        const DecodedJpeg im = decode_jpeg(s.data);
        EXPECT_TRUE(im.ok) << im.error;
        EXPECT_EQ(im.width, 400);
    }
    ASSERT_FALSE(r.dummies.empty());
    EXPECT_EQ(r.dummies.back().byFlowStatus, KEZ_FLOW_NO_PAPER);
}

// ------------------------------------------------------------------------------------------
// Refusals reach the caller
// ------------------------------------------------------------------------------------------
struct RefusalCase {
    const char* name;
    const char* scenario;
    uint32_t adf;
    int param_rc;        // kvcc_write_scan_param's result
    uint32_t start_err;  // dwLastErr of the start reply (when the parameters were accepted)
    uint16_t fw_info;    // wFWInfo of the status inquiry
};

// clang-format off
const RefusalCase kRefusals[] = {
    {"switch_error",      "refuse_param=0x8003", KEZ_ADF_DUPLEX,  0x8003, 0, KEZ_FW_IDLE},
    {"dual_pl",           "refuse_param=0x8004", KEZ_ADF_DUPLEX,  0x8004, 0, KEZ_FW_IDLE},
    {"card_too_short",    "refuse_param=0x8005", KEZ_ADF_SIMPLEX, 0x8005, 0, KEZ_FW_IDLE},
    {"card_too_long",     "refuse_param=0x8006", KEZ_ADF_SIMPLEX, 0x8006, 0, KEZ_FW_IDLE},
    {"parameter_error",   "refuse_param=0x8007", KEZ_ADF_FLATBED, 0x8007, 0, KEZ_FW_IDLE},
    {"long_page_bus",     "refuse_param=0x800C", KEZ_ADF_DUPLEX,  0x800C, 0, KEZ_FW_IDLE},
    {"unknown_scan_mode", "",                    2,               0x8007, 0, KEZ_FW_IDLE},
    {"start_rejected",    "reject_start=1",      KEZ_ADF_DUPLEX,  0, KVCE_START_REJECTED, KEZ_FW_IDLE},
    {"auto_start_mode",   "autostart=1",         KEZ_ADF_DUPLEX,  0, KVCE_START_REJECTED, KEZ_FW_AUTOSTART},
};
// clang-format on

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SimRefusals : public SimTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SimRefusals, CodeReachesTheCallerAndNoScanRuns) {
    const RefusalCase& c = GetParam();
    start(c.scenario);
    ScannerStatus st{};
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
    EXPECT_EQ(st.wFWInfo, c.fw_info);

    ScanParam p = small_duplex();
    p.dwADF = c.adf;
    const ScanResult r = run_scan(cmd, img, p);
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.write_param_rc, c.param_rc);
    if (c.param_rc == 0) {
        EXPECT_EQ(r.start.dwLastErr, c.start_err);
    }
    EXPECT_TRUE(r.sides.empty());

    // Nothing was started: a block request is answered at once with an error.
    BlockImageStatus b{};
    ASSERT_EQ(kvcc_scan_get_blkinfo(img, &b), 0);
    EXPECT_TRUE(kez::kvce_is_error(b.dwLastErr));
}

INSTANTIATE_TEST_SUITE_P(Codes, SimRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) { return i.param.name; });

// ------------------------------------------------------------------------------------------
// Feeder state: status, pick and the first record of a feeder scan
// ------------------------------------------------------------------------------------------
struct FeederCase {
    const char* name;
    const char* scenario;
    uint32_t code;        // status dwLastErr and first record's code
    bool paper;           // paper-present bit of the inquiry
    bool hatch;           // hatch-open bit
};

// clang-format off
const FeederCase kFeeder[] = {
    {"mispick",    "feeder_error=0x2001", 0x2001, true,  false},
    {"jam",        "feeder_error=0x2003", 0x2003, true,  false},
    {"multifeed",  "feeder_error=0x2004", 0x2004, true,  false},
    {"hatch_open", "feeder_error=0x2009", 0x2009, true,  true},
    {"tray_empty", "sheets=0",            KVCE_ADF_EMPTY, false, false},
};
// clang-format on

void PrintTo(const FeederCase& c, std::ostream* os) { *os << c.name; }

class SimFeeder : public SimTest, public ::testing::WithParamInterface<FeederCase> {};

TEST_P(SimFeeder, StateShowsInStatusPickAndFirstRecord) {
    const FeederCase& c = GetParam();
    start(c.scenario);
    ScannerStatus st{};
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
    EXPECT_EQ(st.dwLastErr, c.code == KVCE_ADF_EMPTY ? 0u : c.code);
    EXPECT_EQ((st.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT) != 0, c.paper);
    EXPECT_EQ((st.wSensorStatus & KEZ_SENSOR_HATCH_OPEN) != 0, c.hatch);

    ScannerStatus pick{};
    ASSERT_EQ(kvcc_cmd_pick_media(cmd, &pick), 0);
    EXPECT_EQ(pick.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT, 0);

    // A client that starts anyway gets the fault as the scan's first record.
    const ScanResult r = run_scan(cmd, img, small_duplex());
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.error, c.code);
    EXPECT_TRUE(r.sides.empty());

    // Fixed feeder: the next scan is clean.
    sim->set_scenario(kSmall);
    expect_clean_scan(cmd, img, 2, *sim);
}

INSTANTIATE_TEST_SUITE_P(States, SimFeeder, ::testing::ValuesIn(kFeeder),
                         [](const ::testing::TestParamInfo<FeederCase>& i) { return i.param.name; });

TEST_F(SimTest, BusyTimeHoldsOffTheStart) {
    start("busy_ms=300\nbank=8192\n");
    const auto t0 = std::chrono::steady_clock::now();
    const ScanResult r = run_scan(cmd, img, small_duplex());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(r.failure, "");
    // The busy time starts with the first command, so the first answer is busy.
    EXPECT_GE(r.inquiries, 2) << "the scanner never reported busy";
    EXPECT_GE(ms, 300) << "the scan started before the busy time was over";
    EXPECT_EQ(r.sides.size(), 2u);
}

// ------------------------------------------------------------------------------------------
// Errors in the middle of a scan; the next scan starts clean
// ------------------------------------------------------------------------------------------
struct FaultCase {
    const char* name;
    const char* scenario;
    uint32_t code;
    std::size_t blocks_before;  // good block records before the fault
};

// clang-format off
const FaultCase kFaults[] = {
    {"jam_at_second_block",   "fail_block=1\nfail_code=0x2002\n", 0x2002, 1},
    {"abort_at_first_block",  "fail_block=0\nfail_code=0x4002\n", 0x4002, 0},
    {"page_too_long_later",   "fail_block=4\nfail_code=0x2007\n", 0x2007, 4},
};
// clang-format on

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SimFaults : public SimTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimFaults, ErrorRecordEndsTheScanAndTheNextOneIsClean) {
    const FaultCase& c = GetParam();
    start(std::string(kSmall) + "sheets=2\n" + c.scenario);
    const ScanResult r = run_scan(cmd, img, small_duplex());
    ASSERT_EQ(r.failure, "") << sim->log();
    EXPECT_EQ(r.error, c.code);
    std::size_t good = 0;
    for (const Side& s : r.sides) good += s.blocks.size();
    EXPECT_EQ(good, c.blocks_before);

    ScannerStatus st{};
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
    EXPECT_EQ(st.wFWInfo, KEZ_FW_IDLE);

    sim->set_scenario(std::string(kSmall) + "sheets=2\n");
    expect_clean_scan(cmd, img, 4, *sim);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SimFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return i.param.name; });

TEST_F(SimTest, MissingBlockFileIsReportedWithoutItsFile) {
    start(std::string(kSmall) + "missing_block=1\n");
    const ScanResult r = run_scan(cmd, img, small_duplex());
    ASSERT_EQ(r.failure, "");
    EXPECT_TRUE(r.missing_file);
    EXPECT_EQ(r.sides.size(), 2u);
    std::size_t reported = 0;
    for (const BlockImageStatus& b : r.sides[0].blocks) reported += b.dwLastBlockEffBytes;
    ASSERT_GE(r.sides[0].blocks.size(), 2u);
    EXPECT_EQ(r.sides[0].data.size() + r.sides[0].blocks[1].dwLastBlockEffBytes, reported)
        << "side 0 lost exactly its second block";
    EXPECT_TRUE(decode_jpeg(r.sides[1].data).ok);
}

TEST_F(SimTest, SlowBlocksTakeTheirTime) {
    start("block_delay_ms=80\n");
    const auto t0 = std::chrono::steady_clock::now();
    const ScanResult r = run_scan(cmd, img, make_param(KEZ_ADF_SIMPLEX, 300, 400, false));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(r.sides.size(), 1u);
    EXPECT_GE(ms, 80);
}

// ------------------------------------------------------------------------------------------
// Cancel and stop leave the image connection usable
// ------------------------------------------------------------------------------------------
TEST_F(SimTest, StopOnTheImageSocketMidScanThenNextScanIsComplete) {
    start(std::string(kSmall) + "sheets=2\n");
    const ScanResult part = run_scan(cmd, img, small_duplex(), 2);
    ASSERT_EQ(part.failure, "");
    ScannerStatus st{};
    ASSERT_EQ(kvcc_cmd_stopscan(img, &st), 0);
    EXPECT_EQ(st.dwLastErr, 0u);
    EXPECT_EQ(st.wFWInfo, KEZ_FW_IDLE);
    // The undelivered blocks are gone.
    for (int n = 0; n < 3; ++n) {
        char name[64];
        std::snprintf(name, sizeof(name), "/mnt/images/SCN/web.blk.%08d", n);
        struct stat sb {};
        EXPECT_NE(::stat(kez::path(name).c_str(), &sb), 0) << name;
    }
    expect_clean_scan(cmd, img, 4, *sim);
}

TEST_F(SimTest, CancelOnTheImageSocketThenNextScanIsComplete) {
    start(std::string(kSmall) + "sheets=2\n");
    ASSERT_EQ(run_scan(cmd, img, small_duplex(), 3).failure, "");
    ASSERT_TRUE(raw_command(img, KEZ_OP_IMAGE, KEZ_SUB_CANCEL, 0, 0));
    BlockImageStatus b{};
    ASSERT_TRUE(raw_record(img, &b));
    EXPECT_EQ(b.dwLastErr, KVCE_JOB_CANCELLED);
    expect_clean_scan(cmd, img, 4, *sim);
}

TEST_F(SimTest, StopFromTheCommandSocketAnswersAWaitingBlockRequest) {
    start("block_delay_ms=5000\n");
    start_direct_scan(make_param(KEZ_ADF_SIMPLEX, 300, 400, true));
    auto waiting = std::async(std::launch::async, [this] {
        BlockImageStatus b{};
        return kvcc_scan_get_blkinfo(img, &b) == 0 ? b.dwLastErr : 0xFFFFFFFFu;
    });
    // Stop only once the request has reached the device and waits there for a record.
    ASSERT_TRUE(wait_until([&] { return sim->log().find("block request waits") != std::string::npos; }))
        << sim->log();
    ScannerStatus st{};
    ASSERT_EQ(kvcc_cmd_stopscan(cmd, &st), 0);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready) << sim->log();
    EXPECT_EQ(waiting.get(), KVCE_JOB_CANCELLED);

    sim->set_scenario(kSmall);
    expect_clean_scan(cmd, img, 2, *sim);
}

TEST_F(SimTest, ClosedImageConnectionEndsItsScan) {
    start(std::string(kSmall) + "sheets=2\n");
    ASSERT_EQ(run_scan(cmd, img, small_duplex(), 1).failure, "");
    // The block was acknowledged by run_scan; take one more and leave without acknowledging.
    BlockImageStatus b{};
    ASSERT_EQ(kvcc_scan_get_blkinfo(img, &b), 0);
    ::close(img);
    img = kvcc_connect(KVCC_IMG_SOCKET);
    ASSERT_GE(img, 0);
    // The device notices the closed connection on its own thread; the scan ends there.
    ScannerStatus st{};
    ASSERT_TRUE(wait_until([&] { return kvcc_inqury_status(cmd, &st) == 0 && st.wFWInfo == KEZ_FW_IDLE; }))
        << "the scan did not end: " << sim->log();
    expect_clean_scan(cmd, img, 4, *sim);
}

}  // namespace
