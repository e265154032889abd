/*
 * Auto-mode and page-analysis hand-offs of the scan supervisor's tick: the crop, orientation
 * and page-analysis events the image interrupt counts are turned into work, one step per tick.
 * Crop results are queued and deskewed (directly, or after the user-space image program has
 * computed the crop), crop and OCR calculations are requested one at a time through Dx_queue,
 * the page analysis is read and judged, and each page's data-rearrange command word goes to
 * the engine once its results are known.
 *
 * Runs in the 50 ms timer with no lock, beside the rearrange hand-off of the block records
 * (same context) and the crop and OCR commands (process context), which write the finish
 * flags and results with one store each. Anything not ready is left for the next tick.
 */
#include <linux/kernel.h>
#include <asm/unaligned.h>

#include "kezbsp.h"
#include "kez_imagepipe.h"

#define KEZ_EVENT_ORIENTATION 0x10000u
#define KEZ_EVENT_TOP_CROP    0x20000u
#define KEZ_EVENT_BTM_CROP    0x40000u
#define KEZ_EVENT_PAGE_ANALYSIS 0x80000u

#define DSK_STROBE        0x400u
#define DSK_BUSY          (1u << 12)
#define PA_MARGIN         0x470u
#define PA_THRESHOLD_CTRL 0x47Cu
#define PA_TAKEN          (1u << 28)
#define PA_HISTOGRAM      0x498u
#define PA_BOX_X          0x4B0u
#define PA_BOX_Y          0x4B4u
#define PA_THRESHOLD      0x560u
#define DR_COMMAND        0x58Cu
#define DR_INPUT_FULL     (1u << 4)
#define CROP_LONG_PAGE    (1u << 6)   /* +0x800 / +0xA00: the current long page continues */

#define KEZ_HISTOGRAM_BINS 256
#define KEZ_BUSY_REPORT_TICKS 20

/* Data-rearrange command flags of a page: the plain word, and the words that colour-detection
 * modes 1 and 0x10 (and job 166 with the automatic threshold) ask for a page without colour. */
#define DR_WORD           0x100u
#define DR_WORD_TO_BW     0x2100u
#define DR_WORD_TO_GREY   0x1100u

/* ==========================================================================================
 * The two sides
 * ========================================================================================== */

struct kez_am_side {
	u8 side;                        /* 0 top, 1 bottom, as the crop and deskew calls take it */
	u32 reg;                        /* 0 or KEZ_BOTTOM: the crop engine's register group */
	const char *name;               /* "TOP" or "BTM", as the messages name the side */
	u32 crop_event;                 /* first-page release of the side's crop event */
	u8 *crop_done, *page_enable, *page_done;
	s32 *progress;
	u8 *crop_start, *crop_finish, *ocr_start, *ocr_finish, *ocr_result;
	u8 (*crop)[KEZ_CROP_RECORD_SIZE];
	u8 *crop_rd;
	u32 *orient;                    /* orientation queue: the pages' command words */
	u8 *orient_rd, *orient_wr;
	u8 *pgan;                       /* pages whose page analysis is handed off */
	u8 *count;                      /* pages whose command word went to the engine */
	u8 (*pa)[KEZ_PAINFO_ENTRY_SIZE];
	u8 *pa_wr;
	u8 *result_info, *colour_mode, *slot;
	u8 *crop_result_rd;
	u8 *rot;
	u32 *ovr_wp, *ovr_unit;
	u8 *ovr_skip;
	u8 ovr_order;                   /* scan order at which the overlay skip applies */
	u8 flow_resets_progress;        /* the orientation flow's finish restarts the count */
};

