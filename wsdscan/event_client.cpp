#include "wsdscan/event_client.hpp"

#include "wsdscan/wsdscan_state.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace wsdscan {

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_path_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return strchr("-._~!$&'()*+,;=:@/?", c) != nullptr && c != '\0';
}

bool has_control(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// Closes its descriptor on every path.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Connects with at most kEventConnectTimeoutMs of waiting; 0 when connected.
int connect_bounded(int fd, const EventDestination& dest) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
    if (connect(fd, reinterpret_cast<const struct sockaddr*>(&dest.addr), dest.addr_len) != 0) {
        if (errno != EINPROGRESS) return -1;
        struct pollfd p = {fd, POLLOUT, 0};
        int rc;
        do rc = poll(&p, 1, kEventConnectTimeoutMs);
        while (rc < 0 && errno == EINTR);
        if (rc <= 0) return -1;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return -1;
    }
    if (fcntl(fd, F_SETFL, flags) < 0) return -1;
    struct timeval tv = {kEventIoTimeoutMs / 1000, (kEventIoTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return 0;
}




int send_request(const EventDestination& dest, const std::string& request);

void delivery_thread() {
    EventQueue& q = *g_event_queue;
    std::unique_lock<std::mutex> l(q.lock);
    for (;;) {
        q.wake.wait(l, [&] { return !q.items.empty(); });
        QueuedEvent p = std::move(q.items.front());
        q.items.pop_front();
        q.sending = true;
        l.unlock();
        send_request(p.dest, p.request);
        l.lock();
        q.sending = false;
        if (q.items.empty()) q.idle.notify_all();
    }
}

int send_request(const EventDestination& dest, const std::string& request) {
    const int family = dest.addr.ss_family;
    Socket s(socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.fd() < 0) {
        printf(family == AF_INET6 ? "Can't create IPV6 TCP socket\n"
                                  : "Can't create IPV4 TCP socket\n");
        return -1;
    }
    if (connect_bounded(s.fd(), dest) != 0) {
        printf(family == AF_INET6 ? "IPV6 Could not connect\n" : "IPV4 Could not connect\n");
        return -1;
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = send(s.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            printf("Can't send query\n");
            return -1;
        }
        sent += std::size_t(n);
    }
    char answer[1024 + 1];
    const ssize_t n = recv(s.fd(), answer, sizeof answer - 1, 0);
    if (n < 0) {
        printf("Error receiving data\n");
    } else {
        answer[n] = '\0';
        const char* eol = strchr(answer, '\r');
        printf("send_WSE answer: %.*s\n", int(eol ? eol - answer : n), answer);
    }
    return 0;
}

}  // namespace

bool uri_path_is_plain(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '%') {
            if (i + 2 >= path.size() || !is_hex(path[i + 1]) || !is_hex(path[i + 2])) return false;
            i += 2;
        } else if (!is_path_char(c)) {
            return false;
        }
    }
    return true;
}

std::string event_http_request(const EventDestination& dest, const std::string& text) {
    if (!uri_path_is_plain(dest.path) || dest.host_header.empty() ||
        has_control(dest.host_header) || text.size() > kEventTextMax)
        return std::string();
    std::string r;
    r.reserve(200 + dest.path.size() + dest.host_header.size() + text.size());
    r += "POST " + dest.path + " HTTP/1.1\r\n";
    r += "Host: " + dest.host_header + "\r\n";
    r += "Content-Type: application/soap+xml\r\n";
    r += "Content-Length: " + std::to_string(text.size()) + "\r\n";
    r += "Cache-Control: no-cache\r\nPragma: no-cache\r\n\r\n";
    r += text;
    return r;
}

int event_send_now(const EventDestination& dest, const std::string& text) {
    const std::string request = event_http_request(dest, text);
    if (request.empty()) return -1;
    printf("send_WSE ip = '%s',content='%s'\n", dest.host_header.c_str(), text.c_str());
    return send_request(dest, request);
}

bool event_queue(const EventDestination& dest, const std::string& text) {
    std::string request = event_http_request(dest, text);
    if (request.empty()) {
        printf("send_WSE: event for '%s' not built\n", dest.host_header.c_str());
        return false;
    }
    printf("send_WSE ip = '%s',content='%s'\n", dest.host_header.c_str(), text.c_str());
    EventQueue& q = *g_event_queue;
    std::lock_guard<std::mutex> l(q.lock);
    if (q.items.size() >= std::size_t(kEventQueueMax)) {
        printf("send_WSE: queue full, event dropped\n");
        return false;
    }
    if (!q.started) {
        std::thread(delivery_thread).detach();
        q.started = true;
    }
    q.items.push_back(QueuedEvent{dest, std::move(request)});
    q.wake.notify_one();
    return true;
}

bool event_queue_wait_idle(int timeout_ms) {
    EventQueue& q = *g_event_queue;
    std::unique_lock<std::mutex> l(q.lock);
    return q.idle.wait_for(l, std::chrono::milliseconds(timeout_ms),
                           [&] { return q.items.empty() && !q.sending; });
}

}  // namespace wsdscan
