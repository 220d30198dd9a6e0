// The numbered FILE channels of scripts: the channel table and the operations on one
// channel with their error codes and texts, and the FILE command (with its one-word
// forms FOPEN, FREAD ...) that drives them. The \f_ functions call the same operations.
#include "settings/show.h"
#include "xfercmd/xfer.h"
#include "xfercmd/filecmds.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// One open channel.
struct z_chanrec {
    FILE *stream = nullptr;
    int mode = 0;          // ZF_ bits given to z_open
    int64_t line = 0;      // lines before the current position, -1 unknown
    int lastop = 0;        // 1 read, 2 write: an update stream must be repositioned between them
    char name[QZ_PATHBUF] = "";   // fully qualified name
};

static std::vector<std::unique_ptr<z_chanrec>> z_file;   // one slot per channel, null when free
int z_maxchan = -2;
static int z_inited = 0;
int z_nopen = 0;
int z_error = 0;
int64_t z_filcount = -1;
static constexpr int z_openmax = 16;   // shown by FILE LIST as the system's limit

// The opening text of each mode value; null where the combination is refused.
static constexpr const char *openhow[16] = {
    nullptr, "r", "w", "r+", "a", nullptr, "a", nullptr,
    nullptr, "r", "w", "r+", "a", nullptr, "a", nullptr};

const char *qzferror(int e)
{
    switch (e) {
    case 0: return "No error";
    case -1: return qz_errstr();
    case -2: return "End of file";
    case -3: return "File not open";
    case -4: return "Channel out of range";
    case -5: return "Parameter out of range";
    case -6: return "File not found";
    case -8: return "Too many files open";
    case -9: return "Operation conflicts with OPEN mode";
    case -10: return "Access denied";
    case -11: return "Illegal combination of OPEN modes";
    case -12: return "Buffer overflow";
    case -13: return "Current line number unknown";
    case -14: return "Off limits";
    case -99: return "OPEN mode not supported";
    case -999: return "Operation fails - reason unknown";
    default: return "Error number out of range";
    }
}

// The checks every channel operation makes first: the record, or null with z_error set.
static z_chanrec *chan(int n)
{
    if (!z_inited) {
        z_error = -3;
        return nullptr;
    }
    if (n < 0 || n >= z_maxchan) {
        z_error = -4;
        return nullptr;
    }
    if (!z_file[(size_t)n]) {
        z_error = -3;
        return nullptr;
    }
    return z_file[(size_t)n].get();
}

// C streams open for update must be repositioned between reading and writing, else
// the data read or written is undefined.
static void reposition(z_chanrec *c, int op)
{
    if ((c->mode & ZF_READ) && (c->mode & (ZF_WRITE | ZF_APPEND)) && c->lastop && c->lastop != op)
        (void)fseeko(c->stream, 0, SEEK_CUR);
    c->lastop = op;
}

int z_open(const char *name, int mode)
{
    if (!name || !*name)
        return z_error = -7;
    if (mode & 16)
        return z_error = -99;
    if (mode < 0 || mode > 15)
        return z_error = -5;
    const char *how = openhow[mode];
    if (!how)
        return z_error = -11;
    if (!z_inited) {
        if (qzmaxfiles > 0 && z_maxchan < qzmaxfiles - 18)
            z_maxchan = qzmaxfiles - 18;
        if (z_maxchan < 16)
            z_maxchan = 16;
        try {
            z_file.resize((size_t)z_maxchan);
        } catch (const std::bad_alloc &) {
            return z_error = -8;
        }
        z_inited = 1;
    }
    int n = 0;
    while (n < z_maxchan && z_file[(size_t)n])
        n++;
    if (n >= z_maxchan)
        return z_error = -8;
    std::unique_ptr<z_chanrec> rec(new (std::nothrow) z_chanrec);
    if (!rec)
        return z_error = -8;
    errno = 0;
    FILE *f = std::fopen(name, how);
    if (!f) {
        int e = errno;
        return z_error = (e == EMFILE || e == ENFILE) ? -8 : e ? -1 : -999;
    }
    rec->stream = f;
    rec->mode = mode;
    rec->line = 0;
    if (!zfnqfp(name, (int)sizeof rec->name, rec->name))
        (void)qzstrncpy(rec->name, name, (int)sizeof rec->name);
    z_file[(size_t)n] = std::move(rec);
    z_nopen++;
    debug(F111, "z_open", name, n);
    z_error = 0;
    return n;
}

int z_close(int n)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    int rc = std::fclose(c->stream) ? -1 : 0;
    int e = errno;   // kept for the error text
    z_file[(size_t)n].reset();
    z_nopen--;
    errno = e;
    return z_error = rc;
}

