/* Shared state between the parts of the host kernel emulation. */
#ifndef KEMU_INTERNAL_H
#define KEMU_INTERNAL_H

#include <linux/types.h>

void kemu_clock_reset(void);
void kemu_log_reset(void);
void kemu_mem_reset(void);
void kemu_asic_reset(void);
void kemu_jpeg_reset(void);  /* after kemu_asic_reset, which drops every hook */
void kemu_selfclear_reset(void);  /* likewise */
void kemu_shading_reset(void);  /* likewise */
void kemu_pagean_reset(void);  /* likewise */
void kemu_irq_reset(void);
void kemu_motion_reset(void);
void kemu_engine_reset(void);
void kemu_files_reset(void);
void kemu_platform_reset(void);

/* Records a kernel BUG (an API misuse the real kernel would crash on). */
void kemu_bug(const char *what);
/* Whether a spin_lock_bh is held (blocking then is a BUG). */
int kemu_bh_is_disabled(void);

/* Moves the steppers and the paper up to the current tick. */
void kemu_motion_tick(void);
/* The image path of a scenario, after the paper has moved (kemu_engine.h). */
void kemu_engine_tick(void);

/* Ends the shading-engine jobs that fall due at the current tick. */
void kemu_shading_tick(void);

/* 1 while a tasklet, a timer or an interrupt handler runs. */
int kemu_in_interrupt(void);

/* Runs expired timers of the current tick. */
void kemu_timers_run(void);

/* Context of the running code, for the access log: 1 inside an interrupt handler; the number of
 * the current interrupts-off stretch of the interrupted code, 0 while interrupts are on. */
int kemu_in_hardirq(void);
unsigned long kemu_irqoff_span(void);

/* The platform bus files a device's memory resources in the resource tree (not claimed). */
void kemu_resource_insert(unsigned long start, unsigned long end);

/* One step of a blocked caller: the test's callback, or one tick without one. */
void kemu_block_step(void);

#endif
