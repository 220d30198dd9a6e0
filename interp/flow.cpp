// Flow control: IF, ELSE, FOR, WHILE, SWITCH, GOTO, RETURN and the argument passing of loops.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "core/startup.h"
#include "core/strings.h"
#include "sys/console.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The driver texts that start-up defines; each list of lines ends with an empty one.
const char *forx_def[] = {
    "_assign _for\\v(cmdlevel) { _getargs,",
    "def \\\\\\%1 \\feval(\\%2),:_..top,if \\%5 \\\\\\%1 \\%3 goto _..bot,",
    "\\%6,:_..inc,incr \\\\\\%1 \\%4,goto _..top,:_..bot,_putargs},",
    "def break goto _..bot, def continue goto _..inc,",
    "do _for\\v(cmdlevel) \\%1 \\%2 \\%3 \\%4 { \\%5 },_assign _for\\v(cmdlevel)",
    ""};
const char *forz_def[] = {
    "_assign _for\\v(cmdlevel) { _getargs,",
    "def \\%1 \\feval(\\%2),:_..top,if \\%5 \\%1 \\%3 goto _..bot,",
    "\\%6,:_..inc,incr \\%1 \\%4,goto _..top,:_..bot,_putargs},",
    "def break goto _..bot, def continue goto _..inc,",
    "do _for\\v(cmdlevel) \\%1 \\%2 \\%3 \\%4 { \\%5 },_assign _for\\v(cmdlevel)",
    ""};
const char *while_def[] = {
    "_assign _whi\\v(cmdlevel) {_getargs,",
    ":_..inc,\\%1,\\%2,goto _..inc,:_..bot,_putargs},",
    "_def break goto _..bot, _def continue goto _..inc,",
    "do _whi\\v(cmdlevel),_assign _whi\\v(cmdlevel)",
    ""};
const char *switx_def[] = {
    "_assign _sw_\\v(cmdlevel) {_getargs,",
    "_forward {\\%1},\\%2,:default,:_..bot,_putargs},_def break goto _..bot,",
    "do _sw_\\v(cmdlevel),_assign _sw_\\v(cmdlevel)",
    ""};
const char *xif_def[] = {
    "_assign _if\\v(cmdlevel) {_getargs,\\%1,_putargs},",
    "do _if\\v(cmdlevel),_assign _if\\v(cmdlevel)",
    ""};

// ---------------------------------------------------------------- literal blocks

constexpr int FLOWBUFL = 32773;   // the work buffer a structured command is packed into
constexpr int IFCONDL = 256;      // the WHILE test text
static const char flit[] = "\\flit(";

int litcmd(char **src, char **dest, int room)
{
    char *s = *src, *d = *dest;
    auto put = [&](char c) {
        if (room <= 1)
            return false;
        *d++ = c;
        room--;
        return true;
    };
    while (*s == ' ' || *s == '\t')
        s++;
    if (*s != '{') {
        for (; *s; s++)
            if (!put(*s))
                return -1;
        *d = '\0';
        *src = s;
        *dest = d;
        return 0;
    }
    s++;
    if (!put('{'))
        return -1;
    for (const char *f = flit; *f; f++)
        if (!put(*f))
            return -1;
    while (*s == ' ' || *s == '\t')
        s++;
    int braces = 1, parens = 0;
    for (;; s++) {
        if (!*s)
            return -1;
        if (*s == '{') {
            braces++;
        } else if (*s == '}') {
            if (--braces == 0)
                break;
        } else if (*s == '(') {
            parens++;
        } else if (*s == ')') {
            // Unmatched, it would end the \flit( early: written as its code.
            if (parens == 0) {
                for (const char *c = "\\041"; *c; c++)
                    if (!put(*c))
                        return -1;
                continue;
            }
            parens--;
        }
        if (!put(*s))
            return -1;
    }
    if (!put(')') || !put('}'))
        return -1;
    *d = '\0';
    *src = s + 1;
    *dest = d;
    return 0;
}

