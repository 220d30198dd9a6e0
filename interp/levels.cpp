// Macro invocation, command levels and the exit commands.
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "interp/eval.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include <cstring>

char *sexpval = nullptr;   // result text of the last S-expression

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_do(int cx) { return cmdpending(cmdname(cx)); }
int docmd_block(int) { return cmdpending("{"); }
int docmd_goto(int cx) { return cmdpending(cmdname(cx)); }
int docmd_return(int cx) { return cmdpending(cmdname(cx)); }
int docmd_take(int cx) { return cmdpending(cmdname(cx)); }
int docmd_prompt(int cx) { return cmdpending(cmdname(cx)); }
int docmd_continue(int cx) { return cmdpending(cmdname(cx)); }
int docmd_preset(int cx) { return cmdpending(cmdname(cx)); }
int docmd_shift(int cx) { return cmdpending(cmdname(cx)); }
int docmd_eval(int cx) { return cmdpending(cmdname(cx)); }
int docmd_sexp(int cx) { return cmdpending(cmdname(cx)); }
int docmd_redo(int cx) { return cmdpending(cmdname(cx)); }
int docmd_quenzo(int cx) { return cmdpending(cmdname(cx)); }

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

static int isdriver(const char *name)
{
    return name && (!std::strncmp(name, "_xif", 4) || !std::strncmp(name, "_for", 4) ||
                    !std::strncmp(name, "_whi", 4) || !std::strncmp(name, "_swi", 4));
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
