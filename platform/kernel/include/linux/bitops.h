/* Host emulation: bit operations on a word (single-threaded host, so plain accesses). */
#ifndef KEMU_LINUX_BITOPS_H
#define KEMU_LINUX_BITOPS_H

static inline int test_and_set_bit(int nr, volatile unsigned long *addr)
{
	unsigned long mask = 1UL << nr;
	int old = (*addr & mask) != 0;
	*addr |= mask;
	return old;
}

static inline int test_and_clear_bit(int nr, volatile unsigned long *addr)
{
	unsigned long mask = 1UL << nr;
	int old = (*addr & mask) != 0;
	*addr &= ~mask;
	return old;
}

static inline void set_bit(int nr, volatile unsigned long *addr) { *addr |= 1UL << nr; }
static inline void clear_bit(int nr, volatile unsigned long *addr) { *addr &= ~(1UL << nr); }
static inline int test_bit(int nr, const volatile unsigned long *addr)
{
	return (*addr >> nr) & 1;
}

#endif
