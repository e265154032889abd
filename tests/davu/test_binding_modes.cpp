// Reading and writing conventions of the binding: the mode words, strict and lenient reading,
// namespaces, enumeration codes, built-in values and empty elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "binding_fixture.hpp"

namespace {

using kez::test::Reader;
using kez::test::ns1;
using namespace kez::davu;

const std::string dd_ns = ns1("/schemas/imaging/con/dictionaries/1.0/");
const std::string davu_ns = ns1("/schemas/imaging/con/davu/2007/09/21");

std::string doc(const std::string &root, const std::string &body, const std::string &dd = dd_ns)
{
    return "<?xml version=\"1.0\"?><" + root + " xmlns:dd=\"" + dd + "\" xmlns:davu=\"" + davu_ns + "\">" + body +
           "</" + root + ">";
}

// ---- reading modes: case x (strict, lenient matching namespaces, lenient ignoring them) -----------

struct ModeCase {
    const char *name;
    std::string text;
    int strict;          // error of a strict read (0 = read)
    int lenient;         // error of a lenient read that matches namespaces
    int ignorens;        // error of the lenient read that ignores namespaces
    const char *revision_lenient;  // dd:Revision after the lenient read (null = absent)
};

class VersionModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(VersionModes, ReadsAsTheModeSays)
{
    const ModeCase &c = GetParam();
    struct {
        int mode;
        int expected;
    } modes[] = {{MODE_DAVU_STRICT, c.strict}, {MODE_DAVU_LENIENT, c.lenient}, {MODE_UTF8_IGNORENS, c.ignorens}};
    for (auto m : modes) {
        Reader r(m.mode, c.text);
        dd__Version v;
        soap_default_dd__Version(r.soap(), &v);
        int err = r.read([&](struct soap *s) { return soap_get_dd__Version(s, &v, nullptr, nullptr); });
        EXPECT_EQ(err, m.expected) << c.name << " mode 0x" << std::hex << m.mode;
        if (m.mode == MODE_DAVU_LENIENT && err == 0) {
            if (c.revision_lenient)
                EXPECT_STREQ(v.dd__Revision_, c.revision_lenient) << c.name;
            else
                EXPECT_EQ(v.dd__Revision_, nullptr) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Binding, VersionModes,
    ::testing::Values(
        ModeCase{"plain", doc("dd:Version", "<dd:Revision>r1</dd:Revision><dd:Date>d</dd:Date>"), 0, 0, 0, "r1"},
        ModeCase{"members in any order", doc("dd:Version", "<dd:Date>d</dd:Date><dd:Revision>r1</dd:Revision>"), 0, 0, 0,
                 "r1"},
        ModeCase{"unknown prefixed element", doc("dd:Version", "<dd:Revision>r1</dd:Revision><dd:Foo>x</dd:Foo>"),
                 SOAP_TAG_MISMATCH, 0, SOAP_TAG_MISMATCH, "r1"},
        ModeCase{"unknown unprefixed element", doc("dd:Version", "<dd:Revision>r1</dd:Revision><Foo>x</Foo>"),
                 SOAP_TAG_MISMATCH, 0, 0, "r1"},
        ModeCase{"duplicate optional member",
                 doc("dd:Version", "<dd:Revision>r1</dd:Revision><dd:Revision>r2</dd:Revision>"), SOAP_TAG_MISMATCH,
                 0, SOAP_TAG_MISMATCH, "r1"},
        ModeCase{"right prefixes, other namespace name",
                 doc("dd:Version", "<dd:Revision>r1</dd:Revision>", "http://elsewhere.example/dd"), SOAP_TAG_MISMATCH,
                 0, 0, nullptr},
        ModeCase{"any root name", doc("davu:Whatever", "<dd:Revision>r1</dd:Revision>"), 0, 0, 0, "r1"},
        ModeCase{"empty record", doc("dd:Version", ""), 0, 0, 0, nullptr},
        ModeCase{"revision of 128 characters", doc("dd:Version", "<dd:Revision>" + std::string(128, 'r') + "</dd:Revision>"),
                 SOAP_LENGTH, SOAP_LENGTH, SOAP_LENGTH, nullptr},
        ModeCase{"undeclared prefix", "<dd:Version><zz:Revision>r</zz:Revision></dd:Version>", SOAP_SYNTAX_ERROR,
                 SOAP_SYNTAX_ERROR, 0, nullptr}),
    [](const ::testing::TestParamInfo<ModeCase> &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum((unsigned char)ch))
                ch = '_';
        return n;
    });

TEST(Binding, DiscoveryTreeEntriesByMode)
{
    struct {
        const char *name;
        std::string body;
        int strict, lenient, ignorens;
    } cases[] = {
        {"whole entry",
         "<dd:ResourceURI>/a</dd:ResourceURI><dd:ResourceType>t</dd:ResourceType><dd:Revision>r</dd:Revision>", 0, 0, 0},
        {"required member missing", "<dd:ResourceURI>/a</dd:ResourceURI><dd:Revision>r</dd:Revision>", SOAP_OCCURS, 0, 0},
        {"unknown davu element",
         "<dd:ResourceURI>/a</dd:ResourceURI><dd:ResourceType>t</dd:ResourceType><dd:Revision>r</dd:Revision>"
         "<davu:Extra/>",
         SOAP_TAG_MISMATCH, 0, SOAP_TAG_MISMATCH},
        {"privacy code outside the table",
         "<dd:ResourceURI>/a</dd:ResourceURI><dd:ResourceType>t</dd:ResourceType><dd:Revision>r</dd:Revision>"
         "<davu:PrivacySupported><davu:Privacy>3</davu:Privacy></davu:PrivacySupported>",
         SOAP_TYPE, 0, 0},
    };
    for (const auto &c : cases) {
        int modes[] = {MODE_DAVU_STRICT, MODE_DAVU_LENIENT, MODE_UTF8_IGNORENS};
        int expected[] = {c.strict, c.lenient, c.ignorens};
        for (int i = 0; i < 3; ++i) {
            Reader r(modes[i], doc("davu:SupportedTree", c.body));
            davu__SupportedTree t;
            EXPECT_EQ(r.read([&](struct soap *s) { return soap_get_davu__SupportedTree(s, &t, nullptr, nullptr); }),
                      expected[i])
                << c.name << " mode 0x" << std::hex << modes[i];
        }
    }
}

TEST(Binding, RequiredMembersAreEnforcedOnlyWhenStrict)
{
    std::string text = doc("dd:ValueWithUnit", "<dd:ValueFloat>1.5</dd:ValueFloat>");
    {
        Reader r(MODE_DAVU_STRICT, text);
        dd__ValueWithUnit v;
        EXPECT_EQ(r.read([&](struct soap *s) { return soap_get_dd__ValueWithUnit(s, &v, nullptr, nullptr); }),
                  SOAP_OCCURS);
    }
    {
        Reader r(MODE_DAVU_LENIENT, text);
        dd__ValueWithUnit v;
        EXPECT_EQ(r.read([&](struct soap *s) { return soap_get_dd__ValueWithUnit(s, &v, nullptr, nullptr); }), 0);
        EXPECT_FLOAT_EQ(v.dd__ValueFloat_, 1.5f);
        EXPECT_EQ(v.dd__Unit_, nullptr);
    }
}

// ---- enumeration codes and booleans -----------------------------------------------------------------

struct CodeCase {
    const char *text;
    int strict_error, strict_code;
    int lenient_error, lenient_code;
};

TEST(Binding, EnumerationTextsAndDecimalCodes)
{
    const CodeCase cases[] = {
        {"off", 0, 1, 0, 1},
        {" on ", 0, 0, 0, 0},
        {"7", SOAP_TYPE, 0, 0, 7},
        {"1", 0, 1, 0, 1},
        {"-1", SOAP_TYPE, 0, 0, -1},
        {"ON", SOAP_TYPE, 0, SOAP_TYPE, 0},
        {"abc", SOAP_TYPE, 0, SOAP_TYPE, 0},
    };
    for (const CodeCase &c : cases) {
        std::string text = doc("dd:OnOff", c.text);
        for (int strict = 0; strict < 2; ++strict) {
            Reader r(strict ? MODE_DAVU_STRICT : MODE_DAVU_LENIENT, text);
            int code = -99;
            int err = r.read([&](struct soap *s) { return soap_get_dd__OnOff(s, &code, nullptr, nullptr); });
            EXPECT_EQ(err, strict ? c.strict_error : c.lenient_error) << c.text << " strict=" << strict;
            if (!err) {
                EXPECT_EQ(code, strict ? c.strict_code : c.lenient_code) << c.text;
            }
        }
    }
}

TEST(Binding, CodesOutsideTheTableAreWrittenAsDecimal)
{
    int seven = 7, readwrite = 1;
    std::string out = kez::test::write(MODE_DAVU_STRICT, [&](struct soap *s) {
        return soap_put_dd__OnOff(s, &seven, "dd:OnOff", "");
    });
    EXPECT_NE(out.find("<dd:OnOff xmlns:xsi"), std::string::npos);
    EXPECT_NE(out.find(">7</dd:OnOff>"), std::string::npos) << out;
    EXPECT_STREQ(soap_davu__access2s(nullptr, readwrite), "readWrite");
}

TEST(Binding, BooleansAcceptTheFourWordsInEveryMode)
{
    // map:SecureAccess is an optional xsd:boolean of map:Security.
    const std::string map_ns = ns1("/schemas/imaging/con/davu/resourcemap/2009/01/27");
    struct {
        const char *text;
        int error;
        int value;
    } cases[] = {{"true", 0, 1}, {"0", 0, 0}, {"1", 0, 1}, {"false", 0, 0}, {"2", SOAP_TYPE, 0}, {"TRUE", SOAP_TYPE, 0}};
    for (auto c : cases)
        for (int mode : {MODE_DAVU_STRICT, MODE_DAVU_LENIENT}) {
            std::string text = "<map:Security xmlns:map=\"" + map_ns + "\"><map:SecureAccess>" + c.text +
                               "</map:SecureAccess></map:Security>";
            Reader r(mode, text);
            map__Security sec;
            int err = r.read([&](struct soap *s) { return soap_get_map__Security(s, &sec, nullptr, nullptr); });
            EXPECT_EQ(err, c.error) << c.text;
            if (!err) {
                ASSERT_NE(sec.map__SecureAccess, nullptr);
                EXPECT_EQ(*sec.map__SecureAccess, c.value) << c.text;
            }
        }
    int five = 5;
    map__Security sec;
    sec.map__SecureAccess = &five;
    std::string out = kez::test::write(MODE_DAVU_STRICT, [&](struct soap *s) {
        return soap_put_map__Security(s, &sec, "map:Security", "");
    });
    EXPECT_NE(out.find("<map:SecureAccess>true</map:SecureAccess>"), std::string::npos) << out;
}

// ---- built-in values -------------------------------------------------------------------------------

TEST(Binding, FloatsAndPortsConvertAsTheRuntimeDoes)
{
    float f = 0.1f;
    std::string out = kez::test::write(MODE_DAVU_STRICT, [&](struct soap *s) {
        return soap_put_dd__ValueFloat(s, &f, "dd:ValueFloat", "");
    });
    EXPECT_NE(out.find(">0.100000001<"), std::string::npos) << out;
    for (const char *text : {"INF", "NaN", "-INF"}) {
        Reader r(MODE_DAVU_STRICT, doc("dd:ValueFloat", text));
        float v = 0;
        EXPECT_EQ(r.read([&](struct soap *s) { return soap_get_dd__ValueFloat(s, &v, nullptr, nullptr); }), 0) << text;
        EXPECT_TRUE(std::isinf(v) || std::isnan(v)) << text;
    }
    struct {
        const char *text;
        int error;
        unsigned short value;
    } ports[] = {{" 8080 ", 0, 8080}, {"65535", 0, 65535}, {"65536", SOAP_TYPE, 0}, {"-1", SOAP_TYPE, 0}};
    for (auto p : ports) {
        Reader r(MODE_DAVU_LENIENT, doc("dd:Port", p.text));
        unsigned short v = 0;
        int err = r.read([&](struct soap *s) { return soap_get_dd__Port(s, &v, nullptr, nullptr); });
        EXPECT_EQ(err, p.error) << p.text;
        if (!err) {
            EXPECT_EQ(v, p.value);
        }
    }
}

// ---- null required members and empty records ---------------------------------------------------------

TEST(Binding, NullRequiredMembersAreWrittenAsEmptyElementsWithoutNil)
{
    dd__ValueWithUnit v;
    v.dd__ValueFloat_ = 2.5f;
    std::string out = kez::test::write(MODE_DAVU_STRICT, [&](struct soap *s) {
        return soap_put_dd__ValueWithUnit(s, &v, "dd:ValueWithUnit", "");
    });
    EXPECT_NE(out.find("<dd:Unit/>"), std::string::npos) << out;
    EXPECT_EQ(out.find("xsi:nil"), std::string::npos) << out;

    Reader r(MODE_DAVU_STRICT, out);
    dd__ValueWithUnit back;
    ASSERT_EQ(r.read([&](struct soap *s) { return soap_get_dd__ValueWithUnit(s, &back, nullptr, nullptr); }), 0);
    ASSERT_NE(back.dd__Unit_, nullptr);
    EXPECT_STREQ(back.dd__Unit_, "");

    dd__Version empty;
    std::string version = kez::test::write(MODE_DAVU_STRICT, [&](struct soap *s) {
        return soap_put_dd__Version(s, &empty, "dd:Version", "");
    });
    EXPECT_NE(version.find("<dd:Version xmlns"), std::string::npos);
    Reader rv(MODE_DAVU_STRICT, version);
    dd__Version vb;
    EXPECT_EQ(rv.read([&](struct soap *s) { return soap_get_dd__Version(s, &vb, nullptr, nullptr); }), 0);
}

TEST(Binding, EveryDocumentDeclaresTheWholeTableInOrder)
{
    dd__Version empty;
    std::string out = kez::test::write(MODE_DAVU_LENIENT, [&](struct soap *s) {
        return soap_put_dd__Version(s, &empty, "dd:Version", "");
    });
    ASSERT_EQ(out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << out;
    size_t pos = 0;
    int declared = 0;
    for (const struct Namespace *ns = namespaces; ns->id; ++ns) {
        if (!ns->ns)
            continue;
        std::string decl = std::string("xmlns:") + ns->id + "=\"" + ns->ns + "\"";
        size_t at = out.find(decl, pos);
        ASSERT_NE(at, std::string::npos) << decl;
        pos = at + decl.size();
        ++declared;
    }
    EXPECT_EQ(declared, 43);
}

}  // namespace
