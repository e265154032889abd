/*
 * What the image-pipeline stages share: top-side registers sit at x in the image-pipeline
 * window, their bottom twins at x + 0x200; a stage programs the bottom side only in the modes
 * that scan with the bottom head, unless it programs both sides always.
 */
#ifndef KEZ_KEZ_IMAGEPIPE_H
#define KEZ_KEZ_IMAGEPIPE_H

#include "kezbsp.h"

#define KEZ_BOTTOM 0x200u

/* The scan modes that use the bottom sensor. */
static inline int kez_bottom_side_mode(void)
{
	return MODE_IS(0, 4, 6, 7, 9, 12, 14);
}

static inline int kez_test_job(void)
{
	return JOB_IS(240, 241, 250, 251, 252);
}

/* A grey scan, or grey taken from buffer 1. */
static inline int kez_one_plane(void)
{
	return ScanType == 2 || dataTypefromBuf1 == 2;
}

/* The halftone stage's set-ups, which page analysis uses too: error diffusion, and the dither
 * matrix of ImagePipeline_HALFTONE_DITHER_MODE built in the caller's cleared work matrix. */
#define KEZ_DITHER_WORK_SIZE (128 * 128)
void kez_halftone_error_diffusion(void);
void kez_halftone_dither(u8 *work);

static inline void ip_field(u32 off, u32 mask, u32 value)
{
	asic_reg_w(IP_REG(off), mask, value);
}

static inline u32 kez_test_bit(u32 bit)
{
	return (m_ScanInfo->dwPipelineTestBits >> bit) & 1;
}

/* ---- shading jobs (kez_imagepipe_dunmere_hwshading.c) and the auto page calibration
 * (kez_imagepipe_dunmere_apc.c), which uses the same engine between sheets */
#define KEZ_SPA_ROWS 14
#define KEZ_SPA_COLS 7
enum { SPA_A, SPA_B, SPA_C, SPA_D, SPA_E, SPA_F, SPA_G };
#define KEZ_SPA_ROW_APC   2   /* black/grey sampling of the auto page calibration */
#define KEZ_SPA_ROW_GREY  5
#define KEZ_SPA_ROW_WHITE 13  /* also the automatic grey reference */
extern const u8 SPASetting_Table[KEZ_SPA_ROWS][KEZ_SPA_COLS];

/* One head of the shading engine: side (0 top, 1 bottom), its image-pipeline register offset,
 * its reference areas (words of m_Shading_addr), its fixed areas (byte offsets), its line
 * gains, pixel targets, multi-page tables and the length of its scan table. */
struct kez_sh_head {
	u8 side;
	u32 ip;
	u32 bk, gy, wh;
	u32 spa, ggr, flat, whbk, gybk, gnx2, gnx;
	u32 *gains[3];
	u16 *targets[3];
	u8 **this_tbl, **next_tbl;
	u32 *table_words;
};
extern const struct kez_sh_head kez_sh_heads[2];

u32 kez_sh_div(u32 a, u32 b);           /* a / b, 0 for b == 0 */
void kez_sh_w(u32 off, u32 value);      /* whole shading-engine register */
void kez_sh_f(u32 off, u32 mask, u32 value);
u32 kez_sh_r(u32 off);
u32 kez_sh_pixels(void);                /* engine pixels per line at the X resolution */
u32 kez_sh_p(void);                     /* words per line of the scan's channels */
int kez_sh_top_mode(void);              /* ScanMode uses the top head */
int kez_sh_bottom_mode(void);           /* ... the bottom head */
u32 kez_sh_ref(u32 k);                  /* word address of reference area k */
u32 kez_sh_cpu_word(const u8 *p);       /* word address of a CPU address in the image buffer */
void kez_sh_white_tail(u32 row);
u32 kez_sh_block_divisor(u32 row);
void kez_sh_block_count(u32 k);
u32 kez_sh_gain(u32 num, u32 reading);  /* num / reading, at most 0xFFFF */
void kez_sh_targets(const struct kez_sh_head *h);
void kez_sh_line_gains(const struct kez_sh_head *h, u32 r, u32 g, u32 b);
void kez_sh_engine_reset(void);
void kez_imagepipe_hw_shading_white(u8 flag);
void kez_imagepipe_hw_shading_aggr(u8 side);
void kez_imagepipe_hw_shading_ggr(void);
void kez_imagepipe_hw_shading_flat(void);
void kez_imagepipe_hw_shading_gnx(void);
void kez_imagepipe_hw_shading_ggr_poll(u8 side);

#endif
