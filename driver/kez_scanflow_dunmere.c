/*
 * Engine flow: scan start and stop, the periodic scan check, crop / OCR / line-number hand-off
 * and the lamp settings. Filled in part by part; until then each routine records its call.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

u8 lastSide;
u32 iTopAutoOrientationQueue[KEZ_SIDE_QUEUE_LEN];
u32 iBtmAutoOrientationQueue[KEZ_SIDE_QUEUE_LEN];

/* The scan check and the motor restart are in kez_scanflow_dunmere_check.c. */

/* Crop, OCR and line-number hand-off and the deskew window are in
 * kez_scanflow_dunmere_crop.c and kez_scanflow_dunmere_deskew.c. */

/* Scan start and stop, the block-status ring and the water marks are in
 * kez_scanflow_dunmere_start.c, _records.c and _water.c. */
