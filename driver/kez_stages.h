/*
 * Routines of the image path (pipeline stages, buffer plan, shading), the engine flow (scan
 * start and stop, crop and OCR hand-off, scan check) and the motor and sensor code that the
 * board file calls. Routines that are not filled in yet do nothing; the host build records
 * their call (KEZ_TRACE_CALL), so the order in which the board file calls them is visible.
 */
#ifndef KEZ_KEZ_STAGES_H
#define KEZ_KEZ_STAGES_H

#include <linux/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KEZ_CMD_DECL(name) void name(unsigned long arg, unsigned int cmd, unsigned long arg2);
/* A command handler whose work is not filled in yet (the host build records its call). */
#define KEZ_CMD_PENDING(name) \
	void name(unsigned long arg, unsigned int cmd, unsigned long arg2) \
	{ \
		KEZ_TRACE_CALL(); \
	}
/* A command handler that hands its argument and one fixed value (a side, a mode) to fn. */
#define KEZ_CMD_VARIANT(name, fn, value) \
	void name(unsigned long arg, unsigned int cmd, unsigned long arg2) \
	{ \
		fn(arg, value); \
	}
/* A routine without arguments whose work is not filled in yet (the host build records it). */
#define KEZ_STAGE_PENDING(name) \
	void name(void) \
	{ \
		KEZ_TRACE_CALL(); \
	}

/* ---- image pipeline stages, in the order command 38 calls them (kez_imagepipe_dunmere.c) */
void kez_imagepipe_scan_order(void);
void kez_imagepipe_set_afe(void);
void kez_imagepipe_CIS_Sorter_Setting(void);
void kez_imagepipe_Channel_Drop_Out(void);
void kez_imagepipe_set_sorter(void);
void kez_imagepipe_USBBufferAddr(void);
void kez_imagepipe_set_sorter_addr(void);
void kez_imagepipe_hw_shading(void);
void kez_imagepipe_Fetch_Line(void);
void kez_imagepipe_Color_Matrix(void);
void kez_imagepipe_gamma(void);
void kez_imagepipe_set_CDO(void);
void kez_imagepipe_RGB2YUV(void);
void kez_imagepipe_CBTable(void);
void kez_imagepipe_filter(void);
void kez_imagepipe_CR(void);
void kez_imagepipe_scale(void);
void kez_imagepipe_halftone(void);
void kez_imagepipe_PageAnalysis(void);
void kez_imagepipe_buffer_control(void);
void kez_imagepipe_PageControl(void);
void kez_imagepipe_BGDetection(void);
void kez_imagepipe_AutoCrop(void);
void kez_imagepipe_CIS_ChipGapFilter(void);
/* coefficient loads of the re-initialisation before a scan launch */
void kez_imagepipe_Color_Matrix_SetPara(void);
void kez_imagepipe_filter_SetPara(void);
void kez_imagepipe_CIS_ChipGapFilter_SetPara(void);
void kez_imagepipe_Jpeg_Control(void);
/* soft reset, JPEG control and coefficient loads, just before every engine launch */
void kez_imagepipe_set_softreset_before_scan_launch(void);

/* ---- buffer plan, soft reset, gamma table, shading engine */
/* a raised to the next multiple of b (a itself when it already is one). */
u32 kezbsp_min_multiple_value(u32 a, u32 b);
/* The buffer plan of a feeder scan for the bank scale (kez_imagepipe_dunmere_buffer.c); its
 * result is the fine tuning's. kez_buffer_plan_refused: the plan's short page is longer than
 * the engine's 16-bit line counts. */
u32 kez_imagepipe_buffer_create_manager(u32 usb_bank_scale);
u32 kez_imagepipe_buffer_create_fine_tune_method(u32 usb_bank_scale);
void kez_imagepipe_modify_scaninfo_for_long_page_mode(void);
void kez_imagepipe_buffer_create_method_normal(void);
void kez_imagepipe_buffer_create_method_long(void);
extern u8 kez_buffer_plan_refused;
extern u32 iBuf2TotalUnitNum;
/* Both sides are scanned: 0 only for the single-side feeder codes of dwADF. */
u8 kez_imagepipe_is_duplex_scanjob(void);
/* FIFO and free-space tests of a running scan (kez_imagepipe_dunmere_bufstat.c): more than n
 * pages in buffer 4; at least n free units of the data-rearrange or USB output; pages held in
 * buffer 3. */
