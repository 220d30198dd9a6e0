// Line input and output: single bytes and blocks with time limits, whole packets
// framed by start character and length, what is waiting, discarding input, and the
// held-input ring the Telnet layer fills. Every read goes through one 32 KB buffer.
#include "sys/line.h"
#include "core/logs.h"
#include "core/startup.h"
#include "conn/connections.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/timers.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

int ttpmsk = 255;
int needpchk = 1;
int csave = -1;
int ttinctimo = 0;

static unsigned char mybuf[MYBUFLEN];
constexpr int DIRECTREAD = 4096;   // requests this large bypass mybuf
static int my_count = 0;   // bytes not yet taken
static int my_item = -1;   // index of the last byte taken

static unsigned char le_buf[4096];
static int le_start = 0, le_end = 0, le_data = 0;

// Packets streamed one after another are gathered here and written several at a time,
// as many as the line takes at once. Every other output, every read and the end of a
// transfer write out (or, when the line goes, drop) what is gathered first, so nothing
// overtakes it.
static unsigned char oqueue[OQUEUELEN];
static int oqueued = 0;          // bytes gathered, not yet written
// What the line takes in one call, learnt during each transfer: a call that took
// only part of a write shows the line full, and then the most one call ever took is
// what the line holds (a pty holds a few KB, a socket far more).
static int obest = 0;            // most one call took
static bool ofull = false;       // a call took only part
static int gatherlimit() { return ofull ? obest : OQUEUELEN; }

using qzclock = std::chrono::steady_clock;

// Since ttchkback() last asked the kernel: the bytes written, and when it asked.
static int ounasked = 0;
static qzclock::time_point oasked{};

// Counts n bytes written; past OQUEUELEN the count stays there, so a line written for
// hours with nobody asking never overflows it.
static void written(int n)
{
    ounasked = n >= OQUEUELEN - ounasked ? OQUEUELEN : ounasked + n;
}

// A time limit of secs seconds from now; none when secs is 0 or less.
struct Deadline {
    bool timed = false;
    qzclock::time_point until{};
    explicit Deadline(int secs)
    {
        if (secs > 0) {
            timed = true;
            until = qzclock::now() + std::chrono::seconds(secs);
        }
    }
    int64_t left_ms() const   // qzpoll waits out a limit past an int of milliseconds
    {
        if (!timed)
            return -1;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - qzclock::now())
                      .count();
        return ms > 0 ? (int64_t)ms : 0;
    }
};

static int infd() { return ttpipe ? fdin : ttyfd; }
static int outfd() { return ttpipe ? fdout : ttyfd; }

static bool speakstelnet()
{
    if (xlocal)
        return netconn && !ttpipe && !ttpty && nettype == 1 && (ttnproto == 1 || ttnproto == 7);
    return sstelnet != 0;
}

// A descriptor only the line uses (its own open of a device, a pty master, the two
// ends of the pipe to its command) is held non-blocking from its first read or write
// on: a read or write then costs one call, a wait for the line being a poll() only when
// the call finds nothing to do. ttblock() puts its mode back before anyone else may
// see it. The standard descriptors and one adopted by number are shared with others;
// one adopted by number is held too while a transfer runs on it (ttxhold), since no one
// else uses the line then.
static int heldfd[2] = {-1, -1};   // descriptors held non-blocking, -1 none
static int heldfl[2];              // their flags before
static bool xferhold = false;      // a transfer holds an adopted descriptor

void ttblock()
{
    ttodrop();
    for (int i = 0; i < 2; i++) {
        // Only while it is still the line's: a number closed behind the line's back may
        // already name something else.
        int fd = heldfd[i];
        if (fd >= 0 && (fd == ttyfd || fd == fdin || fd == fdout))
            fcntl(fd, F_SETFL, heldfl[i]);
        heldfd[i] = -1;
    }
}

static bool lineonly(int fd)
{
    if (fd <= 2 || (ttfdflg && !xferhold))
        return false;
    return ttpipe ? fd == fdout || fd == fdin : fd == ttyfd;
}

