// sane-airscan's scanimage scanning from the service, configured by URL as a WSD device (no
// discovery): every side of the simulated feeder arrives as a page of the requested size, and
// an empty feeder, a jam and a cancel end the job with their fault, after which the next job
// scans normally.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "scanner_service.hpp"

using namespace wsdscan_test;

namespace {

const char* kScanimage = "/usr/bin/scanimage";

// Where sane-airscan cannot be installed there is nothing to run.
std::string sane_airscan_missing() {
    if (access(kScanimage, X_OK) != 0) return "scanimage (sane-utils) is not installed";
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/aarch64-linux-gnu/sane",
                            "/usr/lib/sane", "/usr/local/lib/sane"})
        if (access((std::string(dir) + "/libsane-airscan.so.1").c_str(), R_OK) == 0) return "";
    return "the sane-airscan backend is not installed";
}

struct Page {
    std::string magic;  // P6 colour, P5 grey
    int width = 0, height = 0;
    std::size_t bytes = 0;
};

// The header of a PNM page that scanimage wrote.
Page read_pnm(const std::string& file) {
    Page p;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, p.magic);
    while (std::getline(in, line) && !line.empty() && line[0] == '#') {
    }
    std::istringstream(line) >> p.width >> p.height;
    in.seekg(0, std::ios::end);
    p.bytes = std::size_t(in.tellg());
    return p;
}

class Scanimage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = sane_airscan_missing();
        if (!missing.empty()) GTEST_SKIP() << "sane-airscan cannot run here: " << missing;
        scanner_.reset(new ScannerService("sheets=1\n"));
        ASSERT_TRUE(scanner_->ok());
        sane_config_write(*scanner_);
    }
    void TearDown() override {
        if (HasFailure() && scanner_) fprintf(stderr, "%s\n", scanner_->service().log().c_str());
    }

    // Starts scanimage in batch mode into pages <root>/<tag>N.pnm; its output goes to <root>/<tag>.log.
    std::unique_ptr<kez::test::Process> scanimage_start(const std::string& tag, std::vector<std::string> args) {
        args.push_back("--batch=" + scanner_->sim().root() + "/" + tag + "%d.pnm");
        return std::unique_ptr<kez::test::Process>(new kez::test::Process(
            scanimage_options(*scanner_, args, scanner_->sim().root() + "/" + tag + ".log")));
    }

    // Waits for scanimage (at most a minute) and returns what it printed.
    std::string scanimage_finish(kez::test::Process& p) {
        if (!p.wait_end(std::chrono::seconds(60))) {
            p.stop();
            ADD_FAILURE() << "scanimage did not finish within 60 s";
        }
        return p.log();
    }

    std::vector<Page> pages(const std::string& tag) {
        std::vector<Page> out;
        for (int i = 1;; ++i) {
            const std::string f = scanner_->sim().root() + "/" + tag + std::to_string(i) + ".pnm";
            if (access(f.c_str(), R_OK) != 0) break;
            out.push_back(read_pnm(f));
        }
        return out;
    }

    std::unique_ptr<ScannerService> scanner_;
};

// Letter paper, so that the requested size is smaller than the feeder's largest.
const std::vector<std::string> kLetter = {"-x", "215.9", "-y", "279.4"};

std::vector<std::string> with_letter(std::vector<std::string> args) {
    args.insert(args.end(), kLetter.begin(), kLetter.end());
    return args;
}

