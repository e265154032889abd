/*
 * Crop, OCR and line-number hand-off: the engine's crop measurements queued per side as crop
 * records, given to the user-space image program and taken back (commands 80 to 83), the OCR
 * records (86 to 89), the request flags (84, 85, 90, 91), the flatbed crop record (92, 93) and
 * the crop line numbers that the deskew window uses without automatic cropping.
 *
 * No lock: the queues are written in the tasklet or the timer and read by ioctl callers; a slot
 * is written before its write index moves.
 */
#include <linux/kernel.h>
#include <linux/preempt.h>
#include <linux/slab.h>
#include <linux/string.h>
#include <linux/uaccess.h>

#include "kezbsp.h"
#include "kez_imagepipe.h"

KEZ_STATIC_ASSERT(KEZ_CROP_FAKE_EDGE + 1 == KEZ_CROP_RECORD_SIZE, crop_record_size);
KEZ_STATIC_ASSERT(KEZ_CROP_START_POINTS + 4 * 4 == KEZ_CROP_FAKE_FIELDS, crop_start_points);
KEZ_STATIC_ASSERT(KEZ_CROP_BG_RANGES + 2 * KEZ_BG_BOUNDARIES == KEZ_CROP_START_POINTS,
		  crop_bg_ranges);
KEZ_STATIC_ASSERT(KEZ_OCR_PA_FLAGS + 1 == KEZ_OCR_RECORD_SIZE, ocr_record_size);
KEZ_STATIC_ASSERT(KEZ_FBCROP_BUF_LENGTH + 4 == KEZ_FBCROP_RECORD_SIZE, fbcrop_record_size);

u8 iTopCropInfo_queue[KEZ_SIDE_QUEUE_LEN][KEZ_CROP_RECORD_SIZE];
u8 iBtmCropInfo_queue[KEZ_SIDE_QUEUE_LEN][KEZ_CROP_RECORD_SIZE];
u16 iTopLineNo_queue[KEZ_SIDE_QUEUE_LEN];
u16 iBtmLineNo_queue[KEZ_SIDE_QUEUE_LEN];
s32 SP_TOP_L_Y1, SP_TOP_L_Y2, SP_TOP_R_Y1, SP_TOP_R_Y2;
s32 SP_BTM_L_Y1, SP_BTM_L_Y2, SP_BTM_R_Y1, SP_BTM_R_Y2;
u8 *m_CropInfo;

const char *const CROP_ERROR_STR[KEZ_CROP_RESULT_CODES] = {
	"CROP_OK", "ERR_FORCE_CROP_FAIL", "ERR_BOTH_SIDE_ALL_ZERO", "ERR_EIGHT_NOT_BALANCE",
	"ERR_FIND_P0_FAIL", "ERR_FIND_P1_FAIL", "ERR_FIND_P2_FAIL", "ERR_FIND_P3_FAIL",
	"ERR_PAGE_SEPARATE_FAIL", "ERR_CROP_HEIGHT_LARGE_THAN_BUF2_LEN",
	"ERR_TOP_BTM_DIF_LARGE_THAN_TH", "ERR_LEFT_RIGHT_DIF_LARGE_THAN_TH",
	"ERR_CROP_WIDTH_SMALL_THAN_TH", "ERR_CROP_HEIGHT_SMALL_THAN_TH", "ERR_DM_APS_TOP_P1_MISS",
	"ERR_DM_APS_TOP_P2_MISS", "ERR_DM_APS_TOP_MISS", "ERR_DM_APS_BTM_P1_MISS",
	"ERR_DM_APS_BTM_P2_MISS", "ERR_DM_APS_BTM_MISS", "ERR_DM_APS_LEFT_P1_MISS",
	"ERR_DM_APS_LEFT_P2_MISS", "ERR_DM_APS_LEFT_MISS", "ERR_DM_APS_RIGHT_P1_MISS",
	"ERR_DM_APS_RIGHT_P2_MISS", "ERR_DM_APS_RIGHT_MISS", "ERR_CROP_W_TIMES_H_LARGE_THAN_MAX",
	"ERR_CROP_W_TIMES_H_SMALL_THAN_MIN", "ERR_SP_SEC_NUM_SAME_L", "ERR_SP_SEC_NUM_SAME_R",
	"DBG_PAGE_SEPARATE_FAIL", "ERR_FAKE_CHECK_LEFT_P1_MISS", "ERR_FAKE_CHECK_LEFT_P2_MISS",
	"ERR_FAKE_CHECK_LEFT_MISS", "ERR_FAKE_CHECK_RIGHT_P1_MISS",
	"ERR_FAKE_CHECK_RIGHT_P2_MISS", "ERR_FAKE_CHECK_RIGHT_MISS",
};

