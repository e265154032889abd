/* Exports of the eSCL scan-job engine of libdavuparser: starting and cancelling scans, the
 * hand-over of image blocks to the web server, and the accessors of the running job. The web
 * server resolves them by name (dlsym); all have C linkage.
 *
 * Hand-over: the web server waits for an offered block with do_wait_current_block_info (or
 * polls do_get_current_block_info), sends the block file of the ring position it gets
 * (/mnt/images/SCN/web.blk.%08d) and then calls do_notify_send_CurrentBlock_done; the
 * image-receive thread, woken by that call, acknowledges the block and asks for the next one. Before waiting for the end of a side the host calls do_init_wait_esclscan_sem,
 * then do_wait_action_esclscan_finish (at most 5 s). */
#ifndef KEZ_ESCL_ENGINE_H
#define KEZ_ESCL_ENGINE_H

#include <stdint.h>

#include "common/kez_records.h"
#include "davu/davuparser.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Job states, written into the job list as PWG job states. */
enum {
	ESCL_JOB_CREATED = 1,       /* Pending */
	ESCL_JOB_SCANNING = 2,      /* Processing */
	ESCL_JOB_COMPLETED = 3,     /* Completed */
	ESCL_JOB_CANCELLED = 4,     /* Canceled, by the user */
	ESCL_JOB_CANCELLED_DEV = 5, /* Canceled at the device */
	ESCL_JOB_ABORTED = 6,       /* Aborted, errors detected */
	ESCL_JOB_STORED = 7         /* PendingHeld */
};

/* Client link of the scan (escl_set_scan_source). */
enum { ESCL_SRC_USB = 0, ESCL_SRC_ETH0 = 1, ESCL_SRC_WLAN0 = 2, ESCL_SRC_WLAN1 = 3 };

/* ---- host calls ----------------------------------------------------------------------------- */

/* The largest ScanSettings body a POST may carry: the real clients' bodies are under 1 KiB, and
 * one with every element of the vocabulary and the longest stored-job name and PIN is a few KiB.
 * A larger body is refused (413) before it is read. */
#define ESCL_SCANSETTINGS_MAX_BYTES (16 * 1024)

/* POST /eSCL/ScanJobs. fd: the connected action-server socket; image_fd: address of the
 * descriptor the receive thread reads block records from. 201, 409, 413 (body above
 * ESCL_SCANSETTINGS_MAX_BYTES), 503, or 0 (scanner in a state other than idle or busy). The
 * body is read before the start takes its lock, so a slow body holds no other client's POST. */
int escl_start_scan(int fd, int *image_fd, const char *body, int length);
/* The same for a network client: client is the peer address of the request (numeric text), the
 * job's owner; with 201, *job_id (when given) is the id of the job this call created. */
int escl_start_scan_from(int fd, int *image_fd, const char *body, int length, const char *client, int *job_id);
/* 1 when the job was created by that peer address (null: by a caller that gave none), else 0,
 * also for a job this process does not know. Only the owner takes a job's documents or cancels
 * it. */
int escl_job_belongs_to(int job_id, const char *client);
int escl_cancel_scan(void);
int escl_stop_scan(int fd);

/* -1 no receive thread, 0 nothing offered, 1 record (64 bytes, host layout) and ring position
 * copied and the offer cleared. */
int do_get_current_block_info(BlockImageStatus *record, int *position);
/* The same, waiting up to timeout_ms for an offer or the thread's end (0 when none came). */
int do_wait_current_block_info(BlockImageStatus *record, int *position, int timeout_ms);
int do_notify_send_CurrentBlock_done(void);
int eSCL_Notify_AllImgSentDone(int fd, int a, int b);

int do_init_wait_esclscan_sem(void);
int do_wait_action_esclscan_finish(void);
int do_set_action_esclscan_finish(void);

int escl_get_image_file2(char *name);
int escl_get_scanimageinfo(char **out, int *length, int job_id);
int escl_get_scanner_status(int fd, char **out, int *length);
int eSCL_GetScannerStatus(int fd);
int eSCL_GetScannerLastError(int fd);
int kez_inquire_scanner_status(int fd, int type, ScannerStatus *reply);

int escl_set_sigsegv_handler(void);
int unix_socket_connect(const char *path);

/* ---- accessors ------------------------------------------------------------------------------ */

int escl_getScanningJobID(void);
int escl_setScanningJobID(int id);
int escl_get_jobid(void);
int escl_is_scanthread_exist(void);
int escl_is_scanning(void);
int escl_is_scanning_sts_change(void);
int escl_setblockmode_fd(int fd);
int escl_is_blockmode(void);
int escl_is_duplex(void);
int escl_get_cancel_ok(void);
int escl_set_cancel_ok(int value);
int escl_set_scan_source(int source);
int escl_get_scan_resolution(void);
int escl_get_scan_paperheight(void);
int escl_get_resolution(void);
int escl_isPDF(void);
int escl_get_is_RJob(void);
int escl_get_image_file_type(void);
int escl_set_send_image_count(int count);
int escl_get_send_image_count(void);
int escl_get_scan_image_count(void);
int escl_get_scanning_job_status(void);
int setReservedJobs(int job_number);
int clearReservedJobs(void);

/* ---- reserve (stored) jobs ------------------------------------------------------------------ */

/* Web side. */
int escl_cancel_RJscan(int fd, int job_id);
int escl_RemoveRJPCList(int fd, int job_id);
int getIsReservedJobs(int fd);
int parse_ReserveScanJob_CheckTime(void);
int ChkRJlistNum(int fd);
int AddRJlistToKVC(int fd, int job_id, int time, const char *name, const char *pin);

/* Panel side. */
int eSCL_SetReserveJob_Panel(const char *name, int job_id);
int escl_ScanSetting_ReserveJob(int unused, int fd, int multipick_off, int job_id);
int scl_start_scan_ForRescl_start_scaneserveJob(int fd, int *image_fd);
int escl_CancelScan_ReserveJob(const char *name, int job_id, int button);
int eSCL_ReserveScanJob_CheckTime(const char *name, int job_id);
/* 0 when pin is the PIN the job was filed with (compared in constant time), else -1. */
int eSCL_ReserveJob_CheckPIN(int job_id, const char *pin);

/* Filed jobs. */
int parse_ReserveScanJob_delete(const char *name, int job_id);
int parse_ReserveScanJob_deleteByID(int job_id);
int parse_ReserveScanJob_Setting(const char *name, int job_id);

#ifdef __cplusplus
}
#endif

#endif