static const struct kez_am_side kez_am_sides[2] = {
	{ 0, 0, "TOP", KEZ_EVENT_TOP_CROP,
	  &iCheckTopAutoModeCropDoneFlag, &iCheckTopAutoModePageEnableFlag, &iCheckCropPageDone_top,
	  &XSProgress_top_cnt, &iCropCalStart_TOP, &iCropCalFinish_TOP, &iOCRCalStart_TOP,
	  &iOCRCalFinish_TOP, &iOCR_RESULT_TOP, iTopCropInfo_queue, &iTopCropInfo_queue_read_ptr,
	  iTopAutoOrientationQueue, &iTopOrientation_queue_read_ptr,
	  &iTopOrientation_queue_write_ptr, &mPganTopNum, &iTopPAFixPatternWtCount,
	  iTopPAInfo_queue, &iTopPAInfo_queue_write_ptr, iTopAutoXResultInfo, iTopDetectColorMode,
	  &iTopAutoXResultPageAnaWtCount, &iTopCropResult_queue_rd_ptr,
	  &ImagePipeline_YS_ROTATEMODE, &uOverDRAMTopBuffer2WP, &uOverDRAMTopCurUnit,
	  &bOverDRAMTopSkipStrbBD, 0, 0 },
	{ 1, KEZ_BOTTOM, "BTM", KEZ_EVENT_BTM_CROP,
	  &iCheckBotAutoModeCropDoneFlag, &iCheckBotAutoModePageEnableFlag, &iCheckCropPageDone_btm,
	  &XSProgress_bottom_cnt, &iCropCalStart_BOTTOM, &iCropCalFinish_BOTTOM,
	  &iOCRCalStart_BOTTOM, &iOCRCalFinish_BOTTOM, &iOCR_RESULT_BOTTOM, iBtmCropInfo_queue,
	  &iBtmCropInfo_queue_read_ptr, iBtmAutoOrientationQueue, &iBtmOrientation_queue_read_ptr,
	  &iBtmOrientation_queue_write_ptr, &mPganBtmNum, &iBtmPAFixPatternWtCount,
	  iBtmPAInfo_queue, &iBtmPAInfo_queue_write_ptr, iBtmAutoXResultInfo, iBtmDetectColorMode,
	  &iBtmAutoXResultPageAnaWtCount, &iBtmCropResult_queue_rd_ptr,
	  &ImagePipeline_YS_ROTATEMODE_B, &uOverDRAMBtmBuffer2WP, &uOverDRAMBtmCurUnit,
	  &bOverDRAMBtmSkipStrbBD, 1, 1 },
};

#define KEZ_TOP (&kez_am_sides[0])
#define KEZ_BTM (&kez_am_sides[1])

/* The other side of a side. */
static const struct kez_am_side *kez_am_other(const struct kez_am_side *s)
{
	return s == KEZ_TOP ? KEZ_BTM : KEZ_TOP;
}

/* The side a stream's side variable names: 1 top, 0 bottom. */
static const struct kez_am_side *kez_am_side_of(u8 side_var)
{
	return side_var ? KEZ_TOP : KEZ_BTM;
}

/* The index after i in a 40-entry queue. */
static u8 kez_am_next(u8 i)
{
	return i + 1 >= KEZ_SIDE_QUEUE_LEN ? 0 : i + 1;
}

static int kez_am_page_analysis_on(void)
{
	return ImagePipeline_AUTO_THRESHOLD || ImagePipeline_AUTO_BLANK_PAGE ||
	       ImagePipeline_AUTO_COLOR_DETECTION;
}

/* Blank-page or colour detection: the page's command word comes from its analysis. */
static int kez_am_detection_on(void)
{
	return ImagePipeline_AUTO_BLANK_PAGE || ImagePipeline_AUTO_COLOR_DETECTION;
}

/* The engine's command input takes no word while bit 4 of +0x58C reads 1. */
static int kez_am_rearrange_full(void)
{
	return asic_reg_r(IP_REG(DR_COMMAND), DR_INPUT_FULL) != 0;
}

/* One calculation asked of the user-space image program, which waits in poll. */
static void kez_am_request(u8 *start_flag)
{
	WRITE_ONCE(*start_flag, 1);
	WRITE_ONCE(iCheckThFinishFlag, 0);
	kezbsp_wake(&Dx_queue, &Dx_queue_wakeup_flag);
}

/* ==========================================================================================
 * First-page release of a remove-dummy-image job
 * ========================================================================================== */