// Sets fd non-blocking: its flags before (O_NONBLOCK among them when it was so
// already), -1 when it could not be done.
static int setnb(int fd)
{
    int fl = fcntl(fd, F_GETFL, 0);
    if (fl < 0 || (!(fl & O_NONBLOCK) && fcntl(fd, F_SETFL, fl | O_NONBLOCK) < 0))
        return -1;
    return fl;
}

void ttxhold(int on)
{
    xferhold = on != 0;
    obest = 0;   // learnt again for each transfer
    ofull = false;
    if (!on) {
        ttodrop();   // only an abandoned transfer leaves any
        if (ttfdflg)
            ttblock();
    }
}

// True when fd is held non-blocking, holding it first when it is the line's alone.
static bool held(int fd)
{
    if (fd == heldfd[0] || fd == heldfd[1])
        return true;
    if (!lineonly(fd))
        return false;
    int slot = heldfd[0] < 0 ? 0 : heldfd[1] < 0 ? 1 : -1;
    int fl = slot < 0 ? -1 : setnb(fd);
    if (fl < 0)
        return false;
    heldfd[slot] = fd;
    heldfl[slot] = fl;
    return true;
}

// Waits until the line is readable: 1 readable, 0 time-out, -1 error.
static int waitin(int fd, const Deadline &dl)
{
    struct pollfd p = {fd, POLLIN, 0};
    for (;;) {
        int n = qzpoll(&p, 1, dl.left_ms());
        if (n != 0 || !dl.timed || dl.left_ms() == 0)
            return n > 0 ? 1 : n;
    }
}

// What is waiting on a socket line, taken without a wait: as read(2) does, or -2
// when nothing is there yet or the line is not a socket (found out once per line).
static ssize_t takewaiting(int fd, unsigned char *to, int size)
{
    if (linesock == 0)
        return -2;
    ssize_t n = recv(fd, to, (size_t)size, MSG_DONTWAIT);
    if (n >= 0) {
        linesock = 1;
        return n;
    }
    if (errno == ENOTSOCK)
        linesock = 0;
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return -1;
    return -2;
}

// One read of up to size bytes into to, waiting for the line only when nothing is
// there already: the count, -1 time-out, -3 failure or end of input (the line is
// closed when it is gone).
static int refill(unsigned char *to, int size, const Deadline &dl)
{
    int fd = infd();
    for (;;) {
        qzchkjump();   // a read that needs no wait must not outrun an interrupt either
        ssize_t n = takewaiting(fd, to, size);
        if (n == -2 && linesock == 0 && held(fd)) {
            n = read(fd, to, (size_t)size);
            if (n < 0 && errno == EAGAIN)
                n = -2;
        }
        if (n == -2) {
            int w = waitin(fd, dl);
            if (w == 0)
                return -1;
            n = w > 0 ? read(fd, to, (size_t)size) : -1;
        }
        if (n > 0)
            return (int)n;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        int e = n < 0 ? errno : 0;
        debug(F101, "mygetc read failure errno", "", e);
        if ((e && e != EINTR && ((netconn && ttnet == 1 && !ttpipe && !ttpty) ||
                                 (xlocal && !netconn))) ||
            ttpty) {
            ttclos(0);
        }
        errno = e;
        return -3;
    }
}

// The next byte from the read buffer, refilled by one read when empty:
// 0-255, -1 time-out, -3 failure or end of input.
static int mygetc(const Deadline &dl)
{
    if (my_count > 0) {
        my_count--;
        return mybuf[++my_item];
    }
    int n = refill(mybuf, (int)sizeof mybuf, dl);
    if (n < 0) {
        my_count = 0;
        my_item = -1;
        return n;
    }
    my_count = n - 1;
    my_item = 0;
    return mybuf[0];
}

// ---- The held-input ring ----------------------------------------------------------

void le_init()
{
    le_start = le_end = le_data = 0;
}

int le_inbuf()
{
    int n = le_end - le_start;
    return n < 0 ? n + (int)sizeof le_buf : n;
}

int le_putchar(int c)
{
    int next = (le_end + 1) % (int)sizeof le_buf;
    if (next == le_start)
        return -1;   // full: the byte is dropped
    le_buf[le_end] = (unsigned char)c;
    le_end = next;
    le_data = 1;
    return 0;
}

int le_puts(const unsigned char *s, int n)
{
    int r = 0;
    for (int i = 0; i < n; i++)
        r = le_putchar(s[i]);
    return r;
}

