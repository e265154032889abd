/*
 * Ultrasonic multi-feed sensing and the paper sensors: the detect modes that the sensor top half
 * runs on every ADC sample, the commands that start and stop sampling and hand the calibration
 * curves out, and the calibration of the paper-present sensor's emitter PWM.
 *
 * The per-sample work runs in the sensor top half; the commands run in process context and
 * change the mode, the rings and the curves without a lock. The curves are therefore fixed
 * arrays: a command that "frees" a curve only drops its present flag, so the interrupt never
 * writes into memory that was given back.
 */
#include <linux/kernel.h>
#include <linux/delay.h>
#include <linux/jiffies.h>
#include <linux/string.h>
#include <linux/uaccess.h>
#include <linux/wait.h>

#include "kezbsp.h"

#define ADC_READY           0x200000u  /* sensor bit 21: a sample is ready */
#define nDoublePickChk      5
#define nPaperChk           5
#define WITH_PAPER_PERIOD   225
#define PP_PRESENT          0x400u     /* scan-flow +0x018 bit 10 */
#define KEZ_TUNE_BOUND_S    10         /* command 57 gives up on a silent sensor after this */

u32 PPSenPWMValue;
u8 gUntraSonicEnable;
u8 UltraIntrReEN;
u8 iMPDA_Finish;
u8 iMULTIFEEDFLAG = 1;

u32 sonicArr1[KEZ_SONIC_RING];
u32 sonicArr2[KEZ_SONIC_RING];
u8 sonicArr1Idx;
u8 sonicArr2Idx;
u8 uUntraSonicDetectMode;
u16 DOUBLEPICK_TH;
u16 PAPERDETECT_TH;
u8 dpickCount;
u8 noPaperCount;
u8 uADCDelay;
u8 bADCBatterySwitch = 1;
u32 sonicBaseValue;
u32 sonicCurrentValue;
u16 uADCIndex;
u16 uADCUPIndex;
struct kez_adc_curve uADCArrayMP, uADCArrayPG, uADCArrayUP, uADCArrayPP;
u32 ppPWMArr[KEZ_SONIC_RING];

/* ==========================================================================================
 * Filters and curves
 * ========================================================================================== */

/* The sum of six 10-bit values without the largest and the smallest, divided by 4. */
static u32 kez_trimmed_mean6(const u32 *v)
{
	u16 sum = 0;
	u32 hi = v[0], lo = v[0];
	int i;

	for (i = 0; i < KEZ_SONIC_RING; i++) {
		sum += (u16)v[i];
		if (v[i] > hi)
			hi = v[i];
		if (v[i] < lo)
			lo = v[i];
	}
	return (u16)(sum - hi - lo) >> 2;
}

/* Stores a sample in a ring; ADC_INVALID until the ring holds six samples. */
static u32 kez_sonic_filter(u32 *ring, u8 *idx, u32 sample)
{
	ring[*idx] = sample;
	*idx = (*idx + 1) % KEZ_SONIC_RING;
	if (ring[*idx] == ADC_INVALID)
		return ADC_INVALID;
	return kez_trimmed_mean6(ring);
}

u32 kezbsp_read_ultrasonic_ad1_value(void)
{
	return kez_sonic_filter(sonicArr1, &sonicArr1Idx, uADCValue & 0x3FF);
}

u32 kezbsp_read_ultrasonic_ad2_value(void)
{
	return kez_sonic_filter(sonicArr2, &sonicArr2Idx, (uADCValue >> 20) & 0x3FF);
}

static void kez_ring_reset(u32 *ring, u8 *idx)
{
	int i;

	for (i = 0; i < KEZ_SONIC_RING; i++)
		ring[i] = ADC_INVALID;
	*idx = 0;
}

static void kez_curve_fill(struct kez_adc_curve *c, u16 value)
{
	int i;

	for (i = 0; i < ADCARRAYSIZE; i++)
		c->entry[i] = value;
}

/* A fresh curve: every entry value, present. */
static void kez_curve_new(struct kez_adc_curve *c, u16 value)
{
	kez_curve_fill(c, value);
	WRITE_ONCE(c->present, 1);
}

static void kez_curve_drop(struct kez_adc_curve *c)
{
	WRITE_ONCE(c->present, 0);
}

