// Receiving files: the local name of an incoming file and its collisions, opening
// the output (file, screen, command or nowhere), and closing it complete or not.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/attributes.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

int fncact = 2, fncsav = -1;
int dispos = 0, opnerr = 0, o_isopen = 0, dest = 0, fackpath = 1, fackbug = 0;
int64_t rs_len = 0;
char *rcvfilter = nullptr;
char rf_err[EPKTMSGSIZ];
char ofn1[QZ_MAXPATH + 1], ofilnam[QZ_MAXPATH + 1];
char prfspec[QZ_MAXPATH + 1], rfspec[QZ_MAXPATH + 1];
char prrfspec[QZ_MAXPATH + 1], rrfspec[QZ_MAXPATH + 1];
char *ofn2 = nullptr;
char ofperms[OFPERMSIZ];

namespace {

bool outfile = false;     // the output is a file this side created or appended to
bool appending = false;   // ... and it was opened for appending: never deleted
bool ofn1x = false;       // the output name already exists
static bool ofn1c = false;  // ...and is a file the collision action applies to

void seterr(const char *s) { qzstrncpy(rf_err, s, EPKTMSGSIZ); }

// A ".." among the components of a name that came from the peer.
bool climbs(const char *s)
{
    for (const char *p = s; *p;) {
        const char *e = strchr(p, '/');
        size_t n = e ? static_cast<size_t>(e - p) : strlen(p);
        if (n == 2 && p[0] == '.' && p[1] == '.')
            return true;
        if (!e)
            break;
        p = e + 1;
    }
    return false;
}

bool hasdir(const char *name)
{
    char *tail = nullptr;
    zstrip(name, &tail);
    return tail && strcmp(tail, name) != 0;
}

} // namespace

