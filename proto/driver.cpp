// The protocol driver: one transaction (or a server run) from the start letter a
// command left in `sstate`, with the line put into packet mode around it and the
// settings the transaction may change put back afterwards.
#include <cstring>
#include <string>
#include "core/limits.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

// State of the machine's actions (the machine itself is generated from qzcpro.w).
int nakstate = 0;
int server = 0;
int fatalio = 0;
char epktmsg[EPKTMSGSIZ];
int epktsent = 0;
int epktrcvd = 0;
int qactive = 0;

int xitsta = 0;
int justone = 0;
int myjob = 0;
int s_timint = -1, c_save = -1, p_save = 0, r_save = 0, ss_save = 1;

char filnam[QZ_PATHBUF] = "";
int xreliable = -1, setreliable = 0, xfinish = 0, myindex = -1;

namespace {

constexpr int HOSTCMDMAX = 355;   // longest command line that starts the other side

// Sends the command that starts the other side, when there is one.
void hoststart(int letter)
{
    if (!strchr("srgcjhk", letter))
        return;
    protoent *p = &ptab[protocol];
    const char *tmpl = nullptr;
    if (letter == 's')
        tmpl = p->templates[binary ? 0 : 1];
    else if (protocol == 0)
        tmpl = ptab[0].templates[2];
    if (!tmpl || !*tmpl)
        return;
    char buf[HOSTCMDMAX + 3];
    if (letter == 's' && protocol == 1) {
        // The as-name, or the one file's name as the expander reads it.
        std::string name = cmarg2 && *cmarg2 ? cmarg2 : wildunquote(cmarg);
        if (ptmplwords(buf, HOSTCMDMAX - 3, tmpl, name.empty() ? "" : shword(name.c_str())) < 0)
            return;
    } else {
        qzstrncpy(buf, tmpl, HOSTCMDMAX + 1);
    }
    size_t n = strlen(buf);
    auto add = [&](char c) {
        if (n < HOSTCMDMAX) {
            buf[n++] = c;
            buf[n] = '\0';
        }
    };
    add('\r');
    if (network && ttnproto == 1 &&
        (telopt_states[TELOPT_BINARY].me ? tn_b_nlm : tn_nlm) == 2)
        add('\n');
    if (network && ttnproto == 6) {
        if (tn_b_nlm == 1)
            add('\0');
        else if (tn_b_nlm == 2)
            add('\n');
    }
    ttol(reinterpret_cast<unsigned char *>(buf), static_cast<int>(n));
    if (protocol == 0)
        msleep(400);
}

void readytext(int letter)
{
    const char *l1 = nullptr, *l3 = nullptr;
    switch (letter) {
    case 'v':
        l1 = "Return to your local Quenzo and give a SEND command.";
        l3 = "QUENZO READY TO RECEIVE...";
        break;
    case 's':
        l1 = "Return to your local Quenzo and give a RECEIVE command.";
        l3 = "QUENZO READY TO SEND...";
        break;
    case 'r': case 'h': case 'j':
        l1 = "Return to your local Quenzo and give a SERVER command.";
        l3 = "QUENZO READY TO GET...";
        break;
    case 'g': case 'c':
        l1 = "Return to your local Quenzo and give a SERVER command.";
        l3 = "QUENZO READY TO SEND SERVER COMMAND...";
        break;
    default:
        return;
    }
    conoll(l1);
    conoll("");
    conoll(l3);
}

// The files a SEND chose, as shell words, each a full path: a pattern's characters
// are left to the shell to expand, every other character is taken literally.
std::string sendwords()
{
    std::string here = zgtdir();
    if (here.empty() || here.back() != '/')
        here += '/';
    std::string words;
    auto add = [&](const char *item) {
        if (!item || !*item)
            return;
        if (!words.empty())
            words += ' ';
        if (*item != '/')
            words += shword(here.c_str());
        words += shpattern(item);
    };
    if (addlist) {
        for (filelist *f = filehead; f; f = f->fl_next)
            add(f->fl_name);
    } else if (filefile) {
        char line[QZ_MAXPATH + 1];
        while (zsinl(ZMFILE, line, QZ_MAXPATH) >= 0)
            add(line);
        zclose(ZMFILE);
        filefile = nullptr;
    } else if (nfils > 0 && cmlist) {
        for (int i = 0; i < nfils && cmlist[i]; i++)
            add(cmlist[i]);
    } else if (nfils < 0 && cmarg && !pipesend && !sndarray) {
        add(cmarg);
    } else if (fspec && *fspec) {
        words = shword(fspec);
    }
    return words;
}

// Runs the external program of the protocol in force; the transaction's success.
int external(int letter)
{
    protoent *p = &ptab[protocol];
    const char *tmpl = nullptr, *arg = nullptr;
    if (letter == 'v' && dldir && *dldir && !f_tmpdir) {
        char *here = zgtdir();
        if (here && zchdir(dldir)) {
            qzstrncpy(savdir, here, SAVDIRL);
            f_tmpdir = 1;
        }
    }
    if (letter == 's') {
        tmpl = p->templates[binary ? 3 : 4];
        arg = fspec;
    } else if (letter == 'v') {
        tmpl = p->templates[binary ? 5 : 6];
        arg = cmarg2;
    }
    if (!tmpl || !*tmpl) {
        qzxprintf("?Sorry, no external protocol defined for %s\r\n", p->proto_name ? p->proto_name : "");
        return 0;
    }
    char cmd[HOSTCMDMAX + 1];
    // Every name goes to the program as one word: the shell runs nothing of it.
    std::string words = letter == 's' ? sendwords() : arg && *arg ? shword(arg) : "";
    if (ptmplwords(cmd, sizeof cmd, tmpl, words) < 0) {
        // Cut short, the command would run on the wrong file.
        qzxprintf("?Sorry, external protocol command too long, %d max\r\n", HOSTCMDMAX);
        return 0;
    }
    vtlog(letter == 's' ? "Sending" : "Receiving", letter == 's' ? fspec : cmarg2);
    vtlog(" via external protocol:", cmd);
    debug(F110, "qzcpro ttruncmd", cmd, 0);
    int ok = ttruncmd(cmd);
    vtlog(" status:", ok ? "OK" : "FAILED");
    return ok ? 1 : 0;
}

} // namespace

