// Loopback sockets for the tests and benchmarks that talk to a service on this host.
#pragma once

#include <sys/socket.h>

namespace kez::test {

// A TCP client connected to the loopback address of the family (AF_INET or AF_INET6) on the
// port; -1 when the connection fails. The descriptor is not inherited by started programs.
int connect_loopback(int port, int family = AF_INET);

// True when something accepts connections on the IPv4 loopback port right now.
bool can_connect(int port);

// A port on the IPv4 loopback address that nobody listens on right now.
int free_port();

// True when this host has an IPv6 loopback address to bind to.
bool have_ipv6_loopback();

}  // namespace kez::test