u32 kezbsp_DRSetFirstPageFlag(u32 event)
{
	u32 releasing;

	if (ImagePipeline_AUTO_ORIENTATION)
		releasing = KEZ_EVENT_ORIENTATION;
	else if (kez_am_page_analysis_on())
		releasing = KEZ_EVENT_PAGE_ANALYSIS;
	else
		releasing = KEZ_EVENT_TOP_CROP | KEZ_EVENT_BTM_CROP;
	if (event & releasing) {
		gPageIndexUpdateFlag = 1;
		uDRFirstPageFlag = 0;
	}
	return event;
}

u32 kez_scanflow_ocr_rotation(u8 top, u8 result)
{
	static const u8 top_codes[] = { 0, 2, 1, 3 };

	if (top)
		return result < ARRAY_SIZE(top_codes) ? top_codes[result] : 0;
	return result >= 1 && result <= 3 ? 4 + result : 4;
}

/* ==========================================================================================
 * DoCheckAutoMode
 * ========================================================================================== */

/* Step 1: a crop event of the side queues its crop record for the deskew of the page. */
static void kez_am_crop_event(const struct kez_am_side *s)
{
	int flatbed_bottom = s->side && ScanMode == 0;

	if (!*s->crop_done)
		return;
	(*s->crop_done)--;
	if (ImagePipeline_AUTO_DESKEW == 1) {
		(*s->page_enable)++;
		if (!ImagePipeline_LONG_PAGE_MODE_EN) {
			/* on the flatbed the image interrupt sets the bottom's byte */
			if (!flatbed_bottom)
				*s->page_done = 1;
		} else if (asic_reg_r(IP_REG(0x800 + s->reg), CROP_LONG_PAGE)) {
			*s->page_done = 0;
		} else {
			*s->page_done = 1;
			if (*s->crop_done)
				(*s->crop_done)--;
		}
		if (!flatbed_bottom)
			add_CropInfo_queue(s->side);
	}
	if (uDRFirstPageFlag == 1)
		kezbsp_DRSetFirstPageFlag(s->crop_event);
}

/* This side's page is the next one of the crop and deskew stream. */
static int kez_am_is_next(const struct kez_am_side *s)
{
	return (lastSide != 0) == (s == KEZ_TOP);
}

/* The queued crop record at the side's read pointer closes a page. */
static int kez_am_record_closes_page(const struct kez_am_side *s)
{
	return s->crop[*s->crop_rd % KEZ_SIDE_QUEUE_LEN][KEZ_CROP_PAGE_DONE] == 1;
}

/* Deskew only: the window of the side's page from its crop line; 1 when the page was done. */
static int kez_am_deskew_only(const struct kez_am_side *s)
{
	if (!kez_am_is_next(s))
		return 0;
	*s->progress = 0;
	switchDeskewSide(0);
	cal_DeskewAngle(s->side, 0);
	if (kez_am_page_analysis_on())
		kez_scanflow_set_dskstrb(lastSide ^ 1);
	(*s->page_enable)--;
	return 1;
}

/* Auto crop with the orientation flow: the crop request, and its finish, which leaves the
 * crop finish flag for the orientation step. */
static void kez_am_crop_with_flow(const struct kez_am_side *s)
{
	const struct kez_am_side *o = kez_am_other(s);

	if (!READ_ONCE(*s->crop_start) && !READ_ONCE(*s->crop_finish) &&
	    READ_ONCE(iCheckThFinishFlag) && kez_am_is_next(s)) {
		if (READ_ONCE(*o->crop_start) || READ_ONCE(*o->ocr_start) ||
		    READ_ONCE(*s->ocr_start))
			return;
		if (kez_am_record_closes_page(s))
			switchDeskewSide(0);
		kez_am_request(s->crop_start);
	} else if (READ_ONCE(*s->crop_start) == 1 && READ_ONCE(*s->crop_finish) == 1) {
		WRITE_ONCE(*s->crop_start, 0);
		(*s->page_enable)--;
		if (s->flow_resets_progress)
			*s->progress = 0;
	}
}

