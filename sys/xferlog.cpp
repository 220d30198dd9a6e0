// Service transfer log: one record per file sent or received.
#include "sys/files.h"
#include "core/logs.h"

int xferlog = 0;
int iqlogopen = 0;
char *xferfile = nullptr;

// PENDING: the transfer log is not built yet; logging stays off.
void doiqlog()
{
    debug(F100, "doiqlog not available", "", 0);
    xferlog = 0;
}

// PENDING: transfer-log records are not built yet; nothing is written.
void iqlogrecord(int n)
{
    debug(F101, "iqlogrecord not available", "", n);
}
