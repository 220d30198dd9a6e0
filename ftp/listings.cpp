// Remote file listings: the server's names that match what the user typed, from an
// NLST or MLSD listing received into a temporary file "qzXXXXXX", one name per call,
// descending into server directories (and the same local ones) in recursive commands.
#include "ftp/ftp.h"
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/strings.h"
#include "interp/functions.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Hands out the names of a server directory one per call: remote_files fetches a listing when the
// current level has no open stream, then reads lines until one qualifies. For MLSD, mlsdfacts
// splits the line and leaves size, type and time in globals that describe the name being returned.
// mlsdepth selects the stream and temporary name in use; descend goes one level down, and the end
// of a listing comes back up. A returned name points into the shared line buffer, so it must be
// used or copied before the next call.
int mgetmethod = 0, mgetforced = 0;
// -1 means the size is not known, which an empty file's 0 must not be confused with.
int64_t havesize = -1;
int havetype = 0;
int mlsdepth = 0;
// Set when the last listing failed with a reply code of 400 or more, and cleared as the next one
// starts; lsrefusal reads it.
int lsrefused = 0;

static constexpr int MLSMAXDEPTH = 128;
// Level 0 is the starting directory, hence one slot more than the deepest descent.
static char *tmpfilnam[MLSMAXDEPTH + 1];
static FILE *tmpfilptr[MLSMAXDEPTH + 1];
static constexpr int LSLINEL = 5120;
static char lsbuf[LSLINEL + 1];

void mlsreset()
{
    // Clears all levels, not just those up to mlsdepth, and drops listing state only: the server's
    // and the local current directory stay where the walk left them.
    for (int i = 0; i <= MLSMAXDEPTH; i++) {
        if (tmpfilptr[i])
            std::fclose(tmpfilptr[i]);
        tmpfilptr[i] = nullptr;
        std::free(tmpfilnam[i]);
        tmpfilnam[i] = nullptr;
    }
    mlsdepth = 0;
}

// Drops the listing file of the current level.
static void dropfile()
{
    if (tmpfilptr[mlsdepth])
        std::fclose(tmpfilptr[mlsdepth]);
    tmpfilptr[mlsdepth] = nullptr;
    if (tmpfilnam[mlsdepth]) {
        if (ftp_deb && !deblog)
            qzxprintf("(Temporary file %s NOT deleted)\n", tmpfilnam[mlsdepth]);
        else
            unlink(tmpfilnam[mlsdepth]);   // gone already when not kept for inspection
    }
    std::free(tmpfilnam[mlsdepth]);
    tmpfilnam[mlsdepth] = nullptr;
}

// Receives a listing of name into a new temporary file of the current level and opens
// it: 0, or -1 after its message.
static int getlisting(const char *name, const char *pattern)
{
    std::string path = std::string(tmpdirpath()) + "qzXXXXXX";
    if (path.size() > 4096) {
        qzxprintf("?Malloc failure: remote_files()\n");
        return -1;
    }
    // A name can remain here from a listing whose stream remote_files closed for a new query.
    std::free(tmpfilnam[mlsdepth]);
    tmpfilnam[mlsdepth] = strdup(path.c_str());
    if (!tmpfilnam[mlsdepth]) {
        qzxprintf("?Malloc failure: remote_files()\n");
        return -1;
    }
    // mkstemp writes the final name over the X's, so it needs the writable copy made above.
    int fd = mkstemp(tmpfilnam[mlsdepth]);
    if (fd < 0) {
        qzxprintf("Temporary file %s: %s\n", tmpfilnam[mlsdepth], std::strerror(errno));
        std::free(tmpfilnam[mlsdepth]);
        tmpfilnam[mlsdepth] = nullptr;
        return -1;
    }
    // Creating the file was all the descriptor was for; recvrequest and fopen both go by the name.
    close(fd);
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    bool xlate = lcs >= 0 && rcs >= 0;
    lsrefused = 0;
    bool fellback = false;
    // At most two rounds: a failed MLSD sets fellback, which keeps the next round on NLST, and a
    // failed NLST returns.
    for (;;) {
        if (!mgetforced && !fellback)
            mgetmethod = sfttab[0] > 0 && sfttab[SFT_MLST] ? FTPLS_MLSD : FTPLS_NLST;
        bool mlsd = mgetmethod == FTPLS_MLSD;
        const char *arg = name;
        // A wild name is not sent with MLSD, which lists a directory rather than matching a
        // pattern. The whole directory is requested, and remote_files does the matching.
        if (mlsd && !pattern && name && iswild(name))
            arg = nullptr;
        int x = recvrequest(mlsd ? "MLSD" : "NLST", tmpfilnam[mlsdepth], arg, "wb", 0, 0,
                            nullptr, xlate, lcs, rcs);
        if (x >= 0)
            break;
        if (mgetforced) {
            if (ftpcode >= 501 && ftpcode <= 504 && !quiet)
                qzxprintf("?%s: Not supported by server\n", mlsd ? "MLSD" : "NLST");
        } else if (mlsd) {
            // NLST for this listing; MLSD goes for the connection only when the server
            // does not know it: a refusal of an argument (550 for a file name) says
            // nothing of that.
            if (!arg || ftpcode == 500 || ftpcode == 502) {
                sfttab[SFT_MLST] = 0;
                mlstok = 0;
            }
            mgetmethod = FTPLS_NLST;
            fellback = true;
            continue;
        }
        lsrefused = ftpcode >= 400;
        unlink(tmpfilnam[mlsdepth]);
        std::free(tmpfilnam[mlsdepth]);
        tmpfilnam[mlsdepth] = nullptr;
        return -1;
    }
    tmpfilptr[mlsdepth] = std::fopen(tmpfilnam[mlsdepth], "r");
    if (!tmpfilptr[mlsdepth]) {
        if (!dpyactive || ftp_deb)
            qzxprintf("?Can't find list of remote files, oops\n");
        unlink(tmpfilnam[mlsdepth]);
        std::free(tmpfilnam[mlsdepth]);
        tmpfilnam[mlsdepth] = nullptr;
        return -1;
    }
    // On Unix an unlinked file lasts until its stream is closed, so nothing is left behind if the
    // walk is abandoned. The name is kept for messages.
    if (!ftp_deb && !deblog)
        unlink(tmpfilnam[mlsdepth]);   // the open stream keeps it as long as needed
    if (ftp_deb)
        qzxprintf("LISTFILE: %s\n", tmpfilnam[mlsdepth]);
    return 0;
}

