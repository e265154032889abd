/*
 * Turns a client's scan ticket into scanner parameters and opens or validates scan jobs from it.
 * ticket_read flattens the optional elements into a TicketReading with defaults, and
 * ticket_to_scanparam judges that reading and fills a ScanParam, ending with the scaling in
 * KEZ_Scale_ScanWindow. Job creation and ticket validation share this pair, but only creation
 * takes a job id and changes the shared job state. That state, the current job, the next id and
 * the history, is changed here under g_job_lock, while replies are built from local copies after
 * the lock is released.
 */
#include "wsdscan/ticket.hpp"

#include <stdio.h>
#include <string.h>
#include <sys/random.h>

#include <cmath>

#include "common/front.hpp"
#include "common/records.hpp"
#include "platform/kvcc/kvcc.h"
#include "wsdscan/eventing.hpp"
#include "wsdscan/gamma.hpp"
#include "wsdscan/job_table.hpp"
#include "wsdscan/wsdscan_state.hpp"

using namespace wsdscan;

namespace {

/* ------------------------------------------------------------------------------------------
 * Reply allocation helpers (the reply lives in the context's arena)
 * ------------------------------------------------------------------------------------------ */

int* ticket_new_int(struct soap* soap, int v) {
    // Optional numbers in the generated types are pointers, so each value needs storage that lives
    // as long as the reply. It belongs to the soap context and must not be deleted.
    int* p = static_cast<int*>(soap_malloc(soap, sizeof(int)));
    *p = v;
    return p;
}

char** ticket_new_text(struct soap* soap, const std::string& v) {
    // Two allocations: the pointer cell the generated type refers to, and the copy of the text it
    // points at.
    char** p = static_cast<char**>(soap_malloc(soap, sizeof(char*)));
    *p = soap_strdup(soap, v.c_str());
    return p;
}

// v thousandths of an inch in 300-dpi units, single precision, truncated; negative gives 0.
uint32_t ticket_to_300dpi(int v) {
    // Example: 8500 gives 8.5 * 300 = 2550. The test for a positive value is needed because
    // converting a negative float to an unsigned type is undefined.
    const float f = float(v) / 1000.0f * 300.0f;
    return f > 0 ? uint32_t(f) : 0;
}

// Long-page limit (yExtent in 300-dpi units) and scaling of a resolution.
struct ResolutionRow {
    int dpi;
    // mul/div is dpi/300 in lowest terms, for example 200/300 = 2/3, and converts a length from
    // 300-dpi units to pixels at this resolution.
    uint32_t mul, div;
    // Compared with the window height before scaling: 10200 is 34 inches and 4200 is 14 inches.
    uint32_t long_page_limit;  // 0: no limit
};
// These are the only resolutions a ticket may ask for. A new row needs a matching mul/div, since
// KEZ_Scale_ScanWindow takes its factors from here.
const ResolutionRow kResolutions[] = {
    {75, 1, 4, 0},     {100, 1, 3, 0},      {150, 1, 2, 0},     {200, 2, 3, 0},
    {240, 4, 5, 0},    {300, 1, 1, 0},      {400, 4, 3, 10200}, {500, 5, 3, 10200},
    {600, 2, 1, 10200}, {1200, 4, 1, 4200},
};

// Exact match only: an unlisted value such as 301 gives null and is not rounded to a neighbour.
const ResolutionRow* ticket_resolution_row(int dpi) {
    for (const auto& r : kResolutions)
        if (r.dpi == dpi) return &r;
    return nullptr;
}

// Rows of the format and colour table.
struct FormatRow {
    const char* format;
    const char* color;
    // A dropout of 0 means the row sets none, and the value from KEZ_Init_ScanParam stays. The
    // other four go unchanged into the data type and pixel bit fields of ScanParam.
    uint8_t dropout, in_type, out_type, in_bits, out_bits;
    uint16_t job;
    bool black_and_white;
};
// Searched by format and colour together, so a pair without a row is refused even when each name
// occurs elsewhere: jfif with BlackAndWhite1 has no row.
const FormatRow kFormats[] = {
    {"jfif", "RGB24", 0, 3, 3, 24, 24, KEZ_JOB_COLOR, false},
    {"exif", "RGB24", 0, 3, 3, 24, 24, KEZ_JOB_COLOR, false},
    {"tiff-single-uncompressed", "RGB24", 0, 3, 3, 24, 24, KEZ_JOB_COLOR, false},
    {"jfif", "Grayscale8", KEZ_DROPOUT_NONE, 3, 2, 24, 8, KEZ_JOB_GRAY, false},
    {"exif", "Grayscale8", KEZ_DROPOUT_NONE, 3, 2, 24, 8, KEZ_JOB_GRAY, false},
    {"tiff-single-uncompressed", "Grayscale8", KEZ_DROPOUT_NONE, 3, 2, 24, 8, KEZ_JOB_GRAY, false},
    {"tiff-single-uncompressed", "BlackAndWhite1", KEZ_DROPOUT_NONE, 3, 1, 8, 1, KEZ_JOB_BW, true},
};

// Both texts are compared exactly, including case.
const FormatRow* ticket_format_row(const std::string& format, const std::string& color) {
    for (const auto& r : kFormats)
        if (format == r.format && color == r.color) return &r;
    return nullptr;
}

// Grayscale8 takes one byte per pixel, and BlackAndWhite1 packs eight pixels to a byte, rounded
// up: 2550 pixels give 319 bytes. Any other colour counts as three bytes per pixel.
int ticket_bytes_per_line(const std::string& color, int pixels) {
    if (color == "Grayscale8") return pixels;
    if (color == "BlackAndWhite1") return (pixels + 7) / 8;
    return 3 * pixels;
}

// Copies a ticket text into a history field, cut to its size.
void ticket_copy_text(char* out, std::size_t size, const char* const* in) {
    // snprintf cuts the text to fit and always terminates it. A missing text leaves an empty
    // field, so nothing of an earlier job in a reused slot shows through.
    snprintf(out, size, "%s", in != nullptr && *in != nullptr ? *in : "");
}

}  // namespace

