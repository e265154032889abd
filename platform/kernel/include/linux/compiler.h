/* Host emulation: annotations and the once-accessors of the kernel. */
#ifndef KEMU_LINUX_COMPILER_H
#define KEMU_LINUX_COMPILER_H

#define __user
#define __iomem
#define __force
#define __maybe_unused __attribute__((unused))
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#define barrier() __asm__ __volatile__("" : : : "memory")

/* Single, untorn accesses to data shared with interrupt and softirq context. */
#define READ_ONCE(x) (*(const volatile __typeof__(x) *)&(x))
#define WRITE_ONCE(x, val) (*(volatile __typeof__(x) *)&(x) = (val))

#endif
