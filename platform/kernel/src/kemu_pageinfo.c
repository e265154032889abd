/* The engine's page-info entries and its page and bank index register. */
#include <string.h>

#include <mach/kez_platform.h>

#include "kemu/kemu.h"
#include "kemu/kemu_pageinfo.h"

/* Writes the records by which the engine reports finished pages, into a ring of entries inside the
   image buffer. kemu_page_info_complete fills one entry using the field offsets of the chosen
   layout and then updates the index register. image_buf must be set before an entry is touched. */
#define IMAGE_PIPELINE_PHYS 0x99400000UL
#define PAGE_BANK_INDEX (IMAGE_PIPELINE_PHYS + 0x574)

static const struct kemu_page_info_layout normal_layout = {
	.lines = 0x30, .banks = 0x20, .last_bytes = 0x40, .last_bytes_copy = 0x44,
	.banks_copy = 0, .mark = 0x2C, .mark_copy = 0x50,
};
static const struct kemu_page_info_layout dummy_layout = {
	.lines = 0x10, .banks = 0x18, .last_bytes = 0x1C, .last_bytes_copy = 0x44,
	.banks_copy = 0x40, .mark = 0x24, .mark_copy = 0x4C,
};

const struct kemu_page_info_layout *kemu_page_info_layout(int dummy)
{
	return dummy ? &dummy_layout : &normal_layout;
}

unsigned char *kemu_page_info_entry(u32 n)
{
	/* Page numbers wrap around the ring, so a page overwrites the one KEMU_PAGEINFO_ENTRIES before
	   it. */
	return image_buf + KEMU_PAGEINFO_AREA + (n % KEMU_PAGEINFO_ENTRIES) * KEMU_PAGEINFO_ENTRY_SIZE;
}

static void put32(unsigned char *entry, u32 off, u32 v)
{
	memcpy(entry + off, &v, sizeof(v));
}

void kemu_page_index_set(u32 pages, u32 banks)
{
	/* Pages go in ten bits from bit 20, banks in the low 17: 2 pages and 5 banks give 0x00200005. */
	kemu_reg_set(PAGE_BANK_INDEX, ((pages & 0x3FFu) << 20) | (banks & 0x1FFFFu));
}

void kemu_page_info_complete(u32 n, const struct kemu_page_info *info, u32 banks_in_progress)
{
	const struct kemu_page_info_layout *l = kemu_page_info_layout(info->dummy_layout);
	unsigned char *e = kemu_page_info_entry(n);

	memset(e, 0, KEMU_PAGEINFO_ENTRY_SIZE);
	put32(e, 0x00, info->line_pixels);
	put32(e, 0x08, info->colour_type);
	/* In the dummy layout offset 0x1C holds the last byte count, so the pixel field must not be
	   written there. */
	if (!info->dummy_layout)
		put32(e, 0x1C, info->real_pixels);
	put32(e, l->lines, info->lines);
	put32(e, l->banks, info->banks);
	put32(e, l->last_bytes, info->last_bytes);
	put32(e, l->last_bytes_copy, info->last_bytes);
	/* Offset 0 means that the layout has no second bank field. */
	if (l->banks_copy)
		put32(e, l->banks_copy, info->banks);
	put32(e, l->mark, 0xFFFFFFFFu);
	put32(e, l->mark_copy, 0xFFFFFFFFu);
	/* n counts from 0, so n + 1 pages are complete. The index moves last, once the entry is
	   filled. */
	kemu_page_index_set(n + 1, banks_in_progress);
}
