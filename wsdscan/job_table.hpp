// The job history and the texts of the WS-Scan job states and reasons.
#pragma once

#include <stdsoap2.h>

#include "wsdscan/eventing.hpp"
#include "wsdscan/wsdscan_state.hpp"

// Sets every slot to Pending / JobScanning with no scans completed and no names.
void KEZ_Init_JobTable(struct soap* soap, int slots);

namespace wsdscan {

// The WS-Scan texts of a JobState or JobStateReason code; "" for a code outside the table.
const char* job_state_text(int code);
const char* job_reason_text(int code);

// True for a job id that has a history slot.
inline bool job_id_has_slot(int id) { return id >= 1 && id <= kJobIdMax; }

// What the job events say about job `id`: its names and the sides delivered so far (caller
// holds g_job_lock).
JobEventInfo job_event_info(int id);

// Records the end of a job in its history slot (caller holds g_job_lock).
void job_history_end(int id, int state, int reason, int scans_completed);

}  // namespace wsdscan
