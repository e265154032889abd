// Keys and string values under HKEY_LOCAL_MACHINE. The updater only reads, so keys are opened
// for querying values.
#include <vector>

#include "fwsend/win32/win32_host.hpp"

namespace fwsend {
namespace {

class Win32RegistryKey : public RegistryKey {
public:
    explicit Win32RegistryKey(HKEY key) : key_(key) {}
    ~Win32RegistryKey() override { RegCloseKey(key_); }
    Win32RegistryKey(const Win32RegistryKey&) = delete;
    Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

    bool read_string(const std::string& name, std::size_t capacity, std::string& out) override {
        if (capacity == 0 || capacity > MAXDWORD) return false;
        std::vector<char> buffer(capacity + 1, '\0');
        DWORD type = 0;
        DWORD size = DWORD(capacity);
        if (RegQueryValueExA(key_, name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
            return false;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
        // A stored string need not end in a NUL; the extra byte of the buffer ends it.
        buffer[size] = '\0';
        std::string value(buffer.data());
        if (value.size() + 1 > capacity) return false;
        out = value;
        return true;
    }

private:
    HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::open_local_machine(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return nullptr;
    return std::unique_ptr<RegistryKey>(new Win32RegistryKey(key));
}

}  // namespace fwsend
