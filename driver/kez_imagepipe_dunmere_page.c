/*
 * Image path: the automatic page functions of command 38. Page analysis (colour content, blank
 * pages, the binarisation of colour-detected pages), page control (the page-info ring and the
 * page length), background detection in up to eleven sections across the line (streaks) and
 * auto crop (the page edges against the feeder's background), per side.
 */
#include <linux/kernel.h>
#include <linux/types.h>
#include <asm/unaligned.h>

#include "kez_imagepipe.h"

/* Turns the scan's global settings into register fields for the page functions; nothing here waits
   for the hardware. PageAnalysis, PageControl, BGDetection and AutoCrop do not call one another
   and share no results, but background detection and auto crop both take a side's edges from
   m_SHEdgeInfo. Per-side helpers add an offset to the top head's registers, 0 or KEZ_BOTTOM, so
   one routine serves both heads. uBGSectRange holds one side at a time: kez_bg_block has it
   refilled and copies it to the registers before the other side's turn. */
u16 uBGSectRange[KEZ_BG_BOUNDARIES];

/* Takes the value right-aligned, as ip_field does: a line count for mask 0xFFFF0000 is passed as
   it is, not shifted left by 16. */
static inline void sf_field(u32 off, u32 mask, u32 value)
{
	asic_reg_w(SF_REG(off), mask, value);
}

/* Shading-area edges of a side from the shading edge record, pixels. */
static s16 kez_edge_left(u8 side)
{
	/* The record holds four signed little-endian 16-bit values: top left at byte 0, top right at
	   2, bottom left at 4, bottom right at 6. The unaligned read is needed because the record is
	   addressed by bytes. */
	return (s16)get_unaligned_le16(m_SHEdgeInfo + (side ? 4 : 0));
}

static s16 kez_edge_right(u8 side)
{
	return (s16)get_unaligned_le16(m_SHEdgeInfo + (side ? 6 : 2));
}

/* ==========================================================================================
 * Page analysis
 * ========================================================================================== */
#define PA_METHOD      0x558u
#define PA_THRESHOLD   0x560u
#define PA_RESULTS     0x588u
#define TEST_BIT_BW_BLACK_IS_ZERO 25

/* Page analysis keeps a dither work matrix of its own beside the halftone stage's. */
static u8 kez_pa_dither_work[KEZ_DITHER_WORK_SIZE];

/* The one-bit method of colour-detected pages, when no automatic threshold is wanted. */
static void kez_pa_colour_page_method(void)
{
	/* A mode other than 1, 4 or 8 leaves the method and threshold fields as an earlier stage set
	   them. */
	switch (byAutoColorDetectionMode) {
	case 1:
		ip_field(PA_METHOD, 0x3, 0);
		ip_field(PA_THRESHOLD, 0xFF, ImagePipeline_HALFTONE_THRESHOLD);
		break;
	case 4:
		kez_halftone_dither(kez_pa_dither_work);
		break;
	case 8:
		kez_halftone_error_diffusion();
		break;
	default:
		break;
	}
}

