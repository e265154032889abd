// The job queries (GetJobElements, GetActiveJobs, GetJobHistory) and CancelJob, read from the job
// history and the current job.
#include <stdio.h>
#include <string.h>

#include <string>

#include "common/front.hpp"
#include "platform/kvcc/kvcc.h"
#include "soapH.h"
#include "wsdscan/job_table.hpp"
#include "wsdscan/operations.hpp"
#include "wsdscan/scan_control.hpp"
#include "wsdscan/scanner_elements.hpp"
#include "wsdscan/ticket.hpp"
#include "wsdscan/wsdscan_state.hpp"

using namespace wsdscan;

namespace {

#define WSDSCAN_FAULT_JOB_NOT_FOUND "wscn:ClientErrorJobIdNotFound"

// A copy of one history slot taken under the job lock; an id without a slot reads as empty.
struct JobView {
    // These defaults are what a reader sees for an id without a slot: empty names, and codes of
    // -1, which job_state_text and job_reason_text turn into "".
    bool has_slot = false;
    std::string name, user;
    int state = -1, reason = -1, scans_completed = 0;
    bool has_ticket = false;
    TicketReading ticket;
};

// Takes g_job_lock itself, and a std::mutex must not be locked twice by one thread, so callers
// have to release it first. The reply can then be built from the copy without holding the lock.
JobView job_view(int id) {
    JobView v;
    if (!job_id_has_slot(id)) return v;
    std::lock_guard<std::mutex> hold(g_job_lock);
    const JobHistorySlot& s = g_job_history[id];
    v.has_slot = true;
    v.name = s.name;
    v.user = s.user;
    v.state = s.state;
    v.reason = s.reason;
    v.scans_completed = s.scans_completed;
    v.has_ticket = s.has_ticket;
    // The ticket is copied only when the slot holds one; otherwise the view keeps a default
    // reading, and readers must look at has_ticket before using it.
    if (s.has_ticket) v.ticket = s.ticket;
    return v;
}

bool job_state_is_end(int state) {
    return state == kJobAborted || state == kJobCanceled || state == kJobCompleted;
}

// The current job is active while its scan has not ended (caller holds g_job_lock).
bool job_is_active_locked() {
    // Three things must agree: the phase is one of the live ones, no scan end has been recorded,
    // and the history slot shows no final state. The slot test makes a job inactive as soon as
    // Kez_Cancel has written Canceled there, whatever its phase still says. The id is tested
    // before it is used as an index.
    const bool live = g_job.phase == JobPhase::prepared || g_job.phase == JobPhase::starting ||
                      g_job.phase == JobPhase::running;
    return live && g_job.end == ScanEnd::none && job_id_has_slot(g_job.id) &&
           !job_state_is_end(g_job_history[g_job.id].state);
}

/* ------------------------------------------------------------------------------------------
 * GetJobElements
 * ------------------------------------------------------------------------------------------ */

wscn__JobStateReasonsType* job_reasons(struct soap* soap, const char* reason) {
    auto* r = soap_new_wscn__JobStateReasonsType(soap);
    // The reasons are a list in the schema; this one has a single entry, and reply_texts stores
    // the count through the pointer.
    r->JobStateReason = reply_texts(soap, {reason}, &r->__sizeJobStateReason);
    return r;
}

wscn__JobStatusType* Kez_GetJobElements_JobStatus(struct soap* soap, int id, const JobView& v) {
    auto* s = soap_new_wscn__JobStatusType(soap);
    s->JobId = id;
    s->JobState = soap_strdup(soap, job_state_text(v.state));
    s->JobStateReasons = job_reasons(soap, job_reason_text(v.reason));
    s->ScansCompleted = v.scans_completed;
    return s;
}

// The parameters reported for a job that holds no ticket of its own (none created in the slot).
TicketReading job_default_reading() {
    TicketReading t;
    t.quality = 50;
    return t;
}

// DocumentParameters of the job's ticket: what the job's ticket came to, else the defaults.
wscn__DocumentParametersType* Kez_GetJobElements_ScanTicket_DocumentParameters(
    struct soap* soap, const JobView& v) {
    // One branch is a temporary, so the conditional yields a copy of the ticket, and binding it to
    // the const reference keeps that copy alive until the function returns. The same holds in
    // job_documents.
    const TicketReading& t = v.has_ticket ? v.ticket : job_default_reading();
    auto* d = soap_new_wscn__DocumentParametersType(soap);
    d->Format = reply_text(soap, t.format.c_str());
    d->CompressionQualityFactor = reply_int(soap, t.quality);
    // A job without a ticket reports no image count at all, rather than a default one.
    if (v.has_ticket && t.has_images_to_transfer)
        d->ImagesToTransfer = reply_int(soap, t.images_to_transfer);
    d->InputSource = reply_text(soap, t.input_source.c_str());
    d->FilmScanMode = reply_text(soap, "NotApplicable");
    d->ContentType = reply_text(soap, t.content_type.c_str());
    d->MediaSides = soap_new_wscn__MediaSidesType(soap);
    auto* front = soap_new_wscn__MediaSideType(soap);
    d->MediaSides->MediaFront = front;
    front->ColorProcessing = reply_text(soap, t.color.c_str());
    front->Resolution = soap_new_wscn__ResolutionType(soap);
    front->Resolution->Width = t.res_width;
    front->Resolution->Height = t.res_height;
    return d;
}

wscn__ScanTicketType* job_scan_ticket(struct soap* soap, const JobView& v) {
    auto* t = soap_new_wscn__ScanTicketType(soap);
    t->JobDescription = soap_new_wscn__JobDescriptionType(soap);
    t->JobDescription->JobName = reply_text(soap, v.name.c_str());
    t->JobDescription->JobOriginatingUserName = reply_text(soap, v.user.c_str());
    t->DocumentParameters = Kez_GetJobElements_ScanTicket_DocumentParameters(soap, v);
    return t;
}

wscn__DocumentsType* job_documents(struct soap* soap, const JobView& v) {
    const TicketReading& t = v.has_ticket ? v.ticket : job_default_reading();
    auto* docs = soap_new_wscn__DocumentsType(soap);
    // The struct is copied by value, so the FilmScanMode and Exposure set next change the reply's
    // copy only. They must come after this line, which would otherwise overwrite them.
    docs->DocumentFinalParameters = *ticket_final_parameters(soap, t);
    docs->DocumentFinalParameters.FilmScanMode = reply_text(soap, "NotApplicable");
    docs->DocumentFinalParameters.Exposure = nullptr;  // not part of a job's documents
    // One document is reported for a job whatever its state or number of sides, under the same
    // fixed name.
    docs->__sizeDocument = 1;
    docs->Document = soap_new_wscn__DocumentType(soap);
    docs->Document->DocumentDescription.DocumentName =
        soap_strdup(soap, "WSD-ScanLogoTestImage1.exif");
    return docs;
}

enum class JobElement { status, ticket, documents, vendor, unknown };

struct JobElementName {
    const char* name;
    JobElement element;
};
// Names are compared as literal text, prefix and case included: "wscn:JobStatus" matches,
// "JobStatus" alone does not. A new element needs a row here, a JobElement value and a case in
// KEZ_GetJobElements.
const JobElementName kJobElementNames[] = {
    {"wscn:JobStatus", JobElement::status},
    {"wscn:ScanTicket", JobElement::ticket},
    {"wscn:Documents", JobElement::documents},
};

JobElement job_element_of(const char* name) {
    // The vendor section is tested first because it has no row in the table and would otherwise
    // end as unknown. The null test after it keeps strcmp from being given a null name.
    if (requested_name_is_vendor_section(name)) return JobElement::vendor;
    if (name != nullptr)
        for (const JobElementName& n : kJobElementNames)
            if (strcmp(name, n.name) == 0) return n.element;
    return JobElement::unknown;
}

/* ------------------------------------------------------------------------------------------
 * Job summaries
 * ------------------------------------------------------------------------------------------ */

void job_summary_names(struct soap* soap, int id, const JobView& v, wscn__JobSummaryType* s) {
    // The view is a local of the caller, so its strings are duplicated into memory managed by
    // soap, which lasts until the reply has been written.
    s->JobId = id;
    s->JobName = soap_strdup(soap, v.name.c_str());
    s->JobOriginatingUserName = soap_strdup(soap, v.user.c_str());
}

}  // namespace

