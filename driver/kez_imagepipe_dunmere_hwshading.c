/*
 * Hardware shading jobs: the shading step of command 38. An ordinary scan gets its shading table
 * and the pipeline's shading correction; the calibration modes 210 to 227 run a job of the
 * shading engine on the calibration strip (reference, automatic grey reference, ggr, flat, gnx
 * and the polled ggr pass) or derive tables from the reference areas with the CPU.
 */
#include <linux/kernel.h>
#include <linux/string.h>
#include <linux/wait.h>
#include <linux/jiffies.h>
#include <linux/delay.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"
#include "kez_imagepipe.h"

u32 SEPixelNumber;
/* 0x8000 = 1.0, the gain that the default pixel targets give. */
u32 iTop_RPixelLineGain = 0x8000, iTop_GPixelLineGain = 0x8000, iTop_BPixelLineGain = 0x8000;
u32 iBtm_RPixelLineGain = 0x8000, iBtm_GPixelLineGain = 0x8000, iBtm_BPixelLineGain = 0x8000;
u8 *this_TBL_ADD_TOP, *next_TBL_ADD_TOP, *this_TBL_ADD_BOTTOM, *next_TBL_ADD_BOTTOM;
u32 gFBMotorFeedingSpeedMode;

/* Sampling parameters a, b, c, d, e, f, g of the sampling engine, by row. */
const u8 SPASetting_Table[KEZ_SPA_ROWS][KEZ_SPA_COLS] = {
	{ 0, 0, 24, 4, 11, 7, 8 }, { 1, 0, 32, 4, 15, 7, 8 }, { 1, 1, 20, 2, 9, 3, 4 },
	{ 2, 1, 24, 2, 11, 3, 4 }, { 2, 2, 28, 2, 13, 3, 4 }, { 3, 2, 32, 2, 15, 3, 4 },
	{ 3, 3, 18, 1, 8, 1, 2 }, { 4, 3, 20, 1, 9, 1, 2 }, { 4, 4, 22, 1, 10, 1, 2 },
	{ 5, 4, 24, 1, 11, 1, 2 }, { 5, 5, 26, 1, 12, 1, 2 }, { 6, 5, 28, 1, 13, 1, 2 },
	{ 6, 6, 30, 1, 14, 1, 2 }, { 7, 6, 32, 1, 15, 1, 2 },
};

/* The two heads: their reference areas (words of m_Shading_addr), fixed areas and registers. */
const struct kez_sh_head kez_sh_heads[2] = {
	{ 0, 0, KEZ_SHA_TOP_BK, KEZ_SHA_TOP_GY, KEZ_SHA_TOP_WH, KEZ_SH_TOP_SPA, KEZ_SH_TOP_GGR,
	  KEZ_SH_TOP_FLAT, KEZ_SH_TOP_WHBK, KEZ_SH_TOP_GYBK, KEZ_SH_TOP_GNX2, KEZ_SH_TOP_GNX,
	  { &iTop_RPixelLineGain, &iTop_GPixelLineGain, &iTop_BPixelLineGain },
	  { &iTop_RPixelTarget, &iTop_GPixelTarget, &iTop_BPixelTarget },
	  &this_TBL_ADD_TOP, &next_TBL_ADD_TOP, &shading_dw_len },
	{ 1, KEZ_BOTTOM, KEZ_SHA_BTN_BK, KEZ_SHA_BTN_GY, KEZ_SHA_BTN_WH, KEZ_SH_BTN_SPA,
	  KEZ_SH_BTN_GGR, KEZ_SH_BTN_FLAT, KEZ_SH_BTN_WHBK, KEZ_SH_BTN_GYBK, KEZ_SH_BTN_GNX2,
	  KEZ_SH_BTN_GNX,
	  { &iBtm_RPixelLineGain, &iBtm_GPixelLineGain, &iBtm_BPixelLineGain },
	  { &iBtm_RPixelTarget, &iBtm_GPixelTarget, &iBtm_BPixelTarget },
	  &this_TBL_ADD_BOTTOM, &next_TBL_ADD_BOTTOM, &shading_dw_len_bottom },
};

#define KEZ_SH_TOP (&kez_sh_heads[0])
#define KEZ_SH_BTM (&kez_sh_heads[1])

/* Image interrupt bits of the jobs' ends. */
#define KEZ_SH_INT_SAMPLE 0x100000u
#define KEZ_SH_INT_FLAT   0x200000u
#define KEZ_SH_INT_GGR    0x400000u
#define KEZ_SH_INT_GNX    0x800000u
#define KEZ_SH_INT_POLL   0x1000000u

