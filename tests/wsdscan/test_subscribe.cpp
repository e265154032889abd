// Subscribe and Unsubscribe over real sockets, and the events the service posts to a listener
// standing in for the subscribing computer (its event port overridden for the service).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>

#include "event_listener.hpp"
#include "scan_client.hpp"
#include "scanner_service.hpp"

using namespace wsdscan_test;

namespace {

// Both the filter entries and the Action of a posted event are this prefix, a slash and the event
// name, so expect_event can build the Action it expects from the name alone.
const std::string kScan = "http://schemas.microsoft.com/windows/2006/08/wdp/scan";
const std::string kEventing = "http://schemas.xmlsoap.org/ws/2004/08/eventing";

// Builds the filter as a list separated by spaces. ScanAvailableEvent is not in it; the test for
// destination tokens subscribes to that one by itself.
std::string all_six() {
    std::string s;
    for (const char* e : {"ScannerElementsChangeEvent", "ScannerStatusSummaryEvent",
                          "ScannerStatusConditionEvent", "ScannerStatusConditionClearedEvent",
                          "JobStatusEvent", "JobEndStateEvent"})
        s += (s.empty() ? "" : " ") + kScan + "/" + e;
    return s;
}

// The same address goes into EndTo and NotifyTo, and it is inserted without XML escaping, so
// callers must pass text that is valid inside an element. The fixed MessageID sub-1 and the expiry
// PT1H are what the first test expects back in RelatesTo and Expires. The extra text lands after
// the filter, inside Subscribe.
std::string subscribe_request(const std::string& notify_to, const std::string& filter,
                              const std::string& extra = "") {
    return soap_envelope(
        "<wsa:To>urn:uuid:scanner-service</wsa:To><wsa:Action>" + kEventing +
            "/Subscribe</wsa:Action><wsa:MessageID>urn:uuid:sub-1</wsa:MessageID>"
            "<wsa:From><wsa:Address>urn:uuid:client</wsa:Address></wsa:From>",
        "<wse:Subscribe><wse:EndTo><wsa:Address>" + notify_to +
            "</wsa:Address></wse:EndTo><wse:Delivery "
            "Mode=\"http://schemas.xmlsoap.org/ws/2004/08/eventing/DeliveryModes/Push\">"
            "<wse:NotifyTo><wsa:Address>" + notify_to +
            "</wsa:Address></wse:NotifyTo></wse:Delivery><wse:Expires>PT1H</wse:Expires>"
            "<wse:Filter Dialect=\"http://schemas.xmlsoap.org/ws/2006/02/devprof/Action\">" +
            filter + "</wse:Filter>" + extra + "</wse:Subscribe>");
}

// The subscription is named by the Identifier in the SOAP header, while the body element stays
// empty.
std::string unsubscribe_request(const std::string& identifier) {
    return soap_envelope("<wsa:To>urn:uuid:scanner-service</wsa:To><wsa:Action>" + kEventing +
                             "/Unsubscribe</wsa:Action><wsa:MessageID>urn:uuid:unsub-1"
                             "</wsa:MessageID><wse:Identifier>" + identifier +
                             "</wse:Identifier>",
                         "<wse:Unsubscribe/>");
}

std::string cancel_request(const std::string& id) {
    return scan_request("CancelJob",
                        "<wscn:CancelJobRequest><wscn:JobId>" + id + "</wscn:JobId></wscn:CancelJobRequest>");
}

// Matches on the eventing namespace as well as on the name, so an Identifier from another
// namespace would not be taken for the subscription's.
std::string identifier_of(const HttpResponse& r) {
    return text_of(r, "//*[local-name()='SubscriptionManager']//*[local-name()='Identifier' and "
                      "namespace-uri()='" + kEventing + "']");
}

// The string() wrapper makes a missing node an empty string, and it also turns the number from a
// count() expression into text such as "1".
std::string event_text(const EventPost& p, const std::string& expr) {
    return xpath(p.body, "string(" + expr + ")");
}

// What one event post must be: a SOAP 1.2 message with the event's Action, a MessageID, the To
// address of the subscription, and its body element.
void expect_event(const EventPost& p, const std::string& event, const std::string& to) {
    SCOPED_TRACE(event);
    EXPECT_EQ(p.content_type, "application/soap+xml");
    // The path starts at the document root, so an Action, To or MessageID outside the Envelope's
    // Header is not accepted.
    const std::string h = "/" + soap12("Envelope") + "/" + soap12("Header") + "/";
    EXPECT_EQ(event_text(p, h + wsa("Action")), kScan + "/" + event) << p.body;
    EXPECT_EQ(event_text(p, h + wsa("To")), to);
    // Only the prefix is compared, as the rest of the identifier is not known to the test.
    EXPECT_EQ(event_text(p, h + wsa("MessageID")).rfind("uuid:", 0), 0u);
    // Exactly one body element with the event's name is required; none or two would both fail.
    EXPECT_EQ(event_text(p, "count(/" + soap12("Envelope") + "/" + soap12("Body") + "/" + wscn(event) + ")"),
              "1");
}

// Listener and service are shared by the whole suite, so posts pile up from test to test. Tests
// that look at posts therefore note the count at their start and index from there, and a test
// should unsubscribe before it ends, or its subscription would add posts to the next one.
class Subscribe : public ::testing::Test {
protected:
    // The listener must exist first: its port goes into the environment, and the service started
    // afterwards takes its event port from there. Subscriptions still name port 5357, while the
    // posts arrive at the listener's own port.
    static void SetUpTestSuite() {
        listener_ = new EventListener;
        setenv("KEZ_PORT_5357", std::to_string(listener_->port()).c_str(), 1);
        scanner_ = new ScannerService("sheets=2\n");
    }
    // The service goes before the listener it posts to. The last test may have left listener_
    // null, which delete accepts.
    static void TearDownTestSuite() {
        delete scanner_;
        delete listener_;
    }
    // A fatal failure in SetUp keeps gtest from running the test body, so no test talks to a
    // service that did not start.
    void SetUp() override { ASSERT_TRUE(scanner_->ok()); }
    int port() { return scanner_->service().port(); }
    // Creates a job without scanning. The name Weekly and the user carol come back in the job's
    // end event. This member hides the function of the same name in wsdscan_test, which is why the
    // scanning test calls that one with its namespace.
    std::string create_job() {
        const HttpResponse r = soap_call(port(), create_scan_job_request("Weekly", "carol"));
        EXPECT_EQ(r.status, 200) << r.body;
        return text_of(r, "//" + wscn("JobId"));
    }
    // Events are posted one at a time in the order they were raised. So once a subscription
    // made now has the five posts of a job created and cancelled after it, every post raised
    // before them has arrived: the posts from `from` on must be exactly those five.
    void expect_only_marker_posts_after(std::size_t from) {
        // The path /marker tells these posts from those of other subscriptions, which use paths of
        // their own.
        const HttpResponse r = soap_call(port(), subscribe_request("http://127.0.0.1:5357/marker", all_six()));
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(soap_call(port(), cancel_request(create_job())).status, 200);
        // A stray post would take one of the five places. With from = 10, a late /abcd post would
        // sit at index 10 and push the last marker post to 15, so the loop over 10 to 14 would
        // meet a wrong request line.
        const std::vector<EventPost> p = listener_->wait_for(from + 5);
        ASSERT_GE(p.size(), from + 5);
        for (std::size_t i = from; i < from + 5; ++i)
            EXPECT_EQ(p[i].request_line, "POST /marker HTTP/1.1") << "post " << i - from << ":\n" << p[i].body;
        // Ends the marker subscription, so that later tests do not receive its posts.
        EXPECT_EQ(soap_call(port(), unsubscribe_request(identifier_of(r))).status, 200);
    }
    static EventListener* listener_;
    static ScannerService* scanner_;
};
// Static members need a definition outside the class. They start out null until SetUpTestSuite
// fills them.
EventListener* Subscribe::listener_;
ScannerService* Subscribe::scanner_;

}  // namespace

