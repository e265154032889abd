// The service's operations as the request loop sees them. The serve functions and the operations
// themselves are declared by the generated binding (soapStub.h); this adds the steps that run
// after a reply has gone out.
#pragma once

#include "soapH.h"

// Event notifications sent on the connection thread after the CreateScanJob and CancelJob
// replies.
void KEZ_Events_After_CreateScanJob(struct soap* soap);
void KEZ_Events_After_CancelJob(struct soap* soap);
