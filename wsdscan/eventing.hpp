// WS-Eventing on the scan service: the subscription table, the checks on a Subscribe's NotifyTo
// address, the filters a subscription may name, the literal parts of the SubscribeResponse, and
// the events raised at the moments of a job's life.
//
// Every subscription has an identifier of its own ("urn:uuid:" and a new UUID), returned in the
// SubscriptionManager reference; Unsubscribe must name it. Events go only to the host that sent
// the Subscribe, at its event port.
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

#include "common/kez_records.h"
#include "wsdscan/event_client.hpp"

namespace wsdscan {

// The events a subscription asks for.
enum EventFlag : unsigned {
    kEventJobStatus = 1u << 0,
    kEventJobEndState = 1u << 1,
    kEventScannerStatusSummary = 1u << 2,
};

// Subscriptions one host holds: its next Subscribe replaces its own oldest, so that one host
// subscribing again and again never pushes out another's.
constexpr int kSubscriptionsPerHost = 2;
// Subscriptions kept at once; a Subscribe of a new host beyond this replaces the oldest, so that
// computers that went away without Unsubscribe never lock others out (subscriptions do not
// expire).
constexpr int kMaxSubscriptions = 32;

// What the SubscribeResponse carries besides the manager reference and Expires.
enum class SubscribeReply { None, ScanAvailable, StatusSummaryDestination };

struct SubscribeFilter {
    unsigned flags;
    SubscribeReply reply;
};

// The flags and reply of a filter text (compared exactly with the WS-Scan event action URIs).
SubscribeFilter subscribe_filter_of(const char* filter_text);

// A checked NotifyTo address: the host as written in a URL and where events go.
struct NotifyTarget {
    std::string url_host;  // "a.b.c.d" or "[v6]", normalised
    EventDestination dest;
};

// Checks a NotifyTo address: "http://" host ":5357" path, where host is an IPv4 address or a
// bracketed IPv6 literal equal to `peer` (the address the Subscribe came from) and path is a
// plain URI path. Null when accepted (out filled), else the reason for refusing it.
const char* notify_to_check(const std::string& address, const struct sockaddr* peer,
                            socklen_t peer_len, NotifyTarget* out);

// Adds a subscription and returns its identifier. The host is the one events go to, which is the
// subscribing host (notify_to_check).
std::string subscription_add(const NotifyTarget& target, unsigned flags);
// Ends the subscription with this identifier; false when there is none.
bool subscription_remove(const std::string& identifier);
int subscription_count();
void subscriptions_clear();

// The content of wse:SubscriptionManager: the request's To address and the identifier, escaped.
std::string subscription_manager_text(const std::string& to, const std::string& identifier);

// The DestinationResponses of a ScanAvailableEvent subscription: one entry per client context,
// each with a new "uuid:" token; at most kDestinationResponsesMax characters (entries beyond are
// left out).
constexpr std::size_t kDestinationResponsesMax = 8191;
std::string destination_responses_text(const std::vector<std::string>& client_contexts);
extern const char kStatusSummaryDestinationResponses[];

// What an event says about the job it concerns.
struct JobEventInfo {
    int job_id = 0;
    int scans_completed = 0;
    std::string job_name;
    std::string user_name;
};

// A new job took this id: its end is still to be reported. Called by CreateScanJob before its
// reply, whether anybody is subscribed or not.
void events_job_opened(int job_id);
// After the CreateScanJob reply: the scanner status summary (from `status`, zeroed when the
// inquiry failed) and JobStatus Started.
void events_after_create_scan_job(const JobEventInfo& job, const ScannerStatus* status);
// After the CancelJob reply: JobStatus Terminating, the job's end (Canceled), JobStatus Canceled.
void events_after_cancel_job(const JobEventInfo& job);
// A side delivered: JobStatus Processing with the sides so far.
void events_side_delivered(const JobEventInfo& job);
// The job ended (state and reason texts): JobEndState and JobStatus with the final state, once
// per job; a second end of the same job (a cancel already reported) sends nothing.
void events_job_ended(const JobEventInfo& job, const char* state, const char* reason);

}  // namespace wsdscan
