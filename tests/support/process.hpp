// Programs a test starts (services, stand-ins, real clients): started with their output in a
// log file, waited on by what they bring about (a port, a socket, a file), stopped at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {

struct ProcessOptions {
    std::string program;                                     // path of the executable
    std::vector<std::string> args;                           // arguments after argv[0]
    std::vector<std::pair<std::string, std::string>> env;    // set on top of this environment
    std::vector<std::string> unset_env;                      // removed from it
    std::string log;          // standard output and error go here ("": /dev/null)
    bool append_log = false;  // add to the log instead of starting it afresh
    std::string cwd;          // working directory ("": this one)
};

// One started program. It runs in a process group of its own (stop() ends the group, so
// whatever it started goes too) and gets SIGTERM when the thread that started it ends, so a
// crashed test leaves nothing running. Not copyable; the destructor stops it.
class Process {
public:
    Process() = default;
    explicit Process(const ProcessOptions& options) { start(options); }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    // Starts the program (stopping one this object still runs); false when it cannot fork.
    // A program that cannot be executed ends at once with status 127.
    bool start(const ProcessOptions& options);
    pid_t pid() const { return pid_; }
    // True while it runs; reaps it once it has ended.
    bool running();
    // Waits for its end (at most the bound); true when it ended.
    [[nodiscard]] bool wait_end(std::chrono::milliseconds bound);
    // The wait status after its end (waitpid's), -1 while it runs or before it was started.
    int status() const { return status_; }
    // The exit code when it exited, -1 otherwise (running, or ended by a signal).
    int exit_code() const;
    // Sends a signal to the program itself.
    void signal(int sig) const;
    // SIGTERM to the group, SIGKILL when the program has not ended within the grace time;
    // reaped either way. Does nothing when it is not running.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    const std::string& log_path() const { return options_.log; }
    std::string log() const;
    // "program (pid N): running / exit status S / killed by signal S", for failure messages.
    std::string describe() const;

private:
    ProcessOptions options_;
    pid_t pid_ = -1;
    int status_ = -1;
};

enum class Readiness { ready, ended, timed_out };

// Waits until the condition holds, the process ends or the bound passes, whichever comes
// first (a condition that holds as the process ends still counts).
Readiness wait_ready(Process& process, const std::function<bool()>& ready,
                     std::chrono::milliseconds bound = std::chrono::seconds(30));

// True when something accepts connections on the unix socket path right now.
bool unix_listening(const std::string& path);

// CPU seconds (user and system) a running process has used, from /proc/<pid>/stat; -1 when it
// cannot be read. CPU time, not the clock: a bound on it holds however busy the machine is.
double cpu_seconds(pid_t pid);

// Starts a service that listens on the TCP port it is told (`options(port)`) on a free port
// and waits until it accepts connections. When it ends before it listens because another
// process took that port (found by binding it), it is started again on another port; any
// other end or the bound running out is a failure. Returns the port, or -1 with the reason
// (and the service's log) in *why.
int start_on_free_port(Process& process, const std::function<ProcessOptions(int port)>& options,
                       std::string* why, std::chrono::milliseconds bound = std::chrono::seconds(30));

}  // namespace kez::test
