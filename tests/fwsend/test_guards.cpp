// The coexistence guards on their own: the imaging-service control, the registry match of the
// scanner's entry, and the named mutexes.
#include <gtest/gtest.h>

#include "fwsend/guards.hpp"
#include "fwsend/wia_control.hpp"
#include "tests/fwsend/fake_windows.hpp"

namespace {

using fwsend::CWIAControl;
using fwsend::ServiceStatus;
using fwsend::ServiceStop;
using fwsend_test::FakeHost;
using fwsend_test::MutexHolder;

TEST(FwsendWiaControl, StopWaitsTheHintAndRestoreStartsAgain) {
    FakeHost h;
    h.services.service.stop_pending_reads = 3;
    h.services.service.wait_hint = 700;
    {
        CWIAControl wia(h.services, h.console, h.clock);
        EXPECT_EQ(wia.Stop(), ServiceStop::Stopped);
        EXPECT_EQ(h.clock.sleeps, (std::vector<uint32_t>{700, 700, 700}));
        EXPECT_EQ(h.services.service.state, fwsend::kServiceStopped);
        EXPECT_EQ(h.services.service.start_type, fwsend::kServiceDisabled);
        EXPECT_EQ(wia.Restore(), 1);
        EXPECT_EQ(h.services.service.state, fwsend::kServiceRunning);
        EXPECT_TRUE(h.services.manager_open);
    }
    // The destructor closes both handles.
    EXPECT_FALSE(h.services.service_open);
    EXPECT_FALSE(h.services.manager_open);
}

TEST(FwsendWiaControl, FailuresEndWithoutHanging) {
    {
        // No service manager: the service is taken as not up and left alone.
        FakeHost h;
        h.services.service.manager_fails = true;
        CWIAControl wia(h.services, h.console, h.clock);
        ServiceStatus status;
        EXPECT_EQ(wia.QueryStatus(status), 0);
        EXPECT_EQ(wia.Stop(), ServiceStop::LeftAlone);
    }
    {
        // A service that comes back running did not stop.
        FakeHost h;
        h.services.service.stop_comes_back = true;
        CWIAControl wia(h.services, h.console, h.clock);
        EXPECT_EQ(wia.Stop(), ServiceStop::Failed);
        EXPECT_EQ(h.services.service.start_type, fwsend::kServiceAutoStart);
    }
    {
        // A service that fails to start again is not waited for forever.
        FakeHost h;
        h.services.service.start_falls_back = true;
        CWIAControl wia(h.services, h.console, h.clock);
        EXPECT_EQ(wia.Stop(), ServiceStop::Stopped);
        EXPECT_EQ(wia.Restore(), 0);
        EXPECT_EQ(h.services.service.start_type, fwsend::kServiceAutoStart);
    }
    {
        // A failed status read closes the handles; the next read opens them again.
        FakeHost h;
        CWIAControl wia(h.services, h.console, h.clock);
        ServiceStatus status;
        ASSERT_EQ(wia.QueryStatus(status), 1);
        h.services.service_open = false;  // the handle went bad
        EXPECT_EQ(wia.QueryStatus(status), 0);
        EXPECT_FALSE(h.services.manager_open);
        EXPECT_EQ(wia.QueryStatus(status), 1);
        EXPECT_EQ(status.current_state, fwsend::kServiceRunning);
    }
}

TEST(FwsendWiaControl, StartTypeIsOnlyChangedWhenItDiffers) {
    FakeHost h;
    CWIAControl wia(h.services, h.console, h.clock);
    EXPECT_EQ(wia.SetStartType(fwsend::kServiceAutoStart), 1);
    EXPECT_TRUE(h.services.changes.empty());
    EXPECT_EQ(wia.SetStartType(fwsend::kServiceDisabled), 1);
    EXPECT_EQ(h.services.changes, std::vector<std::string>{"start type 4"});
}

TEST(FwsendFriendlyName, MatchesPathAndIdentifiers) {
    struct Entry {
        int n;
        const char* path;
        const char* matching_id;
        const char* name;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int found;
        const char* name;
    };
    const std::string long_name(fwsend::kFriendlyNameSize, 'n');
    const Case cases[] = {
        {"path case is ignored",
         {{12, "\\\\.\\UsbScan2", "usb\\vid_03f0&pid_5c05", "Scanner A"}}, 1, "Scanner A"},
        {"other product with the same path is skipped",
         {{1, "\\\\.\\usbscan2", "usb\\vid_03f0&pid_5c06&rev_0001", "Wrong"},
          {9999, "\\\\.\\usbscan2", "USB\\VID_03F0&PID_5C05&REV_0001", "Right"}},
         1, "Right"},
        {"other vendor is skipped",
         {{2, "\\\\.\\usbscan2", "usb\\vid_04f0&pid_5c05", "Wrong"}}, 0, ""},
        {"other path is skipped",
         {{2, "\\\\.\\usbscan3", "usb\\vid_03f0&pid_5c05", "Wrong"}}, 0, ""},
        {"short identifier matches nothing", {{4, "\\\\.\\usbscan2", "usb\\vid_03f0", "Short"}}, 0,
         ""},
        {"name too long for its buffer",
         {{5, "\\\\.\\usbscan2", "usb\\vid_03f0&pid_5c05", long_name.c_str()}}, 0, ""},
    };
    for (const Case& c : cases) {
        FakeHost h;
        h.registry.keys.clear();
        for (const Entry& e : c.entries) h.registry.add_class_entry(e.n, e.path, e.matching_id, e.name);
        fwsend::FwsendState state;
        state.device_path = FakeHost::kScannerPath;
        EXPECT_EQ(fwsend::FindDeviceFriendlyName(h.registry, state), c.found) << c.what;
        EXPECT_EQ(state.friendly_name, c.name) << c.what;
        EXPECT_EQ(h.registry.open_keys, 0) << c.what;
    }
}

TEST(FwsendAppMutexes, TakingAgainLetsGoOfTheOldOne) {
    FakeHost h;
    fwsend::FwsendState state;
    state.friendly_name = "First";
    ASSERT_EQ(fwsend::LockScanAppMutex(h.mutexes, h.clock, state), 1);
    state.friendly_name = "Second";
    ASSERT_EQ(fwsend::LockScanAppMutex(h.mutexes, h.clock, state), 1);
    const std::string first = std::string(fwsend::kScanAppMutexPrefix) + "First";
    EXPECT_EQ(h.mutexes.open_handles[first], 0);
    // The first name is free again for another program.
    MutexHolder other(h.mutexes, first);
    fwsend::ReleaseAppMutexes(state);
    fwsend::ReleaseAppMutexes(state);
    EXPECT_FALSE(state.app_mutex);
    EXPECT_FALSE(state.tool_mutex);
}

}  // namespace
