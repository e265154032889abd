#include "wsdscan/eventing.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "common/front.hpp"
#include "common/identity.hpp"
#include "common/paths.hpp"
#include "common/xml_text.hpp"
#include "wsdscan/event_messages.hpp"
#include "wsdscan/scanner_status.hpp"
#include "wsdscan/wsdscan_state.hpp"

namespace wsdscan {

using kez::xml_escape;

namespace {

#define WSCN_EVENT(name) "http://schemas.microsoft.com/windows/2006/08/wdp/scan/" name

const unsigned kAllJobEvents = kEventJobEndState | kEventJobStatus | kEventScannerStatusSummary;

// Filter text -> flags and reply, compared exactly.
struct FilterRow {
    const char* text;
    SubscribeFilter filter;
};
const FilterRow kFilters[] = {
    {WSCN_EVENT("ScanAvailableEvent"), {0, SubscribeReply::ScanAvailable}},
    {WSCN_EVENT("ScannerStatusSummaryEvent"), {0, SubscribeReply::StatusSummaryDestination}},
    {WSCN_EVENT("ScannerStatusConditionEvent"), {0, SubscribeReply::None}},
    {WSCN_EVENT("ScannerStatusConditionClearedEvent"), {0, SubscribeReply::None}},
    {WSCN_EVENT("ScannerElementsChangeEvent"), {0, SubscribeReply::None}},
    {WSCN_EVENT("JobStatusEvent"), {kEventJobStatus, SubscribeReply::None}},
    {WSCN_EVENT("JobEndStateEvent"), {kEventJobEndState, SubscribeReply::None}},
    {WSCN_EVENT("ScannerElementsChangeEvent") " " WSCN_EVENT("ScannerStatusSummaryEvent") " "
     WSCN_EVENT("ScannerStatusConditionEvent") " " WSCN_EVENT("ScannerStatusConditionClearedEvent")
     " " WSCN_EVENT("JobStatusEvent") " " WSCN_EVENT("JobEndStateEvent"),
     {kAllJobEvents, SubscribeReply::None}},
};



// One event for one subscriber: a new MessageID, the text, queued for delivery.
using EventBuilder = std::string (*)(const EventHeader&, const void*);

void raise(unsigned flag, const void* arg, EventBuilder build) {
    std::vector<NotifyTarget> targets;
    {
        EventingState& s = *g_eventing;
        std::lock_guard<std::mutex> l(s.lock);
        for (const Subscription& sub : s.subscriptions)
            if (sub.flags & flag) targets.push_back(sub.target);
    }
    for (const NotifyTarget& t : targets) {
        char message_id[KEZ_URN_UUID_TEXT_SIZE];
        generate_uuid(message_id);
        const EventHeader h = {event_to_address(t.url_host, kEventPort, t.dest.path), message_id};
        event_queue(t.dest, build(h, arg));
    }
}

struct JobStatusArg {
    const JobEventInfo* job;
    const char* state;
};
std::string build_job_status(const EventHeader& h, const void* p) {
    const JobStatusArg* a = static_cast<const JobStatusArg*>(p);
    return event_job_status(h, a->job->job_id, a->state, a->job->scans_completed);
}
void raise_job_status(const JobEventInfo& job, const char* state) {
    const JobStatusArg a = {&job, state};
    raise(kEventJobStatus, &a, build_job_status);
}

struct JobEndArg {
    const JobEventInfo* job;
    const char* state;
    const char* reason;
};
std::string build_job_end(const EventHeader& h, const void* p) {
    const JobEndArg* a = static_cast<const JobEndArg*>(p);
    const std::string& name = a->job->job_name.empty() ? "Default Job" : a->job->job_name;
    const std::string& user =
        a->job->user_name.empty() ? "Default User Name" : a->job->user_name;
    return event_job_end_state(h, a->job->job_id, a->state, a->reason, name, user,
                               a->job->scans_completed);
}

// Claims the end event of the job: true the first time for a job, false after.
bool claim_job_end(int job_id) {
    EventingState& s = *g_eventing;
    std::lock_guard<std::mutex> l(s.lock);
    if (s.ended_job == job_id) return false;
    s.ended_job = job_id;
    return true;
}

std::string build_summary(const EventHeader& h, const void* p) {
    const ScannerStatus* st = static_cast<const ScannerStatus*>(p);
    const ScannerSummaryView v = scanner_summary_view(*st);
    return event_scanner_status_summary(h, v.state, v.reason);
}

// The address the peer socket names, as IPv4 when it is an IPv4-mapped IPv6 address.
bool peer_matches(const struct sockaddr* peer, socklen_t len, int family, const void* addr) {
    if (peer == nullptr) return false;
    if (peer->sa_family == AF_INET && len >= socklen_t(sizeof(sockaddr_in))) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(peer);
        return family == AF_INET && memcmp(&in->sin_addr, addr, 4) == 0;
    }
    if (peer->sa_family == AF_INET6 && len >= socklen_t(sizeof(sockaddr_in6))) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(peer);
        if (family == AF_INET6) return memcmp(&in6->sin6_addr, addr, 16) == 0;
        return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) &&
               memcmp(in6->sin6_addr.s6_addr + 12, addr, 4) == 0;
    }
    return false;
}

}  // namespace

