// CPU cost of the worst requests each SOAP service parses: one element carrying as many
// attributes as fit in the request, and many elements of 64 attributes whose names all differ
// (what the runtime keeps searching through), each at the service's body bound and at 870 KB.
// The figure is the service's own CPU time (/proc/<pid>/stat) across the request.
//
//   build-rel/bench/bench_soap_parse_cost
//
// KEZ_WSDSCAN_BIN and KEZ_WSTRANSFER_BIN name other builds of the services to measure (an older
// tree, say); by default the ones built beside the benchmark. Build it optimised for figures
// worth reporting.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "http.hpp"
#include "net.hpp"
#include "platform/vantor/sim_process.hpp"
#include "process.hpp"

namespace {

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    long long ticks = 0;
    for (int i = 3; fields >> f && i <= 15; ++i)
        if (i == 14 || i == 15) ticks += std::stoll(f);
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

std::string program(const char* variable, const char* built) {
    const char* v = getenv(variable);
    return v != nullptr && *v != '\0' ? v : built;
}

// Elements <e a..=''/> of `per` attributes each, every name new, padded with blanks to `size`
// bytes.
std::string elements(std::size_t size, int per, int* count) {
    std::string s;
    int n = 0;
    for (;;) {
        std::string e = "<e";
        int k = 0;
        for (; k < per; ++k, ++n) {
            const std::string a = " a" + std::to_string(n) + "=''";
            if (s.size() + e.size() + a.size() + 2 > size) break;
            e += a;
        }
        if (k == 0) break;
        s += e + "/>";
    }
    *count = n;
    return s + std::string(size - s.size(), ' ');
}

// The request; `extra` goes into the header, whose unknown elements the runtime reads and skips
// in both services before any operation runs.
std::string envelope(const std::string& action_ns, const std::string& action, const std::string& extra,
                     const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"><soap:Header>"
           "<wsa:To>urn:uuid:00000000-0000-0000-0000-000000000000</wsa:To><wsa:Action>" +
           action_ns + action + "</wsa:Action><wsa:MessageID>urn:uuid:bench</wsa:MessageID>"
           "<wsa:ReplyTo><wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/"
           "anonymous</wsa:Address></wsa:ReplyTo>" + extra + "</soap:Header><soap:Body>" + body +
           "</soap:Body></soap:Envelope>";
}

struct Service {
    const char* name;
    std::string bin;
    const char* port_var;
    std::size_t bound;  // body bound of the current build
    std::string action_ns, action, body;
    kez::test::Process process;
    int port = -1;
};

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);  // each row as it is measured
    vantor::SimProcess sim("sheets=1\n");
    if (!sim.ok()) {
        fprintf(stderr, "device stand-in did not start: %s\n", sim.log().c_str());
        return 1;
    }
    Service services[] = {
        {"wsdscan", program("KEZ_WSDSCAN_BIN", KEZ_WSDSCAN_BIN), "KEZ_PORT_53048", 32 * 1024,
         "http://schemas.microsoft.com/windows/2006/08/wdp/scan/", "GetScannerElements",
         "<wscn:GetScannerElementsRequest xmlns:wscn=\"http://schemas.microsoft.com/windows/2006/08/wdp/"
         "scan\"><wscn:RequestedElements><wscn:Name>wscn:ScannerStatus</wscn:Name>"
         "</wscn:RequestedElements></wscn:GetScannerElementsRequest>",
         {}, -1},
        {"wstransfer", program("KEZ_WSTRANSFER_BIN", KEZ_WSTRANSFER_BIN), "KEZ_PORT_3911", 16 * 1024,
         "http://schemas.xmlsoap.org/ws/2004/09/transfer/", "Get", "", {}, -1},
    };
    for (Service& s : services) {
        std::string why;
        s.port = kez::test::start_on_free_port(
            s.process,
            [&](int port) {
                kez::test::ProcessOptions o;
                o.program = s.bin;
                o.env = {{"KEZ_ROOT", sim.root()}, {s.port_var, std::to_string(port)}};
                o.log = sim.root() + "/" + s.name + ".log";
                o.append_log = true;
                return o;
            },
            &why);
        if (s.port < 0) {
            fprintf(stderr, "%s did not start: %s\n", s.name, why.c_str());
            return 1;
        }
    }

    printf("%-11s %-40s %9s %10s %6s %9s\n", "service", "request", "bytes", "attributes", "status", "CPU s");
    for (Service& s : services) {
        struct Shape {
            const char* what;
            std::size_t size;
            int per;
        };
        const Shape shapes[] = {
            {"one element, body at the bound", s.bound, 1 << 30},
            {"64 per element, body at the bound", s.bound, 64},
            {"one element, 870 KB", 870 * 1000, 1 << 30},
            {"64 per element, 870 KB", 870 * 1000, 64},
        };
        for (const Shape& shape : shapes) {
            int count = 0;
            const std::size_t fixed = envelope(s.action_ns, s.action, "", s.body).size();
            const std::size_t room = shape.size > fixed ? shape.size - fixed : 0;
            const std::string body = envelope(s.action_ns, s.action, elements(room, shape.per, &count), s.body);
            const double before = cpu_seconds(s.process.pid());
            const kez::test::HttpResponse r = kez::test::http_request(
                s.port, "POST", "/", body, "Content-Type: application/soap+xml\r\n", AF_INET, 600000);
            const double used = cpu_seconds(s.process.pid()) - before;
            printf("%-11s %-40s %9zu %10d %6d %9.3f\n", s.name, shape.what, body.size(), count, r.status,
                   used);
        }
    }
    for (Service& s : services) s.process.stop();
    return 0;
}
