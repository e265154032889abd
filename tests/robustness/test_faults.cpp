// Faults of the running WS-Scan service: a client that goes away in the middle of a side, the
// device program refusing connections, stalling and closing its sockets mid-scan, and a request
// that announces an enormous body. Each must end in the service's error answer, leave no thread
// or block file behind, and let the next job work where the service can recover.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <thread>

#include "robustness.hpp"
#include "scan_client.hpp"
#include "temp_root.hpp"

using namespace robustness;
using namespace wsdscan_test;

namespace {

const char *kNoImages = "wscn:ClientErrorNoImagesAvailable";
// What the service prints as it opens a block file to send.
const char *kBlockRead = "mime_read:Image file Open";

// Retrieves sides until the job ends; the sides decoded whole, and the end's fault subcode.
int scan_all(int port, const Job &job, std::string *end_subcode)
{
    int sides = 0;
    for (int i = 0; i < 12; ++i) {
        const Side s = retrieve_image(port, job.id, job.token);
        if (s.status != 200) {
            *end_subcode = s.fault_subcode;
            break;
        }
        if (s.reply_complete && decode_jpeg(s.image).ok)
            ++sides;
    }
    return sides;
}

std::string retrieve_request(const Job &job)
{
    return http_post(soap_envelope(wsa_header("RetrieveImage", "urn:uuid:fault"),
                                   "<wscn:RetrieveImageRequest><wscn:JobId>" + std::to_string(job.id) +
                                       "</wscn:JobId><wscn:JobToken>" + job.token +
                                       "</wscn:JobToken><wscn:DocumentDescription><wscn:DocumentName>side"
                                       "</wscn:DocumentName></wscn:DocumentDescription>"
                                       "</wscn:RetrieveImageRequest>"));
}

class Faults : public ::testing::Test {
protected:
    void start(const std::string &scenario)
    {
        sim_.reset(new vantor::SimProcess(scenario));
        ASSERT_TRUE(sim_->ok()) << sim_->log();
        service_.reset(new Service(sim_->root()));
        ASSERT_TRUE(service_->wait_ready());
        // One whole job first: what the service sets up once is part of its idle level.
        ASSERT_EQ(scan_once(), 1);
        idle_threads_ = process_stat(service_->pid()).threads;
    }
    void TearDown() override
    {
        if (HasFailure() && service_)
            fprintf(stderr, "%s\n", service_->log().c_str());
        service_.reset();
        sim_.reset();
    }
    int port() const { return service_->port(); }
    // A one-sheet simplex job scanned to its end: the sides delivered (0 when it was refused).
    int scan_once()
    {
        sim_->set_scenario("sheets=1\n");
        const Job job = create_job(port(), {"ADF", -1, "RGB24", 300});
        if (!job.ok)
            return 0;
        std::string end;
        const int sides = scan_all(port(), job, &end);
        return end == kNoImages ? sides : -1;
    }
    // Nothing of the fault is left: the threads are back to idle and no block file remains.
    void expect_clean(const char *what)
    {
        EXPECT_TRUE(process_alive(service_->pid())) << what;
        EXPECT_TRUE(wait_threads_at_most(service_->pid(), idle_threads_, 10000))
            << what << ": " << process_stat(service_->pid()).threads << " threads, idle " << idle_threads_;
        EXPECT_TRUE(wait_until([&] { return block_files(sim_->root()).empty(); }))
            << what << ": " << block_files(sim_->root()).front();
    }

