// The send-to-USB service: its settings (the service switch in parameter record 3, the default job
// in profile store 1) and its fixed predefined jobs. The default job's read-modify-write runs under
// the one lock of the parameter records.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "davuH.h"
#include "davuparser.h"
#include "document_file.hpp"
#include "io_arena.hpp"
#include "parameter_record.hpp"
#include "platform/kvcc/kvcc.h"
#include "product_documents.hpp"
#include "send_profile.hpp"
#include "send_services.h"

namespace {

using namespace kez::davu;
namespace at = kez::davu::profile;

constexpr int kHttpBadRequest = 400;
constexpr int kHttpFailed = 500;
constexpr size_t kServiceSwitch = 1684;  // parameter record 3: 1 when the service is enabled
constexpr int kShortEdge = 1;

const char kService[] = "DevMgmt/SendUSB";
const char kFixedPath[] = "\\ZQSCANS";

ParameterRecord service_record()
{
    return ParameterRecord(KVCC_PARAM_KIND3, KVCC_PARAM_KIND3_SIZE);
}

int write_usb_document(const char *file, const std::function<void(struct soap *)> &write, char **out, int *length)
{
    return write_document(ticket_path(kService, file), MODE_IO_STRICT, 0600, write, out, length);
}

susb__Destination *fixed_destination(Arena &a)
{
    auto *d = a.make<susb__Destination>();
    d->susb__Path = a.text(kFixedPath);
    return d;
}

// The attachment members every fixed job has.
dsd__AttachmentSettings *fixed_attachment(Arena &a)
{
    auto *s = a.make<dsd__AttachmentSettings>();
    s->dd__DSColorPreference_ = a.number(kColor);
    s->dd__DSFileType_ = a.text("pdf");
    s->dd__DSImageResolution_ = a.number(resolution_of(300));
    s->dd__FileName_ = a.text("scan");
    s->dd__EncryptAttachment = a.number(kDisabled);
    s->dd__CompressAttachment = a.number(kDisabled);
    s->dd__ColorGrayscaleTiffCompression = a.number(kTiffPost6);
    s->dd__MonochromeTiffCompression = a.number(kG4);
    s->dd__FileNameIsEditable = a.number(1);
    s->dsd__DSFileTypeIsEditable = a.number(1);
    return s;
}

// The job of the list: two of it make the list.
void listed_job(Arena &a, susb__PredefinedJob *job)
{
    job->dsd__NotificationSettings_ = a.make<dsd__NotificationSettings>();
    auto *s = a.make<dsd__ScanSettings>();
    s->dd__BackgroundRemoval = a.number(3);
    s->dd__Exposure = a.number(4);
    s->dd__OriginalContentOrientation = a.number(kPortrait);
    s->dd__OriginalPageBinding = a.number(kShortEdge);
    s->dd__ScanPlexMode = a.number(kSimplex);
    s->dd__TextGraphicsPriority = a.number(2);
    s->dsd__AutoStraighten = a.number(kOn);
    job->dsd__ScanSettings_ = s;
    dsd__AttachmentSettings *f = fixed_attachment(a);
    f->dd__FileNamePrefix = a.text("%SECURITY_USERNAME%");
    f->dd__FileNameSuffix = a.text("%DEVICE_DATE_YYYYMMDD%");
    job->dsd__AttachmentSettings_ = f;
    job->susb__Destination_ = fixed_destination(a);
}

// The single job of the builders that no resource serves.
int write_single_job(char **out, int *length)
{
    return write_usb_document("PredefinedJobs.xml", [](struct soap *soap) {
        Arena a{soap};
        susb__PredefinedJob job{};
        auto *s = a.make<dsd__ScanSettings>();
        s->dd__Exposure = a.number(5);
        s->dd__OriginalContentOrientation = a.number(kPortrait);
        s->dd__ScanPlexMode = a.number(kSimplex);
        job.dsd__ScanSettings_ = s;
        dsd__AttachmentSettings *f = fixed_attachment(a);
        f->dd__DSAttachmentSize_ = a.number(kStandard);
        f->dd__FileNamePrefix = a.text("");
        f->dd__FileNameSuffix = a.text("");
        job.dsd__AttachmentSettings_ = f;
        job.susb__Destination_ = fixed_destination(a);
        auto *d = a.make<dsd__DisplaySettings>();
        d->dd__Name_ = a.text("Color Scan");
        d->dd__Description_ = a.text("PDF Color 300dpi");
        d->dsd__AvailableOnHomeScreen = a.number(0);
        d->dsd__OneTouchStart = a.number(0);
        d->dsd__Priority = a.number(1467039364);
        job.dsd__DisplaySettings_ = d;
        send_root(soap, &job, "susb:PredefinedJob", soap_serialize_susb__PredefinedJob, soap_put_susb__PredefinedJob);
    }, out, length);
}

// The default job's settings of a body into the profile, step by step as the panel expects them:
// 0, or 400 for a text longer than 259 characters (nothing is written then).
int apply_default_job(Profile &p, const susb__DefaultJob &job)
{
    if (const susb__Destination *d = job.susb__Destination_) {
        if (d->susb__Path && !p.set_text(at::kUsbPath, at::kUsbPathField, d->susb__Path)) {
            std::printf("SendUSB: Path longer than %zu characters\n", at::kUsbPathField - 1);
            return kHttpBadRequest;
        }
    }
    if (const dsd__ScanSettings *s = job.dsd__ScanSettings_) {
        if (s->dd__Exposure) {
            bool known = false;
            const int stored = exposure_store(*s->dd__Exposure, &known);
            if (!known)
                std::printf("%d cant find %d, map to %d\n", __LINE__, *s->dd__Exposure, stored);
            p.set16(at::kExposure, stored);
        }
        if (s->dsd__AutoStraighten)
            p.set_byte(at::kStraighten, *s->dsd__AutoStraighten == kOn ? 1 : 0);
        if (s->__union_ScanMediaSize == SOAP_UNION__dsd__union_ScanMediaSize_dd__ScanMediaSize) {
            const int size = media_size_store(s->union_ScanMediaSize.dd__ScanMediaSize, true);
            p.set_byte(at::kDocumentSize, size < 0 ? 0 : size);
        }
        if (s->dd__ScanPlexMode)
            p.set_byte(at::kDuplex, *s->dd__ScanPlexMode == kDuplex ? 1 : 0);
    }
    const dsd__AttachmentSettings *f = job.dsd__AttachmentSettings_;
    if (f) {
        // The panel shows the prefix in a field of 260 bytes.
        if (f->dd__FileNamePrefix && std::strlen(f->dd__FileNamePrefix) > at::kUsbPathField - 1) {
            std::printf("SendUSB: FileNamePrefix longer than %zu characters\n", at::kUsbPathField - 1);
            return kHttpBadRequest;
        }
        if (f->dd__FileNamePrefix)
            p.set_text(at::kPrefix, at::kPrefixField, f->dd__FileNamePrefix);
        if (f->dd__DSFileType_)
            file_type_store(p, f->dd__DSFileType_, true);
        if (f->dd__DSImageResolution_) {
            const int dpi = resolution_store(*f->dd__DSImageResolution_);
            p.set16(at::kResolution, dpi == 150 || dpi == 200 || dpi == 600 ? dpi : 300);
        }
        if (f->dd__DSAttachmentSize_) {
            const int size = p.byte(at::kFileSize);
            std::printf("sDefProfile.sScanParam.byFileSize=%d\n", size);
            switch (*f->dd__DSAttachmentSize_) {
            case kStandard:
                std::printf("Get Standard\n");
                if (size != 6 && size != 7)
                    p.set_byte(at::kFileSize, 6);
                break;
            case kSmall:
                std::printf("Get Small\n");
                if (size < 8)
                    p.set_byte(at::kFileSize, 8);
                break;
            case kLarge:
                std::printf("Get Large\n");
                if (size > 5)
                    p.set_byte(at::kFileSize, 3);
                break;
            default:
                std::printf("Get case Default\n");
                p.set_byte(at::kFileSize, 6);
                break;
            }
        }
        if (f->dd__MonochromeTiffCompression)
            p.set_byte(at::kMonoTiff, *f->dd__MonochromeTiffCompression == kG4 ? 1 : 0);
    }
    p.set_byte(at::kUsbMark, 2);
    const bool automatic = f && f->dd__DSColorPreference_ && *f->dd__DSColorPreference_ == kAutoDetect;
    if (f && f->dd__DSColorPreference_) {
        std::printf("dd__DSColorPreference=%d\n", *f->dd__DSColorPreference_);
        if (automatic) {
            p.set_byte(at::kColour, 3);
            if (p.byte(at::kFileType) == at::kFilePdf) {
                p.set_byte(at::kPdfA, 0);
                p.set_byte(at::kMultiPage, 1);
            } else if (p.byte(at::kFileType) == at::kFileTiff) {
                p.set_byte(at::kPdfA, 0);
            }
        } else {
            const int colour = colour_store(*f->dd__DSColorPreference_);
            if (colour >= 0)
                p.set_byte(at::kColour, colour);
        }
    }
    // A JPEG file holds no black-and-white image: it is sent grey.
    if (!automatic && p.byte(at::kFileType) == at::kFileJpeg && p.byte(at::kColour) == 0) {
        std::printf("Vududez jpeg with BW!!\n");
        p.set_byte(at::kColour, 1);
    }
    return 0;
}

bool uuid_shaped(const char *text)
{
    if (std::strlen(text) != 36)
        return false;
    for (int k : {8, 13, 18, 23})
        if (text[k] != '-')
            return false;
    return true;
}

}  // namespace

