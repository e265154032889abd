/* The platform bus, the platform kernel's exports with their spies, and the reset of the whole
 * emulated kernel. */
#include <string.h>

#include <linux/platform_device.h>
#include <linux/errno.h>
#include <mach/kez_platform.h>

#include "kemu/kemu.h"
#include "kemu_internal.h"

/* Imitates the kernel's platform bus with two small tables, and holds the variables and line
   levels that the module expects from its platform. Registering a device or a driver tries it
   against each registered entry of the other kind, and a matching name calls probe. Suspend,
   resume and remove look the pair up again by name, because no binding is stored. kemu_reset
   restores the whole emulated kernel by calling each part's reset. */
static struct platform_device *devices[8];
static int device_count;
static struct platform_driver *drivers[8];
static int driver_count;
/* Result of the latest probe; a later match overwrites it. */
static int probe_result;

unsigned char *image_buf;
u32 image_buf_size;
u32 kernel_ddr_size;
unsigned char *pTable;
u32 IMAGE_USB_BUFFER_STARTADDR;
u8 gUSBD_CONTROL_PIPE_COMMAND;
u32 gUSBD_speed;
u32 g_cur_hwver;
u8 iPWRBTNAbortScanFlagTemp;
u8 u8PMScanStartTemp;
u8 init_done;

static unsigned long pinmux_calls;
/* Indexed by line number 1 or 2; element 0 is unused. */
static int ms_lines[3];

void kemu_platform_reset(void)
{
	device_count = 0;
	driver_count = 0;
	probe_result = 0;
	/* Fixed host addresses: this sets just the pointers and neither maps nor clears the memory. */
	image_buf = (unsigned char *)KEMU_IMAGE_BUF_HOST;
	image_buf_size = 160;
	kernel_ddr_size = 256u << 20;
	pTable = (unsigned char *)KEMU_PTABLE_HOST;
	IMAGE_USB_BUFFER_STARTADDR = 0;
	gUSBD_CONTROL_PIPE_COMMAND = 0;
	gUSBD_speed = 0;
	g_cur_hwver = 0;
	iPWRBTNAbortScanFlagTemp = 0;
	u8PMScanStartTemp = 0;
	init_done = 0;
	pinmux_calls = 0;
	memset(ms_lines, 0, sizeof(ms_lines));
}

void kemu_reset(void)
{
	kemu_clock_reset();
	kemu_log_reset();
	kemu_mem_reset();
	kemu_asic_reset();
	/* Forgets the JPEG reset starts seen so far, which has to go with kemu_selfclear_reset zeroing
	   the start counts; otherwise the two would disagree. */
	kemu_jpeg_reset();
	kemu_selfclear_reset();
	kemu_shading_reset();
	kemu_pagean_reset();
	kemu_irq_reset();
	kemu_motion_reset();
	kemu_engine_reset();
	kemu_files_reset();
	kemu_platform_reset();
}

/* The probe result is kept for tests and not returned, so registration succeeds even if probe
   fails. */
static void try_probe(struct platform_device *dev, struct platform_driver *drv)
{
	if (strcmp(dev->name, drv->driver.name) == 0 && drv->probe)
		probe_result = drv->probe(dev);
}

int platform_device_register(struct platform_device *pdev)
{
	int i;

	if (device_count == (int)(sizeof(devices) / sizeof(devices[0])))
		return -ENOMEM;
	devices[device_count++] = pdev;
	/* Memory resources are entered before any probe runs, so a probe finds them present. */
	for (i = 0; i < (int)pdev->num_resources; i++)
		if (pdev->resource[i].flags & IORESOURCE_MEM)
			kemu_resource_insert(pdev->resource[i].start, pdev->resource[i].end);
	for (i = 0; i < driver_count; i++)
		try_probe(pdev, drivers[i]);
	return 0;
}

