// REMOTE commands: each verb's fields become a generic server command (or a host,
// Quenzo or print request), and its reply may be sent to a file or a local command.
#include <cstring>
#include <string>
#include "xfercmd/xfer.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "core/options.h"
#include "ftp/ftp.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "xfercmd/display.h"

int remfile = 0, remappd = 0, rempipe = 0;
char *remdest = nullptr;
int bye_active = 0;
int xzcmd = 0;

const kwentry remcmd[] = {
    {"as", RM_ASG, KW_HIDDEN | KW_ABBREV},
    {"asg", RM_ASG, KW_HIDDEN},
    {"assign", RM_ASG, 0},
    {"cd", RM_CWD, 0},
    {"cdup", RM_CDUP, 0},
    {"copy", RM_CPY, 0},
    {"cwd", RM_CWD, KW_HIDDEN},
    {"delete", RM_DEL, 0},
    {"directory", RM_DIR, 0},
    {"e", RM_XIT, KW_HIDDEN | KW_ABBREV},
    {"erase", RM_DEL, KW_HIDDEN},
    {"exit", RM_XIT, 0},
    {"help", RM_HLP, 0},
    {"host", RM_HOS, 0},
    {"l", RM_LOGIN, KW_HIDDEN | KW_ABBREV},
    {"lo", RM_LOGIN, KW_HIDDEN | KW_ABBREV},
    {"log", RM_LOGIN, KW_HIDDEN | KW_ABBREV},
    {"login", RM_LOGIN, 0},
    {"logout", RM_LOGOUT, 0},
    {"message", RM_MSG, 0},
    {"mkdir", RM_MKD, 0},
    {"print", RM_PRI, 0},
    {"pwd", RM_PWD, 0},
    {"quenzo", RM_QZ, 0},
    {"query", RM_QUE, 0},
    {"rename", RM_REN, 0},
    {"rmdir", RM_RMD, 0},
    {"set", RM_SET, 0},
    {"space", RM_SPA, 0},
    {"type", RM_TYP, 0},
    {"who", RM_WHO, 0},
    {"", 0, 0}};
const int nrmt = static_cast<int>(sizeof remcmd / sizeof remcmd[0]) - 1;

// REMOTE QUERY kinds; the letter sent is the value with the top bit cleared.
static const kwentry vartyp[] = {
    {"global", 71, KW_HIDDEN}, {"quenzo", 75, 0}, {"system", 83, 0}, {"user", 71, 0}, {"", 0, 0}};
static const int nvartyp = static_cast<int>(sizeof vartyp / sizeof vartyp[0]) - 1;

