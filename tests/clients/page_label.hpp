// Reading back which sheet and side a scanned page shows. The stand-in draws "SHEET n" over
// "SIDE s" on each page (platform/vantor/page_image.hpp); the page is compared with the stand-in's
// own drawing of every candidate label at the page's size, ink against ink, and the closest wins.
#pragma once

#include <ostream>

#include "jpeg.hpp"

namespace clients_test {

struct PageLabel {
    int sheet = 0;  // from 1; 0 when the page shows no label that could be read
    int side = 0;   // 1 front, 2 back
    bool operator==(const PageLabel& o) const { return sheet == o.sheet && side == o.side; }
};

inline std::ostream& operator<<(std::ostream& os, const PageLabel& l) {
    return os << "sheet " << l.sheet << " side " << l.side;
}

// The label of the decoded page among sheets 1..max_sheets and sides 1 and 2; {0, 0} when the
// page did not decode or no drawing comes close to it.
PageLabel page_label_read(const kez::test::DecodedJpeg& page, int max_sheets);

}  // namespace clients_test
