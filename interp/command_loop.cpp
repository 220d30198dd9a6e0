// The command loop and the command-source stack: the keyboard, command files
// and macros, with the recovery after interrupts and the error context of failures.
#include "interp/loop.h"
#include "interp/vars.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "settings/show.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "xfercmd/xfer.h"
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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


// ---------------------------------------------------------------- small helpers

int cmdsrc()
{
    if (cmdlvl == 0)
        return 0;
    switch (cmdstk[cmdlvl].src) {
    case CMD_TF: return 1;
    case CMD_MD: return 2;
    default: return -1;
    }
}

const char *cmddisplay(const char *s)
{
    static char buf[72];
    if (!s || (int)std::strlen(s) <= 70)
        return s ? s : "";
    qzstrncpy(buf, s, 65);
    qzstrncat(buf, "...", sizeof buf);
    return buf;
}

// The values a newly pushed command level starts with.
void initclvl(int lvl)
{
    ifcmd[lvl] = 0;
    iftest[lvl] = 0;
    count[lvl] = lvl > 0 ? count[lvl - 1] : 0;
    intime[lvl] = lvl > 0 ? intime[lvl - 1] : 0;
    inpcas[lvl] = lvl > 0 ? inpcas[lvl - 1] : 0;
    takerr[lvl] = lvl > 0 ? takerr[lvl - 1] : 0;
    merror[lvl] = lvl > 0 ? merror[lvl - 1] : 0;
    xquiet[lvl] = quiet;
    std::free(prstring[lvl]);
    prstring[lvl] = nullptr;
}

static const char *macname(int lvl)
{
    return (lvl >= 0 && lvl < MACLEVEL && m_arg[lvl][0]) ? m_arg[lvl][0] : "";
}

int isdriver(const char *name)
{
    return name && (!std::strncmp(name, "_xif", 4) || !std::strncmp(name, "_for", 4) ||
                    !std::strncmp(name, "_swi", 4) || !std::strncmp(name, "_whi", 4));
}

// ---------------------------------------------------------------- pushing and popping

int dodo(int mx, char *s, int flags)
{
    if (mx < 0)
        return -1;
    if (++maclvl >= MACLEVEL) {
        maclvl--;
        qzxprintf("Macros nested too deeply\n");
        return 0;
    }
    macp[maclvl] = macx[maclvl] = mactab[mx].value;
    if (++cmdlvl >= CMDSTKL) {
        cmdlvl--;
        maclvl--;
        qzxprintf("?TAKE files and DO commands nested too deeply\n");
        return 0;
    }
    initclvl(cmdlvl);
    xcmdsrc = CMD_MD;
    cmdstk[cmdlvl] = cmdframe{CMD_MD, maclvl, flags & ~CF_IMAC};
    if (!(flags & CF_IMAC)) {
        std::free(mrval[maclvl]);
        mrval[maclvl] = nullptr;
    }
    addmac("%0", mactab[mx].name);
    makestr(&m_xarg[maclvl][0], mactab[mx].name);
    int savtra = tra_asg;
    tra_asg = 0;
    for (int i = 1; i <= 9; i++) {
        if (m_arg[maclvl][i]) {
            char v[3] = {'%', (char)('0' + i), '\0'};
            delmac(v, 0);
        }
    }
    tra_asg = savtra;
    keepargs(maclvl - 1);   // the caller's \&_[] comes back when this level ends
    // Most calls have few arguments: the slots past the ninth are seldom all to be
    // looked at one by one.
    static char *const none[MAXARGLIST + 1] = {};
    char **xv = m_xarg[maclvl];
    if (std::memcmp(xv + 10, none, sizeof(char *) * (MAXARGLIST - 9)) != 0) {
        for (int i = 10; i <= MAXARGLIST; i++) {
            std::free(xv[i]);
            xv[i] = nullptr;
        }
    }
    // The words are split from a copy: the caller's text stays as it was. The copy
    // is kept for the next call (the split keeps copies of its own).
    static std::vector<char> args;
    if (s) {
        args.assign(s, s + std::strlen(s) + 1);
        xwords(args.data(), MAXARGLIST, nullptr, 0);
    } else {
        char empty[1] = "";
        xwords(empty, MAXARGLIST, nullptr, 0);
    }
    if (tra_cmd)
        qzxprintf("[%d] +M: \"%s\"\n", cmdlvl, mactab[mx].name);
    return 1;
}

