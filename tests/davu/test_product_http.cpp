// The product resources over HTTP through the web host: every document parses namespace-aware
// with its root in its namespace, and the PUTs need the administrator.
#include <gtest/gtest.h>

#include <string>

#include "davu_host_fixture.hpp"
#include "product_fixture.hpp"
#include "xpath.hpp"

namespace {

using namespace kez::test;

// The loop runs in steps that depend on each other: the status must be 200 and the body must parse
// before any name is compared, so both are fatal checks that end the test at the first bad row.
TEST(ProductHttp, EveryDocumentParsesWithItsRootInItsNamespace)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    const struct {
        const char *path;
        const char *local;
        std::string ns;
    } rows[] = {
        {"/DevMgmt/ProductConfigDyn.xml", "ProductConfigDyn", kNsPrdcfgdyn2},
        {"/DevMgmt/ProductStatusDyn.xml", "ProductStatusDyn", kNsPsdyn},
        {"/DevMgmt/ProductUsageDyn.xml", "ProductUsageDyn", kNsPudyn},
        {"/DevMgmt/ProductServiceDyn.xml", "ProductServiceDyn", kNsPrdservicedyn},
        {"/DevMgmt/ProductConfigCap.xml", "ProductConfigCap", KEZ_PRODUCT_NS("/davu/productconfigcap/2009/03/16")},
        {"/DevMgmt/ProductStatusCap.xml", "ProductStatusCap", KEZ_PRODUCT_NS("/davu/productstatuscap/2007/10/31")},
        {"/DevMgmt/ProductUsageCap.xml", "ProductUsageCap", KEZ_PRODUCT_NS("/davu/productusagecap/2007/12/11")},
        {"/DevMgmt/ProductServiceCap.xml", "ProductServiceCap", KEZ_PRODUCT_NS("/davu/productservicecap/2009/01/10")},
    };
    for (const auto &r : rows) {
        const HttpResponse resp = host.http("GET", r.path);
        ASSERT_EQ(resp.status, 200) << r.path << "\n" << host.log();
        XmlDoc x(resp.body);
        ASSERT_TRUE(x.ok()) << r.path << ": " << x.error();
        // These paths use local-name() and namespace-uri() and name no prefix, so one parser call
        // without prefix bindings serves all eight roots, whatever prefix a document picked.
        EXPECT_EQ(x.text("local-name(/*)"), r.local) << r.path;
        EXPECT_EQ(x.text("namespace-uri(/*)"), r.ns) << r.path;
        EXPECT_EQ(x.count("/*/*[local-name()='Version']/*[local-name()='Revision']"), 1) << r.path;
    }
    // The configuration capabilities: eight power-save texts, five auto-off times, 16 languages.
    XmlDoc cap(host.http("GET", "/DevMgmt/ProductConfigCap.xml").body, {{"dd", kNsDd}});
    EXPECT_EQ(cap.count("//dd:PowerSaveTimeout"), 8);
    // The whole list is compared, so the order of the times matters as well as their number.
    EXPECT_EQ(cap.texts("//dd:AutoOffTime"), (std::vector<std::string>{"never", "1hour", "2hours", "4hours", "8hours"}));
    EXPECT_EQ(cap.count("//dd:DeviceLanguage"), 16);
}

TEST(ProductHttp, PutsNeedTheAdministrator)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    // The password is set before the first PUT, because the 401 below depends on there being one
    // to miss.
    ASSERT_TRUE(host.set_password("s3cret"));
    const std::string body = config_body("<dd:PowerSaveTimeout>1hour</dd:PowerSaveTimeout>");
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/ProductConfigDyn.xml", "", body), 401);
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/ProductConfigDyn.xml", "admin:s3cret", body), 200) << host.log();
    // The text "1hour" has to arrive at the device as 60 minutes; the GET after it then shows 60
    // turned back into "1hour".
    EXPECT_NE(host.sim().log().find("sleep time 60 written"), std::string::npos) << host.log();
    XmlDoc x(host.http("GET", "/DevMgmt/ProductConfigDyn.xml").body, {{"dd", kNsDd}});
    EXPECT_EQ(x.text("//dd:PowerSaveTimeout"), "1hour");

    // Valid credentials are sent here, so the 405 comes from the read-only serial number and not
    // from the login.
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/ProductConfigDyn.xml", "admin:s3cret",
                          config_body("", "<dd:SerialNumber>X</dd:SerialNumber>")),
              405);
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/ProductServiceDyn.xml", "admin:s3cret",
                          service_body("<prdservicedyn:RollerCleanCount>2</prdservicedyn:RollerCleanCount>")),
              200);
    // An empty alert table is an accepted body. The next request sends the same body without
    // credentials, so the login alone turns 200 into 401.
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/ProductStatusDyn.xml", "admin:s3cret", status_body("")), 200);
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/ProductStatusDyn.xml", "", status_body("")), 401);
}

}  // namespace
