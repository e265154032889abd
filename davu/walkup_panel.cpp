// Walk-up scan to a computer, panel side: the main device program records the destination the
// user selected and the walk-up event, adds the ScanEvent computers poll, and kicks a computer
// connected by USB through the host's interrupt routine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "davuparser.h"
#include "product_documents.hpp"
#include "service_files.hpp"
#include "walkup_files.hpp"
#include "walkup_scan.h"

using namespace kez::davu;

namespace {

// Shortcut names by panel shortcut index 0..7 (network scan column).
const char *const network_shortcuts[8] = {"SavePDF",   "SavePDF",          "SaveJPEG",    "EmailPDF",
                                          "EmailJPEG", "SaveEditableText", "SendToCloud", "GeneralScan"};

int send_packet(unsigned char fill, unsigned char first)
{
    unsigned char packet[8];
    std::memset(packet, fill, sizeof packet);
    packet[0] = first;
    DAVU_USBIntr(packet, 1);
    return 0;
}

// Copies a shortcut name into the caller's 64-byte field, cut on a character boundary.
void copy_name(char *out, const char *name)
{
    std::snprintf(out, 64, "%s", name ? name : "");
    cut_text(out, 64);
}

std::string shortcut_file(const char *destination_id)
{
    return destination_id ? std::string("CustomShortcuts.xml.") + destination_id : "CustomShortcuts.xml";
}

// Shortcut names by panel shortcut index 0..7 (panel scan column).
const char *const panel_shortcuts[8] = {"GeneralScan", "GeneralScan",      "SaveJPEG",    "EmailPDF",
                                        "EmailJPEG",   "SaveEditableText", "SendToCloud", "GeneralScan"};

// The list for a selection at select_index: null when it cannot be read or the index is outside.
wus__WalkupScanToCompDestinations *selectable_list(const ServiceLock &lock, WalkupList *stored, int select_index,
                                                   const char *caller)
{
    wus__WalkupScanToCompDestinations *list = held_walkup_list(lock, stored);
    if (list && (select_index < 0 || select_index >= list->__sizeWalkupScanToCompDestination)) {
        std::printf("%s:%d: selectindex > Max error !\n", caller, __LINE__);
        return nullptr;
    }
    return list;
}

// Writes the selection of a listed destination; caller holds the directory lock.
int write_selection(const wus__WalkupScanToCompDestination &match, int plex, char *shortcut)
{
    scantype__ScanSettings settings{};
    settings.dd__ScanPlexMode = &plex;
    wus__WalkupScanToCompSettings walkup{};
    walkup.scantype__ScanSettings_ = &settings;
    walkup.wus__Shortcut_ = shortcut;
    wus__WalkupScanToCompDestination selected{};
    selected.dd__ResourceURI = match.dd__ResourceURI;
    selected.dd__Name_ = match.dd__Name_;
    selected.dd3__Hostname_ = match.dd3__Hostname_;
    selected.wus__LinkType_ = match.wus__LinkType_;
    selected.wus__WalkupScanToCompSettings_ = &walkup;
    return write_walkup_destination("WalkupSelectDestination.xml", selected);
}

// The walk-up event, the ScanEvent naming the destination, and for a USB destination its kick.
void announce(int walkup_event, const std::string &uri, int link, int (*kick)())
{
    DAVU_SetWalkupScanEvent(walkup_event);
    DAVU_SetEventTable(DAVU_EVENT_SCAN, uri.c_str());
    if (link == 0)
        kick();
}

int kick_entry() { return send_usb_kick_entry(0); }
int kick() { return send_usb_kick(); }

// The selected destination's URI and link: 0, or -1 when the selection cannot be read. A change
// is applied to the selection and written back under the same lock (-1 when the write fails).
int selection(std::string *uri, int *link,
              const std::function<int(wus__WalkupScanToCompDestination &)> &change = nullptr)
{
    BodyDocument<wus__WalkupScanToCompDestination> doc;
    ServiceLock lock(walkup_service);
    if (!lock.held() || read_walkup_destination("WalkupSelectDestination.xml", &doc) != 0)
        return -1;
    if (change && (change(*doc.record) != 0 || write_walkup_destination("WalkupSelectDestination.xml", *doc.record) != 0))
        return -1;
    *uri = doc.record->dd__ResourceURI ? doc.record->dd__ResourceURI : "";
    *link = doc.record->wus__LinkType_;
    return 0;
}

// The records DAVU_GetWalkupScanDests returned and not yet freed: only those are ever freed.
std::mutex records_lock;
std::set<DavuWalkupDests *> records;

void release(DavuWalkupDests **record)
{
    if (!record || !*record)
        return;
    std::lock_guard<std::mutex> g(records_lock);
    if (records.erase(*record)) {
        std::free((*record)->entries);
        std::free(*record);
    }
    *record = nullptr;
}

void copy_field(char *field, size_t size, const char *text)
{
    std::snprintf(field, size, "%s", text ? text : "");
    cut_text(field, size);
}

}  // namespace