TEST_F(Subscribe, JobEventsInOrderUntilUnsubscribe) {
    // Taken before subscribing, so posts left by earlier tests lie below this index.
    const std::size_t before = listener_->posts().size();
    HttpResponse r = soap_call(port(), subscribe_request("http://127.0.0.1:5357/abcd", all_six()));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(text_of(r, "//" + wsa("Action")), kEventing + "/SubscribeResponse");
    EXPECT_EQ(text_of(r, "//" + wsa("RelatesTo")), "urn:uuid:sub-1");
    EXPECT_EQ(text_of(r, "//*[local-name()='SubscriptionManager']/" + wsa("Address")),
              "urn:uuid:scanner-service");
    EXPECT_EQ(text_of(r, "//*[local-name()='SubscriptionManager']//*[local-name()='ServiceIdentifier']"),
              "uri:scan");
    EXPECT_EQ(text_of(r, "//*[local-name()='SubscribeResponse']/*[local-name()='Expires']"), "PT1H");
    const std::string id = identifier_of(r);
    // The identifier is needed below to unsubscribe, so a malformed one ends the test here.
    ASSERT_EQ(id.rfind("urn:uuid:", 0), 0u) << r.body;

    const std::string job = create_job();
    const std::string to = "http://127.0.0.1:5357/abcd";
    // Creating a job raises two events without any scan: the scanner summary and the job's Started
    // status.
    std::vector<EventPost> p = listener_->wait_for(before + 2);
    ASSERT_EQ(p.size(), before + 2);
    expect_event(p[before], "ScannerStatusSummaryEvent", to);
    EXPECT_EQ(event_text(p[before], "//" + wscn("ScannerState")), "Idle");
    expect_event(p[before + 1], "JobStatusEvent", to);
    EXPECT_EQ(event_text(p[before + 1], "//" + wscn("JobState")), "Started");
    EXPECT_EQ(event_text(p[before + 1], "//" + wscn("JobId")), job);
    EXPECT_EQ(p[before].request_line, "POST /abcd HTTP/1.1");
    // The Host header carries the port really connected to, while the To address checked above
    // keeps the 5357 of the subscription.
    EXPECT_EQ(p[before].host, "127.0.0.1:" + std::to_string(listener_->port()));

    ASSERT_EQ(soap_call(port(), cancel_request(job)).status, 200);
    // The cancel adds three posts to the first two: Terminating, the end state, then Canceled.
    p = listener_->wait_for(before + 5);
    ASSERT_EQ(p.size(), before + 5);
    expect_event(p[before + 2], "JobStatusEvent", to);
    EXPECT_EQ(event_text(p[before + 2], "//" + wscn("JobState")), "Terminating");
    expect_event(p[before + 3], "JobEndStateEvent", to);
    EXPECT_EQ(event_text(p[before + 3], "//" + wscn("JobCompletedState")), "Canceled");
    EXPECT_EQ(event_text(p[before + 3], "//" + wscn("JobName")), "Weekly");
    EXPECT_EQ(event_text(p[before + 3], "//" + wscn("JobOriginatingUserName")), "carol");
    expect_event(p[before + 4], "JobStatusEvent", to);
    EXPECT_EQ(event_text(p[before + 4], "//" + wscn("JobState")), "Canceled");

    // Unsubscribe must name the subscription.
    r = soap_call(port(), unsubscribe_request("urn:uuid:00000000-0000-0000-0000-000000000000"));
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_EQ(soap_call(port(), cancel_request(create_job())).status, 200);
    EXPECT_EQ(listener_->wait_for(before + 10).size(), before + 10);  // still subscribed

    r = soap_call(port(), unsubscribe_request(id));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(text_of(r, "//" + wsa("Action")), kEventing + "/UnsubscribeResponse");
    EXPECT_EQ(text_of(r, "count(/" + soap12("Envelope") + "/" + soap12("Body") + "/*)"), "0");
    EXPECT_EQ(soap_call(port(), unsubscribe_request(id)).status, 400);  // already ended
    // This job runs after the subscription has ended, so it must post nothing. The marker check
    // then has to find its own five posts directly at before + 10.
    EXPECT_EQ(soap_call(port(), cancel_request(create_job())).status, 200);
    expect_only_marker_posts_after(before + 10);
}

