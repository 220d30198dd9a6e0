// The session log writer: the characters of a terminal session into channel 7, with a
// time stamp at each line start when asked.
#include "core/logs.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <cstdio>
#include <cstring>

int seslog = 0;
int tsstate = 0;

int setseslog(int on)
{
    seslog = on;
    return seslog;
}

// A write to the log failed: say so once and go on without it.
static void seslogfailed()
{
    conoll("");
    conoll("ERROR WRITING SESSION LOG, LOG CLOSED!");
    setseslog(0);
    zclose(ZSFILE);
}

void logchar(char ch)
{
    if (!seslog)
        return;
    unsigned char c = (unsigned char)ch;
    if (sessft == 0 && (c == 0 || c == 13 || c == 17 || c == 19))
        return;
    if (slogts) {
        if (tsstate == 1 && c == '\n') {
            tsstate = 0;
        } else if (tsstate == 0) {
            char *t = nullptr;
            ztime(&t);
            char stamp[32];
            // ztime gives "Www Mmm dd hh:mm:ss yyyy": the time of day starts at 11.
            char tod[9] = "00:00:00";
            if (t && std::strlen(t) >= 19)
                qzstrncpy(tod, t + 11, sizeof tod);
            if (ztmsec >= 0)
                snprintf(stamp, sizeof stamp, "%s.%03d: ", tod, ztmsec % 1000);
            else
                snprintf(stamp, sizeof stamp, "%s: ", tod);
            if (zsout(ZSFILE, stamp) < 0) {
                seslogfailed();
                return;
            }
            if (c != '\n')
                tsstate = 1;
        }
    }
    if (zchout(ZSFILE, c) < 0)
        seslogfailed();
}

void logstr(const char *s, int n)
{
    if (!s || n <= 0 || !seslog)
        return;
    for (int i = 0; i < n && seslog; i++)
        logchar(s[i]);
}
