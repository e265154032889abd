// kez_wstransfer: the WSD metadata service. Its routines by concern: request routing and faults
// (routing.cpp), directed-probe answers (directed_probe.cpp), the device metadata document of
// the WS-Transfer Get (device_metadata.cpp); process-wide state is in wst_state.hpp.
#pragma once

#include <stddef.h>
#include <sys/socket.h>

#include <string>

struct soap;

// WS-Addressing and action names the routing compares and the replies use.
#define WST_WSA_ANONYMOUS "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
#define WST_ACTION_GET "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get"
#define WST_ACTION_GET_RESPONSE "http://schemas.xmlsoap.org/ws/2004/09/transfer/GetResponse"
#define WST_ACTION_PROBE "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe"
#define WST_DPWS "http://schemas.xmlsoap.org/ws/2006/02/devprof"
#define WST_WSCN "http://schemas.microsoft.com/windows/2006/08/wdp/scan"

// ---- routing.cpp ----------------------------------------------------------------------------

// Installs the receive hook that keeps the raw request text (wst::g_raw_request).
void wst_capture_install(struct soap* soap);
// Serves the requests of one accepted connection; the runtime's error code or 0.
int wst_serve(struct soap* soap);
// Serves the connection's next request; false when the connection ends after it (*rc the
// runtime's error code or 0).
bool wst_serve_next(struct soap* soap, int* rc);
// Routes one request whose envelope, header and body start have been read.
int wst_serve_request(struct soap* soap);
// Sets a sender fault with one subcode; returns the runtime's fault code.
int wst_fault(struct soap* soap, const char* subcode, const char* reason);

// ---- directed_probe.cpp ---------------------------------------------------------------------

// Answers a directed probe with the discovery daemon's ProbeMatch for its MessageID.
int wst_directed_probe(struct soap* soap);
// Asks the discovery daemon for the ProbeMatch file of message_id; 0 with the device path in
// out, -1 when the daemon cannot be reached or names no file.
int wsdd_probematch_path(const char* message_id, char* out, size_t size);
// Reads at most size bytes of the ProbeMatch file the daemon named, when that is a regular file
// directly in the daemon's directory; the byte count, or -1.
long wst_read_probematch(const char* device_path, char* buf, size_t size);

// ---- device_metadata.cpp --------------------------------------------------------------------

// Builds and sends the GetResponse with the device metadata for the current request.
int soap_serve___wtransfer(struct soap* soap);

// At most max_chars bytes of a small text file; -1 (out empty) when it cannot be read.
int read_small_file(std::string& out, const char* path, size_t max_chars);
// The ten serial-number characters of the NVRAM image (empty when it cannot be read).
void get_scanner_sn(std::string& out);
// The firmware version text (at most 127 characters).
void get_FW_version(std::string& out);
// The friendly name: /tmp/wsd_fname, or "<host name> (<model>)" when it is missing or empty.
void get_friendly_name(std::string& out);
const char* get_model_url();
const char* get_presentation_scheme(int* port);
// "urn:uuid:" and a fresh UUID.
void wst_generate_uuid(std::string& out);
// The metadata text (into wst::g_metadata) for the address texts of wst_state.hpp.
void build_device_metadata(const std::string& friendly_name, const std::string& serial,
                           const std::string& fw_version, const char* uuid, int ipv6);
// The name of the interface that is up and owns the address text; empty when none does.
void find_ifname_by_addr(const char* address, std::string& name);
// The numeric text of a socket address (empty for other families).
char* sockaddr_to_text(char* buffer, size_t size, const struct sockaddr* address);
