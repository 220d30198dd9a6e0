// Formatted output to the user; in service mode the text goes out as Telnet
// network-virtual-terminal text.
#include "sys/console.h"
#include <cstdarg>

// PENDING: service-mode conversion is being written; until then output is plain.
int qzxprintf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int rc = std::vprintf(fmt, ap);
    va_end(ap);
    return rc;
}

int qzxfprintf(FILE *fp, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int rc = std::vfprintf(fp, fmt, ap);
    va_end(ap);
    return rc;
}

int qzxperror(const char *s)   // PENDING: no error text yet
{
    return qzxprintf("%s\n", s ? s : "");
}
