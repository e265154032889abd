// Ticket processing driven directly: tickets parsed by the service's own binding, turned into
// the job's ScanParam or refused; ValidateScanTicket must agree with CreateScanJob on each.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "harness.hpp"
#include "soapH.h"
#include "wsdscan/gamma.hpp"
#include "wsdscan/ticket.hpp"
#include "wsdscan/wsdscan_state.hpp"

using namespace wsdscan;

namespace {

const char* kNs = "xmlns:wscn=\"http://schemas.microsoft.com/windows/2006/08/wdp/scan\"";

// A context that parses request elements from text, with a scanner-control connection whose
// far end stays open: CreateScanJob refuses every job while no device program is connected.
struct Ctx {
    Ctx() : soap(soap_new()), outer_fd(g_command_fd) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, device) == 0) g_command_fd = device[0];
    }
    ~Ctx() {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
        g_command_fd = outer_fd;
        for (const int fd : device)
            if (fd >= 0) close(fd);
    }
    struct soap* soap;
    std::istringstream in;
    int outer_fd;
    int device[2] = {-1, -1};
};

std::string create_request(const std::string& params) {
    return std::string("<wscn:CreateScanJobRequest ") + kNs +
           "><wscn:ScanTicket><wscn:JobDescription><wscn:JobName>job</wscn:JobName>"
           "<wscn:JobOriginatingUserName>user</wscn:JobOriginatingUserName></wscn:JobDescription>"
           "<wscn:DocumentParameters>" + params +
           "</wscn:DocumentParameters></wscn:ScanTicket></wscn:CreateScanJobRequest>";
}

std::string validate_request(const std::string& params) {
    return std::string("<wscn:ValidateScanTicketRequest ") + kNs +
           "><wscn:ScanTicket><wscn:DocumentParameters>" + params +
           "</wscn:DocumentParameters></wscn:ScanTicket></wscn:ValidateScanTicketRequest>";
}

std::string front(const std::string& color, int xres, int yres, const std::string& region = "") {
    return "<wscn:MediaSides><wscn:MediaFront>" + region + "<wscn:ColorProcessing>" + color +
           "</wscn:ColorProcessing><wscn:Resolution><wscn:Width>" + std::to_string(xres) +
           "</wscn:Width><wscn:Height>" + std::to_string(yres) +
           "</wscn:Height></wscn:Resolution></wscn:MediaFront></wscn:MediaSides>";
}

std::string region(int x, int y, int w, int h) {
    return "<wscn:ScanRegion><wscn:ScanRegionXOffset>" + std::to_string(x) +
           "</wscn:ScanRegionXOffset><wscn:ScanRegionYOffset>" + std::to_string(y) +
           "</wscn:ScanRegionYOffset><wscn:ScanRegionWidth>" + std::to_string(w) +
           "</wscn:ScanRegionWidth><wscn:ScanRegionHeight>" + std::to_string(h) +
           "</wscn:ScanRegionHeight></wscn:ScanRegion>";
}

std::string media(int w, int h) {
    return "<wscn:InputSize><wscn:InputMediaSize><wscn:Width>" + std::to_string(w) +
           "</wscn:Width><wscn:Height>" + std::to_string(h) +
           "</wscn:Height></wscn:InputMediaSize></wscn:InputSize>";
}

std::string exposure(int contrast, int brightness) {
    return "<wscn:Exposure><wscn:ExposureSettings><wscn:Contrast>" + std::to_string(contrast) +
           "</wscn:Contrast><wscn:Brightness>" + std::to_string(brightness) +
           "</wscn:Brightness></wscn:ExposureSettings></wscn:Exposure>";
}

std::string source(const std::string& s, int images = -1) {
    std::string out = images >= 0 ? "<wscn:ImagesToTransfer>" + std::to_string(images) +
                                        "</wscn:ImagesToTransfer>"
                                  : "";
    return s.empty() ? out : out + "<wscn:InputSource>" + s + "</wscn:InputSource>";
}

