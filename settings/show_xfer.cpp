// SHOW of protocol, transfer and file settings.
#include "settings/show.h"
#include "settings/set.h"
#include "charset/charsets.h"
#include "core/limits.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "sys/files.h"
#include "interp/commands.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"
#include <cstdio>

static const char *protoname()
{
    return protocol >= 0 && protocol < NPROTOS && ptab[protocol].proto_name ? ptab[protocol].proto_name : "";
}

static const char *templ(int i)
{
    const char *t = protocol >= 0 && protocol < NPROTOS ? ptab[protocol].templates[i] : nullptr;
    return t && *t ? t : nullptr;
}

// The locking-shift state: forced, or enabled (used or not) or disabled.
static void sholscap()
{
    if (lscapu == 2)
        qzxprintf("forced");
    else if (lscapr)
        qzxprintf("enabled,%s%s", lscapu ? " " : " not ", "used");
    else
        qzxprintf("disabled");
}

static const char *tcsname(int cs) { return cs >= 0 && cs <= MAXTCSETS && tcsinfo[cs].keyword ? tcsinfo[cs].keyword : ""; }

int shoparp()
{
    qzxprintf("Protocol: %s\n", protoname());
    if (protocol != 0) {
        qzxprintf("\nExecuted by external commands:\n\n");
        const char *labels[] = {" SEND command (binary):        %s\n", " SEND command (text):          %s\n",
                                " RECEIVE command (binary):     %s\n", " RECEIVE command (text):       %s\n",
                                " Autoreceive command (binary): %s\n", " Autoreceive command (text):   %s\n"};
        const int which[] = {3, 4, 5, 6, 0, 1};
        for (int i = 0; i < 6; i++) {
            const char *t = templ(which[i]);
            qzxprintf(labels[i], t ? t : "(none)");
        }
        return 0;
    }
    qzxprintf("\nProtocol Parameters:   Send    Receive");
    if (timef)
        qzxprintf("\n Timeout (used=%2d):%7d*%8d ", timint, rtimo, pkttim);
    else
        qzxprintf("\n Timeout (used=%2d):%7d%9d ", timint, rtimo, pkttim);
    qzxprintf("       Cancellation:    %s", showoff(xfrcan));
    if (xfrcan)
        qzxprintf(" %d %d", xfrchr, xfrnum);
    qzxprintf("\n Padding:      %11d%9d", npad, mypadn);
    if (bctr == 4)
        qzxprintf("        Block Check: blank-free-2\n");
    else
        qzxprintf("        Block Check: %6d\n", bctr);
    qzxprintf(" Pad Character:%11d%9d", padch, mypadc);
    qzxprintf("        Delay:       %6d\n", qzdelay);
    qzxprintf(" Pause:        %11d%9d", pktpaus, pktpaus);
    qzxprintf("        Attributes:      %s\n", showoff(atcapr));
    qzxprintf(" Packet Start: %11d%9d", mystch, stchr);
    qzxprintf("        Max Retries: %6d%s\n", maxtry, maxtry == 0 ? " (unlimited)" : "");
    qzxprintf(" Packet End:   %11d%9d", seol, eol);
    if (ebqflg)
        qzxprintf("        8th-Bit Prefix: '%c'", ebq);
    else
        qzxprintf("        8th-Bit Prefix: ('%c' but not used)", ebq);
    qzxprintf("\n Packet Length:%11d ", spmax);
    qzxprintf("%8d     ", urpsiz);
    if (rptflg)
        qzxprintf("   Repeat Prefix:  '%c'", rptq);
    else
        qzxprintf("   Repeat Prefix:  ('%c' but not used)", rptq);
    qzxprintf("\n Maximum Length: %9d%9d", maxsps, maxrps);
    qzxprintf("        Window Size:%7d set, %d used\n", wslotr, wmax);
    qzxprintf(" Buffer Size:  %11d%9d", bigsbsiz, bigrbsiz);
    qzxprintf("        Locking-Shift:    ");
    sholscap();
    qzxprintf("\n\n");
    const char *hl[] = {" Auto-upload command (binary): ", " Auto-upload command (text):   ",
                        " Auto-server command:          "};
    for (int i = 0; i < 3; i++) {
        qzxprintf("%s", hl[i]);
        if (const char *t = templ(i))
            shostrdef(t);
        else
            qzxprintf("(none)");
        qzxprintf("\n");
    }
    char tmo[64];
    if (rttflg)
        snprintf(tmo, sizeof tmo, " Packet timeouts: dynamic %d:%d", mintime, maxtime);
    else
        snprintf(tmo, sizeof tmo, " Packet timeouts: fixed");
    qzxprintf("%-31sSend backup: %s\n", tmo, skipbup ? "off" : "on");
    qzxprintf(" Transfer mode:   %s", xfermode ? "manual      " : "automatic   ");
    qzxprintf(" Transfer slow-start: %s, crc: %s\n", showoff(slostart), showoff(docrc));
    qzxprintf(" Transfer pipes:  %s         ", usepipes ? "on " : "off");
    qzxprintf(" Transfer character-set: %s\n", tcharset ? tcsname(tcharset) : "transparent");
    qzxprintf(" Send filter:     %s\n", sndfilter && *sndfilter ? sndfilter : "(none)");
    qzxprintf(" Receive filter:  %s\n", rcvfilter && *rcvfilter ? rcvfilter : "(none)");
    qzxprintf("\nAlso see:\n");
    qzxprintf(" SHOW FILE, SHOW XFER");
    qzxprintf(", SHOW PATTERNS");
    qzxprintf(", SHOW STREAMING");
    qzxprintf(", SHOW CHARACTER-SETS");
    return 0;
}

