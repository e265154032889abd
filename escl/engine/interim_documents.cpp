// Interim scan-settings parse and status, job-list, capabilities and image-information
// documents, so that the engine runs end to end before the full parser and document writers
// are linked in. Every definition here is weak: a strong definition of the same name in the
// library replaces it. The parse accepts what the interim capabilities document offers
// (feeder or platen, duplex, Grayscale8 and RGB24, JPEG, the listed resolutions, the region
// limits) and refuses the rest.
#include <fcntl.h>
#include <mxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "davuparser.h"
#include "escl/engine/engine_deps.h"
#include "namespace_hosts.h"

// Turns a ScanSettings XML body into a ScanParam, keeps the list of recent jobs in memory, and
// writes the status and image-information documents. A parse starts from the default parameters,
// overrides what the body names, checks it, and then converts the region to pixels of the chosen
// resolution. The set and update calls change the job list, from which the status document takes
// its job entries and, in one case, the feeder fault. Generated documents go through publish,
// which writes a fixed file and hands back a copy read from it. The list has no lock of its own,
// so callers must hold scan_job_mutex around the calls that touch it.
#define KEZ_WEAK __attribute__((weak))

extern "C" {

// The parse below resets this flag and the next three to 0 on each call and does not raise them,
// so a start after it finds no PDF, stored job, test file or gamma tables requested.
KEZ_WEAK int escl_scan_pdf = 0;
KEZ_WEAK int scan_withRJ = 0;
KEZ_WEAK int IQ_Test = 0;
KEZ_WEAK int GammaTableSettingValue = 0;
KEZ_WEAK int AUTO_THRESHOLD_flg = 0;
KEZ_WEAK uint16_t pGammaPellam_R[KEZ_GAMMA_ENTRIES] = {};
KEZ_WEAK uint16_t pGammaPellam_G[KEZ_GAMMA_ENTRIES] = {};
KEZ_WEAK uint16_t pGammaPellam_B[KEZ_GAMMA_ENTRIES] = {};
KEZ_WEAK uint16_t dbColorMatrixParam[9] = {};

}  // extern "C"

namespace {

const char *const kScanNs = "http://" KEZ_NS_HOST2 "/imaging/escl/2011/05/03";
const char *const kPwgNs = "http://www.pwg.org/schemas/2010/12/sm";

// Text of the first element with this local name (any prefix), or null.
const char *element_text(mxml_node_t *tree, const char *local)
{
    // Passing tree as the top node keeps the walk inside this document. It runs in document order
    // and depth first, so the first match wins wherever it is nested.
    for (mxml_node_t *n = tree; n; n = mxmlWalkNext(n, tree, MXML_DESCEND)) {
        const char *name = mxmlGetElement(n);
        if (!name)
            continue;
        // Clients choose their own namespace prefixes, so scan:Duplex, x:Duplex and plain Duplex
        // all compare as Duplex.
        const char *colon = std::strchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, local) != 0)
            continue;
        mxml_node_t *child = mxmlGetFirstChild(n);
        const char *t = child ? mxmlGetOpaque(child) : nullptr;
        // An element that is present but empty gives "", which callers can tell from the null of a
        // missing one.
        return t ? t : "";
    }
    return nullptr;
}

bool to_int(const char *t, long *v)
{
    // A missing element leaves *v alone, so a default placed there by the caller survives. Text
    // without digits does store 0, although the result is false.
    if (!t)
        return false;
    while (*t == ' ' || *t == '\t' || *t == '\n' || *t == '\r')
        ++t;
    char *end = nullptr;
    *v = std::strtol(t, &end, 10);
    return end != t;
}

bool is_true(const char *t) { return t && (std::strstr(t, "true") || std::strstr(t, "1")); }

// Integer scaling of 300-dpi units to the scan resolution.
uint32_t scale(uint32_t v, int dpi)
{
    // Multiplying before dividing keeps the precision: 1001 at 200 dpi gives 2002 / 3 = 667, where
    // dividing first would give 666. Results round down, so 2550 at 75 dpi becomes 637. At 300 dpi
    // the value passes through unchanged.
    switch (dpi) {
    case 75: return v / 4;
    case 100: return v / 3;
    case 150: return v / 2;
    case 200: return v * 2 / 3;
    case 240: return v * 4 / 5;
    case 400: return v * 4 / 3;
    case 500: return v * 5 / 3;
    case 600: return v * 2;
    case 1200: return v * 4;
    default: return v;
    }
}

