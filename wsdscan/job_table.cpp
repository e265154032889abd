/*
 * Keeps the job history slots and turns their state and reason codes into WS-Scan texts.
 * KEZ_Init_JobTable takes g_job_lock itself and must not be called with it held, whereas
 * job_event_info and job_history_end rely on the caller holding it. The text lookups need no lock.
 */
#include "wsdscan/job_table.hpp"

#include <stdio.h>
#include <string.h>

using namespace wsdscan;

void KEZ_Init_JobTable(struct soap*, int slots) {
    std::lock_guard<std::mutex> hold(g_job_lock);
    // A larger request is cut to the array's size; slots beyond a smaller one stay as they were.
    if (slots > kJobSlots) slots = kJobSlots;
    for (int i = 0; i < slots; ++i) {
        JobHistorySlot& s = g_job_history[i];
        s.name[0] = '\0';
        s.user[0] = '\0';
        s.state = kJobPending;
        s.reason = kReasonJobScanning;
        s.scans_completed = 0;
        // Clearing the flag is enough: job_view copies a ticket only when it is set.
        s.has_ticket = false;
        printf("\ninit_i =%d, wsdscan_Job_Status_History =%d ,wsdscan_Job_Reason_History =%d\n", i,
               s.state, s.reason);
    }
}

namespace wsdscan {

const char* job_state_text(int code) {
    // The code is the index, so the order must match the state codes: 0 is Aborted, 8 Terminating.
    static const char* const table[] = {"Aborted",    "Canceled",  "Completed",
                                        "Creating",   "Pending",   "Pending-Held",
                                        "Processing", "Started",   "Terminating"};
    return code >= 0 && code < int(sizeof table / sizeof table[0]) ? table[code] : "";
}

const char* job_reason_text(int code) {
    static const char* const table[] = {
        "InvalidScanTicket",        "CompressionError",        "DocumentFormatError",
        "JobCanceledAtDevice",      "JobCompletedSuccessfully", "JobCompletedWithErrors",
        "JobCompletedWithWarnings", "JobScanning",             "JobScanningAndTransfering",
        "JobTimedOut",              "JobTransfering",          "None",
        "ScannerStopped"};
    return code >= 0 && code < int(sizeof table / sizeof table[0]) ? table[code] : "";
}

JobEventInfo job_event_info(int id) {
    JobEventInfo info;
    info.job_id = id;
    // The image count belongs to the current job only; any other id reports 0.
    info.scans_completed = g_job.id == id ? g_job.images : 0;
    if (job_id_has_slot(id)) {
        info.job_name = g_job_history[id].name;
        info.user_name = g_job_history[id].user;
    }
    return info;
}

void job_history_end(int id, int state, int reason, int scans_completed) {
    if (!job_id_has_slot(id)) return;
    g_job_history[id].state = state;
    g_job_history[id].reason = reason;
    g_job_history[id].scans_completed = scans_completed;
}

}  // namespace wsdscan
