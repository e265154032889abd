/*
 * Shading tables and the shading engine: the descriptor list of the tables in the image buffer
 * with its exported lookup, the reciprocal table, the reference areas kept clear of 4-MiB
 * boundaries, the start-up programming of the engine, the copy of the engine's table SRAM and
 * the small commands that hand shading values to and from user space.
 */
#include <linux/kernel.h>
#include <linux/module.h>
#include <linux/uaccess.h>
#include <mach/kez_platform.h>

#include "kez_imagepipe.h"

struct kez_shading_info m_ShadingInfo[SHADING_INFO_NUM];
u32 shading_table_size;
u8 *shading_addr;
u8 *shading_addr_bottom;
u32 shading_dw_len;
u32 shading_dw_len_bottom;
u32 p_aGGR_TOP[3];
u32 p_aGGR_BOTTOM[3];
u16 ShadingTableCheckERROR;

/* Shading-engine registers that this part programs. */
#define SE_BK        0x0Cu
#define SE_GY        0x04u
#define SE_WH        0x08u
#define SE_JOB_CTRL  0x18u
#define SE_JOB_PRE_CLEAR 0x400u
#define SE_INV       0x20u
#define SE_GYBK      0x34u
#define SE_WHBK      0x38u
#define SE_BTN_DEST  0x130u

/* Physical memory is laid out in 4-MiB pieces that one reference area must not straddle. */
#define KEZ_SH_BOUNDARY_MASK 0x3FFFFFu
#define KEZ_SH_LAST_SAFE     (KEZ_SH_BOUNDARY_MASK + 1u - KEZ_SH_AREA_SIZE)

static const struct {
	u8 side;
	u16 resolution;
	u8 color;
	u32 size;
} kez_builtin_tables[] = {
	{ 0, 300, 3, 31104 }, { 1, 300, 3, 31104 }, { 0, 600, 3, 62208 }, { 1, 600, 3, 62208 },
	{ 0, 300, 2, 10368 }, { 1, 300, 2, 10368 }, { 0, 600, 2, 20736 }, { 1, 600, 2, 20736 },
};

/* Names of the reference areas in the boundary messages, in area-table order. */
static const char *const kez_ref_area_names[KEZ_SHA_AREAS] = {
	"BK TOP", "GY TOP", "WH TOP", "BK BTM", "GY BTM", "WH BTM",
};

void kezbsp_add_sh_tbl(u32 index, u8 side, u16 resolution, u8 color, u32 size)
{
	struct kez_shading_info *e;

	if (index >= SHADING_INFO_NUM) {
		printk(KERN_INFO "f:error-kezbsp_add_sh_tbl : index(%d)>SHADING_INFO_NUM(%d)\n",
		       (int)index, SHADING_INFO_NUM);
		return;
	}
	e = &m_ShadingInfo[index];
	if (index == 0) {
		shading_table_size = size;
		e->addr = KEZ_SH_TBL_AREA;
	} else {
		shading_table_size += size;
		e->addr = m_ShadingInfo[index - 1].addr + m_ShadingInfo[index - 1].size;
	}
	e->side = side;
	e->resolution = resolution;
	e->color = color;
	e->freq = 0;
	e->size = size;
}

/* Every match overwrites the outputs, so the last matching entry wins. */
static int kez_find_sh_tbl(u8 side, u16 resolution, u8 color, int freq, u32 *addr, u32 *size)
{
	int i, found = 0;

	for (i = 0; i < SHADING_INFO_NUM; i++) {
		const struct kez_shading_info *e = &m_ShadingInfo[i];

		if (e->side != side || e->resolution != resolution || e->color != color)
			continue;
		if (freq >= 0 && e->freq != freq)
			continue;
		*addr = e->addr;
		*size = e->size;
		found = 1;
	}
	return found;
}

void kezbsp_get_sh_tbl(u8 side, u16 resolution, u8 color, u8 freq, u32 *addr, u32 *size)
{
	if (kez_find_sh_tbl(side, resolution, color, freq, addr, size))
		return;
	printk(KERN_INFO "f:error-kezbsp_get_sh_tbl(side=%d,resolution=%d,color=%d,freq=%d) fail, "
	       "try to get different Freq table\n", side, resolution, color, freq);
	if (kez_find_sh_tbl(side, resolution, color, -1, addr, size))
		return;
	printk(KERN_INFO "f:error-Can't find different Freq table, Please add shading table for "
	       "above setting\n");
}
EXPORT_SYMBOL(kezbsp_get_sh_tbl);

/* Entry i is 2^31 / (0x8000 + i) cut to 16 bits, entry 0 the largest value. */
static void kez_write_reciprocal_table(void)
{
	u16 *inv = (u16 *)(image_buf + KEZ_SH_INV_AREA);
	u32 i;

	inv[0] = 0xFFFF;
	for (i = 1; i < KEZ_SH_INV_ENTRIES; i++)
		inv[i] = (u16)(0x80000000u / (0x8000u + i));
}

