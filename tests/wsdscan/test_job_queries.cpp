// Scanner elements, job queries and CancelJob over real sockets, with the simulated scanner
// behind the service; replies read back with a namespace-aware reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "scan_client.hpp"
#include "scanner_service.hpp"

using namespace wsdscan_test;

namespace {

// Builds an absolute path from the document root, so an element of the same name placed elsewhere
// in the reply does not match. body("X") gives Envelope, then Body, then X as direct children,
// each step qualified with its own namespace.
std::string body(const std::string& local) {
    return "/" + soap12("Envelope") + "/" + soap12("Body") + "/" + wscn(local);
}

// Names are joined in the order given and inserted without escaping, so a caller must pass text
// that is already valid XML. An empty list gives a RequestedElements element with no Name in it,
// which is not the same request as leaving the element out.
std::string requested(std::initializer_list<const char*> names) {
    std::string s = "<wscn:RequestedElements>";
    for (const char* n : names) s += std::string("<wscn:Name>") + n + "</wscn:Name>";
    return s + "</wscn:RequestedElements>";
}

// Returns the raw reply, whatever its status; a caller that goes on to read elements has to check
// for 200 itself.
HttpResponse scanner_elements(int port, std::initializer_list<const char*> names) {
    return soap_call(port, scan_request("GetScannerElements",
                                        "<wscn:GetScannerElementsRequest>" + requested(names) +
                                            "</wscn:GetScannerElementsRequest>"));
}

// The id is sent as given with no range check, which lets a test ask for ids that no job has.
HttpResponse job_elements(int port, int id, std::initializer_list<const char*> names) {
    return soap_call(port, scan_request("GetJobElements",
                                        "<wscn:GetJobElementsRequest><wscn:JobId>" +
                                            std::to_string(id) + "</wscn:JobId>" +
                                            requested(names) + "</wscn:GetJobElementsRequest>"));
}

// As with the queries, a fault comes back as an ordinary response, so the refused cancels can be
// examined with fault_subcode.
HttpResponse cancel_job(int port, int id) {
    return soap_call(port, scan_request("CancelJob", "<wscn:CancelJobRequest><wscn:JobId>" +
                                                         std::to_string(id) +
                                                         "</wscn:JobId></wscn:CancelJobRequest>"));
}

HttpResponse active_jobs(int port) {
    return soap_call(port, scan_request("GetActiveJobs", "<wscn:GetActiveJobsRequest/>"));
}

HttpResponse job_history(int port) {
    return soap_call(port, scan_request("GetJobHistory", "<wscn:GetJobHistoryRequest/>"));
}

// Without an index this path matches every ElementData of the reply, as the count checks need.
// Appending "[n]" picks the nth one, counting from 1, and that matches the nth name asked for.
const std::string kElement =
    body("GetScannerElementsResponse") + "/" + wscn("ScannerElements") + "/" + wscn("ElementData");

// Looks for Subcode at any depth, so it does not depend on where the fault sits in the envelope. A
// reply that is no fault has no such node and cannot equal an expected subcode.
std::string fault_subcode(const HttpResponse& r) {
    return text_of(r, "//" + soap12("Subcode") + "/" + soap12("Value"));
}

// All tests of the suite share one service and one simulated scanner, so jobs, job ids and the
// current scenario carry over from test to test. A test must therefore take ids from replies
// instead of assuming them, and put the scenario back to "sheets=2\n" if it changed it.
class JobQueries : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the object is owned here and released in
    // TearDownTestSuite.
    static void SetUpTestSuite() { scanner_ = new ScannerService("sheets=2\n"); }
    static void TearDownTestSuite() { delete scanner_; }
    // A fatal failure in SetUp makes the framework skip the test body, so no test sends requests
    // to a service that did not come up.
    void SetUp() override { ASSERT_TRUE(scanner_->ok()); }
    int port() { return scanner_->service().port(); }
    static ScannerService* scanner_;
};
// Null until SetUpTestSuite has run, so nothing may use it during static initialization.
ScannerService* JobQueries::scanner_;

}  // namespace