void kez_imagepipe_PageAnalysis(void)
{
	/* The three functions share the input set-up at 0x470 and 0x47C, so one of them is enough to
	   need it. */
	int any = ImagePipeline_AUTO_THRESHOLD || ImagePipeline_AUTO_BLANK_PAGE ||
		  ImagePipeline_AUTO_COLOR_DETECTION;

	if (any) {
		ip_field(0x470, 0xF0000, 2);
		ip_field(0x470, 0xF00000, 2);
		ip_field(0x470, 0xF000000, 4);
		ip_field(0x470, 0xF0000000, 4);
		if (ImagePipeline_BUF2_ONE_CH) {
			ip_field(0x47C, 0x1, 1);
			ip_field(0x47C, 0x18, 0);
		} else {
			ip_field(0x47C, 0x1, 0);
			ip_field(0x47C, 0x8, ImagePipeline_BUF2_RGB_CH);
			ip_field(0x47C, 0x10, 1);
		}
	} else {
		ip_field(0x47C, 0x18, 0);
	}
	ip_field(0x47C, 0x6, ImagePipeline_AUTO_THRESHOLD ? 3 : 0);

	if (ImagePipeline_AUTO_BLANK_PAGE) {
		ip_field(0x42C, 0x3, 3);
		ip_field(0x42C, 0xF0, 15);
		ip_field(0x4A0, 0xFFFFF000, 40000);
		ip_field(0x4A0, 0x3F0, 2);
		ip_field(0x4B8, 0xFFFF, 534);
		ip_field(0x4A0, 0x1, 1);
	} else {
		ip_field(0x42C, 0x1, 1);
		ip_field(0x4A0, 0x1, 0);
	}

	if (ImagePipeline_AUTO_COLOR_DETECTION || ImagePipeline_AUTO_BLANK_PAGE) {
		/* Another resolution, such as 200, matches no branch and keeps the field's previous value. */
		if (ScanXResolution == 600 || ScanXResolution == 1200)
			ip_field(0x4BC, 0x6, 2);
		else if (ScanXResolution == 300)
			ip_field(0x4BC, 0x6, 1);
		else if (ScanXResolution == 150)
			ip_field(0x4BC, 0x6, 0);
		ip_field(0x4BC, 0x3F0, 3);
		ip_field(0x4BC, 0xFF0000, 160);
		ip_field(0x4BC, 0xFF000000, 70);
		ip_field(0x4C0, 0x1FF, 17);
		ip_field(0x4C0, 0xFF8000, 8);
		ip_field(0x4BC, 0x1, 1);
		ip_field(PA_METHOD, 0x20, !kez_test_bit(TEST_BIT_BW_BLACK_IS_ZERO));
	} else {
		ip_field(0x4BC, 0x1, 0);
	}

	/* Both result bits are cleared first, so that a path below that sets nothing, or returns
	   early, cannot keep a bit from the previous scan. */
	ip_field(PA_RESULTS, 0x3, 0);
	if (any) {
		ip_field(PA_RESULTS, 0x1, 1);
		ip_field(PA_METHOD, 0x40, 0);
	}

	/* Colour detection decides the one-bit method alone: the return keeps the job 166 and
	   orientation steps below from changing it. With an automatic threshold, jobs 141 and 161 keep
	   their method and leave result bit 0x2 clear. */
	if (ImagePipeline_AUTO_COLOR_DETECTION) {
		if (!ImagePipeline_AUTO_THRESHOLD) {
			kez_pa_colour_page_method();
		} else if (!JOB_IS(141, 161)) {
			ip_field(PA_METHOD, 0x3, 0);
			ip_field(PA_RESULTS, 0x2, 1);
		}
		return;
	}
	if (ScannerProcessImage == 166 && ImagePipeline_AUTO_THRESHOLD)
		ip_field(PA_RESULTS, 0x2, 1);
	/* Orientation needs a one-bit page. Without an automatic threshold it gets the fixed level
	   128, the middle of the 8-bit range. */
	if (isRunAOFlow && ImagePipeline_AUTO_ORIENTATION) {
		if (!ImagePipeline_AUTO_THRESHOLD) {
			ip_field(PA_METHOD, 0x3, 0);
			ip_field(PA_THRESHOLD, 0xFF, 128);
		} else {
			ip_field(PA_RESULTS, 0x2, 1);
		}
	}
}

/* ==========================================================================================
 * Page control
 * ========================================================================================== */
