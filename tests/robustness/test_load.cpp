// Load: 500 connections at once to kez_wsdscan and 500 to the web host, a quarter each silent,
// slow, cut off and whole, while a duplex scan runs. Afterwards the services are still up, their
// threads and memory are back to the idle level, no block file is left and a normal scan works,
// through WS-Scan and through eSCL.
// Loopback only; every connection ends by a deadline. The figures go to the test's output.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <thread>

#include "escl_host_fixture.hpp"
#include "robustness.hpp"
#include "scan_client.hpp"
#include "temp_root.hpp"
#include "wait.hpp"
#include "xpath.hpp"

using namespace robustness;
using namespace wsdscan_test;

namespace {

constexpr int kConnections = 500;
constexpr int kHoldMs = 3000;
constexpr int kDeadlineMs = 20000;
// Memory the services may keep above their idle level once the load is over: what the
// allocator caches for its threads. kez_wsdscan's request threads each make and free a context
// copy of about 230 KiB per request, which the sanitizer's allocator keeps in its size classes
// (valgrind finds nothing lost). A record of a few kilobytes kept per connection would pass the
// web host's bound.
constexpr long kWsdMemorySlackKb = 32 * 1024;
constexpr long kWebMemorySlackKb = 64 * 1024;

const char *kNoImages = "wscn:ClientErrorNoImagesAvailable";

std::string scanner_elements_request()
{
    return http_post(soap_envelope(wsa_header("GetScannerElements", "urn:uuid:load"),
                                   "<wscn:GetScannerElementsRequest><wscn:RequestedElements>"
                                   "<wscn:Name>wscn:ScannerStatus</wscn:Name>"
                                   "</wscn:RequestedElements></wscn:GetScannerElementsRequest>"));
}

std::string capabilities_request()
{
    return "GET /eSCL/ScannerCapabilities HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: load\r\n\r\n";
}

// One eSCL job through the web host: posted, then its sides fetched until the 404 that ends it.
// The sides that came whole as JPEGs, -1 when the job was not created.
int escl_scan(int port, const std::string &settings)
{
    HttpConnection post(port);
    HttpResponse created;
    if (!post.send_raw("POST /eSCL/ScanJobs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                       "Content-Length: " + std::to_string(settings.size()) + "\r\n\r\n" + settings) ||
        !post.read_response(&created) || created.status != 201)
        return -1;
    const std::string location = created.headers["location"];
    const size_t at = location.find("/eSCL/ScanJobs/");
    if (at == std::string::npos)
        return -1;
    int sides = 0;
    for (int i = 0; i < 10; ++i) {
        HttpConnection c(port);
        HttpResponse side;
        if (!c.send_raw("GET " + location.substr(at) + "/NextDocument HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") ||
            !c.read_response(&side, 30000) || side.status != 200)
            break;
        if (decode_jpeg(side.body).ok)
            ++sides;
    }
    return sides;
}

// Retrieves every side of the job: the sides delivered whole, and the fault that ended the job
// ("no answer" when a request got none: the service must answer every one, also under load).
int scan_job(int port, const Job &job, std::string *end_subcode)
{
    int sides = 0;
    while (sides < 10) {
        const Side s = retrieve_image(port, job.id, job.token);
        if (s.status == 0 && !s.reply_complete) {
            *end_subcode = "no answer";
            break;
        }
        if (s.status != 200) {
            *end_subcode = s.fault_subcode;
            break;
        }
        if (s.reply_complete && decode_jpeg(s.image).ok)
            ++sides;
    }
    return sides;
}

TEST(Load, FiveHundredConnectionsEachWhileScanning)
{
    struct rlimit fds;
    getrlimit(RLIMIT_NOFILE, &fds);
    fds.rlim_cur = fds.rlim_max;
    setrlimit(RLIMIT_NOFILE, &fds);
    ASSERT_GE(fds.rlim_cur, rlim_t(2 * kConnections + 64)) << "too few file descriptors for the load";

    Device dev("sheets=2\n");
    ASSERT_TRUE(dev.ok()) << dev.logs();
    const pid_t wsd = dev.wsdscan().pid();
    const pid_t web = dev.webhost().pid();

    // A first scan and a first request of each kind, so that what the services set up once is
    // part of their idle level.
    {
        const Job job = create_job(dev.wsdscan().port(), {"ADFDuplex", -1, "RGB24", 300});
        ASSERT_TRUE(job.ok) << job.response.body;
        std::string end;
        EXPECT_EQ(scan_job(dev.wsdscan().port(), job, &end), 4);
        LoadResult warm = run_load({dev.webhost().port(), capabilities_request()}, 4, 100, 5000);
        EXPECT_EQ(warm.answered_ok, 2);
    }
    const ProcessStat idle_wsd = process_stat(wsd);
    const ProcessStat idle_web = process_stat(web);

    // The scan under load: duplex, two sheets, each block taking the scanner a while.
    dev.sim().set_scenario("sheets=2\nblock_delay_ms=150\n");
    const Job job = create_job(dev.wsdscan().port(), {"ADFDuplex", -1, "RGB24", 300});
    ASSERT_TRUE(job.ok) << job.response.body;
    std::string scan_end;
    int scan_sides = 0;
    std::thread scanner([&] { scan_sides = scan_job(dev.wsdscan().port(), job, &scan_end); });

    std::atomic<bool> sampling{true};
    ProcessStat peak_wsd, peak_web;
    std::thread sampler([&] {
        while (sampling) {
            const ProcessStat a = process_stat(wsd), b = process_stat(web);
            peak_wsd.threads = std::max(peak_wsd.threads, a.threads);
            peak_web.threads = std::max(peak_web.threads, b.threads);
            peak_wsd.peak_rss_kb = std::max(peak_wsd.peak_rss_kb, a.peak_rss_kb);
            peak_web.peak_rss_kb = std::max(peak_web.peak_rss_kb, b.peak_rss_kb);
            usleep(20000);
        }
    });
    LoadResult on_wsd, on_web;
    std::thread l1([&] {
        on_wsd = run_load({dev.wsdscan().port(), scanner_elements_request()}, kConnections, kHoldMs, kDeadlineMs);
    });
    std::thread l2([&] {
        on_web = run_load({dev.webhost().port(), capabilities_request()}, kConnections, kHoldMs, kDeadlineMs);
    });
    l1.join();
    l2.join();
    scanner.join();
    sampling = false;
    sampler.join();

    for (const auto &[name, r, pk, idle] :
         {std::tuple<const char *, LoadResult, ProcessStat, ProcessStat>{"kez_wsdscan", on_wsd, peak_wsd, idle_wsd},
          {"kez_webhost", on_web, peak_web, idle_web}})
        printf("load %s: %d connections (%d accepted), %d requests sent whole, %d answered (%d with 200), "
               "%d closed unanswered; threads idle %d peak %d; memory idle %ld KiB peak %ld KiB\n",
               name, r.connections, r.connected, r.requests, r.answered, r.answered_ok, r.closed_early, idle.threads,
               pk.threads, idle.rss_kb, pk.peak_rss_kb);
    printf("load: the scan under load delivered %d sides and ended with '%s'\n", scan_sides, scan_end.c_str());

    ASSERT_TRUE(process_alive(wsd)) << dev.logs();
    ASSERT_TRUE(process_alive(web)) << dev.logs();
    EXPECT_EQ(on_wsd.connected, kConnections);
    EXPECT_EQ(on_web.connected, kConnections);
    // Every request is answered: past their bounds the services leave connections waiting in
    // the listen backlog instead of closing them.
    EXPECT_EQ(on_wsd.answered_ok, on_wsd.requests) << on_wsd.other_status;
    EXPECT_EQ(on_web.answered_ok, on_web.requests) << on_web.other_status;
    EXPECT_EQ(on_web.requests, kConnections / 2);
    // The scan under load ends as a scan ends: its sides, then no more images.
    EXPECT_EQ(scan_end, kNoImages);

    // Back to idle: threads, memory, no block file.
    EXPECT_TRUE(wait_threads_at_most(wsd, idle_wsd.threads, 15000)) << process_stat(wsd).threads;
    EXPECT_TRUE(wait_threads_at_most(web, idle_web.threads, 15000)) << process_stat(web).threads;
    // The allocator hands freed memory back to the system a little later, not at the free.
    EXPECT_TRUE(kez::test::wait_until([&] { return process_stat(wsd).rss_kb <= idle_wsd.rss_kb + kWsdMemorySlackKb; }))
        << process_stat(wsd).rss_kb << " KiB, idle " << idle_wsd.rss_kb << " KiB";
    EXPECT_TRUE(kez::test::wait_until([&] { return process_stat(web).rss_kb <= idle_web.rss_kb + kWebMemorySlackKb; }))
        << process_stat(web).rss_kb << " KiB, idle " << idle_web.rss_kb << " KiB";
    printf("load: after, kez_wsdscan %d threads %ld KiB, kez_webhost %d threads %ld KiB\n", process_stat(wsd).threads,
           process_stat(wsd).rss_kb, process_stat(web).threads, process_stat(web).rss_kb);
    EXPECT_TRUE(block_files(dev.sim().root()).empty());

    // A normal scan afterwards.
    dev.sim().set_scenario("sheets=1\n");
    const Job next = create_job(dev.wsdscan().port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(next.ok) << next.response.body;
    std::string end;
    EXPECT_EQ(scan_job(dev.wsdscan().port(), next, &end), 1);
    EXPECT_EQ(end, kNoImages);
    EXPECT_EQ(escl_scan(dev.webhost().port(), kez::test::feeder_settings()), 1);
    EXPECT_TRUE(kez::test::wait_until([&] { return block_files(dev.sim().root()).empty(); }))
        << block_files(dev.sim().root()).front();
}

}  // namespace

// Many clients reading the capabilities at once: each read patches and replaces the file, and
// every one must get the whole document, which stays well-formed.
TEST(Load, ConcurrentCapabilityReadsGetTheWholeDocument)
{
    kez::test::TempRoot root({}, "kez-load");
    {
        WebHost host(root.path());
        ASSERT_TRUE(host.ok()) << host.log();
        const LoadResult r = run_load({host.port(), capabilities_request()}, 400, 100, 20000);
        EXPECT_EQ(r.requests, 200);
        EXPECT_EQ(r.answered_ok, r.requests) << r.other_status;
    }
    const kez::test::XmlDoc doc(root.read("/web/eSCL/ScannerCapabilities"));
    EXPECT_TRUE(doc.ok()) << doc.error();
}
