// File and directory fields: input files (with a search path for bare names), input
// directories and output files, completed by ESC or Tab as far as the files allow, with
// "?" listing the matching names in columns, and the column listing itself.
#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

static constexpr int FILBL = 4096;   // longest name kept in filbuf by the completion

// Expander options of a field: the base (type restriction, no links) plus the dot-file
// and recursion switches of the command being parsed.
static int xpopts(int base)
{
    return base | (matchdot ? 8 : 0) | (recursive ? 4 : 0);
}

// "?Off Limits: %s" when the root confinement refused the name, else the text given.
static void nomatchmsg(const char *what, int dirflg, const char *name)
{
    if (qzrooterr)
        qzxprintf("?Off Limits: %s\n", name);
    else
        qzxprintf("?%s %s match - %s\n", what, dirflg ? "directories" : "files", name);
}

// Where the field being read begins in the buffer (past the blanks before it).
static char *fieldstart()
{
    char *s = pp ? pp : bp;
    while (s < bp && (*s == ' ' || *s == '\t'))
        s++;
    return s;
}

// Erases the field typed so far and shows the completion in its place (only the new
// part when the typed text is its beginning). With final, a blank follows and the field
// is closed in the buffer (addbuf); otherwise the buffer keeps it open for more typing.
static void putfield(const char *comp, bool final)
{
    char *start = fieldstart();
    int tlen = (int)(bp - start);
    int clen = (int)std::strlen(comp);
    if (clen >= tlen && std::strncmp(start, comp, (size_t)tlen) == 0) {
        qzxprintf("%s", comp + tlen);
    } else {
        for (int i = 0; i < tlen; i++)
            cmdchardel();
        qzxprintf("%s", comp);
    }
    bp = start;
    *bp = 0;
    if (final) {
        qzxprintf(" ");
        addbuf(comp);
    } else {
        for (const char *s = comp; *s && bp - cmdbuf < CMDBL - 1; s++)
            *bp++ = *s;
        *bp = 0;
    }
    std::fflush(stdout);
}

// Counts the entries of a directory other than "." and "..".
static int dirent_count(const char *dir)
{
    DIR *d = opendir(dir);
    if (!d)
        return 0;
    int n = 0;
    while (struct dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
            n++;
    }
    closedir(d);
    return n;
}

// With a processor, a field holding a variable or function reference is evaluated into
// atxbuf; an empty result gives the default. Returns the text to use, or null when the
// evaluation failed.
static const char *evalname(const char *s, xstrfn f, const char *dflt)
{
    if (!f || !chkvar(s))
        return s;
    if (cmeval(s, f) < 0)
        return nullptr;
    return atxbuf[0] ? atxbuf : dflt;
}

int fnamestring(const char *s, char **dest, int *room)
{
    if (xxstring && chkvar(s))
        return xxstring(s, dest, room);
    size_t n = std::strlen(s);
    if ((int)n >= *room)
        return -1;
    std::memcpy(*dest, s, n + 1);
    *dest += n;
    *room -= (int)n;
    return 0;
}

// Expands a leading "~" of the name in place; false after the message when the
// expansion is too long for a field.
static bool tildename(std::string &name, const char *toolong)
{
    if (name.empty() || name[0] != '~')
        return true;
    const char *t = tilde_expand(name.c_str());
    if ((int)std::strlen(t) > ATMBL) {
        qzxprintf("%s\n", toolong);
        return false;
    }
    name = t;
    return true;
}

int hasnopath(const char *name)
{
    if (!name || !*name)
        return 0;
    char *base = nullptr;
    zstrip(name, &base);
    return base && qzstrcmp(base, name, -1, filecase) == 0;
}

int xfilhelp(int n, const char *pre, const char *post, int off, int, int sel,
             const char *after, const char *before, const char *nafter, const char *nbefore,
             int64_t sizelt, int64_t sizegt, int nobackup, int nxlist, char **xlist)
{
    if (!pre)
        pre = "";
    if (!post)
        post = "";
    std::vector<std::string> kept;
    char name[QZ_MAXPATH + 2];
    for (int i = 0; i < n; i++) {
        name[0] = 0;
        if (znext(name) <= 0 && !name[0])
            break;
        if (std::strlen(name) > QZ_MAXPATH) {
            qzxprintf("?Name too long - %s\n", name);
            return CM_FAILED;
        }
        if (sel && !fileselect(name, after, before, nafter, nbefore, sizelt, sizegt,
                               nobackup, nxlist, xlist))
            continue;
        kept.emplace_back(name);
    }
    std::vector<char *> list;
    list.reserve(kept.size());
    for (std::string &k : kept)
        list.push_back(k.data());
    sh_sort(list.data(), nullptr, (int)list.size(), 0, 0, filecase ? 1 : 0);
    // The names are laid out as the keyword listing lays out its rows.
    std::vector<kwentry> rows;
    rows.reserve(list.size());
    for (char *k : list)
        rows.push_back({k, 0, 0});
    if (kwdhelp(rows.data(), (int)rows.size(), "", pre, post, off, 0) == 0)
        return 0;
    qzxprintf("\n");
    return 1;
}

