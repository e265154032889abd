// The three servers started in one device root against the device-program stand-in, for the
// connection and reconnection tests: kez_wsdscan, kez_wstransfer and kez_webhost on free ports,
// with the deadlines of the connection front shortened through their settings.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net.hpp"
#include "platform/vantor/sim_process.hpp"
#include "process.hpp"
#include "temp_root.hpp"

namespace r2 {

using Env = std::vector<std::pair<std::string, std::string>>;

// One server on a free port; port() is -1 when it did not start (why() says why).
struct Server {
    kez::test::Process process;
    int port = -1;
    std::string why;
};

class Services {
public:
    // The stand-in and the three servers in a new root; `env` is given to every server.
    explicit Services(const Env& env);
    bool ok() const;
    std::string logs() const;
    const std::string& root() const { return root_->path(); }
    Server& wsdscan() { return wsdscan_; }
    Server& wstransfer() { return wstransfer_; }
    Server& webhost() { return webhost_; }
    // Stops the device program, or starts it again in the same root.
    void stop_device();
    bool start_device();

private:
    std::unique_ptr<kez::test::TempRoot> root_;
    std::unique_ptr<vantor::SimProcess> sim_;
    Server wsdscan_, wstransfer_, webhost_;
};

// Threads of a running process (/proc), 0 when it is gone.
int thread_count(pid_t pid);

// A TCP connection to 127.0.0.1:port from the loopback source address `from` (127.x.y.z), so
// that many clients can be told apart by address; -1 when it fails.
inline int connect_from(const std::string& from, int port) {
    return kez::test::connect_loopback_from(port, from.c_str());
}

// The request texts each server answers.
std::string wsd_scanner_elements_request();
std::string wst_get_request();
std::string escl_capabilities_request();

}  // namespace r2