int rcvfil(char *n)
{
    int64_t cal = calibrate;
    calibrate = 0;
    ofperms[0] = '\0';
    opnerr = 0;
    ofn2 = nullptr;
    ofn1c = false;
    srvptr = srvcmd;
    if (srvcmd)
        srvcmd[0] = '\0';
    if (srvcmd)
        decode(rdatap, putsrv, 0);
    calibrate = cal;

    char name[QZ_MAXPATH + 1];
    qzstrncpy(name, srvcmd ? reinterpret_cast<char *>(srvcmd) : "", sizeof name);
    bool asname = false;
    if (dest == 3) {
        calibrate = 1;
        cmarg2 = const_cast<char *>("CALIBRATE");
    }
    if (!name[0])
        qzstrncpy(name, "NONAME", sizeof name);
    qzstrncpy(prrfspec, name, sizeof prrfspec);
    // The peer's name is only a name: a leading "~" is not expanded here, it is
    // dropped by the name conversion like any other way out of this directory.

    // An autodownload under SET TERMINAL AUTODOWNLOAD ASK, or the download of a URL
    // given on the command line: the user confirms the name or gives another.
    bool url = clcmds && haveurl;
    if ((apcactive == 2 && adl_ask) || url) {
        char answer[QZ_MAXPATH + 1];
        int saveask = askflag;
        askflag = 1;   // from the keyboard, also while a macro runs the transfer
        int x = uq_file(url ? "\r\nIncoming file from Quenzo server...\r\n"
                              "Please confirm output file specification or supply an alternative:"
                            : "\r\nIncoming file from remote Quenzo...\r\n"
                              "Please confirm output file specification or supply an alternative:",
                        nullptr, 3, 0, name, answer, sizeof answer);
        askflag = saveask;
        if (x < 1 || !answer[0]) {
            seterr("Refused by user");
            return 0;
        }
        qzstrncpy(name, answer, sizeof name);
        if (isabsolute(name)) {
            g_fnrpath = fnrpath;
            fnrpath = 2;
        }
    }

    if (!en_permitted(en_cwd) && hasdir(name)) {
        seterr("Access denied");
        return 0;
    }
    for (int i = 0; i < NRCVEXCEPT && rcvexcept[i]; i++) {
        if (qzmatch(rcvexcept[i], name, filecase, 0)) {
            discard = 1;
            rejection = 1;
            seterr("Exception list");
            vtlog(name, " refused: exception list");
            return 1;
        }
    }
    bool filter = rcvfilter && *rcvfilter;
    if (filter)
        pipesend = 0;   // each file gets its own filter command
    if (cmarg2 && *cmarg2) {
        // Typed here, so it may name a command or any place the user may write;
        // what the peer's name adds to it through \v(filename) is only a file name,
        // and only one word of a command (a "!" as-name, or RECEIVE /COMMAND).
        bool pipeas = usepipes && protocol == 0 && cmarg2[0] == '!' && !filter;
        char out[QZ_MAXPATH + 1];
        nzrtol(name, n, fncnv, fnrpath, QZ_MAXPATH);
        xfertmpl(cmarg2, out, sizeof out, pipeas || pipesend);
        if (!out[0])
            qzstrncpy(out, cmarg2, sizeof out);
        if (strcmp(out, cmarg2) != 0 && climbs(name)) {
            seterr("Access denied");
            vtlog(name, " refused: access denied");
            return 0;
        }
        qzstrncpy(name, out, sizeof name);
        asname = true;
        if (cmarg2[0] == '~') {
            const char *t = tilde_expand(name);
            if (t)
                qzstrncpy(name, t, sizeof name);
        }
        if (pipeas) {
            memmove(name, name + 1, strlen(name));
            pipesend = 1;
        }
    } else if (climbs(name)) {
        seterr("Access denied");
        vtlog(name, " refused: access denied");
        return 0;
    }
    name[QZ_MAXPATH - 1] = '\0';

    if (dshown())
        qzscreen(1, 'F', 0, name);
    vtlog("Receiving", name);

    if (pipesend) {
        qzmakmsg(ofn1, sizeof ofn1, "!", name, nullptr, nullptr);
        qzstrncpy(n, name, QZ_MAXPATH + 1);
        if (srvcmd)
            qzstrncpy(reinterpret_cast<char *>(srvcmd), name, QZ_MAXPATH + 1);
        if (fspec)
            qzstrncpy(fspec, ofn1, fspeclen + 1);
    } else {
        dispos = 0;
        qzstrncpy(ofilnam, name, sizeof ofilnam);
        if (asname)
            qzstrncpy(ofn1, name, sizeof ofn1);
        else
            nzrtol(name, ofn1, fncnv, fnrpath, QZ_MAXPATH);
        if (filter) {
            // The local name goes into the filter command as one shell word.
            qzstrncpy(n, ofn1, QZ_MAXPATH + 1);
            char *p = reinterpret_cast<char *>(srvcmd);
            int room = srvcmdlen;
            bool ok = srvcmd && zzshell(rcvfilter, &p, &room) >= 0 && srvcmd[0];
            if (!ok) {
                qzxprintf("?Sorry, receive filter + filename too long, %d max.\n", QZ_MAXPATH);
                seterr("Name too long");
                return 0;
            }
            pipesend = 1;
        }
        if (zchko(ofn1) < 0 && !(fnrpath && strchr(ofn1, '/'))) {
            seterr("Write access denied");
            opnerr = 1;
            discard = 1;
            return 0;
        }

        int64_t found = zchki(ofn1);
        bool exists = found != -1;
        bool isd = isdir(ofn1);
        ofn1x = exists || isd;
        // A device or a pipe named as the destination is written to, as /dev/null is: it is
        // no file to back up, rename or append to (a backup would move the device itself).
        bool special = found == -2 && !isd;
        bool collides = (ofn1x && !special && strcmp(ofn1, "/dev/null") != 0 && !stdouf) || isd;
        ofn1c = collides;
        if (collides) {
            char *perms = zgperm(ofn1);
            qzstrncpy(ofperms, perms ? perms : "", OFPERMSIZ);
            switch (fncact) {
            case 0:
                znewn(ofn1, &ofn2);
                break;
            case 1:
                if (isd) {
                    seterr("Can't overwrite existing directory");
                    vtlog(ofn1, " error - can't overwrite directory");
                    opnerr = discard = 1;
                }
                break;   // logged when the file is opened: a recovery appends instead
            case 2:
                if (isd) {
                    seterr("Can't rename existing directory");
                    vtlog(ofn1, " error - can't rename directory");
                    opnerr = discard = 1;
                    return 0;
                }
                // Logged when the backup is made: a recovery makes none.
                znewn(ofn1, &ofn2);
                break;
            case 3:
                ofperms[0] = '\0';
                if (isd) {
                    seterr("Can't append to a directory");
                    vtlog(ofn1, " error - can't append to directory");
                    opnerr = discard = 1;
                    return 0;
                }
                vtlog(" appending to", ofn1);
                break;
            case 4:
                ofperms[0] = '\0';
                discard = 1;
                rejection = 1;
                vtlog(ofn1, " refused: name");
                break;
            case 6:
                if (isd) {
                    seterr("File has same name as existing directory");
                    vtlog(" error - directory exists:", ofn1);
                    opnerr = discard = 1;
                }
                break;
            default:
                ofperms[0] = '\0';
                break;
            }
        }
        const char *out = (collides && fncact == 0 && ofn2) ? ofn2 : ofn1;
        if (collides && fncact == 0 && !ofn2) {
            seterr("Can't create a new name");
            return 0;
        }
        qzstrncpy(n, out, QZ_MAXPATH + 1);
        if (dshown())
            qzscreen(2, 0, 0, out);
        if (!discard && fnrpath && strchr(out, '/')) {
            if (zmkdir(out) < 0) {
                vtlog(" error - directory creation failure:", out);
                seterr("Directory creation failure.");
                discard = 1;
                return 0;
            }
        }
        if (fspec) {
            if (calibrate || !zfnqfp(out, fspeclen, fspec))
                qzstrncpy(fspec, out, fspeclen + 1);
            qzstrncpy(prfspec, fspec, sizeof prfspec);
        }
    }

    ffc = 0;
    rs_len = 0;
    rejection = -1;
    fsecs = gtimer();
    fpfsecs = gftimer();
    filcnt++;
    intmsg(filcnt);
    return 1;
}

