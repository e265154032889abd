// The binding's own part of the network application, walk-up, time service, event and send
// service documents: their code tables (texts in code order, exactly as the documents spell
// them), the 16-bit numbers of the daylight-saving boundary, and the two required choices of the
// send-service bodies.
#include "binding_codes.hpp"

// ---- network applications -----------------------------------------------------------------------
KEZ_BINDING_CODES(nadyn__DirectPrintMode, "printOnly", "openNetwork")
KEZ_BINDING_CODES(nadyn__ProxyMode, "auto", "manual")
KEZ_BINDING_CODES(nadyn__WPADStatus, "failure", "inProgress", "notStarted", "success")
KEZ_BINDING_CODES(nasdyn__ConnectionMethod, "auto", "manual", "advanced")
KEZ_BINDING_CODES(nasdyn__RequireSecurityCode, "always", "once")
KEZ_BINDING_CODES(nasdyn__AutoWirelessConfigStatus, "unknown", "active", "canceled", "dormant", "done")
KEZ_BINDING_CODES(security__HashMethod, "MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512")

// ---- walk-up scan -------------------------------------------------------------------------------
KEZ_BINDING_CODES(wus__LinkType, "USB", "Network")
KEZ_BINDING_CODES(wus__WalkupScanToCompEventType,
    "HostSelected", "ScanRequested", "ScanNewPageRequested", "ScanPagesComplete")

// ---- time service -------------------------------------------------------------------------------
KEZ_BINDING_CODES(ts__SyncState, "idle", "connecting", "succeeded", "failed")
KEZ_BINDING_CODES(ts__ActionType, "useDefaults", "config", "syncNow")
KEZ_BINDING_NUMBER(dd__UnsignedShort, unsigned short, unsignedShort)
KEZ_BINDING_NUMBER(dd__Hour, unsigned short, unsignedShort)

// ---- send services ------------------------------------------------------------------------------
KEZ_BINDING_CODES(dsd__AttachmentSetFormat, "x_dash_y", "xx_of_yy")
KEZ_BINDING_CODES(dsd__CaptureMode, "bookMode", "IDCardScan", "multiScan", "standardDocument")
KEZ_BINDING_CODES(dsd__ImagePreviewSetup, "previewDisabled", "previewOptional", "previewRequired")
KEZ_BINDING_CODES(dsd__ScannerDropoutColor, "blue", "green", "off", "red")
KEZ_BINDING_CODES(pwg2__OrientationRequestedWKV, "Landscape", "Portrait", "ReverseLandscape", "ReversePortrait")
KEZ_BINDING_CODES(dsdyn__DigitalSendStatusCodes,
    "Success", "ErrorEmptyEntry", "ErrorTestInProgress", "ErrorDeviceBusy", "ErrorSettingNotTested",
    "ErrorSystemFailure", "ErrorNoMoreSpace", "ErrorNoWritePermission", "ErrorConnectionFailed",
    "ErrorConnectionRefused", "ErrorServerNotFound", "ErrorWrongCredentials", "ErrorConnectionProblem",
    "ErrorProtocolNotSupported", "ErrorInvalidFileOrDirectory", "ErrorInvalidShare",
    "ErrorAuthenticationNeeded", "ErrorSecureConnectionNotSupported", "ErrorSenderInvalid",
    "ErrorRecipientInvalid", "ErrorServerError", "NotApplicable")

// ---- required choices ---------------------------------------------------------------------------
// The generated reader of a record with a choice leaves the selector 0 or -1 when no alternative
// is present and does not fail a strict read for it. The credentials and the destination list of
// a send job must name one alternative, so these types read through the generated record and
// then demand it.

namespace {

// The record read, or null with SOAP_OCCURS when a strict read found no alternative.
template <class T>
T *with_choice(struct soap *soap, T *a, int selector)
{
    if (a && (soap->mode & SOAP_XML_STRICT) && selector <= 0) {
        soap->error = SOAP_OCCURS;
        return nullptr;
    }
    return a;
}

}  // namespace

#define KEZ_REQUIRED_CHOICE(T, selector)                                                               \
    void soap_default_##T(struct soap *soap, T *a) { soap_default_##T##_(soap, a); }                     \
    void soap_serialize_##T(struct soap *soap, const T *a) { soap_serialize_##T##_(soap, a); }           \
    int soap_out_##T(struct soap *soap, const char *tag, int id, const T *a, const char *type)          \
    {                                                                                                  \
        return soap_out_##T##_(soap, tag, id, a, type);                                                \
    }                                                                                                  \
    T *soap_in_##T(struct soap *soap, const char *tag, T *a, const char *type)                         \
    {                                                                                                  \
        T *read = soap_in_##T##_(soap, tag, a, type);                                                  \
        return with_choice(soap, read, read ? read->selector : 0);                                     \
    }

KEZ_REQUIRED_CHOICE(security__AuthenticationSettings, __union_AuthenticationSettings)
KEZ_REQUIRED_CHOICE(folder__SendFolderDestinations, __union_SendFolderDestinations)
