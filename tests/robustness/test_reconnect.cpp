// The device program stopped and started again under running servers: while it is gone,
// CreateScanJob gets the not-accepting-jobs fault and every HTTP reply of the web host starts
// with its status line; once it is back, the next WSD scan and eSCL scan succeed without any
// service being restarted.
#include <gtest/gtest.h>

#include <string>

#include "http.hpp"
#include "jpeg.hpp"
#include "services.hpp"
#include "wait.hpp"
#include "xpath.hpp"

using kez::test::HttpConnection;
using kez::test::HttpResponse;

namespace {

const char kCreateScanJob[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
    "xmlns:wscn=\"http://schemas.microsoft.com/windows/2006/08/wdp/scan\"><soap:Header>"
    "<wsa:To>urn:uuid:r2</wsa:To><wsa:Action>http://schemas.microsoft.com/windows/2006/08/wdp/scan/"
    "CreateScanJob</wsa:Action><wsa:MessageID>urn:uuid:r2-create</wsa:MessageID></soap:Header>"
    "<soap:Body><wscn:CreateScanJobRequest><wscn:ScanTicket><wscn:JobDescription>"
    "<wscn:JobName>r2</wscn:JobName><wscn:JobOriginatingUserName>r2</wscn:JobOriginatingUserName>"
    "</wscn:JobDescription><wscn:DocumentParameters><wscn:Format>jfif</wscn:Format>"
    "<wscn:InputSource>ADF</wscn:InputSource><wscn:MediaSides><wscn:MediaFront>"
    "<wscn:ColorProcessing>RGB24</wscn:ColorProcessing><wscn:Resolution><wscn:Width>300</wscn:Width>"
    "<wscn:Height>300</wscn:Height></wscn:Resolution></wscn:MediaFront></wscn:MediaSides>"
    "</wscn:DocumentParameters></wscn:ScanTicket></wscn:CreateScanJobRequest></soap:Body>"
    "</soap:Envelope>";

// A small grey feeder scan (sizes in 1/300 inch), as eSCL clients send it.
const char kScanSettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scan:ScanSettings "
    "xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
    "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:Version>2.63</pwg:Version>"
    "<pwg:ScanRegions><pwg:ScanRegion><pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches"
    "</pwg:ContentRegionUnits><pwg:XOffset>0</pwg:XOffset><pwg:YOffset>0</pwg:YOffset>"
    "<pwg:Width>1181</pwg:Width><pwg:Height>1772</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>"
    "<pwg:InputSource>Feeder</pwg:InputSource><scan:ColorMode>Grayscale8</scan:ColorMode>"
    "<pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat><scan:XResolution>100</scan:XResolution>"
    "<scan:YResolution>100</scan:YResolution><scan:Duplex>false</scan:Duplex></scan:ScanSettings>";

HttpResponse create_scan_job(int port) {
    return kez::test::http_request(port, "POST", "/", kCreateScanJob,
                                   "Content-Type: application/soap+xml\r\n");
}

// The raw bytes of the web host's answer to one request (up to the close or 10 s).
std::string raw_answer(int port, const std::string& method, const std::string& path,
                       const std::string& body) {
    HttpConnection c(port);
    if (!c.send_raw(kez::test::http_request_text(method, path, body, "Connection: close\r\n"))) return "";
    return c.read_to_close(10000);
}

// An eSCL job posted and its first side fetched; true when that side is a whole JPEG.
bool escl_scan_first_side(int port, std::string* why) {
    HttpResponse created = kez::test::http_request(port, "POST", "/eSCL/ScanJobs", kScanSettings,
                                                   "Content-Type: text/xml\r\n");
    if (created.status != 201) {
        *why = "POST ScanJobs: " + std::to_string(created.status) + " " + created.body;
        return false;
    }
    std::string location = created.header("location");
    location = location.substr(location.find("/eSCL/ScanJobs/"));
    HttpResponse side = kez::test::http_request(port, "GET", location + "/NextDocument");
    if (side.status != 200 || !kez::test::decode_jpeg(side.body).ok) {
        *why = "NextDocument: " + std::to_string(side.status);
        return false;
    }
    // The rest of the job, so that the next scan finds the scanner free.
    for (int i = 0; i < 8 && kez::test::http_request(port, "GET", location + "/NextDocument").status == 200; ++i) {
    }
    return true;
}

TEST(Reconnect, DeviceProgramRestartIsSurvivedWithoutRestartingAService) {
    r2::Services s({});
    ASSERT_TRUE(s.ok()) << s.logs();
    const int wsd = s.wsdscan().port, web = s.webhost().port;
    std::string why;
    ASSERT_TRUE(escl_scan_first_side(web, &why)) << why << "\n" << s.logs();

    s.stop_device();
    // Gone: refused jobs, and replies that are HTTP from their first byte.
    const HttpResponse refused = create_scan_job(wsd);
    EXPECT_NE(refused.status, 200) << refused.body;
    EXPECT_NE(refused.body.find("ServerErrorNotAcceptingJobs"), std::string::npos) << refused.body;
    {
        HttpConnection c(wsd);
        HttpResponse elements;
        ASSERT_TRUE(c.send_raw(r2::wsd_scanner_elements_request()) && c.read_response(&elements));
        EXPECT_EQ(elements.status, 200) << elements.body;
        kez::test::XmlDoc doc(elements.body);
        EXPECT_EQ(doc.text("//wscn:ScannerStatus/wscn:ScannerState"), "Stopped") << elements.body;
    }
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        const char* status_line;
    } cases[] = {
        {"POST", "/eSCL/ScanJobs", kScanSettings, "HTTP/1.1 503"},
        {"GET", "/eSCL/ScannerStatus", "", "HTTP/1.1 "},
        {"POST", "/eSCL/ScanJobs", kScanSettings, "HTTP/1.1 503"},
        {"GET", "/eSCL/ScannerCapabilities", "", "HTTP/1.1 200"},
    };
    for (const Case& c : cases) {
        const std::string raw = raw_answer(web, c.method, c.path, c.body);
        EXPECT_EQ(raw.compare(0, strlen(c.status_line), c.status_line), 0)
            << c.method << " " << c.path << " answered:\n" << raw.substr(0, 200);
    }

    // Back: the very next scans work, on both services.
    ASSERT_TRUE(s.start_device()) << s.logs();
    const HttpResponse created = create_scan_job(wsd);
    EXPECT_EQ(created.status, 200) << created.body;
    EXPECT_NE(created.body.find("JobToken"), std::string::npos) << created.body;
    EXPECT_TRUE(escl_scan_first_side(web, &why)) << why << "\n" << s.logs();
    EXPECT_TRUE(s.wsdscan().process.running() && s.webhost().process.running());
}

}  // namespace
