// The texts of the event notifications the service posts to a subscriber: one-line SOAP 1.2
// envelopes with the WS-Addressing header of the event. Every value that came from a request
// (addresses, job names) is XML-escaped where it goes in.
#pragma once

#include <string>

namespace wsdscan {

// The wsa:To of an event: "http://" + host + ":" + port + path (host as written in a URL, an
// IPv6 literal in brackets).
std::string event_to_address(const std::string& url_host, int port, const std::string& path);

// What every event message carries in its header.
struct EventHeader {
    std::string to;          // the subscriber's address (unescaped)
    std::string message_id;  // "uuid:..." of this message
};

std::string event_job_status(const EventHeader& h, int job_id, const char* job_state,
                             int scans_completed);

std::string event_job_end_state(const EventHeader& h, int job_id, const char* completed_state,
                                const char* reason, const std::string& job_name,
                                const std::string& user_name, int scans_completed);

std::string event_scanner_status_summary(const EventHeader& h, const char* scanner_state,
                                         const char* reason);

}  // namespace wsdscan
