// The terminal session.
#include "conn/connections.h"

int apcstatus = 0;
int apcactive = 0;

// PENDING: the terminal session is not built yet.
int escape = 28;   // Ctrl-backslash
int tt_escape = 1;
char *tt_trigger[TTTRIGGERS] = {};
const char *tt_trmatch[TTTRIGGERS] = {};

int tcsr = 0, tcsl = 0;
int tcs_transp = 0;
char *triggerval = nullptr;   // the trigger that ended the last session   // the terminal session passes bytes untranslated

// Settings kept here for their later consumers.
int duplex = 0;
int debses = 0;
int sosi = 0, tnlm = 0, oldplex = -1, tt_crd = 0, tt_lfd = 0, tt_print = 0;
int autodl = 1, adl_ask = 0, adl_err = 1;
int tt_idlelimit = 0, tt_idlesnd_tmo = 0, tt_idleact = 0;
char *tt_idlestr = nullptr, *tt_idlesnd_str = nullptr;
