// Test helper that runs vantor_sim in a temporary root.
#include "platform/vantor/sim_process.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/kvcc/kvcc.h"
#include "platform/kvcc/kvcc_io.hpp"

namespace vantor {
namespace {

std::string scenario_path(const std::string& root) { return root + "/vantor_scenario.txt"; }

bool write_file_atomically(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool can_connect(const std::string& path) {
    const int fd = kvcc::connect_unix(path.c_str());
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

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
    if (own_root_) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
}

bool SimProcess::start(const Options& o) {
    if (o.root.empty()) {
        char tmpl[] = "/tmp/vantor-sim.XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) return false;
        root_ = tmpl;
        own_root_ = true;
    } else {
        root_ = o.root;
        std::error_code ec;
        std::filesystem::create_directories(root_, ec);
    }
    if (o.export_root) {
        const char* old = std::getenv("KEZ_ROOT");
        had_root_ = old != nullptr;
        if (old) old_root_ = old;
        ::setenv("KEZ_ROOT", root_.c_str(), 1);
        exported_ = true;
    }
    if (!write_file_atomically(scenario_path(root_), o.scenario)) return false;

    std::string program = o.program;
    if (program.empty()) {
        const char* env = std::getenv("VANTOR_SIM");
        program = (env && *env) ? env : VANTOR_SIM_PROGRAM;
    }
    // Everything the child needs is prepared before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<std::string> args = {program, "--scenario=" + scenario_path(root_)};
    args.insert(args.end(), o.args.begin(), o.args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KEZ_ROOT=", 9) != 0) env_strings.push_back(*e);
    env_strings.push_back("KEZ_ROOT=" + root_);
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    const std::string log_path = root_ + "/vantor_sim.log";
    const pid_t parent = ::getpid();

    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        const int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }

    const std::string cmd = root_ + KVCC_CMD_SOCKET, img = root_ + KVCC_IMG_SOCKET;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(o.start_timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (can_connect(cmd) && can_connect(img)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void SimProcess::set_scenario(const std::string& text) {
    write_file_atomically(scenario_path(root_), text);
}

std::string SimProcess::log() const {
    std::ifstream in(root_ + "/vantor_sim.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SimProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            ok_ = false;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ok_ = false;
}

}  // namespace vantor