// Expects p to hold the defaults already, because absent elements keep what is there. On -1 the
// record may be half changed and must not be used for a scan.
int parse(mxml_node_t *tree, ScanParam *p)
{
    static const int kResolutions[] = {75, 100, 150, 200, 300, 400, 600};
    const char *t;
    long v;
    if ((t = element_text(tree, "InputSource"))) {
        if (std::strstr(t, "Platen")) {
            p->dwADF = KEZ_ADF_FLATBED;
        } else if (std::strstr(t, "Feeder")) {
            p->dwADF = KEZ_ADF_SIMPLEX;
            p->byMPSMode = 1;
            p->dwImageProcess |= ImagePipeline_MULTI_PAGE_SHADING_MODE;
        }
    }
    // Must follow the InputSource step, since it turns the feeder choice into duplex and ignores
    // the request for the platen.
    if ((t = element_text(tree, "Duplex")) && is_true(t) && p->dwADF != KEZ_ADF_FLATBED)
        p->dwADF = KEZ_ADF_DUPLEX;
    // Preview is a starting value that explicit resolutions override. With Preview and XResolution
    // 300 alone, the pair becomes 300 by 75 and is refused below.
    if ((t = element_text(tree, "Intent")) && std::strstr(t, "Preview"))
        p->wXresolution = p->wYresolution = 75;
    if (to_int(element_text(tree, "XResolution"), &v))
        p->wXresolution = uint16_t(v);
    if (to_int(element_text(tree, "YResolution"), &v))
        p->wYresolution = uint16_t(v);
    bool resolution_ok = false;
    for (int r : kResolutions)
        resolution_ok |= p->wXresolution == r && p->wYresolution == r;
    if (!resolution_ok) {
        std::printf("%s:%d:Resolution error,XResolution=%d,YResolution =%d not support !\n", __func__, __LINE__,
                    p->wXresolution, p->wYresolution);
        return -1;
    }
    // Region values are in 300-dpi units until the scaling below, so the limits hold for every
    // resolution: 2550 is 8.5 inches and 4200 is 14 inches. A missing width or height falls back
    // to the default window, a missing offset to 0.
    long x = 0, y = 0, w = p->ScanWindow.xExtent, h = p->ScanWindow.yExtent;
    to_int(element_text(tree, "XOffset"), &x);
    to_int(element_text(tree, "YOffset"), &y);
    to_int(element_text(tree, "Width"), &w);
    to_int(element_text(tree, "Height"), &h);
    if (x < 0 || y < 0 || x + w > 2550 || y + h > 4200 || x + w < 300 || y + h < 300) {
        std::printf("%s:%d:ScanRegion error\n", __func__, __LINE__);
        return -1;
    }
    p->ScanWindow = KezScanWindow{uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h)};
    // DocumentFormatExt takes precedence; DocumentFormat counts only when the former is absent. A
    // body with neither is accepted.
    const char *format = element_text(tree, "DocumentFormatExt");
    if (!format)
        format = element_text(tree, "DocumentFormat");
    if (format && !std::strstr(format, "image/jpeg")) {
        std::printf("%s:%d:DocumentFormatExt error,%s not support !\n", __func__, __LINE__, format);
        return -1;
    }
    if ((t = element_text(tree, "ColorMode"))) {
        if (std::strstr(t, "Grayscale8")) {
            p->byChannelDropOut = KEZ_DROPOUT_NONE;
            // Gray is still captured as 24-bit input and reduced to 8 bits per pixel on output, so
            // the two pixel sizes differ here.
            p->byInDataType = 3;
            p->byOutDataType = 2;
            p->byInPixelBits = 24;
            p->byOutPixelBits = 8;
            p->wImageOutputMode = KEZ_JOB_GRAY;
            set_image_file_typebyeSCL(1);
        } else if (std::strstr(t, "RGB24")) {
            set_image_file_typebyeSCL(2);
        } else {
            std::printf("%s:%d:ColorMode error,%s not support !\n", __func__, __LINE__, t);
            return -1;
        }
    } else {
        // A body without ColorMode gets the same file type as RGB24 and keeps the default channel
        // settings.
        set_image_file_typebyeSCL(2);
    }
    p->byCompression = 5;
    if (to_int(element_text(tree, "CompressionFactor"), &v)) {
        if (v < 0 || v > 10)
            return -1;
        // The record's scale starts one higher than the client's: factors 0 to 10 become 1 to 11,
        // and the default of 5 matches factor 4.
        p->byCompression = uint8_t(v + 1);
    }
    const int dpi = p->wXresolution;
    KezScanWindow &win = p->ScanWindow;
    win.xPos = scale(win.xPos, dpi);
    win.yPos = scale(win.yPos, dpi);
    win.xExtent = scale(win.xExtent, dpi);
    win.yExtent = scale(win.yExtent, dpi);
    // Paper size, line count and row width all derive from the scaled window, so this has to come
    // after the scaling. A full 2550 by 4200 region at 600 dpi gives 5100 pixels by 8400 lines.
    p->dwPaperWidth = p->dwWidthPixels = win.xExtent;
    p->dwPaperHeight = p->dwRealLineNum = win.yExtent;
    p->dwPipelineTestBits |= ImagePipelineTest_DUAL_BOTTOM_FIRST_EN;
    p->bySharpSmooth = 1;
    p->dwImageProcess |= 0x804A;
    // Output type 1 rounds a row up to whole bytes: 2550 pixels of 1 bit need 319 bytes, where
    // plain division would give 318. For 8 or 24 bits per pixel the division is exact, such as
    // 2550 or 7650 bytes.
    if (p->byOutDataType == 1)
        p->dwWidthBytes = (p->byOutPixelBits * p->dwWidthPixels + 7) / 8;
    else
        p->dwWidthBytes = p->byOutPixelBits * p->dwWidthPixels / 8;
    return 0;
}

