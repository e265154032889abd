// Real eSCL clients scanning from the simulated feeder through the web host: sane-airscan and
// the SANE escl backend, each driven by scanimage and configured by URL.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "escl_host_fixture.hpp"
#include "wait.hpp"

using kez::test::EsclHost;
using kez::test::wait_until;

namespace {

struct Client {
    const char *name;
    const char *backend_library;  // installed backend, else the test is skipped
    const char *config;           // SANE_CONFIG_DIR below the root
    const char *device;           // device name; %s is the host's URL
    // How the user stops a scan: sane-airscan cancels the job (DELETE) on an interrupt; the escl
    // backend of this release ignores a cancel while it downloads and sends no DELETE, so only
    // ending the client (its connection with it) stops the job.
    int stop_signal;
    // What the client says about a jam: sane-airscan reads it from ScannerStatus; the escl
    // backend reports any failed transfer as an invalid argument.
    const char *jam_message;
    int jam_exit;  // scanimage's exit code for it: the SANE status (6 jammed, 4 invalid)
};

const Client kClients[] = {
    {"airscan", "/usr/lib/x86_64-linux-gnu/sane/libsane-airscan.so.1", "/sane/airscan", "airscan:e0:KEZ", SIGINT, "Document feeder jammed", 6},
    {"escl", "/usr/lib/x86_64-linux-gnu/sane/libsane-escl.so.1", "/sane/escl", "escl:%s", SIGKILL, "Invalid argument", 4},
};

void PrintTo(const Client &c, std::ostream *os) { *os << c.name; }

const char *const kScanimage = "/usr/bin/scanimage";

struct Page {
    std::string magic;  // P5 grey, P6 colour
    int width = 0;
    int height = 0;
    bool grey = false;  // every pixel without colour (P5, or P6 with R = G = B)
};

struct Scan {
    int rc = -1;
    std::string output;
    std::vector<Page> pages;
};

// Reads the header of a PNM page; false when it is not one.
bool read_pnm(const std::string &path, Page *page)
{
    std::string data = kez::test::read_file(path);
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < data.size() && tokens.size() < 4) {
        if (data[i] == '#') {
            while (i < data.size() && data[i] != '\n')
                ++i;
        } else if (std::isspace((unsigned char)data[i])) {
            ++i;
        } else {
            size_t j = i;
            while (j < data.size() && !std::isspace((unsigned char)data[j]))
                ++j;
            tokens.push_back(data.substr(i, j - i));
            i = j;
        }
    }
    if (tokens.size() < 4)
        return false;
    page->magic = tokens[0];
    page->width = std::atoi(tokens[1].c_str());
    page->height = std::atoi(tokens[2].c_str());
    const size_t channels = page->magic == "P6" ? 3 : 1;
    const size_t bytes = size_t(page->width) * size_t(page->height) * channels;
    if ((page->magic != "P5" && page->magic != "P6") || data.size() < bytes + 1)
        return false;
    // The raster follows the single white-space byte after the maximum value.
    const char *pixels = data.data() + data.size() - bytes;
    page->grey = true;
    for (size_t k = 0; channels == 3 && k < bytes && page->grey; k += 3)
        page->grey = pixels[k] == pixels[k + 1] && pixels[k] == pixels[k + 2];
    return true;
}

// The escl backend of this SANE release builds its source list only when the capabilities list
// a platen (without one, choosing a source crashes scanimage); the copy given to it here adds
// one, so that its feeder sources can be chosen.
void offer_platen_for_escl_backend(const Client &c, EsclHost &h)
{
    if (std::string(c.name) != "escl")
        return;
    const std::string path = h.root() + "/web/eSCL/ScannerCapabilities";
    std::string caps = kez::test::read_file(path);
    const std::string open = "<scan:AdfSimplexInputCaps>", close = "</scan:AdfSimplexInputCaps>";
    size_t a = caps.find(open), b = caps.find(close);
    if (a == std::string::npos)
        return;
    const std::string inner = caps.substr(a + open.size(), b - a - open.size());
    caps.insert(caps.find("<scan:Adf>"), "<scan:Platen><scan:PlatenInputCaps>" + inner +
                                              "</scan:PlatenInputCaps></scan:Platen>");
    kez::test::write_file(path, caps);
}

