// A stand-in for the subscribing computer: listens for event POSTs on loopback (IPv4 and IPv6 on
// one port), answers each with 202 and keeps every request for the test to read.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wsdscan_test {

struct EventPost {
    std::string request_line;
    std::string host;  // the Host header
    std::string content_type;
    std::string body;
};

class EventListener {
public:
    // Listens on a free port, or on `port` when it is not 0. `answer` false: connections are
    // accepted and held without reading or answering (a subscriber that hangs).
    explicit EventListener(int port = 0, bool answer = true);
    ~EventListener();
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    int port() const { return port_; }
    // Waits until at least n posts arrived (or timeout_ms passed); returns what arrived.
    std::vector<EventPost> wait_for(std::size_t n, int timeout_ms = 30000);
    std::vector<EventPost> posts();
    // Connections accepted and held so far (a listener that does not answer).
    int held();

private:
    void run();
    void serve(int fd);

    int fd4_ = -1;
    int fd6_ = -1;
    int port_ = 0;
    bool answer_;
    int stop_pipe_[2] = {-1, -1};
    std::vector<int> held_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<EventPost> posts_;
    std::thread thread_;
};

}  // namespace wsdscan_test
