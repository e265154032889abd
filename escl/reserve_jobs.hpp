// What the settings parse needs of the reserve (stored) jobs.
#pragma once

namespace kez::escl {

// -1 when the scanner's reserve-job list is full, else 0.
int reserve_job_list_full();
// Files the stored job of a posted body as the job after newest_job_id: 200, or -1.
int file_reserve_job(const char *body, int length, int newest_job_id);

}  // namespace kez::escl
