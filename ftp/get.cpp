// FTP GET, MGET, REGET and DELETE: the receiving half of the FTP file commands. One
// handler parses the switches and names, checks them against each other, then walks the
// selected server files, receiving each into a file, a pipe or the screen, or deleting it.
#include "ftp/ftp.h"
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

// While this is set, doftpget writes each selected name here instead of receiving the file. It may
// be stdout, which ftpclosenml leaves open.
FILE *fp_nml = nullptr;
char *ftp_nml = nullptr;
// Counts the files that failed. doftpget adds to it but does not zero it at the start of a
// command.
int ftp_fai = 0;
// Nonzero when the type came from a switch or from the command line. getfile then leaves ftp_typ
// alone instead of choosing it by the name of each file. It is cleared at the start of each
// command.
int forcetype = 0;


constexpr int H = KW_HIDDEN, A = KW_ARG, AB = KW_HIDDEN | KW_ABBREV;
// Several spellings may share one code, as /ascii and /text share FSW_TXT, so the parser below
// handles the code only once. The empty entry ends the table and is not counted.
static const kwentry getswi[] = {
    {"/after", FSW_AFT, H | A},          {"/as", FSW_ASN, AB | A},
    {"/as-name", FSW_ASN, A},            {"/ascii", FSW_TXT, H},
    {"/before", FSW_BEF, A},             {"/binary", FSW_BIN, 0},
    {"/collision", FSW_COL, A},          {"/command", FSW_CMD, KW_SYSTEM},
    {"/dates-differ", FSW_DIF, H},       {"/delete", FSW_DEL, 0},
    {"/error-action", FSW_ERR, A},       {"/except", FSW_EXC, A},
    {"/filenames", FSW_NAM, A},          {"/filter", FSW_FLT, A | KW_SYSTEM},
    {"/image", FSW_BIN, H},              {"/larger-than", FSW_LAR, A},
    {"/listfile", FSW_LIS, A},           {"/local-character-set", FSW_LCS, A},
    {"/match", FSW_MAT, A},              {"/ml", FSW_MLS, AB},
    {"/mls", FSW_MLS, AB},               {"/mlsd", FSW_MLS, 0},
    {"/mlst", FSW_MLS, H},               {"/move-to", FSW_MOV, A},
    {"/namelist", FSW_NML, A},           {"/nlst", FSW_NLS, 0},
    {"/nobackupfiles", FSW_NOB, 0},      {"/nodotfiles", FSW_NOD, 0},
    {"/not-after", FSW_NAF, H | A},      {"/not-before", FSW_NBE, H | A},
    {"/permissions", FSW_PRM, H},        {"/quiet", FSW_QUI, 0},
    {"/recover", FSW_RES, 0},            {"/recursive", FSW_REC, 0},
    {"/rename-to", FSW_REN, A},          {"/restart", FSW_RES, H},
    {"/server-character-set", FSW_RCS, A}, {"/server-rename-to", FSW_SRN, A},
    {"/smaller-than", FSW_SMA, A},       {"/subdirectories", FSW_REC, H},
    {"/tenex", FSW_TEN, 0},              {"/text", FSW_TXT, 0},
    {"/to-screen", FSW_SCR, 0},          {"/transparent", FSW_XPA, 0},
    {"/update", FSW_UPD, H},             {"", 0, 0}};
// Must equal the number of entries before the empty one, since doftpget hands it to the parser as
// the table's length. A switch added above needs it raised by one.
static const int ngetswi = 45;

static const kwentry delswi[] = {
    {"/error-action", FSW_ERR, A}, {"/except", FSW_EXC, A},     {"/filenames", FSW_NAM, A},
    {"/larger-than", FSW_LAR, A},  {"/nobackupfiles", FSW_NOB, 0}, {"/nodotfiles", FSW_NOD, 0},
    {"/quiet", FSW_QUI, 0},        {"/recursive", FSW_REC, 0},  {"/smaller-than", FSW_SMA, A},
    {"/subdirectories", FSW_REC, H}, {"", 0, 0}};
static const int ndelswi = 10;

// FTP and top-level values of the commands handled here.
enum { FG_GET = 8, FG_DEL = 10, FG_MGET = 12, FG_REGET = 19 };

static constexpr int MGETMAX = 999;     // names or patterns of one command
static constexpr int FTPNAML = 4096;    // a file name, local or remote
static constexpr int FTPLINEL = 32772;  // the command's work line

// Only the value 2 is worked out here; any other setting is returned unchanged. Two like systems
// give 0, no conversion; a UNIX or Windows server gives -1, and other servers give 1.
int ftpconvmode(int cnv)
{
    if (cnv != 2)
        return cnv;
    if (alike)
        return 0;
    return servertype == SYS_UNIX || servertype == SYS_WIN32 ? -1 : 1;
}

// Expands the variables of a template into out, by zzshell when the result is to be a command line
// and by zzstring otherwise. A null xxstring means quoting is off, and the template is then copied
// literally. On -1 the contents of out are not to be used; callers fall back to the template or
// skip the step.
int ftpevalname(const char *tmpl, char *out, int len, bool shell)
{
    if (!xxstring) {
        qzstrncpy(out, tmpl, len);
        return 0;
    }
    char *p = out;
    int room = len;
    *out = '\0';
    return (shell ? zzshell(tmpl, &p, &room) : zzstring(tmpl, &p, &room)) < 0 ? -1 : 0;
}

// t0 is a gmstimer reading in milliseconds taken before the work. The figures are stored only when
// ok is nonzero, so a failed command leaves those of the one before in place; the display is
// closed either way.
void ftpendstats(unsigned long t0, int ok, int last)
{
    if (ok) {
        unsigned long t1 = gmstimer();
        // A clock reading below t0 is taken as a wrap at the end of the day. With t0 at 86399000
        // and t1 at 1000, the sum gives 2000 ms, so 2 seconds.
        double secs = (double)(t1 >= t0 ? t1 - t0 : t1 + 86400000UL - t0) / 1000.0;
        // A transfer too quick to measure counts as one millisecond, which keeps the division for
        // tfcps from dividing by zero.
        if (secs == 0.0)
            secs = 0.001;
        fptsecs = secs;
        tsecs = (int)secs;
        tfcps = (int)((double)tfc / secs);
        lastxfer = last;
        xferstat = ok;
    }
    if (dpyactive)
        ftscreen(ok ? 8 : 15, 0, 0, "");
}

