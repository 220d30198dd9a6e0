// Extended options and the service settings they set.
#include "core/options.h"

int qzxsyslog = 6;
