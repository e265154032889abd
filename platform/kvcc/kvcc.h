/*
 * libkvcc: client library of the scanner-control protocol served by the main device program on
 * /tmp/gensock.socket (commands) and /tmp/gensock_img.socket (image blocks).
 *
 * Every call is one whole exchange on the descriptor it is given and holds that descriptor's
 * lock for the whole exchange, so several threads may share one descriptor. Partial reads and
 * writes are resumed until the whole record has passed; EINTR is retried; writes never raise
 * SIGPIPE.
 *
 * Results, unless a call says otherwise:
 *   -1            the exchange failed (bad argument, socket error, closed socket, bad reply);
 *   0             done;
 *   other values  the dwLastErr status code of the device's reply (KVCE_* of kez_records.h).
 * Calls that fill a ScannerStatus return 0 whenever the exchange succeeded: the device's status,
 * including any error code, is then in the record. On failure output records are left unchanged.
 *
 * Wire format (little-endian records of kez_records.h): the client writes a 16-byte
 * ActionCommand (signature 0x220); the device answers with a 32-byte ScannerStatus, or with a
 * 64-byte BlockImageStatus for operation 0x00. For operation 0x28 the client then reads
 * dwLength payload bytes; for 0x2A it then writes dwLength payload bytes; 0x12 and 0x14 carry no
 * payload. Every command is answered, and a client must read each answer (and the payload of
 * a read, which always has the announced length) to keep the stream in step. Each consumed
 * block record is acknowledged with a 4-byte integer 1 on the image socket, written by the
 * caller, not by this library. Both sockets accept every command.
 *
 * Commands of this library beyond the shared ones (0x12/2 status, 0x2A/12 gamma tables,
 * 0x2A/75 GammaStr, 0x14/6 stop, 0x00/4 block status, 0x00/7 cancel). The writes marked
 * "verdict" are answered a second time, after the payload, with a ScannerStatus whose dwLastErr
 * says whether the payload was accepted.
 *   0x2A / KVCC_SUB_SCANPARAM / 0         132-byte ScanParam (verdict)
 *   0x28 / KVCC_SUB_SCANPARAM / 0         132-byte ScanParam read back
 *   0x14 / KVCC_SUB_PICKMEDIA / 0         pick the first sheet
 *   0x14 / KVCC_SUB_STARTSCAN / mode      start the scan (mode 0 direct, 1 reserve job, 3 WS-Scan)
 *   0x14 / KVCC_SUB_BLOCKMODE / 0         deliver the started scan as image blocks
 *   0x14 / KVCC_SUB_OUTPROCESS_END / 0    the client has passed on all of the scan's output
 *   0x28 / KVCC_SUB_NVRAM / offset        NVRAM bytes read
 *   0x2A / KVCC_SUB_NVRAM / offset        NVRAM bytes written (verdict)
 *   0x28 / KVCC_SUB_RJLIST / selector     reserve-job list read (KVCC_RJ_SEL_*)
 *   0x2A / KVCC_SUB_RJLIST / operation    reserve-job entry added or removed (verdict)
 *   0x2A / KVCC_SUB_FWPACKAGE / image     firmware package for the image code (verdict)
 *   0x14 / KVCC_SUB_FACTORYDEFAULT / 0    restore the factory settings
 *   0x28 / KVCC_SUB_NETSERVER / kind      network-server record of a read kind (KVCC_NS_READ_*)
 *   0x2A / KVCC_SUB_NETSERVER / kind      network-server setting of a write kind (KVCC_NS_WRITE_*)
 *                                         (verdict)
 *   0x2A / KVCC_SUB_SLEEPTIME / 0         4-byte power-save time in minutes (verdict)
 *   0x2A / KVCC_SUB_AUTOOFFTIME / 0       4-byte auto-off time in minutes (verdict)
 *   0x2A / KVCC_SUB_LCDC / 0              4-byte panel language code (verdict)
 *   0x28 / KVCC_SUB_PARAMETER / kind      parameter record of a kind (KVCC_PARAM_*)
 *   0x2A / KVCC_SUB_PARAMETER / kind      parameter record of a kind, whole (verdict)
 *   0x28 / KVCC_SUB_PROFILE / kind        scan-profile store of a kind (KVCC_PROFILE_*)
 *   0x2A / KVCC_SUB_PROFILE / kind        scan-profile store of a kind, whole (verdict)
 *   0x2A / KVCC_SUB_PROFILE_CMD / command 4-byte profile index of a profile command (verdict)
 *   0x28 / KVCC_SUB_PCLIST / subcode      walk-up computer list read (KVCC_PC_SEL_*)
 *   0x2A / KVCC_SUB_PCLIST / operation    walk-up computer record added or removed (verdict)
 * The page-end ("dummy") record follows, without a command, the acknowledgement of the last block
 * of a page's last side on the image socket.
 */
