// The command loop and the command-source stack: the keyboard, command files
// and macros, with the recovery after interrupts and the error context of failures.
#include "interp/loop.h"
#include "interp/vars.h"
#include "interp/commands.h"
#include "core/startup.h"
#include "sys/console.h"
#include <cstdlib>

cmdframe cmdstk[CMDSTKL];
int cmdlvl = 0;
int maclvl = -1;
int tlevel = -1;
int xcmdsrc = 0;

char *macp[MACLEVEL];
char *macx[MACLEVEL];
char *m_arg[MACLEVEL][10];
char **m_xarg[MACLEVEL];
int n_xarg[MACLEVEL];
char *mrval[MACLEVEL + 1];
int lastcmd[MACLEVEL];

FILE *tfile[MAXTAKE];
char *tfnam[MAXTAKE];
int tfline[MAXTAKE];

int ifcmd[CMDSTKL];
int iftest[CMDSTKL];
int count[CMDSTKL];
int intime[CMDSTKL];
int inpcas[CMDSTKL];
int takerr[CMDSTKL];
int merror[CMDSTKL];
int xquiet[CMDSTKL];
char *prstring[CMDSTKL];

int success = 1;
int topcmd = -1;
int xxdot = 0;
int havetoken = 0;
int on_ctrlc = 0;
int cm_retry = 1;
int cmd_err = 1;
int mecho = 0;
int techo = 0;
int tra_cmd = 0;
int tra_asg = 0;
int fnerror = 1;
int fnsuccess = 1;
int dirline = 0;
int rcdactive = 0;
int f_tmpdir = 0;
char savdir[SAVDIRL];

// PENDING: the command loop is being built; until it lands it refuses to run
// rather than spin.
int parser(int)
{
    qzxprintf("?Sorry, the command loop is not available in this version\n");
    std::exit(1);
}
int getncm(char *, int) { return -1; }
int getnct(char *, int, FILE *, int) { return -1; }
int dodo(int, char *, int) { return -1; }
int dotake(const char *) { success = 0; return 0; }
int popclvl() { return cmdlvl; }
int prepop() { return cmdlvl; }
int dostop() { return 0; }
int domac(const char *, const char *, int) { success = 0; return success; }
void fixcmd() { success = 0; }
void cmderr() {}
int cmdsrc() { return 0; }
const char *cmddisplay(const char *s) { return s; }
