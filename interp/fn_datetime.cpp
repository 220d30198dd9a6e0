// Date and time functions.
#include "interp/functions.h"

// PENDING: the date and time functions are not built yet; each call fails (its
// value is the UNKNOWN error text).
int fn_datetime(fncall &f)
{
    (void)f;
    fnval[0] = '\0';
    return -1;
}
