// File dates, sizes and permissions: the "yyyymmdd hh:mm:ss" date text and the
// system time, the attributes of a file about to be sent, a received file's
// date and permissions applied, and the texts of directory listings.
#include "sys/files.h"
#include "core/strings.h"
#include "proto/attributes.h"
#include "xfercmd/xfer.h"
#include "core/logs.h"
#include "core/service.h"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

int zgfs_link = 0;
int zgfs_dir = 0;
time_t zgfs_mtime = 0;
mode_t zgfs_mode = 0;
char linkname[QZ_MAXPATH + 1];

char *zdtstr(time_t t)
{
    static char buf[80];   // room for any int the fields could hold; the text is cut to 17
    buf[0] = '\0';
    if (t < 0)
        return buf;
    struct tm *tm = localtime(&t);
    // A year of more than four digits would be cut into a wrong date, not a short one.
    if (!tm || tm->tm_year > 9999 - 1900 || tm->tm_mon > 11 || tm->tm_mday > 31 || tm->tm_hour > 23 ||
        tm->tm_min > 59)
        return buf;
    int sec = tm->tm_sec > 59 ? 0 : tm->tm_sec;
    std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d:%02d:%02d", tm->tm_year + 1900, tm->tm_mon + 1,
                  tm->tm_mday, tm->tm_hour, tm->tm_min, sec);
    buf[17] = '\0';
    return buf;
}

static int digits(const char *s, int n)
{
    int v = 0;
    for (int i = 0; i < n; i++) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// Seconds since 1970 of a date text read as UTC; -1 when it is not a valid date.
static time_t utcsecs(const char *s, int len)
{
    if (!s || len != 17 || (int)strnlen(s, 17) < 17 || s[8] != ' ' || s[11] != ':' || s[14] != ':')
        return -1;
    int year = digits(s, 4), mon = digits(s + 4, 2), day = digits(s + 6, 2);
    int hour = digits(s + 9, 2), min = digits(s + 12, 2), sec = digits(s + 15, 2);
    if (year < 1970 || mon < 1 || mon > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        min < 0 || min > 59 || sec < 0 || sec > 59)
        return -1;
    static constexpr int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int64_t days = (year - 1969) / 4 - (year - 1901) / 100 + (year - 1601) / 400 + 365LL * year - 719050;
    days += before[mon - 1];
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (leap && mon > 2)
        days++;
    return (time_t)((days + day - 1) * 86400 + hour * 3600 + min * 60 + sec);
}

bool zmklocal(const char *text, time_t *t)
{
    if (!text || (int)strnlen(text, 18) != 17 || text[8] != ' ' || text[11] != ':' || text[14] != ':')
        return false;
    struct tm tm {};
    tm.tm_year = digits(text, 4) - 1900;
    tm.tm_mon = digits(text + 4, 2) - 1;
    tm.tm_mday = digits(text + 6, 2);
    tm.tm_hour = digits(text + 9, 2);
    tm.tm_min = digits(text + 12, 2);
    tm.tm_sec = digits(text + 15, 2);
    if (tm.tm_year < -1900 || tm.tm_mon < 0 || tm.tm_mday < 0 || tm.tm_hour < 0 || tm.tm_min < 0 ||
        tm.tm_sec < 0)
        return false;
    // The C library knows the zone's offset at that date, summer time of any length
    // included; a weekday left as it was tells a failure from the second before 1970.
    tm.tm_isdst = -1;
    tm.tm_wday = -1;
    time_t r = mktime(&tm);
    if (r == (time_t)-1 && tm.tm_wday < 0)
        return false;
    *t = r;
    return true;
}

time_t zstrdt(const char *text, int len)
{
    time_t t = utcsecs(text, len);
    if (t < 0 || !zmklocal(text, &t))
        return -1;
    return t;
}

char *zlocaltime(const char *text)
{
    static char buf[64];
    time_t t = utcsecs(text, text ? (int)strnlen(text, 18) : 0);
    if (t < 0)
        return nullptr;
    struct tm *tm = localtime(&t);
    if (!tm || tm->tm_year + 1900 < 1970 || tm->tm_year + 1900 > 9999 || tm->tm_mon > 11 ||
        tm->tm_mday < 1 || tm->tm_mday > 31 || tm->tm_hour > 24 || tm->tm_min > 60 || tm->tm_sec > 60)
        return nullptr;
    std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d:%02d:%02d", tm->tm_year + 1900, tm->tm_mon + 1,
                  tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec);
    return buf;
}

