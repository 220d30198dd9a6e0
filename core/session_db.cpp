// The service session database: one fixed 4096-byte record per running session in a
// file shared by all service processes, claimed under a lock file, kept up to date by
// the session and freed at exit. The record layout is a file format: offsets and widths
// do not change.
#include "core/service.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/functions.h"
#include "net/tcp.h"
#include "sys/files.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "cmd/parser.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

int iqdbopen = 0;
FILE *dbfp = nullptr;
int mydbslot = -1;

static int dbinited = 0;
static char dbrec[DBRECL];
static int myflags = 0, mystate = 0;
static long mypid = 0;
static uint32_t myip = 0, peerip = 0;
static char myhexip[9] = "", peerhexip[9] = "";

// Field offsets and widths of a record.
enum {
    DB_FLAGS = 0, DB_ATYPE = 4, DB_AMODE = 8, DB_STATE = 12, DB_PID = 16, DB_IP = 32,
    DB_PEER = 48, DB_LOGIN = 65, DB_LASTU = 83, DB_ULEN = 100, DB_DLEN = 104, DB_ILEN = 108,
    DB_USER = 1024, DB_DIR = 2048, DB_INFO = 3072
};
static constexpr int DB_TEXTW = 1024;

static void puthex(int at, uint32_t v, int width) { std::memcpy(dbrec + at, ulongtohex(v, width), (size_t)width); }
static void putdate(int at) { lset(dbrec + at, qzdate(), 17, ' '); }

static uint32_t gethex(const char *rec, int at, int width)
{
    char buf[17];
    std::memcpy(buf, rec + at, (size_t)width);
    buf[width] = '\0';
    return hextoulong(buf, width);
}

// The 16-character process id field holds more than hextoulong's eight digits. A value
// past any process id is -1, no process: cut down to a pid_t it could name a live one.
static long getpidfield(const char *rec)
{
    long v = 0;
    for (int i = 0; i < 16; i++) {
        int d = unhex(rec[DB_PID + i]);
        if (d < 0)
            continue;
        v = v * 16 + d;
        if (v > INT32_MAX)
            return -1;
    }
    return v;
}

int updslot(int n)
{
    if (!iqdbopen)
        return 0;
    if (!dbfp) {
        dbfp = std::fopen(dbfile, "r+");
        if (!dbfp) {
            iqdbopen = 0;
            debug(F110, "updslot fopen failed", dbfile, 0);
            return -1;
        }
    }
    putdate(DB_LASTU);
    if (std::fseek(dbfp, (long)n * DBRECL, SEEK_SET) != 0 ||
        std::fwrite(dbrec, 1, DBRECL, dbfp) != (size_t)DBRECL || std::fflush(dbfp) != 0) {
        debug(F101, "updslot write failed", "", n);
        iqdbopen = 0;
        return -1;
    }
    return 0;
}

int freeslot(int n)
{
    if (!iqdbopen)
        return 0;
    int flags = n == mydbslot ? myflags & ~(DBF_INUSE | DBF_LOGGED) : 0;
    puthex(DB_FLAGS, (uint32_t)flags, 4);
    return updslot(n);
}

static int initslot(int n)
{
    std::memset(dbrec, ' ', DBRECL);
    myflags = DBF_INUSE;
    mystate = 0;
    puthex(DB_FLAGS, (uint32_t)myflags, 4);
    puthex(DB_ATYPE, 0, 4);
    puthex(DB_AMODE, 0, 4);
    puthex(DB_STATE, 0, 4);
    puthex(DB_PID, (uint32_t)mypid, 16);
    puthex(DB_IP, myip, 16);
    if (qzgetpeer())
        peerip = peerxipaddr;
    puthex(DB_PEER, peerip, 16);
    putdate(DB_LOGIN);
    puthex(DB_ULEN, 0, 4);
    puthex(DB_DLEN, 0, 4);
    puthex(DB_ILEN, 4, 4);
    lset(dbrec + DB_INFO, "INIT", DB_TEXTW, ' ');
    return updslot(n);
}

// Text field at and its length field: the text cut to the field, blank-padded.
static void puttext(int at, int lenat, const std::string &s)
{
    int n = (int)(s.size() < (size_t)DB_TEXTW ? s.size() : DB_TEXTW);
    lset(dbrec + at, s.c_str(), DB_TEXTW, ' ');
    puthex(lenat, (uint32_t)n, 4);
}

int slotdir(const char *first, const char *second)
{
    if (!iqdbopen)
        return -1;
    puttext(DB_DIR, DB_DLEN, std::string(first ? first : "") + (second ? second : ""));
    return updslot(mydbslot);
}

int slotlogin(int real, const char *user, const char *dir)
{
    if (!iqdbopen)
        return -1;
    myflags |= DBF_LOGGED;
    myflags = real ? myflags | DBF_REAL : myflags & ~DBF_REAL;
    puthex(DB_FLAGS, (uint32_t)myflags, 4);
    puttext(DB_USER, DB_ULEN, user ? user : "");
    puttext(DB_DIR, DB_DLEN, dir ? dir : "");
    return updslot(mydbslot);
}

int slotstate(int state, const char *s1, const char *s2, const char *s3)
{
    if (!iqdbopen)
        return -1;
    mystate = state;
    puthex(DB_STATE, (uint32_t)state, 4);
    std::string t;
    for (const char *p : {s1, s2, s3}) {
        std::string piece = p ? p : "";
        if (!t.empty() || p != s1)
            piece = " " + piece;
        if (t.size() + piece.size() > (size_t)DB_TEXTW)
            break;
        t += piece;
    }
    size_t n = std::strlen(s1 ? s1 : "") + std::strlen(s2 ? s2 : "") +
               std::strlen(s3 ? s3 : "") + 2;
    lset(dbrec + DB_INFO, t.c_str(), DB_TEXTW, ' ');
    puthex(DB_ILEN, (uint32_t)(n < (size_t)DB_TEXTW ? n : DB_TEXTW), 4);
    if (deblog) {
        std::string shown = t.substr(0, 127);
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        debug(F111, "slotstate", shown.c_str(), state);
    }
    return updslot(mydbslot);
}

