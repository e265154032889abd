// The block thread against a scripted image socket: every record it receives is handed over
// through the slot and acknowledged once taken; middle blocks (status 0 and 0xFFFF) are data,
// the end-of-side block ends the page, the page-end record ends the scan.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "common/records.hpp"
#include "wsdscan/scan_control.hpp"
#include "wsdscan/wsdscan_state.hpp"

using namespace wsdscan;

namespace {

bool read_exact(int fd, void* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, static_cast<char*>(buf) + got, n - got);
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

BlockImageStatus record(uint32_t status, uint32_t eff) {
    BlockImageStatus b;
    memset(&b, 0, sizeof b);
    b.dwLastErr = status;
    b.dwLastBlockEffBytes = eff;
    b.dwBankBytes = 131072;
    b.dwRingBlocks = 4;
    b.bySide = 1;
    return b;
}

// Plays the device on the image socket: answers each block request with the next record, waits
// for its acknowledgement, and sends the page-end record after an end-of-side block.
void device_play(int fd, const std::vector<BlockImageStatus>& blocks, uint8_t page_end_flow) {
    for (const BlockImageStatus& b : blocks) {
        uint8_t cmd[KEZ_ACTIONCOMMAND_SIZE];
        if (!read_exact(fd, cmd, sizeof cmd)) return;
        const kez::BlockImageStatusWire w = kez::wire(b);
        if (write(fd, w.data(), w.size()) != ssize_t(w.size())) return;
        int32_t ack = 0;
        if (!read_exact(fd, &ack, sizeof ack) || ack != 1) return;
        if (b.dwLastErr == KVCE_END_OF_SIDE) {
            BlockImageStatus end = record(0, 0);
            end.byFlowStatus = page_end_flow;
            const kez::BlockImageStatusWire e = kez::wire(end);
            if (write(fd, e.data(), e.size()) != ssize_t(e.size())) return;
        }
    }
}

struct BlockRun {
    std::vector<uint32_t> taken;  // statuses the reader took, in order
    std::vector<int> block_nos;
    ScanEnd end = ScanEnd::none;
    uint32_t end_code = 0;
};

BlockRun run_block_thread(const std::vector<BlockImageStatus>& blocks) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    g_image_fd = sv[0];
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        g_job = CurrentJob();
        g_job.id = 1;
        g_job.phase = JobPhase::running;
    }
    std::thread device(device_play, sv[1], blocks, uint8_t(KEZ_FLOW_NO_PAPER));
    pthread_t tid;
    pthread_create(&tid, nullptr, scan_thread_blockmode, reinterpret_cast<void*>(intptr_t(1)));
    BlockRun run;
    for (int i = 0; i < 500; ++i) {
        std::unique_lock<std::mutex> lk(g_job_lock);
        BlockImageStatus b;
        int no = 0;
        if (take_block_info(&b, &no)) {
            run.taken.push_back(b.dwLastErr);
            run.block_nos.push_back(no);
            set_block_taken();
        }
        if (g_job.phase == JobPhase::ended) {
            run.end = g_job.end;
            run.end_code = g_job.end_code;
            break;
        }
        job_poll_wait(lk, 10);
    }
    device.join();
    close(sv[0]);
    close(sv[1]);
    g_image_fd = -1;
    return run;
}

TEST(BlockThread, MiddleBlocksOfBothKindsAreDataUntilTheEndOfSide) {
    const BlockRun run = run_block_thread({record(KVCE_BLOCK_MORE, 131072), record(0, 131072),
                                      record(KVCE_BLOCK_MORE, 131072), record(0, 131072),
                                      record(KVCE_END_OF_SIDE, 5000)});
    EXPECT_EQ(run.taken, (std::vector<uint32_t>{KVCE_BLOCK_MORE, 0, KVCE_BLOCK_MORE, 0,
                                                KVCE_END_OF_SIDE}));
    EXPECT_EQ(run.block_nos, (std::vector<int>{0, 1, 2, 3, 0}));  // ring of 4 wraps
    EXPECT_EQ(run.end, ScanEnd::paper_out);
}

TEST(BlockThread, AnErrorBlockEndsTheScanWithItsCode) {
    const BlockRun run = run_block_thread({record(0, 131072), record(KVCE_ADF_JAM, 0)});
    EXPECT_EQ(run.taken, (std::vector<uint32_t>{0, KVCE_ADF_JAM}));
    EXPECT_EQ(run.end, ScanEnd::error);
    EXPECT_EQ(run.end_code, KVCE_ADF_JAM);
}

}  // namespace
