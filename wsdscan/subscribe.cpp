// Subscribe and Unsubscribe, and the events the job operations raise after their replies.
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/kvcc/kvcc.h"
#include "soapH.h"
#include "wsdscan/dispatch.hpp"
#include "wsdscan/eventing.hpp"
#include "wsdscan/job_table.hpp"
#include "wsdscan/operations.hpp"
#include "wsdscan/wsdscan_state.hpp"

using namespace wsdscan;

namespace {

#define WSDSCAN_FAULT_EVENT_SOURCE "wse:EventSourceUnableToProcess"
#define WSDSCAN_FAULT_NO_SUBSCRIPTION "wsa:DestinationUnreachable"

// Longest texts kept from a request, in characters without the terminating NUL. The char buffers
// below are declared one larger for that NUL.
constexpr std::size_t kRequestToMax = 255;
constexpr std::size_t kNotifyToMax = 191;
constexpr std::size_t kUnsubscribeFromMax = 127;

// The NotifyTo address of the request: the parsed Delivery element, else the raw-text search.
std::string subscribe_notify_to(struct soap* soap, const _wse__Subscribe* request) {
    // Each level of the parsed tree can be null, so every pointer is tested before the next is
    // followed.
    const wse__DeliveryType* d = request->Delivery;
    if (d != nullptr && d->NotifyTo != nullptr && d->NotifyTo->Address != nullptr)
        return std::string(d->NotifyTo->Address).substr(0, kNotifyToMax);
    // Starts as an empty string, so a search that stores nothing gives an empty address, which
    // notify_to_check then judges like any other.
    char found[kNotifyToMax + 1] = "";
    KEZ_Find_NotifyTo(soap, found, sizeof found);
    return found;
}

// The job an event concerns.
JobEventInfo event_job(int id) {
    // g_job_lock is a plain std::mutex, so a caller must not already hold it. The info is returned
    // by value and the lock is free again before any event is sent.
    std::lock_guard<std::mutex> hold(g_job_lock);
    return job_event_info(id);
}

}  // namespace

// Returns 0 with the reply filled, or 5 once the fault has been set. The address is judged before
// subscription_add runs, so a refused request leaves no subscription behind.
int __wse__Subscribe(struct soap* soap, _wse__Subscribe* request, _wse__SubscribeResponse* reply) {
    printf("soap_get__wse__Subscribe Start\n");
    const std::string to = soap->header != nullptr && soap->header->wsa__To != nullptr
                               ? std::string(soap->header->wsa__To).substr(0, kRequestToMax)
                               : std::string();
    const std::string notify_to = subscribe_notify_to(soap, request);
    struct sockaddr_storage peer;
    socklen_t peer_len = sizeof peer;
    // Zeroed so that notify_to_check never sees indeterminate bytes. If getpeername fails, a
    // length of 0 tells it that there is no peer address.
    memset(&peer, 0, sizeof peer);
    if (getpeername(soap->socket, reinterpret_cast<struct sockaddr*>(&peer), &peer_len) != 0)
        peer_len = 0;
    NotifyTarget target;
    // A null result means the address was accepted and target can be used. Otherwise the result is
    // the reason, which goes to both the log and the fault.
    const char* why = notify_to_check(notify_to, reinterpret_cast<struct sockaddr*>(&peer),
                                      peer_len, &target);
    if (why != nullptr) {
        printf("Subscribe refused: %s ('%s')\n", why, notify_to.c_str());
        soap_sender_fault_subcode(soap, WSDSCAN_FAULT_EVENT_SOURCE, why, nullptr);
        return 5;
    }
    const SubscribeFilter f = subscribe_filter_of(
        request->Filter != nullptr ? request->Filter->__mixed : nullptr);
    const std::string id = subscription_add(target, f.flags);
    printf("Subscribe: %s for %s%s flags %#x\n", id.c_str(), target.url_host.c_str(),
           target.dest.path.c_str(), f.flags);

    // The manager text is a temporary string that dies with this statement, so the reply needs a
    // copy in the soap context.
    reply->SubscriptionManager = soap_strdup(soap, subscription_manager_text(to, id).c_str());
    reply->Expires = request->Expires;
    // The filter also decides which extra element the reply carries. For any other value of
    // f.reply, __any is left as it was.
    if (f.reply == SubscribeReply::ScanAvailable) {
        std::vector<std::string> contexts;
        // A destination without a ClientContext adds an empty string, so the list keeps one entry
        // per destination, in request order.
        if (const wscn__ScanDestinationsType* d = request->wscn__ScanDestinations)
            for (int i = 0; i < d->__sizeScanDestination; ++i)
                contexts.push_back(d->ScanDestination[i].ClientContext != nullptr
                                       ? d->ScanDestination[i].ClientContext
                                       : "");
        reply->__any = soap_strdup(soap, destination_responses_text(contexts).c_str());
    } else if (f.reply == SubscribeReply::StatusSummaryDestination) {
        reply->__any = soap_strdup(soap, kStatusSummaryDestinationResponses);
    }
    return 0;
}

