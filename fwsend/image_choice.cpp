// Which firmware image the scanner asks for.
#include "fwsend/update_flow.hpp"

namespace fwsend {
namespace {

struct ImageRow {
    uint16_t state;
    int variant;  // -1: any other variant
    ImageChoice choice;
};

const ImageRow kImageTable[] = {
    {kStateReady, 4, {0x1002, 127}},
    {kStateReady, 8, {0x1005, 130}},
    {kStateReady, -1, {0x0101, 120}},
    {kStateReadyNoGuard, 4, {0x1001, 127}},
    {kStateReadyNoGuard, 8, {0x1004, 130}},
    {kStateReadyNoGuard, -1, {0x0004, 120}},
};

}  // namespace

ImageChoice choose_image(uint16_t state, uint8_t variant) {
    for (const ImageRow& row : kImageTable)
        if (row.state == state && (row.variant == variant || row.variant < 0)) return row.choice;
    return kImageTable[2].choice;
}

}  // namespace fwsend
