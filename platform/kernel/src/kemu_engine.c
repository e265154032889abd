/* The scan engine's image path as a scenario model (kemu/kemu_engine.h), ticked after the
 * paper path. */
#include <string.h>

#include <linux/jiffies.h>
#include <mach/kez_platform.h>

#include "kemu/kemu.h"
#include "kemu/kemu_engine.h"
#include "kemu/kemu_motion.h"
#include "kemu/kemu_pageinfo.h"
#include "kemu/kemu_pagean.h"
#include "kemu_internal.h"

#define SF 0x99402000UL
#define IP 0x99400000UL
#define SF_START (SF + 0x004)
#define SF_HEADS (SF + 0x008)
#define SF_SENSOR_ENB (SF + 0x01C)
#define SF_IMAGE_ENB (SF + 0x034)
#define SF_ADC_CTRL (SF + 0x830)
#define SF_ADC_SAMPLE (SF + 0x864)
#define IP_BUF3_POINTER (IP + 0x518)
#define IP_USB_POINTER (IP + 0x548)
#define IP_DESKEW_STROBE (IP + 0x400)
#define IP_BOTTOM 0x200u

#define SENSOR_DATA_END 0x1u
#define SENSOR_ADC_READY 0x200000u
#define IMAGE_ORIENTATION 0x10000u
#define IMAGE_TOP_CROP 0x20000u
#define IMAGE_BTM_CROP 0x40000u
#define IMAGE_PAGE_ANALYSIS 0x80000u
#define STROBE_AC 0x8000u          /* +0x400 bit 15: the window's start set latched */
#define STROBE_BD 0x10000u         /* bit 16: its end set */
#define STROBE_BITS 0x78000u       /* bits 15-18 */
#define CROP_LONG_PAGE 0x40u       /* +0x800 bit 6: the long page continues */
#define BANK_MAGIC 0x4B454D55u   /* "KEMU" */
#define BANK_HEAD_WORDS 6

struct pending_mark {
	int active;
	u32 page;
	unsigned long due;
	int bad;   /* the copy was wrong: only it is rewritten */
};

static int running;
static struct kemu_engine_scenario sc;
static unsigned long ticks;
static u32 page_total;      /* pages of the scenario */
static u32 next_page;       /* page being acquired */
static u32 page_banks;      /* banks of next_page written */
static u32 sheet_banks;     /* banks of the current sheet acquired (written or waiting) */
static u32 written, released, waiting;
static u32 high_raised, low_raised;
static int high_on;
static int data_ended;
static unsigned long samples;
static struct pending_mark marks[KEMU_ENGINE_FAULTS];
static u32 events_page;     /* next page whose crop and analysis events are to come */
static u32 parts_raised;    /* crop events of events_page that leave its long page open */
static u32 crop_events, analysis_events, orientation_events;
static u32 deskew_starts, deskew_ends;
static u32 end_lines[2 * KEMU_ENGINE_PAGES];  /* +0x43C as each end strobe latched it */

void kemu_engine_reset(void)
{
	running = 0;
	memset(&sc, 0, sizeof(sc));
	ticks = 0;
	page_total = next_page = page_banks = sheet_banks = 0;
	written = released = waiting = 0;
	high_raised = low_raised = 0;
	high_on = 0;
	data_ended = 0;
	samples = 0;
	memset(marks, 0, sizeof(marks));
	events_page = 0;
	parts_raised = 0;
	crop_events = analysis_events = orientation_events = 0;
	deskew_starts = deskew_ends = 0;
	memset(end_lines, 0, sizeof(end_lines));
}

static const struct kemu_engine_fault *fault_of(int kind, u32 index)
{
	u32 i;

	for (i = 0; i < sc.fault_count; i++)
		if (sc.fault[i].kind == kind && sc.fault[i].index == index)
			return &sc.fault[i];
	return NULL;
}

static int stalled(void)
{
	u32 i;

	for (i = 0; i < sc.fault_count; i++)
		if (sc.fault[i].kind == KEMU_FAULT_STALL && ticks >= sc.fault[i].at)
			return 1;
	return 0;
}

/* ---- pages and sheets ---- */

