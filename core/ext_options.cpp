// Extended options and the service settings they set.
#include "core/options.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "cmd/parser.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/sysinit.h"
#include "xfercmd/xfer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// Parses the long "--name:value" options and the SET IQS command, which mostly store into the same
// globals. doxarg is meant to see an option in two passes, a pre-scan and a later one, and acts on
// it in just one of them, chosen by the XA_PRE flag in xargtab or a plus sign in the option.
// iniopthlp fills the help tables that --help prints, and doxarg calls it itself if they are still
// empty. setiqs reads its values through the command parser instead and stores them once the input
// is complete, unless iqsdcf is set.
int qzxsyslog = 6;
int qzxperms = 040;

char *anonfile = nullptr;

int qzxanon = 1, qzxpriv = 1, qzxwtmp = 1;
int dbenabled = 1;
char *dbfile = nullptr, *dbdir = nullptr;
// In seconds. SET IQS TIMEOUT accepts 0 to 7200, while --timeout accepts a plain decimal number
// that fits an int.
int logintimo = 300;
char *anonroot = nullptr, *userfile = nullptr, *wtmpfile = nullptr, *helpfile = nullptr;

// Extended options: flag 8 takes a value, XA_PRE acts in the pre-scan.
constexpr int XA_PRE = 0x20;
// These codes are also subscripts into xopthlp and xarghlp, so XA_MAX must stay at least as large
// as the highest code. Gaps such as 9 are harmless, because their help slots stay null and --help
// passes over them.
enum {
    XA_ANON = 0, XA_BAFI = 1, XA_CDFI = 2, XA_CDMS = 3, XA_HELP = 4, XA_HEFI = 5, XA_XFFI = 6,
    XA_XFLG = 7, XA_ANFI = 8, XA_ROOT = 10, XA_SYSL = 11, XA_USFI = 12, XA_WTFI = 13,
    XA_WTMP = 14, XA_TIMO = 15, XA_NOIN = 16, XA_DBAS = 17, XA_DBFI = 18, XA_PRIV = 19,
    XA_VERS = 20, XA_PERM = 21, XA_TERM = 26, XA_CSET = 27, XA_USER = 33, XA_NPSH = 39,
    XA_UNBU = 49, XA_MAX = 49
};
// The rows stand in alphabetical order and end with an empty one. KW_ARG here means that a value
// is required, not merely allowed. Two spellings may share a code, as cdmessage and cdmsg do, so
// flags must be read from the matched row and not looked up by code.
const kwentry xargtab[] = {
    {"anonymous", XA_ANON, KW_ARG | XA_PRE},
    {"bannerfile", XA_BAFI, KW_ARG},
    {"cdfile", XA_CDFI, KW_ARG},
    {"cdmessage", XA_CDMS, KW_ARG},
    {"cdmsg", XA_CDMS, KW_ARG | KW_HIDDEN},
    {"charset", XA_CSET, KW_ARG | XA_PRE},
    {"database", XA_DBAS, KW_ARG | XA_PRE},
    {"dbfile", XA_DBFI, KW_ARG | XA_PRE},
    {"help", XA_HELP, 0},
    {"helpfile", XA_HEFI, KW_ARG},
    {"initfile", XA_ANFI, KW_ARG | XA_PRE},
    {"nointerrupts", XA_NOIN, XA_PRE},
    {"noperms", XA_PERM, 0},
    {"nopush", XA_NPSH, XA_PRE},
    {"privid", XA_PRIV, KW_ARG | XA_PRE},
    {"rcharset", XA_CSET, KW_ARG | XA_PRE | KW_HIDDEN},
    {"root", XA_ROOT, KW_ARG | XA_PRE},
    {"syslog", XA_SYSL, KW_ARG | XA_PRE},
    {"termtype", XA_TERM, KW_ARG | XA_PRE},
    {"timeout", XA_TIMO, KW_ARG | XA_PRE},
    {"unbuffered", XA_UNBU, 0},
    {"user", XA_USER, KW_ARG},
    {"userfile", XA_USFI, KW_ARG | XA_PRE},
    {"version", XA_VERS, 0},
    {"wtmpfile", XA_WTFI, KW_ARG | XA_PRE},
    {"wtmplog", XA_WTMP, KW_ARG | XA_PRE},
    {"xferfile", XA_XFFI, KW_ARG | XA_PRE},
    {"xferlog", XA_XFLG, KW_ARG | XA_PRE},
    {"", 0, 0}};
