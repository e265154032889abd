// The scanner's status codes as the scanner-status element and the status-summary event show them.
#include <gtest/gtest.h>

#include <string>

#include "wsdscan/scanner_status.hpp"

using namespace wsdscan;

namespace {

// The other fields stay zero, so the firmware state and the last error code are the only inputs
// that vary between cases.
ScannerStatus status_of(uint16_t fw, uint32_t code) {
    ScannerStatus s = {};
    s.wFWInfo = fw;
    s.dwLastErr = code;
    return s;
}

// Compares strings by content and makes a null pointer printable. Null becomes "(none)", which
// keeps it distinct from an empty string.
std::string text(const char* s) { return s != nullptr ? s : "(none)"; }

}  // namespace

TEST(ScannerStatusElement, StateAndConditionTable) {
    struct Case {
        uint16_t fw;
        uint32_t code;
        const char* state;
        const char* reason;  // also the condition name
        const char* component;
        const char* severity;
    };
    // A listed error code can override the firmware state: 4 alone gives Processing, but 4 with
    // 0x2003 gives Idle. The unlisted 0x200D leaves the Processing of state 1 in place. States 6
    // and 16 give no state at all, which the view reports as null.
    const Case cases[] = {
        {0, 0, "Idle", nullptr, nullptr, nullptr},
        {3, 0, "Idle", nullptr, nullptr, nullptr},
        {5, 0, "Idle", nullptr, nullptr, nullptr},
        {1, 0, "Processing", nullptr, nullptr, nullptr},
        {2, 0, "Processing", nullptr, nullptr, nullptr},
        {4, 0, "Processing", nullptr, nullptr, nullptr},  // busy answers at once
        {7, 0, "Processing", nullptr, nullptr, nullptr},
        {6, 0, nullptr, nullptr, nullptr, nullptr},
        {16, 0, nullptr, nullptr, nullptr, nullptr},
        {0, 0x2001, "Stopped", "InputTrayEmpty", "ADF", "Critical"},
        {0, 0x2002, "Idle", "MediaJam", "MediaPath", "Critical"},
        {4, 0x2003, "Idle", "MediaJam", "MediaPath", "Critical"},
        {0, 0x2004, "Stopped", "MultipleFeedError", "ADF", "Critical"},
        {0, 0x2009, "Stopped", "CoverOpen", "ADF", "Critical"},
        {0, 0x200E, "Stopped", "InputTrayEmpty", "MediaPath", "Warning"},
        {1, 0x200D, "Processing", nullptr, nullptr, nullptr},  // unlisted code: no condition
        {0, 0x4002, "Idle", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fw " << c.fw << " code " << std::hex << c.code);
        const ScannerStatusView v = scanner_status_view(status_of(c.fw, c.code));
        EXPECT_EQ(text(v.state), text(c.state));
        // A null reason in the table means that no condition is expected, so the case ends here,
        // before the condition's fields are read.
        if (c.reason == nullptr) {
            EXPECT_EQ(v.condition, nullptr);
            continue;
        }
        // Fatal, because the lines after it dereference the pointer.
        ASSERT_NE(v.condition, nullptr);
        EXPECT_EQ(text(v.condition->reason), c.reason);
        EXPECT_EQ(text(v.condition->name), c.reason);
        EXPECT_EQ(text(v.condition->component), c.component);
        EXPECT_EQ(text(v.condition->severity), c.severity);
    }
}

TEST(ScannerStatusSummaryEvent, StateAndReasonTable) {
    struct Case {
        uint16_t fw;
        uint32_t code;
        const char* state;
        const char* reason;
    };
    // The event's mapping is not the element's. State 16 is Processing here but null there, state
    // 6 gives an empty string instead of null, and a missing reason is the word None.
    const Case cases[] = {
        {0, 0, "Idle", "None"},        {4, 0, "Processing", "None"},
        {16, 0, "Processing", "None"}, {6, 0, "", "None"},
        {9, 0, "", "None"},            {0, 0x2001, "Stopped", "InputTrayEmpty"},
        {0, 0x200E, "Stopped", "InputTrayEmpty"},
        {0, 0x2002, "Stopped", "MediaJam"},  // the event stops on a jam, the element stays Idle
        {0, 0x2003, "Stopped", "MediaJam"},  {0, 0x2004, "Stopped", "MultipleFeedError"},
        {0, 0x2009, "Stopped", "CoverOpen"}, {5, 0x7006, "Idle", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fw " << c.fw << " code " << std::hex << c.code);
        const ScannerSummaryView v = scanner_summary_view(status_of(c.fw, c.code));
        // A null state would come out of text() as "(none)" and fail against the empty string the
        // table expects for states 6 and 9.
        EXPECT_EQ(text(v.state), c.state);
        EXPECT_EQ(text(v.reason), c.reason);
    }
}
