// ScanBufferInfo: a posted ScanSettings is corrected element by element until the checks accept
// it, and answered with the corrected settings and the image size they give.
#include <cstdio>
#include <string>
#include <vector>

#include "davuparser.h"
#include "document_file.hpp"
#include "escl_codes.hpp"
#include "settings_checks.hpp"

using namespace kez::davu;
using namespace kez::escl;

namespace {

// Fills the elements the echoed settings lack; present elements are kept.
void ModifyScanSetting(struct soap *soap, scan__ScanSettingsType &s, const ScanParam &p)
{
    // This runs after the checks have accepted the settings, so nothing added here is checked
    // again. It also refills elements that leave_out dropped: a resolution left out comes back as
    // the one in p.
    if (!s.scan__DocumentFormatExt)
        s.scan__DocumentFormatExt = soap_strdup(soap, "image/jpeg");
    if (!s.pwg__InputSource) {
        s.pwg__InputSource = soap_new__pwg__InputSource(soap);
        if (s.pwg__InputSource)
            s.pwg__InputSource->__item = soap_strdup(soap, p.dwADF == KEZ_ADF_FLATBED ? "Platen" : "Feeder");
    }
    if (!s.scan__XResolution)
        s.scan__XResolution = soap_strdup(soap, std::to_string(p.wXresolution).c_str());
    if (!s.scan__YResolution)
        s.scan__YResolution = soap_strdup(soap, std::to_string(p.wYresolution).c_str());
    // Output type 1 gives BlackAndWhite1, 2 gives Grayscale8 and every other value falls through
    // to RGB24.
    if (!s.scan__ColorMode)
        s.scan__ColorMode = soap_strdup(soap, p.byOutDataType == 1 ? "BlackAndWhite1"
                                              : p.byOutDataType == 2 ? "Grayscale8" : "RGB24");
    if (!s.scan__ColorSpace) {
        s.scan__ColorSpace = soap_new_scan__ColorSpaceDefaultType(soap);
        if (s.scan__ColorSpace)
            s.scan__ColorSpace->__item = soap_strdup(soap, "YCC");
    }
    // For a flatbed scan neither element is added, but one that was posted stays in the answer.
    if (p.dwADF != KEZ_ADF_FLATBED) {
        // The assignment inside the condition stores the new pointer and tests it at once, so a
        // failed allocation leaves the element absent and writes nothing.
        if (!s.scan__Duplex && (s.scan__Duplex = (int *)soap_malloc(soap, sizeof(int))))
            *s.scan__Duplex = p.dwADF == KEZ_ADF_DUPLEX;
        if (!s.scan__MultipickDetection && (s.scan__MultipickDetection = (int *)soap_malloc(soap, sizeof(int))))
            *s.scan__MultipickDetection = (p.byMiscOptions & KEZ_MISC_MULTIFEED_REPORT) != 0;
    }
}

// Optional numbers are pointers in these records, with null meaning absent. The memory belongs to
// the soap context and is not freed singly; when none can be had, the null result makes the
// element absent.
int *arena_int(struct soap *soap, int value)
{
    int *p = (int *)soap_malloc(soap, sizeof(int));
    if (p)
        *p = value;
    return p;
}

// Corrects the element a check refused; false when the element has no correction of its own (it
// is then left out).
bool correct(struct soap *soap, scan__ScanSettingsType &s, Refusal r)
{
    switch (r) {
    case Refusal::Intent:
        s.scan__Intent = arena_int(soap, INTENT_DOCUMENT);
        return true;
    case Refusal::Resolution:
        // The refusal does not tell which axis was at fault, so both are replaced and end up as a
        // matching pair.
        s.scan__XResolution = soap_strdup(soap, "300");
        s.scan__YResolution = soap_strdup(soap, "300");
        return true;
    case Refusal::ScanRegions: {
        // Only the first region is changed, in place; further regions and the other members of
        // this one stay as posted.
        pwg__ContentRegionType &region = s.pwg__ScanRegions->pwg__ScanRegion[0];
        region.pwg__Height = 3510;
        region.pwg__Width = 2550;
        region.pwg__XOffset = arena_int(soap, 0);
        region.pwg__YOffset = arena_int(soap, 0);
        return true;
    }
    case Refusal::DocumentFormatExt:
        s.scan__DocumentFormatExt = soap_strdup(soap, "image/jpeg");
        return true;
    case Refusal::ContentType:
        // The record itself is kept and only its text replaced, unlike the plain elements, whose
        // pointer is exchanged.
        s.pwg__ContentType->__item = soap_strdup(soap, "Text");
        return true;
    case Refusal::ColorMode:
        s.scan__ColorMode = soap_strdup(soap, "RGB24");
        return true;
    case Refusal::CcdChannel:
        s.scan__CcdChannel->__item = soap_strdup(soap, "GrayCcdEmulated");
        return true;
    case Refusal::MultipickDetection:
        s.scan__MultipickDetection = arena_int(soap, 0);
        return true;
    case Refusal::AutoCrop:
        s.scan__AutoCrop = arena_int(soap, 0);
        return true;
    case Refusal::AutoExposure:
        s.scan__AutoExposure = arena_int(soap, 0);
        return true;
    case Refusal::BlankPageDetectionAndRemoval:
        s.scan__BlankPageDetectionAndRemoval = arena_int(soap, 0);
        return true;
    case Refusal::CompressionFactor:
        s.scan__CompressionFactor = arena_int(soap, 5);
        return true;
    case Refusal::Threshold:
        s.scan__Threshold = arena_int(soap, 128);
        return true;
    default:
        // Overscan, CarrierSheet and BlankPageSensitivity, for example, end here; the caller then
        // leaves them out in the same pass.
        return false;
    }
}

// Leaves out an element whose correction is itself refused, or that has none.
void leave_out(scan__ScanSettingsType &s, Refusal r)
{
    switch (r) {
    case Refusal::Intent: s.scan__Intent = nullptr; break;
    // Both axes go together, as in correct. Clearing the pointers frees nothing, since the strings
    // belong to the soap context.
    case Refusal::Resolution: s.scan__XResolution = s.scan__YResolution = nullptr; break;
    case Refusal::Overscan: s.scan__Overscan = nullptr; break;
    case Refusal::ScanRegions: s.pwg__ScanRegions = nullptr; break;
    case Refusal::DocumentFormatExt: s.scan__DocumentFormatExt = nullptr; break;
    case Refusal::ContentType: s.pwg__ContentType = nullptr; break;
    case Refusal::ColorMode: s.scan__ColorMode = nullptr; break;
    case Refusal::CcdChannel: s.scan__CcdChannel = nullptr; break;
    case Refusal::MultipickDetection: s.scan__MultipickDetection = nullptr; break;
    case Refusal::MultipickDetectionAction: s.scan__MultipickDetectionAction = nullptr; break;
    case Refusal::AutoCrop: s.scan__AutoCrop = nullptr; break;
    case Refusal::CarrierSheet: s.scan__CarrierSheet = nullptr; break;
    case Refusal::AutoExposure: s.scan__AutoExposure = nullptr; break;
    case Refusal::BlankPageDetection: s.scan__BlankPageDetection = nullptr; break;
    case Refusal::BlankPageSensitivity: s.scan__BlankPageSensitivity = nullptr; break;
    case Refusal::BlankPageDetectionAndRemoval: s.scan__BlankPageDetectionAndRemoval = nullptr; break;
    case Refusal::AutoColorDetectionMode: s.scan__AutoColorDetectionMode_ = nullptr; break;
    case Refusal::CompressionFactor: s.scan__CompressionFactor = nullptr; break;
    case Refusal::Threshold: s.scan__Threshold = nullptr; break;
    case Refusal::ColorSensitivity: s.scan__ColorSensitivity = nullptr; break;
    // A refusal without a case changes nothing, so it would return on the next pass until the pass
    // limit ends the parse.
    default: break;
    }
}

// The correcting parse behind ScanBufferInfo: 0 with info filled, or -1.
int ParseBufferScanSetting(struct soap *soap, const char *body, int length, scan__ScanBufferInfo &info)
{
    // The settings are allocated in the caller's context because info keeps pointing to them after
    // this function returns. Every failure returns before info is touched.
    auto *s = soap_new_scan__ScanSettingsType(soap);
    if (!s || read_settings(soap, body, length, *s) != SOAP_OK)
        return -1;
    BindingContext caps_ctx(MODE_UTF8_LENIENT);
    scan__ScannerCapabilitiesType caps;
    read_capabilities(caps_ctx.get(), caps);

    ScanParam p{};
    RunValues v;
    std::vector<Refusal> corrected;
    // Each pass runs the checks anew and handles the one refusal they report, so a correction that
    // upsets another element is caught by a later pass.
    for (int pass = 0;; ++pass) {
        do_fill_scanparam(&p);
        // Fresh run values keep what a refused pass had set from reaching the next one.
        v = RunValues{};
        Refusal r = run_checks(*s, caps, p, v, true);
        if (r == Refusal::None)
            break;
        // Ends a run of refusals that does not settle: passes 0 to 63 may change the settings, and
        // a refusal on pass 64 fails the call.
        if (pass >= 64)
            return -1;
        bool again = false;
        for (Refusal c : corrected)
            again = again || c == r;
        // An element is corrected once at most. A refused Threshold becomes 128; if Threshold is
        // refused again, correct is not called and the element is dropped, so the two cannot
        // alternate forever.
        if (!again && correct(soap, *s, r))
            corrected.push_back(r);
        else
            leave_out(*s, r);
    }
    std::uint32_t ignore = v.ignore_extent;
    // This limit is tested once, on the accepted settings; exceeding it fails the call instead of
    // being corrected.
    if (check_long_page_limits(p, ignore, v.single_page_mode) != 0)
        return -1;
    ModifyScanSetting(soap, *s, p);
    info.scan__ScanSettings = s;
    // The sizes come from p as the accepting pass left it, so they match the corrected settings
    // and not the posted ones.
    info.scan__ImageWidth = soap_strdup(soap, std::to_string(p.dwWidthPixels).c_str());
    info.scan__ImageHeight = soap_strdup(soap, std::to_string(p.dwRealLineNum).c_str());
    info.scan__BytesPerLine = soap_strdup(soap, std::to_string(p.dwWidthBytes).c_str());
    return 0;
}

}  // namespace

