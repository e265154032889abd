// The namespace table of kez_wstransfer. Every row is declared on every reply envelope, so the
// prefixes of the literal metadata text (wsdp, df, PNPX, addressing, UNS1, wscn, davu) are bound.
// SOAP-ENV and SOAP-ENC carry the SOAP 1.1 names and match any SOAP 1.2 name on input, so a
// request is answered in its own SOAP version.

#include "soapH.h"
#include "wstransfer/wst_settings.hpp"

SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope",
     nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding",
     nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance",
     nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"wse", "http://schemas.xmlsoap.org/ws/2004/08/eventing", nullptr, nullptr},
    {"xop", "http://www.w3.org/2004/08/xop/include", nullptr, nullptr},
    {"mex", "http://schemas.xmlsoap.org/ws/2004/09/mex", nullptr, nullptr},
    {"wxf", "http://schemas.xmlsoap.org/ws/2004/09/transfer", nullptr, nullptr},
    {"wsdp", "http://schemas.xmlsoap.org/ws/2006/02/devprof", nullptr, nullptr},
    {"wsa", "http://schemas.xmlsoap.org/ws/2004/08/addressing", nullptr, nullptr},
    {"wscn", "http://schemas.microsoft.com/windows/2006/08/wdp/scan", nullptr, nullptr},
    {"UNS1", "http://schemas.microsoft.com/windows/test/testdevice/11/2005", nullptr, nullptr},
    {"PNPX", "http://schemas.microsoft.com/windows/pnpx/2005/10", nullptr, nullptr},
    {"wstransfer", "http://schemas.xmlsoap.org/ws/2004/09/transfer", nullptr, nullptr},
    {"davu", WST_DAVU_DISCOVERYTREE_NS, nullptr, nullptr},
    {"df", "http://schemas.microsoft.com/windows/2008/09/devicefoundation", nullptr, nullptr},
    {"addressing", "http://schemas.xmlsoap.org/ws/2004/08/addressing", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
