/*
 * Maps fixed paths and ports to environment overrides. The environment is read on each call and
 * nothing is cached, so a later change takes effect; an unusable port override silently yields the
 * default.
 */
#include "common/paths.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kez {

// Trailing slashes are dropped so that joining does not double them: /tmp/run/ becomes /tmp/run.
std::string root() {
    const char* r = std::getenv("KEZ_ROOT");
    if (r == nullptr || *r == '\0') return std::string();
    std::string s(r);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string path(const std::string& fixed) {
    if (fixed.empty() || fixed[0] != '/') return fixed;
    return root() + fixed;
}

int setting(const std::string& name, int device_value, long max) {
    const char* v = std::getenv(name.c_str());
    if (v == nullptr || *v == '\0') return device_value;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // Partial numbers such as 80x, overflow reported through errno, and values outside 1 to max
    // all give device_value.
    if (errno != 0 || end == v || *end != '\0' || n < 1 || n > max) return device_value;
    return int(n);
}

int port(int default_port) { return setting("KEZ_PORT_" + std::to_string(default_port), default_port, 65535); }

}  // namespace kez

extern "C" char* kez_path_c(const char* fixed, char* out, unsigned long size) {
    if (fixed == nullptr || out == nullptr || size == 0) return nullptr;
    const std::string p = kez::path(fixed);
    // The extra 1 is the terminating NUL.
    if (p.size() + 1 > size) return nullptr;
    std::memcpy(out, p.c_str(), p.size() + 1);
    return out;
}

extern "C" int kez_port_c(int default_port) { return kez::port(default_port); }
