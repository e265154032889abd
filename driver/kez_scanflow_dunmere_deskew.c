/*
 * Deskew window: the start set of image-pipeline registers, loaded before a page's lines
 * arrive and latched by strobe AC, and the end set, loaded once the page's end is known and
 * latched by strobe BD. Programmed from the scan window (kez_scanflow_set_dskstrb) or from the
 * crop record that user space computed (cal_DeskewAngle). Both heads share the window; the
 * side only selects offsets, queues and flags.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

u32 mStrbBDInfo[KEZ_SIDE_QUEUE_LEN][KEZ_STRB_BD_WORDS];
u8 iTopCropResult_queue[KEZ_SIDE_QUEUE_LEN];
u8 iBtmCropResult_queue[KEZ_SIDE_QUEUE_LEN];

/* ==========================================================================================
 * Registers of the window
 * ========================================================================================== */

#define DSK_STROBE      0x400
#define DSK_WIN         0x408
#define DSK_LAST_A      0x410   /* low: line end pixel; high: last line */
#define DSK_OFS         0x414
#define DSK_LAST_B      0x418
#define DSK_FIRST_PIXEL 0x420
#define DSK_FIRST_LINE  0x424
#define DSK_430         0x430
#define DSK_434         0x434
#define DSK_438         0x438
#define DSK_LAST_OUT    0x43C
#define DSK_OUT_PIXELS  0x504
#define DSK_508         0x508
#define DSK_534         0x534

#define LO16  0x0000FFFFu
#define HI16  0xFFFF0000u
#define BITS17 0x0001FFFFu
#define BITS18 0x0003FFFFu

static void dsk_w(u32 off, u32 mask, u32 v)
{
	asic_reg_w(IP_REG(off), mask, v);
}

/* A value that the window takes as a count: negative values are written as 0 rather than
 * wrapped into the field. */
static u32 dsk_count(s32 v)
{
	return v < 0 ? 0 : (u32)v;
}

static void dsk_strobe_ac(void)
{
	dsk_w(DSK_STROBE, 1u << 17, 1);
	dsk_w(DSK_STROBE, 1u << 15, 1);
}

static void dsk_strobe_bd(void)
{
	dsk_w(DSK_STROBE, 1u << 18, 1);
	dsk_w(DSK_STROBE, 1u << 16, 1);
}

/* The end set: last lines of the two line counters and the last output line. */
static void dsk_end(u32 last_a, u32 last_b, u32 last_out)
{
	dsk_w(DSK_LAST_B, HI16, last_b);
	dsk_w(DSK_LAST_A, HI16, last_a);
	dsk_w(DSK_LAST_OUT, BITS17, last_out);
}

/* ==========================================================================================
 * The window from a crop record
 * ========================================================================================== */

static u32 rec_get(const u8 *rec, u16 at, u8 size)
{
	u32 v = 0;

	while (size--)
		v = (v << 8) | rec[at + size];
	return v;
}

/* Crop-record words of the deskew window (little-endian at these offsets). */
#define REC_LAST_A   116
#define REC_LAST_B   140
#define REC_LAST_OUT 156
#define REC_PIXELS   164

/* The start set from the record, in the order the window takes it. */
static const struct {
	u16 reg;
	u32 mask;
	u16 at;
	u8 size;
} dsk_start_fields[] = {
	{ DSK_WIN, LO16, 96, 2 }, { DSK_WIN, HI16, 98, 2 },
	{ DSK_FIRST_PIXEL, BITS17, 120, 4 }, { DSK_FIRST_LINE, BITS17, 124, 4 },
	{ DSK_OFS, LO16, 128, 4 }, { DSK_OFS, HI16, 132, 4 },
	{ DSK_LAST_B, LO16, 136, 4 }, { DSK_LAST_A, LO16, 112, 4 },
	{ DSK_430, BITS17, 144, 4 }, { DSK_438, BITS17, 148, 4 }, { DSK_434, BITS17, 152, 4 },
	{ DSK_OUT_PIXELS, LO16, REC_PIXELS, 4 },
	{ DSK_508, BITS18, 168, 4 }, { DSK_534, BITS18, 172, 4 },
};

static void dsk_start_from(const u8 *rec)
{
	size_t i;

	for (i = 0; i < ARRAY_SIZE(dsk_start_fields); i++) {
		u32 v = rec_get(rec, dsk_start_fields[i].at, dsk_start_fields[i].size);

		if (dsk_start_fields[i].reg == DSK_OUT_PIXELS && m_ScaleInfo->byDoubleWidth)
			v *= 2;
		dsk_w(dsk_start_fields[i].reg, dsk_start_fields[i].mask, v);
	}
	ScanImagePipeLinePixel_Target = rec_get(rec, REC_PIXELS, 4);
}