// mlsdfacts acts on 5, 7 and 8; the other known facts are passed over just like unknown ones.
static const struct {
    const char *name;
    int value;
} facttab[] = {{"CHARSET", 1}, {"CREATE", 2}, {"LANG", 3}, {"MEDIA-TYPE", 4}, {"MODIFY", 5},
               {"PERM", 6},    {"SIZE", 7},   {"TYPE", 8}, {"UNIQUE", 9}};
static const struct {
    const char *name;
    int value;
} ftyptab[] = {{"CDIR", 3}, {"DIR", 2}, {"FILE", 1}, {"PDIR", 4}};

// Splits "type=file;size=12; a b.txt" in place: havetype becomes 1, havesize 12, and the result
// points at "a b.txt" inside line. Null means the line held no name.
const char *mlsdfacts(char *line)
{
    havesize = -1;
    havetype = 0;
    makestr(&havemdtm, nullptr);
    bool typed = false;
    char *p = line;
    for (;;) {
        char *eq = std::strchr(p, '=');
        char *sp = std::strchr(p, ' ');
        // A space ahead of the next "=" ends the facts, so a name such as "a=b" is not taken for
        // one.
        if (!eq || (sp && sp < eq))
            break;
        // the value runs from the "=" on: a ";" before it is part of a (bad) fact name
        char *semi = std::strchr(eq + 1, ';');
        sp = std::strchr(eq + 1, ' ');
        char *end = semi ? semi : sp;
        if (!end)
            break;
        std::string fact(p, (size_t)(eq - p)), value(eq + 1, (size_t)(end - eq - 1));
        int f = 0;
        for (auto &r : facttab)
            if (!strcasecmp(r.name, fact.c_str()))
                f = r.value;
        if (f == 5) {
            makestr(&havemdtm, value.c_str());
        } else if (f == 7) {
            char *e = nullptr;
            long long v = std::strtoll(value.c_str(), &e, 10);
            // The number must fill the whole value and not be negative: "12x" leaves the size
            // unknown.
            havesize = e && *e == '\0' && v >= 0 ? (int64_t)v : -1;
        } else if (f == 8) {
            typed = true;
            // An unlisted type value gives 0, unlike a missing type fact, which gives -1 at the
            // end.
            havetype = 0;
            for (auto &r : ftyptab)
                if (!strcasecmp(r.name, value.c_str()))
                    havetype = r.value;
        }
        p = end + 1;
        if (*end == ' ')
            break;
    }
    while (*p == ' ')
        p++;
    if (!typed)
        havetype = -1;
    return *p ? p : nullptr;
}

// Accepts a name only if it denotes an entry directly below the current directory. descend relies
// on this, because each level is left again by a single step up on both sides.
bool plaindir(const char *name)
{
    return *name && *name != '~' && !std::strchr(name, '/') && std::strcmp(name, ".") &&
           std::strcmp(name, "..");
}

