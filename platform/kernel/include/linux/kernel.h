/* Host emulation: printk (captured for tests) and the kernel's small helpers. */
#ifndef KEMU_LINUX_KERNEL_H
#define KEMU_LINUX_KERNEL_H

#include <linux/types.h>
#include <linux/compiler.h>
#include <linux/stddef.h>

/* The level is a string literal joined to the format at compile time, so no comma stands between
   them: KERN_INFO "x" becomes byte 1, '6', 'x'. */
#define KERN_SOH "\001"
#define KERN_EMERG KERN_SOH "0"
#define KERN_ALERT KERN_SOH "1"
#define KERN_CRIT KERN_SOH "2"
#define KERN_ERR KERN_SOH "3"
#define KERN_WARNING KERN_SOH "4"
#define KERN_NOTICE KERN_SOH "5"
#define KERN_INFO KERN_SOH "6"
#define KERN_DEBUG KERN_SOH "7"
#define KERN_DEFAULT KERN_SOH "d"

#ifdef __cplusplus
extern "C" {
#endif
int printk(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#ifndef __cplusplus
int sprintf(char *buf, const char *fmt, ...);
int snprintf(char *buf, size_t size, const char *fmt, ...);
#endif
#ifdef __cplusplus
}
#endif

/* The format must be a literal for the join to work; ## drops the comma when no arguments follow. */
#define pr_debug(fmt, ...) printk(KERN_DEBUG fmt, ##__VA_ARGS__)
#define pr_info(fmt, ...) printk(KERN_INFO fmt, ##__VA_ARGS__)

#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
#define container_of(ptr, type, member) ((type *)((char *)(ptr) - offsetof(type, member)))
#ifndef __cplusplus
/* The argument that is chosen is evaluated twice, so pass nothing with side effects: min(i++, 5)
   with i at 2 yields 3 and leaves i at 4. */
#define min(a, b) ((a) < (b) ? (a) : (b))
#define max(a, b) ((a) > (b) ? (a) : (b))
#endif

#endif