// Ends the subscription the request's wse:Identifier header names; an Unsubscribe that names no
// subscription of ours is refused and ends nothing.
int __wse__UnSubscribe(struct soap* soap, _wse__Unsubscribe*) {
    const char* id = soap->header != nullptr ? soap->header->wse__Identifier : nullptr;
    // subscription_remove both looks up and ends the subscription. The null test comes first, so a
    // request without the identifier never reaches it.
    if (id == nullptr || !subscription_remove(id)) {
        printf("Unsubscribe: no subscription '%s'\n", id != nullptr ? id : "");
        soap_sender_fault_subcode(soap, WSDSCAN_FAULT_NO_SUBSCRIPTION,
                                  "No subscription with this identifier exists.", nullptr);
        return 5;
    }
    printf("Unsubscribe: %s ended\n", id);
    return 0;
}

// The binding is built once and names the elements, the reply action and the functions for
// reading, handling and writing. serve_operation does the rest.
int soap_serve___wse__Subscribe(struct soap* soap) {
    static const OperationBinding<_wse__Subscribe, _wse__SubscribeResponse> b = {
        "wse:Subscribe", "wse:SubscribeResponse", WSDSCAN_NS_WSE "/SubscribeResponse",
        soap_default__wse__Subscribe, soap_get__wse__Subscribe, __wse__Subscribe,
        soap_default__wse__SubscribeResponse, soap_serialize__wse__SubscribeResponse,
        soap_put__wse__SubscribeResponse, nullptr};
    return serve_operation(soap, b);
}

// Served by hand instead of through serve_operation, because the success reply has a header but no
// body element.
int soap_serve___wse__UnSubscribe(struct soap* soap) {
    printf("soap_serve___wse__UnSubscribe Start\n");
    _wse__Unsubscribe request;
    soap_default__wse__Unsubscribe(soap, &request);
    // The message is read through to its end before the handler runs, so a truncated or malformed
    // request ends no subscription.
    if (soap_get__wse__Unsubscribe(soap, &request, "wse:Unsubscribe", nullptr) == nullptr ||
        soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return soap->error;
    soap->error = __wse__UnSubscribe(soap, &request);
    if (soap->error) return soap->error;
    char from[kUnsubscribeFromMax + 1] = "";
    // The search returns 0 when it finds an address. Otherwise the reply header gets null in place
    // of an empty text.
    const bool found = KEZ_Find_Unsubcribe_From(soap, from, sizeof from) == 0;
    reply_header_set(soap, found ? from : nullptr, WSDSCAN_NS_WSE "/UnsubscribeResponse");
    return reply_send<_wse__Unsubscribe>(soap, nullptr, nullptr, nullptr, nullptr);
}

void KEZ_Events_After_CreateScanJob(struct soap*) {
    if (subscription_count() == 0) return;  // nobody to tell, no status inquiry
    int id;
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        // Only the id is copied under the lock. It must be released before event_job, which takes
        // the same non-recursive mutex, and the status inquiry does not hold up other users of
        // g_job.
        id = g_job.id;
    }
    ScannerStatus status;
    memset(&status, 0, sizeof status);
    const bool have = kvcc_inqury_status(g_command_fd, &status) == 0;
    if (have) {
        printf("Sub_ScannerStatusSummaryEvent dwLastErr = %#x\n", unsigned(status.dwLastErr));
        printf("Sub_ScannerStatusSummaryEvent wFWInfo = %#x\n", unsigned(status.wFWInfo));
    }
    // A failed inquiry does not drop the events: they are raised with a null status.
    events_after_create_scan_job(event_job(id), have ? &status : nullptr);
}

void KEZ_Events_After_CancelJob(struct soap* soap) {
    const Connection* c = static_cast<const Connection*>(soap->user);
    // The job comes from the connection, not from g_job, which may already describe another job.
    // An event_job_id of 0 means there is nothing to report.
    if (c == nullptr || c->event_job_id == 0 || subscription_count() == 0) return;
    events_after_cancel_job(event_job(c->event_job_id));
}
