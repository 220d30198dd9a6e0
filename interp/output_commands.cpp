// Output, screen and status commands.
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/eval.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include <cstdio>

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_apc(int cx) { return cmdpending(cmdname(cx)); }
int docmd_write(int cx) { return cmdpending(cmdname(cx)); }
int docmd_beep(int cx) { return cmdpending(cmdname(cx)); }
int docmd_cls(int cx) { return cmdpending(cmdname(cx)); }
int docmd_screen(int cx) { return cmdpending(cmdname(cx)); }
int docmd_clear(int cx) { return cmdpending(cmdname(cx)); }
int docmd_date(int cx) { return cmdpending(cmdname(cx)); }
int docmd_version(int cx) { return cmdpending(cmdname(cx)); }
int docmd_copyright(int cx) { return cmdpending(cmdname(cx)); }
int docmd_where(int cx) { return cmdpending(cmdname(cx)); }
int docmd_orient(int cx) { return cmdpending(cmdname(cx)); }
int docmd_trace(int cx) { return cmdpending(cmdname(cx)); }
int docmd_debug(int cx) { return cmdpending(cmdname(cx)); }
int docmd_eightbit(int cx) { return cmdpending(cmdname(cx)); }
int docmd_reset(int cx) { return cmdpending(cmdname(cx)); }

// ECHO prints the text and a line end; XECHO prints it alone, in double quotes
// when command quoting is off.
int docmd_echo(int cx)
{
    char *s = nullptr;
    int x = cmtxt("Text to be echoed", "", &s, xxstring);
    if (x < 0)
        return x;
    s = brstrip(s);
    if (cx == XXXECH) {
        if (x == 1)
            qzxprintf("\"%s\"", s);
        else
            qzxprintf("%s", s);
        std::fflush(stdout);
    } else if (!(fndiags && !fnsuccess)) {
        qzxprintf("%s\n", s);
    }
    return success = 1;
}

int docmd_void(int)
{
    char *s = nullptr;
    int x = cmtxt("Text", "", &s, xxstring);
    if (x < 0)
        return x;
    return success = 1;
}

int docmd_status(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    qzxprintf(" %s\n", success ? "SUCCESS" : "FAILURE");
    return 0;
}

// SUCCEED and FAIL.
int docmd_succeed(int cx)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    return success = (cx == XXSUCC);
}
