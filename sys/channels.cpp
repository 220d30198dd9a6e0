// The thirteen numbered file channels: opening, reading, writing and closing them,
// and the bulk buffers through which channels 2 and 3 carry transfer data.
#include "sys/files.h"
#include "sys/shell.h"
#include "sys/line.h"
#include "conn/connections.h"
#include "sys/console.h"
#include "core/startup.h"
#include "core/options.h"
#include "core/service.h"
#include "sys/auth.h"
#include "core/logs.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

FILE *fp[ZNFILS];
int ispipe[ZNFILS];
char zofmade[QZ_MAXPATH + 1] = "";
char zofbak[QZ_MAXPATH + 12] = "";
static dev_t zofdev;   // which file zofmade was, kept after it closes
static ino_t zofino;

char *zinbuffer = nullptr, *zinptr = nullptr;
int zincnt = 0;
char *zoutbuffer = nullptr, *zoutptr = nullptr;
int zoutcnt = 0;
int zobufsize = OBUFSIZE;
int zofblock = 1;
int zofbuffer = 1;

char fullname[QZ_MAXPATH + 1];
int64_t iflen = -1;

// Channel 2 state beside the buffer: a Ctrl-Z ended the text, and the descriptor
// reported its end (channel 2 is read with system reads, not through the stream).
static int zin_ctlz = 0;
static int zin_end = 0;

static bool inservice()
{
    return inserver && !local;
}

// A terminal channel of a service session: the client's console, not a file.
static bool servicetty(int n)
{
    return inservice() && (n == ZCTERM || n == ZSTDIO);
}

int zbufalloc()
{
    if (!zinbuffer) {
        zinbuffer = static_cast<char *>(std::malloc(INBUFSIZE));
        if (!zinbuffer)
            return -1;
        zinptr = zinbuffer;
    }
    if (!zoutbuffer) {
        zoutbuffer = static_cast<char *>(std::malloc(zobufsize > 0 ? zobufsize : OBUFSIZE));
        if (!zoutbuffer)
            return -1;
        zoutptr = zoutbuffer;
    }
    return 0;
}

static void zin_reset()
{
    zincnt = 0;
    zinptr = zinbuffer;
    zin_ctlz = 0;
    zin_end = 0;
}

static void zout_reset()
{
    zoutcnt = 0;
    zoutptr = zoutbuffer;
}

int chkfn(int n)
{
    if (n < 0 || n >= ZNFILS)
        return -1;
    return fp[n] ? 1 : 0;
}

int zopeni(int n, const char *name)
{
    debug(F111, "zopeni", name, n);
    if (chkfn(n) != 0)
        return 0;
    if (zbufalloc() < 0)
        return 0;
    if (n == ZSYSFN)   // a command pipe is opened only by zxcmd
        return 0;
    // The transfer input buffer belongs to channel 2: opening another channel
    // must not throw away what a transfer has buffered.
    if (n == ZIFILE)
        zin_reset();
    if (n == ZSTDIO) {
        if (is_a_tty(0)) {
            qzxfprintf(stderr, "Terminal input not allowed");
            return 0;
        }
        if (fp[ZIFILE])   // never lose an open transfer file, nor what it has buffered
            return 0;
        zin_reset();
        fp[ZIFILE] = stdin;
        ispipe[ZIFILE] = 0;
        return 1;
    }
    if (!name || !*name)
        return 0;
    if (!zinroot(name))
        return 0;
    if (n == ZIFILE) {
        // A name a walk found is reached through the levels the walk went through.
        fp[n] = zfdopen(zopenfound(name), "r");
    } else {
        fp[n] = std::fopen(name, "r");
    }
    int e = errno;
    ispipe[n] = 0;
    bool logit = qzxsyslog > 5 && qzxlogging;
    if (xferlog || logit)
        getfullname(name);
    if (!fp[n]) {
        debug(F111, "zopeni failed", name, e);
        keptoserr = e;
        errno = e;
        if (logit)
            syslog(LOG_INFO, "file[%d] %s: open failed (%m)", n, fullname);
        errno = e;
        qzxperror(logit ? fullname : name);
        errno = e;
        return 0;
    }
    if (logit)
        syslog(LOG_INFO, "file[%d] %s: open read ok", n, fullname);
    std::clearerr(fp[n]);
    return 1;
}

