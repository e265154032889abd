// Connections to the scanner-control daemon's unix sockets.
#pragma once

// Creates a unix stream socket, stores it as the command fd for "/tmp/gensock.socket" or the
// image fd for "/tmp/gensock_img.socket" and connects it to the fixed path (under the root).
// 0 on success, -1 on failure (a socket whose connect failed is closed and not stored).
int do_init_unixsocket(const char* path);
