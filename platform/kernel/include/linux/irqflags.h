/* Host emulation: the processor's interrupt mask. An interrupt raised while the mask is set is
 * held back, as the CPU holds a pending request, and its handler runs as soon as the mask is
 * lifted again (local_irq_restore of an enabled state, local_irq_enable). */
#ifndef KEMU_LINUX_IRQFLAGS_H
#define KEMU_LINUX_IRQFLAGS_H

#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS
/* Masks interrupts; returns the state before (non-zero: they were masked already). */
unsigned long kemu_irq_save(void);
/* Returns to a state kemu_irq_save gave; held-back interrupts run when that state is unmasked. */
void kemu_irq_restore(unsigned long flags);
int kemu_irqs_disabled(void);
KEMU_END_DECLS

#define local_irq_save(flags) do { (flags) = kemu_irq_save(); } while (0)
#define local_irq_restore(flags) kemu_irq_restore(flags)
#define local_irq_disable() ((void)kemu_irq_save())
#define local_irq_enable() kemu_irq_restore(0)
#define irqs_disabled() kemu_irqs_disabled()

#endif
