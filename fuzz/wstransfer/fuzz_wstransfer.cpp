// One connection of kez_wstransfer: the input is everything the client sends (one or more HTTP
// requests, keep-alive permitting), served by the service's own loop with its routing, directed
// probes and metadata answer; the answer goes nowhere.
#include <stddef.h>
#include <stdint.h>

#include "fuzz_support.hpp"
#include "soapH.h"
#include "wstransfer/wst.hpp"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kez::fuzz::init_process();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    struct soap *soap = soap_new2(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING);
    if (!soap)
        return 0;
    // Small pieces for small inputs, so that requests split across reads are covered too.
    kez::fuzz::feed_set(data, size, size < 512 ? 7 : 1460);
    kez::fuzz::feed_install(soap);
    wst_capture_install(soap);
    wst_serve(soap);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return 0;
}
