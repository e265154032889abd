// kez_webhost: the embedded web server stand-in. Listens on port 8080 (KEZ_PORT_8080), loads the
// handler library, hands it the scanner-control handle and the USB interrupt routine, and maps
// each HTTP resource to the library's exports (routes.cpp).
//
// Connections are served by a pool of epoll threads, not a thread each, with a bound on all
// connections and on those of one address; on top of the idle time-out every request has a
// deadline for its header and body (the connection front's settings), so silent or trickling
// connections cannot take the server from normal clients.
#include <microhttpd.h>
#include <signal.h>
#include <unistd.h>

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "admin_realm.h"
#include "common/front.hpp"
#include "common/paths.hpp"
#include "handler_library.hpp"
#include "platform/kvcc/kvcc.h"
#include "routes.hpp"

namespace {

using namespace kez::web;

// Bodies above this size are refused rather than buffered.
constexpr size_t max_body = 1 << 20;

std::atomic<bool> stop_requested{false};

struct Connection {
    std::string body;
    bool too_large = false;
};

/* ------------------------------------------------------------------------------------------
 * Request deadlines
 * ------------------------------------------------------------------------------------------ */

using Clock = std::chrono::steady_clock;

// Every open connection with the time by which its current request must have arrived whole.
// A connection past its deadline is shut down; the server then closes it as a peer gone.
class Deadlines {
public:
    explicit Deadlines(const kez::front::Limits &limits) : limits_(limits) {}

    // A new connection: its first request header must come within the header deadline.
    void started(MHD_Connection *c)
    {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (!info)
            return;
        std::lock_guard<std::mutex> g(lock_);
        entries_[c] = Entry{info->connect_fd, Clock::now() + ms(limits_.header_ms)};
    }
    // The header is in: the body may take its announced length at the minimum rate.
    void header_done(MHD_Connection *c, unsigned long long body_length)
    {
        set(c, Clock::now() + ms(limits_.header_ms + (long long)(body_length * 1000 / limits_.body_rate)));
    }
    // The request is whole: the answer has no deadline here (the idle time-out watches it).
    void request_done(MHD_Connection *c) { set(c, Clock::time_point::max()); }
    // The answer went: a kept connection waits for its next request at most the keep-alive time.
    void answered(MHD_Connection *c) { set(c, Clock::now() + ms(limits_.keepalive_idle_ms)); }
    void closed(MHD_Connection *c)
    {
        std::lock_guard<std::mutex> g(lock_);
        entries_.erase(c);
    }

    void start()
    {
        thread_ = std::thread([this] { watch(); });
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    struct Entry {
        int fd;
        Clock::time_point deadline;
    };
    static std::chrono::milliseconds ms(long long n) { return std::chrono::milliseconds(n); }
    static constexpr long long kUnreadGraceMs = 1000;

    void set(MHD_Connection *c, Clock::time_point deadline)
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = entries_.find(c);
        if (it != entries_.end())
            it->second.deadline = deadline;
    }
    // Shuts down the late ones. Under the lock, so the server cannot have closed the descriptor
    // (it reports the close first) and its number cannot name another connection.
    void watch()
    {
        std::unique_lock<std::mutex> lock(lock_);
        while (!stopping_) {
            wake_.wait_for(lock, std::chrono::milliseconds(200));
            const Clock::time_point now = Clock::now();
            for (auto &e : entries_)
                if (now >= e.second.deadline) {
                    // Bytes the client sent still wait unread: the server is the late one (all its
                    // threads busy), not the client. The client is judged again once they are read.
                    int unread = 0;
                    if (ioctl(e.second.fd, FIONREAD, &unread) == 0 && unread > 0) {
                        e.second.deadline = now + ms(kUnreadGraceMs);
                        continue;
                    }
                    shutdown(e.second.fd, SHUT_RDWR);
                    e.second.deadline = Clock::time_point::max();
                }
        }
    }

