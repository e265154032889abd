/*
 * Interrupts of the scan engine: the three top halves, the one high-priority scan tasklet that
 * decodes the sensor, motor and image vectors, the 50 ms timer, and the four wait queues.
 */
#include <linux/kernel.h>
#include <linux/interrupt.h>
#include <linux/irqflags.h>
#include <linux/timer.h>
#include <linux/jiffies.h>
#include <linux/wait.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"

/* Interrupt work is split in two. A top half counts its class in SENSOR_INTR_FLAG, MOTOR_INTR_FLAG
   or IMAGE_INTR_FLAG and schedules Scan_tasklet, which reads the engine's vectors, clears the bits
   it handles, turns them into status variables and wakes sleepers. With the vectors decoded, the
   tasklet runs the motor flow on the flags just gathered. The timer backs this up: it looks for
   vectors still pending, counts timeouts and runs the periodic motor checks. kezbsp_EnableInt
   starts the timer and kezbsp_DisableInt ends it. */
struct tasklet_struct ScanTasklet;
struct timer_list imagepipeline_timer;
u8 imagepipeline_do_timer_en;
unsigned long TimerCheckTemp;

DECLARE_WAIT_QUEUE_HEAD(SCAN_queue);
DECLARE_WAIT_QUEUE_HEAD(Dx_queue);
DECLARE_WAIT_QUEUE_HEAD(TIMEOUT_queue);
DECLARE_WAIT_QUEUE_HEAD(SHADING_queue);
/* kezbsp_wake sets these to 1 and nothing here puts them back to 0. A flag left at 1 would satisfy
   the next wait at once, so the sleeping side has to reset its own flag. */
u8 SCAN_queue_wakeup_flag;
u8 Dx_queue_wakeup_flag;
u8 TIMEOUT_queue_wakeup_flag;
u8 SHADING_queue_wakeup_flag;

u32 iFunSensorIntr;
u32 iFunMotorIntr;
u8 iMotorIntrFlag;
/* Nonzero while Scan_tasklet runs. kezbsp_RedoScanTasklet_check then keeps away from the vectors,
   because pending bits seen at that moment are still being worked on. */
u8 AtTaskletFlag;
u8 Paper_In;
u8 Paper_Out;
/* While nonzero, each timer tick looks for missed interrupts and runs kez_scanflow_scan_check. The
   places that end or stop a scan set it to 0 before they wake SCAN_queue. */
u8 ScanTimerCheck;
u32 uADCValue;

/* Bits 1, 2 and 4 of the sensor vector, which kez_sensor_bit does not handle. The motor mask holds
   the first and third bit of each group of five up to bit 22, the image mask bit 15; neither
   decoder acts on those either. */
#define SENSOR_INVALID_BITS 0x16u
#define MOTOR_INVALID_BITS  0x5294A5u
#define IMAGE_INVALID_BITS  0x8000u
#define SENSOR_ADC_READY    0x200000u
#define SENSOR_PAPER_ARRIVAL 0x200u

/* Sets the sleeper's flag, then wakes it. */
void kezbsp_wake(wait_queue_head_t *q, u8 *flag)
{
	/* The flag goes first because a woken sleeper tests it again. Set after the wake, it could be
	   found still 0 and the sleeper would go back to sleep. */
	WRITE_ONCE(*flag, 1);
	wake_up_interruptible(q);
}

#define WAKE_SCAN()    kezbsp_wake(&SCAN_queue, &SCAN_queue_wakeup_flag)
#define WAKE_SHADING() kezbsp_wake(&SHADING_queue, &SHADING_queue_wakeup_flag)

/* ==========================================================================================
 * Top halves
 * ========================================================================================== */

/* Hands the scan tasklet to the high-priority list once, with interrupts off. */
void kezbsp_schedule_scan_tasklet(void)
{
	unsigned long flags;

	local_irq_save(flags);
	/* A tasklet that is scheduled but has not started is not queued a second time, so several
	   interrupts can share one run. */
	tasklet_hi_schedule(&ScanTasklet);
	local_irq_restore(flags);
}