/* ------------------------------------------------------------------------------------------
 * Reading a ticket
 * ------------------------------------------------------------------------------------------ */

namespace wsdscan {

// Writes the reading back out as a complete parameter tree, so the client also sees the defaults
// that filled the gaps in its ticket. Every object comes from the soap context.
wscn__DocumentParametersType* ticket_final_parameters(struct soap* soap, const TicketReading& t) {
    auto* d = soap_new_wscn__DocumentParametersType(soap);
    d->Format = ticket_new_text(soap, t.format);
    d->CompressionQualityFactor = ticket_new_int(soap, t.quality);
    d->ImagesToTransfer = ticket_new_int(soap, t.images_to_transfer);
    d->InputSource = ticket_new_text(soap, t.input_source);
    d->ContentType = ticket_new_text(soap, t.content_type);
    d->InputSize = soap_new_wscn__InputSizeType(soap);
    d->InputSize->InputMediaSize = soap_new_wscn__DimensionType(soap);
    d->InputSize->InputMediaSize->Width = t.size_width;
    d->InputSize->InputMediaSize->Height = t.size_height;
    d->Exposure = soap_new_wscn__ExposureType(soap);
    d->Exposure->ExposureSettings = soap_new_wscn__ExposureSettingsType(soap);
    // The reading holds no exposure values, so these start at 0. KEZ_CreateScanJob overwrites the
    // ones the ticket gave and relies on these pointers being set.
    d->Exposure->ExposureSettings->Contrast = ticket_new_int(soap, 0);
    d->Exposure->ExposureSettings->Brightness = ticket_new_int(soap, 0);
    d->Exposure->ExposureSettings->Sharpness = ticket_new_int(soap, 0);
    d->Scaling = soap_new_wscn__ScalingType(soap);
    d->Scaling->ScalingWidth = t.scale_width;
    d->Scaling->ScalingHeight = t.scale_height;
    d->Rotation = ticket_new_text(soap, t.rotation);
    d->MediaSides = soap_new_wscn__MediaSidesType(soap);
    auto* front = soap_new_wscn__MediaSideType(soap);
    d->MediaSides->MediaFront = front;
    front->ScanRegion = soap_new_wscn__ScanRegionType(soap);
    front->ScanRegion->ScanRegionXOffset = ticket_new_int(soap, t.x_offset);
    front->ScanRegion->ScanRegionYOffset = ticket_new_int(soap, t.y_offset);
    front->ScanRegion->ScanRegionWidth = t.region_width;
    front->ScanRegion->ScanRegionHeight = t.region_height;
    front->ColorProcessing = ticket_new_text(soap, t.color);
    front->Resolution = soap_new_wscn__ResolutionType(soap);
    front->Resolution->Width = t.res_width;
    front->Resolution->Height = t.res_height;
    return d;
}

// An element that is absent or has no text leaves the default of TicketReading in place, so a null
// ticket yields a reading made of defaults. Nothing is refused here; ticket_to_scanparam judges
// the result.
TicketReading ticket_read(const wscn__ScanTicketType* ticket) {
    TicketReading t;
    const wscn__DocumentParametersType* d = ticket != nullptr ? ticket->DocumentParameters : nullptr;
    if (d == nullptr) return t;
    if (d->Format && *d->Format) t.format = *d->Format;
    if (d->CompressionQualityFactor) t.quality = *d->CompressionQualityFactor;
    if (d->ImagesToTransfer) {
        t.images_to_transfer = *d->ImagesToTransfer;
        // Tells a count the client sent from the default, because only a sent count can be refused
        // later. has_input_source likewise separates a named source from an absent one.
        t.has_images_to_transfer = true;
    }
    if (d->InputSource && *d->InputSource) {
        t.input_source = *d->InputSource;
        t.has_input_source = true;
    }
    if (d->ContentType && *d->ContentType) t.content_type = *d->ContentType;
    if (d->InputSize != nullptr) {
        // Automatic detection keeps the default size, and takes precedence if a media size is
        // given as well.
        if (d->InputSize->DocumentSizeAutoDetect != nullptr) {
            printf("Document SizeAuto Detect\n");
        } else if (d->InputSize->InputMediaSize != nullptr) {
            t.size_width = d->InputSize->InputMediaSize->Width;
            t.size_height = d->InputSize->InputMediaSize->Height;
        } else {
            // Only recorded here. ticket_to_scanparam turns it into the input_size refusal, before
            // it looks at anything else.
            t.input_size_choice_missing = true;
        }
    }
    if (d->Scaling != nullptr) {
        t.scale_width = d->Scaling->ScalingWidth;
        t.scale_height = d->Scaling->ScalingHeight;
    }
    if (d->Rotation && *d->Rotation) t.rotation = *d->Rotation;
    // Without a ScanRegion the whole medium is scanned. This has to follow the reading of
    // InputSize, or the region would take the default size in place of the requested one.
    t.region_width = t.size_width;
    t.region_height = t.size_height;
    const wscn__MediaSideType* front = d->MediaSides ? d->MediaSides->MediaFront : nullptr;
    if (front != nullptr) {
        // The offsets are optional and tested one by one. Width and height are plain values, so a
        // region that is present replaces both.
        if (const wscn__ScanRegionType* r = front->ScanRegion) {
            if (r->ScanRegionXOffset) t.x_offset = *r->ScanRegionXOffset;
            if (r->ScanRegionYOffset) t.y_offset = *r->ScanRegionYOffset;
            t.region_width = r->ScanRegionWidth;
            t.region_height = r->ScanRegionHeight;
        }
        if (front->ColorProcessing && *front->ColorProcessing) t.color = *front->ColorProcessing;
        // A missing or zero resolution is the 300 dpi default.
        if (front->Resolution != nullptr) {
            if (front->Resolution->Width > 0) t.res_width = front->Resolution->Width;
            if (front->Resolution->Height > 0) t.res_height = front->Resolution->Height;
        }
    }
    return t;
}

TicketRefusal ticket_to_scanparam(const TicketReading& t, const wscn__ExposureType* exposure,
                                  ScanParam* p, bool* black_and_white, uint16_t* gamma,
                                  std::string* reason) {
    // Must come first: the later steps add flag bits to these initial values and keep the initial
    // dropout where a row has none. The checks that follow run in a fixed order, so a ticket with
    // several problems is refused for the first one. reason is written only on refusal.
    KEZ_Init_ScanParam(p);
    *black_and_white = false;
    if (t.input_size_choice_missing) {
        *reason = "InputSize without a choice";
        return TicketRefusal::input_size;
    }
    const FormatRow* row = ticket_format_row(t.format, t.color);
    if (row == nullptr) {
        *reason = "format " + t.format + " with " + t.color + " not supported";
        return TicketRefusal::format_color;
    }
    // Values of the ticket that the scanner cannot give as asked.
    const ResolutionRow* res = ticket_resolution_row(t.res_width);
    // The row only proves that the resolution is listed. KEZ_Scale_ScanWindow looks it up again
    // for the factors.
    if (res == nullptr) {
        *reason = "resolution " + std::to_string(t.res_width) + " not supported";
        return TicketRefusal::invalid;
    }
    // Only the width was looked up, so equality is what makes the height a listed resolution too.
    if (t.res_width != t.res_height) {
        *reason = "X and Y resolution differ";
        return TicketRefusal::invalid;
    }
    // A sent count from 3 to 100 is refused. Counts above 100 pass, and with source ADF they
    // select KEZ_ADF_SIMPLEX, since only 1 and 2 have modes of their own there.
    if (t.has_images_to_transfer && t.images_to_transfer >= 3 && t.images_to_transfer <= 100) {
        *reason = "ImagesToTransfer " + std::to_string(t.images_to_transfer);
        return TicketRefusal::invalid;
    }

    // Input source.
    if (!t.has_input_source) p->dwADF = KEZ_ADF_SIMPLEX_LONG;
    else if (t.input_source == "Platen") p->dwADF = KEZ_ADF_FLATBED;
    else if (t.input_source == "ADF")
        p->dwADF = t.images_to_transfer == 1   ? KEZ_ADF_SIMPLEX_LONG
                   : t.images_to_transfer == 2 ? KEZ_ADF_DUPLEX_LONG
                                               : KEZ_ADF_SIMPLEX;
    else if (t.input_source == "ADFDuplex")
        p->dwADF = t.images_to_transfer == 1 ? KEZ_ADF_DUPLEX_LONG : KEZ_ADF_DUPLEX;
    else p->dwADF = KEZ_ADF_SIMPLEX_LONG;

    wscn__ExposureSettingsType settings;
    // Backing storage for the three pointers during the call. Only the gamma table and the return
    // code are used afterwards, so these values are dropped.
    int c = 0, b = 0, s = 0;
    settings.Contrast = &c;
    settings.Brightness = &b;
    settings.Sharpness = &s;
    if (KEZ_Exposure_Setting(nullptr, exposure, &settings, gamma) != 0) {
        *reason = "exposure out of range";
        return TicketRefusal::invalid;
    }

    // Resolution is in dpi, but the lengths below are still in 300-dpi units, whatever the
    // resolution, until KEZ_Scale_ScanWindow converts them.
    p->wXresolution = uint16_t(t.res_width);
    p->wYresolution = uint16_t(t.res_height);
    p->dwPaperWidth = ticket_to_300dpi(t.size_width);
    p->dwPaperHeight = ticket_to_300dpi(t.size_height);
    p->ScanWindow.yPos = ticket_to_300dpi(t.y_offset);
    p->ScanWindow.xExtent = ticket_to_300dpi(t.region_width);
    p->ScanWindow.yExtent = ticket_to_300dpi(t.region_height);
    if (p->dwADF == KEZ_ADF_FLATBED) {
        p->ScanWindow.xPos = ticket_to_300dpi(t.x_offset);
    } else {
        // Feeder pages are centred on the feeder.
        const float x = float(t.x_offset) / 1000.0f * 300.0f +
                        (float(p->dwPaperWidth) - float(t.region_width) / 1000.0f * 300.0f) * 0.5f;
        // Half the margin beside the region is added to the offset. With paper 8500, region 8000
        // and offset 0, x is (2550 - 2400) * 0.5 = 75. A region wider than the paper can make x
        // negative, which becomes 0.
        p->ScanWindow.xPos = x > 0 ? uint32_t(x) : 0;
    }

    p->byChannelDropOut = row->dropout ? row->dropout : p->byChannelDropOut;
    p->byInDataType = row->in_type;
    p->byOutDataType = row->out_type;
    p->byInPixelBits = row->in_bits;
    p->byOutPixelBits = row->out_bits;
    p->wImageOutputMode = row->job;
    // Added with OR, so the flags set by KEZ_Init_ScanParam survive.
    if (row->black_and_white) p->dwPipelineTestBits |= ImagePipelineTest_REMOVE_DUMMY_IMG_EN;
    *black_and_white = row->black_and_white;

    // Has to be last: it scales the finished window and computes the line width from the output
    // type and pixel bits set just above.
    if (!KEZ_Scale_ScanWindow(p)) {
        *reason = "page longer than " + std::to_string(t.res_width) + " dpi allows";
        return TicketRefusal::invalid;
    }
    return TicketRefusal::none;
}

// Writes 32 lowercase hex digits and a NUL, so out must have room for 33 characters.
void job_token_make(char* out) {
    unsigned char bits[16];
    size_t got = 0;
    while (got < sizeof bits) {
        // getrandom may deliver fewer bytes than asked, or -1 when a signal interrupts it. The
        // loop therefore counts what arrived and goes on until all 16 bytes are filled.
        const ssize_t n = getrandom(bits + got, sizeof bits - got, 0);
        if (n > 0) got += size_t(n);
    }
    // Each call writes two digits and a NUL. The next call overwrites that NUL, and the last one
    // ends the string at out[32].
    for (size_t i = 0; i < sizeof bits; ++i) snprintf(out + 2 * i, 3, "%02x", bits[i]);
}

bool job_token_equal(const char* presented, const char* expected) {
    // expected must not be null, while presented may be. An empty expected token matches nothing,
    // so a job without a token cannot be reached by sending an empty one.
    const size_t n = strlen(expected);
    if (presented == nullptr || n == 0 || strlen(presented) != n) return false;
    unsigned char diff = 0;
    // Differences are collected over the full length with no early exit, so the time taken does
    // not show how many leading characters were right.
    for (size_t i = 0; i < n; ++i) diff |= (unsigned char)(presented[i] ^ expected[i]);
    return diff == 0;
}

}  // namespace wsdscan

