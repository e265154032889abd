/* Host emulation: interrupt lines and tasklets. A test raises a line through the emulation; the
 * handler runs, then the scheduled tasklets run as on the way out of the interrupt. */
#ifndef KEMU_LINUX_INTERRUPT_H
#define KEMU_LINUX_INTERRUPT_H

#include <linux/types.h>
#include <linux/bitops.h>
#include <linux/irqflags.h>
#include <linux/preempt.h>
#include <linux/kemu_cdecl.h>

typedef int irqreturn_t;
#define IRQ_NONE 0
#define IRQ_HANDLED 1

typedef irqreturn_t (*irq_handler_t)(int irq, void *dev_id);

struct tasklet_struct {
	struct tasklet_struct *next;
	unsigned long state;
	int count;
	void (*func)(unsigned long);
	unsigned long data;
};

enum { TASKLET_STATE_SCHED = 0, TASKLET_STATE_RUN = 1 };

KEMU_BEGIN_DECLS
int request_threaded_irq(unsigned int irq, irq_handler_t handler, irq_handler_t thread_fn,
			 unsigned long flags, const char *name, void *dev);
void free_irq(unsigned int irq, void *dev);
void tasklet_init(struct tasklet_struct *t, void (*func)(unsigned long), unsigned long data);
void tasklet_kill(struct tasklet_struct *t);
void __tasklet_hi_schedule(struct tasklet_struct *t);
void __tasklet_schedule(struct tasklet_struct *t);
KEMU_END_DECLS

static inline int request_irq(unsigned int irq, irq_handler_t handler, unsigned long flags,
			      const char *name, void *dev)
{
	return request_threaded_irq(irq, handler, 0, flags, name, dev);
}

static inline void tasklet_hi_schedule(struct tasklet_struct *t)
{
	if (!test_and_set_bit(TASKLET_STATE_SCHED, &t->state))
		__tasklet_hi_schedule(t);
}

static inline void tasklet_schedule(struct tasklet_struct *t)
{
	if (!test_and_set_bit(TASKLET_STATE_SCHED, &t->state))
		__tasklet_schedule(t);
}

#endif