static void kez_line_mask(u32 bit)
{
	asic_reg_write32(INTC_REG(INTC_ENABLE), asic_reg_read32(INTC_REG(INTC_ENABLE)) & ~bit);
	asic_reg_write32(INTC_REG(INTC_CLEAR), asic_reg_read32(INTC_REG(INTC_CLEAR)) | bit);
}

static void kez_line_unmask(u32 bit)
{
	asic_reg_write32(INTC_REG(INTC_ENABLE), asic_reg_read32(INTC_REG(INTC_ENABLE)) | bit);
}

irqreturn_t kezbsp_MOTOR_Intr_handler(int irq, void *dev_id)
{
	kez_line_mask(KEZ_IRQ_BIT_MOTOR);
	/* The count is raised before scheduling, since Scan_tasklet passes over a class whose counter
	   is 0. The vector itself is left alone here; the tasklet reads and clears it. */
	MOTOR_INTR_FLAG++;
	kezbsp_schedule_scan_tasklet();
	kez_line_unmask(KEZ_IRQ_BIT_MOTOR);
	return IRQ_HANDLED;
}

irqreturn_t kezbsp_IMAGE_Intr_handler(int irq, void *dev_id)
{
	kez_line_mask(KEZ_IRQ_BIT_IMAGE);
	IMAGE_INTR_FLAG++;
	kezbsp_schedule_scan_tasklet();
	kez_line_unmask(KEZ_IRQ_BIT_IMAGE);
	return IRQ_HANDLED;
}

/* ADC samples of the ultrasonic sensing are taken here at once; a paper arrival speeds the feed
 * and scan motors up to the feed period while a job runs. */
irqreturn_t kezbsp_SENSOR_Intr_handler(int irq, void *dev_id)
{
	int sampled = 0;
	u32 vec;

	kez_line_mask(KEZ_IRQ_BIT_SENSOR);
	vec = asic_reg_read32(SF_REG(SF_SENSOR_INTR_VEC));
	if (vec & SENSOR_ADC_READY) {
		/* Only the sample bit: other sources pending in the vector stay for the tasklet. */
		asic_reg_SENSOR_INTR_CLR(SENSOR_ADC_READY);
		uADCValue = asic_reg_read32(SF_REG(0x864));
		kezbsp_UltraSonic_Sample();
		sampled = 1;
	}
	/* Read again after the sample bit was cleared, so that vec now shows only what is left for the
	   tasklet. The paper arrival bit is acted on here but not cleared, so kez_sensor_bit still
	   gets it as bit 9. */
	vec = asic_reg_read32(SF_REG(SF_SENSOR_INTR_VEC));
	if (vec & SENSOR_PAPER_ARRIVAL) {
		MT_STEP_NUMBER(100, 1, 0);
		/* The speed change is made only during a job and not while motor 5 is in state 11 or 3.
		   Motors 1 and 5 get the same speed and step count so that they move the paper alike. */
		if (pScanGoPara->byScanJob == 1 && MT_CURRENT_STATE(5) != 11 &&
		    MT_CURRENT_STATE(5) != 3) {
			u32 speed = pScanGoPara->dwFeedPeriod;

			MT_CONSTANT_SPEED(speed, 120, 1);
			MT_CONSTANT_SPEED(speed, 120, 5);
			MT_CONSTANT_STEP(57600, 1);
			MT_NEXT_FORCE_STATE(2, 1);
			MT_CONSTANT_STEP(57600, 5);
			MT_NEXT_FORCE_STATE(3, 5);
			printk(KERN_DEBUG "paper arrival: feed and scan motors to feed speed\n");
		}
	}
	/* An interrupt that brought nothing but an ADC sample is finished here and needs no tasklet.
	   If no sample was taken, the tasklet is scheduled even when the vector reads 0. */
	if (!(sampled && vec == 0)) {
		SENSOR_INTR_FLAG++;
		kezbsp_schedule_scan_tasklet();
	}
	kez_line_unmask(KEZ_IRQ_BIT_SENSOR);
	return IRQ_HANDLED;
}

/* ==========================================================================================
 * Scan tasklet
 * ========================================================================================== */

