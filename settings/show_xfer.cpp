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
#include "conn/connections.h"
#include "conn/scripts.h"
#include "core/logs.h"
#include "core/strings.h"
#include "sys/timers.h"
#include <cstdio>
#include <cstring>

// Prints the protocol, transfer, file, character-set, streaming and transmit settings, and the
// send list. The functions read globals kept elsewhere and turn numeric codes into words. Small
// helpers check an index against its table first and give an empty string, null or a placeholder
// when it is out of range or has no text, so a bad code does not lead to a read past the table.
// Long rows are often built by several calls, and the newline comes with the last one, so their
// order sets the layout. The character-set part is shared by two commands.
static const char *protoname()
{
    return protocol >= 0 && protocol < NPROTOS && ptab[protocol].proto_name ? ptab[protocol].proto_name : "";
}

// Gives one command string of the current protocol. An empty string comes back as null, so callers
// need one test for "none". The slot number i is not checked; the callers here use 0 to 6. The
// result points into ptab and is not a copy.
static const char *templ(int i)
{
    const char *t = protocol >= 0 && protocol < NPROTOS ? ptab[protocol].templates[i] : nullptr;
    return t && *t ? t : nullptr;
}

// The locking-shift state: forced, or enabled (used or not) or disabled.
static void sholscap()
{
    // Forced is tested first, so it shows even when lscapr is off. Otherwise lscapu only picks
    // between "enabled, used" and "enabled, not used". No newline is printed, because the callers
    // put this in the middle or at the end of their own line.
    if (lscapu == 2)
        qzxprintf("forced");
    else if (lscapr)
        qzxprintf("enabled,%s%s", lscapu ? " " : " not ", "used");
    else
        qzxprintf("disabled");
}

// Gives an empty string and never null, so the result can go straight to %s.
static const char *tcsname(int cs) { return cs >= 0 && cs <= MAXTCSETS && tcsinfo[cs].keyword ? tcsinfo[cs].keyword : ""; }

