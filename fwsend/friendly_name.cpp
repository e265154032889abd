// The scanner's entry in the imaging device class of the registry.
#include <cctype>
#include <cstdio>
#include <string>

#include "fwsend/guards.hpp"

namespace fwsend {
namespace {

constexpr std::size_t kValueSize = 260;

bool equal_ignoring_case(const std::string& a, const std::string& b) {
    // Equal lengths let the loop index both strings by a's size.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

// "usb\vid_vvvv&pid_pppp...": the vendor identifier at position 8, the product at 17. A shorter
// identifier matches nothing.
bool ids_match(const std::string& matching_id) {
    char vid[8];
    char pid[8];
    // Padded to four digits to line up with the identifier's text: 0x03F0 becomes "03f0".
    std::snprintf(vid, sizeof vid, "%04x", unsigned(kScannerVendorId));
    std::snprintf(pid, sizeof pid, "%04x", unsigned(kScannerProductId));
    // The product ends at 17 + 4 = 21; substr would throw if its start lay past the end.
    if (matching_id.size() < 21) return false;
    return equal_ignoring_case(matching_id.substr(8, 4), vid) &&
           equal_ignoring_case(matching_id.substr(17, 4), pid);
}

}  // namespace

// Needs state.device_path from find_scanner. A subkey must match both that path and the USB
// identifiers.
int FindDeviceFriendlyName(Registry& registry, FwsendState& state) {
    for (int n = 0; n < kClassSubkeys; ++n) {
        char path[160];
        // Subkey names have four digits, so 7 is opened as "0007".
        std::snprintf(path, sizeof path, "%s\\%04d", kImagingClassKey, n);
        std::unique_ptr<RegistryKey> key = registry.open_local_machine(path);
        // Numbers may have gaps, so a missing subkey doesn't end the search.
        if (!key) continue;

        std::string device_path;
        if (!key->read_string("CreateFileName", kValueSize, device_path) ||
            !equal_ignoring_case(device_path, state.device_path))
            continue;
        std::string matching_id;
        if (!key->read_string("MatchingDeviceId", kValueSize, matching_id) ||
            !ids_match(matching_id))
            continue;

        std::string name;
        // The matching subkey settles the result: without a readable name no further ones are
        // tried, and state.friendly_name keeps its old value.
        if (!key->read_string("FriendlyName", kFriendlyNameSize, name)) return 0;
        state.friendly_name = name;
        return 1;
    }
    return 0;
}

}  // namespace fwsend
