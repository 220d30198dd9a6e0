// GET, RECEIVE and their relatives (REGET, RETRIEVE, MGET, CGET, CRECEIVE): the
// switches, the one-shot settings and the start state for the protocol engine.
#include <cstring>
#include <string>
#include "conn/connections.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "net/telnet.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

int getcmd = 0;
int oopts = -1, omode = -1;
char *rcv_move = nullptr, *rcv_rename = nullptr;
char *g_rcv_move = nullptr, *g_rcv_rename = nullptr;

namespace {

enum {
    RCV_BIN = 0, RCV_DEL = 1, RCV_EXC = 2, RCV_SHH = 8, RCV_REC = 9, RCV_TXT = 12, RCV_CMD = 13,
    RCV_RES = 14, RCV_PRO = 15, RCV_ASN = 16, RCV_FLT = 21, RCV_PTH = 22, RCV_NAM = 23,
    RCV_MOV = 24, RCV_REN = 25, RCV_CAL = 26, RCV_XPA = 33, RCV_PIP = 34
};

constexpr int A = KW_ARG, H = KW_HIDDEN, X = KW_SYSTEM;
constexpr kwentry rcvtab[] = {
    {"/as-name", RCV_ASN, A},   {"/binary", RCV_BIN, 0},       {"/calibrate", RCV_CAL, H},
    {"/command", RCV_CMD, X},   {"/except", RCV_EXC, A},       {"/filenames", RCV_NAM, A},
    {"/filter", RCV_FLT, A | X}, {"/image", RCV_BIN, H},       {"/move-to", RCV_MOV, A},
    {"/pathnames", RCV_PTH, A}, {"/pipes", RCV_PIP, A | X},    {"/protocol", RCV_PRO, A},
    {"/quiet", RCV_SHH, 0},     {"/recursive", RCV_REC, 0},    {"/rename-to", RCV_REN, A},
    {"/text", RCV_TXT, 0},      {"/transparent", RCV_XPA, 0},  {"", 0, 0}};
constexpr int nrcvtab = 17;
static_assert(sizeof rcvtab / sizeof rcvtab[0] == nrcvtab + 1);

constexpr kwentry gettab[] = {
    {"/as-name", RCV_ASN, A},   {"/binary", RCV_BIN, 0},       {"/calibrate", RCV_CAL, H},
    {"/command", RCV_CMD, X},   {"/delete", RCV_DEL, 0},       {"/except", RCV_EXC, A},
    {"/filenames", RCV_NAM, A}, {"/filter", RCV_FLT, A | X},   {"/image", RCV_BIN, H},
    {"/move-to", RCV_MOV, A},   {"/pathnames", RCV_PTH, A},    {"/pipes", RCV_PIP, A | X},
    {"/quiet", RCV_SHH, 0},     {"/recover", RCV_RES, 0},      {"/recursive", RCV_REC, 0},
    {"/rename-to", RCV_REN, A}, {"/subdirectories", RCV_REC, H}, {"/text", RCV_TXT, 0},
    {"/transparent", RCV_XPA, 0}, {"", 0, 0}};
constexpr int ngettab = 19;
static_assert(sizeof gettab / sizeof gettab[0] == ngettab + 1);

constexpr kwentry rpathtab[] = {{"absolute", 2, 0}, {"auto", 4, 0}, {"none", 0, H}, {"off", 0, 0},
                                {"on", 2, H},       {"relative", 1, 0}, {"", 0, 0}};
constexpr kwentry fntab[] = {{"converted", 1, 0}, {"literal", 0, 0}, {"standard", 1, H}, {"", 0, 0}};

const char *cmdword(int cx)
{
    switch (cx) {
    case XXGET: return "GET";
    case XXREGET: return "REGET";
    case XXRETR: return "RETRIEVE";
    case XXMGET: return "MGET";
    case XXCGET: return "CGET";
    case XXREC: return "RECEIVE";
    case XXCREC: return "CRECEIVE";
    default: return "this command";
    }
}

// Makes every incoming file land in the directory dir: 0, or CM_FAILED with nothing
// left changed.
int intodir(const char *dir)
{
    if (f_tmpdir)
        return 0;
    char *here = zgtdir();
    if (!here || !*here)
        return xferfail("?Can't get current directory");
    char keep_dir[SAVDIRL];
    qzstrncpy(keep_dir, here, sizeof keep_dir);
    if (!isdir(dir)) {
        char probe[QZ_MAXPATH + 8];
        size_t n = strlen(dir);
        snprintf(probe, sizeof probe, "%s%sx.x", dir, (n && dir[n - 1] == '/') ? "" : "/");
        if (zmkdir(probe) < 0 || !isdir(dir)) {
            qzxprintf("?Can't create %s\n", dir);
            return CM_FAILED;
        }
    }
    if (!zchdir(dir)) {
        qzxprintf("?Can't access %s\n", dir);
        return CM_FAILED;
    }
    qzstrncpy(savdir, keep_dir, 256);
    f_tmpdir = 1;
    return 0;
}

// The string processor of MGET's list: each name is read as GET reads its one name
// (fnamestring). Words end at blanks outside braces and parentheses, so that a
// function's arguments stay with it.
int fnamelist(const char *s, char **dest, int *room)
{
    while (*s) {
        const char *e = s;
        if (*s == ' ' || *s == '\t') {
            while (*e == ' ' || *e == '\t')
                e++;
        } else {
            for (int depth = 0; *e && (depth > 0 || (*e != ' ' && *e != '\t')); e++) {
                if (*e == '\\' && e[1])
                    e++;
                else if (*e == '{' || *e == '(')
                    depth++;
                else if ((*e == '}' || *e == ')') && depth > 0)
                    depth--;
            }
        }
        std::string word(s, e);
        if (fnamestring(word.c_str(), dest, room) < 0)
            return -1;
        s = e;
    }
    return 0;
}

} // namespace

