// RetrieveImage throughput of kez_wsdscan against a raw copy of the same block files over a
// loopback socket, and the service's peak memory.
//
//   build-run/bench/bench_wsdscan_retrieve [sides]
//
// Scans 600 dpi colour duplex sides from the device-program stand-in. For each side it times
// the reply from its first byte to its last (the streaming of the block files; the time before
// the first byte is the simulated scanner rendering the page) and the whole call, then writes
// the side's bytes back as bank-sized block files and copies them over a loopback TCP socket
// (read and send in 64 KiB pieces) for the raw rate. Build it optimised (scripts/run's tree)
// for figures worth reporting.
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_clock.hpp"
#include "harness.hpp"
#include "platform/vantor/sim_process.hpp"
#include "scan_client.hpp"
#include "temp_root.hpp"

using namespace wsdscan_test;

namespace {

constexpr size_t kBank = 131072;

using kez::bench::Inbox;
using kez::bench::now_s;

// One RetrieveImage read by hand, timing its first and last byte.
struct Timed {
    size_t bytes = 0;
    double call_s = 0, stream_s = 0;
    std::string body;
    bool ok = false;
};

Timed timed_retrieve(int port, const Job& job) {
    Timed t;
    const std::string env = soap_envelope(
        wsa_header("RetrieveImage", "urn:uuid:bench"),
        "<wscn:RetrieveImageRequest><wscn:JobId>" + std::to_string(job.id) +
            "</wscn:JobId><wscn:JobToken>" + job.token +
            "</wscn:JobToken></wscn:RetrieveImageRequest>");
    const std::string req = http_post(env);
    const int fd = kez::test::connect_loopback(port);
    if (fd < 0) return t;
    const double start = now_s();
    if (send(fd, req.data(), req.size(), 0) != ssize_t(req.size())) {
        close(fd);
        return t;
    }
    Inbox in(size_t(16) << 20);
    double first = 0;
    while (in.receive(fd) > 0) {
        if (first == 0) first = now_s();
        // The chunked reply ends with the zero chunk after the closing boundary.
        const std::string_view got = in.view();
        if (got.size() > 5 && got.substr(got.size() - 5) == "0\r\n\r\n") break;
    }
    const double end = now_s();
    close(fd);
    t.body.assign(in.view());
    t.bytes = t.body.size();
    t.call_s = end - start;
    t.stream_s = end - first;
    t.ok = t.body.find("200 OK") != std::string::npos;
    return t;
}

// Copies the files (of `expected` bytes in all) over a loopback socket; seconds taken.
double raw_copy(const std::vector<std::string>& files, size_t expected, size_t* bytes) {
    const int ls = kez::test::listen_loopback(AF_INET);
    Inbox in(expected);
    std::thread receiver([&] {
        const int c = accept(ls, nullptr, nullptr);
        while (in.receive(c) > 0) {
        }
        close(c);
    });
    const int s = kez::test::connect_loopback(kez::test::bound_port(ls));
    const double start = now_s();
    std::vector<char> buf(1 << 16);
    for (const auto& f : files) {
        FILE* in = fopen(f.c_str(), "rb");
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), in)) > 0) {
            size_t off = 0;
            while (off < n) off += size_t(send(s, buf.data() + off, n - off, 0));
        }
        fclose(in);
    }
    shutdown(s, SHUT_WR);
    receiver.join();
    const double took = now_s() - start;
    close(s);
    close(ls);
    *bytes = in.used;
    return took;
}

long peak_kib(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int sides = argc > 1 ? atoi(argv[1]) : 4;
    // The device keeps its block ring in RAM, so that the figures are not those of the build
    // machine's disk.
    kez::bench::use_ram_root();
    const kez::test::TempRoot root({"/tmp/xml_tickets", "/datafs", "/mnt/images/SCN"}, "kez-bench");
    vantor::SimProcess::Options opt;
    opt.scenario = "sheets=" + std::to_string((sides + 1) / 2) + "\nquality=100\nbank=" +
                   std::to_string(kBank) + "\n";
    opt.root = root.path();
    vantor::SimProcess sim(opt);
    if (!sim.ok()) {
        fprintf(stderr, "vantor_sim did not start:\n%s\n", sim.log().c_str());
        return 1;
    }
    Service service(sim.root());
    if (!service.wait_ready()) return 1;
    const Job job = create_job(service.port(), {"ADFDuplex", -1, "RGB24", 600, 8500, 14000});
    if (!job.ok) {
        fprintf(stderr, "CreateScanJob failed:\n%s\n", job.response.body.c_str());
        return 1;
    }
    double best_stream = 0, sum_stream = 0, sum_raw = 0;
    for (int i = 0; i < sides; ++i) {
        const Timed t = timed_retrieve(service.port(), job);
        if (!t.ok) {
            fprintf(stderr, "side %d: RetrieveImage failed\n", i);
            return 1;
        }
        // The same bytes as block files, then the raw copy of them.
        std::vector<std::string> files;
        for (size_t off = 0, n = 0; off < t.bytes; off += kBank, ++n) {
            const std::string name = sim.root() + "/bench.blk." + std::to_string(n);
            std::ofstream(name, std::ios::binary)
                .write(t.body.data() + off, std::streamsize(std::min(kBank, t.bytes - off)));
            files.push_back(name);
        }
        size_t raw_bytes = 0;
        const double raw_s = raw_copy(files, t.bytes, &raw_bytes);
        for (const auto& f : files) unlink(f.c_str());
        const double stream_rate = double(t.bytes) / t.stream_s;
        const double raw_rate = double(raw_bytes) / raw_s;
        printf("side %d: %zu bytes, call %.3f s (%.1f MB/s), streaming %.4f s (%.1f MB/s); "
               "raw copy %.4f s (%.1f MB/s); streaming/raw %.2f\n",
               i, t.bytes, t.call_s, double(t.bytes) / t.call_s / 1e6, t.stream_s,
               stream_rate / 1e6, raw_s, raw_rate / 1e6, stream_rate / raw_rate);
        if (stream_rate > best_stream) best_stream = stream_rate;
        sum_stream += stream_rate;
        sum_raw += raw_rate;
    }
    printf("RetrieveImage streaming: mean %.1f MB/s, best %.1f MB/s; raw copy mean %.1f MB/s; "
           "ratio of means %.2f (target at least 0.33)\n",
           sum_stream / sides / 1e6, best_stream / 1e6, sum_raw / sides / 1e6,
           sum_stream / sum_raw);
    printf("kez_wsdscan peak memory (VmHWM): %ld KiB\n", peak_kib(service.pid()));
    return 0;
}
