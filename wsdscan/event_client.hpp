// Delivery of event notifications to subscribers: an HTTP POST over a plain TCP connection to the
// subscriber's event port, sent by one delivery thread in the order the events were raised. The
// request threads only queue, so a slow or vanished subscriber never holds up a reply; a
// subscriber that does not answer costs the delivery thread at most the short timeouts below.
#pragma once

#include <sys/socket.h>

#include <string>

namespace wsdscan {

// The port subscribers listen on for events (kez::port makes it overridable).
constexpr int kEventPort = 5357;
// Timeouts of one delivery: connect, then the send and the one receive each.
constexpr int kEventConnectTimeoutMs = 1000;
constexpr int kEventIoTimeoutMs = 2000;
// Events waiting for the delivery thread; past this, new events are dropped (and traced).
constexpr int kEventQueueMax = 64;
// The largest event text sent; larger texts are refused rather than cut.
constexpr std::size_t kEventTextMax = 16384;

// Where one event goes: the subscriber's socket address (port included), the Host header text
// and the request path (already checked to be a plain URI path).
struct EventDestination {
    struct sockaddr_storage addr;
    socklen_t addr_len = 0;
    std::string host_header;  // "a.b.c.d:port" or "[v6]:port"
    std::string path;
};

// The HTTP request of one event, or "" when the path is not a plain URI path, a header text
// holds a control character or the text is too large.
std::string event_http_request(const EventDestination& dest, const std::string& text);

// Sends one event now, on the calling thread: 0 when the request went out (the answer is only
// traced), -1 when the connection or the send failed.
int event_send_now(const EventDestination& dest, const std::string& text);

// Queues one event for the delivery thread (started on first use). False when the queue is
// full or the request cannot be built; the event is then lost, as an undeliverable one is.
bool event_queue(const EventDestination& dest, const std::string& text);

// Waits until every queued event has been handled or timeout_ms has passed; true when idle.
bool event_queue_wait_idle(int timeout_ms);

// True when `path` may stand in an HTTP request line: "/" followed by URI path and query
// characters (unreserved, sub-delimiters, ":", "@", "/", "?", and "%" with two hex digits).
bool uri_path_is_plain(const std::string& path);

}  // namespace wsdscan
