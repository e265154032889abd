#include "common/identity.hpp"

#include <arpa/inet.h>
#include <ctype.h>
extern "C" {  // the library header has no C++ guard
#include <e2p/e2p.h>
}
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <mutex>

#include "common/paths.hpp"

namespace {

// Copies the interface name into an ifreq, refusing names that do not fit.
bool identity_ifreq_set_name(struct ifreq* ifr, const char* name) {
    memset(ifr, 0, sizeof *ifr);
    if (strlen(name) >= sizeof ifr->ifr_name) return false;
    memcpy(ifr->ifr_name, name, strlen(name) + 1);
    return true;
}

}  // namespace

extern "C" int get_eth_link(const char* name) {
    int link = 0;
    if (name == nullptr) return 0;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    struct ifreq ifr;
    struct ethtool_value ev;
    memset(&ev, 0, sizeof ev);
    ev.cmd = ETHTOOL_GLINK;
    if (identity_ifreq_set_name(&ifr, name)) {
        ifr.ifr_data = reinterpret_cast<char*>(&ev);
        if (ioctl(fd, SIOCETHTOOL, &ifr) == 0) link = int(ev.data);
    }
    close(fd);
    return link;
}

extern "C" int get_if_addr_n(const char* name, int ipv6, char* out, size_t out_size) {
    if (name == nullptr || out == nullptr || out_size == 0) return 0;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    const int family = ipv6 ? AF_INET6 : AF_INET;
    for (struct ifaddrs* ifa = list; ifa != nullptr; ifa = ifa->ifa_next) {
        if (ifa->ifa_addr == nullptr || ifa->ifa_name == nullptr) continue;
        if (strcmp(ifa->ifa_name, name) != 0 || ifa->ifa_addr->sa_family != family) continue;
        char text[KEZ_IFADDR_TEXT_SIZE];
        const void* addr = ipv6 ? static_cast<const void*>(
                                      &reinterpret_cast<struct sockaddr_in6*>(ifa->ifa_addr)->sin6_addr)
                                : static_cast<const void*>(
                                      &reinterpret_cast<struct sockaddr_in*>(ifa->ifa_addr)->sin_addr);
        if (inet_ntop(family, addr, text, sizeof text) == nullptr) continue;
        snprintf(out, out_size, "%s", text);
    }
    freeifaddrs(list);
    return 0;
}

extern "C" int get_if_addr(const char* name, int ipv6, char* out) {
    return get_if_addr_n(name, ipv6, out, KEZ_IFADDR_TEXT_SIZE);
}

extern "C" int get_mac_tail(const char* name, char* out, int colon) {
    if (name == nullptr || out == nullptr) return -1;
    const char* fmt = colon ? "%02X:%02X:%02X" : "%02X%02X%02X";
    unsigned char mac[6] = {0, 0, 0, 0, 0, 0};
    int ret = -1;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    struct ifreq ifr;
    if (fd >= 0 && identity_ifreq_set_name(&ifr, name) && ioctl(fd, SIOCGIFHWADDR, &ifr) == 0) {
        memcpy(mac, ifr.ifr_hwaddr.sa_data, sizeof mac);
        ret = 0;
    }
    if (fd >= 0) close(fd);
    snprintf(out, KEZ_MACTAIL_TEXT_SIZE, fmt, mac[3], mac[4], mac[5]);
    return ret;
}

extern "C" void make_uuid(char* out) {
    if (out == nullptr) return;
    uuid_t u;
    uuid_generate(u);
    // e2p_uuid2str formats into one static buffer; request threads make UUIDs at once.
    static std::mutex uuid2str_lock;
    std::lock_guard<std::mutex> hold(uuid2str_lock);
    snprintf(out, KEZ_UUID_TEXT_SIZE, "%s", e2p_uuid2str(u));
}

extern "C" void generate_uuid(char* out) {
    if (out == nullptr) return;
    char text[KEZ_UUID_TEXT_SIZE];
    make_uuid(text);
    snprintf(out, KEZ_URN_UUID_TEXT_SIZE, "uuid:%s", text);
}

extern "C" int get_scanner_uuid(char* out) {
    int fd = -1;
    if (out != nullptr) {
        out[0] = '\0';
        fd = open(kez::path("/datafs/nvram.bin").c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        printf("%s,fd <0 || !uuid\n", "get_scanner_uuid");
        return -1;
    }
    unsigned char table[KEZ_NVRAM_SIZE];
    size_t got = 0;
    while (got < sizeof table) {
        const ssize_t n = read(fd, table + got, sizeof table - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    if (got < KEZ_NVRAM_UUID_OFFSET + KEZ_NVRAM_UUID_LEN) {
        printf("%s: nvram image too short (%zu bytes)\n", "get_scanner_uuid", got);
        return -1;
    }
    memcpy(out, table + KEZ_NVRAM_UUID_OFFSET, KEZ_NVRAM_UUID_LEN);
    out[KEZ_NVRAM_UUID_LEN] = '\0';
    printf("get_scanner_uuid UUID is %s\n", out);
    for (int i = 0; i < KEZ_NVRAM_UUID_LEN; ++i) out[i] = char(tolower((unsigned char)out[i]));
    printf("get_scanner_uuid uuid is %s\n", out);
    return 0;
}
