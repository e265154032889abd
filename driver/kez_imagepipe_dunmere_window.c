/*
 * Image path: the later stages, which shape the image and make the output format: the 7 x 7
 * sharpen/smooth filter and its kernel load, the CR stage, the output window with its fill
 * colours and rotation (kept at 1:1), and the halftone stage (error diffusion, dither or a
 * fixed threshold) of the one-bit output.
 */
#include <linux/kernel.h>
#include <linux/string.h>
#include <linux/types.h>
#include <asm/unaligned.h>
#include <mach/kez_platform.h>

#include "kez_imagepipe.h"

/* ==========================================================================================
 * Filter
 * ========================================================================================== */
#define FILTER_CTRL      0x450u
#define FILTER_ONE_PLANE 0x4u
#define FILTER_SHIFT1    0xF00u
#define FILTER_SHIFT23   0xFF000u
#define FILTER_PORT      0x454u
#define FILTER_MODE      0x458u
#define FILTER_MODE_BITS 0x7u
#define FILTER_SHARPEN   0x45Cu
#define FILTER_TAPS      49
#define FILTER_CENTRE    24
/* A coefficient is 10-bit two's complement; c x 0x100401 places it in all three planes. */
#define FILTER_COEFF(c)  ((u32)(c) & 0x3FFu)
#define FILTER_ALL_PLANES 0x100401u
#define FILTER_PLANE1_SHIFT 20

struct kez_filter_mode {
	u8 mode_bits;  /* +0x458 bits 0-2 */
	u8 shift;
	s16 kernel[FILTER_TAPS];
};

/* By ImagePipeline_FILTER_SHARP_SMOOTH: identity, the smoothing kernel (sum 128), and three
 * sharpening kernels (sum 0). */
static const struct kez_filter_mode kez_filter_modes[] = {
	{ 0, 0, {
		0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 1, 0, 0, 0,
		0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0, 0 } },
	{ 0, 7, {
		 0, -1, -2, -2, -2, -1,  0,
		-1, -3, -5, -5, -5, -3, -1,
		-2, -5,  5, 29,  5, -5, -2,
		-2, -5, 29, 96, 29, -5, -2,
		-2, -5,  5, 29,  5, -5, -2,
		-1, -3, -5, -5, -5, -3, -1,
		 0, -1, -2, -2, -2, -1,  0 } },
	{ 1, 9, {
		 0,  -2,  -3,  -4,  -3,  -2,  0,
		-2,  -6, -12, -15, -12,  -6, -2,
		-3, -12, -26, -33, -26, -12, -3,
		-4, -15, -33, 472, -33, -15, -4,
		-3, -12, -26, -33, -26, -12, -3,
		-2,  -6, -12, -15, -12,  -6, -2,
		 0,  -2,  -3,  -4,  -3,  -2,  0 } },
	{ 2, 0, {
		-1, -1, -1, -1, -1, -1, -1,
		-1, -1, -1, -1, -1, -1, -1,
		-1, -1, -1, -1, -1, -1, -1,
		-1, -1, -1, 48, -1, -1, -1,
		-1, -1, -1, -1, -1, -1, -1,
		-1, -1, -1, -1, -1, -1, -1,
		-1, -1, -1, -1, -1, -1, -1 } },
	{ 4, 10, {
		0,  0,   0,    0,   0,  0, 0,
		0, 24,  47,   51,  47, 24, 0,
		0, 47,   6,  -94,   6, 47, 0,
		0, 51, -94, -324, -94, 51, 0,
		0, 47,   6,  -94,   6, 47, 0,
		0, 24,  47,   51,  47, 24, 0,
		0,  0,   0,    0,   0,  0, 0 } },
};

/* The current mode's entry; an unknown mode is reported and has none. */
static const struct kez_filter_mode *kez_filter_mode(void)
{
	if (ImagePipeline_FILTER_SHARP_SMOOTH < ARRAY_SIZE(kez_filter_modes))
		return &kez_filter_modes[ImagePipeline_FILTER_SHARP_SMOOTH];
	printk(KERN_INFO "f:error-Unknown ImagePipeline_FILTER_SHARP_SMOOTH=%d\n",
	       ImagePipeline_FILTER_SHARP_SMOOTH);
	return NULL;
}

