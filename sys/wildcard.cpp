// Wildcard expansion: a file specification with pattern characters turned into
// the sorted list of matching names (the one result list of the program), and
// the cursor that hands the names out.
#include "sys/files.h"
#include "sys/shell.h"
#include "sys/console.h"
#include "core/startup.h"
#include "core/strings.h"
#include "core/logs.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

char **mtchs = nullptr;
int maxnames = 102400;
int ssplen = 500000;
int nxpand = 0;
int fcount = 0;
int numfnd = 0;

static char *sspace = nullptr;   // string space: the names one after the other
static char *freeptr = nullptr;
static char **resptr = nullptr;
static char **mtchptr = nullptr;
static int oldmtchs = 0;         // heap copies made by the last shell expansion
// What was really allocated: the settings above may be changed by anyone, the
// list and the space only through zsetfil, so a store never trusts them alone.
static int mtchsize = 0;         // slots in mtchs
static int sspsize = 0;          // bytes in sspace

// The start of the last walk, as its names begin with it: the part the pattern named,
// reached as the system reaches it. Below it a walk that entered no link (xbaseonly)
// can tell a link found in one of its names' levels from a level it went through.
static std::string xbase;
static bool xbaseonly = false;
// The names of the last walk, made when first asked for, so that only those are
// reached that way: a name given otherwise (a list file, an ADD list) is the user's own.
static std::unordered_set<std::string_view> xfound;
static bool xfoundmade = false;

// Options and pattern facts of the running expansion.
static int xfilonly, xdironly, xrecursive, xmatchdot, xnobackup, xnolinks;
static int xpatslash, xpatwild, xpatabsolute;
static const char *xpat;   // the whole pattern, leading "./" removed

static bool ispatchar(int c)
{
    return c == '*' || c == '?' || c == '[' || c == '{';
}

// The text holds a pattern character not quoted by a backslash.
static bool hasmeta(const char *s)
{
    for (; *s; s++) {
        if (*s == '\\') {
            if (!*++s)
                break;
            continue;
        }
        if (ispatchar((unsigned char)*s))
            return true;
    }
    return false;
}

int initspace(char **list, int size)
{
    if (size < 1024)
        size = 1024;
    if (!sspace) {
        while (size >= 1024) {
            sspace = static_cast<char *>(std::malloc((size_t)size + 2));
            if (sspace)
                break;
            size = size / 2 + size / 4;
        }
        if (!sspace) {
            std::fputs("fgen can't malloc string space\n", stderr);
            return -1;
        }
        ssplen = sspsize = size;
    }
    freeptr = sspace;
    resptr = list;
    return 0;
}

static int ensure_list()
{
    if (!mtchs && maxnames > 0) {
        mtchs = static_cast<char **>(std::calloc((size_t)maxnames + 1, sizeof(char *)));
        mtchsize = mtchs ? maxnames : 0;
    }
    return mtchs ? 0 : -1;
}

// A name as the list holds it: leading "./" groups removed, except that "./~x" stays as
// it is: without its "./" the name would be taken for a home directory.
static const char *storedform(const char *name)
{
    const char *rest = skipdotslash(name);
    return rest[0] == '~' && rest - name >= 2 ? rest - 2 : rest;
}

static void forgetbase()
{
    xbase.clear();
    xbaseonly = false;
    xfound.clear();
    xfoundmade = false;
}

int addresult(const char *name, int type)
{
    if (!sspace && initspace(mtchs, ssplen) < 0) {
        numfnd = -1;
        return -1;
    }
    if (!name || !*name)
        return 0;
    if (type < 0)
        type = isdir(name);
    if (xfilonly && type == 1)
        return 0;
    if (xdironly && type != 1)
        return 0;
    name = storedform(name);
    size_t len = std::strlen(name);
    // A name longer than znext hands out whole would reach its caller cut, as another
    // name (perhaps that of another file); no system call takes it either.
    if (len >= (size_t)QZ_MAXPATH)
        return 0;
    size_t need = len + 1 + (type == 1 ? 1 : 0);
    if (freeptr + need > sspace + (ssplen < sspsize ? ssplen : sspsize)) {
        qzxprintf("?String space %d exhausted - use SET FILE STRINGSPACE to increase\n", ssplen);
        numfnd = -1;
        return -1;
    }
    std::memcpy(freeptr, name, len + 1);
    if (numfnd >= maxnames || numfnd >= mtchsize) {
        qzxprintf("?Too many files (%d max) - use SET FILE LISTSIZE to increase\n", maxnames);
        numfnd = -1;
        return -1;
    }
    *resptr++ = freeptr;
    freeptr += need;
    numfnd++;
    return 0;
}

