/*
 * Scan start (command 48) and stop (command 49), the launch routines of the scan modes, the
 * stop record and the lamp settings (commands 192 to 197).
 *
 * Command 48 programs the job's interrupt sources, water marks and line timing, launches the
 * engine and sleeps on SCAN_queue until the scan check, the timer, the tasklet or the feed
 * state machine ends the job; command 49 writes the job's last block-status record and returns
 * every per-scan variable to idle.
 */
#include <linux/kernel.h>
#include <linux/delay.h>
#include <linux/jiffies.h>
#include <linux/wait.h>
#include <linux/string.h>
#include <linux/errno.h>
#include <asm/cacheflush.h>
#include <mach/kez_platform.h>

#include "kez_imagepipe.h"

u16 ScanBaseTime;
u16 ScanLineTime;
u8 iFunCheckPickJamCount;
u8 First_page_for_pickup;
u8 iUsbCancelScanFlag;
u8 iDC_TopWaterFlag;
u8 iDC_BottomWaterFlag;
u32 gdwRecordMotroStep;
u8 RunInTestForEJorPU;
u32 gFBMTStepPerLine;
u8 gFBCropState = 0xFF;

/* The shading-pass waits of the calibration stop give up after this long. */
#define KEZ_SPA_WAIT_SECONDS 10
/* One round of the stop's data wait: the timer's 4-tick count, with room to spare. */
#define KEZ_DATA_WAIT_ROUND (HZ * 2 / 5)

static void sf_field(u32 off, u32 mask, u32 value)
{
	asic_reg_w(SF_REG(off), mask, value);
}

static void sf_bit(u32 off, u32 bit, u32 value)
{
	asic_reg_w(SF_REG(off), 1u << bit, value);
}

void kez_scanflow_wake_scan(void)
{
	kezbsp_wake(&SCAN_queue, &SCAN_queue_wakeup_flag);
}

/* The hardware shading jobs; with the line tests and the feed-only job, the calibration jobs. */
static int kez_hw_shading_job(void)
{
	return JOB_IS(210, 211, 212, 223);
}

static int kez_line_test_job(void)
{
	return JOB_IS(240, 241, 250, 251, 252);
}

static int kez_calibration_job(void)
{
	return kez_hw_shading_job() || kez_line_test_job() || ScannerProcessImage == 255;
}

/* ==========================================================================================
 * Command 48: scan start
 * ========================================================================================== */

/* Step 5 for the hardware shading and line test jobs: every image source but their own off. */
static void kez_sources_calibration(void)
{
	static const u32 off[] = { 0x20000, 0x40000, 0x80000, 0x10000 };
	u32 i;

	if (kez_hw_shading_job())
		asic_reg_SENSOR_INTR_ENB(0x1, 1);
	else
		asic_reg_IMAGE_INTR_ENB(0x4000, 1);
	for (i = 0; i < ARRAY_SIZE(off); i++)
		asic_reg_IMAGE_INTR_ENB(off[i], 0);
	ip_field(0x588, 0x10, 0);
	for (i = 0x01; i <= 0x80; i <<= 1)
		asic_reg_IMAGE_INTR_ENB(i, 0);
	sf_bit(0x04, 15, 0);
}

/* The start and stop lines of buffer 1 for both sides (17-bit fields). */
static void kez_buffer1_lines(u32 start, u32 stop)
{
	ip_field(0xD4, 0x1FFFF, start);
	ip_field(0x2D4, 0x1FFFF, start);
	ip_field(0xD8, 0x1FFFF, stop);
	ip_field(0x2D8, 0x1FFFF, stop);
}

/* Step 5 for the calibration jobs 80 and 170, which read fixed line counts. */
static void kez_sources_line_count_job(void)
{
	u32 i;

	asic_reg_SENSOR_INTR_ENB(0x1, 1);
	if (ImagePipelineTest_STARTSTOP_WITH_LINE_MODE)
		kez_buffer1_lines(iImgBuffer1LineNumber / 10, 4 * iImgBuffer1LineNumber / 10);
	else
		kez_buffer1_lines(4900, 5688);
	sf_bit(0x04, 15, 1);
	for (i = 0x01; i <= 0x08; i <<= 1)
		asic_reg_IMAGE_INTR_ENB(i, 1);
	for (i = 0x10; i <= 0x80; i <<= 1)
		asic_reg_IMAGE_INTR_ENB(i, 0);
}

static void kez_buffer2_marks(u32 high, u32 low)
{
	ip_field(0x1F8, 0xFFFFF, high);
	ip_field(0x3F8, 0xFFFFF, high);
	ip_field(0x1FC, 0xFFFFF, low);
	ip_field(0x3FC, 0xFFFFF, low);
}

