// The job list: the queue of the 20 newest job descriptors of this process and its mirror
// JobsList.xml, which both host processes edit, and single jobs served as Job.xml.
//
// Every edit of the list holds the process mutex and, inside it, the lockf lock of
// /tmp/davujob.lock: lockf locks belong to the process, so two request threads would both hold
// the file lock at once; the mutex serialises the threads and also guards the descriptors and the
// counters. The list is rewritten by libcfg's save (a file of its own renamed over the list), so a
// copy never reads a cut list.
#include "job_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "common/paths.hpp"
#include "davuparser.h"
#include "document_file.hpp"
#include "namespace_hosts.h"
#include "platform/cfg/libcfg.h"

extern "C" {
JobDescriptor gp_jobdesc[DAVU_JOB_QUEUE_SIZE];
int g_job_id = 0;
int g_queue_jobidx = -1;
}

namespace {

using kez::davu::ticket_path;

#define KEZ_NS_PREFIX "http://" KEZ_NS_HOST "/schemas/imaging/con"
const char jobs_ns[] = KEZ_NS_PREFIX "/davu/jobs/2009/04/30";
const char fax_ns[] = KEZ_NS_PREFIX "/fax/2008/06/13";
const char dd_ns[] = KEZ_NS_PREFIX "/dictionaries/1.0/";
const char xsi_ns[] = "http://www.w3.org/2001/XMLSchema-instance";
const char job_url_base[] = "/Jobs/JobList";

constexpr int text_max = 127;  // the longest text a job PUT takes from each element

std::mutex job_list_mutex;

// ---- texts of the codes ---------------------------------------------------------------------

const char *category_text(int code)
{
    return code == 1 ? "ScanPreview" : code == 2 ? "FwUpgrade" : "Scan";
}

const char *source_text(int code)
{
    static const char *const names[] = {"userIO", "userQVK", "scanner", "internal"};
    return code >= 1 && code <= 3 ? names[code] : names[0];
}

const char *state_text(int code)
{
    static const char *const names[] = {"Processing", "ProcessingError", "Blocked", "Suspended", "Canceled"};
    return code >= 0 && code <= 4 ? names[code] : "Completed";
}

// ---- documents ------------------------------------------------------------------------------

std::string list_path()
{
    return ticket_path("Jobs", "JobsList.xml");
}

std::string job_path()
{
    return ticket_path("Jobs", "Job.xml");
}

// The empty list as a new device writes it: the declaration, the four-line start tag, the end tag.
std::string list_template()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
           "<j:JobList xsi:schemaLocation=\"" + jobs_ns + " ../schemas/Jobs.xsd\"\r\n" +
           " xmlns:xsi=\"" + xsi_ns + "\" xmlns:fax=\"" + fax_ns + "\"\r\n" +
           " xmlns:dd=\"" + dd_ns + "\"\r\n" +
           " xmlns:j=\"" + jobs_ns + "\">\r\n" +
           "</j:JobList>\r\n";
}

std::string job_template()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + "<j:Job xmlns:j=\"" + jobs_ns +
           "\" xmlns:dd=\"" + dd_ns + "\" xmlns:fax=\"" + fax_ns + "\" xmlns:xsi=\"" + xsi_ns +
           "\" xsi:schemaLocation=\"" + jobs_ns + " ../schemas/Jobs.xsd\">\r\n</j:Job>\r\n";
}

