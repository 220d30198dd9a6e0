// Network directories.
#include "conn/connections.h"

int nnetdir = 0;
int nhcount = 0;
const kwentry netcmd[] = {{"tcp/ip", 1, 0}, {"", 0, 0}};
const int nnets = 1;

// No directory can be loaded yet, so there is nothing to find.
int lunet(const char *)
{
    nhcount = 0;
    return 0;
}
