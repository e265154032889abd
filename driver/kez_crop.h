/*
 * Crop, OCR and line-number hand-off to the user-space image program, and the deskew window
 * (kez_scanflow_dunmere_crop.c, kez_scanflow_dunmere_deskew.c).
 *
 * The records cross to user space as little-endian bytes at fixed offsets, several of them odd,
 * so they are kept as byte arrays and packed field by field, never as C structs.
 */
#ifndef KEZ_KEZ_CROP_H
#define KEZ_KEZ_CROP_H

#include <linux/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- record layouts: byte offsets and sizes */
#define KEZ_CROP_RECORD_SIZE    324
#define KEZ_CROP_EDGE_POINTS    8      /* at 0: x then y, 16-bit each */
#define KEZ_CROP_WINDOW_A       96     /* user: crop window words, 16-bit */
#define KEZ_CROP_WINDOW_B       98
#define KEZ_CROP_LINE_COUNT     100    /* queued: line count of the crop engine - 4 */
#define KEZ_CROP_RESULT         179    /* user: crop result code, 0 success */
#define KEZ_CROP_BUF2_BASE      192
#define KEZ_CROP_BUF2_LAYOUT    204
#define KEZ_CROP_WHOLE_PAGE     206
#define KEZ_CROP_PAGE_DONE      207    /* 1: the record closes a page; 0: part of a long page */
#define KEZ_CROP_IMAGE_MODE     208
#define KEZ_CROP_BG_RANGES      279    /* the background section boundaries, 16-bit each */
#define KEZ_CROP_START_POINTS   303    /* four signed 32-bit crop start points */
#define KEZ_CROP_FAKE_FIELDS    319    /* four 7-bit fields of the fake-edge check */
#define KEZ_CROP_FAKE_EDGE      323    /* last byte of the record */

#define KEZ_OCR_RECORD_SIZE     20
#define KEZ_OCR_BUF6_BASE       12
#define KEZ_OCR_ORIENTATION     18     /* user: orientation result 0 to 3 */
#define KEZ_OCR_PA_FLAGS        19     /* last byte: dark majority, blank page */

#define KEZ_FBCROP_RECORD_SIZE  18
#define KEZ_FBCROP_PAGE_LINES   2
#define KEZ_FBCROP_BUF1_BOTTOM  10
#define KEZ_FBCROP_BUF_LENGTH   14     /* last field, 4 bytes */

/* Names of the crop result codes 0 to 36 (byte KEZ_CROP_RESULT). */
#define KEZ_CROP_RESULT_CODES   37
extern const char *const CROP_ERROR_STR[KEZ_CROP_RESULT_CODES];

/* ---- crop and line-number queues, per side, 8-bit indices wrapping at 40 */
extern u8 iTopCropInfo_queue[KEZ_SIDE_QUEUE_LEN][KEZ_CROP_RECORD_SIZE];
extern u8 iBtmCropInfo_queue[KEZ_SIDE_QUEUE_LEN][KEZ_CROP_RECORD_SIZE];
extern u16 iTopLineNo_queue[KEZ_SIDE_QUEUE_LEN];
extern u16 iBtmLineNo_queue[KEZ_SIDE_QUEUE_LEN];
/* Crop start points of the last crop-done interrupt of each side. */
extern s32 SP_TOP_L_Y1, SP_TOP_L_Y2, SP_TOP_R_Y1, SP_TOP_R_Y2;
extern s32 SP_BTM_L_Y1, SP_BTM_L_Y2, SP_BTM_R_Y1, SP_BTM_R_Y2;
/* The crop record that user space sent back, while its deskew is programmed; else NULL. Set
 * and used with preemption off (the engine's processor has one core), so that a second caller
 * of the crop commands cannot replace it, and free it, in between. */
extern u8 *m_CropInfo;

/* Queues the side's crop measurement (0 top, 1 bottom) when its crop event is complete. */
void add_CropInfo_queue(u8 side);
/* The side's next crop line number (0 top, 1 bottom); an empty queue is reported and read on. */
u16 get_LineNo_queue(u8 side);

/* ---- deskew window */
#define KEZ_STRB_BD_WORDS 3    /* deferred end set: records 116, 140, 156 */
extern u32 mStrbBDInfo[KEZ_SIDE_QUEUE_LEN][KEZ_STRB_BD_WORDS];
extern u8 iTopCropResult_queue[KEZ_SIDE_QUEUE_LEN];
extern u8 iBtmCropResult_queue[KEZ_SIDE_QUEUE_LEN];

/* Programs the window of the side's page (0 top, 1 bottom): from m_CropInfo with with_crop 1,
 * from the side's next crop line number with 0. */
void cal_DeskewAngle(u8 side, u8 with_crop);

#ifdef __cplusplus
}
#endif

#endif
