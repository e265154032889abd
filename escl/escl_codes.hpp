// Codes of the eSCL and PWG enumerations, as the handlers compare them (the tables' order).
#pragma once

namespace kez::escl {

enum IntentCode { INTENT_DOCUMENT, INTENT_TEXT_AND_GRAPHIC, INTENT_PHOTO, INTENT_PREVIEW, INTENT_OBJECT,
                  INTENT_BUSINESS_CARD };
enum AutoColorDetectionCode { ACD_DETECT_ONLY, ACD_NONCOLOR_AS_BW1, ACD_NONCOLOR_AS_GRAY8 };
enum MultipickActionCode { MULTIPICK_STOP_JOB, MULTIPICK_CONTINUE_JOB };
enum ObjectStateCode { STATE_OTHER, STATE_UNKNOWN, STATE_IDLE, STATE_PROCESSING, STATE_STOPPED, STATE_TESTING,
                       STATE_DOWN };
enum JobStateCode { JOB_ABORTED, JOB_CANCELED, JOB_COMPLETED, JOB_PENDING, JOB_PENDING_HELD, JOB_PROCESSING,
                    JOB_PROCESSING_STOPPED };

}  // namespace kez::escl