int z_out(int n, const char *buf, int count, int flags)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    if (!(c->mode & (ZF_WRITE | ZF_APPEND)))
        return z_error = -9;
    if (!buf)
        buf = "";
    if (count < 0) {
        if (flags < 0)
            return z_error = -5;
        count = (int)std::strlen(buf);
    }
    reposition(c, 2);
    errno = 0;
    size_t put;
    if (flags < 0) {
        put = 0;
        while (put < (size_t)count && putc(0, c->stream) != EOF)
            put++;
        c->line = -1;
    } else if (c->mode & ZF_APPEND) {
        // Other copies may append to the same file: the text with its line end goes in
        // one write, so that lines interleave whole and never at a buffer's edge.
        std::string rec(buf, (size_t)count);
        if (flags == 0)
            rec += '\n';
        if (std::fflush(c->stream) == EOF || writeall(fileno(c->stream), rec.data(), rec.size()) < 0)
            return z_error = errno ? -1 : -999;
        if (flags == 0 && c->line >= 0)
            c->line++;
        else if (flags > 0)
            c->line = -1;
        z_error = 0;
        return (int)rec.size();
    } else if (count == 1 && !*buf) {
        put = putc(0, c->stream) == EOF ? 0 : 1;
    } else {
        put = std::fwrite(buf, 1, (size_t)count, c->stream);
    }
    if (put < (size_t)count)
        return z_error = errno ? -1 : -999;
    int total = count;
    if (flags == 0) {
        // A line end that cannot be written is a failed write, not a shorter line.
        if (putc('\n', c->stream) == EOF)
            return z_error = errno ? -1 : -999;
        total++;
        if (c->line >= 0)
            c->line++;
    } else if (flags > 0) {
        c->line = -1;
    }
    z_error = 0;
    return total;
}

int z_in(int n, char *buf, int size, int length, int flags)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    if (!(c->mode & ZF_READ))
        return z_error = -9;
    if (!buf)
        return z_error = -5;
    if (size > 0)
        buf[0] = '\0';
    if (length == 0)
        return z_error = 0;
    if (length < 0 || size < 0 || length >= size)
        return z_error = -5;
    reposition(c, 1);
    errno = 0;
    int got = 0;
    if (flags) {
        got = (int)std::fread(buf, 1, (size_t)length, c->stream);
        buf[got] = '\0';
        c->line = -1;
    } else {
        // Cut from the stream's block buffer: a line longer than length leaves the
        // rest for the next read, as byte by byte reading would.
        bool ended = false;
        const char *p = nullptr;
        size_t ahead;
        while (got < length && (ahead = zbufahead(c->stream, &p)) > 0) {
            size_t k = std::min(ahead, (size_t)(length - got));
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', k));
            if (nl)
                k = (size_t)(nl - p);
            std::memcpy(buf + got, p, k);
            got += (int)k;
            zbuftake(c->stream, nl ? k + 1 : k);
            if (nl) {
                ended = true;
                break;
            }
        }
        buf[got] = '\0';
        if ((got > 0 || ended) && c->line >= 0)
            c->line++;
        if (got == 0 && ended)
            return 0;   // an empty line; z_error stays as it was
    }
    if (got == 0) {
        if (std::feof(c->stream))
            return z_error = -2;
        if (std::ferror(c->stream))
            return z_error = -1;
        return 0;
    }
    z_error = 0;
    return got;
}

int z_flush(int n)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    if (!(c->mode & (ZF_WRITE | ZF_APPEND)))
        return z_error = -9;
    return z_error = std::fflush(c->stream) ? -1 : 0;
}

int z_seek(int n, int64_t pos)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    int rc;
    if (pos >= 0)
        rc = fseeko(c->stream, (off_t)pos, SEEK_SET);
    else if (pos == -2)
        rc = fseeko(c->stream, -1, SEEK_END);
    else
        rc = fseeko(c->stream, 0, SEEK_END);
    c->lastop = 0;
    if (rc)
        return z_error = -1;
    c->line = pos == 0 ? 0 : -1;
    return z_error = 0;
}

// Where the line ends fall in a stream read from where it stood.
struct lfscan {
    int64_t count = 0;     // line ends seen
    int64_t after = -1;    // the place just past the last of them
    int64_t before = -1;   // the place just past the one before that
};

static constexpr size_t lfblock = 65536;

// Reads up to and past the want-th line end (want < 0: to the end of the file), leaving
// the stream just past it or at the end. A file is read a block at a time and the stream
// put back after the line end; one that cannot be placed (a pipe) a byte at a time, so
// that nothing past the line end is taken from it. False on a read or seek error.
static bool scanlf(FILE *f, int64_t want, lfscan *s)
{
    if (want == 0)
        return true;
    off_t at = ftello(f);
    if (at < 0) {
        int64_t pos = 0;
        int ch;
        while (s->count != want && (ch = getc(f)) != EOF) {
            pos++;
            if (ch == '\n') {
                s->count++;
                s->before = s->after;
                s->after = pos;
            }
        }
        return !std::ferror(f);
    }
    std::vector<char> buf(lfblock);
    for (;;) {
        size_t got = std::fread(buf.data(), 1, lfblock, f);
        const char *p = buf.data(), *end = p + got;
        while (s->count != want && (p = static_cast<const char *>(std::memchr(p, '\n', (size_t)(end - p))))) {
            p++;
            s->count++;
            s->before = s->after;
            s->after = (int64_t)at + (p - buf.data());
        }
        if (s->count == want)
            return fseeko(f, (off_t)s->after, SEEK_SET) == 0;
        at += (off_t)got;
        if (got < lfblock)
            return !std::ferror(f);
    }
}

