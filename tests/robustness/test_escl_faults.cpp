// Faults of the eSCL scan through the web host: a client that goes away in the middle of a
// NextDocument, and the device program closing its sockets mid-scan. The job must end, the host
// keep serving with no thread or block file left behind, and the next job scan whole sides.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "escl_host_fixture.hpp"
#include "robustness.hpp"
#include "wait.hpp"
#include "scan_client.hpp"

using kez::test::EsclHost;
using kez::test::feeder_settings;
using namespace robustness;

namespace {

// Fetches every side of job `id`; the sides that came whole as JPEGs, and the status that
// ended the job (404 when it ran out of sides).
int escl_scan_all(EsclHost &h, int id, int *end_status)
{
    int sides = 0;
    for (int i = 0; i < 10; ++i) {
        int status = 0, rc = 0;
        const std::string jpeg =
            h.request("GET", "/eSCL/ScanJobs/" + std::to_string(id) + "/NextDocument", "", &status, &rc);
        if (status != 200) {
            *end_status = status;
            break;
        }
        if (rc == 0 && wsdscan_test::decode_jpeg(jpeg).ok)
            ++sides;
    }
    return sides;
}

// Waits until the job's state is one of the end states; the state.
std::string wait_job_end(EsclHost &h, int id)
{
    std::string state;
    const bool ended = kez::test::wait_until([&] {
        state = h.job_state(id);
        return state == "Canceled" || state == "Aborted" || state == "Completed";
    });
    if (!ended)
        ADD_FAILURE() << "job " << id << " did not end; state '" << state << "'";
    return state;
}

// The device program and the web host with a duplex colour job posted (job 1): the host's
// process (our child with the fixture's port in its environment) and its idle thread count.
class EsclFaults : public ::testing::Test {
protected:
    void start(const std::string &scenario)
    {
        h_.reset(new EsclHost(scenario));
        ASSERT_TRUE(h_->ok()) << h_->log();
        host_ = child_with_env("KEZ_PORT_8080=" + std::to_string(h_->port()));
        ASSERT_GT(host_, 0);
        idle_threads_ = process_stat(host_).threads;
        int status = 0;
        h_->request("POST", "/eSCL/ScanJobs", feeder_settings(true, "RGB24", 300, 2550, 3300), &status);
        ASSERT_EQ(status, 201) << h_->log();
    }
    void expect_idle_threads()
    {
        EXPECT_TRUE(wait_threads_at_most(host_, idle_threads_, 10000))
            << process_stat(host_).threads << " threads, idle " << idle_threads_;
    }

    std::unique_ptr<EsclHost> h_;
    pid_t host_ = -1;
    int idle_threads_ = 0;
};

TEST_F(EsclFaults, ClientGoneInTheMiddleOfNextDocumentEndsTheJob)
{
    ASSERT_NO_FATAL_FAILURE(start("sheets=2\nbank=4096\nblock_delay_ms=20\n"));
    EsclHost &h = *h_;
    int status = 0;
    {
        wsdscan_test::HttpConnection c(h.port());
        ASSERT_TRUE(c.send_raw("GET /eSCL/ScanJobs/1/NextDocument HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string part = c.read_exact(20000, 10000);
        ASSERT_EQ(part.size(), 20000u);
        ASSERT_EQ(part.rfind("HTTP/1.1 200", 0), 0u) << part.substr(0, 200);
    }  // the client hangs up in the middle of the first side
    const std::string state = wait_job_end(h, 1);
    printf("eSCL client gone mid-side: job state '%s'\n", state.c_str());
    // A lost client cancels the job, as a lost link does; Aborted is for the scanner's errors.
    EXPECT_EQ(state, "Canceled") << h.log();
    // No later side of the broken job goes out.
    int end = 0;
    EXPECT_EQ(escl_scan_all(h, 1, &end), 0);
    EXPECT_EQ(end, 404);
    EXPECT_TRUE(kez::test::wait_until([&] { return block_files(h.root()).empty(); }))
        << block_files(h.root()).front();
    expect_idle_threads();

    // The next job scans normally, once the broken job's scan thread has ended (a POST in the
    // moment between the job's end and its thread's is refused).
    ASSERT_TRUE(kez::test::wait_until([&] { return h.ended_scan_threads() == 1; })) << h.log();
    h.sim().set_scenario("sheets=1\n");
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(), &status);
    ASSERT_EQ(status, 201) << h.log();
    EXPECT_EQ(escl_scan_all(h, 2, &end), 1);
    EXPECT_EQ(end, 404);
    EXPECT_EQ(wait_job_end(h, 2), "Completed");
    // The host deletes every block file it has sent.
    EXPECT_TRUE(block_files(h.root()).empty()) << block_files(h.root()).front();
}

TEST_F(EsclFaults, DeviceClosingItsSocketsMidScanEndsTheJob)
{
    ASSERT_NO_FATAL_FAILURE(start("sheets=2\nbank=4096\nblock_delay_ms=40\n"));
    EsclHost &h = *h_;
    int rc = 0, first = 0;
    std::thread client([&] { h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &first, &rc); });
    // The host is in the middle of the side: it has asked the device program for a few block
    // records (the program logs each request).
    const bool scanning = kez::test::wait_until([&] {
        const std::string log = h.log();
        int blocks = 0;
        for (std::size_t at = log.find("(block status)"); at != std::string::npos; at = log.find("(block status)", at + 1))
            ++blocks;
        return blocks >= 4;
    });
    h.sim().stop();  // the device program ends; its sockets close
    client.join();
    ASSERT_TRUE(scanning) << "the side never started\n" << h.log();
    EXPECT_FALSE(first == 200 && rc == 0) << "a side cut by the device must not look whole";
    // Every later request is answered, none hangs; the host stays up.
    int end = 0;
    EXPECT_EQ(escl_scan_all(h, 1, &end), 0);
    EXPECT_NE(end, 0);
    int scanner_status = 0, capabilities = 0;
    h.request("GET", "/eSCL/ScannerStatus", "", &scanner_status);
    h.request("GET", "/eSCL/ScannerCapabilities", "", &capabilities);
    EXPECT_NE(scanner_status, 0);
    EXPECT_EQ(capabilities, 200);
    EXPECT_TRUE(process_alive(host_));
    expect_idle_threads();
    printf("eSCL device gone: side in progress %d (curl %d), then NextDocument %d, ScannerStatus %d\n", first, rc,
           end, scanner_status);
}

}  // namespace
