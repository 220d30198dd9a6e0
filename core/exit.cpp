// The one way out of the program (doexit), the clean-up it runs (doclean), and the
// fatal-error paths.
#include "core/startup.h"
#include "core/logs.h"
#include "core/service.h"
#include "core/strings.h"
#include "cmd/parser.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "sys/auth.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "conn/connections.h"
#include "ftp/ftp.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int quitting = 0;
int DeleteStartupFile = 0;

// Runs a special macro ("on_logout", "on_close", "on_exit") through the command loop
// when it is defined, at most once per program: a macro that itself exits must not run
// again. The row keeps its name, so that the macro table stays in order for the
// commands the macro runs.
static void runspecial(const char *name, const char *arg)
{
    static constexpr const char *names[] = {"on_logout", "on_close", "on_exit"};
    static bool ran[3];
    int k = 0;
    while (k < 3 && std::strcmp(names[k], name))
        k++;
    if (k == 3 || ran[k])
        return;
    int x = mxlook(mactab, name, nmac);
    if (x < 0)
        return;
    ran[k] = true;
    char argbuf[16];
    qzstrncpy(argbuf, arg ? arg : "", sizeof argbuf);
    if (dodo(x, arg ? argbuf : nullptr, cmdstk[cmdlvl].ccflgs) > 0)
        parser(1);
}

static void closedebug()
{
    if (!deblog)
        return;
    if (debfil)
        *debfil = '\0';
    deblog = 0;
    zclose(ZDFILE);
}

void doclean(int n)
{
    if (n > 0)
        dostop();
    if (pktlog) {
        if (pktfil)
            *pktfil = '\0';
        pktlog = 0;
        zclose(ZPFILE);
    }
    if (seslog) {
        if (sesfil)
            *sesfil = '\0';
        setseslog(0);
        zclose(ZSFILE);
    }
    if (tralog) {
        if (tlogfmt == 1)
            dotlog(F100, "Transaction Log Closed", "", 0);
        if (trafil)
            *trafil = '\0';
        tralog = 0;
        zclose(ZTFILE);
    }
    dologend();
    zclose(ZRFILE);
    zclose(ZWFILE);
    zclose(ZIFILE);
    // An incomplete received file goes, but only the one made here under that name:
    // with -k or -G channel 3 is standard output, and a local file that happens to
    // carry the sender's name is not ours to delete.
    int wasopen = chkfn(ZOFILE);
    char made[QZ_MAXPATH + 1];
    qzstrncpy(made, zofmade, (int)sizeof made);
    zclose(ZOFILE);
    if (wasopen > 0 && !keep && made[0])
        (void)zdelmade(made);
    zclose(ZSYSFN);
    zclose(ZMFILE);
    if (n <= 0) {
        closedebug();
        return;
    }
    if (local && exithangup) {
        if (ttchk() >= 0 || haslock || (!network && ttyfd >= 0)) {
            if (msgflg) {
                std::fflush(stdout);
                qzxprintf("Closing %s...", ttname);
            }
            mdmhup();
            ttclos(0);
            if (msgflg) {
                qzxprintf("OK\n");
                std::fflush(stdout);
            }
            if (wasclosed) {
                whyclosed = 1;
                if (mxlook(mactab, "on_close", nmac) > -1) {
                    wasclosed = 0;
                    runspecial("on_close", "1");
                }
                wasclosed = 0;
            }
        }
        qzstrncpy(ttname, dftty, TTNAMLEN);
        local = dfloc;
    }
    ftpbye();
    if (inserver)
        ttclos(0);
    runspecial("on_exit", nullptr);
    conres();
    if (DeleteStartupFile && cmdfil[0])
        zdelet(cmdfil);
    syscleanup();
}

void doexit(int status, int code)
{
    quitting++;
    if (deblog) {
        debug(F101, "lookup cache size", "", lusize);
        debug(F101, "lookup calls ....", "", lucalls);
        debug(F101, "lookup cache hits", "", luhits);
        debug(F101, "lookup start hits", "", xxhits);
        debug(F101, "lookup loop iterations", "", luloop);
        for (int i = 0; i < 256; i++)
            if (cmdstats[i] > 0)
                debug(F111, "CMSTATS", qzitoa(i), cmdstats[i]);
        debug(F101, "doexit exitstat", "", status);
        debug(F101, "doexit code", "", code);
        debug(F101, "doexit xitsta", "", xitsta);
    }
    if (inserver && x_logged) {
        runspecial("on_logout", nullptr);
        zvlogout();
    }
    doclean(1);
    if (code != -1)
        status |= code;
    if (iqdbopen && dbfp) {
        freeslot(mydbslot);
        std::fclose(dbfp);
        dbfp = nullptr;
        iqdbopen = 0;
    }
    if (deblog) {
        debug(F101, "C-Quenzo EXIT status", "", status);
        closedebug();
    }
    std::fflush(stdout);
    std::exit(status);
}

void fatal(const char *msg)
{
    static int initing = 0;
    if (!msg)
        msg = "";
    debug(F111, "fatal", msg, initflg);
    if (!initflg) {
        if (initing)
            std::exit(253);
        initing = 1;
        sysinit();
    }
    debug(F111, "fatal", msg, xitsta);
    if (tralog && tlogfmt == 1)
        dotlog(F110, "Fatal:", msg, 0);
    conoll(msg);
    doexit(1, xitsta | 1);
}

void fatal2(const char *arg, const char *msg)
{
    char buf[256];
    qzmakxmsg(buf, sizeof buf, "\"", arg ? arg : "", "\"", " - ", msg ? msg : "",
              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (what == W_COMMAND) {
        conoll(buf);
        return;
    }
    fatal(buf);
}
