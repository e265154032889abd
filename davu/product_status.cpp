// The product status resource: the roller maintenance alerts (clean and replace), raised from the
// NVRAM counters or by the device program's marker files, and their acknowledgement by a PUT.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "common/paths.hpp"
#include "davu/nvram/nvram_image.hpp"
#include "davuH.h"
#include "document_file.hpp"
#include "library_state.hpp"
#include "product_documents.hpp"
#include "product_resources.h"

extern "C" {
int ap_record_clean_roller = 0;
int ap_record_replace_roller = 0;
}

namespace kez::davu {
std::mutex roller_alert_lock;
RollerAlerts roller_alerts;
}  // namespace kez::davu

namespace {

using namespace kez::davu;

constexpr int kHttpBadRequest = 400;

// Alert IDs and codes of the alert table.
enum : int {
    ALERT_CLEAN_ROLLERS = 158,    // scannerMaintenanceCleanRollersNeeded
    ALERT_REPLACE_ROLLERS = 159,  // scannerMaintenanceReplaceRollersNeeded
    SEVERITY_WARNING = 2,
    USER_ACTION_PRESS_OK = 3,
};

const char kCleanMarker[] = "/tmp/cleanp";
const char kReplaceMarker[] = "/tmp/replacer";

bool marker_present(const char *fixed)
{
    return access(kez::path(fixed).c_str(), R_OK) == 0;
}

// Cleaning is due once MaintCleanVal images went through the feeder since the last cleaning.
bool clean_needed(bool have_image, const kez::nvramtable &image)
{
    if (marker_present(kCleanMarker))
        return true;
    if (ap_record_clean_roller || !have_image)
        return false;
    const uint32_t sc = kez::nvram_get(image, kez::nvram::SC);
    const uint32_t cac = kez::nvram_get(image, kez::nvram::CAC);
    return sc >= cac && sc - cac >= kez::nvram_get(image, kez::nvram::MaintCleanVal);
}

// Replacement is due once RRV images went through since the last one, compared as signed 32-bit
// numbers (a count below the one at the last replacement is no image at all).
bool replace_needed(bool have_image, const kez::nvramtable &image)
{
    if (marker_present(kReplaceMarker))
        return true;
    if (ap_record_replace_roller || !have_image)
        return false;
    const uint32_t sc = kez::nvram_get(image, kez::nvram::SC);
    const uint32_t car = kez::nvram_get(image, kez::nvram::CAR);
    return int32_t(sc - car) >= int32_t(kez::nvram_get(image, kez::nvram::RRV));
}

// Raises or ends one alert; caller holds roller_alert_lock.
void update_alert(bool needed, uint32_t *sequence)
{
    RollerAlerts &a = roller_alerts;
    if (needed && *sequence == 0) {
        ++a.modification;
        ++a.count;
        *sequence = a.modification;
    } else if (!needed && *sequence != 0) {
        ++a.modification;
        --a.count;
        *sequence = 0;
    }
}

// The alert table's entries, the clean alert first.
struct AlertEntry {
    int id;
    std::string sequence;
};

void fill_alert(const AlertEntry &e, int *action, ad__AlertDetails *details, psdyn__Alert *alert)
{
    *action = USER_ACTION_PRESS_OK;
    details->__sizeAlertDetailsUserAction = 1;
    details->ad__AlertDetailsUserAction_ = action;
    alert->ad__ProductStatusAlertID_ = e.id;
    alert->locid__StringId = const_cast<char *>("0");
    alert->dd__SequenceNumber_ = const_cast<char *>(e.sequence.c_str());
    alert->ad__Severity_ = SEVERITY_WARNING;
    alert->ad__AlertPriority = const_cast<char *>("0");
    alert->ad__AlertDetails_ = details;
}

int write_status(const RollerAlerts &a, char **out, int *length)
{
    AlertEntry entries[2];
    int n = 0;
    if (a.clean_sequence)
        entries[n++] = {ALERT_CLEAN_ROLLERS, std::to_string(a.clean_sequence)};
    if (a.replace_sequence)
        entries[n++] = {ALERT_REPLACE_ROLLERS, std::to_string(a.replace_sequence)};
    const std::string modification = std::to_string(a.modification);
    auto write = [&](struct soap *soap) {
        dd__Version version = product_version("SVN-KOR-DAVU.756", "2014-05-07");
        int actions[2];
        ad__AlertDetails details[2]{};
        psdyn__Alert alerts[2]{};
        for (int k = 0; k < n; ++k)
            fill_alert(entries[k], &actions[k], &details[k], &alerts[k]);
        psdyn__AlertTable table{};
        table.dd__ModificationNumber = const_cast<char *>(modification.c_str());
        table.__sizeAlert = n;
        table.psdyn__Alert_ = n ? alerts : nullptr;
        psdyn__ProductStatusDyn doc{};
        doc.dd__Version_ = &version;
        doc.psdyn__AlertTable_ = &table;
        send_root(soap, &doc, "psdyn:ProductStatusDyn", soap_serialize_psdyn__ProductStatusDyn, soap_put_psdyn__ProductStatusDyn);
    };
    return write_document(ticket_path("DevMgmt", "ProductStatusDyn.xml"), MODE_DAVU_STRICT, 0600, write, out, length);
}

// One alert of an acknowledging PUT: "pressOK" as its first user action acknowledges it; caller
// holds roller_alert_lock.
void acknowledge(const psdyn__Alert &alert)
{
    const ad__AlertDetails *d = alert.ad__AlertDetails_;
    if (!d || d->__sizeAlertDetailsUserAction < 1 || !d->ad__AlertDetailsUserAction_ ||
        d->ad__AlertDetailsUserAction_[0] != USER_ACTION_PRESS_OK)
        return;
    if (alert.ad__ProductStatusAlertID_ == ALERT_REPLACE_ROLLERS) {
        ap_record_replace_roller = 1;
        unlink(kez::path(kReplaceMarker).c_str());
    } else if (alert.ad__ProductStatusAlertID_ == ALERT_CLEAN_ROLLERS) {
        ap_record_clean_roller = 1;
        unlink(kez::path(kCleanMarker).c_str());
    }
}

}  // namespace

