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
u32 aGGR_Check_Top;
u32 aGGR_Check_Btm;

/* ==========================================================================================
 * Pipeline stages, in the order command 38 calls them
 * ========================================================================================== */
/* The front end (scan order to fetch line, chip-gap filter) is in
 * kez_imagepipe_dunmere_frontend.c. */
/* Sorter, output buffers and buffer control are in kez_imagepipe_dunmere_buffer.c. */
/* The shading step is in kez_imagepipe_dunmere_hwshading.c. */
/* The colour and tone stages are in kez_imagepipe_dunmere_colour.c. */
/* Filter, CR, window and halftone are in kez_imagepipe_dunmere_window.c. */
/* Page analysis, page control, background detection and auto crop are in
 * kez_imagepipe_dunmere_page.c. */

/* ==========================================================================================
 * Buffer plan, soft reset, gamma table, shading engine
 * ========================================================================================== */

/* The buffer plan is in kez_imagepipe_dunmere_buffer.c. */

/* The soft reset is in kez_imagepipe_dunmere_frontend.c. */
/* The shading tables and the shading engine's start-up are in
 * kez_imagepipe_dunmere_shading.c. */
