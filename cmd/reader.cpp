// The command buffer, prompt and word reader. gtword collects each field from the
// buffer (a command file or macro line, or a re-parse) or from the keyboard, with echo,
// the editing keys, completion and help keys, quoting, comments, continuation lines and
// multi-line brace blocks, and tells the field parser how the field ended.
#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "core/proto_table.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include <cstdlib>
#include <initializer_list>
#include <algorithm>
#include <cstring>
#include <poll.h>
#include "sys/timers.h"
#include "xfercmd/xfer.h"

char *cmdbuf = nullptr;
char *savbuf = nullptr;
char *atmbuf = nullptr;
char *atxbuf = nullptr;
char *atybuf = nullptr;
char *filbuf = nullptr;
char cmprom[PROMPTSIZ];
char cmprxx[PROMPTSIZ];
char cmdefault[CMDEFAULTSIZ];
int atxn = 0;
char *bp = nullptr, *pp = nullptr, *np = nullptr, *cmbptr = nullptr;
int cc = 0, inword = 0, cmflgs = 0, cmfsav = 0, ungw = 0;
int crflag = 0, qmflag = 0, esflag = 0;
int brkchar = 0, swarg = 0, blocklvl = 0, linebegin = 0, pushc = 0;
int dpx = 0, echostars = 0, askflag = 0, quoting = 1, cmfldflgs = 0;
int timelimit = 0, cmdmsk = 255, psetf = 0, tt_bell = 1, keepallchars = 0;
char *lastfile = nullptr;

int cmquick = 1;
static int frompushc = 0;   // the last cmdgetc character was the pushed-back one
// The grouping count of the buffered text from grpat to its end, kept from the word
// that ended there, so that the next word need not count the rest of the command
// again. Forgotten whenever the buffer or the place in it is set anew.
static const char *grpat = nullptr;
static char grplb = 0;
static int grpn = 0;
static int kbdtty = -1;     // the keyboard is a terminal: asked once per command (cmini)
static int peekc = 0;       // a key read ahead while telling an arrow key from ESC

void bleep()
{
    if (tt_bell)
        conoc(7);
}

int cmidle()
{
    if (inserver) {
        qzxprintf("\r\nIQSD IDLE TIMEOUT: %d sec\r\n", timelimit);
        doexit(0, -1);
    }
    return CM_TIMEOUT;
}

int cmeval(const char *s, xstrfn f)
{
    char *dest = atxbuf;
    int room = CMDBL;
    atxbuf[0] = 0;
    // The evaluator traces what it reads and makes: every field of a command that
    // carries a password is evaluated off the debug log, whichever command it is.
    secretfield off(deblog && cmsecret(cmdbuf));
    return (*f)(s, &dest, &room);
}

int cmsetup()
{
    if (cmdbuf)
        return 0;
    // Zero-filled static storage: a page of a buffer costs nothing until written.
    static char cmdstore[CMDBUFSIZ], savstore[CMDBUFSIZ], atxstore[CMDBUFSIZ];
    static char atmstore[ATMBUFSIZ], atystore[ATMBUFSIZ], filstore[ATMBUFSIZ];
    cmdbuf = cmdstore;
    savbuf = savstore;
    atmbuf = atmstore;
    atxbuf = atxstore;
    atybuf = atystore;
    filbuf = filstore;
    cmrini(cm_recall);
    return 0;
}

void cmforget()
{
    grpat = nullptr;
}

void cmres()
{
    grpat = nullptr;
    inword = 0;
    cc = 0;
    pp = bp = np = cmbptr = cmdbuf;
    cmfldflgs = 0;
    cmflgs = -5;
    ungw = 0;
}

// The offset just past p in buf, when p points into it; else 0.
static size_t reach(const char *buf, const char *p)
{
    return p >= buf && p < buf + CMDBUFSIZ ? (size_t)(p - buf) + 1 : 0;
}

