// Checks and operations on whole files and directories, and the root-directory
// confinement that every file operation of the program respects.
#include "sys/files.h"
#include "core/startup.h"
#include "core/logs.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

char qzroot[QZ_MAXPATH + 1];
int qzrootset = 0;
int qzrooterr = 0;
char nambuf[QZ_MAXPATH + 1];
int zchkid = 0;
int zchkod = 0;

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
    const char *s = name;
    if (*s == '~') {
        const char *t = tilde_expand(s);
        if (t && *t)
            s = t;
    }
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
    const char *s = name;
    if (*s == '~') {
        const char *t = tilde_expand(s);
        if (t && *t)
            s = t;
    }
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

// PENDING: the read check and deletion come with the file-operations issue.
int64_t zchki(const char *) { return -1; }
int zdelet(const char *) { return -1; }

// PENDING: changing directory comes with the file-operations issue.
int zchdir(const char *) { return -1; }
