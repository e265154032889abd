/*
 * Image buffer plan (command 33) and buffer placement (command 38): how many lines the buffers
 * of a scan hold, its water marks and pacing switches, and where in image_buf each buffer lies.
 *
 * Command 38 places every buffer once without touching the engine and checks the layout; only a
 * layout whose buffers all lie inside the per-scan region of image_buf, and do not overlap, is
 * programmed. Anything else would let the engine write past the image buffer, so the job is
 * refused instead.
 */
#include <linux/kernel.h>
#include <linux/math64.h>
#include <mach/kez_platform.h>

#include "kez_imagepipe.h"

/* Sizes the buffers of a scan, then lays them end to end in image_buf and programs their
   addresses. kez_imagepipe_buffer_create_manager tries plans from roomiest to tightest and leaves
   line counts, water marks and switches in globals, which the placement turns into bytes.
   kez_imagepipe_USBBufferAddr runs the placement once without register writes and, if the layout
   passes, repeats the first part with writes. kez_imagepipe_set_sorter_addr and
   kez_imagepipe_buffer_control then repeat the rest, in that order, since each part starts where
   the one before ended. The scan settings and line-length registers must stay unchanged between
   these calls, or the programmed layout is not the one that was checked. */
#define KEZ_MIB (1u << 20)
/* Start of the per-scan region, behind the fixed areas of image_buf. */
#define KEZ_SCAN_REGION 0x800000u
#define KEZ_LINE_1200 10368u
/* Buffer 2 inside buffer 4 at 1200 dpi with the whole-page flag: 144 lines of 10,368 bytes. */
#define KEZ_BUF2_IN_BUF4 0x16C800u

/* Buffer 2's size in units of six lines, the same number that goes to register 0x1F4. The dry pass
   sets it too. */
u32 iBuf2TotalUnitNum;
/* Set when a page needs more than 65535 lines. The manager clears it on entry and its return value
   does not report the refusal, so this flag has to be read after the plan has run. */
u8 kez_buffer_plan_refused;

/* ==========================================================================================
 * Quantities the plan and the placement share
 * ========================================================================================== */

u32 kezbsp_min_multiple_value(u32 a, u32 b)
{
	/* Rounds a up to a multiple of b: 2550 and 64 give 2613 / 64 = 40, times 64 = 2560. b must not
	   be 0, and a + b - 1 must fit 32 bits. */
	return (a + b - 1) / b * b;
}

/* 0 only for the single-side feeder codes. */
u8 kez_imagepipe_is_duplex_scanjob(void)
{
	return KEZ_IN(m_ScanInfo->dwADF, 5, 6, 8, 9, 13, 14) ? 0 : 1;
}

static int kez_dual_head_mode(void)
{
	return MODE_IS(4, 12, 7);
}

static int kez_calibration_job(void)
{
	return JOB_IS(80, 170);
}

static u32 kez_ch(void)
{
	return ImagePipeline_BUF2_ONE_CH ? 1 : 3;
}

/* Buffer-3 line width. */
static u32 kez_w(void)
{
	/* Resolutions other than 600, 1200 dpi included, get the narrow width here, so the 1200 dpi
	   placements use KEZ_LINE_1200 instead. */
	return ScanXResolution == 600 ? 5184 : 2592;
}

/* Channel factor of buffer 4. */
static u32 kez_k4(void)
{
	if (JOB_IS(91, 101, 111, 121, 131, 141, 151, 161, 165, 166))
		return 1;
	if (JOB_IS(1, 11))
		return 2;
	return 3;
}

static int kez_dummy_image_case(void)
{
	/* In this case the bank ring's reserve comes from kez_dummy_reserve, and the fine tuning
	   leaves the plan alone. */
	return ImagePipelineTest_REMOVE_DUMMY_IMG_EN && JOB_IS(141, 161, 166) &&
	       ImagePipeline_XS_RATIO <= 100;
}

/* Page-length tables by class: 600 dpi, other resolutions. */
static const u32 kez_lp[3][2] = { { 9000, 4500 }, { 22200, 11100 }, { 76200, 38100 } };
/* The least lines a page takes. kez_page_room measures memory in tenths of this length, and
   kez_short_page_lines takes it as the scan's line count. */
static const u32 kez_lmin[3][2] = { { 8400, 4200 }, { 20400, 10200 }, { 73200, 36600 } };
static const u32 kez_long_dual[3][2] = { { 9000, 4500 }, { 22200, 11100 }, { 76200, 38100 } };
static const u32 kez_dummy_reserve[3][2] = { { 10 * KEZ_MIB, 4 * KEZ_MIB },
					     { 20 * KEZ_MIB, 8 * KEZ_MIB },
					     { 58 * KEZ_MIB, 16 * KEZ_MIB } };
/* Long-page output reserve: [600 dpi?][job 101?][class]. */
static const u32 kez_long_reserve[2][2][3] = {
	{ { 0x1200000, 0x2800000, 0x8000000 }, { 0x800000, 0x1000000, 0x2C00000 } },
	{ { 0x3E00000, 0x9600000, 0x1FA00000 }, { 0x1600000, 0x3400000, 0xAA00000 } },
};

static u32 kez_class(void)
{
	/* Paper classes 1 to 3 become rows 0 to 2; another value falls back to the first row, so the
	   tables are not read out of bounds. */
	return paperHeightType >= 1 && paperHeightType <= 3 ? paperHeightType - 1u : 0;
}

static u32 kez_res_col(void)
{
	return ScanXResolution == 600 ? 0 : 1;
}

static u32 kez_table(const u32 t[3][2])
{
	return t[kez_class()][kez_res_col()];
}

/* Lines of buffer 4: a whole page plus 60, such as 9060 at 600 dpi in the first class, or a strip
   chosen by job. */
static u32 kez_n4(int whole)
{
	if (whole)
		return kez_table(kez_lp) + 60;
	if (ScannerProcessImage == 11)
		return 768;
	return ScannerProcessImage == 71 ? 96 : 576;
}

/* ==========================================================================================
 * Plan
 * ========================================================================================== */

struct kez_room {
	/* Byte totals that compete for image_buf: s1 is buffer 1 of one side, s3 and s4 are buffers 3
	   and 4. They are 64-bit because the products can pass 4 GiB. */
	u64 s1, s3, s4;
	/* p64 is the line rounded to 64 pixels and lmin the shortest page in lines. r_bytes is
	   normally the 10 MiB kept for the bank ring; in the dummy-image case it shrinks to a few KiB
	   and m_bytes holds the ring's reserve. */
	u32 p64, lmin, r_bytes, m_bytes;
};

