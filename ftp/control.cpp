// The FTP control connection: opening it (directly or through the HTTP proxy tunnel),
// sending one command line at a time, reading replies with their codes, refusing the
// Telnet options a server asks for, and tearing the session down when the server goes.
#include "ftp/ftp.h"
#include "ftp/http.h"
#include "charset/charsets.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "net/tcp.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/filecmds.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// Commands leave through csocket and their replies come back through ctlbuf by way of mygetc, so
// one session at a time is held in these globals. A negative csocket means there is no control
// connection, and the send and receive routines test for that first. connected is a separate flag:
// ftp_hookup opens the socket without setting it, and ftpcmd clears it for QUIT while the socket
// is still needed to read the answer.
int csocket = -1;
int connected = 0, loggedin = 0, anonymous = 0;
char hostnamebuf[FTPHOSTL] = "";
struct sockaddr_in hisctladdr {}, myctladdr {};
char proxyhost[PROXYHOSTL] = "";
int ftpcode = 0;
char ftp_reply_str[FTPREPLYL] = "";
// Set to 1 when ftpcmd has sent a command and cleared by getreply once a reply whose class is not
// 1 arrives, so it stays set while a final reply is still due.
int cpend = 0;
char pasv[PASVL] = "";
// Entry 0 counts the feature lines accepted from a FEAT reply; the other entries are indexed by
// the SFT_ row numbers.
int sfttab[SFTTABL] = {};
volatile sig_atomic_t havesigint = 0;
int cancelfile = 0, cancelgroup = 0;
int dpyactive = 0;
int printlines = 0;
int ftp_cpl = 1, ftp_dpl = 1;

const char *const featnames[NFEATS] = {"$$$$", "AUTH", "LANG", "MDTM", "MLST", "PBSZ",
                                       "PROT", "REST", "SIZE", "TVFS", "UTF8"};

static char xcmdbuf[FTP_BUFSIZ];
// rfnbuf, rfnptr and rfnlen are the output side of strputc: xlatearg rewinds all three before a
// conversion, and the converted text holds only until the next one.
static char rfnbuf[FTP_BUFSIZ];
static char *rfnptr = rfnbuf;
static int rfnlen = 0;
// Bytes from ctlidx up to ctlend have been received but not yet read. The type is unsigned so that
// byte 255, the Telnet IAC, comes out of mygetc as 255 and cannot be mistaken for its -1.
static unsigned char ctlbuf[FTP_BUFSIZ];   // control input
static int ctlidx = 0, ctlend = 0;
static constexpr int XLATECL = 128;
static char xlabuf[XLATECL + 1];           // reply bytes waiting to form characters
static int xlacnt = 0;
// The read position of strgetc. Whoever starts a conversion points it at a NUL-terminated string
// first, since the conversion routines take a callback without a context argument.
const char *xgnbp = "";
// A value above zero limits how long mygetc waits for input; zero or less makes it wait without
// limit.
int ftpctlwait = 0;

enum { IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251 };


// ---- Byte sources and sinks over strings --------------------------------------------

int strgetc()
{
    if (!xgnbp || !*xgnbp)
        return -1;
    // The cast keeps bytes of 128 and above positive, so that none of them looks like the -1 that
    // marks the end of the string.
    return (unsigned char)*xgnbp++;
}

int strputc(char c)
{
    // One byte is held back for the terminator written below, so the buffer is a valid string
    // after each call. Once it is full the byte is refused with -1, which xlatearg uses to detect
    // an argument that is too long.
    if (rfnlen >= FTP_BUFSIZ - 1)
        return -1;
    *rfnptr++ = c;
    rfnlen++;
    *rfnptr = '\0';
    return 0;
}

const char *strval(const char *a, const char *b)
{
    if (a && *a)
        return a;
    if (b && *b)
        return b;
    return "(none)";
}

// ---- Control input ------------------------------------------------------------------

void ftpctlclose()
{
    if (csocket >= 0)
        close(csocket);
    csocket = -1;
    ctlidx = ctlend = 0;   // what was read from it is no reply of the next one
}

// Tells whether reply bytes are already in ctlbuf. Polling the socket would not reveal them,
// because recv has already taken them out of it.
int ftpctlpending()
{
    return ctlidx < ctlend;
}