    kez::front::Limits limits_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::unordered_map<MHD_Connection *, Entry> entries_;
    std::thread thread_;
    bool stopping_ = false;
};

Deadlines *deadlines = nullptr;

void on_connection(void *, struct MHD_Connection *connection, void **, enum MHD_ConnectionNotificationCode code)
{
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        deadlines->started(connection);
    else
        deadlines->closed(connection);
}

// The library's scanner-control descriptors, connected again (under their numbers) when the
// device program has restarted since the last request.
void revive_scanner_sockets()
{
    kvcc_revive(scanner_sockets().command);
    kvcc_revive(scanner_sockets().image);
}

// The USB interrupt routine the library sends its 8-byte packets through. No computer is
// connected by USB here: the packet is traced.
int usb_interrupt(unsigned char *packet, int count, int)
{
    std::printf("usb interrupt:");
    for (int i = 0; packet && i < 8 * (count > 0 ? count : 1); ++i)
        std::printf(" %02X", packet[i]);
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

// Streamed bodies: MHD pulls them through these two callbacks (on the connection's own thread).
struct StreamCall {
    std::shared_ptr<BodyStream> stream;
    struct MHD_Connection *connection;
};

// Aborts the connection with a reset. A body that cannot be completed must not end as one that
// did: for an HTTP/1.0 client the body ends with the connection, and the server's orderly close
// would read as its end. Disconnecting the socket sends the reset at once, before the server
// closes it.
void reset_connection(struct MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info)
        return;
    const struct linger abort_at_close{1, 0};
    setsockopt(info->connect_fd, SOL_SOCKET, SO_LINGER, &abort_at_close, sizeof abort_at_close);
    struct sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    connect(info->connect_fd, &unspecified, sizeof unspecified);
}

ssize_t stream_read(void *cls, uint64_t, char *buffer, size_t max)
{
    auto *call = static_cast<StreamCall *>(cls);
    ssize_t n = call->stream->read(buffer, max);
    if (n == 0)
        return MHD_CONTENT_READER_END_OF_STREAM;
    if (n < 0) {
        reset_connection(call->connection);
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    return n;
}

void stream_free(void *cls)
{
    delete static_cast<StreamCall *>(cls);
}

// no_store: a document holding a secret, which no cache along the way may keep.
MHD_Result send(struct MHD_Connection *connection, const Response &r, bool close = false, bool no_store = false)
{
    struct MHD_Response *response;
    if (r.stream)
        response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 64 * 1024, stream_read,
                                                     new StreamCall{r.stream, connection}, stream_free);
    else
        response = MHD_create_response_from_buffer(r.body.size(), (void *)r.body.data(), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    if (!r.content_type.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.content_type.c_str());
    if (!r.location.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_LOCATION, r.location.c_str());
    if (!r.etag.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, r.etag.c_str());
    if (close)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    if (no_store)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_Result rc = MHD_queue_response(connection, (unsigned)r.status, response);
    MHD_destroy_response(response);
    return rc;
}

/* ------------------------------------------------------------------------------------------
 * The administrator's check: HTTP Digest (MD5, qop auth) against the HA1 of the password file,
 * never Basic, so the password never crosses the network in the clear.
 * ------------------------------------------------------------------------------------------ */

// Nonces older than this are answered stale, and the client asks again.
constexpr unsigned nonce_timeout_s = 300;
char digest_opaque[33];

// 0: the request may go on; otherwise the challenge (or the refusal) has been queued.
bool administrator_refused(struct MHD_Connection *connection, const HandlerLibrary &library, MHD_Result *queued)
{
    auto has_password = reinterpret_cast<int (*)()>(library.symbol("DAVU_AdminHasSetPassword"));
    if (has_password && !has_password())
        return false;
    unsigned char ha1[16];
    int verdict = MHD_NO;
    if (administrator_digest(ha1))
        verdict = MHD_digest_auth_check_digest2(connection, KEZ_ADMIN_REALM, KEZ_ADMIN_USER, ha1, sizeof ha1,
                                                nonce_timeout_s, MHD_DIGEST_ALG_MD5);
    explicit_bzero(ha1, sizeof ha1);
    if (verdict == MHD_YES)
        return false;
    const char body[] = "administrator password required\n";
    struct MHD_Response *response =
        MHD_create_response_from_buffer(sizeof body - 1, (void *)body, MHD_RESPMEM_PERSISTENT);
    *queued = MHD_NO;
    if (response) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
        *queued = MHD_queue_auth_fail_response2(connection, KEZ_ADMIN_REALM, digest_opaque, response,
                                                verdict == MHD_INVALID_NONCE ? MHD_YES : MHD_NO,
                                                MHD_DIGEST_ALG_MD5);
        MHD_destroy_response(response);
    }
    return true;
}

// Bytes from /dev/urandom; false when it cannot give them all.
bool random_bytes(unsigned char *out, size_t n)
{
    FILE *f = std::fopen("/dev/urandom", "rb");
    bool ok = f && std::fread(out, 1, n, f) == n;
    if (f)
        std::fclose(f);
    return ok;
}

MHD_Result on_request(void *cls, struct MHD_Connection *connection, const char *url, const char *method,
                      const char *, const char *upload_data, size_t *upload_data_size, void **con_cls)
{
    auto *library = static_cast<HandlerLibrary *>(cls);
    auto *state = static_cast<Connection *>(*con_cls);
    if (!state) {
        *con_cls = new Connection;
        const char *length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH);
        // Two framings of one body: a proxy in front may have read the other one, so what
        // follows could be a request smuggled past it. This server version lets the chunking
        // win silently; the request is refused and the connection closed instead.
        if (length && MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
            std::printf("kez_webhost: %s %s with Content-Length and Transfer-Encoding refused\n", method, url);
            return send(connection, Response{400, "text/plain", "ambiguous request length\n", ""}, true);
        }
        deadlines->header_done(connection, length ? std::strtoull(length, nullptr, 10) : 0);
        return MHD_YES;
    }
    if (*upload_data_size) {
        if (state->body.size() + *upload_data_size > max_body)
            state->too_large = true;
        else
            state->body.append(upload_data, *upload_data_size);
        *upload_data_size = 0;
        return MHD_YES;
    }
    deadlines->request_done(connection);
    if (state->too_large)
        return send(connection, Response{413, "text/plain", "request body too large\n", ""});

