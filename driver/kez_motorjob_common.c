/*
 * Motor and feed flow: the feed and pick state machine that the scan tasklet runs, the timer's
 * re-pick and pick go-back, cancel, multi-feed decision, gap-sensor speed change and the
 * moving-shading move; then the service moves of the ioctl path (pick-up, free run, the
 * three-side calibration sheet) and the diagnostic counters. The motor parameters and the job
 * start are in kez_motorjob_dunmere.c.
 *
 * The state machine never blocks: each step is taken on an event that the tasklet decoded into
 * iMotorIntrFlag, iFunMotorIntr and iFunSensorIntr; taking an event clears exactly its bits.
 * The service moves poll the same words from the ioctl path while ScanMode holds 100 or 7, for
 * which the tasklet leaves the dispatcher alone; they clear what they take under kez_reg_lock
 * and give up after KEZ_MOVE_BOUND_SECONDS.
 */
#include <linux/kernel.h>
#include <linux/delay.h>
#include <linux/jiffies.h>
#include <linux/spinlock.h>
#include <linux/uaccess.h>
#include <asm/processor.h>
#include <asm/unaligned.h>

#include "kezbsp.h"

u8 gbMovingFactoryShading;
u8 DiagnosticTQSLTestFlag;
u32 uIgnoreLength;
u32 iMotorCheckPoint;
u8 Motor_Test_Flag;

/* ==========================================================================================
 * Short forms on the feed motor (stepper 1)
 * ========================================================================================== */

#define FEED 1u
#define KEZ_CONST_RUN 57600u

static void speed(u32 period)
{
	MT_CONSTANT_SPEED(period, 120, FEED);
}

static void steps(u32 n)
{
	MT_CONSTANT_STEP(n, FEED);
}

static void ramp(u32 begin, u32 end)
{
	MT_RAMP_BEGIN_END(begin, end, FEED);
}

static void mark(u32 n)
{
	MT_STEP_NUMBER(n, FEED, 1);
}

static void unmark(u32 n)
{
	MT_STEP_NUMBER(n, FEED, 0);
}

static void command(u32 c)
{
	MT_NEXT_STATE(c, FEED);
}

static void force(u32 c)
{
	MT_NEXT_FORCE_STATE(c, FEED);
}

static void enable(u32 bits)
{
	asic_reg_MOTOR_INTR_ENB(bits, 1);
}

static void disable(u32 bits)
{
	asic_reg_MOTOR_INTR_ENB(bits, 0);
}

static void sensor_on(u32 bits)
{
	asic_reg_SENSOR_INTR_ENB(bits, 1);
}

static void sensor_off(u32 bits)
{
	asic_reg_SENSOR_INTR_ENB(bits, 0);
}

static int tray_has_paper(void)
{
	return asic_reg_r(SF_REG(0x018), 0x800) != 0;
}

static void wake_scan(void)
{
	kezbsp_wake(&SCAN_queue, &SCAN_queue_wakeup_flag);
}

/* About 1 ms; twelve of them settle an energised motor before it moves. */
static void settle_motor(void)
{
	int i;

	for (i = 0; i < 12; i++)
		udelay(1000);
}

/* ==========================================================================================
 * Taking events
 * ========================================================================================== */

/* Clears bits of an event word and returns those that were set. The tasklet writes the words;
 * a sensor interrupt or the ioctl path may meanwhile, so each take is one locked step. */
static u32 take(u32 *word, u32 bits)
{
	unsigned long flags;
	u32 got;

	spin_lock_irqsave(&kez_reg_lock, flags);
	got = *word & bits;
	*word &= ~bits;
	spin_unlock_irqrestore(&kez_reg_lock, flags);
	return got;
}

static u32 take_motor(u32 bits)
{
	return take(&iFunMotorIntr, bits);
}

static u32 take_sensor(u32 bits)
{
	return take(&iFunSensorIntr, bits);
}

static int take_flag(u8 bit)
{
	unsigned long flags;
	int got;

	spin_lock_irqsave(&kez_reg_lock, flags);
	got = (iMotorIntrFlag & bit) != 0;
	iMotorIntrFlag &= ~bit;
	spin_unlock_irqrestore(&kez_reg_lock, flags);
	return got;
}

static int motor_pending(u32 bits)
{
	return (READ_ONCE(iFunMotorIntr) & bits) != 0;
}

static int sensor_pending(u32 bits)
{
	return (READ_ONCE(iFunSensorIntr) & bits) != 0;
}

/* ==========================================================================================
 * Feed and pick state machine
 * ========================================================================================== */

static void kez_jam_exit(const char *msg)
{
	iScanMTMoveStatus = KEZ_MOVE_JAM;
	iErrorAbortScanFlag = 1;
	printk(KERN_INFO "%s", msg);
	wake_scan();
}

/* Pick: the feed motor accelerates along the feed ramp. */
static void kez_start_pick(void)
{
	iFeedStateMachine = KEZ_FEED_READY_TO_START;
	enable(MT1_SEGMENT_DONE | MT1_STOPPED);
	ramp(pScanGoPara->dwFeedRampBegin, pScanGoPara->dwFeedRampEnd);
	command(1);
}

static void kez_motorjob_Proc_FEED_READY_TO_START(void)
{
	if (!take_motor(MT1_SEGMENT_DONE))
		return;
	iFeedStateMachine = FEED_FW_ACC_TO_CONSTANT;
	speed(pScanGoPara->dwFeedPeriod);
	steps(KEZ_CONST_RUN);
	command(2);
	iFunCheckNoPickFlag = 1;
	sensor_on(SEN_PAPER_ARRIVAL);
}

