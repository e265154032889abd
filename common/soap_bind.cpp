/*
 * Opens the listening TCP socket of a gSOAP context, at the address getaddrinfo resolves or, for
 * one backlog value, at the IPv6 wildcard. The order is fixed: drop the context's earlier
 * listener, resolve, create, set options, bind, listen. A failure once the address is resolved
 * ends in one helper that records errno and leaves the context without a master socket. On success
 * the same descriptor is in soap->master and in the return value.
 */
#include "common/soap_bind.hpp"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Records a socket-level failure of the bind in the context (the runtime's way).
SOAP_SOCKET soap_bind_fail(struct soap* soap, SOAP_SOCKET sk, const char* what) {
    // Saved first because close() may overwrite errno; the message below is built from this copy.
    soap->errnum = errno;
    if (soap_valid_socket(sk)) close(sk);
    // A closed descriptor number can be reused, so a stale master would make the next soap_bind
    // close somebody else's descriptor.
    soap->master = SOAP_INVALID_SOCKET;
    soap_set_receiver_error(soap, strerror(soap->errnum), what, SOAP_TCP_ERROR);
    return SOAP_INVALID_SOCKET;
}

}  // namespace

SOAP_FMAC1 SOAP_SOCKET SOAP_FMAC2 soap_bind(struct soap* soap, const char* host, int port,
                                            int backlog) {
    const bool dual = backlog == KEZ_SOAP_BIND_DUAL_STACK_BACKLOG;

    // Closing the earlier listener first releases its port, so the same context can bind to that
    // port again.
    if (soap_valid_socket(soap->master)) {
        close(soap->master);
        soap->master = SOAP_INVALID_SOCKET;
    }
    soap->socket = SOAP_INVALID_SOCKET;
    soap->errnum = 0;
    soap->errmode = 1;

    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    // With a null host this makes getaddrinfo return the wildcard address; with a host it has no
    // effect.
    hints.ai_flags = AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = PF_UNSPEC;
    char port_text[16];
    snprintf(port_text, sizeof port_text, "%d", port);
    struct addrinfo* res = nullptr;
    const int gai = getaddrinfo(host, port_text, &hints, &res);
    if (gai != 0 || res == nullptr) {
        // Resolver codes are not errno values, so the text comes from gai_strerror and errnum
        // stays 0.
        soap_set_receiver_error(soap, gai_strerror(gai), "getaddrinfo failed in soap_bind()",
                                SOAP_TCP_ERROR);
        printf("@@getaddrinfo failed in soap_bind()host=%s\n", host ? host : "");
        return SOAP_INVALID_SOCKET;
    }
    // Must come before freeaddrinfo, as ai_addr points into the list. In dual-stack mode this is
    // still the resolved address, not the wildcard bound below.
    if (res->ai_addrlen <= sizeof soap->peer) {
        memcpy(&soap->peer.storage, res->ai_addr, res->ai_addrlen);
        soap->peerlen = res->ai_addrlen;
    }

    struct sockaddr_in6 any6;
    // In the resolved case this points into res, which therefore has to live until bind has
    // returned.
    const struct sockaddr* addr = res->ai_addr;
    socklen_t addrlen = socklen_t(res->ai_addrlen);
    SOAP_SOCKET sk;
    // The wildcard replaces the resolved address, but a host that does not resolve has already
    // failed above. Port 8080 gives a listener on [::]:8080 whatever the host.
    if (dual) {
        printf("Force to IPv6............host =%s\n", host ? host : "");
        sk = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
        memset(&any6, 0, sizeof any6);
        any6.sin6_family = AF_INET6;
        any6.sin6_addr = in6addr_any;
        any6.sin6_port = htons(uint16_t(port));
        addr = reinterpret_cast<const struct sockaddr*>(&any6);
        addrlen = sizeof any6;
    } else {
        sk = socket(res->ai_family, res->ai_socktype, res->ai_protocol);
    }
    if (!soap_valid_socket(sk)) {
        printf("@@Open socket failed in soap_bind() host=%s\n", host ? host : "");
        freeaddrinfo(res);
        return soap_bind_fail(soap, sk, "socket failed in soap_bind()");
    }
    soap->master = sk;

    const int on = 1;
    const int bufsize = 65536;
    const char* failed = nullptr;
    // The chain stops at the first option that fails, so errno still belongs to it. bind_flags is
    // passed as one option name, such as SO_REUSEADDR, not as a set of flags.
    if (soap->bind_flags && setsockopt(sk, SOL_SOCKET, soap->bind_flags, &on, sizeof on))
        failed = "setsockopt failed in soap_bind()";
    else if (((soap->imode | soap->omode) & SOAP_IO_KEEPALIVE) &&
             setsockopt(sk, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on))
        failed = "setsockopt SO_KEEPALIVE failed in soap_bind()";
    else if (setsockopt(sk, SOL_SOCKET, SO_SNDBUF, &bufsize, sizeof bufsize))
        failed = "setsockopt SO_SNDBUF failed in soap_bind()";
    else if (setsockopt(sk, SOL_SOCKET, SO_RCVBUF, &bufsize, sizeof bufsize))
        failed = "setsockopt SO_RCVBUF failed in soap_bind()";
    else if (setsockopt(sk, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on))
        failed = "setsockopt TCP_NODELAY failed in soap_bind()";
    if (failed != nullptr) {
        freeaddrinfo(res);
        return soap_bind_fail(soap, sk, failed);
    }

    const int bound = bind(sk, addr, addrlen);
    freeaddrinfo(res);
    if (bound != 0) {
        printf("@@Could not bind to host=%s\n", host ? host : "");
        return soap_bind_fail(soap, sk, "bind failed in soap_bind()");
    }
    // The dual-stack marker is also the queue length here: listen gets 101 in that mode.
    if (listen(sk, backlog) != 0) return soap_bind_fail(soap, sk, "listen failed in soap_bind()");
    return sk;
}
