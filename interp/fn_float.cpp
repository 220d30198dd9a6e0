// Floating-point functions and number formatting.
#include "interp/functions.h"

void initfloat() {}   // PENDING: floating-point functions come with their issue
