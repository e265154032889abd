// Walk-up scan to a computer, panel side: the main device program records the destination the
// user selected and the walk-up event, adds the ScanEvent computers poll, and kicks a computer
// connected by USB through the host's interrupt routine.
#include <cstdio>
#include <cstring>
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

}  // namespace

extern "C" {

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
        if (!lock.held())
            return -1;
        WalkupList stored;
        if (read_walkup_list(&stored) != 0)
            return -1;
        wus__WalkupScanToCompDestinations &list = stored.list();
        if (select_index < 0 || select_index >= list.__sizeWalkupScanToCompDestination) {
            std::printf("%s:%d: selectindex > Max error !\n", __func__, __LINE__);
            return -1;
        }
        const wus__WalkupScanToCompDestination *match = nullptr;
        for (int k = 0; k < list.__sizeWalkupScanToCompDestination && !match; ++k)
            if (list.wus__WalkupScanToCompDestination_[k].dd__ResourceURI &&
                uri == list.wus__WalkupScanToCompDestination_[k].dd__ResourceURI)
                match = &list.wus__WalkupScanToCompDestination_[k];
        if (!match) {
            std::printf("~~~~~~UUID not match \n");
            return -1;
        }
        int plex = duplex ? 1 : 0;
        scantype__ScanSettings settings{};
        settings.dd__ScanPlexMode = &plex;
        wus__WalkupScanToCompSettings walkup{};
        walkup.scantype__ScanSettings_ = &settings;
        walkup.wus__Shortcut_ = shortcut;
        wus__WalkupScanToCompDestination selected{};
        selected.dd__ResourceURI = match->dd__ResourceURI;
        selected.dd__Name_ = match->dd__Name_;
        selected.dd3__Hostname_ = match->dd3__Hostname_;
        selected.wus__LinkType_ = match->wus__LinkType_;
        selected.wus__WalkupScanToCompSettings_ = &walkup;
        if (write_walkup_destination("WalkupSelectDestination.xml", selected) != 0)
            return -1;
        chosen_uri = match->dd__ResourceURI;
        link = match->wus__LinkType_;
    }
    DAVU_SetWalkupScanEvent(page_code == 32767 ? 3 : page_code < 1 ? 1 : 2);
    DAVU_SetEventTable(DAVU_EVENT_SCAN, chosen_uri.c_str());
    if (link == 0)
        send_usb_kick_entry(0);
    return 0;
}

}  // extern "C"