void cmini(int echo)
{
    if (!cmdbuf && cmsetup() < 0)
        fatal("fatal error: unable to allocate command buffers");
    // Cleared as far as their text and the parser's places in them reach, not whole, so
    // a short command touches only the first page of each. The buffers are read as
    // strings: what a shorter string leaves behind its end is never read (a command
    // cut short or Ctrl-U leaves the same).
    size_t cmdn = std::max({reach(cmdbuf, bp), reach(cmdbuf, np), reach(cmdbuf, pp),
                            reach(cmdbuf, cmbptr), std::strlen(cmdbuf) + 1});
    size_t atmn = std::max((size_t)cc + 1, std::strlen(atmbuf) + 1);
    std::memset(cmdbuf, 0, std::min(cmdn, (size_t)CMDBL));
    std::memset(atmbuf, 0, std::min(atmn, (size_t)ATMBL));
    // Emptied only when they hold something: a page read for the first time costs a
    // third of one written.
    for (char *b : {filbuf, atybuf, atxbuf, savbuf})
        if (*b)
            *b = 0;
    blocklvl = 0;
    linebegin = 1;
    pushc = 0;
    peekc = 0;
    dpx = echo;
    crflag = qmflag = esflag = 0;
    no_recall = 0;
    kbdtty = is_a_tty(0);
    cmres();
    newcmd = 1;
}

void cmsetp(const char *s)
{
    qzstrncpy(cmprxx, s ? s : "", PROMPTL + 1);
    psetf = 1;
}

void cmsavp(char *s, int n)
{
    if (psetf && s && n > 0)
        qzstrncpy(s, cmprxx, n);
}

char *cmgetp()
{
    return cmprxx;
}

void prompt(xstrfn f)
{
    if (!psetf)
        cmsetp("Command? ");
    const char *show = cmprxx;
    if (f) {
        char *dest = cmprom;
        int room = PROMPTL;
        if ((*f)(cmprxx, &dest, &room) < 0 || !cmprom[0])
            qzstrncpy(cmprom, cmprxx, PROMPTL + 1);
        show = cmprom;
    } else {
        qzstrncpy(cmprom, cmprxx, PROMPTL + 1);
        show = cmprom;
    }
    if (*show) {
        if (inserver) {
            static const unsigned char crnul[2] = {'\r', 0};
            ttol(crnul, 2);
            qzxprintf("%s", show);
        } else {
            qzxprintf("\r%s", show);
        }
    }
    std::fflush(stdout);
}

// Byte classes of the two scanners below, so that runs of ordinary characters are
// passed over in a tight loop. A plain byte of buffered command text is one gtword
// only steps over: no blank, line end, control code, comment start, grouping or
// ":"/"=" break. A plain field byte is one setatm only copies.
static constexpr bool notin(unsigned char c, const char *set)
{
    for (; *set; set++)
        if ((unsigned char)*set == c)
            return false;
    return true;
}
// A byte of a plain word is one that gtword only adds to the word whatever comes
// before it, given which pair groups (1: parentheses) and whether ":" and "=" end a
// word (2): plain bytes, the other pair, ":" and "=" where they do not end it.
struct byteclass {
    bool word[256] = {};
    bool field[256] = {};
    bool plain[4][256] = {};
    constexpr byteclass()
    {
        for (int c = 1; c < 256; c++) {
            word[c] = c > 32 && c != 127 && notin((unsigned char)c, "#;{}():=");
            field[c] = notin((unsigned char)c, " \t\r\n{}():=");
            for (int k = 0; k < 4; k++) {
                const char *also = (k & 1) ? "{}" : "()";
                plain[k][c] = word[c] && c != '"';
                if (!notin((unsigned char)c, also) || (!(k & 2) && (c == ':' || c == '=')))
                    plain[k][c] = true;
            }
        }
    }
};
static constexpr byteclass bytes;

bool plainfield(const char *s)
{
    for (; *s; s++)
        if (*s == '\\' || !bytes.field[(unsigned char)*s])
            return false;
    return true;
}