/* Auto crop without the orientation flow: the crop request, and its finish. */
static void kez_am_crop_without_flow(const struct kez_am_side *s)
{
	const struct kez_am_side *o = kez_am_other(s);

	if (!READ_ONCE(*s->crop_start) && !READ_ONCE(*o->crop_start) &&
	    READ_ONCE(iCheckThFinishFlag) && kez_am_is_next(s)) {
		if (!ImagePipelineTest_OVERLAY_DRAM_MANUALCROP) {
			if (kez_am_record_closes_page(s))
				switchDeskewSide(0);
		} else if (!(ImagePipeline_SCAN_ORDER == s->ovr_order && *s->ovr_skip) &&
			   kez_am_record_closes_page(s)) {
			*s->ovr_wp = asic_reg_r(IP_REG(0x794 + s->reg), 0x000FFFFF);
			*s->ovr_unit = 0;
			switchDeskewSide(0);
		}
		kez_am_request(s->crop_start);
	} else if (READ_ONCE(*s->crop_finish) && !READ_ONCE(*o->crop_finish)) {
		*s->progress = 0;
		WRITE_ONCE(*s->crop_start, 0);
		WRITE_ONCE(*s->crop_finish, 0);
		(*s->page_enable)--;
	}
}

/* Every 20th tick of a page that waits for its crop work (the two sides' lines differ). */
static void kez_am_report_busy(const struct kez_am_side *s)
{
	int busy = (int)asic_reg_r(IP_REG(DSK_STROBE), DSK_BUSY);

	if (s->side)
		printk(KERN_INFO "f:warning-BTM:FULL_2B=%d, busy over 3 sec\n", busy);
	else
		printk(KERN_INFO "f:warning-TOP:FULL_2B = %d, busy over 3 sec\n", busy);
}

/* Steps 2 and 3: the side's page waiting for its deskew; 1 when a deskew-only page was done,
 * which keeps the other side's page for the next tick. */
static int kez_am_page(const struct kez_am_side *s)
{
	if (!*s->page_enable)
		return 0;
	(*s->progress)++;
	if (*s->progress % KEZ_BUSY_REPORT_TICKS == 0)
		kez_am_report_busy(s);
	if (!ImagePipeline_AUTO_CROPPING)
		return kez_am_deskew_only(s);
	if (ImagePipeline_AUTO_ORIENTATION && isRunAOFlow)
		kez_am_crop_with_flow(s);
	else
		kez_am_crop_without_flow(s);
	return 0;
}

int kez_scanflow_ocr_handshake(u8 *ocr_start, u8 *crop_finish, u8 *ocr_finish)
{
	if (!READ_ONCE(iOCRCalStart_TOP) && !READ_ONCE(iOCRCalStart_BOTTOM) &&
	    READ_ONCE(iCheckThFinishFlag)) {
		if (!READ_ONCE(iCropCalStart_TOP) && !READ_ONCE(iCropCalStart_BOTTOM))
			kez_am_request(ocr_start);
		return 0;
	}
	return READ_ONCE(*ocr_start) == 1 && READ_ONCE(*crop_finish) == 1 &&
	       READ_ONCE(*ocr_finish) == 1;
}

/* The OCR handshake of the orientation flow; 1 with the rotation code of the side's result
 * in *r and the three flags cleared. */
static int kez_am_ocr_result(const struct kez_am_side *s, u32 *r)
{
	if (!kez_scanflow_ocr_handshake(s->ocr_start, s->crop_finish, s->ocr_finish))
		return 0;
	WRITE_ONCE(*s->ocr_start, 0);
	WRITE_ONCE(*s->crop_finish, 0);
	WRITE_ONCE(*s->ocr_finish, 0);
	*r = kez_scanflow_ocr_rotation(s == KEZ_TOP, READ_ONCE(*s->ocr_result));
	return 1;
}