static void dsk_end_from(const u8 *rec)
{
	dsk_end(rec_get(rec, REC_LAST_A, 4), rec_get(rec, REC_LAST_B, 4),
		rec_get(rec, REC_LAST_OUT, 4));
}

/* With page analysis the end set waits until the page-analysis stage has taken the one before:
 * loaded now when it has, else queued for the page-analysis hand-off. */
static void dsk_end_with_pa(const u8 *rec)
{
	if (READ_ONCE(bIsPAWrapperInitDone)) {
		dsk_end_from(rec);
		dsk_strobe_bd();
		WRITE_ONCE(bIsPAWrapperInitDone, 0);
		uSetStrbBDPageNum++;
	} else {
		u32 *e = mStrbBDInfo[iStrbBDInfo_queue_wr_ptr];

		e[0] = rec_get(rec, REC_LAST_A, 4);
		e[1] = rec_get(rec, REC_LAST_B, 4);
		e[2] = rec_get(rec, REC_LAST_OUT, 4);
		iStrbBDInfo_queue_wr_ptr = iStrbBDInfo_queue_wr_ptr + 1 >= KEZ_SIDE_QUEUE_LEN ?
			0 : iStrbBDInfo_queue_wr_ptr + 1;
	}
	uSetStrbACPageNum++;
}

/* The end set, strobe BD and one more page for the buffer-2 accounting. */
static void dsk_end_now(const u8 *rec)
{
	dsk_end_from(rec);
	dsk_strobe_bd();
	iBuf2WriteDoneNumber++;
}

/* The side's crop result goes to its result queue and the crop is reported finished. */
static void dsk_result(u8 side, const u8 *rec)
{
	u8 *queue = side ? iBtmCropResult_queue : iTopCropResult_queue;
	u8 *wr = side ? &iBtmCropResult_queue_wr_ptr : &iTopCropResult_queue_wr_ptr;

	queue[*wr] = rec[KEZ_CROP_RESULT];
	*wr = *wr + 1 >= KEZ_SIDE_QUEUE_LEN ? 0 : *wr + 1;
}

static void dsk_finish(u8 side)
{
	WRITE_ONCE(*(side ? &iCropCalFinish_BOTTOM : &iCropCalFinish_TOP), 1);
}

/* One record of a long page: the first loads the start, the closing one the end. */
static void dsk_long_page(u8 side, const u8 *rec)
{
	u8 *first = &first_crop_intr_flag[side ? 1 : 0];
	u8 *skip = side ? &bOverDRAMBtmSkipStrbBD : &bOverDRAMTopSkipStrbBD;

	if (!rec[KEZ_CROP_PAGE_DONE]) {
		*first = 1;
		if (!ImagePipelineTest_OVERLAY_DRAM_MANUALCROP) {
			dsk_start_from(rec);
			dsk_strobe_ac();
		}
		dsk_finish(side);
		return;
	}
	if (*first) {
		*first = 0;
		if (iIsWithPAProcess) {
			dsk_end_with_pa(rec);
		} else if (ImagePipelineTest_OVERLAY_DRAM_MANUALCROP) {
			if (!*skip)
				dsk_end_now(rec);
			*skip = 0;
		} else {
			dsk_end_now(rec);
		}
	} else if (iIsWithPAProcess) {
		dsk_end_with_pa(rec);
		dsk_start_from(rec);
		dsk_strobe_ac();
	} else {
		dsk_start_from(rec);
		dsk_end_now(rec);
		dsk_strobe_ac();
	}
	dsk_result(side, rec);
	dsk_finish(side);
}

static void dsk_from_crop(u8 side, const u8 *rec)
{
	if (ImagePipeline_LONG_PAGE_MODE_EN) {
		dsk_long_page(side, rec);
		return;
	}
	dsk_start_from(rec);
	if (iIsWithPAProcess)
		dsk_end_with_pa(rec);
	else
		dsk_end_now(rec);
	dsk_strobe_ac();
	dsk_result(side, rec);
	dsk_finish(side);
}

