/* Test-side view of the JPEG codec behind the image pipeline's indirect port (+0x600 to +0x614).
 *
 * Direct mode (+0x600 bits 0-1 = 0 when +0x610 is written): the value goes to the codec address
 * last written to +0x60C and lands in an address map; every value written to the header port
 * 0x20050 also appends its four bytes, low byte first, to the direct header bytes.
 * Program mode (bits 0-1 = 3): +0x610 takes an address and then a value, and each such pair is
 * one entry of the stored program, in order.
 * The model is installed by kemu_reset and is empty then. */
#ifndef KEMU_KEMU_JPEG_H
#define KEMU_KEMU_JPEG_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

#define KEMU_JPEG_HEADER_PORT 0x20050u

struct kemu_jpeg_entry {
	u32 addr;
	u32 value;
};

/* Empties the map, the header bytes and the program list (the model stays installed). */
void kemu_jpeg_clear(void);

/* ---- direct mode */
int kemu_jpeg_written(u32 addr);          /* 1 once a direct write reached addr */
u32 kemu_jpeg_word(u32 addr);             /* last value written there, 0 when none */
unsigned long kemu_jpeg_direct_writes(void);
unsigned long kemu_jpeg_stray_writes(void); /* direct writes to addresses outside the map */
const u8 *kemu_jpeg_direct_header(size_t *len);

/* ---- program mode */
size_t kemu_jpeg_prog_count(void);
const struct kemu_jpeg_entry *kemu_jpeg_prog_at(size_t i);

/* ---- inputs */
/* +0x614 bit 0 (bus busy) reads 1 for the next n reads, then 0; KEMU_JPEG_STUCK keeps it 1. */
#define KEMU_JPEG_STUCK (~0UL)
void kemu_jpeg_busy_reads(unsigned long n);
unsigned long kemu_jpeg_status_reads(void);
/* The program-length field, +0x600 bits 16-25: the entries stored since the last JPEG reset
 * start, or n from this call until kemu_jpeg_clear. */
void kemu_jpeg_set_regmax(u32 n);

KEMU_END_DECLS

#endif
