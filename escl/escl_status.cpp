// The ScannerStatus document with its job list (at most 7 jobs with their PWG states), and the
// ScanImageInfo document of each completed side.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/paths.hpp"
#include "davuparser.h"
#include "escl_codes.hpp"
#include "escl_documents.hpp"
#include "escl_state.hpp"
#include "namespace_hosts.h"

namespace kez::escl {

using namespace kez::davu;

std::string status_path() { return kez::path("/tmp/xml_tickets/eSCL/ScannerStatus.xml"); }
// Only eSCL_FWUpdateScanJobInfo uses this here: it copies the template over the live status file
// when that file lists no job.
std::string status_template() { return kez::path("/web/eSCL/ScannerStatus.xml"); }
std::string capabilities_path() { return kez::path("/web/eSCL/ScannerCapabilities"); }
std::string manifest_path() { return kez::path("/tmp/xml_tickets/eSCL/eSclManifest.xml"); }
std::string imageinfo_path() { return kez::path("/tmp/xml_tickets/eSCL/ScanImageInfo.xml"); }

// ---- the status file ---------------------------------------------------------------------------

namespace {

// gSOAP reads the document from these bytes and writes it into a string, so that a document is
// one read and one write of its file instead of one system call per token.
struct MemoryIo {
    // Borrowed input. The string must stay alive and unchanged until the parse that reads it has
    // ended.
    const std::string *in = nullptr;
    // Offset of the next unread byte. It never passes the end of the input, so the subtraction in
    // memory_recv cannot wrap.
    size_t at = 0;
    std::string *out = nullptr;
};

// gSOAP calls this whenever its buffer runs dry, and a return of 0 tells it the input has ended. A
// 100-byte document read through a 64-byte buffer gives 64, then 36, then 0.
size_t memory_recv(struct soap *soap, char *buffer, size_t size)
{
    auto *io = static_cast<MemoryIo *>(soap->user);
    const size_t n = std::min(size, io->in->size() - io->at);
    std::memcpy(buffer, io->in->data() + io->at, n);
    io->at += n;
    return n;
}

// May be called several times for one document, so each piece is appended. The string is complete
// only after soap_end_send has flushed the last piece.
int memory_send(struct soap *soap, const char *data, size_t n)
{
    static_cast<MemoryIo *>(soap->user)->out->append(data, n);
    return SOAP_OK;
}

// The whole file behind fd from its start; false when it cannot be read.
bool read_all(int fd, std::string *bytes)
{
    bytes->clear();
    char buffer[16384];
    for (off_t at = 0;;) {
        // pread takes its own offset and leaves the descriptor's position alone, so the same
        // descriptor can be read again after a write. An interrupted call is repeated at the same
        // offset, and an empty file counts as a successful read of no bytes.
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes->append(buffer, size_t(n));
        at += n;
    }
}

}  // namespace

StatusFile::StatusFile(const std::string &path)
{
    // A missing file is created empty. load() then returns false and the record keeps its
    // defaults, so the first caller needs no special case.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        locked_ = common_lock_file(fd_, "Read", LOCK_EX, "StatusFile") == 0;
}

// Builds the gSOAP context on first use, so a caller that only moves bytes, such as a cached
// status poll, never pays for one. The record gets its defaults at that moment, which is why
// callers ask for soap() and test it for null before they touch record().
struct soap *StatusFile::soap()
{
    if (!ctx_) {
        ctx_ = std::make_unique<BindingContext>(MODE_UTF8_LENIENT);
        if (*ctx_)
            soap_default_scan__ScannerStatusType(ctx_->get(), &record_);
    }
    return ctx_->get();
}

StatusFile::~StatusFile()
{
    release();
}

// Can be called early to give the lock back before slow work. The destructor calls it again, and
// the -1 left in fd_ turns that second call into a no-op. The loaded text and the record are not
// touched.
void StatusFile::release()
{
    if (fd_ < 0)
        return;
    // The unlock has to come before close(), because it needs the descriptor, and it is done only
    // when the constructor really got the lock.
    if (locked_)
        common_lock_file(fd_, "Write", LOCK_UN, "StatusFile");
    close(fd_);
    fd_ = -1;
    locked_ = false;
}

// An empty or unreadable file stops at load(), so the record is not parsed into. Several callers
// ignore the result and carry on with the default record.
bool StatusFile::read()
{
    return load() && parse();
}

// Fetches the bytes without parsing them. An empty file counts as a failure, since it holds no
// document.
bool StatusFile::load()
{
    return fd_ >= 0 && read_all(fd_, &text_) && !text_.empty();
}

bool StatusFile::parse()
{
    struct soap *soap = this->soap();
    if (!soap || text_.empty())
        return false;
    MemoryIo io;
    io.in = &text_;
    // The callback finds its source through soap->user. It points at a local variable, so it is
    // cleared again before returning.
    soap->user = &io;
    soap->frecv = memory_recv;
    bool ok = soap_begin_recv(soap) == SOAP_OK && soap_get_scan__ScannerStatusType(soap, &record_, nullptr, nullptr);
    if (ok)
        soap_end_recv(soap);
    soap->user = nullptr;
    return ok;
}

// Serialises the record into memory first and touches the file only when the whole document was
// produced. A gSOAP failure therefore leaves the old file in place and returns -1.
int StatusFile::write()
{
    struct soap *soap = this->soap();
    if (fd_ < 0 || !soap)
        return -1;
    std::string bytes;
    MemoryIo io;
    io.out = &bytes;
    soap->user = &io;
    soap->fsend = memory_send;
    int rc = -1;
    if (soap_begin_send(soap) == SOAP_OK) {
        // gSOAP's serialize pass walks the record's pointers before anything is put out, so it has
        // to come between soap_begin_send and the put call.
        soap_serialize_scan__ScannerStatusType(soap, &record_);
        if (soap_put_scan__ScannerStatusType(soap, &record_, "scan:ScannerStatus", "") == SOAP_OK &&
            soap_end_send(soap) == SOAP_OK)
            rc = 0;
    }
    soap->user = nullptr;
    return rc == 0 ? write_text(bytes) : -1;
}

// text_ mirrors what the file is known to hold. Equal bytes need no write, which spares the file
// when a poll changes nothing.
int StatusFile::write_text(const std::string &bytes)
{
    if (fd_ < 0)
        return -1;
    if (bytes == text_)
        return 0;
    // Forget the mirror before touching the file. If the truncate or the write fails, the old text
    // must not be taken for the file's content by a later comparison.
    text_.clear();
    // Truncating first keeps the tail of a longer old document from surviving behind a shorter new
    // one. A short write counts as a failure.
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
        return -1;
    text_ = bytes;
    return 0;
}

// Changes the file and text_ but not the record. A caller that goes on with the record has to
// reset it and read() again.
int StatusFile::replace_with(const std::string &path)
{
    char *text = nullptr;
    int length = 0;
    if (fd_ < 0 || common_read_file_data(path.c_str(), &text, &length) != 0)
        return -1;
    const std::string bytes(text, size_t(length));
    std::free(text);
    return write_text(bytes);
}

// Hands out a heap copy that the caller must release with free(). An empty document is an error,
// and a null length is allowed.
int copy_out(const std::string &bytes, char **out, int *length)
{
    if (!out || bytes.empty())
        return -1;
    // The extra zeroed byte ends the copy as a C string. It is not counted in *length.
    char *copy = static_cast<char *>(std::calloc(bytes.size() + 1, 1));
    if (!copy)
        return -1;
    std::memcpy(copy, bytes.data(), bytes.size());
    *out = copy;
    if (length)
        *length = int(bytes.size());
    return 0;
}

}  // namespace kez::escl

