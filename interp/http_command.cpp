// The HTTP command: switches, a subcommand and its operands, the defaults of an open
// connection, and one-shot connections for requests that name a whole URL.
#include "ftp/http.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "net/tcp.h"
#include "settings/set.h"
#include "sys/console.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

static char *http_d_agent = nullptr, *http_d_user = nullptr, *http_d_pass = nullptr;
static char http_d_server[NAMECPYL] = "";   // host:port the user and password were given for
static int http_d_type = 0;
static struct urlrec http_url = {};

enum { HS_AGENT = 0, HS_HEADER = 1, HS_USER = 2, HS_PASSWORD = 3, HS_ARRAY = 4, HS_TOSCREEN = 5 };
static constexpr kwentry httpswtab[] = {
    {"/agent", HS_AGENT, KW_ARG},       {"/array", HS_ARRAY, KW_ARG},
    {"/header", HS_HEADER, KW_ARG},     {"/password", HS_PASSWORD, KW_ARG},
    {"/toscreen", HS_TOSCREEN, 0},      {"/user", HS_USER, KW_ARG},
};
enum { HT_GET = 0, HT_PUT = 1, HT_POST = 2, HT_INDEX = 3, HT_HEAD = 4, HT_DELETE = 5,
       HT_CONNECT = 6, HT_OPEN = 7, HT_CLOSE = 8 };
static constexpr kwentry httptab[] = {
    {"close", HT_CLOSE, 0}, {"connect", HT_CONNECT, 0}, {"delete", HT_DELETE, 0},
    {"get", HT_GET, 0},     {"head", HT_HEAD, 0},       {"index", HT_INDEX, 0},
    {"open", HT_OPEN, 0},   {"put", HT_PUT, 0},         {"post", HT_POST, 0},
};
static constexpr kwentry httpptab[] = {{"/mime-type", 0, KW_ARG}};
static constexpr int nhttpsw = (int)(sizeof httpswtab / sizeof httpswtab[0]);
static constexpr int nhttptab = (int)(sizeof httptab / sizeof httptab[0]);
static constexpr int HTTP_PATHMAX = 4095;
static constexpr int HTTP_HDRLINES = 8;

// A heap text that may hold a password: wiped before it is freed or replaced.
static void wipefree(char **p)
{
    if (*p) {
        explicit_bzero(*p, std::strlen(*p));
        std::free(*p);
        *p = nullptr;
    }
}

// The per-command texts, freed (the password wiped) on every way out.
struct httpargs {
    char *agent = nullptr, *header = nullptr, *user = nullptr, *pass = nullptr;
    char *mime = nullptr, *local = nullptr, *remote = nullptr, *dest = nullptr;
    char *host = nullptr, *svc = nullptr;
    char array = 0;
    int toscreen = 0, secure = 0;
    httpargs() = default;
    httpargs(const httpargs &) = delete;
    httpargs &operator=(const httpargs &) = delete;
    ~httpargs()
    {
        for (char **p : {&agent, &header, &user, &mime, &local, &remote, &dest, &host, &svc})
            std::free(*p);
        wipefree(&pass);
    }
};

static int httpfail(const char *msg)
{
    qzxprintf("%s", msg);
    return CM_FAILED;
}

// The last path element of a name.
static std::string lastpart(const char *s)
{
    const char *p = std::strrchr(s ? s : "", '/');
    return p ? p + 1 : (s ? s : "");
}

// One word field: its text into *out (null when empty). The parser's status when the
// field failed, else 0.
static int httpword(const char *help, const char *dflt, char **out, xstrfn f)
{
    char *s = nullptr;
    int x = cmfld(help, dflt, &s, f);
    if (x < 0 && x != CM_MISSING)
        return x;
    makestr(out, x == CM_MISSING || !s || !*s ? nullptr : s);
    return 0;
}

// The array letter of /array; 0 when the name is bad (after its message).
static int arrayletter(const char *s, char *letter)
{
    if (!s || !*s) {
        qzxprintf("?Array name required\n");
        return CM_FAILED;
    }
    const char *p = s;
    if (*p == '\\')
        p++;
    if (*p == '&')
        p++;
    if (!isalpha((unsigned char)*p) || (p[1] && std::strcmp(p + 1, "[]"))) {
        qzxprintf("?Bad array name - \"%s\"\n", s);
        return CM_FAILED;
    }
    *letter = (char)std::tolower((unsigned char)*p);
    return 0;
}

