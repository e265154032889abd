/* Host emulation: preemption control (counted, for tests). */
#ifndef KEMU_LINUX_PREEMPT_H
#define KEMU_LINUX_PREEMPT_H

#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS
void kemu_preempt_disable(void);
/* Stands behind both preempt_enable and preempt_enable_no_resched, so the emulation draws no
   distinction between the two forms of enabling. */
void kemu_preempt_enable(void);
KEMU_END_DECLS

#define preempt_disable() kemu_preempt_disable()
#define preempt_enable() kemu_preempt_enable()
#define preempt_enable_no_resched() kemu_preempt_enable()

#endif
