/* Host emulation: the calling task, its signals, and the sleep states. */
#ifndef KEMU_LINUX_SCHED_H
#define KEMU_LINUX_SCHED_H

#include <linux/kemu_cdecl.h>

struct task_struct {
	int pid;
};

#define TASK_RUNNING 0
#define TASK_INTERRUPTIBLE 1

KEMU_BEGIN_DECLS
struct task_struct *kemu_current(void);
int kemu_signal_pending(void);
void schedule(void);
KEMU_END_DECLS

#define current kemu_current()
#define signal_pending(p) ((void)(p), kemu_signal_pending())

#endif
