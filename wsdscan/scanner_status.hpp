// What the scanner's status reply (wFWInfo and dwLastErr) means in WS-Scan terms: the scanner
// state, the state reason and the active device condition. Two tables, because the scanner-status
// element and the status-summary event were defined apart and differ on a few codes.
#pragma once

#include <cstdint>

#include "common/kez_records.h"

namespace wsdscan {

// One row of the condition table: a status code and what it shows.
struct ScannerConditionRow {
    uint32_t code;
    const char* state;      // replaces the state taken from wFWInfo
    const char* reason;     // the one ScannerStateReason
    const char* name;       // DeviceCondition Name
    const char* component;  // DeviceCondition Component
    const char* severity;   // DeviceCondition Severity
};

// The state and condition the scanner-status element shows for a status reply.
struct ScannerStatusView {
    const char* state = nullptr;                   // null: no ScannerState
    const ScannerConditionRow* condition = nullptr;  // null: no reason, no condition
};

// The scanner-status element: wFWInfo 1, 2, 4, 7 Processing, 0, 3, 5 Idle, anything else no
// state; a listed dwLastErr then gives its state, reason and condition.
ScannerStatusView scanner_status_view(const ScannerStatus& status);

// The condition row of a status code for the scanner-status element, or null.
const ScannerConditionRow* scanner_condition_of(uint32_t code);

// The state and reason of the status-summary event.
struct ScannerSummaryView {
    const char* state;   // "" when wFWInfo gives none
    const char* reason;  // "None" unless a listed dwLastErr gives one
};

// The status-summary event: wFWInfo 1, 2, 4, 7, 16 Processing, 0, 3, 5 Idle, else empty; the
// feeder codes then give Stopped and their reason.
ScannerSummaryView scanner_summary_view(const ScannerStatus& status);

// The fixed time the service reports as the scanner's current time and condition time.
extern const char kScannerCurrentTime[];

}  // namespace wsdscan