/* Stores a value at an index that stops at the last entry (later values overwrite it). */
static void kez_curve_put(struct kez_adc_curve *c, u16 *idx, u16 value)
{
	if (c->present)
		c->entry[*idx < ADCARRAYSIZE ? *idx : ADCARRAYSIZE - 1] = value;
	if (*idx < ADCARRAYSIZE - 1)
		(*idx)++;
}

/* Hands a curve to the caller; a curve that no mode has set up reads ADC_INVALID throughout. */
static void kez_curve_give(unsigned long arg, struct kez_adc_curve *c, int drop)
{
	if (!c->present)
		kez_curve_fill(c, ADC_INVALID);
	kez_give_record(arg, c->entry, sizeof(c->entry));
	if (drop)
		kez_curve_drop(c);
}

/* ==========================================================================================
 * ADC and sampling
 * ========================================================================================== */

static void kez_sf(u32 off, u32 mask, u32 value)
{
	asic_reg_w(SF_REG(off), mask, value);
}

/* The ADC set-up of commands 15, 20 and 57; +0x838's low half differs between them. */
static void kez_adc_setup(u32 low_838)
{
	asic_reg_w(SCU_REG(0x368), 0x8000000, 1);
	kez_sf(0x830, 0x1, 1);
	kez_sf(0x830, 0x180, 0);
	kez_sf(0x830, 0x78, 11);
	kez_sf(0x834, 0xFFFF, 17);
	kez_sf(0x834, 0xFFFF0000, 17);
	kez_sf(0x838, 0xFFFF, low_838);
	kez_sf(0x830, 0x4, 1);
	kez_sf(0x830, 0x2000, 0);
	kez_sf(0x838, 0xFFFF0000, 1200);
	kez_sf(0x83C, 0xFFFF, 46);
	kez_sf(0x83C, 0xFFFF0000, 1);
	kez_sf(0x840, 0xFFFF, 900);
	kez_sf(0x840, 0xFFFF0000, 300);
	kez_sf(0x830, 0x200, 1);
	kez_sf(0x830, 0x2, 0);
	kez_sf(0x830, 0x1000, 0);
}

/* Channel selection of +0x830: bit 1 on and bit 2 off, or the other way round. */
static void kez_adc_channel(int bit1)
{
	kez_sf(0x830, 0x2, bit1 ? 1 : 0);
	kez_sf(0x830, 0x4, bit1 ? 0 : 1);
}

static void kez_sampling_on(void)
{
	asic_reg_SENSOR_INTR_ENB(ADC_READY, 1);
}

/* Sampling paused until the timer's next tick re-enables it. */
static void kez_sampling_pause(void)
{
	UltraIntrReEN = 1;
	asic_reg_SENSOR_INTR_ENB(ADC_READY, 0);
}

/* Command 16; it also ends the self-ending modes from the top half. */
static void kez_ultrasonic_off(void)
{
	gUntraSonicEnable = 0;
	kez_sf(0x830, 0x7, 0);
	asic_reg_w(SCU_REG(0x368), 0x8000000, 0);
	asic_reg_SENSOR_INTR_CLR(ADC_READY);
	asic_reg_SENSOR_INTR_ENB(ADC_READY, 0);
	printk("kezbsp_DisableUltrasonic done\n");
}

/* A mode that ends itself: sampling off and the sleeping command woken. */
static void kez_mode_done(void)
{
	kez_ultrasonic_off();
	kezbsp_wake(&SCAN_queue, &SCAN_queue_wakeup_flag);
}

/* The sample counter of modes 5, 7 and 10; it stays at its top rather than wrap to "off". */
static u8 kez_count_sample(void)
{
	if (gUntraSonicEnable < 0xFF)
		gUntraSonicEnable++;
	return gUntraSonicEnable;
}

/* Every second valid sample is kept (modes 3 and 4). */
static int kez_every_second(void)
{
	if (uADCDelay != 1) {
		uADCDelay++;
		return 0;
	}
	uADCDelay = 0;
	return 1;
}

/* ==========================================================================================
 * Per-sample work of the modes
 * ========================================================================================== */

