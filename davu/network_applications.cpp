// The network applications documents and PUTs.
#include "network_applications.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "davuH.h"
#include "document_file.hpp"
#include "hostname_rule.hpp"
#include "io_management.h"
#include "netserver_record.hpp"
#include "parameter_record.hpp"
#include "platform/kvcc/kvcc.h"
#include "product_documents.hpp"

namespace {

using namespace kez::davu;

constexpr int kHttpBadRequest = 400;
constexpr int kHttpInternalError = 500;
constexpr int kEnabled = 0, kDisabled = 1;

// The network-settings record's fields.
constexpr size_t kAutoWireless = 25;
constexpr size_t kServiceName = 104, kServiceNameField = 108;  // at most 107 characters

const char kHostnameMessage[] = "<SYSTEM><Hostname>%s</Hostname></SYSTEM>";
const char kDirectOn[] = "<WIRELESS><wlan1><EnableInterface>1</EnableInterface></wlan1></WIRELESS>";
const char kDirectOff[] = "<WIRELESS><wlan1><EnableInterface>0</EnableInterface></wlan1></WIRELESS>";

ParameterRecord network_record()
{
    return ParameterRecord(KVCC_PARAM_NETWORK, KVCC_PARAM_NETWORK_SIZE);
}

char *text(const std::string &s)
{
    return const_cast<char *>(s.c_str());
}

// Reads the record, lets change() set its members and writes it back, all under the lock that
// serialises the record's writers: 0, or 500 when it cannot be read or written.
template <class Change>
int update_network_record(const char *what, Change change)
{
    std::lock_guard<std::mutex> g(parameter_record_lock());
    ParameterRecord r = network_record();
    if (!r.read()) {
        std::printf("%s: network settings not read\n", what);
        return kHttpInternalError;
    }
    change(r);
    if (!r.write()) {
        std::printf("%s: network settings not written\n", what);
        return kHttpInternalError;
    }
    return 0;
}

int send_message(const char *message, const char *what)
{
    if (NetClient_Msg(message) != 0) {
        std::printf("%s: message not taken by the network server\n", what);
        return kHttpInternalError;
    }
    return 0;
}

}  // namespace

