/* Simulated clock, blocking callers, signals, sleeps and busy-waits. */
#include <linux/delay.h>
#include <linux/jiffies.h>
#include <linux/sched.h>
#include <linux/wait.h>
#include <linux/interrupt.h>

#include "kemu/kemu.h"
#include "kemu_internal.h"

volatile unsigned long jiffies;

static kemu_block_fn block_fn;
static void *block_ctx;
static unsigned long block_count;
static unsigned long blocks_without_progress;
static int signal_flag;
static unsigned long usec_carry;
static struct task_struct the_task = { 1 };

/* A caller that blocks this often without the clock moving would hang the test: end its wait. */
#define KEMU_STUCK_LIMIT 1000000UL

void kemu_clock_reset(void)
{
	jiffies = 0;
	block_fn = NULL;
	block_ctx = NULL;
	block_count = 0;
	blocks_without_progress = 0;
	signal_flag = 0;
	usec_carry = 0;
}

void kemu_tick(unsigned long n)
{
	while (n--) {
		jiffies++;
		blocks_without_progress = 0;
		kemu_motion_tick();
		kemu_engine_tick();
		kemu_shading_tick();
		kemu_timers_run();
		kemu_run_softirqs();
	}
}

void kemu_set_block_callback(kemu_block_fn fn, void *ctx)
{
	block_fn = fn;
	block_ctx = ctx;
}

unsigned long kemu_block_count(void) { return block_count; }
void kemu_raise_signal(void) { signal_flag = 1; }
void kemu_clear_signal(void) { signal_flag = 0; }
int kemu_signal_pending(void) { return signal_flag; }
struct task_struct *kemu_current(void) { return &the_task; }

void kemu_block_step(void)
{
	if (kemu_bh_is_disabled())
		kemu_bug("a caller blocked with bottom halves disabled");
	block_count++;
	if (block_fn)
		block_fn(block_ctx);
	else
		kemu_tick(1);
	kemu_run_softirqs();
	if (++blocks_without_progress > KEMU_STUCK_LIMIT) {
		kemu_bug("a blocked caller never got its event");
		signal_flag = 1;
		blocks_without_progress = 0;
	}
}

void schedule(void) { kemu_block_step(); }

void kemu_init_waitqueue_head(wait_queue_head_t *q, const char *name)
{
	q->name = name;
	q->kemu_wakeups = 0;
	q->kemu_sleeps = 0;
}

void kemu_wake_up(wait_queue_head_t *q) { q->kemu_wakeups++; }

void kemu_wait_block(wait_queue_head_t *q)
{
	q->kemu_sleeps++;
	kemu_block_step();
}

void msleep(unsigned int ms)
{
	/* As the kernel: at least the requested time, rounded up to ticks, plus one tick. */
	unsigned long deadline = jiffies + msecs_to_jiffies(ms) + 1;

	while (time_before(jiffies, deadline)) {
		unsigned long before = jiffies;

		kemu_block_step();
		if (jiffies == before)
			kemu_tick(1);
	}
}

/* Moves the clock by us microseconds. In process context the ticks it passes run as they do
 * for a sleeper; a tasklet, a timer or a handler that busy-waits only moves the clock: nothing
 * runs nested in it, and what fell due runs at the next tick of the test. */
static void clock_move(unsigned long us)
{
	usec_carry += us;
	while (usec_carry >= 1000000UL / HZ) {
		usec_carry -= 1000000UL / HZ;
		if (kemu_in_interrupt())
			jiffies++;
		else
			kemu_tick(1);
	}
}

void udelay(unsigned long us) { clock_move(us); }

/* A busy-wait in process context is where a test plays the engine's next events: the blocking
 * step; elsewhere it moves the clock by a microsecond. */
void kemu_cpu_relax(void)
{
	if (kemu_in_interrupt())
		clock_move(1);
	else
		kemu_block_step();
}

void ndelay(unsigned long ns) { udelay((ns + 999) / 1000); }
void mdelay(unsigned long ms) { udelay(ms * 1000); }
