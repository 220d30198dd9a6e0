// Macro invocation, command levels and the exit commands.
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "interp/eval.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "core/options.h"
#include "settings/set.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include <cstdlib>
#include <string>
#include <vector>
#include <cstring>

char *sexpval = nullptr;    // result text of the last S-expression
int sexpgave = 0;           // a macro that ends with a failed one returns nothing
char *lastsexp = nullptr;   // its text

// ":" label: nothing happens; the loop and GOTO find labels in the text.
int docmd_label(int)
{
    char *s = nullptr;
    int x = cmfld("label", "", &s, xxstring);
    if (x < 0 && x != CM_MISSING)
        return x;
    x = cmcfm();
    return x < 0 ? x : 0;
}

int docmd_comment(int)
{
    char *s = nullptr;
    int x = cmtxt("Text of comment line", "", &s, nullptr);
    return x < 0 ? x : 0;
}

// The number and the message of END, POP, STOP, EXIT and QUIT.
static int statusfields(const char *dflt, const char *msghelp, int *n, char **msg)
{
    int x = cmnum("exit status code", dflt, 10, n, xxstring);
    if (x < 0)
        return x;
    x = cmtxt(msghelp, "", msg, xxstring);
    if (x < 0)
        return x;
    *msg = brstrip(*msg);
    return 0;
}

// END and POP leave the current macro (through the drivers of a structured
// command around it); STOP leaves every level.
int docmd_end(int cx)
{
    int n = 0;
    char *msg = nullptr;
    int x = statusfields("0", "Message to print", &n, &msg);
    if (x < 0)
        return x;
    if (msg && *msg)
        qzxprintf("%s\n", msg);
    if (cx == XXSTO) {
        dostop();
    } else {
        while (maclvl > 0 && cmdstk[cmdlvl].src == CMD_MD && isdriver(m_arg[maclvl - 1][0])) {
            dogta(XXPTA);
            popclvl();
            popclvl();
        }
        if (maclvl >= 0) {
            char buf[16];
            qzstrncpy(buf, qzitoa(n), sizeof buf);
            makestr(&mrval[maclvl], buf);
        }
        popclvl();
    }
    return success = (n == 0);
}

// EXIT and QUIT: the exit status is exactly the number given.
int docmd_exit(int)
{
    char dflt[16];
    qzstrncpy(dflt, qzitoa(xitsta), sizeof dflt);
    int n = 0;
    char *msg = nullptr;
    int x = statusfields(dflt, "Optional EXIT message", &n, &msg);
    if (x < 0)
        return x;
    if (!hupok(0)) {
        success = 0;
        return 0;
    }
    if (msg && *msg)
        qzxprintf("%s\n", msg);
    quitting = 1;
    doexit(n, -1);
}

// ---------------------------------------------------------------- DO and braced lists

// A braced list of commands runs as a temporary macro at this command level.
static int dolist(const char *text)
{
    size_t n = std::strlen(text);
    if (text[0] == '}' || (text[0] == '{' && (n == 0 || text[n - 1] != '}')))
        return CM_INVALID;
    if (n > 0 && text[n - 1] == '}') {
        std::string body(text);
        std::vector<char> copy(body.begin(), body.end());
        copy.push_back('\0');
        char *list = brstrip(copy.data());
        // A word that merely ends in "}" ("x}") is no list: run as a macro it would
        // call itself until the nesting limit.
        if (list == copy.data())
            return CM_NOALT;
        char name[32];
        std::snprintf(name, sizeof name, " ..tmp:%03d", cmdlvl);
        int x = addmac(name, list);
        if (x < 0 || *list == '\0') {
            success = 0;
            return 0;
        }
        x = mxlook(mactab, name, nmac);
        if (dodo(x, nullptr, cmdstk[cmdlvl].ccflgs) > 0)
            return 1;
        success = 0;
        return 0;
    }
    return CM_NOALT;   // not a list: the word names nothing
}

