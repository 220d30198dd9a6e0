// SHOW of variables, macros and arrays.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: these displays come with their own step; until then SHOW refuses them.
int showarray() { return cmdpending("SHOW ARRAYS"); }
int shomac() { return cmdpending("SHOW MACROS"); }
int shoglobals() { return cmdpending("SHOW GLOBALS"); }
int shoargs() { return cmdpending("SHOW ARGUMENTS"); }
int shovariables() { return cmdpending("SHOW VARIABLES"); }
int shofunctions() { return cmdpending("SHOW FUNCTIONS"); }
int showassoc() { return cmdpending("SHOW ASSOCIATIONS"); }
