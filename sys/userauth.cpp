// Service-mode user verification and system-log records.
#include "sys/auth.h"

int qzxlogging = 0;

void qzsyslog(int, int, const char *, const char *, const char *)
{
    // PENDING: syslog records come with service-mode user verification; until then
    // syslog is never opened (qzxlogging stays 0) and nothing is written.
}

// PENDING: service logins and syslog come with the service issue.
int zvlogout() { return 0; }
void zsyslog() {}