TEST_F(JobQueries, ScannerElementsInRequestOrder) {
    // Three known names are mixed with two that are not supplied, at positions 2 and 4. The known
    // ones after them show that a refused name neither ends the reply nor shifts the later
    // entries.
    const HttpResponse r =
        scanner_elements(port(), {"wscn:ScannerConfiguration", "wscn:Bogus", "wscn:ScannerDescription",
                                  "xmlns:VendorSection", "wscn:DefaultScanTicket"});
    // Fatal, because the path checks below would only add misleading failures if the reply were a
    // fault.
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(text_of(r, "//" + wsa("Action")),
              "http://schemas.microsoft.com/windows/2006/08/wdp/scan/GetScannerElementsResponse");
    // Refused names are counted too: five names asked for, five entries returned.
    EXPECT_EQ(text_of(r, "count(" + kElement + ")"), "5");
    EXPECT_EQ(text_of(r, kElement + "[1]/@Name"), "wscn:ScannerConfiguration");
    EXPECT_EQ(text_of(r, kElement + "[1]/@Valid"), "true");
    // A name the service does not supply: no Name, Valid false, no content.
    EXPECT_EQ(text_of(r, "count(" + kElement + "[2]/@Name)"), "0");
    EXPECT_EQ(text_of(r, kElement + "[2]/@Valid"), "false");
    EXPECT_EQ(text_of(r, "count(" + kElement + "[2]/*)"), "0");
    EXPECT_EQ(text_of(r, "count(" + kElement + "[3]/" + wscn("ScannerDescription") + ")"), "1");
    // Unlike the unknown name at position 2, this one is refused but still echoed in the Name
    // attribute.
    EXPECT_EQ(text_of(r, kElement + "[4]/@Name"), "xmlns:VendorSection");
    EXPECT_EQ(text_of(r, kElement + "[4]/@Valid"), "false");
    EXPECT_EQ(text_of(r, "count(" + kElement + "[4]/*)"), "0");

    // Description: host name and model, the fixed information text.
    char host[64] = "";
    // The buffer starts zeroed and the call is given one byte less than its size, so the last byte
    // stays zero and the string is terminated even if the host name is cut off.
    gethostname(host, sizeof host - 1);
    const std::string d = kElement + "[3]/" + wscn("ScannerDescription") + "/";
    EXPECT_EQ(text_of(r, d + wscn("ScannerName")), std::string(host) + "(ZQ Corvane Pro T6300 kqd2)");
    EXPECT_EQ(text_of(r, d + wscn("ScannerInfo")), "This is a Web Service Scanner");
    // Counting separates a missing element from an empty one; both would read as empty text.
    EXPECT_EQ(text_of(r, "count(" + d + wscn("ScannerLocation") + ")"), "0");

    // Configuration: what a client reads to offer its choices.
    const std::string c = kElement + "[1]/" + wscn("ScannerConfiguration") + "/";
    const std::string ds = c + wscn("DeviceSettings") + "/";
    EXPECT_EQ(text_of(r, "count(" + ds + wscn("FormatsSupported") + "/" + wscn("FormatValue") + ")"), "2");
    EXPECT_EQ(text_of(r, ds + wscn("FormatsSupported") + "/" + wscn("FormatValue") + "[2]"),
              "tiff-single-uncompressed");
    EXPECT_EQ(text_of(r, ds + wscn("CompressionQualityFactorSupported") + "/" + wscn("MaxValue")), "100");
    EXPECT_EQ(text_of(r, ds + wscn("DocumentSizeAutoDetectSupported")), "false");
    // No Platen section at all: the configuration offers the feeder as the only one of the two
    // sources.
    EXPECT_EQ(text_of(r, "count(" + c + wscn("Platen") + ")"), "0");
    EXPECT_EQ(text_of(r, c + wscn("ADF") + "/" + wscn("ADFSupportsDuplex")), "true");
    // Both sides must report the same capabilities, so one set of expectations runs for each; the
    // trace names the side that failed.
    for (const char* side : {"ADFFront", "ADFBack"}) {
        SCOPED_TRACE(side);
        const std::string s = c + wscn("ADF") + "/" + wscn(side) + "/";
        EXPECT_EQ(text_of(r, s + wscn("ADFOpticalResolution") + "/" + wscn("Width")), "600");
        const std::string widths = s + wscn("ADFResolutions") + "/" + wscn("Widths") + "/" + wscn("Width");
        const std::string heights = s + wscn("ADFResolutions") + "/" + wscn("Heights") + "/" + wscn("Height");
        EXPECT_EQ(text_of(r, "count(" + widths + ")"), "4");
        EXPECT_EQ(text_of(r, "count(" + heights + ")"), "4");
        // Checks both ends of the list in one comparison: "150" from the first width joined to
        // "600" from the fourth gives "150600".
        EXPECT_EQ(text_of(r, widths + "[1]") + text_of(r, widths + "[4]"), "150600");
        EXPECT_EQ(text_of(r, s + wscn("ADFColor") + "/" + wscn("ColorEntry") + "[1]"), "Grayscale8");
        EXPECT_EQ(text_of(r, s + wscn("ADFColor") + "/" + wscn("ColorEntry") + "[2]"), "RGB24");
        EXPECT_EQ(text_of(r, s + wscn("ADFMinimumSize") + "/" + wscn("Width")), "3");
        EXPECT_EQ(text_of(r, s + wscn("ADFMaximumSize") + "/" + wscn("Width")), "8500");
        EXPECT_EQ(text_of(r, s + wscn("ADFMaximumSize") + "/" + wscn("Height")), "14000");
    }

    const std::string t = kElement + "[5]/" + wscn("DefaultScanTicket") + "/";
    EXPECT_EQ(text_of(r, t + wscn("JobDescription") + "/" + wscn("JobName")), "Default Job");
    EXPECT_EQ(text_of(r, t + wscn("DocumentParameters") + "/" + wscn("ImagesToTransfer")), "1");
    EXPECT_EQ(text_of(r, t + wscn("DocumentParameters") + "/" + wscn("MediaSides") + "/" +
                             wscn("MediaFront") + "/" + wscn("Resolution") + "/" + wscn("Width")),
              "300");

    // Without RequestedElements: a fault.
    const HttpResponse empty = soap_call(
        port(), scan_request("GetScannerElements", "<wscn:GetScannerElementsRequest/>"));
    // Only the error class is checked here, not a particular status or subcode.
    EXPECT_GE(empty.status, 400);
}

