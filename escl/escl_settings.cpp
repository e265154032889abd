// Scan settings parsing and validation: a posted ScanSettings, checked against the scanner's
// capabilities, becomes the ScanParam record, the tone settings and gamma tables and the
// multipick exclusion block. ScanBufferInfo (scan_buffer_info.cpp) runs the same checks.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "davu/nvram/nvram_image.hpp"
#include "davuparser.h"
#include "escl/tonemap/tonemap.hpp"
#include "escl_codes.hpp"
#include "escl_documents.hpp"
#include "escl_state.hpp"
#include "iq_test_file.hpp"
#include "reserve_jobs.hpp"
#include "settings_checks.hpp"

namespace {

using namespace kez::davu;
using namespace kez::escl;

// ---- fixed name tables ---------------------------------------------------------------------------

const char *const color_modes[] = {"BlackAndWhite1", "Grayscale8", "RGB24", "Grayscale4", "Grayscale16",
                                   "RGB48", "RGB32", "RGB64", "CMYK32", "scan:AutoColorDetection"};

// The position of each name is the index into the dropout table of check_ccd_channel, so the two
// lists must keep the same order and length.
const char *const ccd_channels[] = {"NTSC", "GrayCcd", "GrayCcdEmulated", "Red", "Green", "Blue"};

// The comparison is exact and case-sensitive. A null text skips the loop and gives -1, the same
// answer as an unknown name, so callers must test the result before using it as an index.
int table_index(const char *const *table, size_t n, const char *text)
{
    for (size_t i = 0; text && i < n; ++i)
        if (!std::strcmp(table[i], text))
            return (int)i;
    return -1;
}

// The array length is deduced from the table itself, so a name added to a table is searched
// without a count to update.
template <size_t N>
int table_index(const char *const (&table)[N], const char *text)
{
    return table_index(table, N, text);
}

// A null list, a null text and null entries all count as not found. An absent capability list
// therefore refuses the posted value instead of crashing the check.
bool in_list(char *const *items, int n, const char *text)
{
    for (int i = 0; text && items && i < n; ++i)
        if (items[i] && !std::strcmp(items[i], text))
            return true;
    return false;
}

// A text-kind number (resolutions, sizes); 0 when absent or not a number.
long number(const char *text)
{
    if (!text)
        return 0;
    // Conversion stops at the first character that is not a digit, so "300" and "300 dpi" both
    // give 300. Callers compare the result with limits and cannot tell an absent element from a
    // posted 0.
    return std::strtol(text, nullptr, 10);
}

// ---- capabilities of the selected source ------------------------------------------------------

scan__InputSourceCapsType *source_caps(const scan__ScannerCapabilitiesType &caps, uint32_t adf)
{
    // The flatbed limits come from the Platen part of the capabilities and may be null, which the
    // checks read as "nothing supported".
    if (adf == KEZ_ADF_FLATBED)
        return caps.scan__Platen ? caps.scan__Platen->scan__PlatenInputCaps : nullptr;
    if (!caps.scan__Adf)
        return nullptr;
    // Any value other than flatbed and duplex falls to the simplex limits, including whatever the
    // initial record holds when no InputSource was posted.
    return adf == KEZ_ADF_DUPLEX ? caps.scan__Adf->scan__AdfDuplexInputCaps : caps.scan__Adf->scan__AdfSimplexInputCaps;
}

// The first profile and its first sequence stand for the whole source; further profiles are not
// consulted. With no profile the result is null, and the checks of resolution, format, content
// type, colour mode and channel then refuse their posted element.
const __scan__SettingProfileType_sequence *first_profile(const scan__InputSourceCapsType *src)
{
    if (!src || !src->scan__SettingProfiles || src->scan__SettingProfiles->__sizeSettingProfile < 1)
        return nullptr;
    const scan__SettingProfileType &p = src->scan__SettingProfiles->scan__SettingProfile[0];
    return p.__size_SettingProfileType_sequence > 0 ? &p.__SettingProfileType_sequence[0] : nullptr;
}

// False when the capabilities describe no feeder or list no options, so the elements that depend
// on an option are then refused.
bool adf_option(const scan__ScannerCapabilitiesType &caps, const char *option)
{
    const scan__AdfOptionsType *o = caps.scan__Adf ? caps.scan__Adf->scan__AdfOptions : nullptr;
    return o && in_list(o->scan__AdfOption, o->__sizeAdfOption, option);
}

// Optional booleans are pointers: a missing capability element is null and counts as not
// supported, the same as an explicit false.
bool is_true(const int *b)
{
    return b && *b;
}

// Both ends belong to the range. A missing range admits no value, so a true result also tells the
// caller that the pointer may be dereferenced, which the two sensitivity checks rely on.
bool in_range(const scan__RangeAndStepOfIntType *r, long value)
{
    return r && value >= r->scan__Min && value <= r->scan__Max;
}

// Sensitivity step 0..4 of value for a range whose Max is five levels; -1 leaves the default.
int sensitivity_step(int max, long value)
{
    // Each step covers a fifth of the range, upper end included. With max 100 the level is 20:
    // value 20 gives step 0, 21 gives 1 and 100 gives 4. The division truncates, so with max 103
    // the five steps end at 100 and 101 gives -1.
    int level = max / 5;
    // The loop below wants a value strictly above the lower end of a step, so 0 would match none
    // of them and is answered here.
    if (value == 0)
        return 0;
    for (int k = 0; k < 5; ++k)
        if (value > (long)k * level && value <= (long)(k + 1) * level)
            return k;
    return -1;
}

// ---- the checks ----------------------------------------------------------------------------------

constexpr uint32_t page_analysis_test_bits = ImagePipelineTest_NEW_FAKE_EDGE_EN | ImagePipelineTest_NEW_FIX_STREAKLINE_EN |
                                             ImagePipelineTest_DETECT_STREAKLINE_EP_EN;
// Page analysis is spread over two words of the record: these bits belong in dwImageProcess, the
// test bits above in dwPipelineTestBits. Code that switches it on or off must change both words.
constexpr uint32_t page_analysis_bits = ImagePipeline_AUTO_CROPPING | ImagePipeline_AUTO_DESKEW;

// Writes the bits in either direction, so a posted false clears what the initial record or an
// earlier check had set. Bits outside the mask keep their value.
void set_bits(uint32_t &word, uint32_t bits, bool on)
{
    word = on ? (word | bits) : (word & ~bits);
}

// Memory size in MB from /tmp/ftdram.txt (0 when unknown).
long dram_size()
{
    std::string text;
    return kez::read_FW_dram_size(text) == 0 ? std::strtol(text.c_str(), nullptr, 10) : 0;
}

// What the checks of one run read and write. The source's capabilities and its first setting
// profile are known once InputSource and Duplex have chosen the source.
struct CheckRun {
    // The settings and capabilities are borrowed and stay unchanged. Their strings and lists
    // belong to the binding contexts that read them, so those contexts must outlive the run.
    const scan__ScanSettingsType &settings;
    const scan__ScannerCapabilitiesType &caps;
    // The checks write straight into the caller's record as they go. A refusal does not undo this:
    // the record keeps the changes of the checks that ran before it.
    ScanParam &param;
    RunValues &values;
    bool correcting;    // ScanBufferInfo: source, duplex and page count are applied, not refused
    bool check_source;  // a Platen request is refused when the scanner has none
    // Both stay null until check_duplex has run. A check that reads them has to stand after it in
    // the table, or it would refuse every value.
    const scan__InputSourceCapsType *source = nullptr;
    const __scan__SettingProfileType_sequence *profile = nullptr;
};

// The checks print this name in place of their own function name, so their log lines share one
// prefix.
const char *const here = "eSCL_ParseScanParam";

// The page-analysis elements (AutoExposure to AutoColorDetectionMode) first switch the page
// analysis on.
void enable_page_analysis(ScanParam &p)
{
    // This only sets bits. It runs after check_auto_crop, so posting one of these elements, even
    // with the value false, switches on again what an AutoCrop of false had cleared. The overscan
    // branch of check_long_page_limits still clears the bits at the end.
    p.dwImageProcess |= page_analysis_bits;
    p.dwPipelineTestBits |= page_analysis_test_bits;
}

// ---- one check per ScanSettings element, in the order they run --------------------------------

// InputSource
Refusal check_input_source(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    // Without an InputSource the record keeps the source it came with, and check_duplex then picks
    // the capabilities for that one.
    if (s.pwg__InputSource && s.pwg__InputSource->__item) {
        const char *src = s.pwg__InputSource->__item;
        if (!std::strcmp(src, "Platen")) {
            // Three conditions must meet for this refusal. parse_settings passes check_source as
            // false for a filed job, so such a job keeps its Platen source even when the
            // capabilities name none.
            if (!caps.scan__Platen && !r.correcting && r.check_source) {
                std::printf("~~~~~~~~~~~~~~~~~~~~~~~~~Plant\n");
                return Refusal::Platen;
            }
            p.dwADF = KEZ_ADF_FLATBED;
        } else if (!std::strcmp(src, "Feeder")) {
            // The feeder starts as simplex; check_duplex, which runs next, raises it to duplex
            // when that is asked for.
            p.dwADF = KEZ_ADF_SIMPLEX;
            p.byMPSMode = 1;
            p.dwImageProcess |= ImagePipeline_MULTI_PAGE_SHADING_MODE;
        } else {
            std::printf("%s:%d:#Error: not support input source:%s \n", here, __LINE__, src);
        }
    }
    return Refusal::None;
}

// Duplex
Refusal check_duplex(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__Duplex) {
        // The presence of the element is enough for the refusal: a posted Duplex of false is also
        // turned down when the feeder does not list the option.
        if (!adf_option(caps, "Duplex") && !r.correcting) {
            std::printf("%s:%d:Duplex Not Support !\n", here, __LINE__);
            return Refusal::Duplex;
        }
        // A value of false leaves the choice of check_input_source in place.
        if (*s.scan__Duplex)
            p.dwADF = KEZ_ADF_DUPLEX;
    }
    // This stands outside the condition because the later checks need the limits whether or not
    // Duplex was posted. It must come after the last write to dwADF: simplex and duplex have their
    // own limits, so an earlier lookup could test a duplex request against the simplex ones.
    r.source = source_caps(caps, p.dwADF);
    r.profile = first_profile(r.source);
    return Refusal::None;
}

