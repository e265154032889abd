#include "wsdscan/scan_control.hpp"

#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "platform/kvcc/kvcc.h"
#include "wsdscan/unixsocket.hpp"

using namespace wsdscan;

namespace wsdscan {

void scan_end_set(ScanEnd end, uint32_t code) {
    if (g_job.end == ScanEnd::none) {
        g_job.end = end;
        g_job.end_code = code;
    }
    g_job.phase = JobPhase::ended;
    g_job_changed.notify_all();
}

void scan_end_note(ScanEnd end, uint32_t code) {
    if (g_job.end == ScanEnd::none) {
        g_job.end = end;
        g_job.end_code = code;
    }
    g_job.cancel_request = true;
    g_job.slot.taken = true;
    g_job_changed.notify_all();
}

}  // namespace wsdscan

namespace {

void scan_sleep_ms(int ms) { usleep(useconds_t(ms) * 1000); }

// True while `id` is still the current job (a new CreateScanJob needs the scan to be over, so
// this only guards against a job replaced after a refusal).
bool scan_job_is(int id) { return g_job.id == id; }

// Ends the start of job `id` as refused with the given end.
int scan_refuse(int id, ScanEnd end, uint32_t code, const char* message) {
    printf("%s\n", message);
    std::lock_guard<std::mutex> hold(g_job_lock);
    if (scan_job_is(id)) {
        scan_end_set(end, code);
        g_job.phase = JobPhase::refused;
    }
    return -1;
}

bool scan_is_feeder_error(uint32_t code) {
    return code == KVCE_ADF_COVER_OPEN || (code >= KVCE_ADF_MISPICK && code <= KVCE_ADF_MULTIFEED);
}

const char* scan_param_refusal_text(int code) {
    switch (code) {
    case KVCE_PARAM_SWITCH_ERR: return "Switch Error, 881!";
    case KVCE_PARAM_DUAL_PL: return "Dual PL, 881!";
    case KVCE_JAM_CARD_TOO_SHORT: return "KVCE_JAM_CARD_TOO_SHORT!, 881!";
    case KVCE_JAM_CARD_TOO_LONG: return "KVCE_JAM_CARD_TOO_LONG!, 881!";
    case KVCE_PARAM_ERR: return "Parameter Error!, 881!";
    case KVCE_LONGPAGE_BUS_POWER: return "long page with bus power!, 881!";
    default: return "Scan parameters not accepted, 881!";
    }
}

// Stops the scan on the image socket.
void scan_stop(int img) {
    ScannerStatus st;
    memset(&st, 0, sizeof st);
    kvcc_cmd_stopscan(img, &st);
}

struct ScanThreadArg {
    int job_id;
};

}  // namespace

/* ------------------------------------------------------------------------------------------
 * Hand-over slot
 * ------------------------------------------------------------------------------------------ */

int take_block_info(BlockImageStatus* record, int* block_no) {
    if (!g_job.slot.available) return 0;
    *record = g_job.slot.record;
    *block_no = g_job.slot.block_no;
    g_job.slot.available = false;
    return 1;
}

void set_block_taken() {
    g_job.slot.taken = true;
    g_job_changed.notify_all();
}

void KEZ_Scan_Cancel() {
    std::lock_guard<std::mutex> hold(g_job_lock);
    g_job.cancel_request = true;
    g_job.slot.taken = true;
    g_job_changed.notify_all();
}

int send_block_ack(int fd, int value) {
    const int32_t v = value;
    return write(fd, &v, sizeof v) == ssize_t(sizeof v) ? 0 : -1;
}

/* ------------------------------------------------------------------------------------------
 * Scan start
 * ------------------------------------------------------------------------------------------ */

void* kez_createscan_job(void* arg) {
    pthread_detach(pthread_self());
    const int id = int(reinterpret_cast<intptr_t>(arg));
    syslog(LOG_INFO, "%s.........\n", "kez_createscan_job");
    ScanParam param;
    uint16_t gamma[kGammaEntries];
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (!scan_job_is(id)) return nullptr;
        param = g_job.param;
        memcpy(gamma, g_job.gamma, sizeof gamma);
    }
    KEZ_Start_scan(id, param, gamma);
    return nullptr;
}