/* The smoothing kernel in a CB mode that keeps the chroma planes as they are. */
static int kez_filter_plane1_only(void)
{
	return ImagePipeline_FILTER_SHARP_SMOOTH == 1 &&
	       (ImagePipeline_CB_MODE == 0 || ImagePipeline_CB_MODE == 4);
}

/* Strength and step of the mode-2 sharpening, stronger above 300 dpi. */
static void kez_filter_sharpen_strength(void)
{
	u32 s = ScanXResolution > 300 ? 13 : 6, t = ScanXResolution > 300 ? 2 : 1;

	ip_field(FILTER_MODE, 0xFF0000, s);
	ip_field(FILTER_SHARPEN, 0xFF, s);
	ip_field(FILTER_SHARPEN, 0xFF0000, s);
	ip_field(FILTER_MODE, 0xF000000, t);
	ip_field(FILTER_SHARPEN, 0xF00, t);
	ip_field(FILTER_SHARPEN, 0xF000000, t);
}

void kez_imagepipe_filter(void)
{
	const struct kez_filter_mode *m;
	u32 shift = 0;

	ip_field(FILTER_CTRL, FILTER_ONE_PLANE, ImagePipeline_BUF2_ONE_CH ? 1 : 0);
	if (!ImagePipeline_FILTER_ONE_EN || kez_test_job()) {
		ip_field(FILTER_CTRL, 0x1, 0);
		ip_field(FILTER_MODE, 0x1, 0);
		return;
	}
	if (ImagePipeline_FILTER_ONE_EN != 1)
		return;
	ip_field(FILTER_CTRL, 0x1, 1);
	m = kez_filter_mode();
	if (m) {
		ip_field(FILTER_MODE, FILTER_MODE_BITS, m->mode_bits);
		shift = m->shift;
		if (ImagePipeline_FILTER_SHARP_SMOOTH == 2)
			kez_filter_sharpen_strength();
		else if (ImagePipeline_FILTER_SHARP_SMOOTH == 3)
			ip_field(FILTER_MODE, 0xFFF8, 196);
		else if (ImagePipeline_FILTER_SHARP_SMOOTH == 4) {
			ip_field(0x464, 0xFFFFFF, 0x040404);
			ip_field(0x468, 0xFFFFFF, 0xFCFCFC);
		}
	}
	ip_field(FILTER_CTRL, FILTER_SHIFT1, shift);
	ip_field(FILTER_CTRL, FILTER_SHIFT23, kez_filter_plane1_only() ? 0 : shift * 0x11);
}

/* The 49 kernel words, row-major; an unknown mode loads zeros (the filter then does nothing
 * useful, but loads nothing out of range). */
void kez_imagepipe_filter_SetPara(void)
{
	const struct kez_filter_mode *m;
	u32 i, c, word;

	if (ImagePipeline_FILTER_ONE_EN != 1 || kez_test_job())
		return;
	m = kez_filter_mode();
	for (i = 0; i < FILTER_TAPS; i++) {
		c = m ? FILTER_COEFF(m->kernel[i]) : 0;
		if (!kez_filter_plane1_only())
			word = c * FILTER_ALL_PLANES;
		else if (i == FILTER_CENTRE)
			word = (c << FILTER_PLANE1_SHIFT) | 0x401;  /* planes 2 and 3 pass through */
		else
			word = c << FILTER_PLANE1_SHIFT;
		asic_reg_write32(IP_REG(FILTER_PORT), word);
	}
}

/* ==========================================================================================
 * CR
 * ========================================================================================== */
#define CR_CTRL  0x0F0u
#define CR_PARAM 0x0F4u

void kez_imagepipe_CR(void)
{
	u32 side;

	ip_field(CR_CTRL, 0x1, ImagePipeline_CR_EN);
	ip_field(CR_CTRL + KEZ_BOTTOM, 0x1, ImagePipeline_CR_EN);
	if (!ImagePipeline_CR_EN)
		return;
	for (side = 0; side <= KEZ_BOTTOM; side += KEZ_BOTTOM) {
		ip_field(CR_CTRL + side, 0xFF00, 120);
		ip_field(CR_CTRL + side, 0xFF0000, 30);
		ip_field(CR_PARAM + side, 0xFF, 35);
		ip_field(CR_PARAM + side, 0xFF00, 10);
	}
}