    revive_scanner_sockets();

    Request request;
    request.method = method;
    request.path = url;
    request.body = std::move(state->body);
    if (const char *host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST))
        request.host = host;
    if (const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        request.peer = peer_address(info->client_addr);
    // The query as key=value pairs joined by '&', values as the server decoded them.
    MHD_get_connection_values(
        connection, MHD_GET_ARGUMENT_KIND,
        [](void *cls, enum MHD_ValueKind, const char *key, const char *value) -> MHD_Result {
            std::string &query = *static_cast<std::string *>(cls);
            if (!query.empty())
                query += '&';
            query += key ? key : "";
            query += '=';
            query += value ? value : "";
            return MHD_YES;
        },
        &request.query);
    const Route *route = find_route(request);
    MHD_Result queued;
    if (needs_administrator(request, route) && administrator_refused(connection, *library, &queued)) {
        std::printf("kez_webhost: %s %s -> 401\n", method, url);
        return queued;
    }
    Response response = route ? route->adapter(*library, *route, request) : Response{404, "text/plain", "not found\n"};
    std::printf("kez_webhost: %s %s -> %d\n", method, url, response.status);
    return send(connection, response, false, route && route->secret);
}

void on_completed(void *, struct MHD_Connection *connection, void **con_cls, enum MHD_RequestTerminationCode)
{
    deadlines->answered(connection);
    delete static_cast<Connection *>(*con_cls);
    *con_cls = nullptr;
}