int opena(char *f, fileattr *zz)
{
    ffc = 0;
    appending = false;
    if (pipesend)
        return openo(f, zz, nullptr);
    zfcb fcb{};
    fcb.blksiz = -1;
    fcb.cs = fcharset;
    fcb.typ = binary;
    fcb.os = "";
    bool app = (xflg && remfile && remappd) || fncact == 3;
    bool made = false, fresh = false;
    if (zz && zz->disposition.len > 0 && zz->disposition.val && zz->disposition.val[0] == 'R') {
        // Recovery continues the existing file, which therefore must be one this
        // side may change.
        int act = fncsav >= 0 ? fncsav : fncact;
        if (ofn1x && (act == 0 || act == 4)) {
            seterr("Recovery refused: existing file may not be overwritten");
            return 0;
        }
        qzstrncpy(f, ofn1, QZ_MAXPATH + 1);
        if (fncact == 0)
            qzstrncpy(filnam, ofn1, QZ_MAXPATH + 1);
        if (dshown())
            qzscreen(2, 0, 0, ofn1);
        if (zz->length == rs_len && rs_len > 0)
            return -17;
        app = true;
    } else if (!xflg && fncact == 0 && (ofn1c ? ofn2 != nullptr : !ofn1x) && dest != 1 && !stdouf &&
               !discard && !cxseen) {
        // Other copies may be receiving the same name into this directory at once: the
        // name, or a new one when it is taken, is made here in one step that fails when
        // another copy took it (then the next number), so no copy writes into another's.
        char *nn = nullptr;
        if (zmkfree(ofn1, &nn) < 0) {
            seterr("Can't create a new name");
            return 0;
        }
        made = true;
        ofn2 = strcmp(nn, ofn1) != 0 ? nn : nullptr;
        if (strcmp(nn, f) != 0) {
            qzstrncpy(f, nn, QZ_MAXPATH + 1);
            if (fspec && !zfnqfp(f, fspeclen, fspec))
                qzstrncpy(fspec, f, fspeclen + 1);
            if (dshown())
                qzscreen(2, 0, 0, f);
        }
    } else if (!xflg && fncact == 2 && (ofn1c || !ofn1x) && !stdouf) {
        // What has the name is backed up, never onto a backup name another copy took;
        // the open makes the new file only where no file is, and backs up in its turn
        // a file another copy made there meanwhile.
        char *bak = nullptr;
        int b = zbackup(f, &bak);
        if (b < 0) {
            seterr("Can't create backup file");
            return 0;
        }
        if (b == 0) {
            ofn2 = bak;
            vtlog(" backup:", ofn2);
        }
        fresh = true;
    } else if (fncact == 2 && ofn1x && ofn2 && !isdir(ofn1)) {
        if (zrename(ofn1, ofn2) < 0) {
            seterr("Can't create backup file");
            return 0;
        }
        vtlog(" backup:", ofn2);
    } else if (fncact == 1 && ofn1c && !isdir(ofn1)) {
        vtlog("overwriting", ofn1);
    }
    if (app)
        fcb.dsp = XYFZ_A;
    else if (fresh)
        fcb.dsp = XYFZ_B;
    int x = openo(f, zz, &fcb);
    if (x && fresh && outfile && zofbak[0]) {
        ofn2 = zofbak;
        vtlog(" backup:", ofn2);
    }
    if (!x) {
        if (made)
            zdelet(f);   // the empty file made for the new name
        const char *e = strerror(errno);
        seterr(e && *e ? e : "Can't open file");
        if (*rf_err && dshown())
            qzscreen(9, 0, 0, rf_err);
        vtlog("Failure to open", f);
        vtlog("Error:", rf_err);
        return 0;
    }
    appending = app && outfile;
    if (!zfnqfp(f, QZ_MAXPATH, prfspec))
        qzstrncpy(prfspec, f, sizeof prfspec);
    vtlog(" local name:", prfspec);
    vtlog(" mode:", binary ? "binary" : "text");
    if (dshown())
        qzscreen(3, 0, fsize, "");
    return x;
}

