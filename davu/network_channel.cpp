// The network-server channel: the record reads, the text messages and the helpers every I/O
// handler shares (escaping, address check, interface ids, link carrier).
#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <openssl/crypto.h>

#include "common/paths.hpp"
#include "io_management.h"
#include "library_state.hpp"
#include "netserver_record.hpp"
#include "platform/kvcc/kvcc.h"

namespace kez::davu {

NetServerRecord::NetServerRecord() : data_(static_cast<std::uint8_t *>(std::calloc(1, KVCC_NS_RECORD_SIZE))) {}

NetServerRecord::~NetServerRecord()
{
    if (data_) {
        OPENSSL_cleanse(data_, KVCC_NS_RECORD_SIZE);
        std::free(data_);
    }
}

bool NetServerRecord::read(int kind)
{
    valid_ = false;
    if (!data_)
        return false;
    std::memset(data_, 0, KVCC_NS_RECORD_SIZE);
    valid_ = kvcc_read_NetworkServer(davu_kvc_fd.load(), kind, data_, KVCC_NS_RECORD_SIZE) == 0;
    return valid_;
}

std::string NetServerRecord::text(size_t offset, size_t field) const
{
    if (!valid_ || offset >= KVCC_NS_RECORD_SIZE)
        return std::string();
    const size_t room = std::min(field, KVCC_NS_RECORD_SIZE - offset);
    const char *p = reinterpret_cast<const char *>(data_ + offset);
    return std::string(p, strnlen(p, room));
}

int NetServerRecord::number(size_t offset) const
{
    if (!valid_ || offset + 4 > KVCC_NS_RECORD_SIZE)
        return 0;
    const std::uint8_t *p = data_ + offset;
    return int(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

int NetServerRecord::clamp_count(int n, size_t first, size_t entry)
{
    const size_t fit = (KVCC_NS_RECORD_SIZE - first) / entry;
    return n <= 0 ? 0 : size_t(n) > fit ? int(fit) : n;
}

int NetServerRecord::byte(size_t offset) const
{
    return valid_ && offset < KVCC_NS_RECORD_SIZE ? data_[offset] : 0;
}

}  // namespace kez::davu

extern "C" {

char *StrToStrXml(char *destination, const char *source)
{
    constexpr size_t limit = 2047;
    std::memset(destination, 0, limit + 1);
    size_t n = 0;
    for (const char *s = source ? source : ""; *s; ++s) {
        const char *piece;
        switch (*s) {
        case '"': piece = "&quot;"; break;
        case '&': piece = "&amp;"; break;
        case '<': piece = "&lt;"; break;
        case '>': piece = "&gt;"; break;
        default: piece = nullptr; break;
        }
        const size_t k = piece ? std::strlen(piece) : 1;
        if (n + k > limit)
            break;
        if (piece)
            std::memcpy(destination + n, piece, k);
        else
            destination[n] = *s;
        n += k;
    }
    return destination;
}

int isVaildIPv6(const char *text)
{
    struct in6_addr a;
    if (text && inet_pton(AF_INET6, text, &a) == 1)
        return 1;
    std::printf("Invaild IPv6 address %s\n", text ? text : "(null)");
    return -1;
}

void int2str(int value, char *buffer)
{
    std::sprintf(buffer, "%d", value);
}

int NetClient_Msg(const char *text)
{
    if (!text)
        return -1;
    return kvcc_write2_NetworkServer(kez::davu::davu_kvc_fd.load(), KVCC_NS_WRITE_MESSAGE, text, (int)std::strlen(text));
}

int Get_Interfance_ID(const char *text)
{
    if (!text)
        return 0;
    if (std::strstr(text, "eth0"))
        return 0;
    if (std::strstr(text, "wlan0"))
        return 1;
    if (std::strstr(text, "wlan1"))
        return 2;
    return 0;
}

int get_plugstat(int type)
{
    static const char *const carrier[] = {"/sys/class/net/eth0/carrier", "/sys/class/net/wlan0/carrier",
                                          "/sys/class/net/wlan1/carrier"};
    if (type < 1 || type > 3) {
        std::printf("%s type %d is unkonwn!\n", "get_plugstat", type);
        return -1;
    }
    const std::string path = kez::path(carrier[type - 1]);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char c = 0;
    ssize_t n;
    do
        n = ::read(fd, &c, 1);
    while (n < 0 && errno == EINTR);
    close(fd);
    return n == 1 && c == '1' ? 0 : -1;
}

}  // extern "C"