/* Step 5 for a scan: the heads' sources, the page functions' sources and the water marks. */
static void kez_sources_scan(void)
{
	u32 i, on;

	asic_reg_SENSOR_INTR_ENB(0x1, 1);
	if (MODE_IS(4, 5, 7, 8, 12, 13))
		asic_reg_IMAGE_INTR_ENB(0x20000, 1);
	if (MODE_IS(0, 4, 6, 7, 9, 12, 14))
		asic_reg_IMAGE_INTR_ENB(0x40000, 1);
	asic_reg_IMAGE_INTR_ENB(0x80000, ImagePipeline_AUTO_THRESHOLD ||
				ImagePipeline_AUTO_BLANK_PAGE ||
				ImagePipeline_AUTO_COLOR_DETECTION);
	if (ImagePipeline_AUTO_ORIENTATION) {
		asic_reg_IMAGE_INTR_ENB(0x10000, 1);
		ip_field(0x588, 0x10, 1);
		if (isRunAOFlow) {
			ip_field(0x558, 0x3, 0);
			ip_field(0x560, 0xFF, 0x50);
		}
	} else {
		asic_reg_IMAGE_INTR_ENB(0x10000, 0);
		ip_field(0x588, 0x10, 0);
	}
	if (ImagePipelineTest_REMOVE_DUMMY_IMG_EN) {
		ip_field(0x588, 0x1, 1);
		asic_reg_IMAGE_INTR_ENB(0x4000, 1);
	} else {
		asic_reg_IMAGE_INTR_ENB(0x4000, 0);
	}
	for (i = 0x01; i <= 0x08; i <<= 1)
		asic_reg_IMAGE_INTR_ENB(i, 0);
	/* Water-mark sources: 0x10/0x20 the top head's buffer, 0x40/0x80 the bottom head's. */
	for (i = 0x10; i <= 0x80; i <<= 1) {
		if (ScanMode == 0)
			on = 0;
		else if (MODE_IS(4, 7, 12))
			on = 1;
		else if (MODE_IS(5, 8, 13))
			on = i <= 0x20;
		else
			on = i >= 0x40;
		asic_reg_IMAGE_INTR_ENB(i, on);
	}
	if (ImagePipelineTest_STARTSTOP_WITH_LINE_MODE) {
		u32 s = asic_reg_r(IP_REG(0x1F4), 0xFFFFF);

		if (ImagePipeline_BUFFER4_WHOLE_PAGE)
			kez_buffer2_marks(10 * s / 55, 10 * s / 440);
		else
			kez_buffer2_marks(10 * s / 60, 10 * s / 480);
	} else if (bEnBuf2FullCtl) {
		kez_buffer2_marks(iBuf2HighWaterVal, iBuf2LowWaterVal);
	} else {
		for (i = 0x10; i <= 0x80; i <<= 1)
			asic_reg_IMAGE_INTR_ENB(i, 0);
	}
	sf_bit(0x04, 15, 1);
}

/* Step 10: the sub-line timing table, fourteen words through one port. */
static void kez_subline_table(void)
{
	u32 l = (u16)(ScanLineTime - 1);
	u32 t = (u16)(l * 1882 / 1000);
	u32 words[14];
	u32 i;

	words[0] = l | 0x80000000u;
	for (i = 1; i <= 6; i++)
		words[i] = t | 0x190000;
	words[7] = t;
	for (i = 8; i <= 11; i++)
		words[i] = t | 0x190000;
	words[12] = l;
	words[13] = l;
	for (i = 0; i < ARRAY_SIZE(words); i++)
		asic_reg_write32(SF_REG(0x900), words[i]);
	sf_bit(0x904, 0, 1);
}

/* Steps 1 to 10 of the scan start: everything before the launch. */
static void kez_scanstart_setup(void)
{
	u32 v, m;

	/* A wake left by the last job (its wait ended by a signal) must not end this one. */
	WRITE_ONCE(SCAN_queue_wakeup_flag, 0);
	iStartCoutMediaOffFlag = 0;
	PageIndexTOP = 0;
	PageIndexBOTTOM = 0;
	u8PMScanStartTemp = 1;

	v = asic_reg_read32(SF_REG(0x100));
	ScanBaseTime = (u16)((v & 0xFFFF) + 1);
	ScanLineTime = (u16)((v >> 16) + 1);

	kez_motorjob_motor_init();

	sf_bit(0x910, 0, 0);
	ip_field(0x59C, 0x3FFF, iImgBk4n128kByteInBank);

	/* The feed-only job 255 keeps every source as it is. */
	if (kez_hw_shading_job() || kez_line_test_job())
		kez_sources_calibration();
	else if (JOB_IS(80, 170))
		kez_sources_line_count_job();
	else if (ScannerProcessImage != 255)
		kez_sources_scan();

	for (m = 1; m <= 4; m++) {
		MT_LINE_STEP_SYNC_EN(0, m);
		MT_LINE_SYNC_SEL(0, m);
	}
	sf_field(0xD4, 0xFFFF, 0);
	sf_field(0xD8, 0xFFFF, 0);

	if (CommandSource != 0)
		sf_field(0x04, 0xFF0000, 0xFF);
	else
		sf_field(0x04, 0xFF0000, (gUSBD_speed == 3 || gUSBD_speed == 5) ? 0x0B : 0x6C);

	if (kez_calibration_job()) {
		ScanTimerCheck = 0;
	} else {
		ScanTimerCheck = 1;
		iCheckTimeOutFlag = 1;
	}

	if (kez_hw_shading_job() || MODE_IS(0, 7, 8, 9)) {
		sf_field(0xC8, 0xFFFF, 0);
		sf_field(0xCC, 0xFFFF, 0);
		sf_field(0xD0, 0xFFFF, 0);
		sf_field(0x918, 0xFFFF, 0);
		sf_field(0x918, 0xFFFF0000, 0);
	}

	if (ImagePipeline_SUBLINETM_TB_EN)
		kez_subline_table();
	else
		sf_bit(0x904, 0, 0);
}

/* ---- launch ------------------------------------------------------------------------------ */

/* Value codes of a launch field beside 0 and 1: bit 4 of +0x04 by the carrier rule, or by the
 * carrier-and-white rule (also 0 for the moving white shading job 211). */
#define KEZ_CARRIER       2
#define KEZ_CARRIER_WHITE 3

struct kez_launch_field {
	u16 off;
	u8 bit;
	u8 value;
};

enum kez_launch_msg { KEZ_MSG_TOP, KEZ_MSG_TWO_BLANKS, KEZ_MSG_PLAIN };
enum kez_launch_motion { KEZ_MOTOR_START, KEZ_FIXED_ONE, KEZ_FIXED_BOTH };

struct kez_launch_row {
	const struct kez_launch_field *fields;
	u8 nfields;
	u8 ip400;
	u8 msg;
	u8 motion;
};

#define F8(b, v) { 0x08, b, v }
#define F4(b, v) { 0x04, b, v }
#define ROW(f, ip, msg, motion) { f, ARRAY_SIZE(f), ip, msg, motion }