// Protocol 0 has packet parameters of its own to show. Any other protocol is run by external
// commands, so its command strings are listed and the function returns before the parameter table.
int shoparp()
{
    qzxprintf("Protocol: %s\n", protoname());
    if (protocol != 0) {
        qzxprintf("\nExecuted by external commands:\n\n");
        // These labels are used as printf formats, so each needs exactly one %s. They pair by
        // position with which.
        const char *labels[] = {" SEND command (binary):        %s\n", " SEND command (text):          %s\n",
                                " RECEIVE command (binary):     %s\n", " RECEIVE command (text):       %s\n",
                                " Autoreceive command (binary): %s\n", " Autoreceive command (text):   %s\n"};
        // Maps each label to its slot in the protocol's templates: the first label shows slot 3,
        // and the fifth shows slot 0. Labels and slots must be reordered together.
        const int which[] = {3, 4, 5, 6, 0, 1};
        for (int i = 0; i < 6; i++) {
            const char *t = templ(which[i]);
            qzxprintf(labels[i], t ? t : "(none)");
        }
        return 0;
    }
    // From here each row has a left half with the send and receive columns and a right half with
    // another setting. The left half prints no newline, so a call added between the two would
    // break the row.
    qzxprintf("\nProtocol Parameters:   Send    Receive");
    // The asterisk takes the place of one column of padding: 7, 1 and 8 are as wide as 7 and 9, so
    // the right half stays in line either way.
    if (timef)
        qzxprintf("\n Timeout (used=%2d):%7d*%8d ", timint, rtimo, pkttim);
    else
        qzxprintf("\n Timeout (used=%2d):%7d%9d ", timint, rtimo, pkttim);
    qzxprintf("       Cancellation:    %s", showoff(xfrcan));
    // The character and the count are shown only while cancellation is on.
    if (xfrcan)
        qzxprintf(" %d %d", xfrchr, xfrnum);
    qzxprintf("\n Padding:      %11d%9d", npad, mypadn);
    // Type 4 is shown by its name instead of its number.
    if (bctr == 4)
        qzxprintf("        Block Check: blank-free-2\n");
    else
        qzxprintf("        Block Check: %6d\n", bctr);
    qzxprintf(" Pad Character:%11d%9d", padch, mypadc);
    qzxprintf("        Delay:       %6d\n", qzdelay);
    // One pause value serves both directions, so it fills both columns.
    qzxprintf(" Pause:        %11d%9d", pktpaus, pktpaus);
    qzxprintf("        Attributes:      %s\n", showoff(atcapr));
    qzxprintf(" Packet Start: %11d%9d", mystch, stchr);
    qzxprintf("        Max Retries: %6d%s\n", maxtry, maxtry == 0 ? " (unlimited)" : "");
    qzxprintf(" Packet End:   %11d%9d", seol, eol);
    // When prefixing is off, the character is still shown, with a note that it is not in use. The
    // repeat prefix below is treated the same way.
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
    // Shows the window size that was set beside the one used, since the two can differ.
    qzxprintf("        Window Size:%7d set, %d used\n", wslotr, wmax);
    qzxprintf(" Buffer Size:  %11d%9d", bigsbsiz, bigrbsiz);
    qzxprintf("        Locking-Shift:    ");
    sholscap();
    qzxprintf("\n\n");
    // The order matches slots 0 to 2 of templates, so the loop index serves both arrays. For an
    // external protocol, slots 0 and 1 are shown above as autoreceive commands instead.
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
    // The text is built first so that the whole of it can be padded to 31 columns. " Packet
    // timeouts: dynamic 1:60" has 30 characters and gets one blank, and the shorter "fixed" form
    // gets eight, so "Send backup" starts in the same place.
    char tmo[64];
    if (rttflg)
        snprintf(tmo, sizeof tmo, " Packet timeouts: dynamic %d:%d", mintime, maxtime);
    else
        snprintf(tmo, sizeof tmo, " Packet timeouts: fixed");
    // skipbup says that the backup is skipped, so the sense is turned round for display.
    qzxprintf("%-31sSend backup: %s\n", tmo, skipbup ? "off" : "on");
    qzxprintf(" Transfer mode:   %s", xfermode ? "manual      " : "automatic   ");
    qzxprintf(" Transfer slow-start: %s, crc: %s\n", showoff(slostart), showoff(docrc));
    qzxprintf(" Transfer pipes:  %s         ", usepipes ? "on " : "off");
    // A tcharset of 0 means transparent and is handled before the name lookup.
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
    // Indexed by fdispla, so the order of the names is fixed: 3 shows as crt. A value outside 0 to
    // 5 prints an empty name.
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
    // sholscap completes this line without ending it, so the newline is printed after the call.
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

// The file character-set counterpart of tcsname, with the same empty result for a bad index or a
// missing keyword.
static const char *fcsname(int cs) { return cs >= 0 && cs <= MAXFCSETS && fcsinfo[cs].keyword ? fcsinfo[cs].keyword : ""; }
static const char *ornone(const char *s) { return s && *s ? s : "(none)"; }

// The name of a collision action as SET FILE COLLISION gives it (4 shows as "discard").
static const char *colxname(int x)
{
    // There is no action 5, so 5 reads as "unknown" like any value outside the list.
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
    // The newline is held back so that a note can be added to the same line. Patterns that are on
    // have no effect in manual transfer mode, and the note says so.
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
    // The count starts at four for the opening blank line and the three settings already printed.
    // A line added above must raise it.
    bool go = true;
    // Prints one line, ends it and asks for more when the screen is full. n and go are captured by
    // reference, so once the user declines, each later call returns at once and the list below
    // needs no tests of its own. The arguments of those calls are still evaluated.
    auto out = [&](const char *fmt, auto... args) {
        if (!go)
            return;
        qzxprintf(fmt, args...);
        qzxprintf("\n");
        go = shomore(&n) != 0;
    };
    // In manual mode the type is the one in force, while in automatic mode it is only the default,
    // so the label changes.
    out(xfermode ? " File type:               %s" : " Default file type:       %s", shoxm());
    out(" File names:              %s", fncnv == 0 ? "literal" : fncnv == 1 ? "converted" : "(unknown)");
    out(" Send pathnames:          %s", pathval(fnspath));
    out(" Receive pathnames:       %s", pathval(fnrpath));
    out(" Match dot files:         %s", matchdot ? "yes" : "no");
    out(" Wildcard-expansion:      %s (%s)", showoff(wildena), wildxpand ? "shell" : "quenzo");
    out(" File collision:          %s", colxname(fncact));
    // Any destination other than 0, 1 or 3 is shown as the printer.
    out(" File destination:        %s", dest == 0 ? "disk" : dest == 1 ? "screen" : dest == 3 ? "nowhere" : "printer");
    // 0 discards an incomplete file, 2 decides automatically, and any other value keeps it.
    out(" File incomplete:         %s", keep == 0 ? "discard" : keep == 2 ? "auto" : "keep");
    // A mask of 127 passes seven bits; any other mask is shown as 8.
    out(" File bytesize:           %d", fmask == 127 ? 7 : 8);
    out(" File character-set:      %s", fcsname(fcharset));
    out(" File default 7-bit:      %s", fcsname(dcset7));
    out(" File default 8-bit:      %s", fcsname(dcset8));
    out(" File UCS bom:            %s", showoff(ucsbom));
    out(" File UCS byte-order:     %s-endian", ucsorder ? "little" : "big");
    out(" Computer byteorder:      %s-endian", byteorder ? "little" : "big");
    // feol holds a character code, with 0 standing for the pair crlf. 10 and 13 are shown as lf
    // and cr, and any other code as its number.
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
    // When noinit is set the line says (none), even if quezrc still holds a name.
    out(" Initialization file:     %s", noinit ? "(none)" : ornone(quezrc));
    // Without a documentation directory this line is left out instead of being shown as (none).
    if (const char *doc = qzinfodir(); doc && *doc)
        out(" Quenzo doc files:        %s", doc);
    out(" Root set:                %s", ornone(zgetroot()));
    out(" Disk output buffer:      %d (writes are %s, %s)", zobufsize, zofbuffer ? "buffered" : "unbuffered",
        zofblock ? "blocking" : "nonblocking");
    out(" Stringspace:             %d", zsetfil(0, 2));
    out(" Listsize:                %d", zsetfil(0, 4));
    out(" Longest filename:        %d", maxnam);
    out(" Longest pathname:        %d", QZ_MAXPATH);
    out(" Last file sent:          %s", ornone(sfspec));
    // The temporary string that visible returns lives until the end of this statement, so its
    // c_str stays valid for the whole call. The string object itself cannot be passed through
    // printf's variable arguments.
    out(" Last file received:      %s", ornone(visible(rfspec).c_str()));   // named by the peer
    // After a declined prompt the closing hints are left out too.
    if (!go)
        return 0;
    qzxprintf("\n Also see:\n");
    qzxprintf(" SHOW PROTOCOL, SHOW XFER, SHOW PATTERNS, SHOW STREAMING, SHOW CHARACTER-SETS\n\n");
    return 0;
}

int shoatt()
{
    qzxprintf("Attributes: %s\n", showoff(atcapr));
    // atcapr is the master switch. While it is off the single attributes have no effect, so they
    // are not listed.
    if (!atcapr)
        return 0;
    // Filled on each call with the current values. Each label is itself the printf format and
    // needs exactly one %s.
    const struct { const char *label; int v; } rows[] = {
        {" Blocksize: %s\n", atblki},   {" Date: %s\n", atdati},
        {" Disposition: %s\n", atdisi}, {" Encoding (Character Set): %s\n", atenci},
        {" Length: %s\n", atleni},      {" Type (text/binary): %s\n", attypi},
        {" System ID: %s\n", atsidi},   {" System Info: %s\n", atsysi},
        {" Permissions In:  %s\n", atlpri}, {" Permissions Out: %s\n", atlpro},
    };
    for (const auto &r : rows)
        qzxprintf(r.label, showoff(r.v));
    return 0;
}

// Gives the descriptive name that goes in parentheses after the keyword, for example in the file
// character-set line.
static const char *fcsdesc(int cs) { return cs >= 0 && cs <= MAXFCSETS && fcsinfo[cs].name ? fcsinfo[cs].name : ""; }
static const char *tcsdesc(int cs) { return cs >= 0 && cs <= MAXTCSETS && tcsinfo[cs].name ? tcsinfo[cs].name : ""; }

// The file and transfer character-set part of SHOW CHARACTER-SETS and SHOW LANGUAGES.
void shocharset()
{
    debug(F101, "SHOW FILE CHAR", "", fcharset);
    qzxprintf("\n");
    qzxprintf(" Transfer Translation: %s\n", showoff(xfrxla));
    // Only a note is added. The settings are still listed, so the user can see what would apply
    // with translation on.
    if (!xfrxla)
        qzxprintf(" Because transfer translation is off, the following are ignored:\n\n");
    // The table size tells the kind of set: 128 is shown as 7-bit, 256 as 8-bit, and any other
    // size as multibyte.
    int size = fcharset >= 0 && fcharset <= MAXFCSETS ? fcsinfo[fcharset].size : 0;
    qzxprintf(" File Character-Set: %s (%s), ", fcsname(fcharset), fcsdesc(fcharset));
    qzxprintf("%s\n", size == 128 ? "7-bit" : size == 256 ? "8-bit" : "multibyte");
    qzxprintf(" File Scan: %s\n", showoff(filepeek));
    qzxprintf("   Default 7bit-Character-Set: %s\n", fcsname(dcset7));
    qzxprintf("   Default 8bit-Character-Set: %s\n", fcsname(dcset8));
    qzxprintf(" Transfer Character-Set");
    if (tcharset == TC_TRANSP)
        qzxprintf(": Transparent\n");
    else
        qzxprintf(": %s (%s)\n", tcsname(tcharset), tcsdesc(tcharset));
    qzxprintf(" SEND character-set-selection: %s\n", s_cset ? "manual" : "automatic");
    qzxprintf(" RECEIVE character-set-selection: %s\n", r_cset ? "manual" : "automatic");
    // The hint appears if at least one direction picks its set automatically, since only then do
    // the associations matter.
    if (s_cset == 0 || r_cset == 0)
        qzxprintf(" (Use SHOW ASSOCIATIONS to list automatic character-set selections.)\n");
}

// The terminal character-set line, and the set the session goes through when the
// two differ (unless that is one of them).
void shotcs(int csl, int csr)
{
    debug(F101, "TERM LOCAL CSET", "", csl);
    debug(F101, "TERM REMOTE CSET", "", csr);
    qzxprintf(" Terminal character-set: ");
    // In transparent mode the two sets are not used, so neither they nor an intermediate set is
    // shown.
    if (tcs_transp) {
        qzxprintf("transparent\n");
        return;
    }
    qzxprintf("%s (remote) %s (local)\n", fcsname(csr), fcsname(csl));
    // Equal sets need no intermediate one.
    if (csl == csr)
        return;
    // The order must follow the numbers that gettcs returns: 2 is latin1-iso and 8 is latin9-iso.
    // 0 and anything outside 1 to 8 fall back to the first name.
    static const char *const via[] = {"transparent", "ascii",        "latin1-iso", "latin2-iso", "cyrillic-iso",
                                      "japanese-euc", "hebrew-iso", "greek-iso",  "latin9-iso"};
    int t = gettcs(csr, csl);
    const char *name = t >= 1 && t <= 8 ? via[t] : via[0];
    // The comparison is by keyword, because the intermediate set and the file sets are numbered
    // differently. If gettcs gives 2 and either side is already latin1-iso, the line is left out.
    if (strcmp(name, fcsname(csl)) != 0 && strcmp(name, fcsname(csr)) != 0)
        qzxprintf("                         (via %s)\n", name);
}

int shocharsets()
{
    shocharset();
    qzxprintf("\n Unknown-Char-Set: %s\n", unkcs ? "Keep" : "Discard");
    shotcs(tcsl, tcsr);
    qzxprintf("\n");
    return 0;
}

int shoparl()
{
    // Language 0 means no special rules, so the test starts above 0 and both 0 and a number past
    // the table read "none".
    const char *d = language > 0 && language < nlangs ? langs[language].description : "none";
    qzxprintf("\nLanguage-specific translation rules: %s\n", d);
    shocharset();
    qzxprintf("\n\n");
    return 0;
}

// One pattern list, wrapped at the screen width, each continuation line led by a blank.
static void shoplist(const char *label, char *const *list, int width)
{
    qzxprintf("\n%s", label);
    // The list must exist and end with a null entry unless it is full. A null first entry means an
    // empty list.
    if (!list[0]) {
        qzxprintf("(none)\n");
        return;
    }
    qzxprintf("\n ");
    // k follows the output column. The line starts with one blank, so the next free column is 2.
    int k = 2;
    for (int i = 0; i < FTPATTERNS && list[i]; i++) {
        int len = (int)strlen(list[i]);
        // A pattern that contains a blank is shown in braces, so that it reads as one pattern and
        // not as two.
        bool brace = strchr(list[i], ' ') != nullptr;
        // Counts the pattern with what is printed around it: one leading blank, or that blank and
        // two braces. "*.txt" adds 6, and "my file" adds 10.
        k += len + (brace ? 3 : 1);
        // Tested before printing, so a pattern that would reach the edge moves whole to the next
        // line. The count then starts again with this pattern on it.
        if (k >= width - 1) {
            qzxprintf("\n ");
            k = len + 2;
        }
        qzxprintf(brace ? " {%s}" : " %s", list[i]);
    }
    if (k > 2)
        qzxprintf("\n");
}

int shopatterns()
{
    ttgwsiz();
    // When no usable width is known, lines are wrapped for 80 columns.
    int width = tt_cols > 0 ? tt_cols : 80;
    qzxprintf("\n");
    qzxprintf(" Set file type:            %s\n", gfmode(binary, 1));
    qzxprintf(" Set file patterns:        %s", showooa(patterns));
    // A file scan looks at the file itself, so the patterns are shown with a warning that the scan
    // takes precedence.
    if (filepeek)
        qzxprintf(" (but SET FILE SCAN ON overrides)");
    qzxprintf("\n");
    qzxprintf(" Maximum patterns allowed: %d\n", FTPATTERNS);
    shoplist(" File binary-patterns: ", binpatterns, width);
    shoplist(" File text-patterns:   ", txtpatterns, width);
    qzxprintf("\n");
    return 0;
}

int shostreaming()
{
    debug(F101, "SHOW RELIABLE reliable", "", reliable);
    qzxprintf("\n Reliable:     %s\n", showooa(reliable));
    qzxprintf(" Clearchannel: %s\n", showooa(clearrq));
    qzxprintf(" Streaming:    %s\n\n", showooa(streamrq));
    // streamrq is 0 for off, 1 for on and 2 for automatic, where automatic follows reliable. With
    // 2 and a reliable connection the first message appears; with 2 and an unreliable one, the
    // second. With 1 the side matters: the remote side waits to be asked, and the local side does
    // the asking.
    if ((!local && streamrq == 1) || (streamrq == 2 && reliable))
        qzxprintf(" Streaming will be done if requested.\n");
    else if (streamrq == 0 || (streamrq == 2 && !reliable))
        qzxprintf(" Streaming will not be requested and will not be done.\n");
    else if (local && streamrq == 1)
        qzxprintf(" Streaming will be requested and will be done if the other Quenzo agrees.\n");
    // This line reports the last transfer and not the settings above it. The cast makes tfcps
    // match %ld whatever its own type.
    qzxprintf(" Last transfer: %sstreaming%s, %ld cps.\n", streamed > 0 ? "" : "no ", cleared ? ", clearchannel" : "",
              (long)tfcps);
    qzxprintf("\n");
    return 0;
}

int shoxmit()
{
    qzxprintf("\n");
    qzxprintf(" File type:                       %s\n", binary ? "binary" : "text");
    qzxprintf(" File character-set:              %s\n", fcsname(fcharset));
    qzxprintf(" Terminal character-set (remote): %s\n", fcsname(tcsr));
    qzxprintf(" Terminal character-set (local):  %s\n", fcsname(tcsl));
    qzxprintf(" Terminal bytesize:               %d\n", cmask == 255 ? 8 : 7);
    qzxprintf(" Terminal echo:                   %s\n", duplex ? "local" : "remote");
    qzxprintf(" Transmit EOF:                    ");
    if (!*xmitbuf) {
        qzxprintf("(none)\n");
    } else {
        // Read as unsigned char so that bytes above 127 are not taken for negative numbers, which
        // would pass the control-character test.
        for (const unsigned char *p = (const unsigned char *)xmitbuf; *p; p++) {
            // Flipping the bit of value 64 turns a control code into its letter: 26 becomes 90, so
            // Ctrl-Z shows as ^Z.
            if (*p < 32)
                qzxprintf("^%c", *p ^ 64);
            else
                qzxprintf("%c", *p);
        }
        qzxprintf("\n");
    }
    if (xmitf)
        qzxprintf(" Transmit Fill:                   %d\n", xmitf);
    else
        qzxprintf(" Transmit Fill:                   (none)\n");
    qzxprintf(" Transmit Linefeed:               %s\n", showoff(xmitl));
    // A prompt of 0 means that no character is waited for. Any other value is shown both as a
    // number and in the readable form from chartostr.
    if (xmitp)
        qzxprintf(" Transmit Prompt:                 %d (%s)\n", xmitp, chartostr(xmitp));
    else
        qzxprintf(" Transmit Prompt:                 (none)\n");
    qzxprintf(" Transmit Echo:                   %s\n", showoff(xmitx));
    qzxprintf(" Transmit Locking-Shift:          %s\n", showoff(xmits));
    qzxprintf(" Transmit Pause:                  %d (millisecond%s)\n", xmitw, xmitw == 1 ? "" : "s");
    qzxprintf(" Transmit Timeout:                %d (second%s)\n", xmitt, xmitt == 1 ? "" : "s");
    qzxprintf("\n");
    return 0;
}

int shosendlist()
{
    if (!filehead) {
        qzxprintf("send-list is empty\n");
        return 0;
    }
    // Walks the list from its head and changes nothing. An entry without an alias has a null
    // fl_alias, which is replaced before it reaches %s.
    for (const filelist *f = filehead; f; f = f->fl_next)
        qzxprintf("%s, mode: %s, alias: %s\n", f->fl_name, gfmode(f->fl_mode, 0),
                  f->fl_alias ? f->fl_alias : "(none)");
    return 0;
}