/* ==========================================================================================
 * Window, fill colours and rotation
 * ========================================================================================== */
#define SCALE_CTRL     0x400u
#define SCALE_PLANES   0xF0u
#define FILL_A         0x404u
#define SCALE_X_LIMIT  0x408u
#define FILL_B         0x40Cu
#define WINDOW_END     0x410u
#define WINDOW_START   0x414u
#define WINDOW_END2    0x418u
#define SCALE_RATIO    0x41Cu
#define SCALE_ONE      0x4000u
#define SCALE_MARGIN   0x428u
#define OUTPUT_CTRL    0x530u
#define OUTPUT_BITS    0x554u
#define PIPE_CTRL      0x000u
#define PIPE_CALIBRATION 0x400u
#define NO_ROTATION    4
#define TEST_BIT_KEEP_FILL_COLOR 20

/* The grey jobs fill with the grey value and neutral chroma. */
static void kez_fill_colours(void)
{
	const ScanParam *p = m_ScanInfo;
	u32 fill;

	if (JOB_IS(101, 121, 141, 161, 166))
		fill = p->byFillGray | (128u << 8) | (128u << 16);
	else
		fill = p->byFillColor[0] | (p->byFillColor[1] << 8) | (p->byFillColor[2] << 16);
	ip_field(FILL_A, 0xFFFFFF, fill);
	if (!kez_test_bit(TEST_BIT_KEEP_FILL_COLOR))
		fill = ImagePipeline_BUF2_RGB_CH ? 0xFFFFFF : 0x8080FF;
	ip_field(FILL_B, 0xFFFFFF00, fill);
}

/* The rotation codes of the first and the second output side. */
static void kez_rotation_codes(u32 *first, u32 *second)
{
	u32 top = ImagePipeline_YS_ROTATEMODE, bottom = ImagePipeline_YS_ROTATEMODE_B;
	int bottom_first = ImagePipeline_SCAN_ORDER == 1;

	if (MODE_IS(5, 13, 8)) {
		*first = top;
		*second = top;
	} else if (MODE_IS(6, 14, 9)) {
		*first = NO_ROTATION;
		*second = NO_ROTATION;
	} else if (ScanMode == 0) {
		if (JOB_IS(240, 241, 250, 252) || bottom)
			*first = *second = bottom;
		else
			*first = *second = NO_ROTATION;
	} else {
		/* the test jobs rotate the bottom side too; other jobs leave it upright */
		if (!kez_test_job())
			bottom = NO_ROTATION;
		*first = bottom_first ? bottom : top;
		*second = bottom_first ? top : bottom;
	}
}

void kez_imagepipe_scale(void)
{
	u32 last_pixel = ScanImagePipeLinePixel - 1, last_line = ScanLineNumber - 1;
	u32 window_end = (last_pixel & 0xFFFF) | (last_line << 16);
	u32 first, second, calibration = JOB_IS(80, 170);

	ip_field(SCALE_CTRL, SCALE_PLANES, ImagePipeline_BUF2_ONE_CH ? 0 : 0xF);
	ip_field(SCALE_X_LIMIT, 0xFFFFFFFF, 0x7FFF);
	ip_field(SCALE_RATIO, 0xFFFFFFFF, (SCALE_ONE << 16) | SCALE_ONE);
	ip_field(FILL_B, 0x3C, 10);
	ip_field(SCALE_MARGIN, 0xFFF,
		 !ImagePipeline_AUTO_CROPPING ? 32 : ImagePipeline_LONG_PAGE_MODE_EN ? 600 : 0);
	kez_fill_colours();

	ip_field(0x420, 0x1FFFF, 0);
	ip_field(0x424, 0x1FFFF, 0);
	ip_field(WINDOW_START, 0xFFFFFFFF, 0);
	ip_field(WINDOW_END2, 0xFFFFFFFF, window_end);
	ip_field(WINDOW_END, 0xFFFFFFFF, window_end);
	ip_field(0x430, 0x1FFFF, 0);
	ip_field(0x438, 0x1FFFF, 0);
	ip_field(0x434, 0x1FFFF, last_pixel);
	ip_field(0x43C, 0x1FFFF, last_line);
	ip_field(SCALE_MARGIN, 0xFF0000, 100);

	ip_field(OUTPUT_CTRL, 0x7, ImagePipeline_YS_YUVMODE);
	kez_rotation_codes(&first, &second);
	ip_field(OUTPUT_CTRL, 0x700, first);
	ip_field(OUTPUT_CTRL, 0x7000, second);

	ip_field(PIPE_CTRL, PIPE_CALIBRATION, calibration);
	ip_field(OUTPUT_BITS, 0x10, calibration);
	if ((ScanOutDataBitsNum == 1 || ScanOutDataBitsNum == 2) &&
	    (ScanOutChannelNum == 3 || ScanOutChannelNum == 1))
		ip_field(OUTPUT_BITS, 0x1, ScanOutChannelNum == 3);
}