int filhelp(int n, const char *pre, const char *post, int off, int cmdirflg)
{
    return xfilhelp(n, pre, post, off, cmdirflg, 0, nullptr, nullptr, nullptr, nullptr,
                    -1, -1, 0, 0, nullptr);
}

// How a file field reads on after a time limit: returns -10 to give up, 0 to read on.
static int fieldtimeout(int t0)
{
    if (timelimit <= 0 || gtimer() - t0 <= timelimit)
        return 0;
    return cmidle();
}

// Shows the completion in place of the field (putfield) and makes it the field; false
// after msg when it is too long for one.
static bool takecompletion(const std::string &comp, bool final, const char *msg)
{
    if ((int)comp.size() > ATMBL) {
        qzxprintf("%s\n", msg);
        return false;
    }
    putfield(comp.c_str(), final);
    qzstrncpy(atmbuf, comp.c_str(), ATMBUFSIZ);
    cc = (int)comp.size();
    return true;
}

// The completion key on a field with something typed. Returns 1 to read on, or the
// field's result (0 when it was completed, negative on failure).
static int filcomplete(const char *dflt, char **xp, int *wild, xstrfn f,
                       int dirflg, int xopts)
{
    char *sp = atmbuf;
    int quote = 0;   // the field was opened with "{" or a double quote
    if (*sp == '{' || (dblquo && *sp == '"'))
        quote = *sp++;
    const char *name = evalname(sp, f, dflt);
    if (!name)
        return CM_INVALID;
    std::string work = name;

    if (dirflg && work[0] == '~') {
        if (!tildename(work, "Expanded name too long"))
            return CM_FAILED;
        putfield(work.c_str(), false);
    }
    if (work == "..") {
        // A complete name: close the field with a blank, as a completion does.
        qzxprintf(" ");
        std::fflush(stdout);
        addbuf("");
        *wild = 0;
        cmflgs = 0;
        inword = 0;
        *xp = atmbuf;
        return 0;
    }
    if (work == ".") {
        bleep();
        return CM_REPARSE;
    }

    // A leading "./" is kept as typed; the names found come without it.
    size_t lead = 0;
    while (work.compare(lead, 2, "./") == 0)
        lead += 2;
    std::string pat = work + "*";
    // Directories take part in a file field's completion too, so that a name can be
    // completed through the directories on its way.
    int tsel = dirflg ? 2 : 0;
    int y = nzxpand(pat.c_str(), xpopts(xopts | tsel));
    if (y == 0) {
        if (nomsg) {
            bleep();
            return CM_REPARSE;
        }
        nomatchmsg("No", dirflg, atmbuf);
        return CM_FAILED;
    }
    if (y < 0) {
        nomatchmsg("Too many", dirflg, atmbuf);
        return CM_FAILED;
    }

    filbuf[0] = 0;
    znext(filbuf);
    filbuf[FILBL] = 0;
    bool single = y == 1;
    bool complete = single && !isdir(filbuf);
    if (!complete) {
        // Cut to the longest prefix shared by all the matches.
        char next[QZ_MAXPATH + 2];
        for (int i = 1; i < y; i++) {
            next[0] = 0;
            if (znext(next) <= 0 && !next[0])
                break;
            int k = 0;
            while (filbuf[k] && filbuf[k] == next[k])
                k++;
            filbuf[k] = 0;
        }
        if (single) {
            int len = (int)std::strlen(filbuf);
            if (len > 0 && filbuf[len - 1] != '/' && len < FILBL)
                qzstrncat(filbuf, "/", FILBL + 1);
            if (dirent_count(filbuf) == 0)
                complete = true;
        }
    }
    // The completed text is read again as a name (on a reparse, from the recall
    // buffer): characters that would make it a pattern are quoted there.
    std::string comp = work.substr(0, lead) + wildquote(filbuf);
    if (complete && dirflg && !comp.empty() && comp.back() != '/')
        comp += '/';

    bool brace = quote == '{' || !dblquo;
    if (comp.find(' ') != std::string::npos && comp[0] != '"' && comp[0] != '{') {
        if (complete) {
            std::vector<char> q(comp.size() + 4);
            qzstrncpy(q.data(), comp.c_str(), (int)q.size());
            dquote(q.data(), (int)q.size(), brace);
            comp = q.data();
        } else {
            // Only the opening quote on a partial name, so that what is typed next
            // stays inside the quotes.
            comp.insert(comp.begin(), brace ? '{' : '"');
        }
    } else if (quote && comp[0] != quote) {
        // The field was opened with a quote: keep it, and close it on a complete name.
        comp.insert(comp.begin(), (char)quote);
        if (complete)
            comp += quote == '{' ? '}' : '"';
    }

    if (!complete) {
        char *start = fieldstart();
        if (comp.size() != (size_t)(bp - start) || std::strncmp(start, comp.c_str(), comp.size())) {
            if (!takecompletion(comp, false, "?Partial name too long"))
                return CM_FAILED;
        }
        bleep();
        return 1;
    }

    if (!takecompletion(comp, true, "?Completed name too long"))
        return CM_FAILED;
    cmflgs = 0;
    inword = 0;
    *xp = brstrip(atmbuf);
    std::string real = wildunquote(*xp);   // the file itself
    qzstrncpy(*xp, real.c_str(), ATMBUFSIZ - (int)(*xp - atmbuf));
    if (dirflg && !isdir(*xp)) {
        qzxprintf("?Not a directory - %s\n", *xp);
        return CM_FAILED;
    }
    return 0;
}

