// The scan-job engine through the web host over HTTP, with the simulated device program:
// NextDocument sides as JPEG, job ids and cancel, and what a failure mid-side does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "escl_host_fixture.hpp"
#include "jpeg.hpp"
#include "wait.hpp"

using kez::test::EsclHost;
using kez::test::feeder_settings;
using kez::test::HttpResponse;
using kez::test::wait_until;

namespace {

std::string element(const std::string &doc, const std::string &name)
{
    size_t s = doc.find("<" + name + ">");
    size_t e = doc.find("</" + name + ">");
    if (s == std::string::npos || e == std::string::npos)
        return "";
    s += name.size() + 2;
    return doc.substr(s, e - s);
}

// 100 dpi, 1181 x 1772 three-hundredths of an inch: 393 x 590 pixels at the scanner.
constexpr int kWidth = 393, kHeight = 590;

TEST(EsclEngine, NextDocumentStreamsEverySideAsAWholeJpeg)
{
    // Small banks and a small ring: every side is many blocks and the ring position wraps.
    EsclHost h("sheets=2\nbank=4096\nring=3\n");
    ASSERT_TRUE(h.ok()) << h.log();
    int status = 0;
    const HttpResponse created = h.http("POST", "/eSCL/ScanJobs", feeder_settings(true));
    ASSERT_EQ(created.status, 201) << h.log();
    EXPECT_EQ(created.header("Location"), "http://127.0.0.1:" + std::to_string(h.port()) + "/eSCL/ScanJobs/1")
        << created.raw_head;

    for (int side = 1; side <= 4; ++side) {
        int rc = -1;
        std::string jpeg = h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &status, &rc);
        ASSERT_EQ(status, 200) << "side " << side << "\n" << h.log();
        EXPECT_EQ(rc, 0);
        const kez::test::DecodedJpeg j = kez::test::decode_jpeg(jpeg);
        EXPECT_TRUE(j.ok) << "side " << side << " (" << jpeg.size() << " bytes): " << j.error;
        EXPECT_EQ(j.width, kWidth);
        EXPECT_EQ(j.height, kHeight);
        EXPECT_EQ(j.components, 1);

        std::string info = h.request("GET", "/eSCL/ScanJobs/1/ScanImageInfo", "", &status);
        EXPECT_EQ(status, 200);
        EXPECT_EQ(element(info, "scan:ActualWidth"), std::to_string(kWidth)) << info;
        EXPECT_EQ(element(info, "scan:ActualHeight"), std::to_string(kHeight)) << info;
    }
    h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &status);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(h.job_state(1), "Completed");
}

TEST(EsclEngine, SidesOnOneKeptConnectionEndBeforeItsNextRequestIsAnswered)
{
    // A side's body ends before the engine has taken the side's end; the kept connection's next
    // request is read only once it has. Many small blocks in a small ring, taken ahead of the
    // one being sent.
    EsclHost h("sheets=2\nbank=4096\nring=3\n");
    ASSERT_TRUE(h.ok()) << h.log();
    ASSERT_EQ(h.http("POST", "/eSCL/ScanJobs", feeder_settings(true)).status, 201) << h.log();
    kez::test::HttpConnection c(h.port());
    ASSERT_TRUE(c.ok());
    for (int side = 1; side <= 4; ++side) {
        ASSERT_TRUE(c.send_raw(kez::test::http_request_text("GET", "/eSCL/ScanJobs/1/NextDocument")));
        HttpResponse r;
        ASSERT_TRUE(c.read_response(&r)) << "side " << side << "\n" << h.log();
        ASSERT_EQ(r.status, 200) << "side " << side << "\n" << h.log();
        const kez::test::DecodedJpeg j = kez::test::decode_jpeg(r.body);
        EXPECT_TRUE(j.ok) << "side " << side << " (" << r.body.size() << " bytes): " << j.error;
        EXPECT_EQ(j.width, kWidth);
        EXPECT_EQ(j.height, kHeight);
    }
    ASSERT_TRUE(c.send_raw(kez::test::http_request_text("GET", "/eSCL/ScanJobs/1/NextDocument")));
    HttpResponse end;
    ASSERT_TRUE(c.read_response(&end)) << h.log();
    EXPECT_EQ(end.status, 404);
    EXPECT_EQ(h.job_state(1), "Completed");
}