int KEZ_GetJobElements(struct soap* soap, _wscn__GetJobElementsRequest* request,
                       _wscn__GetJobElementsResponse* reply) {
    if (request == nullptr || request->RequestedElements == nullptr) {
        printf("wscn__GetJobElementsRequest haven't ant data\n");
        return -1;
    }
    // A missing JobId becomes 0, which has no slot. The request is still answered, from the empty
    // view: JobState is then "" and the ticket shows the default parameters.
    const int id = request->JobId != nullptr ? *request->JobId : 0;
    // The view is taken once, before the loop, so status, ticket and documents in one reply
    // describe the same moment even if the job moves on meanwhile.
    const JobView v = job_view(id);
    const wscn__RequestedElementsType* r = request->RequestedElements;
    // A negative count is treated as an empty list, so it never reaches the allocation; the reply
    // then has size 0 and a null array.
    const int n = r->__sizeName > 0 ? r->__sizeName : 0;
    reply->JobElements = soap_new_wscn__JobElementsType(soap);
    reply->JobElements->__sizeElementData = n;
    reply->JobElements->ElementData = n > 0 ? soap_new_wscn__JobElementDataType(soap, n) : nullptr;
    for (int i = 0; i < n; ++i) {
        wscn__JobElementDataType* e = &reply->JobElements->ElementData[i];
        const JobElement which = job_element_of(r->Name[i]);
        // The reply has one entry per requested name, in request order, so a name that cannot be
        // served keeps its place with Valid false. Asking for "wscn:JobStatus" and an unknown name
        // gives two entries, the second without a Name; a vendor section is also not Valid but
        // does get its name back.
        e->Valid = which != JobElement::unknown && which != JobElement::vendor;
        e->Name = which == JobElement::vendor    ? soap_strdup(soap, kVendorSectionName)
                  : which != JobElement::unknown ? soap_strdup(soap, r->Name[i])
                                                 : nullptr;
        switch (which) {
            case JobElement::status: e->JobStatus = Kez_GetJobElements_JobStatus(soap, id, v); break;
            case JobElement::ticket: e->ScanTicket = job_scan_ticket(soap, v); break;
            case JobElement::documents: e->Documents = job_documents(soap, v); break;
            case JobElement::vendor:
            case JobElement::unknown: break;
        }
    }
    return 0;
}

