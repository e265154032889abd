// A real WSD client against the service: sane-airscan's scanimage reads the scanner's elements
// (its options come from the configuration) and scans a page from the simulated feeder.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "scanner_service.hpp"

using namespace wsdscan_test;

namespace {

class SaneAirscan : public ::testing::Test {
protected:
    void SetUp() override {
        scanner_.reset(new ScannerService("sheets=1\n"));
        ASSERT_TRUE(scanner_->ok());
        sane_config_write(*scanner_);
    }
    // scanimage bounded in time: one that hangs (even on the stop signal) is killed and fails
    // the test with what it printed, well before the test's own time limit.
    std::string scanimage(const std::vector<std::string>& args) {
        kez::test::Process p(scanimage_options(*scanner_, args, scanner_->sim().root() + "/scanimage.log"));
        if (!p.wait_end(std::chrono::seconds(45))) {
            p.stop();
            ADD_FAILURE() << "scanimage did not finish within 45 s:\n" << p.log();
        }
        return p.log();
    }
    std::unique_ptr<ScannerService> scanner_;
};

}  // namespace

TEST_F(SaneAirscan, OptionsComeFromTheScannerConfiguration) {
    const std::string out = scanimage({"-A"});
    EXPECT_NE(out.find("--resolution 150|200|300|600dpi"), std::string::npos) << out;
    EXPECT_NE(out.find("--mode Color|Gray"), std::string::npos) << out;
    EXPECT_NE(out.find("--source ADF|ADF Duplex"), std::string::npos) << out;
    EXPECT_NE(out.find("-x 0..215.9mm"), std::string::npos) << out;  // 8500 thousandths
    EXPECT_NE(out.find("-y 0..355.6mm"), std::string::npos) << out;  // 14000 thousandths
}

TEST_F(SaneAirscan, ScansAPageFromTheFeeder) {
    const std::string file = scanner_->sim().root() + "/page.pnm";
    const std::string out =
        scanimage({"--source", "ADF", "--mode", "Gray", "--resolution", "150", "-x", "100", "-y", "100", "-o", file});
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string pnm = ss.str();
    ASSERT_GT(pnm.size(), 100u) << out;
    EXPECT_EQ(pnm.compare(0, 2, "P5"), 0) << out;  // grey
}
