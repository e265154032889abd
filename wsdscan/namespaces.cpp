// The service's namespace table. Output uses the first URI of each entry; the patterns let SOAP
// 1.2 requests (and any year of the schema namespaces) match, so they are answered in SOAP 1.2.
#include <stdsoap2.h>

struct Namespace namespaces[] = {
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
    {"addressing", "http://schemas.xmlsoap.org/ws/2004/08/addressing", nullptr, nullptr},
    {"wscn", "http://schemas.microsoft.com/windows/2006/08/wdp/scan", nullptr, nullptr},
    {"UNS1", "http://schemas.microsoft.com/windows/test/testdevice/11/2005", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};
