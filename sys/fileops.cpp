// Checks and operations on whole files and directories, and the root-directory
// confinement that every file operation of the program respects.
#include "sys/files.h"
#include "core/strings.h"
#include "core/startup.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/service.h"
#include "sys/auth.h"
#include "sys/owners.h"
#include "sys/shell.h"
#include "conn/connections.h"
#include "net/tcp.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include <fcntl.h>
#include <syslog.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

char qzroot[QZ_MAXPATH + 1];
int qzrootset = 0;
int qzrooterr = 0;
char nambuf[QZ_MAXPATH + 1];

static bool statdir(const char *name)
{
    struct stat st;
    return name && *name && stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

// The name as the system will reach it: absolute, every symbolic link along it
// followed (also a dangling one, and one below a part that does not exist yet),
// "." and ".." taken after the links. The confinement compares this form, so
// that neither a link nor ".." through a link leads out of the root unseen.
// 0, or -1 when the name is too long or its links loop.
static int zresolve(const char *name, char *out, int size)
{
    const char *s = zexpname(name);
    std::string cur;
    if (*s != '/') {
        char cwd[QZ_MAXPATH + 2];
        if (!getcwd(cwd, sizeof cwd))
            return -1;
        cur = cwd;
    } else {
        cur = "/";
    }
    std::string rest = s;
    size_t pos = 0;
    int links = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && rest[pos] == '/')
            pos++;
        if (pos >= rest.size())
            break;
        size_t end = rest.find('/', pos);
        if (end == std::string::npos)
            end = rest.size();
        std::string comp = rest.substr(pos, end - pos);
        pos = end;
        if (comp == ".")
            continue;
        if (comp == "..") {
            size_t k = cur.rfind('/');
            cur.erase(k == 0 ? 1 : k);
            continue;
        }
        std::string cand = cur == "/" ? "/" + comp : cur + "/" + comp;
        if (cand.size() > (size_t)QZ_MAXPATH)
            return -1;
        struct stat st;
        if (lstat(cand.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (++links > 40)
                return -1;
            char target[QZ_MAXPATH + 1];
            ssize_t n = readlink(cand.c_str(), target, sizeof target - 1);
            if (n < 0)
                return -1;
            target[n] = '\0';
            rest = std::string(target) + "/" + rest.substr(pos);
            pos = 0;
            if (target[0] == '/')
                cur = "/";
            continue;
        }
        cur = cand;
    }
    if ((int)cur.size() >= size)
        return -1;
    std::snprintf(out, size, "%s", cur.c_str());
    return 0;
}

int zinroot(const char *name)
{
    qzrooterr = 0;
    if (!qzrootset)
        return 1;
    if (!name || !*name)
        return 0;
    char q[QZ_MAXPATH + 2];
    if (zresolve(name, q, sizeof q) < 0)
        return 0;
    int len = (int)std::strlen(q);
    if (len < qzrootset - 1 || len > QZ_MAXPATH) {
        qzrooterr = 1;
        return 0;
    }
    if (q[len - 1] != '/' && statdir(q) && len < (int)sizeof q - 1) {
        q[len++] = '/';
        q[len] = '\0';
    }
    if (std::strncmp(q, qzroot, qzrootset) == 0)
        return 1;
    debug(F110, "zinroot outside", q, 0);
    qzrooterr = 1;
    return 0;
}

char *zgetroot()
{
    return qzrootset ? qzroot : nullptr;
}

int isdir(const char *name)
{
    if (!name || !*name)
        return 0;
    const char *s = zexpname(name);
    return statdir(s) ? 1 : 0;
}

int islink(const char *name)
{
    struct stat st;
    return name && *name && lstat(name, &st) == 0 && S_ISLNK(st.st_mode) ? 1 : 0;
}

int zchkspa(const char *, int64_t)
{
    return 1;
}

// The ENABLE bit that applies to the requester: 1 for the local user of a
// connection this program made, 2 for everyone else.
static bool allowed(int en)
{
    int bit = (local && !tcp_incoming) ? 1 : 2;
    return (en & bit) != 0;
}

