// The command-line pre-scan: options that act before the initialization file.
#include "core/startup.h"

int inserver = 0;
int sstelnet = 0;

// PENDING: the pre-scan itself comes with the start-up issue.
