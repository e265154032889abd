// The simulated scanner behind the web host, for eSCL tests: vantor_sim in a temporary root, and
// kez_webhost with the handler library in the same root on a free port. Also the SANE
// configuration that points sane-airscan and the escl backend at the host by URL.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/vantor/sim_process.hpp"
#include "webhost_fixture.hpp"

namespace kez::test {

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A ScanSettings body for the feeder, as eSCL clients send it (sizes in 1/300 inch).
inline std::string feeder_settings(bool duplex = false, const std::string &mode = "Grayscale8", int dpi = 100,
                                   int width = 1181, int height = 1772)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scan:ScanSettings "
           "xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
           "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:Version>2.63</pwg:Version>"
           "<pwg:ScanRegions><pwg:ScanRegion><pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches"
           "</pwg:ContentRegionUnits><pwg:XOffset>0</pwg:XOffset><pwg:YOffset>0</pwg:YOffset><pwg:Width>" +
           std::to_string(width) + "</pwg:Width><pwg:Height>" + std::to_string(height) +
           "</pwg:Height></pwg:ScanRegion></pwg:ScanRegions><pwg:InputSource>Feeder</pwg:InputSource>"
           "<scan:ColorMode>" + mode + "</scan:ColorMode><pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat>"
           "<scan:XResolution>" + std::to_string(dpi) + "</scan:XResolution><scan:YResolution>" +
           std::to_string(dpi) + "</scan:YResolution><scan:Duplex>" + (duplex ? "true" : "false") +
           "</scan:Duplex></scan:ScanSettings>";
}

class EsclHost {
public:
    explicit EsclHost(const std::string &scenario) : sim_(scenario)
    {
        if (!sim_.ok())
            return;
        root_ = sim_.root();
        for (const char *d : {"/tmp/xml_tickets/eSCL", "/web/eSCL", "/sys/class/net/eth0", "/mnt/images/SCN",
                              "/sane/airscan", "/sane/escl"})
            std::system(("mkdir -p '" + root_ + d + "'").c_str());
        // The client's link is up.
        write_file(root_ + "/sys/class/net/eth0/carrier", "1\n");
        // What start-up copies into place.
        const std::string templates = KEZ_ESCL_TEMPLATES;
        write_file(root_ + "/web/eSCL/ScannerCapabilities", read_file(templates + "/ScannerCapabilities"));
        write_file(root_ + "/web/eSCL/ScannerStatus.xml", read_file(templates + "/ScannerStatus.xml"));
        write_file(root_ + "/tmp/xml_tickets/eSCL/eSclManifest.xml", read_file(templates + "/eSclManifest.xml"));
        ok_ = start_host();
        const std::string url = "http://127.0.0.1:" + std::to_string(port_);
        write_file(root_ + "/sane/airscan/dll.conf", "airscan\n");
        write_file(root_ + "/sane/airscan/airscan.conf",
                   "[devices]\n\"KEZ\" = " + url + "/eSCL, eSCL\n[options]\ndiscovery = disable\n");
        write_file(root_ + "/sane/escl/dll.conf", "escl\n");
        write_file(root_ + "/sane/escl/escl.conf", "device " + url + " KEZ\n");
    }
    ~EsclHost()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // A host that does not stop within 5 s is killed, so a test never hangs on it.
            for (int i = 0; i < 500 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waitpid(pid_, nullptr, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
    }
    EsclHost(const EsclHost &) = delete;
    EsclHost &operator=(const EsclHost &) = delete;

    bool ok() const { return ok_; }
    std::string log() const { return read_file(root_ + "/webhost.log") + "\n--- device:\n" + sim_.log(); }
    const std::string &root() const { return root_; }
    int port() const { return port_; }
    vantor::SimProcess &sim() { return sim_; }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // One curl request: the body, and the status code in *status (0 when curl failed) and
    // curl's exit code in *curl_rc.
    std::string request(const std::string &method, const std::string &path, const std::string &body = "",
                        int *status = nullptr, int *curl_rc = nullptr, const std::string &headers_file = "") const
    {
        std::string cmd = "curl -s -X " + method + " -o '" + root_ + "/curl.out' -w '%{http_code}'";
        if (!headers_file.empty())
            cmd += " -D '" + headers_file + "'";
        if (!body.empty()) {
            write_file(root_ + "/curl.in", body);
            cmd += " -H 'Content-Type: text/xml' --data-binary @'" + root_ + "/curl.in'";
        }
        cmd += " '" + url(path) + "'; echo \" $?\"";
        std::string out = run(cmd);
        int code = 0, rc = -1;
        std::sscanf(out.c_str(), "%d %d", &code, &rc);
        if (status)
            *status = code;
        if (curl_rc)
            *curl_rc = rc;
        return read_file(root_ + "/curl.out");
    }

    // The JobState of the job with that id in ScannerStatus, "" when not listed.
    std::string job_state(int id) const
    {
        std::string doc = request("GET", "/eSCL/ScannerStatus");
        std::string uri = "<pwg:JobUri>/eSCL/ScanJobs/" + std::to_string(id) + "</pwg:JobUri>";
        size_t at = doc.find(uri);
        if (at == std::string::npos)
            return "";
        size_t s = doc.find("<pwg:JobState>", at);
        size_t e = doc.find("</pwg:JobState>", s);
        if (s == std::string::npos || e == std::string::npos)
            return "";
        s += std::strlen("<pwg:JobState>");
        return doc.substr(s, e - s);
    }

private:
    bool start_host()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = free_port();
            pid_ = fork();
            if (pid_ == 0) {
                setenv("KEZ_ROOT", root_.c_str(), 1);
                setenv("KEZ_PORT_8080", std::to_string(port_).c_str(), 1);
                std::string log = root_ + "/webhost.log";
                freopen(log.c_str(), "w", stdout);
                freopen(log.c_str(), "a", stderr);
                execl(KEZ_WEBHOST_PATH, KEZ_WEBHOST_PATH, (char *)nullptr);
                _exit(127);
            }
            for (int i = 0; i < 200; ++i) {
                if (can_connect(port_))
                    return true;
                int st;
                if (waitpid(pid_, &st, WNOHANG) == pid_)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        return false;
    }

    vantor::SimProcess sim_;
    std::string root_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool ok_ = false;
};

}  // namespace kez::test