TEST(EsclEngine, ConcurrentPostsNeverShareAJob)
{
    EsclHost h("sheets=2\n");
    ASSERT_TRUE(h.ok()) << h.log();
    // Four clients at once: one job is created, the others are told the scanner is busy.
    std::vector<int> codes(4);
    std::vector<std::thread> clients;
    for (int &code : codes)
        clients.emplace_back([&h, &code] { code = h.http("POST", "/eSCL/ScanJobs", feeder_settings()).status; });
    for (std::thread &c : clients)
        c.join();
    int created = 0, busy = 0;
    for (int code : codes) {
        created += code == 201;
        busy += code == 503;
    }
    EXPECT_EQ(created, 1) << ::testing::PrintToString(codes);
    EXPECT_EQ(busy, 3) << ::testing::PrintToString(codes);

    // DELETE cancels only the job it names.
    int status = 0;
    h.request("DELETE", "/eSCL/ScanJobs/2", "", &status);
    EXPECT_EQ(status, 404);
    EXPECT_NE(h.job_state(1), "Canceled");
    h.request("DELETE", "/eSCL/ScanJobs/1", "", &status);
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(wait_until([&] { return h.job_state(1) == "Canceled"; })) << h.job_state(1) << "\n" << h.log();

    // The cancelled job is finished: the next POST is job 2. A POST at once may still find the
    // job's thread ending and be refused (409); that refusal must not leave the scanner busy, so
    // the POST after the thread's end is job 2 all the same.
    HttpResponse next = h.http("POST", "/eSCL/ScanJobs", feeder_settings());
    if (next.status == 409) {
        ASSERT_TRUE(wait_until([&] { return h.ended_scan_threads() == 1; })) << h.log();
        next = h.http("POST", "/eSCL/ScanJobs", feeder_settings());
    }
    ASSERT_EQ(next.status, 201) << h.log();
    EXPECT_EQ(next.header("Location"), "http://127.0.0.1:" + std::to_string(h.port()) + "/eSCL/ScanJobs/2")
        << next.raw_head;
}

TEST(EsclEngine, FailureMidSideDropsTheConnectionAndEndsTheJob)
{
    // The second block of the side is reported without its file.
    EsclHost h("sheets=2\nbank=4096\nmissing_block=1\n");
    ASSERT_TRUE(h.ok()) << h.log();
    int status = 0, rc = 0;
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(), &status);
    ASSERT_EQ(status, 201) << h.log();
    std::string part = h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &status, &rc);
    // The response started, then the connection was dropped: no complete body.
    EXPECT_EQ(status, 200);
    EXPECT_NE(rc, 0) << "a cut image came as a whole one (" << part.size() << " bytes)";
    ASSERT_TRUE(wait_until([&] { return h.job_state(1) == "Canceled"; })) << h.job_state(1) << "\n" << h.log();
    ASSERT_TRUE(wait_until([&] { return h.ended_scan_threads() == 1; })) << h.log();
    h.sim().set_scenario("sheets=1\n");
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(), &status);
    EXPECT_EQ(status, 201) << h.log();
}

TEST(EsclEngine, RefusedSettingsAnswer409AndStartNothing)
{
    EsclHost h("sheets=1\n");
    ASSERT_TRUE(h.ok()) << h.log();
    int status = 0;
    // A resolution the capabilities do not list.
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(false, "Grayscale8", 123), &status);
    EXPECT_EQ(status, 409);
    EXPECT_EQ(h.job_state(1), "");
    h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &status);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(h.sim().log().find("started"), std::string::npos) << h.sim().log();
}

}  // namespace

namespace {

TEST(EsclEngine, LostClientLinkCancelsTheWaitingScan)
{
    EsclHost h("sheets=2\n");
    ASSERT_TRUE(h.ok()) << h.log();
    int status = 0;
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(), &status);
    ASSERT_EQ(status, 201) << h.log();
    // Nobody takes the first block; the cable is pulled.
    kez::test::write_file(h.root() + "/sys/class/net/eth0/carrier", "0\n");
    ASSERT_TRUE(wait_until([&] { return h.job_state(1) == "Canceled"; })) << h.job_state(1) << "\n" << h.log();
    EXPECT_NE(h.log().find("ETH DISCONNECT"), std::string::npos);
}

}  // namespace

namespace {

TEST(EsclEngine, DeleteOfAStoredJobCancelsItsFiling)
{
    EsclHost h("sheets=1\n");
    ASSERT_TRUE(h.ok()) << h.log();
    kez::test::write_file(h.root() + "/tmp/xml_tickets/eSCL/res.xml",
                          kez::test::read_file(std::string(KEZ_ESCL_TEMPLATES) + "/res.xml"));
    std::string body = feeder_settings();
    body.insert(body.find("</scan:ScanSettings>"),
                "<scan:StoredJobRequest><scan:JobName>Later</scan:JobName></scan:StoredJobRequest>");
    int status = 0;
    h.request("POST", "/eSCL/ScanJobs", body, &status);
    ASSERT_EQ(status, 201) << h.log();
    EXPECT_EQ(h.job_state(1), "PendingHeld");
    h.request("DELETE", "/eSCL/ScanJobs/1", "", &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(h.job_state(1), "Canceled");
    EXPECT_NE(access((h.root() + "/tmp/xml_tickets/eSCL/1.xml").c_str(), F_OK), 0);
    h.request("DELETE", "/eSCL/ScanJobs/1", "", &status);
    EXPECT_EQ(status, 404);
}

}  // namespace