// The closing empty row is not counted, which keeps it out of the lookup.
const int nxargs = (int)(sizeof xargtab / sizeof xargtab[0]) - 1;

// On/off words: digits give themselves.
static constexpr kwentry oktab[] = {
    {"0", 0, 0}, {"1", 1, 0}, {"2", 2, 0}, {"3", 3, 0}, {"4", 4, 0}, {"5", 5, 0},
    {"6", 6, 0}, {"7", 7, 0}, {"8", 8, 0}, {"9", 9, 0}, {"false", 0, 0}, {"no", 0, 0},
    {"off", 0, 0}, {"ok", 1, 0}, {"on", 1, 0}, {"true", 1, 0}, {"yes", 1, 0}, {"", 0, 0}};
static constexpr int nok = (int)(sizeof oktab / sizeof oktab[0]) - 1;

// Subscripted by XA_ code, hence one slot more than XA_MAX: code 49 needs 50 slots. A null entry
// means that there is no help text for the code.
const char *xopthlp[XA_MAX + 1], *xarghlp[XA_MAX + 1];
// Subscripted by the option letter's character code, so 128 slots cover ASCII. A null arghlp
// beside a filled opthlp marks an option that takes no argument.
const char *opthlp[128], *arghlp[128];
int optact[128];

// Gives 0 or 1 for the words, the digit itself for "0" to "9", and a negative number for no match.
// A setting stored from it can therefore hold more than 0 or 1: "--xferlog:5" stores 5.
static int ynword(const char *v)
{
    int idx = 0;
    return lookup(oktab, v, nok, &idx);
}

// Decimal digits only, of a value an int holds, into *n; false otherwise (a longer number
// must not wrap to some other one).
static bool digitsint(const char *v, int *n)
{
    // Without this test an empty string would skip the loop and count as the number 0.
    if (!*v)
        return false;
    // x is at most INT_MAX when a further digit is added, so the wider type has room for the
    // product and the check below sees the true value. With a 32-bit int, "2147483647" passes and
    // "2147483648" is refused at its last digit.
    long long x = 0;
    for (; *v; v++) {
        // Signs and blanks are refused too, so "-1", "+5" and "3 " all fail.
        if (*v < '0' || *v > '9')
            return false;
        x = x * 10 + (*v - '0');
        if (x > INT_MAX)
            return false;
    }
    *n = (int)x;
    return true;
}

// The value's fully qualified name into *dest; false when it cannot be qualified.
static bool qualified(char **dest, const char *v)
{
    char buf[QZ_MAXPATH + 1];
    // Failure is detected by the buffer still being empty after the call, so it has to start out
    // empty.
    buf[0] = '\0';
    zfnqfp(v, QZ_MAXPATH, buf);
    if (!buf[0])
        return false;
    // Reached only with a qualified name, so on failure *dest keeps its earlier setting.
    makestr(dest, buf);
    return true;
}

// "help" and "version" end the program unless -S came first or a command asked.
static void endunlessstay()
{
    // The -1 tells doexit to leave the status alone, so the program ends with 0 whatever xitsta
    // holds. doexit does not return, so callers must have finished their output before they come
    // here.
    if (!stayflg && what != W_COMMAND)
        doexit(0, -1);
}