// Intent
Refusal check_intent(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    const scan__InputSourceCapsType *src = r.source;
    if (s.scan__Intent) {
        // The intents are those of the chosen source. A source without a list leaves supported
        // false, so any posted intent is refused.
        const scan__SupportedIntentsType *intents = src ? src->scan__SupportedIntents : nullptr;
        bool supported = false;
        for (int i = 0; intents && i < intents->__sizeIntent; ++i)
            supported = supported || intents->scan__Intent[i] == *s.scan__Intent;
        if (!supported) {
            std::printf("%s:%d:IntentType error, can't support %d intent!\n", here, __LINE__, *s.scan__Intent);
            return Refusal::Intent;
        }
        // An intent only presets the resolution. check_resolution runs next and replaces it with
        // posted values, so a Preview with XResolution and YResolution of 200 scans at 200, not
        // 75.
        p.wXresolution = p.wYresolution = *s.scan__Intent == INTENT_PREVIEW ? 75 : 300;
    }
    return Refusal::None;
}

// XResolution, YResolution
Refusal check_resolution(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    const __scan__SettingProfileType_sequence *profile = r.profile;
    // With one of the two posted, the other keeps the value of the intent or of the initial
    // record, and the pair is judged as a whole. A Preview with only XResolution 300 is looked up
    // as 300 by 75.
    if (s.scan__XResolution || s.scan__YResolution) {
        if (s.scan__XResolution)
            p.wXresolution = (uint16_t)number(s.scan__XResolution);
        if (s.scan__YResolution)
            p.wYresolution = (uint16_t)number(s.scan__YResolution);
        bool found = false;
        const scan__SupportedResolutionsType *res = profile ? profile->scan__SupportedResolutions : nullptr;
        // The selector is tested before the union is read, because its members share storage.
        // Resolutions described in any form other than the discrete list leave found false and are
        // refused.
        if (res && res->__union_SupportedResolutionsType == 2 && res->union_SupportedResolutionsType.scan__DiscreteResolutions) {
            const auto *d = res->union_SupportedResolutionsType.scan__DiscreteResolutions;
            // Both numbers must match within the same entry; an X value from one entry and a Y
            // value from another do not make a supported pair.
            for (int i = 0; i < d->__sizeDiscreteResolution && !found; ++i)
                found = number(d->scan__DiscreteResolution[i].scan__XResolution) == p.wXresolution &&
                        number(d->scan__DiscreteResolution[i].scan__YResolution) == p.wYresolution;
        }
        if (!found) {
            std::printf("%s:%d:Resolution error,XResolution=%d,YResolution =%d not support !\n", here, __LINE__,
                        p.wXresolution, p.wYresolution);
            return Refusal::Resolution;
        }
    }
    return Refusal::None;
}

// Overscan
Refusal check_overscan(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__Overscan) {
        if (!*s.scan__Overscan) {
            p.byMiscOptions &= (uint8_t)~KEZ_MISC_OVERSCAN;
            return Refusal::Overscan;
        }
        p.byMiscOptions |= KEZ_MISC_OVERSCAN;
        // The line count is the maximum of the capabilities, cut to the record's one byte.
        // check_scan_regions adds it to the height limit, so this check has to run first;
        // check_long_page_limits later scales it to the resolution.
        p.byOverScanLines = caps.scan__OverscanLengthSupport ? (uint8_t)(caps.scan__OverscanLengthSupport->scan__Max & 0xFF) : 0;
    }
    return Refusal::None;
}

// ScanRegions
Refusal check_scan_regions(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    const scan__InputSourceCapsType *src = r.source;
    // The first region is the one scanned; further regions in the list are not looked at. Without
    // a region the window of the initial record stays.
    if (s.pwg__ScanRegions && s.pwg__ScanRegions->__sizeScanRegion > 0 && s.pwg__ScanRegions->pwg__ScanRegion) {
        // Inside this block the name r means the region and hides the run, which is why the record
        // and the source were taken out of it above.
        const pwg__ContentRegionType &r = s.pwg__ScanRegions->pwg__ScanRegion[0];
        // The limits are texts in the capabilities. If no source is known they are all 0, so a
        // region that reaches beyond the origin is refused, unless the memory rule below raises
        // the height.
        long min_w = src ? number(src->scan__MinWidth) : 0, max_w = src ? number(src->scan__MaxWidth) : 0;
        long min_h = src ? number(src->scan__MinHeight) : 0, max_h = src ? number(src->scan__MaxHeight) : 0;
        // From 257 MB on, the height read from the source is replaced by 36600, which is 122
        // inches at 300 dpi. The capabilities patch advertises the same height under the same
        // condition, so the two numbers have to change together.
        if (dram_size() >= 257)
            max_h = 36600;
        // The overscan lines count twice: with a limit of 36600 and 8 lines, a region may reach
        // down to 36616.
        if (p.byMiscOptions & KEZ_MISC_OVERSCAN)
            max_h += 2L * p.byOverScanLines;
        long x = r.pwg__XOffset ? *r.pwg__XOffset : 0, y = r.pwg__YOffset ? *r.pwg__YOffset : 0;
        long w = r.pwg__Width, h = r.pwg__Height;
        // Negative numbers must be refused before the casts to unsigned below, where -1 would turn
        // into 4294967295. The maximum tests alone would not catch a negative offset paired with a
        // large size.
        if (x < 0 || y < 0 || w < 0 || h < 0) {
            std::printf("%s:%d:ScanRegion error, negative offset or size !\n", here, __LINE__);
            return Refusal::ScanRegions;
        }
        // The far edge counts, not the size alone. With a maximum of 2550, an offset of 150 leaves
        // room for a width of 2400, and 2401 is refused.
        if (x + w > max_w) {
            std::printf("%s:%d:ScanRegion error,XOffset=%ld+ Width=%ld > MaxWidth =%ld !\n", here, __LINE__, x, w, max_w);
            return Refusal::ScanRegions;
        }
        if (y + h > max_h) {
            std::printf("%s:%d:ScanRegion error,YOffset=%ld+ Height=%ld > MaxHeight =%ld !\n", here, __LINE__, y, h, max_h);
            return Refusal::ScanRegions;
        }
        if (x + w < min_w) {
            std::printf("%s:%d:ScanRegion error,XOffset=%ld+ Width=%ld < MinWidth =%ld !\n", here, __LINE__, x, w, min_w);
            return Refusal::ScanRegions;
        }
        if (y + h < min_h) {
            std::printf("%s:%d:ScanRegion error,YOffset=%ld+ Height=%ld < MinHeight =%ld !\n", here, __LINE__, y, h, min_h);
            return Refusal::ScanRegions;
        }
        // An absent offset was tested as 0, but the record's own position is kept rather than
        // overwritten with that 0.
        if (r.pwg__XOffset)
            p.ScanWindow.xPos = (uint32_t)x;
        if (r.pwg__YOffset)
            p.ScanWindow.yPos = (uint32_t)y;
        p.ScanWindow.xExtent = (uint32_t)w;
        p.ScanWindow.yExtent = (uint32_t)h;
        // These sizes are still at 300 dpi. check_long_page_limits sets them again from the window
        // once it is scaled, so a change to them here alone would not survive a successful parse.
        p.dwPaperWidth = p.dwWidthPixels = (uint32_t)w;
        p.dwPaperHeight = p.dwRealLineNum = (uint32_t)h;
    }
    return Refusal::None;
}

