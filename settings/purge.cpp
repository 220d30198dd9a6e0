// PURGE.
#include "settings/set.h"
#include "interp/commands.h"

int pu_keep = -1, pu_list = -1, pu_page = -1, pu_ask = -1, pu_dot = -1, pu_hdg = -1;

// PENDING: comes with the settings issue.
int dopurge() { return cmdpending("PURGE"); }
int setpurgopts() { return cmdpending("SET OPTIONS PURGE"); }
