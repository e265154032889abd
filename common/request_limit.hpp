// The size bound of the requests a gSOAP service accepts. The runtime reads the body of some
// messages (for one, those whose first line reads as an HTTP error status) into one buffer the
// size of the Content-Length they announce, before any of it has come: a client could make the
// service allocate any amount. A bounded context refuses a larger Content-Length while the
// header is parsed, and stops reading a message that grows past the bound.
#pragma once

#include <cstddef>

struct soap;

namespace kez {

// No request of the device's services comes near this.
constexpr std::size_t kRequestMax = 1 << 20;

// Bounds the requests the context (and the copies made of it afterwards) reads.
void limit_request_length(struct soap* soap);

}  // namespace kez
