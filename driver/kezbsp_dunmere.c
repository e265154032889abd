/*
 * kezbspOK board file: module and platform device, probe with its unwinding, the engine's
 * clocks and base initialisation, suspend and resume, and the power and identification
 * commands.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/init.h>
#include <linux/fs.h>
#include <linux/io.h>
#include <linux/ioport.h>
#include <linux/interrupt.h>
#include <linux/platform_device.h>
#include <linux/slab.h>
#include <linux/delay.h>
#include <linux/uaccess.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"

/* Brings the scan engine up, takes it through sleep and wakeup, and answers a few user commands.
   Probe builds its state in stages: character device, mappings, proc files, interrupts and zeroed
   records, then clocks, base addresses and the command table; the fail labels undo these stages in
   nearly the reverse order. The table arrays drive both the building and the undoing, so a counter
   of finished entries is enough to unwind. Resume and the wakeup command run the same hardware
   helpers again, but keep the mappings, handlers and records from probe. iPhysAddr has to be set
   before the base addresses are programmed. */
u32 iPhysAddr;
u8 HSysclk;
u8 SLEEP_FLAG;
u8 CommandSource;
/* Set by kezbsp_IMAGE_PIPELINE_BASE_INIT to the same word address that it writes to pipeline
   register 0x54C. */
u32 iPageInfoWordAddr;

/* This pointer and the ones below it are filled by probe through kez_records with zeroed memory.
   They are NULL before that, and NULL again after a probe that failed. */
ScanParam *m_ScanInfo;
struct kez_scale_info *m_ScaleInfo;
u8 *m_BGSegmentInfo;
u8 *m_SHEdgeInfo;
u8 *pMultiPickDetectInfo;
u32 *m_Shading_addr;
BlockImageStatus *m_KVCBlockImageStatusTop;
u8 *m_AutoModeImageInfoTop;
u8 *m_AutoModeImageInfoBottom;
u8 *m_PageInfoTop_V2;
u8 *m_PageInfoTop_V3;
struct ScanGoPara *pScanGoPara;
struct MotorDDInfo *pMotorDDInfo;

/* ==========================================================================================
 * Platform device and driver
 * ========================================================================================== */

static struct resource kezbsp_resources[] = {
	{ .start = 0x99402000, .end = 0x99402FFF, .flags = IORESOURCE_MEM },
	{ .start = 0x99403000, .end = 0x99403FFF, .flags = IORESOURCE_MEM },
	{ .start = 0x99460000, .end = 0x9946FFFF, .flags = IORESOURCE_MEM },
	{ .start = 0x98200000, .end = 0x98200500, .flags = IORESOURCE_MEM },
	{ .start = 0x90600000, .end = 0x90600200, .flags = IORESOURCE_MEM },
};

/* The name has to equal the one in kezbsp_device_driver, since that is how the platform bus pairs
   the two. An id of -1 means a single instance, so no number is appended to the device name. */
struct platform_device kezbsp_device = {
	.name = "kezbsp_device",
	.id = -1,
	.num_resources = ARRAY_SIZE(kezbsp_resources),
	.resource = kezbsp_resources,
};
EXPORT_SYMBOL(kezbsp_device);

/* The eight fixed windows, claimed and mapped in this order. */
static const struct {
	u32 phys;
	u32 size;
	const char *name;
	/* Address of the global pointer that receives the mapping; kezbsp_unmap_windows sets that
	   pointer back to NULL. */
	void __iomem **base;
} kez_windows[] = {
	{ IMAGE_PIPELINE_PHYS, IMAGE_PIPELINE_SIZE, "KEZ_IMAGE_PIPELINE", &IMAGE_PIPELINE_BASE },
	{ SCAN_FLOW_CONTROL_PHYS, SCAN_FLOW_CONTROL_SIZE, "KEZ_SCAN_FLOW_CONTROL",
	  &SCAN_FLOW_CONTROL_BASE },
	{ DELAY_CHAIN_PHYS, DELAY_CHAIN_SIZE, "KEZ_DELAY_CHAIN", &DELAY_CHAIN_BASE },
	{ SHADING_ENGINE_REGISTER_PHYS, SHADING_ENGINE_REGISTER_SIZE,
	  "KEZ_SHADING_ENGINE_REGISTER_TOP", &SHADING_ENGINE_REGISTER_BASE },
	{ TOP_SHADING_TABLE_PHYS, TOP_SHADING_TABLE_SIZE, "KEZ_SHADING_TABLE_TOP",
	  &TOP_SHADING_TABLE_BASE },
	{ BOTTOM_SHADING_TABLE_PHYS, BOTTOM_SHADING_TABLE_SIZE, "KEZ_SHADING_TABLE_BOTTOM",
	  &BOTTOM_SHADING_TABLE_BASE },
	{ SCU_REG_PHYS, SCU_REG_SIZE, "KEZ_SCU_BASE", &SCU_REG_BASE },
	{ OTG210_REG_PHYS, OTG210_REG_SIZE, "KEZ_OTG210_BASE", &OTG210_REG_BASE },
};

