// The eSCL and PWG vocabularies: settings bodies of real clients, the capabilities template, the
// status document with its job list, and the namespace names clients match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding_fixture.hpp"
#include "escl_codes.hpp"
#include "files.hpp"

namespace {

using kez::test::Reader;
using namespace kez::davu;

// Built from the same host macro as the rest of the test bodies. The last test of the file
// compares it with the literal name.
const std::string scan_ns = "http://" KEZ_NS_HOST2 "/imaging/escl/2011/05/03";
const std::string pwg_ns = "http://www.pwg.org/schemas/2010/12/sm";

// The root name is a parameter because the same wrapper serves settings under either of their root
// names as well as capabilities documents.
std::string settings(const std::string &body, const std::string &root = "scan:ScanSettings")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + " xmlns:pwg=\"" + pwg_ns + "\" xmlns:scan=\"" +
           scan_ns + "\">" + body + "</" + root + ">";
}

// Reads a settings document; the error (0 = read) and the record.
int read_settings(int mode, const std::string &text, scan__ScanSettingsType &out, Reader **keep = nullptr)
{
    // The Reader is on the heap so that it can outlive this function: the texts and members the
    // record points to belong to its context. Without keep it is deleted here, and the caller may
    // use only the error, not the pointers in the record.
    auto *r = new Reader(mode, text);
    // Resets the record before each read, so an absent element shows up as a null pointer and a
    // record can be reused for several documents.
    soap_default_scan__ScanSettingsType(r->soap(), &out);
    int err = r->read([&](struct soap *s) { return soap_get_scan__ScanSettingsType(s, &out, nullptr, nullptr); });
    // The Reader is handed over after a failed read too, because tests look at what was filled
    // before the error. The caller then has to delete it in both cases.
    if (keep)
        *keep = r;
    else
        delete r;
    return err;
}

// Writes under the tag scan:ScanSettingsType, not scan:ScanSettings. The read side accepts both,
// so the output can be read again.
std::string write_settings(const scan__ScanSettingsType &s)
{
    return kez::test::write(MODE_UTF8_LENIENT, [&](struct soap *soap) {
        return soap_put_scan__ScanSettingsType(soap, &s, "scan:ScanSettingsType", "");
    });
}

// ---- settings bodies of real clients ------------------------------------------------------------

struct ClientBody {
    const char *file;
    int error_ignorens;  // the body-parse mode
    const char *color;
    // Resolutions are kept as text in the record, hence the string here and the string comparison
    // below.
    const char *xres;
    int duplex;          // -1 absent
    // In 1/300 inch, so it stays 4200 for the 600 dpi and the 150 dpi bodies alike.
    int height;
};

