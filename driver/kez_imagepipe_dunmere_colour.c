/*
 * Image path: the colour and tone stages (colour matrix, gamma, colour drop-out, RGB to YCbCr,
 * CB table) and the built-in tone curve in the table memory.
 */
#include <linux/kernel.h>
#include <linux/types.h>
#include <asm/unaligned.h>
#include <mach/kez_platform.h>

#include "kez_imagepipe.h"

/* Table memory: the tone-curve copies, the colour-matrix coefficients and the drop-out table.
 * The copies from 0x7503 on lie at odd offsets, so every entry goes byte by byte. */
#define PTABLE_CM_COEFFS   2040u
#define PTABLE_CDO_TABLE   2064u
#define PTABLE_CDO_WORDS   1024u
#define PTABLE_TONE_GAMMA  0x7503u
#define TONE_ENTRIES       255u
#define TONE_BYTES         (2u * TONE_ENTRIES)

/* Registers of the stages (top side). */
#define CM_CTRL     0x110u
#define CM_PORT     0x114u
#define CDO_CTRL    0x140u
#define CDO_PORT    0x144u
#define CB_MODE     0x148u
#define CB_PORT     0x14Cu
#define GAMMA_CTRL  0x150u
#define GAMMA_PORT0 0x154u  /* four channel ports, 4 bytes apart */
#define WAVE_PORT0  0x164u  /* three wave-gamma ports, 4 bytes apart */
#define BUF2_LAYOUT 0x1F4u
#define YUV_SELECT  0x640u
#define YUV_COEFFS  0x650u  /* nine registers of two 15-bit fields */

#define GAMMA_ON      0x1u
#define GAMMA_PLANES  0x6u
#define GAMMA_REVERSE 0x8u
#define GAMMA_WAVE    0x10u
#define GAMMA_WAVE_LEVELS 0xFFFFFF00u
#define TEST_BIT_TONE_CURVE_REVERSE 17

/* Built-in tone curve: the smallest 16-bit input at which the curve reaches 8-bit level k + 1. */
static const u16 GammaTableData[TONE_ENTRIES] = {
	3357, 3416, 3473, 3531, 3587, 3643, 3698, 3753, 3807, 3860, 3914, 3966,
	4019, 4071, 4122, 4174, 4225, 4276, 4327, 4378, 4428, 4479, 4530, 4580,
	4631, 4682, 4733, 4784, 4836, 4887, 4939, 4992, 5044, 5098, 5151, 5205,
	5260, 5315, 5371, 5427, 5484, 5542, 5601, 5660, 5721, 5782, 5844, 5907,
	5971, 6036, 6102, 6169, 6237, 6307, 6378, 6450, 6523, 6597, 6673, 6751,
	6830, 6910, 6992, 7075, 7161, 7249, 7341, 7435, 7532, 7632, 7734, 7839,
	7947, 8057, 8170, 8285, 8403, 8523, 8645, 8770, 8896, 9025, 9156, 9289,
	9424, 9561, 9700, 9841, 9984, 10128, 10274, 10422, 10572, 10723, 10875, 11030,
	11185, 11342, 11500, 11660, 11821, 11983, 12146, 12310, 12476, 12642, 12809, 12978,
	13147, 13317, 13488, 13659, 13831, 14004, 14177, 14351, 14525, 14700, 14876, 15051,
	15227, 15403, 15579, 15756, 15932, 16109, 16285, 16462, 16639, 16819, 17000, 17183,
	17368, 17554, 17743, 17933, 18125, 18318, 18513, 18710, 18909, 19109, 19310, 19514,
	19718, 19924, 20132, 20341, 20552, 20764, 20977, 21192, 21408, 21626, 21844, 22065,
	22286, 22508, 22732, 22957, 23183, 23410, 23639, 23868, 24099, 24330, 24563, 24797,
	25031, 25267, 25504, 25741, 25979, 26219, 26459, 26700, 26941, 27184, 27427, 27671,
	27916, 28161, 28407, 28654, 28901, 29149, 29398, 29647, 29896, 30146, 30397, 30648,
	30900, 31155, 31413, 31672, 31934, 32198, 32464, 32732, 33002, 33274, 33548, 33824,
	34101, 34380, 34661, 34943, 35227, 35513, 35799, 36088, 36377, 36668, 36959, 37252,
	37546, 37841, 38137, 38434, 38732, 39030, 39329, 39629, 39929, 40230, 40531, 40833,
	41135, 41437, 41740, 42043, 42346, 42648, 42951, 43254, 43557, 43860, 44162, 44464,
	44766, 45067, 45368, 45668, 45968, 46267, 46565, 46863, 47160, 47456, 47751, 48045,
	48338, 48629, 48920,
};