// Takes the whole argument including its two leading characters. Gives 0 when the option was
// handled or belongs to the other pass, and -1 when it is malformed, unknown or has a value that
// is refused. pre is nonzero during the pre-scan.
int doxarg(char *s, int pre)
{
    // s[1] is read next and the name starts at s + 2, so two characters are the least that can be
    // examined.
    if (!s || std::strlen(s) < 2)
        return -1;
    // A plus sign as the second character, as in "-+user:name", moves an option that normally
    // waits for the later pass into the pre-scan.
    bool plus = s[1] == '+';
    char name[32];
    int n = 0;
    const char *p = s + 2;
    // The name stops at the first colon, equals sign or control character. The cast keeps bytes
    // above 127 from counting as negative, and so as control characters, where char is signed.
    while (*p && *p != ':' && *p != '=' && (unsigned char)*p >= 32) {
        // Leaves room for the terminating null. A longer name is refused rather than cut, since a
        // cut name could be taken for another one.
        if (n >= 31)
            return -1;
        name[n++] = *p++;
    }
    name[n] = '\0';
    const char *value = nullptr;
    // value points into s and stays null when there is no separator, whereas "--user:" gives an
    // empty string that is not null. Later separators belong to the value: "--helpfile:a=b" yields
    // "a=b".
    if (*p == ':' || *p == '=')
        value = p + 1;
    int idx = 0;
    // The result is the XA_ code, while idx receives the row, which is needed for the flags.
    int code = lookup(xargtab, name, nxargs, &idx);
    if (code < 0)
        return -1;
    int flags = xargtab[idx].flgs;
    bool prescanned = (flags & XA_PRE) || plus;
    // "--timeout:60" has XA_PRE, so it acts when pre is nonzero and gives 0 here otherwise;
    // "--noperms" does the reverse. This test comes before the value checks, so a bad value is
    // reported in the option's own pass and not in both.
    if (prescanned != (pre != 0))
        return 0;
    bool wants = flags & KW_ARG;
    // Refuses both a missing value ("--timeout") and an unwanted one ("--nopush:1"). The KW_ARG
    // cases below rely on it and use value without testing for null.
    if (wants != (value != nullptr))
        return -1;
    debug(F111, "doxarg", name, code);
    int x;
    switch (code) {
    case XA_ANON: case XA_CDMS: case XA_DBAS: case XA_PRIV: case XA_WTMP: case XA_XFLG:
        if ((x = ynword(value)) < 0)
            return -1;
        if (code == XA_ANON) qzxanon = x;
        else if (code == XA_CDMS) srvcdmsg = x;
        else if (code == XA_DBAS) dbenabled = x;
        else if (code == XA_PRIV) qzxpriv = x;
        else if (code == XA_WTMP) qzxwtmp = x;
        else xferlog = x;
        return 0;
    case XA_BAFI: return qualified(&bannerfile, value) ? 0 : -1;
    case XA_HEFI: return qualified(&helpfile, value) ? 0 : -1;
    case XA_ANFI: return qualified(&anonfile, value) ? 0 : -1;
    case XA_ROOT: return qualified(&anonroot, value) ? 0 : -1;
    case XA_USFI: return qualified(&userfile, value) ? 0 : -1;
    case XA_WTFI:
        // Unlike the other file options, this one falls back to the name as typed when it cannot
        // be qualified.
        if (!qualified(&wtmpfile, value))
            makestr(&wtmpfile, value);
        return 0;
    case XA_XFFI:
        if (!qualified(&xferfile, value))
            return -1;
        // Naming the log file also switches the log on. An --xferlog:off handled afterwards still
        // switches it off.
        xferlog = 1;
        return 0;
    case XA_DBFI: {
        char *full = nullptr;
        if (!qualified(&full, value))
            return 0;   // nothing happens with a name that cannot be qualified
        // The whole path must be stored before full is cut after its last slash for dbdir.
        // "/srv/iq/users.db" gives that path as dbfile and "/srv/iq/" as dbdir.
        makestr(&dbfile, full);
        char *slash = std::strrchr(full, '/');
        if (slash)
            slash[1] = '\0';
        makestr(&dbdir, full);
        // full was only a working string for the two settings, and it is owned here.
        std::free(full);
        dbenabled = 1;
        return 0;
    }
    case XA_CDFI:
        // The list is stored whole in cdmsgstr first and then split from there into cdmsgfile,
        // with 8 passed as the limit. SET IQS CDFILE takes the same two steps.
        makestr(&cdmsgstr, value);
        makelist(cdmsgstr, cdmsgfile, 8);
        return 0;
    case XA_CSET: {
        int i = 0;
        if ((x = lookup(ttcstab, value, ntermc, &i)) < 0)
            return -1;
        setremcharset(x, 0);
        return 0;
    }
    case XA_TERM: makestr(&tn_term, value); return 0;
    case XA_TIMO:
        // digitsint writes its result only on success, so a refused value leaves the current
        // timeout in place.
        if (!digitsint(value, &logintimo))
            return -1;
        return 0;
    case XA_NOIN: cmdint = 0; xsuspend = 0; return 0;
    case XA_NPSH: nopush = 1; return 0;
    case XA_PERM: atlpri = atlpro = atgpri = atgpro = 0; return 0;
    case XA_USER:
        // With inserver set, the option is accepted but the name is ignored.
        if (!inserver) {
            qzstrncpy(uidget(), value, UIDBUFLEN);
            haveftpuid = 1;
        }
        return 0;
    case XA_SYSL: {
        int level;
        // A leading digit commits the value to being a number, so "6x" is refused. Numbers must
        // not go through ynword, because the words are turned into 6 or 0 below and "3" would end
        // up as 6.
        if (*value >= '0' && *value <= '9') {
            if (!digitsint(value, &level))
                return -1;
        } else {
            if ((x = ynword(value)) < 0)
                return -1;
            level = x ? 6 : 0;
        }
        // Without inserver the level is held to 6, so the debug log below can be opened only with
        // inserver set: "--syslog:9" then opens it if it is not already open, and otherwise just
        // stores 6.
        if (!inserver && level >= 7)
            level = 6;
        if (level > 8 && !deblog)
            deblog = debopn("debug.log", 0);
        qzxsyslog = level;
        return 0;
    }
    case XA_HELP:
        if (!xopthlp[XA_HELP])
            iniopthlp();   // asked for in the pre-scan, before start-up fills the texts
        // Codes without both texts are skipped. That covers the unused numbers and also --version,
        // which has no row in the help table.
        for (int i = 0; i <= XA_MAX; i++)
            if (xopthlp[i] && xarghlp[i])
                qzxprintf("%s\n   %s\n\n", xopthlp[i], xarghlp[i]);
        endunlessstay();
        return 0;
    case XA_VERS:
        qzxprintf("%s", qz_s_ver);
        if (qz_s_xver && *qz_s_xver)
            qzxprintf(" [%s]\n", qz_s_xver);
        qzxprintf("\n");
        endunlessstay();
        return 0;
    case XA_UNBU:
    default:
        return 0;
    }
}

