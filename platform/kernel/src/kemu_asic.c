/* The scan engine's ASIC as seen by the driver: a passive register file behind every window,
 * an access log, the write-1-to-clear interrupt clear registers, and hooks where a register is
 * a data port or an input the test drives. Windows live at fixed low host addresses. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <linux/io.h>
#include <linux/ioport.h>

#include "kemu/kemu.h"
#include "kemu_internal.h"

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

/* Scan-flow block: each interrupt class's clear register sits just before its vector. Its
 * source bits are write-1-to-clear and read back as 0; the motor register's two top bits are
 * settings and keep what was written. */
#define SCAN_FLOW_PHYS 0x99402000UL
static const struct {
	unsigned long phys;
	u32 kept;
} clear_regs[] = {
	{ SCAN_FLOW_PHYS + 0x20, 0 },
	{ SCAN_FLOW_PHYS + 0x2C, 0xC0000000u },
	{ SCAN_FLOW_PHYS + 0x38, 0 },
};

static int mapped;
static struct kemu_access *log_entries;
static size_t log_len, log_cap;

struct hook {
	unsigned long phys;
	kemu_read_hook rd;
	kemu_write_hook wr;
	void *ctx;
};
static struct hook hooks[64];
static int hook_count;
static kemu_access_hook any_hook;
static void *any_ctx;
static int ioremap_fail_countdown;
static int ioremap_live, regions_live;

/* The resource tree of I/O memory: platform devices' resources (not busy) and claimed regions
 * (busy), each with the record request_mem_region hands out. */
struct region {
	struct resource res;
	int busy;
};
static struct region regions[64];
static int region_count;

/* Maps one fixed low area, or aborts: the tests cannot run without it. */
static void map_fixed(unsigned long addr, unsigned long size)
{
	void *p = mmap((void *)addr, size, PROT_READ | PROT_WRITE,
		       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);

	if (p != (void *)addr) {
		fprintf(stderr, "kemu: cannot map 0x%lx (+0x%lx): %s\n", addr, size, strerror(errno));
		abort();
	}
}

/* Zeroes an area without touching its pages. */
static void zero_area(unsigned long addr, unsigned long size)
{
	if (madvise((void *)addr, size, MADV_DONTNEED) != 0)
		memset((void *)addr, 0, size);
}

void kemu_asic_reset(void)
{
	if (!mapped) {
		map_fixed(KEMU_IO_HOST_BASE, KEMU_IO_SIZE);
		map_fixed(KEMU_IMAGE_BUF_HOST, KEMU_IMAGE_BUF_MAX);
		map_fixed(KEMU_PTABLE_HOST, KEMU_PTABLE_SIZE);
		mapped = 1;
	} else {
		zero_area(KEMU_IO_HOST_BASE, KEMU_IO_SIZE);
		zero_area(KEMU_IMAGE_BUF_HOST, KEMU_IMAGE_BUF_MAX);
		zero_area(KEMU_PTABLE_HOST, KEMU_PTABLE_SIZE);
	}
	log_len = 0;
	hook_count = 0;
	any_hook = NULL;
	any_ctx = NULL;
	ioremap_fail_countdown = 0;
	ioremap_live = 0;
	regions_live = 0;
	region_count = 0;
}

unsigned long kemu_host_addr(unsigned long phys)
{
	if (phys < KEMU_IO_PHYS_BASE || phys >= KEMU_IO_PHYS_BASE + KEMU_IO_SIZE)
		return 0;
	return phys - KEMU_IO_PHYS_BASE + KEMU_IO_HOST_BASE;
}

static unsigned long phys_of(const volatile void *addr)
{
	unsigned long a = (unsigned long)addr;

	if (a < KEMU_IO_HOST_BASE || a + 4 > KEMU_IO_HOST_BASE + KEMU_IO_SIZE || (a & 3)) {
		kemu_bug("register access outside the emulated windows");
		fprintf(stderr, "kemu: bad register address %p\n", (const void *)addr);
		abort();
	}
	return a - KEMU_IO_HOST_BASE + KEMU_IO_PHYS_BASE;
}

static volatile u32 *cell(unsigned long phys)
{
	return (volatile u32 *)kemu_host_addr(phys);
}

u32 kemu_reg(unsigned long phys) { return *cell(phys); }
void kemu_reg_set(unsigned long phys, u32 value) { *cell(phys) = value; }

static const struct kemu_access *log_access(unsigned long phys, u32 value, int write)
{
	if (log_len == log_cap) {
		log_cap = log_cap ? log_cap * 2 : 4096;
		log_entries = realloc(log_entries, log_cap * sizeof(*log_entries));
		if (!log_entries)
			abort();
	}
	log_entries[log_len].phys = (u32)phys;
	log_entries[log_len].value = value;
	log_entries[log_len].write = write;
	log_entries[log_len].hardirq = kemu_in_hardirq();
	log_entries[log_len].irqoff_span = kemu_irqoff_span();
	return &log_entries[log_len++];
}

/* The test's hook on every access gets a copy: it may raise interrupts, whose accesses move
 * the log. */
static void call_any_hook(const struct kemu_access *logged)
{
	struct kemu_access a;

	if (!any_hook)
		return;
	a = *logged;
	any_hook(&a, any_ctx);
}

