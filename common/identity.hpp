// Network identity of the device: interface link state and addresses, the MAC tail that names
// the scanner, UUID texts and the scanner UUID kept in the NVRAM image. Shared by the WS-Scan
// service and the WSD metadata service.
#pragma once

#include <stddef.h>

// Buffer sizes the helpers write into (text plus the terminating NUL).
#define KEZ_IFADDR_TEXT_SIZE 46   // INET6_ADDRSTRLEN
#define KEZ_MACTAIL_TEXT_SIZE 9   // "AA:BB:CC"
#define KEZ_UUID_TEXT_SIZE 37     // 36 characters
#define KEZ_URN_UUID_TEXT_SIZE 42 // "uuid:" and 36 characters

// Where the scanner UUID lies in /datafs/nvram.bin.
#define KEZ_NVRAM_SIZE 288
#define KEZ_NVRAM_UUID_OFFSET 241
#define KEZ_NVRAM_UUID_LEN 36
// The serial number: ten characters, not terminated.
#define KEZ_NVRAM_SERIAL_OFFSET 25
#define KEZ_NVRAM_SERIAL_LEN 10

#ifdef __cplusplus
extern "C" {
#endif

// Link state of interface `name` as ETHTOOL_GLINK reports it: non-zero when the link is up,
// 0 when it is down or cannot be queried.
int get_eth_link(const char* name);

// Writes the address text of interface `name` (IPv4 when ipv6 is 0, IPv6 when 1) into out, which
// holds out_size bytes (at least KEZ_IFADDR_TEXT_SIZE for the full text). The last matching
// address wins; out is left unchanged when the interface has none. Returns 0.
int get_if_addr(const char* name, int ipv6, char* out);
int get_if_addr_n(const char* name, int ipv6, char* out, size_t out_size);

// Writes bytes 3..5 of the interface's hardware address as "%02X%02X%02X" (colon 0) or
// "%02X:%02X:%02X" (colon 1); out holds at least KEZ_MACTAIL_TEXT_SIZE bytes. Returns -1 when
// name or out is missing. When the hardware address cannot be read the tail is written as zeros
// and -1 is returned; else 0.
int get_mac_tail(const char* name, char* out, int colon);

// Writes a new random UUID text (36 characters) into out (KEZ_UUID_TEXT_SIZE bytes).
void make_uuid(char* out);

// Writes "uuid:" and a new UUID text into out (KEZ_URN_UUID_TEXT_SIZE bytes).
void generate_uuid(char* out);

// Reads the scanner UUID from /datafs/nvram.bin and writes it lower-cased into out
// (KEZ_UUID_TEXT_SIZE bytes). Returns 0; -1 when out is missing, the file cannot be opened or
// is too short to hold the UUID (out is then the empty text).
int get_scanner_uuid(char* out);

#ifdef __cplusplus
}
#endif
