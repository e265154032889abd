// WPS on the Wi-Fi station: PIN and push-button sessions (start, state, cancel) and the device's
// own PIN. The PIN is a secret: never traced, its buffers wiped; the PIN resource is only for the
// administrator (the web host's row) and its copy is not cached.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <openssl/crypto.h>

#include "davuH.h"
#include "document_file.hpp"
#include "io_arena.hpp"
#include "io_management.h"
#include "library_state.hpp"
#include "netserver_record.hpp"
#include "platform/kvcc/kvcc.h"

extern "C" int common_lock_file(int fd, const char *label, int operation, const char *caller);

namespace {

using namespace kez::davu;

constexpr int kHttpBadRequest = 400;
constexpr int kHttpNotFound = 404;
constexpr int kHttpFailed = 500;
constexpr size_t kMessageSize = 256;

enum : int { WPS_PROCESSING = 0, WPS_SUCCESS = 1, WPS_FAILURE = 2 };

bool station(const char *adapter)
{
    if (is_valid_adapter_name(adapter) != 0) {
        std::printf("Can't find valie name: %s\n", adapter ? adapter : "(null)");
        return false;
    }
    return !std::strcmp(adapter, "wifi0");
}

// A WPS PIN: 4 or 8 digits.
bool pin_ok(const char *pin)
{
    const size_t n = std::strlen(pin);
    if (n != 4 && n != 8)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (pin[k] < '0' || pin[k] > '9')
            return false;
    return true;
}

int send(const char *message)
{
    return NetClient_Msg(message) == 0 ? 0 : kHttpFailed;
}

// A session's state from the snapshot.
int session_document(const char *file, char **out, int *length)
{
    NetServerRecord rec;
    if (!rec.read(KVCC_NS_READ_CONFIG))
        return -1;
    const int status = rec.wps_running()                               ? WPS_PROCESSING
                       : rec.wps_succeeded() || !rec.wps_failed() ? WPS_SUCCESS
                                                                       : WPS_FAILURE;
    const int rc = write_document(ticket_path("IoMgmt", file), MODE_IO_STRICT, 0666, [&](struct soap *soap) {
        io__WpsSession s{};
        int code = status;
        s.wifi__WpsStatus_ = &code;
        soap_serialize_io__WpsSession(soap, &s);
        if (soap_begin_send(soap) == SOAP_OK && soap_put_io__WpsSession(soap, &s, "io:WpsSession", "") == SOAP_OK)
            soap_end_send(soap);
    }, out, length);
    return rc == 0 ? 0 : kHttpNotFound;
}

}  // namespace

extern "C" int DAVU_PostIoMgmtAdaptersPinSession(const char *adapter, const char *body)
{
    if (!station(adapter))
        return kHttpNotFound;
    if (!body)
        return -1;
    auto doc = read_document(MODE_IO_STRICT, body, std::strlen(body),
                             [](struct soap *soap) { return soap_get_io__WpsSession(soap, nullptr, nullptr, nullptr); });
    if (!doc.ok())
        return kHttpBadRequest;
    char *pin = doc.record->wifi__WpsPin_;
    if (!pin)
        return 0;
    int rc = kHttpBadRequest;
    char message[kMessageSize];
    if (pin_ok(pin)) {
        const int n = std::snprintf(message, sizeof message,
                                    "<SETVALUE><wlan0><Wireless><WPS><RunPinCode>%s</RunPinCode></WPS></Wireless>"
                                    "</wlan0></SETVALUE>",
                                    pin);
        rc = n > 0 && size_t(n) < sizeof message ? send(message) : kHttpBadRequest;
    }
    OPENSSL_cleanse(message, sizeof message);
    OPENSSL_cleanse(pin, std::strlen(pin));
    return rc;
}

extern "C" int DAVU_DeleteIoMgmtAdaptersPinSession(const char *adapter, const char *session)
{
    if (!station(adapter))
        return kHttpNotFound;
    std::printf("WPS PIN session %s cancelled\n", session ? session : "");
    return send("<SETVALUE><wlan0><Wireless><WPS><Cancel>1</Cancel></WPS></Wireless></wlan0></SETVALUE>");
}

extern "C" int DAVU_PostIoMgmtAdaptersPushButton(const char *adapter, const char *)
{
    if (!station(adapter))
        return kHttpNotFound;
    return send("<SETVALUE><wlan0><Wireless><WPS><PushButton>1</PushButton></WPS></Wireless></wlan0></SETVALUE>");
}

extern "C" int DAVU_DeleteIoMgmtAdaptersPushButton(const char *adapter, const char *session)
{
    if (!station(adapter))
        return kHttpNotFound;
    std::printf("WPS push-button session %s cancelled\n", session ? session : "");
    NetServerRecord rec;
    return rec.read(KVCC_NS_READ_WPS_CANCEL) ? 0 : kHttpFailed;
}

extern "C" int DAVU_GetIoMgmtAdaptersPinSession(const char *adapter, const char *session, char **out, int *length)
{
    if (!station(adapter))
        return kHttpNotFound;
    std::printf("WPS PIN session %s\n", session ? session : "");
    return session_document("PinSession.xml", out, length);
}

extern "C" int DAVU_GetIoMgmtAdaptersPushButton(const char *adapter, const char *session, char **out, int *length)
{
    if (!station(adapter))
        return kHttpNotFound;
    std::printf("WPS push-button session %s\n", session ? session : "");
    return session_document("PushButton.xml", out, length);
}

extern "C" int DAVU_GetIoMgmtAdaptersWPSPIN(const char *adapter, char **out, int *length)
{
    if (!station(adapter))
        return kHttpNotFound;
    if (send("<SETVALUE><wlan0><Wireless><WPS><GetPinCode>1</GetPinCode></WPS></Wireless></wlan0></SETVALUE>") != 0)
        return -1;
    NetServerRecord rec;
    if (!rec.read(KVCC_NS_READ_CONFIG))
        return -1;
    std::string pin = rec.wps_pin();
    const int rc = write_document(ticket_path("IoMgmt", "WPSPIN.xml"), MODE_IO_STRICT, 0600, [&](struct soap *soap) {
        io__WpsSession s{};
        s.wifi__WpsPin_ = &pin[0];
        soap_serialize_io__WpsSession(soap, &s);
        if (soap_begin_send(soap) == SOAP_OK && soap_put_io__WpsSession(soap, &s, "io:WpsSession", "") == SOAP_OK)
            soap_end_send(soap);
    }, out, length);
    OPENSSL_cleanse(&pin[0], pin.size());
    // The file is a working copy only: the PIN does not stay behind in it. Emptied under the
    // file's lock, so another request's copy is never cut.
    const int fd = open(ticket_path("IoMgmt", "WPSPIN.xml").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (common_lock_file(fd, "WPSPIN", LOCK_EX, "DAVU_GetIoMgmtAdaptersWPSPIN") == 0) {
            if (ftruncate(fd, 0) != 0)
                std::printf("WPSPIN.xml not emptied\n");
            common_lock_file(fd, "WPSPIN", LOCK_UN, "DAVU_GetIoMgmtAdaptersWPSPIN");
        }
        close(fd);
    }
    return rc == 0 ? 0 : kHttpNotFound;
}