/* ==========================================================================================
 * The two sides
 * ========================================================================================== */

struct kez_crop_side {
	const char *name;               /* "Top" or "Btm", as the messages name the queues */
	u32 reg;                        /* 0 or KEZ_BOTTOM: the side's register group */
	u8 (*crop)[KEZ_CROP_RECORD_SIZE];
	u8 *crop_rd, *crop_wr;
	u16 *line;
	u8 *line_rd, *line_wr;
	u8 *page_done;                  /* iCheckCropPageDone_ */
	u8 *auto_result, *auto_slot;    /* iTopAutoXResultInfo and its crop slot */
	u32 *page_index;
	u8 *crop_start, *ocr_start, *ocr_finish, *ocr_result;
	u8 (*pa)[KEZ_PAINFO_ENTRY_SIZE];
	u8 *pa_rd;
	s32 *start_points[4];           /* L_Y1, L_Y2, R_Y1, R_Y2 */
};

static const struct kez_crop_side kez_crop_sides[2] = {
	{ "Top", 0, iTopCropInfo_queue, &iTopCropInfo_queue_read_ptr,
	  &iTopCropInfo_queue_write_ptr, iTopLineNo_queue, &iTopLineNo_queue_read_ptr,
	  &iTopLineNo_queue_write_ptr, &iCheckCropPageDone_top, iTopAutoXResultInfo,
	  &iTopAutoXResultAutoCropWtCount, &PageIndexTOP, &iCropCalStart_TOP, &iOCRCalStart_TOP,
	  &iOCRCalFinish_TOP, &iOCR_RESULT_TOP, iTopPAInfo_queue, &iTopPAInfo_queue_read_ptr,
	  { &SP_TOP_L_Y1, &SP_TOP_L_Y2, &SP_TOP_R_Y1, &SP_TOP_R_Y2 } },
	{ "Btm", KEZ_BOTTOM, iBtmCropInfo_queue, &iBtmCropInfo_queue_read_ptr,
	  &iBtmCropInfo_queue_write_ptr, iBtmLineNo_queue, &iBtmLineNo_queue_read_ptr,
	  &iBtmLineNo_queue_write_ptr, &iCheckCropPageDone_btm, iBtmAutoXResultInfo,
	  &iBtmAutoXResultAutoCropWtCount, &PageIndexBOTTOM, &iCropCalStart_BOTTOM,
	  &iOCRCalStart_BOTTOM, &iOCRCalFinish_BOTTOM, &iOCR_RESULT_BOTTOM, iBtmPAInfo_queue,
	  &iBtmPAInfo_queue_read_ptr,
	  { &SP_BTM_L_Y1, &SP_BTM_L_Y2, &SP_BTM_R_Y1, &SP_BTM_R_Y2 } },
};

static const struct kez_crop_side *kez_crop_side_of(u8 side)
{
	return &kez_crop_sides[side ? 1 : 0];
}

/* The index after i in a 40-entry queue. */
static u8 kez_queue_next(u8 i)
{
	return i + 1 >= KEZ_SIDE_QUEUE_LEN ? 0 : i + 1;
}

