// kez_wstransfer: the WSD metadata service. Listens on TCP port 3911 (IPv4 and IPv6); the
// connection front waits for each request and its one request thread serves them one at a time,
// so a silent or slow peer never holds the service for anyone else. /tmp/wstransfer tells the
// scripts it is ready.

#include <fcntl.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/front.hpp"
#include "common/front_soap.hpp"
#include "common/paths.hpp"
#include "common/soap_bind.hpp"
#include "soapH.h"
#include "wstransfer/wst.hpp"
#include "wstransfer/wst_state.hpp"

namespace {

const char* const kMarkerFile = "/tmp/wstransfer";

// Serves one whole request on the one context (only one request thread uses it).
void serve_request(struct soap* soap, kez::front::Request& request) {
    {
        kez::front::SoapRequest bound(soap, request);
        wst_capture_install(soap);
        soap->keep_alive = soap->max_keep_alive > 0 ? soap->max_keep_alive : 1;
        int rc = SOAP_OK;
        bound.finish(wst_serve_next(soap, &rc));
    }
    soap_destroy(soap);
    soap_end(soap);
}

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
        // The failed bind left its fault in the context's memory.
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
        return 0;
    }
    const int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) close(fd);
    printf("WS-Transfer is ready for servicing....\n");

    {
        kez::front::Limits defaults;
        defaults.threads = 1;  // one request at a time, as ever
        defaults.body_max = wst::kRequestBodyMax;
        kez::front::Front front(soap->master, kez::front::limits_from_env(defaults, false),
                                [soap](kez::front::Request& r) { serve_request(soap, r); });
        front.run();
    }
    soap_free(soap);
    printf("%s: End kez WS-Transfer Service....\n", "main");
    return 0;
}
