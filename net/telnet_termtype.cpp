// The short Telnet subnegotiations: terminal type, window size, location and X display,
// and the general sender of a short subnegotiation. Received texts are bounded by their
// buffers whatever the peer sends.
#include "net/telnet.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "xfercmd/display.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <termcap.h>

char *tn_term = nullptr;

static bool telnet_line() { return ttnet == 1 && ttnproto == 1; }

// Writes a whole message: 1, or -1 on a short write.
static int sendall(const unsigned char *buf, int n) { return ttol(buf, n) < n ? -1 : 1; }

int tn_ssbopt(int opt, int type, const unsigned char *data, int len)
{
    if (!telnet_line())
        return 0;
    if (!telopt_known(opt))
        return -1;
    if (!data)
        len = 0;
    if (len >= 251) {
        debug(F101, "Unable to Send TELNET SB - data too long", "len", len);
        return -1;
    }
    unsigned char buf[260];
    buf[0] = TN_IAC;
    buf[1] = TN_SB;
    buf[2] = (unsigned char)opt;
    buf[3] = (unsigned char)type;
    if (len > 0)
        std::memcpy(buf + 4, data, (size_t)len);
    buf[4 + len] = TN_IAC;
    buf[5 + len] = TN_SE;
    if (tn_tracing()) {
        int l;
        if (opt == 46 && type == 1) {
            l = std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB %s FOLLOWS IAC SE",
                              telopt_name(opt));
        } else if (opt == 24 && type == 1) {
            l = std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB TERMINAL-TYPE SEND IAC SE");
        } else if (opt == 24 && type == 0) {
            l = std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB TERMINAL-TYPE IS %.*s IAC SE",
                              len, (const char *)data);
        } else if (opt == 39) {
            static const char *const t[] = {"IS", "SEND", "INFO"};
            l = std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB NEW-ENVIRONMENT %s",
                              type >= 0 && type <= 2 ? t[type] : "UNKNOWN");
            for (int i = 0; i < len && l > 0 && l < (int)sizeof tn_msg_out - 8; i++) {
                const char *w = nullptr;
                char one[8];
                switch (data[i]) {
                case 0: w = " VAR "; break;
                case 1: w = " VALUE "; break;
                case 2:
                    std::snprintf(one, sizeof one, " ESC %02X", i + 1 < len ? data[++i] : 0);
                    w = one;
                    break;
                case 3: w = " USERVAR "; break;
                case 255: w = " IAC "; break;
                default: one[0] = (char)data[i]; one[1] = '\0'; w = one;
                }
                l += std::snprintf(tn_msg_out + l, sizeof tn_msg_out - (size_t)l, "%s", w);
            }
            if (l > 0 && l < (int)sizeof tn_msg_out)
                std::snprintf(tn_msg_out + l, sizeof tn_msg_out - (size_t)l, " IAC SE");
        } else {
            l = std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB %s %02X %.*s IAC SE",
                              telopt_name(opt), type & 0xff, len, (const char *)data);
        }
        (void)l;
        tn_trace(tn_msg_out, opt);
    }
    return sendall(buf, len + 6);
}

static void trace4(const char *text) { tn_trace(text, 0); }

// Builds IAC SB opt [type] text IAC SE in sb_out; its length.
static int build_text(int opt, int type, const char *text, int tlen)
{
    int k = 0;
    sb_out[k++] = TN_IAC;
    sb_out[k++] = TN_SB;
    sb_out[k++] = (unsigned char)opt;
    if (type >= 0)
        sb_out[k++] = (unsigned char)type;
    std::memcpy(sb_out + k, text, (size_t)tlen);
    k += tlen;
    sb_out[k++] = TN_IAC;
    sb_out[k++] = TN_SE;
    return k;
}

int tn_sttyp()
{
    if (!telnet_line() || !telopt(24).me)
        return 0;
    char term[TN_SBL];
    if (tn_term && *tn_term) {
        qzstrncpy(term, tn_term, (int)sizeof term);
        if (std::strlen(tn_term) > 1018)
            qzstrncpy(term, "UNKNOWN", (int)sizeof term);
    } else {
        const char *e = std::getenv("TERM");
        if (e && *e && std::strlen(e) <= 1018) {
            qzstrncpy(term, e, (int)sizeof term);
            for (char *p = term; *p; p++)
                *p = (char)toupper((unsigned char)*p);
        } else {
            qzstrncpy(term, "UNKNOWN", (int)sizeof term);
        }
    }
    int tlen = (int)std::strlen(term);
    int k = build_text(24, 0, term, tlen);
    if (tn_tracing()) {
        std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB TERMINAL-TYPE IS %s IAC SE", term);
        trace4(tn_msg_out);
    }
    return sendall(sb_out, k);
}

