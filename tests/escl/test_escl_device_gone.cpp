// eSCL through the web host when the device program goes away: the status still answers (the
// scanner Stopped, its job list kept), a new job is refused, and a side the device cut short
// never reaches the client as a whole response.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "escl_host_fixture.hpp"
#include "jpeg.hpp"
#include "process.hpp"
#include "wait.hpp"

using kez::test::EsclHost;
using kez::test::feeder_settings;
using kez::test::HttpConnection;
using kez::test::HttpResponse;
using kez::test::wait_until;
using kez::test::XmlDoc;

namespace {

// How many block records the device program was asked for, by its log.
int block_requests(EsclHost &h)
{
    const std::string log = h.sim().log();
    int n = 0;
    for (std::size_t at = log.find("(block status)"); at != std::string::npos; at = log.find("(block status)", at + 1))
        ++n;
    return n;
}

TEST(EsclDeviceGone, StatusReadsStoppedWithItsJobsAndANewJobIsRefused)
{
    EsclHost h("sheets=1\n");
    ASSERT_TRUE(h.ok()) << h.log();
    int status = 0;
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(), &status);
    ASSERT_EQ(status, 201) << h.log();
    h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &status);
    ASSERT_EQ(status, 200) << h.log();
    ASSERT_TRUE(wait_until([&] { return h.job_state(1) == "Completed"; })) << h.log();
    ASSERT_EQ(h.scanner_state(), "Idle");

    h.sim().stop();
    const HttpResponse r = h.http("GET", "/eSCL/ScannerStatus");
    EXPECT_EQ(r.status, 200) << h.log();
    const XmlDoc doc(r.body);
    EXPECT_EQ(doc.text("/*/pwg:State"), "Stopped") << r.body;
    // The feeder's state is not known without the device program.
    EXPECT_EQ(doc.count("/*/*[local-name()='AdfState']"), 0) << r.body;
    EXPECT_EQ(doc.text("//*[pwg:JobUri='/eSCL/ScanJobs/1']/pwg:JobState"), "Completed") << r.body;

    EXPECT_EQ(h.http("POST", "/eSCL/ScanJobs", feeder_settings()).status, 503) << h.log();
}

bool host_answered_next_document(const EsclHost &h)
{
    return h.log().find("NextDocument -> 200") != std::string::npos;
}

// A side cut short, by the device program ending (right after the host has taken the side's
// first block record and answered 200, or a few blocks later) or by a block file that is not
// there, as curl sees it over HTTP/1.1 (chunked) and HTTP/1.0 (the body ends with the
// connection): the transfer must fail, never end as a whole image.
TEST(EsclDeviceGone, ASideCutShortNeverLooksWholeToCurl)
{
    enum class Cut { device_ends, block_missing };
    const struct {
        const char *what;
        const char *scenario;
        Cut cut;
        int blocks_before;  // block records the device was asked for before it ends
        const char *http;   // curl's option for the protocol version
    } cases[] = {
        {"device ends after the first block record, HTTP/1.1", "", Cut::device_ends, 1, "--http1.1"},
        {"device ends after the first block record, HTTP/1.0", "", Cut::device_ends, 1, "--http1.0"},
        {"device ends after a few blocks, HTTP/1.1", "", Cut::device_ends, 4, "--http1.1"},
        {"device ends after a few blocks, HTTP/1.0", "", Cut::device_ends, 4, "--http1.0"},
        {"second block file missing, HTTP/1.0", "missing_block=1\n", Cut::block_missing, 0, "--http1.0"},
    };
    for (const auto &c : cases) {
        EsclHost h(std::string("sheets=2\nbank=4096\nblock_delay_ms=40\n") + c.scenario);
        ASSERT_TRUE(h.ok()) << h.log();
        int status = 0;
        h.request("POST", "/eSCL/ScanJobs", feeder_settings(true, "RGB24", 300, 2550, 3300), &status);
        ASSERT_EQ(status, 201) << c.what << "\n" << h.log();

        kez::test::ProcessOptions o;
        o.program = "/usr/bin/curl";
        o.args = {c.http, "-sS", "-o", h.root() + "/side.jpg", "-w", "%{http_code}\n",
                  h.url("/eSCL/ScanJobs/1/NextDocument")};
        o.log = h.root() + "/curl.log";
        kez::test::Process curl(o);
        if (c.cut == Cut::device_ends) {
            ASSERT_TRUE(wait_until([&] { return host_answered_next_document(h) && block_requests(h) >= c.blocks_before; }))
                << c.what << ": the side never went on\n" << h.log();
            h.sim().stop();
        }
        ASSERT_TRUE(curl.wait_end(std::chrono::seconds(60))) << c.what;
        const std::string said = kez::test::read_file(o.log);
        EXPECT_NE(curl.exit_code(), 0) << c.what << ": a side cut short must not look whole; curl: " << said << "\n"
                                       << h.log();
        EXPECT_FALSE(kez::test::decode_jpeg(kez::test::read_file(h.root() + "/side.jpg")).ok) << c.what;
    }
}

}  // namespace
