/* Host emulation: module entry and metadata. The module's init routine is reachable as
 * init_module(), as in the kernel's own build of a loadable module. */
#ifndef KEMU_LINUX_MODULE_H
#define KEMU_LINUX_MODULE_H

#include <linux/kernel.h>
#include <linux/init.h>

struct module;
#define THIS_MODULE ((struct module *)0)

#define module_init(initfn) \
	int init_module(void) __attribute__((alias(#initfn)));
#define module_exit(exitfn) \
	void cleanup_module(void) __attribute__((alias(#exitfn)));
#define MODULE_LICENSE(x)
#define MODULE_AUTHOR(x)
#define MODULE_DESCRIPTION(x)
#define EXPORT_SYMBOL(sym)
#define EXPORT_SYMBOL_GPL(sym)

#endif
