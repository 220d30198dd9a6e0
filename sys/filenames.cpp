// File names: full qualification, the form sent to and received from the peer,
// backup names, and where the user is (home, current directory, login name, "~").
#include "sys/files.h"
#include "core/strings.h"
#include "core/startup.h"
#include "core/logs.h"
#include "core/service.h"
#include "sys/sysinit.h"
#include "charset/charsets.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

struct zfnfp fnfp;
int qz_znewn = -1;
int maxnam = 255;

const char *skipdotslash(const char *s)
{
    while (s[0] == '.' && s[1] == '/') {
        s += 2;
        while (*s == '/')
            s++;
    }
    return s;
}

// Qualifies a name that does not exist (or cannot be resolved) by its text alone.
static struct zfnfp *qualify_text(const char *name, int size, char *buf)
{
    const char *p = skipdotslash(name);
    if (!*p)
        return nullptr;
    char tmp[QZ_MAXPATH + 8];
    bool fits;   // two bytes stay free for a trailing "/" below
    if (*p == '/') {
        fits = qzcopyfit(tmp, p, (int)sizeof tmp - 2);
    } else {
        const char *dir = zgtdir();
        size_t dl = std::strlen(dir);
        fits = qzjoinfit(tmp, (int)sizeof tmp - 2, dir, (dl && dir[dl - 1] == '/') ? "" : "/", p,
                         nullptr);
    }
    int n = (int)std::strlen(tmp);
    if (!fits || n >= size)
        return nullptr;
    if ((n >= 2 && std::strcmp(tmp + n - 2, "/.") == 0) || (n >= 3 && std::strcmp(tmp + n - 3, "/..") == 0)) {
        tmp[n++] = '/';
        tmp[n] = '\0';
    }
    int o = 0;
    bool slash = false;
    for (int i = 0; tmp[i];) {
        if (tmp[i] == '/') {
            if (tmp[i + 1] == '.' && tmp[i + 2] == '/') {          // "/./"
                i += 2;
                continue;
            }
            if (tmp[i + 1] == '/') {                              // "//"
                i += 1;
                continue;
            }
            if (tmp[i + 1] == '.' && tmp[i + 2] == '.' && tmp[i + 3] == '/') {   // "/../"
                while (o > 0 && buf[o - 1] != '/')
                    o--;
                if (o > 0)
                    o--;
                i += 3;
                continue;
            }
        }
        if (o >= size - 1)
            return nullptr;
        if (tmp[i] == '/')
            slash = true;
        buf[o++] = tmp[i++];
    }
    if (o == 0) {
        buf[o++] = '/';
        slash = true;
    }
    buf[o] = '\0';
    if (isdir(buf)) {
        if (buf[o - 1] != '/' && o < size - 1) {
            buf[o++] = '/';
            buf[o] = '\0';
        }
        return nullptr;
    }
    if (!slash)
        return nullptr;
    fnfp.len = o;
    fnfp.fpath = buf;
    fnfp.fname = std::strrchr(buf, '/') + 1;
    return &fnfp;
}

struct zfnfp *zfnqfp(const char *name, int size, char *buf)
{
    if (!name || !*name || !buf || size < 2)
        return nullptr;
    if (!qzcopyfit(buf, name, size))   // a shortened name is another file
        return nullptr;
    fnfp.len = (int)std::strlen(buf);
    fnfp.fpath = buf;
    fnfp.fname = nullptr;
    const char *s = zexpname(name);
    char real[PATH_MAX];
    if (realpath(s, real)) {
        int len = (int)std::strlen(real);
        if (len >= size)   // the result and its NUL must fit
            return nullptr;
        std::memcpy(buf, real, len + 1);
        bool dir = isdir(buf);
        if (dir && buf[len - 1] != '/' && len + 2 <= size) {
            buf[len++] = '/';
            buf[len] = '\0';
        }
        fnfp.len = len;
        fnfp.fpath = buf;
        fnfp.fname = dir ? nullptr : std::strrchr(buf, '/') + 1;
        return &fnfp;
    }
    return qualify_text(s, size, buf);
}

void getfullname(const char *name)
{
    fullname[0] = '\0';
    zfnqfp(name, QZ_MAXPATH, fullname);
    for (char *p = fullname; *p; p++)
        if ((unsigned char)*p >= 1 && (unsigned char)*p <= 32)
            *p = '_';
}

void zstrip(const char *name, char **out)
{
    static char zsbuf[QZ_MAXPATH + 1];
    const char *p = name ? name : "";
    if (*p == '~')
        p++;
    const char *slash = std::strrchr(p, '/');
    qzstrncpy(zsbuf, slash ? slash + 1 : p, (int)sizeof zsbuf);
    *out = zsbuf;
}

