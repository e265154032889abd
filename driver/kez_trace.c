/*
 * Call record of the routines that are not filled in yet: the board file's call order into the
 * image path and the engine flow can be read back while those routines grow.
 */
#include <linux/kernel.h>

#include "kezbsp.h"

const char *kez_call_trace[KEZ_CALL_TRACE_LEN];
u32 kez_call_trace_count;

void kez_trace_call(const char *name)
{
	if (kez_call_trace_count < KEZ_CALL_TRACE_LEN)
		kez_call_trace[kez_call_trace_count] = name;
	kez_call_trace_count++;
}

void kez_trace_reset(void)
{
	kez_call_trace_count = 0;
}
