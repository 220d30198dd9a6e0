// SET PROTOCOL with its command templates, SET KEY, the alarm, SET DESTINATION and
// SET ROOT, and the displays of the double/ignore and control-prefix tables.
#include "settings/set.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/protocol.h"
#include "settings/show.h"
#include "sys/console.h"
#include "sys/files.h"
#include <cstdlib>
#include <cstring>
#include <ctime>


const kwentry protos[] = {
    {"g", 4, KW_HIDDEN}, {"other", 6, 0},      {"quenzo", 0, 0}, {"x", 1, KW_ABBREV},
    {"xmodem", 1, 0},    {"xmodem-crc", 2, 0}, {"y", 3, KW_ABBREV}, {"ymodem", 3, 0},
    {"ymodem-g", 4, 0},  {"zmodem", 5, 0},     {"", 0, 0}};
static const kwentry desttab[] = {{"calibrate", 3, KW_HIDDEN}, {"disk", 0, 0}, {"nowhere", 3, 0},
                                  {"printer", 2, 0}, {"screen", 1, 0}, {"", 0, 0}};

constexpr int PROTOFLDL = 72;

int protofield(const char *dflt, const char *help, char *buf)
{
    char *s = nullptr;
    int y = cmfld(help, dflt, &s, nullptr);
    if (y < 0)
        return y;
    if ((int)strlen(s) > PROTOFLDL - 1) {
        qzxprintf("?Sorry - maximum length is %d\n", PROTOFLDL - 1);
        return CM_FAILED;
    }
    if (*s)
        qzstrncpy(buf, s, PROTOFLDL);
    return y;
}