int zsetroot(const char *dir)
{
    if (!dir || !*dir)
        return -1;
    if (!isdir(dir))
        return -2;
    char q[QZ_MAXPATH + 2];
    if (!zfnqfp(dir, QZ_MAXPATH, q) && !isdir(q))
        return -3;
    if (!*q)
        return -3;
    if (access(q, R_OK) < 0)
        return -4;
    if (qzrootset && !zinroot(q))
        return -5;
    if (!zchdir(q))
        return -4;
    // The root is kept in the form the confinement compares: every link resolved.
    char r[QZ_MAXPATH + 2];
    if (zresolve(q, r, (int)sizeof r - 1) < 0)
        return -3;
    size_t len = std::strlen(r);
    if (len == 0 || r[len - 1] != '/') {
        r[len++] = '/';
        r[len] = '\0';
    }
    if (len > (size_t)QZ_MAXPATH)
        return -3;
    std::memcpy(qzroot, r, len + 1);
    qzrootset = (int)len;
    qzrooterr = 0;
    debug(F110, "zsetroot", qzroot, qzrootset);
    return 1;
}

// The directory holding the last level of a name the last expansion found, each level
// below its start opened on its own without following a link, as a walk that acts on
// what it listed must (another process may put a link where a directory was). False on
// failure (errno). Else *last is the last level, and dir is open, or -1 when every level
// is one the name is to be reached through as it stands.
static bool reachfound(const char *name, std::string &held, fdowner &dir, const char **last)
{
    held = name;
    while (held.size() > 1 && held.back() == '/')
        held.pop_back();
    size_t trust = zxtrusted(name);
    size_t slash = held.rfind('/');
    if (slash == std::string::npos || slash < trust) {
        *last = held.c_str();
        return true;
    }
    std::string start = held.substr(0, trust);
    dir.fd = open(start.empty() ? "." : start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0)
        return false;
    size_t at = trust;
    for (size_t e; (e = held.find('/', at)) != std::string::npos; at = e + 1) {
        std::string level = held.substr(at, e - at);
        if (level.empty() || level == ".")
            continue;
        if (level == "..") {   // no walk goes up: nothing to climb out by
            errno = EACCES;
            return false;
        }
        int next = openat(dir.fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return false;
        (void)dir.reset();
        dir.fd = next;
    }
    *last = held.c_str() + at;
    return true;
}

// The kinds of file a read may take: a regular file, a directory where the caller
// allows one, a named pipe under SET MATCH FIFO. A device or a socket (or a pipe no one
// asked for) could keep its reader waiting, or never end.
static bool readtype(mode_t m, bool dirs)
{
    return S_ISREG(m) || (S_ISDIR(m) && dirs) || (S_ISFIFO(m) && matchfifo);
}

// Opens name for reading: of the kinds zchki takes, or with anykind whatever it is (as
// a plain open would), reached as reachfound reaches it when found.
static int openname(const char *name, bool found, bool anykind)
{
    if (!name || !*name || !zinroot(name)) {
        errno = ENOENT;
        return -1;
    }
    const char *s = found ? name : zexpname(name);
    std::string held;
    fdowner dir;
    const char *last = s;
    if (found && !reachfound(s, held, dir, &last))
        return -1;
    int at = dir.fd >= 0 ? dir.fd : AT_FDCWD;
    if (anykind)
        return openat(at, last, O_RDONLY);
    struct stat st;
    if (fstatat(at, last, &st, 0) < 0)
        return -1;
    if (!readtype(st.st_mode, false))
        return -2;
    // Opened without waiting, in case another file has taken the name since: a pipe
    // then opens at once, and what was opened is checked again.
    int fd = openat(at, last, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int fl = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) < 0 || !readtype(st.st_mode, false) || fl < 0 ||
        fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) {
        int e = errno;
        close(fd);
        errno = e;
        return readtype(st.st_mode, false) ? -1 : -2;
    }
    return fd;
}

int zopenin(const char *name)
{
    return openname(name, false, false);
}

