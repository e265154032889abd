// Shared pieces of the scanner-control tests.
#include "tests/platform/kvcc_fixture.hpp"

#include <cstdio>
#include <unistd.h>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "files.hpp"
#include "platform/kvcc/kvcc_io.hpp"
#include "wait.hpp"

namespace kvcc_test {
namespace {

std::string block_path(int n) {
    char name[64];
    std::snprintf(name, sizeof(name), "/mnt/images/SCN/web.blk.%08d", n);
    return kez::path(name);
}

}  // namespace

ScanParam make_param(uint32_t adf, uint32_t width, uint32_t height, bool colour) {
    ScanParam p = kez::wsscan_initial_scanparam();
    p.dwADF = adf;
    p.ScanWindow.xPos = 0;
    p.ScanWindow.yPos = 0;
    p.ScanWindow.xExtent = width;
    p.ScanWindow.yExtent = height;
    p.dwWidthPixels = width;
    p.byOutDataType = colour ? 3 : 2;
    p.byOutPixelBits = colour ? 24 : 8;
    p.wImageOutputMode = colour ? KEZ_JOB_COLOR : KEZ_JOB_GRAY;
    p.dwPipelineTestBits &= ~uint32_t(ImagePipelineTest_DUAL_BOTTOM_FIRST_EN);
    return p;
}

ScanResult run_scan(int cmd, int img, const ScanParam& p, int max_blocks) {
    ScanResult r;
    ScannerStatus st{};
    bool answered = true;
    const bool idle = kez::test::wait_until([&] {
        ++r.inquiries;
        answered = kvcc_inqury_status(cmd, &st) == 0;
        return !answered || st.wFWInfo != KEZ_FW_BUSY;
    });
    if (!answered || !idle) {
        r.failure = answered ? "still busy after 30 s" : "kvcc_inqury_status";
        return r;
    }
    uint16_t table[KEZ_GAMMA_ENTRIES];
    for (int k = 0; k < KEZ_GAMMA_ENTRIES; ++k) table[k] = uint16_t(256 * (k + 1));
    GammaStr g{};
    if (kvcc_write_gamma_r(cmd, table, KEZ_GAMMA_TABLE_BYTES) != 0 ||
        kvcc_write_gamma_g(cmd, table, KEZ_GAMMA_TABLE_BYTES) != 0 ||
        kvcc_write_gamma_b(cmd, table, KEZ_GAMMA_TABLE_BYTES) != 0 ||
        kvcc_write_gamma(cmd, &g, KEZ_GAMMASTR_SIZE) != 0) {
        r.failure = "gamma";
        return r;
    }
    r.write_param_rc = kvcc_write_scan_param(cmd, &p);
    if (r.write_param_rc != 0) return r;
    if (kvcc_cmd_startscan(cmd, &r.start, KVCC_START_WSSCAN) != 0) {
        r.failure = "kvcc_cmd_startscan";
        return r;
    }
    if (r.start.dwLastErr == KVCE_START_REJECTED) return r;
    if (kvcc_read_blockimage(cmd) != 0) {
        r.failure = "kvcc_read_blockimage";
        return r;
    }

    int countdown = kvcc_reset_dummy_condition();
    int block = 0, ring = 0, taken = 0;
    Side side;
    for (;;) {
        if (max_blocks > 0 && taken == max_blocks) return r;
        kvcc_scan_sync_cmd(img);
        BlockImageStatus b{};
        if (kvcc_scan_get_blkinfo(img, &b) != 0) {
            r.failure = "kvcc_scan_get_blkinfo";
            return r;
        }
        ++taken;
        if (ring == 0) ring = int(b.dwRingBlocks);
        if (b.dwLastErr == KVCE_OK || b.dwLastErr == KVCE_END_OF_SIDE) {
            std::vector<uint8_t> bytes;
            if (!read_file(block_path(block), &bytes)) {
                r.missing_file = true;
            } else {
                bytes.resize(std::min<std::size_t>(bytes.size(), b.dwLastBlockEffBytes));
                side.data.insert(side.data.end(), bytes.begin(), bytes.end());
                ::unlink(block_path(block).c_str());
            }
            side.blocks.push_back(b);
            side.block_numbers.push_back(block);
        }
        if (!raw_ack(img)) {
            r.failure = "ack";
            return r;
        }
        block = (ring > 0 && block + 1 == ring) ? 0 : block + 1;
        if (kez::kvce_is_error(b.dwLastErr)) {
            r.error = b.dwLastErr;
            if (!side.blocks.empty()) r.sides.push_back(side);  // the side the error cut short
            return r;
        }
        if (b.dwLastErr != KVCE_END_OF_SIDE) continue;
        r.sides.push_back(side);
        side = Side();
        if (--countdown > 0) continue;
        BlockImageStatus d{};
        if (kvcc_scan_get_dummyblkinfo(img, &d) != 0) {
            r.failure = "kvcc_scan_get_dummyblkinfo";
            return r;
        }
        r.dummies.push_back(d);
        if (kez::kvce_is_error(d.dwLastErr) || d.byFlowStatus == KEZ_FLOW_NO_PAPER) return r;
        countdown = kvcc_reset_dummy_condition();
    }
}

bool raw_command(int fd, uint8_t op, uint8_t sub, uint16_t dtq, uint32_t length) {
    const auto w = kez::wire(kez::make_action_command(op, sub, dtq, length));
    return kvcc::write_full(fd, w.data(), w.size()) == 0;
}

bool raw_status(int fd, ScannerStatus* st) {
    kez::ScannerStatusWire w{};
    if (kvcc::read_full(fd, w.data(), w.size()) != 0) return false;
    kez::from_wire(w.data(), *st);
    return true;
}

bool raw_record(int fd, BlockImageStatus* r) {
    kez::BlockImageStatusWire w{};
    if (kvcc::read_full(fd, w.data(), w.size()) != 0) return false;
    kez::from_wire(w.data(), *r);
    return true;
}

bool raw_ack(int fd) {
    uint8_t one[4];
    kez::put_le32(one, KEZ_BLOCK_ACK);
    return kvcc::write_full(fd, one, 4) == 0;
}

bool read_file(const std::string& path, std::vector<uint8_t>* out) {
    if (!kez::test::file_exists(path)) return false;
    const std::string bytes = kez::test::read_file(path);
    out->assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace kvcc_test