/* A job that has not ended in this time is given up (the engine sets no limit of its own). */
#define KEZ_SHADING_JOB_SECONDS 10

/* Reference-job kinds of the control word. */
#define KEZ_REF_BLACK 0xC0000002u
#define KEZ_REF_GREY  0xA0000000u
#define KEZ_REF_WHITE 0x90000000u

/* ==========================================================================================
 * Helpers shared with the auto page calibration
 * ========================================================================================== */

u32 kez_sh_div(u32 a, u32 b)
{
	return b ? a / b : 0;
}

void kez_sh_w(u32 off, u32 value)
{
	asic_reg_write32(SH_REG(off), value);
}

void kez_sh_f(u32 off, u32 mask, u32 value)
{
	asic_reg_w(SH_REG(off), mask, value);
}

u32 kez_sh_r(u32 off)
{
	return asic_reg_read32(SH_REG(off));
}

/* Pixels per line of the shading engine at the scan's X resolution. */
u32 kez_sh_pixels(void)
{
	return ScanXResolution == 1200 ? 10368 : ScanXResolution == 600 ? 5184 : 2592;
}

/* P: the engine's words per line of the scan's channels. */
u32 kez_sh_p(void)
{
	return kez_one_plane() ? SEPixelNumber : 3 * SEPixelNumber;
}

/* The head sets of ScanMode: the top head, the bottom head, both heads at once. */
int kez_sh_top_mode(void)
{
	return MODE_IS(4, 5, 7, 8, 12, 13);
}

int kez_sh_bottom_mode(void)
{
	return MODE_IS(4, 6, 7, 9, 12, 14);
}

static int kez_sh_dual_mode(void)
{
	return MODE_IS(7, 12);
}

/* Word address of reference area k. */
u32 kez_sh_ref(u32 k)
{
	return KEZ_DRAM_WORD(m_Shading_addr[k]);
}

/* Word address of a CPU address in the image buffer. */
u32 kez_sh_cpu_word(const u8 *p)
{
	return KEZ_DRAM_WORD(p - image_buf);
}

/* A row applied as black/grey sampling over n words. */
static void kez_sh_dark_sampling(u32 row, u32 n)
{
	const u8 *r = SPASetting_Table[row];

	kez_sh_f(0x124, 0xFFF000, 0x300 | r[SPA_A] | r[SPA_B] << 4);
	kez_sh_w(0x104, r[SPA_F] << 8 | (n / r[SPA_G] - 1) << 16);
	kez_sh_f(0x108, 0xFF, r[SPA_E]);
	kez_sh_w(0x10C, r[SPA_C] << 8 | r[SPA_D] << 16);
}

/* A row applied as white sampling over n words. */
static void kez_sh_white_sampling(u32 row, u32 n)
{
	const u8 *r = SPASetting_Table[row];

	kez_sh_w(0x124, 0x300 | r[SPA_A] | r[SPA_B] << 4);
	kez_sh_w(0x118, r[SPA_F] << 8 | (n / r[SPA_G] - 1) << 16);
	kez_sh_white_tail(row);
}

/* The white sampling's SE+0x11C and SE+0x120 of a row. */
void kez_sh_white_tail(u32 row)
{
	const u8 *r = SPASetting_Table[row];

	kez_sh_f(0x11C, 0xFF, r[SPA_E]);
	kez_sh_w(0x120, r[SPA_C] << 8 | r[SPA_D] << 16);
}

/* The automatic grey reference's block count of a row: pixels per (a + b + 0x22) x 2. */
u32 kez_sh_block_divisor(u32 row)
{
	const u8 *r = SPASetting_Table[row];

	return ((r[SPA_A] + r[SPA_B] + 0x22) * 2) & 0xFE;
}

void kez_sh_engine_reset(void)
{
	kez_sh_w(0x018, 0x40);
	kez_sh_w(0x100, 4);
	kez_sh_w(0x018, 0);
	kez_sh_w(0x100, 0);
}

/* SE+0x138: the automatic grey reference's block count k and its reciprocal. */
void kez_sh_block_count(u32 k)
{
	k &= 0xFFFF;
	kez_sh_w(0x138, k << 16 | kez_sh_div(k / 2 + 0x10000, k));
}

/* A 16-bit gain field's value: a quotient above 0xFFFF would wrap to a small gain. */
u32 kez_sh_gain(u32 num, u32 reading)
{
	u32 g = kez_sh_div(num, reading);

	return g > 0xFFFF ? 0xFFFF : g;
}

