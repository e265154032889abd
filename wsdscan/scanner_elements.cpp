// GetScannerElements: one ElementData per requested name, in request order.
#include "wsdscan/scanner_elements.hpp"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "common/identity.hpp"
#include "common/paths.hpp"
#include "platform/kvcc/kvcc.h"
#include "wsdscan/scanner_status.hpp"
#include "wsdscan/wsdscan_state.hpp"

namespace wsdscan {

const char kScannerModel[] = "ZQ Corvane Pro T6300 kqd2";

namespace {

const char kScannerInfo[] = "This is a Web Service Scanner";
const char kProductNumberFile[] = "/tmp/wsd_productnumber";

/* ------------------------------------------------------------------------------------------
 * Configuration
 * ------------------------------------------------------------------------------------------ */

// Resolutions and colours of either feeder side.
const int kAdfResolutions[] = {150, 200, 300, 600};

int* reply_ints(struct soap* soap, const int* v, int n) {
    int* a = static_cast<int*>(soap_malloc(soap, sizeof(int) * std::size_t(n)));
    memcpy(a, v, sizeof(int) * std::size_t(n));
    return a;
}

// ADFFront and ADFBack are alike.
wscn__ADFSideType* Kez_ADF_Side(struct soap* soap) {
    auto* s = soap_new_wscn__ADFSideType(soap);
    s->ADFOpticalResolution.Width = 600;
    s->ADFOpticalResolution.Height = 600;
    const int n = int(sizeof kAdfResolutions / sizeof kAdfResolutions[0]);
    s->ADFResolutions.Widths.__sizeWidth = n;
    s->ADFResolutions.Widths.Width = reply_ints(soap, kAdfResolutions, n);
    s->ADFResolutions.Heights.__sizeHeight = n;
    s->ADFResolutions.Heights.Height = reply_ints(soap, kAdfResolutions, n);
    s->ADFColor.ColorEntry =
        reply_texts(soap, {"Grayscale8", "RGB24"}, &s->ADFColor.__sizeColorEntry);
    s->ADFMinimumSize.Width = 3;
    s->ADFMinimumSize.Height = 3;
    s->ADFMaximumSize.Width = 8500;
    s->ADFMaximumSize.Height = 14000;
    return s;
}

wscn__ADFType* Kez_ADF_Setting(struct soap* soap) {
    auto* adf = soap_new_wscn__ADFType(soap);
    adf->ADFSupportsDuplex = true;
    adf->ADFFront = Kez_ADF_Side(soap);
    adf->ADFBack = Kez_ADF_Side(soap);
    return adf;
}

/* ------------------------------------------------------------------------------------------
 * Requested elements
 * ------------------------------------------------------------------------------------------ */

enum class ScannerElement { description, status, configuration, default_ticket, vendor, unknown };

struct ScannerElementName {
    const char* name;
    ScannerElement element;
};
const ScannerElementName kScannerElementNames[] = {
    {"wscn:ScannerDescription", ScannerElement::description},
    {"wscn:ScannerStatus", ScannerElement::status},
    {"wscn:ScannerConfiguration", ScannerElement::configuration},
    {"wscn:DefaultScanTicket", ScannerElement::default_ticket},
};

ScannerElement scanner_element_of(const char* name) {
    if (requested_name_is_vendor_section(name)) return ScannerElement::vendor;
    if (name != nullptr)
        for (const ScannerElementName& n : kScannerElementNames)
            if (strcmp(name, n.name) == 0) return n.element;
    return ScannerElement::unknown;
}

void scanner_element_fill(struct soap* soap, const char* name, wscn__ScannerElementDataType* e) {
    const ScannerElement which = scanner_element_of(name);
    e->Valid = which != ScannerElement::unknown && which != ScannerElement::vendor;
    e->Name = which == ScannerElement::vendor    ? soap_strdup(soap, kVendorSectionName)
              : which != ScannerElement::unknown ? soap_strdup(soap, name)
                                                 : nullptr;
    switch (which) {
        case ScannerElement::description: e->ScannerDescription = KEZ_ScannerDescription(soap); break;
        case ScannerElement::status: e->ScannerStatus = KEZ_ScannerStatus(soap); break;
        case ScannerElement::configuration:
            e->ScannerConfiguration = KEZ_ScannerConfiguration(soap);
            break;
        case ScannerElement::default_ticket: e->DefaultScanTicket = KEZ_DefaultScanTicket(soap); break;
        case ScannerElement::vendor: printf("xmlns:VendorSection.........No Support\n"); break;
        case ScannerElement::unknown: break;
    }
}

}  // namespace

const char kVendorSectionName[] = "xmlns:VendorSection";

bool requested_name_is_vendor_section(const char* name) {
    if (name == nullptr) return false;
    if (strcmp(name, kVendorSectionName) == 0) return true;
    const char* local = strrchr(name, ':');
    return name[0] == '"' && local != nullptr && strcmp(local + 1, "VendorSection") == 0;
}

int* reply_int(struct soap* soap, int v) { return reply_ints(soap, &v, 1); }

char** reply_text(struct soap* soap, const char* v) {
    int n = 0;
    return reply_texts(soap, {v}, &n);
}

char** reply_texts(struct soap* soap, std::initializer_list<const char*> v, int* size) {
    char** a = static_cast<char**>(soap_malloc(soap, sizeof(char*) * v.size()));
    int i = 0;
    for (const char* s : v) a[i++] = soap_strdup(soap, s != nullptr ? s : "");
    *size = i;
    return a;
}

wscn__ScannerDescriptionType* KEZ_ScannerDescription(struct soap* soap) {
    char host[64] = "";
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    host[sizeof host - 1] = '\0';
    std::string name;
    if (host[0] != '\0') {
        name = std::string(host) + "(" + kScannerModel + ")";
    } else {
        char tail[KEZ_MACTAIL_TEXT_SIZE] = "";
        get_mac_tail("wlan0", tail, 0);
        name = std::string("TAVRINE") + tail + "(" + kScannerModel + ")";
    }
    char product[257] = "";
    if (FILE* f = fopen(kez::path(kProductNumberFile).c_str(), "rb")) {
        const std::size_t n = fread(product, 1, sizeof product - 1, f);
        product[n] = '\0';
        fclose(f);
    }
    printf("*****WSDD->str_productnumber = '%s' ******\n", product);
    auto* d = soap_new_wscn__ScannerDescriptionType(soap);
    d->ScannerName = reply_texts(soap, {name.c_str()}, &d->__sizeScannerName);
    d->ScannerInfo = reply_texts(soap, {kScannerInfo}, &d->__sizeScannerInfo);
    return d;
}

wscn__ScannerStatusType* KEZ_ScannerStatus(struct soap* soap) {
    auto* st = soap_new_wscn__ScannerStatusType(soap);
    st->ScannerCurrentTime = soap_strdup(soap, kScannerCurrentTime);
    ScannerStatus status;
    memset(&status, 0, sizeof status);
    ScannerStatusView v;
    if (kvcc_inqury_status(g_command_fd, &status) != 0) {
        // No device program behind the socket: the scanner can take no job, so it is not Idle.
        printf("Get status fail!!!!!!!!\n");
        v.state = "Stopped";
    } else {
        v = scanner_status_view(status);
    }
    if (v.state != nullptr) st->ScannerState = reply_text(soap, v.state);
    if (const ScannerConditionRow* c = v.condition) {
        st->ScannerStateReasons = soap_new_wscn__ScannerStateReasonsType(soap);
        st->ScannerStateReasons->ScannerStateReason =
            reply_texts(soap, {c->reason}, &st->ScannerStateReasons->__sizeScannerStateReason);
        st->ActiveConditions = soap_new_wscn__ActiveConditionsType(soap);
        st->ActiveConditions->__sizeDeviceCondition = 1;
        auto* dc = soap_new_wscn__DeviceConditionType(soap);
        dc->Id = 0;
        dc->Time = soap_strdup(soap, kScannerCurrentTime);
        dc->Name = soap_strdup(soap, c->name);
        dc->Component = soap_strdup(soap, c->component);
        dc->Severity = soap_strdup(soap, c->severity);
        st->ActiveConditions->DeviceCondition = dc;
    }
    return st;
}

wscn__ScannerConfigurationType* KEZ_ScannerConfiguration(struct soap* soap) {
    auto* c = soap_new_wscn__ScannerConfigurationType(soap);
    wscn__DeviceSettingsType& d = c->DeviceSettings;
    d.FormatsSupported.FormatValue = reply_texts(soap, {"exif", "tiff-single-uncompressed"},
                                                 &d.FormatsSupported.__sizeFormatValue);
    d.CompressionQualityFactorSupported.MinValue = 1;
    d.CompressionQualityFactorSupported.MaxValue = 100;
    d.ContentTypesSupported.ContentTypeValue =
        reply_texts(soap, {"Photo"}, &d.ContentTypesSupported.__sizeContentTypeValue);
    d.DocumentSizeAutoDetectSupported = false;
    d.AutoExposureSupported = true;
    d.BrightnessSupported = true;
    d.ContrastSupported = true;
    d.ScalingRangeSupported.ScalingWidth.MinValue = 1;
    d.ScalingRangeSupported.ScalingWidth.MaxValue = 100;
    d.ScalingRangeSupported.ScalingHeight.MinValue = 1;
    d.ScalingRangeSupported.ScalingHeight.MaxValue = 100;
    d.RotationsSupported.RotationValue =
        reply_texts(soap, {"0"}, &d.RotationsSupported.__sizeRotationValue);
    c->ADF = Kez_ADF_Setting(soap);
    return c;
}

wscn__ScanTicketType* KEZ_DefaultScanTicket(struct soap* soap) {
    auto* t = soap_new_wscn__ScanTicketType(soap);
    t->JobDescription = soap_new_wscn__JobDescriptionType(soap);
    t->JobDescription->JobName = reply_text(soap, "Default Job");
    t->JobDescription->JobOriginatingUserName = reply_text(soap, "Default User Name");
    auto* d = soap_new_wscn__DocumentParametersType(soap);
    t->DocumentParameters = d;
    d->Format = reply_text(soap, "exif");
    d->CompressionQualityFactor = reply_int(soap, 50);
    d->ImagesToTransfer = reply_int(soap, 1);
    d->InputSource = reply_text(soap, "ADF");
    d->FilmScanMode = reply_text(soap, "NotApplicable");
    d->ContentType = reply_text(soap, "Photo");
    d->MediaSides = soap_new_wscn__MediaSidesType(soap);
    d->MediaSides->MediaFront = soap_new_wscn__MediaSideType(soap);
    d->MediaSides->MediaFront->ColorProcessing = reply_text(soap, "RGB24");
    d->MediaSides->MediaFront->Resolution = soap_new_wscn__ResolutionType(soap);
    d->MediaSides->MediaFront->Resolution->Width = 300;
    d->MediaSides->MediaFront->Resolution->Height = 300;
    return t;
}

}  // namespace wsdscan

using namespace wsdscan;

int __wscn__GetScannerElements(struct soap* soap, _wscn__GetScannerElementsRequest* request,
                               _wscn__GetScannerElementsResponse* reply) {
    printf("%s Start\n", "__wscn__GetScannerElements");
    if (request == nullptr || request->RequestedElements == nullptr) {
        printf("wscn__GetScannerElementsRequest haven't ant data\n");
        return -1;
    }
    const wscn__RequestedElementsType* r = request->RequestedElements;
    const int n = r->__sizeName > 0 ? r->__sizeName : 0;
    reply->ScannerElements = soap_new_wscn__ScannerElementsType(soap);
    reply->ScannerElements->__sizeElementData = n;
    reply->ScannerElements->ElementData =
        n > 0 ? soap_new_wscn__ScannerElementDataType(soap, n) : nullptr;
    for (int i = 0; i < n; ++i)
        scanner_element_fill(soap, r->Name[i], &reply->ScannerElements->ElementData[i]);
    printf("%s End\n", "__wscn__GetScannerElements");
    return 0;
}
