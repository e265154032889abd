// The service started for a test with the device-program stand-in behind it: one temporary root,
// the simulated scanner on its sockets, kez_wsdscan on a free port; and a SOAP call helper.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness.hpp"
#include "platform/vantor/sim_process.hpp"

namespace wsdscan_test {

class ScannerService {
public:
    explicit ScannerService(const std::string& scenario = "sheets=2\n");
    bool ok() const { return ok_; }
    Service& service() { return *service_; }
    vantor::SimProcess& sim() { return *sim_; }

private:
    TempRoot root_;
    std::unique_ptr<vantor::SimProcess> sim_;
    std::unique_ptr<Service> service_;
    bool ok_ = false;
};

// Writes a SANE configuration (dll.conf naming airscan, airscan.conf naming the service by URL as
// the WSD device "Kez", no discovery) into <root>/sane and returns that directory, for
// SANE_CONFIG_DIR; scanimage then reaches the service as airscan:w0:Kez.
std::string sane_config_write(ScannerService& scanner);

// sane-airscan's scanimage reaching the service as airscan:w0:Kez through the configuration of
// sane_config_write, with the arguments given and its output in the log.
kez::test::ProcessOptions scanimage_options(ScannerService& scanner, const std::vector<std::string>& args,
                                            const std::string& log);

// Posts one SOAP request on a new connection to the loopback address of the family (AF_INET or
// AF_INET6) and reads the response.
HttpResponse soap_call(int port, const std::string& envelope, int family = AF_INET);

// A WS-Scan request with the usual header; `action` is the WS-Scan operation name.
std::string scan_request(const std::string& action, const std::string& body,
                         const std::string& more_header = "");

// The string value of an XPath expression over a reply body.
std::string text_of(const HttpResponse& r, const std::string& expr);

// CreateScanJob with a job name and user and the given DocumentParameters content.
std::string create_scan_job_request(const std::string& name, const std::string& user,
                                    const std::string& params = "");

}  // namespace wsdscan_test
