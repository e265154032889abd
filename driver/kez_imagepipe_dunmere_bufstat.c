/*
 * The engine's FIFO and free-space counters as the feed and the supervisor read them while a
 * scan runs. The counters change under the reads, so a result counts only when two successive
 * reads agree; an engine whose counter never settles is answered, after KEZ_AGREE_PAIRS pairs,
 * with "no room" or "busy", which holds the feed instead of spinning in the tasklet or timer.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

#define KEZ_AGREE_PAIRS 16

/* Pages the engine was given: sheets fed, both sides of each in the duplex modes. */
static u32 kez_pages_fed(void)
{
	return MODE_IS(4, 7, 12) ? 2 * iPageIndexNumberInMotorCount : iPageIndexNumberInMotorCount;
}

static u32 kez_buf4_pages_out(void)
{
	return asic_reg_r(IP_REG(0x574), 0x3FF00000);
}

u8 kezbsp_checkBuf4FIFOSize(u32 n)
{
	u32 pages = kez_pages_fed();

	if (n + kez_buf4_pages_out() >= pages)
		return 0;
	return n + kez_buf4_pages_out() < pages % 1024 ? 1 : 0;
}

u8 kezbsp_checkBuf4FIFOStatus(u32 n)
{
	int pair;

	for (pair = 0; pair < KEZ_AGREE_PAIRS; pair++) {
		u8 a = kezbsp_checkBuf4FIFOSize(n);

		if (a == kezbsp_checkBuf4FIFOSize(n))
			return a;
	}
	printk(KERN_INFO "f:warning-buffer 4 page count did not settle in %d pairs of reads, "
	       "taken as busy\n", KEZ_AGREE_PAIRS);
	return 1;
}

/* Whether the free units under mask of +0x578 reach n, by two reads that agree. */
static u8 kez_free_units_at_least(u32 mask, u32 n, const char *which)
{
	int pair;

	for (pair = 0; pair < KEZ_AGREE_PAIRS; pair++) {
		u8 a = asic_reg_r(IP_REG(0x578), mask) >= n;

		if (a == (asic_reg_r(IP_REG(0x578), mask) >= n))
			return a;
	}
	printk(KERN_INFO "f:warning-%s free space did not settle in %d pairs of reads, "
	       "taken as no room\n", which, KEZ_AGREE_PAIRS);
	return 0;
}

u8 kezbsp_checkDRBufferFreeSpace(u32 n)
{
	return kez_free_units_at_least(0x3F0000, n, "data-rearrange output");
}

u8 kezbsp_checkUSBBufferFreeSpace(u32 n)
{
	return kez_free_units_at_least(0xFFF8000, n, "USB output");
}

/* Pages held in buffer 3: pages fed less the engine's page pointer, which wraps at 64. */
u16 kezbsp_getBuf3UsedFIFOSize(void)
{
	u32 pages = kez_pages_fed();

	if (pages == 0)
		return 0;
	PreCurp = RegCurP;
	RegCurP = asic_reg_r(IP_REG(0x518), 0x3F000000);
	if (PreCurp > RegCurP)
		RingValueForCurP++;
	RealCurP = (u16)(RegCurP + 64 * RingValueForCurP);
	return (u16)(pages - RealCurP);
}