int zopenfound(const char *name)
{
    return openname(name, true, true);
}

FILE *zfdopen(int fd, const char *mode)
{
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, mode);
    if (!f) {
        int e = errno;
        close(fd);
        errno = e;
    }
    return f;
}

int64_t zchki(const char *name)
{
    if (!name || !*name)
        return -1;
    if (!std::strcmp(name, "/dev/null") || !std::strcmp(name, "/dev/tty"))
        return 0;
    const char *s = zexpname(name);
    if (!zinroot(name))
        return -1;
    struct stat st;
    if (stat(s, &st) < 0) {
        debug(F111, "zchki stat fails", s, errno);
        return -1;
    }
    if (!readtype(st.st_mode, zchkid))
        return -2;
    if (!diractive && access(s, R_OK) < 0 && access(s, X_OK) < 0)
        return -3;
    iflen = st.st_size;
    if (!qzcopyfit(nambuf, s, sizeof nambuf))   // later opens go by this name
        return -1;
    return st.st_size < 0 ? 0 : (int64_t)st.st_size;
}

int zchko(const char *name)
{
    if (!name)
        return -1;
    if (!zinroot(name)) {
        errno = EACCES;
        return -1;
    }
    if (!std::strcmp(name, "/dev/null") || !std::strcmp(name, "/dev/tty"))
        return 0;
    const char *s = zexpname(name);
    if (!*s)
        return -1;
    if (isdir(s) && !zchkod)
        return -1;
    char dir[QZ_MAXPATH + 1];
    if (!qzcopyfit(dir, s, sizeof dir))   // a cut name would have another directory
        return -1;
    char *slash = std::strrchr(dir, '/');
    if (!slash)
        std::snprintf(dir, sizeof dir, ".");
    else if (slash == dir)
        dir[1] = '\0';   // a file in the root directory
    else
        *slash = '\0';
    // The nearest directory that exists decides; anything else in the way means
    // the missing directories could never be made.
    while (!isdir(dir)) {
        struct stat st;
        if (stat(dir, &st) == 0) {
            debug(F111, "zchko not a directory", dir, -1);
            return -1;
        }
        char *p = std::strrchr(dir, '/');
        if (!p) {
            std::snprintf(dir, sizeof dir, ".");
            break;
        }
        if (p == dir) {
            dir[1] = '\0';
            break;
        }
        *p = '\0';
    }
    int rc = access(dir, W_OK) == 0 ? 0 : -1;
    debug(F111, "zchko", dir, rc);
    return rc;
}

// Syslog records of file operations are written at level 5 and above once syslog is open.
static bool syslogging()
{
    return qzxsyslog > 4 && qzxlogging;
}

// The fully qualified form of a name for a record, or the name as given.
static const char *fullform(const char *name, char *buf)
{
    buf[0] = '\0';
    zfnqfp(name, QZ_MAXPATH, buf);
    return buf[0] ? buf : name;
}

// unlink or rmdir (flag AT_REMOVEDIR) of name, reached as reachfound reaches it when found.
static int unlinkname(const char *name, int flag, bool found)
{
    std::string held;
    fdowner dir;
    const char *last = name;
    if (found && !reachfound(name, held, dir, &last))
        return -1;
    if (dir.fd >= 0)
        return unlinkat(dir.fd, last, flag);
    return flag ? rmdir(last) : unlink(last);
}

static int deletename(const char *name, bool found)
{
    if (isguest)
        return -1;
    if (!name || !*name || !zinroot(name))
        return -1;
    int rc = unlinkname(name, 0, found);
    int e = errno;
    if (syslogging()) {
        char full[QZ_MAXPATH + 1];
        fullform(name, full);
        errno = e;
        if (rc == 0)
            syslog(LOG_INFO, "file[] %s: delete ok", full);
        else
            syslog(LOG_INFO, "file[] %s: delete failed (%m)", full);
    }
    debug(F111, "zdelet", name, rc);
    errno = e;
    return rc;
}

int zdelet(const char *name)
{
    return deletename(name, false);
}