static void kez_multifeed_found(void)
{
	u32 bits = m_ScanInfo->dwPipelineTestBits;
	u8 slot = iMFDCheckResultWtCount % KEZ_PAGE_SLOTS;

	if (bits & (1u << 22)) {
		iMFDCheckResultInfo[slot] = 1;
		iMULTIFEEDFLAG = 0;
		return;
	}
	if (bits & (1u << 23)) {
		gbMFDStopAtNextPage = 1;
		iMFDCheckResultInfo[slot] = 1;
		iMULTIFEEDFLAG = 0;
		return;
	}
	kez_sampling_pause();
	iMULTIFEEDFLAG = 0;
	dpickCount = 0;
	noPaperCount = 0;
	if (pMultiPickDetectInfo[0] == 2 && iMPDA_Finish == 0) {
		kez_motorjob_set_MPDA_ignore();
		iMPDA_Finish = 1;
	} else if (!iErrorAbortScanFlag) {
		iMFDCheckResultInfo[slot] = 1;
		kez_motorjob_Check_MultiPick();
	}
}

/* Mode 1: a run of low AD1 levels is two sheets on top of each other. */
static void kez_multifeed_check(void)
{
	u32 ad1 = kezbsp_read_ultrasonic_ad1_value();

	if (ad1 == ADC_INVALID)
		return;
	if (ad1 < DOUBLEPICK_TH) {
		dpickCount++;
		if (dpickCount > nDoublePickChk && iMULTIFEEDFLAG == 1)
			kez_multifeed_found();
		else if (iMULTIFEEDFLAG == 0)
			dpickCount = 0;
	} else {
		noPaperCount++;
		if (noPaperCount > nPaperChk) {
			noPaperCount = 0;
			iMULTIFEEDFLAG = 1;
			dpickCount = 0;
		}
	}
}

/* Modes 1 and 2: AD2 rising above the threshold is the sheet's trailing edge. */
static void kez_trailing_edge_check(void)
{
	u32 ad2 = kezbsp_read_ultrasonic_ad2_value();

	if (ad2 == ADC_INVALID || Paper_In != 1 || Paper_Out != 0)
		return;
	if ((s32)ad2 < (s32)PAPERDETECT_TH + 10)
		return;
	kez_sampling_pause();
	Paper_In = 0;
	Paper_Out = 1;
	if (!findEdgeModeDisableSectionScaling && !ImagePipelineTest_SEC5_SCALE_COMP_DISABLE)
		kez_motorjob_SF_Paper_Leave_Gap_Sensor();
}

static void kez_mode3_capture(void)
{
	u32 ad1 = kezbsp_read_ultrasonic_ad1_value();
	u32 ad2 = kezbsp_read_ultrasonic_ad2_value();

	if (ad1 == ADC_INVALID || ad2 == ADC_INVALID)
		return;
	if (kez_every_second()) {
		u16 at = uADCIndex;

		kez_curve_put(&uADCArrayMP, &at, (u16)ad1);
		kez_curve_put(&uADCArrayPG, &uADCIndex, (u16)ad2);
	}
	if (asic_reg_r(SF_REG(0x018), PP_PRESENT) && uADCUPIndex <= ADCARRAYSIZE - 1) {
		if (uADCArrayUP.present)
			uADCArrayUP.entry[uADCUPIndex] = (u16)ad1;
		uADCUPIndex++;
	}
}

/* Mode 4: the gap-sensor curve from entry 4 on; entries 2 and 3 track the sheet: 3 counts the
 * samples with paper, 2 becomes 0x55AA for a sheet longer than WITH_PAPER_PERIOD samples. */
static void kez_mode4_capture(void)
{
	u32 ad2 = kezbsp_read_ultrasonic_ad2_value();
	s32 v = (s32)ad2, th = (s32)PAPERDETECT_TH;
	u16 *e = uADCArrayPG.entry;

	if (ad2 == ADC_INVALID)
		return;
	if (kez_every_second())
		kez_curve_put(&uADCArrayPG, &uADCIndex, (u16)ad2);
	if (!uADCArrayPG.present)
		return;
	if (Paper_In == 0) {
		if (v < th + 10) {
			Paper_In = 1;
			Paper_Out = 0;
			e[3] = 0;
		}
	} else if (Paper_Out == 0) {
		if (v > th - 10) {
			Paper_In = 0;
			Paper_Out = 1;
			if (e[3] > WITH_PAPER_PERIOD)
				e[2] = 0x55AA;
		} else {
			e[3]++;
		}
	}
}