int le_getchar(unsigned char *out)
{
    if (le_start == le_end) {
        *out = 0;
        le_data = 0;
        return 0;
    }
    *out = le_buf[le_start];
    le_start = (le_start + 1) % (int)sizeof le_buf;
    if (le_start == le_end)
        le_data = 0;
    return 1;
}

// ---- Telnet commands met while reading packets ------------------------------------

int tt_tnopt(int c)
{
    if (c != 255 || !speakstelnet())
        return 0;
    int x = tn_doop(255, duplex, ttinc);
    switch (x) {
    case 1: duplex = 1; return 0;
    case 2: duplex = 0; return 0;
    case 3: return 255;
    case 5: return 1;
    case 4:
        if (telopt_states[TELOPT_QUENZO].sb.xfer.u_start && server && !inserver)
            return -2;
        if (server && !telopt_states[TELOPT_QUENZO].sb.xfer.me_start)
            return -2;
        return 0;
    case 6:
        ttclos(0);
        if (!inserver || xlocal)
            return -2;
        doexit(0, -1);
    case -2:
    case -3:
        ttclos(0);
        return -3;
    case -1:
        return -3;
    default:
        return 0;
    }
}

// ---- Packets ------------------------------------------------------------------------

// The rest of a packet whose length is known, taken from the read buffer as one block:
// up to want bytes, masked, stopping before a byte that needs the per-byte path (a
// Telnet command, a cancellation character). The count taken.
static int takerun(unsigned char *to, int want, bool telnet, bool cancels)
{
    int k = my_count < want ? my_count : want;
    const unsigned char *p = mybuf + my_item + 1;
    if (telnet) {
        const void *iac = std::memchr(p, 255, (size_t)k);
        if (iac)
            k = (int)((const unsigned char *)iac - p);
    }
    if (ttpmsk == 255) {
        if (cancels) {
            const void *x = std::memchr(p, xfrchr, (size_t)k);
            if (x)
                k = (int)((const unsigned char *)x - p);
        }
        std::memcpy(to, p, (size_t)k);
    } else {
        for (int i = 0; i < k; i++) {
            unsigned char b = (unsigned char)(p[i] & ttpmsk);
            if (cancels && b == xfrchr) {
                k = i;
                break;
            }
            to[i] = b;
        }
    }
    my_item += k;
    my_count -= k;
    return k;
}

int ttinl(unsigned char *dest, int max, int timo, int eol, int start, int turn)
{
    (void)eol;   // a packet ends by its length
    if (ttyfd < 0)
        return -3;
    if (!dest || max < 2)
        return -1;
    (void)ttoflush();   // the answer may wait on it; a failure shows as no answer
    dest[0] = '\0';
    Deadline dl(timo);
    ttpmsk = ttprty ? 127 : 255;
    int smask = (ttprty || needpchk) ? 127 : 255;
    bool telnet = speakstelnet();
    int n = 0;          // bytes stored
    int len = -1;       // packet length when known
    int ccn = 0;        // cancellation characters in a row
    bool flag = false;  // the start character has been seen
    while (true) {
        if (n >= max - 1) {
            // Filled without a complete packet: look for the next one.
            debug(F101, "ttinl buffer full without a packet", "", n);
            n = 0;
            len = -1;
            flag = false;
        }
        int c;
        if (csave > -1) {
            c = csave;
            csave = -1;
        } else {
            c = mygetc(dl);
        }
        if (c == -1)
            return -1;   // time-out
        if (c < 0) {
            wasclosed = 1;
            if (ttyfd >= 0)
                ttclos(0);
            return -3;
        }
        if (c == 255 && telnet) {
            int t = tt_tnopt(c);
            if (t < 0)
                return t;
            if (t == 1) {
                start = stchr;
                continue;
            }
            if (t != 255)
                continue;
        }
        if (ignflag && (dblt[c] & 1))
            continue;
        if (!xlocal && xfrcan) {
            if ((c & ttpmsk) == xfrchr) {
                if (++ccn >= xfrnum) {
                    if (xfrchr < 32)
                        qzxprintf("^%c...\r\n", (char)(xfrchr + 64));
                    else
                        qzxprintf("Canceled...\r\n");
                    return -2;
                }
            } else {
                ccn = 0;
            }
        }
        if (!flag) {
            if ((c & smask) != (start & smask))
                continue;
            flag = true;
        }
        dest[n++] = (unsigned char)(c & ttpmsk);
        if (n == 2) {
            int l = (((dest[1] & 127) - 32) & 255);
            if (l > 1)
                len = l;
            else if (l == 1)
                len = -2;   // never known
        } else if (n == 3) {
            int seq = (((dest[2] & 127) - 32) & 255);
            if (seq > 63)
                return -1;
        } else if (n == 6 && len == -1) {
            int x1 = (dest[4] & 127) - 32;
            len = x1 * 95 + ((dest[5] & 127) - 32) + 5;
            if (len < 0)
                len = -2;
        }
        if (len > 0 && len + 2 > max - 1) {
            // Longer than the buffer can hold: drop it and resynchronise.
            debug(F101, "ttinl packet longer than buffer", "", len);
            n = 0;
            len = -1;
            flag = false;
            continue;
        }
        if (len > 0 && n > len + 1 && (turn == 0 || (c & 127) == turn))
            break;
        if (n >= 3 && len > 0 && turn == 0 && csave < 0 && !ignflag && my_count > 0) {
            int k = takerun(dest + n, len + 2 - n, telnet, !xlocal && xfrcan);
            if (k > 0) {
                n += k;
                ccn = 0;
                if (n > len + 1)
                    break;
            }
        }
    }
    dest[n] = '\0';
    if (needpchk) {
        if (ttprty == 0) {
            int p = parchk(dest, start, n);
            if (p > 0) {
                ttprty = p;
                ttpmsk = 127;
                for (int i = 0; i < n; i++)
                    dest[i] &= 127;
            }
        }
        needpchk = 0;
    }
    return n;
}