// A word that names no command and no macro: the "on_unknown_command" hook, once.
static int unknownword(const char *word)
{
    int x = unkmacro ? -1 : mxlook(mactab, "on_unknown_command", nmac);
    if (x < 0) {
        if (!*word)
            qzxprintf("?Not a command or macro name.\n");
        else
            qzxprintf("?Not a command or macro name: \"%s\"\n", word);
        return CM_FAILED;
    }
    std::string args(word);
    int level = maclvl;
    char *rest = nullptr;
    int y = cmtxt("text", "", &rest, xxstring);
    if (y < 0)
        return y;
    args += " ";
    args += rest ? rest : "";
    std::vector<char> a(args.begin(), args.end());
    a.push_back('\0');
    unkmacro = 1;
    if (dodo(x, a.data(), cmdstk[cmdlvl].ccflgs) > 0)
        runmacro(level);
    unkmacro = 0;
    return success;
}

int docmd_do(int)
{
    if (nmac == 0) {
        qzxprintf("\n?No macros defined\n");
        return CM_FAILED;
    }
    char *s = nullptr;
    int y = cmfld("Macro", "", &s, xxstring);
    if (y == CM_MISSING) {
        qzxprintf("?Macro name required\n");
        return CM_FAILED;
    }
    if (y < 0)
        return y;
    std::string word(s ? s : "");
    // The whole name or a unique abbreviation, found by binary search in the sorted table.
    int mx = word[0] == '{' ? -1 : mlook(mactab, word.c_str(), nmac);
    if (mx >= 0) {
        std::string name(mactab[mx].name);
        mtchanged = 0;
        char *args = nullptr;
        y = cmtxt("optional arguments", "", &args, xxstring);
        if (y < 0)
            return y;
        // Kept from call to call: nothing between the copy and dodo comes back here.
        static std::vector<char> a;
        if (args)
            a.assign(args, args + std::strlen(args) + 1);
        if (mtchanged)
            mx = mlook(mactab, name.c_str(), nmac);
        if (mx >= 0 && dodo(mx, args ? a.data() : nullptr, cmdstk[cmdlvl].ccflgs) > 0)
            return 1;
        success = 0;
        return 0;
    }
    if (word[0] == '{') {
        y = cmcfm();
        if (y < 0)
            return y;
    }
    y = dolist(word.c_str());
    return y == CM_NOALT ? unknownword(word.c_str()) : y;
}

int docmd_block(int)
{
    char *s = nullptr;
    int y = cmtxt("Braced list of commands", "", &s, xxstring);
    if (y < 0)
        return y;
    std::string text("{ ");
    text += s ? s : "";
    y = dolist(text.c_str());
    return y == CM_NOALT ? CM_INVALID : y;
}

// ---------------------------------------------------------------- TAKE

int docmd_take(int)
{
    if (tlevel > MAXTAKE - 2) {
        qzxprintf("?Take files nested too deeply\n");
        return CM_FAILED;
    }
    // Where relative names are looked for; one too long to hold is not cut to
    // another directory, it is not used.
    char path[QZ_MAXPATH + 1] = "";
    const char *env = std::getenv("QZ_SCRIPTS");
    if (env && *env) {
        if (!qzcopyfit(path, env, sizeof path))
            path[0] = '\0';
    } else if (const char *home = std::getenv("HOME")) {
        if (!qzjoinfit(path, sizeof path, home, "/", nullptr, nullptr))
            path[0] = '\0';
    }
    char *s = nullptr;
    int wild = 0;
    int y = cmifip("Commands from file", "", &s, &wild, 0, path, xxstring);
    if (y == CM_MISSING) {
        qzxprintf("?A file name is required\n");
        return CM_FAILED;
    }
    if (y < 0)
        return y;
    if (wild) {
        qzxprintf("?Wildcards not allowed in command file name\n");
        return CM_FAILED;
    }
    std::string file(s);
    if (isdir(file.c_str())) {
        qzxprintf("?Can't execute a directory - \"%s\"\n", file.c_str());
        return CM_FAILED;
    }
    char *args = nullptr;
    y = cmtxt("Optional arguments", "", &args, xxstring);
    if (y < 0)
        return y;
    if (!args || !*args)
        return success = dotake(file.c_str());
    // With arguments the file runs from a macro, whose arguments it then sees.
    // The name as given when it cannot be qualified: never a shortened one.
    std::vector<char> full(QZ_MAXPATH + 1);
    zfnqfp(file.c_str(), (int)full.size(), full.data());
    std::string qpath = full[0] ? std::string(full.data()) : file;
    std::string name = "_file[" + qpath + "](" + std::to_string(cmdlvl) + ")";
    std::string def = "take " + qpath;
    std::vector<char> a(args, args + std::strlen(args) + 1);
    int x = addmac(name.c_str(), def.c_str());
    if (x < 0) {
        success = 0;
        return 0;
    }
    int level = maclvl;
    if (dodo(x, a.data(), 0) > 0)
        runmacro(level);
    delmac(name.c_str(), 1);
    return success;
}