/* The side's line gains and target fields from its pixel targets (SE+0x3C). */
void kez_sh_targets(const struct kez_sh_head *h)
{
	static const u32 masks[3] = { 0xFF00, 0xFF0000, 0xFF000000 };
	int c;

	for (c = 0; c < 3; c++) {
		u32 target = *h->targets[c];
		u32 field = target;

		*h->gains[c] = 0x8000;
		if (target > 255) {
			*h->gains[c] = kez_sh_gain(target << 15, 255);
			field = 255;
		}
		kez_sh_f(0x3C, masks[c], field);
	}
}

/* Enables the end of the job about to start. A wake-up still pending is an earlier job's. */
static void kez_sh_arm(u32 int_bit)
{
	WRITE_ONCE(SHADING_queue_wakeup_flag, 0);
	asic_reg_IMAGE_INTR_ENB(int_bit, 1);
}

/* Waits for the running job's end; 0 when it came. A wait that a signal ended switches the
 * job's end off, so that it cannot pass for the end of the next job; a job that does not end
 * within the bound is given up the same way and the engine reset. */
static int kez_sh_wait(u32 int_bit, const char *job)
{
	long left = wait_event_interruptible_timeout(SHADING_queue,
						     READ_ONCE(SHADING_queue_wakeup_flag),
						     KEZ_SHADING_JOB_SECONDS * HZ);

	WRITE_ONCE(SHADING_queue_wakeup_flag, 0);
	if (left > 0)
		return 0;
	asic_reg_IMAGE_INTR_ENB(int_bit, 0);
	if (left == 0) {
		printk(KERN_INFO "f:error-%s: the shading job did not end in %d s, engine reset\n",
		       job, KEZ_SHADING_JOB_SECONDS);
		kez_sh_engine_reset();
	}
	return -1;
}

/* ==========================================================================================
 * Reference jobs (210, 211, 212, 223): started here, ended by the scan
 * ========================================================================================== */

/* Destination register of a reference kind. */
static u32 kez_ref_dest(u32 kind)
{
	return kind == KEZ_REF_BLACK ? 0x0C : kind == KEZ_REF_GREY ? 0x04 : 0x08;
}

/* Reference area index of a kind on a head. */
static u32 kez_ref_area(u32 kind, const struct kez_sh_head *h)
{
	return kind == KEZ_REF_BLACK ? h->bk : kind == KEZ_REF_GREY ? h->gy : h->wh;
}

/* The white job into TOP wh_fb (flag 0) or the wh areas. */
static u32 kez_ref_white_dest(const struct kez_sh_head *h, int flag)
{
	return flag ? kez_sh_ref(h->wh) : KEZ_DRAM_WORD(KEZ_SH_TOP_WH_FB);
}

/* The head's sampling area and the kind's destination area; the white job reads both back. */
static void kez_ref_areas(const struct kez_sh_head *h, u32 kind, int flag)
{
	int white = kind == KEZ_REF_WHITE;
	u32 dest = white ? kez_ref_white_dest(h, flag) : kez_sh_ref(kez_ref_area(kind, h));

	kez_sh_w(0x110, KEZ_DRAM_WORD(h->spa));
	if (white)
		kez_sh_r(0x110);
	kez_sh_w(kez_ref_dest(kind), dest);
	if (white)
		kez_sh_r(0x08);
}

