// Process-wide state of libdavuparser, in one place. The host's scanner-control handle and USB
// routine are set once before the first handler call and only read afterwards; the body-receive
// state and the arena context belong to the calling thread, so handler threads never share them.
#pragma once

#include <atomic>
#include <cstdint>

#include "davuparser.h"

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

// ---- eSCL ----------------------------------------------------------------------------------------

// Job age: the time of the last job-list write (whole seconds) and the age written with it.
extern std::atomic<long> AgeTime_before;
extern std::atomic<long> AgeTime;
// The scan's cancel state: 0 none, 1 cancel asked, 2 the scanner reported a cancel or abort,
// 3 error, time-out or link loss.
extern std::atomic<int> cancelflag;
// AutoExposure was asked for by the last accepted settings.
extern std::atomic<int> AUTO_THRESHOLD_flg;

}  // namespace kez::davu