// Returns the next control byte, refilling ctlbuf when it is used up. The result is -1 when there
// is no socket, when the wait runs out or fails, on a receive error and when the server closes the
// connection; callers cannot tell these apart.
int mygetc()
{
    if (ctlidx >= ctlend) {
        ctlidx = ctlend = 0;
        if (csocket < 0)
            return -1;
        struct pollfd p {};
        p.fd = csocket;
        p.events = POLLIN;
        if (qzpoll(&p, 1, ftpctlwait > 0 ? ftpctlwait : -1) <= 0)
            return -1;
        ssize_t n;
        do
            n = recv(csocket, ctlbuf, sizeof ctlbuf, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return -1;
        ctlend = (int)n;
    }
    return ctlbuf[ctlidx++];
}

// The result is 1 whether or not the bytes went out. A caller learns that the connection is gone
// from the reply it reads next, where getreply turns the end of input into code 421.
int scommand(const char *line)
{
    std::string s = line ? line : "";
    s += "\r\n";
    if (csocket >= 0)
        (void)ftp_sendall(csocket, s.data(), s.size());
    return 1;
}

// Sends the three-byte answer IAC, verb, option. For instance, an incoming 255 251 3 (WILL, option
// 3) is answered with 255 254 3 (DONT, option 3).
static void telnet_refuse(int verb, int opt)
{
    unsigned char b[3] = {IAC, (unsigned char)verb, (unsigned char)opt};
    debug(F101, verb == DONT ? "FTP refuses WILL/WONT option" : "FTP refuses DO/DONT option",
          "", opt);
    if (csocket >= 0)
        (void)ftp_sendall(csocket, (const char *)b, 3);
}

// ---- Losing the connection, interrupts, the display ----------------------------------

void lostpeer()
{
    // Makes repeated calls harmless, and also means that nothing is torn down while connected is
    // still 0. That is why ftp_hookup closes the socket itself when the greeting fails.
    if (!connected)
        return;
    ftpctlclose();
    dropdata();
    connected = anonymous = loggedin = 0;
    // Both protection levels return to 1, clear, so a level agreed in this session does not carry
    // over to the next one.
    ftp_cpl = ftp_dpl = 1;
    ftplogend();
    if (autolocus)
        setlocus(1, 1);
}

void cmdcancel(int)
{
    std::fflush(stdout);
    secure_getc(0, 1);
    // getreply compares this counter with its value on entry to learn whether an interrupt came
    // during the reply, so it has to grow here and not merely be set.
    cancelfile++;
    cancelgroup++;
    mlsreset();
    trap(SIGINT);
}

// Passes an interrupt on to the handler that was in place before. The default, ignore and error
// values are not functions that can be called, and cmdcancel is excluded because it would count
// the same interrupt a second time.
void ftpchain(qzhandler h)
{
    if (h && h != SIG_DFL && h != SIG_IGN && h != SIG_ERR && h != cmdcancel)
        h(SIGINT);
}

int ftscreen(int object, char code, int64_t number, const char *text)
{
    if (!displa || !fdispla || backgrd || quiet || out2screen)
        return 0;
    // A receive or send clears its activity bits when it ends, but the display's
    // closing calls come after that: without the FTP bit a console that is no line
    // (remote mode) would miss them, and the full-screen window would stay open with
    // its terminal modes.
    int was = what;
    what |= W_FTP;
    // The first call that gets this far opens the display before passing on its own request. From
    // then on dpyactive makes replyvbm return 0, which keeps reply text off the screen unless
    // ftp_deb is set.
    if (!dpyactive) {
        qzscreen(7, 'S', 0, "");
        dpyactive = 1;
    }
    int r = qzscreen(object, code, number, text ? text : "");
    what = was;
    return r;
}

// ---- Translation of reply text -------------------------------------------------------

// Reply text for the screen is gathered a line at a time and shown with its control
// bytes made visible: a server's text must not drive the user's terminal.
static std::string echoline;

static int echoputc(char c)
{
    echoline += c;
    return 0;
}

static void echoshow()
{
    if (echoline.empty())
        return;
    qzxprintf("%s", visible(echoline).c_str());
    echoline.clear();
}

// Puts the bytes waiting in the buffer, translated, on the reply line being shown; what
// is left of an incomplete character at the end waits for its last byte.
static int xladrain(int rcs, int lcs, bool all)
{
    if (xlacnt == 0)
        return 0;
    int keep = 0;
    // Looks back from the end over continuation bytes to the lead byte and compares the length it
    // announces with what is there. With 61 E2 82 in the buffer, back is 1 and the lead E2 needs 3
    // bytes but only 2 are present, so keep is 2 and only the 61 is converted now.
    if (!all && rcs == FC_UTF8) {
        // the bytes of a sequence not yet complete stay for the next call
        int i = xlacnt - 1, back = 0;
        while (i >= 0 && back < 4 && ((unsigned char)xlabuf[i] & 0xc0) == 0x80) {
            i--;
            back++;
        }
        if (i >= 0) {
            unsigned char lead = (unsigned char)xlabuf[i];
            int need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
            if (back + 1 < need)
                keep = back + 1;
        }
    }
    int use = xlacnt - keep;
    // strgetc stops at a NUL, so one is put at the end of the part to convert. That position may
    // hold the first byte of the kept sequence, which is why it is saved and put back before the
    // move.
    char save = xlabuf[use];
    xlabuf[use] = '\0';
    // The conversion routines are shared with other code, so ffc is saved and restored to leave it
    // unchanged by reply text.
    int64_t ffcsave = ffc;
    xgnbp = xlabuf;
    for (;;) {
        int c = xgnbyte(FC_UCS2, rcs, strgetc);
        if (c < 0)
            break;
        xpnbyte(c, TC_UCS2, lcs, echoputc);
    }
    ffc = ffcsave;
    xlabuf[use] = save;
    std::memmove(xlabuf, xlabuf + use, (size_t)keep);
    xlacnt = keep;
    return 0;
}

// Takes one byte of reply text and appends whatever characters it completes to echoline. A nonzero
// reset drops both the waiting bytes and the gathered line, which getreply does at the start so
// that nothing of an earlier reply shows up in this one.
int xlatec(int reset, int c, int rcs, int lcs)
{
    if (reset) {
        xlacnt = 0;
        echoline.clear();
        return 0;
    }
    if (xlacnt >= XLATECL - 1) {
        qzxprintf("?Translation buffer overflow\n");
        xlacnt = 0;
        return -1;
    }
    xlabuf[xlacnt++] = (char)c;
    return xladrain(rcs, lcs, false);
}

// Converts arg from lcs to rcs into rfnbuf: its length, -1 when it did not fit.
static int xlatearg(const char *arg, int lcs, int rcs)
{
    initxlate(lcs, rcs);
    rfnptr = rfnbuf;
    rfnlen = 0;
    rfnbuf[0] = '\0';
    int64_t ffcsave = ffc;
    xgnbp = arg;
    bool full = false;
    for (;;) {
        int c = xgnbyte(FC_UCS2, lcs, strgetc);
        if (c < 0)
            break;
        if (xpnbyte(c, TC_UCS2, rcs, strputc) < 0) {
            // A negative result from the output side counts as too long only if the buffer really
            // is full; otherwise the conversion just ends and the length so far is returned.
            full = rfnlen >= FTP_BUFSIZ - 1;
            break;
        }
    }
    ffc = ffcsave;
    return full ? -1 : rfnlen;
}

// ---- Commands and replies ------------------------------------------------------------

// The verbosity a command or reply runs with.
static int replyvbm(int vbm)
{
    // The order matters: debugging shows replies even under quiet or with the display open, and
    // those two in turn override what the caller asked for. A negative vbm means the caller leaves
    // the choice to ftp_vbm.
    if (ftp_deb)
        return 1;
    if (quiet || dpyactive)
        return 0;
    return vbm < 0 ? ftp_vbm : vbm;
}

// Accepts the bare verb as well as the verb with its argument, because ftpcmd tests cmd alone for
// the debug output and the joined command line for the log. PASSIVE, for example, does not match.
static bool ispass(const char *line)
{
    return line && !strncasecmp(line, "PASS", 4) && (line[4] == ' ' || line[4] == '\0');
}

// Builds the command line, sends it and returns what getreply makes of the answer. The argument
// alone is converted, from lcs to rcs; a negative value for either one turns that off. If the
// command cannot be sent, the result is 0 with ftpcode -1.
int ftpcmd(const char *cmd, const char *arg, int lcs, int rcs, int vbm)
{
    vbm = replyvbm(vbm);
    cancelfile = 0;
    if (!cmd)
        cmd = "";
    if (!arg)
        arg = "";
    if (ftp_deb) {
        if (ispass(cmd) && !anonymous)
            qzxprintf("---> PASS XXXX\n");
        else
            qzxprintf("---> %s %s\n", cmd, arg);
    }
    qzmakmsg(xcmdbuf, sizeof xcmdbuf, cmd, *arg ? " " : "", arg, nullptr);
    if (csocket < 0) {
        errno = ENOTCONN;
        qzxperror("No control connection for command");
        ftpcode = -1;
        return 0;
    }
    havesigint = 0;
    ftpintr k(cmdcancel);
    if (*arg && lcs >= 0 && rcs >= 0 && lcs != rcs && lcs != FC_UCS2 && rcs != FC_UCS2) {
        int n = xlatearg(arg, lcs, rcs);
        // What is left for the argument after the verb, the space and the terminator: for STOR
        // that is FTP_BUFSIZ less 6. Checking it here gives an error message in place of a
        // silently shortened file name.
        int room = FTP_BUFSIZ - 1 - (int)std::strlen(cmd) - 1;
        if (n < 0 || n > room) {
            qzxprintf("?FTP command too long: %s + arg\n", cmd);
            ftpcode = -1;
            return 0;
        }
        qzmakmsg(xcmdbuf, sizeof xcmdbuf, cmd, " ", rfnbuf, nullptr);
    }
    if (deblog) {
        if (ispass(xcmdbuf) && !anonymous)
            debug(F110, "FTP SENT ", "PASS XXXX", 0);
        else
            debug(F110, "FTP SENT ", xcmdbuf, 0);
    }
    int expecteof = 0, fc = 0;
    scommand(xcmdbuf);
    cpend = 1;
    if (!std::strcmp(cmd, "QUIT")) {
        // The server is expected to hang up after QUIT. With connected already 0 and expecteof
        // set, getreply reports the end of input as code 221 and not as a lost connection.
        connected = 0;
        expecteof = 1;
    } else if (!strncmp(xcmdbuf, "AUTH ", 5)) {
        // With fc at 1, a refusal of AUTH is not shown merely for being an error, as it would be
        // for other commands.
        fc = 1;
    } else if (!strcasecmp(cmd, "FEAT")) {
        // With fc at 2, getreply hands the lines to featline. The verbosity 9 marks the reply as
        // silent, since the feature list is wanted for the table and not for the screen.
        fc = 2;
        if (!ftp_deb)
            vbm = 9;
    }
    return getreply(expecteof, lcs, rcs, vbm, fc);
}

static void rtrim(char *s)
{
    size_t n = std::strlen(s);
    while (n > 0 && (unsigned char)s[n - 1] <= ' ')
        s[--n] = '\0';
}

static const struct {
    const char *name;
    int row;
} feattab[] = {{"$$$$", 0}, {"AUTH", SFT_AUTH}, {"LANG", SFT_LANG}, {"MDTM", SFT_MDTM},
               {"MLST", SFT_MLST}, {"PBSZ", SFT_PBSZ}, {"PROT", SFT_PROT}, {"REST", SFT_REST},
               {"SIZE", SFT_SIZE}, {"TVFS", SFT_TVFS}, {"UTF8", SFT_UTF8}};

// One line of a FEAT reply.
static void featline(const char *line)
{
    const char *p = line;
    while (*p && (unsigned char)*p <= ' ')
        p++;
    // The keywords in feattab are four characters long, so four plus the terminator are enough.
    // The character after them must end the word: "SIZE" followed by a carriage return matches,
    // while "SIZES" is turned away.
    char kw[5];
    int n = 0;
    while (n < 4 && (unsigned char)p[n] > ' ') {
        kw[n] = p[n];
        n++;
    }
    kw[n] = '\0';
    char after = p[n];
    if (n == 0 || !(after == '\0' || after == ' ' || after == '\r' || after == '\n'))
        return;
    for (auto &f : feattab) {
        // row 0 holds the table's place and is no feature a server can offer
        if (f.row == 0 || strcasecmp(f.name, kw))
            continue;
        // A switch of zero or more overrides the server: 0 records the feature as absent although
        // it was offered, and a positive value is stored as it is. While it is negative, or where
        // a feature has no switch, the server's offer decides.
        int sw = -1;
        switch (f.row) {
        case SFT_AUTH: sw = ftp_aut; break;
        case SFT_MDTM: sw = mdtmok; break;
        case SFT_MLST: sw = mlstok; break;
        case SFT_SIZE: sw = sizeok; break;
        default: break;
        }
        if (sw >= 0) {
            sfttab[f.row] = sw;
            if (sw)
                sfttab[0]++;
        } else {
            sfttab[f.row]++;
            sfttab[0]++;
        }
        return;
    }
}

// Reads lines until one completes the reply, leaving its code in ftpcode and its text in
// ftp_reply_str. The result is the first digit of the last line, so 230 gives 2. An expected end
// of input gives 0 with ftpcode 221, and an unexpected one gives 4 with ftpcode 421.
int getreply(int expecteof, int lcs, int rcs, int vbm, int fc)
{
    bool xlate = lcs >= 0 && rcs >= 0 && lcs != rcs;
    echoline.clear();
    if (xlate) {
        initxlate(rcs, lcs);
        xlatec(1, 0, rcs, lcs);
    }
    bool silent = false;
    if (vbm == 9) {
        silent = true;
        vbm = 0;
    } else if (quiet) {
        silent = true;
    }
    vbm = replyvbm(vbm);

    havesigint = 0;
    // A caller may enter with cancelfile already above zero, so only a rise over this value counts
    // as an interrupt of this reply.
    int cancel0 = cancelfile;
    ftpintr k(cmdcancel);
    bool shows = (!dpyactive || ftp_deb) && ftp_cmdlin <= 1 && !silent;
    int pasvn = 0;
    bool capturing = false, captured = false;
    int originalcode = 0, continuation = 0, nlines = 0;
    int n = 0;   // the class character of the line
    for (;;) {
        int dig = 0, pos = 0, rlen = 0;
        ftpcode = 0;
        n = 0;
        ftp_reply_str[0] = '\0';
        for (;;) {
            int c = mygetc();
            if (c == IAC) {
                int verb = mygetc();
                if (verb == WILL || verb == WONT || verb == DO || verb == DONT) {
                    int opt = mygetc();
                    if (opt >= 0)
                        telnet_refuse(verb == WILL || verb == WONT ? DONT : WONT, opt);
                    // Telnet sequences are taken out before pos is advanced, so one arriving at
                    // the start of a line does not shift the columns in which the reply code is
                    // looked for.
                    c = opt < 0 ? -1 : 0;
                } else {
                    c = verb < 0 ? -1 : 0;
                }
                if (c == 0)
                    continue;
            }
            if (c < 0) {
                if (expecteof) {
                    k.restore();
                    ftpcode = 221;
                    return 0;
                }
                lostpeer();
                echoshow();
                if (!silent) {
                    if (ftp_deb)
                        qzxprintf("421 ");
                    qzxprintf("Service not available, connection closed by server\n");
                    std::fflush(stdout);
                }
                ftpcode = 421;
                return 4;
            }
            if (c == '\n')
                break;
            pos++;
            if (pos == 1)
                n = c;
            bool digit = c >= '0' && c <= '9';
            // Without debugging, the code and its separator are left out: "331 Password required"
            // shows from column 5. A line that does not begin with a digit, such as an indented
            // line within a longer reply, is shown from its first column. When vbm is 0, only
            // lines of class 5 get through, and not those for AUTH.
            if (shows && c != '\r' &&
                (ftp_deb || ((vbm || (fc != 1 && n == '5')) && (pos > 4 || (!digit && dig == 0))))) {
                if (xlate)
                    xlatec(0, c, rcs, lcs);
                else
                    echoline += (char)c;
            }
            if (pos <= 3 && digit) {
                ftpcode = ftpcode * 10 + (c - '0');
                dig++;
            }
            if (capturing) {
                if (c == '\r' || c == ')') {
                    capturing = false;
                    captured = true;
                    pasv[pasvn] = '\0';
                } else if (pasvn < PASVL - 1) {
                    pasv[pasvn++] = (char)c;
                    pasv[pasvn] = '\0';
                }
            } else if (!captured && ftpcode == 227 && pos > 4 && digit) {
                capturing = true;
                pasvn = 0;
                pasv[pasvn++] = (char)c;
                pasv[pasvn] = '\0';
            }
            if (pos == 4 && c == '-' && n != '6') {
                // Inside a longer reply, a further line with a hyphen after its code must not
                // count as the last one. Clearing ftpcode makes it differ from originalcode in the
                // test at the end of the loop.
                if (continuation > 0)
                    ftpcode = 0;
                continuation++;
            }
            if (rlen < FTPREPLYL - 1) {
                ftp_reply_str[rlen++] = (char)c;
                ftp_reply_str[rlen] = '\0';
            }
        }
        if (capturing) {
            capturing = false;
            captured = true;
        }
        // The line is complete, so bytes held back as an unfinished character are converted now;
        // otherwise they would run into the next line.
        if (xlate)
            xladrain(rcs, lcs, true);
        echoshow();
        if (deblog || (printlines && !(ftpcode >= 631 && ftpcode <= 633))) {
            rtrim(ftp_reply_str);
            if (printlines && !ftp_deb && !silent) {
                const char *t = dig == 3 ? (rlen >= 4 ? ftp_reply_str + 4 : "") : ftp_reply_str;
                if (xlate) {
                    for (const char *q = t; *q; q++)
                        if (xlatec(0, (unsigned char)*q, rcs, lcs) < 0)
                            return -1;
                    xladrain(rcs, lcs, true);
                    echoshow();
                    qzxprintf("\n");
                } else {
                    qzxprintf("%s\n", visible(t).c_str());
                }
            }
            debug(F110, "FTP RCVD ", ftp_reply_str, 0);
        }
        if (fc == 2) {
            if (nlines == 0) {
                // The table is emptied only when the first line reports success, so a refused FEAT
                // leaves the earlier entries alone. That first line is the status and carries no
                // feature; featline sees the ones after it.
                if (n == '2')
                    std::memset(sfttab, 0, sizeof sfttab);
            } else {
                featline(ftp_reply_str);
            }
        }
        // Apart from 631 to 633, a reply of class 6 is reported as unknown and then handled as
        // class 5, so the caller sees a failure.
        if (n == '6' && ftpcode && !(ftpcode >= 631 && ftpcode <= 633)) {
            if (!silent)
                qzxprintf("Unknown reply: %d %s\n", ftpcode, "");
            n = '5';
        }
        if (shows && (ftp_deb || vbm || (fc != 1 && (n == '4' || n == '5')))) {
            qzxprintf("\n");
            std::fflush(stdout);
        }
        nlines++;
        // For "220-Hello", "more text", "220 Ready", the first line sets originalcode to 220 and
        // goes on, the second has code 0 and goes on, and the third matches 220 and ends the
        // reply. A single-line reply never sets continuation and ends at once.
        if (continuation && ftpcode != originalcode) {
            if (originalcode == 0)
                originalcode = ftpcode;
            continue;
        }
        break;
    }
    // A reply of class 1, such as 150 before a transfer, is followed by another for the same
    // command, so the command stays pending.
    if (n != '1')
        cpend = 0;
    // The earlier handler is put back before the interrupt is passed to it, so a further interrupt
    // while it runs no longer lands in cmdcancel.
    qzhandler prev = k.prev;
    k.restore();
    if (ftpcode == 421 || originalcode == 421)
        lostpeer();
    if (cancelfile > cancel0)
        ftpchain(prev);
    rtrim(ftp_reply_str);
    return n ? n - '0' : 0;
}

// ---- Opening the control connection -------------------------------------------------

// The port of a proxy service: the TCP service of that name, else its decimal value.
static int proxyport(const char *svc)
{
    // getservbyname gives the port in network byte order, hence ntohs. A number has to fill the
    // whole string and lie in 1 to 65535: "8080" is accepted, while "80x", "70000" and an empty
    // string give -1.
    if (struct servent *se = getservbyname(svc, "tcp"))
        return ntohs((uint16_t)se->s_port);
    char *e = nullptr;
    long v = std::strtol(svc, &e, 10);
    return (e && *e == '\0' && v > 0 && v < 65536) ? (int)v : -1;
}

// The proxy host and port of SET TCP HTTP-PROXY: 0, or -1 when the port is unknown.
int ftp_proxyaddrs(const char *proxy, char *name, int namelen, int *port)
{
    const char *colon = std::strchr(proxy, ':');
    int len = colon ? (int)(colon - proxy) : (int)std::strlen(proxy);
    // For "gate:3128", len is 4 and the limit passed is 5, room for the name and its terminator,
    // but never more than the caller's buffer. With no colon, or nothing after it, the port is
    // that of the http service.
    qzstrncpy(name, proxy, len + 1 < namelen ? len + 1 : namelen);
    *port = proxyport(colon && colon[1] ? colon + 1 : "http");
    return *port > 0 ? 0 : -1;
}

// The IPv4 addresses of name (dotted or resolved), its canonical name into canon: the
// count found, 0 when the name is unknown.
int ftp_resolve(const char *name, std::vector<struct in_addr> &addrs, char *canon, int clen)
{
    struct in_addr a {};
    addrs.clear();
    if (inet_aton(name, &a)) {
        addrs.push_back(a);
        qzstrncpy(canon, name, clen);
        return 1;
    }
    struct addrinfo hints {}, *ai = nullptr;
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    if (getaddrinfo(name, nullptr, &hints, &ai) != 0 || !ai)
        return 0;
    // Only the first entry of the list carries the canonical name. It has to be copied before
    // freeaddrinfo releases the list.
    qzstrncpy(canon, ai->ai_canonname && *ai->ai_canonname ? ai->ai_canonname : name, clen);
    for (struct addrinfo *p = ai; p; p = p->ai_next)
        addrs.push_back(((struct sockaddr_in *)p->ai_addr)->sin_addr);
    freeaddrinfo(ai);
    return (int)addrs.size();
}

// A new socket connected to the first of addrs that answers: the socket, or -1 after
// the messages.
int ftp_connect_addrs(const std::vector<struct in_addr> &addrs, int port,
                      struct sockaddr_in *out)
{
    for (size_t i = 0; i < addrs.size(); i++) {
        // Each address gets a new socket, because one whose connect has failed cannot be relied on
        // for another attempt.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) {
            qzxperror("ftp: socket");
            return -1;
        }
        struct sockaddr_in sa {};
        sa.sin_family = AF_INET;
        sa.sin_port = htons((uint16_t)port);
        sa.sin_addr = addrs[i];
        if (tcpconnect(s, &sa) == 0) {
            *out = sa;
            return s;
        }
        // close may change errno, and the messages below are meant to report why the connect
        // failed.
        int e = errno;
        close(s);
        errno = e;
        if (i + 1 < addrs.size()) {
            char a[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &addrs[i], a, sizeof a);
            char msg[128];
            snprintf(msg, sizeof msg, "ftp: connect to address %s", a);
            qzxperror(msg);
            inet_ntop(AF_INET, &addrs[i + 1], a, sizeof a);
            qzxprintf("Trying %s...\n", a);
        } else {
            qzxperror("ftp: connect");
        }
    }
    return -1;
}