void kez_imagepipe_PageControl(void)
{
	/* Two registers take the plain line count; only 0x2D8 takes the count fitted to multiples of
	   6, with 4 more lines when auto crop or ImagePipeline_CR_EN is on. */
	u32 lines = kezbsp_min_multiple_value(ScanLineNumber, 6);

	ip_field(0x54C, 0x3FFFFFFF, KEZ_DRAM_WORD(KEZ_PAGEINFO_AREA));
	sf_field(0x114, 0xFFFF, ScanLineNumber);
	sf_field(0x2F4, 0xFFFF, ScanLineNumber);
	if (ImagePipeline_AUTO_CROPPING || ImagePipeline_CR_EN)
		lines += 4;
	sf_field(0x2D8, 0xFFFF0000, lines);
}

/* ==========================================================================================
 * Background detection
 * ========================================================================================== */
#define BG_ENTRY_SIZE 108
#define BG_PLANE_BLOCK 324
#define BG_SIDE_BLOCK 648

/* The record's entry of a side (0 top, 1 bottom) for this scan's plane and resolution. */
static const u8 *kez_bg_entry(u8 side)
{
	/* Resolutions other than 600 and 300 share the third entry. Three entries of 108 bytes make a
	   plane block of 324, and two of those a side block of 648. Bottom side, ScanType 2, 300 dpi:
	   648 + 324 + 108 = byte 1080. */
	u32 e = ScanXResolution == 600 ? 0 : ScanXResolution == 300 ? 1 : 2;
	u32 c = ScanType == 2 ? 1 : 0;

	return m_BGSegmentInfo + side * BG_SIDE_BLOCK + c * BG_PLANE_BLOCK + e * BG_ENTRY_SIZE;
}

/* Fills the twelve boundaries from both ends towards the middle. Of the five widths per side, k
   are given and the rest get an equal share g. With the fixed widths (sum 200), left 10 and right
   2540, g = (2530 - 200) / 5 = 466; the boundaries are 10, 15, 40, 110, 576, 1042, then 1508,
   1974, 2440, 2510, 2534, 2540. The middle section, 5 to 6, has no width of its own and absorbs
   what the division drops. */
void kez_imagepipe_calBGSectionRange(u16 left, u16 right, u8 side)
{
	static const u16 fixed_left[5] = { 5, 25, 70 }, fixed_right[5] = { 6, 24, 70 };
	u16 l[5], r[5], sum = 0;
	int j, k, g;

	if (ImagePipelineTest_NEW_FIX_STREAKLINE_EN) {
		const u8 *entry = kez_bg_entry(side);

		for (j = 0; j < 5; j++) {
			l[j] = get_unaligned_le16(entry + 2 * j);
			/* The right widths are stored in line order, so the outermost one comes last: r[0] is
			   at byte 18 and r[4] at byte 10. */
			r[j] = get_unaligned_le16(entry + 18 - 2 * j);
		}
		k = 5;
	} else {
		for (j = 0; j < 5; j++) {
			l[j] = fixed_left[j];
			r[j] = fixed_right[j];
		}
		k = 3;
	}
	for (j = 0; j < k; j++)
		sum += l[j] + r[j];
	/* the sections without a width share what the others leave */
	g = ((int)right - (int)left - (int)sum) / (11 - 2 * k);
	/* With k = 5 this loop does not run, and the middle section alone takes the remaining width. */
	for (j = k; j < 5; j++)
		l[j] = r[j] = (u16)g;

	uBGSectRange[0] = left;
	uBGSectRange[11] = right;
	for (j = 0; j < 5; j++) {
		uBGSectRange[j + 1] = uBGSectRange[j] + l[j];
		uBGSectRange[10 - j] = uBGSectRange[11 - j] - r[j];
	}
}

