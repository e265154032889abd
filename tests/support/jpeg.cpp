/*
 * Decodes a JPEG in memory with libjpeg, row by row into one interleaved buffer. Fatal errors come
 * back as a message in the result: on_error jumps into decode_jpeg, because the library's default
 * handler would end the process.
 */
#include "jpeg.hpp"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kez::test {

namespace {

struct JpegError {
    // Must stay the first member: on_error casts libjpeg's pointer to it into a JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    std::string message;
};

void on_error(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    char text[JMSG_LENGTH_MAX];
    (*c->err->format_message)(c, text);
    e->message = text;
    std::longjmp(e->jump, 1);
}

// Keeps libjpeg from printing; warnings are still counted in num_warnings.
void on_message(j_common_ptr) {}

}  // namespace

DecodedJpeg decode_jpeg(const void* data, std::size_t size) {
    DecodedJpeg img;
    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error;
    err.mgr.output_message = on_message;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        // A fresh result, so that sizes or rows stored before the error do not reach the caller.
        DecodedJpeg failed;
        failed.error = err.message;
        return failed;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    img.width = int(d.output_width);
    img.height = int(d.output_height);
    img.components = d.output_components;
    img.density_unit = d.density_unit;
    img.x_density = d.X_density;
    img.y_density = d.Y_density;
    // Bytes per row: 100 pixels of 3 components make 300, so row 2 starts at 600.
    const std::size_t stride = std::size_t(img.width) * std::size_t(img.components);
    img.pixels.resize(stride * std::size_t(img.height));
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &img.pixels[std::size_t(d.output_scanline) * stride];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    // Corrupt or cut data shows as warnings (libjpeg fills in what is missing); a clean
    // image has none.
    img.ok = err.mgr.num_warnings == 0;
    if (!img.ok) img.error = "libjpeg reported " + std::to_string(err.mgr.num_warnings) + " warnings";
    jpeg_destroy_decompress(&d);
    return img;
}

}  // namespace kez::test
