/*
 * The block-status ring: one 64-byte BlockImageStatus per bank the engine has filled, written
 * from the page-info entries of the engine into the ring of the shared image buffer, and the
 * hand-off of each bank to the engine's USB output, directly or, in the remove-dummy-image test
 * mode, page by page through the data-rearrange engine. Everything here runs in the 50 ms timer.
 */
#include <linux/kernel.h>
#include <linux/string.h>
#include <asm/unaligned.h>
#include <mach/kez_platform.h>

#include "kez_imagepipe.h"

/* The ring's area ends where the top auto-mode entries begin. */
#define KEZ_RING_ENTRIES_MAX \
	((KEZ_BANKAUTO_AREA_TOP - KEZ_BANKINFO_AREA) / KEZ_BLOCKIMAGESTATUS_SIZE)

/* Where a page-info layout keeps a page's values. */
struct kez_pageinfo_layout {
	u16 pixels;      /* pixels per line reported in the record */
	u16 lines;
	u16 last_bytes;  /* valid bytes of the page's last bank */
};

static const struct kez_pageinfo_layout kez_layout_normal = { 0x1C, 0x30, 0x40 };
static const struct kez_pageinfo_layout kez_layout_dummy = { 0x00, 0x10, 0x1C };

#define KEZ_PI_LINE_PIXELS 0x00
#define KEZ_PI_COLOUR_TYPE 0x08

u8 *kez_scanflow_page_info_entry(u32 n)
{
	return image_buf + PageInfoStartAddrTop +
	       (n % KEZ_PAGEINFO_ENTRIES) * KEZ_PAGEINFO_ENTRY_SIZE;
}

static u8 *kez_ring_entry(u32 index)
{
	return image_buf + BankInfoStartAddrTop + KEZ_BLOCKIMAGESTATUS_SIZE * index;
}

/* The engine's address of bank i of the USB output buffer. */
static u32 kez_bank_address(u32 i)
{
	return iPhysAddr + IMAGE_USB_BUFFER_STARTADDR + i * iImgBk4OneBankByteNum;
}

/* The next ring index; the ring length is that of the current job. */
static u32 kez_ring_next(u32 index)
{
	return iImgBk4BankIndexNum ? (index + 1) % iImgBk4BankIndexNum : 0;
}

void kez_scanflow_fill_end_record(u32 code)
{
	BlockImageStatus *r = m_KVCBlockImageStatusTop;

	r->dwLastErr = code;
	r->wReserved4 = 0;
	r->byFlowStatus = 0;
	r->byReserved7 = 0;
	r->wReserved8 = 0;
	r->byReserved10 = 0;
	r->bySide = 0;
	r->wPageIndex = 0;
	r->byValid = 1;
	r->dwPageLines = 0;
	r->dwPixelsPerLine = 0;
	r->dwBankBytes = (u32)iImgBk4n128kByteInBank * 0x20000;
	r->dwLastBlockEffBytes = 0;
	r->dwRingBlocks = iImgBk4BankIndexNum;
	r->byDetectedColor = 0;
	r->wAutoFlags = 0;
}

/* The ring is placed by the first accepted intake; before it there is nothing to write. */
void kez_scanflow_put_record(u32 index)
{
	if (!BankInfoStartAddrTop || index >= KEZ_RING_ENTRIES_MAX)
		return;
	memcpy(kez_ring_entry(index), m_KVCBlockImageStatusTop, KEZ_BLOCKIMAGESTATUS_SIZE);
}

/* ==========================================================================================
 * Record writer
 * ========================================================================================== */

/* The modes whose every page is a bottom page; 4, 7 and 12 alternate by iBlockCaseIndex. */
static int kez_bottom_only_mode(void)
{
	return MODE_IS(14, 6, 9, 0);
}

static u8 kez_record_side(void)
{
	if (kez_bottom_only_mode())
		return 1;
	if (MODE_IS(4, 7, 12))
		return iBlockCaseIndex ? 1 : 0;
	return 0;
}