/* One side's block: top at +0x700, bottom at +0x900. */
static void kez_bg_block(u8 side)
{
	u32 b = side ? KEZ_BOTTOM : 0;
	int one_plane = kez_one_plane();
	s16 left = kez_edge_left(side), right = kez_edge_right(side);
	const u8 *entry;
	u32 i;

	/* With pixel lump two pixels count as one, so the edges must be halved before the sections are
	   computed from them. */
	if (ImagePipelineTest_PIXEL_LUMP_EN) {
		left /= 2;
		right /= 2;
	}
	ip_field(0x700 + b, 0x40, one_plane);
	ip_field(0x788 + b, 0xFF00, one_plane ? 3 : 10);
	ip_field(0x788 + b, 0xFF0000, one_plane ? 3 : 18);
	ip_field(0x700 + b, 0xFF00, 12);
	ip_field(0x788 + b, 0x2, 0);

	/* Must come before the writes below, which read uBGSectRange. The range is drawn in by 2
	   pixels at each end. */
	kez_imagepipe_calBGSectionRange((u16)(left + 2), (u16)(right - 2), side);
	ip_field(0x7D0 + b, 0xFFFF0000, uBGSectRange[5]);
	ip_field(0x7D0 + b, 0xFFFF, ImagePipelineTest_PIXEL_LUMP_EN ?
		 ScanImagePipeLinePixel / 2 - 32 : uBGSectRange[6]);

	ip_field(0x788 + b, 0xC, 3);
	ip_field(0x700 + b, 0xFF0000, 8);
	ip_field(0x700 + b, 0xFF000000, 8);
	/* Scales with resolution from 88 at 1200 dpi: 44 at 600, 22 at 300. */
	ip_field(0x750 + b, 0xFF000000, ScanXResolution * 88 / 1200);
	ip_field(0x750 + b, 0x1, 1);

	/* Two boundaries share a register, the even one in the low half and the odd one in the high
	   half: boundary 5 goes to bits 16-31 of +0x70C. */
	for (i = 0; i < KEZ_BG_BOUNDARIES; i++)
		ip_field(0x704 + b + 4 * (i / 2), i & 1 ? 0xFFFF0000 : 0xFFFF, uBGSectRange[i]);

	if (ImagePipelineTest_NEW_FIX_STREAKLINE_EN) {
		/* The entry's bytes 0-19 are the section widths, 20-59 ten words for +0x7A8 on, and 60-107
		   twelve words for +0x720 on. The mask passes only the low 24 bits of each word. */
		entry = kez_bg_entry(side);
		for (i = 0; i < 12; i++)
			ip_field(0x720 + b + 4 * i, 0xFFFFFF, get_unaligned_le32(entry + 60 + 4 * i));
		for (i = 0; i < 10; i++)
			ip_field(0x7A8 + b + 4 * i, 0xFFFFFF, get_unaligned_le32(entry + 20 + 4 * i));
		ip_field(0x700 + b, 0x80, 1);
		ip_field(0x700 + b, 0x4, 0);
	} else {
		ip_field(0x700 + b, 0x80, 0);
		ip_field(0x700 + b, 0x4, 1);
	}

	ip_field(0x700 + b, 0x20, 0);
	ip_field(0x788 + b, 0x1, 1);
	ip_field(0x700 + b, 0x18, ImagePipelineTest_DETECT_STREAKLINE_EP_EN);
	ip_field(0x700 + b, 0x1, 1);
}

