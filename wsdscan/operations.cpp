// The dispatch table and the serve function of every request-reply operation.
#include "wsdscan/operations.hpp"

#include "wsdscan/dispatch.hpp"
#include "wsdscan/retrieve_image.hpp"

using wsdscan::OperationBinding;
using wsdscan::serve_operation;

#define WSCN_ACTION(name) WSDSCAN_NS_WSCN "/" name

namespace wsdscan {

// In the order the body element is compared.
const Operation kOperations[] = {
    {"wscn:CreateScanJobRequest", soap_serve___wscn__CreateScanJob},
    {"wscn:RetrieveImageRequest", soap_serve___wscn__RetrieveImage},
    {"wscn:CancelJobRequest", soap_serve___wscn__CancelJob},
    {"wscn:ValidateScanTicketRequest", soap_serve___wscn__ValidateScanTicket},
    {"wscn:GetScannerElementsRequest", soap_serve___wscn__GetScannerElements},
    {"wscn:GetJobElementsRequest", soap_serve___wscn__GetJobElements},
    {"wscn:GetActiveJobsRequest", soap_serve___wscn__GetActiveJobs},
    {"wscn:GetJobHistoryRequest", soap_serve___wscn__GetJobHistory},
    {"wse:Subscribe", soap_serve___wse__Subscribe},
    {"wse:Unsubscribe", soap_serve___wse__UnSubscribe},
};
const int kOperationCount = int(sizeof kOperations / sizeof kOperations[0]);

}  // namespace wsdscan

int soap_serve___wscn__CreateScanJob(struct soap* soap) {
    static const OperationBinding<_wscn__CreateScanJobRequest, _wscn__CreateScanJobResponse> b = {
        "wscn:CreateScanJobRequest", "wscn:CreateScanJobResponse",
        WSCN_ACTION("CreateScanJobResponse"), soap_default__wscn__CreateScanJobRequest,
        soap_get__wscn__CreateScanJobRequest, __wscn__CreateScanJob,
        soap_default__wscn__CreateScanJobResponse, soap_serialize__wscn__CreateScanJobResponse,
        soap_put__wscn__CreateScanJobResponse, KEZ_Events_After_CreateScanJob};
    return serve_operation(soap, b);
}

int soap_serve___wscn__RetrieveImage(struct soap* soap) {
    static const OperationBinding<_wscn__RetrieveImageRequest, _wscn__RetrieveImageResponse> b = {
        "wscn:RetrieveImageRequest", "wscn:RetrieveImageResponse",
        WSCN_ACTION("RetrieveImageResponse"), soap_default__wscn__RetrieveImageRequest,
        soap_get__wscn__RetrieveImageRequest, __wscn__RetrieveImage,
        soap_default__wscn__RetrieveImageResponse, soap_serialize__wscn__RetrieveImageResponse,
        soap_put__wscn__RetrieveImageResponse, nullptr};
    const int rc = serve_operation(soap, b);
    retrieve_image_finish(soap);
    return rc;
}

int soap_serve___wscn__CancelJob(struct soap* soap) {
    static const OperationBinding<_wscn__CancelJobRequest, _wscn__CancelJobResponse> b = {
        "wscn:CancelJobRequest", "wscn:CancelJobResponse", WSCN_ACTION("CancelJobResponse"),
        soap_default__wscn__CancelJobRequest, soap_get__wscn__CancelJobRequest, __wscn__CancelJob,
        soap_default__wscn__CancelJobResponse, soap_serialize__wscn__CancelJobResponse,
        soap_put__wscn__CancelJobResponse, KEZ_Events_After_CancelJob};
    return serve_operation(soap, b);
}

int soap_serve___wscn__ValidateScanTicket(struct soap* soap) {
    static const OperationBinding<_wscn__ValidateScanTicketRequest,
                                  _wscn__ValidateScanTicketResponse>
        b = {"wscn:ValidateScanTicketRequest", "wscn:ValidateScanTicketResponse",
             WSCN_ACTION("ValidateScanTicketResponse"),
             soap_default__wscn__ValidateScanTicketRequest,
             soap_get__wscn__ValidateScanTicketRequest, __wscn__ValidateScanTicket,
             soap_default__wscn__ValidateScanTicketResponse,
             soap_serialize__wscn__ValidateScanTicketResponse,
             soap_put__wscn__ValidateScanTicketResponse, nullptr};
    return serve_operation(soap, b);
}

int soap_serve___wscn__GetScannerElements(struct soap* soap) {
    static const OperationBinding<_wscn__GetScannerElementsRequest,
                                  _wscn__GetScannerElementsResponse>
        b = {"wscn:GetScannerElementsRequest", "wscn:GetScannerElementsResponse",
             WSCN_ACTION("GetScannerElementsResponse"),
             soap_default__wscn__GetScannerElementsRequest,
             soap_get__wscn__GetScannerElementsRequest, __wscn__GetScannerElements,
             soap_default__wscn__GetScannerElementsResponse,
             soap_serialize__wscn__GetScannerElementsResponse,
             soap_put__wscn__GetScannerElementsResponse, nullptr};
    return serve_operation(soap, b);
}

int soap_serve___wscn__GetJobElements(struct soap* soap) {
    static const OperationBinding<_wscn__GetJobElementsRequest, _wscn__GetJobElementsResponse> b =
        {"wscn:GetJobElementsRequest", "wscn:GetJobElementsResponse",
         WSCN_ACTION("GetJobElementsResponse"), soap_default__wscn__GetJobElementsRequest,
         soap_get__wscn__GetJobElementsRequest, __wscn__GetJobElements,
         soap_default__wscn__GetJobElementsResponse, soap_serialize__wscn__GetJobElementsResponse,
         soap_put__wscn__GetJobElementsResponse, nullptr};
    return serve_operation(soap, b);
}

int soap_serve___wscn__GetActiveJobs(struct soap* soap) {
    static const OperationBinding<_wscn__GetActiveJobsRequest, _wscn__GetActiveJobsResponse> b = {
        "wscn:GetActiveJobsRequest", "wscn:GetActiveJobsResponse",
        WSCN_ACTION("GetActiveJobsResponse"), soap_default__wscn__GetActiveJobsRequest,
        soap_get__wscn__GetActiveJobsRequest, __wscn__GetActiveJobs,
        soap_default__wscn__GetActiveJobsResponse, soap_serialize__wscn__GetActiveJobsResponse,
        soap_put__wscn__GetActiveJobsResponse, nullptr};
    return serve_operation(soap, b);
}

int soap_serve___wscn__GetJobHistory(struct soap* soap) {
    static const OperationBinding<_wscn__GetJobHistoryRequest, _wscn__GetJobHistoryResponse> b = {
        "wscn:GetJobHistoryRequest", "wscn:GetJobHistoryResponse",
        WSCN_ACTION("GetJobHistoryResponse"), soap_default__wscn__GetJobHistoryRequest,
        soap_get__wscn__GetJobHistoryRequest, __wscn__GetJobHistory,
        soap_default__wscn__GetJobHistoryResponse, soap_serialize__wscn__GetJobHistoryResponse,
        soap_put__wscn__GetJobHistoryResponse, nullptr};
    return serve_operation(soap, b);
}
