// The Win32 back ends of the updater's host views.
#pragma once

#include <windows.h>

#include "fwsend/host.hpp"

namespace fwsend {

// Still-image devices through the usbscan driver, opened for overlapped I/O so that every
// transfer's time limit acts.
class Win32UsbBus : public UsbBus {
public:
    std::unique_ptr<UsbDevice> open(const std::string& path) override;
};

// The service control manager.
class Win32ServiceManager : public ServiceManager {
public:
    ~Win32ServiceManager() override;
    bool open_manager() override;
    bool open_service(const std::string& name) override;
    void close_service() override;
    void close_manager() override;
    bool query_status(ServiceStatus& out) override;
    bool query_start_type(uint32_t& start_type, uint32_t& error) override;
    bool change_start_type(uint32_t start_type) override;
    bool control_stop(ServiceStatus& out) override;
    bool start() override;

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

class Win32Registry : public Registry {
public:
    std::unique_ptr<RegistryKey> open_local_machine(const std::string& path) override;
};

class Win32Mutexes : public NamedMutexes {
public:
    MutexCreation create_owned(const std::string& name) override;
};

// The program's own "BINARY" resources.
class Win32Resources : public Resources {
public:
    ResourceLoad load_binary(int id, const uint8_t*& data, std::size_t& size) override;
};

class Win32Clock : public Clock {
public:
    uint32_t tick_ms() override;
    void sleep_ms(uint32_t ms) override;
};

// Standard output in the Traditional Chinese code page (950), in which the Chinese messages are
// shown; the English ones are plain ASCII and the same in every code page.
class Win32Console : public Console {
public:
    void write(const std::string& text) override;
    void flush() override;
    uint16_t user_language_id() override;
};

}  // namespace fwsend