#ifndef KEZ_PLATFORM_KVCC_H
#define KEZ_PLATFORM_KVCC_H

#include <stdint.h>

#include "common/kez_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fixed socket paths of the device program (mapped under $KEZ_ROOT by kvcc_connect). */
#define KVCC_CMD_SOCKET "/tmp/gensock.socket"
#define KVCC_IMG_SOCKET "/tmp/gensock_img.socket"

/* Private subcodes of this library's commands. */
#define KVCC_SUB_PICKMEDIA       3u
#define KVCC_SUB_BLOCKMODE       4u
#define KVCC_SUB_STARTSCAN       5u
#define KVCC_SUB_OUTPROCESS_END  9u
#define KVCC_SUB_FACTORYDEFAULT  10u
#define KVCC_SUB_SCANPARAM       33u
#define KVCC_SUB_NVRAM           64u
#define KVCC_SUB_RJLIST          65u
#define KVCC_SUB_FWPACKAGE       66u
#define KVCC_SUB_NETSERVER       67u
#define KVCC_SUB_SLEEPTIME       72u
#define KVCC_SUB_AUTOOFFTIME     73u
#define KVCC_SUB_LCDC            74u
#define KVCC_SUB_PARAMETER       77u
#define KVCC_SUB_PROFILE         78u
#define KVCC_SUB_PROFILE_CMD     79u
#define KVCC_SUB_PCLIST          69u

/* Start modes of kvcc_cmd_startscan. */
#define KVCC_START_DIRECT   0
#define KVCC_START_RESERVE  1
#define KVCC_START_WSSCAN   3

/* NVRAM image */
#define KVCC_NVRAM_SIZE       288
#define KVCC_NVRAM_UUID_OFF   241
#define KVCC_NVRAM_UUID_LEN   36
#define KVCC_NVRAM_SERIAL_OFF 25
#define KVCC_NVRAM_SERIAL_LEN 10

/* Reserve-job list: at most KVCC_RJ_MAX entries of KVCC_RJ_ENTRY_SIZE bytes. */
#define KVCC_RJ_MAX          5
#define KVCC_RJ_ENTRY_SIZE   332
#define KVCC_RJ_NAME_OFF     0   /* NUL-terminated, at most 295 characters */
#define KVCC_RJ_PIN_OFF      296 /* NUL-terminated, at most 15 characters */
#define KVCC_RJ_ID_OFF       312 /* 32-bit job id */
#define KVCC_RJ_TIME_OFF     316 /* 32-bit filing time, seconds since the epoch */
#define KVCC_RJ_SEL_COUNT    4   /* 4 bytes: the entry count */
#define KVCC_RJ_SEL_ENTRIES  5   /* count x 332 bytes */
#define KVCC_RJ_SEL_CURRENT  6   /* 8 bytes: {flag, job id} of the reserve job being scanned */
#define KVCC_RJ_OP_ADD       1
#define KVCC_RJ_OP_REMOVE    2

