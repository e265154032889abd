/*
 * Buffer water marks and free space of a running scan, checked on every 50 ms tick after the
 * block records: a buffer above its high-water mark pauses the feed, one drained to its
 * low-water mark lets the scan check restart it once the downstream buffers have room; a long
 * page whose output has no room left ends as a jam; the long-page overlay test counts the
 * lines each side has put into buffer 2.
 */
#include <linux/kernel.h>

#include "kez_imagepipe.h"

/* ==========================================================================================
 * High and low water
 * ========================================================================================== */

/* The feed is held while a high-water flag is set; the no-progress time-out is stopped. */
static void kez_water_pause(void)
{
	int line_mode = ImagePipelineTest_STARTSTOP_WITH_LINE_MODE;

	if (line_mode) {
		/* The motors stop only once the sheet has stood at the scan line for two ticks. */
		if (iNow_prescan_sensor_status != 1 || iBefore_prescan_sensor_status != 1)
			return;
		if (!asic_reg_r(SF_REG(0x18), 0x800)) {
			asic_reg_w(SF_REG(0x08), 1u << 29, 1);
			asic_reg_w(SF_REG(0x08), 1u << 28, 1);
		}
		asic_reg_w(SF_REG(0x04), 1u << 2, 1);
		MT_NEXT_STATE(0, 5);
		MT_NEXT_FORCE_STATE(0, 5);
		MT_NEXT_STATE(0, 1);
		MT_NEXT_FORCE_STATE(0, 1);
		iMotorStopflag = 1;
	}
	iJobPauseFlag = 1;
	iLowWaterFlag = 1;
	iCheckTimeOutFlag = 0;
	iTimer2Count = 0;
	iTimer2Flag = 0;
}

/* The high-water flags that must be clear before the mode's feed resumes. */
static int kez_water_drained(void)
{
	u8 top = READ_ONCE(iTopWaterFlag), bottom = READ_ONCE(iBottomWaterFlag);

	if (MODE_IS(12, 4, 7))
		return !top && !bottom;
	if (MODE_IS(8, 0, 13, 5, 3))
		return !top;
	return !bottom;
}

void DoHiLoWaterCheck(void)
{
	if (ImagePipelineTest_STARTSTOP_WITH_LINE_MODE) {
		iBefore_prescan_sensor_status = iNow_prescan_sensor_status;
		iNow_prescan_sensor_status = asic_reg_r(SF_REG(0x18), 0x400);
	}
	if ((READ_ONCE(iTopWaterFlag) || READ_ONCE(iBottomWaterFlag)) && !iLowWaterFlag &&
	    !gPLLeaveFlag && !iUsbAbortScanFlagTemp && !iUsbUnPlugScanFlag)
		kez_water_pause();

	if (!iLowWaterFlag || !kez_water_drained())
		return;
	iLowWaterFlag = 0;
	iCheckTimeOutFlag = 1;
	if (!iJobPauseFlag)
		return;
	iRestartMoveflag = 1;
	iTimer2Count = 0;
	if (MODE_IS(8, 0, 13, 5, 3))
		printk("========Motor Restart================================\n");
}

/* ==========================================================================================
 * FIFO and free space
 * ========================================================================================== */

u8 kez_scanflow_check_buf2_total_lines_for_overdram_scan(u8 side)
{
	u32 w = asic_reg_r(IP_REG(side ? 0x994 : 0x794), 0xFFFFF);
	u32 *p = side ? &uOverDRAMBtmBuffer2WP : &uOverDRAMTopBuffer2WP;
	u32 *units = side ? &uOverDRAMBtmCurUnit : &uOverDRAMTopCurUnit;

	if (w != *p) {
		if (w > *p)
			*units += w - *p;
		else
			*units += w + uOverDRAMBuffer2Uint - 1 - *p;
		*p = w;
	}
	if (*units >= uOverDRAMTargetUnit) {
		*units = 0;
		return 1;
	}
	return 0;
}

/* A side whose page has filled its share of buffer 2: its end strobes, the page counted. */
static int kez_overdram_side(u8 side, u8 *reached)
{
	if (*reached || !kez_scanflow_check_buf2_total_lines_for_overdram_scan(side))
		return 0;
	ip_field(0x400, 1u << 18, 1);
	ip_field(0x400, 1u << 16, 1);
	*reached = 1;
	iBuf2WriteDoneNumber++;
	return 1;
}

/* The long-page overlay test: the side scanned first also switches the deskew side. */
static void kez_overdram_check(void)
{
	if (ImagePipeline_SCAN_ORDER == 0) {
		if (lastSide) {
			if (kez_overdram_side(0, &bOverDRAMTopSkipStrbBD))
				switchDeskewSide(0);
		} else {
			kez_overdram_side(1, &bOverDRAMBtmSkipStrbBD);
		}
	} else {
		if (!lastSide) {
			if (kez_overdram_side(1, &bOverDRAMBtmSkipStrbBD))
				switchDeskewSide(0);
		} else {
			kez_overdram_side(0, &bOverDRAMTopSkipStrbBD);
		}
	}
}

/* Room for units in the output the job's banks go to. */
static u8 kez_output_room(u32 units)
{
	if (ImagePipelineTest_REMOVE_DUMMY_IMG_EN)
		return kezbsp_checkDRBufferFreeSpace(units);
	return kezbsp_checkUSBBufferFreeSpace(units);
}

/* The downstream FIFOs have taken what came before. */
static int kez_fifos_idle(void)
{
	return kezbsp_getBuf3UsedFIFOSize() <= 3 && kezbsp_checkBuf4FIFOStatus(4) == 0;
}

static void kez_restart_permission(void)
{
	int drained = !READ_ONCE(iTopWaterFlag) && !READ_ONCE(iBottomWaterFlag);

	if (bEnBuf5FullCtl) {
		if (kez_output_room(iBuf5HighWaterVal) == 1 && kez_fifos_idle()) {
			if (iJobPauseFlag && drained)
				iRestartMoveflag = 1;
		} else {
			iRestartMoveflag = 0;
		}
	} else if (!kez_fifos_idle()) {
		iRestartMoveflag = 0;
	} else if (iJobPauseFlag && drained && !bImageTransDone) {
		iRestartMoveflag = 1;
	}
}

/* A long page whose output cannot take it any more ends as a jam, once. */
static void kez_long_page_jam(void)
{
	if (!kez_output_room(iBuf5LowWaterVal) && !iErrorAbortScanFlag) {
		iScanMTMoveStatus = KEZ_MOVE_JAM;
		iErrorAbortScanFlag = 1;
		if (ImagePipelineTest_REMOVE_DUMMY_IMG_EN)
			printk("========= USB Buffer Not enough @ Long Page Scan Job =============!!!!\n");
		else
			printk("========= USB Buffer Not enough @ Long Page Scan Job ============= "
			       "%d!!!!\n", asic_reg_r(IP_REG(0x578), 0xFFF8000));
		kez_scanflow_wake_scan();
	}
	if (bImageTransDone && iReadBankInfoCountOne == iWriteBankInfoCountOne) {
		bImageTransDone = 0;
		iTopWaterFlag = 0;
		iBottomWaterFlag = 0;
	}
}

void DoCheckFIFOandBufferFreeSpace(void)
{
	if (ImagePipeline_LONG_PAGE_MODE_EN && ImagePipelineTest_OVERLAY_DRAM_MANUALCROP)
		kez_overdram_check();
	kez_restart_permission();
	if (bEnBuf5FullCtl_Jam)
		kez_long_page_jam();
}
