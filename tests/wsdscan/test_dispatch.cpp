// Request dispatch over real sockets: the dual-stack listener, the bare 400 for unknown
// operations, keep-alive, and the WS-Addressing reply header built from the raw request.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <vector>

#include "harness.hpp"

using namespace wsdscan_test;

namespace {

// The To address the tests expect when the service finds no From in the request.
const std::string kAnonymous = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";

// A request that every build answers with a fault: RetrieveImage of a job that never exists.
std::string retrieve_unknown_job(const std::string& message_id, const std::string& more = "") {
    return soap_envelope(wsa_header("RetrieveImage", message_id, more),
                         "<wscn:RetrieveImageRequest><wscn:JobId>99</wscn:JobId>"
                         "<wscn:JobToken>none</wscn:JobToken></wscn:RetrieveImageRequest>");
}

// Renew is an operation the service answers with its bare 400, which makes this the cheapest
// request for tests that only need to see an answer.
std::string renew_request(const std::string& message_id) {
    return soap_envelope(wsa_header("Renew", message_id),
                         "<wse:Renew><wse:Expires>PT1H</wse:Expires></wse:Renew>");
}

// Gives "" for a missing element as well as for an empty one; a test that has to tell them apart
// counts the element too.
std::string header_text(const HttpResponse& r, const std::string& local) {
    return xpath(r.body, "string(/" + soap12("Envelope") + "/" + soap12("Header") + "/" +
                             wsa(local) + ")");
}

// All tests of the suite share one root and two running services, so jobs created or signals sent
// by one test are seen by the later ones. service_ runs without arguments and closes after each
// request; keepalive_ runs with the argument 16 and keeps connections open.
class Dispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new TempRoot;
        command_ = new IdleCommandSocket(*root_);
        // The root and the command socket are in place before either service starts. Both
        // processes are started before the first wait, so their start-up delays overlap instead of
        // adding up.
        service_ = new Service(*root_);
        keepalive_ = new Service(*root_, {"16"});
        ASSERT_TRUE(service_->wait_ready());
        ASSERT_TRUE(keepalive_->wait_ready());
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the services stop while the socket and the directories they
        // use still exist.
        delete keepalive_;
        delete service_;
        delete command_;
        delete root_;
    }
    static TempRoot* root_;
    static IdleCommandSocket* command_;
    static Service* service_;
    static Service* keepalive_;
};
TempRoot* Dispatch::root_;
IdleCommandSocket* Dispatch::command_;
Service* Dispatch::service_;
Service* Dispatch::keepalive_;

TEST_F(Dispatch, Ipv4AndIpv6ClientsShareTheListener) {
    // IPv4 comes first, so the skip on a machine without IPv6 happens only after the IPv4 half has
    // been checked.
    for (bool v6 : {false, true}) {
        HttpConnection c(service_->port(), v6 ? AF_INET6 : AF_INET);
        if (v6 && !c.ok()) GTEST_SKIP() << "no IPv6 loopback on this machine";
        ASSERT_TRUE(c.ok()) << (v6 ? "IPv6" : "IPv4");
        ASSERT_TRUE(c.send_raw(http_post(retrieve_unknown_job("urn:uuid:family"))));
        HttpResponse r;
        ASSERT_TRUE(c.read_response(&r)) << (v6 ? "IPv6" : "IPv4");
        EXPECT_EQ(header_text(r, "RelatesTo"), "urn:uuid:family");
        EXPECT_EQ(r.header("server"), "gSOAP/2.8");
        EXPECT_EQ(r.header("content-type"), "application/soap+xml; charset=utf-8");
    }
}