// DocumentFormatExt
Refusal check_document_format_ext(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    RunValues &v = r.values;
    const __scan__SettingProfileType_sequence *profile = r.profile;
    if (s.scan__DocumentFormatExt) {
        const scan__FormatsType *f = profile ? profile->scan__DocumentFormats : nullptr;
        if (!f || !in_list(f->scan__DocumentFormatExt, f->__sizeDocumentFormatExt, s.scan__DocumentFormatExt)) {
            std::printf("%s:%d:DocumentFormatExt error,%s not support !\n", here, __LINE__, s.scan__DocumentFormatExt);
            return Refusal::DocumentFormatExt;
        }
        // The bit is written in both directions: any other supported format clears it. The string
        // must stay equal to the one that the capabilities patch adds to the list, or the test
        // above would refuse it first.
        set_bits(p.dwPipelineTestBits, ImagePipelineTest_CONTINUOUS_PERFORATED,
                 !std::strcmp(s.scan__DocumentFormatExt, "application/vnd.zq.continuous-perforated-sheet+jpeg"));
        if (!std::strcmp(s.scan__DocumentFormatExt, "application/pdf")) {
            std::printf("Detect PDF mode!!!\n");
            // The flag travels through escl_scan_pdf and take_parse_results to set_kez_scan_param,
            // which then leaves out the black-is-zero bit.
            v.pdf = 1;
        }
    }
    return Refusal::None;
}

// ContentType
Refusal check_content_type(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const __scan__SettingProfileType_sequence *profile = r.profile;
    // The content type is only validated. Nothing is written to the record, so a supported value
    // has no effect on the scan settings.
    if (s.pwg__ContentType && s.pwg__ContentType->__item) {
        const scan__ContentTypesType *c = profile ? profile->scan__ContentTypes : nullptr;
        bool found = false;
        for (int i = 0; c && i < c->__sizeContentType && !found; ++i)
            found = c->pwg__ContentType[i].__item && !std::strcmp(c->pwg__ContentType[i].__item, s.pwg__ContentType->__item);
        if (!found) {
            std::printf("%s:%d:ContentType error,%s not support !\n", here, __LINE__, s.pwg__ContentType->__item);
            return Refusal::ContentType;
        }
    }
    return Refusal::None;
}

// ColorMode
Refusal check_color_mode(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    RunValues &v = r.values;
    const __scan__SettingProfileType_sequence *profile = r.profile;
    if (s.scan__ColorMode) {
        const scan__ColorModesType *m = profile ? profile->scan__ColorModes : nullptr;
        if (!m || !in_list(m->scan__ColorMode, m->__sizeColorMode, s.scan__ColorMode)) {
            std::printf("%s:%d:ColorMode error,%s not support !\n", here, __LINE__, s.scan__ColorMode);
            return Refusal::ColorMode;
        }
        // The capabilities decide what is accepted, the name table decides what is programmed. A
        // mode that the capabilities list but the table lacks gives -1, is logged and leaves the
        // data types of the record as they are.
        int index = table_index(color_modes, s.scan__ColorMode);
        // parse_settings uses this index after the run to choose the image file type, so it
        // follows the order of color_modes.
        v.color_index = index;
        switch (index) {
        case 0:  // BlackAndWhite1
            p.dwPipelineTestBits |= ImagePipelineTest_REMOVE_DUMMY_IMG_EN;
            // This is a preset for the mode. check_ccd_channel runs later and replaces it when the
            // request names a channel that has a value of its own.
            p.byChannelDropOut = 6;
            // The output type 1 also makes check_long_page_limits round the bytes of a line up,
            // since eight pixels share a byte.
            p.byInDataType = 3, p.byOutDataType = 1, p.byInPixelBits = 8, p.byOutPixelBits = 1;
            p.wImageOutputMode = KEZ_JOB_BW;
            break;
        case 1:  // Grayscale8
            p.byChannelDropOut = 6;
            p.byInDataType = 3, p.byOutDataType = 2, p.byInPixelBits = 24, p.byOutPixelBits = 8;
            p.wImageOutputMode = KEZ_JOB_GRAY;
            break;
        case 2:  // RGB24
        // Automatic colour detection is captured as full 24-bit colour, with the same data types
        // as RGB24. The detection bits themselves come from check_auto_color_detection_mode.
        case 9:  // scan:AutoColorDetection
            p.byInDataType = 3, p.byOutDataType = 3, p.byInPixelBits = 24, p.byOutPixelBits = 24;
            p.wImageOutputMode = KEZ_JOB_COLOR;
            break;
        case -1:
            std::printf("%s:%d:#Error: not support color mode:%s \n", here, __LINE__, s.scan__ColorMode);
            break;
        // The remaining names of the table are accepted when the capabilities list them, but they
        // leave the data types and the output mode untouched.
        default:
            break;
        }
    }
    return Refusal::None;
}

// BlackBackground
Refusal check_black_background(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    // An absent element leaves the bit of the initial record, a posted one sets or clears it. No
    // capability is consulted for it.
    if (s.scan__BlackBackground) {
        if (*s.scan__BlackBackground)
            p.byMiscOptions |= KEZ_MISC_BLACK_BACKGROUND;
        else
            p.byMiscOptions &= (uint8_t)~KEZ_MISC_BLACK_BACKGROUND;
    }
    return Refusal::None;
}

// CcdChannel
Refusal check_ccd_channel(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    const __scan__SettingProfileType_sequence *profile = r.profile;
    if (s.scan__CcdChannel && s.scan__CcdChannel->__item) {
        const _scan__CcdChannels *c = profile ? profile->scan__CcdChannels : nullptr;
        bool found = false;
        for (int i = 0; c && i < c->__sizeCcdChannel && !found; ++i)
            found = c->scan__CcdChannel[i].__item && !std::strcmp(c->scan__CcdChannel[i].__item, s.scan__CcdChannel->__item);
        if (!found) {
            std::printf("%s:%d:CcdChannels error,%s not support !\n", here, __LINE__, s.scan__CcdChannel->__item);
            return Refusal::CcdChannel;
        }
        // One entry per name in ccd_channels: "Green" has index 4 and gives 2. The -1 of "GrayCcd"
        // means no value of its own, so the one set by check_color_mode stays.
        static const int dropout[] = {6, -1, 6, 1, 2, 3};
        int index = table_index(ccd_channels, s.scan__CcdChannel->__item);
        // The index must be tested first. A channel that the capabilities list but the name table
        // lacks gives -1, which must not reach the array.
        if (index >= 0 && dropout[index] >= 0)
            p.byChannelDropOut = (uint8_t)dropout[index];
    }
    return Refusal::None;
}