/* Step 4: the page's orientation joins its command word, which goes to the engine. */
static void kez_am_orientation(void)
{
	const struct kez_am_side *s;
	u32 r, c;

	if (!iCheckAutoOrientationPageDoneFlag)
		return;
	if (ImagePipelineTest_REMOVE_DUMMY_IMG_EN) {
		/* the rearrange hand-off of the block records sends these pages */
		if (uDRFirstPageFlag == 1)
			kezbsp_DRSetFirstPageFlag(KEZ_EVENT_ORIENTATION);
		return;
	}
	s = kez_am_side_of(OCRlastSide);
	if (!isRunAOFlow)
		r = *s->count & 7;
	else if (!kez_am_ocr_result(s, &r))
		return;
	if (kez_am_detection_on()) {
		c = s->orient[*s->orient_rd % KEZ_SIDE_QUEUE_LEN] | (r << 16);
		/* an OCR result ahead of the page analysis is dropped and asked again */
		if (*s->pgan <= *s->count)
			return;
	} else {
		c = DR_WORD | (r << 16);
	}
	if (kez_am_rearrange_full()) {
		printk(KERN_INFO "f:warning-%s: YS_AMFULL @ OCR\n", s->name);
		return;
	}
	(*s->count)++;
	*s->orient_rd = kez_am_next(*s->orient_rd);
	asic_reg_write32(IP_REG(DR_COMMAND), c);
	iCheckAutoOrientationPageDoneFlag--;
	switchDeskewSide(2);
	if (isRunAOFlow && uDRFirstPageFlag == 1)
		kezbsp_DRSetFirstPageFlag(KEZ_EVENT_ORIENTATION);
}

void DoCheckAutoMode(void)
{
	kez_am_crop_event(KEZ_TOP);
	kez_am_crop_event(KEZ_BTM);
	if (!kez_am_page(KEZ_TOP))
		kez_am_page(KEZ_BTM);
	kez_am_orientation();
}

/* ==========================================================================================
 * DoCheckPageAnalysis
 * ========================================================================================== */

/* The engine's page-analysis counts in the order of the collection record. */
static const struct {
	u16 reg;
	u32 mask;
} kez_pa_counts[KEZ_ACD_BP_RECORD_SIZE / 4] = {
	{ 0x4CC, 0x3FFFFFFF },  /* BLACK_NUM */
	{ 0x4D0, 0x3FFFFFFF },  /* WHITE_NUM */
	{ 0x4D4, 0x3FFFFFFF },  /* GRAY_NUM */
	{ 0x4D8, 0x3FFFFFFF },  /* COLOR_NUM */
	{ 0x4C4, 0x3FFFFFFF },  /* PATTERN_NUM */
	{ 0x4C8, 0x01FFFFFF },  /* PATCH_NUM */
	{ 0x4A4, 0x03FFFFFF },  /* PAGE_HIT_CNT_R */
	{ 0x4A8, 0x03FFFFFF },  /* PAGE_HIT_CNT_G */
	{ 0x4AC, 0x03FFFFFF },  /* PAGE_HIT_CNT_B */
	{ 0x4B8, 0xFFFF0000 },  /* STD_CHK_CNT */
};
enum {
	PA_BLACK, PA_WHITE, PA_GRAY, PA_COLOR, PA_PATTERN, PA_PATCH, PA_HIT_R, PA_HIT_G, PA_HIT_B,
	PA_STD_CHK
};

static s32 kez_pa_count(int which)
{
	return (s32)asic_reg_r(IP_REG(kez_pa_counts[which].reg), kez_pa_counts[which].mask);
}

/* Step 2: one record of the ten counts per analysed page while the collection has room. */
static void kez_pa_collect(void)
{
	size_t i;

	spin_lock(&kez_acd_bp_lock);
	if (m_ACD_BP_DATA_Ptr && m_ACD_BP_write_idx < m_ACD_BP_Page_Num) {
		for (i = 0; i < ARRAY_SIZE(kez_pa_counts); i++)
			put_unaligned_le32(asic_reg_r(IP_REG(kez_pa_counts[i].reg),
						      kez_pa_counts[i].mask),
					   m_ACD_BP_DATA_Ptr + 4 * i);
		m_ACD_BP_write_idx++;
		m_ACD_BP_DATA_Ptr += KEZ_ACD_BP_RECORD_SIZE;
	}
	spin_unlock(&kez_acd_bp_lock);
}

