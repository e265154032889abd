// Everything the eSCL part of the handler library shares between threads, in one place, grouped
// by what guards it. The web server's request threads (documents, start, cancel, NextDocument),
// the one detached image-receive thread per scan and the host's end-of-side wait all meet here.
//
// Names and linkage stay as the library exports them: the engine's state has C linkage, the
// document and settings state lives in kez::davu.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/kez_records.h"

// ---- atomics, read and written without a lock ----------------------------------------------------

extern "C" {

extern std::atomic<pthread_t> receiveimage_thread;  // 0 when none runs; set under the thread lock
extern std::atomic<int> g_esclscan_src;             // the client's link (ESCL_SRC_*)
extern std::atomic<int> escl_scan_job_id;           // the job being created
extern std::atomic<int> escl_scanning_scanjob_id;   // the job being scanned
extern std::atomic<int> FBorADF;                    // 1: the parsed source is the flatbed
extern std::atomic<int> scan_resolution;            // X resolution of the started scan
extern std::atomic<int> scan_paperH;                // paper height of the started scan
extern std::atomic<int> m_isBlockReady;             // 1 while a side is being received
extern std::atomic<int> Scan_Finish_Type;           // 1: no paper with sides begun, not completed
extern std::atomic<int> scanning_sts_change;        // 1 while a receive thread runs
extern std::atomic<int> g_is_reserverdjobsScan;     // 1 while a reserved job is scanned
extern std::atomic<int> g_job_number;               // and its job number
extern std::atomic<int> is_blk_mode;
extern std::atomic<int> blk_mode_fd;

}  // extern "C"

namespace kez::davu {

// The scan's cancel state: 0 none, 1 cancel asked, 2 the scanner reported a cancel or abort,
// 3 error, time-out or link loss. A client's cancel is also announced on handover_cv.
extern std::atomic<int> cancelflag;
// AutoExposure was asked for by the last accepted settings.
extern std::atomic<int> AUTO_THRESHOLD_flg;
// Job age: the time of the last job-list write (whole seconds) and the age written with it.
extern std::atomic<long> AgeTime_before;
extern std::atomic<long> AgeTime;
// Image file type of the accepted colour mode: 3 raw (the first colour mode), 0 JPEG.
extern std::atomic<int> image_file_type;

// ---- escl_parse_mutex: the last settings parse's results, which the scan start sends ----------

// A parse holds it from start to end; a caller that then sends the tables or the matrix holds it
// while it reads them.
extern std::mutex escl_parse_mutex;
extern int escl_scan_pdf;                   // PDF was asked for
extern int scan_withRJ;                     // the request had a stored-job part
extern int SinglePageMode;                  // page count from NumberOfPages, 0 = no limit
extern std::uint32_t Multipick_dwIgnoreAreaExtent;
extern int IQ_Test;                         // the image-quality test file was read
extern std::int16_t dbColorMatrixParam[9];  // its colour matrix, column by column
extern int GammaTableSettingValue;          // non-zero: the gamma tables below must be sent
extern std::uint16_t pGammaPellam_R[255];
extern std::uint16_t pGammaPellam_G[255];
extern std::uint16_t pGammaPellam_B[255];

}  // namespace kez::davu

// ---- scan_job_mutex: the job's counters and states, its image information, every job-list write

extern "C" {

extern int scan_job_status;      // state last written by the job-record writers
extern int scanning_job_status;  // state of the job being scanned
extern int scan_errcode;         // scanner code that ended the job, 0 when none
extern int scan_image_count;     // sides begun
extern int send_image_count;     // sides completed
extern ScanParam g_scanparam;    // the ScanParam record as read back after the start
extern int scan_imginfo_idx;     // the next image-information index to publish
extern int flag_forimginfo;      // an aborted job fails the next unmatched ScanImageInfo once
extern int jobstat_lock;         // 1 while the start writes the new job's first record

}  // extern "C"

namespace kez::escl {

extern std::mutex scan_job_mutex;

// One completed side, as ScanImageInfo reports it.
struct ImageInfo {
    int index;
    int side;
    int width;
    int height;
    int bytes_per_line;
    int detected_colour;
    int auto_flags;
    int multifeed;
};
// Never destroyed: a receive thread may still run while the host process exits.
extern std::vector<ImageInfo> &imageinfolist;
extern int front_side_count;
extern int back_side_count;

// ---- handover_mutex: the block offered to the web server ----------------------------------------

// Guards the offer below and every change that handover_cv announces: an offer, the "sent" notice
// (m_isCurrnetBlockSent), a client's cancel (cancelflag) and the receive thread's end.
extern std::mutex handover_mutex;
extern std::condition_variable &handover_cv;

}  // namespace kez::escl

extern "C" {

extern BlockImageStatus g_current_blk_status;  // the offered record
extern int m_isBlockStatusReady;               // 1 while the offer waits to be taken
extern int m_BLK_CNT;                          // its ring position
extern std::atomic<int> m_isCurrnetBlockSent;  // 1 once the web server has sent the block

}  // extern "C"

namespace kez::escl {

// ---- job_owner_mutex: who created each recent job --------------------------------------------

// The peer address that created a job (empty for a caller that gave none). Only that address may
// take the job's documents or cancel it; status documents still list every job.
struct JobOwner {
    int job_id;
    std::string client;
};
extern std::mutex job_owner_mutex;
// Newest last; a job id given again replaces its entry. More than any job list or stored-job
// list holds, so no listed job loses its owner.
extern std::vector<JobOwner> &job_owners;
constexpr std::size_t kJobOwnersKept = 32;

// ---- the other locks ----------------------------------------------------------------------------

extern std::mutex start_mutex;   // one escl_start_scan at a time, so two POSTs never share a job id
extern std::mutex action_mutex;  // one exchange at a time on the action-server socket

}  // namespace kez::escl