int KEZ_Start_scan(int id, const ScanParam& param, const uint16_t* gamma) {
    printf("************Scanner Start Scan ************\n");
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        g_job.slot = BlockSlot();
    }
    const int cmd = g_command_fd.load();

    ScannerStatus st;
    memset(&st, 0, sizeof st);
    kvcc_inqury_status(cmd, &st);
    printf("dwLastErr = %#x\n", st.dwLastErr);
    printf("wFWInfo = %#x\n", st.wFWInfo);
    int waited = 0;
    static const int busy_wait_limit_ms = kez::setting("KEZ_BUSY_WAIT_MS", kBusyWaitLimitMs);
    while (st.wFWInfo == KEZ_FW_BUSY) {
        if (waited >= busy_wait_limit_ms)
            return scan_refuse(id, ScanEnd::busy, KVCE_START_REJECTED,
                               "Scanner stays busy, start refused");
        printf("Now scanner is busy! Waiting scanner not busy!\n");
        scan_sleep_ms(kStartPollMs);
        waited += kStartPollMs;
        kvcc_inqury_status(cmd, &st);
    }
    if (scan_is_feeder_error(st.dwLastErr) && param.dwADF != KEZ_ADF_FLATBED)
        return scan_refuse(id, ScanEnd::error, st.dwLastErr, "Have error , 881!");
    if (st.wFWInfo == 16)
        return scan_refuse(id, ScanEnd::error, KVCE_START_REJECTED, "Auto Start Scan Mode, 881!");

    if (g_image_fd.load() < 0) {
        const int rc = do_init_unixsocket("/tmp/gensock_img.socket");
        if (rc != 0) {
            scan_refuse(id, ScanEnd::error, KVCE_BUF4_NO_DATA, "Init image socket fail, bye!");
            return rc;
        }
    }

    kvcc_write_gamma_r(cmd, gamma, 2 * kGammaEntries);
    kvcc_write_gamma_g(cmd, gamma, 2 * kGammaEntries);
    kvcc_write_gamma_b(cmd, gamma, 2 * kGammaEntries);
    GammaStr tone;
    memset(&tone, 0, sizeof tone);
    kvcc_write_gamma(cmd, &tone, sizeof tone);

    if (!(st.wSensorStatus & 2) && param.dwADF != KEZ_ADF_FLATBED)
        return scan_refuse(id, ScanEnd::paper_out, 0, "Have no paper, 881!");

    const int refusal = kvcc_write_scan_param(cmd, &param);
    if (refusal != 0) return scan_refuse(id, ScanEnd::error, uint32_t(refusal), scan_param_refusal_text(refusal));

    memset(&st, 0, sizeof st);
    if (kvcc_cmd_startscan(cmd, &st, KVCC_START_WSSCAN) != 0)
        return scan_refuse(id, ScanEnd::error, KVCE_START_REJECTED, "Start command failed, 881!");
    // Another client's scan that began after the inquiry above gets the start rejected; the
    // answer still shows the scanner busy, and the client is told so, not of an error.
    if (st.dwLastErr == KVCE_START_REJECTED)
        return scan_refuse(id, st.wFWInfo == KEZ_FW_BUSY ? ScanEnd::busy : ScanEnd::error,
                           KVCE_START_REJECTED, "Reject Scan, 881!");

    kvcc_read_blockimage(cmd);
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (!scan_job_is(id)) return -1;
        g_job.phase = JobPhase::running;
        g_job_changed.notify_all();
    }
    pthread_t tid;
    if (pthread_create(&tid, nullptr, scan_thread_blockmode,
                       reinterpret_cast<void*>(intptr_t(id))) != 0) {
        scan_stop(g_image_fd.load());
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (scan_job_is(id)) scan_end_set(ScanEnd::error, KVCE_START_REJECTED);
        return -1;
    }
    return 0;
}

/* ------------------------------------------------------------------------------------------
 * Block thread
 * ------------------------------------------------------------------------------------------ */