TEST_F(Dispatch, UnknownBodyElementGetsBare400AndTheNextRequestIsServed) {
    // Both requests in one write: the 400 must not leave the first body to be parsed as the
    // second request.
    HttpConnection c(keepalive_->port());
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c.send_raw(http_post(renew_request("urn:uuid:renew")) +
                           http_post(retrieve_unknown_job("urn:uuid:after-renew"))));
    EXPECT_EQ(c.read_exact(47), "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    HttpResponse r;
    ASSERT_TRUE(c.read_response(&r));
    EXPECT_EQ(xpath(r.body, "count(//" + soap12("Fault") + ")"), "1");
    EXPECT_EQ(header_text(r, "RelatesTo"), "urn:uuid:after-renew");

    // The same in two writes, with a body the service cannot know.
    HttpConnection c2(keepalive_->port());
    ASSERT_TRUE(c2.send_raw(http_post(soap_envelope(
        wsa_header("Whatever", "urn:uuid:w"),
        "<wscn:NoSuchRequest><wscn:A><wscn:B>x</wscn:B></wscn:A></wscn:NoSuchRequest>"))));
    EXPECT_EQ(c2.read_exact(47), "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(c2.send_raw(http_post(retrieve_unknown_job("urn:uuid:second"))));
    ASSERT_TRUE(c2.read_response(&r));
    EXPECT_EQ(header_text(r, "RelatesTo"), "urn:uuid:second");
}

TEST_F(Dispatch, KeepAliveOnlyWithArgument16) {
    {
        HttpConnection c(service_->port());
        ASSERT_TRUE(c.send_raw(http_post(renew_request("urn:uuid:k1"))));
        EXPECT_EQ(c.read_exact(47).size(), 47u);
        // Checked only after the 47 bytes were read, so the close is seen behind a full reply and
        // not in place of one.
        EXPECT_TRUE(c.peer_closed()) << "without keep-alive the connection ends after a request";
    }
    {
        HttpConnection c(keepalive_->port());
        // The second round is the proof: it succeeds only if the connection outlived the first
        // reply.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(c.send_raw(http_post(renew_request("urn:uuid:k2"))));
            EXPECT_EQ(c.read_exact(47).size(), 47u) << "request " << i;
        }
    }
}

// The expected values show that the address is found by its literal prefix and not by namespace:
// wsa: and WSA: both count, while a: bound to the same namespace is treated as no From at all. A
// From without an Address gives an empty To, and ReplyTo is not used in its place.
TEST_F(Dispatch, ReplyToComesFromTheRawFromAddress) {
    // 304 characters in all, of which the reply keeps 255: "urn:" and 251 times the letter a.
    const std::string long_address = "urn:" + std::string(300, 'a');
    const struct {
        const char* what;
        std::string from;
        std::string to;
    } cases[] = {
        {"From with Address", "<wsa:From><wsa:Address>urn:uuid:client-1</wsa:Address></wsa:From>",
         "urn:uuid:client-1"},
        {"no From", "", kAnonymous},
        {"From without Address", "<wsa:From></wsa:From><wsa:ReplyTo><wsa:Address>urn:other"
                                 "</wsa:Address></wsa:ReplyTo>",
         ""},
        {"another prefix",
         "<a:From xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"><a:Address>"
         "urn:uuid:prefixed</a:Address></a:From>",
         kAnonymous},
        {"upper-case prefix",
         "<WSA:From><WSA:Address>urn:uuid:upper</WSA:Address></WSA:From>",
         "urn:uuid:upper"},
        {"address longer than 255",
         "<wsa:From><wsa:Address>" + long_address + "</wsa:Address></wsa:From>",
         long_address.substr(0, 255)},
    };
    for (const auto& t : cases) {
        HttpConnection c(service_->port());
        ASSERT_TRUE(c.send_raw(http_post(retrieve_unknown_job("urn:uuid:req", t.from))));
        HttpResponse r;
        ASSERT_TRUE(c.read_response(&r)) << t.what;
        EXPECT_EQ(header_text(r, "To"), t.to) << t.what;
        EXPECT_EQ(header_text(r, "RelatesTo"), "urn:uuid:req") << t.what;
        EXPECT_EQ(header_text(r, "Action"),
                  "http://schemas.xmlsoap.org/ws/2004/08/addressing/fault")
            << t.what;
        const std::string id = header_text(r, "MessageID");
        EXPECT_EQ(id.rfind("uuid:", 0), 0u) << id;
        // "uuid:" is 5 characters and the textual UUID 36.
        EXPECT_EQ(id.size(), 41u) << id;
    }
}