// MultipickDetection
Refusal check_multipick_detection(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__MultipickDetection) {
        // The posted value plays no part in this test, so a false is refused too when the option
        // is missing. The capabilities patch adds this option to the feeder's options node where
        // the file has one.
        if (!adf_option(caps, "MultipickDetection")) {
            std::printf("%s:%d:MultipickDetection Not Support !\n", here, __LINE__);
            return Refusal::MultipickDetection;
        }
        if (*s.scan__MultipickDetection)
            p.byMiscOptions |= KEZ_MISC_MULTIFEED_REPORT;
        else
            p.byMiscOptions &= (uint8_t)~KEZ_MISC_MULTIFEED_REPORT;
    }
    return Refusal::None;
}

// MultipickDetectionAction
Refusal check_multipick_detection_action(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    if (s.scan__MultipickDetectionAction) {
        // The two bits exclude each other, so setting one always clears the other. Without the
        // element both keep the state of the initial record.
        if (*s.scan__MultipickDetectionAction == MULTIPICK_CONTINUE_JOB) {
            p.dwPipelineTestBits |= ImagePipelineTest_MULTIPICK_CONTINUE;
            p.dwPipelineTestBits &= ~ImagePipelineTest_MULTIPICK_STOP;
        } else if (*s.scan__MultipickDetectionAction == MULTIPICK_STOP_JOB) {
            p.dwPipelineTestBits |= ImagePipelineTest_MULTIPICK_STOP;
            p.dwPipelineTestBits &= ~ImagePipelineTest_MULTIPICK_CONTINUE;
        } else {
            std::printf("TBD for unknown action ==%d\n", *s.scan__MultipickDetectionAction);
            return Refusal::MultipickDetectionAction;
        }
    }
    return Refusal::None;
}

// MultipickExclusionLength
Refusal check_multipick_exclusion_length(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    RunValues &v = r.values;
    if (s.scan__MultipickExclusionLength) {
        long length = number(s.scan__MultipickExclusionLength);
        // Integer division drops the remainder, and zero or negative lengths give 0. A posted 10
        // becomes 2, which check_long_page_limits turns into 600 at 300 dpi and into 1200 at 600
        // dpi.
        v.ignore_extent = length > 0 ? (std::uint32_t)(length / 4) : 0;
        // Set even for a length of 0. parse_settings then fills in the block's mode, but
        // write_options_and_tables sends no block whose extent is 0.
        v.exclusion = true;
    }
    return Refusal::None;
}

// NumberOfPages
Refusal check_number_of_pages(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    RunValues &v = r.values;
    if (s.scan__NumberOfPages) {
        long pages = number(s.scan__NumberOfPages);
        long capacity = caps.scan__Adf ? number(caps.scan__Adf->scan__FeederCapacity) : 0;
        // A capacity that is missing, 0 or not a number means no limit is known, and any page
        // count passes.
        if (capacity != 0 && capacity < pages && !r.correcting) {
            std::printf("%s:%d:NumberOfPages %s > FeederCapacity %s  !\n", here, __LINE__, s.scan__NumberOfPages,
                        caps.scan__Adf->scan__FeederCapacity);
            return Refusal::NumberOfPages;
        }
        // The value 0 stands for no page limit chosen: zero, negative and too large counts end
        // there as well. check_long_page_limits copies the result into dwPageLimit.
        v.single_page_mode = pages > 0 && pages <= INT_MAX ? (int)pages : 0;
    } else {
        v.single_page_mode = 0;
    }
    return Refusal::None;
}

// AutoCrop
Refusal check_auto_crop(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__AutoCrop) {
        // As with the other capability switches, posting the element is enough for the refusal,
        // whatever its value.
        if (!is_true(caps.scan__AutoCrop)) {
            std::printf("%s:%d:AutoCrop Not Support !\n", here, __LINE__);
            return Refusal::AutoCrop;
        }
        // Both words change together, so that page analysis is never left half on.
        set_bits(p.dwPipelineTestBits, page_analysis_test_bits, *s.scan__AutoCrop);
        set_bits(p.dwImageProcess, page_analysis_bits, *s.scan__AutoCrop);
    }
    return Refusal::None;
}

// CarrierSheet
Refusal check_carrier_sheet(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__CarrierSheet) {
        if (!is_true(caps.scan__CarrierSheetSupport)) {
            std::printf("%s:%d:CarrierSheet Not Support !\n", here, __LINE__);
            return Refusal::CarrierSheet;
        }
        set_bits(p.dwPipelineTestBits, ImagePipelineTest_CARRIER_SHEET_SCAN, *s.scan__CarrierSheet);
    }
    return Refusal::None;
}

// AutoExposure
Refusal check_auto_exposure(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    RunValues &v = r.values;
    if (s.scan__AutoExposure) {
        enable_page_analysis(p);
        if (!is_true(caps.scan__AutoExposure)) {
            std::printf("%s:%d:AutoExposure Not Support !\n", here, __LINE__);
            return Refusal::AutoExposure;
        }
        // The exposure request is carried out by the automatic threshold. The same choice goes
        // into the run values, from which parse_settings sets AUTO_THRESHOLD_flg.
        set_bits(p.dwImageProcess, ImagePipeline_AUTO_THRESHOLD, *s.scan__AutoExposure);
        v.auto_threshold = *s.scan__AutoExposure ? 1 : 0;
    }
    return Refusal::None;
}

// BlankPageDetection
Refusal check_blank_page_detection(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__BlankPageDetection) {
        enable_page_analysis(p);
        if (!is_true(caps.scan__BlankPageDetection)) {
            std::printf("%s:%d:%s Not Support !\n", "parse_BlankPageDetection", __LINE__, "BlankPageDetection");
            return Refusal::BlankPageDetection;
        }
        set_bits(p.dwImageProcess, ImagePipeline_AUTO_BLANK_PAGE, *s.scan__BlankPageDetection);
    }
    return Refusal::None;
}

// BlankPageSensitivity
Refusal check_blank_page_sensitivity(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__BlankPageSensitivity) {
        enable_page_analysis(p);
        // From here on r is the range and no longer the run; the record was taken out before.
        const scan__RangeAndStepOfIntType *r = caps.scan__BlankPageSensitivitySupport;
        if (!in_range(r, *s.scan__BlankPageSensitivity)) {
            std::printf("%s:%d:BlankPageSensitivityValue error,%d is not in range !\n", here, __LINE__,
                        *s.scan__BlankPageSensitivity);
            return Refusal::BlankPageSensitivity;
        }
        // The pointer is known to be set here, since in_range refuses a null range. A step of -1
        // leaves the sensitivity of the initial record.
        int step = sensitivity_step(r->scan__Max, *s.scan__BlankPageSensitivity);
        if (step >= 0)
            p.byBlankPageSensitivity = (uint8_t)step;
    }
    return Refusal::None;
}

// BlankPageDetectionAndRemoval
Refusal check_blank_page_detection_and_removal(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__BlankPageDetectionAndRemoval) {
        enable_page_analysis(p);
        if (!is_true(caps.scan__BlankPageDetectionAndRemoval)) {
            std::printf("%s:%d:BlankPageDetectionAndRemoval Not Support !\n", here, __LINE__);
            return Refusal::BlankPageDetectionAndRemoval;
        }
        // This is the same bit that check_blank_page_detection writes. When both elements are
        // posted this later check wins: detection true with removal false ends with the bit
        // cleared.
        set_bits(p.dwImageProcess, ImagePipeline_AUTO_BLANK_PAGE, *s.scan__BlankPageDetectionAndRemoval);
    }
    return Refusal::None;
}

// AutoColorDetectionMode
Refusal check_auto_color_detection_mode(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    ScanParam &p = r.param;
    if (s.scan__AutoColorDetectionMode_) {
        enable_page_analysis(p);
        // The first two cases share their bits and differ in the mode byte alone. Treating
        // non-colour pages as black and white is refused, and any other value changes nothing
        // beyond the page analysis switched on above.
        switch (*s.scan__AutoColorDetectionMode_) {
        case ACD_DETECT_ONLY:
        case ACD_NONCOLOR_AS_GRAY8:
            p.dwImageProcess |= ImagePipeline_CR_EN | ImagePipeline_AUTO_COLOR_DETECTION;
            p.byAutoColorDetectionMode = *s.scan__AutoColorDetectionMode_ == ACD_DETECT_ONLY ? 0 : 16;
            break;
        case ACD_NONCOLOR_AS_BW1:
            std::printf("!!!!!!!Not support scan__AutoColorDetectionMode__TreatNonColorAsBlackAndWhite1!!!!! \n");
            return Refusal::AutoColorDetectionMode;
        default:
            break;
        }
    }
    return Refusal::None;
}

