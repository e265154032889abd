// The I/O management vocabulary's own part of the binding: the code tables of the Wi-Fi and I/O
// enumerations, and the serializers of io:HardwareConfig and io:Adapter.
//
// Those two readers take every child in any order and skip, in every mode, what they do not
// know: a client's adapter body carries the hardware state it was given by a GET, and only the
// power value is acted on. dd:Power is kept from its last element, io:HardwareConfig from its
// last, map:ResourceNode from its first. Each writer stops at its first error and returns it.
#include "binding_codes.hpp"

// ---- Wi-Fi and I/O enumerations ---------------------------------------------------------------
KEZ_BINDING_CODES(wifi__RsnAuthorization, "autoWPA", "WPA", "WPA2")
KEZ_BINDING_CODES(wifi__AuthenticationMode,
    "open", "openThenShared", "shared", "WPA_Enterprise", "WPA_PSK", "WPA2", "WPA2_Enterprise")
KEZ_BINDING_CODES(wifi__EncryptionType, "none", "WEP", "WPA2", "WPA_Enterprise", "WPA2_Enterprise", "WPA_PSK")
KEZ_BINDING_CODES(wifi__CommunicationMode, "adHoc", "infrastructure")
KEZ_BINDING_CODES(wifi__Compatibility, "supported", "unsupported")
KEZ_BINDING_CODES(wifi__IEEE802_x002e11Variants, "802.11A", "802.11B", "802.11G", "802.11N")
KEZ_BINDING_CODES(wifi__Locale,
    "localeUS", "localeWorldWide", "localeJapan", "localeWorldWideSafe", "localeWorldWideNo80211N")
KEZ_BINDING_CODES(wifi__TxBufferSize, "2K", "4K", "8K")
KEZ_BINDING_CODES(wifi__WEPBitDepth, "WEP40", "WEP104")
KEZ_BINDING_CODES(wifi__WEPKeyIndex, "auto", "index1", "index2", "index3", "index4")
KEZ_BINDING_CODES(wifi__WMM, "ACBE", "ACBK", "ACVI", "ACVO")
KEZ_BINDING_CODES(wifi__ChannelWidth, "auto", "20MHz")
KEZ_BINDING_CODES(wifi__GuardInterval, "auto", "short", "long")
KEZ_BINDING_CODES(wifi__WpsStatus, "processing", "success", "failure")
KEZ_BINDING_CODES(wifi__WpsReason, "generalWPSError", "pushButtonSessionOverlap", "timeout")
KEZ_BINDING_CODES(io__FrequencyBand, "2.4GHz", "5GHz", "auto")

namespace {

// Skips the child element the reader stands at, with all its content, whatever the context's
// mode: the runtime's skip refuses it under SOAP_XML_STRICT and, when namespaces are ignored,
// takes every element for an envelope element and refuses it too.
int skip_child(struct soap *soap)
{
    const soap_mode mode = soap->mode;
    soap->mode &= ~(SOAP_XML_STRICT | SOAP_XML_IGNORENS);
    int error = soap_ignore_element(soap);
    soap->mode = mode;
    return error;
}

// Reads the child as an optional value member into *member (allocated in the arena); true when
// the child was that member. A later element of the member replaces the value when replace is
// set, else it is left for the caller to skip.
template <class In>
bool optional_in(struct soap *soap, const char *tag, int **member, bool replace, In in)
{
    if (soap->error != SOAP_TAG_MISMATCH || (*member && !replace))
        return false;
    int *value = (int *)soap_malloc(soap, sizeof(int));
    if (!value)
        return false;
    if (!in(soap, tag, value, ""))
        return false;
    *member = value;
    return true;
}

bool text_in(struct soap *soap, const char *tag, char **member, char **(*in)(struct soap *, const char *, char **, const char *))
{
    if (soap->error != SOAP_TAG_MISMATCH || *member)
        return false;
    return in(soap, tag, member, "") != nullptr;
}

// The end of a reader's child loop: an element no member took is skipped; true when the loop
// is over (the element's end, or an error the caller returns).
bool child_done(struct soap *soap)
{
    if (soap->error == SOAP_TAG_MISMATCH)
        soap->error = skip_child(soap);
    return soap->error != SOAP_OK;
}

}  // namespace