SubscribeFilter subscribe_filter_of(const char* filter_text) {
    printf("wse__SubscribeRequest->Filter->__mixed = '%s' \n", filter_text ? filter_text : "");
    if (filter_text != nullptr)
        for (const FilterRow& row : kFilters)
            if (strcmp(filter_text, row.text) == 0) return row.filter;
    printf("Subscribe => defult !\n");
    return {0, SubscribeReply::None};
}

const char* notify_to_check(const std::string& address, const struct sockaddr* peer,
                            socklen_t peer_len, NotifyTarget* out) {
    static const char kPort[] = ":5357";
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return "NotifyTo is not an http address";
    std::size_t at = scheme + 3;
    std::string literal;
    int family;
    if (at < address.size() && address[at] == '[') {
        const std::size_t close = address.find(']', at);
        if (close == std::string::npos) return "NotifyTo host is not an address";
        literal = address.substr(at + 1, close - at - 1);
        const std::size_t zone = literal.find('%');
        if (zone != std::string::npos) literal.resize(zone);
        family = AF_INET6;
        at = close + 1;
    } else {
        const std::size_t colon = address.find(':', at);
        if (colon == std::string::npos) return "NotifyTo names no event port";
        literal = address.substr(at, colon - at);
        family = AF_INET;
        at = colon;
    }
    unsigned char bytes[16];
    if (inet_pton(family, literal.c_str(), bytes) != 1) return "NotifyTo host is not an address";
    if (address.compare(at, sizeof kPort - 1, kPort) != 0) return "NotifyTo names no event port";
    const std::string path = address.substr(at + sizeof kPort - 1);
    if (!uri_path_is_plain(path)) return "NotifyTo path is not a plain URI path";
    if (!peer_matches(peer, peer_len, family, bytes))
        return "NotifyTo host is not the subscribing host";

    char text[INET6_ADDRSTRLEN];
    inet_ntop(family, bytes, text, sizeof text);
    const int port = kez::port(kEventPort);
    NotifyTarget t;
    memset(&t.dest.addr, 0, sizeof t.dest.addr);
    if (family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&t.dest.addr);
        in->sin_family = AF_INET;
        in->sin_port = htons(uint16_t(port));
        memcpy(&in->sin_addr, bytes, 4);
        t.dest.addr_len = sizeof *in;
        t.url_host = text;
    } else {
        // The peer's own address keeps the scope of the interface the Subscribe came in on.
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&t.dest.addr);
        memcpy(in6, peer, sizeof *in6);
        in6->sin6_port = htons(uint16_t(port));
        t.dest.addr_len = sizeof *in6;
        t.url_host = std::string("[") + text + "]";
    }
    t.dest.host_header = t.url_host + ":" + std::to_string(port);
    t.dest.path = path;
    *out = t;
    return nullptr;
}