// CompressionFactor
Refusal check_compression_factor(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (!s.scan__CompressionFactor) {
        std::printf("Can't find compressionfactor, use default %d\n", 5);
        // The default is already in the record's scale and passes no range check.
        p.byCompression = 5;
    } else {
        int value = *s.scan__CompressionFactor & 0xFF;
        if (!in_range(caps.scan__CompressionFactorSupport, value)) {
            std::printf("%s:%d:CompressionFactor error,%d is not in range !\n", "parse_CompressionFactor", __LINE__, value);
            return Refusal::CompressionFactor;
        }
        // The record counts one higher than the request: a posted 4 is stored as 5, the same as
        // the default for an absent element.
        p.byCompression = (uint8_t)(value + 1);
    }
    return Refusal::None;
}

// Threshold
Refusal check_threshold(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__Threshold) {
        int value = *s.scan__Threshold & 0xFF;
        if (!in_range(caps.scan__ThresholdSupport, value)) {
            std::printf("%s:%d:Threshold error,%d is not in range !\n", "parse_HalftoneThreshod", __LINE__, value);
            return Refusal::Threshold;
        }
        p.byHalftoneThreshold = (uint8_t)value;
    }
    return Refusal::None;
}

// ColorSensitivity
Refusal check_color_sensitivity(CheckRun &r)
{
    const scan__ScanSettingsType &s = r.settings;
    const scan__ScannerCapabilitiesType &caps = r.caps;
    ScanParam &p = r.param;
    if (s.scan__ColorSensitivity) {
        // Works as in check_blank_page_sensitivity: r now names the range, a value outside it
        // refuses the request, and a step of -1 keeps the sensitivity of the initial record.
        const scan__RangeAndStepOfIntType *r = caps.scan__ColorSensitivitySupport;
        if (!in_range(r, *s.scan__ColorSensitivity)) {
            std::printf("%s:%d:ColorSensitivityValue error,%d is not in range !\n", here, __LINE__,
                        *s.scan__ColorSensitivity);
            return Refusal::ColorSensitivity;
        }
        int step = sensitivity_step(r->scan__Max, *s.scan__ColorSensitivity);
        if (step >= 0)
            p.byColorDetectSensitivity = (uint8_t)step;
    }
    return Refusal::None;
}

// The checks in their order; the first refusal ends the run.
Refusal (*const checks[])(CheckRun &) = {
    check_input_source,
    check_duplex,
    check_intent,
    check_resolution,
    check_overscan,
    check_scan_regions,
    check_document_format_ext,
    check_content_type,
    check_color_mode,
    check_black_background,
    check_ccd_channel,
    check_multipick_detection,
    check_multipick_detection_action,
    check_multipick_exclusion_length,
    check_number_of_pages,
    check_auto_crop,
    check_carrier_sheet,
    check_auto_exposure,
    check_blank_page_detection,
    check_blank_page_sensitivity,
    check_blank_page_detection_and_removal,
    check_auto_color_detection_mode,
    check_compression_factor,
    check_threshold,
    check_color_sensitivity,
};

}  // namespace

namespace kez::escl {

// Runs the element checks in their order; the first refusal ends the run. With correcting set
// (ScanBufferInfo) the input source, duplex and page count are applied without refusing.
Refusal run_checks(const scan__ScanSettingsType &s, const scan__ScannerCapabilitiesType &caps, ScanParam &p,
                   RunValues &v, bool correcting, bool check_source)
{
    // The run refers to the caller's record and values, so nothing has to be copied back. Source
    // and profile start as null for check_duplex to fill in.
    CheckRun run{s, caps, p, v, correcting, check_source};
    for (auto check : checks) {
        const Refusal refusal = check(run);
        // What the earlier checks wrote to p and v stays, so after a refusal a caller finds them
        // partly filled.
        if (refusal != Refusal::None)
            return refusal;
    }
    return Refusal::None;
}

// ---- resolution scaling and the long-page limits --------------------------------------------------

// Scales the 300-dpi window (and the ignore area and overscan lines) to the scan resolution;
// 0, or -1 when the page is too long for the resolution.
int check_long_page_limits(ScanParam &p, std::uint32_t &ignore_extent, int single_page_mode)
{
    // Brings the ignore area to the 300-dpi scale of the window, so that the same ratio below fits
    // both. A value of 0 stays 0 and means no area.
    if (ignore_extent)
        ignore_extent *= 300;
    p.dwPageLimit = (uint32_t)single_page_mode;
    // Overscan ignores the posted position and width: the window starts at the origin and is 2550
    // wide, which is 8.5 inches at 300 dpi, while its length stays. This must come before the
    // scaling, which makes 5100 of it at 600 dpi, and after the checks, whose page analysis bits
    // it removes.
    if (p.byMiscOptions & KEZ_MISC_OVERSCAN) {
        std::printf("~~~~ Overscan detect~~~~~~\n");
        p.ScanWindow.xPos = p.ScanWindow.yPos = 0;
        p.ScanWindow.xExtent = 2550;
        p.dwPipelineTestBits &= ~page_analysis_test_bits;
        p.dwImageProcess &= ~page_analysis_bits;
    }
    struct Scale {
        int dpi, mul, div;
        uint32_t max_y;
        const char *message;
    };
    // Each row holds the ratio of its resolution to 300, such as 4/3 for 400. The length limit is
    // in 300-dpi lines, so 10200 is 34 inches and 4200 is 14; 0 means no limit. 300 has no row
    // because its window needs no scaling, and any other resolution without a row is left unscaled
    // too.
    static const Scale scales[] = {
        {75, 1, 4, 0, nullptr},
        {100, 1, 3, 0, nullptr},
        {150, 1, 2, 0, nullptr},
        {200, 2, 3, 0, nullptr},
        {240, 4, 5, 0, nullptr},
        {400, 4, 3, 10200, "~~~~ extra Long page not support 400DPI~~~~~~"},
        {500, 5, 3, 10200, "~~~~extra Long page not support 500DPI~~~~~~"},
        {600, 2, 1, 10200, "~~~~extra Long page not support 600DPI~~~~~~"},
        {1200, 4, 1, 4200, "~~~~ Long page not support 1200DPI~~~~~~"},
    };
    for (const Scale &sc : scales) {
        // The X resolution alone picks the row, and its ratio is applied to both directions.
        if (sc.dpi != p.wXresolution)
            continue;
        // The limit has to be tested before the window is scaled, because both are still in
        // 300-dpi lines. At 600 dpi a length of 10200 passes and becomes 20400, while 10201 is
        // refused. The result -1 makes the start answer 409.
        if (sc.max_y && p.ScanWindow.yExtent > sc.max_y) {
            std::printf("%s\n", sc.message);
            return -1;
        }
        // The product is formed in 64 bits so that a large extent cannot wrap before the division.
        // The division truncates: 2550 at 75 dpi becomes 637.
        auto scale = [&](uint32_t value) { return (uint32_t)((uint64_t)value * sc.mul / sc.div); };
        p.ScanWindow.xPos = scale(p.ScanWindow.xPos);
        p.ScanWindow.yPos = scale(p.ScanWindow.yPos);
        p.ScanWindow.xExtent = scale(p.ScanWindow.xExtent);
        p.ScanWindow.yExtent = scale(p.ScanWindow.yExtent);
        ignore_extent = scale(ignore_extent);
        uint32_t lines = scale(p.byOverScanLines);
        // The record holds the lines in one byte. From 400 dpi on the ratio is above 1 and the
        // result may not fit: 200 lines become 266 and are held at 255. The lower rows shrink the
        // value, so they need no cap.
        p.byOverScanLines = (uint8_t)(sc.dpi >= 400 && lines > 255 ? 255 : lines);
        break;
    }
    // Taken from the window after the overscan and scaling steps, replacing the 300-dpi sizes of
    // check_scan_regions. The start code later reads the paper height from here.
    p.dwPaperWidth = p.dwWidthPixels = p.ScanWindow.xExtent;
    p.dwPaperHeight = p.dwRealLineNum = p.ScanWindow.yExtent;
    p.dwPipelineTestBits |= ImagePipelineTest_DUAL_BOTTOM_FIRST_EN;
    p.bySharpSmooth = 1;
    p.dwImageProcess |= 0x804A;
    // One-bit lines round up to whole bytes: 637 pixels need (637 + 7) / 8 = 80. Gray and colour
    // pixels fill whole bytes, so 2550 pixels at 24 bits give 7650. Any other output type keeps
    // the record's value.
    if (p.byOutDataType == 1)
        p.dwWidthBytes = (p.byOutPixelBits * p.dwWidthPixels + 7) / 8;
    else if (p.byOutDataType == 2 || p.byOutDataType == 3)
        p.dwWidthBytes = (p.byOutPixelBits * p.dwWidthPixels) / 8;
    return 0;
}

}  // namespace kez::escl