static void kez_mode6_levels(void)
{
	u32 ad1, ad2;

	if (bADCBatterySwitch) {
		kez_adc_channel(1);
		bADCBatterySwitch = 0;
	} else {
		kez_adc_channel(0);
		bADCBatterySwitch = 1;
	}
	ad1 = kezbsp_read_ultrasonic_ad1_value();
	ad2 = kezbsp_read_ultrasonic_ad2_value();
	if (ad1 == ADC_INVALID || ad2 == ADC_INVALID)
		return;
	sonicCurrentValue = ad1 | (uADCValue & 0xFFC00) | (ad2 << 20);
	sonicBaseValue = sonicCurrentValue;
}

/* Modes 7 and 10: a curve of ADCARRAYSIZE samples after the first ten, then the mode ends. */
static void kez_tuning_capture(struct kez_adc_curve *c, u32 value)
{
	if (kez_count_sample() <= 10 || value == ADC_INVALID)
		return;
	if (c->present && uADCIndex < ADCARRAYSIZE)
		c->entry[uADCIndex] = (u16)value;
	uADCIndex++;
	if (uADCIndex > ADCARRAYSIZE - 1)
		kez_mode_done();
}

static void kez_mode9_capture(u32 pp)
{
	if (uADCDelay < 2) {
		uADCDelay++;
		return;
	}
	kez_curve_put(&uADCArrayPP, &uADCIndex, (u16)pp);
	uADCDelay = uADCIndex % 2 == 0 ? 1 : 0;
}

void kezbsp_UltraSonic_Sample(void)
{
	u32 pp = (uADCValue >> 10) & 0x3FF;

	switch (uUntraSonicDetectMode) {
	case 1:
		kez_multifeed_check();
		kez_trailing_edge_check();
		break;
	case 2:
		kez_trailing_edge_check();
		break;
	case 3:
		kez_mode3_capture();
		break;
	case 4:
		kez_mode4_capture();
		break;
	case 5:
		sonicBaseValue = (uADCValue & 0x3FF) | (((uADCValue >> 20) & 0x3FF) << 16);
		if (kez_count_sample() == 21)
			kez_ultrasonic_off();
		break;
	case 6:
		kez_mode6_levels();
		break;
	case 7:
		kez_tuning_capture(&uADCArrayMP, kezbsp_read_ultrasonic_ad1_value());
		break;
	case 9:
		kez_mode9_capture(pp);
		break;
	case 10:
		kez_tuning_capture(&uADCArrayPP, pp);
		break;
	default:
		break;
	}
}

/* ==========================================================================================
 * Commands 15, 16, 20, 21, 22, 57 and the curve hand-outs 18, 19, 26, 213
 * ========================================================================================== */

/* Command 15: +0 detect mode, +1 DOUBLEPICK_TH, +3 PAPERDETECT_TH (little-endian). */
void kezbsp_EnableUltrasonic(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u8 rec[5];
	u8 mode;

	kez_adc_setup(10);
	if (copy_from_user(rec, (const void __user *)arg, sizeof(rec))) {
		printk(KERN_INFO "f:error-ultrasonic record could not be read from user space\n");
		return;
	}
	mode = rec[0];
	iMULTIFEEDFLAG = 1;
	noPaperCount = 0;
	dpickCount = 0;
	Paper_Out = 0;
	Paper_In = 0;
	iMPDA_Finish = 0;
	kez_ring_reset(sonicArr1, &sonicArr1Idx);
	kez_ring_reset(sonicArr2, &sonicArr2Idx);
	kez_curve_drop(&uADCArrayMP);
	kez_curve_drop(&uADCArrayUP);
	kez_curve_drop(&uADCArrayPG);
	if (mode == 3 || mode == 4) {
		kez_curve_new(&uADCArrayMP, ADC_INVALID);
		kez_curve_new(&uADCArrayUP, ADC_INVALID);
		kez_curve_new(&uADCArrayPG, ADC_INVALID);
		if (mode == 4) {
			uADCIndex = 4;
			uADCArrayPG.entry[2] = 0x55AA;
		} else {
			uADCUPIndex = 0;
			uADCIndex = 0;
		}
	}
	if (mode == 9 || mode == 10) {
		kez_curve_new(&uADCArrayPP, ADC_INVALID);
		uADCIndex = 0;
	}
	gUntraSonicEnable = 1;
	uUntraSonicDetectMode = mode;
	DOUBLEPICK_TH = (u16)(rec[1] | rec[2] << 8);
	PAPERDETECT_TH = (u16)(rec[3] | rec[4] << 8);
	printk("uUntraSonicDetectMode = %d\n", uUntraSonicDetectMode);
	printk("DOUBLEPICK_TH         = %d\n", DOUBLEPICK_TH);
	printk("PAPERDETECT_TH        = %d\n", PAPERDETECT_TH);
	printk("pMultiPickDetectInfo->nMultiPickDetectAreaMode = %d\n", pMultiPickDetectInfo[0]);
	printk("pMultiPickDetectInfo->nIgnoreAreaStart = %d\n",
	       (int)(pMultiPickDetectInfo[1] | pMultiPickDetectInfo[2] << 8 |
		     pMultiPickDetectInfo[3] << 16 | (u32)pMultiPickDetectInfo[4] << 24));
	printk("pMultiPickDetectInfo->nIgnoreAreaExtent = %d\n",
	       (int)(pMultiPickDetectInfo[5] | pMultiPickDetectInfo[6] << 8 |
		     pMultiPickDetectInfo[7] << 16 | (u32)pMultiPickDetectInfo[8] << 24));
	if (mode == 6) {
		kez_sampling_on();
		bADCBatterySwitch = 1;
	} else if (mode == 9) {
		kez_adc_channel(1);
	} else if (mode == 10) {
		kez_sampling_on();
		kez_adc_channel(1);
	}
	printk("kezbsp_EnableUltrasonic done\n");
}