extern "C" {

int DAVU_GetWalkupScanDests(DavuWalkupDests **record)
{
    if (!record)
        return -1;
    BodyDocument<wus__WalkupScanToCompCaps> caps;
    ServiceLock lock(walkup_service);
    WalkupList stored;
    wus__WalkupScanToCompDestinations *list = held_walkup_list(lock, &stored);
    if (!list || read_walkup_caps(&caps) != 0)
        return -1;
    release(record);
    auto *r = static_cast<DavuWalkupDests *>(std::calloc(1, sizeof(DavuWalkupDests)));
    const int n = list->__sizeWalkupScanToCompDestination;
    auto *entries = static_cast<DavuWalkupDestEntry *>(std::calloc(n > 0 ? (size_t)n : 1, sizeof(DavuWalkupDestEntry)));
    if (!r || !entries) {
        std::free(r);
        std::free(entries);
        return -1;
    }
    if (caps.record->wus__UserActionTimeout)
        r->user_action_timeout = (int32_t)caps.record->wus__UserActionTimeout->dd__ValueFloat_;
    if (const wus__ShortcutSupportType *s = caps.record->wus__ShortcutSupport) {
        r->shortcut_count = s->__sizeShortcut < 6 ? s->__sizeShortcut : 6;
        for (int k = 0; k < r->shortcut_count; ++k)
            copy_field(r->shortcuts[k], sizeof r->shortcuts[k], s->wus__Shortcut_[k]);
    }
    r->count = n;
    for (int k = 0; k < n; ++k) {
        const wus__WalkupScanToCompDestination &d = list->wus__WalkupScanToCompDestination_[k];
        DavuWalkupDestEntry &e = entries[k];
        e.index = k;
        copy_field(e.host, sizeof e.host, d.dd3__Hostname_);
        e.link = d.wus__LinkType_;
        const int custom = d.wus__CustomShortcuts_ ? d.wus__CustomShortcuts_->__sizeCustomShortcut : 0;
        e.custom_count = custom < 4 ? custom : 4;
        for (int c = 0; c < e.custom_count; ++c)
            copy_field(e.custom[c], sizeof e.custom[c], d.wus__CustomShortcuts_->wus__CustomShortcut_[c]);
    }
    r->entries = entries;
    {
        std::lock_guard<std::mutex> g(records_lock);
        records.insert(r);
    }
    *record = r;
    return 0;
}

int DAVU_FreeWalkupScanDests(DavuWalkupDests **record)
{
    release(record);
    return 0;
}

int send_usb_kick(void) { return send_packet(0, 0); }

int send_usb_kick_entry(int) { return send_packet(0, 0); }

int send_usb_kick_with_WJAContent(int duplex) { return send_packet(0, duplex ? 1 : 0); }

int send_usb_delete_notify(void) { return send_packet(1, 1); }

int DAVU_SetWalkupScanEvent(int code)
{
    if (code < 0 || code > 3) {
        std::printf("%s:%d: error,not support walkup scan event:%d !\n", __func__, __LINE__, code);
        return -1;
    }
    wus__WalkupScanToCompEvent event{};
    event.wus__WalkupScanToCompEventType_ = code;
    if (replace_document(ticket_path(walkup_service, "WalkupScanToCompEvent.xml"), MODE_DAVU_LENIENT,
                         [&](struct soap *soap) {
                             send_root(soap, &event, "wus:WalkupScanToCompEvent",
                                       soap_serialize_wus__WalkupScanToCompEvent,
                                       soap_put_wus__WalkupScanToCompEvent);
                         }) != 0)
        std::printf("%s: the walk-up event was not written\n", __func__);
    return 0;
}

int DAVU_SetWalkupScanEvent_Complete(void) { return DAVU_SetWalkupScanEvent(3); }

int DAVU_GetCustomerShortcutName(int shortcut_index, char *name, const char *destination_id)
{
    // A file name only from a UUID: an id can never reach another file.
    if (!name || shortcut_index < 8 || (destination_id && !is_uuid_text(destination_id)))
        return -1;
    BodyDocument<wus__WalkupScanToCompDestination> doc;
    {
        ServiceLock lock(walkup_service);
        if (!lock.held() || read_walkup_destination(shortcut_file(destination_id), &doc) != 0)
            return -1;
    }
    const wus__CustomShortcuts *s = doc.record->wus__CustomShortcuts_;
    const int k = shortcut_index - 8;
    if (!s || k >= s->__sizeCustomShortcut || !s->wus__CustomShortcut_[k])
        return -1;
    copy_name(name, s->wus__CustomShortcut_[k]);
    return 0;
}

int DAVU_SetWalkupScanDest_NetworkScan(int, int select_index, int shortcut_index, int duplex,
                                       const char *destination_id, int page_code)
{
    if (!destination_id)
        return -1;
    std::string uri = destination_id;
    const size_t at = uri.find(walkup_uri_prefix);
    if (at == std::string::npos)
        uri = walkup_uri_prefix + uri;
    // The id's UUID names the destination's shortcut file.
    const std::string uuid = uri.substr(uri.find(walkup_uri_prefix) + walkup_uri_prefix_length);
    char shortcut[64] = {};
    if (shortcut_index >= 0 && shortcut_index < 8)
        copy_name(shortcut, network_shortcuts[shortcut_index]);
    else if (DAVU_GetCustomerShortcutName(shortcut_index, shortcut, uuid.c_str()) != 0)
        return -1;
    std::string chosen_uri;
    int link = 0;
    {
        ServiceLock lock(walkup_service);
        WalkupList stored;
        wus__WalkupScanToCompDestinations *listed = selectable_list(lock, &stored, select_index, __func__);
        if (!listed)
            return -1;
        wus__WalkupScanToCompDestinations &list = *listed;
        const wus__WalkupScanToCompDestination *match = nullptr;
        for (int k = 0; k < list.__sizeWalkupScanToCompDestination && !match; ++k)
            if (list.wus__WalkupScanToCompDestination_[k].dd__ResourceURI &&
                uri == list.wus__WalkupScanToCompDestination_[k].dd__ResourceURI)
                match = &list.wus__WalkupScanToCompDestination_[k];
        if (!match) {
            std::printf("~~~~~~UUID not match \n");
            return -1;
        }
        if (write_selection(*match, duplex ? 1 : 0, shortcut) != 0)
            return -1;
        chosen_uri = match->dd__ResourceURI;
        link = match->wus__LinkType_;
    }
    announce(page_code == 32767 ? 3 : page_code < 1 ? 1 : 2, chosen_uri, link, kick_entry);
    return 0;
}

int DAVU_SetWalkupScanDest(int, int select_index, int shortcut_index, int panel_scan_type, const char *destination_id)
{
    if (destination_id && !is_uuid_text(destination_id))
        return -1;
    char shortcut[64] = {};
    if (shortcut_index >= 0 && shortcut_index < 8)
        copy_name(shortcut, panel_shortcuts[shortcut_index]);
    else if (DAVU_GetCustomerShortcutName(shortcut_index, shortcut, destination_id) != 0)
        return -1;
    std::string uri;
    int link = 0;
    {
        ServiceLock lock(walkup_service);
        WalkupList stored;
        wus__WalkupScanToCompDestinations *listed = selectable_list(lock, &stored, select_index, __func__);
        if (!listed)
            return -1;
        wus__WalkupScanToCompDestinations &list = *listed;
        const wus__WalkupScanToCompDestination &match = list.wus__WalkupScanToCompDestination_[select_index];
        if (write_selection(match, panel_scan_type ? 1 : 0, shortcut) != 0)
            return -1;
        uri = match.dd__ResourceURI ? match.dd__ResourceURI : "";
        link = match.wus__LinkType_;
    }
    announce(1, uri, link, kick_entry);
    return 0;
}

// Announces the walk-up event of the current selection (resume 2, stop 3).
static int announce_selection(int event)
{
    std::string uri;
    int link = 0;
    if (selection(&uri, &link) != 0)
        return -1;
    announce(event, uri, link, kick);
    return 0;
}

int DAVU_ResumeWalkupScan(void)
{
    return announce_selection(2);
}

int DAVU_StopResumeWalkupScan(void)
{
    return announce_selection(3);
}

int DAVU_SetWalkupScanParameter(int, int, const DavuWalkupParameter *parameter)
{
    // Only the three plex codes have a name in the document.
    if (!parameter || parameter->plex < 0 || parameter->plex > 2)
        return -1;
    char shortcut[64] = {};
    copy_name(shortcut, parameter->shortcut);
    int plex = parameter->plex;
    scantype__ScanSettings settings{};
    wus__WalkupScanToCompSettings walkup{};
    std::string uri;
    int link = 0;
    const int rc = selection(&uri, &link, [&](wus__WalkupScanToCompDestination &selected) {
        if (!selected.wus__WalkupScanToCompSettings_)
            selected.wus__WalkupScanToCompSettings_ = &walkup;
        wus__WalkupScanToCompSettings &s = *selected.wus__WalkupScanToCompSettings_;
        if (!s.scantype__ScanSettings_)
            s.scantype__ScanSettings_ = &settings;
        s.scantype__ScanSettings_->dd__ScanPlexMode = &plex;
        s.wus__Shortcut_ = shortcut;
        return 0;
    });
    if (rc != 0)
        return -1;
    announce(1, uri, link, kick_entry);
    return 0;
}

int DAVU_SetWalkupScanDest_Net(int value) { return value ? 0 : -1; }

}  // extern "C"
