/* The JPEG codec behind the image pipeline's indirect port: what the driver's port writes leave
 * in the codec (direct mode) or in its program memory (program mode), and the bus-busy flag. */
#include <stdlib.h>
#include <string.h>

#include "kemu/kemu.h"
#include "kemu/kemu_jpeg.h"
#include "kemu/kemu_selfclear.h"
#include "kemu_internal.h"

/* Models a codec that is reached through an address register and a data register. Each data write
   enters data_written, where the two low control bits pick the route: direct_write stores the
   value at the address register's address, or successive writes pair up as address and value and
   become program entries. Status reads count down a busy period. The state is recorded only once
   kemu_jpeg_reset has installed the two hooks, and the accessors at the end let a test inspect it. */
#define IMAGE_PIPELINE_PHYS 0x99400000UL
#define JPEG_CTRL   (IMAGE_PIPELINE_PHYS + 0x600)
#define JPEG_ADDR   (IMAGE_PIPELINE_PHYS + 0x60C)
#define JPEG_DATA   (IMAGE_PIPELINE_PHYS + 0x610)
#define JPEG_STATUS (IMAGE_PIPELINE_PHYS + 0x614)

/* Codec addresses the map holds: the quantisation and Huffman tables, the control registers. */
#define MAP_FIRST 0x10000u
/* One slot per aligned word: 0x11000 bytes give 17408 slots. */
#define MAP_WORDS ((0x21000u - MAP_FIRST) / 4)

static u32 map_value[MAP_WORDS];
static u8 map_written[MAP_WORDS];
static unsigned long direct_writes, stray_writes, busy_left, status_reads;
static u8 *header;
static size_t header_len, header_cap;
static struct kemu_jpeg_entry *prog;
static size_t prog_len, prog_cap;
static int prog_have_addr;
static u32 prog_addr;
/* The program-length field counts the entries stored since the last JPEG reset start, unless
 * a test set it. */
static unsigned long resets_seen;
/* Entries stored since the last reset start; its low ten bits are mirrored into the control
   register. */
static u32 since_reset;
static int regmax_set;

/* Doubles the capacity, or jumps straight to the need if that is larger: the first call with a
   need of 1 gives 1024 elements. The block may move, so callers must store the returned pointer. */
static void *grow(void *p, size_t *cap, size_t need, size_t elem)
{
	if (need <= *cap)
		return p;
	*cap = *cap ? *cap * 2 : 1024;
	if (*cap < need)
		*cap = need;
	p = realloc(p, *cap * elem);
	if (!p)
		abort();
	return p;
}

static void direct_write(u32 addr, u32 value)
{
	direct_writes++;
	/* A direct write drops a half-finished program pair, so the next program write is taken as an
	   address again. */
	prog_have_addr = 0;
	/* The lower bound is tested first because the unsigned subtraction would wrap for smaller
	   addresses. */
	if (addr < MAP_FIRST || (addr & 3) || (addr - MAP_FIRST) / 4 >= MAP_WORDS) {
		stray_writes++;
		return;
	}
	map_value[(addr - MAP_FIRST) / 4] = value;
	map_written[(addr - MAP_FIRST) / 4] = 1;
	if (addr == KEMU_JPEG_HEADER_PORT) {
		/* The map keeps just the last word written to an address, so the header port also appends
		   to a stream, low byte first: 0x44332211 becomes 11 22 33 44. */
		header = grow(header, &header_cap, header_len + 4, 1);
		header[header_len++] = (u8)value;
		header[header_len++] = (u8)(value >> 8);
		header[header_len++] = (u8)(value >> 16);
		header[header_len++] = (u8)(value >> 24);
	}
}

static void data_written(unsigned long phys, u32 value, void *ctx)
{
	(void)phys;
	(void)ctx;
	if ((kemu_reg(JPEG_CTRL) & 3) != 3) {
		direct_write(kemu_reg(JPEG_ADDR), value);
		return;
	}
	if (!prog_have_addr) {
		prog_addr = value;
		prog_have_addr = 1;
		return;
	}
	prog = grow(prog, &prog_cap, prog_len + 1, sizeof(*prog));
	prog[prog_len].addr = prog_addr;
	prog[prog_len].value = value;
	prog_len++;
	prog_have_addr = 0;
	/* A new reset start is noticed here, at the next complete entry, which then counts as entry 1. */
	if (kemu_selfclear_starts(JPEG_CTRL) != resets_seen) {
		resets_seen = kemu_selfclear_starts(JPEG_CTRL);
		since_reset = 0;
	}
	since_reset++;
	if (!regmax_set)
		kemu_reg_set(JPEG_CTRL, (kemu_reg(JPEG_CTRL) & ~0x03FF0000u) |
						((since_reset & 0x3FFu) << 16));
}

static u32 status_read(unsigned long phys, u32 stored, void *ctx)
{
	(void)phys;
	(void)ctx;
	status_reads++;
	if (busy_left == 0)
		return stored & ~1u;
	/* The stuck value is never counted down, so the codec stays busy until the count is set anew. */
	if (busy_left != KEMU_JPEG_STUCK)
		busy_left--;
	return stored | 1u;
}

/* Forgets the recorded writes but keeps the busy count, the reset starts already seen and the
   allocated buffers. */
void kemu_jpeg_clear(void)
{
	memset(map_value, 0, sizeof(map_value));
	memset(map_written, 0, sizeof(map_written));
	direct_writes = 0;
	stray_writes = 0;
	status_reads = 0;
	header_len = 0;
	prog_len = 0;
	prog_have_addr = 0;
	since_reset = 0;
	regmax_set = 0;
}

void kemu_jpeg_reset(void)
{
	kemu_jpeg_clear();
	busy_left = 0;
	resets_seen = 0;
	kemu_hook_write(JPEG_DATA, data_written, NULL);
	kemu_hook_read(JPEG_STATUS, status_read, NULL);
}

static long map_index(u32 addr)
{
	if (addr < MAP_FIRST || (addr & 3) || (addr - MAP_FIRST) / 4 >= MAP_WORDS)
		return -1;
	return (long)((addr - MAP_FIRST) / 4);
}

int kemu_jpeg_written(u32 addr)
{
	long i = map_index(addr);

	return i >= 0 && map_written[i];
}

u32 kemu_jpeg_word(u32 addr)
{
	long i = map_index(addr);

	return i >= 0 ? map_value[i] : 0;
}

unsigned long kemu_jpeg_direct_writes(void) { return direct_writes; }
unsigned long kemu_jpeg_stray_writes(void) { return stray_writes; }

/* The pointer is good only until the next header write, which may move the buffer. */
const u8 *kemu_jpeg_direct_header(size_t *len)
{
	*len = header_len;
	return header;
}

size_t kemu_jpeg_prog_count(void) { return prog_len; }

const struct kemu_jpeg_entry *kemu_jpeg_prog_at(size_t i)
{
	return i < prog_len ? &prog[i] : NULL;
}

void kemu_jpeg_busy_reads(unsigned long n) { busy_left = n; }
unsigned long kemu_jpeg_status_reads(void) { return status_reads; }

/* Fixes the length field at n modulo 1024; stored entries stop updating it until kemu_jpeg_clear. */
void kemu_jpeg_set_regmax(u32 n)
{
	regmax_set = 1;
	kemu_reg_set(JPEG_CTRL, (kemu_reg(JPEG_CTRL) & ~0x03FF0000u) | ((n & 0x3FFu) << 16));
}