int64_t z_line(int n, int64_t target)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    if (target == 0)
        return z_seek(n, 0);
    // Lines are found by reading: a channel that cannot be read has none to count.
    if (!(c->mode & ZF_READ))
        return z_error = -9;
    if (target < 0) {
        if (z_seek(n, 0) < 0)
            return z_error;
        lfscan s;
        if (!scanlf(c->stream, -1, &s))
            return z_error = -1;
        if (target == -2) {
            if (z_seek(n, s.before) < 0)
                return z_error;
            // With fewer than two line ends this is the end of the file; the line number
            // is still that of the last line (0 when there is no line end at all).
            c->line = s.count > 0 ? s.count - 1 : 0;
        } else {
            c->line = s.count;
        }
        return z_error = 0;
    }
    if (c->line < 0 || c->line > target) {
        if (z_seek(n, 0) < 0)
            return z_error;
    }
    reposition(c, 1);
    lfscan s;
    bool ok = scanlf(c->stream, target - c->line, &s);
    if (!ok || s.count != target - c->line) {
        c->line = -1;
        return z_error = !ok || std::ferror(c->stream) ? -999 : -2;
    }
    c->line = target;
    z_error = 0;
    return target;
}

// The channel is at the end of its file: the stream says so, or its position is the
// file's size.
static bool ateof(z_chanrec *c)
{
    if (std::feof(c->stream))
        return true;
    off_t pos = ftello(c->stream);
    return pos >= 0 && zgetfs(c->name) == (int64_t)pos;
}

int z_getmode(int n)
{
    if (!z_inited)
        return 0;
    if (n < 0 || n >= z_maxchan)
        return z_error = -4;
    z_chanrec *c = z_file[(size_t)n].get();
    if (!c)
        return 0;
    z_error = 0;
    return c->mode | (ateof(c) ? ZF_EOF : 0);
}

const char *z_getname(int n)
{
    z_chanrec *c = chan(n);
    if (!c)
        return nullptr;
    z_error = 0;
    return c->name;
}

int64_t z_getline(int n)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    if (c->line < 0)
        return z_error = -13;
    z_error = 0;
    return c->line;
}

int64_t z_getpos(int n)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    off_t pos = ftello(c->stream);
    if (pos < 0)
        return z_error = -1;
    z_error = 0;
    return (int64_t)pos;
}

int z_getfnum(int n)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    z_error = 0;
    return fileno(c->stream);
}

// Line ends in a stream from where it stands to its end.
static int64_t countlf(FILE *f)
{
    lfscan s;
    (void)scanlf(f, -1, &s);
    return s.count;
}

int64_t z_count(int n, int unit)
{
    z_chanrec *c = chan(n);
    if (!c)
        return z_error;
    z_error = 0;
    if (unit == 1)
        return zgetfs(c->name);
    if (!(c->mode & ZF_READ)) {
        // A channel open for writing only cannot be read back: count what is written
        // through the name instead.
        (void)std::fflush(c->stream);
        FILE *f = std::fopen(c->name, "r");
        if (!f)
            return z_error = -1;
        int64_t count = countlf(f);
        std::fclose(f);
        return count;
    }
    off_t pos = ftello(c->stream);
    if (pos < 0 || fseeko(c->stream, 0, SEEK_SET) < 0)
        return z_error = -1;
    int64_t count = countlf(c->stream);
    (void)fseeko(c->stream, pos, SEEK_SET);
    c->lastop = 0;
    return count;
}

// ------------------------------------------------------------------ the FILE command

enum { FOP_OPEN = 0, FOP_CLOSE = 1, FOP_READ = 2, FOP_WRITE = 4, FOP_REWIND = 5, FOP_LIST = 6,
       FOP_FLUSH = 7, FOP_SEEK = 8, FOP_STATUS = 9, FOP_COUNT = 10 };

static constexpr kwentry fctab[] = {
    {"close", FOP_CLOSE, 0},  {"count", FOP_COUNT, 0},   {"flush", FOP_FLUSH, 0},
    {"list", FOP_LIST, 0},    {"open", FOP_OPEN, 0},     {"read", FOP_READ, 0},
    {"rewind", FOP_REWIND, 0}, {"seek", FOP_SEEK, 0},    {"status", FOP_STATUS, 0},
    {"write", FOP_WRITE, 0}};
static constexpr int nfctab = (int)(sizeof fctab / sizeof fctab[0]);

static constexpr int A = KW_ARG, H = KW_HIDDEN;

static constexpr kwentry fopntab[] = {
    {"/append", ZF_APPEND, 0}, {"/binary", ZF_BINARY, 0},
    {"/read", ZF_READ, 0},     {"/write", ZF_WRITE, 0}};

