// The page the simulated scanner "scans": a white sheet with a frame, its sheet number and
// side number in large block letters ("SHEET 2" over "SIDE 1"; side 1 is the front, 2 the
// back) and three bars along the bottom edge, encoded as one complete JPEG.
//
// Layout a test can probe: the bars fill the bottom tenth of the page (rows from
// height * 9 / 10), each a third of the width, left to right red, green and blue (in grey:
// the grey levels of those colours). The rest of the page is white except for the frame and
// the black letters.
#pragma once

#include <cstdint>
#include <vector>

namespace vantor {

struct PageDrawing {
    uint32_t width = 0;   // pixels per line
    uint32_t height = 0;  // lines
    bool colour = true;   // 3 components (RGB), else 1 (grey)
    int sheet = 1;        // sheet number shown, from 1
    int side = 1;         // side number shown: 1 front, 2 back
    int quality = 80;     // JPEG quality
};

// Encodes the page. Returns false when the size is not encodable (0 or above 65500).
bool page_render_jpeg(const PageDrawing& page, std::vector<uint8_t>* out);

}  // namespace vantor
