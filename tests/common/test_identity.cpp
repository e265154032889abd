// Identity helpers: UUID texts, the scanner UUID from the NVRAM image, interface queries.
#include <gtest/gtest.h>

#include <net/if.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#include "common/identity.hpp"
#include "temp_root.hpp"

namespace {

const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

// A temporary KEZ_ROOT with a /datafs directory, removed afterwards.
class NvramRoot : public ::testing::Test {
protected:
    void SetUp() override { setenv("KEZ_ROOT", root_.path().c_str(), 1); }
    void TearDown() override { unsetenv("KEZ_ROOT"); }
    void write_nvram(const std::string& bytes) { root_.write("/datafs/nvram.bin", bytes); }
    kez::test::TempRoot root_ = kez::test::TempRoot({"/datafs"}, "kez-identity");
};

TEST(Uuid, TextsAreFreshAndWellFormed) {
    char a[KEZ_UUID_TEXT_SIZE], b[KEZ_UUID_TEXT_SIZE];
    make_uuid(a);
    make_uuid(b);
    EXPECT_TRUE(std::regex_match(a, kUuid)) << a;
    EXPECT_STRNE(a, b);

    char urn[KEZ_URN_UUID_TEXT_SIZE];
    generate_uuid(urn);
    ASSERT_EQ(std::string(urn).rfind("uuid:", 0), 0u) << urn;
    EXPECT_TRUE(std::regex_match(urn + 5, kUuid)) << urn;
}

TEST_F(NvramRoot, ScannerUuidIsReadAtItsOffsetAndLowerCased) {
    const std::string upper = "0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3";
    std::string image(KEZ_NVRAM_SIZE, 'x');
    image.replace(KEZ_NVRAM_UUID_OFFSET, upper.size(), upper);
    write_nvram(image);
    char out[KEZ_UUID_TEXT_SIZE];
    ASSERT_EQ(get_scanner_uuid(out), 0);
    EXPECT_STREQ(out, "0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3");
}

TEST_F(NvramRoot, MissingOrShortImageGivesEmptyTextAndFailure) {
    char out[KEZ_UUID_TEXT_SIZE] = "junk";
    EXPECT_EQ(get_scanner_uuid(out), -1);  // no file
    EXPECT_STREQ(out, "");
    EXPECT_EQ(get_scanner_uuid(nullptr), -1);

    write_nvram(std::string(KEZ_NVRAM_UUID_OFFSET + 10, 'A'));
    strcpy(out, "junk");
    EXPECT_EQ(get_scanner_uuid(out), -1);
    EXPECT_STREQ(out, "");
}

TEST(Interface, LoopbackAddressesAndMissingInterface) {
    char v4[KEZ_IFADDR_TEXT_SIZE] = "";
    EXPECT_EQ(get_if_addr("lo", 0, v4), 0);
    EXPECT_STREQ(v4, "127.0.0.1");

    char v6[KEZ_IFADDR_TEXT_SIZE] = "";
    get_if_addr("lo", 1, v6);
    if (v6[0] != '\0') {
        EXPECT_STREQ(v6, "::1");
    }

    char untouched[KEZ_IFADDR_TEXT_SIZE] = "keep";
    EXPECT_EQ(get_if_addr("kez-none0", 0, untouched), 0);
    EXPECT_STREQ(untouched, "keep");

    // A small buffer is cut, never overrun.
    char small[4] = "";
    get_if_addr_n("lo", 0, small, sizeof small);
    EXPECT_STREQ(small, "127");

    EXPECT_EQ(get_eth_link("kez-none0"), 0);
}

TEST(Interface, MacTail) {
    char out[KEZ_MACTAIL_TEXT_SIZE];
    EXPECT_EQ(get_mac_tail("lo", out, 0), 0);  // loopback has an all-zero address
    EXPECT_STREQ(out, "000000");
    EXPECT_EQ(get_mac_tail("lo", out, 1), 0);
    EXPECT_STREQ(out, "00:00:00");
    EXPECT_EQ(get_mac_tail("kez-none0", out, 0), -1);
    EXPECT_STREQ(out, "000000");
    EXPECT_EQ(get_mac_tail(nullptr, out, 0), -1);
    EXPECT_EQ(get_mac_tail("lo", nullptr, 0), -1);
}

}  // namespace
