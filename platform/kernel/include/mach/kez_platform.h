/* Host emulation: the platform kernel's exports are the device's (driver/include/mach, found
 * next on the include path); only the SoC interrupt controller's fixed kernel mapping differs:
 * the emulation keeps it in its own low window. */
#ifndef KEMU_MACH_KEZ_PLATFORM_H
#define KEMU_MACH_KEZ_PLATFORM_H

#define INTR_ADDR 0x2F0B0000UL
#include_next <mach/kez_platform.h>

#endif
