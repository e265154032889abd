/*
 * Starts the scan service for a test and builds the SOAP requests and XPath steps used to talk to
 * it. A Service launches its process in the constructor, and wait_ready() then settles whether it
 * listens, moving it to another port if the first was lost. The request helpers nest: wsa_header
 * fills the header of soap_envelope, whose result http_post wraps as the body. The namespace
 * constants serve both writing and querying.
 */
#include "harness.hpp"

#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace wsdscan_test {

namespace {

const char* kNsWsa = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const char* kNsWscn = "http://schemas.microsoft.com/windows/2006/08/wdp/scan";
const char* kNsSoap12 = "http://www.w3.org/2003/05/soap-envelope";

}  // namespace

IdleCommandSocket::IdleCommandSocket(const TempRoot& root) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s", root.at("/tmp/gensock.socket").c_str());
    // Nothing here accepts, so a client can connect through the backlog but gets no answer. The
    // root must already have its /tmp directory, and bind fails if the socket file exists, so a
    // root takes one such socket.
    if (bind(fd_, reinterpret_cast<struct sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0)
        abort();
}

IdleCommandSocket::~IdleCommandSocket() { close(fd_); }

// Only the path is kept, so the TempRoot must outlive the service that works and logs in it.
Service::Service(const TempRoot& root, const std::vector<std::string>& args)
    : Service(root.path(), args) {}

Service::Service(const std::string& root, const std::vector<std::string>& args)
    : root_(root), args_(args) {
    // Started at once so that several services sit out their start-up wait side by side.
    port_ = free_port();
    // -1 stands for both failures, no port and no process; wait_ready() then goes straight to
    // start_on_free_port.
    if (port_ < 0 || !process_.start(options(port_))) port_ = -1;
}

kez::test::ProcessOptions Service::options(int port) const {
    kez::test::ProcessOptions o;
    o.program = KEZ_WSDSCAN_BIN;
    o.args = args_;
    o.env = {{"KEZ_ROOT", root_}, {"KEZ_PORT_53048", std::to_string(port)}};
    o.log = root_ + "/wsdscan.log";
    o.append_log = true;  // a service started again, or a second one in the root, adds to it
    return o;
}

bool Service::wait_ready() {
    using kez::test::Readiness;
    std::string why = "no free port or fork failed";
    if (port_ > 0) {
        switch (kez::test::wait_ready(process_, [this] { return kez::test::can_connect(port_); })) {
        case Readiness::ready:
            return true;
        case Readiness::timed_out:
            fprintf(stderr, "%s but does not listen on port %d; its log:\n%s\n",
                    process_.describe().c_str(), port_, log().c_str());
            process_.stop();
            return false;
        case Readiness::ended:
            // An early end counts as a lost race only if the port is now in use by something else;
            // otherwise the service failed by itself and a retry would hide that.
            if (!kez::test::port_taken(port_)) {
                fprintf(stderr, "%s before it listened on port %d; its log:\n%s\n",
                        process_.describe().c_str(), port_, log().c_str());
                return false;
            }
            break;  // another process took the port: try others
        }
    }
    // port_ may change here, so url() should be read only after wait_ready() has returned true.
    port_ = kez::test::start_on_free_port(process_, [this](int port) { return options(port); }, &why);
    if (port_ > 0) return true;
    fprintf(stderr, "kez_wsdscan did not start: %s\n", why.c_str());
    return false;
}

std::string Service::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

int log_count(const Service& service, const std::string& text) {
    const std::string log = service.log();
    int n = 0;
    // Counts matches that do not overlap: "aa" occurs twice in "aaaa". The text must not be empty,
    // since the search moves on by its length.
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
}

// Each line in extra_headers must bring its own \r\n, as Content-Length follows directly. The
// length is in bytes, which is what size() gives for UTF-8.
std::string http_post(const std::string& envelope, const std::string& extra_headers) {
    return "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/soap+xml; charset=utf-8\r\n" +
           extra_headers + "Content-Length: " + std::to_string(envelope.size()) + "\r\n\r\n" +
           envelope;
}

// header and body go in unescaped, so they must be well-formed and may use the prefixes declared
// here. wsa and WSA are bound to the same namespace, so a request can use either spelling.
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
    // The action is appended to the scan namespace after a slash; more follows the MessageID as
    // further header elements.
    return "<wsa:To s:mustUnderstand=\"1\">http://localhost/scan</wsa:To>"
           "<wsa:Action s:mustUnderstand=\"1\">" +
           std::string(kNsWscn) + "/" + action + "</wsa:Action><wsa:MessageID>" + message_id +
           "</wsa:MessageID>" + more;
}

std::string xpath(const std::string& xml, const std::string& expr) {
    const kez::test::XmlDoc doc(xml);
    // A reply that is no XML matches nothing, as an empty node-set does.
    return doc.ok() ? doc.text(expr) : "";
}

// These return single steps, to be joined into a path such as "//" + wsa("To"); they match
// whatever prefix the reply uses.
std::string wsa(const std::string& local) { return kez::test::ns_step(kNsWsa, local); }
std::string wscn(const std::string& local) { return kez::test::ns_step(kNsWscn, local); }
std::string soap12(const std::string& local) { return kez::test::ns_step(kNsSoap12, local); }

}  // namespace wsdscan_test
