// Whole-record transfer on stream sockets, shared by the client library and the device program:
// short reads and writes are resumed, EINTR is retried and writes never raise SIGPIPE.
#pragma once

#include <cstddef>

namespace kvcc {

// Reads exactly n bytes. Returns 0, or -1 on error or end of stream before n bytes.
int read_full(int fd, void* buf, std::size_t n);

// Writes exactly n bytes. Returns 0, or -1 on error.
int write_full(int fd, const void* buf, std::size_t n);

// Connects a stream socket to the unix socket at the (already mapped) path; the descriptor or -1.
int connect_unix(const char* path);

}  // namespace kvcc
