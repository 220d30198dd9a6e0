// SCRIPT: a login script of blank-separated expect and send words, expect words with
// "-"-separated alternates, each wait cut off by the alarm.
#include "conn/scripts.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

int exp_alrm = 15;

namespace {

constexpr int SBUFL = 512;        // an expect or send string after its escapes
constexpr int RSEQL = 7;          // the last bytes of an expect string that are compared
constexpr int RTRACEL = 510;      // received text kept for the transaction log
constexpr int FLUSHMAX = 256;     // waiting bytes taken at a time
constexpr int SENDTMO = 15;       // seconds a send may take

char seq_buf[SBUFL + 1];
const char *s_pos = "";           // where the script has got to
int no_cr = 0;                    // no carriage return after this send string
int got_it = 0;
int oseqret = 0;
int piece_delay = 0;              // the send piece ended at a ~d
int scr_echo = 0;
bool is_tn = false;
char rseqe[RSEQL + 1];            // the expected text (its last bytes)
char rseqgot[RSEQL + 1];          // the window of what arrived
int rseql = 0;
std::string rseqtrace;
qzjmpbuf alrmrng = {"alrmrng", 0};

void scrtime(int)
{
    qzlongjmp(&alrmrng, 1);
}

void failrseq(void *) { got_it = 0; }
void failoseq(void *) { oseqret = -1; }

// The next word into seq_buf: 1 when it stopped at a ~d (the rest is the next piece).
int sequenc()
{
    int i = 0;
    no_cr = 0;
    while (*s_pos && *s_pos != '-' && !std::isspace((unsigned char)*s_pos) && i < SBUFL) {
        if (*s_pos != '~') {
            seq_buf[i++] = *s_pos++;
            continue;
        }
        char c = *++s_pos;
        if (!c)
            break;   // a "~" that ends the script stands for nothing
        s_pos++;
        int v = -1;
        switch (c) {
        case '"': v = '"'; break;
        case '\'': v = '\''; break;
        case 'b': v = 8; break;
        case 'c': no_cr = 1; break;
        case 'd':
            seq_buf[i] = '\0';
            no_cr = 1;
            return 1;
        case 'n': v = 10; break;
        case 'q': v = '?'; break;
        case 'r': v = 13; break;
        case 's': v = ' '; break;
        case 't': v = 9; break;
        case 'w': {
            int n = 0, k = 0;
            for (; k < 2 && std::isdigit((unsigned char)*s_pos); k++)
                n = n * 10 + (*s_pos++ - '0');
            exp_alrm = k ? n : 15;
            break;
        }
        case 'x': v = 17; break;
        default:
            if (std::isdigit((unsigned char)c)) {
                v = (c - '0') % 8;
                for (int k = 1; k < 3 && std::isdigit((unsigned char)*s_pos); k++)
                    v = v * 8 + (*s_pos++ - '0') % 8;
            } else {
                v = (unsigned char)c;
            }
        }
        if (v >= 0)
            seq_buf[i++] = (char)v;
    }
    seq_buf[i] = '\0';
    return 0;
}

// A received byte: echoed, logged, traced.
void gotbyte(int c)
{
    if (c == 0)
        return;
    if (scr_echo)
        screchoc(c);
    scrlogc(c);
}

// A byte from the line with Telnet commands handled: the byte, -2 when it was a
// command, or a negative read failure.
int scrinc(int timo)
{
    int c = ttinc(timo);
    if (c == 255 && is_tn) {
        int x = tn_doop(c, duplex, ttinc);
        if (x == 1)
            duplex = 1;
        else if (x == 2)
            duplex = 0;
        return x == 3 ? 255 : -2;
    }
    return c;
}

void dorseq(void *)
{
    int left = 0;
    int have = 0;
    for (;;) {
        if (left <= 0) {
            myflsh();
            left = ttchk();
            if (left > FLUSHMAX)
                left = FLUSHMAX;
        }
        int c = scrinc(0);
        if (c == -2 && ttyfd >= 0)
            continue;
        left--;
        if (c < 0) {
            got_it = 0;
            break;
        }
        c &= 0x7f;
        gotbyte(c);
        if ((int)rseqtrace.size() < RTRACEL)
            rseqtrace += dbchr(c);
        if (rseql > 0) {
            std::memmove(rseqgot, rseqgot + 1, (size_t)(rseql - 1));
            rseqgot[rseql - 1] = (char)c;
            if (have < rseql)
                have++;
            if (have == rseql && !std::memcmp(rseqgot, rseqe, (size_t)rseql)) {
                got_it = 1;
                break;
            }
        }
    }
    myflsh();
}

// Consumes what the connection has already sent, showing and logging it.
void flushi()
{
    if (!seslog && !scr_echo && !is_tn) {
        ttflui();
        return;
    }
    for (;;) {
        int n = ttchk();
        if (n <= 0)
            break;
        if (n > FLUSHMAX)
            n = FLUSHMAX;
        for (int i = 0; i < n; i++) {
            int c = scrinc(1);
            if (c == -2)
                continue;
            if (c < 0) {
                myflsh();
                return;
            }
            gotbyte(c & 0x7f);
        }
        myflsh();
    }
}

void recvseq()
{
    sequenc();
    int l = (int)std::strlen(seq_buf);
    if (l == 0) {
        msleep(2000);
        got_it = 1;
        return;
    }
    const char *tail = seq_buf + (l > RSEQL ? l - RSEQL : 0);
    qzstrncpy(rseqe, tail, sizeof rseqe);
    rseql = (int)std::strlen(rseqe);
    std::memset(rseqgot, 0, sizeof rseqgot);
    rseqtrace.clear();
    got_it = 0;
    dotlog(F110, "expecting sequence", seq_buf, 0);
    // No alarm would mean no limit: ~w0 waits the least the alarm can.
    alrm_execute(&alrmrng, exp_alrm > 0 ? exp_alrm : 1, scrtime, dorseq, failrseq);
    myflsh();
    dotlog(F110, "received sequence: ", rseqtrace.c_str(), 0);
    dotlog(F101, "returning with got-it code", "", got_it);
}

void echolog(const char *s, int n, const char *logtext)
{
    if (scr_echo)
        conxo(n, s);
    if (seslog && logtext)
        logstr(logtext, (int)std::strlen(logtext));
}

void dooseq(void *)
{
    dotlog(F110, "sending sequence ", seq_buf, 0);
    if (!std::strcmp(seq_buf, "EOT")) {
        ttoc((char)dopar(4));
        echolog("<EOT>", 5, duplex ? "<EOT>" : nullptr);
        return;
    }
    if (!std::strcmp(seq_buf, "BREAK") || !std::strcmp(seq_buf, "\\b") ||
        !std::strcmp(seq_buf, "\\B")) {
        ttsndb();
        echolog("<BREAK>", 7, "{BREAK}");
        return;
    }
    int n = (int)std::strlen(seq_buf);
    unsigned char out[SBUFL + 4];
    for (int i = 0; i < n; i++)
        out[i] = (unsigned char)dopar((unsigned char)seq_buf[i]);
    if (n > 0 && ttol(out, n) < 0)
        oseqret = -1;
    if (duplex)
        echolog(seq_buf, n, seq_buf);
    if (no_cr || piece_delay)
        return;
    int k = 0;
    out[k++] = (unsigned char)dopar(13);
    if (is_tn) {
        int nlm = telopt_states[TELOPT_BINARY].me ? tn_b_nlm : tn_nlm;
        if (telopt_states[TELOPT_BINARY].me) {
            if (nlm == 1 || nlm == 2)
                out[k++] = (unsigned char)dopar(nlm == 1 ? 0 : 10);
        } else if (nlm) {
            out[k++] = (unsigned char)dopar(nlm == 2 ? 10 : 0);
        }
    }
    if (ttol(out, k) < 0)
        oseqret = -1;
    if (duplex && seslog)
        logchar('\r');
}

// Sends the next send string, piece by piece: 0, or -1 when a piece timed out.
int outseq()
{
    oseqret = 0;
    for (;;) {
        piece_delay = sequenc();
        alrm_execute(&alrmrng, SENDTMO, scrtime, dooseq, failoseq);
        if (oseqret < 0)
            return -1;
        if (!piece_delay)
            return 0;
        msleep(300);
    }
}

void skipblanks()
{
    while (*s_pos && std::isspace((unsigned char)*s_pos))
        s_pos++;
}

// The script run from s_pos: 1 every pair succeeded.
int runpairs()
{
    for (;;) {
        skipblanks();
        if (!*s_pos) {
            if (scr_echo)
                qzxprintf("Script successful.\n");
            dotlog(F100, "Script successful.", "", 0);
            return 1;
        }
        recvseq();
        while (!got_it) {
            if (*s_pos != '-')
                return 0;
            s_pos++;
            flushi();
            if (outseq() < 0)
                return 0;
            if (*s_pos != '-')
                return 0;
            s_pos++;
            recvseq();
        }
        while (*s_pos && !std::isspace((unsigned char)*s_pos))
            s_pos++;   // the alternates not needed
        skipblanks();
        flushi();
        if (*s_pos && outseq() < 0)
            return 0;
    }
}

}  // namespace