/* Reads a vector until its invalid-read bits clear, at most KEZ_VEC_REREAD_LIMIT times. */
static u32 kez_vec_read(u32 off, u32 mask, u32 invalid, const char *name)
{
	/* The limit counts the first read too: with a limit of 3 there are at most three reads. If the
	   bits still stand, the last value is logged and returned as it is, and the decoders skip the
	   invalid bits. */
	u32 vec = asic_reg_r(SF_REG(off), mask);
	int tries = 0;

	while ((vec & invalid) && ++tries < KEZ_VEC_REREAD_LIMIT)
		vec = asic_reg_r(SF_REG(off), mask);
	if (vec & invalid)
		printk(KERN_INFO "f:error-%s invalid-read bits did not clear, vector 0x%08X\n",
		       name, vec);
	return vec;
}

/* End of the scan's data input. */
static void kez_end_data_input(void)
{
	/* The status is written before the wake, so a sleeper on SCAN_queue finds the reason when it
	   runs. */
	iScanInputDataStatus = 'c';
	ScanTimerCheck = 0;
	WAKE_SCAN();
}

/* Handles one pending sensor source: clears it, updates the scan status and records the bit in
   iFunSensorIntr. Sources that should report once are also disabled and must be enabled again
   before they can fire anew. */
static void kez_sensor_bit(u32 bit)
{
	u32 b = 1u << bit;

	switch (bit) {
	case 0:
		asic_reg_SENSOR_INTR_CLR(b);
		/* Bit 0 has three outcomes. The first job and mode pair ends data input and wakes the
		   scan, the second ends it but passes event 0x02 to the motor flow without a wake, and any
		   other scan only notes that acquisition has finished. */
		if (JOB_IS(210, 211, 212, 240, 241) && MODE_IS(7, 8, 9)) {
			kez_end_data_input();
		} else if (JOB_IS(211, 223) && MODE_IS(12, 13, 14)) {
			iScanInputDataStatus = 'c';
			ScanTimerCheck = 0;
			iMotorIntrFlag |= 0x02;
		} else {
			iDataACQFinish = 1;
			if (MODE_IS(0, 7, 8, 9) || ImagePipelineTest_CARRIER_SHEET_SCAN) {
				if (ImagePipelineTest_CARRIER_SHEET_SCAN) {
					iMotorIntrFlag |= 0x01;
					iFunSensorIntr |= 0x400;
				} else {
					iPageIndexNumberInMotorCount = 1;
				}
			}
		}
		break;
	case 3:
		asic_reg_SENSOR_INTR_CLR(b);
		/* Bit 3 is enabled by kez_water_high when a buffer fills. Disabling it here makes it
		   report one stop for each time it is enabled. */
		asic_reg_SENSOR_INTR_ENB(b, 0);
		iScanMTMoveStatus = 'a';
		ScanTimerCheck = 0;
		WAKE_SCAN();
		break;
	case 5:
	case 6:
	case 8:
		asic_reg_SENSOR_INTR_CLR(b);
		break;
	case 7:
		asic_reg_SENSOR_INTR_CLR(b);
		asic_reg_SENSOR_INTR_ENB(b, 0);
		iFunCheckNoPickFlag = 0;
		bMotorjobRePickStart = 0;
		/* The status and the abort flag are both in place before the wake, so the woken scan can
		   tell this end from a normal one. */
		iScanMTMoveStatus = 0x60;
		iErrorAbortScanFlag = 1;
		WAKE_SCAN();
		break;
	case 9:
		asic_reg_SENSOR_INTR_CLR(b);
		iMotorIntrFlag |= 0x01;
		if (ImagePipelineTest_OVERLAY_DRAM_MANUALCROP) {
			kez_scanflow_set_dskstrb(lastSide ^ 1);
			if (ScanMode == 12 || ScanMode == 4)
				kez_scanflow_set_dskstrb(lastSide);
		}
		Paper_Out = 0;
		Paper_In = 1;
		break;
	case 10:
		asic_reg_SENSOR_INTR_CLR(b);
		iMotorIntrFlag |= 0x01;
		if (ImagePipeline_SUBLINETM_TB_EN)
			asic_reg_w(SF_REG(0x904), 0x2, 1);
		if (m_ScanInfo->byMiscOptions & 0x4) {
			iMPDA_Finish = 0;
			if (m_ScanInfo->dwPipelineTestBits & ((1u << 22) | (1u << 23)))
				iMULTIFEEDFLAG = 1;
			/* one result slot per page, KEZ_PAGE_SLOTS of them */
			iMFDCheckResultWtCount = (iMFDCheckResultWtCount + 1) % KEZ_PAGE_SLOTS;
		}
		break;
	case 11:
		asic_reg_SENSOR_INTR_CLR(b);
		iMotorIntrFlag |= 0x04;
		break;
	case 12:
		asic_reg_SENSOR_INTR_CLR(b);
		gPLLeaveFlag = 1;
		break;
	case 19:
	case 20:
		asic_reg_SENSOR_INTR_ENB(b, 0);
		asic_reg_SENSOR_INTR_CLR(b);
		break;
	case 24:
		iMotorIntrFlag |= 0x20;
		asic_reg_SENSOR_INTR_ENB(b, 0);
		asic_reg_w(SF_REG(0x910), 0x1, 0);
		asic_reg_SENSOR_INTR_CLR(b);
		break;
	default:
		return; /* not handled: still pending at the closing re-read */
	}
	iFunSensorIntr |= b;
}