static void kez_reference_job(u32 kind, int flag)
{
	int white = kind == KEZ_REF_WHITE;
	int dual = kez_sh_dual_mode();
	int head = 1;
	u32 cw = kind | (kez_one_plane() ? 0x8000 : 0);
	u32 ctrl = 0;

	ip_field(0x00, 0x30, 1);
	kez_sh_engine_reset();
	if (kind == KEZ_REF_BLACK) {
		kez_sh_w(0x124, 0x300000);
		kez_sh_w(0x104, (kez_sh_p() / 48 - 1) << 16 | 0x2F00);
		kez_sh_f(0x108, 0xFF, 0x0F);
		kez_sh_w(0x10C, 0x182000);
	} else if (kind == KEZ_REF_GREY) {
		kez_sh_dark_sampling(KEZ_SPA_ROW_GREY, kez_sh_p());
	} else {
		kez_sh_white_sampling(KEZ_SPA_ROW_WHITE, kez_sh_p());
	}

	if (kez_sh_top_mode()) {
		kez_ref_areas(KEZ_SH_TOP, kind, flag);
		if (dual && !white) {
			kez_sh_w(0x12C, KEZ_DRAM_WORD(KEZ_SH_BTN_SPA));
			kez_sh_w(0x130, kez_sh_ref(kez_ref_area(kind, KEZ_SH_BTM)));
		}
	} else if (MODE_IS(6, 9, 14) || (white && ScanMode == 0)) {
		kez_ref_areas(KEZ_SH_BTM, kind, flag);
		ctrl = 0x1000;
	} else {
		head = 0;
	}
	/* the white job writes it just before the soft reset instead */
	if (head && !white)
		kez_sh_w(0x018, ctrl);

	kez_sh_w(0x100, cw);
	asic_reg_IMAGE_INTR_ENB(KEZ_SH_INT_SAMPLE, 1);
	if (white && dual && kez_sh_top_mode()) {
		kez_sh_w(0x12C, KEZ_DRAM_WORD(KEZ_SH_BTN_SPA));
		kez_sh_w(0x130, kez_sh_ref(KEZ_SHA_BTN_WH));
	}
	if (white)
		kez_sh_w(0x018, ctrl);
	kez_imagepipe_FwSoftReset();
	kez_sh_w(0x100, (cw | (kind == KEZ_REF_BLACK ? 3 : 1)) + (dual ? 0x10000 : 0));
}

void kez_imagepipe_hw_shading_white(u8 flag)
{
	kez_reference_job(KEZ_REF_WHITE, flag);
}

/* ==========================================================================================
 * CPU table arithmetic (219, 227, 224, 225)
 * ========================================================================================== */

static u32 *kez_sh_words(u32 off)
{
	return (u32 *)(image_buf + off);
}

static u32 *kez_sh_ref_words(u32 k)
{
	return kez_sh_words(m_Shading_addr[k]);
}

/* dst[i] = a[i] - b[i], plain 32-bit: a borrow crosses from the low half into the high. */
static void kez_sh_subtract(u32 *dst, const u32 *a, const u32 *b, u32 n)
{
	u32 i;

	for (i = 0; i < n; i++)
		dst[i] = a[i] - b[i];
}

#define KEZ_SH_WORDS_COLOUR 3888
#define KEZ_SH_WORDS_GREY   1296

static u32 kez_sh_table_words(void)
{
	return kez_one_plane() ? KEZ_SH_WORDS_GREY : KEZ_SH_WORDS_COLOUR;
}

/* The wh-bk and gy-bk tables of a head, and their saved copies (top at +0, bottom at +20,736;
 * the one-channel table after the three-channel one). */
static void kez_sh_subtract_head(const struct kez_sh_head *h, u32 save)
{
	u32 n = kez_sh_table_words();
	u32 at = save + (kez_one_plane() ? 4 * KEZ_SH_WORDS_COLOUR : 0);

	kez_sh_subtract(kez_sh_words(h->whbk), kez_sh_ref_words(h->wh), kez_sh_ref_words(h->bk), n);
	kez_sh_subtract(kez_sh_words(h->gybk), kez_sh_ref_words(h->gy), kez_sh_ref_words(h->bk), n);
	memcpy(image_buf + KEZ_SH_WHBK_TBL_AREA + at, kez_sh_words(h->whbk), 4 * n);
	memcpy(image_buf + KEZ_SH_GYBK_TBL_AREA + at, kez_sh_words(h->gybk), 4 * n);
}

static void kez_sh_mode_subtract(void)
{
	if (kez_sh_top_mode())
		kez_sh_subtract_head(KEZ_SH_TOP, 0);
	if (kez_sh_bottom_mode())
		kez_sh_subtract_head(KEZ_SH_BTM, 4 * (KEZ_SH_WORDS_COLOUR + KEZ_SH_WORDS_GREY));
}

static void kez_sh_mode_subtract_wh_fb(void)
{
	u32 n = kez_sh_table_words();

	if (!kez_sh_bottom_mode())
		return;
	kez_sh_subtract(kez_sh_words(KEZ_SH_BTN_WHBK), kez_sh_words(KEZ_SH_TOP_WH_FB),
			kez_sh_ref_words(KEZ_SHA_BTN_BK), n);
	kez_sh_subtract(kez_sh_words(KEZ_SH_BTN_GYBK), kez_sh_ref_words(KEZ_SHA_BTN_GY),
			kez_sh_ref_words(KEZ_SHA_BTN_BK), n);
}

