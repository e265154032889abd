// What the load and fault tests share: the services started against the device-program
// stand-in in one root, their thread count and memory read from /proc, the block files left in
// the root, and a many-connection client that plays silent, slow, cut-off and whole requests.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.hpp"
#include "process.hpp"
#include "platform/vantor/sim_process.hpp"

namespace robustness {

// Threads and resident memory of a process (/proc/<pid>/status); threads 0 when it is gone.
struct ProcessStat {
    int threads = 0;
    long rss_kb = 0;
    long peak_rss_kb = 0;  // VmHWM
};
ProcessStat process_stat(pid_t pid);
bool process_alive(pid_t pid);
// A child of this process whose environment holds the "NAME=value" text; -1 when none does.
pid_t child_with_env(const std::string &name_value);

// Waits until the process has at most `threads` threads; false when it has not by the deadline.
bool wait_threads_at_most(pid_t pid, int threads, int timeout_ms);

// Block files ("*.blk.*") left in the root's image directory.
std::vector<std::string> block_files(const std::string& root);

// kez_webhost in the given root on a free port (KEZ_PORT_8080), with the eSCL documents that
// start-up puts in place, its output in <root>/webhost.log; stopped in the destructor.
class WebHost {
public:
    explicit WebHost(const std::string& root);
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;
    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return process_.pid(); }
    std::string log() const { return process_.log(); }
    // Stops the host (SIGTERM).
    void stop() { process_.stop(); }

private:
    int port_ = -1;
    kez::test::Process process_;
};

// The device-program stand-in, kez_wsdscan and the web host in one temporary root. The
// services' AddressSanitizer keeps little freed memory aside, so that their resident memory
// shows what they hold.
class Device {
public:
    explicit Device(const std::string& scenario);
    bool ok() const { return ok_; }
    vantor::SimProcess& sim() { return *sim_; }
    wsdscan_test::Service& wsdscan() { return *wsdscan_; }
    WebHost& webhost() { return *webhost_; }
    std::string logs() const;

private:
    std::unique_ptr<vantor::SimProcess> sim_;
    std::unique_ptr<wsdscan_test::Service> wsdscan_;
    std::unique_ptr<WebHost> webhost_;
    bool ok_ = false;
};

// How one load connection behaves.
enum class Behaviour {
    silent,     // connects and sends nothing until it hangs up
    slow,       // sends the request a few bytes at a time, then reads the answer
    truncated,  // sends half the request and hangs up
    whole,      // sends the request and reads the answer
};

struct LoadTarget {
    int port;
    std::string request;  // the whole request a client sends
};

struct LoadResult {
    int connections = 0;     // connections opened at once
    int connected = 0;       // of those, accepted by the kernel
    int requests = 0;        // slow and whole requests sent to their end
    int answered = 0;        // of those, answered with an HTTP status line
    int answered_ok = 0;     // of those, with 200
    int closed_early = 0;    // connections the service closed before answering
    std::string other_status;  // the first answer that was not a 200, for the failure message
};

// Opens `count` connections to the target at once, a quarter of each behaviour, and plays
// them; silent and truncated connections hang up after hold_ms. Everything ends by
// deadline_ms from the start.
LoadResult run_load(const LoadTarget& target, int count, int hold_ms, int deadline_ms);

}  // namespace robustness