int run_create(const std::string& params, _wscn__CreateScanJobResponse* reply, Ctx& c) {
    c.in.str(create_request(params));
    c.soap->is = &c.in;
    _wscn__CreateScanJobRequest req;
    EXPECT_EQ(soap_read__wscn__CreateScanJobRequest(c.soap, &req), SOAP_OK) << params;
    soap_default__wscn__CreateScanJobResponse(c.soap, reply);
    return KEZ_CreateScanJob(c.soap, &req, reply);
}

bool run_validate(const std::string& params, Ctx& c, bool* corrected) {
    c.in.clear();
    c.in.str(validate_request(params));
    c.soap->is = &c.in;
    _wscn__ValidateScanTicketRequest req;
    EXPECT_EQ(soap_read__wscn__ValidateScanTicketRequest(c.soap, &req), SOAP_OK) << params;
    _wscn__ValidateScanTicketResponse reply;
    EXPECT_EQ(KEZ_ValidateScanTicket(c.soap, &req, &reply), 0);
    *corrected = reply.ValidationInfo->ValidScanTicket != nullptr;
    return reply.ValidationInfo->ValidTicket;
}

class Tickets : public ::testing::Test {
protected:
    void SetUp() override { setenv("KEZ_ROOT", root_.path().c_str(), 1); }
    void TearDown() override {
        unsetenv("KEZ_ROOT");
        std::lock_guard<std::mutex> hold(g_job_lock);
        g_job = CurrentJob();
    }
    wsdscan_test::TempRoot root_;
};

// Fields a row checks; -1 leaves a field unchecked.
struct Expect {
    int rc;
    long adf = -1, x_pos = -1, x_extent = -1, y_extent = -1, width_bytes = -1, job = -1,
         out_type = -1, out_bits = -1, dropout = -1, bw = -1, real_lines = -1;
};

