// Loopback sockets for the tests and benchmarks that talk to a service on this host.
#pragma once

#include <sys/socket.h>

namespace kez::test {

// A TCP client connected to the loopback address of the family (AF_INET or AF_INET6) on the
// port; -1 when the connection fails. The descriptor is not inherited by started programs.
int connect_loopback(int port, int family = AF_INET);

// A TCP client to the IPv4 loopback port whose own end is bound first to `source`, another
// address of 127.0.0.0/8 such as "127.0.0.2", so that the service sees it as another host; -1
// when the connection fails.
int connect_loopback_from(int port, const char* source);

// A TCP listener on one IPv4 address of 127.0.0.0/8 (e.g. "127.0.0.3") and the port (0: any
// free port); -1 when it cannot bind or listen. Listeners on several such addresses can share
// one port.
int listen_on(const char* address, int port = 0);

// A TCP listener on the loopback address of the family on the port (0: any free port), IPv6
// only for AF_INET6 so that both families can share one port; -1 when it cannot bind or listen.
int listen_loopback(int family, int port = 0);

// The local port the socket is bound to.
int bound_port(int fd);

// True when something accepts connections on the IPv4 loopback port right now.
bool can_connect(int port);

// A port that nobody listens on right now and that no other test process gets until this one
// ends (reserved by a lock file in $TMPDIR/kez-test-ports).
int free_port();

// True when some process holds the port (it cannot be bound on either family).
bool port_taken(int port);

// True when this host has an IPv6 loopback address to bind to.
bool have_ipv6_loopback();

}  // namespace kez::test
