/*
 * The image pipeline's JPEG codec, reached through an indirect port: its Huffman and
 * quantisation tables, the two JFIF header templates, and the register programs that the
 * codec's automatic mode keeps for the colour and the grey stream. Codec addresses (0x17C00,
 * 0x20050, ...) are data handed to the port, not processor addresses.
 */
#ifndef KEZ_JPEG_LIB_H
#define KEZ_JPEG_LIB_H

#include <linux/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Port registers of the image-pipeline window. */
#define JPEG_PORT_CTRL   0x600u /* bits 0-1: 0 direct, 3 program; bits 16-25: program length */
#define JPEG_PORT_ADDR   0x60Cu
#define JPEG_PORT_DATA   0x610u
#define JPEG_PORT_STATUS 0x614u /* bit 0: codec bus busy */
#define JPEG_REGMAX_MASK 0x03FF0000u

/* Codec addresses. */
#define JPEG_QTABLE_ADDR(n)  (0x17C00u + 0x100u * (n))
#define JPEG_AC_HTABLE_ADDR(n) (0x18000u + 0x400u * (n))
#define JPEG_DC_HTABLE_ADDR(n) (0x18800u + 0x400u * (n))
#define JPEG_HEADER_PORT     0x20050u
#define JPEG_DC_WORDS 15
#define JPEG_AC_WORDS 256

/* Template sizes, which are also the header lengths the JPEG control step programs. */
#define JPEG_GRAY_HEADER_BYTES  334
#define JPEG_COLOR_HEADER_BYTES 629
/* Program entries: each colour program and the grey one. */
#define JPEG_COLOR_PROG_ENTRIES 49
#define JPEG_GRAY_PROG_ENTRIES  38

/* A direct-mode write waits at most this many polls of a busy codec bus, then is dropped. */
#define JPEG_BUSY_POLLS 100

extern u32 CUR_JPEG_BASE;
extern u32 write_jpeg_reg_cnt;
extern u8 PROG_JPEG_AUTOMODE_SRAM;

void write_jpeg_reg(u32 addr, u32 value);
void clear_write_jpeg_reg_cnt(void);
void fill_jpeg_htable(void);
void quant_table_to_reg(const u8 *hw, const u8 *hdr, int kind, u32 hdr_offset, u8 table);
void fill_jpeg_qtable(int kind);
void init_jpeg_regs(u8 yuvmode, u8 load, u8 side);
void write_jpeg_header(u8 gray);
void prog_jpeg_regs(u32 unused1, u32 unused2, u8 yuvmode, u8 pass, u8 side);

/* The codec word of quantiser q: q in bits 0-7, its 17-bit reciprocal in bits 8-24. */
static inline u32 jpeg_quant_word(u32 q)
{
	return q | (((65536u / q + 1u) & 0x1FFFFu) << 8);
}

#ifdef __cplusplus
}
#endif

#endif
