// The simulated scanner for DAVU tests: vantor_sim and kez_webhost with the handler library in one
// temporary root, the library's static documents installed as start-up installs them, the
// administrator's password line made with md5sum, and a scan for a secret in everything the run
// left (this process's output, both logs, every file of the root).
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "admin_realm.h"
#include "files.hpp"
#include "http.hpp"
#include "platform/vantor/sim_process.hpp"
#include "process.hpp"
#include "webhost_fixture.hpp"

namespace kez::test {

// Copies the installed-document tree of the build (every service directory, empty ones too)
// below <root>/tmp/xml_tickets, as scripts/run.d/services does.
inline bool install_davu_templates(const std::string &root)
{
    std::error_code ec;
    const std::filesystem::path to = root + "/tmp/xml_tickets";
    std::filesystem::create_directories(to, ec);
    std::filesystem::copy(KEZ_DAVU_TEMPLATES, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    return !ec;
}

// The administrator's line of /etc/user.txt for this password, as the web server's password tool
// writes it: "admin:<realm>:" and md5sum's digest of "admin:<realm>:<password>". Empty when md5sum
// cannot be run.
inline std::string administrator_line(const std::string &password)
{
    const std::string prefix = KEZ_ADMIN_USER ":" KEZ_ADMIN_REALM ":";
    const std::string input = prefix + password;
    std::string command = "printf '%s' '";
    for (char c : input)
        command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "' | md5sum";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return "";
    char digest[33] = "";
    bool ok = std::fread(digest, 1, 32, p) == 32;
    ok = pclose(p) == 0 && ok;
    return ok ? prefix + std::string(digest, 32) : "";
}

// The files below dir that hold text (the path of each).
inline std::vector<std::string> files_holding(const std::string &dir, const std::string &text)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && read_file(it->path().string()).find(text) != std::string::npos)
            found.push_back(it->path().string());
    }
    return found;
}

class DavuHost {
public:
    // The device program with the scenario, then the web host in its root.
    explicit DavuHost(const std::string &scenario = "") : sim_(scenario)
    {
        if (!sim_.ok()) {
            why_ = "the device program did not start";
            return;
        }
        root_ = sim_.root();
        if (!install_davu_templates(root_)) {
            why_ = "the static documents could not be installed";
            return;
        }
        port_ = start_webhost(host_, root_, &why_);
        ok_ = port_ > 0;
    }
    DavuHost(const DavuHost &) = delete;
    DavuHost &operator=(const DavuHost &) = delete;

    bool ok() const { return ok_; }
    std::string log() const
    {
        return why_ + "\n--- web host:\n" + read_file(root_ + "/webhost.log") + "\n--- device:\n" + sim_.log();
    }
    const std::string &root() const { return root_; }
    int port() const { return port_; }
    vantor::SimProcess &sim() { return sim_; }

    // Sets the administrator's password (an empty text: an empty file, no password set).
    bool set_password(const std::string &password) const
    {
        const std::string line = password.empty() ? "" : administrator_line(password);
        if (!password.empty() && line.empty())
            return false;
        std::error_code ec;
        std::filesystem::create_directories(root_ + "/etc", ec);
        return write_file(root_ + "/etc/user.txt", password.empty() ? "" : line + "\n");
    }

    HttpResponse http(const std::string &method, const std::string &path, const std::string &body = "",
                      const std::string &extra_headers = "") const
    {
        return http_request(port_, method, path, body, extra_headers);
    }

    // The files of the root that hold text: the logs, the documents, the device's files.
    std::vector<std::string> files_holding(const std::string &text) const { return kez::test::files_holding(root_, text); }

private:
    vantor::SimProcess sim_;  // first: the web host ends before the root goes
    std::string root_;
    Process host_;
    int port_ = -1;
    bool ok_ = false;
    std::string why_;
};

// curl's request with the administrator's Digest credentials (an empty password: none given):
// the last response's status and Location; status -1 when curl failed. Its output goes outside
// the root.
struct CurlAnswer {
    int status = -1;
    std::string location;
};
inline CurlAnswer curl_admin(const DavuHost &host, const std::string &method, const std::string &path,
                             const std::string &user_password, const std::string &body = "<x/>")
{
    const std::string out = host.root() + ".curl-headers.log";
    kez::test::ProcessOptions o;
    o.program = "/usr/bin/curl";
    o.args = {"-s", "-D", "-", "-o", "/dev/null", "-X", method, "-H", "Content-Type: text/xml", "--data-binary", body};
    if (!user_password.empty())
        o.args.insert(o.args.end(), {"--digest", "-u", user_password});
    o.args.push_back("http://127.0.0.1:" + std::to_string(host.port()) + path);
    o.log = out;
    const kez::test::ClientRun run = kez::test::run_client(o, std::chrono::seconds(60));
    std::remove(out.c_str());
    CurlAnswer a;
    if (!run.ended || run.exit_code != 0)
        return a;
    // The headers of every response, the Digest challenge first: the last status line counts.
    size_t at = 0;
    while (at < run.output.size()) {
        size_t end = run.output.find('\n', at);
        if (end == std::string::npos)
            end = run.output.size();
        std::string line = run.output.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 5, "HTTP/") == 0) {
            a.status = std::atoi(line.substr(line.find(' ') + 1).c_str());
            a.location.clear();
        } else if (line.size() > 9 && (line.compare(0, 9, "Location:") == 0 || line.compare(0, 9, "location:") == 0)) {
            a.location = line.substr(line.find_first_not_of(' ', 9));
        }
        at = end + 1;
    }
    return a;
}

// The status alone.
inline int curl_status(const DavuHost &host, const std::string &method, const std::string &path,
                       const std::string &user_password, const std::string &body = "<x/>")
{
    return curl_admin(host, method, path, user_password, body).status;
}

}  // namespace kez::test