static void kez_sensor_class(void)
{
	u32 vec, bit;

	/* One count is taken off per run, whatever number of bits the vector shows. The closing read
	   then catches sources that arrived during decoding or were not handled; it raises the count
	   again and sets iRedoScanTaskletFlag. */
	SENSOR_INTR_FLAG--;
	vec = kez_vec_read(SF_SENSOR_INTR_VEC, 0xFFFFFFFF, SENSOR_INVALID_BITS, "SENSOR_INTR_VEC");
	for (bit = 0; bit < 32 && vec; bit++)
		if (vec & (1u << bit))
			kez_sensor_bit(bit);
	vec = asic_reg_read32(SF_REG(SF_SENSOR_INTR_VEC));
	/* A sample bit alone is simply cleared and causes no further run. Only other bits standing
	   beside it count as missed. */
	if (vec & SENSOR_ADC_READY) {
		asic_reg_SENSOR_INTR_CLR(SENSOR_ADC_READY);
		if (vec & ~SENSOR_ADC_READY) {
			SENSOR_INTR_FLAG++;
			iRedoScanTaskletFlag = 1;
			printk(KERN_INFO "f:warning-In UltraSonic: Miss Sensor Intr. Redo scantasklet. "
			       "SENSOR_INTR_VEC = 0x%08X \n", vec & ~SENSOR_ADC_READY);
		}
	} else if (vec) {
		SENSOR_INTR_FLAG++;
		iRedoScanTaskletFlag = 1;
		printk(KERN_INFO "f:warning-Miss Sensor Intr. Redo scantasklet. "
		       "SENSOR_INTR_VEC = 0x%08X \n", vec);
	}
}

/* Motor-table bit -> event flag of the motor flow; 0 for a bit without action. */
static u8 kez_motor_event(u32 bit)
{
	switch (bit) {
	case 1: case 3: case 4: case 14:
		return 0x01;
	case 6: case 8: case 9:
		return 0x02;
	case 11: case 13:
		return 0x04;
	case 16: case 18: case 19:
		return 0x08;
	case 21: case 23:
		return 0x10;
	case 25: case 27:
		return 0x20;
	case 26:
		return 0x40;
	default:
		return 0;
	}
}

/* Decodes the motor vector into iFunMotorIntr, bit by bit, and iMotorIntrFlag, by event. Motors 1
   to 5 own five bits each from bit 0 up; bits 25 to 27 belong to the DCM sources. Bits without an
   event are not cleared here, so the closing read reports them if they are pending. */