/* Sets the five bank-ring values together so that no plan leaves one behind from an earlier scan. */
static void kez_set_buf5(u32 banks, u32 high, u32 low, u8 full, u8 jam)
{
	iImgBk4BankIndexNum = banks;
	iBuf5HighWaterVal = high;
	iBuf5LowWaterVal = low;
	bEnBuf5FullCtl = full;
	bEnBuf5FullCtl_Jam = jam;
}

static void kez_buf2_unpaced(void)
{
	bEnBuf2FullCtl = 0;
	iBuf2HighWaterVal = 0;
	iBuf2LowWaterVal = 0;
}

/* Whether a whole page of buffer 2 fits beside the other buffers; sets the page-mode results. */
static int kez_page_room(const struct kez_room *q, u32 a, int dual)
{
	u32 sides = dual ? 2 : 1, r, first, unit;
	/* Works in signed 64 bits, with 8 MiB taken off for the fixed areas in front of the scan
	   region, so a shortage shows as a negative number. */
	s64 avail = ((s64)image_buf_size - 8) * KEZ_MIB - (s64)(sides * q->s1) - (s64)q->s3 -
		    (s64)q->s4 - q->r_bytes - q->m_bytes;
	u64 line_bytes = (u64)sides * q->p64 * kez_ch();
	u64 lines;

	/* A negative remainder is no room, never a huge unsigned one; a line of no pixels (or of
	 * more bytes than a divisor holds) has no whole page either, and must not divide by 0. */
	if (avail <= 0 || line_bytes == 0 || line_bytes > 0xFFFFFFFFULL)
		return 0;
	lines = div_u64((u64)avail, (u32)line_bytes);
	if (lines < q->lmin)
		return 0;
	/* r is the room in tenths of a page, capped at 16 pages: 9000 lines with lmin 4200 give 90000
	   / 4200 = 21. Less than 1.1 pages is turned down, because the water marks need space above
	   one page. */
	lines = div_u64(lines * 10, q->lmin);
	r = lines > 160 ? 160 : (u32)lines;
	if (r == 10)
		return 0;
	/* The low mark is one page and the high mark lies just below the full buffer, in six-line
	   units. With lmin 4200 the buffer is 4620 lines or 770 units, the high mark 733 and the low
	   mark 700. */
	if (r == 11) {
		first = q->lmin * 11 / 10;
		unit = first / 6;
		iBuf2HighWaterVal = unit * 100 / 105;
		iBuf2LowWaterVal = unit * 100 / 110;
	} else if (r < 30) {
		/* The high mark is a tenth of a page below full. For r = 21 and lmin 4200 that is 8820
		   lines or 1470 units, with marks at 1400 and 700. */
		first = q->lmin * r / 10;
		unit = first / 6;
		iBuf2HighWaterVal = unit * (r - 1) / r;
		iBuf2LowWaterVal = unit * 10 / r;
	} else {
		/* From three pages on, the buffer is cut to whole pages and the high mark lies one page
		   below full: r = 47 becomes 40, giving 2800 units with marks at 2100 and 700. */
		if (r < 160)
			r = r / 10 * 10;
		first = q->lmin * r / 10;
		unit = first / 6;
		iBuf2HighWaterVal = unit * (r - 10) / r;
		iBuf2LowWaterVal = unit * 10 / r;
	}
	iBuf2FirstPageLineNum = first;
	iBuf2LastPageLineNum = dual ? first : 0;
	/* The dummy-image case counts its banks from m_bytes, because its r_bytes of a few KiB would
	   shift down to 0 banks. Otherwise 10 MiB gives five banks times a. */
	if (kez_dummy_image_case())
		kez_set_buf5(a * (q->m_bytes >> 20), 0, 0, 0, 0);
	else
		kez_set_buf5(a * (q->r_bytes >> 21), 0, 0, 0, 0);
	/* Buffer 2 paces the feed in this plan, which also makes the fine tuning return 0. */
	bEnBuf2FullCtl = 1;
	return 1;
}

/* Switches the scan to long-page mode once a plan has settled on it.
   ImagePipeline_LONG_PAGE_MODE_EN makes kez_place_buffers take the long method below 1200 dpi and
   keeps kez_short_page_lines from setting ScanLineNumber. The plans read several of these flags,
   so they must finish their tests before calling this. */
void kez_imagepipe_modify_scaninfo_for_long_page_mode(void)
{
	ImagePipeline_AUTO_COLOR_DETECTION = 0;
	ImagePipeline_AUTO_BLANK_PAGE = 0;
	ImagePipeline_AUTO_ORIENTATION = 0;
	ImagePipeline_AUTO_THRESHOLD = 0;
	ImagePipeline_YS_ROTATEMODE = 0;
	ImagePipeline_BUFFER4_WHOLE_PAGE = 0;
	iIsWithPAProcess = 0;
	ImagePipelineTest_NEW_FAKE_EDGE_EN = 0;
	ImagePipelineTest_NEW_FIX_STREAKLINE_EN = 0;
	ImagePipelineTest_DETECT_STREAKLINE_EP_EN = 0;
	ImagePipeline_YS_ROTATEMODE_B = 4;
	ImagePipeline_AUTO_CROPPING = 1;
	ImagePipeline_AUTO_DESKEW = 1;
	ImagePipeline_LONG_PAGE_MODE_EN = 1;
	ImagePipelineTest_OVERLAY_DRAM_MANUALCROP = 1;
	/* The caller gets the record back and sees what long-page mode forced. */
	m_ScanInfo->dwImageProcess |= (1u << 19) | (1u << 23) | (1u << 8);
	m_ScanInfo->dwImageProcess &= ~((1u << 18) | (1u << 20) | (1u << 22) | (1u << 24));
	m_ScanInfo->dwPipelineTestBits |= (1u << 2) | (1u << 16);
	m_ScanInfo->dwPipelineTestBits &= ~((1u << 6) | (1u << 7) | (1u << 8));
}

/* Gives memory the plan left over to the bank ring and returns the MiB added, 0 when nothing
   changed. It applies to plans where the ring paces the scan and buffer 2 does not. It reads the
   globals the plan has just written, so it must run last. */