/* Without automatic cropping only the end moves: the page ends at the side's crop line. */
static void dsk_from_line_number(u8 side)
{
	s32 n = get_LineNo_queue(side);
	u32 last = ScanLineNumber_Target - 1;

	if (m_ScanInfo->byMiscOptions & KEZ_MISC_OVERSCAN)
		last += 2 * m_ScanInfo->byOverScanLines;
	dsk_end(last, last, dsk_count(n - (s32)ScanYOffsetLineNumber - 1));
	dsk_strobe_bd();
}

void cal_DeskewAngle(u8 side, u8 with_crop)
{
	if (!with_crop)
		dsk_from_line_number(side);
	else if (m_CropInfo)
		dsk_from_crop(side, m_CropInfo);
}

/* ==========================================================================================
 * The window from the scan window
 * ========================================================================================== */

/* Full line width by resolution and the factor of the reference mark on the flatbed. */
static const struct {
	u16 dpi;
	u32 width;
	u32 mark_scale;
} dsk_line_widths[] = {
	{ 1200, 10368, 4 }, { 600, 5184, 2 }, { 300, 2592, 1 },
};

void kez_scanflow_set_dskstrb(u8 side)
{
	u32 W = 0, M = 0, F, E, w = m_ScanInfo->ScanWindow.xExtent;
	u32 x = ScanXOffsetPixelNumber, last = ScanLineNumber_Target - 1;
	size_t i;

	for (i = 0; i < ARRAY_SIZE(dsk_line_widths); i++) {
		if (dsk_line_widths[i].dpi != ScanXResolution)
			continue;
		W = dsk_line_widths[i].width;
		M = ScanMode ? iBtm_XOffset : iRefMarkPosX * dsk_line_widths[i].mark_scale;
	}
	/* x + w >= W, without overflowing for any window the record may hold */
	if (w >= W || x >= W - w) {
		F = 0;
		E = W;
	} else {
		E = w - 1;
		F = !side ? iTop_XOffset + x : dsk_count((s32)(W - w) - (s32)M - (s32)x);
	}

	dsk_w(DSK_FIRST_PIXEL, BITS17, F);
	if (!ImagePipeline_AUTO_DESKEW) {
		dsk_w(DSK_FIRST_LINE, BITS17, ScanMode ? ScanYOffsetLineNumber : 0);
		dsk_w(DSK_OFS, LO16, 0);
		dsk_w(DSK_OFS, HI16, 0);
		dsk_w(DSK_LAST_B, LO16, E);
		dsk_w(DSK_LAST_A, LO16, E);
		dsk_w(DSK_LAST_B, HI16, last);
		dsk_w(DSK_LAST_A, HI16, last);
		dsk_w(DSK_430, BITS17, 0);
		dsk_w(DSK_438, BITS17, 0);
		dsk_w(DSK_434, BITS17, w - 1);
		dsk_w(DSK_LAST_OUT, BITS17, last);
		dsk_w(DSK_OUT_PIXELS, LO16, ScanImagePipeLinePixel_Target);
		dsk_strobe_bd();
		dsk_strobe_ac();
		return;
	}

	/* With automatic deskew the end follows from the page's crop record. */
	dsk_w(DSK_FIRST_LINE, BITS17, ImagePipelineTest_CARRIER_SHEET_SCAN ?
	      iCarrierSheet_YOffset : ScanYOffsetLineNumber);
	dsk_w(DSK_OFS, LO16, 0);
	dsk_w(DSK_OFS, HI16, 0);
	dsk_w(DSK_LAST_B, LO16, w - 1);
	dsk_w(DSK_LAST_A, LO16, w - 1);
	dsk_w(DSK_430, BITS17, 0);
	dsk_w(DSK_438, BITS17, -(u32)ScanYOffsetLineNumber);
	dsk_w(DSK_434, BITS17, w - 1);
	if (!ImagePipeline_AUTO_CROPPING)
		dsk_w(DSK_OUT_PIXELS, LO16, ScanImagePipeLinePixel_Target);
	if (ImagePipelineTest_OVERLAY_DRAM_MANUALCROP) {
		u32 h = m_ScanInfo->ScanWindow.yExtent - 1;

		if (m_ScanInfo->byMiscOptions & KEZ_MISC_OVERSCAN)
			h += 2 * m_ScanInfo->byOverScanLines;
		dsk_w(DSK_OUT_PIXELS, LO16, ScanImagePipeLinePixel_Target);
		dsk_w(DSK_LAST_B, HI16, h);
		dsk_w(DSK_LAST_A, HI16, h);
		dsk_w(DSK_LAST_OUT, BITS17, h);
	}
	dsk_strobe_ac();
}