/*
 * Each area is checked at its default place; an area that would reach the next 4-MiB
 * boundary of physical memory moves up by one area, and every later area with it.
 */
static void kez_place_reference_areas(void)
{
	u32 k, j, d;

	for (k = 0; k < KEZ_SHA_AREAS; k++)
		m_Shading_addr[k] = KEZ_SH_REF_AREA + k * KEZ_SH_AREA_SIZE;
	for (k = 0; k < KEZ_SHA_AREAS; k++) {
		d = KEZ_SH_REF_AREA + k * KEZ_SH_AREA_SIZE;
		if (((iPhysAddr + d) & KEZ_SH_BOUNDARY_MASK) < KEZ_SH_LAST_SAFE)
			continue;
		printk(KERN_INFO "f:error-\x1b[31mTemp32_0 = :%x!!!\x1b[0m\n", iPhysAddr);
		printk(KERN_INFO "f:error-\x1b[31mSPA %s data will across the boundary!!!\x1b[0m\n",
		       kez_ref_area_names[k]);
		printk(KERN_INFO "f:error-\x1b[31mSPA %s data + 64k = :%x!!!\x1b[0m\n",
		       kez_ref_area_names[k], iPhysAddr + d + KEZ_SH_AREA_SIZE);
		for (j = k; j < KEZ_SHA_AREAS; j++)
			m_Shading_addr[j] += KEZ_SH_AREA_SIZE;
	}
	printk("\x1b[32mSPA addr check pass!!!\x1b[0m\n");
}

void kezbsp_HW_SHADING_INIT(void)
{
	u32 i;

	kez_write_reciprocal_table();
	asic_reg_write32(SH_REG(SE_INV), KEZ_DRAM_WORD(KEZ_SH_INV_AREA));
	(void)asic_reg_read32(SH_REG(SE_INV));
	asic_reg_w(SH_REG(SE_JOB_CTRL), SE_JOB_PRE_CLEAR, 0);

	for (i = 0; i < ARRAY_SIZE(kez_builtin_tables); i++)
		kezbsp_add_sh_tbl(i, kez_builtin_tables[i].side, kez_builtin_tables[i].resolution,
				  kez_builtin_tables[i].color, kez_builtin_tables[i].size);

	kez_place_reference_areas();

	asic_reg_write32(SH_REG(SE_BK), KEZ_DRAM_WORD(m_Shading_addr[KEZ_SHA_TOP_BK]));
	asic_reg_write32(SH_REG(SE_GY), KEZ_DRAM_WORD(m_Shading_addr[KEZ_SHA_TOP_GY]));
	asic_reg_write32(SH_REG(SE_WH), KEZ_DRAM_WORD(m_Shading_addr[KEZ_SHA_TOP_WH]));
	asic_reg_write32(SH_REG(SE_BTN_DEST), KEZ_DRAM_WORD(m_Shading_addr[KEZ_SHA_BTN_BK]));
	asic_reg_write32(SH_REG(SE_GYBK), KEZ_DRAM_WORD(KEZ_SH_TOP_GYBK));
	asic_reg_write32(SH_REG(SE_WHBK), KEZ_DRAM_WORD(KEZ_SH_TOP_WHBK));
}

/* A table longer than what the driver counts as the SRAM's capacity never lives there. */
void kez_imagepipe_copy_shading_table(u8 side)
{
	void __iomem *sram = side == 0 ? TOP_SHADING_TABLE_BASE : BOTTOM_SHADING_TABLE_BASE;
	u32 *dest = (u32 *)(side == 0 ? shading_addr : shading_addr_bottom);
	u32 words = side == 0 ? shading_dw_len : shading_dw_len_bottom;
	u32 i;

	if (words > iHW_SHADING_SRAM_SIZE)
		return;
	asic_reg_write32(SH_REG(SE_JOB_CTRL), (u32)side << 12);
	ip_field(0x000, 0x30, 1);
	for (i = 0; i < words; i++)
		dest[i] = asic_reg_read32(sram + 4 * i);
}

/* ==========================================================================================
 * Commands 23, 25, 69, 70
 * ========================================================================================== */

void kezbsp_SetShadingTableCorrect(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u16 value;
	int i;

	if (get_user(value, (u16 __user *)arg))
		return;
	ShadingTableCheckERROR = value;
	for (i = 0; i < 4; i++)
		printk(KERN_INFO "f:error-ShadingTableCheckERROR = %d\n", ShadingTableCheckERROR);
}

void kezbsp_get_shading_addr(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_give_record(arg, m_Shading_addr, KEZ_SHA_AREAS * sizeof(u32));
}

void kezbsp_get_aggr_bottom(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_give_record(arg, p_aGGR_BOTTOM, sizeof(p_aGGR_BOTTOM));
}

void kezbsp_get_aggr_top(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_give_record(arg, p_aGGR_TOP, sizeof(p_aGGR_TOP));
}
