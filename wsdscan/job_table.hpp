// The job history: one slot per job id (1 to 10; slot 0 unused), with the codes and texts of the
// WS-Scan job states and reasons.
#pragma once

#include <stdsoap2.h>

namespace wsdscan {

constexpr int kJobSlots = 11;

}  // namespace wsdscan

// Sets every slot to Pending / JobScanning with no scans completed.
void KEZ_Init_JobTable(struct soap* soap, int slots);
