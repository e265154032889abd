/*
 * Runs a small HTTP server on its own thread for tests that expect event posts. The thread polls a
 * stop pipe and the two listening sockets, and either serves each connection to its end before
 * taking the next or puts it aside unanswered. Finished posts and held connections are shared with
 * the test's thread under lock_, and arrived_ wakes a waiting test.
 */
#include "event_listener.hpp"

#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "net.hpp"

namespace wsdscan_test {

namespace {

std::string header_value(const std::string& head, const char* name) {
    const std::string key = std::string("\r\n") + name + ":";
    // The leading line break makes the name match only at the start of a header line, never in the
    // request line. Names are compared with exact case, and a missing header gives "".
    const std::size_t at = head.find(key);
    if (at == std::string::npos) return std::string();
    std::size_t v = at + key.size();
    while (v < head.size() && head[v] == ' ') ++v;
    return head.substr(v, head.find("\r\n", v) - v);
}

}  // namespace

EventListener::EventListener(int port, bool answer) : answer_(answer) {
    fd4_ = kez::test::listen_loopback(AF_INET, port);
    port_ = fd4_ >= 0 ? kez::test::bound_port(fd4_) : 0;
    // Uses the port the IPv4 socket really got, so both families share one number.
    fd6_ = kez::test::listen_loopback(AF_INET6, port_);  // IPv6 loopback may be missing; IPv4 still works
    if (pipe(stop_pipe_) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
    // Started last, because run() reads the descriptors set above.
    thread_ = std::thread([this] { run(); });
}

EventListener::~EventListener() {
    if (stop_pipe_[1] >= 0) {
        ssize_t w = write(stop_pipe_[1], "x", 1);
        (void)w;
    }
    // Join before closing: until then the thread may still be polling or using these descriptors.
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) close(fd);
    for (int fd : {fd4_, fd6_, stop_pipe_[0], stop_pipe_[1]})
        if (fd >= 0) close(fd);
}

void EventListener::run() {
    for (;;) {
        // poll ignores negative descriptors and leaves their revents 0, so a missing IPv6 socket
        // needs no special case.
        pollfd p[3] = {{stop_pipe_[0], POLLIN, 0}, {fd4_, POLLIN, 0}, {fd6_, POLLIN, 0}};
        if (poll(p, 3, -1) < 0) continue;
        if (p[0].revents) return;
        for (int i = 1; i < 3; ++i) {
            if (!(p[i].revents & POLLIN)) continue;
            const int c = accept4(p[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            if (answer_) {
                serve(c);
                close(c);
            } else {
                std::lock_guard<std::mutex> l(lock_);
                held_.push_back(c);
            }
        }
    }
}

// One request: head up to the blank line, then Content-Length bytes of body.
void EventListener::serve(int fd) {
    std::string in;
    char buf[4096];
    std::size_t need = std::string::npos;
    std::size_t head_end = std::string::npos;
    while (need == std::string::npos || in.size() < need) {
        pollfd p = {fd, POLLIN, 0};
        // Three seconds is the limit for each wait for more bytes, not for the whole request. A
        // sender that stalls or closes early leaves no post.
        if (poll(&p, 1, 3000) <= 0) return;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        in.append(buf, std::size_t(n));
        // The leading "0" lets a missing Content-Length read as 0, while "12" becomes "012", still
        // decimal 12. With the blank line at offset 100 and 12 bytes of body, need is 116.
        if (head_end == std::string::npos && (head_end = in.find("\r\n\r\n")) != std::string::npos)
            need = head_end + 4 + std::stoul("0" + header_value(in.substr(0, head_end + 2),
                                                                "Content-Length"));
    }
    EventPost post;
    const std::string head = in.substr(0, head_end + 2);
    post.request_line = head.substr(0, head.find("\r\n"));
    post.host = header_value(head, "Host");
    post.content_type = header_value(head, "Content-Type");
    post.body = in.substr(head_end + 4, need - head_end - 4);
    {
        // Kept before the answer, so a sender that has its answer finds the post here.
        std::lock_guard<std::mutex> l(lock_);
        posts_.push_back(post);
        arrived_.notify_all();
    }
    static const char kAnswer[] = "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\n\r\n";
    ssize_t w = write(fd, kAnswer, sizeof kAnswer - 1);
    (void)w;
}

std::vector<EventPost> EventListener::wait_for(std::size_t n, int timeout_ms) {
    std::unique_lock<std::mutex> l(lock_);
    // n counts posts since the listener was made, not since the last call; if enough are already
    // there, this returns at once.
    arrived_.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return posts_.size() >= n; });
    return posts_;
}

int EventListener::held() {
    std::lock_guard<std::mutex> l(lock_);
    return int(held_.size());
}

std::vector<EventPost> EventListener::posts() {
    std::lock_guard<std::mutex> l(lock_);
    return posts_;
}

}  // namespace wsdscan_test