// Each row loads a scenario, asks for ScannerStatus once and compares state, reason and condition.
// The service must answer 200 in every row, including those where the scanner reports an error or
// is busy.
TEST_F(JobQueries, ScannerStatusMapsTheScannerCodesAndNeverWaits) {
    // An empty string in a row means that the matching element has no text in the reply, not that
    // the check is skipped.
    struct Case {
        const char* scenario;
        const char* state;
        const char* reason;  // "" none; else also the condition name
        const char* component;
        const char* severity;
    };
    // State and reason vary independently: 0x2002 and 0x2003 report a jam while the state stays
    // Idle, and 0x2001 and 0x200E share the reason InputTrayEmpty but differ in component and
    // severity. The autostart row expects an empty state, still within a normal reply.
    const Case cases[] = {
        {"sheets=2\n", "Idle", "", "", ""},
        {"feeder_error=0x2001\n", "Stopped", "InputTrayEmpty", "ADF", "Critical"},
        {"feeder_error=0x2002\n", "Idle", "MediaJam", "MediaPath", "Critical"},
        {"feeder_error=0x2003\n", "Idle", "MediaJam", "MediaPath", "Critical"},
        {"feeder_error=0x2004\n", "Stopped", "MultipleFeedError", "ADF", "Critical"},
        {"feeder_error=0x2009\n", "Stopped", "CoverOpen", "ADF", "Critical"},
        {"feeder_error=0x200E\n", "Stopped", "InputTrayEmpty", "MediaPath", "Warning"},
        {"autostart=1\n", "", "", "", ""},
        {"busy_ms=20000\n", "Processing", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Must come before the request, since the status reflects the scenario in force when it is
        // asked for.
        scanner_->sim().set_scenario(c.scenario);
        // The steady clock is unaffected by changes to the system time, so the measured duration
        // cannot jump.
        const auto t0 = std::chrono::steady_clock::now();
        const HttpResponse r = scanner_elements(port(), {"wscn:ScannerStatus"});
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - t0).count();
        ASSERT_EQ(r.status, 200) << r.body;
        // The last row has busy_ms=20000, ten times this limit, so a reply that waited for the
        // scanner would clearly exceed it even on a slow machine.
        EXPECT_LT(ms, 2000);  // a busy scanner is reported, not waited for
        const std::string s = kElement + "[1]/" + wscn("ScannerStatus") + "/";
        // The same value is expected in every row, so the field does not follow the real time. It
        // lies 1520845 seconds after the epoch: 17 days are 1468800, and 14:27:25 adds 52045.
        EXPECT_EQ(text_of(r, s + wscn("ScannerCurrentTime")), "1970-01-18T14:27:25Z");
        EXPECT_EQ(text_of(r, s + wscn("ScannerState")), c.state);
        EXPECT_EQ(text_of(r, s + wscn("ScannerStateReasons") + "/" + wscn("ScannerStateReason")), c.reason);
        const std::string dc = s + wscn("ActiveConditions") + "/" + wscn("DeviceCondition") + "/";
        // The first character of an empty reason is the terminating zero, which selects "0". The
        // count proves that no condition is listed, which the empty text checked next could not
        // show alone.
        EXPECT_EQ(text_of(r, "count(" + dc + wscn("Name") + ")"), c.reason[0] ? "1" : "0");
        EXPECT_EQ(text_of(r, dc + wscn("Name")), c.reason);
        EXPECT_EQ(text_of(r, dc + wscn("Component")), c.component);
        EXPECT_EQ(text_of(r, dc + wscn("Severity")), c.severity);
        EXPECT_EQ(text_of(r, "count(" + s + wscn("ConditionHistory") + ")"), "0");
    }
    // The scanner is shared, so the last row's busy scenario would otherwise reach the next test.
    scanner_->sim().set_scenario("sheets=2\n");
}

