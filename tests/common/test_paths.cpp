// Fixed paths and ports under the test root and port overrides.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/paths.hpp"

namespace {

// Holds one environment variable's state for the length of a test and puts it back at scope end,
// also when an ASSERT returns early. Only the pointer to the name is kept, so the name must
// outlive the guard, as string literals do.
struct EnvGuard {
    explicit EnvGuard(const char* n) : name(n) {
        const char* v = std::getenv(n);
        // Unset and set to "" are different states: the first is unset again at the end, the
        // second is restored as an empty value.
        had = v != nullptr;
        if (had) old = v;
    }
    ~EnvGuard() {
        if (had)
            setenv(name, old.c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    bool had = false;
    std::string old;
};

TEST(Paths, DefaultsAreTheDevicePaths) {
    EnvGuard g("KEZ_ROOT");
    unsetenv("KEZ_ROOT");
    EXPECT_EQ(kez::path("/tmp/gensock.socket"), "/tmp/gensock.socket");
    setenv("KEZ_ROOT", "", 1);
    EXPECT_EQ(kez::path("/datafs/nvram.bin"), "/datafs/nvram.bin");
}

TEST(Paths, RootIsPrefixed) {
    EnvGuard g("KEZ_ROOT");
    const struct {
        const char* root;
        const char* fixed;
        const char* expect;
    } cases[] = {
        {"/x/y", "/tmp/gensock.socket", "/x/y/tmp/gensock.socket"},
        {"/x/y/", "/mnt/images/SCN/web.blk.00000001", "/x/y/mnt/images/SCN/web.blk.00000001"},
        {"/r", "/proc/kez_usbd/connect", "/r/proc/kez_usbd/connect"},
        {"/r", "relative/file", "relative/file"},
    };
    for (const auto& c : cases) {
        setenv("KEZ_ROOT", c.root, 1);
        EXPECT_EQ(kez::path(c.fixed), c.expect);
    }
    setenv("KEZ_ROOT", "/r", 1);
    // "/r/tmp/x" needs 8 characters and a terminator, 9 bytes, one more than small has, so null is
    // expected and not a shortened path.
    char small[8];
    EXPECT_EQ(kez_path_c("/tmp/x", small, sizeof small), nullptr);
    char big[64];
    EXPECT_STREQ(kez_path_c("/tmp/x", big, sizeof big), "/r/tmp/x");
}

TEST(Paths, PortOverride) {
    EnvGuard g("KEZ_PORT_53048");
    unsetenv("KEZ_PORT_53048");
    EXPECT_EQ(kez::port(53048), 53048);
    const struct {
        const char* value;
        int expect;
    } cases[] = {{"15048", 15048}, {"0", 53048}, {"70000", 53048}, {"12x", 53048}, {"", 53048}};
    // Only 15048 is taken over; zero, a number above 65535, trailing text and an empty value fall
    // back to the port asked for.
    for (const auto& c : cases) {
        setenv("KEZ_PORT_53048", c.value, 1);
        EXPECT_EQ(kez::port(53048), c.expect) << c.value;
    }
    EXPECT_EQ(kez_port_c(3911), 3911);
}

}  // namespace
