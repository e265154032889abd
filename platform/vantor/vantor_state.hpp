// Process-wide state of vantor_sim, the stand-in for the main device program: everything the
// connection threads and the scan producer share. All of it is guarded by g_dev.mu, except
// `quit`, which the signal path sets; g_dev.cv wakes block requests waiting for a record and the
// producer waiting for a free ring file.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "common/kez_records.h"
#include "platform/kvcc/kvcc.h"
#include "platform/vantor/scenario.hpp"

namespace vantor {

// A block record made by the producer and not yet delivered, with what its delivery and its
// acknowledgement must do.
struct PendingRecord {
    BlockImageStatus rec{};
    bool page_end = false;   // last block of a page's last side: the ack brings the page-end record
    bool last_page = false;  // and that page is the scan's last
    bool error = false;      // error record: delivering it ends the scan
};

// The scan being delivered. A new start raises `generation`, so records, acknowledgements and a
// producer of an older scan are recognised and dropped.
struct ScanJob {
    uint64_t generation = 0;
    bool active = false;           // started and not ended (the scanner reports busy meanwhile)
    std::deque<PendingRecord> ready;
    int slots_used = 0;            // ring files written and not yet acknowledged
    int ring = 8;                  // block files in the ring
    int next_slot = 0;             // ring file the next block goes to
    uint32_t bank = 131072;
    uint32_t last_side = 1;        // side of the last record made (for the page-end record)
    uint16_t last_page = 0;
};

struct Device {
    std::mutex mu;
    std::condition_variable cv;
    std::atomic<bool> quit{false};

    // Scenario: the command-line settings, the file on top of them, and what identifies the
    // file's last version read.
    Scenario base;
    Scenario scenario;
    std::string scenario_file;
    std::string scenario_stamp;
    bool busy_armed = false;
    std::chrono::steady_clock::time_point busy_until{};
    // A jam that an error record reported in the middle of a scan: the paper stays in the feeder,
    // so the status reports it, as with feeder_error, until the scenario changes (the operator
    // clears the feeder).
    uint32_t jam = 0;

    // What the clients last wrote.
    bool param_set = false;
    ScanParam param{};
    GammaStr gamma{};
    uint16_t gamma_tables[4][KEZ_GAMMA_ENTRIES] = {};  // red, green, blue, mono
    uint8_t option_block[16] = {};
    uint8_t colour_matrix[18] = {};
    uint8_t nvram[KVCC_NVRAM_SIZE] = {};

    // Reserve-job list and the reserve job being scanned.
    std::vector<std::array<uint8_t, KVCC_RJ_ENTRY_SIZE>> rj_list;
    uint32_t rj_current_flag = 0;
    uint32_t rj_current_id = 0;

    // Walk-up computer list of the panel, in the order the records came.
    std::vector<std::array<uint8_t, KVCC_PC_RECORD_SIZE>> pc_list;

    ScanJob scan;