/* Step 3 with auto orientation: 1 when the histogram's bins below the threshold hold more
 * than those at and above it. */
static u8 kez_pa_dark_majority(u32 t)
{
	u32 dark = 0, light = 0, i;

	if (!t)
		return 0;
	for (i = 0; i < t; i++)
		dark += asic_reg_read32(IP_REG(PA_HISTOGRAM));
	for (; i < KEZ_HISTOGRAM_BINS; i++)
		light += asic_reg_read32(IP_REG(PA_HISTOGRAM));
	return dark > light;
}

/* Hit-count limit H of a blank page by X resolution and sensitivity 1 to 3 (others: 50), and
 * the STD_CHK_CNT limit S. */
static const struct {
	u16 dpi;
	s32 hits[3];
	s32 std_chk;
} kez_blank_limits[] = {
	{ 600, { 10, 300, 800 }, 20 },
	{ 300, { 5, 100, 300 }, 10 },
};
#define KEZ_BLANK_HITS_DEFAULT 50

static void kez_pa_blank_limits(s32 *h, s32 *s)
{
	size_t i;
	u8 k = byBlankPageSensitivity;

	*h = KEZ_BLANK_HITS_DEFAULT;
	*s = 0;
	for (i = 0; i < ARRAY_SIZE(kez_blank_limits); i++) {
		if (kez_blank_limits[i].dpi != ScanXResolution)
			continue;
		if (k >= 1 && k <= 3)
			*h = kez_blank_limits[i].hits[k - 1];
		*s = kez_blank_limits[i].std_chk;
	}
}

/* Colour limits P (PATTERN_NUM) and Q (PATCH_NUM) for sensitivities 2 to 5; others 0, which
 * makes every page a colour page. */
static const struct {
	s32 p300, q300, p, q;
} kez_colour_limits[4] = {
	{ 22199, 1144, 81634, 3699 },
	{ 40000, 2627, 175000, 9485 },
	{ 200169, 7189, 796599, 27470 },
	{ 362623, 12122, 1471525, 48299 },
};

static void kez_pa_colour_limits(s32 *p, s32 *q)
{
	u8 k = byColorDetectSensitivity;
	s32 m = ScanXResolution == 1200 ? 4 : 1;

	*p = 0;
	*q = 0;
	if (k < 2 || k > 5)
		return;
	if (ScanXResolution == 300) {
		*p = kez_colour_limits[k - 2].p300;
		*q = kez_colour_limits[k - 2].q300;
	} else {
		*p = kez_colour_limits[k - 2].p * m;
		*q = kez_colour_limits[k - 2].q * m;
	}
}

/* Step 4: 1 when the page is blank; with auto orientation the page's content box, or the
 * blank marks, go to its info entry. */
static int kez_pa_blank(u8 *entry)
{
	s32 h, lim, r, g, b, std;
	u32 a, x, y;
	int blank;

	kez_pa_blank_limits(&h, &lim);
	r = kez_pa_count(PA_HIT_R);
	g = kez_pa_count(PA_HIT_G);
	b = kez_pa_count(PA_HIT_B);
	std = kez_pa_count(PA_STD_CHK);
	a = asic_reg_r(IP_REG(PA_MARGIN), 0x00F00000);
	x = asic_reg_read32(IP_REG(PA_BOX_X));
	y = asic_reg_read32(IP_REG(PA_BOX_Y));
	printk("BPD: PAGE_HIT_CNT_R = %d\n", r);
	printk("BPD: PAGE_HIT_CNT_G = %d\n", g);
	printk("BPD: PAGE_HIT_CNT_B = %d\n", b);
	printk("BPD: STD_CHK_CNT    = %d\n", std);
	blank = r <= h && g <= h && b <= h && std <= lim;
	if (!ImagePipeline_AUTO_ORIENTATION)
		return blank;
	if (!blank) {
		put_unaligned_le16((u16)(((x & 0xFFFF) - 1 + 2 * a) * 16), entry + 0);
		put_unaligned_le16((u16)(((y & 0xFFFF) - 1) * 16), entry + 2);
		put_unaligned_le16((u16)(((x >> 16) + 2 * a) * 16), entry + 4);
		put_unaligned_le16((u16)((y >> 16) * 16), entry + 6);
		if (!ImagePipeline_AUTO_THRESHOLD)
			entry[8] = 0;
	} else {
		put_unaligned_le16(0xFFFF, entry + 0);
		put_unaligned_le16(0xFFFF, entry + 2);
		put_unaligned_le16(0, entry + 4);
		put_unaligned_le16(0, entry + 6);
		entry[8] = ImagePipeline_AUTO_THRESHOLD ? entry[8] + 2 : 2;
	}
	return blank;
}

