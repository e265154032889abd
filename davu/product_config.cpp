// The product configuration resource: the document of the scanner's identity and settings, and
// the PUT that changes the asset number, the power-save and auto-off times and the panel language.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "davu/nvram/nvram_image.hpp"
#include "davuH.h"
#include "document_file.hpp"
#include "platform/kvcc/kvcc.h"
#include "product_documents.hpp"
#include "product_resources.h"

namespace {

using namespace kez::davu;

constexpr int kHttpBadRequest = 400;
constexpr int kHttpMethodNotAllowed = 405;
constexpr int kHttpInternalError = 500;

const char kModel[] = "ZQ Corvane Pro T6300 kqd2";

// The binding's records take non-const texts; it only reads them.
char *text(const std::string &s)
{
    return const_cast<char *>(s.c_str());
}

char *text(const char *s)
{
    return const_cast<char *>(s);
}

// "<n>MB" of a count of 4-KiB pages (256 to the MiB).
std::string megabytes(long pages)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ldMB", pages < 0 ? 0L : pages / 256);
    return buf;
}

// What the document reports, gathered before it is written.
struct ConfigValues {
    std::string fw_version, fw_date;
    std::string uuid, serial, asset, service_id;
    char power_save[DEVMGMT_TEXT_MAX] = "";
    int auto_off = 0;
    char language[DEVMGMT_TEXT_MAX] = "";
    std::string available, total;
};

// Missing files leave empty texts.
ConfigValues gather_config()
{
    ConfigValues v;
    kez::nvramtable image{};
    if (kez::read_nvram(image) == 0) {
        v.uuid = kez::nvram_uuid(image);
        v.serial = kez::nvram_serial_number(image);
        v.asset = kez::nvram_asset_number(image);
        v.service_id = kez::read_service_id(image);
    }
    kez::read_FW_version(v.fw_version);
    kez::read_FW_date(v.fw_date);
    set_str_powersavetime(v.power_save);
    set_enum_autoofftime(&v.auto_off);
    set_str_devicelanguage(v.language);
    v.available = megabytes(sysconf(_SC_AVPHYS_PAGES));
    v.total = megabytes(sysconf(_SC_PHYS_PAGES));
    return v;
}

// ---- the PUT ------------------------------------------------------------------------------------

// The writes a PUT will make, all checked before the first is made.
struct ConfigPlan {
    bool asset = false;
    char asset_bytes[64] = {};
    bool sleep = false;
    int sleep_minutes = 0;
    bool auto_off = false;
    int auto_off_minutes = 0;
    bool language = false;
    int language_code = 0;
};

bool has_read_only_member(const prdcfgdyn__ProductInformation *info)
{
    return info->dd__Version_ || info->dd__MakeAndModel_ || info->dd__MakeAndModelBase ||
           info->dd__MakeAndModelFamily || info->dd__UUID_ || info->dd__SerialNumber_ || info->dd__ProductNumber_;
}

// 0 with the plan, or 400 for a value the device cannot take.
int plan_settings(const prdcfgdyn2__ProductSettings *s, ConfigPlan *plan)
{
    if (s->dd__AssetNumber) {
        const size_t n = std::strlen(s->dd__AssetNumber);
        if (n > sizeof plan->asset_bytes - 1) {
            std::printf("AssetNumber of %zu characters is too long\n", n);
            return kHttpBadRequest;
        }
        std::memcpy(plan->asset_bytes, s->dd__AssetNumber, n);
        plan->asset = true;
    }
    if (s->dd__PowerSaveTimeout_) {
        if (is_xmlstr_valid_powersavetime(s->dd__PowerSaveTimeout_) != 0 ||
            map_powersavetime2keznvram(s->dd__PowerSaveTimeout_, &plan->sleep_minutes) != 0)
            return kHttpBadRequest;
        plan->sleep = true;
    }
    if (s->dd__AutoOffTime_) {
        if (is_xmlenum_valid_autoofftime(*s->dd__AutoOffTime_) != 0 ||
            map_autoofftime2keznvram(*s->dd__AutoOffTime_, &plan->auto_off_minutes) != 0)
            return kHttpBadRequest;
        plan->auto_off = true;
    }
    if (s->prdcfgdyn__ProductLanguage_) {
        const char *language = s->prdcfgdyn__ProductLanguage_->dd__DeviceLanguage;
        if (!language) {
            std::printf("ProductLanguage without DeviceLanguage\n");
            return kHttpBadRequest;
        }
        map_xmlstr2st_productconfig_devicelanguge(language, &plan->language_code);
        plan->language = true;
    }
    return 0;
}