static void kez_motorjob_Proc_FEED_FW_ACC_TO_CONSTANT(void)
{
	if (take_motor(MT1_SEGMENT_DONE | MT1_STOPPED)) {
		iFeedStateMachine = FEED_WAIT_SCAN_REACH;
		disable(MT1_SEGMENT_DONE | MT1_STOPPED);
		speed(pScanGoPara->dwFeedPeriod);
		steps(KEZ_CONST_RUN);
		command(2);
		enable(MT1_STEP_MARK);
		if (iFunCheckNoPickFlag) {
			if (pMotorDDInfo->byFirstPickDone == 0) {
				mark(pScanGoPara->dwFirstPickSteps);
				pMotorDDInfo->byFirstPickDone = 1;
			} else {
				mark(pScanGoPara->dwNextPickSteps);
			}
		}
	} else if (take_sensor(SEN_PAPER_ARRIVAL)) {
		kez_jam_exit("f:error-Scan Jam 000\n");
	}
}

/* The deskew strobe for the sheet that arrived: both sides in the duplex modes. */
static void kez_arrival_deskew_strobe(void)
{
	kez_scanflow_set_dskstrb(lastSide ^ 1);
	if (MODE_IS(12, 4, 7))
		kez_scanflow_set_dskstrb(lastSide);
}

static void kez_arrival_page_calibration(void)
{
	if (APC_RUNNING || !ImagePipeline_SH_CORRECT_EN || !ImagePipeline_MULTI_PAGE_SHADING_MODE)
		return;
	/* The count runs down to 0 or below; it is kept at 1 from there. */
	if (APC_counter <= 1) {
		APC_counter = 1;
		APC_RUNNING = 1;
		APC_Start_Flag = 1;
	} else {
		APC_counter--;
	}
}

static void kez_no_pick(void)
{
	u8 before = pMotorDDInfo->byNoPickCount;

	if (take_motor(MT1_STEP_MARK)) {
		disable(MT1_STEP_MARK);
		unmark(100);
		command(0);
		force(0);
	}
	pMotorDDInfo->byNoPickCount = before + 1;
	if (before <= 1) {
		kezbsp_WaitTimeRoutine(20);
		bMotorjobRePickStart = 1;
		printk(KERN_INFO "f:error-No Pick Count = %d\n", pMotorDDInfo->byNoPickCount);
		return;
	}
	MT_ENABLE(1, FEED);
	pMotorDDInfo->byNoPickCount = 0;
	pMotorDDInfo->byFirstPickDone = 0;
	iFunCheckNoPickFlag = 0;
	iScanMTMoveStatus = KEZ_MOVE_NO_PICK;
	iErrorAbortScanFlag = 1;
	printk(KERN_INFO "f:error-No Pick Jam\n");
	wake_scan();
}

static void kez_motorjob_Proc_FEED_WAIT_SCAN_REACH(void)
{
	struct ScanGoPara *g = pScanGoPara;

	if (!take_sensor(SEN_PAPER_ARRIVAL)) {
		if (iFunCheckNoPickFlag)
			kez_no_pick();
		return;
	}
	iFeedStateMachine = FEED_WAIT_SCAN_LEAVE;
	iFunCheckNoPickFlag = 0;
	sensor_off(SEN_PAPER_ARRIVAL);
	if (!ImagePipelineTest_CARRIER_SHEET_SCAN)
		sensor_on(SEN_PAPER_LEAVE);
	pMotorDDInfo->byNoPickCount = 0;
	pMotorDDInfo->byFirstPickDone = 1;
	if (bSection5SpeedChanged) {
		bSection5SpeedChanged = 0;
		speed(g->dwFeedPeriod);
	}
	if (g->byScanJob == 1) {
		kez_arrival_page_calibration();
		if (!ImagePipeline_AUTO_CROPPING)
			kez_arrival_deskew_strobe();
	}
	if (g->byScanJob) {
		enable(MT1_STEP_MARK);
		mark(uPaperJamStep);
	}
}

/* The water-level flags of a page-by-page pause, by the heads the mode uses. */
static void kez_page_by_page_water(void)
{
	if (MODE_IS(12, 4, 7)) {
		iTopWaterFlag = 1;
		iBottomWaterFlag = 1;
	} else if (MODE_IS(14, 6, 9, 0)) {
		iBottomWaterFlag = 1;
	} else {
		iTopWaterFlag = 1;
	}
}

/* Whether the buffers downstream can take another sheet; a full one pauses the feed. */
static void kez_departure_buffer_room(void)
{
	if (bEnBuf5FullCtl) {
		u8 room = ImagePipelineTest_REMOVE_DUMMY_IMG_EN ?
				  kezbsp_checkDRBufferFreeSpace(iBuf5LowWaterVal) :
				  kezbsp_checkUSBBufferFreeSpace(iBuf5LowWaterVal);

		if (!room)
			iJobPauseFlag = 1;
	}
	if (pScanGoPara->byScanJob == 1) {
		if (kezbsp_getBuf3UsedFIFOSize() > 16)
			iJobPauseFlag = 1;
		if (kezbsp_checkBuf4FIFOStatus(14) == 1)
			iJobPauseFlag = 1;
	}
}

/* The last sheet leaves: eject to the stop, or to the eject acceleration at 600 dpi. */
static void kez_departure_last_sheet(void)
{
	struct ScanGoPara *g = pScanGoPara;
	int paper = tray_has_paper();

	iFeedStateMachine = FEED_PAPER_EJECTING;
	if (!paper && ImagePipeline_SH_CORRECT_EN && ImagePipeline_MULTI_PAGE_SHADING_MODE)
		asic_reg_IMAGE_INTR_ENB(0x2000000, 0);
	enable(MT1_STEP_MARK);
	if (paper && MODE_IS(12, 13, 14)) {
		if (ScanYResolution == 600)
			iFeedStateMachine = FEED_WAIT_TOP_LEAVE;
		mark(g->dwLeaveToStopSteps600);
	} else if (ScanYResolution == 300) {
		mark(g->dwLeaveToStopSteps300);
	} else {
		iFeedStateMachine = FEED_WAIT_TOP_LEAVE;
		mark(g->dwLeaveToStopSteps600);
	}
}

