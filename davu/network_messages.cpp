// The exported builders of the network server's messages (templates in network_messages.hpp).
#include <cstdio>

#include "io_management.h"
#include "network_messages.hpp"

namespace {

// The count of a snprintf into size bytes, or -1 when the text was cut.
int fitted(int n, size_t size)
{
    return n >= 0 && (size_t)n < size ? n : -1;
}

}  // namespace

extern "C" {

int nmsg_dhcpmanual(char *b, size_t size, const char *g, const char *i)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_DHCP_MANUAL, g, i, i, g), size);
}

int nmsg_dhcpdhcp_autoip(char *b, size_t size, const char *g, const char *i, const char *autoip)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_DHCP_AUTOIP, g, i, autoip, i, g), size);
}

int nmsg_ip_submask(char *b, size_t size, const char *g, const char *i, const char *address, const char *mask)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_IP_SUBMASK, g, i, address, mask, i, g), size);
}

int nmsg_gateway(char *b, size_t size, const char *g, const char *i, const char *gateway)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_GATEWAY, g, i, gateway, i, g), size);
}

int nmsg_ipv4_dns_ip1(char *b, size_t size, const char *g, const char *i, const char *server)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_IPV4_DNS_IP1, g, i, server, i, g), size);
}

int nmsg_ipv4_dns_ip2(char *b, size_t size, const char *g, const char *i, const char *server)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_IPV4_DNS_IP2, g, i, server, i, g), size);
}

int nmsg_ipv6_prefixlength(char *b, size_t size, const char *g, const char *i, const char *address, int prefix)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_IPV6_PREFIXLENGTH, g, i, address, prefix, i, g), size);
}

int nmsg_ipv6enable(char *b, size_t size, const char *g, const char *i, const char *enable)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_IPV6_ENABLE, g, i, enable, i, g), size);
}

int nmsg_ipv6dns(char *b, size_t size, const char *g, const char *i, const char *first, const char *second)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_IPV6_DNS, g, i, first, second, i, g), size);
}

int nmsg_wlan0_ssid(char *b, size_t size, const char *ssid)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_WLAN0_OPEN, ssid), size);
}

int nmsg_wlan0_ssid_encryption_password(char *b, size_t size, const char *ssid, const char *pass_phrase)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_WLAN0_WPA, ssid, pass_phrase), size);
}

int nmsg_wlan1_ssid_password(char *b, size_t size, const char *ssid, const char *pass_phrase)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_WLAN1_PASSWORD, ssid, pass_phrase), size);
}

int nmsg_wlan1_ssid_encryption_password_channel(char *b, size_t size, const char *ssid, const char *encryption,
                                                const char *pass_phrase, const char *channel)
{
    return fitted(std::snprintf(b, size, KEZ_NMSG_WLAN1_FULL, ssid, encryption, pass_phrase, channel), size);
}

}  // extern "C"
