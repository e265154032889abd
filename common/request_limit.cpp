#include "common/request_limit.hpp"

#include <errno.h>
#include <stdlib.h>

#include <atomic>

#include <stdsoap2.h>

#include "common/front.hpp"

namespace kez {

namespace {

using ParseHeader = int (*)(struct soap*, const char*, const char*);

// The runtime's own header parser and the body bound (the same for every context of the process).
std::atomic<ParseHeader> runtime_parse_header{nullptr};
std::atomic<std::size_t> body_bound{0};

int bounded_parse_header(struct soap* soap, const char* key, const char* value) {
    if (key != nullptr && value != nullptr && soap_tag_cmp(key, "Content-Length") == 0) {
        errno = 0;
        char* end = nullptr;
        const unsigned long long length = strtoull(value, &end, 10);
        if (end != value && (errno == ERANGE || length > body_bound.load()))
            return soap->error = SOAP_EOM;
    }
    const ParseHeader next = runtime_parse_header.load();
    return next != nullptr ? next(soap, key, value) : SOAP_OK;
}

}  // namespace

void limit_request_length(struct soap* soap, std::size_t body_max) {
    body_bound.store(body_max);
    // The count the runtime checks takes in the HTTP header as well.
    soap->recv_maxlength = body_max + front::kHeaderMax;
    soap->maxlevel = kElementDepthMax;
    soap->maxlength = kTextLengthMax;
    soap->maxoccurs = kOccursMax;
    if (soap->fparsehdr != bounded_parse_header) {
        runtime_parse_header.store(soap->fparsehdr);
        soap->fparsehdr = bounded_parse_header;
    }
}

}  // namespace kez
