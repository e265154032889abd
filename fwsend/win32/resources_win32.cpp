// The firmware images carried as the program's "BINARY" resources.
#include "fwsend/win32/win32_host.hpp"

namespace fwsend {

ResourceLoad Win32Resources::load_binary(int id, const uint8_t*& data, std::size_t& size) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), "BINARY");
    if (found == nullptr) return ResourceLoad::NotFound;
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) return ResourceLoad::NotLoadable;
    const void* locked = LockResource(loaded);
    if (locked == nullptr) return ResourceLoad::NotLoadable;
    data = static_cast<const uint8_t*>(locked);
    size = SizeofResource(nullptr, found);
    return ResourceLoad::Ok;
}

}  // namespace fwsend
