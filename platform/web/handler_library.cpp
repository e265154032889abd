#include "handler_library.hpp"

#include <dlfcn.h>

namespace kez::web {

HandlerLibrary::~HandlerLibrary()
{
    if (handle_)
        dlclose(handle_);
}

bool HandlerLibrary::open(const std::string &path)
{
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *e = dlerror();
        error_ = e ? e : "dlopen failed";
        return false;
    }
    return true;
}

void *HandlerLibrary::symbol(const char *name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace kez::web
