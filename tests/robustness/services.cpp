#include "services.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files.hpp"
#include "net.hpp"

namespace r2 {

namespace {

kez::test::ProcessOptions server_options(const std::string& program, const std::string& root,
                                         const std::string& port_var, int port, const Env& env,
                                         const std::string& log) {
    kez::test::ProcessOptions o;
    o.program = program;
    o.env = env;
    o.env.push_back({"KEZ_ROOT", root});
    o.env.push_back({port_var, std::to_string(port)});
    o.log = root + "/" + log;
    o.append_log = true;
    return o;
}

void start_server(Server& s, const std::string& program, const std::string& root,
                  const std::string& port_var, const Env& env, const std::string& log) {
    s.port = kez::test::start_on_free_port(
        s.process, [&](int port) { return server_options(program, root, port_var, port, env, log); },
        &s.why);
}

// What start-up puts in place for the web host, and the client link up.
bool prepare_webhost(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* d : {"/tmp/xml_tickets/DevMgmt", "/tmp/xml_tickets/eSCL", "/web/eSCL", "/sys/class/net/eth0"})
        fs::create_directories(root + d, ec);
    fs::copy(KEZ_ESCL_TEMPLATES, root + "/web/eSCL",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::copy_file(KEZ_ESCL_TEMPLATES "/eSclManifest.xml", root + "/tmp/xml_tickets/eSCL/eSclManifest.xml",
                  fs::copy_options::overwrite_existing, ec);
    return !ec && kez::test::write_file(root + "/sys/class/net/eth0/carrier", "1\n");
}

std::string soap_post(const std::string& body) {
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml\r\n"
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

Services::Services(const Env& env) {
    root_.reset(new kez::test::TempRoot({"/datafs", "/mnt/images/SCN", "/tmp"}, "kez-r2"));
    if (!start_device()) return;
    if (!prepare_webhost(root())) return;
    start_server(wsdscan_, KEZ_WSDSCAN_BIN, root(), "KEZ_PORT_53048", env, "wsdscan.log");
    start_server(wstransfer_, KEZ_WSTRANSFER_BIN, root(), "KEZ_PORT_3911", env, "wstransfer.log");
    start_server(webhost_, KEZ_WEBHOST_BIN, root(), "KEZ_PORT_8080", env, "webhost.log");
}

bool Services::ok() const {
    return sim_ && sim_->ok() && wsdscan_.port > 0 && wstransfer_.port > 0 && webhost_.port > 0;
}

std::string Services::logs() const {
    std::string out;
    for (const char* f : {"/wsdscan.log", "/wstransfer.log", "/webhost.log", "/vantor_sim.log"})
        out += std::string("==== ") + f + "\n" + kez::test::read_file(root() + f) + "\n";
    return out + wsdscan_.why + wstransfer_.why + webhost_.why;
}

void Services::stop_device() { sim_.reset(); }

bool Services::start_device() {
    vantor::SimProcess::Options o;
    o.scenario = "sheets=2\n";
    o.root = root();
    sim_.reset(new vantor::SimProcess(o));
    return sim_->ok();
}

int thread_count(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
}

std::string wsd_scanner_elements_request() {
    return soap_post(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
        "xmlns:wscn=\"http://schemas.microsoft.com/windows/2006/08/wdp/scan\"><soap:Header>"
        "<wsa:To>urn:uuid:r2</wsa:To><wsa:Action>http://schemas.microsoft.com/windows/2006/08/wdp/"
        "scan/GetScannerElements</wsa:Action><wsa:MessageID>urn:uuid:r2-elements</wsa:MessageID>"
        "</soap:Header><soap:Body><wscn:GetScannerElementsRequest><wscn:RequestedElements>"
        "<wscn:Name>wscn:ScannerStatus</wscn:Name></wscn:RequestedElements>"
        "</wscn:GetScannerElementsRequest></soap:Body></soap:Envelope>");
}

std::string wst_get_request() {
    // Addressed to no scanner: answered with the destination fault, which is an answer all the
    // same and needs no identity in the root.
    return soap_post(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"><soap:Header>"
        "<wsa:To>urn:uuid:00000000-0000-0000-0000-000000000000</wsa:To>"
        "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Get</wsa:Action>"
        "<wsa:MessageID>urn:uuid:r2-get</wsa:MessageID><wsa:ReplyTo><wsa:Address>"
        "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address>"
        "</wsa:ReplyTo></soap:Header><soap:Body/></soap:Envelope>");
}

std::string escl_capabilities_request() {
    return "GET /eSCL/ScannerCapabilities HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

}  // namespace r2