int tn_snaws()
{
    telopt_state &t = telopt(31);
    if (!telnet_line() || !t.me)
        return 0;
    // Each is 16 bits on the wire; a larger size set by the user says as much as fits.
    int x = std::clamp(tt_cols, 0, 65535), y = std::clamp(tt_rows, 0, 65535);
    if (x == t.sb.naws.x && y == t.sb.naws.y)
        return 0;
    t.sb.naws.x = x;
    t.sb.naws.y = y;
    unsigned char buf[14];
    int k = 0;
    buf[k++] = TN_IAC;
    buf[k++] = TN_SB;
    buf[k++] = 31;
    const unsigned char v[4] = {(unsigned char)((x >> 8) & 0xff), (unsigned char)(x & 0xff),
                                (unsigned char)((y >> 8) & 0xff), (unsigned char)(y & 0xff)};
    for (unsigned char b : v) {
        buf[k++] = b;
        if (b == TN_IAC)
            buf[k++] = TN_IAC;
    }
    buf[k++] = TN_IAC;
    buf[k++] = TN_SE;
    if (tn_tracing()) {
        std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB NAWS %d %d IAC SE", x, y);
        trace4(tn_msg_out);
    }
    return sendall(buf, k) < 0 ? -1 : 0;
}

int tn_sndloc()
{
    if (!telopt(23).me)
        return 0;
    char loc[TN_SBL];
    qzstrncpy(loc, tn_loc ? tn_loc : "", 1020);   // the whole message fits sb_out
    int k = build_text(23, -1, loc, (int)std::strlen(loc));
    if (tn_tracing()) {
        std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB SEND-LOCATION %s IAC SE", loc);
        trace4(tn_msg_out);
    }
    return sendall(sb_out, k) < 0 ? -1 : 0;
}

const char *tn_get_display()
{
    static char disp[256];
    const char *r = nullptr;
    debug(F110, "tn_get_display() myipaddr", myipaddr, 0);
    debug(F110, "tn_get_display() tn_env_disp", tn_env_disp, 0);
    if (tn_env_disp[0]) {
        const char *colon = std::strchr(tn_env_disp, ':');
        char lower[TNENVL + 1];
        qzstrncpy(lower, tn_env_disp, (int)sizeof lower);
        for (char *p = lower; *p; p++)
            *p = (char)tolower((unsigned char)*p);
        if (!colon) {
            std::snprintf(disp, sizeof disp, "%s:%s", myipaddr, tn_env_disp);
            r = disp;
        } else if (std::strstr(lower, "localhost:") || std::strstr(lower, "unix:") ||
                   std::strstr(lower, "127.0.0.1:") || !std::strncmp(lower, "0:", 2) ||
                   lower[0] == ':') {
            std::snprintf(disp, sizeof disp, "%s:%s", myipaddr, colon + 1);
            r = disp;
        } else {
            r = tn_env_disp;
        }
    } else if ((telnet_line() && telopt(35).me) || (telnet_line() && telopt(49).u)) {
        std::snprintf(disp, sizeof disp, "%s:0.0", myipaddr);
        r = disp;
    }
    debug(F110, "tn_get_display() returns", r ? r : "", 0);
    return r;
}

int tn_sxdisploc()
{
    telopt_state &t = telopt(35);
    if (!telnet_line() || !t.me)
        return 0;
    const char *disp = tn_get_display();
    if (!disp) {
        int r = tn_sopt(TN_WONT, 35);
        if (r < 0)
            return -1;
        t.unanswered_wont = 1;
        return 0;
    }
    int dlen = (int)strnlen(disp, 255);
    int k = build_text(35, 0, disp, dlen);
    if (tn_tracing()) {
        std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB XDISPLOC IS %.*s IAC SE", dlen, disp);
        trace4(tn_msg_out);
    }
    return sendall(sb_out, k);
}

// ---- As the server --------------------------------------------------------------------

// The size a client sent (or the default) into the remote terminal's size and the
// environment.
static void set_size(int w, int h)
{
    if (tcp_incoming || inserver) {
        tt_cols = w;
        tt_rows = h;
    } else {
        cmd_cols = w;
        cmd_rows = h;
    }
    char num[16];
    std::snprintf(num, sizeof num, "%d", h);
    setenv("LINES", num, 1);
    std::snprintf(num, sizeof num, "%d", w);
    setenv("COLUMNS", num, 1);
}

void tn_naws_default() { set_size(80, 24); }

int tn_rnaws(const unsigned char *d, int len)
{
    if (!(sstelnet || inserver) || !d || len < 4)
        return 0;
    int w = (d[0] << 8) | d[1], h = (d[2] << 8) | d[3];
    if (w == 0)
        w = 80;
    if (h == 0)
        h = 24;
    debug(F101, "tn_doop NAWS SB", "width", w);
    debug(F101, "tn_doop NAWS SB", "height", h);
    set_size(w, h);
    return 0;
}

int tn_rttyp(const unsigned char *d, int len)
{
    char type[40];
    int k = 0;
    for (int i = 0; d && i < len && d[i] != TN_IAC && k < 39; i++)
        type[k++] = (char)tolower(d[i]);
    type[k] = '\0';
    char prev[63];
    const char *e = std::getenv("TERM");
    qzstrncpy(prev, e ? e : "", (int)sizeof prev);
    setenv("TERM", type, 1);
    // Walk the client's list until a type the capability database knows, or a repeat.
    if (fdispla == 2 && std::strcmp(type, prev) != 0) {
        static char capbuf[2048];
        if (tgetent(capbuf, type) <= 0) {
            if (tn_ssbopt(24, 1, nullptr, 0) < 0)
                return -1;
            telopt(24).unanswered_sb = 1;
        }
    }
    return 0;
}