int openo(char *name, fileattr *zz, zfcb *fcb)
{
    outfile = false;
    if (stdouf) {
        o_isopen = zopeno(ZSTDIO, "", zz, nullptr);
        return o_isopen;
    }
    if (cxseen || discard)
        return 1;
    if (pipesend) {
        const char *cmd = srvcmd ? reinterpret_cast<char *>(srvcmd) : name;
        int x = zxcmd(ZOFILE, cmd);
        o_isopen = x > 0;
        return x;
    }
    if (server && !en_permitted(en_cwd) && hasdir(name)) {
        vtlog(name, "authorization failure");
        return 0;
    }
    int ok = dest == 1 ? zopeno(ZCTERM, "", zz, nullptr) : zopeno(ZOFILE, name, zz, fcb);
    o_isopen = ok ? 1 : 0;
    outfile = ok && dest != 1;
    return o_isopen;
}

int opent(fileattr *zz)
{
    ffc = 0;
    binary = 0;
    outfile = false;
    int x = zopeno(ZCTERM, "", zz, nullptr);
    o_isopen = x ? 1 : 0;
    return x;
}

int openc(int n, const char *s)
{
    outfile = false;
    int x = zxcmd(n, s);
    o_isopen = x > 0;
    return x;
}

int qzopenx()
{
    ffc = 0;
    outfile = false;
    o_isopen = 1;
    if (dshown())
        qzscreen(3, 0, fsize, "");
    return 1;
}

