// The SharePoint send service: its settings (the service switch in the network parameter record,
// the default job in profile store 4) and its predefined jobs (profile store 25, 20 slots), with
// destination tests run by the device program.
//
// Every change is a read-modify-write of a whole store or record; all of them run under the one
// lock of the parameter records, so two requests never lose each other's change. The stored
// password is what the device program logs in with: it goes into the profile, is never traced and
// is written empty in every document.
#include <openssl/crypto.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "davuH.h"
#include "davuparser.h"
#include "document_file.hpp"
#include "io_arena.hpp"
#include "library_state.hpp"
#include "parameter_record.hpp"
#include "platform/kvcc/kvcc.h"
#include "product_documents.hpp"
#include "send_profile.hpp"
#include "send_services.h"

namespace {

using namespace kez::davu;
namespace at = kez::davu::profile;

constexpr int kHttpBadRequest = 400;
constexpr int kHttpNotFound = 404;
constexpr int kHttpNoRoom = 413;
constexpr int kHttpFailed = 500;
constexpr size_t kServiceSwitch = 17;  // network parameter record: 1 when the service is enabled

const char kService[] = "DevMgmt/SharePoint";
const char kJobPrefix[] = "/DevMgmt/SharePoint/PredefinedJobs/";

// ---- documents ------------------------------------------------------------------------------------

dsd__ScanSettings *scan_settings(Arena &a, const Profile &p)
{
    auto *s = a.make<dsd__ScanSettings>();
    s->dd__Exposure = a.number(p.signed16(at::kExposure));
    s->dd__Contrast = a.number(p.signed16(at::kContrast));
    s->dd__OriginalContentOrientation = a.number(kPortrait);
    s->__union_ScanMediaSize = SOAP_UNION__dsd__union_ScanMediaSize_dd__ScanMediaSize;
    s->union_ScanMediaSize.dd__ScanMediaSize = media_size_text(a, p, false);
    s->dd__ScanPlexMode = a.number(p.byte(at::kDuplex) == 1 ? kDuplex : kSimplex);
    return s;
}

// A job's attachment: the common members, the size classes that have a code, and what the panel
// lets a user edit.
dsd__AttachmentSettings *attachment_settings(Arena &a, const Profile &p)
{
    dsd__AttachmentSettings *s = attachment_of(a, p);
    switch (p.byte(at::kFileSize)) {
    case 6:
        s->dd__DSAttachmentSize_ = a.number(kStandard);
        break;
    case 8:
        s->dd__DSAttachmentSize_ = a.number(kSmall);
        break;
    case 3:
        s->dd__DSAttachmentSize_ = a.number(kLarge);
        break;
    default:
        break;
    }
    s->dsd__DSFileTypeIsEditable = a.number(1);
    s->dd__FileNameIsEditable = a.number(0);
    return s;
}

// One predefined job of a profile. The password is never returned: its element is empty.
void job_document(Arena &a, const Profile &p, folder__PredefinedJob *job)
{
    job->dsd__ScanSettings_ = scan_settings(a, p);
    job->dsd__AttachmentSettings_ = attachment_settings(a, p);
    job->folder__IgnoreServerCertificates = a.number(1);
    auto *windows = a.make<security__WindowsAuthenticationSettings>();
    windows->dd__UserName_ = a.text(latin1_to_utf8(p.text(at::kUser, at::kUserField)));
    windows->dd__Password_ = a.text("");
    windows->dd3__DomainName_ = a.text(latin1_to_utf8(p.text(at::kDomain, at::kDomainField)));
    auto *auth = a.make<security__AuthenticationSettings>();
    if (const char *type = credential_of(p.number(at::kCredential)))
        auth->security__CredentialType_ = a.text(type);
    auth->__union_AuthenticationSettings =
        SOAP_UNION__security__union_AuthenticationSettings_security__WindowsAuthenticationSettings_;
    auth->union_AuthenticationSettings.security__WindowsAuthenticationSettings_ = windows;
    auto *sharepoint = a.make<folder__SendSharePointDestination>();
    sharepoint->folder__SharePointPath = a.text(latin1_to_utf8(p.text(at::kPath, at::kPathField)));
    sharepoint->security__AuthenticationSettings_ = auth;
    auto *destinations = a.make<folder__SendFolderDestinations>();
    destinations->__union_SendFolderDestinations =
        SOAP_UNION__folder__union_SendFolderDestinations_folder__SendSharePointDestination_;
    destinations->union_SendFolderDestinations.folder__SendSharePointDestination_ = sharepoint;
    job->folder__SendFolderDestinations_ = destinations;
    auto *display = a.make<dsd__DisplaySettings>();
    display->dd__Name_ = a.text(latin1_to_utf8(p.text(at::kName, at::kNameField)));
    job->dsd__DisplaySettings_ = display;
    job->dd__ResourceURI = a.text(latin1_to_utf8(p.text(at::kUri, at::kUriField)));
}

int write_sharepoint_document(const char *file, const std::function<void(struct soap *)> &write, char **out,
                              int *length)
{
    return write_document(ticket_path(kService, file), MODE_IO_STRICT, 0600, write, out, length);
}

// ---- bodies ---------------------------------------------------------------------------------------

// Bodies are read strictly, one byte per character.
template <class Get>
auto read_sharepoint_body(const char *body, Get get)
{
    return read_document(MODE_BODY_STRICT, body, std::strlen(body), get);
}

// Stores a text of a body into its field; false (the request refused) when it does not fit: a cut
// password, path or user name would silently point elsewhere.
bool store_text(Profile &p, size_t offset, size_t field, const char *text, const char *what)
{
    if (!text || p.set_text(offset, field, text))
        return true;
    std::printf("SharePoint: %s longer than its field of %zu bytes\n", what, field);
    return false;
}

// The scan settings of a body. The service's own settings differ from a job's in that a plex mode
// other than simplex or duplex is not stored.
void apply_scan(Profile &p, const dsd__ScanSettings *s, bool service)
{
    if (!s)
        return;
    if (s->dd__Exposure)
        p.set16(at::kExposure, *s->dd__Exposure);
    if (s->dd__Contrast)
        p.set16(at::kContrast, *s->dd__Contrast);
    if (s->__union_ScanMediaSize == SOAP_UNION__dsd__union_ScanMediaSize_dd__ScanMediaSize) {
        const char *text = s->union_ScanMediaSize.dd__ScanMediaSize;
        int size = media_size_store(text, false);
        if (size < 0) {
            if (service)
                std::printf("%s TBD here for dd__ScanMediaSize %s!! Use a4 as default\n", __func__, text ? text : "");
            size = 0;
        }
        p.set_byte(at::kDocumentSize, size);
    }
    if (s->dd__ScanPlexMode) {
        const int plex = *s->dd__ScanPlexMode;
        if (!service)
            p.set_byte(at::kDuplex, plex == kDuplex ? 1 : 0);
        else if (plex == kSimplex || plex == kDuplex)
            p.set_byte(at::kDuplex, plex);
    }
}

// The attachment settings of a body: 0, or 400 for a prefix too long. The service's own settings
// store 300 dpi and G3 for codes that have no profile value; a job keeps the old value.
int apply_attachment(Profile &p, const dsd__AttachmentSettings *s, bool service)
{
    if (!s)
        return 0;
    if (!store_text(p, at::kPrefix, at::kPrefixField, s->dd__FileNamePrefix, "FileNamePrefix"))
        return kHttpBadRequest;
    if (s->dd__DSColorPreference_) {
        const int colour = colour_store(*s->dd__DSColorPreference_);
        if (colour >= 0)
            p.set_byte(at::kColour, colour);
    }
    if (s->dd__DSFileType_)
        file_type_store(p, s->dd__DSFileType_, false);
    if (s->dd__DSImageResolution_) {
        int dpi = resolution_store(*s->dd__DSImageResolution_);
        if (dpi < 0 && service) {
            std::printf("%s detect unknown dd__DSImageResolution %d!! Use 300 as default\n", __func__,
                        *s->dd__DSImageResolution_);
            dpi = 300;
        }
        if (dpi >= 0)
            p.set16(at::kResolution, dpi);
    }
    if (s->dd__DSAttachmentSize_) {
        const int size = attachment_store(*s->dd__DSAttachmentSize_);
        if (size >= 0)
            p.set_byte(at::kFileSize, size);
    }
    if (s->dd__MonochromeTiffCompression) {
        int tiff = mono_tiff_store(*s->dd__MonochromeTiffCompression);
        if (tiff < 0 && service) {
            std::printf("%s detect unknown dd__MonochromeTiffCompression option %d!! Use G3 as default\n", __func__,
                        *s->dd__MonochromeTiffCompression);
            tiff = 0;
        }
        if (tiff >= 0)
            p.set_byte(at::kMonoTiff, tiff);
    }
    return 0;
}

// The SharePoint destination's members of a job body.
int apply_destination(Profile &p, const folder__SendFolderDestinations *d)
{
    if (!d || d->__union_SendFolderDestinations !=
                  SOAP_UNION__folder__union_SendFolderDestinations_folder__SendSharePointDestination_)
        return 0;
    const folder__SendSharePointDestination *sp = d->union_SendFolderDestinations.folder__SendSharePointDestination_;
    if (!sp)
        return 0;
    if (!store_text(p, at::kPath, at::kPathField, sp->folder__SharePointPath, "SharePointPath"))
        return kHttpBadRequest;
    const security__AuthenticationSettings *auth = sp->security__AuthenticationSettings_;
    if (!auth)
        return 0;
    const int type = credential_store(auth->security__CredentialType_);
    if (type >= 0)
        p.set_number(at::kCredential, type);
    if (auth->__union_AuthenticationSettings !=
        SOAP_UNION__security__union_AuthenticationSettings_security__WindowsAuthenticationSettings_)
        return 0;
    const security__WindowsAuthenticationSettings *w =
        auth->union_AuthenticationSettings.security__WindowsAuthenticationSettings_;
    if (!w)
        return 0;
    if (!store_text(p, at::kUser, at::kUserField, w->dd__UserName_, "UserName") ||
        !store_text(p, at::kPassword, at::kPasswordField, w->dd__Password_, "Password") ||
        !store_text(p, at::kDomain, at::kDomainField, w->dd3__DomainName_, "DomainName"))
        return kHttpBadRequest;
    return 0;
}

// A job body into a profile: 0, or 400 (the profile is then partly changed: the caller writes
// nothing).
int apply_job(Profile &p, const folder__PredefinedJob &job)
{
    if (job.dsd__DisplaySettings_ &&
        !store_text(p, at::kName, at::kNameField, job.dsd__DisplaySettings_->dd__Name_, "Name"))
        return kHttpBadRequest;
    apply_scan(p, job.dsd__ScanSettings_, false);
    if (const int rc = apply_attachment(p, job.dsd__AttachmentSettings_, false))
        return rc;
    return apply_destination(p, job.folder__SendFolderDestinations_);
}

// The password a job body carried, wiped in the record and in the runtime's buffers.
void wipe_job(struct soap *soap, folder__PredefinedJob *job)
{
    const folder__SendFolderDestinations *d = job ? job->folder__SendFolderDestinations_ : nullptr;
    if (d && d->__union_SendFolderDestinations ==
                 SOAP_UNION__folder__union_SendFolderDestinations_folder__SendSharePointDestination_) {
        const folder__SendSharePointDestination *sp = d->union_SendFolderDestinations.folder__SendSharePointDestination_;
        const security__AuthenticationSettings *auth = sp ? sp->security__AuthenticationSettings_ : nullptr;
        if (auth && auth->__union_AuthenticationSettings ==
                        SOAP_UNION__security__union_AuthenticationSettings_security__WindowsAuthenticationSettings_) {
            const security__WindowsAuthenticationSettings *w =
                auth->union_AuthenticationSettings.security__WindowsAuthenticationSettings_;
            if (w && w->dd__Password_)
                OPENSSL_cleanse(w->dd__Password_, std::strlen(w->dd__Password_));
        }
    }
    // The runtime's receive buffer and the look-aside buffer the texts were gathered in.
    if (soap) {
        OPENSSL_cleanse(soap->buf, sizeof soap->buf);
        OPENSSL_cleanse(soap->tmpbuf, sizeof soap->tmpbuf);
        if (soap->labbuf && soap->lablen)
            OPENSSL_cleanse(soap->labbuf, soap->lablen);
    }
}

// A job body read; its password is wiped when this goes.
struct JobBody {
    BodyDocument<folder__PredefinedJob> doc;
    explicit JobBody(const char *body)
        : doc(read_sharepoint_body(body, [](struct soap *soap) {
              return soap_get_folder__PredefinedJob(soap, nullptr, nullptr, nullptr);
          }))
    {
    }
    ~JobBody() { wipe_job(doc.context ? doc.context->get() : nullptr, doc.record); }
    bool ok(const char *what) const
    {
        if (!doc.ok())
            std::printf("%s:%d:happen error:%d !\n", what, __LINE__, doc.error);
        return doc.ok();
    }
};

// ---- the predefined-job store -----------------------------------------------------------------------

struct JobStore {
    ProfileStore store{KVCC_PROFILE_SP_JOBS, KVCC_PROFILE_SLOTS};

