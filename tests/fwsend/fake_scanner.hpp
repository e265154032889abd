// The scanner end of the USB update, on a virtual clock: a still-image bus whose devices answer
// the device-descriptor request, and a scanner that speaks the update protocol with its ready,
// busy and burning states and its burn percentage. Faults can be put on any transfer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/records.hpp"
#include "fwsend/host.hpp"

namespace fwsend_test {

using fwsend::UsbDescriptor;
using fwsend::UsbIo;

// Virtual milliseconds: sleeping moves the time on at once.
class FakeClock : public fwsend::Clock {
public:
    explicit FakeClock(uint32_t start_tick = 0x10000000u) : start_(start_tick) {}
    uint32_t tick_ms() override { return uint32_t(start_ + now_); }
    void sleep_ms(uint32_t ms) override;
    void advance(uint64_t ms) { now_ += ms; }
    uint64_t now() const { return now_; }

    std::vector<uint32_t> sleeps;           // every sleep, in order
    std::function<void(uint32_t)> on_sleep;  // called after each sleep with its length

private:
    uint32_t start_;
    uint64_t now_ = 0;
};

// Which transfer of a command a fault hits.
enum class Phase { Command, Reply, Data };

struct Fault {
    uint8_t op;
    uint8_t sub;
    Phase phase;
    UsbIo io;                     // how the transfer ends
    bool short_transfer = false;  // with UsbIo::Ok: one byte less than asked
};

struct ScannerBehaviour {
    uint16_t ready_state = 0;  // 0 normal mode, 6 without guards
    uint8_t variant = 0;
    uint64_t busy_for_ms = 0;  // STATUS answers busy_state until then
    uint16_t busy_state = 4;
    uint64_t burn_ms = 10000;  // burning lasts this long after the image arrived
    bool burn_never_ends = false;
    uint16_t end_state = 0;  // the state after burning
    bool reject_download = false;
    bool reject_poll = false;
    bool silent = false;  // no reply ever comes
};

class FakeScanner {
public:
    explicit FakeScanner(FakeClock& clock) : clock_(clock) {}

    UsbIo write(const uint8_t* data, std::size_t size, uint32_t limit_ms, std::size_t& done);
    UsbIo read(uint8_t* data, std::size_t size, uint32_t limit_ms, std::size_t& done);

    // Commands of that kind received so far.
    int count(uint8_t op, uint8_t sub) const;

    ScannerBehaviour behaviour;
    std::vector<Fault> faults;

    std::vector<ActionCommand> commands;  // every command received, in order
    std::vector<uint8_t> image;           // the image received after DOWNLOAD
    uint16_t image_code = 0;
    bool protocol_error = false;          // a transfer that the protocol does not allow
    std::vector<uint32_t> limits;         // the time limit of every transfer, in order

private:
    const Fault* fault_for(Phase phase) const;
    UsbIo apply(const Fault* fault, std::size_t size, uint32_t limit_ms, std::size_t& done);
    ScannerStatus reply_to(const ActionCommand& command);

    FakeClock& clock_;
    bool have_command_ = false;
    ActionCommand last_{};
    uint32_t expected_data_ = 0;
    bool burning_ = false;
    uint64_t burn_start_ = 0;
};

// One still-image device object of the bus.
struct FakeUsbSlot {
    bool opens = true;
    bool descriptor_fails = false;
    UsbDescriptor descriptor{};
    FakeScanner* scanner = nullptr;  // null: a device that is not the scanner
};

class FakeUsbBus : public fwsend::UsbBus {
public:
    std::unique_ptr<fwsend::UsbDevice> open(const std::string& path) override;

    std::map<std::string, FakeUsbSlot> slots;  // by device path
    std::vector<std::string> opened;           // paths opened, in order
    int live_devices = 0;                      // device objects not closed yet
};

}  // namespace fwsend_test