TEST_F(Scanimage, EverySideArrivesAtTheRequestedSize) {
    const struct {
        const char* what;
        int sheets;
        std::vector<std::string> args;
        int pages;
        const char* magic;
        int width, height;
    } cases[] = {
        {"duplex colour 300 dpi, 2 sheets", 2,
         {"--source", "ADF Duplex", "--mode", "Color", "--resolution", "300"}, 4, "P6", 2550, 3300},
        {"simplex grey 300 dpi, 2 sheets", 2,
         {"--source", "ADF", "--mode", "Gray", "--resolution", "300"}, 2, "P5", 2550, 3300},
        {"simplex colour 600 dpi", 1, {"--source", "ADF", "--mode", "Color", "--resolution", "600"},
         1, "P6", 5100, 6600},
        {"duplex grey 600 dpi", 1,
         {"--source", "ADF Duplex", "--mode", "Gray", "--resolution", "600"}, 2, "P5", 5100, 6600},
    };
    int n = 0;
    for (const auto& t : cases) {
        scanner_->sim().set_scenario("sheets=" + std::to_string(t.sheets) + "\n");
        const std::string tag = "ok" + std::to_string(++n) + "-";
        const std::string out = scanimage_finish(*scanimage_start(tag, with_letter(t.args)));
        const std::vector<Page> got = pages(tag);
        ASSERT_EQ(int(got.size()), t.pages) << t.what << "\n" << out;
        for (const Page& p : got) {
            EXPECT_EQ(p.magic, t.magic) << t.what;
            EXPECT_EQ(p.width, t.width) << t.what;
            EXPECT_EQ(p.height, t.height) << t.what;
        }
        // The batch ends because the feeder is empty, not on an error.
        EXPECT_NE(out.find("Document feeder out of documents"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error during device I/O"), std::string::npos) << out;
    }
}

TEST_F(Scanimage, EmptyFeederJamAndCancelEndTheJobAndTheNextJobWorks) {
    const struct {
        const char* what;
        std::string scenario;
        bool cancel;          // interrupt scanimage while its RetrieveImage waits for the first side
        const char* message;  // what scanimage reports
    } cases[] = {
        {"empty feeder", "sheets=0\n", false, "Document feeder out of documents"},
        {"jam", "sheets=2\nfeeder_error=0x2002\n", false, "Document feeder jammed"},
        // The first block takes long enough for the cancel to come while RetrieveImage waits.
        {"cancel", "sheets=3\nbank=65536\nblock_delay_ms=2000\n", true, "Operation was canceled"},
    };
    int n = 0;
    for (const auto& t : cases) {
        scanner_->sim().set_scenario(t.scenario);
        const std::string tag = "fault" + std::to_string(++n) + "-";
        // The service's log holds the earlier cases too: what this case waits for is counted.
        const Service& service = scanner_->service();
        const int retrieves = log_count(service, "__wscn__RetrieveImage Start");
        const int scans_ended = log_count(service, "scan_thread_blockmode==> END");
        const auto scan = scanimage_start(tag, with_letter({"--source", "ADF", "--resolution", "300"}));
        if (t.cancel) {
            // scanimage cancels the job on SIGINT: the service gets CancelJob and answers the
            // waiting RetrieveImage with the cancel fault.
            ASSERT_TRUE(wait_until([&] { return log_count(service, "__wscn__RetrieveImage Start") > retrieves; }))
                << "scanimage never asked for the side\n" << service.log();
            scan->signal(SIGINT);
        }
        const std::string out = scanimage_finish(*scan);
        EXPECT_NE(out.find(t.message), std::string::npos) << t.what << "\n" << out;
        EXPECT_TRUE(pages(tag).empty()) << t.what;
        if (t.cancel) {
            EXPECT_NE(scanner_->service().log().find("__wscn__CancelJob Start"), std::string::npos);
            EXPECT_NE(out.find("ClientErrorJobCancelled"), std::string::npos) << out;
            // The cancelled scan stops at the block thread's next round; until then the
            // service takes no new job.
            ASSERT_TRUE(wait_until([&] { return log_count(service, "scan_thread_blockmode==> END") > scans_ended; }))
                << "the cancelled scan did not stop\n" << service.log();
        }

        // The next job scans its sheet.
        scanner_->sim().set_scenario("sheets=1\n");
        const std::string next = "next" + std::to_string(n) + "-";
        const std::string out2 =
            scanimage_finish(*scanimage_start(next, with_letter({"--source", "ADF"})));
        EXPECT_EQ(pages(next).size(), 1u) << t.what << ": next job\n" << out2
                                          << scanner_->service().log().substr(
                                                 scanner_->service().log().size() > 6000
                                                     ? scanner_->service().log().size() - 6000
                                                     : 0);
    }
}

}  // namespace
