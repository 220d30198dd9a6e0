// SHOW and its topic table.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: the SHOW topics come with the settings issue; the table is empty until then.
const kwentry shotab[] = {{"", 0, 0}};
const int nsho = 0;
int doshow(int) { return cmdpending("SHOW"); }
int shostack() { return -1; }
const char *showoff(int x) { return x ? "on" : "off"; }
const char *showooa(int x)
{
    switch (x) {
    case 0: return "off";
    case 1: return "on";
    case 2: return "automatic";
    default: return "(unknown)";
    }
}
