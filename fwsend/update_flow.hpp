// The update run: device search, imaging service stop, wait for ready, guards, image choice and
// transfer, burning progress, and the clean-up at every end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fwsend/fwsend_state.hpp"
#include "fwsend/host.hpp"

namespace fwsend {

// Exit status: 0 when the firmware was burnt, 1 when the update failed.
constexpr int kExitUpdated = 0;
constexpr int kExitFailed = 1;

// Waits and limits of the run.
constexpr uint32_t kReadyLimitMs = 600000;   // the scanner must become ready within this
constexpr uint32_t kBusyRetryMs = 1000;
constexpr uint32_t kServiceFailureWaitMs = 20000;
constexpr uint32_t kBurnStartWaitMs = 6000;
constexpr uint32_t kPollIntervalMs = 1000;
// A burn still running after this long is taken as failed, so the run always ends.
constexpr uint32_t kBurnLimitMs = 1200000;

// Update states in wFWInfo.
constexpr uint16_t kStateReady = 0;         // normal mode: the guards must pass
constexpr uint16_t kStateReadyNoGuard = 6;  // the guards are skipped
constexpr uint16_t kStateBurning = 7;

// The image that the ready state and the variant byte ask for.
struct ImageChoice {
    uint16_t code;  // wDTQ of the image announcement
    int resource;   // "BINARY" resource identifier
};
ImageChoice choose_image(uint16_t state, uint8_t variant);

// Reads the command line (the arguments after the program name).
void read_command_line(const std::vector<std::string>& args, Console& console, int language);

// The device path of still-image device n.
std::string usbscan_path(int n);
constexpr int kUsbscanDevices = 256;

// Opens the first still-image device that is the scanner and keeps its path in the state.
std::unique_ptr<UsbDevice> find_scanner(UsbBus& usb, Console& console, FwsendState& state);

// The progress line of poll k (1 for the first).
std::string progress_line(int k, int percent, int language);

// The whole run; returns the exit status.
int run_update(Host& host, const std::vector<std::string>& args);

}  // namespace fwsend