static u8 kez_slot_next(u8 slot)
{
	return slot + 1 >= KEZ_PAGE_SLOTS ? 0 : slot + 1;
}

/* Bytes per line (+28) and line pitch (+24) from the page-info entry. */
static void kez_record_line_bytes(BlockImageStatus *r, const u8 *pi, u32 pixels, int dummy)
{
	u32 w = get_unaligned_le32(pi + KEZ_PI_LINE_PIXELS);
	u32 type = get_unaligned_le32(pi + KEZ_PI_COLOUR_TYPE);
	int one_bit = JOB_IS(131, 141, 151, 161, 165, 166);
	u32 q;

	if (ImagePipeline_AUTO_COLOR_DETECTION) {
		one_bit = type == 7;
		if (!one_bit)
			ScanOutChannelNum = type == 6 ? 1 : 3;
	}
	if (one_bit)
		r->dwBytesPerLine = (w + 7) / 8;
	else
		r->dwBytesPerLine = pixels * ScanOutDataBitsNum * ScanOutChannelNum;
	if (dummy) {
		r->dwLinePitch = r->dwBytesPerLine;
		return;
	}
	/* The pitch is the next multiple of 128; a one-bit line always gains a step. */
	if (one_bit) {
		r->dwLinePitch = (r->dwBytesPerLine & ~0x7Fu) + 0x80;
		return;
	}
	q = w * ScanOutDataBitsNum * ScanOutChannelNum;
	r->dwLinePitch = q % 128 ? (q & ~0x7Fu) + 0x80 : q;
}

/* The per-page results of the side's page slot k and its auto-mode entry. */
static void kez_record_page_results(BlockImageStatus *r, u8 side, u8 k, const u8 *am)
{
	u8 x;

	k %= KEZ_PAGE_SLOTS;
	r->byDetectedColor = side ? iBtmDetectColorMode[k] : iTopDetectColorMode[k];
	r->byAutoModeByte2 = am[2];
	if (ImagePipeline_AUTO_ORIENTATION)
		r->byRotation = side ? iBtmOriRoataionMode[k] : iTopOriRoataionMode[k];
	else
		r->byRotation = kez_bottom_only_mode() ? ImagePipeline_YS_ROTATEMODE_B :
							 ImagePipeline_YS_ROTATEMODE;
	r->dwAutoModeWord = get_unaligned_le32(am + 4);
	x = side ? iBtmAutoXResultInfo[k] : iTopAutoXResultInfo[k];
	r->wAutoFlags = (u16)((x & 0x0F) | ((x & 0xF0) << 4));
	r->byDataCheck = iMFDCheckResultInfo[k];
}

/* The auto-mode entry of the record: the bottom one in the bottom-only modes, else the top
 * one (also for a bottom page of the alternating modes). */
static const u8 *kez_record_auto_mode_entry(void)
{
	if (kez_bottom_only_mode()) {
		memcpy(m_AutoModeImageInfoBottom, image_buf + BankAutoInfoStartAddrBottom +
		       KEZ_AUTOMODE_ENTRY_SIZE * (iBtmAutoModeReadCount % KEZ_PAGE_SLOTS),
		       KEZ_AUTOMODE_ENTRY_SIZE);
		return m_AutoModeImageInfoBottom;
	}
	memcpy(m_AutoModeImageInfoTop, image_buf + BankAutoInfoStartAddrTop +
	       KEZ_AUTOMODE_ENTRY_SIZE * (iTopAutoModeReadCount % KEZ_PAGE_SLOTS),
	       KEZ_AUTOMODE_ENTRY_SIZE);
	return m_AutoModeImageInfoTop;
}

/* A page whose last bank claims more bytes than a bank holds ends the job. */
static void kez_record_byte_count_error(BlockImageStatus *r)
{
	iScanMTMoveStatus = KEZ_MOVE_BYTECOUNT;
	printk(KERN_INFO "f:error-page info effective byte number error\n");
	ScanTimerCheck = 0;
	kez_scanflow_wake_scan();
	r->dwLastErr = KVCE_PAGE_BYTECOUNT_ERR;
}