extern "C" {

int DAVU_GetNetAppsDyn(char **out, int *length)
{
    NetServerRecord snapshot;
    if (!snapshot.read(KVCC_NS_READ_CONFIG))
        return -1;
    ParameterRecord r = network_record();
    if (!r.read())
        return -1;
    const std::string service = r.text(kServiceName, kServiceNameField);
    const std::string hostname = snapshot.hostname();
    const bool direct = snapshot.wifi1_enabled();
    return write_document(ticket_path("DevMgmt", "NetAppsDyn.xml"), MODE_IO_STRICT, 0600, [&](struct soap *soap) {
        dd__Version version = product_version("SVN-KOR-DAVU.223", nullptr);
        nadyn__DNSSDConfig dnssd{};
        dnssd.dd__ApplicationServiceName = text(service);
        dnssd.dd3__DomainName_ = text(hostname);
        int direct_print = direct ? kEnabled : kDisabled;
        nadyn__NetAppsDyn doc{};
        doc.dd__Version_ = &version;
        doc.nadyn__DNSSDConfig_ = &dnssd;
        doc.nadyn__DirectPrint = &direct_print;
        send_root(soap, &doc, "nadyn:NetAppsDyn", soap_serialize_nadyn__NetAppsDyn, soap_put_nadyn__NetAppsDyn);
    }, out, length);
}

int DAVU_PutNetAppsDyn(const char *body)
{
    if (!body)
        return -1;
    auto doc = read_document(MODE_IO_STRICT, body, std::strlen(body),
                             [](struct soap *soap) { return soap_get_nadyn__NetAppsDyn(soap, nullptr, nullptr, nullptr); });
    if (!doc.ok()) {
        std::printf("%s:%d:happen error:%d !\n", __func__, __LINE__, doc.error);
        return kHttpBadRequest;
    }
    const nadyn__DNSSDConfig *dnssd = doc.record->nadyn__DNSSDConfig_;
    const char *service = dnssd ? dnssd->dd__ApplicationServiceName : nullptr;
    const char *hostname = dnssd ? dnssd->dd3__DomainName_ : nullptr;
    // Everything is checked before the first write, so a refused request changes nothing.
    if (service && std::strlen(service) > kServiceNameField - 1) {
        std::printf("%s: ApplicationServiceName too long\n", __func__);
        return kHttpBadRequest;
    }
    char message[2048 + sizeof kHostnameMessage];
    if (hostname) {
        if (!hostname_ok(hostname)) {
            std::printf("Hostname refused, skip set\n");
            return kHttpBadRequest;
        }
        char escaped[2048];
        StrToStrXml(escaped, hostname);
        std::snprintf(message, sizeof message, kHostnameMessage, escaped);
    }
    if (service) {
        const int rc = update_network_record(__func__, [&](ParameterRecord &r) {
            r.set_text(kServiceName, kServiceNameField, service);
        });
        if (rc != 0)
            return rc;
    }
    if (hostname) {
        const int rc = send_message(message, __func__);
        if (rc != 0)
            return rc;
    }
    if (const int *direct = doc.record->nadyn__DirectPrint) {
        if (*direct == kDisabled)
            return send_message(kDirectOff, __func__);
        if (*direct == kEnabled)
            return send_message(kDirectOn, __func__);
    }
    return 0;
}

int DAVU_GetNetAppsCap(char **out, int *length)
{
    return copy_static_document("DevMgmt", "NetAppsCap.xml", out, length);
}

int DAVU_GetNetAppsSecureDyn(char **out, int *length)
{
    ParameterRecord r = network_record();
    if (!r.read())
        return -1;
    const bool automatic = r.byte(kAutoWireless) == 1;
    return write_document(ticket_path("DevMgmt", "NetAppsSecureDyn.xml"), MODE_IO_STRICT, 0600,
                          [&](struct soap *soap) {
        dd__Version version = product_version("SVN-KOR-DAVU.749", "2014-04-25");
        nasdyn__AutoWirelessConfig wireless{};
        wireless.nasdyn__State = automatic ? kEnabled : kDisabled;
        wireless.nasdyn__Status = 0;  // unknown
        nasdyn__NetAppsSecureDyn doc{};
        doc.nasdyn__Version = &version;
        doc.nasdyn__AutoWirelessConfig_ = &wireless;
        send_root(soap, &doc, "nasdyn:NetAppsSecureDyn", soap_serialize_nasdyn__NetAppsSecureDyn,
                  soap_put_nasdyn__NetAppsSecureDyn);
    }, out, length);
}

int DAVU_PutNetAppsSecureDyn(const char *body)
{
    if (!body)
        return -1;
    auto doc = read_document(MODE_IO_STRICT, body, std::strlen(body), [](struct soap *soap) {
        return soap_get_nasdyn__NetAppsSecureDyn(soap, nullptr, nullptr, nullptr);
    });
    if (!doc.ok()) {
        std::printf("%s:%d:happen error:%d !\n", __func__, __LINE__, doc.error);
        return kHttpBadRequest;
    }
    const nasdyn__AutoWirelessConfig *wireless = doc.record->nasdyn__AutoWirelessConfig_;
    return update_network_record(__func__, [&](ParameterRecord &r) {
        if (wireless)
            r.set_byte(kAutoWireless, wireless->nasdyn__State == kEnabled ? 1 : 0);
    });
}

int DAVU_GetNetAppsSecureCap(char **out, int *length)
{
    return copy_static_document("DevMgmt", "NetAppsSecureCap.xml", out, length);
}

int DAVU_GetNetAppsSecureManifest(char **out, int *length)
{
    return copy_static_document("DevMgmt", "NetAppsSecureManifest.xml", out, length);
}

}  // extern "C"