/* Walk-up computer list of the panel: at most KVCC_PC_MAX_NETWORK Network records and one USB
 * record of KVCC_PC_RECORD_SIZE bytes. */
#define KVCC_PC_RECORD_SIZE     4312
#define KVCC_PC_MAX_NETWORK     10
#define KVCC_PC_HOST_OFF        0    /* 256 bytes, NUL-terminated host name */
#define KVCC_PC_HOST_LEN        256
#define KVCC_PC_UUID_OFF        256  /* 128 bytes, NUL-terminated UUID text */
#define KVCC_PC_UUID_LEN        128
#define KVCC_PC_LINK_OFF        384  /* 32-bit: 1 Network, 0 USB */
#define KVCC_PC_SHORTCUTS_OFF   388  /* 32-bit: number of custom shortcuts */
#define KVCC_PC_SLOT_OFF        1764 /* 13 slots of 196 bytes: NUL-terminated custom shortcut names */
#define KVCC_PC_SLOT_LEN        196
#define KVCC_PC_SLOTS           13
#define KVCC_PC_SEL_COUNT       4    /* 4 bytes: the record count */
#define KVCC_PC_SEL_RECORDS     5    /* count x 4312 bytes */
#define KVCC_PC_SEL_NETWORK     7    /* 4 bytes: the Network record count, checked against the limit */
#define KVCC_PC_OP_ADD          1    /* a record of the same host and link replaces the old one */
#define KVCC_PC_OP_REMOVE       2    /* by the record's UUID */

/* Network server: every read kind delivers a record of KVCC_NS_RECORD_SIZE bytes. */
#define KVCC_NS_RECORD_SIZE      1384712
#define KVCC_NS_READ_CONFIG      0   /* configuration and status snapshot */
#define KVCC_NS_READ_ETH_STATS   1
#define KVCC_NS_READ_WIFI0_STATS 2
#define KVCC_NS_READ_WIFI1_STATS 3
#define KVCC_NS_READ_SCAN_LIST   4
#define KVCC_NS_READ_CLIENTS     5
#define KVCC_NS_READ_WPS_CANCEL  6
/* Only the device-program stand-in for tests: every write it received, in order: a 32-bit count,
 * then per write its kind, length and refusal code (32 bits each) and its data. */
#define KVCC_NS_READ_SIM_WRITES  99
#define KVCC_NS_WRITE_HOSTNAME   10  /* the hostname text, without terminator */
#define KVCC_NS_WRITE_ETH_POWER  11  /* 4-byte int, 1 on, 0 off */
#define KVCC_NS_WRITE_WIFI0_POWER 12
#define KVCC_NS_WRITE_WIFI1_POWER 13
#define KVCC_NS_WRITE_MESSAGE    14  /* a text message, without terminator */

/* Parameter records of the device program, by kind, with their sizes. */
#define KVCC_PARAM_TIME          2   /* time zones, clock and SNTP settings */
#define KVCC_PARAM_TIME_SIZE     3580
#define KVCC_PARAM_KIND3         3
#define KVCC_PARAM_KIND3_SIZE    1720
#define KVCC_PARAM_NETWORK       4   /* network settings (service name, switches) */
#define KVCC_PARAM_NETWORK_SIZE  212

/* Scan-profile stores of the device program, by kind, with their sizes: profiles of
 * KVCC_PROFILE_SIZE bytes (the predefined SharePoint jobs hold KVCC_PROFILE_SLOTS of them). */
#define KVCC_PROFILE_SIZE         5980
#define KVCC_PROFILE_SLOTS        20
#define KVCC_PROFILE_USB_DEFAULT  1     /* the send-to-USB default job */
#define KVCC_PROFILE_SP_DEFAULT   4     /* the SharePoint default job */
#define KVCC_PROFILE_SP_JOBS      25    /* the SharePoint predefined jobs, 119,600 bytes */
#define KVCC_PROFILE_SP_JOBS_SIZE (KVCC_PROFILE_SIZE * KVCC_PROFILE_SLOTS)
#define KVCC_PROFILE_TEST_RESULT  5566  /* 4 bytes, read only: the last destination test's code */
#define KVCC_PROFILE_CMD_TEST     1     /* test the destination of a predefined SharePoint job */