char *zfcdat(const char *name)
{
    static char empty[1];
    empty[0] = '\0';
    if (!name || !*name)
        return empty;
    const char *s = zexpname(name);
    if (!zinroot(s))
        return empty;
    time_t t;
    struct stat st;
    if (diractive && zgfs_mtime) {
        t = zgfs_mtime;
    } else if ((diractive ? lstat(s, &st) : stat(s, &st)) == 0) {
        t = st.st_mtime;
    } else {
        return empty;
    }
    return zdtstr(t);
}

static void setattr(attrval &a, char *text)
{
    a.val = text;
    a.len = (int)std::strlen(text);
}

int zsattr(struct fileattr *xx)
{
    static char empty[1];
    static char date[40];
    static char lperms[24];
    static char gperms[2];
    static char sysid[] = "U1";
    empty[0] = '\0';
    xx->lengthk = iflen >= 0 ? (iflen + 1023) / 1024 : iflen;
    setattr(xx->type, empty);
    date[0] = '\0';
    if (nambuf[0])
        std::snprintf(date, sizeof date, "%s", zfcdat(nambuf));
    setattr(xx->date, date);
    setattr(xx->creator, empty);
    setattr(xx->account, empty);
    setattr(xx->area, empty);
    setattr(xx->password, empty);
    xx->blksize = -1;
    setattr(xx->access, empty);
    setattr(xx->encoding, empty);
    setattr(xx->disposition, empty);
    lperms[0] = gperms[0] = gperms[1] = '\0';
    struct stat st;
    if (nambuf[0] && stat(nambuf, &st) == 0) {
        std::snprintf(lperms, sizeof lperms, "%o", (unsigned)(st.st_mode & 0777));
        int g = 0;
        if (st.st_mode & S_IRUSR)
            g |= 1;
        if (st.st_mode & S_IWUSR)
            g |= 2 | 16;
        if (st.st_mode & S_IXUSR)
            g |= 4;
        gperms[0] = (char)(32 + g);
    }
    setattr(xx->lprotect, lperms);
    setattr(xx->gprotect, gperms);
    setattr(xx->systemid, sysid);
    setattr(xx->recfm, empty);
    setattr(xx->sysparam, empty);
    xx->length = iflen;
    return 0;
}

mode_t current_umask()
{
    mode_t m = umask(022);
    umask(m);
    return m;
}

// The permission bits a received record asks for, or -1 for none. Bits from the
// peer never include set-user-id, set-group-id or sticky, and the umask holds.
static int received_perms(const struct fileattr *xx)
{
    const attrval &lp = xx->lprotect;
    bool u1 = xx->systemid.len == 2 && xx->systemid.val && !std::strncmp(xx->systemid.val, "U1", 2);
    if (lp.val && lp.len != 0 && (lp.len < 0 || u1)) {
        int n = lp.len < 0 ? -lp.len : lp.len;
        int v = 0;
        for (int i = 0; i < n; i++) {
            if (lp.val[i] < '0' || lp.val[i] > '7')
                return -1;   // anything but octal digits applies nothing
            v = ((v * 8) + (lp.val[i] - '0')) & 0777;   // a long text from the peer must not overflow
        }
        if (lp.len > 0)   // digits from the peer; a negative length is the local file's own
            v &= ~current_umask();
        return v;
    }
    if (xx->gprotect.len > 0 && xx->gprotect.val) {
        int g = (unsigned char)xx->gprotect.val[0] - 32;
        int v = 0777 & ~current_umask();
        if (!(g & 4))
            v &= ~0111;
        if (g & 1)
            v |= 0400;
        if (g & (2 | 16))
            v |= 0200;
        if (g & 4)
            v |= 0100;
        return v & 0777;
    }
    return -1;
}

int zstime(const char *name, struct fileattr *xx, int mode)
{
    if (!name || !*name || !xx)
        return -1;
    if (mode != 0 && mode != 1)
        return -1;
    if (!zinroot(name))
        return 0;
    bool hasdate = xx->date.len > 0 && xx->date.val;
    time_t tm = 0;
    struct stat st;
    if (hasdate) {
        tm = zstrdt(xx->date.val, xx->date.len);
        if (tm < 0 || stat(name, &st) < 0)
            return -1;
    } else if (mode == 1 || xx->lprotect.len == 0) {
        return 0;
    }
    if (mode == 1)
        return st.st_mtime >= tm ? 1 : 0;
    // A guest's received file keeps the permissions its channel gave it.
    int perms = isguest ? -1 : received_perms(xx);
    if (perms >= 0 && chmod(name, (mode_t)perms) < 0)
        debug(F111, "zstime chmod fails", name, errno);
    if (hasdate) {
        struct utimbuf tb;
        tb.actime = st.st_atime;
        tb.modtime = tm;
        if (utime(name, &tb) < 0)
            return -1;
    }
    return 0;
}

