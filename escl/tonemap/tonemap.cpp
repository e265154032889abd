// Tone properties, the contone tone curve and its conversion to gamma channel tables.
#include "escl/tonemap/tonemap.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace kez {

// ============================================================================================
// Tone properties
// ============================================================================================

namespace {

struct ToneProp {
    const char* name;
    double value;
    double min;
    double max;
};

// Request threads of one host share the properties: the mutex keeps each read and write whole.
std::mutex g_prop_mutex;
ToneProp g_props[] = {
    {"TM_HIGHLIGHT", 0.7, 0.0, 1.0},  {"TM_SHADOW", 0.1, 0.0, 1.0},
    {"TM_BRIGHTNESS", 0.0, -1.0, 1.0}, {"TM_CONTRAST", 0.0, -1.0, 1.0},
    {"TM_GAMMA", 1.0, 1.0, 4.0},      {"TM_THRESHOLD", 0.5, 0.0, 1.0},
    {"TM_CLEARTEXT_SLOPE", 1.0, 0.4, 1.0},
};

ToneProp* tm_prop(int id) {
    if (id < TM_HIGHLIGHT || id > TM_CLEARTEXT_SLOPE) return nullptr;
    return &g_props[id - TM_HIGHLIGHT];
}

double tm_prop_value(int id) {
    std::lock_guard<std::mutex> lock(g_prop_mutex);
    return tm_prop(id)->value;
}

}  // namespace

int SetPropDouble(int id, double value) {
    std::lock_guard<std::mutex> lock(g_prop_mutex);
    ToneProp* p = tm_prop(id);
    if (p == nullptr) return 1;
    if (!(value >= p->min)) value = p->min;  // also catches NaN
    if (value > p->max) value = p->max;
    p->value = value;
    std::printf("SetPropDouble >>> %-13s = %f\n", p->name, value);
    return 0;
}

int c_SetPropLong(int id, long value) {
    switch (id) {
    case TM_HIGHLIGHT:
    case TM_SHADOW:
        return SetPropDouble(id, double(value) / 2000.0);
    case TM_BRIGHTNESS:
    case TM_CONTRAST:
        return SetPropDouble(id, double((value * 255) / 2000 - 128) / 128.0);
    case TM_GAMMA:
        return SetPropDouble(id, double(value) / 100.0);
    default:
        return 1;
    }
}

int c_GetPropLong(int id, int* value) {
    if (value == nullptr) return 1;
    switch (id) {
    case TM_HIGHLIGHT:
    case TM_SHADOW:
        *value = int(std::trunc(tm_prop_value(id) * 2000.0));
        return 0;
    case TM_BRIGHTNESS:
    case TM_CONTRAST:
        // The smallest setting that c_SetPropLong turns into this value.
        *value = int(std::ceil((tm_prop_value(id) * 128.0 + 128.0) * 2000.0 / 255.0 - 1e-9));
        return 0;
    case TM_GAMMA:
        *value = int(std::floor(tm_prop_value(id) * 100.0 + 0.5));
        return 0;
    default:
        return 1;
    }
}

// ============================================================================================
// Tone-map state and map access
// ============================================================================================

namespace {

constexpr int32_t m_mapSize = KEZ_TONE_CURVE_ENTRIES;  // N
constexpr int32_t kMapMax = m_mapSize - 1;             // M, the output maximum

enum MapId { MAP_A, MAP_B };

// The two maps of one curve build: A the result, B the gamma map. Kept per call, so that
// concurrent builds never share them.
struct ToneMap {
    std::vector<int32_t> map[2];
    bool identity[2] = {true, true};

    ToneMap() {
        for (auto& m : map) {
            m.resize(m_mapSize);
            for (int32_t i = 0; i < m_mapSize; ++i) m[i] = i;
        }
    }
};

int32_t cmap_map_get(const ToneMap& tm, int32_t in, MapId which) {
    assert(in >= 0 && (in < m_mapSize));
    return tm.map[which][in];
}

void cmap_map_set(ToneMap& tm, MapId which, int32_t in, int32_t out) {
    assert(in >= 0 && (in < m_mapSize));
    assert(out >= 0 && (out < m_mapSize));
    tm.map[which][in] = out;
    tm.identity[which] = false;
}

int32_t tm_clamp(int64_t v) { return int32_t(std::min<int64_t>(std::max<int64_t>(v, 0), kMapMax)); }

int32_t tm_round(double v) { return int32_t(std::trunc(v + 0.5)); }

// The straight line through (x0, y0) and (x1, y1) at x, held at the end values outside.
double tm_curve_segment(double x, double x0, double y0, double x1, double y1) {
    if (x0 == x1) return y1;
    const double t = (x - x0) / (x1 - x0);
    if (t <= 0.0) return y0;
    if (t >= 1.0) return y1;
    return y0 + t * (y1 - y0);
}

// v rescaled from 0..vmax to y0..y1, rounded half away from zero (by 0.499).
int32_t tm_apply_curve_point(double v, double vmax, double y0, double y1) {
    double r;
    if (vmax == 0.0 || v > vmax)
        r = y1;
    else if (v < 0.0)
        r = y0;
    else
        r = v / vmax * (y1 - y0) + y0;
    return int32_t(r < 0.0 ? std::trunc(r - 0.499) : std::trunc(r + 0.499));
}

// A line from (x0, y0) to (x1, y1) into a map, in 17.15 fixed point.
void tm_fill_range(ToneMap& tm, MapId which, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 == x1) {
        cmap_map_set(tm, which, tm_clamp(x0), tm_clamp(std::min(y0, kMapMax)));
        return;
    }
    int64_t run = int64_t(y0) * 32768;
    const int64_t step = (int64_t(y1 - y0) * 32768) / (x1 - x0);
    for (int32_t x = x0; x <= x1; ++x, run += step) {
        if (x < 0 || x >= m_mapSize) continue;
        cmap_map_set(tm, which, x, tm_clamp(run >> 15));
    }
}

