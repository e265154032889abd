// Scan tickets: CreateScanJob turns the ticket into the ScanParam of the job's scan,
// ValidateScanTicket tells a client whether the service would take a ticket. Both decide with
// the same reading of the ticket, so they always agree.
#pragma once

#include <string>

#include "common/kez_records.h"
#include "soapH.h"
#include "wsdscan/ticket_reading.hpp"

// WS-Scan faults of the job operations.
#define WSDSCAN_FAULT_INVALID_TICKET "wscn:ClientErrorInvalidScanTicket"
#define WSDSCAN_FAULT_NOT_ACCEPTING "wscn:ServerErrorNotAcceptingJobs"

// The WS-Scan start values of a job's ScanParam.
void KEZ_Init_ScanParam(ScanParam* p);

// Converts the scan window from 300-dpi units to the X resolution and completes the record.
// Returns false, leaving the window in 300-dpi units, when the page is longer than the
// resolution allows.
bool KEZ_Scale_ScanWindow(ScanParam* p);

// 0 on success; -1 for an empty request or an InputSize without either choice; 7 for an
// unsupported format and colour; 5 with the invalid-ticket fault for a ticket the service cannot
// honour; 5 with the not-accepting fault while a scan runs.
int KEZ_CreateScanJob(struct soap* soap, _wscn__CreateScanJobRequest* request,
                      _wscn__CreateScanJobResponse* reply);

// Always 0; the reply says whether the ticket is valid.
int KEZ_ValidateScanTicket(struct soap* soap, _wscn__ValidateScanTicketRequest* request,
                           _wscn__ValidateScanTicketResponse* reply);

// RetrieveImage's checks of JobId and JobToken: 0, or 6 / 11 when missing or not positive.
int KEZ_Check_JobId(struct soap* soap, const int* job_id);
int KEZ_Check_JobToken(struct soap* soap, const char* const* job_token);

namespace wsdscan {

// Why a ticket cannot be taken.
enum class TicketRefusal {
    none,
    input_size,     // InputSize without either choice (-1)
    format_color,   // format and colour combination not supported (7)
    invalid,        // a setting the service cannot honour (invalid-ticket fault)
};

TicketReading ticket_read(const wscn__ScanTicketType* ticket);

// The DocumentFinalParameters of a reading, allocated in the context.
wscn__DocumentParametersType* ticket_final_parameters(struct soap* soap, const TicketReading& t);

// Builds the job's ScanParam (and black-and-white flag) from a reading, or says why not.
// `reason` gets a short text for the trace.
TicketRefusal ticket_to_scanparam(const TicketReading& t, const wscn__ExposureType* exposure,
                                  ScanParam* p, bool* black_and_white, uint16_t* gamma,
                                  std::string* reason);

// A new job token: 128 random bits as hexadecimal text (kJobTokenChars + 1 bytes).
void job_token_make(char* out);
// Constant-time comparison of a presented token with the job's.
bool job_token_equal(const char* presented, const char* expected);

}  // namespace wsdscan
