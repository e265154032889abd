// Subscriptions, the NotifyTo checks, the event texts and their delivery to a listener standing
// in for the subscribing computer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "event_listener.hpp"
#include "harness.hpp"
#include "wsdscan/event_client.hpp"
#include "wsdscan/event_messages.hpp"
#include "wsdscan/eventing.hpp"

using namespace wsdscan;
using wsdscan_test::EventListener;
using wsdscan_test::EventPost;

namespace {

// The string value of an XPath expression (libxml2).
std::string event_xpath(const std::string& xml, const std::string& expr) {
    // string() over several matches takes the first in document order, so "//" paths here read the
    // first such element.
    return wsdscan_test::xpath(xml, "string(" + expr + ")");
}
// A parsed document has exactly one root element, so the count is "1"; text that does not parse
// cannot give that result.
bool xml_well_formed(const std::string& xml) {
    return wsdscan_test::xpath(xml, "count(/*)") == "1";
}

// Serves both as the namespace of the WS-Scan elements and, with "/" and an event name added, as
// the action and filter URIs.
const std::string kScan = "http://schemas.microsoft.com/windows/2006/08/wdp/scan";

// The port stays 0, since these peers stand only for the host a Subscribe came from.
sockaddr_storage peer4(const char* text) {
    sockaddr_storage s = {};
    auto* in = reinterpret_cast<sockaddr_in*>(&s);
    in->sin_family = AF_INET;
    inet_pton(AF_INET, text, &in->sin_addr);
    return s;
}

// The scope is the interface index a link-local address needs; 0 means none.
sockaddr_storage peer6(const char* text, uint32_t scope = 0) {
    sockaddr_storage s = {};
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&s);
    in6->sin6_family = AF_INET6;
    in6->sin6_scope_id = scope;
    inet_pton(AF_INET6, text, &in6->sin6_addr);
    return s;
}

std::string scan(const std::string& local) { return wsdscan_test::wscn(local); }
std::string addr(const std::string& local) { return wsdscan_test::wsa(local); }

// The subscriber's port goes to the listener for the whole test binary.
class Eventing : public testing::Test {
protected:
    void SetUp() override {
        // The checked addresses always name port 5357, while this variable maps that port to the
        // one the listener really has. It has to be set before a test subscribes, because the
        // mapped port is fixed in the target at that moment.
        setenv("KEZ_PORT_5357", std::to_string(listener_.port()).c_str(), 1);
        subscriptions_clear();
    }
    void TearDown() override {
        // Queued events are let out first, while this test's listener still exists; otherwise they
        // could run on into the next test. The table is emptied afterwards because it is shared by
        // the whole process.
        event_queue_wait_idle(5000);
        subscriptions_clear();
    }
    // A subscription from the host (a loopback address: one host holds at most two).
    std::string subscribe(unsigned flags, const std::string& path = "/sink",
                          const std::string& host = "127.0.0.1") {
        // The peer is the host named in the URL, because notify_to_check refuses a NotifyTo that
        // names any other.
        const sockaddr_storage p = peer4(host.c_str());
        NotifyTarget t;
        const char* why = notify_to_check("http://" + host + ":5357" + path,
                                          reinterpret_cast<const sockaddr*>(&p), sizeof p, &t);
        EXPECT_EQ(why, nullptr) << why;
        return subscription_add(t, flags);
    }
    EventListener listener_;
};

// The job name is left at its default, which the cancel test expects to read as "Default Job".
JobEventInfo job(int id, int scans = 0) {
    JobEventInfo j;
    j.job_id = id;
    j.scans_completed = scans;
    return j;
}

}  // namespace

