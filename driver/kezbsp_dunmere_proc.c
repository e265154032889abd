/*
 * The twenty read-only /proc files: register dumps of the scan-flow, image-pipeline and
 * shading-engine windows, and the image buffer plan with the shading areas.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/fs.h>
#include <linux/proc_fs.h>
#include <linux/seq_file.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"

/* ==========================================================================================
 * Register dumps
 * ========================================================================================== */

/* One line per register from first to last (both included), with its mapped address (the
 * target's kernel addresses are 32 bits wide). */
static void kez_proc_dump(struct seq_file *m, void __iomem *base, u32 first, u32 last,
			  const char *fmt)
{
	u32 off;

	for (off = first; off <= last; off += 4)
		seq_printf(m, fmt, (u32)(__force unsigned long)(base + off),
			   asic_reg_read32(base + off));
}

#define KEZ_FMT_ADDR   "KEZ_ADDR(0x%08x) = 0x%08x\n"
#define KEZ_FMT_TOP    "KEZ_TOP_IMAGE_ADDR(0x%03x) = 0x%08x\n"
#define KEZ_FMT_BOTTOM "KEZ_BOTTOM_IMAGE_ADDR(0x%03x) = 0x%08x\n"

/* A show routine that dumps one range of one window and ends with an empty line. */
#define KEZ_PROC_DUMP(name, base, first, last, fmt) \
	static int name(struct seq_file *m, void *v) \
	{ \
		kez_proc_dump(m, (base), (first), (last), (fmt)); \
		seq_puts(m, "\n"); \
		return 0; \
	}

KEZ_PROC_DUMP(motor1_kez_scan_engine_read_proc, SCAN_FLOW_CONTROL_BASE, 0x004, 0x0D4, KEZ_FMT_ADDR)
KEZ_PROC_DUMP(motor2_kez_scan_engine_read_proc, SCAN_FLOW_CONTROL_BASE, 0x600, 0x730, KEZ_FMT_ADDR)
KEZ_PROC_DUMP(kez_scan_engine_read_proc_1, SCAN_FLOW_CONTROL_BASE, 0x100, 0x1F4, KEZ_FMT_ADDR)
KEZ_PROC_DUMP(kez_scan_engine_read_proc_2, SCAN_FLOW_CONTROL_BASE, 0x1F8, 0x2FC, KEZ_FMT_ADDR)
KEZ_PROC_DUMP(kez_scan_engine_read_proc_3, SCAN_FLOW_CONTROL_BASE, 0x300, 0x384, KEZ_FMT_ADDR)
KEZ_PROC_DUMP(kez_scan_engine_read_proc_4, SCAN_FLOW_CONTROL_BASE, 0x400, 0x548, KEZ_FMT_ADDR)
KEZ_PROC_DUMP(top_image_kez_scan_engine_read_proc_1, IMAGE_PIPELINE_BASE, 0x000, 0x0F8, KEZ_FMT_TOP)
KEZ_PROC_DUMP(top_image_kez_scan_engine_read_proc_2, IMAGE_PIPELINE_BASE, 0x0FC, 0x1FC, KEZ_FMT_TOP)
KEZ_PROC_DUMP(top_image_kez_scan_engine_read_proc_3, IMAGE_PIPELINE_BASE, 0x400, 0x4FC, KEZ_FMT_TOP)
KEZ_PROC_DUMP(top_image_kez_scan_engine_read_proc_4, IMAGE_PIPELINE_BASE, 0x500, 0x5FC, KEZ_FMT_TOP)
KEZ_PROC_DUMP(top_image_kez_scan_engine_read_proc_5, IMAGE_PIPELINE_BASE, 0x600, 0x6FC, KEZ_FMT_TOP)
KEZ_PROC_DUMP(top_image_kez_scan_engine_read_proc_6, IMAGE_PIPELINE_BASE, 0x700, 0x7FC, KEZ_FMT_TOP)
KEZ_PROC_DUMP(top_image_kez_scan_engine_read_proc_7, IMAGE_PIPELINE_BASE, 0x800, 0x8FC, KEZ_FMT_TOP)
KEZ_PROC_DUMP(bottom_image_kez_scan_engine_read_proc_1, IMAGE_PIPELINE_BASE, 0x200, 0x2F8, KEZ_FMT_BOTTOM)
KEZ_PROC_DUMP(bottom_image_kez_scan_engine_read_proc_2, IMAGE_PIPELINE_BASE, 0x2FC, 0x3FC, KEZ_FMT_BOTTOM)
KEZ_PROC_DUMP(bottom_image_kez_scan_engine_read_proc_3, IMAGE_PIPELINE_BASE, 0x900, 0x9FC, KEZ_FMT_BOTTOM)
KEZ_PROC_DUMP(bottom_image_kez_scan_engine_read_proc_4, IMAGE_PIPELINE_BASE, 0xA00, 0xAFC, KEZ_FMT_BOTTOM)