u32 kez_imagepipe_buffer_create_fine_tune_method(u32 a)
{
	u32 sides = kez_imagepipe_is_duplex_scanjob() ? 2 : 1, p = ScanImagePipeLinePixel, x;
	s64 free;

	if (JOB_IS(210, 211, 212, 223, 240, 241) || ScannerProcessImage > 170 ||
	    MODE_IS(7, 8, 9) || kez_dummy_image_case())
		return 0;
	if (bEnBuf2FullCtl != 0 || bEnBuf5FullCtl != 1 || bEnBuf5FullCtl_Jam != 0)
		return 0;
	/* Recomputes the remainder from the final line counts, with 10 MiB held back. A bank counts as
	   2 MiB when a is 1 and as half a MiB otherwise. */
	free = ((s64)image_buf_size - 10) * KEZ_MIB -
	       (s64)sides * p * ScanInChannelNum * 2 * iImgBuffer1LineNumber -
	       (s64)kezbsp_min_multiple_value(p, 64) * kez_ch() *
		       ((u64)iBuf2FirstPageLineNum + iBuf2LastPageLineNum) -
	       (s64)kez_w() * iBuf3LineNum * kez_ch() -
	       (s64)kezbsp_min_multiple_value(p, 128) * kez_k4() * iBuf4LineNum -
	       (s64)iImgBk4BankIndexNum * (a == 1 ? 2 * KEZ_MIB : KEZ_MIB / 2);
	/* A negative remainder is nothing left. */
	if (free < (s64)KEZ_MIB)
		return 0;
	/* At most 100 MiB is handed out, in steps of 2 MiB. With 37 MiB free and a = 1, x is 18: the
	   ring gains 18 banks, the high mark rises by 288, which is 8 per MiB, and 36 is returned. */
	x = free >= 100 * (s64)KEZ_MIB ? 100 : (u32)(free >> 20);
	x /= 2;
	iImgBk4BankIndexNum += a * x;
	iBuf5HighWaterVal += 16 * x;
	printk("\n\n kez_imagepipe_buffer_create_fine_tune_method( %d ) \n\n", 2 * x);
	return 2 * x;
}

static void kez_long_page_common(void)
{
	iFirstCropINTRTriggerPos = 120;
	iBuf3LineNum = 112;
	bEnScanPageByPageMode = 1;
	kez_buf2_unpaced();
}

/* The fixed plans of the common machine set-ups; 1 when one was taken. */
static int kez_fixed_plan(u32 a, int dual)
{
	u32 ddr = kernel_ddr_size >> 20, cls = paperHeightType;
	int plain = dual && !ImagePipeline_BUF2_ONE_CH && !ImagePipeline_BUFFER4_WHOLE_PAGE;

	if (ScannerProcessImage > 170 || !plain)
		return 0;
	if (ddr == 256 && ScanXResolution == 600 && cls == 1) {
		iImgBuffer1LineNumber = 120;
		kez_long_page_common();
		iBuf2FirstPageLineNum = 9600;
		iBuf2LastPageLineNum = 600;
		kez_set_buf5(a * (ScannerProcessImage == 71 ? 18 : 15), 64, 16 / a, 0, 1);
		iMotorJamLineVal = 9000;
	} else if (ddr > 511 && ScanXResolution == 300 && cls == 3) {
		kez_long_page_common();
		iBuf2FirstPageLineNum = 38100;
		iBuf2LastPageLineNum = 8400;
		kez_set_buf5(a * 15, 224, 16 / a, 0, 1);
		iMotorJamLineVal = 38100;
	} else if (ddr > 511 && ScanXResolution == 600 && cls == 1 &&
		   !ImagePipeline_AUTO_CROPPING) {
		/* This set-up turns page-by-page mode off again after the shared settings turned it on, so
		   the order of the two statements matters. Its 31 banks paced at 488 and 480 fit the rule
		   of 8 marks per MiB for a 62 MiB ring. */
		kez_long_page_common();
		bEnScanPageByPageMode = 0;
		iBuf2FirstPageLineNum = 13200;
		iBuf2LastPageLineNum = 4200;
		kez_set_buf5(a * 31, 488, 480, 1, 0);
		iMotorJamLineVal = 9000;
	} else {
		return 0;
	}
	iBuf4LineNum = kez_n4(0);
	/* Comes after the tests above, because it sets ImagePipeline_AUTO_CROPPING, which the last
	   set-up requires to be off. */
	kez_imagepipe_modify_scaninfo_for_long_page_mode();
	return 1;
}

/* Long-page mode: a page is handed on in pieces; 0 when even that has no room. */
static int kez_long_page_plan(struct kez_room *q, u32 a, int dual)
{
	u32 res = ScanXResolution, ch = kez_ch(), d;
	s64 b = ((s64)image_buf_size - 8) * KEZ_MIB - (s64)(dual ? 2 : 1) * (s64)q->s1 -
		(s64)q->s4 - (s64)ch * 112 * kez_w();

	if (dual) {
		iBuf2FirstPageLineNum = kez_table(kez_long_dual);
		/* The second side gets 28 inches of lines for the longest class and three inches
		   otherwise: 8400 or 900 lines at 300 dpi. */
		iBuf2LastPageLineNum = (paperHeightType == 3 ? 28 : 3) * res;
	} else {
		iBuf2FirstPageLineNum = 3 * res;
	}
	b -= (s64)q->p64 * ch *
	     ((u64)iBuf2FirstPageLineNum + (dual ? iBuf2LastPageLineNum : 0));
	if (b <= 0)
		return 0;

	if (kez_dummy_image_case()) {
		u32 m = q->m_bytes >> 20;

		if (b < (s64)q->m_bytes + q->r_bytes)
			return 0;
		/* Here the marks count 4 per MiB: a 4 MiB reserve gives 12 and 8. Ring pacing is on up to
		   14 MiB. */
		kez_set_buf5(a * m, (m - 1) * 4, (m - 2) * 4, m <= 14, 0);
	} else {
		/* The full reserve gives marks one and two MiB below its end, 8 per MiB: 18 MiB yields
		   nine banks times a, a high mark of 136 and a low mark of 128. With less room a 10 MiB
		   ring is taken with the jam variant of the control, and under 10 MiB the plan fails. */
		d = kez_long_reserve[res == 600][ScannerProcessImage == 101][kez_class()];
		if (b >= (s64)d)
			kez_set_buf5(a * (d >> 21), ((d >> 20) - 1) * 8, ((d >> 20) - 2) * 8, 1, 0);
		else if (b >= 10 * (s64)KEZ_MIB)
			kez_set_buf5(a * 5, 72, 16 / a, 0, 1);
		else
			return 0;
	}
	/* Must precede the next statement, which reads bEnBuf2FullCtl; a value left from an earlier
	   scan would otherwise decide the single-side mode. */
	kez_buf2_unpaced();
	bEnScanPageByPageMode = dual || (!bEnBuf2FullCtl && !bEnBuf5FullCtl && !bEnBuf5FullCtl_Jam);
	iFirstCropINTRTriggerPos = 120;
	iBuf3LineNum = 112;
	kez_imagepipe_modify_scaninfo_for_long_page_mode();
	return 1;
}

/* Not enough memory for long-page mode: a three-inch buffer 2 that paces the feed. */
static void kez_fallback_plan(u32 a, u32 n4)
{
	u32 res = ScanXResolution;

	iBuf2FirstPageLineNum = 3 * res;
	iBuf2LastPageLineNum = 3 * res;
	iBuf3LineNum = 160;
	iBuf4LineNum = n4;
	iBuf2HighWaterVal = iBuf2FirstPageLineNum / 6 * 2 / 3;
	iBuf2LowWaterVal = iBuf2FirstPageLineNum / 18;
	iMotorJamLineVal = res;
	kez_set_buf5(a * 5, 0, 0, 0, 0);
	bEnScanPageByPageMode = 0;
	bEnBuf2FullCtl = 1;
}

