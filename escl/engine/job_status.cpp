// The job-record writers that keep the ScannerStatus job list, the image information of
// completed sides, and the plain accessors.
#include <cstdio>
#include <string>

#include "escl/engine/engine_state.hpp"

namespace kez::escl {

// Keeps the engine's shared scan state and the job records written from it in step, and answers
// queries about both. The job-state setters store a state and hand the record on while still
// holding scan_job_mutex, so records are written in the order the states change. They take that
// mutex themselves, so a caller must have released it first. The receive thread fills the counters
// and imageinfolist, which escl_get_scanimageinfo then reads one side per call. Job owners have a
// mutex of their own.
void set_scan_scanning_jobstatus(int state)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    scanning_job_status = state;
    if (jobstat_lock == 1)
        std::printf("%s,jobstat_lock=1, Impossible!!!!!!!!!!!!!!\n", __func__);
    // Lets escl_get_scanimageinfo answer -1 once after an abort instead of repeating the last
    // side.
    if (state == ESCL_JOB_ABORTED)
        flag_forimginfo = 1;
    // The last field is the sides begun but not yet completed: with 3 begun and 2 completed the
    // record carries 2 and 1.
    EsclJobStatus job{escl_scanning_scanjob_id.load(), state, scan_errcode, send_image_count,
                      scan_image_count - send_image_count};
    eSCL_FWUpdateScanJobInfo(&job);
}

void set_scan_specific_jobstatus(int state, int id, bool with_counts)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    scan_job_status = state;
    EsclJobStatus job{id, state, scan_errcode, with_counts ? send_image_count : 0, 0};
    // A job in the created state is entered as a new record; any other state updates an existing
    // one.
    if (state == ESCL_JOB_CREATED)
        eSCL_FWSetScanJobInfo(&job);
    else
        eSCL_FWUpdateScanJobInfo(&job);
}

// A stored job is recorded under escl_scan_job_id and the id argument is ignored. For other states
// an id of 0 changes scan_job_status but writes no record.
void set_scan_job_status_forReserveJob(int state, int id)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    scan_job_status = state;
    if (state == ESCL_JOB_STORED) {
        EsclJobStatus job{escl_scan_job_id.load(), ESCL_JOB_STORED, 0, 0, 0};
        eSCL_FWSetScanJobInfo(&job);
    } else if (id != 0) {
        EsclJobStatus job{id, state, 0, 0, 0};
        eSCL_FWUpdateScanJobInfo(&job);
    }
}

// A job recorded again moves to the back, so the front entry is the one recorded longest ago and
// is dropped first.
void record_job_owner(int job_id, const char *client)
{
    std::lock_guard<std::mutex> g(job_owner_mutex);
    for (auto it = job_owners.begin(); it != job_owners.end(); ++it)
        if (it->job_id == job_id) {
            // The erase invalidates the iterator, so the loop must end here.
            job_owners.erase(it);
            break;
        }
    job_owners.push_back(JobOwner{job_id, client ? client : ""});
    if (job_owners.size() > kJobOwnersKept)
        job_owners.erase(job_owners.begin());
}

}  // namespace kez::escl

using namespace kez::escl;

extern "C" {

// The caller's buffer must hold 9 bytes, "Scan.pdf" and its terminator. Otherwise the name is the
// count modulo 1000 plus an extension: count 7 with type 0 gives "007.jpg", and count 1000 gives
// "000.jpg".
int escl_get_image_file2(char *name)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    static const char *const ext[] = {".jpg", ".tif", ".pdf", ".raw"};
    const int type = image_file_type;
    if (type == 2 || escl_isPDF() == 1)
        std::snprintf(name, 9, "Scan.pdf");
    else
        std::snprintf(name, 9, "%03d%s", send_image_count % 1000, ext[type & 3]);
    std::printf("%s\n", name);
    return 200;
}