int dotake(const char *s)
{
    if (!s || !*s) {
        success = 0;
        return 0;
    }
    if (tlevel + 1 >= MAXTAKE) {
        qzxprintf("?Take files nested too deeply\n");
        success = 0;
        return 0;
    }
    tlevel++;
    tfile[tlevel] = std::fopen(s, "r");
    if (!tfile[tlevel]) {
        qzxperror(s);
        tlevel--;
        success = 0;
        return 0;
    }
    tfline[tlevel] = 0;
    const char *why = nullptr;
    if (cmdlvl + 1 >= CMDSTKL) {
        why = "?TAKE files and/or DO commands nested too deeply";
    } else {
        makestr(&tfnam[tlevel], s);
        if (!tfnam[tlevel])
            why = "?Memory allocation failure";
    }
    if (why) {
        std::fclose(tfile[tlevel]);
        tfile[tlevel] = nullptr;
        tlevel--;
        qzxprintf("%s\n", why);
        success = 0;
        return 0;
    }
    cmdlvl++;
    initclvl(cmdlvl);
    xcmdsrc = CMD_TF;
    constale = 1;   // a new command source: the terminal state is asked afresh
    cmdstk[cmdlvl] = cmdframe{CMD_TF, tlevel, cmdstk[cmdlvl - 1].ccflgs};
    if (tra_cmd)
        qzxprintf("[%d] +F: \"%s\"\n", cmdlvl, s);
    return 1;
}

int popclvl()
{
    if (cmdlvl <= 0) {
        cmdlvl = 0;
        tlevel = -1;
        maclvl = -1;
        xcmdsrc = 0;
        return 0;
    }
    restorelocals(cmdlvl);
    int src = cmdstk[cmdlvl].src;
    if (src == CMD_TF) {
        int t = cmdstk[cmdlvl].lvl;
        if (t >= 0 && t < MAXTAKE) {
            if (tfile[t])
                std::fclose(tfile[t]);
            tfile[t] = nullptr;
            if (tra_cmd)
                qzxprintf("[%d] -F: \"%s\"\n", cmdlvl, tfnam[t] ? tfnam[t] : "");
            std::free(tfnam[t]);
            tfnam[t] = nullptr;
        }
        tlevel--;
        cmdlvl--;
        quiet = xquiet[cmdlvl];
    } else if (src == CMD_MD) {
        if (maclvl >= 0) {
            int last = lastcmd[maclvl];
            macp[maclvl] = nullptr;
            if (cmdbuf)
                cmdbuf[0] = '\0';
            // A flow-control driver hands its body's return value to the macro that ran it.
            if (maclvl > 0 && isdriver(m_arg[maclvl - 1][0]) && mrval[maclvl + 1]) {
                makestr(&mrval[maclvl - 1], mrval[maclvl + 1]);
            }
            if (maclvl <= MACLEVEL - 2) {
                std::free(mrval[maclvl + 1]);
                mrval[maclvl + 1] = nullptr;
            }
            if (tra_cmd)
                qzxprintf("[%d] -M: \"%s\"\n", cmdlvl, macname(maclvl));
            macretired(maclvl);
            dropargs();
            maclvl--;
            cmdlvl--;
            quiet = xquiet[cmdlvl];
            backargs(maclvl);
            // A macro that ends with an S-expression returns its value; a failed
            // one has none, not the value an earlier expression left.
            if (last == XXSEXP && maclvl + 1 >= 0)
                makestr(&mrval[maclvl + 1], sexpgave ? sexpval : nullptr);
        } else {
            cmdlvl--;
        }
    } else {
        cmdlvl--;
    }
    if (prstring[cmdlvl]) {
        cmsetp(prstring[cmdlvl]);
        std::free(prstring[cmdlvl]);
        prstring[cmdlvl] = nullptr;
    }
    if (cmdlvl == 0 || src == CMD_KB) {
        constale = 1;
        setint();
        concb((char)escchr);
    }
    xcmdsrc = cmdstk[cmdlvl].src;
    return cmdlvl;
}

// Only codes 1-32 and commas are left in a macro's text.
static int macdone(const char *p)
{
    if (!p)
        return 1;
    for (; *p; p++)
        if (!((*p >= 1 && *p <= 32) || *p == ','))
            return 0;
    return 1;
}

int prepop()
{
    while (cmdlvl > 0) {
        const cmdframe &f = cmdstk[cmdlvl];
        if (f.src == CMD_TF && f.lvl >= 0 && f.lvl < MAXTAKE &&
            (!tfile[f.lvl] || std::feof(tfile[f.lvl]) || std::ferror(tfile[f.lvl]))) {
            popclvl();
        } else if (f.src == CMD_MD && f.lvl >= 0 && f.lvl < MACLEVEL && macdone(macp[f.lvl])) {
            popclvl();
        } else {
            break;
        }
    }
    return cmdlvl;
}

