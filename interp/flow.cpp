// Flow control: IF, ELSE, FOR, WHILE, SWITCH, GOTO, RETURN and the argument passing of loops.
#include "interp/commands.h"
#include "interp/loop.h"

// PENDING: flow control comes with its own issue.
int doif(int cx) { return cmdpending(cmdname(cx)); }
int dofor() { return cmdpending("FOR"); }
int doswitch() { return cmdpending("SWITCH"); }
int doelse() { return cmdpending("ELSE"); }
int dogta(int cx) { return cmdpending(cmdname(cx)); }
int dogoto(const char *, int cx) { return cmdpending(cmdname(cx)); }
int doreturn(const char *) { return cmdpending("RETURN"); }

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