class EsclClients : public ::testing::TestWithParam<Client> {
protected:
    void SetUp() override
    {
        if (access(GetParam().backend_library, R_OK) != 0 || access(kScanimage, X_OK) != 0)
            GTEST_SKIP() << GetParam().name << ": the SANE backend or scanimage is not installed";
    }

    std::unique_ptr<EsclHost> host(const std::string &scenario)
    {
        auto h = std::make_unique<EsclHost>(scenario);
        EXPECT_TRUE(h->ok()) << h->log();
        offer_platen_for_escl_backend(GetParam(), *h);
        return h;
    }

    std::string device(const EsclHost &h) const
    {
        char name[256];
        std::snprintf(name, sizeof name, GetParam().device, h.url("").c_str());
        return name;
    }

    // scanimage on the host's device in a directory of its own, with its output in "log" there.
    kez::test::ProcessOptions scanimage(EsclHost &h, const std::string &dir, std::vector<std::string> options) const
    {
        kez::test::ProcessOptions o;
        o.program = kScanimage;
        o.args = {"-d", device(h)};
        o.args.insert(o.args.end(), options.begin(), options.end());
        o.env = {{"SANE_CONFIG_DIR", h.root() + GetParam().config}};
        o.cwd = dir;
        o.log = dir + "/log";
        return o;
    }

    std::string new_dir(EsclHost &h) const
    {
        static int counter = 0;
        const std::string dir = h.root() + "/scan" + std::to_string(++counter);
        mkdir(dir.c_str(), 0755);
        return dir;
    }

    // Runs scanimage to its end (at most a minute); with batch, every page goes to its own file.
    Scan scan(EsclHost &h, std::vector<std::string> options, bool batch = true)
    {
        const std::string dir = new_dir(h);
        options.push_back(batch ? "--batch=p%d.pnm" : "-o");
        if (!batch)
            options.push_back("p1.pnm");
        const kez::test::ClientRun run = kez::test::run_client(scanimage(h, dir, options), std::chrono::seconds(60));
        Scan s;
        s.rc = run.exit_code;
        s.output = run.describe + "\n" + run.output;
        for (int n = 1;; ++n) {
            Page p;
            if (!read_pnm(dir + "/p" + std::to_string(n) + ".pnm", &p))
                break;
            s.pages.push_back(p);
        }
        return s;
    }
};

// Asked geometry of every scan below: 100 mm by 150 mm at 100 dpi, from the feeder.
std::vector<std::string> feeder(const std::string &source, const std::string &mode)
{
    return {"--source", source, "--mode", mode, "--resolution", "100", "-x", "100", "-y", "150"};
}
int asked_pixels(double mm) { return int(std::lround(mm / 25.4 * 100)); }

void expect_asked_size(const Page &p)
{
    EXPECT_NEAR(p.width, asked_pixels(100), 2);
    EXPECT_NEAR(p.height, asked_pixels(150), 2);
}

TEST_P(EsclClients, DuplexTwoSheetsGiveFourPagesAtTheAskedSize)
{
    auto h = host("sheets=2\n");
    Scan s = scan(*h, feeder("ADF Duplex", "Gray"));
    ASSERT_EQ(s.pages.size(), 4u) << s.output << h->log();
    for (const Page &p : s.pages) {
        EXPECT_TRUE(p.grey);
        expect_asked_size(p);
    }
    EXPECT_EQ(h->job_state(1), "Completed");
}

TEST_P(EsclClients, SimplexInGreyAndColour)
{
    // The escl backend hands grey scans over as RGB with equal channels.
    struct Case {
        const char *mode;
        bool grey;
    };
    for (const Case &c : {Case{"Gray", true}, Case{"Color", false}}) {
        auto h = host("sheets=3\n");
        Scan s = scan(*h, feeder("ADF", c.mode));
        ASSERT_EQ(s.pages.size(), 3u) << c.mode << "\n" << s.output << h->log();
        for (const Page &p : s.pages) {
            EXPECT_EQ(p.grey, c.grey) << c.mode;
            expect_asked_size(p);
        }
    }
}

