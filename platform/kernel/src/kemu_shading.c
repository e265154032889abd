/* The shading engine's jobs (kemu/kemu_shading.h): write hooks on the two control registers
 * start them, the clock's ticks end them and write the grey-reference results. */
#include <stdlib.h>
#include <string.h>

#include <linux/jiffies.h>

#include "kemu/kemu.h"
#include "kemu/kemu_shading.h"
#include "kemu_internal.h"

#define SE 0x99460000UL
#define SE_CTRL (SE + 0x018)
#define SE_JOB (SE + 0x100)
#define SE_RESULT_R (SE + 0x134)
#define SE_RESULT_G (SE + 0x148)
#define SE_RESULT_B (SE + 0x14C)
#define IMAGE_ENB 0x99402034UL
#define SE_ENGINE_RESET 0x40u
#define POLL_DONE 0x100u
#define RESULT_QUEUE 16

struct kind_info {
	unsigned long reg;
	u32 start_bit;
	u32 image_bit;   /* 0: the polled pass, which sets its done bit */
};

static const struct kind_info kinds[KEMU_SHADING_KINDS] = {
	[KEMU_SHADING_SAMPLE] = { SE_JOB, 1u << 0, 1u << 20 },
	[KEMU_SHADING_FLAT] = { SE_CTRL, 1u << 0, 1u << 21 },
	[KEMU_SHADING_GGR] = { SE_CTRL, 1u << 2, 1u << 22 },
	[KEMU_SHADING_GNX] = { SE_CTRL, 1u << 3, 1u << 23 },
	[KEMU_SHADING_APC] = { SE_CTRL, 1u << 13, 1u << 25 },
	[KEMU_SHADING_POLL] = { SE_JOB, 1u << 7, 0 },
};

struct running {
	int on;
	unsigned long due;   /* jiffies of the end; KEMU_SHADING_NEVER: none */
	size_t start;        /* its entry in the start list */
};

static unsigned long delays[KEMU_SHADING_KINDS];
static struct running run[KEMU_SHADING_KINDS];
static u32 last_ctrl, last_job;
static struct kemu_shading_start *starts;
static size_t start_count, start_cap;
static unsigned long ends;
static u16 result[3];
static int result_given;
static u16 queued[RESULT_QUEUE][3];
static size_t queued_count;

static void record_start(enum kemu_shading_kind kind)
{
	struct kemu_shading_start *s;

	if (start_count == start_cap) {
		start_cap = start_cap ? start_cap * 2 : 64;
		starts = realloc(starts, start_cap * sizeof(*starts));
		if (!starts)
			abort();
	}
	s = &starts[start_count];
	memset(s, 0, sizeof(*s));
	s->kind = kind;
	s->tick = jiffies;
	s->log_at = kemu_log_count() - 1;
	s->se100 = kemu_reg(SE_JOB);
	s->se18 = kemu_reg(SE_CTRL);
	s->ggr = kemu_reg(SE + 0x000);
	s->spa = kemu_reg(SE + 0x110);
	s->flat = kemu_reg(SE + 0x024);
	s->dram = kemu_reg(SE + 0x010);
	run[kind].on = 1;
	run[kind].start = start_count++;
	run[kind].due = delays[kind] == KEMU_SHADING_NEVER ? KEMU_SHADING_NEVER
							     : jiffies + delays[kind];
}

/* Whether this write of reg starts a job of kind k: its start bit rises; the calibration job
 * starts at every whole write with its bit set (a read-modify-write of another field keeps the
 * bit and starts nothing). */
static int starts_job(int k, unsigned long phys, u32 value, u32 last, int modified)
{
	u32 bit = kinds[k].start_bit;

	if (kinds[k].reg != phys || !(value & bit))
		return 0;
	if (k == KEMU_SHADING_APC)
		return !modified;
	return !(last & bit);
}