// ---------------------------------------------------------------- running a driver

// The driver macro, defined again from its text when it has been removed; -1 if gone.
static int driver(const char *name, const char *lines[])
{
    int x = mlook(mactab, name, nmac);
    if (x < 0) {
        addmmac(name, lines);
        x = mlook(mactab, name, nmac);
    }
    return x;
}

// Runs the driver with the packed argument text; result and `success` those of dodo.
static int rundriver(const char *name, const char *lines[], const char *gone, char *args,
                     int keep)
{
    int x = driver(name, lines);
    if (x < 0) {
        qzxprintf("%s", gone);
        success = 0;
        return 0;
    }
    int y = dodo(x, args, cmdstk[cmdlvl].ccflgs | CF_IMAC);
    return keep ? (success = y > 0, y) : 0;
}

// The rest of an IF or ELSE becomes the next command.
static void nextcmd()
{
    pushcmd(nullptr);
}

// ---------------------------------------------------------------- IF, XIF, WHILE, ASSERT

static int doxif(int cond)
{
    char *s = nullptr;
    int y = cmtxt("Object command", "", &s, nullptr);
    if (y < 0)
        return y;
    std::vector<char> line(FLOWBUFL);
    std::string rest(s ? s : "");
    char *src = rest.data(), *d = line.data();
    if (litcmd(&src, &d, FLOWBUFL) < 0)
        return CM_INVALID;
    while (*src == ' ' || *src == '\t')
        src++;
    ifcmd[cmdlvl] = 0;
    iftest[cmdlvl] = cond ? 1 : 0;
    if (!*src) {
        if (!cond)
            line[0] = '\0';
        ifcmd[cmdlvl] = 1;
    } else if (!cond) {
        if (qzstrcmp(src, "else", 4, 0))
            return CM_INVALID;
        src += 4;
        while (*src == ' ' || *src == '\t')
            src++;
        std::string part(src);
        if (part.empty() || part[0] != '{')
            part = "{" + part + " }";
        char *p = part.data();
        d = line.data();
        if (litcmd(&p, &d, FLOWBUFL) < 0)
            return CM_INVALID;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p)
            return CM_INVALID;
    }
    if (line[0])
        rundriver("_xif", xif_def, "?XIF macro gone!\n", line.data(), 0);
    return 0;
}

static int dowhile(const char *start)
{
    const char *end = cmpeek();
    if (!start || !end || end < start) {
        qzxprintf("?Internal error parsing WHILE condition\n");
        return CM_FAILED;
    }
    std::string cond(start, end);
    while (!cond.empty() && (cond.back() == ' ' || cond.back() == '\t'))
        cond.pop_back();
    // A test that cannot be held whole is refused: a cut one would test something else.
    char ifcond[IFCONDL];
    int n = std::snprintf(ifcond, sizeof ifcond, "{ \\flit(if ( not %s ) goto _..bot) } ",
                          cond.c_str());
    if (n < 0 || n >= (int)sizeof ifcond) {
        qzxprintf("?WHILE condition too long\n");
        return CM_FAILED;
    }
    char *s = nullptr;
    int y = cmtxt("Object command", "", &s, nullptr);
    if (y < 0)
        return y;
    std::string body(s ? s : "");
    std::vector<char> line(FLOWBUFL);
    char *src = body.data(), *d = line.data();
    if (litcmd(&src, &d, FLOWBUFL) < 0)
        return CM_INVALID;
    if (!line[0])
        return 0;
    std::string args = std::string(ifcond) + line.data();
    rundriver("_while", while_def, "?WHILE macro definition gone!\n", args.data(), 0);
    return 0;
}