/* A short page's line count; the engine's line counts are 16-bit, so a longer page is refused
 * at intake rather than cut. */
static void kez_short_page_lines(void)
{
	/* The limit matters at 600 dpi in the longest class, where 73200 lines exceed 65535.
	   ScanLineNumber then keeps its old value and the refusal flag is set. */
	u32 lines;

	if (JOB_IS(80, 170, 210, 211, 212, 223, 240, 241) || MODE_IS(0, 7, 8, 9) ||
	    ImagePipeline_LONG_PAGE_MODE_EN)
		return;
	lines = kez_table(kez_lmin);
	/* Overscan is added at both ends of the page, hence twice. */
	if (m_ScanInfo->byMiscOptions & (1u << 3))
		lines += 2u * m_ScanInfo->byOverScanLines;
	if (lines > 0xFFFF) {
		kez_buffer_plan_refused = 1;
		return;
	}
	ScanLineNumber = lines;
}

/* Tries a fixed plan, whole-page buffering, whole-page buffering with a small buffer 4, long-page
   mode, and at last the fallback. Scan parameters must be set beforehand, and the plan may change
   them. Returns the MiB the fine tuning added to the bank ring. */
u32 kez_imagepipe_buffer_create_manager(u32 a)
{
	int dual = kez_imagepipe_is_duplex_scanjob();
	u32 p = ScanImagePipeLinePixel, ch = kez_ch(), n4;
	struct kez_room q;

	kez_buffer_plan_refused = 0;
	/* a is a divisor in several plans and a factor of the bank count, so 0 must not reach them. */
	if (a == 0)
		a = 1;
	if (kez_fixed_plan(a, dual))
		return kez_imagepipe_buffer_create_fine_tune_method(a);

	q.p64 = kezbsp_min_multiple_value(p, 64);
	q.lmin = ScannerProcessImage > 170 ? 240 : kez_table(kez_lmin);
	q.s1 = (u64)ScanInChannelNum * iImgBuffer1LineNumber * p * 2;
	q.s3 = (u64)ch * 160 * kez_w();
	q.r_bytes = 10 * KEZ_MIB;
	q.m_bytes = 0;
	if (kez_dummy_image_case()) {
		q.r_bytes = ScanXResolution == 600 ? 0x5800 : 0x3000;
		q.m_bytes = kez_table(kez_dummy_reserve);
	}
	n4 = kez_n4(ImagePipeline_BUFFER4_WHOLE_PAGE);
	q.s4 = (u64)kezbsp_min_multiple_value(p, 128) * kez_k4() * n4;

	if (kez_page_room(&q, a, dual)) {
		bEnScanPageByPageMode = 0;
		iBuf3LineNum = 160;
		iBuf4LineNum = n4;
	} else {
		/* Shrinking buffer 4 to a strip frees memory for buffer 2. The retry makes sense only if
		   buffer 4 held a whole page; otherwise the same sums would fail again. */
		if (ImagePipeline_BUFFER4_WHOLE_PAGE) {
			n4 = kez_n4(0);
			q.s4 = (u64)kezbsp_min_multiple_value(p, 128) * kez_k4() * n4;
		}
		if (ImagePipeline_BUFFER4_WHOLE_PAGE && kez_page_room(&q, a, dual)) {
			bEnScanPageByPageMode = 0;
			iBuf3LineNum = 160;
			iBuf4LineNum = n4;
			/* The price of the small buffer 4 is that the functions relying on a whole page are
			   switched off, both in the pipeline flags and in the caller's record. */
			ImagePipeline_AUTO_COLOR_DETECTION = 0;
			ImagePipeline_AUTO_BLANK_PAGE = 0;
			ImagePipeline_AUTO_ORIENTATION = 0;
			ImagePipeline_AUTO_THRESHOLD = 0;
			ImagePipeline_BUFFER4_WHOLE_PAGE = 0;
			iIsWithPAProcess = 0;
			ImagePipeline_YS_ROTATEMODE = 0;
			ImagePipeline_YS_ROTATEMODE_B = 4;
			m_ScanInfo->dwImageProcess &= ~((1u << 18) | (1u << 20) | (1u << 22) |
							(1u << 24));
		} else if (kez_long_page_plan(&q, a, dual)) {
			iBuf4LineNum = n4;
		} else {
			/* Returns early so that the motor-jam limit of one inch set by the fallback is not
			   replaced by the page length below. */
			kez_fallback_plan(a, n4);
			return kez_imagepipe_buffer_create_fine_tune_method(a);
		}
	}
	iMotorJamLineVal = kez_table(kez_lp);
	kez_short_page_lines();
	return kez_imagepipe_buffer_create_fine_tune_method(a);
}

/* ==========================================================================================
 * Placement
 * ========================================================================================== */

/* While kez_buf_dry is set the placement only computes the buffer variables. */
static int kez_buf_dry;
/* A buffer size that does not fit 32 bits: the layout cannot be programmed. */
static int kez_buf_too_big;

/* Placement writes go through here so that the same code serves the dry pass and the real one.
   Register reads are not held back, so the line-length registers must already be valid in the dry
   pass. */
static void kez_bufreg(u32 off, u32 mask, u32 value)
{
	if (!kez_buf_dry)
		ip_field(off, mask, value);
}

static void kez_bufaddr(u32 off, u32 offset)
{
	kez_bufreg(off, 0x3FFFFFFF, KEZ_DRAM_WORD(offset));
}

/* Clamps an oversized value and raises kez_buf_too_big, which makes the layout check fail, so a
   wrapped small size cannot pass as a fitting buffer. */
static u32 kez_bytes(u64 v)
{
	if (v > 0xFFFFFFFFull) {
		kez_buf_too_big = 1;
		return 0xFFFFFFFFu;
	}
	return (u32)v;
}

/* The end is exclusive: the next buffer may start exactly there. */
static void kez_place(u32 *base, u32 *end, u32 *size, u32 at, u64 bytes)
{
	*base = at;
	*size = kez_bytes(bytes);
	*end = kez_bytes((u64)at + *size);
}

static u32 kez_ip_read(u32 off, u32 mask)
{
	return asic_reg_r(IP_REG(off), mask);
}

/* Buffer-4 line length as the engine computes it from the scale stage. */
static u32 kez_buf4_line(void)
{
	return kez_ip_read(0x500, 0xFFFF00);
}

/* Writes both sides directly rather than through kez_bufreg, so it takes no part in the dry pass.
   Each offset is cut to eight bits so that it cannot spill into its neighbour's field. */
