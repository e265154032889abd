// Hostile requests and third parties against the running services, each peer on its own
// loopback address (127.0.0.2, 127.0.0.3) so that the services see distinct hosts: another
// host's CancelJob and Subscribe floods leave a client's scan and subscription alone; requests
// built to cost parsing time, beyond the bodies and headers any real client sends, or framed
// two ways are refused before any parser runs, while a scan goes on.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "http.hpp"
#include "net.hpp"
#include "process.hpp"
#include "scan_client.hpp"
#include "services.hpp"
#include "wait.hpp"

using namespace wsdscan_test;
using kez::test::cpu_seconds;
using kez::test::HttpConnection;
using kez::test::HttpResponse;
using kez::test::wait_until;

namespace {

const char* const kOwner = "127.0.0.1";  // where create_job and retrieve_image connect from
const char* const kOther = "127.0.0.2";
const char* const kThird = "127.0.0.3";

// The services' request bounds, as their builds name them.
constexpr std::size_t kWsdscanBodyMax = 32 * 1024;
constexpr std::size_t kWstransferBodyMax = 16 * 1024;

std::string soap_post(const std::string& body, const std::string& extra = "") {
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One request from the source address; the response (status 0 when none came).
HttpResponse exchange(int port, const char* source, const std::string& request) {
    HttpConnection c(port, source);
    HttpResponse r;
    if (c.ok() && c.send_raw(request)) (void)c.read_response(&r);
    return r;
}

std::string cancel_request(int id) {
    return http_post(soap_envelope(wsa_header("CancelJob", "urn:uuid:cancel"),
                                   "<wscn:CancelJobRequest><wscn:JobId>" + std::to_string(id) +
                                       "</wscn:JobId></wscn:CancelJobRequest>"));
}

std::string active_jobs_request() {
    return http_post(soap_envelope(wsa_header("GetActiveJobs", "urn:uuid:active"),
                                   "<wscn:GetActiveJobsRequest/>"));
}

std::string subscribe_request(const std::string& host, const std::string& path) {
    return http_post(soap_envelope(
        wsa_header("Subscribe", "urn:uuid:subscribe"),
        "<wse:Subscribe><wse:Delivery Mode=\"http://schemas.xmlsoap.org/ws/2004/08/eventing/"
        "DeliveryModes/Push\"><wse:NotifyTo><wsa:Address>http://" + host + ":5357" + path +
            "</wsa:Address></wse:NotifyTo></wse:Delivery><wse:Filter Dialect=\"http://"
            "schemas.xmlsoap.org/ws/2006/02/devprof/Action\">http://schemas.microsoft.com/windows/"
            "2006/08/wdp/scan/JobStatusEvent</wse:Filter></wse:Subscribe>"));
}

// Attributes "<prefix><n>=''" for n in [first, first + count), each name distinct.
std::string attributes(const std::string& prefix, int first, int count) {
    std::string s;
    for (int i = first; i < first + count; ++i) s += " " + prefix + std::to_string(i) + "=''";
    return s;
}

// A GetScannerElements envelope asking for ScannerStatus with `names` Name elements, the n-th
// carrying `per_name` attributes of names no other element has, padded with blanks to `size`
// bytes (when it is larger).
std::string elements_envelope(int names, int per_name, std::size_t size = 0) {
    std::string requested;
    for (int i = 0; i < names; ++i)
        requested += "<wscn:Name" + attributes("a", i * per_name, per_name) +
                     ">wscn:ScannerStatus</wscn:Name>";
    std::string env = soap_envelope(wsa_header("GetScannerElements", "urn:uuid:elements"),
                                    "<wscn:GetScannerElementsRequest><wscn:RequestedElements>" +
                                        requested + "@PAD@</wscn:RequestedElements>"
                                                    "</wscn:GetScannerElementsRequest>");
    const std::size_t pad = size > env.size() - 5 ? size - (env.size() - 5) : 0;
    env.replace(env.find("@PAD@"), 5, std::string(pad, ' '));
    return env;
}

// A Get to the metadata service with `count` attributes of distinct names, `per_element` on
// each element of the body, padded with blanks to `size` bytes (when it is larger).
std::string wst_body(int count, int per_element, std::size_t size) {
    std::string elements;
    for (int first = 0; first < count; first += per_element)
        elements += "<x" + attributes("a", first, std::min(per_element, count - first)) + "/>";
    std::string env =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"><soap:Header>"
        "<wsa:To>urn:uuid:00000000-0000-0000-0000-000000000000</wsa:To>"
        "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Get</wsa:Action>"
        "<wsa:MessageID>urn:uuid:hostile-get</wsa:MessageID><wsa:ReplyTo><wsa:Address>"
        "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address>"
        "</wsa:ReplyTo></soap:Header><soap:Body>" + elements + "@PAD@</soap:Body></soap:Envelope>";
    const std::size_t pad = size > env.size() - 5 ? size - (env.size() - 5) : 0;
    env.replace(env.find("@PAD@"), 5, std::string(pad, ' '));
    return env;
}

// A subscriber's event port on one loopback address: each POST answered 202 and kept.
class Sink {
public:
    Sink(const char* address, int port) : fd_(kez::test::listen_on(address, port)) {
        if (fd_ >= 0) thread_ = std::thread([this] { run(); });
    }
    ~Sink() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // Posts whose body holds the text.
    int count(const std::string& text) {
        std::lock_guard<std::mutex> g(lock_);
        int n = 0;
        for (const std::string& p : posts_) n += p.find(text) != std::string::npos;
        return n;
    }

private:
    void run() {
        while (!stop_) {
            struct pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::string in;
            char buf[4096];
            for (;;) {
                const std::size_t head = in.find("\r\n\r\n");
                if (head != std::string::npos) {
                    const std::size_t at = in.find("Content-Length:");
                    const std::size_t length = at < head ? std::stoul(in.substr(at + 15)) : 0;
                    if (in.size() >= head + 4 + length) break;
                }
                struct pollfd q = {c, POLLIN, 0};
                if (poll(&q, 1, 10000) <= 0) break;
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, std::size_t(n));
            }
            {
                std::lock_guard<std::mutex> g(lock_);
                posts_.push_back(in);
            }
            static const char k202[] = "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\n\r\n";
            (void)!send(c, k202, sizeof k202 - 1, MSG_NOSIGNAL);
            close(c);
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> posts_;
    std::thread thread_;
};

class Hostile : public ::testing::Test {
protected:
    void start(const r2::Env& env = {}) {
        services_.reset(new r2::Services(env));
        ASSERT_TRUE(services_->ok()) << services_->logs();
        ASSERT_TRUE(wait_until([&] { return kez::test::can_connect(wsd()); })) << services_->logs();
    }
    void TearDown() override {
        if (HasFailure() && services_) fprintf(stderr, "%s\n", services_->logs().c_str());
        services_.reset();
    }
    int wsd() { return services_->wsdscan().port; }
    int wst() { return services_->wstransfer().port; }
    int web() { return services_->webhost().port; }
    pid_t wsd_pid() { return services_->wsdscan().process.pid(); }
    pid_t wst_pid() { return services_->wstransfer().process.pid(); }

    // A duplex job of the stand-in's two sheets, created by the owner.
    Job duplex_job() { return create_job(wsd(), {"ADFDuplex", -1, "RGB24", 300}); }
    // Sides of the job delivered whole until its end.
    int scan_all(const Job& job) {
        int sides = 0;
        for (int i = 0; i < 12; ++i) {
            const Side s = retrieve_image(wsd(), job.id, job.token);
            if (s.status != 200) {
                end_subcode_ = s.fault_subcode;
                break;
            }
            if (s.reply_complete && decode_jpeg(s.image).ok) ++sides;
        }
        return sides;
    }
    std::unique_ptr<r2::Services> services_;
    std::string end_subcode_;
};

TEST_F(Hostile, AnotherHostsCancelJobFindsNoJobAndTheOwnersScanDeliversEveryPage) {
    start();
    const Job job = duplex_job();
    ASSERT_TRUE(job.ok) << job.response.status << "\n" << job.response.body;
    // The first side is on its way when the other host tries.
    const Side first = retrieve_image(wsd(), job.id, job.token);
    ASSERT_EQ(first.status, 200);

    const HttpResponse refused = exchange(wsd(), kOther, cancel_request(job.id));
    EXPECT_EQ(refused.status, 400) << refused.body;
    EXPECT_NE(refused.body.find("ClientErrorJobIdNotFound"), std::string::npos) << refused.body;
    // The status documents still list the job to anybody.
    const HttpResponse active = exchange(wsd(), kThird, active_jobs_request());
    EXPECT_EQ(active.status, 200);
    EXPECT_EQ(xpath(active.body, "string(//" + wscn("JobSummary") + "/" + wscn("JobId") + ")"),
              std::to_string(job.id))
        << active.body;

    EXPECT_EQ(1 + scan_all(job), 4);
    EXPECT_EQ(end_subcode_, "wscn:ClientErrorNoImagesAvailable");

    // The owner's own CancelJob is honoured.
    const Job second = duplex_job();
    ASSERT_TRUE(second.ok);
    const HttpResponse own = exchange(wsd(), kOwner, cancel_request(second.id));
    EXPECT_EQ(own.status, 200) << own.body;
}

TEST_F(Hostile, ThousandSubscribesOfOneHostLeaveAnothersSubscriptionReceivingEvents) {
    const int event_port = kez::test::free_port();
    Sink other(kOther, event_port), third(kThird, event_port);
    ASSERT_TRUE(other.ok() && third.ok());
    start({{"KEZ_PORT_5357", std::to_string(event_port)}});

    const HttpResponse mine = exchange(wsd(), kThird, subscribe_request(kThird, "/third"));
    ASSERT_EQ(mine.status, 200) << mine.body;
    // The flood, on kept-alive connections where the service keeps them, as fast as it answers.
    int answered = 0;
    const std::string flood = subscribe_request(kOther, "/other");
    for (int sent = 0; sent < 1000;) {
        HttpConnection c(wsd(), kOther);
        ASSERT_TRUE(c.ok());
        for (int i = 0; i < 50 && sent < 1000; ++i) {
            HttpResponse r;
            ++sent;
            if (!c.send_raw(flood) || !c.read_response(&r)) break;
            answered += r.status == 200;
            if (r.header("connection") == "close") break;
        }
    }
    EXPECT_EQ(answered, 1000);

    // A job's events reach the first host; the flooding host holds two subscriptions.
    const Job job = duplex_job();
    ASSERT_TRUE(job.ok);
    ASSERT_TRUE(wait_until([&] { return third.count(">Started<") == 1; }))
        << "the other host's subscription received no event";
    ASSERT_TRUE(wait_until([&] { return other.count(">Started<") == 2; }));
    // The cancel's events come after the start's in one delivery order.
    ASSERT_EQ(exchange(wsd(), kOwner, cancel_request(job.id)).status, 200);
    ASSERT_TRUE(wait_until([&] { return third.count(">Canceled<") >= 1; }));
    EXPECT_EQ(other.count(">Started<"), 2);
}

TEST_F(Hostile, AttributeBombsAndTheLargestBodiesAreAnsweredAtLittleCostWhileAScanGoesOn) {
    start();
    const Job job = duplex_job();
    ASSERT_TRUE(job.ok);
    const Side first = retrieve_image(wsd(), job.id, job.token);
    ASSERT_EQ(first.status, 200);

    struct Case {
        const char* what;
        int port;
        pid_t pid;
        std::string body;
        int status;               // expected answer
        const char* answer_text;  // in the answer's body, or null
    };
    // As many elements of 64 attributes as the bound takes, each name new to the request.
    int names = 1, count = 64;
    while (elements_envelope(names + 1, 64).size() <= kWsdscanBodyMax) ++names;
    while (wst_body(count + 64, 64, 0).size() <= kWstransferBodyMax) count += 64;
    const std::string largest = elements_envelope(names, 64, kWsdscanBodyMax);
    ASSERT_EQ(largest.size(), kWsdscanBodyMax);
    const std::string wst_largest = wst_body(count, 64, kWstransferBodyMax);
    ASSERT_EQ(wst_largest.size(), kWstransferBodyMax);
    printf("largest bodies: %d attributes (wsdscan), %d (wstransfer)\n", names * 64, count);
    const std::vector<Case> cases = {
        {"wsdscan: 3,000 attributes on one element", wsd(), wsd_pid(), elements_envelope(1, 3000),
         400, nullptr},
        {"wsdscan: 65 attributes on one element", wsd(), wsd_pid(), elements_envelope(1, 65), 400,
         nullptr},
        {"wsdscan: the largest body, 64 attributes on each element", wsd(), wsd_pid(), largest,
         200, "ScannerStatus"},
        {"wstransfer: 3,000 attributes on one element", wst(), wst_pid(), wst_body(1500, 1500, 0),
         400, nullptr},
        {"wstransfer: the largest body, 64 attributes on each element", wst(), wst_pid(),
         wst_largest, 400, "DestinationUnreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.body.size(), c.port == wsd() ? kWsdscanBodyMax : kWstransferBodyMax);
        const double before = cpu_seconds(c.pid);
        HttpConnection conn(c.port, kOther);
        ASSERT_TRUE(conn.send_raw(soap_post(c.body)));
        HttpResponse r;
        ASSERT_TRUE(conn.read_response(&r));
        const double used = cpu_seconds(c.pid) - before;
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.answer_text != nullptr) {
            EXPECT_NE(r.body.find(c.answer_text), std::string::npos) << r.body;
        }
        if (c.status == 400 && c.answer_text == nullptr) {
            EXPECT_TRUE(conn.peer_closed(5000));
        }
        // Measured well under 0.1 s each (the report has the figures); generous for busy cores
        // and the sanitizers.
        EXPECT_LT(used, 5.0);
        printf("%s: %.3f s of CPU\n", c.what, used);
    }
    EXPECT_EQ(1 + scan_all(job), 4);
    EXPECT_EQ(end_subcode_, "wscn:ClientErrorNoImagesAvailable");
}

TEST_F(Hostile, OversizedRequestsAreRefusedWithTheirStatusAndClosed) {
    start();
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::string envelope = elements_envelope(1, 1);
    const std::string long_line = "X-Long: " + std::string(9000, 'a') + "\r\n";
    std::string many_lines;
    for (int i = 0; i < 1000; ++i) many_lines += "X-Line-" + std::to_string(i) + ": " + std::string(60, 'b') + "\r\n";
    for (int port : {wsd(), wst()}) {
        const std::size_t bound = port == wsd() ? kWsdscanBodyMax : kWstransferBodyMax;
        const std::vector<Case> cases = {
            {"Content-Length beyond the bound",
             "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(bound + 1) + "\r\n\r\n<", 413},
            {"absurd Content-Length", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 900000000000\r\n\r\n", 413},
            {"chunk beyond the bound",
             "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10000000\r\n<", 413},
            {"header line beyond the runtime's", soap_post(envelope, long_line), 431},
            {"header beyond 64 KiB", soap_post(envelope, many_lines), 431},
            {"Content-Length not a number", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 12x\r\n\r\n", 400},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(port == wsd() ? "wsdscan: " : "wstransfer: ") + c.what);
            HttpConnection conn(port, kOther);
            ASSERT_TRUE(conn.send_raw(c.request));
            HttpResponse r;
            ASSERT_TRUE(conn.read_response(&r));
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.header("connection"), "close");
            EXPECT_TRUE(conn.peer_closed(5000));
        }
    }
    // Normal requests are answered after all that.
    EXPECT_EQ(exchange(wsd(), kOther, http_post(envelope)).status, 200);
    EXPECT_EQ(exchange(wst(), kOther, r2::wst_get_request()).status != 0, true);
}

TEST_F(Hostile, RequestFramedTwoWaysIsRefusedAndWhatItSmugglesIsNotAnswered) {
    start();
    // Content-Length covers the chunk terminator only; chunked reading would take the GET
    // that follows as the next request.
    const std::string smuggled = "GET /eSCL/ScannerCapabilities HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string request =
        "POST /eSCL/ScanJobs HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\n"
        "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled;
    HttpConnection conn(web(), kOther);
    ASSERT_TRUE(conn.send_raw(request));
    const std::string answer = conn.read_to_close(10000);
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
    EXPECT_EQ(answer.find("HTTP/1.", 1), std::string::npos) << "a second answer came:\n" << answer;
    // The web host serves on.
    EXPECT_EQ(exchange(web(), kOther, kez::test::http_request_text("GET", "/eSCL/ScannerCapabilities")).status,
              200);
}

}  // namespace