/* ==========================================================================================
 * Records: little-endian fields packed byte by byte, some from register fields by a table
 * ========================================================================================== */

static void kez_rec_put(u8 *rec, u16 at, u8 size, u32 v)
{
	u8 i;

	for (i = 0; i < size; i++)
		rec[at + i] = (u8)(v >> (8 * i));
}

/* A record field taken from an image-pipeline register field. */
struct kez_rec_field {
	u16 at;         /* byte offset in the record */
	u8 size;        /* bytes, little-endian */
	u8 sided;       /* the bottom side reads the bottom twin of the register */
	u16 reg;
	u32 mask;
};

static void kez_rec_fill(u8 *rec, const struct kez_rec_field *f, size_t n, u32 side_reg)
{
	size_t i;

	for (i = 0; i < n; i++, f++)
		kez_rec_put(rec, f->at, f->size,
			    asic_reg_r(IP_REG(f->reg + (f->sided ? side_reg : 0)), f->mask));
}

/* Added to a crop record when it goes out. */
static const struct kez_rec_field kez_crop_added_fields[] = {
	{ 196, 4, 0, 0x1F4, 0x000FFFFF },
	{ 200, 4, 0, 0x0C8, 0x0001FFFF },
	{ 275, 2, 1, 0x810, 0x0000FFFF },
	{ 277, 2, 1, 0x810, 0xFFFF0000 },
};

/* The fake-edge fields of a queued crop record, with the new fake-edge test. */
static const struct kez_rec_field kez_crop_fake_fields[] = {
	{ KEZ_CROP_FAKE_FIELDS + 0, 1, 1, 0x88C, 0x3F800000 },
	{ KEZ_CROP_FAKE_FIELDS + 1, 1, 1, 0x88C, 0x007F0000 },
	{ KEZ_CROP_FAKE_FIELDS + 2, 1, 1, 0x88C, 0x00003F80 },
	{ KEZ_CROP_FAKE_FIELDS + 3, 1, 1, 0x88C, 0x0000007F },
};

static const struct kez_rec_field kez_ocr_fields[] = {
	{ 8, 2, 0, 0x594, 0x0000FFFF },
	{ 10, 2, 0, 0x594, 0xFFFF0000 },
};

static const struct kez_rec_field kez_fbcrop_fields[] = {
	{ 6, 4, 0, 0x2C8, 0x0001FFFF },
	{ KEZ_FBCROP_BUF_LENGTH, 4, 0, 0x248, 0x3FFFFFFF },
};

/* A zero-filled record for one command; NULL (reported) when there is no memory, and then the
 * command does nothing. */
static u8 *kez_rec_alloc(size_t size)
{
	u8 *rec = kzalloc(size, GFP_KERNEL);

	if (!rec)
		printk(KERN_INFO "f:error-no memory for a record of %u bytes\n",
		       (unsigned int)size);
	return rec;
}

/* Copies a record to the caller (when the range is valid) and frees it. */
static void kez_rec_give(unsigned long arg, u8 *rec, size_t size)
{
	kez_give_record(arg, rec, size);
	kfree(rec);
}

/* A record of size bytes from the caller; NULL (reported) when there is no memory or the copy
 * fails, and then the command is not carried out. */
static u8 *kez_rec_take(unsigned long arg, size_t size)
{
	u8 *rec = kez_rec_alloc(size);

	if (rec && copy_from_user(rec, (const void __user *)arg, size)) {
		printk(KERN_INFO "f:error-record of %u bytes could not be read from user space\n",
		       (unsigned int)size);
		kfree(rec);
		rec = NULL;
	}
	return rec;
}

/* ==========================================================================================
 * Crop queue
 * ========================================================================================== */