// The refused addresses are another host, another loopback address, another port, a path with an
// encoded line break and a raw space, an IPv6 address sent over an IPv4 connection, and an empty
// address.
TEST_F(Subscribe, ThirdHostOrUnsafeNotifyToIsRefused) {
    const std::size_t before = listener_->posts().size();
    for (const char* notify_to :
         {"http://10.1.2.3:5357/abcd", "http://127.0.0.2:5357/abcd", "http://127.0.0.1:5358/abcd",
          "http://127.0.0.1:5357/a%0D%0Ab c", "http://[::1]:5357/v6-from-v4", ""}) {
        SCOPED_TRACE(notify_to);
        const HttpResponse r = soap_call(port(), subscribe_request(notify_to, all_six()));
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(text_of(r, "//" + soap12("Subcode") + "/" + soap12("Value")),
                  "wse:EventSourceUnableToProcess");
    }
    // A 400 alone would not show that nothing was stored. Had one of these subscriptions been
    // kept, its posts could turn up among the marker's five.
    expect_only_marker_posts_after(before);
}

// The same kind of IPv6 address that is refused over IPv4 is accepted here, because the request
// itself arrives over IPv6.
TEST_F(Subscribe, Ipv6SubscriberGetsItsEvents) {
    const std::size_t before = listener_->posts().size();
    HttpResponse r = soap_call(port(), subscribe_request("http://[::1]:5357/six", kScan + "/JobStatusEvent"),
                               AF_INET6);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string job = create_job();
    // The filter names JobStatusEvent only, so creating the job gives one post instead of two: the
    // scanner summary is filtered out.
    const std::vector<EventPost> p = listener_->wait_for(before + 1);
    ASSERT_EQ(p.size(), before + 1);
    expect_event(p[before], "JobStatusEvent", "http://[::1]:5357/six");
    EXPECT_EQ(p[before].host, "[::1]:" + std::to_string(listener_->port()));
    // Unsubscribing before the cancel keeps the cancel's events from being posted, so they cannot
    // arrive during the next test. The cancel still ends the job, which would otherwise stay open
    // on the shared service.
    EXPECT_EQ(soap_call(port(), unsubscribe_request(identifier_of(r)), AF_INET6).status, 200);
    EXPECT_EQ(soap_call(port(), cancel_request(job)).status, 200);
}

