// Line input, output and packet framing.
#include "sys/line.h"
#include "core/logs.h"

// PENDING: line input comes with the line issue; reports a read error until then.
int ttchk()
{
    debug(F100, "ttchk not available", "", 0);
    return -2;
}

// PENDING: waiting on a descriptor comes with the line issue; never readable until then.
int ttwait(int fd, int secs)
{
    debug(F101, "ttwait not available", "", fd);
    (void)secs;
    return 0;
}
