/* Host emulation: the kernel version whose interfaces the emulation offers (4.4). */
#ifndef KEMU_LINUX_VERSION_H
#define KEMU_LINUX_VERSION_H
#define KERNEL_VERSION(a, b, c) (((a) << 16) + ((b) << 8) + ((c) > 255 ? 255 : (c)))
#define LINUX_VERSION_CODE KERNEL_VERSION(4, 4, 0)
#endif
