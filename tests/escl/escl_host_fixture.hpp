// The simulated scanner behind the web host, for eSCL tests: vantor_sim in a temporary root, and
// kez_webhost with the handler library in the same root on a free port. Also the SANE
// configuration that points sane-airscan and the escl backend at the host by URL.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "files.hpp"
#include "http.hpp"
#include "platform/vantor/sim_process.hpp"
#include "process.hpp"
#include "webhost_fixture.hpp"
#include "xpath.hpp"

namespace kez::test {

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

// A stored-job request in colour, with multipick detection: filed under the name (and PIN, when
// given) instead of scanned; compression -1 leaves the factor out.
inline std::string stored_settings(const std::string &name, const std::string &pin, int dpi = 300,
                                   int compression = -1)
{
    std::string body = feeder_settings(false, "RGB24", dpi);
    std::string part = "<scan:MultipickDetection>true</scan:MultipickDetection>";
    if (compression >= 0)
        part += "<scan:CompressionFactor>" + std::to_string(compression) + "</scan:CompressionFactor>";
    part += "<scan:StoredJobRequest><scan:JobName>" + name + "</scan:JobName>";
    if (!pin.empty())
        part += "<scan:PIN>" + pin + "</scan:PIN>";
    part += "</scan:StoredJobRequest>";
    body.insert(body.find("</scan:ScanSettings>"), part);
    return body;
}

class EsclHost {
public:
    explicit EsclHost(const std::string &scenario) : sim_(scenario)
    {
        if (!sim_.ok()) {
            why_ = "the device program did not start";
            return;
        }
        root_ = sim_.root();
        for (const char *d : {"/tmp/xml_tickets/eSCL", "/web/eSCL", "/sys/class/net/eth0", "/mnt/images/SCN",
                              "/sane/airscan", "/sane/escl"}) {
            std::error_code ec;
            std::filesystem::create_directories(root_ + d, ec);
        }
        // The client's link is up.
        write_file(root_ + "/sys/class/net/eth0/carrier", "1\n");
        // What start-up copies into place.
        const std::string templates = KEZ_ESCL_TEMPLATES;
        write_file(root_ + "/web/eSCL/ScannerCapabilities", read_file(templates + "/ScannerCapabilities"));
        write_file(root_ + "/web/eSCL/ScannerStatus.xml", read_file(templates + "/ScannerStatus.xml"));
        write_file(root_ + "/tmp/xml_tickets/eSCL/eSclManifest.xml", read_file(templates + "/eSclManifest.xml"));
        port_ = start_webhost(host_, root_, &why_);
        ok_ = port_ > 0;
        const std::string url = "http://127.0.0.1:" + std::to_string(port_);
        write_file(root_ + "/sane/airscan/dll.conf", "airscan\n");
        write_file(root_ + "/sane/airscan/airscan.conf",
                   "[devices]\n\"KEZ\" = " + url + "/eSCL, eSCL\n[options]\ndiscovery = disable\n");
        write_file(root_ + "/sane/escl/dll.conf", "escl\n");
        write_file(root_ + "/sane/escl/escl.conf", "device " + url + " KEZ\n");
    }
    EsclHost(const EsclHost &) = delete;
    EsclHost &operator=(const EsclHost &) = delete;

    bool ok() const { return ok_; }
    // Why the start failed (when it did), the web host's and the device program's output.
    std::string log() const
    {
        return why_ + "\n--- web host:\n" + read_file(root_ + "/webhost.log") + "\n--- device:\n" + sim_.log();
    }
    const std::string &root() const { return root_; }
    int port() const { return port_; }
    // The web host's process.
    pid_t host_pid() const { return host_.pid(); }
    vantor::SimProcess &sim() { return sim_; }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // One request on a new connection; a body goes as text/xml. With source, the connection comes
    // from that address of 127.0.0.0/8 ("127.0.0.2"), as another host's would.
    HttpResponse http(const std::string &method, const std::string &path, const std::string &body = "",
                      const std::string &extra_headers = "", const char *source = nullptr) const
    {
        HttpResponse r;
        whole_request(method, path, body, extra_headers, &r, source);
        return r;
    }

    // One request: the body, the status code in *status (0 when no response came) and in
    // *incomplete 0 when the whole response came, non-zero when the connection failed or the
    // response was cut. With headers_file, the response's head is written there.
    std::string request(const std::string &method, const std::string &path, const std::string &body = "",
                        int *status = nullptr, int *incomplete = nullptr, const std::string &headers_file = "") const
    {
        HttpResponse r;
        const bool whole = whole_request(method, path, body, "", &r);
        if (status)
            *status = r.status;
        if (incomplete)
            *incomplete = whole ? 0 : 1;
        if (!headers_file.empty())
            write_file(headers_file, r.raw_head);
        return r.body;
    }

    // The JobState of the job with that id in ScannerStatus, "" when not listed.
    std::string job_state(int id) const
    {
        const XmlDoc doc(http("GET", "/eSCL/ScannerStatus").body);
        return doc.text("//*[pwg:JobUri='/eSCL/ScanJobs/" + std::to_string(id) + "']/pwg:JobState");
    }

    // The scanner's pwg:State in ScannerStatus ("Idle", "Processing"), "" without an answer.
    std::string scanner_state() const
    {
        return XmlDoc(http("GET", "/eSCL/ScannerStatus").body).text("/*/pwg:State");
    }

    // How many scan threads of the handler library have ended, by the web host's log. A job is
    // final (Canceled, Aborted) a moment before its thread ends, and a POST in that moment is
    // refused with 409: a test that starts the next job waits for the thread's end.
    int ended_scan_threads() const
    {
        const std::string log = read_file(root_ + "/webhost.log");
        const std::string line = ":finish thread !";
        int n = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size()))
            ++n;
        return n;
    }

private:
    // Sends the request and reads the response; true when the whole response came. A response
    // cut after its head keeps the head's status, as a client sees it.
    bool whole_request(const std::string &method, const std::string &path, const std::string &body,
                       std::string extra_headers, HttpResponse *r, const char *source = nullptr) const
    {
        *r = HttpResponse();
        HttpConnection c = source ? HttpConnection(port_, source) : HttpConnection(port_);
        if (!body.empty())
            extra_headers += "Content-Type: text/xml\r\n";
        // The Host a client of this address sends: the service builds its job URLs from it.
        std::string text = http_request_text(method, path, body, extra_headers);
        const std::string generic = "Host: localhost\r\n";
        const std::size_t host_at = text.find(generic);
        if (host_at != std::string::npos)
            text.replace(host_at, generic.size(), "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n");
        if (!c.ok() || !c.send_raw(text))
            return false;
        if (c.read_response(r, 60000, method == "HEAD"))
            return true;
        const std::size_t sp = r->raw_head.find(' ');
        r->status = r->raw_head.compare(0, 5, "HTTP/") == 0 && sp != std::string::npos
                        ? std::atoi(r->raw_head.c_str() + sp + 1)
                        : 0;
        return false;
    }

    vantor::SimProcess sim_;
    std::string root_;
    Process host_;  // after the device program, so that the host ends first
    int port_ = -1;
    bool ok_ = false;
    std::string why_;
};

}  // namespace kez::test