// The lock file's holder is this host's and its process is gone.
static bool stalelock(const std::string &lock)
{
    FILE *f = std::fopen(lock.c_str(), "r");
    if (!f)
        return false;
    char buf[64] = "";
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    char *c = std::strchr(buf, ':');
    if (!c)
        return false;
    *c = '\0';
    if (strcasecmp(buf, myhexip))
        return false;
    long pid = std::strtol(c + 1, nullptr, 10);
    return pid > 0 && !zchkpid(pid);
}

int getslot()
{
    if (!myhexip[0])
        qzstrncpy(myhexip, "7F000001", sizeof myhexip);
    std::string dir = dbdir ? dbdir : "";
    char tname[32], ident[32];
    snprintf(tname, sizeof tname, "%08lx.%lx", (unsigned long)myip, (unsigned long)mypid);
    snprintf(ident, sizeof ident, "%08lx:%010ld\n", (unsigned long)myip, mypid);
    std::string temp = dir + tname, lock = dir + "iqsd.lck";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        debug(F111, "getslock temp lockfile create failure", temp.c_str(), errno);
        return -1;
    }
    bool wrote = write(fd, ident, std::strlen(ident)) == (ssize_t)std::strlen(ident);
    if (close(fd) < 0 || !wrote) {
        debug(F110, "getslot error closing temp lockfile", temp.c_str(), 0);
        unlink(temp.c_str());
        return -1;
    }
    if (stalelock(lock)) {
        debug(F100, "getslot PID stale,removing lock", "", 0);
        unlink(lock.c_str());
    }
    // A link is made only where no lock file is: the claim is exclusive.
    bool locked = false;
    for (int i = 0; i < DBLOCKTRIES && !locked; i++) {
        if (link(temp.c_str(), lock.c_str()) == 0)
            locked = true;
        else if (i + 1 < DBLOCKTRIES)
            msleep(1000);
    }
    unlink(temp.c_str());
    if (!locked) {
        debug(F100, "getslot create lock failure", "", 0);
        return -1;
    }
    int slot = -1;
    auto unlock = [&]() {
        if (unlink(lock.c_str()) < 0) {
            debug(F100, "getslot lockfile removal failed", "", 0);
            return -1;
        }
        return slot;
    };
    if (!dbfile || !*dbfile)
        return unlock();
    int dfd = open(dbfile, O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (dfd < 0) {
        debug(F110, "getslot creat() failed", dbfile, 0);
        return unlock();
    }
    dbfp = fdopen(dfd, "r+");
    if (!dbfp) {
        close(dfd);
        debug(F110, "getslot fopen failed", dbfile, 0);
        return unlock();
    }
    iqdbopen = 1;   // freeslot and updslot below act on the file
    char rec[DBRECL];
    int n = 0, lastused = -1;
    for (;; n++) {
        std::fseek(dbfp, (long)n * DBRECL, SEEK_SET);
        size_t got = std::fread(rec, 1, DBRECL, dbfp);
        if (got < (size_t)DBRECL) {
            if (got > 0) {
                std::fflush(dbfp);
                (void)!ftruncate(fileno(dbfp), (off_t)n * DBRECL);
            }
            break;
        }
        uint32_t flags = gethex(rec, DB_FLAGS, 4);
        long pid = getpidfield(rec);
        uint32_t ip = gethex(rec, DB_IP, 16);
        bool used = false;
        if (flags & DBF_INUSE) {
            if ((pid == mypid && ip == myip) || zchkpid(pid)) {
                used = true;
            } else {
                std::memcpy(dbrec, rec, DBRECL);
                freeslot(n);
            }
        }
        if (used)
            lastused = n;
        else if (slot < 0)
            slot = n;
    }
    if (slot < 0)
        slot = n;
    int keep = (lastused > slot ? lastused : slot) + 1;
    struct stat st;
    std::fflush(dbfp);
    if (fstat(fileno(dbfp), &st) == 0 && st.st_size > (off_t)keep * DBRECL)
        (void)!ftruncate(fileno(dbfp), (off_t)keep * DBRECL);
    if (initslot(slot) < 0) {
        iqdbopen = 0;
        slot = -1;
    }
    int r = unlock();
    if (r < 0)
        iqdbopen = 0;
    return r;
}

int dbinit()
{
    if (dbinited)
        return 0;
    if (!dbdir || !*dbdir)
        makestr(&dbdir, "/var/log/");
    if (!dbfile || !*dbfile) {
        std::string d = dbdir;
        if (d.back() != '/')
            d += '/';
        d += "iqsd.db";
        makestr(&dbfile, d.c_str());
    }
    mypid = (long)getpid();
    if (getlocalipaddr() >= 0) {
        myip = myxipaddr;
        snprintf(myhexip, sizeof myhexip, "%08lx", (unsigned long)myip);
    } else {
        qzstrncpy(myhexip, "00000000", sizeof myhexip);
    }
    if (qzgetpeer()) {
        peerip = peerxipaddr;
        snprintf(peerhexip, sizeof peerhexip, "%08lx", (unsigned long)peerip);
    } else {
        qzstrncpy(peerhexip, "00000000", sizeof peerhexip);
    }
    if (dbenabled && inserver) {
        mydbslot = getslot();
        dbinited = iqdbopen;
    }
    return 0;
}
