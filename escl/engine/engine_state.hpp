// The scan-job engine's internal interface: the action-server commands, the scan start, the job
// records and the receive thread. What its threads share is declared in escl/escl_state.hpp.
#pragma once

#include <cstdint>
#include <mutex>

#include "common/kez_records.h"
#include "davu/library_state.hpp"
#include "escl/engine/escl_engine.h"
#include "escl/escl_state.hpp"

namespace kez::escl {

// Shared with the settings parse and the status document: the cancel state, the image file
// type, and the parse results the start sends (read under escl_parse_mutex).
using kez::davu::cancelflag;
using kez::davu::dbColorMatrixParam;
using kez::davu::escl_parse_mutex;
using kez::davu::escl_scan_pdf;
using kez::davu::GammaTableSettingValue;
using kez::davu::image_file_type;
using kez::davu::IQ_Test;
using kez::davu::pGammaPellam_B;
using kez::davu::pGammaPellam_G;
using kez::davu::pGammaPellam_R;
using kez::davu::scan_withRJ;

// ---- action-server commands (action_commands.cpp) ----
// One raw exchange: the command, the 32-byte reply when reply is given, then the payload (read
// for opcode 0x28, written for the others). 0, -1 (no socket), -2 (write failed, socket closed),
// -3 (reply or payload not read).
int escl_send_action_cmd(int fd, const ActionCommand &cmd, ScannerStatus *reply, void *payload,
                         uint32_t size);
int escl_read_ext_param(int fd, GammaStr *gamma);
int escl_write_ext_param(int fd, const GammaStr &gamma);
int escl_write_ext_param80(int fd, const MultipickExclusionBlock &block);
int escl_write_gamma_table(int fd, uint16_t dtq, const uint16_t *table);
int escl_write_colour_matrix(int fd, const int16_t *matrix);
// Whole-record socket transfer without SIGPIPE; 0 or -1.
int sock_read_full(int fd, void *buf, size_t n);
int sock_write_full(int fd, const void *buf, size_t n);

// ---- scan start (scan_start.cpp) ----
// A scanner-control library call, kept apart from the raw exchanges on the same socket.
template <class F>
int kvcc_call(F f)
{
    std::lock_guard<std::mutex> g(action_mutex);
    return f();
}
// What the last settings parse left for the start, taken once under its lock.
struct ParseResults {
    bool pdf = false;
    bool iq_test = false;
    bool tables = false;
    int16_t matrix[9] = {};
    uint16_t red[KEZ_GAMMA_ENTRIES] = {};
    uint16_t green[KEZ_GAMMA_ENTRIES] = {};
    uint16_t blue[KEZ_GAMMA_ENTRIES] = {};
};
ParseResults take_parse_results();
// Writes the ScanParam record (black is zero unless PDF); 0, or the library's refusal.
int set_kez_scan_param(int fd, ScanParam &param, bool pdf);
// 201 when the feeder picked a sheet (paper present), else 503.
int kez_pick_media(int fd);
// The multipick exclusion block and the gamma tables, when the parse asked for them.
void write_options_and_tables(int fd, const MultipickExclusionBlock &multipick, const ParseResults &r);
// Starts the scan (mode KVCC_START_*), reads the parameters back and asks for block delivery.
void start_and_read_back(int fd, int mode, const ScanParam &param);

// ---- job records (job_status.cpp) ----
void set_scan_scanning_jobstatus(int state);
void set_scan_specific_jobstatus(int state, int id, bool with_counts);
void set_scan_job_status_forReserveJob(int state, int id);
// The job was created by that peer address (null: a caller that gave none).
void record_job_owner(int job_id, const char *client);

// ---- receive thread (receive_thread.cpp) ----
// 0, 409 when a thread already runs, -1 when none could be created; job_id is the job the
// thread scans.
int create_receive_thread(int *image_fd, int job_id);
// Offers a record to the web server.
void offer_record(const BlockImageStatus &rec, int position);
// Posts the end-of-side semaphore when it is initialised.
void post_esclscan_sem();

}  // namespace kez::escl
