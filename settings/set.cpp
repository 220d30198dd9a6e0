// SET: the parameter table and the settings the interpreter reads.
#include "settings/set.h"
#include "interp/commands.h"

int hints = 1;
int fndiags = 1;
int cmd_quoting = 1;
int xaskmore = 1, saveask = 1;
int sexpecho = 2;
int oldeval = 0;
int cmdadl = 1;

// PENDING: the SET parameters come with the settings issue; the table is empty until then.
const kwentry prmtab[] = {{"", 0, 0}};
const int nprm = 0;
int doprm(int, int) { return cmdpending("SET"); }
int seton(int *) { return cmdpending("SET"); }
int setalarm(long) { return -1; }
int setautodl(int, int) { return -1; }
int setremcharset(int, int) { return -1; }

int clsondisc = 0;
unsigned short dblt[256];
int hwparity = 0;
int stopbits = -1;
int xfrcan = 1, xfrchr = 3, xfrnum = 3;
int sexpmaxdep = 1000, sexptrunc = 0;

const char *gfmode(int mode, int upper)
{
    if (mode)
        return upper ? "BINARY" : "binary";
    return upper ? "TEXT" : "text";
}
int ignflag = 0, dblflag = 0;