static void kez_departure(void)
{
	struct ScanGoPara *g = pScanGoPara;
	u8 last;

	iPageIndexNumberInMotorCount++;
	pMotorDDInfo->wSheetsOut++;
	if (m_ScanInfo->dwPageLimit && iPageIndexNumberInMotorCount >= m_ScanInfo->dwPageLimit)
		gbReachScanNumberOfPage = 1;
	if (g->byScanJob == 0)
		kezbsp_wake(&Dx_queue, &Dx_queue_wakeup_flag);
	sensor_off(SEN_PAPER_LEAVE);
	disable(MT1_STEP_MARK);
	unmark(100);
	kez_motorjob_Stop_Checking_Speed_StepNum();
	kez_departure_buffer_room();

	last = kez_motortable_IsLastPaperOut();
	if (!last && bEnScanPageByPageMode) {
		iFeedStateMachine = FEED_PAPER_EJECTING;
		enable(MT1_STEP_MARK);
		mark(g->dwLeaveToPauseSteps);
		kez_page_by_page_water();
	} else if (!last && !iJobPauseFlag) {
		/* Continuous feeding: the next sheet is already on its way. */
		if (!(iMotorStopflag && ImagePipelineTest_STARTSTOP_WITH_LINE_MODE)) {
			iFeedStateMachine = FEED_WAIT_SCAN_REACH;
			sensor_on(SEN_PAPER_ARRIVAL);
		}
		iFunCheckNoPickFlag = 1;
		enable(MT1_STEP_MARK);
		mark(g->dwNextPickSteps);
	} else if (!last) {
		iFeedStateMachine = FEED_PAPER_EJECTING;
		enable(MT1_STEP_MARK);
		mark(g->dwLeaveToPauseSteps);
	} else {
		kez_departure_last_sheet();
	}
}

static void kez_motorjob_Proc_FEED_WAIT_SCAN_LEAVE(void)
{
	if (take_sensor(SEN_PAPER_LEAVE))
		kez_departure();
	else if (take_motor(MT1_STEP_MARK))
		kez_jam_exit("f:error-Scan Jam\n");
}

static void kez_motorjob_Proc_FEED_WAIT_TOP_LEAVE(void)
{
	struct ScanGoPara *g = pScanGoPara;

	if (!take_motor(MT1_STEP_MARK))
		return;
	enable(MT1_SEGMENT_DONE | MT1_STOPPED);
	iFeedStateMachine = FEED_ACC_TO_EJECT_SPEED;
	ramp(g->dwEjectRampBegin, g->dwEjectRampEnd);
	force(1);
	command(2);
	speed(g->dwEjectPeriod);
}

static void kez_motorjob_Proc_FEED_ACC_TO_EJECT_SPEED(void)
{
	if (take_motor(MT1_SEGMENT_DONE))
		iFeedStateMachine = FEED_EJECT_CONSTANT_SPEED;
}

static void kez_motorjob_Proc_FEED_EJECT_CONSTANT_SPEED(void)
{
	if (!take_motor(MT1_SEGMENT_DONE | MT1_STOPPED))
		return;
	iFeedStateMachine = FEED_PAPER_EJECTING;
	disable(MT1_SEGMENT_DONE | MT1_STOPPED);
	steps(KEZ_CONST_RUN);
	mark(tray_has_paper() ? pScanGoPara->dwEjectStepsWithPaper :
				pScanGoPara->dwEjectStepsNoPaper);
}

/* Holds the feed with the sheet clear: a buffer pause or a page-by-page stop. */
static void kez_hold_feed(int release)
{
	asic_reg_w(SF_REG(0x004), 0x4, 1);
	iFeedStateMachine = FEED_PAUSED;
	disable(MT1_STEP_MARK);
	unmark(10);
	MT_NEXT_FORCE_STATE(0, 5);
	command(0);
	force(0);
	if (release)
		MT_ENABLE(1, FEED);
	iMotorStopflag = 1;
}

static void kez_motorjob_Proc_FEED_PAPER_EJECTING(void)
{
	u8 last;

	if (!take_motor(MT1_STEP_MARK))
		return;
	last = kez_motortable_IsLastPaperOut();
	if (iJobPauseFlag && !last) {
		kez_hold_feed(!ImagePipelineTest_STARTSTOP_WITH_LINE_MODE);
		return;
	}
	if (bEnScanPageByPageMode && !last) {
		kez_hold_feed(0);
		return;
	}
	gUntraSonicEnable = 0;
	sensor_off(SEN_ULTRASONIC);
	disable(MT1_STEP_MARK);
	unmark(10);
	command(0);
	force(0);
	MT_ENABLE(1, FEED);
	kezbsp_WaitTimeRoutineForPick(4);
	if (tray_has_paper() &&
	    (MODE_IS(13, 14, 12) || gbMFDStopAtNextPage || gbReachScanNumberOfPage)) {
		disable(MT1_SEGMENT_DONE | MT1_STOPPED);
		iFeedStateMachine = FEED_STOPPED;
	} else {
		bPICK_GoBackFlag = 1;
	}
}

/* ---- the pick go-back: forward past the pick roller, then back ---- */

/* 105 and 101: the ramp is up; the constant run forward (command 2) or back (command 10). */
static void kez_goback_constant(u8 next, u32 n, u32 c)
{
	if (!take_motor(MT1_SEGMENT_DONE))
		return;
	iFeedStateMachine = next;
	disable(MT1_STEP_MARK);
	speed(pScanGoPara->dwGoBackPeriod);
	steps(n);
	command(c);
}