extern "C" int DAVU_GetProductStatDyn(char **out, int *length)
{
    // One lock across the rules, the state change and the document, so that two GETs never raise
    // one alert twice and an acknowledgement lands between GETs, never inside one.
    std::lock_guard<std::mutex> hold(roller_alert_lock);
    kez::nvramtable image{};
    const bool have_image = kez::read_nvram(image) == 0;
    update_alert(clean_needed(have_image, image), &roller_alerts.clean_sequence);
    update_alert(replace_needed(have_image, image), &roller_alerts.replace_sequence);
    return write_status(roller_alerts, out, length);
}

extern "C" int DAVU_PutProductStatDyn(int, const char *body)
{
    if (!body)
        return -1;
    auto doc = read_document(MODE_DAVU_LENIENT, body, std::strlen(body), [](struct soap *soap) {
        return soap_get_psdyn__ProductStatusDyn(soap, nullptr, nullptr, nullptr);
    });
    if (!doc.ok()) {
        std::printf("%s error=%d\n", __func__, doc.error);
        return kHttpBadRequest;
    }
    const psdyn__ProductStatusDyn *rec = doc.record;
    if (!rec->dd__Version_)
        return kHttpBadRequest;
    if (!rec->psdyn__AlertTable_) {
        std::printf("Can not detect AlertTable...\n");
        return kHttpBadRequest;
    }
    std::lock_guard<std::mutex> hold(roller_alert_lock);
    const psdyn__AlertTable *table = rec->psdyn__AlertTable_;
    for (int k = 0; k < table->__sizeAlert && table->psdyn__Alert_; ++k)
        acknowledge(table->psdyn__Alert_[k]);
    return 0;
}
