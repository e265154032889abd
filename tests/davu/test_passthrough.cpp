// The firmware-package and factory-default pass-throughs, through libkvcc to the running
// device-program stand-in: what arrives there, refusals, and the stream staying in step.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "davuparser.h"
#include "platform/kvcc/kvcc.h"
#include "platform/vantor/sim_process.hpp"

namespace {

class PassThroughSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok()) << sim.log();
        fd = kvcc_connect(KVCC_CMD_SOCKET);
        ASSERT_GE(fd, 0);
    }
    // GoogleTest calls this also when an ASSERT in SetUp failed, hence the test for a descriptor
    // that was never opened.
    void TearDown() override
    {
        if (fd >= 0)
            close(fd);
    }
    // The connection still answers a plain command after the one under test.
    void expect_in_step()
    {
        // If an earlier call left part of a reply unread, those bytes would be taken for the start
        // of this answer, and the call or its status would come out wrong.
        ScannerStatus st{};
        EXPECT_EQ(kvcc_inqury_status(fd, &st), 0);
        EXPECT_EQ(st.dwLastErr, 0u);
    }
    // A new process for each test, so a refusal set in one scenario does not reach the next test.
    vantor::SimProcess sim;
    int fd = -1;
};

TEST_F(PassThroughSim, FirmwarePackageArrivesWholeOrIsRefusedWithMinusOne)
{
    std::vector<unsigned char> package(300000);
    // The largest possible sum, 300000 * 255 = 76500000, fits in 32 bits, so nothing wraps and the
    // text below can be compared directly.
    unsigned sum = 0;
    for (size_t i = 0; i < package.size(); ++i) {
        package[i] = (unsigned char)(i * 31 + (i >> 9));
        sum += package[i];
    }
    char expected[96];
    std::snprintf(expected, sizeof expected, "image 0x1005: %zu bytes, sum 0x%08X, accepted",
                  package.size(), sum);

    EXPECT_EQ(KEZ_UpdateFWPackage(fd, package.data(), int(package.size()), 0x1005), 0);
    EXPECT_NE(sim.log().find(expected), std::string::npos) << sim.log();
    expect_in_step();

    // The scenario stays in force until the next set_scenario. The log line checked below shows
    // that the whole package arrived before it was refused.
    sim.set_scenario("refuse_fwpackage=0x7001\n");
    EXPECT_EQ(KEZ_UpdateFWPackage(fd, package.data(), int(package.size()), 0x0101), -1);
    EXPECT_NE(sim.log().find("image 0x0101: 300000 bytes"), std::string::npos) << sim.log();
    expect_in_step();

    // Arguments the library refuses before anything is sent, and no connection at all.
    EXPECT_EQ(KEZ_UpdateFWPackage(fd, nullptr, 10, 1), -1);
    EXPECT_EQ(KEZ_UpdateFWPackage(fd, package.data(), 0, 1), -1);
    // 0x10000 is the first value that no longer fits in 16 bits.
    EXPECT_EQ(KEZ_UpdateFWPackage(fd, package.data(), 10, 0x10000), -1);
    EXPECT_EQ(KEZ_UpdateFWPackage(-1, package.data(), 10, 1), -1);
    expect_in_step();

    sim.set_scenario("");
    // The smallest package, a single byte, is accepted once the refusal is withdrawn.
    EXPECT_EQ(KEZ_UpdateFWPackage(fd, package.data(), 1, 8), 0);
}

TEST_F(PassThroughSim, FactoryDefaultGives500WhenRefusedOrUnreachable)
{
    EXPECT_EQ(KEZ_FactoryDefault(fd), 0);
    EXPECT_NE(sim.log().find("factory default done"), std::string::npos) << sim.log();
    expect_in_step();

    sim.set_scenario("refuse_factorydefault=0x7001\n");
    EXPECT_EQ(KEZ_FactoryDefault(fd), 500);
    EXPECT_NE(sim.log().find("factory default refused"), std::string::npos) << sim.log();
    expect_in_step();

    EXPECT_EQ(KEZ_FactoryDefault(-1), 500);
    // The descriptor is still open on this side, so this covers a lost peer, whereas -1 above
    // stands for no connection at all.
    sim.stop();
    EXPECT_EQ(KEZ_FactoryDefault(fd), 500);
}

}  // namespace