/* White-to-white ratio in units of 1/8192, per 16-bit half. */
static void kez_sh_mode_wwr(void)
{
	const u32 *wh = kez_sh_ref_words(KEZ_SHA_BTN_WH);
	const u32 *bk = kez_sh_ref_words(KEZ_SHA_BTN_BK);
	const u32 *fb = kez_sh_words(KEZ_SH_TOP_WH_FB);
	u32 *wwr = kez_sh_words(KEZ_SH_TOP_WWR);
	u32 i;

	for (i = 0; i < KEZ_SH_WORDS_COLOUR; i++) {
		u32 a = wh[i] - bk[i];
		u32 w = fb[i] - bk[i];
		u32 hi = kez_sh_div((a >> 16) << 13, w >> 16) & 0xFFFF;
		u32 lo = kez_sh_div((a & 0xFFFF) << 13, w & 0xFFFF) & 0xFFFF;

		wwr[i] = hi << 16 | lo;
	}
}

/* BTN wh-bk scaled by TOP wwr, per 16-bit half. */
static void kez_sh_mode_scale(void)
{
	const u32 *wwr = kez_sh_words(KEZ_SH_TOP_WWR);
	u32 *v = kez_sh_words(KEZ_SH_BTN_WHBK);
	u32 i;

	for (i = 0; i < KEZ_SH_WORDS_COLOUR; i++) {
		u32 hi = (((wwr[i] >> 16) * (v[i] >> 16)) >> 13) & 0xFFFF;
		u32 lo = (((wwr[i] & 0xFFFF) * (v[i] & 0xFFFF)) >> 13) & 0xFFFF;

		v[i] = hi << 16 | lo;
	}
}

/* ==========================================================================================
 * Automatic grey reference and the polled ggr pass
 * ========================================================================================== */

static int kez_aggr_in_range(u32 v)
{
	return v >= 0x6000 && v <= 0xA000;
}

void kez_imagepipe_hw_shading_aggr(u8 side)
{
	const struct kez_sh_head *h;
	u32 *check, *result;
	u32 cw = 0x90000040 | (kez_one_plane() ? 0x8000 : 0);
	u32 r, g, b;
	int pass;

	kez_sh_w(0x124, 0x300 | SPASetting_Table[KEZ_SPA_ROW_WHITE][SPA_A] |
		    SPASetting_Table[KEZ_SPA_ROW_WHITE][SPA_B] << 4);
	kez_sh_block_count(kez_sh_div(SEPixelNumber, kez_sh_block_divisor(KEZ_SPA_ROW_WHITE)) + 1);
	kez_sh_w(0x030, kez_sh_p());
	kez_sh_w(0x118, kez_one_plane() ? 0x100 : 0x10100);
	kez_sh_white_tail(KEZ_SPA_ROW_WHITE);
	if (side > 1)
		return;
	h = &kez_sh_heads[side];
	check = side ? &aGGR_Check_Btm : &aGGR_Check_Top;
	result = side ? p_aGGR_BOTTOM : p_aGGR_TOP;
	*check = 0;
	kez_sh_engine_reset();
	kez_sh_w(0x110, KEZ_DRAM_WORD(h->spa));
	kez_sh_w(0x000, KEZ_DRAM_WORD(h->ggr));
	kez_sh_w(0x100, cw);
	kez_sh_arm(KEZ_SH_INT_SAMPLE);
	kez_imagepipe_FwSoftReset();
	kez_sh_w(0x100, cw | 1);
	/* A wait that did not see the end leaves results that were never written: a failure. */
	if (kez_sh_wait(KEZ_SH_INT_SAMPLE, side ? "BTM AGGR" : "TOP AGGR")) {
		*check = 1;
		return;
	}
	r = asic_spinLock_r(SH_REG(0x134), 0xFFFF);
	g = asic_spinLock_r(SH_REG(0x148), 0xFFFF0000);
	b = asic_spinLock_r(SH_REG(0x14C), 0xFFFF0000);
	result[0] = r;
	result[1] = g;
	result[2] = b;
	printk("%s AGGR: %x, %x, %x\n", side ? "BTM" : "TOP", r, g, b);
	if (kez_one_plane())
		pass = kez_aggr_in_range(r);
	else
		pass = kez_aggr_in_range(r) && kez_aggr_in_range(g) && kez_aggr_in_range(b);
	if (!pass)
		*check = 1;
}

