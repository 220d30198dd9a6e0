// UUCP lock files: "LCK.." and the device's last name component in the lock directory,
// holding the owner's pid as "%10d\n", made atomically by linking a private temporary file.
#include "sys/line.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/owners.h"
#include "sys/shell.h"
#include "sys/sysinit.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int haslock = 0;
char flfnam[FLFNAML] = "";
char lock2[LOCK2L] = "";
char lockpid[LOCKPIDL] = "";
char lockdir[4097] = "/var/lock";
const char *DIRCMD = "ls -l ";

// The lock directory; tests point QZ_LOCKDIR at a directory of their own. A copy
// installed with privileges keeps the system's: the lock steps run with them, and a
// directory of the user's choosing would let planted names steer them.
const char *ttglckdir()
{
    static bool looked = false;
    if (!looked) {
        looked = true;
        const char *e = priv_elevated() ? nullptr : std::getenv("QZ_LOCKDIR");
        if (e && *e)
            qzstrncpy(lockdir, e, (int)sizeof lockdir);
    }
    return lockdir;
}

// The null signal needs no privileges (a process we may not signal answers EPERM,
// not ESRCH), and the lock step that asks keeps its own on: none are switched here.
int ttchkpid(int pid)
{
    if (pid == (int)getpid())
        return 0;   // our own pid left behind by an earlier run
    return (kill((pid_t)pid, 0) < 0 && errno == ESRCH) ? 0 : 1;
}

int ttrpid(const char *name)
{
    if (!name || !*name)
        return -1;
    // Read with privileges, so never through a planted link, and never waiting on
    // something that is not a plain file.
    int fd = priv_opn(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_size > 31) {
        close(fd);
        return -1;
    }
    int64_t size = st.st_size;
    char buf[32];
    ssize_t n = read(fd, buf, (size_t)size);
    close(fd);
    if (n != (ssize_t)size)
        return -1;
    if (size >= 5) {
        buf[n] = '\0';
        char *p = buf;
        while (*p == ' ')
            p++;
        char *end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p || v < 0 || v > INT32_MAX)
            return -1;
        return (int)v;
    }
    if (size == 4) {
        int32_t v;
        std::memcpy(&v, buf, 4);
        return (int)v;
    }
    if (size == 2) {
        int16_t v;
        std::memcpy(&v, buf, 2);
        return (int)v;
    }
    return -1;
}

// Last path component of a device name.
static const char *lastpart(const char *path)
{
    const char *s = std::strrchr(path, '/');
    return s ? s + 1 : path;
}

// "dir/LCK..name" into buf of size n; false when it does not fit (the lock step must not
// work with a cut name: it would lock some other device's file).
static bool lockname(char *buf, int n, const char *dir, const char *dev)
{
    const char *last = lastpart(dev);
    int len;
    if (std::strlen(last) > 250)
        len = std::snprintf(buf, (size_t)n, "%s/%s", dir, "LOCKFILE_NAME_TOO_LONG");
    else
        len = std::snprintf(buf, (size_t)n, "%s/LCK..%s", dir, last);
    return len >= 0 && len < n;
}

