// The web server stand-in with the handler library loaded, end to end over HTTP.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "files.hpp"
#include "namespace_hosts.h"
#include "webhost_fixture.hpp"
#include "xpath.hpp"

namespace {

using kez::test::WebHost;

TEST(WebHost, ServesTheDiscoveryTreeThatANamespaceAwareParserReads)
{
    WebHost host;
    ASSERT_TRUE(host.start()) << host.why();
    const kez::test::HttpResponse r = host.get("/DevMgmt/DiscoveryTree.xml");
    ASSERT_EQ(r.status, 200);
    const std::string davu = "http://" KEZ_NS_HOST "/schemas/imaging/con/davu/2007/09/21";
    const std::string dd = "http://" KEZ_NS_HOST "/schemas/imaging/con/dictionaries/1.0/";
    const kez::test::XmlDoc doc(r.body, {{"davu", davu.c_str()}, {"dd", dd.c_str()}});
    ASSERT_TRUE(doc.ok()) << doc.error() << "\n" << r.body;

    EXPECT_EQ(doc.text("namespace-uri(/*)"), davu);
    EXPECT_EQ(doc.text("local-name(/*)"), "DiscoveryTree");
    EXPECT_EQ(doc.count("/*/davu:SupportedTree"), 10);
    EXPECT_EQ(doc.count("/*/davu:SupportedIfc"), 6);
    EXPECT_EQ(doc.count("/*/davu:SupportedFeature"), 0);
    EXPECT_EQ(doc.count("/*/dd:Version"), 1);
    // Rows in table order; only the first carries the privacy list.
    EXPECT_EQ(doc.text("/*/davu:SupportedTree[1]/*[local-name()='ResourceURI']"), "/DevMgmt/ProductConfigDyn.xml");
    EXPECT_EQ(doc.text("/*/davu:SupportedTree[10]/*[local-name()='ResourceURI']"), "/DevMgmt/ProductServiceCap.xml");
    EXPECT_EQ(doc.text("/*/davu:SupportedIfc[3]/*[local-name()='ManifestURI']"), "/eSCL/eSclManifest.xml");
    EXPECT_EQ(doc.count("//*[local-name()='PrivacySupported']"), 1);
    EXPECT_EQ(doc.text("normalize-space(/*/davu:SupportedTree[1]/*[local-name()='PrivacySupported'])"), "anonymous");
    EXPECT_EQ(doc.count("/*/namespace::*"), 44);  // the 43 of the table and xml
}

TEST(WebHost, ServesStaticDocumentsAndOnlyFromTheirService)
{
    WebHost host;
    // Served by the prefix row are the documents start-up installs (SecurityCap.xml is one), not
    // whatever else the service directory holds.
    host.put_file("/tmp/xml_tickets/DevMgmt/SecurityCap.xml", "<cap>static</cap>\n");
    host.put_file("/tmp/xml_tickets/DevMgmt/Working.xml", "<working/>\n");
    host.put_file("/datafs/secret.xml", "<secret/>");
    ASSERT_TRUE(host.start()) << host.why();
    const kez::test::HttpResponse served = host.get("/DevMgmt/SecurityCap.xml");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "<cap>static</cap>\n");
    for (const char *path : {"/DevMgmt/Missing.xml", "/DevMgmt/Working.xml",
                             "/DevMgmt/..%2F..%2F..%2Fdatafs%2Fsecret.xml", "/Nowhere/x.xml"})
        EXPECT_EQ(host.get(path).status, 404) << path;
}

TEST(WebHost, AnswersOnIpv6TooWhereTheHostHasIt)
{
    if (!kez::test::have_ipv6_loopback())
        GTEST_SKIP() << "no IPv6 loopback here";
    WebHost host;
    ASSERT_TRUE(host.start()) << host.why();
    const kez::test::HttpResponse r = host.get("/DevMgmt/DiscoveryTree.xml", AF_INET6);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(kez::test::XmlDoc(r.body).ok()) << r.body;
}

TEST(WebHost, ConcurrentGetsReturnWholeDocuments)
{
    WebHost host;
    ASSERT_TRUE(host.start()) << host.why();
    const kez::test::HttpResponse reference = host.get("/DevMgmt/DiscoveryTree.xml");
    ASSERT_EQ(reference.status, 200);
    ASSERT_FALSE(reference.body.empty());
    std::vector<kez::test::HttpResponse> got(8 * 6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 6; ++i)
                got[t * 6 + i] = host.get("/DevMgmt/DiscoveryTree.xml");
        });
    for (auto &th : threads)
        th.join();
    for (const kez::test::HttpResponse &g : got) {
        EXPECT_EQ(g.status, 200);
        EXPECT_EQ(g.body, reference.body);
    }
}

TEST(WebHost, AStandardEsclClientReadsTheCapabilities)
{
    WebHost host;
    host.put_file("/web/eSCL/ScannerCapabilities",
                  kez::test::read_file(std::string(KEZ_ESCL_TEMPLATES) + "/ScannerCapabilities"));
    ASSERT_TRUE(host.start()) << host.why();
    const kez::test::HttpResponse caps = host.get("/eSCL/ScannerCapabilities");
    ASSERT_EQ(caps.status, 200);
    EXPECT_NE(caps.body.find("<scan:AdfOption>Duplex</scan:AdfOption>"), std::string::npos);

    const std::string body = "<scan:ScanSettings xmlns:scan=\"http://" KEZ_NS_HOST2 "/imaging/escl/2011/05/03\" "
                             "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:InputSource>Feeder</pwg:InputSource>"
                             "<scan:ColorMode>Grayscale8</scan:ColorMode></scan:ScanSettings>";
    const kez::test::HttpResponse info = kez::test::http_request(host.port(), "PUT", "/eSCL/ScanBufferInfo", body,
                                                                 "Content-Type: text/xml\r\n");
    EXPECT_EQ(info.status, 200);
    EXPECT_NE(info.body.find("<scan:BytesPerLine>2550</scan:BytesPerLine>"), std::string::npos) << info.body;

    // sane-airscan, configured by URL, lists the feeder sources and the resolutions it read.
    if (access("/usr/bin/scanimage", X_OK) != 0)
        GTEST_SKIP() << "scanimage is not installed";
    host.put_file("/sane/dll.conf", "airscan\n");
    host.put_file("/sane/airscan.conf", "[devices]\n\"Kez\" = " + host.url("/eSCL") +
                                            ", eSCL\n[options]\ndiscovery = disable\n");
    kez::test::ProcessOptions o;
    o.program = "/usr/bin/scanimage";
    o.args = {"-d", "airscan:e0:Kez", "--help"};
    o.env = {{"SANE_CONFIG_DIR", host.root().at("/sane")}};
    o.log = host.root().at("/scanimage.log");
    const kez::test::ClientRun help = kez::test::run_client(o, std::chrono::seconds(60));
    ASSERT_TRUE(help.ended) << help.describe << "\n" << help.output;
    EXPECT_NE(help.output.find("--source ADF|ADF Duplex"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("75|100|150|200|300|400|600dpi"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("Color|Gray"), std::string::npos) << help.output;
}

}  // namespace