// One field of cp into atmbuf. Type 0: ends at blank, tab or line end; 1: trailing
// blanks removed first, blanks kept; 2: also ends at ":" and "="; 3: keeps blanks and
// line ends. Quoted and grouped text is kept whole.
int setatm(char *cp, int fcode)
{
    char lb = (cmfldflgs & 1) ? '(' : '{';
    char rb = (cmfldflgs & 1) ? ')' : '}';
    cc = 0;
    atmbuf[0] = 0;
    if (!cp)
        return 0;
    if (cp == atmbuf) {
        qzstrncpy(atybuf, cp, ATMBUFSIZ);
        cp = atybuf;
    }
    if (fcode == 1) {
        int n = (int)std::strlen(cp);
        while (n > 0 && cp[n - 1] == ' ')
            cp[--n] = 0;
    }
    while (*cp == ' ' || *cp == '\t')
        cp++;
    const char *start = cp;
    bool quoted = *cp == '"';
    int depth = 0;
    for (; *cp; cp++) {
        char c = *cp;
        if (bytes.field[(unsigned char)c] && cc < ATMBL) {
            atmbuf[cc++] = c;
            continue;
        }
        if (depth == 0) {
            bool blank = c == ' ' || c == '\t';
            if (quoted) {
                if (blank && cp - 1 > start && cp[-1] == '"' && cp[-2] != '\\')
                    break;
            } else if (blank && (fcode == 0 || fcode == 2)) {
                break;
            }
            if (fcode == 2 && (c == ':' || c == '='))
                break;
            if (fcode != 3 && (c == '\r' || c == '\n'))
                break;
        }
        if (c == lb)
            depth++;
        else if (c == rb && depth > 0)
            depth--;
        if (cc >= ATMBL) {
            atmbuf[cc] = 0;
            qzxprintf("?Command buffer overflow\n");
            return -1;
        }
        atmbuf[cc++] = c;
    }
    atmbuf[cc] = 0;
    return cc;
}

int addbuf(const char *cp)
{
    grpat = nullptr;
    int n = 0;
    if (!cp)
        cp = "";
    while (*cp && (bp - cmdbuf) < CMDBL - 1) {
        *bp++ = *cp++;
        n++;
    }
    *bp++ = ' ';
    *bp = 0;
    np = cmbptr = bp;
    return n;
}

void ungword()
{
    if (ungw)
        return;
    cmfsav = cmflgs;
    ungw = 1;
    // The fields take a word that ended the line as the end of the command; a token
    // that fills the line ("(setq)", "{echo}") still has its text for the next field.
    if (cmflgs == 1)
        cmflgs = 0;
}

void unungw()
{
    ungw = 0;
    if (atmbuf)
        atmbuf[0] = 0;
    cc = 0;
}

int pushcmd(const char *s)
{
    const char *src = s ? s : np;
    if (!savbuf)
        return -1;
    if (src == savbuf)
        return 0;
    // The rest of this command may lie in cmdbuf, which cmres does not touch.
    qzstrncpy(savbuf, src ? src : "", CMDBL + 1);
    cmres();
    return 0;
}

int pushqcmd(const char *s)
{
    if (!s)
        return pushcmd(s);
    const char *t = s;
    while (*t == ' ')
        t++;
    if (*t != '{')
        return pushcmd(s);
    // A braced block is evaluated once more on its way back: keep its backslashes.
    int n = 0;
    for (; *s && n < CMDBL - 1; s++) {
        if (*s == '\\')
            savbuf[n++] = '\\';
        savbuf[n++] = *s;
    }
    savbuf[n] = 0;
    cmres();
    return 0;
}

char *cmpeek()
{
    return np;
}

int cmgbrk()
{
    return brkchar;
}

int cmdsquo(int x)
{
    quoting = x;
    return 1;
}

int cmdgquo()
{
    return quoting;
}

// A byte from a console that is a Telnet connection: CR NUL and CR LF arrive as one LF,
// and Telnet commands are carried out here.
static int telnetgetc(int timo)
{
    static bool lastcr = false;
    for (;;) {
        int c = coninc(timo > 0 ? timo : 0);
        if (c < 0)
            return c;
        if (lastcr && (c == 0 || c == '\n')) {
            lastcr = false;
            continue;
        }
        if (c == '\r') {
            if (lastcr && !telopt_states[TELOPT_BINARY].u)
                debug(F100, "gtword CR telnet error", "", 0);
            lastcr = true;
            return '\n';
        }
        lastcr = false;
        if ((c == 3 || c == 4) && inserver && !x_logged)
            return -4;
        if (c != 255)
            return c;
        int r = tn_doop(255, qzxech, coninc);
        if (r < 0)
            doexit(1, -1);
        switch (r) {
        case 1:
            dpx = qzxech = 1;
            break;
        case 2:
            dpx = qzxech = 0;
            break;
        case 3:
            return 255;
        case 6:
            doexit(0, -1);
        default:
            break;
        }
    }
}