void kezbsp_DoMotorIntrCheck(void)
{
	u32 vec, bit;

	MOTOR_INTR_FLAG--;
	vec = kez_vec_read(SF_MOTOR_INTR_VEC, 0x3FFFFFFF, MOTOR_INVALID_BITS, "MT_INTR_VEC");
	for (bit = 0; bit < 28 && vec; bit++) {
		u32 b = 1u << bit;
		u8 event = kez_motor_event(bit);

		if (!(vec & b) || !event)
			continue;
		/* The fifth bit of a motor's group also calls MT_STEP_NUMBER for that motor. Bit 9, for
		   example, gives 9 / 5 + 1 = motor 2. */
		if (bit < 25 && bit % 5 == 4)
			MT_STEP_NUMBER(10, bit / 5 + 1, 0);
		asic_reg_MOTOR_INTR_CLR(b);
		/* Bits 25, 26 and 27 ask for the error of DCM 1, 2 and 3. On an error the source is
		   switched off and no event is passed on, so the motor flow does not take the error for a
		   normal one. */
		if (bit >= 25 && GET_DCM_ERROR(bit - 24)) {
			asic_reg_MOTOR_INTR_ENB(b, 0);
			continue;
		}
		iFunMotorIntr |= b;
		iMotorIntrFlag |= event;
	}
	vec = asic_reg_r(SF_REG(SF_MOTOR_INTR_VEC), 0x3FFFFFFF);
	if (vec) {
		MOTOR_INTR_FLAG++;
		iRedoScanTaskletFlag = 1;
		printk(KERN_INFO "f:warning-Miss Motor Intr. Redo scantasklet. MT_INTR_VEC = 0x%08X \n",
		       vec);
	}
}

/* High water of a buffer: hold the scan (sensor bit 3 on, scan-flow +0x004 bit 9). */
static void kez_water_high(void)
{
	asic_reg_SENSOR_INTR_ENB(0x8, 1);
	asic_reg_w(SF_REG(0x004), 0x200, 1);
}

static void kez_water_release_if_low(void)
{
	/* Top and bottom share the one hold bit, so it may be released only when neither side is high.
	   If the top drains while the bottom is still full, the scan stays held. */
	if (!iTopWaterFlag && !iBottomWaterFlag)
		asic_reg_w(SF_REG(0x004), 0x200, 0);
}

/* The four closing writes of a finished shading job. */
static void kez_shading_job_done(void)
{
	asic_reg_write32(SH_REG(0x018), 0x40);
	asic_reg_write32(SH_REG(0x100), 4);
	asic_reg_write32(SH_REG(0x018), 0);
	asic_reg_write32(SH_REG(0x100), 0);
}

