/*
 * Runs a program as a child in its own process group, follows it with waitpid and ends it; the
 * waits for readiness build on that. A positive pid_ means a child not yet reaped. Once its end is
 * seen, the wait status goes to status_ and pid_ becomes -1. exit_code and describe only report
 * what is stored, so they know of an end after running, wait_end or stop has noticed it.
 */
#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "files.hpp"
#include "net.hpp"
#include "wait.hpp"

extern char** environ;

namespace kez::test {

Process::Process(Process&& other) noexcept
    : options_(std::move(other.options_)), pid_(other.pid_), status_(other.status_) {
    // The child now belongs to the new object alone, so it is not signalled or reaped twice.
    other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The child held so far is ended first, since its pid is about to be overwritten.
        stop();
        options_ = std::move(other.options_);
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

bool Process::start(const ProcessOptions& options) {
    // One object holds one child at a time, so starting again ends the earlier one.
    stop();
    options_ = options;
    status_ = -1;
    // Everything the child needs is made before fork: between fork and exec only
    // async-signal-safe calls are allowed, and the test process has other threads.
    std::vector<std::string> args = {options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // argv points into the strings of args, which must not change from here to the exec; the same
    // goes for envp and env.
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Inherited entries that are set anew or unset are dropped, so that a name set by the
        // options does not appear twice.
        for (const auto& kv : options.env) replaced = replaced || kv.first == name;
        for (const auto& u : options.unset_env) replaced = replaced || u == name;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& kv : options.env) env.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    const std::string log = options.log.empty() ? "/dev/null" : options.log;
    // Close-on-exec affects just the descriptor from open; its dup2 copies on 1 and 2 stay open in
    // the program.
    const int log_flags = O_WRONLY | O_CREAT | O_CLOEXEC | (options.append_log ? O_APPEND : O_TRUNC);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have ended before the death signal was asked for, and then none would
        // come; a changed parent id shows that.
        if (::getppid() != parent) ::_exit(127);
        // Signals the test blocks or ignores are the program's own again.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        // If the log cannot be opened, the child goes on writing to the test's own output.
        const int out = ::open(log.c_str(), log_flags, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        // Comes after the log is opened, so a relative log path is resolved in the test's
        // directory, but a relative program path in cwd.
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // Also here, so that a stop() right after start() finds the group made.
    ::setpgid(pid, pid);
    // Success means that the fork worked. A failed exec shows later as exit status 127.
    pid_ = pid;
    return true;
}

bool Process::running() {
    if (pid_ <= 0) return false;
    int st = 0;
    // WNOHANG returns 0 while the child lives. Its pid means it was reaped just now; an error also
    // counts as ended but leaves status_ as it was.
    const pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == 0) return true;
    if (r == pid_) status_ = st;
    pid_ = -1;
    return false;
}

bool Process::wait_end(std::chrono::milliseconds bound) {
    return wait_until([this] { return !running(); }, bound);
}

int Process::exit_code() const {
    // -1 stands for no end seen and for death by a signal alike; describe tells them apart.
    return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void Process::signal(int sig) const {
    // The check is vital: kill with a pid of -1 would signal every process this user may signal.
    if (pid_ > 0) ::kill(pid_, sig);
}

void Process::stop(std::chrono::milliseconds grace) {
    // This call also reaps a child that has ended by itself, and its status is kept. Otherwise the
    // group, with any helpers the program started in it, gets SIGTERM, and SIGKILL if the program
    // outlasts the grace time.
    if (!running()) return;
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    if (wait_end(grace)) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int st = 0;
    // Waiting without a bound is fine here, as SIGKILL cannot be caught or ignored.
    if (::waitpid(pid_, &st, 0) == pid_) status_ = st;
    pid_ = -1;
}

std::string Process::log() const { return options_.log.empty() ? "" : read_file(options_.log); }

std::string Process::describe() const {
    std::string s = options_.program;
    if (pid_ > 0) return s + " (pid " + std::to_string(pid_) + "): running";
    if (status_ < 0) return s + ": not started";
    if (WIFEXITED(status_)) return s + ": exit status " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) return s + ": killed by signal " + std::to_string(WTERMSIG(status_));
    return s + ": ended";
}

Readiness wait_ready(Process& process, const std::function<bool()>& ready,
                     std::chrono::milliseconds bound) {
    Readiness outcome = Readiness::timed_out;
    const bool decided = wait_until(
        [&] {
            // Readiness is asked once more after the end is seen, because the program may have
            // become ready and ended between the two checks.
            if (ready()) outcome = Readiness::ready;
            else if (!process.running()) outcome = ready() ? Readiness::ready : Readiness::ended;
            else return false;
            return true;
        },
        bound);
    return decided ? outcome : Readiness::timed_out;
}

double cpu_seconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char stat[1024];
    const size_t n = std::fread(stat, 1, sizeof stat - 1, f);
    std::fclose(f);
    stat[n] = '\0';
    // The name in parentheses may hold spaces: the fields are counted after its closing one.
    const char* p = strrchr(stat, ')');
    unsigned long long utime = 0, stime = 0;
    // p + 2 is the state letter; eleven fields are skipped from there to reach user and system
    // time.
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    // Both are in clock ticks: 250 ticks at 100 a second make 2.5 s.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

bool unix_listening(const std::string& path) {
    // Connects instead of looking for the file, because a socket file stays behind when its server
    // ends.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    struct sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    // The path must leave room for its closing zero byte.
    if (path.size() >= sizeof a.sun_path) {
        ::close(fd);
        return false;
    }
    ::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    const bool ok = ::connect(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

int start_on_free_port(Process& process, const std::function<ProcessOptions(int port)>& options,
                       std::string* why, std::chrono::milliseconds bound) {
    // A handful of tries is plenty: each one starts only after another process was seen
    // holding the port we were given.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = free_port();
        if (port < 0) {
            if (why != nullptr) *why = "no free port";
            return -1;
        }
        // The options are built anew for each attempt, since they depend on the port.
        if (!process.start(options(port))) {
            if (why != nullptr) *why = "fork failed";
            return -1;
        }
        switch (wait_ready(process, [port] { return can_connect(port); }, bound)) {
        case Readiness::ready:
            return port;
        case Readiness::ended:
            // The child has ended, so a port still held is taken to be another process's and the
            // loop tries the next. A free port means the program failed by itself, and a retry
            // would not help.
            if (port_taken(port)) {
                std::fprintf(stderr, "%s: port %d was taken by another process; trying another\n",
                             process.describe().c_str(), port);
                continue;
            }
            if (why != nullptr)
                *why = process.describe() + " before it listened on port " + std::to_string(port) +
                       "; its log:\n" + process.log();
            return -1;
        case Readiness::timed_out:
            if (why != nullptr)
                *why = process.describe() + " but does not listen on port " + std::to_string(port) +
                       "; its log:\n" + process.log();
            // Stopped only after the message is made, which would otherwise not say "running".
            process.stop();
            return -1;
        }
    }
    if (why != nullptr) *why = "every port tried was taken by another process";
    return -1;
}

}  // namespace kez::test
