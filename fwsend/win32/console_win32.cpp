// Console output, the user's language and the tick clock.
#include <cstdio>
#include <vector>

#include "fwsend/win32/win32_host.hpp"

namespace fwsend {
namespace {

constexpr UINT kTraditionalChineseCodePage = 950;

// The text in the code page the Chinese messages are shown in.
std::string to_code_page(const std::string& utf8) {
    if (utf8.empty()) return utf8;
    const int wide_len = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (wide_len <= 0) return utf8;
    std::vector<wchar_t> wide(wide_len);
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), wide_len);
    const int len = WideCharToMultiByte(kTraditionalChineseCodePage, 0, wide.data(), wide_len,
                                        nullptr, 0, nullptr, nullptr);
    if (len <= 0) return utf8;
    std::string out(std::size_t(len), '\0');
    WideCharToMultiByte(kTraditionalChineseCodePage, 0, wide.data(), wide_len, &out[0], len,
                        nullptr, nullptr);
    return out;
}

}  // namespace

void Win32Console::write(const std::string& text) {
    const std::string out = to_code_page(text);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void Win32Console::flush() { std::fflush(stdout); }

uint16_t Win32Console::user_language_id() { return GetUserDefaultLangID(); }

uint32_t Win32Clock::tick_ms() { return GetTickCount(); }

void Win32Clock::sleep_ms(uint32_t ms) { Sleep(ms); }

}  // namespace fwsend
