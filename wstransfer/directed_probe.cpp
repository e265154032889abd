// Directed probes: a WS-Discovery Probe sent to the device's own address is answered with the
// ProbeMatch message that the discovery daemon has prepared for the probe's MessageID.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/paths.hpp"
#include "platform/wsdd/kez_wsdd.h"
#include "soapH.h"
#include "wstransfer/wst.hpp"
#include "wstransfer/wst_state.hpp"

namespace {

const size_t kProbeMatchMax = 4096;
// How long the single-threaded service waits for the daemon before answering without it.
const int kDaemonTimeoutSeconds = 2;

// Sends raw bytes on the connection.
void send_raw(struct soap* soap, const char* data, size_t n) {
    if (n > 0) soap->fsend(soap, data, n);
}

// A MessageID is passed to the daemon inside its "|"-separated request: one with a separator or
// a control character would change the request's fields.
bool message_id_sendable(const char* id) {
    if (id == nullptr || *id == '\0') return false;
    for (const char* p = id; *p; p++)
        if (*p == KEZ_WSDD_REQ_SEPARATOR || static_cast<unsigned char>(*p) < 0x20) return false;
    return strlen(id) <= 1024;
}

}  // namespace

int wsdd_probematch_path(const char* message_id, char* out, size_t size) {
    if (size == 0) return -1;
    out[0] = '\0';
    if (!message_id_sendable(message_id)) return -1;

    const std::string sock_path = kez::path(KEZ_WSDD_SOCKET_PATH);
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (sock_path.size() >= sizeof addr.sun_path) return -1;
    memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);

    int result = -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct timeval tv = {kDaemonTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

    std::string request;
    request += KEZ_WSDD_REQ_SEPARATOR;
    request += KEZ_WSDD_REQ_PROBEMATCHFILE;
    request += KEZ_WSDD_REQ_SEPARATOR;
    request += message_id;
    char reply[KEZ_WSDD_REPLY_MAX + 1] = "";
    ssize_t n = -1;
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0) goto DONE;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        goto DONE;
    shutdown(fd, SHUT_WR);
    n = read(fd, reply, KEZ_WSDD_REPLY_MAX);
    if (n <= 0) goto DONE;
    reply[n] = '\0';
    reply[strcspn(reply, "\r\n")] = '\0';
    if (reply[0] == '\0' || strlen(reply) >= size) goto DONE;
    memcpy(out, reply, strlen(reply) + 1);
    result = 0;
DONE:
    close(fd);
    return result;
}

long wst_read_probematch(const char* device_path, char* buf, size_t size) {
    // Only a plain file name directly inside the daemon's directory.
    const size_t dir_len = strlen(KEZ_WSDD_PROBEMATCH_DIR);
    if (strncmp(device_path, KEZ_WSDD_PROBEMATCH_DIR, dir_len) != 0 ||
        device_path[dir_len] != '/')
        return -1;
    const char* name = device_path + dir_len + 1;
    if (*name == '\0' || strchr(name, '/') != nullptr || strcmp(name, ".") == 0 ||
        strcmp(name, "..") == 0)
        return -1;

    long result = -1;
    int file = -1;
    struct stat st;
    const std::string dir_path = kez::path(KEZ_WSDD_PROBEMATCH_DIR);
    const int dir = open(dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) goto DONE;
    // No links out of the directory, and nothing that could block (a FIFO) or is not a file.
    file = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0 || fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) goto DONE;
    result = 0;
    while (size_t(result) < size) {
        const ssize_t n = read(file, buf + result, size - size_t(result));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result += n;
    }
DONE:
    if (file >= 0) close(file);
    if (dir >= 0) close(dir);
    return result;
}

int wst_directed_probe(struct soap* soap) {
    printf("Get DirectProbe Action..........\n");
    // These answers are written by hand and do not announce keep-alive: the connection ends.
    soap->keep_alive = 0;

    if (wst::g_raw_request.find("uri:thiswillnotmatch") != std::string::npos) {
        static const char accepted[] = "HTTP/1.1 202 Accepted\r\n\r\n";
        send_raw(soap, accepted, sizeof accepted - 1);
        return soap_closesock(soap);
    }

    static char body[kProbeMatchMax];
    long body_len = 0;
    char path[KEZ_WSDD_REPLY_MAX + 1];
    const char* message_id = soap->header != nullptr ? soap->header->wsa__MessageID : nullptr;
    if (wsdd_probematch_path(message_id, path, sizeof path) == 0) {
        body_len = wst_read_probematch(path, body, sizeof body);
        if (body_len < 0) {
            printf("ProbeMatch file refused or unreadable: %s\n", path);
            body_len = 0;
        }
    }
    char head[160];
    const int head_len = snprintf(head, sizeof head,
                                  "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n"
                                  "Content-Length: %ld\r\n\r\n",
                                  body_len);
    send_raw(soap, head, size_t(head_len));
    send_raw(soap, body, size_t(body_len));
    return soap_closesock(soap);
}