// Follows one job from creation through query and cancel, then adds a failed job and reads the
// history of both. The steps build on each other: later checks use the id of the first job and the
// states left by the earlier calls.
TEST_F(JobQueries, JobElementsHistoryActiveJobsAndCancel) {
    // A job with its own ticket values.
    const std::string params =
        "<wscn:Format>exif</wscn:Format><wscn:ImagesToTransfer>2</wscn:ImagesToTransfer>"
        "<wscn:InputSource>ADFDuplex</wscn:InputSource>"
        "<wscn:MediaSides><wscn:MediaFront><wscn:ColorProcessing>Grayscale8</wscn:ColorProcessing>"
        "<wscn:Resolution><wscn:Width>200</wscn:Width><wscn:Height>200</wscn:Height>"
        "</wscn:Resolution></wscn:MediaFront></wscn:MediaSides>";
    // The name is escaped here because it goes straight into the request. The checks below expect
    // "Q3 & report", so the service has to decode it on input and escape it again on output for
    // the reply to parse.
    HttpResponse r = soap_call(port(), create_scan_job_request("Q3 &amp; report", "alice", params));
    ASSERT_EQ(r.status, 200) << r.body;
    // The id is read from the reply, since earlier jobs of the shared service may already have
    // used the lower ones.
    const int id = std::stoi(text_of(r, "//" + wscn("JobId")));

    r = job_elements(port(), id, {"wscn:JobStatus", "wscn:ScanTicket", "wscn:Documents", "xmlns:VendorSection"});
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string e = body("GetJobElementsResponse") + "/" + wscn("JobElements") + "/" + wscn("ElementData");
    EXPECT_EQ(text_of(r, "count(" + e + ")"), "4");
    const std::string st = e + "[1]/" + wscn("JobStatus") + "/";
    EXPECT_EQ(text_of(r, st + wscn("JobId")), std::to_string(id));
    // No image has been retrieved yet, so the state is Pending although the reason already says
    // JobScanning.
    EXPECT_EQ(text_of(r, st + wscn("JobState")), "Pending");
    EXPECT_EQ(text_of(r, st + wscn("JobStateReasons") + "/" + wscn("JobStateReason")), "JobScanning");
    EXPECT_EQ(text_of(r, st + wscn("ScansCompleted")), "0");
    const std::string tk = e + "[2]/" + wscn("ScanTicket") + "/";
    EXPECT_EQ(text_of(r, tk + wscn("JobDescription") + "/" + wscn("JobName")), "Q3 & report");
    EXPECT_EQ(text_of(r, tk + wscn("JobDescription") + "/" + wscn("JobOriginatingUserName")), "alice");
    const std::string dp = tk + wscn("DocumentParameters") + "/";
    EXPECT_EQ(text_of(r, dp + wscn("InputSource")), "ADFDuplex");
    EXPECT_EQ(text_of(r, dp + wscn("MediaSides") + "/" + wscn("MediaFront") + "/" + wscn("ColorProcessing")),
              "Grayscale8");
    // Differs from the 300 of the default ticket, so this shows that the job's own values are
    // returned.
    EXPECT_EQ(text_of(r, dp + wscn("MediaSides") + "/" + wscn("MediaFront") + "/" + wscn("Resolution") +
                             "/" + wscn("Width")),
              "200");
    const std::string fp = e + "[3]/" + wscn("Documents") + "/" + wscn("DocumentFinalParameters") + "/";
    EXPECT_EQ(text_of(r, fp + wscn("ImagesToTransfer")), "2");
    // The params above set no input size; the width equals the feeder's maximum of 8500.
    EXPECT_EQ(text_of(r, fp + wscn("InputSize") + "/" + wscn("InputMediaSize") + "/" + wscn("Width")), "8500");
    // The document name ends in the format asked for in the ticket, here exif.
    EXPECT_EQ(text_of(r, e + "[3]/" + wscn("Documents") + "/" + wscn("Document") + "/" +
                             wscn("DocumentDescription") + "/" + wscn("DocumentName")),
              "WSD-ScanLogoTestImage1.exif");
    EXPECT_EQ(text_of(r, e + "[4]/@Name"), "xmlns:VendorSection");
    EXPECT_EQ(text_of(r, e + "[4]/@Valid"), "false");

    // The prepared job is the one active job.
    r = active_jobs(port());
    // Carries no index, so it serves for the count and, while exactly one job is active, for
    // reading that job's fields.
    const std::string a = body("GetActiveJobsResponse") + "/" + wscn("ActiveJobs") + "/" + wscn("JobSummary");
    EXPECT_EQ(text_of(r, "count(" + a + ")"), "1");
    EXPECT_EQ(text_of(r, a + "/" + wscn("JobId")), std::to_string(id));
    EXPECT_EQ(text_of(r, a + "/" + wscn("JobName")), "Q3 & report");
    EXPECT_EQ(text_of(r, a + "/" + wscn("JobState")), "Pending");

    // CancelJob of any other job is an unknown job and changes nothing.
    for (int other : {99, id == 10 ? 1 : id + 1, 0}) {
        SCOPED_TRACE(other);
        r = cancel_job(port(), other);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(fault_subcode(r), "wscn:ClientErrorJobIdNotFound");
    }
    // Asked again after the refused cancels, to show that the pending job survived them.
    r = active_jobs(port());
    EXPECT_EQ(text_of(r, "count(" + a + ")"), "1");

    r = cancel_job(port(), id);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(text_of(r, "count(" + body("CancelJobResponse") + ")"), "1");
    EXPECT_EQ(text_of(r, "//" + wsa("Action")),
              "http://schemas.microsoft.com/windows/2006/08/wdp/scan/CancelJobResponse");
    // JobStatus is again the first element asked for, so the path st built for the earlier reply
    // fits this one too. A cancelled job can still be queried, though it can no longer be
    // cancelled.
    r = job_elements(port(), id, {"wscn:JobStatus"});
    EXPECT_EQ(text_of(r, st + wscn("JobState")), "Canceled");
    EXPECT_EQ(text_of(r, st + wscn("JobStateReasons") + "/" + wscn("JobStateReason")), "JobCanceledAtDevice");
    // Cancelled once: a second cancel finds no job, and nothing is active any more.
    EXPECT_EQ(fault_subcode(cancel_job(port(), id)), "wscn:ClientErrorJobIdNotFound");
    EXPECT_EQ(text_of(active_jobs(port()), "count(" + a + ")"), "0");

    // A failed job: a ticket the scanner cannot scan takes an id and ends Aborted.
    r = soap_call(port(), create_scan_job_request("bad", "bob",
                                                  "<wscn:Format>jfif</wscn:Format><wscn:MediaSides>"
                                                  "<wscn:MediaFront><wscn:ColorProcessing>"
                                                  "BlackAndWhite1</wscn:ColorProcessing>"
                                                  "</wscn:MediaFront></wscn:MediaSides>"));
    EXPECT_GE(r.status, 400);
    // The refusal is not read for an id, so it is worked out from the numbering: one above the
    // previous job, or 1 after 10. This holds only if no other job is created in between.
    const int failed = id == 10 ? 1 : id + 1;
    EXPECT_EQ(text_of(job_elements(port(), failed, {"wscn:JobStatus"}), st + wscn("JobState")), "Aborted");
    EXPECT_EQ(fault_subcode(cancel_job(port(), failed)), "wscn:ClientErrorJobIdNotFound");

    // History: one summary per id up to the last job, in id order, with its state.
    r = job_history(port());
    const std::string h = body("GetJobHistoryResponse") + "/" + wscn("JobHistory") + "/" + wscn("JobSummary");
    // The number of summaries equals the last id: if the first job got 1, the failed one is 2 and
    // two summaries are expected.
    EXPECT_EQ(text_of(r, "count(" + h + ")"), std::to_string(failed));
    // The index is a position, not an id. The two agree because the history starts at id 1 and
    // leaves no gaps.
    EXPECT_EQ(text_of(r, h + "[" + std::to_string(id) + "]/" + wscn("JobState")), "Canceled");
    EXPECT_EQ(text_of(r, h + "[" + std::to_string(id) + "]/" + wscn("JobName")), "Q3 & report");
    EXPECT_EQ(text_of(r, h + "[" + std::to_string(failed) + "]/" + wscn("JobState")), "Aborted");
    EXPECT_EQ(text_of(r, h + "[" + std::to_string(failed) + "]/" + wscn("JobOriginatingUserName")), "bob");
    // Summaries carry the state but not its reasons; those are available through GetJobElements.
    EXPECT_EQ(text_of(r, "count(" + h + "/" + wscn("JobStateReasons") + ")"), "0");

    // A job id without a slot reads as empty.
    r = job_elements(port(), 42, {"wscn:JobStatus"});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(text_of(r, st + wscn("JobId")), "42");
    EXPECT_EQ(text_of(r, st + wscn("JobState")), "");
    EXPECT_EQ(text_of(r, st + wscn("ScansCompleted")), "0");
}

