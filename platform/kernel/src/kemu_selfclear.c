/* The image pipeline's self-clearing bits (kemu/kemu_selfclear.h): each register's write hook
 * starts its bit, its read hook reports it. */
#include <stdio.h>
#include <stdlib.h>

#include "kemu/kemu.h"
#include "kemu/kemu_selfclear.h"
#include "kemu_internal.h"

#define IMAGE_PIPELINE_PHYS 0x99400000UL

struct selfclear {
	unsigned long phys;
	u32 start;   /* the bit a write sets to start it */
	u32 status;  /* the bit that reads 1 while it runs */
	int taken;   /* the start bit does not stay in the register */
	unsigned long delay, left, starts;
	int running;
};

static struct selfclear bits[] = {
	{ .phys = IMAGE_PIPELINE_PHYS + 0x000, .start = 1u << 1, .status = 1u << 2, .taken = 1 },
	{ .phys = IMAGE_PIPELINE_PHYS + 0x010, .start = 1u << 0, .status = 1u << 0 },
	{ .phys = IMAGE_PIPELINE_PHYS + 0x210, .start = 1u << 0, .status = 1u << 0 },
	{ .phys = IMAGE_PIPELINE_PHYS + 0x600, .start = 1u << 8, .status = 1u << 8 },
};
#define BIT_COUNT (sizeof(bits) / sizeof(bits[0]))

static struct selfclear *find(unsigned long phys)
{
	size_t i;

	for (i = 0; i < BIT_COUNT; i++)
		if (bits[i].phys == phys)
			return &bits[i];
	fprintf(stderr, "kemu: no self-clearing bit at 0x%lx\n", phys);
	abort();
}

static void written(unsigned long phys, u32 value, void *ctx)
{
	struct selfclear *b = ctx;

	if (!(value & b->start))
		return;
	if (b->taken)
		kemu_reg_set(phys, value & ~b->start);
	if (b->running)
		return;
	b->running = 1;
	b->left = b->delay;
	b->starts++;
}

static u32 read_back(unsigned long phys, u32 stored, void *ctx)
{
	struct selfclear *b = ctx;

	(void)phys;
	if (b->running && b->left == 0)
		b->running = 0;
	if (!b->running)
		return stored & ~b->status;
	if (b->left != KEMU_SELFCLEAR_STUCK)
		b->left--;
	return stored | b->status;
}

void kemu_selfclear_reset(void)
{
	size_t i;

	for (i = 0; i < BIT_COUNT; i++) {
		bits[i].delay = 0;
		bits[i].left = 0;
		bits[i].starts = 0;
		bits[i].running = 0;
		kemu_hook_write(bits[i].phys, written, &bits[i]);
		kemu_hook_read(bits[i].phys, read_back, &bits[i]);
	}
}

void kemu_selfclear_delay(unsigned long phys, unsigned long reads)
{
	struct selfclear *b = find(phys);

	b->delay = reads;
	b->running = 0;
}

unsigned long kemu_selfclear_starts(unsigned long phys)
{
	return find(phys)->starts;
}