static int kez_scan_engine_read_proc_5(struct seq_file *m, void *v)
{
	kez_proc_dump(m, SCAN_FLOW_CONTROL_BASE, 0x800, 0x918, KEZ_FMT_ADDR);
	kez_proc_dump(m, SCAN_FLOW_CONTROL_BASE, SF_KEZ_MARK, SF_KEZ_VERSION, KEZ_FMT_ADDR);
	seq_puts(m, "\n");
	return 0;
}

static int kez_top_shading_addr_read(struct seq_file *m, void *v)
{
	kez_proc_dump(m, SHADING_ENGINE_REGISTER_BASE, 0x000, 0x04C, KEZ_FMT_ADDR);
	kez_proc_dump(m, SHADING_ENGINE_REGISTER_BASE, 0x100, 0x14C, KEZ_FMT_ADDR);
	seq_puts(m, "\n");
	return 0;
}

/* ==========================================================================================
 * Image buffer plan and shading areas
 * ========================================================================================== */

static const struct {
	const char *name;
	const u32 *base, *end, *size;
} kez_img_info_buffers[] = {
	{ "T1", &iBuf1BaseAddr, &iBuf1EndAddr, &iBuf1Size },
	{ "T2", &iBuf2BaseAddr, &iBuf2EndAddr, &iBuf2Size },
	{ "T3", &iBuf3BaseAddr, &iBuf3EndAddr, &iBuf3Size },
	{ "T4", &iBuf4BaseAddr, &iBuf4EndAddr, &iBuf4Size },
	{ "T5", &iBuf5BaseAddr, &iBuf5EndAddr, &iBuf5Size },
	{ "T6", &iBuf6BaseAddr, &iBuf6EndAddr, &iBuf6Size },
	{ "T7", &iBuf7BaseAddr, &iBuf7EndAddr, &iBuf7Size },
	{ "B1", &iBuf1BaseAddrBottom, &iBuf1EndAddrBottom, &iBuf1SizeBottom },
	{ "B2", &iBuf2BaseAddrBottom, &iBuf2EndAddrBottom, &iBuf2SizeBottom },
};

/* Shading area lines: a fixed image-buffer offset, or (word >= 0) a shading address word. */
static const struct {
	const char *fmt;
	u32 offset;
	int word;
} kez_img_info_top[] = {
	{ "TOP spa   = 0x%8.8x\n", 0x2D6000, -1 },
	{ "TOP bk    = 0x%8.8x\n", 0, 0 },
	{ "TOP wh    = 0x%8.8x\n", 0, 2 },
	{ "TOP wh_fb = 0x%8.8x\n", 0x266000, -1 },
	{ "TOP wh-bk = 0x%8.8x\n", 0x276000, -1 },
	{ "TOP gy-bk = 0x%8.8x\n", 0x286000, -1 },
	{ "TOP wwr   = 0x%8.8x\n", 0x2B6000, -1 },
	{ "TOP ggr   = 0x%8.8x\n", 0x5D6000, -1 },
	{ "TOP gy    = 0x%8.8x\n", 0, 1 },
	{ "TOP gnx   = 0x%8.8x\n", 0x616000, -1 },
	{ "TOP gnx2  = 0x%8.8x\n", 0x196000, -1 },
}, kez_img_info_bottom[] = {
	{ "BTN spa   = 0x%8.8x\n", 0x456000, -1 },
	{ "BTN bk    = 0x%8.8x\n", 0, 3 },
	{ "BTN wh    = 0x%8.8x\n", 0, 5 },
	{ "BTN wh-bk = 0x%8.8x\n", 0x296000, -1 },
	{ "BTN gy-bk = 0x%8.8x\n", 0x2A6000, -1 },
	{ "BTN ggr   = 0x%8.8x\n", 0x5E6000, -1 },
	{ "BTN gy    = 0x%8.8x\n", 0, 4 },
	{ "BTN gnx   = 0x%8.8x\n", 0x636000, -1 },
	{ "BTN gnx2  = 0x%8.8x\n", 0x1C6000, -1 },
	{ "sh_tbl       = 0x%8.8x\n", 0x46000, -1 },
	{ "wh-bk sh_tbl = 0x%8.8x\n", 0x136000, -1 },
	{ "gy-bk sh_tbl = 0x%8.8x\n", 0x166000, -1 },
	{ "inv       = 0x%8.8x\n", 0x656000, -1 },
};

static u32 kez_img_info_value(u32 offset, int word)
{
	if (word < 0)
		return offset;
	return m_Shading_addr ? m_Shading_addr[word] : 0;
}

