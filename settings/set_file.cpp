// SET FILE and REMOTE SET FILE: file type and names in transfers, collisions,
// character sets and line ends of local text files, patterns, scanning, the
// download directory and the output writing method.
#include "settings/set.h"
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"
#include <cstdlib>
#include <cstring>

int feol = 10;
int eofmethod = 0;
int matchfifo = 0;
int wildena = 1;
int wildxpand = 0;
int stathack = 1;
int keep = 2;
int qzwarn = 0;
int frecl = 0;
int fmask = 0xFF;
int patterns = 2;
char *binpatterns[FTPATTERNS + 1];
char *txtpatterns[FTPATTERNS + 1];
int nscanfile = 49152;

static const kwentry filtab[] = {
    {"binary-patterns", 21, 0}, {"bytesize", 12, 0},         {"character-set", 4, 0},
    {"collision", 9, 0},        {"default", 27, 0},          {"destination", 18, 0},
    {"display", 3, KW_HIDDEN},  {"download-directory", 16, 0}, {"end-of-line", 17, 0},
    {"eof", 19, 0},             {"eol", 17, KW_HIDDEN},      {"fastlookups", 9997, KW_HIDDEN},
    {"incomplete", 14, 0},      {"inspection", 26, KW_HIDDEN}, {"listsize", 29, 0},
    {"names", 0, 0},            {"output", 20, 0},           {"patterns", 23, 0},
    {"scan", 26, 0},            {"stringspace", 28, 0},      {"t", 1, KW_ABBREV},
    {"text-patterns", 22, 0},   {"type", 1, 0},              {"ucs", 24, 0},
    {"warning", 2, KW_HIDDEN},  {"", 0, 0}};
static const kwentry rfiltab[] = {{"character-set", 4, 0}, {"collision", 9, 0},
                                  {"incomplete", 14, 0},   {"names", 0, 0},
                                  {"record-length", 6, 0}, {"type", 1, 0},
                                  {"", 0, 0}};
static const kwentry fntab[] = {{"converted", 1, 0}, {"literal", 0, 0}, {"standard", 1, KW_HIDDEN},
                                {"", 0, 0}};
static const kwentry fttab[] = {{"ascii", 0, KW_HIDDEN}, {"binary", 1, 0}, {"text", 0, 0},
                                {"", 0, 0}};
static const kwentry colxtab[] = {{"append", 3, 0},  {"backup", 2, 0},
                                  {"discard", 4, 0}, {"no-supersede", 4, KW_HIDDEN},
                                  {"overwrite", 1, 0}, {"rename", 0, 0},
                                  {"update", 6, 0},  {"", 0, 0}};
static const kwentry eoltab[] = {{"cr", 13, 0}, {"crlf", 0, 0}, {"lf", 10, 0}, {"", 0, 0}};
static const kwentry ucstab[] = {{"bom", 1, 0}, {"byte-order", 2, 0}, {"", 0, 0}};
static const kwentry botab[] = {{"big-endian", 0, 0}, {"little-endian", 1, 0}, {"", 0, 0}};
static const kwentry zoftab[] = {{"blocking", 0, 0}, {"buffered", 2, 0}, {"nonblocking", 1, 0},
                                 {"unbuffered", 3, 0}, {"", 0, 0}};
static const kwentry fdfltab[] = {{"7bit-character-set", 7, 0}, {"8bit-character-set", 8, 0},
                                  {"", 0, 0}};



static int guestrefused()
{
    if (inserver && isguest) {
        qzxprintf("?This command not valid for guests\n");
        return 1;
    }
    return 0;
}

static const char *cskeyword(int cs)
{
    const char *k = kwname(fcstab, nfilc, cs);
    return k ? k : "";
}