/* The three interrupt lines, requested in this order. */
static const struct {
	unsigned int irq;
	irq_handler_t handler;
	const char *name;
} kez_irqs[] = {
	{ KEZ_IRQ_SENSOR, kezbsp_SENSOR_Intr_handler, "SENSOR" },
	{ KEZ_IRQ_MOTOR, kezbsp_MOTOR_Intr_handler, "MOTOR" },
	{ KEZ_IRQ_IMAGE, kezbsp_IMAGE_Intr_handler, "IMAGE" },
};

/* The records kept for the life of the module, with their sizes. */
static const struct {
	/* Address of the global pointer to fill, cast to void ** so that one loop can allocate and
	   free records of different types. */
	void **record;
	size_t size;
} kez_records[] = {
	{ (void **)&m_ScanInfo, sizeof(ScanParam) },
	{ (void **)&m_ScaleInfo, sizeof(struct kez_scale_info) },
	{ (void **)&m_BGSegmentInfo, KEZ_BGSEGMENT_SIZE },
	{ (void **)&m_SHEdgeInfo, KEZ_SHEDGE_SIZE },
	{ (void **)&pMultiPickDetectInfo, KEZ_MULTIPICK_SIZE },
	{ (void **)&m_Shading_addr, 6 * sizeof(u32) },
	{ (void **)&m_KVCBlockImageStatusTop, sizeof(BlockImageStatus) },
	{ (void **)&m_AutoModeImageInfoTop, KEZ_AUTOMODE_ENTRY_SIZE },
	{ (void **)&m_AutoModeImageInfoBottom, KEZ_AUTOMODE_ENTRY_SIZE },
	{ (void **)&m_PageInfoTop_V2, KEZ_PAGEINFO_COPY_SIZE },
	{ (void **)&m_PageInfoTop_V3, KEZ_PAGEINFO_COPY_SIZE },
	{ (void **)&pScanGoPara, sizeof(struct ScanGoPara) },
	{ (void **)&pMotorDDInfo, sizeof(struct MotorDDInfo) },
};

/* count is the number of records allocated so far, so a probe that stops at entry 5 frees entries
   4 down to 0. Setting the pointers to NULL keeps stale addresses out of the globals. */
static void kezbsp_free_records(size_t count)
{
	while (count-- > 0) {
		kfree(*kez_records[count].record);
		*kez_records[count].record = NULL;
	}
}

/*
 * Which fixed windows probe claimed. A claim can fail where the window overlaps a resource of
 * the module's own platform device without lying inside it (the system control unit's window
 * is larger than the device's resource): the window is then mapped unclaimed, and only the
 * claimed ones are released.
 */
static u8 kez_window_claimed[ARRAY_SIZE(kez_windows)];

/* Undoes the first count windows, last one first. A window whose mapping failed must not be
   counted, because kezbsp_map_window has already given its claim back. */
static void kezbsp_unmap_windows(size_t count)
{
	while (count-- > 0) {
		iounmap(*kez_windows[count].base);
		if (kez_window_claimed[count])
			release_mem_region(kez_windows[count].phys, kez_windows[count].size);
		kez_window_claimed[count] = 0;
		*kez_windows[count].base = NULL;
	}
}