// ---- Bytes ----------------------------------------------------------------------------

int ttinc(int timo)
{
    ttinctimo = 0;
    if (ttyfd < 0)
        return -2;
    (void)ttoflush();
    if (le_data) {
        unsigned char ch;
        if (le_getchar(&ch))
            return ch;
    }
    bool wasfull = my_count > 0;
    Deadline dl(wasfull ? 0 : timo);
    int c = mygetc(dl);
    if (c == -1) {
        ttinctimo = 1;
        return -1;
    }
    if (c < 0)
        return (timo > 0 && !wasfull) ? -4 : -3;
    if (speakstelnet())
        return c;
    return c & ttpmsk;
}

int ttxin(int n, unsigned char *buf)
{
    if (n <= 0)
        return 0;
    (void)ttoflush();
    int got = 0;
    if (le_data) {
        unsigned char ch;
        while (got < n && le_getchar(&ch))
            buf[got++] = ch;
        if (got < n && ttchk() > 0) {
            int more = ttxin(n - got, buf + got);
            if (more > 0)
                got += more;
        }
        buf[got] = '\0';
        return got;
    }
    Deadline none(0);
    while (got < n) {
        if (my_count > 0) {
            // Whole runs from the buffer at once.
            int k = my_count < n - got ? my_count : n - got;
            const unsigned char *p = mybuf + my_item + 1;
            if (ttpmsk == 255) {
                std::memcpy(buf + got, p, (size_t)k);
            } else {
                for (int i = 0; i < k; i++)
                    buf[got + i] = (unsigned char)(p[i] & ttpmsk);
            }
            my_item += k;
            my_count -= k;
            got += k;
            continue;
        }
        if (n - got >= DIRECTREAD) {
            // A large request goes straight into the caller's buffer, not through ours.
            int k = refill(buf + got, n - got, none);
            if (k < 0) {
                buf[got] = '\0';
                return -1;
            }
            if (ttpmsk != 255)
                for (int i = got; i < got + k; i++)
                    buf[i] = (unsigned char)(buf[i] & ttpmsk);
            got += k;
            continue;
        }
        int c = mygetc(none);
        if (c < 0) {
            buf[got] = '\0';
            return -1;
        }
        buf[got++] = (unsigned char)(c & ttpmsk);
    }
    buf[got] = '\0';
    return got;
}