// ---- The program's own walk ---------------------------------------------------------

struct walkstate {
    std::vector<std::string> segs;   // pattern segments
    bool dotok;                      // names beginning with "." may match
    bool simple;                     // one segment, no recursion, no type restriction
    bool lastisstar;                 // the last segment is exactly "*"
    // Directories the recursive walk is inside, so that a link back to one of them
    // is not entered again (a loop of links would never end).
    std::vector<std::pair<dev_t, ino_t>> inside;
};

// Type of a directory entry, asking the file system at most once for it:
// 1 directory, 0 anything else, -1 when it vanished. *islnk tells whether it is a
// symbolic link (known only where the confinement or the options need it).
static int entrytype(unsigned char t, const std::string &path, bool *islnk)
{
    *islnk = false;
    if (t == DT_DIR)
        return 1;
    if (t != DT_UNKNOWN && t != DT_LNK)
        return 0;
    struct stat st;
    bool needlink = xnolinks || qzrootset;
    if (t == DT_UNKNOWN) {
        if (needlink) {
            if (lstat(path.c_str(), &st) < 0)
                return -1;
            if (!S_ISLNK(st.st_mode))
                return S_ISDIR(st.st_mode) ? 1 : 0;
        } else {
            if (stat(path.c_str(), &st) == 0)
                return S_ISDIR(st.st_mode) ? 1 : 0;
            return lstat(path.c_str(), &st) == 0 ? 0 : -1;   // a dangling link is still a name
        }
    }
    *islnk = true;
    if (xnolinks)
        return 0;
    if (stat(path.c_str(), &st) < 0)
        return 0;   // a dangling link is still a name
    return S_ISDIR(st.st_mode) ? 1 : 0;
}

static bool hidden_skip(const char *name, const walkstate &w)
{
    return name[0] == '.' && !w.dotok;
}

static bool matches(const std::string &pat, const char *text, const walkstate &w)
{
    if (pat == "*" && !std::strchr(text, '/'))
        return text[0] != '.' || w.dotok;
    return qzmatch(pat.c_str(), text, 1, w.dotok ? 1 : 0) != 0;
}

// A symbolic link found in the walk may point out of the root: such a name is
// neither listed nor entered.
static bool link_outside(bool islnk, const std::string &path)
{
    return islnk && qzrootset && !zinroot(path.c_str());
}

static void walk_recursive(std::string &path, walkstate &w);

// Stores a name the walk found. One that begins with "~" is a name as it stands, not
// the user's "~": "./" in front keeps every later use of it from expanding it.
static void walkresult(const std::string &path, int type)
{
    addresult(path[0] == '~' ? ("./" + path).c_str() : path.c_str(), type);
}

// An open directory that is closed on every way out, also the interrupt jump.
struct dircloser {
    void operator()(DIR *dp) const { closedir(dp); }
};
using dirhandle = std::unique_ptr<DIR, dircloser>;

// The entries of a directory the walk read: their names one after the other in one
// space, each with its NUL, and where each begins with the type its entry gave.
struct walkentries {
    std::string names;
    std::vector<std::pair<size_t, unsigned char>> at;
    const char *name(size_t i) const { return names.data() + at[i].first; }
};

