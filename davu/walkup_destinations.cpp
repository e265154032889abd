// Walk-up scan to a computer, computer side: the destinations computers register (POST), list,
// read and delete, mirrored into the panel's computer list of the scanner-control library.
//
// Every read-modify-write of the walk-up files holds the directory's lock (the main device
// program changes them too); the list is UTF-8 for every reader and writer. A destination's PIN
// is never traced, returned or listed: only its salted digest is kept, in CustomShortcuts.xml.<id>.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <openssl/crypto.h>

#include "escl/reserve_jobs.hpp"
#include "library_state.hpp"
#include "platform/kvcc/kvcc.h"
#include "product_documents.hpp"
#include "service_files.hpp"
#include "walkup_files.hpp"
#include "walkup_scan.h"

namespace kez::davu {

const char walkup_service[] = "WalkupScanToComp";
const char walkup_uri_prefix[] = "/WalkupScanToComp/WalkupScanToCompDestinations/";

namespace {

const char list_file[] = "WalkupScanToCompDestinations.xml";

// Widths of the library's fixed text fields.
constexpr size_t uri_field = 256, host_field = 256, name_field = 128, shortcut_field = 256, setting_field = 64;

void put_list(struct soap *soap, wus__WalkupScanToCompDestination *destinations, int count)
{
    wus__WalkupScanToCompDestinations doc{};
    doc.__sizeWalkupScanToCompDestination = count;
    doc.wus__WalkupScanToCompDestination_ = count ? destinations : nullptr;
    send_root(soap, &doc, "wus:WalkupScanToCompDestinations", soap_serialize_wus__WalkupScanToCompDestinations,
              soap_put_wus__WalkupScanToCompDestinations);
}

bool same_text_ignoring_case(const char *a, const char *b)
{
    return a && b && strcasecmp(a, b) == 0;
}

bool same_text(const char *a, const char *b)
{
    return a && b && std::strcmp(a, b) == 0;
}

int link_of(const wus__WalkupScanToCompDestination &d) { return d.wus__LinkType_ == 1 ? 1 : 0; }

int shortcut_count(const wus__WalkupScanToCompDestination &d)
{
    return d.wus__CustomShortcuts_ ? d.wus__CustomShortcuts_->__sizeCustomShortcut : 0;
}

// The fixed-size fields of the library's copies, cut on character boundaries.
void cut_fields(wus__WalkupScanToCompDestination &d)
{
    cut_text(d.dd__ResourceURI, uri_field);
    cut_text(d.dd__Name_, name_field);
    cut_text(d.dd3__Hostname_, host_field);
    for (int k = 0; k < shortcut_count(d); ++k)
        cut_text(d.wus__CustomShortcuts_->wus__CustomShortcut_[k], shortcut_field);
    if (wus__WalkupScanToCompSettings *s = d.wus__WalkupScanToCompSettings_) {
        cut_text(s->wus__Shortcut_, setting_field);
        if (s->scantype__ScanSettings_)
            cut_text(s->scantype__ScanSettings_->dd__ScanMediaSize, setting_field);
    }
}

// ---- the panel's computer list ---------------------------------------------------------------

// Copies text into a record field of size bytes, cut on a character boundary.
void put_field(unsigned char *record, size_t offset, size_t size, const char *text)
{
    if (!text)
        return;
    std::string t(text);
    std::vector<char> field(t.begin(), t.end());
    field.push_back('\0');
    cut_text(field.data(), size);
    std::memcpy(record + offset, field.data(), std::strlen(field.data()));
}

void put_le32(unsigned char *p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = (unsigned char)(v >> (8 * k));
}

// A PC-list record for a destination; custom shortcuts beyond the 13 slots are left out.
std::vector<unsigned char> pc_record(const char *host, const char *uuid, int link, const wus__WalkupScanToCompDestination *d)
{
    std::vector<unsigned char> r(KVCC_PC_RECORD_SIZE, 0);
    put_field(r.data(), KVCC_PC_HOST_OFF, KVCC_PC_HOST_LEN, host);
    put_field(r.data(), KVCC_PC_UUID_OFF, KVCC_PC_UUID_LEN, uuid);
    put_le32(r.data() + KVCC_PC_LINK_OFF, link == 1 ? 1u : 0u);
    int n = d ? shortcut_count(*d) : 0;
    if (n > KVCC_PC_SLOTS)
        n = KVCC_PC_SLOTS;
    put_le32(r.data() + KVCC_PC_SHORTCUTS_OFF, (uint32_t)n);
    for (int k = 0; k < n; ++k)
        put_field(r.data(), KVCC_PC_SLOT_OFF + (size_t)k * KVCC_PC_SLOT_LEN, KVCC_PC_SLOT_LEN,
                  d->wus__CustomShortcuts_->wus__CustomShortcut_[k]);
    return r;
}

}  // namespace

bool is_uuid_text(const char *text)
{
    if (!text || std::strlen(text) != 36)
        return false;
    for (int k = 0; k < 36; ++k) {
        const bool dash = k == 8 || k == 13 || k == 18 || k == 23;
        if (dash ? text[k] != '-' : !std::isxdigit((unsigned char)text[k]))
            return false;
    }
    return true;
}

int read_walkup_list(WalkupList *list)
{
    std::string text;
    int got = read_stored_text(ticket_path(walkup_service, list_file), &text);
    if (got <= 0)
        return got;
    list->doc = read_document(MODE_UTF8_LENIENT, text.c_str(), text.size(), [](struct soap *s) {
        return soap_get_wus__WalkupScanToCompDestinations(s, nullptr, nullptr, nullptr);
    });
    return list->doc.ok() ? 0 : -1;
}

wus__WalkupScanToCompDestinations *held_walkup_list(const ServiceLock &lock, WalkupList *list)
{
    if (!lock.held() || read_walkup_list(list) != 0)
        return nullptr;
    return &list->list();
}

int write_walkup_list(wus__WalkupScanToCompDestination *destinations, int count)
{
    std::vector<wus__WalkupScanToCompDestination> copy(destinations, destinations + count);
    for (auto &d : copy)
        d.wus__PIN = nullptr;
    return replace_document(ticket_path(walkup_service, list_file), MODE_UTF8_LENIENT,
                            [&](struct soap *soap) { put_list(soap, copy.data(), (int)copy.size()); });
}

int read_walkup_caps(BodyDocument<wus__WalkupScanToCompCaps> *doc)
{
    std::string text;
    if (read_stored_text(ticket_path(walkup_service, "WalkupScanToCompCaps"), &text) <= 0)
        return -1;
    *doc = read_document(MODE_DAVU_LENIENT, text.c_str(), text.size(), [](struct soap *s) {
        return soap_get_wus__WalkupScanToCompCaps(s, nullptr, nullptr, nullptr);
    });
    return doc->ok() ? 0 : -1;
}

int read_walkup_destination(const std::string &name, BodyDocument<wus__WalkupScanToCompDestination> *doc)
{
    std::string text;
    if (read_stored_text(ticket_path(walkup_service, name), &text) <= 0)
        return -1;
    *doc = read_document(MODE_UTF8_LENIENT, text.c_str(), text.size(), [](struct soap *s) {
        return soap_get_wus__WalkupScanToCompDestination(s, nullptr, nullptr, nullptr);
    });
    return doc->ok() ? 0 : -1;
}

int write_walkup_destination(const std::string &name, const wus__WalkupScanToCompDestination &d)
{
    return replace_document(ticket_path(walkup_service, name), MODE_UTF8_LENIENT, [&](struct soap *soap) {
        send_root(soap, &d, "wus:WalkupScanToCompDestination", soap_serialize_wus__WalkupScanToCompDestination,
                  soap_put_wus__WalkupScanToCompDestination);
    });
}

}  // namespace kez::davu

