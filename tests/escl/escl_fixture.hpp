// A temporary device root for the eSCL tests: one per test binary (the library reads the NVRAM
// identity once per process), with the capabilities template and an NVRAM image in place.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kez::test {

inline std::string &escl_root()
{
    static std::string root;
    return root;
}

inline std::string slurp(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Writes a file under the root.
inline void put(const std::string &path, const std::string &content)
{
    std::ofstream(escl_root() + path, std::ios::binary) << content;
}

inline bool exists(const std::string &path)
{
    struct stat st;
    return stat((escl_root() + path).c_str(), &st) == 0;
}

// The NVRAM image: serial number at byte 25, UUID text at byte 241.
class EsclRoot : public ::testing::Environment {
public:
    void SetUp() override
    {
        char t[] = "/tmp/kez_escl_XXXXXX";
        escl_root() = mkdtemp(t);
        const std::string &root = escl_root();
        setenv("KEZ_ROOT", root.c_str(), 1);
        std::system(("mkdir -p '" + root + "/tmp/xml_tickets/eSCL' '" + root + "/web/eSCL' '" + root + "/datafs'").c_str());
        put("/web/eSCL/ScannerCapabilities", slurp(std::string(KEZ_ESCL_TEMPLATES) + "/ScannerCapabilities"));
        std::string image(288, '\0');
        image.replace(25, 10, "SN12345678");
        image.replace(241, 36, "0a1b2c3d-0000-4000-8000-00000000abcd");
        put("/datafs/nvram.bin", image);
    }
    void TearDown() override { std::system(("rm -rf '" + escl_root() + "'").c_str()); }
};

}  // namespace kez::test