// ---- io:HardwareConfig ------------------------------------------------------------------------------

void soap_default_io__HardwareConfig(struct soap *, io__HardwareConfig *a)
{
    *a = io__HardwareConfig{};
}

void soap_serialize_io__HardwareConfig(struct soap *soap, const io__HardwareConfig *a)
{
    if (a->io__WifiNetwork_)
        soap_serialize_io__WifiNetwork(soap, a->io__WifiNetwork_);
}

int soap_out_io__HardwareConfig(struct soap *soap, const char *tag, int id, const io__HardwareConfig *a,
                                const char *type)
{
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, SOAP_TYPE_io__HardwareConfig), type))
        return soap->error;
    if ((a->dd__Power && soap_out_dd__OnOff(soap, "dd:Power", -1, a->dd__Power, "")) ||
        (a->dd__AdminDisabled && soap_out_dd__Boolean(soap, "dd:AdminDisabled", -1, a->dd__AdminDisabled, "")) ||
        (a->dd__Name && soap_out_dd__Name(soap, "dd:Name", -1, &a->dd__Name, "")) ||
        (a->dd__DeviceConnectivityPortType &&
         soap_out_dd__DeviceConnectivityPortType(soap, "dd:DeviceConnectivityPortType", -1,
                                                 &a->dd__DeviceConnectivityPortType, "")) ||
        (a->dd__MacAddress && soap_out_dd__MacAddress(soap, "dd:MacAddress", -1, &a->dd__MacAddress, "")) ||
        (a->io__WifiNetwork_ && soap_out_io__WifiNetwork(soap, "io:WifiNetwork", -1, a->io__WifiNetwork_, "")) ||
        (a->dd__NetworkStatus && soap_out_dd__NetworkStatus(soap, "dd:NetworkStatus", -1, a->dd__NetworkStatus, "")) ||
        (a->dd__SpeedDuplexNegotiationMode &&
         soap_out_dd__PortConfiguration(soap, "dd:SpeedDuplexNegotiationMode", -1, a->dd__SpeedDuplexNegotiationMode,
                                        "")) ||
        (a->dd__IsConnected && soap_out_dd__Boolean(soap, "dd:IsConnected", -1, a->dd__IsConnected, "")) ||
        (a->io__IsCurrentRequestInterface &&
         soap_out_dd__Boolean(soap, "io:IsCurrentRequestInterface", -1, a->io__IsCurrentRequestInterface, "")))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

