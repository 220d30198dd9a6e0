// GREP, FIND and SEARCH: the lines of local text files that match a pattern of the
// program's own matcher, or the names of the files that hold them, or counts.
#include "settings/show.h"
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/owners.h"
#include "sys/timers.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

char *grep_except = nullptr;

enum {
    GR_NOC = 0, GR_COU = 1, GR_DOT = 2, GR_NAM = 3, GR_NOB = 4, GR_NOD = 5, GR_NOL = 6,
    GR_NOM = 7, GR_NOP = 8, GR_LIN = 9, GR_PAG = 10, GR_REC = 11, GR_TYP = 12, GR_OUT = 13,
    GR_EXC = 14
};
static constexpr int A = KW_ARG, H = KW_HIDDEN;
static constexpr kwentry greptab[] = {
    {"/count", GR_COU, A},      {"/dotfiles", GR_DOT, 0},      {"/except", GR_EXC, A},
    {"/linenumbers", GR_LIN, 0}, {"/nameonly", GR_NAM, 0},     {"/nobackupfiles", GR_NOB, 0},
    {"/nocase", GR_NOC, 0},     {"/nodotfiles", GR_NOD, 0},    {"/nolist", GR_NOL, 0},
    {"/nomatch", GR_NOM, 0},    {"/nopage", GR_NOP, 0},        {"/output", GR_OUT, A},
    {"/page", GR_PAG, 0},       {"/quiet", GR_NOL, H},         {"/recursive", GR_REC, 0},
    {"/type", GR_TYP, A},
};
static constexpr int ngreptab = (int)(sizeof greptab / sizeof greptab[0]);
static constexpr kwentry txtbin[] = {{"all", 2, 0}, {"binary", 1, 0}, {"text", 0, 0}};
static constexpr size_t GREPLINE = 32772;   // a longer line is read as several

// A pattern without wildcards, anchors or escapes matches where its text occurs, so the
// file can be searched for that text in blocks and only the lines that hold it looked at.
static bool plainword(const std::string &p)
{
    return !p.empty() && p[0] != '^' && p.back() != '$' &&
           p.find_first_of("*?[{\\\r\n") == std::string::npos;
}

// The text of a plain word as the search compares it: each byte folded as the matcher
// folds when case does not matter, and the bytes that fold to its first and last.
struct wordkey {
    std::string w;                  // folded
    unsigned char fold[256];
    unsigned char first[2], last[2];
    bool vec;                       // at most two bytes fold to each end
};

static void makekey(wordkey &k, const std::string &word, int cs)
{
    for (int c = 0; c < 256; c++)
        k.fold[c] = (unsigned char)(!cs && isupper(c) ? tolower(c) : c);
    k.w.clear();
    for (unsigned char c : word)
        k.w += (char)k.fold[c];
    k.vec = true;
    for (int end = 0; end < 2; end++) {
        unsigned char *set = end ? k.last : k.first;
        unsigned char want = (unsigned char)(end ? k.w.back() : k.w[0]);
        int n = 0;
        for (int c = 0; c < 256; c++)
            if (k.fold[c] == want) {
                if (n < 2)
                    set[n] = (unsigned char)c;
                n++;
            }
        if (n == 1)
            set[1] = set[0];
        k.vec = k.vec && n <= 2;
    }
}

static bool keyat(const wordkey &k, const unsigned char *h)
{
    for (size_t i = 0; i < k.w.size(); i++)
        if (k.fold[h[i]] != (unsigned char)k.w[i])
            return false;
    return true;
}

// The first place in h[0, n) where the word occurs, or null. Sixteen places at a time
// are tried on the word's first and last bytes before the whole word is compared.
static const unsigned char *findkey(const wordkey &k, const unsigned char *h, size_t n)
{
    size_t m = k.w.size();
    if (n < m)
        return nullptr;
    size_t i = 0, end = n - m + 1;   // places to try
    if (k.vec) {
        typedef unsigned char v16 __attribute__((vector_size(16)));
        v16 f0, f1, l0, l1;
        for (int j = 0; j < 16; j++) {
            f0[j] = k.first[0];
            f1[j] = k.first[1];
            l0[j] = k.last[0];
            l1[j] = k.last[1];
        }
        for (; i + 16 <= end; i += 16) {
            v16 a, b;
            memcpy(&a, h + i, 16);
            memcpy(&b, h + i + m - 1, 16);
            v16 hit = (v16)(((a == f0) | (a == f1)) & ((b == l0) | (b == l1)));
            uint64_t lo, hi;
            memcpy(&lo, &hit, 8);
            memcpy(&hi, (const char *)&hit + 8, 8);
            if (!(lo | hi))
                continue;
            for (int j = 0; j < 16; j++)
                if (hit[j] && keyat(k, h + i + j))
                    return h + i + j;
        }
    }
    for (; i < end; i++)
        if (keyat(k, h + i))
            return h + i;
    return nullptr;
}