using namespace kez::davu;

namespace {

// The PC list's Network count against its limit: false when it is full for a Network
// destination or cannot be read.
bool ChkPCListCntIsvalid(int handle, int link)
{
    unsigned char count[4] = {};
    if (kvcc_read_H1_PCList(handle, count, sizeof count, KVCC_PC_SEL_NETWORK) != 0)
        return false;
    const int n = (int)(count[0] | count[1] << 8 | count[2] << 16 | (unsigned)count[3] << 24);
    std::printf("ChkPCListCntIsvalid Current: %d/%d\n", n, KVCC_PC_MAX_NETWORK);
    return !(link == 1 && n > KVCC_PC_MAX_NETWORK - 1);
}

// The UUID of the PC-list record whose host name equals host (ignoring case): 1 with it in uuid
// (37 bytes), 0 when there is none, -1 when the list cannot be read.
int ChkPClistIsExist(int handle, const char *host, char *uuid)
{
    unsigned char count[4] = {};
    if (kvcc_read_H1_PCList(handle, count, sizeof count, KVCC_PC_SEL_COUNT) != 0)
        return -1;
    const uint32_t n = count[0] | count[1] << 8 | count[2] << 16 | (uint32_t)count[3] << 24;
    // More records than the list can hold is the device's fault: refused before a read is sized.
    if (n > KVCC_PC_MAX_NETWORK + 1)
        return -1;
    if (n == 0)
        return 0;
    std::vector<unsigned char> records((size_t)n * KVCC_PC_RECORD_SIZE);
    if (kvcc_read_H1_PCList(handle, records.data(), (int)records.size(), KVCC_PC_SEL_RECORDS) != 0)
        return -1;
    for (uint32_t k = 0; k < n; ++k) {
        unsigned char *r = records.data() + (size_t)k * KVCC_PC_RECORD_SIZE;
        r[KVCC_PC_HOST_OFF + KVCC_PC_HOST_LEN - 1] = 0;
        char stored[41] = {};
        std::memcpy(stored, r + KVCC_PC_UUID_OFF, 40);
        if (same_text_ignoring_case((const char *)r + KVCC_PC_HOST_OFF, host) && is_uuid_text(stored)) {
            std::memcpy(uuid, stored, 37);
            std::printf("Get existed uuid %s\n", uuid);
            return 1;
        }
    }
    return 0;
}

int AddPClistToKVC(int handle, const char *uuid, const wus__WalkupScanToCompDestination &d)
{
    const std::vector<unsigned char> r = pc_record(d.dd3__Hostname_, uuid, link_of(d), &d);
    return kvcc_write_H1_PCList(handle, r.data(), KVCC_PC_OP_ADD);
}

// Removes the record of a listed destination (the UUID after the prefix of its resource URI).
int RemovePClistToKVC(int handle, const wus__WalkupScanToCompDestination &d)
{
    const char *uri = d.dd__ResourceURI ? d.dd__ResourceURI : "";
    const char *uuid = std::strlen(uri) > walkup_uri_prefix_length ? uri + walkup_uri_prefix_length : "";
    const std::vector<unsigned char> r = pc_record(d.dd3__Hostname_, uuid, link_of(d), nullptr);
    return kvcc_write_H1_PCList(handle, r.data(), KVCC_PC_OP_REMOVE);
}

// The capabilities' destination and shortcut limits: 0, or -1 when they cannot be read.
int walkup_limits(long *max_network, long *max_shortcuts)
{
    BodyDocument<wus__WalkupScanToCompCaps> doc;
    if (read_walkup_caps(&doc) != 0 || !doc.record->wus__MaxNetworkDestinations || !doc.record->wus__MaxCustomShortcuts)
        return -1;
    *max_network = std::strtol(doc.record->wus__MaxNetworkDestinations, nullptr, 10);
    *max_shortcuts = std::strtol(doc.record->wus__MaxCustomShortcuts, nullptr, 10);
    return 0;
}

}  // namespace