// Takes scheme, user, password, host and port from a URL; CM_FAILED for a non-HTTP one.
static int fromurl(httpargs &a)
{
    const char *sch = http_url.url_scheme ? http_url.url_scheme : "";
    if (qzstrcmp(sch, "http", -1, 0) && qzstrcmp(sch, "https", -1, 0))
        return httpfail("?Non-HTTP URL\n");
    if (http_url.url_user)
        makestr(&a.user, http_url.url_user);
    if (http_url.url_password) {
        wipefree(&a.pass);
        makestr(&a.pass, http_url.url_password);
    }
    makestr(&a.host, http_url.url_host);
    makestr(&a.svc, http_url.url_port && *http_url.url_port ? http_url.url_port : sch);
    a.secure = !qzstrcmp(sch, "https", -1, 0);   // whatever port the URL names
    return 0;
}

// A connection or an exchange cut short by an interrupt or a time limit leaves the
// connection in no known state (half made, or a reply still coming): it goes, and the
// next request opens a new one.
struct httpexchange {
    bool done = false;
    httpexchange() = default;
    httpexchange(const httpexchange &) = delete;
    httpexchange &operator=(const httpexchange &) = delete;
    ~httpexchange()
    {
        if (!done)
            http_close();
    }
};

// HTTP OPEN after its fields: 1 connected, 0 not.
static int httpopen(httpargs &a)
{
    httpexchange opening;
    char addr[128] = "";
    int opened = http_open(a.host, a.svc, a.secure, addr, (int)sizeof addr, a.agent);
    opening.done = true;
    if (opened < 0) {
        if (!quiet)
            qzxprintf("?HTTP Connection failed.\r\n");
        return 0;
    }
    if (!quiet) {
        if (addr[0])
            qzxprintf("Connected to %s [%s]\r\n", a.host, addr);
        else
            qzxprintf("Connected to %s\r\n", a.host);
    }
    makestr(&http_d_agent, a.agent);
    makestr(&http_d_user, a.user);
    wipefree(&http_d_pass);
    makestr(&http_d_pass, a.pass);
    qzstrncpy(http_d_server, http_host(), sizeof http_d_server);
    http_d_type = a.toscreen;
    return 1;
}

