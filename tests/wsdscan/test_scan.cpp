// Scanning end to end against the device-program stand-in: CreateScanJob, then RetrieveImage
// side by side until the feeder is empty, each side a JPEG that must decode at the requested
// size; the feeder, block and start faults each end the job with their fault.
#include <gtest/gtest.h>

#include <thread>

#include "harness.hpp"
#include "platform/vantor/sim_process.hpp"
#include "scan_client.hpp"

using namespace wsdscan_test;

namespace {

// The subcode of two different answers: the fault that ends a job once the feeder has run empty,
// and the reply to a RetrieveImage for a job that is already over, even one that ended with
// another fault.
const char* kNoImages = "wscn:ClientErrorNoImagesAvailable";

// Each test gets its own simulator and service, because gtest builds a new fixture object per
// test. Nothing runs until the test body calls start(), so that each test can choose its own
// scenario.
class Scan : public ::testing::Test {
protected:
    // The simulator comes first because the service is started on its root directory. The service
    // must then report ready before a test may send it requests.
    void start(const std::string& scenario) {
        sim_.reset(new vantor::SimProcess(scenario));
        ASSERT_TRUE(sim_->ok()) << sim_->log();
        service_.reset(new Service(sim_->root()));
        ASSERT_TRUE(service_->wait_ready());
    }
    // The log is printed before the service object that supplies it is destroyed. The service then
    // goes before the simulator whose root it works on.
    void TearDown() override {
        if (HasFailure() && service_) fprintf(stderr, "%s\n", service_->log().c_str());
        service_.reset();
        sim_.reset();
    }
    int port() const { return service_->port(); }
    // The first RetrieveImage of the job has started its scan (the service then answers every
    // other RetrieveImage and CreateScanJob as busy until the side is out).
    bool scanning_started() {
        // Counts over the whole log, so it tells only that some scan has started since the service
        // came up. That is enough here because its callers run one job on a fresh service.
        return wait_until([&] { return log_count(*service_, "Create SCAN thread") > 0; });
    }

    // Retrieves sides until the job ends; the fault that ended it goes to *end.
    std::vector<Side> scan_all(const Job& job, Side* end, int limit = 10) {
        // Makes one call more than there are sides: a job of 4 sides takes 5 calls, the fifth
        // bringing the fault. If the limit is reached first, *end stays as the caller left it, so
        // the limit must be larger than the number of sides expected.
        std::vector<Side> sides;
        for (int i = 0; i < limit; ++i) {
            Side s = retrieve_image(port(), job.id, job.token);
            if (s.status != 200) {
                *end = s;
                break;
            }
            sides.push_back(s);
        }
        return sides;
    }