void kez_imagepipe_set_sorter(void)
{
	u32 side;

	for (side = 0; side <= KEZ_BOTTOM; side += KEZ_BOTTOM) {
		ip_field(0x040 + side, 0xFC0, 0);
		ip_field(0x044 + side, 0xFFFFFFFF,
			 (RGBOffset & 0xFF) | (EOOffset & 0xFF) << 8 | (S2S3Offset & 0xFF) << 16 |
			 (S3S1Offset & 0xFF) << 24);
		ip_field(0x040 + side, 1u << 19, iSODataLength);
		ip_field(0x048 + side, 0x3FFFFFFF, iSOChannelSize);
	}
}

/* Bytes of the 32-line output buffer behind the bank ring, in 32 bits: a 16-bit cut of a
 * rotated page's line could make it 0. */
static u32 kez_32line_output_bytes(void)
{
	/* A line is one byte per pixel, one bit per pixel or three bytes per pixel, depending on the
	   job. For 2560 pixels, 32 lines take 81920, 12288 or 245760 bytes; the one-bit line of 320
	   bytes is first rounded to 384. */
	u64 v = kezbsp_min_multiple_value(XscaleB_LinePixel, 128);

	if (JOB_IS(91, 101))
		return kez_bytes(32 * v);
	if (JOB_IS(131, 141, 151, 161, 165, 166))
		return kez_bytes(32 * (u64)kezbsp_min_multiple_value((u32)v / 8, 128));
	return kez_bytes(32 * (u64)kezbsp_min_multiple_value(kez_bytes(3 * v), 128));
}

static u32 kez_ring_bytes(void)
{
	return kez_bytes((u64)iImgBk4BankIndexNum * iImgBk4OneBankByteNum);
}

/* Places the bank ring at the start of the scan region. Without the host's buffer 7 the ring is
   buffer 5; with it the ring is buffer 7 and buffer 5 becomes the 32-line output buffer behind it.
   The sorter then starts at buffer 5's end in either case. */
static void kez_place_usb(void)
{
	HostUseBuffer7 = ImagePipelineTest_REMOVE_DUMMY_IMG_EN ? 1 : 0;
	if (!HostUseBuffer7) {
		IMAGE_USB_BUFFER_STARTADDR = KEZ_SCAN_REGION;
		kez_place(&iBuf5BaseAddr, &iBuf5EndAddr, &iBuf5Size, KEZ_SCAN_REGION,
			  kez_ring_bytes());
		kez_bufaddr(0x540, iBuf5BaseAddr);
		kez_bufaddr(0x544, iBuf5EndAddr);
		kez_bufaddr(0x548, iBuf5EndAddr);
		kez_bufreg(0x5B0, 1u << 31, 0);
		iBuf7BaseAddr = 0;
		iBuf7EndAddr = 0;
		iBuf7Size = 0;
		return;
	}
	iBuf7BaseAddr = 0;
	iBuf7EndAddr = 0;
	iBuf7Size = 0;
	if (ScanMode == 0 && ScanXResolution == 1200 && ImagePipeline_BUFFER4_WHOLE_PAGE) {
		/* The bank ring is placed by buffer control. */
		kez_place(&iBuf5BaseAddr, &iBuf5EndAddr, &iBuf5Size, KEZ_SCAN_REGION,
			  kez_32line_output_bytes());
	} else {
		IMAGE_USB_BUFFER_STARTADDR = KEZ_SCAN_REGION;
		kez_place(&iBuf7BaseAddr, &iBuf7EndAddr, &iBuf7Size, KEZ_SCAN_REGION,
			  kez_ring_bytes());
		kez_bufaddr(0x5B0, iBuf7BaseAddr);
		kez_bufaddr(0x5B4, iBuf7EndAddr);
		kez_bufaddr(0x548, iBuf7EndAddr);
		kez_place(&iBuf5BaseAddr, &iBuf5EndAddr, &iBuf5Size, iBuf7EndAddr,
			  kez_32line_output_bytes());
	}
	kez_bufaddr(0x540, iBuf5BaseAddr);
	kez_bufaddr(0x544, iBuf5EndAddr);
	kez_bufreg(0x5B0, 1u << 31, 1);
}

/* The sorter's plane addresses of one side: one plane, or three of iSOChannelSize words. */
static void kez_sorter_side(u32 side, u32 base, int one_plane)
{
	u32 i, addr;

	kez_bufreg(0x040 + side, 0x30, one_plane ? 3 : 0);
	/* All twelve address registers are written, with 0 for unused planes, so that no address from
	   an earlier scan stays in them. iSOChannelSize counts words, hence the factor 4. */
	for (i = 0; i < 12; i++) {
		addr = 0;
		if (i == 0 || (!one_plane && i < 3))
			addr = KEZ_DRAM_WORD(base + 4 * i * iSOChannelSize);
		kez_bufreg(0x04C + 4 * i + side, 0x3FFFFFFF, addr);
	}
}

static void kez_place_sorter(void)
{
	u64 size = (u64)iSOChannelSize * 4 * ScanImageSorterChannelNum;

	/* Outside the dual-head modes both sides share one area, and equal base addresses are what
	   tells kez_layout_sound to count it once. */
	kez_place(&iBuf1BaseAddr, &iBuf1EndAddr, &iBuf1Size, iBuf5EndAddr, size);
	if (kez_dual_head_mode())
		kez_place(&iBuf1BaseAddrBottom, &iBuf1EndAddrBottom, &iBuf1SizeBottom,
			  iBuf1EndAddr, size);
	else
		kez_place(&iBuf1BaseAddrBottom, &iBuf1EndAddrBottom, &iBuf1SizeBottom,
			  iBuf1BaseAddr, size);

	if (JOB_IS(210, 211, 212, 223) && ImagePipeline_CHANNEL_DROP_OUT_MODE) {
		kez_sorter_side(0, iBuf1BaseAddr, 1);
		if (kez_bottom_side_mode())
			kez_sorter_side(KEZ_BOTTOM, iBuf1BaseAddrBottom, 1);
	} else {
		if (!MODE_IS(0, 6, 9, 14))
			kez_sorter_side(0, iBuf1BaseAddr, ScanType == 2);
		if (!MODE_IS(5, 13, 8))
			kez_sorter_side(KEZ_BOTTOM, iBuf1BaseAddrBottom, ScanType == 2);
	}
	kez_bufreg(0x040, 0xFF000000, iSOOffsetAll);
}