// One name of the selection is refused: reported to the display and the log.
static void refuse(const char *name, const char *why, const char *log)
{
    ftscreen(1, 'F', 0, name);
    ftscreen(5, 4, 0, why);
    if (tralog && tlogfmt)
        dotlog(F110, log, name, 0);
}

// Gives the size of a server file, or -1 when it is not known. A size already in havesize is used
// without asking the server, which is why doftpget sets havesize to -1 before it starts.
static int64_t remsize(const char *name)
{
    if (havesize >= 0)
        return havesize;
    if (!sizeok)
        return -1;
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    if (ftpcmd("SIZE", name, lcs, rcs, 0) != 2) {
        // These codes mean the server does not know the command, so it is not asked again. Other
        // failures concern this one file and leave sizeok as it is.
        if (ftpcode == 500 || ftpcode == 502)
            sizeok = 0;
        return -1;
    }
    // The number follows a three-digit code and a space, so a reply shorter than five characters
    // holds none. "213 1048576" is read from offset 4 and gives 1048576.
    if (std::strlen(ftp_reply_str) < 5)
        return -1;
    char *e = nullptr;
    long long v = std::strtoll(ftp_reply_str + 4, &e, 10);
    // If strtoll used no characters there was no number, which must not pass for a size of zero.
    return e == ftp_reply_str + 4 ? -1 : (int64_t)v;
}

// Settles what happens when the local name is taken, and may change local in place. It returns -1
// when no name could be had and 0 otherwise. append tells getfile what was done: 2 asks for an
// exclusive open, 3 says an empty file now holds the name. It is left alone when nothing had to be
// done.
int ftpcollide(char *local, int len, int colact, int *append)
{
    char *nn = nullptr;
    struct stat st {};
    // A name the system cannot take (too long, under a file) collides with nothing: the
    // open says why, and a group goes on to its next file.
    if (lstat(local, &st) != 0 && errno != ENOENT)
        return 0;
    if (stat(local, &st) == 0 && !S_ISREG(st.st_mode))
        return 0;   // a device or a pipe is written to as it is, and a directory refused
    if (colact == 2) {
        // Backed up now and again when the file is opened, should another copy make
        // the name meanwhile; never onto a backup name another took.
        if (zbackup(local, &nn) < 0)
            return -1;
        *append = 2;
        return 0;
    }
    // The name, or a new one when it is taken, made now in one step that fails when
    // another copy took it.
    if (zmkfree(local, &nn) < 0)
        return lstat(local, &st) != 0 && errno == ENOENT ? 0 : -1;   // no such directory: as above
    // The caller must go on with this buffer, because the name actually made may differ from the
    // one passed in.
    qzstrncpy(local, nn, len);
    *append = 3;
    return 0;
}

// Receives one file and returns 0 when done, a positive value when recovery was skipped, and a
// negative one on failure, with -4 for a timeout. A non-null pipename sends the data to that
// command instead of to local. append selects the open mode: 1 appends, 2 creates exclusively, 0
// and 3 write from the start.
int getfile(const char *remote, const char *local, int recover, int append, const char *pipename,
            int xlate, int lcs, int rcs)
{
    // Automatic type switching by the remote name.
    if (xfermode == 0 && patterns && get_auto && !forcetype) {
        // The server's row of name patterns; this system's lists (the user's) for a
        // UNIX server and for one of no known type.
        bool ownrow = servertype == SYS_UNIX || servertype == SYS_UNK;
        // A match of 0 means text and 1 means binary, or type 6 when tenex is set. Any other
        // result falls back to g_ftp_typ if that was set, and otherwise keeps the current type.
        int m = matchname(remote, ownrow ? 1 : 0, servertype);
        if (m == 0)
            ftp_typ = 0;
        else if (m == 1)
            ftp_typ = tenex ? 6 : 1;
        else if (g_ftp_typ >= 0)
            ftp_typ = g_ftp_typ;
    }
    changetype(ftp_typ, ftp_vbm);
    binary = ftp_typ != 0;
    // Both are cleared for each file, so that a binary file after a text one is not translated
    // with the sets of its predecessor. They are set again only for text with translation on and
    // both sets known.
    ftp_csx = ftp_csl = -1;
    if (ftp_typ == 0 && xlate && rcs >= 0) {
        if (lcs < 0)
            lcs = fcharset;
        if (lcs >= 0) {
            ftp_csx = rcs;
            ftp_csl = lcs;
        }
    }
    bool xl = ftp_csx >= 0 && ftp_csl >= 0;
    if ((!local || !*local) && !pipename)
        local = remote;
    // The name "-" stands for the screen. The file display below is then left out, so that it does
    // not mix with the text received.
    out2screen = local && std::strcmp(local, "-") == 0;
    char asname[FTPNAML + 1];
    if (pipename)
        qzstrncpy(asname, pipename, sizeof asname);
    else if (!zfnqfp(local, sizeof asname, asname))
        qzstrncpy(asname, local, sizeof asname);
    if (!out2screen) {
        ftscreen(1, 'F', pktnum, remote);
        ftscreen(2, 0, 0, asname);
        ftscreen(3, 0, fsize, "");
    }
    if (tralog && tlogfmt) {
        dotlog(F110, binary ? "ftp get BINARY:" : "ftp get TEXT:", remote, 0);
        dotlog(F110, " as", asname, 0);
    }
    qzstrncpy(filnam, pipename ? remote : local, FTPNAML);
    // Cleared before the request, so that the test after it sees only a timeout of this transfer.
    ftp_timed_out = 0;
    unsigned long t0 = gmstimer();
    // Mode "wbx" fails if the file exists, which catches another copy that made the name after
    // ftpcollide backed the old file up.
    int r = recvrequest("RETR", pipename ? "" : local, remote,
                        append == 1 ? "ab" : append == 2 ? "wbx" : "wb", 0, recover,
                        pipename, xl, ftp_csl, ftp_csx);
    unsigned long t1 = gmstimer();
    // Only a file still empty is removed. If part of the data arrived it is kept, so a later
    // recovery has something to continue from.
    if (r != 0 && append == 3 && !pipename && zchki(local) == 0)
        zdelet(local);   // the empty file made for the name, never written
    fpxfsecs = (double)(t1 >= t0 ? t1 - t0 : 0) / 1000.0;
    // The timeout replaces whatever negative code the request gave, so that doftpget can tell it
    // from other failures.
    if (r < 0 && ftp_timed_out)
        r = -4;
    if (cancelfile) {
        ftscreen(5, 2, 0, "");
    } else if (r < 0) {
        // The reason comes from where the failure arose: the system's error for -4 and -2, a fixed
        // text for -3, and otherwise the server's reply without its code and space. EIO stands in
        // when errno is zero, since strerror would then report success.
        const char *why = "";
        if (r == -4 || r == -2)
            why = std::strerror(errno ? errno : EIO);
        else if (r == -3)
            why = "Failure to make data connection";
        else if (std::strlen(ftp_reply_str) > 4)
            why = ftp_reply_str + 4;
        ftscreen(5, r == -1 ? 2 : 7, 0, why);
    } else if (r == 0) {
        ftscreen(7, 'Z', 0, "");
        ftscreen(5, 0, 0, "");
        qzstrncpy(rrfspec, remote, FTPNAML);
        qzstrncpy(rfspec, asname, FTPNAML);
    } else {
        ftscreen(5, 3, 0, remote);
    }
    // Done only after a complete transfer into a real file, and only with the control connection
    // still up. A pipe or the screen has no file to date.
    if (ftp_dates && !pipename && !out2screen && r == 0 && ftpisconnected())
        (void)chkmodtime(local, remote, 1);
    // A skipped recovery counts as a file too, since its result is positive.
    if (r >= 0)
        filcnt++;
    if (tralog) {
        if (tlogfmt) {
            if (r == 0)
                dotlog(F101, " complete, size", "", ffc);
            else if (cancelfile)
                dotlog(F100, " canceled by user", "", 0);
            else if (r == -4)
                dotlog(F100, " timed out", "", 0);
            else if (r < 0)
                dotlog(F110, " failed:", ftp_reply_str, 0);
            else
                dotlog(F100, " recovery skipped", "", 0);
        } else {
            // The download's own bits: the data connection cleared them when it ended.
            doxlog(W_FTP | W_RECV, asname, fsize, binary, r == 0 ? 0 : 1, r < 0 ? ftp_reply_str : "");
        }
    }
    return r;
}


