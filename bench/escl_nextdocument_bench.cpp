// NextDocument throughput of the web host with the eSCL engine against a raw copy of the same
// block files over a loopback socket.
//
//   build-run/bench/bench_escl_nextdocument [sheets]
//
// Scans 600 dpi colour duplex A4-wide pages (5100 x 8400 pixels) from the device-program
// stand-in through kez_webhost. For each side it times the NextDocument response from its first
// body byte to its last, the end of the chunked body (the block hand-over and the streaming of
// the block files; the time before the first byte is the simulated scanner rendering the page,
// and the connection's close after the body is no part of it), then writes the side's
// bytes back as bank-sized block files and copies them over a loopback TCP socket (read and send
// in 64 KiB pieces) for the raw rate. Build it optimised (scripts/run's tree) for figures worth
// reporting.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_clock.hpp"
#include "escl_host_fixture.hpp"

namespace {

using kez::test::connect_loopback;

constexpr size_t kBank = 131072;

using kez::bench::Inbox;
using kez::bench::now_s;

struct Side {
    int status = 0;
    std::string body;
    double stream_s = 0;
};

// Removes the chunked transfer coding.
std::string unchunk(std::string_view raw)
{
    std::string out;
    size_t at = 0;
    while (at < raw.size()) {
        size_t eol = raw.find("\r\n", at);
        if (eol == std::string::npos)
            break;
        size_t n = std::strtoul(raw.data() + at, nullptr, 16);  // the size ends at its CR
        if (n == 0)
            break;
        out.append(raw, eol + 2, n);
        at = eol + 2 + n + 2;
    }
    return out;
}

// The end of a chunked body as far as `bytes` holds it: the offset past its last chunk, or npos
// while it has not all arrived. *at is the start of the next chunk's size line, moved on over
// every chunk that has arrived whole.
size_t chunked_end(std::string_view bytes, size_t *at)
{
    for (;;) {
        const size_t eol = bytes.find("\r\n", *at);
        if (eol == std::string_view::npos)
            return std::string_view::npos;
        const size_t n = std::strtoul(bytes.data() + *at, nullptr, 16);  // the size ends at its CR
        if (n == 0)
            return bytes.size() >= eol + 4 ? eol + 4 : std::string_view::npos;
        if (bytes.size() < eol + 2 + n + 2)
            return std::string_view::npos;
        *at = eol + 2 + n + 2;
    }
}

// One NextDocument read by hand, timing its body from the first byte to the last.
Side next_document(int port, int job)
{
    Side s;
    int fd = connect_loopback(port);
    if (fd < 0)
        return s;
    std::string req = "GET /eSCL/ScanJobs/" + std::to_string(job) +
                      "/NextDocument HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    Inbox in(size_t(16) << 20);
    double first = 0;
    size_t head_end = std::string::npos;
    bool chunked = false;
    size_t chunk_at = 0;
    while (in.receive(fd) > 0) {
        if (head_end == std::string::npos && (head_end = in.view().find("\r\n\r\n")) != std::string::npos) {
            chunked = in.view().substr(0, head_end).find("chunked") != std::string_view::npos;
            chunk_at = head_end + 4;
        }
        if (head_end == std::string::npos)
            continue;
        if (first == 0 && in.used > head_end + 4)
            first = now_s();
        if (chunked && chunked_end(in.view(), &chunk_at) != std::string_view::npos)
            break;
    }
    double last = now_s();
    const std::string_view raw = in.view();
    close(fd);
    if (head_end == std::string::npos)
        return s;
    s.status = std::atoi(std::string(raw.substr(raw.find(' ') + 1, 3)).c_str());
    const std::string_view head = raw.substr(0, head_end);
    const std::string_view body = raw.substr(head_end + 4);
    s.body = head.find("chunked") != std::string_view::npos ? unchunk(body) : std::string(body);
    s.stream_s = first > 0 ? last - first : 0;
    return s;
}

// Copies the block files over a loopback socket in 64 KiB pieces; the seconds it took.
double raw_copy(const std::vector<std::string> &files, size_t total)
{
    int ls = kez::test::listen_loopback(AF_INET);
    Inbox in(total);
    std::thread sink([&] {
        int c = accept(ls, nullptr, nullptr);
        while (in.used < total && in.receive(c) > 0) {
        }
        close(c);
    });
    int fd = connect_loopback(kez::test::bound_port(ls));
    std::vector<char> b(1 << 16);
    double t0 = now_s();
    for (const std::string &f : files) {
        FILE *in = std::fopen(f.c_str(), "rb");
        size_t n;
        while (in && (n = std::fread(b.data(), 1, b.size(), in)) > 0)
            send(fd, b.data(), n, MSG_NOSIGNAL);
        if (in)
            std::fclose(in);
    }
    shutdown(fd, SHUT_WR);
    sink.join();
    double t = now_s() - t0;
    close(fd);
    close(ls);
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 2;
    kez::bench::use_ram_root();
    kez::test::EsclHost h("sheets=" + std::to_string(sheets) + "\nbank=" + std::to_string(kBank) + "\n");
    if (!h.ok()) {
        std::fprintf(stderr, "bench: host did not start\n%s\n", h.log().c_str());
        return 1;
    }
    int status = 0;
    h.request("POST", "/eSCL/ScanJobs", kez::test::feeder_settings(true, "RGB24", 600, 2550, 4200), &status);
    if (status != 201) {
        std::fprintf(stderr, "bench: POST answered %d\n%s\n", status, h.log().c_str());
        return 1;
    }
    double host_s = 0, raw_s = 0;
    size_t bytes = 0;
    for (int side = 1; side <= 2 * sheets; ++side) {
        Side s = next_document(h.port(), 1);
        if (s.status != 200 || s.body.empty()) {
            std::fprintf(stderr, "bench: side %d answered %d\n", side, s.status);
            return 1;
        }
        std::vector<std::string> files;
        for (size_t off = 0, k = 0; off < s.body.size(); off += kBank, ++k) {
            files.push_back(h.root() + "/raw." + std::to_string(k));
            kez::test::write_file(files.back(), s.body.substr(off, kBank));
        }
        double r = raw_copy(files, s.body.size());
        std::printf("side %d: %zu bytes, NextDocument %.1f MB/s (%.3f s), raw copy %.1f MB/s (%.3f s)\n", side,
                    s.body.size(), s.body.size() / s.stream_s / 1e6, s.stream_s, s.body.size() / r / 1e6, r);
        host_s += s.stream_s;
        raw_s += r;
        bytes += s.body.size();
    }
    std::printf("total: %zu bytes in %d sides; NextDocument %.1f MB/s, raw copy %.1f MB/s (%.1f%% of raw)\n", bytes,
                2 * sheets, bytes / host_s / 1e6, bytes / raw_s / 1e6, 100.0 * raw_s / host_s);
    return 0;
}
