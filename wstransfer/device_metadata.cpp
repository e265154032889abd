// The device metadata document: the answer to a WS-Transfer Get, saying who the device is
// (ThisDevice), what model it is (ThisModel) and which services it hosts (the WS-Scan service
// and the DAVU discovery tree), advertised at the address the request arrived on.

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "common/identity.hpp"
#include "common/paths.hpp"
#include "common/xml_text.hpp"
#include "soapH.h"
#include "wstransfer/wst.hpp"
#include "wstransfer/wst_settings.hpp"
#include "wstransfer/wst_state.hpp"

namespace {

const char* const kDefaultModel = "ZQ Corvane Pro T6300 kqd2";
const char* const kManufacturer = "ZQ";
const char* const kMetadataFile = "/tmp/wsdd_wstransfer.xml";

// Appends the escaped value.
void put(std::string& out, const std::string& value) { out += kez::xml_escape(value); }

// The address text of an interface address (IPv4 or IPv6), empty for other families.
std::string ifaddr_text(const struct sockaddr* sa) {
    char text[INET6_ADDRSTRLEN] = "";
    sockaddr_to_text(text, sizeof text, sa);
    return text;
}

// Takes the connection's local address as the address to advertise: the IPv4 text for an IPv4
// (or IPv4-mapped) address, else the IPv6 text.
void take_local_address(const struct sockaddr_storage& local) {
    char v4[INET_ADDRSTRLEN] = "";
    char v6[INET6_ADDRSTRLEN] = "";
    if (local.ss_family == AF_INET6) {
        const auto* a6 = reinterpret_cast<const struct sockaddr_in6*>(&local);
        if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr)) {
            inet_ntop(AF_INET, &a6->sin6_addr.s6_addr[12], v4, sizeof v4);
        } else {
            inet_ntop(AF_INET6, &a6->sin6_addr, v6, sizeof v6);
            snprintf(wst::g_ipv6, sizeof wst::g_ipv6, "%s", v6);
        }
    } else if (local.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const struct sockaddr_in*>(&local)->sin_addr, v4,
                  sizeof v4);
    }
    if (v4[0] != '\0') snprintf(wst::g_ipv4, sizeof wst::g_ipv4, "%s", v4);
}

// Writes the metadata text to its file (created or truncated, mode 0666).
void save_metadata(const std::string& text) {
    const std::string file = kez::path(kMetadataFile);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    close(fd);
}

// Sends the GetResponse envelope: the header of the context and the metadata body.
int send_get_response(struct soap* soap, struct mex__Metadata* body) {
    soap->encodingStyle = nullptr;
    soap_serializeheader(soap);
    soap_serialize_mex__Metadata(soap, body);
    if (soap_begin_count(soap)) return soap->error;
    if ((soap->mode & SOAP_IO_LENGTH) &&
        (soap_envelope_begin_out(soap) || soap_putheader(soap) || soap_body_begin_out(soap) ||
         soap_put_mex__Metadata(soap, body, "mex:Metadata", "") || soap_body_end_out(soap) ||
         soap_envelope_end_out(soap)))
        return soap->error;
    if (soap_end_count(soap) || soap_response(soap, SOAP_OK) || soap_envelope_begin_out(soap) ||
        soap_putheader(soap) || soap_body_begin_out(soap) ||
        soap_put_mex__Metadata(soap, body, "mex:Metadata", "") || soap_body_end_out(soap) ||
        soap_envelope_end_out(soap) || soap_end_send(soap))
        return soap->error;
    return soap_closesock(soap);
}

}  // namespace

// ============================================================================================
// Values
// ============================================================================================

int read_small_file(std::string& out, const char* path, size_t max_chars) {
    out.clear();
    const std::string file = kez::path(path);
    FILE* f = fopen(file.c_str(), "rb");
    if (f == nullptr) return -1;
    out.resize(max_chars);
    const size_t n = fread(&out[0], 1, max_chars, f);
    fclose(f);
    out.resize(n);
    // A text file ends at its first NUL, as a C reader would see it.
    const size_t nul = out.find('\0');
    if (nul != std::string::npos) out.resize(nul);
    return 0;
}

void get_scanner_sn(std::string& out) {
    out.clear();
    const std::string file = kez::path("/datafs/nvram.bin");
    FILE* f = fopen(file.c_str(), "rb");
    if (f == nullptr) return;
    char image[KEZ_NVRAM_SIZE];
    const size_t n = fread(image, 1, sizeof image, f);
    fclose(f);
    if (n < KEZ_NVRAM_SERIAL_OFFSET + KEZ_NVRAM_SERIAL_LEN) return;
    out.assign(image + KEZ_NVRAM_SERIAL_OFFSET,
               strnlen(image + KEZ_NVRAM_SERIAL_OFFSET, KEZ_NVRAM_SERIAL_LEN));
}

