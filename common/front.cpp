/*
 * Accepts HTTP connections on one poll thread and hands each complete request to a pool of request
 * threads. run() gathers bytes per connection and lets request_end() decide whether they form a
 * whole request, need more or must be refused. A whole request moves through ready_ to worker(),
 * which calls the handler without the lock and then closes the connection or returns it through
 * returned_ and the eventfd wake_fd_. A connection has one owner at a time, passed along as a
 * unique_ptr. lock_ guards the two queues and the counters, and held_ counts a connection from
 * accept until close_conn(), whichever thread has it.
 */
#include "common/front.hpp"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>


namespace kez::front {

using Clock = std::chrono::steady_clock;

namespace {

/* ------------------------------------------------------------------------------------------
 * Settings
 * ------------------------------------------------------------------------------------------ */

void limit_from_env(const char* name, int* value) {
    // The caller's value stays when the variable is unset, empty, not wholly a decimal number,
    // zero, negative or above 1000000000. "250" replaces it, while "250ms" does not, because the
    // text must end where strtol stops.
    const char* v = getenv(name);
    if (v == nullptr || *v == '\0') return;
    char* end = nullptr;
    errno = 0;
    const long n = strtol(v, &end, 10);
    if (errno == 0 && end != v && *end == '\0' && n > 0 && n <= 1000000000L) *value = int(n);
}

}  // namespace

// The key is the raw address bytes, not printable text, and leaves out the port, so that
// connections from one host share a key.
std::string address_key(const struct sockaddr_storage& peer) {
    if (peer.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const struct sockaddr_in*>(&peer);
        return std::string(reinterpret_cast<const char*>(&a->sin_addr), sizeof a->sin_addr);
    }
    if (peer.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const struct sockaddr_in6*>(&peer);
        // An IPv4 peer on a dual-stack socket shows up as a mapped IPv6 address. Taking its last 4
        // bytes gives the same key as the AF_INET branch, so the per-address bound counts that
        // peer once.
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr))
            return std::string(reinterpret_cast<const char*>(&a->sin6_addr) + 12, 4);
        return std::string(reinterpret_cast<const char*>(&a->sin6_addr), sizeof a->sin6_addr);
    }
    return std::string();
}

