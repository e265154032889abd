// Stand-in for the discovery daemon kez_wsdd: only what the WSD metadata service expects of it
// (platform/wsdd/kez_wsdd.h). It serves the daemon's unix socket and, for each
// "|probematchfile|<MessageID>" request, writes a complete ProbeMatch message for that MessageID
// into a file of its directory and replies with the file's device path. No multicast discovery.
//
// Usage: kez_wsdd [host]   host of the XAddrs it advertises (default 127.0.0.1); the metadata
//                          service's port is kez::port(3911).

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "common/identity.hpp"
#include "common/paths.hpp"
#include "common/xml_text.hpp"
#include "platform/wsdd/kez_wsdd.h"

namespace {

// ProbeMatch files are reused in a ring, so the directory stays small.
const unsigned kFileRing = 16;

std::string probe_match(const std::string& relates_to, const std::string& host) {
    char uuid[KEZ_UUID_TEXT_SIZE] = "";
    char message[KEZ_UUID_TEXT_SIZE] = "";
    get_scanner_uuid(uuid);
    make_uuid(message);
    const std::string bracketed = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
               " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
               " xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
               " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\""
               " xmlns:wscn=\"http://schemas.microsoft.com/windows/2006/08/wdp/scan\">"
               "<soap:Header>"
               "<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
               "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches"
               "</wsa:Action><wsa:MessageID>urn:uuid:") +
           message + "</wsa:MessageID><wsa:RelatesTo>" + kez::xml_escape(relates_to) +
           "</wsa:RelatesTo>"
           "<wsd:AppSequence InstanceId=\"1\" MessageNumber=\"1\"/></soap:Header>"
           "<soap:Body><wsd:ProbeMatches><wsd:ProbeMatch>"
           "<wsa:EndpointReference><wsa:Address>urn:uuid:" +
           uuid +
           "</wsa:Address></wsa:EndpointReference>"
           "<wsd:Types>wsdp:Device wscn:ScanDeviceType</wsd:Types>"
           "<wsd:XAddrs>http://" +
           bracketed + ":" + std::to_string(kez::port(3911)) + "/" + uuid +
           "</wsd:XAddrs><wsd:MetadataVersion>1</wsd:MetadataVersion>"
           "</wsd:ProbeMatch></wsd:ProbeMatches></soap:Body></soap:Envelope>";
}

// Writes the ProbeMatch for the MessageID; its device path, or empty.
std::string write_probe_match(const std::string& message_id, const std::string& host,
                              unsigned* counter) {
    char name[64];
    snprintf(name, sizeof name, "%s/pm%02u.xml", KEZ_WSDD_PROBEMATCH_DIR, *counter % kFileRing);
    (*counter)++;
    const std::string text = probe_match(message_id, host);
    const std::string file = kez::path(name);
    FILE* f = fopen(file.c_str(), "wb");
    if (f == nullptr) return "";
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    if (fclose(f) != 0 || !ok) return "";
    return name;
}

// Reads one request: until the peer half-closes or the buffer is full.
std::string read_request(int fd) {
    std::string request;
    char buf[512];
    while (request.size() < 4096) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        request.append(buf, size_t(n));
    }
    return request;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    signal(SIGPIPE, SIG_IGN);
    const std::string host = argc > 1 ? argv[1] : "127.0.0.1";

    const std::string dir = kez::path(KEZ_WSDD_PROBEMATCH_DIR);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        perror("kez_wsdd: mkdir");
        return 1;
    }
    const std::string sock_path = kez::path(KEZ_WSDD_SOCKET_PATH);
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (sock_path.size() >= sizeof addr.sun_path) {
        fprintf(stderr, "kez_wsdd: socket path too long: %s\n", sock_path.c_str());
        return 1;
    }
    memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
    unlink(sock_path.c_str());
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0 || bind(server, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(server, 8) != 0) {
        perror("kez_wsdd: socket");
        return 1;
    }
    printf("kez_wsdd: serving %s\n", sock_path.c_str());

    const std::string prefix = std::string(1, KEZ_WSDD_REQ_SEPARATOR) +
                               KEZ_WSDD_REQ_PROBEMATCHFILE + KEZ_WSDD_REQ_SEPARATOR;
    unsigned counter = 0;
    for (;;) {
        const int fd = accept(server, nullptr, nullptr);
        if (fd < 0) {
            if (errno == EINTR) continue;
            perror("kez_wsdd: accept");
            return 1;
        }
        const std::string request = read_request(fd);
        if (request.compare(0, prefix.size(), prefix) == 0 && request.size() > prefix.size()) {
            const std::string path = write_probe_match(request.substr(prefix.size()), host,
                                                       &counter);
            printf("kez_wsdd: %s -> %s\n", request.c_str(), path.c_str());
            if (!path.empty()) (void)write(fd, path.data(), path.size());
        } else {
            printf("kez_wsdd: unknown request %s\n", request.c_str());
        }
        close(fd);
    }
}
