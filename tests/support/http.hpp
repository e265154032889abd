// The one HTTP client of the tests: a connection on a real socket that sends bytes exactly as
// given (also broken or hostile ones) and reads whole responses back (Content-Length, chunked,
// or up to the close), and a one-request helper for the common case.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <map>
#include <string>

namespace kez::test {

struct HttpResponse {
    int status = 0;                              // 0: no response was read
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;                            // de-chunked
    std::string raw_head;                        // status line and headers as received
    // The header's value, "" when absent (name in any case).
    std::string header(const std::string& name) const;
};

class HttpConnection {
public:
    // Connects to the loopback address of the family (AF_INET or AF_INET6) on the port.
    explicit HttpConnection(int port, int family = AF_INET);
    // Connects to the IPv4 loopback port from the source address (connect_loopback_from).
    HttpConnection(int port, const char* source);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Sends all the bytes; false when the peer refuses them.
    bool send_raw(const std::string& bytes);
    // Reads exactly n bytes (fewer when the peer closes or the time runs out first).
    std::string read_exact(std::size_t n, int timeout_ms = 5000);
    // Reads one response. A response to HEAD, 1xx, 204 and 304 has no body; one with neither
    // Content-Length nor chunking ends with the connection. False when no whole response
    // came within the time.
    bool read_response(HttpResponse* out, int timeout_ms = 30000, bool head = false);
    // True when the peer closes the connection within the time, with nothing left to read.
    bool peer_closed(int timeout_ms = 3000);
    // Everything the peer sends until it closes or the time runs out.
    std::string read_to_close(int timeout_ms = 30000);
    void close();

private:
    bool fill(int timeout_ms);
    int fd_ = -1;
    std::string pending_;
};

// A request's bytes: request line, Host, the extra header lines (each ending in \r\n),
// Content-Length when there is a body (or the method sends one), then the body.
std::string http_request_text(const std::string& method, const std::string& path,
                              const std::string& body = "", const std::string& extra_headers = "");

// One request on a new connection to the loopback port; status 0 when it failed.
HttpResponse http_request(int port, const std::string& method, const std::string& path,
                          const std::string& body = "", const std::string& extra_headers = "",
                          int family = AF_INET, int timeout_ms = 30000);

}  // namespace kez::test