TEST(EsclSettings, BodiesOfRealClientsFillTheRecord)
{
    const ClientBody bodies[] = {
        {"airscan_feeder_color_300.xml", 0, "RGB24", "300", 0, 4200},
        {"airscan_duplex_gray_600.xml", 0, "Grayscale8", "600", 1, 4200},
        {"escl_backend_color_300.xml", 0, "RGB24", "300", 0, 4200},
        // The escl backend names its brightness scan:BrightnessSupport: an unknown prefixed element,
        // which the namespace-ignoring read refuses.
        {"escl_backend_gray_150_brightness.xml", SOAP_TAG_MISMATCH, "Grayscale8", "150", 0, 4200},
    };
    for (const ClientBody &b : bodies) {
        std::string text = kez::test::read_file(std::string(KEZ_ESCL_FIXTURES) + "/" + b.file);
        // Without this check a missing fixture would show up only as a confusing parse error.
        ASSERT_FALSE(text.empty()) << b.file;
        // The standard namespace names that real clients send are the table's.
        EXPECT_NE(text.find("xmlns:scan=\"" + scan_ns + "\""), std::string::npos) << b.file;
        EXPECT_NE(text.find("xmlns:pwg=\"" + pwg_ns + "\""), std::string::npos) << b.file;
        // Each body is read twice: with namespaces ignored, as the body parse does it, and with
        // names matched by namespace, where unknown elements are skipped.
        for (int mode : {MODE_UTF8_IGNORENS, MODE_UTF8_LENIENT}) {
            scan__ScanSettingsType s;
            Reader *r = nullptr;
            int err = read_settings(mode, text, s, &r);
            // Only the mode that ignores namespaces may fail, and only for the body with the
            // unknown brightness element. The field checks below run in both modes, also after
            // that failure.
            EXPECT_EQ(err, mode == MODE_UTF8_IGNORENS ? b.error_ignorens : 0) << b.file;
            // What was read before any failure stays filled.
            ASSERT_NE(s.pwg__InputSource, nullptr) << b.file;
            EXPECT_STREQ(s.pwg__InputSource->__item, "Feeder");
            ASSERT_NE(s.scan__ColorMode, nullptr) << b.file;
            EXPECT_STREQ(s.scan__ColorMode, b.color);
            ASSERT_NE(s.scan__XResolution, nullptr);
            EXPECT_STREQ(s.scan__XResolution, b.xres);
            ASSERT_NE(s.scan__Duplex, nullptr);
            // Booleans are optional pointers to an int, so absent and false are different: null
            // against a pointer to 0.
            EXPECT_EQ(*s.scan__Duplex, b.duplex);
            ASSERT_NE(s.pwg__ScanRegions, nullptr);
            ASSERT_EQ(s.pwg__ScanRegions->__sizeScanRegion, 1);
            EXPECT_EQ(s.pwg__ScanRegions->pwg__ScanRegion[0].pwg__Height, b.height);
            EXPECT_EQ(s.pwg__ScanRegions->pwg__ScanRegion[0].pwg__Width, 2550);
            EXPECT_STREQ(s.pwg__ScanRegions->pwg__ScanRegion[0].pwg__ContentRegionUnits,
                         "escl:ThreeHundredthsOfInches");
            ASSERT_NE(s.pwg__ScanRegions->pwg__ScanRegion[0].pwg__XOffset, nullptr);
            EXPECT_EQ(*s.pwg__ScanRegions->pwg__ScanRegion[0].pwg__XOffset, 0);
            EXPECT_STREQ(s.scan__DocumentFormatExt, "image/jpeg");
            // Comes after the last look at s, whose pointers lead into the Reader's memory.
            delete r;
        }
    }
}