int zopeno(int n, const char *name, struct fileattr *, struct zfcb *fcb)
{
    debug(F111, "zopeno", name, n);
    if (fcb) {
        debug(F101, "zopeno fcb charset", "", fcb->cs);
        debug(F101, "zopeno fcb type", "", fcb->typ);
    }
    if (chkfn(n) != 0)
        return 0;
    if (zbufalloc() < 0)
        return 0;
    if (n == ZOFILE || n == ZCTERM || n == ZSTDIO)
        zofmade[0] = '\0';
    if (n == ZCTERM || n == ZSTDIO) {
        if (fp[ZOFILE])   // never lose an open transfer file
            return 0;
        fp[ZOFILE] = stdout;
        ispipe[ZOFILE] = 0;
        zout_reset();
        return 1;
    }
    if (!name || !*name)
        return 0;
    if (!zinroot(name))
        return 0;
    bool append = fcb && fcb->dsp == XYFZ_A;
    bool logit = qzxsyslog > 4 && qzxlogging;
    if (xferlog || logit)
        getfullname(name);
    // After a backup the new file is made in one step that fails when another copy made
    // the name meanwhile; that one is backed up in its turn.
    bool fresh = fcb && fcb->dsp == XYFZ_B;
    if (n == ZOFILE)
        zofbak[0] = '\0';
    int e = 0;
    for (int tries = 0; tries < 100; tries++) {
        if (fresh) {
            char *bak = nullptr;
            int b = zbackup(name, &bak);
            if (b < 0) {
                e = errno ? errno : EEXIST;
                break;
            }
            if (b == 0 && n == ZOFILE)
                std::snprintf(zofbak, sizeof zofbak, "%s", bak);
        }
        fp[n] = std::fopen(name, append ? "a" : fresh ? "wx" : "w");
        e = errno;
        if (fp[n] || !fresh || e != EEXIST)
            break;
    }
    ispipe[n] = 0;
    if (fp[n]) {
        // The logs are unbuffered so that a crash loses nothing; the session log
        // is written with system writes, which must not pass buffered stream data.
        if (n == ZDFILE || n == ZTFILE || n == ZSFILE)
            std::setvbuf(fp[n], nullptr, _IONBF, 0);
        if (n == ZOFILE) {
            // Kept qualified: the directory may change before the clean-up. Only a
            // plain file counts as made: a device such as /dev/full is never deleted.
            struct stat zst {};
            bool plain = fstat(fileno(fp[n]), &zst) == 0 && S_ISREG(zst.st_mode);
            if (!append && plain && !zfnqfp(name, (int)sizeof zofmade, zofmade))
                std::snprintf(zofmade, sizeof zofmade, "%s", name);
            zofdev = !append && plain ? zst.st_dev : 0;
            zofino = !append && plain ? zst.st_ino : 0;
            if (!zofblock) {
                int flags = fcntl(fileno(fp[n]), F_GETFL, 0);
                if (flags >= 0)
                    fcntl(fileno(fp[n]), F_SETFL, flags | O_NONBLOCK);
            } else if (!zofbuffer) {
                std::setvbuf(fp[n], nullptr, _IONBF, 0);
            }
        }
        // A guest's files that the service writes for it get the guest permissions;
        // files it only reads or that hold commands are left alone.
        if (isguest && n != ZIFILE && n != ZSYSFN && n != ZRFILE && n != ZDIFIL)
            fchmod(fileno(fp[n]), (mode_t)qzxperms);
        if (logit)
            syslog(LOG_INFO, "file[%d] %s: %s ok", n, fullname, append ? "append" : "create");
    } else {
        debug(F111, "zopeno failed", name, e);
        keptoserr = e;
        errno = e;
        if (logit)
            syslog(LOG_INFO, "file[%d] %s: %s failed (%m)", n, fullname, append ? "append" : "create");
        errno = e;
    }
    zout_reset();
    errno = e;   // the caller tells a taken name from other failures
    return fp[n] ? 1 : 0;
}

int zdelmade(const char *name)
{
    struct stat st {};
    if (!name || !*name || lstat(name, &st) != 0 || !S_ISREG(st.st_mode) || !zofino ||
        st.st_dev != zofdev || st.st_ino != zofino)
        return -1;
    return zdelet(name);
}

