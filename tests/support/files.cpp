/*
 * Whole-file helpers on standard streams in binary mode, so bytes pass through unchanged; the
 * atomic write uses the plain write on a sibling file before its rename.
 */
#include "files.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kez::test {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    // Tested after the close, so that a failed flush counts too.
    return bool(out);
}

bool write_file_atomically(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".new";
    return write_file(tmp, bytes) && std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace kez::test
