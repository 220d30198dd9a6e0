// Network directories.
#include "conn/connections.h"

int nnetdir = 0;
int nhcount = 0;
const kwentry netcmd[] = {{"command", 11, KW_HIDDEN}, {"pipe", 11, 0}, {"pseudoterminal", 15, 0},
                          {"pty", 15, KW_HIDDEN},     {"tcp/ip", 1, 0}, {"", 0, 0}};
const int nnets = 5;

// No directory can be loaded yet, so there is nothing to find.
int lunet(const char *)
{
    nhcount = 0;
    return 0;
}