/* Buffer 2 of each side; in the dual-head modes the two sides follow each other. */
static void kez_place_buf2(u32 top_bytes, u32 bottom_bytes, int bottom_first, u32 units)
{
	u32 at = iBuf1EndAddrBottom;

	kez_bufreg(0x1F4, 0xFFFFF, units);
	iBuf2TotalUnitNum = units;
	if (!kez_dual_head_mode()) {
		kez_place(&iBuf2BaseAddr, &iBuf2EndAddr, &iBuf2Size, at, top_bytes);
		iBuf2BaseAddrBottom = iBuf2BaseAddr;
		iBuf2EndAddrBottom = iBuf2EndAddr;
		iBuf2SizeBottom = iBuf2Size;
	} else if (bottom_first) {
		kez_place(&iBuf2BaseAddrBottom, &iBuf2EndAddrBottom, &iBuf2SizeBottom, at,
			  bottom_bytes);
		kez_place(&iBuf2BaseAddr, &iBuf2EndAddr, &iBuf2Size, iBuf2EndAddrBottom, top_bytes);
	} else {
		kez_place(&iBuf2BaseAddr, &iBuf2EndAddr, &iBuf2Size, at, top_bytes);
		kez_place(&iBuf2BaseAddrBottom, &iBuf2EndAddrBottom, &iBuf2SizeBottom, iBuf2EndAddr,
			  bottom_bytes);
	}
	kez_bufaddr(0x1F0, iBuf2BaseAddr);
	kez_bufaddr(0x3F0, iBuf2BaseAddrBottom);
}

static u32 kez_buf2_end(void)
{
	/* Either side can come last, depending on bottom_first, so buffer 3 has to start behind the
	   larger end. */
	return iBuf2EndAddr > iBuf2EndAddrBottom ? iBuf2EndAddr : iBuf2EndAddrBottom;
}

static void kez_place_buf3(u32 at, u32 units, u32 width)
{
	/* A unit here is 16 lines, so the planned 160 or 112 lines become 10 or 7 units. */
	kez_place(&iBuf3BaseAddr, &iBuf3EndAddr, &iBuf3Size, at,
		  (u64)kez_ch() * width * units * 16);
	kez_bufreg(0x440, 0xBFFFFFFF, (1u << 31) | (KEZ_DRAM_WORD(at) & 0x3FFFFFFF));
	kez_bufreg(0x444, 0x7FFFF, units);
	kez_bufreg(0x448, 0xFFFF, width);
}

static void kez_place_buf4(u32 units, u32 line)
{
	/* A unit here is six lines, as in buffer 2. Buffer 3 must already be placed, since its end is
	   the start address. */
	kez_place(&iBuf4BaseAddr, &iBuf4EndAddr, &iBuf4Size, iBuf3EndAddr,
		  (u64)line * units * 6 * kez_k4());
	kez_bufaddr(0x51C, iBuf4BaseAddr);
	kez_bufreg(0x520, 0xFFFFF, units);
}

static void kez_no_buf6(void)
{
	iBuf6BaseAddr = 0;
	iBuf6EndAddr = 0;
	iBuf6Size = 0;
	kez_bufreg(0x550, 0x3FFFFFFF, 0);
}

static void kez_place_buf6(u32 at, u32 units, u32 line_pixels)
{
	/* One bit per pixel, with lines rounded to 128 bytes: 2560 pixels take 384 bytes. With 701
	   units that is 4212 lines, or 1617408 bytes, six lines more than the units alone. */
	u32 len = kezbsp_min_multiple_value(line_pixels >> 3, 128);

	if (!ImagePipeline_AUTO_ORIENTATION) {
		kez_no_buf6();
		return;
	}
	kez_place(&iBuf6BaseAddr, &iBuf6EndAddr, &iBuf6Size, at, (u64)len * (6ull * units + 6));
	kez_bufaddr(0x550, iBuf6BaseAddr);
}

static u32 kez_at_least(u32 v, u32 min)
{
	/* A calibration job gets 0 even though a minimum is given; the empty buffer is then left out
	   of the layout check. */
	if (kez_calibration_job())
		return 0;
	return v < min ? min : v;
}

static u32 kez_double_width(void)
{
	return m_ScaleInfo && m_ScaleInfo->byDoubleWidth;
}

/* Buffer-3 width with auto cropping. */
static u32 kez_crop_width(void)
{
	u32 w = ScanXResolution == 1200 ? KEZ_LINE_1200 : ScanXResolution == 600 ? 5184 : 2592;

	return kezbsp_min_multiple_value(w, 32);
}

void kez_imagepipe_buffer_create_method_normal(void)
{
	u32 l = kez_ip_read(0x0C8, 0x1FFFF), l2 = kezbsp_min_multiple_value(l, 64) & 0xFFFF;
	u32 units, bytes;

	kez_bufreg(0x1EC, 0xFFFF, ImagePipeline_AUTO_CROPPING ? kez_w() : l);
	units = kez_at_least(iBuf2FirstPageLineNum / 6, 32);
	if (kez_dual_head_mode() && JOB_IS(240, 250))
		units = 40;
	/* Six lines per unit in each channel: one plane or three, as kez_ch tells. */
	bytes = kez_bytes((u64)kez_ch() * l2 * 6 * units);
	kez_place_buf2(bytes, bytes, 0, units);
	kez_place_buf3(kez_buf2_end(), kez_calibration_job() ? 0 : iBuf3LineNum / 16,
		       ImagePipeline_AUTO_CROPPING ? kez_crop_width() : ScanImagePipeLinePixel);
	kez_place_buf4(kez_at_least(iBuf4LineNum / 6, 16),
		       kezbsp_min_multiple_value(kez_buf4_line(), 128));
	/* The last unit takes the lines that the division by six drops. */
	units = kez_calibration_job() ? 0 :
		ScanLineNumber_Target / 6 * (kez_double_width() ? 2 : 1) + 1;
	kez_place_buf6(iBuf4EndAddr, units, kez_buf4_line());
}

void kez_imagepipe_buffer_create_method_long(void)
{
	u32 l = kez_ip_read(0x0C8, 0x1FFFF), l2 = kezbsp_min_multiple_value(l, 64) & 0xFFFF;
	u32 ch = kez_ch(), units;

	kez_bufreg(0x1EC, 0xFFFF, kez_w());
	if (kez_imagepipe_is_duplex_scanjob()) {
		u32 unit_bytes, last_bytes;

		units = iBuf2FirstPageLineNum / 6;
		unit_bytes = kez_bytes((u64)ch * l2 * 6 * units);
		last_bytes = kez_bytes((u64)ch * l2 * iBuf2LastPageLineNum);
		/* The side that ScanOrder 0 or another order favours gets the first-page size, and in
		   dual-head modes it is placed behind the smaller buffer. */
		if (ImagePipeline_SCAN_ORDER == 0)
			kez_place_buf2(unit_bytes, last_bytes, 1, units);
		else
			kez_place_buf2(last_bytes, unit_bytes, 0, units);
	} else {
		units = kez_at_least(iBuf2FirstPageLineNum / 6, 32);
		kez_place_buf2(kez_bytes((u64)ch * l2 * 6 * units), 0, 0, units);
	}
	kez_place_buf3(kez_buf2_end(), iBuf3LineNum / 16, kez_w());
	kez_place_buf4(iBuf4LineNum / 6, kezbsp_min_multiple_value(kez_buf4_line(), 128));
	kez_no_buf6();
}

