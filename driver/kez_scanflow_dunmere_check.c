/*
 * The scan supervisor: the 50 ms check of a running scan (USB control codes, the no-progress
 * time-out, the pages the engine completed, the block records, the end of the job) and the
 * motor restart after a pause. It runs in the timer with no lock, on the globals the tasklet,
 * the feed state machine and the ioctl path share. The per-page auto-mode and page-analysis
 * hand-offs it calls are filled in with their own part; until then each records its call.
 */
#include <linux/kernel.h>
#include <linux/jiffies.h>
#include <linux/string.h>
#include <asm/cacheflush.h>
#include <asm/unaligned.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"

/* ==========================================================================================
 * The scan supervisor, once per 50 ms tick while ScanTimerCheck is 1
 * ========================================================================================== */

#define KEZ_PAGES_MOD 1024u   /* the engine's page index and the page-info ring wrap here */

u16 InTimerPageIndexUseOne;

/* The job ends here: the result, no more supervisor ticks, the scan start woken. */
static void kez_check_end_job(u8 status)
{
	iScanMTMoveStatus = status;
	ScanTimerCheck = 0;
	kez_scanflow_wake_scan();
}

/* Step 1: the USB device side's last control code. */
static void kez_check_usb_code(void)
{
	u8 c = READ_ONCE(gUSBD_CONTROL_PIPE_COMMAND);

	switch (c) {
	case 0:
	case 6:
		/* 6 stays in place and is seen again on the next tick */
		break;
	case 0xFD:
		if (CommandSource == 0) {
			printk(KERN_INFO "f:error-KEZ_VC_USB_UNPLUG = %d\n", c);
			iUsbUnPlugScanFlag = 1;
		}
		WRITE_ONCE(gUSBD_CONTROL_PIPE_COMMAND, 0);
		break;
	case 0xFE:
		printk(KERN_INFO "f:error-KEZ_VC_USB_DMAERR = %d\n", c);
		WRITE_ONCE(gUSBD_CONTROL_PIPE_COMMAND, 0);
		kez_check_end_job(KEZ_MOVE_USB_DMA);
		break;
	case 0x39:
		printk(KERN_INFO "f:error-KEZ_VC_PAUSE_SCAN = %d\n", c);
		iUsbPauseScanFlag = 1;
		WRITE_ONCE(gUSBD_CONTROL_PIPE_COMMAND, 0);
		break;
	case 7:
		printk(KERN_INFO "f:error-KEZ_VC_ABORT_SCAN = %d\n", c);
		iUsbAbortScanFlag = 1;
		iUsbAbortScanFlagTemp = 1;
		WRITE_ONCE(gUSBD_CONTROL_PIPE_COMMAND, 0);
		if (CommandSource == 1 && ScanXResolution == 600 && iJobPauseFlag == 1 &&
		    iMotorStopflag == 1 && iLowWaterFlag == 1) {
			iBottomWaterFlag = 0;
			iTopWaterFlag = 0;
		}
		break;
	default:
		printk(KERN_INFO "f:error-KEZ_VC_USB_ERROR = %d\n", c);
		WRITE_ONCE(gUSBD_CONTROL_PIPE_COMMAND, 0);
		kez_check_end_job(KEZ_MOVE_USB_OTHER);
		break;
	}
}

/* Ticks without progress after which the job ends; 0: no limit. */
static u32 kez_check_timeout_limit(void)
{
	if (ImagePipeline_AUTO_ORIENTATION)
		return 6000;
	if (paperHeightType < 1 || paperHeightType > 3)
		return 0;
	if (CommandSource == 1)
		return 6000;
	if (ScanYResolution == 300)
		return 600;
	if (ScanYResolution == 600)
		return 1200;
	return 0;
}

/* Step 2: the no-progress time-out. */
static void kez_check_timeout(void)
{
	u32 limit;

	if (iCheckTimeOutFlag != 1)
		return;
	if (iTimer2Flag) {
		iTimer2Count = 0;
		iTimer2Flag = 0;
		return;
	}
	iTimer2Count++;
	limit = kez_check_timeout_limit();
	if (!limit || iTimer2Count != limit)
		return;
	if (limit == 6000)
		printk(KERN_INFO "f:error-Timer out 300 sec, jiffies = %lu \n", jiffies);
	else if (limit == 600)
		printk(KERN_INFO "f:error-Timer out 30 sec, jiffies = %lu \n", jiffies);
	else
		printk(KERN_INFO "f:error-Timer out 60 sec, jiffies = %lu \n", jiffies);
	kez_check_end_job(KEZ_MOVE_NO_PROGRESS);
}

