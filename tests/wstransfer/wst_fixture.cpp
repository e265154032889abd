#include "wst_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace wsttest {

const char* const kUuidStored = "0C3E5A1B-2D4F-4A6B-8C9D-0E1F2A3B4C5D";
const char* const kUuid = "0c3e5a1b-2d4f-4a6b-8c9d-0e1f2a3b4c5d";
const char* const kSerial = "KQ1&<2>345";

Root::Root() {
    char tmpl[] = "/tmp/kez-wst.XXXXXX";
    dir = mkdtemp(tmpl);
    mkdir((dir + "/tmp").c_str(), 0755);
    mkdir((dir + "/datafs").c_str(), 0755);
    std::string image(288, '\0');
    image.replace(25, 10, kSerial);
    image.replace(241, 36, kUuidStored);
    write("/datafs/nvram.bin", image);
}

Root::~Root() {
    const std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) perror("rm");
}

void Root::write(const std::string& device_path, const std::string& content) const {
    std::ofstream(path(device_path), std::ios::binary | std::ios::trunc) << content;
}

std::string Root::read(const std::string& device_path) const {
    std::ifstream in(path(device_path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Child::Child(const std::string& binary, const Root& root,
             const std::vector<std::pair<std::string, std::string>>& env,
             const std::vector<std::string>& args) {
    pid = fork();
    if (pid != 0) return;
    setenv("KEZ_ROOT", root.dir.c_str(), 1);
    for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
    const std::string log = root.dir + "/" + binary.substr(binary.rfind('/') + 1) + ".log";
    if (freopen(log.c_str(), "a", stdout) == nullptr) _exit(127);
    dup2(fileno(stdout), 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

Child::~Child() { stop(); }

bool Child::alive() {
    if (pid <= 0) return false;
    int status;
    if (waitpid(pid, &status, WNOHANG) == 0) return true;
    pid = -1;  // reaped
    return false;
}

void Child::stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    pid = -1;
}

bool wait_for_file(const std::string& file, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (access(file.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return access(file.c_str(), F_OK) == 0;
}

HttpReply http_post(const std::string& host, int port, const std::string& body) {
    HttpReply reply;
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    socklen_t len;
    if (host.find(':') != std::string::npos) {
        auto* a6 = reinterpret_cast<struct sockaddr_in6*>(&ss);
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(uint16_t(port));
        inet_pton(AF_INET6, host.c_str(), &a6->sin6_addr);
        len = sizeof *a6;
    } else {
        auto* a4 = reinterpret_cast<struct sockaddr_in*>(&ss);
        a4->sin_family = AF_INET;
        a4->sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, host.c_str(), &a4->sin_addr);
        len = sizeof *a4;
    }
    const int fd = socket(ss.ss_family, SOCK_STREAM, 0);
    struct timeval tv = {15, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&ss), len) != 0) {
        close(fd);
        return reply;
    }
    const std::string host_header = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string request = "POST / HTTP/1.1\r\nHost: " + host_header + ":" +
                                std::to_string(port) +
                                "\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) reply.raw.append(buf, size_t(n));
    }
    close(fd);
    const size_t end = reply.raw.find("\r\n\r\n");
    if (end != std::string::npos) {
        reply.headers = reply.raw.substr(0, end + 2);
        reply.body = reply.raw.substr(end + 4);
    }
    if (reply.raw.compare(0, 9, "HTTP/1.1 ") == 0) reply.status = atoi(reply.raw.c_str() + 9);
    return reply;
}

Doc::Doc(const std::string& xml) {
    doc_ = xmlReadMemory(xml.data(), int(xml.size()), "reply.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc_ == nullptr) return;
    ctx_ = xmlXPathNewContext(doc_);
    static const char* const prefixes[][2] = {
        {"s", "http://www.w3.org/2003/05/soap-envelope"},
        {"a", "http://schemas.xmlsoap.org/ws/2004/08/addressing"},
        {"mex", "http://schemas.xmlsoap.org/ws/2004/09/mex"},
        {"dp", "http://schemas.xmlsoap.org/ws/2006/02/devprof"},
        {"d", "http://schemas.xmlsoap.org/ws/2005/04/discovery"},
        {"pnpx", "http://schemas.microsoft.com/windows/pnpx/2005/10"},
        {"df", "http://schemas.microsoft.com/windows/2008/09/devicefoundation"},
        {"uns1", "http://schemas.microsoft.com/windows/test/testdevice/11/2005"},
    };
    for (const auto& p : prefixes)
        xmlXPathRegisterNs(ctx_, BAD_CAST p[0], BAD_CAST p[1]);
}

Doc::~Doc() {
    if (ctx_ != nullptr) xmlXPathFreeContext(ctx_);
    if (doc_ != nullptr) xmlFreeDoc(doc_);
}

std::string Doc::text(const std::string& xpath) const {
    if (ctx_ == nullptr) return "<no document>";
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST("string(" + xpath + ")").c_str(), ctx_);
    std::string out = r != nullptr && r->stringval != nullptr
                          ? reinterpret_cast<const char*>(r->stringval)
                          : "<bad xpath>";
    xmlXPathFreeObject(r);
    return out;
}

int Doc::count(const std::string& xpath) const {
    if (ctx_ == nullptr) return -1;
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
    const int n = r != nullptr && r->nodesetval != nullptr ? r->nodesetval->nodeNr : 0;
    xmlXPathFreeObject(r);
    return n;
}

std::string Doc::ns_of_prefix(const std::string& xpath, const std::string& prefix) const {
    if (ctx_ == nullptr) return "";
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
    std::string out;
    if (r != nullptr && r->nodesetval != nullptr && r->nodesetval->nodeNr > 0) {
        xmlNsPtr ns = xmlSearchNs(doc_, r->nodesetval->nodeTab[0], BAD_CAST prefix.c_str());
        if (ns != nullptr) out = reinterpret_cast<const char*>(ns->href);
    }
    xmlXPathFreeObject(r);
    return out;
}

}  // namespace wsttest
