// The service's request loop on top of the gSOAP runtime: the body element selects the
// operation (a table, in the order the elements are compared), every reply carries the
// WS-Addressing headers MessageID, RelatesTo, To and Action, unknown operations get a bare 400.
#pragma once

#include "soapH.h"

namespace wsdscan {

// WS-Addressing and WS-Eventing texts of the reply headers.
#define WSDSCAN_NS_WSA "http://schemas.xmlsoap.org/ws/2004/08/addressing"
#define WSDSCAN_NS_WSE "http://schemas.xmlsoap.org/ws/2004/08/eventing"
#define WSDSCAN_NS_WSCN "http://schemas.microsoft.com/windows/2006/08/wdp/scan"
#define WSDSCAN_ANONYMOUS WSDSCAN_NS_WSA "/role/anonymous"
#define WSDSCAN_FAULT_ACTION WSDSCAN_NS_WSA "/fault"

// The 47-byte answer to a request whose body element no operation serves.
extern const char kBadRequestReply[];

// One row of the dispatch table: the body element and the serve function of its operation.
struct Operation {
    const char* body_element;
    int (*serve)(struct soap*);
};
extern const Operation kOperations[];
extern const int kOperationCount;

// Replaces the context's header with a fresh reply header: a new MessageID, RelatesTo = the
// request's MessageID (empty when the request had none), To = `to` (the anonymous role when
// null) and Action = `action`. The request's MessageID must have been kept with
// request_header_keep before the header record is replaced.
void reply_header_set(struct soap* soap, const char* to, const char* action);

// Keeps the request's MessageID (at most 127 characters) for the reply's RelatesTo.
void request_header_keep(struct soap* soap);

// Fills the reply header for the request being served: To from the request's wsa:From address
// (the anonymous role when it has none), Action = `action`.
void reply_header_for_request(struct soap* soap, const char* action);

// Marks that the reply is going out on the wire; after this a failure closes the connection
// instead of answering a fault into the middle of the reply.
void reply_mark_started(struct soap* soap);

// Sends a reply element with the current header, counting its length first unless the reply is
// chunked, then closes the exchange. `put` writes the body element (null for an empty body).
template <class Reply>
int reply_send(struct soap* soap, const Reply* reply,
               void (*serialize)(struct soap*, const Reply*),
               int (*put)(struct soap*, const Reply*, const char*, const char*),
               const char* reply_tag) {
    soap->encodingStyle = nullptr;  // literal replies
    soap->action = nullptr;         // no action parameter in the reply's Content-Type
    soap_serializeheader(soap);
    if (serialize != nullptr) serialize(soap, reply);
    if (soap_begin_count(soap)) return soap->error;
    if ((soap->mode & SOAP_IO_LENGTH) &&
        (soap_envelope_begin_out(soap) || soap_putheader(soap) || soap_body_begin_out(soap) ||
         (put != nullptr && put(soap, reply, reply_tag, "")) || soap_body_end_out(soap) ||
         soap_envelope_end_out(soap)))
        return soap->error;
    if (soap_end_count(soap)) return soap->error;
    reply_mark_started(soap);
    if (soap_response(soap, SOAP_OK) || soap_envelope_begin_out(soap) || soap_putheader(soap) ||
        soap_body_begin_out(soap) || (put != nullptr && put(soap, reply, reply_tag, "")) ||
        soap_body_end_out(soap) || soap_envelope_end_out(soap) || soap_end_send(soap))
        return soap->error;
    return soap_closesock(soap);
}

// How one request-reply operation is read, run and answered.
template <class Request, class Reply>
struct OperationBinding {
    const char* request_tag;
    const char* reply_tag;
    const char* reply_action;
    void (*default_request)(struct soap*, Request*);
    Request* (*get_request)(struct soap*, Request*, const char*, const char*);
    int (*operation)(struct soap*, Request*, Reply*);
    void (*default_reply)(struct soap*, Reply*);
    void (*serialize_reply)(struct soap*, const Reply*);
    int (*put_reply)(struct soap*, const Reply*, const char*, const char*);
    void (*after_reply)(struct soap*);  // event notifications, may be null
};

// The serve steps of an operation: read the request to the end of the message, run the
// operation (a non-zero result is the fault path of soap_serve), answer with the WS-Addressing
// reply header, then run the after-reply step.
template <class Request, class Reply>
int serve_operation(struct soap* soap, const OperationBinding<Request, Reply>& b) {
    Request request;
    Reply reply;
    b.default_request(soap, &request);
    b.default_reply(soap, &reply);
    if (b.get_request(soap, &request, b.request_tag, nullptr) == nullptr ||
        soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return soap->error;
    soap->error = b.operation(soap, &request, &reply);
    if (soap->error) return soap->error;
    reply_header_for_request(soap, b.reply_action);
    const int rc = reply_send(soap, &reply, b.serialize_reply, b.put_reply, b.reply_tag);
    if (rc == SOAP_OK && b.after_reply != nullptr) b.after_reply(soap);
    return rc;
}


// Called once per accepted connection before soap_serve: installs the raw-request capture.
void connection_attach(struct soap* soap, struct Connection* conn);

}  // namespace wsdscan

// Serves the next request of the connection; false when the connection ends after it (an
// error, a fault, a broken-off reply), with the result in *rc. soap_serve is the loop of it.
bool soap_serve_next(struct soap* soap, int* rc);

// Answers a request whose body element no operation serves with the bare 400, after reading
// the rest of that request. Returns 0: the connection goes on (keep-alive permitting).
int soap_serve_bad_function(struct soap* soap);

// Plain-text searches over the raw bytes of the current request (never past what was
// received). 0 when the enclosing element was found, 12 when not. `out` holds `size` bytes.
int KEZ_Find_From_Address(struct soap* soap, char* out, std::size_t size);
int KEZ_Find_Unsubcribe_From(struct soap* soap, char* out, std::size_t size);
// Copies the NotifyTo address into out (at most size - 1 characters); out is left as it was
// when NotifyTo has no Address.
int KEZ_Find_NotifyTo(struct soap* soap, char* out, std::size_t size);