void kez_imagepipe_hw_shading_ggr_poll(u8 side)
{
	unsigned long deadline;
	int timed_out = 0;

	if (side > 1)
		return;
	kez_sh_w(0x13C, 0x36FFFF);
	kez_sh_w(0x000, KEZ_DRAM_WORD(kez_sh_heads[side].ggr));
	kez_sh_w(0x030, kez_sh_p());
	kez_sh_w(0x100, 0x80000000);
	kez_sh_w(0x100, 0x80000080);
	deadline = jiffies + KEZ_SHADING_JOB_SECONDS * HZ;
	while (!asic_reg_r(SH_REG(0x100), 0x100)) {
		if (time_after(jiffies, deadline)) {
			timed_out = 1;
			break;
		}
		msleep(1);
		kez_sh_f(0x100, 0x2000, 1);
	}
	asic_reg_IMAGE_INTR_ENB(KEZ_SH_INT_POLL, 0);
	kez_sh_w(0x100, 0);
	if (timed_out) {
		printk(KERN_INFO "f:error-ggr poll: the pass did not end in %d s, engine reset\n",
		       KEZ_SHADING_JOB_SECONDS);
		kez_sh_engine_reset();
	}
}

/* ==========================================================================================
 * ggr, flat and gnx jobs: every head the scan mode uses, one after the other
 * ========================================================================================== */

static void kez_ggr_head(const struct kez_sh_head *h)
{
	kez_sh_engine_reset();
	kez_sh_w(0x034, KEZ_DRAM_WORD(h->gybk));
	kez_sh_w(0x00C, kez_sh_ref(h->bk));
	kez_sh_w(0x004, kez_sh_ref(h->gy));
	kez_sh_w(0x000, KEZ_DRAM_WORD(h->ggr));
	kez_sh_r(0x000);
	kez_sh_w(0x030, kez_one_plane() ? SEPixelNumber : SEPixelNumber * ScanInChannelNum);
	kez_sh_w(0x100, 0x80000000);
	kez_sh_w(0x018, 0x900);
	kez_sh_arm(KEZ_SH_INT_GGR);
	kez_imagepipe_FwSoftReset();
	kez_sh_w(0x018, 0x904);
	kez_sh_wait(KEZ_SH_INT_GGR, "ggr");
}

void kez_imagepipe_hw_shading_ggr(void)
{
	if (kez_sh_top_mode())
		kez_ggr_head(KEZ_SH_TOP);
	if (kez_sh_bottom_mode())
		kez_ggr_head(KEZ_SH_BTM);
}

static void kez_flat_head(const struct kez_sh_head *h)
{
	kez_sh_w(0x000, KEZ_DRAM_WORD(h->ggr));
	kez_sh_w(0x024, KEZ_DRAM_WORD(h->flat));
	kez_sh_engine_reset();
	kez_sh_arm(KEZ_SH_INT_FLAT);
	kez_imagepipe_FwSoftReset();
	kez_sh_f(0x018, 0x1, 1);
	kez_sh_wait(KEZ_SH_INT_FLAT, "flat");
}

void kez_imagepipe_hw_shading_flat(void)
{
	u32 n = kez_sh_pixels();
	int one = kez_one_plane();

	printk("FlatPixelNumber = %d\n", n);
	kez_sh_w(0x030, one ? n : 3 * n);
	kez_sh_f(0x100, 0x8000, one);
	kez_sh_f(0x018, 0x80, !one);
	if (kez_sh_top_mode())
		kez_flat_head(KEZ_SH_TOP);
	if (kez_sh_bottom_mode())
		kez_flat_head(KEZ_SH_BTM);
}

/* Whether a head's table is kept in DRAM rather than in its SRAM. */
static int kez_sh_table_in_dram(const struct kez_sh_head *h)
{
	return ImagePipelineTest_SHADING_DRAM_MODE || *h->table_words > iHW_SHADING_SRAM_SIZE;
}

/* The gnx job's input: the references of 216 and 226 (bottom), wh-bk with the flat or ggr
 * result for the others that have one. */
static void kez_gnx_input(const struct kez_sh_head *h)
{
	if (ScannerProcessImage == 216 || (ScannerProcessImage == 226 && h->side == 1)) {
		kez_sh_w(0x008, ScannerProcessImage == 216 ? kez_sh_ref(h->wh) :
				KEZ_DRAM_WORD(KEZ_SH_TOP_WH_FB));
		kez_sh_f(0x018, 0x20, 1);
		kez_sh_f(0x018, 0x10, 0);
	} else if (JOB_IS(217, 221, 213, 218)) {
		kez_sh_w(0x038, KEZ_DRAM_WORD(h->whbk));
		kez_sh_w(0x000, KEZ_DRAM_WORD(ScannerProcessImage == 213 ? h->flat : h->ggr));
		kez_sh_r(0x000);
		kez_sh_f(0x018, 0x800, 1);
		kez_sh_f(0x018, 0x20, 0);
		kez_sh_f(0x018, 0x10, 1);
	} else {
		printk(KERN_INFO "f:error-Vantor does not support WGR mode!!\n");
	}
}

