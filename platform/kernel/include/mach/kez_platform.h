/* Exports of the scanner's platform kernel that the scan-engine driver binds by name, and the
 * fixed kernel mapping of the SoC's interrupt controller. */
#ifndef KEZ_MACH_KEZ_PLATFORM_H
#define KEZ_MACH_KEZ_PLATFORM_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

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

void init_gpio_pinmux(void);

/* Micro-step select lines of the stepper driver. */
int vantor_get_mt_ms1(int unused);
int vantor_get_mt_ms2(int unused);
void vantor_pull_mt_ms1(int level);
void vantor_pull_mt_ms2(int level);

KEMU_END_DECLS

/* Kernel virtual address of the SoC interrupt controller, which the platform maps at a fixed
 * place (0xF90B0000 on the device; the host emulation keeps it in its own low window). */
#define INTR_ADDR 0x2F0B0000UL

#endif
