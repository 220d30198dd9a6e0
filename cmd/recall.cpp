// Command recall (the ring walked with Up/Down, listed, saved and searched by REDO) and
// the parser state stack that lets a command run while another is half parsed.
#include "settings/show.h"
#include "cmd/parser.h"
#include "core/limits.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "sys/auth.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

char **recall = nullptr;
int cm_recall = 10, rlast = -1, current = -1, last_recall = -1, on_recall = 1, in_recall = 0;
int newcmd = 0, no_recall = 0, force_add = 0;

int cmrini(int n)
{
    if (recall) {
        for (int i = 0; i < cm_recall; i++)
            std::free(recall[i]);
        std::free(recall);
        recall = nullptr;
        in_recall = 0;
    }
    cm_recall = n;
    current = rlast = -1;
    if (n <= 0)
        return 0;
    recall = static_cast<char **>(std::calloc((size_t)n + 1, sizeof(char *)));
    if (!recall)
        return 1;
    in_recall = 1;
    return 0;
}

// A URL whose user part holds a password ("scheme://user:password@host"), read as the
// URL parser reads it.
static bool urlsecret(const char *w, size_t n)
{
    std::string_view v(w, n);
    size_t colon = v.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    v.remove_prefix(colon + 1);
    while (!v.empty() && v.front() == '/')
        v.remove_prefix(1);
    size_t at = v.find('@');
    if (at == std::string_view::npos)
        return false;
    size_t pw = v.substr(0, at).find(':');
    return pw != std::string_view::npos && pw + 1 < at;
}

// A command that carries a password: LOGIN or USER among its first three words (REMOTE
// LOGIN, FTP USER, SET SERVER LOGIN), a /PASSWORD switch or a PASSWORD keyword anywhere,
// or a URL with a password in it. SET LOGIN USERID and SET LOGIN PROMPT carry none and
// are recorded as any SET command is; the value after them is not looked at. Checked on
// the text as typed, so that a table lacking its recall flag cannot leak the secret.
bool cmsecret(const char *s)
{
    int word = 0;
    bool remote = false, set = false, setlogin = false;
    for (const char *p = s; *p;) {
        while (*p == ' ' || *p == '\t')
            p++;
        const char *b = p;
        while (*p && *p != ' ' && *p != '\t')
            p++;
        if (p > b && urlsecret(b, (size_t)(p - b)))
            return true;
        p = b;
        const char *w = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ':' && *p != '=')
            p++;
        size_t n = (size_t)(p - w);
        if (*p == ':' || *p == '=')
            p++;
        if (!n)
            continue;
        word++;
        auto is = [&](const char *kw, size_t min) {
            return n >= min && n <= std::strlen(kw) && strncasecmp(w, kw, n) == 0;
        };
        if (word == 3 && setlogin) {
            if (is("userid", 1) || is("prompt", 2))
                return false;   // its value may be anything, a URL or "Password:" too
            return true;        // PASSWORD, or a word that may become it
        }
        if (*w == '/' && n >= 5 && strncasecmp(w, "/password", n < 9 ? n : 9) == 0)
            return true;
        if (is("password", 8))
            return true;
        if (word == 2 && set && is("login", 3)) {
            setlogin = true;
            continue;
        }
        if (word <= 3 && (is("login", 4) || is("user", 4)))
            return true;
        // REMOTE LOGIN has the short forms L, LO and LOG.
        if (word == 1) {
            remote = is("remote", 3);
            set = n == 3 && strncasecmp(w, "set", 3) == 0;
        } else if (word == 2 && remote && is("login", 1))
            return true;
    }
    return false;   // SET LOGIN alone sets the user name
}

void addcmd(const char *s)
{
    if (xcmdsrc != 0 || !newcmd)
        return;
    newcmd = 0;
    if (!s)
        s = cmdbuf;
    if (!s || !*s)
        return;
    last_recall = 0;
    // A command that carries a password (its keyword keeps it out of recall) is not
    // learned, logged or sent to syslog either.
    if (no_recall || cmsecret(s))
        return;
    if (learning)
        learncmd(s);
    debug(F010, "CMD(P)", s, 0);
    if (qzxlogging && qzxsyslog > 6)
        qzsyslog(7, 1, "command", s, nullptr);
    if (!on_recall || cm_recall <= 0 || !recall)
        return;
    if (!force_add && rlast >= 0 && recall[rlast] && std::strcmp(s, recall[rlast]) == 0)
        return;
    force_add = 0;
    if (rlast >= cm_recall - 1) {
        std::free(recall[0]);
        for (int i = 0; i < rlast; i++)
            recall[i] = recall[i + 1];
        recall[rlast] = nullptr;
        rlast--;
    }
    current = ++rlast;
    if (rlast >= cm_recall) {
        qzxprintf("?Command history error\n");
        on_recall = 0;
        return;
    }
    recall[rlast] = strdup(s);
}

