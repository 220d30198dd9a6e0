// Service transfer log: one line per file sent or received, in the record format of
// FTP servers' transfer logs, so that the tools that read those read this one too.
#include "sys/files.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/service.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "sys/auth.h"
#include "sys/timers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <syslog.h>
#include <unistd.h>

int xferlog = 0;
int iqlogopen = 0;
char *xferfile = nullptr;

static constexpr int XFERBUFL = 4608;   // one record

void doiqlog()
{
    if (iqlogopen || !xferlog)
        return;
    if (!xferfile)
        makestr(&xferfile, "/var/log/iqsd.log");
    if (!xferfile || !*xferfile) {
        xferlog = 0;
        return;
    }
    int fd = open(xferfile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0660);
    if (fd >= 0) {
        xferlog = fd;
        iqlogopen = 1;
        if (qzxlogging)
            syslog(LOG_INFO, "xferlog: %s open ok", xferfile);
    } else {
        syslog(LOG_ERR, "xferlog open failure %s: %m", xferfile);
        xferlog = 0;
    }
}

// A field as the record carries it: "*" when empty; a control character (a line end
// in a client's file name) becomes "_", so that one transfer stays one line.
static std::string field(const char *s)
{
    std::string f = s && *s ? s : "*";
    for (char &c : f)
        if ((unsigned char)c < ' ' || c == 0x7f)
            c = '_';
    return f;
}

void iqlogrecord(int n)
{
    if (!iqlogopen || xferlog <= 0 || (n != ZIFILE && n != ZOFILE))
        return;
    time_t now = time(nullptr);
    char when[32];
    if (!ctime_r(&now, when))
        when[0] = '\0';
    std::string host = field(x_logged ? clienthost : ttname);
    std::string name = fullname[0] ? field(fullname) : "(pipe)";
    std::string user = field(x_logged ? guestpass : whoami());
    char rec[XFERBUFL];
    if (76 + host.size() + name.size() + user.size() > (size_t)XFERBUFL)
        snprintf(rec, sizeof rec, "%.24s [BUFFER WOULD OVERFLOW]\n", when);
    else
        snprintf(rec, sizeof rec, "%.24s %d %s %s %s %c %s %c %c %s %s %d %s\n", when, gtimer(),
                 host.c_str(), qzfstoa(ffc), name.c_str(), binary ? 'b' : 'a', "_",
                 n == ZIFILE ? 'o' : 'i', isguest ? 'a' : 'r', user.c_str(),
                 x_logged ? "iqs" : "quenzo", 0, "*");
    ssize_t w = write(xferlog, rec, std::strlen(rec));
    debug(F101, "iqlogrecord write", "", (long)w);
}
