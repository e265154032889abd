/* The page-analysis histogram port and the data-rearrange command input
 * (kemu/kemu_pagean.h): read hooks on both registers, a write hook that keeps the words. */
#include <stdlib.h>
#include <string.h>

#include "kemu/kemu.h"
#include "kemu/kemu_pagean.h"
#include "kemu_internal.h"

/* Feeds a page histogram to the driver one bin per register read and collects the command words it
   writes to the rearrange register. A test loads the bins with kemu_pagean_histogram and sets the
   full flag, which the driver sees as a status bit. Reads and writes at the wrong moment are
   counted rather than refused. kemu_pagean_reset installs the hooks. */
#define IMAGE_PIPELINE_PHYS 0x99400000UL
#define HISTOGRAM_PORT (IMAGE_PIPELINE_PHYS + 0x498)
#define REARRANGE_WORD (IMAGE_PIPELINE_PHYS + 0x58C)

static u32 bins[KEMU_HISTOGRAM_BINS];
static size_t bins_left, next_bin;
static unsigned long bin_reads, underruns;

static int full;
static u32 *words;
static size_t word_count, word_cap;
static unsigned long words_while_full;

/* An empty FIFO reads as the plain register (what a register dump expects to see). */
static u32 histogram_read(unsigned long phys, u32 stored, void *ctx)
{
	(void)phys;
	(void)ctx;
	if (!bins_left) {
		underruns++;
		return stored;
	}
	bins_left--;
	bin_reads++;
	/* bins_left and next_bin change together, so the index stays inside the array. */
	return bins[next_bin++];
}

static u32 rearrange_read(unsigned long phys, u32 stored, void *ctx)
{
	(void)phys;
	(void)ctx;
	/* The full bit comes from the test's flag alone, whatever the driver stored there. */
	return (stored & ~KEMU_REARRANGE_FULL) | (full ? KEMU_REARRANGE_FULL : 0);
}

static void rearrange_written(unsigned long phys, u32 value, void *ctx)
{
	(void)phys;
	(void)ctx;
	/* A word written while full is counted but still kept, so the log shows all writes in order. */
	if (full)
		words_while_full++;
	if (word_count == word_cap) {
		word_cap = word_cap ? word_cap * 2 : 64;
		words = realloc(words, word_cap * sizeof(*words));
		if (!words)
			abort();
	}
	words[word_count++] = value;
}

void kemu_pagean_reset(void)
{
	memset(bins, 0, sizeof(bins));
	bins_left = 0;
	next_bin = 0;
	bin_reads = 0;
	underruns = 0;
	full = 0;
	word_count = 0;
	words_while_full = 0;
	kemu_hook_read(HISTOGRAM_PORT, histogram_read, NULL);
	kemu_hook_read(REARRANGE_WORD, rearrange_read, NULL);
	kemu_hook_write(REARRANGE_WORD, rearrange_written, NULL);
}

void kemu_pagean_histogram(const u32 *page_bins)
{
	/* Copies KEMU_HISTOGRAM_BINS words, which the caller must supply; unread bins of an earlier
	   page are discarded. */
	memcpy(bins, page_bins, sizeof(bins));
	bins_left = KEMU_HISTOGRAM_BINS;
	next_bin = 0;
}

unsigned long kemu_pagean_histogram_reads(void) { return bin_reads; }
unsigned long kemu_pagean_histogram_underruns(void) { return underruns; }
void kemu_pagean_rearrange_full(int on) { full = on != 0; }
size_t kemu_pagean_words(void) { return word_count; }
u32 kemu_pagean_word_at(size_t i) { return i < word_count ? words[i] : 0; }
unsigned long kemu_pagean_words_while_full(void) { return words_while_full; }
