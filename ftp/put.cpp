// FTP PUT, MPUT, REPUT and APPEND, and the SEND family routed to FTP: the sending half
// of the FTP file commands. The local files come from the file-transfer engine's send
// list; each is sent by putfile, which keeps the server's directory in step with the
// local one in recursive sends.
#include "ftp/ftp.h"
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "xfercmd/display.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"
#include <cstring>
#include <string>
#include <vector>


// Parses the PUT family of commands, selects the source of the files and sends them one at a time.
// doftpput collects switches in a table, checks them against each other, copies them into the
// engine's settings, then loops over gnfile and gives each name to putfile. putfile settles type,
// character sets and remote name, runs the transfer, and then disposes of the source. In recursive
// sends putpath and cdlevel record where the server stands, so syncdir can move it and the end of
// the loop can climb back. The settings are put back on return by the putend object.
constexpr int H = KW_HIDDEN, A = KW_ARG, AB = KW_HIDDEN | KW_ABBREV;
// Kept in alphabetical order and closed by an empty entry. Several words share one code, such as
// /since with /after and /subdirectories with /recursive, so doftpput sees no difference between
// them.
static const kwentry putswi[] = {
    {"/after", FSW_AFT, A},              {"/array", FSW_ARR, A},
    {"/as", FSW_ASN, AB | A},            {"/as-name", FSW_ASN, A},
    {"/ascii", FSW_TXT, H},              {"/b", FSW_BIN, AB},
    {"/binary", FSW_BIN, 0},             {"/before", FSW_BEF, A},
    {"/command", FSW_CMD, KW_SYSTEM},    {"/delete", FSW_DEL, 0},
    {"/dotfiles", FSW_DOT, 0},           {"/error-action", FSW_ERR, A},
    {"/except", FSW_EXC, A},             {"/filenames", FSW_NAM, A},
    {"/filter", FSW_FLT, A | KW_SYSTEM}, {"/followlinks", FSW_FOL, 0},
    {"/image", FSW_BIN, H},              {"/larger-than", FSW_LAR, A},
    {"/listfile", FSW_LIS, A},           {"/local-character-set", FSW_LCS, A},
    {"/move-to", FSW_MOV, A},            {"/nobackupfiles", FSW_NOB, 0},
    {"/nodotfiles", FSW_NOD, 0},         {"/nofollowlinks", FSW_NOF, 0},
    {"/not-after", FSW_NAF, A},          {"/not-before", FSW_NBE, A},
    {"/permissions", FSW_PRM, A},        {"/quiet", FSW_QUI, 0},
    {"/recover", FSW_RES, 0},            {"/recursive", FSW_REC, 0},
    {"/rename-to", FSW_REN, A},          {"/restart", FSW_RES, H},
    {"/server-character-set", FSW_RCS, A}, {"/server-rename-to", FSW_SRN, A},
    {"/simulate", FSW_SIM, 0},           {"/since", FSW_AFT, H | A},
    {"/smaller-than", FSW_SMA, A},       {"/subdirectories", FSW_REC, H},
    {"/tenex", FSW_TEN, 0},              {"/text", FSW_TXT, 0},
    {"/transparent", FSW_XPA, 0},        {"/type", FSW_TYP, A},
    {"/unique-server-names", FSW_USN, 0}, {"/update", FSW_UPD, 0},
    {"", 0, 0}};
// The number of entries without the closing empty one; it must change with the table.
static const int nputswi = 44;

// The values go to putfile as filetype: -1 lets both kinds through, 1 wants binary files, 0 text
// files.
static const kwentry putyptab[] = {{"all", -1, 0}, {"binary", 1, 0}, {"text", 0, 0}, {"", 0, 0}};

// FTP values of the commands handled here.
enum { FP_APPEND = 2, FP_MPUT = 15, FP_PUT = 17, FP_REPUT = 39 };
// Option bits of putfile.
enum { PF_UPDATE = 1, PF_RESTART = 2, PF_SIMULATE = 4 };

static constexpr int FTPNAML = 4096;
static constexpr int FTPLINEL = 32772;

// Empty means the directory the command started in. It must agree with the server's actual
// position, since syncdir works out its moves from it.
static char putpath[FTPNAML + 1];   // the local directory of the last file of a recursive send
// cdlevel counts the simulated levels too, so every rise of cdsimlvl goes with one of cdlevel.
static int cdlevel, cdsimlvl;      // server levels entered by the command, simulated ones


// Turns a path into its directory names: "a//b/./c" gives a, b, c. Dropping empty and "." parts
// makes the count of parts equal the count of server levels to enter or leave.
static void splitsegs(const std::string &p, std::vector<std::string> &out)
{
    size_t i = 0;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        if (j > i && p.compare(i, j - i, ".") != 0)   // "./" stays where it is
            out.push_back(p.substr(i, j - i));
        i = j + 1;
    }
}

// A local name as the server is to take it: one beginning with "~" gets "./" in front,
// or the server would read it as a home directory.
static std::string srvform(const std::string &name)
{
    return name[0] == '~' ? "./" + name : name;
}

// Enters one server directory, creating it when it can't be entered: 0, or -1.
static int enterdir(const std::string &name, bool simulate)
{
    const std::string seg = srvform(name);
    // A simulated entry sends nothing but still counts as a level, so that leaving it later
    // balances.
    if (simulate) {
        if (fdispla == 4)
            qzxprintf("WOULD CREATE DIRECTORY %s\n", seg.c_str());
        else
            ftscreen(5, 7, 0, ("WOULD CREATE DIRECTORY " + seg).c_str());
        cdlevel++;
        cdsimlvl++;
        return 0;
    }
    // Entering is tried first, so an existing directory is used as it is. A newly made one has to
    // be entered as well.
    if (!doftpcwd(seg.c_str(), 0)) {
        if (!doftpxmkd(seg.c_str(), 0) || !doftpcwd(seg.c_str(), 0))
            return -1;
        if (fdispla == 4)
            qzxprintf("CREATED DIRECTORY %s\n", seg.c_str());
        else
            ftscreen(5, 7, 0, ("CREATED DIRECTORY " + seg).c_str());
    }
    cdlevel++;
    return 0;
}

