// RetrieveImage: the job checks, then the scan's image sides as MTOM attachments.
#include <stdio.h>

#include "soapH.h"
#include "wsdscan/ticket.hpp"
#include "wsdscan/wsdscan_state.hpp"

using namespace wsdscan;

namespace {

// The request must name the current job with its token; a refused request changes nothing.
int retrieve_check_job(struct soap* soap, const _wscn__RetrieveImageRequest* request) {
    int rc = KEZ_Check_JobId(soap, request->JobId);
    if (rc == 0) rc = KEZ_Check_JobToken(soap, request->JobToken);
    if (rc != 0) return rc;
    std::lock_guard<std::mutex> hold(g_job_lock);
    if (g_job.phase == JobPhase::none || *request->JobId != g_job.id) {
        soap_sender_fault_subcode(soap, "wscn:ClientErrorJobIdNotFound",
                                  "No job with this JobId exists.", nullptr);
        return 6;
    }
    if (!job_token_equal(*request->JobToken, g_job.token)) {
        soap_sender_fault_subcode(soap, "wscn:ClientErrorInvalidJobToken",
                                  "The JobToken does not belong to this job.", nullptr);
        return 11;
    }
    return 0;
}

}  // namespace

int __wscn__RetrieveImage(struct soap* soap, _wscn__RetrieveImageRequest* request,
                          _wscn__RetrieveImageResponse*) {
    const int rc = retrieve_check_job(soap, request);
    if (rc != 0) return rc;
    printf("%s Start\n", "__wscn__RetrieveImage");
    return soap_receiver_fault(soap, "Image retrieval not available", nullptr);
}
