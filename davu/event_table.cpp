// The event table computers poll: one event per category, the most recently added or refreshed
// last, numbered "<power cycle>-<event number>". The web server and the main device program both
// add events, so every read-modify-write of EventTable.xml holds the EventMgmt directory's lock.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "davuH.h"
#include "document_file.hpp"
#include "product_documents.hpp"
#include "service_files.hpp"
#include "walkup_scan.h"

// The power-cycle part of the aging stamps (the host may set it) and the event number most
// recently used or seen; process-wide and shared by handler threads.
extern "C" {
std::atomic<int> g_PowerCycle{16};
std::atomic<int> g_EventCount{0};
}

namespace kez::davu {
namespace {

const char service[] = "EventMgmt";

struct Category {
    int bit;
    int code;  // dd:UnqualifiedEventCategory
    const char *name;
};

const Category categories[] = {
    {DAVU_EVENT_POWER_UP, 6, "PowerUpEvent"},         {DAVU_EVENT_POWERING_DOWN, 5, "PoweringDownEvent"},
    {DAVU_EVENT_SCAN, 7, "ScanEvent"},                {DAVU_EVENT_ALERT_TABLE, 0, "AlertTableChanged"},
    {DAVU_EVENT_STATUS, 11, "StatusEvent"},           {DAVU_EVENT_CAPABILITIES, 2, "DeviceCapabilitiesChanged"},
};

struct Payload {
    std::string uri;
    std::string type;
};

struct Event {
    int code = -1;  // -1: no unqualified category
    std::string stamp;
    std::vector<Payload> payloads;
};

struct Table {
    bool has_version = false;
    std::string revision, date;
    std::vector<Event> events;
};

// The number after the dash of an aging stamp (0 when there is none).
long stamp_number(const std::string &stamp)
{
    size_t dash = stamp.find('-');
    return dash == std::string::npos ? 0 : std::strtol(stamp.c_str() + dash + 1, nullptr, 10);
}

long last_number(const Table &t)
{
    return t.events.empty() ? 0 : stamp_number(t.events.back().stamp);
}

std::string stamp_text(long number)
{
    return std::to_string(g_PowerCycle.load()) + "-" + std::to_string(number);
}

// 0 with the table (empty for a missing file), -1 when the file cannot be read or parsed.
int load(Table *t, bool *present)
{
    std::string text;
    int got = read_stored_text(ticket_path(service, "EventTable.xml"), &text);
    *present = got > 0;
    if (got <= 0)
        return got;
    auto doc = read_document(MODE_DAVU_LENIENT, text.c_str(), text.size(),
                             [](struct soap *s) { return soap_get_ev__EventTable(s, nullptr, nullptr, nullptr); });
    if (!doc.ok())
        return -1;
    const ev__EventTable &r = *doc.record;
    if (r.dd__Version_) {
        t->has_version = true;
        t->revision = r.dd__Version_->dd__Revision_ ? r.dd__Version_->dd__Revision_ : "";
        t->date = r.dd__Version_->dd__Date_ ? r.dd__Version_->dd__Date_ : "";
    }
    for (int k = 0; k < r.__sizeEvent; ++k) {
        const ev__Event &e = r.ev__Event_[k];
        Event out;
        out.code = e.dd__UnqualifiedEventCategory ? *e.dd__UnqualifiedEventCategory : -1;
        out.stamp = e.dd__AgingStamp ? e.dd__AgingStamp : "";
        for (int p = 0; p < e.__sizePayload; ++p) {
            const ev__Payload &pl = e.ev__Payload_[p];
            out.payloads.push_back({pl.dd__ResourceURI ? pl.dd__ResourceURI : "",
                                    pl.dd__ResourceType_ ? pl.dd__ResourceType_ : ""});
        }
        t->events.push_back(std::move(out));
    }
    return 0;
}

// Puts the table's events as an ev:EventTable; the records live on this stack frame's vectors.
void put_table(struct soap *soap, const Table &t, const std::vector<const Event *> &events)
{
    dd__Version version{};
    version.dd__Revision_ = const_cast<char *>(t.revision.c_str());
    version.dd__Date_ = const_cast<char *>(t.date.c_str());
    std::vector<ev__Event> records(events.size());
    std::vector<std::vector<ev__Payload>> payloads(events.size());
    std::vector<int> codes(events.size());
    for (size_t k = 0; k < events.size(); ++k) {
        const Event &e = *events[k];
        ev__Event &r = records[k];
        r = ev__Event{};
        codes[k] = e.code;
        r.dd__UnqualifiedEventCategory = e.code >= 0 ? &codes[k] : nullptr;
        r.dd__AgingStamp = const_cast<char *>(e.stamp.c_str());
        for (const Payload &p : e.payloads) {
            ev__Payload pl{};
            pl.dd__ResourceURI = const_cast<char *>(p.uri.c_str());
            pl.dd__ResourceType_ = const_cast<char *>(p.type.c_str());
            payloads[k].push_back(pl);
        }
        r.__sizePayload = (int)payloads[k].size();
        r.ev__Payload_ = payloads[k].empty() ? nullptr : payloads[k].data();
    }
    ev__EventTable doc{};
    doc.dd__Version_ = &version;
    doc.__sizeEvent = (int)records.size();
    doc.ev__Event_ = records.empty() ? nullptr : records.data();
    send_root(soap, &doc, "ev:EventTable", soap_serialize_ev__EventTable, soap_put_ev__EventTable);
}

std::vector<Payload> payloads_of(int bit, const char *text)
{
    switch (bit) {
    case DAVU_EVENT_SCAN:
        return {{text ? text : "", "wus:WalkupScanToCompDestination"},
                {"/WalkupScanToComp/WalkupScanToCompEvent", "wus:WalkupScanToCompEvent"}};
    case DAVU_EVENT_ALERT_TABLE:
        return {{"/DevMgmt/ProductStatusDyn.xml", "davu:zqDavuProductStatusDyn"}};
    default:
        return {};
    }
}

// Whether an event is selected by the filter (step by step through the table: once one is
// selected, all later ones are).
std::vector<const Event *> select(const Table &t, const DavuEventFilter *filter)
{
    std::vector<const Event *> chosen;
    const uint32_t flags = filter ? filter->flags : 0;
    if (flags & ~(DAVU_EVENT_FILTER_SEQUENCE | DAVU_EVENT_FILTER_CATEGORY))
        return chosen;
    long after = 0;
    if (flags & DAVU_EVENT_FILTER_SEQUENCE) {
        char sequence[sizeof filter->sequence + 1] = {};
        std::memcpy(sequence, filter->sequence, sizeof filter->sequence);
        const std::string s = sequence;
        after = stamp_number(s);
        // A stamp of another power cycle is older than everything numbered in this one: the
        // number alone would hide every event after a reboot.
        size_t dash = s.find('-');
        if (dash != std::string::npos && std::strtol(s.c_str(), nullptr, 10) != g_PowerCycle.load())
            after = -1;
    }
    int code = -2;  // matches no event
    if (flags & DAVU_EVENT_FILTER_CATEGORY) {
        char name[sizeof filter->category + 1] = {};
        std::memcpy(name, filter->category, sizeof filter->category);
        for (const Category &c : categories)
            if (!std::strcmp(c.name, name))
                code = c.code;
        if (code == -2)
            std::printf("%s:%d: error,not support event:%s !\n", __func__, __LINE__, name);
    }
    bool sequence_mark = false, category_mark = false, selecting = false;
    for (const Event &e : t.events) {
        sequence_mark = sequence_mark || stamp_number(e.stamp) > after;
        category_mark = category_mark || e.code == code;
        bool pick = false;
        switch (flags) {
        case 0:
            pick = true;
            break;
        case DAVU_EVENT_FILTER_SEQUENCE:
            pick = sequence_mark;
            break;
        case DAVU_EVENT_FILTER_CATEGORY:
            pick = category_mark;
            break;
        default:
            pick = sequence_mark && category_mark;
        }
        selecting = selecting || pick;
        if (selecting)
            chosen.push_back(&e);
    }
    return chosen;
}

}  // namespace
}  // namespace kez::davu

