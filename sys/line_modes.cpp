// Line modes (packet, terminal, as found), speeds, flow control, carrier handling,
// modem signals, breaks and hang-up. A Telnet line with remote serial-port control
// gets the same settings sent to its port server.
#include "sys/line.h"
#include "core/logs.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "settings/set.h"
#include "sys/timers.h"

#include <cerrno>
#include <initializer_list>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

int ttprty = 0;
long speed = -1;
int ttspeed = -1;
int ttflow = -9;
int tvtflg = 0;
int ttcarr = 2;
int nodelay_sav = -1;
static struct termios ttcur;

static bool pipeorpty() { return ttpipe || ttpty; }
static bool tcpline() { return netconn && !pipeorpty() && ttnet == 1; }

// Data bits, parity and stop bits to a remote port server, as SET PARITY gave them: a
// software parity runs the port at 7 bits with that parity (the program adds no parity
// bit of its own once Telnet BINARY is agreed), hardware parity at 8. 0 or -1.
static int tncframe()
{
    return tnsettings(parity, stopbits) < 0 ? -1 : 0;
}

// Speed to a remote port server (0 or less asks it) and records it.
static int tncspeed(long spd)
{
    if (spd > 0) {
        int r = tnc_set_baud(spd);
        if (r < 0)
            return r;
        ttspeed = (int)spd;
    } else {
        long s = tnc_get_baud();
        if (s < 0)
            return (int)s;
        ttspeed = (int)s;
    }
    return 0;
}

// Flow (when changed), speed (when changed) and the frame to a remote port server.
static int tncall(long spd, int fl)
{
    int r;
    if (fl != ttflow) {
        if ((r = tnsetflow(fl)) < 0)
            return r;
        ttflow = fl;
    }
    if (spd != ttspeed && (r = tncspeed(spd)) < 0)
        return r;
    return tncframe();
}

// Carrier required (CLOCAL off) unless dialing, by the carrier-watch setting.
static bool carrreq(int flow)
{
    return flow != 6 && (ttcarr == 1 || (ttcarr == 2 && ttmdm != 0));
}

int carrctl(struct termios *attr, int carrier)
{
    if (carrier)
        attr->c_cflag &= ~(tcflag_t)CLOCAL;
    else
        attr->c_cflag |= CLOCAL;
    return 0;
}

int ttscarr(int mode)
{
    ttcarr = mode;
    return ttcarr;
}

int tthflow(struct termios *attr, int on)
{
    if (pipeorpty())
        return 0;
    struct termios cur;
    if (tcgetattr(ttyfd, &cur) < 0)
        return -1;
    if (on) {
        if (cur.c_cflag & CRTSCTS)
            return 0;
        cur.c_cflag |= CRTSCTS;
        cur.c_iflag &= ~(tcflag_t)(IXON | IXOFF | IXANY);
        attr->c_cflag |= CRTSCTS;
        attr->c_iflag &= ~(tcflag_t)(IXON | IXOFF | IXANY);
    } else {
        if (!(cur.c_cflag & CRTSCTS))
            return 0;
        cur.c_cflag &= ~(tcflag_t)CRTSCTS;
        attr->c_cflag &= ~(tcflag_t)CRTSCTS;
    }
    return tcsetattr(ttyfd, TCSANOW, &cur);
}

// Flow control by code on a working copy of the modes.
static void setflowbits(struct termios *t, int code)
{
    switch (code) {
    case 0:
        t->c_iflag &= ~(tcflag_t)(IXON | IXOFF);
        tthflow(t, 0);
        break;
    case 1:
        t->c_iflag |= IXON | IXOFF;
        tthflow(t, 0);
        break;
    case 2:
    case 3:
    case 8:
        tthflow(t, 1);
        break;
    case 9:
        t->c_iflag = (t->c_iflag & ~(tcflag_t)(IXON | IXOFF)) | (ttold.c_iflag & (IXON | IXOFF));
        t->c_cflag = (t->c_cflag & ~(tcflag_t)CRTSCTS) | (ttold.c_cflag & CRTSCTS);
        break;
    default:
        break;
    }
}