/* ==========================================================================================
 * Halftone
 * ========================================================================================== */
#define HALFTONE_CTRL    0x558u
#define HALFTONE_METHOD  0x3u
#define HALFTONE_INVERT  0x20u
#define HALFTONE_DITHER_SIZE 0x1F00u
#define HALFTONE_ED_AREA 0x3FFF0000u
#define DITHER_PORT      0x55Cu
#define THRESHOLD        0x560u
#define ED_WEIGHTS_A     0x564u
#define ED_WEIGHTS_B     0x568u
#define ED_NORMALISE     0x584u
#define METHOD_THRESHOLD 0
#define METHOD_DITHER    1
#define METHOD_ERROR_DIFFUSION 2
#define TEST_BIT_BW_BLACK_IS_ZERO 25
#define DITHER_MODES     5

u32 ED_ShiftBit;
u32 ED_Multiple;

static const u8 Dither_Error[12] = { 9, 7, 4, 7, 9, 7, 4, 1, 4, 7, 4, 1 };

/* Where each error-diffusion weight goes: register and the shift of its 5-bit field. */
static const struct {
	u16 reg;
	u8 shift;
} kez_ed_fields[ARRAY_SIZE(Dither_Error)] = {
	{ ED_WEIGHTS_A, 20 }, { ED_WEIGHTS_A, 25 }, { ED_WEIGHTS_B, 25 },
	{ ED_WEIGHTS_A, 0 }, { ED_WEIGHTS_A, 5 }, { ED_WEIGHTS_A, 10 }, { ED_WEIGHTS_A, 15 },
	{ ED_WEIGHTS_B, 0 }, { ED_WEIGHTS_B, 5 }, { ED_WEIGHTS_B, 10 }, { ED_WEIGHTS_B, 15 },
	{ ED_WEIGHTS_B, 20 },
};

/* The 16 x 16 threshold matrix behind every dither size, row-major. */
static const u8 Dither_BN[256] = {
	143, 238, 155,  81,  49, 229,  92, 206, 136, 101,  47, 178, 142,  60, 190, 207,
	192,  95, 216, 119, 198, 101, 223, 125, 194,  96, 218, 121, 200, 102, 224, 127,
	 83, 180,  58, 156,  89, 186,  64, 162,  84, 181,  60, 157,  90, 188,  66, 163,
	229, 131, 204, 107, 235, 137, 210, 113, 230, 133, 206, 108, 236, 139, 212, 114,
	 55, 153,  79, 177,  49, 146,  73, 171,  57, 154,  81, 178,  51, 148,  75, 172,
	201, 104, 226, 128, 195,  98, 219, 122, 203, 105, 227, 130, 197,  99, 221, 124,
	 92, 189,  67, 165,  86, 183,  61, 159,  93, 191,  69, 166,  87, 184,  63, 160,
	238, 140, 213, 116, 232, 134, 207, 110, 239, 142, 215, 118, 233, 136, 209, 111,
	 48, 146,  73, 170,  54, 152,  79, 176,  47, 144,  71, 168,  53, 150,  77, 175,
	194,  97, 219, 121, 200, 103, 225, 127, 193,  95, 217, 120, 199, 102, 223, 126,
	 85, 182,  60, 158,  91, 188,  67, 164,  83, 181,  59, 156,  89, 187,  65, 162,
	231, 133, 207, 109, 237, 140, 213, 115, 229, 132, 205, 108, 235, 138, 211, 114,
	 57, 155,  82, 179,  51, 149,  76, 173,  56, 153,  80, 178,  50, 147,  74, 172,
	203, 106, 228, 130, 197, 100, 222, 124, 202, 105, 226, 129, 196,  98, 220, 123,
	 94, 191,  70, 167,  88, 185,  63, 161,  92, 190,  68, 165,  86, 184,  62, 159,
	240, 143, 216, 118, 234, 137, 210, 112, 238, 141, 214, 117, 232, 135, 208, 111,
};

