/* Host emulation: the device model's core records. */
#ifndef KEMU_LINUX_DEVICE_H
#define KEMU_LINUX_DEVICE_H

struct module;

struct device {
	void *platform_data;
	void (*release)(struct device *dev);
};

struct device_driver {
	const char *name;
	struct module *owner;
};

#endif