// ---- job list --------------------------------------------------------------------------------

struct ListedJob {
    EsclJobStatus job;
    // Seconds from the previous list change to this job's latest update; 0 until the job is first
    // updated.
    long age;
};
std::vector<ListedJob> jobs;  // guarded by the engine's scan_job_mutex
// Moved by each add and each update, whichever job it concerns, so ages measure the gap between
// list changes and not the time since a job began.
time_t age_before = 0;

// A stored job, state 7, does not count as finished, so it is kept when older finished jobs are
// dropped.
bool finished(int state) { return state == 3 || state == 4 || state == 5 || state == 6; }

const char *job_state_text(int state, const char **reason)
{
    static const char *const names[] = {"", "Pending", "Processing", "Completed", "Canceled",
                                        "Canceled", "Aborted", "PendingHeld"};
    static const char *const reasons[] = {"", "JobScanning", "JobScanning", "JobCompletedSuccessfully",
                                          "JobCanceledByUser", "JobCanceledAtDevice", "ErrorsDetected", ""};
    // Both tables have entries for 0 to 7 only, so a state outside 1 to 7 is reported as Pending
    // instead of indexing past them.
    int s = state >= 1 && state <= 7 ? state : 1;
    *reason = reasons[s];
    return names[s];
}

// Writes a document to its fixed file and returns the library's copy of it.
int publish(const char *fixed, const std::string &text, char **out, int *length)
{
    const std::string path = kez::path(fixed);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    ssize_t w = ::write(fd, text.data(), text.size());
    ::close(fd);
    // A short write, as on a full disk, counts as failure, so a truncated document is not handed
    // out.
    if (w != ssize_t(text.size()))
        return -1;
    // With a null out the file is still refreshed, but no copy is made.
    if (!out)
        return 0;
    return common_read_file_data(path.c_str(), out, length);
}

}  // namespace

extern "C" {

KEZ_WEAK int eSCL_ParseScanParam(const char *body, int length, ScanParam *param, GammaStr *,
                                 MultipickExclusionBlock *multipick, int, int source)
{
    *param = kez::escl_initial_scanparam();
    param->byReserved96 = source != ESCL_SRC_USB ? KEZ_SOURCE_NETWORK : KEZ_SOURCE_USB;
    // The flags and the exclusion block are reset before the first refusal, so a rejected body
    // cannot leave an earlier request's results for the next start.
    escl_scan_pdf = 0;
    scan_withRJ = 0;
    IQ_Test = 0;
    GammaTableSettingValue = 0;
    *multipick = MultipickExclusionBlock{};
    if (!body || length <= 0)
        return -1;
    // The body comes with a length, while mxmlLoadString reads up to a NUL, so a terminated copy
    // is needed.
    std::string text(body, size_t(length));
    // The opaque callback keeps element text as one string with its blanks; element_text reads it
    // with mxmlGetOpaque, which would find nothing in nodes loaded as separate words.
    mxml_node_t *tree = mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK);
    if (!tree)
        return -1;
    int rc = parse(tree, param);
    mxmlDelete(tree);
    return rc;
}