// Writes the empty list when none exists; false when it cannot be written (nothing left behind).
bool create_list_when_missing()
{
    const std::string path = list_path();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST;
    const std::string text = list_template();
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

// ---- the list lock --------------------------------------------------------------------------

// The process mutex, then the file lock shared with the other host process.
class JobListLock {
public:
    JobListLock() : guard_(job_list_mutex)
    {
        const std::string path = kez::path("/tmp/davujob.lock");
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            std::printf("Open Lock file fail...\n");
            return;
        }
        while (lockf(fd_, F_LOCK, 0) != 0) {
            if (errno != EINTR) {
                std::printf("Lock file fail...\n");
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~JobListLock()
    {
        if (fd_ >= 0) {
            lockf(fd_, F_ULOCK, 0);
            close(fd_);
        }
    }
    JobListLock(const JobListLock &) = delete;
    JobListLock &operator=(const JobListLock &) = delete;
    bool held() const { return fd_ >= 0; }

private:
    std::lock_guard<std::mutex> guard_;
    int fd_ = -1;
};

// ---- the loaded list ------------------------------------------------------------------------

// JobsList.xml as a tree, released on every path.
class JobList {
public:
    JobList()
    {
        const std::string path = list_path();
        tree_ = cfg_init(path.c_str());
        if (!tree_) {
            std::printf("%s:%d:#Error: unable to open %s \n", "joblist", __LINE__, path.c_str());
            return;
        }
        root_ = cfg_find_param_node(tree_, "j:JobList");
        if (!root_)
            std::printf("%s:%d:#Error: unable to find root %s\n", "joblist", __LINE__, "Joblist");
    }
    ~JobList() { cfg_deinit(tree_); }
    JobList(const JobList &) = delete;
    JobList &operator=(const JobList &) = delete;

    bool ok() const { return root_ != nullptr; }
    mxml_node_t *root() const { return root_; }
    int save() const { return cfg_save_file(tree_, list_path().c_str()); }

private:
    mxml_node_t *tree_ = nullptr;
    mxml_node_t *root_ = nullptr;
};

mxml_node_t *child_named(mxml_node_t *parent, const char *name)
{
    return mxmlFindElement(parent, parent, name, nullptr, nullptr, MXML_DESCEND_FIRST);
}

mxml_node_t *next_job(mxml_node_t *list, mxml_node_t *after)
{
    return after ? mxmlFindElement(after, list, "j:Job", nullptr, nullptr, MXML_NO_DESCEND)
                 : child_named(list, "j:Job");
}

int job_count(mxml_node_t *list)
{
    int n = 0;
    for (mxml_node_t *j = next_job(list, nullptr); j; j = next_job(list, j))
        ++n;
    return n;
}

std::string value_of(mxml_node_t *node)
{
    char text[2048] = "";
    if (node)
        cfg_get_param_value(node, text, sizeof text);
    return text;
}

// The job id of a list entry's j:JobUrl, 0 when it names none.
int job_id_of(mxml_node_t *job)
{
    const std::string url = value_of(child_named(job, "j:JobUrl"));
    const std::string prefix = std::string(job_url_base) + "/";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return 0;
    char *end = nullptr;
    errno = 0;
    long id = std::strtol(url.c_str() + prefix.size(), &end, 10);
    return errno == 0 && *end == '\0' && id > 0 && id < INT_MAX ? (int)id : 0;
}

int highest_job_id(mxml_node_t *list)
{
    int highest = 0;
    for (mxml_node_t *j = next_job(list, nullptr); j; j = next_job(list, j))
        if (job_id_of(j) > highest)
            highest = job_id_of(j);
    return highest;
}

// Sets the child's text, adding the child when the entry lacks it.
void set_child(mxml_node_t *job, const char *name, const char *text)
{
    mxml_node_t *c = child_named(job, name);
    if (!c)
        c = cfg_add_param_node(job, name);
    cfg_set_param_value(c, text);
}

// Adds the six elements of a job in their order.
void fill_job(mxml_node_t *job, const JobRecord &r)
{
    const std::string percent = std::to_string(r.percentage_complete);
    const char *texts[][2] = {{"j:JobUrl", r.job_url},       {"j:JobCategory", r.category},
                              {"j:JobState", r.state},       {"j:JobStateUpdate", r.state_update},
                              {"j:JobSource", r.source},     {"j:JobPercentageComplete", percent.c_str()}};
    for (const auto &t : texts)
        cfg_set_param_value(cfg_add_param_node(job, t[0]), t[1] ? t[1] : "");
}

// ---- list edits, with the lock held ---------------------------------------------------------

int save_locked(const JobRecord &r)
{
    if (!create_list_when_missing())
        return -1;
    JobList list;
    if (!list.ok())
        return -1;
    fill_job(cfg_add_param_node(list.root(), "j:Job"), r);
    return list.save() == 0 ? 0 : -1;
}

int update_locked(const JobRecord &r)
{
    if (!r.job_url)
        return -1;
    JobList list;
    if (!list.ok())
        return -1;
    if (!next_job(list.root(), nullptr)) {
        std::printf("%s:%d:#Error: unable to find %s\n", "joblist", __LINE__, "j:Job");
        return -1;
    }
    for (mxml_node_t *j = next_job(list.root(), nullptr); j; j = next_job(list.root(), j)) {
        if (value_of(child_named(j, "j:JobUrl")) != r.job_url)
            continue;
        const char *texts[][2] = {{"j:JobState", r.state},
                                  {"j:JobCategory", r.category},
                                  {"j:JobStateUpdate", r.state_update},
                                  {"j:JobSource", r.source}};
        for (const auto &t : texts)
            if (t[1])
                set_child(j, t[0], t[1]);
        set_child(j, "j:JobPercentageComplete", std::to_string(r.percentage_complete).c_str());
        std::printf("Update finish......\n");
        return list.save() == 0 ? 0 : -1;
    }
    return 0;
}

int remove_locked(int position)
{
    JobList list;
    if (!list.ok())
        return -1;
    mxml_node_t *j = next_job(list.root(), nullptr);
    for (int i = 0; j && i < position; ++i)
        j = next_job(list.root(), j);
    if (position < 0 || !j)
        return 0;
    cfg_del_param_node(j);
    return list.save() == 0 ? 0 : -1;
}

// ---- descriptors ----------------------------------------------------------------------------

// The text form of a descriptor; the texts live as long as the record.
struct DescriptorRecord {
    std::string url, state_update;
    JobRecord record{};

    explicit DescriptorRecord(const JobDescriptor &d)
        : url(std::string(job_url_base) + "/" + std::to_string(d.job_id)),
          state_update(d.state_update ? d.state_update : "1001-" + std::to_string(d.job_id))
    {
        record.job_url = &url[0];
        record.category = const_cast<char *>(category_text(d.category));
        record.state = const_cast<char *>(state_text(d.state));
        record.source = const_cast<char *>(source_text(d.source));
        record.state_update = &state_update[0];
        record.percentage_complete = d.percentage_complete;
    }
};

void fill_descriptor(JobDescriptor *d, int id, int category, int state, int source, int percent)
{
    *d = JobDescriptor{};
    d->job_id = id;
    d->category = category;
    d->state = state;
    d->source = source;
    d->percentage_complete = percent;
}

// The descriptor to the list, appended or updated.
int add_locked(const JobDescriptor &d, bool append)
{
    DescriptorRecord r(d);
    return append ? save_locked(r.record) : update_locked(r.record);
}

// Builds Job.xml from a descriptor and returns its copy.
int job_document_locked(const JobDescriptor &d, char **out, int *length)
{
    mxml_node_t *tree = mxmlLoadString(nullptr, job_template().c_str(), MXML_OPAQUE_CALLBACK);
    mxml_node_t *job = cfg_find_param_node(tree, "j:Job");
    int rc = -1;
    if (job) {
        DescriptorRecord r(d);
        fill_job(job, r.record);
        rc = cfg_save_file(tree, job_path().c_str());
    }
    cfg_deinit(tree);
    return rc == 0 ? common_read_file_data(job_path().c_str(), out, length) : -1;
}

// A record's text from an element of a PUT document: at most text_max characters, null when the
// element is absent.
char *put_text(mxml_node_t *job, const char *name, char (&buffer)[text_max + 1])
{
    mxml_node_t *node = child_named(job, name);
    if (!node)
        return nullptr;
    cfg_get_param_value(node, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

extern "C" {

int DAVU_GetJobList(char **out, int *length)
{
    if (!out || !length)
        return -1;
    JobListLock lock;
    if (!create_list_when_missing())
        return -1;
    return common_read_file_data(list_path().c_str(), out, length);
}

int DAVU_GetJobsManifest(char **out, int *length)
{
    return kez::davu::copy_static_document("Jobs", "JobsManifest.xml", out, length);
}

int DAVU_Get_SpecificJobXML(char **out, int *length, int index)
{
    if (!out || !length || index < 0 || index >= DAVU_JOB_QUEUE_SIZE)
        return -1;
    JobListLock lock;
    return job_document_locked(gp_jobdesc[index], out, length);
}

int DAVU_Get_JobXMLById(const char *id, char **out, int *length)
{
    if (!id || !out || !length)
        return -1;
    char *end = nullptr;
    errno = 0;
    long n = std::strtol(id, &end, 10);
    if (errno != 0 || end == id || *end != '\0' || n < 1 || n > INT_MAX)
        return 404;
    JobListLock lock;
    for (const JobDescriptor &d : gp_jobdesc)
        if (d.job_id == n)
            return job_document_locked(d, out, length);
    return 404;
}

int DAVU_Put_SpecificJobXML(const char *text)
{
    if (!text)
        return -1;
    // The body loads below a node of ours: a parse that fails inside the root's own tag leaves
    // the element it made there (the parser frees only what it had linked itself), and goes with it.
    mxml_node_t *doc = mxmlNewElement(MXML_NO_PARENT, "body");
    if (!doc)
        return -1;
    if (!mxmlLoadString(doc, text, MXML_OPAQUE_CALLBACK)) {
        mxmlDelete(doc);
        return -1;
    }
    mxml_node_t *job = mxmlFindElement(doc, doc, "j:Job", nullptr, nullptr, MXML_DESCEND);
    if (!job) {
        std::printf("Can't find %s..\n", "j:Job");
        mxmlDelete(doc);
        return -1;
    }
    char url[text_max + 1], category[text_max + 1], state[text_max + 1], source[text_max + 1],
        state_update[text_max + 1];
    JobRecord r{};
    r.job_url = put_text(job, "j:JobUrl", url);
    r.category = put_text(job, "j:JobCategory", category);
    r.state = put_text(job, "j:JobState", state);
    r.source = put_text(job, "j:JobSource", source);
    r.state_update = put_text(job, "j:JobStateUpdate", state_update);
    if (mxml_node_t *p = child_named(job, "j:JobPercentageComplete"))
        r.percentage_complete = (int)std::strtol(value_of(p).c_str(), nullptr, 10);
    mxmlDelete(doc);
    JobListLock lock;
    if (!lock.held())
        return -1;
    return update_locked(r);
}

int DAVU_Init_jdescQ(void)
{
    std::lock_guard<std::mutex> guard(job_list_mutex);
    for (JobDescriptor &d : gp_jobdesc)
        d = JobDescriptor{};
    g_job_id = 0;
    g_queue_jobidx = -1;
    return 0;
}

int DAVU_Set_Job(int category, int state, int source)
{
    JobListLock lock;
    // The id, the trim and the append are one edit of the list under one lock.
    std::unique_ptr<JobList> list;
    if (lock.held() && create_list_when_missing())
        list = std::make_unique<JobList>();
    const bool listed = list && list->ok();
    const int id = (listed ? highest_job_id(list->root()) : g_job_id) + 1;
    g_job_id = id;
    if (g_queue_jobidx + 1 >= DAVU_JOB_QUEUE_SIZE) {
        for (int k = 0; k + 1 < DAVU_JOB_QUEUE_SIZE; ++k)
            gp_jobdesc[k] = gp_jobdesc[k + 1];
        g_queue_jobidx = DAVU_JOB_QUEUE_SIZE - 1;
    } else {
        ++g_queue_jobidx;
    }
    fill_descriptor(&gp_jobdesc[g_queue_jobidx], id, category, state, source, 0);
    if (listed) {
        // The list keeps the 20 newest: its first job gives way to this one.
        if (job_count(list->root()) >= DAVU_JOB_QUEUE_SIZE)
            cfg_del_param_node(next_job(list->root(), nullptr));
        DescriptorRecord r(gp_jobdesc[g_queue_jobidx]);
        fill_job(cfg_add_param_node(list->root(), "j:Job"), r.record);
        list->save();
    }
    return 0;
}

int DAVU_Update_Job(int category, int state, int source)
{
    JobListLock lock;
    if (g_queue_jobidx < 0 || g_queue_jobidx >= DAVU_JOB_QUEUE_SIZE)
        return -1;
    JobDescriptor *d = &gp_jobdesc[g_queue_jobidx];
    fill_descriptor(d, d->job_id, category, state, source, 100);
    if (lock.held())
        add_locked(*d, false);
    return 0;
}

int DAVU_Add_jdescQ(const JobDescriptor *descriptor, int append)
{
    if (!descriptor)
        return 0;
    JobListLock lock;
    if (lock.held())
        add_locked(*descriptor, append != 0);
    return 0;
}

int DAVU_Save_jdescQ_ToXML(const JobRecord *record)
{
    if (!record)
        return -1;
    JobListLock lock;
    return lock.held() ? save_locked(*record) : -1;
}

int DAVU_Update_jdescQ_ToXML(const JobRecord *record)
{
    if (!record)
        return -1;
    JobListLock lock;
    return lock.held() ? update_locked(*record) : -1;
}

int DAVU_Remove_jdescQ_ToXML(int position)
{
    JobListLock lock;
    return lock.held() ? remove_locked(position) : -1;
}

}  // extern "C"