// Clears the tables before filling them, so a second call gives the same result as the first.
// doxarg depends on this when --help needs the texts early.
void iniopthlp()
{
    // action goes into optact. The order of the rows has no effect on the result, since they are
    // stored by letter, but each letter must be an ASCII character to stay inside the 128 slots.
    static constexpr struct {
        char letter;
        bool action;
        const char *help, *arg;
    } letters[] = {
        {'0', false, "100% transparent CONNECT mode for \"in-the-middle\" operation", nullptr},
        {'8', false, "Connection is 8-bit clean", nullptr},
        {'9', false, "Make a connection to an FTP server", "IP-address-or-hostname[:optional-TCP-port]"},
        {'A', false, "Quenzo is to be started as an Internet service", nullptr},
        {'B', false, "Quenzo is running in Batch or Background (no controlling terminal)", nullptr},
        {'C', false, "Interactive-mode Commands to be executed", "Commands separated by commas, list in doublequotes"},
        {'D', false, "Delay before starting to send", "Number of seconds"},
        {'E', false, "Exit automatically when connection closes", nullptr},
        {'F', false, "Make a TCP connection", "Numeric file descriptor of open TCP connection"},
        {'G', true, "GET from server, send to standard output", "Remote file specification"},
        {'H', false, "Suppress program startup Herald and greeting", nullptr},
        {'I', false, "Connection is reliable, streaming is allowed", nullptr},
        {'J', false, "'Be like Telnet'", "IP hostname/address optionally followed by service"},
        {'L', false, "Recursive directory descent for files in -s option", nullptr},
        {'M', false, "My user name (for use with Telnet, Rlogin, etc)", "Username string"},
        {'O', true, "Be a server for One command only", nullptr},
        {'P', false, "Don't convert file (Path) names", nullptr},
        {'Q', false, "Quick (FAST) Quenzo protocol settings", nullptr},
        {'R', false, "Remote-only (makes IF REMOTE true)", nullptr},
        {'S', false, "Stay (enter command parser after action options)", nullptr},
        {'T', false, "Transfer files in Text mode", nullptr},
        {'V', false, "Disable automatic per-file text/binary switching", nullptr},
        {'Y', false, "Skip initialization file", nullptr},
        {'a', false, "As-name for file(s) in -s, -r, or -g", "As-name string (alternative filename)"},
        {'b', false, "Speed for serial device", "Numeric Bits per second"},
        {'c', true, "CONNECT before transferring files", nullptr},
        {'d', false, "Create debug.log file (a second -d adds timestamps)", nullptr},
        {'e', false, "Maximum length for incoming file-transfer packets", "Length in bytes"},
        {'f', true, "Send Finish command to a Quenzo server", nullptr},
        {'g', true, "GET file(s) from a Quenzo server", "Remote file specification"},
        {'h', true, "Print this message (pipe thru 'more' to prevent scrolling)", nullptr},
        {'i', false, "Transfer files in binary mode", nullptr},
        {'j', false, "Make a TCP connection", "TCP host name/address and optional service name or number"},
        {'k', true, "RECEIVE file(s) to standard output", nullptr},
        {'l', false, "Make connection on serial communications device", "Serial device name"},
        {'m', false, "Modem type for use with -l device", "Modem name as in SET MODEM TYPE command"},
        {'n', true, "CONNECT after transferring files", nullptr},
        {'p', false, "Parity", "One of the following: even, odd, mark, none, space"},
        {'q', false, "Quiet (suppress most messages)", nullptr},
        {'r', true, "RECEIVE file(s)", nullptr},
        {'s', true, "SEND file(s)", "One or more file specifications"},
        {'t', false, "XON Turnaround character for half-duplex connections", nullptr},
        {'v', false, "Window size", "Number, 1 to 32"},
        {'w', false, "Incoming files Write over existing files", nullptr},
        {'x', true, "Be a Quenzo SERVER", nullptr},
        {'y', false, "Alternative initialization file", "File specification"},
        {'z', false, "Force foreground behavior", nullptr},
    };
    for (int i = 0; i < 128; i++) {
        // Letters without a row keep these null pointers, which is how an unknown option can be
        // told from a known one.
        opthlp[i] = arghlp[i] = nullptr;
        optact[i] = 0;
    }
    for (const auto &l : letters) {
        opthlp[(int)l.letter] = l.help;
        arghlp[(int)l.letter] = l.arg;
        optact[(int)l.letter] = l.action ? 1 : 0;
    }
    // The numbers repeat the XA_ codes by hand, so a change to that enum must be made here as
    // well. A code above XA_MAX would write beyond the end of both tables.
    static constexpr struct {
        int code;
        const char *opt, *help;
    } xhelp[] = {
        {1, "--bannerfile:<filename>", "File to display upon startup or IQSD login"},
        {2, "--cdfile:<filename>", "File to display when server changes directory"},
        {3, "--cdmessage:{on,off}", "Whether to display CD message file"},
        {4, "--help", "Print this help text about extended options"},
        {5, "--helpfile:<filename>", "File containing custom info for HELP command"},
        {6, "--xferfile:<filename> [IQSD only]", "Name of ftpd-like logfile."},
        {7, "--xferlog:{on,off} [IQSD only]", "Whether to keep an ftpd-like logfile."},
        {8, "--initfile:<filename> [IQSD only]", "Initialization file for anonymous users."},
        {10, "--root:<directory> [IQSD only]", "File-system root for anonymous users."},
        {11, "--syslog:<digit> [IQSD only]", "Syslog recording level, 0-6."},
        {12, "--userfile:<filename> [IQSD only]", "Forbidden user file."},
        {13, "--wtmpfile:<filename> [IQSD only]", "Name of wtmp logfile."},
        {14, "--wtmplog:{on,off} [IQSD only]", "Whether to keep a wtmp logfile."},
        {15, "--timeout:<seconds> [IQSD only]", "How long to wait for login before closing the connection."},
        {16, "--nointerrupts", "Disable keyboard interrupts."},
        {17, "--database:{on,off}", "Enable/Disable IQSD database (IQSD only)"},
        {18, "--dbfile:<filename>", "Specify IQSD database file (IQSD only)"},
        {19, "--privid:{on,off} [IQSD only]", "Whether to allow privileged IDs to login to IQSD"},
        {21, "--noperms", "Disable file-transfer Permissions attribute."},
        {26, "--termtype:name", "Choose terminal type."},
        {27, "--rcharset:name", "Name of remote terminal character set."},
        {33, "--user:name", "Username."},
        {39, "--nopush", "Disable external command execution."},
        {49, "--unbuffered", "Force unbuffered console i/o."},
    };
    for (int i = 0; i <= XA_MAX; i++)
        xopthlp[i] = xarghlp[i] = nullptr;
    for (const auto &h : xhelp) {
        xopthlp[h.code] = h.opt;
        xarghlp[h.code] = h.help;
    }
}