/* Eight copies: 0, 510, 1020, 1530, then 0x7503 to 0x7AFD, which the gamma stage reads. */
void kez_imagepipe_write_gamma_table(void)
{
	static const u32 copies[] = { 0, TONE_BYTES, 2 * TONE_BYTES, 3 * TONE_BYTES,
				      PTABLE_TONE_GAMMA, PTABLE_TONE_GAMMA + TONE_BYTES,
				      PTABLE_TONE_GAMMA + 2 * TONE_BYTES,
				      PTABLE_TONE_GAMMA + 3 * TONE_BYTES };
	u32 c, k;

	for (c = 0; c < ARRAY_SIZE(copies); c++)
		for (k = 0; k < TONE_ENTRIES; k++)
			put_unaligned_le16(GammaTableData[k], pTable + copies[c] + 2 * k);
}

/* ==========================================================================================
 * Colour matrix
 * ========================================================================================== */

void kez_imagepipe_Color_Matrix(void)
{
	u32 after_gamma = !ImagePipeline_CM_BEFORE_GAMMA_EN;
	u32 on = ImagePipeline_CM_EN && !kez_test_job() && !kez_one_plane();

	ip_field(CM_CTRL, 0x8, after_gamma);
	ip_field(CM_CTRL + KEZ_BOTTOM, 0x8, after_gamma);
	ip_field(CM_CTRL, 0x1, on);
	/* a one-plane scan has no matrix on either side, whatever the mode */
	if (kez_bottom_side_mode() || kez_one_plane())
		ip_field(CM_CTRL + KEZ_BOTTOM, 0x1, on);
}

void kez_imagepipe_Color_Matrix_SetPara(void)
{
	u32 i;

	if (!ImagePipeline_CM_EN || kez_test_job() || ScanType != 3)
		return;
	for (i = 0; i < 9; i++)
		asic_reg_write32(IP_REG(CM_PORT), get_unaligned_le16(pTable + PTABLE_CM_COEFFS + 2 * i));
	if (kez_bottom_side_mode())
		for (i = 0; i < 9; i++)
			asic_reg_write32(IP_REG(CM_PORT + KEZ_BOTTOM),
					 get_unaligned_le16(pTable + PTABLE_CM_COEFFS + 2 * i));
}

/* ==========================================================================================
 * Gamma
 * ========================================================================================== */

/* Entry k = 256 (k + 1) to all four channel ports. */
static void kez_gamma_linear_ramp(u32 side)
{
	u32 k, p;

	for (k = 0; k < TONE_ENTRIES; k++)
		for (p = 0; p < 4; p++)
			asic_reg_write32(IP_REG(GAMMA_PORT0 + side + 4 * p), 256 * (k + 1));
}

static void kez_gamma_side(u32 side)
{
	int test_job = side ? JOB_IS(240, 241, 250, 252) : JOB_IS(240, 241, 250, 251);
	u32 ctrl = GAMMA_CTRL + side, reverse, n, k, p, i, rep;

	if (JOB_IS(80, 170) ||
	    (JOB_IS(210, 211, 212, 223) && ImagePipeline_CHANNEL_DROP_OUT_MODE)) {
		ip_field(ctrl, GAMMA_ON, 0);
		return;
	}
	ip_field(ctrl, GAMMA_ON, 1);
	if (kez_one_plane())
		ip_field(ctrl, GAMMA_PLANES, 0);

	if (test_job) {
		ip_field(ctrl, GAMMA_WAVE, 0);
		if (!side) {
			ip_field(GAMMA_CTRL, GAMMA_REVERSE, 0);
			ip_field(GAMMA_CTRL + KEZ_BOTTOM, GAMMA_REVERSE, 0);
		}
		kez_gamma_linear_ramp(side);
	} else if (ImagePipeline_WAVE_GAMMA_EN) {
		ip_field(ctrl, GAMMA_WAVE, 1);
		ip_field(ctrl, GAMMA_WAVE_LEVELS, 0xFFFFFF);
		for (i = 0; i < 256; i++)
			for (rep = 0; rep < 4; rep++)
				for (p = 0; p < 3; p++)
					asic_reg_write32(IP_REG(WAVE_PORT0 + side + 4 * p), i);
	} else if (ImagePipeline_GAMMA_EN) {
		reverse = kez_test_bit(TEST_BIT_TONE_CURVE_REVERSE);
		ip_field(ctrl, GAMMA_WAVE, 0);
		ip_field(ctrl, GAMMA_REVERSE, reverse);
		for (n = 0; n < TONE_ENTRIES; n++) {
			k = reverse ? TONE_ENTRIES - 1 - n : n;
			for (p = 0; p < 4; p++)
				asic_reg_write32(IP_REG(GAMMA_PORT0 + side + 4 * p),
						 get_unaligned_le16(pTable + PTABLE_TONE_GAMMA +
								    p * TONE_BYTES + 2 * k));
		}
	} else {
		ip_field(ctrl, GAMMA_WAVE | GAMMA_REVERSE, 0);
		kez_gamma_linear_ramp(side);
	}
}