static int kez_overlay_delay_mode(void)
{
	return ImagePipelineTest_OVERLAY_DRAM_MANUALCROP && ScanXResolution == 600 &&
	       MODE_IS(12, 4);
}

/* The delayed record of the overlay test goes back to the ring's hand-off rule. */
static void kez_overlay_release(void)
{
	if (!bOverlayDDRDelayOneBank)
		return;
	if (uOverlayDDRDelayOneIdx < KEZ_RING_ENTRIES_MAX)
		kez_ring_entry(uOverlayDDRDelayOneIdx)[15] = 1;
	bOverlayDDRDelayOneBank = 0;
}

/* After a page's last record: the page-by-page mode lets the buffer pause go. */
static void kez_page_by_page_release(int dummy)
{
	if (MODE_IS(12, 4, 7)) {
		if (++gu8PageEndConunt <= 1)
			return;
		printk(" Wr bank test 22 \n");
		if (dummy || !bEnBuf5FullCtl_Jam) {
			iTopWaterFlag = 0;
			iBottomWaterFlag = 0;
			if (!dummy)
				bImageTransDone = 0;
		} else {
			bImageTransDone = 1;
		}
		gu8PageEndConunt = 0;
		return;
	}
	if (++gu8PageEndConunt == 0)
		return;
	printk(" Wr bank test 11 \n");
	if (MODE_IS(14, 6, 9))
		iBottomWaterFlag = 0;
	else
		iTopWaterFlag = 0;
	gu8PageEndConunt = 0;
}

/* The end of a page's records: the next page's index, page slot and side. */
static void kez_record_page_end(BlockImageStatus *r, int dummy)
{
	r->wPageIndex = (u16)iPageIndexNumberOne;
	if (kez_record_side())
		iBtmAutoModeReadCount = kez_slot_next(iBtmAutoModeReadCount);
	else
		iTopAutoModeReadCount = kez_slot_next(iTopAutoModeReadCount);
	if (MODE_IS(4, 7, 12))
		iBlockCaseIndex = !iBlockCaseIndex;
	if (bEnScanPageByPageMode)
		kez_page_by_page_release(dummy);
}

/* The record of bank iWriteBankInfoCountOne, written into the ring. */
static void kez_write_one_record(int dummy)
{
	const struct kez_pageinfo_layout *l = dummy ? &kez_layout_dummy : &kez_layout_normal;
	BlockImageStatus *r = m_KVCBlockImageStatusTop;
	u8 *pi = dummy ? m_PageInfoTop_V3 : m_PageInfoTop_V2;
	int last = iWriteBankInfoCountOne == iImgBk4PageOfLastBankIndexNumOne - 1;
	u8 side = kez_record_side();
	u8 k = side ? iBtmAutoModeReadCount : iTopAutoModeReadCount;
	const u8 *am = kez_record_auto_mode_entry();
	u32 page;

	if (!last && iWriteBankInfoCountOne == iImgBk4PageOfLastBankIndexNumOne &&
	    (u16)iPageIndexNumberOne != r->wPageIndex) {
		r->dwLastBlockEffBytes = 0;
		r->wPageIndex++;
	}
	/* A last bank belongs to the page the scan check has just counted. */
	page = last ? iPageIndexNumberOne - 1 : r->wPageIndex;
	memcpy(pi, kez_scanflow_page_info_entry(page), KEZ_PAGEINFO_COPY_SIZE);

	r->dwLastErr = last ? KVCE_END_OF_SIDE : KVCE_BLOCK_MORE;
	r->bySide = side;
	r->byRecordKind = 2;
	r->byValid = 1;
	r->dwPageLines = last ? get_unaligned_le32(pi + l->lines) : 0;
	r->dwPixelsPerLine = get_unaligned_le32(pi + l->pixels);
	kez_record_line_bytes(r, pi, r->dwPixelsPerLine, dummy);
	r->dwBankBytes = (u32)iImgBk4n128kByteInBank * 0x20000;
	r->dwLastBlockEffBytes = last ? get_unaligned_le32(pi + l->last_bytes) :
					iImgBk4OneBankByteNum;
	r->byColorType = pi[KEZ_PI_COLOUR_TYPE];
	kez_record_page_results(r, side, k, am);
	if (last && r->dwLastBlockEffBytes > iImgBk4OneBankByteNum)
		kez_record_byte_count_error(r);

	if (!dummy && kez_overlay_delay_mode()) {
		if (last && iBlockCaseIndex == ImagePipeline_SCAN_ORDER) {
			bOverlayDDRDelayOneBank = 1;
			uOverlayDDRDelayOneIdx = iBankWriteIndexOne;
			r->byValid = 0;
		} else if (last || (iPageIndexNumberOne & 1)) {
			kez_overlay_release();
		}
	}
	kez_scanflow_put_record(iBankWriteIndexOne);
	if (last)
		kez_record_page_end(r, dummy);
	iWriteBankInfoCountOne++;
	iBankWriteIndexOne = kez_ring_next(iBankWriteIndexOne);
}

