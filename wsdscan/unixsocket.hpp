// Connections to the scanner-control daemon's unix sockets.
#pragma once

// Connects a unix stream socket to the fixed path (under the root) through the scanner-control
// library and stores it as the command fd for "/tmp/gensock.socket" or the image fd for
// "/tmp/gensock_img.socket". 0 on success, -1 on failure (nothing is stored, no descriptor is
// left open). The library re-opens the connection under the same number when the device
// program restarts.
int do_init_unixsocket(const char* path);