/* Entry word at byte offset off. */
static u32 kez_pi_word(const u8 *e, u32 off)
{
	return get_unaligned_le32(e + off);
}

/* Whether page n's page-info entry is complete and consistent; how names the case ("1": one
 * page completed since the last tick, "2": two) in the messages. */
static int kez_check_page_entry(const u8 *e, int dummy, const char *how)
{
	u32 mark = kez_pi_word(e, dummy ? 0x24 : 0x2C);
	u32 copy = kez_pi_word(e, dummy ? 0x4C : 0x50);

	if (mark != 0xFFFFFFFFu || mark != copy) {
		iTimerErrorCount++;
		printk(KERN_INFO "f:error-Miss (%s) MARK ERROR, iTimerErrorCount = %d\n", how,
		       iTimerErrorCount);
		printk(KERN_INFO "f:error-dwPageInfoMark = 0x%08X\n", mark);
		printk(KERN_INFO "f:error-dwPageInfoMarkTest0 = 0x%08X\n", copy);
		return 0;
	}
	if (!dummy) {
		u32 banks = kez_pi_word(e, 0x20), bytes = kez_pi_word(e, 0x40);

		if (banks && bytes && bytes == kez_pi_word(e, 0x44))
			return 1;
		printk(KERN_INFO "f:error-Miss (%s) dwBankCount = %d,dwLastBlockEffBytes = %d,"
		       "dwRealPixelCnt = %d,dwRealLineNum = %d\n", how, banks, bytes,
		       kez_pi_word(e, 0x1C), kez_pi_word(e, 0x30));
		printk(KERN_INFO "f:error-Miss (%s) dwBankCountTest0 = %d,dwLastBlockEffTest0 = %d,"
		       "dwLastBlockEffTest1 = %d\n", how, kez_pi_word(e, 0x10), kez_pi_word(e, 0x14),
		       kez_pi_word(e, 0x44));
		return 0;
	}
	if (kez_pi_word(e, 0x18) && kez_pi_word(e, 0x1C) &&
	    kez_pi_word(e, 0x18) == kez_pi_word(e, 0x40) &&
	    kez_pi_word(e, 0x1C) == kez_pi_word(e, 0x44))
		return 1;
	iTimerErrorCount++;
	return 0;
}

/* Takes page n = iPageIndexNumberOne from its page-info entry, or leaves it for the next tick
 * (with the caches flushed, so the engine's writes are seen then). The entry is read into the
 * layout's record (allocated at probe, so it is filled, never pointed elsewhere). */
static void kez_check_take_page(const char *how)
{
	int dummy = ImagePipelineTest_REMOVE_DUMMY_IMG_EN;
	u8 *e = dummy ? m_PageInfoTop_V3 : m_PageInfoTop_V2;

	memcpy(e, kez_scanflow_page_info_entry(iPageIndexNumberOne), KEZ_PAGEINFO_COPY_SIZE);
	if (!kez_check_page_entry(e, dummy, how)) {
		flush_cache_all();
		return;
	}
	iImgBk4PageOfLastBankIndexNumOne += kez_pi_word(e, dummy ? 0x18 : 0x20);
	iImgBk4TotalBankIndexNumOne = iImgBk4PageOfLastBankIndexNumOne;
	iPageIndexNumberOne++;
	InTimerPage1024IndexUseOne = iPageIndexNumberOne / KEZ_PAGES_MOD;
}

/* Step 3: pages the engine completed. Counted modulo the engine's 1024: the pages done are
 * (a - n) mod 1024, so two pages across the wrap in one tick (1022 -> 0) or a jump over 0
 * (1023 -> 1) are taken like any others. */
static void kez_check_pages(void)
{
	u32 a = asic_reg_r(IP_REG(0x574), 0x3FF00000);
	u32 banks = asic_reg_r(IP_REG(0x574), 0x1FFFF);
	u32 done;

	InTimerPageIndexUseOne = (u16)a;
	if (a == 0 && iPageIndexNumberInMotorCount <= 9) {
		iImgBk4TotalBankIndexNumOne = banks;
		return;
	}
	InTimerPage1024FlagOne = a != 0;
	done = (a - iPageIndexNumberOne) % KEZ_PAGES_MOD;
	if (done == 1)
		kez_check_take_page("1");
	else if (done == 2)
		kez_check_take_page("2");  /* the second follows on the next tick */
	else if (done == 0)
		iImgBk4TotalBankIndexNumOne = iImgBk4PageOfLastBankIndexNumOne + banks;
}