/* Step 6: 1 when the page shows colour. */
static int kez_pa_colour(void)
{
	s32 p, q, pattern, patch;

	kez_pa_colour_limits(&p, &q);
	pattern = kez_pa_count(PA_PATTERN);
	patch = kez_pa_count(PA_PATCH);
	printk("ADC: PATTERN_NUM = %d\n", pattern);
	printk("ADC: PATCH_NUM   = %d\n", patch);
	printk("ADC: BLACK_NUM   = %d\n", kez_pa_count(PA_BLACK));
	printk("ADC: WHITE_NUM   = %d\n", kez_pa_count(PA_WHITE));
	printk("ADC: GRAY_NUM    = %d\n", kez_pa_count(PA_GRAY));
	printk("ADC: COLOR_NUM   = %d\n", kez_pa_count(PA_COLOR));
	return !(pattern < p && patch < q);
}

/* Step 9: the command flags of a page by colour detection. */
static u32 kez_pa_colour_flags(int colour)
{
	if (ImagePipeline_BUF2_ONE_CH || colour)
		return DR_WORD;
	switch (byAutoColorDetectionMode) {
	case 0:
		return DR_WORD;
	case 1:
		return DR_WORD_TO_BW;
	case 0x10:
		return DR_WORD_TO_GREY;
	default:
		return 0;
	}
}

/* Steps 8 and 9: the page's command word in the side's orientation queue. */
static void kez_pa_command_word(const struct kez_am_side *s, int blank, int colour)
{
	u32 *word = &s->orient[*s->orient_wr % KEZ_SIDE_QUEUE_LEN];
	u32 rot = (u32)*s->rot << 16;

	if (ImagePipeline_AUTO_BLANK_PAGE) {
		*s->crop_result_rd = kez_am_next(*s->crop_result_rd);
		*word = DR_WORD | rot;
	}
	if (ImagePipeline_AUTO_COLOR_DETECTION)
		*word = kez_pa_colour_flags(colour) | rot;
	else if (ImagePipeline_AUTO_THRESHOLD && !blank)
		*word = (ScannerProcessImage == 166 ? DR_WORD_TO_BW : DR_WORD) | rot;
}

/* Step 10: the page's blank and colour results at its result slot. */
static void kez_pa_page_results(const struct kez_am_side *s, int blank, int colour)
{
	u8 k = *s->slot % KEZ_PAGE_SLOTS;

	if (ImagePipeline_AUTO_BLANK_PAGE)
		s->result_info[k] |= (u8)(blank << 4);
	if (ImagePipeline_AUTO_COLOR_DETECTION && s->colour_mode[k] == 1 && !colour)
		s->colour_mode[k] = 0;
	*s->slot = k + 1 >= KEZ_PAGE_SLOTS ? 0 : k + 1;
}

/* The side's page analysis is handed off: its queue entry is complete. */
static void kez_pa_handed_off(const struct kez_am_side *s)
{
	(*s->pgan)++;
	*s->orient_wr = kez_am_next(*s->orient_wr);
	iCheckPageAnalyzeDoneFlag--;
	switchDeskewSide(1);
}

/* Step 11 without auto orientation and the remove-dummy-image test: the page's word to the
 * engine; 0 while the engine's input is full, and then the send alone is tried again on the
 * next tick (bPASendPending), so that the page is analysed and counted once. */
