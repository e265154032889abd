// Stored jobs filed over HTTP through the web host, with this test process in the part of the
// main device program: it loads its own instance of the handler library (as that program does)
// and calls the panel-side exports on the same files and the same simulated scanner.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/records.hpp"
#include "davu/library_state.hpp"
#include "escl/tonemap/tonemap.hpp"
#include "escl/reserve_jobs.hpp"
#include "escl/engine/escl_engine.h"
#include "escl_host_fixture.hpp"
#include "wait.hpp"
#include "platform/kvcc/kvcc.h"

namespace {

using kez::test::EsclHost;
using kez::test::feeder_settings;
using kez::test::read_file;
using kez::test::stored_settings;
using kez::test::write_file;

// The text of every element with that name, in document order.
std::vector<std::string> elements(const std::string &doc, const std::string &name)
{
    std::vector<std::string> v;
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    for (size_t s = doc.find(open); s != std::string::npos; s = doc.find(open, s + 1)) {
        size_t e = doc.find(close, s);
        if (e == std::string::npos)
            break;
        v.push_back(doc.substr(s + open.size(), e - s - open.size()));
    }
    return v;
}

// True when doc holds exactly one element of that name and it is empty.
bool one_empty_element(const std::string &doc, const std::string &name)
{
    size_t n = 0;
    for (size_t at = doc.find("<" + name); at != std::string::npos; at = doc.find("<" + name, at + 1))
        ++n;
    return n == 1 && (doc.find("<" + name + " />") != std::string::npos ||
                      doc.find("<" + name + "/>") != std::string::npos || elements(doc, name) == std::vector<std::string>{""});
}

// How often the text occurs in doc.
size_t count_of(const std::string &doc, const std::string &text)
{
    size_t n = 0;
    for (size_t at = doc.find(text); at != std::string::npos; at = doc.find(text, at + text.size()))
        ++n;
    return n;
}

// Every regular file below dir, for searching the whole root.
void files_below(const std::string &dir, std::vector<std::string> &out)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        const std::string p = dir + "/" + n;
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            files_below(p, out);
        else if (S_ISREG(st.st_mode))
            out.push_back(p);
    }
    closedir(d);
}

class StoredJobsOverHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host_.ok()) << host_.log();
        write_file(eSCL("res.xml"), read_file(std::string(KEZ_ESCL_TEMPLATES) + "/res.xml"));
        // This process is the device program: its own connection and library instance.
        fd_ = kvcc_connect(KVCC_CMD_SOCKET);
        image_fd_ = kvcc_connect(KVCC_IMG_SOCKET);
        ASSERT_GE(fd_, 0);
        DAVU_Init(fd_);
    }
    void TearDown() override { clearReservedJobs(); }

    std::string eSCL(const std::string &name) const { return host_.root() + "/tmp/xml_tickets/eSCL/" + name; }
    int post(const std::string &body) const
    {
        int status = 0;
        host_.request("POST", "/eSCL/ScanJobs", body, &status);
        return status;
    }
    std::vector<std::string> scanner_list()
    {
        uint8_t n[4] = {};
        std::vector<std::string> entries;
        if (kvcc_read_H1_RJList(fd_, n, 4, KVCC_RJ_SEL_COUNT) != 0 || kez::le32(n) == 0)
            return entries;
        std::vector<uint8_t> buf(kez::le32(n) * KVCC_RJ_ENTRY_SIZE);
        if (kvcc_read_H1_RJList(fd_, buf.data(), int(buf.size()), KVCC_RJ_SEL_ENTRIES) != 0)
            return entries;
        for (size_t at = 0; at < buf.size(); at += KVCC_RJ_ENTRY_SIZE)
            entries.emplace_back(reinterpret_cast<const char *>(buf.data() + at), KVCC_RJ_ENTRY_SIZE);
        return entries;
    }

    EsclHost host_{"sheets=2\n"};
    int fd_ = -1;
    int image_fd_ = -1;
};

