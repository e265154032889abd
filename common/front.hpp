// The connection front of the TCP services: one poll loop holds every connection while its
// request arrives, with a deadline to the end of the request header and a minimum rate for the
// body; only a whole request goes to one of a bounded pool of request threads. A silent, half-sent
// or trickling connection costs a descriptor and a few bytes, never a thread, and one peer
// address holds at most a few request threads, so one host cannot take the service from the
// others. Past the connection bound the listener is not accepted from: the excess waits in the
// listen backlog instead of being accepted and closed.
//
// What no real request of the service does is refused here, before any parser sees it: a header
// line longer than the runtime reads (431), a body announced or sent beyond the service's bound
// (413), broken framing and an element with more attributes than any real document has (400).
// Each gets its answer and the connection is closed.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kez::front {

// The bounds of one service. Each can be set at start by the environment variable named beside
// it (tests shorten them); the defaults are the device's.
struct Limits {
    int header_ms = 5000;           // KEZ_HEADER_DEADLINE_MS: connection to end of header
    int body_rate = 4096;           // KEZ_BODY_MIN_RATE: bytes per second a body arrives at least
    int send_stall_ms = 10000;      // KEZ_SEND_STALL_MS: a peer that takes nothing this long goes
    int keepalive_idle_ms = 30000;  // KEZ_KEEPALIVE_IDLE_MS: a kept connection's wait for its next
    int max_connections = 1024;     // KEZ_MAX_CONNECTIONS: held at once (waiting and served)
    int per_address = 8;            // KEZ_PER_ADDRESS_LIMIT: request threads one address holds
    int threads = 32;               // request threads (KEZ_REQUEST_THREADS where the service allows)
    // Set by each service from its own request bound (not from the environment).
    std::size_t body_max = 1 << 20;  // largest request body
    int attributes_max = 64;         // attributes of one element
};

// The longest header line the gSOAP runtime reads (its SOAP_HDRLEN buffer): a longer one is
// refused with 431 instead of the runtime's 500.
constexpr std::size_t kHeaderLineMax = 8192 - 1;

// The limits with every variable that is set (a positive integer) in place of its default.
Limits limits_from_env(Limits defaults, bool threads_from_env = true);

// The address part of a peer (an IPv4-mapped IPv6 address taken as the IPv4 address), as bytes:
// what identifies one host to the per-address bounds; "" for other families.
std::string address_key(const struct sockaddr_storage& peer);

// The largest request header the front waits for; a longer one is refused with 431.
constexpr std::size_t kHeaderMax = 64 * 1024;

// One whole request, handed to a request thread.
struct Request {
    int fd = -1;  // non-blocking; the front closes it unless the handler sets fd to -1
    struct sockaddr_storage peer {};
    socklen_t peer_len = 0;
    std::string data;         // what came of the connection: this request, then maybe the next
    std::size_t length = 0;   // bytes of data that are this request
    int send_stall_ms = 10000;
    // Set by the handler: the connection stays open for its next request, which starts at
    // data[next] (the handler sets next to what it consumed; by default the end of the request).
    bool keep = false;
    std::size_t next = 0;
};

using Handler = std::function<void(Request&)>;

// What the front holds now, for logs and tests.
struct Counts {
    int waiting = 0;  // connections whose request is still arriving
    int queued = 0;   // whole requests waiting for a request thread
    int serving = 0;  // requests being served
};

class Front {
public:
    // Serves the listening socket (made non-blocking here) with `limits`; `handler` runs on the
    // request threads.
    Front(int listen_fd, const Limits& limits, Handler handler);
    ~Front();
    Front(const Front&) = delete;
    Front& operator=(const Front&) = delete;

    // The poll loop, in the calling thread; returns when accepting fails with an error other than
    // running out of descriptors or a peer gone before it was accepted (the errno).
    int run();
    Counts counts();

    struct Conn;

private:
    void worker();
    void give_back(std::unique_ptr<Conn> c);
    bool take_ready(std::unique_lock<std::mutex>& lock, std::unique_ptr<Conn>* out);
    void dispatch(std::unique_ptr<Conn> c);
    void close_conn(std::unique_ptr<Conn> c);
    bool refuse(Conn& c, const char* answer);

    int listen_fd_;
    Limits limits_;
    Handler handler_;
    int wake_fd_ = -1;

    std::mutex lock_;
    std::condition_variable ready_changed_;
    std::deque<std::unique_ptr<Conn>> ready_;     // whole requests for the request threads
    std::vector<std::unique_ptr<Conn>> returned_;  // kept connections back from the threads
    std::map<std::string, int> serving_by_address_;
    int serving_ = 0;
    int held_ = 0;  // every connection the front owns, in whatever stage
    int waiting_ = 0;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// Where a request ends, from its header, and whether it is one to refuse. Exposed for the tests.
struct RequestEnd {
    enum Kind {
        need_more,
        complete,
        bad,               // broken framing or too many attributes in an element: 400
        too_large,         // body beyond the bound: 413
        header_too_large,  // a header line or the whole header beyond the bounds: 431
    } kind = need_more;
    std::size_t length = 0;    // header and body (complete)
    std::size_t expected = 0;  // body bytes announced (Content-Length), 0 when chunked or none
    bool expect_continue = false;
};
RequestEnd request_end(const std::string& data, std::size_t max_body, int attributes_max);

// Counts the attributes of each start tag of an XML text fed to it in pieces (a body as it
// arrives, or its chunks). It over-counts rather than under-counts: any run of name characters
// inside a start tag outside a quoted value is taken for an attribute, so that no spelling the
// runtime might read as attributes slips past. Comments and CDATA sections are skipped.
class AttributeCounter {
public:
    explicit AttributeCounter(int max) : max_(max) {}
    // False once some element had more than the bound.
    bool feed(const char* p, std::size_t n);
    bool ok() const { return ok_; }

private:
    enum State { text, open, bang, bang_dash, comment, cdata_open, cdata, other_tag, start_tag,
                 equals, value };
    int max_;
    bool ok_ = true;
    State state_ = text;
    int tokens_ = 0;        // name runs in the current start tag (its own name included)
    bool in_name_ = false;  // the last byte was part of a name run
    char quote_ = 0;
    int match_ = 0;         // progress through "[CDATA[", "-->" or "]]>"
};

}  // namespace kez::front
