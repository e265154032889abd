// Gamma channel table of a WS-Scan job: the device's tone curve after the ticket's contrast
// and brightness transforms, reduced to the 255 8-bit level thresholds the scanner takes.
#pragma once

#include <cstdint>

#include "soapH.h"
#include "wsdscan/wsdscan_state.hpp"

constexpr int kToneCurveEntries = 65536;

// Copies the ticket's exposure values (Contrast, Brightness, Sharpness; 0 when absent) into the
// reply settings and builds the channel table into `table`. -1 when contrast / 10 or
// brightness / 10 lies outside -100..100 (the table is then left unchanged), else 0.
int KEZ_Exposure_Setting(struct soap* soap, const wscn__ExposureType* exposure,
                         wscn__ExposureSettingsType* reply, uint16_t table[wsdscan::kGammaEntries]);

// Reads the tone curve file into `curve` (the identity curve when it is missing or short),
// applies contrast c and brightness b (both -100..100) and builds `table`. Returns 1.
int load_gamma_table(uint16_t* curve, int brightness, int contrast,
                     uint16_t table[wsdscan::kGammaEntries]);

namespace wsdscan {

// The transforms and the reduction on an already loaded curve (entry 0 is kept 0).
void gamma_apply_contrast(uint16_t* curve, int c);
void gamma_apply_brightness(uint16_t* curve, int b);
void gamma_reduce(const uint16_t* curve, uint16_t table[kGammaEntries]);

}  // namespace wsdscan