TEST_F(StoredJobsOverHttp, PostFilesTheJobAndItsSettingsAndKeepsThePinOutOfFilesAndTraces)
{
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(post(stored_settings("Invoices", "4711")), 201) << host_.log();
    const std::time_t after = std::time(nullptr);

    const std::string list = read_file(eSCL("ReserveJobs.xml"));
    EXPECT_NE(list.find("<scan:ScanSettingsType"), std::string::npos) << list;
    EXPECT_EQ(elements(list, "scan:JobName"), std::vector<std::string>{"Invoices"});
    EXPECT_EQ(elements(list, "pwg:JobUri"), std::vector<std::string>{"1"});
    ASSERT_EQ(elements(list, "scan:Time").size(), 1u);
    const long filed_at = std::atol(elements(list, "scan:Time")[0].c_str());
    EXPECT_GE(filed_at, long(before));
    EXPECT_LE(filed_at, long(after));
    EXPECT_EQ(read_file(eSCL("ReserveJobs_Copy.xml")), list);

    // The job's own settings: the request as scan:ScanSettingsType with name and PIN emptied.
    const std::string settings = read_file(eSCL("1.xml"));
    EXPECT_NE(settings.find("<scan:ScanSettingsType"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<scan:XResolution>300</scan:XResolution>"), std::string::npos);
    EXPECT_NE(settings.find("<scan:StoredJobRequest>"), std::string::npos);
    EXPECT_TRUE(one_empty_element(settings, "scan:JobName")) << settings;
    EXPECT_TRUE(one_empty_element(settings, "scan:PIN")) << settings;

    // Listed as held, not scanned.
    EXPECT_EQ(host_.job_state(1), "PendingHeld");
    EXPECT_EQ(host_.sim().log().find("started"), std::string::npos);

    // The scanner's list entry, for the panel: name, PIN, id and the filing time.
    const std::vector<std::string> entries = scanner_list();
    ASSERT_EQ(entries.size(), 1u);
    const auto *e = reinterpret_cast<const uint8_t *>(entries[0].data());
    EXPECT_STREQ(reinterpret_cast<const char *>(e + KVCC_RJ_NAME_OFF), "Invoices");
    EXPECT_STREQ(reinterpret_cast<const char *>(e + KVCC_RJ_PIN_OFF), "4711");
    EXPECT_EQ(kez::le32(e + KVCC_RJ_ID_OFF), 1u);
    EXPECT_EQ(long(kez::le32(e + KVCC_RJ_TIME_OFF)), filed_at);

    // Nowhere else in clear: no file of the library or the web host holds it, nor the host's
    // trace. (The simulated device program's own log is not ours.) The panel compares a typed PIN with the protected form.
    std::vector<std::string> files;
    files_below(host_.root(), files);
    for (const std::string &f : files) {
        if (f == host_.root() + "/vantor_sim.log")
            continue;
        EXPECT_EQ(read_file(f).find("4711"), std::string::npos) << f;
    }
    EXPECT_EQ(eSCL_ReserveJob_CheckPIN(1, "4711"), 0);
    EXPECT_EQ(eSCL_ReserveJob_CheckPIN(1, "4712"), -1);
}

TEST_F(StoredJobsOverHttp, PanelProgramsAFiledJobWhileTheScannerListIsFull)
{
    // Five jobs fill the scanner's list; the sixth is refused and leaves nothing behind.
    const int dpis[] = {300, 600, 150, 400, 200};
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(post(stored_settings("Job" + std::to_string(k + 1), "", dpis[k], 0)), 201) << k << host_.log();
    EXPECT_EQ(post(stored_settings("Sixth", "")), 409);
    EXPECT_EQ(read_file(eSCL("ReserveJobs.xml")).find("Sixth"), std::string::npos);
    EXPECT_NE(access(eSCL("6.xml").c_str(), F_OK), 0);
    EXPECT_EQ(host_.job_state(6), "");

    // Each filed job is still programmed at the panel: its own filing is not a new request.
    // The filed compression (factor 0, the lowest byte) is raised to 3 up to 300 dpi and to 5
    // above; multipick detection is off.
    for (int id : {2, 1}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(eSCL_SetReserveJob_Panel(nullptr, id), 0);
        ASSERT_EQ(escl_ScanSetting_ReserveJob(0, fd_, 1, id), id) << host_.sim().log();
        ScanParam p{};
        ASSERT_EQ(kvcc_read_scan_param(fd_, &p), 0);
        EXPECT_EQ(p.wXresolution, dpis[id - 1]);
        EXPECT_EQ(p.byCompression, dpis[id - 1] <= 300 ? 3 : 5);
        EXPECT_EQ(p.byMiscOptions & KEZ_MISC_MULTIFEED_REPORT, 0);
        EXPECT_EQ(p.byReserved96, KEZ_SOURCE_NETWORK);
        // The state the device program records is what the web host reports.
        EXPECT_EQ(host_.job_state(id), "Processing");
        clearReservedJobs();
    }
    // With the panel's flag off, the filed multipick detection stays on.
    ASSERT_EQ(escl_ScanSetting_ReserveJob(0, fd_, 0, 3), 3);
    ScanParam p{};
    ASSERT_EQ(kvcc_read_scan_param(fd_, &p), 0);
    EXPECT_NE(p.byMiscOptions & KEZ_MISC_MULTIFEED_REPORT, 0);

    // A filed job whose settings file went bad is refused and stays filed.
    write_file(eSCL("4.xml"), "<scan:ScanSettingsType");
    EXPECT_EQ(escl_ScanSetting_ReserveJob(0, fd_, 1, 4), -1);
    EXPECT_EQ(eSCL_SetReserveJob_Panel(nullptr, 4), 0);
    EXPECT_EQ(host_.job_state(4), "PendingHeld");
}

TEST_F(StoredJobsOverHttp, ChangesOfTheTwoProcessesAreNotLost)
{
    // The device program rewrites the reserve file (a deletion of a job that is not there)
    // while the web server files five jobs: every filed job stays.
    std::atomic<bool> stop{false};
    std::thread panel([&] {
        while (!stop) {
            parse_ReserveScanJob_delete(nullptr, 99);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(post(stored_settings("Busy" + std::to_string(k), "")), 201) << k;
    stop = true;
    panel.join();
    EXPECT_EQ(elements(read_file(eSCL("ReserveJobs.xml")), "pwg:JobUri"),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(StoredJobsOverHttp, AFilingThatCannotHaveTheLockIsRefusedInBoundedTime)
{
    int lock = ::open(eSCL("ReserveJobs.lock").c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(post(stored_settings("Blocked", "")), 409) << host_.log();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_NE(access(eSCL("1.xml").c_str(), F_OK), 0);
    EXPECT_TRUE(scanner_list().empty());
    ::close(lock);
    EXPECT_EQ(post(stored_settings("Later", "")), 201);
}

TEST_F(StoredJobsOverHttp, NamesAndPinsTheScannerListCannotHoldAreRefused)
{
    // The scanner's entry holds 295 name and 15 PIN characters; a cut PIN would never match.
    struct Case {
        std::string name, pin;
        int status;
    };
    const Case cases[] = {
        {std::string(295, 'n'), std::string(15, '7'), 201},
        {std::string(296, 'n'), "", 409},
        {"Short", std::string(16, '7'), 409},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.size() * 100 + c.pin.size());
        EXPECT_EQ(post(stored_settings(c.name, c.pin)), c.status);
    }
    EXPECT_EQ(scanner_list().size(), 1u);
    EXPECT_EQ(elements(read_file(eSCL("ReserveJobs.xml")), "scan:JobName"), std::vector<std::string>{cases[0].name});
    EXPECT_EQ(eSCL_ReserveJob_CheckPIN(1, cases[0].pin.c_str()), 0);
}

TEST_F(StoredJobsOverHttp, AStoredJobWaitsForAUsbScanToEndOnlyBoundedTime)
{
    // A USB computer's scan runs in the device program's instance; the device program stalls.
    host_.sim().set_scenario("sheets=20\nblock_delay_ms=200\n");
    escl_set_scan_source(ESCL_SRC_USB);
    const std::string direct = feeder_settings();
    ASSERT_EQ(escl_start_scan(fd_, &image_fd_, direct.c_str(), int(direct.size())), 201) << host_.sim().log();
    // Its first block is offered and waits for the USB client, which never takes it. The offer
    // itself is waited for, not the job's Processing state: that state is also set, for a
    // moment, by a record that ends the scan at once, and then no scan would be waited for.
    BlockImageStatus offered{};
    ASSERT_TRUE(kez::test::wait_until([&] { return do_get_current_block_info(&offered, nullptr) == 1; }))
        << host_.sim().log();
    ASSERT_FALSE(kez::kvce_is_error(offered.dwLastErr)) << std::hex << offered.dwLastErr << "\n" << host_.sim().log();
    ASSERT_EQ(escl_get_scanning_job_status(), ESCL_JOB_SCANNING);
    ASSERT_EQ(kill(host_.sim().pid(), SIGSTOP), 0);
    // The device program goes on once the stored job is answered, or after 15 s whatever
    // happens, so that an unbounded wait fails instead of hanging.
    const pid_t device = host_.sim().pid();
    std::promise<void> answered;
    std::thread resume([device, done = answered.get_future()] {
        done.wait_for(std::chrono::seconds(15));
        kill(device, SIGCONT);
    });
    const std::string stored = stored_settings("AfterUsb", "");
    // What the stored job meets, for the failure message: the USB scan's thread and job state.
    const std::string met = "scan thread " + std::to_string(escl_is_scanthread_exist()) + ", scanning job state " +
                            std::to_string(escl_get_scanning_job_status());
    const auto start = std::chrono::steady_clock::now();
    const int status = escl_start_scan(fd_, &image_fd_, stored.c_str(), int(stored.size()));
    const auto waited = std::chrono::steady_clock::now() - start;
    answered.set_value();
    resume.join();
    EXPECT_EQ(status, 503) << met << "\n" << host_.sim().log();
    EXPECT_LT(waited, std::chrono::seconds(10)) << met;
    EXPECT_NE(access(eSCL("2.xml").c_str(), F_OK), 0);
    // Once it has ended, the stored job is filed.
    ASSERT_TRUE(kez::test::wait_until([] { return !escl_is_scanthread_exist(); }));
    escl_set_scan_source(ESCL_SRC_ETH0);
    EXPECT_EQ(escl_start_scan(fd_, &image_fd_, stored.c_str(), int(stored.size())), 201);
}

TEST_F(StoredJobsOverHttp, TheCopyWaitsForTheReadingMarkerOnlyBoundedTime)
{
    // While the device program reads the copy, the copy is not replaced; a marker left behind
    // (the reader gone) holds a filing only for a bounded time, then the copy is replaced whole.
    write_file(eSCL("ReserveJobs_Touch.xml"), "");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(post(stored_settings("Touched", "")), 201) << host_.log();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::seconds(1));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_NE(host_.log().find("ReserveJobs_Touch.xml file exists"), std::string::npos);
    EXPECT_EQ(read_file(eSCL("ReserveJobs_Copy.xml")), read_file(eSCL("ReserveJobs.xml")));

    // A reader that finishes while the filing waits for it: the copy is written once the marker
    // is gone.
    const auto waits_seen = [this] { return count_of(host_.log(), "ReserveJobs_Touch.xml file exists"); };
    const size_t seen_before = waits_seen();
    bool filing_waited = false;
    std::thread reader([&] {
        filing_waited = kez::test::wait_until([&] { return waits_seen() > seen_before; });
        unlink(eSCL("ReserveJobs_Touch.xml").c_str());
    });
    EXPECT_EQ(post(stored_settings("Second", "")), 201);
    reader.join();
    EXPECT_TRUE(filing_waited) << host_.log();
    EXPECT_EQ(elements(read_file(eSCL("ReserveJobs_Copy.xml")), "scan:JobName"),
              (std::vector<std::string>{"Touched", "Second"}));
}

TEST_F(StoredJobsOverHttp, TheCapabilitiesAdvertiseTheLifetimeOfAStoredJob)
{
    int status = 0;
    const std::string caps = host_.request("GET", "/eSCL/ScannerCapabilities", "", &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(elements(caps, "scan:TimeoutInSeconds"),
              std::vector<std::string>{std::to_string(kez::escl::kReserveJobLifetime)});
    EXPECT_EQ(elements(caps, "scan:MaxStoredJobRequests"), std::vector<std::string>{std::to_string(KVCC_RJ_MAX)});
}

TEST_F(StoredJobsOverHttp, TheFiledJobIsReadBackAsFiledAtThePanel)
{
    // The built-in table's tone values and an image-quality test file: a direct scan uses both,
    // a filed job read back at the panel computes its tables and leaves the file alone.
    std::string body = stored_settings("Tone", "", 300, 0);
    body.insert(body.find("<scan:StoredJobRequest>"),
                "<scan:Brightness>1003</scan:Brightness><scan:Contrast>1003</scan:Contrast><scan:Gamma>158</scan:Gamma>"
                "<scan:Highlight>1764</scan:Highlight><scan:Shadow>39</scan:Shadow>");
    ASSERT_EQ(post(body), 201);
    write_file(eSCL("IQ.txt"), "matrix 1 2 3 4 5 6 7 8 9 tone 200 50 1400 1000 1100 sharp 1 comp 9\n");
    // The panel's read prepares the capabilities without making the marker of its own.
    unlink((host_.root() + "/tmp/escl_cap_OK").c_str());

    ASSERT_EQ(escl_ScanSetting_ReserveJob(0, fd_, 1, 1), 1) << host_.sim().log();
    ScanParam p{};
    ASSERT_EQ(kvcc_read_scan_param(fd_, &p), 0);
    EXPECT_EQ(p.byCompression, 3) << "not the test file's compression";
    {
        std::lock_guard<std::mutex> g(kez::davu::escl_parse_mutex);
        EXPECT_EQ(kez::davu::IQ_Test, 0);
        EXPECT_NE(kez::davu::GammaTableSettingValue, 0);
        EXPECT_NE(std::memcmp(kez::davu::pGammaPellam_R, kez::GammaTableData_ZQ_Scan_Tone,
                              sizeof kez::davu::pGammaPellam_R),
                  0);
        for (int i = 1; i < 255; ++i)
            ASSERT_GE(kez::davu::pGammaPellam_R[i], kez::davu::pGammaPellam_R[i - 1]) << i;
    }
    EXPECT_NE(access((host_.root() + "/tmp/escl_cap_OK").c_str(), F_OK), 0);
}

}  // namespace
