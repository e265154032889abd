// Shared pieces of the scanner-control tests: a scan client that makes the library calls in
// the WS-Scan service's order and raw protocol exchanges as the eSCL engine writes them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/kez_records.h"
#include "jpeg.hpp"
#include "platform/kvcc/kvcc.h"
#include "platform/vantor/sim_process.hpp"

namespace kvcc_test {

using kez::test::decode_jpeg;
using kez::test::DecodedJpeg;

// A ScanParam from the WS-Scan start values with the given mode, window and colour.
ScanParam make_param(uint32_t adf, uint32_t width, uint32_t height, bool colour);

// One delivered side: its bytes put together from the block files, and the records.
struct Side {
    std::vector<uint8_t> data;
    std::vector<BlockImageStatus> blocks;
    std::vector<int> block_numbers;  // ring positions, as the client counts them
};

struct ScanResult {
    int write_param_rc = 0;             // kvcc_write_scan_param
    ScannerStatus start{};              // kvcc_cmd_startscan's reply
    int inquiries = 0;                  // status inquiries until not busy
    std::vector<Side> sides;            // completed sides, then one an error cut short
    std::vector<BlockImageStatus> dummies;  // page-end records
    uint32_t error = 0;                 // first record status above 0x2000, 0 when none
    bool missing_file = false;          // a reported block had no file
    std::string failure;                // a library call failed: which
};

// The WS-Scan call order: inquiry (repeated while busy), the three gamma tables, GammaStr,
// ScanParam, start (mode 3), block mode; then on the image descriptor the page-end countdown
// and per block sync, block record, read and delete of its file, acknowledgement, and the
// page-end record after each page. Stops after max_blocks records (0: until the scan ends).
ScanResult run_scan(int cmd_fd, int img_fd, const ScanParam& p, int max_blocks = 0);

// Raw exchanges, written as the eSCL engine writes them on the socket.
bool raw_command(int fd, uint8_t op, uint8_t sub, uint16_t dtq, uint32_t length);
bool raw_status(int fd, ScannerStatus* st);
bool raw_record(int fd, BlockImageStatus* r);
bool raw_ack(int fd);

// Reads a whole file; false when it does not exist (an empty file is still a file).
bool read_file(const std::string& path, std::vector<uint8_t>* out);

// A running stand-in with one command and one image connection.
class SimTest : public ::testing::Test {
protected:
    void start(const std::string& scenario) {
        sim.reset(new vantor::SimProcess(scenario));
        ASSERT_TRUE(sim->ok()) << sim->log();
        cmd = kvcc_connect(KVCC_CMD_SOCKET);
        img = kvcc_connect(KVCC_IMG_SOCKET);
        ASSERT_GE(cmd, 0);
        ASSERT_GE(img, 0);
    }
    void TearDown() override {
        if (cmd >= 0) ::close(cmd);
        if (img >= 0) ::close(img);
        sim.reset();
    }
    // Writes the parameters and starts a direct scan.
    void start_direct_scan(const ScanParam& p) {
        ASSERT_EQ(kvcc_write_scan_param(cmd, &p), 0);
        ScannerStatus st{};
        ASSERT_EQ(kvcc_cmd_startscan(cmd, &st, KVCC_START_DIRECT), 0);
        ASSERT_EQ(st.dwLastErr, 0u);
    }
    // Every side decodes to the requested size and colour.
    void expect_sides_decode(const ScanResult& r, const ScanParam& p) {
        const bool colour = p.byOutDataType == 3;
        for (std::size_t i = 0; i < r.sides.size(); ++i) {
            const DecodedJpeg im = decode_jpeg(r.sides[i].data);
            ASSERT_TRUE(im.ok) << "side " << i << ": " << im.error;
            EXPECT_EQ(uint32_t(im.width), p.ScanWindow.xExtent);
            EXPECT_EQ(uint32_t(im.height), p.ScanWindow.yExtent);
            EXPECT_EQ(im.components, colour ? 3 : 1);
            // The red bar at the bottom left.
            const int x = im.width / 6, y = im.height * 95 / 100;
            if (colour) {
                EXPECT_GT(im.at(x, y, 0), 150);
                EXPECT_LT(im.at(x, y, 1), 90);
                EXPECT_LT(im.at(x, y, 2), 90);
            } else {
                EXPECT_NEAR(im.at(x, y), 80, 20);
            }
        }
    }
    std::unique_ptr<vantor::SimProcess> sim;
    int cmd = -1, img = -1;
};

}  // namespace kvcc_test
