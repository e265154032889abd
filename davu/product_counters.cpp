// The product usage and service resources: the feeder and flatbed counters, and the roller
// maintenance counters with the PUT that sets them after a cleaning or a replacement.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "common/records.hpp"
#include "davu/nvram/nvram_image.hpp"
#include "davuH.h"
#include "document_file.hpp"
#include "library_state.hpp"
#include "platform/kvcc/kvcc.h"
#include "product_documents.hpp"
#include "product_resources.h"

namespace {

using namespace kez::davu;
namespace field = kez::nvram;

constexpr int kHttpBadRequest = 400;
constexpr int kHttpInternalError = 500;

// Counter elements of one document: the decimal texts live here while the document is written.
class Counters {
public:
    explicit Counters(size_t n) : texts_(n), items_(n) {}
    dd__IntegerCounter *at(size_t k, uint64_t value)
    {
        texts_[k] = std::to_string(value);
        items_[k] = dd__IntegerCounter{};
        items_[k].__item = const_cast<char *>(texts_[k].c_str());
        return &items_[k];
    }

private:
    std::vector<std::string> texts_;
    std::vector<dd__IntegerCounter> items_;
};

// The image of /datafs/nvram.bin; zeros when it cannot be read.
kez::nvramtable image_or_zeros()
{
    kez::nvramtable image{};
    if (kez::read_nvram(image) != 0)
        image.fill(0);
    return image;
}

// A count of a service PUT: a whole decimal number that fits 32 bits (signed or unsigned), read
// as 64 bits so that a larger one is recognised and skipped instead of being cut.
bool parse_count(const dd__IntegerCounter *counter, uint32_t *value)
{
    if (!counter || !counter->__item)
        return false;
    const char *text = counter->__item;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > (long long)UINT32_MAX) {
        std::printf("count '%s' skipped\n", text);
        return false;
    }
    *value = (uint32_t)v;
    return true;
}

// One counter of a service PUT and the acknowledgement flag its storing clears (or none).
struct ServiceField {
    const kez::NvramField *field;
    const dd__IntegerCounter *counter;
    int *acknowledged;
};

// Writes the field's own bytes when its value changes; 0, or -1 when the write fails.
int store_field(int handle, const kez::nvramtable &current, const ServiceField &f, uint32_t value)
{
    kez::nvramtable wanted = current;
    kez::nvram_set(wanted, *f.field, value);
    const uint8_t *bytes = wanted.data() + f.field->offset;
    if (std::memcmp(bytes, current.data() + f.field->offset, f.field->width) != 0 &&
        kvcc_write_nvram(handle, (int)f.field->offset, bytes, (int)f.field->width) != 0) {
        std::printf("%s: %s write failed\n", __func__, f.field->name);
        return -1;
    }
    if (f.acknowledged) {
        std::lock_guard<std::mutex> hold(roller_alert_lock);
        *f.acknowledged = 0;
    }
    return 0;
}

}  // namespace

extern "C" int DAVU_GetProductUsageDyn(char **out, int *length)
{
    const kez::nvramtable image = image_or_zeros();
    auto write = [&](struct soap *soap) {
        dd__Version version = product_version("SVN-KOR-DAVU.755", "2014-05-05");
        const uint64_t adf = kez::nvram_get(image, field::SC);
        const uint64_t flatbed = kez::nvram_get(image, field::FlatbedCount);
        Counters c(7);
        pudyn__ScannerEngineSubunit engine{};
        engine.dd__ScanImages = c.at(0, adf + flatbed);
        engine.dd__AdfImages_ = c.at(1, adf);
        engine.dd__FlatbedImages_ = c.at(2, flatbed);
        engine.dd__JamEvents_ = c.at(3, kez::nvram_get(image, field::JamCount));
        engine.dd__MispickEvents_ = c.at(4, kez::nvram_get(image, field::MispickCount));
        engine.pudyn__MultipickEvents = c.at(5, kez::nvram_get(image, field::MultipickCount));
        engine.pudyn__SlowPickEvents = c.at(6, kez::nvram_get(image, field::SlowPickCount));
        pudyn__ProductUsageDyn doc{};
        doc.dd__Version_ = &version;
        doc.pudyn__ScannerEngineSubunit_ = &engine;
        send_root(soap, &doc, "pudyn:ProductUsageDyn", soap_serialize_pudyn__ProductUsageDyn, soap_put_pudyn__ProductUsageDyn);
    };
    return write_document(ticket_path("DevMgmt", "ProductUsageDyn.xml"), MODE_DAVU_STRICT, 0600, write, out, length);
}