static void kez_image_bit(u32 bit)
{
	u32 b = 1u << bit;

	if (bit == 15 || bit > 25)
		return;
	/* Cleared before the work is done, so an event that arrives meanwhile sets the bit again and
	   shows up in the closing read of kez_image_class. */
	asic_reg_IMAGE_INTR_CLR(b);
	switch (bit) {
	case 0: case 4:
		if (bit == 0)
			iTopWaterFlag1 = 1;
		else
			iTopWaterFlag2 = 1;
		iTopWaterFlag = 1;
		kez_water_high();
		break;
	case 2: case 6:
		if (bit == 2)
			iBottomWaterFlag1 = 1;
		else
			iBottomWaterFlag2 = 1;
		iBottomWaterFlag = 1;
		kez_water_high();
		break;
	case 1: case 5:
		if (bit == 1)
			iTopWaterFlag1 = 0;
		else
			iTopWaterFlag2 = 0;
		/* The side stays high until both of its buffers are low. With iTopWaterFlag1 at 0 and
		   iTopWaterFlag2 at 1 the result is 1 and the hold remains. */
		iTopWaterFlag = iTopWaterFlag1 | iTopWaterFlag2;
		kez_water_release_if_low();
		break;
	case 3: case 7:
		if (bit == 3)
			iBottomWaterFlag1 = 0;
		else
			iBottomWaterFlag2 = 0;
		iBottomWaterFlag = iBottomWaterFlag1 | iBottomWaterFlag2;
		kez_water_release_if_low();
		break;
	case 8: case 10: case 12:
		iTopWaterFlag = 1;
		kez_water_high();
		break;
	case 9: case 11: case 13:
		iTopWaterFlag = 0;
		if (!iBottomWaterFlag)
			asic_reg_w(SF_REG(0x004), 0x200, 0);
		break;
	case 14:
		/* Outside the five listed jobs this only counts pages. Within them ScanMode 0 does
		   nothing; otherwise jobs 241, 251 and 252 end data input at once, while 240 and 250 wait
		   until the register field reads at least 2. */
		if (!JOB_IS(240, 241, 250, 251, 252))
			gPageIndexUpdateFlag++;
		else if (ScanMode != 0) {
			if (JOB_IS(241, 251, 252) || asic_reg_r(IP_REG(0x574), 0x3FF00000) >= 2)
				kez_end_data_input();
		}
		break;
	case 16:
		iCheckAutoOrientationPageDoneFlag++;
		break;
	case 17:
		iCheckTopAutoModeCropDoneFlag++;
		if (ImagePipeline_AUTO_CROPPING)
			kezbsp_showCropDebugMsg(0);
		if (!ImagePipeline_IMAGEMODE_EN)
			kezbsp_add_LineNo_queue(0);
		break;
	case 18:
		if (ScanMode == 0) {
			iCheckCropPageDone_btm = 1;
		} else {
			iCheckBotAutoModeCropDoneFlag++;
			if (ImagePipeline_AUTO_CROPPING)
				kezbsp_showCropDebugMsg(1);
			if (!ImagePipeline_IMAGEMODE_EN)
				kezbsp_add_LineNo_queue(1);
		}
		break;
	case 19:
		iCheckPageAnalyzeDoneFlag++;
		break;
	case 20:
		asic_reg_IMAGE_INTR_ENB(b, 0);
		if (ScanMode != 7 && ScanMode != 12) {
			asic_reg_write32(SH_REG(0x100), 0);
			asic_reg_write32(SH_REG(0x100), 0);
		}
		iCheckHWSSpaJobDoneFlag = 1;
		if (JOB_IS(218, 220, 221))
			WAKE_SHADING();
		if (ScannerProcessImage == 223 && ScanMode == 0) {
			iScanMTMoveStatus = 'c';
			WAKE_SCAN();
		}
		break;
	case 21:
		asic_reg_IMAGE_INTR_ENB(b, 0);
		asic_reg_w(SH_REG(0x018), 0x1, 0);
		kez_shading_job_done();
		WAKE_SHADING();
		break;
	case 22:
		asic_reg_w(SH_REG(0x018), 0x4, 0);
		asic_reg_IMAGE_INTR_ENB(b, 0);
		kez_shading_job_done();
		asic_reg_w(SH_REG(0x018), 0x900, 0);
		WAKE_SHADING();
		break;
	case 23:
		asic_reg_IMAGE_INTR_ENB(b, 0);
		asic_reg_w(SH_REG(0x018), 0x8, 0);
		kez_shading_job_done();
		asic_reg_w(SH_REG(0x018), 0x800, 0);
		WAKE_SHADING();
		break;
	case 25:
		APC_Done_Flag = 1;
		break;
	default: /* 24: clear only */
		break;
	}
}

static void kez_image_class(void)
{
	u32 vec, bit;

	IMAGE_INTR_FLAG--;
	vec = kez_vec_read(SF_IMAGE_INTR_VEC, 0xFFFFFFFF, IMAGE_INVALID_BITS, "IMAGE_INTR_VEC");
	for (bit = 0; bit < 32 && vec; bit++)
		if (vec & (1u << bit))
			kez_image_bit(bit);
	vec = asic_reg_read32(SF_REG(SF_IMAGE_INTR_VEC));
	if (vec) {
		IMAGE_INTR_FLAG++;
		iRedoScanTaskletFlag = 1;
		printk(KERN_INFO "f:warning-Miss Image Intr. Redo scantasklet. "
		       "IMAGE_INTR_VEC = 0x%08X \n", vec);
	}
}

/* Decodes first and moves motors after, so that events found in this run reach the motor flow
   without waiting for another interrupt. byScanJob is refreshed in between;
   kezbsp_SENSOR_Intr_handler reads it to decide on the speed change. */
void Scan_tasklet(unsigned long data)
{
	AtTaskletFlag = 1;
	if (SENSOR_INTR_FLAG)
		kez_sensor_class();
	if (MOTOR_INTR_FLAG)
		kezbsp_DoMotorIntrCheck();
	if (IMAGE_INTR_FLAG)
		kez_image_class();
	pScanGoPara->byScanJob = ScannerProcessImage != 255 ? 1 : 0;
	if (gbMovingFactoryShading)
		kez_motorjob_SF_Shading_Scan_MotorFlow();
	else if (MODE_IS(4, 5, 6, 12, 13, 14))
		kez_motorjob_MotorFlow_SF();
	AtTaskletFlag = 0;
}

