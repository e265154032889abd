// The time service documents and PUTs over the device program's time parameter record.
#include "time_service.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "davuH.h"
#include "document_file.hpp"
#include "parameter_record.hpp"
#include "platform/kvcc/kvcc.h"
#include "product_documents.hpp"

#ifndef KEZ_SNTP_SYNCNOW_SERVER
#error "KEZ_SNTP_SYNCNOW_SERVER, the server address of the sync-now document, is set by CMake"
#endif

extern "C" const int SupportTZList[108] = {
    133, 132, 130, 129, 127, 128, 123, 124, 126, 118, 119, 120, 122, 114, 115, 116, 117, 106,
    107, 108, 109, 110, 111, 112, 105, 97,  98,  99,  101, 102, 103, 96,  94,  95,  0,   1,
    2,   3,   4,   5,   6,   7,   8,   10,  12,  13,  14,  15,  16,  18,  19,  20,  21,  23,
    24,  25,  26,  27,  29,  30,  31,  32,  34,  35,  36,  38,  40,  41,  42,  43,  44,  45,
    46,  47,  48,  49,  50,  51,  53,  56,  57,  58,  59,  60,  61,  64,  65,  66,  67,  69,
    70,  71,  72,  73,  74,  75,  76,  77,  79,  82,  83,  84,  86,  87,  89,  91,  92,  93};

extern "C" void FormratTZStr(char *buffer, int minutes)
{
    const long m = minutes;
    const long a = m < 0 ? -m : m;
    std::snprintf(buffer, 16, "%c%02ld:%02ld", m < 1 ? '-' : '+', a / 60, a % 60);
}

namespace {

using namespace kez::davu;

constexpr int kHttpBadRequest = 400;
constexpr int kHttpInternalError = 500;
// Bodies are read strictly, with UTF-8 texts, namespaces ignored.
constexpr int kTimeBodyMode = MODE_IO_STRICT | 0x20000000;
constexpr int kEnabled = 0, kDisabled = 1;

// The time record's fields.
namespace at {
constexpr size_t kZones = 4, kZoneEntry = 28;
constexpr size_t kZoneOffset = 8, kZoneDst = 12, kZoneDstStart = 20, kZoneDstEnd = 24;
constexpr size_t kSntpEnabled = 3028, kSyncState = 3032;
constexpr size_t kLastServer = 3036, kLastServerField = 132;
constexpr size_t kLastSyncTime = 3168;
constexpr size_t kAction = 3212, kPort = 3216, kLease = 3220, kUnit = 3224;
constexpr size_t kServer = 3228, kServerField = 136;
constexpr size_t kDefaultPort = 3364, kDefaultLease = 3368, kDefaultUnit = 3372;
constexpr size_t kDefaultServer = 3376, kDefaultServerField = 176;
constexpr size_t kZoneCode = 3556, kOffset = 3560, kDstInUse = 3564, kDstOffset = 3568;
constexpr size_t kDstStart = 3572, kDstEnd = 3576;
}  // namespace at

const char kService[] = "timeservice";

ParameterRecord time_record()
{
    return ParameterRecord(KVCC_PARAM_TIME, KVCC_PARAM_TIME_SIZE);
}

// "%Y-%m-%dT%H:%M:%S" of a broken-down time and the suffix of an offset. Spelled out rather
// than "%X", whose text follows the host's locale.
std::string time_stamp(const struct tm &t, int offset_minutes)
{
    char when[64] = "";
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &t);
    char zone[16];
    FormratTZStr(zone, offset_minutes);
    return std::string(when) + zone;
}

// A daylight-saving boundary of four bytes: day count, weekday, month, hour.
ts__DstBoundary boundary(const ParameterRecord &r, size_t offset)
{
    ts__DstBoundary b{};
    b.dd__DayCount = (unsigned short)r.byte(offset);
    b.ts__Day = r.byte(offset + 1);
    b.ts__Month = r.byte(offset + 2);
    b.ts__Hours = (unsigned short)r.byte(offset + 3);
    return b;
}

void store_boundary(ParameterRecord &r, size_t offset, const ts__DstBoundary &b)
{
    r.set_byte(offset, b.dd__DayCount & 0xFF);
    r.set_byte(offset + 1, b.ts__Day);
    r.set_byte(offset + 2, b.ts__Month);
    r.set_byte(offset + 3, b.ts__Hours);
}

// The display name of a zone: the text of its dd:TimeZoneName code. The record's own name
// references point into the device program's memory and are never followed.
std::string zone_name(struct soap *soap, int code)
{
    const char *s = soap_dd__TimeZoneName2s(soap, code);
    return s ? s : "";
}

char *text(const std::string &s)
{
    return const_cast<char *>(s.c_str());
}

