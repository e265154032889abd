/*
 * What the image-pipeline stages share: top-side registers sit at x in the image-pipeline
 * window, their bottom twins at x + 0x200; a stage programs the bottom side only in the modes
 * that scan with the bottom head, unless it programs both sides always.
 */
#ifndef KEZ_KEZ_IMAGEPIPE_H
#define KEZ_KEZ_IMAGEPIPE_H

#include "kezbsp.h"

#define KEZ_BOTTOM 0x200u

/* The scan modes that use the bottom sensor. */
static inline int kez_bottom_side_mode(void)
{
	return MODE_IS(0, 4, 6, 7, 9, 12, 14);
}

static inline int kez_test_job(void)
{
	return JOB_IS(240, 241, 250, 251, 252);
}

/* A grey scan, or grey taken from buffer 1. */
static inline int kez_one_plane(void)
{
	return ScanType == 2 || dataTypefromBuf1 == 2;
}

static inline void ip_field(u32 off, u32 mask, u32 value)
{
	asic_reg_w(IP_REG(off), mask, value);
}

static inline u32 kez_test_bit(u32 bit)
{
	return (m_ScanInfo->dwPipelineTestBits >> bit) & 1;
}

#endif
