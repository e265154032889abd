// The dictionary (prefixes dd, dd2, dd3): enumeration tables, text bounds, numbers, one-byte
// words, and the round trip of every usage, power-schedule, product and network record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding_fixture.hpp"
#include "xpath.hpp"

namespace {

using kez::test::Reader;
using kez::test::ns1;
using namespace kez::davu;

// The hand-written ISO-8859-1 document at the end binds the prefix dd to this namespace; the other
// documents get theirs from dd_document.
const std::string dd_ns = kez::test::dd_ns();

std::string doc(const std::string &root, const std::string &body, const std::string &attributes = "")
{
    return kez::test::dd_document(root, body, attributes);
}

// The text of the root element of a written document.
std::string root_text(const std::string &xml)
{
    // A malformed document gives a marker that matches no expected text, so the caller's
    // comparison fails and shows the reason.
    kez::test::XmlDoc d(xml);
    return d.ok() ? d.text("/*") : "<not well-formed>";
}

// ---- enumerations ---------------------------------------------------------------------------------

using CodeGet = int *(*)(struct soap *, int *, const char *, const char *);
using CodePut = int (*)(struct soap *, const int *, const char *, const char *);

// One row holds what a check of one enumeration needs. The readers and writers share a signature
// because each handles its code as a plain int, which lets one loop cover every type.
struct EnumRow {
    const char *type;
    CodeGet get;
    CodePut put;
    // The highest code in the table. The checks use last + 1 as the first number without a text,
    // so this must grow when a text is added at the end.
    int last;
    const char *last_text;
};

// The type name is turned into text and also pasted onto the function names, so a row cannot pair
// one type's name with another's functions. That text, such as "dd__OnOff", is also what row_of
// searches for.
#define ENUM_ROW(T, last, text) EnumRow{#T, soap_get_##T, soap_put_##T, last, text}

// The text of each table's last code, as the documents spell it.
const EnumRow enum_rows[] = {
    ENUM_ROW(dd__EnableDisable, 1, "disabled"),
    ENUM_ROW(dd__EnableDisableRemove, 2, "removed"),
    ENUM_ROW(dd__OnOff, 1, "off"),
    ENUM_ROW(dd__AccessOption, 1, "readOnly"),
    ENUM_ROW(dd__ActionType, 2, "ipsec_required"),
    ENUM_ROW(dd__CommunityNameConfig, 1, "publicNotAllowed"),
    ENUM_ROW(dd__ConfigMethod, 7, "autoIP"),
    ENUM_ROW(dd__DNSSDPrintService, 3, "P9100"),
    ENUM_ROW(dd__EncryptionMethods, 6, "triple_DES"),
    ENUM_ROW(dd__EncryptionStrength, 2, "medium"),
    ENUM_ROW(dd__IPVersionSupport, 1, "ipv6"),
    ENUM_ROW(dd__LinkNegotiation, 1, "manual"),
    ENUM_ROW(dd__NetworkStatus, 6, "ready"),
    ENUM_ROW(dd__PasswordEncoding, 2, "hexBinary"),
    ENUM_ROW(dd__PortConfiguration, 11, "S1600"),
    ENUM_ROW(dd__Privacy, 1, "default"),
    ENUM_ROW(dd__Severity, 5, "Debug"),
    ENUM_ROW(dd__AudioVolume, 3, "soft"),
    ENUM_ROW(dd__AutoOffTime, 30, "24hours"),
    ENUM_ROW(dd__AutoOnEvent, 6, "wirelessJob"),
    ENUM_ROW(dd__BoardTypeEnums, 3, "systemControl"),
    ENUM_ROW(dd__ControlPanelAccess, 4, "storedJobsOnly"),
    ENUM_ROW(dd__DateFormat, 2, "YYYYMMMDD"),
    ENUM_ROW(dd__DaysOfWeek, 6, "saturday"),
    ENUM_ROW(dd__DigitalStorageTypeEnum, 18, "usbkey2"),
    ENUM_ROW(dd__DisplayType, 5, "monoLCD"),
    ENUM_ROW(dd__DisplayUnit, 1, "imperial"),
    ENUM_ROW(dd__DuplexUnit, 1, "NotInstalled"),
    ENUM_ROW(dd__EnergyUsageMode, 3, "saveMostEnergy"),
    ENUM_ROW(dd__EngineCalibrationTimer, 6, "168hours"),
    ENUM_ROW(dd__FactoryDefaultToReset, 1, "network"),
    ENUM_ROW(dd__Fax, 1, "No"),
    ENUM_ROW(dd__LanguageSource, 2, "user"),
    ENUM_ROW(dd__MeasurementSource, 4, "unknown"),
    ENUM_ROW(dd__OobePhase, 22, "wirelessSetupSucceeded"),
    ENUM_ROW(dd__OperationStatus, 3, "OperationCompleted"),
    ENUM_ROW(dd__PasswordStatus, 1, "notSet"),
    ENUM_ROW(dd__PowerOnCalibration, 5, "60minutes"),
    ENUM_ROW(dd__ProductDerivativeFlavorStatus, 2, "valid"),
    ENUM_ROW(dd__ShowIPAddress, 1, "off"),
    ENUM_ROW(dd__TimeFormat, 1, "HR24"),
    ENUM_ROW(dd__TimeUnits, 2, "seconds"),
    ENUM_ROW(dd__MonthOfYear, 11, "december"),
    ENUM_ROW(dd__UnqualifiedCategory, 11, "StatusEvent"),
    ENUM_ROW(dd__Category, 23, "SOE"),
    ENUM_ROW(dd__TimeZoneName, 133, "(GMT-12:00) International Date Line West"),
    ENUM_ROW(dd__ApproximatePagesRemainingSymbol, 3, "questionMark"),
    ENUM_ROW(dd__ButtonPressOptions, 12, "startScanButtonPress"),
    ENUM_ROW(dd__CalibrationStatus, 7, "processing"),
    ENUM_ROW(dd__ColorCategory, 1, "fullColor"),
    ENUM_ROW(dd__ConsumableTypeEnum, 32, "rechargeableToner"),
    ENUM_ROW(dd__CoverageCategory, 2, "CoverageCategory3"),
    ENUM_ROW(dd__CoverageType, 1, "lessThanThirtyPercentCoverage"),
    ENUM_ROW(dd__DataPathID, 2, "otherDataPath"),
    ENUM_ROW(dd__ImageType, 9, "vector"),
    ENUM_ROW(dd__InputBin, 34, "All"),
    ENUM_ROW(dd__JobDuration, 9, "twoToFiveMinutes"),
    ENUM_ROW(dd__MarkingAgentCountType, 5, "serviceDropsCount"),
    ENUM_ROW(dd__OperatingSystems, 13, "Windows10"),
    ENUM_ROW(dd__PagesPerJob, 9, "two"),
    ENUM_ROW(dd__PenStallValueLocation, 3, "three"),
    ENUM_ROW(dd__PhotoCardType, 10, "frameImpressions"),
    ENUM_ROW(dd__TrayType, 6, "roll"),
    ENUM_ROW(dd__ConsumableState, 58, "wornOut"),
    ENUM_ROW(dd__DSAttachmentSize, 2, "large"),
    ENUM_ROW(dd__DSColorPreference, 3, "monochrome"),
    ENUM_ROW(dd__DSImageResolution, 5, "600dpi"),
    ENUM_ROW(dd__FTPTransferMode, 1, "active"),
    ENUM_ROW(dd__ImageEdgeBinding, 1, "shortEdge"),
    ENUM_ROW(dd__ImageFileEnums, 14, "xps"),
    ENUM_ROW(dd__MetadataFormatType, 1, "xml"),
    ENUM_ROW(dd__NotificationConditions, 6, "sendErrorsOnly"),
    ENUM_ROW(dd__NotificationMode, 1, "print"),
    ENUM_ROW(dd__Plex, 2, "manualDuplex"),
    ENUM_ROW(dd__ScanMode, 4, "Text"),
    ENUM_ROW(dd__TiffCompression, 5, "TiffPost6"),
};

// Reads text as the enumeration; the error, and the code in *code.
int read_code(const EnumRow &row, int mode, const std::string &text, int *code)
{
    // The element is called dd:Code for every type. This works because the reader is given no tag
    // to match and so accepts whatever root it finds.
    Reader r(mode, doc("dd:Code", text));
    return r.read([&](struct soap *s) { return row.get(s, code, nullptr, nullptr); });
}

std::string write_code(const EnumRow &row, int code)
{
    // The strict mode applies to reading codes, not to writing them: a code outside the table is
    // still written here, as its number.
    return kez::test::write(MODE_DAVU_STRICT, [&](struct soap *s) { return row.put(s, &code, "dd:Code", ""); });
}

// The end of a table is pinned from both sides: last must have its text in both directions, and
// last + 1 must have none. A text added or dropped without changing the row fails one of the two.
TEST(DavuDictionary, EveryEnumerationEndsWithItsLastText)
{
    for (const EnumRow &row : enum_rows) {
        // The type name is attached to every failure in this pass, since the checks below do not
        // print it.
        SCOPED_TRACE(row.type);
        EXPECT_EQ(root_text(write_code(row, row.last)), row.last_text);
        // -1 is not a code of any table, so a reader that reports success without storing a code
        // is noticed.
        int code = -1;
        EXPECT_EQ(read_code(row, MODE_DAVU_STRICT, row.last_text, &code), 0);
        EXPECT_EQ(code, row.last);

        // One past the table: refused strict, kept lenient, written as its number.
        std::string past = std::to_string(row.last + 1);
        // For dd__OnOff, whose last code is 1, the text is "2": strict reading refuses it, lenient
        // reading stores 2, and writing 2 gives "2" again.
        EXPECT_EQ(read_code(row, MODE_DAVU_STRICT, past, &code), SOAP_TYPE);
        // Reset so that the lenient result cannot be left over from the strict attempt.
        code = -1;
        EXPECT_EQ(read_code(row, MODE_DAVU_LENIENT, past, &code), 0);
        EXPECT_EQ(code, row.last + 1);
        EXPECT_EQ(root_text(write_code(row, row.last + 1)), past);
    }
}

TEST(DavuDictionary, EnumerationTextsAreExact)
{
    // The return type is spelled out because plain deduction would drop the reference and copy the
    // row. The reference stays valid after the call since it points into the table at namespace
    // scope.
    auto row_of = [](const char *type) -> const EnumRow & {
        for (const EnumRow &row : enum_rows)
            if (std::string(row.type) == type)
                return row;
        // An unknown type is recorded as a failure, and the first row is returned so that the
        // caller still has a valid reference to work with.
        ADD_FAILURE() << "no row " << type;
        return enum_rows[0];
    };
    // Matching is by the full text. Windhoek is code 9 or 25 depending on the offset before it,
    // and a doubled space inside or a change of case is refused. Spaces around the text are
    // dropped, so " enabled " reads as 0, and &amp; is resolved before the comparison.
    struct {
        const char *type;
        std::string text;
        int error;  // in both modes
        // Compared only when error is 0; the zeros in the refused cases carry no meaning.
        int code;
    } cases[] = {
        {"dd__TimeZoneName", "(GMT+01:00) Windhoek", 0, 9},
        {"dd__TimeZoneName", "(GMT+02:00) Windhoek", 0, 25},
        {"dd__TimeZoneName", "(GMT+02:00)  Windhoek", SOAP_TYPE, 0},
        {"dd__TimeZoneName", "(GMT-05:00) Eastern Time (US &amp; Canada)", 0, 116},
        {"dd__AutoOffTime", "1_minute", 0, 1},
        {"dd__AutoOffTime", "1hour", 0, 7},
        {"dd__AutoOffTime", "1_hour", SOAP_TYPE, 0},
        {"dd__DaysOfWeek", "sunday", 0, 0},
        {"dd__DaysOfWeek", "Sunday", SOAP_TYPE, 0},
        {"dd__TiffCompression", "Lzw", 0, 3},
        {"dd__TiffCompression", "LZW", SOAP_TYPE, 0},
        {"dd__DSImageResolution", "300dpi", 0, 3},
        {"dd__ConsumableState", "geniuneZQUnsupported", 0, 12},
        {"dd__ConsumableState", "genuineZQ", 0, 11},
        {"dd__Category", "Device:Consumable:Cartridge", 0, 9},
        {"dd__Category", "Device:Maintenance", 0, 10},
        {"dd__MeasurementSource", "quillet", 0, 2},
        {"dd__ImageFileEnums", "qelmetadata", 0, 6},
        {"dd__ImageFileEnums", "qelmetadatav2", 0, 7},
        {"dd__EnableDisable", "Enabled", SOAP_TYPE, 0},
        {"dd__EnableDisable", " enabled ", 0, 0},
    };
    for (const auto &c : cases)
        for (int mode : {MODE_DAVU_STRICT, MODE_DAVU_LENIENT}) {
            int code = -1;
            EXPECT_EQ(read_code(row_of(c.type), mode, c.text, &code), c.error) << c.type << " \"" << c.text << "\"";
            if (!c.error) {
                EXPECT_EQ(code, c.code) << c.text;
            }
        }
    // A number is a code only within the table when strict: "300" is no resolution.
    int code = -1;
    // The text for 300 is "300dpi", code 3, and this table ends at code 5. Lenient reading takes
    // the bare "300" as a code number and not as a resolution, so it yields 300 and never 3.
    EXPECT_EQ(read_code(row_of("dd__DSImageResolution"), MODE_DAVU_STRICT, "300", &code), SOAP_TYPE);
    EXPECT_EQ(read_code(row_of("dd__DSImageResolution"), MODE_DAVU_LENIENT, "300", &code), 0);
    EXPECT_EQ(code, 300);
    // Writing uses the same spellings as reading. A tidied spelling in the table would break the
    // exchange with documents that hold the present one.
    EXPECT_EQ(root_text(write_code(row_of("dd__ConsumableState"), 12)), "geniuneZQUnsupported");
    EXPECT_EQ(root_text(write_code(row_of("dd__MeasurementSource"), 2)), "quillet");
}

// ---- text bounds ----------------------------------------------------------------------------------

using TextGet = char **(*)(struct soap *, char **, const char *, const char *);

// Length is checked separately from the strict or lenient choice, so even a lenient reader hands
// on no text longer than its type allows.
TEST(DavuDictionary, BoundedTextsRefuseTextsOutsideTheBoundInBothModes)
{
    // Upper bounds are tested in pairs, the last accepted length and the next one, such as 32 and
    // 33 for SerialNumber. IPv4Address also has a lower bound: 7 passes, 5 and 0 fail. Name takes
    // an empty text and one of 1000 characters.
    struct {
        const char *type;
        TextGet get;
        size_t length;
        int error;
    } cases[] = {
        {"SerialNumber", soap_get_dd__SerialNumber, 32, 0},
        {"SerialNumber", soap_get_dd__SerialNumber, 33, SOAP_LENGTH},
        {"ProductNumber", soap_get_dd__ProductNumber, 63, 0},
        {"ProductNumber", soap_get_dd__ProductNumber, 64, SOAP_LENGTH},
        {"FriendlyName", soap_get_dd__FriendlyName, 127, 0},
        {"FriendlyName", soap_get_dd__FriendlyName, 128, SOAP_LENGTH},
        {"MakeAndModel", soap_get_dd__MakeAndModel, 127, 0},
        {"MakeAndModel", soap_get_dd__MakeAndModel, 128, SOAP_LENGTH},
        {"Revision", soap_get_dd__Revision, 127, 0},
        {"Revision", soap_get_dd__Revision, 128, SOAP_LENGTH},
        {"FileName", soap_get_dd__FileName, 255, 0},
        {"FileName", soap_get_dd__FileName, 256, SOAP_LENGTH},
        {"NDSContext", soap_get_dd__NDSContext, 256, 0},
        {"NDSContext", soap_get_dd__NDSContext, 257, SOAP_LENGTH},
        {"IPv4Address", soap_get_dd__IPv4Address, 7, 0},
        {"IPv4Address", soap_get_dd__IPv4Address, 15, 0},
        {"IPv4Address", soap_get_dd__IPv4Address, 5, SOAP_LENGTH},
        {"IPv4Address", soap_get_dd__IPv4Address, 16, SOAP_LENGTH},
        {"IPv4Address", soap_get_dd__IPv4Address, 0, SOAP_LENGTH},
        {"IPv6Address", soap_get_dd__IPv6Address, 0, SOAP_LENGTH},
        {"Name", soap_get_dd__Name, 0, 0},
        {"Name", soap_get_dd__Name, 1000, 0},
    };
    for (const auto &c : cases)
        for (int mode : {MODE_DAVU_STRICT, MODE_DAVU_LENIENT}) {
            std::string value(c.length, '1');
            for (size_t i = 1; i < value.size(); i += 2)
                value[i] = '.';
            std::string tag = std::string("dd:") + c.type;
            Reader r(mode, doc(tag, value));
            char *text = nullptr;
            // The reader stores a pointer to text allocated in its soap context, so the text must
            // be compared while r is still in scope.
            int err = r.read([&](struct soap *s) { return c.get(s, &text, nullptr, nullptr); });
            EXPECT_EQ(err, c.error) << c.type << " of " << c.length << " mode 0x" << std::hex << mode;
            if (!err) {
                // An accepted empty element must give an empty string and not a null pointer, from
                // which std::string cannot be built.
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(std::string(text), value);
            }
        }
}

// ---- numbers ----------------------------------------------------------------------------------------

template <class T>
int read_number(int mode, const std::string &text, T *(*get)(struct soap *, T *, const char *, const char *), T *v)
{
    // v keeps the caller's value on the way in. Starting from something other than 0 therefore
    // shows whether the reader stored its result.
    Reader r(mode, doc("dd:Number", text));
    return r.read([&](struct soap *s) { return get(s, v, nullptr, nullptr); });
}

TEST(DavuDictionary, EmptyNumbersReadAsZeroAndBadOnesFail)
{
    // The rules for numbers hold in every mode tried here: unlike an unknown enumeration code, a
    // bad number is refused by the lenient one too.
    for (int mode : {MODE_DAVU_STRICT, MODE_DAVU_LENIENT, MODE_IO_STRICT}) {
        SCOPED_TRACE(mode);
        // Starting at 5 separates a zero stored for the empty element from a variable left
        // untouched.
        int i = 5;
        EXPECT_EQ(read_number<int>(mode, "", soap_get_dd__Int, &i), 0);
        EXPECT_EQ(i, 0);
        unsigned short port = 5;
        EXPECT_EQ(read_number<unsigned short>(mode, "", soap_get_dd__Port, &port), 0);
        EXPECT_EQ(port, 0);
        float f = 5;
        EXPECT_EQ(read_number<float>(mode, "", soap_get_dd__ValueFloat, &f), 0);
        EXPECT_EQ(f, 0.0f);
        EXPECT_EQ(read_number<float>(mode, "", soap_get_dd__Float, &f), 0);
        double d = 5;
        EXPECT_EQ(read_number<double>(mode, "", soap_get_xsd__double, &d), 0);
        EXPECT_EQ(d, 0.0);
        LONG64 l = 5;
        EXPECT_EQ(read_number<LONG64>(mode, "", soap_get_xsd__long, &l), 0);
        EXPECT_EQ(l, 0);
        EXPECT_EQ(read_number<int>(mode, "", soap_get_xsd__int, &i), 0);

        EXPECT_EQ(read_number<int>(mode, "abc", soap_get_dd__Int, &i), SOAP_TYPE);
        // One more than the largest int, 2147483647. It must be an error, not a wrapped negative
        // number; likewise 65536 is one more than a 16-bit port holds and must not become 0.
        EXPECT_EQ(read_number<int>(mode, "2147483648", soap_get_dd__Int, &i), SOAP_TYPE);
        EXPECT_EQ(read_number<unsigned short>(mode, "65536", soap_get_dd__Port, &port), SOAP_TYPE);
        EXPECT_EQ(read_number<float>(mode, "abc", soap_get_dd__ValueFloat, &f), SOAP_TYPE);
        // The largest 64-bit value must arrive exactly, which a detour through double would not
        // allow. The spaces around it are ignored.
        EXPECT_EQ(read_number<LONG64>(mode, " 9223372036854775807 ", soap_get_xsd__long, &l), 0);
        EXPECT_EQ(l, 9223372036854775807LL);
        EXPECT_EQ(read_number<double>(mode, "0.5", soap_get_xsd__double, &d), 0);
        EXPECT_EQ(d, 0.5);
    }
    double tenth = 0.1;
    std::string out = kez::test::write(MODE_DAVU_STRICT, [&](struct soap *s) {
        return soap_put_xsd__double(s, &tenth, "dd:Number", "");
    });
    // Seventeen significant digits are enough to read any double back as the same value. The tail
    // shows that 0.1 itself has no exact binary form.
    EXPECT_EQ(root_text(out), "0.10000000000000001");
}

// ---- one byte per character ---------------------------------------------------------------------------

TEST(DavuDictionary, OneByteWordsRefuseCharactersTheyCannotHold)
{
    // The limit is the code point, not the number of bytes in the document. C3 A9 is U+00E9 (3 *
    // 64 + 41 = 233) and fits in one byte, while C4 80 is U+0100, or 256, the first that does not.
    // A reference follows the same rule as the raw character: &#26085; is 65E5 in decimal and is
    // refused. Comments are not content, so a wide character there does no harm.
    struct {
        const char *name;
        std::string body;
        int one_byte_error;   // words 0x82000, 0x83000, 0x85440
        std::string one_byte;  // the text they read
        std::string utf8;      // the text 0x2082000 reads
    } cases[] = {
        {"e acute raw", "caf\xC3\xA9", 0, "caf\xE9", "caf\xC3\xA9"},
        {"e acute as reference", "caf&#xE9;", 0, "caf\xE9", "caf\xC3\xA9"},
        {"U+65E5 raw", "\xE6\x97\xA5", SOAP_TYPE, "", "\xE6\x97\xA5"},
        {"U+65E5 as hex reference", "&#x65E5;", SOAP_TYPE, "", "\xE6\x97\xA5"},
        {"U+65E5 as decimal reference", "&#26085;", SOAP_TYPE, "", "\xE6\x97\xA5"},
        {"U+0100 raw", "\xC4\x80", SOAP_TYPE, "", "\xC4\x80"},
        {"U+00FF as reference", "&#255;", 0, "\xFF", "\xC3\xBF"},
        {"wide character in a comment only", "a<!-- &#x65E5; \xE6\x97\xA5 -->b", 0, "ab", "ab"},
    };
    for (const auto &c : cases) {
        std::string text = doc("dd:Name", c.body);
        // These three modes store one byte per character and must agree on each case, whether they
        // are strict or lenient.
        for (int mode : {MODE_DAVU_LENIENT, MODE_DAVU_STRICT, MODE_BODY_STRICT}) {
            auto d = read_document(mode, text.data(), text.size(), [](struct soap *s) {
                return soap_get_dd__Name(s, nullptr, nullptr, nullptr);
            });
            EXPECT_EQ(d.error, c.one_byte_error) << c.name << " mode 0x" << std::hex << mode;
            // The record is looked at only after a successful read, so a case that fails
            // unexpectedly is reported above without using its result.
            if (!c.one_byte_error && d.ok()) {
                EXPECT_EQ(std::string(*d.record), c.one_byte) << c.name;
            }
        }
        // The UTF-8 mode has no such limit and accepts every case. A reference becomes the same
        // bytes as the raw character, so &#255; reads as the two bytes C3 BF.
        auto u = read_document(MODE_UTF8_LENIENT, text.data(), text.size(), [](struct soap *s) {
            return soap_get_dd__Name(s, nullptr, nullptr, nullptr);
        });
        ASSERT_TRUE(u.ok()) << c.name << " error " << u.error;
        EXPECT_EQ(std::string(*u.record), c.utf8) << c.name;
    }
    // A body declared ISO-8859-1 holds one byte per character: its raw bytes are all Latin-1.
    std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><dd:Name xmlns:dd=\"" + dd_ns +
                        "\">\xC4\xE9</dd:Name>";
    // The bytes C4 E9 are not valid UTF-8, because E9 cannot follow C4 as a continuation byte.
    // They can be read as two characters only if the reader honours the encoding named in the XML
    // declaration.
    auto d = read_document(MODE_DAVU_LENIENT, latin.data(), latin.size(),
                           [](struct soap *s) { return soap_get_dd__Name(s, nullptr, nullptr, nullptr); });
    ASSERT_TRUE(d.ok()) << d.error;
    // Both characters are below 256, so each keeps its byte value and the text comes out as it
    // went in.
    EXPECT_EQ(std::string(*d.record), "\xC4\xE9");
}

}  // namespace
