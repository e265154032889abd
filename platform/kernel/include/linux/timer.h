/* Host emulation: kernel timers on the simulated clock. add_timer on a pending timer is a kernel
 * BUG; the emulation counts it so that tests can require it never happens. */
#ifndef KEMU_LINUX_TIMER_H
#define KEMU_LINUX_TIMER_H

#include <linux/types.h>
#include <linux/jiffies.h>
#include <linux/kemu_cdecl.h>

struct timer_list {
	unsigned long expires;
	void (*function)(unsigned long);
	unsigned long data;
	int kemu_pending;
};

KEMU_BEGIN_DECLS
void init_timer(struct timer_list *t);
void add_timer(struct timer_list *t);
int mod_timer(struct timer_list *t, unsigned long expires);
int del_timer(struct timer_list *t);
int del_timer_sync(struct timer_list *t);
KEMU_END_DECLS

static inline int timer_pending(const struct timer_list *t) { return t->kemu_pending; }

static inline void setup_timer(struct timer_list *t, void (*fn)(unsigned long), unsigned long data)
{
	init_timer(t);
	t->function = fn;
	t->data = data;
}

#endif
