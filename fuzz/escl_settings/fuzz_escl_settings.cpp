// The ScanSettings body of an eSCL scan job as a client posts it: checked against the
// capabilities into the scan parameters as the handler library does for a network and a USB
// client; read through the library's receive hook in the modes it reads client bodies with
// (namespaces matched, namespaces ignored), and a record that was read is written back out.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "davuH.h"
#include "davuparser.h"
#include "document_file.hpp"
#include "fuzz_support.hpp"

namespace {

void read_settings(int mode, const std::string &text)
{
    kez::davu::BindingContext ctx(mode);
    struct soap *soap = ctx.get();
    if (!soap)
        return;
    davu_clearXmlBuffer();
    davu_setXmlBufferMaxLen((unsigned)text.size());
    davu_setXmlBuffer(text.c_str());
    soap->frecv = davu_recv;
    scan__ScanSettingsType settings;
    soap_default_scan__ScanSettingsType(soap, &settings);
    if (soap_begin_recv(soap) || !soap_get_scan__ScanSettingsType(soap, &settings, nullptr, nullptr) ||
        soap_end_recv(soap))
        return;
    // Writing back walks every field the reader filled.
    kez::fuzz::feed_install(soap);
    soap_serialize_scan__ScanSettingsType(soap, &settings);
    if (soap_begin_send(soap) == SOAP_OK &&
        soap_put_scan__ScanSettingsType(soap, &settings, "scan:ScanSettings", "") == SOAP_OK)
        soap_end_send(soap);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kez::fuzz::install_handler_documents(KEZ_ESCL_TEMPLATES);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (int source : {ESCL_SOURCE_NETWORK, ESCL_SOURCE_USB}) {
        ScanParam param;
        GammaStr gamma;
        MultipickExclusionBlock block;
        do_fill_scanparam(&param);
        eSCL_ParseScanParam(text.c_str(), (int)text.size(), &param, &gamma, &block, 1, source);
    }
    read_settings(kez::davu::MODE_UTF8_LENIENT, text);
    read_settings(kez::davu::MODE_UTF8_IGNORENS, text);
    return 0;
}