int dostop()
{
    while (cmdlvl > 0)
        popclvl();
    while (cmpop() >= 0) {
    }
    cmini(qzxech);
    return 0;
}

int domac(const char *name, const char *def, int flags)
{
    int mx = addmac(name, def);
    if (mx < 0)
        return success;
    int start = maclvl;
    if (dodo(mx, nullptr, flags) > 0)
        runmacro(start);
    return success;
}

void runmacro(int level)
{
    while (maclvl > level) {
        if (parser(1))
            proto();
    }
}

void fixcmd()
{
    int x = mlook(mactab, "on_ctrlc", nmac);
    if (x >= 0) {
        if (on_ctrlc++ == 0) {
            if (dodo(x, nullptr, cmdstk[cmdlvl].ccflgs) > 0)
                parser(1);
        }
        delmac("on_ctrlc", 1);
    }
    on_ctrlc = 0;
    dostop();
    bgchk();
    if (psave[0])
        cmsetp(psave);
    success = 0;
}

void cmderr()
{
    if (xcmdsrc <= 0 || cmd_err < 1 || cmd_err > 3)
        return;
    if ((cmd_err == 1 || cmd_err == 2) && tlevel >= 0) {
        const char *name = tfnam[tlevel] ? tfnam[tlevel] : "";
        if (xcmdsrc == CMD_MD)
            qzxprintf("In macro or block defined in file: %s starting about line %d\n", name,
                      tfline[tlevel]);
        else
            qzxprintf("File: %s, Line: %d\n", name, tfline[tlevel]);
    }
    if (cmd_err == 2 && cmdstk[cmdlvl].src == CMD_MD) {
        const char *name = macname(cmdstk[cmdlvl].lvl);
        if (*name && mxlook(mactab, name, nmac) >= 0)
            qzxprintf("Macro name: %s\n", name);
    }
    if (cmd_err == 3) {
        qzxprintf("Command stack:\n");
        shostack();
    }
}

// ---------------------------------------------------------------- macro text to commands

// Backslash, digits and closing brace: the numeric character-code form \{nnn}.
static int bracecode(const char *p)
{
    while (*p >= '0' && *p <= '9')
        p++;
    return *p == '}';
}

// Commands already cut from macro text, by where they began. The cut depends only on
// the bytes it passed over and the one it stopped at, so a hit is taken only while
// those are all still the same: a macro whose text changes is cut anew.
namespace {
struct cutcmd {
    const char *at = nullptr;   // where the cut began
    int room = 0;               // the buffer size it was cut for
    int lead = 0;               // commas passed over before the command
    int k = 0;                  // length of the command
    std::string seen;           // the bytes passed over and the one after them
};
constexpr int NCUTS = 64;
// Made when the first macro runs: a run that only reads commands never builds (or,
// at exit, destroys) the table's strings, nor touches its pages.
cutcmd *cuts = nullptr;

cutcmd &cutslot(const char *p)
{
    if (!cuts)
        cuts = new cutcmd[NCUTS];
    auto h = (uintptr_t)p;
    return cuts[(h ^ (h >> 6) ^ (h >> 12)) % NCUTS];
}
}  // namespace