// Parses the subcommand's operands; 0 when they are complete, else the status.
static int httpoperands(int sub, httpargs &a)
{
    int x;
    switch (sub) {
    case HT_GET: case HT_INDEX: case HT_HEAD: case HT_DELETE: {
        if ((x = httpword("URL or remote source file", "", &a.remote, xxstring)) < 0)
            return x;
        if (!a.remote)
            return httpfail(sub == HT_HEAD     ? "?Head of what?\n"
                            : sub == HT_DELETE ? "?Delete what?\n"
                                               : "?Get what?\n");
        if (sub == HT_DELETE)
            break;
        std::string dflt;
        if (sub == HT_GET && !a.toscreen)
            dflt = lastpart(a.remote);
        else if (sub == HT_HEAD && !a.array && !a.toscreen)
            dflt = lastpart(a.remote) + ".head";
        char *s = nullptr;
        x = cmofi("Local filename", dflt.c_str(), &s, xxstring);
        if (x < 0 && x != CM_MISSING)
            return x;
        makestr(&a.local, x == CM_MISSING || !s || !*s ? nullptr : s);
        break;
    }
    case HT_PUT: case HT_POST: {
        fielddesc sw, fi;
        cmfdbi(&fi, FC_IFI, "Local filename\n Or switch", "", "", 0, 0, xxstring, nullptr,
               nullptr);
        cmfdbi(&sw, FC_KEY, "", "", "", 1, KWO_SWITCH, xxstring, httpptab, &fi);
        for (;;) {
            if ((x = cmfdb(&sw)) < 0) {
                if (x == CM_MISSING)
                    return httpfail("?Local filename required\n");
                return x;
            }
            if (cmresult.fcode != FC_KEY)
                break;
            int c = cmgbrk();
            makestr(&a.mime, "text/HTML");
            if (c == ':' || c == '=')
                if ((x = httpword("MIME type", "text/HTML", &a.mime, xxstring)) < 0)
                    return x;
        }
        makestr(&a.local, cmresult.sresult);
        std::string dflt = lastpart(a.local);
        if ((x = httpword("URL or remote filename", dflt.c_str(), &a.remote, xxstring)) < 0)
            return x;
        if (!a.remote) {
            qzxprintf("?%s what?\n", sub == HT_PUT ? "Put" : "Post");
            return CM_FAILED;
        }
        char *s = nullptr;
        x = cmtxt("Response filename", "", &s, xxstring);
        if (x < 0 && x != CM_MISSING)
            return x;
        makestr(&a.dest, x == CM_MISSING || !s || !*s ? nullptr : s);
        return 0;   // the text field took the rest of the line
    }
    case HT_CONNECT:
        if ((x = httpword("Remote host[:port]", "", &a.host, xxstring)) < 0)
            return x;
        if (!a.host)
            return httpfail("?Remote host[:port] is required\n");
        break;
    case HT_OPEN:
        if ((x = httpword("URL, hostname, or ip-address", "", &a.host, xxstring)) < 0)
            return x;
        if (!a.host)
            return httpfail("?Open what?\n");
        if (urlparse(a.host, &http_url)) {
            if ((x = fromurl(a)) < 0)
                return x;
            if (http_url.url_path && *http_url.url_path)
                return httpfail("?Directory/file path not allowed in HTTP OPEN URL\n");
        } else if ((x = httpword("Service name or port number", "http", &a.svc, xxstring)) < 0) {
            return x;
        }
        break;
    default:
        break;
    }
    return cmcfm();
}

// A request subcommand after its fields: 1 when the request succeeded, else 0.
static int httprequest(int sub, httpargs &a)
{
    bool oneshot = false;
    if (urlparse(a.remote, &http_url)) {
        int x = fromurl(a);
        if (x < 0)
            return x;
        makestr(&a.remote, http_url.url_path && *http_url.url_path ? http_url.url_path : "/");
        oneshot = true;
    }
    if (!a.agent)
        makestr(&a.agent, http_d_agent ? http_d_agent : "C-Quenzo");
    if (inserver) {
        qzxprintf("?The HTTP command may not be used from the IQS\r\n");
        return 0;
    }
    httpexchange exchange;
    if (oneshot) {
        http_close();
        char addr[128];
        if (!a.host || http_open(a.host, a.svc, a.secure, addr, (int)sizeof addr, a.agent) < 0) {
            if (!quiet)
                qzxprintf("?HTTP Connection failed.\r\n");
            return 0;
        }
    } else if (!http_isconnected() && http_reopen() < 0) {
        qzxprintf("?No connection\n");
        return 0;
    }
    // The open connection's user and password go only to the server they were given
    // for: a URL to another host or port (or a reopening of it) gets only its own.
    if (*http_d_server && !strcasecmp(http_host(), http_d_server)) {
        if (!a.pass && http_d_pass)
            makestr(&a.pass, http_d_pass);
        if (!a.user && http_d_user)
            makestr(&a.user, http_d_user);
    }
    char path[HTTP_PATHMAX + 1];
    if (!qzjoinfit(path, (int)sizeof path, a.remote[0] == '/' ? "" : "/", a.remote, nullptr,
                   nullptr)) {
        exchange.done = true;   // nothing was sent
        if (oneshot)
            http_close();
        qzxprintf("?Remote name too long\n");
        return 0;
    }
    // Freed on every way out, an interrupted request's too.
    struct hdrlist {
        char *v[HTTP_HDRLINES + 1] = {};
        ~hdrlist()
        {
            for (char *&h : v)
                std::free(h);
        }
    } held;
    char **hdrs = held.v;
    if (a.header)
        makelist(a.header, hdrs, HTTP_HDRLINES);
    const char *mime = a.mime ? a.mime : "text/HTML";
    int rc;
    switch (sub) {
    case HT_GET:
        rc = http_get(a.agent, hdrs, a.user, a.pass, a.array, a.local, path, a.toscreen);
        break;
    case HT_PUT:
        rc = http_put(a.agent, hdrs, mime, a.user, a.pass, a.array, a.local, path, a.dest,
                      a.toscreen);
        break;
    case HT_POST:
        rc = http_post(a.agent, hdrs, mime, a.user, a.pass, a.array, a.local, path, a.dest,
                       a.toscreen);
        break;
    case HT_INDEX:
        rc = http_index(a.agent, hdrs, a.user, a.pass, a.array, a.local, path, a.toscreen);
        break;
    case HT_HEAD:
        rc = http_head(a.agent, hdrs, a.user, a.pass, a.array, a.local, path, a.toscreen);
        break;
    default:
        rc = http_delete(a.agent, hdrs, a.user, a.pass, a.array, path);
        break;
    }
    exchange.done = true;
    int status = rc == 0;
    // A one-shot connection ends with its request; the request's outcome stands.
    if (oneshot && http_close() != 0)
        status = 0;
    return status;
}