// The history after a completed, a cancelled and a failed scan, and no active job after them.
TEST_F(JobQueries, HistoryAfterCompletedCancelledAndFailedScans) {
    // Sends a new request on every call, so each check sees the job's state at that moment. The
    // argument what is a path relative to JobStatus and may have several steps.
    auto status_of = [&](int id, const std::string& what) {
        const HttpResponse r = job_elements(port(), id, {"wscn:JobStatus"});
        return text_of(r, body("GetJobElementsResponse") + "/" + wscn("JobElements") + "/" +
                              wscn("ElementData") + "/" + wscn("JobStatus") + "/" + what);
    };
    const std::string a = body("GetActiveJobsResponse") + "/" + wscn("ActiveJobs") + "/" + wscn("JobSummary");

    // Completed: one sheet, one side, then the feeder is empty.
    scanner_->sim().set_scenario("sheets=1\n");
    const Job done = create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(done.ok) << done.response.body;
    EXPECT_EQ(retrieve_image(port(), done.id, done.token).status, 200);
    // The second call is what ends the job: it finds no further sheet. The states below are read
    // only after it.
    EXPECT_EQ(retrieve_image(port(), done.id, done.token).fault_subcode,
              "wscn:ClientErrorNoImagesAvailable");
    EXPECT_EQ(status_of(done.id, wscn("JobState")), "Completed");
    EXPECT_EQ(status_of(done.id, wscn("JobStateReasons") + "/" + wscn("JobStateReason")),
              "JobCompletedSuccessfully");
    // Only the delivered image counts; the call that found the feeder empty adds nothing.
    EXPECT_EQ(status_of(done.id, wscn("ScansCompleted")), "1");
    EXPECT_EQ(text_of(active_jobs(port()), "count(" + a + ")"), "0");
    // A completed job is refused like an unknown one, even though its status can still be read.
    EXPECT_EQ(fault_subcode(cancel_job(port(), done.id)), "wscn:ClientErrorJobIdNotFound");

    // Cancelled while scanning: one side out, CancelJob, the next RetrieveImage gets the cancel.
    scanner_->sim().set_scenario("sheets=4\n");
    const Job cancelled = create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(cancelled.ok);
    // One image must be out before the cancel, so that the job is already scanning; three of the
    // four sheets are left.
    EXPECT_EQ(retrieve_image(port(), cancelled.id, cancelled.token).status, 200);
    HttpResponse act = active_jobs(port());
    EXPECT_EQ(text_of(act, "count(" + a + ")"), "1");
    // The first retrieved image moves the job from Pending to Processing, and it still counts as
    // active.
    EXPECT_EQ(text_of(act, a + "/" + wscn("JobState")), "Processing");
    EXPECT_EQ(text_of(act, a + "/" + wscn("ScansCompleted")), "1");
    EXPECT_EQ(cancel_job(port(), cancelled.id).status, 200);
    // Started after CancelJob has answered, so only the RetrieveImage that picks up the cancel is
    // timed.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(retrieve_image(port(), cancelled.id, cancelled.token).fault_subcode,
              "wscn:ClientErrorJobCancelled");
    // The scan stops at once, not after the block thread's 45 s wait for a block to be taken.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - t0).count(), 5000);
    EXPECT_EQ(status_of(cancelled.id, wscn("JobState")), "Canceled");
    EXPECT_EQ(status_of(cancelled.id, wscn("JobStateReasons") + "/" + wscn("JobStateReason")),
              "JobCanceledAtDevice");
    // The side delivered before the cancel stays counted.
    EXPECT_EQ(status_of(cancelled.id, wscn("ScansCompleted")), "1");

    // Cancelled before its scan started: the scan never starts.
    scanner_->sim().set_scenario("sheets=4\n");
    const Job unstarted = create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(unstarted.ok);
    EXPECT_EQ(cancel_job(port(), unstarted.id).status, 200);
    // The subcode is the same as for a job cancelled in mid-scan; the ScansCompleted value of 0 is
    // what shows that no side was scanned.
    EXPECT_EQ(retrieve_image(port(), unstarted.id, unstarted.token).fault_subcode,
              "wscn:ClientErrorJobCancelled");
    EXPECT_EQ(status_of(unstarted.id, wscn("ScansCompleted")), "0");

    // Failed: a jam on the first block.
    scanner_->sim().set_scenario("sheets=2\nfail_block=0\nfail_code=0x2002\n");
    const Job failed = create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(failed.ok);
    // Only the failure itself is checked; the job's state and reason below carry the detail.
    EXPECT_NE(retrieve_image(port(), failed.id, failed.token).status, 200);
    EXPECT_EQ(status_of(failed.id, wscn("JobState")), "Aborted");
    EXPECT_EQ(status_of(failed.id, wscn("JobStateReasons") + "/" + wscn("JobStateReason")),
              "ScannerStopped");
    EXPECT_EQ(text_of(active_jobs(port()), "count(" + a + ")"), "0");
    // Puts back the scenario that the suite starts with, for whichever test runs next on the
    // shared scanner.
    scanner_->sim().set_scenario("sheets=2\n");

    // Fetched once, after all four jobs have ended, so a later job must not have altered the entry
    // of an earlier one.
    const HttpResponse h = job_history(port());
    const std::string s = body("GetJobHistoryResponse") + "/" + wscn("JobHistory") + "/" + wscn("JobSummary");
    // make_pair turns each literal into a const char*, so all four pairs have one type despite the
    // different text lengths, as the braced list requires.
    for (const auto& want : {std::make_pair(done.id, "Completed"), std::make_pair(cancelled.id, "Canceled"),
                             std::make_pair(unstarted.id, "Canceled"), std::make_pair(failed.id, "Aborted")}) {
        SCOPED_TRACE(want.first);
        // Selects the summary by its JobId value and not by position, so the check does not depend
        // on where in the history the entry stands. The quotes make it a text comparison.
        const std::string at = s + "[" + wscn("JobId") + "='" + std::to_string(want.first) + "']/";
        EXPECT_EQ(text_of(h, at + wscn("JobState")), want.second);
    }
}
