// Control of the Windows imaging service: stopped and disabled while the update runs, then given
// back its start type and started again.
#pragma once

#include <cstdint>

#include "fwsend/host.hpp"

namespace fwsend {

// The imaging service's name in the service control manager.
constexpr const char* kImagingServiceName = "STISVC";

enum class ServiceStop {
    LeftAlone,  // the service accepts no controls (not up): nothing to stop or restore
    Stopped,    // stopped (when it ran) and disabled: restore it at the end
    Failed,     // stop or disable failed: restore it at the end
};

class CWIAControl {
public:
    CWIAControl(ServiceManager& services, Console& console, Clock& clock);
    virtual ~CWIAControl();
    CWIAControl(const CWIAControl&) = delete;
    CWIAControl& operator=(const CWIAControl&) = delete;

    // Opens the manager and the service on first use and reads the service status into the
    // cache and out; 1, or 0 with both handles closed.
    int QueryStatus(ServiceStatus& out);
    // Changes the start type when it differs; 1 or 0. The first start type read is kept for
    // Restore.
    int SetStartType(uint32_t start_type);
    // Gives the service back the start type it had before (automatic when none was read) and
    // starts it when it is stopped; 1 or 0.
    int Restore();
    // Stops the service when it runs and disables it.
    ServiceStop Stop();

private:
    void close_handles();
    // Reads the status while it shows the pending state, sleeping the wait hint between reads;
    // false when a read fails.
    bool wait_while(uint32_t pending_state, ServiceStatus& status);

    ServiceManager& services_;
    Console& console_;
    Clock& clock_;
    bool manager_open_ = false;
    bool service_open_ = false;
    ServiceStatus status_{};
    bool have_original_start_type_ = false;
    uint32_t original_start_type_ = kServiceAutoStart;
};

}  // namespace fwsend
