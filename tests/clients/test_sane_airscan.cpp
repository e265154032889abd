// sane-airscan's scanimage scanning the whole simulated scanner over WSD and eSCL, as a user does:
// the pages come in paper order (read from the pages' own labels), a jam in the middle of a scan
// is named a jam, scans go on after the device program restarts, and a WSD scan while an eSCL job
// holds the scanner ends "Device busy".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_device.hpp"
#include "http.hpp"
#include "page_label.hpp"

using namespace clients_test;

namespace {

class SaneAirscan : public ::testing::TestWithParam<Protocol> {
protected:
    void SetUp() override {
        if (!have_sane_airscan()) GTEST_SKIP() << "scanimage or sane-airscan is not installed";
    }
};

std::string protocol_test_name(const ::testing::TestParamInfo<Protocol>& i) {
    return protocol_name(i.param);
}

// The labels of the pages, in order; an unreadable page reads {0, 0}.
std::vector<PageLabel> labels_of(const ScanRun& run, int sheets) {
    std::vector<PageLabel> labels;
    for (const auto& page : run.pages) labels.push_back(page_label_read(page, sheets));
    return labels;
}

// A grey scan of the whole default area at a resolution both services offer.
std::vector<std::string> grey_scan(const std::string& source) {
    return {"--source", source, "--mode", "Gray", "--resolution", "150"};
}

TEST_P(SaneAirscan, PagesComeInPaperOrder) {
    // Sheets go in face down: the single-sided source reads each front, duplex each front and
    // then its back.
    const struct {
        const char* source;
        std::vector<PageLabel> pages;
    } cases[] = {
        {"ADF Duplex", {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {"ADF", {{1, 1}, {2, 1}}},
    };
    ClientDevice device("sheets=2\n");
    ASSERT_TRUE(device.ok()) << device.why();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const ScanRun run = scanimage(device, GetParam(), grey_scan(c.source));
        EXPECT_EQ(labels_of(run, 2), c.pages) << run.output << device.logs();
        EXPECT_NE(run.output.find("Document feeder out of documents"), std::string::npos)
            << run.output;
    }
}

TEST_P(SaneAirscan, JamInTheMiddleOfAScanIsReportedAsAJam) {
    // The second side (the back of the first sheet) jams; the front before it is kept.
    const std::string jam = "sheets=3\nfail_block=1\nfail_code=0x2002\n";
    ClientDevice device(jam);
    ASSERT_TRUE(device.ok()) << device.why();
    const ScanRun run = scanimage(device, GetParam(), grey_scan("ADF Duplex"));
    EXPECT_NE(run.output.find("Document feeder jammed"), std::string::npos)
        << run.output << device.logs();
    EXPECT_EQ(labels_of(run, 3), (std::vector<PageLabel>{{1, 1}})) << run.output;

    // Once the feeder is cleared, the next scan runs.
    device.sim().set_scenario("sheets=1\n");
    const ScanRun next = scanimage(device, GetParam(), grey_scan("ADF"));
    EXPECT_EQ(labels_of(next, 1), (std::vector<PageLabel>{{1, 1}})) << next.output << device.logs();
}

TEST_P(SaneAirscan, ScansGoOnAfterTheDeviceProgramRestarts) {
    ClientDevice device("sheets=1\n");
    ASSERT_TRUE(device.ok()) << device.why();
    const ScanRun before = scanimage(device, GetParam(), grey_scan("ADF"));
    ASSERT_EQ(labels_of(before, 1), (std::vector<PageLabel>{{1, 1}})) << before.output << device.logs();
    // The main device program restarts under the running services, which are not restarted.
    ASSERT_TRUE(device.restart_device("sheets=2\n")) << device.logs();
    const ScanRun after = scanimage(device, GetParam(), grey_scan("ADF"));
    EXPECT_EQ(labels_of(after, 2), (std::vector<PageLabel>{{1, 1}, {2, 1}})) << after.output << device.logs();
}

INSTANTIATE_TEST_SUITE_P(Protocols, SaneAirscan, ::testing::Values(Protocol::wsd, Protocol::escl),
                         protocol_test_name);

// A duplex feeder job as eSCL clients post it (sizes in 1/300 inch).
const char kEsclFeederJob[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<scan:ScanSettings xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
    "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:Version>2.63</pwg:Version>"
    "<pwg:ScanRegions><pwg:ScanRegion><pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches"
    "</pwg:ContentRegionUnits><pwg:XOffset>0</pwg:XOffset><pwg:YOffset>0</pwg:YOffset>"
    "<pwg:Width>2550</pwg:Width><pwg:Height>4200</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>"
    "<pwg:InputSource>Feeder</pwg:InputSource><scan:ColorMode>Grayscale8</scan:ColorMode>"
    "<pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat><scan:XResolution>100</scan:XResolution>"
    "<scan:YResolution>100</scan:YResolution><scan:Duplex>true</scan:Duplex></scan:ScanSettings>";

TEST(SaneAirscanBusy, WsdScanWhileAnEsclJobHoldsTheScannerEndsDeviceBusy) {
    if (!have_sane_airscan()) GTEST_SKIP() << "scanimage or sane-airscan is not installed";
    ClientDevice device("sheets=3\n");
    ASSERT_TRUE(device.ok()) << device.why();
    // Another client's eSCL job that nobody reads: its scan holds the scanner.
    const kez::test::HttpResponse job = kez::test::http_request(
        device.escl_port(), "POST", "/eSCL/ScanJobs", kEsclFeederJob, "Content-Type: text/xml\r\n");
    ASSERT_EQ(job.status, 201) << job.raw_head << device.logs();

    // The WS-Scan service waits its bounded time for the scanner, then answers the fault that
    // the client names a busy device (not an I/O error).
    const ScanRun run = scanimage(device, Protocol::wsd, grey_scan("ADF"));
    EXPECT_NE(run.output.find("Device busy"), std::string::npos) << run.output << device.logs();
    EXPECT_NE(run.exit_code, 0) << run.output;
}

}  // namespace