// Rescales every entry of map A from 0..vmax to y0..y1.
void tm_rescale_all(ToneMap& tm, double vmax, double y0, double y1) {
    for (int32_t i = 0; i < m_mapSize; ++i)
        cmap_map_set(tm, MAP_A, i, tm_clamp(tm_apply_curve_point(cmap_map_get(tm, i, MAP_A), vmax, y0, y1)));
}

// Positive contrast: squeezes A[loX..hiX - 1] into lo2..hi2 - 1 by box resampling.
void tm_squeeze(ToneMap& tm, int32_t loX, int32_t hiX, int32_t lo2, int32_t hi2) {
    const int32_t n = hi2 - lo2;
    const double ratio = double(hiX - loX) / double(n);
    std::vector<int32_t> t(n, 0);
    int32_t j = loX;
    int64_t acc = 0;
    double f = 0.0;
    int32_t k = 0;
    for (;;) {
        while (f < 1.0 && j < hiX - 1) {
            const double a = cmap_map_get(tm, j, MAP_A);
            if (k < n) t[k] = int32_t(std::trunc(double(int64_t(std::trunc(a * f)) + acc) / ratio));
            ++k;
            acc = int64_t(std::trunc(a * (1.0 - f)));
            f = f + ratio - 1.0;
            ++j;
        }
        const int32_t v = cmap_map_get(tm, j, MAP_A);
        ++j;
        if (j >= hiX) break;
        acc += v;
        f -= 1.0;
    }
    const int32_t first = cmap_map_get(tm, loX, MAP_A);
    const int32_t last = cmap_map_get(tm, hiX, MAP_A);
    for (int32_t i = loX; i < hiX; ++i)
        cmap_map_set(tm, MAP_A, i, i < lo2 ? first : i < hi2 ? tm_clamp(t[i - lo2]) : last);
}

