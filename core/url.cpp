// URL arguments: the parse into the URL record, and acting on a service URL.
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "sys/console.h"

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
    size_t amp = rest.find('@');
    if (amp != std::string::npos) {
        std::string info = rest.substr(0, amp);
        rest = rest.substr(amp + 1);
        haveuser = true;
        size_t c = info.find(':');
        if (c != std::string::npos) {
            user = info.substr(0, c);
            pass = info.substr(c + 1);
            havepass = !pass.empty();
        } else {
            user = info;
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

// PENDING: acting on a URL is not built yet; none is supported.
int dourl()
{
    const char *scheme = g_url.url_scheme ? g_url.url_scheme : "";
    if (!qzstrcmp(scheme, "telnet", -1, 0) || !qzstrcmp(scheme, "ftp", -1, 0))
        return 0;
    qzxprintf("?Sorry, %s URLs not supported\n", scheme);
    doexit(1, 1);
}