// The next command character: the pushed-back one, else from the console (which is the
// line in service mode), -1 at end of input, -2 after the time limit.
int cmdgetc(int timo)
{
    frompushc = 0;
    if (peekc) {
        int c = peekc;
        peekc = 0;
        return c;
    }
    if (pushc && !askflag) {
        int c = pushc;
        pushc = 0;
        frompushc = 1;
        if (c == '?' && xcmfdb)
            conxo(3, "\b \b");   // the next alternative echoes it again
        return c;
    }
    if (!local && sstelnet)
        return telnetgetc(timo);
    return coninc(timo > 0 ? timo : 0);
}

int cmdconchk()
{
    return conchk() + (pushc ? 1 : 0) + (peekc ? 1 : 0);
}

void cmdecho(char c, int replacing)
{
    if (echostars) {
        conoc((char)echostars);
        return;
    }
    if (!dpx)
        return;
    if (replacing) {
        conxo(3, "\b \b");
        unsigned char u = (unsigned char)c;
        conoc((u >= 32 && u != 127) ? c : '^');
        return;
    }
    conoc(c);
}

void cmdchardel()
{
    if (echostars || dpx)
        conxo(3, "\b \b");
}

void untab(char *s)
{
    for (; s && *s; s++) {
        if (*s == '\t')
            *s = ' ';
    }
}

int test(int x, int m)
{
    return (x & m) ? 1 : 0;
}

// Erases n characters on the screen.
// Makes the word at pp the field (setatm's fcode); false after msg when it does not fit.
static bool takefield(char *pp, int fcode, const char *msg)
{
    if (setatm(pp, fcode) >= 0)
        return true;
    qzxprintf("%s\n", msg);
    return false;
}

static void unecho(int n)
{
    for (int i = 0; i < n; i++)
        cmdchardel();
}

// Puts a recalled command into the buffer and shows it in place of the line.
static void showrecalled(const char *s)
{
    unecho((int)(bp - cmdbuf));
    qzstrncpy(cmdbuf, s, CMDBL + 1);
    qzxprintf("\r%s%s", cmprom, cmdbuf);
    std::fflush(stdout);
    cmres();
}

static bool isword(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@';
}

// Tells an arrow key from a lone ESC: 'A' Up, 'B' Down, 'C'/'D' other arrows, 0 plain.
static int arrowkey()
{
    for (int waited = 0; cmdconchk() < 2 && waited < 200; waited += 10) {
        struct pollfd none = {-1, 0, 0};
        qzpoll(&none, 0, 10);
    }
    if (cmdconchk() < 2)
        return 0;
    int c1 = cmdgetc(0);
    if (c1 != '[' && c1 != 'O') {
        if (c1 > 0)
            peekc = c1;
        return 0;
    }
    int c2 = cmdgetc(0);
    return (c2 >= 'A' && c2 <= 'D') ? c2 : 0;
}

// Ends a buffered command at s, a line end or the end of its text, with last the start
// of its last word (null: none), as gtword ends it there; false, with nothing changed,
// when the line is continued.
static bool endline(char *s, char *last, char lb)
{
    if (*s) {
        const char *e = s;
        while (e > cmdbuf && (e[-1] == ' ' || e[-1] == '\t'))
            e--;
        if (e > cmdbuf && (e[-1] == '-' || e[-1] == lb) && !(e - 1 > cmdbuf && e[-2] == '\\'))
            return false;
        *s = 0;
    }
    grpat = nullptr;
    if (kbdtty < 0)
        kbdtty = is_a_tty(0);
    bp = s;
    if (last && bp[-1] != ' ') {
        pp = last;
    } else {
        while (bp > cmdbuf && (bp[-1] == ' ' || bp[-1] == '\t'))
            *--bp = 0;
        pp = bp;
    }
    cc = (int)(bp - pp);
    std::memcpy(atmbuf, pp, (size_t)cc);
    atmbuf[cc] = 0;
    np = cmbptr = bp;
    linebegin = 1;
    inword = 0;
    crflag = 1;
    qmflag = esflag = 0;
    brkchar = 0;
    current = rlast;
    cmflgs = 1;
    if (force_add)
        addcmd(cmdbuf);
    return true;
}

