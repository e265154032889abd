#include "harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace wsdscan_test {

namespace {

const char* kNsWsa = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const char* kNsWscn = "http://schemas.microsoft.com/windows/2006/08/wdp/scan";
const char* kNsSoap12 = "http://www.w3.org/2003/05/soap-envelope";

void mkdirs(const std::string& p) {
    std::string cur;
    std::stringstream ss(p);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        cur += "/" + part;
        mkdir(cur.c_str(), 0755);
    }
}

long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

std::string ns_step(const char* ns, const std::string& local) {
    return "*[local-name()='" + local + "' and namespace-uri()='" + ns + "']";
}

}  // namespace

TempRoot::TempRoot() {
    char tmpl[] = "/tmp/kez-wsdscan.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    path_ = tmpl;
    for (const char* d : {"/tmp/xml_tickets/eSCL", "/datafs", "/mnt/images/SCN"}) mkdirs(path_ + d);
}

TempRoot::~TempRoot() {
    if (getenv("KEZ_KEEP_ROOT") != nullptr) return;
    const std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path_.c_str());
}

IdleCommandSocket::IdleCommandSocket(const TempRoot& root) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s", root.at("/tmp/gensock.socket").c_str());
    if (bind(fd_, reinterpret_cast<struct sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0)
        abort();
}

IdleCommandSocket::~IdleCommandSocket() { close(fd_); }

Service::Service(const TempRoot& root, const std::vector<std::string>& args)
    : root_(root.path()) {
    start(args);
}

Service::Service(const std::string& root, const std::vector<std::string>& args) : root_(root) {
    start(args);
}

void Service::start(const std::vector<std::string>& args) {
    args_ = args;
    port_ = free_port();
    const std::string logfile = root_ + "/wsdscan.log";
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(logfile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out, 1);
        dup2(out, 2);
        setenv("KEZ_ROOT", root_.c_str(), 1);
        setenv("KEZ_PORT_53048", std::to_string(port_).c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KEZ_WSDSCAN_BIN));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KEZ_WSDSCAN_BIN, argv.data());
        _exit(127);
    }
}

bool Service::wait_ready() {
    // The service sleeps 2 s at start-up before it listens. One that ends first (it could not
    // bind its port) is started again on another port.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const long deadline = now_ms() + 15000;
        while (now_ms() < deadline) {
            const int fd = kez::test::connect_loopback(port_);
            if (fd >= 0) {
                close(fd);
                return true;
            }
            if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(50000);
        }
        if (pid_ > 0) break;  // still running but not listening: no new port helps
        fprintf(stderr, "kez_wsdscan on port %d ended before it listened; starting it again\n", port_);
        start(args_);
    }
    fprintf(stderr, "kez_wsdscan did not start listening:\n%s\n", log().c_str());
    return false;
}

Service::~Service() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string Service::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string Service::log() const {
    std::ifstream f(root_ + "/wsdscan.log");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

HttpConnection::HttpConnection(int port, bool ipv6) { fd_ = kez::test::connect_loopback(port, ipv6 ? AF_INET6 : AF_INET); }

HttpConnection::~HttpConnection() {
    if (fd_ >= 0) close(fd_);
}

bool HttpConnection::send_raw(const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}

bool HttpConnection::fill(int timeout_ms) {
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[65536];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending_.append(buf, size_t(n));
    return true;
}

std::string HttpConnection::read_exact(std::size_t n, int timeout_ms) {
    const long deadline = now_ms() + timeout_ms;
    while (pending_.size() < n && now_ms() < deadline)
        if (!fill(int(deadline - now_ms()))) break;
    const std::string out = pending_.substr(0, n);
    pending_.erase(0, out.size());
    return out;
}

bool HttpConnection::peer_closed(int timeout_ms) {
    if (!pending_.empty()) return false;
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char c;
    return recv(fd_, &c, 1, MSG_PEEK) == 0;
}

bool HttpConnection::read_response(HttpResponse* out, int timeout_ms) {
    const long deadline = now_ms() + timeout_ms;
    size_t head_end;
    while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos)
        if (now_ms() >= deadline || !fill(int(deadline - now_ms()))) return false;
    out->raw_head = pending_.substr(0, head_end + 2);
    pending_.erase(0, head_end + 4);
    std::istringstream hs(out->raw_head);
    std::string line;
    std::getline(hs, line);
    out->status = atoi(line.c_str() + line.find(' ') + 1);
    out->headers.clear();
    while (std::getline(hs, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (auto& ch : name) ch = char(tolower((unsigned char)ch));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value[0] == ' ') value.erase(0, 1);
        out->headers[name] = value;
    }
    out->body.clear();
    if (out->headers.count("transfer-encoding") &&
        out->headers["transfer-encoding"].find("chunked") != std::string::npos) {
        for (;;) {
            size_t eol;
            while ((eol = pending_.find("\r\n")) == std::string::npos)
                if (now_ms() >= deadline || !fill(int(deadline - now_ms()))) return false;
            const size_t size = strtoul(pending_.substr(0, eol).c_str(), nullptr, 16);
            while (pending_.size() < eol + 2 + size + 2)
                if (now_ms() >= deadline || !fill(int(deadline - now_ms()))) return false;
            out->body.append(pending_, eol + 2, size);
            pending_.erase(0, eol + 2 + size + 2);
            if (size == 0) return true;
        }
    }
    const size_t length =
        out->headers.count("content-length") ? strtoul(out->headers["content-length"].c_str(), nullptr, 10) : 0;
    while (pending_.size() < length)
        if (now_ms() >= deadline || !fill(int(deadline - now_ms()))) return false;
    out->body = pending_.substr(0, length);
    pending_.erase(0, length);
    return true;
}

std::string http_post(const std::string& envelope, const std::string& extra_headers) {
    return "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/soap+xml; charset=utf-8\r\n" +
           extra_headers + "Content-Length: " + std::to_string(envelope.size()) + "\r\n\r\n" +
           envelope;
}

std::string soap_envelope(const std::string& header, const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
           "<s:Envelope xmlns:s=\"" + kNsSoap12 + "\" xmlns:wsa=\"" + kNsWsa +
           "\" xmlns:wscn=\"" + kNsWscn +
           "\" xmlns:WSA=\"" + kNsWsa +
           "\" xmlns:wse=\"http://schemas.xmlsoap.org/ws/2004/08/eventing\">" + "<s:Header>" +
           header + "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

std::string wsa_header(const std::string& action, const std::string& message_id,
                       const std::string& more) {
    return "<wsa:To s:mustUnderstand=\"1\">http://localhost/scan</wsa:To>"
           "<wsa:Action s:mustUnderstand=\"1\">" +
           std::string(kNsWscn) + "/" + action + "</wsa:Action><wsa:MessageID>" + message_id +
           "</wsa:MessageID>" + more;
}

std::string xpath(const std::string& xml, const std::string& expr) {
    char tmpl[] = "/tmp/kez-xpath.XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0) return "";
    if (write(fd, xml.data(), xml.size()) != ssize_t(xml.size())) {
        close(fd);
        unlink(tmpl);
        return "";
    }
    close(fd);
    const std::string cmd = "xmllint --xpath \"" + expr + "\" " + tmpl + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    unlink(tmpl);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string wsa(const std::string& local) { return ns_step(kNsWsa, local); }
std::string wscn(const std::string& local) { return ns_step(kNsWscn, local); }
std::string soap12(const std::string& local) { return ns_step(kNsSoap12, local); }

}  // namespace wsdscan_test