int zclose(int n)
{
    debug(F101, "zclose", "", n);
    if (chkfn(n) < 1)
        return 0;
    int dump = 0;
    if (n == ZOFILE && zoutcnt > 0)
        dump = zoutdump();
    int rc = 1;
    if (n == ZOFILE)
        zofmade[0] = '\0';
    if (ispipe[n]) {   // only a pipe's own channel ends its command
        rc = zclosf(n);
    } else {
        if (fp[n] == stdin || fp[n] == stdout) {
            // Standard streams are only released, never closed.
            if (fp[n] == stdout && std::fflush(stdout) == EOF)
                rc = -1;
        } else if (std::fclose(fp[n]) == EOF) {
            rc = -1;
        }
        fp[n] = nullptr;
        ispipe[n] = 0;
    }
    if (n == ZIFILE)
        zin_reset();
    iflen = -1;
    if (rc < 0 || dump < 0)
        return -1;
    if ((n == ZIFILE || n == ZOFILE) && xferlog) {
        if (!iqlogopen)
            doiqlog();
        if (iqlogopen)
            iqlogrecord(n);
    }
    return 1;
}

// Channel 2 takes its bytes from the connection in service mode when it is
// standard input: whatever is waiting, at most a buffer full.
static int zinfill_service()
{
    int n = ttchk();
    if (n < 0)
        return -2;
    if (n == 0) {
        zincnt = 0;
        zinptr = zinbuffer;
        return -1;
    }
    if (n > INBUFSIZE)
        n = INBUFSIZE;
    int got = 0;
    while (got < n) {
        int c = coninc(0);
        if (c < 0)
            break;
        zinbuffer[got++] = (char)c;
    }
    if (got == 0)
        return -2;
    zinptr = zinbuffer + 1;
    zincnt = got - 1;
    return zinbuffer[0] & 0xff;
}

int zinfill()
{
    errno = 0;
    if (!fp[ZIFILE] || zbufalloc() < 0)
        return -1;
    if (inservice() && fp[ZIFILE] == stdin)
        return zinfill_service();
    if (zin_ctlz)   // a Ctrl-Z ended the text: the file stays at its end
        return -1;
    bool fromcmd = qactive && ispipe[ZIFILE];
    if (!fromcmd && zin_end)
        return -1;
    std::clearerr(fp[ZIFILE]);
    int fd = fileno(fp[ZIFILE]);
    if (fromcmd) {
        if (!srvping)
            return -3;
        if (!ttwait(fd, 1))
            return -3;
    }
    ssize_t count;
    do {
        count = read(fd, zinbuffer, INBUFSIZE);
    } while (count < 0 && errno == EINTR);
    if (count > 0) {
        if (!binary && eofmethod == 1) {
            char *z = static_cast<char *>(std::memchr(zinbuffer, 26, count));
            if (z) {
                zin_ctlz = 1;
                if (z == zinbuffer) {
                    zincnt = 0;
                    return -1;
                }
                count = z - zinbuffer;
            }
        }
        zinptr = zinbuffer + 1;
        zincnt = (int)count - 1;
        return zinbuffer[0] & 0xff;
    }
    if (count < 0) {
        zincnt = 0;
        if (errno != EAGAIN)
            keptoserr = errno;
        return errno == EAGAIN ? -3 : -2;
    }
    zin_end = 1;
    zincnt = 0;
    return -1;
}

int zchin(int n, int *c)
{
    int a;
    if (servicetty(n)) {
        a = coninc(0);
    } else if (n == ZIFILE) {
        a = sndarray ? agnbyte() : zminchar();
    } else {
        if (chkfn(n) < 1)
            return -1;
        a = std::getc(fp[n]);
        if (a == EOF)
            return -1;
        if (!binary && eofmethod == 1 && a == 26)
            return -1;
    }
    if (a < 0)
        return -1;
    *c = a & 0xff;
    return 0;
}

// Puts back the byte that zchin just gave, where the source allows it.
static void zunchin(int n, int c)
{
    if (n == ZIFILE) {
        if (!sndarray && zinbuffer && zinptr > zinbuffer && zincnt >= 0) {
            zinptr--;
            zincnt++;
        }
    } else if (chkfn(n) > 0 && !(inservice() && n == ZSTDIO)) {
        std::ungetc(c, fp[n]);
    }
}

