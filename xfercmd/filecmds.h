// The local file commands' shared surface: TYPE's switch table and settings, and the
// file-content display other commands use.
#pragma once
#include "sys/timers.h"   // cmd_rows, cmd_cols
#include "cmd/parser.h"
#include "sys/owners.h"
#include <cstdint>
#include <string>

// TYPE switches (typetab values).
enum {
    TYP_NOP = 0, TYP_PAG = 1, TYP_HEA = 2, TYP_TAI = 3, TYP_PAT = 4, TYP_WID = 5, TYP_COU = 6,
    TYP_OUT = 7, TYP_PFX = 8, TYP_CHR = 9, TYP_XIN = 10, TYP_TRA = 11, TYP_NUM = 14
};
extern const kwentry typetab[];
extern const int ntypetab;

extern int typ_page;   // SET OPTIONS TYPE paging: 1 page, 0 do not, -1 not set
extern int typ_wid;    // column for /WIDTH without a value, -1 not set
extern int64_t typ_lines;  // lines read by the last display
extern int64_t typ_mtchs;  // of those, the ones that matched its pattern
// Completes typ_lines and typ_mtchs of a display that read only the end of its file.
void typ_settle();

extern int autolocus;  // the locus follows FTP connections

// Refreshes cmd_rows and cmd_cols from the window size when it can be read.
void getwinsize();

// Where a listing goes: standard output when name is empty, else the file, which o
// owns; nullptr after the message when the file cannot be opened.
FILE *listout(fileowner &o, const char *name);
// Closes the listing's file that o owns: 0, or -1 after "?File output error: %s\n" when
// what was written did not all reach it (a full disk), so that a cut listing is no success.
int listclose(fileowner &o);

// Reads the date of a selection switch (/AFTER, /BEFORE ...) into lim in its canonical
// form: 0, or the parser's status, or CM_FAILED after a message with success 0, so that a
// missing or bad date fails the command instead of leaving the one before's outcome.
int seldate(std::string &lim, const char *help = "File-time");
// The pattern of an /EXCEPT switch into pat: 0, or the parser's code after its message.
int selpattern(std::string &pat);