static bool lineend(char c)
{
    return !c || c == '\r' || c == '\n';
}

// The buffered text at np can be read without the walk in gtword: not from the
// keyboard, nothing pushed back or held over.
static inline bool quickable(bool kbd)
{
    return cmquick && !kbd && !pushc && !peekc && !ungw && !swarg && !inword && !qstartactive &&
           !blocklvl &&
           np && bp == np && np >= cmdbuf && np < cmdbuf + CMDBL;
}

// The rest of a buffered command read as the words cmtxt takes one by one would read
// it, when it is only plain words and blanks: true, with *text at its first word and
// the state as those words leave it (the last word the field); false when the words
// must be read one by one.
bool gtrest(char **text)
{
    if (!quickable(xcmdsrc == 0 || askflag))
        return false;
    const int k = cmfldflgs & 1;
    const char lb = k ? '(' : '{';
    const char *lim = cmdbuf + CMDBL;
    char *s = np, *first = nullptr, *last = nullptr;
    while (s < lim && !lineend(*s)) {
        if (*s == ' ') {
            s++;
            continue;
        }
        char *w = s;
        while (s < lim && bytes.plain[k][(unsigned char)*s])
            s++;
        if (s == w || s - w > ATMBL || (s < lim && !lineend(*s) && *s != ' '))
            return false;
        if (!first)
            first = w;
        last = w;
    }
    if (s >= lim || !endline(s, last, lb))
        return false;
    *text = first ? first : pp;
    return true;
}