static int filecharset(int rmsflg)
{
    int x;
    if (rmsflg) {
        fielddesc k{}, w{};
        cmfdbi(&k, FC_KEY, "", "", "", nfilc, 0, xxstring, fcstab, &w);
        cmfdbi(&w, FC_FLD, "server character-set name", "", "", 0, 0, xxstring, nullptr, nullptr);
        if ((x = cmfdb(&k)) < 0)
            return x;
        char name[64];
        if (cmresult.fdbaddr == &k)
            qzstrncpy(name, cskeyword(cmresult.nresult), sizeof name);
        else
            qzstrncpy(name, cmresult.sresult, sizeof name);
        int y = cmcfm();
        if (y < 0)
            return y;
        return remset(320, name);
    }
    int v = 0;
    int y = setkwd(fcstab, nfilc, "", "", &v);
    if (y < 0)
        return y;
    fcharset = v;
    if (s_cset == 0 && v >= 0 && v < MAXFCSETS && afcset[v] > -1)
        tcharset = afcset[v];
    setxlatype(tcharset, fcharset);
    if (v >= 0 && v < MAXFCSETS) {
        if (fcsinfo[v].size == 128)
            dcset7 = v;
        else if (fcsinfo[v].size == 256)
            dcset8 = v;
    }
    r_cset = 1;
    success = 1;
    return 1;
}

static int patlist(char **list)
{
    char *got[FTPATTERNS];
    int n = 0;
    for (;;) {
        char *s = nullptr;
        int y = cmfld("Pattern", "", &s, xxstring);
        if (y == CM_MISSING)
            break;
        if (y < 0) {
            for (int i = 0; i < n; i++)
                free(got[i]);
            return y;
        }
        if (n < FTPATTERNS) {
            got[n] = nullptr;
            makestr(&got[n], brstrip(s));
            n++;
        }
    }
    int y = cmcfm();
    if (y < 0) {
        for (int i = 0; i < n; i++)
            free(got[i]);
        return y;
    }
    for (int i = 0; i <= FTPATTERNS; i++)
        makestr(&list[i], nullptr);
    for (int i = 0; i < n; i++)
        list[i] = got[i];
    return setdone(1);
}

