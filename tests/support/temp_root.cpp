/*
 * Makes a fresh directory tree for one test, maps fixed device paths into it by putting its own
 * path in front, and deletes it when the object goes.
 */
#include "temp_root.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "files.hpp"

namespace kez::test {

TempRoot::TempRoot(std::initializer_list<const char*> dirs, const std::string& tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string pattern = base + "/" + tag + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated buffer; with
    // TMPDIR unset and the tag kez it is handed /tmp/kez.XXXXXX.
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path_ = name.data();
    // path_ has to be set by now, since at() puts it in front of each directory.
    for (const char* d : dirs) mkdir(d);
}

TempRoot::~TempRoot() {
    if (std::getenv("KEZ_KEEP_ROOT") != nullptr) {
        std::fprintf(stderr, "kept root %s\n", path_.c_str());
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (ec) std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), ec.message().c_str());
}

void TempRoot::mkdir(const std::string& fixed) const {
    std::error_code ec;
    std::filesystem::create_directories(at(fixed), ec);
}

void TempRoot::write(const std::string& fixed, const std::string& bytes) const {
    // For /datafs/nvram.bin this makes /datafs below the root.
    mkdir(std::filesystem::path(fixed).parent_path().string());
    write_file(at(fixed), bytes);
}

std::string TempRoot::read(const std::string& fixed) const { return read_file(at(fixed)); }

}  // namespace kez::test
