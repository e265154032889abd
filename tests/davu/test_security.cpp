// The administrator password check of the handler library against the web server's password
// file, and Hex2Ascii, by direct calls in a root of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "admin_realm.h"
#include "davu_host_fixture.hpp"
#include "davuparser.h"
#include "temp_root.hpp"

namespace {

using kez::test::administrator_line;

// A root exported as KEZ_ROOT for the library's fixed paths while the test runs.
class PasswordFile : public ::testing::Test {
protected:
    void SetUp() override { setenv("KEZ_ROOT", root.path().c_str(), 1); }
    void TearDown() override { unsetenv("KEZ_ROOT"); }
    void write(const std::string &content) { root.write("/etc/user.txt", content); }
    kez::test::TempRoot root = kez::test::TempRoot({"/etc"}, "kez_password");
};

TEST_F(PasswordFile, CheckPasswordAndPresenceFollowTheFirstLine)
{
    const std::string line = administrator_line("s3cret:pw");
    ASSERT_FALSE(line.empty()) << "md5sum did not run";
    const std::string other_realm = "admin:Another realm:" + line.substr(line.rfind(':') + 1);
    std::string other_user = line;
    other_user.replace(0, 5, "guest");
    struct Case {
        const char *name;
        const char *file;  // nullptr: no file
        std::string content;
        const char *candidate;
        int check;
        int has_password;
    } cases[] = {
        {"missing file", nullptr, "", "s3cret:pw", 0, 0},
        {"empty file: no password set", "", "", "anything", 1, 0},
        {"wrong password", "x", line + "\n", "s3cret:pX", 0, 1},
        {"right password", "x", line + "\n", "s3cret:pw", 1, 1},
        {"right password, CRLF line end", "x", line + "\r\n", "s3cret:pw", 1, 1},
        {"right password, more lines after it", "x", line + "\nadmin:x:y\n", "s3cret:pw", 1, 1},
        {"empty candidate", "x", line + "\n", "", 0, 1},
        {"line of another realm", "x", other_realm + "\n", "s3cret:pw", 0, 1},
        {"line of another user", "x", other_user + "\n", "s3cret:pw", 0, 1},
        {"the digest line itself as candidate", "x", line + "\n", line.c_str(), 0, 1},
    };
    for (const Case &c : cases) {
        if (c.file)
            write(c.content);
        else
            std::remove(root.at("/etc/user.txt").c_str());
        EXPECT_EQ(DAVU_CheckPassword(c.candidate), c.check) << c.name;
        EXPECT_EQ(DAVU_AdminHasSetPassword(), c.has_password) << c.name;
    }
}

TEST_F(PasswordFile, TheCandidateIsNeverPrinted)
{
    const std::string candidate = "Cand1date-Never-Traced";
    write(administrator_line("other") + "\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(DAVU_CheckPassword(candidate.c_str()), 0);
    write(administrator_line(candidate) + "\n");
    EXPECT_EQ(DAVU_CheckPassword(candidate.c_str()), 1);
    write("");
    EXPECT_EQ(DAVU_CheckPassword(candidate.c_str()), 1);
    std::remove(root.at("/etc/user.txt").c_str());
    EXPECT_EQ(DAVU_CheckPassword(candidate.c_str()), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(candidate), std::string::npos) << out;
    EXPECT_NE(out.find("admin not set password"), std::string::npos) << out;
    EXPECT_NE(out.find("fail !"), std::string::npos) << out;
    EXPECT_TRUE(kez::test::files_holding(root.path(), candidate).empty());
}

TEST(Hex2Ascii, ConvertsPairsAndTellsWhetherAllArePrintable)
{
    struct Case {
        const char *hex;
        std::string text;
        int printable;
    } cases[] = {
        {"414243", "ABC", 1},
        {"41420a", std::string("AB\n"), 0},
        {"", "", 1},
        {"4142434", std::string("ABC\x04"), 0},  // an odd last digit alone
        {"7e20", "~ ", 1},
        {"7f41", std::string("\x7f" "A"), 0},  // goes on after a failure
    };
    for (const Case &c : cases) {
        char out[16];
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(Hex2Ascii(out, c.hex), c.printable) << c.hex;
        EXPECT_EQ(std::string(out), c.text) << c.hex;
    }
}

}  // namespace