/* 1200 dpi, whole page: buffer 2 lies inside buffer 4. */
static void kez_place_1200_whole_page(void)
{
	u32 l4 = kezbsp_min_multiple_value(kez_buf4_line(), 128);
	u32 l2 = kezbsp_min_multiple_value(kez_ip_read(0x2C8, 0x1FFFF), 64);

	kez_place(&iBuf4BaseAddr, &iBuf4EndAddr, &iBuf4Size, iBuf1EndAddrBottom,
		  (u64)l4 * 18 * 2341);
	kez_bufaddr(0x51C, iBuf4BaseAddr);
	kez_bufreg(0x520, 0xFFFFF, 2341);
	kez_place(&iBuf2BaseAddr, &iBuf2EndAddr, &iBuf2Size,
		  kez_bytes((u64)iBuf4BaseAddr + KEZ_BUF2_IN_BUF4), (u64)l2 * 18 * 2341);
	iBuf2BaseAddrBottom = iBuf2BaseAddr;
	iBuf2EndAddrBottom = iBuf2EndAddr;
	iBuf2SizeBottom = iBuf2Size;
	kez_bufreg(0x1EC, 0xFFFF, KEZ_LINE_1200);
	kez_bufaddr(0x1F0, iBuf2BaseAddr);
	kez_bufaddr(0x3F0, iBuf2BaseAddr);
	kez_bufreg(0x1F4, 0xFFFFF, 2341);
	iBuf2TotalUnitNum = 2341;
	kez_place_buf3(iBuf2EndAddr, 10, KEZ_LINE_1200);
	kez_place_buf6(iBuf3EndAddr, ScanLineNumber / 6 + 1, kez_ip_read(0x0C8, 0x1FFFF));
	if (HostUseBuffer7) {
		kez_place(&iBuf7BaseAddr, &iBuf7EndAddr, &iBuf7Size, iBuf1EndAddrBottom,
			  kez_ring_bytes());
		IMAGE_USB_BUFFER_STARTADDR = iBuf7BaseAddr;
		kez_bufaddr(0x5B0, iBuf7BaseAddr);
		kez_bufaddr(0x5B4, iBuf7EndAddr);
		kez_bufaddr(0x548, iBuf7EndAddr);
	}
}

/* 1200 dpi with the host's buffer 7: buffer 2 at the bank ring's start. */
static void kez_place_1200_host_buffer7(void)
{
	u32 l2 = kezbsp_min_multiple_value(kez_ip_read(0x2C8, 0x1FFFF), 64);
	u32 l4 = kezbsp_min_multiple_value(kez_buf4_line(), 128);
	u32 bytes = kez_bytes((u64)l2 * 18 * 2341);

	kez_place(&iBuf2BaseAddr, &iBuf2EndAddr, &iBuf2Size, IMAGE_USB_BUFFER_STARTADDR, bytes);
	iBuf2BaseAddrBottom = iBuf2BaseAddr;
	iBuf2EndAddrBottom = iBuf2EndAddr;
	iBuf2SizeBottom = iBuf2Size;
	kez_bufaddr(0x1F0, iBuf2BaseAddr);
	kez_bufaddr(0x3F0, iBuf2BaseAddr);
	kez_bufreg(0x1EC, 0xFFFF, KEZ_LINE_1200);
	kez_bufreg(0x1F4, 0xFFFFF, 2341);
	iBuf2TotalUnitNum = 2341;
	kez_place_buf3(iBuf1EndAddrBottom, 10, KEZ_LINE_1200);
	/* Buffer 4 is a strip of 16 units, or 96 lines; the factor 18 is six lines times three
	   channels. */
	kez_place(&iBuf4BaseAddr, &iBuf4EndAddr, &iBuf4Size, iBuf3EndAddr, (u64)l4 * 18 * 16);
	kez_bufaddr(0x51C, iBuf4BaseAddr);
	kez_bufreg(0x520, 0xFFFFF, 16);
	kez_place_buf6(iBuf4EndAddr, ScanLineNumber / 6 + 1, kez_ip_read(0x0C8, 0x1FFFF));
}

static void kez_place_1200_by_mode(void)
{
	int bottom_line = !MODE_IS(4, 12, 7, 5, 13, 8), one = ImagePipeline_BUF2_ONE_CH;
	u32 lp = kez_ip_read(bottom_line ? 0x2C8 : 0x0C8, 0x1FFFF);
	u32 l2 = kezbsp_min_multiple_value(lp, 64), units, bytes, b6;

	kez_bufreg(0x1EC, 0xFFFF, ImagePipeline_AUTO_CROPPING ? KEZ_LINE_1200 : lp);
	/* With three channels a side in a dual-head mode gets half the units of a single-head scan, so
	   both arrangements take the same total: 2 x 2800 equals 5600. A double-width scan has fewer
	   units. */
	if (kez_dual_head_mode())
		units = kez_double_width() ? 2100 : one ? 7000 : 2800;
	else
		units = kez_double_width() ? 4200 : one ? 11200 : 5600;
	units = kez_at_least(units, 32);
	bytes = kez_bytes((u64)l2 * units * (one ? 6 : 18));
	kez_place_buf2(bytes, bytes, 0, units);
	units = kez_calibration_job() ? 0 : ImagePipeline_LONG_PAGE_MODE_EN ? 7 : 10;
	kez_place_buf3(kez_buf2_end(), units,
		       ImagePipeline_AUTO_CROPPING ? KEZ_LINE_1200 : ScanImagePipeLinePixel);
	if (ScannerProcessImage == 11)
		units = 3500;
	else if (one)
		units = 10000;
	else
		units = ScannerProcessImage == 71 ? 16 : 96;
	kez_place_buf4(kez_at_least(units, 16), kezbsp_min_multiple_value(kez_buf4_line(), 128));
	b6 = kez_calibration_job() ? 0 : ScanLineNumber / 6 * (kez_double_width() ? 2 : 1) + 1;
	kez_place_buf6(iBuf4EndAddr, b6, kez_buf4_line());
}

/* Both passes choose the method here from the same flags; the 1200 dpi methods use fixed unit
   counts in place of the plan's buffer-2 lines. */
