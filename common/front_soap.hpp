// A gSOAP context serving one request that the connection front has read whole: the context
// reads the request's bytes from the front's buffer (and, for a body of unknown length, from the
// socket until the request's deadline), and every send waits at most the send-stall time for the
// peer to take bytes, so a client that stops reading gives up its request thread soon.
#pragma once

#include "common/front.hpp"

struct soap;

namespace kez::front {

class SoapRequest {
public:
    // Binds the context (its socket, peer address, receive and send steps) to the request on
    // this thread. Install it before any receive hook that wraps the context's receive step.
    SoapRequest(struct soap* soap, Request& request);
    // Unbinds; the request's fd is -1 when the context closed the socket itself.
    ~SoapRequest();
    SoapRequest(const SoapRequest&) = delete;
    SoapRequest& operator=(const SoapRequest&) = delete;

    // After the request was served: keeps the connection for its next request when the
    // context's keep-alive holds and the socket is open.
    void finish(bool go_on);

private:
    struct soap* soap_;
    Request& request_;
};

}  // namespace kez::front