int getncm(char *buf, int n)
{
    if (maclvl < 0 || maclvl >= MACLEVEL)
        return -1;
    char *p = macp[maclvl];
    if (p) {
        cutcmd &c = cutslot(p);
        if (c.at == p && c.room == n && std::strncmp(p, c.seen.data(), c.seen.size()) == 0) {
            std::memcpy(buf, c.seen.data() + c.lead, c.k);
            macp[maclvl] = p + c.seen.size() - 1;
            int k = c.k;
            buf[k++] = '\r';
            buf[k] = '\0';
            if (mecho && pflag)
                qzxprintf("%s\n", buf);
            return 0;
        }
    }
    char *p0 = p;
    int lead = 0;
    int k = 0, braces = 0, parens = 0, quoted = 0;
    bool over = false;   // the command did not fit: it is skipped whole, not cut
    auto put = [&](char c) {
        if (k < n)
            buf[k++] = c;
        else
            over = true;
    };
    if (p) {
        while (*p) {
            char c = *p;
            if (c == '\\') {
                put(*p++);
                if (!*p)
                    break;
                if (*p == '{' && bracecode(p + 1))
                    braces++;
                put(*p++);
                continue;
            }
            if (c == ',' && braces == 0 && parens == 0 && !quoted) {
                p++;
                // An empty command between two commas is passed over: only the
                // end of the text ends the macro.
                if (k == 0) {
                    lead++;
                    continue;
                }
                break;
            }
            if (c == '{')
                braces++;
            else if (c == '}' && braces > 0)
                braces--;
            else if (c == '(')
                parens++;
            else if (c == ')' && parens > 0)
                parens--;
            else if (c == '"')
                quoted = !quoted;
            put(*p++);
        }
        macp[maclvl] = p;
    }
    if (over) {
        qzxprintf("?Macro command too long - %.40s...\n", buf);
        success = 0;
        return getncm(buf, n);
    }
    if (k == 0) {
        popclvl();
        return -1;
    }
    if (p0 && k < n) {
        cutcmd &c = cutslot(p0);
        c.at = nullptr;
        try {
            c.seen.assign(p0, (size_t)(macp[maclvl] - p0) + 1);
            c.at = p0;
            c.room = n;
            c.lead = lead;
            c.k = k;
        } catch (const std::bad_alloc &) {
        }
    }
    buf[k++] = '\r';
    buf[k] = '\0';
    if (mecho && pflag)
        qzxprintf("%s\n", buf);
    return 0;
}

// ---------------------------------------------------------------- command-file lines

