// The job list by direct calls in a root of its own: the template, descriptors and their texts,
// the 20-job bound of the queue and of the list, updates and PUTs, Job.xml, and two processes
// adding jobs to one list.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "davuparser.h"
#include "files.hpp"
#include "job_list.h"
#include "namespace_hosts.h"
#include "temp_root.hpp"
#include "xpath.hpp"

namespace {

// A macro and not a constant, so that it can be joined with the literals around it, as in the
// expected template below.
#define NS "http://" KEZ_NS_HOST "/schemas/imaging/con"
const std::string jobs_ns = NS "/davu/jobs/2009/04/30";

class JobList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root is set before the first call of the library, so that its files land in this
        // test's own directory. The queue is then reset because its variables are global and would
        // carry over from a test run earlier in this process.
        setenv("KEZ_ROOT", root.path().c_str(), 1);
        DAVU_Init_jdescQ();
    }
    void TearDown() override { unsetenv("KEZ_ROOT"); }
    // Reads the file and not the queue in memory, so the checks see what was really written.
    std::string list() const { return kez::test::read_file(root.at("/tmp/xml_tickets/Jobs/JobsList.xml")); }
    bool has_list() const { return kez::test::file_exists(root.at("/tmp/xml_tickets/Jobs/JobsList.xml")); }
    std::unique_ptr<kez::test::XmlDoc> parsed(const std::string &xml) const
    {
        auto doc = std::make_unique<kez::test::XmlDoc>(xml);
        doc->register_ns("j", jobs_ns);
        return doc;
    }
    // The job ids of the list's j:JobUrl elements, in document order.
    std::vector<int> listed_ids() const
    {
        std::vector<int> ids;
        auto doc = parsed(list());
        // An EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
        EXPECT_TRUE(doc->ok()) << doc->error() << list();
        for (const std::string &url : doc->texts("/j:JobList/j:Job/j:JobUrl"))
            ids.push_back(std::atoi(url.substr(std::string("/Jobs/JobList/").size()).c_str()));
        // Cuts off the 14 characters of the prefix and reads the rest, so "/Jobs/JobList/21" gives
        // 21. A rest that isn't a number gives 0, which no test expects.
        return ids;
    }
    // gtest makes a new fixture object for each test, so each one starts with a new root and no
    // list.
    kez::test::TempRoot root = kez::test::TempRoot({"/tmp/xml_tickets/Jobs"}, "kez_jobs");
};

// Both ends are included: range(2, 21) has 20 numbers.
std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

TEST_F(JobList, AMissingListIsServedAsTheEmptyTemplate)
{
    char *out = nullptr;
    int length = 0;
    ASSERT_EQ(DAVU_GetJobList(&out, &length), 0);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<j:JobList xsi:schemaLocation=\"" NS "/davu/jobs/2009/04/30 ../schemas/Jobs.xsd\"\r\n"
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:fax=\"" NS "/fax/2008/06/13\"\r\n"
        " xmlns:dd=\"" NS "/dictionaries/1.0/\"\r\n"
        " xmlns:j=\"" NS "/davu/jobs/2009/04/30\">\r\n"
        "</j:JobList>\r\n";
    // Compares every byte, the CRLF line ends included. The caller owns the returned buffer and
    // must free it.
    EXPECT_EQ(std::string(out, length), expected);
    std::free(out);
    // list() reads the file, so the call must have written the template to disk as well as
    // returned it.
    auto doc = parsed(list());
    ASSERT_TRUE(doc->ok()) << doc->error();
    EXPECT_EQ(doc->count("/j:JobList"), 1);
    EXPECT_EQ(doc->count("//j:Job"), 0);
}

