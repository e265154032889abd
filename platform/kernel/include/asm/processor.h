/* Host emulation: the processor's busy-wait hint. In process context it is a blocking step
 * (the test's callback plays the engine's next events); in a tasklet, timer or handler it only
 * moves the clock. */
#ifndef KEMU_ASM_PROCESSOR_H
#define KEMU_ASM_PROCESSOR_H

#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS
void kemu_cpu_relax(void);
KEMU_END_DECLS

#define cpu_relax() kemu_cpu_relax()

#endif
