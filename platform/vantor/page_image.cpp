// Page rendering and JPEG encoding (libjpeg), one line at a time so that large pages need no
// whole-page buffer.
#include "platform/vantor/page_image.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace vantor {
namespace {

// ------------------------------------------------------------------------------------------
// 5 x 7 block glyphs, one byte per row, bit 4 the leftmost cell.
// ------------------------------------------------------------------------------------------
struct Glyph {
    char c;
    uint8_t rows[7];
};

// clang-format off
const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};
// clang-format on

const uint8_t* glyph_rows(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    return kGlyphs[sizeof(kGlyphs) / sizeof(kGlyphs[0]) - 1].rows;
}

// One line of text placed on the page: cell size, top-left corner.
struct TextLine {
    std::string text;
    uint32_t cell = 1;
    uint32_t x0 = 0;
    uint32_t y0 = 0;
    uint32_t columns() const { return uint32_t(text.size()) * 6 - 1; }
};

bool text_ink(const TextLine& t, uint32_t x, uint32_t y) {
    if (y < t.y0 || x < t.x0) return false;
    const uint32_t cy = (y - t.y0) / t.cell;
    const uint32_t cx = (x - t.x0) / t.cell;
    if (cy >= 7 || cx >= t.columns()) return false;
    const uint32_t ch = cx / 6, col = cx % 6;
    if (col == 5) return false;
    return (glyph_rows(t.text[ch])[cy] >> (4 - col)) & 1u;
}

// Lays the two text lines out in the upper part of the page, as large as fits.
void layout_text(const PageDrawing& s, TextLine* l1, TextLine* l2) {
    l1->text = "SHEET " + std::to_string(s.sheet);
    l2->text = "SIDE " + std::to_string(s.side);
    const uint32_t cols = std::max(l1->columns(), l2->columns());
    uint32_t cell = s.width * 8 / 10 / cols;
    const uint32_t by_height = s.height * 6 / 10 / 17;  // two lines of 7 rows and a gap of 3
    if (by_height < cell) cell = by_height;
    if (cell == 0) cell = 1;
    for (TextLine* l : {l1, l2}) {
        l->cell = cell;
        const uint32_t w = l->columns() * cell;
        l->x0 = s.width > w ? (s.width - w) / 2 : 0;
    }
    l1->y0 = s.height / 10;
    l2->y0 = l1->y0 + 10 * cell;
}

struct Rgb {
    uint8_t r, g, b;
};

// Colour of one pixel.
Rgb page_pixel(const PageDrawing& s, const TextLine& l1, const TextLine& l2, uint32_t x, uint32_t y) {
    const uint32_t frame = std::max<uint32_t>(1, std::min(s.width, s.height) / 100);
    if (y >= s.height * 9 / 10) {
        const uint32_t third = x * 3 / s.width;
        if (third == 0) return {220, 20, 20};
        if (third == 1) return {20, 200, 20};
        return {20, 20, 220};
    }
    if (x < frame || y < frame || x >= s.width - frame) return {0, 0, 0};
    if (text_ink(l1, x, y) || text_ink(l2, x, y)) return {0, 0, 0};
    return {255, 255, 255};
}

// Rows fall into a few kinds (frame, plain, one glyph row of a text line, bars) that repeat
// over many lines; a row is computed once per run of its kind.
int row_kind(const PageDrawing& s, const TextLine& l1, const TextLine& l2, uint32_t y) {
    const uint32_t frame = std::max<uint32_t>(1, std::min(s.width, s.height) / 100);
    if (y >= s.height * 9 / 10) return 1;
    if (y < frame) return 2;
    if (y >= l1.y0 && y < l1.y0 + 7 * l1.cell) return 10 + int((y - l1.y0) / l1.cell);
    if (y >= l2.y0 && y < l2.y0 + 7 * l2.cell) return 20 + int((y - l2.y0) / l2.cell);
    return 0;
}

uint8_t grey_of(Rgb c) { return uint8_t((299u * c.r + 587u * c.g + 114u * c.b) / 1000u); }

// libjpeg's fatal errors: with the sizes checked beforehand only an allocation failure is left,
// which the simulator does not survive anyway; say what happened before ending.
void on_jpeg_error(j_common_ptr cinfo) {
    char msg[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, msg);
    std::fprintf(stderr, "vantor_sim: JPEG encoder: %s\n", msg);
    std::abort();
}

}  // namespace

bool page_render_jpeg(const PageDrawing& s, std::vector<uint8_t>* out) {
    if (out == nullptr || s.width == 0 || s.height == 0 || s.width > 65500 || s.height > 65500)
        return false;
    TextLine l1, l2;
    layout_text(s, &l1, &l2);

    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = on_jpeg_error;
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long mem_size = 0;
    jpeg_mem_dest(&cinfo, &mem, &mem_size);
    cinfo.image_width = s.width;
    cinfo.image_height = s.height;
    cinfo.input_components = s.colour ? 3 : 1;
    cinfo.in_color_space = s.colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, s.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    std::vector<uint8_t> line(std::size_t(s.width) * (s.colour ? 3 : 1));
    int kind = -1;
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t y = cinfo.next_scanline;
        const int k = row_kind(s, l1, l2, y);
        for (uint32_t x = 0; k != kind && x < s.width; ++x) {
            const Rgb c = page_pixel(s, l1, l2, x, y);
            if (s.colour) {
                line[3 * x] = c.r;
                line[3 * x + 1] = c.g;
                line[3 * x + 2] = c.b;
            } else {
                line[x] = grey_of(c);
            }
        }
        kind = k;
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    out->assign(mem, mem + mem_size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return true;
}

}  // namespace vantor
