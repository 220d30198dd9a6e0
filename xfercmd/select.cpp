// File selection for transfers and listings.
#include "xfercmd/xfer.h"

int xfiletype = -1;
int addlist = 0;
int g_matchdot = -1;

// PENDING: file selection comes with the transfer-commands issue; nothing is excluded yet.
int fileselect(const char *, const char *, const char *, const char *, const char *,
               int64_t, int64_t, int, int, char **)
{
    return 1;
}
void initpat() {}   // PENDING: no built-in patterns yet