// The entries of a directory the walk may list (not "." or "..", and not dot names
// unless those are wanted), read whole before anything below it is opened: a deep tree
// then holds one descriptor at a time, not one per level, which would run out of them
// and leave the rest of the tree silently unseen. With known, *known says whether here
// got the directory's own status. false when it cannot be read; a recorded interrupt
// takes effect first.
static bool walk_read(const std::string &path, const walkstate &w, walkentries &out,
                      struct stat *here = nullptr, bool *known = nullptr)
{
    qzchkjump();
    dirhandle dp(opendir(path.empty() ? "." : path.c_str()));
    if (!dp)
        return false;
    if (known)
        *known = here && fstat(dirfd(dp.get()), here) == 0;
    while (struct dirent *d = readdir(dp.get())) {
        const char *name = d->d_name;
        if (d->d_ino == 0 || hidden_skip(name, w))
            continue;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        out.at.emplace_back(out.names.size(), d->d_type);
        out.names.append(name, strnlen(name, NAME_MAX));
        out.names += '\0';
    }
    return true;
}

// Non-recursive walk: segment k of the pattern against the entries of path
// (which ends in "/", or is empty for the current directory).
static void walk_level(std::string &path, size_t k, walkstate &w)
{
    if (numfnd < 0)
        return;
    const std::string &seg = w.segs[k];
    bool last = k + 1 == w.segs.size();
    if (!wildena || !hasmeta(seg.c_str())) {
        // A literal segment: its backslashes only quote.
        std::string lit = wildunquote(seg.c_str());
        size_t mark = path.size();
        path += lit;
        struct stat st;
        // A literal ".." after a link inside the root can still climb out of it.
        if (lstat(path.c_str(), &st) == 0 && (!qzrootset || zinroot(path.c_str()))) {
            bool islnk = S_ISLNK(st.st_mode);
            int type = S_ISDIR(st.st_mode) ? 1 : 0;
            if (islnk && !xnolinks) {
                struct stat tst;
                type = (stat(path.c_str(), &tst) == 0 && S_ISDIR(tst.st_mode)) ? 1 : 0;
            }
            if (!link_outside(islnk, path)) {
                if (last) {
                    walkresult(path, type);
                } else if (type == 1) {
                    path += '/';
                    walk_level(path, k + 1, w);
                }
            }
        }
        path.resize(mark);
        return;
    }
    walkentries entries;
    if (!walk_read(path, w, entries))
        return;   // an unreadable directory contributes nothing
    size_t mark = path.size();
    for (size_t i = 0; i < entries.at.size(); i++) {
        const char *name = entries.name(i);
        if (!matches(seg, name, w))
            continue;
        path.resize(mark);
        path += name;
        if (last && w.simple && !qzrootset) {
            // Simple pattern: matched by name alone, stored without asking for its type.
            walkresult(path, 0);
        } else {
            bool islnk;
            int type = entrytype(entries.at[i].second, path, &islnk);
            if (type < 0 || link_outside(islnk, path))
                continue;
            if (last) {
                walkresult(path, type);
            } else if (type == 1) {
                path += '/';
                walk_level(path, k + 1, w);
            }
        }
        if (numfnd < 0)
            break;
    }
    path.resize(mark);
}

// Recursive walk: every entry below path is matched, by name when the pattern has
// no "/", else by its whole path; every directory is entered.
static void walk_recursive(std::string &path, walkstate &w)
{
    if (numfnd < 0)
        return;
    walkentries entries;
    struct stat here;
    bool known = false;
    if (!walk_read(path, w, entries, &here, &known))
        return;
    size_t depth = w.inside.size();
    if (known) {
        for (const auto &d : w.inside)
            if (d.first == here.st_dev && d.second == here.st_ino)
                return;
        w.inside.emplace_back(here.st_dev, here.st_ino);
    }
    struct popper {
        walkstate &w;
        size_t n;
        ~popper() { w.inside.resize(n); }
    } pop{w, depth};
    size_t mark = path.size();
    for (size_t i = 0; i < entries.at.size(); i++) {
        const char *name = entries.name(i);
        path.resize(mark);
        path += name;
        bool islnk;
        int type = entrytype(entries.at[i].second, path, &islnk);
        if (type < 0 || link_outside(islnk, path))
            continue;
        const char *text = xpatslash ? skipdotslash(path.c_str()) : name;
        if (type == 1) {
            // A directory is a result itself under one star; when only directories are
            // wanted, also where its name fits the pattern, as a file's would.
            if (w.lastisstar || (xdironly && matches(xpat, text, w)))
                walkresult(path, 1);
            if (numfnd < 0)
                break;
            path += '/';
            walk_recursive(path, w);
        } else {
            if (matches(xpat, text, w))
                walkresult(path, 0);
        }
        if (numfnd < 0)
            break;
    }
    path.resize(mark);
}