// The three records are compared by writing each one out and comparing the texts. That covers
// every member that is written, and it works because the writer uses its own fixed order and root
// name, whatever the input had.
TEST(EsclSettings, ElementsInAnyOrderAndEitherRootFillTheSameRecord)
{
    const std::string forward =
        "<pwg:Version>2.6</pwg:Version><scan:Intent>Photo</scan:Intent><pwg:InputSource>Feeder</pwg:InputSource>"
        "<scan:XResolution>300</scan:XResolution><scan:YResolution>150</scan:YResolution>"
        "<scan:ColorMode>RGB24</scan:ColorMode><scan:Brightness>1200</scan:Brightness>";
    const std::string reverse =
        "<scan:Brightness>1200</scan:Brightness><scan:ColorMode>RGB24</scan:ColorMode>"
        "<scan:YResolution>150</scan:YResolution><scan:XResolution>300</scan:XResolution>"
        "<pwg:InputSource>Feeder</pwg:InputSource><scan:Intent>Photo</scan:Intent><pwg:Version>2.6</pwg:Version>";
    std::vector<std::string> written;
    // The same seven elements forwards, backwards, and forwards again under the root named after
    // the type. The X and Y resolutions differ, so a mix-up of the two would show.
    for (const std::string &text : {settings(forward), settings(reverse), settings(forward, "scan:ScanSettingsType")}) {
        scan__ScanSettingsType s;
        Reader *r = nullptr;
        ASSERT_EQ(read_settings(MODE_UTF8_IGNORENS, text, s, &r), 0);
        ASSERT_NE(s.scan__Intent, nullptr);
        EXPECT_EQ(*s.scan__Intent, kez::escl::INTENT_PHOTO);
        ASSERT_NE(s.scan__Brightness, nullptr);
        EXPECT_EQ(*s.scan__Brightness, 1200);
        // The written text is an own copy, so it can be compared after the Reader is gone.
        written.push_back(write_settings(s));
        delete r;
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(written[0], written[2]);
    EXPECT_NE(written[0].find("<scan:ScanSettingsType xmlns:xsi"), std::string::npos);

    scan__ScanSettingsType s;
    // No Reader is kept, so only the error is looked at.
    EXPECT_EQ(read_settings(MODE_UTF8_IGNORENS, settings("<scan:ColorMode>RGB24</scan:ColorMode>"), s), 0)
        << "a document without pwg:Version";
}

struct UnknownCase {
    const char *name;
    std::string body;
    int matched;   // error with namespaces matched
    int ignorens;  // error with namespaces ignored (the body parse)
};

TEST(EsclSettings, UnknownAndRepeatedElementsByMode)
{
    // With namespaces ignored, an unknown element is an error when it has a prefix and is skipped
    // when it has none, children included. A second XResolution counts as unknown there, since its
    // place is already taken. A value that does not fit its type fails in both modes. Resolutions
    // are plain text at this level, so abc passes and checking it is left to the code that uses
    // the record.
    const UnknownCase cases[] = {
        {"unknown prefixed", "<scan:Foo>1</scan:Foo><scan:ColorMode>RGB24</scan:ColorMode>", 0, SOAP_TAG_MISMATCH},
        {"unknown unprefixed", "<Foo><Bar/></Foo><scan:ColorMode>RGB24</scan:ColorMode>", 0, 0},
        {"second XResolution", "<scan:XResolution>300</scan:XResolution><scan:XResolution>600</scan:XResolution>", 0,
         SOAP_TAG_MISMATCH},
        {"intent name outside the table", "<scan:Intent>Halftone</scan:Intent>", SOAP_TYPE, SOAP_TYPE},
        {"boolean yes", "<scan:Duplex>yes</scan:Duplex>", SOAP_TYPE, SOAP_TYPE},
        {"int not a number", "<scan:Brightness>lots</scan:Brightness>", SOAP_TYPE, SOAP_TYPE},
        {"resolution text is not checked", "<scan:XResolution>abc</scan:XResolution>", 0, 0},
    };
    for (const UnknownCase &c : cases) {
        scan__ScanSettingsType s;
        // Both reads can share s because read_settings resets it each time.
        EXPECT_EQ(read_settings(MODE_UTF8_LENIENT, settings(c.body), s), c.matched) << c.name;
        EXPECT_EQ(read_settings(MODE_UTF8_IGNORENS, settings(c.body), s), c.ignorens) << c.name;
    }
    scan__ScanSettingsType s;
    Reader *r = nullptr;
    ASSERT_EQ(read_settings(MODE_UTF8_LENIENT,
                            settings("<scan:XResolution>300</scan:XResolution><scan:XResolution>600</scan:XResolution>"),
                            s, &r),
              0);
    // When the repeated element is tolerated, the first value is kept and the second does not
    // overwrite it.
    EXPECT_STREQ(s.scan__XResolution, "300");
    delete r;
}

TEST(EsclSettings, CodesAndBooleansRoundTrip)
{
    scan__ScanSettingsType s;
    Reader *r = nullptr;
    // Mixes the two spellings a code can have: Intent comes as a number and the two modes as
    // names.
    ASSERT_EQ(read_settings(MODE_UTF8_IGNORENS,
                            settings("<scan:Intent>7</scan:Intent><scan:Duplex>1</scan:Duplex>"
                                     "<scan:MultipickDetectionAction>ContinueJob</scan:MultipickDetectionAction>"
                                     "<scan:AutoColorDetectionMode>TreatNonColorAsGrayscale8</scan:AutoColorDetectionMode>"),
                            s, &r),
              0);
    EXPECT_EQ(*s.scan__Intent, 7);
    EXPECT_EQ(*s.scan__Duplex, 1);
    EXPECT_EQ(*s.scan__MultipickDetectionAction, kez::escl::MULTIPICK_CONTINUE_JOB);
    EXPECT_EQ(*s.scan__AutoColorDetectionMode_, kez::escl::ACD_NONCOLOR_AS_GRAY8);
    std::string out = write_settings(s);
    // 7 is written back as digits where a code from the table would appear by name, so an unnamed
    // number survives the round trip.
    EXPECT_NE(out.find("<scan:Intent>7</scan:Intent>"), std::string::npos) << out;
    // Read as 1 and written as true: booleans leave in one spelling whichever one came in.
    EXPECT_NE(out.find("<scan:Duplex>true</scan:Duplex>"), std::string::npos);
    // A null required text is an empty element; null optional members write nothing.
    EXPECT_NE(out.find("<pwg:Version/>"), std::string::npos);
    EXPECT_EQ(out.find("scan:ColorMode"), std::string::npos);
    EXPECT_EQ(out.find("xsi:nil"), std::string::npos);
    delete r;
}

TEST(EsclSettings, RegionsDestinationsAndAttributesRoundTrip)
{
    // The elements of a region are not in the writer's order and only the second region has an
    // offset. The two destination elements declare their own namespaces, since the root from
    // settings() knows only pwg and scan.
    const std::string body =
        "<pwg:ScanRegions pwg:MustHonor=\"true\">"
        "<pwg:ScanRegion><pwg:Height>100</pwg:Height><pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches"
        "</pwg:ContentRegionUnits><pwg:Width>200</pwg:Width></pwg:ScanRegion>"
        "<pwg:ScanRegion><pwg:Height>300</pwg:Height><pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches"
        "</pwg:ContentRegionUnits><pwg:Width>400</pwg:Width><pwg:XOffset>5</pwg:XOffset></pwg:ScanRegion>"
        "</pwg:ScanRegions>"
        "<scan:ColorSpace default=\"true\">YCC</scan:ColorSpace>"
        "<scan:ScanDestinations>"
        "<dest:Destination xmlns:dest=\"http://" KEZ_NS_HOST "/imaging/con/destinations/2011/07/20\">"
        "<dest:DisplayName>Share</dest:DisplayName><dest:Application>urn:app</dest:Application>"
        "<dest:Context/></dest:Destination>"
        "<httpdest:HttpDestination xmlns:httpdest=\"http://" KEZ_NS_HOST2 "/imaging/httpdestination/2011/10/13\">"
        "<pwg:DestinationUri>http://h/x</pwg:DestinationUri><httpdest:HttpMethod>PUT</httpdest:HttpMethod>"
        "</httpdest:HttpDestination>"
        "</scan:ScanDestinations>";
    scan__ScanSettingsType s;
    Reader *r = nullptr;
    ASSERT_EQ(read_settings(MODE_UTF8_IGNORENS, settings(body), s, &r), 0);
    ASSERT_NE(s.pwg__ScanRegions, nullptr);
    // Repeated elements become a counted array; the number of regions is in the size member and
    // the order is that of the document.
    ASSERT_EQ(s.pwg__ScanRegions->__sizeScanRegion, 2);
    EXPECT_EQ(s.pwg__ScanRegions->pwg__ScanRegion[0].pwg__Width, 200);
    EXPECT_EQ(s.pwg__ScanRegions->pwg__ScanRegion[1].pwg__Width, 400);
    ASSERT_NE(s.pwg__ScanRegions->pwg__MustHonor, nullptr);
    EXPECT_EQ(*s.pwg__ScanRegions->pwg__MustHonor, 1);
    ASSERT_NE(s.scan__ColorSpace, nullptr);
    EXPECT_STREQ(s.scan__ColorSpace->__item, "YCC");
    // An element with both text and an attribute becomes a small record: the text is in __item and
    // the attribute in its own member. The trailing underscore is there because default is a C++
    // keyword.
    ASSERT_NE(s.scan__ColorSpace->default_, nullptr);
    ASSERT_NE(s.scan__ScanDestinations, nullptr);
    ASSERT_EQ(s.scan__ScanDestinations->__size_ScanDestinationsType, 2);
    // Each entry carries a tag that says which union member is valid: 3 for dest:Destination, 1
    // for httpdest:HttpDestination. The tag has to be checked before the member is followed, as
    // another member would read the same pointer as the wrong type.
    EXPECT_EQ(s.scan__ScanDestinations->__union_ScanDestinationsType[0].__union_ScanDestinationsType, 3);
    EXPECT_EQ(s.scan__ScanDestinations->__union_ScanDestinationsType[1].__union_ScanDestinationsType, 1);
    // PUT is stored as its code, 2, not as text.
    EXPECT_EQ(s.scan__ScanDestinations->__union_ScanDestinationsType[1]
                  .union_ScanDestinationsType.httpdest__HttpDestination->httpdest__HttpMethod,
              2);

    std::string out = write_settings(s);
    EXPECT_NE(out.find("<pwg:ScanRegions pwg:MustHonor=\"true\">"), std::string::npos) << out;
    // The start tag is searched without attributes, so the namespace declaration that the input
    // had on this element must not be repeated here on output.
    size_t d = out.find("<dest:Destination>"), h = out.find("<httpdest:HttpDestination>");
    EXPECT_NE(d, std::string::npos) << out;
    EXPECT_NE(h, std::string::npos);
    // npos is the largest size_t, so a missing second element would pass this comparison. That is
    // why both positions are checked against npos first.
    EXPECT_LT(d, h);
    EXPECT_NE(out.find("<scan:ColorSpace default=\"true\">YCC</scan:ColorSpace>"), std::string::npos);
    delete r;
}

TEST(EsclSettings, BufferInfoWritesAnEmptySettingsElementWhenNull)
{
    scan__ScanBufferInfo info;
    // The record has plain char pointers, so the literals need a cast. They are only read while
    // writing and must not be changed or freed through the record.
    info.scan__ImageWidth = (char *)"2550";
    info.scan__ImageHeight = (char *)"3510";
    info.scan__BytesPerLine = (char *)"7650";
    std::string out = kez::test::write(MODE_UTF8_LENIENT, [&](struct soap *soap) {
        return soap_put_scan__ScanBufferInfo(soap, &info, "scan:ScanBufferInfo", "");
    });
    // The settings pointer was never set. As a required member it is written as an empty element,
    // while null optional members leave no trace.
    EXPECT_NE(out.find("<scan:ScanSettings/>"), std::string::npos) << out;
    EXPECT_NE(out.find("<scan:BytesPerLine>7650</scan:BytesPerLine>"), std::string::npos);
}

// ---- capabilities ----------------------------------------------------------------------------------

TEST(EsclCapabilities, TheTemplateReadsIntoTheRecord)
{
    // Reads the template itself, not a copy, so a change to its limits or lists has to be matched
    // by the numbers below.
    std::string text = kez::test::read_file(std::string(KEZ_ESCL_TEMPLATES) + "/ScannerCapabilities");
    ASSERT_FALSE(text.empty());
    Reader r(MODE_UTF8_LENIENT, text);
    scan__ScannerCapabilitiesType caps;
    ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_scan__ScannerCapabilitiesType(s, &caps, nullptr, nullptr); }),
              0);
    // A null pointer means that the scanner has no such source. This goes with the settings tests,
    // where asking for the platen is refused.
    EXPECT_EQ(caps.scan__Platen, nullptr);
    EXPECT_EQ(caps.scan__Camera, nullptr);
    ASSERT_NE(caps.scan__Adf, nullptr);
    // Simplex and duplex have to offer the same limits and profile, so one set of checks runs over
    // both.
    for (scan__InputSourceCapsType *src : {caps.scan__Adf->scan__AdfSimplexInputCaps, caps.scan__Adf->scan__AdfDuplexInputCaps}) {
        ASSERT_NE(src, nullptr);
        // Kept as text: 2550 in 1/300 inch is 8.5 inches, the widest region the settings tests
        // accept.
        EXPECT_STREQ(src->scan__MaxWidth, "2550");
        ASSERT_NE(src->scan__SettingProfiles, nullptr);
        ASSERT_EQ(src->scan__SettingProfiles->__sizeSettingProfile, 1);
        scan__SettingProfileType &p = src->scan__SettingProfiles->scan__SettingProfile[0];
        // The contents of a profile form a group that may repeat, so they sit one level down in an
        // array. The template has one group; the next test has two.
        ASSERT_EQ(p.__size_SettingProfileType_sequence, 1);
        auto &g = p.__SettingProfileType_sequence[0];
        ASSERT_NE(g.scan__ColorModes, nullptr);
        EXPECT_EQ(g.scan__ColorModes->__sizeColorMode, 2);
        ASSERT_NE(g.scan__SupportedResolutions, nullptr);
        // The tag names the union member in use: 2 for a list of single resolutions, 1 for a
        // range. It is checked before the list is followed.
        EXPECT_EQ(g.scan__SupportedResolutions->__union_SupportedResolutionsType, 2);
        EXPECT_EQ(g.scan__SupportedResolutions->union_SupportedResolutionsType.scan__DiscreteResolutions
                      ->__sizeDiscreteResolution,
                  7);
        ASSERT_NE(g.scan__DocumentFormats, nullptr);
        EXPECT_EQ(g.scan__DocumentFormats->__sizeDocumentFormatExt, 1);
        ASSERT_NE(src->scan__SupportedIntents, nullptr);
        EXPECT_EQ(src->scan__SupportedIntents->__sizeIntent, 4);
    }
    ASSERT_NE(caps.scan__Adf->scan__AdfOptions, nullptr);
    EXPECT_EQ(caps.scan__Adf->scan__AdfOptions->__sizeAdfOption, 2);
    ASSERT_NE(caps.scan__BrightnessSupport, nullptr);
    EXPECT_EQ(caps.scan__BrightnessSupport->scan__Max, 2000);
    ASSERT_NE(caps.scan__BrightnessSupport->scan__Normal, nullptr);
    // 996 is also the brightness that the settings tests treat as no change, so the two belong
    // together.
    EXPECT_EQ(*caps.scan__BrightnessSupport->scan__Normal, 996);
    ASSERT_NE(caps.scan__CarrierSheetSupport, nullptr);
    EXPECT_EQ(*caps.scan__CarrierSheetSupport, 1);
}