KEZ_WEAK int eSCL_GetScanCapa(char **out, int *length, int)
{
    // The link type is ignored here: USB, HTTP and HTTPS clients get the same stored document.
    return common_read_file_data(kez::path("/web/eSCL/ScannerCapabilities").c_str(), out, length);
}

KEZ_WEAK int eSCL_FWSetScanJobInfo(const EsclJobStatus *job)
{
    age_before = std::time(nullptr);
    std::vector<ListedJob> next{{*job, 0}};
    // The previous head stays even when finished, so clients can still read how it ended; older
    // finished jobs go, and the list stops at 7. Adding 6 to 5 (completed), 4 (completed), 3
    // (pending) gives 6, 5, 3.
    for (size_t i = 0; i < jobs.size() && next.size() < 7; ++i)
        if (i == 0 || !finished(jobs[i].job.state))
            next.push_back(jobs[i]);
    jobs.swap(next);
    return 0;
}

KEZ_WEAK int eSCL_FWUpdateScanJobInfo(const EsclJobStatus *job)
{
    const time_t now = std::time(nullptr);
    // A job added at second 100 and updated at 112 and 115 shows age 12, then 3.
    const long age = long(now - age_before);
    age_before = now;
    for (ListedJob &j : jobs) {
        if (j.job.job_id == job->job_id) {
            j.job = *job;
            j.age = age;
            return 0;
        }
    }
    // An id that is not in the list changes no entry and still returns 0, but age_before has
    // already moved.
    std::printf("%s, Ignore write status file since can not find..\n", __func__);
    return 0;
}

// Reports on the newest job alone. Pending and Processing count as busy; an empty list gives id 0
// and not busy.
KEZ_WEAK int eSCL_FWGetScanJobInfo(int *job_id, int *busy)
{
    *job_id = jobs.empty() ? 0 : jobs.front().job.job_id;
    *busy = !jobs.empty() && (jobs.front().job.state == 1 || jobs.front().job.state == 2);
    return 0;
}