namespace {

/* ------------------------------------------------------------------------------------------
 * Where a request ends
 * ------------------------------------------------------------------------------------------ */

// Position just past the header's empty line, or npos.
std::size_t header_end(const std::string& d) {
    // Both line-ending styles are accepted and the earlier empty line wins, so that a "\n\n"
    // inside a body cannot move the end of a header closed by "\r\n\r\n" before it.
    const std::size_t crlf = d.find("\r\n\r\n");
    const std::size_t lf = d.find("\n\n");
    std::size_t end = std::string::npos;
    if (crlf != std::string::npos) end = crlf + 4;
    if (lf != std::string::npos && lf + 2 < end) end = lf + 2;
    return end;
}

// The value of a header line "name: value" (case-insensitive name), trimmed; false when absent.
bool header_value(const std::string& d, std::size_t end, const char* name, std::string* out) {
    const std::size_t n = strlen(name);
    // The search starts after the first newline, which leaves out the request line. The first
    // matching line wins when a header is repeated.
    std::size_t p = d.find('\n');
    while (p != std::string::npos && p + 1 < end) {
        const std::size_t line = p + 1;
        std::size_t eol = d.find('\n', line);
        if (eol == std::string::npos || eol > end) eol = end;
        // The length test comes first so that d[line + n] still lies inside this line. The colon
        // must follow the name directly, which also keeps a longer name with the same beginning
        // from matching.
        if (eol - line > n && strncasecmp(d.data() + line, name, n) == 0 && d[line + n] == ':') {
            std::size_t a = line + n + 1, z = eol;
            while (a < z && (d[a] == ' ' || d[a] == '\t')) ++a;
            while (z > a && (d[z - 1] == '\r' || d[z - 1] == ' ' || d[z - 1] == '\t')) --z;
            *out = d.substr(a, z - a);
            return true;
        }
        p = eol < end ? eol : std::string::npos;
    }
    return false;
}

// The longest line in d[0, n): the request line and the header lines as far as they came.
std::size_t longest_line(const std::string& d, std::size_t n) {
    std::size_t longest = 0, start = 0;
    for (;;) {
        const std::size_t eol = d.find('\n', start);
        // The last line may still be unfinished and counts with the bytes it has, so that a line
        // without an end is noticed while it grows. Lengths include the CR but not the LF: "GET /
        // HTTP/1.1\r\n" counts 15.
        if (eol == std::string::npos || eol >= n) return std::max(longest, n - std::min(start, n));
        longest = std::max(longest, eol - start);
        start = eol + 1;
    }
}

// End of a chunked body that starts at `from`: complete with the end (the chunks' bytes fed to
// `attributes`), need_more, bad or too_large.
RequestEnd::Kind chunked_end(const std::string& d, std::size_t from, std::size_t max_body,
                             std::size_t* end, AttributeCounter* attributes) {
    // The walk starts again from the first chunk on every call and leaves d unchanged, framing
    // included. For "5\r\nhello\r\n0\r\n\r\n" with from = 0, p goes to 3 (data), 10 (next size
    // line) and 13 (after the zero chunk's line), and *end becomes 15.
    std::size_t p = from;
    std::size_t body = 0;
    for (;;) {
        const std::size_t eol = d.find("\r\n", p);
        // A size line that has not ended after more than 64 bytes is refused instead of being
        // waited for.
        if (eol == std::string::npos) return d.size() - p > 64 ? RequestEnd::bad : RequestEnd::need_more;
        char* stop = nullptr;
        const std::string line = d.substr(p, eol - p);
        errno = 0;
        const unsigned long long size = strtoull(line.c_str(), &stop, 16);
        // The hex digits may be followed by a chunk extension after ';' or by a blank. No digits,
        // an overflowing number or other trailing text is bad.
        if (stop == line.c_str() || errno != 0 || (*stop != '\0' && *stop != ';' && *stop != ' '))
            return RequestEnd::bad;
        p = eol + 2;
        if (size == 0) {
            // Trailer lines, then the empty line.
            if (d.compare(p, 2, "\r\n") == 0) {
                *end = p + 2;
                return RequestEnd::complete;
            }
            const std::size_t t = d.find("\r\n\r\n", p);
            if (t == std::string::npos) return RequestEnd::need_more;
            *end = t + 4;
            return RequestEnd::complete;
        }
        // size is compared on its own first, so that the sum with body cannot wrap around for a
        // huge chunk size. The bound covers the chunks' data, without their framing.
        if (size > max_body || body + size > max_body) return RequestEnd::too_large;
        // A chunk is fed only once it and its closing CRLF are here. The check also keeps p within
        // d for the next round.
        if (d.size() < p + size + 2) return RequestEnd::need_more;
        attributes->feed(d.data() + p, std::size_t(size));
        body += size;
        p += size + 2;
    }
}

}  // namespace

// A variable that is set and valid overrides what the caller passed in. body_max and
// attributes_max are not read from the environment, and the thread count only when the caller
// allows it.
Limits limits_from_env(Limits l, bool threads_from_env) {
    limit_from_env("KEZ_HEADER_DEADLINE_MS", &l.header_ms);
    limit_from_env("KEZ_BODY_MIN_RATE", &l.body_rate);
    limit_from_env("KEZ_SEND_STALL_MS", &l.send_stall_ms);
    limit_from_env("KEZ_KEEPALIVE_IDLE_MS", &l.keepalive_idle_ms);
    limit_from_env("KEZ_MAX_CONNECTIONS", &l.max_connections);
    limit_from_env("KEZ_PER_ADDRESS_LIMIT", &l.per_address);
    if (threads_from_env) limit_from_env("KEZ_REQUEST_THREADS", &l.threads);
    return l;
}

