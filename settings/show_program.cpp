// SHOW of command, server, log and program settings.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: these displays come with their own step; until then SHOW refuses them.
int shoscripts() { return cmdpending("SHOW SCRIPTS"); }
int shoserver() { return cmdpending("SHOW SERVER"); }
int shoexit() { return cmdpending("SHOW EXIT"); }
int shoprinter() { return cmdpending("SHOW PRINTER"); }
int shocmd() { return cmdpending("SHOW COMMAND"); }
int shoalarm() { return cmdpending("SHOW ALARM"); }
int shoeditor() { return cmdpending("SHOW EDITOR"); }
int shobrowser() { return cmdpending("SHOW BROWSER"); }
int shologs() { return cmdpending("SHOW LOGS"); }
int shoxopts() { return cmdpending("SHOW EXTENDED-OPTIONS"); }
int shocd() { return cmdpending("SHOW CD"); }
