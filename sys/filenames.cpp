// File names: full qualification, the form sent to and received from the peer,
// backup names, and where the user is (home, current directory, login name, "~").
#include "sys/files.h"
#include "core/startup.h"
#include "core/logs.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

struct zfnfp fnfp;
int qz_znewn = -1;
int maxnam = 255;

static bool statdir(const char *name)
{
    struct stat st;
    return name && *name && stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

// Qualifies a name that does not exist (or cannot be resolved) by its text alone.
static struct zfnfp *qualify_text(const char *name, int size, char *buf)
{
    const char *p = name;
    while (p[0] == '.' && p[1] == '/') {
        p += 2;
        while (*p == '/')
            p++;
    }
    if (!*p)
        return nullptr;
    char tmp[QZ_MAXPATH + 8];
    int n;
    if (*p == '/') {
        n = std::snprintf(tmp, sizeof tmp, "%s", p);
    } else {
        const char *dir = zgtdir();
        size_t dl = std::strlen(dir);
        n = std::snprintf(tmp, sizeof tmp, "%s%s%s", dir, (dl && dir[dl - 1] == '/') ? "" : "/", p);
    }
    if (n < 0 || n >= size || n >= (int)sizeof tmp - 2)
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
    if (statdir(buf)) {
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
    std::snprintf(buf, size, "%s", name);
    fnfp.len = (int)std::strlen(buf);
    fnfp.fpath = buf;
    fnfp.fname = nullptr;
    const char *s = name;
    if (*s == '~') {
        const char *t = tilde_expand(s);
        if (t && *t)
            s = t;
    }
    char real[PATH_MAX];
    if (realpath(s, real)) {
        int len = (int)std::strlen(real);
        if (len >= size)   // the result and its NUL must fit
            return nullptr;
        std::memcpy(buf, real, len + 1);
        bool dir = statdir(buf);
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
    std::snprintf(zsbuf, sizeof zsbuf, "%s", slash ? slash + 1 : p);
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
            std::snprintf(uname, sizeof uname, "%s", env);
            known = true;
            return uname;
        }
    }
    const char *ln = getlogin();
    if (ln && *ln) {
        struct passwd *pw = getpwnam(ln);
        if (pw && pw->pw_uid == ruid) {
            std::snprintf(uname, sizeof uname, "%s", ln);
            known = true;
            return uname;
        }
    }
    struct passwd *pw = getpwuid(ruid);
    if (pw && pw->pw_name) {
        std::snprintf(uname, sizeof uname, "%s", pw->pw_name);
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
        // PENDING: in service mode the logged-in user's name comes with the service login.
        const char *me = whoami();
        if (!me)
            return const_cast<char *>(name);
        std::snprintf(user, sizeof user, "%s", me);
    } else {
        if (ulen >= sizeof user)
            return const_cast<char *>(name);
        std::memcpy(user, name + 1, ulen);
        user[ulen] = '\0';
    }
    const char *result = name;
    struct passwd *pw = getpwnam(user);
    if (pw && pw->pw_dir) {
        int n = std::snprintf(texp, sizeof texp, "%s%s", pw->pw_dir, rest);
        // An expansion cut short would name another file: keep the name instead.
        if (n >= 0 && n < (int)sizeof texp)
            result = texp;
    }
    if (result == name) {   // nothing to expand: no copy, which could be cut short
        tname[0] = '\0';
        return const_cast<char *>(name);
    }
    if (std::strlen(name) < sizeof tname)
        std::snprintf(tname, sizeof tname, "%s", name);
    else
        tname[0] = '\0';
    return const_cast<char *>(result);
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
        std::snprintf(dirbuf, sizeof dirbuf, "./");
    return dirbuf;
}