void add_CropInfo_queue(u8 side)
{
	const struct kez_crop_side *s = kez_crop_side_of(side);
	u8 wr = *s->crop_wr;
	u8 *slot = s->crop[wr];
	u8 fake = ImagePipelineTest_NEW_FAKE_EDGE_EN;
	u32 i;

	for (i = 0; i < KEZ_CROP_EDGE_POINTS; i++) {
		u32 y = asic_reg_r(IP_REG(0x828 + s->reg + 8 * i), 0x003FFFFF);

		kez_rec_put(slot, 4 * i, 2, asic_reg_r(IP_REG(0x824 + s->reg + 8 * i), 0xFFFF));
		kez_rec_put(slot, 4 * i + 2, 2, y > 2 ? y - 2 : 0);
	}
	kez_rec_put(slot, KEZ_CROP_LINE_COUNT, 4,
		    asic_reg_r(IP_REG(0x1D0 + s->reg), 0xFFFF) - 4);
	slot[KEZ_CROP_PAGE_DONE] = *s->page_done;
	slot[KEZ_CROP_IMAGE_MODE] = ImagePipeline_IMAGEMODE_EN ?
		(u8)asic_reg_r(IP_REG(0x000), side ? 0x200 : 0x100) : 0;
	for (i = 0; i < 4; i++)
		kez_rec_put(slot, KEZ_CROP_START_POINTS + 4 * i, 4,
			    fake ? (u32)*s->start_points[i] : 0);
	if (fake)
		kez_rec_fill(slot, kez_crop_fake_fields, ARRAY_SIZE(kez_crop_fake_fields), s->reg);
	else
		memset(slot + KEZ_CROP_FAKE_FIELDS, 0, 4);
	slot[KEZ_CROP_FAKE_EDGE] = fake;

	wr = kez_queue_next(wr);
	WRITE_ONCE(*s->crop_wr, wr);
	if (wr == READ_ONCE(*s->crop_rd))
		printk(KERN_INFO "f:error-i%sCropInfo_queue overflow\n", s->name);
}

/* Commands 80, 81: the next queued crop record of the side with the fields added on the way
 * out. An empty queue is reported and the slot at the read index goes out all the same. */
static void kez_scanflow_crop_read(unsigned long arg, u8 side)
{
	const struct kez_crop_side *s = kez_crop_side_of(side);
	u8 *rec = kez_rec_alloc(KEZ_CROP_RECORD_SIZE);
	u8 rd, layout;
	u32 i;

	if (!rec)
		return;
	rd = *s->crop_rd;
	if (rd == READ_ONCE(*s->crop_wr))
		printk(KERN_INFO "f:error-i%sCropInfo_queue underflow\n", s->name);
	memcpy(rec, s->crop[rd], KEZ_CROP_RECORD_SIZE);
	WRITE_ONCE(*s->crop_rd, kez_queue_next(rd));

	kez_rec_put(rec, KEZ_CROP_BUF2_BASE, 4,
		    side && MODE_IS(4, 7, 12) ? iBuf2BaseAddrBottom : iBuf2BaseAddr);
	kez_rec_fill(rec, kez_crop_added_fields, ARRAY_SIZE(kez_crop_added_fields), s->reg);
	layout = ImagePipeline_BUF2_ONE_CH << 4;
	layout |= ImagePipeline_CHANNEL_DROP_OUT_MODE == 1 ? ImagePipeline_CHANNEL_DROP_OUT_MODE :
							      ImagePipeline_BUF2_RGB_CH;
	rec[KEZ_CROP_BUF2_LAYOUT] = layout;
	rec[KEZ_CROP_WHOLE_PAGE] = 2 * ImagePipeline_BUFFER4_WHOLE_PAGE;
	for (i = 0; i < KEZ_BG_BOUNDARIES; i++)
		kez_rec_put(rec, KEZ_CROP_BG_RANGES + 2 * i, 2, uBGSectRange[i]);

	kez_rec_give(arg, rec, KEZ_CROP_RECORD_SIZE);
}