int write_time_document(const char *file, const std::function<void(struct soap *)> &write, char **out, int *length)
{
    return write_document(ticket_path(kService, file), MODE_IO_STRICT, 0600, write, out, length);
}

// The SNTP document of a read record.
void send_sntp(struct soap *soap, const ParameterRecord &r)
{
    int state = r.number(at::kSntpEnabled) == 1 ? kEnabled : kDisabled;
    int sync_state = r.number(at::kSyncState);
    struct tm last{};
    last.tm_sec = r.number(at::kLastSyncTime);
    last.tm_min = r.number(at::kLastSyncTime + 4);
    last.tm_hour = r.number(at::kLastSyncTime + 8);
    last.tm_mday = r.number(at::kLastSyncTime + 12);
    last.tm_mon = r.number(at::kLastSyncTime + 16);
    last.tm_year = r.number(at::kLastSyncTime + 20);
    last.tm_wday = r.number(at::kLastSyncTime + 24);
    last.tm_yday = r.number(at::kLastSyncTime + 28);
    last.tm_isdst = r.number(at::kLastSyncTime + 32);
    const std::string last_time = time_stamp(last, r.number(at::kOffset));
    const std::string last_server = r.text(at::kLastServer, at::kLastServerField);
    const std::string server = r.text(at::kServer, at::kServerField);
    int action = r.number(at::kAction);
    unsigned short port = (unsigned short)r.number(at::kPort);
    int lease = r.number(at::kLease), unit = r.number(at::kUnit);
    ts__SyncStatus status{};
    status.ts__SyncState_ = &sync_state;
    status.ts__LastSyncTime = text(last_time);
    status.ts__LastSyncServerAddress = text(last_server);
    ts__SyncInterval interval{};
    interval.ts__LeaseTime = &lease;
    interval.ts__TimeUnits = &unit;
    ts__SyncSetting setting{};
    setting.ts__ActionType_ = &action;
    setting.ts__ServerAddress = text(server);
    setting.ts__ServerPort = &port;
    setting.ts__SyncInterval_ = &interval;
    ts__SNTPSync doc{};
    doc.ts__State = &state;
    doc.ts__SyncStatus_ = &status;
    doc.ts__SyncSetting_ = &setting;
    send_root(soap, &doc, "ts:SNTPSync", soap_serialize_ts__SNTPSync, soap_put_ts__SNTPSync);
}

// The defaults document (ts:SyncSetting without an action) of a read record.
int defaults_document(const char *file, char **out, int *length)
{
    ParameterRecord r = time_record();
    if (!r.read())
        return -1;
    return write_time_document(file, [&](struct soap *soap) {
        const std::string server = r.text(at::kDefaultServer, at::kDefaultServerField);
        unsigned short port = (unsigned short)r.number(at::kDefaultPort);
        int lease = r.number(at::kDefaultLease), unit = r.number(at::kDefaultUnit);
        ts__SyncInterval interval{};
        interval.ts__LeaseTime = &lease;
        interval.ts__TimeUnits = &unit;
        ts__SyncSetting doc{};
        doc.ts__ServerAddress = text(server);
        doc.ts__ServerPort = &port;
        doc.ts__SyncInterval_ = &interval;
        send_root(soap, &doc, "ts:SyncSetting", soap_serialize_ts__SyncSetting, soap_put_ts__SyncSetting);
    }, out, length);
}

// Sends a whole time record under the lock that serialises parameter-record writes.
int send_time_record(const ParameterRecord &r, const char *what)
{
    std::lock_guard<std::mutex> g(parameter_record_lock());
    if (!r.write()) {
        std::printf("%s: time record write failed\n", what);
        return kHttpInternalError;
    }
    return 0;
}

// A time PUT: reads the body, lets fill() set the record's members from it (0, or 400 for a text
// that does not fit: nothing is sent then) and sends the record.
template <class Get, class Fill>
int put_time_record(const char *body, const char *what, Get get, Fill fill)
{
    if (!body)
        return -1;
    auto doc = read_document(kTimeBodyMode, body, std::strlen(body), get);
    if (!doc.ok()) {
        std::printf("%s: body not read, error %d\n", what, doc.error);
        return kHttpBadRequest;
    }
    // Only the body's members are set: the rest of the record stays zero.
    ParameterRecord r = time_record();
    const int rc = fill(*doc.record, r);
    return rc != 0 ? rc : send_time_record(r, what);
}

}  // namespace