void kemu_hook_any(kemu_access_hook fn, void *ctx)
{
	any_hook = fn;
	any_ctx = ctx;
}

static struct hook *find_hook(unsigned long phys)
{
	int i;

	for (i = 0; i < hook_count; i++)
		if (hooks[i].phys == phys)
			return &hooks[i];
	return NULL;
}

u32 kemu_readl(const volatile void *addr)
{
	unsigned long phys = phys_of(addr);
	struct hook *h = find_hook(phys);
	u32 v = *cell(phys);

	if (h && h->rd)
		v = h->rd(phys, v, h->ctx);
	call_any_hook(log_access(phys, v, 0));
	return v;
}

void kemu_writel(u32 value, volatile void *addr)
{
	unsigned long phys = phys_of(addr);
	struct hook *h = find_hook(phys);
	const struct kemu_access *logged;
	size_t i;

	logged = log_access(phys, value, 1);
	*cell(phys) = value;
	for (i = 0; i < sizeof(clear_regs) / sizeof(clear_regs[0]); i++)
		if (phys == clear_regs[i].phys) {
			*cell(phys + 4) &= ~(value & ~clear_regs[i].kept);
			*cell(phys) = value & clear_regs[i].kept;
		}
	if (h && h->wr)
		h->wr(phys, value, h->ctx);
	call_any_hook(logged);
}

size_t kemu_log_count(void) { return log_len; }
const struct kemu_access *kemu_log_at(size_t i) { return i < log_len ? &log_entries[i] : NULL; }
void kemu_log_clear(void) { log_len = 0; }

long kemu_log_find_write(size_t from, unsigned long phys)
{
	size_t i;

	for (i = from; i < log_len; i++)
		if (log_entries[i].write && log_entries[i].phys == phys)
			return (long)i;
	return -1;
}

static struct hook *hook_slot(unsigned long phys)
{
	struct hook *h = find_hook(phys);

	if (!h) {
		if (hook_count == (int)(sizeof(hooks) / sizeof(hooks[0])))
			abort();
		h = &hooks[hook_count++];
		memset(h, 0, sizeof(*h));
		h->phys = phys;
	}
	return h;
}

void kemu_hook_read(unsigned long phys, kemu_read_hook fn, void *ctx)
{
	struct hook *h = hook_slot(phys);

	h->rd = fn;
	h->ctx = ctx;
}

void kemu_hook_write(unsigned long phys, kemu_write_hook fn, void *ctx)
{
	struct hook *h = hook_slot(phys);

	h->wr = fn;
	h->ctx = ctx;
}

void kemu_ioremap_fail_at(int n) { ioremap_fail_countdown = n; }
int kemu_ioremap_live(void) { return ioremap_live; }
int kemu_mem_regions_live(void) { return regions_live; }

void __iomem *ioremap(phys_addr_t phys, unsigned long size)
{
	if (ioremap_fail_countdown > 0 && --ioremap_fail_countdown == 0)
		return NULL;
	if (!kemu_host_addr(phys) || !kemu_host_addr(phys + size - 1))
		return NULL;
	ioremap_live++;
	return (void __iomem *)kemu_host_addr(phys);
}

void __iomem *ioremap_nocache(phys_addr_t phys, unsigned long size)
{
	return ioremap(phys, size);
}

void iounmap(volatile void __iomem *addr)
{
	if (addr)
		ioremap_live--;
}

void kemu_resource_insert(unsigned long start, unsigned long end)
{
	if (region_count == (int)(sizeof(regions) / sizeof(regions[0])))
		abort();
	memset(&regions[region_count], 0, sizeof(regions[0]));
	regions[region_count].res.start = start;
	regions[region_count].res.end = end;
	regions[region_count].res.flags = IORESOURCE_MEM;
	region_count++;
}

struct resource *request_mem_region(resource_size_t start, resource_size_t n, const char *name)
{
	resource_size_t end = start + n - 1;
	struct region *r;
	int i;

	if (n == 0)
		return NULL;
	for (i = 0; i < region_count; i++) {
		const struct resource *o = &regions[i].res;

		if (end < o->start || start > o->end)
			continue;
		/* Inside a resource nobody claimed, the kernel files the claim below it. */
		if (regions[i].busy || start < o->start || end > o->end)
			return NULL;
	}
	kemu_resource_insert(start, end);
	r = &regions[region_count - 1];
	r->res.name = name;
	r->busy = 1;
	regions_live++;
	return &r->res;
}

void release_mem_region(resource_size_t start, resource_size_t n)
{
	int i;

	for (i = 0; i < region_count; i++)
		if (regions[i].busy && regions[i].res.start == start &&
		    regions[i].res.end == start + n - 1) {
			memmove(&regions[i], &regions[i + 1],
				(size_t)(region_count - i - 1) * sizeof(regions[0]));
			region_count--;
			regions_live--;
			return;
		}
	kemu_bug("release_mem_region of a region that was not claimed");
}

int kemu_mem_region_claimed(unsigned long start, unsigned long size)
{
	int i;

	for (i = 0; i < region_count; i++)
		if (regions[i].busy && regions[i].res.start == start &&
		    regions[i].res.end == start + size - 1)
			return 1;
	return 0;
}
