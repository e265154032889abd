// Resources of the web server and the adapters that call the handler library.
#include "routes.hpp"

#include <cctype>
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

// A file name of a static document: one path segment of safe characters, never "." or "..".
bool safe_file_name(const std::string &name)
{
    if (name.empty() || name[0] == '.')
        return false;
    for (char c : name)
        if (!(std::isalnum((unsigned char)c) || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

const Route routes[] = {
    {"GET", "/DevMgmt/DiscoveryTree.xml", "DAVU_GetDiscoveryTree", get_document},
    {"GET", "/eSCL/ScannerCapabilities", "eSCL_GetScanCapa", get_document_http},
    {"GET", "/eSCL/eSclManifest.xml", "eSCL_GetManifest", get_document},
    {"PUT", "/eSCL/ScanBufferInfo", "escl_get_scanbufferinfo", post_document},
    {"POST", "/eSCL/ScanBufferInfo", "escl_get_scanbufferinfo", post_document},
    {"GET", "/DevMgmt/", "common_read_file_data", get_static_document},
    {"GET", "/EventMgmt/", "common_read_file_data", get_static_document},
    {"GET", "/IoMgmt/", "common_read_file_data", get_static_document},
    {"GET", "/WalkupScanToComp/", "common_read_file_data", get_static_document},
    {"GET", "/Jobs/", "common_read_file_data", get_static_document},
    {"GET", "/eSCL/ScannerStatus", "escl_get_scanner_status", get_escl_status},
    {"POST", "/eSCL/ScanJobs", "escl_start_scan", post_escl_scan_job},
    {"GET", "/eSCL/ScanJobs/", nullptr, get_escl_scan_job},
    {"DELETE", "/eSCL/ScanJobs/", "escl_cancel_scan", delete_escl_scan_job},
    {"GET", "/eSCL/", "common_read_file_data", get_static_document},
};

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
    std::string rest = request.path.substr(std::strlen(route.path));
    if (!safe_file_name(rest))
        return Response{404, "text/plain", "not found\n", ""};
    auto fn = reinterpret_cast<ReadFileFn>(library.symbol(route.symbol));
    if (!fn)
        return Response{500, "text/plain", "handler missing\n", ""};
    std::string service(route.path);  // "/DevMgmt/"
    std::string file = kez::path("/tmp/xml_tickets" + service + rest);
    char *document = nullptr;
    int length = 0;
    int rc = fn(file.c_str(), &document, &length);
    if (rc != 0) {
        std::free(document);
        return Response{404, "text/plain", "not found\n", ""};
    }
    return take_document(rc, document, length);
}

const Route *find_route(const Request &request)
{
    for (const Route &r : routes) {
        if (request.method != r.method)
            continue;
        size_t n = std::strlen(r.path);
        bool prefix = n && r.path[n - 1] == '/';
        if (prefix ? request.path.compare(0, n, r.path) == 0 && request.path.size() > n : request.path == r.path)
            return &r;
    }
    return nullptr;
}

}  // namespace kez::web