TEST_F(Dispatch, RequestWithoutMessageIdGetsEmptyRelatesTo) {
    HttpConnection c(service_->port());
    // The empty first argument leaves the header without any content, so there is no MessageID to
    // relate to.
    const std::string env = soap_envelope(
        "", "<wscn:RetrieveImageRequest><wscn:JobId>99</wscn:JobId></wscn:RetrieveImageRequest>");
    ASSERT_TRUE(c.send_raw(http_post(env)));
    HttpResponse r;
    ASSERT_TRUE(c.read_response(&r));
    // The count is needed because header_text alone would give "" for a missing RelatesTo too.
    EXPECT_EQ(xpath(r.body, "count(//" + wsa("RelatesTo") + ")"), "1");
    EXPECT_EQ(header_text(r, "RelatesTo"), "");
}

TEST_F(Dispatch, Sigusr1KeepsTheServiceRunning) {
    // The default action of SIGUSR1 ends a process, so a service that still answers must have
    // handled it. kill only reports that the signal was sent; waiting for the log line makes sure
    // the request below comes after the handling.
    ASSERT_EQ(kill(service_->pid(), SIGUSR1), 0);
    ASSERT_TRUE(wait_until([] { return log_count(*service_, "WSD SCAN func_exit") > 0; }))
        << "the signal was not handled\n" << service_->log();
    HttpConnection c(service_->port());
    ASSERT_TRUE(c.send_raw(http_post(renew_request("urn:uuid:after-signal"))));
    EXPECT_EQ(c.read_exact(47).size(), 47u);
    EXPECT_TRUE(service_->process().running());
}

}  // namespace