/* Commands 82, 83: the crop record that user space computed; a record that closes a page moves
 * the side's result slot and page counter on, then the deskew window is programmed from it. */
static void kez_scanflow_crop_write(unsigned long arg, u8 side)
{
	const struct kez_crop_side *s = kez_crop_side_of(side);
	u8 *rec = kez_rec_take(arg, KEZ_CROP_RECORD_SIZE);

	if (!rec)
		return;
	if (rec[KEZ_CROP_PAGE_DONE] == 1) {
		u8 slot = *s->auto_slot;

		if (rec[KEZ_CROP_RESULT])
			s->auto_result[slot] = 0;
		*s->auto_slot = slot + 1 >= KEZ_PAGE_SLOTS ? 0 : slot + 1;
		(*s->page_index)++;
	}
	preempt_disable();
	m_CropInfo = rec;
	cal_DeskewAngle(side, ImagePipeline_AUTO_CROPPING ? 1 : 0);
	m_CropInfo = NULL;
	preempt_enable();
	kfree(rec);
}

/* Commands 84, 85 and 90, 91: whether the calculation of the side has been requested. */
static void kez_scanflow_crop_ready(unsigned long arg, u8 side)
{
	kez_put_result(arg, READ_ONCE(*kez_crop_side_of(side)->crop_start) == 1);
}

static void kez_scanflow_ocr_ready(unsigned long arg, u8 side)
{
	kez_put_result(arg, READ_ONCE(*kez_crop_side_of(side)->ocr_start) == 1);
}

/* ==========================================================================================
 * OCR records
 * ========================================================================================== */

/* Commands 86, 87: the content box of the side's next page-analysis entry; the read index moves
 * on without an empty check, so that it stays paired with the writer page by page. */
static void kez_scanflow_ocr_read(unsigned long arg, u8 side)
{
	const struct kez_crop_side *s = kez_crop_side_of(side);
	u8 *rec = kez_rec_alloc(KEZ_OCR_RECORD_SIZE);
	const u8 *entry;
	u8 rd;

	if (!rec)
		return;
	rd = *s->pa_rd;
	entry = s->pa[rd];
	memcpy(rec, entry, 8);
	kez_rec_fill(rec, kez_ocr_fields, ARRAY_SIZE(kez_ocr_fields), 0);
	kez_rec_put(rec, KEZ_OCR_BUF6_BASE, 4, iBuf6BaseAddr);
	rec[KEZ_OCR_PA_FLAGS] = entry[8];
	WRITE_ONCE(*s->pa_rd, kez_queue_next(rd));
	kez_rec_give(arg, rec, KEZ_OCR_RECORD_SIZE);
}

/* Commands 88, 89: the orientation result of the side. */
static void kez_scanflow_ocr_write(unsigned long arg, u8 side)
{
	const struct kez_crop_side *s = kez_crop_side_of(side);
	u8 *rec = kez_rec_take(arg, KEZ_OCR_RECORD_SIZE);

	if (!rec)
		return;
	WRITE_ONCE(*s->ocr_result, rec[KEZ_OCR_ORIENTATION]);
	WRITE_ONCE(*s->ocr_finish, 1);
	kfree(rec);
}

/* ==========================================================================================
 * Flatbed crop
 * ========================================================================================== */

static u16 kez_fb_page_lines(void)
{
	if (ScanXResolution == 1200)
		return 14040;
	if (ScanXResolution == 600)
		return 7020;
	return 3510;
}

void kez_scanflow_fb_crop_read(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u8 *rec = kez_rec_alloc(KEZ_FBCROP_RECORD_SIZE);

	if (!rec)
		return;
	kez_rec_put(rec, 0, 2, iRefMarkPosX);
	kez_rec_put(rec, KEZ_FBCROP_PAGE_LINES, 2, kez_fb_page_lines());
	kez_rec_fill(rec, kez_fbcrop_fields, ARRAY_SIZE(kez_fbcrop_fields), 0);
	kez_rec_put(rec, KEZ_FBCROP_BUF1_BOTTOM, 4, iBuf1BaseAddrBottom);
	kez_rec_give(arg, rec, KEZ_FBCROP_RECORD_SIZE);
}