io__HardwareConfig *soap_in_io__HardwareConfig(struct soap *soap, const char *tag, io__HardwareConfig *a,
                                               const char *type)
{
    (void)type;
    if (soap_element_begin_in(soap, tag, 0, nullptr))
        return nullptr;
    a = (io__HardwareConfig *)soap_id_enter(soap, soap->id, a, SOAP_TYPE_io__HardwareConfig, sizeof(io__HardwareConfig),
                                            nullptr, nullptr, nullptr, nullptr);
    if (!a)
        return nullptr;
    soap_default_io__HardwareConfig(soap, a);
    if (!soap->body)
        return a;
    for (;;) {
        soap->error = SOAP_TAG_MISMATCH;
        if (optional_in(soap, "dd:Power", &a->dd__Power, true, soap_in_dd__OnOff) ||
            optional_in(soap, "dd:AdminDisabled", &a->dd__AdminDisabled, false, soap_in_dd__Boolean) ||
            text_in(soap, "dd:Name", &a->dd__Name, soap_in_dd__Name) ||
            text_in(soap, "dd:DeviceConnectivityPortType", &a->dd__DeviceConnectivityPortType,
                    soap_in_dd__DeviceConnectivityPortType) ||
            text_in(soap, "dd:MacAddress", &a->dd__MacAddress, soap_in_dd__MacAddress))
            continue;
        if (soap->error == SOAP_TAG_MISMATCH && !a->io__WifiNetwork_) {
            if ((a->io__WifiNetwork_ = soap_in_io__WifiNetwork(soap, "io:WifiNetwork", nullptr, "")))
                continue;
        }
        if (optional_in(soap, "dd:NetworkStatus", &a->dd__NetworkStatus, false, soap_in_dd__NetworkStatus) ||
            optional_in(soap, "dd:SpeedDuplexNegotiationMode", &a->dd__SpeedDuplexNegotiationMode, false,
                        soap_in_dd__PortConfiguration) ||
            optional_in(soap, "dd:IsConnected", &a->dd__IsConnected, false, soap_in_dd__Boolean) ||
            optional_in(soap, "io:IsCurrentRequestInterface", &a->io__IsCurrentRequestInterface, false,
                        soap_in_dd__Boolean))
            continue;
        if (child_done(soap))
            break;
    }
    if (soap->error != SOAP_NO_TAG || soap_element_end_in(soap, tag))
        return nullptr;
    return a;
}

// ---- io:Adapter -------------------------------------------------------------------------------------

void soap_default_io__Adapter(struct soap *, io__Adapter *a)
{
    *a = io__Adapter{};
}

void soap_serialize_io__Adapter(struct soap *soap, const io__Adapter *a)
{
    soap_serialize_PointerTomap__ResourceNode(soap, &a->map__ResourceNode_);
    if (a->io__HardwareConfig_)
        soap_serialize_io__HardwareConfig(soap, a->io__HardwareConfig_);
}

int soap_out_io__Adapter(struct soap *soap, const char *tag, int id, const io__Adapter *a, const char *type)
{
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, SOAP_TYPE_io__Adapter), type) ||
        soap_out_PointerTomap__ResourceNode(soap, "map:ResourceNode", -1, &a->map__ResourceNode_, ""))
        return soap->error;
    if (a->io__HardwareConfig_ ? soap_out_io__HardwareConfig(soap, "io:HardwareConfig", -1, a->io__HardwareConfig_, "")
                               : soap_element_empty(soap, "io:HardwareConfig", 0, nullptr))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

io__Adapter *soap_in_io__Adapter(struct soap *soap, const char *tag, io__Adapter *a, const char *type)
{
    (void)type;
    if (soap_element_begin_in(soap, tag, 0, nullptr))
        return nullptr;
    a = (io__Adapter *)soap_id_enter(soap, soap->id, a, SOAP_TYPE_io__Adapter, sizeof(io__Adapter), nullptr, nullptr,
                                     nullptr, nullptr);
    if (!a)
        return nullptr;
    soap_default_io__Adapter(soap, a);
    if (soap->body) {
        for (;;) {
            soap->error = SOAP_TAG_MISMATCH;
            if (!a->map__ResourceNode_ &&
                soap_in_PointerTomap__ResourceNode(soap, "map:ResourceNode", &a->map__ResourceNode_, ""))
                continue;
            if (soap->error == SOAP_TAG_MISMATCH) {
                if (io__HardwareConfig *hardware = soap_in_io__HardwareConfig(soap, "io:HardwareConfig", nullptr, "")) {
                    a->io__HardwareConfig_ = hardware;
                    continue;
                }
            }
            if (child_done(soap))
                break;
        }
        if (soap->error != SOAP_NO_TAG || soap_element_end_in(soap, tag))
            return nullptr;
    }
    if ((soap->mode & SOAP_XML_STRICT) && !a->io__HardwareConfig_) {
        soap->error = SOAP_OCCURS;
        return nullptr;
    }
    return a;
}
