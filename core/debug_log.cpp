// Debug log.
#include "core/logs.h"

int deblog = 0;
int debok = 1;
int debtim = 0;
int debxlen = 54;

// PENDING: the debug log comes with the library issue; it cannot be opened until then.
int dodebug(int, const char *, const char *, int64_t)
{
    return -1;
}
