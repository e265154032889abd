// Starts kez_webhost in a temporary root on a free port and talks to it with curl.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "net.hpp"

namespace kez::test {

inline std::string run(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

class WebHost {
public:
    WebHost()
    {
        char t[] = "/tmp/kez_webhost_XXXXXX";
        root = mkdtemp(t);
        for (const char *d : {"/tmp/xml_tickets/DevMgmt", "/tmp/xml_tickets/eSCL", "/datafs", "/web/eSCL"})
            std::system(("mkdir -p '" + root + d + "'").c_str());
    }
    ~WebHost()
    {
        stop();
        std::system(("rm -rf '" + root + "'").c_str());
    }
    // Starts the host; true once it accepts connections.
    bool start()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            port = free_port();
            pid = fork();
            if (pid == 0) {
                setenv("KEZ_ROOT", root.c_str(), 1);
                setenv("KEZ_PORT_8080", std::to_string(port).c_str(), 1);
                std::string log = root + "/webhost.log";
                freopen(log.c_str(), "w", stdout);
                execl(KEZ_WEBHOST_PATH, KEZ_WEBHOST_PATH, (char *)nullptr);
                _exit(127);
            }
            for (int i = 0; i < 100; ++i) {
                if (can_connect(port))
                    return true;
                int status;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            stop();
        }
        return false;
    }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // GET with curl: the body, and the status code in *status.
    std::string get(const std::string &path, int *status = nullptr) const
    {
        std::string out = run("curl -s -w '\\n%{http_code}' '" + url(path) + "'");
        size_t nl = out.rfind('\n');
        if (status)
            *status = nl == std::string::npos ? 0 : std::atoi(out.c_str() + nl + 1);
        return nl == std::string::npos ? out : out.substr(0, nl);
    }
    void put_file(const std::string &path, const std::string &content) const
    {
        std::ofstream(root + path, std::ios::binary) << content;
    }

    std::string root;
    int port = 0;
    pid_t pid = -1;
};

}  // namespace kez::test
