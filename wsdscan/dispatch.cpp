#include "wsdscan/dispatch.hpp"

#include <stdio.h>
#include <string.h>

#include "common/identity.hpp"
#include "common/request_limit.hpp"
#include "wsdscan/operations.hpp"
#include "wsdscan/wsdscan_state.hpp"

namespace wsdscan {

const char kBadRequestReply[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";

namespace {

Connection* dispatch_connection(struct soap* soap) { return static_cast<Connection*>(soap->user); }

// The runtime's receive step, recording the request's bytes as they arrive.
size_t dispatch_capture_frecv(struct soap* soap, char* buf, size_t len) {
    Connection* c = dispatch_connection(soap);
    const size_t n = c->runtime_frecv(soap, buf, len);
    const size_t room = kRawRequestMax - c->raw_len;
    const size_t keep = n < room ? n : room;
    memcpy(c->raw + c->raw_len, buf, keep);
    c->raw_len += keep;
    return n;
}

// Starts the raw record of the next request with what the runtime already holds of it.
void dispatch_capture_restart(struct soap* soap) {
    Connection* c = dispatch_connection(soap);
    if (c == nullptr) return;
    c->raw_len = 0;
    c->reply_started = false;
    c->request_message_id[0] = '\0';
    if (soap->bufidx < soap->buflen) {
        size_t n = soap->buflen - soap->bufidx;
        if (n > kRawRequestMax) n = kRawRequestMax;
        memcpy(c->raw, soap->buf + soap->bufidx, n);
        c->raw_len = n;
    }
}

}  // namespace

void connection_attach(struct soap* soap, Connection* conn) {
    soap->user = conn;
    kez::limit_request_length(soap, kRequestBodyMax);
    conn->runtime_frecv = soap->frecv;
    soap->frecv = dispatch_capture_frecv;
}

void request_header_keep(struct soap* soap) {
    Connection* c = dispatch_connection(soap);
    if (c == nullptr) return;
    c->request_message_id[0] = '\0';
    if (soap->header != nullptr && soap->header->wsa__MessageID != nullptr)
        snprintf(c->request_message_id, sizeof c->request_message_id, "%s",
                 soap->header->wsa__MessageID);
}

void reply_header_set(struct soap* soap, const char* to, const char* action) {
    Connection* c = dispatch_connection(soap);
    char message_id[KEZ_URN_UUID_TEXT_SIZE];
    generate_uuid(message_id);
    struct SOAP_ENV__Header* h = soap_new_SOAP_ENV__Header(soap);
    soap_default_SOAP_ENV__Header(soap, h);
    h->wsa__MessageID = soap_strdup(soap, message_id);
    h->wsa__RelatesTo = soap_new_wsa__Relationship(soap);
    soap_default_wsa__Relationship(soap, h->wsa__RelatesTo);
    h->wsa__RelatesTo->__item = soap_strdup(soap, c != nullptr ? c->request_message_id : "");
    h->wsa__To = soap_strdup(soap, to != nullptr ? to : WSDSCAN_ANONYMOUS);
    h->wsa__Action = soap_strdup(soap, action);
    soap->header = h;
}

void reply_header_for_request(struct soap* soap, const char* action) {
    char to[256] = "";
    const bool found = KEZ_Find_From_Address(soap, to, sizeof to) == 0;
    reply_header_set(soap, found ? to : nullptr, action);
}

void reply_mark_started(struct soap* soap) {
    Connection* c = dispatch_connection(soap);
    if (c != nullptr) c->reply_started = true;
}

}  // namespace wsdscan

using namespace wsdscan;

/* ------------------------------------------------------------------------------------------
 * Request loop
 * ------------------------------------------------------------------------------------------ */

bool soap_serve_next(struct soap* soap, int* rc) {
    *rc = SOAP_OK;
    if (soap->keep_alive > 0 && soap->max_keep_alive > 0) soap->keep_alive--;
    dispatch_capture_restart(soap);
    if (soap_begin_serve(soap)) {
        if (soap->error >= SOAP_STOP) return true;
        *rc = soap->error;
        return false;
    }
    request_header_keep(soap);
    if ((soap_serve_request(soap) || (soap->fserveloop && soap->fserveloop(soap))) &&
        soap->error && soap->error < SOAP_STOP) {
        Connection* c = static_cast<Connection*>(soap->user);
        if (c != nullptr && c->reply_started) {
            // The reply is half on the wire: a fault now would corrupt it. End the
            // connection so the client sees the reply fail.
            printf("soap_serve: reply broken off, error %d\n", soap->error);
            *rc = soap->error;
            soap->keep_alive = 0;
            soap_force_closesock(soap);
            return false;
        }
        printf("soap_send_fault return \n");
        // The runtime drops the header of faults for its own error codes: turn the code
        // into its fault text (a fault an operation set itself is kept) and send that as
        // a fault with the WS-Addressing header.
        soap_set_fault(soap);
        soap->error = SOAP_FAULT;
        reply_header_for_request(soap, WSDSCAN_FAULT_ACTION);
        *rc = soap_send_fault(soap);
        return false;
    }
    return true;
}

int soap_serve(struct soap* soap) {
    printf("***** soap_serve choose start *****\n");
    soap->keep_alive = soap->max_keep_alive + 1;
    int rc = SOAP_OK;
    do {
        if (!soap_serve_next(soap, &rc)) return rc;
    } while (soap->keep_alive);
    return SOAP_OK;
}

int soap_serve_request(struct soap* soap) {
    if (soap_peek_element(soap)) return soap->error;
    for (int i = 0; i < kOperationCount; ++i)
        if (!soap_match_tag(soap, soap->tag, kOperations[i].body_element))
            return kOperations[i].serve(soap);
    return soap_serve_bad_function(soap);
}

int soap_serve_bad_function(struct soap* soap) {
    printf("soap_serve_request Bad Function choose Start.....\n");
    // Read the rest of the request, so that a kept-alive connection does not take its body for
    // the next request; a request that cannot be read to its end closes the connection.
    if (soap_element_begin_in(soap, nullptr, 1, nullptr) ||
        (soap->body && soap_element_end_in(soap, nullptr)) || soap_body_end_in(soap) ||
        soap_envelope_end_in(soap) || soap_end_recv(soap))
        soap->keep_alive = 0;
    soap->error = SOAP_OK;
    const size_t len = sizeof kBadRequestReply - 1;
    if (soap->fsend(soap, kBadRequestReply, len) != SOAP_OK) soap->keep_alive = 0;
    printf("soap_serve_request WS-Eventing End.....\n");
    return 0;
}

/* ------------------------------------------------------------------------------------------
 * Raw-text address searches
 * ------------------------------------------------------------------------------------------ */

namespace {

// Finds `needle` in [from, end); null when absent.
const char* raw_find(const char* from, const char* end, const char* needle) {
    const size_t n = strlen(needle);
    if (from == nullptr || end < from || size_t(end - from) < n) return nullptr;
    for (const char* p = from; p + n <= end; ++p)
        if (memcmp(p, needle, n) == 0) return p;
    return nullptr;
}

// The Address text of the first `element` (spelled with one of the two prefixes) in the raw
// request: 12 when the element is absent; 0 with the address copied (cut to size - 1), or 0 with
// `found_address` false when the element has no Address.
int raw_find_address(struct soap* soap, const char* upper, const char* lower, char* out,
                     size_t size, bool* found_address) {
    *found_address = false;
    const Connection* c = static_cast<const Connection*>(soap->user);
    if (c == nullptr) return 12;
    const char* begin = c->raw;
    const char* end = c->raw + c->raw_len;
    const char* prefix[2] = {"WSA", "wsa"};
    const char* element[2] = {upper, lower};
    for (int i = 0; i < 2; ++i) {
        char open[64], close[64], a_open[32], a_close[32];
        snprintf(open, sizeof open, "<%s>", element[i]);
        snprintf(close, sizeof close, "</%s>", element[i]);
        snprintf(a_open, sizeof a_open, "<%s:Address>", prefix[i]);
        snprintf(a_close, sizeof a_close, "</%s:Address>", prefix[i]);
        const char* at = raw_find(begin, end, open);
        if (at == nullptr) continue;
        at += strlen(open);
        // The Address must lie inside this element.
        const char* limit = raw_find(at, end, close);
        if (limit == nullptr) limit = end;
        const char* a = raw_find(at, limit, a_open);
        const char* z = a ? raw_find(a + strlen(a_open), limit, a_close) : nullptr;
        if (a != nullptr && z != nullptr && size > 0) {
            a += strlen(a_open);
            size_t n = size_t(z - a);
            if (n > size - 1) n = size - 1;
            memcpy(out, a, n);
            out[n] = '\0';
            *found_address = true;
        }
        return 0;
    }
    return 12;
}

}  // namespace

namespace {

// The wsa:From address of the raw request; `fail` is printed when there is no From.
int raw_find_from(struct soap* soap, char* out, size_t size, const char* fail) {
    bool have = false;
    if (size > 0) out[0] = '\0';
    const int rc = raw_find_address(soap, "WSA:From", "wsa:From", out, size, &have);
    if (rc != 0) printf("%s\n", fail);
    return rc;
}

}  // namespace

int KEZ_Find_From_Address(struct soap* soap, char* out, size_t size) {
    return raw_find_from(soap, out, size, "KEZ_Find_From_Address Find WSE_NotifyTo fail ");
}

int KEZ_Find_Unsubcribe_From(struct soap* soap, char* out, size_t size) {
    return raw_find_from(soap, out, size, "KEZ_Find_Unsubcribe_From Find fail");
}

int KEZ_Find_NotifyTo(struct soap* soap, char* out, size_t size) {
    bool have = false;
    char found[256] = "";
    const int rc = raw_find_address(soap, "WSE:NotifyTo", "wse:NotifyTo", found, sizeof found,
                                    &have);
    if (rc != 0) {
        printf("Host ID Name Find fail\n");
        return rc;
    }
    if (have && size > 0) snprintf(out, size, "%s", found);
    return 0;
}