KEZ_WEAK int eSCL_GetScanStatus(const ScannerStatus *reply, char **out, int *length, int flatbed)
{
    const char *state = reply->wFWInfo == KEZ_FW_IDLE ? "Idle" : reply->wFWInfo == KEZ_FW_BUSY ? "Processing" : "Other";
    const char *adf = "ScannerAdfEmpty";
    // The scanner's error code decides first, and the sensors are consulted only when it is 0. An
    // open hatch then outranks paper, and a code without a case leaves ScannerAdfEmpty.
    switch (reply->dwLastErr) {
    case 0:
        adf = (reply->wSensorStatus & KEZ_SENSOR_HATCH_OPEN) ? "ScannerAdfHatchOpen"
              : (reply->wSensorStatus & KEZ_SENSOR_PAPER_PRESENT) ? "ScannerAdfLoaded"
                                                                  : "ScannerAdfEmpty";
        break;
    case KVCE_ADF_MISPICK: adf = "ScannerAdfMispick"; break;
    case KVCE_ADF_JAM:
    case KVCE_ADF_JAM2: adf = "ScannerAdfJam"; break;
    case KVCE_ADF_MULTIFEED: adf = "ScannerAdfMultipickDetected"; break;
    case KVCE_ADF_DUPLEX_PAGE_TOO_LONG: adf = "ScannerAdfDuplexPageTooLong"; break;
    case KVCE_ADF_PAGE_TOO_SHORT: adf = "ScannerAdfDuplexPageTooShort"; break;
    case KVCE_ADF_COVER_OPEN: adf = "ScannerAdfHatchOpen"; break;
    default: break;
    }
    // While a feeder job that ended on a feeder fault heads the list, the fault is reported
    // (the device program here clears its status code when the scan ends).
    if (reply->dwLastErr == 0 && !flatbed && !jobs.empty() && jobs.front().job.state == 6) {
        switch (jobs.front().job.errcode) {
        case KVCE_ADF_JAM:
        case KVCE_ADF_JAM2: adf = "ScannerAdfJam"; break;
        case KVCE_ADF_MULTIFEED: adf = "ScannerAdfMultipickDetected"; break;
        default: break;
        }
    }
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scan:ScannerStatus xmlns:scan=\"";
    doc += kScanNs;
    doc += "\" xmlns:pwg=\"";
    doc += kPwgNs;
    doc += "\"><pwg:Version>2.9</pwg:Version><pwg:State>";
    doc += state;
    doc += "</pwg:State><scan:AdfState>";
    doc += adf;
    doc += "</scan:AdfState>";
    // The Jobs element is left out altogether while the list is empty.
    if (!jobs.empty()) {
        doc += "<scan:Jobs>";
        char buf[512];
        for (const ListedJob &j : jobs) {
            const char *reason;
            const char *js = job_state_text(j.job.state, &reason);
            // The id is padded to at least four digits in the UUID, so job 7 gives 1876-0007 and
            // job 12345 gives 1876-12345. The URI carries it unpadded.
            std::snprintf(buf, sizeof buf,
                          "<scan:JobInfo><pwg:JobUri>/eSCL/ScanJobs/%d</pwg:JobUri><pwg:JobUuid>1876-%04u</pwg:JobUuid>"
                          "<scan:Age>%ld</scan:Age><pwg:ImagesCompleted>%d</pwg:ImagesCompleted>"
                          "<pwg:ImagesToTransfer>%d</pwg:ImagesToTransfer><pwg:JobState>%s</pwg:JobState>"
                          "<pwg:JobStateReasons><pwg:JobStateReason>%s</pwg:JobStateReason></pwg:JobStateReasons>"
                          "</scan:JobInfo>",
                          j.job.job_id, unsigned(j.job.job_id), j.age, j.job.images_sent, j.job.images_remaining, js,
                          reason);
            doc += buf;
        }
        doc += "</scan:Jobs>";
    }
    doc += "</scan:ScannerStatus>\n";
    return publish("/tmp/xml_tickets/eSCL/ScannerStatus.xml", doc, out, length);
}

KEZ_WEAK int eSCL_GetScanImageInfo(int job_id, int width, int height, int bytes_per_line, char **out, int *length,
                                   int detected_colour, int auto_flags, int multifeed)
{
    char buf[1536];
    // auto_flags packs two answers: the low byte is auto crop and the next one blank page, so
    // 0x0100 reports a blank page without a crop. Auto exposure is reported as applied only if it
    // was asked for and no colour was detected.
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                  "<scan:ScanImageInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:scan=\"%s\" xmlns:pwg=\"%s\">\r\n"
                  "<pwg:JobUri>/eSCL/ScanJobs/%d</pwg:JobUri>\r\n<pwg:JobUuid>1876-%04u</pwg:JobUuid>\r\n"
                  "<scan:ActualWidth>%d</scan:ActualWidth>\r\n<scan:ActualHeight>%d</scan:ActualHeight>\r\n"
                  "<scan:ActualBytesPerLine>%d</scan:ActualBytesPerLine>\r\n"
                  "<scan:AutoCropApplied>%s</scan:AutoCropApplied>\r\n"
                  "<scan:AutoExposureApplied>%s</scan:AutoExposureApplied>\r\n"
                  "<scan:BlankPageDetected>%s</scan:BlankPageDetected>\r\n"
                  "<scan:ColorDetected>%s</scan:ColorDetected>\r\n"
                  "<scan:MultipickDetected>%s</scan:MultipickDetected>\r\n</scan:ScanImageInfo>\r\n",
                  kScanNs, kPwgNs, job_id, unsigned(job_id), width, height, bytes_per_line,
                  (auto_flags & 0xFF) ? "true" : "false", (AUTO_THRESHOLD_flg && !detected_colour) ? "true" : "false",
                  (auto_flags & 0xFF00) ? "true" : "false", detected_colour ? "true" : "false",
                  multifeed ? "true" : "false");
    return publish("/tmp/xml_tickets/eSCL/ScanImageInfo.xml", buf, out, length);
}

}  // extern "C"
