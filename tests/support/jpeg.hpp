// Decoding the JPEG sides the services send, with libjpeg, to check what a client gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kez::test {

struct DecodedJpeg {
    bool ok = false;  // every line decoded, and libjpeg warned of nothing (no corrupt data)
    int width = 0;
    int height = 0;
    int components = 0;            // 1 grey, 3 colour
    int density_unit = 0;          // JFIF: 0 none, 1 dots per inch, 2 per cm
    int x_density = 0;
    int y_density = 0;
    std::vector<uint8_t> pixels;   // rows top to bottom, components interleaved
    std::string error;             // libjpeg's message when it failed
    // The sample at (x, y) of component c.
    uint8_t at(int x, int y, int c = 0) const {
        return pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(components) +
                      std::size_t(c)];
    }
};

DecodedJpeg decode_jpeg(const void* data, std::size_t size);
inline DecodedJpeg decode_jpeg(const std::string& bytes) { return decode_jpeg(bytes.data(), bytes.size()); }
inline DecodedJpeg decode_jpeg(const std::vector<uint8_t>& bytes) {
    return decode_jpeg(bytes.data(), bytes.size());
}

}  // namespace kez::test