static int ownwalk(const char *pattern)
{
    walkstate w;
    const char *p = pattern;
    xpatabsolute = *p == '/';
    xpat = xpatabsolute ? pattern : skipdotslash(pattern);
    xpatslash = 0;
    for (const char *s = xpat; *s; s++)
        if (*s == '/')
            xpatslash++;
    xpatwild = wildena && hasmeta(pattern);
    if (std::strcmp(p, "**") == 0)
        p = "*";
    while (*p == '/')
        p++;
    // Segments, each at most 255 characters.
    while (*p) {
        const char *e = std::strchr(p, '/');
        size_t len = e ? (size_t)(e - p) : std::strlen(p);
        if (len > 0)
            w.segs.emplace_back(p, len > 255 ? 255 : len);
        p += len;
        while (*p == '/')
            p++;
    }
    if (w.segs.empty())
        return -1;
    // Dot files: the last segment or the pattern itself begins with ".".
    w.dotok = xmatchdot || w.segs.back()[0] == '.' ||
              (xpat[0] == '.' && xpat[1] != '/' && xpat[1] != '.');
    w.simple = stathack && !xrecursive && !xfilonly && !xdironly && w.segs.size() == 1;
    w.lastisstar = w.segs.back() == "*";
    numfnd = 0;
    if (initspace(mtchs, ssplen) < 0)
        return -1;

    std::string path = xpatabsolute ? "/" : "";
    // Where the walk starts, in the form its names take (below, as walk_level and the
    // recursive start build it).
    auto setbase = [&](const std::string &b) {
        std::string t = b[0] == '~' ? "./" + b : b;
        xbase = storedform(t.c_str());
        xbaseonly = xnolinks != 0;
    };
    if (!xrecursive) {
        std::string b = path;
        for (size_t k = 0; k + 1 < w.segs.size() && !(wildena && hasmeta(w.segs[k].c_str())); k++)
            b += wildunquote(w.segs[k].c_str()) + "/";
        setbase(b);
        walk_level(path, 0, w);
        return numfnd;
    }
    // Recursive: the leading literal segments name where the walk starts, when the
    // pattern holds wildcards (a wholly literal name is looked for everywhere).
    size_t k = 0;
    if (xpatwild || xpatabsolute) {
        for (; k + 1 < w.segs.size() && !hasmeta(w.segs[k].c_str()); k++) {
            path += w.segs[k];
            path += '/';
        }
        if (k > 0) {
            std::string dir = path.substr(0, path.size() - 1);
            if (!isdir(dir.c_str()) || (qzrootset && !zinroot(dir.c_str())))
                return 0;
        }
    }
    setbase(path);
    walk_recursive(path, w);
    return numfnd;
}

// ---- Shell expansion ------------------------------------------------------------------

// The pattern quoted for the shell so that it does file-name expansion and nothing
// else: every character but the pattern characters and plain name characters is
// quoted with a backslash.
static std::string shellquote(const char *pattern)
{
    std::string out;
    for (const char *s = pattern; *s; s++) {
        unsigned char c = (unsigned char)*s;
        if (c < 32)
            return std::string();
        bool plain = std::isalnum(c) || std::strchr("*?[]{}/._-+,:@%^~", c) || c >= 128;
        if (c == '\\' && s[1]) {   // the user's own quoting stays
            out += '\\';
            out += *++s;
            continue;
        }
        if (!plain)
            out += '\\';
        out += *s;
    }
    return out;
}

