// The backslash evaluator: the string processor every command field passes through.
#pragma once
#include "cmd/parser.h"

// Expands s at *dest, leaves *dest on the NUL and lowers *room: 0, or -1 on failure.
int zzstring(const char *s, char **dest, int *room);
extern xstrfn xxstring;      // zzstring, or null while command quoting is off
extern int itsapattern;
extern int isjoin;
int isaarray(const char *name);
extern char psave[PROMPTSIZ];   // a prompt the evaluator saved while it ran a command
// 1 when the word is a variable or function reference, else 0.
int chkvar(const char *s);
// S-expressions: the value of s (null after an error); fsexpflag is raised while
// \fsexpression runs one.
char *dosexp(char *s);
extern int fsexpflag;