/* 106 and 102: the constant run is under way; stop at its end. */
static void kez_goback_stop_after_run(u8 next)
{
	if (!take_motor(MT1_SEGMENT_DONE | MT1_STOPPED))
		return;
	iFeedStateMachine = next;
	command(0);
}

static void kez_motorjob_Proc_FEED_EJECT_BEFORE_REVERSE_FINISH(void)
{
	if (!take_motor(MT1_STOPPED))
		return;
	iFeedStateMachine = FEED_REVERSE_START;
	ramp(pScanGoPara->dwGoBackRampBegin, pScanGoPara->dwGoBackRampEnd);
	command(9);
}

/* The go-back is back: every motor stopped and released, the motor and sensor events off and
 * cleared (the image events stay as they are). */
static void kez_motorjob_Proc_FEED_REVERSE_IDLE(void)
{
	if (!take_motor(MT1_STOPPED))
		return;
	MT_ENABLE(1, FEED);
	kez_motorjob_motor_reset(0);
	disable(MT1_SEGMENT_DONE | MT1_STOPPED);
	iFeedStateMachine = FEED_STOPPED;
}

void kez_motorjob_Proc_SF_StateMachine_Finish(void)
{
	if (iFeedStateMachine != FEED_STOPPED)
		return;
	sensor_off(SEN_TRAY_EMPTY);
	iFeedStateMachine = FEED_FINISHED;
	iScanMTMoveStatus = KEZ_MOVE_DONE;
	if (pScanGoPara->byScanJob == 0)
		wake_scan();
}

void kez_motorjob_MotorFlow_SF(void)
{
	if (take_flag(0x01)) {
		switch (iFeedStateMachine) {
		case KEZ_FEED_READY_TO_START:
			kez_motorjob_Proc_FEED_READY_TO_START();
			break;
		case FEED_FW_ACC_TO_CONSTANT:
			kez_motorjob_Proc_FEED_FW_ACC_TO_CONSTANT();
			break;
		case FEED_WAIT_SCAN_REACH:
			kez_motorjob_Proc_FEED_WAIT_SCAN_REACH();
			break;
		case FEED_WAIT_SCAN_LEAVE:
			kez_motorjob_Proc_FEED_WAIT_SCAN_LEAVE();
			break;
		case FEED_PAPER_EJECTING:
			kez_motorjob_Proc_FEED_PAPER_EJECTING();
			break;
		case FEED_WAIT_TOP_LEAVE:
			kez_motorjob_Proc_FEED_WAIT_TOP_LEAVE();
			break;
		case FEED_ACC_TO_EJECT_SPEED:
			kez_motorjob_Proc_FEED_ACC_TO_EJECT_SPEED();
			break;
		case FEED_EJECT_CONSTANT_SPEED:
			kez_motorjob_Proc_FEED_EJECT_CONSTANT_SPEED();
			break;
		case FEED_REVERSE_START:
			kez_goback_constant(FEED_REVERSE_CONSTANT, pScanGoPara->dwGoBackReverseSteps, 10);
			break;
		case FEED_REVERSE_CONSTANT:
			kez_goback_stop_after_run(FEED_REVERSE_IDLE);
			break;
		case FEED_REVERSE_IDLE:
			kez_motorjob_Proc_FEED_REVERSE_IDLE();
			break;
		case FEED_EJECT_BEFORE_REVERSE_ACC:
			kez_goback_constant(FEED_EJECT_BEFORE_REVERSE_CONST,
					    pScanGoPara->dwGoBackForwardSteps, 2);
			break;
		case FEED_EJECT_BEFORE_REVERSE_CONST:
			kez_goback_stop_after_run(FEED_EJECT_BEFORE_REVERSE_FINISH);
			break;
		case FEED_EJECT_BEFORE_REVERSE_FINISH:
			kez_motorjob_Proc_FEED_EJECT_BEFORE_REVERSE_FINISH();
			break;
		default:
			break;
		}
	}
	if (take_flag(0x08)) {
		MT_NEXT_STATE(0, 4);
		MT_NEXT_FORCE_STATE(0, 4);
		if (take_motor(MT4_STEP_MARK)) {
			disable(MT4_STEP_MARK);
			iMULTIFEEDFLAG = 1;  /* the ignore length has passed */
		}
	}
	kez_motorjob_Proc_SF_StateMachine_Finish();
}

/* ---- timer and supervisor checks ---- */

void kez_motorjob_Check_NoPick(void)
{
	if (!bMotorjobRePickStart || TimerCounterComplete != TimerCounterIncreaseXms)
		return;
	bMotorjobRePickStart = 0;
	kez_start_pick();
}

void kez_motorjob_LetFeedReStart(void)
{
	settle_motor();
	kez_start_pick();
}

void kez_motorjob_Check_PICK_GoBack(void)
{
	struct ScanGoPara *g = pScanGoPara;

	if (!bPICK_GoBackFlag || TimerCounterCompleteForPick != TimerCounterIncreaseXmsForPick)
		return;
	bPICK_GoBackFlag = 0;
	iFeedStateMachine = FEED_EJECT_BEFORE_REVERSE_ACC;
	MT_ENABLE(0, FEED);
	settle_motor();
	MT_MS(1, FEED, 1);
	kez_motorjob_motor_step_type_2bit(1, 1);
	kez_motorjob_motor_current_gpio(2, FEED);
	enable(MT1_SEGMENT_DONE | MT1_STOPPED);
	ramp(g->dwGoBackRampBegin, g->dwGoBackRampEnd);
	command(1);
}

/* The flatbed has no go-back on this feeder-only engine. */
void kez_motorjob_Check_FB_GoBack(void)
{
}

