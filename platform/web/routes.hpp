// The web server's routing table: each HTTP resource is mapped to an export of the handler
// library and to the adapter that calls it. New resources are new rows (and, for a new calling
// convention, a new adapter).
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "handler_library.hpp"

namespace kez::web {

struct Request {
    std::string method;
    std::string path;   // without the query
    std::string query;  // after '?', may be empty
    std::string body;
    std::string host;   // the Host header, may be empty
    std::string peer;   // the client's address as numeric text (peer_address), may be empty
};

// The numeric text of a peer's socket address ("127.0.0.2", "::1"; an IPv4 peer of a dual-stack
// socket as "::ffff:127.0.0.2"), "" when it has none.
std::string peer_address(const struct sockaddr *address);

// A response body produced while it is sent. read() fills at most max bytes and returns their
// count, 0 at the end of the body, or -1 when the body cannot be completed (the connection is
// then reset, so the client never takes a cut body for a whole one). Destroyed once the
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
    std::string etag;      // ETag header when not empty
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
    // The exact path, or a prefix when it ends with '/'. A '*' stands for the rest of one path
    // segment (".../Adapters/*/Profiles", ".../SSID=*"); what it matched is a path argument.
    const char *path;
    const char *symbol;  // the export the adapter calls (null when the adapter needs none)
    Adapter adapter;
    bool secret;  // a GET whose document holds secrets: the administrator's, as the writes are
};

// A sequence of rows.
struct RouteTable {
    const Route *rows;
    size_t count;
};

// A calloc'd document of the library as a 200 response (500 when rc is not 0); frees it.
Response take_document(int rc, char *document, int length);

// The Location of a resource the request created: absolute with the Host the client used.
std::string absolute_location(const Request &request, const std::string &path);

// What the route's '*' segments matched in the request's path, in order.
std::vector<std::string> path_arguments(const Route &route, const std::string &path);

// ---- adapters ---------------------------------------------------------------------------------

// int export(char **document, int *length): 200 with the document, which is then freed.
Response get_document(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(char **document, int *length, int link): the same, for a request that arrived over
// plain HTTP (link 0).
Response get_document_http(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(const char *body, int length, char **document, int *document_length): 200 with the
// document the body gave, 409 when the export refuses the body.
Response post_document(const HandlerLibrary &library, const Route &route, const Request &request);
// A static document that start-up installed under /tmp/xml_tickets/<Service>/ from the library's
// templates: the path below the row's prefix names it; any other file there (working files,
// stored jobs) is not found.
Response get_static_document(const HandlerLibrary &library, const Route &route, const Request &request);

// ---- DAVU adapters (davu_routes.cpp) ------------------------------------------------------------
// Results of every DAVU row: 0 -> 200 (201 with a Location for a creating POST); a GET that gave
// no document -> 404; -1 -> 500 for a GET, 400 for a body the export refused; an HTTP status
// code (100-599) is passed on as it stands.

// int export([argument, ...] char **document, int *length), one const char * per '*' (at most 2).
Response get_davu_document(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(char **document, int *length) copying a static document: -1 (not installed) -> 404.
Response get_davu_static(const HandlerLibrary &library, const Route &route, const Request &request);
// int export([argument, ...] const char *body): the body as NUL-terminated text.
Response put_davu_body(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(int scanner_handle, const char *body): the same with the host's scanner-control handle.
Response put_davu_body_handle(const HandlerLibrary &library, const Route &route, const Request &request);
// int export(const char *body, char id[64]): 201 with the Location <request path>/<id>.
Response post_davu_created(const HandlerLibrary &library, const Route &route, const Request &request);
// int export([argument, ...] const char *id): DELETE of the resource the last '*' names.
Response delete_davu_item(const HandlerLibrary &library, const Route &route, const Request &request);

// The DAVU rows: named exports, then the prefix rows of the static documents.
RouteTable davu_routes();
RouteTable davu_static_routes();

// ---- administrator -------------------------------------------------------------------------------

// The writes that change the device (PUT, POST, DELETE below /DevMgmt/, /IoMgmt/, /TimeService/
// and /Jobs/) and the secret GETs. Walk-up destinations, the event table and eSCL stay open:
// computers register and scan without the administrator.
bool needs_administrator(const Request &request, const Route *route);
// The administrator's HA1 (MD5 of "admin:<realm>:<password>") from /etc/user.txt's first line;
// false when that line is not the administrator's of this realm. The caller wipes ha1.
bool administrator_digest(unsigned char ha1[16]);

// eSCL resources (escl_routes.cpp): ScannerStatus, POST ScanJobs (201 with
// the job's Location), and below /eSCL/ScanJobs/<id>/: NextDocument, ScanImageInfo, DELETE.
Response get_escl_status(const HandlerLibrary &library, const Route &route, const Request &request);
Response post_escl_scan_job(const HandlerLibrary &library, const Route &route, const Request &request);
Response get_escl_scan_job(const HandlerLibrary &library, const Route &route, const Request &request);
Response delete_escl_scan_job(const HandlerLibrary &library, const Route &route, const Request &request);

// The table, and the route of a request (null when none matches).
const Route *find_route(const Request &request);

}  // namespace kez::web