// ---- SET IQS ----------------------------------------------------------------------------

enum {
    // The last three codes belong to the second keyword after "anonymous". They share one
    // numbering with the rest so that a single switch in setiqs can serve both keyword tables.
    IQ_ANON, IQ_BANR, IQ_CDFI, IQ_CDMS, IQ_DBAS, IQ_DBFI, IQ_HEFI, IQ_INFI, IQ_NOIN, IQ_PRIV,
    IQ_SRVO, IQ_SYSL, IQ_TIMO, IQ_USFI, IQ_WTFI, IQ_WTMP, IQ_XFFI, IQ_XFLG,
    IQ_ANINI, IQ_ANLOG, IQ_ANROOT
};
static constexpr kwentry iqstab[] = {
    {"anonymous", IQ_ANON, 0},  {"bannerfile", IQ_BANR, 0}, {"cdfile", IQ_CDFI, 0},
    {"cdmessage", IQ_CDMS, 0},  {"cdmsg", IQ_CDMS, KW_HIDDEN}, {"database", IQ_DBAS, 0},
    {"dbfile", IQ_DBFI, 0},     {"helpfile", IQ_HEFI, 0},   {"initfile", IQ_INFI, 0},
    {"no-initfile", IQ_NOIN, 0}, {"privid", IQ_PRIV, 0},    {"server-only", IQ_SRVO, 0},
    {"syslog", IQ_SYSL, 0},     {"timeout", IQ_TIMO, 0},    {"userfile", IQ_USFI, 0},
    {"wtmpfile", IQ_WTFI, 0},   {"wtmplog", IQ_WTMP, 0},    {"xferfile", IQ_XFFI, 0},
    {"xferlog", IQ_XFLG, 0},    {"", 0, 0}};
