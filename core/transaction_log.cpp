// The transaction log on channel 5: verbose records (dotlog) and the brief form of one
// comma-separated line per file (doxlog).
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

int tralog = 0;
int tlogfmt = 1;

static constexpr int TLOGRECSIZ = 300;
static constexpr int XLOGLINSIZ = 4352;

// One line on channel 5; a failed write stops transaction logging.
static int tlogline(const char *s)
{
    if (zsoutl(ZTFILE, s) < 0) {
        tralog = 0;
        return -1;
    }
    return 0;
}

static std::string noeol(const char *s)
{
    std::string t = s;
    if (!t.empty() && t.back() == '\n')
        t.pop_back();
    return t;
}

int dotlog(int type, const char *s1, const char *s2, int64_t n)
{
    if (!tralog || tlogfmt != 1)
        return 0;
    if (!s1)
        s1 = "";
    if (!s2)
        s2 = "";
    size_t l1 = std::strlen(s1), l2 = std::strlen(s2);
    const char *num = qzfstoa(n);
    const char *blank = *s2 == ':' ? "" : " ";
    char rec[TLOGRECSIZ];
    std::string t2 = noeol(s2);
    switch (type) {
    case 0:
        if (l1 + l2 > 285)
            return tlogline("?T-Log string too long");
        snprintf(rec, sizeof rec, "%s %s %s", s1, num, s2);
        break;
    case 1: snprintf(rec, sizeof rec, " %s", num); break;
    case 2:
        if (l2 > 294)
            return tlogline("?String too long");
        snprintf(rec, sizeof rec, "[%s]", t2.c_str());
        break;
    case 3:
        if (l2 > 294)
            return tlogline("?String too long");
        snprintf(rec, sizeof rec, "[%s] %s", t2.c_str(), num);
        break;
    case 4: return tlogline(s1);
    case 5:
        if (l1 > 285)
            return tlogline("?String too long");
        snprintf(rec, sizeof rec, "%s: %s", s1, num);
        break;
    case 6:
        if (l1 + l2 > 296)
            return tlogline("?String too long");
        snprintf(rec, sizeof rec, "%s%s%s", s1, blank, t2.c_str());
        break;
    case 7:
        if (l1 + l2 > 285)
            return tlogline("?String too long");
        snprintf(rec, sizeof rec, "%s%s%s: %s", s1, blank, t2.c_str(), num);
        break;
    default: snprintf(rec, sizeof rec, "?Invalid format for tlog() - %d", type); break;
    }
    return tlogline(rec);
}

// A field of the brief line, in doublequotes when it holds the separator.
static std::string field(const char *s, char sep)
{
    std::string v = s ? s : "";
    if (v.find(sep) != std::string::npos)
        return "\"" + v + "\"";
    return v;
}

int doxlog(int what, const char *name, int64_t size, int mode, int failed, const char *reason)
{
    if (!tralog)
        return 0;
    bool ftp = what & 128;
    if (ftp && !(what & 6))
        return 0;
    char sep = tlogsep[0] ? tlogsep[0] : ',';
    char date[16] = "00000000", tod[16] = "00:00:00";
    time_t now = time(nullptr);
    struct tm lt;
    if (localtime_r(&now, &lt)) {
        strftime(date, sizeof date, "%Y%m%d", &lt);
        strftime(tod, sizeof tod, "%H:%M:%S", &lt);
    }
    const char *dir = (what & 2) ? (ftp ? "PUT" : "SEND") : (ftp ? "GET" : "RECV");
    std::string s(1, sep);
    std::string line = std::string(date) + s + tod + s + dir + s + field(name, sep) + s +
                       qzfstoa(size) + s + field(gfmode(mode, 0), sep) + s +
                       (failed ? "FAILED" : "OK");
    // An over-long name is cut to the line's room rather than ending the program.
    if ((int)line.size() > XLOGLINSIZ - 2)
        line.resize(XLOGLINSIZ - 2);
    int room = XLOGLINSIZ - 1 - (int)line.size();
    std::string detail;
    if (!failed && room > 32) {
        char d[64];
        // No rate from a time of zero: the transfer was too quick to measure.
        long cps = fpxfsecs > 0.0 ? (long)((double)size / fpxfsecs) : (long)size;
        snprintf(d, sizeof d, "\"%0.3fsec %ldcps\"", fpxfsecs, cps);
        detail = d;
    } else if (reason && (int)std::strlen(reason) + 3 < room) {
        detail = std::string("\"") + reason + "\"";
    }
    if (!detail.empty() && (int)(detail.size() + 1) < room)
        line += s + detail;
    debug(F110, "doxlog", line.c_str(), 0);
    return tlogline(line.c_str());
}
