/*
 * The character device kez_scan_engine: numbered command table, word-wise read and write of
 * the image buffer, mmap of the register windows, poll for image-path events, and the commands
 * that only hand one value to user space.
 */
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/fs.h>
#include <linux/mm.h>
#include <linux/poll.h>
#include <linux/slab.h>
#include <linux/string.h>
#include <linux/uaccess.h>
#include <linux/wait.h>
#include <mach/kez_platform.h>

#include "kezbsp.h"

kez_cmd_func *pCmdFunc;
struct kez_ioreg gioregs[KEZ_MAX_IOREGS];
u8 gIORegCnt;
u32 iHW_CHECK;
u32 iHW_SHADING_SRAM_SIZE;
u16 iRefMarkPosX;

/* ==========================================================================================
 * File operations
 * ========================================================================================== */

static int kez_scan_engine_open(struct inode *inode, struct file *file)
{
	return 0;
}

static int kez_scan_engine_release(struct inode *inode, struct file *file)
{
	return 0;
}

/* Every command number is a plain index into the table; results go back only through the
 * caller's buffer, so the entry itself always answers 1. */
static long kez_scan_engine_ioctl(struct file *file, unsigned int cmd, unsigned long arg)
{
	if (cmd >= 1 && cmd < KEZ_CMD_SLOTS && pCmdFunc && pCmdFunc[cmd])
		pCmdFunc[cmd](arg, cmd, arg);
	return 1;
}

/* Bytes of whole words from the word-aligned position that lie inside the image buffer. */
static size_t kez_image_buf_span(loff_t base, size_t count)
{
	loff_t size = (loff_t)image_buf_size << 20;
	size_t n = count & ~(size_t)3;

	if (base < 0 || base >= size)
		return 0;
	if ((loff_t)n > size - base)
		n = (size_t)(size - base);
	return n;
}

/* Copies 32-bit words of the image buffer to the caller; the position does not move. A word
 * whose user address fails the access check is skipped. */
static ssize_t kez_scan_engine_read(struct file *file, char __user *buf, size_t count,
				    loff_t *ppos)
{
	loff_t base = *ppos & ~(loff_t)3;
	size_t n = kez_image_buf_span(base, count);
	u32 *src = (u32 *)(image_buf + (size_t)base);
	size_t k;

	for (k = 0; k < n / 4; k++)
		if (put_user(src[k], (u32 __user *)(buf + 4 * k)))
			continue; /* this word's user address fails the check: skipped */
	return (ssize_t)n;
}

/* The mirror of read; a word whose user address fails the access check is stored as 0. */
static ssize_t kez_scan_engine_write(struct file *file, const char __user *buf, size_t count,
				     loff_t *ppos)
{
	loff_t base = *ppos & ~(loff_t)3;
	size_t n = kez_image_buf_span(base, count);
	u32 *dst = (u32 *)(image_buf + (size_t)base);
	size_t k;

	if (count >= 4 && n == 0)
		return -ENOSPC;
	for (k = 0; k < n / 4; k++) {
		u32 w;

		if (get_user(w, (const u32 __user *)(buf + 4 * k)))
			w = 0;
		dst[k] = w;
	}
	return (ssize_t)n;
}

/* Maps the register window whose physical start page is the request's page offset, uncached. */
static int kez_scan_engine_mmap(struct file *file, struct vm_area_struct *vma)
{
	unsigned long len = vma->vm_end - vma->vm_start;
	u8 i;

	for (i = 0; i < gIORegCnt; i++) {
		unsigned long window = PAGE_ALIGN((unsigned long)(gioregs[i].end - gioregs[i].start) + 1);

		if ((gioregs[i].start >> PAGE_SHIFT) != vma->vm_pgoff)
			continue;
		if (len > window)
			return -EINVAL;
		vma->vm_page_prot = pgprot_noncached(vma->vm_page_prot);
		return remap_pfn_range(vma, vma->vm_start, vma->vm_pgoff, len, vma->vm_page_prot);
	}
	return -ENOMEM;
}

/* poll's event mask: unsigned int in 4.4, a type of its own later (kez_compat.h). */
#ifndef kez_poll_t
#define kez_poll_t unsigned int
#endif

/* Blocks until the next image-path event (or a signal) and then reports every event bit. */
static kez_poll_t kez_scan_engine_poll(struct file *file, poll_table *table)
{
	WRITE_ONCE(iCheckThFinishFlag, 1);
	if (!READ_ONCE(Dx_queue_wakeup_flag))
		wait_event_interruptible(Dx_queue, READ_ONCE(Dx_queue_wakeup_flag));
	WRITE_ONCE(Dx_queue_wakeup_flag, 0);
	poll_wait(file, &Dx_queue, table);
	return (__force kez_poll_t)0xFFFFFFFFu;
}