TEST_F(Tickets, TicketTableGivesScanParamOrRefusal) {
    const struct {
        const char* what;
        std::string params;
        Expect e;
    } rows[] = {
        {"ADF default", source("ADF"), {0, 6}},
        {"ADF one image", source("ADF", 1), {0, 14}},
        {"ADF two images", source("ADF", 2), {0, 12}},
        {"ADFDuplex", source("ADFDuplex", 0), {0, 4}},
        {"ADFDuplex one image", source("ADFDuplex", 1), {0, 12}},
        {"no input source", "", {0, 14}},
        {"Platen", source("Platen"), {0, 0}},
        {"unknown source", source("Film"), {0, 14}},
        {"300 dpi colour defaults", source("ADF") + front("RGB24", 300, 300),
         {0, 6, 0, 2550, 4200, 7650, 11, 3, 24, 0, 0, 4200}},
        {"100 dpi", source("ADF") + media(8500, 11000) + front("RGB24", 100, 100),
         {0, 6, 0, 850, 1100, 2550}},
        {"150 dpi grey", source("ADF") + media(8500, 11000) + front("Grayscale8", 150, 150),
         {0, 6, 0, 1275, 1650, 1275, 101, 2, 8, 6, 0}},
        {"200 dpi region 8500", source("ADF") + media(8500, 11000) +
             front("RGB24", 200, 200, region(0, 0, 8500, 11000)),
         {0, 6, 0, 1700, 2200, 5100}},
        {"600 dpi colour", source("ADFDuplex") + media(8500, 11000) + front("RGB24", 600, 600),
         {0, 4, 0, 5100, 6600, 15300, 11, 3, 24, -1, -1, 6600}},
        {"300 dpi long page", source("ADF") + front("RGB24", 300, 300, region(0, 0, 8500, 36000)),
         {0, 6, 0, 2550, 10800}},
        {"600 dpi long page over the limit",
         source("ADF") + front("RGB24", 600, 600, region(0, 0, 8500, 36000)), {5}},
        {"600 dpi page at the limit",
         source("ADF") + front("RGB24", 600, 600, region(0, 0, 8500, 34000)),
         {0, 6, 0, 5100, 20400}},
        {"feeder region centred", source("ADF") + front("RGB24", 300, 300, region(1000, 0, 4250, 5000)),
         {0, 6, 937, 1275, 1500}},
        {"platen region not centred",
         source("Platen") + front("RGB24", 300, 300, region(1000, 0, 4250, 5000)), {0, 0, 300}},
        {"tiff black and white", "<wscn:Format>tiff-single-uncompressed</wscn:Format>" +
             source("ADF") + front("BlackAndWhite1", 300, 300),
         {0, 6, 0, 2550, -1, 319, 166, 1, 1, 6, 1}},
        {"tiff colour", "<wscn:Format>tiff-single-uncompressed</wscn:Format>" + source("ADF") +
             front("RGB24", 300, 300),
         {0, 6, -1, -1, -1, -1, 11, -1, -1, -1, 0}},
        {"jfif black and white", "<wscn:Format>jfif</wscn:Format>" + front("BlackAndWhite1", 300, 300),
         {7}},
        {"g3 format", "<wscn:Format>tiff-single-g3mh</wscn:Format>", {7}},
        {"unknown format", "<wscn:Format>png</wscn:Format>", {7}},
        {"resolutions differ", source("ADF") + front("RGB24", 300, 600), {5}},
        {"resolution not offered", source("ADF") + front("RGB24", 250, 250), {5}},
        {"ImagesToTransfer 5", source("ADF", 5), {5}},
        {"ImagesToTransfer 101", source("ADF", 101), {0, 6}},
        {"exposure at the edge", source("ADF") + exposure(1001, -1009), {0, 6}},
        {"contrast out of range", source("ADF") + exposure(1010, 0), {5}},
        {"brightness out of range", source("ADF") + exposure(0, -1010), {5}},
        {"InputSize without a choice", "<wscn:InputSize></wscn:InputSize>", {-1}},
    };
    for (const auto& row : rows) {
        Ctx c;
        _wscn__CreateScanJobResponse reply;
        const int rc = run_create(row.params, &reply, c);
        ASSERT_EQ(rc, row.e.rc) << row.what;
        bool corrected = false;
        Ctx v;
        EXPECT_EQ(run_validate(row.params, v, &corrected), rc == 0)
            << row.what << ": ValidateScanTicket disagrees with CreateScanJob";
        std::lock_guard<std::mutex> hold(g_job_lock);
        if (rc != 0) {
            EXPECT_EQ(g_job.phase, JobPhase::none) << row.what;
            continue;
        }
        const ScanParam& p = g_job.param;
        EXPECT_EQ(g_job.phase, JobPhase::prepared);
        EXPECT_EQ(reply.JobId, g_job.id);
        const struct {
            const char* name;
            long want;
            long got;
        } fields[] = {
            {"dwADF", row.e.adf, long(p.dwADF)},
            {"xPos", row.e.x_pos, long(p.ScanWindow.xPos)},
            {"xExtent", row.e.x_extent, long(p.ScanWindow.xExtent)},
            {"yExtent", row.e.y_extent, long(p.ScanWindow.yExtent)},
            {"dwWidthBytes", row.e.width_bytes, long(p.dwWidthBytes)},
            {"wImageOutputMode", row.e.job, long(p.wImageOutputMode)},
            {"byOutDataType", row.e.out_type, long(p.byOutDataType)},
            {"byOutPixelBits", row.e.out_bits, long(p.byOutPixelBits)},
            {"byChannelDropOut", row.e.dropout, long(p.byChannelDropOut)},
            {"black-and-white", row.e.bw, long(g_job.black_and_white)},
            {"dwRealLineNum", row.e.real_lines, long(p.dwRealLineNum)},
        };
        for (const auto& f : fields)
            if (f.want >= 0) {
                EXPECT_EQ(f.got, f.want) << row.what << ": " << f.name;
            }
        // What every accepted job completes.
        EXPECT_EQ(p.dwWidthPixels, p.ScanWindow.xExtent) << row.what;
        EXPECT_EQ(p.dwPaperHeight, p.ScanWindow.yExtent) << row.what;
        EXPECT_EQ(p.dwImageProcess, 0x804Bu) << row.what;
        EXPECT_EQ(p.bySharpSmooth, 1) << row.what;
        EXPECT_TRUE(p.dwPipelineTestBits & ImagePipelineTest_DUAL_BOTTOM_FIRST_EN) << row.what;
        EXPECT_EQ(p.byReserved96, 1) << row.what;
        EXPECT_EQ(p.wXresolution, p.wYresolution) << row.what;
    }
}

