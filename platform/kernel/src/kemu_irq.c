/* Interrupt lines, the tasklet lists and kernel timers of the emulated kernel. */
#include <stdlib.h>
#include <string.h>

#include <linux/interrupt.h>
#include <linux/timer.h>
#include <linux/errno.h>
#include <linux/spinlock.h>

#include "kemu/kemu.h"
#include "kemu_internal.h"

#define SCAN_FLOW_PHYS 0x99402000UL
#define NR_LINES 32

struct line {
	irq_handler_t handler;
	const char *name;
	void *dev;
};
static struct line lines[NR_LINES];
static int request_fail_countdown;

static struct tasklet_struct *queue[16];
static int queued;
static int in_softirq;
static unsigned long tasklet_runs;

static struct timer_list *timers[32];
static int timer_count;

/* The processor's interrupt mask, the lines held back behind it, and the context running. */
static int irqs_off;
/* Bit n stands for line n, so raising a held line again before delivery still gives one handler
   run. */
static unsigned long held;
static int in_hardirq;
static unsigned long irqoff_spans, irqoff_span;
static unsigned long irq_disabled, handler_runs;

static int bh_disabled;

void kemu_irq_reset(void)
{
	bh_disabled = 0;
	memset(lines, 0, sizeof(lines));
	request_fail_countdown = 0;
	queued = 0;
	in_softirq = 0;
	tasklet_runs = 0;
	timer_count = 0;
	irqs_off = 0;
	held = 0;
	in_hardirq = 0;
	irqoff_spans = 0;
	irqoff_span = 0;
	irq_disabled = 0;
	handler_runs = 0;
}

int kemu_in_hardirq(void) { return in_hardirq; }
int kemu_in_interrupt(void) { return in_hardirq || in_softirq; }
unsigned long kemu_irqoff_span(void) { return irqs_off && !in_hardirq ? irqoff_span : 0; }
unsigned long kemu_irq_disabled_count(void) { return irq_disabled; }
unsigned long kemu_handler_runs(void) { return handler_runs; }
unsigned long kemu_irqs_held(void) { return held; }
int kemu_irqs_disabled(void) { return irqs_off; }

/* Never waits: a lock already held is reported through kemu_bug and then marked as taken all the
   same. */
void kemu_spin_acquire(int *locked)
{
	if (*locked)
		kemu_bug("spin lock taken while it is held");
	*locked = 1;
}

void kemu_bh_disable(void) { bh_disabled++; }
void kemu_bh_enable(void) { bh_disabled--; }
int kemu_bh_is_disabled(void) { return bh_disabled > 0; }

void kemu_request_irq_fail_at(int n) { request_fail_countdown = n; }

int request_threaded_irq(unsigned int irq, irq_handler_t handler, irq_handler_t thread_fn,
			 unsigned long flags, const char *name, void *dev)
{
	(void)thread_fn;
	(void)flags;
	if (request_fail_countdown > 0 && --request_fail_countdown == 0)
		return -EBUSY;
	if (irq >= NR_LINES || !handler)
		return -EINVAL;
	if (lines[irq].handler)
		return -EBUSY;
	lines[irq].handler = handler;
	lines[irq].name = name;
	lines[irq].dev = dev;
	return 0;
}

void free_irq(unsigned int irq, void *dev)
{
	(void)dev;
	if (irq < NR_LINES)
		memset(&lines[irq], 0, sizeof(lines[irq]));
}

const char *kemu_irq_name(unsigned int line)
{
	return line < NR_LINES ? lines[line].name : NULL;
}

static int line_deliverable(unsigned int line)
{
	u32 enabled = kemu_reg(KEMU_INTC_PHYS + 0x04);

	return line < NR_LINES && lines[line].handler && (enabled & (1u << line));
}

static void deliver_held(void);

/* Runs a handler as the CPU does: interrupts masked, then what it left pending, then (on the
 * way out to code that is not a softirq) the scheduled tasklets. */
static void run_handler(unsigned int line)
{
	/* Saved because a handler that turns interrupts on again can be interrupted itself; in_hardirq
	   then stays 1 after the inner handler, which keeps tasklets waiting for the outer one. */
	int was_off = irqs_off, was_hardirq = in_hardirq;

	irqs_off = 1;
	in_hardirq = 1;
	handler_runs++;
	lines[line].handler((int)line, lines[line].dev);
	in_hardirq = was_hardirq;
	irqs_off = was_off;
	if (!irqs_off)
		deliver_held();
	if (!in_hardirq)
		kemu_run_softirqs();
}

/* Held-back lines in ascending order; a line masked at the controller meanwhile is dropped. */
static void deliver_held(void)
{
	while (held && !irqs_off) {
		unsigned int line = 0;

		while (!(held & (1UL << line)))
			line++;
		held &= ~(1UL << line);
		if (line_deliverable(line))
			run_handler(line);
	}
}

/* Returns 1 only when the handler ran during this call. 0 means either that the line is held until
   interrupts come on, or that it has no handler or is masked, and then nothing is remembered. */
int kemu_irq(unsigned int line)
{
	if (!line_deliverable(line))
		return 0;
	if (irqs_off) {
		held |= 1UL << line;
		return 0;
	}
	run_handler(line);
	return 1;
}

