// Search of the still-image devices for the scanner.
#include <cstdio>

#include "fwsend/guards.hpp"
#include "fwsend/messages.hpp"
#include "fwsend/update_flow.hpp"

namespace fwsend {

std::string usbscan_path(int n) {
    // The longest result, 11 characters of prefix, 11 of a negative int and the NUL, fits.
    char path[32];
    std::snprintf(path, sizeof path, "\\\\.\\usbscan%d", n);
    return path;
}

// The first match is returned still open, and its path stays in the state for
// FindDeviceFriendlyName to compare with. On null, state.device_path is unchanged.
std::unique_ptr<UsbDevice> find_scanner(UsbBus& usb, Console& console, FwsendState& state) {
    for (int n = 0; n < kUsbscanDevices; ++n) {
        const std::string path = usbscan_path(n);
        std::unique_ptr<UsbDevice> device = usb.open(path);
        if (!device) continue;
        UsbDescriptor descriptor;
        // An unreadable descriptor is reported, but the search goes on.
        if (!device->get_descriptor(descriptor)) {
            ShowMessage(console, kMsgDescriptorError, state.language);
            continue;
        }
        if (descriptor.vendor_id == kScannerVendorId && descriptor.product_id == kScannerProductId) {
            state.device_path = path;
            return device;
        }
    }
    return nullptr;
}

}  // namespace fwsend
