// The scanner-control protocol itself: raw ActionCommand exchanges as the eSCL engine writes
// them, records split across many reads and writes, several threads on one descriptor, and the
// NVRAM image and reserve-job list kept by the device stand-in.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "platform/kvcc/kvcc_io.hpp"
#include "temp_root.hpp"
#include "tests/platform/kvcc_fixture.hpp"
#include "wait.hpp"

using namespace kvcc_test;

namespace {

// ------------------------------------------------------------------------------------------
// Raw exchanges of the eSCL engine on the command and image sockets
// ------------------------------------------------------------------------------------------
TEST_F(SimTest, RawToneSettingsAndTablesStayInStep) {
    start("");
    ScannerStatus st{};
    uint8_t gs[KEZ_GAMMASTR_SIZE];

    // Write the tone settings, then read them back.
    const GammaStr want = kez::escl_initial_gammastr();
    const kez::GammaStrWire w = kez::wire(want);
    ASSERT_TRUE(raw_command(cmd, KEZ_OP_WRITE, KEZ_SUB_GAMMASTR, 0, KEZ_GAMMASTR_SIZE));
    ASSERT_TRUE(raw_status(cmd, &st));
    ASSERT_EQ(kvcc::write_full(cmd, w.data(), w.size()), 0);
    ASSERT_TRUE(raw_command(cmd, KEZ_OP_READ, KEZ_SUB_GAMMASTR, 0, KEZ_GAMMASTR_SIZE));
    ASSERT_TRUE(raw_status(cmd, &st));
    EXPECT_EQ(st.dwLastErr, 0u);
    ASSERT_EQ(kvcc::read_full(cmd, gs, sizeof(gs)), 0);
    EXPECT_EQ(0, std::memcmp(gs, w.data(), sizeof(gs)));

    // The blocks written before a scan: four gamma tables, the multipick exclusion block and
    // the colour matrix, each one answer and then the payload.
    struct Write {
        uint8_t sub;
        uint16_t dtq;
        uint32_t length;
    };
    const Write writes[] = {
        {KEZ_SUB_GAMMATABLE, KEZ_GAMMA_RED, 510},  {KEZ_SUB_GAMMATABLE, KEZ_GAMMA_GREEN, 510},
        {KEZ_SUB_GAMMATABLE, KEZ_GAMMA_BLUE, 510}, {KEZ_SUB_GAMMATABLE, KEZ_GAMMA_MONO, 510},
        {KEZ_SUB_OPTIONBLOCK, 1, 16},              {KEZ_SUB_COLORMATRIX, 1, 18},
    };
    for (const Write& x : writes) {
        std::vector<uint8_t> payload(x.length, 0x5A);
        ASSERT_TRUE(raw_command(cmd, KEZ_OP_WRITE, x.sub, x.dtq, x.length));
        ASSERT_TRUE(raw_status(cmd, &st));
        EXPECT_EQ(st.dwLastErr, 0u) << int(x.sub);
        ASSERT_EQ(kvcc::write_full(cmd, payload.data(), payload.size()), 0);
    }
    // Stop with the length field 32, then a plain inquiry: still in step.
    ASSERT_TRUE(raw_command(cmd, KEZ_OP_STOP, KEZ_SUB_STOPSCAN, 0, KEZ_SCANNERSTATUS_SIZE));
    ASSERT_TRUE(raw_status(cmd, &st));
    EXPECT_EQ(st.dwLastErr, 0u);
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
    EXPECT_EQ(st.wFWInfo, KEZ_FW_IDLE);
    EXPECT_NE(st.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT, 0);

    // An unknown read is refused but still carries its announced payload.
    ASSERT_TRUE(raw_command(cmd, KEZ_OP_READ, 99, 0, 7));
    ASSERT_TRUE(raw_status(cmd, &st));
    EXPECT_EQ(st.dwLastErr, KVCE_PARAM_ERR);
    uint8_t junk[7];
    ASSERT_EQ(kvcc::read_full(cmd, junk, sizeof(junk)), 0);
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
}

// The eSCL engine's scan: library calls to start, then its own block loop on the image socket,
// with the page-end record read without a command after the last side's acknowledgement.
TEST_F(SimTest, RawBlockLoopOfTheEsclEngine) {
    start("bank=4096\nring=4\nsheets=2\n");
    ScanParam p = make_param(KEZ_ADF_DUPLEX_ESCL, 320, 440, false);
    p.dwPipelineTestBits |= ImagePipelineTest_SET_BW_BLACK_IS_ZERO;
    ASSERT_EQ(kvcc_write_scan_param(cmd, &p), 0);
    ScannerStatus st{};
    ASSERT_EQ(kvcc_cmd_pick_media(cmd, &st), 0);
    ASSERT_NE(st.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT, 0);
    ASSERT_EQ(kvcc_cmd_startscan(cmd, &st, KVCC_START_DIRECT), 0);
    ASSERT_EQ(st.dwLastErr, 0u);
    ScanParam back{};
    ASSERT_EQ(kvcc_read_scan_param(cmd, &back), 0);
    EXPECT_EQ(kez::wire(back), kez::wire(p));
    ASSERT_EQ(kvcc_read_blockimage(cmd), 0);

    int sides_left = 2, sides = 0, position = 0, ring = 0;
    std::vector<uint8_t> flows;
    for (;;) {
        ASSERT_TRUE(raw_command(img, KEZ_OP_IMAGE, KEZ_SUB_BLOCKSTATUS, 0, 0));
        BlockImageStatus b{};
        ASSERT_TRUE(raw_record(img, &b));
        ASSERT_FALSE(kez::kvce_is_error(b.dwLastErr)) << std::hex << b.dwLastErr;
        if (ring == 0) ring = int(b.dwRingBlocks);
        std::vector<uint8_t> data;
        char name[64];
        std::snprintf(name, sizeof(name), "/mnt/images/SCN/web.blk.%08d", position);
        ASSERT_TRUE(read_file(kez::path(name), &data)) << name;
        EXPECT_EQ(data.size(), b.dwLastBlockEffBytes);
        position = (position + 1) % ring;
        ASSERT_TRUE(raw_ack(img));
        if (b.dwLastErr != KVCE_END_OF_SIDE) continue;
        ++sides;
        EXPECT_EQ(b.dwPageLines, 440u);
        EXPECT_EQ(b.dwPixelsPerLine, 320u);
        if (--sides_left > 0) continue;
        BlockImageStatus pe{};
        ASSERT_TRUE(raw_record(img, &pe));
        flows.push_back(pe.byFlowStatus);
        if (pe.byFlowStatus != KEZ_FLOW_NEXT_PAGE) break;
        sides_left = 2;
    }
    EXPECT_EQ(sides, 4);
    EXPECT_EQ(flows, (std::vector<uint8_t>{KEZ_FLOW_NEXT_PAGE, KEZ_FLOW_NO_PAPER}));
    EXPECT_EQ(kvcc_cmd_outprocess_scan_end(cmd, &st), 0);
}

// A ring file is written again only after the block it held was acknowledged.
TEST_F(SimTest, RingFileIsNotReusedBeforeItsAcknowledgement) {
    start("bank=4096\nring=2\n");
    start_direct_scan(make_param(KEZ_ADF_SIMPLEX, 640, 880, true));
    const std::string file0 = kez::path("/mnt/images/SCN/web.blk.00000000");
    BlockImageStatus b0{}, b1{}, b2{};
    ASSERT_EQ(kvcc_scan_get_blkinfo(img, &b0), 0);
    std::vector<uint8_t> first, later;
    ASSERT_TRUE(read_file(file0, &first));
    ASSERT_EQ(kvcc_scan_get_blkinfo(img, &b1), 0);
    ASSERT_EQ(b1.dwLastErr, KVCE_OK) << "the side needs at least three blocks";
    // Both ring files are taken: the third block waits, and file 0 still holds the first.
    ASSERT_TRUE(kez::test::wait_until(
        [&] { return sim->log().find("block 2 waits for a free ring file") != std::string::npos; }))
        << sim->log();
    ASSERT_TRUE(read_file(file0, &later));
    EXPECT_EQ(later, first);
    ASSERT_TRUE(raw_ack(img));
    ASSERT_TRUE(raw_ack(img));
    ASSERT_EQ(kvcc_scan_get_blkinfo(img, &b2), 0);
    ASSERT_TRUE(read_file(file0, &later));
    EXPECT_NE(later, first);
    EXPECT_EQ(later.size(), b2.dwLastBlockEffBytes);
}

// ------------------------------------------------------------------------------------------
// Records split across reads and writes
// ------------------------------------------------------------------------------------------
TEST_F(SimTest, AnswersTrickledByteByByteStillMakeWholeScans) {
    start("trickle=1\nbank=8192\n");
    const ScanParam p = make_param(KEZ_ADF_DUPLEX, 400, 560, true);
    const ScanResult r = run_scan(cmd, img, p);
    ASSERT_EQ(r.failure, "") << sim->log();
    ASSERT_EQ(r.sides.size(), 2u);
    expect_sides_decode(r, p);
    ASSERT_EQ(r.dummies.size(), 1u);
    EXPECT_EQ(r.dummies[0].byFlowStatus, KEZ_FLOW_NO_PAPER);
    ScanParam back{};
    ASSERT_EQ(kvcc_read_scan_param(cmd, &back), 0);
    EXPECT_EQ(kez::wire(back), kez::wire(p));
}

// Writes the bytes one at a time with pauses, so the device sees them in many reads.
void write_in_pieces(int fd, const uint8_t* data, std::size_t n, std::size_t piece) {
    for (std::size_t off = 0; off < n; off += piece) {
        ASSERT_EQ(kvcc::write_full(fd, data + off, std::min(piece, n - off)), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST_F(SimTest, CommandsAndAcknowledgementsSplitByTheClient) {
    start("bank=131072\n");
    start_direct_scan(make_param(KEZ_ADF_SIMPLEX, 200, 300, false));
    ScannerStatus st{};

    const auto inquiry = kez::wire(kez::make_action_command(KEZ_OP_INQUIRY, KEZ_SUB_STATUS, 0, 0));
    write_in_pieces(cmd, inquiry.data(), inquiry.size(), 1);
    ASSERT_TRUE(raw_status(cmd, &st));
    EXPECT_EQ(st.wFWInfo, KEZ_FW_BUSY);

    const auto request =
        kez::wire(kez::make_action_command(KEZ_OP_IMAGE, KEZ_SUB_BLOCKSTATUS, 0, 0));
    write_in_pieces(img, request.data(), request.size(), 3);
    BlockImageStatus b{};
    ASSERT_TRUE(raw_record(img, &b));
    ASSERT_EQ(b.dwLastErr, KVCE_END_OF_SIDE);
    uint8_t ack[4];
    kez::put_le32(ack, KEZ_BLOCK_ACK);
    write_in_pieces(img, ack, sizeof(ack), 2);
    BlockImageStatus pe{};
    ASSERT_EQ(kvcc_scan_get_dummyblkinfo(img, &pe), 0);
    EXPECT_EQ(pe.byFlowStatus, KEZ_FLOW_NO_PAPER);
}

// ------------------------------------------------------------------------------------------
// Several threads on one descriptor, several command connections
// ------------------------------------------------------------------------------------------
TEST_F(SimTest, ThreadsSharingOneDescriptorGetWholeExchanges) {
    start("trickle=7\n");
    const ScanParam p = make_param(KEZ_ADF_DUPLEX, 1234, 2345, true);
    ASSERT_EQ(kvcc_write_scan_param(cmd, &p), 0);
    uint8_t nv[KVCC_NVRAM_SIZE];
    ASSERT_EQ(kvcc_read_nvram(cmd, nv, 0, KVCC_NVRAM_SIZE), 0);
    const int other = kvcc_connect(KVCC_CMD_SOCKET);
    ASSERT_GE(other, 0);

    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        const int fd = t < 4 ? cmd : other;
        threads.emplace_back([&, fd, t] {
            for (int i = 0; i < 40; ++i) {
                ScannerStatus st{};
                ScanParam back{};
                uint8_t uuid[KVCC_NVRAM_UUID_LEN];
                switch ((i + t) % 3) {
                case 0:
                    if (kvcc_inqury_status(fd, &st) != 0 || st.wFWInfo != KEZ_FW_IDLE) ++bad;
                    break;
                case 1:
                    if (kvcc_read_scan_param(fd, &back) != 0 || kez::wire(back) != kez::wire(p))
                        ++bad;
                    break;
                default:
                    if (kvcc_read_nvram(fd, uuid, KVCC_NVRAM_UUID_OFF, KVCC_NVRAM_UUID_LEN) != 0 ||
                        std::memcmp(uuid, nv + KVCC_NVRAM_UUID_OFF, sizeof(uuid)) != 0)
                        ++bad;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    ::close(other);
    EXPECT_EQ(bad.load(), 0);
}

// ------------------------------------------------------------------------------------------
// NVRAM image
// ------------------------------------------------------------------------------------------
TEST_F(SimTest, NvramImageIsCreatedWithAnUpperCaseUuidAndWrittenThrough) {
    start("");
    std::vector<uint8_t> file;
    ASSERT_TRUE(read_file(kez::path("/datafs/nvram.bin"), &file));
    ASSERT_EQ(file.size(), std::size_t(KVCC_NVRAM_SIZE));
    const std::string uuid(file.begin() + KVCC_NVRAM_UUID_OFF,
                           file.begin() + KVCC_NVRAM_UUID_OFF + KVCC_NVRAM_UUID_LEN);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(uuid[i], '-');
        else
            EXPECT_TRUE(std::isdigit(uuid[i]) || (uuid[i] >= 'A' && uuid[i] <= 'F')) << uuid;
    }

    uint8_t img288[KVCC_NVRAM_SIZE];
    ASSERT_EQ(kvcc_read_nvram(cmd, img288, 0, KVCC_NVRAM_SIZE), 0);
    EXPECT_EQ(0, std::memcmp(img288, file.data(), KVCC_NVRAM_SIZE));

    // A whole-image write as the product handlers do it, with the language changed.
    kez::put_le32(img288 + 76, 3);
    ASSERT_EQ(kvcc_write_nvram(cmd, 0, img288, KVCC_NVRAM_SIZE), 0);
    ASSERT_TRUE(read_file(kez::path("/datafs/nvram.bin"), &file));
    ASSERT_EQ(file.size(), std::size_t(KVCC_NVRAM_SIZE));
    EXPECT_EQ(0, std::memcmp(img288, file.data(), KVCC_NVRAM_SIZE));

    // Ranges outside the image are refused before anything is sent.
    EXPECT_LT(kvcc_read_nvram(cmd, img288, 200, 100), 0);
    EXPECT_LT(kvcc_write_nvram(cmd, -1, img288, 4), 0);
    EXPECT_LT(kvcc_read_nvram(cmd, nullptr, 0, 4), 0);
    ScannerStatus st{};
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
}

TEST(SimNvram, ExistingImageIsKept) {
    const kez::test::TempRoot root({}, "vantor-nv");
    std::string image(KVCC_NVRAM_SIZE, '\x11');
    image.replace(KVCC_NVRAM_UUID_OFF, KVCC_NVRAM_UUID_LEN, "0A1B2C3D-0000-4000-8000-00000000ABCD");
    root.write("/datafs/nvram.bin", image);
    {
        vantor::SimProcess::Options o;
        o.root = root.path();
        vantor::SimProcess sim(o);
        ASSERT_TRUE(sim.ok()) << sim.log();
        const int fd = kvcc_connect(KVCC_CMD_SOCKET);
        ASSERT_GE(fd, 0);
        uint8_t got[KVCC_NVRAM_SIZE];
        ASSERT_EQ(kvcc_read_nvram(fd, got, 0, KVCC_NVRAM_SIZE), 0);
        EXPECT_EQ(0, std::memcmp(got, image.data(), KVCC_NVRAM_SIZE));
        ::close(fd);
    }
    // The program wrote nothing over it.
    EXPECT_EQ(root.read("/datafs/nvram.bin"), image);
}

// ------------------------------------------------------------------------------------------
// Reserve-job list
// ------------------------------------------------------------------------------------------
std::vector<uint8_t> rj_entry(uint32_t id, const char* name, const char* pin) {
    std::vector<uint8_t> e(KVCC_RJ_ENTRY_SIZE, 0);
    std::strncpy(reinterpret_cast<char*>(&e[KVCC_RJ_NAME_OFF]), name, 295);
    std::strncpy(reinterpret_cast<char*>(&e[KVCC_RJ_PIN_OFF]), pin, 15);
    kez::put_le32(&e[KVCC_RJ_ID_OFF], id);
    kez::put_le32(&e[KVCC_RJ_TIME_OFF], 1700000000u + id);
    return e;
}

std::vector<uint32_t> rj_ids(int fd) {
    uint8_t count[4];
    if (kvcc_read_H1_RJList(fd, count, 4, KVCC_RJ_SEL_COUNT) != 0) return {};
    const uint32_t n = kez::le32(count);
    std::vector<uint32_t> ids;
    if (n == 0) return ids;
    std::vector<uint8_t> all(n * KVCC_RJ_ENTRY_SIZE);
    if (kvcc_read_H1_RJList(fd, all.data(), int(all.size()), KVCC_RJ_SEL_ENTRIES) != 0) return {};
    for (uint32_t i = 0; i < n; ++i) ids.push_back(kez::le32(&all[i * KVCC_RJ_ENTRY_SIZE + KVCC_RJ_ID_OFF]));
    return ids;
}

TEST_F(SimTest, ReserveJobListHoldsFiveEntries) {
    start("");
    for (uint32_t id = 1; id <= 5; ++id)
        ASSERT_EQ(kvcc_write_H1_RJList(cmd, rj_entry(id, "scan", "").data(), KVCC_RJ_OP_ADD), 0);
    EXPECT_EQ(kvcc_write_H1_RJList(cmd, rj_entry(6, "one too many", "12").data(), KVCC_RJ_OP_ADD),
              int(KVCE_PARAM_ERR));
    EXPECT_EQ(rj_ids(cmd), (std::vector<uint32_t>{1, 2, 3, 4, 5}));

    ASSERT_EQ(kvcc_write_H1_RJList(cmd, rj_entry(3, "", "").data(), KVCC_RJ_OP_REMOVE), 0);
    EXPECT_EQ(rj_ids(cmd), (std::vector<uint32_t>{1, 2, 4, 5}));
    ASSERT_EQ(kvcc_write_H1_RJList(cmd, rj_entry(9, "", "").data(), KVCC_RJ_OP_REMOVE), 0);
    EXPECT_EQ(rj_ids(cmd).size(), 4u);

    uint8_t current[8] = {0xFF};
    ASSERT_EQ(kvcc_read_H1_RJList(cmd, current, 8, KVCC_RJ_SEL_CURRENT), 0);
    EXPECT_EQ(kez::le32(current), 0u);
    EXPECT_EQ(kvcc_read_H1_RJList(cmd, current, 8, 42), int(KVCE_PARAM_ERR));

    // A reserve-job start makes the first listed job the current one until the scan ends.
    const ScanParam p = make_param(KEZ_ADF_SIMPLEX, 200, 300, false);
    ASSERT_EQ(kvcc_write_scan_param(cmd, &p), 0);
    ScannerStatus st{};
    ASSERT_EQ(kvcc_cmd_startscan(cmd, &st, KVCC_START_RESERVE), 0);
    ASSERT_EQ(kvcc_read_H1_RJList(cmd, current, 8, KVCC_RJ_SEL_CURRENT), 0);
    EXPECT_EQ(kez::le32(current), 1u);
    EXPECT_EQ(kez::le32(current + 4), 1u);
    ASSERT_EQ(kvcc_cmd_stopscan(cmd, &st), 0);
    ASSERT_EQ(kvcc_read_H1_RJList(cmd, current, 8, KVCC_RJ_SEL_CURRENT), 0);
    EXPECT_EQ(kez::le32(current), 0u);
}

// ------------------------------------------------------------------------------------------
// Scenario settings
// ------------------------------------------------------------------------------------------
TEST_F(SimTest, BadScenarioFileKeepsTheSettingsInForce) {
    start("sheets=0\n");
    ScannerStatus st{};
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
    EXPECT_EQ(st.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT, 0);
    sim->set_scenario("sheets=3\nbank=1000\n");  // not a multiple of 4096
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
    EXPECT_EQ(st.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT, 0);
    EXPECT_NE(sim->log().find("line 2: bad value for bank"), std::string::npos) << sim->log();
    sim->set_scenario("sheets=3\n");
    ASSERT_EQ(kvcc_inqury_status(cmd, &st), 0);
    EXPECT_NE(st.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT, 0);
}

TEST(SimOptions, UnknownOptionStopsTheProgram) {
    vantor::SimProcess::Options o;
    o.args = {"--sheets=2", "--no_such_key=1"};
    vantor::SimProcess sim(o);
    EXPECT_FALSE(sim.ok());
    EXPECT_NE(sim.log().find("unknown scenario key 'no_such_key'"), std::string::npos) << sim.log();
}

}  // namespace