TEST_P(EsclClients, EmptyFeederReportsNoDocuments)
{
    auto h = host("sheets=0\n");
    int status = 0;
    Scan s = scan(*h, feeder("ADF", "Gray"));
    EXPECT_TRUE(s.pages.empty()) << s.output;
    EXPECT_NE(s.output.find("out of documents"), std::string::npos) << s.output;
    // The start refused the job for want of paper; nothing is listed as running.
    h->request("GET", "/eSCL/ScannerStatus", "", &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(h->job_state(1), "");
}

TEST_P(EsclClients, JamMidJobEndsTheJobWithTheSidesBeforeIt)
{
    // The second block record of the scan (the back of the first sheet) reports a jam. Once the
    // job has started, the device also reports the jam in its status, as a jammed feeder does
    // until it is cleared.
    const std::string jam = "sheets=3\nfail_block=1\nfail_code=0x2002\nblock_delay_ms=200\n";
    auto h = host(jam);
    bool jam_shown = false;
    std::thread operator_view([&] {
        jam_shown = wait_until([&] { return h->log().find("POST /eSCL/ScanJobs -> 201") != std::string::npos; });
        if (jam_shown)
            h->sim().set_scenario(jam + "feeder_error=0x2002\n");
    });
    Scan s = scan(*h, feeder("ADF Duplex", "Gray"));
    operator_view.join();
    ASSERT_TRUE(jam_shown) << "the job was never created\n" << s.output << h->log();
    EXPECT_EQ(s.pages.size(), 1u) << s.output << h->log();
    EXPECT_NE(s.output.find(GetParam().jam_message), std::string::npos) << s.output;
    EXPECT_EQ(s.rc, GetParam().jam_exit) << s.output;
    EXPECT_EQ(h->job_state(1), "Aborted");
    // Cleared: the aborted job no longer blocks the scanner, the next job starts.
    ASSERT_TRUE(wait_until([&] { return h->ended_scan_threads() == 1; })) << h->log();
    h->sim().set_scenario("sheets=1\n");
    int status = 0;
    h->request("POST", "/eSCL/ScanJobs", kez::test::feeder_settings(), &status);
    EXPECT_EQ(status, 201) << h->log();
}

TEST_P(EsclClients, ClientCancelEndsTheJob)
{
    // Slow sides of many small blocks; the user interrupts scanimage once the first side streams.
    auto h = host("sheets=3\nbank=4096\nblock_delay_ms=150\n");
    const std::string dir = new_dir(*h);
    kez::test::Process client(scanimage(*h, dir, {"--source", "ADF", "--mode", "Gray", "--resolution", "100", "-x",
                                                  "100", "-y", "150", "-o", "p1.pnm"}));
    ASSERT_TRUE(wait_until([&] { return h->log().find("NextDocument -> 200") != std::string::npos; }))
        << "the first side never streamed: " << client.describe() << "\n" << client.log() << h->log();
    client.signal(GetParam().stop_signal);
    ASSERT_TRUE(client.wait_end(std::chrono::seconds(60))) << client.describe() << "\n" << client.log();
    ASSERT_TRUE(wait_until([&] { return h->job_state(1) == "Canceled"; }))
        << h->job_state(1) << "\n" << client.log() << h->log();
    // The scanner is free again.
    ASSERT_TRUE(wait_until([&] { return h->ended_scan_threads() == 1; })) << h->log();
    h->sim().set_scenario("sheets=1\n");
    Scan again = scan(*h, feeder("ADF", "Gray"));
    EXPECT_EQ(again.pages.size(), 1u) << again.output << h->log();
}

TEST_P(EsclClients, BusyScannerAnswers503AndARetrySucceeds)
{
    auto h = host("sheets=1\nbusy_ms=1500\n");
    int status = 0;
    h->request("POST", "/eSCL/ScanJobs", kez::test::feeder_settings(), &status);
    EXPECT_EQ(status, 503);
    // The retry follows the end of the busy time, which ScannerStatus shows.
    ASSERT_TRUE(wait_until([&] { return h->scanner_state() == "Idle"; })) << h->scanner_state() << "\n" << h->log();
    Scan s = scan(*h, feeder("ADF", "Gray"));
    EXPECT_EQ(s.pages.size(), 1u) << s.output << h->log();
}

INSTANTIATE_TEST_SUITE_P(Sane, EsclClients, ::testing::ValuesIn(kClients),
                         [](const ::testing::TestParamInfo<Client> &i) { return std::string(i.param.name); });

}  // namespace
