// Common helpers of the handler library: the document copy, the receive hook, the arena helpers,
// the USB routine, tag access and the XML merge.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "davuH.h"
#include "davuparser.h"
#include "document_file.hpp"
#include "files.hpp"
#include "nvram_xml.h"
#include "temp_root.hpp"

namespace {

class TempDir : public ::testing::Test {
protected:
    // Writes the file in the directory; its path.
    std::string file(const std::string &name, const std::string &content)
    {
        root.write("/" + name, content);
        return root.at("/" + name);
    }
    static std::string slurp(const std::string &p) { return kez::test::read_file(p); }
    kez::test::TempRoot root = kez::test::TempRoot({}, "kez_common");
    const std::string dir = root.path();
};

using CommonFunc = TempDir;

TEST_F(CommonFunc, ReadFileDataCopiesWholeFilesAndRefusesEmptyOnes)
{
    char *out = nullptr;
    int length = 0;
    ASSERT_EQ(common_read_file_data(file("a.xml", "<a>x</a>").c_str(), &out, &length), 0);
    EXPECT_EQ(length, 8);
    EXPECT_STREQ(out, "<a>x</a>");
    std::free(out);

    out = nullptr;
    EXPECT_EQ(common_read_file_data(file("empty.xml", "").c_str(), &out, &length), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(common_read_file_data((dir + "/missing.xml").c_str(), &out, &length), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(CommonFunc, GetOfAnEmptyDocumentReturnsNoBuffer)
{
    char *out = nullptr;
    int length = 0;
    // A writer that writes nothing leaves an empty file: -1 and no buffer.
    EXPECT_EQ(kez::davu::write_document(dir + "/d.xml", kez::davu::MODE_DAVU_STRICT, 0600,
                                        [](struct soap *) {}, &out, &length),
              -1);
    EXPECT_EQ(out, nullptr);
    struct stat st;
    ASSERT_EQ(stat((dir + "/d.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CommonFuncRecv, HandsTheBodyOverAndThenEndsTheInput)
{
    const std::string body(4096, 'x');
    char buf[4096];
    davu_clearXmlBuffer();
    davu_setXmlBufferMaxLen((unsigned)body.size());
    davu_setXmlBuffer(body.c_str());
    EXPECT_EQ(davu_recv(nullptr, buf, sizeof buf), sizeof buf);
    EXPECT_EQ(davu_recv(nullptr, buf, sizeof buf), 0u);

    davu_setXmlBufferMaxLen(10);
    davu_setXmlBuffer("0123456789");
    EXPECT_EQ(davu_recv(nullptr, buf, 4), 4u);
    EXPECT_EQ(davu_recv(nullptr, buf, 100), 6u);
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(davu_recv(nullptr, buf, 100), 0u);

    davu_setXmlBuffer(nullptr);
    EXPECT_EQ(davu_recv(nullptr, buf, 100), 0u);
}

TEST(CommonFuncArena, AllocatesFromTheThreadsContext)
{
    kez::davu::BindingContext ctx(kez::davu::MODE_DAVU_STRICT);
    EXPECT_EQ(davu_InitializeMyMalloc(ctx.get()), ctx.get());
    EXPECT_EQ(MyMalloc(0), nullptr);
    EXPECT_EQ(CopyString(nullptr), nullptr);
    char *s = CopyString("abc");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "abc");
    int *n = CopyNumbers(42);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(*n, 42);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(n)[4], 0);
    auto *zero = static_cast<unsigned char *>(MyMalloc(16));
    ASSERT_NE(zero, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(zero[i], 0);
    davu_InitializeMyMalloc(nullptr);
}

int usb_calls = 0;
unsigned char usb_first = 0;
int usb_third = -1;
int usb_routine(unsigned char *packet, int, int third)
{
    ++usb_calls;
    usb_first = packet[0];
    usb_third = third;
    return 0;
}

TEST(CommonFuncEntry, UsbRoutineIsCalledOnlyOnceSet)
{
    unsigned char packet[8] = {0x5a, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(DAVU_ValidUSBIntrCB(), 0);
    EXPECT_EQ(DAVU_USBIntr(packet, 1), 0);
    EXPECT_EQ(usb_calls, 0);
    EXPECT_EQ(DAVU_SetUSBIntrCB(usb_routine), 0);
    EXPECT_EQ(DAVU_ValidUSBIntrCB(), 1);
    EXPECT_EQ(DAVU_USBIntr(packet, 1), 0);
    EXPECT_EQ(usb_calls, 1);
    EXPECT_EQ(usb_first, 0x5a);
    EXPECT_EQ(usb_third, 0);
    EXPECT_EQ(DAVU_Init(7), 0);
}

TEST(CommonFuncUuid, TextIsLowerCaseAndNew)
{
    std::string a = common_create_uuid(), b = common_create_uuid();
    EXPECT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
    for (char c : a)
        EXPECT_TRUE(c == '-' || std::isdigit((unsigned char)c) || (c >= 'a' && c <= 'f')) << a;
}

TEST_F(CommonFunc, TagValuesAreReadAndWrittenThroughTheTree)
{
    std::string p = file("cfg.xml", "<?xml version=\"1.0\"?>\n<root><a><b>old</b></a><c>keep</c></root>\n");
    char value[2048];
    ASSERT_EQ(common_get_tag_value(p.c_str(), "root", "b", value), 0);
    EXPECT_STREQ(value, "old");
    ASSERT_EQ(common_set_tag_value(p.c_str(), "root", "b", "new value"), 0);
    ASSERT_EQ(common_get_tag_value(p.c_str(), "root", "b", value), 0);
    EXPECT_STREQ(value, "new value");
    ASSERT_EQ(common_get_tag_value(p.c_str(), "root", "c", value), 0);
    EXPECT_STREQ(value, "keep");
    EXPECT_EQ(common_get_tag_value(p.c_str(), "nope", "b", value), -1);
    EXPECT_EQ(common_get_tag_value(p.c_str(), "root", "zz", value), -1);
    EXPECT_EQ(common_set_tag_value((dir + "/missing.xml").c_str(), "root", "b", "x"), -1);
}

TEST_F(CommonFunc, MergeCopiesLeafValuesWithSingleSpacesAndKeepsTheRest)
{
    std::string p = file("io.xml",
                         "<?xml version=\"1.0\"?>\n<io:Cap><io:Name>old</io:Name><io:Other>stay</io:Other>"
                         "<io:Sub><io:Leaf>1</io:Leaf></io:Sub></io:Cap>\n");
    const char *text =
        "<io:Cap><io:Name>two   words\n here</io:Name><io:Sub><io:Leaf>2</io:Leaf></io:Sub>"
        "<io:NotInFile>x</io:NotInFile></io:Cap>";
    ASSERT_EQ(common_find_and_update_xmlfile(text, "io:Cap", p.c_str()), 0);
    char value[2048];
    ASSERT_EQ(common_get_tag_value(p.c_str(), "io:Cap", "io:Name", value), 0);
    EXPECT_STREQ(value, "two words here");
    ASSERT_EQ(common_get_tag_value(p.c_str(), "io:Cap", "io:Leaf", value), 0);
    EXPECT_STREQ(value, "2");
    ASSERT_EQ(common_get_tag_value(p.c_str(), "io:Cap", "io:Other", value), 0);
    EXPECT_STREQ(value, "stay");
    EXPECT_EQ(slurp(p).find("NotInFile"), std::string::npos);

    EXPECT_EQ(common_find_and_update_xmlfile(nullptr, "io:Cap", p.c_str()), -1);
    EXPECT_EQ(common_find_and_update_xmlfile("<x/>", "io:Missing", p.c_str()), -1);
    EXPECT_EQ(common_find_and_update_xmlfile("<io:Cap><unclosed></io:Cap", "io:Cap", p.c_str()), -1);
}

}  // namespace

namespace {

TEST(PassThrough, NvramDocumentRoundTripsAndFailuresGive500)
{
    unsigned char image[288], back[288];
    for (int i = 0; i < 288; ++i)
        image[i] = (unsigned char)(i * 7);
    char path[] = "/tmp/kez_nvram_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(wrapper_nvram2xmlformat(image, path), 0);
    char *xml = nullptr;
    int length = 0;
    ASSERT_EQ(common_read_file_data(path, &xml, &length), 0);
    unlink(path);
    ASSERT_EQ(wrapper_xml2nvramformat(xml, back), 0);
    EXPECT_EQ(std::memcmp(image, back, 288), 0);
    std::free(xml);
    EXPECT_EQ(wrapper_xml2nvramformat("<NVRAM><Data>00</Data></NVRAM>", back), -1);

    // Without a scanner-control connection the pass-throughs answer 500.
    char *out = nullptr;
    EXPECT_EQ(KEZ_GetNVRamXML(-1, &out, &length), 500);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(KEZ_PostNVRamXML(-1, "<not-nvram/>"), 500);
}

}  // namespace
