// Starting an eSCL scan (POST /eSCL/ScanJobs): state checks, settings, the parameter and table
// writes, the pick, the start and the receive thread.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/records.hpp"
#include "escl/engine/engine_state.hpp"
#include "escl/settings_checks.hpp"
#include "platform/kvcc/kvcc.h"

namespace kez::escl {

// How long a new request waits for a USB client's scan to end after cancelling it.
constexpr int kUsbOverrideWaitSeconds = 5;

int set_kez_scan_param(int fd, ScanParam &param, bool pdf)
{
    if (!pdf)
        param.dwPipelineTestBits |= ImagePipelineTest_SET_BW_BLACK_IS_ZERO;
    else
        std::printf("Scan with PDF, ignore dImagePipelineTest_SET_BW_BLACK_IS_ZERO...\n");
    return kvcc_call([&] { return kvcc_write_scan_param(fd, &param); });
}

int kez_pick_media(int fd)
{
    ScannerStatus st{};
    int rc = kvcc_call([&] { return kvcc_cmd_pick_media(fd, &st); });
    int ret = (rc == 0 && (st.wSensorStatus & KEZ_SENSOR_PAPER_PRESENT)) ? 201 : 503;
    std::printf("%s, ret=%d\n", __func__, ret);
    return ret;
}

ParseResults take_parse_results()
{
    ParseResults r;
    std::lock_guard<std::mutex> g(escl_parse_mutex);
    r.pdf = escl_scan_pdf == 1;
    r.iq_test = IQ_Test == 1;
    r.tables = GammaTableSettingValue != 0;
    std::memcpy(r.matrix, dbColorMatrixParam, sizeof r.matrix);
    std::memcpy(r.red, pGammaPellam_R, sizeof r.red);
    std::memcpy(r.green, pGammaPellam_G, sizeof r.green);
    std::memcpy(r.blue, pGammaPellam_B, sizeof r.blue);
    return r;
}

void write_options_and_tables(int fd, const MultipickExclusionBlock &multipick, const ParseResults &r)
{
    if (multipick.dwIgnoreAreaExtent != 0)
        escl_write_ext_param80(fd, multipick);
    if (r.tables) {
        escl_write_gamma_table(fd, KEZ_GAMMA_RED, r.red);
        escl_write_gamma_table(fd, KEZ_GAMMA_GREEN, r.green);
        escl_write_gamma_table(fd, KEZ_GAMMA_BLUE, r.blue);
        escl_write_gamma_table(fd, KEZ_GAMMA_MONO, r.red);
    }
}

void start_and_read_back(int fd, int mode, const ScanParam &param)
{
    ScannerStatus started{};
    kvcc_call([&] { return kvcc_cmd_startscan(fd, &started, mode); });
    ScanParam readback{};
    if (kvcc_call([&] { return kvcc_read_scan_param(fd, &readback); }) != 0)
        readback = param;
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        g_scanparam = readback;
    }
    kvcc_call([&] { return kvcc_read_blockimage(fd); });
}

