// The numbered console messages in the two languages, and the progress texts.
#pragma once

#include <cstddef>
#include <string>

#include "fwsend/host.hpp"

namespace fwsend {

enum Msg {
    kMsgNoFollowingArgument = 0,
    kMsgDescriptorError = 1,
    kMsgDeviceFound = 2,
    kMsgDeviceNotFound = 3,
    kMsgLoadingFirmware = 4,
    kMsgFindResourceError = 5,
    kMsgLoadResourceError = 6,
    kMsgLockResourceError = 7,
    kMsgResourceLengthZero = 8,
    kMsgLineBreak = 9,
    kMsgCheckingFirmware = 10,
    kMsgDeviceBusy = 11,
    kMsgCheckStatusError = 12,
    kMsgNotResponsed = 13,
    kMsgSendingFirmware = 14,
    kMsgSendCommandError = 15,
    kMsgSendDataError = 16,
    kMsgUpgradeWait = 17,
    kMsgPleaseReboot = 18,
    kMsgBurningDone = 19,
    kMsgBurningError = 20,
    kMsgUsbTimeout = 21,
    kMsgOverlappedResultError = 22,
    kMsgWriteError = 23,
    kMsgReadError = 24,
    kMsgSizeMismatch = 25,
    kMsgCloseWiaFailed = 26,
    kMsgCloseWia = 27,
    kMsgPowerStable = 28,
    kMsgScanAppBusy = 29,
    kMsgScanAppBusyWait = 30,
    kMsgToolBusy = 31,
    kMsgCount = 32,
};

enum Language { kEnglish = 0, kChinese = 1 };

// The user's default language identifier that selects the Chinese texts (Chinese, Taiwan).
constexpr uint16_t kLangChineseTaiwan = 0x0404;

// The text of a message (UTF-8); empty for an index outside the table.
const char* message_text(int index, int language);

// Prints the message followed by a line break.
void ShowMessage(Console& console, int index, int language);

// The text of the progress lines while burning, and of the closing 100% line.
const char* progress_text(int language);
const char* progress_done_text(int language);

// The language of the messages for a user's default language identifier.
int language_for(uint16_t lang_id);

}  // namespace fwsend