/* ==========================================================================================
 * 50 ms timer
 * ========================================================================================== */

/* Sources that arrived while no tasklet was scheduled are owed a tasklet run. */
void kezbsp_RedoScanTasklet_check(void)
{
	u32 vec;

	if (AtTaskletFlag)
		return;
	vec = asic_reg_read32(SF_REG(SF_SENSOR_INTR_VEC));
	if (vec == SENSOR_ADC_READY) {
		asic_reg_SENSOR_INTR_CLR(SENSOR_ADC_READY);
	} else if (vec) {
		SENSOR_INTR_FLAG++;
		iRedoScanTaskletFlag = 1;
		printk(KERN_INFO "f:warning-In timer Miss Sensor Intr. Redo scantasklet. "
		       "SENSOR_INTR_VEC = 0x%08X \n", vec);
	}
	vec = asic_reg_r(SF_REG(SF_MOTOR_INTR_VEC), 0x3FFFFFFF);
	if (vec) {
		MOTOR_INTR_FLAG++;
		iRedoScanTaskletFlag = 1;
		printk(KERN_INFO "f:warning-In timer Miss Motor Intr. Redo scantasklet. "
		       "MT_INTR_VEC = 0x%08X \n", vec);
	}
	vec = asic_reg_read32(SF_REG(SF_IMAGE_INTR_VEC));
	if (vec) {
		IMAGE_INTR_FLAG++;
		iRedoScanTaskletFlag = 1;
		printk(KERN_INFO "f:warning-In timer Miss Image Intr. Redo scantasklet. "
		       "IMAGE_INTR_VEC = 0x%08X \n", vec);
	}
}

void kezbsp_WaitTimeRoutine(u32 ticks)
{
	/* The tick count restarts at 0 and the timer raises it before comparing. With ticks = 100 the
	   match comes on the 100th tick, about 5 s at 50 ms each. */
	TimerCounterComplete = ticks;
	TimerCounterIncreaseXms = 0;
}

void kezbsp_WaitTimeRoutineForPick(u32 ticks)
{
	TimerCounterCompleteForPick = ticks;
	TimerCounterIncreaseXmsForPick = 0;
}

void kezbsp_imagepipeline_do_timer(unsigned long data)
{
	int count_done;

	/* During sleep the timer only keeps itself alive. The counters stand still, so timeouts do not
	   run on. */
	if (READ_ONCE(SLEEP_FLAG)) {
		if (READ_ONCE(imagepipeline_do_timer_en) == 1)
			mod_timer(&imagepipeline_timer, jiffies + 5);
		return;
	}
	TimerCheckTemp = jiffies;
	if (READ_ONCE(imagepipeline_do_timer_en) == 1)
		mod_timer(&imagepipeline_timer, jiffies + 5);

	TimerCounterIncreaseXms++;
	TimerCounterIncreaseXmsForPick++;
	/* Tested for equality, so a timeout is reported on one tick only; after that the counter has
	   moved past the target. */
	count_done = TimerCounterComplete == TimerCounterIncreaseXms;

	if (count_done && JOB_IS(240, 241, 250, 251, 252)) {
		printk(KERN_INFO "f:error-Timer out 5 sec\n");
		iScanMTMoveStatus = 'b';
		ScanTimerCheck = 0;
		WAKE_SCAN();
	}
	if (TimeoutQueneEnable && count_done) {
		TimeoutQueneEnable = 0;
		kezbsp_wake(&TIMEOUT_queue, &TIMEOUT_queue_wakeup_flag);
	}
	if (ScannerProcessImage == 255) {
		kezbsp_RedoScanTasklet_check();
		kez_motorjob_Check_NoPick();
		if (DiagnosticTQSLTestFlag && count_done) {
			DiagnosticTQSLTestFlag = 0;
			iScanInputDataStatus = 'c';
			WAKE_SCAN();
		}
		if (iScanMTMoveStatus == 'c') {
			ScanTimerCheck = 0;
			iScanInputDataStatus = 'c';
			WAKE_SCAN();
		}
		if (iRedoScanTaskletFlag) {
			printk(KERN_INFO "f:warning-Miss Intr in DoModeTest. Redo scantasklet.\n");
			/* The flag is set to 1 and not added up, so one decrement clears it and several misses
			   lead to a single extra tasklet run. */
			iRedoScanTaskletFlag--;
			kezbsp_schedule_scan_tasklet();
		}
	}
	if (UltraIntrReEN && gUntraSonicEnable) {
		UltraIntrReEN = 0;
		asic_reg_SENSOR_INTR_ENB(SENSOR_ADC_READY, 1);
	}
	if (ScanTimerCheck) {
		kezbsp_RedoScanTasklet_check();
		kez_scanflow_scan_check();
	}
	if (iPWRBTNAbortScanFlagTemp) {
		iPWRBTNAbortScanFlagTemp = 0;
		WAKE_SCAN();
	}
	if (ScannerProcessImage != 211)
		kez_motorjob_Check_FB_GoBack();
	kez_motorjob_Check_PICK_GoBack();
	if (jiffies - TimerCheckTemp >= 3)
		printk(KERN_INFO "f:error-Timer overflow, spent %lu ms\n",
		       (jiffies - TimerCheckTemp) * 10);
}

