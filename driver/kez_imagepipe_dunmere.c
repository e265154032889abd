/*
 * Image path: pipeline stages, image buffer plan, soft reset, gamma table and shading engine.
 * The stages are called by command 38 in a fixed order; their programming is filled in stage by
 * stage.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

/* ==========================================================================================
 * State of the image path that the board file reads
 * ========================================================================================== */
u32 iBuf7BaseAddr, iBuf7EndAddr, iBuf7Size;
u8 *shading_addr;
u32 shading_table_size;
u32 aGGR_Check_Top;
u32 aGGR_Check_Btm;

/* ==========================================================================================
 * Pipeline stages, in the order command 38 calls them
 * ========================================================================================== */
KEZ_STAGE_PENDING(kez_imagepipe_scan_order)
KEZ_STAGE_PENDING(kez_imagepipe_set_afe)
KEZ_STAGE_PENDING(kez_imagepipe_CIS_Sorter_Setting)
KEZ_STAGE_PENDING(kez_imagepipe_Channel_Drop_Out)
KEZ_STAGE_PENDING(kez_imagepipe_set_sorter)
KEZ_STAGE_PENDING(kez_imagepipe_USBBufferAddr)
KEZ_STAGE_PENDING(kez_imagepipe_set_sorter_addr)
KEZ_STAGE_PENDING(kez_imagepipe_hw_shading)
KEZ_STAGE_PENDING(kez_imagepipe_Fetch_Line)
/* The colour and tone stages are in kez_imagepipe_dunmere_colour.c. */
KEZ_STAGE_PENDING(kez_imagepipe_filter)
KEZ_STAGE_PENDING(kez_imagepipe_CR)
KEZ_STAGE_PENDING(kez_imagepipe_scale)
KEZ_STAGE_PENDING(kez_imagepipe_halftone)
KEZ_STAGE_PENDING(kez_imagepipe_PageAnalysis)
KEZ_STAGE_PENDING(kez_imagepipe_buffer_control)
KEZ_STAGE_PENDING(kez_imagepipe_PageControl)
KEZ_STAGE_PENDING(kez_imagepipe_BGDetection)
KEZ_STAGE_PENDING(kez_imagepipe_AutoCrop)
KEZ_STAGE_PENDING(kez_imagepipe_CIS_ChipGapFilter)

/* ==========================================================================================
 * Buffer plan, soft reset, gamma table, shading engine
 * ========================================================================================== */

u32 kezbsp_min_multiple_value(u32 a, u32 b)
{
	return (a + b - 1) / b * b;
}

/* Lays out the image buffers of a feeder scan for the given USB bank scale. */
void kez_imagepipe_buffer_create_manager(u32 usb_bank_scale)
{
	KEZ_TRACE_CALL();
}

/* A duplex job scans with both heads. */
u8 kez_imagepipe_is_duplex_job(void)
{
	return ScanMode == 4 || ScanMode == 7 || ScanMode == 12;
}

KEZ_STAGE_PENDING(kez_imagepipe_FwSoftReset)
KEZ_STAGE_PENDING(kezbsp_HW_SHADING_INIT)
KEZ_CMD_PENDING(kezbsp_SetShadingTableCorrect)
KEZ_CMD_PENDING(kezbsp_get_shading_addr)
KEZ_CMD_PENDING(kezbsp_get_aggr_bottom)
KEZ_CMD_PENDING(kezbsp_get_aggr_top)
