// The eSCL documents: ScannerStatus with its job list, ScanImageInfo, and the patched
// ScannerCapabilities, in a temporary root.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binding_fixture.hpp"
#include "escl_fixture.hpp"
#include "escl_codes.hpp"
#include "library_state.hpp"

namespace {

using kez::test::Reader;
using namespace kez::davu;
using namespace kez::escl;

using kez::test::exists;
using kez::test::put;
using kez::test::read_file;
// Prefix for opening a file directly, as in read_file(root + status_file). The put and exists
// helpers are given paths without it, so "/tmp/..." in those calls means a path below this root.
const std::string &root = kez::test::escl_root();

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment object, so nothing here deletes it.
const auto *env = ::testing::AddGlobalTestEnvironment(new kez::test::EsclRoot);

const std::string status_file = "/tmp/xml_tickets/eSCL/ScannerStatus.xml";

// Puts back what one case can leave for the next: the job list, the template, the panel flag file
// and the process-wide cancel flag. Tests that check the job list call it first, because they
// share one root and one process.
void reset_status()
{
    // An emptied file stands for "no job list yet"; the next add or update then has no earlier
    // jobs to carry over.
    put(status_file, "");
    put("/web/eSCL/ScannerStatus.xml", read_file(std::string(KEZ_ESCL_TEMPLATES) + "/ScannerStatus.xml"));
    // The feeder cases check both that this file appears and that it does not, so one left by an
    // earlier case would fail the next.
    std::remove((root + "/tmp/PanelWalkupFlag.txt").c_str());
    cancelflag = 0;
}

// The status file read back with the binding.
struct Status {
    // Declared before st because the parsed structure points into memory held by the reader's
    // gSOAP context; the two have to live equally long.
    Reader reader;
    scan__ScannerStatusType st;
    int error;
    explicit Status(const std::string &text) : reader(MODE_UTF8_LENIENT, text)
    {
        error = reader.read([&](struct soap *s) { return soap_get_scan__ScannerStatusType(s, &st, nullptr, nullptr); });
    }
    // A document without a Jobs element leaves the pointer null, which counts as zero jobs.
    int jobs() const { return st.scan__Jobs ? st.scan__Jobs->__sizeJobInfo : 0; }
    // Does no bounds check: i must be below jobs(), and with no Jobs element there is nothing to
    // dereference. Tests assert the count first where it is in question.
    const scan__ScanJobInfoType &job(int i) const { return st.scan__Jobs->scan__JobInfo[i]; }
    // Gives the first reason only. An absent JobStateReasons element and one without entries both
    // come back as "", so a test that has to tell them apart must search the raw text.
    std::string reason(int i) const
    {
        const auto *r = job(i).pwg__JobStateReasons;
        return r && r->__sizeJobStateReason ? r->pwg__JobStateReason[0] : "";
    }
};

// Parses the file afresh on each call, so a Status taken before an update keeps showing the old
// list.
Status status_now()
{
    return Status(read_file(root + status_file));
}

// Puts a new job in the list through the firmware entry point. The ASSERT ends only this helper,
// not the calling test, which goes on with the failure recorded.
void add(int id, int state, int sent = 0, int remain = 0)
{
    EsclJobStatus job{id, state, 0, sent, remain};
    ASSERT_EQ(eSCL_FWSetScanJobInfo(&job), 0);
}

// ---- ScannerStatus GET: scanner state and feeder state --------------------------------------------

struct FeederCase {
    unsigned err;
    uint16_t sensor;
    uint8_t panel;  // byte 22
    int flatbed;
    const char *adf;
    int job_state;  // of the first job afterwards
    const char *reason;
    // Each case starts from 3 images sent. Only the 0x2002 jam row expects 2, so there the image
    // in progress is taken off the count.
    int images_completed;
    int cancel;
    bool panel_flag;
};

TEST(EsclStatusGet, FeederStateByScannerStatusCode)
{
    // The sensor value picks the feeder state only in the rows with code 0: the 0x3001 row has
    // sensor 2 and still reports an empty feeder. With the panel byte set, codes 0x2001, 0x2003,
    // 0x2004 and 0x2009 report a loaded feeder, cancel the job and create the flag file, but
    // 0x2003 leaves cancelflag at 0. The panel byte alone, with code 0, cancels nothing.
    const FeederCase cases[] = {
        {0, 0, 0, 0, "ScannerAdfEmpty", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0, 1, 0, 0, "ScannerAdfHatchOpen", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0, 2, 0, 0, "ScannerAdfLoaded", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0, 3, 1, 0, "ScannerAdfHatchOpen", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0x2001, 0, 0, 0, "ScannerAdfMispick", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0x2001, 0, 1, 0, "ScannerAdfLoaded", JOB_CANCELED, "JobCanceledByUser", 3, 1, true},
        {0x2002, 0, 0, 0, "ScannerAdfJam", JOB_ABORTED, "ErrorsDetected", 2, 0, false},
        {0x2003, 0, 0, 1, "ScannerAdfJam", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0x2003, 0, 1, 0, "ScannerAdfLoaded", JOB_CANCELED, "JobCanceledByUser", 3, 0, true},
        {0x2004, 0, 0, 0, "ScannerAdfMultipickDetected", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0x2004, 0, 1, 0, "ScannerAdfLoaded", JOB_CANCELED, "JobCanceledByUser", 3, 1, true},
        {0x2007, 0, 0, 0, "ScannerAdfDuplexPageTooLong", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0x2008, 0, 0, 0, "ScannerAdfDuplexPageTooShort", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0x2009, 0, 0, 0, "ScannerAdfHatchOpen", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0x2009, 0, 1, 0, "ScannerAdfLoaded", JOB_CANCELED, "JobCanceledByUser", 3, 1, true},
        {0x200E, 0, 0, 0, "ScannerAdfEmpty", JOB_PROCESSING, "JobScanning", 3, 0, false},
        {0x3001, 2, 1, 0, "ScannerAdfEmpty", JOB_PROCESSING, "JobScanning", 3, 0, false},
    };
    for (const FeederCase &c : cases) {
        reset_status();
        // Job 4 is processing with 3 images sent and 1 remaining, so a row that expects
        // JOB_PROCESSING and 3 images means the reply left the job alone.
        add(4, 2, 3, 1);
        ScannerStatus reply{};
        reply.dwLastErr = c.err;
        reply.wSensorStatus = c.sensor;
        reply.byFeederFlag = c.panel;
        char *out = nullptr;
        int length = 0;
        ASSERT_EQ(eSCL_GetScanStatus(&reply, &out, &length, c.flatbed), 0) << std::hex << c.err;
        ASSERT_NE(out, nullptr);
        // The buffer is read as a terminated string and copied into a std::string before parsing,
        // so it can be freed straight after. The call allocates it and the caller frees it.
        Status s(out);
        std::free(out);
        ASSERT_EQ(s.error, 0);
        // The code is printed in decimal here: 0x2001 shows up as "code 8193" in a failure
        // message.
        std::string what = "code " + std::to_string(c.err) + " panel " + std::to_string(c.panel);
        EXPECT_STREQ(s.st.scan__AdfState, c.adf) << what;
        EXPECT_STREQ(s.st.pwg__Version, "2.9");
        ASSERT_EQ(s.jobs(), 1) << what;
        EXPECT_EQ(s.job(0).pwg__JobState, c.job_state) << what;
        EXPECT_EQ(s.reason(0), c.reason) << what;
        EXPECT_EQ(s.job(0).pwg__ImagesCompleted, c.images_completed) << what;
        EXPECT_EQ(cancelflag.load(), c.cancel) << what;
        EXPECT_EQ(exists("/tmp/PanelWalkupFlag.txt"), c.panel_flag) << what;
    }
}

TEST(EsclStatusGet, ScannerStateAndPowerDown)
{
    struct {
        uint16_t fw;
        uint8_t power;
        int state;
        bool power_down;
    } cases[] = {{0, 0, STATE_IDLE, false}, {0, 1, STATE_IDLE, true}, {4, 1, STATE_PROCESSING, false},
                 {2, 0, STATE_OTHER, false}};
    for (auto c : cases) {
        reset_status();
        ScannerStatus reply{};
        reply.wFWInfo = c.fw;
        reply.byPowerDown = c.power;
        char *out = nullptr;
        int length = 0;
        ASSERT_EQ(eSCL_GetScanStatus(&reply, &out, &length, 0), 0);
        std::string text(out, (size_t)length);
        std::free(out);
        Status s(text);
        EXPECT_EQ(s.st.pwg__State, c.state);
        EXPECT_EQ(text.find("<pwg:StateReason>PowerDown</pwg:StateReason>") != std::string::npos, c.power_down) << text;
        // With the list emptied, the reply leaves out the Jobs element altogether instead of
        // sending an empty one.
        EXPECT_EQ(s.st.scan__Jobs, nullptr);
    }
}

// ---- the job list ------------------------------------------------------------------------------------

TEST(EsclJobList, NewJobFirstThenThePreviousFirstThenUnfinishedJobs)
{
    reset_status();
    add(1, 1);  // pending
    add(2, 1);
    add(3, 1);
    add(4, 1);
    // Jobs 2 and 3 are cancelled and 4 completes: the list is 4 (completed), 3, 2 (cancelled), 1.
    for (auto [id, state] : {std::pair{2, 4}, std::pair{3, 5}, std::pair{4, 3}}) {
        EsclJobStatus job{id, state, 0, 0, 0};
        ASSERT_EQ(eSCL_FWUpdateScanJobInfo(&job), 0);
    }
    // The list before this call is 4, 3, 2, 1. Job 5 goes in front, job 4 stays because it was
    // first although it is completed, the cancelled 3 and 2 are dropped, and the pending 1 is
    // kept: 5, 4, 1.
    add(5, 1);
    Status s = status_now();
    ASSERT_EQ(s.jobs(), 3);
    EXPECT_STREQ(s.job(0).pwg__JobUri, "/eSCL/ScanJobs/5");
    EXPECT_STREQ(s.job(1).pwg__JobUri, "/eSCL/ScanJobs/4");
    EXPECT_EQ(s.job(1).pwg__JobState, JOB_COMPLETED);
    EXPECT_STREQ(s.job(2).pwg__JobUri, "/eSCL/ScanJobs/1");
    // The job number is padded to four digits in the UUID, so 5 becomes 0005.
    EXPECT_STREQ(s.job(0).pwg__JobUuid->__item, "1876-0005");
}

TEST(EsclJobList, AtMostSevenJobs)
{
    reset_status();
    // All eight jobs are processing, so none is dropped for being finished; only the limit can
    // push one out, and it is the oldest, job 1.
    for (int id = 1; id <= 8; ++id)
        add(id, 2);
    Status s = status_now();
    ASSERT_EQ(s.jobs(), 7);
    // Newest first: index 0 holds job 8 and index 6 holds job 2.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.job(i).pwg__JobUri, "/eSCL/ScanJobs/" + std::to_string(8 - i));
}

TEST(EsclJobList, JobStatesReasonsAndAge)
{
    reset_status();
    add(9, 1);
    EXPECT_STREQ(status_now().job(0).scan__Age, "0");
    // Moves the reference time five seconds back, so the next update reports an age of 5 without
    // the test having to sleep.
    AgeTime_before = (long)std::time(nullptr) - 5;
    // States 4 and 5 both map to JOB_CANCELED and differ only in the reason, which tells a cancel
    // by the user from one at the device.
    const struct {
        int state;
        int pwg;
        const char *reason;
    } rows[] = {{2, JOB_PROCESSING, "JobScanning"}, {3, JOB_COMPLETED, "JobCompletedSuccessfully"},
                {4, JOB_CANCELED, "JobCanceledByUser"}, {5, JOB_CANCELED, "JobCanceledAtDevice"},
                {6, JOB_ABORTED, "ErrorsDetected"}, {7, JOB_PENDING_HELD, ""}, {1, JOB_PENDING, "JobScanning"}};
    bool first = true;
    for (auto r : rows) {
        // Every row carries code 0x2002, but the feeder state is checked only for the aborted job,
        // where the code shows up as a jam.
        EsclJobStatus job{9, r.state, 0x2002, 2, 1};
        ASSERT_EQ(eSCL_FWUpdateScanJobInfo(&job), 0);
        Status s = status_now();
        ASSERT_EQ(s.jobs(), 1);
        EXPECT_EQ(s.job(0).pwg__JobState, r.pwg) << r.state;
        EXPECT_EQ(s.reason(0), r.reason) << r.state;
        EXPECT_EQ(s.job(0).pwg__ImagesCompleted, 2);
        EXPECT_EQ(s.job(0).pwg__ImagesToTransfer->__item, 1);
        if (first) {
            EXPECT_STREQ(s.job(0).scan__Age, "5");
            first = false;
        }
        if (r.state == 6) {
            EXPECT_STREQ(s.st.scan__AdfState, "ScannerAdfJam");
        }
        if (r.state == 7) {
            // reason() gives "" for a missing element too, so the raw text is searched to show
            // that the empty element is really written.
            EXPECT_NE(read_file(root + status_file).find("<pwg:JobStateReasons></pwg:JobStateReasons>"), std::string::npos);
        }
    }
    std::string before = read_file(root + status_file);
    // No job 42 is in the list. The update still reports success and must leave the file byte for
    // byte as it was.
    EsclJobStatus unknown{42, 3, 0, 0, 0};
    EXPECT_EQ(eSCL_FWUpdateScanJobInfo(&unknown), 0);
    EXPECT_EQ(read_file(root + status_file), before);
}

// The counterpart to an unknown id in an existing list: with no list at all, an update for a job
// never added creates its entry, and the version and idle state come from the template.
TEST(EsclJobList, UpdateWithoutAListStartsFromTheTemplate)
{
    reset_status();
    EsclJobStatus job{3, 2, 0, 0, 1};
    ASSERT_EQ(eSCL_FWUpdateScanJobInfo(&job), 0);
    Status s = status_now();
    ASSERT_EQ(s.error, 0);
    EXPECT_STREQ(s.st.pwg__Version, "2.9");
    EXPECT_EQ(s.st.pwg__State, STATE_IDLE);
    ASSERT_EQ(s.jobs(), 1);
    EXPECT_EQ(s.job(0).pwg__JobState, JOB_PROCESSING);
}

TEST(EsclJobList, FirstJobAndBusyFlag)
{
    reset_status();
    // Starting at -1 proves that the call writes both values when there is no job, rather than
    // leaving them alone.
    int id = -1, busy = -1;
    EXPECT_EQ(eSCL_FWGetScanJobInfo(&id, &busy), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(busy, 0);
    add(12, 1);
    EXPECT_EQ(eSCL_FWGetScanJobInfo(&id, &busy), 0);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(busy, 1);
    EsclJobStatus held{12, 7, 0, 0, 0};
    eSCL_FWUpdateScanJobInfo(&held);
    // The flag is passed in as well as out. It is set before the call because a held job must not
    // change it, while the completed job below must clear it.
    busy = 1;
    eSCL_FWGetScanJobInfo(&id, &busy);
    EXPECT_EQ(busy, 1) << "PendingHeld leaves the flag as it was";
    EsclJobStatus done{12, 3, 0, 1, 0};
    eSCL_FWUpdateScanJobInfo(&done);
    eSCL_FWGetScanJobInfo(&id, &busy);
    EXPECT_EQ(busy, 0);

    // The reserve call rewrites the status as processing with version 2.5 but keeps the job list.
    ASSERT_EQ(eSCL_GetScanStatus_ForReserve(), 0);
    Status s = status_now();
    EXPECT_STREQ(s.st.pwg__Version, "2.5");
    EXPECT_EQ(s.st.pwg__State, STATE_PROCESSING);
    EXPECT_EQ(s.jobs(), 1);
}

// ---- ScanImageInfo ------------------------------------------------------------------------------------

TEST(EsclImageInfo, DocumentBytes)
{
    char *out = nullptr;
    int length = 0;
    // A process-wide flag that the reply depends on. It stays set for the second request as well,
    // which still expects AutoExposureApplied to be false, and is cleared afterwards for later
    // tests.
    AUTO_THRESHOLD_flg = 1;
    // 7440 bytes per line is 2480 pixels at three bytes each, yet ColorDetected is expected false:
    // the colour answer does not follow from the line size.
    EsclImageInfo info{7, 2480, 3508, 7440, &out, &length, 0, 0x0001, 1};
    ASSERT_EQ(eSCL_GetScanImageInfo(&info), 0);
    // Compared byte for byte, so element order, the CRLF line ends and the final CRLF all count.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<scan:ScanImageInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
        "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\">\r\n"
        "<pwg:JobUri>/eSCL/ScanJobs/7</pwg:JobUri>\r\n"
        "<pwg:JobUuid>1876-0007</pwg:JobUuid>\r\n"
        "<scan:ActualWidth>2480</scan:ActualWidth>\r\n"
        "<scan:ActualHeight>3508</scan:ActualHeight>\r\n"
        "<scan:ActualBytesPerLine>7440</scan:ActualBytesPerLine>\r\n"
        "<scan:AutoCropApplied>true</scan:AutoCropApplied>\r\n"
        "<scan:AutoExposureApplied>true</scan:AutoExposureApplied>\r\n"
        "<scan:BlankPageDetected>false</scan:BlankPageDetected>\r\n"
        "<scan:ColorDetected>false</scan:ColorDetected>\r\n"
        "<scan:MultipickDetected>true</scan:MultipickDetected>\r\n"
        "</scan:ScanImageInfo>\r\n";
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out, (size_t)length), expected);
    std::free(out);

