#include "wsdscan/job_table.hpp"

#include <stdio.h>

void KEZ_Init_JobTable(struct soap*, int slots) {
    (void)slots;
}
