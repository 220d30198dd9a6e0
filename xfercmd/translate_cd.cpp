// TRANSLATE, which converts local text files between file character sets through the
// translating streams, and the directory-changing commands CD, CDUP, BACK and KCD.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charset/charsets.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"

// Converts text files from one character set to another and changes the working directory, each on
// behalf of a parsed command. For conversion, doxlate parses the whole command, works out whether
// one or several files are involved, and calls xlate once per file. The input and output channels
// are shared globals, so conversions run strictly one after another. For directory changes, docd
// turns the command into a target path and hands it to cdstep, except for BACK, which changes
// directory itself. Results are left in the globals success and cwdf as well as being returned.
int cdactive = 0;
char *prevdir = nullptr;
int cwdf = 0;
char *qzcdpath = nullptr;

// Written by the signal handler and read by the conversion loops, hence volatile and sig_atomic_t.
static volatile sig_atomic_t tr_int = 0;
static void trtrap(int) { tr_int = 1; }
static int trstop()
{
    qzchkjump();
    return tr_int;
}

// ---------------------------------------------------------------- TRANSLATE

// The output-file sink of a conversion: the channel-3 buffer, written out as it fills.
static int xlputc(char c) { return zmchout(c & 0xff); }

// Keyword of a file set, for the announcement.
static const char *fcskw(int cs)
{
    // An index outside the table yields an empty name instead of reading past fcsinfo.
    return (cs >= 0 && cs < MAXFCSETS) ? fcsinfo[cs].keyword : "";
}

// Closes both channels; the output's close is where buffered write errors show.
static int xlclose()
{
    (void)zclose(ZIFILE);
    return zclose(ZOFILE);
}

// Converts one file and returns 1 on completion, 0 on failure or interruption, with the same value
// in success. The input is opened first, so an unreadable source never causes the output to be
// created.
int xlate(const char *fin, const char *fout, int csin, int csout)
{
    ffc = 0;
    if (!zopeni(ZIFILE, fin)) {
        success = 0;
        return 0;
    }
    if (!zopeno(ZOFILE, fout, nullptr, nullptr)) {
        qzxprintf("?Can't open output file %s\n", fout);
        (void)zclose(ZIFILE);
        success = 0;
        return 0;
    }
    // The old handler is kept so it can be put back once the channels are dealt with; the flag is
    // cleared so an earlier interrupt can't stop this file.
    qzhandler old = qzsignal(SIGINT, trtrap);
    tr_int = 0;
    if (!quiet)
        qzxprintf(" %s (%s) => %s (%s)\n", fin, fcskw(csin), fout, fcskw(csout));
    initxlate(csin, csout);
    int rc = 1, werr = 0;
    bool rerr = false;   // the input failed before its end: what was written is not all
    int inerr = 0;       // the system's reason for that
    // A fast result of 0 means xconvert did not take the job and a byte loop below must do it. A
    // positive value means finished, -2 interrupted, -1 a write error, and any other negative
    // value a read error.
    int fast = xlatype ? xconvert(csin, csout, trstop) : 0;
    if (fast == -2) {
        qzxprintf("^C...\n");
        rc = 0;
    } else if (fast == -1) {
        werr = 1;
    } else if (fast < 0) {
        rerr = true;
        inerr = errno;
    } else if (fast != 0) {
        // done
    } else if (xlatype) {
        for (;;) {
            qzchkjump();
            if (tr_int) {
                qzxprintf("^C...\n");
                rc = 0;
                break;
            }
            int c = xgnbyte(FC_UCS2, csin, nullptr);
            // Only -1 is an ordinary end of input; any lower value is a read failure. errno is
            // saved at once because the closes that follow may change it.
            if (c < 0) {
                rerr = c != -1;
                inerr = errno;
                break;
            }
            if (xpnbyte(c, TC_UCS2, csout, xlputc) < 0) {
                werr = 1;
                break;
            }
        }
    } else {
        for (;;) {
            qzchkjump();
            if (tr_int) {
                qzxprintf("^C...\n");
                rc = 0;
                break;
            }
            int c = sndarray ? agnbyte() : zminchar();
            if (c < 0) {
                rerr = c != -1;
                inerr = errno;
                break;
            }
            if (zmchout(c) < 0) {
                werr = 1;
                break;
            }
        }
    }
    // Runs for interrupted and failed reads too. After a write error the close is put off until
    // the message is out; werr 2 means the close itself failed, so it isn't repeated below.
    if (!werr && xlclose() < 0)
        werr = 2;
    (void)qzsignal(SIGINT, old);
    tr_int = 0;
    if (rerr && !werr) {
        // EIO stands in when the failed read left no errno, so the message still gives a reason.
        qzxprintf("?File input error: %s\n", qz_errstr_of(inerr ? inerr : EIO));
        success = 0;
        return 0;
    }
    if (werr) {
        qzxprintf("?File output error: %s\n", qz_errstr());
        if (werr == 1)
            (void)xlclose();
        success = 0;
        return 0;
    }
    success = rc;
    return rc;
}