// Enters the server directory name and the local one of the same name, and starts the
// listing one level down: its first name, or none.
static const char *descend(const char *dir, const char *name, const char *pattern)
{
    // Tested before the increment, so mlsdepth stays a valid index into both arrays.
    if (mlsdepth >= MLSMAXDEPTH) {
        qzxprintf("MAX DIRECTORY STACK DEPTH EXCEEDED: %d\n", mlsdepth);
        mlsreset();
        return nullptr;
    }
    std::string d = dir;
    std::string shown = visible(d);   // the server's name, as the terminal may show it
    mlsdepth++;
    qzxprintf("RECURSING [%s](%d)...\n", shown.c_str(), mlsdepth);
    if (!plaindir(d.c_str()) || !doftpcwd(d.c_str(), 0)) {
        qzxprintf("?CWD failed: [%s] Depth=%d\n", shown.c_str(), mlsdepth);
        mlsreset();
        return nullptr;
    }
    std::string made = d + "/";
    if ((!isdir(d.c_str()) && zmkdir(made.c_str()) < 0) || zchdir(d.c_str()) == 0) {
        qzxprintf("?mkdir failed: [%s] Depth=%d\n", shown.c_str(), mlsdepth);
        mlsreset();
        return nullptr;
    }
    // The new level has no stream yet, so this call fetches its listing even with newquery 0. If
    // the directory yields no name, the loop there climbs back and goes on with the parent's
    // listing.
    return remote_files(0, name, pattern);
}

// A nonzero newquery discards the open listing of this level; zero continues it. Null means that
// the names have run out or that an error ended the walk.
const char *remote_files(int newquery, const char *name, const char *pattern)
{
    if (name && !*name)
        name = nullptr;
    if (pattern && !*pattern)
        pattern = nullptr;
    if (newquery && tmpfilptr[mlsdepth]) {
        std::fclose(tmpfilptr[mlsdepth]);
        tmpfilptr[mlsdepth] = nullptr;
    }
    if (!tmpfilptr[mlsdepth]) {
        if (getlisting(name, pattern) < 0)
            return nullptr;
        newquery = 1;
    }
    // Read after getlisting, which may have fallen back to NLST.
    bool mlsd = mgetmethod == FTPLS_MLSD;
    if (mlsd && name) {
        // Done on each call, since the caller passes the same wild name again while the listing
        // was requested without it.
        if (iswild(name) && !pattern) {
            pattern = name;
            name = nullptr;
        } else if (newquery && mlsdepth == 0) {
            // MLSD names are relative to the directory listed, so the server is moved there once,
            // at the top level, to make them usable as they stand.
            doftpcwd(name, 0);
        }
    }
    for (;;) {
        // The parent's stream was left open at the line after this directory, so reading resumes
        // there once both sides have moved up.
        if (!std::fgets(lsbuf, sizeof lsbuf, tmpfilptr[mlsdepth])) {
            dropfile();
            if (mlsdepth == 0)
                return nullptr;
            qzxprintf("POPPING(%d)...\n", mlsdepth - 1);
            mlsdepth--;
            doftpcdup();
            zchdir("..");
            continue;
        }
        // fgets stores at most 5120 characters here. That many without a newline means a cut line,
        // whose rest would otherwise be read as another name.
        if (std::strlen(lsbuf) >= (size_t)LSLINEL && !std::strchr(lsbuf, '\n')) {
            qzxprintf("?BUFFER OVERFLOW -- FTP NLST or MLSD string longer than %d\n", LSLINEL);
            mlsreset();
            return nullptr;
        }
        lsbuf[std::strcspn(lsbuf, "\r\n")] = '\0';
        if (ftp_deb)
            qzxprintf("[%s]\n", lsbuf);
        havesize = -1;
        havetype = 0;
        makestr(&havemdtm, nullptr);
        const char *p = lsbuf;
        if (mlsd) {
            p = mlsdfacts(lsbuf);
            if (!p)
                continue;
            // The listed directory itself and its parent are skipped, or a recursive walk would
            // not move downward.
            if (havetype == 3 || havetype == 4)
                continue;
            if (havetype == 2) {
                if (!recursive)
                    continue;
                return descend(p, name, pattern);
            }
            if (havetype < 0) {   // no type given: handed out as it stands
                havetype = 0;
                return p;
            }
        }
        if (!*p)
            continue;
        if (pattern && !qzmatch(pattern, p, servertype == SYS_UNIX ? 1 : 0, QZM_DOTOK))
            continue;
        return p;
    }
}

// Tells what a failed listing means: 0 for no refusal, 1 when name is a single file that can still
// be tried directly, -1 when there is nothing to try. The facts are cleared for 1, as no listing
// supplied them.
int lsrefusal(const char *name, const char *pattern)
{
    if (!lsrefused)
        return 0;
    if (name && *name && !iswild(name) &&
        (!pattern || !*pattern || qzmatch(pattern, name, servertype == SYS_UNIX ? 1 : 0, QZM_DOTOK))) {
        havesize = -1;
        havetype = 0;
        makestr(&havemdtm, nullptr);
        return 1;
    }
    if (!quiet)
        qzxprintf("?Server refused the listing - \"%s\"\n", name && *name ? name : pattern ? pattern : "");
    return -1;
}
