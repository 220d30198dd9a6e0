// The command loop and the command-source stack: keyboard, command files and
// macros, each a frame of cmdstk; the outcome of the last command in `success`.
#pragma once
#include <cstdio>
#include "cmd/parser.h"

// Sizes of the stacks (levels are indexes, so the last usable one is size - 1).
constexpr int CMDSTKL = 184;   // command levels 0..183
constexpr int MACLEVEL = 128;  // macro levels 0..127
constexpr int MAXTAKE = 54;    // command files 0..53

// Source kinds of a frame.
enum { CMD_KB = 0, CMD_TF = 1, CMD_MD = 2 };

// Inherited frame flags.
enum { CF_APC = 1, CF_CMDL = 4, CF_IMAC = 0x10 };

struct cmdframe {
    int src;     // CMD_KB, CMD_TF or CMD_MD
    int lvl;     // tlevel of a file, maclvl of a macro, 0 for the keyboard
    int ccflgs;  // flags inherited from the level that pushed it
};

extern cmdframe cmdstk[CMDSTKL];
extern int cmdlvl;    // current command level (0 = prompt)
extern int maclvl;    // current macro level (-1 none)
extern int tlevel;    // innermost command file (-1 none)
extern int xcmdsrc;   // src of the current frame

// Per-macro-level values.
extern char *macp[MACLEVEL];     // read position in the definition text
extern char *macx[MACLEVEL];     // start of the definition text (GOTO)
extern char *m_arg[MACLEVEL][10];
extern char **m_xarg[MACLEVEL];  // argument vector shown as \&_[]
extern int n_xarg[MACLEVEL];
extern char *mrval[MACLEVEL + 1];  // return values (slot L+1 read by level L)
extern int lastcmd[MACLEVEL];

// Per-command-file values.
extern FILE *tfile[MAXTAKE];
extern char *tfnam[MAXTAKE];
extern int tfline[MAXTAKE];

// Per-command-level values.
extern int ifcmd[CMDSTKL];
extern int iftest[CMDSTKL];
extern int count[CMDSTKL];
extern int intime[CMDSTKL];
extern int inpcas[CMDSTKL];
extern int takerr[CMDSTKL];
extern int merror[CMDSTKL];
extern int xquiet[CMDSTKL];
extern char *prstring[CMDSTKL];

// Globals of the loop (the protocol start state `sstate` is kept with the start-up).
extern int success;     // outcome of the last command, 1 or 0
extern int topcmd;      // code of the last top-level command
extern int xxdot;       // the command was written with the leading "."
extern int havetoken;   // the command began with a token character
extern int on_ctrlc;    // re-entry counter of the interrupt macro
extern int cm_retry;    // SET COMMAND RETRY
extern int cmd_err;     // SET COMMAND ERROR 0-3
extern int mecho;       // SET MACRO ECHO
extern int techo;       // SET TAKE ECHO
extern int tra_cmd;     // TRACE command levels
extern int tra_asg;     // TRACE assignments
extern int fnerror;     // SET FUNCTION ERROR
extern int fnsuccess;   // cleared by a failing built-in function
extern int dirline;     // line counter of a directory file read by getnct
extern int rcdactive;   // set while a remote CD runs
extern int f_tmpdir;    // a command changed directory only for its own run
extern char savdir[];   // the directory to go back to
constexpr int SAVDIRL = 4096;

int parser(int m);
int getncm(char *buf, int n);
int getnct(char *buf, int n, FILE *f, int dirflag);
int dodo(int mx, char *s, int flags);
int dotake(const char *s);
int popclvl();
void initclvl(int lvl);     // the values a newly pushed command level starts with
int prepop();
int dostop();
int domac(const char *name, const char *def, int flags);
void runmacro(int level);   // runs pushed macros until the macro level is back at level
int isdriver(const char *name);   // a flow-control driver or loop-body macro's name
void fixcmd();
void cmderr();
int cmdsrc();
const char *cmddisplay(const char *s);

// Dispatcher state the interrupt trap clears.
extern int unkmacro;    // the "on_unknown_command" macro is running
// LEARN script recording.
extern int learning;
extern FILE *learnfp;
extern char learnfile[];   // the LEARN file's name, empty when none was opened
// One command typed at the prompt into the script: 0, or -1 when it could not be
// written (recording then ends).
int learncmd(const char *s);
// Texts of the flow-control driver macros, each a list of lines ended by an empty one.
extern const char *forx_def[], *forz_def[], *xif_def[], *while_def[], *switx_def[];