static constexpr int niqs = (int)(sizeof iqstab / sizeof iqstab[0]) - 1;
static constexpr kwentry iqsantab[] = {
    {"initfile", IQ_ANINI, 0}, {"login", IQ_ANLOG, 0}, {"root", IQ_ANROOT, 0}, {"", 0, 0}};
static constexpr int niqsan = (int)(sizeof iqsantab / sizeof iqsantab[0]) - 1;

// An existing file's name, qualified, and the confirmation; "" when none was given.
static int iqsfile(const char *help, char *buf, int n)
{
    // The result is negative when the parser fails or confirmation is refused, and callers must
    // then change nothing.
    char *s = nullptr;
    int wild = 0;
    int x = cmifi(help, "", &s, &wild, xxstring);
    // Giving no name is not an error here: the command goes on to its confirmation with an empty
    // buf.
    if (x == CM_MISSING) {
        s = nullptr;
    } else if (x < 0) {
        return x;
    } else if (wild) {
        qzxprintf("?Wildcards not allowed\n");
        return CM_FAILED;
    }
    // A name that cannot be qualified also ends up as "", so callers cannot tell it from no name
    // at all.
    buf[0] = '\0';
    if (s && *s && !zfnqfp(s, n, buf))
        buf[0] = '\0';
    return cmcfm();
}

