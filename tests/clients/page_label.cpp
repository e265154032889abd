#include "page_label.hpp"

#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/vantor/page_image.hpp"

namespace clients_test {
namespace {

// Dark pixels above the colour bars (the bottom tenth, whose grey levels lie near any
// threshold): the frame and the letters.
std::vector<uint8_t> ink_of(const kez::test::DecodedJpeg& page) {
    const int rows = page.height * 9 / 10;
    std::vector<uint8_t> ink(std::size_t(page.width) * std::size_t(rows));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < page.width; ++x) {
            unsigned level = page.at(x, y, 0);
            if (page.components == 3)
                level = (299u * page.at(x, y, 0) + 587u * page.at(x, y, 1) + 114u * page.at(x, y, 2)) / 1000u;
            ink[std::size_t(y) * std::size_t(page.width) + std::size_t(x)] = level < 128;
        }
    }
    return ink;
}

std::size_t mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The ink of the stand-in's drawing of one label at a size, drawn once per test process.
const std::vector<uint8_t>& reference_ink(int width, int height, int sheet, int side) {
    static std::mutex mu;
    static std::map<std::tuple<int, int, int, int>, std::vector<uint8_t>> drawn;
    std::lock_guard<std::mutex> hold(mu);
    std::vector<uint8_t>& ink = drawn[std::make_tuple(width, height, sheet, side)];
    if (ink.empty()) {
        vantor::PageDrawing drawing;
        drawing.width = uint32_t(width);
        drawing.height = uint32_t(height);
        drawing.colour = false;
        drawing.sheet = sheet;
        drawing.side = side;
        drawing.quality = 95;
        std::vector<uint8_t> jpeg;
        if (vantor::page_render_jpeg(drawing, &jpeg)) ink = ink_of(kez::test::decode_jpeg(jpeg));
    }
    return ink;
}

}  // namespace

PageLabel page_label_read(const kez::test::DecodedJpeg& page, int max_sheets) {
    if (!page.ok || page.width <= 0 || page.height <= 0) return {};
    const std::vector<uint8_t> ink = ink_of(page);
    PageLabel best;
    std::size_t best_miss = std::numeric_limits<std::size_t>::max();
    std::size_t second_miss = best_miss;
    for (int sheet = 1; sheet <= max_sheets; ++sheet) {
        for (int side = 1; side <= 2; ++side) {
            const std::vector<uint8_t>& drawn = reference_ink(page.width, page.height, sheet, side);
            if (drawn.size() != ink.size()) return {};
            const std::size_t miss = mismatches(ink, drawn);
            if (miss < best_miss) {
                second_miss = best_miss;
                best_miss = miss;
                best = {sheet, side};
            } else if (miss < second_miss) {
                second_miss = miss;
            }
        }
    }
    // Every other label differs in whole glyph cells; edges blurred by the compression differ
    // in far fewer pixels. A page that is not one of the drawings matches none clearly.
    if (best_miss * 2 >= second_miss) return {};
    return best;
}

}  // namespace clients_test
