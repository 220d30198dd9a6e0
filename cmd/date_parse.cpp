// The free-form date and time parser.
#include "cmd/dates.h"

char *cmdatemsg = nullptr;

// PENDING: the date parser is not built yet; every text is refused.
char *cmcvtdate(const char *, int)
{
    static char why[] = "Date parsing is not available in this version";
    cmdatemsg = why;
    return nullptr;
}
