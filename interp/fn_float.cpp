// Floating-point functions and number formatting.
#include "interp/functions.h"

void initfloat() {}   // PENDING: floating-point functions come with their issue

// PENDING: the floating-point functions come with their issue; each call fails (its
// value is the UNKNOWN error text).
int fn_float(fncall &f)
{
    (void)f;
    fnval[0] = '\0';
    return -1;
}
