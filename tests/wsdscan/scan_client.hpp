// A WS-Scan client for the tests: CreateScanJob and RetrieveImage over real sockets, the MTOM
// reply split into its parts, and the JPEG of a side decoded with libjpeg.
#pragma once

#include <string>
#include <vector>

#include "harness.hpp"
#include "jpeg.hpp"

namespace wsdscan_test {

struct ScanTicket {
    std::string source = "ADF";  // InputSource
    int images = -1;             // ImagesToTransfer, -1 absent
    std::string color = "RGB24";
    int dpi = 300;
    int width = 8500, height = 11000;  // InputMediaSize, thousandths of an inch
    std::string format = "exif";
};

std::string ticket_parameters(const ScanTicket& t);

struct Job {
    bool ok = false;
    int id = 0;
    std::string token;
    HttpResponse response;
};
Job create_job(int port, const ScanTicket& t);

struct Side {
    bool reply_complete = false;  // the whole reply arrived with its closing boundary
    int status = 0;
    std::string fault_subcode;    // of a fault reply
    bool fault = false;
    std::string content_type;     // of the image part
    std::string image;            // the image part's bytes
};
Side retrieve_image(int port, int id, const std::string& token);

using kez::test::decode_jpeg;
using kez::test::DecodedJpeg;

}  // namespace wsdscan_test
