// The NVRAM/XML converter over Mini-XML.
#include "nvram_xml.h"

#include <mxml.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Value of one hexadecimal digit in either case, or -1: 'B' is lowered to 'b' and gives 11.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // tolower() is undefined for negative values, hence the cast through unsigned char.
    c = (char)std::tolower((unsigned char)c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Load callback that makes Mini-XML keep element content as one opaque string, which is what
// mxmlGetOpaque needs.
mxml_type_t opaque(mxml_node_t *)
{
    return MXML_OPAQUE;
}

}  // namespace

extern "C" {

int wrapper_xml2nvramformat(const char *xml, unsigned char *image)
{
    if (!xml || !image)
        return -1;
    mxml_node_t *tree = mxmlLoadString(nullptr, xml, opaque);
    if (!tree)
        return -1;
    int rc = -1;
    mxml_node_t *data = mxmlFindPath(tree, "NVRAM/Data");
    const char *text = data ? mxmlGetOpaque(data) : nullptr;
    if (text) {
        std::string hex;
        // White space is dropped before counting, so the digits may be wrapped over lines as long
        // as exactly 576 remain.
        for (const char *p = text; *p; ++p)
            if (!std::isspace((unsigned char)*p))
                hex += *p;
        if (hex.size() == 2 * NVRAM_XML_IMAGE_SIZE) {
            // Decoding goes to a local array first, so a bad digit leaves the caller's image
            // unchanged.
            unsigned char out[NVRAM_XML_IMAGE_SIZE];
            rc = 0;
            for (int i = 0; i < NVRAM_XML_IMAGE_SIZE && rc == 0; ++i) {
                // The text "3F" gives hi 3 and lo 15, and so the byte 3 << 4 | 15 = 63.
                int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
                if (hi < 0 || lo < 0)
                    rc = -1;
                else
                    out[i] = (unsigned char)(hi << 4 | lo);
            }
            if (rc == 0)
                std::memcpy(image, out, sizeof out);
        }
    }
    // text points into the tree, so the tree is deleted after the last use of it.
    mxmlDelete(tree);
    return rc;
}

int wrapper_nvram2xmlformat(const unsigned char *image, const char *path)
{
    if (!image || !path)
        return -1;
    FILE *f = std::fopen(path, "w");
    if (!f)
        return -1;
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NVRAM size=\"%d\">\n<Data>", NVRAM_XML_IMAGE_SIZE);
    for (int i = 0; i < NVRAM_XML_IMAGE_SIZE; ++i)
        std::fprintf(f, "%02X", image[i]);
    std::fprintf(f, "</Data>\n</NVRAM>\n");
    // fclose() writes out what stdio still buffers, so a failure there also gives -1.
    return std::fclose(f) == 0 ? 0 : -1;
}

}  // extern "C"
