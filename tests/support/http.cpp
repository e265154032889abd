/*
 * Speaks HTTP/1.1 over a loopback socket and parses the answers by hand. Bytes are taken off the
 * socket in fill, which appends them to pending_; the readers cut their part off its front, so
 * that what follows one response is kept for the next read on the same connection. A reader that
 * may need several fills turns its timeout into one deadline on the steady clock and passes on
 * what is left of it. The one-request helper joins connecting, sending and reading.
 */
#include "http.hpp"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "net.hpp"

namespace kez::test {

namespace {

long now_ms() {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count());
}

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string HttpResponse::header(const std::string& name) const {
    const auto it = headers.find(lower(name));
    return it == headers.end() ? "" : it->second;
}

HttpConnection::HttpConnection(int port, int family) { fd_ = connect_loopback(port, family); }

HttpConnection::HttpConnection(int port, const char* source) {
    fd_ = connect_loopback_from(port, source);
}

HttpConnection::~HttpConnection() { close(); }

void HttpConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second close, such as the destructor's after an explicit one, do nothing.
    fd_ = -1;
}

bool HttpConnection::send_raw(const std::string& bytes) {
    std::size_t off = 0;
    while (off < bytes.size()) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += std::size_t(n);
    }
    return true;
}

bool HttpConnection::fill(int timeout_ms) {
    // A spent deadline arrives here as zero or less and must stop here: poll takes a negative
    // timeout as waiting without end.
    if (fd_ < 0 || timeout_ms <= 0) return false;
    struct pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // Close and error look the same to the callers, as does a timeout above.
    if (n <= 0) return false;
    pending_.append(buf, std::size_t(n));
    return true;
}

std::string HttpConnection::read_exact(std::size_t n, int timeout_ms) {
    const long deadline = now_ms() + timeout_ms;
    while (pending_.size() < n)
        if (!fill(int(deadline - now_ms()))) break;
    // After an early break this takes the fewer bytes there are.
    const std::string out = pending_.substr(0, n);
    pending_.erase(0, out.size());
    return out;
}

std::string HttpConnection::read_to_close(int timeout_ms) {
    const long deadline = now_ms() + timeout_ms;
    while (fill(int(deadline - now_ms()))) {
    }
    std::string out;
    out.swap(pending_);
    return out;
}

bool HttpConnection::peer_closed(int timeout_ms) {
    // Buffered bytes are still unread, so the answer is false even if the peer has closed.
    if (!pending_.empty() || fd_ < 0) return false;
    struct pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char c;
    // Peeking leaves a data byte in place for a later read. Zero means an orderly close; a reset
    // gives -1 and so false.
    return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
}

bool HttpConnection::read_response(HttpResponse* out, int timeout_ms, bool head) {
    *out = HttpResponse();
    // One deadline covers head and body. out->status is set just before a successful return, so a
    // failure leaves it 0 even when headers or part of the body are already filled in.
    const long deadline = now_ms() + timeout_ms;
    std::size_t head_end;
    while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos)
        if (!fill(int(deadline - now_ms()))) return false;
    // Keeps the line end of the last header but not the empty line after it.
    out->raw_head = pending_.substr(0, head_end + 2);
    pending_.erase(0, head_end + 4);
    std::istringstream hs(out->raw_head);
    std::string line;
    std::getline(hs, line);
    const std::size_t sp = line.find(' ');
    if (line.compare(0, 5, "HTTP/") != 0 || sp == std::string::npos) return false;
    // atoi stops at the first non-digit: "HTTP/1.1 503 Busy" has its first space at 8 and gives
    // 503.
    const int status = std::atoi(line.c_str() + sp + 1);
    while (std::getline(hs, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.erase(0, 1);
        // A repeated header keeps its last value.
        out->headers[lower(line.substr(0, colon))] = value;
    }
    // A 1xx answer is returned as a response of its own; the final one is left for the next call.
    if (head || status / 100 == 1 || status == 204 || status == 304) {
        out->status = status;
        return true;
    }
    // Looked at before Content-Length, so chunking wins when both are present.
    if (lower(out->header("transfer-encoding")).find("chunked") != std::string::npos) {
        for (;;) {
            std::size_t eol;
            while ((eol = pending_.find("\r\n")) == std::string::npos)
                if (!fill(int(deadline - now_ms()))) return false;
            // The size is hexadecimal, and parsing stops at an extension: "1a;x" gives 26.
            const std::size_t size = std::strtoul(pending_.substr(0, eol).c_str(), nullptr, 16);
            if (size == 0) {
                // Trailer lines, if any, end with an empty line.
                pending_.erase(0, eol + 2);
                for (;;) {
                    // Without trailers the empty line follows directly. Fewer than two buffered
                    // bytes compare unequal and lead to another fill.
                    if (pending_.compare(0, 2, "\r\n") == 0) {
                        pending_.erase(0, 2);
                        break;
                    }
                    const std::size_t end = pending_.find("\r\n\r\n");
                    if (end != std::string::npos) {
                        pending_.erase(0, end + 4);
                        break;
                    }
                    if (!fill(int(deadline - now_ms()))) return false;
                }
                out->status = status;
                return true;
            }
            // Size line, its line end, the data and its line end: "5\r\nhello\r\n" has eol 1 and
            // needs 1 + 2 + 5 + 2 = 10 bytes.
            while (pending_.size() < eol + 2 + size + 2)
                if (!fill(int(deadline - now_ms()))) return false;
            out->body.append(pending_, eol + 2, size);
            pending_.erase(0, eol + 2 + size + 2);
        }
    }
    if (out->headers.count("content-length") != 0) {
        const std::size_t length = std::strtoul(out->header("content-length").c_str(), nullptr, 10);
        while (pending_.size() < length)
            if (!fill(int(deadline - now_ms()))) return false;
        out->body = pending_.substr(0, length);
        pending_.erase(0, length);
    } else {
        out->body = read_to_close(int(deadline - now_ms()));
    }
    out->status = status;
    return true;
}

std::string http_request_text(const std::string& method, const std::string& path,
                              const std::string& body, const std::string& extra_headers) {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: localhost\r\n" + extra_headers;
    // A POST or PUT with an empty body still says Content-Length: 0.
    if (!body.empty() || method == "POST" || method == "PUT")
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

HttpResponse http_request(int port, const std::string& method, const std::string& path,
                          const std::string& body, const std::string& extra_headers, int family,
                          int timeout_ms) {
    HttpResponse r;
    HttpConnection c(port, family);
    if (!c.ok() || !c.send_raw(http_request_text(method, path, body, extra_headers))) return r;
    // HEAD must be passed on: its answer may name a Content-Length for a body that never comes.
    if (!c.read_response(&r, timeout_ms, method == "HEAD")) r.status = 0;
    return r;
}

}  // namespace kez::test