void kez_motorjob_check_scancancel(void)
{
	if (!iUsbAbortScanFlagTemp && !iUsbUnPlugScanFlag && !gMotor_Feeding_Cancel_Flag)
		return;
	if (iMotorStopflag) {
		gUntraSonicEnable = 0;
		sensor_off(SEN_ULTRASONIC);
		iFeedStateMachine = FEED_STOPPED;
		wake_scan();
	}
	/* The reverse of the go-back ends in 75 by itself. */
	if ((iFeedStateMachine >= FEED_REVERSE_START && iFeedStateMachine <= FEED_REVERSE_IDLE) ||
	    bPICK_GoBackFlag)
		return;
	iFeedStateMachine = FEED_STOPPED;
	gUntraSonicEnable = 0;
	sensor_off(SEN_ULTRASONIC);
	disable(MT1_STEP_MARK);
	unmark(10);
	MT_NEXT_FORCE_STATE(0, 5);
	MT_NEXT_STATE(0, 5);
	force(0);
	command(0);
	MT_ENABLE(1, FEED);
	wake_scan();
}

void kez_motorjob_DiagFeedingCancel(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	if (!tray_has_paper() || iFeedStateMachine == FEED_FINISHED)
		return;
	gMotor_Feeding_Cancel_Flag = 1;
	kez_motorjob_check_scancancel();
	gMotor_Feeding_Cancel_Flag = 0;
}

/* ---- sensor interrupt: multi-feed, ignore length, gap-sensor speed change ---- */

void kez_motorjob_Check_MultiPick(void)
{
	struct MotorDDInfo *d = pMotorDDInfo;

	if (pScanGoPara->byScanJob == 1) {
		iFunCheckNoPickFlag = 0;
		iScanMTMoveStatus = KEZ_MOVE_MULTI_FEED;
		iErrorAbortScanFlag = 1;
		printk(KERN_INFO "f:error-Multi Pick Jam\n");
		MT_NEXT_STATE(0, 4);
		MT_NEXT_FORCE_STATE(0, 4);
		if (ImagePipeline_BUFFER4_WHOLE_PAGE) {
			command(0);
			force(0);
			MT_SLEEP(1, FEED);
			MT_ENABLE(1, FEED);
		} else {
			wake_scan();
		}
		return;
	}
	d->byMultiFeedCount++;
	d->byMultiFeedList[d->byMultiFeedCount] = (u8)((d->wSheetsOut & 0xFF) + 1);
	d->byMultiFeedList[0] = d->byMultiFeedCount;
}

void kez_motorjob_set_MPDA_ignore(void)
{
	/* +5: nIgnoreAreaExtent of the multi-feed record, little-endian. */
	u32 extent = get_unaligned_le32(pMultiPickDetectInfo + 5);

	iMULTIFEEDFLAG = 0;
	uIgnoreLength = kez_motorjob_ConvertSteps(
		kez_motorjob_Lines2FeedSteps(extent, ScanYResolution), 1, pScanGoPara->byMicroStep);
	MT_CONSTANT_SPEED(pScanGoPara->dwFeedPeriod, 120, 4);
	MT_CONSTANT_STEP(KEZ_CONST_RUN, 4);
	MT_NEXT_STATE(2, 4);
	enable(MT4_STEP_MARK);
	MT_STEP_NUMBER(uIgnoreLength, 4, 1);
}

void kez_motorjob_ChangeFeedSpeed(u32 period)
{
	MT_CONSTANT_SPEED(period, HSysclk, FEED);
	force(2);
}

void kez_motorjob_SF_Paper_Leave_Gap_Sensor(void)
{
	bSection5SpeedChanged = 1;
	kez_motorjob_ChangeFeedSpeed(uSection5ScalingRatio * pScanGoPara->dwFeedPeriod / 100);
}

u8 kez_motortable_IsLastPaperOut(void)
{
	if (gPLLeaveFlag) {
		if (tray_has_paper()) {
			gPLLeaveFlag = 0;
		} else if (MODE_IS(4, 5, 6)) {
			asic_reg_w(SF_REG(0x008), 0x10000000, 1);
			asic_reg_w(SF_REG(0x008), 0x20000000, 0);
		}
	}
	if (ScannerProcessImage == 255)
		return gPLLeaveFlag ? 1 : 0;
	return gbMFDStopAtNextPage || gbReachScanNumberOfPage || !MODE_IS(4, 5, 6) || gPLLeaveFlag;
}

void kez_motorjob_Stop_Checking_Speed_StepNum(void)
{
	MT_NEXT_STATE(0, 3);
	MT_NEXT_FORCE_STATE(0, 3);
	MT_ENABLE(1, 3);
}

/* ---- moving shading: the sheet moves at 1 ms a step while the heads calibrate ---- */

#define KEZ_SHADING_PERIOD 1000000u

void kez_motorjob_SF_Shading_Scan_Start(void)
{
	iFeedStateMachine = FEED_FW_ACC_TO_CONSTANT;
	gbMovingFactoryShading = 1;
	MT_ENABLE(0, FEED);
	settle_motor();
	MT_MS(1, FEED, 1);
	kez_motorjob_motor_step_type_2bit(1, 1);
	kez_motorjob_motor_current_gpio(1, FEED);
	enable(MT1_SEGMENT_DONE | MT1_STOPPED);
	MT_CONSTANT_SPEED(KEZ_SHADING_PERIOD, HSysclk, FEED);
	steps(100);
	command(2);
}

