// Local file commands and the file-command locus.
#include "charset/charsets.h"
#include "interp/commands.h"
#include "xfercmd/xfer.h"

int locus = 1;

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_pwd(int cx) { return cmdpending(cmdname(cx)); }
int docmd_mkdir(int cx) { return cmdpending(cmdname(cx)); }
int docmd_space(int cx) { return cmdpending(cmdname(cx)); }
int docmd_type(int cx) { return cmdpending(cmdname(cx)); }
int docmd_print(int cx) { return cmdpending(cmdname(cx)); }

// The directory commands are the file commands' own.
int docmd_cd(int cx) { return docd(cx); }
// PENDING: not built yet.
int setautolocus(int) { return -1; }
int setlocus(int, int) { return -1; }
int getdcset() { return fcharset; }
