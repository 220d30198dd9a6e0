// SHOW of network, TCP and Telnet settings.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: these displays are not built yet; until then SHOW refuses them.
int shonet() { return cmdpending("SHOW NETWORK"); }
int shotel() { return cmdpending("SHOW TELNET"); }
int shotopt() { return cmdpending("SHOW TELOPT"); }
int shotcp() { return cmdpending("SHOW TCP"); }
