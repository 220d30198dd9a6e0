// File channels.
#include "sys/files.h"

// PENDING: the file channels come with the file-system issue; until then no channel
// can be written or closed.
int zsout(int, const char *)
{
    return -1;
}

int zsoutl(int, const char *)
{
    return -1;
}

int zclose(int)
{
    return 0;
}