/* The sheet and side of page p of the job. */
static int page_place(u32 p, u32 *sheet, u32 *side)
{
	u32 k;

	for (k = 0; k < sc.sheet_count; k++) {
		if (p < sc.sheet[k].sides) {
			*sheet = k;
			*side = p;
			return 1;
		}
		p -= sc.sheet[k].sides;
	}
	return 0;
}

static u32 first_page_of(u32 sheet)
{
	u32 k, p = 0;

	for (k = 0; k < sheet; k++)
		p += sc.sheet[k].sides;
	return p;
}

/* Banks of a sheet the paper has carried past the scan line so far. */
static u32 banks_passed(u32 sheet)
{
	const struct kemu_engine_sheet *s = &sc.sheet[sheet];
	unsigned long long lead, trail, paper = kemu_paper_position(), done;
	u32 total = s->sides * s->banks;

	if (!kemu_tray_sheet_edges(sheet, &lead, &trail) || paper < lead || !total)
		return 0;
	done = paper >= trail ? total : (paper - lead) * total / (trail - lead);
	/* A sheet that never leaves never finishes its last page. */
	if (kemu_tray_sheet_is_stuck(sheet) && done >= total)
		done = total - 1;
	return (u32)done;
}

/* ---- banks ---- */

static unsigned char *slot_addr(u32 serial)
{
	return image_buf + IMAGE_USB_BUFFER_STARTADDR + (serial % sc.ring_banks) * sc.bank_bytes;
}

static void put32(unsigned char *p, u32 v) { memcpy(p, &v, sizeof(v)); }
static u32 get32(const unsigned char *p)
{
	u32 v;

	memcpy(&v, p, sizeof(v));
	return v;
}

static void write_bank(u32 sheet, u32 side, u32 bank, u32 valid)
{
	unsigned char *b = slot_addr(written);
	u32 head[BANK_HEAD_WORDS] = { BANK_MAGIC, sheet, side, bank, next_page, written };
	u32 i;

	for (i = 0; i < BANK_HEAD_WORDS; i++)
		put32(b + 4 * i, head[i]);
	put32(b + valid - 8, BANK_MAGIC ^ written);
	put32(b + valid - 4, written);
}

int kemu_engine_bank_check(const unsigned char *b, u32 valid, struct kemu_bank_id *id)
{
	u32 serial;

	if (valid < 4 * BANK_HEAD_WORDS + 8 || get32(b) != BANK_MAGIC)
		return 0;
	serial = get32(b + 20);
	id->sheet = get32(b + 4);
	id->side = get32(b + 8);
	id->bank = get32(b + 12);
	id->page = get32(b + 16);
	id->serial = serial;
	return get32(b + valid - 8) == (BANK_MAGIC ^ serial) && get32(b + valid - 4) == serial;
}

static void usb_pointer_written(unsigned long phys, u32 value, void *ctx)
{
	(void)phys;
	(void)value;
	(void)ctx;
	released++;
}

/* Page next_page is complete: its entry (with a fault's mark), then the index registers. */
static void complete_page(void)
{
	u32 sheet = 0, side = 0;
	const struct kemu_page_info_layout *l = kemu_page_info_layout(sc.dummy_layout);
	const struct kemu_engine_fault *late = fault_of(KEMU_FAULT_LATE_MARK, next_page);
	const struct kemu_engine_fault *bad = fault_of(KEMU_FAULT_BAD_MARK, next_page);
	struct kemu_page_info info;
	unsigned char *e;

	page_place(next_page, &sheet, &side);
	memset(&info, 0, sizeof(info));
	info.line_pixels = sc.line_pixels;
	info.real_pixels = sc.line_pixels;
	info.colour_type = sc.colour_type;
	info.lines = sc.sheet[sheet].length;
	info.banks = sc.sheet[sheet].banks;
	info.last_bytes = sc.sheet[sheet].last_bytes;
	info.dummy_layout = sc.dummy_layout;
	kemu_page_info_complete(next_page, &info, 0);
	e = kemu_page_info_entry(next_page);
	if (late || bad) {
		u32 i;

		if (late)
			put32(e + l->mark, 0);
		put32(e + l->mark_copy, late ? 0 : 0x12345678u);
		for (i = 0; i < KEMU_ENGINE_FAULTS; i++)
			if (!marks[i].active) {
				marks[i].active = 1;
				marks[i].page = next_page;
				marks[i].due = ticks + (late ? late->count : bad->count);
				marks[i].bad = !late;
				break;
			}
	}
	next_page++;
	page_banks = 0;
	kemu_reg_set(IP_BUF3_POINTER, (kemu_reg(IP_BUF3_POINTER) & ~0x3F000000u) |
			 (next_page % 64) << 24);
}