    bool read(const char *what)
    {
        if (store.read())
            return true;
        std::printf("%s: predefined jobs not read\n", what);
        return false;
    }
    int write(const char *what) const
    {
        if (store.write())
            return 0;
        std::printf("%s: predefined jobs not written\n", what);
        return kHttpFailed;
    }
    bool is_job(int slot) { return store.at(slot).number(at::kType) == at::kSharePointJob; }
    int count()
    {
        int n = 0;
        for (int slot = 0; slot < store.size(); ++slot)
            n += is_job(slot);
        std::printf("SP profile number is %d\n", n);
        return n;
    }
    // The job whose resource URI ends in exactly this UUID; an empty id names no job.
    int find(const char *id)
    {
        if (!id || !*id)
            return -1;
        const std::string uri = std::string(kJobPrefix) + id;
        for (int slot = 0; slot < store.size(); ++slot)
            if (is_job(slot) && store.at(slot).text(at::kUri, at::kUriField) == uri)
                return slot;
        return -1;
    }
    // find() with the trace of an id that names no job.
    int find_traced(const char *id)
    {
        const int slot = find(id);
        if (slot < 0)
            std::printf("Can not find UUID %s \n", id ? id : "");
        return slot;
    }
    int free_slot()
    {
        for (int slot = 0; slot < store.size(); ++slot)
            if (store.at(slot).number(at::kType) == at::kFree)
                return slot;
        return -1;
    }
    // Makes the slot a new job with a new UUID: its text.
    std::string make_job(int slot)
    {
        const std::string uuid = common_create_uuid();
        Profile p = store.at(slot);
        p.set_number(at::kType, at::kSharePointJob);
        p.set_text(at::kUri, at::kUriField, (std::string(kJobPrefix) + uuid).c_str());
        return uuid;
    }
    // Clears a job's slot and moves the other jobs down into the first slots, in their order.
    void remove(int slot)
    {
        store.at(slot).clear();
        int to = 0;
        for (int from = 0; from < store.size(); ++from) {
            if (!is_job(from))
                continue;
            if (from != to) {
                store.at(to).copy_from(store.at(from));
                store.at(from).clear();
            }
            ++to;
        }
        for (; to < store.size(); ++to)
            store.at(to).clear();
    }
};

// ---- the service settings -------------------------------------------------------------------------

ParameterRecord network_record()
{
    return ParameterRecord(KVCC_PARAM_NETWORK, KVCC_PARAM_NETWORK_SIZE);
}

// A change of the predefined jobs by a job body: the body is read (refused: 400), then change()
// runs on the store read under the lock and answers; it writes the store itself.
template <class Change>
int change_jobs(const char *body, const char *what, Change change)
{
    if (!body)
        return -1;
    JobBody job(body);
    if (!job.ok(what))
        return kHttpBadRequest;
    std::lock_guard<std::mutex> g(parameter_record_lock());
    JobStore jobs;
    if (!jobs.read(what))
        return kHttpFailed;
    return change(jobs, *job.doc.record);
}

}  // namespace