/* Claims and maps fixed window i; returns -ENOMEM when it cannot be mapped. */
static int kezbsp_map_window(size_t i)
{
	void __iomem *map;

	/* A failed claim is no error here: the flag merely remembers whether there is a region to
	   release later. */
	kez_window_claimed[i] = request_mem_region(kez_windows[i].phys, kez_windows[i].size,
						   kez_windows[i].name) != NULL;
	if (!kez_window_claimed[i])
		printk(KERN_INFO "f:warning-%s 0x%08x is in use, mapped without a claim\n",
		       kez_windows[i].name, kez_windows[i].phys);
	map = ioremap_nocache(kez_windows[i].phys, kez_windows[i].size);
	if (!map) {
		/* The caller's counter does not include window i yet, so its claim has to be dropped here
		   or it would stay held after probe fails. */
		if (kez_window_claimed[i])
			release_mem_region(kez_windows[i].phys, kez_windows[i].size);
		kez_window_claimed[i] = 0;
		return -ENOMEM;
	}
	*kez_windows[i].base = map;
	return 0;
}

static void kezbsp_unmap_ioregs(void)
{
	while (gIORegCnt > 0) {
		/* The count goes down before the entry is unmapped, which makes it the index of the last
		   valid entry and leaves it at 0 at the end. The mmap handler searches gioregs up to this
		   count. */
		gIORegCnt--;
		iounmap(gioregs[gIORegCnt].mapping);
		gioregs[gIORegCnt].mapping = NULL;
	}
}

/* ==========================================================================================
 * Interrupt controller, JPEG block, PLLs, engine base initialisation
 * ========================================================================================== */

static void kez_intc_set(u32 off, u32 bits)
{
	asic_reg_write32(INTC_REG(off), asic_reg_read32(INTC_REG(off)) | bits);
}

static void kez_intc_clear(u32 off, u32 bits)
{
	asic_reg_write32(INTC_REG(off), asic_reg_read32(INTC_REG(off)) & ~bits);
}

/* Edge-triggered lines, any latched request cleared, all three masked. */
void kezbsp_soc_intc_setup(void)
{
	kez_intc_set(INTC_TRIGGER_MODE, KEZ_IRQ_BITS_ALL);
	kez_intc_set(INTC_TRIGGER_LEVEL, KEZ_IRQ_BITS_ALL);
	/* Clearing comes after the trigger mode and level are set, so a request latched by that change
	   is dropped as well. */
	kez_intc_set(INTC_CLEAR, KEZ_IRQ_BITS_ALL);
	kez_intc_clear(INTC_ENABLE, KEZ_IRQ_BITS_ALL);
}

void kezbsp_reset_JPEG_ip(void)
{
	/* Holds bit 10 low for 10 ms and then raises it again. The msleep means that callers must be
	   able to sleep. */
	asic_reg_w(SCU_REG(0x360), 0x400, 0);
	msleep(10);
	asic_reg_w(SCU_REG(0x360), 0x400, 1);
}

/* Writes a whole SCU register and prints its read-back. */
static void kez_scu_write_show(u32 off, u32 value)
{
	asic_reg_write32(SCU_REG(off), value);
	printk("SCU 0x%X: %x\n", off, asic_reg_read32(SCU_REG(off)));
}

/* Programs the PLL registers in a fixed sequence, then reads two engine registers as a check. The
   register windows must be mapped first, and because of the msleep the caller must be able to
   sleep. */
void kezbsp_set_pll23_init(void)
{
	asic_reg_write32(SCU_REG(0x310), 0x80003911);
	asic_reg_w(SCU_REG(0x36C), 0x1, 1);
	printk("SCU 0x36C: %x\n", asic_reg_read32(SCU_REG(0x36C)));
	kez_scu_write_show(0x304, 0x000A70BF);
	kez_scu_write_show(0x308, 0x0030000A);
	kez_scu_write_show(0x30C, 0x80000179);
	/* Three writes that differ just in bits 25 and 24: 0x66 sets bit 25, 0x65 swaps it for bit 24,
	   and 0x64 clears both after 10 ms. The final value also takes back bit 25, which
	   kezbsp_device_suspend_set had set. */
	kez_scu_write_show(0x300, 0x66000021);
	kez_scu_write_show(0x300, 0x65000021);
	msleep(10);
	kez_scu_write_show(0x300, 0x64000021);
	/* A wrong version or a PLL that is not ready is just logged. The function returns nothing, so
	   probe and wakeup carry on in either case. */
	if (asic_reg_read32(SF_REG(SF_KEZ_VERSION)) == KEZ_EXPECTED_VERSION)
		printk("Get KEZ Version Correct\n");
	else
		printk(KERN_INFO "f:error-Get KEZ Version Fail\n");
	if (asic_reg_r(IP_REG(0x2CC), 0x400000))
		printk("PLL3 READY\n");
	else
		printk(KERN_INFO "f:error-PLL3 NOT READY\n");
	/* Prints a constant, not a measured clock; kezbsp_SetPll2 stores the same 120 in HSysclk. */
	printk("H_SYS_CLK = %d\n", 120);
}

