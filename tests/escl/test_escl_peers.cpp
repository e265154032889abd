// eSCL through the web host with clients on distinct loopback addresses, as distinct hosts: a job
// belongs to the host that created it (another host's NextDocument, ScanImageInfo and DELETE find
// no job, while the status lists every job), and ScanSettings bodies are bounded, so that hostile POSTs cost
// the host little and never hold a normal client's POST.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "escl/engine/escl_engine.h"
#include "escl_host_fixture.hpp"
#include "jpeg.hpp"
#include "process.hpp"
#include "wait.hpp"

using kez::test::EsclHost;
using kez::test::feeder_settings;
using kez::test::HttpConnection;
using kez::test::HttpResponse;
using kez::test::stored_settings;
using kez::test::wait_until;
using kez::test::XmlDoc;

namespace {

const char *const kOwner = "127.0.0.2";
// Other hosts: one more address, and the plain loopback address the fixture's own requests use.
const char *const kOthers[] = {"127.0.0.3", "127.0.0.1"};

// The path of the Location the POST answered.
std::string job_path(const HttpResponse &r)
{
    const std::string location = r.header("location");
    const std::size_t at = location.find("/eSCL/ScanJobs/");
    return at == std::string::npos ? "" : location.substr(at);
}

std::string job_state(const EsclHost &h, const std::string &path, const char *source)
{
    const XmlDoc doc(h.http("GET", "/eSCL/ScannerStatus", "", "", source).body);
    return doc.text("//*[pwg:JobUri='" + path + "']/pwg:JobState");
}

TEST(EsclPeers, AnotherHostCannotTakeOrCancelAJobAndTheOwnerGetsEverySide)
{
    EsclHost h("sheets=2\n");
    ASSERT_TRUE(h.ok()) << h.log();
    const HttpResponse created = h.http("POST", "/eSCL/ScanJobs", feeder_settings(true), "", kOwner);
    ASSERT_EQ(created.status, 201) << h.log();
    const std::string job = job_path(created);
    ASSERT_EQ(job, "/eSCL/ScanJobs/1") << created.raw_head;

    for (const char *other : kOthers) {
        // Every host sees the job listed.
        const std::string state = job_state(h, job, other);
        EXPECT_TRUE(state == "Pending" || state == "Processing") << other << ": '" << state << "'";
        EXPECT_EQ(h.http("GET", job + "/NextDocument", "", "", other).status, 404) << other;
        EXPECT_EQ(h.http("DELETE", job, "", "", other).status, 404) << other;
    }

    // The owner's scan is whole: both sides of both sheets, then no more.
    for (int side = 1; side <= 4; ++side) {
        HttpResponse r;
        HttpConnection c(h.port(), kOwner);
        ASSERT_TRUE(c.send_raw(kez::test::http_request_text("GET", job + "/NextDocument")));
        ASSERT_TRUE(c.read_response(&r, 60000)) << "side " << side << "\n" << h.log();
        ASSERT_EQ(r.status, 200) << "side " << side << "\n" << h.log();
        EXPECT_TRUE(kez::test::decode_jpeg(r.body).ok) << "side " << side;
        // The side's image information is the owner's alone: each read moves the index on.
        for (const char *other : kOthers)
            EXPECT_EQ(h.http("GET", job + "/ScanImageInfo", "", "", other).status, 404) << other;
        EXPECT_EQ(h.http("GET", job + "/ScanImageInfo", "", "", kOwner).status, 200) << "side " << side;
    }
    EXPECT_EQ(h.http("GET", job + "/NextDocument", "", "", kOwner).status, 404);
    ASSERT_TRUE(wait_until([&] { return job_state(h, job, kOwner) == "Completed"; })) << h.log();
    const XmlDoc doc(h.http("GET", "/eSCL/ScannerStatus").body);
    EXPECT_EQ(doc.text("//*[pwg:JobUri='" + job + "']/pwg:ImagesCompleted"), "4");
}

TEST(EsclPeers, AStoredJobIsCancelledOnlyByTheHostThatFiledIt)
{
    EsclHost h("sheets=1\n");
    ASSERT_TRUE(h.ok()) << h.log();
    // The template of a filing, which start-up installs.
    kez::test::write_file(h.root() + "/tmp/xml_tickets/eSCL/res.xml",
                          kez::test::read_file(std::string(KEZ_ESCL_TEMPLATES) + "/res.xml"));
    const HttpResponse filed = h.http("POST", "/eSCL/ScanJobs", stored_settings("Invoices", "1234"), "", kOwner);
    ASSERT_EQ(filed.status, 201) << h.log();
    const std::string job = job_path(filed);
    ASSERT_FALSE(job.empty()) << filed.raw_head;
    ASSERT_EQ(job_state(h, job, kOwner), "PendingHeld");

    for (const char *other : kOthers) {
        EXPECT_EQ(h.http("DELETE", job, "", "", other).status, 404) << other;
        EXPECT_EQ(job_state(h, job, other), "PendingHeld") << other;
    }
    EXPECT_EQ(h.http("DELETE", job, "", "", kOwner).status, 200) << h.log();
    EXPECT_EQ(job_state(h, job, kOwner), "Canceled");
}

// A ScanSettings body of `size` bytes whose root element carries attributes with names all new
// (the costly case for the runtime's attribute checks), optionally with a colour mode the
// scanner does not offer, so that it is refused rather than scanned.
std::string attribute_bomb(std::size_t size, bool refused)
{
    std::string body = feeder_settings(false, refused ? "NoSuchMode" : "Grayscale8");
    const std::size_t at = body.find(" xmlns:scan=");
    std::string attributes;
    for (int i = 0; body.size() + attributes.size() + 16 < size; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    attributes.append(size - body.size() - attributes.size() - 1, ' ');
    attributes += ' ';
    body.insert(at, attributes);
    return body;
}

TEST(EsclPeers, ScanSettingsBodiesAreBoundedAndCostTheHostLittle)
{
    EsclHost h("sheets=1\n");
    ASSERT_TRUE(h.ok()) << h.log();
    const struct {
        const char *what;
        std::size_t size;
        bool refused_settings;
        int status;  // 0: anything but 413 (the body is read and judged)
    } cases[] = {
        {"870 KB of attributes", 870 * 1024, false, 413},
        {"one byte past the bound", ESCL_SCANSETTINGS_MAX_BYTES + 1, false, 413},
        {"the bound, refused settings", ESCL_SCANSETTINGS_MAX_BYTES, true, 409},
        {"the bound", ESCL_SCANSETTINGS_MAX_BYTES, false, 0},
    };
    for (const auto &c : cases) {
        const std::string body = attribute_bomb(c.size, c.refused_settings);
        ASSERT_EQ(body.size(), c.size) << c.what;
        const double before = kez::test::cpu_seconds(h.host_pid());
        const HttpResponse r = h.http("POST", "/eSCL/ScanJobs", body, "", kOwner);
        const double used = kez::test::cpu_seconds(h.host_pid()) - before;
        std::printf("%s: %d, %.3f s of the host's CPU\n", c.what, r.status, used);
        if (c.status != 0) {
            EXPECT_EQ(r.status, c.status) << c.what << "\n" << h.log();
        } else {
            EXPECT_NE(r.status, 413) << c.what;
            EXPECT_NE(r.status, 0) << c.what;
        }
        ASSERT_GE(before, 0);
        EXPECT_LT(used, 1.0) << c.what;
    }
}

// Hostile POSTs from one host, over and over (oversized bodies, bodies at the bound that are
// refused, a body that trickles in and is never finished) while a normal client on another
// address posts its job and scans it.
TEST(EsclPeers, HostilePostsDoNotHoldANormalClientsPost)
{
    EsclHost h("sheets=2\n");
    ASSERT_TRUE(h.ok()) << h.log();
    std::atomic<bool> done{false};
    std::atomic<int> hostile_answers{0};
    const std::string huge = attribute_bomb(870 * 1024, false);
    const std::string at_bound = attribute_bomb(ESCL_SCANSETTINGS_MAX_BYTES, true);
    std::vector<std::thread> hostile;
    for (const std::string *body : {&huge, &huge, &at_bound}) {
        hostile.emplace_back([&, body] {
            while (!done) {
                const int status = h.http("POST", "/eSCL/ScanJobs", *body, "", kOwner).status;
                if (status == 413 || status == 409 || status == 503)
                    ++hostile_answers;
            }
        });
    }
    HttpConnection slow(h.port(), kOwner);
    const std::string text = kez::test::http_request_text("POST", "/eSCL/ScanJobs", feeder_settings(),
                                                          "Content-Type: text/xml\r\n");
    ASSERT_TRUE(slow.send_raw(text.substr(0, text.size() - 100)));
    ASSERT_TRUE(wait_until([&] { return hostile_answers >= 3; })) << h.log();

    const HttpResponse created = h.http("POST", "/eSCL/ScanJobs", feeder_settings(), "", "127.0.0.3");
    const std::string job = job_path(created);
    int sides = 0;
    for (int i = 0; created.status == 201 && i < 3; ++i) {
        const HttpResponse r = h.http("GET", job + "/NextDocument", "", "", "127.0.0.3");
        if (r.status == 200 && kez::test::decode_jpeg(r.body).ok)
            ++sides;
    }
    done = true;
    for (std::thread &t : hostile)
        t.join();
    ASSERT_EQ(created.status, 201) << h.log();
    EXPECT_EQ(sides, 2) << h.log();
    EXPECT_TRUE(wait_until([&] { return job_state(h, job, "127.0.0.3") == "Completed"; })) << h.log();
}

}  // namespace