static void marks_due(void)
{
	const struct kemu_page_info_layout *l = kemu_page_info_layout(sc.dummy_layout);
	u32 i;

	for (i = 0; i < KEMU_ENGINE_FAULTS; i++)
		if (marks[i].active && ticks >= marks[i].due) {
			unsigned char *e = kemu_page_info_entry(marks[i].page);

			if (!marks[i].bad)
				put32(e + l->mark, 0xFFFFFFFFu);
			put32(e + l->mark_copy, 0xFFFFFFFFu);
			marks[i].active = 0;
		}
}

/* Writes the banks the paper has carried past, as far as the ring has room. */
static void acquire(void)
{
	if (stalled())
		return;
	while (next_page < page_total) {
		u32 sheet = 0, side = 0, first;
		const struct kemu_engine_sheet *s;
		u32 bank_of_sheet, passed;

		page_place(next_page, &sheet, &side);
		s = &sc.sheet[sheet];
		first = first_page_of(sheet);
		bank_of_sheet = (next_page - first) * s->banks + page_banks;
		passed = banks_passed(sheet);
		if (passed > sheet_banks)
			sheet_banks = passed;
		waiting = sheet_banks - bank_of_sheet;
		if (!waiting)
			return;
		if (written - released >= sc.ring_banks)
			return;  /* no free slot: the bank waits in the engine */
		write_bank(sheet, side, page_banks,
			   page_banks + 1 == s->banks ? s->last_bytes : sc.bank_bytes);
		written++;
		page_banks++;
		waiting--;
		if (page_banks == s->banks) {
			complete_page();
			if (next_page < page_total && first_page_of(sheet + 1) == next_page)
				sheet_banks = 0;
		} else {
			kemu_page_index_set(next_page, page_banks);
		}
	}
	waiting = 0;
}

/* The water-mark interrupts of the heads in use, when the driver enabled them. */
static void raise_water(u32 top_bit, u32 bottom_bit)
{
	u32 heads = kemu_reg(SF_HEADS), bits = 0;

	if (heads & (1u << 24))
		bits |= top_bit;
	if (heads & (1u << 25))
		bits |= bottom_bit;
	bits &= kemu_reg(SF_IMAGE_ENB);
	if (bits)
		kemu_raise_image(bits);
}

static void water(void)
{
	if (!high_on && waiting) {
		high_on = 1;
		high_raised++;
		raise_water(0x10, 0x40);
	} else if (high_on && !waiting && written - released <= sc.ring_banks / 2) {
		high_on = 0;
		low_raised++;
		raise_water(0x20, 0x80);
	}
}

/* ---- ultrasonic samples ---- */

static int at_scan_line(u32 *sheet)
{
	unsigned long long lead, trail, paper = kemu_paper_position();
	u32 k;

	for (k = 0; k < sc.sheet_count; k++)
		if (kemu_tray_sheet_edges(k, &lead, &trail) && paper >= lead && paper < trail) {
			*sheet = k;
			return 1;
		}
	return 0;
}

static void sample(void)
{
	u32 n = sc.samples_per_tick ? sc.samples_per_tick : 4, i;

	for (i = 0; i < n; i++) {
		u32 sheet = 0, ad1 = KEMU_AD_HIGH, ad2 = KEMU_AD_HIGH;

		if (!(kemu_reg(SF_ADC_CTRL) & 1) || !(kemu_reg(SF_SENSOR_ENB) & SENSOR_ADC_READY))
			return;
		if (at_scan_line(&sheet)) {
			ad2 = KEMU_AD_LOW;
			if (fault_of(KEMU_FAULT_DOUBLE_FEED, sheet))
				ad1 = KEMU_AD_LOW;
		}
		kemu_reg_set(SF_ADC_SAMPLE, ad1 | ad2 << 20);
		samples++;
		kemu_raise_sensor(SENSOR_ADC_READY);
	}
}

