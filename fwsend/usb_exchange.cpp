// Command exchange and image transfer with their failure messages.
#include "fwsend/usb_exchange.hpp"

#include "fwsend/messages.hpp"

namespace fwsend {
namespace {

// The message of a transfer that did not end well, or -1 when it did.
int transfer_failure(UsbIo io, std::size_t done, std::size_t wanted, int call_failed_msg) {
    switch (io) {
    case UsbIo::CallFailed: return call_failed_msg;
    case UsbIo::TimedOut: return kMsgUsbTimeout;
    case UsbIo::ResultFailed: return kMsgOverlappedResultError;
    case UsbIo::Ok: break;
    }
    return done == wanted ? -1 : kMsgSizeMismatch;
}

}  // namespace

uint32_t data_limit_ms(std::size_t size) {
    return kCommandLimitMs + uint32_t(size / 512u);
}

ActionCommand status_command() {
    return kez::make_action_command(KEZ_OP_INQUIRY, KEZ_SUB_STATUS, 0, 0);
}

ActionCommand download_command(uint16_t image_code, uint32_t size) {
    return kez::make_action_command(KEZ_OP_WRITE, KEZ_SUB_FIRMWARE, image_code, size);
}

ActionCommand poll_command() {
    return kez::make_action_command(KEZ_OP_INQUIRY, KEZ_SUB_BURNPROGRESS, 0, 0);
}

int SendCommand(UsbDevice* device, const ActionCommand& command, ScannerStatus& reply,
                Console& console, int language) {
    if (device == nullptr) return 0;

    const kez::ActionCommandWire out = kez::wire(command);
    std::size_t done = 0;
    UsbIo io = device->write(out.data(), out.size(), kCommandLimitMs, done);
    int failure = transfer_failure(io, done, out.size(), kMsgWriteError);
    if (failure >= 0) {
        ShowMessage(console, failure, language);
        return 0;
    }

    kez::ScannerStatusWire in{};
    done = 0;
    io = device->read(in.data(), in.size(), kCommandLimitMs, done);
    failure = transfer_failure(io, done, in.size(), kMsgReadError);
    if (failure >= 0) {
        ShowMessage(console, failure, language);
        return 0;
    }
    kez::from_wire(in.data(), reply);
    return 1;
}

int SendData(UsbDevice* device, const uint8_t* image, std::size_t size, Console& console,
             int language) {
    if (device == nullptr) return 0;
    std::size_t done = 0;
    const UsbIo io = device->write(image, size, data_limit_ms(size), done);
    const int failure = transfer_failure(io, done, size, kMsgWriteError);
    if (failure >= 0) {
        ShowMessage(console, failure, language);
        return 0;
    }
    return 1;
}

}  // namespace fwsend