int dologin(const char *cmdstr)
{
    if (!cmdstr)
        cmdstr = "";
    dotlog(F100, "Script Command, 1.0.100, 31 Dec 2026", "", 0);
    if (speed < 0)
        speed = ttgspd();
    int lcl = local;
    if (ttopen(ttname, &lcl, mdmtyp, 0) < 0) {
        std::string msg = std::string("Sorry, can't open ") + ttname;
        qzxperror(msg.c_str());
        return 0;
    }
    scr_echo = !(quiet || backgrd || !secho);
    if (scr_echo && cmdlvl >= 2) {
        if (xcmdsrc == CMD_TF)
            scr_echo = techo;
        else if (xcmdsrc == CMD_MD)
            scr_echo = mecho;
    }
    if (scr_echo) {
        if (network)
            qzxprintf("Executing SCRIPT to host %s.\n", ttname);
        else
            qzxprintf("Executing SCRIPT through %s, speed %ld.\n", ttname, speed);
    }
    std::string shown;
    for (const char *p = cmdstr; *p && shown.size() < SBUFL; p++)
        shown += dbchr((unsigned char)*p);
    dotlog(F110, "SCRIPT string: ", shown.c_str(), 0);
    if (ttvt(speed, flow) < 0) {
        qzxprintf("Sorry, Can't condition communication line\n");
        return 0;
    }
    is_tn = istelnet() != 0;
    // Between the waits a late alarm must not cut into the script's own steps.
    qzhandler saved = qzsignal(SIGALRM, SIG_IGN);
    s_pos = cmdstr;
    int result = 0;
    try {
        flushi();
        result = runpairs();
    } catch (...) {
        qzsignal(SIGALRM, saved);
        s_pos = "";
        throw;
    }
    qzsignal(SIGALRM, saved);
    s_pos = "";
    if (!result) {
        if (scr_echo)
            qzxprintf("Sorry, script failed\n");
        dotlog(F100, "Script failed", "", 0);
    }
    return result;
}