// ---------------------------------------------------------------- small level commands

// GOTO, FORWARD and _FORWARD: the label is evaluated; SWITCH may go on with an empty one.
int docmd_goto(int cx)
{
    char *s = nullptr;
    int y = cmtxt("label", "", &s, xxstring);
    if (y < 0)
        return y;
    s = brstrip(s);
    if ((!s || !*s) && cx != XXXFWD) {
        qzxprintf("?GOTO: Label name required: \"%s\" \"%s\"\n", s ? s : "", cmdbuf);
        return CM_FAILED;
    }
    return dogoto(s ? s : "", cx);
}

// RETURN leaves a command file here; a macro's return value is the flow-control Part's.
int docmd_return(int)
{
    char *s = nullptr;
    int y = cmtxt("Optional return value", "", &s, nullptr);
    if (y < 0)
        return y;
    s = brstrip(s);
    if (cmdlvl == 0)
        return success = 1;
    switch (cmdstk[cmdlvl].src) {
    case CMD_KB:
    case CMD_MD:
        return doreturn(s);
    case CMD_TF:
        popclvl();
        return success = 1;
    default:
        return CM_INVALID;
    }
}

// PROMPT pushes a keyboard level in the middle of a script.
int docmd_prompt(int)
{
    char *s = nullptr;
    int y = cmtxt("Optional message", "", &s, xxstring);
    if (y < 0)
        return y;
    if (cmdlvl + 1 > CMDSTKL - 1) {
        qzxprintf("?Command stack overflow: %d\n", cmdlvl + 1);
        return CM_FAILED;
    }
    cmdlvl++;
    initclvl(cmdlvl);
    cmdstk[cmdlvl] = cmdframe{CMD_KB, 0, cmdstk[cmdlvl - 1].ccflgs};
    xcmdsrc = CMD_KB;
    if (tra_cmd)
        qzxprintf("[%d] +P: \"(prompt)\"\n", cmdlvl);
    concb((char)escchr);
    if (!quiet)
        qzxprintf("(Recursive command prompt: Resume script with CONTINUE, STOP to stop...)\n");
    if (s && *s) {
        char saved[PROMPTSIZ];
        saved[0] = '\0';
        cmsavp(saved, sizeof saved);
        makestr(&prstring[cmdlvl - 1], saved);
        cmsetp(s);
    }
    return success = 1;
}

// CONTINUE goes on with a loop from inside it, or leaves a PROMPT level.
int docmd_continue(int)
{
    int y = cmcfm();
    if (y < 0)
        return y;
    if (xcmdsrc) {
        // Outside a loop there is no "continue" macro; dodo's -1 would be taken for
        // a re-parse and run this command again for ever.
        int x = mxlook(mactab, "continue", nmac);
        if (x < 0)
            return CM_INVALID;
        if (dodo(x, nullptr, cmdstk[cmdlvl].ccflgs) > 0)
            return 1;
        success = 0;
        return 0;
    }
    if (cmdlvl > 0)
        popclvl();
    return success = 1;
}