int setproto()
{
    int p = cmkey(protos, nprotos, "", "quenzo", xxstring);
    if (p < 0)
        return p;
    char t[7][PROTOFLDL] = {};
    // Template slots asked for: the Quenzo protocol has the host server command, the
    // others the four external commands.
    static const int qslots[] = {0, 1, 2};
    static const int xslots[] = {0, 1, 3, 4, 5, 6};
    static const char *const help[7] = {
        "Optional command to send to host prior to uploading in binary mode",
        "Optional command to send to host prior to uploading in text mode",
        "Optional command to send to host to start Quenzo server",
        "External command to SEND in BINARY mode with this protocol",
        "External command to SEND in TEXT mode with this protocol",
        "External command to RECEIVE in BINARY mode with this protocol",
        "External command to RECEIVE in TEXT mode with this protocol"};
    const int *slots = p == 0 ? qslots : xslots;
    int nt = p == 0 ? 3 : 6;
    for (int i = 0; i < nt; i++) {
        int k = slots[i];
        char dflt[PROTOFLDL + 4];
        const char *cur = p < NPROTOS && ptab[p].templates[k] ? ptab[p].templates[k] : "";
        snprintf(dflt, sizeof dflt, "{%s}", cur);
        int y = protofield(*cur ? dflt : "", help[k], t[k]);
        if (y == CM_MISSING) {
            if (i == 0) {
                if ((y = cmcfm()) < 0)
                    return y;
                protocol = p;
                success = 1;
                return 1;
            }
            break;
        }
        if (y < 0)
            return y;
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    for (auto &f : t) {
        char *s = brstrip(f);
        if (s != f)
            memmove(f, s, strlen(s) + 1);
    }
    initproto(p, t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
    protocol = p;
    success = 1;
    return 1;
}

// Protects terminal-verb references (\K, \{K) from the evaluator by doubling the
// backslash: they are resolved when the key is pressed, not now.
static void protectverbs(const char *s, char *out, int n)
{
    int j = 0;
    for (int i = 0; s[i] && j < n - 2; i++) {
        if (s[i] == '\\' && ((s[i + 1] | 0x20) == 'k' || (s[i + 1] == '{' && (s[i + 2] | 0x20) == 'k')))
            out[j++] = '\\';
        out[j++] = s[i];
    }
    out[j] = 0;
}

int dosetkey()
{
    int k = 0;
    int save = x_ifnum;
    x_ifnum = 1;
    int y = cmnum("numeric key code, or the word CLEAR,", "", 10, &k, xxstring);
    x_ifnum = save;
    bool pressed = false;
    if (y == CM_INVALID) {
        size_t n = strlen(atmbuf);
        if (n == 0 || n > 5 || qzstrcmp(atmbuf, "clear", (int)n, 0))
            return CM_INVALID;
        if ((y = cmcfm()) < 0)
            return y;
        for (int i = 0; i < 256; i++) {
            keymap[i] = (unsigned char)i;
            makestr(&macrotab[i], nullptr);
        }
        success = 1;
        return 1;
    }
    if (y == CM_MISSING) {
        qzxprintf(" Press key to be defined: ");
        fflush(stdout);
        conbin((char)escape);
        k = coninc(0);
        concb((char)escape);
        if (k < 0) {
            qzxprintf("?Error reading key\n");
            return 0;
        }
        shokeycode(k);
        pressed = true;
    } else if (y < 0) {
        return y;
    }
    if (k > 255 || k < 0) {
        qzxprintf("?key code must be between 0 and %d\n", 255);
        return CM_FAILED;
    }
    if (k == escape) {
        qzxprintf("Sorry, %d is the CONNECT-mode escape character\n", k);
        return CM_FAILED;
    }
    char *s = nullptr;
    const char *help = "key definition,\nor Ctrl-C to cancel this command,\nor Enter to restore "
                       "default definition";
    char prompt[PROMPTSIZ];
    if (pressed) {
        cmsavp(prompt, sizeof prompt);
        cmsetp(" Enter new definition: ");
        for (;;) {
            cmini(1);
            ::prompt(xxstring);
            y = cmtxt(help, "", &s, nullptr);
            if (y != CM_REPARSE)
                break;
        }
        cmsetp(prompt);
    } else {
        y = cmtxt(help, "", &s, nullptr);
    }
    if (y < 0)
        return y;
    s = brstrip(s);
    static char prot[CMDBUFSIZ];
    protectverbs(s, prot, sizeof prot);
    // The evaluated definition goes into what the shared line buffer has left.
    size_t used = strlen(line);
    int room = LINBUFSIZ - (int)used - 1;
    if (room < 16386) {
        qzxprintf("?Key definition too long\n");
        return CM_FAILED;
    }
    char *dst = line + used + 1;
    char *p = dst;
    if (zzstring(prot, &p, &room) < 0) {
        qzxprintf("?Key definition too long\n");
        return CM_FAILED;
    }
    makestr(&macrotab[k], nullptr);
    size_t n = strlen(dst);
    if (n == 0) {
        keymap[k] = (unsigned char)k;
    } else if (n == 1) {
        keymap[k] = (unsigned char)dst[0];
    } else {
        keymap[k] = (unsigned char)k;
        makestr(&macrotab[k], dst);
    }
    success = 1;
    return 1;
}

int setalarm(long xx)
{
    debug(F101, "setalarm xx", "", xx);
    qz_alarm = 0;
    if (xx < 0) {
        qzxprintf("%ld - illegal value, must be 0 or positive\n", xx);
        return CM_FAILED;
    }
    if (xx == 0) {
        alrm_date[0] = 0;
        alrm_time[0] = 0;
        return 1;
    }
    time_t now = time(nullptr);
    struct tm tm;
    if (now == (time_t)-1 || !localtime_r(&now, &tm)) {
        qzxprintf("Internal time conversion error, sorry.\n");
        return CM_FAILED;
    }
    long sec = tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec + xx;
    if (sec < 0) {
        qzxprintf("Internal time conversion error, sorry.\n");
        return CM_FAILED;
    }
    strftime(alrm_date, sizeof alrm_date, "%Y%m%d", &tm);
    debug(F110, "SET ALARM date (1)", alrm_date, 0);
    debug(F101, "SET ALARM time (1)", "", sec);
    if (sec >= 86400L) {
        // Whole days move the calendar date (the library counts the month lengths).
        struct tm d = tm;
        d.tm_mday += (int)(sec / 86400L);
        d.tm_hour = 12;
        d.tm_min = d.tm_sec = 0;
        d.tm_isdst = -1;
        mktime(&d);
        strftime(alrm_date, sizeof alrm_date, "%Y%m%d", &d);
        sec %= 86400L;
    }
    snprintf(alrm_time, sizeof alrm_time, "%05ld", sec);
    debug(F110, "SET ALARM date (2)", alrm_date, 0);
    debug(F110, "SET ALARM time (2)", alrm_time, 0);
    qz_alarm = 1;
    success = 1;
    return 1;
}

int setdest()
{
    int x = cmkey(desttab, 5, "", "disk", xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    dest = x;
    success = 1;
    return 1;
}

int dochroot()
{
    char *s = nullptr;
    int y = cmdir("Name of new root directory", "", &s, xxstring);
    if (y == CM_MISSING) {
        qzxprintf("?Directory name required\n");
        return CM_FAILED;
    }
    if (y < 0 && y != CM_INVALID)
        return y;
    char dir[4096];
    qzstrncpy(dir, y == CM_INVALID ? atmbuf : s, sizeof dir);
    if ((y = cmcfm()) < 0)
        return y;
    char *d = brstrip(dir);
    int x = zsetroot(d);
    if (x < 0) {
        const char *m = x == -5 ? "Off limits"
                        : x == -4 ? "Access denied"
                        : x == -3 ? "Internal error"
                        : (x == -2 || x == -1) ? "Not a directory"
                                               : nullptr;
        if (!m)
            return CM_INVALID;
        qzxprintf("%s: \"%s\"\n", m, d);
        return CM_FAILED;
    }
    // A confined program never reaches the system again.
    nopush = 1;
    success = 1;
    return 1;
}

void shoctl()
{
    qzxprintf("\ncontrol quote = %d, applied to (0 = unprefixed, 1 = prefixed):\n\n", myctlq);
    for (int i = 0; i < 16; i++) {
        qzxprintf("  %3d: %d   %3d: %d ", i, ctlp[i], i + 16, ctlp[i + 16]);
        if (i == 15)
            qzxprintf("  127: %d", ctlp[127]);
        qzxprintf("        ");
        qzxprintf("  %3d: %d   %3d: %d ", 128 + i, ctlp[128 + i], 144 + i, ctlp[144 + i]);
        if (i == 15)
            qzxprintf("  255: %d", ctlp[255]);
        qzxprintf("\n");
    }
    qzxprintf("\n");
}
