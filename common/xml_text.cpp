/*
 * Turns outside text into escaped XML text in one pass over its bytes. ASCII bytes are escaped,
 * copied or dropped one by one; at other bytes a checker measures the UTF-8 sequence, which is
 * copied whole or loses its first byte.
 */
#include "common/xml_text.hpp"

namespace kez {

namespace {

// Length of the valid UTF-8 sequence at s (n bytes left), 0 when it is broken or incomplete.
size_t utf8_sequence(const unsigned char* s, size_t n) {
    size_t len;
    if (s[0] < 0x80) return 1;
    // Starts at C2 because C0 and C1 could only begin overlong forms. Bytes 80 to BF are
    // continuations and cannot start a sequence.
    if (s[0] >= 0xC2 && s[0] <= 0xDF) len = 2;
    else if (s[0] >= 0xE0 && s[0] <= 0xEF) len = 3;
    else if (s[0] >= 0xF0 && s[0] <= 0xF4) len = 4;
    else return 0;
    // Keeps the loop below inside the text: E2 82 at the very end needs 3 bytes, has 2, and gives
    // 0.
    if (len > n) return 0;
    for (size_t i = 1; i < len; i++)
        if ((s[i] & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and values above U+10FFFF.
    if (len == 3 && s[0] == 0xE0 && s[1] < 0xA0) return 0;
    // ED A0 80 would decode to U+D800, the first surrogate.
    if (len == 3 && s[0] == 0xED && s[1] >= 0xA0) return 0;
    if (len == 4 && s[0] == 0xF0 && s[1] < 0x90) return 0;
    // F4 90 80 80 would decode to U+110000, one past the last code point.
    if (len == 4 && s[0] == 0xF4 && s[1] >= 0x90) return 0;
    return len;
}

}  // namespace

std::string xml_escape(const std::string& text) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += char(c);
                break;
            }
            i++;
            continue;
        }
        const size_t len = utf8_sequence(s + i, n - i);
        if (len == 0) {
            // Skips one byte only, so what follows a broken lead survives: E2 41 loses E2 and
            // keeps the letter A.
            i++;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

}  // namespace kez