int doif(int cx)
{
    const char *start = cmpeek();
    int x = boolexp(cx);
    if (x < 0)
        return x;
    if (cx == XXASSER) {
        int y = cmcfm();
        if (y < 0)
            return y;
        success = x != 0;
        return x;
    }
    if (cx == XXWHI)
        return dowhile(start);
    const char *rest = cmpeek();
    while (rest && (*rest == ' ' || *rest == '\t'))
        rest++;
    if (cx == XXXIF || (rest && *rest == '{'))
        return doxif(x);
    ifcmd[cmdlvl] = 1;
    if (!x) {
        iftest[cmdlvl] = 0;
        char *s = nullptr;
        int y = cmtxt("command to be ignored", "", &s, nullptr);
        return y < 0 ? y : 0;
    }
    iftest[cmdlvl] = 1;
    nextcmd();
    return 0;
}

int doelse()
{
    if (!ifcmd[cmdlvl]) {
        qzxprintf("?ELSE doesn't follow IF\n");
        return CM_INVALID;
    }
    if (iftest[cmdlvl]) {
        char *s = nullptr;
        int y = cmtxt("command to be ignored", "", &s, nullptr);
        return y < 0 ? y : 0;
    }
    nextcmd();
    return 0;
}

// ---------------------------------------------------------------- FOR and SWITCH

// "Closing parenthesis" when one was opened: 0, or a parser status.
static int closeparen()
{
    char *s = nullptr;
    int y = cmfld("Closing parenthesis", "", &s, nullptr);
    if (y < 0 && y != CM_MISSING)
        return y;
    if (y == CM_MISSING || std::strcmp(s, ")")) {
        qzxprintf("?Closing parenthesis required\n");
        return CM_FAILED;
    }
    return 0;
}

// The command block of FOR or SWITCH appended to args with litcmd.
static int appendblock(const char *help, std::string &args)
{
    char *s = nullptr;
    int y = cmtxt(help, "", &s, nullptr);
    if (y < 0)
        return y;
    if (!s || !*s)
        return CM_INVALID;
    std::string text(s);
    if (text[0] != '{' && text.back() != '}')
        text = "{ " + text + " }";
    std::vector<char> line(FLOWBUFL);
    char *src = text.data(), *d = line.data();
    if (litcmd(&src, &d, FLOWBUFL) < 0) {
        qzxprintf("?Unbalanced braces\n");
        return 1;
    }
    args += line.data();
    return 0;
}

// A loop variable must be one: a backslash variable, or a macro name that the loop's
// comparison does not read as a number. A number in its place never changes, and the
// loop would never end.
static bool loopvariable(const char *s)
{
    if (s[0] == '\\')
        return chkvar(s) != 0;
    return *s && !chknum(s) && !isfloat(s, 0);
}

int dofor()
{
    char *s = nullptr;
    int y = cmfld("Variable name", "", &s, nullptr);
    if (y == CM_MISSING) {
        qzxprintf("?Variable name required\n");
        return CM_FAILED;
    }
    if (y < 0)
        return y;
    int paren = 0;
    if (!std::strcmp(s, "(")) {
        paren = 1;
        y = cmfld("Variable name", "", &s, nullptr);
        if (y == CM_MISSING) {
            qzxprintf("?Variable name required\n");
            return CM_FAILED;
        }
        if (y < 0)
            return y;
    }
    if (!loopvariable(s)) {
        qzxprintf("?Variable name required\n");
        return CM_FAILED;
    }
    int backslash = s[0] == '\\';
    std::string args(backslash ? s + 1 : s);
    args += ' ';
    int from = 0, to = 0, by = 0;
    const char *fields[] = {"initial value", "final value"};
    int *vals[] = {&from, &to};
    for (int i = 0; i < 2; i++) {
        y = cmnum(fields[i], "", 10, vals[i], xxstring);
        if (y == CM_MISSING)
            return CM_INVALID;
        if (y < 0) {
            if (y == CM_INVALID && atmbuf && !*atmbuf) {
                qzxprintf("?Incomplete FOR command\n");
                return CM_INVALID;
            }
            return y;
        }
        args += std::to_string(*vals[i]) + ' ';
    }
    const char *dflt = from < to ? "1" : "-1";
    int savx = x_ifnum;
    x_ifnum = 1;
    y = cmnum("increment", dflt, 10, &by, xxstring);
    x_ifnum = savx;
    if (y == CM_INVALID && paren && atmbuf && !std::strcmp(atmbuf, ")")) {
        by = from < to ? 1 : -1;
        paren = 0;
    } else if (y < 0) {
        if (y == CM_INVALID && atmbuf && !*atmbuf) {
            qzxprintf("?Incomplete FOR command\n");
            return CM_INVALID;
        }
        return y == CM_MISSING ? CM_INVALID : y;
    }
    args += std::to_string(by) + ' ' + (by >= 0 ? '>' : '<') + ' ';
    if (paren && (y = closeparen()) < 0)
        return y;
    y = appendblock("Command to execute", args);
    if (y)
        return y < 0 ? y : (success = 0);
    return rundriver(backslash ? "_forx" : "_forz", backslash ? forx_def : forz_def,
                     "?FOR macro definition gone!\n", args.data(), 1);
}

