/*
 * Starts a simulated scanner and then the service in the same temporary root, and gives tests two
 * ways to reach it: SOAP text posted directly, or a scanimage process configured through SANE
 * files. A test checks ok() before it calls service(), because that object exists only once the
 * simulator has started. sane_config_write has to run before a process made from
 * scanimage_options, whose environment points at the directory it writes.
 */
#include "scanner_service.hpp"

#include <sys/stat.h>

#include <fstream>

namespace wsdscan_test {

// If the simulator fails, service_ stays null and ok_ false. Members are destroyed in reverse
// order, so the service goes first, then the simulator, and the root directory last.
ScannerService::ScannerService(const std::string& scenario) {
    vantor::SimProcess::Options o;
    o.scenario = scenario;
    o.root = root_.path();
    sim_.reset(new vantor::SimProcess(o));
    if (!sim_->ok()) return;
    service_.reset(new Service(root_));
    ok_ = service_->wait_ready();
}

std::string sane_config_write(ScannerService& scanner) {
    const std::string conf = scanner.sim().root() + "/sane";
    mkdir(conf.c_str(), 0755);
    // Each temporary stream closes at the end of its statement, so both files are complete on
    // return.
    std::ofstream(conf + "/dll.conf") << "airscan\n";
    std::ofstream(conf + "/airscan.conf")
        << "[devices]\n\"Kez\" = http://127.0.0.1:" << scanner.service().port()
        << "/, WSD\n[options]\ndiscovery = disable\nws-discovery = off\n";
    return conf;
}

kez::test::ProcessOptions scanimage_options(ScannerService& scanner, const std::vector<std::string>& args,
                                            const std::string& log) {
    kez::test::ProcessOptions o;
    o.program = "/usr/bin/scanimage";
    o.args = {"-d", "airscan:w0:Kez"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    // The debug output shows the faults sane-airscan saw.
    o.env = {{"SANE_CONFIG_DIR", scanner.sim().root() + "/sane"}, {"SANE_DEBUG_AIRSCAN", "1"}};
    o.log = log;
    return o;
}

HttpResponse soap_call(int port, const std::string& envelope, int family) {
    HttpResponse r;
    HttpConnection c(port, family);
    if (c.ok() && c.send_raw(http_post(envelope))) c.read_response(&r);
    return r;
}

std::string scan_request(const std::string& action, const std::string& body,
                         const std::string& more_header) {
    // Numbers the requests of the whole test process, so each gets its own MessageID: test-1,
    // test-2 and so on.
    static int n = 0;
    return soap_envelope(wsa_header(action, "urn:uuid:test-" + std::to_string(++n), more_header),
                         body);
}

std::string text_of(const HttpResponse& r, const std::string& expr) {
    return xpath(r.body, "string(" + expr + ")");
}

// The three strings go into the XML as they are: params can therefore hold elements, and a name
// containing & has to arrive already escaped.
std::string create_scan_job_request(const std::string& name, const std::string& user,
                                    const std::string& params) {
    return scan_request("CreateScanJob",
                        "<wscn:CreateScanJobRequest><wscn:ScanTicket><wscn:JobDescription>"
                        "<wscn:JobName>" + name + "</wscn:JobName><wscn:JobOriginatingUserName>" +
                            user +
                            "</wscn:JobOriginatingUserName></wscn:JobDescription>"
                            "<wscn:DocumentParameters>" + params +
                            "</wscn:DocumentParameters></wscn:ScanTicket>"
                            "</wscn:CreateScanJobRequest>");
}

}  // namespace wsdscan_test