int __wscn__GetJobElements(struct soap* soap, _wscn__GetJobElementsRequest* request,
                           _wscn__GetJobElementsResponse* reply) {
    printf("%s Start\n", "__wscn__GetJobElements");
    const int rc = KEZ_GetJobElements(soap, request, reply);
    printf("%s End\n", "__wscn__GetJobElements");
    return rc;
}

// The current job while it is active: Processing while its scan runs (or the scanner is busy),
// Pending while it waits for its first RetrieveImage. No job, or an ended one: no entry.
int __wscn__GetActiveJobs(struct soap* soap, _wscn__GetActiveJobsRequest*,
                          _wscn__GetActiveJobsResponse* reply) {
    printf("%s Start\n", "__wscn__GetActiveJobs");
    // 0 stands for "no active job". It cannot clash with a real one, since job_is_active_locked
    // accepts only ids that have a slot, and those start at 1.
    int id = 0;
    int images = 0;
    bool scanning = false;
    {
        // The lock covers just the copying of these three values. It has to be free again before
        // job_view, which takes it, and it is not held while the device is asked for its status.
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (job_is_active_locked()) {
            id = g_job.id;
            images = g_job.images;
            scanning = g_job.phase != JobPhase::prepared;
        }
    }
    reply->ActiveJobs = soap_new_wscn__JobSummariesType(soap);
    if (id != 0) {
        const JobView v = job_view(id);
        auto* s = soap_new_wscn__JobSummaryType(soap);
        job_summary_names(soap, id, v, s);
        ScannerStatus status;
        memset(&status, 0, sizeof status);
        // If the inquiry fails the entry is still sent, with id and names but without state,
        // reasons or ScansCompleted.
        if (kvcc_inqury_status(g_command_fd, &status) == 0) {
            // Either sign is enough: a job in phase starting or running counts as Processing even
            // if the device does not report busy, and a prepared job counts as Processing while
            // the device is busy.
            if (scanning || status.wFWInfo == KEZ_FW_BUSY) {
                printf("Now scanner is scanning,!!!!!!!\n");
                s->JobState = reply_text(soap, "Processing");
                s->JobStateReasons = job_reasons(soap, "JobScanning");
            } else {
                printf("Now scanner is not busy,!!!!!!!\n");
                s->JobState = reply_text(soap, "Pending");
                s->JobStateReasons = job_reasons(soap, "None");
            }
            s->ScansCompleted = reply_int(soap, images);
        }
        reply->ActiveJobs->__sizeJobSummary = 1;
        reply->ActiveJobs->JobSummary = s;
    }
    printf("%s End\n", "__wscn__GetActiveJobs");
    return 0;
}