// Stop bits and hardware parity on a working copy (local mode only).
static void setframe(struct termios *t)
{
    if (!xlocal)
        return;
    if (stopbits == 2)
        t->c_cflag |= CSTOPB;
    else if (stopbits == 1)
        t->c_cflag &= ~(tcflag_t)CSTOPB;
    if (hwparity) {
        t->c_cflag |= PARENB;
        t->c_iflag |= IGNPAR;
        if (hwparity == 'e')
            t->c_cflag &= ~(tcflag_t)PARODD;
        else if (hwparity == 'o')
            t->c_cflag |= PARODD;
    } else {
        t->c_cflag &= ~(tcflag_t)PARENB;
    }
}

// What packet and terminal mode share: no line discipline, no output processing,
// 8 bits, the frame asked for, one byte at a time.
static void rawbits(struct termios *t)
{
    t->c_lflag &= ~(tcflag_t)(ISIG | ICANON | ECHO | IEXTEN);
    t->c_oflag &= ~(tcflag_t)OPOST;
    t->c_cflag &= ~(tcflag_t)CSIZE;
    t->c_cflag |= CS8 | CREAD | HUPCL;
    setframe(t);
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
}

void nodelay_restore()
{
    if (nodelay_sav < 0)
        return;
    if (tcpline())
        no_delay(ttyfd, nodelay_sav);
    else
        tcp_nodelay = nodelay_sav;   // the connection went meanwhile: the setting alone
    nodelay_sav = -1;
}

int ttpkt(long xspeed, int xflow, int parity)
{
    if (ttyfd < 0)
        return -1;
    ttprty = parity;
    ttpmsk = parity ? 127 : 255;
    needpchk = parity ? 0 : 1;
    if (netconn && !pipeorpty()) {
        if (tcpline()) {
            if (nodelay_sav < 0)   // packet mode again: the user's setting is the one saved
                nodelay_sav = tcp_nodelay;
            no_delay(ttyfd, 1);
        }
        if (istncomport()) {
            if (!tvtflg && xspeed == ttspeed && flow == ttflow)
                return 0;
            int r = tncall(xspeed, flow);
            if (r < 0)
                return r;
        } else {
            ttspeed = (int)xspeed;
        }
        tvtflg = 0;
        return 0;
    }
    if (pipeorpty() || (ttfdflg && !isatty(ttyfd)))
        return 0;
    ttspeed = (int)xspeed;
    if (xflow != 6 && xflow != 7)
        ttflow = xflow;
    if (xlocal) {
        ttsspd((int)(xspeed / 10));
        carrctl(&ttraw, carrreq(xflow));
        tvtflg = 0;
    }
    setflowbits(&ttraw, flow);
    rawbits(&ttraw);
    ttraw.c_lflag |= NOFLSH;
    ttraw.c_iflag &= ~(tcflag_t)(IGNBRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL);
    ttraw.c_iflag |= IGNPAR;
    if (!xlocal)
        ttraw.c_cc[VINTR] = _POSIX_VDISABLE;
    if (tcsetattr(ttyfd, TCSADRAIN, &ttraw) < 0)
        return -1;
    tvtflg = 0;
    return 0;
}