u8 kezbsp_checkBuf4FIFOSize(u32 n);
u8 kezbsp_checkBuf4FIFOStatus(u32 n);
u8 kezbsp_checkDRBufferFreeSpace(u32 n);
u8 kezbsp_checkUSBBufferFreeSpace(u32 n);
u16 kezbsp_getBuf3UsedFIFOSize(void);
void kez_imagepipe_FwSoftReset(void);
void kez_imagepipe_write_gamma_table(void);
void kezbsp_HW_SHADING_INIT(void);
KEZ_CMD_DECL(kezbsp_SetShadingTableCorrect)
KEZ_CMD_DECL(kezbsp_get_shading_addr)
KEZ_CMD_DECL(kezbsp_get_aggr_bottom)
KEZ_CMD_DECL(kezbsp_get_aggr_top)

/* ---- engine flow (kez_scanflow_dunmere.c) */
/* The 50 ms scan supervisor and its motor restart (kez_scanflow_dunmere_check.c). */
void kez_scanflow_scan_check(void);
void DoRestartMotor(void);
/* Per-page auto-mode and page-analysis hand-offs of the supervisor's tick. */
void DoCheckAutoMode(void);
void DoCheckPageAnalysis(void);
/* Releases the first page of a remove-dummy-image job on the event that decides it (0x10000
 * orientation, 0x20000 / 0x40000 top / bottom crop, 0x80000 page analysis); gives it back. */
u32 kezbsp_DRSetFirstPageFlag(u32 event);
/* Rotation code of a side's OCR orientation result (top 1, bottom 0). */
u32 kez_scanflow_ocr_rotation(u8 top, u8 result);
/* The orientation flow's OCR handshake of one side: asks for the side's OCR when no request
 * runs; 1 once the OCR was asked and the crop and OCR results are in. */
int kez_scanflow_ocr_handshake(u8 *ocr_start, u8 *crop_finish, u8 *ocr_finish);
/* Auto page calibration of a side (0 top, 1 bottom): the job's start and its result. */
void kez_imagepipe_AutoPageCalibrationSettings(u8 side);
void kez_imagepipe_AutoPageCalibrationCheck(u8 side);
void kez_scanflow_set_dskstrb(u8 side);
void kezbsp_showCropDebugMsg(u8 side);
void kezbsp_add_LineNo_queue(u8 side);
KEZ_CMD_DECL(kez_scanflow_scanstart)
KEZ_CMD_DECL(kez_scanflow_scanstop)
KEZ_CMD_DECL(kezbsp_CropReadTop)
KEZ_CMD_DECL(kezbsp_CropReadBottom)
KEZ_CMD_DECL(kezbsp_CropWrTop)
KEZ_CMD_DECL(kezbsp_CropWrBottom)
KEZ_CMD_DECL(kezbsp_CropReadyTop)
KEZ_CMD_DECL(kezbsp_CropReadyBottom)
KEZ_CMD_DECL(kez_scanflow_ocr_read_top)
KEZ_CMD_DECL(kez_scanflow_ocr_read_btm)
KEZ_CMD_DECL(kez_scanflow_ocr_write_top)
KEZ_CMD_DECL(kez_scanflow_ocr_write_btm)
KEZ_CMD_DECL(kezbsp_OcrReadyTop)
KEZ_CMD_DECL(kezbsp_OcrReadyBottom)
KEZ_CMD_DECL(kez_scanflow_fb_crop_read)
KEZ_CMD_DECL(kez_scanflow_fb_crop_finish1state)
KEZ_CMD_DECL(kez_scanflow_lamp1_pwm_carry)
KEZ_CMD_DECL(kez_scanflow_lamp1_pwm_thresh)
KEZ_CMD_DECL(kez_scanflow_lamp2_pwm_carry)
KEZ_CMD_DECL(kez_scanflow_lamp2_pwm_thresh)
KEZ_CMD_DECL(kez_scanflow_lamp1_time)
KEZ_CMD_DECL(kez_scanflow_lamp2_time)