static const struct kez_launch_field fields_mode0[] = {
	F8(16, 0), F8(17, 0), F8(18, 0), F8(19, 1), F8(20, 0), F8(21, 0), F8(22, 0), F8(23, 0),
	F8(28, 0), F4(5, 0), F4(4, 0), F4(3, 0),
};
static const struct kez_launch_field fields_mode4[] = {
	F8(16, 0), F8(17, 0), F8(24, 1), F8(25, 1), F8(28, 0),
	F4(5, 0), F4(4, KEZ_CARRIER), F4(3, 0),
};
static const struct kez_launch_field fields_mode5[] = {
	F8(16, 0), F8(17, 0), F8(24, 1), F8(25, 0), F8(28, 0),
	F4(5, 0), F4(4, KEZ_CARRIER), F4(3, 0),
};
static const struct kez_launch_field fields_mode6[] = {
	F8(16, 0), F8(17, 0), F8(24, 0), F8(25, 1), F8(28, 0),
	F4(5, 0), F4(4, KEZ_CARRIER), F4(3, 0),
};
static const struct kez_launch_field fields_mode7_white[] = {
	F8(16, 0), F8(17, 0), F8(24, 1), F8(25, 1), F8(28, 0), F4(5, 1), F4(4, 0),
};
static const struct kez_launch_field fields_mode7[] = {
	F8(18, 1), F8(19, 1), F8(22, 0), F8(23, 0), F8(28, 0), F4(5, 1), F4(4, 0),
};
static const struct kez_launch_field fields_mode8[] = {
	F8(18, 1), F8(19, 0), F8(22, 0), F8(23, 0), F8(28, 0), F4(5, 1), F4(4, 0),
};
static const struct kez_launch_field fields_mode9[] = {
	F8(19, 1), F8(18, 0), F8(22, 0), F8(23, 0), F8(28, 0), F4(5, 1), F4(4, 0),
};
static const struct kez_launch_field fields_mode12[] = {
	F8(16, 0), F8(17, 0), F8(24, 1), F8(25, 1), F8(28, 1), F8(29, 0),
	F4(5, 0), F4(4, KEZ_CARRIER_WHITE), F4(3, 0),
};
static const struct kez_launch_field fields_mode13[] = {
	F8(16, 0), F8(17, 0), F8(24, 1), F8(25, 0), F8(28, 1), F8(29, 0),
	F4(5, 0), F4(4, KEZ_CARRIER_WHITE), F4(3, 0),
};
static const struct kez_launch_field fields_mode14[] = {
	F8(16, 0), F8(17, 0), F8(24, 0), F8(25, 1), F8(28, 1), F8(29, 0),
	F4(5, 0), F4(4, KEZ_CARRIER_WHITE), F4(3, 0),
};

static const struct kez_launch_row row_mode0 = ROW(fields_mode0, 0, KEZ_MSG_TOP, KEZ_MOTOR_START);
static const struct kez_launch_row row_mode4 = ROW(fields_mode4, 1, KEZ_MSG_TOP, KEZ_MOTOR_START);
static const struct kez_launch_row row_mode5 =
	ROW(fields_mode5, 0, KEZ_MSG_PLAIN, KEZ_MOTOR_START);
static const struct kez_launch_row row_mode6 =
	ROW(fields_mode6, 0, KEZ_MSG_PLAIN, KEZ_MOTOR_START);
static const struct kez_launch_row row_mode7_white =
	ROW(fields_mode7_white, 1, KEZ_MSG_TOP, KEZ_FIXED_BOTH);
static const struct kez_launch_row row_mode7 = ROW(fields_mode7, 1, KEZ_MSG_TOP, KEZ_FIXED_BOTH);
static const struct kez_launch_row row_mode8 = ROW(fields_mode8, 0, KEZ_MSG_PLAIN, KEZ_FIXED_ONE);
static const struct kez_launch_row row_mode9 = ROW(fields_mode9, 0, KEZ_MSG_PLAIN, KEZ_FIXED_ONE);
static const struct kez_launch_row row_mode12 =
	ROW(fields_mode12, 1, KEZ_MSG_TWO_BLANKS, KEZ_MOTOR_START);
static const struct kez_launch_row row_mode13 =
	ROW(fields_mode13, 0, KEZ_MSG_PLAIN, KEZ_MOTOR_START);
static const struct kez_launch_row row_mode14 =
	ROW(fields_mode14, 0, KEZ_MSG_PLAIN, KEZ_MOTOR_START);

/* Any shading-engine job still running, tested in the engine's order. */
static int kez_shading_engine_busy(void)
{
	return asic_reg_r(SH_REG(0x100), 0x1) || asic_reg_r(SH_REG(0x18), 0x8) ||
	       asic_reg_r(SH_REG(0x18), 0x4) || asic_reg_r(SH_REG(0x18), 0x1) ||
	       asic_reg_r(SH_REG(0x100), 0x10000) || asic_reg_r(SH_REG(0x100), 0x80);
}

static void kez_print_page_index(u8 msg)
{
	u32 v = asic_reg_read32(IP_REG(0x574));

	if (!v)
		return;
	if (msg == KEZ_MSG_TOP)
		printk(KERN_INFO "f:error-PAGE AND INDEX NUMBER TOP = 0x%08X\n", v);
	else if (msg == KEZ_MSG_TWO_BLANKS)
		printk(KERN_INFO "f:error-PAGE AND INDEX NUMBER  = 0x%08X\n", v);
	else
		printk(KERN_INFO "f:error-PAGE AND INDEX NUMBER = 0x%08X\n", v);
}

/* Starts the feed; a job without a feed profile is refused instead of waited for. */
static int kez_motor_start(void)
{
	if (kez_motorjob_MotorGo(ScanYResolution, ScanType) == 0)
		return 0;
	printk(KERN_INFO "f:error-scan start: no feed profile for %u dpi, speed type %u; "
	       "nothing started\n", ScanYResolution, ScanType);
	uScanParamRefusal = KVCE_PARAM_ERR;
	ScanTimerCheck = 0;
	return -EINVAL;
}