int zdelfound(const char *name)
{
    return deletename(name, true);
}

// The destination of a move or copy: a directory takes the source's last name.
static std::string into_dir(const char *src, const char *dst)
{
    std::string target = dst;
    if (isdir(dst)) {
        char *last;
        zstrip(src, &last);
        if (target.back() != '/')
            target += '/';
        target += last;
    }
    return target;
}

int zrename(const char *oldname, const char *newname)
{
    const char *o = oldname ? oldname : "";
    const char *n = newname ? newname : "";
    if (!*o || !*n)
        return -1;
    if (inserver && isguest)
        return -1;
    if (!zinroot(o) || !zinroot(n))
        return -1;
    std::string target = into_dir(o, n);
    if (inserver && !allowed(en_del) && zchki(target.c_str()) >= 0)
        return -1;   // replacing a file means deleting it
    int rc = rename(o, target.c_str());
    if (rc < 0 && zchko(o) == 0) {
        // Across file systems: a link and an unlink, else a copy and a delete.
        rc = link(o, target.c_str());
        if (rc == 0)
            rc = unlink(o);
        if (rc < 0) {
            rc = zcopy(o, target.c_str());
            if (rc == 0)
                rc = zdelet(o);
        }
    }
    if (syslogging()) {
        int e = errno;
        char f1[QZ_MAXPATH + 1], f2[QZ_MAXPATH + 1];
        fullform(o, f1);
        fullform(target.c_str(), f2);
        errno = e;
        if (rc == 0)
            syslog(LOG_INFO, "file[] %s: renamed to %s ok", f1, f2);
        else
            syslog(LOG_INFO, "file[] %s: rename to %s failed (%m)", f1, f2);
    }
    debug(F111, "zrename", target.c_str(), rc);
    return rc < 0 ? -1 : 0;
}

int zcopy(const char *source, const char *destination)
{
    const char *src = source ? source : "";
    const char *dst = destination ? destination : "";
    if (!*src || !*dst)
        return -1;
    if (inserver && isguest)
        return -4;
    if (!zinroot(src) || !zinroot(dst))
        return -1;
    struct stat sst, dstt;
    if (stat(src, &sst) < 0)
        return -3;
    if (stat(dst, &dstt) == 0 && sst.st_dev == dstt.st_dev && sst.st_ino == dstt.st_ino)
        return -5;
    static char dfull[QZ_MAXPATH + 1];
    if (!zfnqfp(src, QZ_MAXPATH, fullname))
        std::snprintf(fullname, sizeof fullname, "%s", src);
    if (!zfnqfp(dst, QZ_MAXPATH, dfull))
        std::snprintf(dfull, sizeof dfull, "%s", dst);
    if (!std::strcmp(fullname, dfull))
        return -5;
    if (S_ISDIR(sst.st_mode))
        return -2;
    std::string target = into_dir(src, dst);
    // The name inside a destination directory may itself be a link out of the root.
    if (target != dst && !zinroot(target.c_str()))
        return -1;
    if (inserver && !allowed(en_del) && zchki(target.c_str()) >= 0)
        return -4;
    auto openfail = [](int e) {
        return e == ENOENT ? -3 : e == EIO ? -6 : e == EACCES ? -4 : -1;
    };
    fdowner in(zopenin(src));
    if (in.fd == -2)
        return -2;
    if (in.fd < 0)
        return openfail(errno);
    mode_t m = (sst.st_mode & 0111) | 0666;   // the umask takes its share
    fdowner out(open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, m));
    if (out.fd < 0)
        return openfail(errno);
    char buf[1024];
    int rc = 0;
    try {
        for (;;) {
            qzchkjump();   // an interrupt ends the copy here
            ssize_t r = read(in.fd, buf, sizeof buf);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0) {
                rc = -6;
                break;
            }
            if (r == 0)
                break;
            if (writeall(out.fd, buf, (size_t)r) < 0) {
                rc = -6;
                break;
            }
        }
    } catch (const qzjump &) {
        // A part of the file is not left where the whole is expected.
        (void)out.reset();
        (void)unlink(target.c_str());
        throw;
    }
    in.reset();
    if (out.reset() < 0)
        rc = -6;
    if (rc == 0 && syslogging())
        syslog(LOG_INFO, "file[] %s: copy to %s ok", fullname, dfull);
    return rc;
}

