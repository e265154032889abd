// The DAVU resources of the web server: one row per named export of the handler library, the
// prefix rows of the static documents, the adapters of the DAVU calling conventions, and which
// requests need the administrator.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "admin_realm.h"
#include "common/paths.hpp"
#include "davu/send_services.h"
#include "davu/walkup_scan.h"
#include "routes.hpp"

namespace kez::web {

namespace {

// An adapter's profile: int export(adapter, profile id or "", [body | document, length]); the
// Wi-Fi networks an adapter sees take the SSID in the profile id's place.
Response get_davu_profile(const HandlerLibrary &library, const Route &route, const Request &request);
Response put_davu_profile(const HandlerLibrary &library, const Route &route, const Request &request);
// A WPS session: int export(adapter, body); 201 with the session's place, numbered here.
Response post_davu_session(const HandlerLibrary &library, const Route &route, const Request &request);
// The event table: the query's sequenceNumber=<stamp> and category=<name> set the filter; nothing
// selected -> 204; the current stamp in the ETag.
Response get_davu_event_table(const HandlerLibrary &library, const Route &route, const Request &request);
// Walk-up destinations, named by their resource URI (the request path; none for the list);
// POST: int export(body, char uuid[64], limit flag 1) -> 201 with the Location from the UUID.
Response get_walkup_destination(const HandlerLibrary &library, const Route &route, const Request &request);
Response post_walkup_destination(const HandlerLibrary &library, const Route &route, const Request &request);
Response delete_walkup_destination(const HandlerLibrary &library, const Route &route, const Request &request);
// A new SharePoint job: int export(body), then the job's Location from the UUID the library kept
// for this thread (DAVU_SP_GetPredefinedjobUUID) -> 201.
Response post_sharepoint_job(const HandlerLibrary &library, const Route &route, const Request &request);
// A clone of the job the '*' names: int export(body, id, char new_id[64]) -> 201 with the
// Location of the copy beside it; 200 when the export made no copy (send-to-USB jobs are fixed).
Response post_davu_clone(const HandlerLibrary &library, const Route &route, const Request &request);
// A command on the item the '*' names, without a body: int export(id).
Response post_davu_command(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(id, unused, char **document, int *length).
Response get_sharepoint_test_result(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(const DavuBodyReference *): the body reached through a reference.
Response put_davu_body_reference(const HandlerLibrary &library, const Route &route, const Request &request);

// Each row holds the method, the path pattern, the export's name, the adapter that calls it, and
// whether reading it needs the administrator. The adapter casts the export to a fixed signature
// that nothing checks, so a row must pair an export with the adapter of its exact calling
// convention. For get_davu_document, put_davu_body and delete_davu_item the number of '*' in the
// pattern also picks the signature: adding or dropping one changes the arguments the export is
// called with.
const Route named_routes[] = {
    {"GET", "/DevMgmt/DiscoveryTree.xml", "DAVU_GetDiscoveryTree", get_davu_document, false},
    {"GET", "/DevMgmt/SecurityDyn.xml", "DAVU_GetSecurityDyn", get_davu_static, false},
    {"GET", "/DevMgmt/SecurityCap.xml", "DAVU_GetSecurityCap", get_davu_static, false},
    {"GET", "/DevMgmt/NetAppsDyn.xml", "DAVU_GetNetAppsDyn", get_davu_document, false},
    {"PUT", "/DevMgmt/NetAppsDyn.xml", "DAVU_PutNetAppsDyn", put_davu_body, false},
    {"GET", "/DevMgmt/NetAppsCap.xml", "DAVU_GetNetAppsCap", get_davu_static, false},
    {"GET", "/DevMgmt/NetAppsSecureDyn.xml", "DAVU_GetNetAppsSecureDyn", get_davu_document, false},
    {"PUT", "/DevMgmt/NetAppsSecureDyn.xml", "DAVU_PutNetAppsSecureDyn", put_davu_body, false},
    {"GET", "/DevMgmt/NetAppsSecureCap.xml", "DAVU_GetNetAppsSecureCap", get_davu_static, false},
    {"GET", "/DevMgmt/NetAppsSecureManifest.xml", "DAVU_GetNetAppsSecureManifest", get_davu_static, false},
    {"GET", "/TimeService/TimeServiceManifest.xml", "DAVU_GetTimeServiceManifest", get_davu_static, false},
    {"GET", "/TimeService/TimeServiceCap.xml", "DAVU_GetTimeServiceCap", get_davu_static, false},
    {"GET", "/TimeService/SupportedTimeZones", "DAVU_GetTimeServiceSupportedTimeZones", get_davu_document, false},
    {"GET", "/TimeService/RTCSetting", "DAVU_GetTimeServiceRTCSetting", get_davu_document, false},
    {"PUT", "/TimeService/RTCSetting", "DAVU_PutTimeServiceRTCSetting", put_davu_body, false},
    {"GET", "/TimeService/SNTPSync", "DAVU_GetTimeServiceSNTPSync", get_davu_document, false},
    {"PUT", "/TimeService/SNTPSync", "DAVU_PutTimeServiceSNTPSync", put_davu_body, false},
    {"GET", "/TimeService/SNTPSync/Defaults", "DAVU_GetTimeServiceSNTPDefaults", get_davu_document, false},
    {"GET", "/DevMgmt/ProductConfigDyn.xml", "DAVU_GetProductConfigDyn", get_davu_document, false},
    {"PUT", "/DevMgmt/ProductConfigDyn.xml", "DAVU_PutProductConfigDyn", put_davu_body_handle, false},
    {"GET", "/DevMgmt/ProductConfigCap.xml", "DAVU_GetProductConfigCap", get_davu_static, false},
    {"GET", "/DevMgmt/ProductStatusDyn.xml", "DAVU_GetProductStatDyn", get_davu_document, false},
    {"PUT", "/DevMgmt/ProductStatusDyn.xml", "DAVU_PutProductStatDyn", put_davu_body_handle, false},
    {"GET", "/DevMgmt/ProductStatusCap.xml", "DAVU_GetProductStatCap", get_davu_static, false},
    {"GET", "/DevMgmt/ProductUsageDyn.xml", "DAVU_GetProductUsageDyn", get_davu_document, false},
    {"GET", "/DevMgmt/ProductUsageCap.xml", "DAVU_GetProductUsageCap", get_davu_static, false},
    {"GET", "/DevMgmt/ProductServiceDyn.xml", "DAVU_GetProductServiceDyn", get_davu_document, false},
    {"PUT", "/DevMgmt/ProductServiceDyn.xml", "DAVU_PutProductServiceDyn", put_davu_body_handle, false},
    {"GET", "/DevMgmt/ProductServiceCap.xml", "DAVU_GetProductServiceCap", get_davu_static, false},
    {"GET", "/Jobs/JobList", "DAVU_GetJobList", get_davu_document, false},
    {"GET", "/Jobs/JobsManifest.xml", "DAVU_GetJobsManifest", get_davu_static, false},
    {"GET", "/Jobs/JobList/*", "DAVU_Get_JobXMLById", get_davu_document, false},
    // The job the body's j:JobUrl names is updated.
    {"PUT", "/Jobs/JobList/", "DAVU_Put_SpecificJobXML", put_davu_body, false},
    {"GET", "/IoMgmt/IoMgmtManifest.xml", "DAVU_GetIoMgmtManifest", get_davu_static, false},
    {"GET", "/IoMgmt/IoConfig.xml", "DAVU_GetIoConfig", get_davu_document, false},
    {"PUT", "/IoMgmt/IoConfig.xml", "DAVU_PutIoConfig", put_davu_body_handle, false},
    {"GET", "/IoMgmt/Adapters", "DAVU_GetIoMgmtAdapters", get_davu_document, false},
    {"PUT", "/IoMgmt/Adapters/*", "DAVU_PutIoMgmtAdaptersItem", put_davu_body, false},
    {"GET", "/IoMgmt/Adapters/*/Profiles", "DAVU_GetIoMgmtAdaptersProfiles", get_davu_profile, false},
    {"GET", "/IoMgmt/Adapters/*/Profiles/*", "DAVU_GetIoMgmtAdaptersProfiles", get_davu_profile, false},
    {"PUT", "/IoMgmt/Adapters/*/Profiles", "DAVU_PutIoMgmtAdaptersProfiles", put_davu_profile, false},
    {"PUT", "/IoMgmt/Adapters/*/Profiles/*", "DAVU_PutIoMgmtAdaptersProfiles", put_davu_profile, false},
    {"GET", "/IoMgmt/IoMgmtCap.xml", "DAVU_GetIoMgmtCap", get_davu_document, false},
    {"GET", "/IoMgmt/Adapters/*/NetworkStats", "DAVU_GetIoMgmtAdaptersNetworkStats", get_davu_document, false},
    {"GET", "/IoMgmt/Adapters/*/Protocols", "DAVU_GetIoMgmtAdaptersProtocols", get_davu_document, false},
    {"GET", "/IoMgmt/Adapters/*/WifiNetworks", "DAVU_GetIoMgmtAdaptersWifiNetworks", get_davu_profile, false},
    {"GET", "/IoMgmt/Adapters/*/WifiNetworks/SSID=*", "DAVU_GetIoMgmtAdaptersWifiNetworks", get_davu_profile, false},
    {"GET", "/IoMgmt/Adapters/*/ClientList", "DAVU_GetIoMgmtClientList", get_davu_document, false},
    {"GET", "/IoMgmt/Adapters/*/VsaCodes.xml", "DAVU_GetIoMgmtVsaCodes", get_davu_document, false},
    {"POST", "/IoMgmt/Adapters/*/WPS/PinSessions", "DAVU_PostIoMgmtAdaptersPinSession", post_davu_session, false},
    {"GET", "/IoMgmt/Adapters/*/WPS/PinSessions/*", "DAVU_GetIoMgmtAdaptersPinSession", get_davu_document, false},
    {"DELETE", "/IoMgmt/Adapters/*/WPS/PinSessions/*", "DAVU_DeleteIoMgmtAdaptersPinSession", delete_davu_item,
     false},
    {"POST", "/IoMgmt/Adapters/*/WPS/PushButtonSessions", "DAVU_PostIoMgmtAdaptersPushButton", post_davu_session,
     false},
    {"GET", "/IoMgmt/Adapters/*/WPS/PushButtonSessions/*", "DAVU_GetIoMgmtAdaptersPushButton", get_davu_document,
     false},
    {"DELETE", "/IoMgmt/Adapters/*/WPS/PushButtonSessions/*", "DAVU_DeleteIoMgmtAdaptersPushButton",
     delete_davu_item, false},
    // The device's WPS PIN, shown to be typed at the access point.
    {"GET", "/IoMgmt/Adapters/*/WPS/Pin", "DAVU_GetIoMgmtAdaptersWPSPIN", get_davu_document, true},
    {"GET", "/EventMgmt/EventTable", "DAVU_GetEventTable", get_davu_event_table, false},
    {"GET", "/WalkupScanToComp/WalkupScanToCompManifest.xml", "DAVU_GetWalkupScanManifest", get_davu_static, false},
    {"GET", "/WalkupScanToComp/WalkupScanToCompEvent", "DAVU_GetWalkupScanEvent", get_davu_static, false},
    {"GET", "/WalkupScanToComp/WalkupScanToCompDestinations", "DAVU_GetWalkupScanDestination",
     get_walkup_destination, false},
    {"POST", "/WalkupScanToComp/WalkupScanToCompDestinations", "DAVU_CreateWalkupScanDestination",
     post_walkup_destination, false},
    {"GET", "/WalkupScanToComp/WalkupScanToCompDestinations/*", "DAVU_GetWalkupScanDestination",
     get_walkup_destination, false},
    {"DELETE", "/WalkupScanToComp/WalkupScanToCompDestinations/*", "DAVU_DeleteWalkupScanDestination",
     delete_walkup_destination, false},
    {"GET", "/DevMgmt/SharePoint/SharePointServiceManifest.xml", "DAVU_GetSharePointManifest", get_davu_static,
     false},
    {"GET", "/DevMgmt/SharePoint/SharePointServiceCap.xml", "DAVU_GetSharePointCap", get_davu_static, false},
    {"GET", "/DevMgmt/SharePoint/SharePointService.xml", "DAVU_GetSharePointDyn", get_davu_document, false},
    {"PUT", "/DevMgmt/SharePoint/SharePointService.xml", "DAVU_PutSharePointDyn", put_davu_body, false},
    {"GET", "/DevMgmt/SharePoint/PredefinedJobs", "DAVU_GetSharePointPredefinedjobs", get_davu_document, false},
    {"POST", "/DevMgmt/SharePoint/PredefinedJobs", "DAVU_PostSharePointDynPredefinedjobs", post_sharepoint_job,
     false},
    {"GET", "/DevMgmt/SharePoint/PredefinedJobs/*", "DAVU_GetSharePointPredefinedJobs_id", get_davu_document, false},
    {"PUT", "/DevMgmt/SharePoint/PredefinedJobs/*", "DAVU_PutSharePointPredefinedJobs_id", put_davu_body, false},
    {"DELETE", "/DevMgmt/SharePoint/PredefinedJobs/*", "DAVU_DeleteSharePointPredefinedJobs_id", delete_davu_item,
     false},
    {"POST", "/DevMgmt/SharePoint/PredefinedJobs/*/Clone", "DAVU_CloneSharePointPredefinedJobs_id",
     post_davu_clone, false},
    {"POST", "/DevMgmt/SharePoint/PredefinedJobs/*/test", "DAVU_PostTestSharePointPredefinedJobs_id",
     post_davu_command, false},
    {"GET", "/DevMgmt/SharePoint/PredefinedJobs/*/test-result", "DAVU_GetTestResultSharePointPredefinedJobs_id",
     get_sharepoint_test_result, false},
    {"GET", "/DevMgmt/SendUSB/SendUSBServiceManifest.xml", "DAVU_GetSendUSBServiceManifest", get_davu_static, false},
    {"GET", "/DevMgmt/SendUSB/SendUSBServiceCap.xml", "DAVU_GetSendUSBServiceCap", get_davu_static, false},
    {"GET", "/DevMgmt/SendUSB/SendUSBServiceDyn.xml", "DAVU_GetSendUSBServiceDyn", get_davu_document, false},
    {"PUT", "/DevMgmt/SendUSB/SendUSBServiceDyn.xml", "DAVU_PutSendUSBServiceDyn", put_davu_body_reference, false},
    {"GET", "/DevMgmt/SendUSB/PredefinedJobs", "DAVU_GetSendUSBServicePredefinedJobs", get_davu_document, false},
    {"POST", "/DevMgmt/SendUSB/PredefinedJobs", "DAVU_PostSendUSBServicePredefinedJobs", post_davu_created, false},
    {"GET", "/DevMgmt/SendUSB/PredefinedJobs/*", "DAVU_GetSendUSBServicePredefinedJobs_id", get_davu_document, false},
    {"PUT", "/DevMgmt/SendUSB/PredefinedJobs/*", "DAVU_PutSendUSBServicePredefinedJobs_id", put_davu_body, false},
    {"DELETE", "/DevMgmt/SendUSB/PredefinedJobs/*", "DAVU_DeleteSendUSBServicePredefinedJobs_id", delete_davu_item,
     false},
    {"POST", "/DevMgmt/SendUSB/PredefinedJobs/*/Clone", "DAVU_ClonedSendUSBServicePredefinedJobs_id",
     post_davu_clone, false},
};

// Static documents of each service, by the templates' names below the prefix.
const Route static_routes[] = {
    {"GET", "/DevMgmt/", "common_read_file_data", get_static_document, false},
    {"GET", "/EventMgmt/", "common_read_file_data", get_static_document, false},
    {"GET", "/IoMgmt/", "common_read_file_data", get_static_document, false},
    {"GET", "/WalkupScanToComp/", "common_read_file_data", get_static_document, false},
    {"GET", "/Jobs/", "common_read_file_data", get_static_document, false},
    {"GET", "/eSCL/", "common_read_file_data", get_static_document, false},
};

// The services whose writes change the device.
const char *const guarded_services[] = {"/DevMgmt/", "/IoMgmt/", "/TimeService/", "/Jobs/"};

Response text(int status, const char *message)
{
    return Response{status, "text/plain", message, ""};
}

// Exports answer with 0, an HTTP status or some other code, and this tells the last two apart. A
// 404 or 503 is passed on as it is, while -1 or 600 falls through to the caller's own fallback
// status.
bool is_http_status(int rc)
{
    return rc >= 100 && rc <= 599;
}

Response status_of(int rc)
{
    return text(rc, "");
}

// A GET export's result: its document, or what the result code says.
Response document_result(int rc, char *document, int length)
{
    // On this path the buffer is handed on to take_document and must not be freed here; every
    // other path keeps it and frees it below.
    if (rc == 0 && document)
        return take_document(0, document, length);
    // An export may fail after it has set the pointer, so the buffer is released before the code
    // is looked at. A null pointer is fine for free.
    std::free(document);
    // Success without a document means there is nothing at that place, so 0 with a null pointer
    // becomes 404 and not an empty 200.
    if (rc == 0)
        return text(404, "not found\n");
    if (is_http_status(rc))
        return status_of(rc);
    return text(500, "document failed\n");
}

// A body export's result.
Response body_result(int rc)
{
    // The result code alone decides the answer: 0 gives 200, 409 gives 409, and -1 gives 400,
    // because a failure without a status is put down to the body. Adapters that have no body to
    // blame must catch -1 before they call this.
    if (rc == 0)
        return text(200, "");
    if (is_http_status(rc))
        return status_of(rc);
    return text(400, "request refused\n");
}

// A body handed to an export as NUL-terminated text: one with a NUL inside would reach it cut.
bool whole_text(const Request &request)
{
    return request.body.find('\0') == std::string::npos;
}

// Looks the row's export up by name and gives it the signature Fn. The cast is unchecked, so a
// wrong Fn compiles and then calls with the wrong arguments. A name the library lacks must be
// tested for by the caller before the call.
template <class Fn>
Fn export_of(const HandlerLibrary &library, const Route &route)
{
    return reinterpret_cast<Fn>(library.symbol(route.symbol));
}

// Answers for an export that was not found, and also for a path whose argument count fits no
// signature of the adapter: both mean the table and the library do not agree, which is the
// server's fault and not the client's.
Response missing()
{
    return text(500, "handler missing\n");
}

// The profile id of a profile row: the second path argument, "" for the list itself.
std::string profile_id(const std::vector<std::string> &a)
{
    return a.size() > 1 ? a[1] : std::string();
}

Response get_davu_profile(const HandlerLibrary &library, const Route &route, const Request &request)
{
    const std::vector<std::string> a = path_arguments(route, request.path);
    auto fn = export_of<int (*)(const char *, const char *, char **, int *)>(library, route);
    if (!fn || a.empty())
        return missing();
    char *document = nullptr;
    int length = 0;
    // The path arguments are copies held in a, and the temporary from profile_id lives until the
    // call returns, so both pointers are good for the length of the call only. For
    // /IoMgmt/Adapters/Wifi0/Profiles the export gets "Wifi0" and "", and with /Profiles/home at
    // the end it gets "Wifi0" and "home".
    const int rc = fn(a[0].c_str(), profile_id(a).c_str(), &document, &length);
    return document_result(rc, document, length);
}

Response put_davu_profile(const HandlerLibrary &library, const Route &route, const Request &request)
{
    // Checked before the export is looked up, so a body with a NUL inside gets 400 whether or not
    // the library has the handler.
    if (!whole_text(request))
        return text(400, "request refused\n");
    const std::vector<std::string> a = path_arguments(route, request.path);
    auto fn = export_of<int (*)(const char *, const char *, const char *)>(library, route);
    if (!fn || a.empty())
        return missing();
    // The order of arguments is adapter, profile, body. All three are plain const char pointers,
    // so the compiler would not notice two of them swapped.
    return body_result(fn(a[0].c_str(), profile_id(a).c_str(), request.body.c_str()));
}

Response post_davu_session(const HandlerLibrary &library, const Route &route, const Request &request)
{
    if (!whole_text(request))
        return text(400, "request refused\n");
    const std::vector<std::string> a = path_arguments(route, request.path);
    auto fn = export_of<int (*)(const char *, const char *)>(library, route);
    if (!fn || a.empty())
        return missing();
    const int rc = fn(a[0].c_str(), request.body.c_str());
    // A refused session returns here, before the counter is touched, so only sessions that were
    // created use up a number.
    if (rc != 0)
        return body_result(rc);
    // The library keeps no session ids: the host numbers the sessions it created.
    static std::atomic<unsigned> sessions{0};
    Response r = text(201, "");
    // The counter is one for all adapters and for both kinds of session, and it starts again with
    // the process. If the first POST goes to .../WPS/PinSessions its place ends in /PinSessions/1,
    // and a push-button session made next ends in /PushButtonSessions/2. The counter is atomic, so
    // two requests at once cannot get the same number.
    r.location = absolute_location(request, request.path + "/" + std::to_string(++sessions));
    return r;
}

// The value of key in a query of key=value pairs joined by '&' (as sent, not decoded); "" when absent.
std::string query_value(const std::string &query, const std::string &key)
{
    size_t at = 0;
    // Walks the pairs from left to right. For "sequenceNumber=12&category=Jobs" the first pair is
    // 0 to 17, then at is 18 and the second pair runs to the end at 31; at then becomes 32 and the
    // loop stops. With at equal to the size, as after a trailing '&', one empty pair is looked at,
    // which substr allows.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        // The '=' is part of the comparison, so the key "cat" does not match "category=Jobs". The
        // first pair with the key wins, and a key with nothing after the '=' gives "", the same as
        // an absent one.
        if (pair.compare(0, key.size() + 1, key + "=") == 0)
            return pair.substr(key.size() + 1);
        at = end + 1;
    }
    return "";
}

Response get_davu_event_table(const HandlerLibrary &library, const Route &route, const Request &request)
{
    auto fn = export_of<int (*)(const DavuEventFilter *, char **, int *, char *)>(library, route);
    if (!fn)
        return missing();
    // Starts with all fields zero, so without a usable query the flags stay 0 and no filter is
    // asked for. A flag is set only together with its field, which is how the export can tell a
    // filter from an unused field.
    DavuEventFilter filter{};
    const std::string sequence = query_value(request.query, "sequenceNumber");
    const std::string category = query_value(request.query, "category");
    if (!sequence.empty()) {
        filter.flags |= DAVU_EVENT_FILTER_SEQUENCE;
        // snprintf cuts a longer value to the field's size and always ends it with a NUL, so the
        // length of the query cannot overrun the filter.
        std::snprintf(filter.sequence, sizeof filter.sequence, "%s", sequence.c_str());
    }
    if (!category.empty()) {
        filter.flags |= DAVU_EVENT_FILTER_CATEGORY;
        std::snprintf(filter.category, sizeof filter.category, "%s", category.c_str());
    }
    char *document = nullptr;
    int length = 0;
    char stamp[32] = "";
    const int rc = fn(&filter, &document, &length, stamp);
    // An event table with nothing selected is a normal result here, so it is caught before
    // document_result, which would turn the same pair of 0 and a null document into 404.
    Response r = rc == 0 && !document ? text(204, "") : document_result(rc, document, length);
    // Ends the text within the 32 bytes even if the export filled all of them, since the next
    // lines read it as a C string.
    stamp[sizeof stamp - 1] = '\0';
    // The stamp goes out with the 204 as well as with a document, so a client that was told
    // "nothing new" still learns the current stamp. A failed call leaves the ETag out. The quotes
    // are part of the ETag syntax: a stamp of 57 is sent as "57" with them.
    if (rc == 0 && stamp[0])
        r.etag = std::string("\"") + stamp + "\"";
    return r;
}

Response get_walkup_destination(const HandlerLibrary &library, const Route &route, const Request &request)
{
    auto fn = export_of<int (*)(const char *, char **, int *)>(library, route);
    if (!fn)
        return missing();
    // The list's pattern has no '*' and so yields no arguments, which is how one adapter serves
    // both rows. The argument itself is not used: the export is given the whole request path, or a
    // null pointer to ask for the list.
    const bool one = !path_arguments(route, request.path).empty();
    char *document = nullptr;
    int length = 0;
    const int rc = fn(one ? request.path.c_str() : nullptr, &document, &length);
    return document_result(rc, document, length);
}

Response post_walkup_destination(const HandlerLibrary &library, const Route &route, const Request &request)
{
    if (!whole_text(request))
        return text(400, "request refused\n");
    auto fn = export_of<int (*)(const char *, char *, int)>(library, route);
    if (!fn)
        return missing();
    char id[64] = "";
    const int rc = fn(request.body.c_str(), id, 1);
    if (rc != 0)
        return body_result(rc);
    // The id is read only after the export reported success, and is closed with a NUL first so
    // that building the Location stops inside the buffer.
    id[sizeof id - 1] = '\0';
    Response r = text(201, "");
    // The new destination lies directly below the list that was posted to: a POST to
    // .../WalkupScanToCompDestinations with the id abc answers
    // .../WalkupScanToCompDestinations/abc. That is the form the GET and DELETE rows with a '*'
    // take.
    r.location = absolute_location(request, request.path + "/" + id);
    return r;
}

Response delete_walkup_destination(const HandlerLibrary &library, const Route &route, const Request &request)
{
    auto fn = export_of<int (*)(const char *)>(library, route);
    if (!fn)
        return missing();
    // The export gets the full request path as the destination's name, unlike delete_davu_item,
    // which passes only what the '*' stands for.
    const int rc = fn(request.path.c_str());
    // Must come before body_result, which would report -1 as 400, a refused request, although
    // there was no body to refuse.
    if (rc == -1)
        return text(500, "delete failed\n");
    return body_result(rc);
}

Response post_sharepoint_job(const HandlerLibrary &library, const Route &route, const Request &request)
{
    if (!whole_text(request))
        return text(400, "request refused\n");
    auto fn = export_of<int (*)(const char *)>(library, route);
    auto uuid = reinterpret_cast<const char *(*)()>(library.symbol("DAVU_SP_GetPredefinedjobUUID"));
    // Both exports are required before the first one is called. Otherwise a job could be made and
    // the request then fail for want of its UUID, leaving a job whose place the client never
    // learns.
    if (!fn || !uuid)
        return missing();
    const int rc = fn(request.body.c_str());
    if (rc != 0)
        return body_result(rc);
    Response r = text(201, "");
    // The UUID is asked for straight after the successful call and on the same thread; another job
    // made on this thread in between could replace it.
    r.location = absolute_location(request, request.path + "/" + uuid());
    return r;
}

Response post_davu_clone(const HandlerLibrary &library, const Route &route, const Request &request)
{
    if (!whole_text(request))
        return text(400, "request refused\n");
    const std::vector<std::string> a = path_arguments(route, request.path);
    auto fn = export_of<int (*)(const char *, const char *, char *)>(library, route);
    if (!fn || a.size() != 1)
        return missing();
    char id[64] = "";
    const int rc = fn(request.body.c_str(), a[0].c_str(), id);
    id[sizeof id - 1] = '\0';
    // Two cases share this return. A non-zero code is reported as for any other body export, and 0
    // with an empty id means nothing was copied, for which body_result gives the plain 200. The id
    // starts out empty, so an export that never writes it lands here too.
    if (rc != 0 || !id[0])
        return body_result(rc);
    // The copy sits beside its source: <list>/<source id>/Clone -> <list>/<new id>.
    const std::string tail = "/" + a[0] + "/Clone";
    Response r = text(201, "");
    // Cuts the tail off the path and puts the new id in its place. For
    // /DevMgmt/SendUSB/PredefinedJobs/7/Clone the tail "/7/Clone" is 8 characters, which leaves
    // /DevMgmt/SendUSB/PredefinedJobs, and a new id of 9 gives .../PredefinedJobs/9. This relies
    // on a[0] being as long as the segment in the path and on the pattern ending in /Clone, so a
    // row with another ending needs its own tail.
    r.location = absolute_location(request, request.path.substr(0, request.path.size() - tail.size()) + "/" + id);
    return r;
}

Response post_davu_command(const HandlerLibrary &library, const Route &route, const Request &request)
{
    const std::vector<std::string> a = path_arguments(route, request.path);
    auto fn = export_of<int (*)(const char *)>(library, route);
    if (!fn || a.size() != 1)
        return missing();
    // Only the id is passed on, and a body sent with the command is not looked at. As with the
    // deletes, -1 is therefore the command's own failure and is answered with 500.
    const int rc = fn(a[0].c_str());
    if (rc == -1)
        return text(500, "command failed\n");
    return body_result(rc);
}

Response get_sharepoint_test_result(const HandlerLibrary &library, const Route &route, const Request &request)
{
    const std::vector<std::string> a = path_arguments(route, request.path);
    auto fn = export_of<int (*)(const char *, const char *, char **, int *)>(library, route);
    if (!fn || a.size() != 1)
        return missing();
    char *document = nullptr;
    int length = 0;
    const int rc = fn(a[0].c_str(), "", &document, &length);
    // The result document follows the same rules as the other GET exports, so a job without a test
    // result can be told by 0 and no document, which gives 404.
    return document_result(rc, document, length);
}

Response put_davu_body_reference(const HandlerLibrary &library, const Route &route, const Request &request)
{
    if (!whole_text(request))
        return text(400, "request refused\n");
    auto fn = export_of<int (*)(const DavuBodyReference *)>(library, route);
    if (!fn)
        return missing();
    // The reference only points at the request's body and is itself a local, so the export may use
    // both during the call but must not keep either pointer.
    const DavuBodyReference reference{request.body.c_str()};
    return body_result(fn(&reference));
}

}  // namespace

Response get_davu_document(const HandlerLibrary &library, const Route &route, const Request &request)
{
    const std::vector<std::string> a = path_arguments(route, request.path);
    void *fn = library.symbol(route.symbol);
    if (!fn)
        return missing();
    char *document = nullptr;
    int length = 0;
    int rc;
    // The number of path arguments chooses the signature, with the path arguments first and the
    // two outputs last. /Jobs/JobList passes only the outputs, /Jobs/JobList/12 puts "12" before
    // them, and /IoMgmt/Adapters/Wifi0/WPS/PinSessions/3 puts "Wifi0" and "3" before them. A
    // pattern with more arguments needs a new case here, or its requests are answered with 500.
    switch (a.size()) {
    case 0:
        rc = reinterpret_cast<int (*)(char **, int *)>(fn)(&document, &length);
        break;
    case 1:
        rc = reinterpret_cast<int (*)(const char *, char **, int *)>(fn)(a[0].c_str(), &document, &length);
        break;
    case 2:
        rc = reinterpret_cast<int (*)(const char *, const char *, char **, int *)>(fn)(a[0].c_str(), a[1].c_str(),
                                                                                    &document, &length);
        break;
    default:
        return missing();
    }
    return document_result(rc, document, length);
}

Response get_davu_static(const HandlerLibrary &library, const Route &route, const Request &)
{
    auto fn = export_of<int (*)(char **, int *)>(library, route);
    if (!fn)
        return missing();
    char *document = nullptr;
    int length = 0;
    int rc = fn(&document, &length);
    // For these exports -1 means that the document is not there, so it becomes 404;
    // document_result would make it 500. The buffer is freed here because this return goes past
    // the free in document_result.
    if (rc == -1) {
        std::free(document);
        return text(404, "not found\n");
    }
    return document_result(rc, document, length);
}

Response put_davu_body(const HandlerLibrary &library, const Route &route, const Request &request)
{
    if (!whole_text(request))
        return text(400, "request refused\n");
    const std::vector<std::string> a = path_arguments(route, request.path);
    void *fn = library.symbol(route.symbol);
    if (!fn)
        return missing();
    const char *body = request.body.c_str();
    // The path arguments come first and the body last: a PUT to
    // /DevMgmt/SharePoint/PredefinedJobs/7 calls the export with "7" and the body. The text
    // belongs to the request and stays valid only until the export returns.
    switch (a.size()) {
    case 0:
        return body_result(reinterpret_cast<int (*)(const char *)>(fn)(body));
    case 1:
        return body_result(reinterpret_cast<int (*)(const char *, const char *)>(fn)(a[0].c_str(), body));
    case 2:
        return body_result(reinterpret_cast<int (*)(const char *, const char *, const char *)>(fn)(
            a[0].c_str(), a[1].c_str(), body));
    default:
        return missing();
    }
}

Response put_davu_body_handle(const HandlerLibrary &library, const Route &route, const Request &request)
{
    if (!whole_text(request))
        return text(400, "request refused\n");
    auto fn = export_of<int (*)(int, const char *)>(library, route);
    if (!fn)
        return missing();
    // These exports take the scanner's command socket as their first argument. Since a plain
    // put_davu_body export has a different first argument, moving a row from one adapter to the
    // other without a change in the export would break the call.
    return body_result(fn(scanner_sockets().command, request.body.c_str()));
}

Response post_davu_created(const HandlerLibrary &library, const Route &route, const Request &request)
{
    if (!whole_text(request))
        return text(400, "request refused\n");
    auto fn = export_of<int (*)(const char *, char *)>(library, route);
    if (!fn)
        return missing();
    char id[64] = "";
    int rc = fn(request.body.c_str(), id);
    // Any non-zero code ends the request here, and the id is then ignored even if the export wrote
    // one, so a Location is sent only for an item that was made.
    if (rc != 0)
        return body_result(rc);
    id[sizeof id - 1] = '\0';
    Response r = text(201, "");
    r.location = absolute_location(request, request.path + "/" + id);
    return r;
}

Response delete_davu_item(const HandlerLibrary &library, const Route &route, const Request &request)
{
    const std::vector<std::string> a = path_arguments(route, request.path);
    void *fn = library.symbol(route.symbol);
    if (!fn)
        return missing();
    int rc;
    // There is no case for zero arguments: a delete must name its item, so a row without a '*'
    // never reaches the export. With two arguments the adapter comes first and the session second,
    // as in .../Adapters/Wifi0/WPS/PinSessions/3.
    switch (a.size()) {
    case 1:
        rc = reinterpret_cast<int (*)(const char *)>(fn)(a[0].c_str());
        break;
    case 2:
        rc = reinterpret_cast<int (*)(const char *, const char *)>(fn)(a[0].c_str(), a[1].c_str());
        break;
    default:
        return missing();
    }
    // A DELETE has no body to refuse: -1 is the export's own failure.
    if (rc == -1)
        return text(500, "delete failed\n");
    return body_result(rc);
}

RouteTable davu_routes()
{
    // The count is worked out from the array, so a new row needs no other change. The array lives
    // as long as the program, and the returned table can be kept.
    return {named_routes, sizeof named_routes / sizeof named_routes[0]};
}

RouteTable davu_static_routes()
{
    return {static_routes, sizeof static_routes / sizeof static_routes[0]};
}

bool needs_administrator(const Request &request, const Route *route)
{
    // The secret flag is tested before the method, so a marked row such as the WPS PIN needs the
    // administrator even for a GET. The route may be null when no row matched, and the path rules
    // below then still apply.
    if (route && route->secret)
        return true;
    if (request.method != "PUT" && request.method != "POST" && request.method != "DELETE")
        return false;
    // The path alone decides for writes, so a PUT, POST or DELETE below these prefixes needs the
    // administrator whether or not a row exists for it. The closing slash keeps the match to whole
    // segments: /Jobs/JobList/3 matches and /JobsOther does not. Writes below /WalkupScanToComp/
    // are not in the list and give false. A new service whose writes change the device must be
    // added to the array.
    for (const char *service : guarded_services)
        if (request.path.compare(0, std::strlen(service), service) == 0)
            return true;
    return false;
}

// Reads the start of /etc/user.txt, checks it against the expected prefix and digest form, and
// decodes the 32 digits into 16 bytes. Only the first line counts. ha1 is written only after every
// check has passed, so on false it holds whatever the caller had in it and must not be used.
bool administrator_digest(unsigned char ha1[16])
{
    // "admin:<realm>:" and 32 lower-case hex digits; a longer or other line is not this realm's
    // administrator.
    static const char prefix[] = KEZ_ADMIN_USER ":" KEZ_ADMIN_REALM ":";
    const size_t prefix_length = sizeof prefix - 1;
    // sizeof prefix counts the closing NUL, so the buffer is the prefix plus 35 bytes. Reading
    // stops one short of that: 32 digits, two more bytes to show what follows them, and a last
    // byte that stays 0.
    char line[sizeof prefix + 32 + 2] = {};
    const std::string file = kez::path("/etc/user.txt");
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t got = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends. An interrupted read is tried again; any other error ends the loop, and the
    // length check below judges what has arrived.
    while (got < sizeof line - 1) {
        ssize_t n = read(fd, line + got, sizeof line - 1 - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    close(fd);
    // The length is tested first, so the comparison and the digit checks below look only at bytes
    // that came from the file.
    bool ok = got >= prefix_length + 32 && std::memcmp(line, prefix, prefix_length) == 0;
    const char *hex = line + prefix_length;
    // A file that ends right after the last digit is accepted. If there is more, the next byte
    // must end the line, so a digest with a 33rd digit is refused and not cut to 32.
    if (ok && got > prefix_length + 32)
        ok = hex[32] == '\n' || hex[32] == '\r';
    // The decoder below is right only for 0 to 9 and a to f, so all 32 characters are checked
    // before the first byte is written. Upper-case digits are refused.
    for (int i = 0; ok && i < 32; ++i)
        ok = (hex[i] >= '0' && hex[i] <= '9') || (hex[i] >= 'a' && hex[i] <= 'f');
    for (int i = 0; ok && i < 16; ++i) {
        auto v = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        // Two digits make one byte, the high half first: "3f" gives 3 << 4 | 15, which is 0x3f.
        // The shift binds tighter than the |, so no inner brackets are needed.
        ha1[i] = (unsigned char)(v(hex[2 * i]) << 4 | v(hex[2 * i + 1]));
    }
    // The buffer holds the administrator's digest, so it is wiped whether or not the line was
    // accepted. A plain memset could be left out by the compiler, as line is not read again.
    explicit_bzero(line, sizeof line);
    return ok;
}

}  // namespace kez::web