    // Network server: the record of each read kind (made on first use, from the scenario's file
    // or the defaults), the file each was loaded from, and every write received, for tests.
    std::vector<uint8_t> netserver_records[kNetServerReadKinds];
    std::string netserver_loaded[kNetServerReadKinds];
    std::vector<uint8_t> netserver_writes;  // KVCC_NS_READ_SIM_WRITES entries after the count
    uint32_t netserver_write_count = 0;
    // Parameter records by kind (KVCC_PARAM_*), made with defaults on first use.
    std::vector<uint8_t> parameter_time, parameter_kind3, parameter_network;
    // Scan-profile stores of kinds 1, 4 and 25 (scenario order), made on first use and again
    // when the scenario names another file; the last destination test's code (-1: none ran).
    std::vector<uint8_t> profile_stores[kProfileStores];
    std::string profile_loaded[kProfileStores];
    int32_t profile_test_result = -1;
    // The WPS session a RunPinCode or PushButton message started: it ends when this time passes.
    bool wps_running = false;
    std::chrono::steady_clock::time_point wps_ends{};
};

extern Device g_dev;

// Logs one line to standard output.
void vlog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- scenario (device.cpp) ----
// Reads the scenario file again when it changed since the last read; arms the busy time.
void device_refresh_locked();
// True while the scenario's busy time runs or a scan is active.
bool device_busy_locked();
// The status answer: state, sensors and the given code.
ScannerStatus device_status_locked(uint32_t code);
// The feeder's fault as the status reports it: the scenario's feeder error, else a jam the scan
// ran into; 0 when the feeder is fine.
uint32_t device_feeder_fault_locked();

// ---- NVRAM image (nvram.cpp) ----
// Loads /datafs/nvram.bin into g_dev.nvram, creating it (with a new upper-case UUID) when it is
// missing or not 288 bytes. Returns false when it cannot be written.
bool nvram_init();
// Brings g_dev.nvram up to date with the file (other programs write it too).
void nvram_reload_locked();
// Writes g_dev.nvram to the file (replaced whole). Returns false on failure.
bool nvram_save_locked();

// ---- network server (network_server.cpp) ----
// The record of a read kind (KVCC_NS_READ_*, or the write log) into *out: 0 or a refusal code.
uint32_t netserver_read_locked(uint16_t kind, std::vector<uint8_t>* out);
// Applies one write of a kind (KVCC_NS_WRITE_*) and logs it: 0 or a refusal code.
uint32_t netserver_write_locked(uint16_t kind, const std::vector<uint8_t>& data);

// ---- panel settings (settings.cpp) ----
// Applies one settings write (KVCC_SUB_SLEEPTIME, KVCC_SUB_AUTOOFFTIME, KVCC_SUB_LCDC: a 4-byte
// value) and logs it with its value: 0 or a refusal code.
uint32_t settings_write_locked(uint8_t sub, const std::vector<uint8_t>& data);

// ---- whole records the device program keeps by kind (parameters.cpp) ----
// What a record store answers: the scenario's refusal, or the record of a kind found by lookup
// (called only when not refused; nullptr: no such kind). "what" names the store in the log.
using RecordLookup = std::vector<uint8_t>* (*)(uint16_t kind);
// The record into *out when length bytes of it can be read: 0 or a refusal code.
uint32_t whole_record_read_locked(const char* what, uint32_t refusal, RecordLookup lookup, uint16_t kind,
                                  size_t length, std::vector<uint8_t>* out);
// Whether data may replace the whole record (*record set then), logged with the write's kind and
// length, never its bytes: 0 or a refusal code.
uint32_t whole_record_write_verdict_locked(const char* what, uint32_t refusal, RecordLookup lookup,
                                           uint16_t kind, const std::vector<uint8_t>& data,
                                           std::vector<uint8_t>** record);

// ---- parameter records (parameters.cpp) ----
// The record of a kind (KVCC_PARAM_*) into *out when length bytes of it can be read: 0 or a
// refusal code.
uint32_t parameter_read_locked(uint16_t kind, size_t length, std::vector<uint8_t>* out);
// Stores a whole record of a kind (the time record keeps the zone entries) and logs the write's
// kind and length: 0 or a refusal code.
uint32_t parameter_write_locked(uint16_t kind, const std::vector<uint8_t>& data);

// ---- scan profiles (profiles.cpp) ----
// The store of a kind (KVCC_PROFILE_*) into *out when length bytes of it can be read: 0 or a
// refusal code.
uint32_t profile_read_locked(uint16_t kind, size_t length, std::vector<uint8_t>* out);
// Replaces a whole store of a kind and logs the write's kind and length (never its bytes: the
// profiles hold passwords): 0 or a refusal code.
uint32_t profile_write_locked(uint16_t kind, const std::vector<uint8_t>& data);
// A profile command (KVCC_PROFILE_CMD_TEST) on the profile index in data: 0 or a refusal code.
uint32_t profile_command_locked(uint16_t command, const std::vector<uint8_t>& data);

// ---- scan (scan_engine.cpp) ----
// Refusal code for a ScanParam, 0 when it is acceptable.
uint32_t scan_check_param(const ScanParam& p, const Scenario& s);
// Starts a scan with the kept parameters; 0 or the rejection code.
uint32_t scan_start_locked(uint16_t mode);
// Ends the active scan and removes its block files, so that the next scan starts clean.
void scan_stop_locked(const char* why);

// One record delivered on a connection, remembered until its acknowledgement.
struct Delivered {
    uint64_t generation = 0;
    bool counts = false;  // holds a ring file of the current scan
    bool page_end = false;
    bool last_page = false;
};

// Waits for the next record of the active scan. Without an active scan, or when the scan ends
// while waiting, an error record is answered at once.
BlockImageStatus scan_take_record(Delivered* d);
// Applies one acknowledgement; returns true with the page-end record in *dummy when one must
// be sent now.
bool scan_acknowledge(const Delivered& d, BlockImageStatus* dummy);
// The image connection that held unacknowledged records of the current scan went away.
void scan_connection_lost(const std::deque<Delivered>& unacked);
// The fixed path of ring file n.
std::string scan_block_path(int n);

}  // namespace vantor
