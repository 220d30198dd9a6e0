// Service-mode user verification and system-log records.
#include "sys/auth.h"

int qzxlogging = 0;

void qzsyslog(int, int, const char *, const char *, const char *)
{
    // PENDING: syslog records are not built yet: syslog is never opened (qzxlogging
    // stays 0) and nothing is written.
}

// PENDING: service logins and syslog are not built yet.
int zvlogout() { return 0; }
void zsyslog() {}
