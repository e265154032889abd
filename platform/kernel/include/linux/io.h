/* Host emulation: I/O memory. Every register access goes through the emulated ASIC, which logs
 * it and applies the register's side effects. */
#ifndef KEMU_LINUX_IO_H
#define KEMU_LINUX_IO_H

#include <linux/types.h>
#include <linux/compiler.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS
u32 kemu_readl(const volatile void __iomem *addr);
void kemu_writel(u32 value, volatile void __iomem *addr);
void __iomem *ioremap(phys_addr_t phys, unsigned long size);
void __iomem *ioremap_nocache(phys_addr_t phys, unsigned long size);
void iounmap(volatile void __iomem *addr);
KEMU_END_DECLS

#define readl(a) kemu_readl(a)
#define writel(v, a) kemu_writel((v), (a))
#define __raw_readl(a) kemu_readl(a)
#define __raw_writel(v, a) kemu_writel((v), (a))
#define ioread32(a) kemu_readl(a)
#define iowrite32(v, a) kemu_writel((v), (a))

#endif