int doswitch()
{
    char *s = nullptr;
    int y = cmfld("Variable name", "", &s, xxstring);
    if (y < 0 && y != CM_MISSING)
        return y;
    std::string value(y == CM_MISSING ? "" : s);
    if (value == "(") {
        y = cmfld("Variable name", "", &s, xxstring);
        if (y < 0 && y != CM_MISSING)
            return y;
        value = y == CM_MISSING ? "" : s;
        if ((y = closeparen()) < 0)
            return y;
    }
    std::vector<char> v(value.begin(), value.end());
    v.push_back('\0');
    value = brstrip(v.data());
    if (!value.empty() && value[0] == '\\' && !chkvar(value.c_str())) {
        qzxprintf("?Variable name required\n");
        return CM_FAILED;
    }
    if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
        value = value.substr(1, value.size() - 2);
    std::string args = "{" + value + "} ";
    y = appendblock("series of cases", args);
    if (y)
        return y < 0 ? y : (success = 0);
    return rundriver("_switx", switx_def, "?SWITCH macro definition gone!\n", args.data(), 1);
}

// ---------------------------------------------------------------- _GETARGS and _PUTARGS

// Sets \%d of macro level lvl (-1 the top level) quietly.
static void setarg(int lvl, int d, const char *value)
{
    int savlvl = maclvl, savtra = tra_asg;
    char name[3] = {'%', (char)('0' + d), '\0'};
    maclvl = lvl;
    tra_asg = 0;
    addmac(name, value);
    tra_asg = savtra;
    maclvl = savlvl;
}

static const char *argof(int lvl, int d)
{
    return lvl >= 0 ? m_arg[lvl][d] : g_var['0' + d];
}

// Copies the argument vector of level from (-1 the top) to macro level to.
static void copyvector(int from, int to)
{
    char **src = from >= 0 ? m_xarg[from] : toparg;
    int n = from >= 0 ? n_xarg[from] : topargc;
    if (!src)
        n = 0;
    for (int i = 0; i <= MAXARGLIST; i++) {
        if (i < n)
            makestr(&m_xarg[to][i], src[i]);
        else if (m_xarg[to][i]) {
            std::free(m_xarg[to][i]);
            m_xarg[to][i] = nullptr;
        }
    }
    n_xarg[to] = n;
    macargc[to] = from >= 0 ? macargc[from] : topargc;
}

