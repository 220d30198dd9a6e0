// URL arguments: the parse into the URL record, and acting on a service URL.
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "core/service.h"
#include "ftp/ftp.h"
#include "interp/vars.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "cmd/parser.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/sysinit.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

struct urlrec g_url = {};
int haveurl = 0;

static void urlclear(struct urlrec *u)
{
    for (char **f : {&u->url_text, &u->url_scheme, &u->url_user, &u->url_password,
                     &u->url_host, &u->url_port, &u->url_path}) {
        std::free(*f);
        *f = nullptr;
    }
    for (int i = 0; i < u->url_optcount && i < URLOPTS; i++) {
        std::free(u->url_opts[i].name);
        std::free(u->url_opts[i].value);
        u->url_opts[i] = urlopt{nullptr, nullptr};
    }
    u->url_optcount = 0;
}

// An owned copy of a piece of text, or null when it is empty and empty means absent.
static char *piece(const std::string &s, bool emptyisnull)
{
    if (s.empty() && emptyisnull)
        return nullptr;
    char *p = nullptr;
    makestr(&p, s.c_str());
    return p;
}

std::string urldecode(std::string_view s)
{
    std::string d;
    d.reserve(s.size());
    for (size_t i = 0; i < s.size(); i++) {
        int h = i + 2 < s.size() && s[i] == '%' ? unhex(s[i + 1]) : -1;
        int l = h >= 0 ? unhex(s[i + 2]) : -1;
        int c = h * 16 + l;
        // A control character stays escaped: a decoded line end would end the command
        // that carries the text and start another.
        if (l >= 0 && c >= 0x20 && c != 0x7f) {
            d += (char)c;
            i += 2;
        } else {
            d += s[i];
        }
    }
    return d;
}

int urlparse(const char *text, struct urlrec *u)
{
    if (!text || !*text)
        return 0;
    std::string s(text);
    urlclear(u);
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0)
        return 0;
    std::string scheme = s.substr(0, colon);
    size_t at = colon + 1;
    if (at < s.size() && s[at] == ':')
        at++;
    while (at < s.size() && s[at] == '/')
        at++;
    std::string rest = s.substr(at);
    std::string user, pass, host, port, path;
    bool haveuser = false, havepass = false;
    // The user information ends at the last "@" before the path: one in a password is
    // the password's, one in the path the path's.
    size_t amp = rest.rfind('@', rest.find('/'));
    if (amp != std::string::npos) {
        std::string info = rest.substr(0, amp);
        rest = rest.substr(amp + 1);
        haveuser = true;
        size_t c = info.find(':');
        if (c != std::string::npos) {
            user = urldecode(info.substr(0, c));
            pass = urldecode(info.substr(c + 1));
            havepass = !pass.empty();
        } else {
            user = urldecode(info);
        }
    }
    size_t end = rest.find_first_of("/:");
    host = rest.substr(0, end);
    if (end != std::string::npos) {
        if (rest[end] == '/') {
            path = rest.substr(end);
        } else {
            size_t slash = rest.find('/', end + 1);
            port = rest.substr(end + 1, slash == std::string::npos ? std::string::npos
                                                                   : slash - end - 1);
            if (slash != std::string::npos)
                path = rest.substr(slash);
        }
    }
    u->url_scheme = piece(scheme, false);
    if (haveuser)
        u->url_user = piece(user, false);
    if (havepass)
        u->url_password = piece(pass, false);
    u->url_host = piece(host, true);
    u->url_port = piece(port, true);
    u->url_path = piece(path, true);
    u->url_text = piece(s, false);
    return 1;
}

static constexpr int IQSPWDL = 1023;      // a password typed for a service URL
static constexpr int CLCMDSL = 10239;     // the commands a URL makes

// The generated commands name the user, password and path only through these
// variables, so that no character of theirs can end an argument or start a command.
static const char *const urlvars[] = {"_url_user", "_url_password", "_url_path"};

// The URL as it may be shown: without the password of its user information.
static std::string urlshown()
{
    std::string t = g_url.url_text ? g_url.url_text : "";
    size_t start = t.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    size_t at = t.rfind('@', t.find('/', start));   // as the parse finds it
    if (at != std::string::npos && at > start) {
        size_t c = t.find(':', start);
        if (c != std::string::npos && c < at)
            t.erase(c, at - c);
    }
    return t;
}

bool urlsecure(const char *scheme)
{
    for (const char *s : {"ftps", "https", "telnets", "ssh"})
        if (scheme && !qzstrcmp(scheme, s, -1, 0))
            return true;
    return false;
}

