// System-access commands: shell commands, EXEC, REDIRECT, SUSPEND, EDIT, BROWSE, MANUAL,
// WHO and PING, and NOPUSH/NOLOCAL that switch such access off for good. Names handed
// to a program in a command text are quoted as one shell word; what the user writes as
// the command itself stays as written.
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/eval.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/shell.h"
#include "sys/line.h"
#include "xfercmd/xfer.h"
#include "proto/protocol.h"
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <string>
#include <vector>

static constexpr const char *WHOCMD = "who ";
char editfile[QZ_MAXPATH + 1] = "";
char browsurl[4096] = "";

// A host-sent command that may not reach the system.
static bool apcrefused()
{
    return apcactive == 1 && !(apcstatus & 2);
}

// Runs command with the console in its normal mode around it: zshcmd's result.
static int foreground(const std::string &command)
{
    conres();
    int x = zshcmd(command.c_str());
    concb((char)escape);
    return x;
}

int docmd_push(int)
{
    char *s = nullptr;
    int x = cmtxt("System command to execute", "", &s, xxstring);
    if (x < 0)
        return x;
    if (nopush || apcrefused())
        return success = 0;
    x = foreground(s ? s : "");
    debug(F101, "RUN zshcmd code", "", x);
    success = x == 1;
    return x;
}

static const kwentry redirsw[] = {{"/redirect", 1, 0}, {"", 0, 0}};

int docmd_exec(int)
{
    int redirect = 0;
    std::vector<std::string> words;
    for (;;) {
        fielddesc sw, fl;
        cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, nullptr);
        cmfdbi(&sw, FC_KEY, "Command to overlay C-Quenzo\n or switch", "", "", 1,
               KWO_SWITCH, nullptr, redirsw, &fl);
        int x = cmfdb(&sw);
        if (x == CM_MISSING || (x >= 0 && cmresult.fcode != FC_KEY &&
                                (!cmresult.sresult || !*cmresult.sresult))) {
            qzxprintf("?Command required\n");
            return CM_FAILED;
        }
        if (x < 0)
            return (x == CM_REPARSE || x == CM_EOF || x == CM_FAILED) ? x : CM_INVALID;
        if (cmresult.fcode != FC_KEY) {
            words.emplace_back(cmresult.sresult);
            break;
        }
        redirect = 1;
    }
    for (;;) {
        char *s = nullptr;
        int x = cmfld("Argument", "", &s, xxstring);
        if (x == CM_MISSING)
            break;
        if (x < 0)
            return x;
        if (words.size() >= 255) {
            qzxprintf("?Too many arguments\n");
            return CM_FAILED;
        }
        words.emplace_back(brstrip(s));
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    if (nopush || apcrefused())
        return success = 0;
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    conres();
    z_exec(argv[0], argv.data(), redirect);
    debug(F110, "EXEC fails", argv[0], 0);
    concb((char)escape);
    return success = 0;
}

int docmd_redirect(int)
{
    std::string help = "Local command to run,\nwith its standard input/output redirected to ";
    help += local ? ttname : "the communications connection";
    help += "\n";
    char *s = nullptr;
    int x = cmtxt(help.c_str(), "", &s, xxstring);
    if (x < 0)
        return x;
    if (nopush) {
        qzxprintf("?REDIRECT disabled\n");
        return success = 0;
    }
    if (!local) {
        qzxprintf("?SET LINE or SET HOST required first\n");
        return CM_FAILED;
    }
    if (!s || !*s) {
        qzxprintf("?REDIRECT requires a command to redirect\n");
        return CM_FAILED;
    }
    return success = ttruncmd(s);
}

int docmd_suspend(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (inserver) {
        qzxprintf("?Sorry, IQSD can not be suspended\n");
        return CM_FAILED;
    }
    if (nopush) {
        qzxprintf("?Sorry, access to system is disabled\n");
        return CM_FAILED;
    }
    stptrap(0);
    return 0;
}

// The operand of an editor or browser: the options with the name in place of "%s"
// (put in textually, never used as a format), else the options, a blank and the name.
static std::string operand(const char *opts, const std::string &name)
{
    std::string o = opts ? opts : "";
    size_t at = o.find("%s");
    if (at != std::string::npos)
        return o.replace(at, 2, name);
    return o.empty() ? name : o + " " + name;
}