char *whoami()
{
    static char uname[257];
    static bool known = false;
    if (known)
        return uname;
    uid_t ruid = getuid();
    const char *env = std::getenv("LOGNAME");
    if (env && *env && std::strlen(env) <= 254) {
        struct passwd *pw = getpwnam(env);
        if (pw && pw->pw_uid == ruid) {
            qzstrncpy(uname, env, (int)sizeof uname);
            known = true;
            return uname;
        }
    }
    const char *ln = getlogin();
    if (ln && *ln) {
        struct passwd *pw = getpwnam(ln);
        if (pw && pw->pw_uid == ruid) {
            if (qzcopyfit(uname, ln, (int)sizeof uname)) {
                known = true;
                return uname;
            }
        }
    }
    struct passwd *pw = getpwuid(ruid);
    if (pw && pw->pw_name && qzcopyfit(uname, pw->pw_name, (int)sizeof uname)) {
        known = true;
        return uname;
    }
    return nullptr;
}

char *tilde_expand(const char *name)
{
    static char texp[258];
    static char tname[258];
    if (!name || *name != '~')
        return const_cast<char *>(name);
    if (tname[0] && std::strcmp(name, tname) == 0)
        return texp;
    const char *rest = std::strchr(name, '/');
    size_t ulen = rest ? (size_t)(rest - name - 1) : std::strlen(name + 1);
    if (!rest)
        rest = "";
    char user[257];
    if (ulen == 0) {
        const char *me = inserver ? (uidget()[0] ? uidget() : nullptr) : whoami();
        // A user name cut to fit would find another user's home.
        if (!me || !qzcopyfit(user, me, (int)sizeof user))
            return const_cast<char *>(name);
    } else {
        if (ulen >= sizeof user)
            return const_cast<char *>(name);
        std::memcpy(user, name + 1, ulen);
        user[ulen] = '\0';
    }
    const char *result = name;
    struct passwd *pw = getpwnam(user);
    if (pw && pw->pw_dir) {
        // An expansion cut short would name another file: keep the name instead.
        if (qzjoinfit(texp, (int)sizeof texp, pw->pw_dir, rest, nullptr, nullptr))
            result = texp;
    }
    if (result == name) {   // nothing to expand: no copy, which could be cut short
        tname[0] = '\0';
        return const_cast<char *>(name);
    }
    if (!qzcopyfit(tname, name, (int)sizeof tname))
        tname[0] = '\0';   // not remembered: expanded again next time
    return const_cast<char *>(result);
}

const char *zexpname(const char *name)
{
    if (name && *name == '~') {
        const char *t = tilde_expand(name);
        if (t && *t)
            return t;
    }
    return name;
}

char *zhome()
{
    static char *home = nullptr;
    if (qzrootset)
        return qzroot;
    const char *h = std::getenv("HOME");
    std::free(home);
    home = strdup(h ? h : ".");
    return home ? home : const_cast<char *>(".");
}

char *zgtdir()
{
    static char dirbuf[QZ_MAXPATH + 2];
    if (!getcwd(dirbuf, QZ_MAXPATH + 1))
        qzstrncpy(dirbuf, "./", (int)sizeof dirbuf);
    return dirbuf;
}

// Removes leading "../" and "./" groups, in any mix.
static const char *skipdots(const char *p)
{
    for (;;) {
        if (p[0] == '.' && p[1] == '/')
            p += 2;
        else if (p[0] == '.' && p[1] == '.' && p[2] == '/')
            p += 3;
        else
            return p;
    }
}

