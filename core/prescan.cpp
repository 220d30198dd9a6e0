// Command-line pre-scan.
#include "core/startup.h"

int inserver = 0;