TEST_F(JobList, NewJobsAreListedWithTheTextsOfTheirCodes)
{
    // The last two rows use codes outside the known ones, above and below: they fall back to Scan,
    // Completed and userIO and are not refused.
    struct Case {
        int category, state, source;
        const char *category_text, *state_text, *source_text;
    } cases[] = {
        {0, 0, 0, "Scan", "Processing", "userIO"},
        {1, 1, 1, "ScanPreview", "ProcessingError", "userQVK"},
        {2, 2, 2, "FwUpgrade", "Blocked", "scanner"},
        {0, 3, 3, "Scan", "Suspended", "internal"},
        {0, 4, 0, "Scan", "Canceled", "userIO"},
        {0, 5, 0, "Scan", "Completed", "userIO"},
        {3, 9, 4, "Scan", "Completed", "userIO"},
        {-1, -1, -1, "Scan", "Completed", "userIO"},
    };
    EXPECT_FALSE(has_list());
    for (const Case &c : cases)
        ASSERT_EQ(DAVU_Set_Job(c.category, c.state, c.source), 0);
    auto doc = parsed(list());
    ASSERT_TRUE(doc->ok()) << doc->error() << list();
    int n = 0;
    for (const Case &c : cases) {
        // XPath positions and job ids both start at 1 here, because the root had no list before.
        const std::string job = "/j:JobList/j:Job[" + std::to_string(++n) + "]/";
        const std::string id = std::to_string(n);
        EXPECT_EQ(doc->text(job + "j:JobUrl"), "/Jobs/JobList/" + id);
        EXPECT_EQ(doc->text(job + "j:JobCategory"), c.category_text) << n;
        EXPECT_EQ(doc->text(job + "j:JobState"), c.state_text) << n;
        EXPECT_EQ(doc->text(job + "j:JobStateUpdate"), "1001-" + id);
        EXPECT_EQ(doc->text(job + "j:JobSource"), c.source_text) << n;
        EXPECT_EQ(doc->text(job + "j:JobPercentageComplete"), "0");
        EXPECT_EQ(doc->count(job + "*"), 6);
        EXPECT_EQ(doc->text(job + "*[1]"), doc->text(job + "j:JobUrl")) << "the URL comes first";
        EXPECT_EQ(doc->text(job + "*[6]"), "0") << "the percentage comes last";
    }
    EXPECT_EQ(gp_jobdesc[0].job_id, 1);
    // The index of the newest job in the queue counts from 0, so eight jobs give 7.
    EXPECT_EQ(g_queue_jobidx, 7);
}

TEST_F(JobList, TheQueueAndTheListKeepTheTwentyNewestJobs)
{
    for (int i = 0; i < 21; ++i)
        ASSERT_EQ(DAVU_Set_Job(0, 0, 2), 0);
    // Ids 1 to 21 were given out and the oldest job was dropped, which leaves 2 to 21.
    EXPECT_EQ(listed_ids(), range(2, 21));
    // The descriptors move down by one when the 21st job arrives, so number 0 holds job 2. The
    // index then stays at 19 while the ids go on.
    for (int k = 0; k < 19; ++k)
        EXPECT_EQ(gp_jobdesc[k].job_id, k + 2) << "descriptor " << k;
    EXPECT_EQ(gp_jobdesc[19].job_id, 21);
    EXPECT_EQ(g_queue_jobidx, 19);
    EXPECT_EQ(g_job_id, 21);
}

TEST_F(JobList, AnUpdateCompletesTheCurrentJobAndAShorterTextLeavesNoRemains)
{
    EXPECT_EQ(DAVU_Update_Job(0, 5, 0), -1) << "no current job";
    EXPECT_FALSE(has_list()) << "nothing written";
    ASSERT_EQ(DAVU_Set_Job(0, 0, 0), 0);
    ASSERT_EQ(DAVU_Set_Job(1, 1, 2), 0);
    // The call names no job: it changes the newest one, here job 2, and sets its percentage to 100
    // although the state is Canceled.
    ASSERT_EQ(DAVU_Update_Job(1, 4, 2), 0);
    auto doc = parsed(list());
    ASSERT_TRUE(doc->ok()) << doc->error() << list();
    EXPECT_EQ(doc->text("/j:JobList/j:Job[2]/j:JobState"), "Canceled");
    EXPECT_EQ(doc->text("/j:JobList/j:Job[2]/j:JobPercentageComplete"), "100");
    EXPECT_EQ(doc->text("/j:JobList/j:Job[1]/j:JobState"), "Processing") << "the other job stays";
    // The new text is 7 characters shorter than the old one, so writing it over the old one in
    // place would leave the end of it in the file.
    EXPECT_EQ(list().find("ProcessingError"), std::string::npos) << list();
    EXPECT_EQ(gp_jobdesc[1].percentage_complete, 100);
}

