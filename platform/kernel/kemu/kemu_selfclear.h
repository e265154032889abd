/* Test-side view of the image pipeline's self-clearing bits:
 *
 *   +0x000 bit 2          soft-reset busy, started by a write that sets the request bit 1
 *   +0x010, +0x210 bit 0  AFE start of the top and the bottom side, started by setting it
 *   +0x600 bit 8          JPEG reset start, started by setting it
 *
 * A started bit reads 1 for the next n reads of its register and 0 from then on; setting it
 * again while it still reads 1 does not restart it, and writing 0 does not end it. The engine
 * takes the soft-reset request at once: bit 1 of +0x000 does not stay set. n is 0 (the bit
 * reads 0 at the first read) after kemu_reset. Registers are named by physical address. */
#ifndef KEMU_KEMU_SELFCLEAR_H
#define KEMU_KEMU_SELFCLEAR_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

/* The bit stays 1 until the delay is changed. */
#define KEMU_SELFCLEAR_STUCK (~0UL)

/* Reads for which the bit of register phys reads 1 from its next start on; a bit still
 * running stops (reads 0) at once. */
void kemu_selfclear_delay(unsigned long phys, unsigned long reads);
/* How often the bit of register phys was started since kemu_reset. */
unsigned long kemu_selfclear_starts(unsigned long phys);

KEMU_END_DECLS

#endif
