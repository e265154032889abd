// The web server's routing table: each HTTP resource is mapped to an export of the handler
// library and to the adapter that calls it. New resources are new rows (and, for a new calling
// convention, a new adapter).
#pragma once

#include <string>

#include "handler_library.hpp"

namespace kez::web {

struct Request {
    std::string method;
    std::string path;   // without the query
    std::string query;  // after '?', may be empty
    std::string body;
};

struct Response {
    int status = 404;
    std::string content_type = "text/xml";
    std::string body;
    std::string location;  // Location header when not empty
};

struct Route;
using Adapter = Response (*)(const HandlerLibrary &library, const Route &route, const Request &request);

struct Route {
    const char *method;
    const char *path;    // exact path, or a prefix when it ends with '/'
    const char *symbol;  // the export the adapter calls (null when the adapter needs none)
    Adapter adapter;
};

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

// The table, and the route of a request (null when none matches).
const Route *find_route(const Request &request);

}  // namespace kez::web
