#ifndef KEMU_LINUX_ERRNO_H
#define KEMU_LINUX_ERRNO_H
/* A host user-space build (tests, the emulation itself) takes the system's numbers, which are
 * the kernel's. */
#if !defined(__KERNEL__) && defined(__has_include_next)
#if __has_include_next(<linux/errno.h>)
#include_next <linux/errno.h>
#define KEMU_SYSTEM_ERRNO 1
#endif
#endif
#ifndef KEMU_SYSTEM_ERRNO
#define EPERM 1
#define ENOENT 2
#define EINTR 4
#define EIO 5
#define ENXIO 6
#define EAGAIN 11
#define ENOMEM 12
#define EFAULT 14
#define EBUSY 16
#define EEXIST 17
#define ENODEV 19
#define EINVAL 22
#define ENOSPC 28
#define ESPIPE 29
#define ETIMEDOUT 110
#define ENOTTY 25
#endif
#ifndef ERESTARTSYS
#define ERESTARTSYS 512
#endif
#endif