using namespace kez::davu;

extern "C" {

int DAVU_GetEventManifest(char **out, int *length)
{
    return copy_static_document(service, "EventMgmtManifest.xml", out, length);
}

int DAVU_GetEventCapabilities(char **out, int *length)
{
    return copy_static_document(service, "EventCapabilities", out, length);
}

int DAVU_GetEventSubscriptionList(char **out, int *length)
{
    return copy_static_document(service, "SubscriptionList", out, length);
}

int DAVU_SetEventTable(int event_bit, const char *text)
{
    const Category *category = nullptr;
    for (const Category &c : categories)
        if (c.bit == event_bit)
            category = &c;
    if (!category) {
        std::printf("%s:%d:%d event not support !\n", __func__, __LINE__, event_bit);
        return 0;
    }
    ServiceLock lock(service);
    if (!lock.held())
        return -1;
    Table t;
    bool present = false;
    if (load(&t, &present) != 0) {
        std::printf("%s: the event table cannot be read; left as it is\n", __func__);
        return -1;
    }
    const long number = last_number(t) + 1;
    g_EventCount = (int)number;
    Event fresh;
    bool found = false;
    for (auto it = t.events.begin(); it != t.events.end(); ++it) {
        if (it->code != category->code)
            continue;
        fresh = std::move(*it);
        t.events.erase(it);
        found = true;
        break;
    }
    if (!found) {
        fresh.code = category->code;
        fresh.payloads = payloads_of(event_bit, text);
    } else if (event_bit == DAVU_EVENT_SCAN && !fresh.payloads.empty()) {
        fresh.payloads[0].uri = text ? text : "";
    }
    fresh.stamp = stamp_text(number);
    t.events.push_back(std::move(fresh));
    if (!t.has_version) {
        t.revision = "2.5";
        t.date = "2014-07-29";
    }
    std::vector<const Event *> all;
    for (const Event &e : t.events)
        all.push_back(&e);
    return replace_document(ticket_path(service, "EventTable.xml"), MODE_DAVU_LENIENT,
                            [&](struct soap *soap) { put_table(soap, t, all); });
}

int DAVU_GetEventTable(const DavuEventFilter *filter, char **out, int *length, char *stamp)
{
    if (!out || !length)
        return -1;
    *out = nullptr;
    *length = 0;
    ServiceLock lock(service);
    if (!lock.held())
        return -1;
    Table t;
    bool present = false;
    const int rc = load(&t, &present);
    const long n = rc == 0 ? last_number(t) : 0;
    if (stamp)
        std::snprintf(stamp, 32, "%d-%ld", g_PowerCycle.load(), n);
    if (rc != 0)
        return -1;
    g_EventCount = (int)n;
    const std::vector<const Event *> chosen = select(t, filter);
    if (chosen.empty())
        return 0;
    return write_document(ticket_path(service, "GetEventTable.xml"), MODE_DAVU_LENIENT, 0600,
                          [&](struct soap *soap) { put_table(soap, t, chosen); }, out, length);
}

}  // extern "C"
