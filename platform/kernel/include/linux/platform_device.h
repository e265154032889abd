/* Host emulation: the platform bus. A driver registered under a device's name is probed at once;
 * suspend and resume are played by the test. */
#ifndef KEMU_LINUX_PLATFORM_DEVICE_H
#define KEMU_LINUX_PLATFORM_DEVICE_H

#include <linux/types.h>
#include <linux/device.h>
#include <linux/ioport.h>
#include <linux/pm.h>
#include <linux/kemu_cdecl.h>

struct platform_device {
	const char *name;
	int id;
	struct device dev;
	u32 num_resources;
	struct resource *resource;
};

struct platform_driver {
	int (*probe)(struct platform_device *);
	int (*remove)(struct platform_device *);
	void (*shutdown)(struct platform_device *);
	int (*suspend)(struct platform_device *, pm_message_t state);
	int (*resume)(struct platform_device *);
	struct device_driver driver;
};

KEMU_BEGIN_DECLS
int platform_add_devices(struct platform_device **devs, int num);
int platform_device_register(struct platform_device *pdev);
int platform_driver_register(struct platform_driver *drv);
void platform_driver_unregister(struct platform_driver *drv);
struct resource *platform_get_resource(struct platform_device *dev, unsigned int type,
				       unsigned int num);
KEMU_END_DECLS

#endif
