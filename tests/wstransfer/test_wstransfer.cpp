// kez_wstransfer end to end: one service process in a temporary root, requests as the clients
// send them over IPv4 and IPv6, replies read back with a namespace-aware parser.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "files.hpp"
#include "wait.hpp"
#include "wst_fixture.hpp"

using namespace wsttest;
using kez::test::wait_until;

namespace {

// The address a reply must carry in wsa:To when the request named no sender. The fault test also
// searches the request text for this string, so it has to match the request files letter for
// letter.
const char* const kAnonymous = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";
const char* const kFrom = "urn:uuid:aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
// Goes into every request built by request() and is expected back in wsa:RelatesTo, and in the
// line the service sends to the discovery daemon.
const char* const kRequestId = "urn:uuid:12345678-1234-4234-8234-123456789abc";
const char* const kScanType = "http://schemas.microsoft.com/windows/2006/08/wdp/scan";
const std::string kDpws = "http://schemas.xmlsoap.org/ws/2006/02/devprof";
// Quotes, an ampersand and angle brackets are in here on purpose: a value pasted into the reply
// without escaping would either break the XML or read back differently.
const char* const kFriendlyName = "Front desk \"A&B\" <scanner>";
const char* const kModelName = "ZQ Corvane & Co <T6300>";

// The service, started once for every test of this program.
struct Service {
    // Members are destroyed in reverse order, so child goes before root and the process handle is
    // gone before the directory it was started in.
    Root root;
    int port = -1;
    kez::test::Process child;
};
// Set in SetUp and used by the tests without a null check. The process and its files are shared,
// so a test that changes a file must put the old content back before the next test runs.
Service* service = nullptr;

class ServiceEnvironment : public ::testing::Environment {
  public:
    // The value files are written before the start, so they exist whenever the service first reads
    // them. A fatal failure in here makes gtest skip the tests, which is why they may rely on a
    // valid port.
    void SetUp() override {
        service = new Service;
        service->root.write("/tmp/wsd_fname", kFriendlyName);
        service->root.write("/tmp/wsd_MakeAndModel", kModelName);
        service->root.write("/tmp/wsd_productnumber", "T6300");
        service->root.write("/tmp/wsd_hardwareid", "VEN_0ZQ&DEV_6300");
        service->root.write("/tmp/fw_ver.txt", "1.02.0007");
        std::string why;
        // The lambda builds the start options anew for the port it is handed, because the service
        // learns its port from an environment variable. On failure the reason ends up in `why`.
        service->port = kez::test::start_on_free_port(
            service->child,
            [](int port) {
                return program(KEZ_WSTRANSFER_BIN, service->root,
                               {{"KEZ_PORT_3911", std::to_string(port)}});
            },
            &why);
        ASSERT_GT(service->port, 0) << why;
        // The marker follows the bind.
        ASSERT_TRUE(wait_until([] { return kez::test::file_exists(service->root.at("/tmp/wstransfer")); }))
            << "no marker file: " << service->child.log();
    }
    void TearDown() override {
        delete service;
        service = nullptr;
    }
};

std::string fixture(const std::string& name) {
    return kez::test::read_file(std::string(KEZ_WST_REQUESTS) + "/" + name);
}

// The search resumes behind the inserted text, so a `to` that contains `from` does not loop:
// replacing "a" by "aa" in "aba" gives "aabaa". `from` must not be empty, since an empty string
// matches everywhere. Text that does not occur is left out silently, so a misspelled edit posts
// the request unchanged.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Fills the placeholders of a request file. The default destination is the lower-case UUID, the
// form the service accepts; a file without one of the placeholders, such as a request with no
// sender, is simply not touched by that step.
std::string request(const std::string& name, const std::string& to = std::string("urn:uuid:") +
                                                                     kUuid) {
    std::string text = fixture(name);
    replace_all(text, "@TO@", to);
    replace_all(text, "@MESSAGEID@", kRequestId);
    replace_all(text, "@FROM@", kFrom);
    return text;
}

Reply post(const std::string& host, const std::string& body) {
    return http_post(host, service->port, body);
}

// Selects one metadata section by its Dialect attribute, so the order of the sections in the reply
// does not matter. Callers append the path inside the section.
std::string section(const std::string& dialect) {
    return "/s:Envelope/s:Body/mex:Metadata/mex:MetadataSection[@Dialect='" + kDpws + "/" +
           dialect + "']";
}

// ============================================================================================
// WS-Transfer Get as the clients send it
// ============================================================================================

struct GetCase {
    // Becomes the first half of the test name, such as Windows_IPv4, so it may hold only letters,
    // digits and underscores, and the pair of client and address family must be unique.
    const char* client;
    const char* file;
    // Decides which wsa:To is expected: the sender's address when true, the anonymous address when
    // false. It must agree with the request file.
    bool has_from;
    const char* host;
};

// gtest finds this overload by its name and uses it to show the parameter; without it a failure
// would print the struct as raw bytes.
void PrintTo(const GetCase& c, std::ostream* os) { *os << c.client << " over " << c.host; }

class GetTest : public ::testing::TestWithParam<GetCase> {};

TEST_P(GetTest, MetadataReadsAlongTheClientsPaths) {
    const GetCase& c = GetParam();
    const Reply reply = post(c.host, request(c.file));
    ASSERT_EQ(reply.status, 200) << reply.raw_head << reply.body;
    EXPECT_NE(reply.header("content-type").find("application/soap+xml"), std::string::npos);
    Doc doc(reply.body);
    ASSERT_TRUE(doc.ok()) << reply.body;

    // An IPv6 literal needs brackets in a URL, or its colons could not be told from the one before
    // the port. The URLs checked below are built from this, so the service has to advertise the
    // address the client connected to.
    const std::string host = std::string(c.host) == "::1" ? "[::1]" : c.host;

    // Header: a reply to this request, to the sender or to the anonymous address.
    EXPECT_EQ(doc.text("/s:Envelope/s:Header/wsa:Action"),
              "http://schemas.xmlsoap.org/ws/2004/09/transfer/GetResponse");
    EXPECT_EQ(doc.text("/s:Envelope/s:Header/wsa:RelatesTo"), kRequestId);
    EXPECT_EQ(doc.text("/s:Envelope/s:Header/wsa:To"), c.has_from ? kFrom : kAnonymous);
    // Only the nine characters of the prefix are compared, because the rest of the identifier is
    // chosen by the service and not known here.
    EXPECT_EQ(doc.text("/s:Envelope/s:Header/wsa:MessageID").substr(0, 9), "urn:uuid:");

    // ThisDevice and ThisModel, with the pasted values read back as they were written.
    const std::string device = section("ThisDevice") + "/dp:ThisDevice";
    EXPECT_EQ(doc.text(device + "/dp:FriendlyName"), kFriendlyName);
    EXPECT_EQ(doc.text(device + "/dp:FirmwareVersion"), "1.02.0007");
    EXPECT_EQ(doc.text(device + "/dp:SerialNumber"), kSerial);
    EXPECT_EQ(doc.text(device + "/df:ContainerId"), std::string("{") + kUuid + "}");
    const std::string model = section("ThisModel") + "/dp:ThisModel";
    EXPECT_EQ(doc.text(model + "/dp:Manufacturer"), "ZQ");
    EXPECT_EQ(doc.text(model + "/dp:ModelName"), kModelName);
    EXPECT_EQ(doc.text(model + "/dp:ModelNumber"), "T6300");
    EXPECT_EQ(doc.text(model + "/dp:PresentationUrl"), "http://" + host + ":80");
    EXPECT_EQ(doc.text(model + "/pnpx:DeviceCategory"), "Scanners");

    // The hosted scan service, found by its type as the clients find it.
    const std::string rel = section("Relationship") + "/dp:Relationship[@Type='" + kDpws +
                            "/host']";
    // One entry is the scan service, the other the discovery tree. Fixing the counts first means
    // the paths below cannot quietly read a different entry.
    ASSERT_EQ(doc.count(rel + "/dp:Hosted"), 2);
    // Matches the local part of the type only, since the prefix is the service's choice in
    // principle; the two checks after the count then pin the prefix and the namespace it is bound
    // to.
    const std::string scan = rel + "/dp:Hosted[contains(dp:Types,'ScannerServiceType')]";
    ASSERT_EQ(doc.count(scan), 1);
    EXPECT_EQ(doc.text(scan + "/dp:Types"), "wscn:ScannerServiceType");
    // A prefix inside element text is plain characters to XPath, so a wrong or missing namespace
    // declaration would go unnoticed without this separate lookup.
    EXPECT_EQ(doc.ns_of_prefix(scan + "/dp:Types", "wscn"), kScanType);
    EXPECT_EQ(doc.text(scan + "/wsa:EndpointReference/wsa:Address"), "http://" + host + ":53048");
    EXPECT_EQ(doc.text(scan + "/wsa:EndpointReference/wsa:ReferenceProperties/uns1:ServiceIdentifier"),
              "uri:scan");
    EXPECT_EQ(doc.text(scan + "/dp:ServiceId"), std::string("uri:") + kUuid + "/ScanService");
    EXPECT_EQ(doc.text(scan + "/pnpx:HardwareId"), "VEN_0ZQ&DEV_6300");
    EXPECT_EQ(doc.text(scan + "/pnpx:CompatibleId"), std::string(kScanType) + "/ScannerServiceType");
    const std::string tree = rel + "/dp:Hosted[dp:Types='davu:lpDavuDiscoveryTree']";
    EXPECT_EQ(doc.text(tree + "/wsa:EndpointReference/wsa:Address"),
              "http://" + host + ":8080/DevMgmt/DiscoveryTree.xml");
    EXPECT_EQ(doc.text(tree + "/dp:ServiceId"), doc.ns_of_prefix(tree + "/dp:Types", "davu"));

    // The last metadata text is kept in its file.
    const std::string saved = service->root.read("/tmp/wsdd_wstransfer.xml");
    // The file starts directly with the first metadata element, 17 characters long, and not with
    // the SOAP envelope. The next check looks for the host of this request in it.
    EXPECT_EQ(saved.compare(0, 17, "<wsdp:ThisDevice>"), 0) << saved;
    EXPECT_NE(saved.find("http://" + host + ":53048"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, GetTest,
    ::testing::Values(GetCase{"Windows", "get_windows.xml", true, "127.0.0.1"},
                      GetCase{"Windows", "get_windows.xml", true, "::1"},
                      GetCase{"wsdd", "get_wsdd.xml", true, "127.0.0.1"},
                      GetCase{"wsdd", "get_wsdd.xml", true, "::1"},
                      GetCase{"airscan", "get_airscan.xml", false, "127.0.0.1"},
                      GetCase{"airscan", "get_airscan.xml", false, "::1"},
                      GetCase{"OtherPrefixes", "get_other_prefixes.xml", true, "::1"},
                      GetCase{"UpperCasePrefix", "get_upper_prefix.xml", false, "127.0.0.1"}),
    [](const ::testing::TestParamInfo<GetCase>& info) {
        return std::string(info.param.client) +
               (std::string(info.param.host) == "::1" ? "_IPv6" : "_IPv4");
    });

// ============================================================================================
// Faults
// ============================================================================================

struct FaultCase {
    const char* name;
    std::string body;
    // Points into a string owned by the test, which must stay alive and unchanged as long as the
    // cases are used.
    const char* subcode_ns;
    const char* subcode;
    const char* reason;
};

TEST(WstransferFaults, HeaderErrorsGetTheirSenderFault) {
    const std::string wsa = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
    std::string put = request("get_airscan.xml");
    // The trailing "<" ties the match to the end of the element's text, so a longer URI that
    // merely begins the same way is not altered.
    replace_all(put, "transfer/Get<", "transfer/Put<");
    std::string other_reply_to = request("get_windows.xml");
    replace_all(other_reply_to, std::string(kAnonymous) + "<", "http://10.0.0.9/reply<");
    std::string no_reply_to = request("get_airscan.xml");
    // Works only while the request file spells the element exactly like this, without white space
    // between the tags. Otherwise nothing is removed and the case fails because no fault comes
    // back.
    replace_all(no_reply_to,
                std::string("<wsa:ReplyTo><wsa:Address>") + kAnonymous +
                    "</wsa:Address></wsa:ReplyTo>",
                "");
    std::string no_header = request("get_airscan.xml");
    // Cuts from the start of the opening tag to the end of the closing one, whose length is 14.
    // With the tags at 100 and 300, 300 + 14 - 100 = 214 characters go.
    no_header.replace(no_header.find("<soap:Header>"),
                      no_header.find("</soap:Header>") + 14 - no_header.find("<soap:Header>"),
                      "");
    // A missing header counts as a missing Action and gets the same fault as a wrong one. The
    // upper-case destination is the UUID as NVRAM stores it: it is refused because the comparison
    // is case-sensitive and only the lower-case form is advertised. The last case is shorter than
    // the UUID prefix itself.
    const FaultCase cases[] = {
        {"Put action", put, wsa.c_str(), "ActionNotSupported",
         "wsa:ActionNotSupported element is not valid."},
        {"no header", no_header, wsa.c_str(), "ActionNotSupported",
         "wsa:ActionNotSupported element is not valid."},
        {"ReplyTo elsewhere", other_reply_to, wsa.c_str(), "InvalidMessageInformationHeader",
         "ReplyTo header element is not valid."},
        {"no ReplyTo", no_reply_to, wsa.c_str(), "InvalidMessageInformationHeader",
         "ReplyTo header element is not valid."},
        {"To upper case", request("get_windows.xml", std::string("urn:uuid:") + kUuidStored),
         wsa.c_str(), "DestinationUnreachable",
         "Invalid destination defined by WS-Addressing To."},
        {"To another device",
         request("get_wsdd.xml", "urn:uuid:00000000-0000-4000-8000-000000000000"), wsa.c_str(),
         "DestinationUnreachable", "Invalid destination defined by WS-Addressing To."},
        {"To too short", request("get_airscan.xml", "urn:x"), wsa.c_str(),
         "DestinationUnreachable", "Invalid destination defined by WS-Addressing To."},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* host : {"127.0.0.1", "::1"}) {
            const Reply reply = post(host, c.body);
            EXPECT_EQ(reply.status, 400) << reply.raw_head << reply.body;
            Doc doc(reply.body);
            ASSERT_TRUE(doc.ok()) << reply.body;
            const std::string code = "/s:Envelope/s:Body/s:Fault/s:Code";
            EXPECT_EQ(doc.text(code + "/s:Value"), "SOAP-ENV:Sender");
            EXPECT_EQ(doc.ns_of_prefix(code + "/s:Value", "SOAP-ENV"),
                      "http://www.w3.org/2003/05/soap-envelope");
            // The subcode is a QName: its prefix must stand for WS-Addressing.
            const std::string subcode = doc.text(code + "/s:Subcode/s:Value");
            // Splits the name, so "wsa:ActionNotSupported" would give "wsa" and
            // "ActionNotSupported". The assertion has to come first: with no colon, both substr
            // calls would return the whole text.
            const size_t colon = subcode.find(':');
            ASSERT_NE(colon, std::string::npos) << subcode;
            EXPECT_EQ(subcode.substr(colon + 1), c.subcode);
            EXPECT_EQ(doc.ns_of_prefix(code + "/s:Subcode/s:Value", subcode.substr(0, colon)),
                      c.subcode_ns);
            EXPECT_EQ(doc.text("/s:Envelope/s:Body/s:Fault/s:Reason/s:Text"), c.reason);
        }
    }
}

// ============================================================================================
// Metadata values
// ============================================================================================

TEST(WstransferValues, FriendlyNameFallsBackToTheHostName) {
    service->root.write("/tmp/wsd_fname", "");
    const Reply reply = post("127.0.0.1", request("get_airscan.xml"));
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would leave the shared file empty for the tests that follow.
    service->root.write("/tmp/wsd_fname", kFriendlyName);
    ASSERT_EQ(reply.status, 200);
    Doc doc(reply.body);
    char host[64] = "";
    gethostname(host, sizeof host);
    EXPECT_EQ(doc.text(section("ThisDevice") + "/dp:ThisDevice/dp:FriendlyName"),
              std::string(host) + " (ZQ Corvane Pro T6300 kqd2)");
}

TEST(WstransferValues, FileContentCannotBreakTheDocument) {
    // 62 ASCII characters and a two-byte character: the 63-character limit cuts it in half.
    // Control characters and a stray byte are not XML either.
    const std::string name = std::string(62, 'n') + "\xc3\xa9";
    service->root.write("/tmp/wsd_fname", name);
    // A hex escape in a literal runs on as long as hex digits follow; the spaces after \x1b and
    // \xfe end them here.
    service->root.write("/tmp/wsd_MakeAndModel", std::string("Model\x01\x1b X\xff\xfe </wsdp:") +
                                                     "ModelName>]]>");
    const Reply reply = post("::1", request("get_wsdd.xml"));
    service->root.write("/tmp/wsd_fname", kFriendlyName);
    service->root.write("/tmp/wsd_MakeAndModel", kModelName);
    ASSERT_EQ(reply.status, 200);
    Doc doc(reply.body);
    ASSERT_TRUE(doc.ok()) << reply.body;
    // The name has 64 bytes. A cut at 63 keeps the lead byte \xc3 without its second byte, and
    // that half must be dropped too, which leaves the 62 letters.
    EXPECT_EQ(doc.text(section("ThisDevice") + "/dp:ThisDevice/dp:FriendlyName"),
              std::string(62, 'n'));
    // The four bad bytes vanish without a substitute, while the closing tag and "]]>" come back as
    // ordinary text, so they were escaped and did not end the element.
    EXPECT_EQ(doc.text(section("ThisModel") + "/dp:ThisModel/dp:ModelName"),
              "Model X </wsdp:ModelName>]]>");
}

// ============================================================================================
// Directed probes
// ============================================================================================

// A discovery daemon that answers every request with one fixed reply.
class FakeDaemon {
  public:
    // Once this returns the socket is listening, so a request posted right afterwards finds the
    // daemon; a connection made before the thread reaches accept waits in the queue.
    explicit FakeDaemon(const std::string& reply) : reply_(reply) {
        const std::string path = service->root.at("/tmp/kez_wsdd.sock");
        // bind fails if the path already exists, even when no process listens on the old socket
        // any more.
        unlink(path.c_str());
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un addr;
        memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        EXPECT_EQ(bind(fd_, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr), 0);
        listen(fd_, 4);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = accept(fd_, nullptr, nullptr);
                if (c < 0 || stop_) {
                    if (c >= 0) close(c);
                    return;
                }
                char buf[512];
                // One read of up to 512 bytes is taken as the request. The record is stored before
                // the reply is written, so a test that has received the service's answer sees the
                // request that led to it.
                const ssize_t n = read(c, buf, sizeof buf);
                if (n > 0) {
                    std::lock_guard<std::mutex> g(mu_);
                    request_.assign(buf, size_t(n));
                }
                (void)write(c, reply_.data(), reply_.size());
                close(c);
            }
        });
    }
    ~FakeDaemon() {
        // The order matters. The flag is set before shutdown wakes the blocked accept, the thread
        // is joined before the descriptor is closed, so it cannot use a closed or reused number,
        // and the path is removed last so that later tests find no daemon.
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
        unlink(service->root.at("/tmp/kez_wsdd.sock").c_str());
    }
    // Returns a copy taken under the lock, since the thread may be writing. An empty result means
    // that no bytes have arrived.
    std::string request() const {
        std::lock_guard<std::mutex> g(mu_);
        return request_;
    }

  private:
    std::string reply_;
    mutable std::mutex mu_;
    std::string request_;  // the last request, written by the daemon's thread
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Keeps a missing header apart from an empty one, so that a comparison with "0" fails with a
// readable value.
std::string content_length(const Reply& reply) {
    return reply.headers.count("content-length") != 0 ? reply.header("content-length") : "<none>";
}