/* Step g: sleeps until the job's end is signalled (a wake that came first is not lost). */
static void kez_wait_scan_end(void)
{
	if (!READ_ONCE(SCAN_queue_wakeup_flag))
		wait_event_interruptible(SCAN_queue, READ_ONCE(SCAN_queue_wakeup_flag));
	WRITE_ONCE(SCAN_queue_wakeup_flag, 0);
}

/* The launch sequence a to h of one scan mode. */
static void kez_launch(const struct kez_launch_row *row)
{
	int fixed = row->motion != KEZ_MOTOR_START;
	int white = ScanMode == 7 && ScannerProcessImage == 211;
	u32 i;

	for (i = 0; i < row->nfields; i++) {
		const struct kez_launch_field *f = &row->fields[i];
		u32 v = f->value;

		if (v == KEZ_CARRIER)
			v = !ImagePipelineTest_CARRIER_SHEET_SCAN;
		else if (v == KEZ_CARRIER_WHITE)
			v = !ImagePipelineTest_CARRIER_SHEET_SCAN && ScannerProcessImage != 211;
		sf_bit(f->off, f->bit, v);
	}
	ip_field(0x400, 0x1, row->ip400);
	if (fixed) {
		sf_field(0xC8, 0xFFFF, 0);
		sf_field(0xCC, 0xFFFF, 0);
	}
	if (!kez_shading_engine_busy())
		kez_imagepipe_set_softreset_before_scan_launch();
	sf_bit(0x04, 0, 1);
	kez_print_page_index(row->msg);

	if (!fixed) {
		if (kez_motor_start())
			return;
	} else if (white) {
		kez_motorjob_SF_Shading_Scan_Start();
	} else {
		MT_NEXT_STATE(3, 2);
		if (!ImagePipeline_AUTO_DESKEW) {
			kez_scanflow_set_dskstrb(lastSide ^ 1);
			if (row->motion == KEZ_FIXED_BOTH)
				kez_scanflow_set_dskstrb(lastSide);
		}
	}
	if (fixed && kez_line_test_job())
		kezbsp_WaitTimeRoutine(100);
	kez_wait_scan_end();
	if (white)
		kez_motorjob_SF_Shading_Scan_Finish();
}

void Bsp_ScanStartMain_FBScan(void)
{
	kez_launch(&row_mode0);
}

void Bsp_ScanStartMain_SfMultiPageTopHeadScan(void)
{
	kez_launch(&row_mode5);
}

void Bsp_ScanStartMain_SfMultiPageBottomHeadScan(void)
{
	kez_launch(&row_mode6);
}

void Bsp_ScanStartMain_TopHeadFixedScan(void)
{
	kez_launch(&row_mode8);
}

void Bsp_ScanStartMain_BottomHeadFixedScan(void)
{
	kez_launch(&row_mode9);
}

void Bsp_ScanStartMain_DualHeadFixedScan(void)
{
	kez_launch(ScannerProcessImage == 211 ? &row_mode7_white : &row_mode7);
}

/* The result of a refused job is its refusal code; otherwise what the mode reports. */
static u32 kez_launch_result(u32 result)
{
	return uScanParamRefusal ? uScanParamRefusal : result;
}

u32 Bsp_ScanStartFunc6Main(void)
{
	if (ScannerProcessImage == 255) {
		if (kez_motor_start() == 0)
			kez_wait_scan_end();
		return kez_launch_result(iScanMTMoveStatus);
	}
	switch (ScanMode) {
	case 0:
		Bsp_ScanStartMain_FBScan();
		return kez_launch_result(iScanInputDataStatus);
	case 4:
		kez_launch(&row_mode4);
		break;
	case 5:
		Bsp_ScanStartMain_SfMultiPageTopHeadScan();
		break;
	case 6:
		Bsp_ScanStartMain_SfMultiPageBottomHeadScan();
		break;
	case 7:
		Bsp_ScanStartMain_DualHeadFixedScan();
		return kez_launch_result(iScanInputDataStatus);
	case 8:
		Bsp_ScanStartMain_TopHeadFixedScan();
		return kez_launch_result(iScanInputDataStatus);
	case 9:
		Bsp_ScanStartMain_BottomHeadFixedScan();
		return kez_launch_result(iScanInputDataStatus);
	case 12:
		kez_launch(&row_mode12);
		break;
	case 13:
		kez_launch(&row_mode13);
		break;
	case 14:
		kez_launch(&row_mode14);
		break;
	default:
		return 0;
	}
	return kez_launch_result(iScanMTMoveStatus);
}

void kez_scanflow_scanstart(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	/* A record that could not be honoured programmed nothing: nothing is launched. */
	if (uScanParamRefusal) {
		printk(KERN_INFO "f:error-scan start: the scan parameters were refused (0x%04X)\n",
		       uScanParamRefusal);
		kez_put_result(arg, uScanParamRefusal);
		return;
	}
	kez_scanstart_setup();
	kez_put_result(arg, Bsp_ScanStartFunc6Main());
}

/* ==========================================================================================
 * Command 49: scan stop
 * ========================================================================================== */

