// Whole-file reading and writing for tests and their fixtures.
#pragma once

#include <string>

namespace kez::test {

// The file's bytes; "" when it cannot be read.
std::string read_file(const std::string& path);

// Writes the bytes (replacing the file); false when it cannot.
bool write_file(const std::string& path, const std::string& bytes);

// Writes the bytes to a new file beside the path and renames it into place, so that a reader
// in another process sees the old or the new content, never a part.
bool write_file_atomically(const std::string& path, const std::string& bytes);

// True when the path exists.
bool file_exists(const std::string& path);

}  // namespace kez::test
