// The hostname rule of every resource that sets the device's hostname.
#pragma once

namespace kez::davu {

// 1 to 63 letters, digits, '-' and '.'.
bool hostname_ok(const char *s);

}  // namespace kez::davu