namespace {

// params becomes the content of DocumentParameters and more is added to the WS-Addressing header,
// both as raw XML.
std::string create_scan_job(const std::string& message_id, const std::string& params,
                            const std::string& more = "") {
    return soap_envelope(wsa_header("CreateScanJob", message_id, more),
                         "<wscn:CreateScanJobRequest><wscn:ScanTicket><wscn:DocumentParameters>" +
                             params +
                             "</wscn:DocumentParameters></wscn:ScanTicket>"
                             "</wscn:CreateScanJobRequest>");
}

// The path is relative to the SOAP Body and is built from wscn() steps joined with "/".
std::string body_text(const HttpResponse& r, const std::string& path) {
    return xpath(r.body, "string(/" + soap12("Envelope") + "/" + soap12("Body") + "/" + path + ")");
}

// Each request carries its own From address and MessageID, so a reply header left over from the
// first request would show up in the second. The first job is not cancelled in between, and the
// second is still accepted with a different id.
TEST_F(Dispatch, TwoCreateScanJobsOnOneKeepAliveConnection) {
    HttpConnection c(keepalive_->port());
    std::string ids[2];
    for (int i = 0; i < 2; ++i) {
        const std::string from =
            "<wsa:From><wsa:Address>urn:uuid:client-" + std::to_string(i) + "</wsa:Address></wsa:From>";
        ASSERT_TRUE(c.send_raw(http_post(create_scan_job("urn:uuid:create-" + std::to_string(i),
                                                         "<wscn:InputSource>ADF</wscn:InputSource>",
                                                         from))));
        HttpResponse r;
        ASSERT_TRUE(c.read_response(&r)) << "request " << i;
        // Stops here on a fault, printing its body, before the id and token are looked for in it.
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.header("connection"), "keep-alive");
        EXPECT_EQ(header_text(r, "To"), "urn:uuid:client-" + std::to_string(i));
        EXPECT_EQ(header_text(r, "RelatesTo"), "urn:uuid:create-" + std::to_string(i));
        EXPECT_EQ(header_text(r, "Action"),
                  "http://schemas.microsoft.com/windows/2006/08/wdp/scan/CreateScanJobResponse");
        ids[i] = body_text(r, wscn("CreateScanJobResponse") + "/" + wscn("JobId"));
        EXPECT_EQ(body_text(r, wscn("CreateScanJobResponse") + "/" + wscn("JobToken")).size(), 32u);
        EXPECT_EQ(body_text(r, wscn("CreateScanJobResponse") + "/" + wscn("DocumentFinalParameters") +
                                   "/" + wscn("InputSource")),
                  "ADF");
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(Dispatch, RefusedTicketsAnswerFaults) {
    // An empty subcode means that the subcode is not checked for that row. In the first row, 36000
    // thousandths of an inch are 36 inches, which makes 21600 lines at 600 dpi.
    const struct {
        const char* what;
        std::string params;
        int status;
        std::string subcode;
    } cases[] = {
        {"page too long at 600 dpi",
         "<wscn:MediaSides><wscn:MediaFront><wscn:ScanRegion><wscn:ScanRegionWidth>8500"
         "</wscn:ScanRegionWidth><wscn:ScanRegionHeight>36000</wscn:ScanRegionHeight>"
         "</wscn:ScanRegion><wscn:Resolution><wscn:Width>600</wscn:Width><wscn:Height>600"
         "</wscn:Height></wscn:Resolution></wscn:MediaFront></wscn:MediaSides>",
         400, "wscn:ClientErrorInvalidScanTicket"},
        {"unsupported format", "<wscn:Format>png</wscn:Format>", 400, ""},
    };
    for (const auto& t : cases) {
        HttpConnection c(service_->port());
        ASSERT_TRUE(c.send_raw(http_post(create_scan_job("urn:uuid:refused", t.params))));
        HttpResponse r;
        ASSERT_TRUE(c.read_response(&r)) << t.what;
        EXPECT_EQ(r.status, t.status) << t.what << "\n" << r.body;
        EXPECT_EQ(xpath(r.body, "count(//" + soap12("Fault") + ")"), "1") << t.what;
        if (!t.subcode.empty()) {
            const std::string sub = xpath(
                r.body, "string(//" + soap12("Subcode") + "/" + soap12("Value") + ")");
            // Compared as plain text, so the wscn: prefix is part of what the reply has to
            // contain.
            EXPECT_EQ(sub, t.subcode) << t.what;
        }
        EXPECT_EQ(header_text(r, "Action"), "http://schemas.xmlsoap.org/ws/2004/08/addressing/fault");
    }
}

}  // namespace

namespace {

// A Renew on a new connection gets the 47 bytes of its bare 400.
bool renew_answered(int port) {
    // A failed send or a short read gives false, and the connection ends with the call, so each
    // use tests a fresh one.
    HttpConnection c(port);
    return c.send_raw(http_post(renew_request("urn:uuid:silent"))) && c.read_exact(47).size() == 47u;
}

TEST_F(Dispatch, SilentConnectionsHoldNoRequestThread) {
    // Clients that connect and send nothing wait in the connection front, not on request
    // threads: more of them than there are request threads leave the service answering others.
    std::vector<std::unique_ptr<HttpConnection>> silent;
    // The vector keeps all 40 connections open at once until clear().
    for (int i = 0; i < 40; ++i) {
        silent.emplace_back(new HttpConnection(service_->port()));
        ASSERT_TRUE(silent.back()->ok());
    }
    EXPECT_TRUE(renew_answered(service_->port())) << "a request behind 40 silent connections";
    // Looked at after the other request was answered, so that answer was not bought by dropping
    // the waiting clients.
    for (const auto& c : silent) EXPECT_FALSE(c->peer_closed(0)) << "a silent connection was dropped at once";
    silent.clear();
    EXPECT_TRUE(renew_answered(service_->port())) << "a request after the silent connections closed";
}

}  // namespace
