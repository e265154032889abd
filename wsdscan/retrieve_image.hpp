// RetrieveImage: one side of the current job's scan per call, streamed as an MTOM attachment.
#pragma once

#include <stdsoap2.h>

// After the RetrieveImage serve step, whatever its outcome: releases the side's reader state
// and gives the job back to the next RetrieveImage when the attachment never went out.
void retrieve_image_finish(struct soap* soap);
