// sane-airscan's scanimage scanning from the service, configured by URL as a WSD device (no
// discovery): every side of the simulated feeder arrives as a page of the requested size, and
// an empty feeder, a jam and a cancel end the job with their fault, after which the next job
// scans normally.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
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
        conf_ = sane_config_write(*scanner_);
    }
    void TearDown() override {
        if (HasFailure() && scanner_) fprintf(stderr, "%s\n", scanner_->service().log().c_str());
    }

    // Starts scanimage in batch mode into pages out/<tag>N.pnm; its output goes to out/<tag>.log.
    pid_t scanimage_start(const std::string& tag, const std::vector<std::string>& args) {
        const std::string log = scanner_->sim().root() + "/" + tag + ".log";
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            setenv("SANE_CONFIG_DIR", conf_.c_str(), 1);
            setenv("SANE_DEBUG_AIRSCAN", "1", 1);  // the log then shows the faults
            std::vector<std::string> all = {kScanimage, "-d", "airscan:w0:Kez"};
            all.insert(all.end(), args.begin(), args.end());
            all.push_back("--batch=" + scanner_->sim().root() + "/" + tag + "%d.pnm");
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(kScanimage, argv.data());
            _exit(127);
        }
        return pid;
    }

    // Waits for scanimage (at most a minute) and returns what it printed.
    std::string scanimage_finish(pid_t pid, const std::string& tag) {
        for (int i = 0; i < 600; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            usleep(100000);
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            ADD_FAILURE() << "scanimage did not finish";
        }
        std::ifstream in(scanner_->sim().root() + "/" + tag + ".log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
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
    std::string conf_;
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
        const std::string out = scanimage_finish(scanimage_start(tag, with_letter(t.args)), tag);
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
        bool cancel;          // interrupt scanimage once the first side is on its way
        const char* message;  // what scanimage reports
    } cases[] = {
        {"empty feeder", "sheets=0\n", false, "Document feeder out of documents"},
        {"jam", "sheets=2\nfeeder_error=0x2002\n", false, "Document feeder jammed"},
        {"cancel", "sheets=3\nbank=65536\nblock_delay_ms=300\n", true, "Operation was canceled"},
    };
    int n = 0;
    for (const auto& t : cases) {
        scanner_->sim().set_scenario(t.scenario);
        const std::string tag = "fault" + std::to_string(++n) + "-";
        const pid_t pid = scanimage_start(tag, with_letter({"--source", "ADF", "--resolution", "300"}));
        if (t.cancel) {
            // scanimage cancels the job on SIGINT: the service gets CancelJob.
            for (int i = 0; i < 100 && scanner_->service().log().find("RetrieveImage Start") ==
                                           std::string::npos;
                 ++i)
                usleep(50000);
            usleep(300000);
            kill(pid, SIGINT);
        }
        const std::string out = scanimage_finish(pid, tag);
        EXPECT_NE(out.find(t.message), std::string::npos) << t.what << "\n" << out;
        EXPECT_TRUE(pages(tag).empty()) << t.what;
        if (t.cancel) {
            EXPECT_NE(scanner_->service().log().find("__wscn__CancelJob Start"), std::string::npos);
            EXPECT_NE(out.find("ClientErrorJobCancelled"), std::string::npos) << out;
            // The cancelled scan stops at the block thread's next round; until then the
            // service takes no new job.
            for (int i = 0; i < 50 && scanner_->service().log().find("scan_thread_blockmode==> END") ==
                                          std::string::npos;
                 ++i)
                usleep(100000);
        }

        // The next job scans its sheet.
        scanner_->sim().set_scenario("sheets=1\n");
        const std::string next = "next" + std::to_string(n) + "-";
        const std::string out2 =
            scanimage_finish(scanimage_start(next, with_letter({"--source", "ADF"})), next);
        EXPECT_EQ(pages(next).size(), 1u) << t.what << ": next job\n" << out2
                                          << scanner_->service().log().substr(
                                                 scanner_->service().log().size() > 6000
                                                     ? scanner_->service().log().size() - 6000
                                                     : 0);
    }
}

}  // namespace
