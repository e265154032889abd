// Reserve (stored) jobs: the filing the settings parse calls, and the reserve list upkeep shared
// by the web-side and panel-side exports (escl/engine/escl_engine.h).
#pragma once

#include <ctime>
#include <string>

namespace kez::escl {

// -1 when the scanner's reserve-job list is full, else 0.
int reserve_job_list_full();
// Files the stored job of a posted body as the job after newest_job_id: 200, or -1.
int file_reserve_job(const char *body, int length, int newest_job_id);

// The clock of filing times and expiry (seconds since the epoch); tests set their own.
void reserve_set_clock(std::time_t (*now)());

// The filed settings of a job (its <id>.xml), or "" when it is not there.
std::string reserve_job_settings(int job_id);
// The path of that file.
std::string reserve_job_file(int job_id);

// Age after which a filed job expires, in seconds (older ones are removed).
constexpr long kReserveJobLifetime = 300;

// The wait for the main device program to finish reading the copy (its marker) before the copy
// is replaced anyway, in 10 ms steps.
constexpr int kReserveTouchWaitSteps = 200;
// The lock of the reserve files between the processes that change them: tried this many times,
// this many milliseconds apart, before the change is given up; longer than a holder's longest
// hold (its wait for the marker), so that a waiter outlasts one holder.
constexpr int kReserveLockPollMs = 10;
constexpr int kReserveLockTries = 2 * kReserveTouchWaitSteps + 100;

// The stored form of a PIN: "sha256$<salt>$<digest>" (hex) of a random salt; "" for no PIN (or
// when no salt can be drawn).
std::string protect_pin(const std::string &pin);

}  // namespace kez::escl
