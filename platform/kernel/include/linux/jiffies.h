/* Host emulation: the tick counter, driven by the simulated clock (HZ 100). */
#ifndef KEMU_LINUX_JIFFIES_H
#define KEMU_LINUX_JIFFIES_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

#define HZ 100

KEMU_BEGIN_DECLS
extern volatile unsigned long jiffies;
KEMU_END_DECLS

#define msecs_to_jiffies(m) ((unsigned long)(((m) + (1000 / HZ) - 1) / (1000 / HZ)))
#define jiffies_to_msecs(j) ((unsigned int)((j) * (1000 / HZ)))
#define time_after(a, b) ((long)((b) - (a)) < 0)
#define time_before(a, b) time_after(b, a)

#endif