// Works on the bytes from the start of the request and keeps no state between calls, so the caller
// may repeat it after every read. When complete, length covers the header and the body as sent;
// bytes after it belong to the next request.
RequestEnd request_end(const std::string& d, std::size_t max_body, int attributes_max) {
    RequestEnd r;
    const std::size_t end = header_end(d);
    // The limits are checked before asking whether the header is complete, so that a header
    // without an end is refused as soon as it passes them. The + 1 leaves room for the CR that
    // longest_line() counts.
    if (longest_line(d, end == std::string::npos ? d.size() : end) > kHeaderLineMax + 1 ||
        (end == std::string::npos ? d.size() : end) > kHeaderMax) {
        r.kind = RequestEnd::header_too_large;
        return r;
    }
    if (end == std::string::npos) return r;
    std::string v;
    r.expect_continue = header_value(d, end, "Expect", &v) && strcasecmp(v.c_str(), "100-continue") == 0;
    AttributeCounter attributes(attributes_max);
    // Chunked coding is looked at first and Content-Length is then ignored. The second header
    // counts only when Transfer-Encoding is absent or does not name chunked.
    if (header_value(d, end, "Transfer-Encoding", &v) && strcasestr(v.c_str(), "chunked") != nullptr) {
        std::size_t body_end = 0;
        r.kind = chunked_end(d, end, max_body, &body_end, &attributes);
        if (r.kind == RequestEnd::complete) r.length = body_end;
    } else if (header_value(d, end, "Content-Length", &v)) {
        char* stop = nullptr;
        errno = 0;
        const unsigned long long n = strtoull(v.c_str(), &stop, 10);
        // strtoull accepts a minus sign and wraps the value, hence the separate test for '-'. An
        // empty value stops at its first character and is bad too.
        if (stop == v.c_str() || *stop != '\0' || v[0] == '-') {
            r.kind = RequestEnd::bad;
            return r;
        }
        // A number too large for the type is reported as too large, not as malformed.
        if (errno != 0 || n > max_body) {
            r.kind = RequestEnd::too_large;
            return r;
        }
        // Set before the early return, because run() derives the body's deadline from it while the
        // body is still arriving.
        r.expected = std::size_t(n);
        r.length = end + r.expected;
        if (d.size() < r.length) return r;
        r.kind = RequestEnd::complete;
        attributes.feed(d.data() + end, r.expected);
    } else {
        r.kind = RequestEnd::complete;
        r.length = end;
    }
    // A body over the attribute limit ends up as bad, so the client gets a 400 and the handler
    // does not see the request.
    if (r.kind == RequestEnd::complete && !attributes.ok()) r.kind = RequestEnd::bad;
    return r;
}

/* ------------------------------------------------------------------------------------------
 * Attributes per element
 * ------------------------------------------------------------------------------------------ */