TEST(WstransferProbe, NoMatchScopeIsAcceptedWithNothingElse) {
    for (const char* host : {"127.0.0.1", "::1"}) {
        // Compares every byte up to the close, so an additional header, a body or a second
        // response would fail the test.
        EXPECT_EQ(http_post_raw(host, service->port, request("probe_nomatch.xml")),
                  "HTTP/1.1 202 Accepted\r\n\r\n");
    }
}

TEST(WstransferProbe, WithoutTheDaemonTheAnswerIsEmpty) {
    // Depends on the socket path being free, which is why the tests that run a daemon remove the
    // path when they finish.
    const Reply reply = post("127.0.0.1", request("probe_airscan.xml"));
    EXPECT_EQ(reply.raw_head.compare(0, 17, "HTTP/1.1 200 OK\r\n"), 0) << reply.raw_head;
    EXPECT_EQ(content_length(reply), "0");
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.after, "");
}

TEST(WstransferProbe, TheDaemonsProbeMatchIsRelayed) {
    const std::string socket_path = service->root.at("/tmp/kez_wsdd.sock");
    // Started in the service's root, so both programs meet at the same socket path, and given the
    // service's port, which must then show up in XAddrs below.
    kez::test::Process daemon(program(KEZ_WSDD_BIN, service->root,
                                      {{"KEZ_PORT_3911", std::to_string(service->port)}}));
    // Posting before the socket listens would get the empty answer of a service without a daemon.
    ASSERT_EQ(kez::test::wait_ready(daemon, [&] { return kez::test::unix_listening(socket_path); }),
              kez::test::Readiness::ready)
        << daemon.describe() << ": " << daemon.log();
    for (const char* host : {"127.0.0.1", "::1"}) {
        const Reply reply = post(host, request("probe_airscan.xml"));
        ASSERT_EQ(reply.status, 200) << reply.raw_head;
        EXPECT_EQ(reply.header("content-type"), "application/soap+xml");
        // The relayed bytes are exactly what Content-Length announces.
        EXPECT_EQ(reply.after, "");
        Doc doc(reply.body);
        ASSERT_TRUE(doc.ok()) << reply.body;
        EXPECT_EQ(doc.text("/s:Envelope/s:Header/wsa:RelatesTo"), kRequestId);
        const std::string match = "/s:Envelope/s:Body/d:ProbeMatches/d:ProbeMatch";
        EXPECT_EQ(doc.text(match + "/wsa:EndpointReference/wsa:Address"),
                  std::string("urn:uuid:") + kUuid);
        // The colon and the slash enclose the number: port 391 must not be found inside ":3911/".
        EXPECT_NE(doc.text(match + "/d:XAddrs").find(":" + std::to_string(service->port) + "/"),
                  std::string::npos);
    }
    daemon.stop();
    unlink(socket_path.c_str());
}