int setfil(int rmsflg)
{
    int x;
    if (rmsflg) {
        x = cmkey(rfiltab, 6, "Remote file parameter", "", xxstring);
        if (x == CM_MISSING) {
            qzxprintf("?Remote file parameter required\n");
            return CM_FAILED;
        }
    } else {
        x = cmkey(filtab, (int)(sizeof filtab / sizeof filtab[0]) - 1, "File parameter", "", xxstring);
    }
    if (x < 0)
        return x;
    int y, v = 0, n = 0;
    char *s = nullptr;
    switch (x) {
    case 1:
        if ((y = setkwd(fttab, 3, "type of file transfer", "text", &v)) < 0)
            return y;
        if (rmsflg)
            return remset(300, qzitoa(v));
        binary = b_save = v;
        return setdone(1);
    case 0:
        if ((y = setkwd(fntab, 3, "how to handle filenames", "converted", &v)) < 0)
            return y;
        if (rmsflg)
            return remset(301, v ? "0" : "1");
        ptab[protocol].name_conv = fncnv = f_save = v;
        return setdone(1);
    case 9:
        if ((y = setkwd(colxtab, 7, "Filename collision action", "backup", &v)) < 0)
            return y;
        if (guestrefused())
            return CM_FAILED;
        if (rmsflg)
            return remset(302, qzitoa(v));
        fncact = ptab[protocol].collision = v;
        if (v == 0)
            qzwarn = 1;
        else if (v == 1)
            qzwarn = 0;
        return setdone(1);
    case 2:
        if ((y = seton(&qzwarn)) < 0)
            return y;
        fncact = qzwarn ? 0 : 1;
        return setdone(1);
    case 14:
        if ((y = setkwd(ifdatab, 3, "", "auto", &v)) < 0)
            return y;
        if (rmsflg)
            return remset(310, qzitoa(v));
        keep = v;
        return setdone(1);
    case 6:
        y = cmnum("file record length", "0", 10, &n, xxstring);
        if ((y = setnum(&n, n, y, -1)) < 0)
            return y;
        return remset(312, qzitoa(n));
    case 4:
        return filecharset(rmsflg);
    case 27: {
        int which = cmkey(fdfltab, 2, "", "", xxstring);
        if (which < 0)
            return which;
        int cs = which == 7 ? dcset7 : dcset8;
        if ((y = setkwd(fcstab, nfilc, "character-set", cskeyword(cs), &v)) < 0)
            return y;
        int size = v >= 0 && v < MAXFCSETS ? fcsinfo[v].size : 0;
        if (which == 7 && size != 128) {
            qzxprintf("%s - Not a 7-bit set\n", cskeyword(v));
            return CM_FAILED;
        }
        if (which == 8 && size != 256) {
            qzxprintf("%s - Not an 8-bit set\n", cskeyword(v));
            return CM_FAILED;
        }
        (which == 7 ? dcset7 : dcset8) = v;
        return setdone(1);
    }
    case 12:
        if ((y = setbytesize("file byte size (7 or 8)", "8", &n)) <= 0)
            return y;
        fmask = n == 7 ? 0x7F : 0xFF;
        return setdone(1);
    case 16: {
        y = cmdir("Name of local directory, or carriage return", "", &s, xxstring);
        if (y == CM_MISSING)
            s = nullptr;
        else if (y < 0)
            return y;
        if (y == 2 || (s && ispattern(s))) {
            qzxprintf("?Wildcards not allowed in directory name\n");
            return CM_FAILED;
        }
        char dir[4096] = "";
        if (s && *s) {
            qzstrncpy(dir, s, sizeof dir);
            debug(F110, "download dir", dir, 0);
            char full[4096];
            if (zfnqfp(dir, sizeof full, full) && full[0])
                qzstrncpy(dir, full, sizeof dir);
            debug(F110, "download zfnqfp", dir, 0);
        }
        if ((y = cmcfm()) < 0)
            return y;
        if (guestrefused())
            return CM_FAILED;
        if (!dir[0]) {
            makestr(&dldir, nullptr);
        } else {
            if (dir[strlen(dir) - 1] != '/')
                qzstrncat(dir, "/", sizeof dir);
            makestr(&dldir, dir);
        }
        return setdone(1);
    }
    case 17:
        if ((y = setkwd(eoltab, 3, "local text-file line terminator", "lf", &v)) < 0)
            return y;
        feol = v;
        return setdone(1);
    case 24: {
        int which = cmkey(ucstab, 2, "", "", xxstring);
        if (which < 0)
            return which;
        if (which == 1)
            return setdone(setonoff(&ucsbom, "on"));
        if (which == 2) {
            if ((y = setkwd(botab, 2, "Byte order", bigendian ? "big-endian" : "little-endian", &v)) < 0)
                return y;
            ucsorder = v;
            return setdone(1);
        }
        return CM_INVALID;
    }
    case 23:
        return setdone(setonaut(&patterns));
    case 21:
        return patlist(binpatterns);
    case 22:
        return patlist(txtpatterns);
    case 19:
        if ((y = setkwd(eoftab, 3, "end-of-file detection method", "", &v)) < 0)
            return y;
        eofmethod = v;
        return setdone(1);
    case 20: {
        int how = cmkey(zoftab, 4, "output file writing method", "", xxstring);
        if (how < 0)
            return how;
        if (how >= 2) {
            if ((y = cmnum("output buffer size", "32768", 10, &n, xxstring)) < 0)
                return y;
            if (n < 1) {
                qzxprintf("?Bad size - %d\n", n);
                return CM_FAILED;
            }
        }
        if ((y = cmcfm()) < 0)
            return y;
        if (how < 2) {
            zofblock = how == 0;
        } else {
            zofbuffer = how == 2;
            zobufsize = n;
            free(zoutbuffer);
            zoutbuffer = static_cast<char *>(malloc((size_t)n));
            if (!zoutbuffer) {
                qzxprintf("MEMORY ALLOCATION ERROR - FATAL\n");
                doexit(1, -1);
            }
            zoutptr = zoutbuffer;
            zoutcnt = 0;
        }
        return setdone(1);
    }
    case 26: {
        int on = cmkey(onoff, 2, "", "on", xxstring);
        if (on < 0)
            return on;
        n = nscanfile;
        if (on && (y = cmnum("How much to scan", "49152", 10, &n, xxstring)) < 0)
            return y;
        if ((y = cmcfm()) < 0)
            return y;
        filepeek = on;
        if (on)
            nscanfile = n;
        return setdone(1);
    }
    case 28:
    case 29:
        y = cmnum(x == 28 ? "Number of characters for filename list" : "Maximum number of filenames",
                  "", 10, &n, xxstring);
        if ((y = setnum(&n, n, y, -1)) < 0)
            return y;
        if (zsetfil(n, x == 28 ? 1 : 3) < 0) {
            qzxprintf("?Memory allocation failure\n");
            return CM_FAILED;
        }
        return setdone(1);
    case 18:
        return setdest();
    case 3:
        return doxdis(1);
    case 9997:
        return setdone(seton(&stathack));
    default:
        qzxprintf("?unexpected file parameter\n");
        return CM_INVALID;
    }
}
