// The entry points the handlers rely on: each root's writer names the root after its type when
// no name is given, its reader takes a root of any name, serialising changes nothing, and the
// contract table holds each entry point once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "binding_contract.hpp"
#include "binding_fixture.hpp"
#include "xpath.hpp"

namespace {

using kez::test::Reader;
using namespace kez::davu;

struct RootRow {
    const char *name;  // the root's qualified name, written when the writer is given none
    int mode;
    // Writes the default record under no name; reads the written document back from a root
    // renamed "Other"; true when the record read serialises to the same bytes as before.
    std::function<std::string()> write_unnamed;
    std::function<int(const std::string &)> read_any_root;
};

template <class T>
RootRow root_row(const char *name, int mode, void (*reset)(struct soap *, T *), void (*serialize)(struct soap *, const T *),
                 int (*put)(struct soap *, const T *, const char *, const char *),
                 T *(*get)(struct soap *, T *, const char *, const char *))
{
    return RootRow{name, mode,
                   [=] {
                       return kez::test::write(mode, [&](struct soap *s) {
                           T record;
                           reset(s, &record);
                           T before = record;
                           serialize(s, &record);
                           if (std::memcmp(&before, &record, sizeof(T)) != 0)
                               return -1;  // serialising changed the record
                           return put(s, &record, nullptr, nullptr);
                       });
                   },
                   [=](const std::string &text) {
                       Reader r(mode, text);
                       T record;
                       return r.read([&](struct soap *s) { return get(s, &record, nullptr, nullptr); });
                   }};
}

#define ROOT(T, name, mode) \
    root_row<T>(name, mode, soap_default_##T, soap_serialize_##T, soap_put_##T, soap_get_##T)

TEST(DavuContract, RootsAreNamedByTheirTypeAndReadUnderAnyName)
{
    const RootRow rows[] = {
        ROOT(nadyn__NetAppsDyn, "nadyn:NetAppsDyn", MODE_IO_STRICT),
        ROOT(nasdyn__NetAppsSecureDyn, "nasdyn:NetAppsSecureDyn", MODE_IO_STRICT),
        ROOT(ts__SNTPSync, "ts:SNTPSync", MODE_IO_STRICT),
        ROOT(ts__SyncSetting, "ts:SyncSetting", MODE_IO_STRICT),
        ROOT(ts__RTCSetting, "ts:RTCSetting", MODE_IO_STRICT),
        ROOT(ts__SupportedTimeZones, "ts:SupportedTimeZones", MODE_IO_STRICT),
        ROOT(ev__EventTable, "ev:EventTable", MODE_DAVU_LENIENT),
        ROOT(ev__SupportedEventList, "ev:SupportedEventList", MODE_DAVU_LENIENT),
        ROOT(wus__WalkupScanToCompDestinations, "wus:WalkupScanToCompDestinations", MODE_UTF8_LENIENT),
        ROOT(wus__WalkupScanToCompDestination, "wus:WalkupScanToCompDestination", MODE_UTF8_LENIENT),
        ROOT(wus__WalkupScanToCompEvent, "wus:WalkupScanToCompEvent", MODE_DAVU_LENIENT),
        ROOT(spts__SharePointService, "spts:SharePointService", MODE_BODY_STRICT),
        ROOT(folder__PredefinedJob, "folder:PredefinedJob", MODE_BODY_STRICT),
        ROOT(susb__SendUSBServiceDyn, "susb:SendUSBServiceDyn", MODE_BODY_STRICT),
        ROOT(susb__PredefinedJob, "susb:PredefinedJob", MODE_BODY_STRICT),
    };
    for (const RootRow &row : rows) {
        std::string out = row.write_unnamed();
        kez::test::XmlDoc d(out);
        ASSERT_TRUE(d.ok()) << row.name << "\n" << out;
        EXPECT_EQ(d.text("name(/*)"), row.name) << out;
        std::string local = std::string(row.name).substr(std::string(row.name).find(':') + 1);
        std::string renamed = out;
        for (const std::string &tag : {"<" + std::string(row.name), "</" + std::string(row.name)}) {
            size_t at = renamed.find(tag);
            ASSERT_NE(at, std::string::npos) << out;
            renamed.replace(at, tag.size(), tag.substr(0, tag[1] == '/' ? 2 : 1) + "Other");
        }
        EXPECT_EQ(row.read_any_root(renamed), 0) << row.name << "\n" << renamed;
    }
}

// The supported-time-zones handler zeroes its list with the record's own default and fills it.
TEST(DavuContract, SupportedTimeZonesStartEmpty)
{
    std::string out = kez::test::write(MODE_IO_STRICT, [](struct soap *s) {
        ts__SupportedTimeZones zones;
        std::memset(static_cast<void *>(&zones), 0xA5, sizeof zones);  // poisoned on purpose
        soap_default_ts__SupportedTimeZones(s, &zones);
        if (zones.__sizeTimeZoneInformation != 0 || zones.ts__TimeZoneInformation_ != nullptr)
            return -1;
        return soap_put_ts__SupportedTimeZones(s, &zones, "ts:SupportedTimeZones", "");
    });
    kez::test::XmlDoc d(out);
    ASSERT_TRUE(d.ok()) << out;
    EXPECT_EQ(d.count("/*/*"), 0) << out;
}

TEST(DavuContract, TheTableNamesEachEntryPointOnce)
{
    std::set<std::string> names;
    std::set<void (*)()> addresses;
    for (size_t i = 0; i < kez::binding::contract_size; ++i) {
        const kez::binding::ContractEntry &e = kez::binding::contract[i];
        EXPECT_NE(e.address, nullptr) << e.name;
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
        EXPECT_TRUE(addresses.insert(e.address).second) << e.name << " shares its address";
    }
}

}  // namespace
