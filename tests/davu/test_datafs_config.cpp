// The editors of the /datafs configuration files by direct calls in a root of their own: row
// edits, appends, the 50-row bound and deletes; the default and record files; a rewrite that
// fails part-way; two processes adding rows at once; passwords and PINs never in clear.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datafs_config.h"
#include "davu_host_fixture.hpp"
#include "files.hpp"
#include "temp_root.hpp"
#include "xpath.hpp"

namespace {

// Zeroing first means a text shorter than the field ends in null bytes. A text of N or more
// characters is cut to N and leaves no terminator, so 256 characters in a 256-byte field fill it
// to its last byte. That is a record the editors must read by field size and not by strlen.
template <size_t N>
void put(char (&field)[N], const std::string &text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// An empty row asks the editors to append. A number asks for an edit of that row if the file has
// it; a number the file lacks, such as "9" after one row, is appended under the next free number.
AddressBookRecord address(const std::string &row, const std::string &email)
{
    AddressBookRecord r;
    put(r.Row, row);
    put(r.EmailAddress, email);
    return r;
}

// A child process that runs fn and exits with 0 when it returned expected.
int in_child(const std::function<int()> &fn, int expected, rlim_t file_size_limit = RLIM_INFINITY)
{
    // The work runs in a child because a lowered file size limit and an ignored signal belong to
    // the whole process. An ordinary process cannot raise its hard limit again, so the later tests
    // would inherit it.
    pid_t child = fork();
    if (child == 0) {
        if (file_size_limit != RLIM_INFINITY) {
            // By default SIGXFSZ kills a process that writes past its limit. When it is ignored,
            // the write fails with EFBIG instead, and fn gets the chance to return its error code.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {file_size_limit, file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // _exit ends the child without running exit handlers or flushing stdio buffers copied from
        // the parent. Returning from here would let the child go on with the remaining tests as a
        // second test run.
        _exit(fn() == expected ? 0 : 1);
    }
    // 0 means fn returned expected and 1 that it returned something else. A child killed by a
    // signal gives 128 plus its number, for example 139 for signal 11, and -1 means it could not
    // be started or waited for. A crash is therefore never taken for the expected result.
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty /datafs
// in its own temporary root. The editors find that root through KEZ_ROOT, which forked children
// inherit, while the helpers read the files directly and so check what is really on disk.
class DatafsFiles : public ::testing::Test {
protected:
    // The last argument replaces a KEZ_ROOT already set in the environment, which would otherwise
    // send the edits to another tree.
    void SetUp() override { setenv("KEZ_ROOT", root.path().c_str(), 1); }
    void TearDown() override { unsetenv("KEZ_ROOT"); }
    std::string file(const char *name) const { return kez::test::read_file(root.at(std::string("/datafs/") + name)); }
    std::unique_ptr<kez::test::XmlDoc> parsed(const char *name) const
    {
        return std::make_unique<kez::test::XmlDoc>(file(name));
    }
    // Row and value of every Host row, as "row=value".
    std::vector<std::string> rows(const char *name, const char *value_element) const
    {
        auto doc = parsed(name);
        // ASSERT macros cannot be used in a function that returns a value, so a malformed file is
        // reported here and the function carries on.
        EXPECT_TRUE(doc->ok()) << doc->error() << file(name);
        std::vector<std::string> out;
        const int n = doc->count("/*/Host");
        // XPath positions start at 1, so the loop runs from 1 to n inclusive.
        for (int i = 1; i <= n; ++i) {
            const std::string host = "/*/Host[" + std::to_string(i) + "]/";
            out.push_back(doc->text(host + "Row") + "=" + doc->text(host + value_element));
        }
        return out;
    }
    // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the
    // file type. A missing file gives -1, which no comparison with 0600 can accept.
    int mode_of(const char *name) const
    {
        struct stat st;
        return stat(root.at(std::string("/datafs/") + name).c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    // A refusal gets a text of its own, so it cannot be confused with a stored value that reveals
    // as the empty string.
    std::string reveal(const std::string &stored) const
    {
        char clear[256] = "";
        return netcore_reveal_secret(stored.c_str(), clear, sizeof clear) == 0 ? clear : "<refused>";
    }
    kez::test::TempRoot root = kez::test::TempRoot({"/datafs"}, "kez_datafs");
};

using Rows = std::vector<std::string>;

// The steps share one file and run in order, each starting from the rows the one before left, so
// moving or removing a step changes what later steps must expect.
TEST_F(DatafsFiles, AddressRowsAreEditedAppendedBoundedAndDeleted)
{
    AddressBookRecord a = address("1", "a@x");
    EXPECT_EQ(Add_AddressBook_xml(&a), -1) << "no file yet";
    // The default writers report success with a positive number, whereas the row editors return 0.
    // The two kinds of result cannot be checked alike.
    ASSERT_GT(Save_AddressBook_xml_Default(), 0);
    EXPECT_EQ(rows("AddressBook.xml", "EmailAddress"), Rows{});
    struct Step {
        const char *name;
        std::function<int()> edit;
        int rc;
        Rows after;
    } steps[] = {
        {"append to an empty file", [] { auto r = address("", "a@x"); return update_AddressBook(&r); }, 0, {"1=a@x"}},
        {"append: the record's row is not kept",
         [] { auto r = address("9", "b@x"); return Add_AddressBook_xml(&r); }, 0, {"1=a@x", "2=b@x"}},
        {"append", [] { auto r = address("", "c@x"); return Add_AddressBook_xml(&r); }, 0, {"1=a@x", "2=b@x", "3=c@x"}},
        {"edit row 2 keeps the count",
         [] { auto r = address("2", "B@x"); return Add_AddressBook_xml(&r); }, 0, {"1=a@x", "2=B@x", "3=c@x"}},
        {"delete row 2 of 3", [] { return Del_AddressBook_xml("2"); }, 0, {"1=a@x", "2=c@x"}},
        {"delete a row that is not there", [] { return Del_AddressBook_xml("7"); }, 0, {"1=a@x", "2=c@x"}},
        {"delete row 1", [] { return Del_AddressBook_xml("1"); }, 0, {"1=c@x"}},
    };
    // Rows are numbered by position, so a delete closes the gap: without row 2, c@x moves from 3
    // to 2, and without row 1 it moves on to 1. Deleting row 7 changes nothing and still returns
    // 0.
    for (const Step &s : steps) {
        EXPECT_EQ(s.edit(), s.rc) << s.name;
        EXPECT_EQ(rows("AddressBook.xml", "EmailAddress"), s.after) << s.name;
    }
    // A missing file is an error even for a delete, unlike a missing row in a file that exists.
    EXPECT_EQ(Del_SMB_xml("1"), -1) << "no Smb.xml";
}

TEST_F(DatafsFiles, TheFiftyFirstRowIsRefusedAndNothingWritten)
{
    ASSERT_GT(Save_SMB_xml_Default(), 0);
    for (int i = 1; i <= 50; ++i)
        ASSERT_EQ(Add_SMB_xml("", ("folder" + std::to_string(i)).c_str(), "//h/s", "u", "", ""), 0) << i;
    // The whole text is kept so that the refused append can be compared byte for byte, not just by
    // its row count.
    const std::string full = file("Smb.xml");
    // A full file gives -2, which callers can tell from the -1 of a missing file.
    EXPECT_EQ(Add_SMB_xml("", "folder51", "//h/s", "u", "", ""), -2);
    EXPECT_EQ(file("Smb.xml"), full);
    // The bound applies to appends. Row 50 exists, so writing to it leaves the count at 50 and is
    // accepted.
    EXPECT_EQ(Add_SMB_xml("50", "renamed", "//h/s", "u", "", ""), 0) << "an edit of a full file";
    auto doc = parsed("Smb.xml");
    EXPECT_EQ(doc->count("/netShareFolder/Host"), 50);
    EXPECT_EQ(doc->text("/netShareFolder/Host[50]/DisplayName"), "renamed");
    EXPECT_EQ(doc->text("/netShareFolder/Host[50]/PIN"), "NULL") << "an empty PIN";
}

TEST_F(DatafsFiles, DefaultFiles)
{
    // Element names, values and their order are all compared, so a renamed, moved or added default
    // needs a change here too. An empty list stands for a root without children, the starting
    // point for files that hold rows.
    struct Case {
        const char *file;
        int (*write)(void);
        const char *root;
        Rows elements;  // "name=value" in document order
    } cases[] = {
        {"ScanSettings.xml", Save_ScanSetting_xml_Default, "netScanSetting",
         {"EnableNetworkFolder=ON", "EnableEmail=ON", "FolderPrefix=scan", "FolderFileType=Scan_PDF",
          "FolderResolution=DPI_200", "FolderColor=SCAN_COLOR", "FolderStraightenContent=ON",
          "FolderDeleteBlankPage=OFF", "FolderMisfeedDetection=ON", "FolderCombineDocument=ON",
          "EmailSubject=TlVMTA==", "EmailBodyText=TlVMTA==", "EmailPrefix=scan", "EmaiFileType=Scan_PDF",
          "EmaiResolution=DPI_200", "EmaiColor=SCAN_COLOR", "EmaiStraightenContent=ON", "EmaiDeleteBlankPage=OFF",
          "EmaiMisfeedDetection=ON", "EmaiCombineDocument=ON"}},
        {"Advanced_setting.xml", Save_Advanced_xml_Default, "Advanced",
         {"IPv4=Enable", "IPv6=Enable", "DHCP=Enable", "DHCPv6=Enable", "Bonjour=Enable", "WS-Discovery=Enable",
          "WS-Scan=Enable", "Telnet=Enable"}},
        {"ESMTP.xml", Save_ESMTP_xml_Default, "netESMTP",
         {"EmailAddress=", "ServerName=", "ServerPort=", "Security=ON", "UserName=", "Password="}},
        {"NTPSetting.xml", Save_NTPServer_xml_Default, "netNTPSetting", {"NTP_Flag=Disable", "NTPServer="}},
        {"SecurityAdmin.xml", Save_SecurityAdmin_xml_Default, "netSecuritySetting", {}},
        {"Smb.xml", Save_SMB_xml_Default, "netShareFolder", {}},
        {"AddressBook.xml", Save_AddressBook_xml_Default, "netAddressBook", {}},
    };
    for (const Case &c : cases) {
        EXPECT_GT(c.write(), 0) << c.file;
        // rfind with position 0 looks for a match at the very start, so 0 means the file begins
        // with this header line.
        EXPECT_EQ(file(c.file).rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u) << file(c.file);
        auto doc = parsed(c.file);
        ASSERT_TRUE(doc->ok()) << c.file << doc->error();
        EXPECT_EQ(doc->count(std::string("/") + c.root), 1) << c.file;
        Rows got;
        const int n = doc->count("/*/*");
        for (int i = 1; i <= n; ++i) {
            // The elements are walked by position and their names asked of XPath, which catches an
            // unexpected element that a lookup by name would miss.
            const std::string e = "/*/*[" + std::to_string(i) + "]";
            got.push_back(doc->text("name(" + e + ")") + "=" + doc->text(e));
        }
        EXPECT_EQ(got, c.elements) << c.file;
    }
    // The three files whose records carry passwords or PINs must be readable and writable by their
    // owner alone, from the first default write on.
    EXPECT_EQ(mode_of("Smb.xml"), 0600);
    EXPECT_EQ(mode_of("ESMTP.xml"), 0600);
    EXPECT_EQ(mode_of("SecurityAdmin.xml"), 0600);
}

TEST_F(DatafsFiles, RecordFilesHoldTheRecordsTexts)
{
    AdvancedRecord adv{};
    const char *switches[] = {"Enable", "Disable", "Enable", "Disable", "Enable", "Disable", "Enable", "Disable"};
    // The record is filled by offset: eight switches of 10 bytes each, back to back. Index 6 lands
    // at byte 60 and is read back as WS-Scan, "Enable"; index 7 lands at byte 70 and is Telnet,
    // "Disable". Alternating values make a shift by one field visible. "Disable" needs 8 bytes
    // with its terminator, so it fits.
    for (int i = 0; i < 8; ++i)
        std::strcpy(reinterpret_cast<char *>(&adv) + 10 * i, switches[i]);
    ASSERT_EQ(update_Advanced(&adv), 0);
    auto doc = parsed("Advanced_setting.xml");
    EXPECT_EQ(doc->count("/Advanced/*"), 8);
    EXPECT_EQ(doc->text("/Advanced/WS-Scan"), "Enable");
    EXPECT_EQ(doc->text("/Advanced/Telnet"), "Disable");
    EXPECT_EQ(doc->text("name(/Advanced/*[6])"), "WS-Discovery");

    NTPServerRecord ntp{};
    put(ntp.NTP_Flag, "Enable");
    put(ntp.NTPServer, std::string(256, 'n'));  // fills its field: taken to the field's end
    ASSERT_EQ(update_NTPServer(&ntp), 0);
    // Exactly 256 characters must come back: fewer would mean a lost last character, more that the
    // read ran past the field.
    EXPECT_EQ(parsed("NTPSetting.xml")->text("/netNTPSetting/NTPServer"), std::string(256, 'n'));

    ScanSettingRecord scan{};
    // The ampersand and angle brackets must be escaped on writing, or the file would not parse.
    // The parser undoes the escape, so the original text is expected back.
    put(scan.EmailBodyText, "Line one & <two>");
    put(scan.EmaiColor, "SCAN_GRAY");
    ASSERT_EQ(update_ScanSetting(&scan), 0);
    doc = parsed("ScanSettings.xml");
    // Two fields are set, yet all 20 elements are written: an empty field still gets its element.
    EXPECT_EQ(doc->count("/netScanSetting/*"), 20);
    EXPECT_EQ(doc->text("/netScanSetting/EmailBodyText"), "Line one & <two>");
    EXPECT_EQ(doc->text("/netScanSetting/EmaiColor"), "SCAN_GRAY");

    ESMTPRecord mail{};
    put(mail.EmailAddress, "scanner@x");
    ASSERT_EQ(Add_ESMTP_xml(&mail), 0);
    // Deleting by an address that does not match succeeds and leaves the file alone. A match
    // removes the address element and keeps the five others, server and login settings included.
    EXPECT_EQ(Del_ESMTP_xml("other@x"), 0);
    EXPECT_EQ(parsed("ESMTP.xml")->count("/netESMTP/EmailAddress"), 1);
    EXPECT_EQ(Del_ESMTP_xml("scanner@x"), 0);
    EXPECT_EQ(parsed("ESMTP.xml")->count("/netESMTP/EmailAddress"), 0);
    EXPECT_EQ(parsed("ESMTP.xml")->count("/netESMTP/*"), 5);

    // The first argument names the parent element. With none given, the file is created with the
    // second argument as its root, so this call must come before those that add to "extra". An
    // unknown parent gives -1.
    ASSERT_EQ(Save_xml_Set("", "extra", "", "/datafs/New.xml"), 0);
    ASSERT_EQ(Save_xml_Set("extra", "Item", "v", "/datafs/New.xml"), 0);
    ASSERT_EQ(Save_email_body_xml_Set("extra", "Body", "b", "/datafs/New.xml"), 0);
    EXPECT_EQ(Save_xml_Set("missing", "Item", "v", "/datafs/New.xml"), -1);
    doc = parsed("New.xml");
    EXPECT_EQ(doc->text("/extra/Item"), "v");
    EXPECT_EQ(doc->text("/extra/Body"), "b");
}

TEST_F(DatafsFiles, ARewriteFailingPartWayLeavesTheOldFile)
{
    ASSERT_GT(Save_ScanSetting_xml_Default(), 0);
    ASSERT_GT(Save_SMB_xml_Default(), 0);
    ASSERT_EQ(Add_SMB_xml("", "first", "//h/s", "u", "pw", "1234"), 0);
    // Each limit must stop the write early. Deleting the single Smb.xml row leaves a short file,
    // so its limit is 32 bytes, less than the 39 bytes of the XML header line with its line end.
    struct Case {
        const char *file;
        std::function<int()> rewrite;
        rlim_t limit;  // bytes, below the size of the new file
    } cases[] = {
        {"ScanSettings.xml",
         [] {
             ScanSettingRecord r{};
             put(r.EmailBodyText, std::string(2000, 'b'));
             return Add_ScanSetting_xml(&r);
         },
         64},
        {"Smb.xml", [] { return Add_SMB_xml("", std::string(120, 'd').c_str(), "//h/s", "u", "pw", ""); }, 64},
        {"Smb.xml", [] { return Del_SMB_xml("1"); }, 32},
    };
    for (const Case &c : cases) {
        const std::string before = file(c.file);
        // More than 100 bytes puts the old file above both limits used, 64 and 32, which the
        // in-place check below depends on.
        ASSERT_GT(before.size(), 100u);
        // The old file is larger than the limit too: it stays whole only when it is replaced by a
        // new file, never rewritten in place.
        EXPECT_EQ(in_child(c.rewrite, -1, c.limit), 0) << c.file;
        EXPECT_EQ(file(c.file), before) << c.file;
    }
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(root.at("/datafs")))
        names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ScanSettings.xml", "Smb.xml", "netcore.key"})) << "no file left over";
}

// An append reads the file, adds a row and writes it back, so two processes that overlap could
// each overwrite the other's row. Twenty rows from each make 40, which stays under the bound of
// 50, and no append may be refused for space.
TEST_F(DatafsFiles, TwoProcessesAddingRowsKeepEveryRow)
{
    ASSERT_GT(Save_AddressBook_xml_Default(), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int failed = 0;
            for (int i = 0; i < 20; ++i) {
                AddressBookRecord r = address("", "p" + std::to_string(c) + "-" + std::to_string(i) + "@x");
                // The flag collects failures over all 20 appends, so a late success cannot hide an
                // early failure.
                failed |= Add_AddressBook_xml(&r) != 0;
            }
            _exit(failed);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const Rows got = rows("AddressBook.xml", "EmailAddress");
    ASSERT_EQ(got.size(), 40u);
    std::set<std::string> emails;
    for (size_t i = 0; i < got.size(); ++i) {
        // Numbers must run 1 to 40 in file order. Two appends that chose the same number would
        // break the sequence even if both rows survived.
        EXPECT_EQ(got[i].substr(0, got[i].find('=')), std::to_string(i + 1));
        emails.insert(got[i].substr(got[i].find('=') + 1));
    }
    // Each address carries its process and its index, from p0-0@x to p1-19@x, so 40 different ones
    // prove that no row was lost or written twice.
    EXPECT_EQ(emails.size(), 40u);
}

TEST_F(DatafsFiles, PasswordsAndPinsAreNeverInClear)
{
    const std::string smb_password = "Smb-Pa55-clear", pin = "80514277", esmtp_password = "Mail-Pa55-clear",
                      admin_password = "Admin-Pa55-clear";
    // Capture must start before the first edit and stop after the last, since the search below
    // sees no other output.
    testing::internal::CaptureStdout();
    ASSERT_GT(Save_SMB_xml_Default(), 0);
    ShareFolderRecord folder{};
    put(folder.Row, "1");
    put(folder.DisplayName, "share");
    put(folder.Password, smb_password);
    put(folder.PIN, pin);
    ASSERT_EQ(update_ShareFolder(&folder), 0);
    // The same record is used again with an empty row, so it is appended as Host 2. It keeps the
    // password but has no PIN, which gives the "NULL" case checked below.
    put(folder.Row, "");
    put(folder.PIN, "");
    ASSERT_EQ(update_ShareFolder(&folder), 0);
    ESMTPRecord mail{};
    put(mail.UserName, "mailer");
    put(mail.Password, esmtp_password);
    ASSERT_EQ(update_ESMTP(&mail), 0);
    SecurityAdminRecord admin{};
    put(admin.SecurityUser, "admin");
    put(admin.SecurityPassword, admin_password);
    ASSERT_EQ(update_SecurityAdmin(&admin), 0);
    // The single-element setter must seal a password as well. It adds a second Password element to
    // the first Host, which is looked up below as Password[2].
    ASSERT_EQ(Save_SMB_xml_Set("netShareFolder.Host", "Password", smb_password.c_str()), 0);
    const std::string out = testing::internal::GetCapturedStdout();

    for (const std::string &secret : {smb_password, pin, esmtp_password, admin_password}) {
        EXPECT_EQ(out.find(secret), std::string::npos) << secret << " traced";
        EXPECT_EQ(kez::test::files_holding(root.path(), secret), std::vector<std::string>{}) << secret;
    }
    // Without this check the searches above would also pass if nothing had been traced or captured
    // at all.
    EXPECT_NE(out.find("mailer"), std::string::npos) << "other fields are traced";
    struct Stored {
        const char *file;
        const char *xpath;
        std::string clear;
    } stored[] = {
        {"Smb.xml", "/netShareFolder/Host[1]/Password", smb_password},
        {"Smb.xml", "/netShareFolder/Host[1]/PIN", pin},
        {"Smb.xml", "/netShareFolder/Host[2]/PIN", "NULL"},
        {"Smb.xml", "/netShareFolder/Host[1]/Password[2]", smb_password},
        {"ESMTP.xml", "/netESMTP/Password", esmtp_password},
        {"SecurityAdmin.xml", "/netSecuritySetting/SecurityPassword", admin_password},
    };
    for (const Stored &s : stored) {
        const std::string value = parsed(s.file)->text(s.xpath);
        // An absent PIN is stored as the plain word NULL and has no prefix. It still goes through
        // reveal, which must hand it back unchanged.
        if (s.clear != "NULL") {
            EXPECT_EQ(value.rfind("enc1:", 0), 0u) << s.xpath << " " << value;
        }
        EXPECT_EQ(reveal(value), s.clear) << s.xpath;
    }
    // The key file is held to the same mode as the files whose values depend on it.
    for (const char *name : {"Smb.xml", "ESMTP.xml", "SecurityAdmin.xml", "netcore.key"})
        EXPECT_EQ(mode_of(name), 0600) << name;

    const std::string sealed = parsed("ESMTP.xml")->text("/netESMTP/Password");
    // The password has 15 characters and needs 16 bytes with its terminator. A buffer of 4 must
    // give an error, not a shortened password.
    char small[4];
    EXPECT_EQ(netcore_reveal_secret(sealed.c_str(), small, sizeof small), -1) << "too small a buffer";
    std::string changed = sealed;
    // Index 10 lies beyond the five characters of "enc1:", so the prefix stays intact and the
    // stored value itself is altered. Choosing between A and B guarantees a different character
    // whatever stood there.
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(reveal(changed), "<refused>") << "a changed value";
    // The prefix alone is not enough: what follows must open, or the value is refused. An empty
    // value is no error and reveals as empty.
    EXPECT_EQ(reveal("enc1:!!!!"), "<refused>");
    EXPECT_EQ(reveal(""), "");
}

}  // namespace
