#include "wsdscan/scanner_status.hpp"

namespace wsdscan {

const char kScannerCurrentTime[] = "1970-01-18T14:27:25Z";

namespace {

// Scanner-status element: status code -> state, reason and condition.
const ScannerConditionRow kElementConditions[] = {
    {KVCE_ADF_MISPICK, "Stopped", "InputTrayEmpty", "InputTrayEmpty", "ADF", "Critical"},
    {KVCE_ADF_JAM, "Idle", "MediaJam", "MediaJam", "MediaPath", "Critical"},
    {KVCE_ADF_JAM2, "Idle", "MediaJam", "MediaJam", "MediaPath", "Critical"},
    {KVCE_ADF_MULTIFEED, "Stopped", "MultipleFeedError", "MultipleFeedError", "ADF", "Critical"},
    {KVCE_ADF_COVER_OPEN, "Stopped", "CoverOpen", "CoverOpen", "ADF", "Critical"},
    {KVCE_ADF_EMPTY, "Stopped", "InputTrayEmpty", "InputTrayEmpty", "MediaPath", "Warning"},
};

// Status-summary event: status code -> state and reason.
struct SummaryRow {
    uint32_t code;
    const char* state;
    const char* reason;
};
const SummaryRow kSummaryReasons[] = {
    {KVCE_ADF_MISPICK, "Stopped", "InputTrayEmpty"},
    {KVCE_ADF_EMPTY, "Stopped", "InputTrayEmpty"},
    {KVCE_ADF_JAM, "Stopped", "MediaJam"},
    {KVCE_ADF_JAM2, "Stopped", "MediaJam"},
    {KVCE_ADF_MULTIFEED, "Stopped", "MultipleFeedError"},
    {KVCE_ADF_COVER_OPEN, "Stopped", "CoverOpen"},
};

// wFWInfo -> state, indexed by the value; null gives no state. The event also counts the
// auto-start mode (16) as Processing.
const char* const kStateOfFwInfo[] = {
    "Idle", "Processing", "Processing", "Idle", "Processing", "Idle", nullptr, "Processing",
};

const char* state_of_fwinfo(uint16_t fw) {
    return fw < sizeof kStateOfFwInfo / sizeof kStateOfFwInfo[0] ? kStateOfFwInfo[fw] : nullptr;
}

}  // namespace

const ScannerConditionRow* scanner_condition_of(uint32_t code) {
    for (const ScannerConditionRow& row : kElementConditions)
        if (row.code == code) return &row;
    return nullptr;
}

ScannerStatusView scanner_status_view(const ScannerStatus& status) {
    ScannerStatusView v;
    v.state = state_of_fwinfo(status.wFWInfo);
    v.condition = scanner_condition_of(status.dwLastErr);
    if (v.condition != nullptr) v.state = v.condition->state;
    return v;
}

ScannerSummaryView scanner_summary_view(const ScannerStatus& status) {
    const char* state = status.wFWInfo == KEZ_FW_AUTOSTART ? "Processing"
                                                          : state_of_fwinfo(status.wFWInfo);
    ScannerSummaryView v = {state != nullptr ? state : "", "None"};
    for (const SummaryRow& row : kSummaryReasons)
        if (row.code == status.dwLastErr) {
            v.state = row.state;
            v.reason = row.reason;
        }
    return v;
}

}  // namespace wsdscan