/* The jam rule of the error-abort end: a sheet of paper height class 2 or 3 counts as a jam. */
static void kez_check_jam_rule(int drained)
{
	if (paperHeightType == 1)
		return;
	iScanMTMoveStatus = KEZ_MOVE_JAM;
	if (drained)
		iErrorAbortScanDataReadFinishFlag = 1;
}

/* The flatbed's closing record, at the write index (which does not advance). */
static void kez_check_flatbed_end_record(void)
{
	kez_scanflow_fill_end_record(0x1006);
	kez_scanflow_put_record(iBankWriteIndexOne);
}

/* Step 6: whether every image block of the job has been handed on. */
static void kez_check_end_of_input(void)
{
	int drained = iWriteBankInfoCountOne == iReadBankInfoCountOne;
	u32 P = iPageIndexNumberOne, M = iPageIndexNumberInMotorCount;
	int more_stop = iDataACQFinish || gbMFDStopAtNextPage || gbReachScanNumberOfPage;
	int buf4_part = !ImagePipeline_BUFFER4_WHOLE_PAGE;
	int abort_wait = iErrorAbortScanFlag && !iErrorAbortScanDataReadFinishFlag;
	int finished = 0;

	switch (ScanMode) {
	case 4:
		if (abort_wait) {
			if (drained && (P == 2 * M || (iBuf2WriteDoneNumber == P && buf4_part)))
				iErrorAbortScanDataReadFinishFlag = 1;
			if (ImagePipelineTest_OVERLAY_DRAM_MANUALCROP && ScanXResolution == 600 &&
			    drained && bOverlayDDRDelayOneBank && iBuf2WriteDoneNumber == P + 1)
				iErrorAbortScanDataReadFinishFlag = 1;
			kez_check_jam_rule(drained);
		} else {
			finished = drained && more_stop && P == 2 * M;
		}
		break;
	case 12:
		finished = drained && iDataACQFinish && P == 2 * M;
		break;
	case 13:
	case 14:
		finished = drained && iDataACQFinish && P == M;
		break;
	case 7:
		if (drained && InTimerPageIndexUseOne == 2)
			iScanInputDataStatus = KEZ_INPUT_DONE;
		break;
	case 8:
	case 9:
		if (drained && InTimerPageIndexUseOne == 1)
			iScanInputDataStatus = KEZ_INPUT_DONE;
		break;
	case 0:
		if (drained && M && iDataACQFinish && M == P) {
			iScanInputDataStatus = KEZ_INPUT_DONE;
			if (!iUsbAbortScanFlag)
				kez_check_flatbed_end_record();
		}
		break;
	default:
		if (abort_wait) {
			if (drained && (M == P || (iBuf2WriteDoneNumber == P && buf4_part)))
				iErrorAbortScanDataReadFinishFlag = 1;
			kez_check_jam_rule(drained);
		} else {
			finished = drained && more_stop && M == P;
		}
		break;
	}
	if (finished && M)
		iScanInputDataStatus = KEZ_INPUT_DONE;
}

/* Step 11: the auto page calibration the feed and the tasklet asked for. */
static void kez_check_page_calibration(void)
{
	if (APC_Start_Flag) {
		if (MODE_IS(5, 4))
			kez_imagepipe_AutoPageCalibrationSettings(0);
		else if (ScanMode == 6)
			kez_imagepipe_AutoPageCalibrationSettings(1);
		APC_Start_Flag = 0;
	}
	if (APC_Done_Flag) {
		kez_imagepipe_AutoPageCalibrationCheck(APC_SIDE ? 1 : 0);
		APC_Done_Flag = 0;
	}
}

void kez_scanflow_scan_check(void)
{
	kez_check_usb_code();
	kez_check_timeout();
	kez_check_pages();
	kez_scanflow_block_records();
	if (iUsbAbortScanFlag)
		iScanInputDataStatus = KEZ_INPUT_DONE;
	if (CommandSource == 0 && iUsbUnPlugScanFlag == 1)
		iScanMTMoveStatus = KEZ_MOVE_USB_UNPLUG;
	kez_check_end_of_input();
	if (iScanMTMoveStatus == KEZ_MOVE_MULTI_FEED && iErrorAbortScanFlag == 1 &&
	    ImagePipeline_BUFFER4_WHOLE_PAGE &&
	    (iErrorAbortScanDataReadFinishFlag == 1 || iScanInputDataStatus == KEZ_INPUT_DONE))
		kez_scanflow_wake_scan();
	if (iScanInputDataStatus == KEZ_INPUT_DONE &&
	    (MODE_IS(8, 9, 7) || iScanMTMoveStatus == KEZ_MOVE_DONE)) {
		ScanTimerCheck = 0;
		kez_scanflow_wake_scan();
	}
	DoHiLoWaterCheck();
	DoCheckFIFOandBufferFreeSpace();
	DoRestartMotor();
	if (ImagePipeline_AUTO_CROPPING || ImagePipeline_AUTO_DESKEW ||
	    ImagePipeline_AUTO_ORIENTATION || ImagePipelineTest_REMOVE_DUMMY_IMG_EN)
		DoCheckAutoMode();
	if (ImagePipeline_AUTO_THRESHOLD || ImagePipeline_AUTO_BLANK_PAGE ||
	    ImagePipeline_AUTO_COLOR_DETECTION)
		DoCheckPageAnalysis();
	kez_check_page_calibration();
	if (iRedoScanTaskletFlag) {
		printk(KERN_INFO "f:warning-Miss Intr in ScanFlow. Redo scantasklet.\n");
		iRedoScanTaskletFlag--;
		kezbsp_schedule_scan_tasklet();
	}
}