namespace kez::davu {
std::atomic<int> davu_SP_predefiendjob_id{0};
thread_local char davu_SP_predefindjob_uuid[40];
}  // namespace kez::davu

extern "C" {

int DAVU_SP_GetPredefinedjobID(void)
{
    return davu_SP_predefiendjob_id.load();
}

void DAVU_SP_SetPredefinedjobID(void)
{
    ++davu_SP_predefiendjob_id;
}

const char *DAVU_SP_GetPredefinedjobUUID(void)
{
    return davu_SP_predefindjob_uuid;
}

void DAVU_SP_SetPredefinedjobUUID(const char *uuid)
{
    std::snprintf(davu_SP_predefindjob_uuid, sizeof davu_SP_predefindjob_uuid, "%s", uuid ? uuid : "");
}

int DAVU_GetSharePointManifest(char **out, int *length)
{
    return copy_static_document(kService, "SharePointServiceManifest.xml", out, length);
}

int DAVU_GetSharePointCap(char **out, int *length)
{
    return copy_static_document(kService, "SharePointServiceCap.xml", out, length);
}

int DAVU_GetSharePointDyn(char **out, int *length)
{
    ParameterRecord r = network_record();
    ProfileStore store(KVCC_PROFILE_SP_DEFAULT, 1);
    if (!r.read() || !store.read())
        return -1;
    const Profile p = store.at(0);
    return write_sharepoint_document("SharePointService.xml", [&](struct soap *soap) {
        Arena a{soap};
        auto *job = a.make<folder__DefaultJob>();
        job->dsd__ScanSettings_ = scan_settings(a, p);
        job->dsd__AttachmentSettings_ = attachment_settings(a, p);
        spts__SharePointService doc{};
        doc.spts__SharePointServiceEnabled = a.number(r.byte(kServiceSwitch) == 1 ? kEnabled : kDisabled);
        doc.spts__DefaultJob = job;
        send_root(soap, &doc, "spts:SharePointService", soap_serialize_spts__SharePointService,
                  soap_put_spts__SharePointService);
    }, out, length);
}

int DAVU_PutSharePointDyn(const char *body)
{
    if (!body)
        return -1;
    auto doc = read_sharepoint_body(body, [](struct soap *soap) {
        return soap_get_spts__SharePointService(soap, nullptr, nullptr, nullptr);
    });
    if (!doc.ok()) {
        std::printf("%s:%d:happen error:%d !\n", __func__, __LINE__, doc.error);
        return kHttpBadRequest;
    }
    std::lock_guard<std::mutex> g(parameter_record_lock());
    ParameterRecord r = network_record();
    ProfileStore store(KVCC_PROFILE_SP_DEFAULT, 1);
    if (!r.read() || !store.read()) {
        std::printf("%s: service settings not read\n", __func__);
        return kHttpFailed;
    }
    const spts__SharePointService &rec = *doc.record;
    if (rec.spts__SharePointServiceEnabled)
        r.set_byte(kServiceSwitch, *rec.spts__SharePointServiceEnabled == kEnabled ? 1 : 0);
    Profile p = store.at(0);
    if (const folder__DefaultJob *job = rec.spts__DefaultJob) {
        apply_scan(p, job->dsd__ScanSettings_, true);
        if (const int rc = apply_attachment(p, job->dsd__AttachmentSettings_, true))
            return rc;
    }
    if (!r.write() || !store.write()) {
        std::printf("%s: service settings not written\n", __func__);
        return kHttpFailed;
    }
    return 0;
}

int DAVU_GetSharePointPredefinedjobs(char **out, int *length)
{
    JobStore jobs;
    if (!jobs.read(__func__))
        return -1;
    const int n = jobs.count();
    return write_sharepoint_document("PredefinedJobs.xml", [&](struct soap *soap) {
        Arena a{soap};
        folder__PredefinedJobs doc{};
        doc.folder__PredefinedJob_ = n ? a.make<folder__PredefinedJob>((size_t)n) : nullptr;
        // Every slot that holds a job, in slot order.
        for (int slot = 0; slot < jobs.store.size() && doc.__sizePredefinedJob < n; ++slot)
            if (jobs.is_job(slot))
                job_document(a, jobs.store.at(slot), &doc.folder__PredefinedJob_[doc.__sizePredefinedJob++]);
        send_root(soap, &doc, "folder:PredefinedJobs", soap_serialize_folder__PredefinedJobs,
                  soap_put_folder__PredefinedJobs);
    }, out, length);
}

int DAVU_PostSharePointDynPredefinedjobs(const char *body)
{
    const char *what = __func__;
    return change_jobs(body, what, [&](JobStore &jobs, const folder__PredefinedJob &job) {
        const int slot = jobs.free_slot();
        if (slot < 0) {
            std::printf("%s can't find empty slot!\n", what);
            return kHttpNoRoom;
        }
        const std::string uuid = jobs.make_job(slot);
        Profile p = jobs.store.at(slot);
        if (const int rc = apply_job(p, job))
            return rc;
        if (const int rc = jobs.write(what))
            return rc;
        DAVU_SP_SetPredefinedjobUUID(uuid.c_str());
        return 0;
    });
}

int DAVU_GetSharePointPredefinedJobs_id(const char *id, char **out, int *length)
{
    JobStore jobs;
    if (!jobs.read(__func__))
        return -1;
    const int slot = jobs.find_traced(id);
    if (slot < 0)
        return kHttpNotFound;
    return write_sharepoint_document("PredefinedJob.xml", [&](struct soap *soap) {
        Arena a{soap};
        folder__PredefinedJob doc{};
        job_document(a, jobs.store.at(slot), &doc);
        send_root(soap, &doc, "folder:PredefinedJob", soap_serialize_folder__PredefinedJob,
                  soap_put_folder__PredefinedJob);
    }, out, length);
}

int DAVU_PutSharePointPredefinedJobs_id(const char *id, const char *body)
{
    const char *what = __func__;
    return change_jobs(body, what, [&](JobStore &jobs, const folder__PredefinedJob &job) {
        const int slot = jobs.find_traced(id);
        if (slot < 0)
            return kHttpNotFound;
        Profile p = jobs.store.at(slot);
        if (const int rc = apply_job(p, job))
            return rc;
        return jobs.write(what);
    });
}

int DAVU_DeleteSharePointPredefinedJobs_id(const char *id)
{
    std::lock_guard<std::mutex> g(parameter_record_lock());
    JobStore jobs;
    if (!jobs.read(__func__))
        return kHttpFailed;
    const int slot = jobs.find_traced(id);
    if (slot < 0)
        return kHttpNotFound;
    jobs.count();
    jobs.remove(slot);
    return jobs.write(__func__);
}

int DAVU_CloneSharePointPredefinedJobs_id(const char *body, const char *id, char *new_id)
{
    if (!new_id)
        return -1;
    const char *what = __func__;
    return change_jobs(body, what, [&](JobStore &jobs, const folder__PredefinedJob &job) {
        const int source = jobs.find_traced(id);
        if (source < 0)
            return kHttpNotFound;
        const int slot = jobs.free_slot();
        if (slot < 0) {
            std::printf("%s can't find empty slot!\n", what);
            return kHttpNoRoom;
        }
        Profile p = jobs.store.at(slot);
        p.copy_from(jobs.store.at(source));
        const std::string uuid = jobs.make_job(slot);
        if (const int rc = apply_job(p, job))
            return rc;
        if (const int rc = jobs.write(what))
            return rc;
        std::snprintf(new_id, 64, "%s", uuid.c_str());
        return 0;
    });
}

int DAVU_PostTestSharePointPredefinedJobs_id(const char *id)
{
    JobStore jobs;
    if (!jobs.read(__func__))
        return kHttpFailed;
    const int slot = jobs.find_traced(id);
    if (slot < 0)
        return kHttpNotFound;
    int result = 0;
    if (kvcc_cmd_H1_profile(davu_kvc_fd.load(), KVCC_PROFILE_CMD_TEST, slot, &result) != 0) {
        std::printf("%s: the device program did not start the test\n", __func__);
        return kHttpFailed;
    }
    return 0;
}

int DAVU_GetTestResultSharePointPredefinedJobs_id(const char *, const char *, char **out, int *length)
{
    uint8_t raw[4] = {};
    if (kvcc_read_H1_profile(davu_kvc_fd.load(), raw, sizeof raw, KVCC_PROFILE_TEST_RESULT) != 0)
        return -1;
    const int result = (int)(raw[0] | raw[1] << 8 | raw[2] << 16 | (uint32_t)raw[3] << 24);
    bool known = false;
    const int code = test_status_of(result, &known);
    if (!known)
        std::printf("%s can't case %d!!!\n", __func__, result);
    return write_sharepoint_document("PredefinedJobTestResult.xml", [&](struct soap *soap) {
        int status = code;
        spts__TestResult doc{};
        doc.dsdyn__TestStatusCode = &status;
        send_root(soap, &doc, "spts:TestResult", soap_serialize_spts__TestResult, soap_put_spts__TestResult);
    }, out, length);
}

}  // extern "C"