/* ------------------------------------------------------------------------------------------
 * ScanParam
 * ------------------------------------------------------------------------------------------ */

void KEZ_Init_ScanParam(ScanParam* p) { *p = kez::wsscan_initial_scanparam(); }

// Converts the window from 300-dpi units to pixels in place, so it must run exactly once per
// ScanParam: a second call would scale again. If the resolution is not in the table, the window
// keeps its numbers and the derived fields are still filled.
bool KEZ_Scale_ScanWindow(ScanParam* p) {
    const ResolutionRow* r = ticket_resolution_row(p->wXresolution);
    KezScanWindow& w = p->ScanWindow;
    if (r != nullptr) {
        // Checked before scaling, because the limit is in 300-dpi units. At 600 dpi a yExtent of
        // 10200 passes and 10201 is refused, with the ScanParam left unchanged.
        if (r->long_page_limit != 0 && w.yExtent > r->long_page_limit) {
            printf("~~~~ Long page not support %dDPI~~~~~~\n", r->dpi);
            return false;
        }
        // Multiplying before dividing keeps the precision: at 200 dpi, 2552 * 2 / 3 is 1701, while
        // dividing first would give 1700.
        w.xPos = w.xPos * r->mul / r->div;
        w.yPos = w.yPos * r->mul / r->div;
        w.xExtent = w.xExtent * r->mul / r->div;
        w.yExtent = w.yExtent * r->mul / r->div;
    }
    // The paper size was needed only to centre feeder pages and now becomes the scaled window
    // size. The byte width below follows from it: 2550 pixels give 7650 bytes at 24 bits, and 319
    // at 1 bit, where the last partial byte is rounded up.
    p->dwPaperWidth = p->dwWidthPixels = w.xExtent;
    p->dwPaperHeight = p->dwRealLineNum = w.yExtent;
    p->dwPipelineTestBits |= ImagePipelineTest_DUAL_BOTTOM_FIRST_EN;
    p->bySharpSmooth = 1;
    p->dwImageProcess |= 0x804A;
    if (p->byOutDataType == 1)
        p->dwWidthBytes = (w.xExtent * p->byOutPixelBits + 7) >> 3;
    else if (p->byOutDataType == 2 || p->byOutDataType == 3)
        p->dwWidthBytes = (w.xExtent * p->byOutPixelBits) >> 3;
    return true;
}