void kez_motorjob_SF_Shading_Scan_MotorFlow(void)
{
	u32 m;

	if (!take_flag(0x01))
		return;
	switch (iFeedStateMachine) {
	case FEED_FW_ACC_TO_CONSTANT:
		if (!take_motor(MT1_SEGMENT_DONE))
			break;
		iFeedStateMachine = 62;
		for (m = 1; m <= 5; m += 4) {
			MT_CONSTANT_SPEED(KEZ_SHADING_PERIOD, HSysclk, m);
			MT_CONSTANT_STEP(200, m);
		}
		command(2);
		break;
	case 62:
		if (!take_motor(MT1_SEGMENT_DONE | MT1_STOPPED))
			break;
		iFeedStateMachine = 68;
		MT_NEXT_STATE(3, 5);
		command(0);
		MT_NEXT_STATE(0, 5);
		break;
	case 68:
		if (!take_motor(MT1_STOPPED))
			break;
		iFeedStateMachine = 99;
		iScanMTMoveStatus = KEZ_MOVE_DONE;
		break;
	default:
		break;
	}
}

void kez_motorjob_SF_Shading_Scan_Finish(void)
{
	gbMovingFactoryShading = 0;
	disable(MT1_SEGMENT_DONE | MT1_STOPPED);
	MT_ENABLE(1, FEED);
}

/* ==========================================================================================
 * Service moves (ioctl path)
 * ========================================================================================== */

/* A move that did not end in time: the motors are stopped and the state is the result. */
static u32 kez_move_timed_out(const char *move)
{
	kez_motorjob_motor_init();
	printk(KERN_INFO "f:error-%s timed out in state %d\n", move, iFeedStateMachine);
	return iFeedStateMachine;
}

static unsigned long kez_move_deadline(void)
{
	return jiffies + KEZ_MOVE_BOUND_SECONDS * HZ;
}

/* Waits, polling, for the next stepper-1 or scan-position event, and takes it; 0 when the
 * deadline passed first. */
static int kez_wait_feed_event(unsigned long deadline)
{
	while (!(READ_ONCE(iMotorIntrFlag) & 0x01)) {
		if (time_after(jiffies, deadline))
			return 0;
		cpu_relax();
	}
	return take_flag(0x01);
}

/* The ramp of the 300 dpi feed table up to pps: its indices, and its length. */
static u32 kez_table2_ramp(u32 pps, u32 *b, u32 *e)
{
	kez_motortable_load_ramp_memory(300, HSysclk);
	*b = mt_tb_info[KEZ_TB_FEED_ACC].dwBegin;
	*e = kez_motortable_find_pps_index(&mt_tb_info[KEZ_TB_FEED_ACC], KEZ_TB_FEED_ACC, pps);
	return *e - *b + 1;
}

#define KEZ_PICKUP_PERIOD 252397u  /* 3962 pps */

/*
 * The pick-up moves: a ramp to 3962 pps, total steps of `total`, forward (commands 1, 2) or
 * backward (9, 10). The scan-position sensor or sensor event 0x800 ends it at once.
 */
static u32 kez_pickup_move(int backward, u32 total, const char *name)
{
	u8 s_ramp = backward ? FEED_REVERSE_START : KEZ_FEED_READY_TO_START;
	u8 s_const = backward ? FEED_REVERSE_CONSTANT : FEED_FW_ACC_TO_CONSTANT;
	u8 s_stop = backward ? FEED_REVERSE_IDLE : FEED_STOPPED;
	unsigned long deadline = kez_move_deadline();
	u32 b, e, n;

	MT_ENABLE(0, FEED);
	n = total - kez_table2_ramp(KEZ_GOBACK_PPS, &b, &e);
	MT_MS(1, FEED, 1);
	kez_motorjob_motor_step_type_2bit(1, 1);
	kez_motorjob_motor_current_gpio(2, FEED);
	enable(MT1_SEGMENT_DONE | MT1_STOPPED);
	sensor_on(SEN_PAPER_ARRIVAL | SEN_SENSOR_800);
	iFeedStateMachine = s_ramp;
	ramp(b, e);
	command(backward ? 9 : 1);
	for (;;) {
		if (sensor_pending(SEN_PAPER_ARRIVAL | SEN_SENSOR_800)) {
			take_sensor(SEN_PAPER_ARRIVAL | SEN_SENSOR_800);
			iFeedStateMachine = FEED_STOPPED;
			command(0);
			force(0);
			kez_motorjob_motor_init();
			return KEZ_MOVE_DONE;
		}
		if (!(READ_ONCE(iMotorIntrFlag) & 0x01)) {
			if (time_after(jiffies, deadline))
				return kez_move_timed_out(name);
			cpu_relax();
			continue;
		}
		take_flag(0x01);
		if (iFeedStateMachine == s_ramp && take_motor(MT1_SEGMENT_DONE)) {
			iFeedStateMachine = s_const;
			MT_CONSTANT_SPEED(KEZ_PICKUP_PERIOD, HSysclk, FEED);
			steps(n);
			command(backward ? 10 : 2);
		} else if (iFeedStateMachine == s_const &&
			   take_motor(MT1_SEGMENT_DONE | MT1_STOPPED)) {
			iFeedStateMachine = s_stop;
			command(0);
		} else if (iFeedStateMachine == s_stop && take_motor(MT1_STOPPED)) {
			kez_motorjob_motor_init();
			return KEZ_MOVE_DONE;
		}
	}
}

u32 kez_motorjob_MotorFlow_PickUpMotorDown(void)
{
	return kez_pickup_move(0, 2000, "pick-up down");
}

u32 kez_motorjob_motorflow_pickup_park_home(void)
{
	return kez_pickup_move(1, 1400, "pick-up park");
}

void kez_motorjob_pickup_park_home(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	ScanMode = 100;
	iMotorCheckPoint = kez_motorjob_MotorFlow_PickUpMotorDown();
	msleep(10);
	if (iMotorCheckPoint == KEZ_MOVE_DONE && !asic_reg_r(SF_REG(0x018), 0xC00))
		iMotorCheckPoint = kez_motorjob_motorflow_pickup_park_home();
	kez_put_result(arg, iMotorCheckPoint);
}

