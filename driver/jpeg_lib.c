/*
 * JPEG codec programming: the indirect port, the Huffman and quantisation tables, the JFIF
 * header templates and the colour and grey programs of the codec's automatic mode. Called only
 * from the pipeline's JPEG control step, in process context; no lock.
 */
#include <linux/kernel.h>
#include <linux/types.h>
#include <asm/processor.h>

#include "kezbsp.h"
#include "jpeg_lib.h"

u32 CUR_JPEG_BASE;
u32 write_jpeg_reg_cnt;
u8 PROG_JPEG_AUTOMODE_SRAM;

/* ==========================================================================================
 * Tables and templates
 *
 * Quality code n (1 to 12) is the example table of the JPEG standard (luminance, chrominance)
 * scaled to quality 100, 96, 94, 90, 82, 70, 46, 30, 24, 17, 13, 11. The header templates hold
 * the standard Huffman tables in their DHT segments, from which the codec's Huffman words are
 * also made; their DQT values are rewritten by every initialisation, and the colour template's
 * sampling byte 169 by every colour program.
 * ========================================================================================== */

/* Zig-zag position of each raster index of an 8 x 8 block. */
static const u8 zigzag_order[64] = {
	0, 1, 5, 6, 14, 15, 27, 28, 2, 4, 7, 13, 16, 26, 29, 42,
	3, 8, 12, 17, 25, 30, 41, 43, 9, 11, 18, 24, 31, 40, 44, 53,
	10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38, 46, 51, 55, 60,
	21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63,
};

