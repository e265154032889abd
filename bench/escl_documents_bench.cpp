// Requests per second of GET /eSCL/ScannerStatus and GET /eSCL/ScannerCapabilities against a
// static document (the manifest, a file copy) served by the same web host, at 1, 16 and 64
// keep-alive connections.
//
//   build-run/bench/bench_escl_documents [seconds per figure]
//
// Each connection is one client thread that sends a request, reads the whole response and sends
// the next, for the given time (default 2 s). Every response must be a 200 with a body; a figure
// with a failed response is reported as such. Build it optimised (scripts/run's tree) for
// figures worth reporting.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_clock.hpp"
#include "escl_host_fixture.hpp"
#include "http.hpp"

namespace {

using kez::bench::now_s;

struct Figure {
    double per_second = 0;
    long failures = 0;
};

// Requests per second over `connections` keep-alive connections for `seconds`.
Figure measure(int port, const std::string &path, int connections, double seconds)
{
    std::atomic<long> done{0}, failed{0};
    std::atomic<bool> stop{false};
    const std::string request = kez::test::http_request_text("GET", path);
    std::vector<std::thread> clients;
    for (int i = 0; i < connections; ++i) {
        clients.emplace_back([&] {
            kez::test::HttpConnection c(port);
            while (!stop) {
                kez::test::HttpResponse r;
                if (!c.ok() || !c.send_raw(request) || !c.read_response(&r, 30000) || r.status != 200 ||
                    r.body.empty()) {
                    ++failed;
                    return;
                }
                ++done;
            }
        });
    }
    const double t0 = now_s();
    while (now_s() - t0 < seconds && failed == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long counted = done;
    const double t = now_s() - t0;
    stop = true;
    for (auto &c : clients)
        c.join();
    return Figure{double(counted) / t, failed.load()};
}

}  // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    kez::bench::use_ram_root();
    kez::test::EsclHost h("sheets=1\n");
    if (!h.ok()) {
        std::fprintf(stderr, "bench: host did not start\n%s\n", h.log().c_str());
        return 1;
    }
    const char *const paths[] = {"/eSCL/eSclManifest.xml", "/eSCL/ScannerStatus", "/eSCL/ScannerCapabilities"};
    const int counts[] = {1, 16, 64};
    double static_rate[3] = {};
    int rc = 0;
    for (const char *path : paths) {
        for (int k = 0; k < 3; ++k) {
            Figure f = measure(h.port(), path, counts[k], seconds);
            const bool is_static = path == paths[0];
            if (is_static)
                static_rate[k] = f.per_second;
            std::printf("%-28s %3d connections: %9.0f requests/s", path, counts[k], f.per_second);
            if (!is_static && static_rate[k] > 0)
                std::printf("  (%.1f%% of static)", 100.0 * f.per_second / static_rate[k]);
            if (f.failures) {
                std::printf("  FAILED responses: %ld", f.failures);
                rc = 1;
            }
            std::printf("\n");
        }
    }
    return rc;
}
