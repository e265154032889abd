// The narrow views of the Windows host that the updater's logic works through: the USB still-image
// devices, the service control manager, the registry, named mutexes, the program's own resources,
// the clock and the console. The Win32 back ends live in win32/; tests supply their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fwsend {

// ---------------------------------------------------------------------------------------------
// USB still-image device
// ---------------------------------------------------------------------------------------------

// How one bulk transfer ended: the call itself failed, its completion did not come within the
// time limit, or the completed transfer reported a failure.
enum class UsbIo { Ok, CallFailed, TimedOut, ResultFailed };

// The 8-byte reply of the device-descriptor request.
struct UsbDescriptor {
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    uint16_t bcd_device = 0;
    uint16_t language_id = 0;
};

// One opened device object. Closing it (destroying the object) ends every transfer it has.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    virtual bool get_descriptor(UsbDescriptor& out) = 0;
    // Writes or reads size bytes, waiting at most limit_ms for the completion; done is the
    // transferred byte count of a completed transfer.
    virtual UsbIo write(const uint8_t* data, std::size_t size, uint32_t limit_ms,
                        std::size_t& done) = 0;
    virtual UsbIo read(uint8_t* data, std::size_t size, uint32_t limit_ms, std::size_t& done) = 0;
};

class UsbBus {
public:
    virtual ~UsbBus() = default;
    // Opens a device object by its path ("\\.\usbscanN"); null when it does not open.
    virtual std::unique_ptr<UsbDevice> open(const std::string& path) = 0;
};

// ---------------------------------------------------------------------------------------------
// Service control manager
// ---------------------------------------------------------------------------------------------

// Values of the service status and configuration that the updater uses.
enum : uint32_t {
    kServiceStopped = 1,
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,
    kServiceAutoStart = 2,
    kServiceDemandStart = 3,
    kServiceDisabled = 4,
};

// The seven values of a service status record.
struct ServiceStatus {
    uint32_t service_type = 0;
    uint32_t current_state = 0;
    uint32_t controls_accepted = 0;
    uint32_t win32_exit_code = 0;
    uint32_t service_exit_code = 0;
    uint32_t check_point = 0;
    uint32_t wait_hint = 0;
};

// The manager handle and one service handle.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    virtual bool open_manager() = 0;
    virtual bool open_service(const std::string& name) = 0;
    virtual void close_service() = 0;
    virtual void close_manager() = 0;
    virtual bool query_status(ServiceStatus& out) = 0;
    // The configured start type; on failure error is the system error code.
    virtual bool query_start_type(uint32_t& start_type, uint32_t& error) = 0;
    // Changes the start type only, every other setting stays.
    virtual bool change_start_type(uint32_t start_type) = 0;
    // Sends the stop control; out is the status it returns.
    virtual bool control_stop(ServiceStatus& out) = 0;
    virtual bool start() = 0;
};

// ---------------------------------------------------------------------------------------------
// Registry (HKEY_LOCAL_MACHINE)
// ---------------------------------------------------------------------------------------------

class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // Reads a string value that fits, with its terminating NUL, in capacity bytes.
    virtual bool read_string(const std::string& name, std::size_t capacity, std::string& out) = 0;
};

class Registry {
public:
    virtual ~Registry() = default;
    // Opens a key under HKEY_LOCAL_MACHINE for reading; null when it does not open.
    virtual std::unique_ptr<RegistryKey> open_local_machine(const std::string& path) = 0;
};

// ---------------------------------------------------------------------------------------------
// Named mutexes
// ---------------------------------------------------------------------------------------------

// A handle of a named mutex; destroying it closes the handle.
class NamedMutex {
public:
    virtual ~NamedMutex() = default;
    // Gives up ownership (the handle stays open).
    virtual void release() = 0;
};

struct MutexCreation {
    std::unique_ptr<NamedMutex> handle;  // null when the call failed
    bool existed = false;                // the name was open elsewhere: the handle is no owner
};

class NamedMutexes {
public:
    virtual ~NamedMutexes() = default;
    // Creates (or opens) the global mutex of that name, asking for its ownership; anyone may
    // open it.
    virtual MutexCreation create_owned(const std::string& name) = 0;
};

// ---------------------------------------------------------------------------------------------
// The program's own resources
// ---------------------------------------------------------------------------------------------

enum class ResourceLoad { Ok, NotFound, NotLoadable };

class Resources {
public:
    virtual ~Resources() = default;
    // A "BINARY" resource by its identifier, mapped for the life of the program.
    virtual ResourceLoad load_binary(int id, const uint8_t*& data, std::size_t& size) = 0;
};

// ---------------------------------------------------------------------------------------------
// Clock and console
// ---------------------------------------------------------------------------------------------

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t tick_ms() = 0;
    virtual void sleep_ms(uint32_t ms) = 0;
};

class Console {
public:
    virtual ~Console() = default;
    // Text is UTF-8; the console shows it in its own code page.
    virtual void write(const std::string& text) = 0;
    virtual void flush() = 0;
    // The user's default language identifier.
    virtual uint16_t user_language_id() = 0;
};

// Everything the updater uses of its host.
struct Host {
    UsbBus& usb;
    ServiceManager& services;
    Registry& registry;
    NamedMutexes& mutexes;
    Resources& resources;
    Clock& clock;
    Console& console;
};

}  // namespace fwsend
