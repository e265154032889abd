// The DAVU resources of the web host over HTTP: the administrator's Digest check (with curl as
// the client), the static documents and what the prefix rows never serve.
#include <gtest/gtest.h>

#include <string>

#include "admin_realm.h"
#include "davu_host_fixture.hpp"
#include "namespace_hosts.h"
#include "xpath.hpp"

namespace {

using kez::test::DavuHost;

const std::string password = "Adm1n-Pa55word";

using kez::test::curl_status;

TEST(DavuHttp, WritesNeedTheAdministratorOnceAPasswordIsSet)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    ASSERT_TRUE(host.set_password(password));

    // Unauthenticated: 401 with a Digest challenge of the shared realm, never Basic.
    const kez::test::HttpResponse r = host.http("PUT", "/DevMgmt/ProductConfigDyn.xml", "<x/>");
    EXPECT_EQ(r.status, 401);
    const std::string challenge = r.header("www-authenticate");
    EXPECT_EQ(challenge.rfind("Digest ", 0), 0u) << challenge;
    EXPECT_NE(challenge.find("realm=\"" KEZ_ADMIN_REALM "\""), std::string::npos) << challenge;
    EXPECT_NE(challenge.find("qop=\"auth\""), std::string::npos) << challenge;
    EXPECT_EQ(challenge.find("Basic"), std::string::npos) << challenge;

    struct Case {
        const char *method;
        const char *path;
        std::string credentials;
        int status;  // 0: anything but 401
    } cases[] = {
        {"PUT", "/DevMgmt/ProductConfigDyn.xml", "admin:wrong", 401},
        {"PUT", "/DevMgmt/ProductConfigDyn.xml", "guest:" + password, 401},
        {"PUT", "/DevMgmt/ProductConfigDyn.xml", "admin:" + password, 0},
        {"POST", "/IoMgmt/Adapters/wifi0/WPS/PinSessions", "", 401},
        {"PUT", "/TimeService/SNTPSync", "", 401},
        {"DELETE", "/Jobs/JobList/1", "", 401},
        {"PUT", "/TimeService/SNTPSync", "admin:" + password, 0},
        // Computers register themselves and scan without the administrator.
        {"POST", "/WalkupScanToComp/WalkupScanToCompDestinations", "", 0},
        {"POST", "/eSCL/ScanJobs", "", 0},
        {"PUT", "/eSCL/ScanBufferInfo", "", 0},
        {"GET", "/DevMgmt/SecurityDyn.xml", "", 200},
    };
    for (const Case &c : cases) {
        const int status = curl_status(host, c.method, c.path, c.credentials);
        if (c.status)
            EXPECT_EQ(status, c.status) << c.method << " " << c.path << " " << c.credentials;
        else
            EXPECT_TRUE(status > 0 && status != 401) << c.method << " " << c.path << " -> " << status;
    }

    // The password is nowhere in what the run left: the logs, the documents, the device's files.
    EXPECT_EQ(kez::test::files_holding(host.root(), password), std::vector<std::string>{});
}

TEST(DavuHttp, NothingIsChallengedWithoutAPassword)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    for (const std::string &content : {std::string("none"), std::string("")}) {
        if (content.empty()) {
            ASSERT_TRUE(host.set_password(""));  // an empty password file: none set
        }
        for (const char *path : {"/DevMgmt/ProductConfigDyn.xml", "/TimeService/SNTPSync", "/Jobs/x"}) {
            const kez::test::HttpResponse r = host.http("PUT", path, "<x/>");
            EXPECT_NE(r.status, 401) << path << " with " << content;
            EXPECT_TRUE(r.header("www-authenticate").empty()) << path;
        }
    }
}

TEST(DavuHttp, ServesTheInstalledStaticDocumentsAndNoWorkingFile)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    const std::string security = "http://" KEZ_NS_HOST "/schemas/imaging/con/security/2009/02/11";
    const std::string dd = "http://" KEZ_NS_HOST "/schemas/imaging/con/dictionaries/1.0/";
    for (const char *path : {"/DevMgmt/SecurityDyn.xml", "/DevMgmt/SecurityCap.xml"}) {
        const kez::test::HttpResponse r = host.http("GET", path);
        ASSERT_EQ(r.status, 200) << path;
        const kez::test::XmlDoc doc(r.body, {{"security", security.c_str()}, {"dd", dd.c_str()}});
        ASSERT_TRUE(doc.ok()) << doc.error() << "\n" << r.body;
        EXPECT_EQ(doc.text("namespace-uri(/*)"), security) << path;
        EXPECT_EQ(doc.text("local-name(/*)"), std::string(path).substr(9, 11)) << path;
        EXPECT_EQ(doc.text("/*/dd:Version/dd:Revision"), "SVN-KOR-DAVU.749") << path;
    }
    // Working files of the service directories are never served by name.
    kez::test::write_file(host.root() + "/tmp/xml_tickets/eSCL/ReserveJobs.xml", "<pin>digest</pin>");
    kez::test::write_file(host.root() + "/tmp/xml_tickets/DevMgmt/Working.xml", "<w/>");
    for (const char *path : {"/eSCL/ReserveJobs.xml", "/DevMgmt/Working.xml", "/DevMgmt/SharePoint",
                             "/DevMgmt/../eSCL/ReserveJobs.xml", "/IoMgmt/x.xml", "/Nowhere/SecurityDyn.xml"})
        EXPECT_EQ(host.http("GET", path).status, 404) << path;
    // A document start-up did not install is not found (not a server fault).
    std::remove((host.root() + "/tmp/xml_tickets/DevMgmt/SecurityCap.xml").c_str());
    EXPECT_EQ(host.http("GET", "/DevMgmt/SecurityCap.xml").status, 404);
}

}  // namespace