// The table shows that a filter is matched as a whole text and not name by name: the six names in
// one fixed order set three flags, the same names reordered set none, and neither does a known
// name with a space before it.
TEST(SubscribeFilter, FilterTextTable) {
    const std::string u = kScan + "/";
    const std::string six = u + "ScannerElementsChangeEvent " + u + "ScannerStatusSummaryEvent " +
                            u + "ScannerStatusConditionEvent " + u +
                            "ScannerStatusConditionClearedEvent " + u + "JobStatusEvent " + u +
                            "JobEndStateEvent";
    // The same six names as above with JobStatusEvent moved to the front.
    const std::string six_reordered = u + "JobStatusEvent " + u + "ScannerElementsChangeEvent " +
                                      u + "ScannerStatusSummaryEvent " + u +
                                      "ScannerStatusConditionEvent " + u +
                                      "ScannerStatusConditionClearedEvent " + u +
                                      "JobEndStateEvent";
    struct Case {
        std::string text;
        unsigned flags;
        SubscribeReply reply;
    };
    // ScanAvailableEvent and ScannerStatusSummaryEvent on their own set no flag; they select a
    // kind of reply instead.
    const Case cases[] = {
        {u + "ScanAvailableEvent", 0, SubscribeReply::ScanAvailable},
        {u + "ScannerStatusSummaryEvent", 0, SubscribeReply::StatusSummaryDestination},
        {u + "ScannerStatusConditionEvent", 0, SubscribeReply::None},
        {u + "JobStatusEvent", kEventJobStatus, SubscribeReply::None},
        {u + "JobEndStateEvent", kEventJobEndState, SubscribeReply::None},
        {six, kEventJobStatus | kEventJobEndState | kEventScannerStatusSummary,
         SubscribeReply::None},
        {six_reordered, 0, SubscribeReply::None},
        {" " + u + "JobStatusEvent", 0, SubscribeReply::None},
        {"", 0, SubscribeReply::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SubscribeFilter f = subscribe_filter_of(c.text.c_str());
        EXPECT_EQ(f.flags, c.flags);
        EXPECT_EQ(int(f.reply), int(c.reply));
    }
    // A null filter is allowed and subscribes to nothing.
    EXPECT_EQ(subscribe_filter_of(nullptr).flags, 0u);
}

TEST(NotifyTo, AcceptedOnlyFromTheSubscribingHost) {
    // Maps the port to itself, so that the sin_port check below can expect 5357 even when an
    // earlier test in this process left a listener's port in the variable.
    setenv("KEZ_PORT_5357", "5357", 1);
    struct Case {
        const char* address;
        sockaddr_storage peer;
        const char* url_host;  // null: refused
        const char* path;
    };
    const Case cases[] = {
        {"http://192.168.1.20:5357/abcd", peer4("192.168.1.20"), "192.168.1.20", "/abcd"},
        // The dual-stack listener sees IPv4 clients as IPv4-mapped IPv6 peers.
        {"http://192.168.1.20:5357/abcd", peer6("::ffff:192.168.1.20"), "192.168.1.20", "/abcd"},
        {"http://[fe80::1:2]:5357/x/y?z=1", peer6("fe80::1:2", 3), "[fe80::1:2]", "/x/y?z=1"},
        {"http://[fe80::1:2%25eth0]:5357/x", peer6("fe80::1:2", 3), "[fe80::1:2]", "/x"},
        {"http://[2001:db8::5357]:5357/p", peer6("2001:db8::5357"), "[2001:db8::5357]", "/p"},
        // Another host than the sender: nobody makes the scanner post to a third host.
        {"http://192.168.1.21:5357/abcd", peer4("192.168.1.20"), nullptr, nullptr},
        {"http://[fe80::1:3]:5357/x", peer6("fe80::1:2"), nullptr, nullptr},
        {"http://192.168.1.20:5357/abcd", peer6("fe80::1:2"), nullptr, nullptr},
        {"http://pc.local:5357/abcd", peer4("192.168.1.20"), nullptr, nullptr},
        // Malformed or unsafe addresses.
        {"http://192.168.1.20:5358/abcd", peer4("192.168.1.20"), nullptr, nullptr},
        {"http://192.168.1.20:5357", peer4("192.168.1.20"), nullptr, nullptr},
        {"http://192.168.1.20/abcd", peer4("192.168.1.20"), nullptr, nullptr},
        {"192.168.1.20:5357/abcd", peer4("192.168.1.20"), nullptr, nullptr},
        {"http://192.168.1.20:5357/a b", peer4("192.168.1.20"), nullptr, nullptr},
        {"http://192.168.1.20:5357/a\r\nX-Evil: 1", peer4("192.168.1.20"), nullptr, nullptr},
        {"http://192.168.1.20:5357/a%zz", peer4("192.168.1.20"), nullptr, nullptr},
        {"http://192.168.1.20:5357/<a>", peer4("192.168.1.20"), nullptr, nullptr},
        {"http://[fe80::1:2:5357/x", peer6("fe80::1:2"), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        NotifyTarget t;
        const char* why = notify_to_check(c.address, reinterpret_cast<const sockaddr*>(&c.peer),
                                          sizeof c.peer, &t);
        // A refusal is any reason text; which one is not checked. The target is looked at only for
        // accepted rows.
        if (c.url_host == nullptr) {
            EXPECT_NE(why, nullptr);
            continue;
        }
        ASSERT_EQ(why, nullptr) << why;
        // The host comes back without its zone: [fe80::1:2%25eth0] is reported as [fe80::1:2].
        EXPECT_EQ(t.url_host, c.url_host);
        EXPECT_EQ(t.dest.path, c.path);
        EXPECT_EQ(t.dest.host_header, std::string(c.url_host) + ":5357");
        // The port sits at the same offset in sockaddr_in and sockaddr_in6, so this one cast
        // serves the IPv6 rows too.
        const auto* sa = reinterpret_cast<const sockaddr_in*>(&t.dest.addr);
        EXPECT_EQ(ntohs(sa->sin_port), 5357);
    }
    // A link-local subscriber is reached through the interface its Subscribe came in on.
    NotifyTarget t;
    const sockaddr_storage p = peer6("fe80::1:2", 3);
    ASSERT_EQ(notify_to_check("http://[fe80::1:2]:5357/x", reinterpret_cast<const sockaddr*>(&p),
                              sizeof p, &t),
              nullptr);
    // The URL names no interface; the 3 comes from the peer address.
    EXPECT_EQ(reinterpret_cast<const sockaddr_in6*>(&t.dest.addr)->sin6_scope_id, 3u);
    // Without a peer there is no host to compare with, so the address is refused.
    EXPECT_EQ(notify_to_check("http://1.2.3.4:5357/x", nullptr, 0, &t) != nullptr, true);
}

// An empty result means the request was refused. In the accepted one, Content-Length is 4 for the
// four bytes of <x/>.
TEST(HttpRequest, BuiltFromCheckedParts) {
    EventDestination d;
    d.host_header = "192.168.1.20:5357";
    d.path = "/abcd";
    EXPECT_EQ(event_http_request(d, "<x/>"),
              "POST /abcd HTTP/1.1\r\nHost: 192.168.1.20:5357\r\nContent-Type: "
              "application/soap+xml\r\nContent-Length: 4\r\nCache-Control: no-cache\r\nPragma: "
              "no-cache\r\n\r\n<x/>");
    // A line break in the path would end the request line early and let the rest pass as a header.
    // The bare \n in the host below is refused for the same reason.
    d.path = "/a\r\nb";
    EXPECT_EQ(event_http_request(d, "<x/>"), "");
    d.path = "/ok";
    d.host_header = "h\n:1";
    EXPECT_EQ(event_http_request(d, "<x/>"), "");
    d.host_header = "h:1";
    // The limit is inclusive: kEventTextMax bytes still pass, and one more is refused.
    EXPECT_EQ(event_http_request(d, std::string(kEventTextMax + 1, 'x')), "");
    EXPECT_NE(event_http_request(d, std::string(kEventTextMax, 'x')), "");
}

// A target on the loopback host 127.0.0.<n + 2>, one host per n.
NotifyTarget host_target(int n) {
    const std::string host = "127.0.0." + std::to_string(n + 2);
    const sockaddr_storage p = peer4(host.c_str());
    NotifyTarget t;
    // Only the address text is checked, so nothing has to listen on that host.
    EXPECT_EQ(notify_to_check("http://" + host + ":5357/sink", reinterpret_cast<const sockaddr*>(&p),
                              sizeof p, &t),
              nullptr);
    return t;
}

TEST(SubscriptionTable, IdentifiersAndBound) {
    subscriptions_clear();
    // All subscriptions made with this default target count as one host, which the replacement of
    // the third one below relies on.
    NotifyTarget t;
    const std::string a = subscription_add(t, kEventJobStatus);
    const std::string b = subscription_add(t, kEventJobEndState);
    EXPECT_EQ(a.rfind("urn:uuid:", 0), 0u);
    // "urn:uuid:" is 9 characters and the UUID 36.
    EXPECT_EQ(a.size(), 9u + 36u);
    EXPECT_NE(a, b);
    EXPECT_EQ(subscription_count(), 2);
    EXPECT_FALSE(subscription_remove("urn:uuid:00000000-0000-0000-0000-000000000000"));
    EXPECT_FALSE(subscription_remove(""));
    EXPECT_TRUE(subscription_remove(a));
    // An identifier works once; the second removal finds nothing.
    EXPECT_FALSE(subscription_remove(a));
    EXPECT_EQ(subscription_count(), 1);
    // One host holds two: its third replaces its own oldest.
    const std::string c = subscription_add(t, 0);
    const std::string d = subscription_add(t, 0);
    EXPECT_EQ(subscription_count(), 2);
    EXPECT_FALSE(subscription_remove(b));
    EXPECT_TRUE(subscription_remove(c));
    EXPECT_TRUE(subscription_remove(d));
    // A full table of many hosts gives the oldest place to the newest.
    std::string ids[kMaxSubscriptions];
    // One subscription for each host keeps the limit of two out of play, so only the size of the
    // table decides.
    for (int i = 0; i < kMaxSubscriptions; ++i) ids[i] = subscription_add(host_target(i), 0);
    EXPECT_EQ(subscription_count(), kMaxSubscriptions);
    const std::string newest = subscription_add(host_target(kMaxSubscriptions), 0);
    EXPECT_EQ(subscription_count(), kMaxSubscriptions);
    EXPECT_FALSE(subscription_remove(ids[0]));
    // Starts at 1 because ids[0] is the one that gave its place to the newest.
    for (int i = 1; i < kMaxSubscriptions; ++i) EXPECT_TRUE(subscription_remove(ids[i]));
    EXPECT_TRUE(subscription_remove(newest));
    EXPECT_EQ(subscription_count(), 0);
}

TEST(SubscribeReplyTexts, EscapedAndBounded) {
    const std::string m = subscription_manager_text("http://x/<a&b>", "urn:uuid:1");
    EXPECT_NE(m.find("<addressing:Address>http://x/&lt;a&amp;b&gt;</addressing:Address>"),
              std::string::npos);
    EXPECT_NE(m.find("<UNS1:ServiceIdentifier>uri:scan</UNS1:ServiceIdentifier>"
                     "<wse:Identifier>urn:uuid:1</wse:Identifier>"),
              std::string::npos);

    // The fragment uses the wscn prefix without declaring it, so it needs a root that does before
    // it can be parsed.
    const std::string wrap = "<r xmlns:wscn='" + kScan + "'>";
    const std::string two = destination_responses_text({"Scan<1>", "Scan&2"});
    ASSERT_TRUE(xml_well_formed(wrap + two + "</r>")) << two;
    const std::string r = "/r/" + scan("DestinationResponses") + "/" + scan("DestinationResponse");
    EXPECT_EQ(event_xpath(wrap + two + "</r>", "count(" + r + ")"), "2");
    // The parser undoes the escaping, so getting the original Scan<1> back shows it was escaped
    // exactly once.
    EXPECT_EQ(event_xpath(wrap + two + "</r>", r + "[1]/" + scan("ClientContext")), "Scan<1>");
    EXPECT_EQ(event_xpath(wrap + two + "</r>", r + "[2]/" + scan("ClientContext")), "Scan&2");
    const std::string t1 = event_xpath(wrap + two + "</r>", r + "[1]/" + scan("DestinationToken"));
    const std::string t2 = event_xpath(wrap + two + "</r>", r + "[2]/" + scan("DestinationToken"));
    EXPECT_EQ(t1.rfind("uuid:", 0), 0u);
    EXPECT_NE(t1, t2);

    // The contexts alone come to 200 times 60, or 12000 characters. Wherever the bound cuts the
    // list, the text has to stay well-formed, so no response may be left half written.
    const std::vector<std::string> many(200, std::string(60, 'c'));
    const std::string big = destination_responses_text(many);
    EXPECT_LE(big.size(), kDestinationResponsesMax);
    EXPECT_TRUE(xml_well_formed(wrap + big + "</r>"));
}

TEST(EventMessages, WellFormedWithActionAndValues) {
    // The & and <2> in the address are there to be escaped; the To check below expects them back
    // unchanged.
    const EventHeader h = {"http://127.0.0.1:5357/a?b=1&c=<2>", "uuid:m1"};
    const std::string status = event_job_status(h, 3, "Started", 2);
    // XML 1.0 cannot carry the control character \x01, not even as a character reference, so it
    // has to be dropped; the name is expected to end at "co".
    const std::string end =
        event_job_end_state(h, 3, "Canceled", "None", "Report <Q3> & co\x01", "J'Doe", 4);
    const std::string sum = event_scanner_status_summary(h, "Stopped", "MediaJam");
    for (const std::string* doc : {&status, &end, &sum}) {
        // An XML declaration is only valid at the very first character, so position 0 matters
        // here.
        EXPECT_EQ(doc->rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
        EXPECT_EQ(doc->find('\n'), std::string::npos);
        ASSERT_TRUE(xml_well_formed(*doc)) << *doc;
        EXPECT_EQ(event_xpath(*doc, "//" + addr("To")), h.to);
        EXPECT_EQ(event_xpath(*doc, "//" + addr("MessageID")), "uuid:m1");
    }
    EXPECT_EQ(event_xpath(status, "//" + addr("Action")), kScan + "/JobStatusEvent");
    const std::string js = "//" + scan("JobStatusEvent") + "/" + scan("JobStatus") + "/";
    EXPECT_EQ(event_xpath(status, js + scan("JobId")), "3");
    EXPECT_EQ(event_xpath(status, js + scan("JobState")), "Started");
    EXPECT_EQ(event_xpath(status, js + scan("ScansCompleted")), "2");

    EXPECT_EQ(event_xpath(end, "//" + addr("Action")), kScan + "/JobEndStateEvent");
    const std::string je = "//" + scan("JobEndStateEvent") + "/" + scan("JobEndState") + "/";
    EXPECT_EQ(event_xpath(end, je + scan("JobCompletedState")), "Canceled");
    EXPECT_EQ(event_xpath(end, je + scan("JobCompletedStateReasons") + "/" +
                                   scan("JobStateReason")),
              "None");
    EXPECT_EQ(event_xpath(end, je + scan("JobName")), "Report <Q3> & co");
    EXPECT_EQ(event_xpath(end, je + scan("JobOriginatingUserName")), "J'Doe");
    EXPECT_EQ(event_xpath(end, je + scan("ScansCompleted")), "4");

    EXPECT_EQ(event_xpath(sum, "//" + addr("Action")), kScan + "/ScannerStatusSummaryEvent");
    const std::string ss = "//" + scan("StatusSummary") + "/";
    EXPECT_EQ(event_xpath(sum, ss + scan("ScannerState")), "Stopped");
    EXPECT_EQ(event_xpath(sum, ss + scan("ScannerStateReasons") + "/" + scan("ScannerStateReason")),
              "MediaJam");
}

TEST_F(Eventing, CancelSendsTerminatingEndAndCanceledInOrder) {
    subscribe(kEventJobStatus | kEventJobEndState, "/abcd");
    // One call queues three posts for a subscriber with both flags: the status Terminating, the
    // end state, and the status Canceled.
    events_after_cancel_job(job(3, 1));
    const std::vector<EventPost> posts = listener_.wait_for(3);
    ASSERT_EQ(posts.size(), 3u);
    for (const EventPost& p : posts) {
        EXPECT_EQ(p.request_line, "POST /abcd HTTP/1.1");
        // Host carries the mapped port the connection really uses, while To below keeps the 5357
        // address the subscriber gave.
        EXPECT_EQ(p.host, "127.0.0.1:" + std::to_string(listener_.port()));
        EXPECT_EQ(p.content_type, "application/soap+xml");
        EXPECT_EQ(event_xpath(p.body, "//" + addr("To")), "http://127.0.0.1:5357/abcd");
        EXPECT_EQ(event_xpath(p.body, "//" + scan("JobId")), "3");
    }
    EXPECT_EQ(event_xpath(posts[0].body, "//" + scan("JobState")), "Terminating");
    EXPECT_EQ(event_xpath(posts[1].body, "//" + addr("Action")), kScan + "/JobEndStateEvent");
    EXPECT_EQ(event_xpath(posts[1].body, "//" + scan("JobCompletedState")), "Canceled");
    EXPECT_EQ(event_xpath(posts[1].body, "//" + scan("JobName")), "Default Job");
    EXPECT_EQ(event_xpath(posts[2].body, "//" + scan("JobState")), "Canceled");
    // Two status events of the same job are still separate messages, each with an id of its own.
    EXPECT_NE(event_xpath(posts[0].body, "//" + addr("MessageID")),
              event_xpath(posts[2].body, "//" + addr("MessageID")));
}

TEST_F(Eventing, JobEndReportedOncePerJob) {
    // With only the end state asked for, the create and side calls below post nothing, so every
    // post here is an end report.
    subscribe(kEventJobEndState);
    ScannerStatus idle = {};
    events_after_create_scan_job(job(4), &idle);  // nothing asked for but the end
    events_side_delivered(job(4, 1));
    events_side_delivered(job(4, 2));
    // This first report is the one that counts. The repeated one and the cancel after it are
    // dropped, which is why a single post saying Completed is expected.
    events_job_ended(job(4, 2), "Completed", "JobCompletedSuccessfully");
    events_job_ended(job(4, 2), "Completed", "JobCompletedSuccessfully");
    events_after_cancel_job(job(4, 2));
    // Extra posts cannot be waited for, so the queue is drained first and the count taken then is
    // final.
    ASSERT_TRUE(event_queue_wait_idle(5000));
    std::vector<EventPost> posts = listener_.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(event_xpath(posts[0].body, "//" + scan("JobCompletedState")), "Completed");
    EXPECT_EQ(event_xpath(posts[0].body, "//" + scan("JobStateReason")),
              "JobCompletedSuccessfully");
    EXPECT_EQ(event_xpath(posts[0].body, "//" + scan("ScansCompleted")), "2");
    // A new job with the same id, or another id, has its own end.
    events_job_opened(4);
    // Opening job 4 again cleared the mark of its reported end, so this end goes out although the
    // id was used before.
    events_job_ended(job(4, 1), "Aborted", "ScannerStopped");
    events_job_opened(5);
    events_after_cancel_job(job(5));
    // The listener counts from the start of the test: the three include the Completed post from
    // above, and the new ones are at 1 and 2.
    posts = listener_.wait_for(3);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(event_xpath(posts[1].body, "//" + scan("JobCompletedState")), "Aborted");
    EXPECT_EQ(event_xpath(posts[2].body, "//" + scan("JobId")), "5");
}

TEST_F(Eventing, CreateSendsSummaryThenStartedAndUnsubscribeStops) {
    const std::string id = subscribe(kEventJobStatus | kEventScannerStatusSummary);
    ScannerStatus jam = {};
    // The error code that the expectations below map to the state Stopped with the reason
    // MediaJam.
    jam.dwLastErr = 0x2002;
    // The scanner summary is posted before the job's Started status, so the two have fixed places
    // in posts.
    events_after_create_scan_job(job(1), &jam);
    std::vector<EventPost> posts = listener_.wait_for(2);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(event_xpath(posts[0].body, "//" + scan("ScannerState")), "Stopped");
    EXPECT_EQ(event_xpath(posts[0].body, "//" + scan("ScannerStateReason")), "MediaJam");
    EXPECT_EQ(event_xpath(posts[1].body, "//" + scan("JobState")), "Started");
    events_after_create_scan_job(job(2), nullptr);  // failed inquiry: a zeroed status, Idle
    posts = listener_.wait_for(4);
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(event_xpath(posts[2].body, "//" + scan("ScannerState")), "Idle");

    // From here on both calls find no subscriber, so after the queue has drained the total must
    // still be 4.
    ASSERT_TRUE(subscription_remove(id));
    events_after_create_scan_job(job(3), &jam);
    events_after_cancel_job(job(3));
    ASSERT_TRUE(event_queue_wait_idle(5000));
    EXPECT_EQ(listener_.posts().size(), 4u);
}

TEST_F(Eventing, EachSubscriptionGetsOnlyWhatItAskedFor) {
    subscribe(kEventJobStatus, "/status");
    subscribe(kEventJobEndState, "/end");
    subscribe(0, "/scanavailable", "127.0.0.2");
    events_after_cancel_job(job(7));
    ASSERT_TRUE(event_queue_wait_idle(5000));
    const std::vector<EventPost> posts = listener_.posts();
    // The cancel makes a status, an end and a status event in that order, and the posts follow the
    // order of the events, not of the subscriptions.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].request_line, "POST /status HTTP/1.1");
    EXPECT_EQ(posts[1].request_line, "POST /end HTTP/1.1");
    EXPECT_EQ(posts[2].request_line, "POST /status HTTP/1.1");
}

TEST_F(Eventing, StalledOrDeadSubscriberNeverHoldsTheCaller) {
    EventListener hung(0, false);  // accepts, never reads or answers
    // Each subscription keeps the port that was set when it was made, so changing the variable
    // between them gives three subscribers on different ports.
    setenv("KEZ_PORT_5357", std::to_string(hung.port()).c_str(), 1);
    subscribe(kEventJobStatus);
    {
        EventListener gone;  // a port nobody listens on once this closes
        // The variable still holds this port after the block, when the listener is gone.
        setenv("KEZ_PORT_5357", std::to_string(gone.port()).c_str(), 1);
    }
    subscribe(kEventJobStatus, "/sink", "127.0.0.2");
    setenv("KEZ_PORT_5357", std::to_string(listener_.port()).c_str(), 1);
    subscribe(kEventJobStatus);
    for (int i = 0; i < 2; ++i) events_side_delivered(job(1, i));
    // The calls returned while the hung subscriber still holds the delivery (each of its events
    // takes its timeouts): had they waited for delivery, the live one would have both already.
    EXPECT_LT(listener_.posts().size(), 2u);
    // The live subscriber still gets both, after the stalled one's timeouts.
    const std::vector<EventPost> posts = listener_.wait_for(2, 15000);
    // Two events, each sent to the live subscriber once in spite of the two before it.
    EXPECT_EQ(posts.size(), 2u);
}

TEST(EventDelivery, SendNowReportsFailure) {
    EventListener gone;
    const int port = gone.port();
    // Filled in by hand without notify_to_check, so it takes the listener's real port and
    // KEZ_PORT_5357 plays no part.
    EventDestination d;
    auto* in = reinterpret_cast<sockaddr_in*>(&d.addr);
    in->sin_family = AF_INET;
    in->sin_port = htons(uint16_t(port));
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    d.addr_len = sizeof *in;
    d.host_header = "127.0.0.1:" + std::to_string(port);
    d.path = "/x";
    EXPECT_EQ(event_send_now(d, "<x/>"), 0);
    EXPECT_EQ(gone.wait_for(1).size(), 1u);
    // The listener is still open here, so the -1 comes from the path without a leading slash and
    // not from a failed connection.
    d.path = "no-slash";
    EXPECT_EQ(event_send_now(d, "<x/>"), -1);
}