    // Declared before service_ so that, even without TearDown, the simulator would be destroyed
    // after the service that uses its root.
    std::unique_ptr<vantor::SimProcess> sim_;
    std::unique_ptr<Service> service_;
};

TEST_F(Scan, FeederJobsGiveEverySideAtTheRequestedSize) {
    // Sides are sheets for simplex and twice the sheets for duplex, so 2 duplex sheets give 4.
    // Pixels are thousandths of an inch times the resolution over 1000: the small page is 4000 *
    // 600 / 1000 = 2400 wide and 5000 * 600 / 1000 = 3000 high.
    const struct {
        const char* what;
        int sheets;
        ScanTicket ticket;
        int sides;
        int width, height, components;
    } cases[] = {
        {"duplex colour 300 dpi, 2 sheets", 2, {"ADFDuplex", -1, "RGB24", 300}, 4, 2550, 3300, 3},
        {"simplex grey 300 dpi", 2, {"ADF", -1, "Grayscale8", 300}, 2, 2550, 3300, 1},
        {"simplex colour 600 dpi", 1, {"ADF", -1, "RGB24", 600}, 1, 5100, 6600, 3},
        {"duplex grey 600 dpi, small page", 1, {"ADFDuplex", -1, "Grayscale8", 600, 4000, 5000},
         2, 2400, 3000, 1},
    };
    // One service runs through the whole table, so each case also shows that the job before it
    // left the service able to scan.
    start("sheets=1\n");
    for (const auto& t : cases) {
        sim_->set_scenario("sheets=" + std::to_string(t.sheets) + "\n");
        const Job job = create_job(port(), t.ticket);
        ASSERT_TRUE(job.ok) << t.what << "\n" << job.response.body;
        Side end;
        const std::vector<Side> sides = scan_all(job, &end);
        // Fatal, since the checks on the single sides mean little once their number is wrong. The
        // cast avoids comparing a signed with an unsigned value.
        ASSERT_EQ(int(sides.size()), t.sides) << t.what;
        for (size_t i = 0; i < sides.size(); ++i) {
            const Side& s = sides[i];
            EXPECT_TRUE(s.reply_complete) << t.what << " side " << i;
            EXPECT_EQ(s.content_type, "image/jpeg") << t.what;
            // Only the valid bytes of each block: the JPEG ends at its end marker.
            ASSERT_GE(s.image.size(), 2u);
            EXPECT_EQ(s.image.substr(s.image.size() - 2), "\xFF\xD9") << t.what << " side " << i;
            // Size and components are taken from the decoded image, so a reply with the right
            // headers but the wrong picture still fails.
            const DecodedJpeg d = decode_jpeg(s.image);
            EXPECT_TRUE(d.ok) << t.what << " side " << i;
            EXPECT_EQ(d.width, t.width) << t.what;
            EXPECT_EQ(d.height, t.height) << t.what;
            EXPECT_EQ(d.components, t.components) << t.what;
        }
        EXPECT_EQ(end.fault_subcode, kNoImages) << t.what;
        // The job has ended: later calls get the same answer and start no new scan.
        const Side again = retrieve_image(port(), job.id, job.token);
        EXPECT_EQ(again.fault_subcode, kNoImages) << t.what;
    }
}

TEST_F(Scan, FaultsEndTheJobAndTheNextJobWorks) {
    // A failure at block 0 leaves the service free to answer the first RetrieveImage with the
    // fault. With fail_block=2 or missing_block=1 the reply has already begun as a side, so it can
    // only be cut off.
    const struct {
        const char* what;
        std::string scenario;
        int sides_before;    // sides delivered before the end
        bool broken_reply;   // the side in progress is cut off
        std::string subcode; // of the fault that ends the job ("" for the runtime's own)
    } cases[] = {
        {"empty feeder", "sheets=0\n", 0, false, kNoImages},
        {"jam on the first block", "sheets=2\nfail_block=0\nfail_code=0x2002\n", 0, false, ""},
        {"jam in the middle of a side", "sheets=2\nbank=8192\nfail_block=2\nfail_code=0x2002\n", 0,
         true, ""},
        {"scanner abort (cancel at the device)", "sheets=2\nfail_block=0\nfail_code=0x4002\n", 0,
         false, "wscn:ClientErrorJobCancelled"},
        {"missing block file", "sheets=1\nbank=8192\nmissing_block=1\n", 0, true, ""},
        {"scan parameters refused", "sheets=1\nrefuse_param=0x8005\n", 0, false, ""},
        {"start rejected", "sheets=1\nreject_start=1\n", 0, false, ""},
        {"feeder cover open", "sheets=1\nfeeder_error=0x2009\n", 0, false, ""},
        {"auto-start mode", "sheets=1\nautostart=1\n", 0, false, ""},
    };
    start("sheets=1\n");
    for (const auto& t : cases) {
        sim_->set_scenario(t.scenario);
        const Job job = create_job(port(), {"ADF", -1, "RGB24", 300});
        ASSERT_TRUE(job.ok) << t.what;
        Side first = retrieve_image(port(), job.id, job.token);
        // The cut reply had no room for a fault, so a second call must fetch it. From here on,
        // first holds the fault in both kinds of case.
        if (t.broken_reply) {
            EXPECT_FALSE(first.reply_complete) << t.what << ": a cut side must not look whole";
            first = retrieve_image(port(), job.id, job.token);
        }
        EXPECT_NE(first.status, 200) << t.what;
        EXPECT_TRUE(first.fault) << t.what;
        EXPECT_EQ(first.fault_subcode, t.subcode) << t.what;
        // The specific fault is given once. In the scanner abort case the call before this one got
        // ClientErrorJobCancelled, and this one gets the plain no-images answer.
        const Side again = retrieve_image(port(), job.id, job.token);
        EXPECT_EQ(again.fault_subcode, kNoImages) << t.what;

        // The next job scans normally.
        sim_->set_scenario("sheets=1\n");
        // Uses the same ticket as the failed job, so the scenario is the only difference. One
        // simplex sheet must then give exactly one side and end on the empty feeder.
        const Job next = create_job(port(), {"ADF", -1, "RGB24", 300});
        ASSERT_TRUE(next.ok) << t.what << ": next job refused\n" << next.response.body;
        Side end;
        const std::vector<Side> sides = scan_all(next, &end);
        EXPECT_EQ(sides.size(), 1u) << t.what << ": next job";
        EXPECT_EQ(end.fault_subcode, kNoImages) << t.what << ": next job";
    }
}

// The delay on each block keeps the first side in progress long enough for the second call to meet
// it.
TEST_F(Scan, SecondRetrieveImageAtOnceGetsAFault) {
    start("sheets=1\nblock_delay_ms=400\n");
    const Job job = create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(job.ok);
    Side first;
    // The thread writes first through a reference, so first may be read only after the join.
    std::thread t([&] { first = retrieve_image(port(), job.id, job.token); });
    const bool started = scanning_started();
    // ASSERT_TRUE returns from the test when it fails, and destroying a thread that is still
    // joinable ends the whole program. So the thread is joined before the assertion can fire.
    if (!started) t.join();
    ASSERT_TRUE(started) << service_->log();
    const Side second = retrieve_image(port(), job.id, job.token);
    t.join();
    EXPECT_TRUE(second.fault);
    // The refused call must not harm the side in progress, which still has to arrive whole and
    // decode.
    EXPECT_EQ(first.status, 200);
    EXPECT_TRUE(first.reply_complete);
    EXPECT_TRUE(decode_jpeg(first.image).ok);
}

TEST_F(Scan, CreateScanJobWhileScanningIsRefused) {
    start("sheets=1\nblock_delay_ms=300\n");
    const Job job = create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(job.ok);
    Side first;
    std::thread t([&] { first = retrieve_image(port(), job.id, job.token); });
    // Without this wait the second CreateScanJob could arrive before the scan runs, and the
    // refusal would not be tested.
    const bool started = scanning_started();
    if (!started) t.join();
    ASSERT_TRUE(started) << service_->log();
    const Job other = create_job(port(), {"ADF", -1, "RGB24", 300});
    t.join();
    EXPECT_FALSE(other.ok);
    // The subcode is read from the raw body with a path that names the SOAP 1.2 elements.
    EXPECT_EQ(xpath(other.response.body,
                    "string(//" + soap12("Subcode") + "/" + soap12("Value") + ")"),
              "wscn:ServerErrorNotAcceptingJobs");
    EXPECT_TRUE(first.reply_complete);
}

}  // namespace