int zxin(int n, char *buf, int x)
{
    if (!buf || x <= 0 || chkfn(n) < 1)
        return 0;
    if (n == ZIFILE) {
        // Bytes already buffered come first; then one system read.
        if (zincnt > 0) {
            int k = zincnt < x ? zincnt : x;
            std::memcpy(buf, zinptr, k);
            zinptr += k;
            zincnt -= k;
            return k;
        }
        ssize_t r;
        do {
            r = read(fileno(fp[n]), buf, x);
        } while (r < 0 && errno == EINTR);
        return r > 0 ? (int)r : 0;
    }
    size_t r = std::fread(buf, 1, x, fp[n]);
    return (int)r;
}

size_t zbufahead(FILE *f, const char **p)
{
    // The fields are those the C library's own getc_unlocked reads and advances.
    if (f->_IO_read_ptr >= f->_IO_read_end) {
        int c = getc(f);   // fills the buffer, or meets the end
        if (c == EOF)
            return 0;
        ungetc(c, f);   // the byte just taken: only steps back in the buffer
    }
    *p = f->_IO_read_ptr;
    return (size_t)(f->_IO_read_end - f->_IO_read_ptr);
}

void zbuftake(FILE *f, size_t k)
{
    f->_IO_read_ptr += k;
}

namespace {

// Where zsinl takes its bytes: a channel byte by byte through zchin, or a stream whose
// block buffer gives runs of ordinary bytes at once.
struct chanbytes {
    int n;
    int get()
    {
        int c;
        return zchin(n, &c) < 0 ? -1 : c;
    }
    void unget(int c) { zunchin(n, c); }
    int run(char *, int) { return 0; }
};

struct streambytes {
    FILE *f;
    bool ctlz;   // a Ctrl-Z ends the text, as zchin has it
    int get()
    {
        int a = std::getc(f);
        return a == EOF || (ctlz && a == 26) ? -1 : a;
    }
    void unget(int c) { std::ungetc(c, f); }
    // Copies to out (room bytes at most) the bytes up to the first one the line-end
    // rules look at: the end-of-line byte, a CR when CR LF ends lines, a Ctrl-Z.
    int run(char *out, int room)
    {
        const char *p = nullptr;
        size_t k = zbufahead(f, &p);
        if (k > (size_t)room)
            k = (size_t)room;
        if (k == 0)
            return 0;
        for (int stop : {feol ? feol : '\r', ctlz ? 26 : -1}) {
            if (stop < 0)
                continue;
            if (const void *q = std::memchr(p, stop, k))
                k = (size_t)((const char *)q - p);
        }
        std::memcpy(out, p, k);
        zbuftake(f, k);
        return (int)k;
    }
};

template <class Bytes> int cutline(Bytes &src, char *buf, int x)
{
    buf[0] = '\0';
    int stored = 0;
    bool readany = false;
    bool heldcr = false;
    int c;
    while (stored < x) {
        if (!heldcr) {
            int k = src.run(buf + stored, x - stored);
            if (k > 0) {
                stored += k;
                readany = true;
                continue;
            }
        }
        if ((c = src.get()) < 0) {
            if (heldcr)   // a CR at the very end is data
                buf[stored++] = '\r';
            buf[stored] = '\0';
            return readany ? 0 : -1;
        }
        readany = true;
        if (feol != 0) {
            if (c == feol)
                break;
            buf[stored++] = (char)c;
            continue;
        }
        if (heldcr) {
            if (c == '\n') {
                heldcr = false;
                break;
            }
            buf[stored++] = '\r';
            if (c == '\r')   // this CR may begin the line end
                continue;
            heldcr = false;
            if (stored < x)
                buf[stored++] = (char)c;
            else
                src.unget(c);
            continue;
        }
        if (c == '\r') {
            heldcr = true;
            continue;
        }
        buf[stored++] = (char)c;
    }
    if (heldcr && stored >= x)   // no room left for the held CR: leave it for the next line
        src.unget('\r');
    buf[stored] = '\0';
    return 0;
}

}  // namespace

int zsinl(int n, char *buf, int x)
{
    if (!buf || chkfn(n) < 1)
        return -1;
    // Channel 2 has its own transfer buffer, and a service session's terminal is the
    // line; every other channel is a stream.
    if (n == ZIFILE || servicetty(n)) {
        chanbytes src{n};
        return cutline(src, buf, x);
    }
    streambytes src{fp[n], !binary && eofmethod == 1};
    return cutline(src, buf, x);
}

