/* Host emulation: the processor's busy-wait hint. */
#ifndef KEMU_ASM_PROCESSOR_H
#define KEMU_ASM_PROCESSOR_H

#define cpu_relax() __asm__ __volatile__("" : : : "memory")

#endif
