// The scan-job engine through the web host over HTTP (curl), with the simulated device program:
// NextDocument sides as JPEG, job ids and cancel, and what a failure mid-side does.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <csetjmp>
#include <string>
#include <thread>
#include <vector>

#include "escl_host_fixture.hpp"

using kez::test::EsclHost;
using kez::test::feeder_settings;

namespace {

struct Jpeg {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
};

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Decodes a whole JPEG image; ok only when every line decoded.
Jpeg decode(const std::string &data)
{
    Jpeg r;
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegError *>(c->err)->jump, 1); };
    err.mgr.output_message = [](j_common_ptr) {};
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return Jpeg{};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.data()), (unsigned long)data.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> line(size_t(cinfo.output_width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    r.width = int(cinfo.output_width);
    r.height = int(cinfo.output_height);
    r.components = cinfo.output_components;
    r.ok = err.mgr.num_warnings == 0;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return r;
}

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
    const std::string headers = h.root() + "/headers";
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(true), &status, nullptr, headers);
    ASSERT_EQ(status, 201) << h.log();
    EXPECT_NE(kez::test::read_file(headers).find("Location: http://127.0.0.1:" + std::to_string(h.port()) +
                                                 "/eSCL/ScanJobs/1\r\n"),
              std::string::npos)
        << kez::test::read_file(headers);

    for (int side = 1; side <= 4; ++side) {
        int rc = -1;
        std::string jpeg = h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &status, &rc);
        ASSERT_EQ(status, 200) << "side " << side << "\n" << h.log();
        EXPECT_EQ(rc, 0);
        Jpeg j = decode(jpeg);
        EXPECT_TRUE(j.ok) << "side " << side << " (" << jpeg.size() << " bytes)";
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

TEST(EsclEngine, ConcurrentPostsNeverShareAJob)
{
    EsclHost h("sheets=2\n");
    ASSERT_TRUE(h.ok()) << h.log();
    const std::string body = h.root() + "/settings.xml";
    kez::test::write_file(body, feeder_settings());
    // Four clients at once: one job is created, the others are told the scanner is busy.
    std::string cmd;
    for (int i = 0; i < 4; ++i)
        cmd += "curl -s -o /dev/null -w '%{http_code}\\n' --data-binary @'" + body + "' '" +
               h.url("/eSCL/ScanJobs") + "' & ";
    std::string codes = kez::test::run(cmd + "wait");
    int created = 0, busy = 0;
    for (size_t at = 0; (at = codes.find_first_of("0123456789", at)) != std::string::npos; at += 3) {
        int code = std::atoi(codes.c_str() + at);
        created += code == 201;
        busy += code == 503;
    }
    EXPECT_EQ(created, 1) << codes;
    EXPECT_EQ(busy, 3) << codes;

    // DELETE cancels only the job it names.
    int status = 0;
    h.request("DELETE", "/eSCL/ScanJobs/2", "", &status);
    EXPECT_EQ(status, 404);
    EXPECT_NE(h.job_state(1), "Canceled");
    h.request("DELETE", "/eSCL/ScanJobs/1", "", &status);
    EXPECT_EQ(status, 200);
    std::string state;
    for (int i = 0; i < 2000 && (state = h.job_state(1)) != "Canceled"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(state, "Canceled") << h.log();

    // The cancelled job is finished: the next POST is job 2.
    const std::string headers = h.root() + "/headers";
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(), &status, nullptr, headers);
    EXPECT_EQ(status, 201) << h.log();
    EXPECT_NE(kez::test::read_file(headers).find("/eSCL/ScanJobs/2\r\n"), std::string::npos);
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
    EXPECT_NE(rc, 0) << "curl took a cut image for a whole one (" << part.size() << " bytes)";
    std::string state;
    for (int i = 0; i < 2000 && (state = h.job_state(1)) != "Canceled"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(state, "Canceled") << h.log();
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
    std::string state;
    for (int i = 0; i < 2000 && (state = h.job_state(1)) != "Canceled"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(state, "Canceled") << h.log();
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