int ttvt(long xspeed, int xflow)
{
    ttpmsk = 255;
    if (ttyfd < 0)
        return le_inbuf() > 0 ? 0 : -1;
    if (pipeorpty())
        return 0;
    if (netconn) {
        nodelay_restore();
        if (istncomport()) {
            int r;
            if (tvtflg && xspeed == ttspeed) {
                if (xflow == ttflow)
                    return 0;
                if ((r = tnsetflow(xflow)) < 0)
                    return r;
                ttflow = xflow;
            } else if ((r = tncall(xspeed, xflow)) < 0) {
                return r;
            }
        }
        tvtflg = 1;
        return 0;
    }
    if (tvtflg && xspeed == ttspeed && xflow == ttflow)
        return 0;
    if (ttfdflg && !isatty(ttyfd))
        return 0;
    if (xlocal) {
        ttsspd((int)(xspeed / 10));
        carrctl(&tttvt, carrreq(xflow));
    }
    setflowbits(&tttvt, xflow);
    rawbits(&tttvt);
    tttvt.c_iflag |= IGNPAR | IGNBRK;
    tttvt.c_iflag &= ~(tcflag_t)(ICRNL | IGNCR | INLCR | ISTRIP | INPCK);
    if (tcsetattr(ttyfd, TCSADRAIN, &tttvt) < 0)
        return -1;
    ttspeed = (int)xspeed;
    ttflow = xflow;
    tvtflg = 1;
    return 0;
}

int ttres()
{
    if (ttyfd < 0)
        return -1;
    if (ttfdflg)
        return 0;
    if (netconn && !pipeorpty()) {
        tvtflg = 0;
        nodelay_restore();
        if (istncomport()) {
            int r = tnsetflow(ttflow);
            if (r < 0)
                return r;
            if ((r = tncspeed(ttspeed > 0 ? ttspeed : 0)) < 0)
                return r;
            if ((r = tncframe()) < 0)
                return r;
        }
        return 0;
    }
    if (pipeorpty())
        return 0;
    int r = tcsetattr(ttyfd, TCSADRAIN, &ttold);
    tvtflg = 0;
    return r;
}

// Characters per second to the system's speed code; B0 with ok false when not listed.
struct spdrow {
    int cps;
    speed_t code;
    long bps;
};
static constexpr spdrow spdtable[] = {
    {0, B0, 0},           {5, B50, 50},           {7, B75, 75},
    {11, B110, 110},      {13, B134, 134},        {15, B150, 150},
    {20, B200, 200},      {30, B300, 300},        {60, B600, 600},
    {120, B1200, 1200},   {180, B1800, 1800},     {240, B2400, 2400},
    {480, B4800, 4800},   {960, B9600, 9600},     {1920, B19200, 19200},
    {3840, B38400, 38400}, {5760, B57600, 57600}, {11520, B115200, 115200},
    {23040, B230400, 230400}, {46080, B460800, 460800}, {92160, B921600, 921600},
};

int ttsspd(int cps)
{
    if (ttyfd < 0 || !xlocal)
        return 0;
    if (netconn && !pipeorpty() && istncomport())
        return tnc_set_baud((long)cps * 10);
    if (netconn || pipeorpty())
        return 0;
    if (cps < 0)
        return -1;
    speed_t out = B0, in = B0;
    bool found = false;
    if (cps == 888) {
        out = B75;
        in = B1200;
        found = true;
    } else {
        for (const auto &r : spdtable)
            if (r.cps == cps) {
                out = in = r.code;
                found = true;
                break;
            }
    }
    if (!found)
        return -1;
    if (tcgetattr(ttyfd, &ttcur) < 0)
        return -1;
    for (struct termios *t : {&ttcur, &ttraw, &tttvt, &ttold}) {
        cfsetospeed(t, out);
        cfsetispeed(t, in);
    }
    return tcsetattr(ttyfd, TCSADRAIN, &ttcur) < 0 ? -1 : 1;
}

long ttgspd()
{
    if (ttyfd >= 0 && netconn && !pipeorpty())
        return istncomport() ? tnc_get_baud() : -1;
    if (ttyfd >= 0 && pipeorpty())
        return -1;
    struct termios t;
    if (ttyfd >= 0) {
        if (tcgetattr(ttyfd, &t) < 0)
            return -1;
    } else if (tcgetattr(0, &t) < 0) {   // no line: the console's speed
        return -1;
    }
    speed_t s = cfgetospeed(&t);
    for (const auto &r : spdtable)
        if (r.code == s)
            return r.bps;
    return -1;
}