unsigned long kemu_irq_save(void)
{
	unsigned long flags = (unsigned long)irqs_off;

	irq_disabled++;
	/* A new span starts only when interrupts go from on to off outside a handler; nested saves
	   stay in the same span. */
	if (!irqs_off && !in_hardirq)
		irqoff_span = ++irqoff_spans;
	irqs_off = 1;
	return flags;
}

void kemu_irq_restore(unsigned long flags)
{
	/* Pairs nest: the outer save returns 0 and the inner 1, so the inner restore leaves interrupts
	   off and the outer one turns them on and delivers what was held. */
	irqs_off = flags != 0;
	if (!irqs_off)
		deliver_held();
}

static int raise(unsigned long vec_off, unsigned int line, u32 bits)
{
	unsigned long phys = SCAN_FLOW_PHYS + vec_off;

	/* The bits go into the register before the line is raised, so that a handler running at once
	   can find them there. */
	kemu_reg_set(phys, kemu_reg(phys) | bits);
	return kemu_irq(line);
}

int kemu_raise_sensor(u32 bits) { return raise(0x24, 13, bits); }
int kemu_raise_motor(u32 bits) { return raise(0x30, 30, bits); }
int kemu_raise_image(u32 bits) { return raise(0x3C, 31, bits); }

void tasklet_init(struct tasklet_struct *t, void (*func)(unsigned long), unsigned long data)
{
	memset(t, 0, sizeof(*t));
	t->func = func;
	t->data = data;
}

/* Removes p from an array of n pointers, keeping the order; 1 when it was there. */
static int remove_ptr(void **arr, int *n, const void *p)
{
	int i;

	for (i = 0; i < *n; i++)
		if (arr[i] == p) {
			memmove(&arr[i], &arr[i + 1], (size_t)(*n - i - 1) * sizeof(arr[0]));
			(*n)--;
			return 1;
		}
	return 0;
}

void tasklet_kill(struct tasklet_struct *t)
{
	remove_ptr((void **)queue, &queued, t);
	t->state = 0;
}

void __tasklet_hi_schedule(struct tasklet_struct *t)
{
	/* Both schedule calls feed this one first-in, first-out list of 16; on overflow the tasklet is
	   reported and dropped. */
	if (queued == (int)(sizeof(queue) / sizeof(queue[0]))) {
		kemu_bug("tasklet list overflow");
		return;
	}
	queue[queued++] = t;
}

void __tasklet_schedule(struct tasklet_struct *t) { __tasklet_hi_schedule(t); }

void kemu_run_softirqs(void)
{
	int rounds = 0;

	/* An interrupt raised by a running tasklet leads back here; returning leaves its tasklets to
	   the loop already running instead of nesting them. */
	if (in_softirq)
		return;
	in_softirq = 1;
	/* The limit ends the loop when a tasklet keeps rescheduling itself; what is left stays queued. */
	while (queued > 0 && rounds++ < 10000) {
		struct tasklet_struct *t = queue[0];
		int i;

		for (i = 0; i + 1 < queued; i++)
			queue[i] = queue[i + 1];
		queued--;
		/* Cleared before the call, so the tasklet can schedule itself again from its own function. */
		clear_bit(TASKLET_STATE_SCHED, &t->state);
		tasklet_runs++;
		t->func(t->data);
	}
	in_softirq = 0;
}

unsigned long kemu_tasklet_runs(void) { return tasklet_runs; }
int kemu_tasklet_scheduled(void) { return queued; }

void init_timer(struct timer_list *t)
{
	t->kemu_pending = 0;
	t->expires = 0;
	t->function = NULL;
	t->data = 0;
}

static void timer_insert(struct timer_list *t)
{
	if (timer_count == (int)(sizeof(timers) / sizeof(timers[0]))) {
		kemu_bug("too many timers");
		return;
	}
	timers[timer_count++] = t;
	t->kemu_pending = 1;
}

static int timer_remove(struct timer_list *t)
{
	if (!remove_ptr((void **)timers, &timer_count, t))
		return 0;
	t->kemu_pending = 0;
	return 1;
}

void add_timer(struct timer_list *t)
{
	if (t->kemu_pending) {
		kemu_bug("add_timer on a pending timer");
		timer_remove(t);
	}
	timer_insert(t);
}

int mod_timer(struct timer_list *t, unsigned long expires)
{
	int was = timer_remove(t);

	t->expires = expires;
	timer_insert(t);
	return was;
}

int del_timer(struct timer_list *t) { return timer_remove(t); }
int del_timer_sync(struct timer_list *t) { return timer_remove(t); }

int kemu_timers_pending(void) { return timer_count; }

/* Timer callbacks run in softirq context: a tasklet scheduled by an interrupt that arrives
 * meanwhile runs after them, not inside them. */
void kemu_timers_run(void)
{
	int again = 1, was = in_softirq;

	in_softirq = 1;

	while (again) {
		int i;

		again = 0;
		/* A callback may add or delete timers and so shift the array, hence the scan starts over
		   after each one that fires. */
		for (i = 0; i < timer_count; i++) {
			struct timer_list *t = timers[i];

			/* Due from the very tick in expires: a timer set for 100 waits at jiffies 99 and fires
			   at 100. */
			if (!time_before(jiffies, t->expires)) {
				/* Removed before its callback, so that the callback may arm it again without
				   tripping the pending check in add_timer. */
				timer_remove(t);
				if (t->function)
					t->function(t->data);
				again = 1;
				break;
			}
		}
	}
	in_softirq = was;
}
