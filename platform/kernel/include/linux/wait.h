/* Host emulation: wait queues. A sleeper hands control to the test's blocking callback until
 * its condition holds or a signal is pending. */
#ifndef KEMU_LINUX_WAIT_H
#define KEMU_LINUX_WAIT_H

#include <linux/types.h>
#include <linux/errno.h>
#include <linux/sched.h>
#include <linux/jiffies.h>
#include <linux/kemu_cdecl.h>

typedef struct wait_queue_head {
	const char *name;
	unsigned long kemu_wakeups;
	unsigned long kemu_sleeps;
} wait_queue_head_t;

KEMU_BEGIN_DECLS
void kemu_init_waitqueue_head(wait_queue_head_t *q, const char *name);
void kemu_wake_up(wait_queue_head_t *q);
void kemu_wait_block(wait_queue_head_t *q);
KEMU_END_DECLS

#define DECLARE_WAIT_QUEUE_HEAD(n) wait_queue_head_t n = { #n, 0, 0 }
#define init_waitqueue_head(q) kemu_init_waitqueue_head((q), #q)
#define wake_up_interruptible(q) kemu_wake_up(q)
#define wake_up(q) kemu_wake_up(q)

#define wait_event_interruptible(wq, condition) ({ \
	int __ret = 0; \
	while (!(condition)) { \
		if (kemu_signal_pending()) { \
			__ret = -ERESTARTSYS; \
			break; \
		} \
		kemu_wait_block(&(wq)); \
	} \
	__ret; \
})

/* As the kernel: the jiffies left (at least 1) when the condition came true in time, 0 when
 * the time ran out with it false (1 when it holds at the end), -ERESTARTSYS on a signal. */
#define wait_event_interruptible_timeout(wq, condition, timeout) ({ \
	long __ret = (long)(timeout); \
	unsigned long __deadline = jiffies + (unsigned long)__ret; \
	if (condition) { \
		if (__ret == 0) \
			__ret = 1; \
	} else { \
		for (;;) { \
			if (kemu_signal_pending()) { \
				__ret = -ERESTARTSYS; \
				break; \
			} \
			if (!time_before(jiffies, __deadline)) { \
				__ret = (condition) ? 1 : 0; \
				break; \
			} \
			kemu_wait_block(&(wq)); \
			if (condition) { \
				__ret = time_before(jiffies, __deadline) ? \
					(long)(__deadline - jiffies) : 1; \
				break; \
			} \
		} \
	} \
	__ret; \
})

#endif
