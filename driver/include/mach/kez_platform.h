/* Exports of the scanner's platform kernel that the scan-engine driver binds by name at load,
 * and the fixed kernel mapping of the SoC's interrupt controller (device build). */
#ifndef KEZ_MACH_KEZ_PLATFORM_H
#define KEZ_MACH_KEZ_PLATFORM_H

#include <linux/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Shared image buffer: kernel virtual address, size in MiB, and the DRAM size in bytes. */
extern unsigned char *image_buf;
extern u32 image_buf_size;
extern u32 kernel_ddr_size;

/* Table memory of the image-pipeline stages. */
extern unsigned char *pTable;

/* USB device side: output buffer offset in the image buffer, control-pipe code, link speed. */
extern u32 IMAGE_USB_BUFFER_STARTADDR;
extern u8 gUSBD_CONTROL_PIPE_COMMAND;
extern u32 gUSBD_speed;

/* Board hardware version. */
extern u32 g_cur_hwver;

/* Power button and power management. */
extern u8 iPWRBTNAbortScanFlagTemp;
extern u8 u8PMScanStartTemp;
extern u8 init_done;

extern void init_gpio_pinmux(void);

/* Micro-step select lines of the stepper driver. */
extern int vantor_get_mt_ms1(int unused);
extern int vantor_get_mt_ms2(int unused);
extern void vantor_pull_mt_ms1(int level);
extern void vantor_pull_mt_ms2(int level);

#ifdef __cplusplus
}
#endif

/* The SoC interrupt controller, mapped by the platform at this kernel virtual address. */
#ifndef INTR_ADDR
#define INTR_ADDR 0xF90B0000UL
#endif

#endif