namespace {


// ---- tone settings and gamma tables --------------------------------------------------------------

// Builds the three channel tables from the tone-map properties.
void build_tables_from_tonemap()
{
    // The tone map is computed at 65536 entries per channel into buffers on the heap, then
    // converted into the shared tables. The caller holds escl_parse_mutex, under which
    // take_parse_results copies those tables.
    std::vector<uint16_t> r(65536), g(65536), b(65536);
    // On failure the shared tables keep their earlier contents, since nothing has been converted
    // yet.
    if (kez::c_GetContoneTonemap(r.data(), g.data(), b.data(), 65536, 2, 65535) != 0)
        return;
    kez::TransferGamma2Pellam(r.data(), pGammaPellam_R, 65536);
    kez::TransferGamma2Pellam(g.data(), pGammaPellam_G, 65536);
    kez::TransferGamma2Pellam(b.data(), pGammaPellam_B, 65536);
    for (int i = 0; i < 255; ++i)
        std::printf("0x%4x   0x%4x\n", i, pGammaPellam_R[i]);
}

// One curve serves all three channels. The sizes are those of the destinations, so the table
// passed in must hold at least as many entries.
void copy_tables(const uint16_t *table)
{
    std::memcpy(pGammaPellam_R, table, sizeof pGammaPellam_R);
    std::memcpy(pGammaPellam_G, table, sizeof pGammaPellam_G);
    std::memcpy(pGammaPellam_B, table, sizeof pGammaPellam_B);
}

// Applies the posted tone settings to gamma; builds the tables when one of them changed. A
// filed job read back at the panel (reserve) sets all five properties and always computes the
// tables, never a built-in one.
void apply_tone_settings(const scan__ScanSettingsType &s, GammaStr &gamma, bool reserve = false)
{
    // Cleared first because the flag outlives a request. If it stays 0, take_parse_results reports
    // no tables and write_options_and_tables sends none.
    GammaTableSettingValue = 0;
    for (int id : {kez::TM_HIGHLIGHT, kez::TM_SHADOW, kez::TM_BRIGHTNESS, kez::TM_CONTRAST, kez::TM_GAMMA}) {
        int value = 0;
        kez::c_GetPropLong(id, &value);
    }
    // Two references are needed: the defaults fill in what was not posted, and the incoming values
    // decide whether a posted one is a change. For a new scan the incoming values are the initial
    // ones after escl_read_ext_param.
    const GammaStr defaults = kez::escl_initial_gammastr();
    const GammaStr current = gamma;
    int changes = 0;
    struct Tone {
        const int *given;
        uint16_t GammaStr::*field;
        const char *name;
    };
    // Each row ties a posted value, null when absent, to its field in the record, so one loop
    // handles all five.
    const Tone tones[] = {
        {s.scan__Brightness, &GammaStr::byBrightness, "byBrightness"},
        {s.scan__Contrast, &GammaStr::byContrast, "byContrast"},
        {s.scan__Gamma, &GammaStr::wGamma, "wGamma"},
        {s.scan__Highlight, &GammaStr::wHighlight, "wHighlight"},
        {s.scan__Shadow, &GammaStr::wShadow, "wShadow"},
    };
    for (const Tone &t : tones) {
        if (t.given) {
            uint16_t value = (uint16_t)*t.given;
            // Only a posted value that differs from the incoming one counts. With wGamma at 180,
            // posting 180 is no change and posting 158 is one; falling back to a default is never
            // counted.
            if (value != current.*t.field)
                ++changes;
            gamma.*t.field = value;
        } else {
            std::printf("%s %s=%d\n", reserve ? "RJ use default" : "Use default", t.name, defaults.*t.field);
            gamma.*t.field = defaults.*t.field;
        }
    }
    // The fields of gamma are already updated at this point; just the building of the tables is
    // skipped.
    if (!changes)
        return;
    if (reserve) {
        kez::c_SetPropLong(kez::TM_SHADOW, gamma.wShadow);
        kez::c_SetPropLong(kez::TM_HIGHLIGHT, gamma.wHighlight);
        kez::c_SetPropLong(kez::TM_GAMMA, gamma.wGamma);
        kez::c_SetPropLong(kez::TM_CONTRAST, gamma.byContrast);
        kez::c_SetPropLong(kez::TM_BRIGHTNESS, gamma.byBrightness);
        build_tables_from_tonemap();
        GammaTableSettingValue = 1;
        return;
    }
    // The arguments come in the order gamma, brightness, contrast, highlight, shadow. The order of
    // the tone rows above is different, so take care when adding a set.
    auto is = [&](int g, int br, int c, int h, int sh) {
        return gamma.wGamma == g && gamma.byBrightness == br && gamma.byContrast == c && gamma.wHighlight == h &&
               gamma.wShadow == sh;
    };
    // A ready-made table is used when all five values match; one different value leads to the
    // computed tables. The second set equals the Normal values that the capabilities patch writes,
    // so a client that posts the advertised values gets the built-in curve.
    if (is(158, 1003, 1003, 1764, 39)) {
        copy_tables(kez::GammaTableData_ZQ_Scan_Tone);
        std::printf("\n\n ~~USE ZQ Scan Default Gamma Table~~ \n");
    } else if (is(180, 996, 996, 1482, 101)) {
        copy_tables(kez::GammaTableData_Level_5_Tone);
        std::printf("\n\n ~~USE FW Default Gamma Table~~ \n");
    } else {
        std::printf("~~!!~~~ GammaStr.wGamma       = %d \n", gamma.wGamma);
        std::printf("~~!!~~~ GammaStr.byBrightness = %d \n", gamma.byBrightness);
        std::printf("~~!!~~~ GammaStr.byContrast   = %d \n", gamma.byContrast);
        std::printf("~~!!~~~ GammaStr.wHighlight   = %d \n", gamma.wHighlight);
        std::printf("~~!!~~~ GammaStr.wShadow      = %d \n", gamma.wShadow);
        // Only posted tones are stored as properties; the others keep what the tone map already
        // holds. The tables are built from the properties, so these calls must come before
        // build_tables_from_tonemap.
        if (s.scan__Shadow)
            kez::c_SetPropLong(kez::TM_SHADOW, gamma.wShadow);
        if (s.scan__Highlight)
            kez::c_SetPropLong(kez::TM_HIGHLIGHT, gamma.wHighlight);
        if (s.scan__Gamma)
            kez::c_SetPropLong(kez::TM_GAMMA, gamma.wGamma);
        if (s.scan__Contrast)
            kez::c_SetPropLong(kez::TM_CONTRAST, gamma.byContrast);
        if (s.scan__Brightness)
            kez::c_SetPropLong(kez::TM_BRIGHTNESS, gamma.byBrightness);
        build_tables_from_tonemap();
    }
    // Tells take_parse_results that the shared tables are meant for this scan.
    GammaTableSettingValue = 1;
}

// ---- reading the documents ------------------------------------------------------------------------

// Serves a body held in memory to the runtime.
struct BodySource {
    // The text is borrowed from the caller of read_settings and is set for the length of that
    // call.
    const char *text;
    size_t length;
    size_t offset;
};

// One source per thread, because the receive callback gets no pointer to it. Requests are read
// before the start lock is taken, so two threads may be reading their bodies at the same time.
thread_local BodySource escl_body{nullptr, 0, 0};

size_t escl_buffer_recv(struct soap *, char *destination, size_t size)
{
    // A result of 0 tells the runtime that the input has ended, both when the body is used up and
    // when none is set.
    if (!escl_body.text || escl_body.offset >= escl_body.length)
        return 0;
    size_t n = std::min(size, escl_body.length - escl_body.offset);
    std::memcpy(destination, escl_body.text + escl_body.offset, n);
    escl_body.offset += n;
    return n;
}

}  // namespace

