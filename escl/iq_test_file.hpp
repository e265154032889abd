// The image-quality test file (/tmp/xml_tickets/eSCL/IQ.txt): when it is present, a scan sends its
// colour matrix and takes its tone values, sharpening and compression instead of the request's.
#pragma once

namespace kez::escl {

struct IqFile {
    int matrix[9];
    int gamma, shadow, highlight, brightness, contrast;
    int sharpen;
    int compression;
};

// Reads the file into iq; false when there is none or it is malformed.
bool read_iq_file(IqFile &iq);

}  // namespace kez::escl
