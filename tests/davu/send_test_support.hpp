// What the send-service tests share: the documents' namespaces, profiles laid out at the device
// program's offsets and the stand-in's stores read and written through libkvcc.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/records.hpp"
#include "davu_host_fixture.hpp"
#include "davuparser.h"
#include "namespace_hosts.h"
#include "platform/kvcc/kvcc.h"
#include "process.hpp"
#include "product_fixture.hpp"
#include "send_services.h"
#include "xpath.hpp"

namespace kez::test {

constexpr const char *kNsFolder = KEZ_PRODUCT_NS("/service/folder/2009/02/11");
constexpr const char *kNsDsd = KEZ_PRODUCT_NS("/digitalsending/2009/02/11");
constexpr const char *kNsDd3 = KEZ_PRODUCT_NS("/dictionaries/2009/04/06");
constexpr const char *kNsSecurity = KEZ_PRODUCT_NS("/security/2009/02/11");
constexpr const char *kNsSpts = KEZ_PRODUCT_NS("/davu/sharepointservice/2015/01/22");
constexpr const char *kNsDsdyn = KEZ_PRODUCT_NS("/davu/digitalsenddyn/2009/10/20");
constexpr const char *kNsSusb = KEZ_PRODUCT_NS("/davu/sendusbservice/2016/07/13");

inline const std::vector<std::pair<std::string, std::string>> &send_namespaces()
{
    static const std::vector<std::pair<std::string, std::string>> ns = {
        {"folder", kNsFolder}, {"dsd", kNsDsd}, {"dd", kNsDd}, {"dd3", kNsDd3}, {"security", kNsSecurity},
        {"spts", kNsSpts}, {"dsdyn", kNsDsdyn}, {"susb", kNsSusb}};
    return ns;
}

// A document parsed with the send services' prefixes registered.
class SendDoc : public XmlDoc {
public:
    explicit SendDoc(const std::string &xml)
        : XmlDoc(xml, {{"folder", kNsFolder}, {"dsd", kNsDsd}, {"dd", kNsDd}, {"dd3", kNsDd3}, {"security", kNsSecurity},
                       {"spts", kNsSpts}, {"dsdyn", kNsDsdyn}, {"susb", kNsSusb}})
    {
    }
};

// A body document: the root with every namespace the members use.
inline std::string send_body(const std::string &root, const std::string &members)
{
    std::string b = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root;
    for (const auto &n : send_namespaces())
        b += " xmlns:" + n.first + "=\"" + n.second + "\"";
    return b + ">" + members + "</" + root + ">";
}

constexpr size_t kProfileSize = 5980;
constexpr int kSlots = 20;

// Profiles as the device program keeps them: one or more of 5,980 bytes.
struct Profiles {
    std::vector<uint8_t> bytes;
    explicit Profiles(int count = 1) : bytes(kProfileSize * size_t(count), 0) {}
    uint8_t *at(int slot, size_t off) { return bytes.data() + size_t(slot) * kProfileSize + off; }
    const uint8_t *at(int slot, size_t off) const { return bytes.data() + size_t(slot) * kProfileSize + off; }
    int byte(int slot, size_t off) const { return *at(slot, off); }
    int word(int slot, size_t off) const { return (int16_t)(uint16_t)(at(slot, off)[0] | at(slot, off)[1] << 8); }
    int number(int slot, size_t off) const { return (int)kez::le32(at(slot, off)); }
    std::string text(int slot, size_t off) const { return std::string((const char *)at(slot, off)); }
    void set_byte(int slot, size_t off, int v) { *at(slot, off) = (uint8_t)v; }
    void set_word(int slot, size_t off, int v)
    {
        at(slot, off)[0] = (uint8_t)(v & 0xFF);
        at(slot, off)[1] = (uint8_t)((v >> 8) & 0xFF);
    }
    void set_number(int slot, size_t off, int v) { kez::put_le32(at(slot, off), (uint32_t)v); }
    void set_text(int slot, size_t off, const std::string &t) { std::copy(t.begin(), t.end(), at(slot, off)); }
    bool slot_empty(int slot) const
    {
        for (size_t k = 0; k < kProfileSize; ++k)
            if (byte(slot, k) != 0)
                return false;
        return true;
    }
    // A SharePoint job in a slot: type 7, its name and its resource URI.
    void make_job(int slot, const std::string &uuid, const std::string &name)
    {
        set_number(slot, 4, 7);
        set_text(slot, 8, name);
        set_text(slot, 4368, "/DevMgmt/SharePoint/PredefinedJobs/" + uuid);
    }
};

// The stand-in with the static documents installed, and the library talking to it.
class SendSim : public ProductSim {
protected:
    void SetUp() override
    {
        ProductSim::SetUp();
        if (!HasFatalFailure())
            DAVU_Init(fd);
    }
    Profiles read_store(int kind, int count)
    {
        Profiles p(count);
        EXPECT_EQ(kvcc_read_H1_profile(fd, p.bytes.data(), (int)p.bytes.size(), kind), 0);
        return p;
    }
    void write_store(int kind, const Profiles &p)
    {
        ASSERT_EQ(kvcc_write_H1_profile(fd, p.bytes.data(), (int)p.bytes.size(), kind), 0);
    }
    Profiles jobs() { return read_store(KVCC_PROFILE_SP_JOBS, kSlots); }
    std::vector<uint8_t> record(int kind, int size)
    {
        std::vector<uint8_t> r((size_t)size, 0);
        EXPECT_EQ(kvcc_read_h1_parameter(fd, r.data(), size, kind), 0);
        return r;
    }
    void write_record(int kind, const std::vector<uint8_t> &r)
    {
        ASSERT_EQ(kvcc_write_h1_parameter(fd, r.data(), (int)r.size(), kind), 0);
    }
    // A document of an export taking an id, or "" when it gave none; *rc its result.
    static std::string id_document(int (*get)(const char *, char **, int *), const std::string &id, int *rc = nullptr)
    {
        char *out = nullptr;
        int length = 0;
        const int r = get(id.c_str(), &out, &length);
        if (rc)
            *rc = r;
        std::string doc = r == 0 && out ? std::string(out, (size_t)length) : std::string();
        std::free(out);
        return doc;
    }
};

}  // namespace kez::test