enum { FR_LINE = 1, FR_CHAR = 2, FR_SIZE = 3, FR_TRIM = 4, FR_UNTAB = 5, FR_STRING = 6,
       FR_LPAD = 7, FR_RPAD = 8 };
static constexpr kwentry freadtab[] = {
    {"/block", FR_SIZE, A | H}, {"/byte", FR_CHAR, H},   {"/character", FR_CHAR, 0},
    {"/line", FR_LINE, 0},      {"/size", FR_SIZE, A},   {"/trim", FR_TRIM, 0},
    {"/untabify", FR_UNTAB, 0}};
static constexpr kwentry fwritetab[] = {
    {"/block", FR_SIZE, A | H}, {"/byte", FR_CHAR, H},  {"/character", FR_CHAR, 0},
    {"/line", FR_LINE, 0},      {"/lpad", FR_LPAD, A},  {"/rpad", FR_RPAD, A},
    {"/size", FR_SIZE, A},      {"/string", FR_STRING, 0}};

enum { SK_BYTE = 1, SK_LINE = 2, SK_REL = 3, SK_ABS = 4, SK_FIND = 5 };
static constexpr kwentry fseektab[] = {
    {"/absolute", SK_ABS, 0}, {"/byte", SK_BYTE, 0},     {"/character", SK_BYTE, H},
    {"/find", SK_FIND, A},    {"/line", SK_LINE, 0},     {"/relative", SK_REL, 0}};
static constexpr kwentry seekwhere[] = {{"eof", 1, 0}, {"last", 2, 0}};

enum { CN_BYTES = 1, CN_LINES = 2, CN_LIST = 3, CN_NOLIST = 4 };
static constexpr kwentry fcnttab[] = {
    {"/bytes", CN_BYTES, 0}, {"/characters", CN_BYTES, H}, {"/lines", CN_LINES, 0},
    {"/list", CN_LIST, 0},   {"/nolist", CN_NOLIST, 0},    {"/quiet", CN_NOLIST, H}};

static constexpr kwentry closeall[] = {{"all", 1, 0}};

template <size_t N> static constexpr int rows(const kwentry (&)[N]) { return (int)N; }

// The data buffer of FILE READ and FILE WRITE, and the room they may use of it.
static constexpr int FBUFSIZ = 32773;
static char fbuf[FBUFSIZ + 1];

static int fail(const char *msg)
{
    qzxprintf("%s", msg);
    success = 0;
    return CM_FAILED;
}

// The next switch of a chain that ends in an operand: its code (hasval says a value
// follows), SW_OPERAND when the operand came, or a parser status. valopt: bit 1 << code
// for each switch that may come without its value.
static int nextsw(fielddesc *sw, bool *hasval, unsigned valopt = 0)
{
    int x = cmfdb(sw);
    if (x < 0)
        return x;
    if (cmresult.fcode != FC_KEY)
        return SW_OPERAND;
    int c = cmgbrk();
    *hasval = c == ':' || c == '=';
    int flags = cmgkwflgs();
    if (*hasval && !(flags & KW_ARG))
        return fail("?This switch does not take an argument\n");
    if (!*hasval && (flags & KW_ARG) && !(valopt & (1u << cmresult.nresult)))
        return fail("?This switch requires an argument\n");
    return cmresult.nresult;
}

// A /SIZE value: 0 with *n set, or a parser status after the message.
static int sizevalue(int *n)
{
    int x = cmnum("Bytes", "", 10, n, xxstring);
    if (x == CM_MISSING)
        return fail("?Number required\n");
    if (x < 0)
        return x;
    if (*n > FBUFSIZ) {
        qzxprintf("?Maximum FREAD/FWRITE size is %d\n", FBUFSIZ);
        success = 0;
        return CM_FAILED;
    }
    return 0;
}

// A variable name for OPEN and READ, its backslash dropped from "\%a" and "\&a[1]":
// 0, or a parser status after the message.
static int varname(std::string &name)
{
    int y = cmdvarname(name);
    if (y == -2)
        return fail("?Syntax error in variable name\n");
    return y < 0 ? CM_FAILED : 0;
}

// The special channel numbers of scripts: -9 fails quietly, -8 does nothing. true when
// the command is finished with that.
static bool special(int ch)
{
    if (ch == -9) {
        success = 0;
        return true;
    }
    if (ch == -8) {
        success = 1;
        return true;
    }
    return false;
}

// The number of the only open channel as text, or "" when there are none or several.
static const char *onlychannel()
{
    static char buf[16];
    buf[0] = '\0';
    if (z_nopen == 1)
        for (int i = 0; i < z_maxchan; i++)
            if (z_file[(size_t)i]) {
                snprintf(buf, sizeof buf, "%d", i);
                break;
            }
    return buf;
}

