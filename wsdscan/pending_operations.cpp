// Operations this build does not serve yet: each answers a SOAP fault, so clients see a clear
// refusal. An operation's real implementation replaces its entry here.
#include "wsdscan/dispatch.hpp"
#include "wsdscan/operations.hpp"

namespace {

int pending_fault(struct soap* soap) {
    return soap_receiver_fault(soap, "Operation not available", nullptr);
}

}  // namespace

int __wscn__CancelJob(struct soap* soap, _wscn__CancelJobRequest*, _wscn__CancelJobResponse*) {
    return pending_fault(soap);
}
int __wscn__GetScannerElements(struct soap* soap, _wscn__GetScannerElementsRequest*,
                               _wscn__GetScannerElementsResponse*) {
    return pending_fault(soap);
}
int __wscn__GetJobElements(struct soap* soap, _wscn__GetJobElementsRequest*,
                           _wscn__GetJobElementsResponse*) {
    return pending_fault(soap);
}
int __wscn__GetActiveJobs(struct soap* soap, _wscn__GetActiveJobsRequest*,
                          _wscn__GetActiveJobsResponse*) {
    return pending_fault(soap);
}
int __wscn__GetJobHistory(struct soap* soap, _wscn__GetJobHistoryRequest*,
                          _wscn__GetJobHistoryResponse*) {
    return pending_fault(soap);
}
int __wse__Subscribe(struct soap* soap, _wse__Subscribe*, _wse__SubscribeResponse*) {
    return pending_fault(soap);
}
int __wse__UnSubscribe(struct soap* soap, _wse__Unsubscribe*) { return pending_fault(soap); }

int soap_serve___wse__Subscribe(struct soap* soap) {
    static const wsdscan::OperationBinding<_wse__Subscribe, _wse__SubscribeResponse> b = {
        "wse:Subscribe", "wse:SubscribeResponse", WSDSCAN_NS_WSE "/SubscribeResponse",
        soap_default__wse__Subscribe, soap_get__wse__Subscribe, __wse__Subscribe,
        soap_default__wse__SubscribeResponse, soap_serialize__wse__SubscribeResponse,
        soap_put__wse__SubscribeResponse, nullptr};
    return wsdscan::serve_operation(soap, b);
}

int soap_serve___wse__UnSubscribe(struct soap* soap) {
    _wse__Unsubscribe request;
    soap_default__wse__Unsubscribe(soap, &request);
    if (soap_get__wse__Unsubscribe(soap, &request, "wse:Unsubscribe", nullptr) == nullptr ||
        soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return soap->error;
    return __wse__UnSubscribe(soap, &request);
}

void KEZ_Events_After_CreateScanJob(struct soap*) {}
void KEZ_Events_After_CancelJob(struct soap*) {}
