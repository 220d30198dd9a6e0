// Generic server commands: the letter of a G packet, decoded into srvcmd, selects
// what the server does. Each ends with the resume step unless it starts a reply
// transfer (state ssspkt) or ends the server.
#include <cctype>
#include <cstring>
#include <string>
#include "conn/connections.h"
#include "core/logs.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "net/tcp.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

namespace {

// The disk-space command without and with a directory, and the who command.
constexpr const char *SPACMD = "df ";
constexpr const char *SPACM2 = "df ";
constexpr const char *WHOCMD = "who ";

int refuse(const char *msg)
{
    errpkt(msg);
    return resume();
}

// One counted field at p: its text in out; the position after it. A blank length
// is how the client writes a field longer than 94 characters: the last field of a
// command then runs to its end. Another field's end cannot be known, so it is empty.
const unsigned char *field(const unsigned char *p, std::string &out, bool last = false)
{
    out.clear();
    if (!p || !*p)
        return p;
    int n = unchar(*p++);
    if (n == 0 && last) {
        while (*p)
            out.push_back(static_cast<char>(*p++));
        return p;
    }
    if (n > 94)
        n = 0;
    while (n-- > 0 && *p)
        out.push_back(static_cast<char>(*p++));
    return p;
}

const unsigned char *args() { return srvcmd + 1; }
const char *rest() { return reinterpret_cast<const char *>(srvcmd[1] ? srvcmd + 2 : srvcmd + 1); }

// Without CD permission a client's name may not reach into another directory.
bool pathok(const std::string &name)
{
    if (en_permitted(en_cwd))
        return true;
    char *tail = nullptr;
    zstrip(name.c_str(), &tail);
    return tail && name == tail;
}

// Reply text of one packet; a plain ACK when it does not fit.
int replytext(const char *s)
{
    int len = enchdr(s);
    if (len < 0) {
        ack();
        success = 0;
    } else {
        ackdata(data, len);
        success = 1;
    }
    return resume();
}

int replydir()
{
    const char *d = zgtdir();
    return replytext(d ? d : "");
}

bool constant_eq(const char *a, const char *b)
{
    size_t la = strlen(a), lb = strlen(b);
    unsigned char d = la != lb;
    for (size_t i = 0; i < la; i++)
        d |= static_cast<unsigned char>(a[i] ^ (i < lb ? b[i] : 0));
    return d == 0;
}

int logtries = 0;

// srv_login: REMOTE LOGIN with a user name, LOGOUT without one.
int srv_login()
{
    std::string user, pass;
    // A user name longer than 94 characters has a blank length and no end to be found:
    // a login that cannot be checked, never a logout.
    bool unreadable = args()[0] == ' ' && args()[1];
    const unsigned char *p = field(args(), user);
    if (!unreadable && *p && *p != ' ')
        field(p, pass);
    bool named = !user.empty() || unreadable;
    if (x_login && x_logged) {
        if (named)
            return refuse("Already logged in.");
        srvlog("REMOTE LOGOUT", "");
        srvrecord(0, "REMOTE LOGOUT", "", "");
        vtlog("Logged out", x_user ? x_user : "");
        ack1("Logged out");
        success = 1;
        msleep(500);
        x_logged = 0;
        return resume();
    }
    if (!x_login)
        return refuse(named ? "Login ignored." : "Logout ignored.");
    if (!named)
        return refuse("Logout ignored");
    srvlog("REMOTE LOGIN", user.c_str());
    // The service checks its own users (system or guest); otherwise a server user counts
    // only with a password configured, compared in constant time.
    bool ok = !unreadable &&
              (inserver ? qzxlogin(user.c_str(), pass.c_str(), 0, 0) > 0
                        : x_user && x_passwd && *x_passwd && constant_eq(user.c_str(), x_user) &&
                              constant_eq(pass.c_str(), x_passwd));
    explicit_bzero(pass.data(), pass.size());
    if (ok) {
        x_logged = 1;
        logtries = 0;
        // The service leaves server mode after this reply, so that the login's own steps
        // (a guest's restrictions, the session's time limit) take hold before any other
        // request is served.
        if (inserver)
            justone = 1;
        vtlog("Logged in", user.c_str());
        ack1(isguest ? "Logged in as guest - restrictions apply" : "Logged in");
        success = 1;
        return resume();
    }
    vtlog("Login failed", user.c_str());
    // Each failure waits longer, so guessing costs time; the service allows three.
    msleep(1000 * ++logtries);
    if (inserver && logtries > 2) {
        errpkt("Access denied.");
        qzxlogout();
    }
    return refuse("Access denied.");
}

// srv_query: REMOTE QUERY and REMOTE ASSIGN.
int srv_query()
{
    int sub = srvcmd[1] ? srvcmd[2] : 0;
    if (sub == 'Q') {
        if (!en_permitted(en_que))
            return refuse("REMOTE QUERY disabled");
        std::string kind, name;
        field(field(srvcmd + 3, kind), name, true);
        srvrecord(what, "REMOTE QUERY", name.c_str(), "");
        bool plain = !name.empty();
        for (char c : name)
            if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
                plain = false;
        // Only the variable named is looked up: function calls and backslash text
        // could run anything, so they need REMOTE HOST and access to the system.
        bool full = en_permitted(en_hos) && !nopush;
        std::string expr;
        if (!name.empty() && name[0] == '\\' && full)
            expr = name;
        else if (kind == "K" && !name.empty() && name.back() == ')' && full)
            expr = "\\f" + name;
        else if (plain && kind == "K")
            expr = "\\v(" + name + ")";
        else if (plain && kind == "S")
            expr = "\\$(" + name + ")";
        else if (plain && kind == "G")
            expr = "\\m(" + name + ")";
        else
            return refuse("Can't get value");
        querybuf[0] = '\0';
        char *dp = querybuf;
        int room = QBUFSIZ;
        if (zzstring(expr.c_str(), &dp, &room) < 0)
            return refuse(room > 0 ? "Can't get value" : "Value too long");
        if (int len = enchdr(querybuf); len >= 0) {
            ackdata(data, len);
            success = 1;
            return resume();
        }
        if (sndstring(querybuf) > 0) {
            state = ST_SSSPKT;
            return -1;
        }
        return refuse("Can't send value");
    }
    if (sub == 'S') {
        if (!en_permitted(en_asg) || en_tcpguard(EN_ASG))
            return refuse("REMOTE ASSIGN disabled");
        std::string name, value;
        field(field(srvcmd + 3, name), value, true);
        bool plain = !name.empty() && name.compare(0, 3, "on_") != 0;
        for (char c : name)
            if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
                plain = false;
        // A trap macro or an array element would let the client act on later events.
        if (!plain || addmac(name.c_str(), value.c_str()) < 0)
            return refuse("REMOTE ASSIGN failed");
        ack();
        success = 1;
        return resume();
    }
    return refuse("Badly formed server command");
}

int endserver(int label_obj)
{
    ack();
    if (local && label_obj)
        qzscreen(8, 0, 0, "");
    success = 1;
    return 0;
}

} // namespace

