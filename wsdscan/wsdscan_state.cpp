#include "wsdscan/wsdscan_state.hpp"

namespace wsdscan {

std::atomic<int> g_command_fd{-1};
std::atomic<int> g_image_fd{-1};
std::atomic<int> g_ethernet_flag{0};
char g_host_text[kHostTextSize] = "";
std::atomic<int> g_connection_threads{0};

}  // namespace wsdscan