int proto()
{
    // A line adopted by number is the transfer's alone while it runs, however it ends.
    struct Hold {
        bool on = false;
        ~Hold()
        {
            if (on)
                ttxhold(0);
        }
    } hold;
    int pat_save = patterns, peek_save = filepeek;
    b_save = binary;
    f_save = fncnv;
    c_save = bctr;
    p_save = fnspath;
    r_save = recursive;
    ss_save = slostart;
    myjob = sstate;
    int letter = sstate;
    if (isguest)
        en_pri = en_mai = en_del = 0;
    if (reliable == 1)
        slostart = 0;

    s_timint = timint;
    success = 0;
    retrieve = reget = opkt = 0;
    const char *lineerr = nullptr;

    if (local && ttchk() < 0 && ttyfd >= 0) {
        if (bye_active) {
            ttclos(0);
            success = 1;
            goto done;
        }
        if (letter == 'g') {
            if (cmarg && (cmarg[0] == 'F' || cmarg[0] == 'L' || cmarg[0] == 'X'))
                success = 1;
            else
                conol("?No connection\r\n");
            goto done;
        }
    }
    {
        int lcl = -1;
        if (ttopen(ttname, &lcl, mdmtyp, 0) < 0) {
            lineerr = "Can't open line";
            goto lfail;
        }
        if (lcl >= 0)
            local = lcl;
    }
    if (network && ttnproto == 1) {
        ctlp[13] = ctlp[255] = 1;
        if (parity == 'e' || parity == 'm')
            ctlp[127] = 1;
        if (flow == 1)
            ctlp[17] = ctlp[19] = ctlp[145] = ctlp[147] = 1;
    }
    if (ttpkt(local && !network ? speed : -1, flow, parity) < 0) {
        lineerr = "Can't condition line";
        goto lfail;
    }
    ttxhold(1);
    hold.on = true;
    if (local) {
        if (!network && carrier) {
            int m = ttgmdm();
            if (m >= 0 && !(m & 4)) {
                lineerr = "Carrier required but not detected";
                goto lfail;
            }
        }
        hoststart(letter);
    }

    if (protocol == 0) {
        if (!local) {
            connoi();
            // The console's interrupts are off, but termination asked by the system is
            // no console interrupt: it still ends the program, as it does at the prompt.
            if (cmdint)
                qzsignal(SIGTERM, trap);
        }
        qactive = 1;
        if (letter == 'x') {
            server = 1;
            if (howcalled == I_AM_SSHSUB) {
                ttol(reinterpret_cast<const unsigned char *>("QUENZO READY TO SERVE...\r\n"), 26);
            } else if (local) {
                conol("Entering server mode on ");
                conoll(ttname);
                conoll("Type Ctrl-C to quit.");
            } else if (!quiet && !backgrd) {
                conoll("QUENZO READY TO SERVE...");
            }
        } else {
            server = 0;
        }
        if (!local && !quiet && !backgrd)
            readytext(letter);
        rtimer();
        rftimer();
        resetc();
        debug(F101, "proto calling drev, justone", "", justone);
        drev();
        if (!local) {
            setint();
            msleep(500);
            ttres();
        } else if (fdispla) {
            qzscreen(8, 0, 0, "");
        }
        {
            int q = quiet;
            quiet = 1;
            clsif();
            clsof(1);
            quiet = q;
        }
        if (server && !quiet && !backgrd && !inserver) {
            conoll("");
            conoll("C-Quenzo server done");
        }
        server = 0;
    } else {
        success = external(letter);
    }
    goto done;

lfail:
    if (dshown())
        qzscreen(9, 0, 0, lineerr);
    else if (lineerr)
        debug(F110, "proto", lineerr, 0);

done:
    nodelay_restore();   // the line may stay in packet mode, but SET TCP NODELAY holds again
    xferstat = success;
    qactive = 0;
    patterns = pat_save;
    filepeek = peek_save;
    streaming = 0;
    urclear = 0;
    if (!success) {
        xitsta |= what & 15;
        vtlog(" failed:", epktmsg);
    }
    debug(F111, "proto xferstat", epktmsg, xferstat);
    slostart = ss_save;
    if (s_timint >= 0) {
        timint = s_timint;
        s_timint = -1;
    }
    recursive = r_save;
    fnspath = p_save;
    if (c_save >= 0) {
        bctr = c_save;
        c_save = -1;
    }
    fncnv = f_save;
    binary = b_save;
    pipesend = 0;
    return 0;
}
