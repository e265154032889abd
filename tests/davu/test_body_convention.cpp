// The body convention of the PUT and POST handlers (one helper: receive hook, mode word, root
// reader, the reader's verdict) and a GET whose document cannot be written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "binding_fixture.hpp"
#include "davuparser.h"
#include "temp_root.hpp"

namespace {

using namespace kez::davu;
using kez::test::dd_document;

dd__Version *get_version(struct soap *s)
{
    return soap_get_dd__Version(s, nullptr, nullptr, nullptr);
}

std::string version(const std::string &revision, const std::string &extra = "")
{
    return dd_document("dd:Version", "<dd:Revision>" + revision + "</dd:Revision>" + extra);
}

TEST(BodyConvention, ABodyOfExactlyTheReceiveSizeIsReadWhole)
{
    const size_t receive = sizeof(((struct soap *)nullptr)->buf);
    for (size_t size : {receive - 1, receive, receive + 1, 2 * receive}) {
        std::string text = version("R-" + std::to_string(size));
        ASSERT_LT(text.size(), size);
        // Padding inside the root, where the reader skips it.
        text.insert(text.rfind("</dd:Version>"), std::string(size - text.size(), ' '));
        ASSERT_EQ(text.size(), size);
        auto doc = read_document(MODE_DAVU_STRICT, text.c_str(), text.size(), get_version);
        ASSERT_TRUE(doc.ok()) << size << " error " << doc.error;
        EXPECT_STREQ(doc.record->dd__Revision_, ("R-" + std::to_string(size)).c_str()) << size;
    }
}

TEST(BodyConvention, AnUnknownElementIsRefusedStrictlyAndSkippedLeniently)
{
    const std::string text = version("7", "<dd:Unheard>x</dd:Unheard>");
    struct Case {
        int mode;
        bool ok;
    } cases[] = {{MODE_DAVU_STRICT, false}, {MODE_IO_STRICT, false}, {MODE_DAVU_LENIENT, true},
                 {MODE_UTF8_LENIENT, true}};
    for (const Case &c : cases) {
        auto doc = read_document(c.mode, text.c_str(), text.size(), get_version);
        EXPECT_EQ(doc.ok(), c.ok) << std::hex << c.mode << " error " << std::dec << doc.error;
        if (c.ok)
            EXPECT_STREQ(doc.record->dd__Revision_, "7");
        else
            EXPECT_NE(doc.error, 0);
    }
    // A cut body is refused in every mode: nothing of it may be acted on.
    const std::string cut = text.substr(0, text.size() / 2);
    for (const Case &c : cases)
        EXPECT_FALSE(read_document(c.mode, cut.c_str(), cut.size(), get_version).ok()) << std::hex << c.mode;
    EXPECT_EQ(read_document(MODE_DAVU_LENIENT, nullptr, 0, get_version).error, -1);
}

TEST(BodyConvention, TwoThreadsReadTwoBodiesIntoTwoRecords)
{
    // Each thread's receive state is its own: interleaved reads never mix the bodies.
    std::string got[2];
    bool ok[2] = {true, true};
    auto reader = [&](int t) {
        for (int i = 0; i < 200; ++i) {
            const std::string revision = "thread" + std::to_string(t) + "-" + std::to_string(i);
            const std::string text = version(revision, std::string((size_t)(i * 37 % 5000), ' '));
            auto doc = read_document(MODE_DAVU_LENIENT, text.c_str(), text.size(), get_version);
            if (!doc.ok() || revision != doc.record->dd__Revision_) {
                ok[t] = false;
                got[t] = doc.ok() ? doc.record->dd__Revision_ : "error " + std::to_string(doc.error);
                return;
            }
        }
    };
    std::thread a(reader, 0), b(reader, 1);
    a.join();
    b.join();
    EXPECT_TRUE(ok[0]) << got[0];
    EXPECT_TRUE(ok[1]) << got[1];
}

TEST(GetConvention, AGetWhoseWriteFailsGivesMinusOneAndNoBuffer)
{
    kez::test::TempRoot root({"/tmp/xml_tickets/DevMgmt"}, "kez_getfail");
    // In a child: with a file-size limit of 0 every write of the document fails.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("KEZ_ROOT", root.path().c_str(), 1);
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = {0, 0};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0)
            _exit(10);
        char *out = nullptr;
        int length = 0;
        int rc = DAVU_GetDiscoveryTree(&out, &length);
        _exit(rc == -1 && out == nullptr ? 0 : rc == 0 ? 11 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: the GET answered 0, 12: a buffer came back";
    // Nothing of a cut document is left to be served.
    EXPECT_EQ(root.read("/tmp/xml_tickets/DevMgmt/DiscoveryTree.xml"), "");

    // Without the limit the same GET succeeds.
    setenv("KEZ_ROOT", root.path().c_str(), 1);
    char *out = nullptr;
    int length = 0;
    EXPECT_EQ(DAVU_GetDiscoveryTree(&out, &length), 0);
    EXPECT_NE(out, nullptr);
    std::free(out);
    unsetenv("KEZ_ROOT");
}

}  // namespace