void urlcheck()
{
    const char *scheme = g_url.url_scheme ? g_url.url_scheme : "";
    if (urlsecure(scheme)) {
        qzxprintf("?Sorry, %s URLs not supported\n", scheme);
        doexit(1, 1);
    }
}

int dourl()
{
    const char *scheme = g_url.url_scheme ? g_url.url_scheme : "";
    if (!qzstrcmp(scheme, "telnet", -1, 0) || !qzstrcmp(scheme, "ftp", -1, 0))
        return 0;
    if (qzstrcmp(scheme, "iqsd", -1, 0) && qzstrcmp(scheme, "quenzo", -1, 0)) {
        qzxprintf("?Sorry, %s URLs not supported\n", scheme);
        doexit(1, 1);
    }
    if (!g_url.url_host || !*g_url.url_host) {
        qzxprintf("?Incomplete IQSD URL\n");
        doexit(1, 1);
    }
    std::string user = g_url.url_user && *g_url.url_user ? g_url.url_user : "anonymous";
    std::string pass;
    if (g_url.url_password) {
        pass = g_url.url_password;
    } else if (user == "anonymous") {
        pass = std::string(uidget()) + "@" + qzmyhost();
    } else {
        char buf[IQSPWDL + 1] = "";
        readpass(" Password:", buf, sizeof buf);
        pass = buf;
        explicit_bzero(buf, sizeof buf);
    }
    ttnproto = 1;
    nettype = 1;
    mdmtyp = -1;
    local = -1;
    qzstrncpy(uidget(), user.c_str(), UIDBUFLEN);
    qzstrncpy(pwbuf, pass.c_str(), sizeof pwbuf);
    pwflg = 1;
    char name[TTNAMLEN + 1];
    if (!qzjoinfit(name, (int)sizeof name, g_url.url_host, ":",
                   g_url.url_port && *g_url.url_port ? g_url.url_port : "quenzo", nullptr) ||
        (qzstrncpy(ttname, name, TTNAMLEN), ttopen(ttname, &local, mdmtyp, 0) < 0)) {
        qzxprintf("?Connection failed: %s\n", urlshown().c_str());
        doexit(1, 1);
    }
    network = 1;
    exitonclose = 1;
    dolognet();

    std::string file = urldecode(g_url.url_path ? g_url.url_path : "");
    const char *path = file.c_str();
    const char *values[] = {user.c_str(), pass.c_str(), path};
    for (int i = 0; i < 3; i++)
        if (addmac(urlvars[i], values[i]) < 0)
            fatal("dourl: out of memory");
    explicit_bzero(pass.data(), pass.size());
    std::string cmds =
        "if not equal {\\v(authstate)} {user} if not equal {\\v(authstate)} {valid} "
        "{remote login \\m(_url_user) \\m(_url_password), if fail exit 1 IQSD login failed}, "
        "undefine _url_password, ";
    size_t n = std::strlen(path);
    if (!n) {
        cflg = 1;
        cmds += "connect";
    } else if (path[n - 1] == '/') {
        cmds += "set macro error on, set transfer display brief, set transfer bell off, "
                "remote cd \\m(_url_path), lineout directory, connect";
    } else {
        cmds += "set transfer display brief, set transfer bell off, get \\m(_url_path), "
                "assign _url_status \\v(status), if open connection bye, "
                "exit \\m(_url_status)";
    }
    if ((int)cmds.size() > CLCMDSL)
        fatal("dourl: out of memory");
    makestr(&clcmds, cmds.c_str());
    return 0;
}

int xx_ftp(const char *host, const char *port)
{
    if (port && !*port)
        port = nullptr;
    if (!host || !*host)
        return 0;
    ftp_cmdlin = nfils > 0 ? 2 : 1;
    if (haveurl && g_url.url_user && !*g_url.url_user) {
        haveftpuid = 0;
        uidget()[0] = '\0';
        makestr(&ftp_logname, nullptr);
    }
    if (haveftpuid)
        makestr(&ftp_logname, uidget());
    std::string p;
    if (port) {
        p = port;
    } else if (char *c = ftp_host ? std::strchr(ftp_host, ':') : nullptr) {
        p = c + 1;
        *c = '\0';
    } else if (haveurl) {
        p = g_url.url_port && *g_url.url_port ? g_url.url_port
            : g_url.url_scheme                ? g_url.url_scheme
                                              : "ftp";
    } else {
        p = "ftp";
    }
    if (ftpopen(host, p.c_str(), 0) <= 0)
        return -1;
    if (nfils <= 0)
        return 1;
    if (ftp_action == 'g')
        return cmdlinget(stayflg);
    if (ftp_action == 'p' || ftp_action == 's')
        return cmdlinput(stayflg);
    return 1;
}