/* ---- page events ---- */

/* Raises image bits that the driver enabled; 1 when any was. */
static int raise_enabled(u32 bits)
{
	bits &= kemu_reg(SF_IMAGE_ENB);
	if (!bits)
		return 0;
	kemu_raise_image(bits);
	return 1;
}

/* The head that scanned page p: 0 top, 1 bottom. */
static u32 head_of(u32 p)
{
	u32 heads = kemu_reg(SF_HEADS) >> 24 & 3, sheet = 0, side = 0;

	if (heads != 3)
		return heads == 2;
	page_place(p, &sheet, &side);
	return side;
}

/* The crop event of page p: one that closes the page, or (continues) a part of a long page. */
static void report_crop(u32 p, int continues)
{
	const struct kemu_engine_crop *c = &sc.crop[p];
	u32 b = head_of(p) ? IP_BOTTOM : 0, i;

	for (i = 0; i < KEMU_CROP_POINTS; i++) {
		kemu_reg_set(IP + 0x824 + b + 8 * i, c->x[i] & 0xFFFF);
		kemu_reg_set(IP + 0x828 + b + 8 * i, c->y[i] & 0x3FFFFF);
	}
	kemu_reg_set(IP + 0x1D0 + b, c->lines & 0xFFFF);
	kemu_reg_set(IP + 0x1D8 + b, c->crop_line & 0xFFFF);
	kemu_reg_set(IP + 0x81C + b, c->start_left);
	kemu_reg_set(IP + 0x820 + b, c->start_right);
	kemu_reg_set(IP + 0x800 + b, (kemu_reg(IP + 0x800 + b) & ~CROP_LONG_PAGE) |
				       (continues ? CROP_LONG_PAGE : 0));
	if (raise_enabled(b ? IMAGE_BTM_CROP : IMAGE_TOP_CROP))
		crop_events++;
}

static void report_analysis(u32 p)
{
	const struct kemu_engine_analysis *a = &sc.analysis[p];
	u32 bins[KEMU_HISTOGRAM_BINS], i;

	kemu_reg_set(IP + 0x4CC, a->black);
	kemu_reg_set(IP + 0x4D0, a->white);
	kemu_reg_set(IP + 0x4D4, a->grey);
	kemu_reg_set(IP + 0x4D8, a->colour);
	kemu_reg_set(IP + 0x4C4, a->pattern);
	kemu_reg_set(IP + 0x4C8, a->patch);
	kemu_reg_set(IP + 0x4A4, a->hit_r);
	kemu_reg_set(IP + 0x4A8, a->hit_g);
	kemu_reg_set(IP + 0x4AC, a->hit_b);
	kemu_reg_set(IP + 0x4B8, a->std_chk << 16);
	kemu_reg_set(IP + 0x4B0, a->box_x);
	kemu_reg_set(IP + 0x4B4, a->box_y);
	kemu_reg_set(IP + 0x470, (a->margin & 0xF) << 20);
	kemu_reg_set(IP + 0x47C, (a->threshold & 0xFF) << 16);
	for (i = 0; i < KEMU_HISTOGRAM_BINS; i++)
		bins[i] = i < (a->threshold & 0xFF) ? a->dark_bin : a->light_bin;
	kemu_pagean_histogram(bins);
	if (raise_enabled(IMAGE_PAGE_ANALYSIS))
		analysis_events++;
}

/* A part of events_page's long page is due: its share of the page's banks is written. */
static int part_due(void)
{
	u32 parts = sc.crop[events_page].parts, sheet = 0, side = 0;

	if (!(sc.page_events & KEMU_PAGE_CROP) || parts < 2 || parts_raised + 1 >= parts)
		return 0;
	if (events_page < next_page)
		return 1;
	page_place(events_page, &sheet, &side);
	return page_banks * parts >= (parts_raised + 1) * sc.sheet[sheet].banks;
}

/* One crop event of a long page's part, or one page's closing crop and analysis events, then
 * one orientation event, per tick. */
