/* Test-side scenario model of the scan engine's image path on top of the paper path of
 * kemu_motion.h: sheets fed by the driver's motor commands are acquired into the banks of the
 * USB output ring, pages are completed in the page-info ring, the ultrasonic sensors are
 * sampled, and faults and USB control codes happen at the ticks a scenario gives.
 *
 * Once per tick, while the engine runs (scan-flow +0x04 bit 0, set by the scan launch):
 *   - a sheet's banks are acquired as the sheet passes the scan line, in equal shares of its
 *     length (sides x banks of them, the sides one after the other); bank g of the job goes to
 *     ring slot g mod ring_banks at IMAGE_USB_BUFFER_STARTADDR, and only while the slot has been
 *     handed back (the driver's write of the USB bank pointer, image-pipeline +0x548, hands
 *     back one slot): acquired banks that find no free slot wait in the engine, and while any
 *     wait the buffer's high-water interrupt is raised (image bit 4 top, 6 bottom, by the heads
 *     scan-flow +0x08 bits 24 and 25 select, when enabled) and, once the ring is half empty
 *     again, its low-water interrupt (bits 5, 7);
 *   - each bank gets a pattern naming its sheet, side and bank (kemu_engine_bank_check);
 *   - a page whose last bank is written gets its page-info entry (kemu_pageinfo.h: the mark and
 *     its copy last) and image-pipeline +0x574 (pages, banks of the page in progress) and +0x518
 *     bits 24-29 (the buffer-3 page pointer, pages mod 64) follow;
 *   - after the last page of the scenario, sensor bit 0 (end of data) is raised once enabled;
 *   - while sampling is on (scan-flow +0x830 bit 0 and sensor bit 21 enabled), samples are
 *     streamed: +0x864 then sensor bit 21. AD1 (bits 0-9) is low (KEMU_AD_LOW) while a
 *     double-fed sheet is at the scan line and high otherwise; AD2 (bits 20-29), the gap
 *     sensor, is low while a sheet covers the scan line and high once its trailing edge has
 *     passed.
 * USB control codes are stored in gUSBD_CONTROL_PIPE_COMMAND at their tick (counted from
 * kemu_engine_start).
 *
 * Page events (page_events), one page per tick, each only while its image bit is enabled
 * (scan-flow +0x34):
 *   - crop (KEMU_PAGE_CROP): in the tick a page's last bank is written, the page's crop
 *     measurement (crop[page]) goes to its head's crop registers (+0x824 + 8i x and +0x828 + 8i
 *     y, +0x1D0 the lines, +0x1D8 the crop line, +0x81C and +0x820 the start points; the bottom
 *     head's at + 0x200) with +0x800 (+0xA00) bit 6 clear (the page closes), then image bit 17
 *     (top) or 18 (bottom). A long page of n parts has n - 1 crop events before, with bit 6
 *     set (the page continues), each once its share of the page's banks is written. The head
 *     of a page: its side of the sheet when both heads are in use (scan-flow +0x08 bits 24
 *     and 25), else the one in use;
 *   - page analysis (KEMU_PAGE_ANALYSIS): in the same tick, the page's results (analysis[page])
 *     go to +0x4A4 to +0x4D8, +0x470 bits 20-23, +0x47C bits 16-23 (bit 28 clear) and the
 *     histogram FIFO (kemu_pagean.h), then image bit 19;
 *   - orientation (KEMU_PAGE_ORIENTATION): the rotated page can be made once its deskew window
 *     is closed, so image bit 16 comes at the tick after each end strobe (image-pipeline +0x400
 *     bit 16), for no more pages than have had their closing events. With page events on, the
 *     four strobe bits 15-18 of +0x400 are pulses: the engine takes each and it reads 0 again. */
#ifndef KEMU_KEMU_ENGINE_H
#define KEMU_KEMU_ENGINE_H

#include <linux/types.h>
#include <linux/kemu_cdecl.h>

KEMU_BEGIN_DECLS

#define KEMU_ENGINE_SHEETS 16
#define KEMU_ENGINE_FAULTS 8
#define KEMU_ENGINE_CODES 4
#define KEMU_AD_LOW 100
#define KEMU_AD_HIGH 800
#define KEMU_ENGINE_PAGES (2 * KEMU_ENGINE_SHEETS)
#define KEMU_CROP_POINTS 8

/* Page events of a scenario, bits of page_events. */
#define KEMU_PAGE_CROP 0x1u
#define KEMU_PAGE_ORIENTATION 0x2u
#define KEMU_PAGE_ANALYSIS 0x4u

struct kemu_engine_sheet {
	u32 length;      /* forward steps of stepper 1 */
	u32 sides;       /* pages of the sheet, 1 or 2 */
	u32 banks;       /* banks of each page */
	u32 last_bytes;  /* valid bytes of each page's last bank, at least 32 (the pattern) */
};