extern "C" {

int DAVU_GetTimeServiceManifest(char **out, int *length)
{
    return copy_static_document(kService, "TimeServiceManifest.xml", out, length);
}

int DAVU_GetTimeServiceCap(char **out, int *length)
{
    return copy_static_document(kService, "TimeServiceCap.xml", out, length);
}

int TimeService_SupportedTimeZones_get(char **out, int *length)
{
    ParameterRecord r = time_record();
    if (!r.read())
        return -1;
    std::printf("%s: the record counts %d zones\n", __func__, r.number(0));
    return write_time_document("SupportedTimeZones.xml", [&](struct soap *soap) {
        // The list is the supported codes', whatever the record's count says.
        constexpr int n = 108;
        std::vector<std::string> names(n);
        std::vector<int> codes(n), offsets(n), states(n);
        std::vector<ts__DstBoundary> starts(n), ends(n);
        std::vector<ts__DstSettings> dst(n);
        std::vector<ts__TimeZoneInformation> zones(n);
        for (int k = 0; k < n; ++k) {
            const size_t e = at::kZones + at::kZoneEntry * size_t(k);
            codes[k] = SupportTZList[k];
            names[k] = zone_name(soap, codes[k]);
            offsets[k] = r.number(e + at::kZoneOffset);
            states[k] = r.number(e + at::kZoneDst) == 1 ? kEnabled : kDisabled;
            starts[k] = boundary(r, e + at::kZoneDstStart);
            ends[k] = boundary(r, e + at::kZoneDstEnd);
            dst[k].ts__State = &states[k];
            dst[k].ts__DstStart = &starts[k];
            dst[k].ts__DstEnd = &ends[k];
            zones[k].ts__TimeZoneName = &codes[k];
            zones[k].ts__Name = text(names[k]);
            zones[k].dd__OffsetMinutes = &offsets[k];
            zones[k].ts__DstSettings_ = &dst[k];
        }
        ts__SupportedTimeZones doc{};
        doc.__sizeTimeZoneInformation = n;
        doc.ts__TimeZoneInformation_ = zones.data();
        send_root(soap, &doc, "ts:SupportedTimeZones", soap_serialize_ts__SupportedTimeZones,
                  soap_put_ts__SupportedTimeZones);
    }, out, length);
}

int DAVU_GetTimeServiceSupportedTimeZones(char **out, int *length)
{
    return TimeService_SupportedTimeZones_get(out, length);
}

int TimeService_RTCSetting_customDST_get(char **out, int *length)
{
    ParameterRecord r = time_record();
    if (!r.read())
        return -1;
    return write_time_document("RTC_Setting.xml", [&](struct soap *soap) {
        const time_t now = std::time(nullptr);
        struct tm local{};
        localtime_r(&now, &local);
        const std::string stamp = time_stamp(local, r.number(at::kOffset));
        int code = r.number(at::kZoneCode);
        const std::string name = zone_name(soap, code);
        int offset = r.number(at::kOffset), dst_offset = r.number(at::kDstOffset);
        int state = r.number(at::kDstInUse) == 1 ? kEnabled : kDisabled;
        ts__DstBoundary start = boundary(r, at::kDstStart), end = boundary(r, at::kDstEnd);
        ts__DstSettings dst{};
        dst.ts__State = &state;
        dst.ts__DstStart = &start;
        dst.ts__DstEnd = &end;
        dst.dd__DstOffsetMinutes = &dst_offset;
        ts__TimeZoneInformation zone{};
        zone.ts__TimeZoneName = &code;
        zone.ts__Name = text(name);
        zone.dd__OffsetMinutes = &offset;
        zone.ts__DstSettings_ = &dst;
        ts__RTCSetting doc{};
        doc.ts__TimeStamp = text(stamp);
        doc.ts__CurrentTimeZone = &zone;
        send_root(soap, &doc, "ts:RTCSetting", soap_serialize_ts__RTCSetting, soap_put_ts__RTCSetting);
    }, out, length);
}

int DAVU_GetTimeServiceRTCSetting(char **out, int *length)
{
    return TimeService_RTCSetting_customDST_get(out, length);
}

int TimeService_RTCSetting_put(const char *body)
{
    auto get = [](struct soap *soap) { return soap_get_ts__RTCSetting(soap, nullptr, nullptr, nullptr); };
    return put_time_record(body, __func__, get, [](const ts__RTCSetting &rec, ParameterRecord &r) {
        // The time stamp and the zone's name are not kept.
        if (const ts__TimeZoneInformation *zone = rec.ts__CurrentTimeZone) {
            if (zone->ts__TimeZoneName)
                r.set_number(at::kZoneCode, *zone->ts__TimeZoneName);
            if (zone->dd__OffsetMinutes)
                r.set_number(at::kOffset, *zone->dd__OffsetMinutes);
            if (const ts__DstSettings *dst = zone->ts__DstSettings_) {
                r.set_number(at::kDstInUse, dst->ts__State && *dst->ts__State == kEnabled ? 1 : 0);
                if (dst->ts__DstStart)
                    store_boundary(r, at::kDstStart, *dst->ts__DstStart);
                if (dst->ts__DstEnd)
                    store_boundary(r, at::kDstEnd, *dst->ts__DstEnd);
            }
        }
        return 0;
    });
}

int DAVU_PutTimeServiceRTCSetting(const char *body)
{
    return TimeService_RTCSetting_put(body);
}

int TimeService_SNTPSync_config_get(char **out, int *length)
{
    ParameterRecord r = time_record();
    if (!r.read())
        return -1;
    return write_time_document("SNTPSync_config.xml", [&](struct soap *soap) { send_sntp(soap, r); }, out, length);
}

int DAVU_GetTimeServiceSNTPSync(char **out, int *length)
{
    return TimeService_SNTPSync_config_get(out, length);
}

int TimeService_SNTPSync_put(const char *body)
{
    auto get = [](struct soap *soap) { return soap_get_ts__SNTPSync(soap, nullptr, nullptr, nullptr); };
    return put_time_record(body, __func__, get, [](const ts__SNTPSync &sync, ParameterRecord &r) {
        const ts__SNTPSync *rec = &sync;
        r.set_number(at::kSntpEnabled, rec->ts__State && *rec->ts__State == kEnabled ? 1 : 0);
        if (const ts__SyncStatus *status = rec->ts__SyncStatus_) {
            if (status->ts__SyncState_)
                r.set_number(at::kSyncState, *status->ts__SyncState_);
            if (status->ts__LastSyncServerAddress &&
                !r.set_text(at::kLastServer, at::kLastServerField, status->ts__LastSyncServerAddress)) {
                std::printf("SNTPSync: LastSyncServerAddress too long\n");
                return kHttpBadRequest;
            }
        }
        if (const ts__SyncSetting *setting = rec->ts__SyncSetting_) {
            if (setting->ts__ActionType_)
                r.set_number(at::kAction, *setting->ts__ActionType_);
            if (setting->ts__ServerAddress && !r.set_text(at::kServer, at::kServerField, setting->ts__ServerAddress)) {
                std::printf("SNTPSync: ServerAddress too long\n");
                return kHttpBadRequest;
            }
            if (setting->ts__ServerPort)
                r.set_number(at::kPort, *setting->ts__ServerPort);
            if (const ts__SyncInterval *interval = setting->ts__SyncInterval_) {
                if (interval->ts__LeaseTime)
                    r.set_number(at::kLease, *interval->ts__LeaseTime);
                if (interval->ts__TimeUnits)
                    r.set_number(at::kUnit, *interval->ts__TimeUnits);
            }
        }
        return 0;
    });
}

int DAVU_PutTimeServiceSNTPSync(const char *body)
{
    return TimeService_SNTPSync_put(body);
}

int TimeService_SNTPSync_default_get(char **out, int *length)
{
    return defaults_document("SNTPSync_Defaults.xml", out, length);
}

int DAVU_GetTimeServiceSNTPDefaults(char **out, int *length)
{
    return TimeService_SNTPSync_default_get(out, length);
}

int TimeService_SNTPSync_useDefaults_get(char **out, int *length)
{
    return defaults_document("tsConfig.xml", out, length);
}

int TimeService_SNTPSync_syncNow_get(char **out, int *length)
{
    return write_time_document("SNTPSync_syncnow.xml", [](struct soap *soap) {
        int state = kEnabled, failed = 3, sync_now = 2;
        unsigned short port = 9002;
        ts__SyncStatus status{};
        status.ts__SyncState_ = &failed;
        status.ts__LastSyncTime = const_cast<char *>("2014-08-18T12:45:36-00:00");
        ts__SyncSetting setting{};
        setting.ts__ActionType_ = &sync_now;
        setting.ts__ServerAddress = const_cast<char *>(KEZ_SNTP_SYNCNOW_SERVER);
        setting.ts__ServerPort = &port;
        ts__SNTPSync doc{};
        doc.ts__State = &state;
        doc.ts__SyncStatus_ = &status;
        doc.ts__SyncSetting_ = &setting;
        send_root(soap, &doc, "ts:SNTPSync", soap_serialize_ts__SNTPSync, soap_put_ts__SNTPSync);
    }, out, length);
}

int TimeService_SNTPSync_DiscoveryStatus_get(char **out, int *length)
{
    ParameterRecord r = time_record();
    if (!r.read())
        return -1;
    return write_time_document("SNTPSync_DiscoveryStatus.xml", [&](struct soap *soap) {
        int state = r.number(at::kSntpEnabled) == 1 ? kEnabled : kDisabled;
        int idle = 0, succeeded = 2;
        ts__SyncStatus status{};
        status.ts__SyncState_ = &idle;
        ts__SNTPSync doc{};
        doc.ts__State = &state;
        doc.ts__SyncStatus_ = &status;
        doc.ts__DiscoveryStatus = &succeeded;
        send_root(soap, &doc, "ts:SNTPSync", soap_serialize_ts__SNTPSync, soap_put_ts__SNTPSync);
    }, out, length);
}

}  // extern "C"
