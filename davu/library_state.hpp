// Process-wide state of libdavuparser, in one place. The host's scanner-control handle and USB
// routine are set once before the first handler call and only read afterwards; the body-receive
// state and the arena context belong to the calling thread, so handler threads never share them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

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

// Settings parse results that the scan start uses. A parse holds escl_parse_mutex from start to
// end; a caller that then sends the tables or the matrix holds it while it reads them.
extern std::mutex escl_parse_mutex;
extern int escl_scan_pdf;                   // PDF was asked for
extern int scan_withRJ;                     // the request had a stored-job part
extern int SinglePageMode;                  // page count from NumberOfPages, 0 = no limit
extern std::uint32_t Multipick_dwIgnoreAreaExtent;
extern int IQ_Test;                         // the image-quality test file was read
extern std::int16_t dbColorMatrixParam[9];  // its colour matrix, column by column
extern int GammaTableSettingValue;          // non-zero: the gamma tables below must be sent
extern std::uint16_t pGammaPellam_R[255];
extern std::uint16_t pGammaPellam_G[255];
extern std::uint16_t pGammaPellam_B[255];
// Image file type of the accepted colour mode: 3 raw (the first colour mode), 0 JPEG.
extern std::atomic<int> image_file_type;

}  // namespace kez::davu