// Whether the line is lost: closed, or its carrier gone where carrier is watched
// (then closed when so set). Only the modem signals are asked, never what waits.
static bool lostline()
{
    if (ttyfd < 0)
        return true;
    if (xlocal && (!netconn || istncomport()) && ttcarr != 0 && !ttpipe && !ttpty && !ttfdflg) {
        int m = ttgmdm();
        if (m < 0) {
            if (gotsigs && (errno == EIO || errno == ENXIO)) {
                if (clsondisc)
                    ttclos(0);
                return true;
            }
            // No modem signals to read (a pty as the device): the count still
            // tells what is waiting.
        } else if (!(m & 4)) {
            if (clsondisc)
                ttclos(0);
            return true;
        }
    }
    return false;
}

int ttlost()
{
    return !le_data && lostline() ? 1 : 0;
}

int in_chk(int channel, int fd)
{
    if (channel == 1) {
        if (le_data)
            return le_inbuf();
        if (lostline())
            return -2;
    }
    int pending = 0;
    if (ioctl(fd, FIONREAD, &pending) < 0)
        pending = 0;
    if (channel == 0)
        return pending;
    if (my_count > 0)
        pending += my_count;
    return pending < 0 ? 0 : pending;
}

int ttchk()
{
    return in_chk(1, infd());
}

int ttpeek()
{
    return le_data ? le_inbuf() : my_count;
}

void ttflux()
{
    if (speakstelnet()) {
        while (my_count > 0) {
            int c = mybuf[++my_item];
            my_count--;
            if (c == 255)
                tt_tnopt(c);
        }
    }
    my_count = 0;
    my_item = -1;
}

int ttflui()
{
    le_init();
    ttflux();
    if ((netconn || (!xlocal && sstelnet)) && !ttpipe && !ttpty)
        return netflui();
    if (ttyfd < 0)
        return -1;
    tcflush(infd(), TCIFLUSH);
    return 0;
}

// Holds a descriptor non-blocking while a write runs, so that a peer that stops reading
// is met in the timed wait for room, never inside write() itself.
namespace {
struct NoBlock {
    int fd, fl = -1;
    explicit NoBlock(int d) : fd(d)
    {
        if (held(fd))
            return;
        fl = setnb(fd);
        if (fl & O_NONBLOCK)
            fl = -1;   // nothing to put back
    }
    ~NoBlock()
    {
        if (fl >= 0)
            fcntl(fd, F_SETFL, fl);
    }
    NoBlock(const NoBlock &) = delete;
    NoBlock &operator=(const NoBlock &) = delete;
};
}  // namespace

// The last output descriptor found not to be a socket: it goes straight to the mode
// change instead of trying send() first. Only a matter of speed when stale.
static int notsock = -1;

// Writes all of buf: the count, -1 after five failed attempts, on an error or when the
// line takes nothing for as long as the transfer waits for an answer, -3 when a TCP/IP
// connection broke (it is closed). A socket is asked not to block by send() itself, at
// no extra cost; anything else is held non-blocking for the call.
static int writeall(const unsigned char *buf, int n)
{
    int fd = outfd();
    std::optional<NoBlock> nb;
    if (fd == notsock)
        nb.emplace(fd);
    int secs = rcvtimo > 0 ? rcvtimo : timint;
    Deadline dl(secs);
    int done = 0;
    for (int attempt = 0; attempt < 5 && done < n;) {
        ssize_t w;
        if (!nb) {
            w = send(fd, buf + done, (size_t)(n - done), MSG_DONTWAIT);
            if (w < 0 && errno == ENOTSOCK) {
                notsock = fd;
                nb.emplace(fd);
                continue;
            }
        } else {
            w = write(fd, buf + done, (size_t)(n - done));
        }
        if (w > 0) {
            if (w > obest)
                obest = (int)w;
            done += (int)w;
            dl = Deadline(secs);   // the line moves: the limit counts from here
            if (done == n)
                break;
            // Taken in part: the line is full now, so the next call waits for room
            // instead of finding none.
            ofull = true;
            w = -1;
            errno = EAGAIN;
        }
        if (w < 0 && errno == EINTR) {
            qzchkjump();
            continue;
        }
        if (w < 0 && errno == EAGAIN) {
            // The line is full: wait for room.
            struct pollfd p = {fd, POLLOUT, 0};
            int r = qzpoll(&p, 1, dl.left_ms());
            if (r == 0) {
                // A time-out of the transfer like one waiting for an answer: counted
                // where its report shows it.
                debug(F101, "ttol no room on the line, secs", "", secs);
                if (what & (W_SEND | W_RECV | W_REMOTE))
                    timeouts++;
                errno = ETIMEDOUT;
                return -1;
            }
            if (r < 0)
                attempt++;
            continue;
        }
        attempt++;
        if (w < 0) {
            debug(F101, "ttol write errno", "", errno);
            if (netconn && ttnet == 1 && !ttpipe && !ttpty) {
                ttclos(0);
                return -3;
            }
            return -1;
        }
    }
    return done == n ? n : -1;
}