// Both pointers are cleared, so a repeated call finds nothing to close. doftpget calls it at its
// start and the ftpcmdend destructor calls it again at the end.
void ftpclosenml()
{
    if (fp_nml && fp_nml != stdout)
        fclose(fp_nml);
    fp_nml = nullptr;
    makestr(&ftp_nml, nullptr);
}

// Whatever way a command ends after its start, this puts back what it changed.
struct ftpcmdend {
    // The value of pipesend before the command, which may set it for /command.
    int savepipe;
    bool canceled = false;
    explicit ftpcmdend(int p) : savepipe(p) {}
    // Runs on every return from doftpget after the object is built, including syntax errors
    // halfway through the switches. This is why those returns need no clean-up of their own.
    ~ftpcmdend()
    {
        pipesend = savepipe;
        ftpclosenml();
        if (cancelgroup)
            mlsreset();
        ftreset();
        dpyactive = 0;
    }
    // A copy would run the restoring steps a second time, so copying is ruled out.
    ftpcmdend(const ftpcmdend &) = delete;
    ftpcmdend &operator=(const ftpcmdend &) = delete;
};


// The path rules of one listed name: the local name, whether it has a path, whether to skip it.
static bool pathsep_in(const char *s)
{
    for (; *s; s++)
        if (ispathsep((unsigned char)*s))
            return true;
    return false;
}
// Counts the separators, so "a/b/c" gives 2. doftpget compares the counts of two names to see
// whether one lies deeper than the other.
static int nseps(const char *s)
{
    int n = 0;
    for (; *s; s++)
        n += ispathsep((unsigned char)*s) ? 1 : 0;
    return n;
}
// True for a name that is absolute or has ".." as a whole component. "a/../b" and "x/.." qualify;
// "a..b" and "..x" do not, because the dots must have a slash or an end of the string on both
// sides.
bool nameescapes(const char *s)
{
    if (*s == '/')
        return true;
    for (const char *p = s; (p = std::strstr(p, "..")) != nullptr; p += 2)
        if ((p == s || p[-1] == '/') && (p[2] == '\0' || p[2] == '/'))
            return true;
    return false;
}

// Returns a pointer into s, not a new string. "a/b" gives "b", but a name ending in a separator,
// such as "a/b/", is returned whole so that the result is not empty.
static const char *lastpart(const char *s)
{
    const char *p = s;
    for (const char *q = s; *q; q++)
        if (ispathsep((unsigned char)*q))
            p = q + 1;
    return *p ? p : s;
}

// Handles the switches shared by receiving and sending; get only chooses the wording of the
// prompts. It returns 1 when the switch was taken, 0 when it is not one of these, and a negative
// parser code on an error, which the caller passes on.
int ftpcommonsw(int c, pvtable &pv, bool get)
{
    pvent &e = pv[c];
    char *s = nullptr;
    int x = 0;
    switch (c) {
    case FSW_BIN: case FSW_TXT: case FSW_TEN:
        // The type switches exclude each other and the last one given wins: after "/binary /text"
        // only FSW_TXT is set.
        pv[FSW_BIN].n = pv[FSW_TXT].n = pv[FSW_TEN].n = -1;
        e.n = 1;
        return 1;
    case FSW_EXC:
        return (x = swtext(e, "Pattern", xxstring, true, "?Pattern required", true)) < 0 ? x : 1;
    case FSW_LAR: case FSW_SMA: {
        int64_t w = 0;
        if ((x = cmnumw("Size in bytes", "0", 10, &w, xxstring)) < 0)
            return x;
        e.w = w;
        e.n = 1;
        return 1;
    }
    case FSW_ASN:
        x = swtext(e, get ? "Name to store it under" : "Name to send under", nullptr, true,
                   "?name required");
        return x < 0 ? x : 1;
    case FSW_NAM:
        if ((x = cmkey(ftpfntab, nftpfn, "", "automatic", xxstring)) < 0)
            return x;
        e.n = x;
        return 1;
    case FSW_MOV:
        x = swtext(e, get ? "Device and/or directory for incoming file after reception"
                          : "device and/or directory for source file after sending",
                   xxstring, true, "?Destination required");
        return x < 0 ? x : 1;
    case FSW_REN:
        x = swtext(e, get ? "New name for incoming file after reception"
                          : "new name for source file after sending",
                   nullptr, true, "?New name required");
        return x < 0 ? x : 1;
    case FSW_SRN:
        x = swtext(e, get ? "New name for source file on server after reception"
                          : "new name for destination file after sending",
                   nullptr, true, "?New name required");
        return x < 0 ? x : 1;
    case FSW_LIS: {
        int wild = 0;
        x = cmifi("Name of file containing list of filenames", "", &s, &wild, xxstring);
        if (x == CM_MISSING)
            return ftpfail("?Filename required\n");
        if (x < 0)
            return x;
        if (wild)
            return ftpfail("?Wildcards not allowed\n");
        makestr(&e.s, s);
        e.n = 1;
        return 1;
    }
    case FSW_ERR:
        if ((x = cmkey(qorp, nqorp, "", "", xxstring)) < 0)
            return x;
        e.n = x;
        return 1;
    // The stored number may be 0 for a valid set, so ftpcsets tests for zero or more, not for more
    // than zero.
    case FSW_LCS: case FSW_RCS:
        // A missing set name is an invalid command, not a missing field.
        x = cmkey(fcstab, nfilc, "", "", xxstring);
        if (x == CM_MISSING)
            return CM_INVALID;
        if (x < 0)
            return x;
        e.n = x;
        return 1;
    default: return 0;
    }
}

