// The fake scanner's update protocol and the fake still-image bus.
#include "tests/fwsend/fake_scanner.hpp"

#include <algorithm>
#include <cstring>

namespace fwsend_test {

// Time moves before the callback runs, so a test that changes the scanner from on_sleep already
// sees the later time.
void FakeClock::sleep_ms(uint32_t ms) {
    now_ += ms;
    sleeps.push_back(ms);
    if (on_sleep) on_sleep(ms);
}

int FakeScanner::count(uint8_t op, uint8_t sub) const {
    return int(std::count_if(commands.begin(), commands.end(), [&](const ActionCommand& c) {
        return c.byOPCode == op && c.bySubCode == sub;
    }));
}

// Matches against the last command decoded, so a Data fault is listed under the op and sub code of
// the command that announced the image. The first match wins, and a fault stays in the list and
// hits again on a retry.
const Fault* FakeScanner::fault_for(Phase phase) const {
    for (const Fault& f : faults)
        if (f.phase == phase && f.op == last_.byOPCode && f.sub == last_.bySubCode) return &f;
    return nullptr;
}

UsbIo FakeScanner::apply(const Fault* fault, std::size_t size, uint32_t limit_ms,
                         std::size_t& done) {
    // A timeout uses up the caller's whole limit in virtual time. On a result other than Ok, done
    // is left untouched.
    if (fault->io == UsbIo::TimedOut) clock_.advance(limit_ms);
    if (fault->io != UsbIo::Ok) return fault->io;
    done = fault->short_transfer ? size - 1 : size;
    return UsbIo::Ok;
}

UsbIo FakeScanner::write(const uint8_t* data, std::size_t size, uint32_t limit_ms,
                         std::size_t& done) {
    limits.push_back(limit_ms);
    // Nonzero only after an accepted download command has had its reply read, so the same write
    // call carries either a command or the image.
    if (expected_data_ != 0) {
        // The image that the last DOWNLOAD announced.
        const Fault* fault = fault_for(Phase::Data);
        // A fault returns before the state changes: no image is stored, no burn starts, and the
        // next write is still taken as image data.
        if (fault != nullptr) return apply(fault, size, limit_ms, done);
        if (size != expected_data_) protocol_error = true;
        image.assign(data, data + size);
        image_code = last_.wDTQ;
        expected_data_ = 0;
        burning_ = true;
        burn_start_ = clock_.now();
        done = size;
        return UsbIo::Ok;
    }
    // The transfer itself succeeds, so the sender carries on and the test finds the mistake in
    // protocol_error.
    if (size != KEZ_ACTIONCOMMAND_SIZE) {
        protocol_error = true;
        done = size;
        return UsbIo::Ok;
    }
    kez::from_wire(data, last_);
    if (last_.dwSignature != KEZ_ACTION_SIGNATURE) protocol_error = true;
    // Logged before faults are looked up, so count() includes commands whose transfer then failed.
    // Such a command does not set have_command_.
    commands.push_back(last_);
    const Fault* fault = fault_for(Phase::Command);
    if (fault != nullptr) return apply(fault, size, limit_ms, done);
    have_command_ = true;
    done = size;
    return UsbIo::Ok;
}

UsbIo FakeScanner::read(uint8_t* data, std::size_t size, uint32_t limit_ms, std::size_t& done) {
    limits.push_back(limit_ms);
    if (behaviour.silent) {
        clock_.advance(limit_ms);
        return UsbIo::TimedOut;
    }
    if (!have_command_ || size != KEZ_SCANNERSTATUS_SIZE) {
        protocol_error = true;
        return UsbIo::ResultFailed;
    }
    // Each command earns one reply; a second read without a new command is a protocol error.
    have_command_ = false;
    const ScannerStatus status = reply_to(last_);
    const kez::ScannerStatusWire wire = kez::wire(status);
    std::memcpy(data, wire.data(), wire.size());
    const Fault* fault = fault_for(Phase::Reply);
    if (fault != nullptr) {
        // The reply has already armed the data phase, but the sender did not get it properly.
        // Clearing this makes the next write count as a command again.
        expected_data_ = 0;
        return apply(fault, size, limit_ms, done);
    }
    done = size;
    return UsbIo::Ok;
}

ScannerStatus FakeScanner::reply_to(const ActionCommand& command) {
    ScannerStatus s{};
    const ScannerBehaviour& b = behaviour;
    if (command.byOPCode == KEZ_OP_INQUIRY && command.bySubCode == KEZ_SUB_STATUS) {
        // Busy time runs from zero on the virtual clock, not from the first command.
        const bool busy = clock_.now() < b.busy_for_ms;
        s.wFWInfo = busy ? b.busy_state : b.ready_state;
        s.byImageVariant = b.variant;
    } else if (command.byOPCode == KEZ_OP_WRITE && command.bySubCode == KEZ_SUB_FIRMWARE) {
        if (b.reject_download) {
            s.dwLastErr = KVCE_FW_UPDATE_REJECTED;
        } else {
            expected_data_ = command.dwLength;
            if (expected_data_ == 0) protocol_error = true;
        }
        s.wFWInfo = b.ready_state;
    } else if (command.byOPCode == KEZ_OP_INQUIRY && command.bySubCode == KEZ_SUB_BURNPROGRESS) {
        if (b.reject_poll) s.dwLastErr = KVCE_FW_UPDATE_REJECTED;
        const uint64_t elapsed = clock_.now() - burn_start_;
        if (!burning_) {
            s.wFWInfo = b.ready_state;
        } else if (b.burn_never_ends || elapsed < b.burn_ms) {
            s.wFWInfo = 7;
            // With burn_ms 10000, 2500 ms after the image the answer is 25. The cap of 99 keeps
            // 100 for the finished state, also when burning never ends, and the inner max avoids
            // dividing by zero when burn_ms is 0.
            s.byBurnPercent = uint8_t(std::min<uint64_t>(99, elapsed * 100 / std::max<uint64_t>(1, b.burn_ms)));
        } else {
            // The burning flag stays set, so later polls repeat this end state.
            s.wFWInfo = b.end_state;
            s.byBurnPercent = 100;
        }
    } else {
        protocol_error = true;
    }
    return s;
}

namespace {

class FakeUsbDevice : public fwsend::UsbDevice {
public:
    // The slot is copied, so later changes to the bus's map do not reach an open device, while the
    // scanner behind the pointer is shared. The bus must outlive its devices, because the
    // destructor updates its count.
    FakeUsbDevice(FakeUsbBus& bus, const FakeUsbSlot& slot) : bus_(bus), slot_(slot) {
        ++bus_.live_devices;
    }
    ~FakeUsbDevice() override { --bus_.live_devices; }

    bool get_descriptor(UsbDescriptor& out) override {
        if (slot_.descriptor_fails) return false;
        out = slot_.descriptor;
        return true;
    }
    UsbIo write(const uint8_t* data, std::size_t size, uint32_t limit_ms,
                std::size_t& done) override {
        if (slot_.scanner == nullptr) return UsbIo::CallFailed;
        return slot_.scanner->write(data, size, limit_ms, done);
    }
    UsbIo read(uint8_t* data, std::size_t size, uint32_t limit_ms, std::size_t& done) override {
        if (slot_.scanner == nullptr) return UsbIo::CallFailed;
        return slot_.scanner->read(data, size, limit_ms, done);
    }

private:
    FakeUsbBus& bus_;
    FakeUsbSlot slot_;
};

}  // namespace

std::unique_ptr<fwsend::UsbDevice> FakeUsbBus::open(const std::string& path) {
    auto it = slots.find(path);
    if (it == slots.end() || !it->second.opens) return nullptr;
    // Only successful opens are recorded; an unknown path or a slot that refuses returns null
    // first.
    opened.push_back(path);
    return std::unique_ptr<fwsend::UsbDevice>(new FakeUsbDevice(*this, it->second));
}

}  // namespace fwsend_test