namespace {

using namespace kez::escl;
using namespace kez::davu;

// The copy belongs to the soap context and goes away with it, so records may point at text built
// in a local buffer but must not outlive their StatusFile.
char *arena_text(struct soap *soap, const std::string &s)
{
    return soap_strdup(soap, s.c_str());
}

// The list of reason texts of a job (one reason, or none for an empty element).
_pwg__JobStateReasons *job_reasons(struct soap *soap, const char *reason)
{
    auto *r = soap_new__pwg__JobStateReasons(soap);
    if (!r)
        return nullptr;
    // Without a reason the new element stays at its defaults, with no entries in its list.
    if (reason) {
        r->__sizeJobStateReason = 1;
        r->pwg__JobStateReason = (char **)soap_malloc(soap, sizeof(char *));
        if (!r->pwg__JobStateReason)
            return nullptr;
        r->pwg__JobStateReason[0] = soap_strdup(soap, reason);
    }
    return r;
}

// Job state of the engine -> PWG job state and its one reason.
struct JobStateRow {
    // The engine's number, as found in EsclJobStatus::status.
    int state;
    int pwg_state;
    const char *reason;  // null: an empty JobStateReasons element
};

// Several engine states share a PWG state and differ only in the reason: 4 and 5 are both
// JOB_CANCELED, but 5 reports JobCanceledAtDevice. A state outside 1 to 7 has no row.
const JobStateRow job_state_rows[] = {
    {1, JOB_PENDING, "JobScanning"},
    {2, JOB_PROCESSING, "JobScanning"},
    {3, JOB_COMPLETED, "JobCompletedSuccessfully"},
    {4, JOB_CANCELED, "JobCanceledByUser"},
    {5, JOB_CANCELED, "JobCanceledAtDevice"},
    {6, JOB_ABORTED, "ErrorsDetected"},
    {7, JOB_PENDING_HELD, nullptr},
};

// Fills one JobInfo from the engine's job record (the job age is the current AgeTime).
void setjobstatus(struct soap *soap, scan__ScanJobInfoType &info, const EsclJobStatus &job)
{
    char text[64];
    // This exact form is also the key by which eSCL_FWUpdateScanJobInfo finds the job again, so
    // both formats must change together.
    std::snprintf(text, sizeof text, "/eSCL/ScanJobs/%d", job.jobid);
    info.pwg__JobUri = arena_text(soap, text);
    // An updated job already has this element from the parsed file and reuses it; a fresh one has
    // none yet.
    if (!info.pwg__JobUuid)
        info.pwg__JobUuid = soap_new__pwg__JobUuid(soap);
    if (info.pwg__JobUuid) {
        // The number is padded to at least four digits: job 7 gives 1876-0007 and job 12345 gives
        // 1876-12345. ScanImageInfo builds the same id, so the two documents agree.
        std::snprintf(text, sizeof text, "1876-%04u", (unsigned)job.jobid);
        info.pwg__JobUuid->__item = arena_text(soap, text);
    }
    // The callers set AgeTime before they come here, as this line freezes it into the document.
    info.scan__Age = arena_text(soap, std::to_string(AgeTime.load()));
    info.pwg__ImagesCompleted = job.sendimg;
    if (!info.pwg__ImagesToTransfer)
        info.pwg__ImagesToTransfer = soap_new__pwg__ImagesToTransfer(soap);
    if (info.pwg__ImagesToTransfer)
        info.pwg__ImagesToTransfer->__item = job.remainimg;
    for (const JobStateRow &row : job_state_rows) {
        if (row.state == job.status) {
            info.pwg__JobState = row.pwg_state;
            info.pwg__JobStateReasons = job_reasons(soap, row.reason);
            return;
        }
    }
    // An unknown state is only traced. The URI, age and counts above are already updated, while
    // the job's previous state and reasons stay.
    std::printf("%s....Can't case status=%d\n", "setjobstatus", job.status);
}

// Pending, processing and held jobs are the ones that count as unfinished.
bool finished(int pwg_state)
{
    return pwg_state == JOB_ABORTED || pwg_state == JOB_CANCELED || pwg_state == JOB_COMPLETED;
}

// The feeder state of an error code; null for a code without one.
const char *adf_state_of_error(unsigned code)
{
    switch (code) {
    case KVCE_ADF_MISPICK: return "ScannerAdfMispick";
    case KVCE_ADF_JAM:
    case KVCE_ADF_JAM2: return "ScannerAdfJam";
    case KVCE_ADF_MULTIFEED: return "ScannerAdfMultipickDetected";
    case KVCE_ADF_DUPLEX_PAGE_TOO_LONG: return "ScannerAdfDuplexPageTooLong";
    case KVCE_ADF_PAGE_TOO_SHORT: return "ScannerAdfDuplexPageTooShort";
    case KVCE_ADF_COVER_OPEN: return "ScannerAdfHatchOpen";
    case KVCE_ADF_EMPTY: return "ScannerAdfEmpty";
    default: return nullptr;
    }
}

// Puts the new job first, then the previous first job, then the unfinished other jobs; at most 7.
void add_job(struct soap *soap, scan__ScannerStatusType &st, const EsclJobStatus &job)
{
    // The entries are shallow copies whose pointers lead into the same soap context, so old and
    // new jobs can share one list without copying their texts.
    std::vector<scan__ScanJobInfoType> jobs;
    scan__ScanJobInfoType fresh;
    soap_default_scan__ScanJobInfoType(soap, &fresh);
    setjobstatus(soap, fresh, job);
    jobs.push_back(fresh);
    if (!st.scan__Jobs || st.scan__Jobs->__sizeJobInfo <= 0 || !st.scan__Jobs->scan__JobInfo) {
        std::printf("still no job\n");
    } else {
        std::printf("has 1 job\n");
        const auto *old = st.scan__Jobs->scan__JobInfo;
        // The previous first job is kept even when it has finished, so its result can still be
        // read after the next job begins.
        jobs.push_back(old[0]);
        // With seven unfinished old jobs the new list is the new job, old[0] and old[1] to old[5];
        // old[6] drops out.
        for (int i = 1; i < st.scan__Jobs->__sizeJobInfo && jobs.size() < 7; ++i)
            if (!finished(old[i].pwg__JobState))
                jobs.push_back(old[i]);
    }
    auto *list = soap_new__scan__ScannerStatusType_Jobs(soap);
    // The record needs a plain array that lives as long as the context, while the vector dies on
    // return. If an allocation fails, the old list stays in place.
    auto *array = soap_new_scan__ScanJobInfoType(soap, (int)jobs.size());
    if (!list || !array)
        return;
    for (size_t i = 0; i < jobs.size(); ++i)
        array[i] = jobs[i];
    list->__sizeJobInfo = (int)jobs.size();
    list->scan__JobInfo = array;
    st.scan__Jobs = list;
}

// Checks the container, the count and the array together, so that callers may use scan__JobInfo[0]
// without further tests.
bool has_jobs(const scan__ScannerStatusType &st)
{
    return st.scan__Jobs && st.scan__Jobs->__sizeJobInfo > 0 && st.scan__Jobs->scan__JobInfo;
}

long now_seconds()
{
    return (long)std::time(nullptr);
}

// The panel takes the job over: the first job is cancelled by the user and the main device
// program is told through /tmp/PanelWalkupFlag.txt.
void panel_handover(struct soap *soap, scan__ScannerStatusType &st)
{
    if (has_jobs(st)) {
        // The first entry is the newest job, because add_job puts each new one at the front.
        auto &first = st.scan__Jobs->scan__JobInfo[0];
        first.pwg__JobState = JOB_CANCELED;
        first.pwg__JobStateReasons = job_reasons(soap, "JobCanceledByUser");
    }
    st.scan__AdfState = (char *)"ScannerAdfLoaded";
    std::string flag = kez::path("/tmp/PanelWalkupFlag.txt");
    if (FILE *f = std::fopen(flag.c_str(), "w")) {
        std::fputs("1", f);
        std::fclose(f);
    }
}

// The scanner part of the status document from a status reply: version, state, feeder state, and
// what a jam or the panel's take-over does to the first job.
void apply_scanner_status(struct soap *soap, scan__ScannerStatusType &st, const ScannerStatus &reply,
                          int flatbed)
{
    st.pwg__Version = (char *)"2.9";
    // Drops reasons parsed from the previous document, so PowerDown does not linger once the
    // scanner stops reporting it.
    st.pwg__StateReasons = nullptr;
    if (reply.wFWInfo == 0) {
        st.pwg__State = STATE_IDLE;
        if (reply.byPowerDown == 1) {
            auto *reasons = soap_new__pwg__StateReasons(soap);
            if (reasons) {
                reasons->__sizeStateReason = 1;
                // The reasons are attached to the record only once this array exists; otherwise
                // the document goes out without them.
                reasons->pwg__StateReason = (char **)soap_malloc(soap, sizeof(char *));
                if (reasons->pwg__StateReason) {
                    reasons->pwg__StateReason[0] = (char *)"PowerDown";
                    st.pwg__StateReasons = reasons;
                }
            }
        }
    } else if (reply.wFWInfo == 4) {
        st.pwg__State = STATE_PROCESSING;
    } else {
        st.pwg__State = STATE_OTHER;
    }

    const bool handed_to_panel = reply.byFeederFlag != 0;
    const unsigned code = reply.dwLastErr;
    if (code == KVCE_OK) {
        // Bit 0, the open hatch, wins over bit 1, loaded paper: a value of 3 reports
        // ScannerAdfHatchOpen.
        if (reply.wSensorStatus & 1)
            st.scan__AdfState = (char *)"ScannerAdfHatchOpen";
        else if (reply.wSensorStatus & 2)
            st.scan__AdfState = (char *)"ScannerAdfLoaded";
        else
            st.scan__AdfState = (char *)"ScannerAdfEmpty";
    } else if (const char *adf = adf_state_of_error(code)) {
        st.scan__AdfState = (char *)adf;
        const bool jam = code == KVCE_ADF_JAM || code == KVCE_ADF_JAM2;
        // The panel's take-over cancels the first job in the document for every feeder error, but
        // asks the running scan to cancel only when the error is not a jam.
        if (handed_to_panel) {
            panel_handover(soap, st);
            if (!jam)
                cancelflag = 1;
        } else if (jam && !flatbed && has_jobs(st)) {
            auto &first = st.scan__Jobs->scan__JobInfo[0];
            first.pwg__JobState = JOB_ABORTED;
            first.pwg__JobStateReasons = job_reasons(soap, "ErrorsDetected");
            if (first.pwg__ImagesCompleted > 0)
                first.pwg__ImagesCompleted -= 1;
            if (first.pwg__ImagesToTransfer && first.pwg__ImagesToTransfer->__item > 0)
                first.pwg__ImagesToTransfer->__item -= 1;
        }
    } else {
        // A code without a feeder state is traced with the raw reply and reported as an empty
        // feeder. The job list is left alone.
        std::printf("DETECT ABNORMAL STATUS!!!!!\n");
        std::printf("pStatus->dwLastErr =%#x\n", reply.dwLastErr);
        std::printf("pStatus->wFWInfo =%#x\n", reply.wFWInfo);
        std::printf("pStatus->byFlowStatus =%#x\n", reply.byFlowStatus);
        std::printf("pStatus->byID =%#x\n", reply.byID);
        std::printf("pStatus->wSensorStatus =%#x\n", reply.wSensorStatus);
        st.scan__AdfState = (char *)"ScannerAdfEmpty";
    }
}

// What of a status reply the document is made from.
struct StatusKey {
    // Holds each reply field that decides the content of a cacheable document. If
    // apply_scanner_status starts to use another field, it must be added here and to the
    // comparison, or the cache will return stale documents.
    uint32_t code;
    uint16_t state;
    uint16_t sensors;
    uint8_t power_down;
    uint8_t panel;
    // Part of the key because a jam aborts the first job only when the scan is not from the
    // flatbed.
    int flatbed;
    bool operator==(const StatusKey &o) const
    {
        return code == o.code && state == o.state && sensors == o.sensors && power_down == o.power_down &&
               panel == o.panel && flatbed == o.flatbed;
    }
};

StatusKey status_key(const ScannerStatus &r, int flatbed)
{
    // Filled by position, so the order must follow the members of StatusKey.
    return StatusKey{r.dwLastErr, r.wFWInfo, r.wSensorStatus, r.byPowerDown, r.byFeederFlag, flatbed};
}

// True when the document follows from the reply and the file alone: no panel take-over (which
// writes the walk-up flag and may cancel the scan) and no abnormal code (which is traced).
bool status_is_pure(const ScannerStatus &r)
{
    // The take-over flag matters only together with a feeder error, so a reply with KVCE_OK
    // qualifies whatever byFeederFlag holds.
    return r.dwLastErr == KVCE_OK || (adf_state_of_error(r.dwLastErr) && r.byFeederFlag == 0);
}

// The last status document made: the same reply on the same file bytes gives the same bytes, so
// a poll of an unchanged scanner neither parses nor rewrites the file.
class StatusCache {
public:
    // Compares the complete file text as well as the key, so a job-list update made between two
    // polls turns into a miss.
    bool find(const StatusKey &key, const std::string &before, std::string *after)
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!valid_ || !(key == key_) || before != before_)
            return false;
        *after = after_;
        return true;
    }
    void store(const StatusKey &key, const std::string &before, const std::string &after)
    {
        std::lock_guard<std::mutex> g(lock_);
        // A document made from an empty file is not reused. The single entry is overwritten by
        // each store.
        valid_ = !before.empty();
        key_ = key;
        before_ = before;
        after_ = after;
    }

