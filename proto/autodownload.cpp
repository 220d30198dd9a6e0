// Packet-start recognition in terminal data: a Send-Init or I packet of this protocol,
// or the start of a ZMODEM transfer, seen in what the terminal session, INPUT or the
// prompt shows; and autodownload, which queues the command that answers it.
#include <cstring>
#include "conn/connections.h"
#include "conn/scripts.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/telnet.h"
#include "proto/packets.h"
#include "settings/set.h"

unsigned char qsbuf[QSBUFSIZ];
int qstartactive = 0;

namespace {

constexpr int QSLAST = 93;            // a line may not pass this index of qsbuf
unsigned char *qsp = nullptr;         // next position while collecting, else null
const unsigned char zmstart[] = {24, 'B', '0', '0'};
int zmatch = 0;                       // bytes of the ZMODEM start matched

} // namespace

int chkspkt(const char *line)
{
    if (!line)
        return 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line);
    int n = static_cast<int>(strnlen(line, QSBUFSIZ));
    if (n <= 4 || s[0] != stchr || s[2] != ' ' || (s[3] != 'S' && s[3] != 'I'))
        return 0;
    int len = unchar(s[1]);   // counts SEQ, TYPE, the data and the check
    if (len < 3 || n < len + 2)
        return 0;
    // The one-character fold of everything from LEN to the end of line, the check byte
    // counted as 0.
    unsigned char tmp[QSBUFSIZ];
    int m = n - 2;
    memcpy(tmp, s + 1, m);
    tmp[len] = 0;
    if (s[len + 1] != tochar(chk1(tmp, m)))
        return 0;
    return s[3] == 'S' ? 1 : 2;
}

int qstart(int c)
{
    int v = c & 0x7F;
    if (v == 10 && (what == 0 || what == 1 || what == W_COMMAND) && eol == 13)
        v = 13;
    if (v == stchr) {
        qstartactive = 1;
        qsbuf[0] = static_cast<unsigned char>(v);
        qsp = qsbuf + 1;
        return 0;
    }
    if (v == eol) {
        qstartactive = 0;
        if (!qsp)
            return 0;
        if (qsp - qsbuf > QSLAST) {
            qsp = nullptr;
            return 0;
        }
        *qsp++ = static_cast<unsigned char>(v);
        *qsp = '\0';
        qsp = nullptr;
        int k = chkspkt(reinterpret_cast<const char *>(qsbuf));
        return k == 1 ? 1 : k == 2 ? -1 : 0;
    }
    if (!qsp)
        return 0;
    if (v < 32)
        qstartactive = 0;
    if (qsp - qsbuf > QSLAST) {
        qsp = nullptr;
        return 0;
    }
    *qsp++ = static_cast<unsigned char>(v);
    return 0;
}

int zstart(int c)
{
    if (inserver || c == 0)
        return 0;
    if ((c & 0xFF) == zmstart[zmatch]) {
        if (++zmatch == static_cast<int>(sizeof zmstart)) {
            zmatch = 0;
            return 6;
        }
        return 0;
    }
    zmatch = 0;
    return 0;
}

void autodown(int c)
{
    if (!autodl && !inautodl && !telopt_states[TELOPT_QUENZO].sb.xfer.me_start)
        return;
    if (debses)
        return;
    const char *cmd = nullptr;
    if (zstart(c)) {
        cmd = "receive /protocol:zmodem";
    } else {
        int k = qstart(c);
        if (k == 0)
            return;
        if (k > 0) {
            justone = 0;
            cmd = "receive /protocol:quenzo";
        } else {
            static const char *const serve[] = {
                "server",
                "set proto quenzo,server,set proto xmodem",
                "set proto quenzo,server,set proto xmodem-crc",
                "set proto quenzo,server, set protocol y",
                "set proto quenzo, server, set protocol g",
                "set proto quenzo,server,set proto zmodem",
            };
            justone = 1;
            if (protocol < 0 || protocol >= 6) {
                // No command answers it under another protocol: nothing is queued, and
                // what the buffer held before is not run.
                if (apcbuf)
                    apcbuf[0] = '\0';
                return;
            }
            cmd = serve[protocol];
        }
    }
    if (!apcbuf)
        return;
    qzstrncpy(apcbuf, cmd, APCBUFL);
    apcactive = 2;
}
