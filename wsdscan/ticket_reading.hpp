// What the service makes of a scan ticket: every document parameter with its default filled in.
// CreateScanJob keeps it in the job's history slot, so the job queries can report it.
#pragma once

#include <string>

namespace wsdscan {

// What the service makes of a ticket, with every default filled in.
struct TicketReading {
    std::string format = "exif";
    int quality = 0;
    int images_to_transfer = 0;
    bool has_images_to_transfer = false;
    std::string input_source = "ADF";
    bool has_input_source = false;
    std::string content_type = "Photo";
    bool input_size_choice_missing = false;
    int size_width = 8500, size_height = 14000;  // thousandths of an inch
    int scale_width = 100, scale_height = 100;
    std::string rotation = "0";
    int x_offset = 0, y_offset = 0, region_width = 8500, region_height = 14000;
    std::string color = "RGB24";
    int res_width = 300, res_height = 300;
};

}  // namespace wsdscan
