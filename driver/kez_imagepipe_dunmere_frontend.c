/*
 * Image path: the front end of the pipeline (scan order, AFE, CIS sorter, channel drop-out,
 * fetch line, chip-gap filter), the pipeline's soft reset, the JPEG control step and the
 * re-initialisation every scan start makes just before the engine is launched.
 */
#include <linux/kernel.h>
#include <linux/types.h>
#include <asm/processor.h>

#include "kez_imagepipe.h"
#include "jpeg_lib.h"

u8 ImagePipeline_SCAN_ORDER;
u8 PAlastSide, OCRlastSide, DRlastSide;
u32 iFPLinePerChannel;

/* Lengths of the colour and grey JFIF header templates. */
static const u32 gcolorJpegHeaderByteNum = JPEG_COLOR_HEADER_BYTES;
static const u32 ggrayJpegHeaderByteNum = JPEG_GRAY_HEADER_BYTES;

/* Registers (top side). */
#define PIPE_CTRL         0x000u
#define SOFT_RESET_REQ    0x2u
#define SOFT_RESET_BUSY   0x4u
#define SORTER_LINE       0x00Cu
#define AFE_CTRL          0x010u
#define AFE_START         0x1u
#define AFE_DUMMY_PIXELS  0x01Cu
#define AFE_SKIP          0x03Cu
#define SORTER_CTRL       0x040u
#define SORTER_SEGMENT(i) (0x07Cu + 8u * (i))
#define SORTED_LINE       0x09Cu
#define FETCH_CTRL        0x0C0u
#define FETCH_PLANE       0x0C4u
#define AFE_LINE_PIXELS   0x0C8u
#define CHIPGAP_CTRL      0x130u
#define CHIPGAP_PORT      0x134u
#define PIXEL_LUMP        0x138u
#define DROP_OUT          0x13Cu
#define SCAN_ORDER_CTRL   0x400u
#define SCAN_ORDER_BIT    0x4000u
#define JPEG_COLOR_LEN    0x604u
#define JPEG_GRAY_LEN     0x608u
#define JPEG_RESET_START  0x100u
#define SCU_JPEG_CTRL     0x360u
#define SCU_JPEG_ON       0x400u

/* The engine clears the busy bit at once; a reset that is still busy after this many polls has
 * failed and is given up. */
#define KEZ_SOFT_RESET_POLLS 100
#define KEZ_JPEG_RESET_PASSES 50

/* ==========================================================================================
 * Scan order
 * ========================================================================================== */

void kez_imagepipe_scan_order(void)
{
	u8 side_before;

	if (MODE_IS(5, 13, 8))
		ImagePipeline_SCAN_ORDER = 0;
	else if (MODE_IS(6, 14, 9, 0))
		ImagePipeline_SCAN_ORDER = 1;
	else
		ImagePipeline_SCAN_ORDER = ImagePipelineTest_DUAL_BOTTOM_FIRST_EN;
	ip_field(SCAN_ORDER_CTRL, SCAN_ORDER_BIT, ImagePipeline_SCAN_ORDER);

	/* the side before the first one is the other side */
	side_before = ImagePipeline_SCAN_ORDER ? 0 : 1;
	lastSide = side_before;
	PAlastSide = side_before;
	OCRlastSide = side_before;
	DRlastSide = side_before;
	iBlockCaseIndex = ImagePipeline_SCAN_ORDER ? 1 : 0;
}

/* ==========================================================================================
 * AFE
 * ========================================================================================== */

static void kez_afe_side(u32 side)
{
	ip_field(side + AFE_CTRL, AFE_START, 1);
	ip_field(side + AFE_LINE_PIXELS, 0x1FFFF, ScanImagePipeLinePixel);
	ip_field(side + AFE_CTRL, 0x1000, 1);
	ip_field(side + 0x014, 0xFFFF, 0);
	ip_field(side + AFE_CTRL, 0x2, 1);
	ip_field(side + AFE_CTRL, 0x1C, 0);
	ip_field(side + AFE_CTRL, 0x800, 0);
	ip_field(side + AFE_CTRL, 0x2000, ScanType == 3 ? 0 : 1);
	/* both sides take the top side's dummy pixels */
	if (!asic_reg_r(IP_REG(side + AFE_CTRL), AFE_START))
		ip_field(side + AFE_DUMMY_PIXELS, 0x1FFFF, iAfeDummyPixelTop);
	ip_field(side + AFE_SKIP, 0xFFFF0000, ImagePipelineTest_PIXEL_SKIP_EN ? 7 : 1);
	ip_field(side + AFE_SKIP, 0xF000, ImagePipelineTest_PIXEL_SKIP_EN ? 5 : 0);
}

void kez_imagepipe_set_afe(void)
{
	kez_afe_side(0);
	if (kez_bottom_side_mode())
		kez_afe_side(KEZ_BOTTOM);
}