TEST_F(Tickets, ValidateAnswersCorrectedTicketForInvalidFormatOrCount) {
    bool corrected = false;
    Ctx a, b, d;
    EXPECT_FALSE(run_validate(source("ADF", 5), a, &corrected));
    EXPECT_TRUE(corrected);
    EXPECT_FALSE(run_validate(source("ADF") + front("RGB24", 300, 600), b, &corrected));
    EXPECT_FALSE(corrected);
    EXPECT_TRUE(run_validate(source("ADF", 101), d, &corrected));
}

TEST_F(Tickets, JobIdsWrapAndTokensAreRandomPerJob) {
    std::string tokens[11];
    int ids[11];
    for (int i = 0; i < 11; ++i) {
        Ctx c;
        _wscn__CreateScanJobResponse reply;
        ASSERT_EQ(run_create(source("ADF"), &reply, c), 0);
        ids[i] = reply.JobId;
        tokens[i] = reply.JobToken;
        EXPECT_EQ(tokens[i].size(), 32u);
        EXPECT_EQ(tokens[i].find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    for (int i = 1; i < 11; ++i) {
        EXPECT_EQ(ids[i], ids[i - 1] % 10 + 1);
        for (int j = 0; j < i; ++j) EXPECT_NE(tokens[i], tokens[j]);
    }
    EXPECT_EQ(ids[10], ids[0]);  // the same id again, with a token of its own
    EXPECT_EQ(g_job_history[ids[10]].state, kJobPending);
}

// RetrieveImage's job checks (the fault subcode is what the client reads).
int retrieve(Ctx& c, int id, const std::string& token, std::string* subcode) {
    _wscn__RetrieveImageRequest req;
    soap_default__wscn__RetrieveImageRequest(c.soap, &req);
    int job_id = id;
    char* t = soap_strdup(c.soap, token.c_str());
    req.JobId = &job_id;
    req.JobToken = &t;
    _wscn__RetrieveImageResponse reply;
    soap_default__wscn__RetrieveImageResponse(c.soap, &reply);
    const int rc = __wscn__RetrieveImage(c.soap, &req, &reply);
    const char** sc = soap_faultsubcode(c.soap);
    *subcode = sc && *sc ? *sc : "";
    return rc;
}

TEST_F(Tickets, RetrieveImageChecksJobAndToken) {
    Ctx c;
    _wscn__CreateScanJobResponse first;
    ASSERT_EQ(run_create(source("ADF"), &first, c), 0);
    const std::string token = first.JobToken;
    std::string wrong = token;
    wrong[31] = wrong[31] == 'a' ? 'b' : 'a';
    std::string subcode;
    Ctx r1, r2, r3;
    EXPECT_EQ(retrieve(r1, first.JobId, wrong, &subcode), 11);
    EXPECT_EQ(subcode, "wscn:ClientErrorInvalidJobToken");
    EXPECT_EQ(retrieve(r2, first.JobId % 10 + 1, token, &subcode), 6);
    EXPECT_EQ(subcode, "wscn:ClientErrorJobIdNotFound");
    EXPECT_EQ(retrieve(r3, first.JobId, token.substr(0, 16), &subcode), 11);

    // A refused CreateScanJob leaves no prepared scan behind: the first job is gone too.
    Ctx c2;
    _wscn__CreateScanJobResponse refused;
    ASSERT_EQ(run_create("<wscn:Format>png</wscn:Format>", &refused, c2), 7);
    Ctx r4;
    EXPECT_EQ(retrieve(r4, first.JobId, token, &subcode), 6);
    EXPECT_EQ(g_job_history[first.JobId % 10 + 1].state, kJobAborted);
}

TEST_F(Tickets, CreateScanJobWhileScanningIsRefused) {
    {
        std::lock_guard<std::mutex> hold(g_job_lock);
        g_job.phase = JobPhase::running;
        g_job.id = 3;
    }
    Ctx c;
    _wscn__CreateScanJobResponse reply;
    EXPECT_EQ(run_create(source("ADF"), &reply, c), 5);
    EXPECT_STREQ(*soap_faultsubcode(c.soap), "wscn:ServerErrorNotAcceptingJobs");
    std::lock_guard<std::mutex> hold(g_job_lock);
    EXPECT_EQ(g_job.id, 3);
    EXPECT_EQ(g_job.phase, JobPhase::running);
}

TEST(Gamma, IdentityCurveBrightnessAndContrast) {
    std::vector<uint16_t> curve(kToneCurveEntries);
    uint16_t table[kGammaEntries];
    for (int i = 0; i < kToneCurveEntries; ++i) curve[i] = uint16_t(i);
    gamma_reduce(curve.data(), table);
    for (int k = 0; k < kGammaEntries; ++k) ASSERT_EQ(table[k], 256 * (k + 1)) << k;

    // Brightness 1000 (b = 100) raises every value by 25600, clamped.
    for (int i = 0; i < kToneCurveEntries; ++i) curve[i] = uint16_t(i);
    gamma_apply_brightness(curve.data(), 100);
    EXPECT_EQ(curve[1], 25601);
    EXPECT_EQ(curve[40000], 65535);
    EXPECT_EQ(curve[0], 0);

    // Contrast 0 and brightness 0 keep the curve.
    for (int i = 0; i < kToneCurveEntries; ++i) curve[i] = uint16_t(i);
    gamma_apply_contrast(curve.data(), 0);
    gamma_apply_brightness(curve.data(), 0);
    EXPECT_EQ(curve[12345], 12345);

    // A curve that falls back by more than a level stops the table there.
    for (int k = 0; k < kGammaEntries; ++k) table[k] = 7;
    for (int i = 0; i < kToneCurveEntries; ++i) curve[i] = uint16_t(i < 1024 ? i : 0);
    gamma_reduce(curve.data(), table);
    EXPECT_EQ(table[2], 768);
    EXPECT_EQ(table[3], 7);
}

TEST_F(Tickets, GammaTableFromTheToneCurveFile) {
    // A file curve of constant 341 up to 2056, then linear: the levels start late.
    std::vector<uint8_t> bytes(2 * kToneCurveEntries);
    for (int i = 0; i < kToneCurveEntries; ++i) {
        const uint16_t v = uint16_t(i <= 2056 ? 341 : i);
        bytes[2 * i] = uint8_t(v);
        bytes[2 * i + 1] = uint8_t(v >> 8);
    }
    FILE* f = fopen(root_.at("/tmp/xml_tickets/eSCL/GammaTable.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    std::vector<uint16_t> curve(kToneCurveEntries);
    uint16_t table[kGammaEntries];
    ASSERT_EQ(load_gamma_table(curve.data(), 0, 0, table), 1);
    EXPECT_EQ(table[0], 1);     // 341 is level 1 already (entry 0 of the curve is kept 0)
    EXPECT_EQ(table[1], 2057);  // the flat start jumps to level 8 at 2057
    EXPECT_EQ(table[7], 2057);
    EXPECT_EQ(table[9], 2560);
    EXPECT_EQ(table[254], 65280);
}

}  // namespace