// Negative parser results go straight back to the caller; no file is opened until the command is
// confirmed.
int doxlate()
{
    char *s = nullptr;
    int wild = 0;
    int x = cmifi("File(s) to translate", "", &s, &wild, xxstring);
    if (x < 0) {
        if (x == CM_MISSING) {
            qzxprintf("?Name of an existing file\n");
            return CM_FAILED;
        }
        return x;
    }
    // Copied because s is reused for the output name below.
    std::string infile = s;
    int csin = cmkey(fcstab, nfilc, "from character-set", "", xxstring);
    if (csin < 0)
        return csin;
    const char *dflt = rlookup(fcstab, nfilc, fcharset);
    int csout = cmkey(fcstab, nfilc, "to character-set", dflt ? dflt : "", xxstring);
    if (csout < 0)
        return csout;
    x = cmofi("output file", "/dev/tty", &s, xxstring);
    if (x < 0)
        return x;
    std::string outfile = s ? s : "";
    // Refusing an empty name here also keeps dir.back() valid further down.
    if (outfile.empty())
        return CM_INVALID;
    if ((x = cmcfm()) < 0)
        return x;

    int outdir = isdir(outfile.c_str());
    int nfiles = wild ? nzxpand(infile.c_str(), ZX_FILONLY) : 1;
    if (!outdir && !(wild && nfiles > 1)) {
        xlate(infile.c_str(), outfile.c_str(), csin, csout);
        return success;
    }
    // Several inputs may share one output only if it is a device: /dev/null passes, out.txt is
    // refused, since each xlate call opens the output anew.
    if (!outdir && outfile != "/dev/tty" && outfile.compare(0, 5, "/dev/") != 0) {
        qzxprintf("?A single file please\n");
        success = 0;
        return CM_FAILED;
    }
    std::vector<std::string> names;
    if (!wild) {
        names.push_back(infile);
    } else {
        if (nfiles < 1) {
            qzxprintf("?Wildcard expansion error\n");
            success = 0;
            return CM_FAILED;
        }
        sh_sort(mtchs, nullptr, nfiles, 0, 0, filecase);
        for (int i = 0; i < nfiles; i++)
            names.emplace_back(mtchs[i]);
    }
    std::string dir = outfile;
    if (outdir && dir.back() != '/')
        dir += '/';
    for (const std::string &n : names) {
        // With output directory /tmp, input a.txt goes to /tmp/a.txt.
        std::string out = outdir ? dir + n : outfile;
        // The first failure or interrupt ends the batch; files already converted stay as they are.
        if (!xlate(n.c_str(), out.c_str(), csin, csout)) {
            success = 0;
            return success;
        }
    }
    success = 1;
    return success;
}

// ---------------------------------------------------------------- CD and friends

const kwentry kcdtab[] = {
    {"download", 65, 0}, {"exedir", 84, 0},   {"home", 16, 0},    {"inidir", 83, 0},
    {"lockdir", 150, 0}, {"startup", 53, 0}, {"textdir", 180, 0}, {"tmpdir", 81, 0},
    {"", 0, 0}};
