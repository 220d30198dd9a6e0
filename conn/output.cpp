// OUTPUT and LINEOUT: text to the connection (the console in remote mode) with the
// BREAK, long BREAK and NUL escapes, parity, the newline rules and pacing.
#include "conn/scripts.h"
#include "conn/connections.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"

#include <cstring>
#include <string>

namespace {

constexpr int OBUFL = 80;
char obuf[OBUFL + 1];
int obn = 0;

// The bytes to the line (the console in remote mode) in one write: 0 or -1. On a
// Telnet connection a data byte 255 goes doubled, else the peer takes it for a command
// (the service-mode console doubles its own).
int sendbytes(const char *s, int n)
{
    if (n <= 0)
        return 0;
    if (!local)
        return conxo(n, s) == n ? 0 : -1;
    const auto *b = reinterpret_cast<const unsigned char *>(s);
    if (!istelnet() || !std::memchr(s, 255, (size_t)n))
        return ttol(b, n) == n ? 0 : -1;
    std::string d;
    d.reserve((size_t)n * 2);
    for (int i = 0; i < n; i++) {
        d += (char)b[i];
        if (b[i] == 255)
            d += (char)255;
    }
    return ttol(reinterpret_cast<const unsigned char *>(d.data()), (int)d.size()) == (int)d.size() ? 0 : -1;
}

int oboc(int c)
{
    obuf[obn++] = (char)c;
    if (obn >= OBUFL)
        return xxout(obuf, obn);
    return 0;
}

int obflush()
{
    return obn > 0 ? xxout(obuf, obn) : 0;
}

}  // namespace

int xxout(const char *s, int n)
{
    int rc = 0;
    if (pacing > 0) {
        for (int i = 0; i < n && rc == 0; i++) {
            rc = sendbytes(s + i, 1);
            msleep(pacing);
        }
    } else {
        rc = sendbytes(s, n);
    }
    if (duplex) {
        logstr(s, n);
        if (inecho && local)
            conxo(n, s);
    }
    obn = 0;
    return rc;
}

int dooutput(const char *s, int cx)
{
    if (!s)
        s = "";
    obn = 0;
    if (local) {
        if (ttchk() < 0) {
            qzxprintf("?Connection %s %s is not open.\n", network ? "to" : "on", ttname);
            return 0;
        }
        if (ttvt(speed, flow) < 0) {
            qzxprintf("?OUTPUT initialization error\n");
            return 0;
        }
    }
    if (!cmdgquo()) {
        int n = (int)std::strlen(s);
        int rc = sendbytes(s, n);
        if (rc == 0 && cx == XXLNOUT)
            rc = sendbytes("\r", 1);
        return success = rc == 0;
    }
    bool is_tn = istelnet();
    int nlm = telopt_states[TELOPT_BINARY].me ? tn_b_nlm : tn_nlm;
    bool failed = false;
    bool held = false;   // a backslash waits for the byte after it
    auto put = [&](int c) {
        if (oboc(dopar((unsigned char)c)) < 0)
            failed = true;
        if (c == '\r') {
            if (is_tn && (nlm == 1 || nlm == 2)) {
                if (oboc(dopar(nlm == 1 ? 0 : '\n')) < 0)
                    failed = true;
            }
            if (tnlm && oboc(dopar('\n')) < 0)
                failed = true;
            if (obflush() < 0)
                failed = true;
        }
    };
    for (const unsigned char *p = (const unsigned char *)s; *p && !failed; p++) {
        int c = *p;
        if (!held) {
            if (c == '\\')
                held = true;
            else
                put(c);
            continue;
        }
        held = false;
        if (outesc && (c == 'B' || c == 'b' || c == 'L' || c == 'l')) {
            if (obflush() < 0 || (c == 'B' || c == 'b' ? ttsndb() : ttsndlb()) < 0)
                failed = true;
        } else if (outesc && (c == 'N' || c == 'n')) {
            if (obflush() < 0 || sendbytes("", 1) < 0)
                failed = true;
        } else if (c == '\\') {
            put('\\');
        } else {
            put('\\');
            put(c);
        }
    }
    if (held && !failed)
        put('\\');
    if (cx == XXLNOUT && !failed)
        put('\r');
    if (!failed && obflush() < 0)
        failed = true;
    obn = 0;
    if (failed) {
        if (msgflg)
            qzxprintf("?OUTPUT execution error\n");
        return 0;
    }
    return 1;
}