static void kez_gnx_head(const struct kez_sh_head *h)
{
	kez_sh_w(0x018, h->side ? 0x1000 : 0);
	ip_field(0x100 + h->ip, 0x6, 0);
	if (kez_one_plane()) {
		kez_sh_w(0x030, SEPixelNumber);
		kez_sh_f(0x100, 0x8000, 1);
	} else {
		kez_sh_w(0x030, SEPixelNumber * ScanInChannelNum);
		kez_sh_f(0x100, 0x8000, 0);
	}
	kez_sh_r(0x030);
	kez_sh_f(0x100, 0x70000002, 0);
	kez_sh_f(0x018, 0x100, 0);
	kez_sh_targets(h);
	if (kez_sh_table_in_dram(h)) {
		kez_sh_f(0x018, 0x200, 0);
		kez_sh_w(0x010, KEZ_DRAM_WORD(h->gnx2));
	} else {
		kez_sh_f(0x018, 0x200, 1);
	}
	kez_sh_w(0x00C, kez_sh_ref(h->bk));
	kez_gnx_input(h);
	kez_sh_arm(KEZ_SH_INT_GNX);
	kez_sh_f(0x018, 0x400, 0);
	kez_imagepipe_FwSoftReset();
	kez_sh_f(0x018, 0x8, 1);
	kez_sh_wait(KEZ_SH_INT_GNX, "gnx");
	if (ScannerProcessImage == 216)
		kez_imagepipe_copy_shading_table(h->side);
}

void kez_imagepipe_hw_shading_gnx(void)
{
	if (kez_sh_top_mode())
		kez_gnx_head(KEZ_SH_TOP);
	if (kez_sh_bottom_mode() || ScanMode == 0)
		kez_gnx_head(KEZ_SH_BTM);
	if (ScannerProcessImage == 216 && ScanMode == 0 &&
	    (ScanXResolution == 1200 || ScanXResolution == 600))
		gFBMotorFeedingSpeedMode = 1;
}

/* ==========================================================================================
 * The shading step of command 38
 * ========================================================================================== */

/* The scan's tables: the DRAM areas at 1200 dpi and on the flatbed, else the descriptor's. */
static void kez_sh_select_tables(void)
{
	u32 addr = 0, size = 0;

	if (ScanXResolution == 1200 || ScanMode == 0) {
		shading_addr = image_buf + KEZ_SH_TOP_GNX2;
		shading_addr_bottom = image_buf + KEZ_SH_BTN_GNX2;
		shading_dw_len = 3 * SEPixelNumber;
		shading_dw_len_bottom = 3 * SEPixelNumber;
		return;
	}
	kezbsp_get_sh_tbl(0, ScanXResolution, ScanType, 0, &addr, &size);
	shading_addr = image_buf + addr;
	shading_dw_len = size / 4;
	addr = 0;
	size = 0;
	kezbsp_get_sh_tbl(1, ScanXResolution, ScanType, 0, &addr, &size);
	shading_addr_bottom = image_buf + addr;
	shading_dw_len_bottom = size / 4;
}

/* Line gains of a head: R in +0xFC bits 16-31, G and B in +0xF8. */
void kez_sh_line_gains(const struct kez_sh_head *h, u32 r, u32 g, u32 b)
{
	ip_field(0xFC + h->ip, 0xFFFF0000, r);
	ip_field(0xF8 + h->ip, 0xFFFF, g);
	ip_field(0xF8 + h->ip, 0xFFFF0000, b);
}

static void kez_sh_common(void)
{
	kez_sh_f(0x018, 0x400, 0);
	SEPixelNumber = kez_sh_pixels();
	kez_sh_select_tables();
	kez_sh_line_gains(KEZ_SH_TOP, 0x8000, 0x8000, 0x8000);
	kez_sh_line_gains(KEZ_SH_BTM, 0x8000, 0x8000, 0x8000);
	kez_sh_f(0x14C, 0xFF, 0);
	kez_sh_f(0x14C, 0xFF00, 0);
	ip_field(0x08, 0xFFFF, 0);
	kez_sh_f(0x100, 0x80000, 0);
	kez_sh_f(0x150, 0x1FFFF, 0);
	kez_sh_f(0x018, 0x40000, 0);
}

