// How an eSCL job ends, through the web host over HTTP with the simulated device program: a
// client's DELETE, a pulled cable and a block that nobody takes end the job Canceled by the user,
// also when the scanner had already scanned every side; a job whose sides were all taken stays
// Completed, whatever comes after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "escl_host_fixture.hpp"
#include "wait.hpp"

using kez::test::EsclHost;
using kez::test::feeder_settings;
using kez::test::wait_until;
using kez::test::XmlDoc;

namespace {

enum class End { delete_job, pull_cable, block_deadline };

struct Case {
    const char *name;
    const char *scenario;
    bool duplex;
    int sides_taken;          // NextDocument responses read before the end
    int sides_scanned;        // ImagesCompleted to wait for before the end (0: do not wait)
    End end;
    const char *state;        // the job's JobState afterwards
    const char *reason;       // and its JobStateReason
    const char *log_line;     // in the web host's log ("" for none)
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

std::string job_field(const EsclHost &h, const std::string &field)
{
    const XmlDoc doc(h.http("GET", "/eSCL/ScannerStatus").body);
    return doc.text("//*[pwg:JobUri='/eSCL/ScanJobs/1']/" + field);
}

class EsclJobEnds : public ::testing::TestWithParam<Case> {};

TEST_P(EsclJobEnds, EndsWithTheStateOfHowItEnded)
{
    const Case &c = GetParam();
    // The deadline is whole seconds; one second keeps the test short.
    if (c.end == End::block_deadline)
        ::setenv("KEZ_ESCL_BLOCK_DEADLINE_S", "1", 1);
    EsclHost h(c.scenario);
    ::unsetenv("KEZ_ESCL_BLOCK_DEADLINE_S");
    ASSERT_TRUE(h.ok()) << h.log();
    int status = 0;
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(c.duplex), &status);
    ASSERT_EQ(status, 201) << h.log();
    for (int side = 1; side <= c.sides_taken; ++side) {
        h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &status);
        ASSERT_EQ(status, 200) << "side " << side << "\n" << h.log();
    }
    if (c.sides_scanned > 0) {
        ASSERT_TRUE(wait_until([&] { return job_field(h, "pwg:ImagesCompleted") == std::to_string(c.sides_scanned); }))
            << "the scanner did not finish its sides\n" << h.log();
    }

    switch (c.end) {
    case End::delete_job:
        h.request("DELETE", "/eSCL/ScanJobs/1", "", &status);
        EXPECT_EQ(status, 200) << h.log();
        break;
    case End::pull_cable:
        kez::test::write_file(h.root() + "/sys/class/net/eth0/carrier", "0\n");
        break;
    case End::block_deadline:
        break;
    }
    ASSERT_TRUE(wait_until([&] { return job_field(h, "pwg:JobState") == c.state; }))
        << "job state " << job_field(h, "pwg:JobState") << "\n" << h.log();
    EXPECT_EQ(job_field(h, "pwg:JobStateReasons/pwg:JobStateReason"), c.reason);
    if (*c.log_line) {
        EXPECT_NE(h.log().find(c.log_line), std::string::npos) << h.log();
    }

    // The job is over: the scanner takes the next one.
    if (c.end == End::pull_cable)
        kez::test::write_file(h.root() + "/sys/class/net/eth0/carrier", "1\n");
    ASSERT_TRUE(wait_until([&] {
        h.request("POST", "/eSCL/ScanJobs", feeder_settings(), &status);
        return status == 201;
    })) << "last answer " << status << "\n" << h.log();
}

const Case cases[] = {
    {"DeleteBeforeTheOnlySideWasTaken", "sheets=1\n", false, 0, 1, End::delete_job, "Canceled", "JobCanceledByUser", ""},
    {"DeleteBeforeTheBackWasTaken", "sheets=1\n", true, 1, 2, End::delete_job, "Canceled", "JobCanceledByUser", ""},
    {"DeleteWhileTheScannerScans", "sheets=3\nblock_delay_ms=200\n", false, 1, 0, End::delete_job, "Canceled",
     "JobCanceledByUser", ""},
    {"CablePulledBeforeTheLastSideWasTaken", "sheets=1\n", true, 1, 2, End::pull_cable, "Canceled",
     "JobCanceledByUser", "ETH DISCONNECT"},
    {"BlockNobodyTakes", "sheets=2\n", false, 0, 0, End::block_deadline, "Canceled", "JobCanceledByUser",
     "Scan Timeout"},
};

INSTANTIATE_TEST_SUITE_P(Ends, EsclJobEnds, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST(EsclJobEnds, DeleteAfterEverySideWasTakenLeavesTheJobCompleted)
{
    EsclHost h("sheets=1\n");
    ASSERT_TRUE(h.ok()) << h.log();
    int status = 0;
    h.request("POST", "/eSCL/ScanJobs", feeder_settings(true), &status);
    ASSERT_EQ(status, 201) << h.log();
    for (int side = 1; side <= 2; ++side) {
        h.request("GET", "/eSCL/ScanJobs/1/NextDocument", "", &status);
        ASSERT_EQ(status, 200) << "side " << side << "\n" << h.log();
    }
    ASSERT_TRUE(wait_until([&] { return job_field(h, "pwg:JobState") == "Completed"; })) << h.log();
    h.request("DELETE", "/eSCL/ScanJobs/1", "", &status);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(job_field(h, "pwg:JobState"), "Completed");
    EXPECT_EQ(job_field(h, "pwg:JobStateReasons/pwg:JobStateReason"), "JobCompletedSuccessfully");
}

}  // namespace