/* ==========================================================================================
 * Commands 9 and 8
 * ========================================================================================== */

static void kez_engine_sources_off(void)
{
	/* Sources are disabled before their pending bits are cleared. The other way round, a source
	   could become pending again between the two steps. */
	asic_reg_write32(SF_REG(SF_SENSOR_INTR_ENB), 0);
	asic_reg_write32(SF_REG(SF_MOTOR_INTR_ENB), 0);
	asic_reg_write32(SF_REG(SF_IMAGE_INTR_ENB), 0);
	asic_reg_write32(SF_REG(SF_SENSOR_INTR_CLR), 0xFFFFFFFF);
	asic_reg_write32(SF_REG(SF_MOTOR_INTR_CLR), 0xFFFFFFFF);
	asic_reg_write32(SF_REG(SF_IMAGE_INTR_CLR), 0xFFFFFFFF);
}

static void kez_intc_or(u32 off, u32 bits)
{
	asic_reg_write32(INTC_REG(off), asic_reg_read32(INTC_REG(off)) | bits);
}

/* Unmasks the three lines, silences every engine source and starts the 50 ms timer. A timer
 * still pending from an earlier command 9 is only re-armed. */
void kezbsp_EnableInt(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_intc_or(INTC_TRIGGER_MODE, KEZ_IRQ_BITS_ALL);
	kez_intc_or(INTC_TRIGGER_LEVEL, KEZ_IRQ_BITS_ALL);
	kez_intc_or(INTC_ENABLE, KEZ_IRQ_BITS_ALL);
	kez_intc_or(INTC_CLEAR, KEZ_IRQ_BITS_ALL);
	kez_engine_sources_off();
	/* Setting up a timer that is still queued would overwrite its list links, so the set-up is
	   left out while it is pending. The first tick comes after 15 jiffies, the later ones every 5. */
	if (!timer_pending(&imagepipeline_timer))
		setup_timer(&imagepipeline_timer, kezbsp_imagepipeline_do_timer, 0);
	WRITE_ONCE(imagepipeline_do_timer_en, 1);
	mod_timer(&imagepipeline_timer, jiffies + 15);
}

/* Masks the lines and stops the timer. The timer is told to stop re-arming before it is
 * deleted, and the delete waits for a tick that is running, so no tick can start it again. */
void kezbsp_DisableInt(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_intc_or(INTC_TRIGGER_MODE, KEZ_IRQ_BITS_ALL);
	kez_intc_or(INTC_TRIGGER_LEVEL, KEZ_IRQ_BITS_ALL);
	asic_reg_write32(INTC_REG(INTC_ENABLE),
			 asic_reg_read32(INTC_REG(INTC_ENABLE)) & ~KEZ_IRQ_BITS_ALL);
	kez_intc_or(INTC_CLEAR, KEZ_IRQ_BITS_ALL);
	WRITE_ONCE(imagepipeline_do_timer_en, 0);
	del_timer_sync(&imagepipeline_timer);
	/* Comes after the timer is gone, because a tick can enable the ADC source again. */
	kez_engine_sources_off();
}
