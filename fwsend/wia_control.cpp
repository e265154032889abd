// The imaging service's stop, disable and restore through the service control manager.
#include "fwsend/wia_control.hpp"

#include <cstdio>

namespace fwsend {

CWIAControl::CWIAControl(ServiceManager& services, Console& console, Clock& clock)
    : services_(services), console_(console), clock_(clock) {}

CWIAControl::~CWIAControl() { close_handles(); }

void CWIAControl::close_handles() {
    if (service_open_) services_.close_service();
    if (manager_open_) services_.close_manager();
    service_open_ = false;
    manager_open_ = false;
}

int CWIAControl::QueryStatus(ServiceStatus& out) {
    if (!manager_open_) {
        if (!services_.open_manager()) return 0;
        manager_open_ = true;
    }
    if (!service_open_) {
        if (!services_.open_service(kImagingServiceName)) {
            close_handles();
            return 0;
        }
        service_open_ = true;
    }
    if (!services_.query_status(status_)) {
        close_handles();
        return 0;
    }
    out = status_;
    return 1;
}

int CWIAControl::SetStartType(uint32_t start_type) {
    ServiceStatus ignored;
    if (!service_open_ && !QueryStatus(ignored)) return 0;

    uint32_t current = 0;
    uint32_t error = 0;
    if (!services_.query_start_type(current, error)) {
        char line[64];
        std::snprintf(line, sizeof line, "QueryServiceConfig failed (%d)", int(error));
        console_.write(line);
        return 0;
    }
    if (!have_original_start_type_) {
        original_start_type_ = current;
        have_original_start_type_ = true;
    }
    if (current == start_type) return 1;
    return services_.change_start_type(start_type) ? 1 : 0;
}

bool CWIAControl::wait_while(uint32_t pending_state, ServiceStatus& status) {
    while (status.current_state == pending_state) {
        clock_.sleep_ms(status.wait_hint);
        if (!QueryStatus(status)) return false;
    }
    return true;
}

int CWIAControl::Restore() {
    const uint32_t start_type = have_original_start_type_ ? original_start_type_ : kServiceAutoStart;
    int ok = SetStartType(start_type);

    ServiceStatus status;
    if (!QueryStatus(status)) return 0;
    if (status.current_state == kServiceStopped) {
        if (!services_.start()) return 0;
        if (!QueryStatus(status)) return 0;
        // A service that fails to start falls back to stopped; it is not waited for forever.
        if (!wait_while(kServiceStartPending, status)) return 0;
        if (status.current_state != kServiceRunning) ok = 0;
    }
    return ok;
}

ServiceStop CWIAControl::Stop() {
    ServiceStatus status;
    if (!QueryStatus(status) || status.controls_accepted == 0) return ServiceStop::LeftAlone;

    if (!QueryStatus(status)) return ServiceStop::Failed;
    if (status.current_state == kServiceRunning) {
        if (!services_.control_stop(status)) return ServiceStop::Failed;
        // A read failure ends the wait as well; a service that comes back running did not stop.
        if (wait_while(kServiceStopPending, status) && status.current_state != kServiceStopped)
            return ServiceStop::Failed;
    }
    if (!SetStartType(kServiceDisabled)) return ServiceStop::Failed;
    return ServiceStop::Stopped;
}

}  // namespace fwsend
