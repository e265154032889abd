// A temporary device root (KEZ_ROOT) for a test: the device's fixed paths (/tmp/...,
// /datafs/..., /mnt/images/...) live below it and go with it.
#pragma once

#include <initializer_list>
#include <string>

namespace kez::test {

class TempRoot {
public:
    // A new directory under $TMPDIR (or /tmp) named after the tag, with the device
    // directories given (e.g. {"/datafs", "/mnt/images/SCN"}). Aborts when it cannot be made:
    // no test can run without it.
    explicit TempRoot(std::initializer_list<const char*> dirs = {}, const std::string& tag = "kez");
    // Removes the tree, unless KEZ_KEEP_ROOT is set (to look at it after a failure).
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& path() const { return path_; }
    // The place of a fixed device path in this root: at("/datafs/nvram.bin").
    std::string at(const std::string& fixed) const { return path_ + fixed; }
    // Makes the device directory and its parents.
    void mkdir(const std::string& fixed) const;
    // Writes a device file (its directory is made first); read() reads one back.
    void write(const std::string& fixed, const std::string& bytes) const;
    std::string read(const std::string& fixed) const;

private:
    std::string path_;
};

}  // namespace kez::test
