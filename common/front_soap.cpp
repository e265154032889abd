#include "common/front_soap.hpp"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>

#include <algorithm>

#include <stdsoap2.h>

namespace kez::front {

namespace {

// The request the context of this thread serves (one at a time per request thread).
struct Binding {
    Request* request = nullptr;
    std::size_t pos = 0;  // next byte of request->data to give the context
};
thread_local Binding t_binding;

size_t front_frecv(struct soap*, char* buf, size_t len) {
    Binding& b = t_binding;
    if (b.request == nullptr) return 0;
    Request& r = *b.request;
    if (b.pos < r.length) {
        const std::size_t n = std::min(len, r.length - b.pos);
        memcpy(buf, r.data.data() + b.pos, n);
        b.pos += n;
        return n;
    }
    // A whole request ends here: the context reads no further.
    return 0;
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
    t_binding = Binding{&request, 0};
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
    request_.keep = go_on && soap_->keep_alive != 0 && soap_valid_socket(soap_->socket);
    // The context never reads past the request's end, so the next request starts there.
    request_.next = request_.length;
}

}  // namespace kez::front
