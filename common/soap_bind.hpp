// The services' own bind routine, replacing the gSOAP runtime's soap_bind: with the backlog value
// 101 it binds one IPv6 wildcard socket without IPV6_V6ONLY, so IPv4 and IPv6 clients reach the
// same listener (dual stack). Any other backlog binds to the resolved address as the runtime does.
//
// A program that uses it links the shared gSOAP runtime (libgsoap++.so) and the kez_soap_bind
// object library: the program's definition then takes the place of the runtime's.
#pragma once

#include <stdsoap2.h>

// The backlog value that selects the dual-stack IPv6 listener.
#define KEZ_SOAP_BIND_DUAL_STACK_BACKLOG 101