void ttodrop()
{
    oqueued = 0;
}

int ttoflush()
{
    if (oqueued == 0)
        return 0;
    int n = oqueued;
    oqueued = 0;
    written(n);
    if (ttyfd < 0 || outfd() < 0)
        return -3;
    int r = writeall(oqueue, n);
    return r < 0 ? r : 0;
}

int ttchkback()
{
    // An answer is looked for once per OQUEUELEN bytes written, or once the time a
    // person would not notice has passed: on a fast line that is a call every few
    // packets, not one per packet; on a slow one every packet still asks.
    constexpr auto askevery = std::chrono::milliseconds(10);
    if (!le_data && (ounasked == 0 || (ounasked < OQUEUELEN && qzclock::now() - oasked < askevery)))
        return my_count;
    ounasked = 0;
    oasked = qzclock::now();
    return ttchk();
}

static int lineout(const unsigned char *buf, int n);

int ttolq(const unsigned char *buf, int n)
{
    if (ttyfd < 0 || outfd() < 0) {
        ttodrop();
        return -3;
    }
    if (n <= 0)
        return 0;
    if (dblflag || 2 * n > gatherlimit()) {
        // Two do not go in one call: gathered, they would only be split again, so
        // each goes out at once.
        written(n);
        return lineout(buf, n);
    }
    if (oqueued + n > gatherlimit()) {
        int r = ttoflush();
        if (r < 0)
            return r;
    }
    std::memcpy(oqueue + oqueued, buf, (size_t)n);
    oqueued += n;
    return n;
}

int ttol(const unsigned char *buf, int n)
{
    if (n > 0)
        written(n);
    return lineout(buf, n);
}

// What is gathered, then all of buf, the bytes doubled where so set: as ttol.
static int lineout(const unsigned char *buf, int n)
{
    if (ttyfd < 0 || outfd() < 0) {
        ttodrop();
        return -3;
    }
    if (int r = ttoflush(); r < 0)
        return r;
    if (n <= 0)
        return 0;
    if (dblflag) {
        // The bytes are counted, not text: a NUL in a packet is sent like any other.
        auto *copy = static_cast<unsigned char *>(std::malloc((size_t)n * 2 + 1));
        if (copy) {
            int k = 0;
            for (int i = 0; i < n; i++) {
                copy[k++] = buf[i];
                if (dblt[buf[i]] & 2)
                    copy[k++] = buf[i];
            }
            copy[k] = '\0';
            int r = writeall(copy, k);
            std::free(copy);
            return r;
        }
    }
    return writeall(buf, n);
}

int ttoc(char c)
{
    if (ttyfd < 0 || outfd() < 0 || ttoflush() < 0)
        return -1;
    int fd = outfd();
    Deadline dl(15);
    unsigned char b = (unsigned char)c;
    for (;;) {
        struct pollfd p = {fd, POLLOUT, 0};
        int r = qzpoll(&p, 1, dl.left_ms());
        if (r == 0)
            return -1;   // 15 seconds without room
        if (r < 0)
            return -1;
        ssize_t w = write(fd, &b, 1);
        if (w == 1)
            return 0;
        if (w < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        return -1;
    }
}

int ttwait(int fd, int secs)
{
    (void)ttoflush();   // an answer may wait on it
    struct pollfd p = {fd, POLLIN, 0};
    int r = qzpoll(&p, 1, secs > 0 ? static_cast<int64_t>(secs) * 1000 : 0);
    return r > 0 ? 1 : 0;
}