static const u8 CompQTable1_0[64] = {
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
static const u8 CompQTable1_1[64] = {
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
static const u8 CompQTable2_0[64] = {
	1, 1, 1, 1, 2, 3, 4, 5, 1, 1, 1, 2, 2, 5, 5, 4,
	1, 1, 1, 2, 3, 5, 6, 4, 1, 1, 2, 2, 4, 7, 6, 5,
	1, 2, 3, 4, 5, 9, 8, 6, 2, 3, 4, 5, 6, 8, 9, 7,
	4, 5, 6, 7, 8, 10, 10, 8, 6, 7, 8, 8, 9, 8, 8, 8,
};
static const u8 CompQTable2_1[64] = {
	1, 1, 2, 4, 8, 8, 8, 8, 1, 2, 2, 5, 8, 8, 8, 8,
	2, 2, 4, 8, 8, 8, 8, 8, 4, 5, 8, 8, 8, 8, 8, 8,
	8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
	8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};
static const u8 CompQTable3_0[64] = {
	2, 1, 1, 2, 3, 5, 6, 7, 1, 1, 2, 2, 3, 7, 7, 7,
	2, 2, 2, 3, 5, 7, 8, 7, 2, 2, 3, 3, 6, 10, 10, 7,
	2, 3, 4, 7, 8, 13, 12, 9, 3, 4, 7, 8, 10, 12, 14, 11,
	6, 8, 9, 10, 12, 15, 14, 12, 9, 11, 11, 12, 13, 12, 12, 12,
};
static const u8 CompQTable3_1[64] = {
	2, 2, 3, 6, 12, 12, 12, 12, 2, 3, 3, 8, 12, 12, 12, 12,
	3, 3, 7, 12, 12, 12, 12, 12, 6, 8, 12, 12, 12, 12, 12, 12,
	12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
	12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
};
static const u8 CompQTable4_0[64] = {
	3, 2, 2, 3, 5, 8, 10, 12, 2, 2, 3, 4, 5, 12, 12, 11,
	3, 3, 3, 5, 8, 11, 14, 11, 3, 3, 4, 6, 10, 17, 16, 12,
	4, 4, 7, 11, 14, 22, 21, 15, 5, 7, 11, 13, 16, 21, 23, 18,
	10, 13, 16, 17, 21, 24, 24, 20, 14, 18, 19, 20, 22, 20, 21, 20,
};
static const u8 CompQTable4_1[64] = {
	3, 4, 5, 9, 20, 20, 20, 20, 4, 4, 5, 13, 20, 20, 20, 20,
	5, 5, 11, 20, 20, 20, 20, 20, 9, 13, 20, 20, 20, 20, 20, 20,
	20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
	20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
};
static const u8 CompQTable5_0[64] = {
	6, 4, 4, 6, 9, 14, 18, 22, 4, 4, 5, 7, 9, 21, 22, 20,
	5, 5, 6, 9, 14, 21, 25, 20, 5, 6, 8, 10, 18, 31, 29, 22,
	6, 8, 13, 20, 24, 39, 37, 28, 9, 13, 20, 23, 29, 37, 41, 33,
	18, 23, 28, 31, 37, 44, 43, 36, 26, 33, 34, 35, 40, 36, 37, 36,
};
static const u8 CompQTable5_1[64] = {
	6, 6, 9, 17, 36, 36, 36, 36, 6, 8, 9, 24, 36, 36, 36, 36,
	9, 9, 20, 36, 36, 36, 36, 36, 17, 24, 36, 36, 36, 36, 36, 36,
	36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36,
	36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36,
};
static const u8 CompQTable6_0[64] = {
	10, 7, 6, 10, 14, 24, 31, 37, 7, 7, 8, 11, 16, 35, 36, 33,
	8, 8, 10, 14, 24, 34, 41, 34, 8, 10, 13, 17, 31, 52, 48, 37,
	11, 13, 22, 34, 41, 65, 62, 46, 14, 21, 33, 38, 49, 62, 68, 55,
	29, 38, 47, 52, 62, 73, 72, 61, 43, 55, 57, 59, 67, 60, 62, 59,
};
static const u8 CompQTable6_1[64] = {
	10, 11, 14, 28, 59, 59, 59, 59, 11, 13, 16, 40, 59, 59, 59, 59,
	14, 16, 34, 59, 59, 59, 59, 59, 28, 40, 59, 59, 59, 59, 59, 59,
	59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59,
	59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59,
};
static const u8 CompQTable7_0[64] = {
	17, 12, 11, 17, 26, 43, 55, 66, 13, 13, 15, 21, 28, 63, 65, 59,
	15, 14, 17, 26, 43, 62, 75, 60, 15, 18, 24, 31, 55, 94, 86, 67,
	19, 24, 40, 60, 73, 118, 111, 83, 26, 38, 59, 69, 87, 112, 122, 99,
	53, 69, 84, 94, 111, 131, 130, 109, 78, 99, 103, 106, 121, 108, 111, 107,
};
static const u8 CompQTable7_1[64] = {
	18, 19, 26, 51, 107, 107, 107, 107, 19, 23, 28, 71, 107, 107, 107, 107,
	26, 28, 60, 107, 107, 107, 107, 107, 51, 71, 107, 107, 107, 107, 107, 107,
	107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107,
	107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107, 107,
};
static const u8 CompQTable8_0[64] = {
	27, 18, 17, 27, 40, 66, 85, 101, 20, 20, 23, 32, 43, 96, 100, 91,
	23, 22, 27, 40, 66, 95, 115, 93, 23, 28, 37, 48, 85, 144, 133, 103,
	30, 37, 61, 93, 113, 181, 171, 128, 40, 58, 91, 106, 134, 173, 188, 153,
	81, 106, 129, 144, 171, 201, 199, 168, 120, 153, 158, 163, 186, 166, 171, 164,
};
static const u8 CompQTable8_1[64] = {
	28, 30, 40, 78, 164, 164, 164, 164, 30, 35, 43, 110, 164, 164, 164, 164,
	40, 43, 93, 164, 164, 164, 164, 164, 78, 110, 164, 164, 164, 164, 164, 164,
	164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164,
	164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164,
};
static const u8 CompQTable9_0[64] = {
	33, 23, 21, 33, 50, 83, 106, 127, 25, 25, 29, 40, 54, 121, 125, 114,
	29, 27, 33, 50, 83, 119, 144, 116, 29, 35, 46, 60, 106, 181, 166, 129,
	37, 46, 77, 116, 141, 227, 214, 160, 50, 73, 114, 133, 168, 216, 235, 191,
	102, 133, 162, 181, 214, 252, 250, 210, 150, 191, 198, 204, 233, 208, 214, 206,
};
static const u8 CompQTable9_1[64] = {
	35, 37, 50, 98, 206, 206, 206, 206, 37, 44, 54, 137, 206, 206, 206, 206,
	50, 54, 116, 206, 206, 206, 206, 206, 98, 137, 206, 206, 206, 206, 206, 206,
	206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206,
	206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206, 206,
};
static const u8 CompQTable10_0[64] = {
	47, 32, 29, 47, 71, 118, 150, 179, 35, 35, 41, 56, 76, 171, 176, 162,
	41, 38, 47, 71, 118, 168, 203, 165, 41, 50, 65, 85, 150, 255, 235, 182,
	53, 65, 109, 165, 200, 255, 255, 226, 71, 103, 162, 188, 238, 255, 255, 255,
	144, 188, 229, 255, 255, 255, 255, 255, 212, 255, 255, 255, 255, 255, 255, 255,
};
static const u8 CompQTable10_1[64] = {
	50, 53, 71, 138, 255, 255, 255, 255, 53, 62, 76, 194, 255, 255, 255, 255,
	71, 76, 165, 255, 255, 255, 255, 255, 138, 194, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};
static const u8 CompQTable11_0[64] = {
	61, 42, 38, 61, 92, 154, 196, 234, 46, 46, 54, 73, 100, 223, 230, 211,
	54, 50, 61, 92, 154, 219, 255, 215, 54, 65, 84, 111, 196, 255, 255, 238,
	69, 84, 142, 215, 255, 255, 255, 255, 92, 134, 211, 246, 255, 255, 255, 255,
	188, 246, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};
static const u8 CompQTable11_1[64] = {
	65, 69, 92, 180, 255, 255, 255, 255, 69, 81, 100, 253, 255, 255, 255, 255,
	92, 100, 215, 255, 255, 255, 255, 255, 180, 253, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};
static const u8 CompQTable12_0[64] = {
	73, 50, 45, 73, 109, 182, 232, 255, 54, 54, 64, 86, 118, 255, 255, 250,
	64, 59, 73, 109, 182, 255, 255, 254, 64, 77, 100, 132, 232, 255, 255, 255,
	82, 100, 168, 254, 255, 255, 255, 255, 109, 159, 250, 255, 255, 255, 255, 255,
	222, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};
static const u8 CompQTable12_1[64] = {
	77, 82, 109, 213, 255, 255, 255, 255, 82, 95, 118, 255, 255, 255, 255, 255,
	109, 118, 254, 255, 255, 255, 255, 255, 213, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

/* Code n's tables, luminance then chrominance. The header (DecompQTable) carries the values the
 * codec (CompQTable) divides by, so one table serves both. */
static const u8 *const CompQTable[12][2] = {
	{ CompQTable1_0, CompQTable1_1 },
	{ CompQTable2_0, CompQTable2_1 },
	{ CompQTable3_0, CompQTable3_1 },
	{ CompQTable4_0, CompQTable4_1 },
	{ CompQTable5_0, CompQTable5_1 },
	{ CompQTable6_0, CompQTable6_1 },
	{ CompQTable7_0, CompQTable7_1 },
	{ CompQTable8_0, CompQTable8_1 },
	{ CompQTable9_0, CompQTable9_1 },
	{ CompQTable10_0, CompQTable10_1 },
	{ CompQTable11_0, CompQTable11_1 },
	{ CompQTable12_0, CompQTable12_1 },
};
#define DecompQTable CompQTable

/* JFIF header templates: SOI, APP0, DQT, SOF0, DHT, DRI and SOS, no EOI; all fields big-endian.
 * Both carry the luminance Huffman tables. */
/* SOI; APP0: JFIF 1.01, no units, density 1 x 1, no thumbnail */
#define JPEG_SEG_SOI_APP0 \
	0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, \
	0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00

/* DHT: DC luminance */
#define JPEG_SEG_DHT_DC0 \
	0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, \
	0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, \
	0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B

/* DHT: AC luminance */
#define JPEG_SEG_DHT_AC0 \
	0xFF, 0xC4, 0x00, 0xB5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, \
	0x03, 0x05, 0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, \
	0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, \
	0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, \
	0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, \
	0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, \
	0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, \
	0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, \
	0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, \
	0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, \
	0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, \
	0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, \
	0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, \
	0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, \
	0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, \
	0xF8, 0xF9, 0xFA

/* DHT: DC chrominance */
#define JPEG_SEG_DHT_DC1 \
	0xFF, 0xC4, 0x00, 0x1F, 0x01, 0x00, 0x03, 0x01, 0x01, 0x01, 0x01, 0x01, \
	0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, \
	0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B

/* DHT: AC chrominance */
#define JPEG_SEG_DHT_AC1 \
	0xFF, 0xC4, 0x00, 0xB5, 0x11, 0x00, 0x02, 0x01, 0x02, 0x04, 0x04, 0x03, \
	0x04, 0x07, 0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00, 0x01, 0x02, \
	0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, \
	0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, \
	0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, \
	0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, \
	0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, \
	0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, \
	0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, \
	0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, \
	0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, \
	0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, \
	0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, \
	0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, \
	0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, \
	0xF8, 0xF9, 0xFA

/* DRI: no restart interval */
#define JPEG_SEG_DRI \
	0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00

/* Grey template: DQT at quality 80, SOF0 of one component, SOS. */
static u8 gray_jpeg_header[JPEG_GRAY_HEADER_BYTES] = {
	JPEG_SEG_SOI_APP0,
	0xFF, 0xDB, 0x00, 0x43, 0x00, 0x06, 0x04, 0x05, 0x06, 0x05, 0x04, 0x06,
	0x06, 0x05, 0x06, 0x07, 0x07, 0x06, 0x08, 0x0A, 0x10, 0x0A, 0x0A, 0x09,
	0x09, 0x0A, 0x14, 0x0E, 0x0F, 0x0C, 0x10, 0x17, 0x14, 0x18, 0x18, 0x17,
	0x14, 0x16, 0x16, 0x1A, 0x1D, 0x25, 0x1F, 0x1A, 0x1B, 0x23, 0x1C, 0x16,
	0x16, 0x20, 0x2C, 0x20, 0x23, 0x26, 0x27, 0x29, 0x2A, 0x29, 0x19, 0x1F,
	0x2D, 0x30, 0x2D, 0x28, 0x30, 0x25, 0x28, 0x29, 0x28,
	0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x11,
	0x00,
	JPEG_SEG_DHT_DC0,
	JPEG_SEG_DHT_AC0,
	JPEG_SEG_DRI,
	0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00,
};

/* Colour template: two DQTs at quality 70, SOF0 of three components, SOS. */
static u8 color_jpeg_header[JPEG_COLOR_HEADER_BYTES] = {
	JPEG_SEG_SOI_APP0,
	0xFF, 0xDB, 0x00, 0x43, 0x00, 0x0A, 0x07, 0x07, 0x08, 0x07, 0x06, 0x0A,
	0x08, 0x08, 0x08, 0x0B, 0x0A, 0x0A, 0x0B, 0x0E, 0x18, 0x10, 0x0E, 0x0D,
	0x0D, 0x0E, 0x1D, 0x15, 0x16, 0x11, 0x18, 0x23, 0x1F, 0x25, 0x24, 0x22,
	0x1F, 0x22, 0x21, 0x26, 0x2B, 0x37, 0x2F, 0x26, 0x29, 0x34, 0x29, 0x21,
	0x22, 0x30, 0x41, 0x31, 0x34, 0x39, 0x3B, 0x3E, 0x3E, 0x3E, 0x25, 0x2E,
	0x44, 0x49, 0x43, 0x3C, 0x48, 0x37, 0x3D, 0x3E, 0x3B,
	0xFF, 0xDB, 0x00, 0x43, 0x01, 0x0A, 0x0B, 0x0B, 0x0E, 0x0D, 0x0E, 0x1C,
	0x10, 0x10, 0x1C, 0x3B, 0x28, 0x22, 0x28, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B,
	0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B,
	0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B,
	0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B,
	0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B,
	0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x22,
	0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01,
	JPEG_SEG_DHT_DC0,
	JPEG_SEG_DHT_AC0,
	JPEG_SEG_DHT_DC1,
	JPEG_SEG_DHT_AC1,
	JPEG_SEG_DRI,
	0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00,
	0x3F, 0x00,
};

/* Offsets of the DHT segments in the colour template: DC 0, AC 0, DC 1, AC 1. */
#define JPEG_DHT_DC0 177
#define JPEG_DHT_AC0 210
#define JPEG_DHT_DC1 393
#define JPEG_DHT_AC1 426
/* Sampling factors of component 1 in the colour template's SOF0. */
#define JPEG_COLOR_SAMPLING_BYTE 169
/* Header offsets of the quantisation values of the DQT segments (table 0, table 1). */
#define JPEG_DQT0_VALUES 25
#define JPEG_DQT1_VALUES 94

struct jpeg_reg {
	u32 addr;
	u32 value;
};

/* The base set of the codec; the grey program gives entry 10 (0x20078) its own value. */
static const struct jpeg_reg jpeg_base_set[12] = {
	{ 0x20094, 0xE00 }, { 0x2001C, 0x1000202 }, { 0x2005C, 0x20 }, { 0x20030, 0 },
	{ 0x20034, 0 }, { 0x2003C, 0 }, { 0x20038, 0 }, { 0x20044, 0x10C00 },
	{ 0x2004C, 0 }, { 0x20050, 0 }, { 0x20078, 0x400001 }, { 0x2005C, 0x50 },
};
#define JPEG_BASE_SET_MODE_STEP 10

/* Colour programs: a value per sampling (4:4:4, 4:2:2, 4:2:0). Steps 1 to 14, then the base
 * set, then steps 27 to 49. */
enum { JPEG_444, JPEG_422, JPEG_420 };
struct jpeg_colour_step {
	u32 addr;
	u32 value[3];
};

static const struct jpeg_colour_step jpeg_colour_head[14] = {
	{ 0x20434, { 0x388, 0x390, 0x100 } },
	{ 0x20438, { 0x388, 0x1C8, 0x40 } },
	{ 0x2043C, { 0x388, 0x1C8, 0x40 } },
	{ 0x20430, { 0xFFFFF400, 0xFFFFF400, 0xFFFFF400 } },
	{ 0x10504, { 0xA000, 0xF12A000, 0x8F12A000 } },
	{ 0x1050C, { 0x4A11010, 0x4A91020, 0x14AD1040 } },
	{ 0x10514, { 0xA020, 0xA040, 0xA080 } },
	{ 0x1051C, { 0x4A12010, 0x4A12010, 0x4A12010 } },
	{ 0x10524, { 0xA040, 0xA060, 0xA0A0 } },
	{ 0x1052C, { 0x813010, 0x813010, 0x813010 } },
	{ 0x10500, { 0x1001, 0x96E2, 0x96E2 } },
	{ 0x10510, { 0x4001, 0xC6E1, 0xA1E1 } },
	{ 0x10520, { 0x7001, 0xDEE1, 0xA4A1 } },
	{ 0x200AC, { 0, 0, 0 } },
};

static const struct jpeg_colour_step jpeg_colour_tail[23] = {
	{ 0x200A4, { 0x14000000, 0x8000000, 0 } },	/* 27 */
	{ 0x200A8, { 0, 0, 0 } },
	{ 0x20434, { 0x318, 0x320, 0x6A0 } },		/* 29 */
	{ 0x20438, { 0x318, 0x190, 0x190 } },
	{ 0x2043C, { 0x318, 0x190, 0x190 } },
	{ 0x20430, { 0xFFFFF400, 0xFFFFF400, 0xFFFFF400 } },
	{ 0x200AC, { 0, 0, 0 } },			/* 33 */
	{ 0x20008, { 0x3, 0x4, 0x6 } },
	{ 0x2002C, { 0xDD000024, 0xDD000090, 0xDD000900 } },
	{ 0x20414, { 0x1, 0x1, 0x1 } },
	{ 0x20408, { 0, 0, 0 } },
	{ 0x10500, { 0x1, 0x2, 0x2 } },			/* 38 */
	{ 0x10504, { 0xA000, 0xF12A000, 0x8F12A000 } },
	{ 0x10508, { 0x6C1, 0xF200642, 0xF200642 } },
	{ 0x1050C, { 0x4A11010, 0x4A91020, 0x14AD1040 } },
	{ 0x10510, { 0x1501, 0x1501, 0x1501 } },
	{ 0x10514, { 0xA020, 0xA040, 0xA080 } },
	{ 0x10518, { 0x6C1, 0x341, 0x341 } },
	{ 0x1051C, { 0x4A12010, 0x4A12010, 0x4A12010 } },
	{ 0x10520, { 0x2A01, 0x1F81, 0x1A41 } },
	{ 0x10524, { 0xA040, 0xA060, 0xA0A0 } },
	{ 0x10528, { 0x6C1, 0x341, 0x341 } },
	{ 0x1052C, { 0x813010, 0x813010, 0x813010 } },
};

/* 4:4:4 takes steps 33 to 37 before steps 29 to 32. */
static const u8 jpeg_444_tail_order[23] = {
	0, 1, 6, 7, 8, 9, 10, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
};

/* The grey program after its base set. */
static const struct jpeg_reg jpeg_gray_tail[26] = {
	{ 0x200A4, 0x14000000 }, { 0x200A8, 0 }, { 0x20434, 0x548 }, { 0x20438, 0x548 },
	{ 0x2043C, 0x548 }, { 0x20430, 0xFFFFF400 }, { 0x10504, 0xA000 }, { 0x1050C, 0x811010 },
	{ 0x10514, 0xA020 }, { 0x1051C, 0x4A12010 }, { 0x10524, 0xA040 }, { 0x1052C, 0x813010 },
	{ 0x200AC, 0 }, { 0x10508, 0xBC1 }, { 0x105A8, 0xBC1 }, { 0x10518, 0xBC1 },
	{ 0x105B8, 0xBC1 }, { 0x10528, 0xBC1 }, { 0x105C8, 0xBC1 }, { 0x20008, 0x1 },
	{ 0x2002C, 0xDD000024 }, { 0x20414, 0x1 }, { 0x20408, 0 }, { 0x10500, 0x3000001 },
	{ 0x10510, 0x3006001 }, { 0x10520, 0x300C001 },
};

/* ==========================================================================================
 * The port
 * ========================================================================================== */

/* Waits for the codec bus, at most JPEG_BUSY_POLLS polls; 0 when it stayed busy. */
static int jpeg_bus_free(void)
{
	int polls;

	for (polls = 0; asic_reg_r(IP_REG(JPEG_PORT_STATUS), 0x1); polls++) {
		if (polls == JPEG_BUSY_POLLS)
			return 0;
		printk("\nXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n");
		printk("XXXXX****JPEG_AHBBUSY==1****XXXXXXXXXXXXXXXXXXXXXXXXXXXX\n");
		printk("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n");
		cpu_relax();
	}
	return 1;
}

/* One port write; in program mode one entry of the program being stored. A direct write that
 * finds the bus busy past the bound is dropped and not counted. */
void write_jpeg_reg(u32 addr, u32 value)
{
	if (PROG_JPEG_AUTOMODE_SRAM) {
		asic_reg_w(IP_REG(JPEG_PORT_CTRL), 0x3, 3);
		asic_reg_write32(IP_REG(JPEG_PORT_DATA), addr);
		asic_reg_write32(IP_REG(JPEG_PORT_DATA), value);
	} else {
		if (!jpeg_bus_free()) {
			printk(KERN_INFO "f:error-jpeg bus busy, write of 0x%x to 0x%x dropped\n",
			       value, addr);
			return;
		}
		asic_reg_w(IP_REG(JPEG_PORT_CTRL), 0x3, 0);
		asic_reg_write32(IP_REG(JPEG_PORT_ADDR), addr + CUR_JPEG_BASE);
		asic_reg_write32(IP_REG(JPEG_PORT_DATA), value);
	}
	write_jpeg_reg_cnt++;
}

void clear_write_jpeg_reg_cnt(void)
{
	write_jpeg_reg_cnt = 0;
}

static void jpeg_write_regs(const struct jpeg_reg *r, u32 n)
{
	u32 i;

	for (i = 0; i < n; i++)
		write_jpeg_reg(r[i].addr, r[i].value);
}

/* The base set, with mode_value at its 0x20078 step. */
static void jpeg_write_base_set(u32 mode_value)
{
	u32 i;

	for (i = 0; i < ARRAY_SIZE(jpeg_base_set); i++)
		write_jpeg_reg(jpeg_base_set[i].addr, i == JPEG_BASE_SET_MODE_STEP ?
			       mode_value : jpeg_base_set[i].value);
}

/* ==========================================================================================
 * Tables
 * ========================================================================================== */

/*
 * The codec word of a symbol of the Huffman table in the DHT segment at seg: (code << (s + 5))
 * | (length + s), s being the magnitude bits after the code (DC: the category, AC: the low
 * nibble of the run/size byte); 0 for a symbol without a code. Codes are assigned as the
 * standard does: in order of length, counting up, one more bit per length.
 */
static u32 jpeg_huff_word(const u8 *seg, u32 sym, int dc)
{
	const u8 *counts = seg + 5, *symbols = seg + 21;
	u32 code = 0, k = 0, len, i, s;

	for (len = 1; len <= 16; len++) {
		for (i = 0; i < counts[len - 1]; i++, k++, code++) {
			if (symbols[k] != sym)
				continue;
			s = dc ? sym : sym & 0xF;
			return (code << (s + 5)) | (len + s);
		}
		code <<= 1;
	}
	return 0;
}

static void jpeg_load_htable(u32 addr, u32 words, u32 dht_offset, int dc)
{
	u32 i;

	for (i = 0; i < words; i++)
		write_jpeg_reg(addr + 4 * i, jpeg_huff_word(color_jpeg_header + dht_offset, i, dc));
}

void fill_jpeg_htable(void)
{
	jpeg_load_htable(JPEG_DC_HTABLE_ADDR(0), JPEG_DC_WORDS, JPEG_DHT_DC0, 1);
	jpeg_load_htable(JPEG_DC_HTABLE_ADDR(1), JPEG_DC_WORDS, JPEG_DHT_DC1, 1);
	jpeg_load_htable(JPEG_AC_HTABLE_ADDR(0), JPEG_AC_WORDS, JPEG_DHT_AC0, 0);
	jpeg_load_htable(JPEG_AC_HTABLE_ADDR(1), JPEG_AC_WORDS, JPEG_DHT_AC1, 0);
	write_jpeg_reg(0x20414, 1);
	write_jpeg_reg(0x20408, 0);
}

/* Loads codec table `table` from hw and puts hdr into a DQT of the template (grey for kind 3),
 * in zig-zag order. The codec takes the table transposed: row r, column c goes to word 8c + r. */
void quant_table_to_reg(const u8 *hw, const u8 *hdr, int kind, u32 hdr_offset, u8 table)
{
	u8 *tpl = kind == 3 ? gray_jpeg_header : color_jpeg_header;
	u32 i, k;

	for (i = 0; i < 64; i++)
		tpl[hdr_offset + zigzag_order[i]] = hdr[i];
	for (k = 0; k < 64; k++)
		write_jpeg_reg(JPEG_QTABLE_ADDR(table) + 4 * k,
			       jpeg_quant_word(hw[8 * (k & 7) + (k >> 3)]));
}

void fill_jpeg_qtable(int kind)
{
	u32 n, a;

	printk("JPEG_QTABLE_VALUE = %d\n", JPEG_QTABLE_VALUE);
	n = JPEG_QTABLE_VALUE >= 1 && JPEG_QTABLE_VALUE <= 12 ? JPEG_QTABLE_VALUE : 1;
	quant_table_to_reg(CompQTable[n - 1][0], DecompQTable[n - 1][0], kind, JPEG_DQT0_VALUES, 0);
	if (kind != 3)
		quant_table_to_reg(CompQTable[n - 1][1], DecompQTable[n - 1][1], kind,
				   JPEG_DQT1_VALUES, 1);
	for (a = JPEG_QTABLE_ADDR(2); a < JPEG_QTABLE_ADDR(4); a += 4)
		write_jpeg_reg(a, 0);
}

/* ==========================================================================================
 * Initialisation, header transfer, program storage
 * ========================================================================================== */

/* Resets the port state; with load 1 also the codec's base registers and tables. With
 * yuvmode 3 both quantisation loads are grey ones: codec table 1 and the colour template's
 * DQTs keep what an earlier set-up left there. */
void init_jpeg_regs(u8 yuvmode, u8 load, u8 side)
{
	CUR_JPEG_BASE = 0;
	write_jpeg_reg_cnt = 0;
	if (load != 1)
		return;
	jpeg_write_regs(jpeg_base_set, ARRAY_SIZE(jpeg_base_set));
	fill_jpeg_htable();
	fill_jpeg_qtable(yuvmode);
	fill_jpeg_qtable(3);
}

/* Sends a template to the header port four bytes a write, the first byte lowest; the last
 * word's missing bytes are 0. */
void write_jpeg_header(u8 gray)
{
	const u8 *h = gray ? gray_jpeg_header : color_jpeg_header;
	u32 n = gray ? JPEG_GRAY_HEADER_BYTES : JPEG_COLOR_HEADER_BYTES;
	u32 k, b, w;

	for (k = 0; k < n; k += 4) {
		w = 0;
		for (b = 0; b < 4 && k + b < n; b++)
			w |= (u32)h[k + b] << (8 * b);
		write_jpeg_reg(JPEG_HEADER_PORT, w);
	}
}

static void jpeg_write_colour_program(int col)
{
	u32 i, j;

	for (i = 0; i < ARRAY_SIZE(jpeg_colour_head); i++)
		write_jpeg_reg(jpeg_colour_head[i].addr, jpeg_colour_head[i].value[col]);
	jpeg_write_base_set(jpeg_base_set[JPEG_BASE_SET_MODE_STEP].value);
	for (i = 0; i < ARRAY_SIZE(jpeg_colour_tail); i++) {
		j = col == JPEG_444 ? jpeg_444_tail_order[i] : i;
		write_jpeg_reg(jpeg_colour_tail[j].addr, jpeg_colour_tail[j].value[col]);
	}
}

/* Stores one register program and its header in the automatic mode's program memory: the grey
 * program for yuvmode 3 with pass 1, else the colour program of the yuvmode. */
void prog_jpeg_regs(u32 unused1, u32 unused2, u8 yuvmode, u8 pass, u8 side)
{
	static const u8 sampling[3] = { 0x11, 0x21, 0x22 };
	u32 regmax;
	int col;

	CUR_JPEG_BASE = 0;
	PROG_JPEG_AUTOMODE_SRAM = 1;
	if (yuvmode == 3 && pass == 1) {
		jpeg_write_base_set(0x4000001);
		jpeg_write_regs(jpeg_gray_tail, ARRAY_SIZE(jpeg_gray_tail));
		write_jpeg_header(1);
		regmax = asic_reg_r(IP_REG(JPEG_PORT_CTRL), JPEG_REGMAX_MASK);
		if (regmax != write_jpeg_reg_cnt)
			printk(KERN_INFO
			       "f:error-jpeg_regmax(%d) != write_jpeg_reg_cnt(%d), side=%d, yuvmode=%d\n",
			       (int)regmax, (int)write_jpeg_reg_cnt, side, yuvmode);
	} else {
		col = yuvmode == 0 ? JPEG_444 : yuvmode == 1 || yuvmode == 3 ? JPEG_422 : JPEG_420;
		jpeg_write_colour_program(col);
		if (pass == 0) {
			color_jpeg_header[JPEG_COLOR_SAMPLING_BYTE] = sampling[col];
			write_jpeg_header(0);
		}
	}
	PROG_JPEG_AUTOMODE_SRAM = 0;
}
