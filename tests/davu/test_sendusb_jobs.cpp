// The send-to-USB service against the device-program stand-in: the default job's PUT judged by the
// profile bytes and the parameter record the stand-in keeps, its document parsed back
// namespace-aware, the fixed job list, and the resources over HTTP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "send_test_support.hpp"

namespace {

using namespace kez::test;

constexpr size_t kSwitch = 1684;

std::string service(const std::string &members)
{
    return send_body("susb:SendUSBServiceDyn", members);
}

std::string default_job(const std::string &scan, const std::string &attachment, const std::string &path = "")
{
    std::string j = "<susb:DefaultJob>";
    if (!scan.empty())
        j += "<dsd:ScanSettings>" + scan + "</dsd:ScanSettings>";
    if (!attachment.empty())
        j += "<dsd:AttachmentSettings>" + attachment + "</dsd:AttachmentSettings>";
    if (!path.empty())
        j += "<susb:Destination><susb:Path>" + path + "</susb:Path></susb:Destination>";
    return service(j + "</susb:DefaultJob>");
}

class SendUsb : public SendSim {
protected:
    int put(const std::string &body)
    {
        const DavuBodyReference reference{body.c_str()};
        return DAVU_PutSendUSBServiceDyn(&reference);
    }
    Profiles profile() { return read_store(KVCC_PROFILE_USB_DEFAULT, 1); }
    void store_profile(const Profiles &p) { write_store(KVCC_PROFILE_USB_DEFAULT, p); }
    SendDoc dyn() { return SendDoc(document(DAVU_GetSendUSBServiceDyn)); }
};

const char kJob[] = "/susb:SendUSBServiceDyn/susb:DefaultJob/";

TEST_F(SendUsb, ExposureScaleBothWays)
{
    const int stored[] = {2000, 1750, 1500, 1250, 996, 750, 500, 250, 0};
    for (int level = 1; level <= 9; ++level) {
        ASSERT_EQ(put(default_job("<dd:Exposure>" + std::to_string(level) + "</dd:Exposure>", "")), 0);
        EXPECT_EQ(profile().word(0, 986), stored[level - 1]) << level;
        EXPECT_EQ(dyn().text(std::string(kJob) + "dsd:ScanSettings/dd:Exposure"), std::to_string(level));
    }
    for (int level : {0, 10, -1}) {
        ASSERT_EQ(put(default_job("<dd:Exposure>" + std::to_string(level) + "</dd:Exposure>", "")), 0);
        EXPECT_EQ(profile().word(0, 986), 996) << level;
    }
    // A stored value off the scale is reported as the middle level.
    for (int value : {100, 996, 1999}) {
        Profiles p = profile();
        p.set_word(0, 986, value);
        store_profile(p);
        EXPECT_EQ(dyn().text(std::string(kJob) + "dsd:ScanSettings/dd:Exposure"), "5") << value;
    }
}

TEST_F(SendUsb, AttachmentSizeRulesKeepAClassThatAlreadyFits)
{
    const struct {
        int before;
        const char *size;
        int after;
    } rows[] = {
        {4, "standard", 6}, {6, "standard", 6}, {7, "standard", 7}, {8, "standard", 6}, {10, "standard", 6},
        {4, "small", 8},    {6, "small", 8},    {7, "small", 8},    {8, "small", 8},    {10, "small", 10},
        {4, "large", 4},    {6, "large", 3},    {7, "large", 3},    {8, "large", 3},    {10, "large", 3},
    };
    for (const auto &r : rows) {
        Profiles p = profile();
        p.set_byte(0, 958, r.before);
        store_profile(p);
        ASSERT_EQ(put(default_job("", std::string("<dd:DSAttachmentSize>") + r.size + "</dd:DSAttachmentSize>")), 0);
        EXPECT_EQ(profile().byte(0, 958), r.after) << r.size << " on " << r.before;
    }
    const struct {
        int stored;
        const char *text;
    } reads[] = {{3, "large"}, {4, "large"}, {6, "standard"}, {7, "standard"}, {8, "small"}, {10, "small"}};
    for (const auto &r : reads) {
        Profiles p = profile();
        p.set_byte(0, 958, r.stored);
        store_profile(p);
        EXPECT_EQ(dyn().text(std::string(kJob) + "dsd:AttachmentSettings/dd:DSAttachmentSize"), r.text) << r.stored;
    }
}

TEST_F(SendUsb, CodeTablesBothWays)
{
    const std::string at = std::string(kJob) + "dsd:AttachmentSettings/dd:";
    const std::string st = std::string(kJob) + "dsd:ScanSettings/";
    struct Row {
        std::string scan, attachment;
        std::vector<std::pair<size_t, int>> bytes;
        std::string path, text;
    };
    const Row rows[] = {
        {"", "<dd:DSFileType>jpeg</dd:DSFileType>", {{957, 0}, {981, 0}}, at + "DSFileType", "jpeg"},
        {"", "<dd:DSFileType>pdf</dd:DSFileType>", {{957, 1}, {981, 1}, {982, 0}}, at + "DSFileType", "pdf"},
        {"", "<dd:DSFileType>pdfa</dd:DSFileType>", {{957, 1}, {981, 1}, {982, 1}}, at + "DSFileType", "pdfa"},
        {"", "<dd:DSFileType>tiff</dd:DSFileType>", {{957, 2}, {981, 0}}, at + "DSFileType", "tiff"},
        {"", "<dd:DSFileType>mtiff</dd:DSFileType>", {{957, 2}, {981, 1}}, at + "DSFileType", "mtiff"},
        {"", "<dd:DSColorPreference>color</dd:DSColorPreference>", {{956, 2}}, at + "DSColorPreference", "color"},
        {"", "<dd:DSColorPreference>grayscale</dd:DSColorPreference>", {{956, 1}}, at + "DSColorPreference", "grayscale"},
        {"", "<dd:DSColorPreference>monochrome</dd:DSColorPreference>", {{956, 0}}, at + "DSColorPreference", "monochrome"},
        {"", "<dd:DSImageResolution>150dpi</dd:DSImageResolution>", {{960, 150}}, at + "DSImageResolution", "150dpi"},
        {"", "<dd:DSImageResolution>200dpi</dd:DSImageResolution>", {{960, 200}}, at + "DSImageResolution", "200dpi"},
        {"", "<dd:DSImageResolution>300dpi</dd:DSImageResolution>", {{960, 300}}, at + "DSImageResolution", "300dpi"},
        {"", "<dd:DSImageResolution>600dpi</dd:DSImageResolution>", {{960, 600}}, at + "DSImageResolution", "600dpi"},
        {"", "<dd:DSImageResolution>75dpi</dd:DSImageResolution>", {{960, 300}}, at + "DSImageResolution", "300dpi"},
        {"", "<dd:MonochromeTiffCompression>G4</dd:MonochromeTiffCompression>", {{983, 1}}, at + "MonochromeTiffCompression", "G4"},
        {"", "<dd:MonochromeTiffCompression>G3</dd:MonochromeTiffCompression>", {{983, 0}}, at + "MonochromeTiffCompression", "G3"},
        {"", "<dd:MonochromeTiffCompression>Lzw</dd:MonochromeTiffCompression>", {{983, 0}}, at + "MonochromeTiffCompression", "G3"},
        {"<dd:ScanMediaSize>a4</dd:ScanMediaSize>", "", {{962, 0}}, st + "dd:ScanMediaSize", "a4"},
        {"<dd:ScanMediaSize>letter</dd:ScanMediaSize>", "", {{962, 1}}, st + "dd:ScanMediaSize", "letter"},
        {"<dd:ScanMediaSize>legal</dd:ScanMediaSize>", "", {{962, 2}}, st + "dd:ScanMediaSize", "legal"},
        {"<dd:ScanMediaSize>any</dd:ScanMediaSize>", "", {{962, 25}}, st + "dd:ScanMediaSize", "any"},
        {"<dd:ScanMediaSize>a3</dd:ScanMediaSize>", "", {{962, 0}}, st + "dd:ScanMediaSize", "a4"},
        {"<dd:ScanPlexMode>Duplex</dd:ScanPlexMode>", "", {{978, 1}}, st + "dd:ScanPlexMode", "Duplex"},
        {"<dd:ScanPlexMode>Simplex</dd:ScanPlexMode>", "", {{978, 0}}, st + "dd:ScanPlexMode", "Simplex"},
        {"<dsd:AutoStraighten>on</dsd:AutoStraighten>", "", {{976, 1}}, st + "dsd:AutoStraighten", "on"},
        {"<dsd:AutoStraighten>off</dsd:AutoStraighten>", "", {{976, 0}}, st + "dsd:AutoStraighten", "off"},
    };
    for (const Row &r : rows) {
        ASSERT_EQ(put(default_job(r.scan, r.attachment)), 0) << r.scan << r.attachment;
        const Profiles p = profile();
        for (const auto &b : r.bytes)
            EXPECT_EQ(b.first == 960 ? p.word(0, b.first) : p.byte(0, b.first), b.second)
                << r.scan << r.attachment << " at " << b.first;
        SendDoc x = dyn();
        ASSERT_TRUE(x.ok()) << x.error();
        EXPECT_EQ(x.text(r.path), r.text) << r.scan << r.attachment;
    }
    SendDoc x = dyn();
    EXPECT_EQ(x.text(at + "ColorGrayscaleTiffCompression"), "TiffPost6");
}

TEST_F(SendUsb, ColourRulesOfTheFileTypes)
{
    const struct {
        int file_type, pdfa, multipage, colour;  // before
        const char *preference;
        int colour_after, pdfa_after, multipage_after;
    } rows[] = {
        {1, 1, 0, 2, "autoDetect", 3, 0, 1},  // PDF: not PDF/A, multi-page
        {2, 1, 0, 2, "autoDetect", 3, 0, 0},  // TIFF: not PDF/A
        {0, 0, 0, 2, "autoDetect", 3, 0, 0},
        {0, 0, 0, 2, "monochrome", 1, 0, 0},  // a JPEG is sent grey, not black and white
        {1, 0, 1, 2, "monochrome", 0, 0, 1},
        {0, 0, 0, 0, nullptr, 1, 0, 0},       // also when the body names no colour
    };
    for (const auto &r : rows) {
        Profiles p = profile();
        p.set_byte(0, 957, r.file_type);
        p.set_byte(0, 982, r.pdfa);
        p.set_byte(0, 981, r.multipage);
        p.set_byte(0, 956, r.colour);
        store_profile(p);
        const std::string att =
            r.preference ? std::string("<dd:DSColorPreference>") + r.preference + "</dd:DSColorPreference>" : "";
        ASSERT_EQ(put(default_job("<dd:Exposure>5</dd:Exposure>", att)), 0);
        const Profiles after = profile();
        const std::string what = std::to_string(r.file_type) + (r.preference ? r.preference : "-");
        EXPECT_EQ(after.byte(0, 956), r.colour_after) << what;
        EXPECT_EQ(after.byte(0, 982), r.pdfa_after) << what;
        EXPECT_EQ(after.byte(0, 981), r.multipage_after) << what;
    }
}

TEST_F(SendUsb, PutWritesTheParameterRecordThenTheProfile)
{
    for (const char *state : {"enabled", "disabled"}) {
        ASSERT_EQ(put(service(std::string("<susb:SendUSBServiceEnabled>") + state + "</susb:SendUSBServiceEnabled>") ), 0);
        EXPECT_EQ(record(KVCC_PARAM_KIND3, KVCC_PARAM_KIND3_SIZE)[kSwitch], std::string(state) == "enabled" ? 1 : 0);
        EXPECT_EQ(dyn().text("/susb:SendUSBServiceDyn/susb:SendUSBServiceEnabled"), state);
    }
    ASSERT_EQ(put(default_job("", "<dd:FileNamePrefix>scan_</dd:FileNamePrefix>", "\\Scans\\2024")), 0);
    const Profiles p = profile();
    EXPECT_EQ(p.byte(0, 991), 2);
    EXPECT_EQ(p.text(0, 176), "scan_");
    EXPECT_EQ(p.text(0, 4664), "\\Scans\\2024");
    EXPECT_EQ(dyn().text(std::string(kJob) + "susb:Destination/susb:Path"), "\\Scans\\2024");
    const std::string log = sim.log();
    const size_t param = log.rfind("parameter record write kind 3, 1720 bytes, stored");
    const size_t profile_write = log.rfind("scan-profile store write kind 1, 5980 bytes, stored");
    ASSERT_NE(param, std::string::npos) << log;
    ASSERT_NE(profile_write, std::string::npos) << log;
    EXPECT_LT(param, profile_write);
}

TEST_F(SendUsb, RefusedPutsChangeNothing)
{
    ASSERT_EQ(put(default_job("", "", "\\kept")), 0);
    const Profiles before = profile();
    const std::vector<uint8_t> record_before = record(KVCC_PARAM_KIND3, KVCC_PARAM_KIND3_SIZE);
    const struct {
        std::string body;
        int rc;
    } rows[] = {
        {default_job("", "", "\\Sc\xC3\xBC" "ns"), -1},         // a non-ASCII byte in the path
        {default_job("", "", std::string(260, 'p')), 400},      // 259 characters at most
        {default_job("", "<dd:FileNamePrefix>" + std::string(260, 'f') + "</dd:FileNamePrefix>", ""), 400},
        {service("<susb:DefaultJob><dd:Unknown/></susb:DefaultJob>"), -1},
        {service("<susb:SendUSBServiceEnabled>maybe</susb:SendUSBServiceEnabled>"), -1},
        {"<not-xml", -1},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(put(r.body), r.rc) << r.body.substr(r.body.size() > 120 ? r.body.size() - 120 : 0);
        EXPECT_EQ(profile().bytes, before.bytes);
        EXPECT_EQ(record(KVCC_PARAM_KIND3, KVCC_PARAM_KIND3_SIZE), record_before);
    }
    EXPECT_EQ(DAVU_PutSendUSBServiceDyn(nullptr), -1);
    const DavuBodyReference none{nullptr};
    EXPECT_EQ(DAVU_PutSendUSBServiceDyn(&none), -1);
    // A stored path with a top-bit byte refuses every PUT until it is replaced.
    Profiles odd = profile();
    odd.set_byte(0, 4664 + 3, 0xE9);
    store_profile(odd);
    EXPECT_EQ(put(default_job("<dd:Exposure>1</dd:Exposure>", "")), -1);
    EXPECT_EQ(profile().bytes, odd.bytes);
    ASSERT_EQ(put(default_job("", "", std::string(259, 'p'))), 0);
    EXPECT_EQ(profile().text(0, 4664), std::string(259, 'p'));
    // The device program refusing the records is its failure, not the body's.
    sim.set_scenario("refuse_parameter=0x8007\n");
    EXPECT_EQ(put(default_job("", "", "\\x")), 500);
    EXPECT_EQ(document(DAVU_GetSendUSBServiceDyn), "");
    sim.set_scenario("refuse_profile=0x8007\n");
    EXPECT_EQ(put(default_job("", "", "\\x")), 500);
}

TEST_F(SendUsb, FixedJobsAndTheExportsThatStoreNothing)
{
    SendDoc x(document(DAVU_GetSendUSBServicePredefinedJobs));
    ASSERT_TRUE(x.ok()) << x.error();
    const std::string j = "/susb:PredefinedJobs/susb:PredefinedJob";
    ASSERT_EQ(x.count(j), 2);
    for (const char *n : {"[1]/", "[2]/"}) {
        const std::string e = j + n;
        EXPECT_EQ(x.count(e + "dsd:NotificationSettings"), 1);
        EXPECT_EQ(x.text(e + "dsd:ScanSettings/dd:BackgroundRemoval"), "3");
        EXPECT_EQ(x.text(e + "dsd:ScanSettings/dd:Exposure"), "4");
        EXPECT_EQ(x.text(e + "dsd:ScanSettings/dd:OriginalPageBinding"), "shortEdge");
        EXPECT_EQ(x.text(e + "dsd:ScanSettings/dsd:AutoStraighten"), "on");
        EXPECT_EQ(x.text(e + "dsd:AttachmentSettings/dd:DSFileType"), "pdf");
        EXPECT_EQ(x.text(e + "dsd:AttachmentSettings/dd:DSImageResolution"), "300dpi");
        EXPECT_EQ(x.text(e + "dsd:AttachmentSettings/dd:FileNamePrefix"), "%SECURITY_USERNAME%");
        EXPECT_EQ(x.text(e + "dsd:AttachmentSettings/dd:FileNameSuffix"), "%DEVICE_DATE_YYYYMMDD%");
        EXPECT_EQ(x.text(e + "dsd:AttachmentSettings/dd:EncryptAttachment"), "disabled");
        EXPECT_EQ(x.text(e + "susb:Destination/susb:Path"), "\\ZQSCANS");
    }
    const Profiles before = profile();
    char id[64] = "";
    const std::string body = send_body("susb:PredefinedJob", "<dsd:DisplaySettings><dd:Name>mine</dd:Name></dsd:DisplaySettings>");
    ASSERT_EQ(DAVU_PostSendUSBServicePredefinedJobs(body.c_str(), id), 0);
    EXPECT_EQ(std::string(id).size(), 36u);
    EXPECT_EQ(DAVU_PostSendUSBServicePredefinedJobs(send_body("susb:PredefinedJob", "<dd:Nope/>").c_str(), id), -1);
    EXPECT_EQ(SendDoc(document(DAVU_GetSendUSBServicePredefinedJobs)).count(j), 2);
    int rc = -1;
    EXPECT_EQ(id_document(DAVU_GetSendUSBServicePredefinedJobs_id, id, &rc), "");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(DAVU_PutSendUSBServicePredefinedJobs_id(id, body.c_str()), 0);
    EXPECT_EQ(DAVU_DeleteSendUSBServicePredefinedJobs_id(id), 0);
    char copy[64] = "";
    EXPECT_EQ(DAVU_ClonedSendUSBServicePredefinedJobs_id(body.c_str(), id, copy), 0);
    EXPECT_EQ(profile().bytes, before.bytes);

    SendDoc single(document(SendUSBService_PredefinedJob_get));
    ASSERT_TRUE(single.ok()) << single.error();
    EXPECT_EQ(single.text("/susb:PredefinedJob/dsd:DisplaySettings/dd:Name"), "Color Scan");
    EXPECT_EQ(single.text("/susb:PredefinedJob/dsd:DisplaySettings/dsd:Priority"), "1467039364");
    EXPECT_EQ(single.text("/susb:PredefinedJob/dsd:AttachmentSettings/dd:DSAttachmentSize"), "standard");
    EXPECT_EQ(single.text("/susb:PredefinedJob/dsd:ScanSettings/dd:Exposure"), "5");
    EXPECT_EQ(SendDoc(id_document(SendUSBService_PredefinedJob_getID, "x"))
                  .text("/susb:PredefinedJob/dsd:DisplaySettings/dd:Description"),
              "PDF Color 300dpi");
}

TEST(SendUsbHttp, ServiceDocumentsAndTheAdministratorsWrites)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    ASSERT_TRUE(host.set_password("s3cret"));
    for (const char *doc : {"/DevMgmt/SendUSB/SendUSBServiceManifest.xml", "/DevMgmt/SendUSB/SendUSBServiceCap.xml",
                            "/DevMgmt/SendUSB/SendUSBServiceDyn.xml", "/DevMgmt/SendUSB/PredefinedJobs"}) {
        const HttpResponse r = host.http("GET", doc);
        ASSERT_EQ(r.status, 200) << doc << "\n" << host.log();
        EXPECT_TRUE(XmlDoc(r.body).ok()) << doc;
    }
    const std::string body = default_job("<dd:Exposure>9</dd:Exposure>", "", "\\out");
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/SendUSB/SendUSBServiceDyn.xml", "", body), 401);
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/SendUSB/SendUSBServiceDyn.xml", "admin:s3cret", body), 200);
    EXPECT_EQ(curl_status(host, "PUT", "/DevMgmt/SendUSB/SendUSBServiceDyn.xml", "admin:s3cret", "<x"), 400);
    SendDoc x(host.http("GET", "/DevMgmt/SendUSB/SendUSBServiceDyn.xml").body);
    EXPECT_EQ(x.text(std::string(kJob) + "dsd:ScanSettings/dd:Exposure"), "9");
    EXPECT_EQ(x.text(std::string(kJob) + "susb:Destination/susb:Path"), "\\out");

    const std::string list = "/DevMgmt/SendUSB/PredefinedJobs";
    const CurlAnswer made = curl_admin(host, "POST", list, "admin:s3cret", send_body("susb:PredefinedJob", ""));
    ASSERT_EQ(made.status, 201) << host.log();
    const std::string prefix = "http://127.0.0.1:" + std::to_string(host.port()) + list + "/";
    ASSERT_EQ(made.location.compare(0, prefix.size(), prefix), 0) << made.location;
    const std::string id = made.location.substr(prefix.size());
    EXPECT_EQ(host.http("GET", list + "/" + id).status, 404);
    EXPECT_EQ(curl_status(host, "POST", list + "/" + id + "/Clone", "admin:s3cret", ""), 200);
    EXPECT_EQ(curl_status(host, "DELETE", list + "/" + id, "admin:s3cret"), 200);
}

}  // namespace