void kezbsp_DisableUltrasonic(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_ultrasonic_off();
}

void kezbsp_ProcessUltraSonicBaseValue(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_adc_setup(0);
	uUntraSonicDetectMode = 5;
	gUntraSonicEnable = 1;
	printk("uUntraSonicDetectMode = %d\n", uUntraSonicDetectMode);
	kez_sampling_on();
	printk("kezbsp_ProcessUltraSonicBaseValue done\n");
}

void kezbsp_GetUltraSonicBaseValue(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, sonicBaseValue);
}

void kezbsp_GetUltraSonicCurrentValue(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, sonicCurrentValue);
}

/* Command 57: mode 7 fills the AD1 curve; the caller sleeps until the mode ends it, or gives up
 * after KEZ_TUNE_BOUND_S when no samples come. */
void kezbsp_TuneUltraSonicPWM(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	long left;

	kez_ring_reset(sonicArr1, &sonicArr1Idx);
	kez_curve_drop(&uADCArrayMP);
	kez_curve_new(&uADCArrayMP, ADC_INVALID);
	uADCIndex = 2;
	kez_adc_setup(10);
	gUntraSonicEnable = 1;
	uUntraSonicDetectMode = 7;
	/* A wake-up left by an earlier sleeper would end the wait before the curve. */
	WRITE_ONCE(SCAN_queue_wakeup_flag, 0);
	kez_sampling_on();
	left = wait_event_interruptible_timeout(SCAN_queue, READ_ONCE(SCAN_queue_wakeup_flag),
						KEZ_TUNE_BOUND_S * HZ);
	if (left == 0) {
		printk(KERN_INFO "f:error-Ultrasonic PWM tuning: no curve in %d sec, mode 7 ended\n",
		       KEZ_TUNE_BOUND_S);
		kez_ultrasonic_off();
	}
	WRITE_ONCE(SCAN_queue_wakeup_flag, 0);
}

void kezbsp_GetUltraSonicCalibrationData(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	int off = !gUntraSonicEnable;

	if (off) {
		kez_curve_drop(&uADCArrayPG);
		kez_curve_drop(&uADCArrayUP);
	}
	kez_curve_give(arg, &uADCArrayMP, off);
}

void kezbsp_GetGapSensorCalibrationData(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_curve_give(arg, &uADCArrayPG, !gUntraSonicEnable);
}

void kezbsp_GetUltraSonicPPCalibrationData(unsigned long arg, unsigned int cmd,
					   unsigned long arg2)
{
	kez_curve_give(arg, &uADCArrayUP, !gUntraSonicEnable);
}

void kezbsp_GetPPSenPWMCalibrationData(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_curve_give(arg, &uADCArrayPP, 1);
}

/* ==========================================================================================
 * Paper-present sensor: ADC reading, emitter PWM, commands 209, 214, 216
 * ========================================================================================== */