// Pieces of whole lines in p[0, n) as the piecewise reading counts them (n ends a line,
// or a piece).
static long piececount(const unsigned char *p, size_t n, size_t piece)
{
    long c = 0;
    while (n > 0) {
        auto *q = static_cast<const unsigned char *>(memchr(p, '\n', n));
        size_t len = q ? (size_t)(q - p) + 1 : n;
        c += (long)((len + piece - 1) / piece);
        p += len;
        n -= len;
    }
    return c;
}

// Reads fd in blocks and hands each piece that holds the word, as the piecewise reading
// would have read it (at most piece bytes, ending after a line end), to each with its
// number; the other pieces are only counted, and only when numbered is set. Stops when
// each says false. Returns false when the file could not be read to its end.
template <class F>
static bool scanword(int fd, const wordkey &k, size_t piece, bool numbered, F &&each)
{
    std::vector<unsigned char> buf((1 << 20) + piece);
    size_t n = 0, cur = 0;   // cur: start of the first piece not yet passed on or counted
    long lineno = 0;
    bool eof = false;
    auto count = [&](size_t to) {
        if (numbered)
            lineno += piececount(buf.data() + cur, to - cur, piece);
        cur = to;
    };
    while (!eof) {
        memmove(buf.data(), buf.data() + cur, n - cur);
        n -= cur;
        cur = 0;
        ssize_t r;
        do
            r = read(fd, buf.data() + n, buf.size() - n);
        while (r < 0 && errno == EINTR);
        if (r < 0)
            return false;
        eof = r == 0;
        n += (size_t)r;
        qzchkjump();
        const unsigned char *b = buf.data();
        for (;;) {
            const unsigned char *at = findkey(k, b + cur, n - cur);
            if (!at) {
                // What is left holds no whole word: pass over its whole pieces.
                auto *nl = static_cast<const unsigned char *>(memrchr(b + cur, '\n', n - cur));
                if (nl)
                    count((size_t)(nl - b) + 1);
                count(cur + (n - cur) / piece * piece);
                break;
            }
            size_t p = (size_t)(at - b);
            auto *nl = static_cast<const unsigned char *>(memrchr(b + cur, '\n', p - cur));
            count(nl ? (size_t)(nl - b) + 1 : cur);
            count(cur + (p - cur) / piece * piece);
            size_t room = n - cur < piece ? n - cur : piece;
            auto *e = static_cast<const unsigned char *>(memchr(b + cur, '\n', room));
            if (!e && room < piece && !eof)   // the piece goes on in the next block
                break;
            size_t pe = e ? (size_t)(e - b) + 1 : cur + room;
            lineno++;
            if (!each((const char *)b + cur, pe - cur, lineno))
                return true;
            cur = pe;
        }
    }
    return true;
}

