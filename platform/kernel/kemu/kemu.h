/* Test-side controls of the host emulation of the kernel and of the scan engine's ASIC.
 *
 * Everything is single-threaded and deterministic: the clock moves only when a test ticks it or
 * when driver code blocks (msleep, busy-waits, interruptible waits), in which case the test's
 * blocking callback runs and plays the next events. */
#ifndef KEMU_KEMU_H
#define KEMU_KEMU_H

#include <linux/types.h>
#include <linux/fs.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

/* Host placement: register windows (physical 0x90000000-0x9FFFFFFF), the image buffer and the
 * table memory sit at fixed addresses below 4 GiB so the driver's 32-bit casts stay exact. */
#define KEMU_IO_PHYS_BASE 0x90000000UL
#define KEMU_IO_HOST_BASE 0x20000000UL
#define KEMU_IO_SIZE 0x10000000UL
#define KEMU_INTC_PHYS 0x9F0B0000UL /* the SoC interrupt controller in the host's window */
#define KEMU_IMAGE_BUF_HOST 0x40000000UL
#define KEMU_IMAGE_BUF_MAX (256UL << 20)
#define KEMU_PTABLE_HOST 0x3F000000UL
#define KEMU_PTABLE_SIZE 0x100000UL

/* A fresh emulated kernel: every registration, log, hook, failure plan and register is cleared,
 * the clock is at 0 and the platform exports have their defaults (image buffer of 160 MiB,
 * 256 MiB of DRAM). */
void kemu_reset(void);

/* ---- clock and blocking ---- */
typedef void (*kemu_block_fn)(void *ctx);
void kemu_tick(unsigned long n);
void kemu_set_block_callback(kemu_block_fn fn, void *ctx);
unsigned long kemu_block_count(void);
void kemu_raise_signal(void);
void kemu_clear_signal(void);

/* ---- kernel log ---- */
const char *kemu_printk_text(void);      /* every message, level prefixes removed */
void kemu_printk_clear(void);
int kemu_printk_contains(const char *text);
/* Level character ('6' info, 'd' default when none was given) of the first message holding
 * text, or 0 when none does. */
char kemu_printk_level(const char *text);

/* ---- heap ---- */
void kemu_kmalloc_fail_at(int n);        /* the n-th kmalloc from now fails; 0 none */
long kemu_kmalloc_live(void);

/* ---- user copies ---- */
void kemu_user_mark_bad(const void *p, unsigned long len);
void kemu_user_clear_bad(void);

/* ---- ASIC registers ---- */
struct kemu_access {
	u32 phys;
	u32 value;
	int write;
	int hardirq;              /* made by an interrupt handler */
	unsigned long irqoff_span; /* stretch of masked interrupts it was made in (0: unmasked) */
};
u32 kemu_reg(unsigned long phys);                /* stored value, not logged */
void kemu_reg_set(unsigned long phys, u32 value); /* input a test sets, not logged */
unsigned long kemu_host_addr(unsigned long phys);
size_t kemu_log_count(void);
const struct kemu_access *kemu_log_at(size_t i);
void kemu_log_clear(void);
/* Index of the first logged write to phys at or after entry from, or -1. */
long kemu_log_find_write(size_t from, unsigned long phys);
typedef u32 (*kemu_read_hook)(unsigned long phys, u32 stored, void *ctx);
typedef void (*kemu_write_hook)(unsigned long phys, u32 value, void *ctx);
void kemu_hook_read(unsigned long phys, kemu_read_hook fn, void *ctx);
void kemu_hook_write(unsigned long phys, kemu_write_hook fn, void *ctx);
/* Called after every register access (logged or hooked) with the access; NULL removes it. */
typedef void (*kemu_access_hook)(const struct kemu_access *a, void *ctx);
void kemu_hook_any(kemu_access_hook fn, void *ctx);
void kemu_ioremap_fail_at(int n);        /* the n-th ioremap from now fails */
int kemu_ioremap_live(void);
/* Regions claimed with request_mem_region and not released. A claim fails (NULL) when it
 * overlaps a claimed region, or overlaps a platform device's resource without lying inside it,
 * as in the kernel's resource tree; releasing a region that was not claimed is a BUG. */
int kemu_mem_regions_live(void);
int kemu_mem_region_claimed(unsigned long start, unsigned long size);

/* ---- interrupts, tasklets, timers ---- */
/* Delivers a line when it is enabled at the SoC controller; returns 1 when its handler ran.
 * Handlers run with interrupts masked; the scheduled tasklets run afterwards unless a softirq
 * (tasklet or timer) is what was interrupted. While interrupts are masked (local_irq_save) the
 * line is held back and its handler runs when they are unmasked again; the call returns 0. */
int kemu_irq(unsigned int line);
unsigned long kemu_irqs_held(void);      /* lines held back, one bit each */
int kemu_raise_sensor(u32 bits);         /* vector bits of the scan-flow block, then the line */
int kemu_raise_motor(u32 bits);
int kemu_raise_image(u32 bits);
const char *kemu_irq_name(unsigned int line);
void kemu_request_irq_fail_at(int n);
void kemu_run_softirqs(void);
unsigned long kemu_tasklet_runs(void);
int kemu_tasklet_scheduled(void);
int kemu_timers_pending(void);
unsigned long kemu_bug_count(void);
const char *kemu_last_bug(void);
unsigned long kemu_irq_disabled_count(void);   /* local_irq_save calls */
unsigned long kemu_handler_runs(void);          /* interrupt handlers run */
unsigned long kemu_preempt_disabled_count(void);
unsigned long kemu_cache_flushes(void);

/* ---- character devices, files, /proc ---- */
const struct file_operations *kemu_chrdev(unsigned int major, const char **name);
void kemu_register_chrdev_fail(int err);  /* the next register_chrdev returns err */
struct file *kemu_open(unsigned int major, unsigned int minor);
int kemu_close(struct file *f);
long kemu_ioctl(struct file *f, unsigned int cmd, unsigned long arg);
ssize_t kemu_read(struct file *f, void *buf, size_t n);
ssize_t kemu_pread(struct file *f, void *buf, size_t n, loff_t pos);
ssize_t kemu_pwrite(struct file *f, const void *buf, size_t n, loff_t pos);
loff_t kemu_lseek(struct file *f, loff_t off, int whence);
struct kemu_remap {
	int called;
	unsigned long addr;
	unsigned long pfn;
	unsigned long size;
	unsigned long prot;
};
/* mmap of len bytes at page offset pgoff with page protection prot. */
int kemu_mmap(struct file *f, unsigned long len, unsigned long pgoff, unsigned long prot,
	      struct kemu_remap *out);
/* poll; *registered receives the number of queues registered with the poll table. */
unsigned int kemu_poll(struct file *f, int *registered);
int kemu_proc_count(void);
const char *kemu_proc_name(int i);
unsigned short kemu_proc_mode(int i);
char *kemu_proc_read(const char *name);  /* malloc'd text, NULL when there is no such entry */
void kemu_proc_fail_at(int n);

/* ---- platform bus ---- */
int kemu_platform_probe_result(void);
int kemu_platform_suspend(const char *name);
int kemu_platform_resume(const char *name);
int kemu_platform_remove(const char *name);

/* ---- platform exports ---- */
unsigned long kemu_pinmux_calls(void);
int kemu_ms_line(int which);             /* 1 or 2: level driven on MS1 / MS2 */
void kemu_ms_line_set(int which, int level);

KEMU_END_DECLS

#endif