/* DMA address registers of the pipeline that get the USB buffer as a safe default, and the
 * length fields between them; value KEZ_DMA_DEFAULT stands for that address. */
#define KEZ_DMA_DEFAULT 0xFFFFFFFFu
static const struct {
	u16 off;
	u32 mask;
	/* The marker KEZ_DMA_DEFAULT cannot clash with a real field value, since the widest mask in
	   the table has 30 bits. */
	u32 value;
} kez_dma_defaults[] = {
	{ 0x5B4, 0x3FFFFFFF, KEZ_DMA_DEFAULT },
	{ 0x1F0, 0x3FFFFFFF, KEZ_DMA_DEFAULT },
	{ 0x1F4, 0xFFFFF, 2 },
	{ 0x3F0, 0x3FFFFFFF, KEZ_DMA_DEFAULT },
	{ 0x440, 0x3FFFFFFF, KEZ_DMA_DEFAULT },
	{ 0x444, 0x7FFFF, 2 },
	{ 0x448, 0xFFFF, 0x80 },
	{ 0x51C, 0x3FFFFFFF, KEZ_DMA_DEFAULT },
	{ 0x520, 0xFFFFF, 2 },
	{ 0x550, 0x3FFFFFFF, KEZ_DMA_DEFAULT },
};

/* Needs iPhysAddr and the mapped windows. It sets the globals that describe the buffer as well as
   the registers, so both agree again after each wakeup. */
void kezbsp_IMAGE_PIPELINE_BASE_INIT(void)
{
	u32 usb = KEZ_DRAM_WORD(0x800000);
	u32 off;
	size_t i;

	iPageInfoWordAddr = KEZ_DRAM_WORD(KEZ_PAGEINFO_AREA);
	asic_reg_w(IP_REG(0x54C), 0x3FFFFFFF, iPageInfoWordAddr);
	/* The shift by 18 combines two steps: 2 bits turn a byte address into a word address, and 16
	   more account for the field starting at bit 16. For 0x81000000 the value is 0x2040, which at
	   bit 16 reads 0x20400000, the word address. Address bits below 256 KiB are lost, so the area
	   has to be aligned to that. */
	asic_reg_w(IP_REG(0x558), 0x3FFF0000, (iPhysAddr + KEZ_ED_WORK_AREA) >> 18);

	/* These numbers depend on each other and must change together: 4 blocks of 128 KiB make a bank
	   of 0x80000 bytes, 10 banks make 0x500000, and from 0x800000 that ends at 0xD00000. The
	   registers at 0x540 to 0x548 repeat the start and the end as literals. */
	iImgBk4n128kByteInBank = 4;
	iImgBk4OneBankByteNum = 4u << 17;
	iImgBk4BankIndexNum = 10;
	iBuf5BaseAddr = 0x800000;
	iBuf5Size = 10 * 0x80000;
	iBuf5EndAddr = 0xD00000;
	/* This is the plain offset, not a word address; command 52 hands it to user space. */
	IMAGE_USB_BUFFER_STARTADDR = 0x800000;

	asic_reg_w(IP_REG(0x540), 0x3FFFFFFF, usb);
	asic_reg_w(IP_REG(0x544), 0x3FFFFFFF, KEZ_DRAM_WORD(0xD00000));
	asic_reg_w(IP_REG(0x548), 0x3FFFFFFF, KEZ_DRAM_WORD(0xD00000));

	/* Twelve consecutive registers, 0x04C to 0x078, with the next loop covering the same range
	   0x200 higher. All are pointed at the USB buffer until other code gives them a real target. */
	for (off = 0x04C; off <= 0x078; off += 4)
		asic_reg_w(IP_REG(off), 0x3FFFFFFF, usb);
	for (off = 0x24C; off <= 0x278; off += 4)
		asic_reg_w(IP_REG(off), 0x3FFFFFFF, usb);
	asic_reg_w(IP_REG(0x5B0), 0x3FFFFFFF, usb);
	for (i = 0; i < ARRAY_SIZE(kez_dma_defaults); i++)
		asic_reg_w(IP_REG(kez_dma_defaults[i].off), kez_dma_defaults[i].mask,
			   kez_dma_defaults[i].value == KEZ_DMA_DEFAULT ? usb : kez_dma_defaults[i].value);

	/* The five start offsets lie 0x180000, 0x180000, 0x20000 and 0x20000 apart, and the last stays
	   below the USB buffer at 0x800000. Moving one changes the room left for its neighbour. */
	asic_reg_write32(SH_REG(0x110), KEZ_DRAM_WORD(0x2D6000));
	asic_reg_write32(SH_REG(0x12C), KEZ_DRAM_WORD(0x456000));
	asic_reg_write32(SH_REG(0x000), KEZ_DRAM_WORD(0x5D6000));
	asic_reg_write32(SH_REG(0x024), KEZ_DRAM_WORD(0x5F6000));
	asic_reg_write32(SH_REG(0x010), KEZ_DRAM_WORD(0x616000));
}

