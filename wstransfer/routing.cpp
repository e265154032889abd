// Request routing of kez_wstransfer: each request of a connection is read whole, then routed by
// its wsa:Action to the directed-probe answer or the WS-Transfer Get; everything else is a
// sender fault.

#include <stdio.h>
#include <string.h>

#include "common/identity.hpp"
#include "common/request_limit.hpp"
#include "soapH.h"
#include "wstransfer/wst.hpp"
#include "wstransfer/wst_state.hpp"

namespace {

size_t (*runtime_frecv)(struct soap*, char*, size_t) = nullptr;

// The runtime's receive, keeping a copy of what arrived for the checks on the raw text.
size_t capture_frecv(struct soap* soap, char* buf, size_t len) {
    const size_t n = runtime_frecv(soap, buf, len);
    std::string& raw = wst::g_raw_request;
    if (n > 0 && raw.size() < wst::kRawRequestMax)
        raw.append(buf, std::min(n, wst::kRawRequestMax - raw.size()));
    return n;
}

bool raw_contains(const char* text) {
    return wst::g_raw_request.find(text) != std::string::npos;
}

// Reads the rest of the body (its content is not needed) and the end of the message.
int finish_request(struct soap* soap) {
    while (soap_ignore_element(soap) == SOAP_OK) {
    }
    if (soap->error != SOAP_NO_TAG) return soap->error;
    soap->error = SOAP_OK;
    if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return soap->error;
    return SOAP_OK;
}

// The Get's ReplyTo must be the anonymous address (any prefix the client binds to
// WS-Addressing); a ReplyTo spelled with the upper-case prefix "WSA" passes whatever its
// address.
bool reply_to_valid(const struct SOAP_ENV__Header* header) {
    if (header != nullptr && header->wsa__ReplyTo != nullptr &&
        header->wsa__ReplyTo->Address != nullptr &&
        strcmp(header->wsa__ReplyTo->Address, WST_WSA_ANONYMOUS) == 0)
        return true;
    return raw_contains("<WSA:ReplyTo>");
}

// wsa:To, after its "urn:uuid:", must be this scanner's (lower-case) UUID.
bool to_is_scanner(const struct SOAP_ENV__Header* header, const char* uuid) {
    if (header == nullptr || header->wsa__To == nullptr || strlen(header->wsa__To) < 9)
        return false;
    return strcmp(header->wsa__To + 9, uuid) == 0;
}

}  // namespace

void wst_capture_install(struct soap* soap) {
    if (soap->frecv != capture_frecv) {
        runtime_frecv = soap->frecv;
        soap->frecv = capture_frecv;
    }
}

int wst_fault(struct soap* soap, const char* subcode, const char* reason) {
    // The fault answers the request; it does not echo the request's addressing header.
    soap->header = nullptr;
    soap_sender_fault_subcode(soap, subcode, reason, nullptr);
    return soap->error;
}

int wst_serve_request(struct soap* soap) {
    if (finish_request(soap)) return soap->error;

    char uuid[KEZ_UUID_TEXT_SIZE] = "";
    get_scanner_uuid(uuid);

    const struct SOAP_ENV__Header* header = soap->header;
    const char* action = header != nullptr ? header->wsa__Action : nullptr;
    if (action != nullptr && strcmp(action, WST_ACTION_PROBE) == 0)
        return wst_directed_probe(soap);
    if (action != nullptr && strcmp(action, WST_ACTION_GET) == 0) {
        if (!reply_to_valid(header)) {
            printf("Replyto Error..........\n");
            return wst_fault(soap, "addressing:InvalidMessageInformationHeader",
                             "ReplyTo header element is not valid.");
        }
        if (!to_is_scanner(header, uuid)) {
            printf("WAS_TO Error..........scanner_uuid=%s\n", uuid);
            return wst_fault(soap, "addressing:DestinationUnreachable",
                             "Invalid destination defined by WS-Addressing To.");
        }
        return soap_serve___wtransfer(soap);
    }
    if (action != nullptr) printf("Unknown Action=%s\n", action);
    return wst_fault(soap, "wsa:ActionNotSupported",
                     "wsa:ActionNotSupported element is not valid.");
}

bool wst_serve_next(struct soap* soap, int* rc) {
    *rc = SOAP_OK;
    kez::limit_request_length(soap, wst::kRequestBodyMax);
    if (soap->keep_alive > 0 && soap->max_keep_alive > 0) soap->keep_alive--;
    wst::g_raw_request.clear();
    if (soap_begin_serve(soap)) {
        if (soap->error >= SOAP_STOP) return true;
        *rc = soap->error;
        return false;
    }
    if (wst_serve_request(soap) && soap->error && soap->error < SOAP_STOP) {
        *rc = soap_send_fault(soap);
        return false;
    }
    return true;
}

int wst_serve(struct soap* soap) {
    soap->keep_alive = soap->max_keep_alive + 1;
    int rc = SOAP_OK;
    do {
        if (!wst_serve_next(soap, &rc)) return rc;
    } while (soap->keep_alive);
    return SOAP_OK;
}
