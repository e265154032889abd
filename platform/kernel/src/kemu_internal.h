/* Shared state between the parts of the host kernel emulation. */
#ifndef KEMU_INTERNAL_H
#define KEMU_INTERNAL_H

#include <linux/types.h>

void kemu_clock_reset(void);
void kemu_log_reset(void);
void kemu_mem_reset(void);
void kemu_asic_reset(void);
void kemu_irq_reset(void);
void kemu_files_reset(void);
void kemu_platform_reset(void);

/* Records a kernel BUG (an API misuse the real kernel would crash on). */
void kemu_bug(const char *what);

/* Runs expired timers of the current tick. */
void kemu_timers_run(void);

/* One step of a blocked caller: the test's callback, or one tick without one. */
void kemu_block_step(void);

#endif
