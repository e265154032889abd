/* Host emulation: resources and I/O memory regions. */
#ifndef KEMU_LINUX_IOPORT_H
#define KEMU_LINUX_IOPORT_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

struct resource {
	resource_size_t start;
	resource_size_t end;
	const char *name;
	unsigned long flags;
};

#define IORESOURCE_IO 0x00000100
#define IORESOURCE_MEM 0x00000200
#define IORESOURCE_IRQ 0x00000400

KEMU_BEGIN_DECLS
struct resource *request_mem_region(resource_size_t start, resource_size_t n, const char *name);
/* Pass the start and length that were claimed: releasing a region that was not claimed is a BUG,
   and a claim left behind makes later overlapping claims fail. */
void release_mem_region(resource_size_t start, resource_size_t n);
KEMU_END_DECLS

#endif