/* Table-memory offsets of the 8 x 8 to 128 x 128 matrices, by dither mode 1 to 5. */
static const u16 kez_dither_ptable[DITHER_MODES] = { 0x1FC3, 0x2003, 0x2103, 0x2503, 0x3503 };

/* Room for the largest matrix; only the halftone stage uses it, from command 38. */
static u8 kez_dither_work[KEZ_DITHER_WORK_SIZE];

void kez_halftone_error_diffusion(void)
{
	u32 i, sum = 0, s;

	ip_field(HALFTONE_CTRL, HALFTONE_METHOD, METHOD_ERROR_DIFFUSION);
	ip_field(HALFTONE_CTRL, HALFTONE_ED_AREA, (iPhysAddr + KEZ_ED_WORK_AREA) >> 18);
	for (i = 0; i < ARRAY_SIZE(Dither_Error); i++) {
		ip_field(kez_ed_fields[i].reg, 0x1Fu << kez_ed_fields[i].shift, Dither_Error[i]);
		sum += Dither_Error[i];
	}
	ED_ShiftBit = 9;
	for (s = sum; s > 1; s >>= 1)
		ED_ShiftBit++;
	ED_Multiple = (1u << ED_ShiftBit) / sum;
	ip_field(ED_NORMALISE, 0x3FF, ED_Multiple);
	ip_field(ED_NORMALISE, 0x7C00, ED_ShiftBit);
	ip_field(ED_NORMALISE, 0x7F0000, ImagePipeline_RANDOM_GEN_NUMBER);
	ip_field(ED_NORMALISE, 0xFF000000, ImagePipeline_HALFTONE_THRESHOLD);
}

/* Mode m builds an n x n matrix, n = 8 << (m - 1): the centre of Dither_BN for 8 x 8, Dither_BN
 * tiled for the others. Only modes 1 to 5 fit the work matrix and their table-memory areas. */
void kez_halftone_dither(u8 *work)
{
	u32 m = ImagePipeline_HALFTONE_DITHER_MODE, n, i, j, edge;

	if (m < 1 || m > DITHER_MODES) {
		printk(KERN_INFO "f:error-Unknown ImagePipeline_HALFTONE_DITHER_MODE=%d\n",
		       ImagePipeline_HALFTONE_DITHER_MODE);
		return;
	}
	memset(work, 0, KEZ_DITHER_WORK_SIZE);
	ip_field(HALFTONE_CTRL, HALFTONE_METHOD, METHOD_DITHER);
	ip_field(HALFTONE_CTRL, HALFTONE_DITHER_SIZE, 1u << (m - 1));
	n = 1u << (m + 2);
	edge = m == 1 ? 4 : 0;
	for (i = 0; i < n; i++)
		for (j = 0; j < n; j++)
			work[n * i + j] = Dither_BN[16 * ((i + edge) & 15) + ((j + edge) & 15)];
	/* byte order is the little-endian words the engine reads */
	memcpy(pTable + kez_dither_ptable[m - 1], work, n * n);
	for (i = 0; i < n * n / 4; i++)
		asic_reg_write32(IP_REG(DITHER_PORT), get_unaligned_le32(work + 4 * i));
}

void kez_imagepipe_halftone(void)
{
	if (ImagePipeline_YS_YUVMODE != 7)
		return;
	if (ScannerProcessImage == 141) {
		kez_halftone_error_diffusion();
	} else if (ScannerProcessImage == 161) {
		kez_halftone_dither(kez_dither_work);
	} else if (ScannerProcessImage == 166) {
		ip_field(HALFTONE_CTRL, HALFTONE_METHOD, METHOD_THRESHOLD);
		ip_field(THRESHOLD, 0xFF, ImagePipeline_HALFTONE_THRESHOLD);
	}
	ip_field(HALFTONE_CTRL, HALFTONE_INVERT, !kez_test_bit(TEST_BIT_BW_BLACK_IS_ZERO));
}