/* Waits for the hardware shading pass of a calibration job; gives up after 10 s. */
static void kez_wait_shading_pass(void)
{
	unsigned long deadline = jiffies + KEZ_SPA_WAIT_SECONDS * HZ;
	int dual = MODE_IS(7, 12);
	u32 polls = 0;

	if (!dual && !MODE_IS(8, 13, 9, 14, 0))
		return;
	for (;;) {
		if (dual) {
			if (READ_ONCE(iCheckHWSSpaJobDoneFlag) && asic_reg_r(SH_REG(0x100), 0x40000))
				break;
		} else if (READ_ONCE(iCheckHWSSpaJobDoneFlag)) {
			break;
		}
		if (time_after(jiffies, deadline)) {
			printk(KERN_INFO "f:error-shading pass not finished after %d sec, %u polls\n",
			       KEZ_SPA_WAIT_SECONDS, polls);
			return;
		}
		msleep(dual ? (ScanXResolution == 600 ? 2 : 1) : 10);
		polls++;
		if (dual && polls > 1500)
			printk(KERN_INFO "f:warning-DUAL wait spa time = %d msec , jiffies = %lu \n",
			       polls, jiffies);
		else if (!dual && polls > 50 && MODE_IS(8, 13))
			printk(KERN_INFO "f:warning-TOP wait spa time = %d msec \n", polls);
		else if (!dual && polls > 50)
			printk(KERN_INFO "f:warning-BOTTOM wait spa time = %d msec \n", polls);
	}
	if (dual)
		asic_reg_write32(SH_REG(0x100), 0);
}

/* The crop, orientation, page-analysis, blank-page and strobe queue indices. */
static void kez_clear_queue_indices(void)
{
	iTopCropInfo_queue_read_ptr = 0;
	iTopCropInfo_queue_write_ptr = 0;
	iTopOrientation_queue_read_ptr = 0;
	iTopOrientation_queue_write_ptr = 0;
	iTopPAFixPatternWtCount = 0;
	iTopAutoModeReadCount = 0;
	iTopPAInfo_queue_read_ptr = 0;
	iTopPAInfo_queue_write_ptr = 0;
	iBtmPAInfo_queue_read_ptr = 0;
	iBtmPAInfo_queue_write_ptr = 0;
	iIsWithPAProcess = 0;
	iBlankPageInfo_queue_rd_ptr = 0;
	iBlankPageInfo_queue_wr_ptr = 0;
	iStrbBDInfo_queue_rd_ptr = 0;
	iStrbBDInfo_queue_wr_ptr = 0;
	uSetStrbACPageNum = 0;
	uSetStrbBDPageNum = 0;
	iBtmCropInfo_queue_read_ptr = 0;
	iBtmCropInfo_queue_write_ptr = 0;
	iBtmOrientation_queue_read_ptr = 0;
	iBtmOrientation_queue_write_ptr = 0;
	iBtmPAFixPatternWtCount = 0;
	iBtmAutoModeReadCount = 0;
}

struct kez_status_code {
	u8 status;
	u16 code;
};

/* The motion table, first match: the engine's own failures, then (after the USB rule) the
 * feed's; any other status s is 0x3100 | s. */
static const struct kez_status_code kez_engine_codes[] = {
	{ KEZ_MOVE_NO_PROGRESS, KVCE_BUF4_NO_DATA },
	{ KEZ_MOVE_WATCHDOG, KVCE_WATCHDOG_NO_HIGHWATER },
	{ KEZ_MOVE_BYTECOUNT, KVCE_PAGEINFO_BYTECOUNT_ERR },
	{ KEZ_MOVE_AFE_OVERFLOW, KVCE_AFE_OVERFLOW },
	{ KEZ_MOVE_OVER_SCAN, KVCE_OVER_SCAN },
	{ KEZ_MOVE_DOOR_OPEN, KVCE_ADF_COVER_OPEN },
	{ KEZ_MOVE_PRESCAN_GREY, KVCE_ADF_COVER_OPEN },
};
static const struct kez_status_code kez_feed_codes[] = {
	{ KEZ_MOVE_NO_PICK, KVCE_ADF_MISPICK },
	{ KEZ_MOVE_MULTI_FEED, KVCE_ADF_MULTIFEED },
	{ KEZ_MOVE_TOO_SHORT, KVCE_ADF_PAGE_TOO_SHORT },
	{ KEZ_MOVE_JAM, KVCE_ADF_JAM },
};

static int kez_status_lookup(const struct kez_status_code *t, size_t n, u8 s, u32 *code)
{
	size_t i;

	for (i = 0; i < n; i++) {
		if (t[i].status == s) {
			*code = t[i].code;
			return 1;
		}
	}
	return 0;
}

/* Stop code of a motion result (the USB abort flag turns every USB failure into an abort). */
static u32 kez_motion_stop_code(u8 s)
{
	u32 code;

	if (kez_status_lookup(kez_engine_codes, ARRAY_SIZE(kez_engine_codes), s, &code))
		return code;
	if (s == KEZ_MOVE_USB_UNPLUG || s == KEZ_MOVE_USB_DMA || s == KEZ_MOVE_USB_OTHER ||
	    iUsbAbortScanFlag)
		return iUsbAbortScanFlag ? KVCE_FW_SCN_ABORT_SCAN : KVCE_SCAN_ABORTED_NO_FLAG;
	if (kez_status_lookup(kez_feed_codes, ARRAY_SIZE(kez_feed_codes), s, &code))
		return code;
	return KVCE_MOTOR_STATUS_BASE | s;
}

/* Step 4: after an error abort in modes 4, 5 and 6 the blocks still in the buffers are read
 * first. Each round is bounded, so that the wait ends also when the timer is stopped. */
