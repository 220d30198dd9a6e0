// LEARN: recording the commands typed at the prompt into a script file.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int learning = 0;
FILE *learnfp = nullptr;
char learnfile[QZ_MAXPATH + 1] = "";

enum { LRN_OFF = 0, LRN_ON = 1, LRN_CLOSE = 2 };
static constexpr kwentry learnswi[] = {
    {"/close", LRN_CLOSE, 0}, {"/off", LRN_OFF, 0}, {"/on", LRN_ON, 0}, {"", 0, 0}};

// Closes the script: 0, or -1 after naming the file and the system's error when what
// was written did not all reach it.
static int learnclose()
{
    int rc = 0;
    if (learnfp && std::fclose(learnfp) == EOF) {
        qzxperror(learnfile);
        rc = -1;
    }
    learnfp = nullptr;
    learnfile[0] = '\0';
    return rc;
}

static long learnkept = 0;   // the script's length after the last whole command

// A script that lost a command would run differently from what was typed, so a write
// that fails ends the recording there, with the file and the system's error named, and
// the part of the command that did reach the file is cut off again. rc is the write's.
static int learnwrote(int rc)
{
    if (rc >= 0 && std::fflush(learnfp) != EOF) {
        learnkept = std::ftell(learnfp);
        return 0;
    }
    int e = errno ? errno : EIO;
    std::fclose(learnfp);
    learnfp = nullptr;
    learning = 0;
    if (learnkept >= 0 && truncate(learnfile, learnkept) != 0)
        debug(F111, "LEARN cut back failed", learnfile, errno);
    errno = e;
    qzxperror(learnfile);
    learnfile[0] = '\0';
    return -1;
}

int docmd_learn(int)
{
    int on = -1, close = 0;
    std::string name;
    for (;;) {
        fielddesc sw, fl, cf;
        cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
        cmfdbi(&fl, FC_OFI, "", "", "", 0, 0, xxstring, nullptr, &cf);
        cmfdbi(&sw, FC_KEY, "Script file name, or switch", "", "", 3, KWO_SWITCH, nullptr,
               learnswi, &fl);
        int x = cmfdb(&sw);
        if (x < 0)
            return x;
        if (cmresult.fcode == FC_CFM)
            break;
        if (cmresult.fcode == FC_KEY) {
            int brk = cmgbrk();
            if (brk == ':' || brk == '=') {
                qzxprintf("?This switch does not take an argument\n");
                return CM_FAILED;
            }
            int v = cmresult.nresult;
            if (v == LRN_CLOSE) {
                close = 1;
                on = 0;
            } else {
                on = v;
            }
            continue;
        }
        name = cmresult.sresult ? cmresult.sresult : "";
    }
    int closed = 0;
    if (close)
        closed = learnclose();
    if (!name.empty()) {
        closed |= learnclose();
        FILE *f = std::fopen(name.c_str(), "w");
        if (!f) {
            int e = errno;
            debug(F110, "LEARN file open error", name.c_str(), 0);
            errno = e;
            qzxperror(name.c_str());
            return CM_FAILED;
        }
        learnfp = f;
        learnkept = 0;
        char full[QZ_MAXPATH + 1];
        zfnqfp(name.c_str(), sizeof full, full);
        qzstrncpy(learnfile, fnfp.fpath && *full ? full : name.c_str(), sizeof learnfile);
        if (!quiet) {
            qzxprintf("Recording to %s...\n\n", learnfile);
            qzxprintf(" WARNING: If you type your password during script recording, it will "
                      "appear\n in the file.  Be sure to edit it or take other appropriate "
                      "precautions.\n\n");
        }
        char *when = nullptr;
        ztime(&when);
        std::string w = when ? when : "";
        while (!w.empty() && (w.back() == '\n' || w.back() == '\r'))
            w.pop_back();
        const char *dir = zgtdir();
        errno = 0;
        if (learnwrote(std::fprintf(learnfp, "; Scriptfile: %s\n; Directory:  %s\n; Recorded:   %s\n",
                                    learnfile, dir ? dir : "", w.c_str())) < 0)
            return CM_FAILED;
        if (on < 0)
            on = 1;
    }
    if (on >= 0)
        learning = on;
    debug(F101, "LEARN learning", "", learning);
    return success = closed == 0;
}

int learncmd(const char *s)
{
    if (!learnfp || !learning || !s)
        return 0;
    char word[64];
    int n = 0;
    while (s[n] && (unsigned char)s[n] > ' ' && n < (int)sizeof word - 1) {
        word[n] = s[n];
        n++;
    }
    word[n] = '\0';
    int idx = -1;
    int cx = n ? lookup(cmdtab, word, ncmd, &idx) : -1;
    if (cx == XXCON || cx == XXLEARN)
        return 0;
    const char *rest = s;
    while (*rest && (unsigned char)*rest > ' ')
        rest++;
    errno = 0;
    int rc = cx == XXTEL ? std::fprintf(learnfp,
                                        "SET HOST /NETWORK:TCP%s TELNET /TELNET\nIF FAIL STOP 1 "
                                        "Connection failed\n",
                                        rest)
                         : std::fprintf(learnfp, "%s\n", s);
    return learnwrote(rc);
}
