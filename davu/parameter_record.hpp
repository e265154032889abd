// The device program's parameter records (the time record, kind 2; the network settings, kind 4)
// as this library reads and writes them through the scanner-control library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kez::davu {

// Held across every read-modify-write of a parameter record, and around every whole-record write:
// two requests changing one record (the network settings carry members of several resources)
// must not lose each other's change.
std::mutex &parameter_record_lock();

// One record of a kind, zeroed, with its little-endian fields.
class ParameterRecord {
public:
    ParameterRecord(int kind, size_t size) : kind_(kind), bytes_(size, 0) {}

    // Through davu_kvc_fd: false when the exchange fails or the device refuses.
    bool read();
    bool write() const;

    int number(size_t offset) const;
    void set_number(size_t offset, int value);
    int byte(size_t offset) const { return bytes_.at(offset); }
    void set_byte(size_t offset, int value) { bytes_.at(offset) = uint8_t(value); }
    // A text of a field of field bytes: up to its first NUL, never past the field.
    std::string text(size_t offset, size_t field) const;
    // Stores a text with its NUL in a field of field bytes (the rest cleared): false, nothing
    // stored, when it does not fit.
    bool set_text(size_t offset, size_t field, const char *text);

private:
    int kind_;
    std::vector<uint8_t> bytes_;
};

}  // namespace kez::davu
