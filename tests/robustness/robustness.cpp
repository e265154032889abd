#include "robustness.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "files.hpp"
#include "wait.hpp"

namespace robustness {

namespace {

long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

std::string slurp(const std::string &path) { return kez::test::read_file(path); }

}  // namespace

ProcessStat process_stat(pid_t pid)
{
    ProcessStat s;
    std::istringstream in(slurp("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Threads:", 0) == 0)
            s.threads = atoi(line.c_str() + 8);
        else if (line.rfind("VmRSS:", 0) == 0)
            s.rss_kb = atol(line.c_str() + 6);
        else if (line.rfind("VmHWM:", 0) == 0)
            s.peak_rss_kb = atol(line.c_str() + 6);
    }
    return s;
}

bool process_alive(pid_t pid)
{
    int status;
    return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
}

pid_t child_with_env(const std::string &name_value)
{
    pid_t found = -1;
    if (DIR *d = opendir("/proc")) {
        while (struct dirent *e = readdir(d)) {
            const pid_t pid = (pid_t)atoi(e->d_name);
            if (pid <= 0)
                continue;
            // The parent is the fourth field of /proc/<pid>/stat, after the name in parentheses.
            const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
            const size_t paren = stat.rfind(')');
            if (paren == std::string::npos || atoi(stat.c_str() + paren + 4) != getpid())
                continue;
            std::istringstream env(slurp("/proc/" + std::to_string(pid) + "/environ"));
            std::string entry;
            while (std::getline(env, entry, '\0'))
                if (entry == name_value)
                    found = pid;
        }
        closedir(d);
    }
    return found;
}

bool wait_threads_at_most(pid_t pid, int threads, int timeout_ms)
{
    return kez::test::wait_until([&] { return process_stat(pid).threads <= threads; },
                                 std::chrono::milliseconds(timeout_ms));
}

std::vector<std::string> block_files(const std::string &root)
{
    std::vector<std::string> found;
    if (DIR *d = opendir((root + "/mnt/images/SCN").c_str())) {
        while (struct dirent *e = readdir(d))
            if (strstr(e->d_name, ".blk."))
                found.push_back(e->d_name);
        closedir(d);
    }
    return found;
}

WebHost::WebHost(const std::string &root)
{
    // What start-up puts in place, and the client link up (the eSCL engine checks it).
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char *d : {"/tmp/xml_tickets/DevMgmt", "/tmp/xml_tickets/eSCL", "/web/eSCL", "/sys/class/net/eth0"})
        fs::create_directories(root + d, ec);
    fs::copy(KEZ_ESCL_TEMPLATES, root + "/web/eSCL", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fprintf(stderr, "could not copy the eSCL documents: %s\n", ec.message().c_str());
        return;
    }
    fs::copy_file(KEZ_ESCL_TEMPLATES "/eSclManifest.xml", root + "/tmp/xml_tickets/eSCL/eSclManifest.xml",
                  fs::copy_options::overwrite_existing, ec);
    if (ec || !kez::test::write_file(root + "/sys/class/net/eth0/carrier", "1\n"))
        return;
    std::string why;
    port_ = kez::test::start_on_free_port(
        process_,
        [&](int port) {
            kez::test::ProcessOptions o;
            o.program = KEZ_WEBHOST_PATH;
            o.env = {{"KEZ_ROOT", root}, {"KEZ_PORT_8080", std::to_string(port)}};
            o.log = root + "/webhost.log";
            o.append_log = true;
            return o;
        },
        &why);
    if (port_ < 0)
        fprintf(stderr, "kez_webhost did not start: %s\n", why.c_str());
}

Device::Device(const std::string &scenario)
{
    // Freed memory kept aside by the sanitizer would hide what the services give back.
    std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    if (asan.find("quarantine_size_mb") == std::string::npos)
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=4:allocator_release_to_os_interval_ms=100").c_str(), 1);
    sim_.reset(new vantor::SimProcess(scenario));
    if (!sim_->ok())
        return;
    wsdscan_.reset(new wsdscan_test::Service(sim_->root()));
    webhost_.reset(new WebHost(sim_->root()));
    ok_ = wsdscan_->wait_ready() && webhost_->ok();
}

std::string Device::logs() const
{
    std::string s;
    if (sim_)
        s += "--- vantor_sim\n" + sim_->log();
    if (wsdscan_)
        s += "--- kez_wsdscan\n" + wsdscan_->log();
    if (webhost_)
        s += "--- kez_webhost\n" + webhost_->log();
    return s.size() > 20000 ? s.substr(s.size() - 20000) : s;
}