int escl_get_scanimageinfo(char **out, int *length, int job_id)
{
    ImageInfo info{};
    {
        // The entry is copied under the lock, which is released before the document is built, so
        // start_job may clear the list meanwhile.
        std::lock_guard<std::mutex> g(scan_job_mutex);
        const ImageInfo *found = nullptr;
        for (const ImageInfo &e : imageinfolist)
            if (e.index == scan_imginfo_idx)
                found = &e;
        // Unread sides come first, so those completed before an abort are still delivered. With
        // none unread, the last side read is repeated without advancing: index 2 with two entries
        // gives entry 1 again.
        if (found) {
            info = *found;
            ++scan_imginfo_idx;
        } else if (flag_forimginfo) {
            flag_forimginfo = 0;
            return -1;
        } else if (scan_imginfo_idx > 0 && size_t(scan_imginfo_idx - 1) < imageinfolist.size()) {
            info = imageinfolist[size_t(scan_imginfo_idx - 1)];
        } else {
            return -1;
        }
    }
    EsclImageInfo doc{job_id, info.width, info.height, info.bytes_per_line, out, length,
                      info.detected_colour, unsigned(info.auto_flags), info.multifeed};
    return eSCL_GetScanImageInfo(&doc);
}

int escl_getScanningJobID(void) { return escl_scanning_scanjob_id; }
int escl_setScanningJobID(int id)
{
    escl_scanning_scanjob_id = id;
    std::printf("escl_scanning_scanjob_id=%d\n", id);
    return id;
}
int escl_get_jobid(void) { return escl_scan_job_id; }
// A job that is not in the list, perhaps because newer ones displaced it, gives 0 just as another
// client's job does. A null client compares as the empty string, as it is stored.
int escl_job_belongs_to(int job_id, const char *client)
{
    const std::string who = client ? client : "";
    std::lock_guard<std::mutex> g(job_owner_mutex);
    for (const JobOwner &o : job_owners)
        if (o.job_id == job_id)
            return o.client == who ? 1 : 0;
    return 0;
}
// The handle is set by create_receive_thread and cleared in end_thread, so this stays 1 for a
// short time after the job has reached its final state.
int escl_is_scanthread_exist(void) { return receiveimage_thread.load() != 0; }
int escl_is_scanning(void) { return receiveimage_thread.load() != 0; }
int escl_is_scanning_sts_change(void) { return scanning_sts_change; }
int escl_setblockmode_fd(int fd)
{
    blk_mode_fd = fd;
    return 0;
}
int escl_is_blockmode(void) { return is_blk_mode; }
int escl_is_duplex(void)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    // The same three modes as is_duplex_mode in the receive thread; the two lists must agree.
    const uint32_t m = g_scanparam.dwADF;
    return m == 4 || m == 7 || m == 12;
}
int escl_get_cancel_ok(void) { return cancelflag; }
int escl_set_cancel_ok(int value)
{
    // Does not notify handover_cv, so a thread waiting there sees the value at its next 5 ms step.
    cancelflag = value;
    return value;
}
int escl_set_scan_source(int source)
{
    g_esclscan_src = source;
    return source;
}
int escl_get_scan_resolution(void) { return scan_resolution; }
int escl_get_scan_paperheight(void) { return scan_paperH; }
int escl_get_resolution(void)
{
    int r;
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        r = g_scanparam.wXresolution;
    }
    std::printf("wXresolution=%d\n", r);
    return r;
}
int escl_isPDF(void)
{
    // escl_get_image_file2 gets here holding scan_job_mutex, so code holding escl_parse_mutex must
    // not then take scan_job_mutex, or the two can deadlock.
    std::lock_guard<std::mutex> g(escl_parse_mutex);
    return escl_scan_pdf;
}
int escl_get_is_RJob(void)
{
    std::lock_guard<std::mutex> g(escl_parse_mutex);
    return scan_withRJ;
}

int escl_get_image_file_type(void)
{
    return image_file_type;
}
int escl_set_send_image_count(int count)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    send_image_count = count;
    return count;
}
int escl_get_send_image_count(void)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    return send_image_count;
}
int escl_get_scan_image_count(void)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    return scan_image_count;
}
int escl_get_scanning_job_status(void)
{
    std::lock_guard<std::mutex> g(scan_job_mutex);
    return scanning_job_status;
}
int setReservedJobs(int job_number)
{
    // The number is stored before the flag is raised, and clearReservedJobs lowers the flag first,
    // so the flag is not up without its number.
    g_job_number = job_number;
    g_is_reserverdjobsScan = 1;
    return 0;
}
int clearReservedJobs(void)
{
    g_is_reserverdjobsScan = 0;
    g_job_number = 0;
    return 0;
}

}  // extern "C"