namespace kez::escl {

// Reads the body as ScanSettings into s; the runtime's error (0 when read).
int read_settings(struct soap *soap, const char *body, int length, scan__ScanSettingsType &s)
{
    // A negative length is taken as an empty body, as the cast would otherwise turn it into a huge
    // size.
    escl_body = {body, length > 0 ? (size_t)length : 0, 0};
    // The callback must be in place before soap_begin_recv, which already asks for the first
    // bytes.
    soap->frecv = escl_buffer_recv;
    // The defaults set the optional elements to null. The checks depend on that to tell an absent
    // element from a posted one.
    soap_default_scan__ScanSettingsType(soap, &s);
    int err = soap_begin_recv(soap);
    if (!err && soap_get_scan__ScanSettingsType(soap, &s, nullptr, nullptr))
        soap_end_recv(soap);
    // The error is taken from the context at the end, because a failed read of the document or of
    // its closing part is recorded there and not in the local variable.
    err = soap->error;
    // Forgets the caller's buffer, so that a later receive on this thread cannot read memory that
    // is no longer valid.
    escl_body = {nullptr, 0, 0};
    return err;
}


// Reads the capabilities file into caps; a partial read keeps what was read.
int read_capabilities(struct soap *soap, scan__ScannerCapabilitiesType &caps)
{
    soap_default_scan__ScannerCapabilitiesType(soap, &caps);
    int fd = open(capabilities_path().c_str(), O_RDONLY | O_CLOEXEC);
    // The caps already hold their defaults here, so a caller that goes on finds every optional
    // capability absent.
    if (fd < 0)
        return SOAP_EOF;
    soap->recvfd = fd;
    if (soap_begin_recv(soap) == SOAP_OK && soap_get_scan__ScannerCapabilitiesType(soap, &caps, nullptr, nullptr))
        soap_end_recv(soap);
    int err = soap->error;
    // The descriptor is closed next, so the context must not keep its number: another file could
    // be given the same one.
    soap->recvfd = 0;
    close(fd);
    return err;
}

// The body is kept as a pointer and not copied, so it must outlive this object: the stored-job
// path reads it again through body(). The parsed settings point into memory of the context, which
// therefore lives as long as they do.
SettingsRead::SettingsRead(const char *body, int length)
    : body_(body), length_(length), ctx_(std::make_unique<BindingContext>(MODE_UTF8_IGNORENS))
{
    // Without a context nothing is read. parse_settings tests context() for this before it looks
    // at the settings.
    if (*ctx_)
        error_ = read_settings(ctx_->get(), body, length, settings_);
}

}  // namespace kez::escl