/* A write that directly follows a read of the same register is a read-modify-write. */
static int read_modify_write(unsigned long phys)
{
	size_t n = kemu_log_count();
	const struct kemu_access *before = n >= 2 ? kemu_log_at(n - 2) : NULL;

	return before && !before->write && before->phys == phys;
}

static void control_written(unsigned long phys, u32 value, void *ctx)
{
	u32 *last = phys == SE_CTRL ? &last_ctrl : &last_job;
	int modified = read_modify_write(phys);
	int k;

	(void)ctx;
	if (phys == SE_CTRL && (value & SE_ENGINE_RESET))
		for (k = 0; k < KEMU_SHADING_KINDS; k++)
			run[k].on = 0;
	for (k = 0; k < KEMU_SHADING_KINDS; k++)
		if (starts_job(k, phys, value, *last, modified))
			record_start((enum kemu_shading_kind)k);
	*last = value;
}


/* The result fields of a sampling or calibration job's end: the next queued triple, else the
 * one set last; nothing when the test gave none. */
static void write_results(void)
{
	if (queued_count) {
		memcpy(result, queued[0], sizeof(result));
		memmove(queued[0], queued[1], (queued_count - 1) * sizeof(queued[0]));
		queued_count--;
		result_given = 1;
	}
	if (!result_given)
		return;
	kemu_reg_set(SE_RESULT_R, (kemu_reg(SE_RESULT_R) & 0xFFFF0000u) | result[0]);
	kemu_reg_set(SE_RESULT_G, (kemu_reg(SE_RESULT_G) & 0xFFFFu) | (u32)result[1] << 16);
	kemu_reg_set(SE_RESULT_B, (kemu_reg(SE_RESULT_B) & 0xFFFFu) | (u32)result[2] << 16);
}

static void end_job(enum kemu_shading_kind kind)
{
	u32 bit = kinds[kind].image_bit;

	run[kind].on = 0;
	starts[run[kind].start].ended = 1;
	if (kind == KEMU_SHADING_SAMPLE || kind == KEMU_SHADING_APC)
		write_results();
	if (!bit) {
		kemu_reg_set(SE_JOB, kemu_reg(SE_JOB) | POLL_DONE);
		ends++;
		return;
	}
	if (kemu_reg(IMAGE_ENB) & bit) {
		ends++;
		kemu_raise_image(bit);
	}
}

void kemu_shading_tick(void)
{
	int k;

	for (k = 0; k < KEMU_SHADING_KINDS; k++)
		if (run[k].on && run[k].due != KEMU_SHADING_NEVER && !time_before(jiffies, run[k].due))
			end_job((enum kemu_shading_kind)k);
}

void kemu_shading_reset(void)
{
	int k;

	for (k = 0; k < KEMU_SHADING_KINDS; k++)
		delays[k] = 1;
	memset(run, 0, sizeof(run));
	last_ctrl = 0;
	last_job = 0;
	start_count = 0;
	ends = 0;
	memset(result, 0, sizeof(result));
	result_given = 0;
	queued_count = 0;
	kemu_hook_write(SE_CTRL, control_written, NULL);
	kemu_hook_write(SE_JOB, control_written, NULL);
}

void kemu_shading_delay(enum kemu_shading_kind kind, unsigned long ticks)
{
	if ((int)kind >= 0 && kind < KEMU_SHADING_KINDS)
		delays[kind] = ticks;
}

size_t kemu_shading_start_count(void) { return start_count; }

const struct kemu_shading_start *kemu_shading_start_at(size_t i)
{
	return i < start_count ? &starts[i] : NULL;
}

unsigned long kemu_shading_ends(void) { return ends; }

void kemu_shading_results(u16 r, u16 g, u16 b)
{
	result[0] = r;
	result[1] = g;
	result[2] = b;
	result_given = 1;
}

void kemu_shading_queue_results(u16 r, u16 g, u16 b)
{
	if (queued_count == RESULT_QUEUE)
		abort();
	queued[queued_count][0] = r;
	queued[queued_count][1] = g;
	queued[queued_count][2] = b;
	queued_count++;
}