void cmaddnext()
{
    if (on_recall && in_recall) {
        force_add = 1;
        newcmd = 1;
        no_recall = 0;
    }
}

char *cmgetcmd(const char *pattern)
{
    if (!recall || !pattern)
        return nullptr;
    for (int i = current; i >= 0; i--)
        if (recall[i] && qzmatch(pattern, recall[i], 0, 0))
            return recall[i];
    return nullptr;
}

void cmhistory()
{
    if (!recall)
        return;
    int lines = 1;
    for (int i = 0; i <= current && i < cm_recall; i++) {
        if (!recall[i])
            continue;
        qzxprintf(" %s\n", recall[i]);
        if (++lines > cmd_rows - 2) {
            if (!askmore())
                break;
            lines = 0;
        }
    }
}

int savhistory(const char *name, int append)
{
    // Every entry or none: a failed write leaves the old file as it was.
    zwhole w;
    if (zwopen(w, name, append) < 0) {
        qzxperror(name ? name : "");
        return 0;
    }
    for (int i = 0; recall && i <= current && i < cm_recall; i++)
        if (recall[i] && zwputl(w, recall[i]) < 0)
            break;
    if (zwclose(w) < 0) {
        qzxperror(name);
        return 0;
    }
    return 1;
}

// ---- The parser state stack -------------------------------------------------------

namespace {
constexpr int CMDDEPTH = 64;
struct cmframe {
    int cmflgs, cmfsav, atxn, ungw;
    char *bp, *pp, *np;
    char *bufs[6];
};
cmframe *cmp = nullptr;
int cmddep = -1;

struct bufref {
    char **buf;
    int max;   // usable length
};
bufref framebufs[6] = {{&cmdbuf, CMDBL}, {&savbuf, CMDBL}, {&atmbuf, ATMBL},
                       {&atxbuf, CMDBL}, {&atybuf, ATMBL}, {&filbuf, ATMBL}};
}   // namespace

int cmpush()
{
    if (cmddep >= CMDDEPTH - 1)   // 64 saved levels
        return -1;
    cmddep++;
    debug(F101, "&cmpush to depth", "", cmddep);
    if (!cmp) {
        cmp = static_cast<cmframe *>(std::calloc(CMDDEPTH + 1, sizeof(cmframe)));
        if (!cmp)
            fatal("cmpush: no memory for cmp");
    }
    cmframe &f = cmp[cmddep];
    f.cmflgs = cmflgs;
    f.cmfsav = cmfsav;
    f.atxn = atxn;
    f.ungw = ungw;
    f.bp = bp;
    f.pp = pp;
    f.np = np;
    for (auto &b : f.bufs)
        b = nullptr;
    for (int i = 0; i < 6; i++) {
        const char *s = *framebufs[i].buf;
        f.bufs[i] = strdup(s ? s : "");
        if (!f.bufs[i])
            return -1;
    }
    cmini(dpx);
    return 0;
}

int cmpop()
{
    if (cmddep < 0) {
        debug(F100, "&cmpop called from top level", "", 0);
        return -1;
    }
    cmframe &f = cmp[cmddep];
    cmflgs = f.cmflgs;
    cmfsav = f.cmfsav;
    atxn = f.atxn;
    ungw = f.ungw;
    bp = f.bp;
    pp = f.pp;
    np = f.np;
    cmforget();
    for (int i = 0; i < 6; i++) {
        if (!f.bufs[i])
            continue;
        if (*framebufs[i].buf)
            qzstrncpy(*framebufs[i].buf, f.bufs[i], framebufs[i].max + 1);
        std::free(f.bufs[i]);
        f.bufs[i] = nullptr;
    }
    cmddep--;
    debug(F101, "&cmpop to depth", "", cmddep);
    return cmddep;
}
