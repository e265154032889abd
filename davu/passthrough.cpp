// Pass-through exports to the scanner-control library: firmware package, factory default and the
// NVRAM image as an XML document.
#include <cstdio>

#include "davuparser.h"
#include "document_file.hpp"
#include "common/paths.hpp"
#include "nvram_xml.h"
#include "platform/kvcc/kvcc.h"

extern "C" {

int KEZ_UpdateFWPackage(int kvc_handle, const void *package, int length, int image_code)
{
    std::printf("%s....\n", __func__);
    return kvcc_write_fwpackage(kvc_handle, package, length, image_code);
}

int KEZ_FactoryDefault(int kvc_handle)
{
    std::printf("%s....\n", __func__);
    int rc = kvcc_cmd_factorydefault(kvc_handle);
    return rc < 0 ? 500 : rc;
}

int KEZ_PostNVRamXML(int kvc_handle, const char *xml)
{
    std::printf("%s....\n", __func__);
    unsigned char image[KVCC_NVRAM_SIZE] = {};
    // Only a whole, well-formed image goes to the scanner.
    if (wrapper_xml2nvramformat(xml, image) != 0)
        return 500;
    int rc = kvcc_write_nvram(kvc_handle, 0, image, KVCC_NVRAM_SIZE);
    return rc < 0 ? 500 : rc;
}

int KEZ_GetNVRamXML(int kvc_handle, char **out, int *length)
{
    std::printf("%s....\n", __func__);
    unsigned char image[KVCC_NVRAM_SIZE] = {};
    if (kvcc_read_nvram(kvc_handle, image, 0, KVCC_NVRAM_SIZE) < 0)
        return 500;
    std::string path = kez::path("/tmp/scanner_nvram.xml");
    if (wrapper_nvram2xmlformat(image, path.c_str()) != 0)
        return -1;
    return common_read_file_data(path.c_str(), out, length);
}

}  // extern "C"
