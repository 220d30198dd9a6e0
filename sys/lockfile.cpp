// UUCP lock files.
#include "sys/line.h"

int haslock = 0;   // PENDING: lock files come with the line issue
