// INPUT, MINPUT and REINPUT: waiting for text from the connection (the console in remote
// mode) into the circular INPUT buffer, and searching that buffer again; the echo and
// session-log buffers INPUT and SCRIPT share.
#include "conn/scripts.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"

#include <chrono>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <string>

int i_active = 0;
int instatus = -1;   // no INPUT yet
int m_found = 0;
int incount = 0;
int inetime = 0;
int inwait = 0;
int inchar = -1;
char *inpmatch = nullptr;

// Settings.
int indef = 1, inecho = 1, insilence = 0, inautodl = 0, inintr = 1;
double inscale = 1.0;
char *inpscale = nullptr;

namespace {

constexpr int MATCHKEEP = MATCHBUFSIZ - 2;   // bytes of matchbuf in use at most
constexpr int BURSTMAX = 1024;
constexpr int ECHOBUFL = 1024;
constexpr int TELOPT_ECHO = 1;

char *matchbuf = nullptr;   // what this INPUT received, NUL-terminated
int matchlen = 0;
int matchindex = 0;         // where the matched text begins

char conbuf[ECHOBUFL];
int conbn = 0;
char sesbuf[ECHOBUFL];
int sesbn = 0;

using qzclock = std::chrono::steady_clock;

long msince(qzclock::time_point t)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(qzclock::now() - t).count();
}

void matchreset()
{
    if (!matchbuf)
        matchbuf = static_cast<char *>(std::calloc(MATCHBUFSIZ, 1));
    matchlen = matchindex = 0;
    if (matchbuf)
        matchbuf[0] = '\0';
}

// Appends a byte; when full the older half goes, so that patterns still see the
// latest text.
void matchadd(int c)
{
    if (!matchbuf)
        return;
    if (matchlen >= MATCHKEEP) {
        int keep = MATCHKEEP / 2;
        std::memmove(matchbuf, matchbuf + matchlen - keep, (size_t)keep);
        matchlen = keep;
    }
    matchbuf[matchlen++] = (char)c;
    matchbuf[matchlen] = '\0';
}

void setmatch(const char *s)
{
    makestr(&inpmatch, s ? s : "");
}

bool apcrunning()
{
    for (int i = 0; i <= maclvl && i < MACLEVEL; i++)
        if (m_arg[i][0] && !std::strcmp(m_arg[i][0], "_apc_commands"))
            return true;
    return false;
}

// A command the host sent or autodownload queued runs now, as a macro of its own.
void runapc()
{
    if (!(apcactive == 2 || (apcactive == 1 && apcstatus)))
        return;
    if (!apcrunning() && apcbuf && *apcbuf) {
        std::string cmds = apcbuf;
        domac("_apc_commands", cmds.c_str(), CF_APC);
        delmac("_apc_commands", 1);
    }
    apcactive = 0;
}

// A key waiting at the console ends the INPUT: it is kept, the rest dropped.
bool keyhit()
{
    if (!inintr || conchk() <= 0)
        return false;
    int c = coninc(1);
    kbchar = c > 0 ? c : 0;
    while (conchk() > 0)
        if (coninc(1) < 0)
            break;
    return true;
}

const char *onto() { return network ? "to" : "on"; }

// A byte from the line within ms milliseconds (at most one second): as ttinc, so -1
// when none came. Waiting here, not in ttinc, keeps a time limit to the millisecond,
// and a key that may interrupt the INPUT ends the wait at once.
int linebyte(long ms)
{
    if (ms > 1000)
        ms = 1000;
    if (ttchk() <= 0 && ttyfd >= 0) {
        struct pollfd p[2] = {{ttpipe ? fdin : ttyfd, POLLIN, 0}, {0, POLLIN, 0}};
        int n = inintr && !backgrd && isatty(0) ? 2 : 1;
        if (qzpoll(p, n, ms > 0 ? (int)ms : 0) <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
            return -1;
    }
    return ttinc(1);
}

}  // namespace

int istelnet()
{
    if (local)
        return netconn && !ttpipe && !ttpty && nettype == 1 && (ttnproto == 1 || ttnproto == 7);
    return sstelnet != 0;
}

// The next match position of plain string s, pos bytes of it matched, after byte c.
static int strmatch(const std::string &s, int pos, int c)
{
    int n = (int)s.size();
    if (pos < n && (unsigned char)s[pos] == c)
        return pos + 1;
    // The longest prefix of s that ends the text received: s[0..pos) then c.
    for (int k = pos < n ? pos : n - 1; k > 0; k--) {
        if ((unsigned char)s[k - 1] != c)
            continue;
        if (std::memcmp(s.data(), s.data() + pos - k + 1, (size_t)(k - 1)) == 0)
            return k;
    }
    return 0;
}

// Where pattern first matches in text, -1 nowhere.
static int patmatch(const char *pattern, const char *text)
{
    int r = qzmatch(pattern, text, inpcas[cmdlvl], QZM_SEARCH);
    return r > 0 ? r - 1 : -1;
}

