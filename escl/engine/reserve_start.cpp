// Reserve jobs on the engine's side: cancel from the web, the scanner's current reserve job,
// and the panel's programming, start, cancel and expiry of a filed job.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/paths.hpp"
#include "common/records.hpp"
#include "escl/engine/engine_state.hpp"
#include "escl/reserve_jobs.hpp"
#include "platform/kvcc/kvcc.h"

using namespace kez::escl;

extern "C" {

// Takes a filed reserve job from programming to scan, cancel or expiry. Starting takes two calls
// in order: escl_ScanSetting_ReserveJob programs the scanner and stores the job number, then
// scl_start_scan_ForRescl_start_scaneserveJob starts it and creates the receive thread under that
// number. Cancel and expiry go through the parse_ReserveScanJob_delete calls and the job-state
// setters.
int escl_cancel_RJscan(int fd, int job_id)
{
    // The id alone is not enough, because end_thread leaves it in place after a scan; the handle
    // shows that the job is still running.
    const bool scanning = job_id == escl_scanning_scanjob_id && receiveimage_thread.load() != 0;
    std::printf("%s,job id=%d  scanning_scanjob_id= (%d)\n", __func__, job_id, escl_scanning_scanjob_id.load());
    if (scanning)
        cancelflag = 1;
    escl_RemoveRJPCList(fd, job_id);
    parse_ReserveScanJob_deleteByID(job_id);
    // Only a running job reports its completed sides; otherwise the counters belong to another
    // scan and 0 is written.
    set_scan_specific_jobstatus(ESCL_JOB_CANCELLED, job_id, scanning);
    return 200;
}

// The answer is two little-endian words, flag then job id: 01 00 00 00 07 00 00 00 means flag 1,
// job 7. If the read fails, the last known flag is returned.
int getIsReservedJobs(int fd)
{
    uint8_t current[8] = {};
    if (kvcc_read_H1_RJList(fd, current, sizeof current, KVCC_RJ_SEL_CURRENT) != 0)
        return g_is_reserverdjobsScan;
    const int flag = int(kez::le32(current));
    g_is_reserverdjobsScan = flag;
    if (flag)
        escl_scanning_scanjob_id = int(kez::le32(current + 4));
    return flag;
}

// Returns the job id on success, -1 when the filed settings do not parse and 503 when the scanner
// refuses them.
int escl_ScanSetting_ReserveJob(int, int fd, int multipick_off, int job_id)
{
    ScannerStatus reply{};
    kez_inquire_scanner_status(fd, 0, &reply);
    GammaStr gamma = kez::escl_initial_gammastr();
    escl_read_ext_param(fd, &gamma);

    // The filed settings, checked again against the capabilities.
    ScanParam param{};
    MultipickExclusionBlock multipick{};
    int parsed = eSCL_ParseScanParam_forReserveJobSet(nullptr, &param, &gamma, &multipick, job_id);
    if (param.dwADF != KEZ_ADF_FLATBED && !(reply.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT))
        std::printf("!!!!!!!!!!!!!!!!!!!!!ScannerStatus.wSensorStatus!!!!!!!!!= %d \n", reply.wSensorStatus);
    param.byReserved96 = KEZ_SOURCE_NETWORK;
    if (parsed != 0) {
        std::printf("!!!!!!!!!!!!!!!!!!!!!return -1!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! ");
        return -1;
    }
    if (multipick_off)
        param.byMiscOptions &= uint8_t(~KEZ_MISC_MULTIFEED_REPORT);
    escl_write_ext_param(fd, gamma);
    // Raises a low compression value to a floor set by resolution: 4 stays 4 at 300 but becomes 5
    // at 600.
    const uint8_t least = param.wXresolution <= 300 ? 3 : 5;
    if (param.byCompression < least) {
        std::printf("%s: scan byCompression<%d, change to %d!\n", __func__, least, least);
        param.byCompression = least;
    }
    const ParseResults parsed_values = take_parse_results();
    if (set_kez_scan_param(fd, param, parsed_values.pdf) != 0) {
        std::printf("Set set_kez_scan_param fail....\n");
        return 503;
    }
    write_options_and_tables(fd, multipick, parsed_values);
    // Reached only once the scanner has taken the settings, so a failed attempt leaves the
    // reserved flag as it was. start_job reads that flag to begin the job as Processing.
    setReservedJobs(job_id);
    set_scan_specific_jobstatus(ESCL_JOB_SCANNING, job_id, false);
    return job_id;
}

int scl_start_scan_ForRescl_start_scaneserveJob(int fd, int *image_fd)
{
    kez_pick_media(fd);
    ScanParam current{};
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        current = g_scanparam;
    }
    start_and_read_back(fd, KVCC_START_RESERVE, current);
    // The reserved job is the one being scanned (as the scanner's current reserve job says).
    escl_setScanningJobID(g_job_number);
    // The scanning id must be set before this call, since start_job does not set it for a reserved
    // job. Any failure to create the thread becomes 409.
    return create_receive_thread(image_fd, g_job_number) == 0 ? 201 : 409;
}

int escl_CancelScan_ReserveJob(const char *name, int job_id, int button)
{
    // Button 0 only creates a marker file, 1 deletes the job and records it as cancelled, and 2
    // deletes it without a record.
    if (button == 0) {
        int fd = ::open(kez::path("/tmp/rj_delete").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
    } else if (button == 1) {
        parse_ReserveScanJob_delete(name, job_id);
        set_scan_job_status_forReserveJob(ESCL_JOB_CANCELLED, job_id);
    } else if (button == 2) {
        parse_ReserveScanJob_delete(name, job_id);
    }
    return 0;
}

int eSCL_ReserveScanJob_CheckTime(const char *name, int job_id)
{
    set_scan_job_status_forReserveJob(ESCL_JOB_CANCELLED, job_id);
    parse_ReserveScanJob_delete(name, job_id);
    return 0;
}

}  // extern "C"