TEST(EsclCapabilities, GroupsListsAndChoicesAsTheDocumentGivesThem)
{
    // The two kinds of format element are interleaved on purpose of order: each kind is collected
    // in its own list, giving two DocumentFormat entries and one DocumentFormatExt. The
    // resolutions are a range this time, to fill the other union member.
    const std::string profile =
        "<scan:ColorModes><scan:ColorMode>RGB24</scan:ColorMode></scan:ColorModes>"
        "<scan:DocumentFormats><pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat>"
        "<scan:DocumentFormatExt>image/jpeg</scan:DocumentFormatExt><pwg:DocumentFormat>application/pdf"
        "</pwg:DocumentFormat></scan:DocumentFormats>"
        "<scan:SupportedResolutions><scan:ResolutionRange><scan:XResolutionRange><scan:Min>75</scan:Min>"
        "<scan:Max>600</scan:Max></scan:XResolutionRange><scan:YResolutionRange><scan:Min>75</scan:Min>"
        "<scan:Max>600</scan:Max></scan:YResolutionRange></scan:ResolutionRange></scan:SupportedResolutions>";
    // The profile text stands twice inside a single SettingProfile, so the reader has to notice
    // that the elements start over and open a second group. It must neither drop the repeats nor
    // make a second profile.
    const std::string body =
        "<pwg:Version>2.6</pwg:Version><scan:Platen><scan:PlatenInputCaps><scan:SettingProfiles><scan:SettingProfile>" +
        profile + profile + "</scan:SettingProfile></scan:SettingProfiles></scan:PlatenInputCaps></scan:Platen>"
        "<scan:BrightnessSupport><scan:Min>0</scan:Min><scan:Max>10</scan:Max><scan:Normal>5</scan:Normal>"
        "</scan:BrightnessSupport><scan:eSCLConfigCap><scan:StateSupport><scan:State>disabled</scan:State>"
        "</scan:StateSupport></scan:eSCLConfigCap>";
    // Capabilities, like settings, are accepted under the element name and under the type name.
    for (const char *root : {"scan:ScannerCapabilities", "scan:ScannerCapabilitiesType"}) {
        Reader r(MODE_UTF8_LENIENT, settings(body, root));
        scan__ScannerCapabilitiesType caps;
        ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_scan__ScannerCapabilitiesType(s, &caps, nullptr, nullptr); }),
                  0);
        ASSERT_NE(caps.scan__Platen, nullptr);
        auto &p = caps.scan__Platen->scan__PlatenInputCaps->scan__SettingProfiles->scan__SettingProfile[0];
        ASSERT_EQ(p.__size_SettingProfileType_sequence, 2);
        auto *formats = p.__SettingProfileType_sequence[0].scan__DocumentFormats;
        EXPECT_EQ(formats->__sizeDocumentFormat, 2);
        EXPECT_EQ(formats->__sizeDocumentFormatExt, 1);
        // Looks at the second group, which shows that it was filled and not merely counted.
        EXPECT_EQ(p.__SettingProfileType_sequence[1].scan__SupportedResolutions->__union_SupportedResolutionsType, 1);
        // Step is optional and absent here, so it stays null while Min, Max and Normal are set.
        EXPECT_EQ(caps.scan__BrightnessSupport->scan__Step, nullptr);
        // State names are stored as codes, and disabled is 1.
        EXPECT_EQ(caps.scan__eSCLConfigCap_->scan__StateSupport->scan__State[0], 1);
    }
    // One number that is not a number and one state name that is not in the table. Both are type
    // errors even in the lenient mode, which forgives unknown elements but not bad values.
    for (const std::string &bad : {std::string("<scan:BrightnessSupport><scan:Min>low</scan:Min><scan:Max>1</scan:Max>"
                                               "</scan:BrightnessSupport>"),
                                   std::string("<scan:eSCLConfigCap><scan:StateSupport><scan:State>Enabled</scan:State>"
                                               "</scan:StateSupport></scan:eSCLConfigCap>")}) {
        Reader r(MODE_UTF8_LENIENT, settings(bad, "scan:ScannerCapabilities"));
        scan__ScannerCapabilitiesType caps;
        EXPECT_EQ(r.read([&](struct soap *s) { return soap_get_scan__ScannerCapabilitiesType(s, &caps, nullptr, nullptr); }),
                  SOAP_TYPE)
            << bad;
    }
}

