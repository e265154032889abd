/* Test-side view of the image pipeline's page-analysis outputs and of the data-rearrange
 * engine's command input:
 *
 *   +0x498  threshold histogram port: a read FIFO of the page's 256 bins, each read gives the
 *           next bin; a read of the empty FIFO gives the stored register value (as a
 *           register dump reads it) and is counted as an underrun
 *   +0x58C  data-rearrange command word of one page; bit 4 reads 1 while the engine's command
 *           input is full (set by the test). Every write is kept, in order.
 *
 * The other page-analysis results (+0x47C, +0x4A4 to +0x4D8, +0x470) are plain registers that a
 * test sets with kemu_reg_set. Everything is cleared by kemu_reset. */
#ifndef KEMU_KEMU_PAGEAN_H
#define KEMU_KEMU_PAGEAN_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

#define KEMU_HISTOGRAM_BINS 256
#define KEMU_REARRANGE_FULL 0x10u

/* Fills the FIFO with one page's bins (KEMU_HISTOGRAM_BINS values); bins not read before the
 * next fill are dropped. */
void kemu_pagean_histogram(const u32 *bins);
/* Bins read from the FIFO since kemu_reset, and reads of the empty FIFO. */
unsigned long kemu_pagean_histogram_reads(void);
unsigned long kemu_pagean_histogram_underruns(void);

/* The engine's command input full (1) or taking words (0). */
void kemu_pagean_rearrange_full(int full);
/* Command words written to +0x58C since kemu_reset: their number and the i-th of them. */
size_t kemu_pagean_words(void);
u32 kemu_pagean_word_at(size_t i);
/* The writes to +0x58C that were made while the input read full (a driver fault). */
unsigned long kemu_pagean_words_while_full(void);

KEMU_END_DECLS

#endif