/* One record for every bank the engine has filled since the last tick, in bank order. */
static void kez_write_records(int dummy)
{
	if (!iImgBk4BankIndexNum)
		return;
	while (iWriteBankInfoCountOne < iImgBk4TotalBankIndexNumOne)
		kez_write_one_record(dummy);
}

void kez_scanflow_write_bank_records(void)
{
	kez_write_records(0);
}

void DoWrBankInfoInDDRRearrange(void)
{
	kez_write_records(1);
}

/* ==========================================================================================
 * Hand-off
 * ========================================================================================== */

/* Passes the record at the read index on unless its byte +15 holds it; 0 when held. The
 * direct hand-off also points the USB engine at the next bank. */
static int kez_pass_on(int set_usb_pointer)
{
	if (kez_ring_entry(iBankReadIndexOne)[15] & 1)
		return 0;
	iBankReadIndexOne = kez_ring_next(iBankReadIndexOne);
	if (set_usb_pointer)
		ip_field(0x548, 0x3FFFFFFF, kez_bank_address(iBankReadIndexOne) / 4);
	iReadBankInfoCountOne++;
	iTimer2Flag = 1;
	return 1;
}

/* Every record written and not yet passed on, in ring order up to the first one held. */
static void kez_pass_on_written(int set_usb_pointer)
{
	u32 steps = iWriteBankInfoCountOne - iReadBankInfoCountOne;

	if (!iImgBk4BankIndexNum || !BankInfoStartAddrTop)
		return;
	while (steps-- && kez_pass_on(set_usb_pointer))
		;
}

void kez_scanflow_usb_handoff(void)
{
	kez_pass_on_written(1);
}

/* One side's state of the data-rearrange hand-off. */
struct kez_dr_side {
	int top;
	u8 *pgan;          /* pages whose page analysis is handed off */
	u8 *count;         /* pages whose command word went to the engine */
	u32 *queue;        /* orientation queue */
	u8 *rd;            /* its read pointer */
	u8 *ocr_start, *crop_finish, *ocr_finish, *ocr_result;
};

static void kez_dr_side_of(int top, struct kez_dr_side *s)
{
	s->top = top;
	s->pgan = top ? &mPganTopNum : &mPganBtmNum;
	s->count = top ? &iTopPAFixPatternWtCount : &iBtmPAFixPatternWtCount;
	s->queue = top ? iTopAutoOrientationQueue : iBtmAutoOrientationQueue;
	s->rd = top ? &iTopOrientation_queue_read_ptr : &iBtmOrientation_queue_read_ptr;
	s->ocr_start = top ? &iOCRCalStart_TOP : &iOCRCalStart_BOTTOM;
	s->crop_finish = top ? &iCropCalFinish_TOP : &iCropCalFinish_BOTTOM;
	s->ocr_finish = top ? &iOCRCalFinish_TOP : &iOCRCalFinish_BOTTOM;
	s->ocr_result = top ? &iOCR_RESULT_TOP : &iOCR_RESULT_BOTTOM;
}

