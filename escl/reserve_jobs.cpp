// Reserve jobs as the settings parse sees them. Filing, the panel side and the list upkeep are
// not part of this build yet: a stored-job request with a name or PIN is refused, never taken
// for a direct scan.
#include "reserve_jobs.hpp"

#include <cstdio>

namespace kez::escl {

int reserve_job_list_full()
{
    return 0;
}

int file_reserve_job(const char *, int, int newest_job_id)
{
    std::printf("stored job %d refused: reserve jobs are not kept by this build\n", newest_job_id + 1);
    return -1;
}

}  // namespace kez::escl