void kezbsp_AD1_enable(u32 on)
{
	asic_reg_w(SCU_REG(0x368), 0x8000000, on ? 1 : 0);
	kez_sf(0x830, 0x78, 11);
	kez_sf(0x830, 0x180, 0);
	kez_sf(0x830, 0x2, on ? 1 : 0);
	kez_sf(0x830, 0x1000, 0);
}

/* Six readings of the paper-present field 5 ms apart, trimmed as the rings are. */
u32 kezbsp_Get_AD1_value(void)
{
	int i;

	for (i = 0; i < KEZ_SONIC_RING; i++) {
		if (i)
			msleep(5);
		ppPWMArr[i] = asic_reg_r(SF_REG(0x864), 0xFFC00);
	}
	return kez_trimmed_mean6(ppPWMArr);
}

void kezbsp_SetPPSenPWM(u32 threshold)
{
	kez_sf(0x010, 0xFFF, 300);
	kez_sf(0x010, 0xFFF0000, threshold);
}

/* Binary search of the emitter PWM whose reading is the target (a higher PWM reads lower);
 * the steps go to the PP curve from entry 2 on as (pwm, reading) pairs. Returns the last PWM. */
static u32 kez_pp_calibrate(u32 target)
{
	u16 *e = uADCArrayPP.entry;
	u32 high = 295, low = 5, pwm = 0, value = 0, i = 2, last;
	int match = 0;

	kez_curve_drop(&uADCArrayPP);
	kez_curve_new(&uADCArrayPP, 0);
	kezbsp_AD1_enable(1);
	printk("PP sensor ADC target = %d \n", target);
	printk("PP sensor calibrating...\n");
	kez_sf(0x004, 0x800, 1);
	e[1] = (u16)target;
	do {
		pwm = (high + low) >> 1;
		kezbsp_SetPPSenPWM(pwm);
		msleep(100);
		value = kezbsp_Get_AD1_value();
		printk("PWM= %d , ADC value = %d \n", pwm, value);
		e[i++] = (u16)pwm;
		e[i++] = (u16)value;
		if (value == target) {
			printk(" Just Match!!\n");
			match = 1;
			break;
		}
		if (value > target)
			low = pwm + 1;
		else
			high = pwm - 1;
	} while (low <= high);
	kezbsp_AD1_enable(0);
	PPSenPWMValue = pwm;
	last = match ? target : value;
	printk("PP sensor calibration End... PWM value = %d\n", pwm);
	printk("PP sensor calibration End... AD value  = %d\n", last);
	e[i++] = (u16)pwm;
	e[i++] = (u16)last;
	for (high = 0; high < i; high++)
		printk("uADCArrayPP_PWM[%d] = %d \n", high, e[high]);
	return pwm;
}

void kezbsp_PP_Sensor_Calibration(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_pp_calibrate((u32)arg);
}

/* Command 214: 0 when the sensor reads no paper at the calibrated level and paper at the
 * lowest threshold; 2 otherwise. The emitter's settings are restored. */
void kezbsp_Get_PP_SCAN_Sen_BIST_Status(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u32 keep_carry = asic_reg_r(SF_REG(0x010), 0xFFF);
	u32 keep_thresh = asic_reg_r(SF_REG(0x010), 0xFFF0000);
	u32 result, seen;

	kez_pp_calibrate(124);
	seen = asic_reg_r(SF_REG(0x018), PP_PRESENT) ? 1 : 0;
	result = seen ? 2 : 0;
	printk(" PP Sensor  = %d\n", seen);
	kezbsp_SetPPSenPWM(5);
	msleep(100);
	seen = asic_reg_r(SF_REG(0x018), PP_PRESENT) ? 1 : 0;
	if (!seen)
		result |= 2;
	printk(" PP Sensor  = %d\n", seen);
	printk(" Sensor PWM BIST result = %d\n", result);
	kez_sf(0x010, 0xFFF, keep_carry);
	kez_sf(0x010, 0xFFF0000, keep_thresh);
	kez_put_result(arg, result);
}

void kezbsp_GetPPSenADCValue(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u32 value;

	kezbsp_AD1_enable(1);
	msleep(30);
	value = kezbsp_Get_AD1_value();
	kezbsp_AD1_enable(0);
	kez_put_result(arg, value);
}