// The help key: lists the matching names. Returns 1 to read on, or a status code.
static int filqhelp(const char *help, const char *dflt, int opts, xstrfn f, int dirflg,
                    int xopts)
{
    if (help && *help)
        qzxprintf(" %s", help);
    else
        qzxprintf("%s", dirflg ? " Directory name" : " Input file specification");
    char *sp = atmbuf;
    if (*sp == '{' || *sp == '"')
        sp++;
    const char *name = evalname(sp, f, dflt);
    if (!name)
        return CM_INVALID;
    std::string pat = std::string(name) + "*";
    int tsel = dirflg ? 2 : opts == 0 ? 1 : 0;
    int y = nzxpand(pat.c_str(), xpopts(xopts | tsel));
    if (y == 0) {
        if (nomsg) {
            qzxprintf(": %s\n", atmbuf);
            qzxprintf("%s%s", cmprom, cmdbuf);
            std::fflush(stdout);
            return CM_REPARSE;
        }
        qzxprintf("\n");
        nomatchmsg("No", dirflg, atmbuf);
        return CM_FAILED;
    }
    if (y < 0) {
        qzxprintf("\n");
        nomatchmsg("Too many", dirflg, atmbuf);
        return CM_FAILED;
    }
    qzxprintf(", one of the following:\n");
    if (filhelp(y, "", "", 1, dirflg) < 0)
        return CM_FAILED;
    qzxprintf("%s%s", cmprom, cmdbuf);
    std::fflush(stdout);
    return 1;
}

// Whether the name is "." or "..".
static bool isdots(const char *s)
{
    return !std::strcmp(s, ".") || !std::strcmp(s, "..");
}

// Checks the one name a plain field resolved to. Returns 0 when it is accepted, else
// the status to return (after the message, quiet inside a chain).
static int filcheck(const char *name, int opts, int dirflg)
{
    if (dirflg) {
        if (isdir(name))
            return 0;
        if (!nomsg)
            qzxprintf("?Not a directory - %s\n", name);
        z_error = -10;
        return xcmfdb ? CM_NOALT : CM_FAILED;
    }
    int64_t r = zchki(name);
    if (r >= 0)
        return 0;
    if (r == -3) {
        if (!xcmfdb) {
            if (diractive)
                qzxprintf("?Read permission denied\n");
            else
                qzxprintf("?Read permission denied - %s\n", name);
        }
        z_error = -10;
        return xcmfdb ? CM_NOALT : CM_FAILED;
    }
    if (r == -2) {
        if ((opts & ~2) || recursive)
            return 0;
        if (!xcmfdb)
            qzxprintf("?File not readable - %s\n", name);
        z_error = -10;
        return xcmfdb ? CM_NOALT : CM_FAILED;
    }
    if (!nomsg)
        qzxprintf("?File not found - %s\n", name);
    z_error = -6;
    return xcmfdb ? CM_NOALT : CM_FAILED;
}

