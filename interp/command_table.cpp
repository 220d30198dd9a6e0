// The top-level command table.
#include "interp/commands.h"

int cmdstats[256];   // PENDING: the table and its statistics come with the dispatcher
const kwentry cmdtab[] = {{"", 0, 0}};   // PENDING: no commands yet
const int ncmd = 0;