/* ---- motor and feed flow (kez_motorjob_common.c) */
void kez_motorjob_MotorFlow_SF(void);
void kez_motorjob_SF_Shading_Scan_MotorFlow(void);
void kez_motorjob_Check_NoPick(void);
void kez_motorjob_Check_FB_GoBack(void);
void kez_motorjob_Check_PICK_GoBack(void);
KEZ_CMD_DECL(kez_motorjob_motor_status_init)
KEZ_CMD_DECL(kez_motorjob_pickup_park_home)
KEZ_CMD_DECL(kez_motorjob_fb_park_home)
KEZ_CMD_DECL(kez_motorjob_fb_leave_home)
KEZ_CMD_DECL(kez_motorjob_SET_MOTOR_ADJUST)
KEZ_CMD_DECL(kez_motorjob_PickUpMotorDown)
KEZ_CMD_DECL(kez_motorjob_get_page_count)
KEZ_CMD_DECL(kez_motorjob_PickupMotorGohome)
KEZ_CMD_DECL(kez_motorjob_FeedMotorEjectPaper)
KEZ_CMD_DECL(kez_motorjob_FB_RunIn)
KEZ_CMD_DECL(kez_motorjob_FB_MT_FW_MOVE)
KEZ_CMD_DECL(kez_motorjob_FB_MT_BW_MOVE)
KEZ_CMD_DECL(kez_motorjob_motor_free_run)
KEZ_CMD_DECL(kez_motorjob_ThreeSideCalibrationIn)
KEZ_CMD_DECL(kez_motorjob_ThreeSideCalibrationOut)
KEZ_CMD_DECL(kezbsp_get_motor_setting_param_from_AP)
KEZ_CMD_DECL(kezbsp_get_motor_setting_param)
KEZ_CMD_DECL(kezbsp_set_motor_setting_param)
KEZ_CMD_DECL(kezbsp_get_motor_param0_from_AP)
KEZ_CMD_DECL(kezbsp_get_motor_param1_from_AP)
KEZ_CMD_DECL(kezbsp_get_motor_table)
KEZ_CMD_DECL(kezbsp_set_motor_table)
KEZ_CMD_DECL(kez_motorjob_DiagFbRunInIVTestStart)
KEZ_CMD_DECL(kez_motorjob_DiagFbRunInIVTestEnd)
KEZ_CMD_DECL(kez_motorjob_DiagADFRunInTestStart)
KEZ_CMD_DECL(kez_motorjob_DiagADFRunInTestEnd)
KEZ_CMD_DECL(kez_motorjob_DiagTQSLTestStartSLL)
KEZ_CMD_DECL(kez_motorjob_DiagTQSLTestEndSLL)
KEZ_CMD_DECL(kez_motorjob_DiagFeedingCancel)
KEZ_CMD_DECL(kez_motorjob_DiagPageCountRead)

/* ---- ultrasonic multi-feed and paper sensors (kezbsp_dunmere_sensor.c) */
void kezbsp_UltraSonic_Sample(void);
KEZ_CMD_DECL(kezbsp_EnableUltrasonic)
KEZ_CMD_DECL(kezbsp_DisableUltrasonic)
KEZ_CMD_DECL(kezbsp_GetUltraSonicCalibrationData)
KEZ_CMD_DECL(kezbsp_GetGapSensorCalibrationData)
KEZ_CMD_DECL(kezbsp_ProcessUltraSonicBaseValue)
KEZ_CMD_DECL(kezbsp_GetUltraSonicBaseValue)
KEZ_CMD_DECL(kezbsp_GetUltraSonicCurrentValue)
KEZ_CMD_DECL(kezbsp_GetUltraSonicPPCalibrationData)
KEZ_CMD_DECL(kezbsp_TuneUltraSonicPWM)
KEZ_CMD_DECL(kezbsp_PP_Sensor_Calibration)
KEZ_CMD_DECL(kezbsp_GetPPSenPWMCalibrationData)
KEZ_CMD_DECL(kezbsp_Get_PP_SCAN_Sen_BIST_Status)
KEZ_CMD_DECL(kezbsp_GetPPSenADCValue)

#ifdef __cplusplus
}
#endif

#endif
