#include "wsdscan/unixsocket.hpp"

#include <stdio.h>
#include <string.h>

#include "platform/kvcc/kvcc.h"
#include "wsdscan/wsdscan_state.hpp"

int do_init_unixsocket(const char* path) {
    // Through the scanner-control library, which connects the descriptor again under the same
    // number when the device program restarts.
    const int fd = kvcc_connect(path);
    const int ret = fd >= 0 ? 0 : -1;
    printf("%s: %s ret=%d sockid=%d\n", "do_init_unixsocket", path, ret, fd);
    if (fd < 0) return -1;
    if (strcmp(path, "/tmp/gensock.socket") == 0) wsdscan::g_command_fd = fd;
    if (strcmp(path, "/tmp/gensock_img.socket") == 0) wsdscan::g_image_fd = fd;
    return 0;
}
