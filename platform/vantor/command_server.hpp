// The two listening sockets of the device program and the per-connection command service.
#pragma once

#include <string>

namespace vantor {

// Creates, binds and listens on the unix socket at the mapped path (an old socket file is
// removed first). Returns the descriptor or -1.
int server_listen(const std::string& path);

// Serves one accepted connection until it closes; run on its own thread. Command and image
// connections speak the same protocol, so either may carry any command.
void server_connection(int fd);

}  // namespace vantor