void kez_motorjob_PickupMotorGohome(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	ScanMode = 100;
	iMotorCheckPoint = kez_motorjob_motorflow_pickup_park_home();
	kez_put_result(arg, iMotorCheckPoint);
}

void kez_motorjob_PickUpMotorDown(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	printk(KERN_INFO "f:error-In Kestrin, No pick up down function\n");
}

/* ---- free run ---- */

/* Ramps to speed pps and runs on at it for the rest of a long constant run; 0 once it runs. */
u32 kez_motorjob_free_run_move(u32 pps)
{
	unsigned long deadline = kez_move_deadline();
	u32 b, e, len;

	ScanMode = 100;
	MT_ENABLE(0, FEED);
	len = kez_table2_ramp(pps, &b, &e);
	enable(MT1_SEGMENT_DONE);
	ramp(b, e);
	command(1);
	do {
		if (!kez_wait_feed_event(deadline)) {
			kez_move_timed_out("free run");
			return 1;
		}
	} while (!motor_pending(MT1_SEGMENT_DONE));
	take_motor(MT1_SEGMENT_DONE);
	MT_CONSTANT_SPEED(1000000000u / pps, HSysclk, FEED);
	steps(KEZ_CONST_RUN - 2 * len);
	command(2);
	return 0;
}

#define KEZ_FREE_RUN 0x01
#define KEZ_FREE_RUN_600 0x10
#define KEZ_FREE_RUN_HOLD 0x80

void kez_motorjob_motor_free_run(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u8 c = 0;

	if (copy_from_user(&c, (const void __user *)arg, 1))
		c = 0;
	if (c == 0) {
		kez_motorjob_motor_init();
		Motor_Test_Flag = 0;
		return;
	}
	if (Motor_Test_Flag & 0x01) {
		if (!(c & KEZ_FREE_RUN)) {
			command(0);
			force(0);
			MT_SLEEP(1, FEED);
			MT_ENABLE(1, FEED);
			Motor_Test_Flag &= ~0x01;
		} else if (c & KEZ_FREE_RUN_HOLD) {
			command(0);
			force(0);
			kez_motorjob_motor_current_gpio(0, FEED);
			Motor_Test_Flag &= ~0x01;
		}
		return;
	}
	if (!(c & KEZ_FREE_RUN))
		return;
	if (c & KEZ_FREE_RUN_HOLD) {
		kez_motorjob_motor_current_gpio(0, FEED);
		MT_ENABLE(0, FEED);
		return;
	}
	if (c & KEZ_FREE_RUN_600) {
		if (iHW_CHECK == 1) {
			MT_MS(3, FEED, 1);
			kez_motorjob_motor_step_type_2bit(3, 1);
		}
		kez_motorjob_motor_current_gpio(1, FEED);
		if (kez_motorjob_free_run_move(4886))
			return;
	} else {
		MT_MS(1, FEED, 1);
		kez_motorjob_motor_step_type_2bit(1, 1);
		kez_motorjob_motor_current_gpio(2, FEED);
		if (kez_motorjob_free_run_move(4887))
			return;
	}
	Motor_Test_Flag |= 0x01;
}

/* ---- the three-side calibration sheet ---- */

/* An event the calibration move cannot take where it is: the motors are stopped and the state
 * is the result (the caller learns it instead of a stale word). */
static u32 kez_calibration_error(const char *which)
{
	printk(KERN_INFO "f:error- iFeedStateMachine = %d %s\n", iFeedStateMachine, which);
	iScanMTMoveStatus = iFeedStateMachine;
	kez_motorjob_motor_init();
	return iScanMTMoveStatus;
}

/* Start of both calibration moves: a 300 dpi job; 1 when it runs. */
static int kez_calibration_start(void)
{
	kez_motorjob_motor_init();
	ScanMode = 7;
	iScanMTMoveStatus = 0;
	return kez_motorjob_MotorGo(300, 3) == 0;
}

/* The first two steps that both moves share: the pick ramp, then the constant run. */
static int kez_calibration_pick(const char *which, u32 *result)
{
	struct ScanGoPara *g = pScanGoPara;

	if (iFeedStateMachine == KEZ_FEED_READY_TO_START) {
		if (!take_motor(MT1_SEGMENT_DONE)) {
			*result = kez_calibration_error(which);
			return -1;
		}
		iFeedStateMachine = FEED_FW_ACC_TO_CONSTANT;
		MT_CONSTANT_SPEED(g->dwFeedPeriod, HSysclk, FEED);
		steps(KEZ_CONST_RUN);
		command(2);
		return 1;
	}
	return 0;
}

/* The deceleration at the end of both moves: 0x10 in 66, then 0x2 in 67, 0x8 in 68. */
static int kez_calibration_stop(void)
{
	struct ScanGoPara *g = pScanGoPara;

	switch (iFeedStateMachine) {
	case FEED_WAIT_SCAN_LEAVE:
		if (take_motor(MT1_STEP_MARK)) {
			iFeedStateMachine = FEED_PAPER_EJECTING;
			disable(MT1_STEP_MARK);
			enable(MT1_SEGMENT_DONE | MT1_STOPPED);
			ramp(g->dwFeedDccRampBegin, g->dwFeedDccRampEnd);
			force(1);
		}
		return 0;
	case FEED_PAPER_EJECTING:
		if (take_motor(MT1_SEGMENT_DONE)) {
			iFeedStateMachine = 68;
			command(0);
		}
		return 0;
	case 68:
		return take_motor(MT1_STOPPED) != 0;
	default:
		return 0;
	}
}

