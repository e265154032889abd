// The whole update run against the fakes: device search, imaging service, wait for ready,
// guards, image choice, transfer and burning progress, and every way the run can fail, with the
// console output in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fwsend/guards.hpp"
#include "fwsend/update_flow.hpp"
#include "tests/fwsend/fake_windows.hpp"

namespace {

using fwsend::UsbIo;
using fwsend_test::Fault;
using fwsend_test::FakeHost;
using fwsend_test::MutexHolder;
using fwsend_test::Phase;

constexpr uint16_t kEnglishUs = 0x0409;
constexpr uint16_t kChineseTaiwan = 0x0404;

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// After any run: the device and every registry key and mutex handle are closed, the service
// manager's handles too, and the imaging service runs again with the start type it had.
void expect_clean_end(const FakeHost& h, uint32_t start_type = fwsend::kServiceAutoStart) {
    EXPECT_EQ(h.usb.live_devices, 0);
    EXPECT_EQ(h.registry.open_keys, 0);
    for (const auto& [name, open] : h.mutexes.open_handles) EXPECT_EQ(open, 0) << name;
    EXPECT_FALSE(h.services.manager_open);
    EXPECT_FALSE(h.services.service_open);
    EXPECT_EQ(h.services.service.state, fwsend::kServiceRunning);
    EXPECT_EQ(h.services.service.start_type, start_type);
}

const char* const kEnglishSuccess =
    "Device found!!\n\n"
    "Close WIA!! Please wait...\n\n"
    "Loading firmware...\n\n"
    "\n"
    "Checking firmware...\n\n"
    "Sending firmware...\n\n"
    "FW Upgrade! Please wait...\n\n"
    "During firmware update, please make sure device power is satble.\n\n"
    "\rBurning firmware... (60%)      "
    "\rBurning firmware...... (70%)   "
    "\rBurning firmware......... (80%)"
    "\rBurning firmware...... (90%)   "
    "\rBurning firmware. Please wait... (100%)        \n"
    "Burning firmware done!!\n\n";

const char* const kChineseSuccess =
    "設備發現!!\n\n"
    "關閉WIA!! 請稍候...\n\n"
    "固件裝載中...\n\n"
    "\n"
    "Checking firmware...\n\n"
    "發送韌體...\n\n"
    "韌體升級，請稍候...\n\n"
    "在韌體更新期間，請確保設備電源穩定。\n\n"
    "\r韌體更新中... (60%)      "
    "\r韌體更新中...... (70%)   "
    "\r韌體更新中......... (80%)"
    "\r韌體更新中...... (90%)   "
    "\r韌體更新中... (100%)        \n"
    "升級韌體完畢!!\n\n";

TEST(FwsendUpdateFlow, UpdatesTheScannerInBothLanguages) {
    for (uint16_t lang_id : {kEnglishUs, kChineseTaiwan}) {
        FakeHost h;
        h.console.lang_id = lang_id;
        EXPECT_EQ(h.run(), fwsend::kExitUpdated);
        EXPECT_EQ(h.console.out, lang_id == kChineseTaiwan ? kChineseSuccess : kEnglishSuccess);

        EXPECT_EQ(h.scanner.image, fwsend_test::read_image(120));
        EXPECT_EQ(h.scanner.image_code, 0x0101);
        EXPECT_FALSE(h.scanner.protocol_error);
        EXPECT_EQ(h.console.flushes, 4);
        // Stopped, disabled while it worked, then given back and started.
        EXPECT_EQ(h.services.changes,
                  (std::vector<std::string>{"stop", "start type 4", "start type 2", "start"}));
        // Both mutexes were taken, in order, and given back.
        const std::string app = std::string(fwsend::kScanAppMutexPrefix) + FakeHost::kFriendlyName;
        const std::string tool = fwsend::kToolMutexName;
        EXPECT_EQ(h.mutexes.log,
                  (std::vector<std::string>{"create " + app + " owned", "create " + tool + " owned",
                                            "release " + app, "close " + app, "release " + tool,
                                            "close " + tool}));
        expect_clean_end(h);
    }
}

TEST(FwsendUpdateFlow, FirstMatchingDeviceIsUsed) {
    FakeHost h;
    fwsend_test::FakeScanner second(h.clock);
    fwsend_test::FakeUsbSlot slot = h.usb.slots[FakeHost::kScannerPath];
    slot.scanner = &second;
    h.usb.slots["\\\\.\\usbscan7"] = slot;
    // A device whose descriptor cannot be read is skipped with a message.
    h.usb.slots["\\\\.\\usbscan1"].descriptor_fails = true;

    EXPECT_EQ(h.run(), fwsend::kExitUpdated);
    EXPECT_EQ(h.usb.opened,
              (std::vector<std::string>{"\\\\.\\usbscan1", FakeHost::kScannerPath}));
    EXPECT_EQ(h.console.out.rfind("Get device descriptor error!!\n\nDevice found!!\n\n", 0), 0u);
    EXPECT_TRUE(second.commands.empty());
    EXPECT_FALSE(h.scanner.image.empty());
}

TEST(FwsendUpdateFlow, ImageFollowsStateAndVariant) {
    struct Case {
        uint16_t state;
        uint8_t variant;
        uint16_t code;
        int resource;
    };
    const Case cases[] = {
        {0, 4, 0x1002, 127}, {0, 8, 0x1005, 130}, {0, 0, 0x0101, 120}, {0, 5, 0x0101, 120},
        {6, 4, 0x1001, 127}, {6, 8, 0x1004, 130}, {6, 9, 0x0004, 120},
    };
    for (const Case& c : cases) {
        FakeHost h;
        h.scanner.behaviour.ready_state = c.state;
        h.scanner.behaviour.variant = c.variant;
        h.scanner.behaviour.end_state = c.state;
        EXPECT_EQ(h.run(), fwsend::kExitUpdated) << c.state << "/" << int(c.variant);
        EXPECT_EQ(h.scanner.image_code, c.code) << c.state << "/" << int(c.variant);
        EXPECT_EQ(h.resources.loaded, std::vector<int>{c.resource});
        EXPECT_EQ(h.scanner.image, fwsend_test::read_image(c.resource));
        ASSERT_GE(h.scanner.image.size(), 4u);
        EXPECT_EQ(std::string(h.scanner.image.begin(), h.scanner.image.begin() + 4), "PNCP");
    }
}

TEST(FwsendUpdateFlow, StateSixSkipsTheGuards) {
    FakeHost h;
    h.scanner.behaviour.ready_state = 6;
    h.registry.keys.clear();
    MutexHolder app(h.mutexes, std::string(fwsend::kScanAppMutexPrefix) + FakeHost::kFriendlyName);
    MutexHolder tool(h.mutexes, fwsend::kToolMutexName);
    EXPECT_EQ(h.run(), fwsend::kExitUpdated);
    EXPECT_TRUE(h.mutexes.log.empty());
    EXPECT_EQ(h.scanner.image_code, 0x0004);
}

TEST(FwsendUpdateFlow, BusyScannerIsAskedEverySecond) {
    // Becomes ready after 3.5 s: asked at 0, 1, 2 and 3 s while busy, updated at 4 s.
    FakeHost h;
    h.services.service.stop_pending_reads = 0;  // the first STATUS goes out at 0 s
    h.scanner.behaviour.busy_for_ms = 3500;
    EXPECT_EQ(h.run(), fwsend::kExitUpdated);
    EXPECT_EQ(count_of(h.console.out, "Device is busy... Please wait...\n\n"), 4);
    EXPECT_EQ(h.scanner.count(KEZ_OP_INQUIRY, KEZ_SUB_STATUS), 5);
}

TEST(FwsendUpdateFlow, ScannerThatStaysBusyEndsAfterTenMinutes) {
    for (uint16_t lang_id : {kEnglishUs, kChineseTaiwan}) {
        FakeHost h;
        h.console.lang_id = lang_id;
        // The tick count wraps during the wait.
        h.clock = fwsend_test::FakeClock(0xFFFFFFFFu - 250000u);
        h.scanner.behaviour.busy_for_ms = UINT64_MAX;
        EXPECT_EQ(h.run(), fwsend::kExitFailed);
        EXPECT_EQ(h.scanner.count(KEZ_OP_INQUIRY, KEZ_SUB_STATUS), 600);
        const bool zh = lang_id == kChineseTaiwan;
        EXPECT_EQ(count_of(h.console.out,
                           zh ? "設備忙碌中... 請稍候...\n\n" : "Device is busy... Please wait...\n\n"),
                  600);
        EXPECT_TRUE(ends_with(h.console.out,
                              zh ? "設備忙碌中... 請稍候...\n\n設備未得到回覆!!\n\n"
                                 : "Device is busy... Please wait...\n\nDevice is not responsed!!\n\n"));
        expect_clean_end(h);
    }
}

TEST(FwsendUpdateFlow, ProgressDotsFollowThePollCount) {
    FakeHost h;
    h.scanner.behaviour.burn_ms = 12000;  // six polls while burning
    EXPECT_EQ(h.run(), fwsend::kExitUpdated);
    const std::string progress =
        "\rBurning firmware... (50%)      "
        "\rBurning firmware...... (58%)   "
        "\rBurning firmware......... (66%)"
        "\rBurning firmware...... (75%)   "
        "\rBurning firmware... (83%)      "
        "\rBurning firmware...... (91%)   "
        "\rBurning firmware. Please wait... (100%)        \n"
        "Burning firmware done!!\n\n";
    EXPECT_TRUE(ends_with(h.console.out, progress)) << h.console.out;
}

TEST(FwsendUpdateFlow, MissingFollowingArgumentWarnsAndGoesOn) {
    FakeHost h;
    EXPECT_EQ(h.run({"-a", "-b", "12", "x", "-b"}), fwsend::kExitUpdated);
    EXPECT_EQ(h.console.out.rfind("Warning - no following argument!!\n\nDevice found!!\n\n", 0), 0u);
    EXPECT_EQ(count_of(h.console.out, "Warning"), 1);

    FakeHost zh;
    zh.console.lang_id = kChineseTaiwan;
    EXPECT_EQ(zh.run({"-b"}), fwsend::kExitUpdated);
    EXPECT_EQ(zh.console.out.rfind("警告 - no following argument!!\n\n設備發現!!\n\n", 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Every way the run fails: the message that ends it, in both languages, a failed exit status,
// and the clean end.
// ---------------------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::function<void(FakeHost&)> setup;
    const char* english;  // how the output ends
    const char* chinese;
};

const std::string kAppMutex = std::string(fwsend::kScanAppMutexPrefix) + FakeHost::kFriendlyName;

const FailureCase kFailures[] = {
    {"no scanner on the bus",
     [](FakeHost& h) { h.usb.slots.erase(FakeHost::kScannerPath); },
     "Device not found!!\nEnd program...\n\n", "設備未找到!!\n結束 程序...\n\n"},
    {"status command not written",
     [](FakeHost& h) {
         h.scanner.faults.push_back(
             Fault{KEZ_OP_INQUIRY, KEZ_SUB_STATUS, Phase::Command, UsbIo::CallFailed});
     },
     "Write to USB error!!\n\nCheck device status error!!\n\n",
     "寫入USB錯誤!!\n\n檢查設備狀態錯誤!!\n\n"},
    {"silent scanner", [](FakeHost& h) { h.scanner.behaviour.silent = true; },
     "USB timeout error!!\n\nCheck device status error!!\n\n",
     "USB超時錯誤!!\n\n檢查設備狀態錯誤!!\n\n"},
    {"status reply not read",
     [](FakeHost& h) {
         h.scanner.faults.push_back(
             Fault{KEZ_OP_INQUIRY, KEZ_SUB_STATUS, Phase::Reply, UsbIo::CallFailed});
     },
     "Read from USB error!!\n\nCheck device status error!!\n\n",
     "讀取USB錯誤!!\n\n檢查設備狀態錯誤!!\n\n"},
    {"no friendly name in the registry", [](FakeHost& h) { h.registry.keys.clear(); },
     "The ZQ Scan application is currently in use with another task or another user on this "
     "computer.  Please wait until the other task is complete and then try again...\n\n",
     "ZQ Scan 應用程序當前正在與此計算機上的其他任務或其他用戶一起使用。 請等到其他任務完成後再試。。。\n\n"},
    {"resource not found", [](FakeHost& h) { h.resources.images.erase(120); },
     "Loading firmware...\n\nLoading firmware (find resource) error!!\n\n",
     "固件裝載中...\n\n加載固件（查找資源）錯誤!!\n\n"},
    {"resource not loadable", [](FakeHost& h) { h.resources.not_loadable.insert(120); },
     "Loading firmware (load resource) error!!\n\n", "加載固件（負載資源）錯誤!!\n\n"},
    {"empty resource", [](FakeHost& h) { h.resources.images[120].clear(); },
     "Loading firmware (resource length is zero) error!!\n\n", "加載固件（資源長度為零）錯誤!!\n\n"},
    {"image announcement rejected", [](FakeHost& h) { h.scanner.behaviour.reject_download = true; },
     "Sending firmware...\n\nSend FW command error!!\n\n", "發送韌體...\n\n發送韌體命令錯誤!!\n\n"},
    {"image announcement times out",
     [](FakeHost& h) {
         h.scanner.faults.push_back(
             Fault{KEZ_OP_WRITE, KEZ_SUB_FIRMWARE, Phase::Reply, UsbIo::TimedOut});
     },
     "USB timeout error!!\n\nSend FW command error!!\n\n", "USB超時錯誤!!\n\n發送韌體命令錯誤!!\n\n"},
    {"image write fails",
     [](FakeHost& h) {
         h.scanner.faults.push_back(
             Fault{KEZ_OP_WRITE, KEZ_SUB_FIRMWARE, Phase::Data, UsbIo::ResultFailed});
     },
     "Get USB overlapped result error!!\n\nSend FW data error!!\n\n",
     "獲取USB重疊結果錯誤!!\n\n發送韌體數據錯誤!!\n\n"},
    {"progress poll rejected", [](FakeHost& h) { h.scanner.behaviour.reject_poll = true; },
     "During firmware update, please make sure device power is satble.\n\n"
     "Burning firmware error!!\n\n",
     "在韌體更新期間，請確保設備電源穩定。\n\n升級韌體錯誤!!\n\n"},
    {"progress poll unanswered",
     [](FakeHost& h) {
         h.scanner.faults.push_back(
             Fault{KEZ_OP_INQUIRY, KEZ_SUB_BURNPROGRESS, Phase::Reply, UsbIo::TimedOut});
     },
     "USB timeout error!!\n\nBurning firmware error!!\n\n", "USB超時錯誤!!\n\n升級韌體錯誤!!\n\n"},
    {"burn ends in another state", [](FakeHost& h) { h.scanner.behaviour.end_state = 3; },
     "\rBurning firmware...... (90%)   Burning firmware error!!\n\n",
     "\r韌體更新中...... (90%)   升級韌體錯誤!!\n\n"},
    {"burn never ends", [](FakeHost& h) { h.scanner.behaviour.burn_never_ends = true; },
     "\rBurning firmware...... (99%)   Burning firmware error!!\n\n",
     "\r韌體更新中...... (99%)   升級韌體錯誤!!\n\n"},
    {"imaging service does not stop", [](FakeHost& h) { h.services.service.stop_fails = true; },
     "Close WIA!! Please wait...\n\n"
     "Failed to close WIA!! Please restart your computer and update again!!\n\n",
     "關閉WIA!! 請稍候...\n\n關閉WIA失敗!! 請重新啟動電腦，再更新一次!!\n\n"},
    {"imaging service cannot be disabled",
     [](FakeHost& h) { h.services.service.change_fails = true; },
     "Failed to close WIA!! Please restart your computer and update again!!\n\n",
     "關閉WIA失敗!! 請重新啟動電腦，再更新一次!!\n\n"},
    {"imaging service configuration unreadable",
     [](FakeHost& h) { h.services.service.config_error = 5; },
     // The restore at the end cannot read it either.
     "QueryServiceConfig failed (5)"
     "Failed to close WIA!! Please restart your computer and update again!!\n\n"
     "QueryServiceConfig failed (5)",
     "QueryServiceConfig failed (5)關閉WIA失敗!! 請重新啟動電腦，再更新一次!!\n\n"
     "QueryServiceConfig failed (5)"},
};

TEST(FwsendUpdateFlow, EveryFailureEndsWithItsMessage) {
    for (const FailureCase& c : kFailures) {
        for (uint16_t lang_id : {kEnglishUs, kChineseTaiwan}) {
            FakeHost h;
            h.console.lang_id = lang_id;
            c.setup(h);
            EXPECT_EQ(h.run(), fwsend::kExitFailed) << c.name;
            const char* tail = lang_id == kChineseTaiwan ? c.chinese : c.english;
            EXPECT_TRUE(ends_with(h.console.out, tail)) << c.name << "\n" << h.console.out;
            EXPECT_EQ(count_of(h.console.out, lang_id == kChineseTaiwan ? "升級韌體完畢" : "done"), 0)
                << c.name;
            expect_clean_end(h);
        }
    }
}

TEST(FwsendUpdateFlow, TimeLimitsEndTheRun) {
    {
        // A silent scanner costs one reply limit.
        FakeHost h;
        h.scanner.behaviour.silent = true;
        EXPECT_EQ(h.run(), fwsend::kExitFailed);
        EXPECT_LE(h.clock.now(), 2000u + 500u * 2);  // the reply limit and the service waits
    }
    {
        // A burn that never ends is given up after the burn limit.
        FakeHost h;
        h.scanner.behaviour.burn_never_ends = true;
        EXPECT_EQ(h.run(), fwsend::kExitFailed);
        const int polls = h.scanner.count(KEZ_OP_INQUIRY, KEZ_SUB_BURNPROGRESS);
        EXPECT_EQ(polls, int(fwsend::kBurnLimitMs / fwsend::kPollIntervalMs));
        EXPECT_LT(h.clock.now(), uint64_t(fwsend::kBurnLimitMs) + 20000u);
        expect_clean_end(h);
    }
    {
        // A burn that takes long but ends within the limit is followed to its end.
        FakeHost h;
        h.scanner.behaviour.burn_ms = fwsend::kBurnLimitMs - 1000;
        EXPECT_EQ(h.run(), fwsend::kExitUpdated);
    }
}

TEST(FwsendUpdateFlow, FailedServiceStopWaitsAndRestores) {
    FakeHost h;
    h.services.service.change_fails = true;  // stopped, but cannot be disabled
    EXPECT_EQ(h.run(), fwsend::kExitFailed);
    EXPECT_NE(std::find(h.clock.sleeps.begin(), h.clock.sleeps.end(), 20000u), h.clock.sleeps.end());
    EXPECT_TRUE(h.scanner.commands.empty());
    EXPECT_EQ(h.services.changes, (std::vector<std::string>{"stop", "start"}));
    expect_clean_end(h);
}

TEST(FwsendUpdateFlow, ServiceGetsBackItsOwnStartType) {
    FakeHost h;
    h.services.service.start_type = fwsend::kServiceDemandStart;
    EXPECT_EQ(h.run(), fwsend::kExitUpdated);
    EXPECT_EQ(h.services.changes,
              (std::vector<std::string>{"stop", "start type 4", "start type 3", "start"}));
    expect_clean_end(h, fwsend::kServiceDemandStart);
}

TEST(FwsendUpdateFlow, StoppedServiceIsLeftAlone) {
    FakeHost h;
    h.services.service.state = fwsend::kServiceStopped;
    h.services.service.start_type = fwsend::kServiceDemandStart;
    EXPECT_EQ(h.run(), fwsend::kExitUpdated);
    EXPECT_TRUE(h.services.changes.empty());
    EXPECT_EQ(h.services.service.state, fwsend::kServiceStopped);
    EXPECT_FALSE(h.services.manager_open);
}

TEST(FwsendUpdateFlow, ScanApplicationHoldingItsMutex) {
    for (uint16_t lang_id : {kEnglishUs, kChineseTaiwan}) {
        FakeHost h;
        h.console.lang_id = lang_id;
        MutexHolder other(h.mutexes, kAppMutex);
        EXPECT_EQ(h.run(), fwsend::kExitFailed);
        EXPECT_EQ(std::count(h.mutexes.log.begin(), h.mutexes.log.end(),
                             "create " + kAppMutex + " existed"),
                  3);
        EXPECT_EQ(std::count(h.clock.sleeps.begin(), h.clock.sleeps.end(), fwsend::kMutexRetryMs),
                  2);
        EXPECT_TRUE(ends_with(
            h.console.out,
            lang_id == kChineseTaiwan
                ? "ZQ Scan 應用程序當前正在與此計算機上的其他任務或其他用戶一起使用。 請等到其他任務完成後再試。\n\n"
                : "The ZQ Scan application is currently in use with another task or another user "
                  "on this computer.  Please wait until the other task is complete and then try "
                  "again.\n\n"));
        EXPECT_TRUE(h.scanner.image.empty());
        expect_clean_end(h);
    }
}

TEST(FwsendUpdateFlow, ServiceToolHoldingItsMutex) {
    for (uint16_t lang_id : {kEnglishUs, kChineseTaiwan}) {
        FakeHost h;
        h.console.lang_id = lang_id;
        MutexHolder other(h.mutexes, fwsend::kToolMutexName);
        EXPECT_EQ(h.run(), fwsend::kExitFailed);
        EXPECT_TRUE(ends_with(
            h.console.out,
            lang_id == kChineseTaiwan
                ? "Halvern 應用程序當前正在與此計算機上的其他任務或其他用戶一起使用。 請等到其他任務完成後再試。\n\n"
                : "The Halvern application is currently in use with another task or another user "
                  "on this computer.  Please wait until the other task is complete and then try "
                  "again.\n\n"));
        // The scan application's mutex that was taken is given back.
        EXPECT_NE(std::find(h.mutexes.log.begin(), h.mutexes.log.end(), "release " + kAppMutex),
                  h.mutexes.log.end());
        expect_clean_end(h);
    }
}

TEST(FwsendUpdateFlow, MutexLetGoBetweenTriesIsTaken) {
    FakeHost h;
    std::unique_ptr<MutexHolder> other(new MutexHolder(h.mutexes, kAppMutex));
    h.clock.on_sleep = [&](uint32_t ms) {
        if (ms == fwsend::kMutexRetryMs) other.reset();
    };
    EXPECT_EQ(h.run(), fwsend::kExitUpdated);
    EXPECT_EQ(h.mutexes.log[0], "create " + kAppMutex + " existed");
    EXPECT_EQ(h.mutexes.log[2], "create " + kAppMutex + " owned");
    expect_clean_end(h);
}

}  // namespace
