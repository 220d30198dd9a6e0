// LOG and CLOSE of the logs.
#include "xfercmd/xfer.h"
#include "interp/commands.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/shell.h"
#include "sys/sysinit.h"
#include "sys/timers.h"

#include <cstring>

int pktlog = 0;

// PENDING: LOG and CLOSE come with the transfer-commands issue; the table is empty until then.
const kwentry logtab[] = {{"", 0, 0}};
const int nlog = 0;
int dolog(int) { return cmdpending("LOG"); }
int doclslog(int) { return cmdpending("CLOSE"); }

char *pktfil = nullptr;   // PENDING: the packet log comes with the LOG issue

// PENDING: the LOG command comes with its issue; these names stay empty until then.
char *debfil = nullptr, *sesfil = nullptr, *trafil = nullptr;

static char debfilbuf[4097];

// The header a debug log opens with.
static void debheader()
{
    debug(F110, "Debug Log ", versio, 0);
    debug(F100, qzxsys, "", 0);
    if (!unm_mch[0])
        unmfill();   // opened by the pre-scan, before the system interface has taken these
    if (unm_mch[0]) {
        debug(F110, "uname machine", unm_mch, 0);
        debug(F110, "uname sysname", unm_nam, 0);
        debug(F110, "uname release", unm_rel, 0);
        debug(F110, "uname version", unm_ver, 0);
    }
    debug(F110, "build target", "linux", 0);
    char *t = nullptr;
    int saved = deblog;
    deblog = 0;   // the clock must not write records of its own into the header
    ztime(&t);
    deblog = saved;
    if (t) {
        char when[64];
        qzstrncpy(when, t, sizeof when);
        size_t n = std::strlen(when);
        if (n && when[n - 1] == '\n')
            when[n - 1] = '\0';
        debug(F100, when, "", 0);
    }
    debug(F101, "byteorder", "", byteorder);
    if (local) {
        debug(F110, "Active connection: ", ttname, 0);
        if (!network) {
            debug(F101, "Speed", "", speed);
            debug(F110, "Parity", parnam(parity), 0);
        }
    } else {
        debug(F110, "Active connection: ", "none", 0);
    }
}

int debopn(const char *name, int disp)
{
    if (!name || !*name)
        return 0;
    zclose(ZDFILE);
    deblog = 0;
    int open;
    if (*name == '|') {
        const char *cmd = name + 1;
        while (*cmd == ' ' || *cmd == '\t')
            cmd++;
        open = zxcmd(ZDFILE, cmd) > 0;
    } else {
        struct zfcb fcb {};
        fcb.dsp = disp;
        open = zopeno(ZDFILE, name, nullptr, &fcb) > 0;
        if (!open)
            qzxprintf("?%s - %s\n", name, qz_errstr());
    }
    debfil = debfilbuf;
    if (open)
        qzstrncpy(debfilbuf, name, sizeof debfilbuf);
    else
        debfilbuf[0] = '\0';
    deblog = open ? 1 : 0;
    if (deblog)
        debheader();
    return deblog;
}