/* ==========================================================================================
 * CIS sorter
 * ========================================================================================== */

/* A line arrives in three sensor segments. */
struct kez_segment {
	u16 last;     /* last pixel of the segment */
	u16 taken;    /* pixels taken from it */
	u16 skipped;  /* pixels skipped at its start (not written for segment 0) */
};

struct kez_sorter_geometry {
	u16 resolution;  /* 0: every other resolution */
	struct kez_segment segment[3];
	u32 sorted_line;  /* +0x09C; halved with pixel skip at the other resolutions */
	u32 sorter_line;  /* +0x00C */
};

static const struct kez_sorter_geometry kez_sorter_geometries[] = {
	{ 1200, { { 3455, 3456, 0 }, { 3455, 3456, 0 }, { 3455, 3456, 0 } }, 10368, 10368 },
	{ 600, { { 1727, 1728, 0 }, { 1727, 1728, 0 }, { 1727, 1728, 0 } }, 5184, 5184 },
	{ 0, { { 863, 896, 0 }, { 863, 832, 32 }, { 863, 864, 0 } }, 2592, 2592 },
};

static const struct kez_sorter_geometry *kez_sorter_geometry(void)
{
	const struct kez_sorter_geometry *g = kez_sorter_geometries;

	while (g->resolution && g->resolution != ScanXResolution)
		g++;
	return g;
}

static void kez_sorter_side(u32 side, const struct kez_sorter_geometry *g)
{
	u32 i, off;

	ip_field(side + SORTER_CTRL, 0x80000, iSODataLength);
	for (i = 0; i < ARRAY_SIZE(g->segment); i++) {
		ip_field(side + SORTER_SEGMENT(i), 0xFFFFFFFF, (u32)g->segment[i].last << 16);
		ip_field(side + SORTER_SEGMENT(i) + 4, 0xFFFF, g->segment[i].taken);
		if (i)
			ip_field(side + SORTER_SEGMENT(i) + 4, 0xFFFF0000, g->segment[i].skipped);
	}
	ip_field(side + 0x094, 0xFFFFFFFF, 0);
	ip_field(side + 0x098, 0xFFFFFFFF, 0);
	for (off = 0x0B0; off <= 0x0BC; off += 4)
		ip_field(side + off, 0xFFFFFFFF, 0);
	ip_field(side + SORTED_LINE, 0x1FFFF,
		 !g->resolution && ImagePipelineTest_PIXEL_SKIP_EN ? g->sorted_line / 2 :
								     g->sorted_line);
}

void kez_imagepipe_CIS_Sorter_Setting(void)
{
	const struct kez_sorter_geometry *g = kez_sorter_geometry();

	ip_field(SORTER_CTRL, 0xF, 2);
	ip_field(SORTER_CTRL + KEZ_BOTTOM, 0xF, 2);
	kez_sorter_side(0, g);
	kez_sorter_side(KEZ_BOTTOM, g);
	ip_field(SORTER_LINE, 0x1FFFF, g->sorter_line);
	ip_field(SORTER_LINE + KEZ_BOTTOM, 0x1FFFF, g->sorter_line);
}

/* ==========================================================================================
 * Channel drop-out, fetch line
 * ========================================================================================== */

void kez_imagepipe_Channel_Drop_Out(void)
{
	u32 side;

	for (side = 0; side <= KEZ_BOTTOM; side += KEZ_BOTTOM) {
		if (kez_one_plane()) {
			ip_field(side + DROP_OUT, 0x6, 0);
		} else {
			ip_field(side + DROP_OUT, 0x1, 0);
			ip_field(side + DROP_OUT, 0x6, ImagePipeline_CHANNEL_DROP_OUT_MODE);
		}
	}
}

static void kez_fetch_side(u32 side)
{
	int one_plane = kez_one_plane();

	ip_field(side + FETCH_CTRL, 0x7, JOB_IS(210, 211, 212, 223) ? 1 : 6);
	ip_field(side + FETCH_PLANE, 0x1FFFF, iFPLinePerChannel);
	ip_field(side + FETCH_PLANE, 0x3F000000, 32);
	ip_field(side + FETCH_CTRL, 0x1FFF0000, iFPBurstPerLine);
	ip_field(side + FETCH_CTRL, 0xF00, iFetchLineNum);
	ip_field(side + FETCH_CTRL, 0x8, one_plane ? 1 : 0);
	ip_field(side + FETCH_CTRL, 0x30, one_plane ? 3 : 0);
	if (!ImagePipelineTest_PIXEL_LUMP_EN) {
		ip_field(side + PIXEL_LUMP, 0x3, 0);
	} else {
		ip_field(side + PIXEL_LUMP, 0x1, ImagePipeline_SELECT_MODE ? 1 : 0);
		ip_field(side + PIXEL_LUMP, 0x2, ImagePipeline_SELECT_MODE ? 0 : 1);
	}
}