int64_t zgetfs(const char *name)
{
    if (!name || !*name)
        return -1;
    if (!std::strcmp(name, "/dev/null"))
        return 0;
    char fnam[QZ_MAXPATH + 1];
    if (!qzcopyfit(fnam, zexpname(name), sizeof fnam))   // a cut name is another file
        return -1;
    size_t n = std::strlen(fnam);
    if (n > 1 && fnam[n - 1] == '/')
        fnam[n - 1] = '\0';
    zgfs_link = zgfs_dir = 0;
    zgfs_mtime = 0;
    zgfs_mode = 0;
    linkname[0] = '\0';
    struct stat st;
    if (lstat(fnam, &st) < 0)
        return -1;
    int64_t size = st.st_size;
    if (S_ISLNK(st.st_mode)) {
        zgfs_link = 1;
        ssize_t k = readlink(fnam, linkname, sizeof linkname - 1);
        if (k < 0) {
            std::snprintf(linkname, sizeof linkname, "(lookup failed)");
        } else {
            linkname[k] = '\0';
            if (stat(fnam, &st) < 0)
                return -1;
        }
    }
    zgfs_mtime = st.st_mtime;
    zgfs_mode = st.st_mode;
    zgfs_dir = S_ISDIR(st.st_mode) ? 1 : 0;
    return size;
}

int64_t addfsize(int64_t total, int64_t size)
{
    int64_t sum;
    if (size <= 0)
        return total;
    return __builtin_add_overflow(total, size, &sum) ? INT64_MAX : sum;
}

char *zgperm(const char *name)
{
    static char buf[24];
    struct stat st;
    if (!name || !*name || !zinroot(name) || stat(zexpname(name), &st) < 0) {
        std::snprintf(buf, sizeof buf, "----------");
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%o", (unsigned)st.st_mode);
    return buf;
}

char *ziperm(const char *name)
{
    static char buf[24];
    if (!name || !*name)
        return nullptr;
    const char *s = zexpname(name);
    mode_t m = 0;
    struct stat st;
    if (diractive && zgfs_mode) {
        m = zgfs_mode;
    } else if ((diractive ? lstat(s, &st) : stat(s, &st)) == 0) {
        m = st.st_mode;
    } else {
        std::snprintf(buf, sizeof buf, "----------");
        return buf;
    }
    char t = S_ISREG(m) ? '-' : S_ISDIR(m) ? 'd' : S_ISLNK(m) ? 'l' : S_ISCHR(m) ? 'c'
           : S_ISBLK(m) ? 'b' : S_ISFIFO(m) ? 'p' : S_ISSOCK(m) ? 's' : '?';
    auto exec = [m](mode_t x, mode_t special, char on, char off) {
        if (m & special)
            return (m & x) ? on : off;
        return (m & x) ? 'x' : '-';
    };
    buf[0] = t;
    buf[1] = (m & S_IRUSR) ? 'r' : '-';
    buf[2] = (m & S_IWUSR) ? 'w' : '-';
    buf[3] = exec(S_IXUSR, S_ISUID, 's', 'S');
    buf[4] = (m & S_IRGRP) ? 'r' : '-';
    buf[5] = (m & S_IWGRP) ? 'w' : '-';
    buf[6] = exec(S_IXGRP, S_ISGID, 's', 'S');
    buf[7] = (m & S_IROTH) ? 'r' : '-';
    buf[8] = (m & S_IWOTH) ? 'w' : '-';
    buf[9] = exec(S_IXOTH, S_ISVTX, 't', 'T');
    buf[10] = '\0';
    return buf;
}

int zsetperm(const char *name, int mode)
{
    // Changing a file's permissions changes the file: the root holds here too.
    if (isguest || !name || !*name || !zinroot(name))
        return 0;
    return chmod(name, (mode_t)mode) == 0 ? 1 : 0;
}