static int isterm(int c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int getnct(char *buf, int n, FILE *f, int dirflag)
{
    if (n < 0)
        return -2;
    // Kept from line to line, and only grown: a line is read into it whole.
    static std::vector<char> work;
    try {
        if (work.size() < (size_t)(n > 0 ? n : 1))
            work.resize(n > 0 ? n : 1);
    } catch (const std::bad_alloc &) {
        qzxprintf("?Memory allocation failure [getnct]\n");
        return -2;
    }
    char *line = work.data();
    int len = 0;          // length of the logical line in buf
    int depth = 0;        // open braces of the logical line
    int lastcomma = -1;   // the comma appended after the last line inside a block
    char term = '\n';
    buf[0] = '\0';
    for (;;) {
        int room = n - len - 1;
        if (room < 2) {   // room for no character: fgets would read nothing, forever
            qzxprintf("?Line too long, maximum length: %d.\n", n);
            return -4;
        }
        if (!std::fgets(line, room, f))
            return -1;   // end of file: a partial logical line is dropped
        int m = (int)std::strlen(line);
        // A NUL inside the line makes strlen stop short of the terminator.
        if (dirflag)
            dirline++;
        else if (tlevel >= 0)
            tfline[tlevel]++;
        if (techo && pflag && !dirflag)
            qzxprintf("%3d. %s", tlevel >= 0 ? tfline[tlevel] : 0, line);
        bool inblock = depth > 0;
        int first = 0;
        while (line[first] == ' ' || line[first] == '\t')
            first++;
        if (inblock && (line[first] == '\0' || isterm(line[first])))
            continue;   // blank lines inside a block are skipped
        if (m == 0 || !isterm(line[m - 1])) {
            if (std::feof(f) && m > 0 && m < room) {
                if (!quiet)
                    qzxprintf("WARNING: Last line of %s lacks terminator\n",
                              dirflag ? "directory file" : "command file");
                line[m++] = '\n';
                line[m] = '\0';
            } else {
                return -3;
            }
        }
        term = line[m - 1];
        // Terminator and trailing control characters and blanks go.
        while (m > 0 && (unsigned char)line[m - 1] <= 32)
            line[--m] = '\0';
        // Comments: ";" or "#" in column 1, or after a blank or tab.
        for (int i = 0; i < m; i++) {
            if ((line[i] == ';' || line[i] == '#') &&
                (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line[i] = '\0';
                m = i;
                break;
            }
        }
        while (m > 0 && (line[m - 1] == ' ' || line[m - 1] == '\t'))
            line[--m] = '\0';
        if (n - len - m <= 1) {
            qzxprintf("?Line too long, maximum length: %d.\n", n);
            return -4;
        }
        std::memcpy(buf + len, line, m + 1);
        int start = len;
        len += m;
        if (dirflag)
            return 0;
        if (inblock && buf[start + first] == '}' && first < m)
            depth--;
        char c1 = len > start ? buf[len - 1] : '\0';
        char c2 = len - 1 > start ? buf[len - 2] : '\0';
        if ((c1 == '-' || c1 == '{') && c2 == '\\')
            break;
        if (depth <= 0 && c1 != '-' && c1 != '{')
            break;
        if (c1 == '{') {
            depth++;
            continue;
        }
        if (c1 == '-') {
            buf[--len] = '\0';
            // "{ , -": an opening brace, a comma and a continuation open a block.
            int q = len - 1;
            while (q >= 0 && buf[q] == ' ')
                q--;
            if (q >= 0 && buf[q] == ',') {
                int r = q - 1;
                while (r >= 0 && (buf[r] == ' ' || buf[r] == ','))
                    r--;
                if (r >= 0 && buf[r] == '{') {
                    len = r + 1;
                    buf[len] = '\0';
                    depth++;
                }
            }
            continue;
        }
        // Inside a block: the next line is the next command of the list.
        lastcomma = len;
        buf[len++] = ',';
        buf[len] = '\0';
    }
    if (lastcomma >= 0 && lastcomma < len)
        buf[lastcomma] = ' ';
    if (len + 2 >= n) {
        qzxprintf("?Line too long, maximum length: %d.\n", n);
        return -4;
    }
    buf[len++] = term;
    buf[len] = '\0';
    untab(buf);
    return 0;
}

// ---------------------------------------------------------------- hints after failed transfers

static void sendhints()
{
    int msgs = 0;
    qzxprintf("\n*************************\n");
    qzxprintf("SEND-class command failed.\n");
    qzxprintf(" Packets sent: %d\n", spackets);
    qzxprintf(" Retransmissions: %d\n", retrans);
    qzxprintf(" Timeouts: %d\n", timeouts);
    qzxprintf(" Damaged packets: %d\n", crunched);
    if (epktrcvd) {
        qzxprintf(" Transfer canceled by receiver.\n");
        qzxprintf(" Receiver's message: \"%s\"\n", visible(epktmsg).c_str());
        msgs++;
    } else if (epktmsg[0]) {
        qzxprintf(" Fatal Quenzo Protocol Error: %s\n", visible(epktmsg).c_str());
        msgs++;
    }
    if (keptoserr) {
        qzxprintf(" Most recent local OS error: \"%s\"\n", qz_errstr_of(keptoserr));
        msgs++;
    }
    qzxprintf("\nHINTS... If the preceding error message%s not explain the failure:\n",
              msgs > 1 ? "s do" : " does");
    if (local) {
        if (rpackets == 0) {
            qzxprintf(" . Did you start a Quenzo receiver on the far end?\n");
        } else {
            qzxprintf(" . Try changing the remote Quenzo's FLOW-CONTROL setting.\n");
            if (!network && mdmtyp > 0 && 3 * crunched > spackets)
                qzxprintf(" . Try placing a new call to get a cleaner connection.\n");
        }
    } else if (rpackets > 0) {
        qzxprintf(flow == 0 ? " . Give me a SET FLOW XON/XOFF command and try again.\n"
                            : " . Give me a SET FLOW NONE command and try again.\n");
    }
    if (3 * timeouts > spackets)
        qzxprintf(" . Adjust the timeout method (see HELP SET SEND).\n");
    if (3 * retrans > spackets)
        qzxprintf(" . Increase the retry limit (see HELP SET RETRY).\n");
    if (prefixing != 0 && rpackets > 2)
        qzxprintf(" . Try it again with SET PREFIXING ALL.\n");
    if (streamed)
        qzxprintf(" . Try it again with SET STREAMING OFF.\n");
    else if (reliable == 1)
        qzxprintf(" . Try it again with SET RELIABLE OFF.\n");
    if (clearrq > 0 && prefixing == 3)
        qzxprintf(" . Try it again with SET CLEAR-CHANNEL OFF.\n");
    if (parity == 0)
        qzxprintf(" . Try it again with SET PARITY SPACE.\n");
    qzxprintf(" . As a last resort, give a ROBUST command and try again.\n");
    qzxprintf("Also:\n");
    qzxprintf(" . Be sure the source file has read permission.\n");
    qzxprintf(" . Be sure the target directory has write permission.\n");
    qzxprintf(" . Be sure the target disk has sufficient space.\n");
    qzxprintf("(Use SET HINTS OFF to suppress hints.)\n");
    qzxprintf("*************************\n\n");
}

static void gethints()
{
    bool get = topcmd == XXGET;
    qzxprintf("\n*************************\n");
    qzxprintf("RECEIVE- or GET-class command failed.\n");
    qzxprintf(" Packets received: %d\n", rpackets);
    qzxprintf(" Damaged packets: %d\n", crunched);
    qzxprintf(" Timeouts: %d\n", timeouts);
    if (rpackets > 0)
        qzxprintf(" Packet length: %d\n", urpsiz);
    if (epktrcvd) {
        qzxprintf(" Transfer canceled by sender.\n");
        qzxprintf(" Sender's message: \"%s\"\n", visible(epktmsg).c_str());
    }
    if (keptoserr)
        qzxprintf(" Most recent local error: \"%s\"\n", qz_errstr_of(keptoserr));
    qzxprintf("\nHINTS... If the preceding error message%s not explain the failure:\n",
              epktrcvd ? "s do" : " does");
    if (local) {
        if (get)
            qzxprintf(" . Did you start a Quenzo SERVER on the far end?\n");
        if (rpackets > 0)
            qzxprintf(" . Choose a different FLOW-CONTROL setting and try again.\n");
        else if (!get)
            qzxprintf(" . Did you start a Quenzo SENDer on the far end?\n");
    } else if (get) {
        qzxprintf(" . Is the other Quenzo in (or does it have) SERVER mode?\n");
    }
    if (rpackets > 0) {
        if (urpsiz > 90)
            qzxprintf(" . Try smaller packets (SET RECEIVE PACKET-LENGTH).\n");
        if (wslotr > 1 && !streamed)
            qzxprintf(" . Try a smaller window size (SET WINDOW).\n");
        if (!local)
            qzxprintf(flow == 0 ? " . Give me a SET FLOW XON/XOFF command and try again.\n"
                                : " . Give me a SET FLOW NONE command and try again.\n");
    }
    if (streamed)
        qzxprintf(" . Try it again with SET STREAMING OFF.\n");
    else if (reliable == 1 && local)
        qzxprintf(" . Try it again with SET RELIABLE OFF.\n");
    else if (parity == 0)
        qzxprintf(" . Try it again with SET PARITY SPACE.\n");
    const char *peer = get ? "server" : "sender";
    qzxprintf(" . As a last resort, give a ROBUST command and try again.\n");
    qzxprintf("Also:\n");
    qzxprintf(" . Be sure the target directory has write permission.\n");
    qzxprintf(" . Be sure the target disk has sufficient space.\n");
    qzxprintf(" . Try telling the %s to SET PREFIXING ALL.\n", peer);
    qzxprintf(" . Try giving a ROBUST command to the %s.\n", peer);
    qzxprintf("(Use SET HINTS OFF to suppress hints.)\n");
    qzxprintf("*************************\n\n");
}

// ---------------------------------------------------------------- the loop

// Entry of a pass through parser: the state every command starts from.
static void parser_entry(int *telnetconv)
{
    if (inserver && iqdbopen)
        slotstate(what, "COMMAND PROMPT", "", "");
    *telnetconv = local && network && nettype == 1 && (ttnproto == 1 || ttnproto == 7);
    if (cmdstk[cmdlvl].src == CMD_KB)
        concb((char)escchr);
    if (f_tmpdir) {
        zchdir(savdir);
        f_tmpdir = 0;
    }
}

static void carrier_and_hints()
{
    ftreset();
    sstate = 0;
    // Only a carrier seen down is blamed: a line lost otherwise (a pty, a watch that is
    // off) or a failure of the files had another cause, which the transfer told.
    bool nocarrier = false;
    if (!success && local && !network && carrier != 0) {
        int x = ttgmdm();
        if (x >= 0 && !(x & 4)) {
            fatalio = 1;
            nocarrier = true;
        }
    }
    if (nocarrier && !interrupted && (sndcmd || getcmd))
        qzxprintf("?Connection broken (carrier signal lost)\n");
    if ((sndcmd || getcmd) && !success && hints && !interrupted && !fatalio &&
        xcmdsrc == CMD_KB) {
        if (sndcmd)
            sendhints();
        else
            gethints();
    }
    getcmd = sndcmd = 0;
    interrupted = 0;
}

// A per-command name set back to its global one; most often both are unset already.
static inline void backto(char **name, const char *global)
{
    if (*name != global)
        makestr(name, global);
}

// Resets made before every command is parsed.
static void percommand()
{
    xaskmore = saveask;
    diractive = cdactive = askflag = echostars = recursive = addlist = 0;
    debok = 1;
    xfiletype = -1;
    on_recall = 1;
    if (g_matchdot >= 0) {
        matchdot = g_matchdot;
        g_matchdot = -1;
    }
    cmres();
    bye_active = 0;
    havetoken = 0;
}

// The command word, its token if it began with one.  Returns the code or a status.
static int tokencode(int tok);

static int cmdword()
{
    int x = cmkey2(cmdtab, ncmd, "Command", "", toktab, xxstring, KWO_MSG);
    if (x != CM_TOKEN)
        return x;
    havetoken = 1;
    int tok = chktok(toktab);
    x = tokencode(tok);
    // The dispatcher's entry checks read the flags of the row that matched: for a
    // token that is the token's own row, not whatever the previous command matched.
    char word[2] = {(char)tok, '\0'};
    int idx = -1;
    cmkwflgs = (x >= 0 && x != XXCOM && lookup(cmdtab, word, ncmd, &idx) >= 0) ? cmdtab[idx].flgs : 0;
    return x;
}

static int tokencode(int tok)
{
    int x = tokcode(tok);
    if (x == CM_INVALID) {
        if (!quiet && !cmd_err) {
            qzxprintf("\n?Invalid - \"%s\"\n", cmddisplay(cmdbuf));
            cmderr();
        }
        return x;
    }
    // Without system access a shell or redirection token runs nothing: the rest of its
    // line is read and ignored, so that none of it can run as a command of its own.
    if ((x == XXSHE || x == XXREDIR) && nopush) {
        char *s = nullptr;
        int y = cmtxt("Text to be ignored", "", &s, nullptr);
        if (y < 0)
            return y;
        qzxprintf("?Access to system disabled\n");
        success = 0;
        return XXCOM;
    }
    if (tok == '.')
        xxdot = 1;
    return x;
}

// Keeps the failed keyboard command without its last word, for editing again.
static int retrykeep()
{
    std::vector<char> keep;
    try {
        keep.assign(cmdbuf, cmdbuf + std::strlen(cmdbuf) + 1);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    int k = (int)std::strlen(keep.data());
    while (k > 0 && (keep[k - 1] == ' ' || keep[k - 1] == '\t' || keep[k - 1] == '\r' ||
                     keep[k - 1] == '\n'))
        k--;
    keep[k] = '\0';
    char *blank = std::strrchr(keep.data(), ' ');
    if (blank)
        blank[1] = '\0';
    else
        keep[0] = '\0';
    cmini(qzxech);
    qzstrncpy(cmdbuf, keep.data(), CMDBL + 1);
    bp = cmdbuf + std::strlen(cmdbuf);
    if (pflag)
        prompt(xxstring);
    qzxprintf("%s", cmdbuf);
    std::fflush(stdout);
    return 1;
}

// What is left of a failed keyboard command's line is read and dropped: its words are
// never read as a command of their own (a client sending whole lines cannot see them).
static void droprest()
{
    if (xcmdsrc != CMD_KB)
        return;
    char *s = nullptr;
    while (cmflgs != 1 && cmtxt("Text to be ignored", "", &s, nullptr) == CM_FAILED)
        cmini(qzxech);   // an overlong line: on to its end
}

// Keys typed or pasted ahead of a failed keyboard command: never joined onto the text
// a retry would keep.
static bool typedahead()
{
    return cmdconchk() > 0;
}

int parser(int m)
{
    int telnetconv = 0;
    parser_entry(&telnetconv);
    int inlevel = cmdlvl;
    carrier_and_hints();

    while (sstate == 0) {
        what = W_COMMAND;
        rcdactive = 0;
        keepallchars = 0;
        if (tn_iqs_me_started() &&
            ((local && xcmdsrc == CMD_KB && telnetconv) || (!local && !cmdadl)))
            tn_siks(1);
        if (autopath) {
            fnrpath = 4;
            autopath = 0;
        }
        remfile = remappd = rempipe = 0;
        backto(&snd_move, g_snd_move);
        backto(&rcv_move, g_rcv_move);
        backto(&snd_rename, g_snd_rename);
        backto(&rcv_rename, g_rcv_rename);
        setint();
        if (wasclosed) {
            int x = mlook(mactab, "on_close", nmac);
            if (x >= 0) {
                char arg[16];
                qzstrncpy(arg, qzitoa(whyclosed), sizeof arg);
                dodo(x, arg, cmdstk[cmdlvl].ccflgs);
            }
            whyclosed = 0;
            wasclosed = 0;
        }
        xxdot = 0;

        // Error exits of the file and the macro that issued a failing command.
        if (!success) {
            if (cmdstk[cmdlvl].src == CMD_TF && takerr[cmdlvl]) {
                qzxprintf("Command file terminated by error.\n");
                popclvl();
                if (cmdlvl == 0)
                    return 0;
            }
            if (cmdstk[cmdlvl].src == CMD_MD && merror[cmdlvl]) {
                qzxprintf("Command error: macro terminated.\n");
                popclvl();
                if (m && cmdlvl < inlevel)
                    return sstate;
            }
        }
        // A command file that reached its end is popped here; so is one whose
        // reads fail (a directory, an I/O error), which can deliver nothing more.
        while (cmdstk[cmdlvl].src == CMD_TF) {
            int t = cmdstk[cmdlvl].lvl;
            if (t >= 0 && tfile[t] && !std::feof(tfile[t]) && !std::ferror(tfile[t]))
                break;
            popclvl();
            cmini(qzxech);
            if (cmdlvl == 0)
                return 0;
        }
        // A nested run ends as soon as its level is gone, whatever popped it.
        if (m && cmdlvl < inlevel)
            return sstate;

        // The text of the next command.  A script loop never waits, so an interrupt
        // recorded meanwhile is taken here, between its commands.
        int src = cmdstk[cmdlvl].src;
        if (src != CMD_KB)
            qzchkjump();
        if (src == CMD_MD) {
            maclvl = cmdstk[cmdlvl].lvl;
            cmdbuf[0] = '\0';
            if (savbuf[0]) {
                qzstrncpy(cmdbuf, savbuf, CMDBL + 1);
                savbuf[0] = '\0';
            } else if (getncm(cmdbuf, CMDBL) < 0) {
                if (m && cmdlvl < inlevel)
                    return sstate;
                continue;
            }
            if (deblog && !cmsecret(cmdbuf))   // a password stays out of the debug log
                debug(F110, "CMD(M)", cmdbuf, 0);
        } else if (src == CMD_TF) {
            if (savbuf[0]) {
                qzstrncpy(cmdbuf, savbuf, CMDBL + 1);
                savbuf[0] = '\0';
            } else {
                int t = cmdstk[cmdlvl].lvl;
                int x = getnct(cmdbuf, CMDBL, tfile[t], 0);
                if (x == -1)
                    continue;
                if (x < -1) {
                    qzxprintf("?Error in TAKE command file: %s\n",
                              x == -2 ? "Memory allocation failure"
                                      : "Line too long or contains NUL characters");
                    dostop();
                    continue;
                }
            }
            if (deblog && !cmsecret(cmdbuf))
                debug(F110, "CMD(F)", cmdbuf, 0);
        } else {
            if (pflag)
                prompt(xxstring);
            cmini(qzxech);
        }
        // cmini left the buffer empty only for the keyboard; a buffered command
        // from a file or macro is parsed from its start.
        if (src != CMD_KB)
            bp = cmdbuf;

        // Parse and run, again while a re-parse is asked for.
        for (;;) {
            percommand();
            int x = cmdword();
            if (x >= 0) {
                topcmd = x;
                if (maclvl >= 0)
                    lastcmd[maclvl] = x;
            }
            if (ifcmd[cmdlvl] && ++ifcmd[cmdlvl] > 2 && x != XXELS && x != XXCOM)
                ifcmd[cmdlvl] = 0;
            fnsuccess = 1;
            int rc = docmd(x);
            if (fnerror && !fnsuccess)
                success = 0;
            if (rc == CM_REPARSE)
                continue;
            if (rc == CM_EOF)
                doexit(0, xitsta);
            if (rc == CM_FAILED || rc == CM_INVALID || rc == CM_NOALT) {
                if (rc != CM_FAILED) {
                    // The line end is judged on what is shown: a command cut short
                    // for display has lost its own.
                    const char *shown = cmddisplay(cmdbuf);
                    size_t n = std::strlen(shown);
                    if (!cmdbuf[0])
                        qzxprintf("?Invalid\n");
                    else
                        qzxprintf("?Invalid: %s%s", shown, shown[n - 1] == '\n' ? "" : "\n");
                }
                success = 0;
                if (!pflag && tlevel < 0)
                    fatal("Quenzo command error in background execution");
                // A service client cannot see an offer: there every line runs as sent.
                // Text typed ahead is the rest of this line, never a command of its
                // own; at a terminal where nothing waits the next line is a new one.
                bool ahead = xcmdsrc == CMD_KB && typedahead();
                if (cm_retry && !inserver && xcmdsrc == CMD_KB && !ahead && retrykeep())
                    continue;
                if (inserver || ahead)
                    droprest();
                cmderr();
                cmini(qzxech);
            }
            break;
        }
        if (m && cmdlvl < inlevel)
            return sstate;
    }
    return sstate;
}
