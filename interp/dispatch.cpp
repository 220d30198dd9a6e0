// The top-level dispatcher.
#include "interp/loop.h"

int unkmacro = 0;   // PENDING: the dispatcher comes with its issue
