/* Test-side writer of the engine's end-of-page output: the page-info entry of a page in the
 * image buffer's page-info ring (1024 entries of 128 bytes at image_buf + 0x25C00) and the
 * page and bank index register, image-pipeline +0x574 (bits 20 to 29 the pages completed,
 * modulo 1024; bits 0 to 16 the banks filled of the page in progress).
 *
 * The engine writes the two layouts below; the mark (0xFFFFFFFF) and its copy are written
 * last, as the engine completes an entry, so that an entry read before them is incomplete.
 *
 *   normal layout                        remove-dummy-image layout
 *   +0x00 pixels per line (programmed)   +0x00
 *   +0x08 colour type (4, 6, 7)          +0x08
 *   +0x1C real pixels per line           -
 *   +0x30 lines                          +0x10
 *   +0x20 banks                          +0x18, copy +0x40
 *   +0x40 last-bank bytes, copy +0x44    +0x1C, copy +0x44
 *   +0x2C mark, copy +0x50               +0x24, copy +0x4C
 */
#ifndef KEMU_KEMU_PAGEINFO_H
#define KEMU_KEMU_PAGEINFO_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

#define KEMU_PAGEINFO_AREA 0x25C00UL
#define KEMU_PAGEINFO_ENTRIES 1024
#define KEMU_PAGEINFO_ENTRY_SIZE 128

struct kemu_page_info {
	u32 line_pixels;   /* +0x00 */
	u32 colour_type;   /* 4 colour, 6 grey, 7 black and white */
	u32 real_pixels;   /* normal layout only */
	u32 lines;
	u32 banks;
	u32 last_bytes;
	int dummy_layout;  /* 1: the remove-dummy-image layout */
};

/* Offsets of the fields in one layout. */
struct kemu_page_info_layout {
	u32 lines, banks, last_bytes, last_bytes_copy, mark, mark_copy;
	u32 banks_copy;  /* 0: the layout has none */
};
const struct kemu_page_info_layout *kemu_page_info_layout(int dummy_layout);

/* The entry of page n of a job (counted from 0): entry n mod 1024, its bytes in image_buf. */
unsigned char *kemu_page_info_entry(u32 n);

/* Writes page n's entry (zeroing it first, the mark and its copy last) and then +0x574 with
 * n + 1 pages completed and banks_in_progress banks of the next page. */
void kemu_page_info_complete(u32 n, const struct kemu_page_info *info, u32 banks_in_progress);

/* +0x574 := pages (mod 1024) in bits 20 to 29, banks in bits 0 to 16. */
void kemu_page_index_set(u32 pages, u32 banks);

KEMU_END_DECLS

#endif
