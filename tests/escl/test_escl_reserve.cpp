// Reserve (stored) jobs, in-process against the device-program stand-in: filing through the
// scan start, the list and capability limits, expiry on a clock the test sets, and the panel's
// programming and start of a filed job.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <string>

#include "common/records.hpp"
#include "escl/engine/escl_engine.h"
#include "escl/reserve_jobs.hpp"
#include "escl_host_fixture.hpp"
#include "wait.hpp"
#include "platform/kvcc/kvcc.h"

namespace {

using kez::test::read_file;
using kez::test::stored_settings;
using kez::test::write_file;

// The library takes a plain function pointer as its clock, so the time the tests control has to be
// a global. Tests move it by assignment; nothing advances it on its own.
std::time_t g_now = 1000;
std::time_t test_now() { return g_now; }

// gtest builds a new fixture object for each test, so sim_ and its root start over every time. The
// clock hook belongs to the library rather than the fixture, which is why SetUp installs it and
// TearDown takes it out.
class ReserveJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without a
        // scanner.
        ASSERT_TRUE(sim_.ok()) << sim_.log();
        root_ = sim_.root();
        for (const char *d : {"/tmp/xml_tickets/eSCL", "/web/eSCL", "/sys/class/net/eth0"}) {
            std::error_code ec;
            std::filesystem::create_directories(root_ + d, ec);
        }
        // Tests work on copies below the root, so one of them can edit the capabilities without
        // touching the templates.
        const std::string t = KEZ_ESCL_TEMPLATES;
        write_file(root_ + "/web/eSCL/ScannerCapabilities", read_file(t + "/ScannerCapabilities"));
        write_file(root_ + "/web/eSCL/ScannerStatus.xml", read_file(t + "/ScannerStatus.xml"));
        write_file(eSCL("res.xml"), read_file(t + "/res.xml"));
        write_file(root_ + "/sys/class/net/eth0/carrier", "1\n");
        fd_ = kvcc_connect(KVCC_CMD_SOCKET);
        image_fd_ = kvcc_connect(KVCC_IMG_SOCKET);
        ASSERT_GE(fd_, 0);
        DAVU_Init(fd_);
        escl_set_scan_source(ESCL_SRC_ETH0);
        g_now = 1000;
        // This has to come before the first filing, because the filing time is read from this
        // clock: "1000" in scan:Time, and the start of the age in the expiry test.
        kez::escl::reserve_set_clock(test_now);
    }
    // gtest calls this even after an ASSERT has ended the body early, so test_now does not stay
    // installed for a later test.
    void TearDown() override { kez::escl::reserve_set_clock(nullptr); }

    std::string eSCL(const std::string &name) const { return root_ + "/tmp/xml_tickets/eSCL/" + name; }
    int post(const std::string &body) { return escl_start_scan(fd_, &image_fd_, body.c_str(), int(body.size())); }
    uint32_t scanner_list_count()
    {
        // The count arrives as four little-endian bytes. The zeroed buffer makes a read that
        // delivers nothing count as 0.
        uint8_t n[4] = {};
        kvcc_read_H1_RJList(fd_, n, 4, KVCC_RJ_SEL_COUNT);
        return kez::le32(n);
    }
    std::string status_document()
    {
        // The engine hands over a malloc'ed buffer and its length; the caller frees it once the
        // text is copied.
        char *doc = nullptr;
        int len = 0;
        escl_get_scanner_status(fd_, &doc, &len);
        std::string s = doc ? std::string(doc, size_t(len)) : "";
        std::free(doc);
        return s;
    }

    vantor::SimProcess sim_{"sheets=2\n"};
    std::string root_;
    int fd_ = -1;
    int image_fd_ = -1;
};

// Text of the first element whose opening tag has no attributes. A missing element and an empty
// one both give "". In "<scan:Time>1000</scan:Time>" s is 0, e is 15 and the name has 9
// characters, so 4 characters are taken from offset 11.
std::string element(const std::string &doc, const std::string &name)
{
    size_t s = doc.find("<" + name + ">"), e = doc.find("</" + name + ">");
    if (s == std::string::npos || e == std::string::npos)
        return "";
    return doc.substr(s + name.size() + 2, e - s - name.size() - 2);
}

