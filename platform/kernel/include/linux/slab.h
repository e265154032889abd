/* Host emulation: the kernel heap, with failures a test can inject. */
#ifndef KEMU_LINUX_SLAB_H
#define KEMU_LINUX_SLAB_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

#define GFP_KERNEL 0x0d0u
#define GFP_ATOMIC 0x020u

KEMU_BEGIN_DECLS
void *kmalloc(size_t size, gfp_t flags);
void *kzalloc(size_t size, gfp_t flags);
void kfree(const void *p);
KEMU_END_DECLS

#endif
