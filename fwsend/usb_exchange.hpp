// Command exchange over the scanner's bulk pipes: a 16-byte ActionCommand answered by a 32-byte
// ScannerStatus, and the one bulk write of a firmware image. Each transfer has a time limit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.hpp"
#include "fwsend/host.hpp"

namespace fwsend {

// Time limit of each command and reply transfer.
constexpr uint32_t kCommandLimitMs = 1000;

// Time limit of the image transfer: the command limit plus one second for every 512 KiB, which
// even a full-speed link moves in time (a 40 MiB image gets 81 s).
uint32_t data_limit_ms(std::size_t size);

// The three commands of the update.
ActionCommand status_command();
ActionCommand download_command(uint16_t image_code, uint32_t size);
ActionCommand poll_command();

// Writes the command and reads the reply; 1 on success, else 0 after printing the failure.
int SendCommand(UsbDevice* device, const ActionCommand& command, ScannerStatus& reply,
                Console& console, int language);

// Writes the whole image in one transfer; 1 on success, else 0 after printing the failure.
int SendData(UsbDevice* device, const uint8_t* image, std::size_t size, Console& console,
             int language);

}  // namespace fwsend