namespace {

// Verbs whose reply is shown on the screen, so that without a redirection they are
// pointless in remote mode, where the screen is the line.
bool outputverb(int x)
{
    switch (x) {
    case RM_DIR: case RM_HLP: case RM_HOS: case RM_LOGIN: case RM_LOGOUT: case RM_SPA:
    case RM_TYP: case RM_WHO: case RM_PWD: case RM_XIT:
        return true;
    default:
        return false;
    }
}

// The command as typed, for messages: without its line end.
std::string cmdtext()
{
    std::string s = cmdbuf ? cmdbuf : "";
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

int fail(const char *msg)
{
    qzxprintf("%s\n", msg);
    return CM_FAILED;
}

int noeffect()
{
    qzxprintf("?\"%s\" has no effect in remote mode\n", cmdtext().c_str());
    return CM_FAILED;
}

// The destination of a redirection, after its sign: checked and kept in remdest.
int setdest(const char *d, bool pipe)
{
    while (*d == ' ' || *d == '\t')
        d++;
    if (!*d) {
        qzxprintf("?%s missing\n", pipe ? "Command" : "Filename");
        return CM_FAILED;
    }
    if (pipe) {
        if (nopush)
            return fail("?Sorry, access to external commands is disabled.");
        rempipe = 1;
    } else if (zchko(d) < 0) {
        qzxprintf("?Access denied - %s\n", d);
        return CM_FAILED;
    }
    remfile = 1;
    makestr(&remdest, d);
    return 1;
}

void clearredir()
{
    remfile = rempipe = remappd = 0;
    makestr(&remdest, nullptr);
}

// Confirms a verb without text; the rest of the line may be a redirection.
int remcfm()
{
    clearredir();
    char *s = nullptr;
    int x = cmtxt("> filename, | command,\nor type carriage return to confirm the command", "", &s,
                  xxstring);
    if (x < 0)
        return x;
    if (!s || !*s) {
        if (!local && outputverb(xzcmd))
            return noeffect();
        return 1;
    }
    if (*s != '>' && *s != '|')
        return fail("?Not confirmed");
    bool pipe = *s == '|';
    s++;
    if (!pipe && *s == '>') {
        remappd = 1;
        s++;
    }
    std::string d = s;
    return setdest(d.c_str(), pipe);
}

} // namespace

// Cuts a trailing redirection off a text field's result; *p moves past one stripped
// pair of braces. A text ending in "}" has none: the search stops at a closing brace.
int remtxt(char **p)
{
    clearredir();
    static char empty[1] = "";
    if (!*p)
        *p = empty;
    char *s = *p;
    size_t n = strlen(s);
    char *gt = nullptr, *bar = nullptr;
    if (n > 0 && s[n - 1] != '}') {
        for (size_t i = n; i-- > 0 && s[i] != '}';) {
            if (s[i] == '>')
                gt = s + i;
            else if (s[i] == '|')
                bar = s + i;
        }
    }
    if (!gt && !bar) {
        if (!local && outputverb(xzcmd)) {
            noeffect();
            if (hints)
                qzxprintf("Hint: Try again with an output redirector.\n");
            return CM_FAILED;
        }
        if (*s)
            *p = brstrip(s);
        return 1;
    }
    bool pipe = bar && (!gt || bar < gt);
    char *sign = pipe ? bar : gt;
    const char *d = sign + 1;
    if (!pipe && *d == '>') {
        remappd = 1;
        d++;
    }
    std::string dest = d;
    int x = setdest(dest.c_str(), pipe);
    if (x < 0) {
        remfile = rempipe = remappd = 0;
        return x;
    }
    *sign = '\0';
    while (sign > s && (sign[-1] == ' ' || sign[-1] == '\t'))
        *--sign = '\0';
    *p = brstrip(s);
    return 1;
}

namespace {

// A file request with one field: its start state letter, or 0 without a name.
int rfilop(const char *spec, char letter)
{
    if (!spec || !*spec) {
        qzxprintf("?File specification required\n");
        return 0;
    }
    return setgen(letter, spec, "", "") & 0xff;
}

void rmsg()
{
    if (pflag && !quiet && fdispla)
        qzxprintf(" Press the X or E key to cancel.\n");
}

// The string processor of a text field naming files the server matches: the name goes
// through the evaluator only as a file field's name does (fnamestring), so that its
// backslashes reach the server's matcher; a redirection after it is evaluated as any
// text. The sign is found as remtxt finds it, in the tail after the last "}".
int remnamestring(const char *s, char **dest, int *room)
{
    size_t n = strlen(s), cut = n;
    if (n > 0 && s[n - 1] != '}') {
        for (size_t i = n; i-- > 0 && s[i] != '}';)
            if (s[i] == '>' || s[i] == '|')
                cut = i;
    }
    std::string name(s, cut);
    if (fnamestring(name.c_str(), dest, room) < 0)
        return -1;
    if (cut == n)
        return 0;
    return xxstring ? xxstring(s + cut, dest, room) : fnamestring(s + cut, dest, room);
}

// One text field with its redirection cut off, copied out of the parser's buffers.
int textfield(const char *help, std::string &out, xstrfn f = xxstring)
{
    char *s = nullptr;
    int x = cmtxt(help, "", &s, f);
    if (x < 0)
        return x;
    x = remtxt(&s);
    if (x < 0)
        return x;
    out = s ? s : "";
    return 1;
}

// One word, through the string processor (or literally without one).
int wordfield(const char *help, std::string &out, xstrfn f = xxstring)
{
    char *s = nullptr;
    int x = cmfld(help, "", &s, f);
    if (x < 0 && x != CM_MISSING)
        return x;
    out = x == CM_MISSING || !s ? "" : s;
    return 1;
}

// Starts the generic command letter with its fields; the start state letter.
int generic(char letter, const std::string &a = "", const std::string &b = "",
            const std::string &c = "")
{
    sstate = setgen(letter, a.c_str(), b.c_str(), c.c_str());
    return sstate;
}

void flushline()
{
    if (local)
        ttflui();
}

// The login request holds the password: building it stays out of the debug log.
void loginrequest(const std::string &user, const std::string &pass, const std::string &acct)
{
    int d = debok;
    debok = 0;
    generic('I', user, pass, acct);
    debok = d;
}

// REMOTE LOGIN: user, password and account, or asked for when no user is given.
int plogin()
{
    if (!local || (network && ttchk() < 0))
        return fail("?No connection");
    std::string user, pass, acct;
    int x = wordfield("User ID", user);
    if (x < 0)
        return x;
    if (!user.empty()) {
        // The evaluator records the fields it reads; this one is the password.
        int d = debok;
        debok = 0;
        x = wordfield("Password", pass);
        debok = d;
        if (x < 0)
            return x;
    }
    // The last field is read to the end of the line, so that it carries the redirection.
    char *s = nullptr;
    x = cmtxt(pass.empty() ? "> filename, | command, or carriage return" : "Account", "", &s, xxstring);
    if (x < 0)
        return x;
    x = remtxt(&s);
    if (x < 0)
        return x;
    acct = s ? s : "";
    if (!user.empty() && pass.empty() && !acct.empty())
        return fail("?Not confirmed");
    if (user.empty() && !acct.empty())
        return fail("?Not confirmed");
    if (!user.empty()) {
        loginrequest(user, pass, acct);
    } else {
        char savprm[PROMPTSIZ];
        cmsavp(savprm, sizeof savprm);
        int rsav = on_recall;
        on_recall = 0;
        debok = 0;
        char ubuf[256] = "", pbuf[256] = "";
        readtext("Username: ", ubuf, sizeof ubuf);
        int rc = 0;
        if (!ubuf[0]) {
            qzxprintf("?Canceled\n");
            rc = CM_FAILED;
        } else {
            readpass("Password: ", pbuf, sizeof pbuf);
            loginrequest(ubuf, pbuf, "");
        }
        explicit_bzero(pbuf, sizeof pbuf);
        cmsetp(savprm);
        on_recall = rsav;
        debok = 1;
        if (rc < 0)
            return rc;
    }
    explicit_bzero(pass.data(), pass.size());
    flushline();
    return 0;
}

// REMOTE PRINT: local files sent for printing with options.
int rprint()
{
    if (!atdiso || !atcapr) {
        qzxprintf("?Disposition Attribute is Off\n");
        return CM_INVALID;
    }
    cmarg = nullptr;
    cmarg2 = nullptr;
    char *s = nullptr;
    int wild = 0;
    int x = cmifi("Local file(s) to print on remote printer", "", &s, &wild, xxstring);
    if (x == CM_MISSING)
        return fail("?Name of local file(s) required");
    if (x < 0)
        return x;
    // The transfer expands the name: one file the field found goes there quoted.
    qzstrncpy(line, wild ? s : wildquote(s).c_str(), LINBUFSIZ);
    optbuf[0] = '\0';
    x = cmtxt("Options for remote print command", "", &s, xxstring);
    if (x < 0)
        return x;
    x = remtxt(&s);
    if (x < 0)
        return x;
    if (strlen(s) > 94)
        return fail("?Option string too long");
    qzstrncpy(optbuf, s, OPTBUFSIZ);
    nfils = -1;
    cmarg = line;
    rprintf = 1;
    sstate = 's';
    if (local)
        displa = 1;
    return 0;
}

} // namespace

int dormt(int xx)
{
    if (ftpget == 1 || (ftpget == 2 && ftpisopen()))
        return doftprmt(xx, 0);
    remfile = rempipe = remappd = 0;
    if (xx < 0)
        return xx;
    xzcmd = xx;
    std::string a, b;
    int x;
    switch (xx) {
    case RM_SET: {
        int y = cmkey(rmstab, nrms, "Which parameter?", "", xxstring);
        if (y == CM_MISSING)
            return fail("?Parameter name required");
        if (y < 0)
            return y;
        return doprm(y, 1);
    }
    case RM_CPY:
    case RM_REN: {
        bool cpy = xx == RM_CPY;
        flushline();
        if ((x = wordfield(cpy ? "Name of remote file to copy" : "Name of remote file to rename", a)) < 0)
            return x;
        if (a.empty())
            return fail("?Name of remote file required");
        if ((x = wordfield(cpy ? "Name of remote destination file or directory" : "New name of remote file",
                           b)) < 0)
            return x;
        if (b.empty())
            return fail(cpy ? "?Name of remote file or directory required" : "?Name of remote file required");
        if ((x = remcfm()) < 0)
            return x;
        x = generic(cpy ? 'K' : 'R', a, b);
        flushline();
        return x;
    }
    case RM_CWD:
        if ((x = textfield("Remote directory name", a)) < 0)
            return x;
        rcdactive = 1;
        generic('C', a);   // the password field is left empty
        flushline();
        return 0;
    case RM_CDUP:
        if ((x = remcfm()) < 0)
            return x;
        return fail("?Sorry, REMOTE CDUP not supported yet");
    case RM_DEL:
        flushline();
        if ((x = textfield("Name of remote file(s) to delete", a, remnamestring)) < 0)
            return x;
        if (a.empty())
            return fail("?Name of remote file(s) required");
        x = rfilop(a.c_str(), 'E');
        sstate = x;
        flushline();
        return x;
    case RM_DIR:
        flushline();
        if ((x = textfield("Remote directory or file specification", a, remnamestring)) < 0)
            return x;
        rmsg();
        x = generic('D', a);
        flushline();
        return x;
    case RM_HLP:
        if ((x = remcfm()) < 0)
            return x;
        generic('H');
        flushline();
        return 0;
    case RM_HOS:
    case RM_QZ:
        if ((x = textfield(xx == RM_HOS ? "Command for remote system" : "Command for remote Quenzo", a)) < 0)
            return x;
        if (a.empty())
            return 1;
        qzstrncpy(line, a.c_str(), LINBUFSIZ);
        cmarg = line;
        rmsg();
        sstate = xx == RM_HOS ? 'c' : 'k';
        flushline();
        return sstate;
    case RM_LOGIN:
        rcdactive = 1;
        return plogin();
    case RM_LOGOUT:
        if ((x = remcfm()) < 0)
            return x;
        generic('I');
        bye_active = 1;
        flushline();
        return 0;
    case RM_MSG:
        if ((x = textfield("Short text message for server", a)) < 0)
            return x;
        x = generic('M', a);
        flushline();
        return x;
    case RM_MKD:
    case RM_RMD:
        flushline();
        if ((x = textfield(xx == RM_MKD ? "Name of remote directory to create" : "Name of remote directory to delete",
                           a)) < 0)
            return x;
        if (a.empty())
            return fail("?Name required");
        x = generic(xx == RM_MKD ? 'm' : 'd', a);
        flushline();
        return x;
    case RM_PRI:
        return rprint();
    case RM_PWD:
        if ((x = remcfm()) < 0)
            return x;
        generic('A');
        flushline();
        return 0;
    case RM_QUE: {
        int k = cmkey(vartyp, nvartyp, "Type of variable", "", xxstring);
        if (k < 0)
            return k;
        // A quenzo name passes through the string processor; the others are literal.
        if ((x = textfield("Remote variable name or function", a, k == 75 ? xxstring : nullptr)) < 0)
            return x;
        query = 1;
        qbufp = querybuf;
        qbufn = 0;
        querybuf[0] = '\0';
        x = generic('V', "Q", std::string(1, static_cast<char>(k & 0x7f)), a);
        flushline();
        return x;
    }
    case RM_ASG: {
        char *s = nullptr;
        x = cmfld("Remote variable name", "", &s, nullptr);
        if (x == CM_MISSING)
            return fail("?Variable name required");
        if (x < 0)
            return x;
        if (strlen(s) > 4095)
            return fail("?Too long");
        a = s;
        if ((x = textfield("Assignment for remote variable", b)) < 0)
            return x;
        x = generic('V', "S", a, b);
        flushline();
        return x;
    }
    case RM_SPA:
        if ((x = textfield("Confirm, or remote directory name", a)) < 0)
            return x;
        x = generic('U', a);
        flushline();
        return x;
    case RM_TYP:
        if ((x = textfield("Remote file specification", a)) < 0)
            return x;
        if (a.empty())
            return fail("?Remote filename required");
        rmsg();
        x = rfilop(a.c_str(), 'T');
        sstate = x;
        flushline();
        return x;
    case RM_WHO:
        if ((x = textfield("Remote user name, or carriage return", a)) < 0)
            return x;
        x = generic('W', a);
        flushline();
        return x;
    case RM_XIT:
        if ((x = remcfm()) < 0)
            return x;
        generic('X');
        flushline();
        return 0;
    default:
        if ((x = remcfm()) < 0)
            return x;
        qzxprintf("?Not implemented - %s\n", cmdtext().c_str());
        return CM_INVALID;
    }
}
