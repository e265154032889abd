#include "client_device.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "files.hpp"

namespace clients_test {
namespace {

// The eSCL documents the web server's start-up puts in place, and the client link (eth0) that
// the eSCL scan thread watches, as on the device.
void escl_documents_place(const kez::test::TempRoot& root) {
    const std::string templates = KEZ_ESCL_TEMPLATES;
    for (const char* d : {"DevMgmt", "EventMgmt", "IoMgmt", "WalkupScanToComp", "Jobs", "eSCL"})
        root.mkdir(std::string("/tmp/xml_tickets/") + d);
    for (const char* f : {"ScannerCapabilities", "ScannerStatus.xml"})
        root.write(std::string("/web/eSCL/") + f, kez::test::read_file(templates + "/" + f));
    for (const char* f : {"eSclManifest.xml", "ScannerStatus.xml", "res.xml"})
        root.write(std::string("/tmp/xml_tickets/eSCL/") + f, kez::test::read_file(templates + "/" + f));
    root.write("/sys/class/net/eth0/carrier", "1\n");
}

// Starts a service of the root on a free port, its output in <root>/<name>.log; the port, or -1
// with the reason in *why.
int service_start(kez::test::Process& process, const kez::test::TempRoot& root, const char* program,
                  const char* port_variable, const std::string& name, std::string* why) {
    const auto options = [&](int port) {
        kez::test::ProcessOptions o;
        o.program = program;
        // A scanner held by another job is given up on after 3 s instead of the device's 30 s.
        o.env = {{"KEZ_ROOT", root.path()}, {port_variable, std::to_string(port)}, {"KEZ_BUSY_WAIT_MS", "3000"}};
        o.log = root.at("/" + name + ".log");
        return o;
    };
    std::string reason;
    const int port = kez::test::start_on_free_port(process, options, &reason);
    if (port < 0) *why = name + ": " + reason;
    return port;
}

// The program's path found on PATH, "" when it is not there.
std::string on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

}  // namespace

const char* protocol_name(Protocol p) { return p == Protocol::wsd ? "WSD" : "eSCL"; }

ClientDevice::ClientDevice(const std::string& scenario)
    : root_({"/datafs", "/mnt/images/SCN", "/proc", "/web/eSCL", "/sane"}, "kez-clients") {
    start(scenario);
}

ClientDevice::~ClientDevice() {
    // The services first: they hold connections to the stand-in.
    webhost_.stop();
    wsdscan_.stop();
    sim_.reset();
}

void ClientDevice::start(const std::string& scenario) {
    vantor::SimProcess::Options o;
    o.scenario = scenario;
    o.root = root_.path();
    sim_ = std::make_unique<vantor::SimProcess>(o);
    if (!sim_->ok()) {
        why_ = "the device-program stand-in did not start:\n" + sim_->log();
        return;
    }
    escl_documents_place(root_);
    wsd_port_ = service_start(wsdscan_, root_, KEZ_WSDSCAN_BIN, "KEZ_PORT_53048", "wsdscan", &why_);
    if (wsd_port_ < 0) return;
    escl_port_ = service_start(webhost_, root_, KEZ_WEBHOST_BIN, "KEZ_PORT_8080", "webhost", &why_);
    if (escl_port_ < 0) return;
    // Both services by URL: without an avahi daemon sane-airscan discovers nothing.
    root_.write("/sane/dll.conf", "airscan\n");
    root_.write("/sane/airscan.conf",
                "[devices]\n"
                "\"KEZ WSD\" = http://127.0.0.1:" + std::to_string(wsd_port_) + "/, WSD\n" +
                    "\"KEZ eSCL\" = http://127.0.0.1:" + std::to_string(escl_port_) + "/eSCL, eSCL\n" +
                    "[options]\ndiscovery = disable\nws-discovery = off\n");
    ok_ = true;
}

bool ClientDevice::restart_device(const std::string& scenario) {
    sim_.reset();
    vantor::SimProcess::Options o;
    o.scenario = scenario;
    o.root = root_.path();
    sim_ = std::make_unique<vantor::SimProcess>(o);
    return sim_->ok();
}

std::string ClientDevice::device_name(Protocol p) {
    // sane-airscan numbers the configured devices in the order of the file.
    return p == Protocol::wsd ? "airscan:w0:KEZ WSD" : "airscan:e1:KEZ eSCL";
}

std::string ClientDevice::logs() const {
    return "--- kez_wsdscan:\n" + kez::test::read_file(root_.at("/wsdscan.log")) +
           "\n--- kez_webhost:\n" + kez::test::read_file(root_.at("/webhost.log")) +
           "\n--- vantor_sim:\n" + sim_->log();
}

bool have_sane_airscan() {
    return !on_path("scanimage").empty() &&
           ::access("/usr/lib/x86_64-linux-gnu/sane/libsane-airscan.so.1", R_OK) == 0;
}

ScanRun scanimage(ClientDevice& device, Protocol p, const std::vector<std::string>& options,
                  std::chrono::seconds bound) {
    static int runs = 0;
    const std::string dir = "/scan" + std::to_string(++runs);
    const std::string pages = device.root() + dir;
    kez::test::ProcessOptions o;
    o.program = on_path("scanimage");
    o.args = {"-d", ClientDevice::device_name(p), "--format=jpeg", "--batch=" + pages + "/p%d.jpg"};
    o.args.insert(o.args.end(), options.begin(), options.end());
    o.env = {{"SANE_CONFIG_DIR", device.sane_config()}};
    o.log = pages + ".log";
    ScanRun run;
    if (::mkdir(pages.c_str(), 0755) != 0) {
        ADD_FAILURE() << "cannot make " << pages;
        return run;
    }
    kez::test::Process scan(o);
    if (!scan.wait_end(bound)) {
        scan.stop();
        ADD_FAILURE() << "scanimage did not end within " << bound.count() << " s:\n" << scan.log();
    }
    run.exit_code = scan.exit_code();
    run.output = scan.log();
    for (int n = 1;; ++n) {
        const std::string file = pages + "/p" + std::to_string(n) + ".jpg";
        if (!kez::test::file_exists(file)) break;
        run.pages.push_back(kez::test::decode_jpeg(kez::test::read_file(file)));
    }
    return run;
}

}  // namespace clients_test