void on_signal(int)
{
    stop_requested = true;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string library_path = KEZ_DAVUPARSER_PATH;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--library"))
            library_path = argv[++i];

    setvbuf(stdout, nullptr, _IOLBF, 0);
    HandlerLibrary library;
    if (!library.open(library_path)) {
        std::fprintf(stderr, "kez_webhost: cannot load %s: %s\n", library_path.c_str(), library.error().c_str());
        return 1;
    }
    auto init = reinterpret_cast<int (*)(int)>(library.symbol("DAVU_Init"));
    auto set_usb = reinterpret_cast<int (*)(int (*)(unsigned char *, int, int))>(library.symbol("DAVU_SetUSBIntrCB"));
    if (!init || !set_usb) {
        std::fprintf(stderr, "kez_webhost: %s lacks DAVU_Init or DAVU_SetUSBIntrCB\n", library_path.c_str());
        return 1;
    }
    // The main device program starts first; without it the handlers get no scanner-control handle.
    int kvc = kvcc_connect(KVCC_CMD_SOCKET);
    if (kvc < 0)
        std::fprintf(stderr, "kez_webhost: no scanner-control connection (%s)\n", KVCC_CMD_SOCKET);
    init(kvc);
    set_usb(usb_interrupt);
    // The eSCL receive thread reads block records on a connection of its own.
    scanner_sockets().command = kvc;
    scanner_sockets().image = kvcc_connect(KVCC_IMG_SOCKET);
    if (scanner_sockets().image < 0)
        std::fprintf(stderr, "kez_webhost: no image connection (%s)\n", KVCC_IMG_SOCKET);

    kez::front::Limits defaults;
    defaults.threads = 16;            // epoll threads of the pool
    defaults.max_connections = 2048;  // beyond it the excess waits in the listen backlog
    // Connections of one address: a quarter of the bound, so that a computer sending a burst
    // of requests is served while one host alone can never take the service from the others.
    defaults.per_address = 512;
    const kez::front::Limits limits = kez::front::limits_from_env(defaults);
    Deadlines request_deadlines(limits);
    deadlines = &request_deadlines;
    request_deadlines.start();

    // The server's nonces are made from this random seed; the opaque value is random too.
    unsigned char nonce_seed[32];
    unsigned char opaque[16];
    if (!random_bytes(nonce_seed, sizeof nonce_seed) || !random_bytes(opaque, sizeof opaque)) {
        std::fprintf(stderr, "kez_webhost: /dev/urandom unreadable\n");
        return 1;
    }
    for (size_t i = 0; i < sizeof opaque; ++i)
        std::snprintf(digest_opaque + 2 * i, 3, "%02x", opaque[i]);

    int port = kez::port(8080);
    // IPv6 and IPv4 on one socket where the host has IPv6, else IPv4 alone.
    struct MHD_Daemon *daemon = nullptr;
    for (unsigned family : {(unsigned)MHD_USE_DUAL_STACK, 0u}) {
        daemon = MHD_start_daemon(
            MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG | family, (uint16_t)port, nullptr, nullptr, on_request,
            &library, MHD_OPTION_NOTIFY_COMPLETED, on_completed, nullptr, MHD_OPTION_NOTIFY_CONNECTION, on_connection,
            nullptr, MHD_OPTION_THREAD_POOL_SIZE, (unsigned)limits.threads, MHD_OPTION_CONNECTION_LIMIT,
            (unsigned)limits.max_connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, (unsigned)limits.per_address,
            MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u, MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_DIGEST_AUTH_RANDOM, sizeof nonce_seed, nonce_seed,
            MHD_OPTION_NONCE_NC_SIZE, 4096u, MHD_OPTION_END);
        if (daemon)
            break;
    }
    if (!daemon) {
        std::fprintf(stderr, "kez_webhost: cannot listen on port %d\n", port);
        return 1;
    }
    std::printf("kez_webhost: listening on port %d\n", port);

    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    while (!stop_requested)
        pause();
    MHD_stop_daemon(daemon);
    request_deadlines.stop();
    // The library's detached scan threads may still run: leave without running its destructors.
    std::fflush(stdout);
    std::_Exit(0);
}