// FAST, CAUTIOUS and ROBUST run the preset macros defined at start-up.
int docmd_preset(int cx)
{
    int y = cmcfm();
    if (y < 0)
        return y;
    const char *name = cx == XXFAST ? "fast" : cx == XXCAU ? "cautious" : "robust";
    int x = mxlook(mactab, name, nmac);
    return success = dodo(x, nullptr, cmdstk[cmdlvl].ccflgs) > 0;
}

int docmd_shift(int)
{
    int n = 0;
    int y = cmnum("Number of arguments to shift", "1", 10, &n, xxstring);
    if (y < 0)
        return y;
    y = cmcfm();
    if (y < 0)
        return y;
    return success = doshift(n);
}

// ---------------------------------------------------------------- EVALUATE, REDO, QUENZO

char evalbuf[EVALBUFL];   // the last EVALUATE result

int docmd_eval(int cx)
{
    std::string name;
    if (!oldeval) {
        char *s = nullptr;
        int y = cmfld("Variable name", "", &s, cx == XX_EVAL ? xxstring : nullptr);
        if (y == CM_MISSING) {
            qzxprintf("?Variable name required\n");
            return CM_FAILED;
        }
        if (y < 0)
            return y;
        name.assign(s, std::min<size_t>(std::strlen(s), 4095));
        if (name.size() > 1 && name[0] == '\\' && (name[1] == '%' || name[1] == '&'))
            name.erase(0, 1);
        if (name[0] == '%' || name[0] == '&') {
            int a = 0, b = 0;
            int r = parsevar(name.c_str(), &a, &b);
            if (r < 0)
                return r;
        }
    }
    char *e = nullptr;
    int y = cmtxt("Integer arithmetic expression", "", &e, xxstring);
    if (y < 0)
        return y;
    const char *v = evala(e ? e : "");
    qzstrncpy(evalbuf, v ? v : "", sizeof evalbuf);
    if (oldeval) {
        if (evalbuf[0])
            qzxprintf("%s\n", evalbuf);
        return success = evalbuf[0] != '\0';
    }
    success = addmac(name.c_str(), evalbuf) >= 0;
    return 0;
}

// ---------------------------------------------------------------- S-expressions

// Open minus close parentheses of a piece; an escaped one does not count.
static int parens(const char *s)
{
    int n = 0;
    for (; *s; s++) {
        if (*s == '\\' && s[1])
            s++;
        else if (*s == '(')
            n++;
        else if (*s == ')')
            n--;
    }
    return n;
}

// The next line of an S-expression left open, from the source of the command: the
// command file, the macro or the keyboard. *s is null when the source has no more.
static int sexpmore(char **s)
{
    *s = nullptr;
    const cmdframe &f = cmdstk[cmdlvl];
    cmini(qzxech);
    if (f.src == CMD_TF) {
        if (f.lvl < 0 || !tfile[f.lvl] || getnct(cmdbuf, CMDBL, tfile[f.lvl], 0) < 0)
            return 0;
    } else if (f.src == CMD_MD) {
        if (getncm(cmdbuf, CMDBL) < 0)
            return 0;
    } else if (pflag) {
        prompt(xxstring);
    }
    return cmtxt("Continuation of S-Expression", "", s, xxstring);
}