// Printing through "%s" keeps a percent sign in the message literal. The returned code lets a
// caller report and leave in one statement.
int ftpfail(const char *msg)
{
    qzxprintf("%s", msg);
    success = 0;
    return CM_FAILED;
}

// The caller passes in the current settings, and only what a switch gave is replaced. Naming
// either set turns translation on; /transparent is looked at last, so it wins over both.
void ftpcsets(pvtable &pv, int *lcs, int *rcs, int *xlate)
{
    if (pv[FSW_LCS].n >= 0) {
        *lcs = pv[FSW_LCS].n;
        *xlate = 1;
    }
    if (pv[FSW_RCS].n >= 0) {
        *rcs = pv[FSW_RCS].n;
        *xlate = 1;
    }
    if (pv[FSW_XPA].n > 0)
        *xlate = 0;
}

void ftpforcetype(pvtable &pv)
{
    // Type 1 is binary, 0 is text and 6 is tenex. An explicit switch goes before the mode given on
    // the command line.
    if (pv[FSW_BIN].n > 0 || pv[FSW_TXT].n > 0 || pv[FSW_TEN].n > 0) {
        forcetype = 1;
        ftp_typ = pv[FSW_BIN].n > 0 ? 1 : pv[FSW_TXT].n > 0 ? 0 : 6;
    } else if (ftp_cmdlin && xfermode == 1) {
        // Opened from the command line with -a or -b: that mode holds.
        ftp_typ = g_ftp_typ = binary;
        forcetype = 1;
    }
}