void kez_scanflow_fb_crop_finish1state(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	WRITE_ONCE(iCropCalFinish_BOTTOM, 1);
}

/* ==========================================================================================
 * Crop-done interrupt: start points and line numbers
 * ========================================================================================== */

void kezbsp_showCropDebugMsg(u8 side)
{
	const struct kez_crop_side *s = kez_crop_side_of(side);
	u32 l = asic_reg_read32(IP_REG(0x81C + s->reg));
	u32 r = asic_reg_read32(IP_REG(0x820 + s->reg));

	*s->start_points[0] = (s32)(l & 0xFFFF) - 2;
	*s->start_points[1] = (s32)(l >> 16) - 2;
	*s->start_points[2] = (s32)(r & 0xFFFF) - 2;
	*s->start_points[3] = (s32)(r >> 16) - 2;
}

void kezbsp_add_LineNo_queue(u8 side)
{
	const struct kez_crop_side *s = kez_crop_side_of(side);
	u8 wr = *s->line_wr;

	s->line[wr] = (u16)asic_reg_r(IP_REG(0x1D8 + s->reg), 0xFFFF);
	wr = kez_queue_next(wr);
	WRITE_ONCE(*s->line_wr, wr);
	/* Only the top queue reports an overflow. */
	if (!side && wr == READ_ONCE(*s->line_rd))
		printk(KERN_INFO "f:error-kezbsp_add_LineNo_queue : iTopLineNo_queue overflow\n");
	if (!ImagePipeline_AUTO_CROPPING && !ImagePipeline_BUFFER4_WHOLE_PAGE)
		iBuf2WriteDoneNumber++;
}

u16 get_LineNo_queue(u8 side)
{
	const struct kez_crop_side *s = kez_crop_side_of(side);
	u8 rd = *s->line_rd;
	u16 v;

	if (rd == READ_ONCE(*s->line_wr))
		printk(KERN_INFO "f:error-get_LineNo_queue : i%sLineNo_queue underflow\n", s->name);
	v = s->line[rd];
	WRITE_ONCE(*s->line_rd, kez_queue_next(rd));
	return v;
}

/* ==========================================================================================
 * Command handlers, one per side
 * ========================================================================================== */

KEZ_CMD_VARIANT(kezbsp_CropReadTop, kez_scanflow_crop_read, 0)
KEZ_CMD_VARIANT(kezbsp_CropReadBottom, kez_scanflow_crop_read, 1)
KEZ_CMD_VARIANT(kezbsp_CropWrTop, kez_scanflow_crop_write, 0)
KEZ_CMD_VARIANT(kezbsp_CropWrBottom, kez_scanflow_crop_write, 1)
KEZ_CMD_VARIANT(kezbsp_CropReadyTop, kez_scanflow_crop_ready, 0)
KEZ_CMD_VARIANT(kezbsp_CropReadyBottom, kez_scanflow_crop_ready, 1)
KEZ_CMD_VARIANT(kez_scanflow_ocr_read_top, kez_scanflow_ocr_read, 0)
KEZ_CMD_VARIANT(kez_scanflow_ocr_read_btm, kez_scanflow_ocr_read, 1)
KEZ_CMD_VARIANT(kez_scanflow_ocr_write_top, kez_scanflow_ocr_write, 0)
KEZ_CMD_VARIANT(kez_scanflow_ocr_write_btm, kez_scanflow_ocr_write, 1)
KEZ_CMD_VARIANT(kezbsp_OcrReadyTop, kez_scanflow_ocr_ready, 0)
KEZ_CMD_VARIANT(kezbsp_OcrReadyBottom, kez_scanflow_ocr_ready, 1)
