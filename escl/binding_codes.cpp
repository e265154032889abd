// Code tables of the eSCL and PWG enumerations (converters: davu/binding_codes.hpp).
#include "binding_codes.hpp"

KEZ_BINDING_CODES(scan__IntentType, "Document", "TextAndGraphic", "Photo", "Preview", "Object", "BusinessCard")
KEZ_BINDING_CODES(scan__FeedDirectionsType, "LongEdgeFeed", "ShortEdgeFeed")
KEZ_BINDING_CODES(scan__AutoColorDetectionMode, "DetectOnly", "TreatNonColorAsBlackAndWhite1",
                  "TreatNonColorAsGrayscale8")
KEZ_BINDING_CODES(scan__MediaTypeType, "White", "Photo", "Blueprint", "OldRecycled", "Translucent", "Object-3D")
KEZ_BINDING_CODES(scan__MultipickDetectionActionType, "StopJob", "ContinueJob")
KEZ_BINDING_CODES(scan__StateType, "enabled", "disabled", "removed")
KEZ_BINDING_CODES(scan__OverscanSupportType, "TopAndBottom", "TopOnly", "BottomOnly")
KEZ_BINDING_CODES(pwg__OrientationRequestedWKV, "Landscape", "Portrait", "ReverseLandscape", "ReversePortrait")
KEZ_BINDING_CODES(pwg__ObjectStateWKV, "Other", "Unknown", "Idle", "Processing", "Stopped", "Testing", "Down")
KEZ_BINDING_CODES(pwg__JobStateWKV, "Aborted", "Canceled", "Completed", "Pending", "PendingHeld", "Processing",
                  "ProcessingStopped")
KEZ_BINDING_CODES(httpdest__HttpMethodType, "DELETE", "GET", "PUT", "POST", "HEAD", "TRACE", "OPTIONS", "CONNECT")
