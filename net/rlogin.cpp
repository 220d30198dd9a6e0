// The rlogin client: the connection handshake, the server's out-of-band control bytes,
// and the window size the server asks for.
#include "net/tcp.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>

static constexpr int TELOPT_NAWS = 31;   // its "me" mark: the server asked for the size
static constexpr int RLOG_WAIT = 60;     // seconds for the server's answer
static constexpr int RLOG_OOBTRIES = 100;   // 10 ms each for an announced urgent byte

int rlog_naws()
{
    if (ttnet != 1 || ttnproto != 6 || !telopt_states[TELOPT_NAWS].me)
        return 0;
    int rows = std::clamp(tt_rows, 0, 65535), cols = std::clamp(tt_cols, 0, 65535);   // 16 bits each
    unsigned char m[12] = {0xff, 0xff, 's', 's', (unsigned char)(rows >> 8), (unsigned char)rows,
                           (unsigned char)(cols >> 8), (unsigned char)cols, 0, 0, 0, 0};
    return ttol(m, sizeof m) == (int)sizeof m ? 0 : -1;
}

// Runs in the normal flow when urgent data has arrived: one control byte per signal.
void rlogoobh(int)
{
    if (ttyfd < 0)
        return;
    // The signal can come before the byte itself: wait for it, but not for ever.
    unsigned char c;
    ssize_t n;
    for (int tries = 0;
         (n = recv(ttyfd, &c, 1, MSG_OOB)) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
         tries < RLOG_OOBTRIES;
         tries++)
        poll(nullptr, 0, 10);   // not through the signal dispatch that is running us
    if (n != 1)
        return;
    debug(F101, "rlogin oob", "", c);
    if (c == 0x02)
        netflui();
    if ((c & 0x80) && !telopt_states[TELOPT_NAWS].me) {
        telopt_states[TELOPT_NAWS].me = 1;
        rlog_naws();
    }
}

// The terminal field of the handshake: the type and the console speed, or nothing.
static std::string rlogterm()
{
    std::string t;
    if (tn_term) {
        t.assign(tn_term, strnlen(tn_term, 15));
    } else if (const char *e = std::getenv("TERM")) {
        t.assign(e, strnlen(e, 15));
        for (char &ch : t)
            ch = (char)std::tolower((unsigned char)ch);
    }
    if (!t.empty()) {
        long spd = congspd();
        t += "/" + std::to_string(spd < 1 ? 19200L : spd);
        if (t.size() > 32)
            t.resize(32);
    }
    return t;
}

int rlog_ini()
{
    tn_reset();
    duplex = 0;
    if (tt_rows < 0 || tt_cols < 0)
        ttgwsiz();
    ttflui();
    const char *u = std::getenv("USER");
    std::string luser = u && *u ? std::string(u, strnlen(u, 255)) : "unknown";
    std::string ruser = uidget()[0] ? uidget() : luser;
    std::string hs(1, '\0');
    hs += luser;
    hs += '\0';
    hs += ruser;
    hs += '\0';
    hs += rlogterm();
    hs += '\0';
    if (ttol((const unsigned char *)hs.data(), (int)hs.size()) != (int)hs.size()) {
        netclos();
        return -1;
    }
    int c = ttinc(RLOG_WAIT);
    if (c == 0)
        return 0;
    if (c > 0)
        qzxprintf("Rlogin protocol error - 0x%x received instead of 0x00\n", c);
    netclos();
    return -1;
}
