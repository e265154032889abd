/* Host emulation: sleeps and busy-waits. Both hand control to the test's blocking callback,
 * which advances the simulated clock and plays the engine's next events. */
#ifndef KEMU_LINUX_DELAY_H
#define KEMU_LINUX_DELAY_H

#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS
void msleep(unsigned int ms);
void udelay(unsigned long us);
void mdelay(unsigned long ms);
void ndelay(unsigned long ns);
KEMU_END_DECLS

#endif