// With who zero, cx is a top-level command and is mapped to an FTP one; otherwise it already is
// the FTP value. A parse or usage error returns a negative code, and a finished run returns the
// same 0 or 1 that it puts in success.
int doftpget(int cx, int who)
{
    int cmd = cx;
    bool retrieve = false;
    if (!who) {
        switch (cx) {
        case XXGET: cmd = FG_GET; break;
        case XXREGET: cmd = FG_REGET; break;
        case XXRETR: cmd = FG_GET; retrieve = true; break;
        case XXMGET: cmd = FG_MGET; break;
        default: return CM_INVALID;
        }
    }
    const bool deleting = cmd == FG_DEL;
    // These two take a list of names or patterns and ask the server to expand them. The others
    // take one name, used as typed, and perhaps a local name.
    const bool listcmd = cmd == FG_MGET || deleting;

    success = 0;
    forcetype = 0;
    out2screen = 0;
    mgetmethod = mgetforced = 0;
    xfer_save();
    if (ftp_dis >= 0)
        fdispla = ftp_dis;
    int cnv = ftpconvmode(ftp_cnv);
    int rcs = ftp_csr, lcs = ftp_csl >= 0 ? ftp_csl : fcharset, xlate = ftp_xla;
    int geterror = ftp_err;
    char asnambuf[FTPNAML + 1] = "";
    // Must be built before pipesend is cleared on the next line, since it saves the value to
    // restore.
    ftpcmdend end(pipesend);
    pipesend = 0;
    // Facts left over from an earlier listing are dropped; otherwise remsize would answer with the
    // size of some other file.
    havetype = 0;
    havesize = -1;
    makestr(&havemdtm, nullptr);
    if (g_ftp_typ >= 0)
        ftp_typ = g_ftp_typ;
    pvtable pv;
    zclose(ZMFILE);
    int colact = ftp_fnc < 0 ? fncact : ftp_fnc;
    ftpclosenml();
    // Two commands are only a GET with a switch preset: REGET recovers, and RETR deletes the
    // source afterwards.
    if (cmd == FG_REGET)
        pv[FSW_RES].n = 1;
    if (retrieve)
        pv[FSW_DEL].n = 1;

    // Switches, then the names.
    static char workline[FTPLINEL];
    // The buffer is static, so the name from the previous command would still be there. Later
    // tests take an empty workline to mean that no name was given.
    workline[0] = '\0';
    std::vector<std::string> names;
    fielddesc sw{}, nm{}, cf{};
    const kwentry *swi = deleting ? delswi : getswi;
    int nswi = deleting ? ndelswi : ngetswi;
    // The fields are linked from last to first, so that one parse accepts a switch, a file name or
    // the end of the command. Each must exist before the one that points to it.
    cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
    cmfdbi(&nm, FC_FLD, "Remote filename", "", "", 0, 0, xxstring, nullptr, &cf);
    cmfdbi(&sw, FC_KEY, "Remote filename;\n or switch", "", "", nswi, KWO_SWITCH, xxstring, swi, &nm);
    char *s = nullptr;
    int x = 0;
    bool confirmed = false;
    for (;;) {
        int c = xfer_nextsw(&sw, "?This switch does not take arguments");
        if (c == SW_OPERAND)
            break;
        if (c < 0)
            return c;
        pvent &e = pv[c];
        switch (c) {
        case FSW_DEL: case FSW_SCR: case FSW_QUI: case FSW_REC: case FSW_RES: case FSW_NOB:
        case FSW_NOD: case FSW_XPA: case FSW_UPD:
            e.n = 1;
            break;
        case FSW_NLS: case FSW_MLS:
            // As with the types, the later of the two listing methods replaces the earlier one.
            pv[FSW_NLS].n = pv[FSW_MLS].n = -1;
            e.n = 1;
            break;
        case FSW_DIF:
            e.n = 1;
            // /dates-differ and collision action 7 are the same request. Each sets the other, so
            // the checks below work whichever was typed.
            pv[FSW_COL].n = 7;
            break;
        // These are in the table only so that they get this message instead of being reported as
        // unknown.
        case FSW_BEF: case FSW_AFT: case FSW_NAF: case FSW_NBE: case FSW_PRM:
            qzxprintf("?Sorry, \"%s\" works only with [M]PUT\n", atmbuf);
            return CM_FAILED;
        case FSW_CMD:
            if (nopush)
                return ftpfail("?Sorry, system command access is disabled\n");
            if (rcvfilter && *rcvfilter)
                return ftpfail("?Sorry, no GET /COMMAND when RECEIVE FILTER selected\n");
            e.n = 1;
            sw.hlpmsg = "Command, or switch";
            break;
        case FSW_FLT:
            if (nopush)
                return ftpfail("?Sorry, system command access is disabled\n");
            // No evaluation function is passed, so variables in the filter stay as typed. They are
            // expanded later, once for each file, by ftpevalname.
            if ((x = cmfld("Filter program to send through", "", &s, nullptr)) < 0 && x != CM_MISSING)
                return x;
            if (!s)
                s = const_cast<char *>("");
            s = brstrip(s);
            // An empty filter is accepted only when /to-screen came before it, and it then leaves
            // the switch unset. Without the screen, a filter must contain a variable.
            if (pv[FSW_SCR].n > 0 && !*s) {
                makestr(&e.s, nullptr);
                e.n = -1;
                break;
            }
            if (pv[FSW_SCR].n <= 0 && !std::strstr(s, "\\v"))
                return ftpfail("?Filter must contain a replacement variable for filename.\n");
            makestr(&e.s, s);
            e.n = 1;
            break;
        case FSW_COL:
            if ((x = cmkey(ftpcolxtab, nftpcolx, "", "", xxstring)) < 0)
                return x;
            e.n = x;
            if (x == 7)
                pv[FSW_DIF].n = 1;
            break;
        case FSW_NML:
            if ((x = cmofi("Local filename", "-", &s, xxstring)) < 0)
                return x;
            makestr(&e.s, s);
            e.n = 1;
            break;
        case FSW_MAT:
            if ((x = cmfld("Pattern", "*", &s, xxstring)) < 0)
                return x;
            makestr(&e.s, s);
            e.n = 1;
            break;
        default:
            if ((x = ftpcommonsw(c, pv, true)) < 0)
                return x;
            break;
        }
    }
    if (cmresult.fcode == FC_CFM) {
        confirmed = true;
    } else if (cmresult.fcode == FC_FLD) {
        if (!listcmd) {
            qzstrncpy(workline, brstrip(cmresult.sresult), sizeof workline);
            // The second name is optional, so a missing field is not an error here. Any other
            // negative code is.
            if ((x = cmfld("Name to store it under", "", &s, xxstring)) < 0 && x != CM_MISSING)
                return x;
            if (x >= 0 && s)
                qzstrncpy(asnambuf, brstrip(s), sizeof asnambuf);
            if ((x = cmcfm()) < 0)
                return x;
        } else {
            names.emplace_back(brstrip(cmresult.sresult));
            fielddesc more{}, cf2{};
            cmfdbi(&cf2, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
            cmfdbi(&more, FC_FLD, "Remote filename", "", "", 0, 0, xxstring, nullptr, &cf2);
            for (;;) {
                if ((x = cmfdb(&more)) < 0)
                    return x;
                if (cmresult.fcode == FC_CFM)
                    break;
                names.emplace_back(brstrip(cmresult.sresult));
                // The test follows the addition, so 999 names pass and the 1000th is refused.
                // Names read from a list file are not limited by it.
                if ((int)names.size() > MGETMAX)
                    return ftpfail("?Too many items in MGET list\n");
            }
        }
        confirmed = true;
    } else {
        qzxprintf("?Unexpected function code: %d\n", cmresult.fcode);
        return CM_FAILED;
    }
    (void)confirmed;

    // The switches checked against each other.
    if (pv[FSW_REC].n > 0)
        recursive = 2;
    // Has to come before the /recover check further down, which reads ftp_typ.
    ftpforcetype(pv);
    // A local name typed after the remote one takes precedence over /as-name.
    if (pv[FSW_ASN].n > 0 && !*asnambuf)
        qzstrncpy(asnambuf, pv[FSW_ASN].s, sizeof asnambuf);
    char pipecmd[FTPNAML + 1] = "";
    // With /command the as-name is not a file but the command that is to receive the data, so it
    // cannot be empty.
    if (pv[FSW_CMD].n > 0) {
        qzstrncpy(pipecmd, brstrip(asnambuf), sizeof pipecmd);
        if (!*pipecmd)
            return ftpfail("?Sorry, a command to write to is required\n");
        pipesend = 1;
    }
    if (pv[FSW_MOV].n > 0) {
        if (!isdir(pv[FSW_MOV].s)) {
            // The added last part stands for a file name, as zmkdir is also given a full file name
            // in the loop below. Here it makes the destination directory itself get created.
            std::string d = std::string(pv[FSW_MOV].s) + "/X";
            if (zmkdir(d.c_str()) < 0) {
                qzxprintf("?Can't create \"%s\"\n", pv[FSW_MOV].s);
                return CM_FAILED;
            }
        }
        makestr(&rcv_move, pv[FSW_MOV].s);
    }
    if (pv[FSW_REN].n > 0) {
        // A fixed new name would give every file of the group the same name, so a variable is
        // required.
        if (cmd == FG_MGET && !varies(pv[FSW_REN].s))
            return ftpfail("?/RENAME for file group must contain variables such as \\v(filename)\n");
        makestr(&rcv_rename, pv[FSW_REN].s);
    }
    if (!listcmd && !*workline && pv[FSW_LIS].n <= 0)
        return ftpfail("?Filename required but not given\n");
    // A delete without a name would list, and so delete, the whole server directory.
    if (deleting && pv[FSW_LIS].n <= 0 &&
        (names.empty() ||
         std::any_of(names.begin(), names.end(), [](const std::string &n) { return n.empty(); })))
        return ftpfail("?Filename required but not given\n");
    if ((*workline || !names.empty()) && pv[FSW_LIS].n > 0)
        return ftpfail("?You can't give both /LISTFILE and a remote filename\n");
    if (!ftpisconnected())
        return ftpfail("?No FTP control connection\n");
    if (pv[FSW_COL].n >= 0)
        colact = pv[FSW_COL].n;
    // Collision action 3 appends, so a fixed name is then allowed: the files of the group collect
    // in one. With any other action they would compete for that name.
    if (cmd == FG_MGET && *asnambuf && colact != 3 && !varies(asnambuf))
        return ftpfail("?As-name for MGET must contain variables such as \\v(filename)\n");
    if (pv[FSW_QUI].n > 0 || pv[FSW_NML].n > 0) {
        fdispla = 0;
    } else {
        displa = 1;
        if (deleting || ftp_deb)
            fdispla = 4;
    }
    if (pv[FSW_EXC].n > 0) {
        char *list[NRCVEXCEPT] = {};
        makelist(pv[FSW_EXC].s, list, NRCVEXCEPT);
        // The whole array is overwritten, unused places with null, so no pattern of an earlier
        // command stays behind. The selection loop relies on this, as it stops at the first null.
        for (int i = 0; i < NRCVEXCEPT; i++) {
            makestr(&rcvexcept[i], list[i]);
            makestr(&list[i], nullptr);
        }
    }
    // A limit of -1 means none was given; 0 is a valid size and could not serve for that.
    int64_t smaller = pv[FSW_SMA].n > 0 ? pv[FSW_SMA].w : -1;
    int64_t larger = pv[FSW_LAR].n > 0 ? pv[FSW_LAR].w : -1;
    if (pv[FSW_NAM].n >= 0)
        cnv = ftpconvmode(pv[FSW_NAM].n);
    if (pv[FSW_ERR].n >= 0)
        geterror = pv[FSW_ERR].n;
    if (pv[FSW_NLS].n > 0 || pv[FSW_MLS].n > 0) {
        mgetmethod = pv[FSW_NLS].n > 0 ? '/' : '0';
        mgetforced = 1;
    }
    ftpcsets(pv, &lcs, &rcs, &xlate);
    // Names go between the command's sets, as its files do.
    ftpkeep namel(ftp_ncl, xlate ? lcs : -1), namer(ftp_ncr, xlate ? rcs : -1);
    bool recover = pv[FSW_RES].n > 0;
    // Recovery continues from a byte position, and that is the same on both sides only when the
    // data is not converted on the way.
    if (recover && ftp_typ == 0)
        return ftpfail("?Sorry, GET /RECOVER requires binary mode\n");
    if (pv[FSW_FLT].n > 0 && pv[FSW_CMD].n > 0)
        return ftpfail("?Switch conflict: /FILTER and /COMMAND\n");
    if (pv[FSW_FLT].n > 0)
        makestr(&rcvfilter, pv[FSW_FLT].s);
    // Computed after /filter has been stored, so it covers a filter from this command as well as
    // one set earlier.
    bool filtering = (rcvfilter && *rcvfilter) || pv[FSW_CMD].n > 0;
    if (filtering && recover)
        return ftpfail("?Switch conflict: /FILTER or /COMMAND and /RECOVER\n");
    // Date checking compares against a local file, and with a filter or command there is none.
    if (filtering && (pv[FSW_UPD].n > 0 || colact == 6 || colact == 7))
        return ftpfail("?Switch conflict: /FILTER or /COMMAND and Date Checking\n");
    tfc = 0;
    filcnt = 0;
    pktnum = 0;
    rpackets = 0;
    if (pv[FSW_LIS].n > 0) {
        // The list is read here, before the change to the download directory below, so a relative
        // list file name is taken from the directory the user was in. The name list is opened
        // after that change.
        if (zopeni(ZMFILE, pv[FSW_LIS].s) <= 0) {
            qzxprintf("?Failure to open listfile - \"%s\"\n", pv[FSW_LIS].s);
            return CM_FAILED;
        }
        char ln[FTPNAML + 1];
        while (zsinl(ZMFILE, ln, FTPNAML) >= 0)
            if (*ln)
                names.emplace_back(ln);
        zclose(ZMFILE);
        if (names.empty()) {
            qzxprintf("?Empty listfile - \"%s\"\n", pv[FSW_LIS].s);
            return CM_FAILED;
        }
    }
    const bool fromlist = pv[FSW_LIS].n > 0;

    // Before the loop.
    unsigned long t0 = gmstimer();
    // Mode 1 is for updating and mode 2 for differing dates; 0 means dates are not compared. If
    // both were asked for, mode 2 is used.
    int datemode = 0;
    if (pv[FSW_DIF].n > 0 || colact == 7)
        datemode = 2;
    else if (pv[FSW_UPD].n > 0 || (colact == 6 && !deleting))
        datemode = 1;
    if (datemode)
        ftp_dates |= 2;
    what = deleting ? 192 : 132;
    cancelgroup = 0;
    // The opposite of the condition in getfile for choosing by name. The type is set once here
    // when it is the same for all files; otherwise getfile sets it each time.
    if (xfermode == 1 || !patterns || !get_auto || forcetype)
        changetype(ftp_typ, 0);
    binary = ftp_typ != 0;
    // The old directory is saved before moving. f_tmpdir shows that a move was already made, so
    // savdir is not overwritten with the download directory.
    if (dldir && *dldir && !f_tmpdir) {
        char *here = zgtdir();
        qzstrncpy(savdir, here ? here : "", 256);
        if (zchdir(dldir))
            f_tmpdir = 1;
    }
    if (pv[FSW_NML].n > 0) {
        makestr(&ftp_nml, pv[FSW_NML].s);
        if (std::strcmp(ftp_nml, "-") == 0) {
            fp_nml = stdout;
        } else if (!(fp_nml = fopen(ftp_nml, "w"))) {
            qzxprintf("?%s: %s\n", ftp_nml, std::strerror(errno));
            return CM_FAILED;
        }
    }
    const char *pattern = pv[FSW_MAT].n > 0 ? pv[FSW_MAT].s : "";

    // selected counts the files that reached the action, and outcome becomes 1 with the first one
    // that succeeds. Refused names change neither.
    int good = 0, selected = 0, outcome = 0, anygood = 0;
    size_t elem = 0;
    bool newq = true, elemhad = false, single_done = false, endfailed = false, timedout = false;
    bool listrefused = false;
    while (!cancelgroup) {
        // Cancelling one file must not carry over to the next; cancelgroup is what ends the loop.
        cancelfile = 0;
        char remote[FTPNAML + 1];
        std::string user;   // the user's element the name came from
        if (!listcmd) {
            if (single_done)
                break;
            single_done = true;
            qzstrncpy(remote, workline, sizeof remote);
            user = workline;
        } else {
            if (elem >= names.size() && !names.empty())
                break;   // the last element was taken by name
            const char *nm0 = names.empty() ? "" : names[elem].c_str();
            // The first call for an element starts a new listing and later calls read on in it.
            // With no names at all, one empty element is used, which asks for the server's current
            // directory.
            const char *f = remote_files(newq ? 1 : 0, nm0, pattern);
            newq = false;
            bool byname = false;
            // Nothing came back for this element. A positive answer from lsrefusal means its name
            // is tried as it stands; a negative one is remembered and makes the command fail at
            // the end, though other elements are still processed.
            if ((!f || !*f) && !elemhad) {
                int k = lsrefusal(nm0, pattern);
                byname = k > 0;
                listrefused = listrefused || k < 0;
                if (byname)
                    f = nm0;
            }
            if (!f || !*f) {
                // A missing entry from a list file is reported and passed over, even when errors
                // are meant to stop the command.
                if (!elemhad && fromlist) {
                    ftscreen(1, 'F', 0, nm0);
                    ftscreen(5, 7, 0, "File not found");
                    if (tralog && tlogfmt)
                        dotlog(F110, "ftp get file not found:", nm0, 0);
                }
                if (names.empty() || elem + 1 >= names.size())
                    break;
                if (!elemhad && !fromlist && geterror) {
                    outcome = 0;
                    endfailed = true;
                    break;
                }
                elem++;
                newq = true;
                elemhad = false;
                continue;
            }
            elemhad = true;
            qzstrncpy(remote, f, sizeof remote);
            user = nm0;
            if (byname) {   // no listing to read further: the next element follows
                elem++;
                newq = true;
                elemhad = false;
            }
            if (servertype == SYS_UNIX && !std::strchr(remote, '/')) {
                const char *sl = std::strrchr(user.c_str(), '/');
                if (sl) {
                    std::string withdir = user.substr(0, (size_t)(sl - user.c_str()) + 1) + remote;
                    qzstrncpy(remote, withdir.c_str(), sizeof remote);
                }
            }
        }

        // The local name and the path rules.
        char local[FTPNAML + 1] = "";
        bool haspath = false;
        if (!listcmd) {
            qzstrncpy(local, recursive ? remote : lastpart(remote), sizeof local);
            haspath = recursive && pathsep_in(remote);
        } else {
            if (havetype > 1)
                continue;
            if (!*asnambuf && !recursive && pathsep_in(remote)) {
                const char *ud = user.c_str();
                const char *ls = nullptr;
                for (const char *q = ud; *q; q++)
                    if (ispathsep((unsigned char)*q))
                        ls = q;
                size_t dl = ls ? (size_t)(ls - ud) + 1 : 0;
                if (dl && std::strncmp(remote, ud, dl) == 0)
                    qzstrncpy(local, remote + dl, sizeof local);
            }
            haspath = recursive ? pathsep_in(remote) : nseps(remote) > nseps(user.c_str());
            if (haspath && !recursive)
                continue;
        }
        const char *last = lastpart(remote);
        // A name the server listed never takes the received file out of this tree.
        if (listcmd && !deleting && nameescapes(remote) && !nameescapes(user.c_str())) {
            // Names are exempt when the user's own element was absolute or contained "..", since
            // such a path was then asked for.
            refuse(remote, "Refused: Name", " refused: name");
            continue;
        }

        // Selection.
        if (pv[FSW_NOD].n > 0 && *last == '.')
            continue;
        bool refused = false;
        for (int i = 0; i < NRCVEXCEPT && rcvexcept[i]; i++)
            if (*rcvexcept[i] && qzmatch(rcvexcept[i], last, servertype == SYS_UNIX, 1)) {
                refuse(remote, "Refused: Exception List", " refused: exception list");
                refused = true;
                break;
            }
        if (refused)
            continue;
        // Matches numbered backups such as "a.txt.~12~".
        if (pv[FSW_NOB].n > 0 && qzmatch("*.~[0-9]*~", last, 0, 1))
            continue;
        int xl = xlate, l1 = lcs, r1 = rcs;
        // The negative sets keep getfile from turning translation on, as it requires a server set
        // of zero or more.
        if (!xlate)
            l1 = r1 = -2;
        qzstrncpy(filnam, remote, FTPNAML);
        if (!*local) {
            if (*asnambuf && !listcmd)
                qzstrncpy(local, asnambuf, sizeof local);
            else if (!*asnambuf)
                qzstrncpy(local, recursive ? remote : last, sizeof local);
        }
        bool tofile = !filtering && pv[FSW_SCR].n <= 0;
        // With quoting off the as-name is taken as it stands.
        if (tofile && *asnambuf && (listcmd || pv[FSW_CMD].n <= 0)) {
            char ev[FTPNAML + 1];
            // If the expansion fails, local keeps what it had.
            if (ftpevalname(asnambuf, ev, sizeof ev) == 0)
                qzstrncpy(local, ev, sizeof local);
        }
        if (colact == 4 && !deleting && *local && zchki(local) >= 0) {
            refuse(remote, "Refused: Name", " refused: name");
            continue;
        }
        if (datemode && !deleting && *local && zchki(local) >= 0) {
            int t = chkmodtime(local, remote, 0);
            // Result 1 from the comparison refuses the file in both modes, and result 2 only when
            // updating. Any other result lets it through.
            if ((datemode == 1 && (t == 1 || t == 2)) || (datemode == 2 && t == 1)) {
                refuse(remote, "Refused: Date", " refused: date");
                continue;
            }
        }
        // The size is asked for here only when a limit needs it. If still unknown, it is fetched
        // just before the transfer, for the display.
        fsize = -1;
        if (!deleting && (smaller >= 0 || larger >= 0)) {
            int64_t z = remsize(remote);
            fsize = z;
            // Both limits are exclusive: with 100 given, /smaller-than takes 99 but refuses 100,
            // and /larger-than takes 101 but refuses 100. A file of unknown size is not refused.
            if (z >= 0 && ((smaller >= 0 && z >= smaller) || (larger >= 0 && z <= larger))) {
                refuse(remote, "Refused: Size", " refused: size");
                continue;
            }
        }

        // Action.
        if (fp_nml) {
            fprintf(fp_nml, "%s\n", remote);
            continue;
        }
        if (recursive && haspath && !filtering) {
            // local still includes the file name here. When errors are not fatal the loop goes on,
            // and the transfer itself then shows whether the file can be written.
            if (zmkdir(local) < 0 && geterror) {
                ftscreen(9, 0, 0, "Directory creation failure");
                outcome = 0;
                endfailed = true;
                break;
            }
        }
        selected++;
        int r = 0;
        if (deleting) {
            bool show = fdispla && !ftp_vbm && !quiet;
            if (show)
                qzxprintf(" %s...", visible(remote).c_str());
            int lcs2, rcs2;
            ftp_namecsets(&lcs2, &rcs2);
            // A reply of class 2 means the server completed the request.
            if (ftpcmd("DELE", remote, lcs2, rcs2, -1) == 2) {
                if (show)
                    qzxprintf("OK\n");
                if (tralog && tlogfmt)
                    dotlog(F110, "ftp mdelete", remote, 0);
                r = 0;
            } else {
                if (fdispla && !quiet)
                    qzxprintf("Failed\n");
                if (tralog && tlogfmt)
                    dotlog(F110, "ftp mdelete failed:", remote, 0);
                r = -1;
            }
        } else {
            char pipe[FTPNAML + 1] = "";
            int append = 0;
            if (fsize < 0)
                fsize = remsize(remote);
            if (filtering) {
                const char *tmpl = pv[FSW_CMD].n > 0 ? pipecmd : rcvfilter;
                // If the expansion fails the command is used as typed.
                if (ftpevalname(tmpl, pipe, sizeof pipe, true) < 0)
                    qzstrncpy(pipe, tmpl, sizeof pipe);
                if (pv[FSW_SCR].n > 0)
                    qzstrncpy(local, "-", sizeof local);
            } else {
                if (pv[FSW_SCR].n > 0)
                    qzstrncpy(local, "-", sizeof local);
                if (!*local) {
                    if (cnv)
                        nzrtol(remote, local, cnv, 0, FTPNAML);
                    else
                        qzstrncpy(local, remote, sizeof local);
                }
                // Recovery needs the existing file to continue from, so it must not be renamed or
                // backed up first.
                if (std::strcmp(local, "-") != 0 && !recover && (colact == 0 || colact == 2)) {
                    if (ftpcollide(local, sizeof local, colact, &append) < 0) {
                        ftscreen(9, 0, 0, "Backup/Rename failed");
                        outcome = 0;
                        endfailed = true;
                        break;
                    }
                } else if (std::strcmp(local, "-") != 0 && !recover && zchki(local) >= 0 && colact == 3) {
                    append = 1;
                }
            }
            r = getfile(remote, pv[FSW_CMD].n > 0 && pv[FSW_SCR].n <= 0 ? "" : local, recover, append,
                        *pipe ? pipe : nullptr, xl, l1, r1);
        }

        // After each file.
        if (r >= 0) {
            good++;
            outcome = 1;
            anygood = 1;
            // A canceled file may be incomplete. Leaving here keeps the server's copy from being
            // deleted or renamed.
            if (cancelfile)
                continue;
            if (pv[FSW_DEL].n > 0 && !deleting) {
                int lcs2, rcs2;
                ftp_namecsets(&lcs2, &rcs2);
                // The result of the delete replaces that of the transfer, so a file received but
                // not deleted is handled as a failure below.
                r = ftpcmd("DELE", remote, lcs2, rcs2, -1) == 2 ? 0 : -1;
                if (tralog && tlogfmt)
                    dotlog(F110, r == 0 ? " deleted" : " failed to delete", remote, 0);
            }
            // A new name takes precedence over a new directory: with both switches only the rename
            // is done. Neither applies to a pipe or the screen.
            if (tofile && !deleting && pv[FSW_REN].n > 0) {
                char to[FTPNAML + 1];
                if (ftpevalname(pv[FSW_REN].s, to, sizeof to) == 0 && *to) {
                    int z = zrename(local, to);
                    if (tralog && tlogfmt)
                        dotlog(F110, z < 0 ? " failed to rename to" : " renamed to", to, 0);
                }
            } else if (tofile && !deleting && pv[FSW_MOV].n > 0) {
                char to[FTPNAML + 1];
                if (ftpevalname(pv[FSW_MOV].s, to, sizeof to) == 0 && *to) {
                    std::string dest = std::string(to) + "/" + lastpart(local);
                    int z = zrename(local, dest.c_str());
                    if (tralog && tlogfmt)
                        dotlog(F110, z < 0 ? " failed to move to" : " moved to", to, 0);
                }
            }
            if (!deleting && pv[FSW_SRN].n > 0) {
                char to[FTPNAML + 1];
                if (ftpevalname(pv[FSW_SRN].s, to, sizeof to) < 0)
                    qzstrncpy(to, pv[FSW_SRN].s, sizeof to);
                int ok = ftp_rename(remote, to);
                if (tralog && tlogfmt)
                    dotlog(F110, ok ? " renamed source file to" : " failed to rename source file to",
                           to, 0);
                // Ends the whole command, whatever the error action says.
                if (!ok) {
                    success = 0;
                    return -1;
                }
            }
        }
        if (r < 0 && !cancelfile) {
            ftp_fai++;
            if (r == -4) {
                ftscreen(9, 0, 0, "GET timed out");
                outcome = 0;
                // Remembered for the end, so that files received after a timeout do not turn the
                // command into a success.
                timedout = true;
            }
            if (geterror) {
                ftscreen(9, 0, 0, "Fatal download error");
                outcome = 0;
                endfailed = true;
                break;
            }
        }
    }
    (void)good;
    // With nothing selected the command succeeds. If one of three files fails and errors are not
    // fatal, outcome is still 1 from the others and the result is 1; if all three fail it is 0. A
    // fatal error, a timeout or a refused listing gives 0 regardless of what was received.
    int ok;
    if (endfailed || timedout || listrefused)
        ok = 0;
    else if (selected == 0)
        ok = 1;
    else if (outcome && (cancelgroup || (cancelfile && !anygood)))
        ok = 0;
    else
        ok = outcome;
    success = ok;
    ftpendstats(t0, ok, 132);
    return ok;
}