namespace {

int start_scan_locked(int fd, int *image_fd, const SettingsRead &read, const char *client, int *created_id)
{
    const char *body = read.body();
    FBorADF = 0;
    if (receiveimage_thread.load() != 0 && g_esclscan_src == ESCL_SRC_USB) {
        std::printf("receiveimage_thread = %lu exist and from USB, Override!\n",
                    (unsigned long)receiveimage_thread.load());
        cancelflag = 1;
        // Bounded: a USB scan whose thread does not end (a stalled device program) answers the
        // new request "busy" instead of holding it.
        for (int s = 0; receiveimage_thread.load() != 0; ++s) {
            if (s == kUsbOverrideWaitSeconds) {
                std::printf("Return 503 since the USB scan did not end\n");
                return 503;
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    ScannerStatus reply{};
    kez_inquire_scanner_status(fd, 0, &reply);

    int first_id = 0, busy = 0;
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        eSCL_FWGetScanJobInfo(&first_id, &busy);
    }
    const int job_id = first_id + 1;

    const bool stored_request = body && std::strstr(body, "StoredJobRequest") != nullptr;
    if (stored_request) {
        kez_inquire_scanner_status(fd, 1, &reply);
    } else {
        if (busy) {
            std::printf("Return 503 since has scan job is processing...\n");
            return 503;
        }
        int st = kez_inquire_scanner_status(fd, 1, &reply);
        if (st != 201)
            return st;
    }
    // Only a start that goes on takes the new id, so a refused POST never moves it.
    escl_scan_job_id = job_id;

    GammaStr gamma = kez::escl_initial_gammastr();
    escl_read_ext_param(fd, &gamma);

    ScanParam param{};
    do_fill_scanparam(&param);
    MultipickExclusionBlock multipick{};
    int parsed = parse_scan_settings(read, &param, &gamma, &multipick, first_id, g_esclscan_src);
    if (param.dwADF == KEZ_ADF_FLATBED)
        FBorADF = 1;
    if (parsed == -1) {
        std::printf("Return 409 since Invalid input setting\n");
        return 409;
    }
    if (parsed == 200) {
        record_job_owner(job_id, client);
        set_scan_job_status_forReserveJob(ESCL_JOB_STORED, job_id);
        *created_id = job_id;
        return 201;
    }

    const ParseResults parsed_values = take_parse_results();
    escl_write_ext_param(fd, gamma);
    if (parsed_values.iq_test)
        escl_write_colour_matrix(fd, parsed_values.matrix);
    scan_resolution = param.wXresolution;
    scan_paperH = int(param.dwPaperHeight);

    if (set_kez_scan_param(fd, param, parsed_values.pdf) != 0) {
        std::printf("Return 503 since set_kez_scan_param fail...\n");
        return 503;
    }
    write_options_and_tables(fd, multipick, parsed_values);
    int picked = kez_pick_media(fd);
    if (picked != 201 && param.dwADF != KEZ_ADF_FLATBED) {
        std::printf("Return 409 since kez_start_scan_command fail nret=%d dwADF=%d\n", picked, int(param.dwADF));
        return 409;
    }

    start_and_read_back(fd, KVCC_START_DIRECT, param);

    if (receiveimage_thread.load() != 0) {
        std::printf("%s:%d: has create receive_image_Process thread!\n", __func__, __LINE__);
        // The previous job's thread is still ending (its job already final): the scan just
        // started would have nobody to receive it and keep the scanner busy for good.
        escl_stop_scan(fd);
        return 409;
    }
    // The job is listed, and named the scanning job, before its thread runs: the thread's state
    // changes always find it, a fast scan's final state is never overwritten by the start's
    // "created", and a NextDocument that follows the 201 at once finds its job.
    record_job_owner(job_id, client);
    if (g_is_reserverdjobsScan == 0)
        escl_setScanningJobID(job_id);
    {
        std::lock_guard<std::mutex> g(scan_job_mutex);
        scan_job_status = ESCL_JOB_CREATED;
        jobstat_lock = 1;
        EsclJobStatus job{job_id, ESCL_JOB_CREATED, 0, 0, 0};
        eSCL_FWSetScanJobInfo(&job);
        jobstat_lock = 0;
    }
    const int created = create_receive_thread(image_fd, job_id);
    if (created != 0) {
        // Nothing will receive the scan: end it and its job now rather than listing a job
        // that can never run.
        escl_stop_scan(fd);
        set_scan_specific_jobstatus(ESCL_JOB_ABORTED, job_id, false);
        return created == 409 ? 409 : 503;
    }
    *created_id = job_id;
    return 201;
}

}  // namespace
}  // namespace kez::escl

extern "C" int escl_start_scan_from(int fd, int *image_fd, const char *body, int length, const char *client,
                                    int *job_id)
{
    if (length > ESCL_SCANSETTINGS_MAX_BYTES) {
        std::printf("Return 413 since the ScanSettings body has %d bytes\n", length);
        return 413;
    }
    // Read before the lock: only the checks and the scanner's exchanges are one start at a time.
    const kez::escl::SettingsRead read(body, length);
    int created = 0;
    int rc;
    {
        std::lock_guard<std::mutex> g(kez::escl::start_mutex);
        rc = kez::escl::start_scan_locked(fd, image_fd, read, client, &created);
    }
    if (rc == 201 && job_id)
        *job_id = created;
    return rc;
}

extern "C" int escl_start_scan(int fd, int *image_fd, const char *body, int length)
{
    return escl_start_scan_from(fd, image_fd, body, length, nullptr, nullptr);
}

extern "C" int eSCL_Notify_AllImgSentDone(int fd, int, int)
{
    ScannerStatus reply{};
    kez::escl::kvcc_call([&] { return kvcc_cmd_outprocess_scan_end(fd, &reply); });
    return 0;
}
