// kez_wsdscan: the WS-Scan service. Start-up, interface choice, the scanner-control connection,
// the dual-stack listener on port 53048 and the connection front, whose request threads serve
// each whole request on their own copy of the context.
#include <net/if.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

#include <mutex>
#include <new>

#include "common/front.hpp"
#include "common/front_soap.hpp"
#include "common/identity.hpp"
#include "common/paths.hpp"
#include "common/soap_bind.hpp"
#include "soapH.h"
#include "wsdscan/dispatch.hpp"
#include "wsdscan/job_table.hpp"
#include "wsdscan/unixsocket.hpp"
#include "wsdscan/wsdscan_state.hpp"

// Read by a library the device firmware links; the service itself never uses it.
extern "C" {
uint32_t FILEIO_FILE_TYPE = 0;
}

using namespace wsdscan;

namespace {

// Closes one scanner-control socket from the signal handler and leaves -1 behind, so that no
// later call writes into a descriptor number the system has handed out again.
void main_close_fd(std::atomic<int>& fd) {
    const int old = fd.exchange(-1);
    if (old > 0) close(old);
}

// SIGUSR1: the stop script's first step. Only async-signal-safe calls here.
void func_exit(int) {
    static const char msg[] = "WSD SCAN func_exit\n";
    ssize_t ignored = write(STDOUT_FILENO, msg, sizeof msg - 1);
    (void)ignored;
    main_close_fd(g_command_fd);
    main_close_fd(g_image_fd);
}

// Serves one whole request that the front has read, on a copy of the listening context.
void serve_request(struct soap* master, kez::front::Request& request) {
    static std::mutex copy_lock;  // the request threads copy the one listening context
    struct soap* copy;
    {
        std::lock_guard<std::mutex> g(copy_lock);
        copy = soap_copy(master);
    }
    if (copy == nullptr) {
        printf("WSDSCAN: context copy failed, connection closed\n");
        return;
    }
    printf("\nWSD Scan process_request Start\n");
    Connection* conn = new (std::nothrow) Connection;
    {
        kez::front::SoapRequest bound(copy, request);
        if (conn != nullptr) {
            connection_attach(copy, conn);
            copy->keep_alive = copy->max_keep_alive > 0 ? copy->max_keep_alive : 1;
            int rc = SOAP_OK;
            bound.finish(soap_serve_next(copy, &rc));
        }
    }
    soap_destroy(copy);
    soap_end(copy);
    copy->user = nullptr;
    soap_free(copy);
    delete conn;
}

// Chooses the address text of the interface in use (logged only). Events go out with the scope
// of the subscriber's own address, so no interface is kept for them.
void main_choose_interface() {
    char v4[KEZ_IFADDR_TEXT_SIZE] = "";
    char v6[KEZ_IFADDR_TEXT_SIZE] = "";
    int link = 0;
    for (int i = 0; i < 3; ++i) link = get_eth_link("eth0");
    printf("WSDSCAN: eth_link=%d\n", link);
    if (link) {
        printf("WSDSCAN: Use Eth0....");
        get_if_addr("eth0", 0, v4);
        get_if_addr("eth0", 1, v6);
        if (v6[0] != '\0') {
            snprintf(g_host_text, sizeof g_host_text, "%s%%%d", v6, int(if_nametoindex("eth0")));
            printf("WSD-Scan: eth Use IPv6....%s\n", g_host_text);
        } else {
            snprintf(g_host_text, sizeof g_host_text, "%s", v4);
            printf("WSD-Scan: eth Use IPv4....%s\n", g_host_text);
        }
        return;
    }
    get_if_addr("wlan0", 0, v4);
    get_if_addr("wlan0", 1, v6);
    if (v6[0] != '\0') {
        snprintf(g_host_text, sizeof g_host_text, "%s%%%d", v6, int(if_nametoindex("wlan0")));
        printf("WSD-Eventing: Use IPv6....%s\n", v6);
    } else {
        snprintf(g_host_text, sizeof g_host_text, "%s", v4);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    int mode = kBaseMode;
    if (argc > 1) mode |= atoi(argv[1]);
    struct soap* soap = soap_new2(mode, mode);
    if (soap == nullptr) return 1;

    KEZ_Init_JobTable(soap, kJobSlots);

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = func_exit;
    sigaction(SIGUSR1, &sa, nullptr);
    // A peer that goes away mid-reply must not end the service.
    signal(SIGPIPE, SIG_IGN);

    g_host_text[0] = '\0';
    sleep(2);
    main_choose_interface();

    while (do_init_unixsocket("/tmp/gensock.socket") != 0) {
        printf("%s: Init socket fail, bye!!!\n", "main");
        sleep(1);
    }

    const int port = kez::port(kListenPort);
    soap->bind_flags = SO_REUSEADDR;
    syslog(LOG_INFO, "Set host === %s port =%d\n", g_host_text, port);
    const SOAP_SOCKET master = soap_bind(soap, "0.0.0.0", port, kListenBacklog);
    if (!soap_valid_socket(master)) {
        printf("WSDSCAN: Can't bind socket .....\n");
        exit(1);
    }
    printf("WSDSCAN: Socket connection successful %d\n", master);

    kez::front::Limits defaults;
    defaults.threads = kRequestThreads;
    defaults.body_max = kRequestBodyMax;
    kez::front::Front front(master, kez::front::limits_from_env(defaults),
                            [soap](kez::front::Request& r) { serve_request(soap, r); });
    // The front only returns when accepting fails with a system error.
    const int err = front.run();
    fprintf(stderr, "WSDSCAN: accept failed: %s\n", strerror(err));
    main_close_fd(g_command_fd);
    main_close_fd(g_image_fd);
    exit(1);
}