namespace {

// Both requests must travel over one HttpConnection, because the test is about what the multipart
// reply leaves behind on that connection.
TEST(ScanKeepAlive, RepliesAfterASideAreNotMultipart) {
    vantor::SimProcess sim("sheets=1\n");
    ASSERT_TRUE(sim.ok());
    Service service(sim.root(), {"16"});
    ASSERT_TRUE(service.wait_ready());
    const Job job = create_job(service.port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(job.ok);
    HttpConnection c(service.port());
    const std::string retrieve = soap_envelope(
        wsa_header("RetrieveImage", "urn:uuid:ka-1"),
        "<wscn:RetrieveImageRequest><wscn:JobId>" + std::to_string(job.id) +
            "</wscn:JobId><wscn:JobToken>" + job.token + "</wscn:JobToken></wscn:RetrieveImageRequest>");
    ASSERT_TRUE(c.send_raw(http_post(retrieve)));
    HttpResponse side;
    ASSERT_TRUE(c.read_response(&side, 30000));
    // Tests for a prefix only, since a multipart content type carries further parameters such as
    // its boundary.
    ASSERT_EQ(side.headers["content-type"].rfind("multipart/related", 0), 0u);
    // The next request on the same connection gets a plain SOAP reply.
    ASSERT_TRUE(c.send_raw(http_post(soap_envelope(
        wsa_header("ValidateScanTicket", "urn:uuid:ka-2"),
        "<wscn:ValidateScanTicketRequest><wscn:ScanTicket/></wscn:ValidateScanTicketRequest>"))));
    HttpResponse next;
    ASSERT_TRUE(c.read_response(&next, 10000));
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(next.header("content-type"), "application/soap+xml; charset=utf-8");
    // The plain reply must not inherit the transfer encoding of the side sent before it.
    EXPECT_EQ(next.headers.count("transfer-encoding"), 0u);
    EXPECT_EQ(xpath(next.body, "string(//" + wscn("ValidTicket") + ")"), "true");
}

}  // namespace
