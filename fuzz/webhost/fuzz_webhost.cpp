// The web host's request routing: the input is "<method> <path>\n<body>"; the route the table
// picks is answered through the handler library, as kez_webhost does for a parsed HTTP request.
// The root holds the documents start-up puts in place; there is no scanner-control connection.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_support.hpp"
#include "platform/web/handler_library.hpp"
#include "platform/web/routes.hpp"

namespace {

// Never closed: the library's own records live until the process ends, as in the host.
kez::web::HandlerLibrary &g_library = *new kez::web::HandlerLibrary;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kez::fuzz::install_handler_documents(KEZ_ESCL_TEMPLATES);
    if (!g_library.open(KEZ_DAVUPARSER_PATH))
        abort();
    auto init = reinterpret_cast<int (*)(int)>(g_library.symbol("DAVU_Init"));
    if (init)
        init(-1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    kez::web::Request request;
    const size_t space = input.find(' ');
    const size_t line_end = input.find('\n');
    if (space == std::string::npos || line_end == std::string::npos || space > line_end)
        return 0;
    request.method = input.substr(0, space);
    std::string target = input.substr(space + 1, line_end - space - 1);
    const size_t question = target.find('?');
    if (question != std::string::npos) {
        request.query = target.substr(question + 1);
        target.erase(question);
    }
    request.path = target;
    request.body = input.substr(line_end + 1);
    const kez::web::Route *route = kez::web::find_route(request);
    if (route)
        route->adapter(g_library, *route, request);
    return 0;
}