int dogrep()
{
    g_matchdot = matchdot;
    makestr(&grep_except, nullptr);
    int counting = 0, nameonly = 0, nolist = 0, numbers = 0, nomatch = 0, nobackup = 0;
    int cs = 1, ftype = -1, paging = xaskmore;
    std::string countvar, outname, pattern;

    fielddesc sw, fl;
    cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, nullptr);
    cmfdbi(&sw, FC_KEY, "String or pattern to search for, or switch", "", "", ngreptab,
           KWO_SWITCH, xxstring, greptab, &fl);
    int x;
    for (;;) {
        x = cmfdb(&sw);
        if (x < 0) {
            if (x == CM_MISSING)
                break;
            return x;
        }
        if (cmresult.fcode != FC_KEY) {
            pattern = cmresult.sresult ? cmresult.sresult : "";
            break;
        }
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        int code = cmresult.nresult;
        if (hasval && !(cmgkwflgs() & KW_ARG))
            return xferfail("?This switch does not take an argument");
        if (!hasval && (cmgkwflgs() & KW_ARG) && code != GR_COU)
            return xferfail("?This switch requires an argument");
        char *s = nullptr;
        switch (code) {
        case GR_NOC: cs = 0; break;
        case GR_COU:
            counting = 1;
            if (hasval) {
                if ((x = cmfld("Variable for result", "", &s, nullptr)) < 0 && x != CM_MISSING)
                    return x;
                countvar = (x == CM_MISSING || !s) ? "" : s;
            }
            break;
        case GR_DOT: matchdot = 1; break;
        case GR_NOD: matchdot = 0; break;
        case GR_NAM: nameonly = 1; nolist = 0; break;
        case GR_NOB: nobackup = 1; break;
        case GR_NOL: nolist = 1; nameonly = 0; numbers = 0; break;
        case GR_NOM: nomatch = 1; break;
        case GR_NOP: paging = 0; break;
        case GR_LIN: numbers = 1; nolist = 0; break;
        case GR_PAG: paging++; nolist = 0; break;
        case GR_REC: recursive = 1; break;
        case GR_TYP:
            if ((x = cmkey(txtbin, 3, "", "", xxstring)) < 0)
                return x;
            ftype = x == 2 ? -1 : x;
            break;
        case GR_OUT:
            if ((x = cmofi("File for GREP'd lines", "", &s, xxstring)) < 0)
                return x;
            outname = s ? s : "";
            break;
        case GR_EXC:
            if ((x = cmfld("Exception pattern", "", &s, xxstring)) < 0)
                return x;
            makestr(&grep_except, s);
            break;
        default: return CM_INVALID;
        }
    }
    if (outname.size() > QZ_MAXPATH)
        return xferfail("?Name too long");
    fileowner outf;
    FILE *out = listout(outf, outname.c_str());
    if (!out)
        return CM_FAILED;
    if (outf)
        paging = 0;
    {
        std::string b = pattern;
        pattern = brstrip(b.data());
    }
    if (pattern.empty())
        return xferfail("?Pattern required");
    char *s = nullptr;
    int wild = 0;
    x = cmifi("File(s) to search", "", &s, &wild, xxstring);
    if (x == CM_MISSING || (x >= 0 && (!s || !*s)))
        return xferfail("?File specification required");
    if (x < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    xaskmore = paging;

    std::vector<std::string> names;
    (void)zxrewind();
    {
        char buf[QZ_MAXPATH + 2];
        for (;;) {
            buf[0] = '\0';
            znext(buf);
            if (!buf[0])
                break;
            names.push_back(buf);
        }
    }
    {
        std::vector<char *> v;
        for (auto &n : names)
            v.push_back(n.data());
        sh_sort(v.data(), nullptr, (int)v.size(), 0, 0, filecase ? 1 : 0);
        std::vector<std::string> sorted(v.begin(), v.end());
        names.swap(sorted);
    }
    const char *exc = grep_except && *grep_except ? grep_except : nullptr;
    long total = 0, sum = 0;
    int rows = 0;
    bool stop = false;
    // Counts a printed line for paging: false when the reader said no.
    auto paged = [&](size_t len) -> bool {
        if (cmd_rows > 0 && cmd_cols > 0)
            rows += (int)(len / cmd_cols) + 1;
        if (paging > 0 && out == stdout && rows > cmd_rows - 3) {
            if (!askmore())
                return false;
            rows = 0;
        }
        return true;
    };
    auto put = [&](const std::string &t) {
        if (out == stdout)
            qzxprintf("%s", t.c_str());
        else
            fputs(t.c_str(), out);
    };
    std::string line;
    // A plain word is searched for in blocks unless every line must be looked at.
    bool word = !nomatch && plainword(pattern);
    wordkey key;
    if (word)
        makekey(key, pattern, cs);
    for (auto &name : names) {
        if (stop)
            break;
        if (nobackup && qzmatch("*.~[1-9]*~", name.c_str(), 1, 0))
            continue;
        if (ftype >= 0) {
            int flag = -1;
            int k = scanfile(name.c_str(), &flag, nscanfile);
            if (k >= 0 && ((ftype == 0 && k > 4) || (ftype == 1 && k != 5)))
                continue;
        }
        // Owned, so that an interrupt back to the prompt closes it too. A pipe or a
        // device the pattern met is passed over as an unreadable file is.
        fileowner fo(zfdopen(zopenin(name.c_str()), "r"));
        FILE *f = fo.get();
        if (!f)
            continue;
        long count = 0;
        // One line as read: false when the file or the whole search is done with.
        auto take = [&](long lineno) -> bool {
            bool m = qzmatch(pattern.c_str(), line.c_str(), cs, QZM_SEARCH) &&
                     !(exc && qzmatch(exc, line.c_str(), cs, QZM_SEARCH));
            if (nomatch)
                m = !m;
            if (!m)
                return true;
            total++;
            count++;
            if (nameonly)
                return false;
            if (counting || nolist)
                return true;
            std::string t;
            if (wild)
                t = name + ":";
            if (numbers)
                t += std::to_string(lineno) + ":";
            t += line;
            t += "\n";
            put(t);
            if (!paged(t.size() - 1)) {
                stop = true;
                return false;
            }
            return true;
        };
        // A line ends at its first NUL, and loses the CRs and LFs that end it.
        auto setline = [&](const char *p, size_t n) {
            line.assign(p, strnlen(p, n));
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
        };
        if (word) {
            // Lines without the word cannot match; the others are judged as below.
            (void)scanword(fileno(f), key, GREPLINE, numbers, [&](const char *p, size_t n, long lineno) {
                setline(p, n);
                return take(lineno);
            });
        } else {
            // Lines come through fgets in pieces of at most GREPLINE bytes, as a longer
            // line is read as several.
            std::vector<char> buf(GREPLINE + 2);
            for (long lineno = 1; fgets(buf.data(), (int)buf.size() - 1, f); lineno++) {
                setline(buf.data(), buf.size());
                qzchkjump();
                if (!take(lineno))
                    break;
            }
            qzchkjump();   // a read cut short by an interrupt does not end the file
        }
        fo.reset();
        if (!nolist && !stop) {
            std::string t;
            if (counting)
                t = name + ":" + std::to_string(count) + "\n";
            else if (nameonly && count > 0)
                t = name + "\n";
            if (!t.empty()) {
                put(t);
                if (!paged(0))
                    stop = true;
            }
        }
        sum += count;
    }
    if (listclose(outf) < 0) {
        success = 0;
        return CM_FAILED;
    }
    if (counting && !countvar.empty())
        (void)addmac(countvar.c_str(), std::to_string(sum).c_str());
    success = total > 0;
    return success;
}
