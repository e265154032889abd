// The bounds of what one request may make a gSOAP context do. The runtime reads the body of some
// messages (for one, those whose first line reads as an HTTP error status) into one buffer the
// size of the Content-Length they announce, before any of it has come: a client could make the
// service allocate any amount. A bounded context refuses a larger Content-Length while the
// header is parsed, stops reading a message that grows past the bound, and refuses elements
// nested, texts and repetitions far beyond any real request of the services.
#pragma once

#include <cstddef>

struct soap;

namespace kez {

// Elements nested in one request (the envelope counts), characters of one text, and
// repetitions of one element: the deepest, longest and most repeated of a real request are a
// small part of these.
constexpr unsigned kElementDepthMax = 32;
constexpr long kTextLengthMax = 8192;
constexpr std::size_t kOccursMax = 256;

// Bounds the requests the context (and the copies made of it afterwards) reads to a body of
// `body_max` bytes, the service's own bound (the same for every context of the process).
void limit_request_length(struct soap* soap, std::size_t body_max);

}  // namespace kez