void* scan_thread_blockmode(void* arg) {
    pthread_detach(pthread_self());
    const int id = int(reinterpret_cast<intptr_t>(arg));
    printf("===>%s<====\n", "scan_thread_blockmode");
    const int img = g_image_fd.load();
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        g_job.front_sides = 0;
        g_job.back_sides = 0;
    }
    int countdown = kvcc_reset_dummy_condition();
    int block_no = 0;
    uint32_t ring = 0;
    ScanEnd end = ScanEnd::none;
    uint32_t end_code = 0;

    for (;;) {
        bool cancel;
        {
            std::lock_guard<std::mutex> hold(g_job_lock);
            cancel = g_job.cancel_request;
        }
        if (cancel) {
            printf("%s: Get SW Cancel Event! Scan_Job_Cancel=%d\n", "scan_thread_blockmode", 1);
            scan_stop(img);
            end = ScanEnd::cancelled;
            break;
        }
        kvcc_scan_sync_cmd(img);
        BlockImageStatus blk;
        memset(&blk, 0, sizeof blk);
        if (kvcc_scan_get_blkinfo(img, &blk) != 0) {
            printf("%s: block record not received, scan ends\n", "scan_thread_blockmode");
            end = ScanEnd::error;
            end_code = KVCE_BUF4_NO_DATA;
            break;
        }
        if (ring == 0) ring = blk.dwRingBlocks;
        const uint32_t status = blk.dwLastErr;
        printf("side=%d dwLastBlockEffBytes=%u dwLastErr=%#x block=%d\n", blk.bySide,
               blk.dwLastBlockEffBytes, status, block_no);

        // Publish the record and wait until the reader has taken the block.
        {
            std::lock_guard<std::mutex> hold(g_job_lock);
            g_job.slot.record = blk;
            g_job.slot.block_no = block_no;
            g_job.slot.taken = false;
            g_job.slot.available = true;
            g_job_changed.notify_all();
        }
        const int next_block = (ring != 0 && uint32_t(block_no + 1) >= ring) ? 0 : block_no + 1;
        bool taken = false;
        {
            std::unique_lock<std::mutex> lk(g_job_lock);
            for (int round = 0; round < kBlockTakeRounds; ++round) {
                taken = g_job.slot.taken;
                // A cancel ends the wait even when it came before this block was published.
                if (taken || g_job.cancel_request || status == KVCE_FW_SCN_ABORT_SCAN) {
                    taken = true;
                    break;
                }
                job_poll_wait(lk, kStartPollMs);
            }
        }
        if (status == KVCE_FW_SCN_ABORT_SCAN) {
            send_block_ack(img, 1);
            printf("KVCE_FW_SCN_ABORT_SCAN....return...\n");
            end = ScanEnd::cancelled;
            end_code = status;
            break;
        }
        if (!taken) {
            printf("Detect timeout (%d) is reached!\n", 45);
            scan_sleep_ms(kStartPollMs);
            send_block_ack(img, 1);
            scan_stop(img);
            end = ScanEnd::timeout;
            break;
        }
        printf("\nBlock %d is sent..\n", block_no);
        if (send_block_ack(img, 1) != 0) {
            end = ScanEnd::error;
            end_code = KVCE_BUF4_NO_DATA;
            break;
        }
        if (kez::kvce_is_error(status)) {
            printf("%s:scan happen error=0x%x\n", "scan_thread_blockmode", status);
            end = ScanEnd::error;
            end_code = status;
            break;
        }
        if (status == KVCE_END_OF_SIDE) {
            --countdown;
            std::lock_guard<std::mutex> hold(g_job_lock);
            if (blk.bySide == 1) ++g_job.back_sides;
            else ++g_job.front_sides;
        }
        if (countdown == 0) {
            BlockImageStatus dummy;
            memset(&dummy, 0, sizeof dummy);
            if (kvcc_scan_get_dummyblkinfo(img, &dummy) != 0) {
                end = ScanEnd::error;
                end_code = KVCE_BUF4_NO_DATA;
                break;
            }
            if (kez::kvce_is_error(dummy.dwLastErr)) {
                printf("WSDSCAN: Get error in dummy=%#x\n", dummy.dwLastErr);
                end = ScanEnd::error;
                end_code = dummy.dwLastErr;
                break;
            }
            if (dummy.byFlowStatus == KEZ_FLOW_NO_PAPER) {
                printf("%s, scan finish....\n", "scan_thread_blockmode");
                end = ScanEnd::paper_out;
                break;
            }
            countdown = kvcc_reset_dummy_condition();
            printf("%s: has next image!\n", "scan_thread_blockmode");
        }
        block_no = next_block;
    }

    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (scan_job_is(id)) {
            g_job.slot.available = false;
            scan_end_set(end, end_code);
        }
    }
    printf("%s==> END\n", "scan_thread_blockmode");
    return nullptr;
}