    std::unique_ptr<vantor::SimProcess> sim_;
    std::unique_ptr<Service> service_;
    int idle_threads_ = 0;
};

TEST_F(Faults, ClientGoneInTheMiddleOfASideEndsTheJob)
{
    start("sheets=1\n");
    // Small blocks that take a while, so the side is still being sent when the client leaves.
    sim_->set_scenario("sheets=2\nbank=8192\nblock_delay_ms=40\n");
    const Job job = create_job(port(), {"ADFDuplex", -1, "RGB24", 300});
    ASSERT_TRUE(job.ok) << job.response.body;
    {
        HttpConnection c(port());
        ASSERT_TRUE(c.send_raw(retrieve_request(job)));
        const std::string part = c.read_exact(20000, 10000);
        ASSERT_EQ(part.size(), 20000u);
        ASSERT_EQ(part.rfind("HTTP/1.1 200", 0), 0u) << part.substr(0, 200);
    }  // the client hangs up
    // The service notices when its sends fail; until then a RetrieveImage is told the side is
    // being retrieved. The side's blocks are lost, so the job ends with faults, and no further
    // side is delivered.
    int delivered = 0;
    std::string last;
    EXPECT_TRUE(wait_until([&] {
        const Side s = retrieve_image(port(), job.id, job.token);
        if (s.status == 200)
            ++delivered;
        last = s.fault_subcode;
        return last == kNoImages;
    })) << "the job did not end; last answer '" << last << "'";
    EXPECT_EQ(delivered, 0);
    expect_clean("client gone mid-side");
    EXPECT_EQ(scan_once(), 1);
}

TEST_F(Faults, DeviceStallingForSecondsDelaysTheScanOnly)
{
    start("sheets=1\n");
    sim_->set_scenario("sheets=2\nbank=16384\nblock_delay_ms=20\n");
    const Job job = create_job(port(), {"ADFDuplex", -1, "RGB24", 300});
    ASSERT_TRUE(job.ok) << job.response.body;
    // The device program stops answering for 3 s in the middle of the first side (once the
    // service reads its first block).
    std::thread stall([&] {
        if (!wait_until([&] { return log_count(*service_, kBlockRead) > 0; }))
            ADD_FAILURE() << "the first side never started";
        kill(sim_->pid(), SIGSTOP);
        sleep(3);
        kill(sim_->pid(), SIGCONT);
    });
    std::string end;
    const int sides = scan_all(port(), job, &end);
    stall.join();
    EXPECT_EQ(sides, 4);
    EXPECT_EQ(end, kNoImages);
    expect_clean("device stalled");
    EXPECT_EQ(scan_once(), 1);
}

TEST_F(Faults, DeviceClosingItsSocketsMidScanGivesFaultsNotHangs)
{
    start("sheets=1\n");
    sim_->set_scenario("sheets=2\nbank=8192\nblock_delay_ms=40\n");
    const Job job = create_job(port(), {"ADFDuplex", -1, "RGB24", 300});
    ASSERT_TRUE(job.ok) << job.response.body;
    Side first;
    std::thread client([&] { first = retrieve_image(port(), job.id, job.token); });
    const bool sending = wait_until([&] { return log_count(*service_, kBlockRead) > 0; });
    sim_->stop();  // the device program ends; its sockets close
    client.join();
    ASSERT_TRUE(sending) << "the side never started";
    EXPECT_FALSE(first.status == 200 && first.reply_complete) << "a side cut by the device must not look whole";
    // The job has ended; every later request is answered, none hangs.
    const Side after = retrieve_image(port(), job.id, job.token);
    EXPECT_TRUE(after.fault);
    const Job refused = create_job(port(), {"ADF", -1, "RGB24", 300});
    printf("device gone: side in progress %d (%s), then RetrieveImage %d '%s', CreateScanJob %d\n", first.status,
           first.reply_complete ? "whole" : "cut", after.status, after.fault_subcode.c_str(), refused.response.status);
    // Without a device program the scanner takes no job.
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.response.body.find("ServerErrorNotAcceptingJobs"), std::string::npos)
        << refused.response.status << " " << refused.response.body;
    EXPECT_TRUE(process_alive(service_->pid()));
    EXPECT_TRUE(wait_threads_at_most(service_->pid(), idle_threads_, 10000))
        << process_stat(service_->pid()).threads << " threads, idle " << idle_threads_;
}

TEST_F(Faults, ServiceWaitsForARefusingDeviceProgram)
{
    // The service starts while nothing listens on the device program's sockets: it keeps
    // trying, and serves once the program is there.
    const kez::test::TempRoot root({"/tmp", "/datafs", "/mnt/images/SCN"}, "kez-faults");
    service_.reset(new Service(root.path()));
    ASSERT_TRUE(wait_until([&] { return log_count(*service_, "Init socket fail") >= 2; }))
        << "the service did not try the missing device program\n" << service_->log();
    EXPECT_TRUE(service_->process().running());
    vantor::SimProcess::Options o;
    o.root = root.path();
    o.scenario = "sheets=1\n";
    sim_.reset(new vantor::SimProcess(o));
    ASSERT_TRUE(sim_->ok()) << sim_->log();
    ASSERT_TRUE(service_->wait_ready()) << service_->log();
    EXPECT_EQ(scan_once(), 1);
    service_.reset();
    sim_.reset();
}

TEST_F(Faults, RequestAnnouncingAHugeBodyIsRefusedAtOnce)
{
    start("sheets=1\n");
    const long before = process_stat(service_->pid()).rss_kb;
    for (const char *head : {"HTTP/1.1 511 x\r\nContent-Length: 3000000000\r\n\r\n<",
                             "HTTP/1.1 404 x\r\nContent-Length: 14347467612885206812\r\n\r\n&",
                             "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 900000000\r\n\r\n<"}) {
        HttpConnection c(port());
        ASSERT_TRUE(c.send_raw(head));
        // Whatever error answer comes, then the service hangs up without waiting for the body.
        const std::string answer = c.read_exact(1 << 16, 5000);
        EXPECT_LT(answer.size(), size_t(1 << 16)) << head;
        EXPECT_TRUE(c.peer_closed(1000)) << head << "\n" << answer;
    }
    EXPECT_TRUE(process_alive(service_->pid()));
    EXPECT_LE(process_stat(service_->pid()).rss_kb, before + 16 * 1024);
    expect_clean("huge body announced");
    EXPECT_EQ(scan_once(), 1);
}

}  // namespace