bool AttributeCounter::feed(const char* p, std::size_t n) {
    // A small scanner whose state lives in members, so that markup may be split at any byte
    // between two calls, as chunk boundaries do. Once the limit is passed, ok_ stays false and
    // further input is not read. In the switch, `continue` finishes the byte, while `break` passes
    // it on to the start-tag handling below.
    static const char kCdata[] = "[CDATA[";
    for (std::size_t i = 0; i < n && ok_; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        switch (state_) {
        case text:
            if (c == '<') state_ = open;
            continue;
        case open:
            if (c == '!') {
                state_ = bang;
            } else if (c == '/' || c == '?') {
                state_ = other_tag;
            } else if (c == '>') {
                state_ = text;
            } else {
                state_ = start_tag;
                // The count is per element, so it starts again with every start tag.
                tokens_ = 0;
                in_name_ = false;
                break;  // the byte is the start tag's first
            }
            continue;
        case bang:
            state_ = c == '-' ? bang_dash : c == '[' ? cdata_open : c == '>' ? text : other_tag;
            // One character of kCdata, the '[', is matched already when cdata_open is entered.
            match_ = 1;
            continue;
        case bang_dash:
            state_ = c == '-' ? comment : c == '>' ? text : other_tag;
            // The dashes that open a comment do not count towards its end: "<!-->" leaves it open
            // and "<!---->" closes it.
            match_ = 0;
            continue;
        case comment:  // to "-->"
            // match_ counts the dashes just before this byte and is capped at 2, so "--->" ends
            // the comment as well. The CDATA state does the same with ']'.
            if (c == '>' && match_ >= 2) state_ = text;
            else match_ = c == '-' ? std::min(match_ + 1, 2) : 0;
            continue;
        case cdata_open:
            if (c == static_cast<unsigned char>(kCdata[match_])) {
                if (++match_ == int(sizeof kCdata - 1)) {
                    state_ = cdata;
                    match_ = 0;
                }
            } else {
                state_ = c == '>' ? text : other_tag;
            }
            continue;
        case cdata:  // to "]]>"
            if (c == '>' && match_ >= 2) state_ = text;
            else match_ = c == ']' ? std::min(match_ + 1, 2) : 0;
            continue;
        case other_tag:  // end tags, declarations, processing instructions: no attributes
            if (c == '>') state_ = text;
            continue;
        case equals:  // a quoted value may follow, after blanks
            if (c <= ' ') continue;
            if (c == '"' || c == '\'') {
                quote_ = char(c);
                state_ = value;
                continue;
            }
            // An unquoted value goes back to the start-tag handling, where its first byte begins a
            // new token. `a=b` therefore counts as two.
            state_ = start_tag;
            break;
        case value:
            if (c == static_cast<unsigned char>(quote_)) {
                state_ = start_tag;
                // A name may follow the closing quote without a blank, as in `a='1'b='2'`, and
                // still counts as a new one.
                in_name_ = false;
            }
            continue;
        case start_tag:
            break;
        }
        // A byte of a start tag outside a value.
        if (c == '>') {
            state_ = text;
        } else if (c <= ' ' || c == '/') {
            in_name_ = false;
        } else if (c == '=') {
            in_name_ = false;
            state_ = equals;
        } else if (!in_name_) {
            in_name_ = true;
            // With max_ = 2, `<e a='1' b='2'>` gives the tokens e, a and b: 3, which is allowed. A
            // third attribute makes 4 and fails.
            if (++tokens_ > max_ + 1) ok_ = false;  // the element's own name is the first
        }
    }
    return ok_;
}

/* ------------------------------------------------------------------------------------------
 * Connections
 * ------------------------------------------------------------------------------------------ */

struct Front::Conn {
    // Holds the descriptor and the bytes read so far. The descriptor is closed explicitly, in
    // close_conn() or in the destructor for connections still queued.
    Request req;
    std::string key;           // peer address
    // What it limits changes with the state: the header's arrival, the body's arrival, the idle
    // time between requests, or the draining after a refusal.
    Clock::time_point deadline;
    bool header_seen = false;  // the body deadline is set
    bool continue_sent = false;
    bool idle = false;         // kept-alive, no byte of the next request yet
    bool closing = false;      // refused: what still comes is read and dropped until the end
    std::size_t dropped = 0;
};

