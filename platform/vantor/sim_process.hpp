// SimProcess: starts vantor_sim, the device-program stand-in, for a test and stops it again.
//
//   #include "platform/vantor/sim_process.hpp"
//   vantor::SimProcess sim("sheets=2\nbank=131072\n");   // scenario keys: scenario.hpp
//   ASSERT_TRUE(sim.ok()) << sim.log();
//   int cmd = kvcc_connect(KVCC_CMD_SOCKET);            // KEZ_ROOT now points at sim.root()
//   ...
//   sim.set_scenario("feeder_error=0x2009\n");          // in force from its next command on
//
// The constructor makes a temporary root directory (or takes the one given), exports it as
// KEZ_ROOT in this process (so that kez::path, kvcc_connect and programs started afterwards
// see the same root), writes the scenario file, starts the program with its output in
// <root>/vantor_sim.log and waits until both sockets accept connections (or the program
// ends). The destructor stops the program (SIGTERM, then SIGKILL), restores the previous
// KEZ_ROOT and removes a root it made (kept when KEZ_KEEP_ROOT is set). The program runs as a
// kez::test::Process, so a crashed test leaves nothing running. Link `vantor_testsupport`; it
// makes sure vantor_sim is built.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kez::test {
class Process;
class TempRoot;
}  // namespace kez::test

namespace vantor {

class SimProcess {
public:
    struct Options {
        std::string scenario;           // scenario text ("key=value" lines)
        std::string root;               // root to use; empty: a new temporary one, removed after
        bool export_root = true;        // set KEZ_ROOT in this process
        std::vector<std::string> args;  // further command-line options ("--key=value")
        std::string program;            // empty: $VANTOR_SIM, else the built vantor_sim
        int start_timeout_ms = 30000;   // generous: the tests run beside others on a busy machine
    };

    SimProcess();
    explicit SimProcess(const std::string& scenario);
    explicit SimProcess(const Options& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // True when the program runs and listens on both sockets.
    bool ok() const { return ok_; }
    pid_t pid() const;
    const std::string& root() const { return root_; }
    // A fixed path under this root, e.g. path("/mnt/images/SCN/web.blk.00000000").
    std::string path(const std::string& fixed) const { return root_ + fixed; }
    // Replaces the scenario; the program reads it before its next command.
    void set_scenario(const std::string& text);
    // What the program printed so far.
    std::string log() const;
    // Stops the program now (also done by the destructor).
    void stop();

private:
    bool start(const Options& o);

    bool ok_ = false;
    std::unique_ptr<kez::test::TempRoot> own_root_;  // a root made here, removed after the program
    std::unique_ptr<kez::test::Process> process_;
    bool exported_ = false;
    bool had_root_ = false;
    std::string old_root_;
    std::string root_;
};

}  // namespace vantor