const struct file_operations kez_scan_engine_fops = {
	.owner = THIS_MODULE,
	.read = kez_scan_engine_read,
	.write = kez_scan_engine_write,
	.poll = kez_scan_engine_poll,
	.unlocked_ioctl = kez_scan_engine_ioctl,
	.mmap = kez_scan_engine_mmap,
	.open = kez_scan_engine_open,
	.release = kez_scan_engine_release,
};

/* ==========================================================================================
 * Results to the caller
 * ========================================================================================== */

void kez_put_result(unsigned long arg, u32 value)
{
	if (put_user(value, (u32 __user *)arg))
		pr_debug("kezbsp: result for 0x%08lx dropped, the address fails the check\n", arg);
}

void kez_give_record(unsigned long arg, const void *record, size_t size)
{
	if (copy_to_user((void __user *)arg, record, size))
		pr_debug("kezbsp: record for 0x%08lx dropped, the address fails the check\n", arg);
}

/* ==========================================================================================
 * Value commands
 * ========================================================================================== */

static void kezbsp_GetAsicDramSize(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, kernel_ddr_size);
}

/* Hardware version of the board -> hardware check code of the motor and shading code. */
static const struct {
	u32 hwver;
	u32 check;
} kez_hw_check_map[] = {
	{ 0, 1 }, { 1, 2 }, { 5, 32 }, { 6, 48 }, { 7, 128 }, { 8, 192 }, { 9, 192 },
};

static void kezbsp_SetAsicVersion(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u32 check = 16;
	size_t i;

	iHW_SHADING_SRAM_SIZE = 0x5800;
	for (i = 0; i < ARRAY_SIZE(kez_hw_check_map); i++)
		if (kez_hw_check_map[i].hwver == g_cur_hwver)
			check = kez_hw_check_map[i].check;
	iHW_CHECK = check;
	kez_put_result(arg, iHW_CHECK);
}

/* The reference mark's X position is in bits 16 to 31; its Y position is not used. */
static void kezbsp_WriteRefMarkData(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	iRefMarkPosX = (u16)(arg >> 16);
}

static void kezbsp_GetUSBDramAddr(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, IMAGE_USB_BUFFER_STARTADDR);
}

static void kezbsp_check_aggr(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	u32 v = aGGR_Check_Top | aGGR_Check_Btm;

	if (v)
		iScanMTMoveStatus = 0x55;
	kez_put_result(arg, v);
}

static void kezbsp_SetUltraSonicSetting(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
}

static void kezbsp_GetPPSenPWMValue(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, PPSenPWMValue);
}

static void kezbsp_GetShTblSize(unsigned long arg, unsigned int cmd, unsigned long arg2)
{
	kez_put_result(arg, shading_table_size);
}

/* ==========================================================================================
 * Command table
 * ========================================================================================== */