std::string subscription_add(const NotifyTarget& target, unsigned flags) {
    char uuid[KEZ_UUID_TEXT_SIZE];
    make_uuid(uuid);
    Subscription sub;
    sub.identifier = std::string("urn:uuid:") + uuid;
    sub.target = target;
    sub.flags = flags;
    sub.host = kez::front::address_key(target.dest.addr);
    EventingState& s = *g_eventing;
    std::lock_guard<std::mutex> l(s.lock);
    sub.serial = s.next_serial++;
    // The oldest of this host's, and the oldest of all.
    auto own = s.subscriptions.end(), oldest = s.subscriptions.end();
    int held = 0;
    for (auto it = s.subscriptions.begin(); it != s.subscriptions.end(); ++it) {
        if (oldest == s.subscriptions.end() || it->serial < oldest->serial) oldest = it;
        if (it->host != sub.host) continue;
        ++held;
        if (own == s.subscriptions.end() || it->serial < own->serial) own = it;
    }
    if (held >= kSubscriptionsPerHost) {
        printf("Subscribe: host holds %d, its %s replaced\n", held, own->identifier.c_str());
        *own = sub;
    } else if (s.subscriptions.size() >= std::size_t(kMaxSubscriptions)) {
        printf("Subscribe: table full, %s replaced\n", oldest->identifier.c_str());
        *oldest = sub;
    } else {
        s.subscriptions.push_back(sub);
    }
    return sub.identifier;
}

bool subscription_remove(const std::string& identifier) {
    EventingState& s = *g_eventing;
    std::lock_guard<std::mutex> l(s.lock);
    for (auto it = s.subscriptions.begin(); it != s.subscriptions.end(); ++it)
        if (it->identifier == identifier) {
            s.subscriptions.erase(it);
            return true;
        }
    return false;
}

int subscription_count() {
    EventingState& s = *g_eventing;
    std::lock_guard<std::mutex> l(s.lock);
    return int(s.subscriptions.size());
}

void subscriptions_clear() {
    EventingState& s = *g_eventing;
    std::lock_guard<std::mutex> l(s.lock);
    s.subscriptions.clear();
    s.ended_job = 0;
}

std::string subscription_manager_text(const std::string& to, const std::string& identifier) {
    return "<addressing:Address>" + xml_escape(to) +
           "</addressing:Address><addressing:ReferenceProperties><UNS1:ServiceIdentifier>uri:scan"
           "</UNS1:ServiceIdentifier><wse:Identifier>" +
           xml_escape(identifier) + "</wse:Identifier></addressing:ReferenceProperties>";
}

const char kStatusSummaryDestinationResponses[] =
    "<wscn:DestinationResponses><wscn:DestinationResponse><wscn:ClientContext>Scan"
    "</wscn:ClientContext></wscn:DestinationResponse></wscn:DestinationResponses>";

std::string destination_responses_text(const std::vector<std::string>& client_contexts) {
    static const char kOpen[] = "<wscn:DestinationResponses>";
    static const char kClose[] = "</wscn:DestinationResponses>";
    std::string s = kOpen;
    for (const std::string& context : client_contexts) {
        char token[KEZ_URN_UUID_TEXT_SIZE];
        generate_uuid(token);
        const std::string entry = "<wscn:DestinationResponse><wscn:ClientContext>" +
                                  xml_escape(context) +
                                  "</wscn:ClientContext><wscn:DestinationToken>" + token +
                                  "</wscn:DestinationToken></wscn:DestinationResponse>";
        if (s.size() + entry.size() + sizeof kClose - 1 > kDestinationResponsesMax) break;
        s += entry;
    }
    return s + kClose;
}

void events_job_opened(int job_id) {
    EventingState& s = *g_eventing;
    std::lock_guard<std::mutex> l(s.lock);
    if (s.ended_job == job_id) s.ended_job = 0;
}

void events_after_create_scan_job(const JobEventInfo& job, const ScannerStatus* status) {
    ScannerStatus zero;
    memset(&zero, 0, sizeof zero);
    raise(kEventScannerStatusSummary, status != nullptr ? status : &zero, build_summary);
    raise_job_status(job, "Started");
}

void events_after_cancel_job(const JobEventInfo& job) {
    raise_job_status(job, "Terminating");
    if (!claim_job_end(job.job_id)) return;
    const JobEndArg a = {&job, "Canceled", "None"};
    raise(kEventJobEndState, &a, build_job_end);
    raise_job_status(job, "Canceled");
}

void events_side_delivered(const JobEventInfo& job) { raise_job_status(job, "Processing"); }

void events_job_ended(const JobEventInfo& job, const char* state, const char* reason) {
    if (!claim_job_end(job.job_id)) return;
    const JobEndArg a = {&job, state, reason};
    raise(kEventJobEndState, &a, build_job_end);
    raise_job_status(job, state);
}

}  // namespace wsdscan