extern "C" int DAVU_GetProductServiceDyn(char **out, int *length)
{
    const kez::nvramtable image = image_or_zeros();
    auto write = [&](struct soap *soap) {
        dd__Version version = product_version("SVN-KOR-DAVU.773", "2014-05-30");
        Counters c(4);
        prdservicedyn__ScannerMaintenance maintenance{};
        maintenance.prdservicedyn__ScanCountAtRollerClean = c.at(0, kez::nvram_get(image, field::CAC));
        maintenance.prdservicedyn__ScanCountAtRollerReplace = c.at(1, kez::nvram_get(image, field::CAR));
        maintenance.prdservicedyn__RollerCleanCount = c.at(2, kez::nvram_get(image, field::RollerCleanCount));
        maintenance.prdservicedyn__RollerReplaceCount = c.at(3, kez::nvram_get(image, field::RollerReplaceCount));
        prdservicedyn__ProductServiceDyn doc{};
        doc.dd__Version_ = &version;
        doc.prdservicedyn__ScannerMaintenance_ = &maintenance;
        send_root(soap, &doc, "prdservicedyn:ProductServiceDyn", soap_serialize_prdservicedyn__ProductServiceDyn, soap_put_prdservicedyn__ProductServiceDyn);
    };
    return write_document(ticket_path("DevMgmt", "ProductServiceDyn.xml"), MODE_DAVU_STRICT, 0600, write, out,
                          length);
}

extern "C" int DAVU_PutProductServiceDyn(int kvc_handle, const char *body)
{
    if (!body)
        return -1;
    // A body that cannot be read whole is refused, as the configuration PUT does.
    auto doc = read_document(MODE_DAVU_STRICT, body, std::strlen(body), [](struct soap *soap) {
        return soap_get_prdservicedyn__ProductServiceDyn(soap, nullptr, nullptr, nullptr);
    });
    if (!doc.ok()) {
        std::printf("%s: body not read, error %d\n", __func__, doc.error);
        return kHttpBadRequest;
    }
    const prdservicedyn__ProductServiceDyn *rec = doc.record;
    const prdservicedyn__ScannerMaintenance *m = rec->prdservicedyn__ScannerMaintenance_;
    if (!m) {
        std::printf("Can't find productdyn.ScannerMaintenance\n");
        return kHttpBadRequest;
    }
    if (rec->prdservicedyn__TelnetDebug || rec->prdservicedyn__FWVersion || rec->dd__Plex_ ||
        rec->prdservicedyn__ZqTcpTest || rec->prdservicedyn__PDLCRCData) {
        std::printf("Client put others items which are not in cap !\n");
        return kHttpBadRequest;
    }
    // The device's own image, not the file: only the fields that change are written back, so a
    // counter the device advanced meanwhile keeps its value.
    kez::nvramtable current{};
    if (kvcc_read_nvram(kvc_handle, current.data(), 0, (int)current.size()) != 0) {
        std::printf("%s: NVRAM read failed\n", __func__);
        return kHttpInternalError;
    }
    const ServiceField fields[] = {
        {&field::RollerCleanCount, m->prdservicedyn__RollerCleanCount, &ap_record_clean_roller},
        {&field::RollerReplaceCount, m->prdservicedyn__RollerReplaceCount, &ap_record_replace_roller},
        {&field::CAC, m->prdservicedyn__ScanCountAtRollerClean, nullptr},
        {&field::CAR, m->prdservicedyn__ScanCountAtRollerReplace, nullptr},
    };
    for (const ServiceField &f : fields) {
        uint32_t value = 0;
        if (parse_count(f.counter, &value) && store_field(kvc_handle, current, f, value) != 0)
            return kHttpInternalError;
    }
    return 0;
}