static int kez_img_info_read(struct seq_file *m, void *v)
{
	u32 sh = (u32)(unsigned long)shading_addr;
	size_t i;

	for (i = 0; i < ARRAY_SIZE(kez_img_info_buffers); i++) {
		const char *n = kez_img_info_buffers[i].name;
		u32 base = *kez_img_info_buffers[i].base;
		u32 end = *kez_img_info_buffers[i].end;
		u32 size = *kez_img_info_buffers[i].size;

		seq_printf(m, "%sBaseAddr=0x%8.8x(%d), %sEndAddr=0x%8.8x(%d), %sSize=0x%8.8x(%d)\n",
			   n, base, (int)(base >> 20), n, end, (int)(end >> 20), n, size,
			   (int)((end >> 20) - (base >> 20)));
	}
	for (i = 0; i < ARRAY_SIZE(kez_img_info_top); i++)
		seq_printf(m, kez_img_info_top[i].fmt,
			   kez_img_info_value(kez_img_info_top[i].offset, kez_img_info_top[i].word));
	seq_printf(m, "TOP shading_addr = 0x%8.8x, offset=0x%8.8x\n", sh,
		   sh - (u32)(unsigned long)image_buf);
	for (i = 0; i < ARRAY_SIZE(kez_img_info_bottom); i++)
		seq_printf(m, kez_img_info_bottom[i].fmt,
			   kez_img_info_value(kez_img_info_bottom[i].offset,
					      kez_img_info_bottom[i].word));
	seq_printf(m, "TotalPage = %d\n", (int)iPageIndexNumberInMotorCount);
	seq_puts(m, "\n");
	return 0;
}

/* ==========================================================================================
 * The files
 * ========================================================================================== */

struct kez_proc_file {
	char name[25];
	int (*show)(struct seq_file *m, void *v);
};

/* In creation order; the entry with an empty name ends the walk. */
static const struct kez_proc_file kez_scan_engine_proc_files[] = {
	{ "kez_motor1_addr", motor1_kez_scan_engine_read_proc },
	{ "kez_motor2_addr", motor2_kez_scan_engine_read_proc },
	{ "kez_scan_addr1", kez_scan_engine_read_proc_1 },
	{ "kez_scan_addr2", kez_scan_engine_read_proc_2 },
	{ "kez_scan_addr3", kez_scan_engine_read_proc_3 },
	{ "kez_scan_addr4", kez_scan_engine_read_proc_4 },
	{ "kez_scan_addr5", kez_scan_engine_read_proc_5 },
	{ "kez_top1_image_addr", top_image_kez_scan_engine_read_proc_1 },
	{ "kez_top2_image_addr", top_image_kez_scan_engine_read_proc_2 },
	{ "kez_top3_image_addr", top_image_kez_scan_engine_read_proc_3 },
	{ "kez_top4_image_addr", top_image_kez_scan_engine_read_proc_4 },
	{ "kez_top5_image_addr", top_image_kez_scan_engine_read_proc_5 },
	{ "kez_top6_image_addr", top_image_kez_scan_engine_read_proc_6 },
	{ "kez_top7_image_addr", top_image_kez_scan_engine_read_proc_7 },
	{ "kez_bottom1_image_addr", bottom_image_kez_scan_engine_read_proc_1 },
	{ "kez_bottom2_image_addr", bottom_image_kez_scan_engine_read_proc_2 },
	{ "kez_bottom3_image_addr", bottom_image_kez_scan_engine_read_proc_3 },
	{ "kez_bottom4_image_addr", bottom_image_kez_scan_engine_read_proc_4 },
	{ "kez_top_shading_addr", kez_top_shading_addr_read },
	{ "kez_img_info", kez_img_info_read },
	{ "", NULL },
};

static int kez_scan_engine_proc_open(struct inode *inode, struct file *file)
{
	const struct kez_proc_file *f = PDE_DATA(inode);

	return single_open(file, f->show, NULL);
}

static const struct file_operations kez_scan_engine_proc_fops = {
	.owner = THIS_MODULE,
	.open = kez_scan_engine_proc_open,
	.read = seq_read,
	.llseek = seq_lseek,
	.release = single_release,
};

/* Creates the files in table order; returns how many exist (all of them on success). */
int kez_scan_engine_proc_create(void)
{
	int i;

	for (i = 0; kez_scan_engine_proc_files[i].name[0]; i++)
		if (!proc_create_data(kez_scan_engine_proc_files[i].name, 0444, NULL,
				      &kez_scan_engine_proc_fops,
				      (void *)&kez_scan_engine_proc_files[i]))
			break;
	return i;
}

/* Removes the first count files again. */
void kez_scan_engine_proc_remove(int count)
{
	while (count-- > 0)
		remove_proc_entry(kez_scan_engine_proc_files[count].name, NULL);
}
