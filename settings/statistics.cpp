// STATISTICS: the figures of the most recent file transfer, brief or verbose.
#include "settings/show.h"
#include "settings/set.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "interp/commands.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/line.h"
#include <cstring>

// The efficiency of a serial line in per cent, in integers as the figures are kept.
static long efficiency(long cps, long bps) { return ((cps * 100) / (bps / 100) + 5) / 10; }

int dostat(int brief)
{
    shogwsiz();
    debug(F101, "dostat xferstat", "", xferstat);
    if (xferstat < 0) {
        qzxprintf(" No file transfers yet.\n");
        return 1;
    }
    int ftp = (lastxfer & 0x80) != 0;
    int n = 0;
    if (brief) {
        qzxprintf("\n");
        n++;
    }
    const char *pname = protocol >= 0 && protocol < NPROTOS && ptab[protocol].proto_name ? ptab[protocol].proto_name : "";
    qzxprintf(" protocol               : %s\n", ftp ? "ftp" : pname);
    qzxprintf(" status                 : %s\n",
              xferstat ? "SUCCESS" : interrupted ? "FAILURE (interrupted)" : fatalio ? "FAILURE (i/o error)" : "FAILURE");
    n += 2;
    if (!ftp) {
        if (protocol != 0) {
            qzxprintf("\n external protocol statistics not available\n");
            return 1;
        }
        if (!xferstat) {
            if (docrc)
                qzxprintf(" crc-16 of file(s)      : %ld\n", (long)crc16);
            else
                qzxprintf(" crc-16 of file(s)      : (disabled)\n");
            n++;
            if (*epktmsg) {
                qzxprintf(" reason                 : %s\n", visible(epktmsg).c_str());
                n++;
            }
        }
    }
    // From here on each line is counted for the more prompt.
    auto line = [&n](const char *fmt, auto... args) {
        qzxprintf(fmt, args...);
        return shomore(&n);
    };
    if (brief && !ftp) {
        if (!line(" damaged packets rec'd  : %d\n", crunched) || !line(" timeouts               : %d\n", timeouts) ||
            !line(" retransmissions        : %d\n", retrans))
            return 1;
    }
    if (!brief && ftp) {
        if (!line(" remote system type     : %s\n", visible(ftp_srvtyp).c_str()) ||
            !line(" files transferred      : %ld\n", (long)(filcnt - filrej)) ||
            !line(" characters last file   : %s\n", qzfstoa(ffc)) ||
            !line(" total file characters  : %s\n", qzfstoa(tfc)))
            return 1;
    }
    if (!brief && !ftp) {
        if (*whoareu && !line(" remote system type     : %s\n", visible(getsysid(whoareu)).c_str()))
            return 1;
        if (!line(" files transferred      : %ld\n", (long)(filcnt - filrej)) ||
            !line(" files not transferred  : %ld\n", (long)filrej) ||
            !line(" characters last file   : %s\n", qzfstoa(ffc)) ||
            !line(" total file characters  : %s\n", qzfstoa(tfc)) ||
            !line(" communication line in  : %s\n", qzfstoa(tlci)) ||
            !line(" communication line out : %s\n", qzfstoa(tlco)) ||
            !line(" packets sent           : %d\n", spackets) ||
            !line(" packets received       : %d\n", rpackets) ||
            !line(" damaged packets rec'd  : %d\n", crunched) ||
            !line(" timeouts               : %d\n", timeouts) ||
            !line(" retransmissions        : %d\n", retrans))
            return 1;
        if (filcnt > 0) {
            if (!line(" parity                 : %s%s\n", parnam(parity), autopar ? " (detected automatically)" : "") ||
                !line("\n control characters     : %ld prefixed, %ld unprefixed\n", (long)ccp, (long)ccu))
                return 1;
            n++;   // the empty line before it
            if (ebqflg)
                qzxprintf(" 8th bit prefixing      : yes [%c]\n", ebq);
            else
                qzxprintf(" 8th bit prefixing      : no\n");
            if (!shomore(&n) || !line(" locking shifts         : %s\n", lscapu ? "yes" : "no"))
                return 1;
        }
    }
    if (!ftp) {
        int ok = streamed > 0 ? line(" window slots used      : (streaming)\n")
                              : line(" window slots used      : %d of %d\n", wmax, wslotr);
        if (!ok || !line(" reliable:              : %s%s\n", streamok ? "" : "not ", "negotiated") ||
            !line(" clearchannel:          : %s%s\n", cleared ? "" : "not ", "negotiated"))
            return 1;
        if (!brief) {
            if (!line(" packet length          : %d (send), %d (receive)\n", lastspmax, urpsiz))
                return 1;
            int ok2 = rptflg ? line(" compression            : yes [%c] (%ld)\n", rptq, (long)rptn)
                             : line(" compression            : no\n");
            if (!ok2)
                return 1;
            ok2 = bctu == 4 ? line(" block check type used  : blank-free-2\n")
                            : line(" block check type used  : %d\n", bctu);
            if (!ok2)
                return 1;
        }
    }
    if (!line(" elapsed time           : %s (%0.3f sec)\n", hhmmss((int)(fptsecs + 0.5)), fptsecs))
        return 1;
    if (ftp) {
        if (!line(" effective data rate    : %ld cps\n", (long)tfcps))
            return 1;
    } else {
        int serial = local && !network;
        if (!brief && serial) {
            if (speed <= 0)
                speed = ttgspd();
            if (speed == 8880) {
                if (!line(" transmission rate      : 75/1200 bps\n"))
                    return 1;
            } else if (speed > 0 && !line(" transmission rate      : %ld bps\n", speed)) {
                return 1;
            }
        }
        int ok = serial && mdmtyp == 0 && speed >= 100 && speed != 8880
                     ? line(" effective data rate    : %ld cps (%d%%)\n", (long)tfcps, (int)efficiency(tfcps, speed))
                     : line(" effective data rate    : %ld cps\n", (long)tfcps);
        if (!ok)
            return 1;
    }
    if (brief)
        qzxprintf("\nUse STATISTICS /VERBOSE for greater detail.\n\n");
    return 1;
}
