// fwsend.exe run for real under Wine, as the Windows console program it is: its start-up, its
// imports, the command line, the user's language, the console output in the user's code page and
// the device search over \\.\usbscan<n>. Wine has no still-image USB device, so every run ends at
// the device search. Also the firmware images, read back from the .exe by icoutils' wrestool.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files.hpp"
#include "process.hpp"
#include "temp_root.hpp"

namespace {

using kez::test::Process;
using kez::test::ProcessOptions;
using kez::test::read_file;
using namespace std::chrono_literals;

// The first start in a new prefix builds it (registry, system directories, services): tens of
// seconds on a loaded machine. Later starts take about a second.
constexpr auto kPrefixBound = 300s;
constexpr auto kRunBound = 120s;

// The languages of the runs, as LANG: an English user and a Traditional Chinese (Taiwan) one.
const std::string kEnglish = "C.UTF-8";
const std::string kChinese = "zh_TW.UTF-8";

// The program writes stdout in text mode, as every Windows C runtime does.
std::string crlf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The text in the Big5 code page, converted by the C library, not by the program.
std::string big5(const std::string& utf8) {
    const iconv_t cd = iconv_open("BIG5", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "(no Big5 converter)";
    std::string in = utf8;
    std::string out(in.size() * 2, '\0');
    char* src = &in[0];
    char* dst = &out[0];
    std::size_t src_left = in.size();
    std::size_t dst_left = out.size();
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (r == std::size_t(-1)) return "(not convertible to Big5)";
    out.resize(out.size() - dst_left);
    return out;
}

// The bytes with line ends and everything outside printable ASCII escaped, for the log and for
// readable differences.
std::string escaped(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7f || c == '\\') {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// A Linux program with its output in the log.
ProcessOptions command(const std::string& program, std::vector<std::string> args,
                       const std::string& log) {
    ProcessOptions o;
    o.program = program;
    o.args = std::move(args);
    o.log = log;
    return o;
}

struct WineRun {
    bool ended = false;
    int exit_code = -1;
    std::string out;  // the program's standard output
    std::string err;  // Wine's own messages and the program's standard error
    std::string describe;
};

// One Wine prefix for every run of the program, made by the suite's first test and removed
// after its last.
class FwsendUnderWine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::string(FWSEND_WINE).empty()) {
            skip_ = "Wine is not installed (scripts/install-deps installs wine64)";
            return;
        }
        root_ = std::make_unique<kez::test::TempRoot>(
            std::initializer_list<const char*>{"/home", "/locale"}, "fwsend_wine");
        // A user of Traditional Chinese (Taiwan) has this locale; Wine takes the user's language
        // from it, so it is compiled here rather than expected on the machine.
        Process localedef(command("/usr/bin/localedef",
                                  {"-i", "zh_TW", "-f", "UTF-8", root_->at("/locale/zh_TW.UTF-8")},
                                  root_->at("/localedef.log")));
        if (!localedef.wait_end(kRunBound)) {
            fail_ = "localedef zh_TW.UTF-8 did not end within its bound: " + localedef.describe();
            return;
        }
        if (localedef.exit_code() != 0) {
            fail_ = "localedef zh_TW.UTF-8 (the locales package): " + localedef.describe() + "\n" +
                    localedef.log();
            return;
        }

        Process boot(options(FWSEND_WINE, {"wineboot", "-i"}, kEnglish, "/wineboot.log"));
        if (!boot.wait_end(kPrefixBound)) {
            fail_ = "wineboot did not make the prefix within " +
                    std::to_string(kPrefixBound.count()) + " s: " + boot.describe() + "\n" +
                    boot.log();
            return;
        }
        // wineboot is itself a Windows program: when it cannot run, Wine runs nothing here.
        if (boot.exit_code() != 0)
            skip_ = "Wine cannot start a program on this machine (wineboot -i: " + boot.describe() +
                    "):\n" + boot.log();
    }