int s_gencmd(int letter)
{
    std::string a1, a2;
    switch (letter) {
    case 'I':
        return srv_login();
    case 'C': {
        srvlog("REMOTE CD", rest());
        if (!en_permitted(en_cwd))
            return refuse("REMOTE CD disabled");
        field(args(), a1, true);
        srvrecord(what, "REMOTE CD", a1.c_str(), "");
        int x = cwd(reinterpret_cast<char *>(srvcmd + 1));
        if (x == 0)
            return refuse("Can't change directory");
        if (x == 2) {
            if (!en_permitted(en_typ))
                return refuse("REMOTE TYPE disabled");
            for (const char *m : cdmsgfile) {
                if (m && *m && zchki(m) >= 0) {
                    binary = 0;
                    if (sndtype(m) > 0) {
                        state = ST_SSSPKT;
                        return -1;
                    }
                    break;
                }
            }
            return replydir();
        }
        success = 1;
        return resume();
    }
    case 'A':
        srvlog("REMOTE PWD", "");
        if (!en_permitted(en_cwd))
            return refuse("REMOTE CD disabled");
        {
            const char *d = zgtdir();
            return replytext(d ? d : "");
        }
    case 'D':
        srvlog("REMOTE DIRECTORY", rest());
        if (!en_permitted(en_dir))
            return refuse("REMOTE DIRECTORY disabled");
        if (!pathok(rest()))
            return refuse("Access denied");
        srvrecord(what, "REMOTE DIR", rest(), "");
        {
            int x = snddir(rest());
            if (x > 0) {
                state = ST_SSSPKT;
                return -1;
            }
            return refuse(x < 0 ? "No files match" : "Can't list directory");
        }
    case 'E':
        srvlog("REMOTE DELETE", rest());
        if (!en_permitted(en_del) || en_tcpguard(EN_DEL))
            return refuse("REMOTE DELETE disabled");
        if (en_permitted(en_cwd) ? isdir(rest()) > 0 : !pathok(rest()))
            return refuse(en_permitted(en_cwd) ? "It's a directory" : "Access denied");
        srvrecord(what, "REMOTE DELETE", rest(), "");
        {
            int x = snddel(rest());
            if (x > 0) {
                state = ST_SSSPKT;
                return -1;
            }
            return refuse(x < 0 ? "File not found" : "DELETE failed");
        }
    case 'F':
        srvlog("FINISH", "");
        if (!en_permitted(en_fin))
            return refuse("FINISH disabled");
        srvrecord(what, "SERVER FINISH", "", "");
        return endserver(1);
    case 'X':
        srvlog("REMOTE EXIT", "");
        if (!en_permitted(en_xit) || en_tcpguard(EN_XIT))
            return refuse("EXIT disabled");
        srvrecord(what, "REMOTE EXIT", "", "");
        endserver(1);
        doexit(0, xitsta);
    case 'L':
        srvlog("BYE", "");
        if (!en_permitted(en_bye))
            return refuse("BYE disabled");
        srvrecord(what, "SERVER BYE", "", "");
        ack();
        success = 1;
        msleep(750);
        {
            // The own job is logged out only when this copy is that job: in local mode
            // its parent is the user's shell, which BYE must not hang up. Decided
            // before the clean-up, which closes the line and with it local mode.
            bool ownjob = !local && !tcp_incoming;
            if (local) {
                ttres();
                qzscreen(8, 0, 0, "");
            }
            doclean(1);
            debug(F100, "C-Quenzo BYE - Loggin out...", "", 0);
            if (ownjob)
                zkself();
        }
        doexit(0, xitsta);
    case 'H':
        srvlog("REMOTE HELP", "");
        srvrecord(what, "REMOTE HELP", "", "");
        if (sndhlp() > 0) {
            state = ST_SSSPKT;
            return -1;
        }
        return refuse("Can't send help");
    case 'R':
    case 'K': {
        bool ren = letter == 'R';
        const char *word = ren ? "REMOTE RENAME" : "REMOTE COPY";
        srvlog(word, rest());
        if (!en_permitted(ren ? en_ren : en_cpy))
            return refuse(ren ? "REMOTE RENAME disabled" : "REMOTE COPY disabled");
        field(field(args(), a1), a2, true);
        if (!pathok(a1) || !pathok(a2))
            return refuse("Access denied");
        srvrecord(what, word, a1.c_str(), a2.c_str());
        if ((ren ? zrename(a1.c_str(), a2.c_str()) : zcopy(a1.c_str(), a2.c_str())) != 0)
            return refuse(ren ? "Can't rename file" : "Can't copy file");
        success = 1;
        ack();
        return resume();
    }
    case 'S':
        srvlog("REMOTE SET", rest());
        if (!en_permitted(en_set))
            return refuse("REMOTE SET disabled");
        srvrecord(what, "REMOTE SET", rest(), "");
        if (!remset(reinterpret_cast<char *>(srvcmd + 1)))
            return refuse("Unknown REMOTE SET parameter");
        success = 1;
        ack();
        return resume();
    case 'T':
        srvlog("REMOTE TYPE", rest());
        if (!en_permitted(en_typ))
            return refuse("REMOTE TYPE disabled");
        if (!pathok(rest()))
            return refuse("Access denied");
        srvrecord(what, "REMOTE TYPE", rest(), "");
        binary = 0;
        if (sndtype(rest()) > 0) {
            state = ST_SSSPKT;
            return -1;
        }
        return refuse("Can't type file");
    case 'm':
    case 'd': {
        bool mk = letter == 'm';
        const char *word = mk ? "REMOTE MKDIR" : "REMOTE RMDIR";
        srvlog(word, rest());
        if (!en_permitted(mk ? en_mkd : en_rmd) || (!mk && en_tcpguard(EN_RMD)))
            return refuse(mk ? "REMOTE MKDIR disabled" : "REMOTE RMDIR disabled");
        if (!en_permitted(en_cwd))
            return refuse("Directory access restricted");
        srvrecord(what, word, rest(), "");
        char *msg = nullptr;
        int x = qzmkdir(mk ? 0 : 1, rest(), &msg, 0, 1);
        if (x < 0)
            return refuse(msg && *msg ? msg : mk ? "Directory creation failure" : "Directory removal failure");
        return replytext(msg ? msg : "");
    }
    case 'U': {
        srvlog("REMOTE SPACE", rest());
        if (!en_permitted(en_spa))
            return refuse("REMOTE SPACE disabled");
        field(args(), a1, true);
        if (!a1.empty() && !en_permitted(en_cwd))
            return refuse("Access denied");
        if (!a1.empty())
            srvrecord(what, "REMOTE SPACE", a1.c_str(), "");
        if (!nopush && syscmd(a1.empty() ? SPACMD : SPACM2, a1.c_str()) > 0) {
            state = ST_SSSPKT;
            return -1;
        }
        return refuse("Can't check space");
    }
    case 'W':
        srvlog("REMOTE WHO", rest());
        if (!en_permitted(en_who))
            return refuse("REMOTE WHO disabled");
        field(args(), a1, true);
        srvrecord(what, "REMOTE WHO", a1.c_str(), "");
        if (!nopush && syscmd(WHOCMD, a1.c_str()) > 0) {
            state = ST_SSSPKT;
            return -1;
        }
        return refuse("Can't do who command");
    case 'V':
        return srv_query();
    case 'M':
        field(args(), a1, true);
        debug(F110, "RMSG", a1.c_str(), 0);
        if (local)
            qzscreen(17, 0, 0, a1.c_str());
        ack();
        return resume();
    case 'q':
        if (!fatalio && !interrupted) {
            debug(F100, "SERVER (generic) GOT UNEXPECTED 'q'", "", 0);
            return quitstep();
        }
        if (interrupted && !fatalio && !en_permitted(en_fin))
            return refuse("QUIT disabled");
        srvlog("Interrupted", "");
        success = 0;
        xitsta |= what & 15;
        return quitstep();
    default:
        return refuse("Unimplemented REMOTE command");
    }
}
