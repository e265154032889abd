// The faked Windows side of the updater's host.
#include "tests/fwsend/fake_windows.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "fwsend/guards.hpp"
#include "fwsend/update_flow.hpp"
#include "fwsend/wia_control.hpp"

namespace fwsend_test {

using fwsend::ServiceStatus;

// ---------------------------------------------------------------------------------------------
// Service control manager
// ---------------------------------------------------------------------------------------------

bool FakeServiceManager::open_manager() {
    if (service.manager_fails) return false;
    manager_open = true;
    return true;
}

bool FakeServiceManager::open_service(const std::string& name) {
    // A service opens only through an open manager, and only under the one name compared here. Any
    // other name fails just as a service that does not exist.
    if (!manager_open || !service.exists || name != fwsend::kImagingServiceName) return false;
    service_open = true;
    return true;
}

void FakeServiceManager::close_service() { service_open = false; }
void FakeServiceManager::close_manager() { manager_open = false; }

void FakeServiceManager::status_of(ServiceStatus& out) const {
    out = ServiceStatus{};
    out.service_type = 0x20;
    out.current_state = service.state;
    // The stop control is reported as accepted only while the service runs; in the pending and
    // stopped states the field reads 0.
    out.controls_accepted = service.state == fwsend::kServiceRunning ? service.controls_accepted : 0;
    out.wait_hint = service.wait_hint;
}

// Time passes here by reads, not by the clock. Each read in a pending state takes one off
// pending_left_, and the read that brings it to zero already reports the final state: with 2 left,
// the first read says pending and the second says stopped or running.
bool FakeServiceManager::query_status(ServiceStatus& out) {
    if (!service_open) return false;
    FakeService& s = service;
    if ((s.state == fwsend::kServiceStopPending || s.state == fwsend::kServiceStartPending) &&
        --pending_left_ <= 0) {
        const bool stopping = s.state == fwsend::kServiceStopPending;
        const bool back = stopping ? s.stop_comes_back : s.start_falls_back;
        // The two flags turn the outcome round: a stop ends stopped unless stop_comes_back, and a
        // start ends running unless start_falls_back. For a start that falls back, false != true
        // gives stopped.
        s.state = (stopping != back) ? fwsend::kServiceStopped : fwsend::kServiceRunning;
    }
    status_of(out);
    return true;
}

bool FakeServiceManager::query_start_type(uint32_t& start_type, uint32_t& error) {
    if (!service_open) return false;
    // The error is set only on this path; with no service open the call fails and leaves it
    // untouched.
    if (service.config_error != 0) {
        error = service.config_error;
        return false;
    }
    start_type = service.start_type;
    return true;
}

bool FakeServiceManager::change_start_type(uint32_t start_type) {
    if (!service_open || service.change_fails) return false;
    // Logged only once the call is sure to succeed, so refused calls leave no entry in changes.
    changes.push_back("start type " + std::to_string(start_type));
    service.start_type = start_type;
    return true;
}

bool FakeServiceManager::control_stop(ServiceStatus& out) {
    if (!service_open || service.stop_fails || service.state != fwsend::kServiceRunning)
        return false;
    changes.push_back("stop");
    service.state = fwsend::kServiceStopPending;
    pending_left_ = service.stop_pending_reads;
    // With stop_pending_reads at 0 the pending state is skipped, and the status handed back below
    // already says stopped.
    if (pending_left_ <= 0) service.state = fwsend::kServiceStopped;
    status_of(out);
    return true;
}

bool FakeServiceManager::start() {
    // A disabled service does not start, so its start type has to be changed first.
    if (!service_open || service.state != fwsend::kServiceStopped ||
        service.start_type == fwsend::kServiceDisabled)
        return false;
    changes.push_back("start");
    service.state = fwsend::kServiceStartPending;
    // Unlike a stop, a start stays pending even with 0 reads configured; the next query_status
    // takes the count to -1 and settles it.
    pending_left_ = service.start_pending_reads;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

namespace {

// An open key refers to the registry's own map entry instead of copying it, so the registry and
// that entry must outlive the key. Adding other paths meanwhile is fine, since std::map does not
// move its elements.
class FakeRegistryKey : public fwsend::RegistryKey {
public:
    FakeRegistryKey(FakeRegistry& registry, const std::map<std::string, std::string>& values)
        : registry_(registry), values_(values) {
        ++registry_.open_keys;
    }
    ~FakeRegistryKey() override { --registry_.open_keys; }

    bool read_string(const std::string& name, std::size_t capacity, std::string& out) override {
        auto it = values_.find(name);
        // The capacity counts the terminating NUL: a value of 9 characters needs 10. One that does
        // not fit fails whole, without truncation, and leaves out unchanged.
        if (it == values_.end() || it->second.size() + 1 > capacity) return false;
        out = it->second;
        return true;
    }

private:
    FakeRegistry& registry_;
    const std::map<std::string, std::string>& values_;
};

}  // namespace

std::unique_ptr<fwsend::RegistryKey> FakeRegistry::open_local_machine(const std::string& path) {
    // Paths are matched exactly, letter case included.
    auto it = keys.find(path);
    if (it == keys.end()) return nullptr;
    return std::unique_ptr<fwsend::RegistryKey>(new FakeRegistryKey(*this, it->second));
}

void FakeRegistry::add_class_entry(int n, const std::string& create_file_name,
                                   const std::string& matching_device_id,
                                   const std::string& friendly_name) {
    char path[160];
    // The subkey is the number padded to four digits, so n = 3 ends in \0003. Adding the same n
    // again overwrites the earlier values.
    std::snprintf(path, sizeof path, "%s\\%04d", fwsend::kImagingClassKey, n);
    auto& values = keys[path];
    values["CreateFileName"] = create_file_name;
    values["MatchingDeviceId"] = matching_device_id;
    values["FriendlyName"] = friendly_name;
}

// ---------------------------------------------------------------------------------------------
// Named mutexes
// ---------------------------------------------------------------------------------------------

namespace {

class FileMutex : public fwsend::NamedMutex {
public:
    FileMutex(FileMutexes& owner, std::string name, int fd, bool owned)
        : owner_(owner), name_(std::move(name)), fd_(fd), owned_(owned) {}
    // The name stops existing with its last handle, not with release(), so the count goes down
    // here. The handle writes to its owner and must not outlive it.
    ~FileMutex() override {
        ::close(fd_);
        --owner_.open_handles[name_];
        owner_.log.push_back("close " + name_);
    }
    void release() override {
        // Only the owning handle unlocks, but the call is logged either way.
        if (owned_) flock(fd_, LOCK_UN);
        owned_ = false;
        owner_.log.push_back("release " + name_);
    }

private:
    FileMutexes& owner_;
    std::string name_;
    int fd_;
    bool owned_;
};

}  // namespace

// Each byte of the name becomes two hex digits, so "A/" gives mutex-412f. No character can act as
// a path separator, and different names get different files.
std::string FileMutexes::file_of(const std::string& name) const {
    std::string file = dir_ + "/mutex-";
    char hex[3];
    for (unsigned char c : name) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        file += hex;
    }
    return file;
}

fwsend::MutexCreation FileMutexes::create_owned(const std::string& name) {
    fwsend::MutexCreation result;
    const int fd = ::open(file_of(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return result;
    // Without LOCK_NB a mutex held by another process would block the caller instead of being
    // reported as existing.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    // The lock alone is not enough: a handle that was released but not closed leaves the file
    // unlocked while the name still exists. The count must be read before this handle is added to
    // it.
    result.existed = !locked || open_handles[name] > 0;
    // A handle to an existing mutex does not own it, so a lock just taken is given back.
    if (locked && result.existed) flock(fd, LOCK_UN);
    ++open_handles[name];
    log.push_back("create " + name + (result.existed ? " existed" : " owned"));
    result.handle.reset(new FileMutex(*this, name, fd, !result.existed));
    return result;
}

// Returns only once the child process has the lock. The child reports over the ready pipe, then
// waits on the stop pipe, which let_go() closes. Its flock blocks, so the constructor waits for as
// long as someone else holds the mutex.
MutexHolder::MutexHolder(const FileMutexes& mutexes, const std::string& name) {
    const std::string file = mutexes.file_of(name);
    int ready[2];
    int stop[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(stop, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    // The child must close its own copy of the stop pipe's write end, or it would never see the
    // end of file it waits for. It leaves by _exit so that no exit handlers or buffered output of
    // the test program run twice.
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(stop[1]);
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        char c = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
        if (::write(ready[1], &c, 1) != 1) _exit(1);
        (void)::read(stop[0], &c, 1);  // until the test lets go
        _exit(0);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    stop_fd_ = stop[1];
    char c = 0;
    // The parent has closed its write end by now, so a child that dies early gives an end of file
    // here and not an endless wait.
    const bool held = ::read(ready[0], &c, 1) == 1 && c == 1;
    ::close(ready[0]);
    if (!held) {
        // The destructor does not run for an object whose constructor throws, so the child is
        // ended and reaped here.
        let_go();
        throw std::runtime_error("the other program could not take the mutex");
    }
}

// Closing the pipe wakes the child, whose exit drops the lock. Waiting for it means the mutex is
// free on return. Later calls, such as the destructor's, find pid_ at -1 and do nothing.
void MutexHolder::let_go() {
    if (pid_ <= 0) return;
    ::close(stop_fd_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

// ---------------------------------------------------------------------------------------------
// Resources and the whole host
// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> read_image(int resource) {
    const std::string path =
        std::string(FWSEND_IMAGE_DIR) + "/fwimage_" + std::to_string(resource) + ".bin";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing generated image " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

FakeResources::FakeResources() {
    for (int id : {120, 127, 130}) images[id] = read_image(id);
}

fwsend::ResourceLoad FakeResources::load_binary(int id, const uint8_t*& data, std::size_t& size) {
    // Recorded before the checks, so failed requests are listed too.
    loaded.push_back(id);
    auto it = images.find(id);
    if (it == images.end()) return fwsend::ResourceLoad::NotFound;
    if (not_loadable.count(id) != 0) return fwsend::ResourceLoad::NotLoadable;
    // The caller gets a pointer into images, valid only while that entry is left unchanged.
    data = it->second.data();
    size = it->second.size();
    return fwsend::ResourceLoad::Ok;
}

namespace {

std::string make_temp_dir() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char templ[] = "/tmp/fwsend-test.XXXXXX";
    if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp");
    return templ;
}

}  // namespace

// The folder must exist before mutexes takes its path; this holds because dir is declared first in
// the class.
FakeHost::FakeHost() : dir(make_temp_dir()), mutexes(dir) {
    usb.slots["\\\\.\\usbscan0"].opens = false;
    FakeUsbSlot other;
    other.descriptor = {0x04B8, 0x0142, 0x0100, 0x0409};
    usb.slots["\\\\.\\usbscan1"] = other;
    FakeUsbSlot slot;
    slot.descriptor = {fwsend::kScannerVendorId, fwsend::kScannerProductId, 0x0100, 0x0409};
    slot.scanner = &scanner;
    usb.slots[kScannerPath] = slot;

    registry.add_class_entry(0, "\\\\.\\usbscan1", "usb\\vid_04b8&pid_0142&rev_0100",
                             "Other maker's scanner");
    // Subkeys 1 and 2 are absent, and the device name is in upper case while kScannerPath is in
    // lower case. A search that stops at the first gap or compares case would miss this entry.
    registry.add_class_entry(3, "\\\\.\\USBSCAN2", "USB\\VID_03F0&PID_5C05&REV_0100",
                             kFriendlyName);
}

FakeHost::~FakeHost() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ignored);
}

int FakeHost::run(const std::vector<std::string>& args) {
    // Nothing is reset between runs: a second one starts from the service state and logs the first
    // left.
    fwsend::Host h = host();
    return fwsend::run_update(h, args);
}

}  // namespace fwsend_test