int cmifi2(const char *help, const char *dflt, char **xp, int *wild, int opts,
           const char *path, xstrfn f, int dirflg)
{
    int dummy = 0;
    if (!wild)
        wild = &dummy;
    *wild = 0;
    if (!dflt)
        dflt = "";
    std::string typed;                          // the name as typed, for lastfile
    std::string spath = path ? path : "";       // private copy of the search path
    size_t pathpos = 0;
    bool havepath = !spath.empty();
    int xopts = (opts & 2) ? 0x20 : 0;
    cmfldflgs = 0;
    qzstrncpy(cmdefault, dflt, CMDEFAULTSIZ);
    dflt = cmdefault;
    inword = 0;
    cc = 0;
    int t0 = gtimer();   // seconds already counted when the field began

    int x;
    if (cmflgs == 1) {
        if (setatm(cmdefault, 1) < 0) {
            qzxprintf("?Default name too long\n");
            return CM_FAILED;
        }
        x = 1;
    } else {
        x = gtword(0);
    }

    // Read until the field is ended by a blank or the end of the command.
    for (;;) {
        if (x == 0 || x == 1)
            break;
        if (x == 2) {
            if (!*atmbuf) {
                if (*dflt) {
                    qzxprintf("%s ", dflt);
                    std::fflush(stdout);
                    addbuf(dflt);
                    if (setatm(cmdefault, 1) < 0) {
                        qzxprintf("Default name too long\n");
                        return CM_FAILED;
                    }
                    cmflgs = 0;
                    inword = 0;
                } else {
                    bleep();
                }
            } else {
                int y = filcomplete(dflt, xp, wild, f, dirflg, xopts);
                if (y <= 0) {
                    if (y == 0)
                        makestr(&lastfile, *xp);
                    return y;
                }
            }
        } else if (x == 3) {
            int y = filqhelp(help, dflt, opts, f, dirflg, xopts);
            if (y <= 0)
                return y;
        } else if (x == CM_TIMEOUT) {
            if (fieldtimeout(t0) < 0)
                return CM_TIMEOUT;
        } else if (x == CM_FAILED) {
            qzxprintf("Command or field too long\n");
            return CM_FAILED;
        } else if (x < 0) {
            return x;
        }
        x = gtword(0);
    }

    // Resolve the field: the name as given, then along the search path.
    std::string name, bare;
    for (bool first = true;; first = false) {
        if (first) {
            if (!*atmbuf)
                qzstrncpy(atmbuf, dflt, ATMBUFSIZ);
            typed = atmbuf;
            char *s = brstrip(atmbuf);
            if (!*s)
                return CM_MISSING;
            const char *e = evalname(s, f, dflt);
            if (!e)
                return CM_INVALID;
            if (!*e)
                return CM_MISSING;
            name = e;
            if (dirflg && !tildename(name, "Expanded name too long"))
                return CM_FAILED;
            bare = name;
        }
        bool isd = isdir(name.c_str());
        bool pattern = iswild(name.c_str());
        int y;
        if (!dirflg && isd && !pattern) {
            // A directory named where a file is asked for stands for itself, not for
            // whatever files it happens to hold.
            y = 1;
        } else if (!dirflg) {
            y = nzxpand(name.c_str(), xpopts(xopts | (opts == 0 ? 1 : 0)));
        } else if (pattern || (diractive && isdots(name.c_str()))) {
            y = nzxpand(name.c_str(), xpopts(xopts | 2));
        } else if (diractive) {
            y = nzxpand(name.c_str(), xpopts(xopts | (opts ? 2 : 1)));
        } else {
            // The directory an input field means by the same text.
            std::string real = wildunquote(name.c_str());
            if (!isd && real != name && isdir(real.c_str())) {
                name = real;
                isd = true;
            }
            y = isd ? 1 : 0;
        }
        *wild = ((pattern || y > 1) && !isd) ? 1 : recursive;

        if (dirflg && pattern && cdactive && y > 0) {
            if (y > 1) {
                qzxprintf("?Wildcard matches more than one directory\n");
                return CM_FAILED;
            }
            char one[QZ_MAXPATH + 2] = "";
            znext(one);
            name = one;
        }
        if (!dirflg && isd && ((opts & ~2) || !pattern)) {
            // A directory: accepted, the caller decides what it means for it.
        } else if (y < 0) {
            nomatchmsg("Too many", dirflg, name.c_str());
            return CM_FAILED;
        } else if (y > 0) {
            if (!pattern && y == 1) {
                // The name as typed may quote characters with backslashes: the file
                // is the one the expander found.
                std::string found = name;
                if (!dirflg || diractive) {
                    char one[QZ_MAXPATH + 2] = "";
                    znext(one);
                    if (*one)
                        found = one;
                }
                int r = filcheck(found.c_str(), opts, dirflg);
                if (r < 0)
                    return r;
                // A result the caller expands again (the several-matched flag, here
                // from a recursive walk) stays in the form the expander reads.
                if (!*wild)
                    name = found;
            }
        } else {
            // Nothing here: a bare name is looked for along the search path.
            if (havepath && pathpos <= spath.size() && hasnopath(bare.c_str())) {
                size_t colon = spath.find(':', pathpos);
                size_t len = colon == std::string::npos ? std::string::npos : colon - pathpos;
                std::string entry = spath.substr(pathpos, len);
                pathpos = colon == std::string::npos ? spath.size() + 1 : colon + 1;
                if (entry.empty())
                    entry = ".";
                name = entry + (entry.back() == '/' ? "" : "/") + bare;
                x = 1;
                continue;
            }
            if (opts)
                return CM_INVALID;
            if (dirflg && !pattern && zchki(bare.c_str()) != -1) {
                // There is such a name, but it is not a directory.
                if (!nomsg)
                    qzxprintf("?Not a directory - %s\n", typed.c_str());
                z_error = -10;
                return xcmfdb ? CM_NOALT : CM_FAILED;
            }
            if (!pattern && !dirflg && !qzrooterr) {
                // A plain name that is not there.
                if (!nomsg)
                    qzxprintf("?File not found - %s\n", typed.c_str());
                z_error = -6;
                return xcmfdb ? CM_NOALT : CM_FAILED;
            }
            if (!nomsg)
                nomatchmsg("No", dirflg, typed.c_str());
            return CM_FAILED;
        }
        break;
    }
    if ((int)name.size() > ATMBL) {
        qzxprintf("?Name too long - %s\n", name.c_str());
        return CM_FAILED;
    }
    qzstrncpy(atmbuf, name.c_str(), ATMBUFSIZ);
    cc = (int)name.size();
    *xp = atmbuf;
    makestr(&lastfile, typed.c_str());
    return x;
}