/* Opens a stream connection to the socket at the fixed path (KVCC_CMD_SOCKET or
 * KVCC_IMG_SOCKET), mapped through kez_path_c. Returns the descriptor, or -1. */
int kvcc_connect(const char *socket_path);

/* Connects a descriptor that kvcc_connect made to its socket again, under the same number (so
 * a handle given to a library stays valid); for a device program that restarted. 0, or -1 when
 * the device program does not accept (the descriptor is then left as it was). Every exchange of
 * this library does this itself when the device program has closed its end before the exchange,
 * and after an exchange that failed. */
int kvcc_reconnect(int fd);

/* Reconnects (as kvcc_reconnect) only when the device program has closed its end: 0 while the
 * connection is usable, -1 when it is gone and could not be opened again. */
int kvcc_revive(int fd);

/* Closes a descriptor that kvcc_connect made and forgets its path. */
int kvcc_close(int fd);

/* Status inquiry (0x12/2). 0 and the record filled with the scanner's current status, or -1 with
 * the record unchanged. */
int kvcc_inqury_status(int fd, ScannerStatus *status);

/* Gamma channel table for red, green or blue (0x2A/12, wDTQ 2, 3, 4): len bytes (510) of
 * host-order 16-bit entries, in force for the next scan. */
int kvcc_write_gamma_r(int fd, const uint16_t *table, int len);
int kvcc_write_gamma_g(int fd, const uint16_t *table, int len);
int kvcc_write_gamma_b(int fd, const uint16_t *table, int len);

/* Tone settings record (0x2A/75), len 10. */
int kvcc_write_gamma(int fd, const GammaStr *gamma, int len);

/* Scan parameters for the next scan. 0 when accepted, else the refusal code (0x8003 to 0x8007,
 * 0x800C), or -1. */
int kvcc_write_scan_param(int fd, const ScanParam *param);

/* The scan parameters in force, read back into param. */
int kvcc_read_scan_param(int fd, ScanParam *param);

/* Has the feeder pick the first sheet; the reply tells in wSensorStatus bit 1 whether paper was
 * there, and any feeder error in dwLastErr. */
int kvcc_cmd_pick_media(int fd, ScannerStatus *status);

/* Starts the scan with the written parameters (mode KVCC_START_*); the reply is in status,
 * dwLastErr 0x7006 when the start is rejected. */
int kvcc_cmd_startscan(int fd, ScannerStatus *status, int mode);

/* Asks for block delivery of the started scan; called once after a successful start. */
int kvcc_read_blockimage(int fd);

/* Called on the image socket before each block request; 0 while the descriptor is usable. */
int kvcc_scan_sync_cmd(int fd);

/* Block status request (0x00/4) on the image socket: waits for the next block's record (its file
 * is written before) and fills blk. The caller acknowledges the block with a 4-byte 1. */
int kvcc_scan_get_blkinfo(int fd, BlockImageStatus *blk);

/* Reads the page-end record the device sends after the acknowledgement of a page's last side:
 * byFlowStatus 4 no more paper, 2 next page; dwLastErr above 0x2000 an error. */
int kvcc_scan_get_dummyblkinfo(int fd, BlockImageStatus *blk);

/* End-of-side records that make one page for the scan parameters last written or read by this
 * process: 2 for the duplex modes 4, 7 and 12, else 1. */
int kvcc_reset_dummy_condition(void);

/* Stops the running scan (0x14/6); the device drops its undelivered blocks. Served on either
 * socket. */
int kvcc_cmd_stopscan(int fd, ScannerStatus *status);