static void kez_wait_error_abort_data(void)
{
	u32 limit = ScanXResolution == 600 ? 20 : 15;
	u32 i = 0;

	TimeoutQueneCount = 0;
	while (!READ_ONCE(iErrorAbortScanDataReadFinishFlag)) {
		WRITE_ONCE(TimeoutQueneEnable, 1);
		kezbsp_WaitTimeRoutine(4);
		wait_event_interruptible_timeout(TIMEOUT_queue, READ_ONCE(TIMEOUT_queue_wakeup_flag),
						 KEZ_DATA_WAIT_ROUND);
		WRITE_ONCE(TIMEOUT_queue_wakeup_flag, 0);
		i++;
		if (i > 5) {
			printk(KERN_INFO "f:error-iErrorAbortScanDataReadFinishFlag time = 1 sec, "
			       "i = %d \n", i);
			printk(KERN_INFO "f:error-ScanTimerCheck               = %d\n", ScanTimerCheck);
			printk(KERN_INFO "f:error-iPageIndexNumberInMotorCount = %d\n",
			       iPageIndexNumberInMotorCount);
			printk(KERN_INFO "f:error-iPageIndexNumberOne          = %d\n",
			       iPageIndexNumberOne);
			printk(KERN_INFO "f:error-iWriteBankInfoCountOne       = %d\n",
			       iWriteBankInfoCountOne);
			printk(KERN_INFO "f:error-iReadBankInfoCountOne        = %d\n",
			       iReadBankInfoCountOne);
			printk(KERN_INFO "f:error-iBuf2WriteDoneNumber         = %d\n",
			       iBuf2WriteDoneNumber);
			TimeoutQueneCount++;
			i = 0;
		}
		if (TimeoutQueneCount >= limit || READ_ONCE(iUsbUnPlugScanFlag)) {
			printk(KERN_INFO "f:error-Other TimeoutQueneCount = %d\n", TimeoutQueneCount);
			break;
		}
	}
	WRITE_ONCE(TimeoutQueneEnable, 0);
}

/* Steps 3 to 5: the stop code of a scan job, printed unless the job ended normally. */
static u32 kez_scan_stop_code(void)
{
	u32 code;

	if (MODE_IS(8, 9, 7)) {
		if (iScanInputDataStatus == KEZ_INPUT_DONE)
			return iUsbAbortScanFlag ? KVCE_FW_SCN_ABORT_SCAN : KVCE_END_OF_INPUT;
		code = kez_motion_stop_code(iScanMTMoveStatus);
	} else if (iErrorAbortScanFlag) {
		if (MODE_IS(4, 5, 6))
			kez_wait_error_abort_data();
		ScanTimerCheck = 0;
		switch (iScanMTMoveStatus) {
		case KEZ_MOVE_DOOR_OPEN:
			code = KVCE_ADF_COVER_OPEN;
			break;
		case KEZ_MOVE_JAM:
			code = KVCE_ADF_JAM;
			break;
		case KEZ_MOVE_NO_PICK:
			code = KVCE_ADF_MISPICK;
			break;
		case KEZ_MOVE_MULTI_FEED:
			code = KVCE_ADF_MULTIFEED;
			break;
		default:
			code = KVCE_ADF_COVER_OPEN;
			iScanMTMoveStatus = KEZ_MOVE_DOOR_OPEN;
			break;
		}
	} else {
		ScanTimerCheck = 0;
		if (iScanInputDataStatus == KEZ_INPUT_DONE && iScanMTMoveStatus == KEZ_MOVE_DONE)
			code = iUsbAbortScanFlag ? KVCE_FW_SCN_ABORT_SCAN : KVCE_END_OF_INPUT;
		else
			code = kez_motion_stop_code(iScanMTMoveStatus);
	}
	if (code != KVCE_END_OF_INPUT)
		printk(KERN_INFO "f:error-TOP dwLastErr = 0x%08X, iBankWriteIndexOne = %d\n", code,
		       iBankWriteIndexOne);
	return code;
}

/* The closing record of a scan job: the end record with its side and multi-feed result. */
static void kez_fill_scan_stop_record(u32 code)
{
	BlockImageStatus *r = m_KVCBlockImageStatusTop;

	kez_scanflow_fill_end_record(code);
	r->bySide = MODE_IS(14, 6, 9) ? 1 : 0;
	r->byDataCheck = 0;
	if ((m_ScanInfo->byMiscOptions & 0x04) &&
	    !(m_ScanInfo->dwPipelineTestBits & (0x400000 | 0x800000)))
		r->byDataCheck = iMFDCheckResultInfo[iBtmAutoModeReadCount % KEZ_PAGE_SLOTS];
}

/* The calibration record: all zero but the bank and ring sizes. */
static void kez_fill_calibration_record(void)
{
	kez_scanflow_fill_end_record(0);
	m_KVCBlockImageStatusTop->byValid = 0;
	m_KVCBlockImageStatusTop->byDataCheck = 0;
}

/* What a scan job's end leaves besides its record: the lamp restart after a watchdog end, the
 * auto page calibration stopped, the multi-feed record cleared. */
static void kez_scan_stop_cleanup(void)
{
	if (iScanMTMoveStatus == KEZ_MOVE_WATCHDOG) {
		sf_field(0x10, 0xFFF, 4000);
		sf_field(0x10, 0xFFF0000, 2338);
		sf_bit(0x04, 11, 1);
		printk("== Re-Start PP PWM due to SW WatchDogTimerOut ==\n");
	}
	if (APC_RUNNING) {
		asic_reg_w(SH_REG(0x18), 0x10000, 0);
		asic_reg_w(SH_REG(0x18), 0x20000, 0);
	}
	asic_reg_IMAGE_INTR_ENB(0x2000000, 0);
	APC_counter = 1;
	APC_RUNNING = 0;
	APC_Start_Flag = 0;
	APC_Done_Flag = 0;
	aGGR_Check_Top = 0;
	aGGR_Check_Btm = 0;
	memset(pMultiPickDetectInfo, 0, KEZ_MULTIPICK_SIZE);
}

/* Step 6: the stop record into the ring; a record delayed by the overlay test is replaced. */
static void kez_put_stop_record(void)
{
	u32 n = iImgBk4BankIndexNum;

	/* A flatbed job that ended normally has its end record from the scan check. */
	if (ScanMode == 0 && !uScanParamRefusal && !iUsbAbortScanFlag &&
	    iScanInputDataStatus == KEZ_INPUT_DONE)
		return;
	if (ScanMode != 0 && bOverlayDDRDelayOneBank && n) {
		iBankWriteIndexOne = (iBankWriteIndexOne % n + n - 1) % n;
		bOverlayDDRDelayOneBank = 0;
	}
	kez_scanflow_put_record(iBankWriteIndexOne);
}