extern "C" {

int DAVU_GetSendUSBServiceManifest(char **out, int *length)
{
    return copy_static_document(kService, "SendUSBServiceManifest.xml", out, length);
}

int DAVU_GetSendUSBServiceCap(char **out, int *length)
{
    return copy_static_document(kService, "SendUSBServiceCap.xml", out, length);
}

int DAVU_GetSendUSBServiceDyn(char **out, int *length)
{
    ParameterRecord r = service_record();
    ProfileStore store(KVCC_PROFILE_USB_DEFAULT, 1);
    if (!r.read() || !store.read())
        return -1;
    const Profile p = store.at(0);
    return write_usb_document("SendUSBServiceDyn.xml", [&](struct soap *soap) {
        Arena a{soap};
        dsd__AttachmentSettings *f = attachment_of(a, p);
        const int size = p.byte(at::kFileSize);
        f->dd__DSAttachmentSize_ = a.number(size == 6 || size == 7 ? kStandard : size >= 8 ? kSmall : kLarge);
        f->dd__ColorGrayscaleTiffCompression = a.number(kTiffPost6);
        auto *s = a.make<dsd__ScanSettings>();
        bool known = false;
        s->dd__Exposure = a.number(exposure_of(p.signed16(at::kExposure), &known));
        if (!known)
            std::printf("%d cant find %d, map to 5\n", __LINE__, p.signed16(at::kExposure));
        s->dd__ScanPlexMode = a.number(p.byte(at::kDuplex) == 1 ? kDuplex : kSimplex);
        s->dsd__AutoStraighten = a.number(p.byte(at::kStraighten) == 1 ? kOn : kOff);
        s->__union_ScanMediaSize = SOAP_UNION__dsd__union_ScanMediaSize_dd__ScanMediaSize;
        s->union_ScanMediaSize.dd__ScanMediaSize = media_size_text(a, p, true);
        auto *d = a.make<susb__Destination>();
        d->susb__Path = a.text(latin1_to_utf8(p.text(at::kUsbPath, at::kUsbPathField)));
        auto *job = a.make<susb__DefaultJob>();
        job->dsd__ScanSettings_ = s;
        job->dsd__AttachmentSettings_ = f;
        job->susb__Destination_ = d;
        susb__SendUSBServiceDyn doc{};
        doc.susb__SendUSBServiceEnabled = a.number(r.byte(kServiceSwitch) == 1 ? kEnabled : kDisabled);
        doc.susb__DefaultJob_ = job;
        send_root(soap, &doc, "susb:SendUSBServiceDyn", soap_serialize_susb__SendUSBServiceDyn,
                  soap_put_susb__SendUSBServiceDyn);
    }, out, length);
}

int DAVU_PutSendUSBServiceDyn(const DavuBodyReference *reference)
{
    if (!reference || !reference->body)
        return -1;
    auto doc = read_document(MODE_BODY_STRICT, reference->body, std::strlen(reference->body), [](struct soap *soap) {
        return soap_get_susb__SendUSBServiceDyn(soap, nullptr, nullptr, nullptr);
    });
    if (!doc.ok()) {
        std::printf("%s:%d:happen error:%d !\n", __func__, __LINE__, doc.error);
        return -1;
    }
    std::lock_guard<std::mutex> g(parameter_record_lock());
    ParameterRecord r = service_record();
    ProfileStore store(KVCC_PROFILE_USB_DEFAULT, 1);
    if (!r.read() || !store.read()) {
        std::printf("%s: service settings not read\n", __func__);
        return kHttpFailed;
    }
    const susb__SendUSBServiceDyn &rec = *doc.record;
    if (rec.susb__SendUSBServiceEnabled)
        r.set_byte(kServiceSwitch, *rec.susb__SendUSBServiceEnabled == kEnabled ? 1 : 0);
    Profile p = store.at(0);
    if (rec.susb__DefaultJob_) {
        if (const int rc = apply_default_job(p, *rec.susb__DefaultJob_))
            return rc;
    }
    // The drive's file system takes ASCII names only.
    for (size_t k = 0; k < at::kUsbPathField; ++k) {
        if (p.byte(at::kUsbPath + k) & 0x80) {
            std::printf("%s: the destination path holds a non-ASCII byte\n", __func__);
            return -1;
        }
    }
    if (!r.write() || !store.write()) {
        std::printf("%s: service settings not written\n", __func__);
        return kHttpFailed;
    }
    return 0;
}

int DAVU_GetSendUSBServicePredefinedJobs(char **out, int *length)
{
    return write_usb_document("PredefinedJobs.xml", [](struct soap *soap) {
        Arena a{soap};
        susb__PredefinedJobs doc{};
        doc.__sizePredefinedJob = 2;
        doc.susb__PredefinedJob_ = a.make<susb__PredefinedJob>(2);
        for (int k = 0; k < 2; ++k)
            listed_job(a, &doc.susb__PredefinedJob_[k]);
        send_root(soap, &doc, "susb:PredefinedJobs", soap_serialize_susb__PredefinedJobs,
                  soap_put_susb__PredefinedJobs);
    }, out, length);
}

int DAVU_PostSendUSBServicePredefinedJobs(const char *body, char *new_id)
{
    if (!body || !new_id)
        return -1;
    auto doc = read_document(MODE_BODY_STRICT, body, std::strlen(body), [](struct soap *soap) {
        return soap_get_susb__PredefinedJob(soap, nullptr, nullptr, nullptr);
    });
    if (!doc.ok()) {
        std::printf("%s:%d: error,soap_read_susb__PredefinedJob happen error:%d !\n", __func__, __LINE__, doc.error);
        return -1;
    }
    const char *uuid = common_create_uuid();
    std::snprintf(new_id, 64, "%s", uuid);
    if (!uuid_shaped(uuid)) {
        std::printf("%s: UUID error %s\n", __func__, uuid);
        return -1;
    }
    const susb__PredefinedJob &job = *doc.record;
    const dsd__AttachmentSettings *f = job.dsd__AttachmentSettings_;
    std::printf("%s: job %s, file type %s, path %s\n", __func__,
                job.dsd__DisplaySettings_ && job.dsd__DisplaySettings_->dd__Name_ ? job.dsd__DisplaySettings_->dd__Name_ : "",
                f && f->dd__DSFileType_ ? f->dd__DSFileType_ : "",
                job.susb__Destination_ && job.susb__Destination_->susb__Path ? job.susb__Destination_->susb__Path : "");
    // The list is fixed: the job is not kept, the list's file is only made to exist.
    const std::string file = ticket_path(kService, "PredefinedJobs.xml");
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    return 0;
}

int DAVU_GetSendUSBServicePredefinedJobs_id(const char *, char **, int *)
{
    return 0;
}

int DAVU_PutSendUSBServicePredefinedJobs_id(const char *, const char *)
{
    return 0;
}

int DAVU_DeleteSendUSBServicePredefinedJobs_id(const char *)
{
    return 0;
}

int DAVU_ClonedSendUSBServicePredefinedJobs_id(const char *, const char *, char *)
{
    return 0;
}

int SendUSBService_PredefinedJob_get(char **out, int *length)
{
    return write_single_job(out, length);
}

int SendUSBService_PredefinedJob_getID(const char *, char **out, int *length)
{
    return write_single_job(out, length);
}

}  // extern "C"
