// The server's actions of the state machine: requests from a client in server mode.
#include <cstring>
#include "core/logs.h"
#include "core/options.h"
#include "core/service.h"
#include "core/startup.h"
#include "interp/loop.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/auth.h"
#include "sys/console.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"

int srvidl = 0, srvtim = 15;

void srvlog(const char *word, const char *text)
{
    if (qzxlogging && qzxsyslog > 3)
        qzsyslog(4, 1, "server", word, text);
}

void srvrecord(int activity, const char *label, const char *a, const char *b)
{
    if (iqdbopen)
        slotstate(activity, label, a, b);
}

bool srvloginneeded()
{
    return x_login && !x_logged;
}

namespace {

// Refuses the request with one error packet and resumes serving.
int refuse(const char *msg)
{
    errpkt(msg);
    return resume();
}

// Replies are text and the client waits for them no longer than the server's time-out.
void replytimer()
{
    if (!streaming && timint < 1)
        timint = chktimo(rtimo, timef);
}

// Decodes the command packet into srvcmd, closed by two NULs so that an empty last
// field reads as empty: false when it is badly formed or would overrun the buffer.
bool getsrvcmd()
{
    srvsources();   // a reply's string or function source is not left for the next file
    // The buffer is reset first, so a command never lands after the last one's text.
    srvptr = srvcmd;
    if (!srvcmd)
        return false;
    srvcmd[0] = '\0';
    if (decode(rdatap, putsrv, 0) < 0)
        return false;
    putsrv('\0');
    putsrv('\0');
    return true;
}

} // namespace

int s_ipkt()
{
    spar(rdatap);
    ack1(rpar());
    if (tinit(0) < 0)
        return -9;
    cancel = 0;
    return -1;
}

int s_get(int type)
{
    srvsources();
    if (srvloginneeded()) {
        errpkt("Login required");
        return (type == 'R' || type == 'J') ? rtoserve() : resume();
    }
    bool del = type == 'H' || type == 'W';
    // Refused before any file is looked up, so nothing is sent and then kept.
    if (del && (!en_permitted(en_del) || en_tcpguard(EN_DEL)))
        return refuse("Deleting files is disabled");
    if (type == 'V' || type == 'W') {
        recursive = 1;
        if (fnspath < 1)
            fnspath = 1;
    }
    if (type == 'W')
        moving = 1;
    if (sgetinit(type == 'J', 0) < 0)
        return resume();
    const char *word = "GET";
    switch (type) {
    case 'H': moving = 1; word = "GET /DELETE"; break;
    case 'V': word = "GET /RECURSIVE"; break;
    case 'W': word = "GET /RECURSIVE /DELETE"; break;
    case 'J': word = "GET /RECOVER"; break;
    default: break;
    }
    srvlog(word, cmarg);
    state = ST_SSSPKT;
    return -1;
}

int s_opkt(int first_o)
{
    srvsources();
    if (srvloginneeded()) {
        errpkt("Login required");
        return rtoserve();
    }
    int x = sgetinit(0, 1);
    if (x < 0) {
        debug(F100, first_o ? "QZCPRO <serve>O sgetinit fail" : "QZCPRO <ropkt>O sgetinit fail", "", 0);
        return resume();
    }
    if (x > 0) {
        ack();
        state = ST_ROPKT;
        return -1;
    }
    srvlog("EXTENDED GET", cmarg);
    state = ST_SSSPKT;
    return -1;
}

int s_generic()
{
    if (!getsrvcmd())
        return refuse("Badly formed server command");
    int letter = srvcmd[0];
    if (!letter)
        return refuse("Badly formed server command");
    if (srvloginneeded() && letter != 'H' && letter != 'I' && letter != 'L') {
        errpkt("Login required");
        return rtoserve();
    }
    // The letter becomes the machine's next input: one that is a start letter or the
    // quit input would start a transfer or end the server past its permissions.
    if (std::strchr("svrhjockgxaq", letter))
        return refuse("Unimplemented REMOTE command");
    sstate = letter;
    nakstate = 0;
    what = W_REMOTE;
    replytimer();
    binary = 0;
    state = ST_GENERIC;
    return -1;
}

int s_host()
{
    if (srvloginneeded()) {
        errpkt("Login required");
        return rtoserve();
    }
    if (!en_permitted(en_hos) || en_tcpguard(EN_HOS))
        return refuse("REMOTE HOST disabled");
    if (nopush)
        return refuse("HOST commands not available");
    if (!getsrvcmd())
        return refuse("Badly formed server command");
    nakstate = 0;
    binary = 0;
    const char *cmd = reinterpret_cast<const char *>(srvcmd);
    if (syscmd(cmd, "") <= 0)
        return refuse("Can't do system command");
    what = W_REMOTE;
    replytimer();
    srvlog("REMOTE HOST", cmd);
    state = ST_SSSPKT;
    return -1;
}

// srv_timeout: an idle server leaves on its idle limit, a lost connection or an
// interruption.
int s_quit()
{
    if (idletmo) {
        if (inserver && loginleft() >= 0) {
            // The login's own time is up: its loop ends the copy ("Login Timeout").
            idletmo = 0;
            return quitstep();
        }
        if (inserver) {
            qzxprintf("\r\nIQSD IDLE TIMEOUT: %d sec\r\n", srvidl);
            doexit(0, xitsta);
        }
        idletmo = 0;
        qzxprintf("\r\nSERVER IDLE TIMEOUT: %d sec\r\n", srvidl);
        xitsta |= what & 15;
        return quitstep();
    }
    if (fatalio) {
        srvlog("Connection lost", "");
        srvrecord(what, "SERVER DISCONNECT", srvcmd ? reinterpret_cast<const char *>(srvcmd) : "", "");
        xitsta |= what;
        return quitstep();
    }
    if (interrupted) {
        if (!en_permitted(en_fin))
            return refuse("QUIT disabled");
        if (what == 0) {
            if (filcnt == 0)
                success = 1;
        } else if (what == 2 || what == 4 || what == 8) {
            success = 0;
            srvlog("Interrupted", "");
        }
        xitsta |= what & 15;
        return quitstep();
    }
    debug(F100, "SERVER (top) GOT UNEXPECTED 'q'", "", 0);
    return quitstep();
}

// A NAK to an idle server: the client was asked to RECEIVE by mistake.
int s_nak()
{
    errpkt("Did you say RECEIVE instead of GET?");
    return resume();
}

// Anything else to an idle server; an error packet or a stray ACK gets no reply.
int s_other()
{
    if (rcvtyp != 'E' && rcvtyp != 'Y')
        errpkt("Unimplemented server function");
    return resume();
}
