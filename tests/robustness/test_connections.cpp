// Silent, half-sent and trickling connections by the hundred on each of the three servers
// cannot lock normal clients out: every normal request is answered while they are held, each of
// them is closed by its deadline, the servers' threads go back to their idle count afterwards,
// and 500 well-formed requests at once are all answered. Loopback only; every connection ends
// by a bound; the deadlines are shortened through the servers' settings.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "http.hpp"
#include "services.hpp"
#include "wait.hpp"

using namespace std::chrono_literals;
using kez::test::wait_until;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHeaderDeadlineMs = 3000;

// Each hostile connection comes from one of many loopback addresses, ten per address, so the
// servers' per-address bounds do not turn them away before they are held.
std::string source_address(int i) {
    return "127.0." + std::to_string(1 + i / 2500) + "." + std::to_string(1 + (i / 10) % 250);
}

// The first line the server sent on fd within the time ("" when none came).
std::string read_status_line(int fd, int timeout_ms) {
    std::string got;
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.find("\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        struct pollfd p = {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, size_t(n));
    }
    return got.substr(0, got.find("\r\n"));
}

// True once the server has closed fd (end of stream or reset).
bool closed_by_server(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char buf[512];
    const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

struct Target {
    const char* name;
    r2::Server* server;
    std::string request;
    int hostile;  // connections of each kind: silent, half a header, trickling
};

class Connections : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        services_ = new r2::Services({{"KEZ_HEADER_DEADLINE_MS", std::to_string(kHeaderDeadlineMs)}});
    }
    static void TearDownTestSuite() { delete services_; }
    void SetUp() override { ASSERT_TRUE(services_->ok()) << services_->logs(); }

    std::vector<Target> targets() {
        return {{"kez_wsdscan", &services_->wsdscan(), r2::wsd_scanner_elements_request(), 300},
                {"kez_wstransfer", &services_->wstransfer(), r2::wst_get_request(), 300},
                {"kez_webhost", &services_->webhost(), r2::escl_capabilities_request(), 367}};
    }
    static r2::Services* services_;
};
r2::Services* Connections::services_;

TEST_F(Connections, HostileConnectionsLeaveNormalClientsServedAndEndByTheirDeadline) {
    for (const Target& t : targets()) {
        const pid_t pid = t.server->process.pid();
        // Idle: what the server runs with no connection at all.
        kez::test::HttpResponse warm = kez::test::http_request(t.server->port, "GET", "/");
        (void)warm;
        const int idle_threads = r2::thread_count(pid);

        std::vector<int> silent, half, trickle;
        for (int i = 0; i < 3 * t.hostile; ++i) {
            const int fd = r2::connect_from(source_address(i), t.server->port);
            ASSERT_GE(fd, 0) << t.name << ": hostile connection " << i;
            const int kind = i % 3;
            if (kind == 1) {
                const std::string part = t.request.substr(0, 20);
                ASSERT_EQ(send(fd, part.data(), part.size(), MSG_NOSIGNAL), ssize_t(part.size()));
            }
            (kind == 0 ? silent : kind == 1 ? half : trickle).push_back(fd);
        }
        // One byte a second on every trickling connection until the server closes it.
        std::mutex stop_lock;
        std::condition_variable stop_changed;
        bool stop = false;
        std::thread trickler([&] {
            for (std::size_t at = 0;; ++at) {
                for (int fd : trickle)
                    if (at < t.request.size()) send(fd, &t.request[at], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                // The pace is what the test plays; the end of the test ends it at once.
                std::unique_lock<std::mutex> l(stop_lock);
                if (stop_changed.wait_for(l, 1s, [&] { return stop; })) return;
            }
        });

        // Normal clients while the hostile ones are held.
        long worst_ms = 0;
        for (int i = 0; i < 10; ++i) {
            const auto start = Clock::now();
            kez::test::HttpConnection c(t.server->port);
            kez::test::HttpResponse r;
            ASSERT_TRUE(c.send_raw(t.request)) << t.name;
            ASSERT_TRUE(c.read_response(&r, 10000)) << t.name << ": normal request " << i << " unanswered";
            EXPECT_GT(r.status, 0) << t.name;
            worst_ms = std::max<long>(worst_ms, long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         Clock::now() - start).count()));
        }
        std::printf("%s: slowest of 10 normal requests beside %d hostile connections: %ld ms\n", t.name,
                    3 * t.hostile, worst_ms);

        std::vector<int> all = silent;
        all.insert(all.end(), half.begin(), half.end());
        all.insert(all.end(), trickle.begin(), trickle.end());
        std::vector<bool> closed(all.size(), false);
        const bool every_one_closed = wait_until(
            [&] {
                bool done = true;
                for (std::size_t i = 0; i < all.size(); ++i) {
                    if (!closed[i]) closed[i] = closed_by_server(all[i]);
                    done = done && closed[i];
                }
                return done;
            },
            60s);
        {
            std::lock_guard<std::mutex> g(stop_lock);
            stop = true;
        }
        stop_changed.notify_all();
        trickler.join();
        const long open = long(std::count(closed.begin(), closed.end(), false));
        for (int fd : all) close(fd);
        ASSERT_TRUE(every_one_closed) << t.name << ": " << open << " hostile connections outlived their deadline";
        EXPECT_TRUE(wait_until([&] { return r2::thread_count(pid) <= idle_threads + 2; }))
            << t.name << ": " << r2::thread_count(pid) << " threads, " << idle_threads << " when idle";
    }
}

TEST_F(Connections, FiveHundredWellFormedRequestsAtOnceAreAllAnswered) {
    for (const Target& t : targets()) {
        // Each request is sent as its connection opens: a connection held silent while the
        // others open would rightly be dropped at the header deadline on a loaded machine.
        std::vector<int> fds;
        for (int i = 0; i < 500; ++i) {
            const int fd = r2::connect_from(source_address(i), t.server->port);
            ASSERT_GE(fd, 0) << t.name << ": connection " << i;
            fds.push_back(fd);
            ASSERT_EQ(send(fd, t.request.data(), t.request.size(), MSG_NOSIGNAL), ssize_t(t.request.size()))
                << t.name;
        }
        int answered = 0;
        std::string unanswered;
        for (int fd : fds) {
            const std::string line = read_status_line(fd, 30000);
            if (line.rfind("HTTP/1.", 0) == 0) ++answered;
            else if (unanswered.empty()) unanswered = "first unanswered got: '" + line + "'";
            close(fd);
        }
        EXPECT_EQ(answered, 500) << t.name << ": " << unanswered;
    }
}

}  // namespace