enum kemu_engine_fault_kind {
	KEMU_FAULT_NO_PICK = 1,  /* the next count picks slip (kemu_tray_slips) */
	KEMU_FAULT_NO_LEAVE,     /* sheet index never leaves the sensor; its last page never ends */
	KEMU_FAULT_DOUBLE_FEED,  /* sheet index is two sheets on top of each other */
	KEMU_FAULT_STALL,        /* from tick at on the engine acquires nothing */
	KEMU_FAULT_LATE_MARK,    /* page index's mark and copy come count ticks after its entry */
	KEMU_FAULT_BAD_MARK,     /* page index's mark copy is wrong for count ticks */
};

struct kemu_engine_fault {
	int kind;
	u32 index;
	u32 count;
	unsigned long at;
};

struct kemu_engine_usb_code {
	unsigned long at;
	u8 code;
};

/* The crop engine's measurement of a page. */
struct kemu_engine_crop {
	u32 x[KEMU_CROP_POINTS];   /* edge points: +0x824 + 8i bits 0-15 */
	u32 y[KEMU_CROP_POINTS];   /* +0x828 + 8i bits 0-21 */
	u32 lines;                 /* +0x1D0 bits 0-15 */
	u32 crop_line;             /* +0x1D8 bits 0-15 */
	u32 start_left, start_right;  /* +0x81C and +0x820: two 16-bit start points each */
	u32 parts;                 /* crop events of a long page (0 and 1: one) */
};

/* The page-analysis results of a page. */
struct kemu_engine_analysis {
	u32 black, white, grey, colour;  /* +0x4CC, +0x4D0, +0x4D4, +0x4D8 */
	u32 pattern, patch;              /* +0x4C4, +0x4C8 */
	u32 hit_r, hit_g, hit_b;         /* +0x4A4, +0x4A8, +0x4AC */
	u32 std_chk;                     /* +0x4B8 bits 16-31 */
	u32 box_x, box_y;                /* +0x4B0 and +0x4B4: low half from, high half to */
	u32 margin;                      /* +0x470 bits 20-23 */
	u32 threshold;                   /* +0x47C bits 16-23 */
	u32 dark_bin, light_bin;         /* the histogram: each bin below the threshold, the rest */
};

struct kemu_engine_scenario {
	u32 sheet_count;
	struct kemu_engine_sheet sheet[KEMU_ENGINE_SHEETS];
	u32 distance, gap;      /* of the tray, as kemu_tray_load */
	u32 ring_banks;         /* banks of the USB output ring (the driver's plan) */
	u32 bank_bytes;
	u32 line_pixels;        /* page-info +0x00 and +0x1C */
	u32 colour_type;        /* 4, 6 or 7 */
	int dummy_layout;       /* the remove-dummy-image page-info layout */
	u32 samples_per_tick;   /* 0: 4 */
	u32 fault_count;
	struct kemu_engine_fault fault[KEMU_ENGINE_FAULTS];
	u32 usb_count;
	struct kemu_engine_usb_code usb[KEMU_ENGINE_CODES];
	u32 page_events;        /* KEMU_PAGE_ bits; 0: none */
	struct kemu_engine_crop crop[KEMU_ENGINE_PAGES];          /* by page of the job */
	struct kemu_engine_analysis analysis[KEMU_ENGINE_PAGES];
};

/* Loads the tray with the scenario's sheets and starts the model (after kemu_motion_enable). */
void kemu_engine_start(const struct kemu_engine_scenario *s);

/* What the engine did so far. */
u32 kemu_engine_pages_done(void);
u32 kemu_engine_banks_written(void);
u32 kemu_engine_banks_released(void);
u32 kemu_engine_banks_waiting(void);   /* acquired, no free slot yet */
u32 kemu_engine_high_water_raised(void);
u32 kemu_engine_low_water_raised(void);
unsigned long kemu_engine_samples(void);
int kemu_engine_data_ended(void);      /* sensor bit 0 raised */
/* Page events raised: crop (either head), page analysis, orientation; and the deskew window's
 * start (AC, bit 15) and end (BD, bit 16) strobes taken. */
u32 kemu_engine_crop_events(void);
u32 kemu_engine_analysis_events(void);
u32 kemu_engine_orientation_events(void);
u32 kemu_engine_deskew_starts(void);
u32 kemu_engine_deskew_ends(void);
/* The last output line (+0x43C bits 0-16) that end strobe i (0 first) latched. */
u32 kemu_engine_deskew_end_line(u32 i);

/* The pattern of one bank. */
struct kemu_bank_id {
	u32 sheet;   /* 0 first */
	u32 side;    /* page of the sheet, 0 first */
	u32 bank;    /* bank of the page, 0 first */
	u32 page;    /* page of the job */
	u32 serial;  /* bank of the job */
};
/* Reads the pattern of a bank holding valid bytes (its first 24 and its last 8 are read);
 * 1 when head and tail agree. */
int kemu_engine_bank_check(const unsigned char *bank, u32 valid, struct kemu_bank_id *id);

KEMU_END_DECLS

#endif
