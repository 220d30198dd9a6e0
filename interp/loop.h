// The command loop and the command-source stack: keyboard, command files and
// macros, each a frame of cmdstk; the outcome of the last command in `success`.
#pragma once
#include <cstdio>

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

// Globals of the loop.
extern int success;     // outcome of the last command, 1 or 0
extern int sstate;      // protocol start state, a letter, 0 none
extern int what;        // activity code (32 command)
extern int quitting;    // EXIT or QUIT is ending the program

int parser(int m);
int dodo(int mx, char *s, int flags);
int dotake(const char *s);
int dostop();
void fixcmd();

// Dispatcher state the interrupt trap clears.
extern int unkmacro;    // the "on_unknown_command" macro is running

// Texts of the flow-control driver macros, each a list of lines ended by an empty one.
extern const char *forx_def[], *forz_def[], *xif_def[], *while_def[], *switx_def[];

// LEARN script recording.
extern int learning;
extern FILE *learnfp;