int doxget(int cx)
{
    bool getonly = cx == XXGET || cx == XXREGET || cx == XXRETR || cx == XXMGET || cx == XXCGET ||
                   cx == XXCREC;
    bool receive = cx == XXREC || cx == XXCREC;
    if ((cx == XXGET || cx == XXREGET || cx == XXMGET || cx == XXRETR) &&
        (ftpget == 1 || (ftpget == 2 && ftpisopen()))) {
        int r = doftpget(cx, 0);
        if (r >= 0)
            success = r;
        return r;
    }
    oopts = omode = -1;
    pvtable pv;
    switch (cx) {
    case XXREGET: pv[RCV_BIN].n = 1; pv[RCV_RES].n = 1; break;
    case XXRETR: pv[RCV_DEL].n = 1; break;
    case XXCGET: case XXCREC: pv[RCV_CMD].n = 1; break;
    default: break;
    }
    if (!receive && protocol != 0) {
        qzxprintf("?Sorry, %s works only with Quenzo protocol\n", cmdword(cx));
        return CM_FAILED;
    }

    fielddesc sw, fl, cf;
    cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
    if (receive)
        cmfdbi(&fl, FC_TXT, "Output filename or Command", "", "", 0, 0, xxstring, nullptr, &cf);
    else if (cx == XXMGET)
        cmfdbi(&fl, FC_TXT, "File(s) to GET", "", "", 0, 0, fnamelist, nullptr, &cf);
    else
        // The server matches the name: its backslashes reach it as a file field keeps them.
        cmfdbi(&fl, FC_FLD, "Remote filename", "", "", 0, 0, fnamestring, nullptr, &cf);
    if (receive)
        cmfdbi(&sw, FC_KEY, "Optional name/template to store incoming files under, or switch", "", "",
               nrcvtab, KWO_SWITCH, xxstring, rcvtab, &fl);
    else
        cmfdbi(&sw, FC_KEY, "Remote filename, or switch", "", "", ngettab, KWO_SWITCH, xxstring, gettab, &fl);

    int x;
    for (;;) {
        int code = xfer_nextsw(&sw, "?This switch does not take an argument");
        if (code == SW_OPERAND)
            break;
        if (code < 0)
            return code;
        switch (code) {
        case RCV_BIN: case RCV_TXT:
            pv[RCV_BIN].n = pv[RCV_TXT].n = -1;
            pv[code].n = 1;
            break;
        case RCV_DEL: case RCV_SHH: case RCV_CAL: case RCV_XPA:
            pv[code].n = 1;
            break;
        case RCV_EXC:
            if ((x = swtext(pv[code], "Pattern", xxstring, true, "?Pattern required", true)) < 0)
                return x;
            if (strlen(pv[code].s) > 256)
                return xferfail("?Pattern too long - 256 max");
            break;
        case RCV_REC:
            pv[RCV_REC].n = 1;
            pv[RCV_PTH].n = 1;
            break;
        case RCV_CMD:
            if (nopush)
                return xferfail("?Sorry, system command access is disabled");
            if (rcvfilter && *rcvfilter)
                return xferfail("?Sorry, no GET /COMMAND when RECEIVE FILTER selected");
            if (receive)
                sw.hlpmsg = "Command, or switch";
            pv[RCV_PTH].n = 1;
            pv[code].n = 1;
            break;
        case RCV_RES:
            pv[RCV_BIN].n = 1;
            pv[RCV_TXT].n = -1;
            pv[RCV_RES].n = 1;
            break;
        case RCV_PRO: {
            int v = cmkey(protos, nprotos, "File-transfer protocol", "", xxstring);
            if (v == CM_MISSING)
                v = 0;
            else if (v < 0)
                return v;
            if (getonly && v != 0)
                return xferfail("?Sorry, this command works only with Quenzo protocol");
            pv[code].n = v;
            break;
        }
        case RCV_ASN:
            if (cx == XXMGET)
                return xferfail("?Sorry, as-name not allowed with MGET");
            if ((x = swtext(pv[code], "Name to store it under", xxstring, false, "")) < 0)
                return x;
            break;
        case RCV_FLT:
            if ((x = swtext(pv[code], "Filter program to receive through", nullptr, false, "")) < 0)
                return x;
            if (!strstr(pv[code].s, "\\v"))
                return xferfail("?Filter must contain a replacement variable for filename.");
            break;
        case RCV_PTH: case RCV_NAM: case RCV_PIP: {
            const kwentry *t = code == RCV_PTH ? rpathtab : code == RCV_NAM ? fntab : onoff;
            int n = code == RCV_PTH ? 6 : code == RCV_NAM ? 3 : 2;
            const char *d = code == RCV_NAM ? "converted" : "on";
            int v = cmkey(t, n, "", d, xxstring);
            if (v < 0)
                return v;
            if (code != RCV_PIP || !nopush)
                pv[code].n = v;
            break;
        }
        case RCV_MOV: case RCV_REN:
            if ((x = swtext(pv[code], code == RCV_MOV ? "device and/or directory for source file after sending"
                                                     : "new name for source file after sending",
                            code == RCV_MOV ? xxstring : nullptr, true,
                            code == RCV_MOV ? "?Destination required" : "?New name required")) < 0)
                return x;
            break;
        default:
            qzxprintf("?Unexpected switch value - %d\n", code);
            return CM_FAILED;
        }
    }

    cmarg = line;
    cmarg2 = tmpbuf;
    line[0] = tmpbuf[0] = '\0';
    bool cmd = pv[RCV_CMD].n > 0;
    char *res = cmresult.sresult ? cmresult.sresult : const_cast<char *>("");
    if (cmresult.fcode == FC_TXT && receive)
        qzstrncpy(tmpbuf, brstrip(res), LINBUFSIZ);
    else if (cmresult.fcode == FC_TXT || cmresult.fcode == FC_FLD)
        qzstrncpy(line, brstrip(res), LINBUFSIZ);
    else if (cmresult.fcode != FC_CFM) {
        qzxprintf("?Unexpected function code: %d\n", cmresult.fcode);
        return CM_FAILED;
    }
    if (cmresult.fcode == FC_FLD) {
        char *s = nullptr;
        if (cmd) {
            if ((x = cmtxt("Local command to pipe into", "", &s, nullptr)) < 0)
                return x;
        } else {
            if ((x = cmtxt("Name or directory for incoming file", "", &s, xxstring)) < 0)
                return x;
        }
        if (s && *s)
            qzstrncpy(tmpbuf, brstrip(s), LINBUFSIZ);
    }
    if (!tmpbuf[0] && pv[RCV_ASN].s)
        qzstrncpy(tmpbuf, pv[RCV_ASN].s, LINBUFSIZ);
    if (!receive && cx != XXRETR && !line[0])
        return xferfail("?A remote file specification is required");
    if (cmd) {
        if (!tmpbuf[0])
            return xferfail("?Command required");
        if (nopush)
            return xferfail("?Sorry, system command access is disabled");
        if (rcvfilter && *rcvfilter)
            return xferfail("?Sorry, no GET /COMMAND while RECEIVE FILTER selected");
    }
    bool options = pv[RCV_RES].n > 0 && (pv[RCV_DEL].n > 0 || pv[RCV_REC].n > 0);
    int xp = pv[RCV_PRO].n >= 0 ? pv[RCV_PRO].n : protocol;
    if (receive && !tmpbuf[0] && (xp == 1 || xp == 2))
        return xferfail("Sorry, you must specify a name when receiving a file with XMODEM protocol");
    if (!receive && xp == 0 && network && ttnproto == 1 && !iqs_wait(2, 1))
        return xferfail("?A Quenzo Server is not available to process this command");

    // The request is sound: the one-shot settings and the request from here on.
    xfer_save();
    if (pv[RCV_PRO].n >= 0)
        useproto(pv[RCV_PRO].n);
    if (cmd)
        pipesend = 1;
    if (pv[RCV_EXC].n > 0)
        makelist(pv[RCV_EXC].s, rcvexcept, NRCVEXCEPT);
    if (pv[RCV_REC].n > 0)
        recursive = 1;
    if (pv[RCV_PIP].n >= 0) {
        g_usepipes = usepipes;
        usepipes = pv[RCV_PIP].n;
    }
    if (pv[RCV_BIN].n > 0) {
        xfermode = 1;
        binary = 1;
        omode = 1;
    } else if (pv[RCV_TXT].n > 0) {
        xfermode = 1;
        binary = 0;
        omode = 0;
    }
    if (pv[RCV_XPA].n > 0)
        xfrxla = 0;
    if (pv[RCV_FLT].n > 0)
        makestr(&rcvfilter, pv[RCV_FLT].s);
    if ((x = xfer_moveren(RCV_MOV, RCV_REN, pv, false, &rcv_move, &rcv_rename)) < 0)
        return x;
    if (pv[RCV_CAL].n > 0)
        calibrate = 1;
    if (pv[RCV_SHH].n > 0)
        fdispla = 0;
    if (pv[RCV_NAM].n >= 0)
        fncnv = pv[RCV_NAM].n;
    if (pv[RCV_PTH].n >= 0) {
        g_rpath = fnrpath;
        fnrpath = pv[RCV_PTH].n;
    }

    int letter;
    if (options) {
        oopts = (pv[RCV_DEL].n > 0 ? 1 : 0) | (pv[RCV_RES].n > 0 ? 4 : 0) | (pv[RCV_REC].n > 0 ? 2 : 0);
        letter = 'o';
    } else if (receive) {
        letter = 'v';
    } else if (pv[RCV_DEL].n > 0) {
        letter = 'h';
    } else if (pv[RCV_RES].n > 0) {
        letter = 'j';
    } else {
        letter = 'r';
    }
    getcmd = 1;
    if (local) {
        displa = 1;
        ttflui();
    }
    if (!pipesend && tmpbuf[0]) {
        size_t n = strlen(tmpbuf);
        if (tmpbuf[n - 1] == '/' || isdir(tmpbuf)) {
            // Into that directory, each file under its own name. A directory that
            // cannot be made or entered fails the command before anything comes.
            if ((x = intodir(tmpbuf)) < 0)
                return x;
            tmpbuf[0] = '\0';
        }
    }
    if (!pipesend)
        qzstrncpy(fspec, line, fspeclen + 1);
    sstate = letter;
    return 0;
}