static void foldcase(std::string &s)
{
    for (char &ch : s)
        ch = (char)std::tolower((unsigned char)ch);
}

void screchoc(int c)
{
    if (conbn >= ECHOBUFL)
        myflsh();
    conbuf[conbn++] = (char)c;
}

void scrlogc(int c)
{
    if (!seslog)
        return;
    if (sesbn >= ECHOBUFL)
        myflsh();
    sesbuf[sesbn++] = (char)c;
}

void myflsh()
{
    if (conbn > 0) {
        if (debses) {
            for (int i = 0; i < conbn; i++)
                conol(dbchr((unsigned char)conbuf[i]));
        } else {
            conxo(conbn, conbuf);
        }
        conbn = 0;
        std::fflush(stdout);
    }
    if (sesbn > 0) {
        logstr(sesbuf, sesbn);
        sesbn = 0;
    }
}

int doinput(int timo, char *ms[], int mp[], int flags, int count)
{
    setmatch("");
    matchreset();
    int nowrap = (flags & INPSW_NOW) != 0;
    bool nomatch = (flags & INPSW_NOM) != 0;
    bool havebuf = inpbuf && inbufsize > 0;
    if (havebuf && ((flags & INPSW_CLR) || (nowrap && instatus == 6))) {
        myflsh();
        std::memset(inpbuf, 0, (size_t)inbufsize);
        inpbp = inpbuf;
    }
    if (havebuf && (inpbp < inpbuf || inpbp >= inpbuf + inbufsize))
        inpbp = inpbuf;
    bool is_tn = istelnet();
    instatus = 3;
    inwait = timo;
    int burst;
    if (local) {
        burst = ttchk();
        if (burst < 0) {
            if (!quiet) {
                if ((network && !istncomport()) || !carrier)
                    qzxprintf("?Connection %s %s is not open.\n", onto(), ttname);
                else
                    qzxprintf("?Carrier detect failure on %s.\n", ttname);
            }
            instatus = 4;
            return 0;
        }
        if (ttvt(speed, flow) < 0) {
            qzxprintf("?INPUT initialization error\n");
            instatus = 4;
            return 0;
        }
    } else {
        burst = conchk();
    }
    bool anychar = (!ms || !ms[0] || !*ms[0]) && count < 2 && !nomatch;
    // A time limit of 0 looks only at what has arrived; a negative one never ends.
    if (timo == 0 && !anychar && burst <= 0)
        return 0;
    if (is_tn) {
        telopt_state &q = telopt_states[TELOPT_QUENZO];
        if (q.u && q.sb.xfer.u_start)
            iqs_wait(3, 0);
        if (inautodl && q.me && !q.sb.xfer.me_start)
            tn_siqs(0);
    }

    // The strings, folded when case is ignored, and how far each is matched.
    instatus = 1;
    int nstr = 0;
    std::string strs[MINPMAX];
    int mi[MINPMAX] = {};
    bool ispat[MINPMAX] = {};
    if (!anychar && ms)
        for (; nstr < MINPMAX && ms[nstr]; nstr++) {
            strs[nstr] = ms[nstr];
            ispat[nstr] = mp && mp[nstr];
            if (!inpcas[cmdlvl] && !ispat[nstr])
                foldcase(strs[nstr]);
        }
    inetime = -1;
    m_found = 0;
    incount = 0;
    if (burst > BURSTMAX)
        burst = BURSTMAX;
    int left = count;     // bytes still wanted with /COUNT
    const std::string *matched = nullptr;   // the plain string that matched
    int result = 0;       // 1 once the INPUT succeeded
    bool done = false;
    bool prevcr = false;  // the last byte from the Telnet peer was CR
    auto t0 = qzclock::now();
    auto tlast = t0;

    while (!done) {
        runapc();
        if (timo == 0 && burst <= 0) {
            instatus = 1;
            break;
        }
        int c;
        if (local) {
            c = linebyte(timo > 0 ? timo * 1000L - msince(t0) : 1000);
            if (c < -1) {
                instatus = 4;
                if (c != -2) {
                    // The peer went away: the connection ends here.
                    dologend();
                    qzxprintf("Connection closed.\n");
                    ttclos(0);
                }
                myflsh();
                inetime = (int)msince(t0);
                return 0;
            }
        } else {
            c = coninc(1);
            if (c == -2) {
                c = -1;
            } else if (c < 0) {
                instatus = 4;
                myflsh();
                inetime = (int)msince(t0);
                return 0;
            }
        }
        if (c < 0) {
            burst = 0;
        } else {
            if (burst > 0)
                burst--;
            bool keep = true;
            if (is_tn) {
                bool wascr = prevcr;
                prevcr = c == 13;
                if (c == 255) {
                    myflsh();
                    burst = 0;
                    int tx = tn_doop(c, duplex, ttinc);
                    keep = false;
                    switch (tx) {
                    case 1: duplex = 1; break;
                    case 2: duplex = 0; break;
                    case 3:
                    case 7: keep = true; break;
                    case 4:
                        if (telopt_states[TELOPT_QUENZO].sb.xfer.u_start && std::strcmp(ttname, "*")) {
                            instatus = 5;
                            qzxprintf(" Internet Quenzo Service in SERVER mode.\n Please use REMOTE "
                                      "commands.\n");
                            keep = true;
                        }
                        break;
                    default: break;
                    }
                } else if (c == 0 && wascr && !telopt_states[TELOPT_BINARY].u) {
                    keep = false;
                }
                if (keep && telopt_states[TELOPT_ECHO].me && tn_rem_echo)
                    ttoc((char)c);
            }
            if (keep) {
                if (inautodl)
                    autodown(c);
                c &= parity ? 0x7f : cmask;
                inchar = c;
                tlast = qzclock::now();
                if (c == 0) {
                    if (anychar) {
                        incount = 1;
                        result = 1;
                        done = true;
                    }
                } else {
                    bool full = false;
                    if (havebuf) {
                        *inpbp++ = (char)c;
                        if (inpbp >= inpbuf + inbufsize) {
                            inpbp = inpbuf;
                            full = true;
                        }
                    }
                    incount++;
                    matchadd(c);
                    if (inecho)
                        screchoc(c);
                    scrlogc(c);
                    if (anychar) {
                        result = 1;
                        done = true;
                    } else if (count > 0 && --left <= 0) {
                        incount = count;
                        result = 1;
                        done = true;
                    } else if (!nomatch) {
                        int fc = inpcas[cmdlvl] ? c : std::tolower(c);
                        for (int i = 0; i < nstr; i++) {
                            if (ispat[i]) {
                                int at = patmatch(strs[i].c_str(), matchbuf ? matchbuf : "");
                                if (at < 0)
                                    continue;
                                matchindex = at;
                            } else {
                                mi[i] = strmatch(strs[i], mi[i], fc);
                                if (mi[i] < (int)strs[i].size())
                                    continue;
                                // the string as matched: folded when case is ignored
                                if (matchbuf) {
                                    qzstrncpy(matchbuf, strs[i].c_str(), MATCHBUFSIZ);
                                    matchlen = (int)std::strlen(matchbuf);
                                }
                                matchindex = 0;
                                // whole, also when it is longer than matchbuf holds
                                matched = &strs[i];
                            }
                            m_found = i + 1;
                            result = 1;
                            done = true;
                            break;
                        }
                    }
                    if (!done && full && nowrap) {
                        instatus = 6;
                        done = true;
                    }
                }
            }
        }
        if (done || burst > 0)
            continue;
        myflsh();
        if (local) {
            burst = ttchk();
            if (burst < 0) {
                instatus = 4;
                if ((network && !istncomport()) || !carrier) {
                    qzxprintf("Fatal error - disconnected.\n");
                    ttclos(0);
                }
                inetime = (int)msince(t0);
                return 0;
            }
            if (keyhit()) {
                instatus = 2;
                break;
            }
        } else {
            burst = conchk();
        }
        if (burst > BURSTMAX)
            burst = BURSTMAX;
        if (timo > 0 && msince(t0) >= timo * 1000L)
            break;
        if (insilence > 0 && msince(tlast) >= insilence * 1000L)
            break;
    }
    myflsh();
    inetime = (int)msince(t0);
    debug(F101, "doinput instatus", "", instatus);
    if (nowrap && instatus == 6)
        return 0;
    if (nomatch) {
        setmatch(matchbuf);
        return 1;
    }
    if (result < 1)
        return 0;
    instatus = 0;
    setmatch(matched ? matched->c_str() : matchbuf ? matchbuf + matchindex : "");
    return 1;
}