TEST(EsclCapabilities, AFileWithOtherNamespaceNamesLosesItsScanElements)
{
    // The prefixes are the usual ones but scan is bound to another name. Matching goes by the
    // namespace name and not by the prefix, so scan:Adf is an unknown element here.
    std::string text = "<scan:ScannerCapabilities xmlns:scan=\"http://elsewhere.example/escl\" xmlns:pwg=\"" + pwg_ns +
                       "\"><pwg:MakeAndModel>M</pwg:MakeAndModel><scan:Adf/></scan:ScannerCapabilities>";
    Reader r(MODE_UTF8_LENIENT, text);
    scan__ScannerCapabilitiesType caps;
    // The read reports no error, so a wrong namespace name in a file shows only through the
    // missing members. The pwg element is still filled because its name is right.
    ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_scan__ScannerCapabilitiesType(s, &caps, nullptr, nullptr); }),
              0);
    EXPECT_STREQ(caps.pwg__MakeAndModel, "M");
    EXPECT_EQ(caps.scan__Adf, nullptr);
}

// ---- status with its job list ----------------------------------------------------------------------

std::string write_status(const scan__ScannerStatusType &st)
{
    // The tag is the element name that clients look for, scan:ScannerStatus, not the name of the
    // type.
    return kez::test::write(MODE_UTF8_LENIENT, [&](struct soap *soap) {
        return soap_put_scan__ScannerStatusType(soap, &st, "scan:ScannerStatus", "");
    });
}

