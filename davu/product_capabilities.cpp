// The four static capability documents of the product resources, installed by start-up.
#include "document_file.hpp"
#include "product_resources.h"

extern "C" {

int DAVU_GetProductConfigCap(char **out, int *length)
{
    return kez::davu::copy_static_document("DevMgmt", "ProductConfigCap.xml", out, length);
}

int DAVU_GetProductStatCap(char **out, int *length)
{
    return kez::davu::copy_static_document("DevMgmt", "ProductStatusCap.xml", out, length);
}

int DAVU_GetProductUsageCap(char **out, int *length)
{
    return kez::davu::copy_static_document("DevMgmt", "ProductUsageCap.xml", out, length);
}

int DAVU_GetProductServiceCap(char **out, int *length)
{
    return kez::davu::copy_static_document("DevMgmt", "ProductServiceCap.xml", out, length);
}

}  // extern "C"