int zchout(int n, int c)
{
    if (servicetty(n))
        return 0;
    if (chkfn(n) < 1)
        return -1;
    if (n == ZSFILE) {
        char b = (char)c;
        return write(fileno(fp[n]), &b, 1) == 1 ? 0 : -1;
    }
    if (std::putc(c & 0xff, fp[n]) == EOF && std::ferror(fp[n]))
        return -1;
    return 0;
}

int writeall(int fd, const char *s, size_t len)
{
    while (len > 0) {
        ssize_t w = write(fd, s, len);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return -1;   // a write that takes nothing would loop for ever
        s += w;
        len -= (size_t)w;
    }
    return 0;
}

int zsout(int n, const char *s)
{
    if (servicetty(n))
        return 0;
    if (chkfn(n) < 1)
        return -1;
    if (!s || !*s)
        return 0;
    if (n == ZSFILE)
        return writeall(fileno(fp[n]), s, std::strlen(s));
    if (std::fputs(s, fp[n]) == EOF)
        return -1;
    if (n == ZWFILE)
        std::fflush(fp[n]);
    return 0;
}

int zsoutv(int n, std::initializer_list<std::string_view> parts)
{
    if (servicetty(n))
        return 0;
    if (chkfn(n) < 1)
        return -1;
    std::string rec;
    for (std::string_view p : parts)
        rec.append(p);
    if (rec.empty())
        return 0;
    if (std::fflush(fp[n]) == EOF)   // what the stream holds goes first
        return -1;
    return writeall(fileno(fp[n]), rec.data(), rec.size());
}

int zsoutl(int n, const char *s)
{
    // A log or a WRITE file may be appended to by other copies at the same time: the
    // line and its end go in one write, so that lines interleave whole. The transfer
    // output and the console keep their own buffering.
    if (n != ZOFILE && n != ZCTERM && n != ZSTDIO)
        return zsoutv(n, {s ? s : "", "\n"});
    if (zsout(n, s) < 0)
        return -1;
    if (servicetty(n))
        return 0;
    return std::fputs("\n", fp[n]) == EOF ? -1 : 0;
}

// Exactly the x bytes given, NULs among them: the buffer need not be a string.
int zsoutx(int n, const char *s, int x)
{
    if (!s || x <= 0)
        return 0;
    if (servicetty(n))
        return x;
    if (chkfn(n) < 1)
        return -1;
    std::fflush(fp[n]);   // keep the order of earlier stream writes
    return writeall(fileno(fp[n]), s, (size_t)x) < 0 ? -1 : x;
}

int zmchoutn(const char *s, int len)
{
    while (len > 0) {
        int room = zobufsize - zoutcnt;
        int k = len < room ? len : room;
        std::memcpy(zoutptr, s, (size_t)k);
        zoutptr += k;
        zoutcnt += k;
        s += k;
        len -= k;
        if (zoutcnt >= zobufsize && zoutdump() < 0)
            return -1;
    }
    return 0;
}

int zoutdump()
{
    zoutptr = zoutbuffer;
    if (zoutcnt == 0)
        return 0;
    if (zoutcnt < 0) {
        zoutcnt = 0;
        return -1;
    }
    if (!fp[ZOFILE]) {
        zoutcnt = 0;
        return -1;
    }
    if (inservice() && fp[ZOFILE] == stdout) {
        zoutcnt = 0;
        return 0;
    }
    std::fflush(fp[ZOFILE]);
    int rc = writeall(fileno(fp[ZOFILE]), zoutbuffer, (size_t)zoutcnt);
    if (rc < 0) {
        keptoserr = errno;
        debug(F101, "zoutdump write error", "", errno);
    }
    zoutcnt = 0;
    return rc;
}

int zfseek(int64_t offset)
{
    zincnt = -1;
    zin_ctlz = 0;
    zin_end = 0;
    if (!fp[ZIFILE])
        return -1;
    std::clearerr(fp[ZIFILE]);
    return lseek(fileno(fp[ZIFILE]), (off_t)offset, SEEK_SET) < 0 ? -1 : 0;
}

void zkself()
{
    int rc = kill(getppid(), SIGHUP);
    debug(F101, "zkself", "", rc);
    std::exit(rc == 0 ? 0 : 255);
}
