/* Host emulation: memory areas of a process and page remapping. On the ARM target the page
 * protection's memory-type bits are 0x3C; uncached is the value 0 in them. */
#ifndef KEMU_LINUX_MM_H
#define KEMU_LINUX_MM_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

#define PAGE_SHIFT 12
#define PAGE_SIZE (1UL << PAGE_SHIFT)
#define PAGE_MASK (~(PAGE_SIZE - 1))
#define PAGE_ALIGN(x) (((x) + PAGE_SIZE - 1) & PAGE_MASK)

typedef struct { unsigned long pgprot; } pgprot_t;
#define pgprot_val(x) ((x).pgprot)
#define __pgprot(x) ((pgprot_t){ (x) })

#define L_PTE_MT_MASK 0x3CUL
#define L_PTE_MT_UNCACHED 0x00UL
#define pgprot_noncached(p) __pgprot((pgprot_val(p) & ~L_PTE_MT_MASK) | L_PTE_MT_UNCACHED)

struct vm_area_struct {
	unsigned long vm_start;
	unsigned long vm_end;
	unsigned long vm_pgoff;
	pgprot_t vm_page_prot;
	unsigned long vm_flags;
};

KEMU_BEGIN_DECLS
int remap_pfn_range(struct vm_area_struct *vma, unsigned long addr, unsigned long pfn,
		    unsigned long size, pgprot_t prot);
KEMU_END_DECLS

#endif
