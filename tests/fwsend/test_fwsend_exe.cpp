// The cross-built fwsend.exe: a 64-bit Windows console program that carries the three firmware
// images as "BINARY" resources (Traditional Chinese, Taiwan) and its manifest, and imports the
// system calls it is built on. Read back with the cross toolchain's objdump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string objdump_headers() {
    const std::string command = std::string(FWSEND_OBJDUMP) + " -p '" + FWSEND_EXE + "'";
    std::FILE* p = popen(command.c_str(), "r");
    // The empty string makes the callers' searches fail, so a tool that does not start shows up as
    // a failed test.
    if (p == nullptr) return "";
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// A file that cannot be opened gives an empty vector, not an error; the caller has to check the
// size.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// Leaves of the resource directory: (type, name, language) -> size. Levels are told apart by
// their indentation in objdump's listing.
std::map<std::tuple<std::string, std::string, std::string>, unsigned long> resource_leaves(
    const std::string& listing) {
    std::map<std::tuple<std::string, std::string, std::string>, unsigned long> leaves;
    const std::regex entry(R"(^[0-9a-f]+( +)Entry: (?:ID: 0x([0-9a-f]+)|name: \[[^\]]*\]: (\S+)),)");
    const std::regex leaf(R"(^[0-9a-f]+ +Leaf: Addr: 0x[0-9a-f]+, Size: 0x([0-9a-f]+),)");
    // The last entry seen at each depth: type, name, language. A leaf belongs to whatever these
    // hold when its line comes up.
    std::string level[3];
    // The heading must be in the listing, since substr throws when find returns npos. The test
    // asserts this before it calls here.
    std::istringstream in(listing.substr(listing.find("The .rsrc Resource Directory")));
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, entry)) {
            // Entries are indented by 3, 5 and 7 spaces, which gives depths 0, 1 and 2.
            const std::size_t depth = (m[1].length() - 3) / 2;
            // Numeric identifiers stay as the hex text objdump prints, leading zeros included, so
            // lookups must use the same form.
            if (depth < 3) level[depth] = m[2].matched ? m[2].str() : m[3].str();
        } else if (std::regex_search(line, m, leaf)) {
            leaves[{level[0], level[1], level[2]}] = std::stoul(m[1].str(), nullptr, 16);
        }
    }
    return leaves;
}

TEST(FwsendExe, IsAWindowsConsoleProgramWithItsResources) {
    const std::string listing = objdump_headers();
    ASSERT_NE(listing.find("file format pei-x86-64"), std::string::npos) << listing.substr(0, 400);
    EXPECT_NE(listing.find("(Windows CUI)"), std::string::npos);
    ASSERT_NE(listing.find("The .rsrc Resource Directory"), std::string::npos);

    const auto leaves = resource_leaves(listing);
    const std::vector<uint8_t> exe = read_file(FWSEND_EXE);
    // Each identifier is paired with its hex digits, 120 being 0x78; with the padding added below,
    // the key becomes "000078".
    for (const auto& [id, hex] : std::map<int, std::string>{{120, "78"}, {127, "7f"}, {130, "82"}}) {
        const std::vector<uint8_t> image =
            read_file(std::string(FWSEND_IMAGE_DIR) + "/fwimage_" + std::to_string(id) + ".bin");
        // An empty image would be found in any file by the search below, so a missing one has to
        // stop the test here.
        ASSERT_GT(image.size(), 4u);
        const auto it = leaves.find({"BINARY", "0000" + hex, "000404"});
        ASSERT_NE(it, leaves.end()) << "resource " << id;
        EXPECT_EQ(it->second, image.size()) << "resource " << id;
        // The directory gives only a size, so the image's bytes are also looked for in the whole
        // program, at whatever offset.
        EXPECT_NE(std::search(exe.begin(), exe.end(), image.begin(), image.end()), exe.end())
            << "resource " << id;
    }
    // The manifest (type 24, identifier 1).
    bool manifest = false;
    // Type 24 is 0x18, hence "000018". The language is not compared, so a manifest in any language
    // counts.
    for (const auto& [key, size] : leaves)
        manifest = manifest || (std::get<0>(key) == "000018" && std::get<1>(key) == "000001");
    EXPECT_TRUE(manifest);
    const std::string text(exe.begin(), exe.end());
    EXPECT_NE(text.find("asInvoker"), std::string::npos);
}

TEST(FwsendExe, ImportsTheSystemCallsItUses) {
    const std::string listing = objdump_headers();
    // Each name is searched with a space before it and a line end after it, so a longer name does
    // not pass for a shorter one: "SleepEx" would not satisfy "Sleep".
    for (const char* call :
         {"CreateFileA", "DeviceIoControl", "WriteFile", "ReadFile", "WaitForSingleObject",
          "GetOverlappedResult", "CancelIoEx", "OpenSCManagerA", "OpenServiceA",
          "QueryServiceConfigA", "ChangeServiceConfigA", "ControlService", "StartServiceA",
          "RegOpenKeyExA", "RegQueryValueExA", "CreateMutexA", "ReleaseMutex", "FindResourceA",
          "LoadResource", "LockResource", "SizeofResource", "GetTickCount", "Sleep",
          "GetUserDefaultLangID"})
        EXPECT_NE(listing.find(std::string(" ") + call + "\n"), std::string::npos) << call;
}

}  // namespace