int doreinp(int, const char *s, int pat)
{
    if (!s)
        s = "";
    setmatch("");
    matchreset();
    if (!inpbuf || inbufsize <= 0 || (int)std::strlen(s) > inbufsize)
        return 0;
    std::string want = s;
    if (!inpcas[cmdlvl] && !pat)
        foldcase(want);
    if (inpbp < inpbuf || inpbp >= inpbuf + inbufsize)
        inpbp = inpbuf;
    // From the oldest byte: the one at the write position unless that part is unused.
    char *p = *inpbp ? inpbp : inpbuf;
    std::string scan;
    int pos = 0;
    do {
        int c = (unsigned char)*p;
        if (!c)
            break;
        scan += (char)c;
        if (pat) {
            int at = patmatch(s, scan.c_str());
            if (at >= 0) {
                setmatch(scan.c_str() + at);
                return 1;
            }
        } else {
            pos = strmatch(want, pos, inpcas[cmdlvl] ? c : std::tolower(c));
            if (pos >= (int)want.size()) {
                if (matchbuf)
                    qzstrncpy(matchbuf, want.c_str(), MATCHBUFSIZ);
                setmatch(want.c_str());
                return 1;
            }
        }
        if (++p >= inpbuf + inbufsize)
            p = inpbuf;
    } while (p != inpbp);
    if (pat)
        setmatch(scan.c_str());
    return 0;
}