namespace {

struct LoadClient {
    int fd = -1;
    Behaviour behaviour = Behaviour::whole;
    bool connected = false;
    size_t sent = 0;
    long next_ms = 0;  // when a slow client sends its next piece, or a silent one hangs up
    std::string reply;
    bool done = false;
};

constexpr size_t kSlowPiece = 24;
constexpr int kSlowGapMs = 60;

int open_nonblocking(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<struct sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// A reply is whole once its header and Content-Length bytes of body have come.
bool reply_whole(const std::string &r)
{
    const size_t head = r.find("\r\n\r\n");
    if (head == std::string::npos)
        return false;
    std::string lower = r.substr(0, head);
    for (char &c : lower)
        c = char(tolower((unsigned char)c));
    const size_t cl = lower.find("content-length:");
    if (cl == std::string::npos)
        return false;
    return r.size() - head - 4 >= size_t(atol(lower.c_str() + cl + 15));
}

}  // namespace

LoadResult run_load(const LoadTarget &target, int count, int hold_ms, int deadline_ms)
{
    LoadResult result;
    const long start = now_ms();
    const long deadline = start + deadline_ms;
    std::vector<LoadClient> clients(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        LoadClient &c = clients[size_t(i)];
        c.behaviour = Behaviour(i % 4);
        c.fd = open_nonblocking(target.port);
        c.next_ms = start + (c.behaviour == Behaviour::silent || c.behaviour == Behaviour::truncated ? hold_ms : 0);
        if (c.fd < 0)
            c.done = true;
        else
            result.connections++;
    }
    const std::string &req = target.request;
    for (;;) {
        const long now = now_ms();
        std::vector<struct pollfd> fds;
        std::vector<size_t> which;
        for (size_t i = 0; i < clients.size(); ++i) {
            LoadClient &c = clients[i];
            if (c.done)
                continue;
            if (now >= deadline) {
                close(c.fd);
                c.done = true;
                continue;
            }
            short events = POLLIN;
            if (!c.connected)
                events = POLLOUT;
            else if ((c.behaviour == Behaviour::whole || c.behaviour == Behaviour::truncated) && c.sent == 0)
                events |= POLLOUT;
            else if (c.behaviour == Behaviour::slow && c.sent < req.size() && now >= c.next_ms)
                events |= POLLOUT;
            if (c.connected && now >= c.next_ms &&
                (c.behaviour == Behaviour::silent || (c.behaviour == Behaviour::truncated && c.sent > 0))) {
                close(c.fd);  // hangs up
                c.done = true;
                continue;
            }
            fds.push_back({c.fd, events, 0});
            which.push_back(i);
        }
        if (fds.empty())
            break;
        poll(fds.data(), fds.size(), 20);
        for (size_t k = 0; k < fds.size(); ++k) {
            LoadClient &c = clients[which[k]];
            const short ev = fds[k].revents;
            if (!ev)
                continue;
            if (!c.connected) {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err != 0) {
                    close(c.fd);
                    c.done = true;
                    continue;
                }
                c.connected = true;
                result.connected++;
                continue;
            }
            if (ev & POLLOUT) {
                size_t n = req.size() - c.sent;
                if (c.behaviour == Behaviour::truncated)
                    n = req.size() / 2;
                else if (c.behaviour == Behaviour::slow && n > kSlowPiece)
                    n = kSlowPiece;
                const ssize_t w = send(c.fd, req.data() + c.sent, n, MSG_NOSIGNAL);
                if (w > 0) {
                    c.sent += size_t(w);
                    c.next_ms = now_ms() + (c.behaviour == Behaviour::truncated ? 200 : kSlowGapMs);
                    if (c.sent == req.size())
                        result.requests++;
                }
            }
            if (ev & (POLLIN | POLLHUP | POLLERR)) {
                char buf[16384];
                const ssize_t r = recv(c.fd, buf, sizeof buf, 0);
                if (r > 0)
                    c.reply.append(buf, size_t(r));
                if (r > 0 && !reply_whole(c.reply))
                    continue;
                if (r < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                // Whole answer, or the service hung up.
                if (c.reply.rfind("HTTP/1.", 0) == 0) {
                    result.answered++;
                    if (c.reply.compare(9, 3, "200") == 0)
                        result.answered_ok++;
                    else if (result.other_status.empty())
                        result.other_status = c.reply.substr(0, 400);
                } else if (c.behaviour == Behaviour::whole || c.behaviour == Behaviour::slow) {
                    result.closed_early++;
                }
                close(c.fd);
                c.done = true;
            }
        }
    }
    return result;
}

}  // namespace robustness