// Makes the planned writes in the device's order; the first that fails gives 500 and ends them.
int apply_settings(int handle, const ConfigPlan &plan)
{
    const kez::NvramField &asset = kez::nvram::AssetNumber;
    if (plan.asset && kvcc_write_nvram(handle, (int)asset.offset, plan.asset_bytes, (int)asset.width) != 0) {
        std::printf("%s: asset number write failed\n", __func__);
        return kHttpInternalError;
    }
    if (plan.sleep && kvcc_write_sleeptime(handle, plan.sleep_minutes) != 0) {
        std::printf("%s: sleep time write failed\n", __func__);
        return kHttpInternalError;
    }
    if (plan.auto_off && kvcc_write_autoofftime(handle, plan.auto_off_minutes) != 0) {
        std::printf("%s: auto-off time write failed\n", __func__);
        return kHttpInternalError;
    }
    const int32_t code = plan.language_code;
    if (plan.language && kvcc_write_lcdc(handle, &code, (int)sizeof code) != 0) {
        std::printf("%s: panel language write failed\n", __func__);
        return kHttpInternalError;
    }
    return 0;
}

}  // namespace

extern "C" int DAVU_GetProductConfigDyn(char **out, int *length)
{
    const ConfigValues v = gather_config();
    auto write = [&](struct soap *soap) {
        dd__Version version = product_version("SVN-KOR-DAVU.749", "2014-04-25");
        dd__Version fw = product_version(v.fw_version.c_str(), v.fw_date.c_str());
        prdcfgdyn__ProductInformation info{};
        info.dd__Version_ = &fw;
        info.dd__MakeAndModel_ = text(kModel);
        info.dd__MakeAndModelBase = text(kModel);
        info.dd__MakeAndModelFamily = text(kModel);
        info.dd__UUID_ = text(v.uuid);
        info.dd__SerialNumber_ = text(v.serial);
        info.dd__ProductNumber_ = text("9KT52C");
        info.dd__ServiceID_ = text(v.service_id);
        prdcfgdyn__ProductLanguage language{};
        language.dd__DeviceLanguage = const_cast<char *>(v.language);
        dd__CountryAndRegionName country{};
        country.__item = text("unitedStates");
        int auto_off = v.auto_off;
        prdcfgdyn2__ProductSettings settings{};
        settings.dd__AssetNumber = text(v.asset);
        settings.dd__PowerSaveTimeout_ = const_cast<char *>(v.power_save);
        settings.dd__AutoOffTime_ = &auto_off;
        settings.prdcfgdyn__ProductLanguage_ = &language;
        settings.prdcfgdyn__CountryAndRegionName = &country;
        prdcfgdyn__Memory memory{};
        memory.dd__AvailableMemory = text(v.available);
        memory.dd__TotalMemory = text(v.total);
        prdcfgdyn2__ProductConfigDyn doc{};
        doc.dd__Version_ = &version;
        doc.prdcfgdyn__ProductInformation_ = &info;
        doc.prdcfgdyn2__ProductSettings_ = &settings;
        doc.prdcfgdyn__Memory_ = &memory;
        send_root(soap, &doc, "prdcfgdyn2:ProductConfigDyn", soap_serialize_prdcfgdyn2__ProductConfigDyn, soap_put_prdcfgdyn2__ProductConfigDyn);
    };
    return write_document(ticket_path("DevMgmt", "ProductConfigDyn.xml"), MODE_DAVU_STRICT, 0600, write, out, length);
}

extern "C" int DAVU_PutProductConfigDyn(int kvc_handle, const char *body)
{
    if (!body)
        return -1;
    if (check_xmlstr_valid(body) != 0)
        return kHttpBadRequest;
    // A body that cannot be read whole is refused: acting on the members before the fault would
    // answer success for a request carried out in part.
    auto doc = read_document(MODE_DAVU_LENIENT, body, std::strlen(body), [](struct soap *soap) {
        return soap_get_prdcfgdyn2__ProductConfigDyn(soap, nullptr, nullptr, nullptr);
    });
    if (!doc.ok()) {
        std::printf("%s: body not read, error %d\n", __func__, doc.error);
        return kHttpBadRequest;
    }
    const prdcfgdyn2__ProductConfigDyn *rec = doc.record;
    if (!rec->prdcfgdyn__ProductInformation_ && !rec->prdcfgdyn2__ProductSettings_) {
        std::printf("Can't find ProductInformation and ProductSettings\n");
        return kHttpBadRequest;
    }
    if (rec->prdcfgdyn__Memory_ || rec->prdcfgdyn__EmailAlerts_) {
        std::printf("Client passes some items are not in CAP file!\n");
        return kHttpBadRequest;
    }
    if (rec->prdcfgdyn__ProductInformation_ && has_read_only_member(rec->prdcfgdyn__ProductInformation_)) {
        std::printf("Hey man, can't put a read only item!\n");
        return kHttpMethodNotAllowed;
    }
    if (!rec->prdcfgdyn2__ProductSettings_)
        return 0;
    ConfigPlan plan;
    const int rc = plan_settings(rec->prdcfgdyn2__ProductSettings_, &plan);
    if (rc != 0)
        return rc;
    return apply_settings(kvc_handle, plan);
}
