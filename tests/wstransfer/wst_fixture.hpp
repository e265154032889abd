// Test helpers for kez_wstransfer: a temporary root with an NVRAM image, the built programs
// started in it, SOAP posts over IPv4 or IPv6 with the shared HTTP client, and the replies read
// back with the shared namespace-aware XPath.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "http.hpp"
#include "process.hpp"
#include "temp_root.hpp"
#include "xpath.hpp"

namespace wsttest {

// The scanner UUID of the fixture NVRAM image, as stored (upper case) and as advertised.
extern const char* const kUuidStored;
extern const char* const kUuid;
extern const char* const kSerial;

// A temporary root with /tmp and /datafs and the fixture's NVRAM image.
class Root : public kez::test::TempRoot {
public:
    Root();
};

// How one of the built programs is started in the root: KEZ_ROOT and the given variables set,
// its output added to <root>/<program name>.log.
kez::test::ProcessOptions program(const std::string& binary, const Root& root,
                                  const std::vector<std::pair<std::string, std::string>>& env = {});

// A reply of the service: the response, and whatever it sent after that response before it
// closed the connection (nothing, when the reply is framed right).
struct Reply : kez::test::HttpResponse {
    std::string after;
};

// POSTs a SOAP 1.2 body to the port on host ("127.0.0.1" or "::1") and reads the reply and
// then up to the close.
Reply http_post(const std::string& host, int port, const std::string& body);
// The same request; every byte the service sends until it closes the connection.
std::string http_post_raw(const std::string& host, int port, const std::string& body);

// A reply document with the prefixes of the shared XPath layer and uns1, the Windows test
// device namespace that qualifies the service identifier.
class Doc : public kez::test::XmlDoc {
public:
    explicit Doc(const std::string& xml);
};

}  // namespace wsttest