/* ------------------------------------------------------------------------------------------
 * CreateScanJob
 * ------------------------------------------------------------------------------------------ */

int KEZ_CreateScanJob(struct soap* soap, _wscn__CreateScanJobRequest* request,
                      _wscn__CreateScanJobResponse* reply) {
    // Returns 0 with the reply filled. Otherwise it returns -1 for a missing request or an
    // InputSize without a choice, 7 for an unsupported format and colour pair, and 5 when a sender
    // fault has been set.
    printf("wscn__CreateScanJobRequest Start\n");
    if (request == nullptr) {
        printf("wscn__CreateScanJobRequest haven't any data\n");
        return -1;
    }
    const wscn__ScanTicketType* ticket = request->ScanTicket;
    const TicketReading t = ticket_read(ticket);
    const wscn__DocumentParametersType* d = ticket ? ticket->DocumentParameters : nullptr;
    const wscn__ExposureType* exposure = d != nullptr ? d->Exposure : nullptr;

    // Without the device program (gone, and not back when the connection was tried again) the
    // job could only fail: refuse it as the scanner not accepting jobs.
    if (kvcc_revive(g_command_fd.load()) != 0) {
        printf("wscn__CreateScanJobRequest: no scanner-control connection, job refused\n");
        soap_sender_fault_subcode(soap, WSDSCAN_FAULT_NOT_ACCEPTING,
                                  "The scanner is not available.", nullptr);
        return 5;
    }

    // Held from the phase check until g_job is replaced, so two requests cannot both find the
    // scanner free or take the same id. A job that is only prepared does not block: the new one
    // takes its place.
    std::unique_lock<std::mutex> hold(g_job_lock);
    if (g_job.phase == JobPhase::starting || g_job.phase == JobPhase::running) {
        printf("wscn__CreateScanJobRequest: a scan is running, job refused\n");
        // Released before the fault is built, since that work needs nothing from the shared state.
        hold.unlock();
        soap_sender_fault_subcode(soap, WSDSCAN_FAULT_NOT_ACCEPTING,
                                  "The scanner is busy with another job.", nullptr);
        return 5;
    }

    // The id and its history slot are taken before the ticket is judged.
    if (g_next_job_id > kJobIdMax) g_next_job_id = 1;
    // After kJobIdMax the count restarts at 1, not 0, because KEZ_Check_JobId refuses 0. A refused
    // ticket uses up its id too.
    const int id = g_next_job_id;
    g_next_job_id = id + 1;
    printf("wscn__CreateScanJobRequest wsdscan_scan_Job_ID=%d wsdscan_scan_Job_ID_Tmp =%d\n", id,
           g_next_job_id);
    // The id is the index into the history, so after a wrap the slot still holds the older job and
    // every field set below replaces one of its values.
    JobHistorySlot& slot = g_job_history[id];
    const wscn__JobDescriptionType* jd = ticket ? ticket->JobDescription : nullptr;
    ticket_copy_text(slot.name, sizeof slot.name, jd ? jd->JobName : nullptr);
    ticket_copy_text(slot.user, sizeof slot.user, jd ? jd->JobOriginatingUserName : nullptr);
    // A reused id starts a new job, not the end state of the job before it.
    slot.state = kJobPending;
    slot.reason = kReasonJobScanning;
    slot.scans_completed = 0;
    slot.ticket = t;
    slot.has_ticket = true;

    // Filled as a local, so g_job never shows a half-built job. It is assigned only once the
    // parameters, owner and token are complete.
    CurrentJob job;
    std::string reason;
    const TicketRefusal refusal =
        ticket_to_scanparam(t, exposure, &job.param, &job.black_and_white, job.gamma, &reason);
    if (refusal != TicketRefusal::none) {
        // The refused job is not the current job, and no other job's scan stays prepared.
        printf("wscn__CreateScanJobRequest refused: %s\n", reason.c_str());
        g_job = CurrentJob();
        // The refused ticket stays in the history under its id as an aborted job with no scans
        // completed.
        job_history_end(id, kJobAborted, kReasonInvalidScanTicket, 0);
        hold.unlock();
        // Two refusals have return codes of their own and set no fault here. The rest share one
        // fault that carries the reason text.
        if (refusal == TicketRefusal::input_size) return -1;
        if (refusal == TicketRefusal::format_color) return 7;
        soap_sender_fault_subcode(soap, WSDSCAN_FAULT_INVALID_TICKET,
                                  ("The scan ticket cannot be honoured: " + reason).c_str(),
                                  nullptr);
        return 5;
    }
    job.id = id;
    // Ties the job to the address of the client that created it, in the key form that address_key
    // gives.
    job.owner = kez::front::address_key(soap->peer.storage);
    job_token_make(job.token);
    job.phase = JobPhase::prepared;
    g_job = job;
    hold.unlock();
    // Called with the lock released. From here on another request may replace g_job, so the rest
    // of the function uses only id, job and t.
    events_job_opened(id);

    printf("Image Format is %s %s\n", t.format.c_str(), t.color.c_str());
    // Computed from the media size in the ticket, not from the scan region: 8500 at 300 dpi gives
    // 2550 pixels per line, and a height of 11000 gives 3300 lines.
    const int ppl = int(float(t.size_width) / 1000.0f * float(t.res_width));
    const int lines = int(float(t.size_height) / 1000.0f * float(t.res_height));
    const int bpl = ticket_bytes_per_line(t.color, ppl);
    printf("Last PixelsPerLine='%d', NumberOfLines='%d', BytesPerLine='%d'\n", ppl, lines, bpl);

    reply->JobId = id;
    reply->JobToken = soap_strdup(soap, job.token);
    reply->ImageInformation = soap_new_wscn__ImageInformationType(soap);
    reply->ImageInformation->MediaFrontImageInfo = soap_new_wscn__MediaSideImageInfoType(soap);
    reply->ImageInformation->MediaFrontImageInfo->PixelsPerLine = ppl;
    reply->ImageInformation->MediaFrontImageInfo->NumberOfLines = lines;
    reply->ImageInformation->MediaFrontImageInfo->BytesPerLine = bpl;
    reply->DocumentFinalParameters = ticket_final_parameters(soap, t);
    wscn__ExposureSettingsType* es = reply->DocumentFinalParameters->Exposure->ExposureSettings;
    // Puts the requested exposure over the zeros from ticket_final_parameters. A setting the
    // ticket leaves out stays 0 in the reply.
    if (const wscn__ExposureSettingsType* in = exposure ? exposure->ExposureSettings : nullptr) {
        if (in->Contrast) *es->Contrast = *in->Contrast;
        if (in->Brightness) *es->Brightness = *in->Brightness;
        if (in->Sharpness) *es->Sharpness = *in->Sharpness;
    }
    printf("Scan function Start\n");
    return 0;
}

