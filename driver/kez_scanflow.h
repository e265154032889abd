/*
 * Scan start and stop, the block-status ring with its hand-offs, and the buffer water marks
 * (kez_scanflow_dunmere_start.c, _records.c, _water.c). The scan check calls the per-tick
 * routines here from the 50 ms timer; commands 48 and 49 run in the caller's process.
 */
#ifndef KEZ_KEZ_SCANFLOW_H
#define KEZ_KEZ_SCANFLOW_H

#include <linux/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Motion and input results of a job (iScanMTMoveStatus, iScanInputDataStatus). */
#define KEZ_MOVE_NO_PROGRESS   0x62  /* no data into or out of buffer 4; the 5 s test end */
#define KEZ_MOVE_WATCHDOG      0x61
#define KEZ_MOVE_DOOR_OPEN     0x60
#define KEZ_MOVE_BYTECOUNT     0x5F
#define KEZ_MOVE_AFE_OVERFLOW  0x5A
#define KEZ_MOVE_OVER_SCAN     0x59
#define KEZ_MOVE_TOO_SHORT     0x57
#define KEZ_MOVE_PRESCAN_GREY  0x55
#define KEZ_MOVE_USB_UNPLUG    0x4D
#define KEZ_MOVE_USB_DMA       0x4E
#define KEZ_MOVE_USB_OTHER     0x4C
#define KEZ_INPUT_DONE         0x63

/* Line timing of the job, read at scan start. */
extern u16 ScanBaseTime;
extern u16 ScanLineTime;
/* Flags of the stop's idle list that no other part keeps yet. */
extern u8 iFunCheckPickJamCount;
extern u8 First_page_for_pickup;
extern u8 iUsbCancelScanFlag;
extern u8 iDC_TopWaterFlag;
extern u8 iDC_BottomWaterFlag;
extern u32 gdwRecordMotroStep;
extern u8 RunInTestForEJorPU;
extern u32 gFBMTStepPerLine;
extern u8 gFBCropState;

/* ---- scan start and stop (kez_scanflow_dunmere_start.c); commands 48, 49 and 192-197 are
 * declared with the command table (kez_stages.h) */
/* Launches the job of ScanMode and waits for its end; the job's result code. */
u32 Bsp_ScanStartFunc6Main(void);
void Bsp_ScanStartMain_FBScan(void);
void Bsp_ScanStartMain_SfMultiPageTopHeadScan(void);
void Bsp_ScanStartMain_SfMultiPageBottomHeadScan(void);
void Bsp_ScanStartMain_TopHeadFixedScan(void);
void Bsp_ScanStartMain_BottomHeadFixedScan(void);
void Bsp_ScanStartMain_DualHeadFixedScan(void);
/* Ends the background-detection output of a side (0 top, 1 bottom). */
void Bsp_StopOutputInfo4_BGDetect(u8 side);
/* Wakes the caller blocked in command 48 (flag first, then the queue). */
void kez_scanflow_wake_scan(void);

/* ---- block-status ring (kez_scanflow_dunmere_records.c), one call per timer tick */
/* The record writer and the hand-off of the tick: the data-rearrange pair in the
 * remove-dummy-image mode, otherwise the direct writer and USB hand-off. */
void kez_scanflow_block_records(void);
void kez_scanflow_write_bank_records(void);
void kez_scanflow_usb_handoff(void);
void DoWrBankInfoInDDRRearrange(void);
void DoCheckUsbStsAndSetImgBlockRearrange(void);
/* Fills the block-status template as a job's closing record with this code: the geometry
 * fields (+32 bank bytes, +40 ring size) set, the per-block fields cleared, +15 = 1. */
void kez_scanflow_fill_end_record(u32 code);
/* Copies the template whole into ring entry index. */
void kez_scanflow_put_record(u32 index);
/* The page-info entry (in the image buffer) of page n of the job: n mod 1024. */
u8 *kez_scanflow_page_info_entry(u32 n);

/* ---- water marks and free space (kez_scanflow_dunmere_water.c), once per tick each */
void DoHiLoWaterCheck(void);
void DoCheckFIFOandBufferFreeSpace(void);
u8 kez_scanflow_check_buf2_total_lines_for_overdram_scan(u8 side);

/* Toggles the side of a hand-off stream (0 crop/deskew, 1 page analysis, 2 OCR, 3 data
 * rearrange) in the alternating-head modes 4, 7 and 12; elsewhere nothing. */
void switchDeskewSide(u8 stream);

#ifdef __cplusplus
}
#endif

#endif
