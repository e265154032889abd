// The web server stand-in with the handler library loaded, end to end over HTTP with curl.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "namespace_hosts.h"
#include "webhost_fixture.hpp"

namespace {

using kez::test::WebHost;

std::string xpath(const std::string &file, const std::string &expr)
{
    std::string out = kez::test::run("xmllint --xpath '" + expr + "' '" + file + "' 2>&1");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST(WebHost, ServesTheDiscoveryTreeThatANamespaceAwareParserReads)
{
    WebHost host;
    ASSERT_TRUE(host.start());
    int status = 0;
    std::string doc = host.get("/DevMgmt/DiscoveryTree.xml", &status);
    ASSERT_EQ(status, 200);
    std::string file = host.root + "/fetched.xml";
    host.put_file("/fetched.xml", doc);
    EXPECT_EQ(kez::test::run("xmllint --noout '" + file + "' 2>&1"), "");

    const std::string davu = "http://" KEZ_NS_HOST "/schemas/imaging/con/davu/2007/09/21";
    const std::string dd = "http://" KEZ_NS_HOST "/schemas/imaging/con/dictionaries/1.0/";
    auto count = [&](const std::string &local, const std::string &ns) {
        return xpath(file, "count(/*/*[local-name()=\"" + local + "\" and namespace-uri()=\"" + ns + "\"])");
    };
    EXPECT_EQ(xpath(file, "namespace-uri(/*)"), davu);
    EXPECT_EQ(xpath(file, "local-name(/*)"), "DiscoveryTree");
    EXPECT_EQ(count("SupportedTree", davu), "10");
    EXPECT_EQ(count("SupportedIfc", davu), "6");
    EXPECT_EQ(count("SupportedFeature", davu), "0");
    EXPECT_EQ(count("Version", dd), "1");
    // Rows in table order; only the first carries the privacy list.
    EXPECT_EQ(xpath(file, "string(/*/*[local-name()=\"SupportedTree\"][1]/*[local-name()=\"ResourceURI\"])"),
              "/DevMgmt/ProductConfigDyn.xml");
    EXPECT_EQ(xpath(file, "string(/*/*[local-name()=\"SupportedTree\"][10]/*[local-name()=\"ResourceURI\"])"),
              "/DevMgmt/ProductServiceCap.xml");
    EXPECT_EQ(xpath(file, "string(/*/*[local-name()=\"SupportedIfc\"][3]/*[local-name()=\"ManifestURI\"])"),
              "/eSCL/eSclManifest.xml");
    EXPECT_EQ(xpath(file, "count(//*[local-name()=\"PrivacySupported\"])"), "1");
    EXPECT_EQ(xpath(file, "normalize-space(/*/*[local-name()=\"SupportedTree\"][1]/*[local-name()=\"PrivacySupported\"])"),
              "anonymous");
    EXPECT_EQ(xpath(file, "count(/*/namespace::*)"), "44");  // the 43 of the table and xml
}

TEST(WebHost, ServesStaticDocumentsAndOnlyFromTheirService)
{
    WebHost host;
    host.put_file("/tmp/xml_tickets/DevMgmt/ProductConfigCap.xml", "<cap>static</cap>\n");
    host.put_file("/datafs/secret.xml", "<secret/>");
    ASSERT_TRUE(host.start());
    int status = 0;
    EXPECT_EQ(host.get("/DevMgmt/ProductConfigCap.xml", &status), "<cap>static</cap>\n");
    EXPECT_EQ(status, 200);
    host.get("/DevMgmt/Missing.xml", &status);
    EXPECT_EQ(status, 404);
    host.get("/DevMgmt/..%2F..%2F..%2Fdatafs%2Fsecret.xml", &status);
    EXPECT_EQ(status, 404);
    host.get("/Nowhere/x.xml", &status);
    EXPECT_EQ(status, 404);
}

TEST(WebHost, AnswersOnIpv6TooWhereTheHostHasIt)
{
    if (!kez::test::have_ipv6_loopback())
        GTEST_SKIP() << "no IPv6 loopback here";
    WebHost host;
    ASSERT_TRUE(host.start());
    std::string code = kez::test::run("curl -s -g -o /dev/null -w '%{http_code}' 'http://[::1]:" +
                                      std::to_string(host.port) + "/DevMgmt/DiscoveryTree.xml'");
    EXPECT_EQ(code, "200");
}

TEST(WebHost, ConcurrentGetsReturnWholeDocuments)
{
    WebHost host;
    ASSERT_TRUE(host.start());
    std::string reference = host.get("/DevMgmt/DiscoveryTree.xml");
    ASSERT_FALSE(reference.empty());
    std::vector<std::string> got(8 * 6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 6; ++i)
                got[t * 6 + i] = host.get("/DevMgmt/DiscoveryTree.xml");
        });
    for (auto &th : threads)
        th.join();
    for (const std::string &g : got)
        EXPECT_EQ(g, reference);
}

TEST(WebHost, AStandardEsclClientReadsTheCapabilities)
{
    WebHost host;
    std::ifstream caps(std::string(KEZ_ESCL_TEMPLATES) + "/ScannerCapabilities");
    std::stringstream text;
    text << caps.rdbuf();
    host.put_file("/web/eSCL/ScannerCapabilities", text.str());
    ASSERT_TRUE(host.start());
    int status = 0;
    std::string doc = host.get("/eSCL/ScannerCapabilities", &status);
    ASSERT_EQ(status, 200);
    EXPECT_NE(doc.find("<scan:AdfOption>Duplex</scan:AdfOption>"), std::string::npos);

    // sane-airscan, configured by URL, lists the feeder sources and the resolutions it read.
    std::string conf = host.root + "/sane";
    kez::test::run("mkdir -p '" + conf + "'");
    host.put_file("/sane/dll.conf", "airscan\n");
    host.put_file("/sane/airscan.conf", "[devices]\n\"Kez\" = " + host.url("/eSCL") +
                                            ", eSCL\n[options]\ndiscovery = disable\n");
    std::string body = "<scan:ScanSettings xmlns:scan=\"http://" KEZ_NS_HOST2 "/imaging/escl/2011/05/03\" "
                       "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:InputSource>Feeder</pwg:InputSource>"
                       "<scan:ColorMode>Grayscale8</scan:ColorMode></scan:ScanSettings>";
    host.put_file("/body.xml", body);
    std::string info = kez::test::run("curl -s -X PUT --data-binary @'" + host.root + "/body.xml' '" +
                                      host.url("/eSCL/ScanBufferInfo") + "'");
    EXPECT_NE(info.find("<scan:BytesPerLine>2550</scan:BytesPerLine>"), std::string::npos) << info;

    std::string help = kez::test::run("SANE_CONFIG_DIR='" + conf +
                                      "' timeout 60 scanimage -d 'airscan:e0:Kez' --help 2>&1");
    EXPECT_NE(help.find("--source ADF|ADF Duplex"), std::string::npos) << help;
    EXPECT_NE(help.find("75|100|150|200|300|400|600dpi"), std::string::npos) << help;
    EXPECT_NE(help.find("Color|Gray"), std::string::npos) << help;
}

}  // namespace