static const struct {
	u8 cmd;
	kez_cmd_func fn;
} kez_cmd_table[] = {
	{ 1, kezbsp_SetPll2 },
	{ 3, kezbsp_GetAsicDramSize },
	{ 4, kezbsp_SetAsicVersion },
	{ 5, kezbsp_SetEdgeInfo },
	{ 6, kezbsp_WriteRefMarkData },
	{ 7, kez_motorjob_motor_status_init },
	{ 8, kezbsp_DisableInt },
	{ 9, kezbsp_EnableInt },
	{ 10, kez_motorjob_pickup_park_home },
	{ 11, kez_motorjob_fb_park_home },
	{ 12, kez_motorjob_fb_leave_home },
	{ 13, kezbsp_AutoOffAndSleep },
	{ 14, kezbsp_SetBGSegmentInfo },
	{ 15, kezbsp_EnableUltrasonic },
	{ 16, kezbsp_DisableUltrasonic },
	{ 17, kezbsp_SetCalValue },
	{ 18, kezbsp_GetUltraSonicCalibrationData },
	{ 19, kezbsp_GetGapSensorCalibrationData },
	{ 20, kezbsp_ProcessUltraSonicBaseValue },
	{ 21, kezbsp_GetUltraSonicBaseValue },
	{ 22, kezbsp_GetUltraSonicCurrentValue },
	{ 23, kezbsp_SetShadingTableCorrect },
	{ 24, kez_motorjob_SET_MOTOR_ADJUST },
	{ 25, kezbsp_get_shading_addr },
	{ 26, kezbsp_GetUltraSonicPPCalibrationData },
	{ 32, kezbsp_CmdSourceSetting },
	{ 33, kezbsp_ParameterSetting },
	{ 34, kezbsp_ScaleCmdSetting },
	{ 38, kezbsp_ImagePipeSetting },
	{ 39, kez_motorjob_PickUpMotorDown },
	{ 48, kez_scanflow_scanstart },
	{ 49, kez_scanflow_scanstop },
	{ 50, kez_motorjob_get_page_count },
	{ 51, kezbsp_FwSoftReset },
	{ 52, kezbsp_GetUSBDramAddr },
	{ 53, kezbsp_SetSHEdgeInfo },
	{ 54, kezbsp_check_aggr },
	{ 55, kezbsp_set_multipick_info },
	{ 56, kezbsp_SetUltraSonicSetting },
	{ 57, kezbsp_TuneUltraSonicPWM },
	{ 69, kezbsp_get_aggr_bottom },
	{ 70, kezbsp_get_aggr_top },
	{ 80, kezbsp_CropReadTop },
	{ 81, kezbsp_CropReadBottom },
	{ 82, kezbsp_CropWrTop },
	{ 83, kezbsp_CropWrBottom },
	{ 84, kezbsp_CropReadyTop },
	{ 85, kezbsp_CropReadyBottom },
	{ 86, kez_scanflow_ocr_read_top },
	{ 87, kez_scanflow_ocr_read_btm },
	{ 88, kez_scanflow_ocr_write_top },
	{ 89, kez_scanflow_ocr_write_btm },
	{ 90, kezbsp_OcrReadyTop },
	{ 91, kezbsp_OcrReadyBottom },
	{ 92, kez_scanflow_fb_crop_read },
	{ 93, kez_scanflow_fb_crop_finish1state },
	{ 112, kez_motorjob_PickupMotorGohome },
	{ 113, kez_motorjob_FeedMotorEjectPaper },
	{ 114, kez_motorjob_FB_RunIn },
	{ 115, kez_motorjob_FB_MT_FW_MOVE },
	{ 116, kez_motorjob_FB_MT_BW_MOVE },
	{ 117, kez_motorjob_motor_free_run },
	{ 128, kez_motorjob_ThreeSideCalibrationIn },
	{ 129, kez_motorjob_ThreeSideCalibrationOut },
	{ 144, kezbsp_get_motor_setting_param_from_AP },
	{ 145, kezbsp_get_motor_setting_param },
	{ 146, kezbsp_set_motor_setting_param },
	{ 147, kezbsp_get_motor_param0_from_AP },
	{ 148, kezbsp_get_motor_param1_from_AP },
	{ 149, kezbsp_get_motor_table },
	{ 150, kezbsp_set_motor_table },
	{ 162, kez_motorjob_DiagFbRunInIVTestStart },
	{ 163, kez_motorjob_DiagFbRunInIVTestEnd },
	{ 164, kez_motorjob_DiagADFRunInTestStart },
	{ 165, kez_motorjob_DiagADFRunInTestEnd },
	{ 167, kez_motorjob_DiagTQSLTestStartSLL },
	{ 168, kez_motorjob_DiagTQSLTestEndSLL },
	{ 175, kez_motorjob_DiagFeedingCancel },
	{ 184, kez_motorjob_DiagPageCountRead },
	{ 192, kez_scanflow_lamp1_pwm_carry },
	{ 193, kez_scanflow_lamp1_pwm_thresh },
	{ 194, kez_scanflow_lamp2_pwm_carry },
	{ 195, kez_scanflow_lamp2_pwm_thresh },
	{ 196, kez_scanflow_lamp1_time },
	{ 197, kez_scanflow_lamp2_time },
	{ 209, kezbsp_PP_Sensor_Calibration },
	{ 211, kezbsp_GetPPSenPWMValue },
	{ 213, kezbsp_GetPPSenPWMCalibrationData },
	{ 214, kezbsp_Get_PP_SCAN_Sen_BIST_Status },
	{ 216, kezbsp_GetPPSenADCValue },
	{ 240, kezbsp_UserSpaceInitDone },
	{ 241, kezbsp_GetShTblSize },
	{ 242, kezbsp_GetKezMark },
	{ 243, kezbsp_GetKezFpgaVersion },
	{ 244, kezbsp_SetBeforeSleep },
	{ 245, kezbsp_SetAfterWakeup },
	{ 246, kezbsp_SetBeforeStandby },
	{ 247, kezbsp_ACDBPSetCollectPageNum },
	{ 248, kezbsp_ACDBPGetCollectData },
	{ 251, kezbsp_SetBeforeWakeup },
};

/* Allocates the 256 slots, all empty, and fills the commands of the table. */
int KezCmdFuncInit(void)
{
	size_t i;

	pCmdFunc = kmalloc(KEZ_CMD_SLOTS * sizeof(*pCmdFunc), GFP_KERNEL);
	if (!pCmdFunc)
		return -ENOMEM;
	for (i = 0; i < KEZ_CMD_SLOTS; i++)
		pCmdFunc[i] = NULL;
	for (i = 0; i < ARRAY_SIZE(kez_cmd_table); i++)
		pCmdFunc[kez_cmd_table[i].cmd] = kez_cmd_table[i].fn;
	return 0;
}
