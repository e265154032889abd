// A temporary device root for the eSCL tests: one per test binary (the library reads the NVRAM
// identity once per process), with the capabilities template and an NVRAM image in place.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "files.hpp"
#include "temp_root.hpp"

namespace kez::test {

inline std::string &escl_root()
{
    static std::string root;
    return root;
}

inline std::unique_ptr<TempRoot> &escl_temp_root()
{
    static std::unique_ptr<TempRoot> root;
    return root;
}

// Writes a file under the root.
inline void put(const std::string &path, const std::string &content) { escl_temp_root()->write(path, content); }

inline bool exists(const std::string &path) { return file_exists(escl_root() + path); }

// The NVRAM image: serial number at byte 25, UUID text at byte 241.
class EsclRoot : public ::testing::Environment {
public:
    void SetUp() override
    {
        escl_temp_root() = std::make_unique<TempRoot>(
            std::initializer_list<const char *>{"/tmp/xml_tickets/eSCL", "/web/eSCL", "/datafs"}, "kez-escl");
        escl_root() = escl_temp_root()->path();
        setenv("KEZ_ROOT", escl_root().c_str(), 1);
        put("/web/eSCL/ScannerCapabilities", read_file(std::string(KEZ_ESCL_TEMPLATES) + "/ScannerCapabilities"));
        std::string image(288, '\0');
        image.replace(25, 10, "SN12345678");
        image.replace(241, 36, "0a1b2c3d-0000-4000-8000-00000000abcd");
        put("/datafs/nvram.bin", image);
    }
    void TearDown() override { escl_temp_root().reset(); }
};

}  // namespace kez::test