int docmd_http(int)
{
    httpargs a;
    a.toscreen = http_d_type;
    fielddesc sw, kw;
    cmfdbi(&kw, FC_KEY, "Command", "", "", nhttptab, 0, xxstring, httptab, nullptr);
    cmfdbi(&sw, FC_KEY, "OPEN, CLOSE, GET, HEAD, PUT, INDEX, or POST,\n or switch", "", "",
           nhttpsw, KWO_SWITCH, xxstring, httpswtab, &kw);
    secretfield secret(false);
    int x, sub;
    for (;;) {
        if ((x = cmfdb(&sw)) < 0)
            return x;
        if (cmresult.fdbaddr != &sw) {
            sub = cmresult.nresult;
            break;
        }
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        int code = cmresult.nresult;
        if (hasval && !(cmgkwflgs() & KW_ARG))
            return httpfail("?This switch does not take an argument\n");
        switch (code) {
        case HS_AGENT:
            makestr(&a.agent, "C-Quenzo");
            if (hasval && (x = httpword("User agent", "C-Quenzo", &a.agent, xxstring)) < 0)
                return x;
            break;
        case HS_HEADER:
            makestr(&a.header, nullptr);
            if (hasval && (x = httpword("Header line", "", &a.header, xxstring)) < 0)
                return x;
            break;
        case HS_USER:
            makestr(&a.user, nullptr);
            if (hasval) {
                if ((x = httpword("User ID", "", &a.user, xxstring)) < 0)
                    return x;
                if (!a.user)
                    makestr(&a.user, "");
            }
            break;
        case HS_PASSWORD:
            debok = 0;   // the secretfield puts it back
            wipefree(&a.pass);
            if (hasval) {
                if ((x = httpword("Password", "", &a.pass, xxstring)) < 0)
                    return x;
                if (atmbuf)
                    explicit_bzero(atmbuf, std::strlen(atmbuf));
            }
            break;
        case HS_ARRAY: {
            if (!hasval)
                return httpfail("?This switch requires an argument\n");
            char *s = nullptr;
            x = cmfld("Array name (a single letter will do)", "", &s, nullptr);
            if (x < 0 && x != CM_MISSING)
                return x;
            if ((x = arrayletter(x == CM_MISSING ? "" : s, &a.array)) < 0)
                return x;
            break;
        }
        case HS_TOSCREEN:
            a.toscreen = 1;
            break;
        default:
            break;
        }
    }
    if ((x = httpoperands(sub, a)) < 0)
        return x;
    int status;
    switch (sub) {
    case HT_OPEN:
        if (!a.svc)
            makestr(&a.svc, "http");
        status = httpopen(a);
        break;
    case HT_CLOSE:
        for (char **p : {&http_d_agent, &http_d_user})
            makestr(p, nullptr);
        wipefree(&http_d_pass);
        http_d_server[0] = '\0';
        http_d_type = 0;
        status = http_close() == 0;
        break;
    case HT_CONNECT:
        status = 1;   // parsed and confirmed; nothing is sent
        break;
    default:
        status = httprequest(sub, a);
        break;
    }
    if (status < 0)
        return status;
    success = status;
    return status;
}
