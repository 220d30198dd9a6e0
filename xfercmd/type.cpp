// TYPE and the file-content classifier: shows a local text file, whole, its head or
// tail, matching lines only, numbered or prefixed, cut to a width, paged or to a file.
#include "settings/show.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <string>
#include <tuple>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "charset/charsets.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/owners.h"
#include "sys/timers.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

int typ_page = -1, typ_wid = -1;
int64_t typ_lines = 0, typ_mtchs = 0;

// Translated text collects here until a line end is in it.
static std::string tybuf;
static int typut(char c)
{
    if (tybuf.size() >= 49156)
        return -1;
    tybuf += c;
    return 1;
}

static constexpr size_t TYPLINE = 16384;   // a longer line is shown in pieces of this size
static volatile sig_atomic_t typ_int = 0;
static void tytrap(int) { typ_int = 1; }

// Writes one line to the display's output, every byte as it is (a NUL too).
static void typeline(FILE *out, const std::string &s)
{
    if (out != stdout) {
        fwrite(s.data(), 1, s.size(), out);
        fputc('\n', out);
        return;
    }
    // The output helper formats C strings, so each NUL goes out on its own.
    const char *p = s.data(), *e = p + s.size();
    for (;;) {
        auto *z = static_cast<const char *>(memchr(p, 0, (size_t)(e - p)));
        if (!z) {
            qzxprintf("%.*s\n", (int)(e - p), p);
            return;
        }
        if (z > p)
            qzxprintf("%.*s", (int)(z - p), p);
        qzxprintf("%c", 0);
        p = z + 1;
    }
}

// The lines the display reads from a line of len bytes (its line end not counted):
// one, or a piece for every TYPLINE bytes of a longer line.
static int64_t pieces(size_t len)
{
    return len <= TYPLINE ? 1 : (int64_t)((len + TYPLINE - 1) / TYPLINE);
}

// A tail that seeks reads only its own lines; those before its start are counted when the
// counts are asked for, from a descriptor of its own (the name may be gone by then).
static int skipfd = -1;
static off_t skipto = 0;
static int skipeol = '\n';

static void skipdrop()
{
    if (skipfd >= 0)
        close(skipfd);
    skipfd = -1;
}

void typ_settle()
{
    if (skipfd < 0)
        return;
    std::vector<char> b(1 << 16);
    int64_t n = 0;
    size_t run = 0;    // bytes of the line so far
    bool cr = false;   // its last byte is a CR, which an LF end drops
    for (off_t at = 0; at < skipto;) {
        size_t want = skipto - at < (off_t)b.size() ? (size_t)(skipto - at) : b.size();
        ssize_t k = pread(skipfd, b.data(), want, at);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        for (const char *p = b.data(), *e = p + k; p < e;) {
            auto *q = static_cast<const char *>(memchr(p, skipeol, (size_t)(e - p)));
            const char *end = q ? q : e;
            if (end > p) {
                run += (size_t)(end - p);
                cr = end[-1] == '\r';
            }
            if (!q)
                break;
            n += pieces(run - (skipeol == '\n' && cr ? 1 : 0));
            run = 0;
            cr = false;
            p = q + 1;
        }
        at += k;
    }
    typ_lines += n;
    typ_mtchs += n;
    skipdrop();
}

