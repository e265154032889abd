// Global named mutexes shared with the maker's scan application and service tool. They carry a
// security descriptor without an access list, as the other programs expect to open them from any
// account with full access.
#include "fwsend/win32/win32_host.hpp"

namespace fwsend {
namespace {

class Win32Mutex : public NamedMutex {
public:
    explicit Win32Mutex(HANDLE handle) : handle_(handle) {}
    ~Win32Mutex() override { CloseHandle(handle_); }
    Win32Mutex(const Win32Mutex&) = delete;
    Win32Mutex& operator=(const Win32Mutex&) = delete;
    void release() override { ReleaseMutex(handle_); }

private:
    HANDLE handle_;
};

}  // namespace

MutexCreation Win32Mutexes::create_owned(const std::string& name) {
    MutexCreation result;
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE))
        return result;
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = &descriptor;
    attributes.bInheritHandle = TRUE;

    HANDLE handle = CreateMutexA(&attributes, TRUE, name.c_str());
    const DWORD error = GetLastError();
    if (handle == nullptr) return result;
    result.existed = error == ERROR_ALREADY_EXISTS;
    result.handle.reset(new Win32Mutex(handle));
    return result;
}

}  // namespace fwsend
