// The session log writer.
#include "core/logs.h"

int seslog = 0;

// PENDING: the session log comes with its issue; it never starts yet.
int setseslog(int) { return 0; }