/* ==========================================================================================
 * Probe, remove, suspend, resume
 * ========================================================================================== */

static int prob_kez_scan_engine(struct platform_device *pdev)
{
	struct resource *res;
	size_t windows = 0, irqs = 0, records = 0;
	int procs, ret;

	gIORegCnt = 0;
	/* The device number exists from here on, but pCmdFunc stays NULL until KezCmdFuncInit, and
	   until then the ioctl entry calls no command and just answers 1. */
	ret = register_chrdev(KEZ_SCAN_ENGINE_MAJOR, KEZ_SCAN_ENGINE_NAME, &kez_scan_engine_fops);
	if (ret < 0)
		return ret;

	/* gIORegCnt serves as both resource index and number of mapped entries. It grows only after a
	   mapping succeeded, so the failure path unmaps exactly what exists. */
	while (gIORegCnt < KEZ_MAX_IOREGS &&
	       (res = platform_get_resource(pdev, IORESOURCE_MEM, gIORegCnt)) != NULL) {
		void __iomem *map = ioremap(res->start, res->end - res->start);

		if (!map) {
			ret = -ENOMEM;
			goto fail_ioregs;
		}
		gioregs[gIORegCnt].start = (u32)res->start;
		gioregs[gIORegCnt].end = (u32)res->end;
		gioregs[gIORegCnt].mapping = map;
		gIORegCnt++;
	}

	procs = kez_scan_engine_proc_create();
	if (procs != KEZ_PROC_FILES) {
		ret = -ENOMEM;
		goto fail_proc;
	}

	for (windows = 0; windows < ARRAY_SIZE(kez_windows); windows++) {
		ret = kezbsp_map_window(windows);
		if (ret)
			goto fail_windows;
	}

	/* The lines are masked and the tasklet is initialised before the handlers are requested, so no
	   handler can meet a tasklet that is not set up. */
	kezbsp_soc_intc_setup();
	tasklet_init(&ScanTasklet, Scan_tasklet, 0);

	for (irqs = 0; irqs < ARRAY_SIZE(kez_irqs); irqs++) {
		/* With no thread function the handler does its work in hard interrupt context. The NULL
		   cookie is allowed because the lines are not shared, and free_irq has to pass the same
		   NULL. */
		ret = request_threaded_irq(kez_irqs[irqs].irq, kez_irqs[irqs].handler, NULL, 0,
					   kez_irqs[irqs].name, NULL);
		if (ret)
			goto fail_irqs;
	}

	/* Turns the kernel address of the image buffer into the address the engine uses. The 32-bit
	   sum is meant to wrap: 0x80000000 + 0x81000000 gives 0x01000000. */
	iPhysAddr = (u32)(unsigned long)image_buf + 0x81000000u;
	for (records = 0; records < ARRAY_SIZE(kez_records); records++) {
		*kez_records[records].record = kzalloc(kez_records[records].size, GFP_KERNEL);
		if (!*kez_records[records].record) {
			ret = -ENOMEM;
			goto fail_records;
		}
	}

	kezbsp_reset_JPEG_ip();
	kezbsp_set_pll23_init();
	kezbsp_IMAGE_PIPELINE_BASE_INIT();
	kezbsp_HW_SHADING_INIT();
	/* Last step that can fail. By now records holds the full table size, so the jump to
	   fail_records frees the whole set. */
	ret = KezCmdFuncInit();
	if (ret)
		goto fail_records;
	kez_imagepipe_write_gamma_table();
	return 0;

/* The labels fall through, each undoing one stage. The counters start at 0 and stop at the entry
   that failed, so that entry is not undone. */
fail_records:
	kezbsp_free_records(records);
fail_irqs:
	while (irqs-- > 0)
		free_irq(kez_irqs[irqs].irq, NULL);
	/* Runs after free_irq, which waits for running handlers, so they can no longer schedule the
	   tasklet while it is being killed. */
	tasklet_kill(&ScanTasklet);
fail_windows:
	kezbsp_unmap_windows(windows);
	procs = KEZ_PROC_FILES;
fail_proc:
	/* A jump straight to fail_proc carries the result of the incomplete creation, so the removal
	   gets that number and not the full one. */
	kez_scan_engine_proc_remove(procs);
fail_ioregs:
	kezbsp_unmap_ioregs();
	unregister_chrdev(KEZ_SCAN_ENGINE_MAJOR, KEZ_SCAN_ENGINE_NAME);
	printk(KERN_INFO "f:error-kezbsp probe failed (%d)\n", ret);
	return ret;
}