static void kez_place_buffers(void)
{
	if (ScanXResolution != 1200) {
		if (!ImagePipeline_LONG_PAGE_MODE_EN) {
			kez_imagepipe_buffer_create_method_normal();
			return;
		}
		kez_imagepipe_buffer_create_method_long();
		/* Skipped in the dry pass, because register 0x1F4 would still hold the previous scan's
		   unit count there. */
		if (ImagePipelineTest_OVERLAY_DRAM_MANUALCROP && !kez_buf_dry) {
			u32 target = ScanLineNumber_Target + ScanYOffsetLineNumber;

			if (m_ScanInfo->byMiscOptions & (1u << 3))
				target += 2u * m_ScanInfo->byOverScanLines;
			uOverDRAMBuffer2Uint = kez_ip_read(0x1F4, 0xFFFFF);
			uOverDRAMTargetUnit = target / 6;
		}
	} else if (ImagePipeline_BUFFER4_WHOLE_PAGE) {
		kez_place_1200_whole_page();
	} else if (HostUseBuffer7) {
		kez_place_1200_host_buffer7();
	} else {
		kez_place_1200_by_mode();
	}
}

/* ==========================================================================================
 * Layout check and the steps of command 38
 * ========================================================================================== */

struct kez_span {
	u32 base, size;
	u8 buf2, buf4;
};

static int kez_inside(const struct kez_span *in, const struct kez_span *out)
{
	/* The sums are 64-bit, since a base plus a size can pass 32 bits. */
	return in->base >= out->base && (u64)in->base + in->size <= (u64)out->base + out->size;
}

/* Whether every placed buffer lies in [0x800000, image_buf_size MiB) apart from the others;
 * only buffer 2 inside buffer 4 at 1200 dpi shares its bytes. */
static int kez_layout_sound(void)
{
	struct kez_span s[9];
	u64 limit = (u64)image_buf_size << 20;
	int n = 0, i, j;

/* An entry is written first and kept only if its size is not 0, so unused buffers and a bottom
   side that shares the top's area drop out. The nine uses match the nine elements of s. */
#define KEZ_SPAN(b, sz, is2, is4) \
	do { \
		s[n].base = (b); \
		s[n].size = (sz); \
		s[n].buf2 = (is2); \
		s[n].buf4 = (is4); \
		if (s[n].size) \
			n++; \
	} while (0)
	KEZ_SPAN(iBuf7BaseAddr, HostUseBuffer7 ? iBuf7Size : 0, 0, 0);
	KEZ_SPAN(iBuf5BaseAddr, iBuf5Size, 0, 0);
	KEZ_SPAN(iBuf1BaseAddr, iBuf1Size, 0, 0);
	KEZ_SPAN(iBuf1BaseAddrBottom, iBuf1BaseAddrBottom == iBuf1BaseAddr ? 0 : iBuf1SizeBottom,
		 0, 0);
	KEZ_SPAN(iBuf2BaseAddr, iBuf2Size, 1, 0);
	KEZ_SPAN(iBuf2BaseAddrBottom, iBuf2BaseAddrBottom == iBuf2BaseAddr ? 0 : iBuf2SizeBottom,
		 1, 0);
	KEZ_SPAN(iBuf3BaseAddr, iBuf3Size, 0, 0);
	KEZ_SPAN(iBuf4BaseAddr, iBuf4Size, 0, 1);
	KEZ_SPAN(iBuf6BaseAddr, iBuf6Size, 0, 0);
#undef KEZ_SPAN

	if (kez_buf_too_big)
		return 0;
	for (i = 0; i < n; i++) {
		if (s[i].base < KEZ_SCAN_REGION || (u64)s[i].base + s[i].size > limit)
			return 0;
		for (j = i + 1; j < n; j++) {
			/* Two buffers are apart when one starts at or after the other's end, so neighbours
			   that touch are accepted. */
			if ((u64)s[i].base >= (u64)s[j].base + s[j].size ||
			    (u64)s[j].base >= (u64)s[i].base + s[i].size)
				continue;
			if (ScanXResolution == 1200 && s[i].buf2 && s[j].buf4 &&
			    kez_inside(&s[i], &s[j]))
				continue;
			if (ScanXResolution == 1200 && s[j].buf2 && s[i].buf4 &&
			    kez_inside(&s[j], &s[i]))
				continue;
			return 0;
		}
	}
	return 1;
}

/* Keeps an earlier scan's addresses out of the check, and leaves no usable-looking layout behind
   after a refusal. */
static void kez_buffer_vars_clear(void)
{
	iBuf1BaseAddr = iBuf1EndAddr = iBuf1Size = 0;
	iBuf1BaseAddrBottom = iBuf1EndAddrBottom = iBuf1SizeBottom = 0;
	iBuf2BaseAddr = iBuf2EndAddr = iBuf2Size = 0;
	iBuf2BaseAddrBottom = iBuf2EndAddrBottom = iBuf2SizeBottom = 0;
	iBuf3BaseAddr = iBuf3EndAddr = iBuf3Size = 0;
	iBuf4BaseAddr = iBuf4EndAddr = iBuf4Size = 0;
	iBuf5BaseAddr = iBuf5EndAddr = iBuf5Size = 0;
	iBuf6BaseAddr = iBuf6EndAddr = iBuf6Size = 0;
	iBuf7BaseAddr = iBuf7EndAddr = iBuf7Size = 0;
}

/*
 * The first step that writes a buffer register: the whole layout is placed without writes and
 * checked first; a layout the engine would overrun is refused and command 38 stops.
 */
void kez_imagepipe_USBBufferAddr(void)
{
	/* The dry pass holds back register writes but still changes this variable, so it is saved and
	   put back on refusal. */
	u32 ring_start = IMAGE_USB_BUFFER_STARTADDR;

	kez_buffer_vars_clear();
	kez_buf_too_big = 0;
	kez_buf_dry = 1;
	kez_place_usb();
	kez_place_sorter();
	kez_place_buffers();
	kez_buf_dry = 0;
	if (!kez_layout_sound()) {
		/* The refusal is reported through this variable because the function returns nothing; no
		   buffer register has been written at this point. */
		uScanParamRefusal = KVCE_PARAM_ERR;
		printk(KERN_INFO "f:error-ImagePipeSetting: the image buffers do not fit the "
		       "image buffer of %u MiB (%u dpi, mode %u, job %u)\n", image_buf_size,
		       ScanXResolution, ScanMode, ScannerProcessImage);
		IMAGE_USB_BUFFER_STARTADDR = ring_start;
		kez_buffer_vars_clear();
		return;
	}
	/* The real pass starts here with the ring and output buffer. The other variables still hold
	   the checked values from the dry pass. */
	kez_place_usb();
}

/* Needs iBuf5EndAddr from kez_imagepipe_USBBufferAddr as its start, and sets the buffer-1 end from
   which kez_imagepipe_buffer_control continues. */
void kez_imagepipe_set_sorter_addr(void)
{
	kez_place_sorter();
}

/* Last step of the real pass: it writes the registers of the remaining buffers, and must run after
   a layout was accepted, since it makes no check of its own. */
void kez_imagepipe_buffer_control(void)
{
	kez_place_buffers();
}