/* Tells the device that the client has passed on all of the scan's output. */
int kvcc_cmd_outprocess_scan_end(int fd, ScannerStatus *status);

/* NVRAM image bytes [offset, offset + len) of the 288: read into image, or written from image
 * (the device also rewrites /datafs/nvram.bin). 0, or negative on failure. */
int kvcc_read_nvram(int fd, void *image, int offset, int len);
int kvcc_write_nvram(int fd, int offset, const void *image, int len);

/* Reserve-job list. Read: selector KVCC_RJ_SEL_*, at most size bytes into buf. Write: a
 * 332-byte entry, operation KVCC_RJ_OP_ADD (refused when the list is full) or KVCC_RJ_OP_REMOVE
 * (by the entry's job id). 0, the refusal code, or -1. */
int kvcc_read_H1_RJList(int fd, void *buf, int size, int selector);
int kvcc_write_H1_RJList(int fd, const void *entry, int operation);

/* Walk-up computer list. Read: subcode KVCC_PC_SEL_*, length bytes into buf (a record count
 * outside 0..KVCC_PC_MAX_NETWORK + 1 is the device's fault: the caller checks it before sizing a
 * read of the records). Write: a 4312-byte record, KVCC_PC_OP_ADD (refused when that link's room
 * is full) or KVCC_PC_OP_REMOVE. 0, or -1 when the exchange fails or the device refuses. */
int kvcc_read_H1_PCList(int fd, void *buf, int length, int subcode);
int kvcc_write_H1_PCList(int fd, const void *record, int operation);

/* Firmware package: length bytes of package for the firmware image code image_code (0..0xFFFF,
 * the code the USB updater's download command carries), handed to the device program, which
 * checks and burns it. 0 when accepted; -1 when the exchange fails or the device refuses it. */
int kvcc_write_fwpackage(int fd, const void *package, int length, int image_code);

/* Restores the device's factory settings. 0, or -1 when the exchange fails or the device
 * refuses. */
int kvcc_cmd_factorydefault(int fd);

/* Network server. Read: the record of a read kind into buf (length bytes, at most
 * KVCC_NS_RECORD_SIZE); write: length bytes of a write kind's data. 0, or -1 when the exchange
 * fails or the device refuses. */
int kvcc_read_NetworkServer(int fd, int kind, void *buf, int length);
int kvcc_write2_NetworkServer(int fd, int kind, const void *data, int length);

/* Panel settings, in force at once: the power-save and auto-off times in minutes (0 never;
 * negative minutes are refused before anything is sent) and the panel language code (a pointer
 * to its 32-bit value, len 4). 0, or -1 when the exchange fails or the device refuses. */
int kvcc_write_sleeptime(int fd, int minutes);
int kvcc_write_autoofftime(int fd, int minutes);
int kvcc_write_lcdc(int fd, const void *code, int len);

/* Parameter record of a kind (KVCC_PARAM_*): read into buf, or written whole from buf (length
 * bytes, the record's size). 0, or -1 when the exchange fails or the device refuses. */
int kvcc_read_h1_parameter(int fd, void *buf, int length, int kind);
int kvcc_write_h1_parameter(int fd, const void *buf, int length, int kind);

/* Scan-profile store of a kind (KVCC_PROFILE_*): read into buf (length bytes, at most the
 * store's size), or written whole from buf. Command: KVCC_PROFILE_CMD_TEST with the index of a
 * predefined job; the device's verdict goes to *result when result is not null. 0, or -1 when the
 * exchange fails or the device refuses. */
int kvcc_read_H1_profile(int fd, void *buf, int length, int kind);
int kvcc_write_H1_profile(int fd, const void *buf, int length, int kind);
int kvcc_cmd_H1_profile(int fd, int command, int index, int *result);

#ifdef __cplusplus
}
#endif

#endif /* KEZ_PLATFORM_KVCC_H */