void get_FW_version(std::string& out) { read_small_file(out, "/tmp/fw_ver.txt", 127); }

void get_friendly_name(std::string& out) {
    if (read_small_file(out, "/tmp/wsd_fname", 63) == 0 && !out.empty()) return;
    char host[64] = "";
    gethostname(host, sizeof host);
    host[sizeof host - 1] = '\0';
    printf("hostname2 is empty!\n");
    out = std::string(host) + " (" + kDefaultModel + ")";
}

const char* get_model_url() { return ""; }

const char* get_presentation_scheme(int* port) {
    *port = kez::port(80);
    return "http";
}

void wst_generate_uuid(std::string& out) {
    char uuid[KEZ_UUID_TEXT_SIZE];
    make_uuid(uuid);
    if (strcmp(uuid, "<none>") == 0) make_uuid(uuid);
    out = std::string("urn:uuid:") + uuid;
}

char* sockaddr_to_text(char* buffer, size_t size, const struct sockaddr* address) {
    buffer[0] = '\0';
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const struct sockaddr_in*>(address)->sin_addr,
                  buffer, socklen_t(size));
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const struct sockaddr_in6*>(address)->sin6_addr,
                  buffer, socklen_t(size));
    return buffer;
}

void find_ifname_by_addr(const char* address, std::string& name) {
    name.clear();
    bool v4_only = false;
    if (strstr(address, "::ffff:") != nullptr) {
        address += 7;
        v4_only = true;
    }
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    for (struct ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || !(i->ifa_flags & IFF_UP)) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && (v4_only || family != AF_INET6)) continue;
        if (ifaddr_text(i->ifa_addr) == address) {
            name = i->ifa_name;
            break;
        }
    }
    freeifaddrs(list);
}

// ============================================================================================
// The metadata text
// ============================================================================================

void build_device_metadata(const std::string& friendly_name, const std::string& serial,
                           const std::string& fw_version, const char* uuid, int ipv6) {
    std::string model_name, model_number, hardware_id;
    read_small_file(model_name, "/tmp/wsd_MakeAndModel", 255);
    read_small_file(model_number, "/tmp/wsd_productnumber", 255);
    read_small_file(hardware_id, "/tmp/wsd_hardwareid", 255);
    int presentation_port = 80;
    const char* scheme = get_presentation_scheme(&presentation_port);
    std::string host = wst::g_ipv4;
    // An IPv6 address stands in brackets in a URL.
    if (ipv6) host = wst::g_ipv6[0] != '\0' ? "[" + std::string(wst::g_ipv6) + "]" : std::string();
    const std::string id = uuid;

    std::string& m = wst::g_metadata;
    m.clear();
    // ThisDevice, in the section the reply writer opened.
    m += "<wsdp:ThisDevice><wsdp:FriendlyName xml:lang=\"en\">";
    put(m, friendly_name);
    m += "</wsdp:FriendlyName><wsdp:FirmwareVersion>";
    put(m, fw_version);
    m += "</wsdp:FirmwareVersion><wsdp:SerialNumber>";
    put(m, serial);
    m += "</wsdp:SerialNumber><df:ContainerId>{";
    put(m, id);
    m += "}</df:ContainerId></wsdp:ThisDevice></mex:MetadataSection>";
    // ThisModel.
    m += "<mex:MetadataSection Dialect=\"" WST_DPWS "/ThisModel\"><wsdp:ThisModel>";
    m += "<wsdp:Manufacturer xml:lang=\"en\">";
    put(m, kManufacturer);
    m += "</wsdp:Manufacturer><wsdp:ManufacturerUrl>";
    put(m, KEZ_MANUFACTURER_URL);
    m += "</wsdp:ManufacturerUrl><wsdp:ModelName xml:lang=\"en\">";
    put(m, model_name);
    m += "</wsdp:ModelName><wsdp:ModelNumber>";
    put(m, model_number);
    m += "</wsdp:ModelNumber><wsdp:ModelUrl>";
    put(m, get_model_url());
    m += "</wsdp:ModelUrl><wsdp:PresentationUrl>";
    put(m, std::string(scheme) + "://" + host + ":" + std::to_string(presentation_port));
    m += "</wsdp:PresentationUrl><PNPX:DeviceCategory>Scanners</PNPX:DeviceCategory>"
         "<df:DeviceCategory>Imaging.Scanner</df:DeviceCategory></wsdp:ThisModel>"
         "</mex:MetadataSection>";
    // Relationship: the hosted scan service and discovery tree; the reply writer closes the
    // section.
    m += "<mex:MetadataSection Dialect=\"" WST_DPWS "/Relationship\">"
         "<wsdp:Relationship Type=\"" WST_DPWS "/host\">";
    m += "<wsdp:Hosted><addressing:EndpointReference><addressing:Address>";
    put(m, "http://" + host + ":" + std::to_string(kez::port(53048)));
    m += "</addressing:Address><addressing:ReferenceProperties>"
         "<UNS1:ServiceIdentifier>uri:scan</UNS1:ServiceIdentifier>"
         "</addressing:ReferenceProperties></addressing:EndpointReference>"
         "<wsdp:Types>wscn:ScannerServiceType</wsdp:Types><wsdp:ServiceId>";
    put(m, "uri:" + id + "/ScanService");
    m += "</wsdp:ServiceId><PNPX:HardwareId>";
    put(m, hardware_id);
    m += "</PNPX:HardwareId><PNPX:CompatibleId>" WST_WSCN "/ScannerServiceType"
         "</PNPX:CompatibleId></wsdp:Hosted>";
    m += "<wsdp:Hosted><addressing:EndpointReference><addressing:Address>";
    put(m, "http://" + host + ":" + std::to_string(kez::port(8080)) +
               "/DevMgmt/DiscoveryTree.xml");
    m += "</addressing:Address></addressing:EndpointReference>"
         "<wsdp:Types>davu:lpDavuDiscoveryTree</wsdp:Types><wsdp:ServiceId>";
    put(m, WST_DAVU_DISCOVERYTREE_NS);
    m += "</wsdp:ServiceId></wsdp:Hosted></wsdp:Relationship>";
}