/* The finish line of a calibration or feed-only job. */
static const struct {
	u16 job;
	const char *line;
} kez_job_finish[] = {
	{ 210, "f:finish-MODE_HW_DARK FINISH\n" },
	{ 211, "f:finish-MODE_HW_WHITE FINISH\n" },
	{ 223, "f:finish-MODE_HW_WHITE FINISH\n" },
	{ 212, "f:finish-MODE_HW_GREY FINISH\n" },
	{ 219, "f:finish-MODE_HW_SUBTRACT FINISH\n" },
	{ 227, "f:finish-MODE_HW_SUBTRACT_WH_FB FINISH\n" },
	{ 240, "f:finish-MODE_LINE_GAIN_OFFSET_TOP FINISH\n" },
	{ 241, "f:finish-MODE_LINE_GAIN_OFFSET_BOTTOM FINISH\n" },
	{ 250, "f:finish-MODE_LINE_WAVE_TEST_DUAL FINISH\n" },
	{ 251, "f:finish-MODE_LINE_WAVE_TEST_TOP FINISH\n" },
	{ 252, "f:finish-MODE_LINE_WAVE_TEST_BOTTOM FINISH\n" },
	{ 255, "f:finish-FEEDING JOB FINISH\n" },
};

/* The error line of a motion result, up to its value. */
static const struct {
	u8 status;
	const char *text;
} kez_status_finish[] = {
	{ KEZ_MOVE_NO_PROGRESS,
	  "f:error-No date in or out image buffer 4 Error (usb buffer). iScanMTMoveStatus = " },
	{ KEZ_MOVE_WATCHDOG, "f:error-Watch Dog Error (no high water intr). iScanMTMoveStatus = " },
	{ KEZ_MOVE_DOOR_OPEN, "f:error-Door open Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_PRESCAN_GREY, "f:error-Pre scan check aGGR fail. iScanMTMoveStatus = " },
	{ KEZ_MOVE_MULTI_FEED, "f:error-MultiPick Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_TOO_SHORT, "f:error-PaperTooShort Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_BYTECOUNT, "f:error-Page info effective byte number error. iScanMTMoveStatus = " },
	{ 0x5E, "f:error-Motor Jam Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_NO_PICK, "f:error-Motor Jam Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_JAM, "f:error-Motor Jam Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_AFE_OVERFLOW, "f:error-AFE Modular Overflow Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_OVER_SCAN, "f:error-OVER SCAN Error. iScanM    TMoveStatus = " },
	{ KEZ_MOVE_USB_UNPLUG, "f:error-Usb Disconnect Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_USB_DMA, "f:error-Usb No DMA Intr Error. iScanMTMoveStatus = " },
	{ KEZ_MOVE_USB_OTHER, "f:error-Usb Unknow Error Error. iScanMTMoveStatus = " },
};

static void kez_print_finish(u32 code)
{
	u8 s = iScanMTMoveStatus;
	const char *text;
	size_t i;

	if (uScanParamRefusal) {
		printk(KERN_INFO "f:error-Scan parameters refused. dwLastErr = 0x%04X\n", code);
		return;
	}
	for (i = 0; i < ARRAY_SIZE(kez_job_finish); i++) {
		if (kez_job_finish[i].job == ScannerProcessImage) {
			printk(KERN_INFO "%s", kez_job_finish[i].line);
			return;
		}
	}
	if (code == KVCE_END_OF_INPUT) {
		printk(KERN_INFO "f:finish-SCAN JOB FINISH\n");
		return;
	}
	if (iUsbPauseScanFlag) {
		printk(KERN_INFO "f:finish-iUsbPauseScanFlag = 1\n");
		return;
	}
	if (iUsbAbortScanFlag) {
		printk(KERN_INFO "f:finish-iUsbAbortScanFlag = 1\n");
		return;
	}
	text = s <= 0x47 ? "f:error-Motor Jam Error. iScanMTMoveStatus = " :
			   "f:error-Unknow Error. iScanMTMoveStatus = ";
	for (i = 0; i < ARRAY_SIZE(kez_status_finish); i++)
		if (kez_status_finish[i].status == s)
			text = kez_status_finish[i].text;
	printk(KERN_INFO "%s%d\n", text, s);
}

/* Step 11: every per-scan variable back to its idle value. */
static void kez_scan_state_idle(void)
{
	iStartCoutMediaOffFlag = 0;
	JPEG_QTABLE_VALUE = 0;
	ScannerProcessImage = 0;
	iScanMTMoveStatus = 0;
	InTimerPage1024IndexUseOne = 0;
	InTimerPage1024FlagOne = 0;
	iImgBk4TotalBankIndexNumOne = 0;
	iPageIndexNumberOne = 0;
	iImgBk4PageOfLastBankIndexNumOne = 0;
	iWriteBankInfoCountOne = 0;
	iBankWriteIndexOne = 0;
	iReadBankInfoCountOne = 0;
	iBankReadIndexOne = 0;
	iBlockCaseIndex = 0;
	iDataACQFinish = 0;
	iFunCheckNoPickFlag = 0;
	iFunCheckPickJamCount = 0;
	bMotorjobRePickStart = 0;
	kez_clear_queue_indices();
	iCheckHWSSpaJobDoneFlag = 0;
	iCheckHWSGreyJobDoneFlag = 0;
	iCheckHWSFlatJobDoneFlag = 0;
	iCheckHWSGNX1JobDoneFlag = 0;
	iCheckTopAutoModeCropDoneFlag = 0;
	iCheckBotAutoModeCropDoneFlag = 0;
	iCheckTopAutoModePageEnableFlag = 0;
	iCheckBotAutoModePageEnableFlag = 0;
	iCheckAutoCropFlag = 0;
	iCheckCropPageDone_top = 0;
	iCheckCropPageDone_btm = 0;
	first_crop_intr_flag[0] = 0;
	first_crop_intr_flag[1] = 0;
	iCheckAutoOrientationPageDoneFlag = 0;
	iCheckPageAnalyzeDoneFlag = 0;
	iCropCalStart_TOP = 0;
	iCropCalStart_BOTTOM = 0;
	iCropCalFinish_TOP = 0;
	iCropCalFinish_BOTTOM = 0;
	iOCRCalStart_TOP = 0;
	iOCRCalStart_BOTTOM = 0;
	iOCRCalFinish_TOP = 0;
	iOCRCalFinish_BOTTOM = 0;
	iCheckThFinishFlag = 0;
	iOCR_RESULT_TOP = 0;
	iOCR_RESULT_BOTTOM = 0;
	mPganTopNum = 0;
	mPganBtmNum = 0;
	mPganTopSkipNum = 0;
	mPganBtmSkipNum = 0;
	ScanTimerCheck = 0;
	iCheckTimeOutFlag = 0;
	iTimer2Flag = 0;
	iTimer2Count = 0;
	First_page_for_pickup = 0;
	iLowWaterFlag = 0;
	iTopWaterFlag = 0;
	iBottomWaterFlag = 0;
	iTopWaterFlag1 = 0;
	iBottomWaterFlag1 = 0;
	iTopWaterFlag2 = 0;
	iBottomWaterFlag2 = 0;
	iBefore_prescan_sensor_status = 0;
	iNow_prescan_sensor_status = 0;
	iRestartMoveflag = 0;
	iMotorStopflag = 0;
	iJobPauseFlag = 0;
	iDC_TopWaterFlag = 0;
	iDC_BottomWaterFlag = 0;
	TimerCounterIncreaseXms = 0;
	TimerCounterComplete = 0;
	iUsbAbortScanFlag = 0;
	iUsbAbortScanFlagTemp = 0;
	iUsbUnPlugScanFlag = 0;
	iUsbPauseScanFlag = 0;
	iUsbCancelScanFlag = 0;
	iErrorAbortScanFlag = 0;
	iErrorAbortScanDataReadFinishFlag = 0;
	TimeoutQueneEnable = 0;
	TimeoutQueneCount = 0;
	gMotor_Feeding_Cancel_Flag = 0;
	gADF_Adj_Speed_300_Flag = 0;
	gdwRecordMotroStep = 0;
	RunInTestForEJorPU = 0;
	CommandSource = 0;
	gFBMTStepPerLine = 0;
	First_page = 1;
	gFBCropState = 0xFF;
}

void kez_scanflow_scanstop(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	int calibration = kez_calibration_job() && !uScanParamRefusal;
	u32 code = 0;

	u8PMScanStartTemp = 0;
	kez_motorjob_motor_init();

	if (calibration) {
		if (kez_hw_shading_job())
			kez_wait_shading_pass();
		kez_clear_queue_indices();
		iCheckHWSSpaJobDoneFlag = 0;
		kez_fill_calibration_record();
	} else {
		if (uScanParamRefusal) {
			/* Nothing ran: the refusal is the job's result. */
			ScanTimerCheck = 0;
			code = uScanParamRefusal;
			printk(KERN_INFO "f:error-TOP dwLastErr = 0x%08X, iBankWriteIndexOne = %d\n",
			       code, iBankWriteIndexOne);
		} else {
			code = kez_scan_stop_code();
		}
		kez_fill_scan_stop_record(code);
		kez_scan_stop_cleanup();
	}
	kez_put_stop_record();

	sf_bit(0x04, 1, 1);
	sf_bit(0x04, 2, 0);
	sf_bit(0x04, 13, 1);
	kez_motorjob_motor_init();

	if (ScannerProcessImage <= 170) {
		flush_cache_all();
		if (MODE_IS(12, 4, 7))
			iPageIndexNumberInMotorCount *= 2;
	}
	kez_print_finish(code);
	if (ImagePipeline_AUTO_CROPPING) {
		Bsp_StopOutputInfo4_BGDetect(0);
		Bsp_StopOutputInfo4_BGDetect(1);
	}
	kez_scan_state_idle();
}

void Bsp_StopOutputInfo4_BGDetect(u8 side)
{
	u32 base = side ? KEZ_BOTTOM : 0;

	(void)asic_reg_r(IP_REG(0x71C + base), 0xFFFF00);
	ip_field(0x7F8 + base, 0x1, 1);
	ip_field(0x7F8 + base, 0x1, 0);
}

/* ==========================================================================================
 * Commands 192 to 197: lamp PWM and timing
 * ========================================================================================== */

/* One field of a lamp register each; the argument is the value, cut to its low 16 bits (PWM)
 * or 8 bits (time). */
#define KEZ_LAMP_CMD(name, off, mask, value_mask) \
	void name(unsigned long arg, unsigned int cmd, unsigned long arg2) \
	{ \
		sf_field(off, mask, (u32)(arg & (value_mask))); \
	}

KEZ_LAMP_CMD(kez_scanflow_lamp1_pwm_carry, 0x0C, 0x00000FFF, 0xFFFF)
KEZ_LAMP_CMD(kez_scanflow_lamp1_pwm_thresh, 0x0C, 0x0FFF0000, 0xFFFF)
KEZ_LAMP_CMD(kez_scanflow_lamp2_pwm_carry, 0x10, 0x00000FFF, 0xFFFF)
KEZ_LAMP_CMD(kez_scanflow_lamp2_pwm_thresh, 0x10, 0x0FFF0000, 0xFFFF)
KEZ_LAMP_CMD(kez_scanflow_lamp1_time, 0x14, 0x0000007F, 0xFF)
KEZ_LAMP_CMD(kez_scanflow_lamp2_time, 0x14, 0x007F0000, 0xFF)