TEST_F(JobList, SingleJobDocuments)
{
    ASSERT_EQ(DAVU_Set_Job(2, 0, 1), 0);
    char *out = nullptr;
    int length = 0;
    // The queue has 20 places, so 20 is the first index past the end.
    EXPECT_EQ(DAVU_Get_SpecificJobXML(&out, &length, 20), -1);
    EXPECT_EQ(DAVU_Get_SpecificJobXML(&out, &length, -1), -1);
    EXPECT_EQ(DAVU_Get_SpecificJobXML(nullptr, &length, 0), -1);
    EXPECT_EQ(out, nullptr);
    // An id that names no job and a text that isn't wholly a number, such as "1x", both give 404,
    // while a bad index gives -1.
    for (const char *id : {"2", "0", "x", "1x", ""})
        EXPECT_EQ(DAVU_Get_JobXMLById(id, &out, &length), 404) << id;
    EXPECT_EQ(out, nullptr);

    // The same job is fetched by its index 0 and then by its id "1"; both ways must give the same
    // document.
    for (int by_id = 0; by_id < 2; ++by_id) {
        ASSERT_EQ(by_id ? DAVU_Get_JobXMLById("1", &out, &length) : DAVU_Get_SpecificJobXML(&out, &length, 0), 0);
        const std::string xml(out, length);
        std::free(out);
        // Forgets the freed buffer before the second pass uses the pointer again.
        out = nullptr;
        auto doc = parsed(xml);
        ASSERT_TRUE(doc->ok()) << doc->error() << xml;
        EXPECT_EQ(doc->text("/j:Job/j:JobUrl"), "/Jobs/JobList/1");
        EXPECT_EQ(doc->text("/j:Job/j:JobCategory"), "FwUpgrade");
        EXPECT_EQ(doc->text("/j:Job/j:JobState"), "Processing");
        EXPECT_EQ(doc->text("/j:Job/j:JobStateUpdate"), "1001-1");
        EXPECT_EQ(doc->text("/j:Job/j:JobSource"), "userQVK");
        EXPECT_EQ(doc->text("/j:Job/j:JobPercentageComplete"), "0");
        EXPECT_EQ(doc->count("/j:Job/*"), 6);
        EXPECT_EQ(doc->ns_of_prefix("/j:Job", "fax"), NS "/fax/2008/06/13");
    }
}