private:
    std::mutex lock_;
    // False until a usable document has been stored, so the empty initial key never matches.
    bool valid_ = false;
    StatusKey key_{};
    std::string before_;
    std::string after_;
};

// Never destroyed: a request thread may still read it while the host exits.
StatusCache &status_cache()
{
    // The local static is initialised once even when several threads arrive together, and the
    // object behind it is left on the heap.
    static StatusCache &cache = *new StatusCache;
    return cache;
}

}  // namespace

namespace kez::escl {

int stopped_status_document(char **out, int *length)
{
    StatusFile file(status_path());
    if (!file.is_open() || !file.soap())
        return -1;
    // The result is ignored on purpose of the flow: without a readable document the fields below
    // are set on the default record.
    file.read();
    // No device program: the scanner can take no job. Its feeder's state is not known, and the
    // job list stays as it was.
    scan__ScannerStatusType &st = file.record();
    st.pwg__Version = (char *)"2.9";
    st.pwg__State = STATE_STOPPED;
    st.pwg__StateReasons = nullptr;
    st.scan__AdfState = nullptr;
    file.write();
    const std::string document = file.text();
    file.release();
    // A null out asks only for the file to be refreshed.
    if (!out)
        return 0;
    return copy_out(document, out, length);
}

}  // namespace kez::escl