static int kezbsp_device_remove(struct platform_device *pdev)
{
	printk(KERN_INFO "f:error-Un-handled kezbsp_device_remove was called\n");
	return 0;
}

#ifdef KEZ_COMPAT_REMOVE_VOID
/* Wrapper for kernels whose platform remove callback returns void. */
static void kezbsp_device_remove_void(struct platform_device *pdev)
{
	kezbsp_device_remove(pdev);
}
/* Must stay below the wrapper: there the name still means the int function, while from here on it
   means the wrapper, which is what the driver structure picks up. Placed earlier, the wrapper
   would call itself. */
#define kezbsp_device_remove kezbsp_device_remove_void
#endif

/* Resets the engine and gives it 10 ms before the clock bits are cleared. Bits changed in 0x050
   and 0x080 are restored by kezbsp_wakeup_set itself; those in 0x300 and 0x310 are overwritten by
   kezbsp_set_pll23_init. */
void kezbsp_device_suspend_set(void)
{
	kez_imagepipe_FwSoftReset();
	msleep(10);
	asic_reg_w(SCU_REG(0x050), 0x10, 0);
	asic_reg_w(SCU_REG(0x080), 0x10000, 0);
	asic_reg_w(SCU_REG(0x080), 0x20000, 0);
	asic_reg_w(SCU_REG(0x300), 0x2000000, 1);
	asic_reg_w(SCU_REG(0x310), 0x1, 0);
}

/* Ungates the engine clocks and runs the whole engine initialisation again. */
void kezbsp_wakeup_set(void)
{
	/* The bits have to be set before the calls below. The two bits of 0x080 return in the opposite
	   order to suspend. */
	asic_reg_w(SCU_REG(0x050), 0x10, 1);
	asic_reg_w(SCU_REG(0x080), 0x20000, 1);
	asic_reg_w(SCU_REG(0x080), 0x10000, 1);
	/* Leaves the three interrupt lines masked, so waking up alone does not let interrupts through
	   again. */
	kezbsp_soc_intc_setup();
	kezbsp_reset_JPEG_ip();
	kezbsp_set_pll23_init();
	kez_imagepipe_FwSoftReset();
	kezbsp_IMAGE_PIPELINE_BASE_INIT();
	kezbsp_HW_SHADING_INIT();
}

static int kezbsp_device_suspend(struct platform_device *pdev, pm_message_t state)
{
	kezbsp_device_suspend_set();
	return 0;
}

static int kezbsp_device_resume(struct platform_device *pdev)
{
	/* Pin setup and bit 23 of 0x324 belong to a system resume only; the wakeup command calls
	   kezbsp_wakeup_set without them. */
	init_gpio_pinmux();
	asic_reg_w(SCU_REG(0x324), 0x800000, 1);
	kezbsp_wakeup_set();
	return 0;
}

