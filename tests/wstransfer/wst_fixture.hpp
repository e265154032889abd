// Test helpers for kez_wstransfer: a temporary root with an NVRAM image, child processes of the
// built programs, a plain HTTP client over IPv4 or IPv6, and namespace-aware XPath reading of
// the replies (libxml2).
#pragma once

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "net.hpp"

namespace wsttest {

// The scanner UUID of the fixture NVRAM image, as stored (upper case) and as advertised.
extern const char* const kUuidStored;
extern const char* const kUuid;
extern const char* const kSerial;

// A mkdtemp root with tmp/ and datafs/, removed at the end.
struct Root {
    Root();
    ~Root();
    std::string path(const std::string& device_path) const { return dir + device_path; }
    void write(const std::string& device_path, const std::string& content) const;
    std::string read(const std::string& device_path) const;
    std::string dir;
};

// A started program (KEZ_ROOT and the given KEZ_PORT_ variables set), killed at the end.
struct Child {
    Child(const std::string& binary, const Root& root,
          const std::vector<std::pair<std::string, std::string>>& env,
          const std::vector<std::string>& args = {});
    ~Child();
    bool alive();
    void stop();
    pid_t pid = -1;
};

using kez::test::free_port;
// Waits until the file exists (at most timeout_ms); true when it does.
bool wait_for_file(const std::string& file, int timeout_ms);

struct HttpReply {
    std::string raw;      // everything received
    int status = 0;       // from the status line
    std::string headers;  // the header block
    std::string body;
};

// POSTs a SOAP 1.2 body to the port on host ("127.0.0.1" or "::1") and reads until the server
// closes the connection.
HttpReply http_post(const std::string& host, int port, const std::string& body);

// A parsed document with the test's namespace prefixes registered for XPath.
class Doc {
  public:
    explicit Doc(const std::string& xml);
    ~Doc();
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    bool ok() const { return doc_ != nullptr; }
    // string() of the expression.
    std::string text(const std::string& xpath) const;
    // Number of nodes the expression selects.
    int count(const std::string& xpath) const;
    // The namespace the prefix stands for on the first node the expression selects.
    std::string ns_of_prefix(const std::string& xpath, const std::string& prefix) const;

  private:
    xmlDocPtr doc_ = nullptr;
    xmlXPathContextPtr ctx_ = nullptr;
};

}  // namespace wsttest