void kez_imagepipe_gamma(void)
{
	kez_gamma_side(0);
	if (kez_bottom_side_mode())
		kez_gamma_side(KEZ_BOTTOM);
}

/* ==========================================================================================
 * Colour drop-out
 * ========================================================================================== */

static void kez_cdo_side(u32 side, u32 on)
{
	u32 i;

	ip_field(CDO_CTRL + side, 0x1, on);
	if (!on)
		return;
	for (i = 0; i < PTABLE_CDO_WORDS; i++)
		asic_reg_write32(IP_REG(CDO_PORT + side),
				 get_unaligned_le32(pTable + PTABLE_CDO_TABLE + 4 * i));
	ip_field(CDO_CTRL + side, 0xFF00, 180);
	ip_field(CDO_CTRL + side, 0xFF0000, 120);
	ip_field(CDO_CTRL + side, 0xFF000000, 60);
}

void kez_imagepipe_set_CDO(void)
{
	u32 on = ImagePipeline_CDL_CDLEN && !kez_test_job();

	kez_cdo_side(0, on);
	if (kez_bottom_side_mode())
		kez_cdo_side(KEZ_BOTTOM, on);
}

/* ==========================================================================================
 * RGB to YCbCr, CB table
 * ========================================================================================== */

/* Conversion coefficients, 4096 = 1.0: full-range BT.601 RGB to YCbCr and back, and the set
 * of channel drop-out mode 6. */
static const s16 kez_yuv_coeffs[18] = {
	1225, 2404, 467, -691, -1356, 2048, 2048, -1715, -333,
	4096, 0, 5743, 4096, -1410, -2925, 4094, 7259, 1,
};
static const s16 kez_yuv_coeffs_gray_mean[18] = {
	1224, 2404, 466, 1224, 2404, 466, 1224, 2404, 466,
	1365, 1366, 1365, 1365, 1366, 1365, 1365, 1366, 1365,
};

void kez_imagepipe_RGB2YUV(void)
{
	const s16 *c = ImagePipeline_CHANNEL_DROP_OUT_MODE_TEMP == 6 ? kez_yuv_coeffs_gray_mean :
		       kez_yuv_coeffs;
	u32 one_ch, sel, i;

	ip_field(CB_MODE, 0xF, kez_one_plane() ? 8 : ImagePipeline_CB_MODE);
	ip_field(CB_MODE + KEZ_BOTTOM, 0xF, kez_one_plane() ? 8 : ImagePipeline_CB_MODE);

	if (JOB_IS(11, 31, 51, 71, 80, 170)) {
		one_ch = 0;
		sel = ImagePipeline_CT_MODE == 0 ? 15 : JOB_IS(71, 80, 170) ? 12 : 0;
	} else {
		one_ch = ImagePipeline_BUF2_ONE_CH ? 1 : 0;
		sel = ImagePipeline_BUF2_ONE_CH ? 8 : 3;
	}
	if (kez_test_job() || JOB_IS(210, 211, 212, 223, 255)) {
		one_ch = kez_one_plane() ? 1 : 0;
		sel = kez_one_plane() ? 8 : 15;
	}
	ip_field(BUF2_LAYOUT, 0x80000000, one_ch);
	ip_field(BUF2_LAYOUT + KEZ_BOTTOM, 0x80000000, one_ch);
	ip_field(YUV_SELECT, 0xF, sel);

	for (i = 0; i < ARRAY_SIZE(kez_yuv_coeffs); i++)
		ip_field(YUV_COEFFS + 4 * (i / 2), i & 1 ? 0x7FFF0000 : 0x7FFF, (u16)c[i] & 0x7FFF);
}

/* An identity table: entry i carries i in all four byte lanes. */
void kez_imagepipe_CBTable(void)
{
	u32 i;

	for (i = 0; i < 256; i++)
		asic_reg_write32(IP_REG(CB_PORT), i * 0x01010101u);
	if (kez_bottom_side_mode())
		for (i = 0; i < 256; i++)
			asic_reg_write32(IP_REG(CB_PORT + KEZ_BOTTOM), i * 0x01010101u);
}