int reof(char *f, fileattr *yy)
{
    success = 1;
    if (discard) {
        success = (rejection == 1 || rejection == '#' || rejection == '?') ? 1 : 0;
        filrej++;
        discard = 0;
        return 0;
    }
    bool cancelled = false;
    if (cxseen || (rdatap && rdatap[0] == 'D') || czseen) {
        if (rdatap && rdatap[0] == 'D')
            cxseen = 1;
        interrupted = 1;
        success = 0;
        filrej++;
        cancelled = true;
    }
    int x = 0;
    if (o_isopen) {
        bool wasfile = outfile && !pipesend;
        // A text file ended by Ctrl-Z here gets its Ctrl-Z, unless it came with one.
        if (!cancelled && !binary && eofmethod == 1 && lastchar != 26 && !calibrate && dest != 1 &&
            !(xflg && !remfile))
            pnbyte(26, putfil);
        x = clsof(cancelled ? 1 : 0);
        if (x < 0) {
            if (success)
                filrej++;
            success = 0;
        }
        if (success) {
            if (!calibrate)
                zstime(f, yy, 0);
            qzstrncpy(rrfspec, prrfspec, sizeof rrfspec);
            qzstrncpy(rfspec, prfspec, sizeof rfspec);
        } else {
            xitsta |= 4;
        }
        if (success && wasfile && !calibrate && dispos != 'M' && dispos != 'P') {
            if (rcv_move && *rcv_move) {
                char *tail = nullptr;
                zstrip(f, &tail);
                char to[QZ_MAXPATH + 1];
                snprintf(to, sizeof to, "%s/%s", rcv_move, tail ? tail : f);
                if (zrename(f, to) < 0) {
                    vtlog(" FAILED to move received file to", rcv_move);
                    x = -4;
                } else {
                    vtlog(" moving received file to", rcv_move);
                }
            } else if (rcv_rename && *rcv_rename) {
                // A template such as \v(filename).new, filled in with the local name.
                char to[QZ_MAXPATH + 1];
                if (f != filnam)
                    qzstrncpy(filnam, f, QZ_MAXPATH + 1);
                xfertmpl(rcv_rename, to, sizeof to);
                if (to[0] && zrename(f, to) < 0) {
                    vtlog(" FAILED to rename received file to", to);
                    x = -5;
                } else if (to[0]) {
                    vtlog(" renaming received file to", to);
                }
            }
        }
    }
    filnam[0] = '\0';
    return x;
}

int clsof(int disp)
{
    fcps();
    if (fncsav >= 0) {
        fncact = fncsav;
        fncsav = -1;
    }
    int x = 0;
    if (o_isopen) {
        if (!calibrate) {
            x = zclose(ZOFILE);
            if (x < 0) {
                vtlog("Failure to close", filnam);
                if (dshown())
                    qzscreen(5, 4, 0, "Can't close file");
                fileresult(-1, filnam, fsize, 1, "Can't close file");
                // What could not be written out leaves the file incomplete: it is kept
                // or discarded as such, never counted or logged as complete.
                qzstrncpy(epktmsg, "Can't close file", EPKTMSGSIZ);
                disp = 1;
            }
        }
        bool intransfer = (what & W_RECV) != 0;
        bool nopkt = !epktsent && !epktrcvd;
        if (disp) {
            // An incomplete file goes when it is unwanted, unless it was appended
            // to: what was there before came from elsewhere.
            if ((keep == 0 || (keep == 2 && !binary)) && outfile && !appending) {
                if (intransfer && filnam[0])
                    (void)zdelmade(filnam);   // never a device, a pipe or another's file
                if (intransfer)
                    vtlog(filnam, " incomplete: discarded");
                if (nopkt)
                    fileresult(1, filnam, fsize, 1, "Discarded");
            } else {
                fstats();
                if (!discard && intransfer)
                    vtlog(filnam, " incomplete: kept");
                if (intransfer && nopkt)
                    fileresult(6, filnam, fsize, 1, "Incomplete");
            }
        } else {
            qzstrncpy(rfspec, prfspec, sizeof rfspec);
            qzstrncpy(rrfspec, prrfspec, sizeof rrfspec);
            fstats();
            if (nopkt && !cxseen && !czseen)
                fileresult(0, prfspec, ffc, 0, "");
        }
    }
    rs_len = 0;
    o_isopen = 0;
    outfile = appending = false;
    cxseen = 0;
    return x;
}

int reot()
{
    discard = czseen = cxseen = 0;
    tstats();
    return 0;
}
