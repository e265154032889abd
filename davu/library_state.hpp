// Process-wide state of libdavuparser, in one place; the eSCL part's is in escl/escl_state.hpp.
// The host's scanner-control handle and USB routine are set once before the first handler call
// and only read afterwards; the body-receive state and the arena context belong to the calling
// thread, so handler threads never share them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "davuparser.h"
// The eSCL part's state (the documents, the settings parse and the scan-job engine).
#include "escl/escl_state.hpp"

namespace kez::davu {

// The scanner-control client handle given to DAVU_Init.
extern std::atomic<int> davu_kvc_fd;
// The host's USB interrupt routine; null until DAVU_SetUSBIntrCB.
extern std::atomic<davu_usb_intr_cb> USBIntr;

// The body that davu_recv hands to the parser, its length and the bytes already handed over.
extern thread_local const char *_pXmlBuffer;
extern thread_local std::uint32_t _vXmlBufferMaxLen;
extern thread_local std::uint32_t _vXmlBufferOffset;
// The arena context of MyMalloc, CopyString and CopyNumbers.
extern thread_local struct soap *gSoap;

// Roller maintenance alerts of the product status (product_status.cpp). Everything here and the
// exported acknowledgement flags ap_record_clean_roller and ap_record_replace_roller are read and
// written under roller_alert_lock, held across a whole status GET or acknowledgement.
struct RollerAlerts {
    std::uint32_t modification = 0;      // only grows
    std::uint32_t count = 0;             // alerts raised now
    std::uint32_t clean_sequence = 0;    // 0: no clean-roller alert
    std::uint32_t replace_sequence = 0;  // 0: no replace-roller alert
};
extern std::mutex roller_alert_lock;
extern RollerAlerts roller_alerts;

// The SharePoint predefined jobs (sharepoint_jobs.cpp): the last predefined-job number, and the
// UUID of the job the calling thread created last, from which that request's Location is built.
extern std::atomic<int> davu_SP_predefiendjob_id;
extern thread_local char davu_SP_predefindjob_uuid[40];

}  // namespace kez::davu