/* The page's analysis result is in the side's queue. */
static int kez_dr_analysed(const struct kez_dr_side *s)
{
	return *s->pgan > *s->count;
}

static u32 kez_dr_queue_entry(const struct kez_dr_side *s)
{
	return s->queue[*s->rd % KEZ_SIDE_QUEUE_LEN];
}

/* The page's command word to the engine; counted unless its flags mark it skipped. */
static void kez_dr_send(u32 c)
{
	if ((c & 0x3100) != 0x3100) {
		gPageIndexUpdateFlag--;
		ip_field(0x548, 0x3FFFFFFF, kez_bank_address(iBankReadIndexOne) / 4);
	}
	asic_reg_write32(IP_REG(0x58C), c);
}

static void kez_dr_send_side(struct kez_dr_side *s, u32 c)
{
	kez_dr_send(c);
	(*s->count)++;
	*s->rd = *s->rd + 1 >= KEZ_SIDE_QUEUE_LEN ? 0 : *s->rd + 1;
}

/* One page to the data-rearrange engine once its results are known (0: it waits). */
static int kez_dr_page(void)
{
	int analysis = ImagePipeline_AUTO_COLOR_DETECTION || ImagePipeline_AUTO_BLANK_PAGE ||
		       ImagePipeline_AUTO_THRESHOLD;
	int detection = ImagePipeline_AUTO_BLANK_PAGE || ImagePipeline_AUTO_COLOR_DETECTION;
	struct kez_dr_side s;
	u32 r;

	if (!ImagePipeline_AUTO_ORIENTATION && !analysis) {
		kez_dr_send(0x100);
		return 1;
	}
	if (!ImagePipeline_AUTO_ORIENTATION) {
		kez_dr_side_of(DRlastSide != 0, &s);
		if (!kez_dr_analysed(&s))
			return 0;
		kez_dr_send_side(&s, kez_dr_queue_entry(&s));
		switchDeskewSide(3);
		return 1;
	}
	kez_dr_side_of(OCRlastSide != 0, &s);
	if (isRunAOFlow && !kez_scanflow_ocr_handshake(s.ocr_start, s.crop_finish, s.ocr_finish))
		return 0;
	/* A page waiting for its analysis keeps the OCR result for the next tick. */
	if (detection && !kez_dr_analysed(&s))
		return 0;
	if (isRunAOFlow) {
		*s.ocr_start = 0;
		*s.crop_finish = 0;
		*s.ocr_finish = 0;
		r = kez_scanflow_ocr_rotation(s.top, *s.ocr_result);
	} else {
		r = *s.count & 7;
	}
	kez_dr_send_side(&s, (detection ? kez_dr_queue_entry(&s) : 0x100) | (r << 16));
	iCheckAutoOrientationPageDoneFlag--;
	switchDeskewSide(2);
	return 1;
}

void DoCheckUsbStsAndSetImgBlockRearrange(void)
{
	if (iReadBankInfoCountOne < iWriteBankInfoCountOne) {
		kez_pass_on_written(0);
		return;
	}
	if (!gPageIndexUpdateFlag)
		return;
	kez_dr_page();
	iTimer2Flag = 1;
}

void kez_scanflow_block_records(void)
{
	if (ImagePipelineTest_REMOVE_DUMMY_IMG_EN) {
		DoWrBankInfoInDDRRearrange();
		DoCheckUsbStsAndSetImgBlockRearrange();
	} else {
		kez_scanflow_write_bank_records();
		kez_scanflow_usb_handoff();
	}
}

/* ==========================================================================================
 * Side toggles of the alternating-head modes
 * ========================================================================================== */

void switchDeskewSide(u8 stream)
{
	static u8 *const sides[] = { &lastSide, &PAlastSide, &OCRlastSide, &DRlastSide };

	if (!MODE_IS(4, 7, 12) || stream >= ARRAY_SIZE(sides))
		return;
	*sides[stream] = *sides[stream] == 0 ? 1 : 0;
}