int __wscn__CreateScanJob(struct soap* soap, _wscn__CreateScanJobRequest* request,
                          _wscn__CreateScanJobResponse* reply) {
    printf("__wscn__CreateScanJob Start\n");
    const int rc = KEZ_CreateScanJob(soap, request, reply);
    printf("__wscn__CreateScanJob End\n");
    return rc;
}

/* ------------------------------------------------------------------------------------------
 * ValidateScanTicket
 * ------------------------------------------------------------------------------------------ */

namespace {

wscn__ImageInformationType* ticket_image_information(struct soap* soap, const TicketReading& t,
                                                     bool zero) {
    auto* info = soap_new_wscn__ImageInformationType(soap);
    info->MediaFrontImageInfo = soap_new_wscn__MediaSideImageInfoType(soap);
    // With zero set, the side information is present but no figures are computed. Otherwise they
    // follow the same formulas as in KEZ_CreateScanJob, so validation and creation report the same
    // size for the same ticket.
    if (!zero) {
        const int ppl = int(float(t.size_width) / 1000.0f * float(t.res_width));
        info->MediaFrontImageInfo->PixelsPerLine = ppl;
        info->MediaFrontImageInfo->NumberOfLines =
            int(float(t.size_height) / 1000.0f * float(t.res_height));
        info->MediaFrontImageInfo->BytesPerLine = ticket_bytes_per_line(t.color, ppl);
    }
    return info;
}

// One media side of the corrected ticket.
wscn__MediaSideType* ticket_copy_side(struct soap* soap, const wscn__MediaSideType* in,
                                      int default_width, int default_height) {
    // A side the ticket does not have stays absent in the corrected ticket. The same holds for
    // each element below: gaps are filled only inside elements that were sent.
    if (in == nullptr) return nullptr;
    auto* out = soap_new_wscn__MediaSideType(soap);
    if (in->Resolution != nullptr) {
        out->Resolution = soap_new_wscn__ResolutionType(soap);
        // Only a zero is replaced. An unsupported value such as 301 is copied as it came.
        out->Resolution->Width = in->Resolution->Width ? in->Resolution->Width : default_width;
        out->Resolution->Height = in->Resolution->Height ? in->Resolution->Height : default_height;
    }
    if (in->ColorProcessing != nullptr)
        out->ColorProcessing =
            ticket_new_text(soap, **in->ColorProcessing ? *in->ColorProcessing : "RGB24");
    if (in->ScanRegion != nullptr) {
        out->ScanRegion = soap_new_wscn__ScanRegionType(soap);
        // The offsets are shared with the request, not copied, so the request's data must live
        // until the reply has been sent.
        out->ScanRegion->ScanRegionXOffset = in->ScanRegion->ScanRegionXOffset;
        out->ScanRegion->ScanRegionYOffset = in->ScanRegion->ScanRegionYOffset;
        // A zero width or height becomes 8500 by 14000 thousandths of an inch, which is 8.5 by 14
        // inches.
        out->ScanRegion->ScanRegionWidth =
            in->ScanRegion->ScanRegionWidth ? in->ScanRegion->ScanRegionWidth : 8500;
        out->ScanRegion->ScanRegionHeight =
            in->ScanRegion->ScanRegionHeight ? in->ScanRegion->ScanRegionHeight : 14000;
    }
    return out;
}

// The corrected ticket of an invalid one.
wscn__ScanTicketType* KEZ_ValidateScanTicket_Copy_Failed(struct soap* soap,
                                                         const wscn__ScanTicketType* in) {
    // in must not be null. The caller ensures this: it finds a ticket invalid only after seeing
    // its DocumentParameters. Most parts are shared with the request by pointer; new objects are
    // made where a value may change.
    auto* out = soap_new_wscn__ScanTicketType(soap);
    out->__any = in->__any;
    if (in->JobDescription != nullptr) {
        out->JobDescription = soap_new_wscn__JobDescriptionType(soap);
        *out->JobDescription = *in->JobDescription;
    }
    const wscn__DocumentParametersType* d = in->DocumentParameters;
    if (d == nullptr) return out;
    auto* o = soap_new_wscn__DocumentParametersType(soap);
    out->DocumentParameters = o;
    o->Format = d->Format;
    // A quality of 0 is left out of the corrected ticket, not repeated.
    if (d->CompressionQualityFactor && *d->CompressionQualityFactor != 0)
        o->CompressionQualityFactor = d->CompressionQualityFactor;
    o->InputSource = d->InputSource;
    o->FilmScanMode = d->FilmScanMode;
    o->ContentType = d->ContentType;
    printf("KEZ_ValidateScanTicket_Copy_Failed: format, source and content copied\n");
    // A nonzero count is replaced by one that suits the source: 5 becomes 1 for ADF, 2 for
    // ADFDuplex and 0 for any other source. A zero or missing count is left out.
    if (d->ImagesToTransfer && *d->ImagesToTransfer != 0) {
        const std::string src = d->InputSource && *d->InputSource ? *d->InputSource : "";
        o->ImagesToTransfer =
            ticket_new_int(soap, src == "ADF" ? 1 : src == "ADFDuplex" ? 2 : 0);
    }
    if (d->Exposure != nullptr) {
        o->Exposure = soap_new_wscn__ExposureType(soap);
        o->Exposure->ExposureSettings = d->Exposure->ExposureSettings;
    }
    if (d->InputSize != nullptr) o->InputSize = soap_new_wscn__InputSizeType(soap);
    if (d->MediaSides != nullptr) {
        o->MediaSides = soap_new_wscn__MediaSidesType(soap);
        const wscn__MediaSideType* f = d->MediaSides->MediaFront;
        o->MediaSides->MediaFront = ticket_copy_side(soap, f, 300, 300);
        // Gaps in the back side's resolution are filled from the front side, and from 300 only if
        // the front gives none. With a front of 600 and a back of 0, the back becomes 600.
        int bw = 300, bh = 300;
        if (f != nullptr && f->Resolution != nullptr) {
            if (f->Resolution->Width) bw = f->Resolution->Width;
            if (f->Resolution->Height) bh = f->Resolution->Height;
        }
        o->MediaSides->MediaBack = ticket_copy_side(soap, d->MediaSides->MediaBack, bw, bh);
    }
    return out;
}

// Wider than kFormats: the two g3mh names pass this first check, but ticket_to_scanparam has no
// row for them and refuses them.
const char* const kValidFormats[] = {"exif", "jfif", "tiff-single-uncompressed",
                                     "tiff-single-g3mh", "tiff-multi-g3mh"};

}  // namespace