// The two destinations share a display name and differ only in their context, so the answers can
// be told apart by context alone. The escaped ampersand must survive both ways: sent as
// Scan&amp;Go, it reads as Scan&Go once the reply is parsed.
TEST_F(Subscribe, ScanAvailableAnswersDestinationTokens) {
    const HttpResponse r = soap_call(
        port(), subscribe_request("http://127.0.0.1:5357/sa", kScan + "/ScanAvailableEvent",
                                  "<wscn:ScanDestinations>"
                                  "<wscn:ScanDestination><wscn:ClientDisplayName>PC</wscn:ClientDisplayName>"
                                  "<wscn:ClientContext>Scan&amp;Go</wscn:ClientContext></wscn:ScanDestination>"
                                  "<wscn:ScanDestination><wscn:ClientDisplayName>PC</wscn:ClientDisplayName>"
                                  "<wscn:ClientContext>Scan2</wscn:ClientContext></wscn:ScanDestination>"
                                  "</wscn:ScanDestinations>"));
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string d = "//" + wscn("DestinationResponses") + "/" + wscn("DestinationResponse");
    EXPECT_EQ(text_of(r, "count(" + d + ")"), "2");
    EXPECT_EQ(text_of(r, d + "[1]/" + wscn("ClientContext")), "Scan&Go");
    EXPECT_EQ(text_of(r, d + "[2]/" + wscn("ClientContext")), "Scan2");
    const std::string t1 = text_of(r, d + "[1]/" + wscn("DestinationToken"));
    EXPECT_EQ(t1.rfind("uuid:", 0), 0u);
    // Each destination needs a token of its own, even though both have the display name PC.
    EXPECT_NE(t1, text_of(r, d + "[2]/" + wscn("DestinationToken")));
    EXPECT_EQ(soap_call(port(), unsubscribe_request(identifier_of(r))).status, 200);

    // Without ScanAvailableEvent in the filter and without destinations, the reply still holds one
    // DestinationResponse, with the context Scan and no token.
    const HttpResponse s = soap_call(
        port(), subscribe_request("http://127.0.0.1:5357/ss", kScan + "/ScannerStatusSummaryEvent"));
    ASSERT_EQ(s.status, 200) << s.body;
    EXPECT_EQ(text_of(s, "count(" + d + ")"), "1");
    EXPECT_EQ(text_of(s, d + "/" + wscn("ClientContext")), "Scan");
    EXPECT_EQ(text_of(s, "count(" + d + "/" + wscn("DestinationToken") + ")"), "0");
    EXPECT_EQ(soap_call(port(), unsubscribe_request(identifier_of(s))).status, 200);
}