namespace {

const char k400[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char k413[] = "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char k431[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// A refused connection is read from this long at most, and this much, before it is closed, so
// that the answer reaches a client still sending instead of being lost to a reset.
constexpr int kDrainMs = 2000;
constexpr std::size_t kDrainMax = 1 << 20;

}  // namespace

// Answers the connection with the refusal and half-closes it; the poll loop drops the rest.
bool Front::refuse(Conn& c, const char* answer) {
    // MSG_DONTWAIT keeps a client that does not read from holding up the poll thread. On failure
    // the caller drops the connection at once.
    if (::send(c.req.fd, answer, strlen(answer), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) return false;
    ::shutdown(c.req.fd, SHUT_WR);
    c.closing = true;
    // With closing set and the buffer empty, later bytes are counted in dropped and not parsed as
    // a request.
    c.req.data.clear();
    c.deadline = Clock::now() + std::chrono::milliseconds(kDrainMs);
    return true;
}

Front::Front(int listen_fd, const Limits& limits, Handler handler)
    : listen_fd_(listen_fd), limits_(limits), handler_(std::move(handler)) {
    // Without a thread nothing would empty ready_, and with a bound below 1 take_ready() would
    // pass over every request.
    if (limits_.threads < 1) limits_.threads = 1;
    if (limits_.per_address < 1) limits_.per_address = 1;
    // run() accepts until there is nothing left, so accept4 on this socket must return EAGAIN
    // instead of blocking.
    const int flags = fcntl(listen_fd_, F_GETFL);
    if (flags >= 0) fcntl(listen_fd_, F_SETFL, flags | O_NONBLOCK);
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    for (int i = 0; i < limits_.threads; ++i) threads_.emplace_back([this] { worker(); });
}

Front::~Front() {
    {
        std::lock_guard<std::mutex> g(lock_);
        // Set under the lock so that a worker between testing its condition and going to sleep
        // cannot miss the notification.
        stopping_ = true;
    }
    ready_changed_.notify_all();
    // Joining waits for handlers still running. After it no worker touches the queues, which are
    // then closed without the lock.
    for (auto& t : threads_) t.join();
    for (auto& c : ready_) ::close(c->req.fd);
    for (auto& c : returned_) ::close(c->req.fd);
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

Counts Front::counts() {
    std::lock_guard<std::mutex> g(lock_);
    // waiting_ is the number run() recorded on its last round and may lag a little; the other two
    // are current.
    return Counts{waiting_, int(ready_.size()), serving_};
}

void Front::close_conn(std::unique_ptr<Conn> c) {
    // The descriptor is closed before held_ goes down, so that a new connection is not let in
    // while the old one is still open. A negative descriptor is skipped, yet its place is given
    // back.
    if (c->req.fd >= 0) ::close(c->req.fd);
    std::lock_guard<std::mutex> g(lock_);
    --held_;
}

// A whole request goes to the request threads.
void Front::dispatch(std::unique_ptr<Conn> c) {
    {
        std::lock_guard<std::mutex> g(lock_);
        // held_ stays as it is: a queued or served connection still counts towards
        // max_connections.
        ready_.push_back(std::move(c));
    }
    ready_changed_.notify_all();
}

// The first waiting request whose address is below its bound (caller holds lock_).
bool Front::take_ready(std::unique_lock<std::mutex>&, std::unique_ptr<Conn>* out) {
    for (auto it = ready_.begin(); it != ready_.end(); ++it) {
        // Requests of an address at its bound are passed over, not waited for. With a bound of 2,
        // A being served twice and A, A, B queued, B is taken. The lookup inserts a zero entry for
        // a new address, but such a request is below the bound and is taken at once, so worker()
        // raises the entry and later erases it.
        if (serving_by_address_[(*it)->key] >= limits_.per_address) continue;
        *out = std::move(*it);
        ready_.erase(it);
        return true;
    }
    return false;
}

void Front::worker() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        std::unique_ptr<Conn> c;
        // stopping_ is tested first, so after a stop no further request is taken from the queue
        // and the destructor closes what is left there.
        ready_changed_.wait(lock, [&] { return stopping_ || take_ready(lock, &c); });
        if (stopping_ && !c) return;
        ++serving_;
        ++serving_by_address_[c->key];
        lock.unlock();

        Request& r = c->req;
        // Closing is the default: the handler has to set keep to retain the connection. next
        // starts at the request's end, where a following request would begin.
        r.keep = false;
        r.next = r.length;
        r.send_stall_ms = limits_.send_stall_ms;
        handler_(r);

        lock.lock();
        --serving_;
        // Erasing at zero limits the map to addresses with a request in service.
        if (--serving_by_address_[c->key] == 0) serving_by_address_.erase(c->key);
        lock.unlock();
        ready_changed_.notify_all();  // an address may be below its bound again
        if (r.fd >= 0 && r.keep) {
            give_back(std::move(c));
        } else {
            close_conn(std::move(c));
        }
        lock.lock();
    }
}

void Front::give_back(std::unique_ptr<Conn> c) {
    Request& r = c->req;
    // Only the consumed bytes go, since the client may have sent its next request already. With
    // 420 bytes held and next = 300, 120 remain, idle is false and the header deadline applies at
    // once.
    r.data.erase(0, std::min(r.next, r.data.size()));
    r.length = 0;
    c->header_seen = false;
    c->continue_sent = false;
    c->idle = r.data.empty();
    c->deadline = Clock::now() + std::chrono::milliseconds(c->idle ? limits_.keepalive_idle_ms
                                                                   : limits_.header_ms);
    {
        std::lock_guard<std::mutex> g(lock_);
        returned_.push_back(std::move(c));
    }
    const uint64_t one = 1;
    // Written after the push, so that the poll loop finds the connection when it wakes. Without it
    // the connection could lie in returned_ until some other event or the poll timeout.
    ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
    (void)ignored;
}

/* ------------------------------------------------------------------------------------------
 * The poll loop
 * ------------------------------------------------------------------------------------------ */

namespace {

// What reading a connection came to.
enum class Step { wait, whole, drop };

}  // namespace

// Loops until poll or accept fails in a way it does not tolerate, and returns that errno. conns
// belongs to this thread alone and needs no lock.
int Front::run() {
    std::vector<std::unique_ptr<Conn>> conns;
    std::vector<struct pollfd> fds;
    // Decides about a connection's bytes so far.
    auto advance = [&](Conn& c) -> Step {
        if (c.req.data.empty() || c.closing) return Step::wait;
        // The first byte of the next request ends the idle time and starts the header deadline.
        if (c.idle) {
            c.idle = false;
            c.deadline = Clock::now() + std::chrono::milliseconds(limits_.header_ms);
        }
        const RequestEnd e = request_end(c.req.data, limits_.body_max, limits_.attributes_max);
        switch (e.kind) {
        case RequestEnd::bad:
            return refuse(c, k400) ? Step::wait : Step::drop;
        case RequestEnd::too_large:
            return refuse(c, k413) ? Step::wait : Step::drop;
        case RequestEnd::header_too_large:
            return refuse(c, k431) ? Step::wait : Step::drop;
        case RequestEnd::need_more:
            // header_seen lets this happen once per request; otherwise every arriving piece of the
            // body would push the deadline back.
            if (!c.header_seen && header_end(c.req.data) != std::string::npos) {
                c.header_seen = true;
                // The body may take its length at the minimum rate beyond the header deadline.
                const long long ms = (long long)e.expected * 1000 / limits_.body_rate;
                // For 1000000 expected bytes and a body_rate of 50000, ms is 20000, added to
                // header_ms and counted from now.
                c.deadline = Clock::now() + std::chrono::milliseconds(limits_.header_ms + ms);
                // Reached only while the body is incomplete, so a client that sent it along with
                // the header gets no interim answer.
                if (e.expect_continue && !c.continue_sent) {
                    static const char k100[] = "HTTP/1.1 100 Continue\r\n\r\n";
                    c.continue_sent = true;
                    if (::send(c.req.fd, k100, sizeof k100 - 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
                        return Step::drop;
                }
            }
            return Step::wait;
        case RequestEnd::complete:
            c.req.length = e.length;
            return Step::whole;
        }
        return Step::drop;
    };

    for (;;) {
        // Kept connections back from the request threads.
        {
            std::vector<std::unique_ptr<Conn>> back;
            {
                std::lock_guard<std::mutex> g(lock_);
                back.swap(returned_);
            }
            for (auto& c : back) {
                // A kept connection may already hold a whole request in its buffer. poll would not
                // report those bytes again, so they are examined here before waiting.
                const Step s = advance(*c);
                if (s == Step::whole) dispatch(std::move(c));
                else if (s == Step::drop) close_conn(std::move(c));
                else conns.push_back(std::move(c));
            }
        }
        int held;
        {
            std::lock_guard<std::mutex> g(lock_);
            waiting_ = int(conns.size());
            held = held_;
        }
        const bool accepting = held < limits_.max_connections;

        fds.clear();
        // The positions matter: entry 0 is the wake-up, entry 1 the listener, and conns[i] is
        // found at fds[i + 2] below.
        fds.push_back({wake_fd_, POLLIN, 0});
        // poll ignores a negative descriptor. At the bound, new connections thus wait in the
        // backlog without waking the loop over and over.
        fds.push_back({accepting ? listen_fd_ : -1, POLLIN, 0});
        Clock::time_point next = Clock::now() + std::chrono::seconds(60);
        for (auto& c : conns) {
            fds.push_back({c->req.fd, POLLIN, 0});
            next = std::min(next, c->deadline);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        // The cast cuts off fractions, so a deadline 0.4 ms away gives 0; the added 1 keeps the
        // loop from spinning until it passes. A deadline already past also waits 1 ms at most.
        const int rc = ::poll(fds.data(), fds.size(), int(std::max<long long>(0, wait.count()) + 1));
        if (rc < 0 && errno != EINTR) return errno;

        if (fds[0].revents & POLLIN) {
            uint64_t n;
            // Reading resets the eventfd's counter, which would otherwise make every later poll
            // return at once.
            ssize_t ignored = ::read(wake_fd_, &n, sizeof n);
            (void)ignored;
        }

        // Read what arrived; hand on whole requests, drop the dead and the late.
        const Clock::time_point now = Clock::now();
        std::vector<std::unique_ptr<Conn>> still;
        still.reserve(conns.size());
        for (std::size_t i = 0; i < conns.size(); ++i) {
            std::unique_ptr<Conn> c = std::move(conns[i]);
            Step s = Step::wait;
            if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[16384];
                // One read of at most 16 KiB per connection and round, so a fast sender cannot
                // keep the others waiting. What is left makes the next poll return immediately.
                const ssize_t n = ::recv(c->req.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0 && c->closing) {
                    c->dropped += std::size_t(n);
                    if (c->dropped > kDrainMax) s = Step::drop;
                } else if (n > 0) {
                    c->req.data.append(buf, std::size_t(n));
                    s = advance(*c);
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    // The peer has closed its side or the socket failed; an unfinished request
                    // goes with it.
                    s = Step::drop;
                }
            }
            // Only a connection still waiting can be late. A request completed by this very read
            // is served even if its deadline has just passed.
            if (s == Step::wait && now >= c->deadline) s = Step::drop;
            if (s == Step::whole) dispatch(std::move(c));
            else if (s == Step::drop) close_conn(std::move(c));
            else still.push_back(std::move(c));
        }
        conns.swap(still);

        // New connections, as many as the bound lets in.
        if (accepting && (fds[1].revents & POLLIN)) {
            for (;;) {
                {
                    std::lock_guard<std::mutex> g(lock_);
                    // Checked again before every accept, since this loop raises held_ itself.
                    // Request threads only lower it, so the bound still holds when the lock is
                    // released.
                    if (held_ >= limits_.max_connections) break;
                }
                auto c = std::make_unique<Conn>();
                c->req.peer_len = sizeof c->req.peer;
                const int fd = ::accept4(listen_fd_, reinterpret_cast<struct sockaddr*>(&c->req.peer),
                                         &c->req.peer_len, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    // These errors concern one connection or just mean the backlog is empty. The
                    // round ends, and poll reports the listener again if more are waiting.
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ||
                        errno == ECONNABORTED || errno == EPROTO)
                        break;
                    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                        // Out of descriptors: the connection stays in the backlog until one is free.
                        fprintf(stderr, "front: accept: %s\n", strerror(errno));
                        break;
                    }
                    return errno;
                }
                c->req.fd = fd;
                c->key = address_key(c->req.peer);
                // A new connection is not idle: it must deliver its header within header_ms even
                // if it sends nothing at first.
                c->deadline = Clock::now() + std::chrono::milliseconds(limits_.header_ms);
                {
                    std::lock_guard<std::mutex> g(lock_);
                    ++held_;
                }
                conns.push_back(std::move(c));
            }
        }
    }
}

}  // namespace kez::front
