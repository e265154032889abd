// vantor_sim: stand-in for the main device program. Serves the scanner-control protocol on
// /tmp/gensock.socket and /tmp/gensock_img.socket (under $KEZ_ROOT) with a simulated feeder and
// scan engine.
//
//   vantor_sim [--scenario=FILE] [--KEY=VALUE ...]
//
// KEY=VALUE are the scenario settings of scenario.hpp; the file's settings go on top of them
// and are read again whenever the file changes. SIGTERM or SIGINT ends the program.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/paths.hpp"
#include "platform/vantor/command_server.hpp"
#include "platform/vantor/vantor_state.hpp"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: vantor_sim [--scenario=FILE] [--KEY=VALUE ...]\n"
                 "keys: busy_ms sheets feeder_error autostart refuse_param reject_start\n"
                 "      fail_block fail_code block_delay_ms missing_block bank ring trickle "
                 "quality\n");
}

// Creates the directory and its parents (mode 0755); existing ones are fine.
void make_dirs(const std::string& dir) {
    for (size_t pos = 1; pos != std::string::npos;) {
        pos = dir.find('/', pos + 1);
        ::mkdir(dir.substr(0, pos).c_str(), 0755);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantor;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto eq = a.find('=');
        if (a.compare(0, 2, "--") != 0 || eq == std::string::npos) {
            usage();
            return 2;
        }
        const std::string key = a.substr(2, eq - 2), value = a.substr(eq + 1);
        std::string error;
        if (key == "scenario") {
            g_dev.scenario_file = value;
        } else if (!scenario_set(g_dev.base, key, value, &error)) {
            std::fprintf(stderr, "vantor_sim: %s\n", error.c_str());
            usage();
            return 2;
        }
    }
    g_dev.scenario = g_dev.base;
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        device_refresh_locked();
    }

    for (const char* d : {"/tmp", "/datafs", "/mnt/images/SCN"}) make_dirs(kez::path(d));
    if (!nvram_init()) {
        std::fprintf(stderr, "vantor_sim: cannot write %s\n", kez::path("/datafs/nvram.bin").c_str());
        return 1;
    }

    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGTERM);
    sigaddset(&sigs, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);  // inherited by every thread started below
    std::signal(SIGPIPE, SIG_IGN);
    const int sfd = signalfd(-1, &sigs, SFD_CLOEXEC);

    const std::string cmd_path = kez::path(KVCC_CMD_SOCKET);
    const std::string img_path = kez::path(KVCC_IMG_SOCKET);
    const int cmd_fd = server_listen(cmd_path);
    const int img_fd = server_listen(img_path);
    if (cmd_fd < 0 || img_fd < 0 || sfd < 0) {
        std::fprintf(stderr, "vantor_sim: cannot listen on %s and %s: %s\n", cmd_path.c_str(),
                     img_path.c_str(), std::strerror(errno));
        return 1;
    }
    vlog("listening on %s and %s", cmd_path.c_str(), img_path.c_str());

    pollfd fds[3] = {{cmd_fd, POLLIN, 0}, {img_fd, POLLIN, 0}, {sfd, POLLIN, 0}};
    while (!g_dev.quit) {
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[2].revents) break;
        for (int k = 0; k < 2; ++k) {
            if (!(fds[k].revents & POLLIN)) continue;
            const int c = ::accept4(fds[k].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) std::thread(server_connection, c).detach();
        }
    }
    {
        std::lock_guard<std::mutex> g(g_dev.mu);
        g_dev.quit = true;
        g_dev.cv.notify_all();
    }
    ::unlink(cmd_path.c_str());
    ::unlink(img_path.c_str());
    vlog("stopped");
    // Connection threads may still sit in blocking reads; leave without unwinding them.
    std::fflush(stdout);
    _exit(0);
}
