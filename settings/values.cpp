// The value parsers every setting shares (ON/OFF, ON/OFF/AUTO, bounded numbers,
// control characters, the bell) and a few one-line setters of shared globals.
#include "settings/set.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "sys/console.h"
#include <cstring>

const kwentry onoff[] = {{"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
const kwentry onoffaut[] = {{"auto", 2, 0}, {"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
const kwentry beltab[] = {
    {"audible", 1, KW_HIDDEN}, {"none", 0, KW_HIDDEN}, {"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
const int nbeltab = 4;

int setkwd(const kwentry *t, int n, const char *help, const char *dflt, int *v)
{
    int x = cmkey(t, n, help, dflt, xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    *v = x;
    return 1;
}

int kwrows(const kwentry *t)
{
    int n = 0;
    while (t[n].kwd[0])
        n++;
    return n;
}

const char *kwname(const kwentry *t, int n, int v)
{
    for (int i = 0; i < n; i++)
        if (t[i].kwval == v && !(t[i].flgs & (KW_ABBREV | KW_HIDDEN)))
            return t[i].kwd;
    return rlookup(t, n, v);
}

int setdone(int y)
{
    if (y > 0)
        success = 1;
    return y;
}

int setdisabled()
{
    qzxprintf("?Sorry, command disabled.\r\n");
    success = 0;
    return 0;
}

int setnumber(int *prm, const char *help, const char *dflt, int max)
{
    int x = 0;
    int y = cmnum(help, dflt, 10, &x, xxstring);
    return setnum(prm, x, y, max);
}

int numfloor(int *prm, const char *help, const char *dflt, int floor, int max)
{
    int x = 0;
    int y = cmnum(help, dflt, 10, &x, xxstring);
    if (y >= 0 && x < floor)
        x = floor;
    return setnum(prm, x, y, max);
}

int setbytesize(const char *help, const char *dflt, int *n)
{
    int y = cmnum(help, dflt, 10, n, xxstring);
    if (y < 0)
        return y;
    if ((y = cmcfm()) < 0)
        return y;
    if (*n != 7 && *n != 8) {
        qzxprintf("\n?The choices are 7 and 8\n");
        success = 0;
        return 0;
    }
    return 1;
}

int setonoff(int *prm, const char *dflt) { return setkwd(onoff, 2, "", dflt, prm); }
int seton(int *prm) { return setonoff(prm, "on"); }
int setonaut(int *prm) { return setkwd(onoffaut, 3, "", "auto", prm); }

int setnum(int *prm, int x, int y, int max)
{
    debug(F101, "setnum", "", y);
    if (y == CM_MISSING) {
        qzxprintf("\n?Value required\n");
        return CM_FAILED;
    }
    if (y == CM_INVALID) {
        qzxprintf("%s?Not a number: %s\n", cmflgs == 1 ? "" : "\n", atmbuf);
        return CM_FAILED;
    }
    if (y < 0)
        return y;
    if (max > -1 && x > max) {
        qzxprintf("?Sorry, %d is the maximum\n", max);
        return CM_FAILED;
    }
    if ((y = cmcfm()) < 0)
        return y;
    *prm = x;
    return 1;
}

int setcc(const char *dflt, int *zz)
{
    int x = 0;
    int save = x_ifnum;
    x_ifnum = 1;
    int y = cmnum("Control character,\n numeric ASCII value,\n or in ^X notation,\n or preceded by "
                  "a backslash and entered literally",
                  dflt, 10, &x, xxstring);
    x_ifnum = save;
    if (y < 0 && y != CM_INVALID)
        return y;
    // The field ends at its first blank after the first character.
    for (char *p = atmbuf + (atmbuf[0] ? 1 : 0); *p; p++) {
        if (*p == ' ') {
            *p = 0;
            break;
        }
    }
    if (y == CM_INVALID) {
        int n = (int)strlen(atmbuf);
        const unsigned char *s = (const unsigned char *)atmbuf;
        if (n == 1) {
            x = s[0];
            if (x > 31 && x < 127) {
                qzxprintf("\n?%d: Out of range - must be 0-31 or 127-255\n", x);
                return CM_FAILED;
            }
        } else if (n == 2 && s[0] == '^') {
            int c = s[1];
            if (c >= 'a' && c <= 'z')
                c -= 32;
            if (c < 63 || c > 95) {
                qzxprintf("?Not a control character - %s\n", atmbuf);
                return CM_FAILED;
            }
            x = c ^ 0x40;
        } else {
            qzxprintf("?Invalid - %s\n", atmbuf);
            return CM_FAILED;
        }
    } else if (!((x >= 0 && x <= 31) || (x >= 127 && x <= 255))) {
        qzxprintf("\n?%d: Out of range - must be 0-31 or 127-255\n", x);
        return CM_FAILED;
    }
    if ((y = cmcfm()) < 0)
        return y;
    *zz = x;
    return 1;
}

int setbell()
{
    int y = cmkey(beltab, nbeltab, "Whether Quenzo should ring the terminal bell (beep)", "on",
                  xxstring);
    if (y < 0)
        return y;
    if (inserver) {
        int z = cmcfm();
        if (z < 0)
            return z;
        return setdisabled();
    }
    if (y == 0) {
        int z = cmcfm();
        if (z < 0)
            return z;
        tt_bell = 0;
        return 1;
    }
    // Words after ON are taken and passed over, as older command files have them.
    char *s = nullptr;
    int z = cmtxt("Confirm with carriage return", "", &s, nullptr);
    if (z < 0)
        return z;
    tt_bell = 1;
    return 1;
}

void setcmask(int x)
{
    if (x == 7) {
        cmask = 0x7F;
    } else if (x == 8) {
        cmask = 0xFF;
        parity = 0;
    }
}

void setexitwarn(int x) { xitwarn = x; }
void setdebses(int x) { debses = x; }