TEST(EsclStatus, JobListsOfZeroOneAndSevenJobsRoundTrip)
{
    // None, one and several jobs: the empty list takes another path than the filled ones, and
    // seven jobs run through the state codes 0 to 6.
    for (int n : {0, 1, 7}) {
        BindingContext ctx(MODE_UTF8_LENIENT);
        // All the vectors get their final size here. The job records keep raw pointers into them,
        // so growing one later would leave those pointers dangling.
        std::vector<scan__ScanJobInfoType> jobs(n);
        std::vector<std::string> uris(n), uuids(n);
        std::vector<_pwg__JobUuid> uuid(n);
        for (int i = 0; i < n; ++i) {
            uris[i] = "/eSCL/ScanJobs/" + std::to_string(i + 1);
            uuids[i] = "1876-000" + std::to_string(i + 1);
            uuid[i].__item = (char *)uuids[i].c_str();
            jobs[i].pwg__JobUri = (char *)uris[i].c_str();
            // The UUID is an element with its own record, so the job points to that record and the
            // record points to the text. Both have to live until the status is written.
            jobs[i].pwg__JobUuid = &uuid[i];
            jobs[i].scan__Age = (char *)"5";
            jobs[i].pwg__ImagesCompleted = i;
            jobs[i].pwg__JobState = i % 7;
        }
        _scan__ScannerStatusType_Jobs list;
        // The list only borrows the array; the count has to be set by hand to match it.
        list.__sizeJobInfo = n;
        list.scan__JobInfo = jobs.data();
        scan__ScannerStatusType st;
        st.pwg__Version = (char *)"2.9";
        st.pwg__State = kez::escl::STATE_IDLE;
        st.scan__AdfState = (char *)"ScannerAdfEmpty";
        // No jobs is expressed by a null pointer, which leaves the whole element out, and not by a
        // list of size zero.
        st.scan__Jobs = n ? &list : nullptr;
        std::string out = write_status(st);
        if (n == 0) {
            EXPECT_EQ(out.find("scan:Jobs"), std::string::npos);
        }

        Reader r(MODE_UTF8_LENIENT, out);
        scan__ScannerStatusType back;
        ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_scan__ScannerStatusType(s, &back, nullptr, nullptr); }), 0);
        EXPECT_EQ(back.pwg__State, kez::escl::STATE_IDLE);
        EXPECT_STREQ(back.scan__AdfState, "ScannerAdfEmpty");
        if (n == 0) {
            EXPECT_EQ(back.scan__Jobs, nullptr);
            // There is no list to look into, and the checks below would follow a null pointer.
            continue;
        }
        ASSERT_NE(back.scan__Jobs, nullptr);
        ASSERT_EQ(back.scan__Jobs->__sizeJobInfo, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_STREQ(back.scan__Jobs->scan__JobInfo[i].pwg__JobUri, uris[i].c_str());
            EXPECT_STREQ(back.scan__Jobs->scan__JobInfo[i].pwg__JobUuid->__item, uuids[i].c_str());
            EXPECT_EQ(back.scan__Jobs->scan__JobInfo[i].pwg__ImagesCompleted, i);
            EXPECT_EQ(back.scan__Jobs->scan__JobInfo[i].pwg__JobState, i % 7);
        }
    }
}

