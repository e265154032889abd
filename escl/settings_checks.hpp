// The settings checks that the scan-settings parse and ScanBufferInfo share: one run of the
// element checks against the capabilities, the long-page limits, and reading the two documents.
#pragma once

#include <cstdint>
#include <memory>

#include "common/kez_records.h"
#include "davuH.h"
#include "document_file.hpp"

namespace kez::escl {

// The element that a check refused.
enum class Refusal {
    None, Platen, Duplex, Intent, Resolution, Overscan, ScanRegions, DocumentFormatExt, ContentType, ColorMode,
    CcdChannel, MultipickDetection, MultipickDetectionAction, NumberOfPages, AutoCrop, CarrierSheet, AutoExposure,
    BlankPageDetection, BlankPageSensitivity, BlankPageDetectionAndRemoval, AutoColorDetectionMode,
    CompressionFactor, Threshold, ColorSensitivity,
};

// Values a check run produces beside the record.
struct RunValues {
    int single_page_mode = 0;
    std::uint32_t ignore_extent = 0;
    int pdf = 0;
    int auto_threshold = 0;
    int color_index = -1;
    bool exclusion = false;
};

// Runs the element checks in their order; the first refusal ends the run. With correcting set
// (ScanBufferInfo) the input source, duplex and page count are applied without refusing.
Refusal run_checks(const scan__ScanSettingsType &s, const scan__ScannerCapabilitiesType &caps, ScanParam &p,
                   RunValues &v, bool correcting, bool check_source = true);

// Scales the 300-dpi window (and the ignore area and overscan lines) to the scan resolution;
// 0, or -1 when the page is too long for the resolution.
int check_long_page_limits(ScanParam &p, std::uint32_t &ignore_extent, int single_page_mode);

// Reads the body as ScanSettings into s; the runtime's error (0 when read).
int read_settings(struct soap *soap, const char *body, int length, scan__ScanSettingsType &s);

// Reads the capabilities file into caps; a partial read keeps what was read.
int read_capabilities(struct soap *soap, scan__ScannerCapabilitiesType &caps);

// A posted body read as ScanSettings. Reading is the part of a parse whose cost the client
// decides, so the scan start reads the body before it takes any lock; the record lives in the
// object's own context. The body must outlive the object (a stored job files it as it came).
class SettingsRead {
public:
    SettingsRead(const char *body, int length);
    SettingsRead(const SettingsRead &) = delete;
    SettingsRead &operator=(const SettingsRead &) = delete;

    const char *body() const { return body_; }
    int length() const { return length_; }
    // The runtime's error of the read (0 when read whole).
    int error() const { return error_; }
    const scan__ScanSettingsType &settings() const { return settings_; }
    // Null when no context could be made.
    struct soap *context() const { return *ctx_ ? ctx_->get() : nullptr; }

private:
    const char *body_;
    int length_;
    std::unique_ptr<kez::davu::BindingContext> ctx_;
    scan__ScanSettingsType settings_;
    int error_ = -1;
};

// eSCL_ParseScanParam on a body already read: takes escl_parse_mutex for the checks and the
// tone tables, never for the reading.
int parse_scan_settings(const SettingsRead &read, ScanParam *param, GammaStr *gamma, MultipickExclusionBlock *block,
                        int newest_job_id, int source);

}  // namespace kez::escl
