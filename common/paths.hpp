// The device's fixed paths and listening ports, relocatable for tests and the local run.
//
// KEZ_ROOT (when set and not empty) is put in front of every fixed absolute path, so that
// /tmp/gensock.socket becomes $KEZ_ROOT/tmp/gensock.socket. A listening or target port P can be
// overridden with KEZ_PORT_<P> (for example KEZ_PORT_53048=15048). Without either variable the
// device's real values are used.
#pragma once

#include <string>

namespace kez {

// The fixed path under the configured root.
std::string path(const std::string& fixed);

// The configured root, empty when none is set.
std::string root();

// The port that replaces the device's default port, or the default itself.
int port(int default_port);

// A whole number from the environment variable (1 to max), else the device's value: bounds and
// deadlines that tests shorten.
int setting(const std::string& name, int device_value, long max = 1000000000L);

}  // namespace kez

extern "C" {
// C entry points of the same helpers, for code that keeps plain C buffers: writes the mapped
// path into out (at most size bytes with the NUL) and returns out, or returns NULL when it does
// not fit.
char* kez_path_c(const char* fixed, char* out, unsigned long size);
int kez_port_c(int default_port);
}