void nzltor(const char *name, char *out, int fncnv, int fnspath, int max)
{
    if (!out || max < 1)
        return;
    out[0] = '\0';
    if (!name)
        name = "";
    int savlang = language;
    language = 0;
    xlbyte sx = (fcharset >= 0 && fcharset < MAXFCSETS) ? xls[1][fcharset] : nullptr;

    char work[QZ_MAXPATH + 1];
    if (fnspath == 0) {
        char *p;
        zstrip(name, &p);
        qzstrncpy(work, p, (int)sizeof work);
    } else {
        const char *p = skipdots(name);
        if (fnspath == 2) {
            work[0] = '\0';
            zfnqfp(p, QZ_MAXPATH, work);   // the buffer holds the best form even on null
        } else {
            qzstrncpy(work, p, (int)sizeof work);
        }
    }
    debug(F110, "nzltor path", work, 0);
    if (fncnv == 0) {
        qzstrncpy(out, work, max);
        language = savlang;
        return;
    }
    char tmp[QZ_MAXPATH + 1];
    int n = 0, lastdot = -1, lastslash = -1;
    for (int i = 0; work[i] && n < max && n < QZ_MAXPATH; i++) {
        int c = (unsigned char)work[i];
        if (sx)
            c = sx(c) & 0xff;
        if (fncnv > 0 && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        else if (c == '~')
            c = '-';
        else if (fncnv > 0 && c == '#')
            c = 'X';
        else if (c == '*' || c == '?')
            c = 'X';
        else if (c == ' ')
            c = '_';
        else if (c < 32)
            c = 'X';
        else if (fncnv > 0 && c == '.') {
            c = '_';
            lastdot = n;
        } else if (c == '/')
            lastslash = n;
        tmp[n++] = (char)c;
    }
    tmp[n] = '\0';
    if (lastdot >= 0 && lastdot > lastslash)   // only the last dot of the last component survives
        tmp[lastdot] = '.';
    std::snprintf(out, max + 1, "%s%s", tmp[0] == '.' ? "X" : "", tmp);
    language = savlang;
}

void zltor(const char *name, char *out)
{
    nzltor(name, out, 1, 0, QZ_MAXPATH);
}

// A received name in relative (or automatic) path mode must stay below the
// directory it is received into, whatever the peer sends: no leading "/", and no
// ".." segment anywhere. A leading "~" names no home directory here: with keeptilde
// it is a character of the name, kept behind "./" (unless guarded says one is in
// front already) so that nothing later expands it: "~x" arrives as "~x", not as "x",
// which may be another file. Without keeptilde it goes. s holds size bytes.
static void confine_relative(char *s, int size, bool keeptilde, bool guarded = false)
{
    char tmp[QZ_MAXPATH + 3];
    const char *p = s;
    int o = 0;
    while (*p == '/' || (!keeptilde && *p == '~'))
        p++;
    while (*p) {
        const char *e = std::strchr(p, '/');
        size_t len = e ? (size_t)(e - p) : std::strlen(p);
        const char *q = p;
        size_t qlen = len;
        while (!keeptilde && o == 0 && qlen > 0 && *q == '~') {   // first after dropped ".." segments
            q++;
            qlen--;
        }
        bool dotdot = qlen == 2 && q[0] == '.' && q[1] == '.';
        if (!dotdot && qlen > 0) {
            if (o == 0 && *q == '~' && !guarded) {
                tmp[o++] = '.';
                tmp[o++] = '/';
            } else if (o > 0) {
                tmp[o++] = '/';
            }
            std::memcpy(tmp + o, q, qlen);
            o += (int)qlen;
        }
        p += len;
        while (*p == '/')
            p++;
    }
    if (o > size - 1)   // the "./" made it longer than the caller's buffer
        o = size - 1;
    tmp[o] = '\0';
    std::memcpy(s, tmp, o + 1);
}

void nzrtol(const char *name, char *out, int fncnv, int fnrpath, int max)
{
    if (!out || max < 1)
        return;
    out[0] = '\0';
    if (!name)
        name = "";
    bool devnull = std::strcmp(name, "/dev/null") == 0;
    char work[QZ_MAXPATH + 1];
    if (devnull) {
        qzstrncpy(out, name, max);
        return;
    }
    if (fnrpath == 2) {
        const char *s = zexpname(name);   // an absolute path was asked for: "~" means a home directory
        qzstrncpy(work, s, (int)sizeof work);
    } else if (fnrpath == 0) {
        char *p;
        zstrip(name, &p);
        // "." or ".." as the whole name would name a directory, never a file.
        qzstrncpy(work, (std::strcmp(p, ".") == 0 || std::strcmp(p, "..") == 0) ? "" : p,
                  (int)sizeof work);
        confine_relative(work, (int)sizeof work, false);   // a second "~" of the name must not name a home directory
    } else {
        // An absolute name is taken as relative: /a/b arrives as ./a/b.
        bool absolute = name[0] == '/';
        (void)qzmakmsg(work, (int)sizeof work, absolute ? "./" : "", name, nullptr, nullptr);
        confine_relative(work + (absolute ? 2 : 0), (int)sizeof work - (absolute ? 2 : 0), true, absolute);
        if (absolute && !work[2])
            work[0] = '\0';
    }
    // Every segment at most 255 characters, the whole at most 4095.
    {
        char tmp[QZ_MAXPATH + 1];
        int o = 0, seg = 0;
        for (const char *p = work; *p && o < QZ_MAXPATH - 1; p++) {
            if (*p == '/') {
                seg = 0;
            } else if (++seg > 255) {
                continue;
            }
            tmp[o++] = *p;
        }
        tmp[o] = '\0';
        std::memcpy(work, tmp, o + 1);
    }
    debug(F110, "nzrtol path", work, 0);
    if (fncnv == 0) {
        qzstrncpy(out, work, max);
        return;
    }
    const char *p = work;
    while (*p && (unsigned char)*p <= 32)
        p++;
    int limit = maxnam < max - 1 ? maxnam : max - 1;
    int n = 0;
    bool upper = false, lower = false;
    for (; *p && n < limit; p++) {
        char c = *p;
        if (fncnv > 0) {
            if (c == ' ')
                c = '_';
            if (c >= 'A' && c <= 'Z')
                upper = true;
            else if (c >= 'a' && c <= 'z')
                lower = true;
        }
        out[n++] = c;
    }
    while (n > 0 && (unsigned char)out[n - 1] <= 32)
        n--;
    out[n] = '\0';
    // Blanks dropped from the ends can uncover a "/", "~" or ".." that the path
    // rule above did not see: " /etc/x" must not arrive as /etc/x.
    if (fnrpath != 2) {
        confine_relative(out, max, fnrpath != 0);
        n = (int)std::strlen(out);
    }
    if (n == 0) {
        qzstrncpy(out, "NONAME", max);
        return;
    }
    if (fncnv > 0 && upper && !lower)
        for (char *q = out; *q; q++)
            if (*q >= 'A' && *q <= 'Z')
                *q += 'a' - 'A';
}

void zrtol(const char *name, char *out)
{
    nzrtol(name, out, 1, 0, QZ_MAXPATH);
}

int zcmpfn(const char *name1, const char *name2)
{
    const char *names[2] = {name1 ? name1 : "", name2 ? name2 : ""};
    if (!*names[0] || !*names[1])
        return 0;
    char full[2][QZ_MAXPATH + 1];
    for (int i = 0; i < 2; i++) {
        char link[QZ_MAXPATH];
        const char *s = names[i];
        if (islink(s)) {
            ssize_t n = readlink(s, link, sizeof link - 1);
            if (n >= 0) {
                link[n] = '\0';
                s = link;
            }
        }
        if (!zfnqfp(s, QZ_MAXPATH, full[i]))
            return 0;
    }
    return std::strncmp(full[0], full[1], QZ_MAXPATH) == 0 ? 1 : 0;
}

// The highest backup number among the files whose names are prefix + ".~N~";
// -1 when none exists.
static int highest_backup(const char *prefix, int plen)
{
    char stem[QZ_MAXPATH + 1];
    std::snprintf(stem, sizeof stem, "%.*s", plen, prefix);
    // The name matches only itself at the head of the pattern.
    std::string pat = wildquote(stem) + ".~*~";
    int n = nzxpand(pat.c_str(), 1);
    if (n <= 0)
        return -1;
    int h = 0;
    char match[QZ_MAXPATH + 1];
    while (znext(match) > 0) {
        const char *d = match + plen + 2;
        if ((int)std::strlen(match) < plen + 2)
            continue;
        int v = 0;
        for (; *d >= '0' && *d <= '9' && v < 100000000; d++)
            v = v * 10 + (*d - '0');
        if (v > h)
            h = v;
    }
    return h;
}

// The qualified form of name, formed beside the name itself: a symbolic link's own
// directory, never its target's.
static bool qualify_beside(const char *name, char *buf, int size)
{
    struct stat ls {};
    if (lstat(name, &ls) != 0 || !S_ISLNK(ls.st_mode))
        return zfnqfp(name, size, buf) != nullptr;
    const char *slash = std::strrchr(name, '/');
    char dir[QZ_MAXPATH + 1];
    if (!slash)
        qzstrncpy(dir, ".", sizeof dir);
    else if (slash == name)
        qzstrncpy(dir, "/", sizeof dir);
    else
        std::snprintf(dir, sizeof dir, "%.*s", (int)(slash - name), name);
    zfnqfp(dir, size, buf);   // the buffer holds the best form even on null
    int o = (int)std::strlen(buf);
    if (o == 0 || buf[o - 1] != '/') {
        if (o + 1 >= size)
            return false;
        buf[o++] = '/';
        buf[o] = '\0';
    }
    return qzcopyfit(buf + o, slash ? slash + 1 : name, size - o);
}

static char nbuf[QZ_MAXPATH + 12];   // the new name, shared by znewn and its exclusive forms

// The stem of a new name for name in nbuf: its qualified form with any backup suffix
// dropped; *pos is where the suffix goes and *h the highest number in use there.
static bool newn_stem(const char *name, int *pos, int *h)
{
    if (!name)
        name = "";
    char work[QZ_MAXPATH + 1];
    if (!qzcopyfit(work, name, (int)sizeof work))
        return false;   // a name cut to fit would back up another file
    int g = (int)std::strlen(work);
    if (g >= 1 && g <= 255 && g >= 4 && work[g - 1] == '~') {   // drop a backup suffix ".~N~"
        int i = g - 2;
        while (i >= 0 && work[i] >= '0' && work[i] <= '9')
            i--;
        if (i >= 1 && work[i] == '~' && work[i - 1] == '.') {
            work[i - 1] = '\0';
            g = i - 1;
        }
    }
    if (!*work)
        return false;
    if (!qualify_beside(work, nbuf, QZ_MAXPATH))
        return false;
    int q = (int)std::strlen(nbuf);
    // The limit of 255 is the system's limit on one name: it is the last component
    // that must leave room for the suffix, not the whole path (cutting a long path
    // would put the backup into another directory under a made-up name).
    const char *lastslash = std::strrchr(nbuf, '/');
    g = q - (lastslash ? (int)(lastslash + 1 - nbuf) : 0);
    *pos = q;
    if (g <= 246) {
        *h = highest_backup(nbuf, q);
    } else {
        // Keep the backup name within 255 characters: the suffix replaces the end.
        int p = q + (255 - g) - 8;
        if (p < 1)
            p = 1;
        if (p > q)
            p = q;
        *h = highest_backup(nbuf, p);
        for (int tries = 0; *h < 0 && tries < 4 && p < q; tries++)
            *h = highest_backup(nbuf, ++p);
        if (*h % 10 == 9 && p > 1)   // one more digit
            p--;
        *pos = p;
    }
    if (*h < 0)
        *h = 0;
    return true;
}

void znewn(const char *name, char **out)
{
    *out = nullptr;
    int pos, h;
    if (!newn_stem(name, &pos, &h))
        return;
    std::snprintf(nbuf + pos, sizeof nbuf - pos, ".~%d~", h + 1);
    qz_znewn = h + 1;
    *out = nbuf;
}

// Puts name's next free new name to use with take(name, newname), which must fail
// with EEXIST when another has the new name by then: the number after it is tried.
// 0 done (*out the new name), 1 name no longer exists, -1 failure.
static int newn_take(const char *name, char **out, int (*take)(const char *, const char *))
{
    *out = nullptr;
    int pos, h;
    if (!newn_stem(name, &pos, &h))
        return -1;
    for (int k = h + 1, tries = 0; tries < 1000; tries++) {
        std::snprintf(nbuf + pos, sizeof nbuf - pos, ".~%d~", k);
        if (!zinroot(nbuf))
            return -1;
        if (take(name, nbuf) == 0) {
            qz_znewn = k;
            *out = nbuf;
            return 0;
        }
        struct stat st {};
        if (errno == EEXIST)
            k++;
        else if (errno == ENAMETOOLONG && pos > 1)
            pos--;   // one more digit than there was room for
        else if (errno == ENOENT && lstat(name, &st) != 0)
            return 1;
        else
            return -1;
    }
    errno = EEXIST;
    return -1;
}

static int create_new(const char *, const char *newname)
{
    int fd = open(newname, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    close(fd);
    return 0;
}

static int move_noreplace(const char *oldname, const char *newname)
{
    int rc = renameat2(AT_FDCWD, oldname, AT_FDCWD, newname, RENAME_NOREPLACE);
    if (rc < 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the exclusive move: a link, which fails on a taken name.
        rc = link(oldname, newname);
        if (rc == 0)
            unlink(oldname);
    }
    return rc;
}

int zmkfree(const char *name, char **out)
{
    *out = nullptr;
    if (!name || !*name || !zinroot(name) || !qzcopyfit(nbuf, name, (int)sizeof nbuf))
        return -1;
    int rc = create_new(nullptr, nbuf);
    if (rc == 0)
        *out = nbuf;
    else if (errno == EEXIST)
        rc = newn_take(name, out, create_new) == 0 ? 0 : -1;
    debug(F111, "zmkfree", *out ? *out : name, rc);
    return rc;
}

int zbackup(const char *name, char **out)
{
    *out = nullptr;
    struct stat st {};
    if (name && lstat(name, &st) != 0 && errno == ENOENT)
        return 1;   // nothing to back up
    if ((inserver && isguest) || !name || !zinroot(name) || S_ISDIR(st.st_mode))
        return -1;
    int rc = newn_take(name, out, move_noreplace);
    debug(F111, "zbackup", *out ? *out : name, rc);
    return rc;
}
