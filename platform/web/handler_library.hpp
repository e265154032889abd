// The handler library as the web server loads it: dlopen'd once, exports resolved by name.
#pragma once

#include <string>

namespace kez::web {

class HandlerLibrary {
public:
    HandlerLibrary() = default;
    ~HandlerLibrary();
    HandlerLibrary(const HandlerLibrary &) = delete;
    HandlerLibrary &operator=(const HandlerLibrary &) = delete;

    // Loads the library; false with error() set when it cannot be loaded.
    bool open(const std::string &path);
    // The export of that name, or null.
    void *symbol(const char *name) const;
    const std::string &error() const { return error_; }

private:
    void *handle_ = nullptr;
    std::string error_;
};

}  // namespace kez::web
