// Process-wide state of kez_wsdscan: everything the accept loop, the connection threads, the
// scan start thread and the block thread share, in one place. Values that one thread writes and
// another polls are atomics; compound records are guarded by the mutex next to them.
#pragma once

#include <atomic>
#include <cstdint>

#include <stdsoap2.h>

namespace wsdscan {

/* ------------------------------------------------------------------------------------------
 * Process and listener
 * ------------------------------------------------------------------------------------------ */

// Scanner-control sockets; -1 while not connected. SIGUSR1 closes them and sets them to -1.
extern std::atomic<int> g_command_fd;
extern std::atomic<int> g_image_fd;

// 1 when eth0 had a link at start-up (selects the scope interface of outgoing events).
extern std::atomic<int> g_ethernet_flag;

// Address text chosen at start-up (logged only).
constexpr int kHostTextSize = 192;
extern char g_host_text[kHostTextSize];

// The default listening port and the bind backlog that asks for the dual-stack listener.
constexpr int kListenPort = 53048;
constexpr int kListenBacklog = 101;

// Connection threads running now, and the most that may run at once; past the bound a new
// connection is closed at once instead of waiting without end.
extern std::atomic<int> g_connection_threads;
constexpr int kMaxConnectionThreads = 32;

// A silent or stalled peer gives up its connection thread after this many seconds.
constexpr int kSocketTimeoutSeconds = 60;

// The context mode the service starts from (the runtime's UTF-8 string flag), OR'ed with the
// first command-line argument.
constexpr int kBaseMode = 0x2000000;

/* ------------------------------------------------------------------------------------------
 * Per connection: the raw bytes of the request being served
 * ------------------------------------------------------------------------------------------ */

// The start of the current request as it came off the socket (at most kRawRequestMax bytes),
// for the plain-text searches of the reply-header addresses.
constexpr std::size_t kRawRequestMax = 65536;
// Per-request texts of the reply header belong to the connection that serves the request.
constexpr std::size_t kMessageIdMax = 127;
struct Connection {
    char raw[kRawRequestMax];
    std::size_t raw_len = 0;
    size_t (*runtime_frecv)(struct soap*, char*, size_t) = nullptr;
    char request_message_id[kMessageIdMax + 1] = "";
    bool reply_started = false;  // a reply is on the wire: no fault may follow it
};

}  // namespace wsdscan
