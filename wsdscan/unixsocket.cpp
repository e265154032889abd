#include "wsdscan/unixsocket.hpp"

#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "common/paths.hpp"
#include "wsdscan/wsdscan_state.hpp"

int do_init_unixsocket(const char* path) {
    int ret = -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0) {
        const std::string real = kez::path(path);
        struct sockaddr_un addr;
        memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        if (real.size() < sizeof addr.sun_path) {
            memcpy(addr.sun_path, real.c_str(), real.size() + 1);
            ret = connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr);
        }
    }
    printf("%s: %s ret=%d sockid=%d\n", "do_init_unixsocket", path, ret, fd);
    if (fd >= 0 && ret != 0) {
        close(fd);
        return -1;
    }
    if (fd < 0) return -1;
    if (strcmp(path, "/tmp/gensock.socket") == 0) wsdscan::g_command_fd = fd;
    if (strcmp(path, "/tmp/gensock_img.socket") == 0) wsdscan::g_image_fd = fd;
    return 0;
}
