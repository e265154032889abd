// Scan start and the block-mode scan thread: the start thread checks the scanner, sends the
// gamma tables and the job's ScanParam through the scanner-control library and starts the
// block thread, which hands every block record to the image reader through the one-record
// slot, acknowledges it once taken, and ends the job's scan on paper-out, error, abort, cancel
// or time-out. Threads meet only through the job record under g_job_lock, polled with sleeps.
#pragma once

#include "common/kez_records.h"
#include "wsdscan/wsdscan_state.hpp"

// Poll intervals and bounds.
constexpr int kStartPollMs = 20;       // start wait and block wait
constexpr int kBusyWaitLimitMs = 30000;  // the scanner stays busy: the start is refused
constexpr int kBlockTakeRounds = 2250;   // 45 s of 20 ms rounds for the reader to take a block

// Thread routine started by the first RetrieveImage of a prepared job.
void* kez_createscan_job(void* arg);

// Starts the scan of the job with the given id: 0 when the block thread runs, -1 on a refusal
// (the job then has its end), or the failed image-socket connection's result.
int KEZ_Start_scan(int job_id, const ScanParam& param, const uint16_t* gamma);

// The block thread of the job with the given id.
void* scan_thread_blockmode(void* arg);

// Writes the 4-byte acknowledgement value to the image socket: 0 when written, else -1.
int send_block_ack(int fd, int value);

// The reader's side of the slot (caller holds g_job_lock): takes the published record when
// there is one (1), else 0.
int take_block_info(BlockImageStatus* record, int* block_no);
// The reader has consumed the block (caller holds g_job_lock).
void set_block_taken();

// CancelJob: the block thread stops the scan at its next round, and a block wait ends now.
void KEZ_Scan_Cancel();

namespace wsdscan {

// Records the end of the current job's scan and marks it ended (caller holds g_job_lock). An
// end noted before stays.
void scan_end_set(ScanEnd end, uint32_t code);

// Notes why the scan must end while it still runs, and has the block thread stop it at its
// next round (caller holds g_job_lock).
void scan_end_note(ScanEnd end, uint32_t code);

}  // namespace wsdscan