void kez_imagepipe_BGDetection(void)
{
	u32 y, k;

	if (!ImagePipeline_AUTO_CROPPING || MODE_IS(0, 7, 8, 9)) {
		sf_field(0x908, 0xFFFF, 0);
		sf_field(0x908, 0x3FF0000, 0);
		ip_field(0x004, 0xFFFF, 0);
		return;
	}
	ip_field(0x004, 0xFFF0000, 24);

	/* A single-head mode uses its own head's offset; with both heads the smaller one counts, so
	   that the value suits the head that meets the page first. */
	if (MODE_IS(5, 13))
		y = iTop_YOffset;
	else if (MODE_IS(6, 14))
		y = iBtm_YOffset;
	else
		y = min(iTop_YOffset, iBtm_YOffset);
	if (ImagePipeline_IMAGEMODE_EN) {
		sf_field(0x908, 0xFFFF, y);
		ip_field(0x004, 0xFFFF, 200);
		sf_field(0x908, 0x3FF0000, 0);
	} else {
		k = ScanXResolution == 600 ? 200 : 100;
		if (kez_test_bit(2) &&
		    (ImagePipeline_LONG_PAGE_MODE_EN || ImagePipeline_AUTO_EDGE_ERASE)) {
			sf_field(0x908, 0xFFFF, 0);
			sf_field(0x908, 0x3FF0000, 0);
		} else {
			sf_field(0x908, 0xFFFF, k);
			/* Above k the two fields add up to y - 1: at 300 dpi with y = 350 they are 100 and
			   249. The test keeps the subtraction from going below zero when y is at most k. */
			sf_field(0x908, 0x3FF0000, y <= k ? 1 : y - k - 1);
		}
		ip_field(0x004, 0xFFFF, 0);
	}

	if (MODE_IS(4, 5, 12, 13))
		kez_bg_block(0);
	if (MODE_IS(4, 6, 12, 14))
		kez_bg_block(1);
}

/* ==========================================================================================
 * Auto crop
 * ========================================================================================== */

/* The fixed-head modes: the block looks for the paper over the whole scan. */
static void kez_crop_fixed_head(u32 b)
{
	ip_field(0x800 + b, 0x2, 0);
	ip_field(0x804 + b, 0xFFFFF, 3600);
	ip_field(0x808 + b, 0xFFFFF, 3600);
	ip_field(0x80C + b, 0xFFFFF, 3600);
	ip_field(0x800 + b, 0x10, 1);
	ip_field(0x800 + b, 0x80, 1);
	ip_field(0x8D4 + b, 0xFFFFFF00, 0xF0F0F0);
	ip_field(0x8D8 + b, 0xFFFF, 5);
	/* The modes using kez_crop_levels write 0 and 0xFFFF to these two fields instead of 5 and a
	   value tied to the scan length. */
	ip_field(0x8D8 + b, 0xFFFF0000, ScanLineNumber - 20);
}

/* Detection levels of the other feeder modes: +0x8D0 bits 16-23 and 24-31, +0x8D4 bytes. */
static void kez_crop_levels(u32 b, u8 low, u8 high, u8 l0, u8 l1, u8 l2)
{
	ip_field(0x800 + b, 0x2, 1);
	/* Clears the two bits that kez_crop_fixed_head sets, which would otherwise survive a change of
	   scan mode. */
	ip_field(0x800 + b, 0x90, 0);
	ip_field(0x8D0 + b, 0xFF0000, low);
	ip_field(0x8D0 + b, 0xFF000000, high);
	/* The last level fills both upper bytes. A colour scan's top side, with 76, 63 and 67, gives
	   0x43433F4C. The casts keep the shift by 24 out of a signed int's sign bit. */
	ip_field(0x8D4 + b, 0xFFFFFFFF,
		 (u32)l0 | (u32)l1 << 8 | (u32)l2 << 16 | (u32)l2 << 24);
	ip_field(0x8D8 + b, 0xFFFF, 0);
	ip_field(0x8D8 + b, 0xFFFF0000, 0xFFFF);
}

/* Section count and remainder of a span s: 63-pixel sections, 126 with pixel lump. */
static void kez_crop_sections(u32 b, int s, int lump)
{
	/* The span s is always in unlumped pixels; the lump branch does the halving. For s = 2545, n =
	   40 and r = 25, so 12 is written as half the remainder; with lump, n = 20, r = 1272 - 1260 =
	   12 and the half is 6. */
	int n, r;

	if (lump) {
		n = s / 126;
		r = s / 2 - 63 * n;
	} else {
		n = s / 63;
		r = s - 63 * n;
	}
	ip_field(0x800 + b, 0xFF0000, (u32)n);
	ip_field(0x800 + b, 0xFF00, (u32)(r >> 1));
	ip_field(0x800 + b, 0xFF000000, ScanXResolution * 10 / 300);
}