static int leavedir()
{
    // A simulated level was not entered on the server, so no CDUP may be sent for it.
    if (cdsimlvl > 0) {
        cdsimlvl--;
        cdlevel--;
        return 0;
    }
    if (!doftpcdup())
        return -1;
    // Lowered only after the server has moved, so the count stays true when CDUP fails.
    cdlevel--;
    return 0;
}

// Moves the server from the directory of the previous file to that of this one.
static int syncdir(const char *local, bool simulate)
{
    std::string dir = local;
    bool isd = isdir(local);
    // A file is placed by its parent directory, a directory by itself: "a/b.txt" and directory "a"
    // both give "a", and a plain "b.txt" gives the empty path.
    if (!isd) {
        size_t sl = dir.rfind('/');
        dir = sl == std::string::npos ? "" : dir.substr(0, sl);
    }
    if (dir == putpath) {
        if (isd && !simulate) {
            std::string last = srvform(dir.substr(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/') + 1));
            if (doftpcwd(last.c_str(), 0))
                doftpcdup();
            else if (!doftpxmkd(last.c_str(), 0))
                return -1;
        } else if (isd) {
            return -1;
        }
        return 0;
    }
    std::vector<std::string> oldp, newp;
    splitsegs(putpath, oldp);
    splitsegs(dir, newp);
    size_t k = 0;
    // Finds the shared beginning of both paths. From "a/b/c" to "a/d" it is 1 part long, so two
    // levels are left and d is entered.
    while (k < oldp.size() && k < newp.size() && oldp[k] == newp[k])
        k++;
    for (size_t i = k; i < oldp.size(); i++)
        if (leavedir() < 0)
            return -1;
    for (size_t i = k; i < newp.size(); i++)
        if (enterdir(newp[i], simulate) < 0)
            return -1;
    // Recorded once all moves have worked, as the starting point for the next file.
    qzstrncpy(putpath, dir.c_str(), sizeof putpath);
    return 0;
}

// An unset or out-of-range set gives an empty name, so the log calls need no test of their own.
static const char *setname(int c) { return c >= 0 && c < MAXFCSETS ? fcsinfo[c].keyword : ""; }

// Sends one file and returns -1 on failure, 0 when done, 1 when /UPDATE skipped it, 3 when the
// type filter did, 12 to 14 for a simulated send, or 9 when the first transfer step ended with
// that. The caller treats everything but -1 as success.
int putfile(int cx, const char *local, const char *asname, int force, int moving,
            const char *mvto, const char *rnto, const char *srvrn, int cnv, int usn, int filetype,
            int prm, int lcs, int rcs, int flags)
{
    sendstart = 0;
    // APPEND takes precedence over unique names, so usn has no effect on it.
    const char *cmd = cx == FP_APPEND ? "APPE" : usn ? "STOU" : "STOR";
    cnv = ftpconvmode(cnv);
    const bool simulate = flags & PF_SIMULATE;

    // The file's content decides its type, unless the command forced one.
    int cls = -1, flag = 0;
    // The scan is left out for a pipe, which has no file to look into. Then cls stays -1, the type
    // is left as it was and the filetype filter does not apply.
    if (xfermode == 0 && filepeek && !pipesend) {
        cls = isdir(local) ? 5 : scanfile(local, &flag, nscanfile);
        // Class 5 is binary and becomes type 1, or 6 when that type or tenex is in force; other
        // classes become text, type 0. A forced type stays, but cls is still used for the filter
        // and the character set.
        if (!force && cls >= 0)
            ftp_typ = cls == 5 ? (g_ftp_typ == 6 || tenex ? 6 : 1) : 0;
        // Skips when what is wanted and what was found disagree: filetype 0 with class 5 compares
        // false with true. Directories count as class 5, so a text-only send passes them over and
        // syncdir enters them when a file inside is sent.
        if (filetype >= 0 && cls >= 0 && (filetype == 1) != (cls == 5)) {
            if (simulate && tralog && tlogfmt)
                dotlog(F110, "ftp put SKIP (Type):", local, 0);
            return 3;
        }
    }
    // Unset first, so a binary file or one without a server set goes out without conversion,
    // whatever the previous file used.
    ftp_csx = ftp_csl = -1;
    if (rcs >= 0 && ftp_typ == 0) {
        // A local set given by the caller wins. Otherwise the scan decides, for example class 2 as
        // UTF-8, and an unscanned file gets fcharset. Class 5 sets none, so binary content sent as
        // text is not converted.
        if (lcs < 0) {
            switch (cls) {
            case 0: lcs = dcset7; break;
            case 1: lcs = dcset8; break;
            case 2: lcs = FC_UTF8; break;
            case 3: lcs = FC_UCS2; break;
            case 5: break;
            default: lcs = fcharset; break;
            }
        }
        if (lcs >= 0) {
            ftp_csl = lcs;
            ftp_csx = rcs;
        }
    }
    const bool xlate = ftp_csl >= 0 && ftp_csx >= 0;
    binary = ftp_typ != 0;

    if (recursive) {
        // Must come before the transfer, because the remote name is taken relative to the server's
        // current directory.
        if (syncdir(local, simulate) < 0)
            return -1;
        // syncdir has already done all that a directory needs, so empty ones get created too.
        if (isdir(local))
            return 0;
    }

    char remote[FTPNAML + 1];
    if (!asname || !*asname) {
        const char *base = std::strrchr(local, '/');
        // The whole name: its last part alone would lose a "~" that begins it.
        nzltor(local, remote, cnv, 0, FTPNAML);
        // Used when the conversion leaves nothing: the last part of the local name is sent
        // unconverted.
        if (!*remote)
            qzstrncpy(remote, base ? base + 1 : local, sizeof remote);
    } else if (xxstring) {
        // If the as-name can't be evaluated, it is used literally.
        if (ftpevalname(asname, remote, sizeof remote) < 0)
            qzstrncpy(remote, asname, sizeof remote);
    } else {
        qzstrncpy(remote, asname, sizeof remote);
    }
    char full[FTPNAML + 1];
    if (!zfnqfp(local, sizeof full, full))
        qzstrncpy(full, local, sizeof full);
    // A pipe's length can't be known beforehand, so -1 is shown as the size.
    fsize = pipesend ? -1 : zchki(local);
    ftscreen(1, 'F', pktnum, full);
    ftscreen(2, 0, 0, remote);
    ftscreen(3, 0, fsize, "");

    // Stays -1 unless /UPDATE compares the two times. Results 1 and 0 both skip the file, which
    // still counts in filcnt.
    int known = -1;
    if (flags & PF_UPDATE) {
        known = chkmodtime(local, remote, 0);
        if (known == 1 || known == 0) {
            filcnt++;
            if (tralog && tlogfmt)
                dotlog(F110, known == 1 ? "ftp put /update SKIP (Equal modtime): "
                                        : "ftp put /update SKIP (Older modtime): ", full, 0);
            ftscreen(5, 3, known == 1 ? 2 : 1, "");
            return 1;
        }
    }
    if (tralog && tlogfmt) {
        const char *what1 = (flags & PF_UPDATE) ? (binary ? "ftp put /update BINARY:" : "ftp put /update TEXT:")
                          : (flags & PF_RESTART) ? (binary ? "ftp put /recover BINARY:" : "ftp put /recover TEXT:")
                                                 : (binary ? "ftp put BINARY:" : "ftp put TEXT:");
        dotlog(F110, what1, full, 0);
        dotlog(F110, " as", remote, 0);
        if (xlate) {
            dotlog(F110, " file character set:", setname(ftp_csl), 0);
            dotlog(F110, " server character set:", setname(ftp_csx), 0);
        } else if (!binary) {
            dotlog(F110, " character sets:", "no conversion", 0);
        }
    }
    if (simulate) {
        // 12 is a plain simulated send. Under /UPDATE it is 13 when the comparison gave a result
        // and 14 when it gave none, logged as no remote file.
        int r = (flags & PF_UPDATE) ? (known >= 0 ? 13 : 14) : 12;
        ftscreen(5, 3, r, "");
        if (tralog && tlogfmt && r == 14)
            dotlog(F110, " /simulate: WOULD BE SENT:", "no remote file", 0);
        // Leaves before changetype and the transfer, and so before the source could be deleted,
        // moved or renamed.
        return r;
    }

    // The transfer.
    changetype(ftp_typ, ftp_vbm);
    // A copy, because a send filter replaces it with a command while the steps after the transfer
    // still need the local name.
    char source[FTPNAML + 1];
    qzstrncpy(source, local, sizeof source);
    if (sndfilter && *sndfilter) {
        char ev[FTPNAML + 1];
        if (xxstring) {
            std::string t = sndfilter;
            // A filter command that can't be evaluated or does not fit ends the send; a cut
            // command is not run.
            if (ftpevalname(t.c_str(), ev, sizeof ev, true) < 0 || std::strlen(ev) >= FTPNAML) {
                qzxprintf("?Sorry, send filter + filename too long, %d max.\n", FTPNAML);
                return -1;
            }
        } else {
            qzstrncpy(ev, sndfilter, sizeof ev);
        }
        qzstrncpy(source, ev, sizeof source);
        pipesend = 1;
    }
    int r = 0;
    unsigned long t0 = gmstimer();
    // Cleared here, so that a nonzero value after the transfer refers to this file.
    cancelfile = 0;
    if (!openi(source)) {
        r = -1;
    } else {
        // The two transfer steps are run through cc_execute without arguments of their own, so
        // they take their input from ftpsnd and report in ftpsndret.
        ftpsnd.cmd = cmd;
        ftpsnd.local = source;
        ftpsnd.remote = remote;
        ftpsnd.restart = (flags & PF_RESTART) ? 1 : 0;
        ftpsnd.xlate = xlate;
        ftpsnd.incs = ftp_csl;
        ftpsnd.outcs = ftp_csx;
        // Reset for this file, or a result left by the previous one could be taken for its own.
        ftpsndret = 0;
        // The second step runs only if the first neither failed nor gave 9. A 9 becomes the result
        // and is not a failure, so the permission, delete and rename steps below still follow it.
        if (cc_execute(&ftpsndjb, doftpsend, failftpsend) < 0 || ftpsndret < 0)
            r = -1;
        else if (ftpsndret != 9 && (cc_execute(&ftpsndjb, doftpsend2, failftpsend2) < 0 || ftpsndret < 0))
            r = -1;
        else if (ftpsndret == 9)
            r = 9;
        zclose(ZIFILE);
    }
    unsigned long t1 = gmstimer();
    // A clock that went backwards counts as no time rather than a huge unsigned difference; 2500
    // ticks give 2.5 seconds.
    fpxfsecs = (double)(t1 >= t0 ? t1 - t0 : 0) / 1000.0;
    filcnt++;
    // Cancellation is tested first, since r may hold any result when the user interrupts.
    if (cancelfile)
        ftscreen(5, 2, 0, "");
    else if (r > 0)
        ftscreen(5, 3, r, "");
    else if (r < 0)
        ftscreen(5, 7, 0, std::strlen(ftp_reply_str) > 4 ? ftp_reply_str + 4 : ftp_reply_str);
    else {
        ftscreen(7, 'Z', 0, "");
        ftscreen(5, 0, 0, "");
        qzstrncpy(sfspec, full, FTPNAML);
        qzstrncpy(srfspec, remote, FTPNAML);
    }
    if (tralog) {
        if (tlogfmt) {
            if (r == 0)
                dotlog(F101, " complete, size", "", ffc);
            else if (cancelfile)
                dotlog(F100, " canceled by user", "", 0);
            else if (r < 0)
                dotlog(F110, " failed:", ftp_reply_str, 0);
        } else {
            // The upload's own bits: the data connection cleared them when it ended.
            doxlog(W_FTP | W_SEND, full, fsize, binary, r < 0 ? 1 : 0, r < 0 ? ftp_reply_str : "");
        }
    }
    // Nothing below may run for a failed or canceled send, because those steps can remove the only
    // copy of the file.
    if (r < 0 || cancelfile)
        return -1;

    // After the file was sent.
    if (prm) {
        const char *p = zgperm(local);
        if (p && *p) {
            size_t n = std::strlen(p);
            // Keeps the last three digits, so "100644" is sent as "644".
            const char *m = n > 3 ? p + n - 3 : p;
            if (rdigits(m)) {
                char arg[FTPNAML + 16];
                qzmakmsg(arg, sizeof arg, "CHMOD ", m, " ", remote);
                int lc, rc;
                ftp_namecsets(&lc, &rc);
                // Only a reply of class 2 counts as done. Otherwise the file is reported as failed
                // and its source is left alone, although the data has arrived.
                bool ok = ftpcmd("SITE", arg, lc, rc, -1) == 2;
                if (tralog && tlogfmt)
                    dotlog(F110, ok ? " chmod" : " chmod failed", m, 0);
                if (!ok)
                    return -1;
            }
        }
    }
    // At most one of delete, move and rename is applied to the source, in this order of
    // preference.
    if (moving) {
        bool ok = zdelet(local) >= 0;
        if (tralog && tlogfmt)
            dotlog(F110, ok ? " deleted" : " failed to delete", local, 0);
        if (!ok)
            return -1;
    } else if (mvto && *mvto) {
        const char *base = std::strrchr(local, '/');
        // The directory part is dropped: "in/a.txt" moved to "done" becomes "done/a.txt".
        std::string dest = std::string(mvto) + "/" + (base ? base + 1 : local);
        bool ok = zrename(local, dest.c_str()) >= 0;
        if (tralog && tlogfmt)
            dotlog(F110, ok ? " moved source to" : " failed to move source to", mvto, 0);
        if (!ok)
            return -1;
    } else if (rnto && *rnto) {
        char to[FTPNAML + 1];
        if (ftpevalname(rnto, to, sizeof to) < 0)
            qzstrncpy(to, rnto, sizeof to);
        bool ok = zrename(local, to) >= 0;
        if (tralog && tlogfmt)
            dotlog(F110, ok ? " renamed source file to" : " failed to rename source file to", to, 0);
        if (!ok)
            return -1;
    }
    // Comes last because the CHMOD above addresses the file by the name it was sent under. It is
    // independent of what happened to the source.
    if (srvrn && *srvrn) {
        char to[FTPNAML + 1];
        if (!xxstring || ftpevalname(srvrn, to, sizeof to) < 0)
            qzstrncpy(to, srvrn, sizeof to);
        bool ok = ftp_rename(remote, to);
        if (tralog && tlogfmt)
            dotlog(F110, ok ? " renamed destination file to" : " failed to rename destination file to",
                   to, 0);
        if (!ok)
            return -1;
    }
    return 0;
}

// Translates a result of gnfile other than a found file: 0 ends the list, 1 goes on to the next
// name, and -1 ends the command as failed. quit makes the missing and unreadable cases fatal
// unless cmdline is set.
int ftpgnfail(int g, int quit, int sent, bool cmdline)
{
    const char *which = quit ? "Fatal" : "Warning";
    switch (g) {
    case 0: return 0;
    case -6:
        // An exhausted list is worth a message only if nothing was sent before it.
        if (!sent)
            qzxprintf("?No files selected\n");
        return 0;
    case -5: qzxprintf("?Too many files match\n"); return 0;
    case -3:
        if (quit && !cmdline) {
            qzxprintf("?Fatal: Read access denied - \"%s\"\n", filnam);
            return -1;
        }
        qzxprintf("?Warning access denied - \"%s\"\n", filnam);
        return 1;
    case -2:
        if (cmdline)
            break;
        if (quit) {
            qzxprintf("?Fatal: file not found - \"%s\"\n", filnam);
            return -1;
        }
        return 1;
    case -1: break;
    default: qzxprintf("?getnextfile() - unknown failure\n"); return 0;
    }
    qzxprintf("?%s: file not found - \"%s\"\n", which, filnam);
    return quit && !cmdline ? -1 : 1;
}

// Whatever way the command ends, its switches' settings are put back.
struct putend {
    ~putend()
    {
        // The array belongs to a_ptr, so the pointer is dropped, not freed.
        sndarray = nullptr;
        ftreset();
        dpyactive = 0;
    }
};

// With who zero, cx is a top-level command code and is mapped to an FTP one; otherwise it is an
// FTP code already. Returns 1 if the send succeeded, 0 if not, or the negative code of a parsing
// error.
int doftpput(int cx, int who)
{
    int cmd = cx;
    bool moving = false, listcmd = false, iscmd = false;
    if (!who) {
        switch (cx) {
        case XXMSE: cmd = FP_MPUT; break;
        case XXRSEN: cmd = FP_REPUT; break;
        case XXMOVE: cmd = FP_PUT; moving = true; break;
        case XXMMOVE: cmd = FP_MPUT; moving = true; break;
        case XXCSEN: cmd = FP_PUT; iscmd = true; break;
        default: cmd = FP_PUT; break;
        }
    }
    // MPUT reads a list of names; the others take one name and perhaps an as-name.
    listcmd = cmd == FP_MPUT;

    success = 0;
    forcetype = 0;
    out2screen = 0;
    // Must run before the switches change anything. The guard object declared just after it
    // restores the settings on every return from there on.
    xfer_save();
    g_skipbup = skipbup;
    putend end;
    int cnv = ftp_cnv, usn = ftp_usn, prm = ftp_prm == 2 ? alike : ftp_prm;
    int rcs = ftp_csr, lcs = ftp_csl >= 0 ? ftp_csl : fcharset, xlate = ftp_xla;
    filefile = nullptr;
    char *srv_renam = nullptr;
    makestr(&snd_rename, nullptr);
    makestr(&snd_move, nullptr);
    // Matches a server that has not been moved yet.
    putpath[0] = '\0';
    int puterror = ftp_err;
    what = 130;
    char asnambuf[FTPNAML + 1] = "";
    if (g_ftp_typ >= 0)
        ftp_typ = g_ftp_typ;
    pvtable pv;
    // REPUT, the moving commands and the command-sending one are PUT with a switch already set, so
    // the conflict checks below cover them without extra code.
    if (cmd == FP_REPUT)
        pv[FSW_RES].n = 1;
    if (moving)
        pv[FSW_DEL].n = 1;
    if (iscmd)
        pv[FSW_CMD].n = 1;

    // Static because cmarg and msfiles, which the send list reads, point into it.
    static char line[FTPLINEL];
    line[0] = '\0';
    int arrslot = -1, arrlo = -1, arrhi = -1;
    sndarray = nullptr;
    sndxin = -1;
    fielddesc sw{}, fi{}, wd{}, tx{}, cf{};
    // The alternatives are linked from last to first: a switch, then an existing file, then any
    // word, then the end of the line. The word entry catches names that match nothing, so that
    // they get a message from here.
    cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
    cmfdbi(&wd, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, &cf);
    cmfdbi(&tx, FC_TXT, "Command", "", "", 0, 0, xxstring, nullptr, &cf);
    cmfdbi(&fi, FC_IFI, "Filename, or switch", "", "", nolinks ? 2 : 0, 0, xxstring, nullptr, &wd);
    cmfdbi(&sw, FC_KEY, "Filename, or switch", "", "", nputswi, KWO_SWITCH, xxstring, putswi,
           iscmd ? &tx : &fi);
    char *s = nullptr;
    int x = 0;
    for (;;) {
        int c = xfer_nextsw(&sw, "?This switch does not take arguments");
        if (c == SW_OPERAND)
            break;
        if (c < 0)
            return c;
        pvent &e = pv[c];
        switch (c) {
        case FSW_DEL: case FSW_QUI: case FSW_USN: case FSW_NOB: case FSW_XPA: case FSW_UPD: case FSW_SIM:
            e.n = 1;
            break;
        case FSW_REC:
            e.n = 1;
            recursive = 2;
            // The file field was built before the switches were read, so a switch that affects it
            // must change it here; the same goes for ndata1 in the link cases.
            fi.ndata2 = 1;   // directories too
            break;
        case FSW_DOT: matchdot = 1; break;
        case FSW_NOD: matchdot = 0; break;
        case FSW_FOL: nolinks = 0; fi.ndata1 = 0; break;
        case FSW_NOF: nolinks = 2; fi.ndata1 = 2; break;
        case FSW_BEF: case FSW_AFT: case FSW_NAF: case FSW_NBE: {
            std::string lim;
            if ((x = seldate(lim, "File date-time")) < 0)
                return x;
            // Kept in the table for now; the limits reach the engine only when the whole command
            // has been accepted.
            makestr(&e.s, lim.c_str());
            e.n = 1;
            break;
        }
        case FSW_CMD:
            if (nopush)
                return ftpfail("?Sorry, system command access is disabled\n");
            if (sndfilter && *sndfilter)
                return ftpfail("?Sorry, no PUT /COMMAND when SEND FILTER selected\n");
            e.n = 1;
            // Array, command, recover and list-file sources exclude the array or are excluded by
            // it, by setting the other's entry to -1. The later switch therefore wins.
            pv[FSW_ARR].n = -1;
            sw.hlpmsg = "Command, or switch";
            // From here on the operand is read as text, since a command line is not a file name to
            // be looked up.
            sw.nxt = &tx;
            break;
        case FSW_RES:
            e.n = 1;
            pv[FSW_ARR].n = -1;
            break;
        case FSW_FLT:
            if (nopush)
                return ftpfail("?Sorry, system command access is disabled\n");
            // A missing value is let through, so that the test below can answer it with the
            // message about the variable.
            if ((x = cmfld("Filter program to send through", "", &s, nullptr)) < 0 && x != CM_MISSING)
                return x;
            if (!s || !std::strstr(s, "\\v"))
                return ftpfail("?Filter must contain a replacement variable for filename.\n");
            makestr(&e.s, brstrip(s));
            e.n = 1;
            break;
        case FSW_LIS:
            if ((x = ftpcommonsw(c, pv, false)) < 0)
                return x;
            pv[FSW_ARR].n = -1;
            // The names come from the file, so the operand is no longer read as a list.
            listcmd = false;
            break;
        case FSW_ARR:
            if ((x = xfer_arrayarg(&arrslot, &arrlo, &arrhi)) < 0)
                return x;
            e.n = x > 0 ? 1 : -1;
            if (x > 0)
                pv[FSW_CMD].n = pv[FSW_RES].n = pv[FSW_LIS].n = -1;
            break;
        case FSW_TYP:
            if ((x = cmkey(putyptab, 3, "", "all", xxstring)) < 0)
                return x;
            // The value itself can be -1 for "all", so n records that the switch was given and w
            // holds the choice.
            e.n = 1;
            e.w = x;
            break;
        case FSW_PRM:
            if ((x = cmkey(onoff, 2, "", "on", xxstring)) < 0)
                return x;
            e.n = x;
            break;
        default:
            if ((x = ftpcommonsw(c, pv, false)) < 0)
                return x;
            break;
        }
    }

    // What ended the switches.
    if (pv[FSW_RES].n > 0) {
        if ((sndfilter && *sndfilter) || pv[FSW_FLT].n > 0)
            return ftpfail("?Sorry, no /RECOVER or /START if SEND FILTER selected\n");
        if (sfttab[0] > 0 && !sfttab[7])
            qzxprintf("WARNING: Server says it doesn't support REST.\n");
    }
    bool wild = false, bare = false;
    if (cmresult.fcode == FC_IFI || (cmresult.fcode == FC_TXT && pv[FSW_CMD].n > 0)) {
        if (pv[FSW_LIS].n > 0)
            return ftpfail("?You may not give a PUT filespec and a /LISTFILE\n");
        qzstrncpy(line, cmresult.sresult ? cmresult.sresult : "", sizeof line);
        // For a file field a nonzero nresult means that the word was a pattern. A command text is
        // never treated as wild.
        wild = cmresult.fcode == FC_IFI && cmresult.nresult != 0;
        if (pv[FSW_ARR].n > 0) {
            // With /ARRAY the word names the file on the server.
            qzstrncpy(asnambuf, brstrip(line), sizeof asnambuf);
            line[0] = '\0';
            wild = false;
        }
        // One file named outright is sent even if it is a link; patterns, lists and recursive
        // sends keep the setting.
        if (cmresult.fcode == FC_IFI && !listcmd && !wild && !recursive)
            nolinks = 0;
    } else if (cmresult.fcode == FC_FLD) {
        if (pv[FSW_LIS].n > 0)
            return ftpfail("?You may not give a PUT filespec and a /LISTFILE\n");
        const char *w = cmresult.sresult ? cmresult.sresult : "";
        if (pv[FSW_ARR].n > 0) {
            // The word matched no local file, which is fine here, as it is the name to use on the
            // server.
            qzstrncpy(asnambuf, brstrip(const_cast<char *>(w)), sizeof asnambuf);
            bare = true;
        } else if (!listcmd) {
            if (qzrooterr)
                qzxprintf("?Off limits: %s\n", w);
            else
                qzxprintf("?%s - \"%s\"\n", iswild(w) ? "No files match" : "File not found", w);
            return CM_FAILED;
        } else {
            line[0] = '\0';   // passed over; the list may still name files
        }
    } else if (cmresult.fcode == FC_CFM) {
        // No operand at all: the source must be an array, a list file or the stored send list.
        bare = true;
    } else {
        qzxprintf("?Unexpected function code: %d\n", cmresult.fcode);
        return CM_FAILED;
    }
    if (ftp_dis >= 0)
        fdispla = ftp_dis;
    if (pv[FSW_NOB].n > 0)
        skipbup = 1;
    if (pv[FSW_TYP].n > 0)
        xfiletype = (int)pv[FSW_TYP].w;
    ftpforcetype(pv);
    if (pv[FSW_CMD].n > 0 && !*brstrip(line))
        return ftpfail("?Sorry, a command to send from is required\n");
    // Also stops a moving command given /MOVE-TO or /RENAME-TO, because it has set the delete
    // entry itself.
    if (pv[FSW_DEL].n > 0 && (pv[FSW_MOV].n > 0 || pv[FSW_REN].n > 0))
        return ftpfail("?Sorry, /DELETE conflicts with /MOVE or /RENAME\n");
    if (pv[FSW_MOV].n > 0) {
        if (!isdir(pv[FSW_MOV].s) && zmkdir((std::string(pv[FSW_MOV].s) + "/X").c_str()) < 0) {
            qzxprintf("?Can't create \"%s\"\n", pv[FSW_MOV].s);
            return CM_FAILED;
        }
        makestr(&snd_move, pv[FSW_MOV].s);
    }
    if (pv[FSW_REN].n > 0) {
        // With a constant name each file of the group would be renamed to the same one.
        if ((wild || listcmd) && !varies(pv[FSW_REN].s))
            return ftpfail("?/RENAME for file group must contain variables such as \\v(filename)\n");
        makestr(&snd_rename, pv[FSW_REN].s);
    }
    if (pv[FSW_SRN].n > 0) {
        if ((wild || listcmd) && !varies(pv[FSW_SRN].s))
            return ftpfail("?/SERVER-RENAME for file group must contain variables such as \\v(filename)\n");
        // Borrowed from pv, which lives until the end of the function and so outlasts the send
        // loop.
        srv_renam = pv[FSW_SRN].s;
    }

    const bool isarray = pv[FSW_ARR].n > 0;
    if (isarray) {
        bare = true;
        listcmd = false;
    }
    int nlist = 0;
    if (!bare && listcmd) {
        size_t used = 0;
        fspec[0] = '\0';
        // Each name goes into the list as the send list expands it: one file the field
        // found is quoted, so that a name holding pattern characters means that file.
        auto add = [&](const char *nm, bool many) -> int {
            std::string pat = many ? std::string(nm) : wildquote(nm);
            size_t n = pat.size();
            // One slot of msfiles is held back for the null pointer that ends the list.
            if (used + n + 1 > sizeof line || nlist >= MSFILES - 1)
                return -1;
            // Names are packed end to end in line: "a.txt" takes bytes 0 to 5 with its terminator,
            // and the next name starts at 6.
            std::memmove(line + used, pat.c_str(), n + 1);
            msfiles[nlist++] = line + used;
            char full[FTPNAML + 1];
            if (!zfnqfp(nm, sizeof full, full))
                qzstrncpy(full, nm, sizeof full);
            // fspec only describes the transfer, so a name that does not fit is left out of it and
            // still sent.
            if (std::strlen(fspec) + std::strlen(full) + 2 < (size_t)fspeclen) {
                qzstrncat(fspec, full, fspeclen + 1);
                qzstrncat(fspec, " ", fspeclen + 1);
            }
            used += n + 1;
            return 0;
        };
        // Copied out first, because add writes to the start of line, where this name stands.
        std::string first = line;
        if (!first.empty() && add(first.c_str(), wild) < 0)
            return ftpfail("?MPUT list too long\n");
        fielddesc f2{}, w2{}, c2{};
        cmfdbi(&c2, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
        cmfdbi(&w2, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, &c2);
        cmfdbi(&f2, FC_IFI, "Names of files to send, separated by spaces", "", "", nolinks ? 2 : 0,
               recursive ? 1 : 0, xxstring, nullptr, &w2);
        for (;;) {
            if ((x = cmfdb(&f2)) < 0)
                return x;
            if (cmresult.fcode == FC_CFM)
                break;
            // A word that matches no file is passed over; only a list that ends up empty is an
            // error.
            if (cmresult.fcode != FC_IFI)
                continue;
            std::string nm = cmresult.sresult ? cmresult.sresult : "";
            if (add(nm.c_str(), cmresult.nresult != 0) < 0)
                return ftpfail("?MPUT list too long\n");
        }
        msfiles[nlist] = nullptr;
        if (nlist == 0)
            return ftpfail("?No files match MPUT list\n");
    } else if (!bare && pv[FSW_CMD].n <= 0) {
        const char *help = wild ? "\nOptional as-name template containing replacement variables like \\v(filename)"
                                : "Optional name to send it with";
        if ((x = cmtxt(help, "", &s, xxstring)) < 0)
            return x;
        qzstrncpy(asnambuf, brstrip(s ? s : const_cast<char *>("")), sizeof asnambuf);
    } else if (pv[FSW_CMD].n > 0 && cmresult.fcode != FC_TXT) {
        if ((x = cmcfm()) < 0)
            return x;
    }
    // Checked after the operands have been read, so a missing connection does not leave part of
    // the command unread.
    if (!ftpisconnected())
        return ftpfail("?No FTP control connection\n");
    // A name given in the operand position wins over the switch.
    if (pv[FSW_ASN].n > 0 && !*asnambuf)
        qzstrncpy(asnambuf, pv[FSW_ASN].s, sizeof asnambuf);

    // Means that more than one file may come, so an as-name has to vary.
    bool group = wild || listcmd;
    if (isarray) {
        if ((x = xfer_arrayrange(arrslot, &arrlo, &arrhi)) < 0)
            return x;
        sndarray = a_ptr[arrslot];
        sndxin = arrslot;
        sndxlo = arrlo;
        sndxhi = arrhi;
        if (!*asnambuf)
            qzstrncpy(asnambuf, sndxnam, sizeof asnambuf);
        nfils = sndsrc = 1;
        pipesend = 0;
    } else if (pv[FSW_LIS].n > 0) {
        if (!zopeni(ZMFILE, pv[FSW_LIS].s)) {
            qzxprintf("?Failure to open %s\n", pv[FSW_LIS].s);
            return CM_FAILED;
        }
        // Static because filefile keeps pointing at it, while the string in pv goes away with the
        // function.
        static char lfname[FTPNAML + 1];
        qzstrncpy(lfname, pv[FSW_LIS].s, sizeof lfname);
        filefile = lfname;
        group = true;
    } else if (bare) {
        if (!filehead)
            return ftpfail("?Filename required but not given\n");
    }
    addlist = 0;
    filenext = nullptr;
    if (isarray) {
        // the array is the one source
    } else if (bare && pv[FSW_LIS].n <= 0) {
        // Uses the stored send list, starting from its head.
        nfils = sndsrc = filesinlist;
        addlist = 1;
        filenext = filehead;
        pipesend = 0;
        group = true;
    } else if (listcmd) {
        cmlist = msfiles;
        nfils = sndsrc = nlist;
        pipesend = 0;
    } else if (pv[FSW_LIS].n > 0) {
        cmarg = line;
        line[0] = '\0';
        nfils = sndsrc = 1;
    } else {
        qzstrncpy(line, brstrip(line), sizeof line);
        cmarg = line;
        // One name or pattern, expanded by the send list like a list of one.
        static char *one[2];
        // Static for the same reason as line: cmlist holds a pointer into it while the list is
        // expanded.
        static std::string onefile;
        // A found file is quoted, so "a[1].txt" means that file and not a pattern. Patterns and
        // commands must stay as typed.
        onefile = wild || pv[FSW_CMD].n > 0 ? std::string(line) : wildquote(line);
        one[0] = onefile.data();
        one[1] = nullptr;
        cmlist = one;
        nfils = sndsrc = 1;
        if (pv[FSW_CMD].n > 0) {
            pipesend = 1;
        } else {
            if (!wild && zchki(line) < 0) {
                qzxprintf("?Read access denied - \"%s\"\n", line);
                return CM_FAILED;
            }
            if (!zfnqfp(line, fspeclen, fspec))
                qzstrncpy(fspec, line, fspeclen + 1);
        }
    }
    if (pipesend && pv[FSW_LIS].n > 0)
        return ftpfail("?Invalid switch combination\n");
    // Otherwise the files would be sent to one name on the server, each over the last.
    if (group && *asnambuf && !varies(asnambuf))
        return ftpfail("?As-name for file group must contain variables such as \\v(filename)\n");
    if (pv[FSW_QUI].n > 0) {
        fdispla = 0;
    } else {
        displa = 1;
        if (ftp_deb)
            fdispla = 4;
    }
    int flags = 0;
    if (pv[FSW_DEL].n > 0)
        moving = true;
    if (pv[FSW_AFT].n > 0) qzstrncpy(sndafter, pv[FSW_AFT].s, DATELIMSIZ);
    if (pv[FSW_BEF].n > 0) qzstrncpy(sndbefore, pv[FSW_BEF].s, DATELIMSIZ);
    if (pv[FSW_NAF].n > 0) qzstrncpy(sndnafter, pv[FSW_NAF].s, DATELIMSIZ);
    if (pv[FSW_NBE].n > 0) qzstrncpy(sndnbefore, pv[FSW_NBE].s, DATELIMSIZ);
    if (pv[FSW_EXC].n > 0) {
        char *list[NSNDEXCEPT] = {};
        // makelist fills temporary strings, which are copied and then released. Slots beyond the
        // end of the list are null, which clears what an earlier command left there.
        makelist(pv[FSW_EXC].s, list, NSNDEXCEPT);
        for (int i = 0; i < NSNDEXCEPT; i++) {
            makestr(&sndexcept[i], list[i]);
            makestr(&list[i], nullptr);
        }
    }
    if (pv[FSW_SMA].n > 0) sndsmaller = pv[FSW_SMA].w;
    if (pv[FSW_LAR].n > 0) sndlarger = pv[FSW_LAR].w;
    // Zero is a valid choice here, so the test is for not negative; /ERROR-ACTION and /PERMISSIONS
    // are tested the same way.
    if (pv[FSW_NAM].n >= 0) cnv = pv[FSW_NAM].n;
    if (pv[FSW_USN].n > 0) usn = 1;
    if (pv[FSW_ERR].n >= 0) puterror = pv[FSW_ERR].n;
    if (pv[FSW_UPD].n > 0) {
        // With unique names the server picks the name, so there is no known remote file to compare
        // with, nor one whose permissions could be set.
        if (usn)
            return ftpfail("?Conflicting switches: /UPDATE /UNIQUE\n");
        ftp_dates |= 2;
        flags |= PF_UPDATE;
    }
    if (pv[FSW_SIM].n > 0)
        flags |= PF_SIMULATE;
    if (pv[FSW_PRM].n >= 0) {
        if (usn)
            return ftpfail("?Conflicting switches: /PERMISSIONS /UNIQUE\n");
        prm = pv[FSW_PRM].n;
    }
    ftpcsets(pv, &lcs, &rcs, &xlate);
    // putfile converts only when the server set is not negative, so -1 turns conversion off for
    // the whole command.
    if (!xlate)
        lcs = rcs = -1;
    // Names go between the command's sets, as its files do.
    ftpkeep namel(ftp_ncl, lcs), namer(ftp_ncr, rcs);
    if (pv[FSW_RES].n > 0) {
        // Resuming needs the size of the partial file on the server.
        if (!sizeok)
            return ftpfail("?PUT /RESTART can't be used because SIZE disabled.\n");
        if (usn || (flags & PF_UPDATE)) {
            qzxprintf("?Conflicting switches: /RECOVER %s\n",
                      usn && (flags & PF_UPDATE) ? "/UNIQUE /UPDATE" : usn ? "/UNIQUE" : "/UPDATE");
            return CM_FAILED;
        }
        // Conversion to or from Unicode changes the number of bytes, so the length on the server
        // does not give a position in the local file.
        if (xlate && (lcs == FC_UCS2 || lcs == FC_UTF8 || rcs == FC_UCS2 || rcs == FC_UTF8))
            return ftpfail("?/RECOVER can not be used with Unicode translation\n");
        flags = PF_RESTART;
    }
    if (pv[FSW_FLT].n > 0)
        makestr(&sndfilter, pv[FSW_FLT].s);
    if ((sndfilter && *sndfilter) || pipesend)
        flags = 0;

    // The send loop.
    tfc = 0;
    filcnt = 0;
    pktnum = 0;
    spackets = 0;
    // Starts level with the empty putpath; the climb after the loop depends on this count.
    cdlevel = cdsimlvl = 0;
    cancelgroup = 0;
    unsigned long t0 = gmstimer();
    int outcome = 0, sent = 0;
    int putcx = group && cmd == FP_PUT ? FP_MPUT : cmd;
    while (!cancelgroup) {
        cancelfile = 0;
        what = 130;   // each file's send clears its bits; the walk goes by the command's
        int g = gnfile();
        // A zero from gnfile may be a plain end or an error, and gnferror tells which.
        if (g == 0 && gnferror)
            g = gnferror;
        if (g > 0) {
            char as[FTPLINEL];
            as[0] = '\0';
            // Evaluated anew for each file, as its variables can depend on the current one.
            if (*asnambuf && ftpevalname(asnambuf, as, sizeof as) < 0)
                qzstrncpy(as, asnambuf, sizeof as);
            int r = putfile(putcx, filnam, as, forcetype, moving, snd_move, snd_rename, srv_renam,
                            cnv, usn, xfiletype, prm, lcs, rcs, flags);
            // Skipped and simulated files count here too. One success makes the outcome 1, and
            // later failures leave it so unless puterror is set.
            if (r > -1) {
                sent++;
                outcome = 1;
            } else {
                ftp_fai++;
                if (puterror) {
                    qzxprintf("?Fatal upload error: %s\n", filnam);
                    outcome = 0;
                    break;
                }
            }
            continue;
        }
        int k = ftpgnfail(g, puterror, sent, false);
        if (k > 0)
            continue;
        if (k < 0)
            outcome = 0;
        break;
    }
    // Takes the server back to the directory it started in. A failed CDUP does not lower cdlevel,
    // so without the break this would not end.
    while (cdlevel > 0)
        if (leavedir() < 0)
            break;
    // A canceled group always fails, but a single canceled file does so only when no other was
    // sent.
    if (outcome && (cancelgroup || (cancelfile && !sent)))
        outcome = 0;
    success = outcome;
    ftpendstats(t0, outcome, 130);
    return outcome;
}
