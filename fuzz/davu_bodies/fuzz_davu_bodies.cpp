// The DAVU bodies: the first byte picks a root, the rest is read as that root's body through
// read_document in its handler's word; a record that was read is written back out.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "davuH.h"
#include "davuparser.h"
#include "document_file.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace kez::davu;

// Reads text as a T in mode and writes what was read back, walking every member the reader set.
template <class T>
void read_root(int mode, const std::string &text, T *(*get)(struct soap *, T *, const char *, const char *),
               void (*serialize)(struct soap *, const T *), int (*put)(struct soap *, const T *, const char *, const char *))
{
    auto body = read_document(mode, text.data(), text.size(),
                              [&](struct soap *soap) { return get(soap, nullptr, nullptr, nullptr); });
    if (!body.ok())
        return;
    struct soap *soap = body.context->get();
    kez::fuzz::feed_install(soap);
    serialize(soap, body.record);
    if (soap_begin_send(soap) == SOAP_OK && put(soap, body.record, nullptr, nullptr) == SOAP_OK)
        soap_end_send(soap);
}

#define ROOT(T, mode) [](const std::string &t) { read_root<T>(mode, t, soap_get_##T, soap_serialize_##T, soap_put_##T); }

using Reader = void (*)(const std::string &);

const Reader roots[] = {
    ROOT(nadyn__NetAppsDyn, MODE_IO_STRICT),
    ROOT(nasdyn__NetAppsSecureDyn, MODE_IO_STRICT),
    ROOT(ts__SNTPSync, MODE_IO_STRICT),
    ROOT(ts__RTCSetting, MODE_IO_STRICT),
    ROOT(wus__WalkupScanToCompDestination, MODE_UTF8_LENIENT),
    ROOT(wus__WalkupScanToCompDestinations, MODE_UTF8_LENIENT),
    ROOT(wus__WalkupScanToCompCaps, MODE_DAVU_LENIENT),
    ROOT(ev__EventTable, MODE_DAVU_LENIENT),
    ROOT(ev__SupportedEventList, MODE_DAVU_LENIENT),
    ROOT(spts__SharePointService, MODE_BODY_STRICT),
    ROOT(folder__PredefinedJob, MODE_BODY_STRICT),
    ROOT(susb__SendUSBServiceDyn, MODE_BODY_STRICT),
    ROOT(susb__PredefinedJob, MODE_BODY_STRICT),
    ROOT(prdcfgdyn2__ProductConfigDyn, MODE_DAVU_LENIENT),
    ROOT(psdyn__ProductStatusDyn, MODE_DAVU_LENIENT),
    ROOT(prdservicedyn__ProductServiceDyn, MODE_DAVU_STRICT),
    ROOT(io__Profile, MODE_IO_STRICT),
    ROOT(io__WpsSession, MODE_IO_STRICT),
    ROOT(io__Adapter, MODE_IO_STRICT),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    roots[data[0] % (sizeof(roots) / sizeof(roots[0]))](text);
    return 0;
}
