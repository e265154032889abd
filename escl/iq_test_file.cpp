// The image-quality test file: label, nine matrix values, label, five tone values, label,
// sharpen switch, label, compression.
#include "iq_test_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/paths.hpp"

namespace kez::escl {

// Reads /tmp/xml_tickets/eSCL/IQ.txt: label, nine matrix values, label, five tone values, label,
// sharpen switch, label, compression. Bounded: at most 4 KiB, every token checked; a malformed
// file is ignored with a message.
bool read_iq_file(IqFile &iq)
{
    std::string path = kez::path("/tmp/xml_tickets/eSCL/IQ.txt");
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    char text[4097];
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    bool too_long = !std::feof(f);
    std::fclose(f);
    text[n] = '\0';
    std::vector<std::string> tokens;
    for (char *save = nullptr, *t = strtok_r(text, " \t\r\n", &save); t; t = strtok_r(nullptr, " \t\r\n", &save))
        tokens.emplace_back(t);
    // Positions of the numbers among the 20 tokens (0, 10, 16 and 18 are labels).
    static const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 17, 19};
    int values[16];
    bool ok = !too_long && tokens.size() == 20;
    for (int i = 0; ok && i < 16; ++i) {
        const std::string &t = tokens[(size_t)numbers[i]];
        char *end = nullptr;
        errno = 0;
        long v = std::strtol(t.c_str(), &end, 10);
        ok = !errno && *end == '\0' && v >= INT_MIN && v <= INT_MAX;
        values[i] = (int)v;
    }
    if (!ok) {
        std::printf("%s is malformed, ignored\n", path.c_str());
        return false;
    }
    std::memcpy(iq.matrix, values, sizeof iq.matrix);
    iq.gamma = values[9], iq.shadow = values[10], iq.highlight = values[11];
    iq.brightness = values[12], iq.contrast = values[13];
    iq.sharpen = values[14], iq.compression = values[15];
    return true;
}


}  // namespace kez::escl
