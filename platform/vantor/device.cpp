// Device-wide state of the simulator: the scenario in force and the status answer.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/vantor/vantor_state.hpp"

namespace vantor {

// Holds the one device state that the socket threads share, and derives the status answer from it.
// A refresh takes in a changed scenario file and arms the start-up busy period, which the busy
// test and the status then read. The _locked functions take no lock themselves, so the caller
// holds g_dev.mu.
Device g_dev;

void vlog(const char* fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof(line), fmt, ap);
    va_end(ap);
    std::printf("vantor_sim: %s\n", line);
    std::fflush(stdout);
}

void device_refresh_locked() {
    if (!g_dev.scenario_file.empty()) {
        struct stat st {};
        std::string stamp;
        if (::stat(g_dev.scenario_file.c_str(), &st) == 0) {
            // Inode and nanoseconds also catch a file replaced by one of equal size within the
            // same second.
            stamp = std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        }
        if (stamp != g_dev.scenario_stamp) {
            // Stored before parsing, so a bad file is reported once and not again until it
            // changes.
            g_dev.scenario_stamp = stamp;
            std::ifstream in(g_dev.scenario_file);
            std::stringstream text;
            text << in.rdbuf();
            // Starts from the command-line settings, so a key dropped from the file falls back to
            // its base value.
            Scenario next = g_dev.base;
            std::string error;
            if (stamp.empty()) {
                vlog("scenario file %s missing, keeping the settings in force",
                     g_dev.scenario_file.c_str());
            } else if (!scenario_parse(next, text.str(), &error)) {
                vlog("scenario file %s: %s; keeping the settings in force",
                     g_dev.scenario_file.c_str(), error.c_str());
            } else {
                g_dev.scenario = next;
                // Restarts the busy period below with the new busy_ms; 3000 means busy for three
                // seconds from this refresh.
                g_dev.busy_armed = false;
                g_dev.jam = 0;
                vlog("scenario file %s read", g_dev.scenario_file.c_str());
            }
        }
    }
    if (!g_dev.busy_armed) {
        g_dev.busy_armed = true;
        g_dev.busy_until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(g_dev.scenario.busy_ms);
    }
}

bool device_busy_locked() {
    return g_dev.scan.active || std::chrono::steady_clock::now() < g_dev.busy_until;
}

uint32_t device_feeder_fault_locked() {
    // A scenario fault hides a jam.
    return g_dev.scenario.feeder_error != 0 ? g_dev.scenario.feeder_error : g_dev.jam;
}

ScannerStatus device_status_locked(uint32_t code) {
    const Scenario& s = g_dev.scenario;
    ScannerStatus st{};
    st.dwLastErr = code;
    // Busy outranks autostart, so autostart shows only once the period and any scan are over.
    if (device_busy_locked())
        st.wFWInfo = KEZ_FW_BUSY;
    else if (s.autostart)
        st.wFWInfo = KEZ_FW_AUTOSTART;
    else
        st.wFWInfo = KEZ_FW_IDLE;
    if (s.sheets > 0) st.wSensorStatus |= KEZ_SENSOR_PAPER_PRESENT;
    if (s.feeder_error == KVCE_ADF_COVER_OPEN) st.wSensorStatus |= KEZ_SENSOR_HATCH_OPEN;
    return st;
}

}  // namespace vantor
