// Resources of the web server and the adapters that call the handler library.
#include "routes.hpp"

#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/paths.hpp"

namespace kez::web {

namespace {

using GetDocumentFn = int (*)(char **, int *);
using GetLinkDocumentFn = int (*)(char **, int *, int);
using PostDocumentFn = int (*)(const char *, int, char **, int *);
constexpr int link_http = 0;
using ReadFileFn = int (*)(const char *, char **, int *);

// The static documents the library's templates install, as paths below /tmp/xml_tickets.
const char *const static_documents[] = {
#include "static_documents.inc"
    nullptr,
};

bool installed(const std::string &name)
{
    for (const char *const *d = static_documents; *d; ++d)
        if (name == *d)
            return true;
    return false;
}

const Route escl_routes[] = {
    {"GET", "/eSCL/ScannerCapabilities", "eSCL_GetScanCapa", get_document_http, false},
    {"GET", "/eSCL/eSclManifest.xml", "eSCL_GetManifest", get_document, false},
    {"PUT", "/eSCL/ScanBufferInfo", "escl_get_scanbufferinfo", post_document, false},
    {"POST", "/eSCL/ScanBufferInfo", "escl_get_scanbufferinfo", post_document, false},
    {"GET", "/eSCL/ScannerStatus", "escl_get_scanner_status", get_escl_status, false},
    {"POST", "/eSCL/ScanJobs", "escl_start_scan_from", post_escl_scan_job, false},
    {"GET", "/eSCL/ScanJobs/", nullptr, get_escl_scan_job, false},
    {"DELETE", "/eSCL/ScanJobs/", "escl_cancel_scan", delete_escl_scan_job, false},
};

// Does one row match the path: exact, a prefix ending in '/' (with something after it), or a
// pattern whose '*' takes the rest of a path segment.
bool matches(const Route &r, const std::string &path)
{
    const size_t n = std::strlen(r.path);
    if (std::strchr(r.path, '*')) {
        size_t at = 0;
        for (const char *p = r.path; *p; ++p) {
            if (*p != '*') {
                if (at >= path.size() || path[at] != *p)
                    return false;
                ++at;
                continue;
            }
            const size_t end = std::min(path.find('/', at), path.size());
            if (end == at)
                return false;
            at = end;
        }
        return at == path.size();
    }
    if (n && r.path[n - 1] == '/')
        return path.compare(0, n, r.path) == 0 && path.size() > n;
    return path == r.path;
}

const Route *find_in(RouteTable table, const Request &request)
{
    for (size_t i = 0; i < table.count; ++i)
        if (request.method == table.rows[i].method && matches(table.rows[i], request.path))
            return &table.rows[i];
    return nullptr;
}

}  // namespace

Response take_document(int rc, char *document, int length)
{
    Response r;
    if (rc == 0 && document) {
        r.status = 200;
        r.body.assign(document, length > 0 ? (size_t)length : std::strlen(document));
    } else {
        r.status = 500;
    }
    std::free(document);
    return r;
}

// Calls a document export through call(document, length) and sends what it returns.
template <class Fn, class Call>
Response call_document(const HandlerLibrary &library, const Route &route, Call call)
{
    auto fn = reinterpret_cast<Fn>(library.symbol(route.symbol));
    if (!fn)
        return Response{500, "text/plain", "handler missing\n", ""};
    char *document = nullptr;
    int length = 0;
    int rc = call(fn, &document, &length);
    return take_document(rc, document, length);
}

Response get_document(const HandlerLibrary &library, const Route &route, const Request &)
{
    return call_document<GetDocumentFn>(library, route,
                                        [](GetDocumentFn fn, char **d, int *l) { return fn(d, l); });
}

Response get_document_http(const HandlerLibrary &library, const Route &route, const Request &)
{
    return call_document<GetLinkDocumentFn>(library, route,
                                            [](GetLinkDocumentFn fn, char **d, int *l) { return fn(d, l, link_http); });
}

Response post_document(const HandlerLibrary &library, const Route &route, const Request &request)
{
    Response r = call_document<PostDocumentFn>(library, route, [&](PostDocumentFn fn, char **d, int *l) {
        return fn(request.body.c_str(), (int)request.body.size(), d, l);
    });
    if (r.status == 500)
        r = Response{409, "text/plain", "settings refused\n", ""};
    return r;
}

Response get_static_document(const HandlerLibrary &library, const Route &route, const Request &request)
{
    // "/DevMgmt/" + "SecurityDyn.xml" -> "DevMgmt/SecurityDyn.xml"
    const std::string name = request.path.substr(1);
    if (!installed(name))
        return Response{404, "text/plain", "not found\n", ""};
    auto fn = reinterpret_cast<ReadFileFn>(library.symbol(route.symbol));
    if (!fn)
        return Response{500, "text/plain", "handler missing\n", ""};
    std::string file = kez::path("/tmp/xml_tickets/" + name);
    char *document = nullptr;
    int length = 0;
    int rc = fn(file.c_str(), &document, &length);
    if (rc != 0) {
        std::free(document);
        return Response{404, "text/plain", "not found\n", ""};
    }
    return take_document(rc, document, length);
}

std::string absolute_location(const Request &request, const std::string &path)
{
    return request.host.empty() ? path : "http://" + request.host + path;
}

std::string peer_address(const struct sockaddr *address)
{
    if (!address)
        return "";
    const socklen_t size = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    char text[NI_MAXHOST];
    if (getnameinfo(address, size, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return "";
    return text;
}

std::vector<std::string> path_arguments(const Route &route, const std::string &path)
{
    std::vector<std::string> args;
    size_t at = 0;
    for (const char *p = route.path; *p && at <= path.size(); ++p) {
        if (*p != '*') {
            ++at;
            continue;
        }
        const size_t end = std::min(path.find('/', at), path.size());
        args.push_back(path.substr(at, end - at));
        at = end;
    }
    return args;
}

const Route *find_route(const Request &request)
{
    // Named resources first, then the prefix rows of the static documents.
    static const RouteTable eSCL{escl_routes, sizeof escl_routes / sizeof escl_routes[0]};
    for (RouteTable table : {davu_routes(), eSCL, davu_static_routes()})
        if (const Route *r = find_in(table, request))
            return r;
    return nullptr;
}

}  // namespace kez::web
