/*
 * Builds the surroundings of a test run: a root directory with an NVRAM image, the start options
 * that point a program at it, and SOAP posts to the running service. Each post opens its own
 * connection, with the address family taken from the host text, and reads until the service closes
 * it.
 */
#include "wst_fixture.hpp"

#include <sys/socket.h>

namespace wsttest {

const char* const kUuidStored = "0C3E5A1B-2D4F-4A6B-8C9D-0E1F2A3B4C5D";
const char* const kUuid = "0c3e5a1b-2d4f-4a6b-8c9d-0e1f2a3b4c5d";
const char* const kSerial = "KQ1&<2>345";

Root::Root() : TempRoot({"/tmp", "/datafs"}, "kez-wst") {
    std::string image(288, '\0');
    // The replaced lengths equal the text lengths, 10 and 36, so the image keeps its 288 bytes and
    // the UUID its offset.
    image.replace(25, 10, kSerial);
    image.replace(241, 36, kUuidStored);
    write("/datafs/nvram.bin", image);
}

kez::test::ProcessOptions program(const std::string& binary, const Root& root,
                                  const std::vector<std::pair<std::string, std::string>>& env) {
    kez::test::ProcessOptions o;
    o.program = binary;
    o.env = env;
    o.env.emplace_back("KEZ_ROOT", root.path());
    o.log = root.path() + "/" + binary.substr(binary.rfind('/') + 1) + ".log";
    o.append_log = true;
    return o;
}

namespace {

int family_of(const std::string& host) { return host.find(':') != std::string::npos ? AF_INET6 : AF_INET; }

std::string soap_request(const std::string& body) {
    return kez::test::http_request_text("POST", "/", body,
                                        "Content-Type: application/soap+xml; charset=utf-8\r\n");
}

}  // namespace

Reply http_post(const std::string& host, int port, const std::string& body) {
    Reply reply;
    kez::test::HttpConnection c(port, family_of(host));
    if (!c.ok() || !c.send_raw(soap_request(body))) return reply;
    if (!c.read_response(&reply)) reply.status = 0;
    // Returns only once the service closes the connection; bytes found here lie beyond the
    // announced length.
    reply.after = c.read_to_close();
    return reply;
}

std::string http_post_raw(const std::string& host, int port, const std::string& body) {
    kez::test::HttpConnection c(port, family_of(host));
    if (!c.ok() || !c.send_raw(soap_request(body))) return "<no connection>";
    return c.read_to_close();
}

Doc::Doc(const std::string& xml)
    : XmlDoc(xml, {{"uns1", "http://schemas.microsoft.com/windows/test/testdevice/11/2005"}}) {}

}  // namespace wsttest