void ftp_wipe(char *p, size_t n)
{
    // Writing through a volatile pointer keeps the compiler from dropping the stores to a buffer
    // that is not read again.
    volatile char *v = p;
    for (size_t i = 0; i < n; i++)
        v[i] = 0;
}

// Asks for proxy credentials after a 401 or 407: 1 when a user name was given.
int ftp_proxyauth(char *user, char *pass, int len)
{
    // Both strings start out empty, so a prompt that is cancelled or left blank is seen below as
    // no user name.
    user[0] = pass[0] = '\0';
    uqitem items[2] = {{user, len, "Proxy Userid: ", nullptr, 1},
                       {pass, len, "Proxy Passphrase: ", nullptr, 2}};
    int r = uq_mtxt("Proxy Server Authentication Required\n", 0, 2, items);
    return r > 0 && user[0] ? 1 : 0;
}

// Opens the connection and reads the greeting. The result is ftp_host on success, or a null
// pointer with csocket at -1 or ftpcode at -1 after a failure. With a proxy, the TCP connection
// and hisctladdr belong to the proxy, and http_connect then asks it for a tunnel to the host and
// port in proxyhost.
const char *ftp_hookup(const char *host, int port)
{
    ftpkeep tk(debtim, 1);
    char given[FTPUSERHOSTL];
    qzstrncpy(given, host ? host : "", sizeof given);
    char name[FTPHOSTL];
    int hport = port;
    bool proxied = tcp_http_proxy && *tcp_http_proxy;
    if (proxied) {
        snprintf(proxyhost, sizeof proxyhost, "%s:%d", given, port);
        if (ftp_proxyaddrs(tcp_http_proxy, name, sizeof name, &hport) < 0) {
            qzxprintf("ftp: %s: Unknown host\n", tcp_http_proxy);
            ftpcode = -1;
            return nullptr;
        }
    } else {
        qzstrncpy(name, given, sizeof name);
    }
    std::vector<struct in_addr> addrs;
    if (!ftp_resolve(name, addrs, hostnamebuf, sizeof hostnamebuf)) {
        qzxprintf("ftp: %s: Unknown host\n", proxied ? name : given);
        ftpcode = -1;
        csocket = -1;
        return nullptr;
    }
    int s = ftp_connect_addrs(addrs, hport, &hisctladdr);
    if (s < 0) {
        ftpcode = -1;
        csocket = -1;
        return nullptr;
    }
    socklen_t len = sizeof myctladdr;
    if (getsockname(s, (struct sockaddr *)&myctladdr, &len) < 0) {
        qzxperror("ftp: getsockname");
        close(s);
        ftpcode = -1;
        csocket = -1;
        return nullptr;
    }
    if (proxied) {
        const char *agent = tcp_http_proxy_agent && *tcp_http_proxy_agent ? tcp_http_proxy_agent
                                                                          : "C-Quenzo";
        if (http_connect(s, agent, nullptr, tcp_http_proxy_user, tcp_http_proxy_pwd, 0,
                         proxyhost) < 0) {
            close(s);
            ftpcode = -1;
            csocket = -1;
            if (tcp_http_proxy_errno == 401 || tcp_http_proxy_errno == 407) {
                char user[257], pass[257];
                if (!ftp_proxyauth(user, pass, 257)) {
                    ftp_wipe(pass, sizeof pass);
                    return nullptr;
                }
                char *su = tcp_http_proxy_user, *sp = tcp_http_proxy_pwd;
                // The globals point at these local arrays only while the second attempt runs. They
                // have to be set back before returning, when the arrays cease to exist. A further
                // 401 or 407 in the nested call prompts again.
                tcp_http_proxy_user = user;
                tcp_http_proxy_pwd = pass;
                const char *r = ftp_hookup(given, port);
                ftp_wipe(pass, sizeof pass);
                tcp_http_proxy_user = su;
                tcp_http_proxy_pwd = sp;
                return r;
            }
            errno = ECONNREFUSED;
            qzxperror("ftp: connect");
            return nullptr;
        }
        // ftp_resolve had put the proxy's name here; the server behind the tunnel is the one to be
        // remembered in ftp_host.
        qzstrncpy(hostnamebuf, proxyhost, sizeof hostnamebuf);
    }
    csocket = s;
    // Input left from an earlier connection would otherwise be read as the greeting of this one.
    ctlidx = ctlend = 0;
    if (!quiet)
        qzxprintf("Connected to %s.\n", given);
    int x = getreply(0, ftp_csl, ftp_csr, ftp_vbm, 0);
    // Classes 1 and 2 are accepted as a greeting. After anything else the socket is closed, and
    // ftpcode is made negative to mark a failed open and not a server reply.
    if (x > 0 && x < 3) {
        int on = 1;
        // Keeps bytes sent as urgent data in the normal stream, where mygetc reads them in order.
        // A failure here is reported but does not end the session.
        if (setsockopt(s, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on) < 0)
            qzxperror("ftp: setsockopt");
        makestr(&ftp_host, hostnamebuf);
        return ftp_host;
    }
    ftpctlclose();
    if (ftpcode >= 0)
        ftpcode = -1;
    return nullptr;
}

// ---- State queries ------------------------------------------------------------------

int ftpisconnected() { return connected; }
int ftpisopen() { return connected; }
int ftpisloggedin() { return connected ? loggedin : 0; }
// Level 1 is clear, so any other data protection level counts as secure; the control channel's
// level in ftp_cpl is not considered.
int ftpissecure() { return ftp_dpl != 1; }
const char *ftp_authtype() { return "NULL"; }

static const char *plevel(int x)
{
    switch (x) {
    case 1: return "clear";
    case 2: return "safe";
    case 3: return "private";
    case 4: return "confidential";
    default: return "(error)";
    }
}
const char *ftp_cpl_mode() { return plevel(ftp_cpl); }
const char *ftp_dpl_mode() { return plevel(ftp_dpl); }