// An empty name leaves the old setting alone, so a setting cannot be cleared this way.
static void setname(char **dest, const char *v)
{
    if (v && *v)
        makestr(dest, v);
}

// Gives a negative parser code when the input is incomplete or wrong, and 0 once the command has
// been read in full. Values are stored only after the last parser call of their case, so an
// abandoned command leaves the settings as they were.
int setiqs()
{
    int x = cmkey(iqstab, niqs, "", "", xxstring);
    if (x < 0)
        return x;
    // The second keyword's code replaces the first: "anonymous root" goes on with IQ_ANROOT, and
    // the switch never sees IQ_ANON.
    if (x == IQ_ANON && (x = cmkey(iqsantab, niqsan, "", "", xxstring)) < 0)
        return x;
    // With act false the command is still parsed and checked to its end, so mistakes are reported
    // as usual; just the storing is skipped and success becomes 0.
    bool act = !iqsdcf;   // after the configuration file these change nothing
    char buf[QZ_MAXPATH + 1];
    int y;
    switch (x) {
    case IQ_BANR: case IQ_HEFI: case IQ_ANINI: case IQ_USFI: case IQ_WTFI: case IQ_XFFI:
    case IQ_DBFI:
        if ((y = iqsfile("Filename", buf, (int)sizeof buf)) < 0)
            return y;
        if (!act)
            break;
        if (x == IQ_BANR) setname(&bannerfile, buf);
        else if (x == IQ_HEFI) setname(&helpfile, buf);
        else if (x == IQ_ANINI) setname(&anonfile, buf);
        else if (x == IQ_USFI) setname(&userfile, buf);
        else if (x == IQ_WTFI) setname(&wtmpfile, buf);
        else if (x == IQ_XFFI) {
            // The log is switched on only along with a usable name; an empty one leaves both
            // settings untouched.
            if (buf[0]) {
                makestr(&xferfile, buf);
                xferlog = 1;
            }
        } else if (buf[0]) {
            // As with --dbfile, the full path is stored before buf is cut to its directory part.
            makestr(&dbfile, buf);
            char *slash = std::strrchr(buf, '/');
            if (slash)
                slash[1] = '\0';
            makestr(&dbdir, buf);
            dbenabled = 1;
        } else {
            // Clearing act also makes the command report failure through success at the end.
            act = false;   // a name that cannot be qualified changes nothing
        }
        break;
    case IQ_ANROOT: {
        char *s = nullptr;
        // A missing directory passes through to the confirmation, like a missing name in iqsfile.
        if ((y = cmdir("Name of disk and/or directory", "", &s, xxstring)) < 0 && y != CM_MISSING)
            return y;
        buf[0] = '\0';
        // y still holds the result of cmdir here and is overwritten by the confirmation below, so
        // the name has to be dealt with first.
        if (y >= 0 && s && *s && !zfnqfp(s, (int)sizeof buf, buf))
            buf[0] = '\0';
        if ((y = cmcfm()) < 0)
            return y;
        if (act)
            setname(&anonroot, buf);
        break;
    }
    case IQ_CDFI:
    case IQ_INFI: {
        char *s = nullptr;
        // An empty answer gives "READ.ME" for the cd message list, while the init file has no
        // default. No separate confirmation follows cmtxt in this case.
        if (x == IQ_CDFI)
            y = cmtxt("list of cd message file names", "READ.ME", &s, xxstring);
        else
            y = cmtxt("Alternate init file specification", "", &s, xxstring);
        if (y < 0)
            return y;
        if (!act || !s || !*s)
            break;
        if (x == IQ_CDFI) {
            makestr(&cdmsgstr, s);
            makelist(cdmsgstr, cdmsgfile, 8);
        } else {
            qzstrncpy(quezrc, s, QZRCL);
            rcflag = 1;
        }
        break;
    }
    case IQ_SYSL: {
        char *s = nullptr;
        if ((y = cmfld("0-9, on or off", "no", &s, xxstring)) < 0)
            return y;
        int level;
        // The number is tried first because ynword also knows single digits, and its result is
        // turned into 6 or 0: "3" must stay 3. Text such as "6x" fails here and is then refused as
        // a word.
        if (!digitsint(s, &level)) {
            if ((level = ynword(s)) < 0) {
                qzxprintf("?Invalid: %s\n", s);
                return CM_FAILED;
            }
            level = level ? 6 : 0;   // the words as --syslog takes them
        }
        if ((y = cmcfm()) < 0)
            return y;
        if (!act)
            break;
        // Without inserver the typed level is still checked, but 6 is what gets stored.
        if (!inserver) {
            qzxsyslog = 6;
        } else {
            if (!deblog)
                deblog = debopn("debug.log", 0);
            qzxsyslog = level;
        }
        break;
    }
    case IQ_TIMO: {
        int n = 0;
        if ((y = cmnum("login timeout, seconds", "0", 10, &n, xxstring)) < 0)
            return y;
        // Checked before the confirmation, so a value out of range leaves logintimo unchanged.
        // Both ends are allowed.
        if (n < 0 || n > 7200) {
            qzxprintf("?Value must be between 0 and 7200\r\n");
            return CM_FAILED;
        }
        if ((y = cmcfm()) < 0)
            return y;
        if (act)
            logintimo = n;
        break;
    }
    default: {   // the on/off settings
        if ((y = cmkey(oktab, nok, "", "no", xxstring)) < 0)
            return y;
        // Kept apart because y is reused for the confirmation. As with ynword, a digit from 2 to 9
        // is stored as it is.
        int v = y;
        if ((y = cmcfm()) < 0)
            return y;
        if (!act)
            break;
        switch (x) {
        case IQ_CDMS: srvcdmsg = v; break;
        case IQ_XFLG: xferlog = v; break;
        case IQ_DBAS: dbenabled = v; break;
        case IQ_PRIV: qzxpriv = v; break;
        case IQ_WTMP: qzxwtmp = v; break;
        case IQ_SRVO: arg_x = v; break;
        case IQ_NOIN: noinit = v; break;
        case IQ_ANLOG: qzxanon = v; break;
        default: break;
        }
        break;
    }
    }
    // Without inserver the values above are still stored, yet success is 0. The return value says
    // only that the command was parsed, so the outcome has to be read from success.
    success = (act && inserver) ? 1 : 0;
    return 0;
}