TEST_F(ReserveJobs, FilingWritesTheListItsCopyAndTheJobsOwnFile)
{
    ASSERT_EQ(post(stored_settings("Tax", "1234")), 201) << sim_.log();
    const std::string list = read_file(eSCL("ReserveJobs.xml"));
    EXPECT_EQ(element(list, "scan:JobName"), "Tax") << list;
    EXPECT_EQ(element(list, "scan:Time"), "1000");
    EXPECT_EQ(element(list, "pwg:JobUri"), "1");
    // The PIN is kept only as a salted digest.
    const std::string pin = element(list, "scan:PIN");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(pin.rfind("sha256$", 0), 0u) << pin;
    EXPECT_EQ(pin.find("1234"), std::string::npos);
    EXPECT_EQ(read_file(eSCL("ReserveJobs_Copy.xml")), list);
    EXPECT_EQ(eSCL_ReserveJob_CheckPIN(1, "1234"), 0);
    // A wrong PIN and an unknown job id give the same -1.
    EXPECT_EQ(eSCL_ReserveJob_CheckPIN(1, "1243"), -1);
    EXPECT_EQ(eSCL_ReserveJob_CheckPIN(2, "1234"), -1);

    // The job's settings, without its name and PIN, readable only by the owner.
    const std::string settings = read_file(eSCL("1.xml"));
    // The tag is searched without its closing bracket, so attributes on the root element do not
    // matter.
    EXPECT_NE(settings.find("<scan:ScanSettingsType"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<scan:ColorMode>RGB24</scan:ColorMode>"), std::string::npos);
    EXPECT_EQ(settings.find("Tax"), std::string::npos);
    EXPECT_EQ(settings.find("1234"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(eSCL("1.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(scanner_list_count(), 1u);
    EXPECT_NE(status_document().find("PendingHeld"), std::string::npos);
    EXPECT_EQ(sim_.log().find("started"), std::string::npos) << "a stored job must not scan";
}

TEST_F(ReserveJobs, ListAndCapabilityLimitsRefuseTheNextJob)
{
    struct Case {
        int capability_limit;  // 0: as the template says (5, the scanner's list is the limit)
        int filed;
    };
    // The order matters: the second case puts back the capabilities the first one edited and
    // cancels the jobs it filed.
    for (const Case &c : {Case{2, 2}, Case{0, KVCC_RJ_MAX}}) {
        SCOPED_TRACE(c.capability_limit);
        if (c.capability_limit > 0) {
            std::string caps = read_file(root_ + "/web/eSCL/ScannerCapabilities");
            const std::string tag = "<scan:MaxStoredJobRequests>";
            // Points just behind the opening tag. The replacement runs up to the next '<', so only
            // the number changes, for example 5 to 2.
            size_t at = caps.find(tag) + tag.size();
            caps.replace(at, caps.find('<', at) - at, std::to_string(c.capability_limit));
            write_file(root_ + "/web/eSCL/ScannerCapabilities", caps);
        } else {
            write_file(root_ + "/web/eSCL/ScannerCapabilities", read_file(std::string(KEZ_ESCL_TEMPLATES) +
                                                                          "/ScannerCapabilities"));
            // Start from empty lists.
            for (int id = 1; id <= 10; ++id)
                escl_cancel_RJscan(fd_, id);
        }
        for (int k = 0; k < c.filed; ++k)
            ASSERT_EQ(post(stored_settings("Job" + std::to_string(k), "")), 201) << k;
        EXPECT_EQ(post(stored_settings("OneTooMany", "")), 409);
        EXPECT_EQ(read_file(eSCL("ReserveJobs.xml")).find("OneTooMany"), std::string::npos);
    }
}

TEST_F(ReserveJobs, ExpiryKeepsAJobOf300SecondsAndRemovesOneOf301)
{
    ASSERT_EQ(post(stored_settings("Old", "")), 201);
    // Filed at 1000, the job is exactly 300 seconds old here and stays; at 1301 it is 301 seconds
    // old and goes, together with its settings file.
    g_now = 1300;
    parse_ReserveScanJob_CheckTime();
    EXPECT_EQ(parse_ReserveScanJob_Setting("Old", 1), 0);
    EXPECT_EQ(access(eSCL("1.xml").c_str(), F_OK), 0);
    g_now = 1301;
    parse_ReserveScanJob_CheckTime();
    EXPECT_EQ(parse_ReserveScanJob_Setting("Old", 1), -1);
    EXPECT_NE(access(eSCL("1.xml").c_str(), F_OK), 0);
}

TEST_F(ReserveJobs, PanelProgramsTheFiledSettingsAndStartsTheScan)
{
    // Compression by resolution (at least 3 up to 300 dpi, 5 above); multipick off at the panel.
    struct Case {
        int dpi;
        int compression_factor;
        int expected;
    };
    // Filed jobs stay in the list across the rounds and all carry the same name, so the id,
    // counting 1, 2, 3, tells them apart.
    int id = 0;
    // In the third case the filed factor 6 gives 7, which is already above the minimum of 3 and is
    // kept.
    for (const Case &c : {Case{300, 0, 3}, Case{600, 0, 5}, Case{300, 6, 7}}) {
        SCOPED_TRACE(c.dpi);
        ASSERT_EQ(post(stored_settings("Panel", "", c.dpi, c.compression_factor)), 201);
        ++id;
        ASSERT_EQ(eSCL_SetReserveJob_Panel("Panel", id), 0);
        ASSERT_EQ(escl_ScanSetting_ReserveJob(0, fd_, 1, id), id) << sim_.log();
        ScanParam p{};
        // Read back from the scanner, so this checks what was really sent.
        ASSERT_EQ(kvcc_read_scan_param(fd_, &p), 0);
        EXPECT_EQ(p.byCompression, c.expected);
        EXPECT_EQ(p.byMiscOptions & KEZ_MISC_MULTIFEED_REPORT, 0);
        EXPECT_EQ(p.wXresolution, c.dpi);
        // Drops the panel's selection but not the filed job: the last id can be programmed again
        // below.
        clearReservedJobs();
    }
    // The last one is started: it scans as a reserved job, then the web cancels it.
    ASSERT_EQ(escl_ScanSetting_ReserveJob(0, fd_, 1, id), id);
    ASSERT_EQ(scl_start_scan_ForRescl_start_scaneserveJob(fd_, &image_fd_), 201) << sim_.log();
    EXPECT_NE(sim_.log().find("mode 1"), std::string::npos) << sim_.log();
    EXPECT_NE(status_document().find("Processing"), std::string::npos);
    EXPECT_EQ(escl_cancel_RJscan(fd_, id), 200);
    // The cancel returns before the scan thread has ended, so the thread is waited for before the
    // fixture goes away.
    EXPECT_TRUE(kez::test::wait_until([] { return !escl_is_scanthread_exist(); }));
    EXPECT_EQ(parse_ReserveScanJob_Setting("Panel", id), -1);
    clearReservedJobs();
}

TEST_F(ReserveJobs, ErrorsKeepTheStoredJob)
{
    ASSERT_EQ(post(stored_settings("Kept", "")), 201);
    // Set after the filing, so that only the programming meets the refusal.
    sim_.set_scenario("sheets=2\nrefuse_param=0x8007\n");
    // A refusal by the scanner gives 503, while an id that is not filed gives -1.
    EXPECT_EQ(escl_ScanSetting_ReserveJob(0, fd_, 1, 1), 503);
    EXPECT_EQ(parse_ReserveScanJob_Setting("Kept", 1), 0);
    EXPECT_EQ(access(eSCL("1.xml").c_str(), F_OK), 0);
    // A job that is not filed cannot be programmed.
    EXPECT_EQ(escl_ScanSetting_ReserveJob(0, fd_, 1, 9), -1);
    // The panel's cancel button in state 0 only leaves the marker.
    EXPECT_EQ(escl_CancelScan_ReserveJob("Kept", 1, 0), 0);
    EXPECT_EQ(access((root_ + "/tmp/rj_delete").c_str(), F_OK), 0);
    EXPECT_EQ(parse_ReserveScanJob_Setting("Kept", 1), 0);
    clearReservedJobs();
}

}  // namespace
