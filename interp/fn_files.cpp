// File and directory functions.
#include "interp/functions.h"

// PENDING: the file functions are not built yet; each call fails (its value is the
// UNKNOWN error text).
int fn_files(fncall &f)
{
    (void)f;
    fnval[0] = '\0';
    return -1;
}
