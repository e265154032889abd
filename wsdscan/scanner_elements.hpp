// The scanner's own elements (description, configuration, status, default ticket) and the
// allocation helpers the element and job replies share. Replies live in the request's context.
#pragma once

#include <initializer_list>

#include "soapH.h"

namespace wsdscan {

// The model text of the scanner's name.
extern const char kScannerModel[];

// Reply values allocated in the context.
int* reply_int(struct soap* soap, int v);
char** reply_text(struct soap* soap, const char* v);
// An array of texts (for repeated elements); *size gets the count.
char** reply_texts(struct soap* soap, std::initializer_list<const char*> v, int* size);

// True for the vendor-section name: "xmlns:VendorSection" as the client writes it, which the
// runtime hands over with the prefix it could not resolve ("\"\":VendorSection").
bool requested_name_is_vendor_section(const char* name);
extern const char kVendorSectionName[];

// The scanner's status, from one status inquiry; it never waits for a busy scanner.
wscn__ScannerStatusType* KEZ_ScannerStatus(struct soap* soap);
wscn__ScannerDescriptionType* KEZ_ScannerDescription(struct soap* soap);
wscn__ScannerConfigurationType* KEZ_ScannerConfiguration(struct soap* soap);
wscn__ScanTicketType* KEZ_DefaultScanTicket(struct soap* soap);

}  // namespace wsdscan