void kez_imagepipe_Fetch_Line(void)
{
	/* no line geometry before the first intake: nothing to divide by */
	iFPLinePerChannel = iFPBurstPerLine ? iSOChannelSize / (32 * iFPBurstPerLine) : 0;
	kez_fetch_side(0);
	if (kez_bottom_side_mode())
		kez_fetch_side(KEZ_BOTTOM);
}

/* ==========================================================================================
 * Chip-gap filter
 * ========================================================================================== */

void kez_imagepipe_CIS_ChipGapFilter(void)
{
	u32 side;

	for (side = 0; side <= KEZ_BOTTOM; side += KEZ_BOTTOM) {
		ip_field(side + CHIPGAP_CTRL, 0xFFF1, 0);
		ip_field(side + CHIPGAP_CTRL, 0xFFFF0000, 216);
	}
}

/* Five taps, the middle one 1 in each of the three planes (bytes 0, 1 and 2). */
void kez_imagepipe_CIS_ChipGapFilter_SetPara(void)
{
	static const u32 taps[] = { 0, 0, 0x010101, 0, 0 };
	u32 side, i;

	for (side = 0; side <= KEZ_BOTTOM; side += KEZ_BOTTOM)
		for (i = 0; i < ARRAY_SIZE(taps); i++)
			asic_reg_write32(IP_REG(side + CHIPGAP_PORT), taps[i]);
}

/* ==========================================================================================
 * Soft reset, JPEG control, the re-initialisation before launch
 * ========================================================================================== */

void kez_imagepipe_FwSoftReset(void)
{
	int polls;

	ip_field(PIPE_CTRL, SOFT_RESET_REQ, 1);
	for (polls = 0; polls < KEZ_SOFT_RESET_POLLS; polls++) {
		if (!asic_reg_r(IP_REG(PIPE_CTRL), SOFT_RESET_BUSY))
			return;
		printk(KERN_INFO "f:warning-==SOFT_NRST_BUSY==\n");
		cpu_relax();
	}
	printk(KERN_INFO "f:error-soft reset: the pipeline still busy after %d polls, given up\n",
	       KEZ_SOFT_RESET_POLLS);
}

/* Resets the JPEG path and loads the codec's tables and its colour and grey programs; the
 * halftone output (mode 7) has no JPEG path. */
void kez_imagepipe_Jpeg_Control(void)
{
	int pass;

	if (ImagePipeline_YS_YUVMODE > 3)
		return;
	asic_reg_w(SCU_REG(SCU_JPEG_CTRL), SCU_JPEG_ON, 0);
	asic_reg_w(SCU_REG(SCU_JPEG_CTRL), SCU_JPEG_ON, 1);
	ip_field(JPEG_PORT_CTRL, 0x3, 0);
	init_jpeg_regs(ImagePipeline_YS_YUVMODE, 1, 0);
	ip_field(JPEG_COLOR_LEN, 0x3F, JPEG_COLOR_PROG_ENTRIES);
	ip_field(JPEG_COLOR_LEN, 0x3FF0000, gcolorJpegHeaderByteNum);
	ip_field(JPEG_GRAY_LEN, 0x3F, JPEG_GRAY_PROG_ENTRIES);
	ip_field(JPEG_GRAY_LEN, 0x3FF0000, ggrayJpegHeaderByteNum);
	ip_field(JPEG_PORT_CTRL, 0x3, 3);
	/* a reset bit that stays set is only reported */
	for (pass = 0; pass < KEZ_JPEG_RESET_PASSES; pass++) {
		ip_field(JPEG_PORT_CTRL, JPEG_RESET_START, 1);
		if (asic_reg_r(IP_REG(JPEG_PORT_CTRL), JPEG_RESET_START))
			printk(KERN_INFO "f:warning-bret after JPEG_RESETSTART=%d \n",
			       (int)asic_reg_r(IP_REG(JPEG_PORT_CTRL), JPEG_RESET_START));
	}
	clear_write_jpeg_reg_cnt();
	prog_jpeg_regs(0, 0, ImagePipeline_YS_YUVMODE, 0, 0);
	prog_jpeg_regs(0, 0, 3, 1, 0);
}

void kez_imagepipe_set_softreset_before_scan_launch(void)
{
	kez_imagepipe_FwSoftReset();
	kez_imagepipe_Jpeg_Control();
	kez_imagepipe_FwSoftReset();
	kez_imagepipe_CIS_ChipGapFilter_SetPara();
	kez_imagepipe_Color_Matrix_SetPara();
	kez_imagepipe_filter_SetPara();
	kez_imagepipe_Jpeg_Control();
}