bool tm_size_supported(int entries, int bytes_per_entry) {
    switch (entries) {
    case 256:
    case 1024:
    case 4096:
        return bytes_per_entry == 1;
    case 65536:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ============================================================================================
// Contone tone curve
// ============================================================================================

int c_GetContoneTonemap(void* red, void* green, void* blue, int entries, int bytes_per_entry,
                        int maximum) {
    double highlight, shadow, bright, contrast, gamma, slope;
    {
        std::lock_guard<std::mutex> lock(g_prop_mutex);
        highlight = tm_prop(TM_HIGHLIGHT)->value;
        shadow = tm_prop(TM_SHADOW)->value;
        bright = tm_prop(TM_BRIGHTNESS)->value;
        contrast = tm_prop(TM_CONTRAST)->value;
        gamma = tm_prop(TM_GAMMA)->value;
        slope = tm_prop(TM_CLEARTEXT_SLOPE)->value;
    }
    std::printf("%s......\n", __func__);
    std::printf("\n\nVersion %2.2f\n", 1.0);
    std::printf("Contone Parameters  \n");
    std::printf("Entries   = %d\n", entries);
    std::printf("BytesPer  = %d\n", bytes_per_entry);
    std::printf("MaxValue  = %d\n", maximum);
    std::printf("Highlight = %f\n", highlight);
    std::printf("Shadow    = %f\n", shadow);
    std::printf("Gamma     = %f\n", gamma);
    std::printf("Bright    = %f\n", bright);
    std::printf("Contrast  = %f\n", contrast);

    int32_t s = int32_t(std::trunc(shadow * 255.0));
    const int32_t h = int32_t(std::trunc(highlight * 255.0));
    const int32_t b = std::clamp(int32_t(std::trunc(bright * 128.0)), -127, 128);
    const int32_t c = std::clamp(int32_t(std::trunc(contrast * 128.0)), -127, 128);
    if (s >= h) s = std::clamp(h - 1, 0, 255);

    if (!tm_size_supported(entries, bytes_per_entry)) return 1;
    if (red == nullptr || green == nullptr || blue == nullptr) return 1;

    ToneMap tm;
    const int32_t N = m_mapSize;
    const double M = kMapMax;
    const double hi = h / 255.0;
    const double lo = s / 255.0;

    // Level points: brightness moves the highlight input, or lowers the output at the top.
    int32_t hiX, hiY;
    if (b > 0) {
        hiX = tm_round(tm_curve_segment(b, 0, hi * M, 128, 0.25 * M));
        hiY = kMapMax;
    } else if (b >= -25.4) {
        hiX = tm_round(tm_curve_segment(b, 0, hi * M, -25.4, M));
        hiY = kMapMax;
    } else {
        hiX = kMapMax;
        hiY = tm_round(tm_curve_segment(b, -25.4, M, -127, 0.75 * M));
    }
    const int32_t loY = 0;
    int32_t loX = int32_t(std::trunc(M * lo));
    if (loX > hiX) loX = hiX - 1;

    // Levels into A.
    for (int32_t i = 0; i <= loX; ++i) cmap_map_set(tm, MAP_A, i, 0);
    tm_fill_range(tm, MAP_A, loX, 0, hiX, N - 1);
    for (int32_t i = std::max(hiX, 0); i < N; ++i) cmap_map_set(tm, MAP_A, i, N - 1);
    if (hiY != kMapMax) tm_rescale_all(tm, M, loY, hiY);

    // Gamma into B: the power function at every 256th entry, lines between.
    if (gamma < 0.99 || gamma > 1.01) {
        const double e = 1.0 / gamma;
        auto y = [&](int32_t x) {
            return int32_t(std::trunc((N - 1) * std::pow(double(x) / (N - 1), e) + 0.5));
        };
        for (int32_t i = 0; i <= N - 256; i += 256)
            tm_fill_range(tm, MAP_B, i, y(i), std::min(i + 256, N - 1), std::min(y(i + 256), N - 1));
        cmap_map_set(tm, MAP_B, 0, 0);
    }

    // Toe limit: no slope steeper than 4 from the origin.
    for (int32_t i = 1; i < N; ++i) {
        const int32_t bi = cmap_map_get(tm, i, MAP_B);
        if (double(bi) / i <= 4.0) {
            tm_fill_range(tm, MAP_B, 0, 0, i, bi);
            break;
        }
    }

    // Compose A with B.
    if (tm.identity[MAP_A]) {
        tm.map[MAP_A] = tm.map[MAP_B];
        tm.identity[MAP_A] = tm.identity[MAP_B];
    } else if (!tm.identity[MAP_B]) {
        for (int32_t i = 0; i < N; ++i)
            cmap_map_set(tm, MAP_A, i, cmap_map_get(tm, cmap_map_get(tm, i, MAP_A), MAP_B));
    }

    // Contrast: positive squeezes the ramp, negative raises the output floor.
    if (c > 0) {
        const int32_t d = ((hiX - loX) * c) / 384;
        const int32_t lo2 = loX + d;
        const int32_t hi2 = hiX - d;
        if (lo2 < hi2 && d != 0) tm_squeeze(tm, loX, hiX, lo2, hi2);
    } else if (c < 0) {
        const int32_t v = (N * -c) / 384;
        tm_rescale_all(tm, N - 1, v, N - 1);
    }

    if (slope != 1.0) {
        const float half = float(kMapMax / 2);
        for (int32_t i = 0; i < N; ++i) {
            const float a = float(cmap_map_get(tm, i, MAP_A));
            cmap_map_set(tm, MAP_A, i, tm_clamp(int64_t((a - half) * float(slope) + half)));
        }
    }

    // Output: `entries` samples of the curve, the same curve on all three channels.
    const int32_t stride = N / entries;
    void* outs[] = {red, green, blue};
    for (void* out : outs) {
        for (int32_t u = 0; u < entries; ++u) {
            const int32_t a = cmap_map_get(tm, u * stride, MAP_A);
            if (bytes_per_entry == 1)
                static_cast<uint8_t*>(out)[u] = uint8_t(tm_apply_curve_point(a, M, 0, 255));
            else
                static_cast<uint16_t*>(out)[u] = uint16_t(tm_apply_curve_point(a, M, 0, 65535));
        }
    }
    return 0;
}

// ============================================================================================
// Curve to channel table
// ============================================================================================

int TransferGamma2Pellam(const uint16_t* curve, uint16_t* table, int count) {
    if (table == nullptr) return 0;
    if (curve == nullptr) return -1;
    count = std::min(count, int(KEZ_TONE_CURVE_ENTRIES));
    int p = 0;  // highest level reached so far
    for (int i = 0; i < count; ++i) {
        const int level = curve[i] >> 8;
        if (level > p) {
            for (int k = p; k < std::min(level, int(KEZ_GAMMA_ENTRIES)); ++k) table[k] = uint16_t(i);
            p = level;
            if (p >= KEZ_GAMMA_ENTRIES) return 0;
        } else if (level <= p - 2) {
            return -1;
        }
    }
    // The curve ended below the top level: the rest repeats the last filled entry.
    for (int k = p; p > 0 && k < KEZ_GAMMA_ENTRIES; ++k) table[k] = table[p - 1];
    return 0;
}

}  // namespace kez
