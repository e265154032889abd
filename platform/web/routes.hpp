// The web server's routing table: each HTTP resource is mapped to an export of the handler
// library and to the adapter that calls it. New resources are new rows (and, for a new calling
// convention, a new adapter).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "handler_library.hpp"

namespace kez::web {

struct Request {
    std::string method;
    std::string path;   // without the query
    std::string query;  // after '?', may be empty
    std::string body;
    std::string host;   // the Host header, may be empty
};

// A response body produced while it is sent. read() fills at most max bytes and returns their
// count, 0 at the end of the body, or -1 when the body cannot be completed (the connection is
// then dropped, so the client never takes a cut body for a whole one). Destroyed once the
// response is finished or abandoned.
class BodyStream {
public:
    virtual ~BodyStream() = default;
    virtual ssize_t read(char *buffer, size_t max) = 0;
};

struct Response {
    Response() = default;
    Response(int status_, std::string content_type_, std::string body_, std::string location_ = "")
        : status(status_), content_type(std::move(content_type_)), body(std::move(body_)),
          location(std::move(location_))
    {
    }

    int status = 404;
    std::string content_type = "text/xml";
    std::string body;
    std::string location;  // Location header when not empty
    std::shared_ptr<BodyStream> stream;  // when set, the body is streamed from it
};

// The scanner-control sockets the host connected at start-up (-1 when not connected).
struct ScannerSockets {
    int command = -1;
    int image = -1;
};
ScannerSockets &scanner_sockets();

struct Route;
using Adapter = Response (*)(const HandlerLibrary &library, const Route &route, const Request &request);

struct Route {
    const char *method;
    const char *path;    // exact path, or a prefix when it ends with '/'
    const char *symbol;  // the export the adapter calls (null when the adapter needs none)
    Adapter adapter;
};

// A calloc'd document of the library as a 200 response (500 when rc is not 0); frees it.
Response take_document(int rc, char *document, int length);

// ---- adapters ---------------------------------------------------------------------------------

// int export(char **document, int *length): 200 with the document, which is then freed.
Response get_document(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(char **document, int *length, int link): the same, for a request that arrived over
// plain HTTP (link 0).
Response get_document_http(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(const char *body, int length, char **document, int *document_length): 200 with the
// document the body gave, 409 when the export refuses the body.
Response post_document(const HandlerLibrary &library, const Route &route, const Request &request);
// A static document that start-up copied under /tmp/xml_tickets/<Service>/: the path's last
// segment names the file; served through the library's document copy.
Response get_static_document(const HandlerLibrary &library, const Route &route, const Request &request);

// eSCL resources (escl_routes.cpp): ScannerStatus, POST ScanJobs (201 with
// the job's Location), and below /eSCL/ScanJobs/<id>/: NextDocument, ScanImageInfo, DELETE.
Response get_escl_status(const HandlerLibrary &library, const Route &route, const Request &request);
Response post_escl_scan_job(const HandlerLibrary &library, const Route &route, const Request &request);
Response get_escl_scan_job(const HandlerLibrary &library, const Route &route, const Request &request);
Response delete_escl_scan_job(const HandlerLibrary &library, const Route &route, const Request &request);

// The table, and the route of a request (null when none matches).
const Route *find_route(const Request &request);

}  // namespace kez::web