static int kez_pa_send(const struct kez_am_side *s)
{
	if (kez_am_rearrange_full()) {
		printk(KERN_INFO "f:warning-%s: YS_AMFULL @ PA\n", s->name);
		bPASendPending = 1;
		return 0;
	}
	asic_reg_write32(IP_REG(DR_COMMAND), s->orient[*s->orient_wr % KEZ_SIDE_QUEUE_LEN]);
	bPASendPending = 0;
	kez_pa_handed_off(s);
	return 1;
}

static void kez_pa_hand_off(const struct kez_am_side *s)
{
	if (!ImagePipeline_AUTO_ORIENTATION && !ImagePipelineTest_REMOVE_DUMMY_IMG_EN) {
		kez_pa_send(s);
		return;
	}
	/* sent later, by the orientation step or by the rearrange hand-off */
	kez_pa_handed_off(s);
	if (uDRFirstPageFlag == 1)
		kezbsp_DRSetFirstPageFlag(KEZ_EVENT_PAGE_ANALYSIS);
}

/* Step 13: the next queued deskew end set goes to the window, one per analysed page. */
static void kez_pa_load_strobe(void)
{
	const u32 *e;

	if (uSetStrbACPageNum < uSetStrbBDPageNum) {
		printk(KERN_INFO "f:error-FATAL ERROR: Set Strb AC (%d) and BD (%d) Error @ PA flow\n",
		       uSetStrbACPageNum, uSetStrbBDPageNum);
		return;
	}
	if (uSetStrbACPageNum == uSetStrbBDPageNum) {
		WRITE_ONCE(bIsPAWrapperInitDone, 1);
		return;
	}
	e = mStrbBDInfo[iStrbBDInfo_queue_rd_ptr % KEZ_SIDE_QUEUE_LEN];
	asic_reg_w(IP_REG(0x418), 0xFFFF0000, e[1]);
	asic_reg_w(IP_REG(0x410), 0xFFFF0000, e[0]);
	asic_reg_w(IP_REG(0x43C), 0x0001FFFF, e[2]);
	asic_reg_w(IP_REG(DSK_STROBE), 1u << 18, 1);
	asic_reg_w(IP_REG(DSK_STROBE), 1u << 16, 1);
	iStrbBDInfo_queue_rd_ptr = kez_am_next(iStrbBDInfo_queue_rd_ptr);
	uSetStrbBDPageNum++;
}

void DoCheckPageAnalysis(void)
{
	const struct kez_am_side *s;
	u8 *entry;
	u32 t = 0;
	int blank = 0, colour = 0;

	if (!iCheckPageAnalyzeDoneFlag)
		return;
	s = kez_am_side_of(PAlastSide);
	if (bPASendPending) {
		kez_pa_send(s);
		return;
	}
	printk("****%s: Page = %d Info: ****\n", s->name, *s->pgan);
	kez_pa_collect();
	entry = s->pa[*s->pa_wr % KEZ_SIDE_QUEUE_LEN];
	if (ImagePipeline_AUTO_THRESHOLD) {
		t = asic_reg_r(IP_REG(PA_THRESHOLD_CTRL), 0x00FF0000);
		printk("ATH: mATHValue   = %d\n", (int)t);
		if (ImagePipeline_AUTO_ORIENTATION)
			entry[8] = kez_pa_dark_majority(t);
	}
	if (ImagePipeline_AUTO_BLANK_PAGE)
		blank = kez_pa_blank(entry);
	*s->pa_wr = kez_am_next(*s->pa_wr);
	if (ImagePipeline_AUTO_COLOR_DETECTION)
		colour = kez_pa_colour();
	if (ImagePipeline_AUTO_THRESHOLD)
		asic_reg_write32(IP_REG(PA_THRESHOLD), t);
	kez_pa_command_word(s, blank, colour);
	kez_pa_page_results(s, blank, colour);
	kez_pa_hand_off(s);
	asic_reg_w(IP_REG(PA_THRESHOLD_CTRL), PA_TAKEN, 1);
	kez_pa_load_strobe();
	iBuf2WriteDoneNumber++;
}
