// Test harness of the WS-Scan service on the shared test-support layer: a temporary device
// root, the service started as its own process on a free port, the HTTP client on real sockets,
// and namespace-aware XPath over the replies.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "http.hpp"
#include "net.hpp"
#include "process.hpp"
#include "temp_root.hpp"
#include "wait.hpp"
#include "xpath.hpp"

namespace wsdscan_test {

using kez::test::free_port;
using kez::test::HttpConnection;
using kez::test::HttpResponse;
using kez::test::wait_until;

// A temporary KEZ_ROOT with the device directories the service uses; removed afterwards.
class TempRoot : public kez::test::TempRoot {
public:
    TempRoot() : kez::test::TempRoot({"/tmp/xml_tickets/eSCL", "/datafs", "/mnt/images/SCN"}, "kez-wsdscan") {}
};

// A unix socket listening at the command-socket path that accepts and holds connections, for
// tests that need the service up but no scanner behind it.
class IdleCommandSocket {
public:
    explicit IdleCommandSocket(const TempRoot& root);
    ~IdleCommandSocket();
    IdleCommandSocket(const IdleCommandSocket&) = delete;
    IdleCommandSocket& operator=(const IdleCommandSocket&) = delete;

private:
    int fd_ = -1;
};

// kez_wsdscan started in the root on a free port (KEZ_PORT_53048), its output in
// <root>/wsdscan.log; stopped in the destructor. The service waits 2 s before it listens, so
// the constructor starts it and wait_ready() waits: start several, then wait on each.
class Service {
public:
    Service(const TempRoot& root, const std::vector<std::string>& args = {});
    // In a root made by someone else (e.g. the device-program stand-in's).
    Service(const std::string& root, const std::vector<std::string>& args = {});
    // True once it listens; a service that ended because another process took its port is
    // started again on another one. False (with the reason on stderr) otherwise.
    bool wait_ready();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    int port() const { return port_; }
    pid_t pid() const { return process_.pid(); }
    kez::test::Process& process() { return process_; }
    std::string url() const;
    std::string log() const { return process_.log(); }

private:
    kez::test::ProcessOptions options(int port) const;
    std::string root_;
    std::vector<std::string> args_;
    int port_ = 0;
    kez::test::Process process_;
};

// An HTTP POST of a SOAP 1.2 envelope (Content-Length framing).
std::string http_post(const std::string& envelope, const std::string& extra_headers = "");

// A SOAP 1.2 envelope with the given header content and body content; the envelope declares
// s (SOAP 1.2), wsa and WSA (WS-Addressing 2004/08), wscn (WS-Scan) and wse (WS-Eventing).
std::string soap_envelope(const std::string& header, const std::string& body);

// The usual WS-Addressing request header: To, Action and MessageID, plus `more`.
std::string wsa_header(const std::string& action, const std::string& message_id,
                       const std::string& more = "");

// The XPath string value of the expression over the document ("" when nothing matches; a
// count() gives its number as text).
std::string xpath(const std::string& xml, const std::string& expr);

// XPath step for an element of the WS-Addressing, WS-Scan or SOAP 1.2 namespace, whatever its
// prefix: e.g. wsa("To") -> *[local-name()='To' and namespace-uri()='...'].
std::string wsa(const std::string& local);
std::string wscn(const std::string& local);
std::string soap12(const std::string& local);

// How many times the text occurs in the service's log, for waiting on the service's own
// report that it got somewhere.
int log_count(const Service& service, const std::string& text);

}  // namespace wsdscan_test
