// Tone map: turns the eSCL tone settings (GammaStr values) into the gamma channel tables that
// the scan-job engine sends to the scanner.
//
// Two stages: c_GetContoneTonemap builds a 65536-entry tone curve from the process-wide tone
// properties, TransferGamma2Pellam samples a curve into a 255-entry channel table (entry k is the
// curve index at which the output first reaches level k + 1). The settings parser sets the
// properties with c_SetPropLong first, or copies one of the built-in tables when the settings
// equal their fixed values.
#pragma once

#include <cstdint>

#include "common/kez_records.h"

namespace kez {

// Tone property identifiers. The properties are process-wide and keep their values between
// calls; the setter clamps each to its range.
enum TonePropId : int {
    TM_HIGHLIGHT = 100,        // 0.7, 0 to 1
    TM_SHADOW = 101,           // 0.1, 0 to 1
    TM_BRIGHTNESS = 102,       // 0.0, -1 to 1
    TM_CONTRAST = 103,         // 0.0, -1 to 1
    TM_GAMMA = 104,            // 1.0, 1 to 4
    TM_THRESHOLD = 105,        // 0.5, 0 to 1
    TM_CLEARTEXT_SLOPE = 106,  // 1.0, 0.4 to 1
};

// Stores a property clamped to its range and traces it; 0, or 1 for an unknown id.
int SetPropDouble(int id, double value);

// Sets a property from its GammaStr value (highlight and shadow value / 2000, brightness and
// contrast ((value * 255) / 2000 - 128) / 128, gamma value / 100); 0, or 1 when the id has no
// GammaStr form (nothing is stored).
int c_SetPropLong(int id, long value);

// The GammaStr form of a property, for traces; 0, or 1 when the id has none or value is null
// (nothing is stored).
int c_GetPropLong(int id, int* value);

// Fills the red, green and blue curves with the same tone curve built from the properties.
// entries must be 65536, or 256, 1024 or 4096 with bytes_per_entry 1; each output holds
// `entries` entries, 8-bit when bytes_per_entry is 1, else 16-bit (the system calls it with
// 65536, 2, 65535). 0, or 1 for a rejected size or a null output (nothing is written). maximum
// is only traced.
int c_GetContoneTonemap(void* red, void* green, void* blue, int entries, int bytes_per_entry,
                        int maximum);

// Converts the first `count` entries (at most 65536) of a 16-bit curve into a 255-entry channel
// table. 0; -1 when the curve falls by two levels or more (the table is then partly filled) or
// the curve is null; a null table gives 0 and nothing is done.
int TransferGamma2Pellam(const uint16_t* curve, uint16_t* table, int count);

// Built-in channel tables (255 increasing 16-bit values each). The settings parser copies ZQ for
// (158, 1003, 1003, 1764, 39) and level 5 for the scanner's default tone settings
// (180, 996, 996, 1482, 101); levels 1 to 9 are a graded series of which only level 5 is used.
extern const uint16_t GammaTableData_ZQ_Scan_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_1_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_2_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_3_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_4_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_5_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_6_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_7_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_8_Tone[KEZ_GAMMA_ENTRIES];
extern const uint16_t GammaTableData_Level_9_Tone[KEZ_GAMMA_ENTRIES];

}  // namespace kez