    // Turns blank page and colour to true and auto crop to false, so each of these is seen with
    // both values across the two requests.
    EsclImageInfo colour{8, 1, 1, 3, &out, &length, 1, 0x0100, 0};
    ASSERT_EQ(eSCL_GetScanImageInfo(&colour), 0);
    std::string text(out, (size_t)length);
    std::free(out);
    AUTO_THRESHOLD_flg = 0;
    EXPECT_NE(text.find("<scan:AutoExposureApplied>false</scan:AutoExposureApplied>"), std::string::npos);
    EXPECT_NE(text.find("<scan:BlankPageDetected>true</scan:BlankPageDetected>"), std::string::npos);
    EXPECT_NE(text.find("<scan:ColorDetected>true</scan:ColorDetected>"), std::string::npos);
    EXPECT_NE(text.find("<scan:AutoCropApplied>false</scan:AutoCropApplied>"), std::string::npos);
    struct stat st;
    // Besides the returned buffer, the request must leave the document as a file below the root.
    ASSERT_EQ(stat((root + "/tmp/xml_tickets/eSCL/ScanImageInfo.xml").c_str(), &st), 0);
}

// ---- ScannerCapabilities ------------------------------------------------------------------------------

struct Caps {
    Reader reader;
    scan__ScannerCapabilitiesType caps;
    int error;
    explicit Caps(const std::string &text) : reader(MODE_UTF8_LENIENT, text)
    {
        error = reader.read([&](struct soap *s) { return soap_get_scan__ScannerCapabilitiesType(s, &caps, nullptr, nullptr); });
    }
};