// A real scan: the events of the job's life in order, the end reported once.
TEST_F(Subscribe, ScanProducesTheJobEventsInOrder) {
    HttpResponse r = soap_call(port(), subscribe_request("http://127.0.0.1:5357/scan", all_six()));
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string id = identifier_of(r);
    const std::string to = "http://127.0.0.1:5357/scan";
    auto state = [](const EventPost& p) { return event_text(p, "//" + wscn("JobState")); };

    // Two sheets simplex: two sides, then the feeder is empty.
    scanner_->sim().set_scenario("sheets=2\n");
    // Marks the first post of the current job. Each job below moves it on by the number of posts
    // the job before it made.
    std::size_t at = listener_->posts().size();
    const Job job = wsdscan_test::create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(job.ok) << job.response.body;
    EXPECT_EQ(retrieve_image(port(), job.id, job.token).status, 200);
    EXPECT_EQ(retrieve_image(port(), job.id, job.token).status, 200);
    EXPECT_EQ(retrieve_image(port(), job.id, job.token).fault_subcode,
              "wscn:ClientErrorNoImagesAvailable");
    // The job is already over at this call. It gets the same answer again and must not raise a
    // second end event.
    EXPECT_EQ(retrieve_image(port(), job.id, job.token).fault_subcode,
              "wscn:ClientErrorNoImagesAvailable");
    std::vector<EventPost> p = listener_->wait_for(at + 6);
    ASSERT_EQ(p.size(), at + 6);
    // Pairs each event with its expected JobState; an empty second entry means that no state is
    // compared. The two Processing posts belong to the two sides delivered.
    const char* order[][2] = {{"ScannerStatusSummaryEvent", ""}, {"JobStatusEvent", "Started"},
                              {"JobStatusEvent", "Processing"}, {"JobStatusEvent", "Processing"},
                              {"JobEndStateEvent", ""},          {"JobStatusEvent", "Completed"}};
    for (int i = 0; i < 6; ++i) {
        expect_event(p[at + i], order[i][0], to);
        if (order[i][1][0] != '\0') {
            EXPECT_EQ(state(p[at + i]), order[i][1]) << i;
        }
        // The first post is the scanner's summary, so the job number is looked for from the second
        // post on.
        if (i > 0) {
            EXPECT_EQ(event_text(p[at + i], "//" + wscn("JobId")), std::to_string(job.id));
        }
    }
    // The count on the second Processing post already includes both sides, before the end event
    // repeats it.
    EXPECT_EQ(event_text(p[at + 3], "//" + wscn("ScansCompleted")), "2");
    EXPECT_EQ(event_text(p[at + 4], "//" + wscn("JobCompletedState")), "Completed");
    EXPECT_EQ(event_text(p[at + 4], "//" + wscn("JobStateReason")), "JobCompletedSuccessfully");
    EXPECT_EQ(event_text(p[at + 4], "//" + wscn("ScansCompleted")), "2");

    // Cancelled while scanning: Terminating, the end once (Canceled), Canceled. Posts go out in
    // order, so had the repeated end above sent anything, it would come before this job's
    // first two.
    scanner_->sim().set_scenario("sheets=4\n");
    at += 6;
    // With four sheets the feeder still holds paper after the first side, so the job ends through
    // the cancel and not because the feeder ran empty.
    const Job cancelled = wsdscan_test::create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(cancelled.ok);
    EXPECT_EQ(retrieve_image(port(), cancelled.id, cancelled.token).status, 200);
    EXPECT_EQ(soap_call(port(), cancel_request(std::to_string(cancelled.id))).status, 200);
    EXPECT_EQ(retrieve_image(port(), cancelled.id, cancelled.token).fault_subcode,
              "wscn:ClientErrorJobCancelled");
    // Six posts again, but in another mix: one Processing for the one side delivered, and a
    // Terminating before the end event.
    p = listener_->wait_for(at + 6);
    ASSERT_EQ(p.size(), at + 6);
    expect_event(p[at], "ScannerStatusSummaryEvent", to);
    expect_event(p[at + 1], "JobStatusEvent", to);
    EXPECT_EQ(state(p[at + 1]), "Started");
    EXPECT_EQ(event_text(p[at + 1], "//" + wscn("JobId")), std::to_string(cancelled.id));
    EXPECT_EQ(state(p[at + 2]), "Processing");
    EXPECT_EQ(state(p[at + 3]), "Terminating");
    expect_event(p[at + 4], "JobEndStateEvent", to);
    EXPECT_EQ(event_text(p[at + 4], "//" + wscn("JobCompletedState")), "Canceled");
    EXPECT_EQ(event_text(p[at + 4], "//" + wscn("ScansCompleted")), "1");
    EXPECT_EQ(state(p[at + 5]), "Canceled");

    // A failed scan ends Aborted; its first posts come right after the cancelled job's last.
    scanner_->sim().set_scenario("sheets=2\nfail_block=0\nfail_code=0x2002\n");
    at += 6;
    const Job failed = wsdscan_test::create_job(port(), {"ADF", -1, "RGB24", 300});
    ASSERT_TRUE(failed.ok);
    EXPECT_NE(retrieve_image(port(), failed.id, failed.token).status, 200);
    // Only four posts: block 0 fails before a side is delivered, so no Processing comes between
    // Started and the end event, and without a cancel there is no Terminating.
    p = listener_->wait_for(at + 4);
    ASSERT_EQ(p.size(), at + 4);
    expect_event(p[at], "ScannerStatusSummaryEvent", to);
    EXPECT_EQ(state(p[at + 1]), "Started");
    EXPECT_EQ(event_text(p[at + 1], "//" + wscn("JobId")), std::to_string(failed.id));
    expect_event(p[at + 2], "JobEndStateEvent", to);
    EXPECT_EQ(event_text(p[at + 2], "//" + wscn("JobCompletedState")), "Aborted");
    EXPECT_EQ(event_text(p[at + 2], "//" + wscn("JobStateReason")), "ScannerStopped");
    EXPECT_EQ(state(p[at + 3]), "Aborted");
    // The simulator is shared by the suite, so the failing scenario is replaced before the next
    // test uses it.
    scanner_->sim().set_scenario("sheets=2\n");
    EXPECT_EQ(soap_call(port(), unsubscribe_request(id)).status, 200);
}