// A channel number field with nothing before it: 0 with *ch set, or a parser status.
static int channel(int *ch, const char *dflt = "")
{
    int x = cmnum("Channel number", dflt, 10, ch, xxstring);
    if (x == CM_MISSING)
        return fail("?Channel number required\n");
    return x < 0 ? x : 0;
}

// Switches and then a channel number: each switch goes to onsw (a parser status when it
// fails); 0 with *ch set, or a parser status.
template <class F>
static int switches_channel(const kwentry *tab, int n, int *ch, unsigned valopt, F onsw)
{
    fielddesc sw, nf;
    cmfdbi(&nf, FC_NUM, "Channel number", "", "", 10, 0, xxstring, nullptr, nullptr);
    cmfdbi(&sw, FC_KEY, "Channel or switch", "", "", n, KWO_SWITCH, xxstring, tab, &nf);
    for (;;) {
        bool hasval = false;
        int x = nextsw(&sw, &hasval, valopt);
        if (x == CM_MISSING)
            return fail("?Channel number required\n");
        if (x == SW_OPERAND) {
            *ch = cmresult.nresult;
            return 0;
        }
        if (x < 0)
            return x;
        if ((x = onsw(x, hasval)) < 0)
            return x;
    }
}

static int fileopen()
{
    int mode = 0;
    fielddesc sw, vf;
    cmfdbi(&vf, FC_FLD, "", "", "", 0, 0, nullptr, nullptr, nullptr);
    cmfdbi(&sw, FC_KEY, "Variable or switch", "", "", rows(fopntab), KWO_SWITCH, xxstring,
           fopntab, &vf);
    std::string var;
    for (;;) {
        bool hasval = false;
        int x = nextsw(&sw, &hasval);
        if (x == CM_MISSING)
            return fail("?Variable name and file name required\n");
        if (x == SW_OPERAND) {
            var = cmresult.sresult ? cmresult.sresult : "";
            break;
        }
        if (x < 0)
            return x;
        mode |= x;
    }
    if (var.empty() || chknum(var.c_str()))
        return fail("?Variable name required\n");
    int x = varname(var);
    if (x < 0)
        return x;
    (void)addmac(var.c_str(), "-1");
    if (!(mode & (ZF_READ | ZF_WRITE | ZF_APPEND)))
        mode |= ZF_READ;
    char *s = nullptr;
    int wild = 0;
    int rw = mode & (ZF_READ | ZF_WRITE | ZF_APPEND);
    if (rw == ZF_WRITE)
        x = cmofi("Name of new file", "", &s, xxstring);
    else if (rw == ZF_READ)
        x = cmifi("Name of existing file", "", &s, &wild, xxstring);
    else
        x = cmiofi("Filename", "", &s, &wild, xxstring);
    if (x == CM_MISSING)
        return fail("?Filename required\n");
    if (x < 0)
        return x;
    if (wild)
        return fail("?Wildcards not allowed here\n");
    std::string name = s ? s : "";
    if ((x = cmcfm()) < 0)
        return x;
    if ((mode & (ZF_WRITE | ZF_APPEND)) && zchko(name.c_str()) < 0) {
        z_error = -10;
        qzxprintf("?Write access denied - \"%s\"\n", name.c_str());
        return success = 0;
    }
    int ch = z_open(name.c_str(), mode);
    if (ch < 0) {
        qzxprintf("?OPEN failed - %s: %s\n", name.c_str(), qzferror(ch));
        return success = 0;
    }
    (void)addmac(var.c_str(), qzitoa(ch));
    return success = 1;
}

static int fileclose()
{
    fielddesc nf, kf;
    cmfdbi(&kf, FC_KEY, "", "", "", rows(closeall), 0, xxstring, closeall, nullptr);
    cmfdbi(&nf, FC_NUM, "Channel number; or keyword", onlychannel(), "", 10, 0, xxstring,
           nullptr, &kf);
    int x = cmfdb(&nf);
    if (x == CM_MISSING)
        return fail("?Channel number or ALL required\n");
    if (x < 0)
        return x;
    bool all = cmresult.fcode == FC_KEY;
    int ch = all ? -1 : cmresult.nresult;
    if ((x = cmcfm()) < 0)
        return x;
    if (special(ch))
        return success;
    if (ch >= 0) {
        if (z_close(ch) < 0) {
            qzxprintf("?CLOSE failed - Channel %d: %s\n", ch, qzferror(z_error));
            return success = 0;
        }
        return success = 1;
    }
    success = 1;
    for (int i = 0; z_inited && i < z_maxchan; i++) {
        if (!z_file[(size_t)i])
            continue;
        if (z_close(i) < 0) {
            qzxprintf("?CLOSE failed - Channel %d: %s\n", i, qzferror(z_error));
            success = 0;
        }
    }
    return success;
}

