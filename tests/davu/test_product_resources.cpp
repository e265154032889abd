// The product resources through direct calls against the device-program stand-in: conversions
// from the NVRAM image and the power file, the configuration PUT's writes and refusals, the roller
// alerts with their acknowledgement, and the service counters, judged by the files left behind.
#include <unistd.h>

#include <string>
#include <vector>

#include "davuparser.h"
#include "product_fixture.hpp"
#include "xpath.hpp"

namespace {

using namespace kez::test;
namespace nv = kez::nvram;

// The list is static because an initializer_list only refers to its array, which lives as long as
// the list it was made for. Returning a plain local list would leave callers with a dangling
// array. XPath matches on the namespace and not on the prefix, so these prefixes bind the tests'
// own paths and need not match those in a document.
std::initializer_list<std::pair<const char *, const char *>> product_ns()
{
    static const std::initializer_list<std::pair<const char *, const char *>> ns = {
        {"dd", kNsDd},       {"prdcfgdyn2", kNsPrdcfgdyn2}, {"prdcfgdyn", kNsPrdcfgdyn}, {"psdyn", kNsPsdyn},
        {"ad", kNsAd},       {"pudyn", kNsPudyn},           {"prdservicedyn", kNsPrdservicedyn},
    };
    return ns;
}

// A plain character array cannot be joined to a literal with +, so the tests wrap the second part
// in std::string. The trailing slash lets an element name follow directly.
const char kSettings[] = "/prdcfgdyn2:ProductConfigDyn/prdcfgdyn2:ProductSettings/";

// ---- conversions ------------------------------------------------------------------------------

using Conversions = ProductSim;

// Each row writes a power file and converts it back: write_power takes the sleep minutes first and
// the auto-off minutes second, and the unused one is set to 0.
TEST_F(Conversions, PowerFileMinutesToTextsAndCodes)
{
    // Several minute values share a text: 13 and 15 both read "15minutes", 240 and 280 both read
    // "4hours". A value that has no text, such as 7, gives an empty text and still returns 0.
    const struct {
        uint32_t minutes;
        const char *text;
    } sleep_rows[] = {{0, "never"}, {13, "15minutes"}, {15, "15minutes"}, {60, "1hour"},
                      {240, "4hours"}, {280, "4hours"}, {7, ""}};
    for (const auto &r : sleep_rows) {
        write_power(r.minutes, 0);
        // The buffer starts with a text that no row expects, so the empty result for 7 minutes
        // proves that the call wrote to it.
        char text[DEVMGMT_TEXT_MAX] = "unset";
        ASSERT_EQ(set_str_powersavetime(text), 0);
        EXPECT_STREQ(text, r.text) << r.minutes << " minutes";
    }
    // Unlisted minutes fall back to code 0 here, so 90 reads the same as 0.
    const struct {
        uint32_t minutes;
        int code;
    } off_rows[] = {{0, 0}, {60, 7}, {120, 8}, {240, 10}, {480, 14}, {90, 0}};
    for (const auto &r : off_rows) {
        write_power(0, r.minutes);
        int code = -5;
        ASSERT_EQ(set_enum_autoofftime(&code), 0);
        EXPECT_EQ(code, r.code) << r.minutes << " minutes";
    }
    // Without the power file the outputs stay as they were.
    unlink(sim.path("/datafs/keznvram.bin").c_str());
    char text[DEVMGMT_TEXT_MAX] = "kept";
    int code = 99;
    // A missing file is an error with -1, unlike an unlisted value in the file, which returned 0
    // above.
    EXPECT_EQ(set_str_powersavetime(text), -1);
    EXPECT_EQ(set_enum_autoofftime(&code), -1);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(code, 99);
}

// The two directions are not exact inverses: 8192 reads as "en", but "en" is turned into 0. Code
// that reads a language and writes it back can therefore change the stored number.
TEST_F(Conversions, LanguageCodesAndTextsBothWays)
{
    const struct {
        uint32_t code;
        const char *text;
    } rows[] = {{16, "zh-TW"}, {32768, "sk"}, {8192, "en"}, {0, "en"}, {64, "zh-CN"}};
    for (const auto &r : rows) {
        write_image({{&nv::LCDLang, r.code}});
        char text[DEVMGMT_TEXT_MAX] = "";
        ASSERT_EQ(set_str_devicelanguage(text), 0);
        EXPECT_STREQ(text, r.text) << r.code;
    }
    // An unknown text is no failure: "xx" returns 0 and gives code 0, the same as "en".
    const struct {
        const char *text;
        int code;
    } back[] = {{"zh-TW", 16}, {"sk", 32768}, {"en", 0}, {"cs", 16384}, {"xx", 0}};
    for (const auto &r : back) {
        // Both outputs start at -1, so a result of 0 has to be written by the calls. The two
        // functions must agree although they take their arguments in opposite order, the text
        // first in one and the output first in the other.
        int code = -1, same = -1;
        EXPECT_EQ(map_xmlstr2st_productconfig_devicelanguge(r.text, &code), 0);
        EXPECT_EQ(DevMgmt_GetPlatDevLang(&same, r.text), 0);
        EXPECT_EQ(code, r.code) << r.text;
        EXPECT_EQ(same, r.code) << r.text;
    }
}

TEST_F(Conversions, DocumentValuesToDeviceValues)
{
    // "15minutes" is stored as 13 and not 15, and the reading side accepts 13 as "15minutes", so
    // the pair must be changed together. Texts without a device value give -1.
    const struct {
        const char *text;
        int minutes;
    } sleep[] = {{"never", 0},       {"1minute", 1}, {"5minutes", 5}, {"15minutes", 13}, {"30minutes", 30},
                 {"1hour", 60},      {"2hours", 120}, {"4hours", 240}, {"3hours", -1},   {"xml", -1}};
    for (const auto &r : sleep) {
        // Starting from 7 shows that a failed conversion still writes its output: for "3hours"
        // both the return value and the minutes are -1. The readers that take the power file
        // behave differently and leave the output alone on failure.
        int minutes = 7;
        EXPECT_EQ(map_powersavetime2keznvram(r.text, &minutes), r.minutes < 0 ? -1 : 0) << r.text;
        EXPECT_EQ(minutes, r.minutes) << r.text;
    }
    const struct {
        int code;
        int minutes;
    } off[] = {{0, 0}, {7, 60}, {8, 120}, {10, 240}, {14, 480}, {9, -1}, {1, -1}};
    for (const auto &r : off) {
        int minutes = 7;
        EXPECT_EQ(map_autoofftime2keznvram(r.code, &minutes), r.minutes < 0 ? -1 : 0) << r.code;
        // The validity check and the conversion must accept the same codes. Were they to differ, a
        // code could pass the check and then have no minutes to write, as -1 for code 9 shows.
        EXPECT_EQ(is_xmlenum_valid_autoofftime(r.code), r.minutes < 0 ? -1 : 0) << r.code;
        EXPECT_EQ(minutes, r.minutes) << r.code;
    }
    // The declaration has to begin at the very first character; its letters may be upper or lower
    // case. One leading space is enough for a refusal.
    EXPECT_EQ(check_xmlstr_valid("<?xml version=\"1.0\"?><a/>"), 0);
    EXPECT_EQ(check_xmlstr_valid("<?XML version=\"1.0\"?><a/>"), 0);
    EXPECT_EQ(check_xmlstr_valid(" <?xml version=\"1.0\"?><a/>"), -1);
    EXPECT_EQ(check_xmlstr_valid("<a/>"), -1);
}

TEST_F(Conversions, PowerSaveTextsMustEqualAListedText)
{
    // The installed capability document lists all eight.
    for (const char *t : {"never", "1minute", "5minutes", "15minutes", "30minutes", "1hour", "2hours", "4hours"})
        EXPECT_EQ(is_xmlstr_valid_powersavetime(t), 0) << t;
    // Pieces of listed texts or of the markup are not texts.
    for (const char *t : {"xml", "minutes", "15minute", "15minutes ", "dd:PowerSaveTimeout", "", "1HOUR"})
        EXPECT_EQ(DevMgmt_AdjustPlatSleepRange(t), -1) << "'" << t << "'";
    // A document listing only "15minutes" does not pass "5minutes".
    ASSERT_TRUE(write_file(sim.path("/tmp/xml_tickets/DevMgmt/ProductConfigCap.xml"),
                           std::string("<?xml version=\"1.0\"?><prdcfgcap:ProductConfigCap xmlns:dd=\"") + kNsDd +
                               "\"><dd:PowerSaveTimeout>15minutes</dd:PowerSaveTimeout></prdcfgcap:ProductConfigCap>"));
    // The list is taken from the file at the time of the call: after the rewrite only "15minutes"
    // passes, and after the file is deleted even that is refused. A missing capability document
    // thus blocks power-save changes and does not let everything through.
    EXPECT_EQ(is_xmlstr_valid_powersavetime("15minutes"), 0);
    EXPECT_EQ(is_xmlstr_valid_powersavetime("5minutes"), -1);
    unlink(sim.path("/tmp/xml_tickets/DevMgmt/ProductConfigCap.xml").c_str());
    EXPECT_EQ(is_xmlstr_valid_powersavetime("15minutes"), -1);
}

// ---- configuration ----------------------------------------------------------------------------

using ProductConfig = ProductSim;

TEST_F(ProductConfig, DocumentFromImagePowerFileAndFirmwareFiles)
{
    write_image({{&nv::MTDY, 14}, {&nv::MTDM, 3}, {&nv::MTDD, 15}, {&nv::LCDLang, 16}}, "Asset 7");
    // The numeric fields and the asset number go in through write_image; the UUID and serial
    // number are then patched into a copy of that image, and the whole file is written again.
    // Patching before write_image could lose them.
    kez::nvramtable img = image();
    const std::string uuid = "0a1b2c3d-0000-4000-8000-00000000abcd";
    // Just the characters are copied, with no terminator, so the document's value depends on the
    // bytes already in the image after them.
    std::copy(uuid.begin(), uuid.end(), img.begin() + nv::Uuid.offset);
    std::copy_n("SN01234567", 10, img.begin() + nv::SerialNumber.offset);
    ASSERT_TRUE(write_file(sim.path("/datafs/nvram.bin"), std::string(img.begin(), img.end())));
    // 280 minutes must come out as "4hours" and 480 as "8hours".
    write_power(280, 480);
    // Both firmware files end in a newline, which the expected texts below do not have.
    ASSERT_TRUE(write_file(sim.path("/tmp/fw_ver.txt"), "KQ2.01\n"));
    ASSERT_TRUE(write_file(sim.path("/tmp/fw_verdate.txt"), "2024-02-03\n"));

    const std::string doc = document(DAVU_GetProductConfigDyn);
    XmlDoc x(doc, product_ns());
    ASSERT_TRUE(x.ok()) << x.error() << doc;
    const std::string info = "/prdcfgdyn2:ProductConfigDyn/prdcfgdyn:ProductInformation/";
    // Two elements are called dd:Version, one for the document itself and one inside
    // ProductInformation for the firmware, so full paths are used to keep them apart.
    EXPECT_EQ(x.text("/prdcfgdyn2:ProductConfigDyn/dd:Version/dd:Revision"), "SVN-KOR-DAVU.749");
    EXPECT_EQ(x.text(info + "dd:Version/dd:Revision"), "KQ2.01");
    EXPECT_EQ(x.text(info + "dd:Version/dd:Date"), "2024-02-03");
    EXPECT_EQ(x.text(info + "dd:MakeAndModelFamily"), "ZQ Corvane Pro T6300 kqd2");
    EXPECT_EQ(x.text(info + "dd:UUID"), uuid);
    EXPECT_EQ(x.text(info + "dd:SerialNumber"), "SN01234567");
    EXPECT_EQ(x.text(info + "dd:ProductNumber"), "9KT52C");
    EXPECT_EQ(x.text(info + "dd:ServiceID"), "24075");
    EXPECT_EQ(x.text(kSettings + std::string("dd:AssetNumber")), "Asset 7");
    EXPECT_EQ(x.text(kSettings + std::string("dd:PowerSaveTimeout")), "4hours");
    EXPECT_EQ(x.text(kSettings + std::string("dd:AutoOffTime")), "8hours");
    EXPECT_EQ(x.text(kSettings + std::string("prdcfgdyn:ProductLanguage/dd:DeviceLanguage")), "zh-TW");
    EXPECT_EQ(x.text(kSettings + std::string("prdcfgdyn:CountryAndRegionName")), "unitedStates");
    // With pages of 4096 bytes, 256 pages make one MB: 1048576 pages would read "4096MB". The
    // expected value comes from the machine that runs the test.
    const std::string total = std::to_string(sysconf(_SC_PHYS_PAGES) / 256) + "MB";
    EXPECT_EQ(x.text("/prdcfgdyn2:ProductConfigDyn/prdcfgdyn:Memory/dd:TotalMemory"), total);
    // Free memory changes from moment to moment, so only the form and the upper limit are checked.
    const std::string available = x.text("/prdcfgdyn2:ProductConfigDyn/prdcfgdyn:Memory/dd:AvailableMemory");
    // More than two characters means that a number stands before the unit, and it keeps size() - 2
    // from wrapping below zero in the next line.
    ASSERT_GT(available.size(), 2u);
    EXPECT_EQ(available.substr(available.size() - 2), "MB");
    // std::stol stops at the first character that is not a digit, so "512MB" compares as 512.
    EXPECT_LE(std::stol(available), std::stol(total));
    EXPECT_EQ(x.count("//prdcfgdyn:EmailAlerts"), 0);
}

TEST_F(ProductConfig, SettingsReachTheDeviceAndReadBack)
{
    // SC is not part of the PUT. Its 1234 is checked again afterwards to show that the settings
    // writes leave other fields alone.
    write_image({{&nv::SC, 1234}});
    // 63 characters is the longest asset number accepted; the refusal test sends 64.
    const std::string asset(63, 'a');
    ASSERT_EQ(DAVU_PutProductConfigDyn(fd, config_body("<dd:AssetNumber>" + asset +
                                                       "</dd:AssetNumber><dd:PowerSaveTimeout>15minutes</dd:PowerSaveTimeout>"
                                                       "<dd:AutoOffTime>1hour</dd:AutoOffTime><prdcfgdyn:ProductLanguage>"
                                                       "<dd:DeviceLanguage>sk</dd:DeviceLanguage></prdcfgdyn:ProductLanguage>")
                                                  .c_str()),
              0)
        << sim.log();
    // The power file was made by the write, 16 bytes.
    EXPECT_EQ(power_word(8), 13);
    // The sleep minutes are the word at byte 8 of the power file and the auto-off minutes the word
    // at byte 12.
    EXPECT_EQ(power_word(12), 60);
    EXPECT_EQ(kez::nvram_asset_number(image()), asset);
    EXPECT_EQ(field(nv::LCDLang), 32768u);
    EXPECT_EQ(field(nv::SC), 1234u);
    for (const char *line : {"sleep time 13 written", "auto-off time 60 written", "panel language 32768 written"})
        EXPECT_NE(sim.log().find(line), std::string::npos) << line << "\n" << sim.log();

    // Reading the document again closes the circle: the 13 stored for "15minutes" must show as
    // "15minutes", and 32768 as "sk".
    XmlDoc x(document(DAVU_GetProductConfigDyn), product_ns());
    EXPECT_EQ(x.text(kSettings + std::string("dd:PowerSaveTimeout")), "15minutes");
    EXPECT_EQ(x.text(kSettings + std::string("dd:AutoOffTime")), "1hour");
    EXPECT_EQ(x.text(kSettings + std::string("prdcfgdyn:ProductLanguage/dd:DeviceLanguage")), "sk");

    // An unknown language is English.
    ASSERT_EQ(DAVU_PutProductConfigDyn(
                  fd, config_body("<prdcfgdyn:ProductLanguage><dd:DeviceLanguage>xx</dd:DeviceLanguage></prdcfgdyn:ProductLanguage>")
                          .c_str()),
              0);
    // The field held 32768 from the PUT before, so 0 proves that the unknown language was written
    // as English and not skipped.
    EXPECT_EQ(field(nv::LCDLang), 0u);
    XmlDoc y(document(DAVU_GetProductConfigDyn), product_ns());
    EXPECT_EQ(y.text(kSettings + std::string("prdcfgdyn:ProductLanguage/dd:DeviceLanguage")), "en");
}

// A PUT must be checked in full before its first write. Most rows therefore put a good asset
// number ahead of the faulty part: if the writes began early, "after" would already be in the
// image.
TEST_F(ProductConfig, RefusalsChangeNothing)
{
    write_image({}, "before");
    write_power(60, 120);
    // The complete file content is kept, so a change to any byte of it would show.
    const std::string power = power_file();
    const std::string good_asset = "<dd:AssetNumber>after</dd:AssetNumber>";
    // A read-only member alone gives 405, but the same member beside a Memory element gives 400,
    // so the kind of refusal depends on what else the body holds.
    const struct {
        const char *why;
        std::string body;
        int rc;
    } rows[] = {
        {"space before the declaration", " " + config_body(good_asset), 400},
        {"neither information nor settings", config_body(""), 400},
        {"read-only serial number", config_body("", "<dd:SerialNumber>X</dd:SerialNumber>"), 405},
        {"read-only member beside Memory",
         config_body("", "<dd:SerialNumber>X</dd:SerialNumber>", "<prdcfgdyn:Memory/>"), 400},
        {"e-mail alerts", config_body(good_asset, "", "<prdcfgdyn:EmailAlerts/>"), 400},
        {"asset of 64 characters", config_body("<dd:AssetNumber>" + std::string(64, 'b') + "</dd:AssetNumber>"), 400},
        {"good asset, auto-off 3hours (code 9)", config_body(good_asset + "<dd:AutoOffTime>3hours</dd:AutoOffTime>"), 400},
        {"good asset, power save 'xml'",
         config_body(good_asset + "<dd:PowerSaveTimeout>xml</dd:PowerSaveTimeout>"), 400},
        {"good asset, 'minutes'", config_body(good_asset + "<dd:PowerSaveTimeout>minutes</dd:PowerSaveTimeout>"), 400},
        {"good asset, language without its text",
         config_body(good_asset + "<prdcfgdyn:ProductLanguage/>"), 400},
        {"good asset, body cut short", config_body(good_asset).substr(0, config_body(good_asset).size() - 12), 400},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(DAVU_PutProductConfigDyn(fd, r.body.c_str()), r.rc) << r.why;
        EXPECT_EQ(kez::nvram_asset_number(image()), "before") << r.why;
        EXPECT_EQ(power_file(), power) << r.why;
    }
    // A null body gives -1, which is not an HTTP status, so callers have to handle it apart from
    // 400, 405 and 500.
    EXPECT_EQ(DAVU_PutProductConfigDyn(fd, nullptr), -1);
    // The file comparisons cannot notice a write that stores the same value again. The log can,
    // since accepted settings leave a line with "written".
    EXPECT_EQ(sim.log().find("written"), std::string::npos) << sim.log();

    // "5minutes" when the capability document lists only "15minutes".
    ASSERT_TRUE(write_file(sim.path("/tmp/xml_tickets/DevMgmt/ProductConfigCap.xml"),
                           std::string("<?xml version=\"1.0\"?><prdcfgcap:ProductConfigCap xmlns:dd=\"") + kNsDd +
                               "\"><dd:PowerSaveTimeout>15minutes</dd:PowerSaveTimeout></prdcfgcap:ProductConfigCap>"));
    // "5minutes" does have a device value, 5, so the capability document is the only thing that
    // can refuse it here.
    EXPECT_EQ(DAVU_PutProductConfigDyn(fd, config_body(good_asset + "<dd:PowerSaveTimeout>5minutes</dd:PowerSaveTimeout>").c_str()),
              400);
    EXPECT_EQ(kez::nvram_asset_number(image()), "before");
    EXPECT_EQ(power_file(), power);
}

// The writes go in a fixed order, asset number, sleep time, auto-off time, and the first refusal
// ends them. Nothing is rolled back, so a 500 can leave the device partly changed.
TEST_F(ProductConfig, RefusedWriteGives500AndKeepsEarlierWrites)
{
    write_image({}, "before");
    write_power(60, 120);
    sim.set_scenario("refuse_settings=0x7001\n");
    EXPECT_EQ(DAVU_PutProductConfigDyn(fd, config_body("<dd:AssetNumber>after</dd:AssetNumber>"
                                                       "<dd:PowerSaveTimeout>1hour</dd:PowerSaveTimeout>"
                                                       "<dd:AutoOffTime>never</dd:AutoOffTime>")
                                               .c_str()),
              500);
    // The asset number went first and stays; the refused sleep time ended the writes.
    EXPECT_EQ(kez::nvram_asset_number(image()), "after");
    EXPECT_EQ(power_word(8), 60);
    EXPECT_EQ(power_word(12), 120);
    EXPECT_NE(sim.log().find("sleep time 60 refused"), std::string::npos) << sim.log();
    // No line at all for the auto-off time means that it was not even tried, which differs from
    // being tried and refused.
    EXPECT_EQ(sim.log().find("auto-off time"), std::string::npos) << sim.log();
    // Each setting is sent alone, so that it is the first write of its PUT and its own refusal has
    // to produce the 500.
    for (const std::string m : {"<prdcfgdyn:ProductLanguage><dd:DeviceLanguage>fr</dd:DeviceLanguage></prdcfgdyn:ProductLanguage>",
                                "<dd:AutoOffTime>2hours</dd:AutoOffTime>"})
        EXPECT_EQ(DAVU_PutProductConfigDyn(fd, config_body(m).c_str()), 500) << m;
    // No device at all.
    EXPECT_EQ(DAVU_PutProductConfigDyn(-1, config_body("<dd:AssetNumber>x</dd:AssetNumber>").c_str()), 500);
    // The value is still "after" and not "x": without a device the asset number does not reach the
    // image.
    EXPECT_EQ(kez::nvram_asset_number(image()), "after");
}

// ---- status -----------------------------------------------------------------------------------

using ProductStatus = ProductSim;

// The ids and sequences are filled in document order, so entries with the same index belong to the
// same alert. A modification of -1 means that the document did not parse.
struct StatusView {
    long modification = -1;
    std::vector<std::string> ids;
    std::vector<std::string> sequences;
};

// Fetching the document is what brings the alert table up to date, so the tests change the image
// or a marker file and then call this. Calling it more often is harmless when nothing changed,
// because the table and its number then stay the same.
StatusView status_now()
{
    const std::string doc = ProductSim::document(DAVU_GetProductStatDyn);
    XmlDoc x(doc, product_ns());
    StatusView v;
    if (!x.ok())
        return v;
    const std::string table = "/psdyn:ProductStatusDyn/psdyn:AlertTable/";
    // The leading "0" turns an empty text into 0, where std::stol would throw. It does not alter a
    // real number, since "012" is still 12 in base ten.
    v.modification = std::stol("0" + x.text(table + "dd:ModificationNumber"));
    v.ids = x.texts(table + "psdyn:Alert/ad:ProductStatusAlertID");
    v.sequences = x.texts(table + "psdyn:Alert/dd:SequenceNumber");
    return v;
}

const std::string kClean = "scannerMaintenanceCleanRollersNeeded";
const std::string kReplace = "scannerMaintenanceReplaceRollersNeeded";

TEST_F(ProductStatus, CounterRulesRaiseAndEndAlerts)
{
    // Replace: 100 - 200 is below 0 as signed numbers, so no alert even with an interval of 0.
    write_image({{&nv::SC, 100}, {&nv::CAR, 200}, {&nv::RRV, 0}, {&nv::CAC, 100}, {&nv::MaintCleanVal, 500}});
    const StatusView none = status_now();
    // The modification number need not start at 0, so the test takes this first value as its base
    // and checks only how far later ones have moved from it.
    ASSERT_GE(none.modification, 0);
    EXPECT_TRUE(none.ids.empty());

    // Both due at once: the number rises by 2, the clean alert first.
    write_image({{&nv::SC, 1000}, {&nv::CAC, 900}, {&nv::MaintCleanVal, 100}, {&nv::CAR, 0}, {&nv::RRV, 1000}});
    // Both counters stand exactly on their limits: 1000 - 900 = 100 for cleaning and 1000 - 0 =
    // 1000 for replacing. Reaching the interval is enough; it need not be passed.
    const StatusView both = status_now();
    EXPECT_EQ(both.modification, none.modification + 2);
    ASSERT_EQ(both.ids, (std::vector<std::string>{kClean, kReplace}));
    // Each alert keeps the modification number that its own raising produced, so with a base of 4
    // the clean alert gets 5 and the replace alert gets 6.
    EXPECT_EQ(both.sequences,
              (std::vector<std::string>{std::to_string(none.modification + 1), std::to_string(none.modification + 2)}));
    // Nothing changed: the same table.
    EXPECT_EQ(status_now().modification, both.modification);

    // Clean counter reset (ADF count below CAC: unsigned rule, not due); the replace stays.
    write_image({{&nv::SC, 1000}, {&nv::CAC, 1001}, {&nv::MaintCleanVal, 0}, {&nv::CAR, 0}, {&nv::RRV, 1000}});
    // The interval is 0 and the count is one below CAC. A bare unsigned difference, 1000 - 1001,
    // would wrap to 4294967295 and look overdue, so the rule must not rest on that difference
    // alone.
    const StatusView one = status_now();
    // Ending an alert counts as a change too and raises the number by 1.
    EXPECT_EQ(one.modification, both.modification + 1);
    EXPECT_EQ(one.ids, (std::vector<std::string>{kReplace}));
    // The replace alert keeps its old sequence number when the clean alert before it goes away;
    // the table is not numbered afresh.
    EXPECT_EQ(one.sequences, (std::vector<std::string>{std::to_string(none.modification + 2)}));

    XmlDoc x(document(DAVU_GetProductStatDyn), product_ns());
    const std::string alert = "/psdyn:ProductStatusDyn/psdyn:AlertTable/psdyn:Alert/";
    EXPECT_EQ(x.text(alert + "ad:Severity"), "Warning");
    EXPECT_EQ(x.text(alert + "ad:AlertPriority"), "0");
    EXPECT_EQ(x.text(alert + "ad:AlertDetails/ad:AlertDetailsUserAction"), "pressOK");
}

TEST_F(ProductStatus, AcknowledgedUntilServiceStoresTheCount)
{
    // Only cleaning is due: 1000 - 900 reaches 100, while the replace count of 1000 is far below
    // 5000.
    write_image({{&nv::SC, 1000}, {&nv::CAC, 900}, {&nv::MaintCleanVal, 100}, {&nv::CAR, 0}, {&nv::RRV, 5000}});
    EXPECT_EQ(status_now().ids, (std::vector<std::string>{kClean}));

    ASSERT_EQ(DAVU_PutProductStatDyn(fd, status_body(press_ok(kClean)).c_str()), 0);
    // The counters are still due at this point, so it is the acknowledgement alone that holds the
    // alert back.
    EXPECT_TRUE(status_now().ids.empty());
    EXPECT_EQ(ap_record_clean_roller, 1);

    // The marker file raises it whatever the acknowledgement says.
    ASSERT_TRUE(write_file(sim.path("/tmp/cleanp"), ""));
    // The file is empty, so its presence is the signal and not its content.
    EXPECT_EQ(status_now().ids, (std::vector<std::string>{kClean}));
    // Acknowledging deletes the marker.
    ASSERT_EQ(DAVU_PutProductStatDyn(fd, status_body(press_ok(kClean)).c_str()), 0);
    // The marker outranks the acknowledgement, so if it stayed on disk the next fetch would raise
    // the alert again.
    EXPECT_FALSE(file_exists(sim.path("/tmp/cleanp")));
    EXPECT_TRUE(status_now().ids.empty());

    // Storing the roller clean count ends the acknowledgement: the counters raise it again.
    ASSERT_EQ(DAVU_PutProductServiceDyn(fd, service_body("<prdservicedyn:RollerCleanCount>3</prdservicedyn:RollerCleanCount>").c_str()),
              0);
    // Storing the count clears the flag but does not move CAC, so 1000 - 900 is still due and the
    // alert returns at once.
    EXPECT_EQ(ap_record_clean_roller, 0);
    EXPECT_EQ(field(nv::RollerCleanCount), 3u);
    EXPECT_EQ(status_now().ids, (std::vector<std::string>{kClean}));

    // The replace marker: forced, then deleted by its acknowledgement.
    ASSERT_TRUE(write_file(sim.path("/tmp/replacer"), ""));
    // The replace count is not due, so the marker alone brings this alert in.
    EXPECT_EQ(status_now().ids, (std::vector<std::string>{kClean, kReplace}));
    ASSERT_EQ(DAVU_PutProductStatDyn(fd, status_body(press_ok(kReplace)).c_str()), 0);
    EXPECT_FALSE(file_exists(sim.path("/tmp/replacer")));
    // Each acknowledgement acts on the alert it names: the clean alert is still there after the
    // replace alert was confirmed.
    EXPECT_EQ(status_now().ids, (std::vector<std::string>{kClean}));
}

TEST_F(ProductStatus, AcknowledgementBodies)
{
    write_image({{&nv::SC, 1000}, {&nv::CAC, 900}, {&nv::MaintCleanVal, 100}, {&nv::CAR, 0}, {&nv::RRV, 5000}});
    ASSERT_EQ(status_now().ids, (std::vector<std::string>{kClean}));
    const std::string no_details = "<psdyn:Alert><ad:ProductStatusAlertID>" + kClean +
                                   "</ad:ProductStatusAlertID><dd:SequenceNumber>1</dd:SequenceNumber>"
                                   "<ad:Severity>Warning</ad:Severity></psdyn:Alert>";
    std::string press_cancel = press_ok(kClean);
    // Only the action word is exchanged, seven characters for the longer "pressCancel", so this
    // body differs from a working acknowledgement in nothing else.
    press_cancel.replace(press_cancel.find("pressOK"), 7, "pressCancel");
    // A body that lacks its version or alert table, or is not XML, gives 400. One that is complete
    // but confirms nothing gives 0, so a return of 0 does not mean that an alert was acknowledged.
    const struct {
        const char *why;
        std::string body;
        int rc;
    } rows[] = {
        {"no version", status_body(press_ok(kClean), false), 400},
        {"no alert table", status_body("", true, false), 400},
        {"not XML", "<psdyn:ProductStatusDyn", 400},
        {"empty table", status_body(""), 0},
        {"alert without details", status_body(no_details), 0},
        {"another user action", status_body(press_cancel), 0},
        {"another alert", status_body(press_ok("scannerError")), 0},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(DAVU_PutProductStatDyn(fd, r.body.c_str()), r.rc) << r.why;
        // The state is read after each row, so a body that wrongly acknowledged the alert would be
        // named by its own message.
        EXPECT_EQ(status_now().ids, (std::vector<std::string>{kClean})) << r.why;
    }
    EXPECT_EQ(DAVU_PutProductStatDyn(fd, nullptr), -1);
}

// ---- usage and service ------------------------------------------------------------------------

using ProductCounters = ProductSim;

TEST_F(ProductCounters, UsageDocument)
{
    // Each count fits in 32 bits but their sum does not: added in 32 bits, 4000000000 + 500000000
    // would come out as 205032704. The four event counts all differ, so two swapped fields would
    // show.
    write_image({{&nv::SC, 4000000000u}, {&nv::FlatbedCount, 500000000u}, {&nv::JamCount, 7}, {&nv::MispickCount, 8},
                 {&nv::MultipickCount, 9}, {&nv::SlowPickCount, 10}});
    XmlDoc x(document(DAVU_GetProductUsageDyn), product_ns());
    ASSERT_TRUE(x.ok());
    const std::string e = "/pudyn:ProductUsageDyn/pudyn:ScannerEngineSubunit/";
    EXPECT_EQ(x.text("/pudyn:ProductUsageDyn/dd:Version/dd:Revision"), "SVN-KOR-DAVU.755");
    EXPECT_EQ(x.text(e + "dd:ScanImages"), "4500000000");  // the sum is not cut to 32 bits
    EXPECT_EQ(x.text(e + "dd:AdfImages"), "4000000000");
    EXPECT_EQ(x.text(e + "dd:FlatbedImages"), "500000000");
    EXPECT_EQ(x.text(e + "dd:JamEvents"), "7");
    EXPECT_EQ(x.text(e + "dd:MispickEvents"), "8");
    EXPECT_EQ(x.text(e + "pudyn:MultipickEvents"), "9");
    EXPECT_EQ(x.text(e + "pudyn:SlowPickEvents"), "10");
    // The version and the scanner subunit are the two children, so any further section would fail
    // here.
    EXPECT_EQ(x.count("/pudyn:ProductUsageDyn/*"), 2);
}

TEST_F(ProductCounters, ServiceCountsSetOnlyTheirOwnBytes)
{
    // The four counts start with different values, so a field read from the wrong place cannot
    // pass by chance.
    write_image({{&nv::SC, 777}, {&nv::CAC, 1}, {&nv::CAR, 2}, {&nv::RollerCleanCount, 3}, {&nv::RollerReplaceCount, 4}});
    XmlDoc before(document(DAVU_GetProductServiceDyn), product_ns());
    const std::string m = "/prdservicedyn:ProductServiceDyn/prdservicedyn:ScannerMaintenance/prdservicedyn:";
    EXPECT_EQ(before.text(m + "ScanCountAtRollerClean"), "1");
    EXPECT_EQ(before.text(m + "ScanCountAtRollerReplace"), "2");
    EXPECT_EQ(before.text(m + "RollerCleanCount"), "3");
    EXPECT_EQ(before.text(m + "RollerReplaceCount"), "4");

    // The values are picked for their edges: the largest 32-bit number, an ordinary one, one too
    // large for a 16-bit field, and one equal to what is already stored.
    ASSERT_EQ(DAVU_PutProductServiceDyn(
                  fd, service_body("<prdservicedyn:ScanCountAtRollerClean>4294967295</prdservicedyn:ScanCountAtRollerClean>"
                                   "<prdservicedyn:ScanCountAtRollerReplace>600</prdservicedyn:ScanCountAtRollerReplace>"
                                   "<prdservicedyn:RollerCleanCount>70000</prdservicedyn:RollerCleanCount>"
                                   "<prdservicedyn:RollerReplaceCount>4</prdservicedyn:RollerReplaceCount>")
                          .c_str()),
              0);
    EXPECT_EQ(field(nv::CAC), 4294967295u);
    EXPECT_EQ(field(nv::CAR), 600u);
    // 70000 - 65536 = 4464 is what remains in the field; the PUT still succeeds.
    EXPECT_EQ(field(nv::RollerCleanCount), 70000u & 0xFFFFu);  // the low 16 bits
    EXPECT_EQ(field(nv::RollerReplaceCount), 4u);
    EXPECT_EQ(field(nv::SC), 777u);
    // Each field by its own bytes, the unchanged one not at all, and never the whole image.
    const std::string log = sim.log();
    for (const char *w : {"0x2A/64 dtq 166 len 2", "0x2A/64 dtq 64 len 4", "0x2A/64 dtq 68 len 4"})
        EXPECT_NE(log.find(w), std::string::npos) << w << "\n" << log;
    // The replace count was sent as 4 and already was 4, so no write for its two bytes may appear
    // in the log.
    EXPECT_EQ(log.find("0x2A/64 dtq 84 len 2"), std::string::npos) << log;
    EXPECT_EQ(log.find("0x2A/64 dtq 0 len 288"), std::string::npos) << log;
}

TEST_F(ProductCounters, ServiceCountsOutsideThirtyTwoBitsAreSkipped)
{
    write_image({{&nv::CAC, 11}, {&nv::CAR, 22}, {&nv::RollerCleanCount, 33}, {&nv::RollerReplaceCount, 44}});
    // A value that cannot be used is passed over without an error: the PUT returns 0 and the old
    // count stays. The whole text must be a number, so "12x" is skipped, while a sign is allowed
    // and "-1" wraps to 4294967295.
    const struct {
        const char *text;
        bool stored;
        uint32_t value;
    } rows[] = {
        {"4294967296", false, 0},          // one past 32 bits
        {"99999999999", false, 0},         // past 32 bits: skipped (it was stored cut before)
        {"99999999999999999999", false, 0},  // past 64 bits
        {"12x", false, 0},
        {"-1", true, 0xFFFFFFFFu},
        {"+17", true, 17},
        {"4294967295", true, 4294967295u},
    };
    for (const auto &r : rows) {
        // The field is put back to 11 for each row; otherwise a skipped value would be compared
        // with what the row before had stored.
        write_image({{&nv::CAC, 11}});
        ASSERT_EQ(DAVU_PutProductServiceDyn(
                      fd, service_body(std::string("<prdservicedyn:ScanCountAtRollerClean>") + r.text +
                                       "</prdservicedyn:ScanCountAtRollerClean>")
                              .c_str()),
                  0)
            << r.text;
        EXPECT_EQ(field(nv::CAC), r.stored ? r.value : 11u) << r.text;
    }
}

TEST_F(ProductCounters, ServiceRefusals)
{
    write_image({{&nv::CAC, 11}});
    // This valid count goes along with each forbidden element, so a field still at 11 shows that
    // the whole body was refused before anything was stored.
    const std::string good = "<prdservicedyn:ScanCountAtRollerClean>5</prdservicedyn:ScanCountAtRollerClean>";
    const struct {
        const char *why;
        std::string body;
        int rc;
    } rows[] = {
        {"no ScannerMaintenance", service_body(""), 400},
        {"TelnetDebug", service_body(good, "<prdservicedyn:TelnetDebug>enabled</prdservicedyn:TelnetDebug>"), 400},
        {"FWVersion", service_body(good, "<prdservicedyn:FWVersion>1</prdservicedyn:FWVersion>"), 400},
        {"unknown element (strict)", service_body(good + "<prdservicedyn:Other>1</prdservicedyn:Other>"), 400},
        {"device unreachable", service_body(good), 500},
    };
    for (const auto &r : rows) {
        // The row's text also chooses the device: "device unreachable" gets -1 in place of the
        // open descriptor, so rewording that row changes what it tests. The std::string makes the
        // comparison look at the characters and not at the pointers.
        EXPECT_EQ(DAVU_PutProductServiceDyn(std::string(r.why) == "device unreachable" ? -1 : fd, r.body.c_str()), r.rc)
            << r.why;
        EXPECT_EQ(field(nv::CAC), 11u) << r.why;
    }
    EXPECT_EQ(DAVU_PutProductServiceDyn(fd, nullptr), -1);
}

}  // namespace
