// The product resources' tests: the device-program stand-in in its root with the static documents
// installed, NVRAM image and power file fixtures, the files the writes leave behind, and bodies of
// the product documents.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "common/records.hpp"
#include "davu/nvram/nvram_image.hpp"
#include "davu_host_fixture.hpp"
#include "files.hpp"
#include "namespace_hosts.h"
#include "platform/kvcc/kvcc.h"
#include "platform/vantor/sim_process.hpp"

namespace kez::test {

#define KEZ_PRODUCT_NS(path) "http://" KEZ_NS_HOST "/schemas/imaging/con" path
constexpr const char *kNsDd = KEZ_PRODUCT_NS("/dictionaries/1.0/");
constexpr const char *kNsPrdcfgdyn2 = KEZ_PRODUCT_NS("/davu/productconfigdyn/2009/03/16");
constexpr const char *kNsPrdcfgdyn = KEZ_PRODUCT_NS("/davu/productconfigdyn/2007/11/05");
constexpr const char *kNsPrdservicedyn = KEZ_PRODUCT_NS("/davu/productservicedyn/2009/01/10");
constexpr const char *kNsPsdyn = KEZ_PRODUCT_NS("/davu/productstatusdyn/2007/10/31");
constexpr const char *kNsAd = KEZ_PRODUCT_NS("/davu/alertdetails/2007/10/31");
constexpr const char *kNsPudyn = KEZ_PRODUCT_NS("/davu/productusagedyn/2007/12/11");

// A configuration PUT body: the given members inside ProductSettings (or, with settings empty and
// information given, only ProductInformation), plus any further top-level members.
inline std::string config_body(const std::string &settings, const std::string &information = "",
                               const std::string &more = "")
{
    std::string b = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<prdcfgdyn2:ProductConfigDyn xmlns:prdcfgdyn2=\"") +
                    kNsPrdcfgdyn2 + "\" xmlns:prdcfgdyn=\"" + kNsPrdcfgdyn + "\" xmlns:dd=\"" + kNsDd + "\">";
    if (!information.empty())
        b += "<prdcfgdyn:ProductInformation>" + information + "</prdcfgdyn:ProductInformation>";
    if (!settings.empty())
        b += "<prdcfgdyn2:ProductSettings>" + settings + "</prdcfgdyn2:ProductSettings>";
    return b + more + "</prdcfgdyn2:ProductConfigDyn>";
}

// A service PUT body with the given members inside ScannerMaintenance (none: no such element).
inline std::string service_body(const std::string &maintenance, const std::string &more = "")
{
    std::string b = std::string("<?xml version=\"1.0\"?>\n<prdservicedyn:ProductServiceDyn xmlns:prdservicedyn=\"") +
                    kNsPrdservicedyn + "\" xmlns:dd=\"" + kNsDd + "\">" + more;
    if (!maintenance.empty())
        b += "<prdservicedyn:ScannerMaintenance>" + maintenance + "</prdservicedyn:ScannerMaintenance>";
    return b + "</prdservicedyn:ProductServiceDyn>";
}

// A status PUT body acknowledging the alert ids given (each with the user action given).
inline std::string status_body(const std::string &alerts, bool with_version = true, bool with_table = true)
{
    std::string b = std::string("<?xml version=\"1.0\"?>\n<psdyn:ProductStatusDyn xmlns:psdyn=\"") + kNsPsdyn +
                    "\" xmlns:ad=\"" + kNsAd + "\" xmlns:dd=\"" + kNsDd + "\">";
    if (with_version)
        b += "<dd:Version><dd:Revision>1</dd:Revision></dd:Version>";
    if (with_table)
        b += "<psdyn:AlertTable><dd:ModificationNumber>1</dd:ModificationNumber>" + alerts + "</psdyn:AlertTable>";
    return b + "</psdyn:ProductStatusDyn>";
}

inline std::string press_ok(const std::string &alert_id)
{
    return "<psdyn:Alert><ad:ProductStatusAlertID>" + alert_id +
           "</ad:ProductStatusAlertID><dd:SequenceNumber>1</dd:SequenceNumber><ad:Severity>Warning</ad:Severity>"
           "<ad:AlertDetails><ad:AlertDetailsUserAction>pressOK</ad:AlertDetailsUserAction></ad:AlertDetails>"
           "</psdyn:Alert>";
}

// The stand-in with the static documents in its root and a connection to its command socket.
class ProductSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok()) << sim.log();
        ASSERT_TRUE(install_davu_templates(sim.root()));
        fd = kvcc_connect(KVCC_CMD_SOCKET);
        ASSERT_GE(fd, 0);
        unlink(sim.path("/datafs/keznvram.bin").c_str());
    }
    void TearDown() override
    {
        if (fd >= 0)
            kvcc_close(fd);
    }

    // Writes /datafs/nvram.bin: zeros but for the fields given.
    void write_image(std::initializer_list<std::pair<const kez::NvramField *, uint32_t>> fields,
                     const std::string &asset = "")
    {
        kez::nvramtable image{};
        for (const auto &f : fields)
            kez::nvram_set(image, *f.first, f.second);
        kez::nvram_set_asset_number(image, asset);
        ASSERT_TRUE(write_file(sim.path("/datafs/nvram.bin"), std::string(image.begin(), image.end())));
    }
    kez::nvramtable image() const
    {
        kez::nvramtable image{};
        const std::string bytes = read_file(sim.path("/datafs/nvram.bin"));
        if (bytes.size() == image.size())
            std::copy(bytes.begin(), bytes.end(), image.begin());
        return image;
    }
    uint32_t field(const kez::NvramField &f) const { return kez::nvram_get(image(), f); }

    // Writes /datafs/keznvram.bin with the power-save and auto-off minutes.
    void write_power(uint32_t sleep_minutes, uint32_t auto_off_minutes)
    {
        uint8_t raw[16] = {};
        kez::put_le32(raw + 8, sleep_minutes);
        kez::put_le32(raw + 12, auto_off_minutes);
        ASSERT_TRUE(write_file(sim.path("/datafs/keznvram.bin"), std::string((const char *)raw, sizeof raw)));
    }
    std::string power_file() const { return read_file(sim.path("/datafs/keznvram.bin")); }
    // The 32-bit word at off of the power file, or -1 when the file is not 16 bytes.
    long long power_word(size_t off) const
    {
        const std::string p = power_file();
        return p.size() == 16 ? (long long)kez::le32((const uint8_t *)p.data() + off) : -1;
    }

public:
    // A GET export's document, or "" when it failed.
    static std::string document(int (*get)(char **, int *))
    {
        char *out = nullptr;
        int length = 0;
        const int rc = get(&out, &length);
        std::string doc = rc == 0 && out ? std::string(out, (size_t)length) : std::string();
        std::free(out);
        return doc;
    }

protected:
    vantor::SimProcess sim;
    int fd = -1;
};

}  // namespace kez::test
