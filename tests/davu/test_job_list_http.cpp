// The job list over HTTP: a fresh device's empty list, the manifest, and a job that the device
// program (this process, loading the library in the same root) added, updated by the
// administrator's PUT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "davu_host_fixture.hpp"
#include "job_list.h"
#include "namespace_hosts.h"
#include "xpath.hpp"

namespace {

using kez::test::DavuHost;

// KEZ_NS_HOST is pasted between its neighbouring string literals when compiling. The PUT body and
// the XPath prefix j share this one string, because a namespace name matches only as a whole.
const std::string jobs_ns = "http://" KEZ_NS_HOST "/schemas/imaging/con/davu/jobs/2009/04/30";

// The device program's side of the root: this process's library calls use the host's root.
struct DeviceProgram {
    // The variable is set before DAVU_Init_jdescQ runs, so that the initialisation already sees
    // the host's root.
    explicit DeviceProgram(const std::string &root)
    {
        setenv("KEZ_ROOT", root.c_str(), 1);
        DAVU_Init_jdescQ();
    }
    // The variable is removed, not put back to an earlier value. Since device is declared after
    // host, this runs before the host is destroyed.
    ~DeviceProgram() { unsetenv("KEZ_ROOT"); }
};

TEST(JobListHttp, AFreshDeviceListsNoJobAndTheAdministratorUpdatesOne)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();

    kez::test::HttpResponse r = host.http("GET", "/Jobs/JobList");
    ASSERT_EQ(r.status, 200) << host.log();
    {
        kez::test::XmlDoc doc(r.body);
        doc.register_ns("j", jobs_ns);
        ASSERT_TRUE(doc.ok()) << doc.error() << r.body;
        EXPECT_EQ(doc.count("/j:JobList"), 1);
        EXPECT_EQ(doc.count("//j:Job"), 0);
    }
    r = host.http("GET", "/Jobs/JobsManifest.xml");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(kez::test::XmlDoc(r.body).ok()) << r.body;
    EXPECT_EQ(host.http("GET", "/Jobs/JobList/1").status, 404) << "the web host's own queue holds no job";

    DeviceProgram device(host.root());
    ASSERT_EQ(DAVU_Set_Job(0, 0, 2), 0);
    ASSERT_TRUE(host.set_password("Jobs-Adm1n"));
    const std::string body = "<j:Job xmlns:j=\"" + jobs_ns +
                             "\"><j:JobUrl>/Jobs/JobList/1</j:JobUrl><j:JobState>Completed</j:JobState>"
                             "<j:JobPercentageComplete>100</j:JobPercentageComplete></j:Job>";
    // Without credentials, and then with a wrong password, the same valid body gets 401, so these
    // two answers come from the login and not from the content.
    EXPECT_EQ(host.http("PUT", "/Jobs/JobList/1", body).status, 401);
    EXPECT_EQ(kez::test::curl_status(host, "PUT", "/Jobs/JobList/1", "admin:wrong", body), 401);
    EXPECT_EQ(kez::test::curl_status(host, "PUT", "/Jobs/JobList/1", "admin:Jobs-Adm1n", body), 200) << host.log();
    // The login is right here and the prefix j is undeclared, so the body itself earns the 400.
    // The list read below still shows the values of the accepted PUT.
    EXPECT_EQ(kez::test::curl_status(host, "PUT", "/Jobs/JobList/1", "admin:Jobs-Adm1n", "<j:Job/>"), 400);

    r = host.http("GET", "/Jobs/JobList");
    ASSERT_EQ(r.status, 200);
    kez::test::XmlDoc doc(r.body);
    doc.register_ns("j", jobs_ns);
    ASSERT_TRUE(doc.ok()) << doc.error() << r.body;
    EXPECT_EQ(doc.count("/j:JobList/j:Job"), 1);
    EXPECT_EQ(doc.text("/j:JobList/j:Job/j:JobUrl"), "/Jobs/JobList/1");
    EXPECT_EQ(doc.text("/j:JobList/j:Job/j:JobState"), "Completed");
    EXPECT_EQ(doc.text("/j:JobList/j:Job/j:JobPercentageComplete"), "100");
    // The PUT body named no source, so this value has to come from the job's own record and must
    // survive the update.
    EXPECT_EQ(doc.text("/j:JobList/j:Job/j:JobSource"), "scanner");
}

}  // namespace