TEST(EsclStatus, RequiredMembersAreAlwaysWritten)
{
    // Only the version and the state are set, so what appears beyond them is what the writer
    // always puts out.
    scan__ScannerStatusType idle;
    idle.pwg__Version = (char *)"2.9";
    idle.pwg__State = kez::escl::STATE_IDLE;
    std::string out = write_status(idle);
    EXPECT_NE(out.find("<pwg:State>Idle</pwg:State>"), std::string::npos) << out;
    // The optional members are left out entirely when null.
    EXPECT_EQ(out.find("StateReasons"), std::string::npos);
    EXPECT_EQ(out.find("AdfState"), std::string::npos);

    scan__ScanJobInfoType job;
    // Written as the digit 9, not as a name, in the same way as the unnamed Intent in the settings
    // test.
    job.pwg__JobState = 9;
    _scan__ScannerStatusType_Jobs list;
    list.__sizeJobInfo = 1;
    list.scan__JobInfo = &job;
    // The list and the job are local objects that the status only points to; they stay in scope
    // for the write that follows.
    idle.scan__Jobs = &list;
    out = write_status(idle);
    // Required texts that are null become empty elements and the unset counter is written as 0, so
    // a client finds each of these elements even in a job with nothing but a state.
    for (const char *e : {"<pwg:JobUri/>", "<pwg:JobUuid/>", "<scan:Age/>", "<pwg:ImagesCompleted>0</pwg:ImagesCompleted>",
                          "<pwg:JobState>9</pwg:JobState>"})
        EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;

    Reader r(MODE_UTF8_LENIENT, out);
    scan__ScannerStatusType back;
    ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_scan__ScannerStatusType(s, &back, nullptr, nullptr); }), 0);
    // The number comes back unchanged although it has no name.
    EXPECT_EQ(back.scan__Jobs->scan__JobInfo[0].pwg__JobState, 9);

    // A name outside the table is refused, unlike a number outside it: 9 passes above and Finished
    // gives a type error.
    std::string finished = "<scan:ScannerStatus xmlns:scan=\"" + scan_ns + "\" xmlns:pwg=\"" + pwg_ns +
                           "\"><scan:Jobs><scan:JobInfo><pwg:JobState>Finished</pwg:JobState></scan:JobInfo>"
                           "</scan:Jobs></scan:ScannerStatus>";
    Reader rf(MODE_UTF8_LENIENT, finished);
    EXPECT_EQ(rf.read([&](struct soap *s) { return soap_get_scan__ScannerStatusType(s, &back, nullptr, nullptr); }),
              SOAP_TYPE);
}

TEST(EsclStatus, DocumentsCarryTheStandardNamespaceNamesWithTheirPrefixes)
{
    scan__ScannerStatusType idle;
    idle.pwg__Version = (char *)"2.9";
    std::string out = write_status(idle);
    // The bodies built by settings() follow the host macro whatever it holds, so they would agree
    // with a wrong name as well. Comparing with the literal pins the name that clients match.
    EXPECT_EQ(scan_ns, "http://schemas.hp.com/imaging/escl/2011/05/03");
    EXPECT_NE(out.find("xmlns:scan=\"" + scan_ns + "\""), std::string::npos);
    EXPECT_NE(out.find("xmlns:pwg=\"" + pwg_ns + "\""), std::string::npos);
    // The space after the name shows that the element is written in full, with the declarations
    // following as attributes.
    EXPECT_NE(out.find("<scan:ScannerStatus "), std::string::npos);
    EXPECT_NE(out.find("<pwg:Version>2.9</pwg:Version>"), std::string::npos);
}

}  // namespace
