// Extended options and the service settings they set.
#include "core/options.h"

int qzxsyslog = 6;
int qzxperms = 040;

char *anonfile = nullptr;

// PENDING: extended options come with their issue; every one is refused until then.
int doxarg(char *, int) { return -1; }
void iniopthlp() {}   // PENDING: no option help tables yet
