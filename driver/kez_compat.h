/*
 * The kernel interfaces the driver uses that changed after 4.4, whose spelling the sources keep.
 * Included only when the driver is built against a newer kernel.
 */
#ifndef KEZ_COMPAT_H
#define KEZ_COMPAT_H

#include <linux/version.h>
#include <linux/io.h>
#include <linux/timer.h>
#include <linux/proc_fs.h>

/* 4.15: a timer callback gets its timer instead of a data word. Each source file that sets up
 * a timer this way keeps its callback here, so a file sets up one such timer. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 15, 0)
static void (*kez_compat_timer_fn)(unsigned long);
static unsigned long kez_compat_timer_data;
static inline void kez_compat_timer_call(struct timer_list *t)
{
	kez_compat_timer_fn(kez_compat_timer_data);
}
static inline void kez_compat_setup_timer(struct timer_list *t, void (*fn)(unsigned long),
					  unsigned long data)
{
	kez_compat_timer_fn = fn;
	kez_compat_timer_data = data;
	timer_setup(t, kez_compat_timer_call, 0);
}
#undef setup_timer
#define setup_timer kez_compat_setup_timer
#endif

/* 4.16: poll's event mask got its own checked type. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 16, 0)
#define kez_poll_t __poll_t
#endif

/* 5.6: /proc entries take their own operations; they are made from the file operations. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 6, 0)
static struct proc_ops kez_compat_proc_ops;
static inline struct proc_dir_entry *
kez_compat_proc_create_data(const char *name, umode_t mode, struct proc_dir_entry *parent,
			    const struct file_operations *fops, void *data)
{
	kez_compat_proc_ops.proc_open = fops->open;
	kez_compat_proc_ops.proc_read = fops->read;
	kez_compat_proc_ops.proc_lseek = fops->llseek;
	kez_compat_proc_ops.proc_release = fops->release;
	return proc_create_data(name, mode, parent, &kez_compat_proc_ops, data);
}
#define proc_create_data kez_compat_proc_create_data
/* 5.6: ioremap is uncached; the _nocache name is gone. */
#define ioremap_nocache ioremap
#endif

/* 5.17: PDE_DATA became pde_data. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 17, 0)
#define PDE_DATA(inode) pde_data(inode)
#endif

/* 6.11: a platform driver's remove returns nothing; the driver wraps its int routine. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(6, 11, 0)
#define KEZ_COMPAT_REMOVE_VOID 1
#endif

#endif