// Counts overlapping matches, since each search starts one character after the last hit: "aa"
// occurs twice in "aaa".
int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(EsclCapabilities, PatchedWithIdentityAndFixedCapabilitiesOnce)
{
    put("/web/eSCL/ScannerCapabilities", read_file(std::string(KEZ_ESCL_TEMPLATES) + "/ScannerCapabilities"));
    put("/tmp/ftdram.txt", "512\n");
    char *out = nullptr;
    int length = 0;
    ASSERT_EQ(eSCL_GetScanCapa(&out, &length, ESCL_LINK_USB), 0);
    const std::string first(out, (size_t)length);
    std::free(out);
    // The first request has already patched the file, so this one runs on its own output;
    // identical text shows that elements are not added again.
    ASSERT_EQ(eSCL_GetScanCapa(&out, &length, ESCL_LINK_USB), 0);
    ASSERT_NE(out, nullptr);
    std::string text(out, (size_t)length);
    std::free(out);
    EXPECT_EQ(text, first) << "a second request changes nothing";

    Caps c(text);
    ASSERT_EQ(c.error, 0) << text;
    EXPECT_STREQ(c.caps.pwg__MakeAndModel, "ZQ Corvane Pro T6300 kqd2");
    EXPECT_STREQ(c.caps.pwg__SerialNumber, "SN12345678");
    ASSERT_NE(c.caps.scan__UUID, nullptr);
    EXPECT_STREQ(c.caps.scan__UUID->__item, "0a1b2c3d-0000-4000-8000-00000000abcd");
    EXPECT_EQ(*c.caps.scan__CompressionFactorSupport->scan__Normal, 2);
    EXPECT_EQ(*c.caps.scan__GammaSupport->scan__Normal, 180);
    EXPECT_EQ(*c.caps.scan__HighlightSupport->scan__Normal, 1482);
    EXPECT_EQ(*c.caps.scan__ShadowSupport->scan__Normal, 101);
    EXPECT_STREQ(c.caps.scan__Adf->scan__AdfDuplexInputCaps->scan__MaxHeight, "36600");
    EXPECT_STREQ(c.caps.scan__Adf->scan__AdfSimplexInputCaps->scan__MaxHeight, "4200");
    ASSERT_EQ(c.caps.scan__Adf->scan__AdfOptions->__sizeAdfOption, 4);
    ASSERT_EQ(c.caps.scan__MultipickDetectionActionSupport->__sizeMultipickDetectionAction, 1);
    EXPECT_EQ(c.caps.scan__MultipickDetectionActionSupport->scan__MultipickDetectionAction[0], MULTIPICK_STOP_JOB);
    auto *formats = c.caps.scan__Adf->scan__AdfSimplexInputCaps->scan__SettingProfiles->scan__SettingProfile[0]
                        .__SettingProfileType_sequence[0].scan__DocumentFormats;
    EXPECT_EQ(formats->__sizeDocumentFormatExt, 2);
    // Two requests added each element once.
    EXPECT_EQ(count(text, "<scan:AdfOption>MultipickDetection</scan:AdfOption>"), 1);
    EXPECT_EQ(count(text, "continuous-perforated-sheet+jpeg"), 2);
    // One byte larger than the length passed on and zero-filled, so the name stays terminated even
    // if gethostname cuts it off.
    char host[65] = "";
    gethostname(host, 64);
    EXPECT_STREQ(c.caps.scan__IconURI, ("http://" + std::string(host) + ".local:8080/icon.png").c_str());

    // The link type changes the addresses: the USB reply uses http with port 8080, this one https
    // without a port. It works on the file the USB requests already patched, so the old values
    // have to be replaced.
    ASSERT_EQ(eSCL_GetScanCapa(&out, &length, ESCL_LINK_HTTPS), 0);
    text.assign(out, (size_t)length);
    std::free(out);
    // Every request writes the same file again: nothing grows.
    ASSERT_EQ(eSCL_GetScanCapa(&out, &length, ESCL_LINK_HTTPS), 0);
    EXPECT_EQ(std::string(out, (size_t)length), text);
    std::free(out);
    EXPECT_NE(text.find("https://" + std::string(host) + ".local/index.htm"), std::string::npos);
    // This search is not tied to a parent element; it shows only that some Normal value is 4 over
    // HTTPS.
    EXPECT_NE(text.find("<scan:Normal>4</scan:Normal>"), std::string::npos);
}

// Unlike the capabilities, the manifest is not patched: the bytes returned must equal the file put
// in place.
TEST(EsclCapabilities, ManifestIsServedAsItIs)
{
    std::string manifest = read_file(std::string(KEZ_ESCL_TEMPLATES) + "/eSclManifest.xml");
    put("/tmp/xml_tickets/eSCL/eSclManifest.xml", manifest);
    char *out = nullptr;
    int length = 0;
    ASSERT_EQ(eSCL_GetManifest(&out, &length), 0);
    EXPECT_EQ(std::string(out, (size_t)length), manifest);
    std::free(out);
}

}  // namespace