TEST_F(JobList, PutUpdatesTheJobItsUrlNames)
{
    ASSERT_EQ(DAVU_Set_Job(0, 0, 2), 0);
    ASSERT_EQ(DAVU_Set_Job(0, 0, 2), 0);
    // Taken once, before all cases. The case that changes the list must therefore stay the last
    // one, or those after it would differ from this copy.
    const std::string before = list();
    const std::string head = "<j:Job xmlns:j=\"" + jobs_ns + "\">";
    struct Case {
        const char *name;
        std::string body;
        int rc;
        bool changes;
    } cases[] = {
        {"no j:JobUrl", head + "<j:JobState>Canceled</j:JobState></j:Job>", -1, false},
        {"not XML", "<j:Job><j:JobUrl>", -1, false},
        // The parser gives up inside the root's tag: the element it made goes too (the sanitizer's
        // leak check at exit).
        {"cut inside the root's tag", "<j:Job <", -1, false},
        {"no j:Job", "<other/>", -1, false},
        {"a URL of no job", head + "<j:JobUrl>/Jobs/JobList/7</j:JobUrl><j:JobState>Canceled</j:JobState></j:Job>",
         0, false},
        {"job 2", head + "<j:JobUrl>/Jobs/JobList/2</j:JobUrl><j:JobState>Canceled</j:JobState>"
                         "<j:JobPercentageComplete>40</j:JobPercentageComplete></j:Job>",
         0, true},
    };
    // A URL of an unknown job is accepted with 0 but changes nothing, so the return value alone
    // doesn't tell whether a job was updated.
    for (const Case &c : cases) {
        EXPECT_EQ(DAVU_Put_SpecificJobXML(c.body.c_str()), c.rc) << c.name;
        EXPECT_EQ(list() != before, c.changes) << c.name;
    }
    EXPECT_EQ(DAVU_Put_SpecificJobXML(nullptr), -1);
    auto doc = parsed(list());
    ASSERT_TRUE(doc->ok()) << doc->error();
    EXPECT_EQ(doc->text("/j:JobList/j:Job[2]/j:JobState"), "Canceled");
    // The percentage sent in the PUT is kept as it is, unlike DAVU_Update_Job(), which sets 100.
    EXPECT_EQ(doc->text("/j:JobList/j:Job[2]/j:JobPercentageComplete"), "40");
    EXPECT_EQ(doc->text("/j:JobList/j:Job[2]/j:JobCategory"), "Scan") << "absent elements are kept";
    EXPECT_EQ(doc->text("/j:JobList/j:Job[1]/j:JobState"), "Processing");
}

TEST_F(JobList, ListEditsByPositionAndByRecord)
{
    EXPECT_EQ(DAVU_Remove_jdescQ_ToXML(0), -1) << "no list";
    JobRecord r{};
    // The field is a plain char pointer, hence the cast. The text is a literal, so nothing may
    // write through it.
    r.job_url = const_cast<char *>("/Jobs/JobList/1");
    EXPECT_EQ(DAVU_Update_jdescQ_ToXML(&r), -1) << "no list";
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(DAVU_Set_Job(0, 0, 0), 0);
    // Positions count from 0, so 1 takes out the second job, whose id is 2.
    EXPECT_EQ(DAVU_Remove_jdescQ_ToXML(1), 0);
    EXPECT_EQ(listed_ids(), (std::vector<int>{1, 3}));
    EXPECT_EQ(DAVU_Remove_jdescQ_ToXML(5), 0) << "no such position";
    EXPECT_EQ(listed_ids(), (std::vector<int>{1, 3}));
    r.job_url = nullptr;
    EXPECT_EQ(DAVU_Update_jdescQ_ToXML(&r), -1) << "no URL";
    // After the first removal job 3 moves up to position 0, so the second one empties the list.
    EXPECT_EQ(DAVU_Remove_jdescQ_ToXML(0), 0);
    EXPECT_EQ(DAVU_Remove_jdescQ_ToXML(0), 0);
    r.job_url = const_cast<char *>("/Jobs/JobList/1");
    EXPECT_EQ(DAVU_Update_jdescQ_ToXML(&r), -1) << "a list without jobs";
    ASSERT_EQ(DAVU_Set_Job(0, 0, 0), 0);
    // Three ids were given out before, yet the new job gets 1, because the emptied list has no
    // highest id to go on from.
    EXPECT_EQ(listed_ids(), (std::vector<int>{1})) << "the next id comes from the list";
}

TEST_F(JobList, TwoProcessesNeverGiveOneUrlTwice)
{
    pid_t children[2];
    for (pid_t &child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;
            // Each child adds 15 jobs while the other does the same, and any failed call makes its
            // exit status 1.
            for (int i = 0; i < 15; ++i)
                failed |= DAVU_Set_Job(0, 0, 2) != 0;
            // Leaves the child without the fixture's teardown, destructors or gtest's own end of
            // run, which belong to the parent.
            _exit(failed);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Two times 15 jobs take the ids 1 to 30 and the newest twenty are kept. An id given twice
    // would make the last one less than 30.
    EXPECT_EQ(listed_ids(), range(11, 30));
}

}  // namespace