// Where the last n lines of a regular file begin: just after the n-th line end back
// from the end (the last line's own end not counted), 0 when there are no more, or -1
// when the file cannot be read that way.
static off_t tailstart(int fd, off_t size, int n, int eol)
{
    std::vector<char> b(1 << 16);
    bool last = true;
    for (off_t pos = size; pos > 0;) {
        size_t k = pos < (off_t)b.size() ? (size_t)pos : b.size();
        pos -= (off_t)k;
        for (size_t got = 0; got < k;) {
            ssize_t r = pread(fd, b.data() + got, k - got, pos + (off_t)got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return -1;
            got += (size_t)r;
        }
        size_t len = k;
        if (last && b[len - 1] == (char)eol)
            len--;
        last = false;
        while (len > 0) {
            auto *p = static_cast<const char *>(memrchr(b.data(), eol, len));
            if (!p)
                break;
            len = (size_t)(p - b.data());
            if (--n == 0)
                return pos + (off_t)len + 1;
        }
        qzchkjump();
        if (typ_int)   // the reading loop reports it
            return 0;
    }
    return 0;
}

// The pattern against the whole line: the matcher reads C strings, so a NUL in the
// line is given to it as a byte that no pattern character names.
static bool matches(const char *pattern, const std::string &line)
{
    if (!memchr(line.data(), 0, line.size()))
        return qzmatch(pattern, line.c_str(), 1, QZM_SEARCH);
    std::string t = line;
    for (char &c : t)
        if (!c)
            c = '\x01';
    return qzmatch(pattern, t.c_str(), 1, QZM_SEARCH);
}

// Tabs to the next multiple of 8, then the line cut to w bytes.
static std::string cutwidth(const std::string &s, int w)
{
    std::string o;
    for (char c : s) {
        if (c == '\t') {
            do
                o += ' ';
            while (o.size() % 8);
        } else {
            o += c;
        }
        if (o.size() >= (size_t)w)
            break;
    }
    if (o.size() > (size_t)w)
        o.resize(w);
    return o;
}

FILE *listout(fileowner &o, const char *name)
{
    if (!name || !*name)
        return stdout;
    o.reset(fopen(name, "w"));
    if (!o)
        qzxprintf("?Can't open output file %s: %s\n", name, qz_errstr());
    return o.get();
}

int listclose(fileowner &o)
{
    if (!o)
        return 0;
    bool bad = std::ferror(o.get()) != 0;
    errno = 0;
    if (std::fclose(o.release()) == 0 && !bad)
        return 0;
    if (!errno)
        errno = EIO;   // the failed write's own error went with an earlier call
    qzxprintf("?File output error: %s\n", qz_errstr());
    return -1;
}

int dotype(const char *file, int paging, int first, int count, const char *pattern, int width,
           const char *prefix, int incs, int outcs, const char *outfile, int number)
{
    if (!file || !*file)
        return CM_INVALID;
    fileowner outf;
    FILE *out = listout(outf, outfile);
    if (!out)
        return CM_FAILED;
    if (number)
        prefix = nullptr;
    getwinsize();
    bool counting = paging < 0;
    if (counting) {
        prefix = nullptr;
        width = 0;
    }
    skipdrop();
    int64_t z = zchki(file);
    if (z == -2 || (z == -1 && isdir(file))) {
        if (!xcmdsrc)
            qzxprintf("?Not a regular file: \"%s\"\n", file);
        return xcmdsrc ? 0 : CM_FAILED;
    }
    if (z < 0 || !zopeni(ZIFILE, file)) {
        if (!xcmdsrc)
            qzxprintf("?Can't open file: \"%s\"\n", file);
        return xcmdsrc ? 0 : CM_FAILED;
    }
    typ_int = 0;
    qzhandler old = qzsignal(SIGINT, tytrap);
    if (paging >= 0)
        xaskmore = paging;
    int savebin = binary;
    binary = 0;
    int tailn = count < 0 ? -count : 0;
    // The tail ring grows to its n slots as lines come, so that a count far beyond the
    // file's lines costs nothing.
    std::vector<std::string> ring;
    int64_t &lines = typ_lines, &mtchs = typ_mtchs;
    int rows = first;
    lines = mtchs = 0;
    int result = 1;
    bool ended = false;
    std::string pfx = prefix ? prefix : "";
    bool evalpfx = false, firstline = true;
    auto evaluate = [](const std::string &p) {
        char buf[64];
        char *d = buf;
        int room = (int)sizeof buf;
        if (zzstring(p.c_str(), &d, &room) < 0)
            return p;
        return std::string(buf);
    };
    // One line out, with paging: false when the reader said no.
    auto show = [&](const std::string &s) -> bool {
        if (paging > 0 && cmd_rows > 0 && cmd_cols > 0)
            rows += (int)(s.size() / cmd_cols) + 1;
        typeline(out, s);
        if (paging > 0 && out == stdout && rows > cmd_rows - 3) {
            if (!askmore())
                return false;
            rows = 0;
        }
        return true;
    };
    // Translation when the shown set differs from the file's (UCS-2 always goes through).
    bool xlat = outcs >= 0 && incs >= 0 && (outcs != incs || outcs == FC_UCS2);
    if (xlat) {
        ffc = 0;
        initxlate(incs, outcs);
        tybuf.clear();
    }
    // The last lines of a regular file are found from its end, where nothing read before
    // them changes what they show: no pattern, no numbers, no prefix that is evaluated per
    // line, no translation, and no Ctrl-Z that may end the text early.
    int eolc = feol && feol != 10 ? feol : '\n';
    int fd = fp[ZIFILE] ? fileno(fp[ZIFILE]) : -1;
    struct stat st;
    if (tailn && !counting && !xlat && !(pattern && *pattern) && !number &&
        !(prefix && strchr(prefix, '\\')) && eofmethod != 1 && !sndarray && fd >= 0 &&
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Without the descriptor for the count the file is read through from its start.
        off_t at = tailstart(fd, st.st_size, tailn, eolc);
        if (at > 0 && (skipfd = fcntl(fd, F_DUPFD_CLOEXEC, 0)) >= 0) {
            skipto = at;
            skipeol = eolc;
            if (lseek(fd, at, SEEK_SET) != at)
                skipdrop();
        }
    }
    bool xeof = false;
    std::string line, carry;   // carry: bytes read past a piece, the next line's start
    bool lfend = !feol || feol == 10;
    for (;;) {
        line.assign(carry);
        carry.clear();
        bool got = !line.empty(), eof = false;
        if (xlat) {
            size_t lf = tybuf.find('\n');
            // Enough is collected for a line end, or for a piece with its next byte,
            // which tells a piece from a line that ends in CR LF just past it.
            while (lf == std::string::npos && tybuf.size() <= TYPLINE + 1 && !xeof) {
                size_t was = tybuf.size();
                int b = xgnbyte(FC_UCS2, incs, nullptr);
                if (b < 0) {
                    xeof = true;
                    break;
                }
                if (xpnbyte(b, TC_UCS2, outcs, typut) < 0 && tybuf.size() >= 49156) {
                    result = 1;
                    xeof = true;
                    break;
                }
                lf = tybuf.find('\n', was);
            }
            size_t body = lf != std::string::npos ? lf : tybuf.size();
            if (lf != std::string::npos && body > 0 && tybuf[body - 1] == '\r')
                body--;
            if (body > TYPLINE) {
                got = true;
                line.assign(tybuf, 0, TYPLINE);
                tybuf.erase(0, TYPLINE);
            } else if (lf != std::string::npos) {
                got = true;
                line.assign(tybuf, 0, body);
                tybuf.erase(0, lf + 1);
            } else {
                got = !tybuf.empty();
                eof = true;
                line.swap(tybuf);
                tybuf.clear();
            }
        } else {
            for (;;) {
                int c;
                if (zchin(ZIFILE, &c) < 0) {
                    eof = true;
                    break;
                }
                got = true;
                if (!lfend && c == feol)
                    break;
                if (c == '\n' && lfend) {
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    break;
                }
                // A full line ends as a piece; a CR just past it is held to see
                // whether an LF follows, which would make it the line's own end.
                if (line.size() >= TYPLINE && !(lfend && c == '\r' && line.size() == TYPLINE)) {
                    carry.assign(line, TYPLINE);
                    line.resize(TYPLINE);
                    carry += (char)c;
                    break;
                }
                line += (char)c;
            }
            if (line.size() > TYPLINE) {   // the held CR ended the input
                carry.insert(0, line, TYPLINE);
                line.resize(TYPLINE);
            }
            if (!carry.empty())
                eof = false;
        }
        if (eof && !got)
            break;
        qzchkjump();
        if (typ_int) {
            typ_int = 0;
            qzxprintf("^C...\n");
            ended = true;
            break;
        }
        lines++;
        if (pattern && *pattern && !matches(pattern, line))
            continue;
        mtchs++;
        if (count > 0 && mtchs > count)
            break;
        if (prefix) {
            if (firstline) {
                std::string e = evaluate(pfx);
                evalpfx = e != pfx;
                if (evalpfx)
                    pfx = e;
            } else if (evalpfx) {
                pfx = evaluate(prefix);
            }
            firstline = false;
            if (pfx.size() + line.size() <= TYPLINE - 3)
                line = pfx + line;
        } else if (number) {
            char nb[24];
            snprintf(nb, sizeof nb, "%4lld. ", (long long)lines);
            line = nb + line;
        }
        if (width > 0 && width <= (int)TYPLINE)
            line = cutwidth(line, width);
        if (counting)
            continue;
        if (tailn) {
            try {
                if (ring.size() < (size_t)tailn)
                    ring.push_back(line);
                else
                    ring[(mtchs - 1) % tailn] = line;
            } catch (const std::bad_alloc &) {
                qzxprintf("?Memory allocation failure\n");
                ended = true;
                break;
            }
            continue;
        }
        if (!show(line)) {
            ended = true;
            break;
        }
        if (eof)
            break;
    }
    if (!ended && counting) {
        char b[QZ_MAXPATH + 64];
        snprintf(b, sizeof b, "%s: %lld line%s", file, (long long)lines, lines == 1 ? "" : "s");
        typeline(out, b);
        if (pattern && *pattern) {
            snprintf(b, sizeof b, "%s: %lld match%s", pattern, (long long)mtchs, mtchs == 1 ? "" : "es");
            typeline(out, b);
        }
    } else if (!ended && tailn && mtchs > 0) {
        int have = mtchs < tailn ? (int)mtchs : tailn;
        int from = mtchs < tailn ? 0 : (int)(mtchs % tailn);
        for (int i = 0; i < have; i++) {
            if (typ_int) {
                typ_int = 0;
                qzxprintf("^C...\n");
                break;
            }
            if (!show(ring[(from + i) % tailn]))
                break;
        }
    }
    (void)zclose(ZIFILE);
    (void)qzsignal(SIGINT, old);
    binary = savebin;
    if (listclose(outf) < 0)
        return CM_FAILED;
    return result;
}

int settypopts()
{
    int page = -1;
    for (;;) {
        int y = cmswi(typetab, ntypetab, "Switch", "", xxstring);
        if (y == CM_MISSING)
            break;
        if (y < 0)
            return y;
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        if (hasval && !(cmgkwflgs() & KW_ARG))
            return xferfail("?This switch does not take an argument");
        switch (y) {
        case TYP_PAG: page = 1; break;
        case TYP_NOP: page = 0; break;
        case TYP_WID: {
            char d[16];
            snprintf(d, sizeof d, "%d", cmd_cols);
            int w = cmd_cols;
            if (hasval && (y = cmnum("Column at which to truncate", d, 10, &w, xxstring)) < 0)
                return y;
            typ_wid = w;
            break;
        }
        default: return xferfail("?Sorry, this option can not be set");
        }
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    if (page >= 0)
        typ_page = page;
    success = 1;
    return 1;
}

int showtypopts()
{
    qzxprintf(" TYPE ");
    if (!prtopt(&optlines, typ_page < 0 ? "(no options set)" : typ_page ? "/PAGE" : "/NOPAGE"))
        return 0;
    if (typ_wid >= 0) {
        std::string w = "/WIDTH:" + std::to_string(typ_wid);
        if (!prtopt(&optlines, w.c_str()))
            return 0;
    }
    return prtopt(&optlines, "");
}
