// The settings checks that the scan-settings parse and ScanBufferInfo share: one run of the
// element checks against the capabilities, the long-page limits, and reading the two documents.
#pragma once

#include <cstdint>

#include "common/kez_records.h"
#include "davuH.h"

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

}  // namespace kez::escl
