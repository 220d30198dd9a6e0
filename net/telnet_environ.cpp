// The NEW-ENVIRONMENT subnegotiation: a client answers a server's SEND list from its
// settings; a server takes the user name from a client's IS or INFO. Names and values
// from the peer are cut to their buffers.
#include "net/telnet.h"
#include "core/logs.h"
#include "core/strings.h"
#include "sys/line.h"
#include "sys/sysinit.h"

#include <cstdlib>
#include <cstring>
#include <string>

constexpr int ENV_VAR = 0, ENV_VALUE = 1, ENV_ESC = 2, ENV_USERVAR = 3;
constexpr int ENV_NAMEL = 16;
constexpr int ENV_VALUEL = 64;

static bool telnet_line() { return ttnet == 1 && ttnproto == 1; }

static void trace4(const char *text)
{
    debug(F100, text, "", 0);
    tn_debug(text);
}

namespace {
struct envreply {
    std::string out;
    void add(int kind, const char *name, const char *value)
    {
        out += (char)kind;
        out += name;
        out += (char)ENV_VALUE;
        out += value;
    }
};
}  // namespace

static const char *wellknown(const char *name)
{
    if (!std::strcmp(name, "USER"))
        return uidget();
    if (!std::strcmp(name, "JOB"))
        return tn_env_job;
    if (!std::strcmp(name, "ACCT"))
        return tn_env_acct;
    if (!std::strcmp(name, "PRINTER"))
        return tn_env_prnt;
    if (!std::strcmp(name, "SYSTEMTYPE"))
        return tn_env_sys;
    if (!std::strcmp(name, "DISPLAY"))
        return tn_get_display();
    return nullptr;
}

static void all_wellknown(envreply &r)
{
    static const char *const names[] = {"USER", "JOB", "ACCT", "PRINTER", "SYSTEMTYPE", "DISPLAY"};
    for (const char *n : names) {
        const char *v = wellknown(n);
        if (v && *v)
            r.add(ENV_VAR, n, v);
    }
}

static void all_uservars(envreply &r)
{
    for (auto &v : tn_env_uservar)
        if (v[0] && v[1])
            r.add(ENV_USERVAR, v[0], v[1]);
    if (tn_sfu) {
        r.add(ENV_USERVAR, "SFUTLNTVER", "2");
        r.add(ENV_USERVAR, "SFUTLNTMODE", "console");
    }
    if (tn_loc && *tn_loc)
        r.add(ENV_USERVAR, "LOCATION", tn_loc);
}

static void one_uservar(envreply &r, const char *name)
{
    if (tn_sfu && !std::strcmp(name, "SFUTLNTVER")) {
        r.add(ENV_USERVAR, name, "2");
    } else if (tn_sfu && !std::strcmp(name, "SFUTLNTMODE")) {
        r.add(ENV_USERVAR, name, "console");
    } else if (!std::strcmp(name, "LOCATION")) {
        if (tn_loc && *tn_loc)
            r.add(ENV_USERVAR, name, tn_loc);
    } else {
        for (auto &v : tn_env_uservar) {
            if (v[0] && v[1] && !std::strcmp(v[0], name)) {
                r.add(ENV_USERVAR, v[0], v[1]);
                break;
            }
        }
    }
}

int tn_snenv(const unsigned char *list, int len)
{
    if (!list)
        return -1;
    if (!telnet_line())
        return 0;
    if (len < 0)
        len = 0;
    if (deblog) {
        dohexdump("tn_snenv sb[]", (const char *)list, len + 1);
        debug(F110, "tn_snenv uidbuf", uidget(), 0);
        debug(F110, "tn_snenv tn_env_sys", tn_env_sys, 0);
        debug(F110, "tn_snenv tn_env_disp", tn_env_disp, 0);
    }
    envreply r;
    char name[ENV_NAMEL + 1];
    int nl = 0;
    int state = -1;   // -1 none, ENV_VAR or ENV_USERVAR: a name is being collected
    // The list is read up to and including the byte that closed it; an empty list asks
    // for everything.
    for (int i = 0; i <= len; i++) {
        int c = i < len ? (int)list[i] : (int)TN_IAC;
        if (c == ENV_VALUE && i < len) {
            trace4("TELNET Subnegotiation error - VALUE in SEND");
            return 0;
        }
        if (c == ENV_ESC && i < len) {
            if (i + 1 < len) {
                i++;
                if (nl < ENV_NAMEL)
                    name[nl++] = (char)list[i];
            }
            continue;
        }
        if (((c == ENV_VAR || c == ENV_USERVAR) && i < len) || c == TN_IAC) {
            name[nl] = '\0';
            bool end = c == TN_IAC;
            if (state == ENV_VAR || (state == -1 && len == 0)) {
                if (nl == 0) {
                    all_wellknown(r);
                    if (end)
                        all_uservars(r);
                } else {
                    const char *v = wellknown(name);
                    if (v && *v)
                        r.add(ENV_VAR, name, v);
                }
            } else if (state == ENV_USERVAR) {
                if (nl == 0)
                    all_uservars(r);
                else
                    one_uservar(r, name);
            }
            nl = 0;
            state = c == ENV_USERVAR ? ENV_USERVAR : c == ENV_VAR ? ENV_VAR : -1;
            if (c == TN_IAC)
                break;
            continue;
        }
        if (nl < ENV_NAMEL)
            name[nl++] = (char)c;
    }
    if ((int)r.out.size() >= 251) {
        debug(F101, "tn_snenv reply too long", "", (int)r.out.size());
        return -1;
    }
    return tn_ssbopt(39, 0, (const unsigned char *)r.out.data(), (int)r.out.size()) < 0 ? -1 : 1;
}

int tn_rnenv(const unsigned char *body, int len)
{
    if (!body)
        return -1;
    if (!telnet_line())
        return 0;
    char name[ENV_NAMEL + 1], value[ENV_VALUEL + 1];
    int nl = 0, vl = 0;
    enum { NONE, NAME, VALUE } state = NONE;
    bool any = false;
    for (int i = 0; i <= len; i++) {
        int c = i < len ? (int)body[i] : (int)TN_IAC;
        if (c == ENV_VALUE && i < len && state == NAME) {
            state = VALUE;
            continue;
        }
        if (c == ENV_ESC && i < len) {
            if (i + 1 < len) {
                i++;
                if (state == NAME && nl < ENV_NAMEL)
                    name[nl++] = (char)body[i];
                else if (state == VALUE && vl < ENV_VALUEL)
                    value[vl++] = (char)body[i];
            }
            continue;
        }
        if (((c == ENV_VAR || c == ENV_USERVAR) && i < len) || c == TN_IAC) {
            if (state == NONE && nl == 0 && c == TN_IAC)
                return any ? 0 : 1;
            if (state != NONE) {
                name[nl] = '\0';
                value[vl] = '\0';
                debug(F110, "tn_rnenv varname", name, 0);
                debug(F110, "tn_rnenv value", value, 0);
                if (!std::strcmp(name, "USER"))
                    qzstrncpy(uidget(), value, UIDBUFLEN);
                any = true;
            }
            nl = vl = 0;
            state = c == TN_IAC ? NONE : NAME;
            if (c == TN_IAC)
                return any ? 0 : 1;
            continue;
        }
        if (state == NAME && nl < ENV_NAMEL)
            name[nl++] = (char)c;
        else if (state == VALUE && vl < ENV_VALUEL)
            value[vl++] = (char)c;
    }
    return any ? 0 : 1;
}