static void free_shell_names()
{
    for (int i = 0; i < oldmtchs && mtchs; i++) {
        std::free(mtchs[i]);
        mtchs[i] = nullptr;
    }
    oldmtchs = 0;
}

static int shxpand(const char *pattern, char **list, int max)
{
    free_shell_names();
    std::string quoted = shellquote(pattern);
    if (quoted.empty())   // control characters have no place in a file name pattern
        return -1;
    std::string cmd = "echo " + quoted;
    if (zxcmd(ZIFILE, cmd.c_str()) < 1)
        return -1;
    int count = 0;
    std::string word;
    int c;
    bool overflow = false;
    auto take = [&]() {
        if (word.empty())
            return;
        if (!overflow && zchki(word.c_str()) != -1) {
            int dir = isdir(word.c_str());
            if (!(xfilonly && dir) && !(xdironly && !dir)) {
                if (count >= max) {
                    overflow = true;
                } else if (!(list[count] = strdup(word.c_str()))) {
                    overflow = true;
                } else {
                    count++;
                }
            }
        }
        word.clear();
    };
    while (zchin(ZIFILE, &c) == 0) {
        if (c == ' ' || c == '\n')
            take();
        else if (word.size() < (size_t)QZ_MAXPATH)
            word += (char)c;
    }
    take();
    zclosf(ZIFILE);
    oldmtchs = count;
    return overflow ? -1 : count;
}

// ---- Entry points ---------------------------------------------------------------------

static void reset_options()
{
    xfilonly = xdironly = xrecursive = xmatchdot = xnobackup = xnolinks = 0;
    xpatslash = xpatwild = xpatabsolute = 0;
    xpat = nullptr;
}

