// Conversions of the product resources: power-save texts and minutes, auto-off codes and minutes,
// panel language texts and codes, and the checks of a configuration PUT's values.
#include <cstdio>
#include <cstring>
#include <string>

#include "davu/nvram/nvram_image.hpp"
#include "document_file.hpp"
#include "libcfg.h"
#include "product_resources.h"

namespace {

// dd:PowerSaveTimeout texts: minutes written, and the minutes read back as the text (-1 none).
struct PowerSaveRow {
    const char *text;
    int minutes;
    int read_as[2];
};

const PowerSaveRow power_save_rows[] = {
    {"never", 0, {0, -1}},
    {"1minute", 1, {-1, -1}},
    {"5minutes", 5, {-1, -1}},
    {"15minutes", 13, {13, 15}},  // the device's 15-minute step is 13 minutes
    {"30minutes", 30, {-1, -1}},
    {"1hour", 60, {60, -1}},
    {"2hours", 120, {-1, -1}},
    {"4hours", 240, {240, 280}},
};

// dd:AutoOffTime codes and their minutes.
struct AutoOffRow {
    int code;
    int minutes;
};

const AutoOffRow auto_off_rows[] = {
    {0, 0},     // never
    {7, 60},    // 1hour
    {8, 120},   // 2hours
    {10, 240},  // 4hours
    {14, 480},  // 8hours
};

// LCDLang codes, one bit each (0 is English; there is no 8192).
struct LanguageRow {
    int code;
    const char *text;
};

const LanguageRow language_rows[] = {
    {0, "en"},     {1, "fr"},    {2, "it"},    {4, "de"},     {8, "es"},    {16, "zh-TW"},
    {32, "ko"},    {64, "zh-CN"}, {128, "pt"}, {256, "ru"},   {512, "ar"},  {1024, "tr"},
    {2048, "id"},  {4096, "th"}, {16384, "cs"}, {32768, "sk"},
};

const PowerSaveRow *power_save_row(const char *text)
{
    for (const PowerSaveRow &r : power_save_rows)
        if (!std::strcmp(r.text, text))
            return &r;
    return nullptr;
}

void copy_text(char *out, const char *text)
{
    std::snprintf(out, DEVMGMT_TEXT_MAX, "%s", text);
}

// True when the capability document lists text as a dd:PowerSaveTimeout value, compared whole.
bool capability_lists_power_save(const char *text)
{
    const std::string path = kez::davu::ticket_path("DevMgmt", "ProductConfigCap.xml");
    mxml_node_t *tree = cfg_init(path.c_str());
    if (!tree) {
        std::printf("%s,Can't open %s\n", "DevMgmt_AdjustPlatSleepRange", path.c_str());
        return false;
    }
    bool found = false;
    char value[64];
    for (mxml_node_t *n = cfg_walk_next(tree, tree, 1); n && !found; n = cfg_walk_next(n, tree, 1)) {
        const char *name = mxmlGetElement(n);
        found = name && !std::strcmp(name, "dd:PowerSaveTimeout") && cfg_get_param_value(n, value, sizeof value) == 0 &&
                !std::strcmp(value, text);
    }
    cfg_deinit(tree);
    if (!found)
        std::printf("%s,Can't find %s in %s\n", "DevMgmt_AdjustPlatSleepRange", text, path.c_str());
    return found;
}

}  // namespace

extern "C" {

int map_powersavetime2keznvram(const char *text, int *minutes)
{
    if (!text || !minutes)
        return -1;
    const PowerSaveRow *r = power_save_row(text);
    *minutes = r ? r->minutes : -1;
    return r ? 0 : -1;
}

int map_autoofftime2keznvram(int code, int *minutes)
{
    if (!minutes)
        return -1;
    for (const AutoOffRow &r : auto_off_rows) {
        if (r.code == code) {
            *minutes = r.minutes;
            return 0;
        }
    }
    *minutes = -1;
    return -1;
}

int DevMgmt_GetPlatDevLang(int *code, const char *text)
{
    if (!code || !text)
        return -1;
    for (const LanguageRow &r : language_rows) {
        if (!std::strcmp(r.text, text)) {
            *code = r.code;
            return 0;
        }
    }
    std::printf("%s, str=%s has no define map\n", __func__, text);
    *code = 0;
    return 0;
}

int map_xmlstr2st_productconfig_devicelanguge(const char *text, int *code)
{
    return DevMgmt_GetPlatDevLang(code, text);
}

int DevMgmt_SetPlatDevLang(int code, char *text)
{
    if (!text)
        return -1;
    for (const LanguageRow &r : language_rows) {
        if (r.code == code) {
            copy_text(text, r.text);
            return 0;
        }
    }
    std::printf("%s, out of case:%d\n", __func__, code);
    copy_text(text, "en");
    return 0;
}

int set_str_powersavetime(char *text)
{
    kez::powerinfo info{};
    if (!text || kez::read_powerinfo(info) != 0)
        return -1;
    const int minutes = (int)info.timeToSleep_mins;
    for (const PowerSaveRow &r : power_save_rows) {
        if (r.read_as[0] == minutes || r.read_as[1] == minutes) {
            copy_text(text, r.text);
            return 0;
        }
    }
    std::printf("%s: Can't case %d\n", __func__, minutes);
    text[0] = '\0';
    return 0;
}

int set_enum_autoofftime(int *code)
{
    kez::powerinfo info{};
    if (!code || kez::read_powerinfo(info) != 0)
        return -1;
    for (const AutoOffRow &r : auto_off_rows) {
        if ((uint32_t)r.minutes == info.autoOffSetting_mins) {
            *code = r.code;
            return 0;
        }
    }
    std::printf("%s can not case %u\n", __func__, info.autoOffSetting_mins);
    *code = 0;
    return 0;
}

int set_str_devicelanguage(char *text)
{
    kez::nvramtable image{};
    if (!text || kez::read_nvram(image) != 0)
        return -1;
    return DevMgmt_SetPlatDevLang((int)kez::nvram_get(image, kez::nvram::LCDLang), text);
}

int is_xmlenum_valid_autoofftime(int code)
{
    int minutes;
    if (map_autoofftime2keznvram(code, &minutes) == 0)
        return 0;
    std::printf("%s can't switch enumvalue=%d\n", __func__, code);
    return -1;
}

int DevMgmt_AdjustPlatSleepRange(const char *text)
{
    // Whole texts only: a search of the file's text would pass "5minutes" inside "15minutes", or
    // any piece of markup. A listed text outside the table has no minutes and is refused too.
    if (!text || !power_save_row(text))
        return -1;
    return capability_lists_power_save(text) ? 0 : -1;
}

int is_xmlstr_valid_powersavetime(const char *text)
{
    return DevMgmt_AdjustPlatSleepRange(text);
}

int check_xmlstr_valid(const char *body)
{
    if (!body)
        return -1;
    return !std::strncmp(body, "<?xml", 5) || !std::strncmp(body, "<?XML", 5) ? 0 : -1;
}

}  // extern "C"
