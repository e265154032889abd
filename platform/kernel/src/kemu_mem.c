/* Kernel heap with injectable failures, user copies with bad ranges, 64-bit division helpers,
 * preemption counter, cache maintenance. */
#include <stdlib.h>
#include <string.h>

#include <linux/slab.h>
#include <linux/uaccess.h>
#include <linux/math64.h>
#include <linux/irqflags.h>
#include <linux/preempt.h>
#include <asm/cacheflush.h>

#include "kemu/kemu.h"
#include "kemu_internal.h"

/* Stands in for the kernel's allocator and user-memory access on top of the C library, with faults
   a test can plan. Each allocation carries a hidden header linked into a circular list, which
   kfree unlinks and kemu_mem_reset empties. The user copies and single-value accessors first ask
   kemu_user_ok, which compares the access with the ranges marked bad. Counters of live blocks,
   preemption disables and cache flushes record what the code under test did. */
static int kmalloc_fail_countdown;
static long kmalloc_live;

/* Every live block is on a list, so that a reset of the emulated kernel frees what the module
 * kept (a module without an exit routine never gives its records back). */
struct block {
	struct block *prev, *next;
	size_t size;
	size_t pad; /* keeps the payload 16-byte aligned */
};
/* The empty list points at itself, so linking and unlinking need no special case at either end. */
static struct block heap = { &heap, &heap, 0, 0 };

struct bad_range {
	uintptr_t start;
	unsigned long len;
};
static struct bad_range bad[16];
static int bad_count;
static unsigned long preempt_disabled, cache_flushes;

/* Frees the blocks still live, so pointers from kmalloc must not be used or freed after this. */
void kemu_mem_reset(void)
{
	while (heap.next != &heap) {
		struct block *b = heap.next;

		heap.next = b->next;
		free(b);
	}
	heap.prev = &heap;
	kmalloc_live = 0;
	kmalloc_fail_countdown = 0;
	bad_count = 0;
	preempt_disabled = 0;
	cache_flushes = 0;
}

/* Makes the nth allocation from now fail, once; 0 turns this off. */
void kemu_kmalloc_fail_at(int n) { kmalloc_fail_countdown = n; }
long kemu_kmalloc_live(void) { return kmalloc_live; }

void *kmalloc(size_t size, gfp_t flags)
{
	struct block *b;

	(void)flags;
	/* With a countdown of 3, two calls succeed, the third returns NULL, and later calls work again
	   because the count rests at 0. */
	if (kmalloc_fail_countdown > 0 && --kmalloc_fail_countdown == 0)
		return NULL;
	/* A zero-size request still gets a payload byte, and so a distinct non-null pointer. */
	b = malloc(sizeof(*b) + (size ? size : 1));
	if (!b)
		return NULL;
	b->size = size;
	b->next = heap.next;
	b->prev = &heap;
	heap.next->prev = b;
	heap.next = b;
	kmalloc_live++;
	/* Uninitialised, as the kernel's: a pattern shows any reliance on zeroes. */
	memset(b + 1, 0xA5, size);
	return b + 1;
}

/* Goes through kmalloc, so it also uses up the failure countdown. */
void *kzalloc(size_t size, gfp_t flags)
{
	void *p = kmalloc(size, flags);

	if (p)
		memset(p, 0, size);
	return p;
}

void kfree(const void *p)
{
	struct block *b;

	if (!p)
		return;
	/* The header sits directly before the payload, so p must be exactly a pointer kmalloc
	   returned. */
	b = (struct block *)p - 1;
	b->prev->next = b->next;
	b->next->prev = b->prev;
	kmalloc_live--;
	free(b);
}

void kemu_user_mark_bad(const void *p, unsigned long len)
{
	/* Once all 16 slots are taken, further ranges are ignored. */
	if (bad_count < (int)(sizeof(bad) / sizeof(bad[0]))) {
		bad[bad_count].start = (uintptr_t)p;
		bad[bad_count].len = len;
		bad_count++;
	}
}

void kemu_user_clear_bad(void) { bad_count = 0; }

int kemu_user_ok(const void __user *addr, unsigned long size)
{
	uintptr_t a = (uintptr_t)addr;
	int i;

	if (!addr)
		return 0;
	/* Two half-open ranges overlap if each starts before the other ends: 8 bytes at 96 hit a bad
	   range of 4 at 100, but an access at 104 does not. */
	for (i = 0; i < bad_count; i++)
		if (a < bad[i].start + bad[i].len && bad[i].start < a + size)
			return 0;
	return 1;
}

unsigned long copy_from_user(void *to, const void __user *from, unsigned long n)
{
	if (!kemu_user_ok(from, n)) {
		/* A copy is all or nothing: one bad byte fails the whole length, and the destination is
		   zeroed so that no stale data remains. */
		memset(to, 0, n);
		return n;
	}
	memcpy(to, from, n);
	return 0;
}

unsigned long copy_to_user(void __user *to, const void *from, unsigned long n)
{
	if (!kemu_user_ok(to, n))
		return n;
	memcpy(to, from, n);
	return 0;
}

int kemu_put_user(const void *value, void __user *to, unsigned long size)
{
	if (!kemu_user_ok(to, size))
		return -EFAULT;
	memcpy(to, value, size);
	return 0;
}

int kemu_get_user(void *value, const void __user *from, unsigned long size)
{
	if (!kemu_user_ok(from, size))
		return -EFAULT;
	memcpy(value, from, size);
	return 0;
}

u64 div_u64_rem(u64 dividend, u32 divisor, u32 *remainder)
{
	*remainder = (u32)(dividend % divisor);
	return dividend / divisor;
}

u64 div_u64(u64 dividend, u32 divisor) { return dividend / divisor; }
s64 div_s64(s64 dividend, s32 divisor) { return dividend / divisor; }

/* Just the disables are counted; enabling does not lower the count. */
void kemu_preempt_disable(void) { preempt_disabled++; }
void kemu_preempt_enable(void) {}
void flush_cache_all(void) { cache_flushes++; }

unsigned long kemu_preempt_disabled_count(void) { return preempt_disabled; }
unsigned long kemu_cache_flushes(void) { return cache_flushes; }
