// Test harness of the WS-Scan service: a temporary device root, the service started as its own
// process on a free port, a raw HTTP client on real sockets and XPath queries through xmllint.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "net.hpp"

namespace wsdscan_test {

// A temporary KEZ_ROOT with the device directories the service uses; removed afterwards.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const std::string& path() const { return path_; }
    std::string at(const std::string& fixed) const { return path_ + fixed; }

private:
    std::string path_;
};

// A free TCP port on loopback (for KEZ_PORT_<default>).
using kez::test::free_port;

// A unix socket listening at the command-socket path that accepts and holds connections, for
// tests that need the service up but no scanner behind it.
class IdleCommandSocket {
public:
    explicit IdleCommandSocket(const TempRoot& root);
    ~IdleCommandSocket();

private:
    int fd_ = -1;
};

// kez_wsdscan started in the root on a free port; stopped (killed) in the destructor. The
// service waits 2 s before it listens: start several, then wait_ready on each (which starts
// one again on another port when it ended without listening).
class Service {
public:
    Service(const TempRoot& root, const std::vector<std::string>& args = {});
    // In a root made by someone else (e.g. the device-program stand-in's).
    Service(const std::string& root, const std::vector<std::string>& args = {});
    bool wait_ready();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string url() const;
    std::string log() const;

private:
    void start(const std::vector<std::string>& args);
    std::string root_;
    std::vector<std::string> args_;
    int port_ = 0;
    pid_t pid_ = -1;
};

struct HttpResponse {
    int status = 0;
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::string raw_head;  // status line and headers as received
};

// One TCP connection to the service.
class HttpConnection {
public:
    HttpConnection(int port, bool ipv6 = false);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;
    bool ok() const { return fd_ >= 0; }
    bool send_raw(const std::string& bytes);
    // Reads exactly n bytes (less when the peer closes first).
    std::string read_exact(std::size_t n, int timeout_ms = 5000);
    // Reads one HTTP response (Content-Length or chunked body).
    bool read_response(HttpResponse* out, int timeout_ms = 10000);
    // True when the peer has closed the connection (nothing more to read).
    bool peer_closed(int timeout_ms = 3000);

private:
    bool fill(int timeout_ms);
    int fd_ = -1;
    std::string pending_;
};

// An HTTP POST of a SOAP 1.2 envelope (Content-Length framing).
std::string http_post(const std::string& envelope, const std::string& extra_headers = "");

// A SOAP 1.2 envelope with the given header content and body content; the envelope declares
// s (SOAP 1.2), wsa and WSA (WS-Addressing 2004/08), wscn (WS-Scan) and wse (WS-Eventing).
std::string soap_envelope(const std::string& header, const std::string& body);

// The usual WS-Addressing request header: To, Action and MessageID, plus `more`.
std::string wsa_header(const std::string& action, const std::string& message_id,
                       const std::string& more = "");

// Evaluates an XPath expression over the document with xmllint; "" when nothing matches.
std::string xpath(const std::string& xml, const std::string& expr);

// XPath step for an element of the WS-Addressing, WS-Scan or SOAP 1.2 namespace, whatever its
// prefix: e.g. wsa("To") -> *[local-name()='To' and namespace-uri()='...'].
std::string wsa(const std::string& local);
std::string wscn(const std::string& local);
std::string soap12(const std::string& local);

}  // namespace wsdscan_test