int zmkdir(const char *name)
{
    if (!name || !*name || !zinroot(name))
        return -1;
    if (std::strlen(name) > (size_t)QZ_MAXPATH)
        return -1;
    char path[QZ_MAXPATH + 1];
    if (!qzcopyfit(path, zexpname(name), sizeof path))   // "~" can lengthen it
        return -1;
    int made = 0;
    for (char *p = path + 1; *p; p++) {
        if (*p != '/')
            continue;
        *p = '\0';
        if (!isdir(path)) {
            if (isguest) {
                *p = '/';
                return -1;
            }
            if ((server || inserver) && !(allowed(en_mkd) && allowed(en_cwd))) {
                *p = '/';
                return -1;
            }
            if (mkdir(path, 0777) < 0) {
                debug(F111, "zmkdir fails", path, errno);
                *p = '/';
                return -1;
            }
            made++;
        }
        *p = '/';
    }
    return made;
}

static int rmdirname(const char *name, bool found)
{
    if (isguest)
        return -1;
    if (!name || !*name || !zinroot(name))
        return -1;
    return unlinkname(found ? name : zexpname(name), AT_REMOVEDIR, found);
}

int zrmdir(const char *name)
{
    return rmdirname(name, false);
}

int zrmdirfound(const char *name)
{
    return rmdirname(name, true);
}

int zchdir(const char *dir)
{
    static bool in_on_cd = false;
    const char *d = dir ? dir : "";
    if (!*d)
        d = zhome();
    d = zexpname(d);
    if (!zinroot(d))
        return 0;
    if (chdir(d) < 0)
        return 0;
    if (inserver && iqdbopen)
        slotdir(isguest && anonroot ? anonroot : "", zgtdir());
    if (nmac > 0 && !in_on_cd) {
        int x = mlook(mactab, "on_cd", nmac);
        if (x >= 0 && dodo(x, zgtdir(), cmdstk[cmdlvl].ccflgs) > 0) {
            in_on_cd = true;
            parser(1);
            in_on_cd = false;
        }
    }
    return 1;
}

int zprint(const char *options, const char *file)
{
    if (isguest)
        return -2;
    if (!file || !*file)
        return -1;
    if (!zinroot(file))
        return -1;
    char cmd[200];
    int n;
    std::string f = shword(file);
    if (printername && *printername)
        n = printpipe ? std::snprintf(cmd, sizeof cmd, "cat %s | %s", f.c_str(), printername)
                      : std::snprintf(cmd, sizeof cmd, "cat %s >> %s", f.c_str(), shword(printername).c_str());
    else
        n = std::snprintf(cmd, sizeof cmd, "%s %s < %s", PRINTCMD, options ? options : "", f.c_str());
    if (n < 0 || n >= (int)sizeof cmd)
        return -2;
    zsyscmd(cmd);
    return 0;
}

// ---- Files written whole ------------------------------------------------------------

// The file beside w.target that will replace it, with the old file's owner and
// permissions (a new file gets those the umask leaves): its stream, or null.
static FILE *besidefile(zwhole &w, const struct stat *old)
{
    size_t slash = w.target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : w.target.substr(0, slash + 1);
    std::string base = w.target.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string t = dir + "." + base.substr(0, 200) + ".XXXXXX";   // room under NAME_MAX
    int fd = mkstemp(t.data());
    if (fd < 0)
        return nullptr;
    mode_t mode;
    if (old) {
        mode = old->st_mode & 07777;
        if (fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Only the superuser may give a file away; anyone else's file stays theirs.
        }
    } else {
        mode = 0666 & ~current_umask();
    }
    if (isguest)
        mode = (mode_t)qzxperms;
    (void)fchmod(fd, mode);
    FILE *f = fdopen(fd, "w");
    if (!f) {
        int e = errno;
        close(fd);
        unlink(t.c_str());
        errno = e;
        return nullptr;
    }
    w.temp = t;
    return f;
}

