// The session log writer.
#include "core/logs.h"

int seslog = 0;

// PENDING: the session log is not built yet; it never starts.
int setseslog(int) { return 0; }