/* The edge window from the shading area's edges: left + 3 to right (halved with lump) - 3. */
static void kez_crop_edges(u32 b, u8 side)
{
	int left = kez_edge_left(side), right = kez_edge_right(side);
	int lump = ImagePipelineTest_PIXEL_LUMP_EN;

	ip_field(0x810 + b, 0xFFFF, (u32)(left + 3));
	ip_field(0x810 + b, 0xFFFF0000, (u32)((lump ? right / 2 : right) - 3));
	/* The window from left + 3 to right - 3 counts both end pixels, hence 5 and not 6: edges 10
	   and 2560 give 13 to 2557, which is 2545 pixels. */
	kez_crop_sections(b, right - left - 5, lump);
}

/* The flatbed's bottom edges from the reference mark. */
static void kez_crop_refmark_edges(u32 b)
{
	/* The mark's position is scaled by 4 at 1200 dpi, by 2 at 600 and taken as it is otherwise. At
	   600 dpi with p = 5184 and x = 60, s = 5184 - 128 = 5056 and the window runs from 1 to 5055. */
	int p = (int)ScanImagePipeLinePixel, x = iRefMarkPosX, s;

	ip_field(0x810 + b, 0xFFFF, 1);
	if (ScanXResolution == 1200)
		s = p - 4 * (x + 4);
	else if (ScanXResolution == 600)
		s = p - 2 * (x + 4);
	else
		s = p - x - 36;
	ip_field(0x810 + b, 0xFFFF0000, (u32)(s - 1));
	kez_crop_sections(b, s, 0);
}

/* Margins, the long-page trigger and the separate point, the same on both sides. */
static void kez_crop_common_tail(u32 b)
{
	u32 flag = 0;

	ip_field(0x814 + b, 0xFFFF, ScanXResolution == 600 ? 40 : 20);
	ip_field(0x814 + b, 0xFFF0000, 100);
	ip_field(0x818 + b, 0xFFF, 100);
	ip_field(0x818 + b, 0xFFF0000, 100);
	/* Outside long-page mode the trigger field is not written and keeps its old value. */
	if (ImagePipeline_LONG_PAGE_MODE_EN)
		ip_field(0x8D0 + b, 0xFFFF, iFirstCropINTRTriggerPos);

	if (ImagePipeline_AUTO_BYPASS_SEPARATE_POINT) {
		ip_field(0x880 + b, 0x80000000, 0);
		/* This mask covers both the 0x20000000 and the 0xC0000000 field that the other branch sets
		   separately. */
		ip_field(0x884 + b, 0xE0000000, 0);
	} else {
		ip_field(0x880 + b, 0x80000000, 1);
		ip_field(0x884 + b, 0x20000000, ImagePipelineTest_NEW_FAKE_EDGE_EN);
		ip_field(0x884 + b, 0xC0000000, 3);
		/* Distances scale with resolution: 10 and 3 at 300 dpi become 20 and 6 at 600. */
		ip_field(0x880 + b, 0x7F, ScanXResolution * 10 / 300);
		ip_field(0x880 + b, 0x7F00, ScanXResolution * 10 / 300);
		ip_field(0x880 + b, 0x7F0000, ScanXResolution * 3 / 300);
		ip_field(0x880 + b, 0x7F000000, ScanXResolution * 3 / 300);
		ip_field(0x884 + b, 0x3F, 6);
		ip_field(0x884 + b, 0xF00, 5);
		ip_field(0x884 + b, 0xF000, 5);
		flag = ImagePipelineTest_NEW_FAKE_EDGE_EN ? 1 : 0;
	}
	ip_field(0x884 + b, 0x10000000, flag);
}