/* The pipeline's shading correction of one head for an ordinary scan. */
static void kez_sh_correct_head(const struct kez_sh_head *h)
{
	u32 ctl = 0x100 + h->ip;

	kez_sh_line_gains(h, *h->gains[0], *h->gains[1], *h->gains[2]);
	ip_field(ctl, 0x6, 0);
	ip_field(0x00, 0x30, 1);
	kez_sh_f(0x018, 0x1000, h->side);
	if (kez_sh_table_in_dram(h)) {
		ip_field(ctl, 0x10, 0);
		if (ImagePipeline_MULTI_PAGE_SHADING_MODE) {
			*h->this_tbl = image_buf + h->gnx2;
			*h->next_tbl = image_buf + h->gnx;
		}
		ip_field(0x104 + h->ip, 0x3FFFFFFF, KEZ_DRAM_WORD(h->gnx2));
	} else {
		ip_field(ctl, 0x10, 1);
	}
	ip_field(0x00, 0x30, 2);
	ip_field(ctl, 0x2, 1);
	ip_field(ctl, 0x4, 1);
	ip_field(ctl, 0xFF00, 0x20);
	ip_field(ctl, 0xFF0000, 0x1F);
	ip_field(ctl, 0xF000000, ImagePipeline_AUTO_CROPPING || ImagePipeline_CR_EN ? 10 : 6);
	ip_field(0x10C + h->ip, 0xFFFF, 0);
}

static void kez_sh_ordinary_scan(void)
{
	if (!ImagePipeline_SH_CORRECT_EN) {
		ip_field(0x00, 0x30, 2);
		if (kez_sh_top_mode())
			ip_field(0x100, 0x6, 0);
		if (kez_sh_bottom_mode() || ScanMode == 0)
			ip_field(0x100 + KEZ_BOTTOM, 0x6, 0);
		return;
	}
	if (ImagePipeline_MULTI_PAGE_SHADING_MODE == 1 && ScanMode == 4) {
		kez_sh_f(0x100, 0x80000, 1);
		kez_sh_f(0x150, 0x1FFFF, 600);
		kez_sh_f(0x018, 0x40000, 0);
	}
	if (kez_sh_top_mode())
		kez_sh_correct_head(KEZ_SH_TOP);
	if (kez_sh_bottom_mode() || ScanMode == 0)
		kez_sh_correct_head(KEZ_SH_BTM);
}

/* Automatic grey reference of every head the mode uses; 221 follows each with its polled pass. */
static void kez_sh_aggr_heads(void)
{
	u8 side;

	for (side = 0; side < 2; side++) {
		if (!(side ? kez_sh_bottom_mode() : kez_sh_top_mode()))
			continue;
		kez_imagepipe_hw_shading_aggr(side);
		if (ScannerProcessImage == 221)
			kez_imagepipe_hw_shading_ggr_poll(side);
	}
}

void kez_imagepipe_hw_shading(void)
{
	kez_sh_common();
	switch (ScannerProcessImage) {
	case 210:
		kez_reference_job(KEZ_REF_BLACK, 1);
		break;
	case 211:
		kez_imagepipe_hw_shading_white(1);
		break;
	case 223:
		kez_imagepipe_hw_shading_white(0);
		break;
	case 212:
		kez_reference_job(KEZ_REF_GREY, 1);
		break;
	case 219:
		kez_sh_mode_subtract();
		break;
	case 227:
		kez_sh_mode_subtract_wh_fb();
		break;
	case 215:
		break;
	case 218:
	case 221:
		kez_imagepipe_hw_shading_ggr();
		kez_sh_aggr_heads();
		kez_imagepipe_hw_shading_gnx();
		break;
	case 224:
		kez_sh_mode_wwr();
		break;
	case 225:
		kez_sh_mode_scale();
		break;
	case 220:
		kez_imagepipe_hw_shading_aggr(1);
		break;
	case 213:
		kez_imagepipe_hw_shading_ggr();
		kez_imagepipe_hw_shading_flat();
		kez_imagepipe_hw_shading_gnx();
		break;
	case 216:
	case 217:
	case 222:
	case 226:
		kez_imagepipe_hw_shading_gnx();
		break;
	default:
		kez_sh_ordinary_scan();
		break;
	}
}