// ============================================================================================
// GetResponse
// ============================================================================================

int soap_serve___wtransfer(struct soap* soap) {
    // Which family the client uses, and the address it reached us on.
    char peer[192];
    sockaddr_to_text(peer, sizeof peer, &soap->peer.addr);
    const int isv6 = strstr(peer, "::ffff:") == nullptr;
    printf("%s... isv6=%d peerip=%s\n", __func__, isv6, peer);

    struct sockaddr_storage local;
    socklen_t local_len = sizeof local;
    memset(&local, 0, sizeof local);
    char local_text[INET6_ADDRSTRLEN] = "";
    if (getsockname(soap->socket, reinterpret_cast<struct sockaddr*>(&local), &local_len) == 0) {
        sockaddr_to_text(local_text, sizeof local_text,
                         reinterpret_cast<const struct sockaddr*>(&local));
        take_local_address(local);
    }
    std::string ifname;
    find_ifname_by_addr(local_text, ifname);
    printf("%s... interface is =%s\n", __func__, ifname.c_str());

    std::string message_id, serial, fw_version, friendly_name;
    char uuid[KEZ_UUID_TEXT_SIZE] = "";
    wst_generate_uuid(message_id);
    get_scanner_sn(serial);
    get_scanner_uuid(uuid);
    get_FW_version(fw_version);
    get_friendly_name(friendly_name);
    build_device_metadata(friendly_name, serial, fw_version, uuid, isv6);
    save_metadata(wst::g_metadata);

    // Reply header: to the sender's own address when it gave one, else anonymous.
    struct SOAP_ENV__Header* request = soap->header;
    auto* header = soap_new_SOAP_ENV__Header(soap);
    const char* from = nullptr;
    if (request != nullptr && request->wsa__From != nullptr) from = request->wsa__From->Address;
    header->wsa__To = soap_strdup(soap, from != nullptr && *from ? from : WST_WSA_ANONYMOUS);
    header->wsa__Action = soap_strdup(soap, WST_ACTION_GET_RESPONSE);
    header->wsa__MessageID = soap_strdup(soap, message_id.c_str());
    if (request != nullptr && request->wsa__MessageID != nullptr) {
        header->wsa__RelatesTo = soap_new_wsa__Relationship(soap);
        header->wsa__RelatesTo->__item = request->wsa__MessageID;
    }
    soap->header = header;

    struct mex__Metadata body;
    soap_default_mex__Metadata(soap, &body);
    body.MetadataSection.Dialect = soap_strdup(soap, WST_DPWS "/ThisDevice");
    body.MetadataSection.__any = soap_strdup(soap, wst::g_metadata.c_str());
    return send_get_response(soap, &body);
}
