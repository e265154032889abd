// Scan settings parsing and validation: settings bodies -> ScanParam fields, or the refusal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "binding_fixture.hpp"
#include "escl_fixture.hpp"
#include "common/records.hpp"
#include "escl/tonemap/tonemap.hpp"
#include "library_state.hpp"

namespace {

using namespace kez::davu;

using kez::test::put;
using kez::test::read_file;
// EsclRoot's directory, bound by reference. The tests hand put() paths that begin at /tmp, while
// std::remove needs the real location, so each removal puts root in front of the same path.
const std::string &root = kez::test::escl_root();

// Registration runs during static initialization, before any test starts. GoogleTest takes
// ownership of the environment object, so it must not be deleted here; the variable only gives the
// call a place at namespace scope.
const auto *env = ::testing::AddGlobalTestEnvironment(new kez::test::EsclRoot);

// Wraps child elements in a complete document with both prefixes declared on the root, so a test
// body can use pwg: and scan: without declaring them.
std::string settings(const std::string &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scan:ScanSettings xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\" "
           "xmlns:scan=\"http://" KEZ_NS_HOST2 "/imaging/escl/2011/05/03\"><pwg:Version>2.6</pwg:Version>" +
           body + "</scan:ScanSettings>";
}

// Width and height come first and the offsets last, unlike the order in the XML. The unit is 1/300
// inch whatever resolution the body asks for: region(1200, 1500) is 4 by 5 inches, which is 600 by
// 750 pixels at 150 dpi.
std::string region(int w, int h, int x = 0, int y = 0)
{
    return "<pwg:ScanRegions><pwg:ScanRegion><pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches</pwg:ContentRegionUnits>"
           "<pwg:XOffset>" + std::to_string(x) + "</pwg:XOffset><pwg:YOffset>" + std::to_string(y) +
           "</pwg:YOffset><pwg:Width>" + std::to_string(w) + "</pwg:Width><pwg:Height>" + std::to_string(h) +
           "</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>";
}

// An accepted source for this feeder-only scanner. Bodies start with it so that a refusal comes
// from the setting under test and not from the source.
const std::string feeder = "<pwg:InputSource>Feeder</pwg:InputSource>";
const std::string rgb = "<scan:ColorMode>RGB24</scan:ColorMode>";

struct Parsed {
    int rc;
    ScanParam p;
    GammaStr g;
    MultipickExclusionBlock b;
};

// Returns the records together with the result code, also after a refusal, because some tests look
// at which fields were filled before the parser gave up. The parser also writes globals such as
// GammaTableSettingValue and IQ_Test, which are not part of Parsed and have to be read before the
// next parse.
Parsed parse(const std::string &text, int source = ESCL_SOURCE_NETWORK)
{
    // Value initialization clears the records, so a field the parser never reaches does not hold
    // leftovers. The tone record is then seeded with the initial values, not zeros.
    Parsed r{};
    r.g = kez::escl_initial_gammastr();
    r.rc = eSCL_ParseScanParam(text.c_str(), (int)text.size(), &r.p, &r.g, &r.b, 3, source);
    return r;
}

// ---- the table ---------------------------------------------------------------------------------

struct Case {
    const char *name;
    std::string body;  // whole document when it starts with '<?xml', else the settings' children
    // The members after this one have defaults, so a row for a refused body can end here.
    int rc;
    // Expected fields when accepted (-1: not checked).
    long adf = -1, xres = -1, yres = -1, width = -1, height = -1, out_type = -1, compression = -1,
         image_process = -1, width_bytes = -1;
};

std::string fixture(const char *name)
{
    return read_file(std::string(KEZ_ESCL_FIXTURES) + "/" + name);
}

TEST(EsclSettingsParse, SettingsBodiesGiveTheScanParamOrTheRefusal)
{
    // The numbers after rc follow the member order of Case: adf, x and y resolution, width,
    // height, output type, compression, image process, bytes per line. Sizes scale from 1/300 inch
    // and drop the fraction: the 75 dpi preview turns 2550 into 637 (637.5) and 3510 into 877
    // (877.5). Colour takes three bytes a pixel, 2550 * 3 = 7650, and gray takes one, 5100 at 600
    // dpi. The offset counts against the width limit: 100 + 2500 is refused although 2550 alone
    // passes.
    const Case cases[] = {
        // What standard clients send.
        {"sane-airscan feeder colour 300 (Duplex false)", fixture("airscan_feeder_color_300.xml"), 0, 6, 300, 300,
         2550, 4200, 3, 5, 0x1804B, 7650},
        {"sane-airscan duplex gray, full page at 600 dpi", fixture("airscan_duplex_gray_600.xml"), 0, 4, 600, 600,
         5100, 8400, 2, 5, 0x1804B, 5100},
        {"escl backend colour 300", fixture("escl_backend_color_300.xml"), 0, 6, 300, 300, 2550, 4200, 3, 5,
         0x1804B, 7650},
        {"escl backend with its unknown brightness element: does not parse", fixture("escl_backend_gray_150_brightness.xml"),
         -1},
        // Defaults and resolutions.
        {"feeder and RGB24 only", feeder + rgb, 0, 6, 300, 300, 2550, 3510, 3, 5, 0x1804B, 7650},
        {"preview without resolutions", feeder + "<scan:Intent>Preview</scan:Intent>", 0, 6, 75, 75, 637, 877, 3, 5,
         -1, -1},
        {"preview with 300 x 300", feeder + "<scan:Intent>Preview</scan:Intent><scan:XResolution>300</scan:XResolution>"
                                            "<scan:YResolution>300</scan:YResolution>",
         0, 6, 300, 300, 2550, 3510, 3, 5, -1, -1},
        {"150 dpi region", feeder + region(1200, 1500, 30, 60) + "<scan:XResolution>150</scan:XResolution>"
                                                              "<scan:YResolution>150</scan:YResolution>",
         0, 6, 150, 150, 600, 750, 3, 5, -1, 1800},
        {"unknown resolution", feeder + "<scan:XResolution>250</scan:XResolution><scan:YResolution>250</scan:YResolution>",
         -1},
        {"unequal resolutions", feeder + "<scan:XResolution>300</scan:XResolution><scan:YResolution>600</scan:YResolution>",
         -1},
        {"intent not supported", feeder + "<scan:Intent>BusinessCard</scan:Intent>", -1},
        // Formats, modes, sources.
        {"a format the capabilities do not offer", feeder + "<scan:DocumentFormatExt>application/pdf</scan:DocumentFormatExt>",
         -1},
        {"the continuous sheet format added at start-up",
         feeder + "<scan:DocumentFormatExt>application/vnd.zq.continuous-perforated-sheet+jpeg</scan:DocumentFormatExt>", 0,
         6, 300, 300, 2550, 3510, 3, 5, -1, -1},
        {"colour mode not offered", feeder + "<scan:ColorMode>BlackAndWhite1</scan:ColorMode>", -1},
        {"content type not offered", feeder + "<pwg:ContentType>Halftone</pwg:ContentType>", -1},
        {"platen on a feeder-only scanner", "<pwg:InputSource>Platen</pwg:InputSource>", -1},
        {"a body that does not parse", feeder + "<scan:Foo>1</scan:Foo>", -1},
        // Region limits.
        {"region wider than MaxWidth", feeder + region(2500, 3000, 100, 0), -1},
        {"region taller than MaxHeight", feeder + region(2550, 4201), -1},
        {"region below MinHeight", feeder + region(2550, 299), -1},
        // Feeder options.
        {"more pages than the feeder holds", feeder + "<scan:NumberOfPages>51</scan:NumberOfPages>", -1},
        {"overscan false is refused", feeder + "<scan:Overscan>false</scan:Overscan>", -1},
        {"compression 3", feeder + "<scan:CompressionFactor>3</scan:CompressionFactor>", 0, 6, 300, 300, 2550, 3510, 3, 4,
         -1, -1},
        {"compression out of range", feeder + "<scan:CompressionFactor>11</scan:CompressionFactor>", -1},
        {"threshold out of range", feeder + "<scan:Threshold>-1</scan:Threshold>", 0, 6, 300, 300, 2550, 3510, 3, 5, -1, -1},
        {"treat non-colour as black and white", feeder + "<scan:AutoColorDetectionMode>TreatNonColorAsBlackAndWhite1"
                                                         "</scan:AutoColorDetectionMode>",
         -1},
        {"unknown multipick action", feeder + "<scan:MultipickDetectionAction>5</scan:MultipickDetectionAction>", -1},
    };
    for (const Case &c : cases) {
        // rfind with position 0 can match only at the start, which makes it a prefix test. Fixture
        // files are whole documents and go in unchanged; anything else is wrapped.
        std::string text = c.body.rfind("<?xml", 0) == 0 ? c.body : settings(c.body);
        Parsed r = parse(text);
        EXPECT_EQ(r.rc, c.rc) << c.name;
        // Fields are compared only when the body was both expected to pass and did pass. A wrong
        // result code has already been reported by the line above.
        if (r.rc != 0 || c.rc != 0)
            continue;
        const ScanParam &p = r.p;
        // A negative expectation means the row does not state the field. Zero is a real
        // expectation and is compared.
        auto check = [&](long expected, long actual, const char *field) {
            if (expected >= 0) {
                EXPECT_EQ(actual, expected) << c.name << ": " << field;
            }
        };
        check(c.adf, p.dwADF, "dwADF");
        check(c.xres, p.wXresolution, "wXresolution");
        check(c.yres, p.wYresolution, "wYresolution");
        check(c.width, p.ScanWindow.xExtent, "x extent");
        check(c.height, p.ScanWindow.yExtent, "y extent");
        // The row's width and height are each checked twice, since the scan window and the pixel
        // and line counts have to agree after scaling.
        check(c.width, p.dwWidthPixels, "dwWidthPixels");
        check(c.height, p.dwRealLineNum, "dwRealLineNum");
        check(c.out_type, p.byOutDataType, "byOutDataType");
        check(c.compression, p.byCompression, "byCompression");
        check(c.image_process, p.dwImageProcess, "dwImageProcess");
        check(c.width_bytes, p.dwWidthBytes, "dwWidthBytes");
        // parse() defaults to the network source, which sets this field to 1. The USB case in a
        // later test expects 0.
        EXPECT_EQ(p.byReserved96, 1) << c.name;
    }
}

// A refused parse keeps what it has stored so far, so the record shows how far it came. In both
// gray bodies ColorMode stands before the refused element, yet only the first has it applied: the
// order is the parser's own, not that of the text.
TEST(EsclSettingsParse, RefusalsComeInTheElementOrder)
{
    // Grayscale8 is applied before the channel is refused; a refused format comes before it.
    Parsed later = parse(settings(feeder + "<scan:ColorMode>Grayscale8</scan:ColorMode><scan:CcdChannel>Red</scan:CcdChannel>"));
    EXPECT_EQ(later.rc, -1);
    // 2 is the gray output type and 3 the colour one, as in the table above. Gray here proves that
    // the colour mode was handled before the channel was refused.
    EXPECT_EQ(later.p.byOutDataType, 2);
    EXPECT_EQ(later.p.wImageOutputMode, KEZ_JOB_GRAY);
    Parsed earlier = parse(settings(feeder + "<scan:ColorMode>Grayscale8</scan:ColorMode>"
                                             "<scan:DocumentFormatExt>image/png</scan:DocumentFormatExt>"));
    EXPECT_EQ(earlier.rc, -1);
    // Still the colour type, so the format was refused before Grayscale8 took effect.
    EXPECT_EQ(earlier.p.byOutDataType, 3);
    // The region is checked before the resolution scaling refuses a long page.
    Parsed region_first = parse(settings(feeder + region(2550, 4300) + "<scan:XResolution>600</scan:XResolution>"
                                                                       "<scan:YResolution>600</scan:YResolution>"));
    EXPECT_EQ(region_first.rc, -1);
    // 3510 is the default page height. The refused 4300 was never stored, and the default was not
    // yet scaled to 600 dpi, which would have given 7020.
    EXPECT_EQ(region_first.p.ScanWindow.yExtent, 3510u);
}

TEST(EsclSettingsParse, LongPagesByResolution)
{
    // A memory size of 257 MB or more lets the feeder scan long pages.
    put("/tmp/ftdram.txt", "512\n");
    // Heights are in 1/300 inch and scaled is height * dpi / 300: 10200 gives 20400 lines at 600
    // dpi and 13600 at 400, and 36600 gives 24400 at 200. At 600 dpi the limit lies between 10200
    // and 10201. The 0 in the refused row is not compared.
    struct {
        int dpi;
        int height;
        int rc;
        unsigned scaled;
    } cases[] = {{600, 10200, 0, 20400}, {600, 10201, -1, 0}, {400, 10200, 0, 13600}, {300, 20000, 0, 20000},
                 {200, 36600, 0, 24400}};
    for (auto c : cases) {
        std::string dpi = std::to_string(c.dpi);
        Parsed r = parse(settings(feeder + region(2550, c.height) + "<scan:XResolution>" + dpi + "</scan:XResolution>"
                                  "<scan:YResolution>" + dpi + "</scan:YResolution>"));
        EXPECT_EQ(r.rc, c.rc) << c.dpi << " dpi, " << c.height;
        if (c.rc == 0) {
            EXPECT_EQ(r.p.dwRealLineNum, c.scaled) << c.dpi;
        }
    }
    // The file has to go before the last check and before other tests run, because it raises the
    // height limit for any parse that finds it. The refusal of 4300 that follows shows that the
    // earlier allowance does not stick.
    std::remove((root + "/tmp/ftdram.txt").c_str());
    EXPECT_EQ(parse(settings(feeder + region(2550, 4300))).rc, -1) << "without the memory the template's limit holds";
}

TEST(EsclSettingsParse, FeederOptionsAndPageAnalysis)
{
    // Turns on many options in one body, so the checks below also show that they do not overwrite
    // each other's bits. It is sent as a USB client to cover the other value of the source
    // argument.
    Parsed r = parse(settings(feeder + "<scan:Duplex>true</scan:Duplex><scan:MultipickDetection>true</scan:MultipickDetection>"
                                       "<scan:MultipickDetectionAction>StopJob</scan:MultipickDetectionAction>"
                                       "<scan:MultipickExclusionLength>400</scan:MultipickExclusionLength>"
                                       "<scan:NumberOfPages>10</scan:NumberOfPages><scan:BlackBackground>true</scan:BlackBackground>"
                                       "<scan:AutoCrop>true</scan:AutoCrop><scan:AutoExposure>true</scan:AutoExposure>"
                                       "<scan:BlankPageSensitivity>21</scan:BlankPageSensitivity>"
                                       "<scan:ColorSensitivity>100</scan:ColorSensitivity>"
                                       "<scan:AutoColorDetectionMode>TreatNonColorAsGrayscale8</scan:AutoColorDetectionMode>"
                                       "<scan:CarrierSheet>true</scan:CarrierSheet><scan:Threshold>200</scan:Threshold>"),
                   ESCL_SOURCE_USB);
    ASSERT_EQ(r.rc, 0);
    const ScanParam &p = r.p;
    // 4 stands for duplex; the simplex rows of the table expect 6.
    EXPECT_EQ(p.dwADF, 4u);
    EXPECT_EQ(p.byMPSMode, 1);
    EXPECT_EQ(p.byReserved96, 0) << "USB client";
    // Comparing the masked value with the mask demands both bits, where a plain truth test would
    // pass with one of them.
    EXPECT_EQ(p.byMiscOptions & (KEZ_MISC_BLACK_BACKGROUND | KEZ_MISC_MULTIFEED_REPORT),
              KEZ_MISC_BLACK_BACKGROUND | KEZ_MISC_MULTIFEED_REPORT);
    EXPECT_TRUE(p.dwPipelineTestBits & ImagePipelineTest_MULTIPICK_STOP);
    EXPECT_FALSE(p.dwPipelineTestBits & ImagePipelineTest_MULTIPICK_CONTINUE);
    EXPECT_TRUE(p.dwPipelineTestBits & ImagePipelineTest_CARRIER_SHEET_SCAN);
    // 0x1C0 is bits 6, 7 and 8, and all three have to be set.
    EXPECT_EQ(p.dwPipelineTestBits & 0x1C0u, 0x1C0u);
    EXPECT_TRUE(p.dwImageProcess & ImagePipeline_AUTO_CROPPING);
    // The body has no deskew element, so this bit follows from the other options it turns on.
    EXPECT_TRUE(p.dwImageProcess & ImagePipeline_AUTO_DESKEW);
    EXPECT_TRUE(p.dwImageProcess & ImagePipeline_AUTO_THRESHOLD);
    EXPECT_TRUE(p.dwImageProcess & ImagePipeline_AUTO_COLOR_DETECTION);
    EXPECT_EQ(p.byAutoColorDetectionMode, 16);
    // This flag is a process-wide atomic outside ScanParam, so the parse has to set it in addition
    // to the bit in dwImageProcess.
    EXPECT_EQ(AUTO_THRESHOLD_flg.load(), 1);
    EXPECT_EQ(p.byBlankPageSensitivity, 1);
    EXPECT_EQ(p.byColorDetectSensitivity, 4);
    EXPECT_EQ(p.byHalftoneThreshold, 200);
    EXPECT_EQ(p.dwPageLimit, 10u);
    EXPECT_EQ(r.b.dwMode, 2u);
    EXPECT_EQ(r.b.dwIgnoreAreaExtent, 30000u) << "400 / 4 lines of 300 dpi, times 300";

    // The 0 to 100 sensitivity is reduced to steps 0 to 4. 20 is the last value of step 0 and 21
    // the first of step 1, and 100 lands on step 4. 101 is refused, not clamped.
    struct {
        int value;
        int step;
    } steps[] = {{0, 0}, {20, 0}, {21, 1}, {100, 4}};
    for (auto s : steps) {
        Parsed q = parse(settings(feeder + "<scan:BlankPageSensitivity>" + std::to_string(s.value) +
                                  "</scan:BlankPageSensitivity>"));
        ASSERT_EQ(q.rc, 0);
        EXPECT_EQ(q.p.byBlankPageSensitivity, s.step) << s.value;
    }
    EXPECT_EQ(parse(settings(feeder + "<scan:BlankPageSensitivity>101</scan:BlankPageSensitivity>")).rc, -1);
}

TEST(EsclSettingsParse, ToneSettingsBuildTablesOnlyWhenTheyChange)
{
    // Equal to the scanner's current values: no change, no tables.
    Parsed same = parse(settings(feeder + "<scan:Brightness>996</scan:Brightness><scan:Contrast>996</scan:Contrast>"
                                          "<scan:Gamma>180</scan:Gamma><scan:Highlight>1482</scan:Highlight>"
                                          "<scan:Shadow>101</scan:Shadow>"));
    ASSERT_EQ(same.rc, 0);
    // Read straight after the parse it belongs to, since the value is global and the parses below
    // change it.
    EXPECT_EQ(GammaTableSettingValue, 0);

    Parsed zq = parse(settings(feeder + "<scan:Brightness>1003</scan:Brightness><scan:Contrast>1003</scan:Contrast>"
                                        "<scan:Gamma>158</scan:Gamma><scan:Highlight>1764</scan:Highlight>"
                                        "<scan:Shadow>39</scan:Shadow>"));
    ASSERT_EQ(zq.rc, 0);
    EXPECT_NE(GammaTableSettingValue, 0);
    // This exact set of five tone values selects a ready-made table, so the result has to match it
    // byte for byte. sizeof covers the whole table only while pGammaPellam_G is declared as an
    // array; for a pointer it would compare a few bytes.
    EXPECT_EQ(std::memcmp(pGammaPellam_G, kez::GammaTableData_ZQ_Scan_Tone, sizeof pGammaPellam_G), 0);
    EXPECT_EQ(zq.g.wGamma, 158);

    Parsed bright = parse(settings(feeder + "<scan:Brightness>1500</scan:Brightness>"));
    ASSERT_EQ(bright.rc, 0);
    EXPECT_NE(GammaTableSettingValue, 0);
    // Despite its prefix the field holds more than a byte: 1500 has to come back whole.
    EXPECT_EQ(bright.g.byBrightness, 1500);
    EXPECT_EQ(bright.g.wGamma, 180) << "absent values take the defaults";
    EXPECT_NE(std::memcmp(pGammaPellam_R, kez::GammaTableData_Level_5_Tone, sizeof pGammaPellam_R), 0);
    // The curve must not fall anywhere: each entry from 1 to 254 is at least as large as the one
    // before. ASSERT stops at the first drop, so a bad table does not flood the log.
    for (int i = 1; i < 255; ++i)
        ASSERT_GE(pGammaPellam_R[i], pGammaPellam_R[i - 1]) << i;
}

TEST(EsclSettingsParse, ImageQualityFileIsReadBoundedAndIgnoredWhenMalformed)
{
    // The file holds nine matrix numbers, five tone numbers, one for sharpness and one for
    // compression, each group after a word. Of the tone numbers, the first, 200, becomes wGamma
    // and the last, 1100, byContrast.
    put("/tmp/xml_tickets/eSCL/IQ.txt", "matrix 1 2 3 4 5 6 7 8 9 tone 200 50 1400 1000 1100 sharp 0 comp 7\n");
    Parsed r = parse(settings(feeder + rgb));
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(IQ_Test, 1);
    // The file lists the matrix by rows and the program keeps it by columns, so 1 2 3 / 4 5 6 / 7
    // 8 9 is stored as 1 4 7, 2 5 8, 3 6 9.
    const int16_t columns[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    EXPECT_EQ(std::memcmp(dbColorMatrixParam, columns, sizeof columns), 0);
    EXPECT_EQ(r.g.wGamma, 200);
    EXPECT_EQ(r.g.byContrast, 1100);
    EXPECT_EQ(r.p.byCompression, 7);
    EXPECT_EQ(r.p.bySharpSmooth, 0);
    EXPECT_NE(GammaTableSettingValue, 0);

    // One file ends too early, one is a single word of 100000 characters, and one has a letter in
    // place of the ninth matrix number. A bad file must not fail the scan: the parse succeeds with
    // the default compression 5, and IQ_Test falls back to 0 although the good file had set it to
    // 1.
    for (const std::string &bad : {std::string("matrix 1 2 3"), std::string(100000, 'x'),
                                   std::string("m 1 2 3 4 5 6 7 8 x t 1 2 3 4 5 s 0 c 7")}) {
        put("/tmp/xml_tickets/eSCL/IQ.txt", bad);
        Parsed q = parse(settings(feeder + rgb));
        EXPECT_EQ(q.rc, 0);
        EXPECT_EQ(IQ_Test, 0);
        EXPECT_EQ(q.p.byCompression, 5);
    }
    // Left in place, the file would go on being read by the parses of later tests.
    std::remove((root + "/tmp/xml_tickets/eSCL/IQ.txt").c_str());
}

TEST(EsclSettingsParse, StoredJobRequests)
{
    Parsed anonymous = parse(settings(feeder + rgb + "<scan:StoredJobRequest></scan:StoredJobRequest>"));
    EXPECT_EQ(anonymous.rc, 0) << "without a name or PIN it is a direct scan";
    // An empty request leaves the global at 1, the direct scan. It is checked before the next
    // parse can change it.
    EXPECT_EQ(scan_withRJ, 1);
    Parsed named = parse(settings(feeder + rgb + "<scan:StoredJobRequest><scan:JobName>A</scan:JobName></scan:StoredJobRequest>"));
    EXPECT_EQ(named.rc, -1) << "never taken for a direct scan";
}

// ---- ScanBufferInfo ---------------------------------------------------------------------------------

TEST(EsclBufferInfo, CorrectsRefusedSettingsAndGivesTheImageSize)
{
    // Each of these settings is one that the ordinary parse refuses: a colour mode not offered, an
    // unknown resolution and a compression factor beyond the range. Here they are replaced by the
    // defaults RGB24, 300 and 5, and the call succeeds.
    std::string text = settings(feeder + "<scan:ColorMode>BlackAndWhite1</scan:ColorMode>"
                                         "<scan:XResolution>250</scan:XResolution><scan:YResolution>250</scan:YResolution>"
                                         "<scan:CompressionFactor>40</scan:CompressionFactor>");
    char *out = nullptr;
    int length = 0;
    // The call allocates the document and the caller releases it with std::free. The text is taken
    // by its length, so nothing depends on a terminator.
    ASSERT_EQ(escl_get_scanbufferinfo(text.c_str(), (int)text.size(), &out, &length), 0);
    std::string doc(out, (size_t)length);
    std::free(out);
    EXPECT_NE(doc.find("<scan:ScanBufferInfo "), std::string::npos) << doc;
    EXPECT_NE(doc.find("<scan:ColorMode>RGB24</scan:ColorMode>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<scan:XResolution>300</scan:XResolution>"), std::string::npos);
    EXPECT_NE(doc.find("<scan:CompressionFactor>5</scan:CompressionFactor>"), std::string::npos);
    // The defaults at 300 dpi: 2550 by 3510 pixels and 2550 * 3 = 7650 bytes per line.
    EXPECT_NE(doc.find("<scan:ImageWidth>2550</scan:ImageWidth>"), std::string::npos);
    EXPECT_NE(doc.find("<scan:ImageHeight>3510</scan:ImageHeight>"), std::string::npos);
    EXPECT_NE(doc.find("<scan:BytesPerLine>7650</scan:BytesPerLine>"), std::string::npos);
    EXPECT_NE(doc.find("<scan:DocumentFormatExt>image/jpeg</scan:DocumentFormatExt>"), std::string::npos);
    EXPECT_NE(doc.find("<scan:Duplex>false</scan:Duplex>"), std::string::npos);
    EXPECT_NE(doc.find("<scan:ColorSpace>YCC</scan:ColorSpace>"), std::string::npos);

    std::string gray = settings(feeder + "<scan:ColorMode>Grayscale8</scan:ColorMode>" + region(1200, 1500) +
                                "<scan:XResolution>600</scan:XResolution><scan:YResolution>600</scan:YResolution>");
    ASSERT_EQ(escl_get_scanbufferinfo(gray.c_str(), (int)gray.size(), &out, &length), 0);
    doc.assign(out, (size_t)length);
    std::free(out);
    // 1200 by 1500 in 1/300 inch doubles to 2400 by 3000 at 600 dpi. Gray takes one byte a pixel,
    // so a line has 2400 bytes.
    EXPECT_NE(doc.find("<scan:ImageWidth>2400</scan:ImageWidth>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<scan:ImageHeight>3000</scan:ImageHeight>"), std::string::npos);
    EXPECT_NE(doc.find("<scan:BytesPerLine>2400</scan:BytesPerLine>"), std::string::npos);

    // Correction covers values, not syntax: a document that cannot be read still fails. The output
    // is neither read nor freed after that.
    std::string broken = "<scan:ScanSettings><unclosed>";
    EXPECT_EQ(escl_get_scanbufferinfo(broken.c_str(), (int)broken.size(), &out, &length), -1);
}

}  // namespace
