/* Host emulation: the processor's interrupt mask. The host runs interrupt handlers only from the
 * test's scenario calls, so masking is counted (for tests) rather than enforced. */
#ifndef KEMU_LINUX_IRQFLAGS_H
#define KEMU_LINUX_IRQFLAGS_H

#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS
unsigned long kemu_irq_save(void);
void kemu_irq_restore(unsigned long flags);
KEMU_END_DECLS

#define local_irq_save(flags) do { (flags) = kemu_irq_save(); } while (0)
#define local_irq_restore(flags) kemu_irq_restore(flags)
#define local_irq_disable() ((void)kemu_irq_save())
#define local_irq_enable() kemu_irq_restore(0)

#endif