// The speeds the line can be set to: element 0 the count, then the speeds in bit/s,
// -1 in the slots not used.
int *ttspdlist()
{
    static int list[64];
    static bool filled = false;
    if (!filled) {
        list[0] = 20;
        int i = 1;
        for (const auto &r : spdtable)
            if (r.bps > 0)
                list[i++] = (int)r.bps;
        for (; i < 64; i++)
            list[i] = -1;
        filled = true;
    }
    return list;
}

// TIOCMGET on fd. A device without modem signals (a pty opened by name) says so at
// the first asking; packet input asks often, so it is not asked again on this line.
static bool readsigs(int fd, int *bits)
{
    if (nosigs) {
        errno = ENOTTY;
        return false;
    }
    if (ioctl(fd, TIOCMGET, bits) == 0)
        return true;
    if (!gotsigs && (errno == ENOTTY || errno == EINVAL))
        nosigs = 1;
    return false;
}

int ttsetflow(int code)
{
    if (ttyfd < 0)
        return -1;
    if (netconn && !pipeorpty() && istncomport())
        return tnsetflow(code);
    if (pipeorpty())
        return 0;
    if (code == 0 || code == 1 || code == 2 || code == 3 || code == 8)
        setflowbits(&ttraw, code);
    return tcsetattr(ttyfd, TCSADRAIN, &ttraw) < 0 ? -1 : 0;
}

int ttgmdm()
{
    if (ttyfd >= 0 && netconn && !pipeorpty()) {
        if (istncomport()) {
            gotsigs = 1;
            return tngmdm();
        }
        return -2;
    }
    if (ttyfd >= 0 && pipeorpty())
        return -2;
    if (xlocal && ttyfd < 0)
        return -1;
    int bits = 0;
    if (!readsigs(xlocal ? ttyfd : 0, &bits))
        return -1;
    int m = 0;
    if (bits & TIOCM_CTS) m |= 1;
    if (bits & TIOCM_DSR) m |= 2;
    if (bits & TIOCM_CAR) m |= 4;
    if (bits & TIOCM_RNG) m |= 8;
    if (bits & TIOCM_DTR) m |= 16;
    if (bits & TIOCM_RTS) m |= 32;
    gotsigs = 1;
    return m;
}

int sndbrk(int msec)
{
    if (ttyfd < 0)
        return -1;
    if (pipeorpty())
        return ttoc(0);
    if (netconn)
        return netbreak();
    if (msec <= 0 || msec > 5000)
        return -1;
    return tcsendbreak(ttyfd, msec / 375) < 0 ? -1 : 0;
}

int ttsndb()
{
    if (ttyfd >= 0 && netconn && !pipeorpty() && istncomport())
        return tnsndb(275) < 0 ? -1 : 0;
    return sndbrk(275);
}

int ttsndlb()
{
    if (ttyfd >= 0 && netconn && !pipeorpty() && istncomport())
        return tnsndb(1800) < 0 ? -1 : 0;
    return sndbrk(1500);
}

int tthang()
{
    if (ttyfd < 0 || !xlocal)
        return 0;
    if (pipeorpty()) {
        ttclos(0);
        return 1;
    }
    if (netconn) {
        if (istncomport()) {
            if (tnc_set_dtr_state(0) < 0)
                return -1;
            msleep(500);
            return tnc_set_dtr_state(1) < 0 ? -1 : 1;
        }
        return netclos() < 0 ? -1 : 1;
    }
    struct termios t;
    if (tcgetattr(ttyfd, &t) < 0)
        return -1;
    speed_t o = cfgetospeed(&t), i = cfgetispeed(&t);
    cfsetospeed(&t, B0);
    cfsetispeed(&t, B0);
    if (tcsetattr(ttyfd, TCSADRAIN, &t) < 0)
        return -1;
    // Dropping the speed drops DTR; the far end hangs up only when it stays down a while.
    msleep(500);
    cfsetospeed(&t, o);
    cfsetispeed(&t, i);
    t.c_cflag |= CLOCAL;
    return tcsetattr(ttyfd, TCSADRAIN, &t) < 0 ? -1 : 1;
}
