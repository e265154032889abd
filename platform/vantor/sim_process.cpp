// Test helper that runs vantor_sim in a temporary root, on the tests' support layer.
#include "platform/vantor/sim_process.hpp"

#include <cstdlib>
#include <filesystem>

#include "files.hpp"
#include "platform/kvcc/kvcc.h"
#include "process.hpp"
#include "temp_root.hpp"

namespace vantor {
namespace {

// Runs the simulator as a child process on a root directory of its own or the caller's. Every
// constructor ends in start(), which settles the root, exports it if asked, writes the scenario
// and only then launches the program, and its result is what ok_ holds. The scenario path is
// derived from root_ in one place, so set_scenario() rewrites the very file the program was given.
// stop() ends the child and clears ok_, and the destructor calls it before it puts KEZ_ROOT back.
std::string scenario_path(const std::string& root) { return root + "/vantor_scenario.txt"; }

}  // namespace

SimProcess::SimProcess() : SimProcess(Options()) {}

SimProcess::SimProcess(const std::string& scenario) {
    Options o;
    o.scenario = scenario;
    ok_ = start(o);
}

SimProcess::SimProcess(const Options& options) { ok_ = start(options); }

SimProcess::~SimProcess() {
    stop();
    if (exported_) {
        if (had_root_)
            ::setenv("KEZ_ROOT", old_root_.c_str(), 1);
        else
            ::unsetenv("KEZ_ROOT");
    }
    // own_root_ goes after the program has ended.
}

bool SimProcess::start(const Options& o) {
    if (o.root.empty()) {
        own_root_ = std::make_unique<kez::test::TempRoot>(std::initializer_list<const char*>{},
                                                          "vantor-sim");
        root_ = own_root_->path();
    } else {
        root_ = o.root;
        std::error_code ec;
        std::filesystem::create_directories(root_, ec);
    }
    if (o.export_root) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // had_root_ keeps an unset variable apart from an empty one, so the destructor knows
        // whether to set or unset it.
        const char* old = std::getenv("KEZ_ROOT");
        had_root_ = old != nullptr;
        if (old) old_root_ = old;
        ::setenv("KEZ_ROOT", root_.c_str(), 1);
        exported_ = true;
    }
    if (!kez::test::write_file_atomically(scenario_path(root_), o.scenario)) return false;

    kez::test::ProcessOptions p;
    p.program = o.program;
    if (p.program.empty()) {
        const char* env = std::getenv("VANTOR_SIM");
        // A VANTOR_SIM that is set but empty counts as unset, and the built-in path is used.
        p.program = (env && *env) ? env : VANTOR_SIM_PROGRAM;
    }
    p.args = {"--scenario=" + scenario_path(root_)};
    p.args.insert(p.args.end(), o.args.begin(), o.args.end());
    p.env = {{"KEZ_ROOT", root_}};
    p.log = root_ + "/vantor_sim.log";
    process_ = std::make_unique<kez::test::Process>();
    if (!process_->start(p)) return false;

    const std::string cmd = root_ + KVCC_CMD_SOCKET, img = root_ + KVCC_IMG_SOCKET;
    // Both sockets must listen, because a client may connect to either as soon as ok() is true.
    const auto ready = kez::test::wait_ready(
        *process_, [&] { return kez::test::unix_listening(cmd) && kez::test::unix_listening(img); },
        std::chrono::milliseconds(o.start_timeout_ms));
    return ready == kez::test::Readiness::ready;
}

pid_t SimProcess::pid() const { return process_ ? process_->pid() : -1; }

void SimProcess::set_scenario(const std::string& text) {
    kez::test::write_file_atomically(scenario_path(root_), text);
}

std::string SimProcess::log() const { return kez::test::read_file(root_ + "/vantor_sim.log"); }

void SimProcess::stop() {
    if (process_) process_->stop();
    ok_ = false;
}

}  // namespace vantor