int cmifi(const char *help, const char *dflt, char **xp, int *wild, xstrfn f)
{
    return cmifi2(help, dflt, xp, wild, 0, nullptr, f, 0);
}

int cmifip(const char *help, const char *dflt, char **xp, int *wild, int, const char *path,
           xstrfn f)
{
    return cmifi2(help, dflt, xp, wild, 0, path, f, 0);
}

int cmdir(const char *help, const char *dflt, char **xp, xstrfn f)
{
    int wild = 0;
    return cmifi2(help, dflt, xp, &wild, 0, nullptr, f, 1);
}

int cmdirp(const char *help, const char *dflt, char **xp, const char *path, xstrfn f)
{
    int wild = 0;
    return cmifi2(help, dflt, xp, &wild, 0, path, f, 1);
}

int cmiofi(const char *help, const char *dflt, char **xp, int *wild, xstrfn f)
{
    fielddesc ifi, ofi;
    cmfdbi(&ofi, FC_OFI, help, dflt, nullptr, 0, 0, f, nullptr, nullptr);
    cmfdbi(&ifi, FC_IFI, help, dflt, nullptr, 0, 0, f, nullptr, &ofi);
    int x = cmfdb(&ifi);
    if (x == CM_MISSING) {
        qzxprintf("?Filename required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    if (xp)
        *xp = cmresult.sresult;
    if (wild)
        *wild = cmresult.fcode == FC_IFI ? cmresult.nresult : 0;
    return x;
}

int cmofi(const char *help, const char *dflt, char **xp, xstrfn f)
{
    if (!dflt)
        dflt = "";
    char *s = nullptr;
    int x = cmfld((help && *help) ? help : "Output file", dflt, &s, nullptr);
    if (x < 0)
        return x;
    s = brstrip(s);
    const char *e = evalname(s, f, dflt);
    if (!e)
        return CM_INVALID;
    std::string name = e;
    if (!tildename(name, "?Name too long"))
        return CM_FAILED;
    if (iswild(name.c_str())) {
        if (!nomsg)
            qzxprintf("?Wildcards not allowed - %s\n", name.c_str());
        return CM_INVALID;
    }
    // The file is the one an input field means by the same text.
    name = wildunquote(name.c_str());
    qzstrncpy(atmbuf, name.c_str(), ATMBUFSIZ);
    cc = (int)name.size();
    *xp = atmbuf;
    if (isdir(atmbuf))
        return 2;
    if (name != "/dev/tty" && zchko(atmbuf) < 0) {
        if (!nomsg) {
            if (qzrooterr)
                qzxprintf("?Off Limits: %s\n", atmbuf);
            else
                qzxprintf("?Write permission denied - %s\n", atmbuf);
        }
        z_error = -10;
        return CM_FAILED;
    }
    return x;
}