    static void TearDownTestSuite() {
        if (root_ && !std::string(FWSEND_WINESERVER).empty()) {
            // The prefix's wineserver and its services go before their files do.
            Process kill(options(FWSEND_WINESERVER, {"-k"}, kEnglish, "/wineserver.log"));
            if (!kill.wait_end(kRunBound)) ADD_FAILURE() << "wineserver -k: " << kill.describe();
        }
        root_.reset();
    }

    void SetUp() override {
        if (!fail_.empty()) FAIL() << fail_;
        if (!skip_.empty()) GTEST_SKIP() << skip_;
    }

    // Wine's environment: the prefix and a home of the test's own, no display, no debug
    // channels, the language given, and no prompts to fetch the .NET and HTML engines (the
    // program needs neither) or menu entries written for the desktop.
    static ProcessOptions options(const std::string& program, std::vector<std::string> args,
                                  const std::string& lang, const std::string& log) {
        ProcessOptions o = command(program, std::move(args), root_->at(log));
        o.env = {{"WINEPREFIX", root_->at("/prefix")},
                 {"HOME", root_->at("/home")},
                 {"WINEDEBUG", "-all"},
                 {"WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe="},
                 {"LANG", lang}};
        // The locales compiled here; C.UTF-8 is the system's own.
        if (lang != kEnglish) o.env.emplace_back("LOCPATH", root_->at("/locale"));
        o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LC_CTYPE",
                       "LANGUAGE", "WINEARCH", "WINESERVER", "WINELOADER"};
        return o;
    }

    // Runs fwsend.exe with the arguments under the language; its standard error is kept apart
    // so that the output compared is the program's alone.
    static WineRun run(const std::vector<std::string>& args, const std::string& lang) {
        const std::string n = std::to_string(++runs_);
        const std::string err = root_->at("/run" + n + ".err");
        std::vector<std::string> wrapped = {"-c", "err=$1; shift; exec \"$@\" 2>\"$err\"", "sh",
                                            err, FWSEND_WINE, FWSEND_EXE};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        Process p(options("/bin/sh", wrapped, lang, "/run" + n + ".out"));
        WineRun r;
        r.ended = p.wait_end(kRunBound);
        if (!r.ended) p.stop();
        r.exit_code = p.exit_code();
        r.out = p.log();
        r.err = read_file(err);
        r.describe = "fwsend.exe";
        for (const auto& a : args) r.describe += " " + a;
        r.describe += " (LANG=" + lang + "): " +
                      (r.ended ? "exit status " + std::to_string(r.exit_code) : "did not end");
        std::printf("%s; output: %s\n", r.describe.c_str(), escaped(r.out).c_str());
        return r;
    }

    static std::unique_ptr<kez::test::TempRoot> root_;
    static std::string skip_;
    static std::string fail_;
    static int runs_;
};

std::unique_ptr<kez::test::TempRoot> FwsendUnderWine::root_;
std::string FwsendUnderWine::skip_;
std::string FwsendUnderWine::fail_;
int FwsendUnderWine::runs_ = 0;

const std::string kNotFound = "Device not found!!\nEnd program...\n";
const std::string kNotFoundChinese = "設備未找到!!\n結束 程序...\n";
const std::string kNoArgument = "Warning - no following argument!!\n";
const std::string kNoArgumentChinese = "警告 - no following argument!!\n";
const std::string kNoDescriptor = "Get device descriptor error!!\n";