static int doeditor(int cx)
{
    bool browse = cx == XXBROWS;
    if (browse && nopush) {
        qzxprintf("?Sorry, browsing not allowed\n");
        return success = 0;
    }
    char **prog = browse ? &browser : &editor;
    if (!*prog || !**prog) {
        const char *env = std::getenv(browse ? "BROWSER" : "EDITOR");
        if (env && *env)
            makestr(prog, env);
    }
    if (!*prog || !**prog) {
        qzxprintf(browse ? "?Browser not defined - use SET BROWSER to define\n"
                         : "?Editor not defined - use SET EDITOR to define\n");
        return CM_FAILED;
    }
    std::string name;
    char *s = nullptr;
    if (browse) {
        int x = cmtxt("URL", browsurl, &s, xxstring);
        if (x < 0)
            return x;
        qzstrncpy(browsurl, s ? s : "", sizeof browsurl);
        name = browsurl;
    } else {
        int wild = 0;
        int x = cmiofi("File to edit", editfile, &s, &wild, xxstring);
        if (x < 0 && x != CM_MISSING)
            return x;
        std::string typed = x == CM_MISSING || !s ? "" : s;   // the field buffer is reused
        if ((x = cmcfm()) < 0)
            return x;
        if (wild) {
            qzxprintf("?A single file please\n");
            return CM_FAILED;
        }
        if (nopush) {
            qzxprintf("?Sorry, editing not allowed\n");
            return success = 0;
        }
        if (!typed.empty()) {
            char full[QZ_MAXPATH + 1];
            zfnqfp(typed.c_str(), sizeof full, full);
            qzstrncpy(editfile, fnfp.fpath ? full : typed.c_str(), sizeof editfile);
            if (zchki(editfile) < 0 && zchko(editfile) < 0) {
                qzxprintf("?Access denied: %s\n", editfile);
                return CM_FAILED;
            }
        } else {
            editfile[0] = '\0';
        }
        name = editfile;
    }
    std::string q = name.empty() ? "" : shword(name.c_str());
    const char *opts = browse ? browsopts : editopts;
    std::string cmd = *prog;
    std::string arg = operand(opts, q);
    if (!arg.empty())
        cmd += " " + arg;
    return foreground(cmd);
}

static int domanual()
{
    char *s = nullptr;
    int x = cmtxt("Carriage return to confirm the command, or manual topic", "quenzo", &s,
                  xxstring);
    if (x < 0)
        return x;
    if (nopush) {
        qzxprintf("?Sorry, access to system commands is disabled.\n");
        return CM_FAILED;
    }
    success = foreground("man " + shword(s && *s ? s : "quenzo")) == 1;
    return success;
}

int docmd_edit(int cx)
{
    return cx == XXMAN ? domanual() : doeditor(cx);
}

int docmd_who(int)
{
    char *s = nullptr;
    int x = cmtxt("user name", "", &s, xxstring);
    if (x < 0)
        return x;
    if (nopush) {
        qzxprintf("?Sorry, WHO command disabled\n");
        return success = 0;
    }
    const char *env = std::getenv("QZ_WHO");
    std::string cmd = env ? env : WHOCMD;
    if (!cmd.empty()) {
        if (s && *s)
            cmd += " " + shword(s);
        (void)zsyscmd(cmd.c_str());
    }
    return success = 1;
}

int docmd_ping(int)
{
    std::string host;
    if (network) {
        host = ttname;
        size_t c = host.find(':');
        if (c != std::string::npos)
            host.resize(c);
    }
    char *s = nullptr;
    int x = cmtxt("IP host name or number", host.c_str(), &s, xxstring);
    if (x < 0)
        return x;
    if (nopush) {
        qzxprintf("?Sorry, PING command disabled\n");
        return success = 0;
    }
    std::string cmd = "ping";
    if (s && *s)
        cmd += " " + shword(s);
    x = foreground(cmd);
    success = x == 1;
    return x;
}

int docmd_tapi(int cx)
{
    char *s = nullptr;
    int x = cmtxt("Rest of command", "", &s, nullptr);
    if (x < 0)
        return x;
    qzxprintf("Sorry, \"%s\" not configured in this version of Quenzo.\n", cmdname(cx));
    return success = 0;
}

// NOPUSH and NOLOCAL switch access off for the rest of the run.
int docmd_nopush(int cx)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (cx == XXNLCL) {
        nolocal = 1;
    } else {
        nopush = 1;
        en_hos = 0;
        usepipes = 0;
    }
    return success = 1;
}