// One summary per id from 1 to the last id handed out (a refused job included), in id order;
// none before the first job.
int __wscn__GetJobHistory(struct soap* soap, _wscn__GetJobHistoryRequest*,
                          _wscn__GetJobHistoryResponse* reply) {
    printf("%s Start\n", "__wscn__GetJobHistory");
    int last;
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        // g_next_job_id is the id the next job will get, so with 4 there the reply lists ids 1 to
        // 3, stored at indexes 0 to 2.
        last = g_next_job_id - 1;
    }
    // Keeps the loop and the array size within the ids that have a slot.
    if (last > kJobIdMax) last = kJobIdMax;
    reply->JobHistory = soap_new_wscn__JobSummariesType(soap);
    reply->JobHistory->__sizeJobSummary = last > 0 ? last : 0;
    reply->JobHistory->JobSummary = last > 0 ? soap_new_wscn__JobSummaryType(soap, last) : nullptr;
    for (int id = 1; id <= last; ++id) {
        // The lock is taken anew for each id, so every entry is consistent in itself, but a job
        // may change state between two entries.
        const JobView v = job_view(id);
        wscn__JobSummaryType* s = &reply->JobHistory->JobSummary[id - 1];
        job_summary_names(soap, id, v, s);
        s->JobState = reply_text(soap, job_state_text(v.state));
        s->ScansCompleted = reply_int(soap, v.scans_completed);
    }
    printf("%s End\n", "__wscn__GetJobHistory");
    return 0;
}

// Cancels the job it names when that job is the current one and still active; any other id is
// an unknown job and changes nothing. A running scan stops at the block thread's next round; a
// scan not started yet never starts. The next RetrieveImage answers the cancel.
int Kez_Cancel(struct soap* soap, _wscn__CancelJobRequest* request) {
    // Must come first: the dereference of request->JobId below relies on this check having turned
    // down a request without one.
    const int rc = KEZ_Check_JobId(soap, request != nullptr ? request->JobId : nullptr);
    if (rc != 0) {
        soap_sender_fault_subcode(soap, WSDSCAN_FAULT_JOB_NOT_FOUND,
                                  "No job with this JobId exists.", nullptr);
        return rc;
    }
    const int id = *request->JobId;
    // A unique_lock, because the lock is given up by hand on both paths: before the fault is
    // built, and before the connection is updated. The activity test and the writes to the slot
    // stay under one hold, so the job cannot end in between.
    std::unique_lock<std::mutex> hold(g_job_lock);
    printf("CancelJobId='%d',wsdscan_scan_Job_ID='%d'\n", id, g_job.id);
    // A job is cancelled only by the host that created it; to any other it does not exist.
    const bool owner = g_job.owner == kez::front::address_key(soap->peer.storage);
    if (!owner) printf("CancelJob of job %d from another host refused\n", id);
    // An old id, a job that has already ended and a job of another host all get the same fault,
    // and nothing is changed. A second CancelJob for the same job lands here too, because the
    // first left its slot in a final state.
    if (id != g_job.id || !job_is_active_locked() || !owner) {
        hold.unlock();
        soap_sender_fault_subcode(soap, WSDSCAN_FAULT_JOB_NOT_FOUND,
                                  "No job with this JobId exists.", nullptr);
        return 6;
    }
    g_job_history[id].state = kJobCanceled;
    g_job_history[id].reason = kReasonJobCanceledAtDevice;
    printf("Kez_Cancel => wsdscan_Job_Status='%d'\n", g_job_history[id].state);
    // The job passed the active test, so the else branch means starting or running. There the end
    // is only noted, for the scan under way to act on; a prepared job has no scan to do that, so
    // its end is set at once.
    if (g_job.phase == JobPhase::prepared)
        scan_end_set(ScanEnd::cancelled, 0);
    else
        scan_end_note(ScanEnd::cancelled, 0);
    hold.unlock();
    printf("\n\n Cancel Job~~~ =..=||| ~~~~\n");
    // The cancel events go out after the reply, so only the id is left on the connection here.
    // This happens on success alone; a refused cancel leaves event_job_id as it was.
    if (Connection* c = static_cast<Connection*>(soap->user)) c->event_job_id = id;
    return 0;
}

int __wscn__CancelJob(struct soap* soap, _wscn__CancelJobRequest* request,
                      _wscn__CancelJobResponse*) {
    printf("%s Start\n", "__wscn__CancelJob");
    const int rc = Kez_Cancel(soap, request);
    printf("%s End\n", "__wscn__CancelJob");
    return rc;
}