extern "C" {

int eSCL_PutScanBuffInfo(const char *body, int length, char **out, int *out_length)
{
    if (!body || !out)
        return -1;
    std::printf("gsoap mode:%s\n", __func__);
    // This context owns the records info points to, so it has to live until write_document has
    // returned.
    BindingContext ctx(MODE_UTF8_LENIENT);
    if (!ctx)
        return -1;
    scan__ScanBufferInfo info;
    soap_default_scan__ScanBufferInfo(ctx.get(), &info);
    if (ParseBufferScanSetting(ctx.get(), body, length, info) != 0)
        return -1;
    auto write = [&](struct soap *soap) {
        // The records live in the parsing context; this one only writes them.
        if (soap_begin_send(soap) == SOAP_OK) {
            // gSOAP needs this pass over the pointers before the put, to find records that are
            // referenced more than once.
            soap_serialize_scan__ScanBufferInfo(soap, &info);
            if (soap_put_scan__ScanBufferInfo(soap, &info, "scan:ScanBufferInfo", "") == SOAP_OK)
                soap_end_send(soap);
        }
    };
    return write_document(ticket_path("eSCL", "ScanBufferInfo.xml"), MODE_UTF8_LENIENT, 0666, write, out, out_length);
}

int escl_get_scanbufferinfo(const char *body, int length, char **out, int *out_length)
{
    return eSCL_PutScanBuffInfo(body, length, out, out_length);
}

}  // extern "C"