int KEZ_ValidateScanTicket(struct soap* soap, _wscn__ValidateScanTicketRequest* request,
                           _wscn__ValidateScanTicketResponse* reply) {
    // Created before anything is checked, so the reply carries a verdict even without a ticket. An
    // invalid ticket is reported in the reply, and the function still returns 0.
    reply->ValidationInfo = soap_new_wscn__ValidationInfoType(soap);
    wscn__ValidationInfoType* v = reply->ValidationInfo;
    const wscn__ScanTicketType* ticket = request ? request->ScanTicket : nullptr;
    const wscn__DocumentParametersType* d = ticket ? ticket->DocumentParameters : nullptr;
    const TicketReading t = ticket_read(ticket);

    bool valid = true;
    if (d != nullptr) {
        if (d->Format != nullptr) {
            valid = false;
            // A Format element without text is invalid. t.format then holds the default, so the
            // element itself has to be tested as well.
            for (const char* f : kValidFormats)
                if (*d->Format && t.format == f) valid = true;
        }
        // Counts from 3 to 100 are invalid, the same range that ticket_to_scanparam refuses.
        if (d->ImagesToTransfer && *d->ImagesToTransfer >= 3) {
            valid = false;
            if (*d->ImagesToTransfer > 100) {
                printf("For WHQL Test ImagesToTransfer = '%d' \n ", *d->ImagesToTransfer);
                valid = true;
            }
        }
    }
    if (!valid) {
        v->ValidTicket = false;
        // Only this path offers a corrected ticket. A ticket refused further down gets ValidTicket
        // false without one.
        v->ValidScanTicket = KEZ_ValidateScanTicket_Copy_Failed(soap, ticket);
        v->ImageInformation = ticket_image_information(soap, t, true);
        return 0;
    }
    // Valid so far: the ticket must also be one CreateScanJob takes.
    ScanParam p;
    bool bw;
    // The parameters and the gamma table are scratch space, and only the verdict is kept. No id is
    // taken and g_job is not touched, so validating cannot disturb a running scan.
    uint16_t gamma[kGammaEntries];
    std::string reason;
    const bool takes = ticket_to_scanparam(t, d ? d->Exposure : nullptr, &p, &bw, gamma,
                                           &reason) == TicketRefusal::none;
    if (!takes) printf("KEZ_ValidateScanTicket: %s\n", reason.c_str());
    v->ValidTicket = takes;
    // Image figures are given for the feeder sources and for a ticket that names no source,
    // whatever the verdict. For any other source, such as Platen, the element is sent without side
    // information.
    if (!t.has_input_source || t.input_source == "ADF" || t.input_source == "ADFDuplex")
        v->ImageInformation = ticket_image_information(soap, t, false);
    else
        v->ImageInformation = soap_new_wscn__ImageInformationType(soap);
    return 0;
}

int __wscn__ValidateScanTicket(struct soap* soap, _wscn__ValidateScanTicketRequest* request,
                               _wscn__ValidateScanTicketResponse* reply) {
    return KEZ_ValidateScanTicket(soap, request, reply);
}

/* ------------------------------------------------------------------------------------------
 * JobId and JobToken
 * ------------------------------------------------------------------------------------------ */

int KEZ_Check_JobId(struct soap*, const int* job_id) {
    if (job_id == nullptr) {
        printf("Not Job ID format\n");
        return 6;
    }
    // Job ids start at 1, so zero and negative numbers can never name a job. Whether the job
    // exists is not decided here.
    if (*job_id <= 0) return 6;
    printf("Job ID is %d\n", *job_id);
    return 0;
}

int KEZ_Check_JobToken(struct soap*, const char* const* job_token) {
    // Tests only that a token was sent, and returns 11 if not. Comparing it with the job's own
    // token is the work of job_token_equal.
    if (job_token == nullptr || *job_token == nullptr) {
        printf("Job Token is error\n");
        return 11;
    }
    // The token is the only access check on a job's images: it is never logged.
    printf("Job Token is present\n");
    return 0;
}
