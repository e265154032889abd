/*
 * Auto page calibration: between the sheets of a multi-page scan with shading correction, a
 * sampling job of the shading engine on the calibration strip renews the line gains so that the
 * strip reads as the stored automatic grey reference again, or, with multi-page shading, writes
 * the side's second table, to which the pipeline then swaps. Run by the scan supervisor in the
 * 50 ms timer: nothing here sleeps.
 */
#include <linux/kernel.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"
#include "kez_imagepipe.h"

/* Image interrupt bit of the calibration job's end. */
#define KEZ_APC_INT 0x2000000u

/* SE+0x14C: where the page edge lies for the calibration (IP+0x08 gets the matching margin). */
static void kez_apc_page_edge(void)
{
	u32 edge = ScanXResolution == 300 ? 271 : 286;

	if (ImagePipeline_IMAGEMODE_EN) {
		kez_sh_w(0x14C, 0);
		ip_field(0x08, 0xFFFF, 0);
	} else if (ImagePipeline_AUTO_CROPPING) {
		if (!(kez_test_bit(2) &&
		      (ImagePipeline_LONG_PAGE_MODE_EN || ImagePipeline_AUTO_EDGE_ERASE)))
			edge = 1024;
		kez_sh_w(0x14C, edge);
		ip_field(0x08, 0xFFFF, 0);
	} else {
		kez_sh_w(0x14C, edge);
		ip_field(0x08, 0xFFFF, 100);
	}
}

/* Where the side's job writes its table: the next of the two in DRAM mode, else the side's
 * second table area. */
static u32 kez_apc_next_table(const struct kez_sh_head *h)
{
	if (ImagePipelineTest_SHADING_DRAM_MODE)
		return kez_sh_cpu_word(*h->next_tbl);
	return KEZ_DRAM_WORD(h->gnx);
}

void kez_imagepipe_AutoPageCalibrationSettings(u8 side)
{
	const struct kez_sh_head *h = &kez_sh_heads[side ? 1 : 0];
	const u8 *w = SPASetting_Table[KEZ_SPA_ROW_WHITE];
	const u8 *d = SPASetting_Table[KEZ_SPA_ROW_APC];
	u32 q = kez_sh_pixels();
	u32 flags = (u32)side << 12;
	u32 n, cw;

	APC_SIDE = side;
	if (ScanMode == 4) {
		if (side == 1) {
			flags += 0x20000;
		} else {
			flags += 0x10000;
			kez_sh_w(0x12C, KEZ_DRAM_WORD(KEZ_SH_BTN_SPA));
			kez_sh_w(0x130, kez_sh_ref(KEZ_SHA_BTN_GY));
		}
	}
	kez_sh_w(0x110, KEZ_DRAM_WORD(h->spa));
	kez_sh_w(0x004, kez_sh_ref(h->gy));
	kez_sh_w(0x000, KEZ_DRAM_WORD(h->ggr));
	kez_sh_w(0x00C, kez_sh_ref(h->bk));
	kez_sh_w(0x038, KEZ_DRAM_WORD(h->whbk));
	kez_sh_w(0x034, KEZ_DRAM_WORD(h->gybk));
	kez_sh_targets(h);
	kez_sh_w(0x024, KEZ_DRAM_WORD(KEZ_SH_TOP_FLAT));
	kez_apc_page_edge();

	kez_sh_w(0x124, 0x300 | w[SPA_A] | w[SPA_B] << 4 | d[SPA_A] << 12 | d[SPA_B] << 16);
	kez_sh_f(0x108, 0xFF, d[SPA_E]);
	if (kez_one_plane()) {
		n = 4 * SEPixelNumber;
		cw = 0x80008000;
	} else {
		n = 12 * SEPixelNumber;
		flags += 0x80;
		cw = 0x80000000;
	}
	kez_sh_w(0x104, d[SPA_F] << 8 | (n / d[SPA_G] - 1) << 16);
	kez_sh_w(0x10C, d[SPA_C] << 8 | d[SPA_D] << 16);
	/* k rounded up: pixels per (a13 + b13 + 0x22) x 2 */
	kez_sh_block_count(kez_sh_div(SEPixelNumber + kez_sh_block_divisor(KEZ_SPA_ROW_WHITE) - 1,
				   kez_sh_block_divisor(KEZ_SPA_ROW_WHITE)));
	if (ImagePipeline_MPS_MODE == 2)
		kez_sh_w(0x030, kez_one_plane() ? q : 3 * q);
	else
		kez_sh_w(0x030, kez_sh_p());
	kez_sh_w(0x118, kez_one_plane() ? 0x100 : 0x10100);
	kez_sh_white_tail(KEZ_SPA_ROW_WHITE);
	if (ImagePipeline_MPS_MODE)
		kez_sh_w(0x010, kez_apc_next_table(h));

	asic_reg_IMAGE_INTR_ENB(KEZ_APC_INT, 1);
	kez_sh_w(0x100, cw);
	kez_sh_w(0x018, flags | 0x2000 | (u32)ImagePipeline_MPS_MODE << 14);
}

/* New line gains from the job's readings against the side's stored grey reference. */
static void kez_apc_gains(const struct kez_sh_head *h)
{
	const u32 *ref = h->side ? p_aGGR_BOTTOM : p_aGGR_TOP;
	u32 r = asic_spinLock_r(SH_REG(0x134), 0xFFFF);
	u32 g = asic_spinLock_r(SH_REG(0x148), 0xFFFF0000);
	u32 b = asic_spinLock_r(SH_REG(0x14C), 0xFFFF0000);
	u32 gr = kez_sh_gain(ref[0] << 15, r);
	u32 gg = 0x8000, gb = 0x8000;

	if (!kez_one_plane()) {
		gg = kez_sh_gain(ref[1] << 15, g);
		gb = kez_sh_gain(ref[2] << 15, b);
	}
	kez_sh_line_gains(h, gr, gg, gb);
}

/* DRAM mode: the pipeline reads the table the job just wrote, the job writes the other next. */
static void kez_apc_swap_tables(const struct kez_sh_head *h)
{
	u8 *t;

	if (!ImagePipelineTest_SHADING_DRAM_MODE)
		return;
	t = *h->this_tbl;
	*h->this_tbl = *h->next_tbl;
	*h->next_tbl = t;
	ip_field(0x104 + h->ip, 0x3FFFFFFF, kez_sh_cpu_word(*h->this_tbl));
}

void kez_imagepipe_AutoPageCalibrationCheck(u8 side)
{
	const struct kez_sh_head *h = &kez_sh_heads[side ? 1 : 0];

	kez_sh_f(0x018, 0x10000, 0);
	kez_sh_f(0x018, 0x20000, 0);
	if (!ImagePipeline_MPS_MODE)
		kez_apc_gains(h);
	else
		kez_apc_swap_tables(h);
	if (ScanMode == 4 && APC_SIDE == 0)
		kez_imagepipe_AutoPageCalibrationSettings(1);
	else
		WRITE_ONCE(APC_RUNNING, 0);
}