/* ==========================================================================================
 * Motor restart after a pause
 * ========================================================================================== */

#define PRESCAN_SENSOR 0x400u  /* scan-flow +0x018 bit 10: a sheet at the scan line */
#define TRAY_SENSOR    0x800u  /* bit 11: paper in the tray */

/* The start/stop-with-line test mode: the feed goes on from where the sensors say it is. */
static void kez_restart_with_line(void)
{
	struct ScanGoPara *g = pScanGoPara;
	u32 m;

	asic_reg_w(SF_REG(0x008), 0x10000000, 0);
	asic_reg_w(SF_REG(0x004), 0x4, 0);
	if (iJobPauseFlag == 1)
		iJobPauseFlag = 0;
	if (asic_reg_r(SF_REG(0x018), PRESCAN_SENSOR)) {
		asic_reg_SENSOR_INTR_ENB(SEN_PAPER_ARRIVAL, 0);
		asic_reg_SENSOR_INTR_ENB(SEN_PAPER_LEAVE, 1);
		iFeedStateMachine = FEED_WAIT_SCAN_LEAVE;
	} else if (asic_reg_r(SF_REG(0x018), TRAY_SENSOR)) {
		asic_reg_SENSOR_INTR_ENB(SEN_PAPER_ARRIVAL, 1);
		asic_reg_SENSOR_INTR_ENB(SEN_PAPER_LEAVE, 0);
		iFeedStateMachine = FEED_WAIT_SCAN_REACH;
	} else {
		iFeedStateMachine = FEED_PAPER_EJECTING;
	}
	m = MT_CURRENT_STATE(5);
	if (m != 11 && m != 3) {
		MT_CONSTANT_SPEED(g->dwFeedPeriod, 120, 1);
		MT_CONSTANT_STEP(57600, 1);
		MT_CONSTANT_SPEED(g->dwFeedPeriod, 120, 5);
		MT_CONSTANT_STEP(57600, 5);
		MT_NEXT_STATE(2, 1);
		MT_NEXT_STATE(3, 5);
	}
	if (iFeedStateMachine == FEED_PAPER_EJECTING) {
		asic_reg_MOTOR_INTR_ENB(MT1_STEP_MARK, 1);
		MT_STEP_NUMBER(g->dwLeaveToStopSteps300, 1, 1);
	}
	First_page = 0;
	iRestartMoveflag = 0;
	iMotorStopflag = 0;
}

void DoRestartMotor(void)
{
	kez_motorjob_Check_NoPick();
	kez_motorjob_check_scancancel();
	if (iDataACQFinish || !iRestartMoveflag || !iMotorStopflag || iUsbAbortScanFlagTemp ||
	    iUsbUnPlugScanFlag || gMotor_Feeding_Cancel_Flag == 1)
		return;
	if (ImagePipelineTest_STARTSTOP_WITH_LINE_MODE) {
		kez_restart_with_line();
		return;
	}
	if (asic_reg_r(SF_REG(0x018), PRESCAN_SENSOR)) {
		/* the next sheet reached the scan line during the pause */
		printk(KERN_INFO "f:error-Set pause and Next page reach Scan Line Sensor\n");
		kez_check_end_job(KEZ_MOVE_OVER_SCAN);
	}
	asic_reg_w(SF_REG(0x004), 0x4, 0);
	MT_ENABLE(0, 1);
	MT_ENABLE(0, 3);
	iRestartMoveflag = 0;
	iMotorStopflag = 0;
	First_page = 1;
	if (iJobPauseFlag == 1)
		iJobPauseFlag = 0;
	kez_motorjob_LetFeedReStart();
}