extern "C" {

// Brings the status file up to date with the scanner's reply and, when out is given, returns a
// copy of the document. The file lock is held from load to write, so a job update that takes the
// same lock cannot slip in between and be lost.
int eSCL_GetScanStatus(const ScannerStatus *reply, char **out, int *length, int flatbed)
{
    if (!reply)
        return -1;
    StatusFile file(status_path());
    if (!file.is_open())
        return -1;
    // Only the bytes are needed to ask the cache; parsing is put off until a miss.
    file.load();
    const StatusKey key = status_key(*reply, flatbed);
    std::string document;
    if (status_is_pure(*reply) && status_cache().find(key, file.text(), &document)) {
        // After a poll that changed the file, the next one starts from the new bytes and misses
        // once. From then on input and output are the same, and this call finds nothing to write.
        file.write_text(document);
    } else {
        // Copied before write(), which replaces the text that the cache needs as its input side.
        const std::string before = file.text();
        if (!file.soap())
            return -1;
        file.parse();
        apply_scanner_status(file.soap(), file.record(), *reply, flatbed);
        file.write();
        if (status_is_pure(*reply))
            status_cache().store(key, before, file.text());
    }
    document = file.text();
    // The client's copy is made after the lock is given back.
    file.release();
    if (!out)
        return 0;
    int rc = copy_out(document, out, length);
    if (rc != 0)
        std::printf("OOOOOOOOOOOPS!!! Read %s error!!!!\n", status_path().c_str());
    return rc;
}

// Enters a new job at the head of the list. It takes only the file's lock; scan_job_mutex, which
// escl_state.hpp names for every job-list write, is not taken here.
int eSCL_FWSetScanJobInfo(const EsclJobStatus *job)
{
    if (!job)
        return -1;
    std::printf("gsoap mode:%s jobid=%d status=%d\n", __func__, job->jobid, job->status);
    StatusFile file(status_path());
    if (!file.is_open() || !file.soap())
        return -1;
    file.read();
    // Both must be set before add_job, which writes AgeTime into the entry. A new job starts at
    // age 0, and later updates count from this moment.
    AgeTime_before = now_seconds();
    AgeTime = 0;
    add_job(file.soap(), file.record(), *job);
    file.write();
    return 0;
}

int eSCL_FWUpdateScanJobInfo(const EsclJobStatus *job)
{
    if (!job)
        return -1;
    StatusFile file(status_path());
    if (!file.is_open() || !file.soap())
        return -1;
    file.read();
    long now = now_seconds();
    // The age is the time since the last job-list write, not since the job began. Written at 1000
    // and updated at 1012 and 1015, it becomes 12 and then 3.
    AgeTime = now - AgeTime_before.load();
    AgeTime_before = now;
    scan__ScannerStatusType &st = file.record();
    if (!has_jobs(st)) {
        std::printf("!!!!!!!!!!!!!!NG!!!!!!!!!!!!!! ");
        AgeTime = 0;
        // With no job to update, the file is rebuilt from the template and the job is entered as
        // new. The record is reset before the second read so that nothing parsed from the old file
        // remains in it.
        file.replace_with(status_template());
        soap_default_scan__ScannerStatusType(file.soap(), &st);
        file.read();
        add_job(file.soap(), st, *job);
        file.write();
        return 0;
    }
    char uri[64];
    std::snprintf(uri, sizeof uri, "/eSCL/ScanJobs/%d", job->jobid);
    for (int i = 0; i < st.scan__Jobs->__sizeJobInfo; ++i) {
        scan__ScanJobInfoType &info = st.scan__Jobs->scan__JobInfo[i];
        if (!info.pwg__JobUri || std::strcmp(info.pwg__JobUri, uri) != 0)
            continue;
        setjobstatus(file.soap(), info, *job);
        // An aborted job also sets the feeder state when its error code has one; other codes leave
        // the state as it was.
        if (job->status == 6)
            if (const char *adf = adf_state_of_error((unsigned)job->errcode))
                st.scan__AdfState = (char *)adf;
        file.write();
        return 0;
    }
    // An unknown job id is not an error: the file stays untouched and the caller gets 0.
    std::printf("%s, Ignore write status file since can not find..\n", __func__);
    return 0;
}

// Reports the first job of the list. A file that cannot be read or has no job yields id 0, not
// busy and a return of 0, so callers cannot tell these cases apart.
int eSCL_FWGetScanJobInfo(int *jobid, int *busy)
{
    if (jobid)
        *jobid = 0;
    StatusFile file(status_path());
    if (!file.is_open() || !file.soap() || !file.read() || !has_jobs(file.record())) {
        if (busy)
            *busy = 0;
        return 0;
    }
    const scan__ScanJobInfoType &first = file.record().scan__Jobs->scan__JobInfo[0];
    // The id is the last part of the URI: /eSCL/ScanJobs/12 leaves /12 here, and atoi then gives
    // 12.
    const char *slash = first.pwg__JobUri ? std::strrchr(first.pwg__JobUri, '/') : nullptr;
    if (jobid && slash)
        *jobid = std::atoi(slash + 1);
    // For any other state, such as JOB_PENDING_HELD, *busy keeps the value the caller put there,
    // so it should be initialised.
    if (busy) {
        if (first.pwg__JobState == JOB_PENDING || first.pwg__JobState == JOB_PROCESSING)
            *busy = 1;
        else if (finished(first.pwg__JobState))
            *busy = 0;
    }
    return 0;
}

// Shows the scanner as busy without a status reply. The job list is kept, and the next
// eSCL_GetScanStatus sets version and state again.
int eSCL_GetScanStatus_ForReserve(void)
{
    StatusFile file(status_path());
    if (!file.is_open() || !file.soap())
        return -1;
    file.read();
    file.record().pwg__Version = (char *)"2.5";
    file.record().pwg__State = STATE_PROCESSING;
    file.write();
    return 0;
}

int eSCL_GetScanImageInfo(const EsclImageInfo *info)
{
    if (!info)
        return -1;
    // The lowest byte of autoflags tells of cropping and the next one of a blank page: 0x0100
    // means a blank page without cropping.
    const bool autocrop = (info->autoflags & 0xFF) != 0;
    const bool blank = ((info->autoflags >> 8) & 0xFF) != 0;
    // Needs both the setting and colour mode 0, so exposure and ColorDetected are never true
    // together.
    const bool exposure = AUTO_THRESHOLD_flg != 0 && info->colormode == 0;
    auto word = [](bool b) { return b ? "true" : "false"; };
    char text[2048];
    int n = std::snprintf(
        text, sizeof text,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<scan:ScanImageInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:scan=\"http://" KEZ_NS_HOST2 "/imaging/escl/2011/05/03\" "
        "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\">\r\n"
        "<pwg:JobUri>/eSCL/ScanJobs/%d</pwg:JobUri>\r\n"
        "<pwg:JobUuid>1876-%04u</pwg:JobUuid>\r\n"
        "<scan:ActualWidth>%d</scan:ActualWidth>\r\n"
        "<scan:ActualHeight>%d</scan:ActualHeight>\r\n"
        "<scan:ActualBytesPerLine>%d</scan:ActualBytesPerLine>\r\n"
        "<scan:AutoCropApplied>%s</scan:AutoCropApplied>\r\n"
        "<scan:AutoExposureApplied>%s</scan:AutoExposureApplied>\r\n"
        "<scan:BlankPageDetected>%s</scan:BlankPageDetected>\r\n"
        "<scan:ColorDetected>%s</scan:ColorDetected>\r\n"
        "<scan:MultipickDetected>%s</scan:MultipickDetected>\r\n"
        "</scan:ScanImageInfo>\r\n",
        info->jobid, (unsigned)info->jobid, info->width, info->height, info->bytesperline, word(autocrop),
        word(exposure), word(blank), word(info->colormode != 0), word(info->multifeed != 0));
    // snprintf returns the length the full text would have had, so a result of 2048 or more means
    // it was cut off. Such a document is not written.
    if (n < 0 || n >= (int)sizeof text)
        return -1;
    std::string path = imageinfo_path();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    bool locked = common_lock_file(fd, "WRITE", LOCK_EX, __func__) == 0;
    ssize_t w = ftruncate(fd, 0) == 0 ? pwrite(fd, text, (size_t)n, 0) : -1;
    int rc = -1;
    // The document is read back before the lock is released, so another writer that takes the lock
    // cannot replace it first. Without out, a complete write alone is success.
    if (w == n && info->out)
        rc = read_whole_fd(fd, info->out, info->length);
    else if (w == n)
        rc = 0;
    if (locked)
        common_lock_file(fd, "WRITE", LOCK_UN, __func__);
    close(fd);
    return rc;
}

}  // extern "C"
