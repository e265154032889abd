/*
 * Engine flow: scan start and stop, the periodic scan check, crop / OCR / line-number hand-off
 * and the lamp settings. Filled in part by part; until then each routine records its call.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

u8 lastSide;
u32 iTopAutoOrientationQueue[KEZ_SIDE_QUEUE_LEN];
u32 iBtmAutoOrientationQueue[KEZ_SIDE_QUEUE_LEN];

KEZ_STAGE_PENDING(kez_scanflow_scan_check)

void kez_scanflow_set_dskstrb(u8 side)
{
	KEZ_TRACE_CALL();
}

void kezbsp_showCropDebugMsg(u8 side)
{
	KEZ_TRACE_CALL();
}

void kezbsp_add_LineNo_queue(u8 side)
{
	KEZ_TRACE_CALL();
}

KEZ_CMD_PENDING(kez_scanflow_scanstart)
KEZ_CMD_PENDING(kez_scanflow_scanstop)
KEZ_CMD_PENDING(kezbsp_CropReadTop)
KEZ_CMD_PENDING(kezbsp_CropReadBottom)
KEZ_CMD_PENDING(kezbsp_CropWrTop)
KEZ_CMD_PENDING(kezbsp_CropWrBottom)
KEZ_CMD_PENDING(kezbsp_CropReadyTop)
KEZ_CMD_PENDING(kezbsp_CropReadyBottom)
KEZ_CMD_PENDING(kez_scanflow_ocr_read_top)
KEZ_CMD_PENDING(kez_scanflow_ocr_read_btm)
KEZ_CMD_PENDING(kez_scanflow_ocr_write_top)
KEZ_CMD_PENDING(kez_scanflow_ocr_write_btm)
KEZ_CMD_PENDING(kezbsp_OcrReadyTop)
KEZ_CMD_PENDING(kezbsp_OcrReadyBottom)
KEZ_CMD_PENDING(kez_scanflow_fb_crop_read)
KEZ_CMD_PENDING(kez_scanflow_fb_crop_finish1state)
KEZ_CMD_PENDING(kez_scanflow_lamp1_pwm_carry)
KEZ_CMD_PENDING(kez_scanflow_lamp1_pwm_thresh)
KEZ_CMD_PENDING(kez_scanflow_lamp2_pwm_carry)
KEZ_CMD_PENDING(kez_scanflow_lamp2_pwm_thresh)
KEZ_CMD_PENDING(kez_scanflow_lamp1_time)
KEZ_CMD_PENDING(kez_scanflow_lamp2_time)