// The body of a structured command shares the arguments of the macro (or the top
// level) two levels below, which issued the command.
static int getputargs(int cx)
{
    if (maclvl <= 0) {
        success = 0;
        return 0;
    }
    int below = maclvl - 2;   // the macro that issued the structured command, -1 the top
    if (cx == XXGTA) {
        for (int i = 0; i <= 9; i++) {
            std::string v(argof(below, i) ? argof(below, i) : "");
            setarg(maclvl, i, v.c_str());
        }
        copyvector(below, maclvl);
        dropargs();
        showargs(maclvl);
        if (maclvl + 1 <= MACLEVEL && maclvl - 1 >= 0)
            makestr(&mrval[maclvl + 1], mrval[maclvl - 1]);
        return success = 1;
    }
    if (cmdint)
        connoi();
    for (int i = 0; i <= 9; i++) {
        std::string v(m_arg[maclvl][i] ? m_arg[maclvl][i] : "");
        setarg(below, i, v.c_str());
    }
    if (cmdlvl >= 2) {
        int to = cmdlvl - 2;
        count[to] = count[cmdlvl];
        intime[to] = intime[cmdlvl];
        inpcas[to] = inpcas[cmdlvl];
        takerr[to] = takerr[cmdlvl];
        merror[to] = merror[cmdlvl];
        xquiet[to] = xquiet[cmdlvl];
    }
    if (below >= 0)
        copyvector(maclvl, below);
    if (cmdint)
        setint();
    return success = 1;
}

int dogta(int cx)
{
    if (cx != XXGTA && cx != XXPTA)
        return CM_INVALID;
    int y = cmcfm();
    if (y < 0)
        return y;
    return getputargs(cx);
}

// ---------------------------------------------------------------- GOTO and FORWARD

constexpr size_t LABELMAX = 8191;

static void toolong(int cx)
{
    qzxprintf("?GOTO target or SWITCH case label too long\n");
    if (cx == XXXFWD)
        dostop();
    success = 0;
}

// Does the label (with its colon) select the target?  -1 after a message.
static int labelmatch(const std::string &label, const std::string &target, int cx)
{
    if (cx != XXXFWD)
        return label.size() == target.size() && !qzstrcmp(label.c_str(), target.c_str(), -1, 0);
    std::vector<char> buf(LABELMAX + 2);
    char *d = buf.data();
    int room = (int)buf.size();
    if (zzstring(label.c_str(), &d, &room) < 0 || room <= 1) {
        toolong(cx);
        return -1;
    }
    const char *lab = buf.data();
    if (!qzstrcmp(lab, ":default", -1, 0))
        return 1;
    if (target.size() <= 1)
        return !std::strcmp(lab, ":") || !std::strcmp(lab, ":*");
    return qzmatch(lab, target.c_str(), inpcas[cmdlvl], 0) > 0;
}

// Searches the macro of level m: 1 found (read position moved), 0 not, -1 stopped.
static int macsearch(int m, const std::string &target, int cx)
{
    char *p = cx == XXGOTO ? macx[m] : macp[m];
    if (!p)
        return 0;
    int depth = 0;
    bool cmdstart = cx == XXGOTO || p == macx[m] || (p > macx[m] && p[-1] == ',');
    for (; *p; p++) {
        if (cmdstart) {
            char *q = p;
            while (*q == ' ' || *q == '\t')
                q++;
            if (*q == ':' && (cx != XXXFWD || depth == 0)) {
                const char *e = std::strchr(q, ',');
                size_t len = e ? (size_t)(e - q) : std::strlen(q);
                if (len > LABELMAX + 1) {
                    toolong(cx);
                    return -1;
                }
                std::string label(q, len);
                while (!label.empty() && (label.back() == ' ' || label.back() == '\t'))
                    label.pop_back();
                int x = labelmatch(label, target, cx);
                if (x < 0)
                    return -1;
                if (x) {
                    macp[m] = q;
                    return 1;
                }
            }
            cmdstart = false;
        }
        if (*p == '\\' && p[1]) {
            p++;
            continue;
        }
        if (*p == '{')
            depth++;
        else if (*p == '}' && depth > 0)
            depth--;
        else if (*p == ',')
            cmdstart = true;
    }
    return 0;
}