// Without a scanner every run ends at the device search with message 3 and exit status 1 (the
// update failed); an option that lacks its number gets message 0 first and the run goes on.
// A still-image device name that Wine opens (a dosdevices link to /dev/null) but that answers
// no descriptor request shows that the search really opens \\.\usbscan<n>: message 1, and the
// search goes on to its end.
TEST_F(FwsendUnderWine, EndsAtTheDeviceSearchInTheUsersLanguage) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string lang;
        std::string output;  // each message is followed by "\n"
        int device = -1;     // n of a \\.\usbscan<n> that opens, or -1
    };
    const Case cases[] = {
        {"no scanner", {}, kEnglish, kNotFound + "\n"},
        {"-b without its number", {"-b"}, kEnglish, kNoArgument + "\n" + kNotFound + "\n"},
        {"-b with its number, other options ignored", {"-b", "7", "-a", "x", "/q"}, kEnglish,
         kNotFound + "\n"},
        {"Traditional Chinese user", {}, kChinese, big5(kNotFoundChinese + "\n")},
        {"Traditional Chinese user, -b without its number", {"-x", "-b"}, kChinese,
         big5(kNoArgumentChinese + "\n" + kNotFoundChinese + "\n")},
        {"a device without a descriptor", {}, kEnglish, kNoDescriptor + "\n" + kNotFound + "\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = root_->at("/prefix/dosdevices/usbscan" + std::to_string(c.device));
        if (c.device >= 0) {
            ASSERT_EQ(symlink("/dev/null", link.c_str()), 0) << link;
        }
        const WineRun r = run(c.args, c.lang);
        if (c.device >= 0) {
            ASSERT_EQ(unlink(link.c_str()), 0) << link;
        }
        ASSERT_TRUE(r.ended) << r.describe << " within " << kRunBound.count() << " s\nstderr:\n"
                             << r.err;
        EXPECT_EQ(r.exit_code, 1) << r.describe << "\nstderr:\n" << r.err;
        EXPECT_EQ(escaped(r.out), escaped(crlf(c.output))) << "stderr:\n" << r.err;
    }
}

// The resource directory as wrestool lists it: "--type='BINARY' --name=120 --language=1028
// [offset=0x... size=N]" per resource. Name/language -> size, of the BINARY ones.
std::map<std::string, unsigned long> binary_resources(const std::string& listing) {
    std::map<std::string, unsigned long> found;
    const std::regex line(
        R"(--type='BINARY' --name=(\S+) --language=(\d+) \[offset=0x[0-9a-f]+ size=(\d+)\])");
    std::istringstream in(listing);
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_search(text, m, line))
            found[m[1].str() + "/" + m[2].str()] = std::stoul(m[3].str());
    return found;
}

// The three firmware images are "BINARY" resources 120, 127 and 130 in Traditional Chinese
// (Taiwan, language 1028 = 0x0404), each the generated image byte for byte.
TEST(FwsendExeResources, TheThreeImagesAsWrestoolReadsThem) {
    ASSERT_FALSE(std::string(FWSEND_WRESTOOL).empty())
        << "wrestool not found (icoutils; scripts/install-deps installs it)";
    kez::test::TempRoot root({}, "fwsend_wrestool");
    Process list(command(FWSEND_WRESTOOL, {"-l", FWSEND_EXE}, root.at("/list")));
    ASSERT_TRUE(list.wait_end(kRunBound)) << list.describe();
    ASSERT_EQ(list.exit_code(), 0) << list.describe() << "\n" << list.log();
    const auto resources = binary_resources(list.log());
    EXPECT_EQ(resources.size(), 3u) << list.log();

    for (const char* id : {"120", "127", "130"}) {
        SCOPED_TRACE(std::string("resource ") + id);
        const std::string image =
            read_file(std::string(FWSEND_IMAGE_DIR) + "/fwimage_" + id + ".bin");
        ASSERT_GT(image.size(), 4u);
        ASSERT_EQ(image.substr(0, 4), "PNCP");
        const auto it = resources.find(std::string(id) + "/1028");
        ASSERT_NE(it, resources.end()) << list.log();
        EXPECT_EQ(it->second, image.size());

        Process extract(command(FWSEND_WRESTOOL,
                                {"-x", "--raw", "--type=BINARY", std::string("--name=") + id,
                                 "--language=1028", FWSEND_EXE},
                                root.at(std::string("/") + id + ".bin")));
        ASSERT_TRUE(extract.wait_end(kRunBound)) << extract.describe();
        ASSERT_EQ(extract.exit_code(), 0) << extract.describe();
        EXPECT_TRUE(extract.log() == image) << "the extracted resource differs from the image";
    }
}

}  // namespace