namespace {


// The capabilities are prepared once per boot before the first parse.
void prepare_capabilities(bool create_marker = true)
{
    std::string marker = kez::path("/tmp/escl_cap_OK");
    // A marker that exists ends the work here; otherwise the capabilities are patched before they
    // are read for the checks.
    if (access(marker.c_str(), R_OK) == 0)
        return;
    std::printf("Init eSCL scan capa....\n");
    // With null outputs the call patches the file and returns before it copies a document.
    eSCL_GetScanCapa2(nullptr, nullptr, ESCL_LINK_HTTP);
    // The panel's parse leaves no marker, so the next parse of a posted request still does the
    // preparation and records it.
    if (!create_marker)
        return;
    // A marker made meanwhile by another thread or process is no error. If it cannot be created,
    // the next parse simply prepares again.
    int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        close(fd);
}

// The whole record, field by field (the panel's programming shows what it sends).
void print_scanparam(const ScanParam &p)
{
    std::printf("==============Scan Parameter==================\n");
    // The values are widened to long so that one format prints bytes, words and double words
    // alike.
    const struct {
        const char *name;
        long value;
    } fields[] = {
        {"dwADF", long(p.dwADF)}, {"byInDataType", p.byInDataType}, {"byOutDataType", p.byOutDataType},
        {"byInPixelBits", p.byInPixelBits}, {"byOutPixelBits", p.byOutPixelBits},
        {"dwWidthPixels", long(p.dwWidthPixels)}, {"dwWidthBytes", long(p.dwWidthBytes)},
        {"wXresolution", p.wXresolution}, {"wYresolution", p.wYresolution}, {"xPos", long(p.ScanWindow.xPos)},
        {"yPos", long(p.ScanWindow.yPos)}, {"xExtent", long(p.ScanWindow.xExtent)},
        {"yExtent", long(p.ScanWindow.yExtent)}, {"dwPaperWidth", long(p.dwPaperWidth)},
        {"dwPaperHeight", long(p.dwPaperHeight)}, {"wXScaleRatio", p.wXScaleRatio}, {"wYScaleRatio", p.wYScaleRatio},
        {"byRotateMode_Bottom", p.byRotateMode_Bottom}, {"byRotateMode_Top", p.byRotateMode_Top},
        {"byChannelDropOut", p.byChannelDropOut}, {"byCompression", p.byCompression}, {"byMPSMode", p.byMPSMode},
        {"wImageOutputMode", p.wImageOutputMode}, {"dwImageProcess", long(p.dwImageProcess)},
        {"byOverScanLines", p.byOverScanLines}, {"byContrastBrightness", p.byContrastBrightness},
        {"byHalftoneThreshold", p.byHalftoneThreshold}, {"byThresholdRandomRange", p.byThresholdRandomRange},
        {"byHalftoneDitherPattern", p.byHalftoneDitherPattern}, {"bySpecialMode", p.bySpecialMode},
        {"byMiscOptions", p.byMiscOptions}, {"byPDFType", p.byPDFType}, {"bySharpSmooth", p.bySharpSmooth},
        {"dwRealLineNum", long(p.dwRealLineNum)}, {"dwPipelineTestBits", long(p.dwPipelineTestBits)},
        {"byBlankPageSensitivity", p.byBlankPageSensitivity},
        {"byColorDetectSensitivity", p.byColorDetectSensitivity},
        {"byAutoColorDetectionMode", p.byAutoColorDetectionMode}, {"byTIFType", p.byTIFType},
        {"dwPageLimit", long(p.dwPageLimit)},
    };
    for (const auto &f : fields)
        std::printf("%-20s=%ld\n", f.name, f.value);
    for (int i = 0; i < 6; ++i)
        std::printf("dwReserved[%d] = %d\n", i, int(p.dwReserved[i]));
}

// The settings parse. A filed job read back at the panel (reserve) has no image-quality file,
// no source byte and no stored-job part (the filed request is the job itself, so a full list
// must not refuse it), does not refuse its input source and always computes its tone tables.
// The caller holds escl_parse_mutex.
int parse_settings(const SettingsRead &read, ScanParam *param, GammaStr *gamma, MultipickExclusionBlock *block,
                   int newest_job_id, int source, bool reserve)
{
    // The record starts from its initial values on each parse, so nothing of an earlier request
    // remains in fields that the settings do not mention. The two globals after it are cleared for
    // the same reason.
    do_fill_scanparam(param);
    escl_scan_pdf = 0;
    Multipick_dwIgnoreAreaExtent = 0;
    // Must come before read_capabilities, which reads the file that this step patches.
    prepare_capabilities(!reserve);

    // The capabilities have a context of their own. Their lists and strings live in it, so it has
    // to stay alive until the checks are done.
    BindingContext caps_ctx(MODE_UTF8_LENIENT);
    if (!read.context() || !caps_ctx)
        return -1;
    const scan__ScanSettingsType &s = read.settings();
    const int err = read.error();
    std::printf("soap_read_scan__ScanSettingsType error=%d\n", err);
    scan__ScannerCapabilitiesType caps;
    // A failure is only logged. Capabilities that were not read stay absent, and the checks then
    // refuse the elements that depend on them.
    int caps_err = read_capabilities(caps_ctx.get(), caps);
    std::printf("soap_read_scan__ScannerCapabilitiesType error=%d\n", caps_err);
    // A body that does not read completely is refused, never used as far as it was read.
    if (err != SOAP_OK) {
        if (reserve)
            std::printf("!!!!!!!!!!!!!!!!!!!!!!!!!error = %d!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! \n", err);
        return -1;
    }

    AUTO_THRESHOLD_flg = 0;
    scan_withRJ = 0;
    IqFile iq{};
    // The image-quality file replaces posted tones, sharpening and compression further down.
    // take_parse_results uses the flag to decide on the colour matrix.
    IQ_Test = !reserve && read_iq_file(iq) ? 1 : 0;
    if (IQ_Test) {
        // Swaps rows and columns of the 3 by 3 matrix: entry 1 is taken from entry 3 of the file,
        // entry 5 from entry 7, and the diagonal stays.
        static const int order[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
        for (int i = 0; i < 9; ++i)
            dbColorMatrixParam[i] = (int16_t)iq.matrix[order[i]];
    }
    // Records whether the request came from the network side (1) or from USB (0).
    if (!reserve)
        param->byReserved96 = source != ESCL_SOURCE_USB ? 1 : 0;

    if (s.scan__StoredJobRequest && !reserve) {
        // The full list is tested before anything is filed, and the resulting -1 becomes a 409 in
        // the start code.
        if (reserve_job_list_full() < 0) {
            std::printf("Return 409 since RJ list is full!\n");
            return -1;
        }
        scan_withRJ = 1;
        // A stored-job element with neither name nor PIN files nothing: the request goes on as a
        // direct scan, with scan_withRJ set.
        if (s.scan__StoredJobRequest->scan__JobName || s.scan__StoredJobRequest->scan__PIN) {
            if (!caps.scan__StoredJobRequestSupport)
                return -1;
            // The posted body itself is filed, without running the element checks; they run when
            // the job is read back at the panel. A result of 200 tells start_scan_locked that the
            // job is stored and that no scan is to be started.
            return file_reserve_job(read.body(), read.length(), newest_job_id);
        }
    }

    *block = MultipickExclusionBlock{};
    RunValues v;
    Refusal refusal = run_checks(s, caps, *param, v, false, !reserve);
    // The run values go to the globals before the refusal is tested, so they describe this request
    // even when it is refused.
    escl_scan_pdf = v.pdf;
    SinglePageMode = v.single_page_mode;
    Multipick_dwIgnoreAreaExtent = v.ignore_extent;
    AUTO_THRESHOLD_flg = v.auto_threshold;
    // The extent is filled in at the end, once it has been scaled.
    if (v.exclusion) {
        block->dwMode = 2;
        block->dwReserved1 = 0;
    }
    // A negative index means there is no known colour mode to go by, and the image file type is
    // left as it is.
    if (v.color_index >= 0)
        set_image_file_typebyeSCL(v.color_index);
    if (refusal != Refusal::None)
        return -1;

    apply_tone_settings(s, *gamma, reserve);
    // Runs after the posted tones so that the values of the file win. The tables are rebuilt even
    // if no tone was posted, hence the flag is set here as well.
    if (IQ_Test) {
        kez::c_SetPropLong(kez::TM_SHADOW, iq.shadow);
        kez::c_SetPropLong(kez::TM_HIGHLIGHT, iq.highlight);
        kez::c_SetPropLong(kez::TM_GAMMA, iq.gamma);
        kez::c_SetPropLong(kez::TM_CONTRAST, iq.contrast);
        kez::c_SetPropLong(kez::TM_BRIGHTNESS, iq.brightness);
        gamma->wShadow = (uint16_t)iq.shadow, gamma->wHighlight = (uint16_t)iq.highlight;
        gamma->wGamma = (uint16_t)iq.gamma, gamma->byContrast = (uint16_t)iq.contrast;
        gamma->byBrightness = (uint16_t)iq.brightness;
        GammaTableSettingValue = 1;
        build_tables_from_tonemap();
    }

    // The extent is passed by reference and comes back at the scan resolution. It is written back
    // even when the page turns out to be too long.
    std::uint32_t ignore = Multipick_dwIgnoreAreaExtent;
    int result = check_long_page_limits(*param, ignore, SinglePageMode);
    Multipick_dwIgnoreAreaExtent = ignore;
    if (IQ_Test) {
        // Has to follow check_long_page_limits, which sets bySharpSmooth to 1 for every scan it
        // accepts and would undo a 0 from the file.
        param->bySharpSmooth = iq.sharpen ? 1 : 0;
        param->byCompression = (uint8_t)iq.compression;
    }
    // write_options_and_tables looks at this field to decide whether the block is sent, so it must
    // hold the scaled value.
    block->dwIgnoreAreaExtent = Multipick_dwIgnoreAreaExtent;
    if (reserve)
        print_scanparam(*param);
    // Either 0 or the -1 of a page that is too long for its resolution.
    return result;
}

}  // namespace

namespace kez::escl {

int parse_scan_settings(const SettingsRead &read, ScanParam *param, GammaStr *gamma, MultipickExclusionBlock *block,
                        int newest_job_id, int source)
{
    if (!read.body() || !param || !gamma || !block)
        return -1;
    // The parse leaves part of its results in globals, so two parses may not overlap. The mutex is
    // not recursive: a caller that already holds it must use parse_settings directly, and
    // take_parse_results may be called only after this returns.
    std::lock_guard<std::mutex> guard(escl_parse_mutex);
    std::printf("gsoap mode:%s\n", "eSCL_ParseScanParam");
    return parse_settings(read, param, gamma, block, newest_job_id, source, false);
}

}  // namespace kez::escl

extern "C" {

void do_fill_scanparam(ScanParam *param)
{
    if (param)
        *param = kez::escl_initial_scanparam();
}

int set_image_file_typebyeSCL(int index)
{
    // Index 0 is BlackAndWhite1 in color_modes, the one mode with a file type of its own.
    image_file_type = index == 0 ? 3 : 0;
    return image_file_type;
}

int eSCL_ParseScanParam(const char *body, int length, ScanParam *param, GammaStr *gamma,
                        MultipickExclusionBlock *block, int newest_job_id, int source)
{
    if (!body || !param || !gamma || !block)
        return -1;
    // The body is read before the mutex is taken, so a long document does not hold up another
    // parse.
    const SettingsRead read(body, length);
    return parse_scan_settings(read, param, gamma, block, newest_job_id, source);
}

// The first parameter is not used: the settings come from the job filed under job_id. Results are
// delivered as in eSCL_ParseScanParam, partly in the arguments and partly in the globals.
int eSCL_ParseScanParam_forReserveJobSet(const char *, ScanParam *param, GammaStr *gamma,
                                         MultipickExclusionBlock *block, int job_id)
{
    if (!param || !gamma || !block)
        return -1;
    std::lock_guard<std::mutex> guard(escl_parse_mutex);
    std::printf("gsoap mode:%s\n", __func__);
    const std::string file = reserve_job_file(job_id);
    std::printf("!!!! JobName_str = %s \n", file.c_str());
    // The text must stay in this local string until the parse is over, because the reader below
    // keeps a pointer into it.
    const std::string settings = reserve_job_settings(job_id);
    if (settings.empty()) {
        // An unreadable job still leaves a fully initialised record behind, as a failed parse does
        // after its own first step.
        do_fill_scanparam(param);
        std::printf("!!!!!!!!!!!!!!!!!!!!!!!!!error = %d!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! \n", SOAP_EOF);
        return -1;
    }
    const SettingsRead read(settings.c_str(), int(settings.size()));
    // The id and the source are placeholders: with reserve set, the parse skips both the
    // stored-job part and the source byte that would use them.
    return parse_settings(read, param, gamma, block, 0, ESCL_SOURCE_NETWORK, true);
}

}  // extern "C"