static void kez_crop_top(void)
{
	int one_plane = kez_one_plane();

	ip_field(0x800, 0x1, ImagePipeline_LONG_PAGE_MODE_EN);
	ip_field(0x800, 0x4, 1);
	ip_field(0x800, 0x20, 1);
	if (MODE_IS(7, 8))
		kez_crop_fixed_head(0);
	else
		kez_crop_levels(0, 71, one_plane ? 71 : 76, one_plane ? 71 : 76, 63,
				one_plane ? 63 : 67);
	kez_crop_edges(0, 0);
	kez_crop_common_tail(0);
}

static void kez_crop_bottom(void)
{
	u32 b = KEZ_BOTTOM, v;
	int one_plane = kez_one_plane();

	ip_field(0x800 + b, 0x1, ImagePipeline_LONG_PAGE_MODE_EN);
	ip_field(0x800 + b, 0x4, 1);
	ip_field(0x800 + b, 0x20, 1);
	if (MODE_IS(7, 9)) {
		kez_crop_fixed_head(b);
	} else if (ScanMode != 0) {
		kez_crop_levels(b, 68, one_plane ? 68 : 76, one_plane ? 68 : 74, 64,
				one_plane ? 64 : 69);
	} else {
		/* Takes back bit 0x20, set just above for all modes, along with bit 0x2. */
		ip_field(0x800 + b, 0x22, 0);
		/* A setting below 1 falls back to 15, and 16 * 15 * 15 = 3600 is the level the fixed-head
		   modes use. The level grows with the square: 20 gives 6400. */
		v = idwReserved0 < 1 ? 15 : idwReserved0;
		v = 16 * v * v;
		ip_field(0x804 + b, 0xFFFFFFFF, v);
		ip_field(0x808 + b, 0xFFFFFFFF, v);
		ip_field(0x80C + b, 0xFFFFFFFF, v);
		ip_field(0x800 + b, 0x90, 0);
		ip_field(0x8D0 + b, 0xFFFF0000, 175);
		ip_field(0x8D4 + b, 0xFFFFFFFF, 0xAFAFAFAF);
		ip_field(0x8D8 + b, 0xFFFF, 5);
		ip_field(0x8D8 + b, 0xFFFF0000, ScanLineNumber - 20);
	}
	/* The reference mark serves only the flatbed without pixel lump, which is why
	   kez_crop_refmark_edges passes lump as 0. */
	if (ImagePipelineTest_PIXEL_LUMP_EN || ScanMode != 0)
		kez_crop_edges(b, 1);
	else
		kez_crop_refmark_edges(b);
	kez_crop_common_tail(b);
}

void kez_imagepipe_AutoCrop(void)
{
	ip_field(0x000, 0x80, ImagePipeline_IMAGEMODE_EN);
	ip_field(0x800, 0x8, 0);
	ip_field(0xA00, 0x8, 0);
	if (!ImagePipeline_AUTO_CROPPING) {
		/* The bit is 0 only if all three conditions hold: deskew is not 1, there is no Y offset
		   and the target is 4200 lines. */
		ip_field(0x400, 0x4, ImagePipeline_AUTO_DESKEW != 1 && ScanYOffsetLineNumber == 0 &&
			 ScanLineNumber_Target == 4200 ? 0 : 1);
		sf_field(0x004, 0x80, 1);
		ip_field(0x400, 0x80000, 1);
		ip_field(0x400, 0x600000, 0);
		/* Clears the bit that kez_crop_top and kez_crop_bottom set, so a side cropped in an
		   earlier scan does not keep it. */
		ip_field(0x800, 0x4, 0);
		ip_field(0xA00, 0x4, 0);
		return;
	}
	ip_field(0x400, 0x4, 1);
	sf_field(0x004, 0x80, 0);
	ip_field(0x400, 0x80000, 0);
	ip_field(0x400, 0x600000, ImagePipeline_AUTO_EDGE_ERASE && idwReserved0 != 0 ? 1 : 0);
	/* Both blocks are set up whatever the scan mode; each function picks its levels from ScanMode
	   itself. */
	kez_crop_top();
	kez_crop_bottom();
}