// Serialises stale-lock take-overs among copies of the program: an exclusive flock on the
// lock directory itself, so no further file appears there. -1 when it cannot be had; the
// take-over then rests on reading the owner again alone.
static int lockguard(const char *dir)
{
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    while (flock(fd, LOCK_EX) < 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

// The second lock, a link to the one held (privileges on): 0 taken; -2 another
// living process holds the device by that name (the report then names that lock);
// -1 it cannot be made. Either failure gives up the first lock again.
static int takelock2(const char *dir)
{
    int result = 0;
    for (int attempt = 1;; attempt++) {
        if (link(flfnam, lock2) == 0)
            break;
        int e = errno;
        result = e == EEXIST ? -2 : -1;
        if (e != EEXIST || attempt > 1)
            break;
        // Stale only when its owner, read again under the directory's guard, has ended.
        fdowner guard(lockguard(dir));
        priv_off();
        int pid = ttrpid(lock2);
        bool alive = pid < 0 || ttchkpid(pid);
        priv_on();
        if (alive)
            break;
        if (!backgrd)
            qzxprintf("Removing stale lock %s (pid %d terminated)\n", lock2, pid);
        if (unlink(lock2) < 0)
            break;
        result = 0;
    }
    if (result < 0) {
        unlink(flfnam);
        haslock = 0;
        if (result == -2)
            qzstrncpy(flfnam, lock2, FLFNAML);
        lock2[0] = '\0';
    }
    return result;
}

// The private temporary file, made afresh and never through a link: the lock
// directory is writable by others, and a name planted there must not make a
// privileged copy write or change some other file. One an ended process of our pid
// left (or a planted link: the link goes, never what it names) is removed first.
static int maketmp(const char *tmpnam)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(tmpnam, flags, 0444);
    if (fd < 0 && errno == EEXIST) {
        if (unlink(tmpnam) == 0)
            fd = open(tmpnam, flags, 0444);
        else
            errno = EEXIST;   // the name is taken: that is the failure to report
    }
    return fd;
}

int ttlock(const char *ttdev)
{
    haslock = 0;
    flfnam[0] = '\0';
    lock2[0] = '\0';
    const char *dir = ttglckdir();
    struct stat st;
    if (!ttdev || stat(ttdev, &st) < 0) {
        debug(F110, "ttlock no device", ttdev ? ttdev : "", 0);
        return -1;
    }
    // The lock is named for the device the name resolves to, so that every copy that
    // reaches one device, by its name or through any chain of links, agrees on its lock;
    // a linked name gets a second lock of its own, for programs that lock by that name.
    char real[PATH_MAX];
    const char *dev = realpath(ttdev, real) ? real : ttdev;
    char path[FLFNAML];
    if (!lockname(path, (int)sizeof path, dir, dev)) {
        qzxprintf("?Lock file name too long: %s/LCK..%s\n", dir, lastpart(dev));
        return -1;
    }
    qzstrncpy(flfnam, path, FLFNAML);
    if (std::strcmp(lastpart(dev), lastpart(ttdev)) != 0) {
        // Never a cut name: that would be another device's lock.
        if (!lockname(lock2, (int)sizeof lock2, dir, ttdev)) {
            lock2[0] = '\0';
            qzxprintf("?Lock file name too long: %s/LCK..%s\n", dir, lastpart(ttdev));
            return -1;
        }
    }
    char tmpnam[4200];
    std::snprintf(tmpnam, sizeof tmpnam, "%s/LTMP.%05d", dir, (int)getpid());
    debug(F110, "ttlock flfnam", flfnam, 0);

    priv_on();
    int fd = maketmp(tmpnam);
    if (fd < 0) {
        int e = errno;
        if (e == ENOENT) {
            errno = e;
            qzxperror(dir);
            qzxprintf("UUCP not installed or Quenzo misconfigured\n");
        } else {
            if (!quiet) {
                errno = e;
                qzxperror(dir);
            }
            unlink(tmpnam);
        }
        priv_off();
        return -1;
    }
    char pidtext[16];
    int pl = std::snprintf(pidtext, sizeof pidtext, "%10d\n", (int)getpid());
    bool wrote = write(fd, pidtext, (size_t)pl) == pl && fchmod(fd, 0444) == 0;
    if (close(fd) < 0)
        wrote = false;
    if (!wrote) {
        unlink(tmpnam);
        priv_off();
        return -1;
    }

    // A stale lock is taken over only under the directory's guard, and only after reading
    // its owner again there: a copy that read the same stale owner a moment ago must not
    // remove the live lock another copy has linked in its place meanwhile.
    int result = -1;
    for (int attempt = 1; attempt <= 3 && result == -1; attempt++) {
        if (link(tmpnam, flfnam) == 0) {
            result = 0;
            break;
        }
        priv_off();
        int pid = ttrpid(flfnam);
        priv_on();
        if (pid >= 0 && ttchkpid(pid)) {
            result = -2;
            break;
        }
        fdowner guard(lockguard(dir));   // released at the end of the attempt
        if (link(tmpnam, flfnam) == 0) {
            result = 0;
        } else {
            priv_off();
            pid = ttrpid(flfnam);
            priv_on();
            if (pid < 0 && access(flfnam, F_OK) < 0 && errno == ENOENT) {
                // Gone since the link failed: link again.
            } else if (pid < 0 || ttchkpid(pid)) {
                result = -2;
            } else {
                if (!backgrd)
                    qzxprintf("Removing stale lock %s (pid %d terminated)\n", flfnam, pid);
                if (unlink(flfnam) < 0) {
                    int e = errno;
                    if (!backgrd) {
                        errno = e;
                        qzxperror(flfnam);
                    }
                    result = -2;
                } else if (link(tmpnam, flfnam) == 0) {
                    result = 0;
                }
            }
        }
    }
    // The lock must name this process before the line counts as ours.
    if (result == 0) {
        priv_off();
        int owner = ttrpid(flfnam);
        priv_on();
        if (owner == (int)getpid()) {
            haslock = 1;
            if (lock2[0])
                result = takelock2(dir);
        } else {
            result = -2;
        }
    }
    unlink(tmpnam);
    priv_off();
    return result;
}

int ttlockrpt()
{
    int pid = ttrpid(flfnam);
    if (pid >= 0) {
        if (!quiet)
            qzxprintf("Locked by process %d\n", pid);
        std::snprintf(lockpid, sizeof lockpid, "%d", pid);
    } else if (!nopush) {
        // The lock path comes from the device name the user gave: one quoted word.
        char cmd[FLFNAML * 4 + 16];
        char quoted[FLFNAML * 4 + 4];
        if (shquote(flfnam, quoted, (int)sizeof quoted) >= 0) {
            qzmakmsg(cmd, (int)sizeof cmd, DIRCMD, quoted, nullptr, nullptr);
            (void)zsyscmd(cmd);
        }
    }
    return 0;
}

// Removes one lock file we hold, with its warning on failure.
static void unlock1(const char *path, const char *what)
{
    if (unlink(path) < 0) {
        if (errno && !quiet)
            qzxperror(ttnmsv);
        qzxprintf("Warning - Can't remove %s: %s\n", what, path);
    }
}

int ttunlck()
{
    if (!haslock || !flfnam[0])
        return 0;
    int pid = ttrpid(flfnam);
    if (pid != (int)getpid()) {
        qzxprintf("Warning - Lockfile %s seized by pid %d\n", flfnam, pid);
        return 0;
    }
    // The second lock goes only while it is still ours: another copy's is never touched.
    bool mine2 = lock2[0] && ttrpid(lock2) == (int)getpid();
    priv_on();
    unlock1(flfnam, "lockfile");
    haslock = 0;
    flfnam[0] = '\0';
    if (lock2[0]) {
        if (mine2)
            unlock1(lock2, "secondary lockfile");
        lock2[0] = '\0';
    }
    priv_off();
    return 0;
}