TEST_F(Subscribe, DeadOrHungSubscriberDoesNotSlowTheReplies) {
    // The service posts to the port it was started with: make that port hang, then go dead.
    // Last in this file: the listener of the other tests is gone afterwards.
    const int port_of_listener = listener_->port();
    HttpResponse r = soap_call(port(), subscribe_request("http://127.0.0.1:5357/x", all_six()));
    ASSERT_EQ(r.status, 200);
    const std::string id = identifier_of(r);
    // Deleting the listener frees the port for the hung one. The pointer is cleared so that
    // TearDownTestSuite does not delete it a second time.
    delete listener_;
    listener_ = nullptr;
    {
        // Each job created and cancelled raises five events, and a post the subscriber never
        // answers holds the delivery for its receive time-out. Replies that waited for the
        // delivery would come only after all five posts were taken; replies that do not come
        // while the first of them is still held.
        EventListener hung(port_of_listener, false);  // accepts and never answers
        // On another port the service would find nobody listening, and the held posts would not be
        // tested.
        ASSERT_EQ(hung.port(), port_of_listener);
        for (int i = 1; i <= 2; ++i) {
            const std::string job = create_job();
            EXPECT_EQ(soap_call(port(), cancel_request(job)).status, 200);
            // By the end of round 1 five events have been raised, and ten by the end of round 2.
            // Replies that waited for delivery would show 5 and then 10 posts taken, so a smaller
            // count shows that they came first.
            EXPECT_LT(hung.held(), 5 * i) << "the replies of round " << i << " waited for the event posts";
        }
    }
    // Nobody listens now: connects fail, the replies still come.
    EXPECT_EQ(soap_call(port(), cancel_request(create_job())).status, 200);
    EXPECT_EQ(soap_call(port(), unsubscribe_request(id)).status, 200);
}
