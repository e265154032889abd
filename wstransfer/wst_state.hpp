// Process-wide state of kez_wstransfer. The program serves one connection at a time in its main
// thread, so nothing here is guarded.
#pragma once

#include <string>

struct soap;

namespace wst {

// Address texts of the interface the last Get arrived on; each keeps its previous value when
// the new address is of the other family.
extern char g_ipv4[32];
extern char g_ipv6[128];

// The device metadata text of the last Get (also written to /tmp/wsdd_wstransfer.xml).
extern std::string g_metadata;

// The raw text of the request being served, as it came off the connection (HTTP header and
// body, up to kRawRequestMax bytes), for the checks that look at the request's own spelling.
extern std::string g_raw_request;
constexpr std::size_t kRawRequestMax = 65536;

// The largest request body the service takes: a Probe or Get is well under 1 KiB.
constexpr std::size_t kRequestBodyMax = 16 * 1024;

// Clears the address texts (start-up).
void state_clear_addresses();

}  // namespace wst