struct platform_driver kezbsp_device_driver = {
	.probe = prob_kez_scan_engine,
	.remove = kezbsp_device_remove,
	.suspend = kezbsp_device_suspend,
	.resume = kezbsp_device_resume,
	.driver = {
		.name = "kezbsp_device",
		.owner = THIS_MODULE,
	},
};

static struct platform_device *kezbsp_devices[] = { &kezbsp_device };

/* The module stays loaded: it has no exit routine. */
static int __init kezbsp_init(void)
{
	/* The device is added first, so the driver finds its match as soon as it registers and probe
	   can run. */
	platform_add_devices(kezbsp_devices, ARRAY_SIZE(kezbsp_devices));
	platform_driver_register(&kezbsp_device_driver);
	return 0;
}
module_init(kezbsp_init);
MODULE_LICENSE("GPL");

/* ==========================================================================================
 * Commands: clock, power, identification, settings
 * ========================================================================================== */

void kezbsp_SetPll2(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	HSysclk = 120;
	asic_reg_w(IP_REG(0x010), 0x2, 1);
	asic_reg_w(IP_REG(0x210), 0x2, 1);
}

/* Lamp states, sleep and auto-off times: taken, but the engine acts on none of them. */
void kezbsp_AutoOffAndSleep(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u32 *times = kmalloc(4 * sizeof(u32), GFP_KERNEL);

	if (!times)
		return;
	/* The copied values are thrown away; the copy merely decides whether DCM_GEN_LE is called,
	   which does not happen when the user address is bad. */
	if (copy_from_user(times, (const void __user *)arg, 4 * sizeof(u32)) == 0)
		DCM_GEN_LE(0, 1);
	kfree(times);
}

void kezbsp_CmdSourceSetting(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	/* Only the low byte counts: 0x100 is stored as 0 and reported as USB. Values above 2 are
	   stored unchanged and share the last message. */
	CommandSource = (u8)arg;
	switch (CommandSource) {
	case 0:
		printk("--USB_COMMAND USB_COMMAND USB_COMMAND--");
		break;
	case 1:
		printk("--NETWORK_COMMAND NETWORK_COMMAND NETWORK_COMMAND--");
		break;
	case 2:
		printk("--OP_COMMAND OP_COMMAND OP_COMMAND--");
		break;
	default:
		printk("--SPECIAL_COMMAND SPECIAL_COMMAND SPECIAL_COMMAND--");
		break;
	}
}

void kezbsp_FwSoftReset(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	/* The flags are cleared before the reset so that an event from the aborted scan does not wake
	   a later waiter. For poll this means that it blocks until a new image-path event. */
	WRITE_ONCE(SCAN_queue_wakeup_flag, 0);
	WRITE_ONCE(TIMEOUT_queue_wakeup_flag, 0);
	WRITE_ONCE(Dx_queue_wakeup_flag, 0);
	WRITE_ONCE(SHADING_queue_wakeup_flag, 0);
	kez_imagepipe_FwSoftReset();
}

void kezbsp_UserSpaceInitDone(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	printk(KERN_INFO "f:finish-userspace_init_done=1\n");
	init_done = 1;
}

void kezbsp_GetKezMark(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, asic_reg_read32(SF_REG(SF_KEZ_MARK)));
}

void kezbsp_GetKezFpgaVersion(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, asic_reg_read32(SF_REG(SF_KEZ_VERSION)));
}

void kezbsp_SetBeforeSleep(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	printk("kezbsp_SetBeforeSleep was called\n");
	/* Sleep sets the flag and resets the engine but leaves the clocks running, whereas standby
	   goes through kezbsp_device_suspend_set and does not touch the flag. */
	WRITE_ONCE(SLEEP_FLAG, 1);
	kez_imagepipe_FwSoftReset();
}

void kezbsp_SetAfterWakeup(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	printk("kezbsp_SetAfterWakeup was called\n");
	WRITE_ONCE(SLEEP_FLAG, 0);
}

void kezbsp_SetBeforeStandby(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kezbsp_device_suspend_set();
}

void kezbsp_SetBeforeWakeup(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	printk("kezbsp_SetBeforeWakeup was called\n");
	kezbsp_wakeup_set();
}
