// The scanner's registry entry and the two named mutexes through which the maker's scan
// application and its service tool claim the scanner.
#pragma once

#include <string>

#include "fwsend/fwsend_state.hpp"
#include "fwsend/host.hpp"

namespace fwsend {

// The imaging device class under HKEY_LOCAL_MACHINE.
constexpr const char* kImagingClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{6bdd1fc6-810f-11d0-bec7-08002be2092f}";
constexpr int kClassSubkeys = 10000;  // subkeys 0000 to 9999

// The scanner on USB.
constexpr uint16_t kScannerVendorId = 0x03F0;
constexpr uint16_t kScannerProductId = 0x5C05;

// Size of the friendly-name text, with its NUL.
constexpr std::size_t kFriendlyNameSize = 260;

constexpr const char* kScanAppMutexPrefix = "Global\\ZQ_SCAN_EXT_APP_MUTEX_";
constexpr const char* kToolMutexName = "{6A4C27BF-F5C4-4f3c-9E7A-F7B6AA7E5F1D}";

// Tries of taking a mutex, and the time between them.
constexpr int kMutexTries = 3;
constexpr uint32_t kMutexRetryMs = 1000;

// Finds the subkey whose device path is the scanner's and reads its friendly name into the
// state; 1 when found and read, else 0.
int FindDeviceFriendlyName(Registry& registry, FwsendState& state);

// 1 when the scan application's mutex (named after the friendly name) is held, else 0.
int LockScanAppMutex(NamedMutexes& mutexes, Clock& clock, FwsendState& state);
// 1 when the service tool's mutex is held, else 0.
int LockToolMutex(NamedMutexes& mutexes, Clock& clock, FwsendState& state);
// Releases both mutexes that are held.
void ReleaseAppMutexes(FwsendState& state);

}  // namespace fwsend