int platform_add_devices(struct platform_device **devs, int num)
{
	int i, r;

	/* Stops at the first failure; devices registered before it stay registered. */
	for (i = 0; i < num; i++) {
		r = platform_device_register(devs[i]);
		if (r)
			return r;
	}
	return 0;
}

int platform_driver_register(struct platform_driver *drv)
{
	int i;

	if (driver_count == (int)(sizeof(drivers) / sizeof(drivers[0])))
		return -ENOMEM;
	/* Stored before the probes, so the driver is in the table even while its own probe runs. */
	drivers[driver_count++] = drv;
	/* A failing probe leaves the driver registered, as in the kernel. */
	for (i = 0; i < device_count; i++)
		try_probe(devices[i], drv);
	return 0;
}

void platform_driver_unregister(struct platform_driver *drv)
{
	int i;

	for (i = 0; i < driver_count; i++)
		if (drivers[i] == drv) {
			/* Closes the gap and keeps the order of the rest. The driver's remove callback is not
			   called here; kemu_platform_remove does that. */
			memmove(&drivers[i], &drivers[i + 1], (driver_count - i - 1) * sizeof(drv));
			driver_count--;
			return;
		}
}

struct resource *platform_get_resource(struct platform_device *dev, unsigned int type,
				       unsigned int num)
{
	u32 i;

	for (i = 0; i < dev->num_resources; i++) {
		struct resource *r = &dev->resource[i];

		/* num falls only on resources of the wanted type: with num 1, the first match lowers it to
		   0 and the second is returned. */
		if ((r->flags & type) && num-- == 0)
			return r;
	}
	return NULL;
}

int kemu_platform_probe_result(void) { return probe_result; }

/* The first device of that name together with the driver bound to it. */
static int find_pair(const char *name, struct platform_device **dev, struct platform_driver **drv)
{
	int i, j;

	/* Pairs by name alone, so a pair is found even if its probe failed or never ran. */
	for (i = 0; i < device_count; i++)
		for (j = 0; j < driver_count; j++)
			if (strcmp(devices[i]->name, name) == 0 &&
			    strcmp(drivers[j]->driver.name, name) == 0) {
				*dev = devices[i];
				*drv = drivers[j];
				return 1;
			}
	return 0;
}

int kemu_platform_suspend(const char *name)
{
	struct platform_device *dev;
	struct platform_driver *drv;
	pm_message_t msg = { PM_EVENT_SUSPEND };

	/* A missing pair and a driver without the callback give the same error. */
	if (!find_pair(name, &dev, &drv) || !drv->suspend)
		return -ENODEV;
	return drv->suspend(dev, msg);
}

int kemu_platform_resume(const char *name)
{
	struct platform_device *dev;
	struct platform_driver *drv;

	if (!find_pair(name, &dev, &drv) || !drv->resume)
		return -ENODEV;
	return drv->resume(dev);
}

int kemu_platform_remove(const char *name)
{
	struct platform_device *dev;
	struct platform_driver *drv;

	if (!find_pair(name, &dev, &drv) || !drv->remove)
		return -ENODEV;
	/* Calls the callback only; device and driver both stay registered, so the pair can be found
	   again. */
	return drv->remove(dev);
}

void init_gpio_pinmux(void) { pinmux_calls++; }
unsigned long kemu_pinmux_calls(void) { return pinmux_calls; }

int vantor_get_mt_ms1(int unused)
{
	(void)unused;
	return ms_lines[1];
}

int vantor_get_mt_ms2(int unused)
{
	(void)unused;
	return ms_lines[2];
}

void vantor_pull_mt_ms1(int level) { ms_lines[1] = level; }
void vantor_pull_mt_ms2(int level) { ms_lines[2] = level; }

/* Other line numbers read as 0, and kemu_ms_line_set ignores them. */
int kemu_ms_line(int which) { return which == 1 || which == 2 ? ms_lines[which] : 0; }

void kemu_ms_line_set(int which, int level)
{
	if (which == 1 || which == 2)
		ms_lines[which] = level;
}
