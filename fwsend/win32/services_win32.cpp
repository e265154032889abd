// The imaging service through the service control manager.
#include <vector>

#include "fwsend/win32/win32_host.hpp"

namespace fwsend {
namespace {

void copy_status(const SERVICE_STATUS& in, ServiceStatus& out) {
    out.service_type = in.dwServiceType;
    out.current_state = in.dwCurrentState;
    out.controls_accepted = in.dwControlsAccepted;
    out.win32_exit_code = in.dwWin32ExitCode;
    out.service_exit_code = in.dwServiceSpecificExitCode;
    out.check_point = in.dwCheckPoint;
    out.wait_hint = in.dwWaitHint;
}

}  // namespace

Win32ServiceManager::~Win32ServiceManager() {
    close_service();
    close_manager();
}

bool Win32ServiceManager::open_manager() {
    manager_ = OpenSCManagerA(nullptr, nullptr, GENERIC_EXECUTE);
    return manager_ != nullptr;
}

bool Win32ServiceManager::open_service(const std::string& name) {
    if (manager_ == nullptr) return false;
    service_ = OpenServiceA(manager_, name.c_str(),
                            SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS |
                                SERVICE_START | SERVICE_STOP);
    return service_ != nullptr;
}

void Win32ServiceManager::close_service() {
    if (service_ != nullptr) CloseServiceHandle(service_);
    service_ = nullptr;
}

void Win32ServiceManager::close_manager() {
    if (manager_ != nullptr) CloseServiceHandle(manager_);
    manager_ = nullptr;
}

bool Win32ServiceManager::query_status(ServiceStatus& out) {
    SERVICE_STATUS status{};
    if (service_ == nullptr || !QueryServiceStatus(service_, &status)) return false;
    copy_status(status, out);
    return true;
}

bool Win32ServiceManager::query_start_type(uint32_t& start_type, uint32_t& error) {
    DWORD needed = 0;
    if (!QueryServiceConfigA(service_, nullptr, 0, &needed)) {
        error = GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER) return false;
    }
    std::vector<unsigned char> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (needed < sizeof(QUERY_SERVICE_CONFIGA) ||
        !QueryServiceConfigA(service_, config, needed, &needed)) {
        error = GetLastError();
        return false;
    }
    start_type = config->dwStartType;
    return true;
}

bool Win32ServiceManager::change_start_type(uint32_t start_type) {
    return ChangeServiceConfigA(service_, SERVICE_NO_CHANGE, start_type, SERVICE_NO_CHANGE,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr) != FALSE;
}

bool Win32ServiceManager::control_stop(ServiceStatus& out) {
    SERVICE_STATUS status{};
    if (!ControlService(service_, SERVICE_CONTROL_STOP, &status)) return false;
    copy_status(status, out);
    return true;
}

bool Win32ServiceManager::start() { return StartServiceA(service_, 0, nullptr) != FALSE; }

}  // namespace fwsend