static void page_events(void)
{
	if (events_page < KEMU_ENGINE_PAGES && part_due()) {
		report_crop(events_page, 1);
		parts_raised++;
	} else if (events_page < next_page && events_page < KEMU_ENGINE_PAGES) {
		if (sc.page_events & KEMU_PAGE_CROP)
			report_crop(events_page, 0);
		if (sc.page_events & KEMU_PAGE_ANALYSIS)
			report_analysis(events_page);
		events_page++;
		parts_raised = 0;
	}
	if ((sc.page_events & KEMU_PAGE_ORIENTATION) && orientation_events < deskew_ends &&
	    orientation_events < events_page && raise_enabled(IMAGE_ORIENTATION))
		orientation_events++;
}

/* The deskew window's strobes are pulses: each is taken and reads 0 again. */
static void deskew_strobe_written(unsigned long phys, u32 value, void *ctx)
{
	(void)ctx;
	if (value & STROBE_AC)
		deskew_starts++;
	if (value & STROBE_BD) {
		if (deskew_ends < 2 * KEMU_ENGINE_PAGES)
			end_lines[deskew_ends] = kemu_reg(IP + 0x43C) & 0x1FFFF;
		deskew_ends++;
	}
	kemu_reg_set(phys, value & ~STROBE_BITS);
}

/* ---- the tick ---- */

void kemu_engine_tick(void)
{
	u32 i;

	if (!running)
		return;
	ticks++;
	for (i = 0; i < sc.usb_count; i++)
		if (sc.usb[i].at == ticks)
			gUSBD_CONTROL_PIPE_COMMAND = sc.usb[i].code;
	marks_due();
	if (!(kemu_reg(SF_START) & 1))
		return;
	acquire();
	page_events();
	water();
	if (next_page == page_total && !data_ended && (kemu_reg(SF_SENSOR_ENB) & SENSOR_DATA_END)) {
		data_ended = 1;
		kemu_raise_sensor(SENSOR_DATA_END);
	}
	sample();
}

void kemu_engine_start(const struct kemu_engine_scenario *s)
{
	u32 lengths[KEMU_ENGINE_SHEETS], k;

	kemu_engine_reset();
	sc = *s;
	if (sc.sheet_count > KEMU_ENGINE_SHEETS)
		sc.sheet_count = KEMU_ENGINE_SHEETS;
	if (!sc.ring_banks)
		sc.ring_banks = 1;
	for (k = 0; k < sc.sheet_count; k++) {
		lengths[k] = sc.sheet[k].length;
		page_total += sc.sheet[k].sides;
	}
	kemu_tray_load_sheets(sc.sheet_count, sc.distance, lengths, sc.gap);
	/* A job's page and bank counters start from nothing. */
	kemu_page_index_set(0, 0);
	kemu_reg_set(IP_BUF3_POINTER, kemu_reg(IP_BUF3_POINTER) & ~0x3F000000u);
	for (k = 0; k < sc.fault_count; k++) {
		if (sc.fault[k].kind == KEMU_FAULT_NO_PICK)
			kemu_tray_slips(sc.fault[k].count);
		else if (sc.fault[k].kind == KEMU_FAULT_NO_LEAVE)
			kemu_tray_sheet_stuck(sc.fault[k].index);
	}
	kemu_hook_write(IP_USB_POINTER, usb_pointer_written, NULL);
	if (sc.page_events)
		kemu_hook_write(IP_DESKEW_STROBE, deskew_strobe_written, NULL);
	running = 1;
}

u32 kemu_engine_pages_done(void) { return next_page; }
u32 kemu_engine_banks_written(void) { return written; }
u32 kemu_engine_banks_released(void) { return released; }
u32 kemu_engine_banks_waiting(void) { return waiting; }
u32 kemu_engine_high_water_raised(void) { return high_raised; }
u32 kemu_engine_low_water_raised(void) { return low_raised; }
unsigned long kemu_engine_samples(void) { return samples; }
int kemu_engine_data_ended(void) { return data_ended; }
u32 kemu_engine_crop_events(void) { return crop_events; }
u32 kemu_engine_analysis_events(void) { return analysis_events; }
u32 kemu_engine_orientation_events(void) { return orientation_events; }
u32 kemu_engine_deskew_starts(void) { return deskew_starts; }
u32 kemu_engine_deskew_ends(void) { return deskew_ends; }
u32 kemu_engine_deskew_end_line(u32 i) { return i < 2 * KEMU_ENGINE_PAGES ? end_lines[i] : 0; }
