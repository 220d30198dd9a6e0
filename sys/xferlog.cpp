// Service transfer log: one record per file sent or received.
#include "sys/files.h"
#include "core/logs.h"

int xferlog = 0;
int iqlogopen = 0;
char *xferfile = nullptr;

// PENDING: opening the transfer log comes with the service issue; logging stays off.
void doiqlog()
{
    debug(F100, "doiqlog not available", "", 0);
    xferlog = 0;
}

// PENDING: transfer-log records come with the service issue; nothing is written.
void iqlogrecord(int n)
{
    debug(F101, "iqlogrecord not available", "", n);
}