// "(": collects the expression over as many lines as its parentheses need and
// evaluates it; success is its truth when it is a comparison.
int docmd_sexp(int)
{
    // Whatever macros ran while it was read or evaluated, the outcome is this one's.
    struct outcome {
        int gave = 0;
        ~outcome() { sexpgave = gave; }
    } result;
    char *s = nullptr;
    int x = cmtxt("S-Expression (\"help sexp\" for details)", "", &s, xxstring);
    if (x < 0)
        return x;
    static slotpool<std::string> texts;
    slotuse<std::string> slot(texts);
    std::string &text = slot.v;
    text.assign("(");
    int depth = 1;
    for (const char *piece = s ? s : "";;) {
        size_t add = std::strlen(piece) + (text.size() > 1 ? 1 : 0);
        if (text.size() + add >= (size_t)QZ_SEXPBUF) {
            qzxprintf("?SEXP too long - %d max\n", QZ_SEXPBUF);
            return CM_FAILED;
        }
        if (text.size() > 1)
            text += ' ';
        text += piece;
        depth += parens(piece);
        if (depth == 0)
            break;
        char *more = nullptr;
        if (depth > 0 && (x = sexpmore(&more)) < 0)
            return x;
        if (depth < 0 || !more) {
            qzxprintf("?Unbalanced S-Expression: \"%s\"\n", text.c_str());
            return CM_FAILED;
        }
        piece = more;
    }
    makestr(&lastsexp, text.c_str());
    if (sexpelements(text.c_str()) != 1) {
        qzxprintf("?Invalid S-Expression: \"%s\"\n", text.c_str());
        return CM_FAILED;
    }
    sexprc = 0;
    const char *v = dosexp(text.data());
    if (sexprc)
        return CM_FAILED;   // the evaluator said why
    bool typed = xcmdsrc == CMD_KB;
    if ((typed && sexpecho) || (!typed && sexpecho == 1))
        qzxprintf(" %s\n", v ? v : "");
    makestr(&sexpval, v);
    result.gave = 1;
    success = sexppv >= 0 ? sexppv : 1;
    return success;
}

// REDO runs again the newest recalled command that the pattern matches.
int docmd_redo(int)
{
    char *s = nullptr;
    int y = cmtxt("pattern, or first few characters of a previous command", "*", &s, xxstring);
    if (y < 0)
        return y;
    std::string pat(s && *s ? s : "*");
    if (pat[0] == '{') {
        std::vector<char> b(pat.begin(), pat.end());
        b.push_back('\0');
        pat = brstrip(b.data());
    } else {
        pat += '*';
    }
    while (pat.size() > 1 && pat[pat.size() - 1] == '*' && pat[pat.size() - 2] == '*')
        pat.pop_back();
    if (!(on_recall && cm_recall > 0 && xcmdsrc == CMD_KB && cmdlvl == 0)) {
        qzxprintf("?Sorry, command recall can't be used now.\n");
        return CM_FAILED;
    }
    const char *p = cmgetcmd(pat.c_str());
    if (!p) {
        qzxprintf("?Sorry - \"%s\" not found\n", pat.c_str());
        return CM_FAILED;
    }
    std::string cmd(p);
    std::snprintf(cmdbuf, CMDBL + 1, "%s\r", cmd.c_str());
    if (!quiet)
        qzxprintf("%s\n", cmd.c_str());
    cmaddnext();
    cmres();
    return CM_REPARSE;
}

// QUENZO runs the words given as a command line of the program.
int docmd_quenzo(int)
{
    char *s = nullptr;
    int y = cmtxt("quenzo command-line arguments, -h for help", "", &s, xxstring);
    if (y < 0)
        return y;
    static std::vector<char> line;   // the words stay where xargv points
    std::string text = "quenzo ";
    text += s ? s : "";
    if (text.size() > 32764)
        text.resize(32764);
    line.assign(text.begin(), text.end());
    line.push_back('\0');
    static char *words[64 + 1];
    xwords(line.data(), 63, words, 0);
    int n = 0;
    static char *argv[65];
    for (int i = 1; i <= 63 && words[i]; i++)
        argv[n++] = words[i];
    argv[n] = nullptr;
    xargc = n;
    xargv = argv;
    int st = cmdlin();
    setint();   // the command-line processor takes SIGINT for itself
    if (st) {
        sstate = st;
        justone = 1;
        proto();
        return success;
    }
    return success = 1;
}
