/* Host emulation: annotations and the once-accessors of the kernel. */
#ifndef KEMU_LINUX_COMPILER_H
#define KEMU_LINUX_COMPILER_H

/* Under the checker (sparse) the address spaces are real, so a user or I/O pointer used as a
 * plain one is reported as in a kernel build. */
#ifdef __CHECKER__
#define __user __attribute__((noderef, address_space(1)))
#define __iomem __attribute__((noderef, address_space(2)))
#define __force __attribute__((force))
#else
#define __user
#define __iomem
#define __force
#endif
#define __must_check __attribute__((warn_unused_result))
#define __maybe_unused __attribute__((unused))
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#define barrier() __asm__ __volatile__("" : : : "memory")

/* Single, untorn accesses to data shared with interrupt and softirq context. */
#define READ_ONCE(x) (*(const volatile __typeof__(x) *)&(x))
#define WRITE_ONCE(x, val) (*(volatile __typeof__(x) *)&(x) = (val))

#endif
