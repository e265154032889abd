// The Windows side of the updater's host, faked for Linux: the service control manager with the
// imaging service, the registry, named mutexes as file locks that another program can hold, the
// program's resources from the generated images, and a console that keeps what it was given.
// FakeHost puts them together with a scanner on the bus.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fwsend/host.hpp"
#include "tests/fwsend/fake_scanner.hpp"

namespace fwsend_test {

struct FakeService {
    bool exists = true;
    uint32_t state = fwsend::kServiceRunning;
    uint32_t controls_accepted = 1;  // accepts the stop control
    uint32_t start_type = fwsend::kServiceAutoStart;
    uint32_t wait_hint = 500;
    int stop_pending_reads = 2;   // status reads in stop-pending before it is stopped
    int start_pending_reads = 1;  // status reads in start-pending before it runs
    bool manager_fails = false;
    bool stop_fails = false;
    bool stop_comes_back = false;  // after stop-pending it runs again
    uint32_t config_error = 0;     // non-zero: reading the configuration fails with it
    bool change_fails = false;
    bool start_falls_back = false;  // after start-pending it is stopped again
};

class FakeServiceManager : public fwsend::ServiceManager {
public:
    bool open_manager() override;
    bool open_service(const std::string& name) override;
    void close_service() override;
    void close_manager() override;
    bool query_status(fwsend::ServiceStatus& out) override;
    bool query_start_type(uint32_t& start_type, uint32_t& error) override;
    bool change_start_type(uint32_t start_type) override;
    bool control_stop(fwsend::ServiceStatus& out) override;
    bool start() override;

    // The calls that change the service, in order ("stop", "start type 4", "start").
    std::vector<std::string> changes;
    FakeService service;
    bool manager_open = false;
    bool service_open = false;

private:
    void status_of(fwsend::ServiceStatus& out) const;
    int pending_left_ = 0;
};

class FakeRegistry : public fwsend::Registry {
public:
    std::unique_ptr<fwsend::RegistryKey> open_local_machine(const std::string& path) override;
    // Puts an entry of the imaging device class at subkey n.
    void add_class_entry(int n, const std::string& create_file_name,
                         const std::string& matching_device_id, const std::string& friendly_name);

    std::map<std::string, std::map<std::string, std::string>> keys;  // path -> values
    int open_keys = 0;
};

// Named mutexes as exclusive file locks in a folder, so that a mutex can be held by another
// process. A name exists while any handle of this process or a lock of another one is on it.
class FileMutexes : public fwsend::NamedMutexes {
public:
    explicit FileMutexes(std::string dir) : dir_(std::move(dir)) {}
    fwsend::MutexCreation create_owned(const std::string& name) override;
    std::string file_of(const std::string& name) const;

    std::vector<std::string> log;  // "create NAME owned|existed", "release NAME", "close NAME"
    std::map<std::string, int> open_handles;

private:
    std::string dir_;
};

// Another program that holds a named mutex until it lets go.
class MutexHolder {
public:
    MutexHolder(const FileMutexes& mutexes, const std::string& name);
    ~MutexHolder() { let_go(); }
    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;
    void let_go();

private:
    pid_t pid_ = -1;
    int stop_fd_ = -1;
};

class FakeResources : public fwsend::Resources {
public:
    FakeResources();  // the three generated images
    fwsend::ResourceLoad load_binary(int id, const uint8_t*& data, std::size_t& size) override;

    std::map<int, std::vector<uint8_t>> images;
    std::set<int> not_loadable;
    std::vector<int> loaded;  // identifiers asked for
};

class FakeConsole : public fwsend::Console {
public:
    void write(const std::string& text) override { out += text; }
    void flush() override { ++flushes; }
    uint16_t user_language_id() override { return lang_id; }

    std::string out;
    int flushes = 0;
    uint16_t lang_id = 0x0409;
};

// A computer with the scanner at \\.\usbscan2 (after a device that does not open and one of
// another maker), its registry entry, the imaging service running, and mutexes in a fresh folder.
class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    fwsend::Host host() {
        return fwsend::Host{usb, services, registry, mutexes, resources, clock, console};
    }
    int run(const std::vector<std::string>& args = {});

    static constexpr const char* kScannerPath = "\\\\.\\usbscan2";
    static constexpr const char* kFriendlyName = "ZQ Scan 5000";

    std::string dir;
    FakeClock clock;
    FakeScanner scanner{clock};
    FakeUsbBus usb;
    FakeServiceManager services;
    FakeRegistry registry;
    FileMutexes mutexes;
    FakeResources resources;
    FakeConsole console;
};

// The stand-in firmware image of a resource, as the build generated it.
std::vector<uint8_t> read_image(int resource);

}  // namespace fwsend_test
