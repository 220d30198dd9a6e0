// The command loop over the command-source stack.
#include "interp/loop.h"
#include "core/startup.h"
#include "sys/console.h"

cmdframe cmdstk[CMDSTKL];
int cmdlvl = 0, maclvl = -1, tlevel = -1, xcmdsrc = 0;
FILE *tfile[MAXTAKE];
char *tfnam[MAXTAKE];
int tfline[MAXTAKE];
int ifcmd[CMDSTKL], iftest[CMDSTKL], count[CMDSTKL], intime[CMDSTKL], inpcas[CMDSTKL],
    takerr[CMDSTKL], merror[CMDSTKL], xquiet[CMDSTKL];
char *prstring[CMDSTKL];
int success = 1;

// PENDING: the command loop comes with its issue. Until then no command is read:
// pushed levels are dropped and the prompt level ends the program.
int parser(int m)
{
    for (; tlevel > -1; tlevel--)
        if (tfile[tlevel]) {
            std::fclose(tfile[tlevel]);
            tfile[tlevel] = nullptr;
        }
    maclvl = -1;
    cmdlvl = 0;
    if (m == 0) {
        qzxprintf("?The command loop is not built yet\n");
        doexit(1, -1);
    }
    return 0;
}
int dodo(int, char *, int) { return -1; }       // PENDING
int dotake(const char *) { return -1; }         // PENDING
int dostop() { return 0; }                      // PENDING
void fixcmd() {}                                // PENDING