// Leaves out the empty entry that closes the table.
const int nkcd = 8;

// The change itself: remembers where it came from, reports a refusal.
static int cdstep(const char *target)
{
    // Must be read before zchdir, after which it would give the new directory; prevdir is replaced
    // only if the change succeeds.
    std::string here = zgtdir() ? zgtdir() : "";
    if (zchdir(target)) {
        cwdf = 1;
        makestr(&prevdir, here.c_str());
    } else {
        cwdf = 0;
        if (qzrooterr)
            qzxprintf("?Off limits: \"%s\"\n", target);
        else
            qzxperror(target);
    }
    if (!srvcdmsg)
        return cwdf;
    // False only while serving a client with iqsdcf off.
    int configured = !(inserver && !iqsdcf);
    if (cwdf && configured) {
        // Shows the first usable message file among at most eight, a null ending the list early,
        // and then returns without printing the directory name.
        for (int i = 0; i < 8 && cdmsgfile[i]; i++) {
            if (!*cdmsgfile[i] || isdir(cdmsgfile[i]) || zchki(cdmsgfile[i]) < 0)
                continue;
            dotype(cdmsgfile[i], xaskmore, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0);
            return cwdf;
        }
    }
    if (!server && configured && !quiet && cmdlvl == 0) {
        const char *d = zgtdir();
        qzxprintf("%s\n", d ? d : "");
    }
    return cwdf;
}

int docd(int cx)
{
    int x;
    char *s = nullptr;
    std::string target;
    switch (cx) {
    case XXCDUP:
    case XXLCDU:
        if ((x = cmcfm()) < 0)
            return x;
        target = "..";
        break;
    case XXBACK: {
        if ((x = cmcfm()) < 0)
            return x;
        if (!prevdir || !*prevdir) {
            cwdf = 0;
            success = 0;
            return 0;
        }
        std::string here = zgtdir() ? zgtdir() : "";
        std::string there = prevdir;
        if (zchdir(there.c_str())) {
            // Swapping the two lets BACK toggle: after moving from /a to /b, one BACK returns to
            // /a and the next goes to /b.
            makestr(&prevdir, here.c_str());
            cwdf = 1;
        } else {
            cwdf = 0;
            qzxperror(there.c_str());
        }
        success = cwdf;
        return cwdf;
    }
    case XXQCD: {
        x = cmkey(kcdtab, nkcd, "Symbolic directory name", "home", xxstring);
        if (x < 0)
            return x;
        const char *name = rlookup(kcdtab, nkcd, x);
        if (!name) {
            qzxprintf("?Lookup error\n");
            return CM_FAILED;
        }
        std::string nm = name;
        if ((x = cmcfm()) < 0)
            return x;
        // The chosen keyword becomes a variable reference, so home gives \v(home), which zzstring
        // expands into the path.
        std::string ref = "\\v(" + nm + ")";
        std::vector<char> buf(QZ_MAXPATH + 1);
        char *p = buf.data();
        int room = (int)buf.size();
        // The test looks at buf, not p, because zzstring is given p's address and can move it. An
        // empty expansion counts as undefined.
        if (zzstring(ref.c_str(), &p, &room) < 0 || !buf[0]) {
            qzxprintf("?%s - not defined\n", ref.c_str());
            success = 0;
            return CM_FAILED;
        }
        target = buf.data();
        break;
    }
    default: {
        cdactive = 1;
        // A nonempty qzcdpath takes precedence over the CDPATH environment variable.
        const char *path = (qzcdpath && *qzcdpath) ? qzcdpath : getenv("CDPATH");
        const char *home = zhome();
        x = cmdirp("Carriage return for home directory,\nor name of directory on this computer",
                   home ? home : "", &s, path, xxstring);
        if (x < 0)
            return x;
        target = s ? s : "";
        if ((x = cmcfm()) < 0)
            return x;
        break;
    }
    }
    cdstep(target.c_str());
    success = cwdf;
    return cwdf;
}
