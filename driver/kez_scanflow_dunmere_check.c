/*
 * The scan supervisor: the 50 ms check of a running scan and the motor restart after a pause.
 * The per-page hand-offs and the auto page calibration it calls are filled in with their own
 * parts; until then each records its call.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

void DoCheckAutoMode(void)
{
	KEZ_TRACE_CALL();
}

void DoCheckPageAnalysis(void)
{
	KEZ_TRACE_CALL();
}