static int fileread()
{
    int how = FR_LINE, size = 0, trim = 0, untab = 0, ch = 0;
    int x = switches_channel(freadtab, rows(freadtab), &ch, 0, [&](int sw, bool) {
        switch (sw) {
        case FR_SIZE: how = sw; return sizevalue(&size);
        case FR_TRIM: trim = 1; break;
        case FR_UNTAB: untab = 1; break;
        default: how = sw; break;
        }
        return 0;
    });
    if (x < 0)
        return x;
    char *s = nullptr;
    x = cmfld("Variable name", "", &s, nullptr);
    if (x < 0 && x != CM_MISSING)
        return x;
    std::string var = x == CM_MISSING || !s ? "" : s;
    if (!var.empty() && (x = varname(var)) < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    if (special(ch))
        return success;
    int rc;
    switch (how) {
    case FR_CHAR: rc = z_in(ch, fbuf, FBUFSIZ, 1, 1); break;
    case FR_SIZE: rc = z_in(ch, fbuf, FBUFSIZ, size, 1); break;
    default: rc = z_in(ch, fbuf, FBUFSIZ, FBUFSIZ - 1, 0); break;
    }
    if (rc == -2)
        return success = 0;
    if (rc < 0) {
        qzxprintf("?READ error: %s\n", qzferror(rc));
        return success = 0;
    }
    if (how == FR_LINE) {
        if (trim)
            for (int i = (int)std::strlen(fbuf) - 1; i > 0 && (fbuf[i] == ' ' || fbuf[i] == '\t'); i--)
                fbuf[i] = '\0';
        if (untab && std::strchr(fbuf, '\t')) {
            static char wide[FBUFSIZ];
            if (untabify(fbuf, wide, FBUFSIZ) == 0)
                (void)qzstrncpy(fbuf, wide, FBUFSIZ);
        }
    }
    if (var.empty()) {
        qzxprintf("%s\n", fbuf);
        return success = 1;
    }
    return success = addmac(var.c_str(), fbuf) < 0 ? 0 : 1;
}

static int filewrite()
{
    int how = FR_LINE, size = 0, lpad = -1, rpad = -1, ch = 0;
    unsigned pads = 1u << FR_LPAD | 1u << FR_RPAD;   // blanks when no code is given
    int x = switches_channel(fwritetab, rows(fwritetab), &ch, pads, [&](int sw, bool hasval) {
        switch (sw) {
        case FR_SIZE: how = sw; return sizevalue(&size);
        case FR_LPAD:
        case FR_RPAD: {
            int c = 32;
            if (hasval) {
                int y = cmnum("Numeric ASCII character value", "32", 10, &c, xxstring);
                if (y < 0)
                    return y;
            }
            (sw == FR_LPAD ? lpad : rpad) = c & 0xff;
            break;
        }
        default: how = sw; break;
        }
        return 0;
    });
    if (x < 0)
        return x;
    char *s = nullptr;
    if ((x = cmtxt("Text", "", &s, xxstring)) < 0)
        return x;
    (void)qzstrncpy(fbuf, s, FBUFSIZ);
    const char *t = brstrip(fbuf);
    if (t != fbuf)
        std::memmove(fbuf, t, std::strlen(t) + 1);
    if (special(ch))
        return success;
    int len = (int)std::strlen(fbuf), rc;
    switch (how) {
    case FR_SIZE:
        if (size > 0 && len < size) {
            if (lpad >= 0) {
                std::memmove(fbuf + (size - len), fbuf, (size_t)len);
                std::memset(fbuf, lpad, (size_t)(size - len));
            } else {
                // Without a pad the rest of the block is NUL bytes.
                std::memset(fbuf + len, rpad >= 0 ? rpad : 0, (size_t)(size - len));
            }
        }
        rc = z_out(ch, fbuf, size, 1);
        break;
    case FR_CHAR: rc = z_out(ch, fbuf, 1, 1); break;
    case FR_STRING: rc = z_out(ch, fbuf, len, 1); break;
    default: rc = z_out(ch, fbuf, len, 0); break;
    }
    if (rc < 0) {
        qzxprintf("?Channel %d WRITE error: %s\n", ch, qzferror(rc));
        return success = 0;
    }
    return success = 1;
}

// REWIND and FLUSH: one channel, one operation.
static int fileonechan(int op)
{
    int ch = 0;
    int x = channel(&ch);
    if (x < 0 || (x = cmcfm()) < 0)
        return x;
    if (special(ch))
        return success;
    if ((op == FOP_REWIND ? z_seek(ch, 0) : z_flush(ch)) < 0) {
        qzxprintf(op == FOP_REWIND ? "?REWIND failed - Channel %d: %s\n"
                                  : "?FLUSH failed - Channel %d: %s\n",
                  ch, qzferror(z_error));
        return success = 0;
    }
    return success = 1;
}

static int filelist()
{
    int x = cmcfm();
    if (x < 0)
        return x;
    getwinsize();
    qzxprintf("System open file limit:%5d\n", z_openmax);
    qzxprintf("Maximum for FILE OPEN: %5d\n", z_maxchan);
    qzxprintf("Files currently open:  %5d\n\n", z_nopen);
    bool paging = cmd_rows > 0 && cmd_cols > 0 && xaskmore;
    int lines = 4;
    for (int i = 0; z_inited && i < z_maxchan; i++) {
        z_chanrec *c = z_file[(size_t)i].get();
        if (!c)
            continue;
        qzxprintf("%2d. %s", i, c->name);
        int mode = z_getmode(i);
        if (mode > 0) {
            char m[5];
            int k = 0;
            if (mode & ZF_READ) m[k++] = 'R';
            if (mode & ZF_WRITE) m[k++] = 'W';
            if (mode & ZF_APPEND) m[k++] = 'A';
            if (mode & ZF_BINARY) m[k++] = 'B';
            m[k] = '\0';
            qzxprintf(" (%s)", m);
            if (mode & ZF_EOF)
                qzxprintf(" [EOF]");
            else
                qzxprintf(" %s", qzfstoa(z_getpos(i)));
        }
        qzxprintf("\n");
        if (paging && ++lines > cmd_rows - 3) {
            if (!askmore())
                break;
            lines = 0;
        }
    }
    return success = 1;
}

static int filestatus()
{
    int ch = 0;
    int x = cmnum("Channel number", onlychannel(), 10, &ch, xxstring);
    if (x == CM_MISSING) {
        // No number and no only channel to take: say why.
        if (z_nopen > 1) {
            qzxprintf("?%d files open - please supply channel number\n", z_nopen);
            return success = 0;
        }
        qzxprintf("No files open\n");
        return success = 1;
    }
    if (x < 0 || (x = cmcfm()) < 0)
        return x;
    if (special(ch))
        return success;
    qzxprintf("Channel %d:%s", ch, ch < 10 ? "    " : ch < 100 ? "   " : ch < 1000 ? "  " : " ");
    int mode = z_getmode(ch);
    if (mode < 0) {
        qzxprintf("%s\n", qzferror(mode));
        return success = 0;
    }
    if (mode == 0) {
        qzxprintf("Not open\n");
        return success = 0;
    }
    const char *name = z_getname(ch);
    qzxprintf("Open\n File:        %s\n Modes:      ", name && *name ? name : "(name unknown)");
    if (mode & ZF_READ) qzxprintf(" /READ");
    if (mode & ZF_WRITE) qzxprintf(" /WRITE");
    if (mode & ZF_APPEND) qzxprintf(" /APPEND");
    if (mode & ZF_BINARY) qzxprintf(" /BINARY");
    if (mode & ZF_EOF) qzxprintf(" [EOF]");
    qzxprintf("\n Size:        %s\n", qzfstoa(z_count(ch, 1)));
    qzxprintf(" At byte:     %s\n", qzfstoa(z_getpos(ch)));
    int64_t line = z_getline(ch);
    if (line >= 0)
        qzxprintf(" At line:     %s\n", qzfstoa(line));
    return success = 1;
}

// The text of the number field just parsed, as typed or as evaluated.
static const char *numbertext()
{
    const char *t = chknum(atmbuf) ? atmbuf : atxbuf;
    while (*t == ' ' || *t == '{')
        t++;
    return t;
}

// A relative SEEK's target from where the channel stands: false, with z_error -5, when
// it falls before the start or past the largest number a place can have.
static bool relativeto(int64_t *target, int64_t from)
{
    if (__builtin_add_overflow(*target, from, target) || *target < 0) {
        z_error = -5;
        return false;
    }
    return true;
}

static int fileseek()
{
    int lines = 0, rel = -1, ch = 0;
    std::string find;
    bool finding = false;
    int x = switches_channel(fseektab, rows(fseektab), &ch, 1u << SK_FIND, [&](int sw, bool hasval) {
        switch (sw) {
        case SK_BYTE: lines = 0; break;
        case SK_LINE: lines = 1; break;
        case SK_REL: rel = 1; break;
        case SK_ABS: rel = 0; break;
        case SK_FIND: {
            if (!hasval) {
                lines = 1;
                break;
            }
            char *s = nullptr;
            int y = cmfld("string or pattern", "", &s, xxstring);
            if (y < 0 && y != CM_MISSING)
                return y;
            find = brstrip(s ? s : const_cast<char *>(""));
            if (find.empty())
                lines = 1;
            else
                finding = true;
            break;
        }
        }
        return 0;
    });
    if (x < 0)
        return x;
    fielddesc nf, kf;
    cmfdbi(&kf, FC_KEY, "", "", "", rows(seekwhere), 0, xxstring, seekwhere, nullptr);
    cmfdbi(&nf, FC_NUW, lines ? "Number of lines;\n or keyword" : "Number of bytes;\n or keyword",
           "", "", 10, 0, xxstring, nullptr, &kf);
    x = cmfdb(&nf);
    if (x == CM_MISSING)
        return fail("?Channel number or EOF required\n");
    if (x < 0)
        return x;
    int where = 0;   // 1 EOF, 2 LAST, 0 a number
    int64_t target = 0;
    bool relative = false;
    if (cmresult.fcode == FC_KEY) {
        where = cmresult.nresult;
    } else {
        target = cmresult.wresult;
        const char *t = numbertext();
        relative = rel < 0 ? (*t == '+' || *t == '-') : rel == 1;
    }
    if ((x = cmcfm()) < 0)
        return x;
    if (special(ch))
        return success;
    (void)z_flush(ch);
    if (!lines) {
        if (relative) {
            int64_t pos = z_getpos(ch);
            if (pos < 0) {
                qzxprintf("?Relative SEEK failed: %s\n", qzferror(z_error));
                return success = 0;
            }
            if (!relativeto(&target, pos))
                return success = 0;
        }
        int rc;
        if (where)
            rc = z_seek(ch, where == 1 ? -1 : -2);
        else if (target < 0) {
            // A negative place from the start: back to the start, and no success.
            (void)z_seek(ch, 0);
            return success = 0;
        } else
            rc = z_seek(ch, target);
        if (rc < 0) {
            qzxprintf("?SEEK /BYTE failed - Channel %d: %s\n", ch, qzferror(rc));
            return success = 0;
        }
    } else {
        if (relative) {
            int64_t line = z_getline(ch);
            if (line < 0) {
                qzxprintf("?Relative SEEK failed: %s\n", qzferror((int)line));
                return success = 0;
            }
            if (!relativeto(&target, line))
                return success = 0;
        }
        int64_t rc = z_line(ch, where == 1 ? -1 : where == 2 ? -2 : target);
        if (rc == -2)
            return success = 0;
        if (rc < 0) {
            qzxprintf("?SEEK /LINE failed - Channel %d: %s\n", ch, qzferror((int)rc));
            return success = 0;
        }
    }
    if (!finding)
        return success = 1;
    bool pattern = ispattern(find.c_str());
    for (;;) {
        int64_t start = z_getpos(ch);
        int rc = z_in(ch, fbuf, FBUFSIZ, FBUFSIZ - 1, 0);
        if (rc < 0)
            return success = 0;
        bool hit = pattern ? qzmatch(find.c_str(), fbuf, 1, QZM_DOTOK | QZM_SEARCH) != 0
                           : qzindex(find.c_str(), fbuf, 0, 0, 1) > 0;
        if (!hit)
            continue;
        // Back to the start of the matching line: by line number when it is known, else
        // to the byte where that line began.
        int64_t line = z_getline(ch);
        int64_t r = line > 0 ? z_line(ch, line - 1) : z_seek(ch, start);
        if (r < 0) {
            if (r != -2)
                qzxprintf("?SEEK /LINE failed - Channel %d: %s\n", ch, qzferror((int)r));
            return success = 0;
        }
        return success = 1;
    }
}

static int filecount()
{
    int lines = 0, list = cmdsrc() == 0 ? 1 : 0, ch = 0;
    int x = switches_channel(fcnttab, rows(fcnttab), &ch, 0, [&](int sw, bool) {
        switch (sw) {
        case CN_BYTES: lines = 0; break;
        case CN_LINES: lines = 1; break;
        case CN_LIST: list = 1; break;
        case CN_NOLIST: list = 0; break;
        }
        return 0;
    });
    if (x < 0 || (x = cmcfm()) < 0)
        return x;
    if (special(ch))
        return success;
    int64_t n = z_count(ch, lines ? 2 : 1);
    if (n < 0 || z_error < 0) {
        qzxprintf("?COUNT error: %s\n", qzferror(z_error < 0 ? z_error : -6));
        return success = 0;
    }
    z_filcount = n;
    if (list)
        qzxprintf(" %ld %s%s\n", (long)n, lines ? "line" : "byte", n == 1 ? "" : "s");
    return success = 1;
}

int dofile(int cx)
{
    int op;
    switch (cx) {
    case XXF_OP: op = FOP_OPEN; break;
    case XXF_CL: op = FOP_CLOSE; break;
    case XXF_RE: op = FOP_READ; break;
    case XXF_WR: op = FOP_WRITE; break;
    case XXF_RW: op = FOP_REWIND; break;
    case XXF_LI: op = FOP_LIST; break;
    case XXF_FL: op = FOP_FLUSH; break;
    case XXF_SE: op = FOP_SEEK; break;
    case XXF_ST: op = FOP_STATUS; break;
    case XXF_CO: op = FOP_COUNT; break;
    default:
        op = cmkey(fctab, nfctab, "Operation", "", xxstring);
        if (op == CM_MISSING)
            return fail("?File operation required\n");
        if (op < 0)
            return op;
        break;
    }
    switch (op) {
    case FOP_OPEN: return fileopen();
    case FOP_CLOSE: return fileclose();
    case FOP_READ: return fileread();
    case FOP_WRITE: return filewrite();
    case FOP_REWIND:
    case FOP_FLUSH: return fileonechan(op);
    case FOP_LIST: return filelist();
    case FOP_SEEK: return fileseek();
    case FOP_STATUS: return filestatus();
    case FOP_COUNT: return filecount();
    default: return CM_INVALID;
    }
}
