#include "common/front_soap.hpp"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>

#include <algorithm>

#include <stdsoap2.h>

namespace kez::front {

namespace {

using Clock = std::chrono::steady_clock;

// The request the context of this thread serves (one at a time per request thread).
struct Binding {
    Request* request = nullptr;
    std::size_t pos = 0;     // next byte of request->data to give the context
    bool read_past = false;  // the context read beyond the request's known end
};
thread_local Binding t_binding;

// Milliseconds left to the deadline, at least 0.
int ms_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<long long>(0, left.count()));
}

size_t front_frecv(struct soap* soap, char* buf, size_t len) {
    Binding& b = t_binding;
    if (b.request == nullptr) return 0;
    Request& r = *b.request;
    const std::size_t end = r.body_known ? r.length : r.data.size();
    if (b.pos < end) {
        const std::size_t n = std::min(len, end - b.pos);
        memcpy(buf, r.data.data() + b.pos, n);
        b.pos += n;
        return n;
    }
    // A whole request ends here: the context reads no further.
    if (r.body_known) return 0;
    b.read_past = true;
    for (;;) {
        struct pollfd p = {r.fd, POLLIN, 0};
        const int left = ms_left(r.deadline);
        if (left == 0) return 0;
        const int rc = poll(&p, 1, left);
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return 0;
        const ssize_t n = recv(r.fd, buf, len, MSG_DONTWAIT);
        if (n > 0) return size_t(n);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        soap->errnum = n < 0 ? errno : 0;
        return 0;
    }
}

int front_fsend(struct soap* soap, const char* s, size_t n) {
    Binding& b = t_binding;
    if (b.request == nullptr) return SOAP_EOF;
    const int fd = b.request->fd;
    while (n > 0) {
        const ssize_t w = send(fd, s, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            s += w;
            n -= size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer takes nothing for the whole stall time: it is gone or will not read.
            struct pollfd p = {fd, POLLOUT, 0};
            int rc;
            do {
                rc = poll(&p, 1, b.request->send_stall_ms);
            } while (rc < 0 && errno == EINTR);
            if (rc > 0) continue;
            soap->errnum = 0;
            return SOAP_EOF;
        }
        soap->errnum = errno;
        return SOAP_EOF;
    }
    return SOAP_OK;
}

}  // namespace

SoapRequest::SoapRequest(struct soap* soap, Request& request) : soap_(soap), request_(request) {
    t_binding = Binding{&request, 0, false};
    soap->socket = request.fd;
    soap->bufidx = soap->buflen = 0;
    memset(&soap->peer, 0, sizeof soap->peer);
    const std::size_t n = std::min<std::size_t>(request.peer_len, sizeof soap->peer);
    memcpy(&soap->peer, &request.peer, n);
    soap->peerlen = n;
    soap->frecv = front_frecv;
    soap->fsend = front_fsend;
}

SoapRequest::~SoapRequest() {
    // The context closed the socket itself (a close-delimited reply, an error).
    if (!soap_valid_socket(soap_->socket)) request_.fd = -1;
    // The front owns the descriptor from here: the context must not close it again.
    soap_->socket = SOAP_INVALID_SOCKET;
    t_binding = Binding{};
}

void SoapRequest::finish(bool go_on) {
    const Binding& b = t_binding;
    request_.keep = go_on && soap_->keep_alive != 0 && soap_valid_socket(soap_->socket) &&
                    !b.read_past && request_.body_known;
    // The context never reads past the request's end, so the next request starts there.
    request_.next = request_.length;
}

}  // namespace kez::front
