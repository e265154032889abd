// The DiscoveryTree document: the resource trees and interfaces the device offers.
#include <string>

#include "davuH.h"
#include "davuparser.h"
#include "document_file.hpp"
#include "namespace_hosts.h"

namespace {

#define KEZ_DAVU_NS(path) "http://" KEZ_NS_HOST path

struct TreeRow {
    const char *uri;
    const char *type;
    const char *revision;
};

// The resource trees, in the order the document lists them.
const TreeRow totaltree[10] = {
    {"/DevMgmt/ProductConfigDyn.xml", "davu:zqDavuProductConfigDyn",
     KEZ_DAVU_NS("/schemas/imaging/con/davu/productconfigdyn/2009/03/16")},
    {"/DevMgmt/ProductConfigCap.xml", "davu:zqDavuProductConfigCap",
     KEZ_DAVU_NS("/schemas/imaging/con/davu/productconfigcap/2009/03/16")},
    {"/DevMgmt/ProductStatusDyn.xml", "davu:zqDavuProductStatusDyn",
     KEZ_DAVU_NS("/schemas/imaging/con/davu/productstatusdyn/2007/10/31")},
    {"/DevMgmt/ProductStatusCap.xml", "davu:zqDavuProductStatusCap",
     KEZ_DAVU_NS("/schemas/imaging/con/davu/productstatuscap/2007/10/31")},
    {"/DevMgmt/ProductUsageDyn.xml", "davu:zqDavuProductUsageDyn",
     KEZ_DAVU_NS("/schemas/imaging/con/davu/productusagedyn/2007/12/11")},
    {"/DevMgmt/ProductUsageCap.xml", "davu:zqDavuProductUsageCap",
     KEZ_DAVU_NS("/schemas/imaging/con/davu/productusagecap/2007/12/11")},
    {"/DevMgmt/NetAppsDyn.xml", "davu:zqDavuNetAppsDyn", KEZ_DAVU_NS("/schemas/imaging/con/davu/netappdyn/2009/06/24")},
    {"/DevMgmt/NetAppsCap.xml", "davu:zqDavuNetAppsCap", KEZ_DAVU_NS("/schemas/imaging/con/davu/netappcap/2009/06/24")},
    {"/DevMgmt/ProductServiceDyn.xml", "davu:zqDavuProductServiceDyn",
     KEZ_DAVU_NS("/schemas/imaging/con/davu/productservicedyn/2009/01/10")},
    {"/DevMgmt/ProductServiceCap.xml", "davu:zqDavuProductServiceCap",
     KEZ_DAVU_NS("/schemas/imaging/con/davu/productservicecap/2009/01/10")},
};

// The supported interfaces, each located by its manifest.
const TreeRow totalIfc[6] = {
    {"/EventMgmt/EventMgmtManifest.xml", "davu:zqDavuEventMgmtManifest", nullptr},
    {"/IoMgmt/IoMgmtManifest.xml", "davu:zqDavuIoMgmt", nullptr},
    {"/eSCL/eSclManifest.xml", "eSCL:eSclManifest", nullptr},
    {"/WalkupScanToComp/WalkupScanToCompManifest.xml", "davu:zqDavuWalkupScanToCompManifest", nullptr},
    {"/DevMgmt/SendUSB/SendUSBServiceManifest.xml", "davu:zqDavuSendUSBServiceManifest", nullptr},
    {"/DevMgmt/NetAppsSecureManifest.xml", "davu:zqDavuNetAppsSecureManifest", nullptr},
};

const char *const manifest_revision = KEZ_DAVU_NS("/schemas/imaging/con/davu/manifest/2009/03/24");

}  // namespace

extern "C" int DAVU_GetDiscoveryTree(char **out, int *length)
{
    using namespace kez::davu;
    auto write = [](struct soap *soap) {
        dd__Version version;
        soap_default_dd__Version(soap, &version);
        version.dd__Revision_ = (char *)"SVN-KOR-DAVU.718";
        version.dd__Date_ = (char *)"2014-01-29";

        int anonymous = 0;
        davu__PrivacySupported privacy;
        soap_default_davu__PrivacySupported(soap, &privacy);
        privacy.__sizePrivacy = 1;
        privacy.davu__Privacy = &anonymous;

        davu__SupportedTree trees[10];
        for (int i = 0; i < 10; ++i) {
            soap_default_davu__SupportedTree(soap, &trees[i]);
            trees[i].dd__ResourceURI = (char *)totaltree[i].uri;
            trees[i].dd__ResourceType_ = (char *)totaltree[i].type;
            trees[i].dd__Revision_ = (char *)totaltree[i].revision;
        }
        trees[0].davu__PrivacySupported_ = &privacy;

        davu__SupportedIfc ifcs[6];
        for (int i = 0; i < 6; ++i) {
            soap_default_davu__SupportedIfc(soap, &ifcs[i]);
            ifcs[i].davu__ManifestURI = (char *)totalIfc[i].uri;
            ifcs[i].dd__ResourceType_ = (char *)totalIfc[i].type;
            ifcs[i].dd__Revision_ = (char *)manifest_revision;
        }

        davu__DiscoveryTree tree;
        soap_default_davu__DiscoveryTree(soap, &tree);
        tree.dd__Version_ = &version;
        tree.__sizeSupportedTree = 10;
        tree.davu__SupportedTree_ = trees;
        tree.__sizeSupportedIfc = 6;
        tree.davu__SupportedIfc_ = ifcs;

        if (soap_begin_send(soap) == SOAP_OK) {
            soap_serialize_davu__DiscoveryTree(soap, &tree);
            if (soap_put_davu__DiscoveryTree(soap, &tree, "davu:DiscoveryTree", "") == SOAP_OK)
                soap_end_send(soap);
        }
    };
    return write_document(ticket_path("DevMgmt", "DiscoveryTree.xml"), MODE_DAVU_STRICT, 0600, write, out, length);
}