int nzxpand(const char *pattern, int options)
{
    debug(F111, "nzxpand", pattern, options);
    xfilonly = (options & ZX_FILONLY) && !(options & ZX_DIRONLY);
    xdironly = (options & ZX_DIRONLY) && !(options & ZX_FILONLY);
    xrecursive = (options & ZX_RECURSE) != 0;
    xmatchdot = (options & ZX_MATCHDOT) != 0;
    xnobackup = (options & ZX_NOBACKUP) != 0;
    xnolinks = (options & ZX_NOLINKS) != 0;
    nxpand = fcount = 0;
    numfnd = 0;
    forgetbase();
    free_shell_names();
    if (!pattern || !*pattern || !zinroot(pattern) || ensure_list() < 0) {
        reset_options();
        return 0;
    }
    if (!xmatchdot) {
        const char *dot = std::strchr(pattern, '.');
        if (dot && ((dot == pattern && dot[1] != '/' && dot[1] != '.') ||
                    (dot > pattern && std::strchr(",{/", dot[-1]))))
            xmatchdot = 1;
    }
    const char *s = zexpname(pattern);
    char work[QZ_MAXPATH + 4];
    // A pattern cut to fit could match other files than the one given: an error.
    if (!qzcopyfit(work, s, QZ_MAXPATH)) {
        debug(F111, "nzxpand pattern too long", s, (int)std::strlen(s));
        reset_options();
        numfnd = -1;
        return -1;
    }
    size_t n = std::strlen(work);
    if (n == 0) {
        reset_options();
        return 0;
    }
    bool onedir = false, linkself = false;
    struct stat lst;
    if (xnolinks && !hasmeta(work) && lstat(work, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // A link named as it stands is not a directory here: the link is the one name,
        // and what it points to is not walked (a walk that deletes would reach outside).
        linkself = true;
    } else if (work[n - 1] == '/') {
        work[n++] = '*';
        work[n] = '\0';
        onedir = !xfilonly;
    } else if (std::strcmp(work, ".") == 0 || (n >= 2 && std::strcmp(work + n - 2, "/.") == 0)) {
        work[n - 1] = '*';
    } else if (isdir(work)) {
        bool patlast = ispatchar((unsigned char)work[n - 1]);
        std::snprintf(work + n, sizeof work - n, "%s", work[n - 1] == '/' ? "*" : "/*");
        onedir = !xfilonly && !patlast;
    }
    int result;
    if (linkself || (onedir && !diractive)) {
        numfnd = 0;
        result = initspace(mtchs, ssplen) < 0 ? -1 : 0;
        if (result == 0)
            result = addresult(pattern, onedir ? 1 : 0) < 0 ? -1 : numfnd;
    } else {
        if (wildxpand == 1 && !nopush)
            result = shxpand(work, mtchs, maxnames < mtchsize ? maxnames : mtchsize);
        else
            result = ownwalk(work);
        if (onedir && result == 0) {   // an empty directory is its own one result
            numfnd = 0;
            if (initspace(mtchs, ssplen) == 0 && addresult(pattern, 1) == 0)
                result = numfnd;
        }
    }
    mtchptr = mtchs;
    nxpand = fcount = result > 0 ? result : 0;
    if (result < 0)
        numfnd = -1;   // also for the shell's list, so that callers can tell a failure from none
    if (result > 1)
        sh_sort(mtchs, nullptr, result, 0, 0, 1);
    reset_options();
    debug(F101, "nzxpand result", "", result);
    return result;
}

int znext(char *buf)
{
    if (fcount-- > 0 && mtchptr) {
        std::snprintf(buf, QZ_MAXPATH, "%s", *mtchptr++);
        return fcount + 1;
    }
    buf[0] = '\0';
    return fcount + 1 < 0 ? fcount + 1 : 0;
}

size_t zxtrusted(const char *name)
{
    size_t n = std::strlen(name);
    if (!xbaseonly || std::strncmp(name, xbase.c_str(), xbase.size()) != 0)
        return n;
    if (!xfoundmade) {
        for (int i = 0; i < nxpand && mtchs; i++)
            xfound.insert(mtchs[i]);
        xfoundmade = true;
    }
    return xfound.count(std::string_view(name, n)) ? xbase.size() : n;
}

int zxrewind()
{
    mtchptr = mtchs;
    fcount = nxpand;
    return nxpand;
}

int iswild(const char *name)
{
    if (!name || !wildena)
        return 0;
    if (wildxpand == 1) {
        int n = nzxpand(name, 0);
        if (n > 1)
            return 1;
        if (n < 1)
            return 0;
        char first[QZ_MAXPATH + 1];
        znext(first);
        zxrewind();
        return std::strcmp(first, name) != 0 ? 1 : 0;
    }
    return hasmeta(name) ? 1 : 0;
}

std::string wildunquote(const char *name)
{
    std::string out;
    for (const char *s = name ? name : ""; *s; s++) {
        if (*s == '\\' && s[1])
            s++;
        out += *s;
    }
    return out;
}

bool wildchar(char c)
{
    // Closing brackets and commas too, so that a name can stand in a braced list.
    return c && std::strchr("\\*?[]{},", c);
}

std::string wildquote(const char *name)
{
    std::string out;
    for (const char *s = name ? name : ""; *s; s++) {
        if (wildchar(*s))
            out += '\\';
        out += *s;
    }
    return out;
}

std::string wildliteral(const char *name)
{
    struct stat st;
    return name && stat(name, &st) == 0 ? wildquote(name) : std::string(name ? name : "");
}

int zsetfil(int n, int type)
{
    switch (type) {
    case 1:
        forgetbase();   // its names lived in the old space
        std::free(sspace);
        sspace = nullptr;
        sspsize = 0;
        nxpand = fcount = 0;   // the old names lived in the old space
        mtchptr = nullptr;
        return initspace(mtchs, n) < 0 ? -1 : ssplen;
    case 2:
        return ssplen;
    case 3:
        forgetbase();
        free_shell_names();
        std::free(mtchs);
        mtchs = nullptr;
        mtchsize = 0;
        nxpand = fcount = 0;
        mtchptr = nullptr;
        if (n < 1)
            return -1;
        mtchs = static_cast<char **>(std::calloc((size_t)n + 1, sizeof(char *)));
        if (!mtchs)
            return -1;
        maxnames = mtchsize = n;
        return n;
    case 4:
        return maxnames;
    default:
        return -1;
    }
}