int shoxfer()
{
    static const char *disp[] = {"none", "serial", "fullscreen", "crt", "brief", "gui"};
    qzxprintf("\n");
    qzxprintf(" Transfer Bell: %s\n", showoff(xfrbel));
    qzxprintf(" Transfer Interruption: %s\n", showoff(xfrint));
    qzxprintf(" Transfer Cancellation: %s\n", showoff(xfrcan));
    qzxprintf(" Transfer Translation:  %s\n", showoff(xfrxla));
    qzxprintf(" Transfer Character-set: %s\n", tcharset ? tcsname(tcharset) : "Transparent");
    qzxprintf(" Transfer CRC-calculation: %s\n", showoff(docrc));
    qzxprintf(" Transfer Display: %s\n", fdispla >= 0 && fdispla <= 5 ? disp[fdispla] : "");
    qzxprintf(" Transfer Message: %s\n", xfrmsg && *xfrmsg ? xfrmsg : "(none)");
    qzxprintf(" Transfer Locking-shift: ");
    sholscap();
    qzxprintf("\n");
    qzxprintf("\n Transfer Mode: %s\n", xfermode ? "manual" : "automatic");
    qzxprintf(" Transfer Pipes: %s\n", showoff(usepipes));
    qzxprintf(" Transfer Protocol: %s\n", protoname());
    qzxprintf(" Transfer Report: %s\n", showoff(whereflg));
    qzxprintf(" Transfer Slow-start: %s\n", showoff(slostart));
    qzxprintf("\n");
    return 0;
}

static const char *fcsname(int cs) { return cs >= 0 && cs <= MAXFCSETS && fcsinfo[cs].keyword ? fcsinfo[cs].keyword : ""; }
static const char *ornone(const char *s) { return s && *s ? s : "(none)"; }

// The name of a collision action as SET FILE COLLISION gives it (4 shows as "discard").
static const char *colxname(int x)
{
    switch (x) {
    case 0: return "rename";
    case 1: return "overwrite";
    case 2: return "backup";
    case 3: return "append";
    case 4: return "discard";
    case 6: return "update";
    default: return "unknown";
    }
}

