// kez_wstransfer: the WSD metadata service. Listens on TCP port 3911 (IPv4 and IPv6) and serves
// one connection at a time in the main thread; /tmp/wstransfer tells the scripts it is ready.

#include <fcntl.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/paths.hpp"
#include "common/soap_bind.hpp"
#include "soapH.h"
#include "wstransfer/wst.hpp"
#include "wstransfer/wst_state.hpp"

namespace {

const char* const kMarkerFile = "/tmp/wstransfer";
// One peer that stops talking must not hold the only service thread for ever.
const int kIoTimeoutSeconds = 10;

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    struct soap* soap = soap_new2(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING);
    if (soap == nullptr) return 0;
    printf("Start kez WS-Transfer Service....\n");

    const std::string marker = kez::path(kMarkerFile);
    unlink(marker.c_str());
    wst::state_clear_addresses();
    sleep(2);

    soap->bind_flags = SO_REUSEADDR;
    if (!soap_valid_socket(soap_bind(soap, "0.0.0.0", kez::port(3911),
                                     KEZ_SOAP_BIND_DUAL_STACK_BACKLOG))) {
        printf("%s: Bind Socket Fail...\n", "main");
        soap_free(soap);
        return 0;
    }
    const int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) close(fd);
    printf("WS-Transfer is ready for servicing....\n");

    soap->recv_timeout = kIoTimeoutSeconds;
    soap->send_timeout = kIoTimeoutSeconds;
    wst_capture_install(soap);
    for (;;) {
        if (!soap_valid_socket(soap_accept(soap))) break;
        wst_serve(soap);
        if (soap_valid_socket(soap->socket)) soap_force_closesock(soap);
        soap_destroy(soap);
        soap_end(soap);
    }
    soap_free(soap);
    printf("%s: End kez WS-Transfer Service....\n", "main");
    return 0;
}
