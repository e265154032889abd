#include "wstransfer/wst_state.hpp"

namespace wst {

char g_ipv4[32];
char g_ipv6[128];
std::string g_metadata;
std::string g_raw_request;

void state_clear_addresses() {
    g_ipv4[0] = '\0';
    g_ipv6[0] = '\0';
}

}  // namespace wst