extern "C" {

int DAVU_GetWalkupScanManifest(char **out, int *length)
{
    return copy_static_document(walkup_service, "WalkupScanManifest.xml", out, length);
}

int DAVU_GetWalkupScanCapabilities(char **out, int *length, int flag)
{
    std::printf("%s: flag %d\n", __func__, flag);
    return copy_static_document(walkup_service, "WalkupScanToCompCaps", out, length);
}

int DAVU_GetWalkupScanEvent(char **out, int *length)
{
    return copy_static_document(walkup_service, "WalkupScanToCompEvent.xml", out, length);
}

int DAVU_CreateWalkupScanDestination(const char *body, char *uuid_out, int limit_flag)
{
    if (!body || !uuid_out)
        return -1;
    auto doc = read_document(MODE_UTF8_LENIENT, body, std::strlen(body), [](struct soap *s) {
        return soap_get_wus__WalkupScanToCompDestination(s, nullptr, nullptr, nullptr);
    });
    if (!doc.ok() || !doc.record->dd3__Hostname_ || !*doc.record->dd3__Hostname_)
        return -1;
    struct soap *soap = doc.context->get();
    wus__WalkupScanToCompDestination &fresh = *doc.record;
    cut_fields(fresh);
    const int link = link_of(fresh);
    const int handle = davu_kvc_fd;

    ServiceLock lock(walkup_service);
    if (!lock.held())
        return -1;
    if (!ChkPCListCntIsvalid(handle, link))
        return 409;
    char uuid[37] = {};
    const int existing = ChkPClistIsExist(handle, fresh.dd3__Hostname_, uuid);
    if (existing < 0)
        return 409;
    if (existing == 0) {
        const char *made = common_create_uuid();
        if (!is_uuid_text(made))
            return -1;
        std::memcpy(uuid, made, 37);
    }
    const std::string uri = std::string(walkup_uri_prefix) + uuid;
    fresh.dd__ResourceURI = soap_strdup(soap, uri.c_str());

    WalkupList stored;
    if (read_walkup_list(&stored) != 0) {
        std::printf("%s: the destination list cannot be read; left as it is\n", __func__);
        return -1;
    }
    long max_network = 0, max_shortcuts = 0;
    if (walkup_limits(&max_network, &max_shortcuts) != 0)
        return -1;
    wus__WalkupScanToCompDestinations &list = stored.list();
    const int size = list.__sizeWalkupScanToCompDestination;
    if (size > max_network + 1)
        return 409;

    // The destinations the new one replaces: the USB one for a USB destination; for a Network
    // destination those of the same name, and the host's own (the UUID the PC list gave).
    std::vector<wus__WalkupScanToCompDestination> next(list.wus__WalkupScanToCompDestination_,
                                                       list.wus__WalkupScanToCompDestination_ + size);
    std::vector<size_t> replaced;
    int network = 0;
    for (size_t k = 0; k < next.size(); ++k) {
        const wus__WalkupScanToCompDestination &d = next[k];
        if (link_of(d) == 1)
            ++network;
        if (link_of(d) != link)
            continue;
        if (link == 0 || same_text(d.dd__Name_, fresh.dd__Name_) || same_text(d.dd__ResourceURI, uri.c_str()))
            replaced.push_back(k);
    }
    if (limit_flag && network == KVCC_PC_MAX_NETWORK && replaced.empty())
        return 409;
    if (shortcut_count(fresh) > max_shortcuts)
        return 409;

    // Every limit passed: the PC list changes now. The host's own record and those of the
    // destinations replaced go first, so no computer is listed twice.
    if (existing == 1) {
        const std::vector<unsigned char> own = pc_record(fresh.dd3__Hostname_, uuid, link, nullptr);
        kvcc_write_H1_PCList(handle, own.data(), KVCC_PC_OP_REMOVE);
    }
    for (size_t k : replaced)
        if (!same_text(next[k].dd__ResourceURI, uri.c_str()))
            RemovePClistToKVC(handle, next[k]);
    if (AddPClistToKVC(handle, uuid, fresh) != 0) {
        std::printf("%s: the panel's computer list refused the destination\n", __func__);
        return 409;
    }
    for (size_t k : replaced) {
        wus__WalkupScanToCompDestination &d = next[k];
        d.dd__ResourceURI = fresh.dd__ResourceURI;
        d.dd__Name_ = fresh.dd__Name_;
        d.dd3__Hostname_ = fresh.dd3__Hostname_;
        if (shortcut_count(fresh) > 0)
            d.wus__CustomShortcuts_ = fresh.wus__CustomShortcuts_;
    }
    if (replaced.empty())
        next.push_back(fresh);

    // The destination's own file keeps its shortcuts, and its PIN only as a salted digest.
    wus__WalkupScanToCompDestination own = fresh;
    std::string pin_digest;
    if (fresh.wus__PIN && *fresh.wus__PIN) {
        pin_digest = kez::escl::protect_pin(fresh.wus__PIN);
        OPENSSL_cleanse(fresh.wus__PIN, std::strlen(fresh.wus__PIN));
    }
    own.wus__PIN = pin_digest.empty() ? nullptr : const_cast<char *>(pin_digest.c_str());
    const int own_rc = write_walkup_destination(std::string("CustomShortcuts.xml.") + uuid, own);
    const int list_rc = write_walkup_list(next.data(), (int)next.size());
    if (own_rc != 0 || list_rc != 0)
        return -1;
    std::memcpy(uuid_out, uuid, 37);
    return 0;
}

int DAVU_GetWalkupScanDestination(const char *uri, char **out, int *length)
{
    if (!out || !length)
        return -1;
    *out = nullptr;
    *length = 0;
    ServiceLock lock(walkup_service);
    WalkupList stored;
    wus__WalkupScanToCompDestinations *listed = held_walkup_list(lock, &stored);
    if (!listed)
        return -1;
    wus__WalkupScanToCompDestinations &list = *listed;
    if (!uri) {
        std::string text;
        if (read_stored_text(ticket_path(walkup_service, "WalkupScanToCompDestinations.xml"), &text) == 0 &&
            write_walkup_list(nullptr, 0) != 0)
            return -1;
        return copy_static_document(walkup_service, "WalkupScanToCompDestinations.xml", out, length);
    }
    for (int k = 0; k < list.__sizeWalkupScanToCompDestination; ++k) {
        wus__WalkupScanToCompDestination one = list.wus__WalkupScanToCompDestination_[k];
        if (!same_text(one.dd__ResourceURI, uri))
            continue;
        // The selection of a destination still listed answers with its settings.
        BodyDocument<wus__WalkupScanToCompDestination> selected;
        if (read_walkup_destination("WalkupSelectDestination.xml", &selected) == 0 &&
            same_text(selected.record->dd__ResourceURI, uri))
            return copy_static_document(walkup_service, "WalkupSelectDestination.xml", out, length);
        one.wus__PIN = nullptr;
        if (write_walkup_destination("WalkupOneDestination.xml", one) != 0)
            return -1;
        return copy_static_document(walkup_service, "WalkupOneDestination.xml", out, length);
    }
    return 0;
}

int DAVU_DeleteWalkupScanDestination(const char *uri)
{
    if (!uri)
        return 404;
    ServiceLock lock(walkup_service);
    WalkupList stored;
    wus__WalkupScanToCompDestinations *listed = held_walkup_list(lock, &stored);
    if (!listed)
        return -1;
    wus__WalkupScanToCompDestinations &list = *listed;
    std::vector<wus__WalkupScanToCompDestination> rest;
    const wus__WalkupScanToCompDestination *gone = nullptr;
    for (int k = 0; k < list.__sizeWalkupScanToCompDestination; ++k) {
        const wus__WalkupScanToCompDestination &d = list.wus__WalkupScanToCompDestination_[k];
        if (!gone && same_text(d.dd__ResourceURI, uri))
            gone = &d;
        else
            rest.push_back(d);
    }
    if (!gone)
        return 404;
    if (RemovePClistToKVC(davu_kvc_fd, *gone) != 0)
        std::printf("%s: the panel's computer list kept the record\n", __func__);
    return write_walkup_list(rest.data(), (int)rest.size()) == 0 ? 0 : -1;
}

}  // extern "C"
