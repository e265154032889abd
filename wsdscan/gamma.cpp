/*
 * Turns a ticket's contrast and brightness into the level thresholds the scanner takes.
 * KEZ_Exposure_Setting checks and scales the values, load_gamma_table fills a 65536-entry curve,
 * and contrast, brightness and gamma_reduce then work on that one buffer in turn. Each transform
 * clamps its result, so swapping the two would give another table.
 */
#include "wsdscan/gamma.hpp"

#include <stdio.h>

#include <cmath>
#include <vector>

#include "common/paths.hpp"

namespace wsdscan {

namespace {

constexpr int kM = 65535;

int gamma_clamp(double v) {
    if (v < 0) return 0;
    if (v > kM) return kM;
    return int(v);
}

}  // namespace

void gamma_apply_contrast(uint16_t* curve, int c) {
    const float k = 1.27f;
    for (int i = 1; i < kToneCurveEntries; ++i) {
        const double v = curve[i];
        double r;
        if (c >= 0) {
            // The input range lo..hi is stretched to 0..65535 and whatever falls outside is
            // clamped. For c = 10, lo is 2560 and hi is 61593; c = 0 changes nothing. At c = 101
            // hi would drop below lo, which is why callers must keep to 100.
            const double lo = std::trunc(256.0f * float(c));
            const double hi = kM - std::trunc(256.0f * (float(c + c) * k - float(c)));
            r = kM + std::trunc((v - hi) * kM / (hi - lo));
        } else {
            // A negative c squeezes 0..65535 into lo..hi instead: c = -10 maps 0 to 3840 and 65535
            // to 62975.
            const int a = -c;
            const double lo = 256.0 * std::trunc(float(a + a) * k - float(a));
            const double hi = kM - std::trunc(256.0f * float(a));
            r = hi + std::trunc((v - kM) * (hi - lo) / kM);
        }
        curve[i] = uint16_t(gamma_clamp(r));
    }
}

void gamma_apply_brightness(uint16_t* curve, int b) {
    const float x = 256.0f * float(b);
    for (int i = 1; i < kToneCurveEntries; ++i) {
        const double v = curve[i];
        // Darkening shifts 4 % further than brightening: b = 10 adds 2560, b = -10 takes off 2662.
        const double r = x > 0 ? v + std::trunc(x) : v + std::trunc(double(x) * 1.04);
        curve[i] = uint16_t(gamma_clamp(r));
    }
}

void gamma_reduce(const uint16_t* curve, uint16_t table[kGammaEntries]) {
    int k = 0;
    int highest = -1;
    int last = -1;
    for (int i = 0; i < kToneCurveEntries && k < kGammaEntries; ++i) {
        const int level = curve[i] >> 8;
        // A curve that falls back by more than a level is not a tone curve any more: keep what
        // was written so far and leave the rest as it was.
        if (level < highest - 1) return;
        if (level > highest) highest = level;
        // table[k] becomes the first index whose 8-bit level exceeds k; the linear curve gives
        // 256, 512, 768 and so on. A jump over several levels stores the same index for each.
        while (k < kGammaEntries && level > k) {
            table[k++] = uint16_t(i);
            last = i;
        }
    }
    // The curve ended below the top levels: they repeat the last threshold.
    while (last >= 0 && k < kGammaEntries) table[k++] = uint16_t(last);
}

}  // namespace wsdscan

using namespace wsdscan;

int load_gamma_table(uint16_t* curve, int brightness, int contrast,
                     uint16_t table[kGammaEntries]) {
    const std::string file = kez::path("/tmp/xml_tickets/eSCL/GammaTable.txt");
    FILE* f = fopen(file.c_str(), "rb");
    size_t got = 0;
    if (f != nullptr) {
        got = fread(curve, sizeof(uint16_t), kToneCurveEntries, f);
        fclose(f);
    }
    if (got != size_t(kToneCurveEntries)) {
        // Without the shipped curve the scan goes on with a linear one.
        printf("load_gamma_table: %s missing or short (%zu entries), linear curve used\n",
               file.c_str(), got);
        for (int i = 0; i < kToneCurveEntries; ++i) curve[i] = uint16_t(i);
    } else {
        // The file holds little-endian entries.
        for (int i = 0; i < kToneCurveEntries; ++i) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&curve[i]);
            curve[i] = uint16_t(p[0] | (p[1] << 8));
        }
    }
    // Both transforms start at entry 1, so entry 0 keeps this value.
    curve[0] = 0;
    gamma_apply_contrast(curve, contrast);
    gamma_apply_brightness(curve, brightness);
    gamma_reduce(curve, table);
    return 1;
}

int KEZ_Exposure_Setting(struct soap*, const wscn__ExposureType* exposure,
                         wscn__ExposureSettingsType* reply, uint16_t table[kGammaEntries]) {
    const wscn__ExposureSettingsType* in = exposure != nullptr ? exposure->ExposureSettings : nullptr;
    const int contrast = in != nullptr && in->Contrast != nullptr ? *in->Contrast : 0;
    const int brightness = in != nullptr && in->Brightness != nullptr ? *in->Brightness : 0;
    const int sharpness = in != nullptr && in->Sharpness != nullptr ? *in->Sharpness : 0;
    // The reply gets the undivided values before the range check, so also when -1 follows; its
    // three pointers must already point to storage.
    if (reply != nullptr) {
        *reply->Contrast = contrast;
        *reply->Brightness = brightness;
        *reply->Sharpness = sharpness;
    }
    // The division truncates towards zero: 1009 becomes 100 and passes, 1010 becomes 101 and is
    // refused.
    const int c = contrast / 10;
    const int b = brightness / 10;
    if (c < -100 || c > 100 || b < -100 || b > 100) {
        printf("KEZ_Exposure_Setting: contrast %d or brightness %d out of range\n", contrast,
               brightness);
        return -1;
    }
    printf("KEZ_Exposure_Setting Contrast=%d Brightness=%d Sharpness=%d\n", contrast, brightness,
           sharpness);
    std::vector<uint16_t> curve(kToneCurveEntries);
    return load_gamma_table(curve.data(), b, c, table) == 1 ? 0 : -1;
}