// Takes back what an unfinished save did; the stream is already closed.
static void zwundo(zwhole &w)
{
    if (!w.temp.empty())
        unlink(w.temp.c_str());
    else if (w.made)
        unlink(w.target.c_str());
    else if (w.keep >= 0 && truncate(w.target.c_str(), w.keep) != 0)
        debug(F111, "zwhole cut back failed", w.target.c_str(), errno);
    w.temp.clear();
    w.made = false;
    w.keep = -1;
}

int zwopen(zwhole &w, const char *name, int append)
{
    if (w.fp) {
        errno = EBUSY;
        return -1;
    }
    w.err = 0;
    w.temp.clear();
    w.keep = -1;
    w.made = false;
    if (!name || !*name) {
        errno = ENOENT;
        return -1;
    }
    if (!zinroot(name)) {
        errno = EACCES;
        return -1;
    }
    w.target = name;
    struct stat st {};
    bool there = lstat(name, &st) == 0;
    bool dangling = false;
    if (there && S_ISLNK(st.st_mode)) {
        // The file the link names is replaced; the link stays.
        char *real = realpath(name, nullptr);
        if (real) {
            w.target = real;
            std::free(real);
            there = stat(w.target.c_str(), &st) == 0;
        } else {
            there = false;
            dangling = true;   // written through the link, in place
        }
    }
    bool regular = there && S_ISREG(st.st_mode);
    if (!append && !dangling && (regular || !there)) {
        w.fp = besidefile(w, there ? &st : nullptr);
        if (w.fp)
            return 0;
        // A directory that may not be written can still hold a file that may be.
        if (errno != EACCES && errno != EPERM && errno != ENAMETOOLONG)
            return -1;
    }
    w.made = !there && !dangling;
    w.fp = std::fopen(w.target.c_str(), append ? "a" : "w");
    if (!w.fp) {
        w.made = false;
        return -1;
    }
    struct stat now {};
    if (append && !w.made && fstat(fileno(w.fp), &now) == 0 && S_ISREG(now.st_mode))
        w.keep = now.st_size;
    if (isguest)
        (void)fchmod(fileno(w.fp), (mode_t)qzxperms);
    return 0;
}

int zwputl(zwhole &w, const char *s)
{
    if (w.err)
        return -1;
    if (!w.fp) {
        w.err = EBADF;
        return -1;
    }
    errno = 0;
    if (std::fputs(s ? s : "", w.fp) == EOF || std::fputc('\n', w.fp) == EOF) {
        w.err = errno ? errno : EIO;
        return -1;
    }
    return 0;
}

int zwclose(zwhole &w)
{
    if (!w.fp) {
        errno = w.err ? w.err : EBADF;
        return -1;
    }
    int e = w.err;
    errno = 0;
    if (!e && std::fflush(w.fp) == EOF)
        e = errno ? errno : EIO;
    // On the disk before it replaces the old file; a file system that cannot sync
    // has nothing more to give.
    if (!e && !w.temp.empty() && fsync(fileno(w.fp)) < 0 && errno != EINVAL && errno != ENOTSUP &&
        errno != ENOSYS)
        e = errno;
    errno = 0;
    if (std::fclose(w.fp) == EOF && !e)
        e = errno ? errno : EIO;
    w.fp = nullptr;
    if (!e && !w.temp.empty() && rename(w.temp.c_str(), w.target.c_str()) < 0)
        e = errno;
    if (e) {
        zwundo(w);
        w.err = e;
        errno = e;
        return -1;
    }
    w.temp.clear();
    w.made = false;
    w.keep = -1;
    return 0;
}

zwhole::~zwhole()
{
    if (!fp)
        return;
    int e = errno;
    std::fclose(fp);
    fp = nullptr;
    zwundo(*this);
    errno = e;
}
