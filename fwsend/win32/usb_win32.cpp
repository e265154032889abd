// Still-image device objects of the usbscan driver: device descriptor and bulk transfers.
#include "fwsend/win32/win32_host.hpp"

namespace fwsend {
namespace {

// The usbscan driver's device-descriptor request.
constexpr DWORD kIoctlGetDeviceDescriptor = 0x80002018;

// An auto-reset event for one overlapped operation, closed on every way out.
class Event {
public:
    Event() : handle_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

class Win32UsbDevice : public UsbDevice {
public:
    explicit Win32UsbDevice(HANDLE handle) : handle_(handle) {}
    ~Win32UsbDevice() override { CloseHandle(handle_); }
    Win32UsbDevice(const Win32UsbDevice&) = delete;
    Win32UsbDevice& operator=(const Win32UsbDevice&) = delete;

    bool get_descriptor(UsbDescriptor& out) override {
        USHORT reply[4] = {};
        std::size_t done = 0;
        const UsbIo io = overlapped(
            [&](OVERLAPPED* ov) {
                return DeviceIoControl(handle_, kIoctlGetDeviceDescriptor, nullptr, 0, reply,
                                       sizeof reply, nullptr, ov);
            },
            1000, done);
        if (io != UsbIo::Ok || done != sizeof reply) return false;
        out.vendor_id = reply[0];
        out.product_id = reply[1];
        out.bcd_device = reply[2];
        out.language_id = reply[3];
        return true;
    }

    UsbIo write(const uint8_t* data, std::size_t size, uint32_t limit_ms,
                std::size_t& done) override {
        if (size > MAXDWORD) return UsbIo::CallFailed;
        return overlapped(
            [&](OVERLAPPED* ov) { return WriteFile(handle_, data, DWORD(size), nullptr, ov); },
            limit_ms, done);
    }

    UsbIo read(uint8_t* data, std::size_t size, uint32_t limit_ms, std::size_t& done) override {
        if (size > MAXDWORD) return UsbIo::CallFailed;
        return overlapped(
            [&](OVERLAPPED* ov) { return ReadFile(handle_, data, DWORD(size), nullptr, ov); },
            limit_ms, done);
    }

private:
    // Starts an overlapped operation and waits at most limit_ms for it. An operation that runs
    // out of time is cancelled, and its end is awaited, before its buffer and event go away.
    template <class Start>
    UsbIo overlapped(Start start, uint32_t limit_ms, std::size_t& done) {
        done = 0;
        Event event;
        if (event.get() == nullptr) return UsbIo::CallFailed;
        OVERLAPPED ov{};
        ov.hEvent = event.get();
        if (!start(&ov) && GetLastError() != ERROR_IO_PENDING) return UsbIo::CallFailed;

        DWORD transferred = 0;
        if (WaitForSingleObject(event.get(), limit_ms) != WAIT_OBJECT_0) {
            CancelIoEx(handle_, &ov);
            GetOverlappedResult(handle_, &ov, &transferred, TRUE);
            return UsbIo::TimedOut;
        }
        if (!GetOverlappedResult(handle_, &ov, &transferred, TRUE)) return UsbIo::ResultFailed;
        done = transferred;
        return UsbIo::Ok;
    }

    HANDLE handle_;
};

}  // namespace

std::unique_ptr<UsbDevice> Win32UsbBus::open(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_SYSTEM | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return nullptr;
    return std::unique_ptr<UsbDevice>(new Win32UsbDevice(handle));
}

}  // namespace fwsend