static u32 kez_calibration_in(void)
{
	struct ScanGoPara *g = pScanGoPara;
	unsigned long deadline = kez_move_deadline();
	static const char which[] = "CalibrationIn";
	u32 result;
	int r;

	if (!kez_calibration_start())
		return kez_calibration_error(which);
	for (;;) {
		if (!kez_wait_feed_event(deadline))
			return kez_move_timed_out("calibration sheet in");
		r = kez_calibration_pick(which, &result);
		if (r < 0)
			return result;
		if (r > 0)
			continue;
		switch (iFeedStateMachine) {
		case FEED_FW_ACC_TO_CONSTANT:
			if (!take_motor(MT1_SEGMENT_DONE | MT1_STOPPED))
				return kez_calibration_error(which);
			iFeedStateMachine = 62;
			disable(MT1_SEGMENT_DONE | MT1_STOPPED);
			sensor_on(SEN_PAPER_ARRIVAL);
			MT_CONSTANT_SPEED(g->dwFeedPeriod, HSysclk, FEED);
			steps(KEZ_CONST_RUN);
			command(2);
			enable(MT1_STEP_MARK);
			mark(g->dwFirstPickSteps);
			break;
		case 62:
			if (take_sensor(SEN_PAPER_ARRIVAL)) {
				iFeedStateMachine = FEED_WAIT_SCAN_REACH;
				sensor_off(SEN_PAPER_ARRIVAL);
				steps(KEZ_CONST_RUN);
				command(2);
				enable(MT1_STEP_MARK);
				mark(kez_motorjob_Lines2FeedSteps(193, 300));
			} else if (take_motor(MT1_STEP_MARK)) {
				command(0);
				force(0);
				disable(MT1_STEP_MARK);
				iScanMTMoveStatus = KEZ_MOVE_NO_PICK;
				kez_motorjob_motor_init();
				return iScanMTMoveStatus;
			}
			break;
		case FEED_WAIT_SCAN_REACH:
			if (take_motor(MT1_STEP_MARK)) {
				iFeedStateMachine = 64;
				enable(MT1_STEP_MARK);
				mark(kez_motorjob_Lines2FeedSteps(154, 300));
			}
			break;
		case 64:
			if (take_motor(MT1_STEP_MARK)) {
				iFeedStateMachine = FEED_WAIT_SCAN_LEAVE;
				enable(MT1_STEP_MARK);
				mark(kez_motorjob_Lines2FeedSteps(310, 300));
			}
			break;
		default:
			if (kez_calibration_stop()) {
				iScanMTMoveStatus = KEZ_MOVE_DONE;
				kez_motorjob_motor_init();
				return iScanMTMoveStatus;
			}
			break;
		}
	}
}

void kez_motorjob_ThreeSideCalibrationIn(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, kez_calibration_in());
}

static void kez_calibration_out(void)
{
	struct ScanGoPara *g = pScanGoPara;
	unsigned long deadline = kez_move_deadline();
	static const char which[] = "CalibrationOut";
	u32 result;
	int r;

	if (!kez_calibration_start()) {
		kez_calibration_error(which);
		return;
	}
	for (;;) {
		if (!kez_wait_feed_event(deadline)) {
			kez_move_timed_out("calibration sheet out");
			return;
		}
		r = kez_calibration_pick(which, &result);
		if (r < 0)
			return;
		if (r > 0)
			continue;
		switch (iFeedStateMachine) {
		case FEED_FW_ACC_TO_CONSTANT:
			if (!take_motor(MT1_SEGMENT_DONE | MT1_STOPPED)) {
				kez_calibration_error(which);
				return;
			}
			iFeedStateMachine = 65;
			disable(MT1_SEGMENT_DONE | MT1_STOPPED);
			sensor_on(SEN_PAPER_LEAVE);
			MT_CONSTANT_SPEED(g->dwFeedPeriod, HSysclk, FEED);
			steps(KEZ_CONST_RUN);
			command(2);
			break;
		case 65:
			if (!take_sensor(SEN_PAPER_LEAVE)) {
				kez_calibration_error(which);
				return;
			}
			iFeedStateMachine = FEED_WAIT_SCAN_LEAVE;
			sensor_off(SEN_PAPER_LEAVE);
			enable(MT1_STEP_MARK);
			mark(886);
			break;
		default:
			if (kez_calibration_stop()) {
				kez_motorjob_motor_init();
				kez_motorjob_motorflow_pickup_park_home();
				return;
			}
			break;
		}
	}
}

void kez_motorjob_ThreeSideCalibrationOut(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_calibration_out();
}

/* ---- counters and test flags ---- */

void kez_motorjob_get_page_count(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, iPageIndexNumberInMotorCount);
}

void kez_motorjob_DiagPageCountRead(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, pMotorDDInfo->byMultiFeedList[pMotorDDInfo->byMultiFeedCount]);
}

void kez_motorjob_DiagADFRunInTestStart(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	DiagnosticADFRunInTestFlag = (u8)arg;
}

void kez_motorjob_DiagADFRunInTestEnd(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	DiagnosticADFRunInTestFlag = 0;
}

void kez_motorjob_DiagTQSLTestStartSLL(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	DiagnosticTQSLTestFlag = 1;
}

void kez_motorjob_DiagTQSLTestEndSLL(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	DiagnosticTQSLTestFlag = 0;
}

/* Flatbed and diagnostic moves that this feeder-only engine does not make. */
void kez_motorjob_fb_park_home(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_fb_leave_home(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_FeedMotorEjectPaper(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_FB_RunIn(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_FB_MT_FW_MOVE(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_FB_MT_BW_MOVE(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_DiagFbRunInIVTestStart(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
void kez_motorjob_DiagFbRunInIVTestEnd(unsigned long arg, unsigned int cmd, unsigned long arg2) {}