int shofil()
{
    qzxprintf("\n");
    qzxprintf(" Transfer mode:           %s\n", xfermode ? "manual" : "automatic");
    qzxprintf(" File patterns:           %s", showooa(patterns));
    if (patterns)
        qzxprintf("%s", xfermode ? " (but disabled by TRANSFER-MODE MANUAL)" : " (SHOW PATTERNS for list)");
    qzxprintf("\n");
    if (filepeek)
        qzxprintf(" File scan:               on %d\n", nscanfile);
    else
        qzxprintf(" File scan:               off\n");
    // From here each line is counted for the more prompt; declining ends the display.
    int n = 4;
    bool go = true;
    auto out = [&](const char *fmt, auto... args) {
        if (!go)
            return;
        qzxprintf(fmt, args...);
        qzxprintf("\n");
        go = shomore(&n) != 0;
    };
    out(xfermode ? " File type:               %s" : " Default file type:       %s", shoxm());
    out(" File names:              %s", fncnv == 0 ? "literal" : fncnv == 1 ? "converted" : "(unknown)");
    out(" Send pathnames:          %s", pathval(fnspath));
    out(" Receive pathnames:       %s", pathval(fnrpath));
    out(" Match dot files:         %s", matchdot ? "yes" : "no");
    out(" Wildcard-expansion:      %s (%s)", showoff(wildena), wildxpand ? "shell" : "quenzo");
    out(" File collision:          %s", colxname(fncact));
    out(" File destination:        %s", dest == 0 ? "disk" : dest == 1 ? "screen" : dest == 3 ? "nowhere" : "printer");
    out(" File incomplete:         %s", keep == 0 ? "discard" : keep == 2 ? "auto" : "keep");
    out(" File bytesize:           %d", fmask == 127 ? 7 : 8);
    out(" File character-set:      %s", fcsname(fcharset));
    out(" File default 7-bit:      %s", fcsname(dcset7));
    out(" File default 8-bit:      %s", fcsname(dcset8));
    out(" File UCS bom:            %s", showoff(ucsbom));
    out(" File UCS byte-order:     %s-endian", ucsorder ? "little" : "big");
    out(" Computer byteorder:      %s-endian", byteorder ? "little" : "big");
    if (feol == 0 || feol == 10 || feol == 13)
        out(" File end-of-line:        %s", feol == 0 ? "crlf" : feol == 10 ? "lf" : "cr");
    else
        out(" File end-of-line:        %d", feol);
    out(" File eof:                %s", eofmethod ? "ctrl-z" : "length");
    out(" File download-directory: %s", ornone(dldir));
    out(" Send move-to:            %s", ornone(snd_move));
    out(" Send rename-to:          %s", ornone(snd_rename));
    out(" Receive move-to:         %s", ornone(rcv_move));
    out(" Receive rename-to:       %s", ornone(rcv_rename));
    out(" Initialization file:     %s", noinit ? "(none)" : ornone(quezrc));
    if (q_info_dir && *q_info_dir)
        out(" Quenzo doc files:        %s", q_info_dir);
    out(" Root set:                %s", ornone(zgetroot()));
    out(" Disk output buffer:      %d (writes are %s, %s)", zobufsize, zofbuffer ? "buffered" : "unbuffered",
        zofblock ? "blocking" : "nonblocking");
    out(" Stringspace:             %d", zsetfil(0, 2));
    out(" Listsize:                %d", zsetfil(0, 4));
    out(" Longest filename:        %d", maxnam);
    out(" Longest pathname:        %d", QZ_MAXPATH);
    out(" Last file sent:          %s", ornone(sfspec));
    out(" Last file received:      %s", ornone(rfspec));
    if (!go)
        return 0;
    qzxprintf("\n Also see:\n");
    qzxprintf(" SHOW PROTOCOL, SHOW XFER, SHOW PATTERNS, SHOW STREAMING, SHOW CHARACTER-SETS\n\n");
    return 0;
}

// PENDING: these displays are not built yet; until then SHOW refuses them.
int shoparl() { return cmdpending("SHOW LANGUAGES"); }
int shoxmit() { return cmdpending("SHOW TRANSMIT"); }
int shoatt() { return cmdpending("SHOW ATTRIBUTES"); }
int shocharsets() { return cmdpending("SHOW CHARACTER-SETS"); }
int shosendlist() { return cmdpending("SHOW SEND-LIST"); }
int shopatterns() { return cmdpending("SHOW PATTERNS"); }
int shostreaming() { return cmdpending("SHOW STREAMING"); }