// Searches the command file of take level t: 1 found, 0 not.
static int filesearch(int t, const std::string &target, int cx)
{
    FILE *f = tfile[t];
    if (!f)
        return 0;
    if (cx == XXGOTO) {
        std::rewind(f);
        tfline[t] = 0;
    }
    std::vector<char> buf(CMDBUFSIZ);
    for (;;) {
        int x = getnct(buf.data(), CMDBL, f, 0);
        if (x < 0)
            return 0;
        const char *p = buf.data();
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p != ':')
            continue;
        p++;
        while (*p == ' ' || *p == '\t')
            p++;
        std::string label(":");
        while ((unsigned char)*p > 32)
            label += *p++;
        if (label.size() == target.size() && !qzstrcmp(label.c_str(), target.c_str(), -1, 0))
            return 1;
    }
}

int dogoto(const char *label, int cx)
{
    const char *verb = cx == XXGOTO ? "GOTO" : cx == XXFWD ? "FORWARD" : "_FORWARD";
    if (std::strlen(label) > LABELMAX) {
        toolong(cx);
        return 0;
    }
    std::string target(label);
    if (target.empty() || target[0] != ':')
        target.insert(target.begin(), ':');
    if (cx != XXXFWD && *label &&
        (target.size() < 2 || target[1] == ' ' || target[1] == '.')) {
        qzxprintf("?Bad label syntax - '%s'\n", target.c_str());
        success = 0;
        return 0;
    }
    if (cmdlvl == 0) {
        qzxprintf("?Sorry, %s only works in a command file or macro\n", verb);
        success = 0;
        return 0;
    }
    while (cmdlvl > 0) {
        const cmdframe f = cmdstk[cmdlvl];
        int x = 0;
        if (f.src == CMD_MD && f.lvl >= 0 && f.lvl < MACLEVEL)
            x = macsearch(f.lvl, target, cx);
        else if (f.src == CMD_TF && f.lvl >= 0 && f.lvl < MAXTAKE)
            x = filesearch(f.lvl, target, cx);
        else
            break;
        if (x < 0)
            return 0;
        if (x > 0)
            return success = 1;
        if (cx == XXXFWD) {
            success = 0;
            return 0;
        }
        if (f.src == CMD_MD && maclvl > 0 && isdriver(m_arg[maclvl - 1][0])) {
            getputargs(XXPTA);
            popclvl();
        }
        popclvl();
        if (cmdlvl == 0) {
            qzxprintf("?Label '%s' not found\n", target.c_str());
            success = 0;
            return 0;
        }
    }
    qzxprintf("?Stack problem in GOTO %s\n", target.c_str());
    success = 0;
    return 0;
}

// ---------------------------------------------------------------- RETURN

int doreturn(const char *value)
{
    if (cmdlvl == 0) {
        qzxprintf("\n?Can't return from level %d\n", maclvl);
        success = 0;
        return 0;
    }
    std::vector<char> buf(FLOWBUFL);
    char *d = buf.data();
    int room = FLOWBUFL - 1;
    if (zzstring(value ? value : "", &d, &room) < 0)
        buf[0] = '\0';
    while (cmdstk[cmdlvl].src == CMD_MD && maclvl > 0 && isdriver(m_arg[maclvl - 1][0])) {
        getputargs(XXPTA);
        popclvl();
        popclvl();
    }
    if (tra_asg) {
        const char *name = maclvl >= 0 && m_arg[maclvl][0] ? m_arg[maclvl][0] : "";
        if (buf[0])
            qzxprintf("<<< %s: \"%s\"\n", name, buf.data());
        else
            qzxprintf("<<< %s: (null)\n", name);
    }
    popclvl();
    if (maclvl + 1 >= 0 && maclvl + 1 <= MACLEVEL) {
        std::free(mrval[maclvl + 1]);
        mrval[maclvl + 1] = nullptr;
        if (buf[0])
            makestr(&mrval[maclvl + 1], buf.data());
    }
    return success = 1;
}
