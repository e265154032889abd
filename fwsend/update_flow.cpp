// The update run from the device search to the end of burning.
#include "fwsend/update_flow.hpp"

#include <cstdio>

#include "fwsend/guards.hpp"
#include "fwsend/messages.hpp"
#include "fwsend/usb_exchange.hpp"
#include "fwsend/wia_control.hpp"

namespace fwsend {
namespace {

// What every end of the run after the service stop does: the mutexes are let go and the imaging
// service gets back what it had, whichever way the run ends.
class EndOfRun {
public:
    EndOfRun(CWIAControl& wia, bool restore, FwsendState& state)
        : wia_(wia), restore_(restore), state_(state) {}
    ~EndOfRun() {
        ReleaseAppMutexes(state_);
        if (restore_) wia_.Restore();
    }
    EndOfRun(const EndOfRun&) = delete;
    EndOfRun& operator=(const EndOfRun&) = delete;

private:
    CWIAControl& wia_;
    bool restore_;
    FwsendState& state_;
};

class Updater {
public:
    Updater(Host& host, UsbDevice* device, FwsendState& state)
        : host_(host), device_(device), state_(state) {}

    // Steps from the wait for ready to the end of burning; true when the firmware was burnt.
    bool run() {
        ScannerStatus ready{};
        if (!wait_until_ready(ready)) return false;
        if (ready.wFWInfo == kStateReady && !claim_scanner()) return false;

        const ImageChoice choice = choose_image(ready.wFWInfo, ready.byImageVariant);
        show(kMsgLoadingFirmware);
        const uint8_t* image = nullptr;
        std::size_t size = 0;
        if (!load_image(choice.resource, image, size)) return false;
        if (!send_image(choice.code, image, size)) return false;

        host_.clock.sleep_ms(kBurnStartWaitMs);
        show(kMsgUpgradeWait);
        show(kMsgPowerStable);
        return follow_burning();
    }

private:
    void show(int index) { ShowMessage(host_.console, index, state_.language); }

    // Ends the update with the mutexes released and a message.
    bool fail(int index) {
        ReleaseAppMutexes(state_);
        show(index);
        return false;
    }

    uint32_t since(uint32_t start) { return uint32_t(host_.clock.tick_ms() - start); }

    bool exchange(const ActionCommand& command, ScannerStatus& reply) {
        return SendCommand(device_, command, reply, host_.console, state_.language) == 1;
    }

    bool wait_until_ready(ScannerStatus& reply) {
        const uint32_t start = host_.clock.tick_ms();
        for (;;) {
            if (!exchange(status_command(), reply)) {
                show(kMsgCheckStatusError);
                return false;
            }
            if (reply.wFWInfo == kStateReady || reply.wFWInfo == kStateReadyNoGuard) return true;
            show(kMsgDeviceBusy);
            host_.clock.sleep_ms(kBusyRetryMs);
            if (since(start) >= kReadyLimitMs) {
                show(kMsgNotResponsed);
                return false;
            }
        }
    }

    bool claim_scanner() {
        if (!FindDeviceFriendlyName(host_.registry, state_)) return fail(kMsgScanAppBusyWait);
        if (!LockScanAppMutex(host_.mutexes, host_.clock, state_)) return fail(kMsgScanAppBusy);
        if (!LockToolMutex(host_.mutexes, host_.clock, state_)) return fail(kMsgToolBusy);
        return true;
    }

    bool load_image(int resource, const uint8_t*& image, std::size_t& size) {
        switch (host_.resources.load_binary(resource, image, size)) {
        case ResourceLoad::NotFound: return fail(kMsgFindResourceError);
        case ResourceLoad::NotLoadable: return fail(kMsgLoadResourceError);
        case ResourceLoad::Ok: break;
        }
        if (size == 0) return fail(kMsgResourceLengthZero);
        host_.console.write("\n");
        show(kMsgCheckingFirmware);
        show(kMsgSendingFirmware);
        return true;
    }

    bool send_image(uint16_t code, const uint8_t* image, std::size_t size) {
        ScannerStatus reply{};
        if (size > UINT32_MAX || !exchange(download_command(code, uint32_t(size)), reply) ||
            reply.dwLastErr == KVCE_FW_UPDATE_REJECTED)
            return fail(kMsgSendCommandError);
        if (!SendData(device_, image, size, host_.console, state_.language))
            return fail(kMsgSendDataError);
        return true;
    }

    bool poll(ScannerStatus& reply) {
        return exchange(poll_command(), reply) && reply.dwLastErr != KVCE_FW_UPDATE_REJECTED;
    }

    bool follow_burning() {
        ScannerStatus reply{};
        if (!poll(reply)) return fail(kMsgBurningError);
        const uint32_t start = host_.clock.tick_ms();
        for (int k = 1; reply.wFWInfo == kStateBurning; ++k) {
            host_.console.write(progress_line(k, reply.byBurnPercent, state_.language));
            host_.console.flush();
            host_.clock.sleep_ms(kPollIntervalMs);
            if (since(start) >= kBurnLimitMs) return fail(kMsgBurningError);
            if (!poll(reply)) return fail(kMsgBurningError);
        }
        if (reply.wFWInfo != kStateReady && reply.wFWInfo != kStateReadyNoGuard)
            return fail(kMsgBurningError);

        char line[128];
        std::snprintf(line, sizeof line, "\r%s... (100%%)        \n",
                      progress_done_text(state_.language));
        host_.console.write(line);
        host_.clock.sleep_ms(kPollIntervalMs);
        show(kMsgBurningDone);
        ReleaseAppMutexes(state_);
        return true;
    }

    Host& host_;
    UsbDevice* device_;
    FwsendState& state_;
};

}  // namespace

std::string progress_line(int k, int percent, int language) {
    const char* format = k % 2 == 0   ? "\r%s...... (%d%%)   "
                         : k % 3 == 0 ? "\r%s......... (%d%%)"
                                      : "\r%s... (%d%%)      ";
    char line[128];
    std::snprintf(line, sizeof line, format, progress_text(language), percent);
    return line;
}

int run_update(Host& host, const std::vector<std::string>& args) {
    FwsendState state;
    state.language = language_for(host.console.user_language_id());
    read_command_line(args, host.console, state.language);
    CWIAControl wia(host.services, host.console, host.clock);

    std::unique_ptr<UsbDevice> device = find_scanner(host.usb, host.console, state);
    if (!device) {
        ReleaseAppMutexes(state);
        ShowMessage(host.console, kMsgDeviceNotFound, state.language);
        return kExitFailed;
    }
    ShowMessage(host.console, kMsgDeviceFound, state.language);
    ShowMessage(host.console, kMsgCloseWia, state.language);

    const ServiceStop stop = wia.Stop();
    const EndOfRun end(wia, stop != ServiceStop::LeftAlone, state);
    if (stop == ServiceStop::Failed) {
        ShowMessage(host.console, kMsgCloseWiaFailed, state.language);
        host.clock.sleep_ms(kServiceFailureWaitMs);
        return kExitFailed;
    }
    return Updater(host, device.get(), state).run() ? kExitUpdated : kExitFailed;
}

}  // namespace fwsend
