/* Test-side view of the shading engine's jobs (shading-engine window, SE+x below).
 *
 * A job starts on a write that sets its start bit while the bit was clear in the last value
 * written to that register; the calibration job starts at every whole write of SE+0x18 with
 * its bit set (a read-modify-write of another field keeps the bit and starts nothing):
 *   SE+0x100 bit 0   sampling job (reference jobs, automatic grey reference)  -> image bit 20
 *   SE+0x18 bit 0    flat job                                                 -> image bit 21
 *   SE+0x18 bit 2    ggr job                                                  -> image bit 22
 *   SE+0x18 bit 3    gnx job                                                  -> image bit 23
 *   SE+0x18 bit 13   auto page calibration job                                -> image bit 25
 *   SE+0x100 bit 7   polled ggr pass                                          -> SE+0x100 bit 8
 * A job ends after its kind's delay in ticks (1 after kemu_reset; KEMU_SHADING_NEVER: never).
 * Its end raises its image bit on the image line when the bit is enabled (scan-flow +0x34),
 * and is lost otherwise; the polled pass sets SE+0x100 bit 8 instead (a later write of the
 * register keeps or clears it as written). A write of SE+0x18 with bit 6 (engine reset) set
 * ends every running job without an end.
 *
 * The end of a sampling or calibration job writes the results the test gave into the
 * grey-reference result fields R (SE+0x134 bits 0-15), G (SE+0x148 bits 16-31) and B (SE+0x14C
 * bits 16-31), keeping the registers' other bits; without results given it writes nothing. The
 * reference and result areas in the image buffer are written by the test directly.
 *
 * The model is installed by kemu_reset. */
#ifndef KEMU_KEMU_SHADING_H
#define KEMU_KEMU_SHADING_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

enum kemu_shading_kind {
	KEMU_SHADING_SAMPLE,
	KEMU_SHADING_FLAT,
	KEMU_SHADING_GGR,
	KEMU_SHADING_GNX,
	KEMU_SHADING_APC,
	KEMU_SHADING_POLL,
	KEMU_SHADING_KINDS
};

#define KEMU_SHADING_NEVER (~0UL)

/* Ticks from a start of kind to its end, for the jobs started from now on. */
void kemu_shading_delay(enum kemu_shading_kind kind, unsigned long ticks);

/* One job start, with the registers that tell its head and areas as they were at the start. */
struct kemu_shading_start {
	enum kemu_shading_kind kind;
	unsigned long tick;        /* jiffies at the start */
	size_t log_at;             /* the starting write's entry in the register log */
	u32 se100, se18;           /* the two control registers after the starting write */
	u32 ggr, spa, flat, dram;  /* SE+0x00, SE+0x110, SE+0x24, SE+0x10 */
	int ended;                 /* its end came (raised or lost) */
};
size_t kemu_shading_start_count(void);
const struct kemu_shading_start *kemu_shading_start_at(size_t i);
/* Jobs whose end raised their image bit (or set the polled pass's done bit). */
unsigned long kemu_shading_ends(void);

/* The results every later sampling or calibration job's end writes. */
void kemu_shading_results(u16 r, u16 g, u16 b);
/* Results that the next sampling or calibration job's end writes instead, one triple per end,
 * in order, the last one staying for the ends after it (at most 16 waiting). */
void kemu_shading_queue_results(u16 r, u16 g, u16 b);

KEMU_END_DECLS

#endif
