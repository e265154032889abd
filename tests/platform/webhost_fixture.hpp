// kez_webhost, the web server stand-in with the handler library, in a temporary device root on
// a free port, talked to over HTTP on a real socket.
#pragma once

#include <chrono>
#include <string>

#include "http.hpp"
#include "net.hpp"
#include "process.hpp"
#include "temp_root.hpp"

namespace kez::test {

// Starts the web host in the root on a free port (KEZ_PORT_8080), its output in
// <root>/webhost.log, and waits until it accepts connections. The port, or -1 with the reason
// and the host's log in *why.
inline int start_webhost(Process &host, const std::string &root, std::string *why)
{
    return start_on_free_port(
        host,
        [&root](int port) {
            ProcessOptions o;
            o.program = KEZ_WEBHOST_PATH;
            o.env = {{"KEZ_ROOT", root}, {"KEZ_PORT_8080", std::to_string(port)}};
            o.log = root + "/webhost.log";
            return o;
        },
        why);
}

// A real client program run to its end, for tests whose point is what that client does.
struct ClientRun {
    bool ended = false;   // it ended within the bound (else it was stopped)
    int exit_code = -1;   // its exit code; -1 when it was ended by a signal
    std::string output;   // its standard output and error
    std::string describe; // how it ended, for failure messages
};

// Runs the client with its output in options.log (which must be set); one that outlasts the
// bound is stopped and reported as not ended.
inline ClientRun run_client(const ProcessOptions &options, std::chrono::milliseconds bound)
{
    ClientRun r;
    Process client(options);
    r.ended = client.wait_end(bound);
    if (!r.ended)
        client.stop();
    r.exit_code = client.exit_code();
    r.output = client.log();
    r.describe = client.describe();
    return r;
}

class WebHost {
public:
    WebHost() : root_({"/tmp/xml_tickets/DevMgmt", "/tmp/xml_tickets/eSCL", "/datafs", "/web/eSCL"}, "webhost") {}

    // Starts the host; true once it accepts connections (why() says what went wrong).
    bool start()
    {
        port_ = start_webhost(process_, root_.path(), &why_);
        return port_ > 0;
    }
    const std::string &why() const { return why_; }
    const TempRoot &root() const { return root_; }
    int port() const { return port_; }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    HttpResponse get(const std::string &path, int family = AF_INET) const
    {
        return http_request(port_, "GET", path, "", "", family);
    }
    // Writes a file below the root, its directory made first.
    void put_file(const std::string &fixed, const std::string &content) const { root_.write(fixed, content); }

private:
    TempRoot root_;  // before the host, so that the host has ended when its root goes
    Process process_;
    int port_ = -1;
    std::string why_;
};

}  // namespace kez::test