int gtword(int mode)
{
    const char lb = (cmfldflgs & 1) ? '(' : '{';
    const char rb = (cmfldflgs & 1) ? ')' : '}';
    crflag = qmflag = esflag = 0;
    if (swarg) {
        swarg = 0;
        inword = 1;
    }
    if (ungw) {
        while (*pp == ' ')
            pp++;
        if (*pp)
            pp++;   // drop the token character
        if (!takefield(pp, 2, "?Saved word too long"))
            return CM_FAILED;
        ungw = 0;
        cmflgs = cmfsav;
        return cmflgs;
    }

    pp = np;
    // Open minus close grouping characters from np to the end of the text: kept from
    // the last word, else counted when the walk below needs it.
    const bool known = np && np == grpat && grplb == lb;
    int n = known ? grpn : 0;
    grpat = nullptr;
    // The common word of a script: blanks, a run of plain bytes and the blank after it,
    // all in the buffer. It ends at that blank as the walk below would end it.
    bool kbd = xcmdsrc == 0 || askflag;
    if (quickable(kbd)) {
        const char *lim = cmdbuf + CMDBL;
        const bool *plain = bytes.plain[(cmfldflgs & 1) | ((mode == 1 || (mode & 4)) ? 2 : 0)];
        char *s = np;
        while (s < lim && *s == ' ')
            s++;
        char *w = s;
        while (s < lim && plain[(unsigned char)*s])
            s++;
        if (s > w && s < lim && lineend(*s) && s - w <= ATMBL && endline(s, w, lb))
            return 1;
        if (s > w && s < lim && *s == ' ' && s - w <= ATMBL) {
            if (kbdtty < 0)
                kbdtty = is_a_tty(0);
            pp = w;
            np = cmbptr = bp = s + 1;
            linebegin = 0;
            cc = (int)(s - w);
            std::memcpy(atmbuf, w, (size_t)cc);
            atmbuf[cc] = 0;
            if (known) {
                grpat = bp;
                grplb = lb;
                grpn = n;
            }
            brkchar = ' ';
            cmflgs = 0;
            inword = 0;
            return 0;
        }
    }
    if (!known) {
        const char group[3] = {lb, rb, '\0'};
        for (const char *s = np; s && (s = std::strpbrk(s, group)); s++)
            n += *s == lb ? 1 : -1;
    }
    const int nfrom = n;
    int passed = 0;   // the count of the buffered bytes read so far
    bool fresh = true;   // only buffered text read: nothing in the buffer was changed
    char *runfrom = nullptr, *runto = nullptr;   // the last run of plain bytes
    // The word just ended at end: the field, and (more words follow in the buffer) the
    // count the next word may keep. A word that is one run of plain bytes is the field
    // as it stands.
    auto endword = [&](const char *end, int fcode, const char *msg, bool more) {
        if (fresh && runfrom == pp && runto == end && *pp != '"' && end - pp <= ATMBL) {
            cc = (int)(end - pp);
            std::memcpy(atmbuf, pp, (size_t)cc);
            atmbuf[cc] = 0;
        } else if (!takefield(pp, fcode, msg)) {
            return false;
        }
        if (more && fresh && np == bp) {
            grpat = bp;
            grplb = lb;
            grpn = nfrom - passed;
        }
        return true;
    };
    bool incomment = false;
    char *comstart = nullptr;
    bool backslash = false;   // a typed backslash waits for the next character

    for (;;) {
        if (bp - cmdbuf >= CMDBL) {
            bleep();
            qzxprintf("?Command too long, maximum length: %d.\n", CMDBL);
            cmflgs = -2;
            return CM_FAILED;
        }
        // Buffered text: a run of plain bytes only makes the field go on.
        if (!backslash && bytes.word[(unsigned char)*bp]) {
            const char *lim = cmdbuf + CMDBL;
            char *s = bp;
            while (s < lim && bytes.word[(unsigned char)*s])
                s++;
            runfrom = bp;
            runto = s;
            bp = s;
            linebegin = 0;
            if (!incomment)
                inword = 1;
            continue;
        }
        int c;
        bool typed = false, synth = false;
        if (*bp) {
            c = (unsigned char)*bp;
            passed += (c == lb) - (c == rb);
        } else if (!kbd && !pushc) {
            c = '\n';   // a command file or macro line ends with its text
            typed = synth = true;
        } else {
            fresh = false;
            c = cmdgetc(timelimit);
            if (c < -1 && timelimit > 0)
                return CM_TIMEOUT;
            // An interrupted read raises its jump inside the wait, so what comes back
            // negative is the end of input.
            if (c < 0)
                return CM_EOF;
            typed = true;
            // A file-transfer packet arriving at the prompt starts the protocol.
            if ((!local && cmdadl) || telopt_states[TELOPT_QUENZO].sb.xfer.me_start) {
                int q = qstart(c);
                if (q == 1 || q == -1) {
                    justone = q == -1;
                    g_proto = protocol;
                    protocol = 0;
                    sstate = q == -1 ? 'x' : 'v';
                    cmdbuf[0] = 0;
                    debug(F101, "gtword packet at the prompt", "", q);
                    return CM_MISSING;
                }
            }
            c &= cmdmsk;
        }
        bool echo = typed && !synth && (!frompushc || askflag) && (dpx || echostars);
        if (kbdtty < 0)
            kbdtty = is_a_tty(0);
        bool editing = typed && !synth && kbd && kbdtty;

        // Store the character at bp (typed) or step over it (buffered).
        auto store = [&](int ch) {
            if (typed) {
                *bp++ = (char)ch;
                *bp = 0;
            } else {
                bp++;
            }
        };

        if (backslash) {
            backslash = false;
            if (c == '\r' || c == '\n') {
                store('\\');
                // and go on with the line end below
            } else if (c > ' ' && c != '?' && c != 127) {
                store('\\');
                store(c);
                if (echo)
                    cmdecho((char)c, 0);
                linebegin = 0;
                inword = 1;
                continue;
            } else {
                store(c);
                if (echo)
                    cmdecho((char)c, 1);
                linebegin = 0;
                inword = 1;
                continue;
            }
        }

        bool wastab = false;   // Tab completes at once: no arrow key begins with it
        if (c == '\t') {
            // Only a keyboard with editing has a completion key; elsewhere a tab
            // separates words like a blank.
            if (incomment || !editing) {
                c = ' ';
            } else {
                c = 27;
                wastab = true;
            }
        }
        if (c == 12 && typed) {
            qz_cls();
            c = '\n';
        }
        if ((c == '#' || c == ';') && !inword && !incomment && quoting && !(mode & 4)) {
            incomment = true;
            comstart = bp;
            store(c);
            if (echo)
                cmdecho((char)c, 0);
            continue;
        }
        if (c == '\\' && typed && !synth && quoting && !incomment) {
            backslash = true;
            if (echo)
                cmdecho('\\', 0);
            continue;
        }

        if (c == ' ' && !incomment && !qstartactive) {
            store(' ');
            if (echo)
                cmdecho(' ', 0);
            if (!inword) {
                pp = bp;
                continue;
            }
            bool quoted = *pp == '"';
            if (quoted) {
                int q = 0;
                for (const char *s = pp; s < bp - 1; s++)
                    q += *s == '"';
                char *last = bp - 2;   // the character before the blank
                if (!(q >= 2 && *last == '"' && last > pp && last[-1] != '\\'))
                    continue;
            }
            if (*pp == lb && n != 0)
                continue;
            np = cmbptr = bp;
            if (!endword(bp - 1, 0, "?Field too long error 1", true))
                return CM_FAILED;
            brkchar = ' ';
            cmflgs = 0;
            inword = 0;
            return 0;
        }
        if (c == ' ') {   // inside a comment or a packet start
            store(' ');
            if (echo)
                cmdecho(' ', 0);
            continue;
        }

        if (!incomment) {
            if (c == lb) {
                n++;
            } else if (c == rb && n > 0) {
                n--;
                if (linebegin && blocklvl > 0)
                    blocklvl--;
            }
            if ((mode == 1 || (mode & 4)) && (c == ':' || c == '=') && n == 0) {
                store(c);
                if (echo)
                    cmdecho((char)c, 0);
                np = cmbptr = bp;
                if (!endword(bp - 1, 2, "?Field too long error 1", true))
                    return CM_FAILED;
                cmflgs = 0;
                inword = 0;
                brkchar = c;
                return 4;
            }
        }

        if (c == '\r' || c == '\n') {
            if (echo)
                conoc('\n');   // a line end, not a star, even while a password is typed
            if (!typed) {
                // Buffered text passes over a continuation line end.
                const char *e = bp;
                while (e > cmdbuf && (e[-1] == ' ' || e[-1] == '\t'))
                    e--;
                if (e > cmdbuf && (e[-1] == '-' || e[-1] == lb) && !(e - 1 > cmdbuf && e[-2] == '\\')) {
                    bp++;
                    continue;
                }
                *bp = 0;   // the command ends here
            }
            if (incomment) {
                bp = comstart;
                *bp = 0;
                incomment = false;
            }
            char *lim = inword ? pp : cmdbuf;
            while (bp > lim && (bp[-1] == ' ' || bp[-1] == '\t'))
                *--bp = 0;
            if (pp > bp)
                pp = bp;
            if (typed && blocklvl > 0 && linebegin)
                continue;   // an empty line inside a block
            linebegin = 1;
            if (typed && bp > cmdbuf) {
                char last = bp[-1];
                bool escaped = bp - 1 > cmdbuf && bp[-2] == '\\';
                if ((last == '-' || last == lb) && !escaped && kbd) {
                    if (last == lb) {
                        store(' ');
                        blocklvl++;
                    } else {
                        *--bp = 0;
                    }
                    continue;
                }
                if (blocklvl > 0 && kbd) {
                    store(',');
                    continue;
                }
            }
            np = cmbptr = bp;
            if (!endword(bp, 0, "?Field too long error 2", false))
                return CM_FAILED;
            inword = 0;
            crflag = 1;
            brkchar = 0;   // a field ended by the line end has no ":" or "=" after it
            current = rlast;
            cmflgs = 1;
            if (kbd || force_add)
                addcmd(cmdbuf);
            return 1;
        }

        if (editing) {
            int key = c;
            if (c == 27 && !wastab) {
                int a = arrowkey();
                if (a == 'A')
                    key = 16;
                else if (a == 'B')
                    key = 14;
                else if (a == 'C' || a == 'D') {
                    bleep();
                    continue;
                }
            } else if (c == 2) {
                key = 16;
            }
            switch (key) {
            case 8:
            case 127:
                if (bp <= cmdbuf) {
                    bleep();
                    cmres();
                    cmdbuf[0] = 0;
                    atmbuf[0] = 0;
                    continue;
                } else {
                    cmdchardel();
                    char gone = *--bp;
                    *bp = 0;
                    if (gone == lb)
                        n--;
                    else if (gone == rb)
                        n++;
                    if (gone == ' ' && n == 0)
                        inword = 0;
                    if (bp <= pp) {
                        cmflgs = -1;
                        return CM_REPARSE;
                    }
                    continue;
                }
            case 21:   // Ctrl-U
                unecho((int)(bp - cmdbuf));
                cmres();
                cmdbuf[0] = 0;
                inword = 0;
                cmflgs = -1;
                return CM_REPARSE;
            case 23: {   // Ctrl-W
                if (bp <= cmdbuf) {
                    bleep();
                    cmres();
                    cmflgs = -1;
                    return CM_REPARSE;
                }
                int k = 0;
                while (bp > cmdbuf && !isword((unsigned char)bp[-1])) {
                    *--bp = 0;
                    k++;
                }
                while (bp > cmdbuf && isword((unsigned char)bp[-1])) {
                    *--bp = 0;
                    k++;
                }
                unecho(k);
                inword = 0;
                cmflgs = -1;
                return CM_REPARSE;
            }
            case 18:   // Ctrl-R
                qzxprintf("\n%s", cmprom);
                if (echostars) {
                    // A password being typed is shown again only as stars.
                    for (const char *s = cmdbuf; s < bp; s++)
                        conoc((char)echostars);
                } else {
                    qzxprintf("%s", cmdbuf);
                }
                std::fflush(stdout);
                continue;
            case 11:   // Ctrl-K
                if (lastfile && *lastfile) {
                    qzxprintf("%s ", lastfile);
                    std::fflush(stdout);
                    addbuf(lastfile);
                    if ((int)std::strlen(lastfile) > ATMBL) {
                        qzxprintf("Last name too long\n");
                        return CM_FAILED;
                    }
                    qzstrncpy(atmbuf, lastfile, ATMBUFSIZ);
                    cc = (int)std::strlen(atmbuf);
                } else {
                    bleep();
                }
                cmflgs = 0;
                inword = 0;
                return 0;
            case '?':
                if (askflag || qstartactive)
                    break;   // an ordinary character in an answer or a packet
                if (quoting && !incomment) {
                    if (echo)
                        cmdecho('?', 0);
                    if (!takefield(pp, 0, "?Too long"))
                        return CM_FAILED;
                    qmflag = 1;
                    cmflgs = 3;
                    return 3;
                }
                [[fallthrough]];
            case 27:
                if (incomment) {
                    bleep();
                    continue;
                }
                if (!takefield(pp, 0, "?Too long"))
                    return CM_FAILED;
                esflag = 1;
                cmflgs = 2;
                return 2;
            case 16:   // Up
                if (on_recall && cm_recall > 0 && in_recall) {
                    int at = last_recall == 2 ? current - 1 : current;
                    if (at < 0 || !recall[at]) {
                        bleep();   // at the oldest: the position stays where it is
                        continue;
                    }
                    current = at;
                    showrecalled(recall[current]);
                    current--;
                    last_recall = 1;
                    return CM_REPARSE;
                }
                break;
            case 14:   // Down
                if (on_recall && cm_recall > 0 && in_recall) {
                    int next = current + (last_recall == 1 ? 2 : 1);
                    if (next > rlast || next < 0 || !recall[next]) {
                        bleep();
                        continue;
                    }
                    current = next;
                    showrecalled(recall[current]);
                    last_recall = 2;
                    return CM_REPARSE;
                }
                break;
            default:
                break;
            }
        }

        unsigned char u = (unsigned char)c;
        if (u < 32 || u == 127) {
            if (typed) {
                bleep();
            } else {
                bp++;   // kept in the buffered text
            }
            continue;
        }
        linebegin = 0;
        if (echo)
            cmdecho((char)c, 0);
        if (!incomment)
            inword = 1;
        store(c);
    }
}