TEST(WstransferProbe, OnlyAFileInTheDaemonsDirectoryIsSent) {
    const std::string dir = service->root.at("/tmp/kez_wsdd");
    mkdir(dir.c_str(), 0755);
    service->root.write("/tmp/kez_wsdd/pm01.xml", "<ok/>");
    service->root.write("/tmp/secret.txt", "secret");
    // The link itself lies in the allowed directory and its target exists, so a check of the path
    // text alone would let it through.
    symlink(service->root.at("/tmp/secret.txt").c_str(), (dir + "/link.xml").c_str());
    // Opening a FIFO for reading normally blocks until a writer appears; a service that did so
    // would never answer this case.
    mkfifo((dir + "/fifo.xml").c_str(), 0644);
    mkdir((dir + "/sub").c_str(), 0755);
    // `reply` is the path the daemon names, written without the temporary root, and `body` is what
    // the client must then receive. A newline after the path is tolerated; a refused path gives an
    // empty body and not an error status.
    struct Case {
        const char* reply;
        const char* body;
    } cases[] = {
        {"/tmp/kez_wsdd/pm01.xml", "<ok/>"},
        {"/tmp/kez_wsdd/pm01.xml\n", "<ok/>"},
        {"/tmp/secret.txt", ""},
        {"/datafs/nvram.bin", ""},
        {"/tmp/kez_wsdd/../secret.txt", ""},
        {"/tmp/kez_wsdd/link.xml", ""},
        {"/tmp/kez_wsdd/fifo.xml", ""},
        {"/tmp/kez_wsdd/sub", ""},
        {"/tmp/kez_wsdd/missing.xml", ""},
        {"/tmp/kez_wsddx/pm01.xml", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Lives for one round only: its destructor joins the thread and frees the socket path
        // before the next round binds it again.
        FakeDaemon daemon(c.reply);
        const Reply reply = post("::1", request("probe_airscan.xml"));
        EXPECT_EQ(reply.status, 200) << reply.raw_head;
        EXPECT_EQ(reply.body, c.body);
        // A refused file still gets a proper length: "0", against "5" for "<ok/>".
        EXPECT_EQ(content_length(reply), std::to_string(strlen(c.body)));
        EXPECT_EQ(reply.after, "");
        EXPECT_EQ(daemon.request(), std::string("|probematchfile|") + kRequestId);
    }
}

TEST(WstransferProbe, MessageIdThatWouldChangeTheDaemonRequestIsNotSent) {
    FakeDaemon daemon("/tmp/kez_wsdd/pm01.xml");
    mkdir(service->root.at("/tmp/kez_wsdd").c_str(), 0755);
    service->root.write("/tmp/kez_wsdd/pm01.xml", "<ok/>");
    std::string body = request("probe_airscan.xml");
    // The bar separates the fields of the daemon request, so this identifier, pasted in as it is,
    // would add a second command to the line.
    replace_all(body, kRequestId, "urn:uuid:1|probematchfile|x");
    const Reply reply = post("127.0.0.1", body);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(content_length(reply), "0");
    // The daemon had a valid file to offer, so the empty answer alone could have other causes; the
    // empty record shows that the service never sent it a request.
    EXPECT_EQ(daemon.request(), "");
}

// ============================================================================================
// The programs
// ============================================================================================

TEST(WstransferProcess, MarkerExistsAndTheServiceKeepsServing) {
    EXPECT_EQ(access(service->root.at("/tmp/wstransfer").c_str(), F_OK), 0);
    // A body that is no envelope and ends inside its first element: the runtime meets the end
    // of the input, and at an end of input it sends no fault but closes the connection.
    kez::test::HttpConnection garbled(service->port);
    ASSERT_TRUE(garbled.ok());
    ASSERT_TRUE(garbled.send_raw(kez::test::http_request_text(
        "POST", "/", "<a>", "Content-Type: application/soap+xml; charset=utf-8\r\n")));
    EXPECT_TRUE(garbled.peer_closed(30000)) << "the service answered or kept the connection open";
    // The service goes on.
    EXPECT_TRUE(service->child.running()) << service->child.describe();
    EXPECT_EQ(post("::1", request("get_airscan.xml")).status, 200);
}

TEST(WstransferProcess, SecondInstanceCannotBindAndExitsWithoutMarker) {
    Root other;
    // Shares nothing with the running service but the port. With its own root, a marker file found
    // below could only come from this second process.
    kez::test::Process second(
        program(KEZ_WSTRANSFER_BIN, other, {{"KEZ_PORT_3911", std::to_string(service->port)}}));
    ASSERT_TRUE(second.wait_end(std::chrono::seconds(30))) << "the second instance kept running";
    EXPECT_NE(second.log().find("main: Bind Socket Fail..."), std::string::npos) << second.log();
    // It ends with status 0, as on every path, and with nothing of its context left behind
    // (the sanitizer build would exit with 1 on a leak).
    EXPECT_EQ(second.exit_code(), 0) << second.describe() << "\n" << second.log();
    EXPECT_FALSE(kez::test::file_exists(other.at("/tmp/wstransfer")));
}

// The state letter of the process in /proc ('S' sleeping, 'R' running, ...).
char process_state(pid_t pid) {
    // The program name stands in parentheses and may itself contain spaces or ")", so the last ")"
    // is the reliable one. In "42 (a) b) S 1" it is at index 8 and the state at 10.
    const std::string stat = kez::test::read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

// The program the process runs now.
std::string process_exe(pid_t pid) {
    char target[PATH_MAX];
    // readlink does not terminate the text, so the length comes from its result. A failure gives
    // an empty string, which equals no program path.
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target);
    return n > 0 ? std::string(target, size_t(n)) : "";
}

TEST(WsdEventing, StartsAndSleeps) {
    Root root;
    kez::test::Process eventing(program(KEZ_WSDEVENTING_BIN, root));
    // Its whole work is to sleep: once it runs the program and sleeps, it must still be there.
    char exe[PATH_MAX];
    // The link in /proc names the resolved file, so the configured path must have its symbolic
    // links resolved before the two are compared.
    ASSERT_NE(realpath(KEZ_WSDEVENTING_BIN, exe), nullptr);
    // The wait also ends when the process is gone, so the check below reports that at once. The
    // program path is tested before the state because a child that has not yet executed the
    // program could be asleep as well.
    ASSERT_TRUE(wait_until([&] {
        return !eventing.running() ||
               (process_exe(eventing.pid()) == exe && process_state(eventing.pid()) == 'S');
    })) << "the program did not go to sleep";
    EXPECT_TRUE(eventing.running()) << eventing.describe() << ": " << eventing.log();
}

}  // namespace

// gtest takes ownership of the environment. Its SetUp runs inside RUN_ALL_TESTS before the first
// test, and TearDown after the last.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ServiceEnvironment);
    return RUN_ALL_TESTS();
}
